#include "windowplace.h"

#include <platform/core/optionsglobal.h>

#include <QGuiApplication>
#include <QRect>
#include <QScreen>
#include <QWidget>

namespace {
const QString Section = QStringLiteral("Fenster");
const QString Key = QStringLiteral("Hauptfenster");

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
    if (!kept.isEmpty() && window->restoreGeometry(kept) && onSomeScreen(window->frameGeometry()))
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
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
