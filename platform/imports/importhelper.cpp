/*
 * Copies the valid records field by field into new rows, appended after those already there; with
 * either list null it returns 0.
 */
#include "importhelper.h"

namespace KLT {

int Importhelper::convertHbsQif2STB(const QList<HbsQifBuchung> *records,
                                    QList<STBStruct> *rows, int importType) {
  if (!records || !rows)
    return 0;
  int appended = 0;
  // An upper bound, since skipped records leave room unused.
  rows->reserve(rows->size() + records->size());
  for (const HbsQifBuchung &r : *records) {
    if (!r.isValid())
      continue;
    STBStruct row;
    row.konto = r.account();
    row.datum = r.date();
    row.betrag = r.amount();
    row.gegenpartei = r.person();
    row.iban = r.iban();
    row.verwendungszweck = r.text();
    row.kategorie = r.category();
    row.importart = importType;
    rows->append(row);
    ++appended;
  }
  return appended;
}

} // namespace KLT
