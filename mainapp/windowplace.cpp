/*
 * Moves the main window's geometry between runs through one option value. restore tries the kept
 * geometry first, pulls it inside the screen if needed, and otherwise falls back to fitted. save
 * writes under the same key and section that restore reads, so the two must change together.
 */
#include "windowplace.h"

#include <platform/core/optionsglobal.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {
const QString Section = QStringLiteral("Fenster");
const QString Key = QStringLiteral("Hauptfenster");

// At least 100 by 100 pixels must show on one single screen; without overlap the intersection is
// empty and fails.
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
    const QByteArray kept =
        QByteArray::fromBase64(kxOptionsGlobal::getOptionData(Key, Section).toQString().toLatin1());
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!kept.isEmpty() && window->restoreGeometry(kept) && onSomeScreen(window->frameGeometry())) {
        // Never larger than the screen it comes back on, nor beyond its edges.
        const QScreen* on = QGuiApplication::screenAt(window->frameGeometry().center());
        const QRect area = (on ? on : screen) ? (on ? on : screen)->availableGeometry() : QRect();
        if (area.isValid() && !area.contains(window->frameGeometry())) {
            const QSize size = window->size().boundedTo(area.size());
            window->resize(size);
            // QRect's right() is left + width - 1, hence the + 1: on a 1920 wide area from 0, an
            // 800 wide window gets x at most 1919 - 800 + 1 = 1120.
            window->move(qBound(area.left(), window->x(), area.right() - size.width() + 1),
                         qBound(area.top(), window->y(), area.bottom() - size.height() + 1));
        }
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
    kxOptionsGlobal::updateOptionData(DatenTyp(QString::fromLatin1(window->saveGeometry().toBase64())), Key, Section);
}
