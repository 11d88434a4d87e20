/*
 * Turns the bytes of a bank statement or QIF file into a StatementResult: bookings with their
 * accounts, or an error text and no bookings. The format is told from the content. For camt and
 * MT940 a first pass checks the text and notes the line of each booking, then AqBanking parses it,
 * and both are paired by position, so their counts must agree. QIF is parsed here without
 * AqBanking. The readers finish by numbering equal bookings; boxItems builds its ids from those
 * numbers, and records passes the bookings on as QIF records.
 */
#include "statementreader.h"

#include "bankcsvreader.h"
#include "bankverbindungen.h"
#include "bookingmatch.h"
#include "kximporttree.h"

#include <platform/imports/aqbanking/aqbankingimport.h>
#include <platform/system/lazymodule.h>
#include <platform/system/log.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <ktoblzcheck.h>

#include <memory>

namespace KLT {

namespace {

// Builds a fresh result, so bookings gathered before the error are dropped: a file is read
// completely or not at all. A line of 0 means the error concerns the whole file, and the text then
// gets no "Zeile" prefix.
StatementResult failed(const QString& format, int line, const QString& what)
{
    StatementResult r;
    r.format = format;
    r.line = line;
    r.error = line > 0 ? QStringLiteral("Zeile %1: %2").arg(line).arg(what) : what;
    return r;
}

// Numbers equal bookings of one file 1, 2, ... so that two equal card
// payments of a day stay two bookings, and the same file read again gives
// the same numbers.
void numberOccurrences(QList<StatementBooking>& bookings)
{
    QHash<QString, int> seen;
    // A key seen for the first time starts at 0 in the hash, so the increment gives it 1. The key
    // must be made of the same fields as in boxItems, and person and purpose must have their final
    // text before this runs.
    for (StatementBooking& b : bookings)
        b.occurrence = ++seen[bookingKey(b.account, b.date, b.cents, b.person, b.purpose.join(QLatin1Char(' ')))];
}

// Blank lines are dropped and the others trimmed, so an empty text gives an empty list rather than
// a list with one empty line.
QStringList purposeLines(const QString& text)
{
    QStringList lines;
    for (const QString& l : text.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    return lines;
}

// ---- AqBanking

using AqBooking = AqBankingBooking;

// Hands the bytes to the importer with the profile; false with error when
// AqBanking fails.
bool aqImport(const char* importer, const char* profile, const QByteArray& bytes, QList<AqBooking>& out,
              QString& error)
{
    // Looked up at the first call and kept for the life of the process. A null pointer is not an
    // error here; the switch below turns it into NotStarted.
    static QuonAqBankingImport* const import =
        LazyModule::function<QuonAqBankingImport>(QUON_AQBANKING_MODULE, QUON_AQBANKING_IMPORT);
    int code = 0;
    switch (import ? import(importer, profile, &bytes, StatementLimits::MaxBookings, &out, &code)
                   : AqBankingResult::NotStarted) {
    case AqBankingResult::Read:
        return true;
    case AqBankingResult::NotStarted: {
        // The static initialiser runs once per process, so the warning appears in the log a single
        // time although the error text is set at each failed call.
        static const bool logged = [] {
            kx_logWarning(QStringLiteral("AqBanking: Initialisierung fehlgeschlagen"));
            return true;
        }();
        Q_UNUSED(logged)
        error = QStringLiteral("Die Bibliothek AqBanking konnte nicht gestartet werden.");
        return false;
    }
    case AqBankingResult::Failed:
        error = QStringLiteral("AqBanking konnte die Datei nicht lesen (Fehler %1).").arg(code);
        return false;
    case AqBankingResult::TooMany:
        error = QStringLiteral("Die Datei enthält mehr als %1 Buchungen.").arg(StatementLimits::MaxBookings);
        return false;
    }
    return false;
}

// The id under which bookings and accounts find each other. An IBAN wins over bank code and number
// and is brought to one spelling: "de12 3456" becomes "DE123456". A number without a bank code is
// passed on with a leading slash, as "/4711". With nothing given the id is empty, and callers then
// list no account.
QString accountOf(const QString& iban, const QString& bankCode, const QString& number)
{
    if (!iban.isEmpty())
        return QString(iban).remove(QLatin1Char(' ')).toUpper();
    if (!bankCode.isEmpty() || !number.isEmpty())
        return normalizedAccountId(bankCode + QLatin1Char('/') + number);
    return QString();
}

// Keeps r.accounts free of duplicates, in the order of first appearance, so callers may call it
// again for each booking.
void addAccount(StatementResult& r, const QString& id)
{
    for (const BookingAccount& a : r.accounts)
        if (a.getID() == id)
            return;
    BookingAccount account(id);
    // "12345678/4711" splits into bank code and account number. An id without a slash lands in blz
    // as a whole and leaves konto empty; for an IBAN the call below then replaces both parts.
    QString blz = id.section(QLatin1Char('/'), 0, 0), konto = id.section(QLatin1Char('/'), 1);
    QString fromIban;
    if (KLT_Validate::getBLZundKontoFromIBAN(id, blz, fromIban))
        konto = fromIban;
    const QString bank = BankStatementReader::bankName(blz);
    account.setBank(bank);
    account.setKonto(konto);
    // Without a known bank the id itself serves as the name, which is how a plain QIF account name
    // stays readable.
    account.setName(bank.isEmpty() ? id : QStringLiteral("%1 (%2)").arg(bank, id));
    r.accounts << account;
}

// Copies what AqBanking read and adds what the first pass knows: the account and the line in the
// file. The occurrence is left for numberOccurrences, which needs the whole list.
StatementBooking bookingOf(const AqBooking& a, const QString& account, int line)
{
    StatementBooking b;
    b.account = account;
    b.date = a.date;
    b.valuta = a.valuta;
    b.cents = a.cents;
    b.person = a.person;
    b.iban = a.iban;
    b.purpose = purposeLines(a.purpose);
    b.line = line;
    return b;
}

// ---- MT940 details

// The subfields of a structured :86: field: ?20-?29 and ?60-?63 the
// purpose, ?32-?33 the counterpart's name. A subfield holds 27 characters
// at most: a full one goes on in the next without a blank (the bank broke
// the text there, inside a word as often as not), after a shorter one the
// text goes on after a blank.
struct Mt940Details {
    QString purpose, name;
};

// Puts the parts together by the 27 character rule: "RECHNUNG 12" and "MAI" become "RECHNUNG 12
// MAI", while a part of exactly 27 characters is followed directly by the next one. At the end
// simplified() also reduces runs of blanks inside the text to one.
QString joinSubfields(const QStringList& parts)
{
    QString text;
    for (int i = 0; i < parts.size(); ++i) {
        const QString& p = parts.at(i);
        text += p;
        if (i + 1 < parts.size() && p.size() < 27 && !p.endsWith(QLatin1Char(' ')))
            text += QLatin1Char(' ');
    }
    return text.simplified();
}

Mt940Details mt940Details(const QString& field)
{
    Mt940Details d;
    static const QRegularExpression subfield(QStringLiteral("\\?(\\d\\d)"));
    // A field without "?" is free text. The empty result tells readMt940 to keep the purpose and
    // name that AqBanking delivered.
    if (field.isEmpty() || !field.contains(QLatin1Char('?')))
        return d;
    QStringList purpose, name;
    QRegularExpressionMatchIterator it = subfield.globalMatch(field);
    QRegularExpressionMatch m = it.hasNext() ? it.next() : QRegularExpressionMatch();
    // Looks one marker ahead, because a value ends where the next marker starts or at the end of
    // the field. From "166?00LASTSCHRIFT?20MIETE MAI?32MEIER" come the purpose "MIETE MAI" and the
    // name "MEIER"; the text before the first marker and the subfield 00 are passed over.
    while (m.hasMatch()) {
        const int code = m.captured(1).toInt();
        const QRegularExpressionMatch next = it.hasNext() ? it.next() : QRegularExpressionMatch();
        const int end = next.hasMatch() ? next.capturedStart() : field.size();
        const QString value = field.mid(m.capturedEnd(), end - m.capturedEnd());
        if ((code >= 20 && code <= 29) || (code >= 60 && code <= 63))
            purpose << value;
        else if (code == 32 || code == 33)
            name << value;
        m = next;
    }
    // Joined before the search for tags, since a tag such as "SVWZ+" may itself be split between
    // two subfields.
    d.purpose = joinSubfields(purpose);
    // A SEPA purpose: the text after "SVWZ+" is the purpose proper, the
    // references around it are not.
    static const QRegularExpression tag(
        QStringLiteral("(EREF|KREF|MREF|CRED|DEBT|COAM|OAMT|SVWZ|ABWA|ABWE|IBAN|BIC)\\+"));
    const int svwz = d.purpose.indexOf(QLatin1String("SVWZ+"));
    // "EREF+4711 SVWZ+Miete Mai ABWA+Meier" is cut to "Miete Mai": five characters are skipped for
    // the tag, and the text ends at the next known tag.
    if (svwz >= 0) {
        QString text = d.purpose.mid(svwz + 5);
        const QRegularExpressionMatch next = tag.match(text);
        if (next.hasMatch())
            text.truncate(next.capturedStart());
        // If nothing stands behind the tag, the full text with its references is kept, so the
        // purpose does not become empty.
        if (!text.trimmed().isEmpty())
            d.purpose = text.simplified();
    }
    d.name = joinSubfields(name);
    return d;
}

// ---- camt.053

struct CamtEntry {
    // The texts of one Ntry element as they come. They are appended to, not assigned, because the
    // XML reader may deliver the text of one element in several pieces, and they are checked when
    // the element closes.
    int line = 0;
    QString amount, mark, status, bookingDate, valueDate;
};

// Only the first ten characters count, so a date with a time such as "2024-05-03T10:00:00" gives
// its day.
bool parseIsoDate(const QString& text, QDate& date)
{
    date = QDate::fromString(text.left(10), Qt::ISODate);
    return date.isValid();
}

// Reports the first problem found and leaves why untouched when the entry is in order. The amount
// must be unsigned, since the direction is given by the CRDT or DBIT mark. A missing booking date
// is replaced by the value date, but a booking date that is present and unreadable fails.
bool checkCamtEntry(const CamtEntry& e, QString& why)
{
    // The decimal sign is a dot: "12.5" and "12.34567" pass, "12,50" and "-5.00" do not.
    static const QRegularExpression amount(QStringLiteral("^\\d{1,15}(\\.\\d{1,5})?$"));
    QDate d;
    if (!amount.match(e.amount.trimmed()).hasMatch())
        why = QStringLiteral("Der Betrag \"%1\" der Buchung ist kein Betrag.").arg(e.amount.trimmed().left(40));
    else if (e.mark != QLatin1String("CRDT") && e.mark != QLatin1String("DBIT"))
        why = QStringLiteral("Die Buchung ist weder Gutschrift noch Lastschrift (CdtDbtInd \"%1\").")
                  .arg(e.mark.left(10));
    else if (!parseIsoDate(e.bookingDate.isEmpty() ? e.valueDate : e.bookingDate, d))
        why = QStringLiteral("Die Buchung hat kein gültiges Buchungsdatum.");
    else
        return true;
    return false;
}

} // namespace

StatementResult BankStatementReader::readCamt053(const QByteArray& bytes)
{
    const QString format = QStringLiteral("camt.053");
    if (bytes.size() > StatementLimits::MaxFileSize)
        return failed(format, 0, QStringLiteral("Die Datei ist größer als 32 MB."));

    // First pass: structure, limits and every entry checked; each statement
    // copied as the account report of camt.052 that AqBanking's importer
    // reads (the two messages share their statement content).
    QXmlStreamReader xml(bytes);
    // Names of the open elements, from the outside in. Its size is the depth the tests below rely
    // on: Document is 1, the message 2, Stmt or Rpt 3, Ntry and Acct 4, their children 5. So
    // path.at(3) is the element at depth 4.
    QStringList path;
    // Lists that belong together by index: reports, entryCounts and statementAccounts have one
    // element per statement, entryLines and entryBooked one per entry, counted on through all
    // statements.
    QList<QByteArray> reports;
    QList<int> entryCounts;
    QList<int> entryLines;
    QList<bool> entryBooked;
    QList<QString> statementAccounts;
    QByteArray report;
    // Set exactly while a statement is open, so it also tells whether the current element is to be
    // copied. It writes into report, which must not be touched until the writer is done.
    std::unique_ptr<QXmlStreamWriter> out;
    CamtEntry entry;
    bool inEntry = false;
    bool seenRoot = false;
    int entries = 0;
    QString iban, otherId;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        const int line = int(xml.lineNumber());
        // Declared entities can expand to much more text than the file holds, so the size limit
        // would no longer bound the work. Such a file is refused before its content is read.
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
            return failed(format, line, QStringLiteral("Die Datei enthält eine Dokumenttyp-Deklaration."));
        if (token == QXmlStreamReader::StartElement) {
            // The name comes without its namespace prefix, so files that write a prefix before the
            // element names are read like those that do not.
            const QString name = xml.name().toString();
            path << name;
            if (path.size() > StatementLimits::MaxXmlDepth)
                return failed(format, line, QStringLiteral("Die Datei ist zu tief verschachtelt."));
            // The two outer elements are only checked, not copied: each statement gets a Document
            // and a message element of its own when its writer is set up.
            if (path.size() == 1) {
                if (name != QLatin1String("Document"))
                    return failed(format, line, QStringLiteral("Die Datei ist kein Kontoauszug im Format camt.053."));
                continue;
            }
            if (path.size() == 2) {
                if (name != QLatin1String("BkToCstmrStmt") && name != QLatin1String("BkToCstmrAcctRpt"))
                    return failed(format, line, QStringLiteral("Die Datei ist kein Kontoauszug im Format camt.053."));
                seenRoot = true;
                continue;
            }
            // From here on a statement is written as a complete document of its own. The account
            // ids are cleared because they are collected per statement and must not carry over
            // from the one before.
            if (path.size() == 3 && (name == QLatin1String("Stmt") || name == QLatin1String("Rpt"))) {
                if (reports.size() >= StatementLimits::MaxStatements)
                    return failed(format, line, QStringLiteral("Die Datei enthält zu viele Kontoauszüge."));
                report.clear();
                out = std::make_unique<QXmlStreamWriter>(&report);
                out->writeStartDocument();
                // Written before any element is open, so the declaration goes to the Document
                // element that follows.
                out->writeDefaultNamespace(QStringLiteral("urn:iso:std:iso:20022:tech:xsd:camt.052.001.02"));
                out->writeStartElement(QStringLiteral("Document"));
                out->writeStartElement(QStringLiteral("BkToCstmrAcctRpt"));
                out->writeStartElement(QStringLiteral("Rpt"));
                entryCounts << 0;
                iban.clear();
                otherId.clear();
                continue;
            }
            // Outside a statement, as in the group header, there is no writer and the element is
            // dropped. Attributes must go along because camt keeps the currency of an amount in
            // one.
            if (out) {
                out->writeStartElement(name);
                out->writeAttributes(xml.attributes());
            }
            // The limit holds for the file as a whole: entries is not reset at a new statement.
            if (path.size() == 4 && name == QLatin1String("Ntry") && out) {
                if (++entries > StatementLimits::MaxBookings)
                    return failed(format, line,
                                  QStringLiteral("Die Datei enthält mehr als %1 Buchungen.")
                                      .arg(StatementLimits::MaxBookings));
                entry = CamtEntry();
                entry.line = line;
                inEntry = true;
            }
        } else if (token == QXmlStreamReader::Characters && !xml.isWhitespace()) {
            const QString text = xml.text().toString();
            if (out)
                out->writeCharacters(text);
            const int depth = path.size();
            const QString& name = path.isEmpty() ? QString() : path.last();
            // The fixed depth keeps apart elements of the same name: an Amt deeper inside the
            // entry, in the details of its transactions, must not be appended to the amount of the
            // entry.
            if (inEntry && depth == 5 && name == QLatin1String("Amt"))
                entry.amount += text;
            else if (inEntry && depth == 5 && name == QLatin1String("CdtDbtInd"))
                entry.mark += text.trimmed();
            else if (inEntry && depth == 5 && name == QLatin1String("Sts"))
                entry.status += text.trimmed();
            else if (inEntry && depth == 6 && path.at(4) == QLatin1String("BookgDt"))
                entry.bookingDate += text.trimmed();
            else if (inEntry && depth == 6 && path.at(4) == QLatin1String("ValDt"))
                entry.valueDate += text.trimmed();
            else if (inEntry && depth == 6 && path.at(4) == QLatin1String("Sts") && name == QLatin1String("Cd"))
                entry.status += text.trimmed();   // newer versions: Sts/Cd
            else if (depth == 6 && path.at(3) == QLatin1String("Acct") && name == QLatin1String("IBAN"))
                iban += text.trimmed();
            else if (depth == 7 && path.at(3) == QLatin1String("Acct") && path.at(5) == QLatin1String("Othr")
                     && name == QLatin1String("Id"))
                otherId += text.trimmed();
        } else if (token == QXmlStreamReader::EndElement) {
            // The element is removed first, so path.size() is now the depth of its parent: 2 when
            // a statement closes, 3 when an entry does.
            const QString name = path.isEmpty() ? QString() : path.takeLast();
            if (path.size() == 2 && out) {
                // Closes all elements still open in the copy, the statement included, which is why
                // writeEndElement is not called in this branch. The writer is released before
                // report is stored.
                out->writeEndDocument();
                out.reset();
                reports << report;
                statementAccounts << accountOf(iban, QString(), otherId);
            } else if (out) {
                out->writeEndElement();
            }
            if (path.size() == 3 && name == QLatin1String("Ntry") && inEntry) {
                inEntry = false;
                QString why;
                if (!checkCamtEntry(entry, why))
                    return failed(format, entry.line, why);
                // Entries not yet booked are counted and noted as well. AqBanking is expected to
                // deliver them too, and leaving them out here would shift the lines of all entries
                // after them.
                ++entryCounts.last();
                entryLines << entry.line;
                // Entries not yet booked (PDNG, INFO) are not bookings of the statement.
                entryBooked << (entry.status.isEmpty() || entry.status == QLatin1String("BOOK"));
            }
        }
    }
    // An error also ends the loop above, so a file cut off in the middle arrives here and what was
    // collected is discarded.
    if (xml.hasError())
        return failed(format, int(xml.lineNumber()),
                      QStringLiteral("Die Datei ist kein gültiges XML (%1).").arg(xml.errorString()));
    if (!seenRoot)
        return failed(format, 0, QStringLiteral("Die Datei ist kein Kontoauszug im Format camt.053."));

