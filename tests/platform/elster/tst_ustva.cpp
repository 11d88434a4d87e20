// The VAT advance return as an ELSTER data kind: periods, the advance
// payment (19 % and 7 % of the bases less the input tax, worked by hand),
// the checks of the program and of the tax office, and a return sent signed
// to the local tax office, which keeps what it checked and answers with a
// receipt that the case keeps with its filing record.
#include "elsterfixture.h"
#include "elstertestpki.h"
#include "taxofficerun.h"

#include <platform/core/documentcontainer.h>
#include <platform/elster/ustvadata.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>
#include <tools/finanzamt/ustvapruefung.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

QMap<QString, qint64> kz(qint64 k81, qint64 k86, qint64 k66)
{
    QMap<QString, qint64> m;
    if (k81)
        m.insert(QStringLiteral("81"), k81);
    if (k86)
        m.insert(QStringLiteral("86"), k86);
    if (k66)
        m.insert(QStringLiteral("66"), k66);
    return m;
}

// Reduces the errors to the fields they name, in the order reported. The tests compare this whole
// list, so an additional error fails them as much as one not raised, while the wording of the
// messages stays free to change.
QStringList felder(const QJsonArray& fehler)
{
    QStringList out;
    for (const QJsonValue& v : fehler)
        out << v.toObject().value(QStringLiteral("feld")).toString();
    return out;
}

// Every line of the form enters the payment with its own sign (worked by
// hand): taxes 19 % of 4.710 € = 894,90 €, 7 % of 250 € = 17,50 €, 36:
// 50,00 €, 47: 38,00 €, 65: 10,00 €, 69: 10,00 € (together 1.020,40 €);
// deducted 66: 692,40 €, 61: 5,00 €, 62: 7,00 €, 67: 38,00 €, 63: 3,00 €,
// 64: -5,00 € (a correction against the trader), 59: 2,00 €, 39: 20,00 €
// (together 762,40 €); the bases 35, 41, 43, 21 and 46 pay nothing of
// themselves. 1.020,40 € - 762,40 € = 258,00 €.
QMap<QString, qint64> everyLine()
{
    return {{"81", 471000}, {"86", 25000}, {"35", 100000}, {"36", 5000}, {"41", 50000}, {"43", 30000},
            {"21", 20000},  {"46", 20000}, {"47", 3800},   {"65", 1000}, {"66", 69240}, {"61", 500},
            {"62", 700},    {"67", 3800},  {"63", 300},    {"64", -500}, {"59", 200},   {"69", 1000},
            {"39", 2000}};
}

} // namespace

// Some tests call the calculation and the office's checks directly, with tables of good and bad
// returns. The others send through kltElsterTaxCore to an office process running locally and
// compare what comes out at three ends: the response in the data object, the data set the office
// kept, and the filing record in the case. One office serves the whole class, and init() prepares
// a new case for it before each test. The tests rely on that when they read firstReceived(), or
// the absence of a protocol, as their own doing.
class TestUStVA : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Members are initialised in the order they are declared: the office needs the path of m_dir,
    // and m_data asks the office. Moving one of the three lines up would use an object not yet
    // constructed.
    TaxOfficeRun m_office{m_dir.path()};
    const QString m_data = m_office.data();

