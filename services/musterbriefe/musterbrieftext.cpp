/*
 * Builds the RTF body of a letter from database rows and turns such RTF into HTML. letterText is
 * the shared core: it walks the rows of one letter, takes built-in blocks for some include numbers
 * and calls itself for the rest. getMusterbriefText runs it without facts and keeps the bracketed
 * placeholders; filledLetterText runs it with facts and then replaces placeholders in the finished
 * text. Those replacements look for exact wording, so the letters in the table, the built-in
 * blocks and the search strings here have to change together.
 */
#include "musterbrieftext.h"

#include <platform/core/modeyears.h>
#include <platform/core/project.h>
#include <platform/system/log.h>

#include <QList>
#include <QPair>
#include <QRegularExpression>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace Musterbriefe {

QString signatureName()
{
    return QStringLiteral("Erika Beispiel");
}

namespace {
// The sample names the year of the program's income-tax return.
int sampleYear()
{
    return ModeYears::of(EST);
}
} // namespace

// The block ends with a line feed, as a plain row does, so letterText can append either in the
// same way. A null text is allowed and turns the call into a mere test whether the number has a
// block.
bool builtInBlock(int number, QString* text)
{
    QString block;
    switch (number) {
    case 80:
        block = QStringLiteral("\\b [Steuernummer]\\par\\b0") + QStringLiteral("\\b [Steuer-Identifikationsnummer]\\par\\b0");
        break;
    case 100:
        block = QStringLiteral("\\par\\par Sehr geehrte Damen und Herren,\\par");
        break;
    // The assessment is dated in the year after the tax year: a sampleYear of 2024 gives "[2024]
    // vom [1.1.2025]".
    case 105:
        block = QStringLiteral("\\par gegen den Einkommensteuerbescheid und Bescheid über den Solidaritätszuschlag für "
                               "[%1] vom [1.1.%2] lege ich Einspruch ein.\\par\\par")
                    .arg(sampleYear())
                    .arg(sampleYear() + 1);
        break;
    case 110:
        block = QStringLiteral("\\par Mit freundlichen Grüßen\\par\\par\\par\\par\\cf1 ") + signatureName()
                + QStringLiteral("\\cf0");
        break;
    case 140:
        block = QStringLiteral("\\par [Gleichzeitig beantrage ich die Aussetzung der Vollziehung des angefochtenen "
                               "Steuerbescheides in Höhe des strittigen Betrages.]\\par");
        break;
    case 160:
        block = QStringLiteral("\\par [Zeitgleich beantrage ich Wiedereinsetzung in den vorigen Stand, weil ich "
                               "schuldlos verhindert war, den Einspruch fristgerecht einzulegen.\\par\\par ")
                + QStringLiteral("Begründung:\\par\\par z. B. Krankenhausaufenthalt, beruflich bedingte Abwesenheit, "
                                 "schwere Krankheit, etc.]\\par");
        break;
    default:
        return false;
    }
    if (text)
        *text = block + QLatin1Char('\n');
    return true;
}

