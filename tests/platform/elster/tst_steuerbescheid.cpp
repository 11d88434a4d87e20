// An assessment reads back exactly from its JSON and its data-set form;
// damaged input is refused with an error; the person's assessment list in
// the case keeps every entry with its date, the latest as the current one,
// also through the case file.
#include "elsterfixture.h"

#include <platform/casefile/casefile.h>
#include <platform/elster/elsterbds.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

namespace {
// The data-set form holds one name=value pair to a line, and these values are picked to break it
// if they went in raw: an equals sign, quotes and a line break in the tax office's name, an equals
// sign inside a key, a colon and a percent sign in a value. The umlauts test the encoding, the
// negative amount the sign. Tests that need another date or ticket change their own copy.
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

// The first tests take assessments through their two text forms, good and damaged. The others work
// on the list in a case, each after filling a new sample case, and look at it again through a
// second list object or through the file, so that what they find was kept by the case and not just
// by the object that appended it.
class TestSteuerbescheid : public QObject
{
    Q_OBJECT
private slots:
    void roundTrips()
    {
        // The warning belongs to the assessment around the data, so only the JSON form can be
        // checked for it; the data-set form below holds the data alone.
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
        // One thing is wrong in each row. The first lacks the header over an otherwise plain line;
        // the others have it and then bring a word for a number, a line without an equals sign,
        // and a month 13 with a day 40.
        QTest::newRow("no header") << "Steuernummer=1\n";
        QTest::newRow("bad year") << "ELSTER-BESCHEIDDATENSATZ 1\nJahr=zwei\n";
        QTest::newRow("unknown line") << "ELSTER-BESCHEIDDATENSATZ 1\nQuatsch\n";
        QTest::newRow("bad date") << "ELSTER-BESCHEIDDATENSATZ 1\nBescheiddatum=2019-13-40\n";
    }
    void damagedIsRefused()
    {
        QFETCH(QString, text);
        QString error;
        // A refusal shows in both ways: the data comes back empty and the error text is set, so
        // nothing read before the bad line is handed out.
        QVERIFY(ElsterAPI::SteuerbescheidData::fromString(text, error).isEmpty());
        QVERIFY(!error.isEmpty());
    }

    void damagedJsonIsRefused()
    {
        QJsonParseError e;
        // This text is well-formed JSON with a word where the year belongs. A plain JSON parser
        // would take it, so fromJson() has to set the error itself; the text cut off further down
        // fails as syntax.
        ElsterAPI::Steuerbescheid::fromJson("{\"Steuerbescheid\":{\"jahr\":\"x\"}}", &e);
        QVERIFY(e.error != QJsonParseError::NoError);
        ElsterAPI::Steuerbescheid::fromJson("{\"Steuer", &e);
        QVERIFY(e.error != QJsonParseError::NoError);
    }

