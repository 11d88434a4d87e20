// The sending service's core and its GUI side against the running stand-in
// service, through the program-wide cloud client.
#include "dienstfixture.h"

#include <platform/casefile/samplecasegenerator.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/datenbase.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kltabataxgui.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QStandardPaths>

#include <memory>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

// Runs objections, returns, assessment queries and account identification through the logged-in
// cloud client against a real service process, then checks what the service stored in its data
// folder. Certificates and option store are made once for the class, while each test function gets
// a new data folder, a new service process and a client that has reloaded its options. Refusals
// and dialogs are answered by a script that must be set up before the call that opens them. A
// separate group needs no login: it puts a case into the active slot and asks whether the service
// can carry its return.
class tst_ABATaxCore : public QObject
{
    Q_OBJECT

private:
    // Holds the option store, the certificates and every data folder. Declared before m_service,
    // it is destroyed after it, so the folder outlives the process working in it.
    QTemporaryDir m_root;
    DienstCertificates m_certs;
    // Data folder of the current test function; what the service stores is looked up below its
    // "sending" folder.
    QString m_data;
    std::unique_ptr<DienstProcess> m_service;

    // The client is one instance for the whole program, so a login or loaded options carry over to
    // the next test function unless cleanup() and init() deal with them.
    kxCloudAccessManager* cloud() { return kxCloudAccessManager::getInstance(); }
    QString writeFile(const QString& name, const QByteArray& bytes) { return DienstBench::writeFile(m_root, name, bytes); }
    static QByteArray readFile(const QString& path) { return DienstBench::readFile(path); }
    // The bytes are the caller's choice so that refused() can hand over a file that is no PDF.
    // Each call overwrites the same einspruch.pdf in the root.
    kltABAEinspruchData objection(const QByteArray& pdf)
    {
        kltABAEinspruchData data(1, QStringLiteral("21/815/08150"), QDate(2019, 6, 3),
                                 {{QStringLiteral("Werbungskosten"), QStringLiteral("Die Fahrtkosten fehlen.")}}, true);
        data.setPDFItemList({{writeFile(QStringLiteral("einspruch.pdf"), pdf), QStringLiteral("Einspruch")}});
        return data;
    }

private slots:
    void initTestCase() { QVERIFY(DienstBench::prepareRoot(m_root, m_certs)); }
    void init()
    {
        // The last value is the identity status, 2 for anna and 0 for bert; identification()
        // expects these same numbers back.
        m_data = DienstBench::freshData(m_root, {{QStringLiteral("1001"), QStringLiteral("anna"), QStringLiteral("anna-pw"), 2},
                                                 {QStringLiteral("1002"), QStringLiteral("bert"), QStringLiteral("bert-pw"), 0}});
        QVERIFY(!m_data.isEmpty());
        // The tests expect Pending right after sending and Sent within 5000 ms, so this value has
        // to leave time for the first status query and still end well before that timeout.
        QVERIFY(DienstBench::start(m_service, m_data, m_certs, {QStringLiteral("--pending-ms"), QStringLiteral("500")}));
        // Must follow the start: the service takes a free port each time, and start() has only
        // just written the new address into the options.
        cloud()->reloadOptions();
    }
    void cleanup()
    {
        // Log out while the service still runs; the reset below destroys the DienstProcess, whose
        // destructor ends it.
        cloud()->logout();
        m_service.reset();
    }
    void cleanupTestCase()
    {
        // Other test classes may run later in the same program. The options would otherwise name a
        // stopped service, a CA file and a store in a folder that is deleted with this object.
        setCloudOptions(QString(), QString(), 0, QString());
        cloud()->reloadOptions();
        kxOptionsGlobal::setStorePath(QString());
    }

