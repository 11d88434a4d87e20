/*
 * Builds the page that shows what a tax computation yields, set against a remembered one if there
 * is one. A flat list of lines drives it: three fixed rows first, then those read from a
 * definition, which may be grouped in blocks with conditions. pageXml walks the list once and
 * keeps just two things between lines, the next free grid row and whether the present block is
 * hidden. The values come from partial computations inside TSteuer, and which one is read depends
 * on the kind of assessment. toXML supplies the computations of the active case, while pageXml and
 * the condition functions work only on what they are given.
 */
#include "tachosteuerdata.h"

#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserexpression.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QStringList>

#include <cmath>

namespace KLT {

namespace {

const char* const kSource = "services/tacho/core/tachosteuerdata";
const QString kUp = QStringLiteral("$IMAGE(ICON_HOCH2%5Bn_s16%5D,16,16)");
const QString kDown = QStringLiteral("$IMAGE(ICON_RUNTER2%5Bn_s16%5D,16,16)");
// Half-width of the band within which test() takes two values as equal; conditions compare
// doubles, so an exact comparison could fail on rounding remainders.
constexpr double kTolerance = 1e-7;

// These three pick a partial computation by its fixed place in MultiSteuerPtr: 0 joint, 3 the
// taxpayer alone, 4 the spouse alone. A null computation gives null and the entry itself may be
// null too, which is why varValue and addOne accept null and the other callers of joint() fall
// back to the computation itself.
TSteuer* joint(TSteuer* x) { return x ? x->MultiSteuerPtr[0] : nullptr; }
TSteuer* separateTaxpayer(TSteuer* x) { return x ? x->MultiSteuerPtr[3] : nullptr; }
TSteuer* separateSpouse(TSteuer* x) { return x ? x->MultiSteuerPtr[4] : nullptr; }

// A missing computation, an empty name and an unknown variable all read as 0, so a misspelt name
// in a definition raises no error: its line merely looks like one with the value 0 and is dropped
// unless something forces it to show.
double varValue(TSteuer* x, const QString& name)
{
    if (!x || name.isEmpty())
        return 0.0;
    Variable* v = x->getVar(name, QString(), false);
    return v ? v->toDouble(nullptr) : 0.0;
}

// 1 basic tariff, 2 joint, 4 separate.
int kindOf(TSteuer* x)
{
    // Anyone who is not a couple is kind 1 whatever else the base data says. For couples 4 is
    // asked before 2, so it wins if both should apply, and a couple with neither falls back to 1.
    if (!x || !x->isEhegatten())
        return 1;
    if (x->Grunddaten().IstVeranlagungsartAbgabe(4))
        return 4;
    if (x->Grunddaten().IstVeranlagungsartAbgabe(2))
        return 2;
    return 1;
}

QString kindText(int kind)
{
    return kind == 4 ? QStringLiteral("Einzel") : kind == 2 ? QStringLiteral("Zusammen") : QStringLiteral("Grund");
}

// An operand is tried as a number first and taken as a variable name only if that fails: "0" is
// the value 0, "X" is looked up. The lookup uses the joint computation if there is one, even for
// kind 4, unlike lineValue, which goes to the separate ones there.
double operandValue(TSteuer* x, const QString& operand)
{
    bool ok = false;
    const double number = operand.toDouble(&ok);
    if (ok)
        return number;
    TSteuer* in = joint(x) ? joint(x) : x;
    return varValue(in, operand);
}

// Both directions use the same band: 100 and 100.00000005 count as equal, 100 and 100.01 as
// unequal.
bool test(double left, double right, bool equal)
{
    if (equal)
        return left > right - kTolerance && left < right + kTolerance;
    return left > right + kTolerance || left < right - kTolerance;
}

// One comparison; false in `wellFormed` when it is left out.
bool comparison(const QString& text, TSteuer* current, TSteuer* remembered, bool both, bool& wellFormed)
{
    wellFormed = false;
    // "==" is tried first. A text without it stays in one piece and is then split at "!=", so
    // "X!=0" gives the parts X and 0 with equal false. Anything that does not end in exactly two
    // parts, such as "A==B==C" or a lone "A", is logged and reported as not well formed, which
    // lets the caller ignore it instead of taking it as a comparison that failed.
    QStringList parts = text.split(QStringLiteral("=="));
    bool equal = true;
    if (parts.size() == 1) {
        parts = text.split(QStringLiteral("!="));
        equal = false;
    }
    if (parts.size() != 2) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("Zu viele Operatoren in einem Vergleich"));
        return false;
    }
    wellFormed = true;
    return TachoSteuerData::compareOperands(current, remembered, parts.at(0), parts.at(1), equal, both);
}

