/*
 * Builds a main window that draws its own title bar when it is created with the frameless flag,
 * and stays an ordinary QMainWindow otherwise. In the frameless case the constructor stacks the
 * title bar above a menu bar and installs both as the window's menu widget. The title bar members
 * exist only then, so the setters test them and do nothing to the bar in a framed window. Title
 * bar actions are not built up front but appear as their icons are set.
 */
#include "kltframelessmainwindow.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace KltPlatformApi {

KltFramelessMainWindow::KltFramelessMainWindow(QWidget* parent, Qt::WindowFlags flags)
    : QMainWindow(parent, flags)
{
    if (!(flags & Qt::FramelessWindowHint))
        return;
    auto* top = new QWidget(this);
    auto* column = new QVBoxLayout(top);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_titleBar = new QWidget(top);
    m_titleBar->setObjectName(QStringLiteral("titleBar"));
    auto* row = new QHBoxLayout(m_titleBar);
    row->setContentsMargins(4, 2, 4, 2);
    m_logoFrame = new QFrame(m_titleBar);
    m_logoFrame->setObjectName(QStringLiteral("logoFrame"));
    auto* logoRow = new QHBoxLayout(m_logoFrame);
    logoRow->setContentsMargins(0, 0, 0, 0);
    m_logo = new QLabel(m_logoFrame);
    logoRow->addWidget(m_logo);
    row->addWidget(m_logoFrame);
    // Stays empty until setActionIcon adds buttons; adding it here fixes their place between logo
    // and title.
    m_actionLayout = new QHBoxLayout;
    row->addLayout(m_actionLayout);
    m_titleLeft = new QLabel(m_titleBar);
    // The case's part of the title (a file's name) is plain text.
    m_titleLeft->setTextFormat(Qt::PlainText);
    m_titleRight = new QLabel(m_titleBar);
    // The stretch gives the left title the spare width, which pushes the right title and the
    // window buttons to the far edge.
    row->addWidget(m_titleLeft, 1);
    row->addWidget(m_titleRight);

    // Appends to the row at once, so the order of the three calls below is the order on screen,
    // with close outermost.
    auto makeButton = [this, row](const QString& text) {
        auto* b = new QToolButton(m_titleBar);
        b->setText(text);
        b->setAutoRaise(true);
        row->addWidget(b);
        return b;
    };
    m_minimize = makeButton(QStringLiteral("–"));
    m_maximize = makeButton(QStringLiteral("□"));
    m_close = makeButton(QStringLiteral("×"));
    connect(m_minimize, &QToolButton::clicked, this, &QWidget::showMinimized);
    connect(m_maximize, &QToolButton::clicked, this, [this] { isMaximized() ? showNormal() : showMaximized(); });
    connect(m_close, &QToolButton::clicked, this, &QWidget::close);

    column->addWidget(m_titleBar);
    m_menuBar = new QMenuBar(top);
    column->addWidget(m_menuBar);
    // QMainWindow takes ownership of the widget and lays it out where its menu bar would be.
    setMenuWidget(top);
}

KltFramelessMainWindow::~KltFramelessMainWindow() = default;

QMenuBar* KltFramelessMainWindow::mainMenuBar()
{
    // In the frameless window QMainWindow::menuBar() must not be called: it finds no QMenuBar as
    // menu widget, creates one and puts it in place of the title bar.
    return m_menuBar ? m_menuBar : menuBar();
}

void KltFramelessMainWindow::setProgramStyle(int style)
{
    // The style is kept in a framed window too; only the property needs the title bar.
    m_style = style;
    if (m_titleBar)
        m_titleBar->setProperty("programStyle", style);
}

void KltFramelessMainWindow::setTitleFont(const QFont& font)
{
    // One test covers both labels, since the constructor creates them together.
    if (m_titleLeft) {
        m_titleLeft->setFont(font);
        m_titleRight->setFont(font);
    }
}

void KltFramelessMainWindow::setProgramLogo(const QPixmap& logo)
{
    if (m_logo)
        m_logo->setPixmap(logo);
}

// The first call for a type creates its action and button, and later calls only change the icon.
// Setting Undo twice therefore leaves one button with the second icon, and buttons stand in the
// order of their types' first calls.
void KltFramelessMainWindow::setActionIcon(int type, const QIcon& icon)
{
    if (!m_titleBar)
        return;
    QAction* action = m_actions.value(type);
    if (!action) {
        action = new QAction(this);
        if (type == Separator)
            action->setSeparator(true);
        m_actions.insert(type, action);
        auto* button = new QToolButton(m_titleBar);
        button->setDefaultAction(action);
        button->setAutoRaise(true);
        if (type == Logo)
            m_logoFrame->layout()->addWidget(button);
        else
            m_actionLayout->addWidget(button);
    }
    action->setIcon(icon);
}

QAction* KltFramelessMainWindow::getTitleBarAction(int type) const
{
    // Null for a type whose icon was never set, and in a framed window.
    return m_actions.value(type);
}

void KltFramelessMainWindow::setUndoRedoVisible(bool visible)
{
    // Reaches only actions that exist already. The choice is not remembered, so call it after
    // setActionIcon has created Undo and Redo.
    for (int type : {int(Undo), int(Redo)})
        if (QAction* a = m_actions.value(type))
            a->setVisible(visible);
}

void KltFramelessMainWindow::setMinimizeButtonName(const QString& name)
{
    if (m_minimize)
        m_minimize->setObjectName(name);
}

void KltFramelessMainWindow::setMaximizeButtonName(const QString& name)
{
    if (m_maximize)
        m_maximize->setObjectName(name);
}

void KltFramelessMainWindow::setCloseButtonName(const QString& name)
{
    if (m_close)
        m_close->setObjectName(name);
}

void KltFramelessMainWindow::setTitleTexts(const QString& left, const QString& right)
{
    if (m_titleLeft) {
        m_titleLeft->setText(left);
        m_titleRight->setText(right);
    }
}

} // namespace KltPlatformApi
