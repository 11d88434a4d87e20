/*
 * Lays out the rows that meet the viewport from two arrays indexed by position: m_heights, where
 * an estimate stands in for unmeasured rows, and m_offsets, the running sum built from it.
 * Setters, slots and resizing update these arrays and end in layoutRows, which places and measures
 * widgets and corrects the arrays as it goes; scrolling calls it too. Widgets move between m_rows
 * and m_pool, both holding weak pointers, so a widget deleted elsewhere reads as null.
 */
#include "recyclinglist.h"

#include <QHash>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>

RecyclingList::RecyclingList(QWidget* parent) : QAbstractScrollArea(parent), m_nullHost(new QWidget(viewport()))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setSingleStep(20);
    m_nullHost->hide();
}

RecyclingList::~RecyclingList() = default;

void RecyclingList::setAdapter(RecyclingListAdapter* adapter)
{
    if (m_adapter)
        disconnect(m_adapter, nullptr, this, nullptr);
    m_adapter = adapter;
    if (adapter) {
        connect(adapter, &RecyclingListAdapter::signalUpdateRecyclingListOne, this, &RecyclingList::slotUpdateOne);
        connect(adapter, &RecyclingListAdapter::signalUpdateRecyclingListAll, this, &RecyclingList::slotUpdateAll);
    }
    slotResetAll();
}

void RecyclingList::setSpacing(int spacing)
{
    m_spacing = qMax(0, spacing);
    recomputeOffsets(0);
    layoutRows(false);
}

void RecyclingList::setMarginTopBottom(int margin)
{
    m_margin = qMax(0, margin);
    recomputeOffsets(0);
    layoutRows(false);
}

QWidget* RecyclingList::widgetAt(int position) const
{
    for (const Row& r : m_rows)
        if (r.position == position)
            return r.widget;
    return nullptr;
}

QList<int> RecyclingList::visiblePositions() const
{
    QList<int> out;
    for (const Row& r : m_rows)
        if (r.widget)
            out << r.position;
    return out;
}

int RecyclingList::widgetCount() const
{
    int n = 0;
    for (const Row& r : m_rows)
        n += r.widget ? 1 : 0;
    for (const QPointer<QWidget>& w : m_pool)
        n += w ? 1 : 0;
    return n;
}

void RecyclingList::scrollToPosition(int position)
{
    if (position < 0 || position >= m_offsets.size())
        return;
    // The scroll bar clamps the value, so a row on the last page can come to rest below the top
    // edge.
    verticalScrollBar()->setValue(m_offsets.at(position));
}

void RecyclingList::slotResetAll()
{
    for (const Row& r : m_rows)
        release(r.widget);
    m_rows.clear();
    const int n = m_adapter ? qMax(0, m_adapter->itemCount()) : 0;
    m_heights = QVector<int>(n, -1);
    recomputeOffsets(0);
    // Heights and offsets must already fit the new count here: a changed value runs
    // scrollContentsBy and so layoutRows.
    verticalScrollBar()->setValue(0);
    // Makes the next layout call updateNullWidget again, even if the list was empty before and
    // still is.
    m_nullShown = -1;
    layoutRows(false);
}

void RecyclingList::slotUpdateAll()
{
    // Positions index m_heights, so a changed count needs a full reset; with the same count the
    // scroll position is kept.
    if (m_adapter && m_adapter->itemCount() != m_heights.size()) {
        slotResetAll();
        return;
    }
    m_nullShown = -1;
    layoutRows(true);
}

void RecyclingList::slotUpdateOne(int position)
{
    if (position < 0 || position >= m_heights.size())
        return;
    QWidget* w = widgetAt(position);
    // A row out of view can wait, as layoutRows measures each row it brings in.
    if (!w)
        return;
    const int h = measure(w);
    if (h != m_heights.at(position)) {
        m_heights[position] = h;
        recomputeOffsets(position);
    }
    layoutRows(false);
}

void RecyclingList::updateNullWidget(bool, QWidget*) {}

void RecyclingList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_nullHost->setGeometry(viewport()->rect());
    // A new width may change every row's height.
    for (const Row& r : m_rows)
        if (r.widget)
            m_heights[r.position] = measure(r.widget);
    recomputeOffsets(0);
    layoutRows(false);
}

void RecyclingList::scrollContentsBy(int, int)
{
    layoutRows(false);
}

int RecyclingList::measure(QWidget* widget) const
{
    const int width = viewport()->width();
    const int h = widget->hasHeightForWidth() ? widget->heightForWidth(width) : widget->sizeHint().height();
    // A widget without a size hint reports -1, which becomes 0 before its own height limits apply.
    return qBound(widget->minimumHeight(), qMax(0, h), widget->maximumHeight());
}

void RecyclingList::release(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    m_pool << widget;
}

