/*
 * Gives the test runs their common tools: line files are read and written, listings are compared
 * with stored references, and verify clauses, case age and protocol are turned into log lines or
 * XML. Text files are written through kx_writeTestLines, which formats with kx_writeStringList and
 * passes the bytes to KltSafeFile; kx_readTestLines is its counterpart. Listings are checked
 * either as line lists by kx_compareTestReferenceLines or as key and value maps by
 * kx_compareTestVariables. kx_prepareTestReferenceFolders belongs before the line comparison,
 * since it empties the generated folder that the comparison writes into.
 */
#include <mainapp/harness/testharness.h>

#include <platform/core/caseprotocol.h>
#include <platform/core/datehelper.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/varlist.h>
#include <platform/core/zdate.h>
#include <platform/expressions/parserexpression.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegExp>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <algorithm>

namespace {

QString native(const QString& path)
{
    return QDir::toNativeSeparators(QDir::cleanPath(path));
}

// A warning about a missing reference: the run cannot pass with it.
void logMissingReference(const QString& text)
{
    KLT::testrun::noteMissingReference();
    kx_logWarning(text);
}

QStringList nonBlank(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines)
        if (!l.simplified().isEmpty())
            out << l;
    return out;
}

// The texts take the path as %1 and, for the two failures, the error as %2. An empty createdText
// keeps a successful write silent.
void writeLinesLogged(const QString& path, const QStringList& lines, const QString& createdText,
                      const QString& notCreatedText, const QString& notOpenedText)
{
    QString error;
    if (!kx_writeTestLines(path, lines, &error)) {
        kx_logWarning(notOpenedText.arg(path, error));
        return;
    }
    if (createdText.isEmpty())
        return;
    if (QFileInfo::exists(path))
        kx_logWarning(createdText.arg(path));
    else
        kx_logWarning(notCreatedText.arg(path, error));
}

} // namespace

QString kx_mapTestDataPath(const QString& path)
{
    // The developers' shares of other machines exist only on Windows sites.
    return path;
}

// ok tells an unreadable file from an empty one, as both give an empty list; it may be null.
QStringList kx_readTestLines(const QString& path, bool* ok)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    if (ok)
        *ok = true;
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    // Only the one empty piece behind the final line end is dropped: "a\nb\n" gives a and b, while
    // "a\n\n" keeps a blank second line. An empty file gives no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

bool kx_writeTestLines(const QString& path, const QStringList& lines, QString* error)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    kx_writeStringList(&buffer, lines);
    buffer.close();
    return KltSafeFile::write(path, bytes, error);
}

// The reference folder loses at most one file, the case's base name with ".txt"; the generated
// folder loses its plain files, those of other cases included. Failures are logged as warnings and
// the work goes on.
void kx_prepareTestReferenceFolders(const QString& casePath, const QString& ref, const QString& gen)
{
    const QFileInfo info(casePath);
    const QString folder = info.absolutePath();
    const QString refDir = native(folder + QLatin1Char('/') + ref);
    const QString genDir = native(folder + QLatin1Char('/') + gen);
    if (!QFileInfo(refDir).isDir()) {
        if (!QDir(folder).mkdir(ref))
            kx_logWarning(QStringLiteral("Referenz-Ordner nicht erstellt (Datei: %1) (LastError: %2)")
                              .arg(refDir, qt_error_string()));
    } else {
        const QString oldRef = refDir + QDir::separator() + info.completeBaseName() + QStringLiteral(".txt");
        if (QFileInfo::exists(oldRef)) {
            QFile f(oldRef);
            if (!f.remove())
                kx_logWarning(QStringLiteral("Alte Referenz-Datei nicht gelöscht. (Datei: %1) (LastError: %2)")
                                  .arg(oldRef, f.errorString()));
        }
    }
    if (!QFileInfo(genDir).isDir()) {
        if (!QDir(folder).mkdir(gen))
            kx_logWarning(QStringLiteral("Generiert-Ordner nicht erstellt (Datei: %1) (LastError: %2)")
                              .arg(genDir, qt_error_string()));
    } else {
        QDir dir(genDir);
        for (const QString& name : dir.entryList(QDir::Files, QDir::Unsorted)) {
            QFile f(dir.filePath(name));
            if (!f.remove())
                kx_logWarning(QStringLiteral("Generiert-Datei nicht entfernt. (Datei: %1) (LastError: %2)")
                                  .arg(name, f.errorString()));
        }
    }
}

