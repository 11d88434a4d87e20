// Import tests of the main window (importtest.h): the whole-list rows
// "ElsterFormularImport", "VelmoJson" and "Velmo" of a "-TEST" run, and the
// developer slot runVelmoVergleich, reached by name. Results are log lines;
// the comparison slot writes "velmovergleich.csv" where the user chooses.
#include <mainapp/harness/importtest.h>

#include <mainapp/harness/testharness.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/core/casefileformat.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/elster/jahressteuerdata.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/gui/kxtestrun.h>
#include <platform/imports/aescrypt.h>
#include <platform/imports/elsterkennziffernimport.h>
#include <platform/imports/velmo.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <platform/system/testflags.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextCodec>
#include <QUuid>

#include <memory>

namespace Interaction = KltServices::Interaction;

namespace QuonImportTest {

// Builds names only; nothing here checks that the files exist. testElsterFormularImport makes
// those checks itself and logs each missing file.
ElfoDateien ElfoDateien::fuer(const QString& e)
{
    ElfoDateien d;
    d.passwort = e + QStringLiteral(".passwort");
    d.klartext = e + QStringLiteral(".klartext");
    // Each "elfoexport" in the whole path is replaced, folder names included:
    // "/d/elfoexport/fall.elfoexport" gives "/d/elfo/fall.elfo". The case must match; a path
    // without the word stays as it is, and projekt is then the export itself.
    d.projekt = QString(e).replace(QStringLiteral("elfoexport"), QStringLiteral("elfo"), Qt::CaseSensitive);
    d.programmPdf = e + QStringLiteral(".programm.pdf");
    return d;
}

VelmoJsonDateien VelmoJsonDateien::fuer(const QString& j)
{
    const QFileInfo info(j);
    const QString dir = info.absolutePath() + QLatin1Char('/');
    VelmoJsonDateien d;
    // completeBaseName cuts only the last suffix, baseName everything from the first dot on. For
    // "/d/fall.pdf.json" the source is "/d/fall.pdf" and the elfo file "/d/fall.elfo".
    d.quelle = dir + info.completeBaseName();
    d.elfo = dir + info.baseName() + QStringLiteral(".elfo");
    // absolutePath() gives the folder without a separator at its end, so one is added. The full
    // file name is kept: "fall.pdf.json" becomes "fall.pdf.json.generiert".
    d.generiert = QDir(dir + KLT_DevDirectories::getTestGenerationSubDir()).absolutePath() + QLatin1Char('/')
                  + info.fileName() + QStringLiteral(".generiert");
    return d;
}

QString velmoReferenzPfad(const QString& jsonFile, const QString& extension)
{
    const QFileInfo info(jsonFile);
    // The folder with its separator, so that a file right in "Formular" is
    // found in "Varkel" as well.
    QString dir = QDir::fromNativeSeparators(info.absolutePath()) + QLatin1Char('/');
    // Only a whole folder name between two separators matches, at each place it occurs:
    // "/d/Formular/x/a.b.json" becomes "/d/Varkel/x/a.b" plus the extension. Without such a folder
    // the result lies beside the JSON file.
    dir.replace(QStringLiteral("/Formular/"), QStringLiteral("/Varkel/"), Qt::CaseInsensitive);
    return dir + info.completeBaseName() + extension;
}

bool gleichBisAufLeerraum(const QByteArray& a, const QByteArray& b)
{
    // simplified() trims both ends and turns each run of whitespace into one space, so "a\n  b"
    // equals "a b". Whitespace against none still counts as a difference: "a b" is not "ab".
    return a.simplified() == b.simplified();
}

void programmPdfAusVorschau(const kltElsterPDFItemList& items, const QString& programmPdf)
{
    // A program PDF that exists is kept even if the new preview differs; it must be deleted to be
    // made anew.
    if (QFileInfo::exists(programmPdf))
        return;
    // This check has to stay before first(), which needs a list that isn't empty.
    if (items.size() != 1) {
        kx_logFatalError(QStringLiteral("ElsterFormular-Programm-PDF-Datei mehr als 1 oder 0 PDF sollte es nicht geben [%1].")
                             .arg(programmPdf));
        return;
    }
    const QString pdf = items.first().first;
    if (QFileInfo::exists(pdf))
        KltSafeFile::copy(pdf, programmPdf);
    else
        kx_logFatalError(QStringLiteral("ElsterFormular-Programm-PDF-Datei nicht vorhanden [%1].").arg(programmPdf));
}

// The order of these eight columns must match the list in toCsv(), since nothing else ties a value
// to its heading.
QString velmoVergleichKopf()
{
    return QStringLiteral("JSON-Datei;JSON-OK;JSON-Ergebnis;Varkel-Datei;Varkel-OK;Varkel-Ergebnis;Abweichung;Vergleich-OK");
}

QString VelmoVergleichZeile::toCsv() const
{
    // QString::number uses a decimal point whatever the locale, with two places: 1234.5 is written
    // as "1234.50".
    auto betrag = [](double v) { return QString::number(v, 'f', 2); };
    auto ok = [](bool on) { return on ? QStringLiteral("OK") : QStringLiteral("Failed"); };
    // Positive when the JSON result is the greater one: 1000.00 against 990.50 gives "9.50" and
    // "Failed".
    const double abweichung = jsonErgebnis - varkelErgebnis;
    // The last column tests the unrounded difference, with a tolerance that only absorbs floating
    // point noise. A difference of 0.001 is therefore printed as "0.00" and still reported as
    // "Failed".
    return QStringList{QDir::toNativeSeparators(json), ok(jsonOk),     betrag(jsonErgebnis),
                       QDir::toNativeSeparators(varkel), ok(varkelOk), betrag(varkelErgebnis),
                       betrag(abweichung),               ok(abweichung > -0.0000001 && abweichung < 0.0000001)}
        .join(QLatin1Char(';'));
}

bool writeVelmoVergleich(const QString& path, const QList<VelmoVergleichZeile>& zeilen)
{
    // QSaveFile collects the text in a temporary file and puts it in place of the target only in
    // commit(). If writing fails, an older comparison file stays as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    QByteArray text = velmoVergleichKopf().toUtf8() + '\n';
    for (const VelmoVergleichZeile& z : zeilen)
        text += z.toCsv().toUtf8() + '\n';
    // The result needs no check here: QSaveFile remembers a write error, and commit() then returns
    // false.
    f.write(text);
    return f.commit();
}

} // namespace QuonImportTest

