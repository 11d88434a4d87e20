/*
 * Carries out the user's cash book actions: locking bookings, closing and reopening a year,
 * entering opening balances, exporting, importing and booking turnovers. runCashBookCommand maps a
 * command id to one of these functions. Such a function typically checks that there is a book,
 * tests what could rule the action out, asks the user, calls the KontoGlobal and reports the
 * outcome. No state is kept here: the book holds it, including the lastError text read after a
 * refusal. Callers pass the book in, except for TemplateStore, which looks up that of the active
 * project.
 */
#include <mainapp/cashbook/cashbookactions.h>

#include <mainapp/cashbook/cashbookreview.h>
#include <mainapp/commands/commandids.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/datehelper.h>
#include <platform/core/eurotype.h>
#include <platform/core/projektindex.h>
#include <platform/imports/eurlines.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace CashBookActions {

namespace {

const QString LockTitle = QStringLiteral("Festschreiben der Buchungen erforderlich");
// Complete HTML paragraphs, so the text can stand before or between other paragraphs in the hint,
// the question and the confirmation of festschreibenNachUstVA.
const QString GoBD = QStringLiteral(
    "<p>Auch Einnahmen-Überschuss-Rechner müssen sich an allgemeine Regeln der Buchführung halten. Diese Regeln "
    "(GoBD) sehen Folgendes vor:</p><p>Sämtliche Buchungen sind möglichst zeitnah festzuschreiben, so dass sie nicht "
    "mehr gelöscht oder überschrieben werden können.</p>");

} // namespace