// The value of a line's variable in a computation of kind `kind`.
double lineValue(const TachoLine& line, TSteuer* x, int kind)
{
    const QString name = line.text(TachoLine::Variable);
    if (!x)
        return 0.0;
    // With kind 4 the amounts lie in the two separate computations. A line either adds both or
    // shows one, the taxpayer's unless IsGatteValue is set; the adding flag is asked first and so
    // overrides it. With 300 and 200 an adding line shows 500. For the other kinds these two flags
    // have no effect.
    if (kind == 4) {
        if (line.flag(TachoLine::AddiereEinzelveranlagung))
            return varValue(separateTaxpayer(x), name) + varValue(separateSpouse(x), name);
        return varValue(line.flag(TachoLine::IsGatteValue) ? separateSpouse(x) : separateTaxpayer(x), name);
    }
    return varValue(joint(x) ? joint(x) : x, name);
}

// The result sums of a computation: result amount and partial amounts.
struct Sums {
    EuroType result;
    EuroType partial;
    bool added = false;
};

void addOne(Sums& s, TSteuer* from, bool church)
{
    if (!from)
        return;
    s.result += EuroType(from->ZahlungErstattungAbschlusszahlung());
    // The partial amounts are gathered only with church tax, since pageXml prints the row without
    // church tax under the same test on the current computation.
    if (church) {
        const QPair<double, double> parts = from->getTeilbetraege();
        s.partial += EuroType(parts.first) + EuroType(parts.second);
    }
    s.added = true;
}

// Adds the results that make up the whole of one computation: the computation itself for a single
// person, both separate ones for kind 4, the joint one for kind 2. Empty base data, a null
// computation and a couple of kind 1 add nothing, so the sums keep their starting values.
void addSums(Sums& s, TSteuer* x)
{
    if (!x || x->Grunddaten().IstLeer())
        return;
    const bool church = x->getKirchensteuerKennzeichen() == 1;
    if (!x->isEhegatten()) {
        addOne(s, x, church);
        return;
    }
    const int kind = kindOf(x);
    if (kind == 4) {
        addOne(s, separateTaxpayer(x), church);
        addOne(s, separateSpouse(x), church);
    } else if (kind == 2) {
        addOne(s, joint(x), church);
    }
}

QString money(const EuroType& amount, int places) { return amount.getText(places, 12); }
QString boldAmount(const QString& text) { return TachoPageWriter::noWrap(tachoBold(text)); }

} // namespace

TachoSteuerData::TachoSteuerData() { m_lines = buildLines(); }

TachoSteuerData* TachoSteuerData::instance()
{
    // Built on the first call, which is also when the definition is read. The object lives until
    // the program ends and belongs to this function, so callers must not delete it.
    static TachoSteuerData data;
    return &data;
}

QVector<TachoLine> TachoSteuerData::buildLines(const QString& name)
{
    // The order of the list is the order on the page, so the three fixed rows have to be appended
    // before the definition is read.
    QVector<TachoLine> lines;
    lines.append(TachoLine::fresh(TachoLine::ComparisonHeader));
    lines.append(TachoLine::fresh(TachoLine::AssessmentKind));
    lines.append(TachoLine::fresh(TachoLine::Result));
    readDefinition(&lines, name);
    return lines;
}

// Evaluates the same comparison in each computation separately; values of the two are never
// compared with each other. Take "X!=0" with X = 5 now and 0 remembered: now is true and before is
// false, so the result is false when both are required and true otherwise. Without a remembered
// computation the current one decides alone and `both` has no effect.
bool TachoSteuerData::compareOperands(TSteuer* current, TSteuer* remembered, const QString& lhs, const QString& rhs,
                                      bool equal, bool both)
{
    const bool now = test(operandValue(current, lhs), operandValue(current, rhs), equal);
    if (!remembered)
        return now;
    const bool before = test(operandValue(remembered, lhs), operandValue(remembered, rhs), equal);
    return both ? (now && before) : (now || before);
}

