// The banking product's web page of the stand-in service, as a browser
// works it: opened with the program's one-time address, a bank account set
// up in steps (wrong access data told, the bank's retrieval PIN asked), the
// account and its bookings then in the product for the program, and removed
// again. A visit holds only its account's data, every form needs the
// visit's key, and outside text is shown as it stands.
#include "dienstfixture.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/boxitem.h>
#include <tests/mainapp/pagebrowser.h>
#include <tests/support/testmain.h>

#include <QJsonArray>

#include <memory>

namespace {

using Typed = QList<QPair<QString, QString>>;

QJsonObject booking(const QString& id, const QString& text, qint64 cents)
{
    return QJsonObject{{"id", id}, {"type", 1}, {"date", "2018-05-02"}, {"amountCents", QString::number(cents)},
                       {"bookingText", text}, {"category", "0"}};
}

// A bank with login name and PIN whose retrieval asks the PIN again; and a
// bank whose name holds markup.
QJsonArray banks()
{
    const QJsonObject loginField{{"Id", "LOGIN"}, {"Label", "Anmeldename"}, {"IsSecurityField", false}};
    const QJsonObject pinField{{"Id", "PIN"}, {"Label", "PIN"}, {"IsSecurityField", true}};
    return QJsonArray{
        QJsonObject{{"BankCode", "37050198"},
                    {"BankName", "Sparkasse Köln"},
                    {"Bic", "COLSDE33XXX"},
                    {"fields", QJsonArray{loginField, pinField}},
                    {"credentials", QJsonObject{{"LOGIN", "anna.müller"}, {"PIN", "Pä55"}}},
                    {"retrievalPin", "Pä55"},
                    {"accounts",
                     QJsonArray{QJsonObject{{"Id", "giro"}, {"Number", "1234567"}, {"Iban", "DE02370501980001234567"},
                                            {"AccountName", "Girokonto"}, {"Type", "Giro"},
                                            {"bookings", QJsonArray{booking("b1", "Miete", -85000),
                                                                    booking("b2", "Gehalt", 310000)}}},
                                QJsonObject{{"Id", "spar"}, {"Number", "7654321"}, {"Iban", "DE17370501980007654321"},
                                            {"AccountName", "Sparkonto"}, {"Type", "Spar"}}}}},
        QJsonObject{{"BankCode", "12345678"}, {"BankName", "<b>Bank & Co</b> \"Süd\""}, {"Bic", "X"}}};
}

} // namespace

class tst_ProductPage : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    DienstCertificates m_certs;
    QString m_data;
    std::unique_ptr<DienstProcess> m_service;
    std::unique_ptr<kxCloudAccessManager> m_cloud;

    void start(const QString& name, const QString& password)
    {
        if (!m_service)
            QVERIFY(DienstBench::start(m_service, m_data, m_certs));
        m_cloud = std::make_unique<kxCloudAccessManager>();
        QVERIFY(m_cloud->login(name, password).isOk());
    }
    QUrl address()
    {
        QUrl url;
        const kxCloudAccessManager::Error error = m_cloud->bankingPageAddress(url);
        return error.isOk() ? url : QUrl();
    }
    void browse(PageBrowser& browser) { browser.trust(m_certs.path("ca.pem")); }

