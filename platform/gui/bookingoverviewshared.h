#pragma once
// The booking overview's shared objects: the category tree, the model and
// the filter models of the overview shown, so that pages and views built
// later find them. The registry is made on demand and destroyed by the
// overview dialog with its content; a model that goes takes only itself out
// of it (and never makes it again).
#include <platform/core/bookingtypes.h>
#include <platform/core/boxitem.h>

#include <QModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QSortFilterProxyModel>
#include <QString>
#include <QVector>

class QAbstractItemModel;

namespace KLT {

class BookingOverviewShared
{
public:
    // The registry; made again after destroy.
    static BookingOverviewShared* instance();
    // The registry when there is one, else null (makes none).
    static BookingOverviewShared* existing();
    static void destroy();
    // Takes the model out of every slot it holds in the registry there is.
    static void unregisterModel(const QObject* model);

    void setCategoryTree(const QVector<BookingTaxCategory>& tree) { m_tree = tree; }
    QVector<BookingTaxCategory> categoryTree() const { return m_tree; }
    void setInitialModel(QAbstractItemModel* model) { m_model = model; }
    QAbstractItemModel* initialModel() const { return m_model; }
    void setProxyModel(QSortFilterProxyModel* proxy) { m_proxy = proxy; }
    QSortFilterProxyModel* proxyModel() const { return m_proxy; }
    void setCurrentProxyModel(QSortFilterProxyModel* proxy) { m_current = proxy; }
    // The current proxy when one is registered, otherwise the proxy.
    QSortFilterProxyModel* currentProxyModel() const;

    // Whether the case's service of the type is active: 1 the banking
    // service (bookings), 2 the document box (receipts); asked of the
    // booking plug-in (getActiveServices).
    static bool serviceActive(BoxItem::Type type);
    // Title and icon of a page's navigation by view (0 receipts and
    // bookings, 1 receipts, 2 bookings).
    static QString categoryTreeViewTitle(int view);
    static QPixmap categoryTreeViewTitleIcon(int view);
    // The tooltip of the overview's refresh button, by the active services.
    static QString aktualisierenTooltipText();

    // Pixmap sizes of the category icons: 0 16 pixels (lists), 1 24 pixels (titles).
    enum PixmapSize { PixmapSmall = 0, PixmapLarge = 1 };
    // The category entry below parent (and its descendants, breadth first)
    // whose category id (role 258) is id; booking rows (type 3 in role 257)
    // are passed over. Invalid when there is none.
    static QModelIndex findCategoryId(const QAbstractItemModel* model, const QModelIndex& parent, const QString& id);
    // The icon of a category or group id ("ICON_KATEGORIE_<id>"); null when it has none.
    static QPixmap categoryIcon(const QString& categoryId, PixmapSize size);

private:
    QVector<BookingTaxCategory> m_tree;
    QPointer<QAbstractItemModel> m_model;
    QPointer<QSortFilterProxyModel> m_proxy;
    QPointer<QSortFilterProxyModel> m_current;
};

} // namespace KLT
