// The navigation of a new and of a reopened case, from the program's own
// start-up: before any value it shows the income topics and the children of
// the insurance page, in the order of the return; it leaves out the pages of
// other modes (VAT, bookkeeping, income-surplus account) and the pages of a
// spouse; adding an employer keeps the opened node and chooses the new one;
// the page shown is the node chosen, however it was opened. A new case of a
// mode with pages of its own (the VAT advance return, the mini-job in a
// private household) shows its own topics and the general pages it needs,
// none of the income-tax return's.
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

kxNaviView* navigation(kxQvkMainWindow* w)
{
    return w ? qobject_cast<kxNaviView*>(w->mainNaviView()) : nullptr;
}


QTreeWidgetItem* itemOf(kxQvkMainWindow* w, const QString& path)
{
    kxNaviView* navi = navigation(w);
    if (!navi)
        return nullptr;
    for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it)
        if (const kxNaviNode* n = navi->nodeById((*it)->data(0, Qt::UserRole).toInt()))
            if (n->path == path)
                return *it;
    return nullptr;
}

QString currentPath(kxQvkMainWindow* w)
{
    kxNaviView* navi = navigation(w);
    QTreeWidgetItem* item = navi ? navi->treeWidget()->currentItem() : nullptr;
    const kxNaviNode* n = item ? navi->nodeById(item->data(0, Qt::UserRole).toInt()) : nullptr;
    return n ? n->path : QString();
}

// What a new case of a single employee must show, and must not.
void checkTopics(const QStringList& shown, const QString& when)
{
    const QString all = when + QStringLiteral(": ") + shown.join(QLatin1Char('|'));
    const QStringList wanted = {
        QStringLiteral("Allgemeine Angaben/Steuerpflichtige Person"),
        QStringLiteral("Arbeitnehmer/Lohnsteuerbescheinigung"),
        QStringLiteral("Kapitalvermögen/Kapitalerträge"),
        QStringLiteral("Vermietung und Verpachtung/Einkünfte aus Vermietung"),
        QStringLiteral("Renten/Renten"),
        QStringLiteral("Versicherungen und Sonderausgaben/Vorsorgeaufwand"),
        QStringLiteral("Versicherungen und Sonderausgaben/Sonderausgaben"),
        QStringLiteral("Steuerberechnung"),
        QStringLiteral("Prüfen und Abgeben"),
    };
    for (const QString& node : wanted)
        QVERIFY2(shown.contains(node), qPrintable(QStringLiteral("fehlt %1 in %2").arg(node, all)));
    const QStringList unwanted = {
        QStringLiteral("Umsatzsteuer"),     QStringLiteral("Buchhaltung"),
        QStringLiteral("Einnahmenüberschussrechnung"), QStringLiteral("Auswertungen"),
        QStringLiteral("Planung"),          QStringLiteral("Gesonderte Feststellung"),
        QStringLiteral("Minijobs im Privathaushalt"), QStringLiteral("Zuzahlungsbefreiung"),
        QStringLiteral("Lohnsteuer-Ermäßigung und Gehaltsrechner"),
        QStringLiteral("Arbeitnehmer (Ehegatte)"), QStringLiteral("Allgemeine Angaben beider Personen"),
        QStringLiteral("Nachbereitung/Lohnsteuerbescheinigung Ehegatte übernehmen"),
    };
    for (const QString& node : unwanted)
        QVERIFY2(!shown.contains(node), qPrintable(QStringLiteral("zu viel %1 in %2").arg(node, all)));
    // The order of the return.
    const QStringList order = {QStringLiteral("Allgemeine Angaben"), QStringLiteral("Arbeitnehmer"),
                               QStringLiteral("Kapitalvermögen"), QStringLiteral("Vermietung und Verpachtung"),
                               QStringLiteral("Versicherungen und Sonderausgaben"),
                               QStringLiteral("Außergewöhnliche Belastungen und Haushalt"),
                               QStringLiteral("Steuerberechnung"), QStringLiteral("Prüfen und Abgeben")};
    for (int i = 1; i < order.size(); ++i)
        QVERIFY2(shown.indexOf(order.at(i - 1)) < shown.indexOf(order.at(i)), qPrintable(all));
}

// The titles of the navigation's top-level entries not hidden.
QStringList shownTopLevel(kxQvkMainWindow* w)
{
    QStringList out;
    kxNaviView* navi = navigation(w);
    for (int i = 0; navi && i < navi->treeWidget()->topLevelItemCount(); ++i)
        if (!navi->treeWidget()->topLevelItem(i)->isHidden())
            out << navi->treeWidget()->topLevelItem(i)->text(0);
    return out;
}

