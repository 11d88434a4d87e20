// The months of the tax year and the database copy from the program's own
// start-up with "TestFlags" 4 in the ini: the "Entwickler" menu's group
// "Dialoge" holds both; without a case the months window says so and the
// next use hides it; with a cash-basis case opened it shows the case's year
// with its employment, and the copy dialog copies the case's cash book into
// a chosen file equal to it. Both windows are kept as pictures
// (QUON_SCREENSHOT_DIR).
#include <mainapp/developer/devsmalldialogs.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/programinfo.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/gui/databasecopydlg.h>
#include <platform/gui/monatesteuerjahrdebugdlg.h>
#include <platform/services/guards.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/developer/developermenu.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// A cash-basis case of 2018 with three turnovers in its cash book and an
// employment from April on.
bool writeCase(const QString& path)
{
    // Builds the case and its cash book in the global slot of the active index, writes both to
    // path and clears the globals again. The result is true only when every step succeeded.
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setModi(0x200);
    fall->setSteuerjahr(2018);
    const QString cert = QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[0]");
    fall->getVar(QStringLiteral("Arbeitgeber"), cert, true)->setValue(DatenTyp(QStringLiteral("Atelier Blau")));
    // The employment begins on the first of April, so March must show no employer and April must
    // show one. The test reads exactly these two neighbouring rows of the months table.
    fall->getVar(QStringLiteral("BeschaeftigtVon"), cert, true)->setValue(DatenTyp(QDate(2018, 4, 1)));
    QList<STBStruct> rows;
    // Each pair holds an amount in cents and a purpose, so 119000 stands for 1190.00 euros and the
    // negative rent is money going out. The purposes are what the test later looks for in the
    // copy.
    for (const auto& t : {std::make_pair(119000, "Rechnung 2018-001"), std::make_pair(-80000, "Miete Atelier"),
                          std::make_pair(5000, "Privateinlage")}) {
        STBStruct r;
        r.konto = QStringLiteral("DE44500105175407324931");
        r.datum = QDate(2018, 3, 1);
        r.betrag = EuroType::fromCents(t.first);
        r.gegenpartei = QStringLiteral("Kundin");
        r.verwendungszweck = QString::fromUtf8(t.second);
        r.importart = 2;
        rows << r;
    }
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    // The chain stops at the first failure: without a book nothing is added, and without the rows
    // no file is written. Three rows must give 4, one more than their number, and writeCase
    // reports success with 0.
    const bool ok = book && book->updateUmsatz(1, &rows) == 4
                    && CaseFile::writeCase(path, *fall, FilePropertiesDict()) == 0;
    // The result is computed before this point because fall and book can't be used once the
    // globals are released. The clean-up happens on failure too, so the program run begins without
    // a case and gets it only by opening the file.
    kx_releaseKontoGlobals();
    kx_deleteAllSteuerPtr();
    return ok;
}

// The purposes of the turnovers in a copied cash book.
QStringList texts(const QString& file)
{
    // If the file can't be opened, the list stays empty and the caller's comparison fails.
    QStringList out;
    {
        // The connection and the query live only in this block, so both are gone when
        // removeDatabase is called below.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("road-kopie"));
        db.setDatabaseName(file);
        // SQLite would otherwise create a missing file on opening. Read-only, a copy that was
        // never written fails to open instead of passing as an empty database.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT Verwendungszweck FROM eurUmsatz ORDER BY 1"));
            while (q.next())
                out << q.value(0).toString();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("road-kopie"));
    return out;
}

} // namespace