    StatementResult r;
    r.format = format;
    // Runs through the entries of all statements and is moved on for each booking AqBanking read,
    // also for those skipped below.
    int next = 0;
    for (int s = 0; s < reports.size(); ++s) {
        QList<AqBooking> read;
        QString error;
        if (!aqImport("camt", "default", reports.at(s), read, error))
            return failed(format, 0, error);
        // Bookings and entries are paired by position alone, so a different count makes every
        // pairing doubtful. The line given is that of the first entry without a partner: with 3
        // entries and 2 read, the third. If no such entry exists, value() gives 0 and the message
        // names no line.
        if (read.size() != entryCounts.at(s))
            return failed(format, entryLines.value(next + qMin(read.size(), entryCounts.at(s))),
                          QStringLiteral("AqBanking las %1 statt %2 Buchungen des Kontoauszugs %3.")
                              .arg(read.size())
                              .arg(entryCounts.at(s))
                              .arg(s + 1));
        // The account is the one found in the first pass. If the statement names none, its
        // bookings are still returned, with an empty account.
        const QString account = statementAccounts.at(s);
        if (!account.isEmpty())
            addAccount(r, account);
        for (const AqBooking& a : read) {
            if (!entryBooked.at(next)) {
                ++next;
                continue;
            }
            r.bookings << bookingOf(a, account, entryLines.at(next++));
        }
    }
    numberOccurrences(r.bookings);
    return r;
}

// The decoded text serves the checks, the line numbers and the :86: details; AqBanking gets the
// original bytes and does its own decoding.
StatementResult BankStatementReader::readMt940(const QByteArray& bytes)
{
    const QString format = QStringLiteral("MT940");
    if (bytes.size() > StatementLimits::MaxFileSize)
        return failed(format, 0, QStringLiteral("Die Datei ist größer als 32 MB."));
    QString text, encoding, error;
    if (!BankCsvReader::decode(bytes, text, encoding, error))
        return failed(format, 0, error);

    // First pass: every turnover line (:61:) and the account (:25:) checked.
    static const QRegularExpression turnover(
        QStringLiteral("^:61:(\\d{6})(\\d{4})?(R?[CD])[A-Z]?(\\d{1,12},\\d{0,2})"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QList<int> turnoverLines;
    QStringList details; // per turnover its :86: field, lines joined; null without one
    QStringList statementAccounts;
    bool inStatement = false;
    for (int i = 0; i < lines.size(); ++i) {
        // Trimming also removes the carriage return that remains when lines end with CR LF.
        const QString l = lines.at(i).trimmed();
        const int line = i + 1;
        if (l.size() > StatementLimits::MaxLineLength)
            return failed(format, line, QStringLiteral("Die Zeile ist zu lang."));
        // The start of a statement. Turnovers before the first one are refused below.
        if (l.startsWith(QLatin1String(":20:"))) {
            inStatement = true;
            if (statementAccounts.size() >= StatementLimits::MaxStatements)
                return failed(format, line, QStringLiteral("Die Datei enthält zu viele Kontoauszüge."));
            statementAccounts << QString();
        } else if (l.startsWith(QLatin1String(":86:")) && !details.isEmpty() && details.last().isNull()) {
            // the details of the last turnover, continued on the lines up to the next field
            QString block = l.mid(4);
            // The inner loop moves i on, so the lines it takes are not looked at again as fields;
            // the line numbers stay right since they are derived from i. The pieces are joined
            // without a blank, because a line end may fall inside a subfield or a word.
            while (i + 1 < lines.size() && !lines.at(i + 1).trimmed().startsWith(QLatin1Char(':'))
                   && lines.at(i + 1).trimmed() != QLatin1String("-"))
                block += lines.at(++i).trimmed();
            details.last() = block;
        } else if (l.startsWith(QLatin1String(":61:"))) {
            // Every turnover gets its place at once, with or without a :86: behind it, so details
            // and turnoverLines keep the same index.
            details << QString();
            const QRegularExpressionMatch m = turnover.match(l);
            QDate d;
            // The file has two digits for the year, and all of them are taken as years from 2000
            // on: "240503" is checked as 3 May 2024.
            if (m.hasMatch())
                d = QDate::fromString(QStringLiteral("20") + m.captured(1), QStringLiteral("yyyyMMdd"));
            if (!inStatement)
                return failed(format, line, QStringLiteral("Der Umsatz steht vor dem Beginn des Auszugs (:20:)."));
            if (!m.hasMatch() || !d.isValid())
                return failed(format, line,
                              QStringLiteral("Der Umsatz \"%1\" ist nicht lesbar (Datum, Soll/Haben, Betrag).")
                                  .arg(l.left(40)));
            if (turnoverLines.size() >= StatementLimits::MaxBookings)
                return failed(format, line,
                              QStringLiteral("Die Datei enthält mehr als %1 Buchungen.").arg(StatementLimits::MaxBookings));
            turnoverLines << line;
        }
    }
    if (statementAccounts.isEmpty())
        return failed(format, 0, QStringLiteral("Die Datei ist kein Kontoauszug im Format MT940 (kein Feld :20:)."));

    QList<AqBooking> read;
    if (!aqImport("swift", "fints940", bytes, read, error))
        return failed(format, 0, error);
    // As with camt, the n-th booking read must be the n-th :61: line, or lines and details would
    // go to the wrong booking.
    if (read.size() != turnoverLines.size())
        return failed(format, turnoverLines.value(qMin(read.size(), turnoverLines.size())),
                      QStringLiteral("AqBanking las %1 statt %2 Umsätze.").arg(read.size()).arg(turnoverLines.size()));
    StatementResult r;
    r.format = format;
    for (int i = 0; i < read.size(); ++i) {
        const AqBooking& a = read.at(i);
        StatementBooking b =
            bookingOf(a, accountOf(a.localIban, a.localBankCode, a.localAccount), turnoverLines.at(i));
        // The purpose and the name as the bank wrote them into the subfields.
        const Mt940Details d = mt940Details(details.value(i));
        // The texts from the subfields replace those of AqBanking only where something was found,
        // so an unstructured or missing :86: changes nothing.
        if (!d.purpose.isEmpty())
            b.purpose = QStringList{d.purpose};
        if (!d.name.isEmpty())
            b.person = d.name;
        if (!b.account.isEmpty())
            addAccount(r, b.account);
        r.bookings << b;
    }
    // Must follow the replacement of purpose and name above, since both are part of the key that
    // is counted.
    numberOccurrences(r.bookings);
    return r;
}

// ---- QIF

namespace {

// The separator decides the order: with dots the day comes first, with slashes, hyphens or
// apostrophes the month. "3.5.24" and "5/ 3'24" are both 3 May 2024. A date that begins with the
// year matches neither pattern and is refused.
bool parseQifDate(QString text, QDate& date)
{
    text = text.trimmed().replace(QLatin1Char('\''), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('/'));
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})\\.(\\d{1,2})\\.(\\d{2}|\\d{4})$"));
    static const QRegularExpression slashed(QStringLiteral("^(\\d{1,2})/\\s*(\\d{1,2})/(\\d{2}|\\d{4})$"));
    int day = 0, month = 0, year = 0;
    QRegularExpressionMatch m = dotted.match(text);
    if (m.hasMatch()) {
        day = m.captured(1).toInt();
        month = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else if ((m = slashed.match(text)).hasMatch()) {
        month = m.captured(1).toInt();
        day = m.captured(2).toInt();
        year = m.captured(3).toInt();
    } else {
        return false;
    }
    // Two-digit years are split at 70: 69 becomes 2069, 70 becomes 1970.
    if (year < 100)
        year += year < 70 ? 2000 : 1900;
    // The patterns accept any two digits; a day such as 30 February is caught here.
    date = QDate(year, month, day);
    return date.isValid();
}

} // namespace

// Reads an amount in German or English notation into cents without floating point. On false, cents
// keeps its old value. A sign is accepted only in front.
bool parseStatementAmount(const QString& input, qint64& cents)
{
    QString t = input.trimmed().remove(QLatin1Char(' '));
    if (t.isEmpty() || t.size() > 24)
        return false;
    bool negative = false;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        negative = t.at(0) == QLatin1Char('-');
        t.remove(0, 1);
    }
    // With both signs present the later one is the decimal sign: "1.234,56" and "1,234.56" both
    // give 123456. A comma alone is always decimal, so "1,234" fails on its three decimals, while
    // a dot alone with three digits behind it groups thousands, and "1.234" gives 123400.
    const int dot = t.lastIndexOf(QLatin1Char('.')), comma = t.lastIndexOf(QLatin1Char(','));
    int decimal = -1;
    if (dot >= 0 && comma >= 0)
        decimal = qMax(dot, comma);
    else if (comma >= 0)
        decimal = comma;
    else if (dot >= 0 && t.size() - dot - 1 != 3)
        decimal = dot;   // "12.5", "12.50"; "1.234" is a thousand separator
    QString whole = decimal >= 0 ? t.left(decimal) : t;
    QString fraction = decimal >= 0 ? t.mid(decimal + 1) : QString();
    // The sign that is not decimal separates thousands and is removed from the whole part. Without
    // a decimal sign QChar() is passed, which removes nothing from ordinary text; the next step
    // then drops the separators.
    const QChar group = decimal >= 0 && t.at(decimal) == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
    whole.remove(decimal >= 0 ? group : QChar());
    if (decimal < 0)
        whole.remove(QLatin1Char('.')).remove(QLatin1Char(','));
    // With at most 13 digits the product with 100 stays far below the limit of qint64.
    static const QRegularExpression digits(QStringLiteral("^\\d{1,13}$"));
    static const QRegularExpression fractionDigits(QStringLiteral("^\\d{0,2}$"));
    if (!digits.match(whole).hasMatch() || !fractionDigits.match(fraction).hasMatch())
        return false;
    // A single decimal is padded on the right: "12,5" has the fraction "50" and gives 1250, not
    // 1205. "12," counts as 1200.
    cents = whole.toLongLong() * 100 + (fraction.isEmpty() ? 0 : fraction.leftJustified(2, QLatin1Char('0')).toInt());
    if (negative)
        cents = -cents;
    return true;
}

// Goes through the file line by line: a "!" line sets the block, the first letter of other lines
// is the field, and "^" closes a record. Fields are gathered in rec, and finish turns a closed
// record into bookings.
StatementResult QifReader::read(const QByteArray& bytes)
{
    const QString format = QStringLiteral("QIF");
    if (bytes.size() > StatementLimits::MaxFileSize)
        return failed(format, 0, QStringLiteral("Die Datei ist größer als 32 MB."));
    QString text, encoding, error;
    if (!BankCsvReader::decode(bytes, text, encoding, error))
        return failed(format, 0, error);

    // Tells how field letters are to be understood, as the same letter means different things in
    // different blocks. "!Option" and "!Clear" leave the block as it is, so they may stand between
    // a header and its records.
    enum class Block { None, Bookings, Account, List };
    Block block = Block::None;
    bool sawHeader = false;
    // The name is taken over only when the account's record is closed with "^". It then holds for
    // all bookings up to the next account; in a list of several accounts the last one wins.
    QString accountName, pendingAccount;

    // One part of a split booking. hasAmount lets a second "$" for the same part be refused; a
    // part without any "$" counts as 0 in the sum.
    struct Split {
        QString category, memo;
        qint64 cents = 0;
        bool hasAmount = false;
        int line = 0;
    };
    // empty is true until the first field line arrives, which tells a record not begun from one
    // that lacks its date or amount. The separate flags are needed because 0 is a valid amount.
    struct Record {
        int line = 0;
        QDate date;
        qint64 cents = 0;
        bool hasDate = false, hasAmount = false;
        QString payee, memo, category;
        QList<Split> splits;
        bool empty = true;
    } rec;

    StatementResult r;
    r.format = format;
    // Checks the record and adds its bookings, then resets it for the next one. Returns the error
    // text, or an empty string on success and for a "^" without fields. On an error rec stays as
    // it is, since the caller gives up.
    const auto finish = [&](int line) -> QString {
        if (rec.empty)
            return QString();
        if (!rec.hasDate)
            return QStringLiteral("Die Buchung (ab Zeile %1) hat kein Datum.").arg(rec.line);
        if (!rec.hasAmount)
            return QStringLiteral("Die Buchung (ab Zeile %1) hat keinen Betrag.").arg(rec.line);
        QList<Split> parts = rec.splits;
        // The parts must add up to the total exactly, which is possible because cents are whole
        // numbers: a total of -50,00 with parts of -30,00 and -20,00 gives two bookings, with
        // -30,00 and -10,00 an error.
        if (!parts.isEmpty()) {
            qint64 sum = 0;
            for (const Split& s : parts)
                sum += s.cents;
            if (sum != rec.cents)
                return QStringLiteral("Die Teilbeträge der Buchung (ab Zeile %1) ergeben %2 statt %3.")
                    .arg(rec.line)
                    .arg(EuroType::fromCents(sum).getText(), EuroType::fromCents(rec.cents).getText());
        } else {
            // A record without splits becomes its own single part, so the loop below handles both
            // cases.
            parts << Split{rec.category, QString(), rec.cents, true, rec.line};
        }
        // Checked before adding, because one record can bring many bookings at once.
        if (r.bookings.size() + parts.size() > StatementLimits::MaxBookings)
            return QStringLiteral("Die Datei enthält mehr als %1 Buchungen.").arg(StatementLimits::MaxBookings);
        // Each part becomes a booking with the date, payee and account of the record. Of the
        // category only the text before a slash is kept, so "Miete/Haus" gives "Miete".
        for (const Split& s : parts) {
            StatementBooking b;
            b.account = accountName;
            b.date = rec.date;
            b.cents = s.cents;
            b.person = rec.payee.simplified();
            QStringList purpose;
            if (!rec.memo.trimmed().isEmpty())
                purpose << rec.memo.trimmed();
            // A memo repeated in the part is not put into the purpose twice.
            if (!s.memo.trimmed().isEmpty() && s.memo.trimmed() != rec.memo.trimmed())
                purpose << s.memo.trimmed();
            b.purpose = purpose;
            // "[Konto]" is a transfer to another account, not a category.
            b.category = s.category.startsWith(QLatin1Char('[')) ? QString() : s.category.section(QLatin1Char('/'), 0, 0).trimmed();
            b.line = s.line;
            r.bookings << b;
        }
        Q_UNUSED(line);
        rec = Record();
        return QString();
    };

    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int line = i + 1;
        const QString raw = lines.at(i);
        if (raw.size() > StatementLimits::MaxLineLength)
            return failed(format, line, QStringLiteral("Die Zeile ist zu lang."));
        const QString l = raw.trimmed();
        if (l.isEmpty())
            continue;
        // A header inside an open record means that its "^" is missing; the error names the line
        // where the record began.
        if (l.startsWith(QLatin1Char('!'))) {
            if (!rec.empty)
                return failed(format, rec.line, QStringLiteral("Die Buchung ist nicht mit \"^\" abgeschlossen."));
            const QString header = l.toLower();
            sawHeader = true;
            if (header.startsWith(QLatin1String("!type:bank")) || header.startsWith(QLatin1String("!type:cash"))
                || header.startsWith(QLatin1String("!type:ccard")) || header.startsWith(QLatin1String("!type:oth"))) {
                block = Block::Bookings;
            } else if (header.startsWith(QLatin1String("!type:invst"))) {
                return failed(format, line, QStringLiteral("Wertpapierkonten werden nicht gelesen."));
            } else if (header == QLatin1String("!account")) {
                block = Block::Account;
                // An account record without a name must not take over the name of the one before.
                pendingAccount.clear();
            } else if (header.startsWith(QLatin1String("!option")) || header.startsWith(QLatin1String("!clear"))) {
                // settings of the exporting program
            } else {
                block = Block::List;   // categories, classes, memorised bookings
            }
            continue;
        }
        const QChar code = l.at(0);
        const QString value = l.mid(1);
        // Only the name and the end mark count here; the other fields of an account are skipped.
        if (block == Block::Account) {
            if (code == QLatin1Char('N'))
                pendingAccount = value.trimmed();
            else if (code == QLatin1Char('^'))
                accountName = pendingAccount;
            continue;
        }
        if (block == Block::List)
            continue;
        if (block == Block::None)
            return failed(format, line,
                          sawHeader ? QStringLiteral("Unbekannter Abschnitt.")
                                    : QStringLiteral("Die Datei ist keine QIF-Datei (\"!Type:\" fehlt)."));
        // Handled before a record is opened below, so a lone "^" does not start an empty one.
        if (code == QLatin1Char('^')) {
            const QString why = finish(line);
            if (!why.isEmpty())
                return failed(format, line, why);
            continue;
        }
        if (rec.empty) {
            rec.empty = false;
            rec.line = line;
        }
        switch (code.unicode()) {
        case 'D':
            if (!parseQifDate(value, rec.date))
                return failed(format, line, QStringLiteral("Das Datum \"%1\" ist kein Datum.").arg(value.left(20)));
            rec.hasDate = true;
            break;
        case 'T':
        // Both letters carry the total; if a record has both, the later line wins.
        case 'U':
            if (!parseStatementAmount(value, rec.cents))
                return failed(format, line, QStringLiteral("Der Betrag \"%1\" ist kein Betrag.").arg(value.left(20)));
            rec.hasAmount = true;
            break;
        case 'P':
            rec.payee = value;
            break;
        case 'M':
            rec.memo = value;
            break;
        case 'L':
            rec.category = value.trimmed();
            break;
        // Opens a new part. The E and $ lines that follow belong to the last part opened, so the
        // order of lines matters here.
        case 'S':
            if (rec.splits.size() >= StatementLimits::MaxSplits)
                return failed(format, line, QStringLiteral("Die Buchung hat zu viele Teilbuchungen."));
            rec.splits << Split{value.trimmed(), QString(), 0, false, line};
            break;
        case 'E':
            if (rec.splits.isEmpty())
                return failed(format, line, QStringLiteral("Notiz einer Teilbuchung ohne Teilbuchung (S)."));
            rec.splits.last().memo = value;
            break;
        case '$':
            if (rec.splits.isEmpty() || rec.splits.last().hasAmount)
                return failed(format, line, QStringLiteral("Teilbetrag ohne Teilbuchung (S)."));
            if (!parseStatementAmount(value, rec.splits.last().cents))
                return failed(format, line, QStringLiteral("Der Teilbetrag \"%1\" ist kein Betrag.").arg(value.left(20)));
            rec.splits.last().hasAmount = true;
            break;
        case 'N': case 'C': case 'A': case '%': case 'F': case 'X': case 'I': case 'Q': case 'Y': case 'O': case 'B':
            break;   // number, cleared mark, address, ... not kept
        default:
            return failed(format, line, QStringLiteral("Unbekanntes Feld \"%1\".").arg(code));
        }
    }
    // The last record needs its "^" too; otherwise a file cut off at the end would lose a booking
    // without a word.
    if (!rec.empty)
        return failed(format, rec.line, QStringLiteral("Die Buchung ist nicht mit \"^\" abgeschlossen."));
    if (!sawHeader)
        return failed(format, 0, QStringLiteral("Die Datei ist keine QIF-Datei (\"!Type:\" fehlt)."));
    // Accounts are collected from the bookings, so an account that is only listed in the file does
    // not appear in the result.
    for (const StatementBooking& b : r.bookings)
        if (!b.account.isEmpty())
            addAccount(r, b.account);
    numberOccurrences(r.bookings);
    return r;
}

