#include "kltflyout.h"

#include "kltresources.h"

#include <platform/system/log.h>

#include <QCommandLinkButton>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QVBoxLayout>

namespace {
QHash<QString, QList<kltFlyoutEntry>>& table()
{
    static QHash<QString, QList<kltFlyoutEntry>> definitions;
    return definitions;
}
kltCommandLinkFlyout::Handler& handler()
{
    static kltCommandLinkFlyout::Handler h;
    return h;
}
kltCommandLinkFlyout::AvailabilityHook& availability()
{
    static kltCommandLinkFlyout::AvailabilityHook h;
    return h;
}
QPointer<kltCommandLinkFlyout>& last()
{
    static QPointer<kltCommandLinkFlyout> flyout;
    return flyout;
}
} // namespace

kltCommandLinkFlyout::kltCommandLinkFlyout(QWidget* anchor, int, const QString& listKey, const QString& title)
    : QFrame(anchor, Qt::Popup), m_listKey(listKey), m_title(title), m_entries(definitions(listKey))
{
    setObjectName(QStringLiteral("kltCommandLinkFlyout"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(title, this);
    heading->setObjectName(QStringLiteral("flyoutTitle"));
    heading->setFont(KLT::Font::normal(KLT::Font::Large));
    layout->addWidget(heading);
    if (m_entries.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Hier sind keine Einträge verfügbar."), this);
        none->setObjectName(QStringLiteral("flyoutEmpty"));
        layout->addWidget(none);
    }
    for (int i = 0; i < m_entries.size(); ++i) {
        const kltFlyoutEntry& e = m_entries.at(i);
        auto* button = new QCommandLinkButton(e.text, this);
        button->setObjectName(QStringLiteral("flyoutEntry_%1").arg(i));
        if (e.kind == kltFlyoutEntry::Command && availability()) {
            const QString reason = availability()(e.commandId);
            button->setEnabled(reason.isEmpty());
            button->setToolTip(reason);
        }
        connect(button, &QCommandLinkButton::clicked, this, [this, i] { trigger(i); });
        layout->addWidget(button);
    }
}

void kltCommandLinkFlyout::trigger(int index)
{
    if (index < 0 || index >= m_entries.size())
        return;
    const kltFlyoutEntry entry = m_entries.at(index);
    emit entryTriggered(index);
    close();
    if (handler())
        handler()(entry);
    else
        kx_logWarning(QStringLiteral("Flyout-Eintrag ohne Ziel: %1").arg(entry.text));
}

void kltCommandLinkFlyout::showFlyout()
{
    if (QWidget* anchor = parentWidget())
        move(anchor->mapToGlobal(QPoint(0, anchor->height())));
    adjustSize();
    show();
    last() = this;
}

bool kltCommandLinkFlyout::setDefinitions(const QByteArray& json, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    if (!doc.isObject()) {
        if (error)
            *error = parseError.errorString();
        return false;
    }
    QHash<QString, QList<kltFlyoutEntry>> read;
    const QJsonObject root = doc.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        QList<kltFlyoutEntry>& list = read[it.key()];
        for (const QJsonValue& v : it.value().toArray()) {
            const QJsonObject o = v.toObject();
            kltFlyoutEntry e;
            e.text = o.value(QStringLiteral("text")).toString();
            if (o.contains(QStringLiteral("command"))) {
                e.kind = kltFlyoutEntry::Command;
                e.commandId = quint16(o.value(QStringLiteral("command")).toInt());
            } else if (o.contains(QStringLiteral("link"))) {
                e.kind = kltFlyoutEntry::Link;
                e.target = o.value(QStringLiteral("link")).toString();
            } else if (o.contains(QStringLiteral("slot"))) {
                e.kind = kltFlyoutEntry::Slot;
                e.target = o.value(QStringLiteral("slot")).toString();
            } else {
                continue;
            }
            list << e;
        }
    }
    table() = read;
    return true;
}

QList<kltFlyoutEntry> kltCommandLinkFlyout::definitions(const QString& listKey)
{
    return table().value(listKey);
}

QStringList kltCommandLinkFlyout::definedKeys()
{
    return table().keys();
}

void kltCommandLinkFlyout::setHandler(Handler h)
{
    handler() = std::move(h);
}

void kltCommandLinkFlyout::setAvailabilityHook(AvailabilityHook hook)
{
    availability() = std::move(hook);
}

kltCommandLinkFlyout* kltCommandLinkFlyout::lastShown()
{
    return last();
}

// ---------------------------------------------------------------- KLT::Flyout

#include <platform/services/desktop.h>

#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {
QPointer<KLT::Flyout>& lastFlyout()
{
    static QPointer<KLT::Flyout> flyout;
    return flyout;
}
constexpr int flyoutPointerHeight = 8;
} // namespace

