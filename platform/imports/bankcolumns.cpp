#include "bankcolumns.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace KLT {

namespace {

// A header's name as it is looked up: small letters, without blanks and quotes.
QString normalisedName(const QString& field)
{
    QString s = field.toLower();
    s.remove(QLatin1Char(' '));
    s.remove(QLatin1Char('"'));
    s.remove(QChar(0xFEFF)); // a byte order mark written twice
    return s;
}

struct Column {
    int CsvColumnMap::*member;
    const char* german; // for messages
    // The names banks give the column, normalised, the most telling first:
    // where a header holds two of them the earlier one wins.
    QStringList names;
};

const std::vector<Column>& columns()
{
    static const std::vector<Column> all = {
        {&CsvColumnMap::bookingDate, "Buchungstag",
         {"buchungstag", "buchungsdatum", "buchung", "datum", "umsatztag", "belegdatum", "transaktionsdatum"}},
        {&CsvColumnMap::valueDate, "Valuta",
         {"valuta", "valutadatum", "wertstellung", "wertstellung(valuta)", "wertstellungsdatum", "wert"}},
        {&CsvColumnMap::amount, "Betrag",
         {"betrag", "betrag(eur)", "betrag(€)", "betragineur", "betrageur", "umsatz", "umsatzineur",
          "umsatz(eur)", "betrag(euro)"}},
        {&CsvColumnMap::debitCredit, "Soll/Haben", {"soll/haben", "s/h", "soll-haben-kennzeichen"}},
        {&CsvColumnMap::debit, "Soll",
         {"soll", "soll(eur)", "soll(€)", "sollineur", "belastung", "belastung(eur)", "belastungen", "ausgang",
          "ausgang(eur)", "ausgänge", "lastschrift(eur)"}},
        {&CsvColumnMap::credit, "Haben",
         {"haben", "haben(eur)", "haben(€)", "habenineur", "gutschrift", "gutschrift(eur)", "gutschriften",
          "eingang", "eingang(eur)", "eingänge"}},
        {&CsvColumnMap::purpose, "Verwendungszweck",
         {"verwendungszweck", "vorgang/verwendungszweck", "buchungsdetails", "beschreibung", "umsatzbeschreibung"}},
        {&CsvColumnMap::payee, "Empfänger",
         {"empfänger", "empfänger/auftraggeber", "auftraggeber/empfänger", "auftraggeber/begünstigter",
          "begünstigter/auftraggeber", "zahlungsbeteiligter", "namezahlungsbeteiligter",
          "beguenstigter/zahlungspflichtiger", "begünstigter/zahlungspflichtiger", "zahlungsempfänger*in",
          "zahlungsempfänger", "empfänger/zahlungspflichtiger", "auftraggeber/zahlungsempfänger",
          "name", "gegenpartei"}},
        {&CsvColumnMap::iban, "IBAN",
         {"iban", "kontonummer/iban", "konto/iban", "ibanauftraggeber/empfänger", "ibanempfänger/auftraggeber",
          "ibanzahlungsbeteiligter", "ibanbegünstigter/auftraggeber", "ibangegenkonto", "gegenkonto",
          "gegen-iban", "iban/kontonummer"}},
        {&CsvColumnMap::payer, "Zahlungspflichtige*r", {"zahlungspflichtige*r", "auftraggeber", "zahlungspflichtiger"}},
        {&CsvColumnMap::ownAccount, "Auftragskonto",
         {"auftragskonto", "ibanauftragskonto", "ibanauftraggeberkonto", "kontonummer(auftragskonto)"}},
        {&CsvColumnMap::accountNumber, "Kontonummer", {"kontonummer", "konto-nr."}},
        {&CsvColumnMap::bankCode, "BLZ", {"blz", "bankleitzahl"}},
        {&CsvColumnMap::bookingText, "Buchungstext", {"buchungstext", "umsatzart", "vorgang", "transaktionstyp"}},
    };
    return all;
}

} // namespace

int CsvColumnMap::lastColumn() const
{
    int last = -1;
    for (const Column& c : columns())
        last = std::max(last, this->*c.member);
    return last;
}

QString CsvColumnMap::nameOf(int column) const
{
    for (const Column& c : columns())
        if (column >= 0 && this->*c.member == column)
            return QString::fromUtf8(c.german);
    return QString::number(column + 1);
}

CsvColumnMap CsvColumnMap::fromHeader(const QStringList& fields)
{
    QStringList names;
    for (const QString& f : fields)
        names << normalisedName(f);
    CsvColumnMap map;
    std::vector<bool> taken(size_t(fields.size()), false);
    for (const Column& c : columns()) {
        for (const QString& name : c.names) {
            const int at = names.indexOf(name);
            if (at >= 0 && !taken[size_t(at)]) {
                map.*c.member = at;
                taken[size_t(at)] = true;
                break;
            }
        }
    }
    // Cooperative banks' older exports: an unsigned "Umsatz" and beside it
    // a column without a name holding "S" or "H".
    const int next = map.amount + 1;
    if (map.amount >= 0 && map.debitCredit < 0 && next < fields.size() && names.at(next).isEmpty()) {
        map.debitCredit = next;
        taken[size_t(next)] = true;
    }
    for (int i = 0; i < fields.size(); ++i)
        if (!taken[size_t(i)] && !fields.at(i).trimmed().isEmpty())
            map.unused << fields.at(i).trimmed();
    return map;
}

} // namespace KLT
