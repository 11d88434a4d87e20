/*
 * Checks how a help link or a help command id ends up as a help file and page, or as a command for
 * the dialog on top. The link tests call showHelp on a window and read the result from a
 * KLT::QuonHelp::Recorder, which has to exist before the call. Context help travels as a posted
 * command instead, so those checks first deliver the posted events and then read the ids that the
 * window or dialog recorded. The expert help file depends on the mode, so setupHelpFiles runs
 * before a link is resolved. The last test looks up the linked pages after the help has been
 * registered.
 */
#include <mainapp/window/help.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/startup.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxquonhelp.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QDir>
#include <QFile>

namespace {
class HelpWindow : public kxQvkMainWindow
{
public:
    HelpWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}
    QList<int> ids;
    // The base class is not called, so a command is only noted and nothing is carried out.
    int command(kxCommandEvt* event) override
    {
        ids << event->getCommandId();
        return 1;
    }
};

// A dialog on the dialog stack that records the commands it gets.
class HelpDialog : public QDialog
{
public:
    QList<int> ids;
    bool event(QEvent* e) override
    {
        // Commands arrive mixed with ordinary Qt events; the cast picks them out, and the rest
        // must still reach QDialog for the dialog to work.
        if (auto* c = dynamic_cast<kxCommandEvt*>(e)) {
            ids << c->getCommandId();
            return true;
        }
        return QDialog::event(e);
    }
};
} // namespace

