/*
 * Holds the one registry of the overview's models and answers questions that its pages share.
 * instance() makes the registry on demand, existing() only looks, and destroy() drops it so that a
 * later instance() starts empty. The static helpers for titles, icons, tooltip and category search
 * use no registry state; service activity is asked of plug-in 0 on each call.
 */
#include "bookingoverviewshared.h"

#include "bookingfactory.h"

#include <platform/widgets/kltresources.h>

#include <QAbstractItemModel>
#include <QList>

#include <memory>

namespace KLT {

namespace {
std::unique_ptr<BookingOverviewShared>& registry()
{
    static std::unique_ptr<BookingOverviewShared> shared;
    return shared;
}
} // namespace

BookingOverviewShared* BookingOverviewShared::instance()
{
    if (!registry())
        registry() = std::make_unique<BookingOverviewShared>();
    return registry().get();
}

BookingOverviewShared* BookingOverviewShared::existing() { return registry().get(); }

void BookingOverviewShared::destroy() { registry().reset(); }

void BookingOverviewShared::unregisterModel(const QObject* model)
{
    // Uses existing() because instance() would build a new registry when a model goes after
    // destroy(). The slots are checked one by one, as the same proxy may sit in both m_proxy and
    // m_current. Only addresses are compared, so a model may call this from its destructor.
    BookingOverviewShared* shared = existing();
    if (!shared || !model)
        return;
    if (shared->m_model == model)
        shared->m_model = nullptr;
    if (shared->m_proxy == model)
        shared->m_proxy = nullptr;
    if (shared->m_current == model)
        shared->m_current = nullptr;
}

bool BookingOverviewShared::serviceActive(BoxItem::Type type)
{
    BookingPlugin* plugin = BookingFactory::getInstance()->getPlugin(0);
    int services = 0;
    if (!plugin || !plugin->getActiveServices(services))
        return false;
    // 0 counts as both services being active; any other value must equal the type as a whole and
    // is not read as bits. With 2, receipts are active and bookings are not.
    return services == 0 || services == int(type);
}

QString BookingOverviewShared::categoryTreeViewTitle(int view)
{
    switch (view) {
    case 1: return QStringLiteral("Belege");
    case 2: return QStringLiteral("Buchungen");
    default: return QStringLiteral("Belege und Buchungen");
    }
}

QPixmap BookingOverviewShared::categoryTreeViewTitleIcon(int view)
{
    const QString key = view == 1 ? QStringLiteral("ICON_ALLEBELEGE_GREY")
                        : view == 2 ? QStringLiteral("ICON_KATEGORIE_799997")
                                    : QStringLiteral("ICON_BELEGEBUCHUNGEN_GREY");
    const QIcon icon = kx_getIcon(key);
    return icon.isNull() ? QPixmap() : icon.pixmap(24, 24);
}

QString BookingOverviewShared::aktualisierenTooltipText()
{
    const bool bookings = serviceActive(BoxItem::TypeBooking);
    const bool receipts = serviceActive(BoxItem::TypeReceipt);
    // Bookings are also named when neither service is active.
    const QString what = bookings && receipts ? QStringLiteral("Belege und Buchungen")
                         : receipts           ? QStringLiteral("Belege")
                                              : QStringLiteral("Buchungen");
    return QStringLiteral("<b>Aktualisieren</b><p>%1 aus Ihrem Konto abrufen</p>").arg(what);
}

// The slots are QPointers, so once the current proxy is deleted this falls back to the general
// one.
QSortFilterProxyModel* BookingOverviewShared::currentProxyModel() const { return m_current ? m_current : m_proxy; }

QModelIndex BookingOverviewShared::findCategoryId(const QAbstractItemModel* model, const QModelIndex& parent,
                                                  const QString& id)
{
    // An empty id must stop here, since it would equal the empty text of a row that has no data in
    // role 258.
    if (!model || id.isEmpty())
        return QModelIndex();
    // The search goes level by level, so of two entries with the same id the one nearer to parent
    // is found. The parent itself is not tested, and an invalid parent searches from the model's
    // root.
    QList<QModelIndex> level{parent};
    while (!level.isEmpty()) {
        QList<QModelIndex> next;
        for (const QModelIndex& p : level) {
            const int rows = model->rowCount(p);
            for (int r = 0; r < rows; ++r) {
                const QModelIndex i = model->index(r, 0, p);
                // Booking rows (type 3) carry their category's id too.
                if (i.data(257).toInt() == 3)
                    continue;
                if (i.data(258).toString() == id)
                    return i;
                if (model->hasChildren(i))
                    next << i;
            }
        }
        level = next;
    }
    return QModelIndex();
}

QPixmap BookingOverviewShared::categoryIcon(const QString& categoryId, PixmapSize size)
{
    if (categoryId.isEmpty())
        return QPixmap();
    const QIcon icon = kx_getIcon(QStringLiteral("ICON_KATEGORIE_") + categoryId);
    if (icon.isNull())
        return QPixmap();
    const int edge = size == PixmapLarge ? 24 : 16;
    return icon.pixmap(edge, edge);
}

} // namespace KLT
