/*
 * Shows local help pages in a text browser and keeps the hits, the visited list and the window
 * title in step with it. A page picked in the search or the history comes in through showPage, a
 * clicked link through follow, and both load only what isHelpFile accepts. Once the page has
 * changed, by back and forward too, the view's sourceChanged sets m_current, the title and the
 * history entry, so the callers leave that alone. Window and history each sit in a QPointer slot
 * that turns null when the widget is deleted.
 */
#include "kxhelpbrowser.h"

#include "kxcommonapplication.h"

#include <platform/services/desktop.h>
#include <platform/system/log.h>
#include <platform/widgets/kltresources.h>

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QPointer<KLT::HelpBrowser>& browserSlot()
{
    static QPointer<KLT::HelpBrowser> browser;
    return browser;
}

QPointer<KLT::HelpHistory>& historySlot()
{
    static QPointer<KLT::HelpHistory> history;
    return history;
}

// A page of ours: a local file below the help folder.
bool isHelpFile(const QString& file)
{
    // The closing slash keeps out folders that only share the beginning: with the root /a/help/,
    // the file /a/help2/x.html is refused. Cleaning resolves "..", so /a/help/../x.html is
    // compared as /a/x.html and refused as well.
    const QString root = QDir::cleanPath(QFileInfo(KLT::QuonHelp::helpFolder()).absoluteFilePath()) + QLatin1Char('/');
    return QDir::cleanPath(QFileInfo(file).absoluteFilePath()).startsWith(root) && QFileInfo(file).isFile();
}

} // namespace

namespace KLT {

// ---------------------------------------------------------------- history

HistoryInterface* HistoryFactory::getHistory(QWidget* parent)
{
    // The parent counts only when the history is made; a later call gets the existing one,
    // whatever parent it passes.
    if (!historySlot() && parent)
        historySlot() = new HelpHistory(parent);
    return historySlot().data();
}

HelpHistory::HelpHistory(QWidget* parent) : QListWidget(parent)
{
    setObjectName(QStringLiteral("helpHistory"));
    connect(this, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        // The row is the index into m_files, because refresh builds the items in the order of that
        // list.
        const int row = this->row(item);
        if (row >= 0 && row < m_files.size())
            emit pageChosen(m_files.at(row));
    });
    connect(this, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { emit itemActivated(item); });
}

HelpHistory::~HelpHistory()
{
    // Empties the slot already here, so that getHistory no longer answers a half-destroyed list
    // while the base classes are taken down.
    if (historySlot() == this)
        historySlot().clear();
}

void HelpHistory::addPage(const QString& file, const QString& title)
{
    // m_files and m_titles share their indexes, so each change is made to both. With the files a,
    // b, c, visiting c again gives c, a, b, and the title passed now replaces the old one.
    const int at = m_files.indexOf(file);
    if (at >= 0) {
        m_files.removeAt(at);
        m_titles.removeAt(at);
    }
    m_files.prepend(file);
    m_titles.prepend(title);
    refresh();
}

void HelpHistory::refresh()
{
    // Clearing and refilling would otherwise send the list's own signals, such as a changed
    // current item, for a mere rebuild.
    QSignalBlocker block(this);
    clear();
    for (int i = 0; i < m_files.size(); ++i) {
        auto* item = new QListWidgetItem(m_titles.at(i), this);
        item->setToolTip(QDir::toNativeSeparators(m_files.at(i)));
    }
}

void HelpHistory::relayout()
{
    setFont(Font::normal(Font::Body));
    refresh();
    doItemsLayout();
    updateGeometry();
}

} // namespace KLT

// ---------------------------------------------------------------- search

