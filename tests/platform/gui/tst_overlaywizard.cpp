/*
 * A two-page wizard is run here without a user. build() joins the wizard, one data record and two
 * pages; showWizzard then blocks in a host dialog, inside which the ScriptGuard calls the test's
 * lambda. That lambda types, clicks and moves between the pages, while the journalling subclasses
 * note each callback in one shared list. After the run the tests compare the result, the record
 * and the order of the callbacks.
 */
#include <platform/core/datenbaseregistry.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/overlaywizard.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kxcontrols.h>
#include <tests/support/testmain.h>

#include <QDialog>

namespace {

// The variable names are also the names under which the pages' controls are fetched; a name that
// differs would leave a control without its variable.
class TestWizzardData : public DatenBase
{
public:
    TestWizzardData()
        : DatenBase(QStringLiteral("TestWizzardData"), QStringLiteral("TestWizzardData"))
    {
        // The initial value sets the type: text for the two names, a number for the two switches,
        // which read 1 when on.
        addVar(QStringLiteral("tw_Name"), DatenTyp(QString()));
        addVar(QStringLiteral("tw_Firma"), DatenTyp(0));
        addVar(QStringLiteral("tw_Firmenname"), DatenTyp(QString()));
        addVar(QStringLiteral("tw_Zustimmung"), DatenTyp(0));
    }
};
// Runs at static initialisation, before any test, so that buildDatenBasePtr can find the class by
// its name.
kxAddDatenBaseBuildList registerTestWizzardData("TestWizzardData", &kxDatenBaseBuild<TestWizzardData>::create,
                                                &kxDatenBaseBuild<TestWizzardData>::construct,
                                                &kxDatenBaseBuild<TestWizzardData>::size);

// Set by init() before each test. The log methods use it unchecked, so no wizard may run before
// that.
QStringList* journal = nullptr;

// Each override notes its call before handing on to the base, so the journal shows the order in
// which the steps were entered.
class JournalPage : public kltOverlayWizzardPage
{
    Q_OBJECT
public:
    using kltOverlayWizzardPage::kltOverlayWizzardPage;
    QStringList links;
    bool tryToReadXml() override { log("tryToReadXml"); return kltOverlayWizzardPage::tryToReadXml(); }
    void initBeforeShow() override { log("initBeforeShow"); }
    void doBeforeShow() override { log("doBeforeShow"); }
    void doAfterShow() override { log("doAfterShow"); kltOverlayWizzardPage::doAfterShow(); }
    // Logged whatever the answer is, so an entry alone does not mean that the page was accepted.
    bool eingabeOk() override { log("eingabeOk"); return kltOverlayWizzardPage::eingabeOk(); }
    // Takes the link without calling the base; the test just needs to know that it arrived.
    void slot_doLink(const QString& link) override { links << link; }
protected:
    void postEditGui(const QString& var) override { log("postEditGui " + var); kltOverlayWizzardPage::postEditGui(var); }
private:
    // The resource number in front tells the pages apart, as in "90001 eingabeOk".
    void log(const QString& what) { journal->append(QString::number(resId().number()) + " " + what); }
};

class JournalWizzard : public kltOverlayWizzardDialog
{
    Q_OBJECT
public:
    using kltOverlayWizzardDialog::kltOverlayWizzardDialog;
    // Counts across runs of the same wizard, to show that a second run does not initialise again.
    int inits = 0;
protected:
    void initDialog() override { ++inits; journal->append("initDialog"); }
};

} // namespace

class TestOverlayWizard : public QObject
{
    Q_OBJECT
    QStringList m_journal;

