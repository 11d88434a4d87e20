// The account set-up's record and exchange: variables and reset, the request
// bodies, the readers of answer pages and account lists, the bank search and
// completion against the running stand-in service, and the credential page's
// dialog XML with service text that tries to break out of it.
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/zwindialog.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungdaten.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungdialog.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungpage5.h>
#include <services/finance/kontoEinrichtung/kontoname.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QUrl>

#include <memory>

namespace {

// Builds the bytes of one answer page for the readers under test. The security text goes into
// "ProvidePinRequest", which is where the readers take errormessage from: "PIN falsch" passed here
// comes out as that variable. With the default arguments the object is there with an empty text;
// withPin = false leaves the whole object out, which is a case of its own in readAnswerPages().
QByteArray page(const QJsonObject& result, const QString& security = QString(), bool withPin = true)
{
    QJsonObject o{{"ContactSetupResult", result}};
    if (withPin)
        o.insert("ProvidePinRequest", QJsonObject{{"SecurityDescription", security}});
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One entry for the "Fields" array of an answer. A security field carries its kind in the key, so
// tests that need a PIN field must set both security and key.
QJsonObject field(const QString& id, const QString& label, bool security = false, const QString& key = QString(),
                  bool optional = false)
{
    return QJsonObject{{"Id", id}, {"Label", label}, {"IsSecurityField", security}, {"SecurityKey", key},
                       {"IsOptional", optional}};
}

// One entry for the "Accounts" array of an answer. Name and number are derived from the Id, so id
// "n" gives "Konto n" and "Nn"; a test can recognise from the number alone which account ended up
// in a table row.
QJsonObject account(const QString& id, const QString& type, const QString& iban, bool inProduct = false)
{
    return QJsonObject{{"Id", id},     {"AccountName", "Konto " + id}, {"Iban", iban}, {"Number", "N" + id},
                       {"Type", type}, {"IsInZelvanto", inProduct}};
}

// The accounts page of the set-up dialog with its data.
struct AccountsPage {
    // The members are initialised in this order, and the constructor body hands the record to the
    // dialog before it builds the page, since the page is given both. The struct itself never
    // deletes data or page.
    KontoEinrichtungDialog dialog{nullptr};
    KontoEinrichtungDialog_* data = new KontoEinrichtungDialog_;
    KontoEinrichtungPage5* page = nullptr;
    AccountsPage()
    {
        dialog.setEditDaten(data);
        dialog.setData(data);
        page = new KontoEinrichtungPage5(&dialog, zResId(KontoEinrichtungDialog::Page5), data);
        dialog.appendPage(page);
    }
    // The service's giro account taken over into the page.
    bool withGiro()
    {
        // Gives the import's own result, so callers must check it before using the table. One
        // account with a bank name makes two rows in acckontentable: row 0 is the heading "Bank",
        // row 1 the account. The links used by the tests, such as "konto_delete(1)", count rows
        // this way.
        return data->importZelvantoAccounts(
            R"([{"pk":{"bookingSource":"ZELVANTO","globalId":"g1"},"name":"Giro","bankName":"Bank","iban":"DE1"}])");
    }
};

// The stand-in service with jana's account and the banks given, the cloud
// client pointed at it and jana logged in; at the end logged out and
// pointed at no service again.
struct BankService {
    // The order of the members matters. root comes first because data takes its path from it, and
    // since members are destroyed in reverse order, the service object goes before the temporary
    // directory it works in.
    QTemporaryDir root;
    DienstCertificates certs;
    DienstProcess service;
    QString data = root.filePath("dienst");

    // Prepares the directory, starts the service and logs the client in, in that order. Any
    // failing step gives false at once, so a test must wrap the call in QVERIFY; the destructor
    // still runs afterwards and resets the options that were already set.
    bool start(const QByteArray& banks)
    {
        kxOptionsGlobal::setStorePath(root.filePath("options.ini"));
        if (!certs.make(root.path()) || !QDir().mkpath(data))
            return false;
        // The account number 1001 comes back in the service's calls.log, where
        // backToTheBankPageStartsAgain() looks for it. Name and password must match the login at
        // the end of this method.
        DienstProcess::writeAccounts(data, {{"1001", "jana", "pw-jana-1", 2}});
        QFile file(QDir(data).filePath("banks.json"));
        // A short write counts as a failure too: the service would otherwise start with a
        // truncated bank list and the tests would fail far from the cause.
        if (!file.open(QIODevice::WriteOnly) || file.write(banks) != banks.size())
            return false;
        file.close();
        if (!service.start(data, certs.path("server.pem"), certs.path("server.key")))
            return false;
        // The service gets the server certificate and its key, the client the CA certificate to
        // check it with. The address is known only once the service has started, so the client's
        // options cannot be set earlier; reloadOptions() then makes the shared client take them
        // up.
        setCloudOptions(service.baseUrl(), certs.path("ca.pem"), 5000, "test-client");
        kxCloudAccessManager::getInstance()->reloadOptions();
        return kxCloudAccessManager::getInstance()->login("jana", "pw-jana-1").isOk();
    }
    // Runs also when a failed QVERIFY leaves the test function early, so the shared cloud client
    // and the store path do not carry this service's settings into the next test.
    ~BankService()
    {
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        // The logout has to come before the options are emptied, while the client still knows the
        // service's address. The service is still there at this point, because members are
        // destroyed only after this body.
        cloud->logout();
        setCloudOptions(QString(), QString(), 5000, QString());
        cloud->reloadOptions();
        kxOptionsGlobal::setStorePath(QString());
    }
};

} // namespace

// Qt Test calls the private slots one by one. initTestCase() runs before the others wherever it
// stands, and a slot whose name ends in _data fills the table for the slot of the same name, which
// then runs once per row.
class TestKontoEinrichtung : public QObject
{
    Q_OBJECT
private slots:
    // The login page's video button (502): a click opens the program's
    // video popup over the page; nothing goes to the browser.
    void loginVideo()
    {
        // Records what would be opened on the desktop while it lives, so the last check can show
        // that the click opened no address.
        KltServices::Desktop::Recorder desktop;
        QList<QPair<QWidget*, QPair<int, int>>> popups;
        // The hook stands in for the popup and notes each call as (parent, (video, needCD)). It
        // keeps a reference to the local list, so it must not stay set longer than the list lives.
        kxSetVideoPopupHook([&](QWidget* parent, int video, int needCD) { popups << qMakePair(parent, qMakePair(video, needCD)); });
        KontoEinrichtungDialog dialog(nullptr);
        auto* data = new KontoEinrichtungDialog_;
        dialog.setEditDaten(data);
        dialog.setData(data);
        auto* page = new KontoEinrichtungPage1(&dialog, zResId(KontoEinrichtungDialog::Page1), data);
        dialog.appendPage(page);
        // The controls come from the page's XML, so the button can be found only after this call
        // has succeeded.
        QVERIFY(page->tryToReadXml());
        auto* button = page->findChild<QPushButton*>(QStringLiteral("videoButton"));
        QVERIFY(button);
        QCOMPARE(button->property("videoId").toInt(), 502);
        // Takes a picture of the page only if the environment variable names a directory; an
        // ordinary run skips this and writes nothing.
        if (const QByteArray shots = qgetenv("QUON_SCREENSHOT_DIR"); !shots.isEmpty()) {
            page->resize(700, 520);
            page->grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("konto-anmelden-video.png")));
        }
        button->click();
        kxSetVideoPopupHook(nullptr);
        QCOMPARE(popups.size(), 1);
        // The popup must have the page as its parent, not the dialog around it.
        QCOMPARE(popups.first().first, static_cast<QWidget*>(page));
        QCOMPARE(popups.first().second, qMakePair(502, -1));
        QVERIFY(desktop.openedUrls().isEmpty());
    }
    void initTestCase()
    {
        // Test mode sends the QStandardPaths locations to separate test directories, so a run
        // leaves the user's own settings and data alone.
        QStandardPaths::setTestModeEnabled(true);
        KontoEinrichtungDialog::registerAtStartup();
    }

    void recordsAreRegisteredAndDeclareOnce()
    {
        QVERIFY(DatenBaseRegistry::isRegistered("KontoEinrichtungDialog_"));
        QVERIFY(DatenBaseRegistry::isRegistered("KontoName01_"));
        KontoEinrichtungDialog_ data;
        // initVars() gives the number of declared variables. A second call must give the same
        // number: a higher one would mean that variables had been declared twice. Whoever adds a
        // variable to the record has to raise the 37 here.
        const int n = data.initVars();
        QCOMPARE(n, 37);
        QCOMPARE(data.initVars(), n);
        // Param00 to Param19 are the twenty slots for the values of the credential fields. The
        // missing Param20 is the upper limit that credentialsSendTwentyAndTheUtf8Pin() relies on.
        QVERIFY(data.getVar("Param00") && data.getVar("Param19") && !data.getVar("Param20"));
        KontoName01_ name;
        QCOMPARE(name.initVars(), 3);
        QCOMPARE(name.initVars(), 3);
    }

    // "Kontonamen bearbeiten": the account's bank and number shown, its name
    // in the field to edit (empty for an account without one), never
    // narrower than 700; the dialog lets go of its record when it closes.
    void accountNameDialog_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("named") << QStringLiteral("Haushaltskonto");
        QTest::newRow("without a name") << QString();
    }
    void accountNameDialog()
    {
        QFETCH(QString, name);
        ZelvantoAccount account;
        account.name = name;
        account.bankName = QStringLiteral("Sparkasse KölnBonn");
        account.accountNumber = QStringLiteral("DE89370400440532013000");
        auto dialog = std::make_unique<KontoNameDialog>(account, nullptr);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Kontonamen bearbeiten"));
        // Asks for less than the minimum on purpose: 300 must be widened to at least 700 by the
        // dialog itself.
        dialog->resize(300, 200);
        QVERIFY(dialog->width() >= 700);
        // Guards against a dialog without a page, so that the test fails at the next check and
        // does not crash here.
        KontoName01_* record = dialog->page() ? dialog->page()->record() : nullptr;
        QVERIFY(record);
        QCOMPARE(record->value(QStringLiteral("kontoname")), name);
        QCOMPARE(record->value(QStringLiteral("bankname")), account.bankName);
        QCOMPARE(record->value(QStringLiteral("kontonummer")), account.accountNumber);
        // The labels may hold rich text, so each is turned into the plain text the user sees
        // before the search. Joining them lets one message show everything that was displayed when
        // the check fails.
        QStringList shown;
        for (QLabel* l : dialog->findChildren<QLabel*>())
            shown << QTextDocumentFragment::fromHtml(l->text()).toPlainText();
        const QString all = shown.join(QLatin1Char('|'));
        QVERIFY2(all.contains(QStringLiteral("Sparkasse KölnBonn")) && all.contains(QStringLiteral("Kontonummer: DE89370400440532013000")),
                 qPrintable(all));
        auto* edit = dialog->page()->findChild<QLineEdit*>();
        QVERIFY(edit);
        QCOMPARE(edit->text(), name);
        // Closed: the page holds no record any more.
        KontoName01* page = dialog->page();
        dialog->reject();
        // A QPointer becomes null when its object is destroyed. After reject() the page still
        // exists, as the dialog is only closed; it must go together with the dialog in reset()
        // below.
        QPointer<KontoName01> watched(page);
        dialog.reset();
        QVERIFY(watched.isNull());
    }

    void resetKeepsBankAndMessage()
    {
        // Fills the record with values from both groups before Clear(0): those that must survive
        // (bic, bankname, errormessage and the table of product accounts) and those that must go
        // (sort code, field values, the callback PIN and the table of found accounts).
        KontoEinrichtungDialog_ data;
        data.setText("bic", "COLSDE33");
        data.setText("bankname", "Sparkasse");
        data.setText("errormessage", "Falsche PIN");
        data.setText("bankleitzahl", "37050198");
        data.setText("Param03", "geheim");
        // Set to the opposite of the value expected after the reset, so the final check shows that
        // Clear() puts savePin back to 1 and does not merely leave it alone.
        data.setNumber("savePin", 0);
        data.callbackPin = "1234";
        // The format string has one letter per column: S for text, i for a number. "SSSiiii"
        // therefore gives columns 0 to 2 as text and 3 to 6 as numbers.
        data.acckontentable.recreate("SSSiiii", 2);
        data.kontentable.recreate("SSiS", 3);
        data.Clear(0);
        QCOMPARE(data.text("bic"), QString("COLSDE33"));
        QCOMPARE(data.text("bankname"), QString("Sparkasse"));
        QCOMPARE(data.text("errormessage"), QString("Falsche PIN"));
        QCOMPARE(data.acckontentable.rowCount(), 2);
        QCOMPARE(data.kontentable.rowCount(), 0);
        QVERIFY(data.text("bankleitzahl").isEmpty());
        QVERIFY(data.text("Param03").isEmpty());
        QVERIFY(data.callbackPin.isEmpty());
        QCOMPARE(data.number("savePin"), 1);
    }

    void startRequestIsTheFixedText()
    {
        // Compared byte for byte, including the spaces inside the braces, so building this text
        // with QJsonDocument in compact form would already fail here.
        QCOMPARE(KontoEinrichtungDialog_::startRequest(),
                 QByteArray("{ \"TransactionId\": \"00000000-0000-0000-0000-000000000000\" }"));
    }

    void credentialsRequest_data()
    {
        QTest::addColumn<int>("fieldCount");
        QTest::addColumn<bool>("duplicateId");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<int>("savePin");
        QTest::addColumn<QByteArray>("expected");
        // The expected bodies are compact JSON with the keys in alphabetical order, as QJsonObject
        // keeps them. Parts without content are left out entirely: no "ButtonId" for an empty
        // button, no "FieldValues" without fields.
        QTest::newRow("two fields, consent") << 2 << false << "" << true << 1
                                             << QByteArray(R"({"FieldValues":{"F0":"wert0","F1":"wert1"},"SavePin":true,"TransactionId":"T-1"})");
        // "SavePin" appears only when consent was offered and savePin is 1. If either is missing
        // the key is absent; it is not sent as false. The row after this one covers the other
        // half: savePin is 1, but nothing was offered.
        QTest::newRow("consent offered, not given") << 2 << false << "OK" << true << 0
                                                    << QByteArray(R"({"ButtonId":"OK","FieldValues":{"F0":"wert0","F1":"wert1"},"TransactionId":"T-1"})");
        QTest::newRow("no fields, a button") << 0 << false << "WEITER" << false << 1
                                             << QByteArray(R"({"ButtonId":"WEITER","TransactionId":"T-1"})");
        // Traced: the fields get the Ids F0, F1, F1 and the values wert0, wert1, wert2. The third
        // value overwrites the second under F1, so two entries remain from three fields.
        QTest::newRow("equal Ids: the later value") << 3 << true << "" << false << 1
                                                    << QByteArray(R"({"FieldValues":{"F0":"wert0","F1":"wert2"},"TransactionId":"T-1"})");
    }
    void credentialsRequest()
    {
        QFETCH(int, fieldCount);
        QFETCH(bool, duplicateId);
        QFETCH(QString, button);
        QFETCH(bool, offered);
        QFETCH(int, savePin);
        KontoEinrichtungDialog_ data;
        data.setText("transactionId", "T-1");
        data.setText("buttonId", button);
        data.setNumber("savePin", savePin);
        for (int i = 0; i < fieldCount; ++i) {
            ContactSetupField f;
            f.id = duplicateId && i == 2 ? "F1" : QStringLiteral("F%1").arg(i);
            data.fields << f;
            // A value belongs to its field by position: the field at index i takes its value from
            // the variable paramName(i), whatever its Id is. Reordering the fields without the
            // variables would send values under the wrong Ids.
            data.setText(KontoEinrichtungDialog_::paramName(i), QStringLiteral("wert%1").arg(i));
        }
        QTEST(data.credentialsRequest(offered, nullptr), "expected");
    }

    void credentialsSendTwentyAndTheUtf8Pin()
    {
        KontoEinrichtungDialog_ data;
        data.setText("transactionId", "T");
        // Five fields more than there are variables. The Ids are padded to two digits, F00 to F24,
        // and are all different, so exactly the first twenty must arrive and F20 is the first one
        // left out.
        for (int i = 0; i < 25; ++i) {
            ContactSetupField f;
            f.id = QStringLiteral("F%1").arg(i, 2, 10, QLatin1Char('0'));
            if (i == 1) {
                f.isSecurityField = true;
                f.securityKey = "pin";  // small letters still name the PIN
            }
            data.fields << f;
            if (i < 20)
                data.setText(KontoEinrichtungDialog_::paramName(i), i == 1 ? QString("Pä55") : QString("v"));
        }
        // credentialsRequest() also hands out the PIN through this pointer, taken from the
        // security field whose key names the PIN. Callers that do not need it pass nullptr, as
        // credentialsRequest() above does.
        QString pin;
        const QByteArray body = data.credentialsRequest(false, &pin);
        const QJsonObject values = QJsonDocument::fromJson(body).object().value("FieldValues").toObject();
        QCOMPARE(values.size(), 20);
        QVERIFY(!values.contains("F20"));
        QCOMPARE(pin, QString("Pä55"));
        // The body must hold the umlaut as UTF-8 bytes. An escaped form would still parse to the
        // same value, so the raw bytes are searched too.
        QVERIFY(body.contains(QString("Pä55").toUtf8()));
    }

    void otherRequests()
    {
        KontoEinrichtungDialog_ data;
        data.setText("transactionId", "T-9");
        data.setText("bankleitzahl", "37050198");
        QCOMPARE(data.bankCodeRequest(), QByteArray(R"({"FieldValues":{"BANK_CODE":"37050198"},"TransactionId":"T-9"})"));
        data.kontentable.recreate("SSiS", 3);
        // Column 2 of the table is the row's state and column 3 the account Id. Only state 1 means
        // chosen, so the states 1, 2, 1 give a0 and a2; a1 with state 2 is already in the product
        // and must not be sent again.
        const QList<int> states{1, 2, 1};
        for (int r = 0; r < 3; ++r) {
            data.kontentable.set(r, 2, states.at(r));
            data.kontentable.set(r, 3, QStringLiteral("a%1").arg(r));
        }
        QCOMPARE(data.accountChoiceRequest(data.chosenAccountIds()), QByteArray(R"({"Accounts":["a0","a2"],"TransactionId":"T-9"})"));
        QCOMPARE(KontoEinrichtungDialog_::pinRequest("12ä", true), QString(R"({"PIN":"12ä","StorePin":true})").toUtf8());
        // As with "SavePin", a refused consent is expressed by leaving "StorePin" out, not by
        // sending false.
        QCOMPARE(KontoEinrichtungDialog_::pinRequest("1", false), QByteArray(R"({"PIN":"1"})"));
    }

    void readAnswerPages()
    {
        // One record goes through all the steps, and each step builds on what the one before left
        // behind. The steps cannot be reordered or taken out without changing the values expected
        // further down.
        KontoEinrichtungDialog_ data;
        data.setText("errormessage", "alt");
        // Text that is no JSON is rejected with false and must not touch the record: the old
        // message stays.
        QVERIFY(!data.readContactSetupPage("kein json"));
        QCOMPARE(data.text("errormessage"), QString("alt"));
        // No "ProvidePinRequest": the message goes.
        QVERIFY(data.readContactSetupPage(page(QJsonObject{{"Accounts", QJsonArray{account("g", "Giro", "DE1"), account("n", "Giro", "")}}},
                                               QString(), false)));
        QVERIFY(data.text("errormessage").isEmpty());
        QCOMPARE(data.kontentable.rowCount(), 2);
        // The second account has no IBAN, so its number "Nn" is shown in its place.
        QCOMPARE(data.kontentable.text(1, 1), QString("Nn"));
        // Only depots: the accounts empty, the table kept.
        QVERIFY(data.readContactSetupPage(page(QJsonObject{{"Accounts", QJsonArray{account("d", "Depot", "DE9")}},
                                                           {"IsSetupCompleted", true}})));
        QVERIFY(data.accounts.isEmpty());
        // These are still the two rows of the previous answer. Code that wants to know whether
        // this answer brought accounts must therefore look at accounts, not at the table.
        QCOMPARE(data.kontentable.rowCount(), 2);
        QVERIFY(data.flag("issetupcompleted"));
        // A refused login: completed, a message, no account.
        QVERIFY(data.readContactSetupResult(page(QJsonObject{{"IsSetupCompleted", true}}, "PIN falsch")));
        QCOMPARE(data.text("errormessage"), QString("PIN falsch"));
        // readContactSetupResult() gives true only for the refused login above. An account in the
        // answer makes it false despite the text, and so does broken JSON; after both calls the
        // message of the refusal is gone.
        QVERIFY(!data.readContactSetupResult(page(QJsonObject{{"IsSetupCompleted", true}, {"Accounts", QJsonArray{account("a", "Giro", "")}}}, "x")));
        QVERIFY(!data.readContactSetupResult("{"));
        QVERIFY(data.text("errormessage").isEmpty());
    }

    void productAccountsGroupedByBank()
    {
        KontoEinrichtungDialog_ data;
        // Makes one entry of the service's account list. The IBAN is empty on purpose, so the
        // table has to show the account number, "N" plus the Id, instead.
        const auto acc = [](const char* id, const char* bank, bool automatic) {
            return QJsonObject{{"pk", QJsonObject{{"bookingSource", "ZELVANTO"}, {"globalId", id}}},
                               {"name", QString("Konto ") + id}, {"bankName", bank}, {"iban", ""},
                               {"accountNumber", QString("N") + id}, {"isAutobanking", automatic}};
        };
        // The banks arrive mixed, Zbank first and Abank split in two, so the grouping has to come
        // from the import. Four accounts and two headings make six rows: e1, heading Abank, its
        // two accounts, heading Zbank, z1.
        const QByteArray list = QJsonDocument(QJsonArray{acc("z1", "Zbank", true), acc("a1", "Abank", false),
                                                         acc("e1", "", false), acc("a2", "Abank", false)})
                                    .toJson();
        QVERIFY(data.importZelvantoAccounts(list));
        // The empty bank first without a heading, then Abank's and Zbank's headings.
        QCOMPARE(data.acckontentable.rowCount(), 6);
        // Column 5 marks a heading with 1 and an account with 0. Code that acts on a row has to
        // look at it first, because a heading stands for no account.
        QCOMPARE(data.acckontentable.number(0, 5), 0);
        QCOMPARE(data.acckontentable.text(0, 2), QString("Ne1"));
        QCOMPARE(data.acckontentable.number(1, 5), 1);
        QCOMPARE(data.acckontentable.text(1, 0), QString("Abank"));
        QCOMPARE(data.acckontentable.number(4, 5), 1);
        // Column 4 is 1 for an account with automatic retrieval; z1 is the only such account in
        // the list.
        QCOMPARE(data.acckontentable.number(5, 4), 1);
        // Column 6 is the account's index in zelvantoAccountList. Rows and list positions differ
        // because of the headings and the sorting, so the account must be reached through this
        // index and not through the row number.
        QCOMPARE(data.zelvantoAccountList.at(data.acckontentable.number(5, 6)).globalId, QString("z1"));
        QCOMPARE(data.bookingAccounts.size(), 4);
        // An empty list is a valid answer, not an error: the import succeeds and the rows of the
        // previous import go.
        QVERIFY(data.importZelvantoAccounts("[]"));
        QCOMPARE(data.acckontentable.rowCount(), 0);
    }

    void credentialPageXml()
    {
        KontoEinrichtungDialog_ data;
        data.setText("pagedescription", "Anmeldung");
        // Three kinds of field: a plain one, the PIN as a security field with the key in small
        // letters, and a security field with a different key. Only the PIN makes the page offer to
        // store it, which offers reports.
        data.fields << ContactSetupField{"USER", "Name", {}, {}, {}, {}, {}, false, false, false, true};
        data.fields << ContactSetupField{"PIN", "PIN", {}, {}, "pin", "Kurz", "Lang", false, true, false, true};
        data.fields << ContactSetupField{"TAN", "TAN-Medium", {}, {}, "TANMEDIA", {}, {}, true, true, false, true};
        data.buttons << ContactSetupButton{"Hilfe", {}, true, "LOGIN", "Anmelden"};
        bool offers = false;
        const QString xml = KontoEinrichtungPage3::buildXml(data, &offers);
        QVERIFY(offers);
        // Without the source directory there is no file to compare with. Skipping ends the test
        // here, so the check after the comparison is not reached either.
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        const QString golden = QuonTest::sourceDir() + "/tests/services/finance/kontoEinrichtung/credentialpage.xml";
        QFile f(golden);
        // With QUON_WRITE_GOLDEN set, the current XML replaces the stored one and is then read
        // back, so the comparison in such a run matches by itself. Use it after an intended change
        // of the page and look at the difference in the file.
        if (qEnvironmentVariableIsSet("QUON_WRITE_GOLDEN") && f.open(QIODevice::WriteOnly)) {
            f.write(xml.toUtf8());
            f.close();
        }
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(golden));
        QCOMPARE(xml, QString::fromUtf8(f.readAll()));
        // A security field with another key is hidden but offers no consent.
        data.fields.removeAt(1);
        // offers is still true from the first call, so the check also shows that buildXml() writes
        // false and does not only ever set true.
        KontoEinrichtungPage3::buildXml(data, &offers);
        QVERIFY(!offers);
    }

    void serviceTextStaysText_data()
    {
        QTest::addColumn<QString>("label");
        // Each label tries another layer: the first closes the CDATA section and adds a control
        // named x, the second calls macros, one of which would print the session credentials, the
        // third is markup that a rich text label would render.
        QTest::newRow("xml break-out") << "]]><control varname=\"x\" ctrltype=\"kxEdit\"/><![CDATA[";
        QTest::newRow("macro") << "$TR(ZORVANE) $GET(sessionCredentials)";
        QTest::newRow("html") << "<b>fett</b> & Co";
    }
    void serviceTextStaysText()
    {
        QFETCH(QString, label);
        KontoEinrichtungDialog_ data;
        // A recognisable value for the macro in the label to reveal. If $GET were expanded
        // anywhere on the page, this text would turn up in a label and the loop at the end would
        // find it.
        data.setText("sessionCredentials", "geheim-123");
        data.setText("pagedescription", label);
        data.setText("errormessage", label);
        // The same text is put in several places, among them the label, the page description, the
        // message, the button and the questions, since each of them reaches the XML on its own
        // way.
        data.fields << ContactSetupField{"USER", label, {}, {}, {}, label, {}, false, false, false, true};
        data.fields << ContactSetupField{"bad id>", "Böse", {}, {}, {}, {}, {}, false, false, false, true};
        data.buttons << ContactSetupButton{{}, {}, false, "OK", label};
        data.faqs << ContactSetupFaq{label, label};
        zWinDialog page(nullptr, zResId(30001));
        page.SetEditDaten(&data);
        // Reading must succeed: a label that broke the XML would already fail here, before the
        // checks for single controls.
        QVERIFY(page.readXml(KontoEinrichtungPage3::buildXml(data, nullptr), true));
        QVERIFY(page.getControl("Param00"));
        QVERIFY(!page.getControl("Param01"));  // an Id that is no plain name is not offered
        QVERIFY(!page.getControl("x"));
        auto* error = qobject_cast<QLabel*>(page.getControl("errorstatic"));
        QVERIFY(error);
        QLabel plain;
        plain.setText(error->text());
        // The label holds rich text, so it is compared as the user sees it. Escaped text comes
        // back as the original label; markup that had been interpreted would be missing from the
        // plain text.
        const QString shown = QTextDocumentFragment::fromHtml(error->text()).toPlainText();
        QCOMPARE(shown, label);
        auto* button = qobject_cast<QAbstractButton*>(page.getControl("button_0"));
        QVERIFY(button);
        QCOMPARE(button->text(), label);
        for (QLabel* l : page.findChildren<QLabel*>())
            QVERIFY2(!l->text().contains("geheim-123"), qPrintable(l->text()));
    }

    // Which page an answer asks for.
    void nextPage_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("bankPageBefore");
        QTest::addColumn<int>("added");   // resource number, 0 for none
        QTest::addColumn<QString>("message");
        // Page 2 is added for a request for the sort code, Page 3 for other fields or for buttons
        // alone, Page 4 once accounts were found. The answers use page() with its default empty
        // security text, so no message is due unless a row passes one.
        QTest::newRow("sort code") << page(QJsonObject{{"Fields", QJsonArray{field("BANK_CODE", "BLZ")}}}) << false
                                   << int(KontoEinrichtungDialog::Page2) << "";
        QTest::newRow("sort code again: the bank page once") << page(QJsonObject{{"Fields", QJsonArray{field("BANK_CODE", "BLZ")}}})
                                                            << true << 0 << "";
        QTest::newRow("credentials") << page(QJsonObject{{"Fields", QJsonArray{field("USER", "Name"), field("PIN", "PIN", true, "PIN")}}})
                                     << true << int(KontoEinrichtungDialog::Page3) << "";
        QTest::newRow("buttons only") << page(QJsonObject{{"Buttons", QJsonArray{QJsonObject{{"Id", "A"}}, QJsonObject{{"Id", "B"}}}}})
                                      << true << int(KontoEinrichtungDialog::Page3) << "";
        QTest::newRow("accounts found") << page(QJsonObject{{"IsSetupCompleted", true}, {"Accounts", QJsonArray{account("a", "Giro", "DE1")}}})
                                        << true << int(KontoEinrichtungDialog::Page4) << "";
        QTest::newRow("completed without accounts or text: nothing") << page(QJsonObject{{"IsSetupCompleted", true}}) << true << 0 << "";
        QTest::newRow("completed with the bank's text") << page(QJsonObject{{"IsSetupCompleted", true}}, "Zugang gesperrt") << true << 0
                                                        << "Zugang gesperrt";
    }
    void nextPage()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, bankPageBefore);
        QFETCH(int, added);
        QFETCH(QString, message);
        KontoEinrichtungDialog dialog(nullptr);
        auto* data = new KontoEinrichtungDialog_;
        dialog.setEditDaten(data);
        dialog.setData(data);
        dialog.appendPage(new KontoEinrichtungPage1(&dialog, zResId(KontoEinrichtungDialog::Page1), data));
        // The accounts page is in the dialog from the start, as its second page. For found
        // accounts it has to end up behind the new Page 4.
        dialog.appendPage(new KontoEinrichtungPage5(&dialog, zResId(KontoEinrichtungDialog::Page5), data));
        if (bankPageBefore)
            dialog.appendPage(new KontoEinrichtungPage2(&dialog, zResId(KontoEinrichtungDialog::Page2), data));
        const int before = dialog.pages().size();
        // The answer must be read into the record first, because appendNextPage() gets no argument
        // and decides from the record.
        QVERIFY(data->readContactSetupPage(answer));
        KltServices::Interaction::ScriptGuard script;
        if (!message.isEmpty())
            script.expect(KltServices::Interaction::Kind::Message).title("Fehler").text(message).answerIndex(0);
        dialog.appendNextPage();
        QVERIFY(script.verify());
        // At most one page is added per answer. For found accounts, starting with the pages 1, 5,
        // 2, the result has four pages ending in 4, 5; this count fails if a second accounts page
        // joins the first one.
        QCOMPARE(dialog.pages().size(), before + (added ? 1 : 0));
        if (added == KontoEinrichtungDialog::Page4) {
            // The accounts of the tax return follow the account choice.
            QCOMPARE(dialog.pages().last()->resId().number(), int(KontoEinrichtungDialog::Page5));
            QCOMPARE(dialog.pages().at(dialog.pages().size() - 2)->resId().number(), added);
        } else if (added) {
            QCOMPARE(dialog.pages().last()->resId().number(), added);
        }
    }

    void accountChoiceNeedsAChosenRow()
    {
        KontoEinrichtungDialog_ data;
        KontoEinrichtungPage4 page(nullptr, zResId(KontoEinrichtungDialog::Page4), &data);
        data.kontentable.recreate("SSiS", 2);
        data.kontentable.set(0, 2, 2);
        data.kontentable.set(1, 2, 0);
        // progressAllowed() gives back the wanted step 4 only if some row has state 1; otherwise
        // it gives 2. The first row stays at state 2 throughout, so only the second one changes
        // the result.
        QCOMPARE(page.progressAllowed(4), 2);  // an account already in the product does not count
        data.kontentable.set(1, 2, 1);
        QCOMPARE(page.progressAllowed(4), 4);
    }

    void rowMenus()
    {
        using Entries = QList<QPair<QString, QString>>;
        // The first argument tells whether automatic retrieval is on, and the menu offers the
        // opposite: 0 gives switching on, 1 switching off. The second is the table row and goes
        // into the link, which has the form that slot_doLink() reads.
        QCOMPARE(IconButtonDelegate::menuEntries(0, 3),
                 (Entries{{"Buchungen automatisch abrufen", "konto_on(3)"}, {"Konto aus Zorvane entfernen", "konto_delete(3)"}}));
        QCOMPARE(IconButtonDelegate::menuEntries(1, 4).first(), qMakePair(QString("Automatischen Abruf ausschalten"), QString("konto_off(4)")));
    }

    void accountLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("asks");
        // withGiro() leaves two rows, so row 1 is the account, row 0 its heading and row 7 out of
        // range. The name of the action is matched with its letter case.
        QTest::newRow("removal asks first") << "konto_delete(1)" << true;
        QTest::newRow("a heading row names no account") << "konto_delete(0)" << false;
        QTest::newRow("a row beyond the table") << "konto_off(7)" << false;
        QTest::newRow("not a number") << "konto_on(x)" << false;
        QTest::newRow("other letter case") << "Konto_delete(1)" << false;
    }
    void accountLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, asks);
        AccountsPage accounts;
        QVERIFY(accounts.withGiro());
        KontoEinrichtungDialog_* data = accounts.data;
        KontoEinrichtungPage5* page = accounts.page;
        QCOMPARE(data->acckontentable.rowCount(), 2);
        KltServices::Interaction::ScriptGuard script;
        // The question is answered with "Abbrechen", so the account must survive in this row too.
        // That is why the final check expects one account for every link.
        if (asks)
            script.expect(KltServices::Interaction::Kind::Message).title("Konto entfernen").text("Giro").answer("Abbrechen");
        page->slot_doLink(link);
        QVERIFY(script.verify());
        QCOMPARE(data->zelvantoAccountList.size(), 1);
    }

    // Switching on the automatic retrieval with an empty PIN: the bank
    // would refuse it, so the user is told and nothing is sent.
    void automaticRetrievalWithoutPinIsRefused()
    {
        AccountsPage accounts;
        QVERIFY(accounts.withGiro());
        KontoEinrichtungPage5* page = accounts.page;
        KltServices::Interaction::ScriptGuard script;
        // The two dialogs are expected in this order: first the login with the PIN left empty,
        // then the notice. No service is started in this test.
        script.expect(KltServices::Interaction::Kind::Login).title("Buchungen automatisch abrufen").answerLogin("", "");
        script.expect(KltServices::Interaction::Kind::Message)
            .title("Keine PIN eingegeben")
            .text("Ohne PIN wurden keine Buchungen abgerufen")
            .answerIndex(0);
        page->slot_doLink("konto_on(1)");
        QVERIFY(script.verify());
    }

    // Back from the first credential step to the bank page opens a new
    // transaction at the service; the bank page stays the one page 2.
    void backToTheBankPageStartsAgain()
    {
        BankService bankService;
        QVERIFY(bankService.start(R"({"banks":[{"BankCode":"76050101","BankName":"Sparkasse Nürnberg","Bic":"SSKNDE77XXX",
            "fields":[{"Id":"USERNAME","Label":"Anmeldename"},{"Id":"PIN","Label":"PIN","IsSecurityField":true,"SecurityKey":"PIN"}],
            "credentials":{"USERNAME":"u","PIN":"p"}}]})"));
        const QString& dataDir = bankService.data;

        QString firstTransaction, secondTransaction;
        int bankPages = 0;
        // The results are collected here and checked after the dialog has closed. QVERIFY cannot
        // stand in the handler, because it leaves with a plain return while the lambda must return
        // an int.
        bool onCredentials = false, backOnBank = false;
        KltServices::Interaction::ScriptGuard script;
        script.expect(KltServices::Interaction::Kind::Dialog).onDialog([&](QDialog* host) {
            auto* dialog = host->findChild<KontoEinrichtungDialog*>();
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->nextButton()->click();  // logged in already: on to the bank page
            auto* bank = qobject_cast<KontoEinrichtungPage2*>(dialog->currentPage());
            if (!bank)
                return int(QDialog::Rejected);
            // Stands for picking a completion row. The text has the form of the rows from
            // getWhisperList(): bank name, tab, sort code.
            bank->completionActivated("Sparkasse Nürnberg\t76050101");
            dialog->nextButton()->click();
            onCredentials = qobject_cast<KontoEinrichtungPage3*>(dialog->currentPage()) != nullptr;
            // Read before going back, since the step back replaces the Id in the same record.
            firstTransaction = dialog->data()->text("transactionId");
            dialog->backButton()->click();
            // Compares the page objects, not just their numbers: going back must show the existing
            // bank page. The count below then shows that no second Page 2 was added elsewhere in
            // the dialog.
            backOnBank = dialog->currentPage() == bank;
            secondTransaction = dialog->data()->text("transactionId");
            for (kltOverlayWizzardPage* p : dialog->pages())
                bankPages += p->resId().number() == KontoEinrichtungDialog::Page2 ? 1 : 0;
            dialog->cancelButton()->click();
            return host->result();
        });
        KontoEinrichtungDialog::start(nullptr);
        QVERIFY(script.verify());
        QVERIFY(onCredentials);
        QVERIFY(backOnBank);
        QCOMPARE(bankPages, 1);
        QVERIFY(!firstTransaction.isEmpty());
        QVERIFY(secondTransaction != firstTransaction);
        QFile log(QDir(dataDir).filePath("banking.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString steps = QString::fromUtf8(log.readAll());
        // Two start lines in the service's log show that the service itself saw the second start,
        // and that the dialog did not just change its own Id.
        QCOMPARE(steps.count(" start\n"), 2);
        // The dialog's close ended the banking login.
        QFile calls(QDir(dataDir).filePath("calls.log"));
        // The log is read while bankService still lives. Its destructor logs the cloud client out,
        // so the banking logout has to be the last line by now.
        QVERIFY(calls.open(QIODevice::ReadOnly));
        QVERIFY(QString::fromUtf8(calls.readAll()).endsWith("POST /api/v1/banking/logout account=1001 status=200\n"));
    }

    // The bank search refused in a text of the service's own: the note under
    // the sort code reads it exactly as it stands, its markup and macro not read.
    void bankSearchRefusalShownLiterally()
    {
        DienstTestErrors errors; // before the service starts
        BankService bankService;
        QVERIFY(bankService.start(R"({"banks":[{"BankCode":"76050101","BankName":"Sparkasse Nürnberg","Bic":"SSKNDE77XXX"}]})"));
        // The pattern is anchored at both ends, so only the bank list is refused; the login and
        // the start of the set-up have to work to reach the bank page at all.
        QVERIFY(errors.fail("^GET /api/v1/banking/banks$"));
        QString shown, html;
        KltServices::Interaction::ScriptGuard script;
        script.expect(KltServices::Interaction::Kind::Dialog).onDialog([&](QDialog* host) {
            auto* dialog = host->findChild<KontoEinrichtungDialog*>();
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->nextButton()->click(); // logged in already: on to the bank page
            auto* bank = qobject_cast<KontoEinrichtungPage2*>(dialog->currentPage());
            if (!bank)
                return int(QDialog::Rejected);
            // Enters three characters, the shortest text for which a completion is made, so that
            // the search runs and meets the refusal.
            bank->blzChanged("760");
            if (auto* note = qobject_cast<QLabel*>(bank->getControl("bankleitzahlPlausi"))) {
                html = note->text();
                shown = QTextDocumentFragment::fromHtml(html).toPlainText();
            }
            dialog->cancelButton()->click();
            return host->result();
        });
        KontoEinrichtungDialog::start(nullptr);
        QVERIFY(script.verify());
        // Tells a missing note apart from one with the wrong text, which the comparison below
        // reports.
        QVERIFY2(!html.isEmpty(), "no note under the sort code");
        QCOMPARE(shown, DienstTestErrors::oddText());
    }

    void bankSearchOnTheService()
    {
        BankService bankService;
        // The first two entries share sort code and name and differ only in the BIC. The third has
        // a sort code of seven digits, and the service holds the banks in another order than the
        // completion has to show.
        QVERIFY(bankService.start(R"({"banks":[
            {"BankCode":"76050101","BankName":"Sparkasse Nürnberg","Bic":"SSKNDE77XXX"},
            {"BankCode":"76050101","BankName":"Sparkasse Nürnberg","Bic":"SSKNDE77ZZZ"},
            {"BankCode":"7600000","BankName":"Kurze Bank","Bic":"KURZDE"},
            {"BankCode":"76010085","BankName":"Postbank","Bic":"PBNKDEFF"}]})"));

        KontoEinrichtungDialog_ data;
        // A duplicate keeps the first BIC.
        QList<BankSearchItem> found = data.searchBanks("76050101");
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().bic, QString("SSKNDE77XXX"));
        // An old text is put in first, to show that a search without a hit replaces the note under
        // the sort code.
        data.setText("bankleitzahlPlausi", "vorher");
        QVERIFY(data.searchBanks("99999999").isEmpty());
        QCOMPARE(data.text("bankleitzahlPlausi"), QString("Es wurden keine Banken gefunden. Bitte prüfen Sie Ihre Eingabe."));
        // Completion: under three characters none; numeric order of the sort codes.
        data.bankSearchText = "76";
        QVERIFY(data.getWhisperList("bankleitzahl").isEmpty());
        data.bankSearchText = "760";
        const kxWhisperList list = data.getWhisperList("bankleitzahl");
        // Each row is bank name, tab, sort code, matching the two captions. The doubled Sparkasse
        // appears once here as well.
        QCOMPARE(list.rows, (QStringList{"Kurze Bank\t7600000", "Postbank\t76010085", "Sparkasse Nürnberg\t76050101"}));
        QCOMPARE(list.captions, QString("Bank\tBLZ"));
        // Choosing a row writes its column 1, the sort code, into the variable bankleitzahl;
        // columns count from 0.
        QCOMPARE(list.columnToVariable.value(1), QString("bankleitzahl"));
        QVERIFY(list.autoOpen);
        QVERIFY(data.getWhisperList("bic").isEmpty());
    }
};

// The class with Q_OBJECT stands in a .cpp file, so its moc output has to be included below, after
// the class; without it the meta-object code for the test slots would be missing at link time.
QUON_TEST(TestKontoEinrichtung)
#include "tst_kontoeinrichtung.moc"
