/*
 * Builds ribbon buttons, toolbar actions and menu entries whose triggers come out as a signal with
 * a command id. The id is kept as an int, in a dynamic property on ribbon buttons and in QAction's
 * data elsewhere, so lookups search the widgets or actions instead of a separate table. A ribbon
 * is built top down: addTab gives the index addGroup needs, and both indexes go to addButton or
 * addControl. A group's index is its place among the page's direct child group boxes.
 */
#include "ribbon.h"

#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Marks command buttons. Those from addControl and the corner button lack it, which is how
// commandIds leaves them out.
const char* const CommandProperty = "kxCommandId";

// A tab's page scrolls sideways where the window is narrower than its
// groups: the ribbon never widens the window beyond the screen, and every
// control stays reachable. As high as its groups and the scroll bar.
class RibbonPage : public QScrollArea
{
public:
    explicit RibbonPage(QWidget* parent) : QScrollArea(parent)
    {
        setFrameShape(QFrame::NoFrame);
        // The page fills the viewport's width while its groups fit; below their minimum width it
        // keeps that minimum and the scroll bar appears.
        setWidgetResizable(true);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    QSize sizeHint() const override
    {
        const QSize inner = widget() ? widget()->sizeHint() : QSize();
        // The bar's height counts even while it is hidden, so its appearance takes none from the
        // groups.
        return QSize(inner.width(), inner.height() + horizontalScrollBar()->sizeHint().height());
    }
    QSize minimumSizeHint() const override { return QSize(120, sizeHint().height()); }
};

// The widget holding a tab's groups.
QWidget* groupsOf(QWidget* tabPage)
{
    // QTabWidget::widget gives null for an unknown index; it passes through here as null, which
    // the callers check.
    auto* scroll = qobject_cast<QScrollArea*>(tabPage);
    return scroll ? scroll->widget() : tabPage;
}
} // namespace

kxRibbon::kxRibbon(QWidget* parent) : QWidget(parent), m_tabs(new QTabWidget(this))
{
    setObjectName(QStringLiteral("kxRibbon"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
}

int kxRibbon::addTab(const QString& title)
{
    for (int i = 0; i < m_tabs->count(); ++i)
        if (m_tabs->tabText(i) == title)
            return i;
    auto* scroll = new RibbonPage(m_tabs);
    auto* page = new QWidget(scroll);
    auto* row = new QHBoxLayout(page);
    row->setContentsMargins(2, 2, 2, 2);
    row->addStretch(1);
    // The layout must be in place before setWidget, or the page would not show.
    scroll->setWidget(page);
    return m_tabs->addTab(scroll, title);
}

int kxRibbon::addGroup(int tab, const QString& title)
{
    QWidget* page = groupsOf(m_tabs->widget(tab));
    if (!page)
        return -1;
    // Relies on the QHBoxLayout from addTab, whose last item is the stretch: with two groups count
    // is 3 and the new one goes in at 2.
    auto* row = static_cast<QHBoxLayout*>(page->layout());
    auto* group = new QGroupBox(title, page);
    new QHBoxLayout(group);
    // Groups go before the closing stretch.
    row->insertWidget(row->count() - 1, group);
    // Children are listed in order of creation, so the newest group is last and earlier indexes
    // stay valid.
    return page->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly).size() - 1;
}

QToolButton* kxRibbon::addButton(int tab, int group, quint16 commandId, const QString& text)
{
    QWidget* page = groupsOf(m_tabs->widget(tab));
    if (!page)
        return nullptr;
    const QList<QGroupBox*> groups = page->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (group < 0 || group >= groups.size())
        return nullptr;
    auto* button = new QToolButton(groups.at(group));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setProperty(CommandProperty, int(commandId));
    button->setObjectName(QStringLiteral("ribbon_%1").arg(commandId));
    groups.at(group)->layout()->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, commandId] { emit commandTriggered(commandId); });
    return button;
}

QToolButton* kxRibbon::addControl(int tab, int group, const QString& objectName, const QString& text)
{
    QWidget* page = groupsOf(m_tabs->widget(tab));
    if (!page)
        return nullptr;
    const QList<QGroupBox*> groups = page->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly);
    if (group < 0 || group >= groups.size())
        return nullptr;
    auto* button = new QToolButton(groups.at(group));
    button->setText(text);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setObjectName(objectName);
    groups.at(group)->layout()->addWidget(button);
    connect(button, &QToolButton::clicked, this, [this, objectName] { emit controlTriggered(objectName); });
    return button;
}

