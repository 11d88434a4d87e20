/*
 * Keeps window geometries as options, one per key in a common section, and puts windows back from
 * them. The value is what QWidget::saveGeometry() returns, as Base64 text; saving, restoring and
 * reading the rectangle rely on that same form and must change together. Restoring does not fit
 * the window to the screen; fitIntoScreen() is a step of its own.
 */
#include "kxprofilechangeaction.h"

#include <platform/core/optionsglobal.h>
#include <platform/services/desktop.h>

#include <QDataStream>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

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

QRect kxProfileChangeAction::getStoredWidgetGeometry(const QString& key)
{
    const QByteArray bytes =
        QByteArray::fromBase64(kxOptionsGlobal::getOptionData(key, Section).toQString().toLatin1());
    // QWidget::saveGeometry: magic, version, frame geometry, normal geometry, ...
    QDataStream in(bytes);
    // saveGeometry() writes its data in this stream version, so the rectangles must be read with
    // the same one.
    in.setVersion(QDataStream::Qt_4_0);
    quint32 magic = 0;
    quint16 major = 0;
    quint16 minor = 0;
    QRect frame;
    QRect normal;
    in >> magic >> major >> minor >> frame >> normal;
    // A missing entry decodes to no bytes, the stream runs out and the null rectangle is returned,
    // as for a wrong header.
    if (in.status() != QDataStream::Ok || magic != 0x1D9D0CB || major < 1 || major > 3)
        return QRect();
    // The normal geometry is the one outside the maximised state, so a window saved maximised
    // still gives its ordinary rectangle.
    return normal;
}

// True means the stored geometry was applied; false means the fallback was used or there is no
// widget.
bool kxProfileChangeAction::restoreWidgetGeometry(QWidget* widget, const QString& key, const kxPlacement& fallback)
{
    if (!widget)
        return false;
    const QString stored = kxOptionsGlobal::getOptionData(key, Section).toQString();
    if (!stored.isEmpty() && widget->restoreGeometry(QByteArray::fromBase64(stored.toLatin1())))
        return true;
    // Resize before placing, because centring below uses the widget's size.
    if (fallback.size.isValid())
        widget->resize(fallback.size);
    // A position of (0, 0) is a null point and counts as not given.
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

void kxProfileChangeAction::fitIntoScreen(QWidget* widget)
{
    if (!widget)
        return;
    const QWidget* over = widget->parentWidget() ? widget->parentWidget()->window() : widget;
    const QRect area = KltServices::Desktop::screenGeometry(over);
    if (!area.isValid())
        return;
    // Not larger than the screen (nor smaller than the widget allows), and wholly on it.
    const QSize size = widget->size().boundedTo(area.size()).expandedTo(widget->minimumSize());
    if (size != widget->size())
        widget->resize(size);
    QPoint at = widget->pos();
    // right() is the last column inside the area, hence the + 1: in columns 0 to 1919 a window 400
    // wide at 1700 moves to 1520. If the minimum size exceeds the screen, the outer max keeps the
    // left and top edges visible.
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - size.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - size.height())));
    if (at != widget->pos())
        widget->move(at);
}
