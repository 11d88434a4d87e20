/*
 * Sends numeric commands to a main window's view controller and checks which viewer appears, which
 * pages it shows and which view command is remembered afterwards. CaseFixture prepares the state
 * the tests start from: a project in mode 0x1 that holds one first name, then a window over it.
 * Its run() wraps an id and an optional parameter in an event and hands back the controller's
 * numeric answer. Options, project modes and form paths are process-wide, which is why the fixture
 * and some tests put them back.
 */
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/formulartype.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxviewerregistry.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QPointer>

namespace {

// A dialog on the dialog stack whose save answers as told.
class SavingDialog : public QWidget
{
    Q_OBJECT
public:
    bool saves = true;
    int asked = 0;
    // Q_INVOKABLE lets code that holds the dialog only as a QWidget call the method by name
    // through Qt's meta-object.
    Q_INVOKABLE bool saveDialog()
    {
        ++asked;
        return saves;
    }
};

struct CaseFixture : QuonFixture {
    std::unique_ptr<kxQvkMainWindow> window;
    CaseFixture()
    {
        KLT::Project::setAvailibleModi(0xFFFFFFFF);
        KLT::Project::setCurrentModi(0x1);
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        steuer->getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->setValue(DatenTyp(QStringLiteral("Erika")));
        window.reset(new kxQvkMainWindow(nullptr, Qt::WindowFlags()));
    }
    ~CaseFixture()
    {
        // A destructor's body runs before the members are destroyed, so without this line the
        // window would outlive the cases deleted next.
        window.reset();
        kx_deleteAllSteuerPtr();
        kxFormPaths::reset();
    }
    ViewControllerBase* vc() const { return window->viewController(); }
    // Answers seen in the tests are 1 for a handled command, 0 for an id the controller does not
    // take or a download that brought nothing, and 42 when an open dialog refuses to save. The
    // event carries no payload.
    int run(quint16 id, qintptr param = 0)
    {
        kxCommandEvt event(window.get(), id);
        event.setLParam(param);
        return vc()->command(&event);
    }
    FormularApp* viewer(int kind) const { return qobject_cast<FormularApp*>(vc()->getViewer(kind)); }
};

} // namespace

