/*
 * Turns a booking's id into a list of buttons that lead to input forms. getPossibleDialogs
 * collects the paths the booking names and those its category feeds, entryOfDataPath maps each to
 * a navigation node, and the constructor makes a button per remaining entry. A click runs
 * openEntry, which files the booking where the entry names a line, opens the page and emits
 * onClose. Only the id and the entries are kept, so the plug-in and the booking are looked up
 * again at the click.
 */
#include "bookingoverviewdialogresult.h"

#include "bookingfactory.h"
#include "kxmainwidgetfactory.h"
#include "kxnaviview.h"

#include <platform/core/kxformfield.h>

#include <QCommandLinkButton>
#include <QLabel>
#include <QVBoxLayout>

namespace KLT {

BookingOverviewDialogResult::Entry BookingOverviewDialogResult::entryOfDataPath(const QString& dataPath)
{
    kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree || dataPath.isEmpty())
        return {};
    // A data path names the record and the field: the record's node opens it.
    QString path = dataPath;
    // Each round drops the last part until a node fits: "A\B\C" is tried whole, then as "A\B",
    // then as "A". The most specific node therefore wins, and a node's own path goes before its
    // data path.
    while (!path.isEmpty()) {
        if (const kxNaviNode* node = tree->findByPath(path))
            return {node->path, node->title};
        for (const kxNaviNode& node : tree->nodes())
            if (!node.dataPath.isEmpty() && node.dataPath.compare(path, Qt::CaseInsensitive) == 0 && !node.path.isEmpty())
                return {node.path, node.title};
        const int cut = path.lastIndexOf(QLatin1Char('\\'));
        // A backslash at position 0 has nothing before it, so the path becomes empty and the loop
        // ends.
        path = cut > 0 ? path.left(cut) : QString();
    }
    return {};
}

// Null means no plug-in, an empty id or an unknown booking. A booking without a matching form
// still gets a widget, which then shows a notice.
BookingOverviewDialogResult* BookingOverviewDialogResult::getPossibleDialogs(QWidget* parent, const QString& bookingId)
{
    BookingPlugin* plugin = BookingFactory::getInstance()->getPlugin(0);
    if (!plugin || bookingId.isEmpty())
        return nullptr;
    BoxItem booking;
    for (const BoxItem& item : plugin->getBoxItems(false))
        if (item.getID() == bookingId) {
            booking = item;
            break;
        }
    if (!booking.isValid())
        return nullptr;
    // The forms the booking is in first, then those its category feeds.
    // A child's costs go to that child's page: one entry per child who may
    // have them, named, where the booking does not tell whose they are.
    struct Target {
        QString path, dialog, datapath, owner;
    };
    QList<Target> targets;
    // These targets leave dialog empty, so their entries only open the form and openEntry files
    // nothing for them.
    for (const QString& p : booking.getDatapathes())
        targets << Target{p, QString(), QString(), QString()};
    for (const BookingPathFragments& f : plugin->getDatapathFragmentsForBooking(booking))
        targets << Target{f.datapath.isEmpty() ? f.dialog : f.dialog + QLatin1Char('\\') + f.datapath, f.dialog,
                          f.datapath, f.owner};
    QList<Entry> entries;
    for (const Target& t : qAsConst(targets)) {
        Entry e = entryOfDataPath(t.path);
        if (e.dlgPath.isEmpty())
            continue;
        e.dialog = t.dialog;
        e.datapath = t.datapath;
        if (!t.owner.isEmpty())
            e.title += QStringLiteral(" – ") + t.owner;
        // Entries for the same page are merged if either names no record or both name the same
        // one; the earlier stays. Two entries with different records on one page, such as those of
        // two children, both remain.
        bool known = false;
        for (const Entry& have : qAsConst(entries))
            known |= have.dlgPath.compare(e.dlgPath, Qt::CaseInsensitive) == 0
                     && (t.dialog.isEmpty() || have.dialog.isEmpty() || have.dialog == t.dialog);
        if (!known)
            entries << e;
    }
    return new BookingOverviewDialogResult(parent, bookingId, entries);
}

BookingOverviewDialogResult::BookingOverviewDialogResult(QWidget* parent, const QString& bookingId,
                                                         const QList<Entry>& entries)
    : QWidget(parent), m_bookingId(bookingId), m_entries(entries)
{
    setObjectName(QStringLiteral("BookingOverviewDialogResult"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    auto* title = new QLabel(QStringLiteral("<b>Zur Eingabemaske</b>"), this);
    layout->addWidget(title);
    if (entries.isEmpty()) {
        auto* none = new QLabel(QStringLiteral("Für diese Buchung gibt es keine passende Eingabemaske."), this);
        none->setObjectName(QStringLiteral("no-dialogs"));
        layout->addWidget(none);
    }
    for (int i = 0; i < entries.size(); ++i) {
        auto* button = new QCommandLinkButton(entries.at(i).title, this);
        button->setObjectName(QStringLiteral("dialog-entry"));
        // The captured index stays right because m_entries does not change after construction.
        connect(button, &QPushButton::clicked, this, [this, i] { openEntry(i); });
        layout->addWidget(button);
    }
}

// Filing comes before opening, so a false result can also mean that the booking was filed but its
// page did not open.
bool BookingOverviewDialogResult::openEntry(int index)
{
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (index < 0 || index >= m_entries.size() || !factory)
        return false;
    const Entry& e = m_entries.at(index);
    BookingPlugin* plugin = BookingFactory::getInstance()->getPlugin(0);
    if (plugin && !e.dialog.isEmpty()) {
        for (const BoxItem& item : plugin->getBoxItems(false)) {
            if (item.getID() != m_bookingId)
                continue;
            const QString line = e.datapath.isEmpty() ? e.dialog : e.dialog + QLatin1Char('\\') + e.datapath;
            // A booking already in this line is not assigned again, and no change is reported for
            // it.
            if (!item.getDatapathes().contains(line)) {
                if (item.getType() == BoxItem::TypeBooking)
                    plugin->assignBookings({item}, e.dialog, e.datapath);
                else
                    plugin->assignBoxItems({item}, e.dialog, e.datapath);
                // The form's values changed: the computation follows.
                kxFormSchemas::notifyChanged(e.dialog);
            }
            break;
        }
    }
    // A form opens where the navigation opens it (beside the info column);
    // other pages as a dialog.
    kxNaviTree_* tree = kxNaviTree_::getTree();
    const kxNaviNode* node = tree ? tree->findByPath(e.dlgPath) : nullptr;
    // The condition is the whole of "node && node->formNr"; a missing node takes the dialog route
    // as well.
    const bool shown = node && node->formNr ? kx_openNaviNode(*node) : factory->openDialogByDlgPath(e.dlgPath) != nullptr;
    if (!shown)
        return false;
    // Emitted last, as a receiver may destroy this widget; nothing after it may touch a member or
    // the entry reference.
    emit onClose(m_bookingId);
    return true;
}

} // namespace KLT