// ---- common

namespace {

// The format of a statement file told from its content: "camt" for XML,
// "MT940" for SWIFT fields, "QIF" for QIF headers; empty for none of them.
QString formatOf(const QByteArray& bytes)
{
    // The first 4096 bytes decide. The tests run from the strictest to the loosest: "<" must be
    // the first character, while the QIF and SWIFT marks may stand anywhere in this part, because
    // other lines can come before them.
    QByteArray head = bytes.left(4096);
    // The UTF-8 byte order mark would otherwise hide the "<" at the beginning.
    if (head.startsWith("\xEF\xBB\xBF"))
        head.remove(0, 3);
    head = head.trimmed();
    if (head.startsWith('<'))
        return QStringLiteral("camt");
    const QByteArray lower = head.toLower();
    if (lower.contains("!type") || lower.contains("!account") || lower.contains("!option"))
        return QStringLiteral("QIF");
    // MT940 files may begin with the SWIFT blocks "{1:...}{2:...}{4:".
    if (head.contains(":20:") || head.contains(":25:") || head.contains(":61:") || head.startsWith("{1:"))
        return QStringLiteral("MT940");
    return QString();
}

} // namespace

// Chooses the reader by content, so the file's name and extension play no part.
StatementResult BankStatementReader::read(const QByteArray& bytes)
{
    const QString format = formatOf(bytes);
    if (format == QLatin1String("camt"))
        return readCamt053(bytes);
    if (format == QLatin1String("MT940"))
        return readMt940(bytes);
    if (format == QLatin1String("QIF"))
        return QifReader::read(bytes);
    return failed(QString(), 0,
                  QStringLiteral("Die Datei ist weder ein Kontoauszug im Format camt.052/camt.053 oder MT940 noch "
                                 "eine QIF-Datei."));
}