// One test walks the whole road in a single program run. The steps are queued first and executed
// by run.run(); they note what they see in local variables, and the comparisons follow after the
// run.
class TestDevSmallDialogsRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { DeveloperMenu::startRoad(); }
    // The flags are global to the process and would otherwise carry over from the run into
    // whatever comes next.
    void cleanup() { KLT::global::kx_setTestFlags(0); }

    void monthsAndCopyFromTheDeveloperMenu()
    {
        // The fixture comes first because its directory holds both the case file and the copy, and
        // it must outlive the run. The ini flags and the case file also have to be in place before
        // the program starts.
        QuonFixture fixture;
        DeveloperMenu::flagsInIni();
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        QVERIFY(writeCase(file));
        const QString target = fixture.dir.filePath(QStringLiteral("kassenbuch-kopie.sqlite"));
        QStringList entries, visibility, rowApril, rowMarch;
        QString noteWithout, noteWith, copyNote;
        // Kept only to compare addresses later, to show that the third use brings back the same
        // window and not a new one.
        QObject* first = nullptr;
        bool sameObject = false;
        int covers = -1;

        // The expectations are listed as the road meets them: the notice about the flags, the
        // start assistant, the copy dialog, the choice of the file and the closing message.
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("\"TestFlags\""));
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        // Runs while the copy dialog is open. A dialog of another type is turned away at once,
        // which leaves covers at -1 and copyNote empty, so the checks at the end fail. The picture
        // is taken before the click, while the dialog is still untouched.
        script.expect(Kind::Dialog).title(QStringLiteral("Datenbank kopieren")).onDialog([&](QDialog* d) {
            auto* c = qobject_cast<kxDatabaseCopyDlg*>(d);
            if (!c)
                return int(QDialog::Rejected);
            covers = KltServices::DarkenWidgetRAII::activeCount();
            copyNote = c->noteLabel()->text();
            DeveloperMenu::keepShown(d, QStringLiteral("entwickler-datenbank-kopieren.png"));
            c->copyButton()->click();
            return int(QDialog::Rejected);
        });
        script.expect(Kind::FileSave).title(QStringLiteral("Datenbank kopieren")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("wurde nach"));

        // Asks for the window anew at each use, so a step never works with a pointer from an
        // earlier one.
        auto months = [] { return DevSmallDialogs::monateDialog(); };
        ProgramRun run;
        run.then([&] {
               // An entry missing from the menu is simply not added, so the later comparison with
               // 75 and 76 shows which one is absent.
               for (int id : {75, 76})
                   if (DeveloperMenu::dialogEntry(mainWindow(), id))
                       entries << QString::number(id);
               // First use, without a case: the window appears and its note is read. If the entry
               // or the window is missing, the step records nothing and the list of visibilities
               // comes out too short.
               if (QAction* a = DeveloperMenu::dialogEntry(mainWindow(), 75))
                   a->trigger();
               if (months()) {
                   first = months();
                   visibility << (months()->isVisible() ? "sichtbar" : "verborgen");
                   noteWithout = months()->noteLabel()->text();
               }
           })
            .then([&] {
                // Second use of the same entry: the window is still there but hidden, so this adds
                // "verborgen".
                if (QAction* a = DeveloperMenu::dialogEntry(mainWindow(), 75))
                    a->trigger();
                if (months())
                    visibility << (months()->isVisible() ? "sichtbar" : "verborgen");
            })
            // The user picks the cash-basis accounting in the start center, then opens the case.
            .thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            .thenOpenCaseFile(file)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("Fall aktiv"),
                      [&] {
                          // Third use, run only once the active index has a case. The window was
                          // hidden by the second use, so this one shows it again and makes it read
                          // the opened case.
                          if (QAction* a = DeveloperMenu::dialogEntry(mainWindow(), 75))
                              a->trigger();
                          kxMonateSteuerjahrDebugDlg* d = months();
                          if (!d)
                              return;
                          sameObject = d == first;
                          visibility << (d->isVisible() ? "sichtbar" : "verborgen");
                          noteWith = d->noteLabel()->text();
                          // The row count guards the item calls, which return null for cells that
                          // don't exist. Row 2 is March and row 3 is April, counted from 0; column
                          // 0 holds the month and column 1 the employer. With another row count
                          // both lists stay empty and the comparisons fail.
                          for (int c = 0; c < 2 && d->table()->rowCount() == 12; ++c) {
                              rowMarch << d->table()->item(2, c)->text();
                              rowApril << d->table()->item(3, c)->text();
                          }
                          DeveloperMenu::keepShown(d, QStringLiteral("entwickler-monate-steuerjahr.png"));
                      })
            .then([&] {
                // The copy dialog is modal, so its handler above does its work within this
                // trigger, while the case and its cash book are open.
                if (QAction* a = DeveloperMenu::dialogEntry(mainWindow(), 76))
                    a->trigger();
            });
        // The road ends with the program still running, so any other result means that it stopped
        // early.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(entries, (QStringList{"75", "76"}));
        QCOMPARE(visibility, (QStringList{"sichtbar", "verborgen", "sichtbar"}));
        QVERIFY(sameObject);
        QCOMPARE(noteWithout, QStringLiteral("Kein Fall geöffnet."));
        QCOMPARE(noteWith, QStringLiteral("Steuerjahr 2018"));
        // The empty second column shows that the employment isn't spread over the whole year but
        // starts with its month, April.
        QCOMPARE(rowMarch, (QStringList{"03/2018", ""}));
        QCOMPARE(rowApril, (QStringList{"04/2018", "Atelier Blau"}));
        QCOMPARE(covers, 1);
        QVERIFY2(copyNote.contains(QStringLiteral("im geöffneten Zustand")), qPrintable(copyNote));
        QStringList copied = texts(target);
        // Sorted again on this side, so the comparison rests on Qt's string order and not on the
        // collation of the database.
        copied.sort();
        QCOMPARE(copied, (QStringList{"Miete Atelier", "Privateinlage", "Rechnung 2018-001"}));
    }
};

QUON_TEST(TestDevSmallDialogsRoad)
#include "tst_devsmalldialogsroad.moc"
