#pragma once
// A list of receipts (or bookings) as small cards in a recycling list, with
// a selection: a click selects one card, Ctrl+click adds or removes one. The
// overview's documents page fills it and previews the selection.
#include <platform/core/bookingtypes.h>
#include <platform/core/boxitem.h>
#include <platform/gui/iproxybanking.h>
#include <platform/widgets/recyclinglist.h>

#include <QFrame>
#include <QItemSelectionModel>
#include <QList>
#include <QSharedPointer>
#include <QVector>

#include <memory>

class QLabel;

namespace KLT {

class DokaloPreviewButton;

// One entry of the list and of its selection.
class BookingGroupItem
{
public:
    explicit BookingGroupItem(const BoxItem& item) : m_item(QSharedPointer<BoxItem>::create(item)) {}
    QSharedPointer<BoxItem> getBooking() const { return m_item; }

private:
    QSharedPointer<BoxItem> m_item;
};

class QBookingSelectionModel : public QObject
{
    Q_OBJECT
public:
    explicit QBookingSelectionModel(QObject* parent = nullptr) : QObject(parent) {}

    void setItems(const QList<BookingGroupItem*>& items);
    // Select (plain click): only this row; Toggle (Ctrl+click): adds or removes it.
    void select(int row, QItemSelectionModel::SelectionFlags command);
    QList<int> selectedRows() const { return m_selected; }
    bool isSelected(int row) const { return m_selected.contains(row); }
    int activeRow() const { return m_active; }

signals:
    // The entries concerned: for Select the whole selection, for Deselect the row removed.
    void onSelect(QList<BookingGroupItem*> p_items, QItemSelectionModel::SelectionFlags p_command);
    void selectionChanged();

private:
    QList<BookingGroupItem*> m_items;
    QList<int> m_selected;
    int m_active = -1;
};

class BookingRecyclingList : public RecyclingList
{
    Q_OBJECT
public:
    explicit BookingRecyclingList(QWidget* parent = nullptr);
    QBookingSelectionModel* getSelectionModel() const { return m_selection; }

private:
    QBookingSelectionModel* m_selection;
};

// Which entries the list shows: 0 all, 1 bank bookings, 2 receipts.
class BookingDefaultFilterProxyModel
{
public:
    void setEntryTypeFilter(int type) { m_type = type; }
    int entryTypeFilter() const { return m_type; }
    bool accepts(const BoxItem& item) const { return m_type == 0 || int(item.getType()) == m_type; }

private:
    int m_type = 0;
};

// One card of the list.
class BookingWidget : public QFrame
{
    Q_OBJECT
public:
    explicit BookingWidget(QWidget* parent = nullptr);
    void fill(int row, const BoxItem& item, bool selected, bool previewClickable);
    int row() const { return m_row; }
    DokaloPreviewButton* previewButton() const { return m_preview; }
    QString titleText() const;

signals:
    void clicked(int row, Qt::KeyboardModifiers modifiers);
    void contextMenuRequested(int row, const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_row = -1;
    DokaloPreviewButton* m_preview;
    QLabel* m_date;
    QLabel* m_title;
    QLabel* m_amount;
    QLabel* m_category;
};

class BookingWidgetFrame : public QWidget
{
    Q_OBJECT
public:
    // A null list: the frame makes its own.
    BookingWidgetFrame(QSharedPointer<IProxyBanking> proxy, QWidget* parent = nullptr,
                       BookingRecyclingList* list = nullptr);
    ~BookingWidgetFrame() override;

    void setPreviewButtonClickable(bool on) { m_previewClickable = on; }
    void setPreviewButtonVisibleInEditMode(bool on) { m_previewInEditMode = on; }
    // The entries shown (those the filter accepts, in order); selected ids are selected again.
    void setBookings(const QList<BoxItem>& items, const QList<BoxItem>& selected, bool keepScroll);
    QList<BoxItem> bookings() const;
    BookingRecyclingList* bookingRecyclingList() const { return m_list; }
    BookingDefaultFilterProxyModel* filterModel() { return &m_filter; }
    // Selects the first entry as a click does; nothing without entries.
    void selectFirstWidget();
    // The entry selected last; an empty item without one.
    BoxItem getActBoxItem() const;
    // Moves the entry of the row to the category (as the card's menu does).
    void changeCategory(int row, const QString& categoryId);
    QVector<BookingTaxCategory> categories() const;

signals:
    void onCategoryChange(QString p_categoryId, QList<BoxItem> p_boxitems);
    void onBookingChanged(QList<BoxItem> p_bookings);
    void onRebuild();
    void onCloseWithBooking(QString p_bookingId);

private:
    class Adapter;
    void cardClicked(int row, Qt::KeyboardModifiers modifiers);
    void cardMenu(int row, const QPoint& globalPos);

    QSharedPointer<IProxyBanking> m_proxy;
    BookingRecyclingList* m_list;
    std::unique_ptr<Adapter> m_adapter;
    BookingDefaultFilterProxyModel m_filter;
    QList<BookingGroupItem*> m_items;
    bool m_previewClickable = true;
    bool m_previewInEditMode = true;
};

} // namespace KLT

Q_DECLARE_METATYPE(KLT::BookingGroupItem*)
Q_DECLARE_METATYPE(QList<KLT::BookingGroupItem*>)