class TestHelpLinks : public QObject
{
    Q_OBJECT
private slots:
    void linkOpensFileAndPage_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page");
        QTest::newRow("file and page") << "quonhilfe.xml;tech/elster.html" << "quonhilfe.xml" << "tech/elster.html";
        QTest::newRow("third field ignored") << "a.xml;seite.html;rest" << "a.xml" << "seite.html";
        // With both a ';' and a known prefix, the split at ';' wins: the file is gesetze/x.xml,
        // where the prefix rule would have given gesetze.xml.
        QTest::newRow("';' beats a legal prefix") << "gesetze/x.xml;ao_347.html" << "gesetze/x.xml" << "ao_347.html";
        QTest::newRow("laws") << "gesetze/ao_355.html" << "gesetze.xml" << "gesetze/ao_355.html";
        // The prefix is compared without regard to case, but the page keeps its spelling:
        // "Gesetze/ao_355.html" gives gesetze.xml and the page still with its capital G.
        QTest::newRow("laws with a capital G") << "Gesetze/ao_355.html" << "gesetze.xml" << "Gesetze/ao_355.html";
        QTest::newRow("court decisions") << "URTEILE/index.html" << "urteile.xml" << "URTEILE/index.html";
        QTest::newRow("instructions") << "verwaltungsanweisungen/index.html" << "verwaltungsanweisungen.xml"
                                      << "verwaltungsanweisungen/index.html";
        QTest::newRow("federal fiscal court") << "bfh/index.html" << "bfh.xml" << "bfh/index.html";
        QTest::newRow("prefix only at the start") << "fach/gesetze/x.html" << "fachhilfe.xml" << "fach/gesetze/x.html";
        QTest::newRow("other page: expert help") << "einspruch.html" << "fachhilfe.xml" << "einspruch.html";
    }
    void linkOpensFileAndPage()
    {
        QFETCH(QString, link);
        QFETCH(QString, file);
        QFETCH(QString, page);
        QuonFixture fixture;
        // Mode 1 makes fachhilfe.xml the expert help, which the rows without a known prefix at the
        // start fall back to.
        setupHelpFiles(PROGRAM_MODE(1));
        HelpWindow window;
        KLT::QuonHelp::Recorder recorder;
        window.showHelp(link);
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls.first().helpFile, file);
        QCOMPARE(recorder.calls.first().page, page);
        QCOMPARE(recorder.calls.first().kind, 2);
    }

    void modeChoosesTheHelpFiles_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QString>("expert");
        QTest::newRow("income tax") << 0x1u << "fachhilfe.xml";
        QTest::newRow("cash-basis accounting") << 0x200u << "fachhilfe_eur.xml";
    }
    void modeChoosesTheHelpFiles()
    {
        QFETCH(quint32, mode);
        QFETCH(QString, expert);
        QuonFixture fixture;
        setupHelpFiles(PROGRAM_MODE(mode));
        QCOMPARE(GlobalInst::instance().Getfachhilf_hlp(), expert);
        // Only the expert file changes with the mode; the program's own help file is the same in
        // both rows.
        QCOMPARE(GlobalInst::instance().Getquon_hlp(), QStringLiteral("quonhilfe.xml"));
    }

    void contextHelpGoesToTheTopDialog()
    {
        QuonFixture fixture;
        HelpWindow window;
        window.showHelp(1606);
        // The command is posted, so it has to be delivered before ids is read. With no dialog on
        // the stack, 1606 reaches the window as 1605.
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.ids, QList<int>{1605});

        HelpDialog dialog;
        GetFensterStack(1)->push(&dialog);
        window.ids.clear();
        window.showHelp(1606);
        // No receiver is given, so a command posted to the window by mistake would be delivered
        // too and show up in the isEmpty check below.
        QCoreApplication::sendPostedEvents();
        // Taken off the stack before the comparisons, because a failing QCOMPARE returns at once
        // and would leave the stack with a pointer to a destroyed dialog.
        GetFensterStack(1)->remove(&dialog);
        QCOMPARE(dialog.ids, QList<int>{903});
        QVERIFY(window.ids.isEmpty());
    }

    void otherIdsOpenTheModesHelp()
    {
        QuonFixture fixture;
        setupHelpFiles(PROGRAM_MODE(1));
        HelpWindow window;
        KLT::QuonHelp::Recorder recorder;
        // Unlike 1606, this id opens the help directly: the recorder sees it at once, with its
        // number unchanged and no posted events to deliver.
        window.showHelp(1604);
        QCOMPARE(recorder.calls.size(), 1);
        QCOMPARE(recorder.calls.first().commandId, 1604);
        QCOMPARE(recorder.calls.first().helpFile, QStringLiteral("quonhilfe.xml"));
    }

    // The pages the program links to exist among the compiled-in help.
    void linkedPagesAreInstalled_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("page");
        QTest::newRow("elster") << "quonhilfe.xml" << "tech/elster.html";
        QTest::newRow("import") << "quonhilfe.xml" << "tech/import.html";
        QTest::newRow("sample case") << "quonhilfe.xml" << "tech/musterfall.html";
        QTest::newRow("contents") << "quonhilfe.xml" << "start/inhalt_tech.html";
        QTest::newRow("expert index") << "fachhilfe.xml" << "index.html";
        QTest::newRow("objection") << "fachhilfe.xml" << "einspruch.html";
        QTest::newRow("cash-basis expert help") << "fachhilfe_eur.xml" << "index.html";
        QTest::newRow("objection period") << "gesetze.xml" << "gesetze/ao_355.html";
        QTest::newRow("suspension") << "gesetze.xml" << "gesetze/ao_361.html";
        QTest::newRow("reinstatement") << "gesetze.xml" << "gesetze/ao_110.html";
        QTest::newRow("court decisions") << "urteile.xml" << "urteile/index.html";
        QTest::newRow("fiscal court") << "bfh.xml" << "bfh/index.html";
        QTest::newRow("instructions") << "verwaltungsanweisungen.xml" << "verwaltungsanweisungen/index.html";
    }
    void linkedPagesAreInstalled()
    {
        QFETCH(QString, file);
        QFETCH(QString, page);
        QuonFixture fixture;
        // The pages have to be registered before pageFile is asked, as an empty result counts as a
        // page that is not there.
        QuonStartup::registerHelp();
        QVERIFY2(!KLT::QuonHelp::pageFile(file, page).isEmpty(), qPrintable(file + QLatin1Char(' ') + page));
    }
};

QUON_TEST(TestHelpLinks)
#include "tst_helplinks.moc"
