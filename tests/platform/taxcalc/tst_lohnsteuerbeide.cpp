#include <platform/core/datenbase.h>
#include <platform/taxcalc/lohnsteuerbeide.h>
#include <tests/support/testmain.h>

namespace {

void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// A couple in Munich: she class III at 3,000 € a month with one child
// allowance and Catholic, he class V at 1,000 €, no church.
struct Paar {
    Steuer* fall;
    Paar()
    {
        fall = kx_neuesProjekt(ProjektIndex::activeIndex());
        fall->setSteuerjahr(2018);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Religion", QStringLiteral("rk"));
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_PLZ", QStringLiteral("80331"));
        setze(fall, "Aa_[M]\\Aa0006_\\aa6_Religion", QStringLiteral("vd"));
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Steuerklasse", 3);
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Zeitraum", 2);
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(300000));
        setze(fall, "Lst_[M]\\Lst0001_\\lst1_Kinderfreibetraege", 1.0);
        setze(fall, "Lst_[F]\\Lst0001_\\lst1_Steuerklasse", 5);
        setze(fall, "Lst_[F]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(100000));
        fall->ClearSichernNoetig();
    }
    ~Paar()
    {
        KLT::global::deleteAllLohnsteuerberechnungen();
        kx_deleteAllSteuerPtr();
    }
    static qint64 cents(LohnsteuerBeide* b, const char* name)
    {
        Variable* v = b->getVar(QString::fromLatin1(name));
        return v ? v->toEuro().cents() : -1;
    }
};

} // namespace

class TestLohnsteuerBeide : public QObject
{
    Q_OBJECT
private slots:
    // Hand-worked in docs/taxcalc.md: class III 3,000 € with one child
    // allowance and class V 1,000 € (2018).
    void beidePersonenAusDemFall()
    {
        Paar p;
        ZeigeLohnsteuer* z = KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex());
        QVERIFY(z);
        LohnsteuerBeide* b = z->LohnsteuerBerechnung();
        QVERIFY(b);
        QCOMPARE(Paar::cents(b, "Stpfl\\Lohnsteuer"), qint64(18250));
        QCOMPARE(Paar::cents(b, "Stpfl.Solidaritaetszuschlag"), qint64(0));
        QCOMPARE(Paar::cents(b, "Stpfl.Kirchensteuer"), qint64(400));
        QCOMPARE(Paar::cents(b, "Ehegatte.Lohnsteuer"), qint64(10166));
        QCOMPARE(Paar::cents(b, "Ehegatte.Solidaritaetszuschlag"), qint64(413));
        QCOMPARE(Paar::cents(b, "Ehegatte.Kirchensteuer"), qint64(0));
        QCOMPARE(Paar::cents(b, "Lohnsteuer"), qint64(18250 + 10166));
        QVERIFY(!b->getVar(QStringLiteral("Stpfl.Gibtsnicht")));
        // The sheet of the view, without marking the case as changed.
        DatenBase* blatt = p.fall->GetDB(kx_lohnsteuerBlattPfad());
        QVERIFY(blatt);
        QCOMPARE(blatt->getVar(QStringLiteral("Lohnsteuer_Stpfl"))->toEuro().cents(), qint64(18250));
        QCOMPARE(blatt->getVar(QStringLiteral("Lohnsteuer_Ehegatte"))->toEuro().cents(), qint64(10166));
        QVERIFY(!p.fall->SichernNoetig());
    }

    // A wage-tax reduction: the requested allowance lowers the tax, and the
    // saving is what it lowers wage tax, surcharge and church tax by.
    void freibetragUndErmaessigung()
    {
        Paar p;
        setze(p.fall, "Lst_[F]\\Lst0001_\\lst1_Steuerklasse", 1);
        setze(p.fall, "Lst_[F]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(300000));
        setze(p.fall, "Lst_[F]\\Lst0001_\\lst1_Freibetrag", EuroType::fromCents(240000));
        ZeigeLohnsteuer* z = KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex());
        LohnsteuerBeide* b = z->LohnsteuerBerechnung();
        QCOMPARE(Paar::cents(b, "Ehegatte.Lohnsteuer"), qint64(36516));
        QCOMPARE(Paar::cents(b, "Ehegatte.LohnsteuerOhneFreibetrag"), qint64(42550));
        QCOMPARE(Paar::cents(b, "Ehegatte.Ermaessigung"), qint64(42550 + 2340 - 36516 - 2008));
    }

    // Same inputs: no new run; a changed wage: a new run with its result.
    void rechnetNurBeiAenderung()
    {
        Paar p;
        ZeigeLohnsteuer* z = KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex());
        z->LohnsteuerBerechnung();
        z->LohnsteuerBerechnung();
        QCOMPARE(z->berechnungen(), 1);
        setze(p.fall, "Lst_[F]\\Lst0001_\\lst1_Bruttolohn", EuroType::fromCents(300000));
        LohnsteuerBeide* b = z->LohnsteuerBerechnung();
        QCOMPARE(z->berechnungen(), 2);
        QCOMPARE(Paar::cents(b, "Ehegatte.Lohnsteuer"), qint64(74550));
        // A fresh object on request (command "renew computation").
        QVERIFY(KLT::global::getLohnsteuerberechnungPtr_global(true, ProjektIndex::activeIndex())->berechnungen() == 0);
    }

    // A single person: no spouse variables; a record that is not there.
    void ohneEhegatteUndOhneFall()
    {
        Paar p;
        DatenBase* ehegatte = p.fall->GetDB(QStringLiteral("Lst_[F]\\Lst0001_"));
        DatenBase::release(ehegatte);
        LohnsteuerBeide* b =
            KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex())->LohnsteuerBerechnung();
        QVERIFY(!b->hatEhegatte());
        QVERIFY(!b->getVar(QStringLiteral("Ehegatte.Lohnsteuer")));
        QCOMPARE(Paar::cents(b, "Lohnsteuer"), qint64(18250));
        QVERIFY(!KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex(3))->LohnsteuerBerechnung());
        QVERIFY(!KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::invalid()));
    }

    // An unknown class in the record: 0 and a logged error, no crash.
    void unbekannteKlasse()
    {
        Paar p;
        setze(p.fall, "Lst_[M]\\Lst0001_\\lst1_Steuerklasse", 9);
        LohnsteuerBeide* b =
            KLT::global::getLohnsteuerberechnungPtr_global(false, ProjektIndex::activeIndex())->LohnsteuerBerechnung();
        QCOMPARE(Paar::cents(b, "Stpfl.Lohnsteuer"), qint64(0));
        QCOMPARE(Paar::cents(b, "Ehegatte.Lohnsteuer"), qint64(10166));
    }
};

QUON_TEST(TestLohnsteuerBeide)
#include "tst_lohnsteuerbeide.moc"
