#include "kxprofilechangeaction.h"

#include <platform/core/optionsglobal.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
const QString Section = QStringLiteral("WindowGeometry");
}

void kxProfileChangeAction::saveWidgetGeometry(const QWidget* widget, const QString& key)
{
    if (!widget || key.isEmpty())
        return;
    kxOptionsGlobal::updateOptionData(DatenTyp(QString::fromLatin1(widget->saveGeometry().toBase64())), key, Section);
}

bool kxProfileChangeAction::hasWidgetGeometry(const QString& key)
{
    return !kxOptionsGlobal::getOptionData(key, Section).toQString().isEmpty();
}

bool kxProfileChangeAction::restoreWidgetGeometry(QWidget* widget, const QString& key, const kxPlacement& fallback)
{
    if (!widget)
        return false;
    const QString stored = kxOptionsGlobal::getOptionData(key, Section).toQString();
    if (!stored.isEmpty() && widget->restoreGeometry(QByteArray::fromBase64(stored.toLatin1())))
        return true;
    if (fallback.size.isValid())
        widget->resize(fallback.size);
    if (!fallback.position.isNull()) {
        widget->move(fallback.position);
    } else if (fallback.centre == 2) {
        const QWidget* over = widget->parentWidget() ? widget->parentWidget()->window() : nullptr;
        QRect area = over ? over->frameGeometry() : QRect();
        if (!area.isValid() && QGuiApplication::primaryScreen())
            area = QGuiApplication::primaryScreen()->availableGeometry();
        if (area.isValid())
            widget->move(area.center() - QPoint(widget->width() / 2, widget->height() / 2));
    }
    if (fallback.windowState)
        widget->setWindowState(Qt::WindowStates(fallback.windowState));
    return false;
}
