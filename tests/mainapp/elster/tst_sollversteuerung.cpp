// Taxation on agreed amounts (Soll) against taxation on amounts received
// (Ist) in the advance return taken from the books (worked by hand in
// docs/taxcalc.md, "taxation on agreed amounts"): books of 2018 with an
// invoice book. Invoice 2018-001 of 20 March, 1.190,00 € at 19 %, paid on
// 10 April; 2018-002 of 25 March, 535,00 € at 7 %, open; 2018-003 of 15 May,
// 238,00 € at 19 %, paid in advance on 28 March; a cash sale of 357,00 € on
// 5 February without an invoice; office supplies of 119,00 € on 14 February.
// The payments are booked from the invoice book. Then from the program's
// start-up: the case opened, the advance return of the first quarter taken
// from the books with the notes that say how the sales were dated.
#include <mainapp/cashbook/rechnungsbuch.h>
#include <mainapp/filing/ustvaabgabe.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/datenbase.h>
#include <platform/elster/ustvadata.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/eurroad.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// The master record's taxation, the invoices and the VAT return of the
// first quarter; the paid invoices booked from the invoice book.
bool fill(Steuer* steuer, KontoGlobal* book, const QString& besteuerung)
{
    DatenBase* master = steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true);
    master->getVar(QStringLiteral("UStPflicht"), QString(), true)->setValue(DatenTyp(1));
    master->getVar(QStringLiteral("Besteuerungsart"), QString(), true)->setValue(DatenTyp(besteuerung));
    auto rechnung = [steuer](int n, const char* nummer, const QDate& datum, qint64 cents, const char* konto,
                             const QDate& bezahlt) {
        DatenBase* r = steuer->GetDB(QStringLiteral("Kont_[M]\\Rebu0001_{%1}").arg(n), true);
        auto set = [r](const char* name, const DatenTyp& v) { r->getVar(QLatin1String(name), QString(), true)->setValue(v); };
        set("re_Nummer", DatenTyp(QString::fromLatin1(nummer)));
        set("re_Kunde", DatenTyp(QStringLiteral("Kunde %1").arg(n)));
        set("re_Datum", DatenTyp(datum));
        set("re_Betrag", DatenTyp(EuroType::fromCents(cents)));
        set("re_Konto", DatenTyp(QString::fromLatin1(konto)));
        if (bezahlt.isValid())
            set("re_Bezahlt", DatenTyp(bezahlt));
    };
    rechnung(1, "2018-001", QDate(2018, 3, 20), 119000, "8400", QDate(2018, 4, 10));
    rechnung(2, "2018-002", QDate(2018, 3, 25), 53500, "8300", QDate());
    rechnung(3, "2018-003", QDate(2018, 5, 15), 23800, "8400", QDate(2018, 3, 28));
    rechnung(4, "2018-004", QDate(2018, 3, 10), 200000, "8125", QDate(2018, 4, 15));
    DatenBase* va = steuer->GetDB(QStringLiteral("Va_[M]\\Va0010_{1}"), true);
    va->getVar(QStringLiteral("va10_Zeitraum"), QString(), true)->setValue(DatenTyp(41));
    va->getVar(QStringLiteral("va10_Steuernummer"), QString(), true)->setValue(DatenTyp(QStringLiteral("42/815/08150")));
    QStringList refused;
    return Rechnungsbuch::verbuchen(steuer, book, &refused) == 3 && refused.isEmpty();
}

// Books of 2018 (SKR03) in a new case of the active slot.
KontoGlobal* newBooks(Steuer*& steuer)
{
    steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    steuer->setModi(0x200);
    steuer->setSteuerjahr(2018);
    DatenBase* master = steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true);
    master->getVar(QStringLiteral("Jahr"), QString(), true)->setValue(DatenTyp(2018));
    master->getVar(QStringLiteral("Kontenrahmen"), QString(), true)->setValue(DatenTyp(QStringLiteral("SKR03")));
    return GetKontoGlobal(ProjektIndex::activeIndex());
}

KontoBuchung booking(const QDate& datum, const char* konto, qint64 cents, const char* text, const char* beleg = "")
{
    KontoBuchung k;
    k.datum = datum;
    k.konto = QString::fromLatin1(konto);
    k.gegenkonto = QStringLiteral("1000");
    k.betrag = EuroType::fromCents(cents);
    k.text = QString::fromUtf8(text);
    k.beleg = QString::fromUtf8(beleg);
    return k;
}

const QList<EurCase::Buchung> bookings = {
    {QDate(2018, 2, 5), "8400", 35700, "Barverkauf"},
    {QDate(2018, 2, 14), "4930", -11900, "Bürobedarf"},
};

} // namespace

