/*
 * Works out who is really behind a booking and cuts a booking that covers several things into
 * parts. For the counterparty, a fixed sequence of layout rules runs over the person and the
 * purpose, and the first rule that applies gives the answer. For the parts, patterns are applied
 * to the purpose again and again, or a cash withdrawal is separated from its fee; parts without a
 * category then go back to the caller's categorizer. Both entry points catch standard exceptions,
 * log them and fall back to the plain person or to no parts, so the helpers may simply throw. The
 * patterns and the insurer table are shared by all calls.
 */
#include "recognizers.h"

#include <autocategorization/booking.h>
#include <autocategorization/constants.h>
#include <autocategorization/inputs.h>
#include <autocategorization/log.h>
#include <autocategorization/pattern.h>
#include <autocategorization/textutil.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

namespace autocategorization_manager {

using namespace text_util;

namespace {

// Card acquirers' layouts whose whole purpose must match.
const pattern deutscheBankAg(
    R"re((\w+.*?)//\w+.*?/\w+\s*(\d\d-){2}\d{4}T(\d\d:){2}\d\d\s*FOLGENR.\s*\d+\s*VERFALLD.\s*\d+.*)re", pattern::deferred);
// Group 1 is the text ahead of the double slash, which becomes the counterparty. The date is day
// first, as in 31-12-2024T10:15:00, and the tail with original amount and fee may be missing.
const pattern deutscheBank(
    R"re((\w+.*?)//\w+.*?/\w+\s*(\d\d-){2}\d{4}T(\d\d:){2}\d\d\s*KARTENNR\.\s*\d+(\s*ORIGINAL\s*\d+,\d+.*?ENTGELT.*?EUR)?)re", pattern::deferred);
const pattern landesbankHessen(
    R"re((\w+.*?)//\w+.*?/\w+\s*\d{4}(-\d\d){2}T(\d\d:){2}\d\d\s*FOLGENR.\s*\d+\s*VERFALLD.\s*\d+.*)re", pattern::deferred);
// Serves as a yes or no test: its caller asks for no groups and returns the whole purpose.
const pattern degussaBankAg(R"re(MASTERCARD\d{6}X{6}\d{4}\s*(.+)\s*\d\d\.\d\d)re", pattern::deferred);

// Cash withdrawals with a fee.
const pattern feeLine(R"re(^ENTGELT\s+(\d+),(\d\d)EUR$)re", pattern::deferred);
const pattern originalLine(R"re(^ORIGINAL\s+\d+,\d\d\w+$)re", pattern::deferred);
const pattern rateLine(R"re(^1EUR=\d+,\d+\w+$)re", pattern::deferred);
// Runs on the joined purpose instead of a single line, hence the open ends. Groups 1 and 2 are
// euros and cents just as in feeLine, which lets feeFrom handle both.
const pattern foreignFee(R"re(^\d+-\d+-\d+T\d+.*\s+FREMDENTGELT\s+(\d+)\s?,(\d\d)\sEUR\b.*$)re", pattern::deferred);

// One attempt at cutting a purpose into parts. In the format, {k} stands for the text of group k;
// the two numbers name the groups with the integer digits and the cents. They must be adjusted
// whenever a parenthesis is added to the pattern, because groups count by opening parenthesis.
struct split_try {
    const pattern* re;
    const char* format;
    std::size_t integerGroup;
    std::size_t centsGroup;
};

// An insurer is recognised by one of its accounts or by its name. onCompact[t] belongs to tries[t]
// and is read without a bounds check, so both lists need the same length.
struct insurer {
    const char* name;
    std::vector<std::string> accounts;
    std::vector<split_try> tries; // first on the text without blanks, then on the text
    std::vector<bool> onCompact;
};

// In this and the following patterns group 1 spans one complete part, because split_by_regex
// erases exactly that group before it matches again.
const pattern allianz2(R"re(.*?((\d\d/\d{4}/\d{6}\s?\d\s*\w.*?[^\d])(\d+),(\d\d)\s?).*)re", pattern::deferred);
// The number in front stays outside group 1 and so remains for the next round. From
// 1234567.8PFLEGE1.234,56 group 2 is PFLEGE, group 5 is 1.234 and group 7 is 56; group 3 stays
// empty.
const pattern debeka1(R"re(.*?\d{6,}\.\d(([A-Z].*?)(\d{7,}\.\d)?((\d+(\.\d{3})?),(\d\d))).*)re", pattern::deferred);
const pattern debeka2(R"re(.*?\d{6}\.\d.*?\s*(([A-Z].*?(\d{7,}\.\d\s?)?)(\d+(\.\d{3})?),(\d\d)).*)re", pattern::deferred);
const pattern stuttgarter1(R"re(.*?((\d\d\.\d{7,})(\w.*?)((\d+),(\d\d))).*)re", pattern::deferred);
const pattern stuttgarter2(R"re(.*?((\d\d\.\d{8}\s?\w.*?[^\d])(\d+),(\d\d)\s?).*)re", pattern::deferred);
// Meant for text without blanks, where the fixed four digits of the year separate it from the
// amount: 1.2345678.0103/202445,67 gives 1.2345678.01, 03/2024 and 45,67.
const pattern aachen1(R"re(.*?((\d\.\d{7}\.\d\d)(\d\d/\d{4})((\d+),(\d\d))).*)re", pattern::deferred);
const pattern aachen2(R"re(.*?((\d\.\d{7}\.\d\d\s*\d\d/\d{4}\s*)(\d+),(\d\d)\s?).*)re", pattern::deferred);
// Group 5 repeats over the text behind the amount and cannot cross six digits in a row, so group 1
// ends before the next long number. At least one character must follow the amount.
const pattern aachen3(R"re(.*?((\d{9,})\s+(\d+),(\d\d)([^\d]*(\d{0,5})?[^\d])+).*)re", pattern::deferred);
const pattern continentale1(R"re(.*?((\d{7,})(.*?)((\d+),(\d\d))).*)re", pattern::deferred);
const pattern continentale2(R"re(.*?((\d{7,}.*?)(\d+),(\d\d)).*)re", pattern::deferred);
// The amount ends at an E and its cents are optional. When they are missing, group 7 is empty and
// split_by_regex puts in 0.
const pattern wuerttembergische1(R"re(.*?((\d\d[-\.]\d{7,}[-\.]\d\d)(.*?)((\d+)(,(\d\d))?)E).*)re", pattern::deferred);
const pattern wuerttembergische2(R"re(.*?((\d\d[-\.]\d{7,}[-\.]\d\d.*?)(\d+)(,(\d\d))?E).*)re", pattern::deferred);

const std::vector<insurer>& insurers()
{
    // Built at the first call and kept for the life of the process. The rows point to the patterns
    // above, and their order counts: recognize_split stops at the first row that fits.
    static const std::vector<insurer> table = {
        {"ALLIANZ",
         {"DE67600600000856900000", "DE96701600000000143500", "DE16600600001841500000",
          "DE90701600000000105778", "DE12701600000000146370"},
         {{&allianz2, "{1}", 3, 4}},
         {false}},
        {"DEBEKA",
         {"DE82570501200000071555"},
         {{&debeka1, "{2} {3} {4}", 5, 7}, {&debeka2, "{1}", 4, 6}},
         {true, false}},
        {"STUTTGARTER VERSICHERUNG",
         {"DE17600501010001367450"},
         {{&stuttgarter1, "{2} {3} {4}", 5, 6}, {&stuttgarter2, "{1}", 3, 4}},
         {true, false}},
        {"AACHENMUENCHENER",
         {"DE26370400440500900608", "DE08660400180227483501"},
         {{&aachen1, "{2} {3} {4}", 5, 6}, {&aachen2, "{1}", 3, 4}, {&aachen3, "{1}", 3, 4}},
         {true, false, false}},
        {"CONTINENTALE",
         {"DE26370400440500900608"},
         {{&continentale1, "{2} {3} {4}", 5, 6}, {&continentale2, "{1}", 3, 4}},
         {true, false}},
        {"WUERTT.VERSICHER",
         {"DE50700202700062312041"},
         {{&wuerttembergische1, "{2} {3} {4}", 5, 7}, {&wuerttembergische2, "{1}", 3, 5}},
         {true, false}},
    };
    return table;
}

bool startsAny(const std::string& s, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (starts_with(s, p))
            return true;
    return false;
}

bool equalsAny(const std::string& s, std::initializer_list<const char*> texts)
{
    for (const char* t : texts)
        if (s == t)
            return true;
    return false;
}

// The text ahead of the first x, without x itself; the whole text when x is missing.
std::string cutAt(const std::string& s, const std::string& x)
{
    const std::size_t at = s.find(x);
    return at == std::string::npos ? s : s.substr(0, at);
}

// The text behind the first occurrence of x; the whole text when x is missing.
std::string after(const std::string& s, const std::string& x)
{
    const std::size_t at = s.find(x);
    return at == std::string::npos ? s : s.substr(at + x.size());
}

// The text that begins k bytes after the start of the first x. A start beyond
// the end throws, which fails the recogniser as a whole.
std::string fromAfter(const std::string& s, const std::string& x, std::size_t k)
{
    // Callers check first that x occurs. Without it, npos + k would wrap round to k - 1 and the
    // text would begin there.
    return s.substr(s.find(x) + k);
}

// The rules are tried from top to bottom and the first that applies returns, so a narrow rule has
// to stand above a wider one. Each rule tests the number of lines before it reads one.
std::string counterpartyOf(const booking& b, const std::string& U, const std::vector<std::string>& lines)
{
    std::string P = trim(to_upper(b.getPerson()));
    // A no-break space is C2 A0 in UTF-8 and turns into two blanks, so the prefixes below can
    // match. The cast matters where char is signed: the byte would be negative and never equal
    // 0xA0.
    for (char& c : P)
        if (static_cast<unsigned char>(c) == 0xA0 || static_cast<unsigned char>(c) == 0xC2)
            c = ' ';
    // A blank at index 27 or later may split a word, so the name is kept as it is and followed by
    // a copy without that blank. Prefix tests still see the original front, contains finds either
    // spelling, but comparisons with a whole name no longer match.
    const std::size_t late = P.find(' ', 27);
    if (late != std::string::npos) {
        std::string joined = P;
        joined.erase(late, 1);
        P = P + " " + joined;
    }
    const std::string S = to_upper(b.getSecondText());
    // Lines are joined without a blank, which mends words broken at a line end but also runs
    // separate words together. UJ and JU therefore carry both forms and differ in which comes
    // first.
    const std::string J = remove_all(U, '\n');
    const std::string& A = b.getAccount();
    const std::size_t n = lines.size();
    // at() throws for a line that does not exist; the caller then falls back to the booking's
    // person.
    const auto L = [&](std::size_t i) -> const std::string& { return lines.at(i); };
    const std::string UJ = U + " " + J;
    const std::string JU = J + " " + U;

    // 1, 2: card statements with the merchant in the first two lines
    if (n >= 5 && starts_with(L(2), "KARTEN-NR. ") && starts_with(L(3), "BELEG VOM ")
        && starts_with(L(4), "FUER ABRECHNUNG "))
        return L(0) + " " + L(1);
    if (n >= 7 && starts_with(L(3), "KURS") && starts_with(L(4), "KARTEN-NR. ")
        && starts_with(L(5), "BELEG VOM ") && starts_with(L(6), "FUER ABRECHNUNG "))
        return L(0) + " " + L(1);
    // 3 to 5: debit card payments
    if (n >= 4 && starts_with(P, "EC-POS") && (starts_with(L(1), "KURS VOM ") || contains(L(1), "GEB.EUR"))
        && contains(L(0), "KURS"))
        return L(3);
    if (n >= 4 && startsAny(P, {"EC-POS EMV", "EC-POS KARTE"}))
        return L(3);
    // Has to follow the two rules above, since its prefix covers theirs: EC-POS EMV with fewer
    // than four lines ends here.
    if (starts_with(P, "EC-POS "))
        return UJ;
    // 6
    if (n == 4 && starts_with(L(3), "KARTEN-NR. ") && starts_with(L(0), P))
        return L(1) + " " + L(2);
    // 7
    if (n >= 1 && starts_with(P, "BW-BANK")) {
        const std::size_t payback = J.find("PAYBACK");
        if (payback != std::string::npos) {
            // The search starts behind the seven letters of PAYBACK. From "PAYBACK 123/SHOP
            // KARTENNR. 9" the result is SHOP; without a slash the person is kept.
            const std::size_t slash = J.find('/', payback + 7);
            if (slash != std::string::npos)
                return trim(cutAt(J.substr(slash + 1), "KARTENNR."));
        }
        return P;
    }
    // 8 to 10
    if (n >= 1 && startsAny(P, {"GLOBAL COLLECT", "GLOBALCOLLECT"}))
        return UJ;
    if (starts_with(P, "LOGPAY FINANCIAL SERVICES"))
        return U;
    if (starts_with(P, "MICROPAYMENT "))
        return UJ;
    // 11 to 15
    if (n >= 2 && ((starts_with(P, "SKRILL LIMITED") && starts_with(L(0), "SLV"))
                   || (starts_with(P, "SPK ") && starts_with(L(0), "MASTERCARD"))))
        return L(1);
    if (n == 4 && starts_with(P, "VISA CARD ") && starts_with(L(2), "BELEGDATUM ")
        && starts_with(L(3), "EINGANG "))
        return L(0);
    if ((n == 4 || n == 8) && startsAny(P, {"X-TENSION ABRECHNUNG", "DEBIT CARD ABRECHNUNG"})
        && starts_with(L(0), "MASTERCARD "))
        return L(1);
    if (n == 4 && P.empty() && startsAny(L(3), {"MASTERCARD ", "VISA "}))
        return L(0);
    // Removes " VISA" and the two bytes before it: "SHOP 01 VISA" has 12 bytes and keeps the first
    // 5. The size test prevents the unsigned subtraction from wrapping on a shorter line.
    if (n == 1 && P.empty() && ends_with(L(0), " VISA"))
        return L(0).size() > 7 ? L(0).substr(0, L(0).size() - 7) : std::string();
    // 16, 17: payment service providers
    if (n >= 2 && starts_with(P, "SUMUP PAYMENTS LTD"))
        return starts_with(L(0), "LASTSCHRIFT") ? L(1) : L(0);
    if (n >= 1 && startsAny(P, {"SUMUP PAYMENTS LIMIT", "ADYEN CLIENT M", "ADYEN-PAYMENT SERVICE",
                                "STG ADYEN", "BFS FINANCE GMBH"}))
        return UJ;
    // 18
    if (n >= 1 && starts_with(P, "BILLPAY GMBH")) {
        if (!contains(J, "SEPADDDD"))
            return JU;
        // Skips the 8 bytes of the marker and 12 more. If a second marker follows before the
        // closing phrase, the same cut is made again there.
        std::string t = fromAfter(J, "SEPADDDD", 20);
        const std::string marker = " IHRE BILLPAYZAHLUNG";
        const std::size_t at = t.find(marker);
        if (at == std::string::npos)
            return trim(t + " " + U);
        const std::size_t further = t.find("SEPADDDD");
        if (further != std::string::npos && further < at)
            t = t.substr(further + 20);
        return trim(cutAt(t, marker));
    }
    // 19
    if (n >= 1 && starts_with(P, "DIGITAL RIVER "))
        return JU;
    // 20
    if (n >= 1 && starts_with(P, "DEGUSSA BANK GMBH")) {
        std::string r;
        // The length tests guarantee that at least two bytes remain behind the cut. A shorter
        // MASTERCARD line falls through to the third branch, which takes the next line if there is
        // one.
        if (starts_with(L(0), "MASTERCARD") && L(0).size() >= 28)
            r = L(0).substr(26);
        else if (starts_with(L(0), "MC ") && L(0).size() >= 10)
            r = L(0).substr(8);
        else if (n >= 2 && starts_with(L(0), "MASTERCARD"))
            r = L(1);
        else
            r = P;
        return trim(cutAt(cutAt(r, "AUSLANDSEINSATZ"), "AUFTRAGS-REF"));
    }
    // 21
    if (n >= 1 && startsAny(P, {"HEIDELBERGER PAYMENT GMBH", "PAYONE GMBH"}))
        return JU;
    // 22
    if (n >= 1 && starts_with(P, "IKANO BANK GMBH")) {
        const std::size_t contract = J.find("VERTRAGSNR.");
        if (contract == std::string::npos)
            return P;
        // The label has 11 bytes, so starting at 14 passes over a blank between label and number.
        // In "VERTRAGSNR. 123456 SHOP" the blank found is the one at 18, and SHOP remains.
        const std::size_t blank = J.find(' ', contract + 14);
        return trim(blank == std::string::npos ? P : J.substr(blank));
    }
    // 23
    if (n >= 1 && startsAny(P, {"PPRO FINANCIAL LTD", "PPRO PAYMENT SERVICES"}))
        return U;
    // 24 to 29: card statements of banks
    if (n == 2 && starts_with(P, "APOBANK, ") && contains(S, "KREDITK-"))
        return L(0) + L(1);
    if (n == 1 && P.empty() && ends_with(L(0), "MASTERCARD"))
        return cutAt(L(0), "MASTERCARD");
    // Drops the first 27 bytes of the joined purpose and ends at the order reference. A purpose
    // shorter than that makes substr throw, which leads to the caller's fallback.
    if (n >= 6 && P.empty() && starts_with(L(0), "MASTERCARD") && starts_with(L(n - 1), "MANDATE-REF.:")
        && contains(U, "ORDER-REF"))
        return cutAt(J.substr(27), "ORDER-REF.:");
    if (n == 1 && P.empty() && contains(L(0), " VISA ") && contains(L(0), " VOLKSWAGEN BANK "))
        return cutAt(L(0), " VISA ");
    if (n == 6 && P.empty() && starts_with(L(0), "LASTSCHRIFT") && starts_with(L(1), "VISA-KARTE NR."))
        return L(3);
    if (n == 1 && P.empty() && starts_with(L(0), "MASTERCARD TRANSAKTION IN HOEHE VON ")) {
        const std::size_t at = L(0).find(" BEI ");
        return at == std::string::npos ? L(0) : L(0).substr(at + 5);
    }
    // 30
    if (n >= 1 && starts_with(P, "WIRECARD AG")) {
        std::string r = J;
        if (contains(r, "DATUM DER TRANSAKTION")) {
            // The phrase has 21 bytes, so three more are skipped. If a HAENDLER label follows,
            // only the text behind it counts; the person is added at the end in either case.
            r = fromAfter(r, "DATUM DER TRANSAKTION", 24);
            if (contains(r, "HAENDLER"))
                r = after(r, "HAENDLER");
            r = trim(r);
        }
        return r + " " + P;
    }
    // 31
    if (n >= 2 && starts_with(P, "PAYPAL")) {
        if (!contains(J, "IHR EINKAUF BEI"))
            return UJ + " " + P;
        return trim(fromAfter(J, "IHR EINKAUF BEI", 15) + " " + P);
    }
    // 32
    if (n >= 1 && (starts_with(P, "D+W MAILORDER SERVIC") || A == "DE11600202900611022468")) {
        std::string r = J;
        if (contains(r, "BELEG")) {
            r = after(r, "BELEG");
            const std::size_t comma = r.find(',');
            if (comma != std::string::npos) {
                // Skips the comma and the two bytes behind it: "12,50SHOP" leaves SHOP.
                r = r.substr(comma + 3);
                const std::size_t eref = r.find("EREF:", comma);
                if (eref != std::string::npos)
                    r = r.substr(0, eref);
            }
            r = trim(r);
        }
        return r;
    }
    // 33
    if (n >= 1 && starts_with(P, "SEPA MPASS DD/CREDIT"))
        return UJ;
    // 34
    if (n >= 4 && starts_with(L(n - 2), "UMSATZ VOM ") && startsAny(L(n - 1), {"MASTERCARD ", "VISA KARTE "})) {
        // If the person is a bank, the first line is taken as the counterparty; any other person
        // is already the answer.
        const bool bank = startsAny(P, {"APOBANK", "EDEKABANK ", "BANK ", "VB ", "RB ", "RVB ", "DONNER ",
                                        "FCB, CREDIT-CASSE"})
                          || contains(P, "VOLKSBANK") || contains(P, "-BANK") || contains(P, " BANK")
                          || contains(P, "RAIFFEISENBANK");
        return bank ? L(0) : P;
    }
    // 35
    if (n >= 1 && equalsAny(P, {"KARTENZAHLUNG", "CARDPROCESS"}))
        return n >= 2 && L(0) == "KARTENZAHLUNG" ? L(1) : L(0);
    // 36
    if (n >= 5 && contains(L(0), "CLRTRANID")) {
        // Each label is looked for behind the previous one, and the added 13, 11 and 8 are the
        // label lengths. A missing label passes npos along the chain, so testing the last position
        // covers all three.
        const std::size_t card = J.find("KARTENZAHLUNG");
        const std::size_t deal = card == std::string::npos ? card : J.find("TRANSAKTION", card + 13);
        const std::size_t dealer = deal == std::string::npos ? deal : J.find("HAENDLER", deal + 11);
        if (dealer == std::string::npos)
            return P;
        const std::string r = J.substr(dealer + 8);
        return trim(contains(r, ", ORT") ? cutAt(r, ", ORT") : cutAt(r, ",ORT"));
    }
    // 37
    if (equalsAny(P, {"KLARNA", "KLARNA AB"}) || A == "DE13760700120500154000")
        return UJ + " " + P;
    // 38
    if (n >= 1 && starts_with(P, "LASTSCHRIFT AUS KARTENZAHLU")) {
        if (n >= 7 && starts_with(L(0), "REFERENZ ") && starts_with(L(2), "MANDAT ")
            && starts_with(L(3), "EINREICHER-ID"))
            return L(5);
        if (n >= 6 && starts_with(L(0), "LASTSCHRIFT/BELAST") && starts_with(L(1), "KARTENZAHLUNG"))
            return L(2);
        return UJ + " " + P;
    }
    // 39 to 43
    if (n >= 3 && starts_with(P, "BIBIT PAYMENT SERVICES"))
        return L(2);
    if (n >= 1 && (P == "FIRST DATA DEUTSCHLAND GMBH" || A == "DE09500400000600151500"))
        return JU;
    if (n >= 1 && (P == "V PAY" || A == "DE29370100500828573500"))
        return JU;
    if (n >= 7 && P.empty() && starts_with(L(0), "KARTENZAHLUNG GIROCARD") && starts_with(L(6), "REF ")) {
        if (L(2) == ".")
            return L(1);
        // A line of exactly 26 bytes gets a blank before the next one; with any other length the
        // two are joined directly, which mends a word broken between them.
        return L(1).size() == 26 ? L(1) + " " + L(2) : L(1) + L(2);
    }
    if (n >= 1 && equalsAny(P, {"ISSUER", "HOBEX AG", "TRANSACT", "NOVALNET AG", "PAYSQUARE SE",
                                "RATEPAY GMBH", "SG-CARDPROCESS GMBH"}))
        return JU;
    // 44 to 47: the whole purpose in an acquirer's layout
    std::vector<std::string> groups;
    // The person is compared first, so the expression is compiled and run only for bookings that
    // can use it.
    if (n >= 1 && P == "DEUTSCHE BANK AG" && deutscheBankAg.full_match(J, groups))
        return groups[1];
    if (n >= 1 && P == "DEUTSCHE BANK" && deutscheBank.full_match(J, groups))
        return groups[1];
    if (n >= 1 && starts_with(P, "LANDESBANK HESSEN-THURINGEN") && landesbankHessen.full_match(J, groups))
        return groups[1];
    if (n >= 1 && P == "DEGUSSA BANK AG" && degussaBankAg.full_match(J))
        return JU;
    // No rule applied: the person is returned in its prepared form, in capitals and with the copy
    // added above if there was a late blank.
    return P;
}

} // namespace

// Runs the rules and returns one line of text. On failure the person comes back as the booking has
// it, neither trimmed nor in capitals.
std::string recognize_counterparty(const booking& b, const std::string& purposeText,
                                   const std::vector<std::string>& purposeLines,
                                   const std::vector<std::string>&, log::logger& logger)
{
    try {
        std::string r = counterpartyOf(b, purposeText, purposeLines);
        // Results built from U, UJ or JU still contain the line breaks of the purpose.
        std::replace(r.begin(), r.end(), '\n', ' ');
        return r;
    } catch (const std::exception&) {
        logger.error("Error while extracting person from purpose\n");
        return b.getPerson();
    }
}

// Reads an optional sign, digits and an optional point with decimals into cents. "5." and ".5" are
// accepted; an empty text, a lone sign, a comma or anything left over gives false, and cents is
// then not written.
bool parse_cents(const std::string& text, std::int64_t& cents)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t whole = 0;
    std::size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        // Tested before the multiplication, so whole stays at or below 9000000000000009 and the
        // later factor of 100 still fits into 64 bits.
        if (whole > 9000000000000000LL / 10)
            return false;
        whole = whole * 10 + (text[i] - '0');
    }
    std::int64_t fraction = 0; // in thousandths, for rounding at the third place
    if (i < text.size() && text[i] == '.') {
        ++i;
        int place = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits, ++place)
            if (place < 3)
                fraction += (text[i] - '0') * (place == 0 ? 100 : place == 1 ? 10 : 1);
    }
    if (digits == 0 || i != text.size())
        return false;
    // Rounds at the third decimal, away from zero for both signs: "-1.235" gives (235 + 5) / 10 =
    // 24 and so -124. "0.999" carries over to 100. Decimals after the third have no influence.
    const std::int64_t value = whole * 100 + (fraction + 5) / 10;
    cents = negative ? -value : value;
    return true;
}