kxSearchWidget::kxSearchWidget(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kxSearchWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    m_line = new QLineEdit(this);
    m_line->setObjectName(QStringLiteral("helpSearchLine"));
    m_line->setPlaceholderText(QStringLiteral("Suchbegriff"));
    row->addWidget(m_line, 1);
    auto* go = new QPushButton(QStringLiteral("Suchen"), this);
    go->setObjectName(QStringLiteral("helpSearchButton"));
    row->addWidget(go);
    layout->addLayout(row);
    m_none = new QLabel(QStringLiteral("Keine Seite enthält alle Suchbegriffe."), this);
    m_none->setObjectName(QStringLiteral("helpSearchNone"));
    m_none->setWordWrap(true);
    m_none->hide();
    layout->addWidget(m_none);
    m_hits = new QListWidget(this);
    m_hits->setObjectName(QStringLiteral("helpSearchHits"));
    layout->addWidget(m_hits, 1);
    connect(m_line, &QLineEdit::returnPressed, this, &kxSearchWidget::search);
    connect(go, &QPushButton::clicked, this, &kxSearchWidget::search);
    // Row i of the list is entry i of m_found; search fills both together, and this lookup depends
    // on it.
    auto choose = [this](QListWidgetItem* item) {
        const int row = m_hits->row(item);
        if (row >= 0 && row < m_found.size())
            emit pageChosen(m_found.at(row).file);
    };
    connect(m_hits, &QListWidget::itemActivated, this, choose);
    connect(m_hits, &QListWidget::itemClicked, this, choose);
}

void kxSearchWidget::search()
{
    m_found = KLT::QuonHelp::find(m_line->text());
    m_hits->clear();
    for (const KLT::HelpHit& hit : m_found) {
        auto* item = new QListWidgetItem(hit.title, m_hits);
        item->setToolTip(hit.helpFile + QLatin1Char(':') + hit.page);
    }
    // The notice needs a real search without result: a blank line finds nothing either, but says
    // nothing.
    m_none->setVisible(m_found.isEmpty() && !m_line->text().trimmed().isEmpty());
}

void kxSearchWidget::showEvent(QShowEvent* event)
{
    // Done before the base class handles the event, so the widget appears with the new font and
    // fresh hits.
    if (m_rebuildPending)
        rebuild();
    QWidget::showEvent(event);
}

void kxSearchWidget::rebuild()
{
    m_rebuildPending = false;
    const QFont font = KLT::Font::normal(KLT::Font::Body);
    m_line->setFont(font);
    m_hits->setFont(font);
    m_none->setFont(font);
    // With a blank line there is nothing to search again, and the rows already listed stay.
    if (!m_line->text().trimmed().isEmpty())
        search();
    updateGeometry();
}

// ---------------------------------------------------------------- window