private slots:
    void initTestCase() { QVERIFY(DienstBench::prepareRoot(m_root, m_certs)); }
    void init()
    {
        m_data = DienstBench::freshData(m_root, {{QStringLiteral("1001"), QStringLiteral("anna"), QStringLiteral("anna-pw"), 2},
                                                 {QStringLiteral("1002"), QStringLiteral("bert"), QStringLiteral("bert-pw"), 0}});
        QVERIFY(!m_data.isEmpty());
        QFile f(QDir(m_data).filePath("banks.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QJsonDocument(QJsonObject{{"banks", banks()}}).toJson());
    }
    void cleanup()
    {
        m_cloud.reset();
        m_service.reset();
    }
    void cleanupTestCase() { kxOptionsGlobal::setStorePath(QString()); }

    void accountSetUpRetrievedAndRemoved()
    {
        start("anna", "anna-pw");
        const QUrl url = address();
        QVERIFY(url.isValid());
        QCOMPARE(url.path(), QStringLiteral("/zelvanto/start"));
        QCOMPARE(url.host(), QStringLiteral("127.0.0.1"));
        PageBrowser page;
        browse(page);
        QVERIFY2(page.open(url), qPrintable(page.error()));
        QVERIFY(page.text().contains("noch kein Bankkonto"));
        QVERIFY2(page.submit("/neu"), qPrintable(page.error()));
        QVERIFY2(page.submit("/einrichten", Typed{{"f-BANK_CODE", "37050198"}}, "Bankleitzahl"), qPrintable(page.error()));
        // Wrong access data: told, the page stays.
        QVERIFY(page.submit("/einrichten", Typed{{"f-LOGIN", "anna.müller"}, {"f-PIN", "falsch"}}, "Anmelden"));
        QVERIFY2(page.text().contains("Die Zugangsdaten sind nicht korrekt."), qPrintable(page.text()));
        QVERIFY(page.submit("/einrichten", Typed{{"f-LOGIN", "anna.müller"}, {"f-PIN", "Pä55"}}, "Anmelden"));
        QVERIFY2(page.text().contains("Girokonto") && page.text().contains("Sparkonto"), qPrintable(page.text()));
        // Only the giro account; its bank asks the PIN for the retrieval.
        QVERIFY(page.submit("/einrichten", Typed{{"konto", "37050198-giro"}}, "Konten übernehmen"));
        QCOMPARE(page.url().path(), QStringLiteral("/zelvanto/pin"));
        QVERIFY(page.submit("/pin", Typed{{"pin", "falsch"}}));
        QVERIFY2(page.text().contains("Die PIN ist nicht korrekt."), qPrintable(page.text()));
        QVERIFY(page.submit("/pin", Typed{{"pin", "Pä55"}}));
        // -850.00 + 3,100.00 = 2,250.00
        QVERIFY2(page.text().contains("Sparkasse Köln") && page.text().contains("2 (Summe 2.250,00 €)"),
                 qPrintable(page.text()));
        QVERIFY(!page.text().contains("Sparkonto"));

        // What the page set up is the program's.
        QByteArray json;
        QVERIFY(m_cloud->getAccounts(0, json).isOk());
        const QJsonArray accounts = QJsonDocument::fromJson(json).array();
        QCOMPARE(accounts.size(), 1);
        QCOMPARE(accounts.at(0).toObject().value("pk").toObject().value("globalId").toString(), QStringLiteral("37050198-giro"));
        QVERIFY(m_cloud->getDokaloItems(1, 1, json).isOk());
        QList<KLT::BoxItem> items;
        KLT::ImportBoxItemError code = KLT::ImportBoxItemInvalidJson;
        QVERIFY(KLT::BoxItem::fromJSON(QString::fromUtf8(json), items, code));
        QCOMPARE(items.size(), 2);

        // No access data or PIN in the service's logs.
        for (const char* name : {"calls.log", "banking.log"}) {
            QFile log(QDir(m_data).filePath(name));
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QByteArray text = log.readAll();
            QVERIFY2(!text.contains(QByteArray("Pä55")) && !text.contains("falsch") && !text.contains(url.query().toUtf8()), name);
        }

        QVERIFY(page.submit("/entfernen", {}, "Entfernen"));
        QVERIFY2(page.text().contains("entfernt") && page.text().contains("noch kein Bankkonto"), qPrintable(page.text()));
        QVERIFY(m_cloud->getAccounts(0, json).isOk());
        QCOMPARE(QJsonDocument::fromJson(json).array().size(), 0);
    }

    void aVisitIsItsAccountsAlone()
    {
        start("anna", "anna-pw");
        const QUrl annas = address();
        PageBrowser anna;
        browse(anna);
        QVERIFY(anna.open(annas));
        // The one-time address opens nothing again, in another browser neither.
        PageBrowser other;
        browse(other);
        QVERIFY(!other.open(annas));
        QCOMPARE(other.status(), 403);
        // Without the visit's cookie: nothing.
        QVERIFY(!other.open(annas.resolved(QUrl("/zelvanto/"))));
        QCOMPARE(other.status(), 403);
        // A form without the visit's key (sent from another site) is refused.
        QVERIFY(!anna.post(QUrl("/zelvanto/neu"), "key=0"));
        QCOMPARE(anna.status(), 403);
        QVERIFY(anna.open(annas.resolved(QUrl("/zelvanto/"))));
        QVERIFY(anna.submit("/neu"));
        QVERIFY(anna.submit("/einrichten", Typed{{"f-BANK_CODE", "37050198"}}, "Bankleitzahl"));
        QVERIFY(anna.submit("/einrichten", Typed{{"f-LOGIN", "anna.müller"}, {"f-PIN", "Pä55"}}, "Anmelden"));
        QVERIFY(anna.submit("/einrichten", Typed{{"konto", "37050198-spar"}}, "Konten übernehmen"));

        // Bert's visit shows none of anna's accounts, and cannot remove one.
        start("bert", "bert-pw");
        PageBrowser bert;
        browse(bert);
        QVERIFY(bert.open(address()));
        QVERIFY(bert.text().contains("noch kein Bankkonto"));
        QVERIFY(!bert.text().contains("Sparkonto"));
        QString key;
        for (const PageBrowser::Form& f : bert.forms())
            for (const auto& v : f.values)
                if (v.first == QLatin1String("key"))
                    key = v.second;
        QVERIFY(!key.isEmpty());
        bert.post(QUrl("/zelvanto/entfernen"), "key=" + key.toLatin1() + "&konto=37050198-spar");
        QVERIFY(bert.text().contains("nicht gefunden"));
        QVERIFY(anna.open(annas.resolved(QUrl("/zelvanto/"))));
        QVERIFY(anna.text().contains("Sparkonto"));

        // A bank's name with markup is shown as it stands (the page stays well-formed).
        QVERIFY(bert.submit("/neu"));
        QVERIFY2(bert.submit("/einrichten", Typed{{"suche", "Bank &"}}, "Suchen"), qPrintable(bert.error()));
        QVERIFY2(bert.text().contains("<b>Bank & Co</b> \"Süd\""), qPrintable(bert.text()));
    }
};

QUON_TEST(tst_ProductPage)
#include "tst_productpage.moc"
