#pragma once
// The left-hand pane of the booking overview: a header over the category
// tree. It hides the bookings the model lists under the groups and the empty
// categories, keeps the selection across filter and sort changes and
// remembers the category chosen last for the running program.
#include <QModelIndex>
#include <QPixmap>
#include <QWidget>

class QLabel;

namespace KLT {

class BookingOverviewFilterModel;
class BookingOverviewNavigationModel;
class BookingOverviewTreeView;

class BookingOverviewNavigation : public QWidget
{
    Q_OBJECT
public:
    // A null model: the overview's shared proxy model.
    explicit BookingOverviewNavigation(BookingOverviewFilterModel* model, QWidget* parent = nullptr);

    BookingOverviewFilterModel* model() const { return m_model; }
    BookingOverviewTreeView* treeView() const { return m_treeview; }
    // The tree's rows: the model's groups and categories.
    BookingOverviewNavigationModel* rows() const { return m_rows; }
    QModelIndex currentIndex() const;
    void setHeaderText(const QString& text);
    QString headerText() const;
    void setHeaderIcon(const QPixmap& icon);
    // Selects the category chosen last, its group when its row is hidden,
    // or the first category entry.
    void restoreSelection();

signals:
    void newSelection(QModelIndex p_newindex);
    void selectionUpdated(QModelIndex p_currentIndex);

public slots:
    void hideBookings();
    void hideZeroBookingsCategory();
    void hideAllMyBookings();
    void hideMyBooking(QString p_categoryId);
    void slotNewSelection(QModelIndex p_newindex);

private:
    BookingOverviewTreeView* m_treeview = nullptr;
    QLabel* m_headericonlabel = nullptr;
    QLabel* m_headerlabel = nullptr;
    BookingOverviewFilterModel* m_model = nullptr;
    BookingOverviewNavigationModel* m_rows = nullptr;
};

} // namespace KLT
