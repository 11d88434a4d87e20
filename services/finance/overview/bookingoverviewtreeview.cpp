/*
 * Paints the category rows and reports which row is selected. The view owns the delegate and tells
 * it through the hover flag whether the mouse is over the tree; the delegate combines that with
 * the row's own state. Indentation is done by the delegate from the row's level and not by the
 * tree. Counts are read from the filter model while painting, so a plain repaint is enough to show
 * new numbers.
 */
#include "bookingoverviewtreeview.h"

#include "bookingoverviewfiltermodel.h"
#include "bookingoverviewkeys.h"
#include "bookingoverviewmodel.h"
#include "bookingoverviewnavigationmodel.h"
#include "bookingoverviewstyle.h"

#include <platform/gui/bookingoverviewshared.h>
#include <platform/system/log.h>
#include <platform/widgets/zoomslider.h>

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

namespace KLT {

// ---------------------------------------------------------------- delegate

BookingOverviewTreeViewDelegate::BookingOverviewTreeViewDelegate(QObject* parent) : QStyledItemDelegate(parent)
{
    BookingOverviewStyle::initResources();
}

// Places the badge from the right edge, the icon from the indented left edge, and gives the name
// what remains. For a row of 300 x 30 at 0,0 with margins of 10, spacing 5, indentation 31, level
// 1 and a count 14 wide, the badge spans x 270 to 289, the icon starts at 41 and is 16 x 16, and
// the name spans 62 to 264.
BookingOverviewTreeViewDelegate::RowGeometry BookingOverviewTreeViewDelegate::rowGeometry(const QRect& row, int level,
                                                                                          int countTextWidth) const
{
    RowGeometry g;
    QRect work = row.adjusted(m_margins.left(), 0, -m_margins.right(), 0);
    QRect badge = work;
    badge.setLeft(work.right() - countTextWidth - m_spacing);
    badge.adjust(0, 1, 0, -1);
    work.setLeft(work.left() + m_indentation * level);
    work.setRight(work.right() - (badge.width() + m_spacing));
    g.icon = QRect(work.left(), work.top() + 7, 16, qMax(0, work.height() - 14));
    g.name = work.adjusted(m_spacing + 16, 0, 0, 0);
    g.badge = badge.adjusted(0, 5, 0, -5);
    return g;
}

void BookingOverviewTreeViewDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                            const QModelIndex& index) const
{
    if (!index.isValid())
        return;
    // Rows of another type are left blank.
    const QVariant type = index.data(BookingOverviewModel::TypeRole);
    if (!type.isValid() || type.toInt() != ItemData::CategoryEntry)
        return;
    // The tree's rows may be the navigation's own: the count is the filter model's.
    const QModelIndex filterIndex = BookingOverviewNavigationModel::filterIndexOf(index);
    // Null if the index does not lead to a filter model; the badge then shows 0.
    const auto* model = qobject_cast<const BookingOverviewFilterModel*>(filterIndex.model());
    bool ok = false;
    int level = index.data(BookingOverviewModel::LevelRole).toInt(&ok);
    // A missing level is logged and the row is painted without indentation, so it stays readable.
    if (!ok) {
        klt_logAssert("services/finance/overview/bookingoverviewtreeview", __LINE__,
                      QStringLiteral("Ebene des Eintrags ist keine Zahl"));
        level = 0;
    }
    const QString categoryId = index.data(BookingOverviewModel::CategoryIdRole).toString();
    QRect rect = option.rect;
    // Pen, font and render hint change below, and the painter is shared with the following rows.
    // There must be no return between here and restore.
    painter->save();
    if (categoryId == GROUP_ALLE_BUCHUNGEN) {
        const QPen pen = painter->pen();
        painter->setPen(BookingOverviewStyle::color(QStringLiteral("COLOR_NAVITREE_SEPERATOR"), Qt::lightGray));
        painter->drawLine(rect.topLeft(), rect.topRight());
        painter->setPen(pen);
        // Keeps the background off the separator line. The geometry is then computed from a row
        // one pixel lower in height.
        rect.setTop(rect.top() + 1);
    }
    const QString name = index.data(BookingOverviewModel::CategoryNameRole).toString();
    const bool selected = option.state & QStyle::State_Selected;
    // Needs the view's flag as well as the row's state, so the highlight goes once the mouse has
    // left the tree.
    const bool underMouse = (option.state & QStyle::State_MouseOver) && m_hover;
    QColor background = option.palette.color(QPalette::Window);
    if (selected)
        background = BookingOverviewStyle::color(QStringLiteral("COLOR_BOOKINGS_TREEVIEW_NODE_BACKGROUND_SELECTED"), background);
    else if (underMouse)
        background = BookingOverviewStyle::color(QStringLiteral("COLOR_BOOKINGS_TREEVIEW_NODE_BACKGROUND_HOVER"), background);
    painter->fillRect(rect, background);

    const QString count = QString::number(model ? model->bookingCount(filterIndex) : 0);
    const RowGeometry g = rowGeometry(rect, level, option.fontMetrics.horizontalAdvance(count));

    QPixmap icon;
    // The entry for all bookings may bring its own image from the model; without one it is looked
    // up like the others. If there is no image at all, the name still keeps its place.
    if (categoryId == GROUP_ALLE_BUCHUNGEN) {
        const QVariant decoration = index.data(Qt::DecorationRole);
        if (decoration.canConvert<QPixmap>())
            icon = decoration.value<QPixmap>();
    }
    if (icon.isNull())
        icon = BookingOverviewStyle::categoryPixmap(categoryId, 16);
    if (!icon.isNull())
        painter->drawPixmap(g.icon, icon);

    QFont nameFont = option.font;
    if (selected || underMouse)
        nameFont = BookingOverviewStyle::semibold(3);
    painter->setFont(nameFont);
    // Measured with the font it is drawn in, as the semibold one of a selected or hovered row has
    // other widths than the normal one.
    const QString elided = QFontMetrics(nameFont).elidedText(name, Qt::ElideRight, qMax(0, g.name.width()));
    painter->drawText(g.name, Qt::AlignLeft | Qt::AlignVCenter, elided);

    painter->setRenderHint(QPainter::Antialiasing, true);
    QPainterPath badge;
    badge.addRoundedRect(g.badge, 5, 5);
    const QString brush = selected || underMouse ? QStringLiteral("COLOR_BOOKINGS_COUNT_BACKGROUND_SELECTED")
                                                 : QStringLiteral("COLOR_BOOKINGS_COUNT_BACKGROUND");
    painter->fillPath(badge, BookingOverviewStyle::color(brush, Qt::lightGray));
    QFont countFont = option.font;
    if (selected || (option.state & QStyle::State_MouseOver))
        countFont.setBold(true);
    else
        countFont = BookingOverviewStyle::semibold(3);
    // A font is sized either in pixels or in points, and pixelSize() is -1 in the second case. So
    // 12 pixels become 10, or 9 points become 7.5. The lower bound of 1 keeps the size valid.
    if (countFont.pixelSize() > 0)
        countFont.setPixelSize(qMax(1, countFont.pixelSize() - 2));
    else
        countFont.setPointSizeF(qMax(1.0, countFont.pointSizeF() - 1.5));
    painter->setFont(countFont);
    painter->drawText(g.badge, Qt::AlignCenter, count);
    painter->restore();
}