// Equal lists normally return early. Otherwise an error is logged, the reference is written or it
// is reported as missing, and in each of these cases the new lines also go to the generated file.
// Repeats count: a line listed twice differs from the same line listed once.
void kx_compareTestReferenceLines(const QStringList& generated, const QString& refPathIn, const QString& genPathIn,
                                  bool createIfMissing, bool recreate, bool sorted)
{
    const QString refPath = native(refPathIn);
    const QString genPath = native(genPathIn);
    QStringList g = nonBlank(generated);
    QStringList r;
    // Taken before anything is written, because the later branches ask about the state at the
    // start.
    const bool refExists = QFileInfo::exists(refPath);
    if (!refExists) {
        if (!createIfMissing && !recreate)
            logMissingReference(QStringLiteral("Referenz-Datei nicht vorhanden. (Datei: %1)").arg(refPath));
        else
            logMissingReference(QStringLiteral("Referenz-Datei nicht vorhanden. Diese wird jetzt automatisch erzeugt "
                                               "und steht beim nächsten Testlauf zur Verfügung. (Datei: %1)")
                                    .arg(refPath));
    } else {
        bool ok = false;
        r = nonBlank(kx_readTestLines(refPath, &ok));
        if (!ok)
            kx_logWarning(QStringLiteral("Referenz-Datei nicht zum Lesen geöffnet. (Datei: %1) (LastError: %2)")
                              .arg(refPath, QFile(refPath).errorString()));
    }
    if (sorted) {
        const QStringList asRead = r;
        std::sort(r.begin(), r.end());
        std::sort(g.begin(), g.end());
        // The reference file is rewritten only if its order changed; it then also loses its blank
        // lines, which were dropped on reading.
        if (r != asRead) {
            writeLinesLogged(refPath, r, QStringLiteral("Referenz-Datei neu sortiert. (Datei: %1)"),
                             QStringLiteral("Referenz-Datei NICHT neu sortiert. (Datei: %1) (LastError: %2)"),
                             QStringLiteral("Referenz-Datei konnte NICHT zum Neusortieren geöffnet werden. "
                                            "(Datei: %1) (LastError: %2)"));
        }
    }
    // Two empty lists pass only when the reference file exists; with no file at all they go on as
    // missing. This return comes ahead of recreate, so a matching reference is not written again.
    if (r == g && (!r.isEmpty() || refExists))
        return;
    // With recreate any difference counts as missing: reference "a" and generated "b" give no
    // error but a reference rewritten to "b". Without it, a filled reference that differs is an
    // error.
    const bool missing = (r.isEmpty() && !g.isEmpty()) || (r.isEmpty() && g.isEmpty() && !refExists) || recreate;
    if (!missing) {
        kx_logError(QStringLiteral("Generierte und referenzierte Daten sind unterschiedlich. (Datei: %1)").arg(genPath));
    } else if (recreate || (createIfMissing && !refExists)) {
        writeLinesLogged(refPath, g,
                         QStringLiteral("Referenz-Datei automatisch erstellt, Kopie der Generiert-Datei wurde in "
                                        "Referenz-Ordner erzeugt. Bitte Test erneut laufen lassen. (Datei: %1)"),
                         QStringLiteral("Referenz-Datei NICHT automatisch erzeugt. (Datei: %1) (LastError: %2)"),
                         QStringLiteral("Referenz-Datei nicht zum Schreiben geöffnet. (Datei: %1) (LastError: %2)"));
    } else {
        logMissingReference(QStringLiteral("Referenz-Datei nicht vorhanden, bitte ggf. Generiert-Datei in "
                                           "Referenz-Ordner kopieren. (Datei: %1)")
                                .arg(genPath));
    }
    writeLinesLogged(genPath, g, QString(), QString(),
                     QStringLiteral("Datei nicht zum Schreiben geöffnet. (Datei: %1) (LastError: %2)"));
}

