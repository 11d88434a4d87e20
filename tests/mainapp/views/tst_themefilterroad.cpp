// The theme filter of a case in the navigation, from the program's own
// start-up: a case with a child and wages, whose file selects the children
// and employment topics, opens; the navigation shows those topics and no
// rental topic; once the rental bit is set and the view rebuilt, the rental
// topic shows. The assistant functions answer from the same filter.
#include <mainapp/modes/modedecisions.h>
#include <platform/casefile/casefile.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserexpression.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <services/finance/core/zorvaneplugin.h>
#include <steuer/assfunc.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

QString writeFamily(const QString& path)
{
    return WrittenCase::write(path,
                              {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                               {"Aa_[M]\\Aa0001_", "aa1_Name", QStringLiteral("Muster")},
                               {"Ki_[M]\\Ki0000_\\Ki0001_{1}", "ki1_Vorname", QStringLiteral("Lina")},
                               {"Ad_[M]\\Sts0000_\\Sts0003_", "Bruttoarbeitslohn", EuroType::fromCents(4235000)}},
                              0x2000 | 0x1); // children and employment
}


QString execute(const QString& expression)
{
    int type = 0;
    return kx_execute(expression, nullptr, type, false);
}

} // namespace

class TestThemeFilterRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void childAndWagesThenRental()
    {
        QuonFixture fixture;
        const QString file = writeFamily(fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon")));
        QStringList before, after;
        QString mainFilter, inactive, rentalNode, bankingPlugin;
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        ProgramRun run;
        run.then([&] {
               // The hook reaches the factory's banking plug-in once a road has
               // put it there (the import does so through instance()).
               KLT::ZorvanePlugin* plugin = KLT::ZorvanePlugin::instance();
               bankingPlugin = assiHooks().zorvanePlugin && getZorvanePlugin(0) == plugin ? QStringLiteral("da")
                                                                                          : QStringLiteral("fehlt");
               runCommand(3061);
           })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("Fall geöffnet"));
                before = shownNaviEntries(w);
                mainFilter = execute(QStringLiteral("isMainFilter(KI)"));
                inactive = execute(QStringLiteral("countInactiveFilterEntries()"));
                w->window()->resize(1000, 640);
                const QString shot = qEnvironmentVariable("QUON_THEMEFILTER_SCREENSHOT");
                if (!shot.isEmpty())
                    w->window()->grab().save(shot + QStringLiteral("-vorher.png"));
                // The user selects rental income.
                const ProjektIndex active = ProjektIndex::activeIndex();
                kxTaxFilters::setMainFilter(active, kxTaxFilters::mainFilter(active) | 0x100);
                w->rebuildNaviView();
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                after = shownNaviEntries(w);
                rentalNode = execute(QStringLiteral("isFilterNode(5632)"));
                const QString shot = qEnvironmentVariable("QUON_THEMEFILTER_SCREENSHOT");
                if (!shot.isEmpty())
                    w->window()->grab().save(shot + QStringLiteral("-nachher.png"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        const QString shownBefore = before.join(QLatin1Char('|'));
        QVERIFY2(before.contains(QStringLiteral("Kinder")), qPrintable(shownBefore));
        QVERIFY2(before.contains(QStringLiteral("Kind 1: Lina")), qPrintable(shownBefore));
        QVERIFY2(before.contains(QStringLiteral("Arbeitnehmer")), qPrintable(shownBefore));
        QVERIFY2(before.contains(QStringLiteral("Lohnsteuerbescheinigung")), qPrintable(shownBefore));
        // The tips pages carry the topic titles too; the topic itself is the
        // one more row the rental bit brings.
        const int rentalRows = before.count(QStringLiteral("Vermietung und Verpachtung"));
        QVERIFY2(!before.contains(QStringLiteral("Einkünfte aus Vermietung")), qPrintable(shownBefore));
        QVERIFY2(before.contains(QStringLiteral("Steuerpflichtige Person")), qPrintable(shownBefore));
        QCOMPARE(mainFilter, QStringLiteral("1"));
        QCOMPARE(inactive, QStringLiteral("22")); // 24 topics, two selected
        QCOMPARE(bankingPlugin, QStringLiteral("da"));

        const QString shownAfter = after.join(QLatin1Char('|'));
        QVERIFY2(after.count(QStringLiteral("Vermietung und Verpachtung")) == rentalRows + 1, qPrintable(shownAfter));
        QVERIFY2(after.contains(QStringLiteral("Kinder")), qPrintable(shownAfter));
        QCOMPARE(rentalNode, QStringLiteral("1"));
    }
};

QUON_TEST(TestThemeFilterRoad)
#include "tst_themefilterroad.moc"
