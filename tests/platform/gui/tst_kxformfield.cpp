/*
 * Typed text goes through kxFieldCheck::parse with a small schema made by field(), and the tables
 * say what must come out. An accepted input is compared by its storage text and by the text
 * format() shows, and that text must parse to the same value again. A refused input must give a
 * null value and a German message. A second pair of tests adds the state, on which the form of a
 * tax number depends, and the bounds of a count. The remaining tests look at the table of tax
 * number formats and at the check digit of the tax id.
 */
#include <platform/core/kxformfield.h>
#include <tests/support/testmain.h>

namespace {
// Fills in what parse needs for the given type. The choices are set for Choice alone, with value
// and text kept apart: "2" is stored, "Monat" is shown.
kxFieldSchema field(kxFieldType type, int decimals = 0)
{
    kxFieldSchema f;
    f.name = QStringLiteral("feld");
    f.label = QStringLiteral("Feld");
    f.type = type;
    f.decimals = decimals;
    if (type == kxFieldType::Choice)
        f.choices = {{QStringLiteral("1"), QStringLiteral("Tag")}, {QStringLiteral("2"), QStringLiteral("Monat")}};
    return f;
}
} // namespace

// QTest::addColumn and QFETCH carry the type in a QVariant, so it must be declared at global scope
// before the first test that uses it.
Q_DECLARE_METATYPE(kxFieldType)

