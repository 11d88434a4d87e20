// Every conditional entry of the menu table and every conditional ribbon
// control, from the program's start-up: the entries are taken from the
// table and grouped by their condition; for each condition a case where it
// does not hold hides them on the menu and the ribbon, a case where it
// holds shows and enables them, and each then opens something when the
// user triggers it: a question, a window, a page, a flyout or the state it
// names; an entry on the menu and the ribbon is triggered from both.
// Whatever opens is answered by cancelling it. No entry answers
// "noch nicht verfügbar" unless the program's table of unbuilt functions
// lists its command.
#include <mainapp/commands/commandavailability.h>
#include <mainapp/window/menuroads.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/ribbon.h>
#include <services/musterbriefe/briefbogen.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QFile>
#include <QMap>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTabWidget>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
using namespace QuonProgramRun;

namespace {

// The entries of the table with a condition, the ribbon's conditional
// controls among them.
QList<MenuRoads::Road> conditionalRoads()
{
    QList<MenuRoads::Road> roads;
    for (const MenuRoads::Road& r : MenuRoads::entries() + MenuRoads::controls())
        if (r.conditional)
            roads << r;
    return roads;
}

bool isControl(const MenuRoads::Road& r)
{
    for (const MenuRoads::Road& c : MenuRoads::controls())
        if (c.objectName == r.objectName)
            return true;
    return false;
}

// The menu entry of the road, its menu opened first (it refreshes its
// conditional entries then); null without a menu entry.
QAction* menuEntry(const MenuRoads::Road& r)
{
    if (isControl(r) || !r.onMenu)
        return nullptr;
    QAction* a = mainWindow()->findChild<QAction*>(r.objectName);
    if (!a)
        return nullptr;
    for (QWidget* holder : a->associatedWidgets())
        if (auto* menu = qobject_cast<QMenu*>(holder))
            emit menu->aboutToShow();
    return a;
}

// The ribbon's control of the road, its tab opened as the user opens it.
QToolButton* ribbonControl(const MenuRoads::Road& r)
{
    kxRibbon* ribbon = mainWindow()->findChild<kxRibbon*>();
    if (!ribbon || (!isControl(r) && !r.onRibbon))
        return nullptr;
    const QString name = isControl(r) ? r.objectName : QStringLiteral("ribbon_") + r.objectName.mid(5);
    QToolButton* control = ribbon->findChild<QToolButton*>(name);
    if (!control)
        return nullptr;
    QTabWidget* tabs = ribbon->tabs();
    for (int t = 0; t < tabs->count(); ++t)
        if (tabs->widget(t)->isAncestorOf(control)) {
            tabs->setCurrentIndex(t == 0 ? qMin(1, tabs->count() - 1) : 0);
            tabs->setCurrentIndex(t);
        }
    return control;
}

// ---- the cases and states that make a condition hold or not

FilePropertiesDict withProperty(const char* key, const QString& value)
{
    FilePropertiesDict p;
    p.insert(QString::fromLatin1(key), DatenTyp(value));
    return p;
}

QString single(const QString& path, const FilePropertiesDict& p = FilePropertiesDict())
{
    return WrittenCase::write(path, {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                                     {"Aa_[M]\\Aa0001_", "aa1_Familienstand", 0}},
                              Steuer::KeinThemenfilter, p);
}

QString couple(const QString& path, const FilePropertiesDict& p = FilePropertiesDict())
{
    return WrittenCase::write(path, {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                                     {"Aa_[M]\\Aa0001_", "aa1_Familienstand", 1},
                                     {"Aa_[M]\\Aa0001_", "aa1_VerheiratetSeit", QStringLiteral("12.06.2008")},
                                     {"Aa_[M]\\Aa0006_", "aa6_Vorname", QStringLiteral("Eva")}},
                              Steuer::KeinThemenfilter, p);
}

// The case's record of a submission of that kind for the person.
FilePropertiesDict submitted(int vorgang, BesitzerType person)
{
    kltAbgabeDaten r(vorgang, person);
    r.setZeitpunkt(QDateTime(QDate(2019, 4, 2), QTime(9, 0)));
    r.setTicket(QStringLiteral("versand-1"));
    r.setJahr(2018);
    FilePropertiesDict p;
    p.insert(QStringLiteral("AbgabeAbgabeliste"), DatenTyp(QString::fromUtf8(r.toJson())));
    return p;
}

QString withTwoEmployers(const QString& path)
{
    return WrittenCase::write(path, {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                                     {"Aa_[M]\\Aa0001_", "aa1_Familienstand", 0},
                                     {"Ad_[M]\\Sts0000_\\Sts0003_", "Bruttoarbeitslohn", EuroType::fromCents(3000000)},
                                     {"Ad_[M]\\Sts0000_\\Sts0003_[1]", "Bruttoarbeitslohn", EuroType::fromCents(300000)}},
                              Steuer::KeinThemenfilter);
}

bool cashBasis(const QString& path, bool withInvoice)
{
    return EurCase::write(path, 2018, {}, [withInvoice](Steuer* steuer, KontoGlobal*) {
        if (!withInvoice)
            return true;
        DatenBase* r = steuer->GetDB(QStringLiteral("Kont_[M]\\Rebu0001_{1}"), true);
        r->getVar(QStringLiteral("re_Nummer"), QString(), true)->setValue(DatenTyp(QStringLiteral("2018-1")));
        r->getVar(QStringLiteral("re_Kunde"), QString(), true)->setValue(DatenTyp(QStringLiteral("Galerie Nord")));
        r->getVar(QStringLiteral("re_Datum"), QString(), true)->setValue(DatenTyp(QDate(2018, 4, 1)));
        r->getVar(QStringLiteral("re_Betrag"), QString(), true)->setValue(DatenTyp(EuroType::fromCents(59500)));
        return true;
    });
}

void setOption(const char* key, const char* dict, const DatenTyp& value)
{
    kxOptionsGlobal::updateOptionDataNotPersistent(value, QString::fromLatin1(key), *dict ? QString::fromLatin1(dict) : QString());
}

// A named entry of the window run from its own menu or ribbon control.
void runEntryNamed(const QString& objectName)
{
    for (const MenuRoads::Road& r : MenuRoads::entries())
        if (r.objectName == objectName) {
            if (QAction* a = menuEntry(r))
                a->trigger();
            else if (QToolButton* b = ribbonControl(r))
                b->click();
            return;
        }
}

bool planspiel() { return mainWindow()->isPlanspielModusActive() != 0; }

bool formViewerShown()
{
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    FormularApp* form = factory ? factory->getFormularApp() : nullptr;
    return form && form->isVisible();
}

// How a condition is made to hold or not: the case is written before the
// program starts (a condition of the program's state has the same case on
// both sides, opened once); the state is made in the running program after
// the case is open, one step a turn of the loop, and made again before each
// entry (an entry may end it).
struct Fixture {
    // The case file for the side; empty: no file could be written.
    std::function<QString(const QString& folder, bool holds)> write;
    QList<std::function<void(bool holds)>> make;
    bool cashBasis = false;
    // Whether the program can be brought to a state where it does not hold.
    bool falseSide = true;
};

QString fileIn(const QString& folder, bool holds)
{
    return folder + (holds ? QStringLiteral("/ja.quon") : QStringLiteral("/nein.quon"));
}

QMap<QString, Fixture> fixtures()
{
    QMap<QString, Fixture> f;
    // A state of the program: one case for both sides.
    const auto singleCase = [](const QString& folder, bool) { return single(folder + QStringLiteral("/fall.quon")); };
    f["withSpouse"].write = [](const QString& folder, bool holds) {
        return holds ? couple(fileIn(folder, true)) : single(fileIn(folder, false));
    };
    f["hasElsterInfo"].write = [](const QString& folder, bool holds) {
        return single(fileIn(folder, holds),
                      holds ? withProperty("AbgabeAbgabeElsterInfo", QStringLiteral("Ihr Bescheid kommt im Mai.")) : FilePropertiesDict());
    };
    f["hasElsterInfoGatte"].write = [](const QString& folder, bool holds) {
        return couple(fileIn(folder, holds), holds ? withProperty("AbgabeAbgabeElsterInfoGatte",
                                                                  QStringLiteral("Der Bescheid der Ehefrau kommt im Juni."))
                                                   : FilePropertiesDict());
    };
    // A submission list of an earlier version (records separated by "#").
    f["hasEarlierSubmissions"].write = [](const QString& folder, bool holds) {
        return couple(fileIn(folder, holds),
                      holds ? withProperty("AbgabeAbgabeliste", QStringLiteral("#alt,1")) : FilePropertiesDict());
    };
    f["sentThroughService"].write = [](const QString& folder, bool holds) {
        return single(fileIn(folder, holds),
                      holds ? submitted(kltAbgabeDaten::VorgangSendedienst, BESITZER_STPFL) : FilePropertiesDict());
    };
    f["sentThroughServiceGatte"].write = [](const QString& folder, bool holds) {
        return couple(fileIn(folder, holds),
                      holds ? submitted(kltAbgabeDaten::VorgangSendedienst, BESITZER_EHEGATTE)
                            : submitted(kltAbgabeDaten::VorgangSendedienst, BESITZER_STPFL));
    };
    f["objectionSent"].write = [](const QString& folder, bool holds) {
        return single(fileIn(folder, holds), holds ? submitted(kltAbgabeDaten::VorgangEinspruchAuthentifiziert, BESITZER_STPFL)
                                                   : FilePropertiesDict());
    };
    f["objectionSentGatte"].write = [](const QString& folder, bool holds) {
        return couple(fileIn(folder, holds), holds ? submitted(kltAbgabeDaten::VorgangEinspruchAuthentifiziert, BESITZER_EHEGATTE)
                                                   : submitted(kltAbgabeDaten::VorgangEinspruchAuthentifiziert, BESITZER_STPFL));
    };
    // Two employers at once: the duty to file.
    f["hasPflichtveranlagung"].write = [](const QString& folder, bool holds) {
        return holds ? withTwoEmployers(fileIn(folder, true)) : single(fileIn(folder, false));
    };
    // The program's year is one the transport has no tariff for.
    f["elsterNotPossible"].write = singleCase;
    f["elsterNotPossible"].make << [](bool holds) { GlobalInst::instance().setSteuerjahr(holds ? 2012 : 2018); };
    f["lotseOn"].write = singleCase;
    f["lotseOn"].make << [](bool holds) { setOption("Lotse", "", DatenTyp(holds ? 1 : 0)); };
    f["lotseOff"].write = singleCase;
    f["lotseOff"].make << [](bool holds) { setOption("Lotse", "", DatenTyp(holds ? 0 : 1)); };
    // The what-if mode begun and ended from its own controls.
    f["planspielOn"].write = singleCase;
    f["planspielOn"].make << [](bool holds) {
        if (planspiel() != holds)
            runEntryNamed(holds ? QStringLiteral("menu_kxPlanspielAn") : QStringLiteral("menu_kxPlanspielAus"));
    };
    f["planspielOff"].write = singleCase;
    f["planspielOff"].make << [](bool holds) {
        if (planspiel() == holds)
            runEntryNamed(holds ? QStringLiteral("menu_kxPlanspielAus") : QStringLiteral("menu_kxPlanspielAn"));
    };
    f["steuerberechnungGemerkt"].write = singleCase;
    f["steuerberechnungGemerkt"].make << [](bool holds) {
        if (holds)
            runEntryNamed(QStringLiteral("menu_kxTachoMerken"));
        else
            setOption("SteuertachoRemember", "", DatenTyp(0));
    };
    f["formViewerMade"].write = singleCase;
    // An open case has the form viewer made at once (it is the first
    // viewer of the case): no case the program opens leaves it unmade.
    f["formViewerMade"].falseSide = false;
    // The checklist of the filing, a page viewer of the case's middle,
    // covers the form viewer; the form entry shows it again.
    f["formViewerHidden"].write = singleCase;
    f["formViewerHidden"].make << [](bool holds) {
        if (holds && formViewerShown())
            runEntryNamed(QStringLiteral("menu_kxabgabecheckliste"));
        else if (!holds && !formViewerShown())
            runEntryNamed(QStringLiteral("menu_switch2FORMandStart"));
    };
    f["withUnpaidInvoices"].cashBasis = true;
    f["withUnpaidInvoices"].write = [](const QString& folder, bool holds) {
        const QString path = folder + (holds ? QStringLiteral("/ja.quoneur") : QStringLiteral("/nein.quoneur"));
        return cashBasis(path, holds) ? path : QString();
    };
    f["withBriefbogen"].write = singleCase;
    f["withBriefbogen"].make << [](bool holds) {
        if (holds) {
            QString error;
            Musterbriefe::writeBriefbogen(false, &error);
        } else {
            QFile::remove(Musterbriefe::briefbogenPath());
        }
    };
    f["withoutBriefbogen"].write = singleCase;
    f["withoutBriefbogen"].make << [](bool holds) {
        QString error;
        if (holds)
            QFile::remove(Musterbriefe::briefbogenPath());
        else
            Musterbriefe::writeBriefbogen(false, &error);
    };
    f["howtoVideoShown"].write = singleCase;
    f["howtoVideoShown"].make << [](bool holds) { setOption("HowtoVideoInNew", "", DatenTyp(holds ? 1 : 0)); };
    // The certificate of the retrieval service set up.
    f["retrievalServiceOffered"].write = singleCase;
    f["retrievalServiceOffered"].make << [](bool holds) {
        setOption("ElsterSigPath", "Printer", DatenTyp(holds ? QStringLiteral("zertifikat.pfx") : QString()));
    };
    f["miravelPresent"].write = singleCase;
    f["miravelPresent"].make << [](bool holds) { setOption("COMPONENTSDB_OPTION_FEAT_MIRAVEL", "Components", DatenTyp(holds ? 1 : 0)); };
    // Nobody logged in after start-up; the program's login to the local service otherwise.
    f["notLoggedIn"].write = singleCase;
    f["notLoggedIn"].make << [](bool holds) {
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        if (holds && cloud->isLoggedIn())
            cloud->logout();
        else if (!holds && !cloud->isLoggedIn())
            kxCloudLoginDialog::ensureLoggedIn(mainWindow());
    };
    return f;
}

// ---- what the user sees after a trigger

struct Snapshot {
    int asked = 0;
    QSet<QWidget*> windows;
    QString page;
    QMap<QString, bool> conditions;
    QPointer<kltCommandLinkFlyout> flyout;
};

QSet<QWidget*> visibleWindows()
{
    QSet<QWidget*> shown;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top != mainWindow() && !qobject_cast<QMenu*>(top) && top->windowType() != Qt::ToolTip)
            shown << top;
    return shown;
}