// Offers to lock the bookings up to the end of a VAT return period and returns the lock date that
// then holds. A bad date comes back for the mere hint, an invalid period or a missing book. If the
// user declines or the book refuses, the previous lock date comes back, which is itself a bad date
// when nothing was locked before.
zDate festschreibenNachUstVA(QWidget* parent, KontoGlobal* book, int monat, int quartal, bool modeVa)
{
    // In this mode the user only gets a reminder. The branch comes before the checks of period and
    // book, so it works without either.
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
        kx_logError(QStringLiteral("festschreibungsdatumSetzenNachUstVA: ungültiger Zeitraum (Monat %1, Quartal %2)")
                        .arg(monat)
                        .arg(quartal));
        return zDate::badDate();
    }
    if (!book) {
        kx_logError(QStringLiteral("festschreibungsdatumSetzenNachUstVA: kein Kassenbuch im Fall"));
        return zDate::badDate();
    }
    // Quarter 2 gives month 6 and so 30 June as the end; month 2 with quarter 0 gives 28 February,
    // or the 29th in a leap year.
    const int lastMonth = quartal > 0 ? 3 * quartal : monat;
    const int year = book->getSteuerjahr();
    const zDate end = DateHelper::fromDMYtoDate(QDate(year, lastMonth, 1).daysInMonth(), lastMonth, year);
    const zDate current = book->getFestgeschriebenBis();
    // The lock date only ever moves forward here. With a lock up to 30 June, a return for May asks
    // nothing and falls through to return 30 June.
    if (current.isBadDate() || end > current) {
        // Locked bookings change only by reversal: the user decides.
        const QString day = end.getString(QStringLiteral("dd.mm.yyyy"));
        if (KltServices::Message::yesNoQuestion(
                parent, LockTitle,
                GoBD + QStringLiteral("<p>Sollen jetzt alle Buchungen bis einschließlich %1 festgeschrieben werden? "
                                      "Festgeschriebene Buchungen lassen sich danach nur noch durch eine Gegenbuchung "
                                      "ändern.</p>").arg(day),
                KLT::DialogButton::Yes)
            != KLT::DialogButton::Yes) {
            // Declining is not an error: the user learns where to lock the bookings later, and the
            // existing lock stays as it was.
            kltMessageHinweis(parent,
                              QStringLiteral("Die Buchungen wurden nicht festgeschrieben. Sie können sie jederzeit unter "
                                             "Bearbeiten > Buchungen festschreiben bis zum %1 festschreiben.").arg(day),
                              false, LockTitle);
            return current;
        }
        if (!book->setFestgeschriebenBis(end, nullptr, true)) {
            kltMessageError(parent,
                            QStringLiteral("Die Buchungen konnten nicht festgeschrieben werden:<br/>%1")
                                .arg(KltServices::literalText(book->lastError())),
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

// Builds a sentence for a count. The singular is passed as a whole sentence, while pluralRest
// follows the number directly and must therefore begin with a space: 3 and " Buchungen
// exportiert." give "Es wurden 3 Buchungen exportiert." Zero and negative counts give an empty
// string, so callers supply their own text for them.
QString countText(int n, const QString& singular, const QString& pluralRest)
{
    if (n == 1)
        return singular;
    if (n > 1)
        return QStringLiteral("Es wurden ") + QString::number(n) + pluralRest;
    return QString();
}

// Returns the form's name with its article in the accusative, ready to follow "in" in the
// sentences of uebernahmeText. An unknown command gets a neutral wording instead of an empty gap.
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

// Unlike countText, this has a sentence of its own for zero, because a transfer without values is
// a result worth telling. Only a negative n gives an empty string.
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

// Switches the year-end closing on or off, depending on its present state. The result is the state
// afterwards, not success: 1 when the year is now closed, 0 after a closing was taken back, and
// also 0 after a cancel or an error.
int eurJahresabschluss(QWidget* parent, KontoGlobal* book)
{
    if (!book) {
        kltMessageError(parent, QStringLiteral("Dieser Fall hat kein Kassenbuch."), false,
                        QStringLiteral("Jahresabschluss"));
        return 0;
    }
    const int year = book->getSteuerjahr();
    // One toggle serves both directions, so the question has to be chosen from the current state;
    // otherwise the user would agree to the opposite of what happens.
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
    // Zero from the toggle means that the book refused the change, and lastError then holds the
    // reason.
    if (book->toggleJahresabschluss() == 0) {
        kltMessageError(parent,
                        QStringLiteral("Der Jahresabschluss konnte nicht geändert werden:<br/>%1")
                            .arg(KltServices::literalText(book->lastError())),
                        false, QStringLiteral("Jahresabschluss"));
        return 0;
    }
    // The state is read again from the book, since the toggle may have gone either way.
    return book->isJahresabschluss() ? 1 : 0;
}

// Locks all months of the book's year that are already over, without letting the user pick a date.
// Returns 1 only when the lock date was really moved.
int eurFestschreibung(QWidget* parent, KontoGlobal* book)
{
    const QString title = QStringLiteral("Buchungen festschreiben");
    if (!book) {
        kltMessageError(parent, QStringLiteral("Dieser Fall hat kein Kassenbuch."), false, title);
        return 0;
    }
    const int year = book->getSteuerjahr();
    const QDate today = DateHelper::today().toQDate();
    // The day before the first of the current month is the end of the last full month: on 15 March
    // 2025 this gives 28 February 2025.
    QDate last = QDate(today.year(), today.month(), 1).addDays(-1);
    // For a past year the lock must not run beyond that year: a 2023 book opened in March 2025 is
    // locked up to 31 December 2023.
    if (last > QDate(year, 12, 31))
        last = QDate(year, 12, 31);
    // Happens in January of the book's own year, when the last full month is December of the year
    // before, and for a book of a future year.
    if (last < QDate(year, 1, 1)) {
        kltMessageHinweis(parent, QStringLiteral("Im Jahr %1 ist noch kein Monat abgeschlossen.").arg(year), false,
                          title);
        return 0;
    }
    const zDate current = book->getFestgeschriebenBis();
    // The validity test comes first because a book without any lock has no usable date to compare;
    // such a book goes on to the question.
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
                            .arg(KltServices::literalText(book->lastError())),
                        false, title);
        return 0;
    }
    return 1;
}

// The book is looked up again on each call, so the store follows a change of the active project
// and holds no pointer that could go stale. Without a book the result is 0.
int TemplateStore::refillBuchungsvorlagen()
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    return book ? book->refillBuchungsvorlagen() : 0;
}