    void objectionSentAndPending()
    {
        QString userId, name, caseAccount, year, person;
        // Without a login there are no credentials; after it the same call yields the account's
        // id, and person 1 comes back as the text "1".
        QVERIFY(!kltABATaxCore::getCredentials(1, userId, name, caseAccount, year, person));
        QVERIFY(cloud()->login(QStringLiteral("anna"), QStringLiteral("anna-pw")).isOk());
        QVERIFY(kltABATaxCore::getCredentials(1, userId, name, caseAccount, year, person));
        QCOMPARE(userId, QStringLiteral("1001"));
        QCOMPARE(person, QStringLiteral("1"));

        const QByteArray pdf = "%PDF-1.4 Einspruch";
        kltABAEinspruchData data = objection(pdf);
        const QString logPath = QDir(m_root.path()).filePath(QStringLiteral("aba.log"));
        kltABATaxGui gui(nullptr, logPath);
        QCOMPARE(gui.abaSendEinspruch(data, userId, caseAccount, person, true), int(kltABATaxCore::Pending));
        QCOMPARE(data.getSendingPDFItemList().size(), 1);
        QCOMPARE(data.getSendingPDFItemList().first().title, QStringLiteral("Einspruch"));
        // The service files a PDF under account, sending id and position, so the first one ends in
        // "-0.pdf". Comparing the bytes shows the upload arrived unchanged.
        QCOMPARE(readFile(QDir(m_data).filePath(QStringLiteral("sending/1001/%1-0.pdf").arg(data.sendingId()))), pdf);

        // A new core object finds the sending by its id alone, so the status does not depend on
        // the gui object that sent it.
        kltABATaxCore core(QStringLiteral("quon"), logPath);
        QCOMPARE(core.abaEinspruchStatus(data.sendingId()).status(), int(kltABATaxCore::Pending));
        QTRY_COMPARE_WITH_TIMEOUT(core.abaEinspruchStatus(data.sendingId()).status(), int(kltABATaxCore::Sent), 5000);
        const QByteArray log = readFile(logPath);
        // readFile() gives empty bytes for a missing log, so this check also proves that a log was
        // written; the password check alone would pass without one.
        QVERIFY(log.contains(data.sendingId().toUtf8()));
        QVERIFY(!log.contains("anna-pw"));
    }

    void refused_data()
    {
        QTest::addColumn<bool>("loggedIn");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<QByteArray>("pdf");
        QTest::addColumn<QString>("message");
        // Each row breaks one condition only: here the id and the PDF are good and just the login
        // is missing.
        QTest::newRow("not logged in") << false << "1001" << QByteArray("%PDF-1.4") << "nicht angemeldet";
        QTest::newRow("credentials of another account") << true << "1002" << QByteArray("%PDF-1.4") << "anderen Konto";
        QTest::newRow("no PDF") << true << "1001" << QByteArray("kein PDF") << "kein PDF";
    }
    void refused()
    {
        QFETCH(bool, loggedIn);
        QFETCH(QString, userId);
        QFETCH(QByteArray, pdf);
        QFETCH(QString, message);
        if (loggedIn)
            QVERIFY(cloud()->login(QStringLiteral("anna"), QStringLiteral("anna-pw")).isOk());
        kltABAEinspruchData data = objection(pdf);
        Interaction::ScriptGuard script;
        // The message opens inside the send call, so its answer has to be scripted beforehand;
        // verify() then shows that it really came.
        script.expect(Kind::Message).title(QStringLiteral("Sendedienst")).text(message).answerIndex(0);
        kltABATaxGui gui(nullptr, QString());
        QCOMPARE(gui.abaSendEinspruch(data, userId, QString(), QStringLiteral("1"), true), -1);
        QVERIFY(script.verify());
        // A refusal must leave no trace: no PDF listed as sent, no sending id, and no record at
        // the service for anna, who is the logged-in account even in the row using id 1002.
        QVERIFY(data.getSendingPDFItemList().isEmpty());
        QVERIFY(data.sendingId().isEmpty());
        QVERIFY(!QFile::exists(QDir(m_data).filePath(QStringLiteral("sending/1001.json"))));
    }

