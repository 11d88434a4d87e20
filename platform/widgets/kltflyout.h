#pragma once
// Flyouts: small popup panels of command links, anchored below a ribbon or
// toolbar control. A flyout fills itself from the definitions the program
// registers at start-up: per list key a list of entries, each with its text
// and what it does (a command id, a link, or a slot of the main window).
#include <QFrame>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QVBoxLayout;

struct kltFlyoutEntry {
    enum Kind { Command, Link, Slot, Import };
    Kind kind = Command;
    QString text;
    quint16 commandId = 0;  // the command, or the import id of an Import entry
    QString target;  // the link or the slot name
};

class kltCommandLinkFlyout : public QFrame
{
    Q_OBJECT
public:
    // The flyout is a child of its anchor (its lifetime is the anchor's) and
    // is placed below it.
    kltCommandLinkFlyout(QWidget* anchor, int flags, const QString& listKey, const QString& title);

    QString listKey() const { return m_listKey; }
    QString title() const { return m_title; }
    const QList<kltFlyoutEntry>& entries() const { return m_entries; }
    // Runs the entry as a click on it does.
    void trigger(int index);
    // How a flyout hangs on what opened it.
    enum class Side {
        Below,   // a control: below it, above it when there is no room below
        Beside,  // a menu entry: to its right as a submenu opens, to its left when there is no room,
                 // below it when there is room on neither side
        Over     // nothing of its own (a window): in the middle of it
    };
    // Shows the flyout below its anchor (above it when there is no room
    // below), always on the available screen.
    void showFlyout();
    // Shows the flyout at `anchor` (global) on the side given, on the
    // available screen of the flyout's anchor widget.
    void showAt(const QRect& anchor, Side side);
    // Where a flyout of `size` goes for an anchor at `anchor` (global; null:
    // no anchor, the screen's middle) on the available `screen`; never
    // beyond the screen's edges.
    static QPoint placement(const QRect& anchor, Side side, const QSize& size, const QRect& screen);

    // ---- definitions and handlers, filled by the program at start-up
    // Reads definitions {"<list key>": [{"text": ..., "command": id | "link": ... | "slot": ... | "import": id}]};
    // false (nothing replaced) when the text is not such an object.
    static bool setDefinitions(const QByteArray& json, QString* error = nullptr);
    static QList<kltFlyoutEntry> definitions(const QString& listKey);
    static QStringList definedKeys();
    using Handler = std::function<void(const kltFlyoutEntry&)>;
    static void setHandler(Handler handler);
    // Why a command of an entry cannot run (empty: it can); shown as the entry's tooltip.
    using AvailabilityHook = std::function<QString(quint16)>;
    static void setAvailabilityHook(AvailabilityHook hook);
    // The flyout shown last (null once it is gone); for tests and the end-to-end road.
    static kltCommandLinkFlyout* lastShown();

signals:
    void entryTriggered(int index);

private:
    QString m_listKey;
    QString m_title;
    QList<kltFlyoutEntry> m_entries;
};

// The flyout of the workshops (the help's guided tours): with an empty list
// key it shows the entries of "WORKSHOPS".
class kltWorkshopLinkFlyout : public kltCommandLinkFlyout
{
    Q_OBJECT
public:
    kltWorkshopLinkFlyout(QWidget* anchor, int flags, const QString& listKey, const QString& title)
        : kltCommandLinkFlyout(anchor, flags, listKey.isEmpty() ? QStringLiteral("WORKSHOPS") : listKey, title)
    {
    }
};
