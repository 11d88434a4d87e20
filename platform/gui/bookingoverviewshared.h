#pragma once
// The booking overview's shared objects: the model and the filter models of
// the overview shown, so that pages and views built later find them.
#include <QPointer>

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

private:
    QAbstractItemModel* m_model = nullptr;
    QSortFilterProxyModel* m_proxy = nullptr;
    QSortFilterProxyModel* m_current = nullptr;
};

} // namespace KLT
