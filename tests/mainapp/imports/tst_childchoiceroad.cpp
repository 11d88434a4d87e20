// Whose childcare a booking is, from the program's own start-up: the sample
// case of the married couple with the children Emma (04.05.2011) and Paul
// (19.11.2014), Datei > Importieren > Quicken-Import with four childcare
// payments of 2018: the day-care centre's fee naming Paul (210,00), the
// holiday care naming Emma by her birth date (120,00) and two monthly fees
// of the after-school care that name no child (2 x 85,00). On Emma's page
// "Passende Buchungen übernehmen" asks once which child the after-school
// care is for (the second month follows the first); the answer decides the
// page: chosen Emma, her line grows by 120,00 + 170,00 and Paul's by
// 210,00 when his page takes its bookings; chosen Paul, Emma's by 120,00
// and Paul's by 210,00 + 170,00. Cancelled (once for both months), no
// after-school fee is taken, the user is told, and Paul's page asks again;
// both pages offer them still. No third child is made.
#include <platform/core/formpaths.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/mainapp/bookinglines.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QPushButton>
#include <QTextCodec>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

const QString Child = QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_");

bool writeQif(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly)
           && f.write(QTextCodec::codecForName("Windows-1252")->fromUnicode(QStringLiteral(
                  "!Account\nNGirokonto\nTBank\n^\n!Type:Bank\n"
                  "D05.03.2018\nT-210,00\nPKita Sonnenschein e.V.\nMElternbeitrag 03/2018 Paul\n^\n"
                  "D15.03.2018\nT-85,00\nPStadt Leipzig\nMHortgebuehr 03/2018 Grundschule Nord\n^\n"
                  "D16.04.2018\nT-85,00\nPStadt Leipzig\nMHortgebuehr 04/2018 Grundschule Nord\n^\n"
                  "D02.07.2018\nT-120,00\nPFerienwerk Leipzig e.V.\nMFerienbetreuung Sommer 2018 Kind geb. 04.05.2011\n^\n")))
                  > 0;
}

// The childcare line of the child's page shown, as the page shows it.
qint64 shownCare()
{
    FormularApp* app = shownForm(mainWindow());
    if (!app)
        return -1;
    bool ok = false;
    const EuroType e =
        EuroType::fromText(valueOfRow(app->getFormView()->rowTexts(), QStringLiteral("ki1_Kinderbetreuungskosten")), &ok);
    return ok ? e.cents() : 0;
}

} // namespace

class TestChildChoiceRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void childAskedWhereTheBookingNamesNone_data()
    {
        QTest::addColumn<QString>("answer");  // "" for cancelled
        QTest::addColumn<qint64>("emma");     // growth of each child's line, worked by hand
        QTest::addColumn<qint64>("paul");
        QTest::addColumn<int>("offeredAfter");  // on each child's page
        QTest::newRow("Emma") << QStringLiteral("Emma") << qint64(12000 + 17000) << qint64(21000) << 0;
        QTest::newRow("Paul") << QStringLiteral("Paul") << qint64(12000) << qint64(21000 + 17000) << 0;
        QTest::newRow("cancelled") << QString() << qint64(12000) << qint64(21000) << 2;
    }
    void childAskedWhereTheBookingNamesNone()
    {
        QFETCH(QString, answer);
        QuonFixture fixture;
        const QString qif = fixture.dir.filePath(QStringLiteral("kinder.qif"));
        QVERIFY(writeQif(qif));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(qif);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen")).answer(QStringLiteral("OK"));
        // One question for the after-school care of both months, naming the payee, day and amount.
        const QString label = QStringLiteral("Die Buchung „Stadt Leipzig“ vom 15.03.2018 über 85,00 € nennt nicht, zu wem sie gehört");
        if (!answer.isEmpty()) {
            script.expect(Kind::Input).title(QStringLiteral("Zuordnung der Buchung")).text(label).answerValue(answer);
        } else {
            // Cancelled on Emma's page and again on Paul's, where the fees are offered still.
            for (int page = 0; page < 2; ++page) {
                script.expect(Kind::Input).title(QStringLiteral("Zuordnung der Buchung")).text(label).cancel();
                script.expect(Kind::Message).title(QStringLiteral("Zuordnung der Buchung"))
                    .text(QStringLiteral("2 Buchungen ohne Zuordnung wurden nicht übernommen.")).answer(QStringLiteral("OK"));
            }
        }

        ProgramRun run;
        QStringList categories, choices;
        qint64 emmaBefore = -1, emmaAfter = -1, paulBefore = -1, paulAfter = -1;
        QMap<QString, int> offeredAfter;
        int children = -1;
        // A child's page by its node in the navigation, with its booking starter.
        const auto showChild = [&run](int n) {
            const QString node = QStringLiteral("AA[M]\\KI0000\\KI0001{%1}").arg(n);
            run.then([&run, node] { run.check(clickNaviPath(node), node); })
                .thenWhen(
                    [n] {
                        FormularApp* app = shownForm(mainWindow());
                        return bookingStarter() && app && app->getLastPages().size() == 1
                               && kxFormPaths::pathFor(app->getLastPages().first())
                                      == Child + QStringLiteral("{%1}").arg(n);
                    },
                    QStringLiteral("Seite des Kindes %1").arg(n), [] { bookingStarter()->slotCheckVisibility(); });
        };
        run.thenOpenSample(2)
            .then([&] {
                QAction* a = importMenuAction(mainWindow(), 1368);
                run.check(a != nullptr, QStringLiteral("Datei > Importieren > Quicken-Import"));
                if (a)
                    a->trigger();
            })
            .then([] {})
            .then([&] {
                for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
                    categories << b.getPerson() + QLatin1Char('=') + b.getCategory();
            });
        showChild(2);
        run.then([&] { paulBefore = shownCare(); });
        showChild(1);
        run.then([&] {
            emmaBefore = shownCare();
            QPushButton* assign = bookingStarter()->assignButton();
            run.check(assign->isVisible(), QStringLiteral("Passende Buchungen übernehmen bei Emma"));
            if (assign->isVisible())
                assign->click();
        });
        run.then([&] { emmaAfter = shownCare(); });
        showChild(2);
        run.then([&] {
            QPushButton* assign = bookingStarter()->assignButton();
            run.check(assign->isVisible(), QStringLiteral("Passende Buchungen übernehmen bei Paul"));
            if (assign->isVisible())
                assign->click();
        });
        run.then([&] {
            paulAfter = shownCare();
            Sks0001_ table(GetSteuerPtr(ProjektIndex::activeIndex()));
            for (const QString& page : {Child + QStringLiteral("{1}"), Child + QStringLiteral("{2}")})
                offeredAfter[page] = table.fittingBookings(page).size();
            const DatenBase* list = GetSteuerPtr(ProjektIndex::activeIndex())->findDB(QStringLiteral("Ki_[M]\\Ki0000_"));
            children = list ? int(list->GetChildlist().size()) : -1;
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // The four payments are filed as childcare by the shipped rules.
        categories.sort();
        QCOMPARE(categories, (QStringList{QStringLiteral("Ferienwerk Leipzig e.V.=2050512"),
                                          QStringLiteral("Kita Sonnenschein e.V.=2050256"),
                                          QStringLiteral("Stadt Leipzig=2050512"), QStringLiteral("Stadt Leipzig=2050512")}));
        QTEST(emmaAfter - emmaBefore, "emma");
        QTEST(paulAfter - paulBefore, "paul");
        QTEST(offeredAfter.value(Child + QStringLiteral("{1}")), "offeredAfter");
        QTEST(offeredAfter.value(Child + QStringLiteral("{2}")), "offeredAfter");
        QCOMPARE(children, 2);
    }
};

QUON_TEST(TestChildChoiceRoad)
#include "tst_childchoiceroad.moc"
