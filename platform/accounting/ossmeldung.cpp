#include "ossmeldung.h"

#include "kontoglobal.h"

#include <QLocale>
#include <QMap>
#include <QPair>

namespace OssMeldung {

namespace {

struct Staat {
    const char* code;
    const char* name;
};

const Staat Staaten[] = {
    {"AT", "Österreich"}, {"BE", "Belgien"},    {"BG", "Bulgarien"},   {"CY", "Zypern"},      {"CZ", "Tschechien"},
    {"DK", "Dänemark"},   {"EE", "Estland"},    {"EL", "Griechenland"}, {"ES", "Spanien"},    {"FI", "Finnland"},
    {"FR", "Frankreich"}, {"HR", "Kroatien"},   {"HU", "Ungarn"},      {"IE", "Irland"},      {"IT", "Italien"},
    {"LT", "Litauen"},    {"LU", "Luxemburg"},  {"LV", "Lettland"},    {"MT", "Malta"},       {"NL", "Niederlande"},
    {"PL", "Polen"},      {"PT", "Portugal"},   {"RO", "Rumänien"},    {"SE", "Schweden"},    {"SI", "Slowenien"},
    {"SK", "Slowakei"},
};

} // namespace

const QStringList& mitgliedstaaten()
{
    static const QStringList codes = [] {
        QStringList out;
        for (const Staat& s : Staaten)
            out << QString::fromLatin1(s.code);
        return out;
    }();
    return codes;
}

QString landName(const QString& code)
{
    for (const Staat& s : Staaten)
        if (code == QLatin1String(s.code))
            return QString::fromUtf8(s.name);
    return QString();
}

QList<Zeile> zeilen(KontoGlobal* book, const QDate& von, const QDate& bis)
{
    QList<Zeile> out;
    if (!book || !von.isValid() || !bis.isValid())
        return out;
    // Gross sums first: the tax of a state and rate is split off once.
    QMap<QPair<QString, int>, Zeile> sums;
    for (const KontoBuchung& b : book->buchungen(von, bis)) {
        if (b.euLand.isEmpty())
            continue;
        Zeile& z = sums[qMakePair(b.euLand, b.euSatz)];
        z.land = b.euLand;
        z.satz = b.euSatz;
        z.bemessungsgrundlage += b.betrag.cents();
        ++z.buchungen;
    }
    for (Zeile z : qAsConst(sums)) {
        const qint64 brutto = z.bemessungsgrundlage;
        if (brutto == 0)
            continue;
        // net = gross * 10000 / (10000 + rate), rounded to the cent.
        const qint64 divisor = 10000 + z.satz;
        const qint64 half = brutto >= 0 ? divisor / 2 : -divisor / 2;
        z.bemessungsgrundlage = (brutto * 10000 + half) / divisor;
        z.steuer = brutto - z.bemessungsgrundlage;
        out << z;
    }
    return out;
}

QDate quartalsbeginn(int jahr, int quartal)
{
    return quartal >= 1 && quartal <= 4 ? QDate(jahr, 3 * quartal - 2, 1) : QDate();
}

QDate quartalsende(int jahr, int quartal)
{
    const QDate begin = quartalsbeginn(jahr, quartal);
    return begin.isValid() ? begin.addMonths(3).addDays(-1) : QDate();
}

QString satzText(int satz)
{
    const QLocale german(QLocale::German, QLocale::Germany);
    return (satz % 100 == 0 ? QString::number(satz / 100) : german.toString(satz / 100.0, 'f', satz % 10 == 0 ? 1 : 2))
           + QStringLiteral(" %");
}

} // namespace OssMeldung