// Writes as few decimals as possible: 1200 becomes "12", -1250 becomes "-12.5" and 1205 becomes
// "12.05".
std::string format_cents(std::int64_t cents)
{
    const bool negative = cents < 0;
    // Negating as unsigned keeps the smallest 64-bit value defined, which a signed negation would
    // not.
    const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    std::string out = (negative ? "-" : "") + std::to_string(magnitude / 100);
    const unsigned rest = static_cast<unsigned>(magnitude % 100);
    if (rest != 0) {
        out += '.';
        out += static_cast<char>('0' + rest / 10);
        if (rest % 10)
            out += static_cast<char>('0' + rest % 10);
    }
    return out;
}

// Matches the whole text, turns the groups into one part, erases group 1 and starts over until
// nothing matches. The result is either at least two parts or empty, and their total must offset
// bookingCents unless that is zero.
std::vector<split_part> split_by_regex(const std::string& text, const pattern& re, const std::string& format,
                                       std::size_t integerGroup, std::size_t centsGroup,
                                       std::int64_t bookingCents, log::logger& logger)
{
    std::vector<split_part> parts;
    try {
        // Cut once at the start: otherwise each erased part would move text from beyond the
        // matcher's limit into its view.
        std::string rest = bounded(text);
        std::int64_t sum = 0;
        std::vector<std::string> groups;
        std::vector<std::size_t> starts;
        while (re.full_match(rest, groups, &starts)) {
            std::string integer = groups.at(integerGroup);
            // Removes the thousands separator, so "1.234" and "56" become "1234.56".
            integer.erase(std::remove_if(integer.begin(), integer.end(),
                                         [](char c) { return c == '.' || c == ',' || c == ' '; }),
                          integer.end());
            std::string cents = remove_all(groups.at(centsGroup), ' ');
            if (integer.empty())
                integer = "0";
            if (cents.empty())
                cents = "0";
            std::int64_t partCents = 0;
            if (!parse_cents(integer + "." + cents, partCents))
                throw std::runtime_error("amount");
            sum += partCents;
            std::string partText = format;
            for (std::size_t k = 1; k < groups.size(); ++k)
                partText = replace_all(partText, "{" + std::to_string(k) + "}", groups[k]);
            // Parts are charges, so the amount text gets a minus while sum adds up positive
            // values. Category 0 means not yet assigned; recognize_split fills it in later.
            parts.emplace_back(trim(partText), "-" + integer + "." + cents, 0);
            // A match whose first group is empty would never end the loop.
            if (groups.size() < 2 || groups[1].empty() || starts[1] == std::string::npos)
                break;
            // Text around group 1 moves together, so a number standing in front of several parts
            // serves each of them. Every pass shortens the text, which ends the loop.
            rest.erase(starts[1], groups[1].size());
        }
        // A booking of -3000 cents accepts parts of 1000 and 2000, as 3000 - 3000 is 0. A single
        // part is no split and is dropped too.
        if ((bookingCents != 0 && sum + bookingCents != 0) || parts.size() < 2)
            parts.clear();
    } catch (const std::exception&) {
        logger.error("Error in \"split_by_regex\"\n");
        parts.clear();
    }
    return parts;
}

