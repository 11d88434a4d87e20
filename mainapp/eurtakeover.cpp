/*
 * Carries sums of the cash book into form records of the same case. The command number selects the
 * form: linesFor turns the sums into a list of record, variable and cents without touching the
 * case, and UebernahmeUstGst writes that list. Amounts stay whole cents until they are stored.
 */
#include "eurtakeover.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/core/datenbase.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>

namespace EurTakeover {

QList<Line> linesFor(ProjektIndex slot, int cmd)
{
    QList<Line> out;
    KontoGlobal* book = GetKontoGlobal(slot);
    if (!book)
        return out;
    // The same sums the test mode's profit check recomputes.
    const EurGewinn::Summen s = EurGewinn::summenOf(book);
    // A sum of zero makes no line, so no record is created for its sake. Negative sums are kept.
    auto add = [&out](const char* record, const char* variable, qint64 cents) {
        if (cents != 0)
            out << Line{QString::fromLatin1(record), QString::fromLatin1(variable), cents};
    };
    switch (cmd) {
    case 1219:
        add("Ust_[M]\\Zm0001_", "zm_Summe", s.euLieferung);
        break;
    case 1220:
    case 1225:
        add("Ust_[M]\\Uva0001_", "uva_Kz81", s.erloese19);
        add("Ust_[M]\\Uva0001_", "uva_Kz86", s.erloese7);
        add("Ust_[M]\\Uva0001_", "uva_Kz41", s.euLieferung);
        add("Ust_[M]\\Uva0001_", "uva_Kz66", s.vorsteuer);
        break;
    case 1221:
        add("Ust_[M]\\Ust0001_", "ust_Umsaetze19", s.erloese19);
        add("Ust_[M]\\Ust0001_", "ust_Umsaetze7", s.erloese7);
        add("Ust_[M]\\Ust0001_", "ust_EuLieferungen", s.euLieferung);
        add("Ust_[M]\\Ust0001_", "ust_Vorsteuer", s.vorsteuer);
        break;
    case 1222:
        add("Gst_[M]\\Gst0001_", "gst_Gewinn", s.gewinn());
        break;
    case 1223:
        add(EurGewinn::FormRecord, EurGewinn::FormEinnahmen, s.einnahmen());
        add(EurGewinn::FormRecord, EurGewinn::FormVorsteuer, s.vorsteuer);
        add(EurGewinn::FormRecord, EurGewinn::FormAusgaben, s.ausgaben);
        add(EurGewinn::FormRecord, EurGewinn::FormGewinn, s.gewinn());
        break;
    default:
        break;
    }
    return out;
}

int UebernahmeUstGst(ProjektIndex slot, int cmd, int, bool)
{
    Steuer* steuer = GetSteuerPtr(slot);
    // These checks come first because linesFor answers a missing book or an unknown command with
    // an empty list, which would look like "nothing to carry over" (0) instead of a refusal (-1).
    // Note the gap: 1224 is refused.
    if (!steuer || !GetKontoGlobal(slot) || !((cmd >= 1219 && cmd <= 1223) || cmd == 1225))
        return -1;
    int n = 0;
    for (const Line& line : linesFor(slot, cmd)) {
        DatenBase* record = steuer->GetDB(line.record, true);
        Variable* v = record ? record->getVar(line.variable, QString(), true) : nullptr;
        // A line that finds no place is logged and skipped while the others are still written, so
        // the answer can be smaller than the number of lines.
        if (!v) {
            kx_logError(QStringLiteral("Übernahme aus dem Kassenbuch: %1\\%2 nicht anlegbar").arg(line.record, line.variable));
            continue;
        }
        v->setValue(DatenTyp(EuroType::fromCents(line.cents)));
        ++n;
    }
    // The case is marked for saving only when at least one value was written.
    if (n > 0)
        steuer->SetSichernNoetig();
    return n;
}

} // namespace EurTakeover
