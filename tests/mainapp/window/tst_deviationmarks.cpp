// The marks of the assessment check (a deviation in the user's favour or
// against it in each row, its legend, the ticks of a checked value and the
// markers of the reminder of unchecked deviations) are drawn: each key the
// check asks for resolves to an image of the program's resources that
// loads, at the size the texts give it.
#include <services/bescheidpruefung/steps/bescheidpruefungviewerhook.h>
#include <tests/support/testmain.h>

#include <QImage>

class TestDeviationMarks : public QObject
{
    Q_OBJECT
private slots:
    void everyMarkIsDrawn_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QSize>("size");
        QTest::newRow("in the user's favour") << QStringLiteral("ICON_BESCHEIDPRUEFEN_GUT") << QSize(16, 16);
        QTest::newRow("against the user") << QStringLiteral("ICON_BESCHEIDPRUEFEN_SCHLECHT") << QSize(16, 16);
        QTest::newRow("value agrees") << QStringLiteral("ICON_OK") << QSize(16, 16);
        QTest::newRow("reminder: not checked") << QStringLiteral("DLG_GELESEN_AUS") << QSize(7, 16);
        QTest::newRow("reminder: checked") << QStringLiteral("DLG_GELESEN_AN") << QSize(7, 16);
    }

    void everyMarkIsDrawn()
    {
        QFETCH(QString, key);
        QFETCH(QSize, size);
        const QString url = KLT::bescheidpruefungImageUrl(key);
        QVERIFY2(url.startsWith(QLatin1String("qrc:/icons/")), qPrintable(url));
        const QImage image(url.mid(3));
        QVERIFY2(!image.isNull(), qPrintable(url));
        QCOMPARE(image.size(), size);
    }

    // The two deviations are told apart at a glance: their colours differ.
    void favourAndAgainstDiffer()
    {
        const QImage good(KLT::bescheidpruefungImageUrl(QStringLiteral("ICON_BESCHEIDPRUEFEN_GUT")).mid(3));
        const QImage bad(KLT::bescheidpruefungImageUrl(QStringLiteral("ICON_BESCHEIDPRUEFEN_SCHLECHT")).mid(3));
        QVERIFY(!good.isNull() && !bad.isNull());
        const QColor g = good.pixelColor(4, 4);
        const QColor b = bad.pixelColor(4, 4);
        QVERIFY2(g.green() > g.red() && b.red() > b.green(), qPrintable(g.name() + QLatin1Char(' ') + b.name()));
    }
};

QUON_TEST(TestDeviationMarks)
#include "tst_deviationmarks.moc"