using namespace QuonImportTest;

namespace {

void logStep(const QString& step)
{
    kx_logInfo(QStringLiteral("try %1").arg(step));
}

// The active case emptied for the next entry; a run without an open case
// gets a new one of the program's mode and year.
Steuer* leererAktiverFall()
{
    // Works on the active project, the one that berechnung() and the imports use later. The
    // callers here ignore the returned pointer and rely on the effect on the active case.
    const ProjektIndex index = ProjektIndex::activeIndex();
    Steuer* steuer = GetSteuerPtr(index);
    if (!steuer) {
        auto neu = std::make_unique<Steuer>();
        neu->setModi(EST);
        neu->setSteuerjahr(GlobalInst::instance().getSteuerjahr());
        kx_setSteuerPtr(index, std::move(neu));
        // The pointer is fetched again because neu gave up its object in the move and is empty
        // now.
        return GetSteuerPtr(index);
    }
    steuer->Clear(0);
    return steuer;
}

// May be null, so both callers test the result before they compute.
ZeigeSteuer* berechnung()
{
    return ProjektIndex::activeIndex().getSteuerberechnungPtr();
}

// On failure text keeps its old value. An empty file counts as success and gives an empty text.
// The Text mode turns "\r\n" into "\n".
bool readUtf8(const QString& path, QString& text)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    text = QString::fromUtf8(f.readAll());
    return true;
}

