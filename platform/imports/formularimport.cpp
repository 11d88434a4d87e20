/*
 * Reads an XML export into a list of checked values and, as a separate step, writes that list into
 * a case. read() checks the kind and year of the file, then each record and field against the form
 * schemas and the pages zieleOf() allows, and finally compares the result with the case to leave
 * out what is there already. The case is only looked at up to this point, so replacements() can
 * show what would be overwritten before write() is called. The values carry their target paths, so
 * write() should get the same case that read() compared with.
 */
#include "formularimport.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace KltImport {

namespace FormularImport {

namespace {

// At most this large: an export holds a few pages' values.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;

// allowed() compares the record as a plain string with the path DataPath::join() returns, so a new
// entry must be spelled in that joined form.
struct Ziel {
    QString record;  // record kind, person "[M]" or "[F]" where it has one
    QString field;   // empty: every field of the record
};

// The pages each source fills; "%1" the person, M and F.
QList<Ziel> zieleOf(int art)
{
    QList<Ziel> ziele;
    // Adds the same page twice, once for each person: V_[%1] gives V_[M] and V_[F].
    const auto beide = [&ziele](const QString& pattern) {
        for (const QString& person : {QStringLiteral("M"), QStringLiteral("F")})
            ziele << Ziel{pattern.arg(person), QString()};
    };
    switch (art) {
    case Vermieter:
        beide(QStringLiteral("V_[%1]\\V0000_"));
        beide(QStringLiteral("V_[%1]\\V0000_\\V0001_"));
        break;
    case Buero:
        ziele << Ziel{QStringLiteral("Ge_[M]\\Ge0001_"), QString()} << Ziel{QStringLiteral("Lf_[M]\\Lf0001_"), QString()};
        beide(QStringLiteral("Ad_[%1]\\Sts0000_\\Sts0003_"));
        beide(QStringLiteral("N_[%1]\\N0001_"));
        break;
    case Minijob:
        // The one target limited to a single field; other fields of this record are refused by
        // allowed().
        ziele << Ziel{QStringLiteral("Hh_[M]\\Hh0001_"), QStringLiteral("MiniJobs")};
        break;
    case Zuzahlung:
        ziele << Ziel{QStringLiteral("Ab_[M]\\Ab0001_"), QString()};
        break;
    // An unknown kind has no targets, so allowed() refuses each field of its file.
    default:
        break;
    }
    return ziele;
}

bool allowed(int art, const QString& record, const QString& field)
{
    for (const Ziel& z : zieleOf(art))
        if (z.record == record && (z.field.isEmpty() || z.field == field))
            return true;
    return false;
}

QString pagesOf(int art)
{
    switch (art) {
    case Vermieter: return QStringLiteral("Vermietung und Verpachtung");
    case Buero: return QStringLiteral("Gewerbebetrieb, Land- und Forstwirtschaft und Arbeitslohn");
    case Minijob: return QStringLiteral("Minijobs im Haushalt");
    case Zuzahlung: return QStringLiteral("Außergewöhnliche Belastungen");
    default: return QString();
    }
}

// One record of the file, kept together until the whole file is parsed, because a repeated record
// is compared and placed as a unit.
struct Satz {
    QString record;  // record kind as the file names it (normalised)
    int line = 0;
    QList<Wert> werte;
};

// The values of a stored record equal the set's (a repeated record there already).
bool holds(const DatenBase* record, const Satz& satz)
{
    // Only the fields the file gives are compared. A stored record with further fields filled
    // still counts as the same, while one that lacks a given field does not.
    for (const Wert& w : satz.werte) {
        const Variable* v = record->getVar(w.field);
        if (!v || !(v->value() == w.value))
            return false;
    }
    return true;
}

} // namespace

QString artName(int art)
{
    // These names are compared with the "art" attribute of the files, so changing one makes
    // existing exports unreadable.
    switch (art) {
    case Vermieter: return QStringLiteral("Vermietung");
    case Buero: return QStringLiteral("Buero");
    case Minijob: return QStringLiteral("Minijob");
    case Zuzahlung: return QStringLiteral("Zuzahlung");
    default: return QString();
    }
}

Ergebnis readFile(const QString& path, int art, ProjektIndex caseIndex)
{
    Ergebnis r;
    QFile f(path);
    // isFile() keeps out directories and paths that do not exist before opening is tried.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("Die Datei kann nicht gelesen werden.");
        return r;
    }
    if (f.size() > MaxFileSize) {
        r.error = QStringLiteral("Die Datei ist größer als 4 MB und damit keine Exportdatei.");
        return r;
    }
    return read(f.readAll(), art, caseIndex);
}

