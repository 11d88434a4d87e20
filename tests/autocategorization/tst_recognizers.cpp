/*
 * Checks how the real counterparty is recovered from a booking's purpose text, and how a booking
 * is split into parts with amounts of their own. For the counterparty the purpose is prepared once
 * and then cut into lines and words, and the recogniser gets all three beside the booking. A split
 * gets prepared inputs, the lines and a callback that files a part under a category. Failures do
 * not surface as exceptions in these tests: the person or an empty list comes back, and a message
 * is left in the log.
 */
#include "termfixture.h"

#include <autocategorization/constants.h>
#include <autocategorization/log.h>
#include <autocategorization/pattern.h>
#include <autocategorization/recognizers.h>
#include <tests/support/testmain.h>

using namespace AcFixture;

namespace {

// The expected text is the fourth argument, so that account and second text can default to empty,
// but it is streamed last. The order of streaming must follow the addColumn calls in
// counterparty_data.
void row(const char* name, const QString& person, const QString& purpose, const QString& expected,
         const QString& account = {}, const QString& second = {})
{
    QTest::newRow(name) << person << purpose << account << second << expected;
}

std::string counterpartyOf(const ac::booking& b, ac::log::logger& log)
{
    // Lines and words are both cut from this prepared text and not from the raw purpose, so the
    // three views given to the recogniser agree with one another.
    const std::string U = ac::prepare_purpose(b.getPurpose());
    return ac::recognize_counterparty(b, U, ac::text_util::cut_lines(U), ac::text_util::purpose_words(U), log);
}

// Holds the inputs together with the lines of the same purpose, because recognize_split takes the
// lines as a separate argument.
struct split_case {
    ac::inputs in;
    std::vector<std::string> lines;
};

split_case splitInputs(const std::string& counterparty, const std::string& purpose, const std::string& amount,
                       const std::string& account = {}, std::uint32_t infoNumber = 100)
{
    // The lines are cut from the purpose as given, without prepare_purpose, so the rows have to
    // supply text that is already in prepared form, in capitals.
    split_case c{inputsOf(counterparty, purpose, "", amount, account), ac::text_util::cut_lines(purpose)};
    c.in.infoNumber = infoNumber;
    return c;
}

// Flattens each part to text|amount|category, so that one list comparison covers all three values
// and the order of the parts.
QStringList partsText(const std::vector<ac::split_part>& parts)
{
    QStringList out;
    for (const auto& p : parts)
        out << QString::fromStdString(p.getText()) + "|" + QString::fromStdString(p.getAmountText()) + "|"
                   + QString::number(p.getCategoryId());
    return out;
}

} // namespace

