/*
 * Checks the box set-up wizard at three depths: its account rules as plain functions, its record
 * created by name, and its pages and whole dialog driven by script. The full run in
 * serviceTextShownLiterally starts a local test service, points the cloud manager at it and lets a
 * refused call travel back to the widgets. The tests share process-wide state, namely the cloud
 * manager, the case settings and the edition flag, so each must leave it as the next one expects;
 * cleanup() resets the login, the cloud options and the two box flags.
 */
#include <platform/core/datenbaseregistry.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/boxEinrichtung/boxeinrichtungwizard.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>

// Lets the list travel through QVariant, which the addColumn and QFETCH calls below need. It
// stands at global scope because the macro specialises a Qt template and cannot be used inside the
// unnamed namespace.
Q_DECLARE_METATYPE(QList<BoxAutomaticAccount>)

namespace {
// Sets just the four fields the rules are tested on; anything else in the entry keeps its default.
BoxAutomaticAccount entry(bool valid, int function, const QString& id, const QString& mail)
{
    BoxAutomaticAccount a;
    a.valid = valid;
    a.function = function;
    a.tamrikkontoId = id;
    a.tamrikkontoEmail = mail;
    return a;
}
} // namespace

// Qt Test runs every private slot as a test, except the reserved names and the _data slots, which
// supply the rows; a test with rows runs once for each. A failed QVERIFY or QCOMPARE merely
// returns from the function, so lines after it are skipped.
class TestBoxEinrichtung : public QObject
{
    Q_OBJECT
    DienstTestErrors m_errors; // before any service starts
private slots:
    void initTestCase() { BoxEinrichtungWizard::registerAtStartup(); }
    // Runs after each test and each data row, also after a failed one. The options are emptied
    // before reloadOptions(), so that the manager, a singleton living through all tests, does not
    // keep the address of a service that has ended.
    void cleanup()
    {
        m_errors.clear();
        kxCloudAccessManager::getInstance()->logout();
        setCloudOptions(QString(), QString(), 5000, QString());
        kxCloudAccessManager::getInstance()->reloadOptions();
        BoxCaseSettings::setDokaloAktiv(false);
        BoxCaseSettings::setDokaloEingerichtet(false);
    }

    void foreignBanking_data()
    {
        QTest::addColumn<QList<BoxAutomaticAccount>>("entries");
        QTest::addColumn<QString>("blockedBy");   // e-mail of the entry that stops page 1, "" for none
        const QString me = QStringLiteral("1001");
        QTest::newRow("no entries") << QList<BoxAutomaticAccount>{} << QString();
        QTest::newRow("function 2 of the logged-in account")
            << QList<BoxAutomaticAccount>{entry(true, 2, me, "ich@x.de")} << QString();
        QTest::newRow("function 2 of another account blocks")
            << QList<BoxAutomaticAccount>{entry(true, 2, "2002", "andere@x.de")} << QStringLiteral("andere@x.de");
        QTest::newRow("an invalid entry does not block")
            << QList<BoxAutomaticAccount>{entry(false, 2, "2002", "andere@x.de")} << QString();
        QTest::newRow("function 3 of another account does not block")
            << QList<BoxAutomaticAccount>{entry(true, 3, "2002", "andere@x.de")} << QString();
        // The own entry 1001 is passed over, 2002 is the first foreign one and is reported, and
        // 3003 is not reached. The result thus depends on the order of the list.
        QTest::newRow("the first differing one decides")
            << QList<BoxAutomaticAccount>{entry(true, 2, me, "ich@x.de"), entry(true, 2, "2002", "erste@x.de"),
                                          entry(true, 2, "3003", "zweite@x.de")}
            << QStringLiteral("erste@x.de");
    }
    void foreignBanking()
    {
        QFETCH(QList<BoxAutomaticAccount>, entries);
        QFETCH(QString, blockedBy);
        const BoxAutomaticAccount* hit = BoxAccountCheck::foreignBanking(entries, QStringLiteral("1001"));
        // No hit is compared as an empty e-mail, so a row that expects blocking must give its
        // entry an e-mail, or the two outcomes would look alike.
        QCOMPARE(hit ? hit->tamrikkontoEmail : QString(), blockedBy);
    }

