/*
 * Shows receipts as cards in a recycling list and keeps track of which rows are selected.
 * setBookings turns the accepted items into entries the frame owns, gives the same pointers to the
 * selection model and resets the list, after which the adapter fills cards row by row on request.
 * A click goes from the card to the frame and on to the selection model, whose selectionChanged
 * makes the list refresh its cards. The row number ties card, model and entry together, so the
 * model must get each new list before the old entries are deleted.
 */
#include "bookingwidgetframe.h"

#include "dokalopreviewbutton.h"

#include <platform/core/eurotype.h>

#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>

namespace KLT {

// ---------------------------------------------------------------- selection

void QBookingSelectionModel::setItems(const QList<BookingGroupItem*>& items)
{
    // The model only borrows these pointers. Selected rows are positions in the old list and mean
    // nothing in the new one, so they are dropped; onSelect is not emitted for this, only
    // selectionChanged.
    m_items = items;
    m_selected.clear();
    m_active = -1;
    emit selectionChanged();
}

void QBookingSelectionModel::select(int row, QItemSelectionModel::SelectionFlags command)
{
    // A row outside the list, such as -1 or one left from a longer list, changes nothing and emits
    // nothing.
    if (row < 0 || row >= m_items.size())
        return;
    if (command & QItemSelectionModel::Toggle) {
        if (m_selected.contains(row)) {
            m_selected.removeAll(row);
            // Removing the active row hands that role to the row selected most recently among the
            // rest. With 2, 5, 3 picked in that order, toggling 3 off makes 5 active, while
            // toggling 2 off leaves 3 active.
            if (m_active == row)
                m_active = m_selected.isEmpty() ? -1 : m_selected.last();
            emit selectionChanged();
            emit onSelect({m_items.at(row)}, QItemSelectionModel::Deselect);
            return;
        }
        m_selected << row;
    } else {
        m_selected = {row};
    }
    m_active = row;
    emit selectionChanged();
    QList<BookingGroupItem*> items;
    // The entries come in the order they were picked, not in list order: row 4 and then row 1
    // gives the entries of 4 and 1.
    for (int r : qAsConst(m_selected))
        items << m_items.at(r);
    emit onSelect(items, QItemSelectionModel::Select);
}

// The selection model is a child of the list and is destroyed with it.
BookingRecyclingList::BookingRecyclingList(QWidget* parent)
    : RecyclingList(parent), m_selection(new QBookingSelectionModel(this))
{
    setSpacing(6);
    setMarginTopBottom(6);
}

// ---------------------------------------------------------------- card

BookingWidget::BookingWidget(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("BookingWidget"));
    setFrameShape(QFrame::StyledPanel);
    // Without this the window colour that fill() sets for a selected card would not be painted as
    // its background.
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(8, 6, 8, 6);
    m_preview = new DokaloPreviewButton(BoxItem(), this);
    m_preview->setFixedSize(48, 64);
    m_preview->drawBorder(true);
    m_date = new QLabel(this);
    m_title = new QLabel(this);
    // Receipt texts are free input, so anything in them that looks like markup is shown literally.
    m_title->setTextFormat(Qt::PlainText);
    QFont bold = m_title->font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_amount = new QLabel(this);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_category = new QLabel(this);
    m_category->setTextFormat(Qt::PlainText);
    // The preview spans the three text rows on the left. Column 1 takes the spare width, which
    // keeps the amount at the right edge.
    grid->addWidget(m_preview, 0, 0, 3, 1);
    grid->addWidget(m_title, 0, 1);
    grid->addWidget(m_amount, 0, 2);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(m_category, 2, 1, 1, 2);
    grid->setColumnStretch(1, 1);
}

