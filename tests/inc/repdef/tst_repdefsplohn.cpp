/*
 * Tests the wage tax macro $GETFBSTEUER, from the stored wage to the formatted German number.
 * init() opens a case with tax class and gross wage, the macro has the tax computed from it, and
 * cleanup() drops computations and case again. Some tests expand a text, others call the handler
 * on a RepNode to see the result state or what becomes of a text already set.
 */
#include <inc/repdef/repdefsp.h>
#include <platform/expressions/parserreplace.h>
#include <platform/system/log.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <tests/support/testmain.h>

namespace {

// Splits the path into record and field, then creates either one if it does not exist, because a
// new case starts without these records.
void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

QStringList assertTexts()
{
    QStringList out;
    for (const auto& a : KltPlatformApi::LogCapture::asserts())
        out << a.text;
    return out;
}

} // namespace

// "$GETFBSTEUER": class I at 8,000 € a month, 2018 (docs/taxcalc.md).
class TstRepdefspLohn : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        KltPlatformApi::LogCapture::clear();
        Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
        fall->setSteuerjahr(2018);
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Steuerklasse", 1);
        // The amount is given in cents: 800000 stands for 8.000,00 €.
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(800000));
    }
    // The computations are held globally, apart from the case, so deleting the case alone would
    // not clear them for the next test.
    void cleanup()
    {
        KLT::global::deleteAllLohnsteuerberechnungen();
        kx_deleteAllSteuerPtr();
    }

    void werte_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("two decimals without format") << "$GETFBSTEUER(Stpfl.Lohnsteuer)" << "2.250,00";
        // The second parameter sets the decimals. The surcharge is 5.5 percent of 2.250, that is
        // 123,75, which rounds to 124.
        QTest::newRow("no decimals") << "$GETFBSTEUER(Stpfl.Solidaritaetszuschlag,0)" << "124";
        // Without the "Stpfl." prefix the couple's total is meant; only the taxpayer has a wage
        // here, so it equals the single amount.
        QTest::newRow("sum of the couple") << "LSt $GETFBSTEUER(Lohnsteuer) €" << "LSt 2.250,00 €";
        QTest::newRow("a zero") << "$GETFBSTEUER(Stpfl.Kirchensteuer)" << "0,00";
    }
    void werte()
    {
        QFETCH(QString, text);
        QTEST(kx_replaceMacroText(text, nullptr, nullptr), "antwort");
        QVERIFY(assertTexts().isEmpty());
    }

    void zustand_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("zustand");
        QTest::newRow("positive") << "Stpfl.Lohnsteuer" << int(ReplaceDefBase::STATE_POSITIV);
        QTest::newRow("zero") << "Stpfl.Kirchensteuer" << int(ReplaceDefBase::STATE_NULL);
    }
    void zustand()
    {
        QFETCH(QString, name);
        // The handler reports the sign of the amount on the table attached to the node, so the
        // test supplies its own table and reads it back.
        ReplaceDefBase table;
        RepNode node(1, nullptr, &table, QStringLiteral("$GETFBSTEUER(") + name + QLatin1Char(')'));
        RepStrFuncSpGetFbSteuer(&node, name);
        QTEST(int(table.getState()), "zustand");
    }

    void fehlendeVariableUndFormat()
    {
        RepNode fehlt(1, nullptr, nullptr, QStringLiteral("$GETFBSTEUER(Gibtsnicht)"));
        // A text set beforehand shows that an unknown variable empties the node, whereas
        // ohneFall() expects it to be kept.
        fehlt.setDest(QStringLiteral("vorher"));
        RepStrFuncSpGetFbSteuer(&fehlt, QStringLiteral("Gibtsnicht"));
        QCOMPARE(fehlt.getDestPlain(), QString());
        QCOMPARE(assertTexts(), QStringList{QStringLiteral("var Variable Gibtsnicht nicht gefunden")});
        // Cleared so that the count below covers just the message about the format. The format "x"
        // is reported and the amount comes out without decimals, not with the usual two.
        KltPlatformApi::LogCapture::clear();
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$GETFBSTEUER(Stpfl.Lohnsteuer,x)"), nullptr, nullptr),
                 QStringLiteral("2.250"));
        QCOMPARE(assertTexts().size(), 1);
        QVERIFY(assertTexts().first().startsWith(QLatin1String("ok \n\n $GETFBSTEUER erwartet als Format ein Zahl.")));
    }

    // Without a case the node stays as it stood.
    void ohneFall()
    {
        kx_deleteAllSteuerPtr();
        RepNode node(1, nullptr, nullptr, QStringLiteral("$GETFBSTEUER(Lohnsteuer)"));
        node.setDest(QStringLiteral("unverändert"));
        RepStrFuncSpGetFbSteuer(&node, QStringLiteral("Lohnsteuer"));
        QCOMPARE(node.getDestPlain(), QStringLiteral("unverändert"));
    }
};

QUON_TEST(TstRepdefspLohn)
#include "tst_repdefsplohn.moc"
