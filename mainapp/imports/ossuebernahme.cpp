/*
 * Replaces one quarter's lines in the declaration by lines computed from the cash book. The dialog
 * function proposes a quarter, lets the user choose and computes the lines once, to stop at an
 * empty quarter and to word the summary; uebernehmen computes them again and rewrites the numbered
 * records. Calling uebernehmen directly for a quarter without sales therefore removes its former
 * lines and answers 0.
 */
#include <mainapp/imports/ossuebernahme.h>

#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/ossmeldung.h>
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <memory>
#include <vector>

namespace OssUebernahme {

// A single record is addressed by appending its number in braces, as in Va_[M]\Va0050_{3}.
const char* const RecordPath = "Va_[M]\\Va0050_";
const char* const DialogPath = "VA[M]\\VA0050";

namespace {

const QString Title = QStringLiteral("One-Stop-Shop-Erklärung");

int intOf(const DatenBase* record, const char* name)
{
    const Variable* v = record->getVar(QLatin1String(name));
    // A missing variable counts as 0. No valid quarter is 0, so a record without one is never
    // taken for the quarter being replaced.
    return v ? v->toInt() : 0;
}

} // namespace

int uebernehmen(Steuer* steuer, KontoGlobal* book, int quartal)
{
    if (!steuer || !book || quartal < 1 || quartal > 4)
        return -1;
    const int jahr = book->getSteuerjahr();
    const QList<OssMeldung::Zeile> zeilen =
        OssMeldung::zeilen(book, OssMeldung::quartalsbeginn(jahr, quartal), OssMeldung::quartalsende(jahr, quartal));
    DatenBase* parent = steuer->GetDB(QStringLiteral("Va_[M]"), true);
    if (!parent)
        return -1;
    // The lines of the other quarters keep everything they hold and are
    // numbered again from 1, the quarter's new lines follow.
    std::vector<std::unique_ptr<Varlist>> kept;
    // Every record is taken out first, so that renumbering cannot meet a number still in use. A
    // record of the replaced quarter is destroyed at the end of its pass, when taken goes out of
    // scope.
    for (DatenBase* record : kxFormPaths::instancesOf(steuer, QLatin1String(RecordPath), kxRepeat::Instance)) {
        const bool replaced = intOf(record, "oss_Jahr") == jahr && intOf(record, "oss_Quartal") == quartal;
        std::unique_ptr<Varlist> taken = parent->takeChild(record);
        if (!replaced)
            kept.push_back(std::move(taken));
    }
    // n runs on through both loops. With records 1 (quarter 1), 2 and 3 (quarter 2) and 4 (quarter
    // 3), taking over two lines for quarter 2 keeps 1, turns 4 into 2 and writes the new lines as
    // 3 and 4.
    int n = 0;
    for (std::unique_ptr<Varlist>& record : kept) {
        DataPathSegment key = record->key();
        key.nummer = ++n;
        record->setKey(key);
        parent->addChild(std::move(record));
    }
    for (const OssMeldung::Zeile& z : zeilen) {
        DatenBase* record = steuer->GetDB(QStringLiteral("%1{%2}").arg(QLatin1String(RecordPath)).arg(++n), true);
        if (!record)
            return -1;
        // Amounts arrive in cents and the rate in hundredths: a satz of 2150 is stored as 21.5,
        // since the divisor 100.0 keeps the fraction.
        auto set = [record](const char* name, const DatenTyp& v) {
            record->getVar(QLatin1String(name), QString(), true)->setValue(v);
        };
        set("oss_Jahr", DatenTyp(jahr));
        set("oss_Quartal", DatenTyp(quartal));
        set("oss_Land", DatenTyp(z.land));
        set("oss_Satz", DatenTyp(z.satz / 100.0));
        set("oss_Bemessungsgrundlage", DatenTyp(EuroType::fromCents(z.bemessungsgrundlage)));
        set("oss_Steuer", DatenTyp(EuroType::fromCents(z.steuer)));
    }
    parent->SetSichernNoetig();
    return zeilen.size();
}

} // namespace OssUebernahme

