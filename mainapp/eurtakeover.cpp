#include "eurtakeover.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/datenbase.h>
#include <platform/core/varlist.h>
#include <platform/system/log.h>

namespace EurTakeover {

namespace {

// What an account stands for in the forms.
enum class Kind { Erloese19, Erloese7, EuLieferung, Vorsteuer, Ausgabe, None };

// The accounts of the two charts the cash book books on (SKR03, SKR04).
Kind kindOf(const QString& chart, const QString& account)
{
    bool ok = false;
    const int n = account.toInt(&ok);
    if (!ok)
        return Kind::None;
    if (chart == QLatin1String("SKR04")) {
        if (n == 4400)
            return Kind::Erloese19;
        if (n == 4300)
            return Kind::Erloese7;
        if (n == 4125)
            return Kind::EuLieferung;
        if (n == 1406)
            return Kind::Vorsteuer;
        if (n >= 5000 && n <= 6999)
            return Kind::Ausgabe;
        return Kind::None;
    }
    if (n == 8400)
        return Kind::Erloese19;
    if (n == 8300)
        return Kind::Erloese7;
    if (n == 8125)
        return Kind::EuLieferung;
    if (n == 1576)
        return Kind::Vorsteuer;
    if (n >= 3000 && n <= 4999)
        return Kind::Ausgabe;
    return Kind::None;
}

struct Sums {
    qint64 erloese19 = 0;
    qint64 erloese7 = 0;
    qint64 euLieferung = 0;
    qint64 vorsteuer = 0;   // paid input tax, positive
    qint64 ausgaben = 0;    // expenses, positive
    qint64 einnahmen() const { return erloese19 + erloese7 + euLieferung; }
};

Sums sumsOf(KontoGlobal* book)
{
    Sums s;
    const QString chart = book->getKontenplanName().toUpper();
    const QMap<QString, EuroType> perAccount = book->kontenSummen();
    for (auto it = perAccount.constBegin(); it != perAccount.constEnd(); ++it) {
        const qint64 cents = it.value().cents();
        switch (kindOf(chart, it.key())) {
        case Kind::Erloese19: s.erloese19 += cents; break;
        case Kind::Erloese7: s.erloese7 += cents; break;
        case Kind::EuLieferung: s.euLieferung += cents; break;
        case Kind::Vorsteuer: s.vorsteuer -= cents; break;
        case Kind::Ausgabe: s.ausgaben -= cents; break;
        case Kind::None: break;
        }
    }
    return s;
}

} // namespace

QList<Line> linesFor(ProjektIndex slot, int cmd)
{
    QList<Line> out;
    KontoGlobal* book = GetKontoGlobal(slot);
    if (!book)
        return out;
    const Sums s = sumsOf(book);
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
        add("Gst_[M]\\Gst0001_", "gst_Gewinn", s.einnahmen() - s.ausgaben);
        break;
    case 1223:
        add("Kont_[M]\\Eur0001_", "eur_Betriebseinnahmen", s.einnahmen());
        add("Kont_[M]\\Eur0001_", "eur_Vorsteuer", s.vorsteuer);
        add("Kont_[M]\\Eur0001_", "eur_Betriebsausgaben", s.ausgaben);
        add("Kont_[M]\\Eur0001_", "eur_Gewinn", s.einnahmen() - s.ausgaben);
        break;
    default:
        break;
    }
    return out;
}

int UebernahmeUstGst(ProjektIndex slot, int cmd, int, bool)
{
    Steuer* steuer = GetSteuerPtr(slot);
    if (!steuer || !GetKontoGlobal(slot) || !((cmd >= 1219 && cmd <= 1223) || cmd == 1225))
        return -1;
    int n = 0;
    for (const Line& line : linesFor(slot, cmd)) {
        DatenBase* record = steuer->GetDB(line.record, true);
        Variable* v = record ? record->getVar(line.variable, QString(), true) : nullptr;
        if (!v) {
            kx_logError(QStringLiteral("Übernahme aus dem Kassenbuch: %1\\%2 nicht anlegbar").arg(line.record, line.variable));
            continue;
        }
        v->setValue(DatenTyp(EuroType::fromCents(line.cents)));
        ++n;
    }
    if (n > 0)
        steuer->SetSichernNoetig();
    return n;
}

} // namespace EurTakeover
