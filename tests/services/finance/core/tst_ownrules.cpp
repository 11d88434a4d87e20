/*
 * Runs single bank bookings through ZorvaneAutokategorization::doAutokategorization and checks the
 * category id that comes back. Each named row of bookings_data() holds a payer or payee, a
 * purpose, an amount and one expected id; bookings() builds a BoxItem from the first three and
 * compares the result with the fourth. Every row is a hard check with a single right answer, so a
 * rule change that moves one of these bookings fails here. rules.bin is removed before each row,
 * so no row depends on what an earlier one left on disk.
 */
#include <platform/resources/resourcemodule.h>
#include <services/finance/core/zorvaneautokategorization.h>
#include <tests/support/testmain.h>

#include <QFile>

// The rule set we ship, through the entry: bookings a household's tax return
// cares about land in their tax categories.
class TestOwnRules : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every data row, not just once per test function. The return value
    // can be ignored: remove() returns false when there is no file, which is just the state wanted
    // here.
    void init() { QFile::remove(KLT_ApplicationDirectories::getFilenameInWriteableHomeDir("rules.bin")); }
    void bookings_data();
    void bookings();
};

void TestOwnRules::bookings_data()
{
    // Columns have to exist before the first newRow(), and each << below fills them in this order.
    // The names are looked up at run time by QFETCH and QTEST, so a renamed column has to be
    // renamed in bookings() too.
    QTest::addColumn<QString>("person");
    QTest::addColumn<QString>("purpose");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("category");

    QTest::newRow("salary") << "Musterfirma GmbH" << "LOHN/GEHALT 05/2024 PERSONALNR 4711" << "3.245,67" << "1010256";
    QTest::newRow("Christmas bonus") << "Musterfirma GmbH" << "Weihnachtsgeld 2024" << "1.500,00" << "1010512";
    QTest::newRow("statutory pension") << "Deutsche Rentenversicherung" << "RV-Rente 06/2024" << "1.234,56" << "1020256";
    QTest::newRow("child benefit, not unemployment") << "Bundesagentur fuer Arbeit - Familienkasse"
                                                     << "KG 123FK456789 Kindergeld 06/24" << "500,00" << "1040000";
    QTest::newRow("tax refund") << "Finanzamt Musterstadt" << "ESt 2023 Steuernummer 123/456/78901" << "812,00"
                                << "1050256";
    QTest::newRow("rent") << "Hausverwaltung Schmidt" << "Miete Juni Whg 3.OG" << "-850,00" << "2010256";
    QTest::newRow("service charges") << "Hausverwaltung Schmidt" << "Nebenkostenabrechnung 2023" << "-214,30"
                                     << "2010512";
    // A car's liability cover is car insurance, its own category below it
    // (2021552, the liability line), never the private liability (2020512).
    QTest::newRow("car insurance beats liability") << "HUK-COBURG" << "KFZ-Haftpflicht M-AB 123" << "-412,00"
                                                   << "2021552";
    QTest::newRow("car insurance with hull cover") << "HUK-COBURG" << "KFZ-Haftpflicht und Vollkasko M-AB 123"
                                                   << "-612,00" << "2021536";
    QTest::newRow("liability insurance") << "Gothaer" << "Privathaftpflicht Vers.-Nr. 12345" << "-65,00" << "2020512";
    QTest::newRow("health and care insurance together") << "Debeka Krankenversicherung"
                                                        << "Beitrag Krankenversicherung und Pflegeversicherung 07/24"
                                                        << "-612,40" << "2020256";
    QTest::newRow("other insurance by insurer") << "Allianz Versicherungs-AG" << "Beitrag 2024 Vertrag 4711" << "-89,00"
                                                << "2020000";
    QTest::newRow("donation") << "Deutsches Rotes Kreuz" << "Spende Hochwasserhilfe" << "-50,00" << "2030256";
    QTest::newRow("church tax, final") << "Finanzamt Musterstadt" << "Kirchensteuer 2023 Nachzahlung" << "-120,00"
                                       << "2040000";
    QTest::newRow("childcare") << "Stadt Musterstadt" << "Kita Gebuehr Juli Lea" << "-180,00" << "2050256";
    QTest::newRow("craftsman") << "Malermeister Huber" << "Rechnung 2024-117 Malerbetrieb" << "-1.190,00" << "2070256";
    QTest::newRow("chimney sweep") << "Bezirksschornsteinfeger Meier" << "Feuerstaettenschau 2024" << "-78,50"
                                   << "2070768";
    // A pharmacy's bare card payment may be sun cream as well as a prescription: open for the user.
    QTest::newRow("pharmacy, nothing said") << "Linden-Apotheke" << "Kartenzahlung" << "-23,80" << "0";
    QTest::newRow("pharmacy, co-payment") << "Linden-Apotheke" << "Zuzahlung Rezept" << "-10,00" << "2090512";
    QTest::newRow("pharmacy, sun cream") << "Linden-Apotheke" << "Sonnencreme LSF 50" << "-18,95" << "9000000";
    QTest::newRow("vet") << "Dr. med. vet. Anna Berg" << "Behandlung Bello" << "-86,50" << "9000000";
    // The union fee below has the same word, Mitgliedsbeitrag, but expects 2100512, so the word
    // alone must not decide.
    QTest::newRow("sports club") << "TSV Gruen-Weiss 1887 e.V." << "Mitgliedsbeitrag 2025" << "-180,00" << "9000000";
    // A nursery as payee is not enough for childcare: the Kita fee above expects 2050256, while
    // meals stay out of the tax categories.
    QTest::newRow("meal money") << "Kita Sonnenschein" << "Essengeld 03/2025 Mittagsversorgung" << "-62,00"
                                << "9000000";
    QTest::newRow("household mini-job") << "Minijob-Zentrale" << "Haushaltsscheck Abgaben 1. HJ 2025" << "-268,20"
                                        << "2071536";
    QTest::newRow("dentist") << "Dr. med. dent. Weber" << "Zahnarztpraxis Rechnung 881" << "-340,00" << "2090256";
    QTest::newRow("union fee") << "ver.di Bundesverwaltung" << "Mitgliedsbeitrag 07/2024" << "-28,00" << "2100512";
    QTest::newRow("work equipment") << "Buerobedarf Schulze" << "Buerostuhl" << "-249,00" << "2100256";
    QTest::newRow("train") << "DB Vertrieb GmbH" << "Fahrkarte Hamburg-Koeln" << "-89,90" << "2110512";
    QTest::newRow("account fee") << "Sparkasse Musterstadt" << "Entgelt Kontofuehrung 06/2024" << "-4,95"
                                 << "2060256";
    // Same payee as the account fee above; the purpose has to lead to 2080256 instead of 2060256.
    QTest::newRow("cash withdrawal") << "Sparkasse Musterstadt" << "GAA Auszahlung 12.06. 14:02" << "-200,00"
                                     << "2080256";
    QTest::newRow("groceries") << "REWE Markt GmbH" << "Kartenzahlung 12.06.2024" << "-45,12" << "9000000";
    QTest::newRow("nothing known") << "Max Mustermann" << "Danke fuer das Buch" << "-12,00" << "0";
}

void TestOwnRules::bookings()
{
    QFETCH(QString, person);
    QFETCH(QString, purpose);
    QFETCH(QString, amount);
    KLT::BoxItem item(KLT::BoxItem::TypeBooking, "b1");
    item.setPerson(person);
    // No purpose in this table holds a '|', so each becomes a list of one line; a row with "a|b"
    // would give two.
    item.setPurpose(purpose.split(QLatin1Char('|')));
    item.setAmount(EuroType::fromText(amount));
    const QList<KLT::BoxItem> out = ZorvaneAutokategorization::doAutokategorization({item});
    // value(0) gives a default-constructed item if the list is empty, where at(0) would assert.
    // QTEST fetches the category column of the current row itself, so there is no QFETCH for it.
    QTEST(out.value(0).getCategory(), "category");
}

QUON_TEST(TestOwnRules)
#include "tst_ownrules.moc"
