// The import tests from the program's own start-up path: "-TEST" runs over
// a list of fixture files made here (exports encrypted by the fixture
// writer, PDFs of the ELSTER print, Velmo results), the exit code the run's
// outcome; and a user's road to the Velmo comparison: the developer slot
// invoked by name on the main window, folder and target chosen.
#include <platform/casefile/casefile.h>
#include <platform/core/casefileformat.h>
#include <platform/elster/jahressteuerdata.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/imports/velmo.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/velmo/velmofixture.h>
#include <tests/support/testmain.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;
using namespace QuonProgramRun;

namespace {

// The tax year the program runs for: the data of another year would carry
// no amounts into the case.
constexpr int ProgrammJahr = 2018;

// All runs of the test mode in this file go through here and share one limit. The returned value
// is what the tests compare as the exit code.
int runTest(const QStringList& args)
{
    return runTestMode(args, 90000);
}

// Warnings are left out on purpose, since creating a reference is reported as one. The lines are
// grouped by level, so their order says nothing about the order in which they were logged.
QStringList problems()
{
    QStringList out = LogCapture::texts(LogLevel::Error);
    out << LogCapture::texts(LogLevel::Fatal) << LogCapture::texts(LogLevel::Assert);
    return out;
}

// An existing file is truncated, which velmoImport() uses to replace a stored result. A short
// write counts as failure, and a missing folder is not created.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A file that cannot be opened reads the same as an empty one, so callers look for expected
// content instead of testing for an error.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the plain text of an export with a fixed person and one variable amount. Amounts are
// German text with a point for thousands and a comma for decimals, such as "42.350,00".
QString exportXml(const QString& lohn, int jahr)
{
    ElsterAPI::JahressteuerData d;
    d.setJahr(jahr);
    d.setSteuernummer(QStringLiteral("21/815/08150"));
    using R = ElsterAPI::JahressteuerData::Record;
    d.recordList() << R{"0100201", 0, "Muster"} << R{"0100301", 0, "Erika"} << R{"0100401", 0, "23.11.1956"}
                   << R{"0200101", 0, lohn} << R{"0200201", 0, "6.123,44"};
    return d.toXML();
}

// An export E of the fixture writer with its side files: the password, the
// plain text (may differ from what was encrypted) and the project file.
QString writeElfo(const QDir& dir, const QString& name, const QString& password, const QString& xml,
                  const QString& klartext)
{
    const QString e = dir.filePath(name + ".elfoexport");
    const QString plain = dir.filePath(name + ".xml");
    // The tool reads its input from a file, so the plain text has to be on disk before it starts.
    if (!writeFile(plain, xml.toUtf8()))
        return QString();
    QProcess tool;
    tool.start(QuonTest::builtFile("tools/elfoexport/quon_elfoexport"), {"--runden", "2000", plain, e});
    // The password goes in through standard input as one UTF-8 line, which matters for passwords
    // with an umlaut such as "Sommer-Kürbis".
    tool.write(password.toUtf8() + '\n');
    // Closing the channel signals the end of input, so a tool that reads on does not wait until
    // the timeout.
    tool.closeWriteChannel();
    // A tool that cannot start, takes longer than 30 seconds or reports an error yields an empty
    // path, which the caller can test for.
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        return QString();
    QFile::remove(plain);
    // The side files are written whatever the case under test. A test that needs one missing
    // removes it afterwards.
    writeFile(e + ".passwort", password.toUtf8());
    writeFile(e + ".klartext", klartext.toUtf8());
    writeFile(dir.filePath(name + ".elfo"), "");
    return e;
}

// A Velmo result beside its source document, as the reader stored it; edit
// changes the stored text.
QString writeVelmo(const QDir& dir, const QString& name, bool withPdf, bool withElfo,
                   const std::function<void(QString&)>& edit = {})
{
    const QString pdf = dir.filePath(name + ".pdf");
    // The document is first printed under a temporary name, because a reading is needed even when
    // the finished folder must not contain the PDF.
    const QString tmp = dir.filePath("quelle.tmp.pdf");
    if (!VelmoFixture::druck(VelmoFixture::grundwerte(), tmp))
        return QString();
    // A return value other than 0 means the reading failed. The stored text is thus a real result
    // of the reader, not a hand-written imitation.
    QString json;
    if (KltImport::Velmo::readPdf(tmp, 0, json) != 0)
        return QString();
    // QFile::rename() does not overwrite, so each name can be used only once per folder when the
    // PDF is kept.
    if (withPdf)
        QFile::rename(tmp, pdf);
    else
        QFile::remove(tmp);
    if (withElfo)
        writeFile(dir.filePath(name + ".elfo"), "");
    // The default argument is an empty function, which tests as false and leaves the text as it
    // was read.
    if (edit)
        edit(json);
    // The name keeps ".pdf" even when no PDF is there, since the path of the source is derived
    // from it by dropping ".json".
    const QString j = pdf + ".json";
    writeFile(j, json.toUtf8());
    return j;
}

} // namespace

