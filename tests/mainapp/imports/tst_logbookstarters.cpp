// The starters of the logbook's assistants and the mode-change stub: which
// pages the assistants get, what a cancel still does, the unsaved-changes
// question of the logbook takeover, and the import ids that reach them.
#include <mainapp/caseopen/logbooktakeover.h>
#include <mainapp/views/myrosterassi.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/logbook/fabuassistenten.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QTemporaryDir>

namespace Ia = KltServices::Interaction;

namespace {

// Stands in for the main widget: records the dialogs it is asked to open.
class DialogCatcher : public QWidget
{
    Q_OBJECT
public:
    // Paths in the order they were asked for. One catcher serves all the test functions, so init()
    // empties the list before each of them.
    QStringList opened;
    // Q_INVOKABLE lets the method be called by name through the meta-object, so a caller needs no
    // knowledge of this local class.
    Q_INVOKABLE void openDialog(const QString& path) { opened << path; }
};

// Resource numbers of the wizard's pages in the order the wizard holds them. A host without such a
// wizard gives an empty list, which then fails the comparison in the test instead of crashing
// inside the dialog callback.
QList<int> pagesOf(QDialog* host)
{
    QList<int> out;
    if (auto* wizard = host->findChild<kltOverlayWizzardDialog*>())
        for (kltOverlayWizzardPage* p : wizard->pages())
            out << p->resId().number();
    return out;
}

} // namespace

// Each test scripts the expected dialog or message first and then calls the starter. The callback
// reads the assistant while it is open, and what it returns stands for the user's way of closing
// the dialog. The comparisons follow once the starter has returned.
class TestLogbookStarters : public QObject
{
    Q_OBJECT
private slots:
    // Runs before every test function and every data row. Options and the logbook database point
    // into the temporary directory, which lasts for the whole class, so a test that writes a
    // stored option has to consider the rows after it.
    void init()
    {
        kxOptionsGlobal::setStorePath(m_dir.filePath(QStringLiteral("o.ini")));
        GetFabuGlobal(1)->setDatabasePath(m_dir.filePath(QStringLiteral("fabu19.mdb")));
        kxCommonApplication::setMainWidget(&m_main);
        m_main.opened.clear();
    }
    // QtTest calls this after a failed test too. Cases made by a test, such as the one in
    // declinedQuestionChangesNothing(), are dropped while the options still point to the temporary
    // store; the store path is reset last.
    void cleanup()
    {
        kxCommonApplication::setMainWidget(nullptr);
        GetFabuGlobal(1)->setDatabasePath(QString());
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::setStorePath(QString());
    }

