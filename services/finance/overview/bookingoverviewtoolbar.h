#pragma once
// The bar at the top of the booking overview: page tabs, refresh, search,
// filter and sort menus, the settings button, and a one-line summary of the
// search and filters in force with a button that clears them. Usage and
// account filter and sorting go straight to the target filter model (the
// shared current proxy model, else the shared proxy model); the search text
// and the tab are reported for the main page to apply.
#include "bookingoverviewfiltermodel.h"

#include <platform/core/boxitem.h>

#include <QWidget>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;

namespace KLT {

class Button;
class Label;
class SegmentedControl;

class BookingOverviewToolbar : public QWidget
{
    Q_OBJECT
public:
    explicit BookingOverviewToolbar(QWidget* parent = nullptr);

    SegmentedControl* tabs() const { return m_tabs; }
    QLineEdit* searchField() const { return m_search; }
    Button* sortButton() const { return m_sortButton; }
    Button* filterButton() const { return m_filterButton; }
    Button* refreshButton() const { return m_refreshButton; }
    Button* settingsButton() const { return m_settingsButton; }
    QAction* clearAction() const { return m_clearAction; }
    QFrame* filterSummary() const { return m_filterInfo; }
    Label* filterSummaryLabel() const { return m_filterInfoLabel; }
    Button* filterSummaryCloseButton() const { return m_filterInfoClose; }

    // The menus as the buttons open them, not yet run (for the menus' tests
    // and for the buttons, which run them).
    QMenu* buildFilterMenu(QWidget* parent);
    QMenu* buildSortMenu(QWidget* parent);
    static QString sortIcon(int key, int order);
    static QString sortText(int key, int order, bool receipts);
    BookingOverviewFilterModel* targetFilterModel() const;

signals:
    void textFilterChanged(QString p_newFilter);
    void filterChanged();
    void filterCleared();
    void showBankingSetupRequest(KLT::BoxItem::Type type);
    void synchronizeRequest();
    void sortingChanged(KLT::BookingOverviewFilterModel::Sort p_sortoption, Qt::SortOrder p_sortorder);
    void currentTabChanged(int index);

public slots:
    void clearFilter();

private slots:
    void onUpdateFilterInfoWidget();
    void onCloseFilterInfoButton();
    void onBankingSetupRequest();
    void showFilterMenu();
    void showSortMenu();
    void toggleFilter();
    void changeSorting();
    void sortingChangedForModel(KLT::BookingOverviewFilterModel::Sort p_sortoption, Qt::SortOrder p_sortorder);
    void clearFilterButtonVisibility();
    void bookingAccounts();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void updateFilterTooltip();
    void updateSortButton(int key, int order);

    SegmentedControl* m_tabs = nullptr;
    QLineEdit* m_search = nullptr;
    Button* m_sortButton = nullptr;
    Button* m_filterButton = nullptr;
    QAction* m_clearAction = nullptr;
    QFrame* m_filterInfo = nullptr;
    Label* m_filterInfoLabel = nullptr;
    // Wired at construction; kept for the tests and the look.
    Button* m_refreshButton = nullptr;
    Button* m_settingsButton = nullptr;
    Button* m_filterInfoClose = nullptr;
};

} // namespace KLT
