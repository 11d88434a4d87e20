/*
 * Tests the banking set-up wizard at three levels: its data record and account lists by direct
 * calls, its pages' wording through static text functions, and the whole wizard through start().
 * The start() tests first lay down the messages and dialogs they expect in a ScriptGuard, then
 * call start(), then check what happened. Tests that need a login build a JanaOnTheService, which
 * runs a local service process and signs in for as long as the object lives. Options and the cloud
 * manager are shared by the whole process, so the fixture's destructor and cleanup() put them back
 * between tests.
 */
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/services/interaction.h>
#include <platform/services/interactiontest.h>
#include <services/finance/bankingEinrichtung/bankingeinrichtungpages.h>
#include <services/finance/bankingEinrichtung/bankingeinrichtungwizard.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/core/zorvaneplugin.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <functional>

namespace Ia = KltServices::Interaction;

namespace {

// The stand-in service with the account "jana" (1001), logged in for the
// scope; prepare may fill the service's data folder first. The cloud
// options go back to none at the end.
struct JanaOnTheService {
    // Declared first because dataDir is built from it and because members are destroyed in reverse
    // order: the service object goes before the directory that holds its data and certificates is
    // removed.
    QTemporaryDir root;
    DienstCertificates certs;
    DienstProcess service;
    const QString dataDir = root.filePath("dienst");
    // A constructor cannot report a test failure, so each early return simply leaves this false. A
    // test checks it before anything else.
    bool loggedIn = false;

    explicit JanaOnTheService(const std::function<void(const QString&)>& prepare = {})
    {
        QStandardPaths::setTestModeEnabled(true);
        // Points the option store into the temporary directory before any cloud option is written,
        // so that the settings made here do not land in the usual store.
        kxOptionsGlobal::setStorePath(root.filePath("options.ini"));
        if (!certs.make(root.path()) || !QDir().mkpath(dataDir))
            return;
        // The order matters: the account file and whatever prepare writes are in the data folder
        // before the process starts. The id 1001 written here is the one that tests use in file
        // names and account bindings.
        DienstProcess::writeAccounts(dataDir, {{"1001", "jana", "pw-jana-1", 2}});
        if (prepare)
            prepare(dataDir);
        if (!service.start(dataDir, certs.path("server.pem"), certs.path("server.key")))
            return;
        // The options must name the running service before reloadOptions() and login(), since the
        // manager is one shared instance that may still hold the settings of an earlier test.
        setCloudOptions(service.baseUrl(), certs.path("ca.pem"), 5000, "test-client");
        cloud()->reloadOptions();
        loggedIn = cloud()->login("jana", "pw-jana-1").isOk();
    }
    // Runs before any member is destroyed, so the logout still finds the service object alive. It
    // also runs after an early return in the constructor, because that object counts as fully
    // built.
    ~JanaOnTheService()
    {
        cloud()->logout();
        setCloudOptions(QString(), QString(), 5000, QString());
        cloud()->reloadOptions();
        kxOptionsGlobal::setStorePath(QString());
    }
    static kxCloudAccessManager* cloud() { return kxCloudAccessManager::getInstance(); }
};

} // namespace