// The import sequence of a Velmo JSON file; true when its fields are in the case.
bool velmoImport(const QString& json)
{
    // The log context comes first so that the lines below belong to this entry. The case is
    // emptied before the file is read, so an import that fails early doesn't leave the fields of
    // the entry before it in the case.
    kx_logSetKontext(kx_mapTestDataPath(json), QString(), QString());
    leererAktiverFall();
    QString text;
    if (!readUtf8(json, text)) {
        kx_logFatalError(QStringLiteral("JSON %1 kann nicht geoeffnet werden.").arg(json));
        return false;
    }
    KltImport::VelmoImportHeader header;
    KltImport::ElsterFeldTable table;
    // Errors come in two stages: a return code other than 0, turned into text by mapErrorCode, and
    // an error number within the header, which brings its own message. Both have to be ruled out
    // before the table is used.
    const int code = KltImport::Velmo::import(text, 0, header, table);
    if (code) {
        kx_logError(KltImport::VelmoImportInterface::mapErrorCode(code));
        return false;
    }
    // True when the file's year isn't the program's: with a header year of 2022 and a program year
    // of 2023 the field import is told that the data is from another year.
    const bool anderesJahr = header.getVZ() != GlobalInst::instance().getSteuerjahr_4(0);
    // Only type 1 is passed on as 1; every other value of the header becomes 0.
    const int typ = header.getTyp() == 1 ? 1 : 0;
    if (header.getErrorNumber()) {
        kx_logError(header.getErrorMessage());
        return false;
    }
    // Holds the reason for a failed field import. It is logged as a separate info line after the
    // error, and only when there is one.
    QString why;
    if (!KltImport::ElsterKennziffernImport::import(table, anderesJahr, typ, ProjektIndex::activeIndex(), &why)) {
        kx_logError(QStringLiteral("Import fehlgeschlagen."));
        if (!why.isEmpty())
            kx_logInfo(why);
        return false;
    }
    return true;
}

// Computes the active case as it stands, so the import must have run before. A missing calculation
// object and a computation without a result end in the same error line.
void compareMitReferenz(const QString& file)
{
    ZeigeSteuer* zs = berechnung();
    TSteuer* t = zs ? zs->SteuerBerechnung(true) : nullptr;
    if (!t) {
        kx_logError(QStringLiteral("Steuerberechnung ist nicht initialisiert."));
        return;
    }
    logStep(QStringLiteral("compareDOMTree"));
    t->compareDOMTree(QFileInfo(file), false, false, true, false, true);
}

// The clipboard's whole content, to be put back after the detection checks.
std::unique_ptr<QMimeData> clipboardKopie()
{
    // The bytes of each format are copied because the object from mimeData() belongs to the
    // clipboard and can't be relied on once the content is replaced. A clipboard without data
    // gives an empty copy.
    auto copy = std::make_unique<QMimeData>();
    if (const QMimeData* m = QGuiApplication::clipboard()->mimeData(QClipboard::Clipboard))
        for (const QString& format : m->formats())
            copy->setData(format, m->data(format));
    return copy;
}

} // namespace

