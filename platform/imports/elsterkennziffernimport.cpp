/*
 * Turns a table of code numbers and texts into typed values and sets them in the open case. A
 * first loop splits and looks up each key, picks the kind of its value with artOf() and converts
 * the text with readValue(), collecting the results in a list. Only when that loop has passed does
 * a second one fetch the records and set the variables, so an unknown key or unreadable value
 * leaves the case untouched.
 */
#include "elsterkennziffernimport.h"

#include <platform/core/datenbase.h>
#include <platform/core/kxformfield.h>
#include <platform/core/varlist.h>
#include <platform/elster/elsterfelder.h>

#include <QList>

namespace KltImport {

namespace {

enum class Art { Text, Ganzzahl, Datum, Betrag };

// The kind of a value: the form set's type of the field the number fills,
// else by the number's group.
Art artOf(const QString& kz, const ElsterFeldInfo& info)
{
    // The path holds record and field in one string; the schema is asked for the record first,
    // then for the field in it.
    QString record, field;
    Varlist::SeparatePath(info.datenpfad, record, field, QLatin1Char('\\'), true);
    if (const kxRecordSchema* schema = kxFormSchemas::schemaFor(record))
        if (const kxFieldSchema* fs = schema->field(field)) {
            switch (fs->type) {
            case kxFieldType::Amount: return Art::Betrag;
            case kxFieldType::Date: return Art::Datum;
            case kxFieldType::Integer:
            case kxFieldType::YesNo: return Art::Ganzzahl;
            // A type without a case of its own leaves the switch, and the group rules below
            // decide.
            default: break;
            }
        }
    // Group 03 is split by its first six digits: 030010 is a whole number, 030030 an amount, and
    // 030040 would end as text.
    const QString base = kz.left(6);
    if (base == QLatin1String("010040") || base == QLatin1String("040020"))
        return Art::Datum;
    if (base == QLatin1String("010080") || base == QLatin1String("030010") || base == QLatin1String("030020"))
        return Art::Ganzzahl;
    if (kz.startsWith(QLatin1String("02")) || base == QLatin1String("030030") || kz.startsWith(QLatin1String("05"))
        || kz.startsWith(QLatin1String("06")) || kz.startsWith(QLatin1String("07")))
        return Art::Betrag;
    return Art::Text;
}

bool readValue(Art art, const QString& text, DatenTyp& value)
{
    const QString t = text.trimmed();
    bool ok = true;
    switch (art) {
    case Art::Text:
        value = DatenTyp(t);
        return true;
    case Art::Ganzzahl: {
        // An empty text is no number for toInt(), so an empty whole number fails the import, while
        // an empty text field passes.
        const int n = t.toInt(&ok);
        value = DatenTyp(n);
        return ok;
    }
    case Art::Datum: {
        const zDate d = zDate::fromString(t);
        value = DatenTyp(d);
        // There is no ok flag for dates; a date that comes out empty counts as unreadable.
        return !value.isEmptyValue();
    }
    case Art::Betrag: {
        const EuroType e = EuroType::fromText(t, &ok);
        value = DatenTyp(e);
        return ok;
    }
    }
    return false;
}

// Personal data and children carry over from another year.
bool takesOtherYear(const QString& kz)
{
    return kz.startsWith(QLatin1String("01")) || kz.startsWith(QLatin1String("04"));
}

struct Eintrag {
    QString record;
    QString field;
    DatenTyp value;
};

} // namespace

bool ElsterKennziffernImport::import(const ElsterFeldTable& table, bool otherYear, int typ, ProjektIndex caseIndex,
                                     QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    Steuer* steuer = GetSteuerPtr(caseIndex);
    if (!steuer)
        return fail(QStringLiteral("Es ist kein Fall geöffnet."));
    QList<Eintrag> eintraege;
    for (auto it = table.begin(); it != table.end(); ++it) {
        QString kz;
        int nr = 0;
        if (!ElsterFeld::splitKey(it.key(), kz, nr))
            return fail(QStringLiteral("Das Feld %1 ist keine Kennzahl.").arg(it.key()));
        const ElsterFeldInfo info = kltElsterCore::getRecordInfo(kz);
        if (!info.isValid())
            return fail(QStringLiteral("Die Kennzahl %1 ist unbekannt.").arg(kz));
        // nr counts from 0, so with a maximum of 3 the values 0, 1 and 2 pass.
        if (nr >= info.maxWiederholungen)
            return fail(QStringLiteral("Die Kennzahl %1 ist öfter angegeben als erlaubt.").arg(kz));
        // Stands after the key checks and before readValue(): an unknown number still fails for
        // another year's data, but an unreadable value that would not be taken does not.
        if (otherYear && !takesOtherYear(kz))
            continue;
        Eintrag e;
        // Both texts go into one arg() call, so a "%2" inside the value is not taken for a place
        // marker.
        if (!readValue(artOf(kz, info), it.value().getWert(), e.value))
            return fail(QStringLiteral("Der Wert \"%1\" der Kennzahl %2 ist nicht lesbar.").arg(it.value().getWert(), kz));
        Varlist::SeparatePath(info.datenpfad, e.record, e.field, QLatin1Char('\\'), true);
        // The first record of a kind has no number; its repetitions count from 2.
        if (nr > 0)
            e.record += QStringLiteral("{%1}").arg(nr + 1);
        eintraege << e;
    }
    for (const Eintrag& e : eintraege) {
        DatenBase* record = steuer->GetDB(e.record, true, true, true);
        if (!record)
            return fail(QStringLiteral("Der Datensatz %1 kann nicht angelegt werden.").arg(e.record));
        Variable* v = record->getVar(e.field, QString(), true);
        // Decided for each field, not for each record: a record that is partly filled still gets
        // its empty fields.
        if (typ == Ergaenzen && v->value().isNotEmptyValue())
            continue;
        v->setValue(e.value);
    }
    if (error)
        error->clear();
    return true;
}

} // namespace KltImport
