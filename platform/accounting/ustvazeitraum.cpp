#include "ustvazeitraum.h"

#include "kontoglobal.h"

namespace UStVAZeitraum {

EurGewinn::Summen summen(KontoGlobal* book, const QDate& von, const QDate& bis)
{
    if (!book || !von.isValid() || !bis.isValid())
        return EurGewinn::Summen();
    QMap<QString, EuroType> perAccount;
    for (const KontoBuchung& b : book->buchungen())
        if (b.datum >= von && b.datum <= bis)
            perAccount[b.konto] = EuroType::fromCents(perAccount.value(b.konto).cents() + b.betrag.cents());
    return EurGewinn::summenOf(book->getKontenplanName(), perAccount);
}

qint64 bemessungsgrundlage(qint64 bruttoCents, int satz)
{
    // net = gross * 100 / (100 + rate), rounded to the cent, then whole euros
    // (the office takes the bases without cents).
    const qint64 divisor = 100 + satz;
    const qint64 netto = (bruttoCents * 100 + (bruttoCents >= 0 ? divisor / 2 : -divisor / 2)) / divisor;
    return netto / 100 * 100;
}

Werte werte(const EurGewinn::Summen& s)
{
    Werte w;
    w.kz81 = bemessungsgrundlage(s.erloese19, 19);
    w.kz86 = bemessungsgrundlage(s.erloese7, 7);
    w.kz41 = s.euLieferung;
    w.kz66 = s.vorsteuer;
    return w;
}

} // namespace UStVAZeitraum
