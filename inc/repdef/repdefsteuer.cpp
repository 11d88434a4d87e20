// The report macros of the tax computation: "$GETSTEUER" and its siblings,
// "$GETERSTATTUNG", "$GETVORAUSZAHLUNGHINT" and the assessment comparison row
// "$BESCHEIDPRUEFERLINE" (docs/taxcalc.md for the computation's variables).
#include "repdefsp.h"

#include <platform/core/datehelper.h>
#include <platform/core/eurotype.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elster/elsterbds.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <steuer/assfunc_steuer.h>

#include <QRegularExpression>

namespace {

const char* const kSource = "inc/repdef/repdefsp";

// Takes the line from the caller because __LINE__ expanded in here would name this helper each
// time. Callers do not count on it to stop them: they go on with the bad value sorted out by their
// own later checks.
void logAssert(int line, const QString& text)
{
    klt_logAssert(kSource, line, text);
}

// Reference year for "$GETSTEUER": offsets are counted back from it when the parse structure names
// no year, and the choice between the current computation, next year's and a kept result depends
// on it.
int programmSteuerjahr()
{
    return GlobalInst::instance().getSteuerjahr_4(0);
}

// Null when the index has no ZeigeSteuer, so each caller has to test the result before reading
// variables from it.
TSteuer* aktuelleBerechnung(const ProjektIndex& index)
{
    ZeigeSteuer* zs = index.getSteuerberechnungPtr();
    return zs ? zs->SteuerBerechnung(true) : nullptr;
}

// Text from the computation goes in as it is: escaped for the output style,
// never read as macros.
QString escapeFor(const QString& text, const parseStruct* ps)
{
    // Without a parse structure the text is treated as HTML; the macros below make the same
    // assumption.
    const int deco = ps ? ps->getDeco() : parseStruct::DECO_HTML;
    if (deco == parseStruct::DECO_HTML)
        return StringHelper::encodeHtmlEntities(text);
    if (deco == parseStruct::DECO_RTF) {
        QString out;
        for (const QChar ch : text) {
            // Backslash and braces are RTF syntax; an unescaped brace in a value would open or
            // close a group and upset the rest of the document.
            if (ch == QLatin1Char('\\') || ch == QLatin1Char('{') || ch == QLatin1Char('}'))
                out += QLatin1Char('\\') + QString(ch);
            else if (ch.unicode() > 127)
                out += QStringLiteral("\\u%1?").arg(int(qint16(ch.unicode())));
            else
                out += ch;
        }
        return out;
    }
    // Styles other than HTML and RTF get the text unchanged.
    return text;
}

// A value joined with the data path behind it: in RTF as hidden text after
// the value, elsewhere in brackets.
QString mitPfad(const QString& text, const QString& path, const parseStruct* ps)
{
    // The text must already be fit for the output style; only the path is escaped here, since a
    // data path may hold backslashes that RTF would read as control words.
    if (ps && ps->getDeco() == parseStruct::DECO_RTF)
        return text + QStringLiteral("{\\v ") + escapeFor(path, ps) + QLatin1Char('}');
    return text + QStringLiteral(" [") + path + QLatin1Char(']');
}

// The first value to report wins: once the state has left STATE_UNSET, later values do not change
// it. Nodes without a replacement are skipped.
void setzeZustand(RepNode* node, ReplaceDefBase::REPL_STATE state)
{
    if (ReplaceDefBase* repl = node->getRepl())
        if (repl->getState() == ReplaceDefBase::STATE_UNSET)
            repl->setState(state);
}

} // namespace

