/*
 * Drives a wizard through its steps and checks which hooks it calls, in which order, and what its
 * buttons show. Each Step writes its hook calls into a journal shared through a global pointer,
 * and the tests compare that journal with the expected sequence. Fixture builds a wizard with four
 * steps, the last one hidden, and a data object that counts its resets. The last tests leave the
 * steps aside and check who owns the data and how the document viewer zooms.
 */
#include <platform/gui/wizard.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// Set by init() before each test function. Step writes through it without a null check, so no step
// may be shown before that.
QStringList* journal = nullptr;

// Counts the resets and reports its own destruction through a flag held by the test, since the
// object itself cannot be asked any more by then.
class CountingData : public KLT::WizardStepsDataInterface
{
public:
    explicit CountingData(bool* deleted)
        : KLT::WizardStepsDataInterface(QStringLiteral("daten")), m_deleted(deleted) {}
    ~CountingData() override { *m_deleted = true; }
    void reset() override { ++resets; }
    int resets = 0;

private:
    bool* m_deleted;
};

// A step that logs each hook as "name:hook". A test sets accept to choose the answer of
// checkInput, and ownForwardText to make the step change the shared button texts while it is
// current.
class Step : public KLT::WizardDialogInterface
{
    Q_OBJECT
public:
    Step(KLT::Wizard* wizard, const QString& name)
        : KLT::WizardDialogInterface(wizard, nullptr, name) {}
    bool accept = true;
    QString ownForwardText; // when set: shown while current, restored on leave

    void showStep() override
    {
        journal->append(objectName() + ":show");
        // A step can be shown several times, for instance after going back, but is marked as built
        // only once.
        if (!isBuilt())
            setBuilt(true);
        if (!ownForwardText.isEmpty()) {
            // The texts are saved before the change, and only the forward text of the copy is
            // replaced, so the other buttons keep theirs.
            m_saved = navigationButtonTexts();
            KLT::WizardNavigationButtonTexts t = m_saved;
            t.forward = ownForwardText;
            setNavigationButtonTexts(t);
        }
    }
    bool checkInput(KLT::WizardStepDirections d) override
    {
        // The direction goes into the journal as its number: 1 for forward, 2 for back, 4 for
        // finish.
        journal->append(objectName() + ":check" + QString::number(d));
        return accept;
    }
    void leaveStep() override
    {
        journal->append(objectName() + ":leave");
        // Same condition as in showStep: a step that saved nothing would otherwise put empty
        // default texts on the buttons. So ownForwardText must not change while the step is
        // current.
        if (!ownForwardText.isEmpty())
            setNavigationButtonTexts(m_saved);
    }
public slots:
    void afterShow() override { journal->append(objectName() + ":after"); }

private:
    KLT::WizardNavigationButtonTexts m_saved;
};

} // namespace

class TestWizard : public QObject
{
    Q_OBJECT

    struct Fixture {
        KLT::Wizard wizard{nullptr};
        QList<Step*> steps;
        bool dataDeleted = false;
        CountingData* data;
        Fixture()
        {
            data = new CountingData(&dataDeleted);
            wizard.setDataPointer(data);
            QList<KLT::WizardStep> list;
            for (int i = 1; i <= 4; ++i) {
                auto* s = new Step(&wizard, QStringLiteral("s%1").arg(i));
                // Passing the wizard to the constructor does not attach the step yet;
                // prepareWizardStep does that and fills the step record.
                QVERIFY(!s->wizard());
                KLT::WizardStep step;
                // Ids run from 1 to 4 while the list counts from 0, so steps[0] is "s1" with id 1.
                wizard.prepareWizardStep(s, i, QStringLiteral("Schritt %1").arg(i), step);
                QCOMPARE(s->wizard(), &wizard);
                steps.append(s);
                list.append(step);
            }
            wizard.setSteps(list);
            // With step 4 hidden, step 3 is the last one a test can reach until it shows step 4
            // again.
            wizard.setStepVisible(4, false);
        }
    };

    QStringList m_journal;

private slots:
    // Qt Test calls this before each test function, so no journal carries lines from the test
    // before.
    void init()
    {
        m_journal.clear();
        journal = &m_journal;
    }

    void defaultStepRecord()
    {
        // A fresh record belongs to no step (id -1) but is visible and enabled, so a step shows up
        // unless someone hides it.
        const KLT::WizardStep s;
        QCOMPARE(s.id, -1);
        QCOMPARE(s.number, 0);
        QVERIFY(s.visible && s.enabled && !s.done && !s.current && !s.widget);
    }

