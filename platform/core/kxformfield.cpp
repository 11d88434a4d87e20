/*
 * Turns typed text into typed values and back, checks values against ranges, bounds and check
 * digits, and holds the hooks through which views reach the record descriptions. parse sends the
 * text to one reader per field type, and each reader ends in accepted() or rejected(); format and
 * formatDisplay go the other way. check joins the two by formatting a stored value and parsing the
 * text again, so imported values meet the same rules as typed ones, and outsideLimits and
 * boundsExceeded build on it. Shared state is the table of tax-number formats, loaded on first
 * use, and the two hooks, which do nothing until they are set.
 */
#include "kxformfield.h"

#include <platform/core/datenbase.h>
#include <platform/core/germanamount.h>
#include <platform/core/ibancheck.h>
#include <platform/system/log.h>

#include <QDate>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QVector>

// The pointer leads into this schema's own list, so it is good only while the schema lives and its
// fields are not changed. Names are compared exactly, and the first match wins.
const kxFieldSchema* kxRecordSchema::field(const QString& name) const
{
    for (const kxFieldSchema& f : fields)
        if (f.name == name)
            return &f;
    return nullptr;
}

// The states' tax-number formats, shipped as resources/steuernummern/
// laender.json (docs/formats.md): the letter's form and the 13-digit ELSTER
// form, whose first digits are the state's office numbers.
struct TaxNumberStates {
    QString name;
    // In both forms a digit is fixed and must appear as it stands, a slash or blank separates, and
    // any other character stands for one digit of the number.
    QString letter;
    QString elster;
};

// Q_INIT_RESOURCE declares its function in the scope it is used in.
static QVector<TaxNumberStates> readStateFormats()
{
    // When the resource is linked from a static library, the linker can drop its registration;
    // this call keeps it and has to come before the file is opened.
    Q_INIT_RESOURCE(steuernummern);
    // 17 entries let a state number from 1 to 16 serve as the index; entry 0 stays empty and
    // answers for invalid numbers.
    QVector<TaxNumberStates> table(17);
    QFile file(QStringLiteral(":/steuernummern/laender.json"));
    // A missing file or broken JSON gives an empty object: the loop below then does nothing, and
    // the check after it logs all 16 states.
    const QJsonObject root = file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    for (const QJsonValue& v : root.value(QLatin1String("states")).toArray()) {
        const QJsonObject o = v.toObject();
        const int state = o.value(QLatin1String("state")).toInt();
        // An entry without a usable "state" reads as 0 and is skipped; if a state occurs twice,
        // the later entry replaces the earlier.
        if (state >= 1 && state <= 16)
            table[state] = {o.value(QLatin1String("name")).toString(), o.value(QLatin1String("letter")).toString(),
                            o.value(QLatin1String("elster")).toString()};
    }
    // Only reports; the table is used all the same. A form left empty simply fits no tax number.
    for (int state = 1; state <= 16; ++state)
        if (table.at(state).letter.isEmpty() || table.at(state).elster.size() != 13)
            kx_logError(QStringLiteral("Steuernummern-Tabelle: Bundesland %1 fehlt oder ist unvollständig").arg(state));
    return table;
}

static const TaxNumberStates& stateFormat(int state)
{
    // Read once, on the first call, and kept for the program's lifetime.
    static const QVector<TaxNumberStates> table = readStateFormats();
    // Numbers outside 1 to 16 are led to the empty entry 0, since at() must not be given an index
    // beyond the table.
    return table.at(state >= 1 && state <= 16 ? state : 0);
}