// Acts on the book of the project active at the moment of the call, not on one fixed earlier; 0
// also stands for a missing book.
int TemplateStore::deleteBuchungsvorlagen()
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    return book ? book->deleteBuchungsvorlagen() : 0;
}

// An empty name is the answer when the active project has no book.
QString TemplateStore::getKontenplanName() const
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    return book ? book->getKontenplanName() : QString();
}

} // namespace CashBookActions

namespace CashBookActions {

namespace {

// Reads the book's error as it stands now, so call it right after the failed call and before using
// the book for anything else.
QString why(KontoGlobal* book)
{
    return KltServices::literalText(book->lastError());
}

// Guard for the commands below: true means there is no book and the user has been told, so the
// caller must return before it touches the pointer.
bool noBook(QWidget* parent, KontoGlobal* book, const QString& title)
{
    if (book)
        return false;
    kltMessageError(parent, QStringLiteral("Dieser Fall hat kein Kassenbuch. Bitte legen Sie zuerst eine "
                                           "Einnahmenüberschussrechnung an."),
                    false, title);
    return true;
}

} // namespace

// Saves the whole cash book to a file the user picks. Closing the file dialog yields an empty name
// and ends the action silently with 0.
int exportKasse(QWidget* parent, KontoGlobal* book)
{
    const QString title = QStringLiteral("Kassenbuch exportieren");
    if (noBook(parent, book, title))
        return 0;
    const QString file = KltServices::Interaction::getSaveFileName(
        parent, title, QStringLiteral("Kassenbuch %1.sqlite").arg(book->getSteuerjahr()),
        QStringLiteral("Kassenbuch (*.sqlite)"));
    if (file.isEmpty())
        return 0;
    if (!book->exportKasse(file)) {
        kltMessageError(parent, QStringLiteral("Das Kassenbuch wurde nicht exportiert:<br/>%1").arg(why(book)), false,
                        title);
        return 0;
    }
    // The path goes in last on purpose: chained arg calls also replace markers in text inserted
    // earlier, so a "%2" in a folder name would otherwise be taken for a placeholder.
    kltMessageHinweis(parent,
                      QStringLiteral("Das Kassenbuch %1 mit %2 Buchungen wurde in die Datei %3 exportiert.")
                          .arg(book->getSteuerjahr())
                          .arg(book->buchungen().size())
                          .arg(KltServices::literalText(QDir::toNativeSeparators(file))),
                      false, title);
    return 1;
}

// Replaces the whole book by the one in the file, in contrast to importKassenbuchungen, which adds
// bookings to the present one. Hence the question before the import, with the number of bookings
// about to be replaced.
int importKasse(QWidget* parent, KontoGlobal* book)
{
    const QString title = QStringLiteral("Kassenbuch importieren");
    if (noBook(parent, book, title))
        return 0;
    const QString file =
        KltServices::Interaction::getOpenFileName(parent, title, QString(), QStringLiteral("Kassenbuch (*.sqlite)"));
    if (file.isEmpty())
        return 0;
    kltMessageQuestion ask(parent,
                           QStringLiteral("Das Kassenbuch dieses Falls (%1 Buchungen) wird durch das Kassenbuch der "
                                          "Datei ersetzt. Möchten Sie fortfahren?")
                               .arg(book->buchungen().size()),
                           false, title);
    if (!ask.isYes())
        return 0;
    if (!book->importKasse(file)) {
        kltMessageError(parent,
                        QStringLiteral("Das Kassenbuch wurde nicht importiert; das bisherige bleibt unverändert:<br/>%1")
                            .arg(why(book)),
                        false, title);
        return 0;
    }
    // The count is fetched anew after the import and so describes the replaced book, not the one
    // named in the question.
    kltMessageHinweis(parent,
                      QStringLiteral("Das Kassenbuch wurde importiert. Es enthält %1 Buchungen.")
                          .arg(book->buchungen().size()),
                      false, title);
    return 1;
}

// Writes the bookings alone as CSV, while exportKasse hands over the whole book.
int exportKassenbuchungen(QWidget* parent, KontoGlobal* book)
{
    const QString title = QStringLiteral("Buchungen exportieren");
    if (noBook(parent, book, title))
        return 0;
    const QString file = KltServices::Interaction::getSaveFileName(
        parent, title, QStringLiteral("Buchungen %1.csv").arg(book->getSteuerjahr()),
        QStringLiteral("CSV-Datei (*.csv)"));
    if (file.isEmpty())
        return 0;
    // The one exchange format of the cash book's bookings, which the
    // imports read again without a loss (docs/formats.md).
    const QList<KontoBuchung> bookings = book->buchungen();
    // An empty list may mean an empty book or a failed read, and only lastError tells them apart.
    // The check stands before the file is opened, so a failed read cannot replace an existing
    // export with a bare header.
    if (!book->lastError().isEmpty()) {
        kltMessageError(parent, QStringLiteral("Die Buchungen wurden nicht exportiert:<br/>%1").arg(why(book)), false,
                        title);
        return 0;
    }
    QSaveFile out(file);
    const QByteArray bytes = KLT::EurLines::write(bookings);
    // QSaveFile writes to a temporary file and puts it in place of the target only on commit. The
    // order of the conditions matters: a failed open or a short write skips the commit, and an
    // existing file keeps its old content.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        kltMessageError(parent,
                        QStringLiteral("Die Buchungen wurden nicht exportiert:<br/>Die Datei %1 ließ sich nicht schreiben.")
                            .arg(KltServices::literalText(QDir::toNativeSeparators(file))),
                        false, title);
        return 0;
    }
    const int n = bookings.size();
    // For n = 0 countText returns nothing and the second part supplies the whole message. That
    // case still counts as success, because a file with the headings was written.
    kltMessageHinweis(parent,
                      countText(n, QStringLiteral("Es wurde eine Buchung exportiert."),
                                QStringLiteral(" Buchungen exportiert."))
                          + (n == 0 ? QStringLiteral("Das Kassenbuch enthält keine Buchungen; die Datei enthält nur "
                                                     "die Spaltenüberschriften.")
                                    : QString()),
                      false, title);
    return 1;
}

