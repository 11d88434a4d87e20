#pragma once
// Date helpers and the clock seam: "today" and "now" come from here, and
// tests set them (setToday/setNow) and read them back.
#include <platform/core/zdate.h>

class DateHelper
{
public:
    // The clock. Without an injected value the system clock answers.
    static zDate today();
    static zDateTime now();
    static void setToday(const QDate& date);        // now() keeps the time of day
    static void setNow(const QDateTime& dateTime);
    static void resetClock();
    static bool isClockInjected();

    // The year taken for dates entered without one ("1.3.").
    static void setDefaultYear(int year);
    static int getDefaultYear();

    // A date from day, month, year; an impossible date gives badDate and
    // *ok false.
    static zDate fromDMYtoDate(int day, int month, int year, bool* ok = nullptr);
    // Adds years, then months, then days (31.1. plus one month is 28./29.2.).
    static zDate incDate(const zDate& date, int years, int months, int days);
    static QString getString(const zDate& date, const QString& format = QString());

    // Day numbers counted from the minimum date 1.1.1900 (day 0).
    static zDate minDate();
    static zDate fromDaysTillMinDate(qint64 days);
    static qint64 daysTillMinDate(const zDate& date);   // -1 for badDate
};
