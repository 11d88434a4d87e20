#pragma once
// Bookings of another year than the case's tax year that a case holds from
// imports made before the year was checked: they count for no form line.
// When such a case is opened they are taken out of the lines they were in,
// the user is told how many there are and why, and may look at them and
// remove them; nothing is deleted without the user's word.
#include <platform/core/boxitem.h>

#include <QDialog>
#include <QList>
#include <QString>

class QTableWidget;
class QPushButton;

namespace KLT {

namespace OtherYearBookings {

// German, for the user: how many bookings of other years the case holds,
// that they count for no line and that nothing was deleted; empty for none.
QString text(int count, int year, int keptOutOfLines);

// After a case was opened: its bookings of other years are taken out of the
// form lines; with any, the user is told and may open the list. Answers how
// many the case holds.
int checkOpenCase(QWidget* parent);

// The list of the case's bookings of other years, with their removal (asked
// first). Answers how many were removed.
int showList(QWidget* parent);

} // namespace OtherYearBookings

// The list itself: day, counterpart, purpose, amount of each booking of
// another year; "Entfernen" removes the chosen ones (all when none is
// chosen) after a question.
class OtherYearBookingsDialog : public QDialog
{
    Q_OBJECT
public:
    OtherYearBookingsDialog(const QList<BoxItem>& bookings, int year, QWidget* parent = nullptr);

    QTableWidget* table() const { return m_table; }
    QPushButton* removeButton() const { return m_remove; }
    int removed() const { return m_removed; }

private slots:
    void removeChosen();

private:
    void fill();
    QList<BoxItem> m_bookings;
    int m_year;
    int m_removed = 0;
    QTableWidget* m_table = nullptr;
    QPushButton* m_remove = nullptr;
};

} // namespace KLT
