#pragma once
// The count of ELSTER submissions made with this installation: each sent
// return (a filing record of kind 1 or 8) counts once, by its record id, in
// the user's options ("Private", "AbgabeZaehlerListe"), so that saving the
// same record again or opening the case elsewhere does not count it twice.
// The edition allows a standard number of submissions; an override
// ("Private", "AbgabeZaehlerMaximum", 0 for none) replaces it.
#include <QString>
#include <QStringList>

class kxAbgabeZaehler
{
public:
    static constexpr int StandardMaximum = 5;

    static kxAbgabeZaehler& instance();

    int countAbgaben() const;
    int getStandardMaxAbgaben() const { return StandardMaximum; }
    // The override of the maximum, 0 when none is set.
    int getOverrideMaxAbgaben() const;
    void setOverrideMaxAbgaben(int maximum);
    // The maximum in force: the override when set, else the standard.
    int getMaxAbgaben() const;
    // Counts the submission with that record id (once); false when it was
    // counted before or the id is empty.
    bool addAbgabe(const QString& recordId);

private:
    kxAbgabeZaehler() = default;
    QStringList ids() const;
};
