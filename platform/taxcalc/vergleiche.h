#pragma once
// The comparisons the law makes in a computation, as its results hold them:
// the child allowances against the child benefit (§31 EStG, child by
// child), capital income in the tariff against the flat tax (§32d(6) EStG,
// when asked) and the provident expenses by the law before 2005 against
// today's (§10(4a) EStG), the Riester deduction against the allowance
// (§10a(2) EStG). The computation's details list them; each says
// which side the computation took.
#include <QList>
#include <QString>

class TSteuer;

namespace TaxCalc {

struct Vergleich {
    QString gesetz;       // "§ 31 EStG"
    QString titel;        // what is compared
    QString ersteSeite;   // the first side and its amount in cents
    qint64 erster = 0;
    QString zweiteSeite;  // the second side
    qint64 zweiter = 0;
    QString ergebnis;     // which side the computation took
};

QList<Vergleich> vergleiche(TSteuer& t);

// The comparisons as rows of a two-column HTML table (text, amount).
QString vergleicheHtmlZeilen(TSteuer& t);

} // namespace TaxCalc