namespace {

kxFieldCheck::Result accepted(const DatenTyp& value)
{
    kxFieldCheck::Result r;
    r.ok = true;
    r.value = value;
    return r;
}

kxFieldCheck::Result rejected(const QString& error)
{
    kxFieldCheck::Result r;
    r.error = error;
    return r;
}

// Drops white space anywhere, not just at the ends, so grouped input such as "1 000" reads as
// "1000".
QString compact(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

// An amount in German form with at most two decimals: "1.234,56", "1234,5", "-12".
kxFieldCheck::Result parseAmount(const QString& text)
{
    // Whole cents keep the amount exact; no floating-point value is involved in reading it.
    qint64 cents = 0;
    switch (KLT::readGermanAmount(text, cents)) {
    case KLT::GermanAmount::Ok:
        return accepted(DatenTyp(EuroType::fromCents(cents)));
    case KLT::GermanAmount::TooLarge:
        return rejected(QStringLiteral("Der Betrag ist zu groß."));
    case KLT::GermanAmount::NotAnAmount:
        break;
    }
    return rejected(QStringLiteral("Bitte geben Sie einen Betrag in Euro mit höchstens zwei Nachkommastellen "
                                   "ein, zum Beispiel 1.234,56."));
}

// An amount or number outside the field's range ("min", "max" in whole
// units) is refused with the range; nothing is cut to it.
kxFieldCheck::Result withinRange(const kxFieldSchema& field, kxFieldCheck::Result r)
{
    // The limits of int mean "no bound set", so the messages below can leave out a side that does
    // not exist.
    const bool hasMin = field.minimum != std::numeric_limits<int>::min();
    const bool hasMax = field.maximum != std::numeric_limits<int>::max();
    if (!r.ok || (!hasMin && !hasMax))
        return r;
    const bool amount = field.type == kxFieldType::Amount;
    // Amounts are compared in euros because the bounds are whole units: 1.234,56 is 123456 cents,
    // so 1234.56, and exceeds a maximum of 1234, while 1.234,00 is still allowed.
    const double v = amount ? double(r.value.toEuro().cents()) / 100.0 : r.value.toDouble();
    if ((hasMin && v < field.minimum) || (hasMax && v > field.maximum)) {
        const QString unit = amount ? QStringLiteral(" €") : QString();
        // The unit has one place marker used twice, so a single arg fills both: "einen Betrag von
        // 0 € bis 500 €".
        if (hasMin && hasMax)
            return rejected(QStringLiteral("Bitte geben Sie %1 von %2%4 bis %3%4 ein.")
                                .arg(amount ? QStringLiteral("einen Betrag") : QStringLiteral("eine Zahl"))
                                .arg(field.minimum)
                                .arg(field.maximum)
                                .arg(unit));
        if (hasMin)
            return rejected(QStringLiteral("Bitte geben Sie %1 ab %2%3 ein; kleinere Werte sind hier nicht möglich.")
                                .arg(amount ? QStringLiteral("einen Betrag") : QStringLiteral("eine Zahl"))
                                .arg(field.minimum)
                                .arg(unit));
        // Only a maximum can be left here, as the cases with a minimum have returned above.
        return rejected(QStringLiteral("Bitte geben Sie höchstens %1%2 ein.").arg(field.maximum).arg(unit));
    }
    return r;
}

kxFieldCheck::Result parseDate(const QString& text)
{
    // QDate also refuses days the calendar lacks, such as 31.02.2018.
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("dd.MM.yyyy"));
    if (!date.isValid())
        return rejected(QStringLiteral("Bitte geben Sie ein gültiges Datum in der Form TT.MM.JJJJ ein, zum Beispiel "
                                       "31.12.2018."));
    return accepted(DatenTyp(zDate(date)));
}

kxFieldCheck::Result parseInteger(const kxFieldSchema& field, const QString& text)
{
    bool ok = false;
    // toInt also fails beyond the range of int, so 3000000000 gets the same message as letters do.
    // A thousands dot, as in "1.000", is not read either.
    const int v = compact(text).toInt(&ok);
    if (!ok)
        return rejected(QStringLiteral("Bitte geben Sie eine ganze Zahl ein."));
    // Unset bounds are the limits of int, which no int can pass, so they need no separate test.
    // Without a minimum only the maximum can have been exceeded.
    if (v < field.minimum || v > field.maximum) {
        if (field.minimum == std::numeric_limits<int>::min())
            return rejected(QStringLiteral("Bitte geben Sie höchstens %1 ein.").arg(field.maximum));
        return rejected(QStringLiteral("Bitte geben Sie eine Zahl von %1 bis %2 ein.").arg(field.minimum).arg(field.maximum));
    }
    return accepted(DatenTyp(v));
}

kxFieldCheck::Result parseNumber(const kxFieldSchema& field, const QString& text)
{
    const QString t = compact(text);
    static const QRegularExpression form(QStringLiteral("^-?\\d+(?:,(\\d+))?$"));
    const QRegularExpressionMatch m = form.match(t);
    // The capture holds the digits after the comma and is empty without one: with decimals 0,
    // "1,5" has one digit too many and is refused, and with decimals 2 so is "1,555". Thousands
    // dots do not match the form.
    if (!m.hasMatch() || m.captured(1).size() > field.decimals)
        return rejected(field.decimals > 0
                            ? QStringLiteral("Bitte geben Sie eine Zahl mit höchstens %1 Nachkommastelle(n) ein, zum "
                                             "Beispiel 1,5.")
                                  .arg(field.decimals)
                            : QStringLiteral("Bitte geben Sie eine ganze Zahl ein."));
    QString dotted = t;
    dotted.replace(QLatin1Char(','), QLatin1Char('.'));
    return accepted(DatenTyp(dotted.toDouble()));
}

kxFieldCheck::Result parseChoice(const kxFieldSchema& field, const QString& text)
{
    const QString t = text.trimmed();
    // Full matches come first, by stored value or by text. Otherwise a choice whose whole text
    // also begins another one could never be picked, because the search by beginnings would count
    // two.
    for (const kxFieldChoice& c : field.choices) {
        if (t.compare(c.value, Qt::CaseInsensitive) != 0 && t.compare(c.text, Qt::CaseInsensitive) != 0)
            continue;
        // A value that reads as a whole number is stored as a number: choosing "Frau" with value
        // "2" gives the int 2, not the text.
        bool numeric = false;
        const int n = c.value.toInt(&numeric);
        return accepted(numeric ? DatenTyp(n) : DatenTyp(c.value));
    }
    // The beginning of exactly one choice's text names it ("Fr" for "Frau").
    const kxFieldChoice* begun = nullptr;
    int count = 0;
    for (const kxFieldChoice& c : field.choices)
        if (!t.isEmpty() && c.text.startsWith(t, Qt::CaseInsensitive)) {
            begun = &c;
            ++count;
        }
    // Two or more texts with the same beginning are ambiguous and refused: "F" names neither
    // "Frau" nor "Firma" when both are offered.
    if (count == 1) {
        bool numeric = false;
        const int n = begun->value.toInt(&numeric);
        return accepted(numeric ? DatenTyp(n) : DatenTyp(begun->value));
    }
    QStringList texts;
    for (const kxFieldChoice& c : field.choices)
        texts << c.text;
    return rejected(QStringLiteral("Bitte wählen Sie einen der vorgegebenen Werte: %1.")
                        .arg(texts.join(QStringLiteral(", "))));
}

// Stored as 1 or 0, which format turns back into "Ja" or "Nein"; both of these words are read here
// again.
kxFieldCheck::Result parseYesNo(const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("ja") || t == QLatin1String("1") || t == QLatin1String("x"))
        return accepted(DatenTyp(1));
    if (t == QLatin1String("nein") || t == QLatin1String("0"))
        return accepted(DatenTyp(0));
    return rejected(QStringLiteral("Bitte wählen Sie „Ja“ oder „Nein“."));
}