    void presetLogin_data()
    {
        QTest::addColumn<QString>("tamrikkonto");
        QTest::addColumn<QList<BoxAutomaticAccount>>("entries");
        QTest::addColumn<QString>("preset");
        // Each of the first three entries fails one condition: the first has function 2, the
        // second is invalid, the third has no e-mail. Only the fourth meets all of them, so
        // dropping a single condition changes the preset.
        const QList<BoxAutomaticAccount> some{entry(true, 2, "1", "bank@x.de"), entry(false, 3, "1", "ungueltig@x.de"),
                                              entry(true, 3, "1", ""), entry(true, 3, "1", "login@x.de")};
        QTest::newRow("known account kept, even with entries") << "jana" << some << "jana";
        QTest::newRow("first valid function 3 with e-mail") << "" << some << "login@x.de";
        QTest::newRow("nothing known") << "" << QList<BoxAutomaticAccount>{} << "";
    }
    void presetLogin()
    {
        QFETCH(QString, tamrikkonto);
        QFETCH(QList<BoxAutomaticAccount>, entries);
        QFETCH(QString, preset);
        QCOMPARE(BoxAccountCheck::presetLogin(tamrikkonto, entries), preset);
    }

    void recordByNameAndReset_data()
    {
        QTest::addColumn<bool>("caseActive");
        QTest::newRow("box active in the case") << true;
        QTest::newRow("box inactive in the case") << false;
    }
    void recordByNameAndReset()
    {
        QFETCH(bool, caseActive);
        // Set before the record is created, because boxAktivieren has to start from the state of
        // the case.
        BoxCaseSettings::setDokaloAktiv(caseActive);
        std::unique_ptr<DatenBase> made(DatenBaseRegistry::create(QStringLiteral("BoxEinrichtungWizard_")));
        // Gives null if the name is registered for another type, which the next check turns into a
        // failure; the unique_ptr keeps ownership.
        auto* record = dynamic_cast<BoxEinrichtungWizard_*>(made.get());
        QVERIFY(record);
        QCOMPARE(record->initVars(), 4);
        // A second call must again give 4: repeating the initialisation may not add the variables
        // twice. The list of names below confirms this and fixes their order too.
        QCOMPARE(record->initVars(), 4);
        QStringList names;
        for (const Variable* v : record->variables())
            names << v->getName();
        QCOMPARE(names, (QStringList{"userGlobalId", "tamrikkonto", "boxAktivieren", "belegecount"}));
        QCOMPARE(record->boxAktivieren(), caseActive);
        record->setUserGlobalId(QStringLiteral("1001"));
        record->setTamrikkonto(QStringLiteral("jana"));
        // Manager state 2 gives status 0, which differs from the 1 expected after the reset. With
        // state 0 or 1 the status would be 1 already and the check would prove nothing.
        record->setDokaloStatus(DokaloStatus::fromManager(2));
        // The reset takes the case's state at that moment, not false.
        BoxCaseSettings::setDokaloAktiv(!caseActive);
        record->Clear(0);
        // In the row with true the record starts true and must end false; in the other row it goes
        // from false to true. Neither keeping the old value nor setting a constant passes both
        // rows.
        QCOMPARE(record->boxAktivieren(), !caseActive);
        QVERIFY(record->userGlobalId().isEmpty());
        QVERIFY(record->tamrikkonto().isEmpty());
        QCOMPARE(record->dokaloStatus().status(), 1);
        QCOMPARE(record->belegecount(), 0u);
    }

    // The two scales run in opposite directions: manager states 0 and 1 both become status 1, and
    // 2 becomes status 0.
    void dokaloStatus_data()
    {
        QTest::addColumn<int>("manager");
        QTest::addColumn<int>("status");
        QTest::newRow("not asked yet") << 0 << 1;
        QTest::newRow("no box") << 1 << 1;
        QTest::newRow("box set up") << 2 << 0;
    }
    void dokaloStatus()
    {
        QFETCH(int, manager);
        QFETCH(int, status);
        QCOMPARE(DokaloStatus::fromManager(manager).status(), status);
    }

