#include "kltflyout.h"

#include "kltresources.h"

#include <platform/services/desktop.h>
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

QPoint kltCommandLinkFlyout::placement(const QRect& anchor, Side side, const QSize& size, const QRect& screen)
{
    QPoint pos;
    if (anchor.isNull()) {
        pos = screen.center() - QPoint(size.width() / 2, size.height() / 2);
    } else if (side == Side::Over) {
        pos = anchor.center() - QPoint(size.width() / 2, size.height() / 2);
    } else if (side == Side::Beside && (anchor.right() + 1 + size.width() <= screen.right() + 1
                                        || anchor.left() - size.width() >= screen.left())) {
        // To the right of the entry; without room there to its left.
        pos = QPoint(anchor.right() + 1, anchor.top());
        if (pos.x() + size.width() > screen.right() + 1)
            pos.setX(anchor.left() - size.width());
    } else {
        // Below the control (or an entry with no room on either side).
        pos = QPoint(anchor.left(), anchor.bottom() + 1);
        // No room below the control: above it, when there is room there.
        if (pos.y() + size.height() > screen.bottom() + 1 && anchor.top() - size.height() >= screen.top())
            pos.setY(anchor.top() - size.height());
    }
    // Never beyond the screen's edges; a flyout larger than the screen keeps its top left on it.
    pos.setX(qMax(screen.left(), qMin(pos.x(), screen.right() + 1 - size.width())));
    pos.setY(qMax(screen.top(), qMin(pos.y(), screen.bottom() + 1 - size.height())));
    return pos;
}

void kltCommandLinkFlyout::showFlyout()
{
    QWidget* anchor = parentWidget();
    showAt(anchor ? QRect(anchor->mapToGlobal(QPoint(0, 0)), anchor->size()) : QRect(),
           anchor && anchor->isWindow() ? Side::Over : Side::Below);
}

void kltCommandLinkFlyout::showAt(const QRect& anchor, Side side)
{
    adjustSize();
    const QRect screen = KltServices::Desktop::screenGeometry(parentWidget());
    move(screen.isValid() ? placement(anchor, side, size(), screen) : anchor.bottomLeft());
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
            } else if (o.contains(QStringLiteral("import"))) {
                e.kind = kltFlyoutEntry::Import;
                e.commandId = quint16(o.value(QStringLiteral("import")).toInt());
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