class RecognizersTest : public QObject {
    Q_OBJECT
private slots:
    void counterparty_data()
    {
        QTest::addColumn<QString>("person");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("expected");
        // The first two lines, merchant and city, are joined with a blank. In row 2 a currency
        // line and a rate line push the marker lines down by two, but the merchant lines stay
        // where they are.
        row("1 card statement", "KREDITKARTE",
            "MUSTERLADEN\nBERLIN\nKARTEN-NR. 1234\nBELEG VOM 01.02.\nFUER ABRECHNUNG 03.02.", "MUSTERLADEN BERLIN");
        row("2 card statement with rate", "KREDITKARTE",
            "HOTEL SONNE\nWIEN\nUSD 12,00\nKURS 1,1\nKARTEN-NR. 1\nBELEG VOM 1\nFUER ABRECHNUNG 2", "HOTEL SONNE WIEN");
        // In both variants of row 3 the merchant stands in the fourth line, whether a rate or a
        // fee precedes it.
        row("3 EC-POS with rate", "EC-POS 1", "UMRECHNUNGSKURS\nKURS VOM 01.02\nX\nCAFE ROMA", "CAFE ROMA");
        row("3 EC-POS with fee", "EC-POS 1", "KURS 1,2\nGEB.EUR 1,50\nX\nCAFE PARIS", "CAFE PARIS");
        row("4 EC-POS EMV", "EC-POS EMV 5", "A\nB\nC\nBAECKEREI", "BAECKEREI");
        // The lines are returned joined with a blank and then again without one, so a name broken
        // across two lines also appears in one piece. With a single line both forms are equal,
        // which gives doubled results such as SPIEL SPIEL. Rows 9 and 23 keep the form with blanks
        // alone.
        row("5 EC-POS", "EC-POS 7", "TANKSTELLE\nMUENCHEN", "TANKSTELLE MUENCHEN TANKSTELLEMUENCHEN");
        row("6 card number in line 4", "SHOP", "SHOP 24\nBUCHLADEN\nKOELN\nKARTEN-NR. 99", "BUCHLADEN KOELN");
        // The merchant lies between the slash and KARTENNR.; without the leading keyword, as in
        // the next row, the slash has no meaning and the person is kept.
        row("7 PAYBACK", "BW-BANK", "PAYBACK PUNKTE/REWE MARKT KARTENNR. 123", "REWE MARKT");
        row("7 without PAYBACK", "BW-BANK", "UEBERWEISUNG/MIETE", "BW-BANK");
        row("8 collect", "GLOBAL COLLECT BV", "SHOP\nNR 1", "SHOP NR 1 SHOPNR 1");
        row("9 logpay", "LOGPAY FINANCIAL SERVICES GMBH", "BAHN\nTICKET", "BAHN TICKET");
        row("10 micropayment", "MICROPAYMENT AG", "SPIEL", "SPIEL SPIEL");
        row("11 skrill", "SKRILL LIMITED", "SLV 123\nONLINESHOP", "ONLINESHOP");
        row("11 savings bank card", "SPK KOELN", "MASTERCARD 1\nKONZERTKASSE", "KONZERTKASSE");
        // Here the city line is left out, unlike in rows 1 and 2: only the first line counts as
        // the merchant.
        row("12 visa card", "VISA CARD 123", "HOTEL ADLON\nBERLIN\nBELEGDATUM 01.02\nEINGANG 03.02", "HOTEL ADLON");
        row("13 debit card", "DEBIT CARD ABRECHNUNG", "MASTERCARD 1234\nKINO\nX\nY", "KINO");
        row("14 no person, visa line", "", "APOTHEKE\nA\nB\nVISA 1234", "APOTHEKE");
        // The number and the card name are cut off, but the blank before them stays, so this
        // result ends in a blank. Row 25 does the same, while row 27 returns its name without one.
        row("15 no person, ends VISA", "", "BUCHHANDLUNG 12 VISA", "BUCHHANDLUNG ");
        // A first line of LASTSCHRIFT is skipped and the second line is taken; otherwise the first
        // line is the merchant.
        row("16 sumup debit", "SUMUP PAYMENTS LTD", "LASTSCHRIFT\nEISDIELE", "EISDIELE");
        row("16 sumup", "SUMUP PAYMENTS LTD", "FRISEUR\nX", "FRISEUR");
        row("17 adyen", "ADYEN CLIENT MANAGEMENT", "SHOP", "SHOP SHOP");
        // The mandate is SEPADDDD with 12 digits, 20 characters in all. What follows it, up to the
        // marker phrase, is the merchant.
        row("18 billpay with marker", "BILLPAY GMBH", "SEPADDDD123456789012MODEHAUS IHRE BILLPAYZAHLUNG",
            "MODEHAUS");
        // With a second mandate the text after the last one counts, so the X between them
        // disappears too.
        row("18 billpay with a further mandate", "BILLPAY GMBH",
            "SEPADDDD123456789012XSEPADDDD123456789012SCHUHE IHRE BILLPAYZAHLUNG", "SCHUHE");
        // Without the marker phrase the text behind the mandate is followed by the full text. With
        // no mandate either, as in the row after this one, both halves are the unchanged purpose.
        row("18 billpay without marker", "BILLPAY GMBH", "SEPADDDD123456789012MODEHAUS",
            "MODEHAUS SEPADDDD123456789012MODEHAUS");
        row("18 billpay without mandate", "BILLPAY GMBH", "RECHNUNG 1", "RECHNUNG 1 RECHNUNG 1");
        row("19 digital river", "DIGITAL RIVER GMBH", "SOFTWARE", "SOFTWARE SOFTWARE");
        // The name lies between the masked card number and the word for use abroad. The short form
        // beneath ends at AUFTRAGS-REF instead, and if neither fits, the second line is used.
        row("20 degussa mastercard", "DEGUSSA BANK GMBH", "MASTERCARD 1234XXXXXX5678 MODEHAUS AUSLANDSEINSATZ",
            "MODEHAUS");
        row("20 degussa MC", "DEGUSSA BANK GMBH", "MC 12345 CAFE AUFTRAGS-REF 9", "CAFE");
        row("20 degussa second line", "DEGUSSA BANK GMBH", "MASTERCARD\nREISEBUERO", "REISEBUERO");
        row("21 payone", "PAYONE GMBH", "SHOP", "SHOP SHOP");
        // The name follows the eight-digit contract number; if there is no such number, the person
        // is kept.
        row("22 ikano", "IKANO BANK GMBH", "VERTRAGSNR. 12345678 MOEBELHAUS", "MOEBELHAUS");
        row("22 ikano without contract", "IKANO BANK GMBH", "RATE", "IKANO BANK GMBH");
        row("23 ppro", "PPRO PAYMENT SERVICES SA", "A\nB", "A B");
        // The second text triggers this case, and it is the one row that sets it. The two lines
        // are joined without a blank.
        row("24 apobank card", "APOBANK, DUESSELDORF", "HOTEL\nROMA", "HOTELROMA", "", "KREDITK-ABR");
        row("25 no person, ends MASTERCARD", "", "TANKSTELLE MASTERCARD", "TANKSTELLE ");
        row("26 order reference", "",
            "MASTERCARD 1234567890123456\nELEKTROMARKT\nORDER-REF.: 1\nA\nB\nMANDATE-REF.: 2", "ELEKTROMARKT");
        row("27 volkswagen bank", "", "GASTHOF POST VISA VOLKSWAGEN BANK 12", "GASTHOF POST");
        // The merchant stands in the fourth line, after the card line and one more.
        row("28 visa debit", "", "LASTSCHRIFT\nVISA-KARTE NR. 1\nX\nZOOHANDLUNG\nY\nZ", "ZOOHANDLUNG");
        row("29 transaction", "", "MASTERCARD TRANSAKTION IN HOEHE VON 12,00 EUR BEI MUSTERLADEN", "MUSTERLADEN");
        // Without BEI there is no merchant to cut out, and since the person is empty too, the
        // whole purpose is returned.
        row("29 transaction without merchant", "", "MASTERCARD TRANSAKTION IN HOEHE VON 12,00 EUR",
            "MASTERCARD TRANSAKTION IN HOEHE VON 12,00 EUR");
        // The merchant after HAENDLER comes first and the person is appended, so rules on either
        // name can match.
        row("30 wirecard", "WIRECARD AG", "DATUM DER TRANSAKTION 01.02.2024 HAENDLER SPIELWAREN",
            "SPIELWAREN WIRECARD AG");
        row("30 wirecard plain", "WIRECARD AG", "SHOP", "SHOP WIRECARD AG");
        row("31 paypal purchase", "PAYPAL", "1234 IHR EINKAUF BEI\nMUSTERSHOP", "MUSTERSHOP PAYPAL");
        // Three forms follow one another: lines joined with a blank, lines joined directly, and
        // the person in capitals.
        row("31 paypal other", "PayPal (Europe)", "PP.1234.PP\nABBUCHUNG",
            "PP.1234.PP ABBUCHUNG PP.1234.PPABBUCHUNG PAYPAL (EUROPE)");
        row("32 mail order", "D+W MAILORDER SERVICE", "KAUF BELEG 12,- VERSANDHAUS EREF: 99", "VERSANDHAUS");
        // The person X says nothing here; the account number alone selects the case. The second
        // variant of row 40 works the same way.
        row("32 mail order by account", "X", "ABC", "ABC", "DE11600202900611022468");
        row("33 mpass", "SEPA MPASS DD/CREDIT", "A", "A A");
        row("34 bank card statement", "VOLKSBANK MITTE EG", "BUCHHANDLUNG\nX\nUMSATZ VOM 01.02\nMASTERCARD 1234",
            "BUCHHANDLUNG");
        // Same purpose as the row before. The layout is evaluated for a bank as the person, so
        // this one comes back unchanged.
        row("34 other person", "STADTWERKE", "BUCHHANDLUNG\nX\nUMSATZ VOM 01.02\nMASTERCARD 1234", "STADTWERKE");
        row("35 card payment", "KARTENZAHLUNG", "KARTENZAHLUNG\nEISCAFE", "EISCAFE");
        row("35 card process", "CARDPROCESS", "BAECKER", "BAECKER");
        // The name is taken from the fourth line, between HAENDLER and the comma before ORT. If
        // that line holds no dealer, as in the next row, the person stays although the first line
        // fits.
        row("36 clearing", "HANDELSBANK",
            "CLRTRANID 1\nKARTENZAHLUNG 1234567\nTRANSAKTION 123456789\nHAENDLER KIOSK AM ECK, ORT BERLIN\nX",
            "KIOSK AM ECK");
        row("36 clearing without dealer", "HANDELSBANK", "CLRTRANID 1\nA\nB\nC\nD", "HANDELSBANK");
        row("37 klarna", "KLARNA", "ORDER 1", "ORDER 1 ORDER 1 KLARNA");
        // The first line decides where to look: after REFERENZ the merchant is in the sixth line,
        // after LASTSCHRIFT/BELASTUNG in the third. Otherwise the purpose is given in both joined
        // forms, followed by the person.
        row("38 card debit reference", "LASTSCHRIFT AUS KARTENZAHLUNG",
            "REFERENZ 1\nX\nMANDAT 2\nEINREICHER-ID 3\nY\nSUPERMARKT\nZ", "SUPERMARKT");
        row("38 card debit charge", "LASTSCHRIFT AUS KARTENZAHLUNG",
            "LASTSCHRIFT/BELASTUNG\nKARTENZAHLUNG\nDROGERIE\nA\nB\nC", "DROGERIE");
        row("38 card debit other", "LASTSCHRIFT AUS KARTENZAHLUNG", "X", "X X LASTSCHRIFT AUS KARTENZAHLUNG");
        row("39 bibit", "BIBIT PAYMENT SERVICES", "A\nB\nREISEBUERO", "REISEBUERO");
        // The form without blanks comes first here, the reverse of row 5, so the order of the two
        // is part of the expected text.
        row("40 first data", "FIRST DATA DEUTSCHLAND GMBH", "A\nB", "AB A B");
        row("40 first data by account", "X", "A", "A A", "DE09500400000600151500");
        row("41 v pay", "V PAY", "A", "A A");
        // The name starts in the second line. A third line holding a dot adds nothing to it.
        row("42 girocard", "", "KARTENZAHLUNG GIROCARD\nBAECKEREI\n.\nA\nB\nC\nREF 1", "BAECKEREI");
        // The second line is 26 bytes long, and the third is appended with a blank. In the next
        // row it has 13 bytes and ends within a word, so the pieces are joined directly: MUE and
        // LLER give MUELLER.
        row("42 girocard 26 bytes", "", "KARTENZAHLUNG GIROCARD\nBAECKEREI MUELLER UND SOHN\nGMBH\nA\nB\nC\nREF 1",
            "BAECKEREI MUELLER UND SOHN GMBH");
        row("42 girocard joined", "", "KARTENZAHLUNG GIROCARD\nBAECKEREI MUE\nLLER\nA\nB\nC\nREF 1",
            "BAECKEREI MUELLER");
        row("43 acquirer", "NOVALNET AG", "A", "A A");
        // The name is what stands before the double slash, provided that city, date, time and card
        // fields follow in this layout. A purpose without them leaves the person in place.
        row("44 bank layout", "DEUTSCHE BANK AG",
            "ELEKTRO MARKT//BERLIN/DE 01-02-2024T12:30:00 FOLGENR. 001 VERFALLD. 2512", "ELEKTRO MARKT");
        row("44 other layout", "DEUTSCHE BANK AG", "MIETE", "DEUTSCHE BANK AG");
        row("45 bank card layout", "DEUTSCHE BANK", "TANKSTELLE//HAMBURG/DE 01-02-2024T12:30:00 KARTENNR. 1234",
            "TANKSTELLE");
        // This layout puts the year first in the date, where rows 44 and 45 have the day first.
        row("46 landesbank", "LANDESBANK HESSEN-THURINGEN",
            "BUCHHANDEL//FRANKFURT/DE 2024-02-01T12:30:00 FOLGENR. 1 VERFALLD. 2512", "BUCHHANDEL");
        // The person differs from that of row 20 in its legal form, and that selects another case:
        // the purpose is returned twice in full instead of being cut down to the merchant.
        row("47 degussa", "DEGUSSA BANK AG", "MASTERCARD123456XXXXXX1234 JUWELIER 01.02",
            "MASTERCARD123456XXXXXX1234 JUWELIER 01.02 MASTERCARD123456XXXXXX1234 JUWELIER 01.02");
        row("no case", "Stadtwerke Muenchen", "ABSCHLAG", "STADTWERKE MUENCHEN");
        // The blank comes after 28 letters. The name is returned as given and then once more with
        // that blank removed.
        row("long name with a late blank", "ABCDEFGHIJKLMNOPQRSTUVWXYZAB C", "X",
            "ABCDEFGHIJKLMNOPQRSTUVWXYZAB C ABCDEFGHIJKLMNOPQRSTUVWXYZABC");
        // The no-break space takes two bytes in UTF-8 and each becomes a blank, hence the two
        // blanks in the result.
        row("no-break space", "REWE\xC2\xA0MARKT", "X", "REWE  MARKT");
    }
    void counterparty()
    {
        QFETCH(QString, person);
        QFETCH(QString, purpose);
        QFETCH(QString, account);
        QFETCH(QString, second);
        QFETCH(QString, expected);
        ac::log::logger log;
        // The lowest-threshold setting and the buffer make sure that a message would be seen; the
        // empty buffer at the end then shows that no row got its result through the error path.
        log.setLevel(ac::log::DEBUG);
        log.setToBuffer(true);
        const auto b = bookingOf(s(person), s(purpose), "-10.00", s(account), s(second));
        QCOMPARE(QString::fromStdString(counterpartyOf(b, log)), expected);
        QCOMPARE(QString::fromStdString(log.getBuffer()), QString());
    }

