/*
 * Answers "today" and "now" from an injected clock or the system clock, and does date arithmetic
 * on top. The injected values and the default year sit in one shared state behind a mutex, which
 * each access locks. An injected moment comes first, then an injected day, then the system clock.
 */
#include <platform/core/datehelper.h>

#include <QMutex>
#include <QMutexLocker>

namespace {

// setToday and setNow each clear the other's field, so at most one of today and now is valid; an
// invalid value counts as not set.
struct Clock {
    QMutex mutex;
    QDate today;        // set by setToday
    QDateTime now;      // set by setNow
    int defaultYear = 0;
};

Clock& clockState()
{
    // Created on first use, so the clock also works when called while other static objects are
    // being built.
    static Clock c;
    return c;
}

} // namespace

zDate DateHelper::today()
{
    Clock& c = clockState();
    QMutexLocker lock(&c.mutex);
    if (c.now.isValid())
        return c.now.date();
    if (c.today.isValid())
        return c.today;
    return QDate::currentDate();
}

zDateTime DateHelper::now()
{
    Clock& c = clockState();
    QMutexLocker lock(&c.mutex);
    if (c.now.isValid())
        return c.now;
    // With just a day injected, the time of day keeps running from the system clock.
    if (c.today.isValid())
        return QDateTime(c.today, QTime::currentTime());
    return QDateTime::currentDateTime();
}

void DateHelper::setToday(const QDate& date)
{
    Clock& c = clockState();
    QMutexLocker lock(&c.mutex);
    c.today = date;
    c.now = QDateTime();
}

void DateHelper::setNow(const QDateTime& dateTime)
{
    Clock& c = clockState();
    QMutexLocker lock(&c.mutex);
    c.now = dateTime;
    c.today = QDate();
}

void DateHelper::resetClock()
{
    Clock& c = clockState();
    QMutexLocker lock(&c.mutex);
    c.now = QDateTime();
    c.today = QDate();
}

bool DateHelper::isClockInjected()
{
    Clock& c = clockState();
    QMutexLocker lock(&c.mutex);
    return c.now.isValid() || c.today.isValid();
}

void DateHelper::setDefaultYear(int year)
{
    Clock& c = clockState();
    QMutexLocker lock(&c.mutex);
    c.defaultYear = year;
}

// A default year of 0 or less means none is set, and the year of today() is used. The inner block
// releases the mutex first: today() locks the same non-recursive mutex and would otherwise
// deadlock.
int DateHelper::getDefaultYear()
{
    {
        Clock& c = clockState();
        QMutexLocker lock(&c.mutex);
        if (c.defaultYear > 0)
            return c.defaultYear;
    }
    return today().year();
}

zDate DateHelper::fromDMYtoDate(int day, int month, int year, bool* ok)
{
    const zDate d(day, month, year);
    if (ok)
        *ok = d.isValid();
    return d;
}

zDate DateHelper::incDate(const zDate& date, int years, int months, int days)
{
    if (!date.isValid())
        return zDate();
    // The order matters: 30.1.2023 plus one month and one day gives 28.2. and then 1.3.; adding
    // the day first would end at 28.2.
    return date.toQDate().addYears(years).addMonths(months).addDays(days);
}

QString DateHelper::getString(const zDate& date, const QString& format)
{
    return date.getString(format);
}

zDate DateHelper::minDate()
{
    return zDate(1, 1, 1900);
}

zDate DateHelper::fromDaysTillMinDate(qint64 days)
{
    return minDate().toQDate().addDays(days);
}

qint64 DateHelper::daysTillMinDate(const zDate& date)
{
    // Counterpart of fromDaysTillMinDate: 2.1.1900 gives 1, and day 1 gives 2.1.1900 again.
    return date.isValid() ? minDate().toQDate().daysTo(date.toQDate()) : -1;
}
