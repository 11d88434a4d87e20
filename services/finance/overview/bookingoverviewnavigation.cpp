/*
 * Builds a pane with a fixed-height title bar over a tree of groups and categories, and passes
 * selections on to the rest of the program. Two index spaces meet here: the tree works on rows of
 * the navigation model, while the signals and currentIndex speak in indexes of the filter model,
 * so indexes are translated at each crossing. The constructor wires the filter model's signals to
 * the tree and then hides empty entries. A selection flows from the tree through slotNewSelection,
 * which notes the category id, and restoreSelection later uses that id to find the row again.
 * Without a filter model there are no rows, and the methods that need them return early.
 */
#include "bookingoverviewnavigation.h"

#include "bookingoverviewfiltermodel.h"
#include "bookingoverviewkeys.h"
#include "bookingoverviewmodel.h"
#include "bookingoverviewnavigationmodel.h"
#include "bookingoverviewstyle.h"
#include "bookingoverviewtreeview.h"

#include <platform/gui/bookingoverviewshared.h>
#include <platform/services/appcontext.h>
#include <platform/system/log.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <functional>

namespace KLT {

namespace {

const char* const source = "services/finance/overview/bookingoverviewnavigation";

// A row that gives no value for the role yields 0, which matches no ItemData::Type (they run from
// 1 to 3), so such a row is treated as neither category nor booking.
int typeOf(const QModelIndex& index)
{
    return index.data(BookingOverviewModel::TypeRole).toInt();
}

} // namespace

BookingOverviewNavigation::BookingOverviewNavigation(BookingOverviewFilterModel* model, QWidget* parent)
    : QWidget(parent), m_model(model)
{
    // Runs ahead of the colour, pixmap and style sheet lookups below.
    BookingOverviewStyle::initResources();
    // The cast gives null when the shared proxy is of another class, so m_model can still be null
    // afterwards and is tested again before use.
    if (!m_model)
        m_model = qobject_cast<BookingOverviewFilterModel*>(BookingOverviewShared::instance()->proxyModel());

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("navi-header"));
    // The fixed height sets both minimum and maximum, so it wins over the Expanding policy
    // vertically; only the width really grows.
    header->setFixedHeight(40);
    header->setMinimumWidth(10);
    header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, BookingOverviewStyle::color(QStringLiteral("COLOR_BOOKINGS_TREEVIEW_HEADER_BACKGROUND"),
                                                               pal.color(QPalette::Window)));
    header->setPalette(pal);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // colour set above would not show.
    header->setAutoFillBackground(true);
    auto* headerLayout = new QHBoxLayout(header);

    m_headericonlabel = new QLabel(header);
    m_headericonlabel->setPixmap(BookingOverviewStyle::pixmap(
        KltServices::AppContext::instance().isFenkoVersion() ? QStringLiteral("ICON_BUCHUNGSUEBERSICHT") : QStringLiteral("ICON_ZORVANE_HELL"), 24));
    m_headericonlabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_headerlabel = new QLabel(header);
    m_headerlabel->setObjectName(QStringLiteral("navi-header-title"));
    m_headerlabel->setStyleSheet(BookingOverviewStyle::semiboldCss());
    m_headerlabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headerLayout->addWidget(m_headericonlabel);
    headerLayout->addWidget(m_headerlabel);
    headerLayout->addStretch();
    // Must come after m_headerlabel is created, since setHeaderText only logs and returns while
    // the label is null.
    setHeaderText(QStringLiteral("Meine Buchungen"));

    m_treeview = new BookingOverviewTreeView(this);
    m_treeview->setObjectName(QStringLiteral("navi-tree"));
    // The tree shows the groups and categories of the model, not its bookings.
    m_rows = m_model ? new BookingOverviewNavigationModel(m_model, this) : nullptr;
    m_treeview->setModel(m_rows);

    if (m_model) {
        for (int r = 0; r < m_rows->rowCount(); ++r) {
            const QModelIndex top = m_rows->index(r, 0);
            if (top.data(BookingOverviewModel::CategoryIdRole).toString() == GROUP_FUER_MEINE_STEUER)
                m_treeview->expand(top);
        }
        // Qt calls slots in the order they were connected, so on a filter change or reset the tree
        // first updates its selection and then the hiding runs.
        connect(m_model, &BookingOverviewFilterModel::filterChanged, m_treeview, &BookingOverviewTreeView::updateCurrentSelection);
        connect(m_model, &BookingOverviewFilterModel::filterReseted, m_treeview, &BookingOverviewTreeView::updateCurrentSelection);
        connect(m_model, &BookingOverviewFilterModel::sortChanged, m_treeview, &BookingOverviewTreeView::updateCurrentSelection);
        connect(m_model, &BookingOverviewFilterModel::modelChanged, m_treeview, &BookingOverviewTreeView::onModelChanged);
        connect(m_model, &BookingOverviewFilterModel::filterChanged, this, &BookingOverviewNavigation::hideAllMyBookings);
        connect(m_model, &BookingOverviewFilterModel::filterReseted, this, &BookingOverviewNavigation::hideAllMyBookings);
    }
    connect(m_treeview, &BookingOverviewTreeView::newSelection, this, &BookingOverviewNavigation::slotNewSelection);
    // The tree reports its own row; listeners outside get the matching filter model index instead.
    connect(m_treeview, &BookingOverviewTreeView::selectionUpdated, this, [this](const QModelIndex& index) {
        emit selectionUpdated(BookingOverviewNavigationModel::filterIndexOf(index));
    });

    hideZeroBookingsCategory();
    hideAllMyBookings();

    // Both get stretch 1, but the header cannot exceed 40 pixels, so the tree takes the rest: in a
    // pane 640 high, 40 and 600.
    layout->addWidget(header, 1);
    layout->addWidget(m_treeview, 1);
}

