/*
 * Checks the JSON data sets of three kinds of tax return and builds the receipt text for them,
 * plus a record extract for two of the kinds. Amounts first pass through kennzahlen or zmZeilen,
 * which turn JSON numbers into whole cents and collect what cannot be converted. The checks then
 * add the findings of the UStVA rules and, where a total is sent, compare it with one computed
 * from the other amounts. The functions share no state, so each reads the data set anew.
 */
#include "ustvapruefung.h"

#include <platform/core/eurotype.h>
#include <platform/elster/ustvadata.h>

#include <QMap>

#include <cmath>

namespace FinanzamtUStVA {

namespace {

// Whether a sent number is a whole number of cents the office can hold: a
// value beyond a thousand billion euros is no amount of a return (and would
// not fit the integer it is read into).
bool isCents(const QJsonValue& value)
{
    // The range test has to come before the cast, since converting a double that qint64 cannot
    // hold is undefined. Below 1e14 a double still holds each whole number exactly, so the
    // comparison finds fractions: 1999 passes, 19.99 becomes 19 and fails. The text "1999" fails
    // at isDouble.
    const double v = value.toDouble();
    return value.isDouble() && std::isfinite(v) && std::fabs(v) < 1e14 && v == double(qint64(v));
}

// The amounts sent, in cents; a value that is not a whole number of cents
// is marked in bad.
QMap<QString, qint64> kennzahlen(const QJsonObject& datensatz, QStringList* bad)
{
    QMap<QString, qint64> out;
    const QJsonObject k = datensatz.value(QStringLiteral("kennzahlen")).toObject();
    for (auto it = k.constBegin(); it != k.constEnd(); ++it) {
        // A bad amount is left out of the map, so later lookups treat it as not sent. A total of
        // 19.99 under Kz. 83 therefore gets two error lines, one for the value and one for the
        // total.
        if (!isCents(it.value())) {
            if (bad)
                *bad << it.key();
            continue;
        }
        out.insert(it.key(), qint64(it.value().toDouble()));
    }
    return out;
}

// Code 110 marks a single value or a broken UStVA rule, 111 a total that is missing or does not
// add up.
QJsonObject zeile(int code, const QString& text, const QString& feld)
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("text"), text}, {QStringLiteral("feld"), feld}};
}

} // namespace

// The checks do not stop at the first finding, so the sender gets the errors of one data set
// together.
QJsonArray pruefen(const QJsonObject& datensatz)
{
    QJsonArray fehler;
    const int zeitraum = datensatz.value(QStringLiteral("zeitraum")).toInt();
    QStringList bad;
    const QMap<QString, qint64> k = kennzahlen(datensatz, &bad);
    for (const QString& kz : bad)
        fehler.append(zeile(110, QStringLiteral("Der Betrag der Kz. %1 ist kein Betrag.").arg(kz), QStringLiteral("Kz. %1").arg(kz)));
    for (const UStVA::Fehler& f : UStVA::pruefen(zeitraum, datensatz.value(QStringLiteral("steuernummer")).toString(), k))
        fehler.append(zeile(110, f.text, f.feld));
    // A missing key would read as 0 from value(), so it is tested first and gets its own text. The
    // comparison has no tolerance: 19000 sent against 19001 computed is an error.
    if (!k.contains(QLatin1String(UStVA::Kz83)))
        fehler.append(zeile(111, QStringLiteral("Die verbleibende Vorauszahlung (Kz. 83) fehlt."), QStringLiteral("Kz. 83")));
    else if (k.value(QLatin1String(UStVA::Kz83)) != UStVA::vorauszahlung(k))
        fehler.append(zeile(111,
                            QStringLiteral("Die Vorauszahlung von %1 (Kz. 83) stimmt nicht mit den Umsätzen und der Vorsteuer "
                                           "überein; richtig wären %2.")
                                .arg(moneyText(EuroType::fromCents(k.value(QLatin1String(UStVA::Kz83)))), moneyText(EuroType::fromCents(UStVA::vorauszahlung(k)))),
                            QStringLiteral("Kz. 83")));
    return fehler;
}

QString hinweis(const QJsonObject& datensatz)
{
    const int jahr = datensatz.value(QStringLiteral("jahr")).toInt();
    const qint64 zahlung = kennzahlen(datensatz, nullptr).value(QLatin1String(UStVA::Kz83));
    const QString zeitraum = UStVA::zeitraumText(datensatz.value(QStringLiteral("zeitraum")).toInt(), jahr);
    // The sign picks the wording, and a surplus is shown without its minus: -12050 cents reads as
    // an Überschuss of 12050 cents. Zero counts as a Vorauszahlung.
    return zahlung < 0 ? QStringLiteral("Ihre Umsatzsteuer-Voranmeldung für %1 ist eingegangen. Überschuss: %2.").arg(zeitraum, moneyText(EuroType::fromCents(-zahlung)))
                       : QStringLiteral("Ihre Umsatzsteuer-Voranmeldung für %1 ist eingegangen. Vorauszahlung: %2.").arg(zeitraum, moneyText(EuroType::fromCents(zahlung)));
}