    // A prepared sample case refuses the set-up with a message and changes nothing.
    void sampleCaseRefuses()
    {
        namespace Interaction = KltServices::Interaction;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(true), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
        // The script has to be in place before start(), since the message appears inside that call
        // and is answered from here.
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::Message).title(QStringLiteral("Dokalo")).text(QStringLiteral("Musterfall")).answerIndex(0);
        BoxEinrichtungWizard::start(nullptr);
        // Taken back before the checks, because a failing one would leave the function early and
        // cleanup() does not touch this option.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
        QVERIFY(script.verify());
        QVERIFY(!BoxCaseSettings::isDokaloEingerichtet());
    }

    // A refusal in a text of the service's own: the login's message under
    // the fields, the box's state; each shows the text exactly as it stands,
    // its markup and macro not read.
    void serviceTextShownLiterally_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("login refused") << "^POST /api/v1/login$";
        QTest::newRow("box state not asked") << "^GET /api/v1/box/status$";
    }
    void serviceTextShownLiterally()
    {
        namespace Interaction = KltServices::Interaction;
        QFETCH(QString, call);
        // Declared ahead of the service, so it is destroyed after it: the certificates and account
        // data stay on disk as long as the service object exists.
        QTemporaryDir root;
        DienstCertificates certs;
        QVERIFY(certs.make(root.path()));
        const QString data = root.filePath(QStringLiteral("dienst"));
        QVERIFY(QDir().mkpath(data));
        // The name and password must match those typed into the page below, or the row for the box
        // state would already stop at the login.
        DienstProcess::writeAccounts(data, {{QStringLiteral("1001"), QStringLiteral("jana"), QStringLiteral("Beleg-Box 8"), 2}});
        DienstProcess service;
        QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
        setCloudOptions(service.baseUrl(), certs.path("ca.pem"), 5000, QStringLiteral("box-test"));
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        cloud->reloadOptions();
        // The pattern picks the one call to be refused. In the first row that is the login itself;
        // in the second the login goes through and the query of the box's state after it is
        // refused.
        QVERIFY(m_errors.fail(call));
        const bool login = call.contains(QLatin1String("login"));
        QString message;
        // Starts as a value other than the expected PlainText, so that finding no label with the
        // message fails the test.
        Qt::TextFormat format = Qt::AutoText;
        Interaction::ScriptGuard script;
        // Runs while start() is still showing the dialog. A QVERIFY cannot be used here, as the
        // handler must return an int; it rejects the dialog instead, and the missing message then
        // fails the checks after start().
        script.expect(Interaction::Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<BoxEinrichtungWizard*>();
            auto* page1 = wizard ? qobject_cast<BoxEinrichtungPage1*>(wizard->currentPage()) : nullptr;
            if (!page1 || !page1->loginWidget())
                return int(QDialog::Rejected);
            page1->loginWidget()->nameField()->setText(QStringLiteral("jana"));
            page1->loginWidget()->passwordField()->setText(QStringLiteral("Beleg-Box 8"));
            // The click is handled before the call returns, so the message can be read right after
            // it. In the row for the box state, the message box opens during this click.
            wizard->nextButton()->click();
            if (login) {
                message = page1->loginWidget()->messageText();
                // The label is found by the text it shows, as its text format is what decides
                // whether Qt reads markup in it.
                for (QLabel* l : page1->loginWidget()->findChildren<QLabel*>())
                    if (l->text() == message)
                        format = l->textFormat();
                return int(QDialog::Rejected);
            }
            // The state's refusal keeps the page.
            return int(QDialog::Rejected);
        });
        // Only the refused state opens a message box of its own; the refused login stays inside
        // the page. The expectation comes second because the box opens while the dialog is already
        // running.
        if (!login)
            script.expect(Interaction::Kind::Message).text(DienstTestErrors::oddShown()).answerIndex(0);
        BoxEinrichtungWizard::start(nullptr);
        QVERIFY(script.verify());
        m_errors.clear();
        if (login) {
            QCOMPARE(message, DienstTestErrors::oddText());
            QCOMPARE(format, Qt::PlainText);
        }
        QVERIFY(!BoxCaseSettings::isDokaloAktiv());
        QVERIFY(!BoxCaseSettings::isDokaloEingerichtet());
    }

    // Without a login nothing is fetched: the download fails and counts none.
    void downloadNeedsALogin()
    {
        int calls = 0;
        // Reports 5 receipts and success, so a download that got this far without a login would
        // show in the result, the call counter or the count.
        BoxEinrichtungWizard_::setReceiptDownload([&](int, int& received, int&, int&) {
            ++calls;
            received = 5;
            return true;
        });
        BoxEinrichtungWizard_ data;
        QVERIFY(!data.downloadBoxItems(false));
        QCOMPARE(calls, 0);
        QCOMPARE(data.belegecount(), 0u);
        // The hook is static and holds a reference to the local counter, so it must not outlive
        // this function.
        BoxEinrichtungWizard_::setReceiptDownload({});
    }

    void successTextByAccounts()
    {
        QVERIFY(BoxEinrichtungWizard::successText(true).contains(QStringLiteral("DLG_KLICKBLAUERSCHALTERBELEGEBUCHUNGEN")));
        QVERIFY(BoxEinrichtungWizard::successText(true).contains(QStringLiteral("gemeinsam mit den Buchungen")));
        // The comma belongs to the search text: it marks the end of the name, so a longer name
        // with the same beginning does not match.
        QVERIFY(BoxEinrichtungWizard::successText(false).contains(QStringLiteral("DLG_KLICKBLAUERSCHALTERBOX,")));
    }

    // The login page's video button (504), not in the sibling edition; a
    // click opens the program's video popup over the page.
    void videoButton_data()
    {
        QTest::addColumn<bool>("fenko");
        QTest::addColumn<bool>("shown");
        QTest::newRow("this edition") << false << true;
        QTest::newRow("sibling edition") << true << false;
    }
    void videoButton()
    {
        QFETCH(bool, fenko);
        QFETCH(bool, shown);
        // Must be set before the page is built and read, where the button is made or left out. It
        // is set back right after reading, ahead of the comparisons that may end the function.
        KltServices::AppContext::instance().setFenkoVersion(fenko);
        KltServices::Desktop::Recorder desktop;
        QList<QPair<QWidget*, QPair<int, int>>> popups;
        kxSetVideoPopupHook([&](QWidget* parent, int video, int needCD) { popups << qMakePair(parent, qMakePair(video, needCD)); });
        BoxEinrichtungWizard wizard(nullptr);
        QVERIFY(kxDialogFactory::buildDatenBasePtr(&wizard, QStringLiteral("BoxEinrichtungWizard_")));
        auto* p1 = new BoxEinrichtungPage1(&wizard, zResId(21536, QString()));
        wizard.appendPage(p1);
        QVERIFY(p1->tryToReadXml());
        KltServices::AppContext::instance().setFenkoVersion(false);
        auto* button = p1->findChild<QPushButton*>(QStringLiteral("videoButton"));
        QCOMPARE(button != nullptr, shown);
        if (!button)
            return;
        QCOMPARE(button->size(), QSize(230, 152));
        QCOMPARE(button->property("videoId").toInt(), 504);
        // The resource's own control stays in the page but hidden, and the button is shown
        // instead.
        QVERIFY(p1->getControl(QStringLiteral("video"))->isHidden());
        button->click();
        kxSetVideoPopupHook(nullptr);
        QCOMPARE(popups.size(), 1);
        // QCOMPARE needs both sides to have the same type, hence the cast to the base class.
        QCOMPARE(popups.first().first, static_cast<QWidget*>(p1));
        QCOMPARE(popups.first().second, qMakePair(504, -1));
        // The recorder stands in for the desktop, which shows that the click opened the popup and
        // no web address.
        QVERIFY(desktop.openedUrls().isEmpty());
    }

    // The pages come from their resources: the login widget in place of the
    // placeholder, the choice bound to boxAktivieren.
    void pagesFromResources()
    {
        BoxEinrichtungWizard wizard(nullptr);
        QVERIFY(kxDialogFactory::buildDatenBasePtr(&wizard, QStringLiteral("BoxEinrichtungWizard_")));
        auto* p1 = new BoxEinrichtungPage1(&wizard, zResId(21536, QString()));
        auto* p2 = new BoxEinrichtungPage2(&wizard, zResId(21537, QString()));
        wizard.appendPage(p1);
        wizard.appendPage(p2);
        QVERIFY(p1->tryToReadXml());
        QCOMPARE(p1->getOrgCaption(), QStringLiteral("Anmelden"));
        QVERIFY(p1->loginWidget());
        // A parent proves that the login widget sits inside the page; without one it would be a
        // window of its own.
        QVERIFY(p1->loginWidget()->parentWidget());
        QVERIFY(p1->getControl(QStringLiteral("test"))->isHidden());
        QVERIFY(p2->tryToReadXml());
        QVERIFY(p2->getControl(QStringLiteral("boxAktivieren")));
        QVERIFY(!p2->isHiddenByCondition(QStringLiteral("boxAktivieren")));
        // The hint on switching off shows only while the box is off.
        wizard.record()->setBoxAktivieren(true);
        // The condition is asked once for each value of the record, with no reloading of the page
        // between, so it has to follow the record's current state.
        QVERIFY(p2->isHiddenByCondition(QStringLiteral("hinweisAus")));
        wizard.record()->setBoxAktivieren(false);
        QVERIFY(!p2->isHiddenByCondition(QStringLiteral("hinweisAus")));
        // Without a login, forward stays on page 1 and the password is not kept.
        p1->loginWidget()->nameField()->setText(QStringLiteral("jana"));
        p1->loginWidget()->passwordField()->setText(QStringLiteral("geheim"));
        QVERIFY(!p1->eingabeOk());
        QVERIFY(p1->loginWidget()->passwordField()->text().isEmpty());
    }
};

// The .moc file is included after the class because Q_OBJECT is used in a .cpp file: the generated
// code needs the full class definition above it.
QUON_TEST(TestBoxEinrichtung)
#include "tst_boxeinrichtung.moc"