void kx_compareTestReferenceFile(const Varlist* list, const QString& refPath, const QString& genPath,
                                 bool createIfMissing, bool recreate, bool complete)
{
    QStringList lines;
    // A null list counts as an empty one and is still compared, so a filled reference then differs
    // from it.
    if (list) {
        if (complete)
            Varlist::writeVarlistComplete(*list, lines);
        else
            Varlist::writeVarlistDatapath(*list, lines, false, Varlist::getRootName(*list));
    }
    kx_compareTestReferenceLines(lines, refPath, genPath, createIfMissing, recreate, true);
}

// ---------------------------------------------------------------- variable files

QMap<QString, QString> kx_parseTestVariableLines(const QStringList& lines)
{
    QMap<QString, QString> map;
    const QString sep = QStringLiteral(" = ");
    for (const QString& line : lines) {
        // The first separator divides key from value: "A = B = C" gives key "A" and value "B = C".
        // Lines without a separator or with an empty key are skipped, and a key that comes twice
        // keeps its last value.
        const int at = line.indexOf(sep);
        if (at < 1)
            continue;
        map.insert(line.left(at), line.mid(at + sep.size()));
    }
    return map;
}

// True means that something was logged, not that the maps are equal. Two empty maps also give
// true, since a comparison of nothing must not pass.
bool kx_compareTestVariables(const QMap<QString, QString>& reference, const QMap<QString, QString>& generated)
{
    if (reference.isEmpty() && generated.isEmpty()) {
        kx_logFatalError(QStringLiteral("Keine Variablen in Referenz- und Generiert-Datei"));
        return true;
    }
    bool logged = false;
    // With reference A=1, B=2 and generated B=3, C=4 this pass logs A as lost and B as changed;
    // the second pass adds C as new.
    for (auto it = reference.cbegin(); it != reference.cend(); ++it) {
        const auto g = generated.constFind(it.key());
        if (g == generated.cend()) {
            kx_logError(QStringLiteral("Variable weggefallen: %1 = %2").arg(it.key(), it.value()));
            logged = true;
        } else if (g.value() != it.value()) {
            kx_logError(QStringLiteral("Wert unterschiedlich: %1 Referenz='%2' Generiert='%3'")
                            .arg(it.key(), it.value(), g.value()));
            logged = true;
        }
    }
    for (auto it = generated.cbegin(); it != generated.cend(); ++it) {
        if (!reference.contains(it.key())) {
            kx_logError(QStringLiteral("Variable hinzugekommen: %1 = %2").arg(it.key(), it.value()));
            logged = true;
        }
    }
    return logged;
}

QMap<QString, QString> kx_readTestVariableFile(const QString& path, bool* ok)
{
    return kx_parseTestVariableLines(kx_readTestLines(path, ok));
}

bool kx_writeTestVariableFile(const QString& path, const QMap<QString, QString>& variables)
{
    QStringList lines;
    // QMap runs in key order, so the file comes out sorted by key.
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        lines << it.key() + QStringLiteral(" = ") + it.value();
    return kx_writeTestLines(path, lines);
}

// ---------------------------------------------------------------- verify clauses

QStringList kx_extractVerifyExpressions(const QString& text)
{
    // A clause ends at a ";" that is followed by "." or the end of the text, so "verify=a;b;."
    // yields "a;b".
    static const QRegExp pattern(QStringLiteral("\\.?(verify)\\=(.*);(\\.|$)"), Qt::CaseInsensitive, QRegExp::RegExp);
    // A copy, because setMinimal and the captures change the object. Minimal matching stops at the
    // first such end; without it two clauses would come out as one.
    QRegExp rx(pattern);
    rx.setMinimal(true);
    QStringList expressions;
    int pos = 0;
    while ((pos = rx.indexIn(text, pos)) != -1) {
        // The pattern ignores case but this test does not: "Verify=" is matched and then left out.
        if (rx.cap(1) == QLatin1String("verify"))
            expressions << rx.cap(2);
        // Steps on from the start of the match, by less than the six letters of the word, so the
        // same clause is not found again while one that begins within it still is.
        pos += 5;
    }
    return expressions;
}

