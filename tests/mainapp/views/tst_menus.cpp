#include <mainapp/kxqvkmainwindow.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <platform/gui/kxwmcommand.h>
#include <platform/widgets/ribbon.h>

#include <QAction>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

void setComponent(const char* name, bool on)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(on ? 1 : 0), QLatin1String(name),
                                                   QStringLiteral("Components"));
}

kxQvkMainWindow::CashBookState g_book;
kxQvkMainWindow::CashBookState book()
{
    return g_book;
}

// Records the command ids that reach the window.
class CommandWindow : public kxQvkMainWindow
{
public:
    CommandWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}
    QList<int> ids;
    int command(kxCommandEvt* event) override
    {
        ids << event->getCommandId();
        return 1;
    }
};

} // namespace

class TestMenus : public QObject
{
    Q_OBJECT
private slots:
    void surfacesFollowTheComponents_data()
    {
        QTest::addColumn<bool>("ribbon");
        QTest::addColumn<bool>("menue");
        QTest::addColumn<bool>("toolbar");
        QTest::addColumn<bool>("hasMenuBar");
        QTest::addColumn<bool>("hasToolbar1");
        QTest::newRow("classic") << false << false << false << true << true;
        QTest::newRow("ribbon alone: no menu bar, toolbar left alone") << true << false << false << false << false;
        QTest::newRow("ribbon with menu") << true << true << false << true << false;
        QTest::newRow("ribbon as toolbar view") << true << false << true << false << false;
    }
    void surfacesFollowTheComponents()
    {
        QFETCH(bool, ribbon);
        QFETCH(bool, menue);
        QFETCH(bool, toolbar);
        QFETCH(bool, hasMenuBar);
        QFETCH(bool, hasToolbar1);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", ribbon);
        setComponent("COMPONENTSDB_OPTION_FEAT_MENUE", menue);
        setComponent("COMPONENTSDB_OPTION_FEAT_TOOLBAR", toolbar);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.buildMenu();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(window.menuWidget() != nullptr, hasMenuBar);
        QCOMPARE(window.findChild<kxToolBar*>(QStringLiteral("toolbar1")) != nullptr, hasToolbar1);
        QCOMPARE(window.ribbon() != nullptr, ribbon);
        if (ribbon) {
            QVERIFY(window.ribbon()->tabCount() >= 2);
            QCOMPARE(window.ribbon()->tabTitle(0), QStringLiteral("Start"));
            QCOMPARE(window.ribbon()->groupTitles(0), (QStringList{"Datei", "Drucken"}));
            QCOMPARE(window.ribbon()->isToolbarView(), toolbar);
        }
    }

