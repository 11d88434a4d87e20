/*
 * Turns the JSON description of a sample case into a SampleCaseConfig, or into an error code with
 * a German message. read() checks the file and hands its bytes to parse(), which runs the JSON
 * reader and then readConfig(). There each JSON object is wrapped in an Obj, whose getters check a
 * value and note its key as known, so that done() can afterwards reject keys nobody asked for. The
 * first fault ends the reading with an exception, which parse() turns into a failed result; a
 * half-filled configuration is dropped on the way.
 */
#include "samplecaseconfig.h"

#include <platform/core/jsonreader.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>

#include <cmath>

namespace {

// Start of a sentence that each message finishes, so the texts appended to it begin with a verb in
// lower case.
const QString Prefix = QStringLiteral("Die Konfigurationsdatei des Musterfalls ");

// The first fault found, with the place it was found; thrown by value and
// caught in parse(), which turns it into the result.
struct ConfigFault {
    QString where;
    // Printed after the place and a colon; parse() adds the full stop, so the text has none.
    QString what;
};

// Does not return, so the code after a failed check may rely on the checked condition without an
// else branch.
[[noreturn]] void fail(const QString& where, const QString& what)
{
    throw ConfigFault{where, what};
}

// One JSON object of the file: every key must be read once, so a key this
// version does not know (a typo, too) is a fault instead of being ignored.
class Obj
{
public:
    Obj(const QJsonValue& value, const QString& where) : m_where(where)
    {
        // An undefined value is no object either and ends here as well.
        if (!value.isObject())
            fail(where, QStringLiteral("ein Objekt ({...}) wird erwartet"));
        m_object = value.toObject();
    }

    // The root has an empty place, so its keys stand alone ("taxYear"), while nested ones build up
    // a path such as "persons[1].wages.gross".
    QString place(const QString& key) const { return m_where.isEmpty() ? key : m_where + QLatin1Char('.') + key; }
    bool has(const QString& key) const { return m_object.contains(key); }

    // The getters come through here, which is what makes a key known to done(). A JSON null is not
    // undefined: it counts as given, even for an optional key, and then fails the getter's type
    // check.
    QJsonValue take(const QString& key, bool required)
    {
        m_known.insert(key);
        const QJsonValue v = m_object.value(key);
        if (v.isUndefined() && required)
            fail(place(key), QStringLiteral("die Angabe fehlt"));
        return v;
    }

    QString text(const QString& key, bool required)
    {
        const QJsonValue v = take(key, required);
        if (v.isUndefined())
            return QString();
        if (!v.isString())
            fail(place(key), QStringLiteral("ein Text wird erwartet"));
        // Trimmed before the checks, so a required text of blanks is empty and the length limit
        // does not count blanks at the ends.
        const QString s = v.toString().trimmed();
        if (required && s.isEmpty())
            fail(place(key), QStringLiteral("der Text ist leer"));
        if (s.size() > SampleCaseConfigReader::MaxTextLength)
            fail(place(key), QStringLiteral("der Text ist länger als %1 Zeichen").arg(SampleCaseConfigReader::MaxTextLength));
        return s;
    }
    // true or false; null when not given.
    DatenTyp optBool(const QString& key)
    {
        const QJsonValue v = take(key, false);
        if (v.isUndefined())
            return DatenTyp();
        if (!v.isBool())
            fail(place(key), QStringLiteral("true oder false wird erwartet"));
        return DatenTyp(v.toBool());
    }
    // A missing key and a blank text give the same null value.
    DatenTyp optText(const QString& key)
    {
        const QString s = text(key, false);
        return s.isEmpty() ? DatenTyp() : DatenTyp(s);
    }
    // A text of exactly these characters (postcode, tax id).
    DatenTyp optDigits(const QString& key, int length)
    {
        // Read as a text, so that "01067" keeps its leading zero; a JSON number is refused by
        // text().
        const QString s = text(key, false);
        if (s.isEmpty())
            return DatenTyp();
        if (s.size() != length || !QRegularExpression(QStringLiteral("^[0-9]+$")).match(s).hasMatch())
            fail(place(key), QStringLiteral("%1 Ziffern werden erwartet").arg(length));
        return DatenTyp(s);
    }

