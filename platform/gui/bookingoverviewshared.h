#pragma once
// The booking overview's shared objects: the model and the filter models of
// the overview shown, so that pages and views built later find them.
#include <QModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QSortFilterProxyModel;

namespace KLT {

class BookingOverviewShared
{
public:
    static BookingOverviewShared* instance();

    void setInitialModel(QAbstractItemModel* model) { m_model = model; }
    QAbstractItemModel* initialModel() const { return m_model; }
    void setProxyModel(QSortFilterProxyModel* proxy) { m_proxy = proxy; }
    QSortFilterProxyModel* proxyModel() const { return m_proxy; }
    void setCurrentProxyModel(QSortFilterProxyModel* proxy) { m_current = proxy; }
    // The current proxy when one is registered, otherwise the proxy.
    QSortFilterProxyModel* currentProxyModel() const;

    // Pixmap sizes of the category icons: 0 16 pixels (lists), 1 24 pixels (titles).
    enum PixmapSize { PixmapSmall = 0, PixmapLarge = 1 };
    // The category entry below parent (and its descendants, breadth first)
    // whose category id (role 258) is id; booking rows (type 3 in role 257)
    // are passed over. Invalid when there is none.
    static QModelIndex findCategoryId(const QAbstractItemModel* model, const QModelIndex& parent, const QString& id);
    // The icon of a category or group id ("ICON_KATEGORIE_<id>"); null when it has none.
    static QPixmap categoryIcon(const QString& categoryId, PixmapSize size);

private:
    QAbstractItemModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QSortFilterProxyModel* m_current = nullptr;
};

} // namespace KLT
