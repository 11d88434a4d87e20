// The search reference from a user's road and the help-index search test
// from the program's own start-up: a case opened from the start center, the
// developer slot exportReferenzSearchResult invoked by name (first with no
// index ready and a reference that cannot be written: three messages in
// order; then with the index the program built in the background); then
// "-TEST=IO:HelpSearchIndexTest" over the case compares with that reference
// and ends with 0. HELPTEST with "dllchk" scans the help pages.
//
// QUON_HELPSEARCH_CASE=<case file> writes that case's reference instead
// (scripts/make-regression-references.sh --search); QUON_HELPSEARCH_SCREENSHOT
// keeps a picture of the window.
#include <mainapp/commands/commandids.h>
#include <platform/casefile/casefile.h>
#include <platform/search/indexer.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QMetaObject>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;
using namespace QuonProgramRun;

namespace {

QString writeCase(const QString& path)
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    auto set = [&](const char* record, const char* field, const QString& v) {
        fall.getVar(QString::fromLatin1(field), QString::fromLatin1(record), true)->setValue(DatenTyp(v));
    };
    set("Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Erika"));
    set("Aa_[M]\\Aa0001_", "aa1_PLZ", QStringLiteral("10115"));
    if (CaseFile::writeCase(path, fall, FilePropertiesDict()) != CaseFile::Ok)
        qWarning("nicht geschrieben: %s", qPrintable(path));
    return path;
}

int runTest(const QStringList& args)
{
    return runTestMode(args, 120000);
}

bool indexReady()
{
    return !KLT::HelpIndexer::isGenerating() && KLT::HelpIndexer::readIndexVersion() > 0;
}

} // namespace