    void assessment()
    {
        QFile f(QDir(m_data).filePath(QStringLiteral("sending/1001.json")));
        // A fresh data folder holds only the accounts file, so the "sending" folder has to be made
        // first.
        QVERIFY(QDir().mkpath(QFileInfo(f).absolutePath()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(R"({"assessments":[{"person":1,"taxYear":2018,"assessedTaxCents":"412300"}]})");
        // Closing writes out the buffered bytes before the service is asked for them.
        f.close();
        QVERIFY(cloud()->login(QStringLiteral("anna"), QStringLiteral("anna-pw")).isOk());
        kltABATaxGui gui(nullptr, QString());
        QCOMPARE(gui.abaGetAssessment(1, QStringLiteral("1001"), QStringLiteral("1"), QStringLiteral("2018")), 0);
        // The record names person 1 only, so the same year for person 2 gives 2 instead of 0.
        QCOMPARE(gui.abaGetAssessment(2, QStringLiteral("1001"), QStringLiteral("2"), QStringLiteral("2018")), 2);
    }

    void identification_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown");
        QTest::newRow("identified") << "anna" << "anna-pw" << 2 << "Ihre Identität ist bestätigt";
        QTest::newRow("not yet identified") << "bert" << "bert-pw" << 0 << "noch nicht bestätigt";
    }
    void identification()
    {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, shown);
        Interaction::ScriptGuard script;
        // Stands in for the user: fills in the login dialog, triggers the login and returns the
        // dialog's own result. Any other dialog is rejected, which makes the test fail.
        script.expect(Kind::Dialog).onDialog([&](QDialog* dialog) {
            auto* login = qobject_cast<kxCloudLoginDialog*>(dialog);
            if (!login)
                return int(QDialog::Rejected);
            login->nameField()->setText(name);
            login->passwordField()->setText(password);
            login->anmelden();
            return login->result();
        });
        script.expect(Kind::Message).title(QStringLiteral("Sendedienst")).text(shown).answerIndex(0);
        // QTEST compares with the "status" column itself, which is why that column is not fetched
        // above.
        QTEST(startABAEinrichtung(nullptr, 1), "status");
        QVERIFY(script.verify());
        QCOMPARE(cloud()->accountName(), name);
    }

    void identificationCancelled()
    {
        Interaction::ScriptGuard script;
        // Only the dialog is scripted: after a cancelled login the set-up returns -1 and the
        // client stays logged out.
        script.expect(Kind::Dialog).cancel();
        QCOMPARE(startABAEinrichtung(nullptr, 1), -1);
        QVERIFY(script.verify());
        QVERIFY(!cloud()->isLoggedIn());
    }
    // Whether the service can carry the return, from the open case.
    void abaPossible_data()
    {
        // Tax kinds are bits and can be combined, as in EST | UST. The column is quint32, hence
        // the casts in the rows.
        QTest::addColumn<quint32>("modi");
        QTest::addColumn<QString>("record");   // a record to fill (path), empty for none
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("person");
        QTest::addColumn<bool>("possible");
        // Digit n stands for the nth flag, so "13" means the first and third are set and the
        // others are not.
        QTest::addColumn<QString>("flags");    // the flags set, as digits
        QTest::newRow("income tax, nothing against") << quint32(EST) << QString() << QString() << 3 << true << "";
        QTest::newRow("VAT return") << quint32(EST | UST) << QString() << QString() << 3 << false << "2";
        QTest::newRow("VAT advance returns") << quint32(USTVA) << QString() << QString() << 1 << false << "13";
        QTest::newRow("trade tax only") << quint32(GEWST) << QString() << QString() << 1 << false << "1";
        QTest::newRow("adviser took part") << quint32(EST) << SampleCaseGenerator::PathStpfl << "aa1_MitwirkungBerater" << 3
                                           << false << "4";
        QTest::newRow("photovoltaic of the taxpayer, taxpayer")
            << quint32(EST) << SampleCaseGenerator::PathEnergieStpfl << "Anlagenart" << 1 << false << "5";
        // The spouse's record counts only when the spouse is included: person 1 passes, while
        // person 3 in the next row sets flag 5.
        QTest::newRow("photovoltaic of the spouse, taxpayer alone")
            << quint32(EST) << SampleCaseGenerator::PathEnergieEhegatte << "Anlagenart" << 1 << true << "";
        QTest::newRow("photovoltaic of the spouse, both")
            << quint32(EST) << SampleCaseGenerator::PathEnergieEhegatte << "Anlagenart" << 3 << false << "5";
    }
    void abaPossible()
    {
        QFETCH(quint32, modi);
        QFETCH(QString, record);
        QFETCH(QString, field);
        QFETCH(int, person);
        QFETCH(bool, possible);
        QFETCH(QString, flags);
        auto steuer = std::make_unique<Steuer>();
        steuer->setModi(modi);
        // Anlagenart takes a text, the adviser field a boolean; a row without a record leaves the
        // case empty.
        if (!record.isEmpty())
            steuer->GetDB(record, true)->getVar(field, QString(), true)->setValue(
                field == QLatin1String("Anlagenart") ? DatenTyp(QStringLiteral("Photovoltaik")) : DatenTyp(true));
        // The check takes no case as an argument and looks at the active slot, so the case is
        // moved there; the local pointer is null afterwards.
        kx_setSteuerPtr(ProjektIndex::activeIndex(), std::move(steuer));
        bool f[5] = {false, false, false, false, false};
        QCOMPARE(klt_isABAPossible(BesitzerType(person), f[0], f[1], f[2], f[3], f[4]), possible);
        QString set;
        for (int i = 0; i < 5; ++i)
            if (f[i])
                set += QString::number(i + 1);
        QCOMPARE(set, flags);
        kx_setSteuerPtr(ProjektIndex::activeIndex(), nullptr);
    }
    void abaPossibleWithoutCase()
    {
        // Empties the slot explicitly, so the result does not depend on what ran before. No case
        // is reported through flag 1 alone.
        kx_setSteuerPtr(ProjektIndex::activeIndex(), nullptr);
        bool f1 = false, f2 = false, f3 = false, f4 = false, f5 = false;
        QVERIFY(!klt_isABAPossible(BESITZER_BEIDE, f1, f2, f3, f4, f5));
        QVERIFY(f1 && !f2 && !f3 && !f4 && !f5);
    }

