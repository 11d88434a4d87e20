// Named special actions of the main window: the name table, the base asked
// first, the start dialog by program mode, a cancelled theme step, the
// submission checklist and the retrieval set-up.
#include <mainapp/kxqvkmainwindow.h>
#include <mainapp/namedactions.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/casefile.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/viewers.h>
#include <platform/services/interactiontest.h>
#include <steuer/assfunc.h>
#include <tests/mainapp/window/windowfixture.h>
#include <tests/support/testmain.h>

#include <QDialog>

#include <QCoreApplication>
#include <QSignalSpy>

namespace {

using namespace KltServices::Interaction;

class PostedCommands : public QObject
{
public:
    QList<int> ids;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != kxCommandEvt::EventType)
            return false;
        ids << static_cast<kxCommandEvt*>(event)->getCommandId();
        return true;
    }
};

// The window as the program's main widget with its factory; the dialogs it
// is asked to open are read from the log (the fixture has no navigation tree).
struct ActionWindow : WindowFixture {
    PostedCommands posted;
    ActionWindow()
    {
        kxCommonApplication::setMainWidget(window.get());
        kxMainWidgetFactory::install(window.get());
        window->installEventFilter(&posted);
    }
    ~ActionWindow()
    {
        kxMainWidgetFactory::uninstall();
        kxCommonApplication::setMainWidget(nullptr);
    }
    void run(const QString& name)
    {
        window->specialAction(name);
        QCoreApplication::sendPostedEvents(window.get());
    }
    QStringList opened() const
    {
        QStringList paths;
        for (const QString& t : KltPlatformApi::LogCapture::texts())
            if (t.startsWith(QLatin1String("openDialogByDlgPath: unbekannter Dialogpfad \"")))
                paths << t.section(QLatin1Char('"'), 1, 1);
        return paths;
    }
};

int optionInt(const char* key, const char* section)
{
    return kxOptionsGlobal::getOptionData(QLatin1String(key), QLatin1String(section)).toInt();
}

bool g_both = false;
bool bothFiled(const ProjektIndex&) { return g_both; }

} // namespace