kxFieldCheck::Result parseIban(const QString& text)
{
    // The compacted form is both checked and stored; formatDisplay adds the groups of four only
    // for showing.
    const QString iban = KLT_Validate::compactIban(text);
    if (!KLT_Validate::isIbanValid(iban))
        return rejected(QStringLiteral("Die IBAN ist ungültig: bitte prüfen Sie Länderkennung, Länge und Prüfziffer."));
    return accepted(DatenTyp(iban));
}

kxFieldCheck::Result parseTaxId(const QString& text)
{
    const QString digits = compact(text);
    if (!kxFieldCheck::isValidTaxId(digits))
        return rejected(QStringLiteral("Die Identifikationsnummer ist ungültig: sie hat 11 Ziffern, beginnt nicht mit "
                                       "0, und die letzte Ziffer ist die Prüfziffer."));
    // Kept as text, since eleven digits do not fit into an int.
    return accepted(DatenTyp(digits));
}

kxFieldCheck::Result parseBic(const QString& text)
{
    // Upper case first, because isValidBic accepts capitals only; "cobadeffxxx" is stored as
    // "COBADEFFXXX".
    const QString bic = compact(text).toUpper();
    if (!kxFieldCheck::isValidBic(bic))
        return rejected(QStringLiteral("Die BIC ist ungültig: sie hat 8 oder 11 Zeichen, vier Buchstaben der Bank, "
                                       "zwei des Landes, dann Ort und Filiale, zum Beispiel COBADEFFXXX."));
    return accepted(DatenTyp(bic));
}