// Parameter is "name[,format[,context]]". The method settles the year, then the computation for
// that year, then the partial computation for the context, and at last reads the variable, formats
// it and records its sign as the state. An empty parameter leaves the node untouched.
void RepStrFuncSpGetSteuer(RepNode* node, const QString& parameter)
{
    if (parameter.isEmpty())
        return;
    const int code = node->getAction();
    // Action 3 asks for the remembered computation and is no year offset; the other codes count
    // years back. With year 2024, code 1 reads 2023.
    const int offset = code == 3 ? 0 : code;
    const ProjektIndex index = projektIndexFromNode(node);
    parseStruct* ps = node->getPS();
    QString name, rest, format, kontext;
    // Without a comma the whole parameter is the name; the same pattern then makes the remainder
    // the format when no context follows it.
    if (!StringHelper::separate(parameter, QStringLiteral(","), name, rest))
        name = parameter;
    if (!StringHelper::separate(rest, QStringLiteral(","), format, kontext))
        format = rest;
    name = name.trimmed();
    // -1 stands for the overall computation. An explicit context goes before the one in the parse
    // structure, and one that is not a number falls back to -1.
    int k = -1;
    if (kontext.trimmed().isEmpty()) {
        k = ps ? ps->getSteuerKontext() : -1;
    } else {
        bool ok = false;
        k = kontext.trimmed().toInt(&ok, 10);
        if (!ok)
            k = -1;
    }
    // Only logged: a context such as 7 fails the range test before the array access further down,
    // so the overall computation is read instead.
    if (k != -1 && (k < 0 || k >= 5))
        logAssert(__LINE__, QStringLiteral("index == -1 || ( index >= 0 && index < 5 )"));
    // A year of 0 in the parse structure means the program's year. The offset is taken off
    // afterwards: a structure set to 2025 with offset 1 gives 2024, which is still answered by the
    // live computation if 2024 is the program's year.
    const int jahr = (ps && ps->getSteuerJahr() ? ps->getSteuerJahr() : programmSteuerjahr()) - offset;
    if (jahr < 1989 || jahr > programmSteuerjahr() + 1)
        logAssert(__LINE__, QStringLiteral("Jahr %1 außerhalb von 1989 bis %2").arg(jahr).arg(programmSteuerjahr() + 1));
    TSteuer* t = nullptr;
    if (code == 3) {
        // The remembered computation is looked up for the active index, not for the node's; only
        // the substitute after it uses the node's own index.
        t = kx_getGemerkteSteuerberechnung(ProjektIndex::activeIndex());
        if (!t)
            t = aktuelleBerechnung(index);
    } else if (jahr == programmSteuerjahr()) {
        t = aktuelleBerechnung(index);
    } else if (jahr == programmSteuerjahr() + 1) {
        // Next year's figures hang on the current computation, so without a current one there is
        // no next one either.
        TSteuer* cur = aktuelleBerechnung(index);
        t = cur ? cur->naechstesJahr() : nullptr;
    }
    // Earlier years: only what the case keeps from a takeover (below).
    if (t && k >= 0 && k < 5) {
        // An empty slot keeps the overall computation. For context 0 that is accepted silently;
        // for 1 to 4 it is logged, provided there is no parse structure or its status has bit
        // 0x400 set.
        if (t->MultiSteuerPtr[std::size_t(k)])
            t = t->MultiSteuerPtr[std::size_t(k)];
        else if (k != 0 && (!ps || (ps->getStatus() & 0x400)))
            logAssert(__LINE__, QStringLiteral("st->MultiSteuerPtr[index] || ( index == 0 )"));
    }
    // No case open: nothing to read, and nothing inconsistent either.
    if (!t && offset == 0 && GetSteuerPtr(index))
        logAssert(__LINE__, QStringLiteral("st || jahrDelta Steuerzeiger darf höchstens in Vorjahren gleich Null sein"));
    // Has to come before the returns below: when no computation, kept result or variable is found,
    // they leave without writing to the node.
    node->clearDest();
    // An earlier year's result the case keeps from the takeover of that
    // year's case; nothing to read without one.
    if (!t && offset > 0) {
        // The context plays no part here; the kept result is found by year and name alone.
        const Variable* kept = kx_vorjahresergebnis(GetSteuerPtr(index), jahr, name);
        if (!kept)
            return;
        // Two decimals unless the format says otherwise, as for the live value further down.
        const int stellen = format.isEmpty() ? 2 : EuroType::calcNachkommastellen(format);
        const double x = kept->toDouble();
        node->setDestLiteral(EuroType(x).getText(stellen, 8));
        // Judged on the double and not on the formatted text, so 0.004 counts as positive even
        // when two decimals are shown.
        setzeZustand(node, x == 0 ? ReplaceDefBase::STATE_NULL
                                  : x > 0 ? ReplaceDefBase::STATE_POSITIV : ReplaceDefBase::STATE_NEGATIV);
        return;
    }
    if (!t)
        return;
    // The name may come straight from a report template, so an unknown one is expected here and is
    // handled below rather than taken for granted.
    Variable* v = t->getVar(name, QString(), false);
    if (!v) {
        // While a template is being checked the error goes to the parse structure; otherwise it is
        // logged. Either way the node stays cleared.
        if (ps && ps->isCheckError())
            ps->makeError(nullptr, name, QStringLiteral("Steuervariable nicht gefunden (RepStrFuncSpGetSteuer)"));
        else
            logAssert(__LINE__, QStringLiteral("var Steuervariable %1 nicht gefunden (RepStrFuncSpGetSteuer)").arg(name));
        return;
    }
    // Stays empty for HTML, without a parse structure or when the EST_MODUL module is not active;
    // the value then goes out without a path.
    QString link;
    if (ps && ps->getDeco() != parseStruct::DECO_HTML && KLT::Project::isModiActive(EST_MODUL))
        link = kx_mapSteuerVar2DataPath(name);
    QString text;
    const int typ = v->getTyp();
    // Money is held as EuroType; it is a number like the double type.
    if (typ == DatenTyp::DOUBLE_TYPE || typ == DatenTyp::EURO_TYPE || typ == DatenTyp::INT_TYPE) {
        const double x = v->toDouble();
        const int stellen = format.isEmpty() ? 2 : EuroType::calcNachkommastellen(format);
        text = EuroType(x).getText(stellen, 8);
        setzeZustand(node, x == 0 ? ReplaceDefBase::STATE_NULL
                                  : x > 0 ? ReplaceDefBase::STATE_POSITIV : ReplaceDefBase::STATE_NEGATIV);
    } else {
        // Text has no sign, so its state is only ever STATE_NULL for an empty value or
        // STATE_POSITIV.
        text = escapeFor(v->toQString(), ps);
        setzeZustand(node, v->isEmptyValue() ? ReplaceDefBase::STATE_NULL : ReplaceDefBase::STATE_POSITIV);
    }
    // An empty text gets no path: a lone path would look like a value and would hide the empty
    // result from the check below.
    if (!link.isEmpty() && !text.isEmpty())
        text = mitPfad(text, link, ps);
    node->setDestLiteral(text);
    // Dates and strings may well be empty; for the other types an empty text is logged as a sign
    // that the template needs an alternative.
    if (text.isEmpty() && !kx_isLogFile() && typ != DatenTyp::DATE_TYPE && typ != DatenTyp::ZSTRING_TYPE
        && typ != DatenTyp::QSTRING_TYPE)
        logAssert(__LINE__, QStringLiteral("Steuervariable %1 liefert einen Leerstring! Alternativtext?").arg(name));
}

