// The stand-in service's survey page, as a browser sees it: the page asks
// how well the program's reckoning matched the assessment; an answer sent
// is kept in the data folder (the choice, the remark and the day, nothing
// else) and thanked for; a choice the page does not offer or an overlong
// remark is refused and nothing is kept.
#include "dienstfixture.h"

#include <tests/mainapp/pagebrowser.h>
#include <tests/support/testmain.h>

#include <memory>

class tst_Survey : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    DienstCertificates m_certs;
    QString m_data;
    std::unique_ptr<DienstProcess> m_service;

    QUrl pageUrl() const { return QUrl(m_service->baseUrl() + QStringLiteral("/seiten/umfrage")); }
    QByteArray stored() const
    {
        QFile file(QDir(m_data).filePath(QStringLiteral("umfrage.jsonl")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void initTestCase() { QVERIFY(DienstBench::prepareRoot(m_root, m_certs)); }
    void init()
    {
        m_data = DienstBench::freshData(m_root, {{QStringLiteral("1001"), QStringLiteral("anna"), QStringLiteral("anna-pw"), 2}});
        QVERIFY(!m_data.isEmpty());
        QVERIFY(DienstBench::start(m_service, m_data, m_certs));
    }
    void cleanup() { m_service.reset(); }

    void theAnswerIsKeptAndThanked()
    {
        PageBrowser page;
        page.trust(m_certs.path("ca.pem"));
        QVERIFY2(page.open(pageUrl()), qPrintable(page.error()));
        QCOMPARE(page.status(), 200);
        QVERIFY2(page.text().contains(QStringLiteral("Wie gut hat unsere Berechnung zu Ihrem Bescheid gepasst?")),
                 qPrintable(page.text()));
        QVERIFY2(page.submit(QStringLiteral("/seiten/umfrage"),
                             {{QStringLiteral("passung"), QStringLiteral("stark")},
                              {QStringLiteral("anmerkung"), QStringLiteral("Kinderbetreuung & Spenden <fehlten>")}}),
                 qPrintable(page.error()));
        QCOMPARE(page.status(), 200);
        QVERIFY2(page.text().contains(QStringLiteral("Vielen Dank")), qPrintable(page.text()));
        const QList<QByteArray> lines = stored().split('\n');
        QCOMPARE(lines.size(), 2);  // one answer and the line's end
        const QJsonObject answer = QJsonDocument::fromJson(lines.first()).object();
        QCOMPARE(answer.value(QStringLiteral("passung")).toString(), QStringLiteral("stark"));
        QCOMPARE(answer.value(QStringLiteral("anmerkung")).toString(), QStringLiteral("Kinderbetreuung & Spenden <fehlten>"));
        QCOMPARE(answer.value(QStringLiteral("datum")).toString(), QDate::currentDate().toString(Qt::ISODate));
        QCOMPARE(answer.keys().size(), 3);
    }

    void anAnswerThePageDoesNotOfferIsRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("keine Wahl") << QByteArray("anmerkung=hallo");
        QTest::newRow("fremde Wahl") << QByteArray("passung=1234%2C50");
        QTest::newRow("zu lange Anmerkung") << QByteArray("passung=genau&anmerkung=") + QByteArray(501, 'x');
    }
    void anAnswerThePageDoesNotOfferIsRefused()
    {
        QFETCH(QByteArray, body);
        PageBrowser page;
        page.trust(m_certs.path("ca.pem"));
        QVERIFY(!page.post(pageUrl(), body));
        QCOMPARE(page.status(), 400);
        QVERIFY(stored().isEmpty());
    }
};

QUON_TEST(tst_Survey)
#include "tst_survey.moc"