    // A row that reads beyond the end fails the recogniser: the person comes back as given.
    void failureKeepsThePerson()
    {
        ac::log::logger log;
        keepLog(log);
        // Two digits follow the mandate keyword where twelve are needed. The person comes back
        // with its leading blank and mixed case, not in the upper-cased form that other rows
        // return.
        const auto b = bookingOf(" Billpay GmbH", "RECHNUNG SEPADDDD12");
        QCOMPARE(QString::fromStdString(counterpartyOf(b, log)), QString(" Billpay GmbH"));
        QCOMPARE(QString::fromStdString(log.getBuffer()), QString("Error while extracting person from purpose\n\n\n"));
    }

    void cents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qlonglong>("cents");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("negative") << "-97.55" << true << -9755LL << "-97.55";
        // Formatting drops zeros at the end: -10000 cents become -100 and -950 become -9.5, so the
        // text need not equal what was parsed.
        QTest::newRow("whole") << "-100.00" << true << -10000LL << "-100";
        QTest::newRow("one decimal") << "-9.5" << true << -950LL << "-9.5";
        QTest::newRow("no decimals") << "12" << true << 1200LL << "12";
        // 1.005 has no exact binary form, and multiplied by 100 as a double it falls just below
        // 100.5. Simple rounding would then give 100 cents instead of the expected 101.
        QTest::newRow("rounded third place") << "1.005" << true << 101LL << "1.01";
        // The whole part of -5 cents is 0 after integer division and carries no sign, so the minus
        // has to be written separately.
        QTest::newRow("small negative") << "-0.05" << true << -5LL << "-0.05";
        QTest::newRow("comma") << "1,50" << false << 0LL << "";
        QTest::newRow("empty") << "" << false << 0LL << "";
        QTest::newRow("letters") << "abc" << false << 0LL << "";
    }
    void cents()
    {
        QFETCH(QString, text);
        QFETCH(bool, ok);
        QFETCH(qlonglong, cents);
        QFETCH(QString, formatted);
        std::int64_t got = 0;
        QCOMPARE(ac::parse_cents(s(text), got), ok);
        if (ok) {
            // std::int64_t may be long while the column holds long long; the cast gives QCOMPARE
            // two operands of one type.
            QCOMPARE(qlonglong(got), cents);
            QCOMPARE(QString::fromStdString(ac::format_cents(got)), formatted);
        }
    }

    void cashFee_data()
    {
        QTest::addColumn<QString>("counterparty");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<uint>("infoNumber");
        QTest::addColumn<QStringList>("parts");
        // The fee is taken out of the booking amount: -102.50 plus 2.50 leaves -100 for the
        // withdrawal, so the two parts add up to the booking again.
        QTest::newRow("fee in line 3") << "AUSZAHLUNG MIT KUNDENENTGELT" << "GAA 1\nBERLIN\nENTGELT 2,50EUR\nX"
                                       << "-102.50" << 100u
                                       << QStringList{"Abhebung|-100|2080256", "Gebühren|-2.50|2060768"};
        // -97.55 plus 2.50 must be exactly -95.05. Calculated in doubles, such a difference can
        // carry a tiny remainder into the text.
        QTest::newRow("whole cents, no binary rest")
            << "AUSZAHLUNG MIT KUNDENENTGELT" << "GAA 1\nBERLIN\nENTGELT 2,50EUR\nX" << "-97.55" << 100u
            << QStringList{"Abhebung|-95.05|2080256", "Gebühren|-2.50|2060768"};
        // The info number changes the category of the fee, 2061024 instead of 2060768, while the
        // withdrawal keeps its own.
        QTest::newRow("info number 103") << "AUSZAHLUNG MIT KUNDENENTGELT" << "GAA 1\nBERLIN\nENTGELT 2,50EUR\nX"
                                         << "-52.50" << 103u
                                         << QStringList{"Abhebung|-50|2080256", "Gebühren|-2.50|2061024"};
        // The amount in foreign currency and the rate are not used for the parts: -94.48 plus the
        // fee of 1.99 gives -92.49.
        QTest::newRow("foreign currency") << "AUSZAHLUNG" << "GAA 1\nX\nORIGINAL 100,00USD\n1EUR=1,0812USD\nENTGELT 1,99EUR"
                                          << "-94.48" << 100u
                                          << QStringList{"Abhebung|-92.49|2080256", "Gebühren|-1.99|2060768"};
        // The fee is written with a blank before the comma and must still be read as 3.95, which
        // leaves -50.
        QTest::newRow("foreign fee") << "AUSZAHL. MIT KUNDENENTGELT" << "2024-02-01T12 GAA \nFREMDENTGELT 3 ,95 EUR X"
                                     << "-53.95" << 100u
                                     << QStringList{"Abhebung|-50|2080256", "Gebühren|-3.95|2060768"};
        // The purpose equals that of the first row; the positive amount alone prevents the split.
        // In the next row it is the missing word ENTGELT.
        QTest::newRow("credit is not split") << "AUSZAHLUNG MIT KUNDENENTGELT" << "GAA 1\nBERLIN\nENTGELT 2,50EUR\nX"
                                             << "102.50" << 100u << QStringList{};
        QTest::newRow("no fee line") << "AUSZAHLUNG MIT KUNDENENTGELT" << "GAA 1\nBERLIN\nGEBUEHR 2,50EUR\nX"
                                     << "-102.50" << 100u << QStringList{};
    }
    void cashFee()
    {
        QFETCH(QString, counterparty);
        QFETCH(QString, purpose);
        QFETCH(QString, amount);
        QFETCH(uint, infoNumber);
        QFETCH(QStringList, parts);
        ac::log::logger log;
        const auto c = splitInputs(s(counterparty), s(purpose), s(amount), "", infoNumber);
        int filed = 0;
        // Counts its calls, so the test can show that the cash-fee split sets both categories by
        // itself without asking for them.
        const auto categorize = [&](const ac::inputs&, std::uint32_t) {
            ++filed;
            return ac::category_result(0);
        };
        const auto got = ac::recognize_split(ac::split_request::cash_fee, ac::category_id::cash_withdrawal, 7, c.in,
                                             c.lines, log, categorize);
        QCOMPARE(partsText(got), parts);
        QCOMPARE(filed, 0); // both parts come with their categories
        // Another category or another request leaves the booking whole.
        QVERIFY(ac::recognize_split(ac::split_request::cash_fee, 2060768, 7, c.in, c.lines, log, categorize).empty());
        QVERIFY(ac::recognize_split(ac::split_request::insurers, ac::category_id::cash_withdrawal, 7, c.in, c.lines,
                                    log, categorize).empty());
    }

    void splitFailureIsLogged()
    {
        ac::log::logger log;
        keepLog(log);
        // The amount has a decimal comma, a form that parse_cents refuses. The split yields no
        // parts and leaves one message.
        const auto c = splitInputs("AUSZAHLUNG MIT KUNDENENTGELT", "GAA 1\nBERLIN\nENTGELT 2,50EUR\nX", "-1,00");
        QVERIFY(ac::recognize_split(ac::split_request::cash_fee, ac::category_id::cash_withdrawal, 7, c.in, c.lines,
                                    log, nullptr).empty());
        QCOMPARE(QString::fromStdString(log.getBuffer()), QString("Error while splitting with category\n\n\n"));
    }

    void splitByRegex()
    {
        ac::log::logger log;
        keepLog(log);
        // Group 1 is the whole piece, 2 the number, 3 the name, 4 the whole euros and 5 the cents.
        // The template {3} ({2}) turns the first piece into KFZ (1), and groups 4 and 5 give 1.234
        // and 50, which become -1234.50 without the thousands dot.
        const ac::pattern re(R"re(.*?((\d+)\s(\w+)\s([\d.]+),(\d\d)\s?).*)re");
        // A booking amount of 0 keeps the parts whatever they add up to.
        const auto parts = ac::split_by_regex("1 KFZ 1.234,50 2 HAUS 0,99", re, "{3} ({2})", 4, 5, 0, log);
        QCOMPARE(partsText(parts), (QStringList{"KFZ (1)|-1234.50|0", "HAUS (2)|-0.99|0"}));
        // A match that runs into the matcher's bounds is logged and yields nothing.
        const ac::pattern exploding("((X+X+)+Y)");
        QVERIFY(ac::split_by_regex(std::string(4096, 'X'), exploding, "{1}", 1, 1, 0, log).empty());
        QCOMPARE(QString::fromStdString(log.getBuffer()), QString("Error in \"split_by_regex\"\n\n\n"));
    }

    void insurers_data()
    {
        QTest::addColumn<QString>("counterparty");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<int>("category");
        QTest::addColumn<QStringList>("parts");
        // The two policies cost 45,00 and 55,50, together 100,50. A booking of -100.50 can
        // therefore be split, while -100.00 in a later row cannot.
        const QString two = "12/3456/123456 7 KFZ 45,00 12/3456/654321 8 HAUS 55,50 ";
        // The account identifies the insurer although the name is neutral; in the next row the
        // name does so with an empty account. With neither, as in the last row, nothing is split.
        QTest::newRow("by account") << "VERSICHERUNG" << "DE67600600000856900000" << two << "-100.50" << 0
                                    << QStringList{"12/3456/123456 7 KFZ 45,00|-45.00|777",
                                                   "12/3456/654321 8 HAUS 55,50|-55.50|0"};
        QTest::newRow("by name") << "ALLIANZ VERSICHERUNGS-AG" << "" << two << "-100.50" << 0
                                 << QStringList{"12/3456/123456 7 KFZ 45,00|-45.00|777",
                                                "12/3456/654321 8 HAUS 55,50|-55.50|0"};
        QTest::newRow("parts do not add up") << "ALLIANZ" << "" << two << "-100.00" << 0 << QStringList{};
        // The category passed in is no longer 0, so the booking keeps it and stays whole.
        QTest::newRow("already filed") << "ALLIANZ" << "" << two << "-100.50" << 4711 << QStringList{};
        QTest::newRow("one part only") << "ALLIANZ" << "" << "12/3456/123456 7 KFZ 45,00" << "-45.00" << 0
                                       << QStringList{};
        QTest::newRow("unknown insurer") << "VERSICHERUNG" << "" << two << "-100.50" << 0 << QStringList{};
    }
    void insurers()
    {
        QFETCH(QString, counterparty);
        QFETCH(QString, account);
        QFETCH(QString, purpose);
        QFETCH(QString, amount);
        QFETCH(int, category);
        QFETCH(QStringList, parts);
        ac::log::logger log;
        const auto c = splitInputs(s(counterparty), s(purpose), s(amount), s(account));
        QStringList seen;
        // Each part is filed with its own text and amount; ids of 1 and below are not taken.
        const auto categorize = [&](const ac::inputs& in, std::uint32_t mask) {
            // Records one entry per call, which lets the test compare the number of filings with
            // the number of parts.
            seen << QString::fromStdString(in.amount);
            // Looking for KFZ in the inputs tells the parts apart: the first gets 777, the second
            // 1, which is not taken over and leaves its category at 0.
            return ac::category_result(ac::text_util::contains(in.purposeText, "KFZ") ? 777 : 1, mask);
        };
        const auto got = ac::recognize_split(ac::split_request::insurers, category, 7, c.in, c.lines, log, categorize);
        QCOMPARE(partsText(got), parts);
        // For the rows without parts this demands that the callback was not called at all, so the
        // checks on insurer, sum and count have to come before any part is filed.
        QCOMPARE(seen.size(), parts.size());
    }
};

QUON_TEST(RecognizersTest)
#include "tst_recognizers.moc"