// Writes a label and an amount, "Erstattung" or "Nachzahlung", and always produces text: with no
// computation the amount is 0 and the label "Erstattung".
void RepStrFuncSpGetErstattung(RepNode* node, const QString&)
{
    const ProjektIndex index = projektIndexFromNode(node);
    TSteuer* t = nullptr;
    // Any value of this option other than 0 keeps the computation from being fetched, and the
    // macro then shows a refund of 0.
    if (kxOptionsGlobal::getOptionData(QStringLiteral("performanceSteuerberechnung"), QStringLiteral("Private")).toInt() == 0)
        t = aktuelleBerechnung(index);
    const QString var = QStringLiteral("ZahlungErstattungAbschlusszahlung");
    // Held in whole cents, so that adding two assessments is exact: -12000 in slot 3 and 5000 in
    // slot 4 give -7000, a "Nachzahlung" of 70 euros.
    qint64 betrag = 0;
    if (t) {
        // The computation answers for the assessment kind chosen: the joint
        // one, or the sum of the two separate ones.
        if (!t->MultiSteuerPtr[0])
            betrag = t->euro(var).cents();
        else if (t->Grunddaten().getVeranlagungsart() == 2)
            betrag = t->MultiSteuerPtr[0]->euro(var).cents();
        else if (t->Grunddaten().getVeranlagungsart() == 4 && t->Grunddaten().getBesondereVeranlagungMoeglich()
                 && t->MultiSteuerPtr[3] && t->MultiSteuerPtr[4])
            betrag = t->MultiSteuerPtr[3]->euro(var).cents() + t->MultiSteuerPtr[4]->euro(var).cents();
        else
            betrag = t->euro(var).cents();
    }
    // The label carries the sign, so the amount is negated and printed as positive. Zero counts as
    // "Erstattung".
    if (betrag < 0) {
        node->setDest(QStringLiteral("Nachzahlung "));
        node->addDestLiteral(moneyText(EuroType::fromCents(-betrag)));
    } else {
        node->setDest(QStringLiteral("Erstattung "));
        node->addDestLiteral(moneyText(EuroType::fromCents(betrag)));
    }
}