// The top-level topics of the income-tax return, which a return of
// another kind must not show.
const QStringList& incomeTaxTopics()
{
    static const QStringList topics = {
        QStringLiteral("Übersicht"),       QStringLiteral("Vorbereitung"),
        QStringLiteral("Arbeitnehmer"),    QStringLiteral("Kapitalvermögen"),
        QStringLiteral("Vermietung und Verpachtung"), QStringLiteral("Renten"),
        QStringLiteral("Versicherungen und Sonderausgaben"),
        QStringLiteral("Außergewöhnliche Belastungen und Haushalt"),
        QStringLiteral("Nachbereitung"),   QStringLiteral("Steuerberechnung"),
        QStringLiteral("Prüfen und Abgeben"), QStringLiteral("Verwaltung"),
        QStringLiteral("Steuer-Pilot"),
        QStringLiteral("Tipps"),           QStringLiteral("Tipps für Sie"),
        QStringLiteral("Spartricks"),
    };
    return topics;
}

} // namespace

class TestNavigationRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void newCaseShowsItsTopicsAndKeepsTheChosenNode()
    {
        QuonFixture fixture;
        QStringList before, after;
        QString chosenBefore, chosenAfter;
        bool expandedAfter = false;
        ProgramRun run;
        newCaseFromStartCenter(run)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("neuer Fall"),
                      [&] {
                          kxQvkMainWindow* w = mainWindow();
                          before = shownNaviEntries(w, true);
                          w->window()->resize(1000, 700);
                          const QString shot = qEnvironmentVariable("QUON_NAVIGATION_SCREENSHOT");
                          if (!shot.isEmpty())
                              w->window()->grab().save(shot);
                          // The user chooses the wage certificate in the tree.
                          QTreeWidgetItem* item = itemOf(w, QStringLiteral("AN[M]\\STS0003"));
                          run.check(item != nullptr, QStringLiteral("Knoten Lohnsteuerbescheinigung"));
                          if (!item)
                              return;
                          navigation(w)->treeWidget()->setCurrentItem(item);
                          navigation(w)->treeWidget()->itemClicked(item, 0);
                          chosenBefore = currentPath(w);
                      })
            .thenWhen([] { return mainWindow() && shownForm(mainWindow()); }, QStringLiteral("Formular"),
                      [&] {
                          // An employer added in the form.
                          FormularApp* app = shownForm(mainWindow());
                          if (!app)
                              return;
                          app->getFormView()->setCurrentCell(0, 2);
                          app->addButton()->click();
                      })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                after = shownNaviEntries(w, true);
                chosenAfter = currentPath(w);
                QTreeWidgetItem* employee = itemOf(w, QStringLiteral("AN[M]"));
                expandedAfter = employee && employee->isExpanded();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        checkTopics(before, QStringLiteral("neuer Fall"));
        QCOMPARE(chosenBefore, QStringLiteral("AN[M]\\STS0003"));
        QVERIFY2(after.contains(QStringLiteral("Arbeitnehmer/Lohnsteuerbescheinigung/Arbeitgeber 1")),
                 qPrintable(after.join(QLatin1Char('|'))));
        // The employer added is chosen in the navigation, below the opened node.
        QCOMPARE(chosenAfter, chosenBefore + QStringLiteral("{1}"));
        QVERIFY(expandedAfter);
    }

    // The page shown is the one marked in the navigation, whether it was
    // opened by its form's command or as a link opens a node.
    void theShownPageIsTheChosenNode()
    {
        QuonFixture fixture;
        QString byCommand, byLink;
        ProgramRun run;
        newCaseFromStartCenter(run)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr && navigation(mainWindow()); },
                      QStringLiteral("neuer Fall"), [] {})
            .thenCommand(2003)
            .thenWhen([] { return mainWindow() && shownForm(mainWindow()); }, QStringLiteral("Formular"),
                      [&] {
                          byCommand = currentPath(mainWindow());
                          kxNaviView* navi = navigation(mainWindow());
                          const kxNaviNode* person = navi->tree()->findByPath(QStringLiteral("AA[M]\\AA0001"));
                          run.check(person && navi->activateNode(person->id), QStringLiteral("Knoten Person"));
                          byLink = currentPath(mainWindow());
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(byCommand, QStringLiteral("AN[M]\\STS0003"));
        QCOMPARE(byLink, QStringLiteral("AA[M]\\AA0001"));
    }

    // A new case of the mode, begun in the start center as the user begins
    // it: its navigation holds the mode's own topics; the income-tax topics
    // only where the mode is the income-tax return. After a case of another
    // mode, closed through the file menu, the navigation is the new mode's.
    void newCaseOfAModeShowsItsOwnTopics_data()
    {
        QTest::addColumn<quint32>("before");  // the mode of a case begun and closed first, 0 for none
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QStringList>("wanted");  // top-level entries, or "parent/child"
        QTest::addColumn<bool>("incomeTax");
        const QString general = QStringLiteral("Allgemeine Angaben");
        const QStringList master = {general, general + QStringLiteral("/Steuerpflichtige Person"),
                                    general + QStringLiteral("/Finanzamt und Steuernummer"),
                                    general + QStringLiteral("/Bankverbindung")};
        const QStringList income = master + QStringList{general + QStringLiteral("/Kinder"),
                                                         QStringLiteral("Arbeitnehmer/Lohnsteuerbescheinigung"),
                                                         QStringLiteral("Steuerberechnung/Berechnung im Detail")};
        QTest::newRow("Einkommensteuer") << 0u << 0x1u << QStringLiteral("est") << income << true;
        QTest::newRow("Einkommensteuer nach einer Voranmeldung")
            << 0x20000u << 0x1u << QStringLiteral("est-nach-ustva") << income << true;
        QTest::newRow("Umsatzsteuer-Voranmeldung")
            << 0u << 0x20000u << QStringLiteral("ustva")
            << master + QStringList{QStringLiteral("Umsatzsteuer"), QStringLiteral("Umsatzsteuer/Umsatzsteuer-Voranmeldungen"),
                                    QStringLiteral("Buchhaltung")}
            << false;
        QTest::newRow("Minijobs im Privathaushalt nach einer Einkommensteuererklärung")
            << 0x1u << 0x100000u << QStringLiteral("minijob")
            << master + QStringList{QStringLiteral("Minijobs im Privathaushalt"),
                                    QStringLiteral("Minijobs im Privathaushalt/Minijob")}
            << false;
    }
    void newCaseOfAModeShowsItsOwnTopics()
    {
        QFETCH(quint32, before);
        QFETCH(quint32, mode);
        QFETCH(QString, picture);
        QFETCH(QStringList, wanted);
        QFETCH(bool, incomeTax);
        QuonFixture fixture;
        QStringList topLevel, entries;
        ProgramRun run;
        if (before)
            run.thenNewCaseOfMode(StartCenterRules::modeTitle(before))
                .thenWhen(
                    [before] {
                        return GetSteuerPtr(ProjektIndex::activeIndex()) && KLT::Project::isModiActive(before)
                               && !startCenterShown() && shownForm(mainWindow());
                    },
                    QStringLiteral("erster Fall"),
                    [&run] {
                        run.check(chooseMenuEntry(mainWindow(), QStringLiteral("&Datei"), QStringLiteral("S&chließen")),
                                  QStringLiteral("Datei > Schließen"));
                    })
                .thenWhen([] { return startCenterShown(); }, QStringLiteral("Startcenter nach dem Schließen"), [] {});
        run.thenNewCaseOfMode(StartCenterRules::modeTitle(mode))
            .thenWhen(
                [mode] {
                    return GetSteuerPtr(ProjektIndex::activeIndex()) && KLT::Project::isModiActive(mode)
                           && !startCenterShown() && navigation(mainWindow()) && shownForm(mainWindow());
                },
                QStringLiteral("neuer Fall"), [] { mainWindow()->window()->resize(1024, 768); })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                topLevel = shownTopLevel(w);
                entries = shownNaviEntries(w, true);
                const QString dir = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
                if (!dir.isEmpty())
                    w->window()->grab().save(QDir(dir).filePath(QStringLiteral("navigation-%1.png").arg(picture)));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        const QString all = topLevel.join(QLatin1Char('|')) + QStringLiteral(" – ") + entries.join(QLatin1Char('|'));
        for (const QString& entry : wanted)
            QVERIFY2(entries.contains(entry), qPrintable(QStringLiteral("fehlt %1 in %2").arg(entry, all)));
        // The income-tax return's topics: every one in its own case, none in another.
        for (const QString& topic : incomeTaxTopics())
            QVERIFY2(topLevel.contains(topic) == incomeTax,
                     qPrintable(QStringLiteral("%1 %2 in %3").arg(incomeTax ? "fehlt" : "zu viel", topic, all)));
        // Nor, among the general pages, the spouse's and the children's.
        if (!incomeTax)
            for (const QString& page : {QStringLiteral("Ehegatte / Lebenspartner"), QStringLiteral("Kinder")})
                QVERIFY2(!entries.contains(QStringLiteral("Allgemeine Angaben/") + page),
                         qPrintable(QStringLiteral("zu viel %1 in %2").arg(page, all)));
    }

    void reopenedCaseShowsItsTopicsBeforeAnyValue()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon"));
        {
            Steuer fall;
            fall.setModi(0x1);
            fall.setSteuerjahr(2018);
            fall.getVar(QStringLiteral("aa1_Name"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(QStringLiteral("Muster")));
            QString error;
            QCOMPARE(CaseFile::writeCase(file, fall, FilePropertiesDict(), &error), 0);
        }
        QStringList shown;
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        ProgramRun run;
        run.thenCommand(3061)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("Fall offen"),
                      [&] { shown = shownNaviEntries(mainWindow(), true); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        checkTopics(shown, QStringLiteral("geöffneter Fall"));
    }
};

QUON_TEST(TestNavigationRoad)
#include "tst_navigationroad.moc"
