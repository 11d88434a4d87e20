#include <mainapp/window/windowplace.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace {
const QString Key = QStringLiteral("Fenster/Hauptfenster");

bool onSomeScreen(const QRect& frame)
{
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->availableGeometry().intersected(frame).width() >= 100
            && screen->availableGeometry().intersected(frame).height() >= 100)
            return true;
    return false;
}
} // namespace

QRect QuonWindowPlace::fitted(const QRect& available)
{
    return available;
}

void QuonWindowPlace::restore(QWidget* window)
{
    // Only size and place come back, never a window state of the last run.
    const QRect kept = QSettings().value(Key).toRect();
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (kept.isValid() && onSomeScreen(kept)) {
        // Never larger than the screen it comes back on, nor beyond its edges.
        const QScreen* on = QGuiApplication::screenAt(kept.center());
        const QRect area = on ? on->availableGeometry() : (screen ? screen->availableGeometry() : kept);
        const QSize size = kept.size().boundedTo(area.size());
        window->resize(size);
        window->move(qBound(area.left(), kept.x(), area.right() - size.width() + 1),
                     qBound(area.top(), kept.y(), area.bottom() - size.height() + 1));
        return;
    }
    if (!screen)
        return;
    const QRect area = fitted(screen->availableGeometry());
    window->move(area.topLeft());
    // The frame the window manager adds is not known before the first show.
    window->resize(area.size());
}

void QuonWindowPlace::save(const QWidget* window)
{
    QSettings().setValue(Key, QRect(window->pos(), window->size()));
}
