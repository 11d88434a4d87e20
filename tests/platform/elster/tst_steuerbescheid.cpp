// An assessment reads back exactly from its JSON and its data-set form;
// damaged input is refused with an error; the person's assessment list in
// the case keeps entries and its current one.
#include <tests/support/testmain.h>

#include "elsterfixture.h"

#include <platform/elster/elsterbds.h>

namespace {
ElsterAPI::SteuerbescheidData sample()
{
    ElsterAPI::SteuerbescheidData d;
    d.steuernummer = QStringLiteral("13/815/08150");
    d.finanzamt = QStringLiteral("Finanzamt Köln=Mitte; \"Süd\"\nZeile");
    d.jahr = 2018;
    d.bescheiddatum = QDate(2019, 6, 1);
    d.ticket = QStringLiteral("FA1");
    d.festgesetzt = -123456;
    d.werte = {{QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("523100")},
               {QStringLiteral("Hinweis=1"), QStringLiteral("W:x%y")}};
    return d;
}
} // namespace

class TestSteuerbescheid : public QObject
{
    Q_OBJECT
private slots:
    void roundTrips()
    {
        const ElsterAPI::Steuerbescheid b(sample(), QStringLiteral("Warnung"));
        QJsonParseError e;
        const ElsterAPI::Steuerbescheid back = ElsterAPI::Steuerbescheid::fromJson(b.toJson(QJsonDocument::Indented), &e);
        QCOMPARE(e.error, QJsonParseError::NoError);
        QVERIFY(back == b);
        QString error;
        const ElsterAPI::SteuerbescheidData d = ElsterAPI::SteuerbescheidData::fromString(sample().toString(), error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(d == sample());
    }

    void damagedIsRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("no header") << "Steuernummer=1\n";
        QTest::newRow("bad year") << "ELSTER-BESCHEIDDATENSATZ 1\nJahr=zwei\n";
        QTest::newRow("unknown line") << "ELSTER-BESCHEIDDATENSATZ 1\nQuatsch\n";
        QTest::newRow("bad date") << "ELSTER-BESCHEIDDATENSATZ 1\nBescheiddatum=2019-13-40\n";
    }
    void damagedIsRefused()
    {
        QFETCH(QString, text);
        QString error;
        QVERIFY(ElsterAPI::SteuerbescheidData::fromString(text, error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void damagedJsonIsRefused()
    {
        QJsonParseError e;
        ElsterAPI::Steuerbescheid::fromJson("{\"Steuerbescheid\":{\"jahr\":\"x\"}}", &e);
        QVERIFY(e.error != QJsonParseError::NoError);
        ElsterAPI::Steuerbescheid::fromJson("{\"Steuer", &e);
        QVERIFY(e.error != QJsonParseError::NoError);
    }

    void listInTheCase()
    {
        ElsterTest::fillSampleCase();
        QVERIFY(!ElsterBDSListe_(0, 0).isValid());
        ElsterBDSListe_ liste(0, 1, true);
        QVERIFY(liste.isValid());
        QCOMPARE(liste.GetAktuellerBescheidNr(), -1);
        QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(sample()))));
        ElsterAPI::SteuerbescheidData other = sample();
        other.ticket = QStringLiteral("FA2");
        QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(other))));
        QCOMPARE(liste.count(), 2);
        QCOMPARE(liste.GetAktuellerBescheidNr(), 0); // a new entry does not replace the current one
        QVERIFY(liste.contains(ElsterAPI::Steuerbescheid(other)));
        QCOMPARE(ElsterBDSListe_(0, 1).getBescheid(1).getData().ticket, QStringLiteral("FA2"));
        QVERIFY(GetSteuerPtr(0)->GetDB(QStringLiteral("Losst_[M]\\ElsterBDSListe_[1]")));
        QVERIFY(ElsterBDSListe_(0, 1).getBescheid(5).isEmpty());
    }
};

QUON_TEST(TestSteuerbescheid)
#include "tst_steuerbescheid.moc"