class TestHelpSearchRoad : public QObject
{
    Q_OBJECT

private slots:
    void referenceFromTheSlotThenTheTestMode()
    {
        QuonFixture fixture;
        const QString given = qEnvironmentVariable("QUON_HELPSEARCH_CASE");
        const QString file = given.isEmpty() ? writeCase(fixture.dir.filePath("Erika 2018.quon")) : given;
        const QString reference =
            QFileInfo(file).absolutePath() + "/Referenz/" + QFileInfo(file).fileName() + "_searchRef.testref";
        const QString shot = qEnvironmentVariable("QUON_HELPSEARCH_SCREENSHOT");
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        if (given.isEmpty()) {
            script.expect(Kind::Message).title("Referenz-Datei-Fehler").answer("OK");
            script.expect(Kind::Message).title("Suche nicht bereit").answer("OK");
            script.expect(Kind::Message).title("Fertig").answer("OK");
        }
        script.expect(Kind::Message).title("Fertig").text("Referenzsuchergebnis wurde erstellt.").answer("OK");
        ProgramRun run;
        run.thenCommand(3061)
            .then([&] {
                if (!given.isEmpty())
                    return;
                // No index where the slot looks, and a folder where the reference goes.
                KLT::HelpIndexer::setPathToIndex(fixture.dir.filePath("leer"));
                QDir().mkpath(reference);
                run.check(QMetaObject::invokeMethod(mainWindow(), "exportReferenzSearchResult"), "erster Aufruf");
                QDir().rmdir(reference);
                KLT::HelpIndexer::setPathToIndex(QString());
                // An older reference is replaced, not added to.
                QFile old(reference);
                run.check(old.open(QIODevice::WriteOnly) && old.write("Searchword::alt\n") > 0, "alte Referenz");
            })
            .thenWhen(indexReady, "Suchindex des Programms",
                      [&] {
                          run.check(QMetaObject::invokeMethod(mainWindow(), "exportReferenzSearchResult"),
                                    "exportReferenzSearchResult");
                          mainWindow()->window()->resize(1000, 640);
                          if (!shot.isEmpty())
                              mainWindow()->window()->grab().save(shot);
                          mainWindow()->close();
                      },
                      60000);
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QStringList titles;
        for (const Interaction::Question& q : script.asked())
            titles << q.title;
        QCOMPARE(titles.filter(QRegularExpression("^(Referenz-Datei-Fehler|Suche nicht bereit|Fertig)$")),
                 given.isEmpty() ? QStringList({"Referenz-Datei-Fehler", "Suche nicht bereit", "Fertig", "Fertig"})
                                 : QStringList({"Fertig"}));

        QFile ref(reference);
        QVERIFY(ref.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(ref.readAll());
        QVERIFY2(text.startsWith("Searchword::Einspruch\nHits::"), qPrintable(text.left(200)));
        QVERIFY(text.endsWith("[SEARCHWORDEND]\n"));
        QVERIFY(!text.contains("Searchword::alt"));
        QVERIFY(text.contains("Searchword::Schriftgröße\nHits::")); // UTF-8
        QVERIFY(text.contains("\tDBINDEXCOUNT::"));
        // Each of the four searches finds something of its own.
        auto count = [&text](const QString& word, const QString& line) {
            const QRegularExpression block("Searchword::" + word + "\n(.*?)\\[SEARCHWORDEND\\]",
                                           QRegularExpression::DotMatchesEverythingOption);
            const QString b = block.match(text).captured(1);
            return QRegularExpression("\t" + line + "::(\\d+)\n").match(b).captured(1).toInt();
        };
        QVERIFY2(count("Einspruch", "DBINDEXCOUNT") > 0, qPrintable(text));
        QVERIFY(count("Einspruch", "HELPINDEXCOUNT") > 0);
        QVERIFY(count("Konto", "XMLINDEXCOUNT") > 0);
        QVERIFY(count("Vorname", "DATACOUNT") > 0);
        QCOMPARE(count("Zitronenfalter", "HELPINDEXCOUNT"), 0);
        ref.close();

        // The test mode's run over the case compares with what the slot wrote.
        QCOMPARE(runTest({"-TEST=IO:HelpSearchIndexTest", "-IOTEST", file}), 0);
        const QStringList warnings = LogCapture::texts(LogLevel::Warning);
        for (const char* w : {"Suchwort stimmt nicht", "Trefferanzahl hat sich geändert", "Suchergebnis(-reihenfolge)",
                              "nicht die gleiche Menge"})
            QVERIFY2(warnings.filter(QString::fromUtf8(w)).isEmpty(), qPrintable(warnings.join('\n')));
        QVERIFY(LogCapture::texts(LogLevel::Info).filter("Test-Index wird erstellt in").size() == 1);
        QVERIFY(!LogCapture::texts(LogLevel::Info).filter("Searchword::Einspruch == Searchword::Einspruch").isEmpty());
        // The test's indexes are gone again with their folder, which was this run's alone.
        const QString built = LogCapture::texts(LogLevel::Info).filter("Test-Index wird erstellt in").first().section('\n', 1, 1);
        QVERIFY2(built.contains("/quon-HelpSearchIndexTestQuonProgramData-"), qPrintable(built));
        QVERIFY(!built.startsWith(QuonTest::executableDir()));
        QVERIFY(!QFileInfo::exists(QFileInfo(built).absolutePath()));
        QVERIFY(!QFile::exists(KLT::HelpIndexer::indexfile()) || !KLT::HelpIndexer::indexfile().contains("HelpSearchIndexTest"));
    }

    void changedReferenceWarns()
    {
        QuonFixture fixture;
        const QString file = writeCase(fixture.dir.filePath("ledig.quon"));
        QDir().mkpath(fixture.dir.filePath("Referenz"));
        QFile ref(fixture.dir.filePath("Referenz/ledig.quon_searchRef.testref"));
        QVERIFY(ref.open(QIODevice::WriteOnly));
        ref.write("Searchword::Einspruch\nHits::999\n[EXTRA]\n[EXTRAEND]\n[SEARCHWORDEND]\n");
        ref.close();
        // Differences are warnings: the run still passes; the other words meet empty blocks.
        QCOMPARE(runTest({"-TEST=IO:HelpSearchIndexTest", "-IOTEST", file}), 0);
        const QStringList warnings = LogCapture::texts(LogLevel::Warning);
        QVERIFY(warnings.contains("Trefferanzahl hat sich geändert.\nGgfs. muss die Referenzdatei erneuert werden."));
        QVERIFY(warnings.contains("Suchwort stimmt nicht mit dem Suchwort im Referenzdokument überein!"));
        QVERIFY(!warnings.contains("Suchergebnis(-reihenfolge) hat sich geändert!"));
    }

    void missingReferenceEndsTheRun()
    {
        QuonFixture fixture;
        const QString file = writeCase(fixture.dir.filePath("ohne.quon"));
        // The other edition's index folder; a run ended by its fatal line leaves the index in place.
        QCOMPARE(runTest({"-TEST=IO:HelpSearchIndexTest", "-IOTEST", "-SUBCODE=FENKO", file}), 1);
        const QStringList fatal = LogCapture::texts(LogLevel::Fatal);
        QCOMPARE(fatal.size(), 1);
        QVERIFY(fatal.first().startsWith("Referenzdatei konnte nicht geöffnet werden!\n=>"));
        QVERIFY(KLT::HelpIndexer::indexfile().contains("/quon-HelpSearchIndexTestFenkoProgramData-"));
        QVERIFY(KLT::HelpIndexer::readIndexVersion() > 0);
        QDir(KLT::HelpIndexer::indexPath()).removeRecursively();
    }

    void helpTestScansThePages()
    {
        QuonFixture fixture;
        QCOMPARE(runTest({"-TEST=HELPTEST:dllchk"}), 0);
        const QStringList info = LogCapture::texts(LogLevel::Info);
        QVERIFY(info.contains("try HelpTest"));
        const QStringList found = info.filter(QRegularExpression("^HelpTest: [1-9]\\d* Hilfeseiten zu \"Steuer\"$"));
        QVERIFY2(found.size() == 1, qPrintable(info.join('\n')));
    }
};

QUON_TEST(TestHelpSearchRoad)
#include "tst_helpsearchroad.moc"