void kx_runVerifyExpressions(const QString& text)
{
    for (const QString& e : kx_extractVerifyExpressions(text)) {
        // Splits "X>5aswarning 12" into condition "X>5", severity "warning" and number 12. The
        // first "as" counts, so the condition itself must not contain these letters.
        const int as = e.indexOf(QLatin1String("as"));
        QString condition = as < 0 ? e : e.left(as);
        condition.replace(QLatin1String("&gt;"), QLatin1String(">"));
        condition.replace(QLatin1String("__GT__"), QLatin1String(">"));
        const QString rest = as < 0 ? QString() : e.mid(as + 2);
        // These defaults hold when nothing follows the condition; a number that cannot be read
        // also falls back to 0.
        QString severity = QStringLiteral("error");
        int number = 0;
        if (!rest.isEmpty()) {
            const int blank = rest.indexOf(QLatin1Char(' '));
            severity = blank < 0 ? rest : rest.left(blank);
            if (blank >= 0) {
                bool ok = false;
                number = rest.mid(blank + 1).toInt(&ok, 10);
                if (!ok)
                    number = 0;
            }
        }
        int holds = 0;
        {
            // A check must not change the case it checks.
            kxFormEngine::ReadOnlyScope readOnly;
            holds = kx_execute(condition, nullptr);
        }
        // A condition that holds is the finding: false is logged as plain information, true at the
        // severity asked for, and any word other than the three known ones as fatal.
        if (!holds) {
            kx_logInfo(number, QStringLiteral("FALSE <- ") + condition);
            continue;
        }
        const QString line = QStringLiteral("TRUE <- ") + condition;
        if (severity == QLatin1String("error"))
            kx_logError(number, line);
        else if (severity == QLatin1String("warning"))
            kx_logWarning(number, line);
        else if (severity == QLatin1String("info"))
            kx_logInfo(number, line);
        else
            kx_logFatalError(number, line);
    }
}

// ---------------------------------------------------------------- case age