// The condition says when a block is to be shown, hence the negated result at the end. Texts that
// can't be evaluated as a whole leave the block visible: an empty one, one without "#T#", a single
// malformed comparison, or a mix of "&&" and "||", for which there is no precedence rule here.
bool TachoSteuerData::varconditionHides(const QString& varcondition, TSteuer* current, TSteuer* remembered)
{
    QString text = varcondition;
    // Spaces go first because the type is compared literally and operands are used as they are cut
    // out: "AND #T# X != 0" becomes "AND#T#X!=0", with type AND and expression X!=0.
    text.remove(QLatin1Char(' '));
    if (text.isEmpty())
        return false;
    QStringList parts = text.split(QStringLiteral("#T#"));
    if (parts.size() != 2) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("Kein Operator festgelegt!"));
        while (parts.size() < 2)
            parts.append(QString());
    }
    // Only the exact text AND asks for both computations; any other type is met by either one.
    const bool both = parts.at(0) == QLatin1String("AND");
    const QString expression = parts.at(1);
    const bool hasAnd = expression.contains(QStringLiteral("&&"));
    const bool hasOr = expression.contains(QStringLiteral("||"));
    if (hasAnd && hasOr) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("&& und || in einer Bedingung werden nicht unterstützt"));
        return false;
    }
    bool holds = false;
    if (hasAnd) {
        // The type is applied to each comparison, not to the whole expression. With a type other
        // than AND, "A!=0&&B!=0" holds for A = 5, B = 0 now and A = 0, B = 3 remembered, although
        // neither computation meets both parts. Malformed comparisons are passed over and can't
        // turn the result to false.
        holds = true;
        for (const QString& c : expression.split(QStringLiteral("&&"))) {
            bool wellFormed = false;
            const bool r = comparison(c, current, remembered, both, wellFormed);
            if (wellFormed && !r)
                holds = false;
        }
    } else if (hasOr) {
        for (const QString& c : expression.split(QStringLiteral("||"))) {
            bool wellFormed = false;
            if (comparison(c, current, remembered, both, wellFormed) && wellFormed)
                holds = true;
        }
    } else {
        bool wellFormed = false;
        holds = comparison(expression, current, remembered, both, wellFormed);
        if (!wellFormed)
            return false;
    }
    return !holds;
}

QString TachoSteuerData::toXML()
{
    // The lines are normally read once, in the constructor; with this test flag they are read
    // afresh for every page, so an edited definition shows without a restart.
    if (KLT::global::kx_getTestFlags() & TESTFLAG_RELOAD_DEFINITIONS)
        m_lines = buildLines();
    const ProjektIndex active = ProjektIndex::activeIndex();
    ZeigeSteuer* computation = active.getSteuerberechnungPtr();
    TSteuer* current = computation ? computation->SteuerBerechnung(true) : nullptr;
    return pageXml(m_lines, current, kx_getGemerkteSteuerberechnung(active));
}

