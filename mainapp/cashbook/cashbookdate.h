#pragma once
// The date field of a cash-book booking: typed as a German user types a
// date ("05.03.2019", "5.3.2019", "05.03.19", "5.3." or "0503" for a day of
// the books' year, "050319", "05032019"), or chosen in the calendar that the
// button beside it opens. What was typed is the booking's date; a date that
// does not exist or lies outside the books' year is told, never replaced by
// another.
#include <QDate>
#include <QLineEdit>

class QCalendarWidget;

class CashBookDateEdit : public QLineEdit
{
    Q_OBJECT
public:
    CashBookDateEdit(int year, QWidget* parent = nullptr);

    // The day the text names; invalid while it names none.
    QDate date() const;
    void setDate(const QDate& day);
    // The books' year: a date typed without a year lies in it, and a date
    // of another year is refused.
    int year() const { return m_year; }

    // What is wrong with the text, in German; empty for a date of the books' year.
    QString problem() const;

    // The day a typed text names, with year for a date given without one;
    // invalid for a text that names no day.
    static QDate parse(const QString& text, int year);

    // The calendar to choose a day in (opened by the button; for tests).
    void showCalendar();
    QCalendarWidget* calendar() const { return m_calendar; }

signals:
    void dateChanged(const QDate& day);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The text written out as "dd.MM.yyyy" once it names a day; marked while it names none.
    void tidy();

    int m_year;
    QCalendarWidget* m_calendar = nullptr;
};