// Stores the number with the separators as typed, only trimmed at the ends, unlike the IBAN and
// the identification number, which lose their blanks.
kxFieldCheck::Result parseTaxNumber(const QString& text, int state)
{
    const QString t = text.trimmed();
    if (!kxFieldCheck::isValidTaxNumber(t, state)) {
        if (state >= 1 && state <= 16)
            return rejected(QStringLiteral("Die Steuernummer passt nicht zum Bundesland %1: dort hat sie die Form %2.")
                                .arg(stateFormat(state).name, kxFieldCheck::taxNumberFormat(state)));
        return rejected(QStringLiteral("Die Steuernummer ist ungültig: sie hat 10 oder 11 Ziffern, getrennt durch "
                                       "Schrägstriche oder Leerzeichen, wie auf dem Schreiben des Finanzamts, "
                                       "oder 13 Ziffern im bundeseinheitlichen Format."));
    }
    return accepted(DatenTyp(t));
}

} // namespace

QString kxFieldCheck::taxNumberFormat(int state)
{
    return stateFormat(state).letter;
}

QString kxFieldCheck::elsterTaxNumberFormat(int state)
{
    return stateFormat(state).elster;
}

// Takes a number that fits the letter's form or the 13-digit form. For the form "FFF/BBB/UUUUP",
// "12345678901", "123/456/78901" and "123 456 78901" all fit, but "12/3456/78901" does not: its
// digits are the same, its slashes are in the wrong place.
bool kxFieldCheck::isValidTaxNumber(const QString& text, int state)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (!c.isDigit() && c != QLatin1Char('/') && c != QLatin1Char(' '))
            return false;
    // After this the trimmed text begins with a digit, so digits is not empty below and cannot
    // match an empty form.
    if (t.startsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('/')) || t.contains(QLatin1String("//")))
        return false;
    QString digits = t;
    digits.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
    const auto fits = [&t, &digits](const QString& format) {
        QString pattern = format;
        pattern.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
        // The equal length found here keeps the digit lookups of both loops below within bounds.
        if (digits.size() != pattern.size())
            return false;
        // Only fixed digits of the form are compared: in "9FFF0BBBUUUUP" the first must be 9 and
        // the fifth 0, as in "9123045678901".
        for (int i = 0; i < pattern.size(); ++i)
            if (pattern.at(i).isDigit() && pattern.at(i) != digits.at(i))
                return false;
        // Written with separators: where the state writes them.
        if (t.size() == digits.size())
            return true;
        // Lays the typed digits into the form's places and leaves its separators, which gives the
        // number as the state would write it.
        QString written = format;
        for (int i = 0, d = 0; i < written.size(); ++i)
            if (written.at(i) != QLatin1Char('/') && written.at(i) != QLatin1Char(' '))
                written[i] = digits.at(d++);
        QString loose = written, given = t;
        // Blanks and slashes count as the same separator, so only their positions matter.
        loose.replace(QLatin1Char(' '), QLatin1Char('/'));
        given.replace(QLatin1Char(' '), QLatin1Char('/'));
        return loose == given;
    };
    // The 13 digits of the ELSTER form: they begin with one of the state's
    // office numbers and a 0.
    const auto fitsEither = [&fits](int s) { return fits(taxNumberFormat(s)) || fits(elsterTaxNumberFormat(s)); };
    // With a known state the other states' forms are not tried; a number that fits only elsewhere
    // is refused.
    if (state >= 1 && state <= 16)
        return fitsEither(state);
    for (int s = 1; s <= 16; ++s)
        if (fitsEither(s))
            return true;
    return false;
}

bool kxFieldCheck::isValidBic(const QString& bic)
{
    // The last three characters are optional only as a group, so lengths of 9 and 10 are refused.
    static const QRegularExpression form(QStringLiteral("^[A-Z]{4}[A-Z]{2}[A-Z0-9]{2}([A-Z0-9]{3})?$"));
    return form.match(bic).hasMatch();
}

kxFieldCheck::Result kxFieldCheck::parse(const kxFieldSchema& field, const QString& text, int state)
{
    // Decided before the type is looked at: blank input is accepted with an empty value for each
    // type, and the readers need not handle it.
    if (text.trimmed().isEmpty())
        return accepted(DatenTyp());
    switch (field.type) {
    case kxFieldType::Text:
        // Text is kept exactly as typed, with blanks at its ends.
        return accepted(DatenTyp(text));
    case kxFieldType::Amount:
        return withinRange(field, parseAmount(text));
    case kxFieldType::Date:
        return parseDate(text);
    case kxFieldType::Integer:
        return parseInteger(field, text);
    case kxFieldType::Number:
        // Amount and Number get their range check from withinRange; Integer has its own in
        // parseInteger.
        return withinRange(field, parseNumber(field, text));
    case kxFieldType::Choice:
        return parseChoice(field, text);
    case kxFieldType::YesNo:
        return parseYesNo(text);
    case kxFieldType::Iban:
        return parseIban(text);
    case kxFieldType::TaxId:
        return parseTaxId(text);
    case kxFieldType::TaxNumber:
        return parseTaxNumber(text, state);
    case kxFieldType::Bic:
        return parseBic(text);
    }
    // Reached only if type holds a value outside the enumeration.
    return rejected(QStringLiteral("Unbekannte Feldart."));
}