class TestNamedActions : public QObject
{
    Q_OBJECT
private slots:
    void namesMatchWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("index");
        QTest::newRow("as written") << "gotoLastForm" << 0;
        QTest::newRow("capitals") << "GOTOLASTFORM" << 0;
        QTest::newRow("small letters") << "gotolastform" << 0;
        QTest::newRow("leading blank") << " gotoLastForm" << -1;
        QTest::newRow("trailing blank") << "openpatternletter " << -1;
        QTest::newRow("last") << "OpenPatternLetter" << 37;
        QTest::newRow("not in the table") << "gibtesnicht" << -1;
    }
    void namesMatchWithoutRegardToCase()
    {
        QFETCH(QString, name);
        QFETCH(int, index);
        QCOMPARE(NamedActions::names().size(), 38);
        QCOMPARE(NamedActions::indexOf(name), index);
    }

    // Every name reaches the base first, in the table or not.
    void baseHearsEveryName()
    {
        ActionWindow w;
        QSignalSpy base(w.window.get(), &kxCommonMainWindow::specialActionUnhandled);
        w.run(QStringLiteral("gibtesnicht"));
        w.run(QStringLiteral("interviewStarten"));
        QCOMPARE(base.count(), 2);
        QCOMPARE(w.posted.ids, QList<int>{1412});
    }

    void bearbeitungStartenOpensTheModesStartDialog_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QString>("path");
        QTest::newRow("8") << 0x8u << "GEF_AA[M]\\GEF0001";
        QTest::newRow("8 with other bits") << (0x8u | 0x100u | 0x100000u) << "GEF_AA[M]\\GEF0001";
        QTest::newRow("0x20180") << 0x100u << "KONT[M]\\STAMM001";
        QTest::newRow("0x100000") << 0x100000u << "ZMM_PRIVAT[M]\\ZMM0001(16)";
        QTest::newRow("0x80000") << 0x80000u << "ZMZ[M]\\ZMZ0001[0]";
        QTest::newRow("income tax") << 0x1u << "AA[M]\\AA0001";
    }
    void bearbeitungStartenOpensTheModesStartDialog()
    {
        QFETCH(quint32, mode);
        QFETCH(QString, path);
        ActionWindow w;
        KLT::Project::setCurrentModi(mode);
        w.run(QStringLiteral("bearbeitungStarten"));
        QCOMPARE(w.opened(), QStringList{path});
        QVERIFY(w.posted.ids.isEmpty());
    }

    // The theme step cancelled (the guided mode shows nothing): no dialog, no 1412.
    void cancelledThemeStepOpensNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("bearbeitungStarten") << "bearbeitungStarten";
        QTest::newRow("endInterviewandLastDLG") << "endInterviewandLastDLG";
    }
    void cancelledThemeStepOpensNothing()
    {
        QFETCH(QString, name);
        ActionWindow w;
        KLT::Project::setCurrentModi(0x1);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("Themefilter"), QString());
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("Lotse"), QString());
        w.run(name);
        QVERIFY(w.opened().isEmpty());
        QVERIFY(w.posted.ids.isEmpty());
        // Without the guided mode the theme filter asks; accepted, the action runs.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("Lotse"), QString());
        KltServices::Interaction::ScriptGuard script;
        script.expect(KltServices::Interaction::Kind::Dialog).title(QStringLiteral("Themen auswählen")).onDialog([](QDialog*) {
            return int(QDialog::Accepted);
        });
        w.run(name);
        QVERIFY(script.verify());
        QCOMPARE(w.opened(), QStringList{QStringLiteral("AA[M]\\AA0001")});
    }

    void checklistOptionAndPerson_data()
    {
        QTest::addColumn<int>("abgabeart");
        QTest::addColumn<bool>("both");
        QTest::addColumn<bool>("auswahlStpfl");
        QTest::addColumn<QString>("option");
        QTest::addColumn<int>("person");
        QTest::newRow("paper, one declaration") << 0 << false << true << "Abgabe_DruckCheckListe" << 3;
        QTest::newRow("ELSTER, both filed, taxpayer chosen") << 2 << true << true << "Abgabe_ElsterCheckListe" << 1;
        QTest::newRow("signature, both filed, spouse") << 4 << true << false << "Abgabe_ElsterSignaturCheckListe" << 2;
    }
    void checklistOptionAndPerson()
    {
        QFETCH(int, abgabeart);
        QFETCH(bool, both);
        QFETCH(bool, auswahlStpfl);
        QFETCH(QString, option);
        QFETCH(int, person);
        ActionWindow w;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(abgabeart), QStringLiteral("Abgabeart"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(auswahlStpfl ? 1 : 0), QStringLiteral("AuswahlStpfl"),
                                                       QStringLiteral("Printer"));
        g_both = both;
        assiHooks().beideErklaerungenAbgabe = &bothFiled;
        static int whileOpen = -1;
        static QString key;
        key = option;
        kxViewerRegistry::registerViewer(18, [](ViewControllerBase* c, int kind, QWidget* parent) -> QWidget* {
            whileOpen = kxOptionsGlobal::getOptionData(key, QStringLiteral("Private")).toInt();
            return new FormularApp(c, kind, parent);
        });
        w.run(QStringLiteral("kxabgabecheckliste"));
        assiHooks().beideErklaerungenAbgabe = nullptr;
        QCOMPARE(whileOpen, 1);
        QCOMPARE(kxOptionsGlobal::getOptionData(option, QStringLiteral("Private")).toInt(), 0);
        QCOMPARE(optionInt("FormularApp::doNotUpdatePrinttitles", "Private"), 1);
        auto* viewer = qobject_cast<FormularApp*>(w.window->viewController()->getViewer(18));
        QVERIFY(viewer);
        QCOMPARE(viewer->getLastPages().size(), 1);
        QCOMPARE(viewer->getLastPages().first().getFormNr(), 29999);
        QCOMPARE(int(viewer->getLastPages().first().getBesitzer()), person);
    }

    // "saldovortraegeaendern": the carry-forward balances of the case's cash
    // book asked for cash and bank and stored; without a case nothing happens.
    void carryForwardOfTheCashBook()
    {
        ActionWindow w;
        kx_deleteAllSteuerPtr();
        {
            ScriptGuard none;
            w.run(QStringLiteral("saldovortraegeaendern"));
            QVERIFY(none.asked().isEmpty());
        }
        kx_neuesProjekt(ProjektIndex::activeIndex());
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        QVERIFY(book);
        book->setSteuerjahr(2018);
        ScriptGuard script;
        script.expect(Kind::Input).title(QStringLiteral("Saldovorträge")).text(QStringLiteral("Konto 1000")).answerValue("250,00");
        script.expect(Kind::Input).title(QStringLiteral("Saldovorträge")).text(QStringLiteral("Konto 1200")).answerValue("4.000,50");
        script.expect(Kind::Message).title(QStringLiteral("Saldovorträge")).text(QStringLiteral("4.000,50")).answer(QStringLiteral("OK"));
        w.run(QStringLiteral("saldovortraegeaendern"));
        QVERIFY(script.verify());
        QCOMPARE(book->saldovortraege().value(QStringLiteral("1000")).cents(), 25000);
        QCOMPARE(book->saldovortraege().value(QStringLiteral("1200")).cents(), 400050);
        kx_deleteAllSteuerPtr();
    }

    // The retrieval set-up waits for the electronic filing actions: with the
    // retrieval administration component another notice, never the choice.
    void retrievalSetUpTellsWhatIsMissing_data()
    {
        QTest::addColumn<bool>("miravel");
        QTest::addColumn<QString>("notice");
        QTest::newRow("with the component") << true << "Die Verwaltung der Datenabrufe";
        QTest::newRow("without") << false << "Die Einrichtung des Datenabrufs";
    }
    void retrievalSetUpTellsWhatIsMissing()
    {
        QFETCH(bool, miravel);
        QFETCH(QString, notice);
        ActionWindow w;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(miravel ? 1 : 0),
                                                       QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL"),
                                                       QStringLiteral("Components"));
        ScriptGuard script;
        script.expect(Kind::Message).text(notice + QStringLiteral(" ist in dieser Version noch nicht verfügbar"));
        w.run(QStringLiteral("openvasteinrichtung"));
        QVERIFY(script.verify());
    }

    void showFirstPlausiWithoutDialogDoesNothing()
    {
        ActionWindow w;
        w.window->slot_showFirstPlausi();
        QVERIFY(w.posted.ids.isEmpty());
    }
};

QUON_TEST(TestNamedActions)
#include "tst_namedactions.moc"
