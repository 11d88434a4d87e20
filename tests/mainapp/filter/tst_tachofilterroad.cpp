// Two users' roads from the program's own start-up. The tacho: the sample
// case opened, its computation remembered ("kxTachoMerken"), the taxpayer's
// gross wage raised by 1,000 €, Extras > "Steuertacho" (3022) opens the
// flyout with the original, the what-if value and the difference of the
// worked example (docs/taxcalc.md: -329,16 €); its start button posts 3020
// and the what-if mode is on. The theme filter: Extras > "Themen auswählen"
// (1350), "Alles einblenden", then "Renten" switched off and accepted: the navigation drops the
// topic; saved and opened again it stays dropped and the protocol holds the
// mask. The flyout and the dialog are saved as pictures (QUON_SCREENSHOT
// names the folder).
#include <mainapp/commands/commandids.h>
#include <mainapp/filter/themefilter.h>
#include <mainapp/modes/modedecisions.h>
#include <platform/gui/kltoverviewpage.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <platform/widgets/kltpopupflyout.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

QString labelText(QWidget* in, const QString& name)
{
    auto* l = in ? in->findChild<QLabel*>(name) : nullptr;
    return l ? l->text() : QStringLiteral("<fehlt>");
}

void shoot(QWidget* w, const QString& name)
{
    const QString folder = qEnvironmentVariable("QUON_SCREENSHOT");
    if (!folder.isEmpty() && w)
        w->grab().save(QDir(folder).filePath(name));
}

// The node ids of the topic's nodes the navigation holds.
bool naviShowsPath(kxQvkMainWindow* w, const QString& path)
{
    auto* view = qobject_cast<kxNaviView*>(w->mainNaviView());
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!view || !tree)
        return false;
    const QList<int> shown = view->shownNodeIds();
    for (const kxNaviNode& n : tree->nodes())
        if (n.path == path && shown.contains(n.id))
            return true;
    return false;
}

QString copySample(QuonFixture& fixture)
{
    const QString file = fixture.dir.filePath(QStringLiteral("musterfall.quon"));
    copySampleCase(file);
    return file;
}

void openFromStartCenter(ProgramRun& run)
{
    run.then([&run] { run.check(clickChild(startCenter(), QStringLiteral("Öffnen")), QStringLiteral("Knopf Öffnen")); })
        .then([&run] {
            run.check(clickChild(openDialog(), QStringLiteral("Computer durchsuchen")),
                      QStringLiteral("Computer durchsuchen"));
        })
        .then([] {});
}

} // namespace

class TestTachoFilterRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        QFile::remove(kxQvkMainWindow::planspielTempFile());
    }
    void cleanup() { QFile::remove(kxQvkMainWindow::planspielTempFile()); }

    void tachoComparesWithTheRememberedComputation()
    {
        QuonFixture fixture;
        const QString file = copySample(fixture);
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        ProgramRun run;
        openFromStartCenter(run);
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               run.check(QMetaObject::invokeMethod(w, "specialAction", Q_ARG(QString, QStringLiteral("kxTachoMerken"))),
                         QStringLiteral("kxTachoMerken"));
               run.check(kx_getGemerkteSteuerberechnung(ProjektIndex::activeIndex()) != nullptr,
                         QStringLiteral("Berechnung gemerkt"));
               Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
               Variable* wage = s->getVar(QStringLiteral("Bruttoarbeitslohn"), QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"));
               run.check(wage != nullptr, QStringLiteral("Bruttoarbeitslohn im Musterfall"));
               if (wage)
                   wage->setValue(DatenTyp(EuroType::fromCents(4335000)));
               w->updateSteuerData();
               run.check(triggerMenu(w, cmd::PlanspielUmschalten), QStringLiteral("Extras > Steuertacho"));
           })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                auto* flyout = w->findChild<KLT::Flyout*>(QStringLiteral("TachoFlyout"));
                run.check(flyout && flyout->isVisible(), QStringLiteral("TachoFlyout offen"));
                auto* page = flyout ? flyout->findChild<KltServices::KltOverviewPage*>() : nullptr;
                run.check(labelText(page, QStringLiteral("label_comp_original")).contains(QStringLiteral("Original")),
                          QStringLiteral("Spalte Original"));
                run.check(labelText(page, QStringLiteral("label_comp_aktuell")).contains(QStringLiteral("Planspiel")),
                          QStringLiteral("Spalte Planspiel: ") + labelText(page, QStringLiteral("label_comp_aktuell")));
                run.check(labelText(page, QStringLiteral("label_comp_diff")).contains(QStringLiteral("Differenz")),
                          QStringLiteral("Spalte Differenz"));
                const QString diff = labelText(page, QStringLiteral("label_erg_diff"));
                run.check(diff.contains(QStringLiteral("-329,16")), QStringLiteral("Differenz -329,16: ") + diff);
                run.check(labelText(page, QStringLiteral("label_erg_original")).contains(QStringLiteral("-7.464,34")),
                          QStringLiteral("Original -7.464,34: ") + labelText(page, QStringLiteral("label_erg_original")));
                shoot(flyout, QStringLiteral("tachoflyout.png"));
                shoot(w, QStringLiteral("hauptfenster.png"));
                auto* tachoButton = w->findChild<QPushButton*>(QStringLiteral("SteuerTachoButton"));
                run.check(tachoButton && tachoButton->isVisible(), QStringLiteral("SteuerTachoButton in der Infospalte"));
                run.check(clickChild(flyout, QStringLiteral("planspielAnButton")), QStringLiteral("Planspielmodus einschalten"));
            })
            .then([] {})
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(w->isPlanspielModus(), QStringLiteral("Planspielmodus an"));
                run.check(kxOptionsGlobal::getBoolOption(QStringLiteral("PlanspielModus"), QString()),
                          QStringLiteral("Option PlanspielModus"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
    }

    void themeFilterHidesATopicAcrossSaveAndReopen()
    {
        QuonFixture fixture;
        const QString file = copySample(fixture);
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::Dialog).title(QStringLiteral("Themen auswählen")).onDialog([](QDialog* d) {
            auto* dialog = qobject_cast<KLT::ThemeFilter*>(d);
            auto* row = dialog ? dialog->findChild<KLT::ThemeFilterEntryView*>(QStringLiteral("themeRow_RE")) : nullptr;
            if (!row || !row->switchButton()->isEnabled())
                return 0;
            dialog->selectAll();
            row->switchButton()->click();
            shoot(dialog, QStringLiteral("themenfilter.png"));
            dialog->okClicked();
            return dialog->result();
        });
        ProgramRun run;
        openFromStartCenter(run);
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               // The sample's own topics need not include pensions; the user shows all first.
               run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("Musterfall geöffnet"));
               KLT::global::PostQtWmCommand(*w, 1350, 0u);
           })
            .then([] {})
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(!naviShowsPath(w, QStringLiteral("RE[M]")), QStringLiteral("Renten ausgeblendet"));
                run.check(naviShowsPath(w, QStringLiteral("AN[M]")), QStringLiteral("Arbeitnehmer eingeblendet"));
                run.check(naviShowsPath(w, QStringLiteral("KAP[M]")), QStringLiteral("Kapitalvermögen eingeblendet"));
                run.check(triggerMenu(w, cmd::Save), QStringLiteral("Datei > Speichern"));
            })
            .then([] {})
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(w->openCaseFile(file, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                          QStringLiteral("wieder geöffnet"));
            })
            .then([] {})
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                const quint32 mask = kxTaxFilters::mainFilter(ProjektIndex::activeIndex());
                run.check((mask & 0x800u) == 0 && (mask & 0x1u) != 0,
                          QStringLiteral("Hauptfilter ohne Renten: ") + QString::number(mask, 16));
                run.check(!naviShowsPath(w, QStringLiteral("RE[M]")), QStringLiteral("Renten bleiben ausgeblendet"));
                const Protokoll_::Entry* entry = GetSteuerPtr(ProjektIndex::activeIndex())->protokoll().last(903);
                run.check(entry && entry->nummer == 2019 && entry->text == QString::number(mask),
                          QStringLiteral("Protokoll 903/2019 mit der Maske: ")
                              + (entry ? entry->text : QStringLiteral("<keins>")));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
    }
};

QUON_TEST(TestTachoFilterRoad)
#include "tst_tachofilterroad.moc"