// The same choice without QIF: such a file is recognised, but answered with a hint to the Quicken
// import instead of being read.
StatementResult BankStatementReader::readStatement(const QByteArray& bytes)
{
    const QString format = formatOf(bytes);
    if (format == QLatin1String("camt"))
        return readCamt053(bytes);
    if (format == QLatin1String("MT940"))
        return readMt940(bytes);
    return failed(QString(), 0,
                  format == QLatin1String("QIF")
                      ? QStringLiteral("Die Datei ist eine QIF-Datei. Bitte wählen Sie dafür den Quicken-Import.")
                      : QStringLiteral("Die Datei ist weder ein Kontoauszug im Format camt.052/camt.053 noch im "
                                       "Format MT940."));
}

StatementResult BankStatementReader::readFile(const QString& path, bool statementsOnly)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QString(), 0, QStringLiteral("Die Datei kann nicht geöffnet werden (%1).").arg(file.errorString()));
    // Checked before reading, so that a huge file is not loaded into memory first.
    if (file.size() > StatementLimits::MaxFileSize)
        return failed(QString(), 0, QStringLiteral("Die Datei ist größer als 32 MB."));
    // One byte more than allowed is requested: if the file has grown since the check, the readers
    // see that the limit is exceeded instead of reading a truncated statement.
    const QByteArray bytes = file.read(StatementLimits::MaxFileSize + 1);
    return statementsOnly ? readStatement(bytes) : read(bytes);
}