// A recycled card still shows its previous entry, so each field is written on every call, even
// when the new value is empty.
void BookingWidget::fill(int row, const BoxItem& item, bool selected, bool previewClickable)
{
    m_row = row;
    m_preview->setPreviewInfo(item);
    m_preview->setEnabled(previewClickable);
    m_date->setText(item.getDate().toString(QStringLiteral("dd.MM.yyyy")));
    // The title falls back in steps: booking text, then person, then the file title of the first
    // document. A receipt with neither text nor person but with one document shows that document's
    // title.
    const QString title = !item.getBookingText().isEmpty() ? item.getBookingText() : item.getPerson();
    m_title->setText(title.isEmpty() && !item.getDocuments().isEmpty() ? item.getDocuments().first().getFileTitle() : title);
    // A zero amount leaves the label blank.
    m_amount->setText(item.getAmount().isZero() ? QString() : moneyText(item.getAmount()));
    m_category->setText(item.getCategoryName());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, selected ? QColor(0xd6, 0xe6, 0xf5) : QColor(Qt::white));
    setPalette(pal);
}

QString BookingWidget::titleText() const
{
    return m_title->text();
}

void BookingWidget::mousePressEvent(QMouseEvent* event)
{
    QFrame::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked(m_row, event->modifiers());
    else if (event->button() == Qt::RightButton)
        emit contextMenuRequested(m_row, event->globalPos());
}

// ---------------------------------------------------------------- frame

class BookingWidgetFrame::Adapter : public RecyclingListAdapter
{
public:
    explicit Adapter(BookingWidgetFrame* frame) : m_frame(frame) {}
    // Row count and entries are read from the frame on each call, so the adapter holds no copy
    // that could go stale.
    int itemCount() override { return m_frame->m_items.size(); }
    QWidget* itemView(int position, QWidget* recycledView, QWidget* parent) override
    {
        if (position < 0 || position >= m_frame->m_items.size())
            return nullptr;
        // The cast gives null both when there is no card to reuse and when the view is of another
        // type. Only a new card is connected: connecting a reused one again would deliver each
        // click twice, and a Ctrl+click would then switch its row on and straight off.
        auto* card = qobject_cast<BookingWidget*>(recycledView);
        if (!card) {
            card = new BookingWidget(parent);
            connect(card, &BookingWidget::clicked, m_frame, &BookingWidgetFrame::cardClicked);
            connect(card, &BookingWidget::contextMenuRequested, m_frame, &BookingWidgetFrame::cardMenu);
        }
        card->fill(position, *m_frame->m_items.at(position)->getBooking(),
                   m_frame->m_list->getSelectionModel()->isSelected(position), m_frame->m_previewClickable);
        return card;
    }

private:
    BookingWidgetFrame* m_frame;
};

BookingWidgetFrame::BookingWidgetFrame(QSharedPointer<IProxyBanking> proxy, QWidget* parent, BookingRecyclingList* list)
    : QWidget(parent), m_proxy(std::move(proxy)), m_list(list ? list : new BookingRecyclingList(this)),
      m_adapter(std::make_unique<Adapter>(this))
{
    // Registered by name so that the arguments of onSelect can also travel through queued
    // connections.
    qRegisterMetaType<QList<BookingGroupItem*>>("QList<BookingGroupItem*>");
    qRegisterMetaType<QItemSelectionModel::SelectionFlags>("QItemSelectionModel::SelectionFlags");
    // A list passed in by the caller becomes a child of the frame too, so the frame destroys it
    // either way.
    m_list->setParent(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_list);
    m_list->setAdapter(m_adapter.get());
    connect(m_list->getSelectionModel(), &QBookingSelectionModel::selectionChanged, m_list, &RecyclingList::slotUpdateAll);
}

BookingWidgetFrame::~BookingWidgetFrame()
{
    // The list is a child widget and outlives the members, m_adapter among them, so it has to let
    // go of the adapter first.
    m_list->setAdapter(nullptr);
    qDeleteAll(m_items);
}

