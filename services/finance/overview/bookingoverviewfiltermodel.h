#pragma once
// The sort and filter proxy over the booking overview model: search text,
// account, usage and box-item type narrow the bookings; groups and
// categories always stay, in a fixed order.
#include "bookingoverviewmodel.h"

#include <platform/core/boxitem.h>

#include <QByteArrayMatcher>
#include <QHash>
#include <QPixmap>
#include <QPointer>
#include <QRegExp>
#include <QSortFilterProxyModel>

#include <vector>

namespace KLT {

class BookingOverviewSortLayer;

class BookingOverviewFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum Sort { SortDate = 0, SortPerson = 1, SortAmount = 2, SortPurpose = 3, SortCategory = 4 };
    Q_ENUM(Sort)

    explicit BookingOverviewFilterModel(QObject* parent = nullptr);
    ~BookingOverviewFilterModel() override;

    // Over the overview's own model the rows are filtered in an order kept
    // beside it (see BookingOverviewSortLayer): sourceModel() is then that
    // layer, and bookingModel() the model given here.
    void setSourceModel(QAbstractItemModel* source) override;
    BookingOverviewModel* bookingModel() const { return m_model; }
    // Sorts through the kept order (column 0 by the stored key, -1 the
    // model's order); other source models are sorted by lessThan.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    QModelIndex mapFromSource(const QModelIndex& sourceIndex) const override;

    QString accountFilter() const { return m_accountFilter; }
    void setAccountFilter(const QString& account);
    // 0 only used (assigned) bookings, 1 only those not used, 2 both.
    int usageFilter() const { return m_usageFilter; }
    void setUsageFilter(int usage);
    unsigned char typeFilter() const { return m_typeFilter; }
    void setTypeFilter(unsigned char type)
    {
        m_typeFilter = type;
        m_stamp = nextStamp();
    }
    void setAllEntryTitle(const QString& title) { m_allEntryTitle = title; }
    void setAllEntryIcon(const QPixmap& icon) { m_allEntryIcon = icon; }
    Sort sortKey() const { return m_sort; }
    // The search text as typed; empty while nothing is searched.
    QString searchText() const { return m_text; }
    Qt::SortOrder storedSortOrder() const { return m_sortOrder; }

    QVariant data(const QModelIndex& index, int role) const override;
    // Whether a row of this proxy stands for a group or category.
    bool isEntryRow(int row, const QModelIndex& parent) const;
    virtual QList<QModelIndex> bookingIndexes(const QModelIndex& index) const;
    // The groups or categories right under an entry (null: the top rows),
    // in this proxy's order. They are always accepted, so they are read
    // from the kept order without filtering a row.
    QVector<const BookingOverviewItem*> entriesUnder(const BookingOverviewItem* entry) const;
    // This proxy's index of a group or category, and the entry behind an
    // index of this proxy (null for a booking's row).
    QModelIndex indexOfEntry(const BookingOverviewItem* entry) const;
    const BookingOverviewItem* entryAt(const QModelIndex& index) const;
    int bookingCount(const QModelIndex& index) const;

    // The wildcard pattern for a search text: the text with "[" and "]"
    // taken literally, then "*"; empty for an empty text.
    static QString patternFor(const QString& text);

signals:
    void modelChanged();
    void sortChanged();
    void filterChanged();
    void filterReseted();

public slots:
    void updateTextFilter(QString p_newfilter);
    void updateSorting(KLT::BookingOverviewFilterModel::Sort p_sort, Qt::SortOrder p_sortorder);

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // Account, type and usage filters.
    bool passesSettings(const BoxItem& item) const;
    // Whether a booking's folded text holds the plain search text.
    bool plainMatch(const QByteArray& folded) const;
    // The answer for every booking of the source model under the current
    // stamp, in one pass over the bookings: made when the first row asks.
    void answerAll() const;
    // For a sort by person or purpose: each booking's rank in the order of
    // all bookings by that key; null without the overview's own model.
    const std::vector<int>* sortRanks() const;
    QPointer<BookingOverviewModel> m_model;
    BookingOverviewSortLayer* m_layer = nullptr;
    // What the last sort asked for: -1 the source's own order.
    int m_sortColumn = -1;
    Qt::SortOrder m_appliedOrder = Qt::AscendingOrder;
    Sort m_sort = SortDate;
    Qt::SortOrder m_sortOrder = Qt::DescendingOrder;
    int m_usageFilter = 2;
    QString m_accountFilter;
    unsigned char m_typeFilter = 0;
    QString m_allEntryTitle;
    QPixmap m_allEntryIcon;
    QString m_text;        // the search text as typed
    QString m_plainNeedle; // the folded text when the pattern is a plain "contains"
    QByteArrayMatcher m_plainMatcher; // the same text folded in UTF-8, for the bookings' texts
    // Whether a category's name holds the plain text, found once per search.
    mutable QHash<const void*, bool> m_parentMatches;
    mutable const void* m_lastParent = nullptr;
    mutable bool m_lastParentMatches = false;
    // The filter's pattern, kept here: the proxy hands out a copy each time.
    QRegExp m_pattern;
    // Stamp of the settings: the answer for a booking, kept with it under
    // this stamp, holds for all its rows (a booking has up to six).
    static quint64 nextStamp();
    quint64 m_stamp = nextStamp();
    mutable std::vector<int> m_ranks;
    mutable const QAbstractItemModel* m_ranksModel = nullptr;
    mutable int m_ranksKey = -1;
    mutable quint64 m_answeredStamp = 0;
    mutable const QAbstractItemModel* m_answeredModel = nullptr;
};

} // namespace KLT