    void forwardRunsTheHooksInOrderAndSkipsHiddenSteps()
    {
        Fixture f;
        f.wizard.start();
        // The first step is shown without any check, as there is no step to leave.
        QCOMPARE(m_journal, QStringList({"s1:show", "s1:after"}));
        QCOMPARE(f.steps[0]->DataPointer(), f.data);
        m_journal.clear();
        QVERIFY(f.wizard.showNextStep());
        // The old step is asked and left before the new one is shown. Step texts depend on this
        // order: leaveStep restores the buttons before the next showStep saves them.
        QCOMPARE(m_journal, QStringList({"s1:check1", "s1:leave", "s2:show", "s2:after"}));
        QVERIFY(f.wizard.showNextStep());
        QCOMPARE(f.wizard.currentStepId(), 3);
        // step 4 is hidden: step 3 is the last, Forward is off and gone
        // (no second button beside Finish), Finish is on
        QVERIFY(!f.wizard.forwardButton()->isEnabled());
        QVERIFY(f.wizard.forwardButton()->isHidden());
        QVERIFY(f.wizard.finishButton()->isEnabled());
        QVERIFY(!f.wizard.finishButton()->isHidden());
        // With no visible step ahead the call returns false and the wizard stays on step 3.
        QVERIFY(!f.wizard.showNextStep());
        QCOMPARE(f.wizard.currentStepId(), 3);
        // Item 3 is the entry of step 4, as the list counts from 0. Hidden steps keep their entry,
        // so the positions do not shift.
        QVERIFY(f.wizard.stepList()->item(3)->isHidden());
        // shown again, step 4 comes after step 3
        f.wizard.setStepVisible(4, true);
        QVERIFY(f.wizard.forwardButton()->isEnabled());
        QVERIFY(!f.wizard.forwardButton()->isHidden());
        f.wizard.setStepVisible(4, false);
    }

    void backSkipsHiddenSteps()
    {
        Fixture f;
        f.wizard.setStepVisible(2, false);
        f.wizard.start();
        QVERIFY(f.wizard.showNextStep());
        // Step 2 is hidden, so forward goes from 1 to 3 and back from 3 to 1.
        QCOMPARE(f.wizard.currentStepId(), 3);
        m_journal.clear();
        QVERIFY(f.wizard.showPreviousStep());
        QCOMPARE(f.wizard.currentStepId(), 1);
        // Going back asks the step as well, with direction 2, so a step can tell it from forward.
        QCOMPARE(m_journal, QStringList({"s3:check2", "s3:leave", "s1:show", "s1:after"}));
        QVERIFY(!f.wizard.backButton()->isEnabled());
    }

    void refusedCheckInputKeepsTheStep()
    {
        Fixture f;
        f.wizard.start();
        f.steps[0]->accept = false;
        m_journal.clear();
        QVERIFY(!f.wizard.showNextStep());
        QCOMPARE(f.wizard.currentStepId(), 1);
        // Only the check is logged: a refusal comes before leave, so the step stays current with
        // its state untouched.
        QCOMPARE(m_journal, QStringList({"s1:check1"}));
        // The button must take the same way as showNextStep and be refused too.
        f.wizard.forwardButton()->click();
        QCOMPARE(f.wizard.currentStepId(), 1);
        f.steps[0]->accept = true;
        f.wizard.forwardButton()->click();
        QCOMPARE(f.wizard.currentStepId(), 2);
    }

    void finishAsksWithDirectionFour()
    {
        Fixture f;
        QSignalSpy finished(&f.wizard, &KLT::Wizard::finished);
        f.wizard.start();
        f.wizard.showNextStep();
        f.wizard.showNextStep();
        f.steps[2]->accept = false;
        // A refused finish emits no signal. Once the step accepts, finished comes exactly once and
        // the wizard stops running.
        QVERIFY(!f.wizard.finish());
        QCOMPARE(finished.count(), 0);
        QVERIFY(m_journal.endsWith("s3:check4"));
        f.steps[2]->accept = true;
        QVERIFY(f.wizard.finish());
        QCOMPARE(finished.count(), 1);
        QVERIFY(!f.wizard.isRunning());
    }

    void leftSideWidgetHandsBackTheOneBefore()
    {
        Fixture f;
        auto* first = new QLabel(QStringLiteral("eins"));
        auto* second = new QLabel(QStringLiteral("zwei"));
        QCOMPARE(f.wizard.setLeftSideWidget(first), static_cast<QWidget*>(nullptr));
        // The wizard becomes the parent of the widget while it is in place. Replacing it hands the
        // old one back to the caller, who then deletes it; nullptr takes the widget out without a
        // new one.
        QCOMPARE(first->parentWidget(), &f.wizard);
        QCOMPARE(f.wizard.setLeftSideWidget(second), static_cast<QWidget*>(first));
        delete first;
        QCOMPARE(f.wizard.setLeftSideWidget(nullptr), static_cast<QWidget*>(second));
        delete second;
    }

