// The router of the entry check and the tool dialogs
// (kxQvkMainWindow::Aufruf_von_Tools): the entry-check variants as lists,
// the aliases posting their command, the ids that are not its own.
#include <mainapp/commands/toolrouting.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/forms/formschema.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/postedcommands.h>
#include <tests/mainapp/window/windowfixture.h>
#include <tests/support/testmain.h>

#include <QCoreApplication>

namespace {

using namespace KltServices::Interaction;

// A top dialog that counts how often its entry was saved.
class CountingDialog : public QWidget
{
    Q_OBJECT
public:
    int saved = 0;
    Q_INVOKABLE bool saveDialog()
    {
        ++saved;
        return true;
    }
};

// Takes the commands posted to the window instead of running them.
int route(kxQvkMainWindow& window, quint16 id, qintptr param = 0)
{
    kxCommandEvt event(&window, id);
    event.setLParam(param);
    return window.Aufruf_von_Tools(&event);
}

// A form set with pages for some tools: 9232 by person, the assessment
// entry 9736, the print-style 9424 and the root dialog 9112.
const char* const kToolSet = R"json({"format":"quon-formulare","version":1,
 "nodes":[{"path":"T[M]","title":"Werkzeuge"},{"path":"T[M]\\A","title":"Werkzeug A"},
          {"path":"T[F]","title":"Werkzeuge Ehegatte"},{"path":"T[F]\\A","title":"Werkzeug A (Ehegatte)"},
          {"path":"T[M]\\B","title":"Bescheid eingeben"},{"path":"T[M]\\P","title":"Druckwerkzeug"},
          {"path":"T[M]\\R","title":"Stammdialog"}],
 "tools":[{"id":9232,"title":"Werkzeug A","node":"T[M]\\A","nodeSpouse":"T[F]\\A"},
          {"id":9736,"title":"Papierbescheid eingeben","node":"T[M]\\B"},
          {"id":9424,"title":"Druckwerkzeug","node":"T[M]\\P"},
          {"id":9112,"title":"Stammdialog","node":"T[M]\\R"}]})json";

// The window with that form set, its navigation tree and the dialog factory.
struct ToolFixture : WindowFixture {
    kxNaviTree_ tree;
    // The frames' status bar follows the program mode an earlier run chose;
    // the tools run here under the income-tax mode's (with a status bar).
    const bool statusbarBefore = kxDialogFactory::dlgFrameWithStatusbar();
    ToolFixture()
    {
        kxDialogFactory::setDlgFrameWithStatusbar(true);
        auto read = FormSchema::fromJson(QByteArray(kToolSet));
        if (!read.schema)
            qFatal("%s", qPrintable(read.error));
        FormSchema::install(std::move(read.schema));
        FormSchema::instance()->buildNaviTree(&tree, nullptr);
        kxNaviTree_::setTree(&tree);
        kxMainWidgetFactory::install(window.get());
    }
    ~ToolFixture()
    {
        kxDialogFactory::setDlgFrameWithStatusbar(statusbarBefore);
        GetFensterStack(1)->KillAll(nullptr);
        kxMainWidgetFactory::uninstall();
        kxNaviTree_::setTree(nullptr);
        FormSchema::install(nullptr);
    }
};

struct SeenFrame {
    int mode = -1;
    bool statusbar = true;
    QString path;
    QString title;
    bool modal = false;
};

// Answers the frame's modal run and records what it showed.
void expectFrame(ScriptGuard& script, SeenFrame& seen)
{
    script.expect(Kind::Dialog).onDialog([&seen](QDialog* d) {
        auto* frame = qobject_cast<kxDlgInfoFrame*>(d);
        if (!frame || !frame->getTop())
            return int(QDialog::Rejected);
        seen.mode = frame->windowMode();
        seen.statusbar = frame->statusBar() != nullptr;
        seen.path = frame->getTop()->dlgPath();
        seen.title = frame->windowTitle();
        seen.modal = frame->windowModality() == Qt::ApplicationModal && GetFensterStack(1)->GetTop() == frame->getTop();
        return int(QDialog::Rejected);
    });
}

bool doneInSession()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("PlausiDoneInSession"), QStringLiteral("Private")).toInt() == 1;
}

} // namespace