    // Returns a wizard without parent; the callers hold it in a unique_ptr. The record is attached
    // before the pages are appended.
    static JournalWizzard* build()
    {
        auto* w = new JournalWizzard(nullptr, QStringLiteral("Testassistent"), {}, 1, QStringLiteral("Jetzt übernehmen"));
        kxDialogFactory::buildDatenBasePtr(w, QStringLiteral("TestWizzardData"));
        w->setWizzardTitle(QStringLiteral("Testassistent"));
        w->showProgress(true);
        w->appendPage(new JournalPage(w, zResId(90001, QString()), 0));
        w->appendPage(new JournalPage(w, zResId(90002, QString()), 0));
        return w;
    }

private slots:
    void init()
    {
        m_journal.clear();
        // The list is a member of the test object and is reused, which is why it is emptied first.
        journal = &m_journal;
    }

    void buildDatenBasePtrMakesTheRecordTheEditData()
    {
        kltOverlayWizzardDialog w(nullptr, QStringLiteral("T"));
        // An unregistered name gives null.
        QVERIFY(!kxDialogFactory::buildDatenBasePtr(&w, QStringLiteral("GibtEsNicht")));
        DatenBase* rec = kxDialogFactory::buildDatenBasePtr(&w, QStringLiteral("TestWizzardData"));
        QVERIFY(rec);
        QCOMPARE(w.GetEditDaten(), rec);
        QCOMPARE(rec->getClassName(), QStringLiteral("TestWizzardData"));
    }

    // Two pages from resources, worked by a script: the required name keeps
    // page one, the company name shows once the toggle is on, and the typed
    // values are in the record at the end.
    void twoPageWizardEndToEnd()
    {
        QWidget mainWidget;
        // The running wizard marks the main widget with a property, so one must be registered for
        // that to be seen.
        kxCommonApplication::setMainWidget(&mainWidget);
        std::unique_ptr<JournalWizzard> w(build());
        KltServices::Interaction::ScriptGuard script;
        bool refusedWhileEmpty = false, hiddenAtFirst = false, shownAfterToggle = false, greeting = false;
        bool activeWhileRunning = false;
        // The lambda runs while showWizzard is blocking. It gathers flags instead of using
        // QVERIFY, which returns without a value and so does not fit a lambda that returns int.
        script.expect(KltServices::Interaction::Kind::Dialog).title("Testassistent").onDialog([&](QDialog* host) {
            auto* wiz = host->findChild<kltOverlayWizzardDialog*>();
            activeWhileRunning = kltWizzardRunGuard::isActive()
                && mainWidget.property("isWizzardActive").toString() == QLatin1String("true");
            auto* page1 = static_cast<JournalPage*>(wiz->currentPage());
            // The name is still empty: next() has to fail, bring up the message expected further
            // down and stay on page one.
            refusedWhileEmpty = !wiz->next() && wiz->currentPage() == page1;
            auto* name = qobject_cast<kxEdit*>(page1->getControl("tw_Name"));
            QTest::keyClicks(name, "Muster");
            // isHidden asks about the control itself, whether or not its parents are on screen.
            hiddenAtFirst = page1->getControl("tw_Firmenname")->isHidden();
            qobject_cast<kxOnOffToggle*>(page1->getControl("tw_Firma"))->click();
            shownAfterToggle = !page1->getControl("tw_Firmenname")->isHidden();
            QTest::keyClicks(page1->getControl("tw_Firmenname"), "Muster GmbH");
            // If page two is not reached the dialog ends as rejected, and the checks after the run
            // fail instead of the casts below.
            if (!wiz->next())
                return int(QDialog::Rejected);
            auto* page2 = static_cast<JournalPage*>(wiz->currentPage());
            // The greeting contains the name typed on page one, so page two must take its text
            // from the record after that entry.
            greeting = qobject_cast<QLabel*>(page2->getControl("tw_Info"))->text().contains("Hallo Muster.");
            // Emitting the label's own signal stands for a click on the link; it should end in
            // slot_doLink of this page.
            emit qobject_cast<QLabel*>(page2->getControl("tw_Info"))->linkActivated("mehr");
            qobject_cast<kxCheckBox*>(page2->getControl("tw_Zustimmung"))->click();
            wiz->finishButton()->click();
            return host->result();
        });
        // Registered after the dialog but still before showWizzard, because the message appears
        // while the dialog is open.
        script.expect(KltServices::Interaction::Kind::Message).text("Bitte tragen Sie Ihren Namen ein.").answer("OK");

        QCOMPARE(w->showWizzard(kltOverlayWizzardDialog::StateRunning), int(QDialog::Accepted));
        QVERIFY(script.verify());
        QVERIFY(refusedWhileEmpty);
        QVERIFY(hiddenAtFirst);
        QVERIFY(shownAfterToggle);
        QVERIFY(greeting);
        QVERIFY(activeWhileRunning);
        // Both marks of a running wizard, the guard and the property, have to be gone once
        // showWizzard has returned.
        QVERIFY(!kltWizzardRunGuard::isActive());
        QVERIFY(!mainWidget.property("isWizzardActive").toBool());
        // The widget is local, so it is unregistered before it is destroyed.
        kxCommonApplication::setMainWidget(nullptr);
        QCOMPARE(w->getState(), int(kltOverlayWizzardDialog::StateFinished));
        QVERIFY(w->hasStatus(kltOverlayWizzardDialog::StatusFinished));
        DatenBase* rec = w->GetEditDaten();
        QCOMPARE(rec->getVar("tw_Name")->toQString(), QStringLiteral("Muster"));
        QCOMPARE(rec->getVar("tw_Firma")->toInt(), 1);
        QCOMPARE(rec->getVar("tw_Firmenname")->toQString(), QStringLiteral("Muster GmbH"));
        QCOMPARE(rec->getVar("tw_Zustimmung")->toInt(), 1);
        QCOMPARE(static_cast<JournalPage*>(w->pages()[1])->links, QStringList({"mehr"}));
        // The wizard is initialised once and then the first page goes through its four steps in
        // this order, before any input.
        QCOMPARE(m_journal.mid(0, 5), QStringList({"initDialog", "90001 tryToReadXml", "90001 initBeforeShow",
                                                  "90001 doBeforeShow", "90001 doAfterShow"}));
        QVERIFY(m_journal.contains("90001 postEditGui tw_Firma"));
        // The last entry is the one that let the wizard move on, even if the refused attempt was
        // logged too. If there were none, -1 + 1 would start the comparison at "initDialog" and it
        // would fail.
        const int forward = m_journal.lastIndexOf("90001 eingabeOk");
        QCOMPARE(m_journal.mid(forward + 1, 4), QStringList({"90002 tryToReadXml", "90002 initBeforeShow",
                                                            "90002 doBeforeShow", "90002 doAfterShow"}));
        // Finishing asks the last page as well, and nothing is logged after that.
        QCOMPARE(m_journal.last(), QStringLiteral("90002 eingabeOk"));
        QCOMPARE(w->pages()[0]->getOrgCaption(), QStringLiteral("Ihre Angaben"));
    }