void RecyclingList::recomputeOffsets(int from)
{
    const int n = m_heights.size();
    m_offsets.resize(n);
    from = qBound(0, from, n);
    // With margin 5, spacing 2, estimate 40 and heights 30, -1, 20 the tops are 5, 37 and 79, and
    // the content is 101 - 2 + 5 = 104 high. A start above 0 builds on the row before it, whose
    // top must already be right.
    int y = from == 0 ? m_margin : m_offsets.at(from - 1) + qMax(0, m_heights.at(from - 1) < 0 ? m_estimate : m_heights.at(from - 1)) + m_spacing;
    for (int i = from; i < n; ++i) {
        m_offsets[i] = y;
        y += (m_heights.at(i) < 0 ? m_estimate : m_heights.at(i)) + m_spacing;
    }
    m_contentHeight = n == 0 ? 0 : y - m_spacing + m_margin;
}

int RecyclingList::firstRowAt(int y) const
{
    // The last row whose top is at or above y.
    auto it = std::upper_bound(m_offsets.begin(), m_offsets.end(), y);
    // Tops 5, 37 and 79 give row 1 for y 40; a y inside the top margin gives row 0. The search
    // relies on ascending tops, which nonnegative heights and spacing ensure.
    return it == m_offsets.begin() ? 0 : int(it - m_offsets.begin()) - 1;
}

void RecyclingList::updateScrollBar()
{
    QScrollBar* bar = verticalScrollBar();
    const int page = viewport()->height();
    bar->setPageStep(page);
    bar->setRange(0, qMax(0, m_contentHeight - page));
}

void RecyclingList::showNull(bool show)
{
    const int state = show ? 1 : 0;
    if (m_nullShown == state && !show)
        return;
    const bool changed = m_nullShown != state;
    m_nullShown = state;
    m_nullHost->setGeometry(viewport()->rect());
    m_nullHost->setVisible(show);
    if (show || changed)
        updateNullWidget(show, m_nullHost);
}

void RecyclingList::layoutRows(bool refillVisible)
{
    // Changing the scroll range below can lead back here. Such a nested call is dropped, as is one
    // made from an updateNullWidget override.
    if (m_inLayout)
        return;
    m_inLayout = true;
    const int n = m_heights.size();
    if (!m_adapter || n == 0) {
        for (const Row& r : m_rows)
            release(r.widget);
        m_rows.clear();
        recomputeOffsets(0);
        updateScrollBar();
        if (m_nullShown != 1)
            showNull(true);
        m_inLayout = false;
        return;
    }
    if (m_nullShown != 0)
        showNull(false);

    int top = verticalScrollBar()->value();
    const int height = viewport()->height();
    const int width = viewport()->width();
    const int first = firstRowAt(top);

    // Rows that left the view give their widgets back before new ones are asked for.
    QHash<int, QWidget*> current;
    for (const Row& r : m_rows) {
        if (!r.widget)
            continue;
        if (r.position < first || r.position >= n || m_offsets.at(r.position) >= top + height)
            release(r.widget);
        else
            current.insert(r.position, r.widget);
    }
    m_rows.clear();

    for (int i = first; i < n && m_offsets.at(i) < top + qMax(1, height); ++i) {
        QWidget* had = current.take(i);
        QWidget* widget = had;
        if (!had || refillVisible) {
            QWidget* recycled = had;
            while (!recycled && !m_pool.isEmpty())
                recycled = m_pool.takeLast();
            widget = m_adapter->itemView(i, recycled, viewport());
            // The adapter may answer with another widget or null; the one it was offered then
            // returns to the pool.
            if (recycled && widget != recycled)
                release(recycled);
        }
        if (!widget) {
            // A row without a widget has no height but keeps its spacing. It is not entered in
            // m_rows, so the adapter is asked again at each layout that reaches it.
            if (m_heights.at(i) != 0) {
                m_heights[i] = 0;
                recomputeOffsets(i);
            }
            continue;
        }
        if (widget->parentWidget() != viewport())
            widget->setParent(viewport());
        const int h = measure(widget);
        if (h != m_heights.at(i)) {
            // The first height measured after a reset becomes the estimate: 1000 rows of 60 then
            // count as 60000 high, not as 40000 at the initial 40, margin and spacing aside.
            if (std::all_of(m_heights.cbegin(), m_heights.cend(), [](int v) { return v < 0; }) && h > 0)
                m_estimate = h;
            m_heights[i] = h;
            recomputeOffsets(i);
        }
        widget->setGeometry(0, m_offsets.at(i) - top, width, h);
        widget->show();
        m_rows << Row{i, widget};
    }
    // What remains was in view by the old offsets but got pushed out when rows above it grew.
    for (QWidget* w : qAsConst(current))
        release(w);

    // If the maximum drops below top, say to 250 with top at 300, Qt moves the value to 250 while
    // m_inLayout still blocks the nested layout; the check below then runs a second pass.
    updateScrollBar();
    m_inLayout = false;
    // Heights measured now may have moved the end of the list above the view.
    if (verticalScrollBar()->value() != top)
        layoutRows(false);
}
