/*
 * Translates the German names of federal states and marital statuses to numbers and state numbers
 * back to names, using two constant tables. The number comes from the position in the table, so
 * reordering or inserting entries changes what stored numbers mean. States count from 1 with 0 for
 * no match; marital statuses count from 0, so there no match is -1.
 */
#include "bundesland.h"

#include <array>

namespace {

struct State {
    const char* name;
    const char* abbreviation;
};

// In the order of their numbers, 1 to 16.
const std::array<State, 16> kStates = {{
    {"Baden-Württemberg", "BW"}, {"Bayern", "BY"}, {"Berlin", "BE"}, {"Brandenburg", "BB"},
    {"Bremen", "HB"}, {"Hamburg", "HH"}, {"Hessen", "HE"}, {"Mecklenburg-Vorpommern", "MV"},
    {"Niedersachsen", "NI"}, {"Nordrhein-Westfalen", "NW"}, {"Rheinland-Pfalz", "RP"}, {"Saarland", "SL"},
    {"Sachsen", "SN"}, {"Sachsen-Anhalt", "ST"}, {"Schleswig-Holstein", "SH"}, {"Thüringen", "TH"},
}};

const std::array<const char*, 6> kFamilienstand = {
    {"ledig", "verheiratet", "verwitwet", "geschieden", "dauernd getrennt lebend", "eingetragene Lebenspartnerschaft"}};

} // namespace

namespace KLT {
namespace global {

int MapBundeslandNameToBundeslandType(const QString& name, bool withAbbreviations)
{
    const QString wanted = name.trimmed();
    for (std::size_t i = 0; i < kStates.size(); ++i) {
        if (wanted.compare(QString::fromUtf8(kStates[i].name), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
        // Abbreviations count only on request: " hh " gives 6 with them and 0 without.
        if (withAbbreviations && wanted.compare(QLatin1String(kStates[i].abbreviation), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
        // "NRW" is the common long form of "NW".
        if (withAbbreviations && i == 9 && wanted.compare(QLatin1String("NRW"), Qt::CaseInsensitive) == 0)
            return int(i) + 1;
    }
    return 0;
}

QString MapBundeslandTypeToBundeslandName(int state, bool fullName)
{
    // The range check must come before the table access, since the index is state - 1 and 0 would
    // reach before the first entry.
    if (state < 1 || state > int(kStates.size()))
        return QString();
    const State& s = kStates[std::size_t(state - 1)];
    return fullName ? QString::fromUtf8(s.name) : QLatin1String(s.abbreviation);
}

} // namespace global
} // namespace KLT

int getFamilienStandFromString(const QString& text)
{
    const QString wanted = text.trimmed();
    for (std::size_t i = 0; i < kFamilienstand.size(); ++i)
        if (wanted.compare(QString::fromUtf8(kFamilienstand[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}
