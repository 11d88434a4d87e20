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

bool haveGui() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

// Keeps the cover over the whole window when it is resized.
class Cover : public QWidget {
public:
    explicit Cover(QWidget* window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("DarkenWidgetCover"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0, 0, 0, 110));
        setPalette(pal);
        setGeometry(window->rect());
        window->installEventFilter(this);
        raise();
        show();
        ++g_covers;
    }
    ~Cover() override { --g_covers; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o == parent() && e->type() == QEvent::Resize)
            setGeometry(static_cast<QWidget*>(o)->rect());
        return false;
    }
};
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
    if (haveGui())
        QApplication::restoreOverrideCursor();
}

int WaitCursor::depth() { return g_waitDepth; }

NoWaitCursor::NoWaitCursor()
{
    if (!haveGui())
        return;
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

DarkenWidgetRAII::DarkenWidgetRAII(QWidget* behind)
{
    if (!haveGui())
        return;
    QWidget* w = behind ? behind : DialogHelper::getDialogParent();
    if (!w)
        return;
    m_cover = new Cover(w->window());
}

DarkenWidgetRAII::~DarkenWidgetRAII() { delete m_cover.data(); }

int DarkenWidgetRAII::activeCount() { return g_covers; }

ScopedUpdateBlocker::ScopedUpdateBlocker(QWidget* widget)
    : m_widget(widget ? widget : (haveGui() ? DialogHelper::getDialogParent() : nullptr))
{
    if (m_widget) {
        m_wasEnabled = m_widget->updatesEnabled();
        m_widget->setUpdatesEnabled(false);
    }
}

ScopedUpdateBlocker::~ScopedUpdateBlocker()
{
    if (m_widget)
        m_widget->setUpdatesEnabled(m_wasEnabled);
}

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
