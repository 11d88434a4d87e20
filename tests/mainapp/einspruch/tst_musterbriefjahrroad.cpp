// The sample objection letter names the year of the case, from the program's
// own start-up: a copy of the sample case (income tax 2018) opened, Extras >
// "Musterschreiben..." and the letter "Einspruch gegen den
// Einkommensteuerbescheid" picked in the browser: the letter reads "für 2018"
// and names no other tax year. With a paper assessment typed into the case
// (dated 2.9.2019), the letter names the year and the assessment's date. A
// forecast case of 2019 has no assessment yet: its letter objects to the
// program's year 2018; without a case the sample names that year as a hint.
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/services/interactiontest.h>
#include <services/musterbriefe/patternletter.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QRegularExpression>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

class TestMusterbriefJahrRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void objectionLetterNamesTheCasesYear_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("papierbescheid");
        QTest::addColumn<int>("jahrDesFalls");
        QTest::addColumn<QString>("einleitung");
        // The sample case is a couple's joint return: "wir".
        QTest::newRow("no assessment yet") << "Musterfall" << false << 2018
                                           << "für 2018 vom [Datum des Bescheides] legen wir Einspruch ein";
        QTest::newRow("paper assessment typed in") << "Musterfall" << true << 2018
                                                   << "für 2018 vom 02.09.2019 legen wir Einspruch ein";
        // A forecast of 2019 has no assessment yet: the latest is the program's 2018.
        QTest::newRow("forecast case of 2019") << "Prognose" << false << 2019
                                               << "für 2018 vom [Datum des Bescheides] lege ich Einspruch ein";
        // Without a case the sample names the program's year as a hint.
        QTest::newRow("no case") << "" << false << 0 << "für [2018] vom [1.1.2019] lege ich Einspruch ein";
    }
    void objectionLetterNamesTheCasesYear()
    {
        QFETCH(QString, fall);
        QFETCH(bool, papierbescheid);
        QFETCH(int, jahrDesFalls);
        QFETCH(QString, einleitung);
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Muster 2018.quon"));
        QVERIFY(copySampleCase(file));
        QString letter;
        int caseYear = 0;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Musterschreiben")).onDialog([&](QDialog* d) {
            auto* browser = qobject_cast<KLT::PatternLetterDialog*>(d);
            if (browser && browser->selectLetter(200))
                letter = browser->view()->toPlainText();
            return int(QDialog::Rejected);
        });
        ProgramRun run;
        if (fall == QLatin1String("Musterfall"))
            run.thenOpenCaseFile(file);
        else if (fall == QLatin1String("Prognose"))
            run.thenNewCaseOfMode(QStringLiteral("Prognose"));
        if (fall.isEmpty()) {
            // The start center's link to the letters, no case open.
            run.then([&] {
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) == nullptr, QStringLiteral("kein Fall"));
                run.check(kxLinkAction::getSingleInstanz()->doLinkAction(QStringLiteral("mbrbrowser:///200"))
                              == kxLinkAction::Result::Done,
                          QStringLiteral("Verweis auf die Musterschreiben"));
            });
        } else {
        run.thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("Fall geladen"),
                      [&] {
                          Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
                          caseYear = steuer->getSteuerjahr();
                          if (papierbescheid) {
                              // The date as the user types it on the paper assessment's page.
                              DatenBase* page = steuer->GetDB(Bds003_::pfad(BESITZER_STPFL), true);
                              Variable* datum = page ? page->getVar(QStringLiteral("Bescheiddatum"), QString(), true) : nullptr;
                              run.check(datum != nullptr, QStringLiteral("Bescheiddatum"));
                              if (datum)
                                  datum->setValue(DatenTyp(QDate(2019, 9, 2)));
                              run.check(Bds003_::existBescheid(steuer, BESITZER_STPFL), QStringLiteral("Papierbescheid"));
                          }
                      })
            .then([&] {
                auto* entry = mainWindow()->findChild<QAction*>(QStringLiteral("menu_openpatternletter"));
                run.check(entry && entry->isEnabled(), QStringLiteral("Extras > Musterschreiben"));
                if (entry)
                    entry->trigger();
            });
        }
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(caseYear, jahrDesFalls);
        const QString text = letter.simplified();
        QVERIFY2(text.contains(QStringLiteral("Einspruch gegen den Einkommensteuerbescheid")), qPrintable(text));
        QVERIFY2(text.contains(einleitung), qPrintable(text));
        // No other tax year: any year the letter names is the case's, or the assessment's date.
        static const QRegularExpression year(QStringLiteral("für (\\[?)(\\d{4})"));
        for (auto it = year.globalMatch(text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            QCOMPARE(m.captured(2), QStringLiteral("2018"));
        }
    }
};

QUON_TEST(TestMusterbriefJahrRoad)
#include "tst_musterbriefjahrroad.moc"
