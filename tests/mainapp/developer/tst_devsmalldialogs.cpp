// The developer commands 75 and 76 on a window of the program: 75 three
// times shows, hides and shows one window that belongs to the main window
// and reads the active case when shown; 76 runs the copy dialog modally over
// the darkened main window, copies the open cash book and releases the
// dialog afterwards.
#include <mainapp/developer/debugcommands.h>
#include <mainapp/developer/devsmalldialogs.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/projektindex.h>
#include <platform/gui/databasecopydlg.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/monatesteuerjahrdebugdlg.h>
#include <platform/services/guards.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

// Each test drives the commands through debugHistory on its own fixture and main window and then
// inspects what the command left behind. Dialogs that block are answered by handlers registered
// before the command runs.
class TestDevSmallDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> m_fixture;
    std::unique_ptr<kxQvkMainWindow> m_window;

private slots:
    void init()
    {
        // init runs before each of the two tests, so registerAll is called once per test and has
        // to bear repetition. It must come before the first debugHistory call, because that call
        // only carries the command's number.
        m_fixture = std::make_unique<QuonFixture>();
        DevSmallDialogs::registerAll();
        m_window = std::make_unique<kxQvkMainWindow>(nullptr, Qt::WindowFlags());
    }
    void cleanup()
    {
        // The window goes first, while the cash book and the case still exist, then these globals,
        // and the fixture last. This is the reverse of how the test built them up.
        m_window.reset();
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
        m_fixture.reset();
    }

    void monthsWindowShownHiddenShown()
    {
        Interaction::ScriptGuard script; // nothing asked
        QList<bool> visible;
        QList<QObject*> objects;
        // The passes with i = 0, 1 and 2 show, hide and show the window, which gives true, false,
        // true in visible. The pointer is checked in every pass because hiding must not delete the
        // window.
        for (int i = 0; i < 3; ++i) {
            m_window->debugHistory(75);
            kxMonateSteuerjahrDebugDlg* d = DevSmallDialogs::monateDialog();
            QVERIFY(d);
            visible << d->isVisible();
            objects << d;
            // Only the first pass runs without a case, so only here can the note say that none is
            // open. The case is created after that check, which makes the third call the first
            // showing that can find it.
            if (i == 0) {
                QCOMPARE(d->parentWidget(), kxCommonApplication::appMainWidget(false));
                QCOMPARE(d->noteLabel()->text(), QStringLiteral("Kein Fall geöffnet."));
                // A case opened while it is hidden is read when it shows again.
                kx_neuesProjekt(ProjektIndex::activeIndex())->setSteuerjahr(2017);
            }
        }
        QCOMPARE(visible, (QList<bool>{true, false, true}));
        QCOMPARE(objects.at(1), objects.at(0));
        QCOMPARE(objects.at(2), objects.at(0));
        QVERIFY(!DevSmallDialogs::monateDialog()->isModal());
        QCOMPARE(DevSmallDialogs::monateDialog()->table()->rowCount(), 12);
        // Rows count from 0, so row 11 is December. The year 2017 was set after the first showing,
        // so this text proves that the window read the case again.
        QCOMPARE(DevSmallDialogs::monateDialog()->table()->item(11, 0)->text(), QStringLiteral("12/2017"));
        QVERIFY(script.verify());
        QVERIFY(script.asked().isEmpty());
        DevSmallDialogs::monateDialog()->hide();
    }

    void copyDialogModalOverTheDarkenedWindow()
    {
        QTemporaryDir dir;
        Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
        fall->setModi(0x200);
        fall->setSteuerjahr(2019);
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        STBStruct r;
        r.konto = QStringLiteral("DE44500105175407324931");
        r.datum = QDate(2019, 4, 1);
        r.betrag = EuroType::fromCents(-2500);
        r.gegenpartei = QStringLiteral("Schreibwaren");
        r.verwendungszweck = QStringLiteral("Papier");
        r.importart = 2;
        QList<STBStruct> rows{r};
        // The expected result is one more than the number of rows handed in: 2 for this single
        // row. The table in the copy still holds exactly 1 row, as the query at the end checks.
        QCOMPARE(int(book->updateUmsatz(1, &rows)), 2);
        const QString target = dir.filePath(QStringLiteral("kassenbuch-kopie.sqlite"));

        QPointer<QDialog> shown;
        // The value -1 can't be a count of covers, so a handler that never ran is told apart from
        // a dialog shown without a cover.
        int covers = -1;
        bool modalParent = false;
        Interaction::ScriptGuard script;
        // The cover and the open dialog exist only while the command runs, so the handler stores
        // what it sees in locals that are compared afterwards. It clicks the copy button itself
        // and then returns Rejected, which ends the modal dialog.
        script.expect(Kind::Dialog).title(QStringLiteral("Datenbank kopieren")).onDialog([&](QDialog* d) {
            shown = d;
            covers = KltServices::DarkenWidgetRAII::activeCount();
            modalParent = qobject_cast<kxDatabaseCopyDlg*>(d) && d->parentWidget() == kxCommonApplication::appMainWidget(false);
            static_cast<kxDatabaseCopyDlg*>(d)->copyButton()->click();
            return int(QDialog::Rejected);
        });
        script.expect(Kind::FileSave).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("kassenbuch-kopie.sqlite\" kopiert."));
        m_window->debugHistory(76);
        QVERIFY(script.verify());
        QCOMPARE(covers, 1);
        QVERIFY(modalParent);
        // A QPointer turns null when its object is destroyed, so the release can be checked
        // without touching a dangling pointer.
        QVERIFY(shown.isNull()); // released
        QCOMPARE(KltServices::DarkenWidgetRAII::activeCount(), 0);
        {
            // The inner block ends the lives of the connection and the query before removeDatabase
            // is called, since Qt warns about a connection still in use otherwise. The name of its
            // own keeps it apart from the default connection.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("kopie"));
            db.setDatabaseName(target);
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM eurUmsatz")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("kopie"));
    }
};

QUON_TEST(TestDevSmallDialogs)
#include "tst_devsmalldialogs.moc"
