/*
 * Describes one node of the navigation tree as page XML and shows that page in a scrollable dialog
 * with a close button. The static pageXml builds the text without any dialog; the constructor
 * hands it to a KltOverviewPage, then looks up the page's labels and passes their link clicks on
 * as the doLinkAction signal. The XML comes from a small builder with a running row number, so the
 * order of the label, hairline and nextRow calls is the layout from top to bottom.
 */
#include "overviewpagetest.h"

#include "kltoverviewpage.h"
#include "kxnaviview.h"

#include <QDomDocument>
#include <QLabel>
#include <QScrollArea>

namespace KltServices {

namespace {

const QString HelpLink = QStringLiteral("help:///start/inhalt_tech.html");

// Texts of the page go through the text macros; a "$" of a title stays one.
QString literal(const QString& text)
{
    // Escaping has to come first: the other way round, the "&" of the inserted "&#36;" would be
    // escaped itself. "A&B $5" becomes "A&amp;B &#36;5".
    QString t = text.toHtmlEscaped();
    t.replace(QLatin1Char('$'), QStringLiteral("&#36;"));
    return t;
}

class PageXml
{
public:
    // m_page is created from m_doc, so m_doc must stay declared before it; members are initialized
    // in the order of their declaration.
    PageXml() : m_page(m_doc.createElement(QStringLiteral("page")))
    {
        m_doc.appendChild(m_page);
        QDomElement layout = m_doc.createElement(QStringLiteral("layout"));
        for (const char* side : {"top", "left", "bottom", "right"}) {
            QDomElement margin = m_doc.createElement(QStringLiteral("margin"));
            margin.setAttribute(QStringLiteral("type"), QLatin1String(side));
            margin.setAttribute(QStringLiteral("size"), 20);
            layout.appendChild(margin);
        }
        QDomElement stretch = m_doc.createElement(QStringLiteral("colstretch"));
        stretch.setAttribute(QStringLiteral("column"), 0);
        stretch.setAttribute(QStringLiteral("stretch"), 1);
        layout.appendChild(stretch);
        m_page.appendChild(layout);
        m_elements = m_doc.createElement(QStringLiteral("elements"));
        m_page.appendChild(m_elements);
    }
    void title(const QString& text)
    {
        QDomElement t = m_doc.createElement(QStringLiteral("title"));
        t.appendChild(m_doc.createTextNode(text));
        // Inserting at the front puts the title ahead of layout and elements, which the
        // constructor has already appended.
        m_page.insertBefore(t, m_page.firstChild());
    }
    // The html goes in as a text node, so its markup is escaped once more on writing and a reader
    // of the XML gets the same string back. Plain text must have passed through literal() before,
    // or its "<" would count as markup.
    void label(const QString& name, const QString& html, int column = 0, int span = 1)
    {
        QDomElement e = element(QStringLiteral("label"), name, column, span);
        QDomElement text = m_doc.createElement(QStringLiteral("text"));
        text.appendChild(m_doc.createTextNode(html));
        e.appendChild(text);
    }
    // The row number makes the name: in row 2 it is "line2". Two lines without a nextRow between
    // them would share a name and a cell.
    void hairline() { element(QStringLiteral("hairline"), QStringLiteral("line%1").arg(m_row), 0, 2); }
    void nextRow() { ++m_row; }
    QString text() const { return m_doc.toString(); }

private:
    // QDomElement is a handle to a shared node, so what a caller appends to the returned copy
    // still lands in the document.
    QDomElement element(const QString& tag, const QString& name, int column, int span)
    {
        QDomElement e = m_doc.createElement(tag);
        e.setAttribute(QStringLiteral("name"), name);
        e.setAttribute(QStringLiteral("row"), m_row);
        e.setAttribute(QStringLiteral("column"), column);
        e.setAttribute(QStringLiteral("columnspan"), span);
        m_elements.appendChild(e);
        return e;
    }
    QDomDocument m_doc;
    QDomElement m_page;
    QDomElement m_elements;
    int m_row = 0;
};

} // namespace

QString KltOverviewPageTest::pageXml(const QString& dataPath)
{
    PageXml xml;
    kxNaviTree_* tree = kxNaviTree_::getTree();
    // Without a tree or a matching node the page is still built: the data path then stands in for
    // the title and a notice takes the place of the sub-pages.
    const kxNaviNode* node = tree ? tree->findByPath(dataPath) : nullptr;
    const QString title = node ? node->title : dataPath;
    xml.title(title);
    xml.label(QStringLiteral("heading"), QStringLiteral("<b>%1</b>").arg(literal(title)), 0, 2);
    xml.nextRow();
    xml.label(QStringLiteral("path"), QStringLiteral("Datenpfad: %1").arg(literal(dataPath)), 0, 2);
    xml.nextRow();
    xml.hairline();
    xml.nextRow();
    if (!node) {
        xml.label(QStringLiteral("missing"),
                  QStringLiteral("Für diesen Datenpfad gibt es in der Navigation keine Seite."), 0, 2);
        xml.nextRow();
    } else {
        int index = 0;
        // childrenOf wants an index, so the node is looked for by its address. The loop has no end
        // test of its own and relies on findByPath having answered an element of this same list.
        while (&tree->nodes().at(index) != node)
            ++index;
        int shown = 0;
        for (int child : tree->childrenOf(index)) {
            const kxNaviNode& c = tree->nodes().at(child);
            // Skipped children do not raise the counter, so the names run on without gaps: if the
            // second of three children is invisible, the others are title0 and title1.
            if (!c.visible || c.kind == 10)
                continue;
            xml.label(QStringLiteral("title%1").arg(shown), literal(c.title));
            xml.label(QStringLiteral("dialog%1").arg(shown), literal(c.path), 1);
            xml.nextRow();
            ++shown;
        }
        // Counts what was listed, so a node whose children were all skipped gets the notice too.
        if (shown == 0) {
            xml.label(QStringLiteral("empty"), QStringLiteral("Diese Seite hat keine Unterseiten."), 0, 2);
            xml.nextRow();
        }
    }
    xml.hairline();
    xml.nextRow();
    xml.label(QStringLiteral("help"),
              QStringLiteral("Mehr dazu in der <a href=\"%1\">technischen Hilfe</a>.").arg(HelpLink), 0, 2);
    return xml.text();
}

KltOverviewPageTest::KltOverviewPageTest(const QString& dataPath, QWidget* parent)
    : KltDialog({KltDialogButton::Close}, parent), m_dataPath(dataPath)
{
    setObjectName(QStringLiteral("KltOverviewPageTest"));
    m_page = new KltOverviewPage;
    // The page is filled before the loop below, which reaches only labels that exist by then; a
    // label made later would have no connection to doLinkAction.
    m_page->setPageXml(pageXml(dataPath));
    KLT::Dialog::setWindowTitle(QStringLiteral("Testübersicht ") + dataPath);
    for (QLabel* label : m_page->findChildren<QLabel*>()) {
        // One line each: the titles are short, the scroll area takes the rest.
        label->setWordWrap(false);
        label->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // With this on, QLabel would open a link itself and not emit linkActivated, and
        // doLinkAction would stay silent.
        label->setOpenExternalLinks(false);
        connect(label, &QLabel::linkActivated, this, &KltOverviewPageTest::doLinkAction);
    }
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The scroll area takes ownership of the page here; m_page is only a pointer to it afterwards.
    scroll->setWidget(m_page);
    setContent(scroll);
    enableResizing(true);
    resize(560, 420);
}

} // namespace KltServices