private slots:
    void initTestCase()
    {
        // The order counts, as && stops at the first failure: the directory must exist before the
        // office is prepared in it, and only a prepared office is started.
        QVERIFY(m_dir.isValid() && m_office.prepare() && m_office.start());
    }
    // Runs once after the last test, while m_dir still exists; the directory goes with the object
    // later.
    void cleanupTestCase() { m_office.process().stop(); }
    void init()
    {
        // Qt Test calls init() ahead of each row of a data-driven test too, so rows do not see
        // each other's case either.
        ElsterTest::freshCaseFor(m_office);
    }

    void periods_data()
    {
        // A month goes by its number, a quarter by 40 plus its number. Code 42 thus starts with
        // April, the month after the first three, and ends with the last day of June.
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QDate>("von");
        QTest::addColumn<QDate>("bis");
        QTest::addColumn<QString>("text");
        QTest::newRow("February of a leap year") << 2 << 2020 << QDate(2020, 2, 1) << QDate(2020, 2, 29) << "Februar 2020";
        QTest::newRow("February") << 2 << 2019 << QDate(2019, 2, 1) << QDate(2019, 2, 28) << "Februar 2019";
        QTest::newRow("second quarter") << 42 << 2019 << QDate(2019, 4, 1) << QDate(2019, 6, 30) << "2. Quartal 2019";
        QTest::newRow("fourth quarter") << 44 << 2019 << QDate(2019, 10, 1) << QDate(2019, 12, 31) << "4. Quartal 2019";
        // 13 and 45 lie just past the months and the quarters. For such a code both dates are
        // invalid and the text is empty.
        QTest::newRow("no period") << 13 << 2019 << QDate() << QDate() << "";
        QTest::newRow("quarter 5") << 45 << 2019 << QDate() << QDate() << "";
    }
    void periods()
    {
        QFETCH(int, code);
        QFETCH(int, jahr);
        QFETCH(QDate, von);
        QFETCH(QDate, bis);
        QFETCH(QString, text);
        QCOMPARE(UStVA::beginn(code, jahr), von);
        QCOMPARE(UStVA::ende(code, jahr), bis);
        QCOMPARE(UStVA::zeitraumText(code, jahr), text);
        // There is no column for this: a code is a period exactly where the row expects a valid
        // first day.
        QCOMPARE(UStVA::isZeitraum(code), von.isValid());
    }

    void advancePayment_data()
    {
        QTest::addColumn<qint64>("k81");
        QTest::addColumn<qint64>("k86");
        QTest::addColumn<qint64>("k66");
        QTest::addColumn<qint64>("zahlung");
        // 19 % of 1.000 € = 190 €; 7 % of 500 € = 35 €; less 50 € input tax.
        QTest::newRow("both rates, input tax") << qint64(100000) << qint64(50000) << qint64(5000) << qint64(17500);
        // 19 % of 1 € = 0,19 €.
        QTest::newRow("one euro") << qint64(100) << qint64(0) << qint64(0) << qint64(19);
        // Input tax above the tax: 19 € tax less 100 € input tax, a surplus of 81 €.
        QTest::newRow("refund") << qint64(10000) << qint64(0) << qint64(10000) << qint64(-8100);
        // kz() drops zeros, so this hands over an empty map, and the payment of a return without
        // lines has to be 0.
        QTest::newRow("nothing") << qint64(0) << qint64(0) << qint64(0) << qint64(0);
    }
    void advancePayment()
    {
        QFETCH(qint64, k81);
        QFETCH(qint64, k86);
        QFETCH(qint64, k66);
        QFETCH(qint64, zahlung);
        QCOMPARE(UStVA::vorauszahlung(kz(k81, k86, k66)), zahlung);
    }

    void advancePaymentOfEveryLine()
    {
        QCOMPARE(UStVA::vorauszahlung(everyLine()), qint64(25800));
        // The trader's quarter: 894,90 € + 17,50 € - 692,40 € = 220,00 €.
        QCOMPARE(UStVA::vorauszahlung({{"81", 471000}, {"86", 25000}, {"66", 69240}}), qint64(22000));
        // Each line the form holds is known, 83 is computed and none of them.
        for (const char* kz : {"81", "86", "35", "36", "41", "43", "21", "46", "47", "66", "61", "67", "62", "63", "59",
                               "64", "65", "69", "39"})
            QVERIFY2(UStVA::kennzahl(QLatin1String(kz)), kz);
        QVERIFY(!UStVA::kennzahl(QStringLiteral("83")));
    }

    // What the office takes of the other lines: taxes with their bases,
    // bases in whole euros, nothing below 0 but the correction of 64, no
    // line the form does not have.
    void officeChecksEveryLine_data()
    {
        // Each row changes one line of everyLine(): kz names it and wert is its new amount in
        // cents. A wert of 0 takes the line out, and an empty kz leaves the return as it is.
        QTest::addColumn<QString>("kz");
        QTest::addColumn<double>("wert");
        QTest::addColumn<QStringList>("fehler");
        QTest::newRow("every line") << QString() << 0.0 << QStringList();
        // The office names the line left standing, not the one taken out. Without 36 the complaint
        // is about base 35, and without base 46 in the next row it is about tax 47.
        QTest::newRow("base 35 without its tax") << "36" << 0.0 << QStringList{"Kz. 35"};
        QTest::newRow("tax 47 without its base") << "46" << 0.0 << QStringList{"Kz. 47"};
        // 20050 cents are 200,50 €, and a base must be in whole euros.
        QTest::newRow("base 46 with cents") << "46" << 20050.0 << QStringList{"Kz. 46"};
        QTest::newRow("negative input tax") << "66" << -69240.0 << QStringList{"Kz. 66"};
        QTest::newRow("negative special payment") << "39" << -2000.0 << QStringList{"Kz. 39"};
        QTest::newRow("correction to the trader's good") << "64" << 500.0 << QStringList();
        QTest::newRow("a line of no return") << "99" << 100.0 << QStringList{"Kz. 99"};
    }
    void officeChecksEveryLine()
    {
        QFETCH(QString, kz);
        QFETCH(double, wert);
        QFETCH(QStringList, fehler);
        QMap<QString, qint64> k = everyLine();
        if (!kz.isEmpty()) {
            if (wert == 0.0)
                k.remove(kz);
            else
                k.insert(kz, qint64(wert));
        }
        // JSON numbers are doubles, which hold whole cents of this size exactly.
        QJsonObject kennzahlen;
        for (auto it = k.constBegin(); it != k.constEnd(); ++it)
            kennzahlen.insert(it.key(), double(it.value()));
        // 83 as the program computes it: the office checks the sum.
        kennzahlen.insert("83", double(UStVA::vorauszahlung(k)));
        // The rest of the data set is good, and 83 was computed after the change, so the sum still
        // fits and the only error left to find is that of the changed line.
        const QJsonObject datensatz{{"datenart", 2}, {"jahr", 2019}, {"zeitraum", 41}, {"steuernummer", "21/815/08150"},
                                    {"kennzahlen", kennzahlen}};
        QCOMPARE(felder(FinanzamtUStVA::pruefen(datensatz)), fehler);
        // A payment that is not output tax less input tax is refused.
        if (fehler.isEmpty()) {
            // Only where the return was good otherwise, so that the one error must come from the
            // sum, here 1,00 € too high. The lines are inserted a second time because the data set
            // holds its own copy, which a change to kennzahlen does not reach.
            QJsonObject falsch = datensatz;
            kennzahlen.insert("83", double(UStVA::vorauszahlung(k) + 100));
            falsch.insert("kennzahlen", kennzahlen);
            QCOMPARE(felder(FinanzamtUStVA::pruefen(falsch)), QStringList{"Kz. 83"});
        }
    }

    // Every line goes to the office, which keeps them; the transmission
    // report lists them with the period and the tax number.
    void everyLineSentAndReported()
    {
        // Only the period is given, no year; the texts expected below name 2018.
        kltElsterUStVAData data(41, QStringLiteral("21/815/08150"), everyLine());
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY2(core.send(data, cert), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        QCOMPARE(data.getSendingResponse().hinweis, QStringLiteral("Ihre Umsatzsteuer-Voranmeldung für 1. Quartal 2018 ist "
                                                                    "eingegangen. Vorauszahlung: 258,00 €."));
        // What the office kept, as opposed to what the program meant to send. The lines are
        // compared with everyLine(), and 83, which was not given, must have been added on the way.
        const QJsonObject seen = m_office.firstReceived();
        QCOMPARE(seen.value("datenart").toInt(), 2);
        const QJsonObject kennzahlen = seen.value("kennzahlen").toObject();
        const QMap<QString, qint64> all = everyLine();
        // A line the office did not get would read as 0. As none of the amounts sent is 0, that
        // cannot pass for a match.
        for (auto it = all.constBegin(); it != all.constEnd(); ++it)
            QCOMPARE(qint64(kennzahlen.value(it.key()).toDouble()), it.value());
        QCOMPARE(kennzahlen.value("83").toDouble(), 25800.0);
        // The container is created after sending, so it shows the records as send() left them in
        // the case.
        const kltAbgabeDaten record = AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL);
        const QByteArray bericht = DocumentContainer().get(record.getDocumentContainerUUID(kltAbgabeDaten::DokElsterSendebericht));
        // Text taken from a PDF can have line breaks and runs of spaces between words;
        // simplified() makes each a single space, so that a label and its value can be searched
        // for as one phrase.
        const QString text = ElsterTestPki::pdfText(bericht, m_dir.path()).simplified();
        for (const char* line : {"Zeitraum: 1. Quartal 2018", "Steuernummer: 21/815/08150", "Einfuhrumsatzsteuer", "692,40",
                                 "-5,00", "258,00"})
            QVERIFY2(text.contains(QLatin1String(line)), qPrintable(QStringLiteral("%1 fehlt in: %2").arg(QLatin1String(line), text)));
    }

    // A case of the advance returns, or of the cash-basis accounts, never
    // sends an income-tax return: refused before anything goes out.
    void aReturnGoesAsItsOwnKind_data()
    {
        QTest::addColumn<quint32>("modus");
        QTest::newRow("advance returns") << quint32(0x20000);
        QTest::newRow("cash-basis accounts") << quint32(0x200);
    }
    void aReturnGoesAsItsOwnKind()
    {
        QFETCH(quint32, modus);
        // Set on the case init() has just made, so the mode of one row does not carry over into
        // the next.
        GetSteuerPtr(ProjektIndex::activeIndex())->setModi(modus);
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        kltElsterJahressteuerData est(BESITZER_STPFL, true, false, ElsterAPI::SteuerbescheidRequest());
        QVERIFY(!core.send(est, cert));
        QVERIFY2(kx_elsterErrorListHtml(core.getErrorList()).contains(QStringLiteral("keine Einkommensteuererklärung")),
                 qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        // Both ways out are closed, sending as well as stacking. The two checks below confirm it
        // at both ends: the office has written no protocol, and the case has no filing record.
        QVERIFY(!core.stack(est));
        QVERIFY(!QFile::exists(m_data + QStringLiteral("/protokoll.jsonl")));
        QVERIFY(AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL).isEmpty());
        // The PIN went with the refusal; its advance return goes as one.
        QVERIFY(!cert.configuration().hasPin());
        // The refused certificate has lost its PIN and could not sign again, so the second attempt
        // needs a new one.
        kltElsterCertificate again = m_office.certificate();
        kltElsterUStVAData va(41, QStringLiteral("21/815/08150"), kz(100000, 0, 0));
        QVERIFY2(core.send(va, again), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        // The same case now sends a return of kind 2, its own, and both the office and the filing
        // record say so. The mode blocks the income-tax return, not sending as such.
        QCOMPARE(m_office.firstReceived().value("datenart").toInt(), 2);
        QCOMPARE(AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL).getDatenart(), 2);
    }

    // The office refuses what is not a return of the period: each mistake
    // named with its line.
    void officeChecks_data()
    {
        // The amounts are doubles as they are in JSON, which lets a row hold half a cent or a
        // number that no integer of cents could take.
        QTest::addColumn<int>("zeitraum");
        QTest::addColumn<QString>("steuernummer");
        QTest::addColumn<double>("k81");
        QTest::addColumn<double>("k83");
        QTest::addColumn<QStringList>("fehler");
        // 19 % of 100000 cents is 19000. The rows that spoil the period or the tax number keep
        // this pair, so the sum adds no error of its own.
        QTest::newRow("taken") << 41 << "21/815/08150" << 100000.0 << 19000.0 << QStringList();
        QTest::newRow("13-digit tax number") << 3 << "2181508150815" << 100000.0 << 19000.0 << QStringList();
        QTest::newRow("no period") << 0 << "21/815/08150" << 100000.0 << 19000.0 << QStringList{"Zeitraum"};
        QTest::newRow("quarter 5") << 45 << "21/815/08150" << 100000.0 << 19000.0 << QStringList{"Zeitraum"};
        QTest::newRow("no tax number") << 41 << "" << 100000.0 << 19000.0 << QStringList{"Steuernummer"};
        QTest::newRow("malformed tax number") << 41 << "21-815" << 100000.0 << 19000.0 << QStringList{"Steuernummer"};
        // 100050 cents are 1.000,50 €, not whole euros. 19 % of it is 19009.5, and 19009 is
        // accepted for 83, so only the base is named.
        QTest::newRow("base with cents") << 41 << "21/815/08150" << 100050.0 << 19009.0 << QStringList{"Kz. 81"};
        QTest::newRow("wrong advance payment") << 41 << "21/815/08150" << 100000.0 << 18000.0 << QStringList{"Kz. 83"};
        QTest::newRow("amount not in cents") << 41 << "21/815/08150" << 100000.5 << 19000.0 << QStringList{"Kz. 81", "Kz. 83"};
        // Beyond what an integer of cents holds: refused, not read into one.
        QTest::newRow("amount out of range") << 41 << "21/815/08150" << 1e300 << 19000.0 << QStringList{"Kz. 81", "Kz. 83"};
    }
    void officeChecks()
    {
        QFETCH(int, zeitraum);
        QFETCH(QString, steuernummer);
        QFETCH(double, k81);
        QFETCH(double, k83);
        QFETCH(QStringList, fehler);
        const QJsonObject datensatz{{"datenart", 2}, {"jahr", 2019}, {"zeitraum", zeitraum},
                                    {"steuernummer", steuernummer},
                                    {"kennzahlen", QJsonObject{{"81", k81}, {"83", k83}}}};
        QCOMPARE(felder(FinanzamtUStVA::pruefen(datensatz)), fehler);
    }

    // Sent signed: taken, the receipt's note names the period and the
    // payment, the office keeps what it checked, the case the record of kind
    // "advance return" with the return and the transmission report.
    void sentSignedAndReceipted()
    {
        // 19 % of 1.000 € is 190 €, 7 % of 500 € is 35 €, and less 50 € of input tax this leaves
        // 175 €, or 17500 cents. The receipt, the office's data and the report are all held
        // against that figure below.
        kltElsterUStVAData data(41, QStringLiteral("21/815/08150"), kz(100000, 50000, 5000));
        QCOMPARE(data.titel(), QStringLiteral("Umsatzsteuer-Voranmeldung 1. Quartal 2018"));
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY2(core.send(data, cert), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        // Filled in by send(). Its ticket ties the ends together: the office's data, the filing
        // record and the printed report must all carry the same one.
        const ElsterAPI::SendingResponseData r = data.getSendingResponse();
        QCOMPARE(r.hinweis, QStringLiteral("Ihre Umsatzsteuer-Voranmeldung für 1. Quartal 2018 ist eingegangen. "
                                           "Vorauszahlung: 175,00 €."));
        QVERIFY(!m_office.protocol().isEmpty());
        const QJsonObject seen = m_office.firstReceived();
        QCOMPARE(seen.value("datenart").toInt(), 2);
        QCOMPARE(seen.value("zeitraum").toInt(), 41);
        QCOMPARE(seen.value("steuernummer").toString(), QStringLiteral("21/815/08150"));
        QCOMPARE(seen.value("kennzahlen").toObject().value("83").toDouble(), 17500.0);
        QCOMPARE(seen.value("ticket").toString(), r.ticket);
        const kltAbgabeDaten record = AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL);
        QCOMPARE(record.getDatenart(), 2);
        QCOMPARE(record.getTicket(), r.ticket);
        // Asked before the document is fetched, so that a record without a report fails here and
        // not later as a text that does not contain the ticket.
        QVERIFY(record.hasFile(kltAbgabeDaten::DokElsterSendebericht));
        const QByteArray bericht = DocumentContainer().get(record.getDocumentContainerUUID(kltAbgabeDaten::DokElsterSendebericht));
        const QString text = ElsterTestPki::pdfText(bericht, m_dir.path()).simplified();
        QVERIFY2(text.contains(r.ticket), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("175,00")), qPrintable(text));
    }

    // The recapitulative statement: the own German VAT id, customers'
    // ids of other states, whole euros above 0.
    void statementChecks_data()
    {
        // A row describes a statement with a single customer; betrag is the sum for that customer
        // in cents. Errors in the customer's id or sum are named by the line, those in the own id
        // by its field.
        QTest::addColumn<int>("zeitraum");
        QTest::addColumn<QString>("eigene");
        QTest::addColumn<QString>("kunde");
        QTest::addColumn<double>("betrag");
        QTest::addColumn<QStringList>("fehler");
        QTest::newRow("taken") << 42 << "DE123456789" << "FR12345678901" << 100000.0 << QStringList();
        // 5 is the month of May, and 100 cents are 1 €, the smallest whole sum above 0. The
        // Austrian id has a letter after the country code, so digits alone cannot be demanded.
        QTest::newRow("Austrian customer") << 5 << "DE123456789" << "ATU12345678" << 100.0 << QStringList();
        QTest::newRow("no period") << 0 << "DE123456789" << "FR12345678901" << 100000.0 << QStringList{"Zeitraum"};
        QTest::newRow("no own id") << 42 << "" << "FR12345678901" << 100000.0 << QStringList{"USt-IdNr."};
        QTest::newRow("own id foreign") << 42 << "FR12345678901" << "FR12345678901" << 100000.0 << QStringList{"USt-IdNr."};
        QTest::newRow("own id short") << 42 << "DE12345678" << "FR12345678901" << 100000.0 << QStringList{"USt-IdNr."};
        // The id is well-formed, but a German customer does not belong in this statement.
        QTest::newRow("German customer") << 42 << "DE123456789" << "DE987654321" << 100000.0 << QStringList{"Zeile 1"};
        QTest::newRow("sum with cents") << 42 << "DE123456789" << "FR12345678901" << 100050.0 << QStringList{"Zeile 1"};
        QTest::newRow("sum not above 0") << 42 << "DE123456789" << "FR12345678901" << 0.0 << QStringList{"Zeile 1"};
        // Such a sum draws two errors, first one under the customer's id and then one under the
        // line.
        QTest::newRow("sum out of range") << 42 << "DE123456789" << "FR12345678901" << 1e300
                                          << QStringList{"FR12345678901", "Zeile 1"};
    }
    void statementChecks()
    {
        QFETCH(int, zeitraum);
        QFETCH(QString, eigene);
        QFETCH(QString, kunde);
        QFETCH(double, betrag);
        QFETCH(QStringList, fehler);
        const QJsonObject datensatz{{"datenart", 8}, {"jahr", 2019}, {"zeitraum", zeitraum}, {"ustidnr", eigene},
                                    {"zeilen", QJsonArray{QJsonObject{{"ustidnr", kunde}, {"betrag", betrag}, {"art", 0}}}}};
        QCOMPARE(felder(FinanzamtUStVA::pruefenZM(datensatz)), fehler);
        QCOMPARE(felder(FinanzamtUStVA::pruefenZM(QJsonObject{{"zeitraum", 42}, {"ustidnr", "DE123456789"}})),
                 QStringList{"Zeile 1"});
    }

    void statementSentAndReceipted()
    {
        // The own id is entered in small letters and with a space. The office must get it as
        // DE123456789, checked below, since its own check takes nothing but the plain form. The
        // two sums, 150000 and 20000 cents, make the 1.700,00 € of the receipt.
        kltElsterZMData data(42, QStringLiteral("de 123456789"),
                             {{QStringLiteral("FR12345678901"), 150000, 0}, {QStringLiteral("ATU12345678"), 20000, 2}});
        QCOMPARE(data.titel(), QStringLiteral("Zusammenfassende Meldung 2. Quartal 2018"));
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY2(core.send(data, cert), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        QCOMPARE(data.getSendingResponse().hinweis,
                 QStringLiteral("Ihre Zusammenfassende Meldung für 2. Quartal 2018 ist eingegangen: 2 Zeilen, zusammen 1.700,00 €."));
        QVERIFY(!m_office.protocol().isEmpty());
        const QJsonObject seen = m_office.firstReceived();
        QCOMPARE(seen.value("datenart").toInt(), 8);
        QCOMPARE(seen.value("ustidnr").toString(), QStringLiteral("DE123456789"));
        QCOMPARE(seen.value("zeilen").toArray().size(), 2);
        QCOMPARE(AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL).getDatenart(), 8);
    }

    // The wage-tax registration: employees, the taxes and their total
    // (1.234,56 € + 67,90 € + 98,76 € = 1.401,22 €).
    void registrationChecks_data()
    {
        QTest::addColumn<int>("zeitraum");
        QTest::addColumn<double>("arbeitnehmer");
        QTest::addColumn<double>("gesamt");
        QTest::addColumn<QStringList>("fehler");
        QTest::newRow("taken") << 3 << 2.0 << 140122.0 << QStringList();
        QTest::newRow("no employees") << 3 << 0.0 << 140122.0 << QStringList{"Kz. 86"};
        QTest::newRow("wrong total") << 3 << 2.0 << 140000.0 << QStringList{"Kz. 83"};
        QTest::newRow("no period") << 0 << 2.0 << 140122.0 << QStringList{"Zeitraum"};
    }
    void registrationChecks()
    {
        QFETCH(int, zeitraum);
        QFETCH(double, arbeitnehmer);
        QFETCH(double, gesamt);
        QFETCH(QStringList, fehler);
        const QJsonObject datensatz{
            {"datenart", 7}, {"jahr", 2019}, {"zeitraum", zeitraum}, {"steuernummer", "21/815/08150"},
            {"kennzahlen", QJsonObject{{"86", arbeitnehmer}, {"42", 123456.0}, {"49", 6790.0}, {"47", 9876.0}, {"83", gesamt}}}};
        QCOMPARE(felder(FinanzamtUStVA::pruefenLStA(datensatz)), fehler);
    }

    void registrationSentAndReceipted()
    {
        // 83 is not given, so the total in the receipt was computed from the three taxes. Had the
        // 2 employees been added in, it would read 1.401,24 €.
        QMap<QString, qint64> k{{"86", 2}, {"42", 123456}, {"49", 6790}, {"47", 9876}};
        kltElsterLStAData data(3, QStringLiteral("21/815/08150"), k);
        QCOMPARE(data.titel(), QStringLiteral("Lohnsteuer-Anmeldung März 2018"));
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY2(core.send(data, cert), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        QCOMPARE(data.getSendingResponse().hinweis,
                 QStringLiteral("Ihre Lohnsteuer-Anmeldung für März 2018 ist eingegangen. Gesamtbetrag: 1.401,22 €."));
        QCOMPARE(AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL).getDatenart(), 7);
    }

    // The print of an annual return goes into a record of its own kind,
    // never into the record of an advance return sent before it.
    void annualPrintKeepsToItsKind()
    {
        // Sent first on purpose: the case then already holds a filing record when the print looks
        // for one to put its document into.
        kltElsterUStVAData va(41, QStringLiteral("21/815/08150"), kz(100000, 0, 0));
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY2(core.send(va, cert), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        kltElsterJahressteuerData est(BESITZER_STPFL, false, false, ElsterAPI::SteuerbescheidRequest());
        QVERIFY2(core.print(est, kltElsterPrintOptions{m_dir.filePath(QStringLiteral("druck.pdf")), 1}),
                 qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        // Read after both steps. The sent record is found under its own operations and must not
        // have gained the cover letter; the printed one is found under VorgangFormular, with kind
        // 1 and the letter.
        const AbgabeContainer records;
        const kltAbgabeDaten sent = records.getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL);
        QCOMPARE(sent.getDatenart(), 2);
        QVERIFY(!sent.hasFile(kltAbgabeDaten::DokBegleitschreiben));
        const kltAbgabeDaten printed = records.getLastAbgabe(kltAbgabeDaten::VorgangFormular, BESITZER_STPFL);
        QCOMPARE(printed.getDatenart(), 1);
        QVERIFY(printed.hasFile(kltAbgabeDaten::DokBegleitschreiben));
    }

    // The program refuses a return that is none before anything goes out;
    // an unsigned one is not sent either.
    void refusedReturns()
    {
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        kltElsterUStVAData ohneNummer(42, QString(), kz(100000, 0, 0));
        QVERIFY(!core.send(ohneNummer, cert));
        // value(0) gives an empty entry if there are no errors, so the comparison fails cleanly
        // where at(0) would abort the run.
        QCOMPARE(core.getErrorList().value(0).getFehlertext(), QStringLiteral("Die Steuernummer fehlt."));
        kltElsterUStVAData unsigniert(42, QStringLiteral("21/815/08150"), kz(100000, 0, 0));
        // A certificate with nothing set. The return itself is good this time, so the refusal can
        // only be about the signature.
        kltElsterCertificate none;
        QVERIFY(!core.send(unsigniert, none));
        QVERIFY(kx_elsterErrorListHtml(core.getErrorList()).contains(QStringLiteral("nicht authentifiziert und wurde nicht gesendet")));
        // Checked after both attempts: neither has reached the office, and neither has left a
        // filing record in the case.
        QVERIFY(!QFile::exists(m_data + QStringLiteral("/protokoll.jsonl")));
        QVERIFY(AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL).isEmpty());
    }
};

QUON_TEST(TestUStVA)
#include "tst_ustva.moc"