class TestKxFormField : public QObject
{
    Q_OBJECT
private slots:
    // In refused rows the last two columns stay empty and are not looked at, because parse()
    // returns before it compares them.
    void parse_data()
    {
        QTest::addColumn<kxFieldType>("type");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("stored");  // storage text of the value
        QTest::addColumn<QString>("shown");   // the value as the view shows it

        // The storage text counts hundredths: 1.234,56 becomes 123456. The view leaves the
        // grouping dot out.
        QTest::newRow("amount grouped") << kxFieldType::Amount << 0 << "1.234,56" << true << "E:123456" << "1234,56";
        // A single decimal is filled up: 42350,5 is 4235050 hundredths, not 423505.
        QTest::newRow("amount plain, one decimal") << kxFieldType::Amount << 0 << "42350,5" << true << "E:4235050"
                                                   << "42350,50";
        QTest::newRow("amount negative with euro sign") << kxFieldType::Amount << 0 << "-12 €" << true << "E:-1200"
                                                        << "-12,00";
        // Refused rather than rounded to 1,23 or taken as 1234.
        QTest::newRow("amount three decimals") << kxFieldType::Amount << 0 << "1,234" << false << "" << "";
        // A dot is accepted between groups of three digits, and 50 is no such group; reading the
        // input as 1250 would make the amount a hundred times too large.
        QTest::newRow("amount decimal point") << kxFieldType::Amount << 0 << "12.50" << false << "" << "";
        // The same rule holds when a comma follows: the group after the dot has two digits.
        QTest::newRow("amount bad groups") << kxFieldType::Amount << 0 << "12.34,00" << false << "" << "";
        QTest::newRow("amount letters") << kxFieldType::Amount << 0 << "zwölf" << false << "" << "";
        // Where the field's own reading and the bank files' reading of
        // amounts once differed: both now read German amounts alike.
        QTest::newRow("amount with plus sign") << kxFieldType::Amount << 0 << "+12,50" << true << "E:1250" << "12,50";
        QTest::newRow("amount with EUR") << kxFieldType::Amount << 0 << "12 EUR" << true << "E:1200" << "12,00";
        // The sign may stand behind the amount; it is shown in front afterwards.
        QTest::newRow("amount with trailing minus") << kxFieldType::Amount << 0 << "12,50-" << true << "E:-1250"
                                                    << "-12,50";
        QTest::newRow("amount grouped by blanks") << kxFieldType::Amount << 0 << "1 234,56" << true << "E:123456"
                                                  << "1234,56";
        // A blank groups as a dot does, so it needs three digits after it; 12 34 is not joined to
        // 1234.
        QTest::newRow("amount with a blank not between groups") << kxFieldType::Amount << 0 << "12 34" << false << ""
                                                                << "";
        // Blanks alone are accepted and give a value with empty storage text, which is how a user
        // clears a field. It differs from a refusal, where ok is false.
        QTest::newRow("empty clears") << kxFieldType::Amount << 0 << "  " << true << "" << "";
        QTest::newRow("date") << kxFieldType::Date << 0 << "08.03.2012" << true << "D:2012-03-08" << "08.03.2012";
        // Well formed, but February has no such day; the date is not moved into March.
        QTest::newRow("date impossible") << kxFieldType::Date << 0 << "30.02.2018" << false << "" << "";
        // The ISO form is used for storage but is not accepted from the user.
        QTest::newRow("date other form") << kxFieldType::Date << 0 << "2018-02-03" << false << "" << "";
        QTest::newRow("integer") << kxFieldType::Integer << 0 << "225" << true << "I:225" << "225";
        QTest::newRow("integer with comma") << kxFieldType::Integer << 0 << "22,5" << false << "" << "";
        // The comma is the typed and shown form, the dot the stored one.
        QTest::newRow("half child allowance") << kxFieldType::Number << 1 << "1,5" << true << "d:1.5" << "1,5";
        // The schema allows one decimal here; the second is refused and not cut off.
        QTest::newRow("too many decimals") << kxFieldType::Number << 1 << "1,25" << false << "" << "";
        QTest::newRow("choice by text") << kxFieldType::Choice << 0 << "Monat" << true << "I:2" << "Monat";
        // The stored value of a choice may be typed as well; the view turns the 1 back into its
        // text.
        QTest::newRow("choice by value") << kxFieldType::Choice << 0 << "1" << true << "I:1" << "Tag";
        QTest::newRow("choice unknown") << kxFieldType::Choice << 0 << "Jahr" << false << "" << "";
        // The start of a text is enough and case does not matter: "mo" fits Monat but not Tag, so
        // 2 is stored.
        QTest::newRow("choice begun") << kxFieldType::Choice << 0 << "mo" << true << "I:2" << "Monat";
        QTest::newRow("yes") << kxFieldType::YesNo << 0 << "Ja" << true << "I:1" << "Ja";
        QTest::newRow("no") << kxFieldType::YesNo << 0 << "nein" << true << "I:0" << "Nein";
        QTest::newRow("yes/no other") << kxFieldType::YesNo << 0 << "vielleicht" << false << "" << "";
        // Blanks are dropped and letters raised before the check, and the cleaned form is what
        // gets stored.
        QTest::newRow("iban with blanks") << kxFieldType::Iban << 0 << "de89 3704 0044 0532 0130 00" << true
                                          << "U:DE89370400440532013000" << "DE89370400440532013000";
        // The number of the row above with 88 in place of 89, so the country and the length are
        // right and the check digits alone are wrong.
        QTest::newRow("iban check digits wrong") << kxFieldType::Iban << 0 << "DE88370400440532013000" << false << ""
                                                 << "";
        // 21 characters, where a German IBAN has 22.
        QTest::newRow("iban German too short") << kxFieldType::Iban << 0 << "DE8937040044053201300" << false << ""
                                               << "";
        // Letters inside the account part are valid in other countries, and the German length does
        // not apply there.
        QTest::newRow("iban other country") << kxFieldType::Iban << 0 << "GB82WEST12345698765432" << true
                                            << "U:GB82WEST12345698765432" << "GB82WEST12345698765432";
        QTest::newRow("tax id") << kxFieldType::TaxId << 0 << "86 095 742 719" << true << "U:86095742719"
                                << "86095742719";
        // The first ten digits call for a 9 at the end, as the last test of this class works out.
        QTest::newRow("tax id check digit wrong") << kxFieldType::TaxId << 0 << "86095742718" << false << "" << "";
        QTest::newRow("tax id leading zero") << kxFieldType::TaxId << 0 << "06095742719" << false << "" << "";
        QTest::newRow("tax id ten digits") << kxFieldType::TaxId << 0 << "8609574271" << false << "" << "";
        // Markup and the $TR(X) text must come through unchanged, neither interpreted nor escaped.
        QTest::newRow("text kept as typed") << kxFieldType::Text << 0 << "<b>Muster</b> $TR(X)" << true
                                            << "U:<b>Muster</b> $TR(X)" << "<b>Muster</b> $TR(X)";
    }
    void parse()
    {
        QFETCH(kxFieldType, type);
        QFETCH(int, decimals);
        QFETCH(QString, input);
        QFETCH(bool, ok);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        const kxFieldSchema f = field(type, decimals);
        const kxFieldCheck::Result r = kxFieldCheck::parse(f, input);
        QCOMPARE(r.ok, ok);
        if (!ok) {
            // A caller that overlooks ok must not find half-read input in the value.
            QVERIFY(r.value.isNull());
            // Each message is a sentence meant for the user, so its beginning is checked; the
            // second argument prints the text when the check fails.
            QVERIFY2(r.error.startsWith(QLatin1String("Bitte")) || r.error.startsWith(QLatin1String("Die ")),
                     qPrintable(r.error));
            return;
        }
        QVERIFY(r.error.isEmpty());
        QCOMPARE(r.value.toStorageText(), stored);
        QCOMPARE(kxFieldCheck::format(f, r.value), shown);
        // What the view shows reads back to the same value.
        QCOMPARE(kxFieldCheck::parse(f, shown).value, r.value);
    }