// Adds the bookings of a CSV file to the book. Returns 1 only if at least one was added; a file
// whose bookings are all present already gives 0 with a hint, not an error.
int importKassenbuchungen(QWidget* parent, KontoGlobal* book)
{
    const QString title = QStringLiteral("Buchungen importieren");
    if (noBook(parent, book, title))
        return 0;
    const QString file =
        KltServices::Interaction::getOpenFileName(parent, title, QString(), QStringLiteral("CSV-Datei (*.csv)"));
    if (file.isEmpty())
        return 0;
    // Files of the older form of this export ("Buchungsnummer;...") are
    // read as before; every other file as the exchange format.
    QByteArray head;
    {
        // Only the first line is needed, and at most 512 bytes of it, to tell the formats apart.
        // The inner block closes the file before it is read in full. If it cannot be opened, head
        // stays empty and the exchange format's reader gets the file and reports its own result.
        QFile in(file);
        if (in.open(QIODevice::ReadOnly))
            head = in.readLine(512);
    }
    // Both formats deliver their result in n, so the handling below is shared: negative for
    // failure, 0 for nothing new, otherwise the number of added bookings.
    int n = -1;
    if (head.startsWith("Buchungsnummer;")) {
        n = book->importKassenbuchungen(file);
    } else {
        // A file that cannot be parsed stops here, before the book is touched. The reason comes
        // from the reader, not from lastError of the book.
        const KLT::EurLinesResult read = KLT::EurLines::readFile(file);
        if (!read.ok()) {
            kltMessageError(parent,
                            QStringLiteral("Es wurden keine Buchungen importiert:<br/>%1")
                                .arg(KltServices::literalText(read.error)),
                            false, title);
            return 0;
        }
        n = book->addBuchungen(read.bookings, read.lines);
    }
    if (n < 0) {
        kltMessageError(parent, QStringLiteral("Es wurden keine Buchungen importiert:<br/>%1").arg(why(book)), false,
                        title);
        return 0;
    }
    if (n == 0) {
        kltMessageHinweis(parent,
                          QStringLiteral("Alle Buchungen der Datei stehen bereits im Kassenbuch; es wurde nichts "
                                         "hinzugefügt."),
                          false, title);
        return 0;
    }
    kltMessageHinweis(parent,
                      countText(n, QStringLiteral("Es wurde eine Buchung importiert."),
                                QStringLiteral(" Buchungen importiert.")),
                      false, title);
    return 1;
}

