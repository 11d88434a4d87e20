#include "rechnungsbuch.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/datenbase.h>
#include <platform/core/varlist.h>
#include <platform/gui/viewers.h>
#include <platform/services/message.h>

namespace Rechnungsbuch {

namespace {

const QString RecordPath = QStringLiteral("Kont_[M]\\Rebu0001_");
const QString Titel = QStringLiteral("Rechnungen verbuchen");

QString text(const DatenBase* r, const char* name)
{
    const Variable* v = r->getVar(QLatin1String(name));
    return v ? v->toQString().trimmed() : QString();
}

QDate bezahlt(const DatenBase* r)
{
    const Variable* v = r->getVar(QStringLiteral("re_Bezahlt"));
    return v && v->isNotEmptyValue() ? v->toZDate().toQDate() : QDate();
}

bool isOffen(const DatenBase* r)
{
    const Variable* b = r->getVar(QStringLiteral("re_Betrag"));
    const Variable* id = r->getVar(QStringLiteral("re_BuchungID"));
    return bezahlt(r).isValid() && b && b->isNotEmptyValue() && !(id && id->toInt() > 0);
}

QList<DatenBase*> rechnungen(Steuer* steuer)
{
    return steuer ? kxFormPaths::instancesOf(steuer, RecordPath, kxRepeat::Instance) : QList<DatenBase*>{};
}

} // namespace

int offene(Steuer* steuer)
{
    int n = 0;
    for (const DatenBase* r : rechnungen(steuer))
        n += isOffen(r) ? 1 : 0;
    return n;
}

int verbuchen(Steuer* steuer, KontoGlobal* book, QStringList* refused)
{
    if (!book)
        return 0;
    const bool skr04 = book->getKontenplanName().compare(QLatin1String("SKR04"), Qt::CaseInsensitive) == 0;
    int n = 0;
    for (DatenBase* r : rechnungen(steuer)) {
        if (!isOffen(r))
            continue;
        KontoBuchung b;
        b.datum = bezahlt(r);
        b.betrag = r->getVar(QStringLiteral("re_Betrag"))->toEuro();
        b.konto = text(r, "re_Konto").isEmpty() ? (skr04 ? QStringLiteral("4400") : QStringLiteral("8400")) : text(r, "re_Konto");
        b.gegenkonto = skr04 ? QStringLiteral("1800") : QStringLiteral("1200");
        b.text = QStringLiteral("Rechnung %1, %2").arg(text(r, "re_Nummer"), text(r, "re_Kunde"));
        const int id = book->addBuchung(b);
        if (id <= 0) {
            if (refused)
                *refused << QStringLiteral("Rechnung %1: %2").arg(text(r, "re_Nummer"), book->lastError());
            continue;
        }
        r->getVar(QStringLiteral("re_BuchungID"), QString(), true)->setValue(DatenTyp(id));
        r->SetSichernNoetig();
        ++n;
    }
    return n;
}

int assistent(QWidget* parent, Steuer* steuer, KontoGlobal* book)
{
    const int offen = offene(steuer);
    if (!book || offen == 0) {
        kltMessageHinweis(parent, QStringLiteral("Es sind keine bezahlten Rechnungen zu verbuchen."), false, Titel);
        return 0;
    }
    kltMessageQuestion ask(parent,
                           offen == 1 ? QStringLiteral("Eine bezahlte Rechnung ist noch nicht gebucht. Jetzt verbuchen?")
                                      : QStringLiteral("%1 bezahlte Rechnungen sind noch nicht gebucht. Jetzt verbuchen?").arg(offen),
                           false, Titel);
    if (!ask.isYes())
        return 0;
    QStringList refused;
    const int n = verbuchen(steuer, book, &refused);
    QString meldung = n == 1 ? QStringLiteral("Es wurde eine Rechnung verbucht.")
                             : QStringLiteral("Es wurden %1 Rechnungen verbucht.").arg(n);
    if (!refused.isEmpty()) {
        QString items;
        for (const QString& r : refused)
            items += QStringLiteral("<li>%1</li>").arg(r.toHtmlEscaped());
        meldung += QStringLiteral("<p>Nicht verbucht:</p><ul>%1</ul>").arg(items);
    }
    kltMessageHinweis(parent, meldung, false, Titel);
    return n > 0 ? 1 : 0;
}

} // namespace Rechnungsbuch