// For each export the decrypted data of the first good attempt feeds all later steps: clipboard,
// plain text compare, annual data, import and preview. The loop leaves an entry early only when no
// attempt gave valid data; the other failures are logged and the next step follows.
void kxQvkMainWindow::testElsterFormularImport(QStringList& projects)
{
    switchModeTo(EST, 0);
    KLT::global::kx_setTestFlags(0);
    for (const QString& e : projects) {
        const ElfoDateien d = ElfoDateien::fuer(e);
        if (!QFileInfo::exists(d.passwort))
            kx_logFatalError(QStringLiteral("ElsterFormular-Passwort-Datei nicht vorhanden [%1]").arg(d.passwort));
        if (!QFileInfo::exists(d.projekt))
            kx_logFatalError(QStringLiteral("ElsterFormular-Projekt-Datei nicht vorhanden [%1]").arg(d.projekt));
        if (!QFileInfo::exists(d.klartext))
            kx_logFatalError(QStringLiteral("ElsterFormular-Klartext-Datei nicht vorhanden [%1]").arg(d.klartext));
        if (!QFileInfo::exists(e))
            kx_logFatalError(QStringLiteral("ElsterFormular-Export-Datei nicht vorhanden [%1]").arg(e));
        kx_logSetKontext(kx_mapTestDataPath(e), QString(), QString());
        leererAktiverFall();

        // The password is used exactly as read, without trimming. A line feed at the end of the
        // file would become part of it, and would also be the "last character" tried below.
        QString passwort;
        if (!readUtf8(d.passwort, passwort))
            kx_logFatalError(QStringLiteral("ElsterFormular-Passwort-Datei kann nicht geoeffnet werden [%1].").arg(d.passwort));
        QString klartextText;
        if (!readUtf8(d.klartext, klartextText))
            kx_logFatalError(QStringLiteral("ElsterFormular-Klartext-Datei kann nicht geoeffnet werden [%1].").arg(d.klartext));
        // The compare further down works on bytes, so the text is encoded again, in the locale's
        // 8-bit encoding.
        const QByteArray klartext = klartextText.toLocal8Bit();

        // The copy has a random name without a suffix, so decryption is also tried on a file whose
        // name says nothing about its content. The UUID keeps runs from meeting each other's
        // copies.
        const QString kopie = KLT_ApplicationDirectories::getWriteableHomeDir() + QLatin1Char('/') + QStringLiteral("tmp_")
                              + QUuid::createUuid().toString(QUuid::WithoutBraces);
        // The original is always tried; the copy joins the list only if it could be made.
        QStringList dateien{e};
        if (KltSafeFile::copy(e, kopie))
            dateien << kopie;
        else
            kx_logFatalError(QStringLiteral("QFile::copy() failed [%1][%2]").arg(e, kopie));

        QByteArray daten;
        bool entschluesselt = false;
        for (const QString& x : dateien) {
            // The wrong and the right password each get their own object, so the error code of the
            // first attempt can't reach the second. The wrong attempt must fail with WrongPassword
            // and not for some other reason. It needs a password of at least two characters, since
            // right(1) of a single one is the password itself.
            AESCrypt crypt;
            QByteArray out;
            // The last character alone is a wrong password.
            if (crypt.decryptFile(x, passwort.right(1), out))
                kx_logFatalError(QStringLiteral("mit falschen passwort darf es nicht klappen [%1].").arg(e));
            else if (crypt.getErrorCode() != AESCrypt::WrongPassword)
                kx_logFatalError(QStringLiteral("falsches passwort fuehrt nicht zum erwartetem Fehler [%1].").arg(e));
            AESCrypt richtig;
            out.clear();
            if (!richtig.decryptFile(x, passwort, out)) {
                kx_logFatalError(QStringLiteral("ElsterFormular-Export-Datei konnte nicht entschluesselt werden [%1].").arg(e));
                // Goes on with the next file of dateien, not with the next export, so the copy can
                // still supply the data when the original fails.
                continue;
            }
            if (out.isEmpty()) {
                kx_logFatalError(QStringLiteral("entschluesselte ElsterFormular-Export-Daten sind leer [%1].").arg(e));
                continue;
            }
            // Both marks must be present; either one alone isn't accepted as an ElsterFormular
            // export.
            if (out.contains("Datenexport aus ElsterFormular") && out.contains("<ProduktName>ElsterFormular</ProduktName>")) {
                // The first valid result is kept, normally that of the original. The second file
                // is checked in the same way, but its data isn't compared with the first.
                if (!entschluesselt) {
                    daten = out;
                    entschluesselt = true;
                }
            } else {
                kx_logFatalError(QStringLiteral("keine gueltige ElsterFormular-Export-Datei [%1].").arg(e));
            }
        }
        if (!QFile::remove(kopie))
            kx_logFatalError(QStringLiteral("QFile::remove() failed [%1]").arg(kopie));
        // Without decrypted data there is nothing to detect, compare or import, so the entry ends
        // here, after the copy has been removed.
        if (!entschluesselt)
            continue;

        // The clipboard's detection of ELSTER data, and the user's content back.
        {
            // Must be taken before the first setText(), which replaces the user's content.
            std::unique_ptr<QMimeData> vorher = clipboardKopie();
            QClipboard* clipboard = QGuiApplication::clipboard();
            clipboard->setText(KltImport::VelmoElsterXML::toString(daten), QClipboard::Clipboard);
            if (!KltImport::VelmoElsterXML::clipboardContainsElsterXMLData())
                kx_logFatalError(QStringLiteral("Zwischenablage sollte Elster-XML-Daten enthalten [%1].").arg(e));
            // The counter-check: plain text without any XML must not be detected as ELSTER data.
            clipboard->setText(QStringLiteral("4711"), QClipboard::Clipboard);
            if (KltImport::VelmoElsterXML::clipboardContainsElsterXMLData())
                kx_logFatalError(QStringLiteral("Zwischenablage sollte KEINE Elster-XML-Daten enthalten [%1].").arg(e));
            // The clipboard takes ownership of the object, so the unique_ptr has to release it;
            // otherwise it would be deleted twice.
            clipboard->setMimeData(vorher.release(), QClipboard::Clipboard);
        }
        if (!gleichBisAufLeerraum(klartext, daten))
            kx_logFatalError(QStringLiteral("Original-Daten und entschluesselte Daten unterschiedlich [%1].").arg(e));

        const QString xml = KltImport::VelmoElsterXML::toString(daten);
        const ElsterAPI::JahressteuerData jahr = ElsterAPI::JahressteuerData::fromXML(xml);
        // Data that parsed but holds neither list records nor USB records is treated like a failed
        // conversion.
        if (jahr.isEmpty() || (jahr.getRecordList().isEmpty() && jahr.getUSBRecordMap().isEmpty()))
            kx_logFatalError(QStringLiteral("Konvertierung der XML-Daten fehlgeschlagen"));
        // Line breaks and indentation shrink to single spaces here, and the annual data read from
        // the result must stay equal to that of the original text.
        if (ElsterAPI::JahressteuerData::fromXML(KltImport::VelmoElsterXML::toString(daten.simplified())) != jahr)
            kx_logFatalError(QStringLiteral("simplified string unterschiedlich[%1].").arg(e));

        // A lambda called on the spot, so that its returns leave only the import and its
        // comparison. The preview below runs even when the import failed.
        [&] {
            KltImport::VelmoImportHeader header;
            KltImport::ElsterFeldTable table;
            // The second argument is 1 for this XML text, where the calls with a Velmo JSON text
            // pass 0.
            const int code = KltImport::Velmo::import(xml, 1, header, table);
            if (code) {
                kx_logError(KltImport::VelmoImportInterface::mapErrorCode(code));
                return;
            }
            // The year comes from the annual data parsed above and not from the import header, as
            // it does in velmoImport.
            const bool anderesJahr = jahr.getJahr() != GlobalInst::instance().getSteuerjahr_4(0);
            if (header.getErrorNumber()) {
                kx_logError(header.getErrorMessage());
                return;
            }
            QString why;
            if (!KltImport::ElsterKennziffernImport::import(table, anderesJahr, 0, ProjektIndex::activeIndex(), &why)) {
                kx_logError(QStringLiteral("Import fehlgeschlagen."));
                if (!why.isEmpty())
                    kx_logInfo(why);
                return;
            }
            // Reached only after a successful import, so a case that was never filled isn't
            // compared. The path of the export tells compareDOMTree which entry is meant.
            compareMitReferenz(e);
        }();

        // The program's own preview of the imported return, kept once.
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->UpdateAll();
        // Without a person list beide is false.
        const PersonenList* personen = PN(ProjektIndex::activeIndex(), 0);
        const bool beide = personen && personen->getBeideErklaerungenAbgabe();
        kltElsterJahressteuerData data(beide ? BESITZER_STPFL : BESITZER_BEIDE, jahr.isDigitalSigniert(), beide,
                                       ElsterAPI::SteuerbescheidRequest(!jahr.getSteuerbescheidRequest().isEmpty()));
        kltElsterTaxCore core;
        // A failed preview produces only warnings, one for each entry of the error list, and
        // leaves the program PDF alone.
        if (core.preview(data))
            programmPdfAusVorschau(data.getPreviewPDFItemList(), d.programmPdf);
        else
            for (const ElsterErrorZeile& z : core.getErrorList())
                kx_logWarning(QStringLiteral("Vorschau: %1").arg(z.getFehlertext()));
    }
}