Ergebnis read(const QByteArray& xml, int art, ProjektIndex caseIndex)
{
    Ergebnis r;
    // Clears the values before setting the error, so a failed result holds none and passing it to
    // write() would change nothing.
    const auto fail = [&r](int line, const QString& why) {
        r.werte.clear();
        r.error = line > 0 ? QStringLiteral("Zeile %1: %2").arg(line).arg(why) : why;
        return r;
    };
    Steuer* steuer = GetSteuerPtr(caseIndex);
    if (!steuer)
        return fail(0, QStringLiteral("Es ist kein Fall geöffnet."));
    QXmlStreamReader x(xml);
    if (!x.readNextStartElement() || x.name() != QLatin1String("Formularimport"))
        return fail(0, QStringLiteral("Die Datei ist keine Exportdatei für den Formularimport."));
    const QString artText = x.attributes().value(QLatin1String("art")).toString();
    // The first message covers a file without the attribute and an art that has no name; the
    // second is for a file made for another import.
    if (artText != artName(art))
        return fail(0, artText.isEmpty() || artName(art).isEmpty()
                           ? QStringLiteral("Die Datei sagt nicht, welche Daten sie enthält.")
                           : QStringLiteral("Die Datei enthält Daten der Art \"%1\", dieser Import übernimmt nur Daten "
                                            "für die Seiten \"%2\".")
                                 .arg(artText, pagesOf(art)));
    bool yearOk = false;
    const int year = x.attributes().value(QLatin1String("jahr")).toInt(&yearOk);
    // The figures belong to the year of the case they go into.
    const int ownYear = steuer->getSteuerjahr() > 0 ? steuer->getSteuerjahr() : GlobalInst::instance().getSteuerjahr();
    if (!yearOk || year != ownYear)
        return fail(0, QStringLiteral("Die Datei enthält Daten des Jahres %1, dieser Fall ist für %2.")
                           .arg(yearOk ? QString::number(year) : QStringLiteral("(ohne Angabe)"))
                           .arg(ownYear));
    QList<Satz> saetze;
    // The loop also ends when the XML is broken, as readNextStartElement() then returns false;
    // hasError() after the loop tells the two endings apart.
    while (x.readNextStartElement()) {
        const int line = int(x.lineNumber());
        if (x.name() != QLatin1String("Datensatz"))
            return fail(line, QStringLiteral("Unbekanntes Element \"%1\".").arg(x.name().toString()));
        QVector<DataPathSegment> segs;
        const QString pfad = x.attributes().value(QLatin1String("pfad")).toString();
        // The file may name a kind of record but no particular instance: index 0 and nummer -1 on
        // the last segment mean that none was given. Which instance is filled is decided further
        // down.
        if (!DataPath::parse(pfad, &segs) || segs.isEmpty() || segs.last().index != 0 || segs.last().nummer != -1)
            return fail(line, QStringLiteral("Der Datensatz \"%1\" ist kein Datensatz der Formulare.").arg(pfad));
        Satz satz;
        // From here on the joined form is used, so different spellings of a path that parse alike
        // meet the same schema and targets.
        satz.record = DataPath::join(segs);
        satz.line = line;
        const kxRecordSchema* schema = kxFormSchemas::schemaFor(satz.record);
        if (!schema || !schema->editable())
            return fail(line, QStringLiteral("Der Datensatz \"%1\" ist kein Datensatz der Formulare.").arg(pfad));
        QHash<QString, bool> seen;
        while (x.readNextStartElement()) {
            const int fieldLine = int(x.lineNumber());
            if (x.name() != QLatin1String("Feld"))
                return fail(fieldLine, QStringLiteral("Unbekanntes Element \"%1\".").arg(x.name().toString()));
            // The attributes must be fetched before readElementText(), which moves the reader on
            // to the end of the element.
            const QString name = x.attributes().value(QLatin1String("name")).toString();
            const QString text = x.readElementText();
            // Leaves the loop instead of failing on the name or value, so that broken XML is
            // reported as such below. A child element inside a field ends here too, as
            // readElementText() treats it as an error.
            if (x.hasError())
                break;
            const kxFieldSchema* fs = schema->field(name);
            if (!fs)
                return fail(fieldLine, QStringLiteral("Das Feld \"%1\" gibt es auf der Seite \"%2\" nicht.").arg(name, schema->title));
            if (!allowed(art, satz.record, name))
                return fail(fieldLine, QStringLiteral("Die Seite \"%1\" gehört nicht zu den Seiten \"%2\".")
                                           .arg(schema->title, pagesOf(art)));
            // Fields are marked as seen before empty ones are dropped, so a second entry is
            // refused even when the first was empty.
            if (seen.value(name))
                return fail(fieldLine, QStringLiteral("Das Feld \"%1\" steht zweimal im selben Datensatz.").arg(fs->label));
            seen.insert(name, true);
            const kxFieldCheck::Result checked = kxFieldCheck::parse(*fs, text.trimmed());
            if (!checked.ok)
                return fail(fieldLine, QStringLiteral("%1: %2").arg(fs->label, checked.error));
            // An empty field in the file means no value: it never clears a field of the case.
            if (checked.value.isEmptyValue())
                continue;
            Wert w;
            w.record = satz.record;
            w.field = name;
            w.value = checked.value;
            w.text = kxFieldCheck::formatDisplay(*fs, checked.value);
            w.label = fs->label;
            w.pageTitle = schema->title;
            satz.werte << w;
        }
        // The break above left only the inner loop; this one leaves the outer loop and leads to
        // the XML error message.
        if (x.hasError())
            break;
        // A record with empty fields only is dropped here; holds() would find it equal to any
        // stored instance.
        if (!satz.werte.isEmpty())
            saetze << satz;
    }
    if (x.hasError())
        return fail(int(x.lineNumber()), QStringLiteral("Die Datei ist kein gültiges XML (%1).").arg(x.errorString()));
    // Repeated records: a set the case holds already stays out, every other
    // one becomes the next instance of its kind.
    QHash<QString, int> planned;
    for (const Satz& satz : saetze) {
        const kxRecordSchema* schema = kxFormSchemas::schemaFor(satz.record);
        QString target = satz.record;
        bool isNew = false;
        if (schema->repeat != kxRepeat::None) {
            bool there = false;
            // Looks at the instances stored in the case, not at earlier sets of this file, so two
            // equal sets in one file both become new records.
            for (const DatenBase* stored : kxFormPaths::instancesOf(steuer, satz.record, schema->repeat))
                there = there || holds(stored, satz);
            if (there)
                continue;
            QVector<DataPathSegment> segs;
            DataPath::parse(kxFormPaths::nextInstancePath(steuer, satz.record, schema->repeat), &segs);
            // Nothing is stored while reading, so the next free path is the same for each set of a
            // kind, and planned adds the distance. If the next number is 3, three new sets get 3,
            // 4 and 5.
            const int step = planned[satz.record]++;
            // The two sorts of repetition count in different parts of the last path segment,
            // nummer for Instance and index for the other.
            if (schema->repeat == kxRepeat::Instance)
                segs.last().nummer += step;
            else
                segs.last().index += step;
            target = DataPath::join(segs);
            isNew = true;
        }
        // A new record has nothing to compare with, so its values are all kept; the same goes for
        // a single record the case does not have yet.
        const DatenBase* stored = isNew ? nullptr : steuer->GetDB(target);
        // Copied on purpose, since the target path and the mark for new records are filled in on
        // the copy.
        for (Wert w : satz.werte) {
            // A value the case holds already is no change.
            const Variable* v = stored ? stored->getVar(w.field) : nullptr;
            if (v && v->value() == w.value)
                continue;
            w.record = target;
            w.newRecord = isNew;
            r.werte << w;
        }
    }
    return r;
}