// Each test prepares its files in the fixture's folder, runs the program over them and then judges
// it by the exit code, the captured log and the files left behind. The exit code alone is seldom
// enough: a newly written reference gives 1 just as a real fault does, so the log has to tell the
// two apart.
class TestImportTestRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // One good export: the first run writes the computation's reference (and
    // fails for it), the second passes; the program PDF is made once; the
    // user's clipboard comes back whole.
    void elsterFormularImport()
    {
        QuonFixture fixture;
        const QDir dir(fixture.dir.path());
        const QString xml = exportXml("42.350,00", ProgrammJahr);
        // The plain text differs from the export only in its line breaks.
        const QString e = writeElfo(dir, "Erika", "Sommer-Kürbis", xml, QString(xml).replace('\n', "\r\n  "));
        QVERIFY(!e.isEmpty());
        // The clipboard takes ownership of this object, so it is not deleted here. It holds two
        // formats because a restore that kept only the text would lose the HTML.
        auto* mime = new QMimeData;
        mime->setHtml("<b>Notiz</b>");
        mime->setText("Notiz");
        QGuiApplication::clipboard()->setMimeData(mime);

        QCOMPARE(runTest({"-TEST=IO:ElsterFormularImport", "-IOTEST", e}), 1);
        // Without fatal lines, the exit code 1 is explained by the warning checked next, that the
        // reference was just created.
        QVERIFY(LogCapture::texts(LogLevel::Fatal).isEmpty());
        QVERIFY(!LogCapture::texts(LogLevel::Warning).filter("Referenz-Datei automatisch erstellt").isEmpty());
        // The export says "42.350,00" and the reference holds the digits without the point, which
        // shows that the amount went through the import into the case.
        const QByteArray ref = readFile(dir.filePath("Referenz/Erika.elfoexport.compact.xml"));
        QVERIFY2(ref.contains("42350"), ref.left(400).constData());
        QVERIFY(readFile(e + ".programm.pdf").startsWith("%PDF"));
        QCOMPARE(QGuiApplication::clipboard()->mimeData()->html(), QStringLiteral("<b>Notiz</b>"));
        // The run must not leave any of its temporary entries in the program's writable folder.
        QVERIFY(QDir(KLT_ApplicationDirectories::getWriteableHomeDir()).entryList({"tmp_*"}).isEmpty());

        // The time is taken before the second run. If that run wrote the PDF again, the comparison
        // at the end would differ.
        const QDateTime made = QFileInfo(e + ".programm.pdf").lastModified();
        QCOMPARE(runTest({"-TEST=IO:ElsterFormularImport", "-IOTEST", e}), 0);
        QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
        // An exit code of 0 could also come from a run that never reached the comparison, so its
        // log line is required as well.
        QVERIFY(LogCapture::texts().contains("try compareDOMTree"));
        QCOMPARE(QFileInfo(e + ".programm.pdf").lastModified(), made);
    }

    // Faulty entries are told by their fatal lines; the next entry still runs.
    void elsterFormularFaults_data()
    {
        // The fault name selects the files built in elsterFormularFaults(). Each listed text must
        // occur in some fatal line, while further fatal lines are allowed.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QStringList>("fatal");
        QTest::newRow("Klartext anders") << "klartext" << QStringList{"Original-Daten und entschluesselte Daten unterschiedlich"};
        // The password file is correct here, as the export really was encrypted with this single
        // character.
        QTest::newRow("Passwort ein Zeichen") << "kurz" << QStringList{"mit falschen passwort darf es nicht klappen"};
        QTest::newRow("ohne Seitendateien")
            << "seiten"
            << QStringList{"ElsterFormular-Passwort-Datei nicht vorhanden", "ElsterFormular-Projekt-Datei nicht vorhanden",
                           "ElsterFormular-Klartext-Datei nicht vorhanden", "Passwort-Datei kann nicht geoeffnet werden",
                           "konnte nicht entschluesselt werden"};
        // The export is encrypted properly and matches its plain text file, so this row is about
        // the content and not about the password.
        QTest::newRow("kein Export") << "fremd" << QStringList{"keine gueltige ElsterFormular-Export-Datei"};
        QTest::newRow("Export fehlt") << "fehlt"
                                      << QStringList{"ElsterFormular-Export-Datei nicht vorhanden", "QFile::copy() failed",
                                                     "QFile::remove() failed"};
    }
    void elsterFormularFaults()
    {
        QFETCH(QString, fault);
        QFETCH(QStringList, fatal);
        QuonFixture fixture;
        const QDir dir(fixture.dir.path());
        const QString xml = exportXml("42.350,00", ProgrammJahr);
        QString e;
        // Only the plain text file says "Mustermann". The encrypted data keep "Muster", so the two
        // differ after decryption.
        if (fault == "klartext")
            e = writeElfo(dir, "F", "geheim", xml, QString(xml).replace("Muster", "Mustermann"));
        else if (fault == "kurz")
            e = writeElfo(dir, "F", "g", xml, xml);
        else if (fault == "fremd")
            e = writeElfo(dir, "F", "geheim", "<ElsterExport/>", "<ElsterExport/>");
        else
            e = writeElfo(dir, "F", "geheim", xml, xml);
        QVERIFY(!e.isEmpty());
        // writeElfo() creates everything or fails, so missing files can only be produced by
        // deleting them after its result has been checked.
        if (fault == "seiten") {
            QFile::remove(e + ".passwort");
            QFile::remove(e + ".klartext");
            QFile::remove(dir.filePath("F.elfo"));
        } else if (fault == "fehlt") {
            QFile::remove(e);
        }
        // A sound second entry shows whether the run goes on after the faulty first one.
        const QString good = writeElfo(dir, "G", "geheim", xml, xml);
        // The exit code would be 1 even without the fault, because G has no reference yet. The
        // proof of the fault therefore lies in the fatal lines below.
        QCOMPARE(runTest({"-TEST=IO:ElsterFormularImport", "-IOTEST", e, good}), 1);
        const QStringList fatals = LogCapture::texts(LogLevel::Fatal);
        for (const QString& f : fatal)
            QVERIFY2(!fatals.filter(f).isEmpty(), qPrintable(f + " fehlt in:\n" + fatals.join('\n')));
        // No fatal line may name the path of G, and its new reference shows that it was really
        // worked on.
        QVERIFY2(fatals.filter(good).isEmpty(), qPrintable(fatals.join('\n')));
        QVERIFY(QFile::exists(dir.filePath("Referenz/G.elfoexport.compact.xml")));
    }

    // Stored results against a new reading of their PDFs.
    void velmoJson_data()
    {
        // The errors are compared as a whole list, so their wording, number and order all have to
        // match.
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("generiert");
        QTest::newRow("gleich") << "gleich" << 0 << QStringList() << false;
        // Values are compared as text, with the stored one on the left and the new reading on the
        // right. "42350.00" and "42350,00" therefore differ although the amount is the same.
        QTest::newRow("Punkt statt Komma") << "punkt" << 1 << QStringList{"0200101 - Wert unterschiedlich 42350.00 <> 42350,00"} << true;
        // Renaming the stored field causes two errors: 0500101 is not in the new reading, and
        // 0200101 is not in the stored result.
        QTest::newRow("Feld weggefallen und neu") << "feld" << 1 << QStringList{"0500101 weggefallen", "0200101 neu hinzugekommen"} << true;
        // The new reading has no tax number, so the second message ends with a space after "<>".
        QTest::newRow("Jahr und Steuernummer") << "kopf" << 1
                                               << QStringList{"VZ unterschiedlich 2017 <> 2018", "Steuernummer unterschiedlich 99 <> "}
                                               << true;
        // A result of this kind is passed over. The changed name would otherwise be reported as a
        // difference.
        QTest::newRow("andere Art") << "typ" << 0 << QStringList() << false;
        // The project file beside the result makes the missing PDF an error. Without it, as in the
        // row "weder noch", the entry is skipped silently.
        QTest::newRow("nur ElsterFormular-Datei") << "elfo" << 1
                                                  << QStringList{"Velmo-Leser: Die PDF-Datei ist nicht vorhanden."} << false;
        QTest::newRow("weder noch") << "nichts" << 0 << QStringList() << false;
        QTest::newRow("PDF ohne Text") << "bild" << 1 << QStringList{"Velmo-Leser: Die PDF-Datei enthält keinen Text."} << false;
        QTest::newRow("kein JSON") << "kaputt" << 1 << QStringList{"Velmo-Import: Die Daten sind kein JSON-Objekt."} << false;
    }
    void velmoJson()
    {
        QFETCH(QString, entry);
        QFETCH(int, exitCode);
        QFETCH(QStringList, errors);
        QFETCH(bool, generiert);
        QuonFixture fixture;
        const QDir dir(fixture.dir.path());
        // Rows without a branch below leave this empty, so their stored text equals a fresh
        // reading.
        std::function<void(QString&)> edit;
        if (entry == "punkt")
            edit = [](QString& j) { j.replace("42350,00", "42350.00"); };
        else if (entry == "feld")
            edit = [](QString& j) { j.replace("\"0200101\"", "\"0500101\""); };
        else if (entry == "kopf")
            edit = [](QString& j) { j.replace("\"vz\": 2018", "\"vz\": 2017").replace("\"steuernummer\": \"\"", "\"steuernummer\": \"99\""); };
        else if (entry == "typ")
            edit = [](QString& j) { j.replace("\"typ\": 0", "\"typ\": 2").replace("Muster", "Anders"); };
        else if (entry == "kaputt")
            edit = [](QString& j) { j.truncate(20); };
        // The PDF is missing for "elfo" and "nichts", and only "elfo" gets a project file.
        const QString j = writeVelmo(dir, "beleg", entry != "elfo" && entry != "nichts", entry == "elfo", edit);
        QVERIFY(!j.isEmpty());
        // The JSON was already made from the readable PDF, which is now overwritten under the same
        // name.
        if (entry == "bild") {
            // A scan: the page holds a picture, no text.
            QPdfWriter writer(dir.filePath("beleg.pdf"));
            // The painter is declared after the writer and so destroyed first. That finishes the
            // PDF at the end of the block, before the run reads it.
            QPainter painter(&writer);
            painter.fillRect(QRect(200, 200, 3000, 1200), Qt::darkGray);
        }
        QCOMPARE(runTest({"-TEST=IO:VelmoJson", "-IOTEST", j}), exitCode);
        const QStringList logged = LogCapture::texts(LogLevel::Error);
        QCOMPARE(logged, errors);
        QVERIFY(LogCapture::texts(LogLevel::Fatal).isEmpty());
        // A new result is written only for the three rows where the comparison finds a difference,
        // not when the reading itself fails.
        QCOMPARE(QFile::exists(dir.filePath("Generiert/beleg.pdf.json.generiert")), generiert);
        // The exit code 0 is the same for a skipped entry and an equal one. That the log does not
        // mention the file at all shows it was skipped.
        if (entry == "typ" || entry == "nichts")
            QVERIFY(LogCapture::texts().filter("beleg").isEmpty());
    }

    // Velmo results imported and computed against the reference beside them.
    void velmoImport()
    {
        QuonFixture fixture;
        const QDir dir(fixture.dir.path());
        // Neither a PDF nor a project file is present, so the import has to manage with the JSON
        // alone.
        const QString j = writeVelmo(dir, "fall1", false, false);
        QCOMPARE(runTest({"-TEST=IO:Velmo", "-IOTEST", j}), 1);
        // The first run fails only because the reference is new, and that must not be logged as an
        // error.
        QVERIFY(LogCapture::texts(LogLevel::Error).isEmpty());
        QVERIFY(QFile::exists(dir.filePath("Referenz/fall1.pdf.json.compact.xml")));
        QCOMPARE(runTest({"-TEST=IO:Velmo", "-IOTEST", j}), 0);
        QVERIFY2(problems().isEmpty(), qPrintable(problems().join('\n')));
        // The amount is raised by 10000 in the stored result while the reference stays, so the
        // third run has to find a difference.
        QString text = QString::fromUtf8(readFile(j));
        writeFile(j, text.replace("42350,00", "52350,00").toUtf8());
        QCOMPARE(runTest({"-TEST=IO:Velmo", "-IOTEST", j}), 1);
        QVERIFY(!LogCapture::texts(LogLevel::Error).filter("Generierte und referenzierte Daten sind unterschiedlich").isEmpty());
    }

    // A user's road: the comparison slot from the running program, a folder
    // of two results (one with its program case, one without), the file where
    // the user puts it.
    void velmoVergleichRoad()
    {
        QuonFixture fixture;
        QDir dir(fixture.dir.path());
        // The two folders mirror each other. The case for Formular/2018/a.pdf.json is looked up in
        // Varkel/2018, where only ".json" gives way to the extension of a case file, so ".pdf"
        // stays in the name.
        QVERIFY(dir.mkpath("Formular/2018") && dir.mkpath("Varkel/2018"));
        QDir formular(dir.filePath("Formular/2018"));
        QVERIFY(!writeVelmo(formular, "a", false, false).isEmpty());
        QVERIFY(!writeVelmo(formular, "b", false, false).isEmpty());
        // The program's case of a: the same values, so both sides agree.
        std::unique_ptr<Steuer> fall = VelmoFixture::fall(VelmoFixture::grundwerte(), ProgrammJahr);
        QCOMPARE(CaseFile::writeCase(dir.filePath("Varkel/2018/a.pdf") + CaseFile::FileExtension, *fall, FilePropertiesDict()),
                 CaseFile::Ok);
        const QString csv = dir.filePath("velmovergleich.csv");
        // Setting this variable saves a picture of the main window. Without it the test does the
        // same, apart from the picture.
        const QString shot = qEnvironmentVariable("QUON_IMPORTTEST_SCREENSHOT");
        // The answers must be in place before the program starts, as the dialogs open while run()
        // is working and nobody else would answer them.
        Interaction::ScriptGuard script;
        script.expect(Kind::Folder).title("Verzeichnis mit lumeno-Testdaten").answerValue(formular.path());
        script.expect(Kind::FileSave).title("Ergebnis des Vergleichs").answerValue(csv);
        // The last file's imported data stay open: closing asks about them.
        script.expect(Kind::Message).text("Möchten Sie die erfassten Daten speichern?").answer("Nein");
        ProgramRun run;
        run.then([&] {
            kxQvkMainWindow* w = mainWindow();
            // The slot is found by its name at run time, so renaming it breaks this call and not
            // the build. It runs directly in the same thread, which means the comparison is
            // finished when the next line checks the progress bar.
            run.check(QMetaObject::invokeMethod(w, "runVelmoVergleich"), "runVelmoVergleich");
            run.check(!kxMainProgressBar::isVisible(), "Fortschritt geschlossen");
            w->window()->resize(1000, 640);
            if (!shot.isEmpty())
                w->window()->grab().save(shot);
            // Closing ends the run and brings up the third scripted question, about the data still
            // open.
            w->close();
        });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // Index 1 is the second dialog, the one for the target file. The program has to propose
        // the file name itself.
        QVERIFY2(script.asked().value(1).proposal.endsWith("/velmovergleich.csv"), qPrintable(script.asked().value(1).proposal));
        const QStringList lines = QString::fromUtf8(readFile(csv)).split('\n', Qt::SkipEmptyParts);
        // The head and one record for each result, with a before b.
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QStringLiteral("JSON-Datei;JSON-OK;JSON-Ergebnis;Varkel-Datei;Varkel-OK;Varkel-Ergebnis;Abweichung;Vergleich-OK"));
        const QStringList a = lines.at(1).split(';');
        QCOMPARE(a.value(0), formular.filePath("a.pdf.json"));
        QCOMPARE(a.value(1), QStringLiteral("OK"));
        QCOMPARE(a.value(3), dir.filePath("Varkel/2018/a.pdf") + CaseFile::FileExtension);
        QCOMPARE(a.value(4), QStringLiteral("OK"));
        QCOMPARE(a.value(2), a.value(5));
        // Equal amounts would also result if both sides had computed nothing, so zero is ruled
        // out.
        QVERIFY(a.value(2) != QStringLiteral("0.00"));
        QCOMPARE(a.value(7), QStringLiteral("OK"));
        const QStringList b = lines.at(2).split(';');
        // Without its case, b counts as failed with an amount of 0.00, but it still gets a record
        // in the table.
        QCOMPARE(b.value(4), QStringLiteral("Failed"));
        QCOMPARE(b.value(5), QStringLiteral("0.00"));
        QCOMPARE(b.value(7), QStringLiteral("Failed"));
        // Both filters apply to the same line, so the error has to name the very file whose case
        // is missing.
        QVERIFY(!LogCapture::texts(LogLevel::Error).filter("Varkel-Referenzdatei").filter("b.pdf").isEmpty());
    }
};

QUON_TEST(TestImportTestRoad)
#include "tst_importtestroad.moc"
