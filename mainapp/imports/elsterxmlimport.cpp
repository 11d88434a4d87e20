/*
 * Turns an ELSTER export into values for the open case in two stages, so that a refused export
 * leaves the case as it was. File and clipboard both end in readText, which parses the XML and
 * hands it to take; take checks each entry and collects the values in a Result without touching
 * the case. Only apply writes, and it does nothing for a Result with an error. The dispatcher
 * entry at the end joins the stages and reports the outcome.
 */
#include <mainapp/imports/elsterxmlimport.h>

#include <mainapp/casefiles/passwordprompt.h>
#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/core/varlist.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elster/jahressteuerdata.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/imports/aescrypt.h>
#include <platform/imports/velmo.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

namespace ElsterXmlImport {

namespace {

// An export larger than this is no return.
constexpr qint64 MaxFileSize = 8 * 1024 * 1024;

// Builds the path of one repetition from its zero-based number. For nr 2 an Instance record gets
// "{3}" and an indexed record "[2]"; for nr 0 they get "{1}" and the bare path. A record without a
// schema is treated as indexed.
QString instancePath(const QString& recordPath, const kxRecordSchema* schema, int nr)
{
    // Children are numbered from 1; indexed records from 0, the first without index.
    if (schema && schema->repeat == kxRepeat::Instance)
        return recordPath + QStringLiteral("{%1}").arg(nr + 1);
    if (nr == 0)
        return recordPath;
    return recordPath + QStringLiteral("[%1]").arg(nr);
}

} // namespace

// Collects the values in one pass and compares fields with their bounds in a second. Each refusal
// after the first value was collected clears the list, so a Result with an error carries no
// values, though its year and the count of unknown numbers stay filled.
Result take(const ElsterAPI::JahressteuerData& data, int caseYear)
{
    Result r;
    r.jahr = data.getJahr();
    if (caseYear && r.jahr != caseYear) {
        r.error = QStringLiteral("Die Daten gehören zum Steuerjahr %1, der geöffnete Fall zum Steuerjahr %2.")
                      .arg(r.jahr)
                      .arg(caseYear);
        return r;
    }
    // The entries from the record map are appended to the plain ones, so both kinds go through the
    // same checks below.
    QList<ElsterAPI::JahressteuerData::Record> records = data.getRecordList();
    for (const auto& form : data.getUSBRecordMap())
        records += form;
    for (const auto& rec : records) {
        const ElsterFeldInfo info = kltElsterCore::getRecordInfo(rec.kennzahl);
        // An unknown code number is no error: it is counted for the final message and skipped
        // before its repetition or value is looked at.
        if (!info.isValid()) {
            ++r.unknown;
            continue;
        }
        const QString name = QStringLiteral("Kennzahl %1 (%2)").arg(rec.kennzahl, info.bezeichnung);
        // The number is zero-based, so a field with 3 repetitions accepts 0 to 2. qMax lets a
        // table entry of 0 still accept the single number 0. The message counts from 1, as the
        // user does.
        if (rec.nr < 0 || rec.nr >= qMax(1, info.maxWiederholungen)) {
            r.error = QStringLiteral("%1: Die Angabe Nr. %2 gibt es für dieses Feld nicht.").arg(name).arg(rec.nr + 1);
            r.values.clear();
            return r;
        }
        QString record, field;
        Varlist::SeparatePath(info.datenpfad, record, field, QLatin1Char('\\'), true);
        const kxRecordSchema* schema = kxFormSchemas::schemaFor(record);
        const kxFieldSchema* fieldSchema = schema ? schema->field(field) : nullptr;
        DatenTyp value(rec.wert.trimmed());
        // With a field schema the text must parse as the field's type and the parsed value
        // replaces the raw text. Without one the trimmed text is kept, and only a maximum length
        // above 0 limits it.
        if (fieldSchema) {
            const kxFieldCheck::Result parsed = kxFieldCheck::parse(*fieldSchema, rec.wert.trimmed());
            if (!parsed.ok) {
                r.error = QStringLiteral("%1: %2").arg(name, parsed.error);
                r.values.clear();
                return r;
            }
            value = parsed.value;
        } else if (info.maxLaenge > 0 && rec.wert.trimmed().size() > info.maxLaenge) {
            r.error = QStringLiteral("%1: Der Wert ist länger als %2 Zeichen.").arg(name).arg(info.maxLaenge);
            r.values.clear();
            return r;
        }
        r.values << Value{instancePath(record, schema, rec.nr), field, value};
    }
    // A share of the wage above the wage of the same certificate is refused
    // as it is at entry.
    for (const Value& v : r.values) {
        const kxRecordSchema* schema = kxFormSchemas::schemaFor(v.recordPath);
        const kxFieldSchema* f = schema ? schema->field(v.field) : nullptr;
        // The bound is another field of the same schema. The comparison needs its own pass because
        // the bound's value may stand later in the export than the value it limits.
        const kxFieldSchema* bound = f && !f->notAbove.isEmpty() ? schema->field(f->notAbove) : nullptr;
        if (!bound)
            continue;
        // Only values with the same record path are compared, so a share in "{1}" is never
        // measured against a wage in "{2}". When the export holds no value for the bound, nothing
        // is compared; the value in the open case is not consulted.
        for (const Value& b : r.values)
            if (b.recordPath == v.recordPath && b.field == bound->name) {
                const QString why = kxFieldCheck::aboveBound(*f, v.value, *bound, b.value);
                if (!why.isEmpty()) {
                    r.error = QStringLiteral("%1: %2").arg(f->label, why);
                    r.values.clear();
                    return r;
                }
            }
    }
    return r;
}

// Empty data counts as a refusal, whether or not the parser gave a reason. A reason is appended
// after a colon; without one the sentence ends with a full stop.
Result readText(const QString& text, int caseYear)
{
    QString error;
    const ElsterAPI::JahressteuerData data = ElsterAPI::JahressteuerData::fromXML(text, &error);
    if (data.isEmpty()) {
        Result r;
        r.error = QStringLiteral("Die Daten sind kein ELSTER-Datenexport einer Steuererklärung%1")
                      .arg(error.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + error);
        return r;
    }
    return take(data, caseYear);
}

// Reads the whole file, decrypts it when it starts with the marker of an encrypted export, and
// passes the text to readText. Each failure before that returns its own German message and no
// values.
Result readFile(const QString& path, int caseYear, const std::function<QString()>& askPassword)
{
    Result r;
    QFile f(path);
    // The size is tested before opening, so that an oversized file is never loaded into memory.
    // Exactly 8 * 1024 * 1024 = 8388608 bytes still pass. A file that does not exist has size 0
    // here and is refused by the open below.
    if (QFileInfo(path).size() > MaxFileSize) {
        r.error = QStringLiteral("Die Datei ist zu groß für einen ELSTER-Datenexport.");
        return r;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        r.error = QStringLiteral("Die Datei kann nicht gelesen werden.");
        return r;
    }
    QByteArray bytes = f.readAll();
    // The encrypted export of an ELSTER program: read only with its password.
    if (bytes.startsWith("QAESX1")) {
        // A missing callback is treated like a cancelled prompt: both give an empty password and
        // end the import before any decryption.
        const QString password = askPassword ? askPassword() : QString();
        if (password.isEmpty()) {
            r.error = QStringLiteral("Die Datei ist ein verschlüsselter Export; ohne sein Kennwort kann sie nicht "
                                     "gelesen werden.");
            return r;
        }
        AESCrypt crypt;
        QByteArray plain;
        if (!crypt.decrypt(bytes, password, plain)) {
            r.error = AESCrypt::errorText(crypt.getErrorCode());
            return r;
        }
        // The decrypted bytes replace the file's, so from here on both kinds of export take the
        // same path and meet the same checks.
        bytes = plain;
    }
    return readText(KltImport::VelmoElsterXML::toString(bytes), caseYear);
}

// Writes the collected values one by one. A value whose record or variable cannot be had is
// skipped and not counted, so the answer is the number written, which can be lower than the number
// of values in the Result.
int apply(const Result& result, Steuer* steuer)
{
    if (!steuer || !result.ok())
        return 0;
    int n = 0;
    for (const Value& v : result.values) {
        DatenBase* record = steuer->GetDB(v.recordPath, true, true, true);
        Variable* var = record ? record->getVar(v.field, QString(), true) : nullptr;
        if (!var)
            continue;
        var->setValue(v.value);
        record->SetSichernNoetig();
        ++n;
    }
    return n;
}

} // namespace ElsterXmlImport

