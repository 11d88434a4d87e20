#pragma once
// The VAT advance return (Umsatzsteuer-Voranmeldung) as an ELSTER data
// kind: its period (a month 1-12 or a quarter 41-44, as ELSTER numbers
// them), the tax number, the amounts by line number (Kennzahl) and the
// advance payment it gives. The same rules serve the program that files and
// the tax office that checks (docs/formats.md, "VAT advance return").
#include "elstertaxcore.h"

#include <QDate>
#include <QMap>
#include <QString>

namespace UStVA {

// Line numbers of the return. The bases (81, 86, 35, 41, 43, 21, 46) are
// whole euros, the taxes and input taxes cents.
extern const char* const Kz81;  // taxable turnover at 19 %, base
extern const char* const Kz86;  // taxable turnover at 7 %, base
extern const char* const Kz41;  // tax-free intra-community deliveries
extern const char* const Kz66;  // deductible input tax
extern const char* const Kz83;  // the advance payment (negative: a refund)

// What a line of the form holds and how it enters the advance payment.
struct Kennzahl {
    const char* kz;
    const char* text;
    bool bemessung;   // a base in whole euros, not below 0
    int vorzeichen;   // +1 adds to the tax, -1 is deducted, 0 does not enter by itself
    bool negativ;     // may be below 0 (a correction)
    const char* zu;   // the base whose tax this line is (or the tax of this base), or null
};
// Every line of the form that is entered, in the order of the form; 83 is
// computed and not among them.
const QList<Kennzahl>& kennzahlen();
const Kennzahl* kennzahl(const QString& kz);

// A period code: 1-12 a month, 41-44 a quarter.
bool isZeitraum(int code);
// "Januar 2019", "1. Quartal 2019"; empty for no period.
QString zeitraumText(int code, int jahr);
// The first and the last day of the period in the year.
QDate beginn(int code, int jahr);
QDate ende(int code, int jahr);
// The month of a monthly return, 0 for a quarter; the quarter (1-4), 0 for a month.
int monat(int code);
int quartal(int code);

// The tax of the bases and the advance payment, in cents: 19 % of Kz81 and
// 7 % of Kz86 (whole euros, so the cents are exact), the taxes of 36, 47,
// 65 and 69, less the input taxes 66, 61, 62, 67, 63, 64, 59 and the special
// advance payment 39.
qint64 steuer81(qint64 kz81Cents);
qint64 steuer86(qint64 kz86Cents);
qint64 vorauszahlung(const QMap<QString, qint64>& kennzahlen);

// A tax number as the tax office takes it: "21/815/08150" (two or three,
// three or four, four or five digits) or the 13-digit ELSTER form.
bool isSteuernummer(const QString& text);

// The mistakes of a return's values (German, one per mistake, with its line
// number in feld): a period that is none, a missing or malformed tax
// number, a base with cents, a negative base or tax, a line no return has,
// a tax without its base or a base without its tax (35/36, 46/47).
struct Fehler {
    QString feld;
    QString text;
};
QList<Fehler> pruefen(int zeitraum, const QString& steuernummer, const QMap<QString, qint64>& kennzahlen);

// A VAT id: two letters of the state and 2 to 12 letters or digits
// ("DE" and nine digits for Germany).
bool isUStIdNr(const QString& text);

// One line of the recapitulative statement: the customer's VAT id, the sum
// in cents (whole euros) and the kind (0 deliveries, 1 triangular
// transactions, 2 other services).
struct ZMZeile {
    QString ustIdNr;
    qint64 betrag = 0;
    int art = 0;
};
// The mistakes of a recapitulative statement (as pruefen above): a period
// that is none, a missing or malformed own VAT id, no line, a line with a
// malformed or German customer id, an amount with cents or not above 0.
QList<Fehler> pruefenZM(int zeitraum, const QString& ustIdNr, const QList<ZMZeile>& zeilen);

// The wage-tax registration (Lohnsteuer-Anmeldung) of an employer: line
// 86 the number of employees (a count), 42 the wage tax, 49 the
// solidarity surcharge, 47 and 48 the Protestant and Catholic church tax
// (cents, not below 0), 83 their total.
qint64 lstaGesamt(const QMap<QString, qint64>& kennzahlen);
QList<Fehler> pruefenLStA(int zeitraum, const QString& steuernummer, const QMap<QString, qint64>& kennzahlen);

// Whether a case of the program mode files returns of this kind: a case of
// the VAT advance returns or of the cash-basis accounts files its
// registrations, never an income-tax return. why: the refusal in German.
bool passtZumFall(int datenart, quint32 modus, QString* why = nullptr);

} // namespace UStVA

// The wage-tax registration of one period.
class kltElsterLStAData : public kltElsterTaxData
{
public:
    kltElsterLStAData(int zeitraum, const QString& steuernummer, const QMap<QString, qint64>& kennzahlen,
                      ProjektIndex caseIndex = ProjektIndex::activeIndex());
    QString titel() const override;
    // The data set: period, tax number, the lines and their total (83).
    bool buildDatensatz(ElsterErrorList& errors) override;

private:
    int m_zeitraum;
    QString m_steuernummer;
    QMap<QString, qint64> m_kennzahlen;
};

// The recapitulative statement (Zusammenfassende Meldung) of one period:
// the deliveries and services to customers in other EU states.
class kltElsterZMData : public kltElsterTaxData
{
public:
    kltElsterZMData(int zeitraum, const QString& ustIdNr, const QList<UStVA::ZMZeile>& zeilen,
                    ProjektIndex caseIndex = ProjektIndex::activeIndex());
    QString titel() const override;
    // The data set: period, own VAT id, the lines ("zeilen": ustidnr,
    // betrag in cents, art) and the lines as fields for the printouts.
    bool buildDatensatz(ElsterErrorList& errors) override;

private:
    int m_zeitraum;
    QString m_ustIdNr;
    QList<UStVA::ZMZeile> m_zeilen;
};

// The VAT advance return of one period of the case.
class kltElsterUStVAData : public kltElsterTaxData
{
public:
    kltElsterUStVAData(int zeitraum, const QString& steuernummer, const QMap<QString, qint64>& kennzahlen,
                       bool korrigiert = false, ProjektIndex caseIndex = ProjektIndex::activeIndex());
    int getZeitraum() const { return m_zeitraum; }
    QString getSteuernummer() const { return m_steuernummer; }
    const QMap<QString, qint64>& getKennzahlen() const { return m_kennzahlen; }
    bool isKorrigiert() const { return m_korrigiert; }
    QString titel() const override;
    // The data set: period, tax number, correction mark, the amounts and the
    // advance payment, and the lines as fields for the printouts.
    bool buildDatensatz(ElsterErrorList& errors) override;

private:
    int m_zeitraum;
    QString m_steuernummer;
    QMap<QString, qint64> m_kennzahlen;
    bool m_korrigiert;
};
