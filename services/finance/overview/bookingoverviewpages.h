#pragma once
// The booking overview's pages: each is split into the category navigation
// on the left and its content on the right. The bookings-and-documents page
// works on the overview's shared proxy model, the bookings page on a filter
// model of its own that passes bookings only.
#include <platform/core/boxitem.h>

#include <QList>
#include <QPixmap>
#include <QWidget>

class QSplitter;

namespace KLT {

class BookingOverviewBookings;
class BookingOverviewFilterModel;
class BookingOverviewNavigation;

class BookingOverviewPageBase : public QWidget
{
    Q_OBJECT
public:
    explicit BookingOverviewPageBase(QWidget* parent = nullptr) : QWidget(parent) {}

    BookingOverviewNavigation* navigation() const { return m_navigation; }
    // The pane, made first over the model when there is none (null: the shared proxy model).
    BookingOverviewNavigation* navigation(BookingOverviewFilterModel* model);
    void createNavigation(BookingOverviewFilterModel* model);
    void setNavigationTitle(const QString& title);
    void setNavigationIcon(const QPixmap& icon);
    void selectStartCategory();

private:
    BookingOverviewNavigation* m_navigation = nullptr;
};

class BookingsAndDocumentsPage : public BookingOverviewPageBase
{
    Q_OBJECT
public:
    explicit BookingsAndDocumentsPage(QWidget* parent = nullptr);

    // Applied only with exactly two sizes.
    void setSplitterSizes(const QList<int>& sizes);
    QList<int> splitterSizes() const;
    BookingOverviewBookings* bookingsPane() const { return m_bookings; }
    QSplitter* splitter() const { return m_splitter; }

signals:
    void onClose(QString p_bookingId);
    void categoryChanged(QString p_categoryId, QList<KLT::BoxItem> p_boxitems);
    void onRebuild();

private:
    QSplitter* m_splitter;
    BookingOverviewBookings* m_bookings = nullptr;
};

class BookingsPage : public BookingOverviewPageBase
{
    Q_OBJECT
public:
    explicit BookingsPage(QWidget* parent = nullptr);

    void setSplitterSizes(const QList<int>& sizes);
    QList<int> splitterSizes() const;
    BookingOverviewBookings* bookingsPane() const { return m_bookings; }
    BookingOverviewFilterModel* filterModel() const { return m_filter; }
    QSplitter* splitter() const { return m_splitter; }

signals:
    void onClose(QString p_bookingId);
    void categoryChanged(QString p_categoryId, QList<KLT::BoxItem> p_boxitems);

private:
    QSplitter* m_splitter;
    BookingOverviewFilterModel* m_filter = nullptr;
    BookingOverviewBookings* m_bookings = nullptr;
};

} // namespace KLT