namespace KLT {

HelpBrowser* HelpBrowser::instance(bool create)
{
    if (!browserSlot() && create)
        browserSlot() = new HelpBrowser(kxCommonApplication::commonMainWidget());
    return browserSlot().data();
}

HelpBrowser::HelpBrowser(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("kxHelpBrowser"));
    setWindowTitle(QStringLiteral("Hilfe"));
    // Closing only hides the window; the page, the search and the history are there when it is
    // shown again.
    setAttribute(Qt::WA_DeleteOnClose, false);
    resize(900, 620);
    auto* layout = new QVBoxLayout(this);
    auto* bar = new QHBoxLayout;
    m_back = new QToolButton(this);
    m_back->setObjectName(QStringLiteral("helpBack"));
    m_back->setText(QStringLiteral("Zurück"));
    // Both buttons start disabled and are switched by the view's backwardAvailable and
    // forwardAvailable, connected below.
    m_back->setEnabled(false);
    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("helpForward"));
    m_forward->setText(QStringLiteral("Vor"));
    m_forward->setEnabled(false);
    bar->addWidget(m_back);
    bar->addWidget(m_forward);
    bar->addStretch(1);
    layout->addLayout(bar);

    auto* split = new QSplitter(this);
    auto* tabs = new QTabWidget(split);
    tabs->setObjectName(QStringLiteral("helpTabs"));
    m_search = new kxSearchWidget(tabs);
    tabs->addTab(m_search, QStringLiteral("Suche"));
    // The cast holds because getHistory makes nothing but a HelpHistory, and with a parent it does
    // not answer null. The tab widget takes the list over as its child.
    m_history = static_cast<HelpHistory*>(HistoryFactory::getHistory(tabs));
    tabs->addTab(m_history, QStringLiteral("Verlauf"));
    m_view = new QTextBrowser(split);
    m_view->setObjectName(QStringLiteral("helpPage"));
    // Links are followed here: our pages in the window, web addresses with
    // the desktop, anything else not at all.
    m_view->setOpenLinks(false);
    split->addWidget(tabs);
    split->addWidget(m_view);
    // Extra width goes to the page, while the tabs keep theirs; the two start at 1 to 2.
    split->setStretchFactor(1, 1);
    split->setSizes({300, 600});
    layout->addWidget(split, 1);

    connect(m_view, &QTextBrowser::anchorClicked, this, &HelpBrowser::follow);
    connect(m_view, &QTextBrowser::backwardAvailable, m_back, &QWidget::setEnabled);
    connect(m_view, &QTextBrowser::forwardAvailable, m_forward, &QWidget::setEnabled);
    connect(m_back, &QToolButton::clicked, m_view, &QTextBrowser::backward);
    connect(m_forward, &QToolButton::clicked, m_view, &QTextBrowser::forward);
    // The one place where the current page is recorded. toLocalFile drops the fragment, so
    // different anchors of a page share one history entry.
    connect(m_view, &QTextBrowser::sourceChanged, this, [this](const QUrl& url) {
        m_current = url.toLocalFile();
        m_history->addPage(m_current, QuonHelp::pageTitle(m_current));
        setWindowTitle(QStringLiteral("Hilfe - %1").arg(QuonHelp::pageTitle(m_current)));
    });
    connect(m_search, &kxSearchWidget::pageChosen, this, &HelpBrowser::showPage);
    connect(m_history, &HelpHistory::pageChosen, this, &HelpBrowser::showPage);
    m_view->setFont(Font::normal(Font::Body));
}

bool HelpBrowser::showPage(const QString& file)
{
    if (!isHelpFile(file)) {
        kx_logWarning(QStringLiteral("Hilfeseite nicht vorhanden: %1").arg(file));
        return false;
    }
    // The absolute path becomes the view's source, against which follow resolves relative links.
    m_view->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
    return true;
}

void HelpBrowser::follow(const QUrl& url)
{
    // A relative link is resolved against the page shown: b.html on /h/a.html becomes /h/b.html,
    // and #top becomes /h/a.html#top. A local target outside the help folder, or one that is no
    // file, falls through to the warning at the end.
    QUrl target = url;
    if (url.isRelative())
        target = m_view->source().resolved(url);
    if (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https")) {
        KltServices::Desktop::openUrl(target);
        return;
    }
    if (target.isLocalFile()) {
        const QString file = target.toLocalFile();
        if (isHelpFile(file)) {
            // An anchor within the page shown is only scrolled to, without loading the page again
            // or adding a step for the back button.
            if (QFileInfo(file).absoluteFilePath() == QFileInfo(m_current).absoluteFilePath() && target.hasFragment())
                m_view->scrollToAnchor(target.fragment());
            else
                m_view->setSource(target);
            return;
        }
    }
    kx_logWarning(QStringLiteral("Hilfe: Verweis nicht gefolgt: %1").arg(url.toString()));
}

void HelpBrowser::reloadPage()
{
    const QFont font = Font::normal(Font::Body);
    m_view->setFont(font);
    // The document has a default font of its own, which the page's text is laid out with, so it is
    // set along with the widget's.
    m_view->document()->setDefaultFont(font);
    if (!m_current.isEmpty())
        m_view->reload();
}

} // namespace KLT
