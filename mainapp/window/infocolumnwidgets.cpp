/*
 * Builds three widgets of the info column: the latest news, a frame around the tacho, and the
 * links to videos. The news and video widgets fill themselves once at the end of their
 * constructors and again whenever the news manager or the dialog observer signals a change. They
 * keep no copy of the data, but read the manager or the page on top each time. Their buttons hand
 * the work on to the main window.
 */
#include <mainapp/window/infocolumnwidgets.h>

#include <mainapp/commands/commandrouting.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/cloud/newsmanager.h>
#include <platform/gui/kxdialogobserver.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxnaviview.h>
#include <services/tacho/tachoflyout.h>

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLabel* heading(const QString& text, QWidget* parent)
{
    // The text is put into rich text, so it is escaped; a "<" in it would otherwise be read as the
    // start of a tag.
    auto* label = new QLabel(QStringLiteral("<b>%1</b>").arg(text.toHtmlEscaped()), parent);
    label->setObjectName(QStringLiteral("infoHeading"));
    return label;
}

QPushButton* linkButton(const QString& text, const QString& name, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 0px;"));
    return button;
}

} // namespace

namespace KLT {

// The news manager may be null: nothing is connected to it then, and refresh() shows that there is
// no news. The label has to exist before refresh() is called.
NewsTool::NewsTool(kxQvkMainWindow* window, NewsManager* news, QWidget* parent)
    : QFrame(parent), m_window(window), m_news(news)
{
    setObjectName(QStringLiteral("infoNews"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(heading(QStringLiteral("Neuigkeiten"), this));
    m_headline = new QLabel(this);
    m_headline->setObjectName(QStringLiteral("newsHeadline"));
    m_headline->setWordWrap(true);
    // Headlines come from outside the program and are shown literally, never read as rich text.
    // The line break that refresh() adds also relies on this.
    m_headline->setTextFormat(Qt::PlainText);
    layout->addWidget(m_headline);
    m_open = linkButton(QStringLiteral("Alle Neuigkeiten..."), QStringLiteral("newsOpen"), this);
    layout->addWidget(m_open);
    connect(m_open, &QPushButton::clicked, m_window, &kxQvkMainWindow::showNews);
    if (m_news) {
        // Success and failure lead to the same slot, which tells them apart by asking the manager.
        connect(m_news, &NewsManager::updateFinished, this, &NewsTool::refresh);
        connect(m_news, &NewsManager::updateFailed, this, &NewsTool::refresh);
    }
    refresh();
}

QString NewsTool::headline() const
{
    return m_headline->text();
}

void NewsTool::refresh()
{
    const QList<NewsData> entries = m_news ? m_news->news() : QList<NewsData>();
    // An error is told only when there are no entries at all; after a failed update, entries the
    // manager still has stay on show. Past this return the manager cannot be null, since only it
    // can supply entries.
    if (entries.isEmpty()) {
        m_headline->setText(m_news && m_news->hasError() ? QStringLiteral("Die Neuigkeiten konnten nicht geladen werden.")
                                                         : QStringLiteral("Keine Neuigkeiten."));
        return;
    }
    // The first entry is taken as the newest, so this depends on the order in which the manager
    // lists them.
    const NewsData& newest = entries.first();
    const int unread = m_news->unreadCount();
    QString text = newest.getDate().isEmpty() ? newest.getHeader() : newest.getDate() + QStringLiteral(": ") + newest.getHeader();
    // With 3 unread entries a second line reads "(3 ungelesene Nachrichten)"; 1 has its own
    // singular text, and 0 adds nothing.
    if (unread > 0)
        text += unread == 1 ? QStringLiteral("\n(1 ungelesene Nachricht)") : QStringLiteral("\n(%1 ungelesene Nachrichten)").arg(unread);
    m_headline->setText(text);
}

SteuerTachoFrame::SteuerTachoFrame(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("infoTachoFrame"));
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_tacho = new SteuerTachoTool(this);
    layout->addWidget(m_tacho);
}

// The frame is switched together with its content, or an empty border would remain in the column.
void SteuerTachoFrame::setTachoVisible(bool visible)
{
    m_tacho->setVisible(visible);
    setVisible(visible);
}

bool SteuerTachoFrame::isTachoVisible() const
{
    // isHidden() tells what was set on the tacho itself. isVisible() would also be false whenever
    // the column around it is hidden.
    return !m_tacho->isHidden();
}

} // namespace KLT

// The observer's signal comes before the new page is shown, so it is connected queued: refresh()
// then runs from the event loop and not in the middle of the change.
kltVideoTool::kltVideoTool(kxQvkMainWindow* window, QWidget* parent) : QFrame(parent), m_window(window)
{
    setObjectName(QStringLiteral("infoVideo"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    layout->addWidget(heading(QStringLiteral("Videos"), this));
    m_page = linkButton(QStringLiteral("Video zu dieser Seite"), QStringLiteral("videoOfPage"), this);
    m_all = linkButton(QStringLiteral("Alle Videos..."), QStringLiteral("videoBrowser"), this);
    layout->addWidget(m_page);
    layout->addWidget(m_all);
    // The video is looked up again at the click, not remembered from the last refresh, so it fits
    // the page that is on top now.
    connect(m_page, &QPushButton::clicked, this, [this] {
        if (const int id = pageVideo())
            m_window->showVideo(id);
    });
    connect(m_all, &QPushButton::clicked, m_window, &kxQvkMainWindow::callVideoBrowser);
    // The page on top changes: whether it has a video of its own.
    connect(kxDialogObserver::getDialogObserver(), &kxDialogObserver::aboutToShow, this, [this] { refresh(); },
            Qt::QueuedConnection);
    refresh();
}

// Follows the same path as showVideo() with id 0: top dialog, its dialog path, its node in the
// tree. A missing link gives 0, which refresh() takes as no video. A change to one lookup belongs
// in the other too.
int kltVideoTool::pageVideo() const
{
    kxFensterStack* stack = GetFensterStack(1);
    QWidget* dialog = stack ? stack->GetTop() : nullptr;
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!dialog || !tree)
        return 0;
    const QString path = CommandRouting::dialogPathOf(dialog);
    const kxNaviNode* node = path.isEmpty() ? nullptr : tree->findByPath(path);
    return node ? node->videoId : 0;
}

void kltVideoTool::refresh()
{
    m_page->setVisible(pageVideo() != 0);
}
