#pragma once
// The booking overview dialog's content: builds the overview's model and
// filter model from the plug-in's categories and the factory's box items,
// registers them as the shared overview state, and shows the toolbar over
// the three pages (0 receipts and bookings, 1 receipts, 2 bookings). It
// forwards the toolbar's and the pages' requests to the dialog.
#include <platform/core/bookingtypes.h>
#include <platform/core/boxitem.h>
#include <platform/gui/bookingoverviewsettings.h>

#include <QList>
#include <QPointer>
#include <QVector>
#include <QWidget>

class QStackedWidget;

namespace KLT {

class BookingOverviewFilterModel;
class BookingOverviewModel;
class BookingOverviewToolbar;
class BookingsAndDocumentsPage;
class BookingsPage;
class DocumentsPage;
class ItemData;

class BookingOverviewMainpage : public QWidget
{
    Q_OBJECT
public:
    explicit BookingOverviewMainpage(QWidget* parent = nullptr);

    void applySettings(const BookingOverviewSettings& settings);
    BookingOverviewSettings settings() const;
    QWidget* zoomSlider() const;
    void setZoomSlider(QWidget* widget) { m_zoomSlider = widget; }
    void setEingabemaskeButton(QWidget* widget) { m_eingabemaskeButton = widget; }
    void setBelegHinzufuegenButton(QWidget* widget) { m_belegHinzufuegenButton = widget; }

    BookingOverviewToolbar* toolbar() const { return m_toolbar; }
    QStackedWidget* pageStack() const { return m_stack; }
    BookingsAndDocumentsPage* bookingsAndDocumentsPage() const { return m_bookingsAndDocuments; }
    BookingsPage* bookingsPage() const { return m_bookings; }
    DocumentsPage* documentsPage() const { return m_documents; }
    BookingOverviewModel* model() const { return m_model; }
    BookingOverviewFilterModel* filterModel() const { return m_filter; }

    // The page shown first: 1 with receipts only, 0 with both services,
    // 2 otherwise.
    static int pageFor(bool bookings, bool receipts);
    // The category with the id: depth first, each level looked through
    // before its sub-categories. Empty when none.
    static BookingTaxCategory findCategory(const QString& id, const QVector<BookingTaxCategory>& tree);
    // The model's items: every box item with its category; an item whose
    // category the tree lacks is listed as uncategorised (one log line for
    // all of them).
    static QList<ItemData> itemsFor(const QList<BoxItem>& items, const QVector<BookingTaxCategory>& tree);

signals:
    void showBankingSetupRequest(KLT::BoxItem::Type type);
    void synchronizeRequest();
    void onClose(QString p_bookingId);
    void onBookingChanged(QList<KLT::BoxItem> p_bookings);
    void onCategoryChange(QString p_categoryId, QList<KLT::BoxItem> p_boxitems);

public slots:
    void setDefaultFocus();
    void slotDialogs();

private slots:
    void onTextFilterChanged(QString p_newtext);
    void onFilterCleared();
    void currentTabChanged(int p_index);
    void slotBookingChanged(KLT::BoxItem p_booking);
    void slotBookingSelected(KLT::BoxItem p_boxitem);

private:
    void activateFilterModel(int index);

    BookingOverviewToolbar* m_toolbar = nullptr;
    QStackedWidget* m_stack = nullptr;
    BookingsAndDocumentsPage* m_bookingsAndDocuments = nullptr;
    BookingsPage* m_bookings = nullptr;
    DocumentsPage* m_documents = nullptr;
    QPointer<QWidget> m_zoomSlider;
    QPointer<QWidget> m_eingabemaskeButton;
    QPointer<QWidget> m_belegHinzufuegenButton;
    BookingOverviewModel* m_model = nullptr;
    BookingOverviewFilterModel* m_filter = nullptr;
};

} // namespace KLT