// The same for each row. At a height of 30 the icon box in rowGeometry, 14 less, becomes a square
// of 16.
QSize BookingOverviewTreeViewDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(100, 30);
}

// ---------------------------------------------------------------- view

BookingOverviewTreeView::BookingOverviewTreeView(QWidget* parent)
    : QTreeView(parent), m_delegate(new BookingOverviewTreeViewDelegate(this))
{
    // The view does not take ownership here; the delegate lives as a child of the view.
    setItemDelegate(m_delegate);
    setFrameStyle(0);
    setHeaderHidden(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setRootIsDecorated(false);
    m_delegate->setMargins(QMargins(10, 0, 10, 0));
    m_delegate->setIndentation(31);
    setSortingEnabled(true);
    sortByColumn(0, Qt::DescendingOrder);
    // Zero, so that the row's rectangle is not shifted by the tree and the delegate's 31 pixels
    // per level are the only indentation.
    setIndentation(0);
    setItemsExpandable(false);
    setMouseTracking(true);
    applyStyle();
}

void BookingOverviewTreeView::applyStyle()
{
    // Style sheets write the namespace separator as two hyphens. The colour is fixed when the
    // macro is expanded, so this has to run again when the interface mode changes.
    setStyleSheet(BookingOverviewStyle::expand(QStringLiteral(
        "KLT--BookingOverviewTreeView::branch { border-image: url(none.png); } "
        "KLT--BookingOverviewTreeView { background-color: $COLOR(COLOR_BOOKINGS_TREEVIEW_BACKGROUND); }")));
}

// Keeps the delegate's hover flag up to date and repaints, since setting the flag alone draws
// nothing. Enter and Leave still go on to the base class; the mode change ends here.
bool BookingOverviewTreeView::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_delegate->setHover(true);
        viewport()->update();
        break;
    case QEvent::Leave:
        m_delegate->setHover(false);
        viewport()->update();
        break;
    default:
        if (event->type() == CustomEvent::InterfaceModeChange) {
            applyStyle();
            return true;
        }
    }
    return QTreeView::event(event);
}

void BookingOverviewTreeView::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
}

// Reports a selection only if exactly one index was added. Clearing the selection sends nothing,
// and since whole rows are selected, a model with several columns would send nothing either. The
// signal goes out before the base class handles the change.
void BookingOverviewTreeView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    if (!selected.isEmpty() && selected.indexes().size() == 1)
        emit newSelection(selected.indexes().first());
    QTreeView::selectionChanged(selected, deselected);
}

void BookingOverviewTreeView::onModelChanged()
{
    viewport()->update();
}

// Announces the present selection again by its own signal, though it has not changed. Without a
// model there is no selection model, hence the check.
void BookingOverviewTreeView::updateCurrentSelection()
{
    if (selectionModel() && selectionModel()->selectedIndexes().size() == 1)
        emit selectionUpdated(selectionModel()->selectedIndexes().first());
}

} // namespace KLT