QModelIndex BookingOverviewNavigation::currentIndex() const
{
    return m_treeview->selectionModel()
               ? BookingOverviewNavigationModel::filterIndexOf(m_treeview->selectionModel()->currentIndex())
               : QModelIndex();
}

void BookingOverviewNavigation::setHeaderText(const QString& text)
{
    if (!m_headerlabel) {
        klt_logAssert(source, __LINE__, QStringLiteral("m_headerlabel != nullptr: m_headerlabel ist nicht initialisiert"));
        return;
    }
    // The label receives rich text, so markup inside the given text is interpreted too.
    m_headerlabel->setText(BookingOverviewStyle::expand(
        QStringLiteral("<span style=\"color:$COLOR(COLOR_BOOKINGS_TREEVIEW_HEADER_FONTCOLOR);\">%1</span>").arg(text)));
}

QString BookingOverviewNavigation::headerText() const
{
    // Returns the whole markup set by setHeaderText, including the span, not the bare text passed
    // in.
    return m_headerlabel ? m_headerlabel->text() : QString();
}

void BookingOverviewNavigation::setHeaderIcon(const QPixmap& icon)
{
    if (!m_headericonlabel) {
        klt_logAssert(source, __LINE__, QStringLiteral("m_headericonlabel != nullptr: m_headericonlabel ist nicht initialisiert"));
        return;
    }
    m_headericonlabel->setPixmap(icon);
}

// The tree's rows are its own model's (groups and categories only); the
// bookings a tree over the filter model itself would list are hidden here.
void BookingOverviewNavigation::hideMyBooking(QString p_categoryId)
{
    const QAbstractItemModel* rows = m_treeview->model();
    // The navigation rows hold no booking: nothing to hide, and asking a
    // group for its rows would make the rows' model map every booking of
    // the group on each filter or sort change.
    if (!rows || qobject_cast<const BookingOverviewNavigationModel*>(rows))
        return;
    for (int r = 0; r < rows->rowCount(); ++r) {
        const QModelIndex top = rows->index(r, 0);
        if (top.data(BookingOverviewModel::CategoryIdRole).toString() != p_categoryId)
            continue;
        // Looks only at the group's direct children; hideBookings is the one that descends into
        // categories.
        for (int c = 0; c < rows->rowCount(top); ++c)
            if (typeOf(rows->index(c, 0, top)) == ItemData::BookingData)
                m_treeview->setRowHidden(c, top, true);
        return;
    }
}