// The values are copied as sent, not converted to cents. A key missing from the data set is
// missing here too, because QJsonObject does not store undefined values.
QJsonObject protokoll(const QJsonObject& datensatz)
{
    return QJsonObject{{QStringLiteral("zeitraum"), datensatz.value(QStringLiteral("zeitraum"))},
                       {QStringLiteral("steuernummer"), datensatz.value(QStringLiteral("steuernummer"))},
                       {QStringLiteral("korrigiert"), datensatz.value(QStringLiteral("korrigiert"))},
                       {QStringLiteral("kennzahlen"), datensatz.value(QStringLiteral("kennzahlen"))}};
}

namespace {

QList<UStVA::ZMZeile> zmZeilen(const QJsonObject& datensatz, QStringList* bad)
{
    QList<UStVA::ZMZeile> out;
    for (const QJsonValue& v : datensatz.value(QStringLiteral("zeilen")).toArray()) {
        const QJsonObject o = v.toObject();
        // Unlike kennzahlen, a line with a bad sum is kept with 0, so its id and art still reach
        // the UStVA rules. An entry that is no object ends up here as well, with an empty id.
        const bool ok = isCents(o.value(QStringLiteral("betrag")));
        if (!ok && bad)
            *bad << o.value(QStringLiteral("ustidnr")).toString();
        out << UStVA::ZMZeile{o.value(QStringLiteral("ustidnr")).toString(),
                              ok ? qint64(o.value(QStringLiteral("betrag")).toDouble()) : 0,
                              o.value(QStringLiteral("art")).toInt()};
    }
    return out;
}

} // namespace

QJsonArray pruefenLStA(const QJsonObject& datensatz)
{
    QJsonArray fehler;
    QStringList bad;
    const QMap<QString, qint64> k = kennzahlen(datensatz, &bad);
    for (const QString& kz : bad)
        fehler.append(zeile(110, QStringLiteral("Der Betrag der Kz. %1 ist kein Betrag.").arg(kz), QStringLiteral("Kz. %1").arg(kz)));
    for (const UStVA::Fehler& f : UStVA::pruefenLStA(datensatz.value(QStringLiteral("zeitraum")).toInt(),
                                                     datensatz.value(QStringLiteral("steuernummer")).toString(), k))
        fehler.append(zeile(110, f.text, f.feld));
    // Without the contains test, a missing Kz. 83 would read as 0 and pass whenever the taxes add
    // up to 0.
    if (!k.contains(QStringLiteral("83")) || k.value(QStringLiteral("83")) != UStVA::lstaGesamt(k))
        fehler.append(zeile(111, QStringLiteral("Der Gesamtbetrag (Kz. 83) stimmt nicht mit den Steuern überein; richtig wären %1.")
                                     .arg(moneyText(EuroType::fromCents(UStVA::lstaGesamt(k)))),
                            QStringLiteral("Kz. 83")));
    return fehler;
}

QString hinweisLStA(const QJsonObject& datensatz)
{
    const QMap<QString, qint64> k = kennzahlen(datensatz, nullptr);
    return QStringLiteral("Ihre Lohnsteuer-Anmeldung für %1 ist eingegangen. Gesamtbetrag: %2.")
        .arg(UStVA::zeitraumText(datensatz.value(QStringLiteral("zeitraum")).toInt(), datensatz.value(QStringLiteral("jahr")).toInt()),
             moneyText(EuroType::fromCents(k.value(QStringLiteral("83")))));
}

// The statement is checked without a total, so code 111 does not occur here; feld names the
// customer id of a bad sum.
QJsonArray pruefenZM(const QJsonObject& datensatz)
{
    QJsonArray fehler;
    QStringList bad;
    const QList<UStVA::ZMZeile> zeilen = zmZeilen(datensatz, &bad);
    for (const QString& id : bad)
        fehler.append(zeile(110, QStringLiteral("Die Summe für %1 ist kein Betrag.").arg(id), id));
    for (const UStVA::Fehler& f : UStVA::pruefenZM(datensatz.value(QStringLiteral("zeitraum")).toInt(),
                                                   datensatz.value(QStringLiteral("ustidnr")).toString(), zeilen))
        fehler.append(zeile(110, f.text, f.feld));
    return fehler;
}

QString hinweisZM(const QJsonObject& datensatz)
{
    // Each sum is below 1e14 cents, so it would take more than 92000 lines of that size to
    // overflow qint64.
    qint64 summe = 0;
    const QList<UStVA::ZMZeile> zeilen = zmZeilen(datensatz, nullptr);
    for (const UStVA::ZMZeile& z : zeilen)
        summe += z.betrag;
    return QStringLiteral("Ihre Zusammenfassende Meldung für %1 ist eingegangen: %2 Zeilen, zusammen %3.")
        .arg(UStVA::zeitraumText(datensatz.value(QStringLiteral("zeitraum")).toInt(), datensatz.value(QStringLiteral("jahr")).toInt()))
        .arg(zeilen.size())
        .arg(moneyText(EuroType::fromCents(summe)));
}

// The filer's own VAT id stands where protokoll has the tax number.
QJsonObject protokollZM(const QJsonObject& datensatz)
{
    return QJsonObject{{QStringLiteral("zeitraum"), datensatz.value(QStringLiteral("zeitraum"))},
                       {QStringLiteral("ustidnr"), datensatz.value(QStringLiteral("ustidnr"))},
                       {QStringLiteral("zeilen"), datensatz.value(QStringLiteral("zeilen"))}};
}

} // namespace FinanzamtUStVA