    // The shipped table gives every state both forms of its tax number, of
    // the same digits: the letter's 10 or 11 and the 13 of the ELSTER form.
    void everyStateHasBothForms()
    {
        // The states are numbered 1 to 16 without a gap.
        for (int state = 1; state <= 16; ++state) {
            QString letter = kxFieldCheck::taxNumberFormat(state);
            const QString elster = kxFieldCheck::elsterTaxNumberFormat(state);
            // With the separators gone, one character is left for each digit. Berlin's
            // FF/BBB/UUUUP gives 2 + 3 + 4 + 1 = 10.
            letter.remove(QLatin1Char('/')).remove(QLatin1Char(' '));
            QVERIFY2(letter.size() == 10 || letter.size() == 11, qPrintable(QString::number(state)));
            QCOMPARE(elster.size(), 13);
            // The ELSTER form is four places for the office, a fixed 0 and eight for the rest, 13
            // in all. Index 4 is that 0, and the last eight places must hold as many B as the
            // letter's form.
            QVERIFY2(elster.at(0).isDigit() && elster.at(4) == QLatin1Char('0'), qPrintable(elster));
            // District, number and check digit stand the same in both.
            QCOMPARE(elster.right(8).count(QLatin1Char('B')), letter.count(QLatin1Char('B')));
        }
        // Numbers just outside the range on either side give an empty format, not that of a
        // neighbouring state.
        QVERIFY(kxFieldCheck::taxNumberFormat(0).isEmpty());
        QVERIFY(kxFieldCheck::elsterTaxNumberFormat(17).isEmpty());
    }