// Reads the source of each stored JSON result again and compares the two as imported tables, not
// as text, so a different layout of the JSON alone is no difference. The stored file is never
// written; a deviating new result goes to the "generiert" file.
void kxQvkMainWindow::testVelmoJson(QStringList& projects)
{
    switchModeTo(EST, 0);
    KLT::global::kx_setTestFlags(0);
    for (const QString& j : projects) {
        const VelmoJsonDateien d = VelmoJsonDateien::fuer(j);
        // Comes before the log context is set: an entry with neither a source nor an elfo file is
        // passed over without a log line.
        if (!QFileInfo::exists(d.quelle) && !QFileInfo::exists(d.elfo))
            continue;
        kx_logSetKontext(kx_mapTestDataPath(j), QString(), QString());
        leererAktiverFall();
        QString gespeichert;
        if (!readUtf8(j, gespeichert)) {
            kx_logFatalError(QStringLiteral("JSON %1 kann nicht geoeffnet werden.").arg(j));
            continue;
        }
        KltImport::VelmoImportHeader h1;
        KltImport::ElsterFeldTable t1;
        if (const int code = KltImport::Velmo::import(gespeichert, 0, h1, t1)) {
            kx_logError(KltImport::VelmoImportInterface::mapErrorCode(code));
            continue;
        }
        if (h1.getErrorNumber()) {
            kx_logError(h1.getErrorMessage());
            continue;
        }
        // Only results of type 0 are compared; others are skipped without a message.
        if (h1.getTyp() != 0)
            continue;

        QString neu;
        // Collects the outcome of all checks, so that every difference gets its log line and the
        // file is written once at the end. It stays false when readPdf fails, as there is no new
        // text to keep then.
        bool schreiben = false;
        if (const int code = KltImport::Velmo::readPdf(d.quelle, 0, neu)) {
            kx_logError(KltImport::VelmoReadPdfInterface::mapErrorCode(code));
        } else {
            KltImport::VelmoImportHeader h2;
            KltImport::ElsterFeldTable t2;
            const int code2 = KltImport::Velmo::import(neu, 0, h2, t2);
            if (code2) {
                kx_logError(KltImport::VelmoImportInterface::mapErrorCode(code2));
                // A new text that can't be imported is written as well, so that it can be looked
                // at.
                schreiben = true;
            } else if (h2.getErrorNumber()) {
                kx_logError(h2.getErrorMessage());
                schreiben = true;
            } else {
                if (h1.getVZ() != h2.getVZ()) {
                    kx_logError(QStringLiteral("VZ unterschiedlich %1 <> %2").arg(h1.getVZ()).arg(h2.getVZ()));
                    schreiben = true;
                }
                if (h1.getStrNr() != h2.getStrNr()) {
                    kx_logError(QStringLiteral("Steuernummer unterschiedlich %1 <> %2").arg(h1.getStrNr(), h2.getStrNr()));
                    schreiben = true;
                }
                // Two passes are needed. This one, over the stored fields, finds missing and
                // changed ones; the next, over the new fields, finds additions. Stored A=1, B=2
                // against new B=3, C=4 logs A as gone, B as different and C as new.
                for (auto it = t1.begin(); it != t1.end(); ++it) {
                    auto other = t2.constFind(it.key());
                    if (other == t2.constEnd()) {
                        kx_logError(QStringLiteral("%1 weggefallen").arg(it.key()));
                        schreiben = true;
                    } else if (other->getWert() != it->getWert()) {
                        kx_logError(QStringLiteral("%1 - Wert unterschiedlich %2 <> %3")
                                        .arg(it.key(), it->getWert(), other->getWert()));
                        schreiben = true;
                    }
                }
                for (auto it = t2.begin(); it != t2.end(); ++it)
                    if (!t1.contains(it.key())) {
                        kx_logError(QStringLiteral("%1 neu hinzugekommen").arg(it.key()));
                        schreiben = true;
                    }
            }
            if (schreiben) {
                // The folder may not exist yet, and writing the file doesn't show that it would
                // create it.
                QDir().mkpath(QFileInfo(d.generiert).absolutePath());
                QString why;
                if (!KltSafeFile::write(d.generiert, neu.toUtf8(), &why))
                    kx_logError(QStringLiteral("Generiert-Datei %1 konnte nicht geschrieben werden: %2").arg(d.generiert, why));
            }
        }
        // Lets pending events run between two entries. Entries left by a continue don't get here,
        // hence the further call after the loop.
        QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
}

void kxQvkMainWindow::testVelmoImport(QStringList& projects)
{
    switchModeTo(EST, 0);
    KLT::global::kx_setTestFlags(0);
    // The loop walks its own constant copy, so a change to projects during the run can't disturb
    // it.
    const QStringList liste = projects;
    // After a failed import the case is empty or incomplete, so it isn't computed and compared.
    for (const QString& j : liste)
        if (velmoImport(j))
            compareMitReferenz(j);
}

void kxQvkMainWindow::runVelmoVergleich()
{
    const QString ordner = Interaction::getExistingDirectory(this, QStringLiteral("Verzeichnis mit lumeno-Testdaten"));
    if (ordner.isEmpty())
        return;
    const QDir dir(ordner);
    QStringList dateien;
    // Takes only the files directly in the chosen folder, sorted by name, which also sets the
    // order of the rows in the result.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name))
        dateien << QDir::toNativeSeparators(dir.absoluteFilePath(name));
    kxMainProgressBar::start(QStringLiteral("Vergleich"), 0, dateien.size(), true, true);
    QList<VelmoVergleichZeile> zeilen;
    // Sets ok and betrag only when a computation succeeds; otherwise the record keeps its
    // defaults, false and 0.0. It is used for both sides and always computes the active case.
    auto ergebnis = [](bool& ok, double& betrag) {
        ZeigeSteuer* zs = berechnung();
        if (!zs) {
            kx_logError(QStringLiteral("Steuerberechnung JSON ist nicht initialisiert."));
            return;
        }
        // Asks for a new computation, so that the amount isn't one left from the case that was
        // active before.
        zs->setBerechnungNoetig(true);
        if (TSteuer* t = zs->SteuerBerechnung(true)) {
            ok = true;
            betrag = t->ZahlungErstattungAbschlusszahlung();
        } else {
            kx_logError(QStringLiteral("Steuerberechnung JSON ist nicht initialisiert."));
        }
    };
    for (const QString& j : QStringList(dateien)) {
        VelmoVergleichZeile z;
        z.json = j;
        // The JSON side has to be computed before the reference is opened, since both use the
        // active case and openCaseFile puts the other case there.
        if (velmoImport(j))
            ergebnis(z.jsonOk, z.jsonErgebnis);
        z.varkel = velmoReferenzPfad(j, QLatin1String(CaseFile::FileExtension));
        if (!QFileInfo::exists(z.varkel)) {
            kx_logError(QStringLiteral("Varkel-Referenzdatei %1 existiert nicht.").arg(z.varkel));
        } else {
            const DateiFabrik::VarkelProjectInfo info(z.varkel, false);
            // The mode is taken from the case file before it is loaded, because the program has to
            // be in that mode when openCaseFile runs. If the file names none (0), the switch uses
            // mode 1, while the test mode id still gets the 0.
            const quint32 mode = info.getModiToLoadWith();
            switchModeTo(PROGRAM_MODE(mode ? mode : 1), 0);
            kx_setTestModeProgId(int(mode));
            logStep(QStringLiteral("Laden(1)"));
            if (openCaseFile(z.varkel, 1, false) == 0)
                kx_logError(QStringLiteral("Varkel-Referenzdatei %1 konnte nicht geladen werden.").arg(z.varkel));
            else
                ergebnis(z.varkelOk, z.varkelErgebnis);
        }
        // Added even when one side failed, so that each JSON file has its row in the result.
        zeilen << z;
        kxMainProgressBar::step(1);
    }
    kxMainProgressBar::close();
    // A folder without JSON files ends here, before the user is asked for a target.
    if (zeilen.isEmpty())
        return;
    const QString vorschlag = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation) + QLatin1Char('/')
                              + QStringLiteral("velmovergleich.csv");
    const QString ziel = Interaction::getSaveFileName(this, QStringLiteral("Ergebnis des Vergleichs"), vorschlag);
    // Cancelling the dialog drops the results; they are written nowhere else.
    if (ziel.isEmpty())
        return;
    if (!writeVelmoVergleich(ziel, zeilen))
        Hinweis(this, QStringLiteral("Ergebnisdatei %1 kann nicht geöffnet werden.").arg(KltServices::literalText(ziel)), QStringLiteral("Hinweis"));
}