class TestSollversteuerung : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void salesDatedByTaxation_data()
    {
        QTest::addColumn<QString>("besteuerung");
        QTest::addColumn<int>("zeitraum");
        QTest::addColumn<qint64>("kz81");
        QTest::addColumn<qint64>("kz86");
        QTest::addColumn<qint64>("kz66");
        QTest::addColumn<qint64>("kz83");
        QTest::addColumn<qint64>("kz41");
        QTest::addColumn<QString>("note");
        // Received: the cash sale and the advance payment in March, the
        // first invoice's payment in April.
        QTest::newRow("Ist, 1. Quartal") << "Ist" << 41 << qint64(50000) << qint64(0) << qint64(1900) << qint64(7600) << qint64(0) << QString();
        QTest::newRow("Ist, 2. Quartal") << "Ist" << 42 << qint64(100000) << qint64(0) << qint64(0) << qint64(19000) << qint64(200000) << QString();
        // Agreed: the three invoices of March (the third by its advance
        // payment) and the cash sale; nothing in the second quarter.
        QTest::newRow("Soll, 1. Quartal") << "Soll" << 41 << qint64(150000) << qint64(50000) << qint64(1900) << qint64(30100)
                                          << qint64(0) << QStringLiteral("3 Rechnungen des Rechnungsbuchs sind mit ihrem Rechnungsdatum "
                                                            "angesetzt (davon 1 noch nicht bezahlt).");
        // The EU delivery (no rate) stays with its payment in April.
        QTest::newRow("Soll, 2. Quartal") << "Soll" << 42 << qint64(0) << qint64(0) << qint64(0) << qint64(0)
                                          << qint64(200000) << QStringLiteral("im Rechnungsbuch steht keine Rechnung dieses Zeitraums.");
    }
    void salesDatedByTaxation()
    {
        QFETCH(QString, besteuerung);
        QFETCH(int, zeitraum);
        QuonFixture fixture;
        Steuer* steuer = nullptr;
        KontoGlobal* book = newBooks(steuer);
        QVERIFY(book);
        for (const EurCase::Buchung& b : bookings)
            QVERIFY(book->addBuchung(booking(b.datum, b.konto, b.cents, b.text)) > 0);
        QVERIFY(fill(steuer, book, besteuerung));
        QCOMPARE(UStVAAbgabe::istSollversteuerung(book), besteuerung == QLatin1String("Soll"));

        QStringList notes;
        const QMap<QString, qint64> w = UStVAAbgabe::ausBuchungen(book, zeitraum, &notes);
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
        QTEST(w.value(QStringLiteral("81")), "kz81");
        QTEST(w.value(QStringLiteral("86")), "kz86");
        QTEST(w.value(QStringLiteral("66")), "kz66");
        QTEST(w.value(QStringLiteral("41")), "kz41");
        QMap<QString, qint64> lines = w;
        for (auto it = lines.begin(); it != lines.end();)
            it = it.value() == 0 ? lines.erase(it) : it + 1;
        QTEST(UStVA::vorauszahlung(lines), "kz83");
        QFETCH(QString, note);
        const QString said = notes.join(QLatin1Char('\n'));
        if (note.isEmpty())
            QVERIFY2(notes.isEmpty(), qPrintable(said));
        else
            QVERIFY2(said.contains(note), qPrintable(said));
        // Taxed on agreed amounts, the user is told which day the sales
        // without an invoice carry; taxed on amounts received nothing needs saying.
        QCOMPARE(said.contains(QLatin1String("Tag der Zahlung als Tag der Leistung")),
                 besteuerung == QLatin1String("Soll") && zeitraum == 41);
        QCOMPARE(said.contains(QLatin1String("Eine Rechnung auf einem Konto ohne Steuersatz (z. B. innergemeinschaftliche "
                                             "Lieferung) ist mit dem Tag ihrer Zahlung angesetzt.")),
                 besteuerung == QLatin1String("Soll") && zeitraum == 41);
    }

    // An invoice paid in parts (docs/taxcalc.md, "an invoice paid in
    // parts"): invoice 2018-010 of 15 March, 1.190,00 € at 19 %; received
    // 238,00 € in advance on 28 February, 476,00 € on 5 April and 476,00 €
    // on 10 May, each booked by hand with the invoice's number as its
    // document. Received amounts are taxed part by part in the period each
    // came in; agreed amounts tax the advance in February and the rest with
    // the invoice in March. Then the invoice is marked paid and the invoice
    // book books nothing more.
    void partPaymentsDatedByTaxation_data()
    {
        QTest::addColumn<QString>("besteuerung");
        QTest::addColumn<int>("zeitraum");
        QTest::addColumn<qint64>("kz81");
        QTest::addColumn<qint64>("kz83");
        QTest::newRow("Ist, Februar") << "Ist" << 2 << qint64(20000) << qint64(3800);
        QTest::newRow("Ist, März") << "Ist" << 3 << qint64(0) << qint64(0);
        QTest::newRow("Ist, 2. Quartal") << "Ist" << 42 << qint64(80000) << qint64(15200);
        QTest::newRow("Soll, Februar") << "Soll" << 2 << qint64(20000) << qint64(3800);
        QTest::newRow("Soll, März") << "Soll" << 3 << qint64(80000) << qint64(15200);
        QTest::newRow("Soll, 1. Quartal") << "Soll" << 41 << qint64(100000) << qint64(19000);
        QTest::newRow("Soll, 2. Quartal") << "Soll" << 42 << qint64(0) << qint64(0);
    }
    void partPaymentsDatedByTaxation()
    {
        QFETCH(QString, besteuerung);
        QFETCH(int, zeitraum);
        QuonFixture fixture;
        Steuer* steuer = nullptr;
        KontoGlobal* book = newBooks(steuer);
        QVERIFY(book);
        DatenBase* master = steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true);
        master->getVar(QStringLiteral("UStPflicht"), QString(), true)->setValue(DatenTyp(1));
        master->getVar(QStringLiteral("Besteuerungsart"), QString(), true)->setValue(DatenTyp(besteuerung));
        DatenBase* r = steuer->GetDB(QStringLiteral("Kont_[M]\\Rebu0001_{1}"), true);
        auto set = [r](const char* name, const DatenTyp& v) { r->getVar(QLatin1String(name), QString(), true)->setValue(v); };
        set("re_Nummer", DatenTyp(QStringLiteral("2018-010")));
        set("re_Kunde", DatenTyp(QStringLiteral("Kunde 10")));
        set("re_Datum", DatenTyp(QDate(2018, 3, 15)));
        set("re_Betrag", DatenTyp(EuroType::fromCents(119000)));
        set("re_Konto", DatenTyp(QStringLiteral("8400")));
        for (const auto& part : {qMakePair(QDate(2018, 2, 28), qint64(23800)), qMakePair(QDate(2018, 4, 5), qint64(47600)),
                                 qMakePair(QDate(2018, 5, 10), qint64(47600))})
            QVERIFY(book->addBuchung(booking(part.first, "8400", part.second, "Zahlung Kunde 10", "2018-010")) > 0);

        QStringList notes;
        const QMap<QString, qint64> w = UStVAAbgabe::ausBuchungen(book, zeitraum, &notes);
        // Paid at last: the invoice book has nothing left to book.
        set("re_Bezahlt", DatenTyp(QDate(2018, 5, 10)));
        QStringList refused;
        const int verbucht = Rechnungsbuch::verbuchen(steuer, book, &refused);
        const int buchungen = book->buchungen().size();
        const int offen = Rechnungsbuch::offene(steuer);
        const QMap<QString, qint64> danach = UStVAAbgabe::ausBuchungen(book, zeitraum);
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
        QTEST(w.value(QStringLiteral("81")), "kz81");
        QMap<QString, qint64> lines = w;
        for (auto it = lines.begin(); it != lines.end();)
            it = it.value() == 0 ? lines.erase(it) : it + 1;
        QTEST(UStVA::vorauszahlung(lines), "kz83");
        QCOMPARE(danach, w);
        QCOMPARE(verbucht, 0);
        QVERIFY(refused.isEmpty());
        QCOMPARE(buchungen, 3);
        QCOMPARE(offen, 0);
        // Agreed amounts say the parts went with their invoice; no sale is
        // taken as one without an invoice.
        const QString said = notes.join(QLatin1Char('\n'));
        QCOMPARE(said.contains(QLatin1String("als Beleg")), besteuerung == QLatin1String("Soll") && zeitraum != 42);
        QVERIFY2(!said.contains(QLatin1String("keine Rechnung des Rechnungsbuchs zurück")), qPrintable(said));
    }

    // From the program's start-up: the case taxed on agreed amounts opened,
    // the first quarter's return taken from the books on its page.
    void sollReturnTakenOnItsPage()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Werkstatt 2018.quoneur"));
        QVERIFY(EurCase::write(file, 2018, bookings, [](Steuer* s, KontoGlobal* b) { return fill(s, b, QStringLiteral("Soll")); }));
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        script.expect(Kind::Message).title(QStringLiteral("Umsatzsteuer-Voranmeldung"))
            .text(QStringLiteral("Es wurden 3 Werte aus den Buchungen für 1. Quartal 2018 übernommen.<ul><li>Versteuerung nach "
                                 "vereinbarten Entgelten: 3 Rechnungen des Rechnungsbuchs sind mit ihrem Rechnungsdatum "
                                 "angesetzt (davon 1 noch nicht bezahlt).</li><li>Eine Einnahme des Kassenbuchs geht auf "
                                 "keine Rechnung des Rechnungsbuchs zurück"))
            .answer(QStringLiteral("OK"));
        ProgramRun run;
        QStringList rows;
        QString kz83;
        EurCase::open(run, file);
        run.then([&] { EurRoad::pressTakeover(run); }).then([&] { EurRoad::readReturn(rows, kz83); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        const QString text = rows.join('\n');
        for (const char* line : {"va10_Kz81 = 1500,00", "va10_Kz86 = 500,00", "va10_Kz66 = 19,00"})
            QVERIFY2(text.contains(QLatin1String(line)), qPrintable(text));
        QCOMPARE(kz83, QStringLiteral("Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): 301,00 €"));
    }
};

QUON_TEST(TestSollversteuerung)
#include "tst_sollversteuerung.moc"
