#pragma once
// The tree of groups and tax categories in the booking overview's
// navigation, and the delegate that paints a row: icon, name and a badge
// with the number of bookings that pass the filters.
#include <QMargins>
#include <QModelIndex>
#include <QRect>
#include <QStyledItemDelegate>
#include <QTreeView>

namespace KLT {

class BookingOverviewTreeViewDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit BookingOverviewTreeViewDelegate(QObject* parent = nullptr);

    int indentation() const { return m_indentation; }
    void setIndentation(int indentation) { m_indentation = indentation; }
    QMargins margins() const { return m_margins; }
    void setMargins(const QMargins& margins) { m_margins = margins; }
    int spacing() const { return m_spacing; }
    void setSpacing(int spacing) { m_spacing = spacing; }
    bool hover() const { return m_hover; }
    void setHover(bool hover) { m_hover = hover; }

    // Where a row's parts go: the rectangle of the row (below the separator
    // line of the "all" entry), its level and the width of its count text.
    struct RowGeometry {
        QRect icon;
        QRect name;
        QRect badge;
    };
    RowGeometry rowGeometry(const QRect& row, int level, int countTextWidth) const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_spacing = 5;
    QMargins m_margins{10, 0, 10, 0};
    int m_indentation = 30;
    bool m_hover = false;
};

class BookingOverviewTreeView : public QTreeView
{
    Q_OBJECT
public:
    explicit BookingOverviewTreeView(QWidget* parent = nullptr);

    BookingOverviewTreeViewDelegate* delegate() const { return m_delegate; }

signals:
    void newSelection(QModelIndex p_newselection);
    void selectionUpdated(QModelIndex p_currentSelection);

public slots:
    void onModelChanged();
    void updateCurrentSelection();

protected:
    bool event(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void applyStyle();
    BookingOverviewTreeViewDelegate* m_delegate;
};

} // namespace KLT