QString kxFieldCheck::format(const kxFieldSchema& field, const DatenTyp& value)
{
    if (value.isEmptyValue())
        return QString();
    switch (field.type) {
    case kxFieldType::Amount:
        return value.toEuro().getText(2);
    case kxFieldType::Date:
        return value.toZDate().toQDate().toString(QStringLiteral("dd.MM.yyyy"));
    case kxFieldType::Number: {
        // Fixed notation with the field's number of places avoids exponents, which parseNumber
        // could not read, and rounds: 1.26 with one place becomes "1,3".
        QString s = QString::number(value.toDouble(), 'f', field.decimals);
        s.replace(QLatin1Char('.'), QLatin1Char(','));
        return s;
    }
    case kxFieldType::Choice: {
        const QString stored = value.toQString();
        for (const kxFieldChoice& c : field.choices)
            if (c.value == stored)
                return c.text;
        // A stored value that no choice knows is shown as it is rather than hidden.
        return stored;
    }
    case kxFieldType::YesNo:
        return value.toInt() ? QStringLiteral("Ja") : QStringLiteral("Nein");
    default:
        return value.toQString();
    }
}

QString kxFieldCheck::aboveBound(const kxRecordSchema& schema, const kxFieldSchema& field, const DatenTyp& value,
                                 const DatenBase* record)
{
    // Each missing piece means "nothing to object": no bound named, no amount field, no record or
    // no value.
    if (field.notAbove.isEmpty() || field.type != kxFieldType::Amount || !record || value.isEmptyValue())
        return QString();
    // The schema supplies the bound's label for the message, the record its amount; both must be
    // there before they can be compared.
    const kxFieldSchema* bound = schema.field(field.notAbove);
    const Variable* v = record->getVar(field.notAbove);
    if (!bound || !v || v->value().isEmptyValue())
        return QString();
    return aboveBound(field, value, *bound, v->value());
}

QString kxFieldCheck::aboveBound(const kxFieldSchema& field, const DatenTyp& value, const kxFieldSchema& bound,
                                 const DatenTyp& boundValue)
{
    // Compared in whole cents, and equality is allowed: 500,00 against a bound of 500,00 passes,
    // 500,01 (50001 cents against 50000) does not.
    if (value.isEmptyValue() || boundValue.isEmptyValue() || value.toEuro().cents() <= boundValue.toEuro().cents())
        return QString();
    // The three texts go into one arg call, so a percent sign in a label is not mistaken for a
    // place marker.
    return QStringLiteral("%1 € ist mehr als %2 (%3 €); das kann nicht sein. Bitte prüfen Sie die Beträge.")
        .arg(formatDisplay(field, value), bound.label, formatDisplay(bound, boundValue));
}

// Goes through the text form, so the value that comes back can differ from the one given: a Number
// is rounded to the field's places. No state is passed on, so a tax number may fit any state's
// form.
kxFieldCheck::Result kxFieldCheck::check(const kxFieldSchema& field, const DatenTyp& value)
{
    if (value.isEmptyValue()) {
        Result r;
        r.ok = true;
        return r;
    }
    return parse(field, format(field, value));
}

bool kxFieldCheck::hasLimits(const kxFieldSchema& field)
{
    // minimum and maximum count only for these three types; on a field of another type they are
    // ignored here.
    const bool numeric =
        field.type == kxFieldType::Amount || field.type == kxFieldType::Integer || field.type == kxFieldType::Number;
    return !field.notAbove.isEmpty()
        || (numeric && (field.minimum != std::numeric_limits<int>::min() || field.maximum != std::numeric_limits<int>::max()));
}

QString kxFieldCheck::outsideLimits(const kxRecordSchema& schema, const kxFieldSchema& field, const DatenTyp& value,
                                    const DatenBase* record)
{
    if (!hasLimits(field) || value.isEmptyValue())
        return QString();
    // The range comes first and ends the check, so a value that breaks both range and bound is
    // reported once, for its range.
    if (field.type == kxFieldType::Amount || field.type == kxFieldType::Integer || field.type == kxFieldType::Number) {
        const Result r = check(field, value);
        if (!r.ok)
            return QStringLiteral("%1%2 ist hier nicht möglich. %3")
                .arg(formatDisplay(field, value), field.type == kxFieldType::Amount ? QStringLiteral(" €") : QString(),
                     r.error);
    }
    return aboveBound(schema, field, value, record);
}

