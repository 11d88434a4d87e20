#pragma once
// A vertical list of widgets that has widgets only for the rows in view. An
// adapter says how many rows there are and fills a widget for a row; widgets
// of rows that left the view are handed back to the adapter for reuse, so a
// list of any length holds about one screen of widgets. Rows may differ in
// height; a row's height is its widget's size hint.
#include <QAbstractScrollArea>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

class RecyclingListAdapter : public QObject
{
    Q_OBJECT
public:
    explicit RecyclingListAdapter(QObject* parent = nullptr) : QObject(parent) {}

    // The widget for a position: recycledView when it is not null (fill it
    // again), or a new widget with the given parent. Null leaves the row empty.
    virtual QWidget* itemView(int position, QWidget* recycledView, QWidget* parent) = 0;
    virtual int itemCount() = 0;

signals:
    // The widget of a position changed its height.
    void signalUpdateRecyclingListOne(int position);
    // Every widget in view is to be filled again.
    void signalUpdateRecyclingListAll();
};

class RecyclingList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit RecyclingList(QWidget* parent = nullptr);
    ~RecyclingList() override;

    // The adapter is not taken over; setting one lays the list out anew.
    void setAdapter(RecyclingListAdapter* adapter);
    RecyclingListAdapter* adapter() const { return m_adapter; }
    void setSpacing(int spacing);
    int spacing() const { return m_spacing; }
    void setMarginTopBottom(int margin);
    int marginTopBottom() const { return m_margin; }

    // The rows as the last layout knew them.
    int rowCount() const { return m_heights.size(); }
    // The widget shown for a position, null when the row is not in view.
    QWidget* widgetAt(int position) const;
    // The positions in view that have a widget, top to bottom.
    QList<int> visiblePositions() const;
    // All widgets the list holds: in view and kept for reuse.
    int widgetCount() const;
    // Scrolls so that the position's row is at the top.
    void scrollToPosition(int position);
    // The host of the empty-list content (covers the viewport while shown).
    QWidget* nullHost() const { return m_nullHost; }

public slots:
    // Rows may have changed altogether: every widget is given back, the
    // count asked again, and the list laid out from the top.
    void slotResetAll();
    // Every widget in view is filled again and measured.
    void slotUpdateAll();
    // The row of the position is measured again (its widget stays).
    void slotUpdateOne(int position);
    // Called with true when the list has no rows, with false when it has
    // rows again; the host covers the viewport. The list itself shows nothing.
    virtual void updateNullWidget(bool show, QWidget* host);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    struct Row {
        int position;
        QPointer<QWidget> widget;
    };
    void layoutRows(bool refillVisible);
    void recomputeOffsets(int from);
    int firstRowAt(int y) const;
    int measure(QWidget* widget) const;
    void release(QWidget* widget);
    void updateScrollBar();
    void showNull(bool show);

    QPointer<RecyclingListAdapter> m_adapter;
    int m_spacing = 0;
    int m_margin = 0;
    int m_estimate = 40;
    QVector<int> m_heights;  // -1: not measured yet
    QVector<int> m_offsets;  // top of each row in content coordinates
    int m_contentHeight = 0;
    QList<Row> m_rows;       // rows in view, top to bottom
    QList<QPointer<QWidget>> m_pool;
    QWidget* m_nullHost;
    int m_nullShown = -1;    // -1 not told yet, 0 rows, 1 empty
    bool m_inLayout = false;
};