    // The return through the service: taken (pending, then sent), or refused
    // because the case went through another account.
    void returnSent_data()
    {
        QTest::addColumn<QString>("caseAccount");
        QTest::addColumn<int>("status");
        QTest::newRow("no account recorded") << QString() << int(kltABATaxCore::Pending);
        QTest::newRow("recorded account is the logged-in one") << "1001" << int(kltABATaxCore::Pending);
        QTest::newRow("case sent through another account") << "1002" << int(kltABATaxCore::WrongTamrikKonto);
    }
    void returnSent()
    {
        QFETCH(QString, caseAccount);
        QFETCH(int, status);
        QVERIFY(cloud()->login(QStringLiteral("anna"), QStringLiteral("anna-pw")).isOk());
        // Records the account in the case's file properties, from where getCredentials() returns
        // it as "recorded".
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(caseAccount), kltABATaxCore::caseAccountKey(),
                                                       QStringLiteral("FileProperties"));
        QString userId, name, recorded, year, person;
        QVERIFY(kltABATaxCore::getCredentials(3, userId, name, recorded, year, person));
        QCOMPARE(recorded, caseAccount);
        kltABAAbgabeData data(3, 2018);
        const QByteArray pdf = "%PDF-1.4 Steuererklaerung";
        data.setPDFItemList({{writeFile(QStringLiteral("erklaerung.pdf"), pdf), QStringLiteral("Einkommensteuererklärung")}});
        Interaction::ScriptGuard script;
        // Only the refused row may show a message; the accepted rows run with an empty script.
        if (status == kltABATaxCore::WrongTamrikKonto)
            script.expect(Kind::Message).title(QStringLiteral("Sendedienst")).text(QStringLiteral("anderes Konto")).answerIndex(0);
        kltABATaxGui gui(nullptr, QString());
        QCOMPARE(gui.abaSendAbgabe(data, userId, recorded, person, true), status);
        QVERIFY(script.verify());
        // Cleared before the branch below, because the refused row returns early and its account
        // would stay recorded for later tests.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), kltABATaxCore::caseAccountKey(),
                                                       QStringLiteral("FileProperties"));
        if (status == kltABATaxCore::WrongTamrikKonto) {
            QVERIFY(data.sendingId().isEmpty());
            QVERIFY(data.getSendingPDFItemList().isEmpty());
            QVERIFY(!QFile::exists(QDir(m_data).filePath(QStringLiteral("sending/1001.json"))));
            return;
        }
        QCOMPARE(data.getSendingPDFItemList().size(), 1);
        QCOMPARE(readFile(QDir(m_data).filePath(QStringLiteral("sending/1001/%1-0.pdf").arg(data.sendingId()))), pdf);
        kltABATaxCore core(QStringLiteral("quon"), QString());
        // Polls by sending id until the service reports Sent; the assessment is asked for only
        // after that.
        QTRY_COMPARE_WITH_TIMEOUT(core.abaAbgabeStatus(data.sendingId()).status(), int(kltABATaxCore::Sent), 5000);
        // The service now answers that return's assessment as not there yet.
        QCOMPARE(gui.abaGetAssessment(3, userId, person, QStringLiteral("2018")), int(kltABATaxCore::NoAssessment));
    }
};

// Adds the class to the registry before main() runs; its name can be given as first argument to
// run it alone.
QUON_TEST(tst_ABATaxCore)
#include "tst_abataxcore.moc"