    int integer(const QString& key, bool required, int low, int high, int fallback = 0)
    {
        const QJsonValue v = take(key, required);
        if (v.isUndefined())
            return fallback;
        // JSON numbers are compared as double: 3.0 passes as 3, while 3.5 differs from its floor
        // and is refused.
        const double d = v.toDouble(std::nan(""));
        if (!v.isDouble() || std::floor(d) != d)
            fail(place(key), QStringLiteral("eine ganze Zahl wird erwartet"));
        // The range is tested on the double, before the cast, because converting a double that
        // does not fit into an int is undefined in C++.
        if (d < low || d > high)
            fail(place(key), QStringLiteral("die Zahl muss zwischen %1 und %2 liegen").arg(low).arg(high));
        return int(d);
    }
    // Keeps "not given" apart from a given 0, which integer() with its fallback of 0 could not do.
    DatenTyp optInteger(const QString& key, int low, int high)
    {
        if (!has(key)) {
            take(key, false);
            return DatenTyp();
        }
        return DatenTyp(integer(key, true, low, high));
    }

    // Money as a text with a decimal point: "1234.56", "-850.00", "12".
    EuroType money(const QString& key, bool required)
    {
        const QJsonValue v = take(key, required);
        if (v.isUndefined())
            return EuroType();
        // The sign, the euros and up to two decimals are captured separately, so no amount passes
        // through a double. The text is not trimmed: a leading blank, a decimal comma or a
        // thousands separator fails. Ten digits at most keep the multiplication by 100 far inside
        // qint64.
        static const QRegularExpression form(QStringLiteral("^(-?)([0-9]{1,10})(?:\\.([0-9]{1,2}))?$"));
        const QRegularExpressionMatch m = v.isString() ? form.match(v.toString()) : QRegularExpressionMatch();
        if (!m.hasMatch())
            fail(place(key), QStringLiteral("ein Betrag als Text wird erwartet, etwa \"1234.56\""));
        // The decimals are filled up on the right: "-850.5" gives "50" and thus 850 * 100 + 50 =
        // 85050, returned as -85050. "12" has no decimals, gets "00" and becomes 1200.
        const QString fraction = m.captured(3).leftJustified(2, QLatin1Char('0'));
        const qint64 cents = m.captured(2).toLongLong() * 100 + fraction.toLongLong();
        // The bound itself is allowed: "1000000000.00" passes, "1000000000.01" does not. It holds
        // for negative amounts too, since the sign is applied only afterwards.
        if (cents > qint64(1000000000) * 100)
            fail(place(key), QStringLiteral("der Betrag ist zu groß"));
        return EuroType::fromCents(m.captured(1).isEmpty() ? cents : -cents);
    }
    DatenTyp optMoney(const QString& key)
    {
        const EuroType e = money(key, false);
        return e.isNull() ? DatenTyp() : DatenTyp(e);
    }
    DatenTyp optNonNegativeMoney(const QString& key)
    {
        const DatenTyp d = optMoney(key);
        // An amount that was not given is left alone; zero is allowed.
        if (!d.isNull() && d.toEuro().cents() < 0)
            fail(place(key), QStringLiteral("der Betrag darf nicht negativ sein"));
        return d;
    }

    // A date "yyyy-mm-dd" that names a day.
    zDate date(const QString& key, bool required)
    {
        const QJsonValue v = take(key, required);
        if (v.isUndefined())
            return zDate();
        // "2023-02-30" has the right form but names no day, so the date is invalid; a value that
        // is not a text takes the same way and gets the same message.
        const QDate d = v.isString() ? QDate::fromString(v.toString(), QStringLiteral("yyyy-MM-dd")) : QDate();
        if (!d.isValid())
            fail(place(key), QStringLiteral("ein Datum der Form JJJJ-MM-TT wird erwartet"));
        return zDate(d);
    }

    // A list; at most `limit` entries.
    QJsonArray array(const QString& key, bool required, int limit)
    {
        const QJsonValue v = take(key, required);
        if (v.isUndefined())
            return QJsonArray();
        if (!v.isArray())
            fail(place(key), QStringLiteral("eine Liste ([...]) wird erwartet"));
        const QJsonArray a = v.toArray();
        // Checked before the caller reads a single entry, so an overlong list is refused as a
        // whole.
        if (a.size() > limit)
            fail(place(key), QStringLiteral("höchstens %1 Einträge sind erlaubt").arg(limit));
        return a;
    }

