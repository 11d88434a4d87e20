#include "ustvadata.h"

#include <platform/core/eurotype.h>
#include <platform/core/optionsglobal.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QRegularExpression>

namespace UStVA {

const char* const Kz81 = "81";
const char* const Kz86 = "86";
const char* const Kz41 = "41";
const char* const Kz66 = "66";
const char* const Kz83 = "83";

bool isZeitraum(int code)
{
    return (code >= 1 && code <= 12) || (code >= 41 && code <= 44);
}

int monat(int code)
{
    return code >= 1 && code <= 12 ? code : 0;
}

int quartal(int code)
{
    return code >= 41 && code <= 44 ? code - 40 : 0;
}

QString zeitraumText(int code, int jahr)
{
    if (monat(code))
        return QStringLiteral("%1 %2").arg(QLocale(QLocale::German).standaloneMonthName(code)).arg(jahr);
    if (quartal(code))
        return QStringLiteral("%1. Quartal %2").arg(quartal(code)).arg(jahr);
    return QString();
}

QDate beginn(int code, int jahr)
{
    if (monat(code))
        return QDate(jahr, code, 1);
    if (quartal(code))
        return QDate(jahr, 3 * quartal(code) - 2, 1);
    return QDate();
}

QDate ende(int code, int jahr)
{
    const int last = monat(code) ? code : 3 * quartal(code);
    if (!last)
        return QDate();
    const QDate first(jahr, last, 1);
    return QDate(jahr, last, first.daysInMonth());
}

qint64 steuer81(qint64 kz81Cents)
{
    return kz81Cents * 19 / 100;
}

qint64 steuer86(qint64 kz86Cents)
{
    return kz86Cents * 7 / 100;
}

const QList<Kennzahl>& kennzahlen()
{
    static const QList<Kennzahl> lines = {
        {"41", "Innergemeinschaftliche Lieferungen an Abnehmer mit USt-IdNr.", true, 0, false, nullptr},
        {"43", "Weitere steuerfreie Umsätze mit Vorsteuerabzug", true, 0, false, nullptr},
        {"81", "Steuerpflichtige Umsätze zum Steuersatz von 19 % (Bemessungsgrundlage)", true, 0, false, nullptr},
        {"86", "Steuerpflichtige Umsätze zum Steuersatz von 7 % (Bemessungsgrundlage)", true, 0, false, nullptr},
        {"35", "Umsätze, die anderen Steuersätzen unterliegen (Bemessungsgrundlage)", true, 0, false, "36"},
        {"36", "Steuer auf Umsätze zu anderen Steuersätzen", false, 1, false, "35"},
        {"21", "Nicht steuerbare sonstige Leistungen im übrigen Gemeinschaftsgebiet", true, 0, false, nullptr},
        {"46", "Sonstige Leistungen eines im übrigen Gemeinschaftsgebiet ansässigen Unternehmers (§ 13b UStG), "
               "Bemessungsgrundlage", true, 0, false, "47"},
        {"47", "Steuer auf Leistungen nach § 13b UStG", false, 1, false, "46"},
        {"65", "Steuer infolge Wechsels der Besteuerungsform sowie Nachsteuer", false, 1, false, nullptr},
        {"66", "Vorsteuerbeträge aus Rechnungen von anderen Unternehmern", false, -1, false, nullptr},
        {"61", "Vorsteuerbeträge aus dem innergemeinschaftlichen Erwerb von Gegenständen", false, -1, false, nullptr},
        {"62", "Entstandene Einfuhrumsatzsteuer", false, -1, false, nullptr},
        {"67", "Vorsteuerbeträge aus Leistungen im Sinne des § 13b UStG", false, -1, false, nullptr},
        {"63", "Vorsteuerbeträge, die nach allgemeinen Durchschnittssätzen berechnet sind", false, -1, false, nullptr},
        {"64", "Berichtigung des Vorsteuerabzugs (§ 15a UStG)", false, -1, true, nullptr},
        {"59", "Vorsteuerabzug für innergemeinschaftliche Lieferungen neuer Fahrzeuge außerhalb eines Unternehmens",
         false, -1, false, nullptr},
        {"69", "In Rechnungen unrichtig oder unberechtigt ausgewiesene Steuerbeträge (§ 14c UStG)", false, 1, false,
         nullptr},
        {"39", "Abzug der festgesetzten Sondervorauszahlung für Dauerfristverlängerung", false, -1, false, nullptr},
    };
    return lines;
}

const Kennzahl* kennzahl(const QString& kz)
{
    for (const Kennzahl& k : kennzahlen())
        if (kz == QLatin1String(k.kz))
            return &k;
    return nullptr;
}

qint64 vorauszahlung(const QMap<QString, qint64>& k)
{
    qint64 sum = steuer81(k.value(QLatin1String(Kz81))) + steuer86(k.value(QLatin1String(Kz86)));
    for (const Kennzahl& line : kennzahlen())
        sum += line.vorzeichen * k.value(QLatin1String(line.kz));
    return sum;
}

bool isSteuernummer(const QString& text)
{
    static const QRegularExpression schraeg(QStringLiteral("^\\d{2,3}/\\d{3,4}/\\d{4,5}$"));
    static const QRegularExpression elster(QStringLiteral("^\\d{13}$"));
    const QString t = text.trimmed();
    return schraeg.match(t).hasMatch() || elster.match(t).hasMatch();
}

QList<Fehler> pruefen(int zeitraum, const QString& steuernummer, const QMap<QString, qint64>& k)
{
    QList<Fehler> out;
    if (!isZeitraum(zeitraum))
        out << Fehler{QStringLiteral("Zeitraum"),
                      QStringLiteral("Der Voranmeldungszeitraum fehlt oder ist keiner (ein Monat oder ein Quartal).")};
    if (steuernummer.trimmed().isEmpty())
        out << Fehler{QStringLiteral("Steuernummer"), QStringLiteral("Die Steuernummer fehlt.")};
    else if (!isSteuernummer(steuernummer))
        out << Fehler{QStringLiteral("Steuernummer"),
                      QStringLiteral("Die Steuernummer \"%1\" hat nicht die Form einer Steuernummer (z. B. 21/815/08150).")
                          .arg(steuernummer.trimmed())};
    for (auto it = k.constBegin(); it != k.constEnd(); ++it) {
        const QString feld = QStringLiteral("Kz. %1").arg(it.key());
        if (it.key() == QLatin1String(Kz83))
            continue;
        const Kennzahl* line = kennzahl(it.key());
        if (!line) {
            out << Fehler{feld, QStringLiteral("Die Kz. %1 gehört nicht zur Umsatzsteuer-Voranmeldung.").arg(it.key())};
            continue;
        }
        const qint64 v = it.value();
        if (line->bemessung && v % 100 != 0)
            out << Fehler{feld, QStringLiteral("Die Bemessungsgrundlage der Kz. %1 wird in vollen Euro angegeben.").arg(it.key())};
        if (v < 0 && !line->negativ)
            out << Fehler{feld, line->bemessung
                                    ? QStringLiteral("Die Bemessungsgrundlage der Kz. %1 ist negativ.").arg(it.key())
                                    : QStringLiteral("Der Betrag der Kz. %1 ist negativ.").arg(it.key())};
        // A tax goes with its base and a base with its tax.
        if (line->zu && v != 0 && k.value(QLatin1String(line->zu)) == 0)
            out << Fehler{feld, line->bemessung
                                    ? QStringLiteral("Zur Bemessungsgrundlage der Kz. %1 fehlt die Steuer (Kz. %2).")
                                          .arg(it.key(), QLatin1String(line->zu))
                                    : QStringLiteral("Zur Steuer der Kz. %1 fehlt die Bemessungsgrundlage (Kz. %2).")
                                          .arg(it.key(), QLatin1String(line->zu))};
    }
    return out;
}

bool passtZumFall(int datenart, quint32 modus, QString* why)
{
    constexpr quint32 Anmeldungen = 0x20000u | 0x200u;  // VAT advance returns, cash-basis accounts
    QString text;
    if ((modus & Anmeldungen) && datenart == ElsterAPI::DatenartESt)
        text = QStringLiteral("Aus einem Fall der Umsatzsteuer-Voranmeldungen oder der Einnahmen-Überschuss-Rechnung "
                              "wird keine Einkommensteuererklärung übermittelt. Bitte übermitteln Sie die "
                              "Umsatzsteuer-Voranmeldung.");
    if (why)
        *why = text;
    return text.isEmpty();
}

bool isUStIdNr(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9A-Z+*]{2,12}$"));
    static const QRegularExpression de(QStringLiteral("^DE\\d{9}$"));
    const QString t = text.trimmed().toUpper().remove(QLatin1Char(' '));
    return form.match(t).hasMatch() && (!t.startsWith(QLatin1String("DE")) || de.match(t).hasMatch());
}