QString topPage()
{
    kxFensterStack* stack = GetFensterStack(1);
    QWidget* top = stack ? stack->GetTop() : nullptr;
    return top ? top->property("dlgPath").toString() : QString();
}

Snapshot snapshot(const Interaction::ScriptGuard& script)
{
    Snapshot s;
    s.asked = script.asked().size();
    s.windows = visibleWindows();
    s.page = topPage();
    for (const MenuRoads::Road& r : conditionalRoads())
        if (r.holds)
            s.conditions.insert(r.condition, r.holds());
    s.flyout = kltCommandLinkFlyout::lastShown();
    return s;
}

// What opened since the snapshot, one line each.
QStringList opened(const Snapshot& before, const Interaction::ScriptGuard& script)
{
    QStringList seen;
    const QList<Interaction::Question> asked = script.asked();
    for (int i = before.asked; i < asked.size(); ++i)
        seen << QStringLiteral("%1 \"%2\": %3").arg(asked.at(i).kind, asked.at(i).title, asked.at(i).text.left(160));
    for (QWidget* w : visibleWindows())
        if (!before.windows.contains(w))
            seen << QStringLiteral("Fenster %1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    if (topPage() != before.page)
        seen << QStringLiteral("Seite %1").arg(topPage());
    kltCommandLinkFlyout* flyout = kltCommandLinkFlyout::lastShown();
    if (flyout && flyout != before.flyout.data() && flyout->isVisible())
        seen << QStringLiteral("Flyout %1").arg(flyout->listKey());
    for (auto it = before.conditions.cbegin(); it != before.conditions.cend(); ++it)
        for (const MenuRoads::Road& r : conditionalRoads())
            if (r.condition == it.key() && r.holds && r.holds() != it.value()) {
                seen << QStringLiteral("%1 jetzt %2").arg(it.key()).arg(r.holds() ? "wahr" : "falsch");
                break;
            }
    return seen;
}

// What each entry names, to be found in what opened (every fragment). An
// entry added to the table without one fails below with what it opened.
const QMap<QString, QStringList> names = {
    {"menu_3045", {"Fenster kxCalendarDialog \"Terminkalender\""}},
    {"menu_showAbgabeChoiceDialog_2", {"dialog \"Wie möchten Sie die Steuererklärung abgeben?\""}},
    {"menu_showElsterInfo", {"Nachricht(en) der Finanzverwaltung", "Ihr Bescheid kommt im Mai."}},
    {"menu_showElsterInfoGatte", {"Nachricht(en) der Finanzverwaltung", "Der Bescheid der Ehefrau kommt im Juni."}},
    {"menu_showElsterSendeberichtVorjahr_m1", {"Fenster kxDokumentVorschau \"ELSTER-Sendebericht\""}},
    {"menu_showElsterSendeberichtVorjahr_m2", {"Fenster kxDokumentVorschau \"ELSTER-Sendebericht\""}},
    {"menu_showRechnungDetails", {"selection \"Offene Rechnungen\""}},
    {"menu_gotoLastForm", {"formViewerHidden jetzt falsch"}},
    {"menu_switch2SPORSBandLastDLG", {"Fenster kxDlgPathDialog", "Seite AA[M]\\AA0001"}},
    {"menu_interviewStarten", {"lotseOn jetzt wahr"}},
    {"menu_switch2InterviewandLastDLG", {"lotseOn jetzt wahr", "Seite AA[M]\\AA0001"}},
    {"menu_endInterviewandLastDLG", {"lotseOn jetzt falsch", "Seite AA[M]\\AA0001"}},
    {"menu_endInterviewandOptimize", {"lotseOn jetzt falsch", "Seite TRICKS[B]"}},
    {"menu_endInterviewandPrint", {"lotseOn jetzt falsch", "Seite STEUER[M]"}},
    {"menu_kxPlanspielAn", {"planspielOn jetzt wahr"}},
    {"menu_kxPlanspielAus", {"planspielOn jetzt falsch"}},
    {"menu_kxTachoVerwerfen", {"steuerberechnungGemerkt jetzt falsch"}},
    {"menu_showElsterNichtMoeglich", {"message \"ELSTER\"", "kann nicht per ELSTER übermittelt werden"}},
    {"menu_showPflichtveranlagungGruende", {"message \"Abgabepflicht - Rechtliche Grundlagen\"", "mehreren Arbeitgebern"}},
    // The service does not know the fixture's sending: it says so.
    {"menu_checkABAPending_person0", {"message \"Sendedienst\"", "Der Vorgang wurde nicht gefunden."}},
    {"menu_checkABAPending_person1", {"message \"Sendedienst\"", "Der Vorgang wurde nicht gefunden."}},
    {"menu_openastelstereinrichtung", {"dialog \"Datenabruf einrichten\""}},
    // Nor the objection: it says that too.
    {"menu_checkABAEinspruchPending_person0", {"message \"Stand des Einspruchs\"", "kein Einspruch"}},
    {"menu_checkABAEinspruchPending_person1", {"message \"Stand des Einspruchs\"", "kein Einspruch"}},
    {"menu_createBaseDocx", {"message \"Briefbogen\"", "Briefbogen wurde angelegt", "withBriefbogen jetzt wahr"}},
    {"menu_restoreBaseDocx", {"message \"Briefbogen\"", "durch die Vorlage des Programms ersetzt"}},
    {"menu_hideHowtoVideo", {"howtoVideoShown jetzt falsch"}},
    {"TAVIRELANMELDEN", {"Flyout NIMBRA"}},
    {"miravel_sec", {"Flyout MIRAVEL"}},
};

} // namespace

