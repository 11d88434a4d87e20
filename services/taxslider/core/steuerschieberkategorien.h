#pragma once
// The data side of the tax slider: the fixed table of the 28 tax categories
// it knows, the category record and list read against a tax computation, and
// the table of which categories a tips-and-tricks topic shows.
#include <platform/core/datapath.h>

#include <QMap>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class TSteuer;

// Status bits of a category (TSteuer::get_delta_Schwellwert), tested as masks.
class SteuerSchieberFlags
{
public:
    SteuerSchieberFlags() = default;
    explicit SteuerSchieberFlags(quint32 flags) : m_flags(flags) {}
    // All bits of the mask set.
    bool isFlag(quint32 mask) const { return (m_flags & mask) == mask; }
    // At least one bit of the mask set.
    bool isAnyFlag(quint32 mask) const { return (m_flags & mask) != 0; }
    quint32 getFlags() const { return m_flags; }

private:
    quint32 m_flags = 0;
};

// One row of the category table.
struct SteuerSchieberTabellenZeile {
    const char* variable;       // the amount in the tax object
    int person;                 // 0 first person, 1 second, 2 none
    const char* name;           // display name
    const char* deltaVariable;  // empty: the category cannot be changed
    int deltaCode;              // what the threshold query understands
};
// The rows in their order (28), without the end row.
const QList<SteuerSchieberTabellenZeile>& steuerSchieberTabelle();

// The result row: refund (positive) or back payment (negative).
inline const char* const SteuerSchieberErgebnis = "ZahlungErstattungAbschlusszahlung";

struct SteuerSchieberKategorie {
    SteuerSchieberKategorie(const QString& variable, int person, const QString& name, const QString& deltaVariable,
                            int deltaCode);

    QString variable;
    int person = 2;
    QString name;
    QString deltaVariable;
    int deltaCode = 0;
    double aktuell = 0;     // the amount in the return at the last initial read
    double aenderung = 0;   // the what-if change, or recomputed minus current
    double neu = 0;         // the amount after the change
    double schwelle1 = 0;
    double schwelle2 = 0;
    SteuerSchieberFlags flags;
    double bereich = 0;     // the largest change of a one-sided scale

    bool hasDelta() const { return !deltaVariable.isEmpty(); }
    // A change of this category has no effect.
    bool isOhneWirkung() const { return hasDelta() && flags.isFlag(16); }
    // The category's amount is the deducted part of the expenses its change
    // adds (old-age contributions at the year's share, two thirds of the
    // childcare costs), not the expenses themselves.
    bool abzugAusAufwand() const { return deltaCode == 11 || deltaCode == 41; }
    // Reads (recompute false) or re-reads after a what-if computation.
    void update(TSteuer* steuer, bool recompute);
    // The range of a one-sided scale for the flags and the current amount;
    // `bisher` where the two-sided scale does not use it.
    static double bereichFuer(SteuerSchieberFlags flags, double aktuell, double bisher);
};

// The categories by variable path; owns its records.
class SteuerSchieberKategorien : public QMap<QString, SteuerSchieberKategorie*>
{
public:
    explicit SteuerSchieberKategorien(TSteuer* steuer);
    ~SteuerSchieberKategorien();
    SteuerSchieberKategorien(const SteuerSchieberKategorien&) = delete;
    SteuerSchieberKategorien& operator=(const SteuerSchieberKategorien&) = delete;

    void updateAll(TSteuer* steuer, bool recompute);
    SteuerSchieberKategorie* kategorie(const QString& variable) const { return value(variable, nullptr); }
};

// The categories a tips-and-tricks topic shows (at most three), by its
// navigation path; for the spouse's topics (owner 2) "[0]" becomes "[1]".
QStringList steuerSchieberKategorienFuerThema(const kxPath& path);
