// The logbook's regular costs: each due day makes one entry of the cost
// list, a second run makes none, the reminders are kept apart, and a
// logbook that does not exist is not created by asking.
#include <platform/core/datehelper.h>
#include <platform/logbook/fabuglobal.h>
#include <tests/support/testmain.h>

#include <QFileInfo>
#include <QTemporaryDir>

class TestFabuRegelmaessig : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { DateHelper::resetClock(); }

    void dueCostsOnce_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<int>("interval");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<int>("made");
        QTest::newRow("monthly insurance, due three times") << QDate(2018, 3, 20) << 1 << QDate() << 3;
        QTest::newRow("quarterly tax") << QDate(2018, 12, 31) << 3 << QDate() << 4;
        QTest::newRow("leasing that ended") << QDate(2018, 12, 31) << 1 << QDate(2018, 2, 10) << 2;
        QTest::newRow("not yet due") << QDate(2017, 12, 31) << 1 << QDate() << 0;
    }
    void dueCostsOnce()
    {
        QFETCH(QDate, today);
        QFETCH(int, interval);
        QFETCH(QDate, end);
        QFETCH(int, made);
        QTemporaryDir dir;
        FabuGlobal fabu(dir.filePath(QStringLiteral("fahrtenbuch.sqlite")));
        QVERIFY(fabu.addFahrzeug(QStringLiteral("B-QN 2018")) > 0);
        FabuGlobal::KostenVorlage v;
        v.bezeichnung = QStringLiteral("Kfz-Versicherung");
        v.cents = 4590;
        v.intervall = interval;
        v.beginn = QDate(2018, 1, 5);
        v.ende = end;
        QVERIFY(fabu.addKostenVorlage(v) > 0);
        DateHelper::setToday(today);
        QCOMPARE(fabu.regelmaessigBuchen(0, 0), made);
        QCOMPARE(fabu.regelmaessigBuchen(2, 1), 0);
        const QList<FabuGlobal::Kosten> all = fabu.kosten();
        QCOMPARE(all.size(), made);
        if (made > 0) {
            QCOMPARE(all.first().datum, QDate(2018, 1, 5));
            QCOMPARE(all.first().cents, qint64(4590));
            QCOMPARE(all.first().bezeichnung, QStringLiteral("Kfz-Versicherung"));
        }
    }

    void remindersApart()
    {
        QTemporaryDir dir;
        FabuGlobal fabu(dir.filePath(QStringLiteral("fahrtenbuch.sqlite")));
        FabuGlobal::KostenVorlage tuev;
        tuev.bezeichnung = QStringLiteral("Hauptuntersuchung");
        tuev.intervall = 12;
        tuev.beginn = QDate(2018, 4, 1);
        tuev.erinnerung = true;
        QVERIFY(fabu.addKostenVorlage(tuev) > 0);
        DateHelper::setToday(QDate(2018, 6, 1));
        QCOMPARE(fabu.regelmaessigBuchen(0, 0), 0);
        QCOMPARE(fabu.regelmaessigBuchen(1, 1), 1);
        QCOMPARE(fabu.regelmaessigBuchen(1, 1), 0);
        QVERIFY(fabu.kosten().isEmpty());
    }

    void noLogbookNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fehlt.sqlite"));
        FabuGlobal fabu(path);
        QCOMPARE(fabu.regelmaessigBuchen(0, 0), 0);
        QVERIFY(!QFileInfo::exists(path));
        // A logbook without regular costs stays as it is.
        QVERIFY(fabu.addFahrzeug(QStringLiteral("M-AB 1")) > 0);
        QCOMPARE(fabu.regelmaessigBuchen(2, 1), 0);
        QVERIFY(fabu.kosten().isEmpty());
    }

    void invalidTemplateRefused()
    {
        QTemporaryDir dir;
        FabuGlobal fabu(dir.filePath(QStringLiteral("fahrtenbuch.sqlite")));
        FabuGlobal::KostenVorlage none;
        none.intervall = 0;
        none.beginn = QDate(2018, 1, 1);
        QCOMPARE(fabu.addKostenVorlage(none), -1);
    }
};

QUON_TEST(TestFabuRegelmaessig)
#include "tst_faburegelmaessig.moc"