QStringList replacements(const Ergebnis& read, ProjektIndex caseIndex)
{
    QStringList out;
    Steuer* steuer = GetSteuerPtr(caseIndex);
    if (!steuer)
        return out;
    for (const Wert& w : read.werte) {
        // A new record has no old values that could be replaced.
        if (w.newRecord)
            continue;
        const DatenBase* record = steuer->GetDB(w.record);
        const Variable* v = record ? record->getVar(w.field) : nullptr;
        // Filling an empty field is no replacement. The case is compared anew here, so a field
        // that has come to hold the same value since read() is not listed.
        if (!v || v->value().isEmptyValue() || v->value() == w.value)
            continue;
        const kxRecordSchema* schema = kxFormSchemas::schemaFor(w.record);
        const kxFieldSchema* fs = schema ? schema->field(w.field) : nullptr;
        // The old value is formatted like w.text, so both sides of the arrow look alike; without a
        // schema the plain text of the value has to do.
        const QString old = fs ? kxFieldCheck::formatDisplay(*fs, v->value()) : v->value().toQString();
        out << QStringLiteral("%1: %2: %3 \u2192 %4").arg(w.pageTitle, w.label, old, w.text);
    }
    return out;
}

bool write(const Ergebnis& read, ProjektIndex caseIndex, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    Steuer* steuer = GetSteuerPtr(caseIndex);
    if (!steuer)
        return fail(QStringLiteral("Es ist kein Fall geöffnet."));
    // Every record first, so that nothing is written when one cannot be made.
    QHash<QString, DatenBase*> records;
    // Many values share a record, so each path is fetched once and kept for the second loop.
    for (const Wert& w : read.werte) {
        if (records.contains(w.record))
            continue;
        DatenBase* record = steuer->GetDB(w.record, true, true, true);
        if (!record)
            return fail(QStringLiteral("Die Seite \"%1\" kann nicht angelegt werden.").arg(w.pageTitle));
        records.insert(w.record, record);
    }
    // The first loop has put a record in the hash for each path, so value() cannot return null
    // here. With a path and field given twice the later value stays.
    for (const Wert& w : read.werte)
        records.value(w.record)->getVar(w.field, QString(), true)->setValue(w.value);
    // An import that brought no values leaves the case unmarked.
    if (!read.werte.isEmpty())
        steuer->SetSichernNoetig();
    if (error)
        error->clear();
    return true;
}

} // namespace FormularImport

} // namespace KltImport