void kxRibbon::setTavirelButton(bool visible, const QString& text)
{
    // Created on the first call, even one that hides it; later calls change just text and
    // visibility.
    if (!m_tavirel) {
        m_tavirel = new QToolButton(m_tabs);
        m_tavirel->setObjectName(QStringLiteral("tavirelButton"));
        m_tavirel->setAutoRaise(true);
        connect(m_tavirel, &QToolButton::clicked, this, [this] {
            emit tavirelClicked(QRect(m_tavirel->mapTo(this, QPoint(0, 0)), m_tavirel->size()));
        });
        m_tabs->setCornerWidget(m_tavirel, Qt::TopRightCorner);
    }
    m_tavirel->setText(text);
    m_tavirel->setVisible(visible);
}

void kxRibbon::clear()
{
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        // removeTab leaves the page alive, so it is deleted here along with its groups and
        // buttons; pointers from addButton and addControl dangle afterwards. The corner button is
        // no tab and stays.
        m_tabs->removeTab(0);
        delete page;
    }
}

int kxRibbon::tabCount() const
{
    return m_tabs->count();
}

QString kxRibbon::tabTitle(int tab) const
{
    return m_tabs->tabText(tab);
}

QStringList kxRibbon::groupTitles(int tab) const
{
    QStringList out;
    if (QWidget* page = groupsOf(m_tabs->widget(tab)))
        for (QGroupBox* group : page->findChildren<QGroupBox*>(QString(), Qt::FindDirectChildrenOnly))
            out << group->title();
    return out;
}

QToolButton* kxRibbon::button(quint16 commandId) const
{
    for (QToolButton* b : m_tabs->findChildren<QToolButton*>())
        if (b->property(CommandProperty).toInt() == commandId)
            return b;
    return nullptr;
}

QList<quint16> kxRibbon::commandIds() const
{
    QList<quint16> out;
    for (QToolButton* b : m_tabs->findChildren<QToolButton*>())
        if (b->property(CommandProperty).isValid())
            out << quint16(b->property(CommandProperty).toInt());
    return out;
}

void kxRibbon::setToolbarView(bool on)
{
    m_toolbarView = on;
    // Flat, without the page frame; the tab bar stays so every tab's buttons can be reached.
    m_tabs->setDocumentMode(on);
}

kxToolBar::kxToolBar(const QString& title, QWidget* parent) : QToolBar(title, parent)
{
    setObjectName(QStringLiteral("kxToolBar"));
}

QAction* kxToolBar::addCommand(quint16 commandId, const QString& text)
{
    QAction* action = addAction(text);
    action->setData(int(commandId));
    action->setObjectName(QStringLiteral("toolbar_%1").arg(commandId));
    connect(action, &QAction::triggered, this, [this, commandId] { emit commandTriggered(commandId); });
    return action;
}

QAction* kxToolBar::getAction(quint16 commandId) const
{
    // Without the isValid check an action with no data would read as 0 and match command 0.
    for (QAction* a : actions())
        if (a->data().isValid() && a->data().toInt() == commandId)
            return a;
    return nullptr;
}

void kxToolBar::removeActionsAndDelete()
{
    // The loop walks a copy, since removing an action changes the toolbar's own list. removeAction
    // alone would not delete the action.
    const QList<QAction*> list = actions();
    for (QAction* a : list) {
        removeAction(a);
        delete a;
    }
}

void kxToolBar::setActionVisible(quint32 commandId, bool visible)
{
    // The value for all does not fit into 16 bits, so it cannot collide with a command id; hence
    // the wider parameter than in getAction.
    for (QAction* a : actions())
        if (commandId == 0x40000000u || (a->data().isValid() && quint32(a->data().toInt()) == commandId))
            a->setVisible(visible);
}

kxCommandAction::kxCommandAction(quint16 commandId, const QString& text, QObject* parent)
    : QAction(text, parent), m_commandId(commandId)
{
    setData(int(commandId));
    // m_byShortcut is read at the moment of triggering, so it is true just while event handles a
    // shortcut.
    connect(this, &QAction::triggered, this, [this] { emit commandTriggered(m_commandId, m_byShortcut); });
}

void kxCommandAction::setUnavailable(const QString& reason)
{
    setEnabled(reason.isEmpty());
    // An empty tooltip gives QAction's own: the text without its mnemonic.
    setToolTip(reason);
}

bool kxCommandAction::event(QEvent* event)
{
    if (event->type() != QEvent::Shortcut)
        return QAction::event(event);
    // QAction triggers from within its shortcut event.
    m_byShortcut = true;
    const bool handled = QAction::event(event);
    // Cleared at once, or the next click would be reported as a shortcut.
    m_byShortcut = false;
    return handled;
}
