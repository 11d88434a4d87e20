// The logbook's parser: nothing without the case's logbook database (the
// caller then gives its defaults), the vehicles' count and first plate with it.
#include <platform/logbook/fabuglobal.h>
#include <platform/logbook/fabuparser.h>
#include <tests/support/testmain.h>

#include <QFileInfo>
#include <QTemporaryDir>

class TestFabuParser : public QObject
{
    Q_OBJECT
private slots:
    void withoutAndWithTheLogbook()
    {
        QTemporaryDir dir;
        FabuGlobal* fabu = GetFabuGlobal(1);
        QVERIFY(fabu);
        const QString file = dir.filePath(QStringLiteral("fabu19.mdb"));
        fabu->setDatabasePath(file);
        QString text = QStringLiteral("vorher");
        int type = 9;
        QVERIFY(!FabuParser::parse(QStringLiteral("ANZAHL"), true, text, type));
        QCOMPARE(text, QStringLiteral("vorher"));
        QVERIFY(!QFileInfo::exists(file));

        QVERIFY(fabu->createDatabase());
        QVERIFY(fabu->addFahrzeug(QStringLiteral("B-QU 2018")) > 0);
        QVERIFY(fabu->addFahrzeug(QStringLiteral("M-AB 123")) > 0);
        QVERIFY(FabuParser::parse(QStringLiteral("ANZAHL"), true, text, type));
        QCOMPARE(text, QStringLiteral("2"));
        QCOMPARE(type, 1);
        QVERIFY(FabuParser::parse(QStringLiteral("KENNZEICHEN"), true, text, type));
        QCOMPARE(text, QStringLiteral("B-QU 2018"));
        QCOMPARE(type, 2);
        QVERIFY(FabuParser::parse(QStringLiteral("FAHRTEN"), false, text, type));
        QCOMPARE(text, QStringLiteral("0"));
        QVERIFY(FabuParser::parse(QStringLiteral("UNBEKANNT"), false, text, type));
        QCOMPARE(text, QString());
        QCOMPARE(type, 0);
        fabu->close();
        fabu->setDatabasePath(QString());
    }
};

QUON_TEST(TestFabuParser)
#include "tst_fabuparser.moc"