void BookingOverviewNavigation::hideAllMyBookings()
{
    for (const QString& id : {GROUP_FUER_MEINE_STEUER, GROUP_NOCH_ZU_PRUEFEN, GROUP_NICHT_FUER_MEINE_STEUER,
                              GROUP_ALLE_BUCHUNGEN, GROUP_UNGEPRUEFTE_BELEGE})
        hideMyBooking(id);
}

void BookingOverviewNavigation::hideBookings()
{
    const QAbstractItemModel* rows = m_treeview->model();
    if (!rows || qobject_cast<const BookingOverviewNavigationModel*>(rows))
        return;
    // A std::function because the lambda calls itself by name, which an auto variable could not do
    // in its own initialiser.
    const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        for (int c = 0; c < rows->rowCount(parent); ++c) {
            const QModelIndex child = rows->index(c, 0, parent);
            if (typeOf(child) == ItemData::CategoryEntry)
                walk(child);
            else if (typeOf(child) == ItemData::BookingData)
                m_treeview->setRowHidden(c, parent, true);
        }
    };
    for (int r = 0; r < rows->rowCount(); ++r)
        walk(rows->index(r, 0));
}

void BookingOverviewNavigation::hideZeroBookingsCategory()
{
    if (!m_rows || m_rows->rowCount() == 0)
        return;
    // Counts are asked of the filter model, so each tree row is translated first.
    const auto count = [this](const QModelIndex& row) { return m_model->bookingCount(m_rows->toFilter(row)); };
    const QModelIndex first = m_rows->index(0, 0);
    // Only the direct categories of the first group are tested here; a count of 0 hides the row, 1
    // keeps it.
    for (int c = 0; c < m_rows->rowCount(first); ++c)
        if (count(m_rows->index(c, 0, first)) < 1)
            m_treeview->setRowHidden(c, first, true);
    // The groups themselves are top-level rows, hence the invalid parent index.
    for (int r = 0; r < m_rows->rowCount(); ++r)
        if (count(m_rows->index(r, 0)) < 1)
            m_treeview->setRowHidden(r, QModelIndex(), true);
}

void BookingOverviewNavigation::slotNewSelection(QModelIndex p_newindex)
{
    const QModelIndex index = BookingOverviewNavigationModel::filterIndexOf(p_newindex);
    // Stored before the signal goes out, so a listener that calls restoreSelection already finds
    // the new id.
    lastSelectedCategoryId = index.data(BookingOverviewModel::CategoryIdRole).toString();
    emit newSelection(index);
}

void BookingOverviewNavigation::restoreSelection()
{
    if (!m_rows)
        return;
    // The search runs over the filter model, and the hit is then mapped to a tree row, because
    // hiding and selecting work on tree rows.
    const QModelIndex found =
        m_rows->fromFilter(BookingOverviewShared::findCategoryId(m_model, QModelIndex(), lastSelectedCategoryId));
    if (found.isValid() && typeOf(found) == ItemData::CategoryEntry) {
        if (!m_treeview->isRowHidden(found.row(), found.parent())) {
            m_treeview->setCurrentIndex(found);
            return;
        }
        // A hidden row is not selected; the climb starts at its parent and ends at the latest at a
        // top-level row, whose own parent is invalid. For a category directly under a group the
        // loop body never runs and the group becomes current.
        QModelIndex taken = found.parent();
        while (m_treeview->isRowHidden(0, taken) && taken.parent().isValid())
            taken = taken.parent();
        m_treeview->setCurrentIndex(taken);
        return;
    }
    // Reached when the remembered id leads to no category row, for example because the filter
    // model no longer has it.
    for (int r = 0; r < m_rows->rowCount(); ++r) {
        const QModelIndex top = m_rows->index(r, 0);
        if (typeOf(top) == ItemData::CategoryEntry) {
            m_treeview->setCurrentIndex(top);
            return;
        }
    }
}

} // namespace KLT