// Accepts a German bank code or IBAN, with or without blanks, and gives an empty name for anything
// else, so addAccount may pass it any text.
QString BankStatementReader::bankName(const QString& bankCodeOrIban)
{
    QString code = bankCodeOrIban.trimmed().remove(QLatin1Char(' '));
    QString konto;
    // More than eight characters with a letter in front are taken for an IBAN, and code is then
    // overwritten with the bank code found in it. The length is tested first, which keeps at(0)
    // from being called on an empty string.
    if (code.size() > 8 && code.at(0).isLetter() && !KLT_Validate::getBLZundKontoFromIBAN(code, code, konto))
        return QString();
    static const QRegularExpression blz(QStringLiteral("^\\d{8}$"));
    if (!blz.match(code).hasMatch())
        return QString();
    // Created at the first call and shared by later ones. If the constructor throws, the pointer
    // stays null and is not tried again, so names remain empty until the program is restarted.
    static std::unique_ptr<AccountNumberCheck> check = [] {
        try {
            return std::make_unique<AccountNumberCheck>();
        } catch (...) {
            return std::unique_ptr<AccountNumberCheck>();
        }
    }();
    if (!check)
        return QString();
    try {
        return QString::fromStdString(check->findBank(code.toStdString()).bankName).trimmed();
    } catch (...) {
        return QString();   // unknown bank code
    }
}

