#pragma once
// The program-wide ELSTER settings of a participating advisor: the person
// or firm that helped with the return and is named in the ELSTER data
// ("Mitwirkender"). Kept in the options, section "ElsterMitwirkender".
#include <QString>

class kltElsterSettings
{
public:
    static const QString Section;  // "ElsterMitwirkender"
    // The fields: "Name", "Strasse", "Hausnummer", "PLZ", "Ort", "Telefon".
    static QString mitwirkender(const QString& field);
    static bool setMitwirkender(const QString& field, const QString& value);

    // Any field filled in (teilweise true), or all fields a valid entry
    // needs (false).
    static bool isMitwirkenderFilled(bool teilweise);
    // Name, street, town and a postcode of five digits; the telephone, when
    // given, of digits, blanks and "+-/()".
    static bool isMitwirkenderValid();
};