QList<Fehler> pruefenZM(int zeitraum, const QString& ustIdNr, const QList<ZMZeile>& zeilen)
{
    QList<Fehler> out;
    if (!isZeitraum(zeitraum))
        out << Fehler{QStringLiteral("Zeitraum"),
                      QStringLiteral("Der Meldezeitraum fehlt oder ist keiner (ein Monat oder ein Quartal).")};
    if (ustIdNr.trimmed().isEmpty())
        out << Fehler{QStringLiteral("USt-IdNr."), QStringLiteral("Die eigene Umsatzsteuer-Identifikationsnummer fehlt.")};
    else if (!isUStIdNr(ustIdNr) || !ustIdNr.trimmed().toUpper().startsWith(QLatin1String("DE")))
        out << Fehler{QStringLiteral("USt-IdNr."),
                      QStringLiteral("Die eigene Umsatzsteuer-Identifikationsnummer \"%1\" hat nicht die Form DE und neun Ziffern.")
                          .arg(ustIdNr.trimmed())};
    if (zeilen.isEmpty())
        out << Fehler{QStringLiteral("Zeile 1"), QStringLiteral("Die Meldung enthält keine Lieferung oder Leistung.")};
    for (int i = 0; i < zeilen.size(); ++i) {
        const ZMZeile& z = zeilen.at(i);
        const QString feld = QStringLiteral("Zeile %1").arg(i + 1);
        if (!isUStIdNr(z.ustIdNr) || z.ustIdNr.trimmed().toUpper().startsWith(QLatin1String("DE")))
            out << Fehler{feld, QStringLiteral("Die Umsatzsteuer-Identifikationsnummer \"%1\" ist keine eines anderen EU-Staates.")
                                    .arg(z.ustIdNr.trimmed())};
        if (z.betrag <= 0 || z.betrag % 100 != 0)
            out << Fehler{feld, QStringLiteral("Die Summe wird in vollen Euro über 0 angegeben.")};
        if (z.art < 0 || z.art > 2)
            out << Fehler{feld, QStringLiteral("Die Art der Leistung ist unbekannt.")};
    }
    return out;
}