// Picks the source by id, reads, and writes only when reading gave no error. Only 51 means the
// clipboard; any other id asks for a file. The case must be open first, because its tax year is
// what the export is checked against.
int kx_ElsterXmlImport(int id)
{
    namespace Interaction = KltServices::Interaction;
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    const QString title = QStringLiteral("Import von ELSTER-Daten");
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer) {
        kltMessageError(parent, QStringLiteral("Es ist kein Fall geöffnet."), false, title);
        return 0;
    }
    ElsterXmlImport::Result result;
    QString source;
    if (id == 51) {
        const QString text = QGuiApplication::clipboard()->text();
        // Tested before parsing, so that unrelated clipboard text gets a plain hint instead of a
        // reading error.
        if (!KltImport::VelmoElsterXML::containsElsterXMLData(text)) {
            kltMessageHinweis(parent, QStringLiteral("Die Zwischenablage enthält keine ELSTER-Daten einer Steuererklärung."),
                              false, title);
            return 0;
        }
        source = QStringLiteral("der Zwischenablage");
        KltServices::WaitCursor wait;
        result = ElsterXmlImport::readText(text, steuer->getSteuerjahr());
    } else {
        QuonIni ini;
        const QString file = Interaction::getOpenFileName(parent, QStringLiteral("ELSTER-Datenexport auswählen"),
                                                          ini.getString(QStringLiteral("LastElsterXmlFile")),
                                                          QStringLiteral("ELSTER-Daten (*.xml *.elfo);;Alle Dateien (*)"));
        if (file.isEmpty())
            return 0;
        // Stored before the file is read, so the next dialog proposes this file even when its
        // import is refused.
        ini.writeString(QStringLiteral("LastElsterXmlFile"), file);
        source = QStringLiteral("der Datei \"%1\"").arg(KltServices::literalText(QFileInfo(file).fileName()));
        // An encrypted export is read with the password the user gives; it is kept nowhere.
        const auto password = [parent] {
            Interaction::Answer a = askPassword(parent, QStringLiteral("Verschlüsselter ELSTER-Export"),
                                                QStringLiteral("Bitte geben Sie das Kennwort ein, mit dem die Daten "
                                                               "exportiert wurden."));
            const QString secret = a.accepted ? a.secret : QString();
            a.secret.fill(QChar(0));
            return secret;
        };
        KltServices::WaitCursor wait;
        result = ElsterXmlImport::readFile(file, steuer->getSteuerjahr(), password);
    }
    if (!result.ok()) {
        kltMessageError(parent, QStringLiteral("Die ELSTER-Daten %1 wurden nicht übernommen.\n%2").arg(source, KltServices::literalText(result.error)),
                        false, title);
        return 0;
    }
    const int taken = ElsterXmlImport::apply(result, steuer);
    kx_logInfo(QStringLiteral("ELSTER-Import: %1 Werte übernommen, %2 unbekannte Kennzahlen").arg(taken).arg(result.unknown));
    QString text = taken == 1 ? QStringLiteral("Ein Wert wurde aus %1 übernommen.").arg(source)
                              : QStringLiteral("%1 Werte wurden aus %2 übernommen.").arg(taken).arg(source);
    if (result.unknown > 0)
        text += QStringLiteral(" %1 Angaben gehören zu Feldern, die dieses Programm nicht kennt; sie wurden nicht übernommen.")
                    .arg(result.unknown);
    kltMessageHinweis(parent, text, false, title);
    // The answer is a fixed 16 for one value or for a hundred; callers cannot learn the number of
    // values from it.
    return taken > 0 ? 16 : 0;
}