QString TachoSteuerData::pageXml(const QVector<TachoLine>& lines, TSteuer* current, TSteuer* remembered)
{
    TachoPageWriter page(QStringLiteral("Steuertacho"), 10);
    if (!current) {
        page.label(QStringLiteral("label_fehler"), QString(), 0, 0, 0,
                   tachoBold(QStringLiteral("Für diesen Fall liegt noch keine Steuerberechnung vor.")));
        return page.finish();
    }
    const quint32 flags = KLT::global::kx_getTestFlags();
    const bool showAll = flags & TESTFLAG_SHOW_ALL_TACHO;
    const int currentKind = kindOf(current);
    const int rememberedKind = remembered ? kindOf(remembered) : 1;
    const bool comparing = remembered != nullptr;
    // A span of 2 lets the text take over column 1, which holds the remembered value in comparison
    // mode and would otherwise stay empty. The current value sits in column 2 in both modes.
    const int textSpan = comparing ? 0 : 2;
    // Columns 0 to 4 in comparison mode, 0 to 2 without.
    const int fullWidth = comparing ? 5 : 3;
    int row = 0;
    // A single flag, not a stack: an inner BlockBegin would overwrite the state of the outer block
    // and the first BlockEnd would clear it, so blocks in a definition must not be nested.
    bool hidden = false;
    // Takes up two grid rows, the line and the gap below it, so whatever follows must use the
    // advanced `row`.
    auto hairlinePair = [&] {
        page.hairline(row, fullWidth);
        page.separator(QStringLiteral("sep_hairline"), row + 1, QStringLiteral("$TR(OverviewPage_Seperator_Height)"),
                       fullWidth);
        row += 2;
    };
    for (const TachoLine& line : lines) {
        switch (line.type) {
        case TachoLine::ComparisonHeader:
            if (!comparing)
                break;
            page.label(QStringLiteral("label_comp_empty"), QStringLiteral("left"), row, 0, 0, QString());
            page.label(QStringLiteral("label_comp_original"), QStringLiteral("right"), row, 1, 0,
                       tachoBold(QStringLiteral("Original")));
            page.label(QStringLiteral("label_comp_aktuell"), QStringLiteral("right"), row, 2, 0,
                       tachoBold(QStringLiteral("$IF(isFENKOVersion();Änderung;Planspiel)")));
            page.label(QStringLiteral("label_comp_diff"), QStringLiteral("right"), row, 3, 0,
                       tachoBold(QStringLiteral("Differenz")));
            ++row;
            break;
        case TachoLine::AssessmentKind: {
            // One couple on either side is enough for this row. If the case was a couple when
            // remembered and is a single person now, the original column is filled and the current
            // one gets no label.
            const bool rememberedCouple = remembered && remembered->isEhegatten();
            if (!current->isEhegatten() && !rememberedCouple)
                break;
            page.label(QStringLiteral("label_veranlagung_text"), QString(), row, 0, textSpan,
                       tachoBold(QStringLiteral("Veranlagungsart")));
            if (rememberedCouple)
                page.label(QStringLiteral("label_veranlagung_original"), QStringLiteral("right"), row, 1, 0,
                           tachoBold(kindText(rememberedKind)));
            if (current->isEhegatten())
                page.label(QStringLiteral("label_veranlagung_aktuell"), QStringLiteral("right"), row, 2, 0,
                           tachoBold(kindText(currentKind)));
            ++row;
            hairlinePair();
            break;
        }
        case TachoLine::Result: {
            Sums now;
            now.result = EuroType::null();
            now.partial = EuroType::null();
            Sums before;
            addSums(now, current);
            addSums(before, remembered);
            const bool church = current->getKirchensteuerKennzeichen() == 1;
            if (comparing) {
                const double ownNow = current->ZahlungErstattungAbschlusszahlung();
                const double ownBefore = remembered->ZahlungErstattungAbschlusszahlung();
                const QString trend = ownNow > ownBefore ? kUp : ownNow < ownBefore ? kDown : QString();
                auto resultRow = [&](const QString& text, const EuroType& b, const EuroType& n) {
                    page.label(QStringLiteral("label_erg_text"), QString(), row, 0, 0, tachoBold(text));
                    page.label(QStringLiteral("label_erg_original"), QStringLiteral("right"), row, 1, 0,
                               boldAmount(money(b, 2)));
                    page.label(QStringLiteral("label_erg_aktuell"), QStringLiteral("right"), row, 2, 0,
                               boldAmount(money(n, 2)));
                    page.label(QStringLiteral("label_erg_diff"), QStringLiteral("right"), row, 3, 0,
                               boldAmount(money(n - b, 2)));
                    page.label(QStringLiteral("label_erg_tendenz"), QStringLiteral("right"), row, 4, 0, trend);
                    ++row;
                };
                resultRow(QStringLiteral("Erstattung / Nachzahlung (-)"), before.result, now.result);
                if (church)
                    resultRow(QStringLiteral("Erstattung / Nachzahlung (-) ohne Kirchensteuer"), before.partial,
                              now.partial);
            } else {
                // With empty base data the rows still take their place in the grid, but with blank
                // texts, so that no refund of 0 is claimed.
                const bool empty = current->Grunddaten().IstLeer();
                auto resultRow = [&](const QString& suffix, const EuroType& sum) {
                    // The label follows the sign of the sum that is shown.
                    const QString word = sum < EuroType(0) ? QStringLiteral("Nachzahlung") : QStringLiteral("Erstattung");
                    // The minus sign is replaced by the word: -350 appears as "Nachzahlung" with
                    // 350, and 0 counts as "Erstattung". Each row decides for itself, so a result
                    // of 120 and a partial sum of -30 carry different words.
                    const EuroType shown = sum < EuroType(0) ? -sum : sum;
                    page.label(QStringLiteral("label_erg_text"), QString(), row, 0, 2,
                               empty ? QString() : tachoBold(word + suffix));
                    page.label(QStringLiteral("label_erg_aktuell"), QStringLiteral("right"), row, 2, 0,
                               empty ? QString() : boldAmount(money(EuroType(shown.toDouble()), 2)));
                    ++row;
                };
                resultRow(QString(), now.result);
                if (church)
                    resultRow(QStringLiteral(" ohne Kirchensteuer"), now.partial);
            }
            hairlinePair();
            break;
        }
        case TachoLine::BlockBegin: {
            const QString condition = line.text(TachoLine::Condition);
            hidden = false;
            // The two conditions are checked in turn, and the block shows only if neither hides
            // it. The Varcondition isn't evaluated once the first one has yielded 0.
            if (!condition.isEmpty() && kx_execute(condition, nullptr) == 0)
                hidden = true;
            else
                hidden = varconditionHides(line.text(TachoLine::Varcondition), current, remembered);
            if (showAll)
                hidden = false;
            break;
        }
        case TachoLine::BlockEnd:
            // The closing line belongs to the block, so `hidden` must be read before it is reset
            // below.
            if (!hidden && line.flag(TachoLine::HairlineFlag))
                hairlinePair();
            hidden = false;
            break;
        case TachoLine::Hairline:
            if (!hidden)
                hairlinePair();
            break;
        case TachoLine::Headline:
            if (hidden)
                break;
            page.label(QStringLiteral("label_headline%1_text").arg(row), QString(), row, 0, fullWidth,
                       tachoBold(line.text(TachoLine::Text)));
            ++row;
            break;
        default: {
            if (hidden)
                break;
            const int places = line.flag(TachoLine::ZweiNachkommastellen) ? 2 : 0;
            const bool sum = line.type == TachoLine::Sumline;
            const QString on = sum ? QStringLiteral("$SEMIBOLD_ON()") : QString();
            const QString off = sum ? QStringLiteral("$SEMIBOLD_OFF()") : QString();
            double now = lineValue(line, current, currentKind);
            double before = comparing ? lineValue(line, remembered, rememberedKind) : 0.0;
            // A line with 0 on both sides is left out and uses no row. In comparison mode a value
            // on one side is enough, so an amount that has dropped to 0 stays visible.
            if (!(line.flag(TachoLine::ForceShow) || now != 0.0 || before != 0.0 || showAll))
                break;
            // The sign is turned before the difference is formed, so that difference and arrow fit
            // the amounts shown: 500 now and 300 before become -500 and -300, which gives -200 and
            // the arrow down.
            if (line.flag(TachoLine::ShowNegativ)) {
                now = -now;
                before = -before;
            }
            const EuroType diff = EuroType(now) - EuroType(before);
            const QString trend = diff > EuroType(0) ? kUp : diff < EuroType(0) ? kDown : QString();
            auto amount = [&](const EuroType& v, int p) { return TachoPageWriter::noWrap(on + money(v, p) + off); };
            page.label(QStringLiteral("label_sumline%1_text").arg(row), QString(), row, 0, textSpan,
                       on + line.text(TachoLine::Text) + off);
            if (comparing)
                page.label(QStringLiteral("label_gemerktval%1_text").arg(row), QStringLiteral("right"), row, 1, 0,
                           amount(EuroType(before), places));
            page.label(QStringLiteral("label_aktuellval%1_text").arg(row), QStringLiteral("right"), row, 2, 0,
                       amount(EuroType(now), places));
            if (comparing) {
                // The difference has 2 decimal places whatever the line's own setting, so a change
                // of 0.40 can be seen even where both amounts are shown without decimals.
                page.label(QStringLiteral("label_diffval%1_text").arg(row), QStringLiteral("right"), row, 3, 0,
                           amount(diff, 2));
                page.label(QStringLiteral("label_tendenz%1_text").arg(row), QStringLiteral("right"), row, 4, 0, trend);
            }
            ++row;
            break;
        }
        }
    }
    return page.finish();
}

} // namespace KLT