// Every closing bracket is removed and the rest must be wholly numeric: "$INCLUDE( 80 )" gives 80,
// while "$INCLUDE(80) x" leaves "80 x" and gives 0. letterText looks 0 up like any other letter
// number.
int includedNumber(const QString& row)
{
    QString rest = row;
    rest.remove(QStringLiteral("$INCLUDE(")).remove(QLatin1Char(')'));
    bool ok = false;
    const int number = rest.trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

namespace {

// RTF-safe text of a value from the case.
QString rtf(const QString& value)
{
    QString out = value;
    // The backslash has to be doubled first; done last, it would also double the backslashes just
    // put before the braces. Line breaks pass unchanged, which is why filledLetterText splits the
    // user's reasons into paragraphs before calling this.
    out.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('{'), QStringLiteral("\\{"))
        .replace(QLatin1Char('}'), QStringLiteral("\\}"));
    return out;
}

// The built-in blocks filled from the case; the optional requests (140, 160)
// are left out of a filled letter.
bool filledBlock(int number, const BriefAngaben& a, QString* text)
{
    // True means "handled", even when nothing but a line feed comes out, as for 140. Returning
    // false there would make letterText fall back to the bracketed sample block.
    QString block;
    switch (number) {
    case 80:
        if (!a.steuernummer.isEmpty())
            block += QStringLiteral("\\b Steuernummer: ") + rtf(a.steuernummer) + QStringLiteral("\\par\\b0");
        for (const QString& idnr : a.idnr)
            block += QStringLiteral("\\b IdNr.: ") + rtf(idnr) + QStringLiteral("\\par\\b0");
        break;
    case 105:
        // One arg call takes all three values and replaces the markers in a single pass, so a "%1"
        // inside a value is not mistaken for a marker.
        block = QStringLiteral("\\par gegen den Einkommensteuerbescheid und Bescheid über den Solidaritätszuschlag für "
                               "%1 vom %2 %3 Einspruch ein.\\par\\par")
                    .arg(a.jahr.isEmpty() ? QStringLiteral("[Jahr]") : rtf(a.jahr),
                         a.bescheiddatum.isEmpty() ? QStringLiteral("[Datum des Bescheides]") : rtf(a.bescheiddatum),
                         a.zusammen ? QStringLiteral("legen wir") : QStringLiteral("lege ich"));
        break;
    case 110:
        block = QStringLiteral("\\par Mit freundlichen Grüßen\\par\\par\\par\\par ")
                + (a.namen.isEmpty() ? QStringLiteral("[Vorname Name]") : rtf(a.namen.join(QStringLiteral(" und "))));
        break;
    case 140:
        // The suspension is asked for in the assessment check, not here.
        break;
    case 160:
        // The late objection's request stands; its grounds are the user's to write.
        block = (a.zusammen ? QStringLiteral("\\par Zeitgleich beantragen wir Wiedereinsetzung in den vorigen Stand, weil wir "
                                             "schuldlos verhindert waren, den Einspruch fristgerecht einzulegen.\\par\\par ")
                            : QStringLiteral("\\par Zeitgleich beantrage ich Wiedereinsetzung in den vorigen Stand, weil ich "
                                             "schuldlos verhindert war, den Einspruch fristgerecht einzulegen.\\par\\par "))
                + QStringLiteral("Begründung:\\par\\par [z. B. Krankenhausaufenthalt, beruflich bedingte Abwesenheit, "
                                 "schwere Krankheit, etc.]\\par");
        break;
    default:
        return false;
    }
    if (text)
        *text = block + QLatin1Char('\n');
    return true;
}

// With facts, the rows for a joint assessment only when it is joint and the
// built-in blocks filled from the facts; without, the sample as it stands.
QString letterText(QSqlDatabase* db, int nr, QSet<int>& inProgress, const BriefAngaben* facts)
{
    // The check runs at every level of the recursion, so these letters also give nothing when
    // another letter includes them.
    if (nr == 1 || nr == 10 || nr == 50 || nr == 70)
        return QString();
    if (!db || !db->isOpen())
        return QString();
    // inProgress holds the letters on the current path of includes, not all letters met so far. A
    // letter may therefore be included twice side by side, but in a chain from 20 to 30 and back
    // to 20 the second 20 yields an empty text and the recursion ends.
    if (inProgress.contains(nr)) {
        kx_logWarning(QStringLiteral("Musterbrief %1 schließt sich selbst ein; die Wiederholung wird übergangen.").arg(nr));
        return QString();
    }
    inProgress.insert(nr);

    QSqlQuery query(*db);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral("SELECT Condition, Brief FROM Musterbriefe WHERE (ID=?) ORDER BY Nr"));
    query.addBindValue(nr);
    QString text;
    if (!query.exec()) {
        kx_logWarning(QStringLiteral("Musterbrief %1 nicht zu lesen: %2").arg(nr).arg(query.lastError().text()));
    } else {
        // QSqlRecord::indexOf ignores case, so "condition" finds the column selected as Condition.
        const int conditionColumn = query.record().indexOf(QStringLiteral("condition"));
        const int letterColumn = query.record().indexOf(QStringLiteral("Brief"));
        while (query.next()) {
            const QString condition = query.value(conditionColumn).toString();
            const QString row = query.value(letterColumn).toString();
            // A leading "#" drops the row even if its condition also names abgabeMann. With facts,
            // a row that names it needs a joint assessment as well; the unfilled sample shows such
            // rows to everyone.
            if (condition.startsWith(QLatin1Char('#')))
                continue;
            if (!condition.isEmpty() && !condition.contains(QLatin1String("abgabeMann")))
                continue;
            if (facts && condition.contains(QLatin1String("abgabeMann")) && !facts->zusammen)
                continue;
            // With facts the filled block has precedence, and the built-in one then serves only
            // 100, which filledBlock does not know. Other numbers are read as letters with the
            // same facts, so the conditions and fillings reach nested letters too.
            if (row.startsWith(QLatin1String("$INCLUDE("))) {
                const int included = includedNumber(row);
                QString block;
                if (facts && filledBlock(included, *facts, &block))
                    text += block;
                else if (builtInBlock(included, &block))
                    text += block;
                else
                    text += letterText(db, included, inProgress, facts);
            } else {
                text += row + QLatin1Char('\n');
            }
        }
    }
    // This is reached after a failed query as well. Leaving the function earlier would keep nr
    // marked and suppress a later include of the same letter.
    inProgress.remove(nr);
    return text;
}

} // namespace
} // namespace Musterbriefe

