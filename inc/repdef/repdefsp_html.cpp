// The summary boxes of five dialogs ("$HTMLAGBDIALOG" and the four child
// boxes) and the truncation macros "$TRUNCATETEXT" and "$TRUNCATEVAR" of the
// dialog handler. The boxes are templates of the engine's own macros; the
// engine reads the case data named in them when it expands the result.
#include "repdefsp.h"

#include <platform/core/varlist.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>

namespace {

const char* const kSource = "inc/repdef/repdefsp";

// Lines of a box, each indented and ended by a line feed.
class Box
{
public:
    void line(int indent, const QString& text) { m_text += QString(indent, QLatin1Char(' ')) + text + QLatin1Char('\n'); }
    const QString& text() const { return m_text; }

    void open(const QString& titleLine)
    {
        line(0, QStringLiteral("<table width=\"100%\">"));
        line(3, QStringLiteral("<tr>"));
        line(6, QStringLiteral("<td width=\"85%\">"));
        line(9, titleLine);
        line(6, QStringLiteral("</td>"));
        line(6, QStringLiteral("<td width=\"15%\">"));
        line(6, QStringLiteral("</td>"));
        line(3, QStringLiteral("</tr>"));
    }
    // A value row: label lines, then amount lines, each (indent, text).
    void row(const QList<QPair<int, QString>>& label, const QList<QPair<int, QString>>& amount)
    {
        line(3, QStringLiteral("<tr>"));
        line(6, QStringLiteral("<td width=\"85%\">"));
        for (const auto& l : label)
            line(l.first, l.second);
        line(6, QStringLiteral("</td>"));
        line(6, QStringLiteral("<td align=\"right\" valign=\"bottom\" width=\"15%\">"));
        for (const auto& l : amount)
            line(l.first, l.second);
        line(6, QStringLiteral("</td>"));
        line(3, QStringLiteral("</tr>"));
    }
    void close(const QString& linkLine)
    {
        line(3, QStringLiteral("<tr>"));
        line(6, QStringLiteral("<td colspan=\"2\" align=\"right\">"));
        line(9, linkLine);
        line(6, QStringLiteral("</td>"));
        line(3, QStringLiteral("</tr>"));
        line(0, QStringLiteral("</table>"));
    }

private:
    QString m_text;
};

using Lines = QList<QPair<int, QString>>;

// A field of child record N.
QString ki(const QString& n, const char* field)
{
    return QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{%1}\\%2").arg(n, QLatin1String(field));
}

// The frame shared by the four child boxes: a title, one value row and a link to the child's
// dialog.
QString childBox(const QString& n, const QString& topic, const Lines& label, const Lines& amount)
{
    Box box;
    // The title uses the first name if one is entered and the number otherwise, as in "Schulgeld
    // für das 2. Kind". The comparison with nothing after != tests for an empty value.
    box.open(QStringLiteral("<b>%1 für $IF(get(%2)!=;$GET(%2);das %3. Kind)</b>").arg(topic, ki(n, "ki1_Vorname"), n));
    box.row(label, amount);
    box.close(QStringLiteral("$DLGSUB(AA[M]\\KI0000\\KI0001{%1},<span style=\"white-space:nowrap\">zum Kind</span>)")
                  .arg(n));
    return box.text();
}

// The label chooses among three sentences with two nested $IF macros, and the amount cell repeats
// the tests the other way round. Both must change together: the amount may appear only beside the
// sentence that announces it.
QString ausbildung(const QString& n)
{
    const QString darf = ki(n, "ki1_darfAusbildungsfreibetrag");
    const QString sonder = ki(n, "ki1_SonderbedarfBerufsausbildung");
    return childBox(n, QStringLiteral("Ausbildungsfreibetrag"),
                    {{9, QStringLiteral("$IF(get(%1)==0;").arg(darf)},
                     {12, QStringLiteral("Die Voraussetzungen für die Gewährung eines Ausbildungsfreibetrags sind nicht erfüllt.;")},
                     {12, QStringLiteral("$IF(get(%1)==0;").arg(sonder)},
                     {15, QStringLiteral("Es ist kein zu berücksichtigender Ausbildungsfreibetrag vorhanden.;")},
                     {15, QStringLiteral("Der abzugsfähige Ausbildungsfreibetrag beträgt")},
                     {9, QStringLiteral("))")}},
                    {{9, QStringLiteral("$IF(get(%1)!=0 && get(%2)!=0;").arg(darf, sonder)},
                     {12, QStringLiteral("$GET(%1) $CUR").arg(sonder)},
                     {9, QStringLiteral(")")}});
}

// Built like ausbildung, with three values to test. A child without the Kinderfreibetrag gets the
// first sentence; a missing flag or an amount of 0 gets the second. Only if all three are non-zero
// do the third sentence and the amount appear.
QString schulgeld(const QString& n)
{
    const QString kfb = ki(n, "ki1_hatKinderfreibetrag");
    const QString hat = ki(n, "ki1_hatSchulgeld");
    const QString betrag = ki(n, "ki1_Schulgeld");
    return childBox(n, QStringLiteral("Schulgeld"),
                    {{9, QStringLiteral("$IF(get(%1)==0;").arg(kfb)},
                     {12, QStringLiteral("Die Voraussetzungen für einen Ansatz von Schulgeld sind nicht erfüllt.;")},
                     {12, QStringLiteral("$IF(get(%1)==0 || get(%2)==0;").arg(hat, betrag)},
                     {15, QStringLiteral("Es wurde kein Schulgeld gezahlt, das steuerlich anerkannt wird.;")},
                     {15, QStringLiteral("Die eingetragenen Aufwendungen betragen")},
                     {9, QStringLiteral("))")}},
                    {{9, QStringLiteral("$IF(get(%1)!=0 && get(%2)!=0 && get(%3)!=0;").arg(kfb, hat, betrag)},
                     {12, QStringLiteral("<nobr>$GET(%1) $CUR</nobr>").arg(betrag)},
                     {9, QStringLiteral(")")}});
}

// A single test decides here: a cost other than 0 gives the first sentence and the amount, 0 gives
// the second sentence and an empty amount cell.
QString kinderbetreuung(const QString& n)
{
    const QString kosten = ki(n, "ki1_Kinderbetreuungskosten");
    return childBox(n, QStringLiteral("Kinderbetreuungskosten"),
                    {{9, QStringLiteral("$IF(get(%1)!=0;").arg(kosten)},
                     {12, QStringLiteral("Die zu berücksichtigenden Kinderbetreuungskosten betragen;")},
                     {12, QStringLiteral("Es wurden keine zu berücksichtigenden Kinderbetreuungskosten erfasst.")},
                     {9, QStringLiteral(")")}},
                    {{9, QStringLiteral("$IF(get(%1)!=0;").arg(kosten)},
                     {12, QStringLiteral("$GET(%1) $CUR").arg(kosten)},
                     {9, QStringLiteral(")")}});
}

// Shows a period instead of a sum, so the value cell has no $CUR. The two tests a and b are built
// once and used in both cells, which keeps the sentence and the value in step.
QString entlastung(const QString& n)
{
    // True when the relief is not available: the first flag is 0 and at least one of the other
    // three is 0 as well. A set first flag is thus enough, and so are the other three together.
    const QString a = QStringLiteral("get(%1)==0 && (get(%2)==0 || get(%3)==0 || get(%4)==0)")
                          .arg(ki(n, "ki1_darfEntlastungsbetragAlleinerziehende"), ki(n, "ki1_istAlleinerziehender"),
                               ki(n, "ki1_KindHaushaltzuhoerig"), ki(n, "ki1_WohnungGemeldet"));
    const QString monate = ki(n, "ki1_EntlastungsbetragBeruecksichtigungsmonate");
    // Nothing follows the comparison on purpose: it tests whether the period is empty, not whether
    // it is 0. The semicolon or bracket added later ends the expression.
    const QString b = QStringLiteral("get(%1)==").arg(monate);
    return childBox(
        n, QStringLiteral("Entlastungsbetrag"),
        {{9, QStringLiteral("$IF(") + a + QLatin1Char(';')},
         {12, QStringLiteral("Die Voraussetzungen für einen Ansatz des Entlastungsbetrags sind nicht erfüllt.;")},
         {12, QStringLiteral("$IF(") + b + QLatin1Char(';')},
         {15, QStringLiteral("Es ist kein Berücksichtigungszeitraum für den Ansatz des Entlastungsbetrags vorhanden.;")},
         {15, QStringLiteral("Der Zeitraum für die Gewährung des Entlastungsbetrags umfasst")},
         {9, QStringLiteral("))")}},
        {{9, QStringLiteral("$IF(!(") + a + QStringLiteral(") && !(") + b + QStringLiteral(");")},
         {12, QStringLiteral("<span style=\"white-space:nowrap\">$GET(%1)</span>").arg(monate)},
         {9, QStringLiteral(")")}});
}

// The parameter reads t,p,d: the name for the title, the path of the record that holds the fields,
// and the dialog the link opens. Each entry of the table below becomes one row with the same
// pattern.
QString behinderung(const QString& parameter)
{
    QString t, rest, p, d;
    StringHelper::separateSave(parameter, QStringLiteral(","), t, rest);
    StringHelper::separateSave(rest, QStringLiteral(","), p, d);
    Box box;
    box.open(QStringLiteral("<b>Angaben zur Behinderung für %1</b>").arg(t));
    struct Row {
        QString field;
        const char* yes;
        const char* no;
    };
    const Row rows[] = {
        {QStringLiteral("aa2_AufteilungEhegattenAnteilPauschal[0]"), "Der Behinderten-Pauschbetrag beträgt",
         "Es wird kein Behinderten-Pauschbetrag gewährt."},
        {QStringLiteral("aa2_AufteilungEhegattenAnteilTatsaechlich[0]"),
         "Die tatsächlichen Kosten der Behinderung betragen",
         "Es wurden keine tatsächlichen Kosten der Behinderung erfasst."},
        {QStringLiteral("aa2_AufteilungEhegattenAnteilPrivatfahrten[0]"),
         "Die Aufwendungen für Privatfahrten bei Behinderung betragen",
         "Es wurden keine Privatfahrten bei Behinderung erfasst."},
        {p.contains(QLatin1String("Ki0001")) ? QStringLiteral("aa2_KindHinterbliebenenPauschbetrag[0]")
                                             : QStringLiteral("aa2_HinterbliebendePauschale"),
         "Es wird eine Hinterbliebenenpauschale gewährt in Höhe von",
         "Es wird keine Hinterbliebenenpauschale berücksichtigt."},
    };
    for (const Row& r : rows) {
        // The same test stands in both cells, so an amount appears only beside the "yes" sentence.
        const QString test = QStringLiteral("$IF(get(%1\\%2)!=0;").arg(p, r.field);
        // The sentences are plain char texts with umlauts and have to be decoded as UTF-8; a
        // Latin-1 conversion would garble them.
        box.row({{9, test}, {12, QString::fromUtf8(r.yes) + QLatin1Char(';')}, {12, QString::fromUtf8(r.no)},
                 {9, QStringLiteral(")")}},
                {{9, test}, {12, QStringLiteral("$GET(%1\\%2) $CUR").arg(p, r.field)}, {9, QStringLiteral(")")}});
    }
    QString link = QStringLiteral("zum Kind");
    // The link text depends on the exact dialog path: the taxpayer's and the spouse's dialogs have
    // their own wording, and every other path is taken for a child. The $des_ macros are expanded
    // by the engine along with the rest of the box.
    if (d == QLatin1String("AA[M]\\AA0001"))
        link = QStringLiteral("zu den persönlichen Daten $des_STEUERPFLICHTIGEN");
    else if (d == QLatin1String("AA[M]\\AA0006"))
        link = QStringLiteral("zu den persönlichen Daten $des_EHEPARTNERS");
    const QString blanks(9, QLatin1Char(' '));
    box.close(QStringLiteral("$DLGSUB(%1,<span style=\"white-space:nowrap\">").arg(d) + blanks + link + blanks
              + QStringLiteral("</span>)"));
    return box.text();
}

// The parameter reads text,length: "Steuererklärung,6" gives "Steuer". A text shorter than the
// length stays whole. A length that is no number or not above 0 is logged, and the text is shown
// uncut.
void truncateText(RepNode* node, const QString& parameter)
{
    if (parameter.isEmpty())
        return;
    // The text may come from an expansion: it is cut as shown and goes in
    // literally, so no cut macro is read again.
    QString text, lengthText;
    StringHelper::separate(kx_macroPlain(parameter), QStringLiteral(","), text, lengthText, false, 0);
    bool ok = false;
    const int length = lengthText.toInt(&ok, 10);
    if (!ok) {
        klt_logAssert(kSource, __LINE__,
                      QStringLiteral("TRUNCATETEXT: Längen-String %1 konnte nicht in Zahl umgewandelt werden.").arg(lengthText));
        node->setDestLiteral(text);
        return;
    }
    if (length <= 0) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("TRUNCATETEXT: Länge sollte > 0 sein."));
        node->setDestLiteral(text);
        return;
    }
    node->setDestLiteral(text.left(length));
}