class TestToolRouter : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        kltPlausilistenFlyout::kill();
        kltPlausilistenDialog::kill();
        GetFensterStack(1)->KillAll(nullptr);
        kxCommonApplication::setMainWidget(nullptr);
    }

    void entryCheckVariants_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("flyout");
        QTest::addColumn<bool>("marksDone");
        QTest::addColumn<quint32>("mode");
        QTest::newRow("1210") << 1210 << "Übersicht der nicht markierten Themen" << true << true << 0x80800u;
        QTest::newRow("1212") << 1212 << "Übersicht der nicht bearbeiteten Themen" << false << true << 0x10u;
        QTest::newRow("1330") << 1330 << "$TR(Prüfung der Eingaben)" << true << true << 0x3F7801u;
        QTest::newRow("1331") << 1331 << "$TR(Prüfung der Eingaben) (Tipps und Hinweise)" << true << true << 0x60001u;
        QTest::newRow("1332") << 1332 << "$TR(Prüfung der Eingaben)  (Fehler)" << true << false << 0x7001u;
        QTest::newRow("1333") << 1333 << "$TR(Prüfung der Eingaben) (ELSTER)" << true << false << 0x10002u;
        QTest::newRow("1337") << 1337 << "Hinweise zu abgerufenen Bescheinigungen" << false << false << 4u;
        QTest::newRow("1341") << 1341 << "Daten aus dem Vorjahr: Das sollten Sie beachten" << false << false << 0x20u;
        QTest::newRow("1390") << 1390 << "$TR(Prüfung der Eingaben) (ELSTER)" << true << false << 0x80u;
    }
    void entryCheckVariants()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(bool, flyout);
        QFETCH(bool, marksDone);
        QFETCH(quint32, mode);
        WindowFixture fixture;
        KLT::Project::setCurrentModi(0x1);  // ELSTER is supported
        QCOMPARE(route(*fixture.window, quint16(id)), 1);
        const QString expanded = kx_replaceMacroText(title, nullptr, nullptr);
        QVERIFY(!expanded.contains(QLatin1Char('$')));
        if (flyout) {
            QVERIFY(kltPlausilistenFlyout::instance());
            QVERIFY(!kltPlausilistenDialog::instance());
            QCOMPARE(kltPlausilistenFlyout::instance()->widget()->title(), QStringLiteral("<b>%1</b>").arg(expanded));
            QCOMPARE(kltPlausilistenFlyout::GetFiltermode(), mode);
        } else {
            QVERIFY(kltPlausilistenDialog::instance());
            QVERIFY(!kltPlausilistenFlyout::instance());
            QCOMPARE(kltPlausilistenDialog::instance()->widget()->title(), expanded);
            QCOMPARE(kltPlausilistenDialog::GetFiltermode(), mode);
        }
        QCOMPARE(doneInSession(), marksDone);
    }

    void withoutElsterTheEntryCheckLeavesElsterOut()
    {
        WindowFixture fixture;
        KLT::Project::setCurrentModi(0x200);
        route(*fixture.window, 1330);
        QCOMPARE(kltPlausilistenFlyout::GetFiltermode(), 0x3E7801u);
    }

    // 1330 saves the top dialog and keeps an open flyout of the same mode;
    // 1390 closes the flyout first and leaves the top dialog as it is.
    void transmissionListClosesTheFlyoutWithoutSaving()
    {
        WindowFixture fixture;
        CountingDialog top;
        GetFensterStack(1)->push(&top);
        route(*fixture.window, 1330);
        QCOMPARE(top.saved, 1);
        QPointer<kltPlausilistenFlyout> first = kltPlausilistenFlyout::instance();
        route(*fixture.window, 1330);
        QCOMPARE(kltPlausilistenFlyout::instance(), first.data());
        route(*fixture.window, 1390);
        QCOMPARE(top.saved, 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!first);
        QVERIFY(kltPlausilistenFlyout::instance());
        QCOMPARE(kltPlausilistenFlyout::GetFiltermode(), 0x80u);
        GetFensterStack(1)->remove(&top);
    }

    void aliasesPostTheirCommand_data()
    {
        QTest::addColumn<int>("alias");
        QTest::addColumn<int>("posted");
        QTest::newRow("19560") << 19560 << 9528;
        QTest::newRow("19720") << 19720 << 9528;
        QTest::newRow("19584") << 19584 << 9424;
        QTest::newRow("20040") << 20040 << 9560;
        QTest::newRow("19704") << 19704 << 9552;
    }
    void aliasesPostTheirCommand()
    {
        QFETCH(int, alias);
        QFETCH(int, posted);
        WindowFixture fixture;
        kxCommonApplication::setMainWidget(fixture.window.get());
        PostedCommands commands;
        fixture.window->installEventFilter(&commands);
        QCOMPARE(route(*fixture.window, quint16(alias)), 1);
        QCoreApplication::sendPostedEvents(fixture.window.get());
        QCOMPARE(commands.ids, QList<int>{posted});
    }

    void printStyleDialogsAndFlags_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<quint32>("flags");
        QTest::newRow("9632 opens 9424") << 9632 << 9424 << 0x2E802u;
        QTest::newRow("9424") << 9424 << 9424 << 0x2E802u;
        QTest::newRow("9264") << 9264 << 9264 << 0x2F00Au;
        QTest::newRow("9808") << 9808 << 9808 << 0x2F00Au;
        QTest::newRow("9528") << 9528 << 9528 << 0x2E802u;
    }
    void printStyleDialogsAndFlags()
    {
        QFETCH(int, id);
        QFETCH(int, dialog);
        QFETCH(quint32, flags);
        QCOMPARE(ToolRouting::groupOf(quint16(id)), ToolRouting::Group::PrintStyle);
        QCOMPARE(int(ToolRouting::printStyleDialog(quint16(id))), dialog);
        QCOMPARE(ToolRouting::printStyleFlags(ToolRouting::printStyleDialog(quint16(id))), flags);
        // The platform's tool dialogs are not built: the user is told, nothing opens.
        WindowFixture fixture;
        ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("Das Werkzeug %1 ist in dieser Version noch nicht verfügbar").arg(dialog));
        QCOMPARE(route(*fixture.window, quint16(id)), 1);
        QVERIFY(fixture.logged(QStringLiteral("Aufruf_von_Tools: Druckwerkzeug %1, Kennzeichen 0x%2").arg(dialog).arg(flags, 0, 16)));
        QVERIFY(!GetFensterStack(1)->GetTop());
    }

    // Each tool group over the form set: which page opens in which frame,
    // with which title, and what the dialog below it saw.
    void toolDialogsOpenTheirPage_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("person");
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("statusbar");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("savedBelow");
        QTest::newRow("framed, taxpayer") << 9232 << 0 << "T[M]\\A" << 1 << false << "Werkzeug A" << 1;
        QTest::newRow("framed, spouse") << 9232 << 2 << "T[F]\\A" << 1 << false << "Werkzeug A (Ehegatte)" << 1;
        QTest::newRow("assessment entry, person ignored") << 9736 << 2 << "T[M]\\B" << 1 << false
                                                         << "Papierbescheid eingeben" << 0;
        QTest::newRow("print-style") << 9424 << 0 << "T[M]\\P" << 3 << true << "Druckwerkzeug" << 0;
        QTest::newRow("9632 opens 9424") << 9632 << 0 << "T[M]\\P" << 3 << true << "Druckwerkzeug" << 0;
    }
    void toolDialogsOpenTheirPage()
    {
        QFETCH(int, id);
        QFETCH(int, person);
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(bool, statusbar);
        QFETCH(QString, title);
        QFETCH(int, savedBelow);
        ToolFixture fixture;
        CountingDialog below;
        GetFensterStack(1)->push(&below);
        SeenFrame seen;
        ScriptGuard script;
        expectFrame(script, seen);
        QCOMPARE(route(*fixture.window, quint16(id), person), 1);
        QVERIFY(script.verify());
        QCOMPARE(seen.path, path);
        QCOMPARE(seen.mode, mode);
        QCOMPARE(seen.statusbar, statusbar);
        QCOMPARE(seen.title, title);
        QVERIFY(seen.modal);
        QCOMPARE(below.saved, savedBelow);
        // The frame is gone, the dialog below is on top again and the
        // factory's settings are back.
        QTRY_VERIFY_WITH_TIMEOUT(!kxDlgInfoFrame::getTopDlgInfoFrame(), 10000);
        QCOMPARE(GetFensterStack(1)->GetTop(), static_cast<QWidget*>(&below));
        QCOMPARE(kxDialogFactory::defaultWindowMode(), 0);
        QVERIFY(kxDialogFactory::dlgFrameWithStatusbar());
    }

    // A tool our form set has no page for: the user is told which, and
    // nothing changes (the dialog below is neither saved nor closed).
    void toolWithoutPageTellsAndChangesNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("named");
        QTest::newRow("framed") << 9240 << 9240;
        QTest::newRow("assessment, spouse") << 9776 << 9776;
        QTest::newRow("print-style") << 9264 << 9264;
        QTest::newRow("root dialog") << 9112 << 9112;
    }
    void toolWithoutPageTellsAndChangesNothing()
    {
        QFETCH(int, id);
        QFETCH(int, named);
        ToolFixture fixture;
        // 9112 has a page in the fixture's set; the shipped set has none.
        FormSchema::install(nullptr);
        CountingDialog below;
        GetFensterStack(1)->push(&below);
        ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("Das Werkzeug %1 ist in dieser Version noch nicht verfügbar").arg(named));
        QCOMPARE(route(*fixture.window, quint16(id)), 1);
        QVERIFY(script.verify());
        QCOMPARE(below.saved, 0);
        QCOMPARE(GetFensterStack(1)->GetTop(), static_cast<QWidget*>(&below));
        QVERIFY(!kxDlgInfoFrame::getTopDlgInfoFrame());
    }

    // The page of a framed tool is not in the navigation of the mode in
    // force (the assessment entry in a VAT return): nothing opens, the
    // dialog below is neither saved nor closed, the case gets no table.
    void framedToolOutsideTheNavigationOpensNothing_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("framed") << 9232;
        QTest::newRow("assessment entry") << 9736;
    }
    void framedToolOutsideTheNavigationOpensNothing()
    {
        QFETCH(int, id);
        ToolFixture fixture;
        fixture.tree.clear();
        CountingDialog below;
        GetFensterStack(1)->push(&below);
        ScriptGuard script;
        QCOMPARE(route(*fixture.window, quint16(id)), 1);
        QVERIFY(script.verify());
        QCOMPARE(below.saved, 0);
        QCOMPARE(GetFensterStack(1)->GetTop(), static_cast<QWidget*>(&below));
        QVERIFY(!kxDlgInfoFrame::getTopDlgInfoFrame());
        QVERIFY(fixture.steuer());
        QVERIFY(!fixture.steuer()->GetDB(Bds003_::pfad(1), false, true, false, false));
    }

    // The root dialog of a tool with a page: every dialog closed, its page
    // opened in the dialog area.
    void rootDialogOpensItsPage()
    {
        ToolFixture fixture;
        CountingDialog below;
        GetFensterStack(1)->push(&below);
        QCOMPARE(route(*fixture.window, 9112), 1);
        auto* top = qobject_cast<kxDlgPathDialog*>(GetFensterStack(1)->GetTop());
        QVERIFY(top);
        QCOMPARE(top->dlgPath(), QStringLiteral("T[M]\\R"));
        QVERIFY(!kxDlgInfoFrame::getTopDlgInfoFrame());
    }

    // A tool entry of the form set must name a node of the set.
    void toolOfAnUnknownNodeIsRefused()
    {
        const auto read = FormSchema::fromJson(R"({"format":"quon-formulare","version":1,"nodes":[{"path":"T[M]","title":"T"}],
            "tools":[{"id":9232,"title":"A","node":"X[M]"}]})");
        QVERIFY(!read.schema);
        QVERIFY2(read.error.contains(QStringLiteral("tools[0]")), qPrintable(read.error));
    }

    void rootDialogOfAMissingNodeOpensNothing()
    {
        WindowFixture fixture;
        CountingDialog top;
        GetFensterStack(1)->push(&top);
        QCOMPARE(route(*fixture.window, 9248), 1);  // every dialog closed, no tree: nothing opened
        QVERIFY(!GetFensterStack(1)->GetTop());
    }

    void idsOfOthersAnswerZero_data()
    {
        QTest::addColumn<int>("id");
        for (int id : {4096, 9000, 9120, 12384, 19464, 19721, 24575})
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }
    void idsOfOthersAnswerZero()
    {
        QFETCH(int, id);
        WindowFixture fixture;
        QCOMPARE(ToolRouting::groupOf(quint16(id)), ToolRouting::Group::None);
        QCOMPARE(route(*fixture.window, quint16(id)), 0);
        QVERIFY(!kltPlausilistenFlyout::instance());
    }
};

QUON_TEST(TestToolRouter)
#include "tst_toolrouter.moc"