class TestViewController : public QObject
{
    Q_OBJECT
private slots:
    void formIdsOpenTheFormWithItsKind_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("kind");  // 0: not a form id, the base answers
        // The rows probe where the kind changes: 2492 still has kind 3, 2493 and 2494 have none,
        // 2495 to 2595 have kind 1, 2596 has kind 2, and 2997 lies just past 2996.
        QTest::newRow("2000") << 2000 << 3;
        QTest::newRow("2492") << 2492 << 3;
        QTest::newRow("2493 gap") << 2493 << 0;
        QTest::newRow("2494 gap") << 2494 << 0;
        QTest::newRow("2495") << 2495 << 1;
        QTest::newRow("2595") << 2595 << 1;
        QTest::newRow("2596") << 2596 << 2;
        QTest::newRow("2996") << 2996 << 2;
        QTest::newRow("2997") << 2997 << 0;
    }
    void formIdsOpenTheFormWithItsKind()
    {
        QFETCH(int, id);
        QFETCH(int, kind);
        CaseFixture f;
        QCOMPARE(ViewController::formIdKind(id), kind);
        QCOMPARE(f.run(quint16(id)), kind ? 1 : 0);
        FormularApp* form = f.viewer(kxViewer::Formular);
        if (!kind) {
            QVERIFY(!form);
            return;
        }
        QVERIFY(form && form->isActive());
        QCOMPARE(form->getLastPages().size(), 1);
        // The kind becomes the fourth value of the page: id 2596 must give Identifikator(2596, 0,
        // 3, 2, 0).
        QCOMPARE(form->getLastPages().first(), Identifikator(id, 0, 3, kind, 0));
        QCOMPARE(f.vc()->getCurrentViewCommand(), 3015u);
    }

    void annexAndPageCommands_data()
    {
        QTest::addColumn<bool>("newViewer");
        QTest::addColumn<int>("viewerKind");
        QTest::addColumn<int>("command");   // -1: showAnlage(2001)
        QTest::addColumn<uint>("shown");     // currentViewCommand afterwards (it starts at 1380)
        QTest::newRow("annex, new viewer: 3015") << true << 1 << -1 << 3015u;
        QTest::newRow("annex, old viewer: unchanged") << false << 1 << -1 << 1380u;
        QTest::newRow("form page with command 7") << false << 1 << 7 << 7u;
        QTest::newRow("other viewer keeps the command") << false << 2 << 7 << 1380u;
        QTest::newRow("command 0 keeps it") << false << 1 << 0 << 1380u;
    }
    // The view command names the form view now shown only where the page
    // command says so; the new viewer shows an annex as 3015.
    void annexAndPageCommands()
    {
        QFETCH(bool, newViewer);
        QFETCH(int, viewerKind);
        QFETCH(int, command);
        QFETCH(uint, shown);
        CaseFixture f;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(newViewer), QStringLiteral("UseNewViewer"),
                                                       QStringLiteral("Private"));
        // 1380 differs from the values a change would leave, 3015 and 7, so an untouched command
        // can be told from a written one.
        f.vc()->setCurrentViewCommand(1380);
        if (command < 0) {
            f.window->showAnlage(2001);
        } else {
            Identifikator page(2001, 0, 3, 1, 0);
            f.window->showViewerSeite(&page, viewerKind, command);
        }
        QCOMPARE(f.vc()->getCurrentViewCommand(), quint32(shown));
        if (command < 0) {
            FormularApp* form = f.viewer(kxViewer::Formular);
            QVERIFY(form && !form->getLastPages().isEmpty());
            QCOMPARE(form->getLastPages().first(), Identifikator(2001, 0, 3, 1, 0));
        }
        // The option is process-wide, so the new viewer is switched off again for the tests that
        // follow.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(false), QStringLiteral("UseNewViewer"),
                                                       QStringLiteral("Private"));
    }

    void registeredFormShowsTheCaseValues()
    {
        CaseFixture f;
        // Ties form 2001 to the record in which CaseFixture stored the first name. The view then
        // builds its row as path, backslash, field, equals sign and value.
        kxFormPaths::registerForm(2001, QStringLiteral("Aa_[M]\\Aa0001_"));
        QCOMPARE(f.run(2001), 1);
        const QStringList rows = f.viewer(kxViewer::Formular)->getFormView()->rowTexts();
        QCOMPARE(rows, QStringList{QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname = Erika")});
    }

    void dialogThatCannotBeSavedStopsWith42_data()
    {
        QTest::addColumn<int>("id");
        QTest::newRow("form id") << 2100;
        QTest::newRow("annex 1378") << 1378;
        QTest::newRow("annex 9280") << 9280;
        QTest::newRow("computation 8800") << 8800;
    }
    void dialogThatCannotBeSavedStopsWith42()
    {
        QFETCH(int, id);
        CaseFixture f;
        SavingDialog dialog;
        dialog.saves = false;
        // The stack receives the address of a local object, so the remove() at the end has to run
        // before the dialog goes out of scope.
        GetFensterStack(1)->push(&dialog);
        QCOMPARE(f.run(quint16(id)), 42);
        // Asked exactly once: the 42 comes from the dialog's refusal, and the command did not try
        // a second save.
        QCOMPARE(dialog.asked, 1);
        QVERIFY(!f.vc()->existViewer(kxViewer::Formular));
        dialog.saves = true;
        QCOMPARE(f.run(quint16(id)), 1);
        QVERIFY(f.vc()->existViewer(kxViewer::Formular));
        GetFensterStack(1)->remove(&dialog);
    }

    void mainViewerFollowsTheMode_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("abgabeart");
        QTest::newRow("income tax") << 0x1u << true << false;
        // This mode and 0x4000000 still answer 1, so the answer alone does not tell whether a
        // viewer was shown; the remembered command stays 0 there.
        QTest::newRow("income-surplus accounting changes nothing") << 0x200u << false << false;
        QTest::newRow("logbook changes nothing") << 0x4000000u << false << false;
        QTest::newRow("VAT advance returns set the submission kind") << 0x20000u << true << true;
    }
    void mainViewerFollowsTheMode()
    {
        QFETCH(quint32, mode);
        QFETCH(bool, shown);
        QFETCH(bool, abgabeart);
        CaseFixture f;
        // The window was built in mode 0x1, so the command has to go by the mode at the time it
        // runs.
        KLT::Project::setCurrentModi(mode);
        QCOMPARE(f.run(3012), 1);
        QCOMPARE(f.vc()->existViewer(kxViewer::Formular), shown);
        QCOMPARE(f.vc()->getCurrentViewCommand(), shown ? 3012u : 0u);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), QStringLiteral("Printer")).isNull(),
                 !abgabeart);
    }

    void formEntryViewerNeedsItsOption()
    {
        CaseFixture f;
        QCOMPARE(f.run(3019), 1);
        QVERIFY(!f.vc()->existViewer(kxViewer::FormularErfassung));
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Formularerfassung2"));
        QCOMPARE(f.run(3019), 1);
        QVERIFY(f.vc()->existViewer(kxViewer::FormularErfassung));
        QCOMPARE(f.vc()->getCurrentViewCommand(), 3019u);
    }

    void navigationCommandsAndThePrintDialog()
    {
        CaseFixture f;
        QCOMPARE(f.run(1380), 1);
        QCOMPARE(f.vc()->getLastCommandId(), quint16(1380));
        QVERIFY(f.vc()->existViewer(kxViewer::FormularDirekt));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("NaviMode")).toInt(), 32);

        // The parameter of 3206 is the command to print. While the dialog is open, 1409 is taken
        // as its answer: it is counted, and the last command id stays 1380.
        QCOMPARE(f.run(3206, 3016), 1);
        QVERIFY(f.vc()->isPrintDialogOpen());
        QCOMPARE(f.vc()->getPrintCommand(), 3016u);
        QCOMPARE(f.run(1409), 1);  // the print dialog's answer
        QCOMPARE(f.vc()->getLastCommandId(), quint16(1380));
        QCOMPARE(f.vc()->handlePrintDialogMsgCount(), 1);

        // Parameter 0 closes the dialog and sets the print command to 3065. The same 1409 is then
        // an ordinary command again, becomes the last id and creates viewer 17.
        QCOMPARE(f.run(3206, 0), 1);
        QVERIFY(!f.vc()->isPrintDialogOpen());
        QCOMPARE(f.vc()->getPrintCommand(), 3065u);
        QCOMPARE(f.run(1409), 1);
        QCOMPARE(f.vc()->getLastCommandId(), quint16(1409));
        QVERIFY(f.vc()->existViewer(17));
    }

    void computationDetailLeavesTheFlagAsItWas()
    {
        CaseFixture f;
        GlobalInst::instance().SetSteuerberechnungFlag(0x3);
        QCOMPARE(f.run(8816), 1);
        QCOMPARE(GlobalInst::instance().GetSteuerberechnungFlag(), 0x3u);
        FormularApp* form = f.viewer(kxViewer::Formular);
        QVERIFY(form);
        // 2553 lies between 2495 and 2595, hence kind 1. The remembered view command is 8816
        // itself, not 3015 as after a form id.
        QCOMPARE(form->getLastPages(), QList<Identifikator>{Identifikator(2553, 0, 3, 1, 0)});
        QCOMPARE(f.vc()->getCurrentViewCommand(), 8816u);
    }

    void annexRebuildReplacesTheAnnex()
    {
        CaseFixture f;
        QCOMPARE(f.run(9088), 1);
        auto* content = dynamic_cast<FormularType*>(f.vc()->currentFInhalt());
        QVERIFY(content);
        QCOMPARE(content->AllgAnlagen(3)->anlagen(), QList<Identifikator>{Identifikator(2523, 0, 3, 1, 0)});
        QCOMPARE(f.run(9088), 1);
        // The content fetched before the second run is looked at again: one annex, not two, means
        // the second run replaced the entry instead of adding another.
        QCOMPARE(content->AllgAnlagen(3)->anlagen().size(), 1);
        QCOMPARE(f.viewer(kxViewer::Formular)->getLastPages().first().getFormNr(), 2523);
    }

    void ownedParametersAreTakenAndNullIsNothing()
    {
        CaseFixture f;
        // run() attaches no payload; the missing list must be tolerated, with answer 1 and no
        // viewer.
        QCOMPARE(f.run(3015), 1);  // no list
        QVERIFY(!f.vc()->existViewer(kxViewer::Formular));
        kxCommandEvt event(f.window.get(), 3015);
        auto list = std::make_unique<declSlist<Identifikator>>();
        Identifikator page;
        page.setName(QStringLiteral("Aa_[M]\\Aa0001_"));
        list->append(new Identifikator(page));
        event.setPayload(std::move(list));
        QCOMPARE(f.vc()->command(&event), 1);
        // The controller takes the list out of the event, so the event no longer holds it once
        // command() returns.
        QVERIFY(!event.hasPayload<declSlist<Identifikator>>());
        FormularApp* form = f.viewer(kxViewer::Formular);
        QCOMPARE(form->getFormView()->rowTexts().size(), 1);

        kxCommandEvt select(f.window.get(), 3215);
        select.setPayload(std::make_unique<Identifikator>(page));
        QCOMPARE(f.vc()->command(&select), 1);
        QCOMPARE(form->getFormView()->selectedItems().size(), 3);
        QCOMPARE(f.run(3215), 1);
    }

    void refreshReadsTheCaseValuesAgain()
    {
        CaseFixture f;
        kxFormPaths::registerForm(2001, QStringLiteral("Aa_[M]\\Aa0001_"));
        f.run(2001);
        GetSteuerPtr(ProjektIndex::activeIndex())
            ->getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"))
            ->setValue(DatenTyp(QStringLiteral("Max")));
        QCOMPARE(f.run(3252), 1);
        QCOMPARE(f.viewer(kxViewer::Formular)->getFormView()->rowTexts(),
                 QStringList{QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname = Max")});
    }

    void contentFlag40RefreshesActiveViewers()
    {
        CaseFixture f;
        f.run(2001);
        FormularApp* form = f.viewer(kxViewer::Formular);
        FormularTypeBase* first = f.vc()->getFInhalt(false);
        QVERIFY(first);
        const int before = form->updateCount();
        QCOMPARE(f.vc()->getFInhalt(false), first);  // nothing asks for a refresh
        QCOMPARE(form->updateCount(), before);
        first->setFlag(0x40, 0);
        // With 0x40 set, this call swaps the content and refreshes the viewer. The old content may
        // be gone afterwards, so first is not touched again.
        FormularTypeBase* second = f.vc()->getFInhalt(false);
        QVERIFY(second && !second->testFlag(0x40));
        QCOMPARE(form->updateCount(), before + 2);  // before and after the new content
        QCOMPARE(form->getLastPages().size(), 1);
    }

    void assessmentDownloadAnswersWhetherOneCame()
    {
        CaseFixture f;
        QCOMPARE(f.run(9328), 0);  // nothing registered: nothing retrieved
        // Static, because the downloader is a lambda without captures and can still reach a static
        // variable. The list keeps its values between calls, hence the clear().
        static QList<int> asked;
        asked.clear();
        ViewController::setBescheidDownloader([](int besitzer) {
            asked << besitzer;
            return besitzer == 2;
        });
        // 9328 asks for besitzer 1 and 9336 for 2; the callback agrees only to 2, so the answers
        // are 0 and 1.
        QCOMPARE(f.run(9328), 0);
        QCOMPARE(f.run(9336), 1);
        QCOMPARE(asked, (QList<int>{1, 2}));
        ViewController::setBescheidDownloader(nullptr);
    }

    void clearAndUnknownIds()
    {
        CaseFixture f;
        // getFInhalt(false) supplies a content here, while currentFInhalt() merely reports the
        // present one and so can show that 3204 cleared it.
        QVERIFY(f.vc()->getFInhalt(false));
        QCOMPARE(f.run(3204), 1);
        QVERIFY(!f.vc()->currentFInhalt());
        QCOMPARE(f.run(3205), 1);
        QCOMPARE(f.run(3010), 1);
        QCOMPARE(f.vc()->defaultViewerRequests(), 1);
        QCOMPARE(f.run(4000), 0);
    }
};

QUON_TEST(TestViewController)
#include "tst_viewcontroller.moc"