bool kx_uebernahmeFuerMOSSErklaerungGUI()
{
    namespace Interaction = KltServices::Interaction;
    const ProjektIndex slot = ProjektIndex::activeIndex();
    KontoGlobal* book = GetKontoGlobal(slot);
    Steuer* steuer = GetSteuerPtr(slot);
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    if (!book || !steuer) {
        kltMessageHinweis(parent,
                          QStringLiteral("Dieser Fall führt kein Kassenbuch, aus dem Umsätze übernommen werden können."),
                          false, OssUebernahme::Title);
        return false;
    }
    const int jahr = book->getSteuerjahr();
    // The quarter of the year's last such sale is proposed.
    int last = 0;
    // Integer division turns the month into its quarter: March gives 5 / 3 = 1, April 6 / 3 = 2,
    // December 14 / 3 = 4. Without such a sale last stays 0, and the first quarter is proposed.
    for (const KontoBuchung& b : book->buchungen(QDate(jahr, 1, 1), QDate(jahr, 12, 31)))
        if (!b.euLand.isEmpty())
            last = qMax(last, (b.datum.month() + 2) / 3);
    QStringList quartale;
    for (int q = 1; q <= 4; ++q)
        quartale << QStringLiteral("%1. Quartal %2").arg(q).arg(jahr);
    bool ok = false;
    const QString chosen = Interaction::getItem(
        parent, OssUebernahme::Title,
        QStringLiteral("Aus den Buchungen welches Quartals sollen die Umsätze an Privatpersonen in anderen "
                       "EU-Mitgliedstaaten übernommen werden?"),
        quartale, qMax(0, last - 1), &ok);
    // indexOf answers -1 for a text that is not in the list, which becomes quarter 0 and is
    // rejected below.
    const int quartal = quartale.indexOf(chosen) + 1;
    if (!ok || quartal < 1)
        return false;
    const QList<OssMeldung::Zeile> zeilen =
        OssMeldung::zeilen(book, OssMeldung::quartalsbeginn(jahr, quartal), OssMeldung::quartalsende(jahr, quartal));
    // Stops before uebernehmen, so an empty quarter leaves its former lines in the declaration.
    if (zeilen.isEmpty()) {
        kltMessageHinweis(parent,
                          QStringLiteral("Im %1 gibt es keine Buchungen von Umsätzen, die in einem anderen EU-Mitgliedstaat "
                                         "steuerpflichtig sind. Es wurde nichts übernommen.")
                              .arg(chosen),
                          false, OssUebernahme::Title);
        return false;
    }
    const int n = OssUebernahme::uebernehmen(steuer, book, quartal);
    if (n < 0) {
        kltMessageError(parent, QStringLiteral("Die Umsätze konnten nicht in die Erklärung übernommen werden."), false,
                        OssUebernahme::Title);
        return false;
    }
    // The tax is summed in whole cents and converted once at the end; a state with several lines
    // is named once.
    qint64 steuerSumme = 0;
    QStringList staaten;
    for (const OssMeldung::Zeile& z : zeilen) {
        steuerSumme += z.steuer;
        const QString name = OssMeldung::landName(z.land);
        if (!staaten.contains(name))
            staaten << name;
    }
    kltMessageHinweis(parent,
                      (n == 1 ? QStringLiteral("Es wurde eine Zeile für das %1 übernommen (%2).").arg(chosen, staaten.join(QStringLiteral(", ")))
                              : QStringLiteral("Es wurden %1 Zeilen für das %2 übernommen (%3).")
                                    .arg(n)
                                    .arg(chosen, staaten.join(QStringLiteral(", "))))
                          + QStringLiteral(" Umsatzsteuer insgesamt: %1.").arg(moneyText(EuroType::fromCents(steuerSumme))),
                      false, OssUebernahme::Title);
    return true;
}
