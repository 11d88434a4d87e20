// A text of the service's own in an error, as the login, the cloud's
// transfer dialogs and the sending service show it: exactly as it stands,
// never read as markup or macros. The stand-in service answers the chosen
// call with the text (DienstTestErrors).
#include "dienstfixture.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/cloudtransferdialogs.h>
#include <platform/gui/kltabataxgui.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QUrl>

#include <memory>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

class tst_ServiceTexts : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    DienstCertificates m_certs;
    QString m_data;
    std::unique_ptr<DienstProcess> m_service;
    DienstTestErrors m_errors; // before any service starts

    static kxCloudAccessManager* cloud() { return kxCloudAccessManager::getInstance(); }
    static QString odd() { return DienstTestErrors::oddText(); }
    // The form expected in message boxes; the login's label, being plain text, is compared with
    // odd() itself.
    static QString oddShown() { return DienstTestErrors::oddShown(); }
    QString writeFile(const QString& name, const QByteArray& bytes) { return DienstBench::writeFile(m_root, name, bytes); }

    // The label of the login's message shows the text as plain text, whole.
    static void verifyPlainMessage(QWidget* dialog)
    {
        QLabel* label = dialog ? dialog->findChild<QLabel*>(QStringLiteral("cloudMessage")) : nullptr;
        // A failed check leaves only this helper and the caller runs on, so the callers make it
        // their last step.
        QVERIFY2(label, "the login has no message label");
        QCOMPARE(label->text(), odd());
        // The same text() alone would not prove it: a label in automatic or rich format returns
        // the same string but draws it as markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        // isHidden() asks for the label's own state; isVisible() would also need the dialog on the
        // screen, where these cases do not put it.
        QVERIFY(!label->isHidden());
    }

    // A certificate file of anna's in the store, with content.
    int storedCertificate()
    {
        const QString path = writeFile(QStringLiteral("zertifikat.pfx"), "PFX-Inhalt");
        int id = -1;
        // The order matters: getFileId() fills the id that upload() needs, and a failure of the
        // first skips the second. Either failure gives -1, which the caller catches with id > 0.
        if (!cloud()->getFileId(id, path, QStringLiteral("EST"), false).isOk() || !cloud()->upload(id, path).isOk())
            return -1;
        return id;
    }

