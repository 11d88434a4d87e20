#pragma once
// Date and time values of the data core. They wrap QDate/QTime/QDateTime and
// add the invalid state ("badDate"/"badTime") and the German text forms.
#include <QDate>
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QTime>

class zDate
{
public:
    zDate() = default;                          // invalid (badDate)
    zDate(int day, int month, int year) : m_date(year, month, day) {}
    zDate(const QDate& date) : m_date(date) {}  // NOLINT

    static zDate badDate() { return zDate(); }
    // Today as the clock seam tells it (DateHelper::today).
    static zDate currentDate();
    // Reads "d.M.yyyy", "dd.MM.yy" (years 00-99 as 20xx up to 49, else 19xx),
    // "d.M." (the default year of DateHelper) and ISO "yyyy-MM-dd".
    // Anything else gives badDate.
    static zDate fromString(const QString& text);

    bool isValid() const { return m_date.isValid(); }
    bool isBadDate() const { return !m_date.isValid(); }
    int day() const { return m_date.day(); }
    int month() const { return m_date.month(); }
    int year() const { return m_date.year(); }
    const QDate& toQDate() const { return m_date; }
    void setDate(int day, int month, int year) { m_date = QDate(year, month, day); }

    // Format tokens (case-insensitive): "dd", "d", "mm", "m", "yyyy", "yy";
    // any other character is copied. Empty format: "dd.MM.yyyy".
    // badDate gives "".
    QString getString(const QString& format = QString()) const;

    bool operator==(const zDate& o) const { return m_date == o.m_date; }
    bool operator!=(const zDate& o) const { return m_date != o.m_date; }
    bool operator<(const zDate& o) const { return m_date < o.m_date; }
    bool operator>(const zDate& o) const { return m_date > o.m_date; }
    bool operator<=(const zDate& o) const { return m_date <= o.m_date; }
    bool operator>=(const zDate& o) const { return m_date >= o.m_date; }

private:
    QDate m_date;
};

class zTime
{
public:
    zTime() = default;                            // invalid (badTime)
    zTime(int hour, int minute, int second = 0) : m_time(hour, minute, second) {}
    zTime(const QTime& time) : m_time(time) {}    // NOLINT

    static zTime badTime() { return zTime(); }
    static zTime currentTime();

    bool isValid() const { return m_time.isValid(); }
    int hour() const { return m_time.hour(); }
    int minute() const { return m_time.minute(); }
    int second() const { return m_time.second(); }
    const QTime& toQTime() const { return m_time; }
    void setTime(int hour, int minute, int second = 0) { m_time = QTime(hour, minute, second); }
    void setTime(const QTime& time) { m_time = time; }

    // Format tokens: "hh", "h", "mm", "m", "ss", "s"; empty format "hh:mm:ss".
    // badTime gives "".
    QString getString(const QString& format = QString()) const;

    bool operator==(const zTime& o) const { return m_time == o.m_time; }
    bool operator!=(const zTime& o) const { return m_time != o.m_time; }
    bool operator<(const zTime& o) const { return m_time < o.m_time; }

private:
    QTime m_time;
};

class zDateTime
{
public:
    zDateTime() = default;
    zDateTime(const zDate& date, const zTime& time) : m_date(date), m_time(time) {}
    zDateTime(const QDateTime& dt) : m_date(dt.date()), m_time(dt.time()) {}   // NOLINT

    static zDateTime currentDateTime();

    bool isValid() const { return m_date.isValid(); }
    const zDate& getDate() const { return m_date; }
    const zTime& getTime() const { return m_time; }
    void setDate(const zDate& date) { m_date = date; }
    void setTime(const zTime& time) { m_time = time; }
    QDateTime toQDateTime() const;

    // Empty format: "dd.MM.yyyy hh:mm:ss" (the time part left out when the
    // time is invalid). A format is split at its first space into the date
    // and the time part. Invalid date gives "".
    QString getString(const QString& format = QString()) const;

    bool operator==(const zDateTime& o) const { return m_date == o.m_date && m_time == o.m_time; }
    bool operator!=(const zDateTime& o) const { return !(*this == o); }
    bool operator<(const zDateTime& o) const;

private:
    zDate m_date;
    zTime m_time;
};

Q_DECLARE_METATYPE(zDate)
Q_DECLARE_METATYPE(zTime)
Q_DECLARE_METATYPE(zDateTime)
