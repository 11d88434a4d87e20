/*
 * Compares the cash book's sums for the tax year with those of the year before and stores both,
 * with the change in profit, in one record of the case. The entry function checks the
 * preconditions, asks the user and then lets vergleichen compute and write. Both years come from
 * the same book, so the earlier figures depend on its holding bookings dated in that year.
 */
#include <mainapp/caseopen/eurvorjahr.h>

#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/ustvazeitraum.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/message.h>

namespace EurVorjahr {

const char* const RecordPath = "Kont_[M]\\Ausw002_";
const char* const DialogPath = "KONT_B[M]\\AUSW002[9](10)";

bool vergleichen(Steuer* steuer, KontoGlobal* book)
{
    // A missing case or book ends in the same null record as a failed creation, so one test covers
    // all three.
    DatenBase* record = steuer && book ? steuer->GetDB(QLatin1String(RecordPath), true) : nullptr;
    if (!record)
        return false;
    const int jahr = book->getSteuerjahr();
    // Each year is summed from its first to its last day, both taken from the book's tax year
    // rather than today's date.
    const EurGewinn::Summen jetzt = UStVAZeitraum::summen(book, QDate(jahr, 1, 1), QDate(jahr, 12, 31));
    const EurGewinn::Summen vorher = UStVAZeitraum::summen(book, QDate(jahr - 1, 1, 1), QDate(jahr - 1, 12, 31));
    auto set = [record](const char* name, const DatenTyp& v) {
        record->getVar(QLatin1String(name), QString(), true)->setValue(v);
    };
    auto euro = [](qint64 cents) { return DatenTyp(EuroType::fromCents(cents)); };
    set("vv_Jahr", DatenTyp(jahr));
    set("vv_Vorjahr", DatenTyp(jahr - 1));
    set("vv_Einnahmen", euro(jetzt.einnahmen()));
    set("vv_EinnahmenVorjahr", euro(vorher.einnahmen()));
    set("vv_Ausgaben", euro(jetzt.ausgaben));
    set("vv_AusgabenVorjahr", euro(vorher.ausgaben));
    set("vv_Vorsteuer", euro(jetzt.vorsteuer));
    set("vv_VorsteuerVorjahr", euro(vorher.vorsteuer));
    set("vv_Gewinn", euro(jetzt.gewinn()));
    set("vv_GewinnVorjahr", euro(vorher.gewinn()));
    set("vv_Veraenderung", euro(jetzt.gewinn() - vorher.gewinn()));
    record->SetSichernNoetig();
    return true;
}

} // namespace EurVorjahr

int kx_eurSaldoVortragAssi(int kind)
{
    // Other kinds leave before anything is looked up or shown.
    if (kind != 2)
        return 0;
    const ProjektIndex slot = ProjektIndex::activeIndex();
    KontoGlobal* book = GetKontoGlobal(slot);
    Steuer* steuer = GetSteuerPtr(slot);
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    // Tested before the question, so the user is not asked about a comparison that has no data.
    if (!book || !steuer)
        return 0;
    const int jahr = book->getSteuerjahr();
    kltMessageQuestion ask(parent,
                           QStringLiteral("Die Summen der Buchungen %1 werden denen des Vorjahres %2 gegenübergestellt. "
                                          "Möchten Sie den Vorjahresvergleich erstellen?")
                               .arg(jahr)
                               .arg(jahr - 1),
                           false, QStringLiteral("Vorjahresvergleich"));
    // Declining returns 0 just as a failure does; 1 is returned only once the record has been
    // written.
    if (!ask.isYes())
        return 0;
    if (!EurVorjahr::vergleichen(steuer, book)) {
        kltMessageError(parent, QStringLiteral("Der Vorjahresvergleich konnte nicht erstellt werden."), false,
                        QStringLiteral("Vorjahresvergleich"));
        return 0;
    }
    return 1;
}