// Builds an HTML passage on next year's prepayments: introduction, example table with one row per
// instalment still to come, closing remark. Today's date decides the number of rows and which
// variables supply the amounts. Without a computation the node is left as it was.
void RepStrFuncSpVorauszahlungHint(RepNode* node, const QString&)
{
    parseStruct* ps = node->getPS();
    const ProjektIndex index = projektIndexFromNode(node);
    TSteuer* t = aktuelleBerechnung(index);
    if (!t) {
        // No computation is normal while no case is open; it is logged only when there is one.
        if (GetSteuerPtr(index))
            logAssert(__LINE__, QStringLiteral("st"));
        return;
    }
    // Must run before the lambdas below, which copy the pointer: a later switch to the partial
    // computation would not reach them.
    if (ps) {
        const int k = ps->getSteuerKontext();
        if (k < -1 || k > 4)
            logAssert(__LINE__, QStringLiteral("index == -1 || ( index >= 0 && index < 5 )"));
        else if (k >= 0 && t->MultiSteuerPtr[std::size_t(k)])
            t = t->MultiSteuerPtr[std::size_t(k)];
    }
    // A missing variable reads as 0.0; the optional flag lets the caller tell it from a real zero.
    auto zahl = [t](const QString& name, bool* da = nullptr) {
        Variable* v = t->getVar(name, QString(), false);
        if (da)
            *da = v != nullptr;
        return v ? v->toDouble() : 0.0;
    };
    // Decides whether the table gets a church tax column. One positive month count or one church
    // tax amount other than zero is enough; variables the computation lacks do not count.
    bool kirche = false;
    for (const char* n : {"KiSt\\KIST_Monatszahl[0]", "KiSt\\KIST_Monatszahl[1]"}) {
        Variable* v = t->getVar(QString::fromLatin1(n), QString(), false);
        if (v && v->toInt() > 0)
            kirche = true;
    }
    for (const char* n : {"KirchgeldLautTabelle", "KIStLautTabelle", "KIStLautTabelleNachPar32d", "GemeinsameKirchensteuer",
                          "GemeinsameEinbehalteneKirchensteuer", "GemeinsameVorauszahlungenKISt"}) {
        bool da = false;
        if (zahl(QString::fromLatin1(n), &da) != 0.0 && da)
            kirche = true;
    }
    const int y1 = GlobalInst::instance().getSteuerjahr_4(1);
    const zDate heute = DateHelper::today();
    const zDate d1 = DateHelper::fromDMYtoDate(3, 3, y1), d2 = DateHelper::fromDMYtoDate(3, 6, y1),
                d3 = DateHelper::fromDMYtoDate(3, 9, y1), d4 = DateHelper::fromDMYtoDate(3, 12, y1),
                ende = DateHelper::fromDMYtoDate(31, 12, y1);
    // n is the number of instalments left. On 15 April the first date has passed and 3 June has
    // not, so n is 3 and the amounts come from "Quartal2Vorauszahlung". The comparisons are
    // strict: on 3 March itself the first quarter is already out. From 3 December on, a single
    // special prepayment takes their place.
    int n = 1;
    bool sonder = false;
    QString quelle;
    if (heute < d1) { n = 4; quelle = QStringLiteral("Quartal1Vorauszahlung"); }
    else if (heute < d2) { n = 3; quelle = QStringLiteral("Quartal2Vorauszahlung"); }
    else if (heute < d3) { n = 2; quelle = QStringLiteral("Quartal3Vorauszahlung"); }
    else if (heute < d4) { n = 1; quelle = QStringLiteral("Quartal4Vorauszahlung"); }
    else { sonder = true; quelle = QStringLiteral("BemessungsgrundlageVorauszahlung"); }
    // Prefix for the three amounts, completed by the tax:
    // "EStVorausberechnung\Quartal2VorauszahlungESt", for example. The same amounts are printed in
    // each row.
    const QString pre = QStringLiteral("EStVorausberechnung\\") + quelle;
    const EuroType est(zahl(pre + QStringLiteral("ESt")));
    const EuroType kist(zahl(pre + QStringLiteral("KiSt")));
    const EuroType solz(zahl(pre + QStringLiteral("Solz")));
    const EuroType summe = est + kist + solz;
    // Due date of quarter 1 to 4 as the computation gives it, not the limit dates above; empty if
    // the variable is missing.
    auto datum = [t](int q) {
        Variable* v = t->getVar(QStringLiteral("EStVorausberechnung\\Quartal%1VorauszahlungDatum").arg(q), QString(), false);
        return v ? v->value().toZDate().getString(QStringLiteral("dd.mm.yyyy")) : QString();
    };
    const bool business = GlobalInst::instance().isBusinessVersion();
    QString h;
    // The lone %2 is filled properly, since QString::arg replaces the lowest-numbered marker
    // present. $Y(1) is left for the macro expansion.
    h += QStringLiteral("<p>Es kann sein, dass Steuervorauszahlungen für $Y(1) %2. ")
             .arg(business ? QStringLiteral("geleistet werden müssen") : QStringLiteral("auf Sie zukommen"));
    h += QStringLiteral("Ob Vorauszahlungen festgesetzt werden und die tatsächliche Höhe bestimmt %1 Sachbearbeiter im Finanzamt. ")
             .arg(business ? QStringLiteral("der") : QStringLiteral("Ihr"));
    h += QStringLiteral("Der Betrag wird auf die verbleibenden Quartale des Jahres $Y(1) aufgeteilt.</p>");
    h += QStringLiteral("<p><b>Rechenbeispiel:</b></p>");
    if (!sonder)
        h += (business ? QStringLiteral("<p>Wenn der Steuerbescheid vor dem %1 kommt, sind folgende Vorauszahlungen zu erwarten.<br/>")
                       : QStringLiteral("<p>Wenn Sie den Steuerbescheid vor dem %1 erhalten, könnten Sie folgende Vorauszahlungen erwarten.<br/>"))
                 .arg(datum(5 - n));
    else
        h += QStringLiteral("<p>Da das Jahr $Y(1) schon %1vorbei ist, kann eine Sondervorauszahlung fällig werden.<br/>")
                 .arg(heute <= ende ? QStringLiteral("fast ") : QString());
    h += QStringLiteral("(Falls schon Vorauszahlungen für $Y(1) festgesetzt wurden, sind diese in der Rechnung nicht berücksichtigt.)</p>");
    h += QStringLiteral("<table>");
    h += QStringLiteral("<tr><td style=\"padding-right:10px;padding-top:10px;\"><b>Vorauszahlung für $Y(1)</b></td>");
    h += QStringLiteral("<td style=\"padding-right:10px;padding-top:10px;text-align:right;\"><b>Einkommen&shy;steuer</b></td>");
    if (kirche)
        h += QStringLiteral("<td style=\"padding-right:10px;padding-top:10px;text-align:right;\"><b>Kirchen&shy;steuer</b></td>");
    h += QStringLiteral("<td style=\"padding-right:20px;padding-top:10px;text-align:right;\"><b>Solidaritäts&shy;zuschlag</b></td>");
    h += QStringLiteral("<td style=\"text-align:right;padding-top:10px;\"><b>Summe</b></td></tr>");
    const QString zelle = QStringLiteral("<td style=\"text-align:right;padding-right:10px;\"><span style=\"whitespace-nowrap\">%1</span></td>");
    // Row i stands for quarter i + 4 - n: with n = 3 the rows are quarters 2, 3 and 4. The
    // introduction names the first of them, 5 - n.
    for (int i = 1; i <= n; ++i) {
        h += QStringLiteral("<tr>");
        h += QStringLiteral("<td><span style=\"whitespace-nowrap\">%1</span></td>")
                 .arg(sonder ? QStringLiteral("Sondervorauszahlung") : QStringLiteral("zum %1").arg(datum(i + 4 - n)));
        h += zelle.arg(moneyText(est));
        if (kirche)
            h += zelle.arg(moneyText(kist));
        h += QStringLiteral("<td style=\"text-align:right;padding-right:20px;\"><span style=\"whitespace-nowrap\">%1</span></td>")
                 .arg(moneyText(solz));
        h += QStringLiteral("<td style=\"text-align:right;\"><span style=\"whitespace-nowrap\">%1</span></td>").arg(moneyText(summe));
        h += QStringLiteral("</tr>");
    }
    h += QStringLiteral("</table>");
    // Before 3 September at least two instalments are left, so a later notice really means fewer
    // of them; after that the sentence would not hold.
    if (heute < d3)
        h += QStringLiteral("<p>Kommt der Bescheid später, %1weniger Raten mit höheren Beträgen.</p>")
                 .arg(business ? QStringLiteral("sind es ") : QStringLiteral("zahlen Sie "));
    // Not setDestLiteral: the passage still contains $Y(1), which has to be expanded.
    node->setDest(h);
}