QString getMusterbriefText(QSqlDatabase* db, int& nr)
{
    QSet<int> inProgress;
    return Musterbriefe::letterText(db, nr, inProgress, nullptr);
}

namespace Musterbriefe {

// The replacements build on one another, so their order matters: the office line as a whole, the
// single placeholders, the reasons, then the change to the plural. The reasons come after the
// placeholders so that bracketed words in the user's own text are not filled, and before the
// plural so that the sentence standing in for missing reasons is changed too.
QString filledLetterText(QSqlDatabase* db, int nr, const BriefAngaben& a)
{
    QSet<int> inProgress;
    QString text = letterText(db, nr, inProgress, &a);
    QString address = rtf(a.finanzamtStrasse);
    if (!a.finanzamtPlzOrt.isEmpty())
        address += (address.isEmpty() ? QString() : QStringLiteral("\\par ")) + rtf(a.finanzamtPlzOrt);
    QString reasons;
    // gruende may be shorter than punkte: value(i) gives an empty string past its end, and the
    // point then stands alone. A point whose reason is "a", a blank line and "b" gives three
    // paragraphs: the point, "a" and "b".
    for (int i = 0; i < a.punkte.size(); ++i) {
        reasons += QStringLiteral("- ") + rtf(a.punkte.at(i)) + QStringLiteral("\\par ");
        // What the user wrote for the point stands below it, paragraph by paragraph.
        for (const QString& paragraph : a.gruende.value(i).split(QLatin1Char('\n')))
            if (!paragraph.trimmed().isEmpty())
                reasons += rtf(paragraph.trimmed()) + QStringLiteral("\\par ");
    }
    if (reasons.isEmpty())
        reasons = QStringLiteral("Die Begründung reiche ich nach.\\par ");
    // The office's name as the address line carries it: "Finanzamt" once.
    // Not named in the case, the line addresses the office without a name.
    text.replace(QStringLiteral("An das Finanzamt [Finanzamt]"),
                 a.finanzamt.trimmed().isEmpty() ? QStringLiteral("An das Finanzamt")
                                                 : QStringLiteral("An das ") + rtf(finanzamtName(a.finanzamt)));
    // An unknown office address leaves no line behind.
    if (address.isEmpty())
        text.replace(QStringLiteral("[Anschrift des Finanzamts]\\par"), QString());
    // The address goes in as it is. Its parts were escaped above, and escaping it again would turn
    // the \par between street and town into visible text.
    const QList<QPair<QString, QString>> fields = {
        {QStringLiteral("[Vorname Name]"), rtf(a.namen.join(QStringLiteral(" und ")))},
        {QStringLiteral("[Straße Hausnummer]"), rtf(a.strasse)},
        {QStringLiteral("[Postleitzahl Ort]"), rtf(a.plzOrt)},
        {QStringLiteral("[Finanzamt]"), rtf(a.finanzamt)},
        {QStringLiteral("[Anschrift des Finanzamts]"), address},
        {QStringLiteral("[Ort]"), rtf(a.ort)},
        {QStringLiteral("[Datum]"), rtf(a.datum)},
        {QStringLiteral("[Jahr]"), rtf(a.jahr)},
        {QStringLiteral("[Datum des Bescheides]"), rtf(a.bescheiddatum)},
        {QStringLiteral("[Steuernummer]"), rtf(a.steuernummer)},
    };
    // What the case does not know stays a placeholder for the user to complete.
    for (const auto& field : fields)
        if (!field.second.trimmed().isEmpty())
            text.replace(field.first, field.second);
    // The reasons' hint becomes the points marked in the assessment check.
    static const QRegularExpression hint(QStringLiteral("\\[Beschreiben Sie hier[^\\]]*\\]\\\\par"));
    // The match runs to the first closing bracket and takes in the \par right behind it, since
    // each paragraph of the reasons brings its own.
    text.replace(hint, reasons);
    // The letter speaks for both when they are assessed together.
    if (a.zusammen) {
        // Whole phrases are exchanged, not the bare word "ich", so that verb and pronoun change
        // together. The entry ending in a full stop matches the sentence set above for empty
        // reasons.
        static const QList<QPair<QString, QString>> wir = {
            {QStringLiteral("hiermit lege ich"), QStringLiteral("hiermit legen wir")},
            {QStringLiteral("hiermit beantrage ich"), QStringLiteral("hiermit beantragen wir")},
            {QStringLiteral("meiner Einkommensteuererklärung"), QStringLiteral("unserer Einkommensteuererklärung")},
            {QStringLiteral("\\par ich beantrage"), QStringLiteral("\\par wir beantragen")},
            {QStringLiteral("Begründung reiche ich nach, sobald mir"), QStringLiteral("Begründung reichen wir nach, sobald uns")},
            {QStringLiteral("Begründung reiche ich nach."), QStringLiteral("Begründung reichen wir nach.")},
            {QStringLiteral("füge ich bei"), QStringLiteral("fügen wir bei")},
        };
        for (const auto& w : wir)
            text.replace(w.first, w.second);
    }
    // The sample's spouse sentence names a wife; the filled one names the spouse.
    // Without the spouse's name in the case the name is left to the user.
    if (a.zusammen || a.namen.size() > 1)
        for (const QString& verb : {QStringLiteral("eingelegt"), QStringLiteral("gestellt")})
            text.replace(QStringLiteral("auch im Namen meiner Ehefrau %1, mit der ich zusammen veranlagt werde.").arg(verb),
                         QStringLiteral("auch im Namen von %1 %2; wir werden zusammen veranlagt.")
                             .arg(a.namen.size() > 1 ? rtf(a.namen.at(1)) : QStringLiteral("[Vorname Name des Ehegatten]"), verb));
    return text;
}

// White space is reduced before the test, and the test ignores case: "finanzamt  Nord" comes back
// as "finanzamt Nord", in its own spelling. A blank name stays empty and gets no lone "Finanzamt".
QString finanzamtName(const QString& name)
{
    const QString n = name.simplified();
    if (n.isEmpty() || n.startsWith(QLatin1String("Finanzamt"), Qt::CaseInsensitive))
        return n;
    return QStringLiteral("Finanzamt ") + n;
}

// Reads the text once from left to right and collects the current paragraph in line; only \par or
// the end of the text moves it to html. Control words without a branch here, such as cf1, are
// dropped. Unescaped braces count as text, so the input is a letter's body, not a complete RTF
// document.
QString rtfToHtml(const QString& text)
{
    QString html;
    bool bold = false;
    bool right = false;
    QString line;
    // The alignment is read when the paragraph ends, so \qr counts for all of it and lasts until
    // \pard. The non-breaking space keeps an empty paragraph visible as a blank line.
    const auto endLine = [&]() {
        html += right ? QStringLiteral("<p align=\"right\" style=\"margin:0\">") : QStringLiteral("<p style=\"margin:0\">");
        html += line.isEmpty() ? QStringLiteral("&nbsp;") : line;
        html += QStringLiteral("</p>");
        line.clear();
    };
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            // Escaped characters come before the control words; otherwise the second backslash of
            // a pair would start a control word of its own.
            if (next == QLatin1Char('\\') || next == QLatin1Char('{') || next == QLatin1Char('}')) {
                line += QString(next).toHtmlEscaped();
                ++i;
                continue;
            }
            int end = i + 1;
            while (end < text.size() && (text.at(end).isLetterOrNumber()))
                ++end;
            const QString word = text.mid(i + 1, end - i - 1);
            if (end < text.size() && text.at(end) == QLatin1Char(' '))
                ++end;
            // The loop adds one, hence end - 1. For "\b0 x" from index 0, end stops at 3, moves to
            // 4 past the delimiting blank, i becomes 3 and the loop goes on with the x at 4.
            i = end - 1;
            if (word == QLatin1String("par")) {
                // Bold can run on over several paragraphs, but the tag has to be closed inside
                // each HTML paragraph and opened again in the next.
                if (bold) line += QStringLiteral("</b>");
                endLine();
                if (bold) line += QStringLiteral("<b>");
            } else if (word == QLatin1String("b")) {
                bold = true;
                line += QStringLiteral("<b>");
            } else if (word == QLatin1String("b0")) {
                bold = false;
                line += QStringLiteral("</b>");
            } else if (word == QLatin1String("qr")) {
                right = true;
            } else if (word == QLatin1String("pard")) {
                right = false;
            }
            continue;
        }
        // Line feeds only part the table rows and blocks; a visible break comes from \par alone.
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        line += QString(c).toHtmlEscaped();
    }
    if (!line.isEmpty())
        endLine();
    return html;
}

} // namespace Musterbriefe