qint64 lstaGesamt(const QMap<QString, qint64>& k)
{
    qint64 sum = 0;
    for (const char* kz : {"42", "49", "47", "48"})
        sum += k.value(QLatin1String(kz));
    return sum;
}

QList<Fehler> pruefenLStA(int zeitraum, const QString& steuernummer, const QMap<QString, qint64>& k)
{
    QList<Fehler> out;
    for (const Fehler& f : pruefen(zeitraum, steuernummer, {}))
        out << Fehler{f.feld, QString(f.text).replace(QStringLiteral("Voranmeldungszeitraum"), QStringLiteral("Anmeldungszeitraum"))};
    if (k.value(QStringLiteral("86")) <= 0)
        out << Fehler{QStringLiteral("Kz. 86"), QStringLiteral("Die Zahl der Arbeitnehmer fehlt.")};
    for (const char* kz : {"42", "49", "47", "48"})
        if (k.value(QLatin1String(kz)) < 0)
            out << Fehler{QStringLiteral("Kz. %1").arg(QLatin1String(kz)),
                          QStringLiteral("Der Betrag der Kz. %1 ist negativ.").arg(QLatin1String(kz))};
    return out;
}

} // namespace UStVA

namespace {

struct Zeile {
    const char* kz;
    const char* text;
};
// The lines of the checks' mistakes as the transport's error lines.
void addFehler(const QList<UStVA::Fehler>& fehler, ElsterErrorList& errors)
{
    for (const UStVA::Fehler& f : fehler)
        errors << ElsterErrorZeile(12, f.text, f.feld);
}

// "<name> 1. Quartal 2019", the year alone without a period.
QString periodTitle(const QString& name, int zeitraum, int jahr)
{
    const QString text = UStVA::zeitraumText(zeitraum, jahr);
    return name + QLatin1Char(' ') + (text.isEmpty() ? QString::number(jahr) : text);
}

// What every registration's data set begins with.
QJsonObject kopf(int datenart, int jahr, int besitzer, int zeitraum)
{
    return QJsonObject{{QStringLiteral("datenart"), datenart},
                       {QStringLiteral("jahr"), jahr},
                       {QStringLiteral("besitzer"), besitzer},
                       {QStringLiteral("zeitraum"), zeitraum}};
}

} // namespace