    // Call when every key was read.
    void done() const
    {
        // A misspelt optional key is found here. A misspelt required one is reported earlier, by
        // take(), as missing under its correct name.
        for (auto it = m_object.constBegin(); it != m_object.constEnd(); ++it)
            if (!m_known.contains(it.key()))
                fail(place(it.key()), QStringLiteral("unbekannte Angabe"));
    }

private:
    QJsonObject m_object;
    QString m_where;
    // Keys asked for so far, whether or not the value was then accepted.
    QSet<QString> m_known;
};

// The index counts from 0, so "persons[0]" is the first person.
QString item(const QString& where, int i)
{
    return QStringLiteral("%1[%2]").arg(where).arg(i);
}

// The keywords of the marital-status codes.
int maritalStatus(Obj& o, const QString& key)
{
    // The position in this list is the code that is stored: "ledig" is 0, "partnerschaft" is 5.
    // Reordering the words or inserting one before the end would change the meaning of the codes
    // after it.
    static const QStringList words = {QStringLiteral("ledig"),      QStringLiteral("verheiratet"),
                                      QStringLiteral("verwitwet"),  QStringLiteral("geschieden"),
                                      QStringLiteral("getrennt"),   QStringLiteral("partnerschaft")};
    const QString word = o.text(key, false);
    // -1 stands for "not given", because 0 is already a valid code.
    if (word.isEmpty())
        return -1;
    const int code = words.indexOf(word);
    if (code < 0)
        fail(o.place(key), QStringLiteral("erlaubt sind %1").arg(words.join(QStringLiteral(", "))));
    return code;
}

// The values are checked in the order of the calls here, not in that of the file; with several
// faults, the one read first is reported.
SampleCasePerson readPerson(const QJsonValue& value, const QString& where)
{
    Obj o(value, where);
    SampleCasePerson p;
    p.vorname = o.text(QStringLiteral("firstName"), true);
    p.name = o.text(QStringLiteral("lastName"), true);
    p.geburtsdatum = o.date(QStringLiteral("birthDate"), true);
    p.strasse = o.optText(QStringLiteral("street"));
    p.plz = o.optDigits(QStringLiteral("postcode"), 5);
    p.ort = o.optText(QStringLiteral("city"));
    const int status = maritalStatus(o, QStringLiteral("maritalStatus"));
    // Without the key the field keeps the value SampleCasePerson starts with.
    if (status >= 0)
        p.familienstand = DatenTyp(status);
    p.religion = o.optText(QStringLiteral("religion"));
    p.idNr = o.optDigits(QStringLiteral("taxId"), 11);
    p.energieanlage = o.optText(QStringLiteral("energyPlant"));
    // Compared exactly, including upper and lower case; a missing or blank entry is null and skips
    // the test.
    if (!p.energieanlage.isNull() && p.energieanlage.toQString() != QLatin1String("Photovoltaik")
        && p.energieanlage.toQString() != QLatin1String("Blockheizkraftwerk"))
        fail(o.place(QStringLiteral("energyPlant")), QStringLiteral("„Photovoltaik“ oder „Blockheizkraftwerk“ wird erwartet"));
    // The group may be left out, but once it is there "gross" is required: an empty object fails
    // at "persons[0].wages.gross".
    if (o.has(QStringLiteral("wages"))) {
        Obj w(o.take(QStringLiteral("wages"), true), o.place(QStringLiteral("wages")));
        p.bruttoarbeitslohn = DatenTyp(w.money(QStringLiteral("gross"), true));
        // money() lets negative amounts through, and the getter that refuses them treats the key
        // as optional, so the sign of this required amount is tested here.
        if (p.bruttoarbeitslohn.toEuro().cents() < 0)
            fail(w.place(QStringLiteral("gross")), QStringLiteral("der Betrag darf nicht negativ sein"));
        p.lohnsteuer = w.optNonNegativeMoney(QStringLiteral("wageTax"));
        p.solidaritaetszuschlag = w.optNonNegativeMoney(QStringLiteral("solidaritySurcharge"));
        p.kirchensteuer = w.optNonNegativeMoney(QStringLiteral("churchTax"));
        // Each nested object keeps its own list of known keys; o.done() sees only "wages" and not
        // what is inside.
        w.done();
    } else {
        o.take(QStringLiteral("wages"), false);
    }
    if (o.has(QStringLiteral("workExpenses"))) {
        Obj w(o.take(QStringLiteral("workExpenses"), true), o.place(QStringLiteral("workExpenses")));
        // All entries of this group are optional, so an empty object passes; both ends of the
        // ranges are allowed.
        p.entfernungKm = w.optInteger(QStringLiteral("distanceKm"), 0, 1000);
        p.arbeitstage = w.optInteger(QStringLiteral("workDays"), 0, 366);
        p.arbeitsmittel = w.optNonNegativeMoney(QStringLiteral("workEquipment"));
        w.done();
    } else {
        o.take(QStringLiteral("workExpenses"), false);
    }
    o.done();
    return p;
}

QList<quint32> readModes(Obj& root)
{
    QList<quint32> modes;
    const QJsonArray list = root.array(QStringLiteral("modes"), true, 32);
    if (list.isEmpty())
        fail(root.place(QStringLiteral("modes")), QStringLiteral("mindestens eine Programmart wird erwartet"));
    for (int i = 0; i < list.size(); ++i) {
        // Anything but a number becomes -1 and is refused. The range is tested before the casts to
        // quint32, which need a value that fits. A single bit has nothing in common with its
        // predecessor: 8 & 7 is 0 and passes, 12 & 11 is 8 and fails.
        const double d = list.at(i).toDouble(-1);
        // One program-mode bit each.
        if (!list.at(i).isDouble() || d < 1 || d > 0x80000000u || std::floor(d) != d
            || (quint32(d) & (quint32(d) - 1)) != 0)
            fail(item(QStringLiteral("modes"), i), QStringLiteral("eine Programmart (ein Bit, etwa 1) wird erwartet"));
        modes << quint32(d);
    }
    return modes;
}

QStringList readMarks(Obj& root)
{
    static const QStringList allowed = {QStringLiteral("VaStFall"), QStringLiteral("BankingFall")};
    QStringList marks;
    // The limit follows the list of allowed marks, so a new mark needs an entry there and nothing
    // else here.
    const QJsonArray list = root.array(QStringLiteral("marks"), false, allowed.size());
    for (int i = 0; i < list.size(); ++i) {
        // An entry that is not a text turns into an empty string, which is not among the allowed
        // marks, and so fails with the same message.
        const QString mark = list.at(i).toString();
        if (!allowed.contains(mark))
            fail(item(QStringLiteral("marks"), i), QStringLiteral("erlaubt sind %1").arg(allowed.join(QStringLiteral(", "))));
        marks << mark;
    }
    return marks;
}

SampleCaseBooking readBooking(const QJsonValue& value, const QString& where)
{
    Obj o(value, where);
    SampleCaseBooking b;
    b.datum = o.date(QStringLiteral("date"), true);
    // No sign test, unlike most amounts of a person: a booking may be negative.
    b.betrag = o.money(QStringLiteral("amount"), true);
    b.gegenpartei = o.text(QStringLiteral("counterparty"), true);
    b.verwendungszweck = o.text(QStringLiteral("purpose"), false);
    // Category numbers are texts, and their form alone is tested here: "1234567" passes, "0123456"
    // fails for its leading zero and "123456" for its length.
    b.kategorie = o.text(QStringLiteral("category"), true);
    // The catalogue's ids have seven digits; "0" is "not categorised".
    if (!QRegularExpression(QStringLiteral("^(0|[1-9][0-9]{6})$")).match(b.kategorie).hasMatch())
        fail(o.place(QStringLiteral("category")), QStringLiteral("eine Kategorie-Nummer mit sieben Ziffern wird erwartet"));
    o.done();
    return b;
}

SampleCaseConfig readConfig(const QJsonDocument& doc)
{
    Obj root(doc.object(), QString());
    SampleCaseConfig c;
    // Format and version are read before anything else. A file of a newer format may hold keys or
    // values unknown here and must be reported as newer, not as faulty. Another format name makes
    // the file a foreign one, whereas a missing name is an ordinary fault.
    if (root.text(QStringLiteral("format"), true) != QLatin1String(SampleCaseConfigReader::FormatName))
        throw CaseFile::ErrForeign;
    c.version = root.integer(QStringLiteral("version"), true, 1, 1000000);
    if (c.version > SampleCaseConfigReader::FormatVersion)
        throw CaseFile::ErrNewerFormat;
    c.title = root.text(QStringLiteral("title"), true);
    c.taxYear = root.integer(QStringLiteral("taxYear"), true, 1990, 2100);
    c.modes = readModes(root);
    c.marks = readMarks(root);

    const QJsonArray persons = root.array(QStringLiteral("persons"), true, 2);
    // array() accepts an empty list even for a required key, so the minimum of one is tested
    // separately.
    if (persons.isEmpty())
        fail(QStringLiteral("persons"), QStringLiteral("mindestens die steuerpflichtige Person wird erwartet"));
    for (int i = 0; i < persons.size(); ++i)
        c.persons << readPerson(persons.at(i), item(QStringLiteral("persons"), i));

    const QJsonArray children = root.array(QStringLiteral("children"), false, SampleCaseConfigReader::MaxChildren);
    for (int i = 0; i < children.size(); ++i) {
        Obj o(children.at(i), item(QStringLiteral("children"), i));
        // Braces evaluate their entries from left to right, so the name is read before the date;
        // the values go into SampleCaseChild by position.
        c.children << SampleCaseChild{o.text(QStringLiteral("firstName"), true), o.date(QStringLiteral("birthDate"), true)};
        o.done();
    }

    // Optional as a group and in each entry: leaving it out and giving an empty object are both
    // accepted.
    if (root.has(QStringLiteral("specialExpenses"))) {
        // The root's place is empty, so the bare key is already the full path.
        Obj o(root.take(QStringLiteral("specialExpenses"), true), QStringLiteral("specialExpenses"));
        c.spenden = o.optNonNegativeMoney(QStringLiteral("donations"));
        c.kirchensteuerGezahlt = o.optNonNegativeMoney(QStringLiteral("churchTaxPaid"));
        c.krankenversicherung = o.optNonNegativeMoney(QStringLiteral("healthInsurance"));
        o.done();
    } else {
        root.take(QStringLiteral("specialExpenses"), false);
    }
    c.mitwirkungBerater = root.optBool(QStringLiteral("advisorInvolved"));
    c.steuernummer = root.optText(QStringLiteral("taxNumber"));
    c.iban = root.optText(QStringLiteral("iban"));
    if (root.has(QStringLiteral("householdServices"))) {
        Obj o(root.take(QStringLiteral("householdServices"), true), QStringLiteral("householdServices"));
        c.handwerkerleistungen = o.optNonNegativeMoney(QStringLiteral("craftsmen"));
        c.haushaltsnaheDienste = o.optNonNegativeMoney(QStringLiteral("services"));
        o.done();
    } else {
        root.take(QStringLiteral("householdServices"), false);
    }
    if (root.has(QStringLiteral("assessment"))) {
        Obj o(root.take(QStringLiteral("assessment"), true), QStringLiteral("assessment"));
        // The flag tells the caller that the file has an assessment, which the amounts alone could
        // not, since zero is a valid amount.
        c.hasAssessment = true;
        c.assessment.bescheiddatum = o.date(QStringLiteral("date"), true);
        // The assessment's amounts are read without a sign test, so negative ones are accepted.
        c.assessment.zuVersteuerndesEinkommen = o.money(QStringLiteral("taxableIncome"), true);
        c.assessment.einkommensteuer = o.money(QStringLiteral("incomeTax"), true);
        c.assessment.solidaritaetszuschlag = o.money(QStringLiteral("solidaritySurcharge"), true);
        // The only entry of the assessment that may be missing; it is then an empty EuroType.
        c.assessment.kirchensteuer = o.money(QStringLiteral("churchTax"), false);
        o.done();
    } else {
        root.take(QStringLiteral("assessment"), false);
    }

    const QJsonArray bookings = root.array(QStringLiteral("bookings"), false, SampleCaseConfigReader::MaxBookings);
    for (int i = 0; i < bookings.size(); ++i)
        c.bookings << readBooking(bookings.at(i), item(QStringLiteral("bookings"), i));

    // Each receipt needs all three entries; kind and sender are free texts here, bound only by the
    // general rules of text().
    const QJsonArray receipts = root.array(QStringLiteral("prefilledReceipts"), false, SampleCaseConfigReader::MaxReceipts);
    for (int i = 0; i < receipts.size(); ++i) {
        Obj o(receipts.at(i), item(QStringLiteral("prefilledReceipts"), i));
        SampleCaseReceipt r;
        r.belegart = o.text(QStringLiteral("kind"), true);
        r.datenuebermittler = o.text(QStringLiteral("sender"), true);
        r.uebermittelt = o.date(QStringLiteral("received"), true);
        o.done();
        c.receipts << r;
    }
    // Must stay behind the last read from root: a key that is read further down would be rejected
    // here as unknown.
    root.done();
    return c;
}

// The configuration in a failed result is a fresh one, never the part read before the fault.
SampleCaseConfigReader::Result failure(DB_ERROR error, const QString& text)
{
    SampleCaseConfigReader::Result r;
    r.error = error;
    r.text = text;
    return r;
}

} // namespace