// Closes the year, and only closes it: unlike eurJahresabschluss it never takes a closing back,
// which is the task of kasseFreigeben.
int kassenabschluss(QWidget* parent, KontoGlobal* book)
{
    const QString title = QStringLiteral("Jahresabschluss");
    if (noBook(parent, book, title))
        return 0;
    const int year = book->getSteuerjahr();
    if (book->isJahresabschluss()) {
        kltMessageHinweis(parent, QStringLiteral("Der Jahresabschluss %1 ist bereits durchgeführt.").arg(year), false,
                          title);
        return 0;
    }
    // Turnovers not yet booked block the closing, since the year's bookings are locked afterwards
    // and the missing ones could no longer be entered in the normal way.
    const int waiting = book->countOffeneUmsaetze();
    if (waiting > 0) {
        kltMessageError(parent,
                        QStringLiteral("Der Jahresabschluss %1 ist noch nicht möglich: %2 noch nicht verbucht. Bitte "
                                       "verbuchen Sie zuerst alle Umsätze (Buchungshilfen, „Umsätze verbuchen“).")
                            .arg(year)
                            .arg(waiting == 1 ? QStringLiteral("ein Umsatz ist")
                                              : QStringLiteral("%1 Umsätze sind").arg(waiting)),
                        false, title);
        return 0;
    }
    kltMessageQuestion ask(parent,
                           QStringLiteral("Möchten Sie den Jahresabschluss %1 durchführen? Danach sind alle Buchungen "
                                          "des Jahres festgeschrieben und lassen sich nur noch durch Gegenbuchungen "
                                          "ändern. Die Endbestände von Kasse und Bank werden als Saldovorträge für "
                                          "%2 vorgemerkt.")
                               .arg(year)
                               .arg(year + 1),
                           false, title);
    if (!ask.isYes())
        return 0;
    // All checks and the user's consent lie before this call; the balances below are only read
    // once it has succeeded.
    if (!book->kassenabschluss()) {
        kltMessageError(parent, QStringLiteral("Der Jahresabschluss wurde nicht durchgeführt:<br/>%1").arg(why(book)),
                        false, title);
        return 0;
    }
    QStringList lines;
    const QMap<QString, EuroType> closing = book->schlusssalden();
    // The three values go into one arg call, which replaces all markers in a single pass, so a
    // percent sign in an account name does no harm. The name is escaped because the message is
    // HTML.
    for (auto it = closing.constBegin(); it != closing.constEnd(); ++it)
        lines << QStringLiteral("%1 %2: %3").arg(it.key(), book->kontoBezeichnung(it.key()).toHtmlEscaped(),
                                                 moneyText(it.value()));
    kltMessageHinweis(parent,
                      QStringLiteral("Der Jahresabschluss %1 ist durchgeführt. Alle Buchungen bis einschließlich "
                                     "31.12.%1 sind festgeschrieben.<br/><br/>Endbestände:<br/>%2")
                          .arg(year)
                          .arg(lines.join(QStringLiteral("<br/>"))),
                      false, title);
    return 1;
}

