/*
 * Defines the expressions for card numbers, tax numbers, dates and vehicle registrations. Each
 * object carries the deferred tag, so an invalid expression shows at its first match and not at
 * program start. The extern declarations in the included header give these const objects external
 * linkage; without such a declaration a const object at namespace level stays private to its file.
 * The registration patterns are put together from one shared text during start-up, the others come
 * straight from literals.
 */
#include "patterns.h"

#include <autocategorization/constants.h>

namespace autocategorization_manager {

const char* const engine_version = "1.0.000.0";

namespace terms {

// Defined in this order in one file, so the plate text exists before the
// patterns that copy it.
const pattern card_number_start(R"re(^(?:\d[ -]*?){13,16}\b)re", pattern::deferred);
// Blanks and hyphens may stand between the digits. The \b in front keeps a match from starting
// within a run of digits, so 17 digits in a row do not yield their last 16.
const pattern card_number_end(R"re(\b(?:\d[ -]*?){13,16}$)re", pattern::deferred);
const pattern card_number_inside(R"re(\b(?:\d[ -]*?){13,16}\b)re", pattern::deferred);
const pattern card_number_whole(R"re(^(?:\d[ -]*?){13,16}$)re", pattern::deferred);
const pattern card_separators(R"re([ -]+)re", pattern::deferred);
// Has no place for separators, so blanks and hyphens must be gone before the test. The leading
// digits fix the length: 4 goes with 13 or 16 digits, 51 to 55 with 16, 34 and 37 with 15, 36 with
// 14.
const pattern card_issuers(R"re(^(?:4[0-9]{12}(?:[0-9]{3})?|5[1-5][0-9]{14}|6(?:011|5[0-9][0-9])[0-9]{12}|3[47][0-9]{13}|3(?:0[0-5]|[68][0-9])[0-9]{11}|(?:2131|1800|35\d{3})\d{11})$)re", pattern::deferred);
const pattern tax_number_start(R"re(^((10|11|22|23|30|31|32|40|41|91|92|5[1-6])\d[/]\d{3}[/]\d{5})|(27[/]\d{3}[/]\d{4}[/]\d)|(28\d{3}[/]\d{5})|(((026)|(2[14])) \d{3} \d{5})?)re", pattern::deferred);
const pattern tax_number_end(R"re(((10|11|22|23|30|31|32|40|41|91|92|5[1-6])\d[/]\d{3}[/]\d{5})|(27[/]\d{3}[/]\d{4}[/]\d)|(28\d{3}[/]\d{5})|(((026)|(2[14])) \d{3} \d{5})?$)re", pattern::deferred);
const pattern tax_number_inside(R"re(\b((10|11|22|23|30|31|32|40|41|91|92|5[1-6])\d[/]\d{3}[/]\d{5})|(27[/]\d{3}[/]\d{4}[/]\d)|(28\d{3}[/]\d{5})|(((026)|(2[14])) \d{3} \d{5})?\b)re", pattern::deferred);
const pattern tax_number_whole(R"re(^((10|11|22|23|30|31|32|40|41|91|92|5[1-6])\d[/]\d{3}[/]\d{5})|(27[/]\d{3}[/]\d{4}[/]\d)|(28\d{3}[/]\d{5})|(((026)|(2[14])) \d{3} \d{5})?$)re", pattern::deferred);
// The alternatives are month first and day first, so 12.31.2024 and 31.12.2024 both match. Day and
// month are checked by range alone, so 31.02.24 matches as well. The outer group makes the anchor
// apply to both alternatives.
const pattern date_start(R"re(^(((0?[1-9]|1[012])[- /.](0?[1-9]|[12][0-9]|3[01])[- /.](19|20)?\d\d)|((0?[1-9]|[12][0-9]|3[01])[- /.](0?[1-9]|1[012])[- /.](19|20)?\d\d)))re", pattern::deferred);
const pattern date_end(R"re((((0?[1-9]|1[012])[- /.](0?[1-9]|[12][0-9]|3[01])[- /.](19|20)?\d\d)|((0?[1-9]|[12][0-9]|3[01])[- /.](0?[1-9]|1[012])[- /.](19|20)?\d\d))$)re", pattern::deferred);
// With \b on both sides, 131.12.2024 has no match here, while date_end finds 31.12.2024 in it.
const pattern date_inside(R"re(\b(((0?[1-9]|1[012])[- /.](0?[1-9]|[12][0-9]|3[01])[- /.](19|20)?\d\d)|((0?[1-9]|[12][0-9]|3[01])[- /.](0?[1-9]|1[012])[- /.](19|20)?\d\d))\b)re", pattern::deferred);
const pattern date_whole(R"re(^(((0?[1-9]|1[012])[- /.](0?[1-9]|[12][0-9]|3[01])[- /.](19|20)?\d\d)|((0?[1-9]|[12][0-9]|3[01])[- /.](0?[1-9]|1[012])[- /.](19|20)?\d\d))$)re", pattern::deferred);

// The group around all district codes ends before the separator, so an anchor put in front applies
// to every code. The separator after the code is required, the one before the digits is not:
// S-AB123 and S-AB 123 both fit. I, O, Q, T and U need further letters, as their groups are not
// optional.
const std::string license_plate_text =
    R"re((A(A|B|BG|BI|C|E|H|IB|IC|K|LF|LZ|M|N|NA|NG|NK|OE|P|PD|RN|RT|S|SL|SZ|T|U|UR|W|Z|ZE)?|)re"
    R"re(B(A|AD|AR|B|BG|BL|C|CH|D|E|ED|ER|F|GL|H|I|ID|IN|IR|IT|IW|K|KS|L|LB|LK|M|N|NA|O|OE|OH|OR|OT|P|RA|RB|RG|RK|RL|RV|S|T|TF|UED|UL|UER|UES|UEZ|W|WL|YL|Z)?|)re"
    R"re(C(A|AS|B|E|HA|LP|LZ|O|OC|OE|R|UX|W)?|D(A|AH|AN|AU|BR|D|E|EG|EL|GF|H|I|IL|IN|IZ|KB|L|LG|M|N|O|ON|U|UD|UEW|W|Z)?|)re"
    R"re(E(A|B|BE|BN|BS|CK|D|E|F|G|I|IC|IL|IN|IS|L|M|MD|MS|N|R|RB|RH|RK|RZ|S|SB|SW|U|W)?|F(B|D|DB|DS|EU|F|FB|G|I|KB|L|LOE|N|O|OR|R|RG|RI|RW|S|T|TL|UE|UES)?|)re"
    R"re(G(A|AN|AP|C|D|DB|E|EL|EO|ER|F|G|HA|HC|I|K|L|LA|M|MN|N|NT|OE|OA|OH|P|R|RA|RH|RI|RM|RZ|S|T|TH|UE|UB|UN|VM|W|Z)?|)re"
    R"re(H(A|AB|AL|AM|AS|B|BN|BS|C|CH|D|DH|DL|E|EB|EF|EI|EL|ER|ET|F|G|GN|GW|H|HM|I|IG|IP|K|L|M|MUE|N|O|OG|OH|OL|OM|OR|OES|OT|P|R|RO|S|SK|ST|U|V|VL|WI|X|Y|Z)?|)re"
    R"re(I(GB|K|L|LL|N|Z)|J(E|L|UEL)?|K(A|B|C|E|EH|EL|EM|F|G|H|I|IB|L|LE|LZ|M|N|O|OEN|OET|OEZ|R|RU|S|T|U|UEN|US|Y|YF)?|)re"
    R"re(L(A|AU|B|BS|BZ|D|DK|DS|EO|ER|EV|G|H|I|IB|IF|IP|L|M|OE|OEB|OS|P|R|RO|SA|SN|SZ|U|UEN|UP|WL)?|)re"
    R"re(M(A|AB|AI|AK|AL|B|C|D|E|EI|EK|ER|ET|G|GH|GN|H|HL|I|IL|K|KK|L|M|N|O|OD|OL|ON|OS|Q|R|S|SE|SH|SP|ST|TK|TL|UE|UEB|UER|VL|W|Y|YK|Z|ZG)?|)re"
    R"re(N(AB|AI|B|D|DH|E|EA|EB|EC|EN|ES|EW|F|H|I|K|L|M|MB|MS|OE|OH|OL|OM|OR|P|R|RW|T|U|VP|W|WM|Y|Z)?|)re"
    R"re(O(A|AL|B|BG|C|CH|D|E|F|G|H|HA|HV|HZ|K|L|PR|S|SL|VI|VL|Z)|P(A|AF|AN|AR|B|CH|E|EG|F|I|IR|L|LOE|M|N|R|RUE|S|W|Z)?|)re"
    R"re(Q(FT|LB)|R(A|C|D|DG|E|EG|EH|G|H|I|ID|IE|L|M|O|OD|OF|OK|OL|OS|OT|OW|P|PL|S|SL|T|U|UED|UEG|V|W|Z)?|)re"
    R"re(S(AB|AD|AL|AN|AW|B|BG|BK|C|CZ|DH|DL|DT|E|EB|EE|EF|EL|FB|FT|G|GH|H|HA|HG|HK|HL|I|IG|IM|K|L|LE|LF|LK|LN|LS|LUE|LZ|M|N|O|OB|OG|OK|OEM|ON|P|PB|PN|R|RB|RO|T|TA|TB|TD|TE|TL|U|UL|UEW|W|WA|Z|ZB)?|)re"
    R"re(T(BB|DO|E|ET|F|G|HL|HW|IR|O|OEL|OL|P|R|S|UE|UT)|U(E|EM|FF|H|L|M|N|SI)|V(AI|B|EC|ER|G|IB|IE|K|OH|R|S)?|)re"
    R"re(W(A|AF|AK|AN|AT|B|BS|DA|E|EL|EN|ER|ES|F|HV|I|IL|IS|IT|IZ|K|L|LG|M|MS|N|ND|O|OB|OH|OL|OR|OS|R|RN|S|SF|ST|SW|T|TM|UE|UG|UEM|UN|UR|W|Z|ZL)?|)re"
    R"re(Z(E|EL|I|P|R|W|Z)?)[\-\|/][A-Z]{1,2}[ \-\|/]?\d{1,4})re";
// The closing \b rejects a fifth digit: S-AB 12345 does not match.
const pattern license_number_start("^" + license_plate_text + "\\b", pattern::deferred);
const pattern license_number_end("\\b" + license_plate_text + "$", pattern::deferred);
const pattern license_number_inside("\\b" + license_plate_text + "\\b", pattern::deferred);
const pattern license_number_whole("^" + license_plate_text + "$", pattern::deferred);

} // namespace terms
} // namespace autocategorization_manager