namespace KLT {

Flyout::Flyout(QWidget* anchor, int flags, QWidget* parent)
    : QFrame(parent, Qt::Popup | Qt::FramelessWindowHint), m_anchor(anchor), m_layout(new QVBoxLayout(this)),
      m_flags(flags)
{
    setObjectName(QStringLiteral("KLTFlyout"));
    setAttribute(Qt::WA_TranslucentBackground);
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void Flyout::setContent(QWidget* content)
{
    if (m_content == content)
        return;
    delete m_content;
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    QVBoxLayout* frameLayout = m_layout;
    // Room for the pointer on the side of the anchor.
    const QMargins m = contentsMargins();
    const bool below = m_flags & 4;
    frameLayout->setContentsMargins(1, (below ? flyoutPointerHeight : 0) + 1, 1, (below ? 0 : flyoutPointerHeight) + 1);
    setContentsMargins(m);
    frameLayout->addWidget(content);
}

void Flyout::showFlyout()
{
    adjustSize();
    if (m_anchor) {
        const bool below = m_flags & 4;
        const QPoint anchorPoint = m_anchor->mapToGlobal(
            below ? QPoint(m_anchor->width() / 2, m_anchor->height()) : QPoint(m_anchor->width() / 2, 0));
        QPoint topLeft(anchorPoint.x() - m_pointer, below ? anchorPoint.y() : anchorPoint.y() - height());
        const QRect screen = KltServices::Desktop::screenGeometry(m_anchor);
        // Kept on the screen: shifted left, the pointer follows the anchor.
        if (topLeft.x() + width() > screen.right()) {
            const int shift = topLeft.x() + width() - screen.right();
            topLeft.rx() -= shift;
            m_pointer += shift;
        }
        if (topLeft.x() < screen.left())
            topLeft.setX(screen.left());
        move(topLeft);
    }
    lastFlyout() = this;
    show();
}

Flyout* Flyout::lastShown()
{
    return lastFlyout();
}

void Flyout::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool below = m_flags & 4;
    const QRect body = rect().adjusted(0, below ? flyoutPointerHeight : 0, -1, below ? -1 : -flyoutPointerHeight - 1);
    QPainterPath path;
    path.addRoundedRect(body, 3, 3);
    const int x = qBound(8, m_pointer, qMax(8, width() - 8));
    QPolygonF pointer;
    if (below)
        pointer << QPointF(x - flyoutPointerHeight, body.top() + 1) << QPointF(x, 0)
                << QPointF(x + flyoutPointerHeight, body.top() + 1);
    else
        pointer << QPointF(x - flyoutPointerHeight, body.bottom() - 1) << QPointF(x, height() - 1)
                << QPointF(x + flyoutPointerHeight, body.bottom() - 1);
    path.addPolygon(pointer);
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path.simplified(), palette().color(QPalette::Window));
    p.setPen(QColor(0xc8, 0xc8, 0xc8));
    p.drawPath(path.simplified());
}

} // namespace KLT
