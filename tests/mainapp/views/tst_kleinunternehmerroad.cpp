// The VAT pages only where VAT is due, on a user's road from start-up: in the
// start center "Einnahmen-Überschuss-Rechnung" and "Datenübernahme", the
// start wizard answered with "Nein, ich bin Kleinunternehmer" or "Ja, ich bin
// umsatzsteuerpflichtig". The navigation of the case then holds the VAT
// pages (return, advance returns, recapitulative statements, one-stop shop)
// only for the VAT payer; the books and the wage-tax registration stay for both.
#include <mainapp/modes/eurstartassi.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

class TestKleinunternehmerRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void vatPagesOnlyForTheVatPayer_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("vatPages");
        QTest::newRow("Kleinunternehmer") << 0 << false;
        QTest::newRow("umsatzsteuerpflichtig") << 1 << true;
    }
    void vatPagesOnlyForTheVatPayer()
    {
        QFETCH(int, answer);
        QFETCH(bool, vatPages);
        QuonFixture fixture;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([answer](QDialog* d) {
            auto* wizard = d->findChild<KLT::Wizard*>(QStringLiteral("EurStartWizard"));
            if (!wizard)
                return int(QDialog::Rejected);
            // Name and business typed; year and chart of accounts as offered.
            d->findChild<QWidget*>(QStringLiteral("name"))->findChild<QLineEdit*>()->setText(QStringLiteral("Jana Sommer"));
            wizard->showNextStep();
            d->findChild<QWidget*>(QStringLiteral("betrieb"))->findChild<QLineEdit*>()->setText(QStringLiteral("Lektorat"));
            while (wizard->currentStepId() < 5 && wizard->showNextStep()) {
            }
            d->findChild<QWidget*>(QStringLiteral("umsatzsteuer"))->findChild<QComboBox*>()->setCurrentIndex(answer);
            return wizard->finish() ? int(QDialog::Accepted) : int(QDialog::Rejected);
        });
        script.expect(Kind::Selection).title(QStringLiteral("Jetzt speichern?")).answer(QStringLiteral("Weiter (später speichern)"));

        ProgramRun run;
        QStringList shown;
        run.thenPickMode(QStringLiteral("Einnahmen"))
            .thenPressCenterButton(QStringLiteral("Datenübernahme"))
            .then([] {}) // queued work after the switch
            .then([&] {
                auto* navi = qobject_cast<kxNaviView*>(mainWindow() ? mainWindow()->mainNaviView() : nullptr);
                run.check(navi != nullptr, QStringLiteral("Navigation"));
                if (!navi)
                    return;
                for (int id : navi->shownNodeIds())
                    if (const kxNaviNode* node = navi->nodeById(id))
                        shown << node->path;
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QVERIFY2(shown.contains(QStringLiteral("KONT[M]\\STAMM001")), qPrintable(shown.join(" | ")));
        QVERIFY2(shown.contains(QStringLiteral("VA[M]\\LSTA0001")), qPrintable(shown.join(" | ")));
        for (const char* page : {"VA[M]\\VA0000", "VA[M]\\VA0010", "VA[M]\\VA0040", "VA[M]\\VA0050"})
            QVERIFY2(shown.contains(QString::fromLatin1(page)) == vatPages, qPrintable(QString::fromLatin1(page) + QStringLiteral(": ") + shown.join(" | ")));
        kx_deleteAllSteuerPtr();
    }
};

QUON_TEST(TestKleinunternehmerRoad)
#include "tst_kleinunternehmerroad.moc"
