// The batch wizard puts a checked return on the ELSTER stack and says so;
// a return with errors stays in the check step and nothing is stacked.
#include "elsterfixture.h"

#include <platform/elstergui/elsterwizard.h>
#include <tests/support/testmain.h>

#include <QPushButton>
#include <QSignalSpy>
#include <QTextBrowser>

// Each slot calls start() on a wizard before asking it to advance or finish, and no window is
// shown.
class TestElsterWizard : public QObject
{
    Q_OBJECT
private slots:
    void batchWizardStacks()
    {
        ElsterTest::fillSampleCase();
        KLT::ElsterstapelWizard wizard(QStringLiteral("Stapel"), BESITZER_BEIDE);
        // The spy has to exist before finish() runs, because it counts only signals emitted after
        // its construction.
        QSignalSpy done(&wizard, &KLT::ElsterstapelWizard::wizardClosingSuccessfully);
        wizard.start();
        QVERIFY(wizard.finish());
        QCOMPARE(done.count(), 1);
        const QList<kltAbgabeDaten> stack = AbgabeContainer().getSortedAbgabeList({kltAbgabeDaten::VorgangStapel});
        QCOMPARE(stack.size(), 1);
        QCOMPARE(stack.first().getBesitzer(), BESITZER_BEIDE);
        QVERIFY(!stack.first().getDatensatz().isEmpty());
    }

    void errorsKeepTheCheckStep()
    {
        Steuer* s = ElsterTest::fillSampleCase();
        // A default-constructed DatenTyp empties the name in the filled sample case, which gives
        // the check the error expected below under number 0100201.
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))->getVar(QStringLiteral("aa1_Name"))->setValue(DatenTyp());
        KLT::ElsterabgabeWizard wizard(QStringLiteral("Abgabe"), BESITZER_STPFL);
        wizard.start();
        QVERIFY(!wizard.showNextStep());
        // QCOMPARE needs both sides of one type, hence the cast of the enumerator to int.
        QCOMPARE(wizard.currentStepId(), int(KLT::ElsterabgabeWizard::StepPruefen));
        auto* text = wizard.findChild<QTextBrowser*>();
        QVERIFY(text && text->toPlainText().contains(QStringLiteral("Kennzahl 0100201")));
        KLT::ElsterstapelWizard batch(QStringLiteral("Stapel"), BESITZER_STPFL);
        batch.start();
        QVERIFY(!batch.finish());
        // The unfiltered list covers both wizards of this slot, and it holds only if the entry
        // stacked by batchWizardStacks() is gone by now.
        QVERIFY(AbgabeContainer().getAbgabeList().isEmpty());
    }
};

QUON_TEST(TestElsterWizard)
#include "tst_elsterwizard.moc"