// Counterpart of kassenabschluss: takes the closing back. As the question tells the user, the lock
// on the bookings is a separate matter and stays.
int kasseFreigeben(QWidget* parent, KontoGlobal* book)
{
    const QString title = QStringLiteral("Jahresabschluss freigeben");
    if (noBook(parent, book, title))
        return 0;
    const int year = book->getSteuerjahr();
    // Without a closing there is nothing to undo, so the user gets a hint instead of a question.
    if (!book->isJahresabschluss()) {
        kltMessageHinweis(parent, QStringLiteral("Das Jahr %1 ist nicht abgeschlossen; es gibt nichts freizugeben.")
                                      .arg(year),
                          false, title);
        return 0;
    }
    kltMessageQuestion ask(parent,
                           QStringLiteral("Möchten Sie den Jahresabschluss %1 zurücknehmen? Die festgeschriebenen "
                                          "Buchungen bleiben festgeschrieben.")
                               .arg(year),
                           false, title);
    if (!ask.isYes())
        return 0;
    if (!book->kasseFreigeben()) {
        kltMessageError(parent, QStringLiteral("Der Jahresabschluss wurde nicht zurückgenommen:<br/>%1").arg(why(book)),
                        false, title);
        return 0;
    }
    kltMessageHinweis(parent, QStringLiteral("Der Jahresabschluss %1 ist zurückgenommen.").arg(year), false, title);
    return 1;
}

// Asks for the opening balances of the cash and bank accounts. Mode 1 offers both accounts for
// changing; any other mode offers only those without an entry yet. Returns 1 if at least one
// amount was stored and no later one failed.
int saldoVortraegeNachtragen(QWidget* parent, KontoGlobal* book, int mode)
{
    const QString title = QStringLiteral("Saldovorträge");
    if (noBook(parent, book, title))
        return 0;
    const int year = book->getSteuerjahr();
    // Opening balances count as of 1 January, so a lock that covers this one day already rules out
    // a change, even if the rest of the year is open.
    if (book->isJahresabschluss() || book->isFestgeschrieben(QDate(year, 1, 1))) {
        kltMessageHinweis(parent,
                          QStringLiteral("Die Buchungen des Jahres %1 sind festgeschrieben; die Saldovorträge lassen "
                                         "sich nicht mehr ändern.")
                              .arg(year),
                          false, title);
        return 0;
    }
    const QMap<QString, EuroType> current = book->saldovortraege();
    QStringList accounts;
    // The test is whether an entry exists, not its amount: a balance of 0.00 counts as entered. If
    // only the cash account has one, mode 0 asks for the bank alone and mode 1 for both.
    for (const QString& konto : {book->kasseKonto(), book->bankKonto()})
        if (mode == 1 || !current.contains(konto))
            accounts << konto;
    if (accounts.isEmpty()) {
        kltMessageHinweis(parent,
                          QStringLiteral("Für Kasse und Bank sind bereits Saldovorträge eingetragen. Über „Saldovorträge "
                                         "ändern“ können Sie sie ändern."),
                          false, title);
        return 0;
    }
    int changed = 0;
    for (const QString& konto : accounts) {
        bool ok = false;
        // The present balance is the default, or zero if there is none; 12345 cents appear as
        // 123.45. The separate ok flag is needed because 0 is a valid amount and could not signal
        // a cancel.
        const double value = KltServices::Interaction::getDouble(
            parent, title,
            QStringLiteral("Anfangsbestand zum 01.01.%1 auf dem Konto %2 %3 (Euro):")
                .arg(year)
                .arg(konto, book->kontoBezeichnung(konto)),
            double(current.value(konto, EuroType::fromCents(0)).cents()) / 100.0, -1e9, 1e9, 2, &ok);
        // Cancelling ends the questions but undoes nothing: an amount stored for the cash account
        // stays when the bank's question is cancelled, and the summary is still shown.
        if (!ok)
            break;
        // Rounding is needed because decimal amounts are not exact as double: 0.29 times 100 is
        // slightly below 29, and plain truncation would store 28 cents.
        if (!book->setSaldovortrag(konto, EuroType::fromCents(qRound64(value * 100.0)))) {
            kltMessageError(parent, QStringLiteral("Der Saldovortrag wurde nicht gespeichert:<br/>%1").arg(why(book)),
                            false, title);
            return 0;
        }
        // Counts stored amounts, so confirming the default unchanged counts too.
        ++changed;
    }
    if (changed == 0)
        return 0;
    QStringList lines;
    // Read again from the book, so the summary lists every opening balance it now holds, including
    // those not asked for.
    const QMap<QString, EuroType> now = book->saldovortraege();
    for (auto it = now.constBegin(); it != now.constEnd(); ++it)
        lines << QStringLiteral("%1 %2: %3").arg(it.key(), book->kontoBezeichnung(it.key()).toHtmlEscaped(),
                                                 moneyText(it.value()));
    kltMessageHinweis(parent,
                      QStringLiteral("Die Saldovorträge zum 01.01.%1:<br/>%2").arg(year).arg(lines.join(QStringLiteral("<br/>"))),
                      false, title);
    return 1;
}