// The parameter reads path,length,flag. Unlike truncateText, a bad length gives an empty text,
// since the only text at hand would be the path and not a value.
void truncateVar(RepNode* node, const QString& parameter)
{
    if (parameter.isEmpty())
        return;
    QString path, rest, lengthText, flagText;
    StringHelper::separate(parameter, QStringLiteral(","), path, rest, false, 0);
    StringHelper::separate(rest, QStringLiteral(","), lengthText, flagText, false, 0);
    const bool encode = flagText == QLatin1String("1");
    bool ok = false;
    const int length = lengthText.toInt(&ok, 10);
    if (!ok) {
        klt_logAssert(kSource, __LINE__,
                      QStringLiteral("$TRUNCATEVAR: Längen-String %1 konnte nicht in Zahl umgewandelt werden.").arg(lengthText));
        node->setDestLiteral(QString());
        return;
    }
    if (length <= 0) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("$TRUNCATEVAR: Länge sollte > 0 sein."));
        node->setDestLiteral(QString());
        return;
    }
    // The node's own data object comes first. Failing that, the object is looked up by the
    // context's path in the node's case, where an empty path means the case's root. If neither
    // yields one, the failure is logged and the destination stays as the caller cleared it.
    DatenBase* db = node->getDBPtr();
    parseStruct* ps = node->getPS();
    if (!db && ps) {
        if (DatenBase* root = GetSteuerPtr(projektIndexFromNode(node)))
            db = ps->getDBPath().isEmpty() ? root : root->GetDB(ps->getDBPath(), false, true, false, false);
    }
    if (!db) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("$TRUNCATEVAR: Kein Datenbase-Pointer."));
        return;
    }
    const Variable* var = db->getVar(path, QString(), false);
    if (!var) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("$TRUNCATEVAR: Variable nicht gefunden."));
        return;
    }
    // The cut comes before the encoding, so the length counts characters of the value and no
    // entity is split. The other way round, "A&B" would become "A&amp;B" and a length of 3 would
    // leave "A&a". The encoded text may therefore be longer than the length.
    QString text = var->toQString().left(length);
    // Encoding happens only with a context whose decoration is 0. Without a context the value goes
    // in unencoded, whatever the flag says.
    if (ps && ps->getDeco() == 0)
        text = StringHelper::encodeHtmlEntities(text, encode ? 1 : 0);
    // A value of the case: never read as macros.
    node->setDestLiteral(text);
}

} // namespace

// The boxes go in with setDest, because they are templates whose macros the engine still has to
// expand; the two truncation macros set their results literally themselves. The node must not be
// null, and its destination should be cleared before the call, as RepStrFuncSpDialog does. True
// means that the code is known, even if a truncation failed.
bool repdefSummaryDialog(RepNode* node, const QString& parameter)
{
    switch (node->getAction()) {
    case 6:
        node->setDest(behinderung(parameter));
        return true;
    case 8:
        node->setDest(ausbildung(parameter));
        return true;
    case 9:
        node->setDest(schulgeld(parameter));
        return true;
    case 10:
        node->setDest(kinderbetreuung(parameter));
        return true;
    case 11:
        node->setDest(entlastung(parameter));
        return true;
    case 12:
        truncateText(node, parameter);
        return true;
    case 13:
        truncateVar(node, parameter);
        return true;
    default:
        return false;
    }
}
