/*
 * Answers questions about the persons of a case without requiring it to be complete. The field
 * lookups go through personalRecord, so a missing case, record or variable ends in an invalid date
 * or in false.
 */
#include "duepersonen.h"

namespace DuePersonen {

DatenBase* personalRecord(Steuer* steuer)
{
    return steuer ? steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), false, true, false, false) : nullptr;
}

namespace {
const Variable* field(Steuer* steuer, const char* name)
{
    DatenBase* r = personalRecord(steuer);
    return r ? r->getVar(QLatin1String(name)) : nullptr;
}
} // namespace

zDate getVerheiratetSeit(Steuer* steuer)
{
    const Variable* v = field(steuer, "aa1_VerheiratetSeit");
    return v ? v->toZDate() : zDate();
}

bool isBefristetVerheiratet(Steuer* steuer)
{
    const Variable* v = field(steuer, "aa1_dauerndGetrenntSeit");
    return v && v->toZDate().isValid();
}

bool verstorbenImJahr(Steuer* steuer, int person, int year)
{
    // The index is checked against the list, so asking for person 1 in a case with a single person
    // gives false.
    if (!steuer || person < 0 || person >= steuer->personen().size())
        return false;
    const zDate& died = steuer->personen().at(person).verstorben;
    return died.isValid() && died.year() == year;
}

bool getStpflVerheiratet(Steuer* steuer)
{
    const Variable* v = field(steuer, "aa1_beideEintragen");
    return v && v->toBool();
}

bool darfRechnungVeranlagung(Steuer* steuer, int art)
{
    // Kinds other than 2 are allowed without looking at the case, even when it is null.
    return art != 2 || getStpflVerheiratet(steuer);
}

} // namespace DuePersonen