namespace {
// The German bank code of a bank code or German IBAN, empty for anything else.
QString bankCodeOf(const QString& bankCodeOrIban)
{
    QString code = bankCodeOrIban.trimmed().remove(QLatin1Char(' '));
    QString konto;
    if (code.size() > 8 && code.at(0).isLetter() && !KLT_Validate::getBLZundKontoFromIBAN(code, code, konto))
        return QString();
    static const QRegularExpression blz(QStringLiteral("^\\d{8}$"));
    return blz.match(code).hasMatch() ? code : QString();
}
} // namespace

QString BankStatementReader::bankBic(const QString& bankCodeOrIban)
{
    // Reduced to a plain bank code first, so input that is not one returns before the table below
    // is loaded.
    const QString code = bankCodeOf(bankCodeOrIban);
    if (code.isEmpty())
        return QString();
    // The Bundesbank's file ("blz_<date>.txt") lies beside the bank data
    // file ktoblzcheck reads ("bankdata_<date>.txt"); fixed columns: bank
    // code 1-8, main office mark 9, BIC 140-150.
    static const QHash<QString, QString> bics = [] {
        // The table is built at the first lookup and kept. If the bank data or the file beside it
        // cannot be opened, it stays empty for the rest of the run and every BIC comes back empty.
        QHash<QString, QString> out;
        QString bankdata;
        try {
            bankdata = QString::fromStdString(AccountNumberCheck().getFilenameClosestDateToday());
        } catch (...) {
            return out;
        }
        const QFileInfo info(bankdata);
        QString name = info.fileName();
        name.replace(QLatin1String("bankdata_"), QLatin1String("blz_"));
        QFile file(info.dir().filePath(name));
        if (bankdata.isEmpty() || !file.open(QIODevice::ReadOnly))
            return out;
        while (!file.atEnd()) {
            // Latin-1 gives one character per byte, so the fixed byte columns can be used as
            // positions in the string.
            const QString line = QString::fromLatin1(file.readLine());
            // Columns count from 1, positions from 0: column 9 is at(8), and columns 140 to 150
            // are the 11 characters from position 139. Keeping only main offices leaves out the
            // branch lines that share a bank code.
            if (line.size() < 150 || line.at(8) != QLatin1Char('1'))
                continue;
            const QString bic = line.mid(139, 11).trimmed();
            if (!bic.isEmpty())
                out.insert(line.left(8), bic);
        }
        return out;
    }();
    return bics.value(code);
}

