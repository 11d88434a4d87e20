/*
 * Checks data paths as values, without a case behind them. A kxPath splits a text at its
 * backslashes into segments, each a name with optional person, index, instance or variant, and the
 * comparisons, queries and edits work on whole segments. DataPath::parseSegment turns one such
 * piece into a DataPathSegment, and toString leads back to the text.
 */
#include <platform/core/datapath.h>
#include <tests/support/testmain.h>

class TestDataPath : public QObject
{
    Q_OBJECT
private slots:
    // The prefix is compared segment by segment: "Sts00" is no prefix of "Sts0000_", though the
    // text begins with it. An empty prefix fits, and a path is a prefix of itself.
    void startsWith_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("result");
        QTest::newRow("record below") << "Ad_[M]\\Sts0000_\\Sts0003_" << "Ad_[M]\\Sts0000_" << true;
        QTest::newRow("itself") << "Ad_[M]\\Sts0000_" << "Ad_[M]\\Sts0000_" << true;
        QTest::newRow("zero index is no index") << "Gef_[M]\\Gef0050_[0]\\x" << "Gef_[M]\\Gef0050_" << true;
        QTest::newRow("other index") << "Gef_[M]\\Gef0050_[1]" << "Gef_[M]\\Gef0050_" << false;
        QTest::newRow("text prefix is no path prefix") << "Ad_[M]\\Sts0000_" << "Ad_[M]\\Sts00" << false;
        QTest::newRow("other person") << "Ad_[F]\\Sts0000_" << "Ad_[M]" << false;
        QTest::newRow("longer prefix") << "Ad_[M]" << "Ad_[M]\\Sts0000_" << false;
        QTest::newRow("empty prefix") << "Ad_[M]" << "" << true;
        QTest::newRow("dialog path") << "ZMM_PRIVAT[M]\\ZMM0001(16)" << "ZMM_PRIVAT[M]" << true;
    }
    void startsWith()
    {
        QFETCH(QString, path);
        QFETCH(QString, prefix);
        QTEST(kxPath(path).startsWith(kxPath(prefix)), "result");
    }

    // The owner is 1 for [M], 2 for [F], 3 for [B] and 0 without a person part. The count is that
    // of the segments, so "Aa_[M]\Aa0001_\aa1_Vorname" gives 3 and an empty path 0.
    void queries_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("besitzer");
        QTest::addColumn<bool>("variable");
        QTest::addColumn<int>("count");
        QTest::newRow("variable of taxpayer") << "Aa_[M]\\Aa0001_\\aa1_Vorname" << 1 << true << 3;
        QTest::newRow("record of spouse") << "Re_[F]\\Re0001_" << 2 << false << 2;
        QTest::newRow("dialog of both") << "TRICKS[B]" << 3 << false << 1;
        // An index on the last segment does not make the path a variable's; compare the next row,
        // which is one.
        QTest::newRow("no person") << "KiSt\\KIST_Monatszahl[1]" << 0 << false << 2;
        QTest::newRow("indexed variable") << "Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Schulgeld" << 1 << true << 4;
        QTest::newRow("empty") << "" << 0 << false << 0;
    }
    void queries()
    {
        QFETCH(QString, path);
        const kxPath p(path);
        QTEST(p.getBesitzer(), "besitzer");
        QTEST(p.isVariableDataPath(), "variable");
        QTEST(p.count(), "count");
        QCOMPARE(p.toString(), path);
    }

    void editing()
    {
        kxPath p(QStringLiteral("UEBER[M]\\Y70"));
        // A count of -1 removes everything from the position to the end.
        p.remove(1, -1);
        QCOMPARE(p.toString(), QStringLiteral("UEBER[M]"));
        // Appended text is split as well: one segment, two from "A\B" and one from "C" make 4.
        p.append(QStringLiteral("A\\B")).append(kxPath(QStringLiteral("C")));
        QCOMPARE(p.count(), 4);
        QCOMPARE(p.left(2).toString(), QStringLiteral("UEBER[M]\\A"));
        p.remove(1, 2);
        QCOMPARE(p.toString(), QStringLiteral("UEBER[M]\\C"));
        p.remove(5, 1);   // out of range: unchanged
        QCOMPARE(p.count(), 2);
        p.truncate(0);
        QVERIFY(p.isEmpty());
        QVERIFY(kxPath(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}")).containsName(QStringLiteral("Ki0001_")));
        QVERIFY(!kxPath(QStringLiteral("Ki_[M]\\Ki0000_")).containsName(QStringLiteral("Ki0001_")));
        // Index zero means no index in comparisons too.
        QCOMPARE(kxPath(QStringLiteral("Gef_[M]\\Gef0050_[0]")), kxPath(QStringLiteral("Gef_[M]\\Gef0050_")));
    }

    void segmentsRoundTrip_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("person") << "Losst_[M]";
        QTest::newRow("index and variant") << "Bds003_[1](1)";
        QTest::newRow("instance") << "Ki0001_{12}";
        QTest::newRow("dotted name") << "ad31_Steuernummer.Frau";
    }
    // Parsing must keep every qualifier, since toString has to give back the same text.
    void segmentsRoundTrip()
    {
        QFETCH(QString, text);
        DataPathSegment seg;
        QVERIFY(DataPath::parseSegment(text, &seg));
        QCOMPARE(seg.toString(), text);
    }
};

QUON_TEST(TestDataPath)
#include "tst_datapath.moc"