private slots:
    void initTestCase() { QVERIFY(DienstBench::prepareRoot(m_root, m_certs)); }
    void init()
    {
        m_errors.clear();
        m_data = DienstBench::freshData(m_root, {{QStringLiteral("1001"), QStringLiteral("anna"), QStringLiteral("anna-pw"), 2}},
                                         QStringLiteral("texte"));
        QVERIFY(!m_data.isEmpty());
        QVERIFY(DienstBench::start(m_service, m_data, m_certs));
        // The shared instance outlives each row's service, so it reads its options anew once the
        // new one runs.
        cloud()->reloadOptions();
    }
    void cleanup()
    {
        // The errors go first and the service last, so nothing logout() may ask of the service
        // meets the row's error or a stopped process.
        m_errors.clear();
        cloud()->logout();
        // Drops the callbacks of localLoginRefused(), whose address belongs to a process that has
        // ended by now.
        cloud()->setLocalService({});
        m_service.reset();
    }
    void cleanupTestCase()
    {
        setCloudOptions(QString(), QString(), 0, QString());
        cloud()->reloadOptions();
        kxOptionsGlobal::setStorePath(QString());
    }

    // A refused login: the dialog's message under the fields.
    void loginRefused()
    {
        // The access data typed below are the right ones, so the refusal comes from this rule
        // alone.
        QVERIFY(m_errors.fail(QStringLiteral("^POST /api/v1/login$"), odd(), 401, QStringLiteral("wrong-credentials")));
        kxCloudLoginDialog dialog(nullptr);
        dialog.nameField()->setText(QStringLiteral("anna"));
        dialog.passwordField()->setText(QStringLiteral("anna-pw"));
        dialog.anmelden();
        QVERIFY(!cloud()->isLoggedIn());
        QCOMPARE(dialog.messageText(), odd());
        verifyPlainMessage(&dialog);
    }

    // The service on this computer: the login dialog's message, and the
    // message when a step logs in without a dialog.
    void localLoginRefused_data()
    {
        QTest::addColumn<bool>("withDialog");
        QTest::newRow("login dialog") << true;
        QTest::newRow("login of a step, no dialog") << false;
    }
    void localLoginRefused()
    {
        QFETCH(bool, withDialog);
        // The same stand-in, but as the service the program would start: plain HTTP, no address set.
        m_service.reset(); // one service per data folder
        // Owned by this function, so it ends on every return, a failed check's too; cleanup() then
        // finds m_service already empty.
        std::unique_ptr<DienstProcess> local = std::make_unique<DienstProcess>();
        QVERIFY(local->start(m_data, QString(), QString()));
        const QUrl url(QStringLiteral("http://127.0.0.1:%1").arg(local->port()));
        setCloudOptions(QString(), QString(), 5000, QStringLiteral("pc-anna"));
        cloud()->reloadOptions();
        kxCloudAccessManager::LocalService service;
        // Starts nothing, only hands out the address of the process already running. The url is
        // captured by value because the manager keeps the callback after this function's locals
        // are gone.
        service.start = [url](QString*) { return url; };
        service.account = [](bool, QString* name, QString* password, QString*) {
            *name = QStringLiteral("anna");
            *password = QStringLiteral("anna-pw");
            return true;
        };
        cloud()->setLocalService(service);
        // Makes sure the rows below really take the local way and not that of a configured
        // address.
        QVERIFY(cloud()->usesLocalService());
        QVERIFY(m_errors.fail(QStringLiteral("^POST /api/v1/login$")));
        if (withDialog) {
            kxCloudLoginDialog dialog(nullptr);
            // No field is filled here, unlike in loginRefused(): the account callback above
            // supplies name and password.
            dialog.anmelden();
            QVERIFY(!cloud()->isLoggedIn());
            verifyPlainMessage(&dialog);
        } else {
            Interaction::ScriptGuard script;
            // Expected before the call, since the message comes up inside ensureLoggedIn() and the
            // script has to answer it there.
            script.expect(Kind::Message).text(oddShown()).answerIndex(0);
            QVERIFY(!kxCloudLoginDialog::ensureLoggedIn(nullptr));
            QVERIFY(script.verify());
            QVERIFY(!cloud()->isLoggedIn());
        }
    }

    // The cloud's transfer dialogs: an upload refused, a download refused,
    // a moved case file that stays in the store as well.
    void transferRefused_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("shown");
        // \d+ stands for the id, which is known only once the store has given it. The anchors keep
        // the rows apart: "PUT /api/v1/files/7/content" matches here, "DELETE /api/v1/files/7"
        // only in the last row.
        QTest::newRow("upload refused") << "^PUT /api/v1/files/\\d+/content$" << oddShown();
        QTest::newRow("download refused") << "^GET /api/v1/files/\\d+/content$" << oddShown();
        QTest::newRow("moved, but not removed from the store")
            << "^DELETE /api/v1/files/\\d+$" << QStringLiteral(": %1").arg(oddShown());
    }
    void transferRefused()
    {
        QFETCH(QString, call);
        QFETCH(QString, shown);
        QVERIFY(cloud()->login(QStringLiteral("anna"), QStringLiteral("anna-pw")).isOk());
        Interaction::ScriptGuard script;
        if (call.startsWith(QLatin1String("^PUT"))) {
            const QString path = writeFile(QStringLiteral("neu.pfx"), "PFX-neu");
            QVERIFY(m_errors.fail(call));
            script.expect(Kind::Message).text(shown).answerIndex(0);
            kxCloudUploadDialog dialog(CloudElsterCertificate, nullptr);
            dialog.fileField()->setText(path);
            dialog.hochladen();
            QVERIFY(script.verify());
            // Rejected is also a dialog's initial result, so this says that the refused upload did
            // not accept the dialog.
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            return;
        }
        const bool caseFile = call.startsWith(QLatin1String("^DELETE"));
        int id = -1;
        if (caseFile) {
            const QString path = writeFile(QStringLiteral("fall.quon"), "Fallinhalt");
            QVERIFY(cloud()->getFileId(id, path, QStringLiteral("EST"), true).isOk());
            QVERIFY(cloud()->upload(id, path).isOk());
        } else {
            id = storedCertificate();
        }
        QVERIFY(id > 0);
        kxCloudDownloadDialog dialog(caseFile ? CloudCaseFile : CloudElsterCertificate, nullptr);
        QCOMPARE(dialog.files().size(), 1);
        // Set only now, so that storing the file and listing it in the dialog run without the
        // error.
        QVERIFY(m_errors.fail(call));
        // m_root is kept across the rows, so each kind has its own target name; a case file
        // brought back by one row cannot pass for the certificate that must not arrive.
        const QString target = QDir(m_root.path()).filePath(caseFile ? QStringLiteral("zurueck.quon")
                                                                      : QStringLiteral("zurueck.pfx"));
        // Two steps in the order the download takes them: first the target is asked, then the
        // error is told.
        script.expect(Kind::FileSave).answerValue(target);
        script.expect(Kind::Message).text(shown).answerIndex(0);
        dialog.herunterladen();
        QVERIFY(script.verify());
        // The file arrived only where the store gave it whole.
        QCOMPARE(QFileInfo::exists(target), caseFile);
    }

    // The sending service: an objection refused, the identity not asked.
    void sendingRefused_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("shown");
        // The paragraphs are the message's own markup, so the service's text goes in as
        // oddShown(), not as the raw odd().
        QTest::newRow("objection refused")
            << "^POST /api/v1/sending/objections$"
            << QStringLiteral("<p>Der Versand über den Sendedienst ist fehlgeschlagen.</p><p>%1</p>").arg(oddShown());
        QTest::newRow("identity not asked")
            << "^GET /api/v1/session$"
            << QStringLiteral("<p>Der Stand Ihrer Identifizierung konnte nicht abgefragt werden.</p><p>%1</p>").arg(oddShown());
    }
    void sendingRefused()
    {
        QFETCH(QString, call);
        QFETCH(QString, shown);
        QVERIFY(cloud()->login(QStringLiteral("anna"), QStringLiteral("anna-pw")).isOk());
        // Set after the login, so that only the calls of the step under test can meet it.
        QVERIFY(m_errors.fail(call));
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Sendedienst")).text(shown).answerIndex(0);
        if (call.contains(QLatin1String("objections"))) {
            kltABAEinspruchData data(1, QStringLiteral("21/815/08150"), QDate(2019, 6, 3),
                                     {{QStringLiteral("Werbungskosten"), QStringLiteral("Die Fahrtkosten fehlen.")}}, true);
            // The attachment is a real file on disk, though it holds no more than a PDF's first
            // line and a word.
            data.setPDFItemList({{writeFile(QStringLiteral("einspruch.pdf"), "%PDF-1.4 Einspruch"), QStringLiteral("Einspruch")}});
            kltABATaxGui gui(nullptr, QString());
            QCOMPARE(gui.abaSendEinspruch(data, QStringLiteral("1001"), QString(), QStringLiteral("1"), true), -1);
        } else {
            QCOMPARE(startABAEinrichtung(nullptr, 1), -1);
        }
        // The -1 alone would not tell which error ended the step; the scripted message, with its
        // title and text, does.
        QVERIFY(script.verify());
    }
};

QUON_TEST(tst_ServiceTexts)
#include "tst_servicetexts.moc"