QStringList kxFieldCheck::boundsExceeded(const kxRecordSchema& schema, const DatenBase* record)
{
    QStringList reasons;
    if (!record)
        return reasons;
    for (const kxFieldSchema& f : schema.fields) {
        // Variables are looked up only for fields with limits; one the record does not hold is
        // passed over.
        const Variable* v = hasLimits(f) ? record->getVar(f.name) : nullptr;
        const QString why = v ? outsideLimits(schema, f, v->value(), record) : QString();
        if (!why.isEmpty())
            reasons << QStringLiteral("%1: %2").arg(f.label, why);
    }
    return reasons;
}

QString kxFieldCheck::formatDisplay(const kxFieldSchema& field, const DatenTyp& value)
{
    if (value.isEmptyValue())
        return format(field, value);
    // Adds the thousands dots that format leaves out: "45.000,00" instead of "45000,00".
    if (field.type == kxFieldType::Amount)
        return value.toEuro().getText(2, EuroType::Grouping);
    if (field.type == kxFieldType::Iban) {
        // In groups of four, as on the bank card; read back without the spaces.
        const QString iban = compact(value.toQString());
        // Existing blanks are removed above, so they cannot shift the groups. The last group may
        // be shorter: 22 characters give five groups of four and one of two.
        QStringList groups;
        for (int at = 0; at < iban.size(); at += 4)
            groups << iban.mid(at, 4);
        return groups.join(QLatin1Char(' '));
    }
    return format(field, value);
}

QString kxFieldCheck::unitOf(const kxFieldSchema& field)
{
    if (!field.unit.isEmpty())
        return field.unit;
    return field.type == kxFieldType::Amount ? QStringLiteral("EUR") : QString();
}

// Expects digits only. For "1000000000" product runs 2, 4, 8, 5, 10, 9, 7, 3, 6, 1; 11 - 1 is 10,
// which does not fit one digit and is written as 0.
int kxFieldCheck::taxIdCheckDigit(const QString& firstTen)
{
    int product = 10;
    for (QChar c : firstTen) {
        int sum = (c.digitValue() + product) % 10;
        // Keeps sum within 1 to 10, so product never becomes 0 and check stays between 1 and 10.
        // In the example above this happens at the fifth zero: 0 + 10 gives 0, taken as 10, and 20
        // % 11 is 9.
        if (sum == 0)
            sum = 10;
        product = (sum * 2) % 11;
    }
    const int check = 11 - product;
    return check == 10 ? 0 : check;
}

bool kxFieldCheck::isValidTaxId(const QString& digits)
{
    static const QRegularExpression form(QStringLiteral("^[1-9]\\d{10}$"));
    // Has to come before the check digit: it guarantees the eleven digits that left(10) and at(10)
    // rely on.
    if (!form.match(digits).hasMatch())
        return false;
    return taxIdCheckDigit(digits.left(10)) == digits.at(10).digitValue();
}

// ---------------------------------------------------------------- hooks

namespace {
// A static inside a function is built on first use, so a hook can be set even while other static
// objects are still being set up.
kxFormSchemas::RecordSchemaHook& schemaHook()
{
    static kxFormSchemas::RecordSchemaHook hook;
    return hook;
}
kxFormSchemas::ChangeHook& changeHook()
{
    static kxFormSchemas::ChangeHook hook;
    return hook;
}
} // namespace

void kxFormSchemas::setRecordSchemaHook(RecordSchemaHook hook)
{
    // Replaces the hook set before; an empty function takes it away again.
    schemaHook() = std::move(hook);
}

const kxRecordSchema* kxFormSchemas::schemaFor(const QString& recordPath)
{
    // The hook is tested first because calling an empty std::function throws. Callers must expect
    // null, also for an empty path.
    return schemaHook() && !recordPath.isEmpty() ? schemaHook()(recordPath) : nullptr;
}

void kxFormSchemas::setChangeHook(ChangeHook hook)
{
    changeHook() = std::move(hook);
}

// Runs the hook directly, so its work is done before this returns; without a hook the change goes
// unreported.
void kxFormSchemas::notifyChanged(const QString& recordPath)
{
    if (changeHook())
        changeHook()(recordPath);
}