// Produces one table row: label, assessed amount, computed amount, difference and arrow. Fields
// are found by position: 0 label, 1 expression for the computed amount, 2 assessment names
// separated by "|", 3 mode, 4 rounding, 5 decimals, 8 change of sign, 9 whether more is better.
void RepStrFuncSpBescheidPrueferLine(RepNode* node, const QString& parameter)
{
    if (parameter.isEmpty())
        return;
    QString f[10];
    QString rest = parameter;
    // Nine splits at most, so the tenth field keeps whatever remains, commas included. If the
    // parameter ends early, the fields after it stay empty.
    for (int i = 0; i < 9; ++i) {
        QString vor, nach;
        if (StringHelper::separateSave(rest, QStringLiteral(","), vor, nach)) {
            f[i] = vor;
            rest = nach;
        } else {
            f[i] = rest;
            rest.clear();
        }
    }
    f[9] = rest;
    const QString& label = f[0];
    const QString& modus = f[3];
    const QString& rundung = f[4];
    const int stellen = f[5].trimmed().toInt();
    parseStruct* ps = node->getPS();
    auto wert = [ps](const QString& expression) {
        int typ = 0;
        return EuroType(kx_macroPlain(kx_execute(expression, ps, typ, true)).toDouble());
    };
    EuroType r = wert(f[1]);
    QStringList namen;
    QString liste = f[2];
    // The limit of 100 names bounds the loop whatever the parameter holds.
    while (!liste.isEmpty() && namen.size() < 100) {
        QString vor, nach;
        if (StringHelper::separate(liste, QStringLiteral("|"), vor, nach)) {
            namen << vor;
            liste = nach;
        } else {
            namen << liste;
            liste.clear();
        }
    }
    // Goes through the expression evaluator like the computed amount, so both sides of the
    // comparison are obtained in the same way.
    auto bescheid = [&wert](const QString& name) { return wert(QStringLiteral("getBescheid(") + name + QLatin1Char(')')); };
    EuroType a = EuroType::fromCents(0);
    // SUB takes the later names from the first: 500|100|50 gives 350, where the other branch gives
    // 650. With a blank first name there is nothing to subtract from, and the names are added up
    // instead.
    if (modus == QLatin1String("SUB") && !namen.isEmpty() && !namen.first().trimmed().isEmpty()) {
        a = bescheid(namen.first());
        for (int i = 1; i < namen.size(); ++i)
            if (!namen.at(i).trimmed().isEmpty())
                a = a - bescheid(namen.at(i));
    } else {
        // The sum of every name that is not empty, the first included, so
        // that a row of one field compares against that field.
        for (const QString& n : namen)
            if (!n.trimmed().isEmpty())
                a = a + bescheid(n);
    }
    auto runde = [&rundung, stellen](const EuroType& e) {
        if (rundung == QLatin1String("auf"))
            return e.RundenAuf(stellen);
        if (rundung == QLatin1String("ab"))
            return e.RundenAb(stellen);
        return e.Runden(stellen);
    };
    // Both sides are rounded before the difference is taken, so that the row adds up as printed:
    // 100.60 and 100.40 rounded to 101 and 100 show a difference of 1, not 0.20.
    r = runde(r);
    a = runde(a);
    // Comes after the rounding, so "auf" and "ab" act on the original sign. Negating both sides
    // also turns the difference round: 500 against 400 is +100 before and -100 after, which swaps
    // green and red.
    if (f[8] == QLatin1String("true")) {
        r = EuroType::fromCents(-r.cents());
        a = EuroType::fromCents(-a.cents());
    }
    const EuroType d = a - r;
    const bool aufwaerts = f[9] == QLatin1String("true");
    // No difference is yellow. Otherwise green means the difference points the wanted way: +50
    // with field 9 "true", or -50 without it; the opposite cases are red.
    enum { Gruen, Gelb, Rot } pfeil = d.cents() == 0 ? Gelb : ((d.cents() > 0) == aufwaerts ? Gruen : Rot);
    const bool html = !ps || ps->getDeco() == parseStruct::DECO_HTML;
    QString pfeilText;
    if (html) {
        pfeilText = pfeil == Gruen ? QStringLiteral("$IMAGE(STEUERSCH_PFEILE_GRUEN)")
                                   : pfeil == Gelb ? QStringLiteral("$IMAGE(STEUERSCH_PFEILE_GELB)")
                                                   : QStringLiteral("$IMAGE(STEUERSCH_PFEILE_ROT)");
    } else {
        // The literals are split after the hex escapes because C++ lets an escape swallow every
        // hex digit that follows: "\x0c4" would be read as one number, not as a control byte and a
        // "4".
        static const QByteArray gruen("\x0c" "0" "\x0c" "s18" "\x08" "\x0c" "4 y " "\x0c" "0" "\x08" "0" "\x0c" "0" "\x0c" "s18");
        auto farbig = [](const char* rot, const char* gruenAnteil, const char* zeichen) {
            QByteArray b("\x0c" "0" "\x0c" "s20" "\x08");
            b += "\x09" + QByteArray(rot) + "\x09" + QByteArray(gruenAnteil) + "\x09" "extblue0";
            b += "\x0c" "4 " + QByteArray(zeichen) + " " "\x0c" "0";
            b += "\x09" "extred0" "\x09" "extgreen0" "\x09" "extblue0";
            b += "\x08" "0" "\x0c" "0" "\x0c" "s18";
            return b;
        };
        const QByteArray bytes = pfeil == Gruen ? gruen
            : pfeil == Gelb ? farbig("extred0", "extgreen150", "\xc3\xbe")
                            : farbig("extred200", "extgreen0", "\xc3\xbd");
        // Latin-1 maps each byte to the character of the same number, so the control bytes and
        // both bytes of the symbol survive one by one; decoding as UTF-8 would merge the last two.
        pfeilText = QString::fromLatin1(bytes);
    }
    const QString ta = a.getText(stellen, 12), tr = r.getText(stellen, 12), td = d.getText(stellen, 12);
    QString zeile;
    if (html)
        zeile = QStringLiteral("<tr><td>") + label + QStringLiteral("</td><td class=\"rechts\">") + ta
            + QStringLiteral("</td><td class=\"rechts\">") + tr + QStringLiteral("</td><td class=\"rechts\">") + td
            + QStringLiteral("</td><td>") + pfeilText + QStringLiteral("</td>");
    else
        zeile = label + QStringLiteral("\\tab") + ta + QStringLiteral("\\tab") + tr + QStringLiteral("\\tab") + td
            + QStringLiteral("\\tab") + pfeilText;
    // Not literal, because the HTML arrow is an $IMAGE macro that is still to be expanded.
    node->setDest(zeile);
}

