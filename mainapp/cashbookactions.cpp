/*
 * Carries out the user's cash book commands that lock bookings: after a VAT advance return, up to
 * the last finished month, or with the closing of the year. Each of them takes its year from the
 * book, compares or asks first, lets the book do the change and shows the book's own error text if
 * that fails. The small text functions word the results of taking values into a form. The template
 * calls work without a book argument and look up the active case's book themselves.
 */
#include "cashbookactions.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/datehelper.h>
#include <platform/core/projektindex.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

namespace CashBookActions {

namespace {

const QString LockTitle = QStringLiteral("Festschreiben der Buchungen erforderlich");
// Shared by both messages of festschreibenNachUstVA, the request to lock by hand and the report
// that it was done. It consists of complete paragraphs, so further ones can be joined before and
// after it.
const QString GoBD = QStringLiteral(
    "<p>Auch Einnahmen-Überschuss-Rechner müssen sich an allgemeine Regeln der Buchführung halten. Diese Regeln "
    "(GoBD) sehen Folgendes vor:</p><p>Sämtliche Buchungen sind möglichst zeitnah festzuschreiben, so dass sie nicht "
    "mehr gelöscht oder überschrieben werden können.</p>");

} // namespace

// Returns the date up to which bookings are locked afterwards. That is the new end on success and
// the previous date if it already reached that far or the book refused; a bad date means that
// nothing was attempted or, after a refusal, that no lock existed before.
zDate festschreibenNachUstVA(QWidget* parent, KontoGlobal* book, int monat, int quartal, bool modeVa)
{
    // This mode only tells the user to lock the bookings. It comes before the checks, so it needs
    // neither a book nor a valid period.
    if (modeVa) {
        kltMessageHinweis(parent,
                          QStringLiteral("<p>Falls die gerade übermittelte Umsatzsteuer-Voranmeldung auf Buchungen "
                                         "beruht, die im Programm-Modul $TR(Einnahmen-Überschuss-Rechnung) erfasst "
                                         "wurden, beachten Sie bitte Folgendes:</p>")
                              + GoBD
                              + QStringLiteral("<p>Bitte schreiben Sie deshalb alle Buchungen im Programm-Modul "
                                               "$TR(Einnahmen-Überschuss-Rechnung) bis zum Ende dieses "
                                               "Umsatzsteuer-Voranmeldungszeitraums fest.</p>"),
                          false, LockTitle);
        return zDate::badDate();
    }
    // A period out of range would make a bad date: nothing is locked.
    if (quartal < 0 || quartal > 4 || (quartal == 0 && (monat < 1 || monat > 12))) {
        // A quarter from 1 to 4 takes precedence and the month is then ignored; only with quarter
        // 0 must the month lie between 1 and 12.
        kx_logError(QStringLiteral("festschreibungsdatumSetzenNachUstVA: ungültiger Zeitraum (Monat %1, Quartal %2)")
                        .arg(monat)
                        .arg(quartal));
        return zDate::badDate();
    }
    if (!book) {
        kx_logError(QStringLiteral("festschreibungsdatumSetzenNachUstVA: kein Kassenbuch im Fall"));
        return zDate::badDate();
    }
    // The lock reaches to the end of the period: quarter 2 gives month 6 and so 30 June. The day
    // is taken from the calendar, which gives February 28 or 29 depending on the year.
    const int lastMonth = quartal > 0 ? 3 * quartal : monat;
    const int year = book->getSteuerjahr();
    const zDate end = DateHelper::fromDMYtoDate(QDate(year, lastMonth, 1).daysInMonth(), lastMonth, year);
    const zDate current = book->getFestgeschriebenBis();
    // The date only ever moves forward. Sending the return for March again when June is already
    // locked leaves June in place.
    if (current.isBadDate() || end > current) {
        if (!book->setFestgeschriebenBis(end, nullptr, true)) {
            kltMessageError(parent,
                            QStringLiteral("Die Buchungen konnten nicht festgeschrieben werden:<br/>%1")
                                .arg(book->lastError().toHtmlEscaped()),
                            false, LockTitle);
            return current;
        }
        kltMessageHinweis(parent,
                          GoBD + QStringLiteral("<p>Daher sind jetzt alle Buchungen bis einschließlich ")
                              + end.getString(QStringLiteral("dd.mm.yyyy"))
                              + QStringLiteral(" festgeschrieben.</p><p>Falls Sie eine Buchung im "
                                               "Festschreibungszeitraum ändern, wird diese mittels Gegenbuchung "
                                               "storniert und eine neue Buchung angelegt. Damit werden alle "
                                               "Änderungen protokolliert und den Anforderungen ordnungsgemäßer "
                                               "Buchführung entsprochen.</p>"),
                          false, LockTitle);
        return end;
    }
    return current;
}

// The rest must bring its own leading blank: 3 and " Buchungen gelöscht." give "Es wurden 3
// Buchungen gelöscht." Zero and negative counts give an empty string.
QString countText(int n, const QString& singular, const QString& pluralRest)
{
    if (n == 1)
        return singular;
    if (n > 1)
        return QStringLiteral("Es wurden ") + QString::number(n) + pluralRest;
    return QString();
}

// The names carry their article in the accusative because uebernahmeText puts them after "in". An
// unknown command still yields a usable sentence through the general wording.
QString formName(int cmd)
{
    switch (cmd) {
    case 1219:
        return QStringLiteral("die Zusammenfassende Meldung");
    case 1220:
    case 1225:
        return QStringLiteral("die Umsatzsteuer-Voranmeldung");
    case 1221:
        return QStringLiteral("die Umsatzsteuererklärung");
    case 1222:
        return QStringLiteral("die Gewerbesteuererklärung");
    case 1223:
        return QStringLiteral("die Einnahmen-Überschuss-Rechnung");
    default:
        return QStringLiteral("das Formular");
    }
}

// Unlike countText this has a sentence for zero, so the user learns that nothing was taken; only a
// negative count gives an empty string.
QString uebernahmeText(int cmd, int n)
{
    const QString form = formName(cmd);
    if (n == 0)
        return QStringLiteral("Es wurden keine Werte in %1 übernommen.").arg(form);
    if (n == 1)
        return QStringLiteral("Es wurde ein Wert in %1 übernommen.").arg(form);
    if (n > 1)
        return QStringLiteral("Es wurden %1 Werte in %2 übernommen.").arg(n).arg(form);
    return QString();
}

// Works as a switch: it closes an open year and reopens a closed one, each after a question. It
// returns 1 only if the year is closed at the end, so 0 stands for a missing book, a "no", a
// failure and also a successful reopening.
int eurJahresabschluss(QWidget* parent, KontoGlobal* book)
{
    if (!book) {
        kltMessageError(parent, QStringLiteral("Dieser Fall hat kein Kassenbuch."), false,
                        QStringLiteral("Jahresabschluss"));
        return 0;
    }
    const int year = book->getSteuerjahr();
    if (book->isJahresabschluss()) {
        kltMessageQuestion ask(parent,
                               QStringLiteral("Der Jahresabschluss %1 ist bereits durchgeführt. Möchten Sie ihn "
                                              "zurücknehmen? Die Buchungen bleiben festgeschrieben.")
                                   .arg(year),
                               false, QStringLiteral("Jahresabschluss"));
        if (!ask.isYes())
            return 0;
    } else {
        kltMessageQuestion ask(parent,
                               QStringLiteral("Möchten Sie den Jahresabschluss %1 durchführen? Danach sind alle "
                                              "Buchungen des Jahres festgeschrieben und lassen sich nur noch durch "
                                              "Gegenbuchungen ändern.")
                                   .arg(year),
                               false, QStringLiteral("Jahresabschluss"));
        if (!ask.isYes())
            return 0;
    }
    // A result of 0 means the book refused. Its error text is escaped because the message itself
    // contains markup.
    if (book->toggleJahresabschluss() == 0) {
        kltMessageError(parent,
                        QStringLiteral("Der Jahresabschluss konnte nicht geändert werden:<br/>%1")
                            .arg(book->lastError().toHtmlEscaped()),
                        false, QStringLiteral("Jahresabschluss"));
        return 0;
    }
    // The state is read again after the switch, since the same path serves closing and reopening.
    return book->isJahresabschluss() ? 1 : 0;
}

// Returns 1 only if this call locked something; "already locked" and "no finished month" also give
// 0, each with its own hint.
int eurFestschreibung(QWidget* parent, KontoGlobal* book)
{
    const QString title = QStringLiteral("Buchungen festschreiben");
    if (!book) {
        kltMessageError(parent, QStringLiteral("Dieser Fall hat kein Kassenbuch."), false, title);
        return 0;
    }
    const int year = book->getSteuerjahr();
    const QDate today = DateHelper::today().toQDate();
    // The day before the first of this month, so the running month is never locked: on 15 March
    // this is the last day of February, in January it is 31 December of the year before.
    QDate last = QDate(today.year(), today.month(), 1).addDays(-1);
    // For a book of a past year the date is cut back to that year's 31 December. For a book of the
    // running year opened in January it falls before 1 January, and the next check ends the call.
    if (last > QDate(year, 12, 31))
        last = QDate(year, 12, 31);
    if (last < QDate(year, 1, 1)) {
        kltMessageHinweis(parent, QStringLiteral("Im Jahr %1 ist noch kein Monat abgeschlossen.").arg(year), false,
                          title);
        return 0;
    }
    const zDate current = book->getFestgeschriebenBis();
    // The date is checked for validity first, because a book without any lock has none to compare.
    // An equal date counts as done.
    if (current.isValid() && current >= zDate(last)) {
        kltMessageHinweis(parent,
                          QStringLiteral("Alle Buchungen bis einschließlich %1 sind bereits festgeschrieben.")
                              .arg(current.getString()),
                          false, title);
        return 0;
    }
    kltMessageQuestion ask(parent,
                           QStringLiteral("Sollen alle Buchungen bis einschließlich %1 festgeschrieben werden? "
                                          "Festgeschriebene Buchungen lassen sich nur noch durch eine Gegenbuchung "
                                          "ändern.")
                               .arg(zDate(last).getString()),
                           false, title);
    if (!ask.isYes())
        return 0;
    if (!book->setFestgeschriebenBis(zDate(last), nullptr, true)) {
        kltMessageError(parent,
                        QStringLiteral("Die Buchungen konnten nicht festgeschrieben werden:<br/>%1")
                            .arg(book->lastError().toHtmlEscaped()),
                        false, title);
        return 0;
    }
    return 1;
}

// The book is looked up at each call, so the result follows the case that is active at that
// moment. Without one the count is 0, the same as when the book reports none.
int TemplateStore::refillBuchungsvorlagen()
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    return book ? book->refillBuchungsvorlagen() : 0;
}

int TemplateStore::deleteBuchungsvorlagen()
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    return book ? book->deleteBuchungsvorlagen() : 0;
}

// An empty name is also what callers get when no case is open.
QString TemplateStore::getKontenplanName() const
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    return book ? book->getKontenplanName() : QString();
}

} // namespace CashBookActions