void BookingWidgetFrame::setBookings(const QList<BoxItem>& items, const QList<BoxItem>& selected, bool keepScroll)
{
    const int scroll = m_list->verticalScrollBar()->value();
    // The old entries stay alive until the selection model has switched to the new ones, because
    // setItems emits a signal that makes the list refresh while they might still be referenced.
    QList<BookingGroupItem*> old = m_items;
    m_items.clear();
    for (const BoxItem& i : items)
        if (m_filter.accepts(i))
            m_items << new BookingGroupItem(i);
    m_list->getSelectionModel()->setItems(m_items);
    qDeleteAll(old);
    m_list->slotResetAll();
    // Toggle adds each row to the selection, where Select would replace the row before it. With A,
    // B, C shown and A, C wanted, rows 0 and 2 are selected and row 2 ends up active. An id the
    // filter left out matches no row.
    for (const BoxItem& s : selected)
        for (int r = 0; r < m_items.size(); ++r)
            if (m_items.at(r)->getBooking()->getID() == s.getID())
                m_list->getSelectionModel()->select(r, QItemSelectionModel::Toggle);
    if (keepScroll)
        m_list->verticalScrollBar()->setValue(scroll);
}

QList<BoxItem> BookingWidgetFrame::bookings() const
{
    QList<BoxItem> out;
    for (BookingGroupItem* i : m_items)
        out << *i->getBooking();
    return out;
}

void BookingWidgetFrame::selectFirstWidget()
{
    if (!m_items.isEmpty())
        m_list->getSelectionModel()->select(0, QItemSelectionModel::Select);
}

BoxItem BookingWidgetFrame::getActBoxItem() const
{
    const int row = m_list->getSelectionModel()->activeRow();
    return row >= 0 && row < m_items.size() ? *m_items.at(row)->getBooking() : BoxItem();
}

QVector<BookingTaxCategory> BookingWidgetFrame::categories() const
{
    return m_proxy ? m_proxy->getCategories() : QVector<BookingTaxCategory>();
}

// Only Ctrl is looked at, so a Shift+click selects a single row like a plain click.
void BookingWidgetFrame::cardClicked(int row, Qt::KeyboardModifiers modifiers)
{
    m_list->getSelectionModel()->select(row, modifiers & Qt::ControlModifier ? QItemSelectionModel::Toggle
                                                                             : QItemSelectionModel::Select);
}

// Only reports the wish: the entry and its card stay as they are until the receiver of the signal
// supplies new data.
void BookingWidgetFrame::changeCategory(int row, const QString& categoryId)
{
    if (row < 0 || row >= m_items.size() || categoryId.isEmpty())
        return;
    emit onCategoryChange(categoryId, {*m_items.at(row)->getBooking()});
}

void BookingWidgetFrame::cardMenu(int row, const QPoint& globalPos)
{
    if (row < 0 || row >= m_items.size())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("BookingOverviewMenu"));
    QMenu* categories = menu.addMenu(QStringLiteral("Kategorie ändern"));
    // The lambda calls itself for nested categories, which needs a named std::function. Capturing
    // by reference is fine because it is run before this method returns.
    const std::function<void(QMenu*, const QVector<BookingTaxCategory>&)> add = [&](QMenu* into,
                                                                                   const QVector<BookingTaxCategory>& list) {
        for (const BookingTaxCategory& c : list) {
            // A category with subcategories becomes a submenu and cannot be chosen itself.
            if (!c.subCategories.isEmpty()) {
                add(into->addMenu(c.name), c.subCategories);
                continue;
            }
            QAction* a = into->addAction(c.name);
            // The id is copied because the list of categories is a temporary that may be gone by
            // the time the user picks an action.
            const QString id = c.id;
            connect(a, &QAction::triggered, this, [this, row, id] { changeCategory(row, id); });
        }
    };
    add(categories, this->categories());
    categories->setEnabled(!categories->isEmpty());
    // Runs its own event loop, during which the list can be refilled, so changeCategory checks the
    // row again.
    menu.exec(globalPos);
}

} // namespace KLT
