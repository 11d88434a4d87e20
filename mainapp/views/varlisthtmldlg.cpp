/*
 * Renders variable lists as one HTML page in a text browser. setRoot() only stores the entries and
 * the lists they point into; build() walks each list recursively into rows and sets the page, so
 * new entries become visible only after both calls in that order.
 */
#include <mainapp/views/varlisthtmldlg.h>

#include <platform/core/varlist.h>

#include <QTextBrowser>
#include <QVBoxLayout>

namespace {

// Name and value of each variable: the list's own variables by name, those
// of child lists, which hold a value, by their path below the list.
void collectRows(const Varlist& list, const QString& path, QList<QPair<QString, QString>>& rows)
{
    for (const Variable* v : list.variables()) {
        const QString value = v->value().toQString();
        // The list's own variables are shown even when empty; below it empty ones are dropped.
        if (path.isEmpty() || !value.isEmpty())
            rows.append({path + v->getFullName(), value});
    }
    for (int i = 0; i < list.childCount(); ++i) {
        const Varlist* child = list.childAt(i);
        // Each level adds its key and a backslash: variable "x" in child "B" of child "A" becomes
        // "A\B\x".
        collectRows(*child, path + child->key().toString() + QLatin1Char('\\'), rows);
    }
}

QList<QPair<QString, QString>> rowsOf(const Varlist& list)
{
    QList<QPair<QString, QString>> rows;
    collectRows(list, QString(), rows);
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
    // A click on a link must not replace the page.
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
    // The entries are replaced first, so none of them points at an old list once the next line
    // frees it.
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
        // Both values are filled in by one arg() call, so a "%2" inside a name stays text. Values
        // of entries that are not plain go in as markup.
        for (const auto& row : rowsOf(*entry.varlist))
            html += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                        .arg(row.first.toHtmlEscaped(), entry.plain ? row.second.toHtmlEscaped() : row.second);
        html += QStringLiteral("</table>");
    }
    return html + QStringLiteral("</body></html>");
}
