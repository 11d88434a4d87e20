#include <platform/core/globalinst.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <steuer/assfunc.h>
#include <tests/support/testmain.h>

namespace {

void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

QString rufe(const QString& name, const QString& args, int* typ = nullptr, int* handled = nullptr)
{
    AssiUserParserfunction f;
    QString result = QStringLiteral("-");
    int type = 0;
    const int h = f.parse(name, args, result, type, nullptr);
    if (typ)
        *typ = type;
    if (handled)
        *handled = h;
    return result;
}

} // namespace

// The wage-tax functions of the form texts; the amounts are worked out by
// hand in docs/taxcalc.md ("Wage tax").
class TstAssFuncLohn : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        GlobalInst::instance().setSteuerjahr(2018);
        KltPlatformApi::LogCapture::clear();
    }
    void cleanup()
    {
        KLT::global::deleteAllLohnsteuerberechnungen();
        kx_deleteAllSteuerPtr();
    }

    // Switch 1 is statutory insurance; the switches 2 and 5 take health and
    // care type 3 and pension and unemployment type 0: only the minimum
    // precautionary allowance.
    void calcLohnSteuer_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("class I, both insured") << "3000,1,1,1" << "425,5";
        QTest::newRow("class III, both insured") << "3000,3,1,1" << "182,5";
        QTest::newRow("class I, pension off") << "3000,1,1,2" << "488,16";
        QTest::newRow("class I, switches 2 and 5") << "3000,1,2,5" << "526,58";
        QTest::newRow("class VI low wage") << "1000,6,1,1" << "113,75";
        QTest::newRow("below the threshold") << "1000,1,1,1" << "0";
        QTest::newRow("unknown class") << "3000,7,1,1" << "0";
        QTest::newRow("negative gross") << "-3000,1,1,1" << "0";
    }
    void calcLohnSteuer()
    {
        QFETCH(QString, args);
        int type = 0, handled = 0;
        QTEST(rufe(QStringLiteral("calcLohnSteuer"), args, &type, &handled), "antwort");
        QCOMPARE(handled, 1);
        QCOMPARE(type, 1);
    }

    // A form text's expression reaches the quick calculation through the
    // parser engine, as the program registers the functions at start-up.
    void calcLohnSteuerImFormtext()
    {
        auto* factory = kxParserfunctionFactory::getParserfunctionFactory();
        if (!factory->getFunction(QStringLiteral("AssiUserFunc"), 3))
            factory->addFunction(QStringLiteral("AssiUserFunc"), new AssiUserParserfunction, 3);
        QCOMPARE(kx_execute(QStringLiteral("calcLohnSteuer(8000,1,1,1) > 2000"), nullptr), 1);
        QCOMPARE(kx_execute(QStringLiteral("calcLohnSteuer(1000,1,1,1) > 0"), nullptr), 0);
        QVERIFY(factory->removeFunction(QStringLiteral("AssiUserFunc"), 3));
    }

    // The current tax year chooses the law: 2019 at the same wage.
    void calcLohnSteuerFolgtDemSteuerjahr()
    {
        GlobalInst::instance().setSteuerjahr(2019);
        QCOMPARE(rufe(QStringLiteral("calcLohnSteuer"), QStringLiteral("3000,1,1,1")), QStringLiteral("418,91"));
    }

    void getLohnsteuerberechnung()
    {
        Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
        fall->setSteuerjahr(2018);
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Steuerklasse", 1);
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(300000));
        int type = 0;
        QCOMPARE(rufe(QStringLiteral("getLohnsteuerberechnung"), QStringLiteral("Stpfl.Lohnsteuer"), &type),
                 QStringLiteral("425.5"));
        QCOMPARE(type, 1);
        QCOMPARE(rufe(QStringLiteral("getLohnsteuerberechnung"), QStringLiteral("Stpfl\\Solidaritaetszuschlag")),
                 QStringLiteral("23.4"));
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        // An unknown name: logged with its name, the answer 0.
        QCOMPARE(rufe(QStringLiteral("getLohnsteuerberechnung"), QStringLiteral("Stpfl.Falsch")), QStringLiteral("0"));
        const auto asserts = KltPlatformApi::LogCapture::asserts();
        QCOMPARE(asserts.size(), 1);
        QCOMPARE(asserts.first().text, QStringLiteral("Lohnsteuervariable (Stpfl.Falsch) ist unbekannt."));
    }

    // Without a case there is no wage-tax computation: logged, answer 0.
    void getLohnsteuerberechnungOhneFall()
    {
        int handled = 0;
        QCOMPARE(rufe(QStringLiteral("getLohnsteuerberechnung"), QStringLiteral("Lohnsteuer"), nullptr, &handled),
                 QStringLiteral("0"));
        QCOMPARE(handled, 1);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 1);
    }
};

QUON_TEST(TstAssFuncLohn)
#include "tst_assfunclohn.moc"
