#include "bescheidfrist.h"

#include <QDate>

namespace {

enum Land {
    BW = 1, BY, BE, BB, HB, HH, HE, MV, NI, NW, RP, SL, SN, ST, SH, TH
};

QDate ostersonntag(int year)
{
    // Gauss's Easter formula in the form of the anonymous Gregorian algorithm.
    const int a = year % 19, b = year / 100, c = year % 100, d = b / 4, e = b % 4;
    const int f = (b + 8) / 25, g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4, k = c % 4, l = (32 + 2 * e + 2 * i - h - k) % 7;
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31, day = ((h + l - 7 * m + 114) % 31) + 1;
    return QDate(year, month, day);
}

bool in(int land, std::initializer_list<int> laender)
{
    for (int l : laender)
        if (l == land)
            return true;
    return false;
}

} // namespace

namespace KLT {
namespace global {

bool kx_isFeiertag(const QDate& date, int land)
{
    if (!date.isValid())
        return false;
    const int y = date.year(), m = date.month(), d = date.day();
    auto fixed = [&](int month, int day) { return m == month && d == day; };
    // Nationwide.
    if (fixed(1, 1) || fixed(5, 1) || fixed(10, 3) || fixed(12, 25) || fixed(12, 26))
        return true;
    const QDate ostern = ostersonntag(y);
    const qint64 offset = ostern.daysTo(date);
    if (offset == -2 || offset == 1 || offset == 39 || offset == 50) // Good Friday, Easter and Whit Monday, Ascension
        return true;
    // Reformation Day: 2017 everywhere; in the east always, in the north from 2018.
    if (fixed(10, 31)
        && (y == 2017 || in(land, {BB, MV, SN, ST, TH}) || (y >= 2018 && in(land, {HB, HH, NI, SH}))))
        return true;
    if (fixed(1, 6) && in(land, {BW, BY, ST}))
        return true;
    if (fixed(3, 8) && ((land == BE && y >= 2019) || (land == MV && y >= 2023)))
        return true;
    if (offset == 60 && in(land, {BW, BY, HE, NW, RP, SL})) // Corpus Christi
        return true;
    if (fixed(8, 15) && land == SL)
        return true;
    if (fixed(9, 20) && land == TH && y >= 2019)
        return true;
    if (fixed(11, 1) && in(land, {BW, BY, NW, RP, SL}))
        return true;
    if (land == SN && m == 11) {
        // Day of Repentance and Prayer: the Wednesday before 23 November.
        QDate bbt(y, 11, 22);
        while (bbt.dayOfWeek() != Qt::Wednesday)
            bbt = bbt.addDays(-1);
        if (date == bbt)
            return true;
    }
    // One-off holidays: 75th and 80th anniversary of the end of the war in Berlin.
    if (land == BE && ((y == 2020 && fixed(5, 8)) || (y == 2025 && fixed(5, 8))))
        return true;
    return false;
}

bool kx_isKeinWerktag(const QDate& date, int land)
{
    return date.dayOfWeek() >= Qt::Saturday || kx_isFeiertag(date, land);
}

zDate BescheidFristablauf(const zDate& bescheiddatum, int land)
{
    if (!bescheiddatum.isValid())
        return zDate::badDate();
    QDate bekanntgabe = bescheiddatum.toQDate().addDays(bescheiddatum.year() >= 2025 ? 4 : 3);
    while (kx_isKeinWerktag(bekanntgabe, land))
        bekanntgabe = bekanntgabe.addDays(1);
    QDate ende = bekanntgabe.addMonths(1);
    while (kx_isKeinWerktag(ende, land))
        ende = ende.addDays(1);
    return zDate(ende);
}

} // namespace global
} // namespace KLT