// The action picks the task: 0 reads one value of the assessment, 1 normalises a number given as
// the parameter, 2 returns the explanatory texts. Other actions or an empty parameter leave the
// node untouched.
void RepStrFuncSpGetBescheid(RepNode* node, const QString& parameter)
{
    const int action = node->getAction();
    if (action < 0 || action > 2 || parameter.isEmpty())
        return;
    if (action == 1) {
        // An assessment number reduced to letters and digits.
        static const QRegularExpression nonAlnum(QStringLiteral("[^A-Za-z0-9]"));
        static const QRegularExpression leadingZeros(QStringLiteral("^0+"));
        QString text = parameter;
        // Separators go first, so that zeros behind them become leading ones: "00-0123/A" turns
        // into "000123A" and then "123A". The other way round "0123A" would be left.
        text.remove(nonAlnum);
        text.remove(leadingZeros);
        node->setDestLiteral(text);
        return;
    }
    QString first, rest, second, kontext;
    if (!StringHelper::separate(parameter, QStringLiteral(","), first, rest))
        first = parameter;
    if (!StringHelper::separate(rest, QStringLiteral(","), second, kontext))
        second = rest;
    node->clearDest();
    if (!kontext.trimmed().isEmpty()) {
        const int k = kontext.trimmed().toInt();
        if (k != -1 && (k < 0 || k >= 5))
            logAssert(__LINE__, QStringLiteral("index == -1 || ( index >= 0 && index < 5 )"));
    }
    parseStruct* ps = node->getPS();
    // An explicit context replaces the one from the parse structure.
    int index = ps ? ps->getSteuerKontext() : -1;
    if (!kontext.trimmed().isEmpty())
        index = kontext.trimmed().toInt();
    if (index != -1 && (index < 0 || index >= 5))
        logAssert(__LINE__, QStringLiteral("index == -1 || ( index >= 0 && index < 5 )"));
    ElsterBDS bds;
    // Contexts 2 and 4 select index 1; all others, -1 included, select 0. If there is no
    // assessment the node stays cleared, whereas an unknown value in an existing one yields
    // numericResult_0.
    if (!AssiSteuer::currentBescheid(projektIndexFromNode(node), index == 2 || index == 4 ? 1 : 0, bds))
        return;
    if (action == 2) {
        // The tax office's texts go in literally, separated for the style.
        const QStringList texte = bds.getErlaeuterungen();
        QString joined;
        for (int i = 0; i < texte.size(); ++i) {
            // Escaped text by text before the separators are added; escaping the joined string
            // would spoil the markup between the texts.
            joined += escapeFor(texte.at(i), ps);
            // No separator after the last text, and none at all without a parse structure.
            if (!ps || i + 1 == texte.size())
                continue;
            switch (ps->getDeco()) {
            case parseStruct::DECO_HTML: joined += QStringLiteral("<br>"); break;
            case 1:
                // A text ending in a full stop closes the table row and opens a new one; otherwise
                // only the line breaks. simplified() drops trailing blanks, so "Ende. " counts as
                // well. The braces balance only if the macro itself stands inside an open group.
                joined += joined.simplified().endsWith(QLatin1Char('.')) ? QStringLiteral("}\\tablerow{\\tab ")
                                                                         : QStringLiteral("\\line ");
                break;
            case 2: joined += QLatin1Char('\n'); break;
            default: logAssert(__LINE__, QStringLiteral("unbekanntes Format")); break;
            }
        }
        node->setDestLiteral(joined);
        return;
    }
    QString head, tail;
    Varlist::SeparatePath(first, head, tail, QLatin1Char('.'), false);
    // Names with a further part behind the dot are not resolved here: they are reported like an
    // unknown variable and give numericResult_0.
    if (!tail.isEmpty()) {
        if (ps && ps->isCheckError())
            ps->makeError(nullptr, tail, QStringLiteral("Bescheidvariable nicht gefunden (RepStrFuncSpGetBescheid)"));
        else
            logAssert(__LINE__, QStringLiteral("Bescheidvariable %1 nicht gefunden (RepStrFuncSpGetBescheid)").arg(tail));
        node->setDestLiteral(kxParserfunction::numericResult_0);
        return;
    }
    const QVariant value = bds.getRecordValue(first);
    if (!value.isValid()) {
        node->setDestLiteral(kxParserfunction::numericResult_0);
        return;
    }
    const QString format = second.trimmed().toLower();
    QString text;
    // "wert" is the plain form: numbers come without the grouping asked for below, and a date in
    // Qt's ISO form, 2024-05-03 instead of 03.05.2024.
    if (format == QLatin1String("wert")) {
        text = value.type() == QVariant::Double ? StringHelper::getNumWithFlags(value.toDouble(), 2) : value.toString();
    } else {
        // The format "datum" only adds this check; the output below follows the type of the value,
        // so a mismatch is logged and the value is still shown.
        if (format == QLatin1String("datum") && value.type() != QVariant::Date)
            logAssert(__LINE__, QStringLiteral("getBescheid - Bescheidnummer %1 - Wert \"%2\" passt nicht zum Format \"%3\"")
                                    .arg(first, value.toString(), QString::fromLatin1(value.typeName())));
        if (value.type() == QVariant::Double)
            text = EuroType(value.toDouble()).getText(2, EuroType::Grouping);
        else if (value.type() == QVariant::Date)
            text = value.toDate().toString(QStringLiteral("dd.MM.yyyy"));
        else
            text = value.toString();
    }
    node->setDestLiteral(value.type() == QVariant::String ? escapeFor(text, ps) : text);
    // Marks that a value was found, whatever its sign: zero and negative amounts also give
    // STATE_POSITIV. The returns above leave the state unset.
    if (ReplaceDefBase* table = node->getRepl(); table && table->getState() == ReplaceDefBase::STATE_UNSET)
        table->setState(ReplaceDefBase::STATE_POSITIV);
}