    void cancelClearsTheGuardAndLeavesNoFinish()
    {
        QWidget mainWidget;
        kxCommonApplication::setMainWidget(&mainWidget);
        std::unique_ptr<JournalWizzard> w(build());
        KltServices::Interaction::ScriptGuard script;
        script.expect(KltServices::Interaction::Kind::Dialog).onDialog([&](QDialog* host) {
            // Cancelling needs no valid input: the required name is still empty here.
            host->findChild<kltOverlayWizzardDialog*>()->cancelButton()->click();
            return host->result();
        });
        QCOMPARE(w->showWizzard(4), int(QDialog::Rejected));
        QVERIFY(!w->hasStatus(kltOverlayWizzardDialog::StatusFinished));
        QCOMPARE(w->getState(), int(kltOverlayWizzardDialog::StateCancelled));
        QVERIFY(!kltWizzardRunGuard::isActive());
        // closed by the window: the second run shows the first page again,
        // initDialog is not repeated
        script.expect(KltServices::Interaction::Kind::Dialog).cancel();
        // The same object is run again after a cancel. Closing the host has to end like the cancel
        // button, in the same result and state.
        QCOMPARE(w->showWizzard(4), int(QDialog::Rejected));
        // One initialisation for two runs.
        QCOMPARE(w->inits, 1);
        QCOMPARE(w->getState(), int(kltOverlayWizzardDialog::StateCancelled));
        QVERIFY(!kltWizzardRunGuard::isActive());
        QVERIFY(!mainWidget.property("isWizzardActive").toBool());
        kxCommonApplication::setMainWidget(nullptr);
    }