namespace {

// Expects euros in group 1 and cents in group 2: "4" and "50" give 450. Without a match fee keeps
// its value.
bool feeFrom(const pattern& re, const std::string& text, std::int64_t& fee)
{
    std::vector<std::string> groups;
    if (!re.full_match(text, groups))
        return false;
    return parse_cents(groups.at(1) + "." + groups.at(2), fee);
}

} // namespace

// The bits in request choose the stages: insurers are tried for bookings without a category, the
// fee stage for cash withdrawals. Any exception discards the parts found so far and returns an
// empty list.
std::vector<split_part> recognize_split(std::uint32_t request, std::int32_t categoryId, std::uint32_t mask,
                                        const inputs& in, const std::vector<std::string>& lines,
                                        log::logger& logger, const part_categorizer& categorizePart)
{
    try {
        std::vector<split_part> parts;
        const std::string& U = in.purposeText;
        const std::string T1 = remove_all(U, '\n');
        const std::string T2 = remove_all(T1, ' ');
        const std::string& A = in.account;
        const std::size_t n = lines.size();

        if ((request & split_request::insurers) && categoryId < 1 && n > 0) {
            std::int64_t amount = 0;
            if (!parse_cents(in.amount, amount))
                throw std::runtime_error("amount");
            for (const insurer& ins : insurers()) {
                // One of the three signs is enough: a listed account, the name in the
                // counterparty, or the name in the joined purpose.
                const bool known = std::find(ins.accounts.begin(), ins.accounts.end(), A) != ins.accounts.end()
                                   || contains(in.counterparty, ins.name) || contains(T1, ins.name);
                if (!known)
                    continue;
                // A failed attempt leaves parts empty, which is what lets the next pattern have
                // its turn.
                for (std::size_t t = 0; t < ins.tries.size() && parts.empty(); ++t) {
                    const split_try& st = ins.tries[t];
                    parts = split_by_regex(ins.onCompact[t] ? T2 : T1, *st.re, st.format, st.integerGroup,
                                           st.centsGroup, amount, logger);
                }
                // The first insurer recognised settles the matter, even if none of its patterns
                // produced parts.
                break;
            }
        }

        if ((request & split_request::cash_fee) && categoryId == category_id::cash_withdrawal) {
            std::int64_t fee = 0;
            bool found = false;
            // The fee is in the third of four lines, or in the fifth when original amount and
            // exchange rate come before it. The third wording has it somewhere within the joined
            // purpose.
            if (in.counterparty == "AUSZAHLUNG MIT KUNDENENTGELT" && n == 4)
                found = feeFrom(feeLine, lines[2], fee);
            else if (in.counterparty == "AUSZAHLUNG" && n >= 5 && originalLine.full_match(lines[2])
                     && rateLine.full_match(lines[3]))
                found = feeFrom(feeLine, lines[4], fee);
            else if (in.counterparty == "AUSZAHL. MIT KUNDENENTGELT")
                found = feeFrom(foreignFee, T1, fee);
            if (found) {
                std::int64_t amount = 0;
                if (!parse_cents(in.amount, amount))
                    throw std::runtime_error("amount");
                // Applies to money going out. With -104.50 and a fee of 4.50, -10450 + 450 gives
                // "-100" for the withdrawal and "-4.50" for the fee, which together make the
                // booking again.
                if (amount < 0) {
                    char feeText[32];
                    std::snprintf(feeText, sizeof feeText, "-%lld.%02lld", static_cast<long long>(fee / 100),
                                  static_cast<long long>(fee % 100));
                    parts.emplace_back("Abhebung", format_cents(amount + fee),
                                       static_cast<std::uint32_t>(category_id::cash_withdrawal));
                    parts.emplace_back("Gebühren", feeText,
                                       static_cast<std::uint32_t>(in.infoNumber == 103 ? category_id::bank_fee_info_103
                                                                                       : category_id::bank_fee));
                }
            }
        }

        if (parts.size() >= 2 && categorizePart) {
            for (split_part& part : parts) {
                // The withdrawal and its fee bring their category along and are not evaluated
                // again.
                if (part.getCategoryId() > 0)
                    continue;
                // The part is categorized on a copy of the booking's inputs, with its own text,
                // words and amount; everything else, such as account and counterparty, is taken
                // from the booking.
                inputs partInputs = in;
                partInputs.purposeText = part.getText();
                partInputs.purposeWords = cut_words(part.getText());
                partInputs.amount = part.getAmountText();
                const category_result r = categorizePart(partInputs, mask);
                // Ids up to 1 are not taken over, so such a part stays without a category.
                if (r.getId() > 1)
                    part.setCategoryId(static_cast<std::uint32_t>(r.getId()));
            }
        }
        return parts;
    } catch (const std::exception&) {
        logger.error("Error while splitting with category\n");
        return {};
    }
}

} // namespace autocategorization_manager