    // The tax number in the state's format, the BIC and a bounded count.
    void entryChecks_data()
    {
        // State 0 stands for no state chosen. The stored text is not a column here; accepted rows
        // are checked by reading them back.
        QTest::addColumn<kxFieldType>("type");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("error");  // start of the message when refused
        QTest::newRow("tax number letters") << kxFieldType::TaxNumber << 0 << "12/abc" << false
                                            << "Die Steuernummer ist ungültig";
        QTest::newRow("tax number too short") << kxFieldType::TaxNumber << 0 << "12/345" << false
                                              << "Die Steuernummer ist ungültig";
        QTest::newRow("tax number any state") << kxFieldType::TaxNumber << 0 << "181/815/08155" << true << "";
        QTest::newRow("Bayern") << kxFieldType::TaxNumber << 2 << "181/815/08155" << true << "";
        // The slashes may be left out altogether, since the digits alone fit the state's 11.
        QTest::newRow("Bayern without slashes") << kxFieldType::TaxNumber << 2 << "18181508155" << true << "";
        // The same 11 digits as above, but slashes that are typed must stand where the state puts
        // them.
        QTest::newRow("Bayern slashes misplaced") << kxFieldType::TaxNumber << 2 << "18/1815/08155" << false
                                                  << "Die Steuernummer passt nicht zum Bundesland Bayern";
        // 11 digits cannot fit Berlin's ten. The message names the expected form, so a change to
        // the format table shows up here too.
        QTest::newRow("Berlin has ten digits") << kxFieldType::TaxNumber << 3 << "181/815/08155" << false
                                               << "Die Steuernummer passt nicht zum Bundesland Berlin: dort hat sie "
                                                  "die Form FF/BBB/UUUUP.";
        QTest::newRow("Berlin") << kxFieldType::TaxNumber << 3 << "21/815/08150" << true << "";
        QTest::newRow("Nordrhein-Westfalen") << kxFieldType::TaxNumber << 10 << "133/8150/8159" << true << "";
        QTest::newRow("Hessen with blanks") << kxFieldType::TaxNumber << 7 << "013 815 08153" << true << "";
        // The number of the row above with 1 as its first digit: the length and grouping fit
        // Hessen, the fixed leading 0 does not.
        QTest::newRow("Hessen starts with 0") << kxFieldType::TaxNumber << 7 << "113 815 08153" << false
                                              << "Die Steuernummer passt nicht zum Bundesland Hessen";
        QTest::newRow("Rheinland-Pfalz") << kxFieldType::TaxNumber << 11 << "22/815/0815/4" << true << "";
        // The 13-digit ELSTER form: the state's office number, a 0, the rest.
        QTest::newRow("Bayern ELSTER form") << kxFieldType::TaxNumber << 2 << "9181081508155" << true << "";
        // The letter's number 21/815/08150 becomes 11 and 21 for the office, then the 0, then
        // 81508150.
        QTest::newRow("Berlin ELSTER form") << kxFieldType::TaxNumber << 3 << "1121081508150" << true << "";
        QTest::newRow("ELSTER form any state") << kxFieldType::TaxNumber << 0 << "2893081508152" << true << "";
        // A valid number as such, but its office belongs to another state, so the message speaks
        // of the state and not of an invalid number.
        QTest::newRow("ELSTER form of Berlin in Bayern") << kxFieldType::TaxNumber << 2 << "1121081508150" << false
                                                         << "Die Steuernummer passt nicht zum Bundesland Bayern";
        QTest::newRow("Brandenburg office 30xx") << kxFieldType::TaxNumber << 4 << "3048081508155" << true << "";
        // Both states' office numbers start with 3, so the first digit does not tell them apart:
        // 30 is Brandenburg, 31 is not.
        QTest::newRow("Sachsen-Anhalt office in Brandenburg") << kxFieldType::TaxNumber << 4 << "3148081508155" << false
                                                              << "Die Steuernummer passt nicht zum Bundesland Brandenburg";
        // The fifth digit is 1 where the fixed 0 belongs; 13 digits alone are not enough.
        QTest::newRow("ELSTER form without its 0") << kxFieldType::TaxNumber << 2 << "9181181508155" << false
                                                   << "Die Steuernummer passt nicht zum Bundesland Bayern";
        // Without the slashes these would be the digits of the accepted Bayern row; the ELSTER
        // form is taken as plain digits.
        QTest::newRow("ELSTER form with slashes") << kxFieldType::TaxNumber << 2 << "9181/0815/08155" << false
                                                  << "Die Steuernummer passt nicht zum Bundesland Bayern";
        QTest::newRow("bic") << kxFieldType::Bic << 0 << "cobadeffxxx" << true << "";
        // A BIC has 8 or 11 characters; the last place may be a digit.
        QTest::newRow("bic eight") << kxFieldType::Bic << 0 << "MARKDEF1" << true << "";
        QTest::newRow("bic too short") << kxFieldType::Bic << 0 << "XYZ" << false << "Die BIC ist ungültig";
        // The fifth and sixth places hold the country and must be letters.
        QTest::newRow("bic country digits") << kxFieldType::Bic << 0 << "COBA12FFXXX" << false << "Die BIC ist ungültig";
        QTest::newRow("working days") << kxFieldType::Integer << 0 << "230" << true << "";
        QTest::newRow("400 working days") << kxFieldType::Integer << 0 << "400" << false
                                          << "Bitte geben Sie eine Zahl von 0 bis 366 ein.";
        // The lower bound gives the same message as the upper one, naming both limits.
        QTest::newRow("negative working days") << kxFieldType::Integer << 0 << "-1" << false
                                               << "Bitte geben Sie eine Zahl von 0 bis 366 ein.";
    }
    void entryChecks()
    {
        QFETCH(kxFieldType, type);
        QFETCH(int, state);
        QFETCH(QString, input);
        QFETCH(bool, ok);
        QFETCH(QString, error);
        kxFieldSchema f = field(type);
        // Bounds are set for the count rows alone; the other types keep the schema's defaults.
        if (type == kxFieldType::Integer) {
            f.minimum = 0;
            f.maximum = 366;
        }
        const kxFieldCheck::Result r = kxFieldCheck::parse(f, input, state);
        QCOMPARE(r.ok, ok);
        if (ok) {
            // What is stored reads back the same.
            QCOMPARE(kxFieldCheck::parse(f, kxFieldCheck::format(f, r.value), state).value, r.value);
            return;
        }
        // The table holds the start of the message, because some messages go on with the expected
        // form.
        QVERIFY2(r.error.startsWith(error), qPrintable(r.error));
    }

    void taxIdCheckDigitOfTheOfficialExample()
    {
        // The function takes the first ten digits. Its 9 completes 86095742719, the number
        // accepted in the parse table.
        QCOMPARE(kxFieldCheck::taxIdCheckDigit(QStringLiteral("8609574271")), 9);
    }
};

QUON_TEST(TestKxFormField)
#include "tst_kxformfield.moc"
