#include "bookingoverviewshared.h"

#include <platform/widgets/kltresources.h>

#include <QAbstractItemModel>
#include <QList>

namespace KLT {

BookingOverviewShared* BookingOverviewShared::instance()
{
    static BookingOverviewShared shared;
    return &shared;
}

QSortFilterProxyModel* BookingOverviewShared::currentProxyModel() const { return m_current ? m_current : m_proxy; }

QModelIndex BookingOverviewShared::findCategoryId(const QAbstractItemModel* model, const QModelIndex& parent,
                                                  const QString& id)
{
    if (!model || id.isEmpty())
        return QModelIndex();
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