// Lets the user book imported turnovers in a review dialog. Success is measured by what was booked
// there, not by how the dialog was closed.
int umsatzUebernahme(QWidget* parent, KontoGlobal* book)
{
    const QString title = QStringLiteral("Umsätze verbuchen");
    if (noBook(parent, book, title))
        return 0;
    const int waiting = book->countOffeneUmsaetze();
    // A negative count means that the turnovers could not be read; zero means that none are
    // waiting. Both end here, but with different texts.
    if (waiting <= 0) {
        kltMessageHinweis(parent,
                          waiting == 0 ? QStringLiteral("Es warten keine importierten Umsätze auf ihre Verbuchung.")
                                       : QStringLiteral("Die Umsätze sind nicht lesbar:<br/>%1").arg(why(book)),
                          false, title);
        return 0;
    }
    // The turnovers wait in the review list, each with its suggested account
    // and VAT key, until the user books them.
    CashBookReview review(book, parent);
    KltServices::Interaction::execDialog(&review);
    // Bookings made in the dialog count even if the user then leaves it early, so the number is
    // taken from the review and the dialog's own result is not used.
    const int n = review.booked();
    if (n <= 0)
        return 0;
    const int left = book->countOffeneUmsaetze();
    // With 5 turnovers waiting and 3 booked the message reads "Es wurden 3 Umsätze verbucht. 2
    // Umsätze warten noch auf ihre Verbuchung." The second sentence begins with a space for this
    // reason and is dropped when nothing is left.
    kltMessageHinweis(parent,
                      countText(n, QStringLiteral("Es wurde ein Umsatz verbucht."), QStringLiteral(" Umsätze verbucht."))
                          + (left == 1   ? QStringLiteral(" Ein Umsatz wartet noch auf seine Verbuchung.")
                             : left > 1 ? QStringLiteral(" %1 Umsätze warten noch auf ihre Verbuchung.").arg(left)
                                        : QString()),
                      false, title);
    return 1;
}

// Returns the result of the chosen action: 1 when it was carried out, 0 when it was cancelled,
// refused or had nothing to do. The book may be null, as the actions check it themselves.
int runCashBookCommand(QWidget* parent, KontoGlobal* book, int id)
{
    switch (id) {
    case 1213: return exportKasse(parent, book);
    case 1214: return importKasse(parent, book);
    case 1215: return exportKassenbuchungen(parent, book);
    case 1245: return importKassenbuchungen(parent, book);
    case 1248: return kassenabschluss(parent, book);
    case 1249: return kasseFreigeben(parent, book);
    // Two commands share one function: mode 0 fills in missing opening balances, mode 1 also
    // changes existing ones.
    case cmd::KassenbuchSaldoNachtragen: return saldoVortraegeNachtragen(parent, book, 0);
    case cmd::KassenbuchSaldoNachtragen1: return saldoVortraegeNachtragen(parent, book, 1);
    case 1260: return umsatzUebernahme(parent, book);
    // An id that is not handled here gives 0 without a message, so a caller cannot tell it from a
    // cancelled action.
    default: return 0;
    }
}

} // namespace CashBookActions
