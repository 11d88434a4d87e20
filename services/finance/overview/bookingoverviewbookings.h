#pragma once
// The bookings pane of the overview pages: the booking list view, with the
// selected category passed in and the list's requests passed out.
#include <platform/core/boxitem.h>

#include <QModelIndex>
#include <QWidget>

namespace KLT {

class BookingOverviewFilterModel;
class BookingOverviewListview;

class BookingOverviewBookings : public QWidget
{
    Q_OBJECT
public:
    // A null model: the list works on the overview's shared proxy model.
    explicit BookingOverviewBookings(BookingOverviewFilterModel* model, QWidget* parent = nullptr);

    BookingOverviewListview* listView() const { return m_listview; }

signals:
    void newSelection(QModelIndex p_newindex);
    void onClose(QString p_bookingId);
    void onCategoryChange(QString p_categoryId, QList<KLT::BoxItem> p_boxitems);
    void onRebuild();

public slots:
    void onNewSelection(QModelIndex p_newindex);

private:
    void init(BookingOverviewFilterModel* model);
    BookingOverviewListview* m_listview = nullptr;
};

} // namespace KLT