    void stateEightMakesTheCurrentPageTheLast()
    {
        std::unique_ptr<JournalWizzard> w(build());
        KltServices::Interaction::ScriptGuard script;
        bool finishShown = false, forwardHidden = false, forwardAgain = false;
        script.expect(KltServices::Interaction::Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wiz = host->findChild<kltOverlayWizzardDialog*>();
            // Set while page one is current, although a second page follows.
            wiz->setState(kltOverlayWizzardDialog::StateLastPage);
            // isVisibleTo asks whether the button would show if the wizard did, so the answer does
            // not depend on the host being on screen.
            finishShown = wiz->finishButton()->isVisibleTo(wiz);
            forwardHidden = !wiz->nextButton()->isVisibleTo(wiz);
            // Going back to the normal state must bring the forward button back and hide the
            // finish button, so the switch is not final.
            wiz->setState(kltOverlayWizzardDialog::StateNormal);
            forwardAgain = wiz->nextButton()->isVisibleTo(wiz) && !wiz->finishButton()->isVisibleTo(wiz);
            wiz->setState(kltOverlayWizzardDialog::StateLastPage);
            // Written straight into the record, because page one requires a name and would
            // otherwise refuse to finish.
            wiz->GetEditDaten()->getVar("tw_Name")->setValue(DatenTyp(QString("X")));
            wiz->finishButton()->click();
            return host->result();
        });
        QCOMPARE(w->showWizzard(4), int(QDialog::Accepted));
        QVERIFY(finishShown);
        QVERIFY(forwardHidden);
        QVERIFY(forwardAgain);
        QCOMPARE(w->getState(), int(kltOverlayWizzardDialog::StateFinished));
        // The second page was not even loaded, so finishing did not pass through it.
        QVERIFY(!m_journal.contains("90002 tryToReadXml"));
    }

    void overjumpedPageIsSkippedAndLastPageRules()
    {
        std::unique_ptr<JournalWizzard> w(build());
        // The third page uses the resource of the first, so the order is 90001, 90002, 90001.
        // Skipping goes by the resource number and thus hits the middle page alone.
        w->appendPage(new JournalPage(w.get(), zResId(90001), 0));
        KltServices::Interaction::ScriptGuard script;
        bool skipped = false, noBack = false, cancelHidden = false;
        script.expect(KltServices::Interaction::Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wiz = host->findChild<kltOverlayWizzardDialog*>();
            // One value serves two pages: both built from 90001 require the same name.
            wiz->GetEditDaten()->getVar("tw_Name")->setValue(DatenTyp(QString("X")));
            wiz->overjumpPage(true, 90002);
            wiz->noReturnFromLastPage(true);
            wiz->showCancelOnLastPage(false);
            wiz->next();
            // A single next() leads from index 0 to index 2.
            skipped = wiz->currentPage() == wiz->pages()[2];
            // The rules for the last page apply on arrival, so the buttons are read after next()
            // and before finish().
            noBack = !wiz->backButton()->isEnabled() && wiz->finishButton()->isVisibleTo(wiz);
            cancelHidden = !wiz->cancelButton()->isVisibleTo(wiz);
            wiz->finish();
            return host->result();
        });
        QCOMPARE(w->showWizzard(4), int(QDialog::Accepted));
        QVERIFY(skipped);
        QVERIFY(noBack);
        QVERIFY(cancelHidden);
    }
};

QUON_TEST(TestOverlayWizard)
#include "tst_overlaywizard.moc"
