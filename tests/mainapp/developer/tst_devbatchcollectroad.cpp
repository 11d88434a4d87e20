// The folder-tree ELSTER collection from the program's own start-up: with
// "TestFlags" 4 the "Entwickler" menu offers it; over a tree of copies of
// the shipped sample case (one as separate filing of both spouses), a
// damaged copy, a cash-basis sample and a note, the developer is asked
// once, the returns go into the batch-filing table, and the report names
// every case file; the rest of the tree is left alone.
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/elster/elsterstapel.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/developer/developermenu.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Group name passed with each option that this test seeds before the run and reads back after it.
const QString Printer = QStringLiteral("Printer");

// A file that cannot be opened gives an empty array, the same result as an empty file.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the missing parent directories first, because QFile::copy does not. The copy fails and
// returns false if the target already exists.
bool copyTo(const QString& from, const QString& to)
{
    QDir().mkpath(QFileInfo(to).absolutePath());
    return QFile::copy(from, to);
}

} // namespace

// One road through the whole program: build the tree, script the answers, run the menu entry, then
// check the report, the table and the files on disk.
class TestDevBatchCollectRoad : public QObject
{
    Q_OBJECT
private slots:
    // The flags are set up before the program starts and go back to 0 in cleanup, because they are
    // global and would otherwise reach the next test.
    void init() { DeveloperMenu::startRoad(); }
    void cleanup() { KLT::global::kx_setTestFlags(0); }