    void entriesPostTheirCommandIds()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        setComponent("COMPONENTSDB_OPTION_FEAT_RIBBON", true);
        setComponent("COMPONENTSDB_OPTION_FEAT_MENUE", true);
        CommandWindow window;
        window.buildMenu();
        window.findChild<QAction*>(QStringLiteral("menu_8800"))->trigger();
        window.ribbon()->button(3063)->click();
        QVERIFY(window.ids.isEmpty());  // posted, not sent
        QCoreApplication::sendPostedEvents(&window);
        QCOMPARE(window.ids, (QList<int>{8800, 3063}));
    }

    void entriesFollowTheProgramMode_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<bool>("sibling");
        QTest::addColumn<bool>("planspiel");
        QTest::addColumn<bool>("computation");
        QTest::addColumn<bool>("yearEnd");
        QTest::newRow("income tax") << 0x1u << false << true << true << false;
        QTest::newRow("income tax, sibling build") << 0x1u << true << false << true << false;
        QTest::newRow("income-surplus accounting") << 0x200u << false << false << false << true;
    }
    void entriesFollowTheProgramMode()
    {
        QFETCH(quint32, mode);
        QFETCH(bool, sibling);
        QFETCH(bool, planspiel);
        QFETCH(bool, computation);
        QFETCH(bool, yearEnd);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(mode);
        GlobalInst::instance().setFENKOVersion(sibling);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.buildMenu();
        QCOMPARE(window.findChild<QAction*>(QStringLiteral("menu_3020")) != nullptr, planspiel);
        QCOMPARE(window.findChild<QAction*>(QStringLiteral("menu_8800")) != nullptr, computation);
        QCOMPARE(window.findChild<QAction*>(QStringLiteral("menu_1216")) != nullptr, yearEnd);
        QVERIFY(window.findChild<QAction*>(QStringLiteral("actionBeenden")));
    }

    void caseDependentActions_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<int>("freibetrag");
        QTest::addColumn<bool>("bookExists");
        QTest::addColumn<QString>("chart");
        QTest::addColumn<int>("closed");
        QTest::addColumn<bool>("kasse");
        QTest::addColumn<bool>("eurForm");
        QTest::addColumn<bool>("show2010");
        QTest::addColumn<bool>("show1216");
        QTest::addColumn<bool>("show1238");
        const quint32 eur = 0x80000 | 0x8000000;
        QTest::newRow("declaration, uniform") << 0x8u << 0x80u << 2 << false << "" << 0 << false << false << true
                                              << true << true;
        QTest::newRow("declaration, separate") << 0x8u << 0x80u << 3 << false << "" << 0 << false << false
                                               << false << true << true;
        QTest::newRow("cash book open, form component")
            << 0x200u << eur << 0 << true << "SKR03" << 0 << false << true << true << true << true;
        QTest::newRow("after the year-end closing")
            << 0x200u << eur << 0 << true << "SKR03" << 1 << false << true << true << false << true;
        QTest::newRow("unnamed chart hides both")
            << 0x200u << eur << 0 << true << "" << 0 << false << true << true << false << false;
        QTest::newRow("no cash book hides both")
            << 0x200u << eur << 0 << false << "SKR03" << 0 << false << true << true << false << false;
        QTest::newRow("cash-book component hides the closing")
            << 0x200u << eur << 0 << true << "SKR03" << 0 << true << true << true << false << true;
        QTest::newRow("no form component") << 0x200u << eur << 0 << true << "SKR03" << 0 << false << false << true
                                           << true << false;
    }
    void caseDependentActions()
    {
        QFETCH(quint32, mode);
        QFETCH(quint32, flags);
        QFETCH(int, freibetrag);
        QFETCH(bool, bookExists);
        QFETCH(QString, chart);
        QFETCH(int, closed);
        QFETCH(bool, kasse);
        QFETCH(bool, eurForm);
        QFETCH(bool, show2010);
        QFETCH(bool, show1216);
        QFETCH(bool, show1238);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(mode);
        GlobalInst::instance().SetWelcherFreibetrag(freibetrag);
        setComponent("COMPONENTSDB_OPTION_COMP_EUR_KASSE", kasse);
        setComponent("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_EUR", eurForm);
        setComponent("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_UST", false);
        setComponent("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_GST", false);
        g_book = {bookExists, chart, closed, false};
        kxQvkMainWindow::setCashBookHook(&book);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.initToolbar(0, 0);
        window.toolbarFlags().setFlag(flags, 0);
        window.updateToolbar();
        kxToolBar* bar = window.getToolbar(1, 0);
        for (auto [id, shown] : {std::pair<int, bool>{2010, show2010}, {1216, show1216}, {1238, show1238}}) {
            QAction* action = bar->getAction(quint16(id));
            QVERIFY(action);
            QVERIFY2(action->isVisible() == shown, qPrintable(QString::number(id)));
            QCOMPARE(action->isEnabled(), action->isVisible());
        }
        kxQvkMainWindow::setCashBookHook(nullptr);
    }

    void siblingFormEntryKeepsAnInstalledToolbar()
    {
        QuonFixture fixture;
        GlobalInst::instance().setFENKOVersion(true);
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Formularerfassung"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.initToolbar(0, 1);
        QAction* marker = window.getToolbar(1, 0)->getAction(3406);
        QVERIFY(marker);
        window.updateToolbar();
        QCOMPARE(window.getToolbar(1, 0)->getAction(3406), marker);
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Formularerfassung"));
        window.updateToolbar();
        QVERIFY(!window.getToolbar(1, 0)->getAction(3406));
        QVERIFY(window.getToolbar(1, 0)->getAction(3063));
    }
};

QUON_TEST(TestMenus)
#include "tst_menus.moc"