// Qt Test calls the private slots in the order they are declared; a slot ending in _data supplies
// the rows for the slot of the same name without that ending.
class TestBankingEinrichtung : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { BankingEinrichtungWizard::registerAtStartup(); }
    void cleanup()
    {
        // Qt Test calls cleanup() after each test function and each data row, also after a failed
        // one. A JanaOnTheService local to the test is gone by then and has already reset the
        // store path.
        kxOptionsGlobal::updateOptionData(DatenTyp(false), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QStringLiteral("AutomatischeAbrufe"),
                                          QStringLiteral("FileProperties"));
    }

    void recordIsRegisteredByName()
    {
        QVERIFY(DatenBaseRegistry::isRegistered(QStringLiteral("BankingEinrichtungWizard_")));
    }

    void initVarsTwiceDeclaresOnce()
    {
        BankingEinrichtungWizard_ data;
        // The second call must return the same 8 as the first, so repeated initialising adds no
        // variables. The 8 is the length of the name list below; a new variable needs both
        // changed.
        const int first = data.initVars();
        QCOMPARE(first, 8);
        QCOMPARE(data.initVars(), first);
        const QStringList names{"startType", "userGlobalId", "tamrikkonto", "zelvantoKontencount",
                                "cooperationKontencount", "importKontencount", "buchungencount", "alreadyConfigured"};
        for (const QString& n : names)
            QVERIFY2(data.getVar(n), qPrintable(n));
    }

    void clearResetsAllButTheCsvAccounts()
    {
        BankingEinrichtungWizard_ data;
        data.setStartType(2);
        data.setUserGlobalId(QStringLiteral("1001"));
        data.setTamrikkonto(QStringLiteral("jana"));
        data.setCount("buchungencount", 5);
        data.setCount("importKontencount", 2);
        data.setAlreadyConfigured(true);
        data.zelvantoAccounts << KLT::BookingAccount(QStringLiteral("z1"));
        data.cooperationAccounts << KLT::BookingAccount(QStringLiteral("c1"));
        data.csvAccounts << KLT::BookingAccount(QStringLiteral("DE1"));
        // Clear empties the two service account lists and sets the counts to 0 but leaves
        // csvAccounts alone. Here importKontencount falls from 2 to 0 while the list keeps its one
        // entry, so after Clear the count does not tell the list's size.
        data.Clear(0);
        QCOMPARE(data.startType(), 0);
        QVERIFY(data.userGlobalId().isEmpty());
        QVERIFY(data.tamrikkonto().isEmpty());
        QCOMPARE(data.count("buchungencount"), 0u);
        QCOMPARE(data.count("importKontencount"), 0u);
        QVERIFY(!data.alreadyConfigured());
        QVERIFY(data.zelvantoAccounts.isEmpty());
        QVERIFY(data.cooperationAccounts.isEmpty());
        QCOMPARE(data.csvAccounts.size(), 1);
    }

    void importModeLoadsWithoutCloud()
    {
        BankingEinrichtungWizard_ data;
        data.setStartType(2);
        // A leftover entry is put in first, so that an empty list afterwards proves the load
        // cleared it and did not just find it empty.
        data.csvAccounts << KLT::BookingAccount(QStringLiteral("alt"));
        // No case open: the plug-in has no CSV accounts; the load still empties and answers true.
        QVERIFY(data.loadBankingAccounts());
        QVERIFY(data.csvAccounts.isEmpty());
    }

    void notLoggedInLoadAnswersFalse()
    {
        BankingEinrichtungWizard_ data;
        // Nobody is signed in here: a test that logs in does so through the fixture, whose
        // destructor logs out again.
        QVERIFY(!data.loadBankingAccounts());
        QVERIFY(data.zelvantoAccounts.isEmpty());
    }

    // On the running service with a damaged store: both sources fail to
    // load, the load answers false and names them.
    void failedProductLoadAnswersFalse()
    {
        // QVERIFY only returns from this lambda. A failure is recorded, but the fixture's
        // constructor carries on and starts the service.
        JanaOnTheService jana([](const QString& dataDir) {
            QVERIFY(QDir().mkpath(dataDir + "/banking"));
            QFile damaged(dataDir + "/banking/1001.json");
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            // The array and the object are never closed, so the text cannot be parsed as JSON. The
            // QFile goes out of scope at the end of the lambda, which flushes and closes it before
            // the service starts.
            damaged.write("{\"accounts\": [");
        });
        QVERIFY(jana.loggedIn);
        BankingEinrichtungWizard_ data;
        QVERIFY(!data.loadBankingAccounts());
        // The extra parentheses keep the macro from taking the comma inside the braces as an
        // argument separator.
        QCOMPARE(data.failedSources, (QList<int>{0, 1}));
        QVERIFY(data.zelvantoAccounts.isEmpty() && data.cooperationAccounts.isEmpty());
    }

    // The stored accounts of a source that failed to load stay chosen when
    // the choice is confirmed: the user could not see them to tick them.
    void failedSourceKeepsItsSelection()
    {
        // Closes whatever case is open, then makes a new one at index 0, so that the stored choice
        // below is the only one in it.
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        kx_neuesProjekt(ProjektIndex(0));
        KLT::ZorvanePlugin* plugin = KLT::ZorvanePlugin::instance();
        QVERIFY(plugin);
        KLT::BookingAccounts stored;
        stored << KLT::BookingAccount(QStringLiteral("70000000-1"), QStringLiteral("Giro"));
        QVERIFY(plugin->setVisibleBookingAccounts(QStringLiteral("1001"), QStringLiteral("jana"), stored));

        BankingEinrichtungWizard wizard(nullptr);
        // The page below is given only the wizard, not this record, so the test has to fill the
        // one that the factory hands out for this wizard and name. The cast yields null if another
        // type comes back.
        auto* data = dynamic_cast<BankingEinrichtungWizard_*>(
            kxDialogFactory::buildDatenBasePtr(&wizard, QStringLiteral("BankingEinrichtungWizard_")));
        QVERIFY(data);
        data->setUserGlobalId(QStringLiteral("1001"));
        data->setTamrikkonto(QStringLiteral("jana"));
        // Marks source 0 as failed without a load having run. The record's account lists stay
        // empty, so 70000000-1 cannot be among the accounts on offer, and only this mark speaks
        // for keeping it.
        data->failedSources << 0;
        auto* page = new BankingEinrichtungPage3(&wizard, zResId(21533, QString()));
        wizard.appendPage(page);
        // Confirms the page directly; neither the wizard nor the page is ever shown.
        QVERIFY(page->eingabeOk());
        // The accounts are copied out before the case is closed, and the case is closed before the
        // comparisons, so a failing comparison does not leave it open for the next test.
        const KLT::BookingAccounts kept = plugin->getVisibleBookingAccounts();
        kx_deleteAllSteuerPtr();
        QCOMPARE(kept.size(), 1);
        QCOMPARE(kept.first().getAccountID(), QStringLiteral("70000000-1"));
    }

    void serviceAccountForm()
    {
        KLT::BookingAccounts accounts;
        const QString json = QStringLiteral(
            R"([{"pk":{"bookingSource":"ZELVANTO","globalId":"70000000-1"},"name":"Giro","bankName":"Testbank","iban":"DE02"},)"
            R"({"pk":{"bookingSource":"COOPERATION","globalId":"c-2"},"name":"Karte"}])");
        // The third argument selects by bookingSource: of the two entries only the ZELVANTO one is
        // taken and c-2 is dropped, so the size is 1. From the nested key, globalId becomes the
        // account id; iban becomes the account number.
        QVERIFY(KLT::BookingAccounts::fromJSON(json, accounts, QStringLiteral("ZELVANTO")));
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.first().getAccountID(), QStringLiteral("70000000-1"));
        QCOMPARE(accounts.first().getBank(), QStringLiteral("Testbank"));
        QCOMPARE(accounts.first().getKonto(), QStringLiteral("DE02"));
        QCOMPARE(accounts.first().getSource(), QStringLiteral("ZELVANTO"));
        // The stored form keeps the details, and reads back the same.
        KLT::BookingAccounts back;
        QVERIFY(KLT::BookingAccounts::fromJSON(accounts.toJSON(), back, QString()));
        QCOMPARE(back.first().getBank(), QStringLiteral("Testbank"));
        QCOMPARE(back.accountByAccountId(QStringLiteral("70000000-1")).getAccountName(), QStringLiteral("Giro"));
        // Looking up an unknown id gives an invalid account, so callers must test isValid() on the
        // result.
        QVERIFY(!back.accountByAccountId(QStringLiteral("x")).isValid());
        // A CSV account keeps its plain form.
        KLT::BookingAccounts csv;
        csv << KLT::BookingAccount(QStringLiteral("DE1"), QStringLiteral("Import"));
        // Compares the exact text, so key order and spacing count, and a detail field written for
        // a CSV account, even an empty one, would break this.
        QCOMPARE(csv.toJSON(), QStringLiteral(R"([{"id":"DE1","name":"Import"}])"));
    }

    void automaticEntriesTravelWithTheCase()
    {
        QVERIFY(KLT::CheckAutomaticAccounts::check().isEmpty());
        QVERIFY(KLT::CheckAutomaticAccounts::store(3, QStringLiteral("2002"), QStringLiteral("box@x.de")));
        QVERIFY(KLT::CheckAutomaticAccounts::store(2, QStringLiteral("1001"), QStringLiteral("alt@x.de")));
        QVERIFY(KLT::CheckAutomaticAccounts::store(2, QStringLiteral("1001"), QStringLiteral("ich@x.de")));
        const auto entries = KLT::CheckAutomaticAccounts::check();
        QCOMPARE(entries.size(), 2);
        QCOMPARE(entries.at(0).getFunction(), 3);
        QCOMPARE(entries.at(1).getTamrikkontoEmail(), QStringLiteral("ich@x.de"));
        QVERIFY(entries.at(1).isValid());
    }

    void sampleCaseNeverBuildsTheFrame_data()
    {
        QTest::addColumn<int>("startTyp");
        QTest::newRow("set-up") << 0;
        QTest::newRow("imports") << 2;
    }
    void sampleCaseNeverBuildsTheFrame()
    {
        QFETCH(int, startTyp);
        kxOptionsGlobal::updateOptionData(DatenTyp(true), QStringLiteral("BankingFall"), QStringLiteral("FileProperties"));
        Ia::ScriptGuard script;
        // Only a message is expected and no dialog, for both start types: the sample case is
        // answered before a wizard comes up.
        script.expect(Ia::Kind::Message)
            .text(QStringLiteral("In diesem Musterfall ist Zorvane bereits vorbereitet. Eine Einrichtung ist nicht notwendig."))
            .answer(QStringLiteral("OK"));
        BankingEinrichtungWizard::start(nullptr, startTyp);
        QVERIFY(script.verify());
    }

    // On the running service: an e-mail entry bound to another account logs
    // the user out before the wizard shows, page 1 pre-sets that e-mail, and a
    // document box bound to another account refuses the login with its e-mail.
    void boundElsewhereOnTheService()
    {
        JanaOnTheService jana;
        QVERIFY(jana.loggedIn);
        kxCloudAccessManager* cloud = JanaOnTheService::cloud();
        // Both entries name account 9999 while jana is 1001. The one stored under 2 leads to the
        // logout and the pre-set e-mail, the one under 3 to the refusal.
        QVERIFY(KLT::CheckAutomaticAccounts::store(2, "9999", "alt@x.de"));
        QVERIFY(KLT::CheckAutomaticAccounts::store(3, "9999", "box@x.de"));

        Ia::ScriptGuard script;
        // Filled inside the handler and checked after start() returns, because QVERIFY contains a
        // plain return and will not compile in a lambda that returns int.
        bool loggedOutBefore = false, stayed = false;
        QString preset;
        script.expect(Ia::Kind::Dialog).onDialog([&](QDialog* host) {
            loggedOutBefore = !cloud->isLoggedIn();
            auto* wizard = host->findChild<BankingEinrichtungWizard*>();
            auto* page1 = wizard ? qobject_cast<BankingEinrichtungPage1*>(wizard->currentPage()) : nullptr;
            // The cast to int keeps this return type equal to that of host->result(); with two
            // different types the lambda's return type could not be deduced.
            if (!page1 || !page1->loginWidget())
                return int(QDialog::Rejected);
            preset = page1->loginWidget()->nameField()->text();
            page1->loginWidget()->nameField()->setText("jana");
            page1->loginWidget()->passwordField()->setText("pw-jana-1");
            // click() runs the connected code before it returns, so the message expected below
            // appears and is answered within this call. The name and password are correct, which
            // leaves the bound document box as the reason for staying on the page.
            wizard->nextButton()->click();
            stayed = wizard->currentPage() == page1;
            wizard->cancelButton()->click();
            return host->result();
        });
        script.expect(Ia::Kind::Message).title("Fehler").text("tamrik:Konto box@x.de").answerIndex(0);
        BankingEinrichtungWizard::start(nullptr, 0);
        QVERIFY(script.verify());
        QVERIFY(loggedOutBefore);
        QCOMPARE(preset, QString("alt@x.de"));
        QVERIFY(stayed);
        // Refused: the wizard bound nothing (the entries are as they were).
        QCOMPARE(KLT::CheckAutomaticAccounts::check().size(), 2);
    }

    // A user signed in already is told so on the login page and not asked
    // for the password again.
    void signedInIsNotAskedAgain()
    {
        JanaOnTheService jana;
        QVERIFY(jana.loggedIn);
        Ia::ScriptGuard script;
        bool fieldsHidden = false;
        QString note, next;
        script.expect(Ia::Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<BankingEinrichtungWizard*>();
            auto* page1 = wizard ? qobject_cast<BankingEinrichtungPage1*>(wizard->currentPage()) : nullptr;
            if (!page1 || !page1->loginWidget())
                return int(QDialog::Rejected);
            // isHidden() sees the field hidden by itself; isVisibleTo() also sees a hidden parent
            // between the field and the login widget. Neither depends on the window being on
            // screen.
            fieldsHidden = page1->loginWidget()->passwordField()->isHidden()
                           || !page1->loginWidget()->passwordField()->isVisibleTo(page1->loginWidget());
            // The text is taken only from a label that would be visible. A hidden one leaves the
            // note empty, and the check for the name then fails.
            note = page1->loginWidget()->signedInLabel()->isVisibleTo(page1->loginWidget())
                       ? page1->loginWidget()->signedInLabel()->text()
                       : QString();
            next = wizard->nextButton()->text();
            wizard->cancelButton()->click();
            return host->result();
        });
        BankingEinrichtungWizard::start(nullptr, 0);
        // If the handler never ran or left early, fieldsHidden would still be false and fail here.
        QVERIFY(fieldsHidden);
        QVERIFY2(note.contains(QStringLiteral("<b>jana</b> angemeldet")), qPrintable(note));
        QCOMPARE(next, QStringLiteral("Weiter"));
    }

    // After trying to open the product's site the page says what happened:
    // opened, not opened (with the address to open), or no address known.
    void browserNoticeSaysWhatHappened()
    {
        const QUrl url(QStringLiteral("https://zelvanto.example.invalid/konten"));
        QVERIFY(BankingEinrichtungPage2::browserText(true, url).contains(QStringLiteral("in <b>Ihrem Internet-Browser</b> für Sie geöffnet")));
        const QString notOpened = BankingEinrichtungPage2::browserText(false, url);
        // Looks for the word with its full stop, that is, for a sentence ending in the claim that
        // the page was opened.
        QVERIFY(!notOpened.contains(QStringLiteral("geöffnet.")));
        QVERIFY(notOpened.contains(QStringLiteral("https://zelvanto.example.invalid/konten")));
        // Opening counts as failed here too, but an empty address selects its own text, as there
        // is nothing to show the user for opening by hand.
        const QString noAddress = BankingEinrichtungPage2::browserText(false, QUrl());
        QVERIFY(noAddress.contains(QStringLiteral("keine Internetadresse hinterlegt")));
        QVERIFY(!noAddress.contains(QStringLiteral("für Sie geöffnet")));
    }

    void importModeWithoutImports()
    {
        Ia::ScriptGuard script;
        // With start type 2 and no imported bookings, start() is expected to give this message and
        // no dialog.
        script.expect(Ia::Kind::Message).text(QStringLiteral("Sie haben noch keine Buchungen importiert.")).answer(QStringLiteral("OK"));
        BankingEinrichtungWizard::start(nullptr, 2);
        QVERIFY(script.verify());
    }

    void deleteWording_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("textPart");
        // 1 and 2 are the two sides of the singular and plural switch, which affects the title,
        // the question and the explanation.
        QTest::newRow("one") << 1 << "Import wirklich löschen?" << "Möchten Sie den ausgewählten Import jetzt löschen?";
        QTest::newRow("two") << 2 << "Importe wirklich löschen?" << "Möchten Sie die ausgewählten Importe jetzt löschen?";
    }
    void deleteWording()
    {
        QFETCH(int, n);
        QFETCH(QString, title);
        QFETCH(QString, textPart);
        QCOMPARE(BankingEinrichtungPage3::deleteTitle(n), title);
        QVERIFY(BankingEinrichtungPage3::deleteText(n).contains(textPart));
        QVERIFY(BankingEinrichtungPage3::deleteText(n).contains(n == 1 ? "Wenn Sie den Import löschen" : "Wenn Sie die Importe löschen"));
    }

    void noAccountWording()
    {
        // The flag changes the closing question, which must stay the last sentence of the text.
        QVERIFY(BankingEinrichtungPage3::noAccountText(false).endsWith("Wollen Sie die Einrichtung von zorvane dennoch beenden?"));
        QVERIFY(BankingEinrichtungPage3::noAccountText(true).endsWith("Wollen Sie zorvane für diese Steuererklärung ausschalten?"));
    }

    void successTextByBookings()
    {
        // Zero bookings has a text of its own; 3 stands for the case with bookings.
        QVERIFY(BankingEinrichtungWizard::successText(3).contains("DLG_KLICKBLAUERSCHALTER"));
        QVERIFY(BankingEinrichtungWizard::successText(0).contains("Es wurden keine Buchungen importiert"));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included below,
// after the class definition, or its meta-object code would be missing at link time.
QUON_TEST(TestBankingEinrichtung)
#include "tst_bankingeinrichtung.moc"
