#pragma once
// The overview page for a case that uses the document box without the
// banking service: the navigation restricted to receipts, the receipts of
// the chosen category, and a preview of the receipts selected there, each
// downloaded from the document box when it is selected.
#include "bookingoverviewpages.h"

#include <platform/gui/bookingwidgetframe.h>

#include <QItemSelectionModel>
#include <QModelIndex>

class QSplitter;

namespace KLT {

class InvoicePreviewWidget;
class ZoomSlider;

// The tax categories of the active case, from the program's booking plug-in.
class ProxyBanking : public IProxyBanking
{
public:
    QVector<BookingTaxCategory> getCategories() override;
};

class DocumentsPage : public BookingOverviewPageBase
{
    Q_OBJECT
public:
    explicit DocumentsPage(QWidget* parent = nullptr);

    // Applied only with exactly three sizes.
    void setSplitterSizes(const QList<int>& sizes);
    QList<int> splitterSizes() const;
    BoxItem currentBoxItem() const;
    ZoomSlider* previewZoomSlider() const;
    BookingWidgetFrame* receiptList() const { return m_list; }
    InvoicePreviewWidget* preview() const { return m_preview; }
    BookingOverviewFilterModel* filterModel() const { return m_filter; }
    QSplitter* splitter() const { return m_splitter; }

signals:
    void onCategoryChange(QString p_categoryId, QList<KLT::BoxItem> p_boxitems);
    void onBookingChanged(QList<KLT::BoxItem> p_bookings);
    void onCloseWithBooking(QString p_bookingId);
    void onRebuild();
    void onBookingSelected(KLT::BoxItem p_boxitem);

public slots:
    void selectFirstDocument();

private slots:
    void newSelection(QModelIndex p_categoryIndex);
    void slotSelectBookings(QList<BookingGroupItem*> p_items, QItemSelectionModel::SelectionFlags p_command);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Downloads and previews the receipts. A download waits for the service
    // with the event loop running, so a second selection can arrive
    // meanwhile: it is kept (the latest only) and runs when the first is done.
    void previewReceipts(const QList<BoxItem>& receipts, QItemSelectionModel::SelectionFlags command);

    bool m_firstShow = true;
    bool m_previewing = false;
    bool m_hasPending = false;
    QList<BoxItem> m_pendingReceipts;
    QItemSelectionModel::SelectionFlags m_pendingCommand;
    QSplitter* m_splitter;
    BookingWidgetFrame* m_list = nullptr;
    InvoicePreviewWidget* m_preview = nullptr;
    BookingOverviewFilterModel* m_filter = nullptr;
};

} // namespace KLT
