/*
 * Holds the override cursor, the darkening of windows, the blocking of updates and the progress
 * bar's pause for a scope or between two calls. The cursor classes share Qt's application-wide
 * override cursor stack, while g_waitDepth counts the WaitCursor objects apart from it. Darkening
 * keeps its state in a Cover child of the top-level window, found again by its object name, with a
 * use count for nesting.
 */
#include "guards.h"

#include "appcontext.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>

namespace KltServices {

namespace {
int g_waitDepth = 0;
int g_covers = 0;
std::function<bool()> g_pause;
std::function<void()> g_resume;

// A core application is no QApplication: the cast gives null and the cursor and cover calls are
// skipped.
bool haveGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Keeps the cover over the whole window when it is resized; nests turnOn.
class Cover : public QWidget {
public:
    Cover(QWidget* window, const QColor& color, double opacity)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("DarkenWidgetCover"));
        // Clicks pass through to the window below; the cover changes the look and does not block
        // input.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
        QColor c = color;
        c.setAlphaF(qBound(0.0, opacity, 1.0));
        QPalette pal = palette();
        pal.setColor(QPalette::Window, c);
        setPalette(pal);
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
        ++g_covers;
    }
    // The window owns the cover as its child, so the count also falls when the window dies before
    // turnOff.
    ~Cover() override { --g_covers; }
    int uses = 1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == parent() && e->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget*>(o)->rect());
        return false;
    }
};

Cover* coverOf(const QWidget* window)
{
    return window ? window->findChild<Cover*>(QStringLiteral("DarkenWidgetCover"), Qt::FindDirectChildrenOnly)
                  : nullptr;
}
} // namespace

WaitCursor::WaitCursor()
{
    ++g_waitDepth;
    if (haveGui())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

WaitCursor::~WaitCursor()
{
    --g_waitDepth;
    // Cursor::deactivate may have taken the cursor away already.
    if (haveGui() && QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
}

int WaitCursor::depth() { return g_waitDepth; }

NoWaitCursor::NoWaitCursor()
{
    if (!haveGui())
        return;
    // Pops the unbroken run of wait cursors on top. Two of them make m_suspended 2, and the
    // destructor pushes two back; g_waitDepth stays as it is.
    while (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor) {
        QApplication::restoreOverrideCursor();
        ++m_suspended;
    }
}

NoWaitCursor::~NoWaitCursor()
{
    for (int i = 0; i < m_suspended; ++i)
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void Cursor::activate()
{
    if (haveGui())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void Cursor::deactivate()
{
    if (!haveGui())
        return;
    while (QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor)
        QApplication::restoreOverrideCursor();
}

void DarkenWidget::turnOn(QWidget* widget, const QColor& color, double opacity)
{
    if (!haveGui() || !widget)
        return;
    QWidget* window = widget->window();
    // A second turnOn for the same window only raises the use count to 2; the first call's color
    // and opacity stay.
    if (Cover* c = coverOf(window))
        ++c->uses;
    else
        new Cover(window, color, opacity);
}

void DarkenWidget::turnOff(QWidget* widget)
{
    if (!widget)
        return;
    Cover* c = coverOf(widget->window());
    if (c && --c->uses == 0)
        delete c;
}

bool DarkenWidget::isOn(const QWidget* widget) { return widget && coverOf(widget->window()); }

QColor DarkenWidget::getDefaultBackgroundColor() { return QColor(0, 0, 0); }

double DarkenWidget::getDefaultOpacitiy() { return 0.45; }

DarkenWidgetRAII::DarkenWidgetRAII(QWidget* behind)
{
    if (!haveGui())
        return;
    QWidget* w = behind ? behind : DialogHelper::getDialogParent();
    if (!w)
        return;
    // Keeps the top-level window, so the destructor reaches the same cover even if the widget has
    // moved elsewhere. If the window dies first, the QPointer is null and turnOff does nothing.
    m_window = w->window();
    DarkenWidget::turnOn(m_window);
}

DarkenWidgetRAII::~DarkenWidgetRAII() { DarkenWidget::turnOff(m_window); }

QWidget* DarkenWidgetRAII::cover() const { return coverOf(m_window); }

int DarkenWidgetRAII::activeCount() { return g_covers; }

ScopedUpdateBlocker::ScopedUpdateBlocker(QWidget* widget)
    : m_widget(widget ? widget : (haveGui() ? DialogHelper::getDialogParent() : nullptr))
{
    if (m_widget) {
        // An inner blocker saves false and restores false, so updates stay off until the outer one
        // ends.
        m_wasEnabled = m_widget->updatesEnabled();
        m_widget->setUpdatesEnabled(false);
    }
}

ScopedUpdateBlocker::~ScopedUpdateBlocker()
{
    if (m_widget)
        m_widget->setUpdatesEnabled(m_wasEnabled);
}

// Without a handler the answer is false: nothing was paused, nothing needs resuming.
bool KltProgressBar::pauseProgressBar() { return g_pause ? g_pause() : false; }

void KltProgressBar::resumeProgressBar()
{
    if (g_resume)
        g_resume();
}

void KltProgressBar::setHandlers(std::function<bool()> pause, std::function<void()> resume)
{
    g_pause = std::move(pause);
    g_resume = std::move(resume);
}

} // namespace KltServices