kltElsterUStVAData::kltElsterUStVAData(int zeitraum, const QString& steuernummer, const QMap<QString, qint64>& kennzahlen,
                                       bool korrigiert, ProjektIndex caseIndex)
    : kltElsterTaxData(ElsterAPI::DatenartUStVA, BESITZER_STPFL, caseIndex), m_zeitraum(zeitraum),
      m_steuernummer(steuernummer.trimmed()), m_kennzahlen(kennzahlen), m_korrigiert(korrigiert)
{
    // An advance return is filed only signed: the office takes nothing else.
    m_auth = true;
}

QString kltElsterUStVAData::titel() const
{
    return periodTitle(m_korrigiert ? QStringLiteral("Berichtigte Umsatzsteuer-Voranmeldung")
                                    : QStringLiteral("Umsatzsteuer-Voranmeldung"),
                       m_zeitraum, m_jahr);
}

bool kltElsterUStVAData::buildDatensatz(ElsterErrorList& errors)
{
    const int before = errors.size();
    addFehler(UStVA::pruefen(m_zeitraum, m_steuernummer, m_kennzahlen), errors);
    QJsonObject kennzahlen;
    QJsonArray felder;
    // Every line of the return that holds a value; a line with a value no
    // return has was named as a mistake above and is not sent.
    for (const UStVA::Kennzahl& z : UStVA::kennzahlen()) {
        const qint64 v = m_kennzahlen.value(QLatin1String(z.kz));
        if (v == 0)
            continue;
        kennzahlen.insert(QLatin1String(z.kz), double(v));
        felder.append(QJsonObject{{QStringLiteral("kz"), QLatin1String(z.kz)},
                                  {QStringLiteral("pfad"), QString::fromUtf8(z.text)},
                                  {QStringLiteral("text"), moneyText(EuroType::fromCents(v))}});
    }
    const qint64 zahlung = UStVA::vorauszahlung(m_kennzahlen);
    kennzahlen.insert(QLatin1String(UStVA::Kz83), double(zahlung));
    felder.append(QJsonObject{{QStringLiteral("kz"), QLatin1String(UStVA::Kz83)},
                              {QStringLiteral("pfad"), zahlung < 0 ? QStringLiteral("Verbleibender Überschuss (Erstattung)")
                                                                   : QStringLiteral("Verbleibende Umsatzsteuer-Vorauszahlung")},
                              {QStringLiteral("text"), moneyText(EuroType::fromCents(zahlung))}});
    const QJsonObject hersteller{
        {QStringLiteral("id"), kxOptionsGlobal::getOptionData(QStringLiteral("HerstellerID"), QStringLiteral("Printer")).toQString()},
        {QStringLiteral("produkt"), QCoreApplication::applicationName()},
        {QStringLiteral("version"), QCoreApplication::applicationVersion()}};
    m_datensatz = kopf(m_datenart, m_jahr, int(m_besitzer), m_zeitraum);
    m_datensatz.insert(QStringLiteral("steuernummer"), m_steuernummer);
    m_datensatz.insert(QStringLiteral("korrigiert"), m_korrigiert);
    m_datensatz.insert(QStringLiteral("kennzahlen"), kennzahlen);
    m_datensatz.insert(QStringLiteral("felder"), felder);
    m_datensatz.insert(QStringLiteral("hersteller"), hersteller);
    return errors.size() == before;
}

kltElsterZMData::kltElsterZMData(int zeitraum, const QString& ustIdNr, const QList<UStVA::ZMZeile>& zeilen,
                                 ProjektIndex caseIndex)
    : kltElsterTaxData(ElsterAPI::DatenartZM, BESITZER_STPFL, caseIndex), m_zeitraum(zeitraum),
      m_ustIdNr(ustIdNr.trimmed().toUpper().remove(QLatin1Char(' '))), m_zeilen(zeilen)
{
    m_auth = true;
}

QString kltElsterZMData::titel() const
{
    return periodTitle(QStringLiteral("Zusammenfassende Meldung"), m_zeitraum, m_jahr);
}

