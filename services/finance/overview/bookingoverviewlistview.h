#pragma once
// The bookings and receipts of the category chosen in the navigation, as a
// recycling list of accordion parts (one per booking), following the
// filter model: a new category, a changed filter (400 ms after the last
// change) and a new sort order rebuild it. It also turns the parts' actions
// into menus and the flyout of a booking's input forms.
#include <platform/core/boxitem.h>
#include <platform/widgets/recyclinglist.h>

#include <QList>
#include <QModelIndex>
#include <QPersistentModelIndex>
#include <QVector>
#include <QWidget>

class QLabel;
class QMenu;
class QPushButton;
class QVBoxLayout;

namespace KLT {

class BookingOverviewFilterModel;
class BookingOverviewModel;
class Label;

class BookingOverviewListviewAdapter : public RecyclingListAdapter
{
    Q_OBJECT
public:
    BookingOverviewListviewAdapter(BookingOverviewFilterModel* model, QObject* parent);

    QWidget* itemView(int position, QWidget* recycledView, QWidget* parent) override;
    int itemCount() override;

    QModelIndex currentCategory() const;
    void setCurrentCategory(const QModelIndex& p_sourceindex);
    // All rows of the category (read to the end first).
    const QVector<QModelIndex>& bookingRows();
    // Parts made so far (reused ones are not counted again).
    int createdParts() const { return m_created; }

signals:
    void ShowDocumentsClicked(QPushButton* p_sender);
    void ShowDialogsClicked(QPushButton* p_sender);
    void onCategoryChange(QString categoryId, QList<KLT::BoxItem> p_boxitems);
    void onRebuild();

public slots:
    void updateCategoryBookings(QModelIndex p_category_parentindex);
    void updateCategoryBookings();

private slots:
    void onAccordionPartStateChanged();

private:
    void appendRowsInListOrder(const QModelIndex& index, bool group);
    // Whether the row of the position is known (a group's rows are read on demand).
    bool ensureRow(int position);
    QPersistentModelIndex m_category;
    BookingOverviewFilterModel* m_proxymodel;
    BookingOverviewModel* m_sourcemodel;
    // Plain indexes (a category may hold 100,000 bookings): any change of the
    // filter model marks them stale, and they are fetched again before use.
    QVector<QModelIndex> m_rows;
    bool m_stale = false;
    int m_groupScan = -1; // next child row of a group to read, -1 when all are read
    int m_created = 0;
};

class BookingOverviewRecyclingList : public RecyclingList
{
    Q_OBJECT
public:
    BookingOverviewRecyclingList(BookingOverviewFilterModel* model, QWidget* parent);
    Label* nullLabel() const { return m_nullLabel; }

public slots:
    void updateNullWidget(bool show, QWidget* host) override;

private:
    QVBoxLayout* m_nullLayout = nullptr;
    Label* m_nullLabel = nullptr;
    BookingOverviewFilterModel* m_proxymodel;
};

class BookingOverviewListview : public QWidget
{
    Q_OBJECT
public:
    // A null model: the overview's shared proxy model.
    explicit BookingOverviewListview(BookingOverviewFilterModel* model, QWidget* parent = nullptr);

    BookingOverviewListviewAdapter* adapter() const { return m_adapter; }
    BookingOverviewRecyclingList* recyclingList() const { return m_list; }
    Label* categoryTitleLabel() const { return m_title; }
    QLabel* categoryIconLabel() const { return m_icon; }
    void updateCategoryTitle(const QModelIndex& p_index);
    // The documents menu and the data-path menu as they open now (owned by the caller).
    QMenu* buildDocumentsMenu(QPushButton* p_sender);
    QMenu* buildDataPathMenu(const QStringList& paths);
    // Downloads a document into the private folder and opens it with the desktop.
    bool openDocument(const QString& documentId, const QString& fileTitle);

signals:
    void onClose(QString p_bookingId);
    void onCategoryChange(QString p_categoryId, QList<KLT::BoxItem> p_boxitems);
    void onRebuild();

public slots:
    void onCategorySelected(QModelIndex p_newindex);
    void onShowDocumentsClicked(QPushButton* p_sender);
    void onDocumentClicked();
    void onShowDialogsClicked(QPushButton* p_sender);
    void onOpenDialogClicked();
    void onProxyFilterChanged();
    void onProxySortChanged();
    void workNewFilter();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    int m_attachTimer = 0;
    int m_filterTimer = 0;
    BookingOverviewModel* m_sourcemodel = nullptr;
    BookingOverviewFilterModel* m_proxymodel = nullptr;
    Label* m_title = nullptr;
    QLabel* m_icon = nullptr;
    BookingOverviewListviewAdapter* m_adapter = nullptr;
    BookingOverviewRecyclingList* m_list = nullptr;
};

} // namespace KLT