    void listInTheCase()
    {
        ElsterTest::fillSampleCase();
        // Without the third argument a list the case does not hold is merely invalid. Passing true
        // creates it, which is why the lookups further down find list 1 without the flag.
        QVERIFY(!ElsterBDSListe_(0, 0).isValid());
        ElsterBDSListe_ liste(0, 1, true);
        QVERIFY(liste.isValid());
        // An empty list has no current entry and answers -1, as 0 would already name the first
        // one.
        QCOMPARE(liste.GetAktuellerBescheidNr(), -1);
        QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(sample()))));
        ElsterAPI::SteuerbescheidData other = sample();
        // Only the ticket differs, the date is the same. The second assessment must still come in
        // as an entry of its own and not replace the first.
        other.ticket = QStringLiteral("FA2");
        QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(other))));
        QCOMPARE(liste.count(), 2);
        QVERIFY(liste.contains(ElsterAPI::Steuerbescheid(other)));
        // A new list object finds the entry that the other one appended. Positions count from 0,
        // so FA2 is at 1, and a position past the end, as 5 below, gives an empty assessment.
        QCOMPARE(ElsterBDSListe_(0, 1).getBescheid(1).getData().ticket, QStringLiteral("FA2"));
        QVERIFY(GetSteuerPtr(0)->GetDB(QStringLiteral("Losst_[M]\\ElsterBDSListe_[1]")));
        QVERIFY(ElsterBDSListe_(0, 1).getBescheid(5).isEmpty());
    }

    // Every assessment is kept; the check compares the latest: an entry
    // dated no earlier than the current one becomes current (a changed
    // return's assessment of the same day too), an older or faulty one not.
    void latestIsCurrent_data()
    {
        // The two lists run side by side, one element for each assessment in the order of
        // appending; aktuell is the position of the one that must be current at the end.
        QTest::addColumn<QList<QDate>>("daten");
        QTest::addColumn<QList<bool>>("fehlerhaft");
        QTest::addColumn<int>("aktuell");
        const QDate juni(2019, 6, 1), juli(2019, 7, 15);
        QTest::newRow("a later one") << QList<QDate>{juni, juli} << QList<bool>{false, false} << 1;
        QTest::newRow("a second of the same day") << QList<QDate>{juni, juni} << QList<bool>{false, false} << 1;
        QTest::newRow("an older one retrieved later") << QList<QDate>{juli, juni} << QList<bool>{false, false} << 0;
        QTest::newRow("a faulty later one") << QList<QDate>{juni, juli} << QList<bool>{false, true} << 0;
        QTest::newRow("a faulty first, a clean second") << QList<QDate>{juni, juni} << QList<bool>{true, false} << 1;
        // June is current at first, August takes over at position 1, and July, being earlier than
        // August, leaves it there. Comparing with the entry before is not enough, nor is taking
        // the last one.
        QTest::newRow("three, the middle the latest") << QList<QDate>{juni, QDate(2019, 8, 1), juli}
                                                      << QList<bool>{false, false, false} << 1;
    }
    void latestIsCurrent()
    {
        QFETCH(QList<QDate>, daten);
        QFETCH(QList<bool>, fehlerhaft);
        QFETCH(int, aktuell);
        QTemporaryDir dir;
        Steuer* fall = ElsterTest::fillSampleCase();
        ElsterBDSListe_ liste(0, 0, true);
        for (int i = 0; i < daten.size(); ++i) {
            ElsterAPI::SteuerbescheidData d = sample();
            d.bescheiddatum = daten.at(i);
            // The ticket carries the position, so an entry lost or moved in the file shows up even
            // where two dates are equal.
            d.ticket = QStringLiteral("FA%1").arg(i);
            // The last argument is the error text; a filled one makes the entry faulty, an empty
            // one leaves it good.
            QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(d), {}, {},
                                           fehlerhaft.at(i) ? QStringLiteral("Zeile 3 unlesbar") : QString())));
        }
        QCOMPARE(liste.count(), daten.size());
        QCOMPARE(liste.GetAktuellerBescheidNr(), aktuell);
        // In the case file and read back: every entry with its date, the same current one.
        const QString file = dir.filePath(QStringLiteral("bescheide.quon"));
        QCOMPARE(CaseFile::writeCase(file, *fall, FilePropertiesDict()), DB_ERROR(0));
        CaseFile::LoadResult back = CaseFile::readCase(file);
        QVERIFY(back.steuer);
        // Built on the case just loaded, not on the active one, which still holds the same entries
        // and would hide a loss in the file.
        const ElsterBDSListe_ gelesen(*back.steuer, 0);
        QCOMPARE(gelesen.count(), daten.size());
        for (int i = 0; i < daten.size(); ++i) {
            QCOMPARE(gelesen.getBescheid(i).getBescheiddatum(), daten.at(i));
            QCOMPARE(gelesen.getBescheid(i).getData().ticket, QStringLiteral("FA%1").arg(i));
            QCOMPARE(gelesen.getBescheid(i).isFehlerhaft(), fehlerhaft.at(i));
        }
        QCOMPARE(gelesen.GetAktuellerBescheidNr(), aktuell);
    }
};

QUON_TEST(TestSteuerbescheid)
#include "tst_steuerbescheid.moc"