    // The lists are compared in order, not as sets: 21013 closes both although its number is lower
    // than its neighbours', and 21017 stands directly before it only when the cost component is
    // on.
    void xmlImportPages_data()
    {
        QTest::addColumn<bool>("costs");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("with the cost component: receipts before the summary")
            << true << QList<int>{21011, 21012, 21014, 21015, 21016, 21017, 21013};
        QTest::newRow("without it: six pages") << false << QList<int>{21011, 21012, 21014, 21015, 21016, 21013};
    }
    void xmlImportPages()
    {
        QFETCH(bool, costs);
        QFETCH(QList<int>, pages);
        // Has to be set before the starter runs, as the expected pages depend on it.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(costs), QStringLiteral("COMPONENTSDB_OPTION_COMP_FABU_KOSTEN"),
                                                      QStringLiteral("Components"));
        QList<int> shown;
        QString title;
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Dialog).onDialog([&](QDialog* host) {
            shown = pagesOf(host);
            title = host->windowTitle();
            return int(QDialog::Rejected);
        });
        // A cancelled import still opens the default dialog afterwards.
        QCOMPARE(startFabuXmlImportAssi(nullptr), int(kltOverlayWizzardDialog::StateCancelled));
        QVERIFY(script.verify());
        QCOMPARE(shown, pages);
        QCOMPARE(title, QStringLiteral("Import aus einem mobilen Fahrtenbuch"));
        // The request for the default dialog may still wait in the event queue when the starter
        // returns, so pending events are delivered before the catcher is read.
        QCoreApplication::processEvents();
        QCOMPARE(m_main.opened, QStringList{QStringLiteral("DEFAULTDLG")});
        // The option is set through a static call and outlives this row; after the row with false
        // it would otherwise stay off for the tests that follow.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(true), QStringLiteral("COMPONENTSDB_OPTION_COMP_FABU_KOSTEN"),
                                                      QStringLiteral("Components"));
    }

    // Page 21001 is expected only where both name and option are empty; a file known from either
    // side leaves it out. With "alt.quonfab" as name and "vorgabe.mdb" as option, the record must
    // hold "vorgabe.mdb".
    void takeoverFirstPage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("option");   // DUEASSI_FALLNAME
        QTest::addColumn<bool>("page00");
        QTest::addColumn<QString>("recorded");
        QTest::newRow("from the command: no name") << QString() << QString() << true << QString();
        QTest::newRow("opening a file: its name") << "alt.quonfab" << QString() << false << "alt.quonfab";
        QTest::newRow("the option names the file") << QString() << "vorgabe.mdb" << false << "vorgabe.mdb";
        QTest::newRow("the option wins over the name") << "alt.quonfab" << "vorgabe.mdb" << false << "vorgabe.mdb";
    }
    void takeoverFirstPage()
    {
        QFETCH(QString, name);
        QFETCH(QString, option);
        QFETCH(bool, page00);
        QFETCH(QString, recorded);
        if (!option.isEmpty())
            kxOptionsGlobal::updateOptionData(DatenTyp(option), QStringLiteral("DUEASSI_FALLNAME"), QStringLiteral("Private"));
        QList<int> shown;
        QString fallname;
        // Starts at -1 because 0 is the expected value: if the callback finds no
        // FabuDueassiDialog_ record, the comparison below fails.
        int kind = -1;
        bool importing = false;
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Dialog).title(QStringLiteral("Datenübernahmeassistent Fahrtenbuch")).onDialog([&](QDialog* host) {
            shown = pagesOf(host);
            if (auto* record = dynamic_cast<FabuDueassiDialog_*>(host->findChild<kltOverlayWizzardDialog*>()->GetEditDaten())) {
                fallname = record->fallname();
                kind = record->art();
            }
            // Read inside the callback because the import flag is expected only while the
            // assistant is open; after the cancel it must be 0 again.
            importing = GlobalInst::instance().IsImport() != 0;
            return int(QDialog::Rejected);
        });
        QCOMPARE(startFabuDueAssi(nullptr, 0, name), int(kltOverlayWizzardDialog::StateCancelled));
        QVERIFY(script.verify());
        QCOMPARE(shown.contains(21001), page00);
        // With page 21001 the list is 21001, 21002, 21003, 21004 and mid(1) drops the first entry;
        // without it mid(0) keeps the whole list. So 21001 must also stand at the front.
        QCOMPARE(shown.mid(page00 ? 1 : 0), (QList<int>{21002, 21003, 21004}));
        QCOMPARE(fallname, recorded);
        QCOMPARE(kind, 0);
        QVERIFY(importing);
        QCOMPARE(GlobalInst::instance().IsImport(), 0);
        // Rows with an empty option write nothing themselves, so the name has to be blanked here
        // or a following row would start with "vorgabe.mdb".
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QStringLiteral("DUEASSI_FALLNAME"), QStringLiteral("Private"));
    }

    // Unsaved changes kept: no assistant, no option written, answer 16 with
    // the mark that nothing happened.
    void declinedQuestionChangesNothing()
    {
        Steuer* open = kx_neuesProjekt(ProjektIndex::activeIndex());
        // The unsaved mark is what makes the takeover ask its question.
        open->SetSichernNoetig();
        // A finished takeover leaves 0 in this option, so 7 shows whether anything was written.
        kxOptionsGlobal::updateOptionData(DatenTyp(7), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).title(QStringLiteral("Achtung"))
            .text(QStringLiteral("Wollen Sie trotzdem die Datenübernahme starten")).answer(QStringLiteral("Nein"));
        bool declined = false;
        // 16 is also the answer of a finished takeover, as finishedTakeoverMarksTheCase() shows;
        // only the flag tells the two apart.
        QCOMPARE(startFabuDueAssi(nullptr, 0, QString(), &declined), 16);
        QVERIFY(script.verify());
        QVERIFY(declined);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt(), 7);
        QVERIFY(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig());
    }

    // A finished takeover records that a logbook was made.
    void finishedTakeoverMarksTheCase()
    {
        const QString lastYear = m_dir.filePath(QStringLiteral("fabu18.mdb"));
        {
            // The block destroys this object before the assistant is started on the same file.
            FabuGlobal old(lastYear);
            QVERIFY(old.addFahrzeug(QStringLiteral("B-AA 1")) > 0);
        }
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<kltOverlayWizzardDialog*>();
            // The file is given by name, so page 21001 is left out and 21002, 21003 and 21004
            // remain: two steps forward reach the last page, where the assistant can finish.
            wizard->next();
            wizard->next();
            wizard->finish();
            return host->result();
        });
        QCOMPARE(startFabuDueAssi(nullptr, 0, lastYear), 16);
        QVERIFY(script.verify());
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private")).toInt(), 0);
        // The plate was entered in fabu18.mdb and is now read from fabu19.mdb, the database init()
        // set, so the data really moved across.
        QCOMPARE(GetFabuGlobal(1)->firstKennzeichen(), QStringLiteral("B-AA 1"));
    }

    void rosterAssistantShowsItsPage()
    {
        // The roster assistant shows its one page; its result changes nothing.
        Ia::ScriptGuard script;
        // Collected here and not with pagesOf(), which searches for a kltOverlayWizzardDialog,
        // while this test looks for a kxWizzardDialog.
        QList<int> pages;
        script.expect(Ia::Kind::Dialog).onDialog([&](QDialog* host) {
            if (auto* wizard = host->findChild<kxWizzardDialog*>())
                for (kltOverlayWizzardPage* p : wizard->pages())
                    pages << p->resId().number();
            return 16;
        });
        startMyRosterAssi(nullptr);
        QVERIFY(script.verify());
        QCOMPARE(pages, QList<int>{21311});
    }

private:
    QTemporaryDir m_dir;
    DialogCatcher m_main;
};

QUON_TEST(TestLogbookStarters)
#include "tst_logbookstarters.moc"