// ---- conversions

QList<BoxItem> StatementResult::boxItems(const QString& accountId) const
{
    // Takes the bookings of one account; the comparison is exact, so accountId must be spelled as
    // in accounts. An empty id selects the bookings without an account.
    QList<BoxItem> items;
    for (const StatementBooking& b : bookings) {
        if (b.account != accountId)
            continue;
        // The occurrence makes the difference between two equal payments of a day: their keys end
        // in "#1" and "#2". The rest is the key that numberOccurrences counted.
        const QByteArray key = (bookingKey(b.account, b.date, b.cents, b.person, b.purpose.join(QLatin1Char(' ')))
                                + QStringLiteral("#%1").arg(b.occurrence))
                                   .toUtf8();
        // An id looks like "camt053-" or "mt940-" followed by the first 20 of 40 hex digits. It
        // depends only on the content, so reading the same file again gives the same ids; a change
        // to the key, the format name or the length would make known bookings look new.
        const QString id = format.toLower().remove(QLatin1Char('.')) + QLatin1Char('-')
                           + QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(20));
        BoxItem item(BoxItem::TypeBooking, id);
        item.setSource(BookingSource::Local);
        item.setDate(b.date);
        item.setAmount(EuroType::fromCents(b.cents));
        item.setPurpose(b.purpose);
        item.setPerson(b.person);
        item.setIBAN(b.iban);
        item.setAccountID(b.account);
        items << item;
    }
    return items;
}

QList<HbsQifBuchung> StatementResult::records() const
{
    // Unlike boxItems this takes the bookings of all accounts, each record carrying its account
    // along. The lines of the purpose are joined with blanks into one text.
    QList<HbsQifBuchung> list;
    for (const StatementBooking& b : bookings) {
        HbsQifBuchung r(1, 0);
        r.setData(b.category, b.date, EuroType::fromCents(b.cents), b.purpose.join(QLatin1Char(' ')), b.category,
                  b.person, QString(), 0);
        r.setAccount(b.account);
        r.setIBAN(b.iban);
        list << r;
    }
    return list;
}

} // namespace KLT
