#pragma once
// The ways a person may hand in the return of the active case, and the way
// chosen. What is allowed follows the law:
//  - profit income makes electronic, authenticated filing compulsory
//    (§25(4) EStG with §87a(6) AO): then only ELSTER with a certificate
//    and the sending service (which files authenticated) remain;
//  - otherwise the signed paper forms and the compressed ELSTER return
//    (sent electronically, then signed on paper) are allowed too;
//  - the sending service only where klt_isABAPossible allows it.
// The user's own choice is kept in the case (FileProperties) per person and
// counts while it is still allowed; with one allowed way that way is the
// choice, with several and no choice the filing is still to be chosen.
#include <platform/core/identifikator.h>

#include <QList>
#include <QString>

namespace KLT {

class AbgabeChoiceCore
{
public:
    enum AbgabeValueType {
        AbgabeKeine = 0,
        AbgabeSendedienst = 1,        // through the sending service
        AbgabeElster = 3,             // ELSTER without certificate, signed on paper
        AbgabeElsterZertifikat = 4,   // ELSTER with certificate (authenticated)
        AbgabeFormular = 5,           // the printed forms, signed
        AbgabeAuswahl = 6,            // still to be chosen
    };
    enum AbgabeElement {
        ElementKeines = 0,
        ElementIcon = 1,
        ElementTitle = 2,
        ElementDescription = 3,
        ElementCommand = 4,
    };

    static AbgabeChoiceCore& instance();

    // The allowed ways for the person (0 and 3 mean the taxpayer's return,
    // which a joint assessment files for both, so the spouse's income
    // counts for it), in the order the choice shows them; empty without an
    // open income-tax case.
    QList<AbgabeValueType> getAllowedAbgaben(BesitzerType besitzer) const;
    bool isAllowed(BesitzerType besitzer, AbgabeValueType value) const;
    // The way chosen: the stored choice while allowed, the only allowed
    // way, else AbgabeAuswahl; AbgabeKeine without an open case.
    AbgabeValueType getActualAbgabe(BesitzerType besitzer) const;
    // Stores the user's choice in the case; AbgabeKeine clears it. False
    // without an open case.
    bool setManualChoice(BesitzerType besitzer, AbgabeValueType value);
    AbgabeValueType getManualChoice(BesitzerType besitzer) const;
    // A text of a way: the icon name, the title, the description (HTML) or
    // the link that starts it. Value 0 asks for the way chosen. Empty for
    // element 0, for no way and for AbgabeAuswahl's command.
    QString getAbgabeChoiceElement(BesitzerType besitzer, AbgabeElement element, AbgabeValueType value) const;

    // The FileProperties key of a person's choice.
    static QString choiceKey(BesitzerType besitzer);

private:
    AbgabeChoiceCore() = default;
};

} // namespace KLT