void kx_checkTestFallAlter(const QString& testMode)
{
    // Empty parts are kept, so "Name." still has two parts and goes on with the default of 5 days,
    // while "a.b.3" is refused.
    const QStringList parts = testMode.split(QLatin1Char('.'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() != 2) {
        kx_logFatalError(QStringLiteral("Test-Mode-String hat nicht den Aufbau <Testname>.<maximales Fallalter in Tagen>"));
        return;
    }
    bool ok = false;
    uint days = parts.at(1).toUInt(&ok, 10);
    if (!ok) {
        kx_logFatalError(QStringLiteral("Die Anzahl der Tage im Test-Mode-String ist keine Zahl. Test wird fortgeführt "
                                        "mit dem Default von 5 Tagen"));
        days = 5;
    }
    kxOptionsDict* props = kxOptionsGlobal::getOptionsDict(QStringLiteral("FileProperties"));
    if (!props) {
        kx_logFatalError(QStringLiteral("Kein Fallinfo-Dict"));
        return;
    }
    // The border day passes: with 5 days and today the 20th the limit is the 15th, so a case of
    // the 15th is accepted and one of the 14th is logged.
    const zDate limit = DateHelper::incDate(zDate::currentDate(), 0, 0, -int(days));
    const QString version = props->getData(QStringLiteral("FallErstelltMitVersion")).toQString(0, QString());
    const zDate created = props->getData(QStringLiteral("FallErstelltAmDatum")).toZDate();
    if (created < limit)
        kx_logError(QStringLiteral("Fall ist älter als %1 Tage. Er wurde erstellt am %2 mit der Version (%3).")
                        .arg(days)
                        .arg(DateHelper::getString(created, QString()), version));
    const QString origin = props->getData(QStringLiteral("FallHerkunftIntern")).toQString(0, QString());
    // Upper and lower case are alike here, and an empty origin is warned about too.
    if (!origin.toLower().startsWith(QLatin1String("neu")))
        kx_logWarning(QStringLiteral("Fall wurde nicht neu angelegt, sondern stammt aus einer Datenübernahme :") + origin);
    if (props->getData(QStringLiteral("Musterfall")).isNotEmptyValue())
        kx_logError(QStringLiteral("Fall wurde mittels Musterfallkonfigurator erstellt."));
    if (props->getData(QStringLiteral("VaStFall")).isNotEmptyValue())
        kx_logError(QStringLiteral("Fall wurde mittels Musterfallkonfigurator (VaSt) erstellt."));
}

// ---------------------------------------------------------------- protocol export

QByteArray kx_protokollDocument(const Protokoll_* protokoll, const QString& caseFileName)
{
    // The writer makes two elements side by side; the single root around them and the doctype are
    // added as text at the end. Without a protocol the second element stays empty.
    QByteArray body;
    QXmlStreamWriter xml(&body);
    xml.setAutoFormatting(true);
    xml.writeTextElement(QStringLiteral("Fall"), caseFileName);
    xml.writeStartElement(QStringLiteral("Protokolleintraege"));
    if (protokoll) {
        const QList<Protokoll_::Entry> entries = protokoll->entries();
        for (const Protokoll_::Entry& e : entries) {
            if (e.aktion == 0 && e.nummer == 0 && e.text.isEmpty() && !e.zeit.isValid())
                break; // an empty entry ends the protocol
            // Entries have no element of their own: seven siblings are written for each, so a
            // reader depends on their order, with Timestamp as the first.
            xml.writeTextElement(QStringLiteral("Timestamp"), zDateTime(e.zeit).getString(QString()));
            xml.writeTextElement(QStringLiteral("Session"), QString::number(e.sitzung));
            xml.writeTextElement(QStringLiteral("Number"), QString::number(e.nummer));
            xml.writeTextElement(QStringLiteral("Action"), Protokoll_::ActionStr(e.aktion));
            xml.writeTextElement(QStringLiteral("IdWo"), QString::number(e.idWo));
            xml.writeTextElement(QStringLiteral("Data"), QString::number(e.daten));
            xml.writeTextElement(QStringLiteral("Data2"), e.text);
        }
    }
    xml.writeEndElement();
    return QByteArray("<!DOCTYPE Protokoll><Protokoll>") + body + "\n</Protokoll>\n";
}

// ---------------------------------------------------------------- utilities

void kx_writeStringList(QIODevice* device, const QStringList& lines)
{
    if (!device || !device->isWritable())
        return;
    QTextStream out(device);
    // Without this QTextStream would use the locale's codec, and umlauts could come back changed,
    // as kx_readTestLines decodes UTF-8.
    out.setCodec("UTF-8");
    for (const QString& l : lines)
        out << l << '\n';
    out.flush();
}

QString kx_freeTestSavePath(const QString& path)
{
    QString candidate = path;
    for (int n = 1; QFileInfo::exists(candidate); ++n) {
        // After 49 numbered tries the result is empty, which the caller has to treat as no name
        // found.
        if (n > 49)
            return QString();
        // The numbers pile up behind the extension: with "f" and "f1" taken the next try is "f12",
        // then "f123".
        candidate += QString::number(n);
    }
    return candidate;
}

int kx_testMaxLaufzeitMinutes()
{
    const DatenTyp v = kxOptionsGlobal::getOptionData(QStringLiteral("TEST_MAX_LAUFZEIT"), QStringLiteral("Private"));
    // An empty, zero or negative setting gives 15 minutes, so the result is always above 0.
    const int minutes = v.isEmptyValue() ? 0 : v.toInt();
    return minutes > 0 ? minutes : 15;
}
