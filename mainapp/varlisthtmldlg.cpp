/*
 * Shows variable lists as an HTML page in a dialog, one captioned table per entry. The constructor
 * creates the view, stores the entries, renders them and shows the dialog itself, so the caller
 * needs no show(). Later changes take two steps: setRoot replaces the entries and the lists owned
 * with them, and build renders the page again.
 */
#include "varlisthtmldlg.h"

#include <platform/core/varlist.h>

#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Name and value of each variable: a list without children by its own
// variables, a tree by the path of each variable that holds a value.
QList<QPair<QString, QString>> rowsOf(const Varlist& list)
{
    QList<QPair<QString, QString>> rows;
    if (list.childCount() == 0) {
        for (const Variable* v : list.variables())
            rows.append({v->getFullName(), v->value().toQString()});
        return rows;
    }
    QStringList lines;
    Varlist::writeVarlistDatapath(list, lines, false);
    const QString separator = QStringLiteral(" = ");
    for (const QString& line : lines) {
        // Splits at the first separator, so "a/b = 3 = 4" gives the name "a/b" and the value "3 =
        // 4". A line without one becomes a name with an empty value.
        const int at = line.indexOf(separator);
        rows.append(at < 0 ? qMakePair(line, QString()) : qMakePair(line.left(at), line.mid(at + separator.size())));
    }
    return rows;
}

} // namespace

VarlistHtmlDlg::VarlistHtmlDlg(const Entries& entries, QWidget* parent, bool modal, OwnedLists owned)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("VarlistHtmlDlg"));
    setWindowTitle(QStringLiteral("Variablen"));
    setModal(modal);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    m_view = new QTextBrowser(this);
    m_view->setObjectName(QStringLiteral("varlistHtml"));
    // A click on a link must not replace the page with the link's target.
    m_view->setOpenLinks(false);
    layout->addWidget(m_view);
    resize(900, 640);
    setRoot(entries, std::move(owned));
    build();
    show();
}

VarlistHtmlDlg::~VarlistHtmlDlg() = default;

void VarlistHtmlDlg::setRoot(const Entries& entries, OwnedLists owned)
{
    // The page on view stays as it was until build() runs.
    m_entries = entries;
    m_owned = std::move(owned);
}

void VarlistHtmlDlg::build()
{
    m_view->setHtml(pageHtml(m_entries));
}

QString VarlistHtmlDlg::html() const
{
    return m_view->toHtml();
}

QString VarlistHtmlDlg::pageHtml(const Entries& entries)
{
    QString html = QStringLiteral("<html><body>");
    for (const auto& entry : entries) {
        html += QStringLiteral("<h3>%1</h3>").arg(entry.caption.toHtmlEscaped());
        if (!entry.varlist) {
            html += QStringLiteral("<p><i>keine Variablen</i></p>");
            continue;
        }
        html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
        // Names are always escaped, values only for plain entries; otherwise the value is inserted
        // as markup. The two-argument arg() fills both places at once, so a "%2" inside a name is
        // not replaced.
        for (const auto& row : rowsOf(*entry.varlist))
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(row.first.toHtmlEscaped(), entry.plain ? row.second.toHtmlEscaped() : row.second);
        html += QStringLiteral("</table>");
    }
    return html + QStringLiteral("</body></html>");
}