    void collectTheTreeFromTheDeveloperMenu()
    {
        // The tree and the batch table both lie in this fixture's directory, so it has to outlive
        // the run and all checks below.
        QuonFixture fixture;
        DeveloperMenu::flagsInIni();
        const QString samples = QuonTest::sourceDir() + QStringLiteral("/resources/samples/");
        const QString tree = fixture.dir.filePath(QStringLiteral("faelle"));
        const QString gemeinsam = tree + QStringLiteral("/2018/gemeinsam.quon");
        const QString einzeln = tree + QStringLiteral("/2018/getrennt/einzeln.quon");
        const QString kaputt = tree + QStringLiteral("/kaputt.quon");
        const QString eur = tree + QStringLiteral("/muster.quoneur");
        const QString notiz = tree + QStringLiteral("/notiz.txt");
        QVERIFY(copyTo(samples + QStringLiteral("musterfall.quon"), gemeinsam));
        QVERIFY(copyTo(samples + QStringLiteral("muster.quoneur"), eur));
        // The note holds a complete, loadable case under a .txt name. If the collection chose
        // files by content instead of by name, it would turn up in the count and in the report.
        QVERIFY(copyTo(samples + QStringLiteral("musterfall.quon"), notiz));
        {
            // The sample case as separate filing of both spouses.
            CaseFile::LoadResult sample = CaseFile::readCase(samples + QStringLiteral("musterfall.quon"));
            QCOMPARE(sample.error, 0);
            // The value 2 turns the copy into separate filing. This is why einzeln.quon later
            // gives two rows, owners 1 and 2, while the unchanged gemeinsam.quon gives a single
            // row with owner 3.
            sample.steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))
                ->getVar(QStringLiteral("aa1_Veranlagungsart"), QString(), true)
                ->setValue(DatenTyp(2));
            // writeCase is handed a path in a directory that no copyTo call has made, so the
            // directory is created here.
            QDir().mkpath(QFileInfo(einzeln).absolutePath());
            QCOMPARE(CaseFile::writeCase(einzeln, *sample.steuer, sample.steuer->fileProperties()), 0);
            QByteArray cut = bytes(samples + QStringLiteral("musterfall.quon"));
            // Dropping the last 200 bytes damages the case but leaves its .quon name. It is
            // therefore still found and counted, and must show up among the failed files.
            cut.chop(200);
            QFile f(kaputt);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The data may sit in the file's buffer until f is destroyed at the end of this block,
            // so kaputt must not be read before then.
            f.write(cut);
        }
        // Taken before the run, as the reference for the byte comparisons at the end: the damaged
        // case, the cash-basis sample and the note must stay equal, the joint case must differ.
        const QByteArray kaputtBefore = bytes(kaputt), eurBefore = bytes(eur), notizBefore = bytes(notiz);
        const QByteArray gemeinsamBefore = bytes(gemeinsam);
        const QString table = fixture.dir.filePath(QStringLiteral("elster-stapel.json"));
        // Points the program at a table inside the fixture, the same path that is opened again
        // below to read the rows.
        kxOptionsGlobal::updateOptionData(DatenTyp(table), QStringLiteral("ElsterStapel"), Printer);
        // Both person choices are switched on beforehand so that the end of the test can show that
        // they are still on after the collection.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("AuswahlStpfl"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("AuswahlGatte"), Printer);

        // The expectations are queued in the order in which the program asks, and must stand
        // before the run starts.
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("\"TestFlags\""));
        script.expect(Kind::Folder)
            .title(QStringLiteral("Bitte wählen Sie das Startverzeichnis der rekursiven Suche"))
            .answerValue(tree);
        // The three files are gemeinsam, einzeln and the damaged kaputt. The .quoneur and .txt
        // files do not count.
        script.expect(Kind::Message)
            .title(QStringLiteral("Frage"))
            .text(QStringLiteral("In dem Verzeichnis [%1] sowie den Unterverzeichnissen wurden 3 Dateien gefunden.").arg(tree))
            .answer(QStringLiteral("Ja"));
        script.expect(Kind::Message).title(QStringLiteral("Ergebnis der Stapeldatenübernahme")).answer(QStringLiteral("OK"));
        // These locals are filled by the steps through references, so they are declared before the
        // run object and are meaningful only after run() has returned.
        bool entryThere = false;
        int steps = 0;
        const QString shots = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        ProgramRun run;
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               w->resize(1100, 700);
               QObject* entry = DeveloperMenu::entry(w, 135);
               entryThere = entry != nullptr;
               // The step counter is read before and after the command and the difference is kept,
               // so steps counted during start-up do not matter. Three found files give 3, the
               // damaged one included.
               steps = kxMainProgressBar::stepCount();
               DeveloperMenu::trigger(entry);
               steps = kxMainProgressBar::stepCount() - steps;
           })
            .then([&] {
                // The report as the message box shows it, over the window.
                const QList<Interaction::Question> asked = script.asked();
                // Pictures are optional: without QUON_SCREENSHOT_DIR, or if nothing was asked,
                // this step does nothing.
                if (asked.isEmpty() || shots.isEmpty())
                    return;
                QWidget* window = mainWindow()->window();
                // The box is rebuilt from the recorded title and text, and opened with show()
                // rather than exec() so that the step does not wait for a click.
                QMessageBox box(QMessageBox::Information, asked.last().title, asked.last().text, QMessageBox::Ok, window);
                box.show();
                // Lets the box be laid out and painted before its size is used and its picture
                // taken.
                QCoreApplication::processEvents();
                // Grabbing the window leaves out the box, which is a window of its own, so the box
                // is painted onto the picture in the middle. In a picture 1100 wide, a box 400
                // wide starts at x = 350.
                QPixmap shot = window->grab();
                QPainter painter(&shot);
                painter.drawPixmap((shot.width() - box.width()) / 2, (shot.height() - box.height()) / 2, box.grab());
                // The painter has to let go of the pixmap before it is saved.
                painter.end();
                shot.save(QDir(shots).filePath(QStringLiteral("elster-stapel-bericht.png")));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(entryThere);
        QCOMPARE(steps, 3);

        const QString report = script.asked().last().text;
        // The expected text stops at the opening bracket, so the error detail behind it is not
        // pinned down. Testing with startsWith also fixes that failures come before successes.
        const QString failed = QStringLiteral("<p><b>Bei folgenden Dateien sind Fehler beim Einladen aufgetreten</b></p><ol><li>"
                                              "Fehler1: %1 [")
                                   .arg(kaputt);
        QVERIFY2(report.startsWith(failed), qPrintable(report));
        // The separate case is listed twice, once for each spouse's return. The two-argument arg()
        // fills both %2 places with the same path.
        QVERIFY2(report.contains(QStringLiteral("<p><b>Folgende Dateien wurden erfolgreich übernommen</b></p><ol>"
                                                "<li>%1</li><li>%2</li><li>%2</li></ol><br>")
                                     .arg(gemeinsam, einzeln)),
                 qPrintable(report));
        QVERIFY(!report.contains(QStringLiteral("Speichern")));
        QVERIFY(!report.contains(eur));
        QVERIFY(!report.contains(notiz));

        // Opens the table anew from its file, so the rows checked are those that were really
        // stored.
        kltElsterStapelData stapel(table);
        QStringList rows;
        for (const kltElsterStapelZeile& z : stapel.getTableDataPtr()->zeilen())
            rows << QStringLiteral("%1:%2").arg(QFileInfo(z.datei).fileName()).arg(z.besitzer);
        // Each row reads file name, colon, owner. The order is checked too, and kaputt.quon must
        // not have left a row.
        QCOMPARE(rows, (QStringList{"gemeinsam.quon:3", "einzeln.quon:1", "einzeln.quon:2"}));

        // The cases were saved again and still load; the rest is untouched.
        QVERIFY(bytes(gemeinsam) != gemeinsamBefore);
        // A changed file alone could also be a broken one, so both collected cases are loaded
        // again.
        QCOMPARE(CaseFile::readCase(gemeinsam).error, 0);
        QCOMPARE(CaseFile::readCase(einzeln).error, 0);
        QCOMPARE(bytes(kaputt), kaputtBefore);
        QCOMPARE(bytes(eur), eurBefore);
        QCOMPARE(bytes(notiz), notizBefore);
        // The test never seeds this option; 4 is the value expected once the collection is done.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), Printer).toUInt(), 4u);
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("AuswahlStpfl"), Printer));
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("AuswahlGatte"), Printer));
        // The collection must not leave one of its cases behind as the active one.
        QVERIFY(!GetSteuerPtr(ProjektIndex::activeIndex()));
    }
};

QUON_TEST(TestDevBatchCollectRoad)
#include "tst_devbatchcollectroad.moc"