bool kltElsterZMData::buildDatensatz(ElsterErrorList& errors)
{
    const int before = errors.size();
    addFehler(UStVA::pruefenZM(m_zeitraum, m_ustIdNr, m_zeilen), errors);
    static const char* const Arten[] = {"Innergemeinschaftliche Lieferung", "Dreiecksgeschäft", "Sonstige Leistung"};
    QJsonArray zeilen, felder;
    for (const UStVA::ZMZeile& z : m_zeilen) {
        const QString id = z.ustIdNr.trimmed().toUpper().remove(QLatin1Char(' '));
        zeilen.append(QJsonObject{{QStringLiteral("ustidnr"), id}, {QStringLiteral("betrag"), double(z.betrag)},
                                  {QStringLiteral("art"), z.art}});
        felder.append(QJsonObject{{QStringLiteral("kz"), id},
                                  {QStringLiteral("pfad"), QString::fromUtf8(Arten[qBound(0, z.art, 2)])},
                                  {QStringLiteral("text"), moneyText(EuroType::fromCents(z.betrag))}});
    }
    m_datensatz = kopf(m_datenart, m_jahr, int(m_besitzer), m_zeitraum);
    m_datensatz.insert(QStringLiteral("ustidnr"), m_ustIdNr);
    m_datensatz.insert(QStringLiteral("zeilen"), zeilen);
    m_datensatz.insert(QStringLiteral("felder"), felder);
    return errors.size() == before;
}

kltElsterLStAData::kltElsterLStAData(int zeitraum, const QString& steuernummer, const QMap<QString, qint64>& kennzahlen,
                                     ProjektIndex caseIndex)
    : kltElsterTaxData(ElsterAPI::DatenartLStA, BESITZER_STPFL, caseIndex), m_zeitraum(zeitraum),
      m_steuernummer(steuernummer.trimmed()), m_kennzahlen(kennzahlen)
{
    m_auth = true;
}

QString kltElsterLStAData::titel() const
{
    return periodTitle(QStringLiteral("Lohnsteuer-Anmeldung"), m_zeitraum, m_jahr);
}

bool kltElsterLStAData::buildDatensatz(ElsterErrorList& errors)
{
    const int before = errors.size();
    addFehler(UStVA::pruefenLStA(m_zeitraum, m_steuernummer, m_kennzahlen), errors);
    static const Zeile LStAZeilen[] = {{"42", "Summe der einzubehaltenden Lohnsteuer"},
                                       {"49", "Solidaritätszuschlag"},
                                       {"47", "Evangelische Kirchensteuer"},
                                       {"48", "Römisch-katholische Kirchensteuer"}};
    QJsonObject kennzahlen;
    QJsonArray felder;
    const qint64 arbeitnehmer = m_kennzahlen.value(QStringLiteral("86"));
    kennzahlen.insert(QStringLiteral("86"), double(arbeitnehmer));
    felder.append(QJsonObject{{QStringLiteral("kz"), QStringLiteral("86")},
                              {QStringLiteral("pfad"), QStringLiteral("Zahl der Arbeitnehmer")},
                              {QStringLiteral("text"), QString::number(arbeitnehmer)}});
    for (const Zeile& z : LStAZeilen) {
        const qint64 v = m_kennzahlen.value(QLatin1String(z.kz));
        if (v == 0)
            continue;
        kennzahlen.insert(QLatin1String(z.kz), double(v));
        felder.append(QJsonObject{{QStringLiteral("kz"), QLatin1String(z.kz)},
                                  {QStringLiteral("pfad"), QString::fromUtf8(z.text)},
                                  {QStringLiteral("text"), moneyText(EuroType::fromCents(v))}});
    }
    const qint64 gesamt = UStVA::lstaGesamt(m_kennzahlen);
    kennzahlen.insert(QStringLiteral("83"), double(gesamt));
    felder.append(QJsonObject{{QStringLiteral("kz"), QStringLiteral("83")},
                              {QStringLiteral("pfad"), QStringLiteral("Gesamtbetrag")},
                              {QStringLiteral("text"), moneyText(EuroType::fromCents(gesamt))}});
    m_datensatz = kopf(m_datenart, m_jahr, int(m_besitzer), m_zeitraum);
    m_datensatz.insert(QStringLiteral("steuernummer"), m_steuernummer);
    m_datensatz.insert(QStringLiteral("kennzahlen"), kennzahlen);
    m_datensatz.insert(QStringLiteral("felder"), felder);
    return errors.size() == before;
}