class TestConditionCensus : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void cleanup()
    {
        for (QWidget* w : visibleWindows())
            w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Every conditional road of the table has a name for its condition and
    // a fixture that makes it hold.
    void everyConditionHasAFixture()
    {
        const QMap<QString, Fixture> f = fixtures();
        QStringList missing;
        for (const MenuRoads::Road& r : conditionalRoads()) {
            if (r.condition.isEmpty())
                missing << r.objectName + QStringLiteral(": Bedingung ohne Namen");
            else if (!f.contains(r.condition))
                missing << r.objectName + QStringLiteral(": keine Fixture für ") + r.condition;
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join('\n')));
        QVERIFY(conditionalRoads().size() >= 20);
    }

    void eachConditionShowsAndOpensItsEntries_data()
    {
        QTest::addColumn<QString>("condition");
        QStringList conditions;
        for (const MenuRoads::Road& r : conditionalRoads())
            if (!r.condition.isEmpty() && !conditions.contains(r.condition))
                conditions << r.condition;
        for (const QString& c : conditions)
            QTest::newRow(qPrintable(c)) << c;
    }

    void eachConditionShowsAndOpensItsEntries()
    {
        QFETCH(QString, condition);
        const QMap<QString, Fixture> all = fixtures();
        if (!all.contains(condition))
            QFAIL(qPrintable(QStringLiteral("keine Fixture für ") + condition));
        const Fixture fixture = all.value(condition);
        QList<MenuRoads::Road> group;
        for (const MenuRoads::Road& r : conditionalRoads())
            if (r.condition == condition)
                group << r;
        QuonFixture quon;
        const QString folder = quon.dir.path();
        const QString yes = fixture.write(folder, true);
        const QString no = fixture.write(folder, false);
        QVERIFY(!yes.isEmpty() && !no.isEmpty());
        struct Surfaces {
            DatenTyp ribbon = kxOptionsGlobal::getOptionData(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON"), QStringLiteral("Components"));
            Surfaces() { setOption("COMPONENTSDB_OPTION_FEAT_RIBBON", "Components", DatenTyp(1));
                         setOption("COMPONENTSDB_OPTION_FEAT_MENUE", "Components", DatenTyp(1)); }
            ~Surfaces() { setOption("COMPONENTSDB_OPTION_FEAT_RIBBON", "Components", ribbon); }
        } surfaces;
        // Whatever opens is cancelled and kept for the checks.
        Interaction::ScriptGuard script([](const QString&) {});
        ProgramRun run;
        QStringList problems;
        QMap<QString, QStringList> effects;
        const auto holds = [&] { return group.first().holds(); };
        const auto openCase = [&](const QString& file, bool first) {
            if (fixture.cashBasis && first) {
                EurCase::open(run, file);
            } else if (fixture.cashBasis) {
                run.thenOpenCaseFile(file).thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex())
                                                            && GetSteuerPtr(ProjektIndex::activeIndex())->findDB(QStringLiteral("KONT[M]\\STAMM001")); },
                                                    QStringLiteral("Fall geladen"), [] {});
            } else {
                run.thenOpenCaseFile(file).then([] {});
            }
        };
        const auto make = [&](bool side) {
            for (const auto& step : fixture.make)
                run.then([step, side] { step(side); }).then([] {});
        };
        // Where the condition does not hold: hidden on both surfaces.
        openCase(no, true);
        make(false);
        if (fixture.falseSide)
            run.thenWhen([&] { return !holds(); }, condition + QStringLiteral(" falsch"), [&] {
                for (const MenuRoads::Road& r : group) {
                    QAction* a = menuEntry(r);
                    QToolButton* b = ribbonControl(r);
                    if (a && a->isVisible())
                        problems << r.objectName + QStringLiteral(": im Menü, obwohl die Bedingung nicht gilt");
                    if (b && !b->isHidden())
                        problems << r.objectName + QStringLiteral(": im Ribbon, obwohl die Bedingung nicht gilt");
                }
            });
        // Where it holds: shown and enabled, and each opens something, from
        // its menu entry and from its ribbon control alike (the condition
        // made again before each).
        QStringList triggered;
        if (yes != no)
            openCase(yes, false);
        for (const MenuRoads::Road& r : group) {
            for (const bool fromRibbon : {false, true}) {
                const QString key = fromRibbon ? r.objectName + QStringLiteral(" (Ribbon)") : r.objectName;
                auto before = std::make_shared<Snapshot>();
                auto skipped = std::make_shared<bool>(false);
                make(true);
                run.thenWhen(holds, condition + QStringLiteral(" wahr"), [&, r, before, skipped, fromRibbon, key] {
                        QAction* a = menuEntry(r);
                        QToolButton* b = ribbonControl(r);
                        if (!a && !b) {
                            if (!fromRibbon)
                                problems << r.objectName + QStringLiteral(": weder im Menü noch im Ribbon");
                            *skipped = true;
                            return;
                        }
                        if (a && !(a->isVisible() && a->isEnabled()))
                            problems << r.objectName + QStringLiteral(": im Menü nicht angeboten");
                        if (b && !(!b->isHidden() && b->isEnabled()))
                            problems << r.objectName + QStringLiteral(": im Ribbon nicht angeboten");
                        // This pass's surface: the other one has a pass of its own.
                        if ((fromRibbon && !b) || (!fromRibbon && !a)) {
                            *skipped = true;
                            return;
                        }
                        triggered << key;
                        *before = snapshot(script);
                        KltPlatformApi::LogCapture::clear();
                        if (fromRibbon)
                            b->click();
                        else
                            a->trigger();
                    })
                    .thenWhen([&, before, skipped] { return *skipped || !opened(*before, script).isEmpty(); },
                              key + QStringLiteral(" öffnet etwas"),
                              [&, before, skipped, key] {
                                  if (*skipped)
                                      return;
                                  effects[key] = opened(*before, script);
                                  for (const QString& line : KltPlatformApi::LogCapture::texts())
                                      if (line.contains(QStringLiteral("noch nicht verfügbar")))
                                          effects[key] << line;
                                  for (QWidget* w : visibleWindows())
                                      if (!before->windows.contains(w))
                                          w->close();
                                  if (kltCommandLinkFlyout* flyout = kltCommandLinkFlyout::lastShown())
                                      flyout->close();
                              }, 20000);
            }
        }
        const int code = run.run();
        QFile::remove(Musterbriefe::briefbogenPath());
        for (auto it = effects.cbegin(); it != effects.cend(); ++it)
            qInfo("%s -> %s", qPrintable(it.key()), qPrintable(it.value().join(QStringLiteral(" | "))));
        QCOMPARE(code, StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        // No entry gives up with "noch nicht verfügbar" unless its command is
        // one the program lists as unbuilt; menu entry and ribbon control
        // open the same.
        for (const MenuRoads::Road& r : group) {
            QStringList keys;
            for (const QString& key : {r.objectName, r.objectName + QStringLiteral(" (Ribbon)")})
                if (triggered.contains(key))
                    keys << key;
            QVERIFY2(!keys.isEmpty(), qPrintable(r.objectName + QStringLiteral(" nicht ausgelöst")));
            for (const QString& key : keys) {
                const QString seen = effects.value(key).join('\n');
                QVERIFY2(!seen.isEmpty(), qPrintable(key + QStringLiteral(" öffnet nichts")));
                if (!(r.id && CommandAvailability::unbuilt(r.id)))
                    QVERIFY2(!seen.contains(QStringLiteral("noch nicht verfügbar")), qPrintable(key + ": " + seen));
                const QStringList named = names.value(r.objectName);
                QVERIFY2(!named.isEmpty(), qPrintable(key + QStringLiteral(" ohne Erwartung; geöffnet: ") + seen));
                for (const QString& fragment : named)
                    QVERIFY2(seen.contains(fragment),
                             qPrintable(key + QStringLiteral(": erwartet ") + fragment + QStringLiteral(", geöffnet: ") + seen));
            }
        }
    }
};

QUON_TEST(TestConditionCensus)
#include "tst_conditioncensus.moc"