SampleCaseConfigReader::Result SampleCaseConfigReader::read(const QString& path)
{
    const QFileInfo info(path);
    // A folder is answered like a missing file.
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return failure(CaseFile::ErrNotAFile, Prefix + QStringLiteral("wurde nicht gefunden:\n%1").arg(path));
    // Looked at before opening, so that an oversized file is not loaded into memory.
    if (info.size() > MaxFileSize)
        return failure(CaseFile::ErrDamaged,
                       Prefix + QStringLiteral("ist größer als 1 MiB und wird nicht gelesen:\n%1").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failure(CaseFile::ErrRead, Prefix + QStringLiteral("konnte nicht gelesen werden:\n%1").arg(path));
    // One byte more than allowed tells a file that grew since the look above.
    const QByteArray bytes = file.read(MaxFileSize + 1);
    // read() can return a part of the data when it fails; without this test a cut-off file would
    // be reported as damaged JSON.
    if (file.error() != QFileDevice::NoError)
        return failure(CaseFile::ErrRead, Prefix + QStringLiteral("konnte nicht gelesen werden:\n%1").arg(path));
    // When the file has grown beyond the bound, the extra byte makes parse() refuse it by its own
    // size test.
    Result r = parse(bytes);
    // parse() knows only bytes, so the path is added to its message here.
    if (!r.ok())
        r.text += QStringLiteral("\n%1").arg(path);
    return r;
}

SampleCaseConfigReader::Result SampleCaseConfigReader::parse(const QByteArray& bytes)
{
    // Repeated here because parse() can also be called directly, without the checks of read().
    if (bytes.size() > MaxFileSize)
        return failure(CaseFile::ErrDamaged, Prefix + QStringLiteral("ist größer als 1 MiB und wird nicht gelesen."));
    // Tested ahead of the JSON reader, so that a file of nothing but white space is called empty
    // instead of broken.
    if (bytes.trimmed().isEmpty())
        return failure(CaseFile::ErrDamaged, Prefix + QStringLiteral("ist leer."));
    const KLT::JsonReader::Result json = KLT::JsonReader::read(bytes);
    if (!json)
        return failure(CaseFile::ErrDamaged, Prefix + QStringLiteral("ist beschädigt (kein gültiges JSON: %1)").arg(json.error));
    const QJsonDocument& doc = json.document;
    // Valid JSON with a list at the top is a file of another kind, not a damaged one.
    if (!doc.isObject())
        return failure(CaseFile::ErrForeign, Prefix + QStringLiteral("ist keine Musterfall-Konfiguration dieses Programms."));
    Result r;
    // readConfig() reports by exception in two ways: a ConfigFault names a place and becomes
    // ErrDamaged, a bare code says that the file as a whole does not fit.
    try {
        r.config = readConfig(doc);
    } catch (const ConfigFault& fault) {
        return failure(CaseFile::ErrDamaged,
                       Prefix + QStringLiteral("ist fehlerhaft: %1: %2.").arg(fault.where, fault.what));
    } catch (CaseFile::Error code) {
        // The version can be quoted in the message because readConfig() has already checked that
        // it is a whole number in range before throwing this code.
        if (code == CaseFile::ErrNewerFormat)
            return failure(code, Prefix + QStringLiteral("wurde für eine neuere Programmversion geschrieben "
                                                         "(Formatversion %1) und kann nicht gelesen werden.")
                                              .arg(doc.object().value(QStringLiteral("version")).toInt()));
        return failure(code, Prefix + QStringLiteral("ist keine Musterfall-Konfiguration dieses Programms."));
    }
    // Reached only when readConfig() has returned, that is, after all checks have passed.
    r.error = CaseFile::Ok;
    return r;
}
