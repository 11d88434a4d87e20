// The comparison report: the segment's print lines as print tables under a
// page header with the persons, the page number and the segment's title,
// shown in the print preview.
#include "bescheidpruefungpruefwidget.h"

#include <platform/core/datentyp.h>
#include <platform/core/eurotype.h>
#include <platform/core/optionsglobal.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/kxformularpreview.h>
#include <platform/services/appcontext.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QApplication>

namespace KLT {

namespace {

// The widths add up to 170 (1 + 81 + 3 × 27 + 8), the same total as the group title's "L1,L169"
// and the last header tab, so all tables share one width. The last column takes the mark.
const QString SixColumns = QStringLiteral("L1,L81,R27,R27,R27,L8");
const QString ReportName = QStringLiteral("Bescheidprüfung");

// Print strings carry commands such as "\header {" and "\f4" in the text itself, so text from the
// data has to pass through here or a backslash or brace in it could be read as a command.
QString e(const QString& text)
{
    return zPrintString::escape(text);
}

// The cells go in exactly as given and in column order. The caller escapes them and supplies one
// per column of the given layout.
psRow makeRow(const QString& columns, const QColor& background, int a, int b, const QStringList& cells)
{
    psRow row(columns, background, a, b, QColor(), 0);
    for (const QString& cell : cells)
        row << cell;
    return row;
}

// Only the three values are escaped here. The caller escapes first and second, while mark has to
// stay raw because it holds font commands.
psRow valueRow(const QColor& background, int a, int b, const QString& first, const QString& second, const PrintLine& l,
               const QString& mark)
{
    return makeRow(SixColumns, background, a, b, {first, second, e(l.finanzamt), e(l.programm), e(l.differenz), mark});
}

} // namespace

QString BescheidpruefungPruefwidget::reportTitle(int segment)
{
    switch (segment) {
    case 0:
        return QStringLiteral("Vergleich des heruntergeladenen Bescheides (Relevante Abweichungen)");
    case 1:
        return QStringLiteral("Vergleich des heruntergeladenen Bescheides (Ungeprüfte Abweichungen)");
    case 2:
        return QStringLiteral("Vergleich des heruntergeladenen Bescheides (Geprüfte Abweichungen)");
    case 3:
        return QStringLiteral("Vergleich des heruntergeladenen Bescheides (Alles)");
    default:
        return QString();
    }
}

// Walks the print lines once, in order, and gathers neighbouring rows into tables. The values come
// from the stored lines, but marks and read flags are looked up in the case data on each call, so
// the read filter follows the current state.
zPrintString BescheidpruefungPruefwidget::createReport() const
{
    const QColor grey180(180, 180, 180, 255);
    const QColor grey230(230, 230, 230, 255);
    zPrintString ps;
    ps.doctitle(ReportName, 1);
    // Opens the page header block. Everything up to the closing brace belongs to it, so body
    // content must not be added before that brace.
    ps += QStringLiteral("\\header {");
    ps.resetPar();
    ps.setTab(2, 0);
    ps.setTab(40, 0);
    ps.setTab(170, 1);
    ps.setFont(16, 0);
    ps.bold(true);
    QString first, second;
    // Without data both names stay empty and the header is still printed with page number and
    // title.
    if (m_data)
        m_data->getPersonenText(first, second);
    ps += e(first);
    ps.tab(3);
    ps += QStringLiteral("Seite %pgn");
    ps.lf(1);
    // The second name is optional, but its line is not, because the report title stands on the
    // same line.
    if (!second.isEmpty())
        ps += e(second);
    ps.tab(3);
    ps.bold(false);
    ps += e(reportTitle(m_segment));
    ps.lf(1);
    ps += e(KltServices::Parser::instance().replaceMacro(QStringLiteral("$MODITITLE(0)"), KltServices::ParserConfig()));
    ps.lf(1);
    ps.lf(1);
    ps.setFont(16, 0);
    ps.starthline(1);
    ps.tab(3);
    ps.endline(1, QPoint(-1, -1));
    ps.lf(1);
    ps += QStringLiteral("}");
    ps.setFont(16, 0);

    // Mark and read flag of a deviation as the case holds them now.
    Bds003_* table = m_data ? m_data->getBds003() : nullptr;
    // Gives the mark as raw print commands, switching to font 4 for the letter and back to font 0,
    // and sets the read flag. With no table or no entry for the variable, the mark is empty and
    // the deviation counts as unread, so segment 1 keeps it and segment 2 drops it.
    auto markOf = [table](const QString& variable, bool& gelesen) {
        gelesen = false;
        const TBescheidWerte* w = table ? table->getWerte(variable) : nullptr;
        if (!w)
            return QString();
        gelesen = w->isGelesen();
        if (w->status() == 1)
            return QStringLiteral("\\f4 J \\f0");
        if (w->status() == 2)
            return QStringLiteral("\\f4 L \\f0");
        return QString();
    };
    // Only segments 1 and 2 filter by the read flag; the others let every deviation through.
    auto passes = [this](bool gelesen) {
        if (m_segment == 2)
            return gelesen;
        if (m_segment == 1)
            return !gelesen;
        return true;
    };

    const QVector<PrintLine>& lines = m_printLines;
    int i = 0;
    // Each case must move i forward itself, even when it prints nothing, or the loop would not
    // end.
    while (i < lines.size()) {
        const PrintLine& line = lines.at(i);
        switch (line.kind) {
        case PrintLineKind::MainTitle: {
            psTable t(SixColumns, 15, 0, 1, 3);
            t.appendHeader(valueRow(grey180, 2, 1, QString(), e(line.text), line, QString()));
            ++i;
            // Takes in the title rows that follow directly. For MainTitle, Title, Title, Line, the
            // first three share this table, i ends at 3 and the Line gets a table of its own.
            while (i < lines.size() && lines.at(i).kind == PrintLineKind::Title) {
                t.append(valueRow(grey230, 0, 1, QString(), e(lines.at(i).text), lines.at(i), QString()));
                ++i;
            }
            t.toPrintString(ps);
            ps.lf(1);
            break;
        }
        case PrintLineKind::GroupTitle: {
            psTable t(QStringLiteral("L170"), 15, 0, 1, 3);
            t.appendHeader(makeRow(QStringLiteral("L1,L169"), grey230, 2, 1, {QString(), e(line.text)}));
            ++i;
            bool printed = false;
            // Collects rows until the first entry that is not a deviation, line or sum of a group.
            // A further group title also ends it.
            while (i < lines.size()) {
                const PrintLine& l = lines.at(i);
                if (l.kind == PrintLineKind::GroupDeviation) {
                    bool gelesen = false;
                    const QString mark = markOf(l.variable, gelesen);
                    if (passes(gelesen)) {
                        t.append(valueRow(QColor(), 0, 0, e(l.text), QString(), l, mark));
                        printed = true;
                    }
                } else if (l.kind == PrintLineKind::GroupLine) {
                    t.append(valueRow(QColor(), 0, 0, e(l.text), QString(), l, QString()));
                    printed = true;
                } else if (l.kind == PrintLineKind::GroupSum) {
                    // A sum does not set printed. In segment 2, a group of two unread deviations
                    // and a sum therefore collects only the sum and is dropped. The sum shows its
                    // stored values, whichever deviations were filtered out.
                    t.append(valueRow(grey230, 1, 1, e(l.text), QString(), l, QString()));
                } else {
                    // Leaves the inner while, not just the if chain. As i is not advanced, the
                    // outer loop handles this entry next.
                    break;
                }
                ++i;
            }
            // A group whose lines were all filtered out is left out whole.
            if (printed) {
                t.toPrintString(ps);
                ps.lf(1);
            }
            break;
        }
        case PrintLineKind::Deviation: {
            bool gelesen = false;
            const QString mark = markOf(line.variable, gelesen);
            if (passes(gelesen)) {
                psTable t(SixColumns, 15, 0, 1, 3);
                t.append(valueRow(QColor(), 0, 0, QString(), e(line.text), line, mark));
                t.toPrintString(ps);
                ps.lf(1);
            }
            // Stands outside the filter so that a deviation left out is also stepped over.
            ++i;
            break;
        }
        case PrintLineKind::Line: {
            psTable t(SixColumns, 15, 0, 1, 3);
            t.append(valueRow(QColor(), 0, 0, QString(), e(line.text), line, QString()));
            t.toPrintString(ps);
            ps.lf(1);
            ++i;
            break;
        }
        default:
            ++i; // a title or group line out of its place is not printed
            break;
        }
    }
    // With every line, the comparisons the computation made by the law, as
    // the screen shows them below "Alles".
    const QList<TaxCalc::Vergleich> vergleiche =
        m_segment == 3 && m_data ? m_data->getVergleichsrechnungen() : QList<TaxCalc::Vergleich>();
    // The list is empty outside segment 3 or without data, and then the heading is left out as
    // well.
    if (!vergleiche.isEmpty()) {
        const QString columns = QStringLiteral("L1,L142,R27");
        // Turns cents into euros with two decimals and digit grouping, so 123456 stands for
        // 1234.56 euros. The sign is appended before escaping, so the result goes into a cell as
        // it is.
        const auto betrag = [](qint64 cents) {
            return e(EuroType::fromCents(cents).getText(2, EuroType::Grouping) + QStringLiteral(" €"));
        };
        psTable t(columns, 15, 0, 1, 3);
        t.appendHeader(makeRow(columns, grey180, 2, 1,
                               {QString(), e(QStringLiteral("Günstigerprüfungen der Steuerberechnung")), QString()}));
        // Four rows per comparison: the title with its law in brackets, the two sides with their
        // amounts, and the outcome as text only.
        for (const TaxCalc::Vergleich& v : vergleiche) {
            t.append(makeRow(columns, grey230, 0, 1, {QString(), e(v.titel + QStringLiteral(" (") + v.gesetz + QLatin1Char(')')), QString()}));
            t.append(makeRow(columns, QColor(), 0, 0, {QString(), e(v.ersteSeite), betrag(v.erster)}));
            t.append(makeRow(columns, QColor(), 0, 0, {QString(), e(v.zweiteSeite), betrag(v.zweiter)}));
            t.append(makeRow(columns, QColor(), 0, 0, {QString(), e(v.ergebnis), QString()}));
        }
        t.toPrintString(ps);
        ps.lf(1);
    }
    return ps;
}

void BescheidpruefungPruefwidget::print()
{
    auto* page = new Anlage(nullptr, 0, nullptr, 0);
    page->setBesitzer(3);
    page->setTitel(ReportName, 1);
    page->setTitel(ReportName, 0);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(ReportName), QStringLiteral("GlobalPrintJobName"),
                                                   QStringLiteral("Printer"));
    // The page receives the finished text, so it has to be set before either viewer opens. Marks
    // changed afterwards need a new call to print.
    page->setString(createReport());
    // The preview takes the page over and releases it when it closes.
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("UseNewViewer"), QStringLiteral("Private"))) {
        // Only this path rebuilds the page before showing it. The return keeps the other preview
        // from opening on the same page, which has already been handed over.
        page->rebuildAnlagen();
        FormViewer::showGenericPreview(QApplication::activeModalWidget(), ReportName, page);
        return;
    }
    auto* preview = new kxFormularPreview(this, page, 18);
    preview->setWindowTitle(ReportName);
    preview->setProperty("isPrintPreview", false);
    // A scope guard: it has to exist before the window is shown and ends when print returns.
    KltServices::DarkenWidgetRAII darken;
    KltServices::Interaction::showWindow(preview);
}

} // namespace KLT