    void leaveStepPutsSavedTextsBack()
    {
        Fixture f;
        f.steps[1]->ownForwardText = QStringLiteral("Prüfen");
        f.wizard.start();
        QCOMPARE(f.wizard.forwardButton()->text(), QStringLiteral("Weiter"));
        f.wizard.showNextStep();
        QCOMPARE(f.wizard.forwardButton()->text(), QStringLiteral("Prüfen"));
        // The texts belong to the wizard, not to a step, so step 1 reads the text that step 2 has
        // set.
        QCOMPARE(f.steps[0]->navigationButtonTexts().forward, QStringLiteral("Prüfen"));
        f.wizard.showNextStep();
        QCOMPARE(f.wizard.forwardButton()->text(), QStringLiteral("Weiter"));
        // Compares the whole set, so a change to a button other than Forward would show as well.
        QCOMPARE(f.wizard.navigationButtonTexts(), KLT::Wizard::defaultNavigationButtonTexts());
    }

    void resetOnlyWhenStartingAgain()
    {
        Fixture f;
        f.wizard.start();
        f.wizard.start(); // running: no restart, no reset
        QCOMPARE(f.data->resets, 0);
        f.wizard.showNextStep();
        f.wizard.cancel();
        QCOMPARE(f.data->resets, 0);
        // Cancelling keeps the data as it is. The reset comes with the next start, which also
        // returns from step 2 to step 1.
        f.wizard.start();
        QCOMPARE(f.data->resets, 1);
        QCOMPARE(f.wizard.currentStepId(), 1);
    }

    void theWizardDeletesItsData()
    {
        bool deleted = false;
        {
            KLT::Wizard w(nullptr);
            // The wizard takes ownership: it deletes the data in its destructor and also when
            // other data, even nullptr, takes its place.
            w.setDataPointer(new CountingData(&deleted));
            QVERIFY(!deleted);
        }
        QVERIFY(deleted);
        bool replaced = false;
        KLT::Wizard w(nullptr);
        w.setDataPointer(new CountingData(&replaced));
        w.setDataPointer(nullptr);
        QVERIFY(replaced);
    }

    void zoomSliderZoomsTheViewer()
    {
        KLT::Wizard w(nullptr);
        Step step(&w, QStringLiteral("s"));
        KLT::DocumentViewer viewer;
        auto* page = new QLabel(QStringLiteral("Seite"));
        page->setFixedSize(200, 100);
        // setFixedSize has set both limits to 200 x 100. They are lifted again, or the page could
        // not change its size with the zoom.
        page->setMinimumSize(0, 0);
        page->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        viewer.setDocumentWidget(page);
        KLT::ZoomSlider* slider = step.createZoomSlider(&viewer);
        QCOMPARE(slider->parent(), &step);
        QCOMPARE(slider->value(), 100);
        slider->setValue(150);
        QCOMPARE(viewer.zoom(), 150);
        // The zoom works on the page's size hint, not on the 200 pixels set above; the product is
        // cut to whole pixels.
        QCOMPARE(page->width(), int(page->sizeHint().width() * 1.5));
        viewer.setZoom(1000); // kept inside the range, the slider follows
        QCOMPARE(viewer.zoom(), KLT::DocumentViewer::maximumZoom);
        QCOMPARE(slider->value(), KLT::DocumentViewer::maximumZoom);
    }

    // In the full-width view the page fills the viewer at zoom 100 and
    // follows its size; a zoom scales from there; never below the page's minimum.
    void fullWidthViewFillsTheViewer()
    {
        KLT::DocumentViewer viewer;
        // Without a frame the area inside is as large as the viewer, so the page sizes below can
        // be compared exactly.
        viewer.setFrameShape(QFrame::NoFrame);
        auto* page = new QLabel(QStringLiteral("Seite"));
        page->setMinimumSize(150, 200);
        viewer.setDocumentWidget(page);
        viewer.resize(400, 600);
        // Qt holds back resize events of a widget that is not shown, so the page would not follow
        // the viewer.
        viewer.show();
        viewer.fullWidthView();
        QCOMPARE(page->size(), QSize(400, 600));
        viewer.resize(300, 500);
        QCOMPARE(page->size(), QSize(300, 500));
        viewer.setZoom(200);
        // Twice the 300 x 500 of the viewer, which is the size at zoom 100.
        QCOMPARE(page->size(), QSize(600, 1000));
        viewer.setZoom(100);
        viewer.resize(100, 100);
        // The viewer is now smaller than the page's minimum of 150 x 200, so the minimum wins in
        // both directions.
        QCOMPARE(page->size(), QSize(150, 200));
    }
};

QUON_TEST(TestWizard)
#include "tst_wizard.moc"
