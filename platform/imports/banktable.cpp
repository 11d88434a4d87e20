/*
 * Checks a bank file's rows one at a time and appends each booking to the caller's result.
 * addRow() moves from the rows above the table, searched for an account and the header, into the
 * table, where tableRow() tells closing rows from bookings and checks day, amount, account and
 * texts in that order. The first failure puts its text and line in the result and sets m_failed,
 * after which addRow() and finish() return false. finish() belongs after the last row: a file in
 * which no header was found fails there.
 */
#include "banktable.h"

#include "bankverbindungen.h"
#include "bookingmatch.h"

#include <platform/core/germanamount.h>

#include <QRegularExpression>

namespace KLT {

namespace {

QString noHeaderText()
{
    return QStringLiteral("In der Datei wurde keine Kopfzeile mit den Spalten \"Buchungstag\" und "
                          "\"Betrag\" gefunden. Bitte ordnen Sie die Spalten zu.");
}

bool isBlankRow(const QStringList& fields)
{
    for (const QString& f : fields)
        if (!f.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

BankTable::BankTable(const CsvColumnMap* given, BankCsvResult& result) : m_given(given), m_result(result) {}

// Returns false so that a check can end with its call. tableRow() returns nothing, so addRow()
// reads m_failed instead.
bool BankTable::fail(int line, const QString& text)
{
    m_result.error = text;
    m_result.line = line;
    m_failed = true;
    return false;
}

// insert() keeps an equal text already in the set, and copies of a QString share its buffer, so a
// name on thousands of rows is stored once. Callers copy the reference before the set changes
// again.
const QString& BankTable::shared(QSet<QString>& texts, const QString& text)
{
    static const QString empty;
    if (text.isEmpty())
        return empty;
    return *texts.insert(text);
}

void BankTable::enterTable()
{
    m_inTable = true;
    m_result.unusedColumns = m_map.unused;
}

// A row above the table that names the account ("IBAN:", "Konto",
// "Kontonummer" in its first field) gives the account's id, the first such
// row with a value beside its label.
void BankTable::noteAccount(const QStringList& row)
{
    static const QStringList labels{QStringLiteral("iban"),     QStringLiteral("konto"),
                                    QStringLiteral("kontonummer"), QStringLiteral("girokonto"),
                                    QStringLiteral("tagesgeld"), QStringLiteral("kreditkarte")};
    if (!m_result.account.getID().isEmpty() || row.isEmpty())
        return;
    // Blanks and colons go before the lookup, so "Konto :" matches "konto"; a longer label such as
    // "Kontostand" does not.
    QString label = row.first().toLower();
    label.remove(QLatin1Char(' '));
    label.remove(QLatin1Char(':'));
    if (!labels.contains(label))
        return;
    for (int c = 1; c < row.size(); ++c) {
        QString value = row.at(c).trimmed();
        value.remove(QLatin1Char(' '));
        // "DE12 3456 ... / Girokonto": the IBAN before the account's name
        const QString beforeName = value.section(QLatin1Char('/'), 0, 0);
        // Cut at the slash just when a valid IBAN stands before it; a number such as "123/45"
        // stays whole.
        if (beforeName != value && KLT_Validate::isIbanValid(beforeName))
            value = beforeName.toUpper();
        if (!value.isEmpty()) {
            m_result.account.setID(value);
            return;
        }
    }
}

bool BankTable::addRow(const QStringList& fields, int line)
{
    if (m_failed)
        return false;
    if (m_given && !m_given->isUsable())
        return fail(0, noHeaderText());
    const int index = m_rowIndex++;
    if (m_inTable) {
        tableRow(fields, line);
    } else if (m_given) {
        // With headerRow 3, rows 0 to 2 may name the account, row 3 is skipped as the header and
        // row 4 is the first of the table. With a negative headerRow, row 0 passes by this branch
        // and is read as a table row at once.
        if (index < m_given->headerRow) {
            noteAccount(fields);
            return true;
        }
        m_map = *m_given;
        enterTable();
        if (index > m_map.headerRow)
            tableRow(fields, line); // no header: the table starts in the first row
    } else {
        // Each row is tried as the header until one is usable; m_map is overwritten on each try
        // and counts from enterTable() on.
        m_map = CsvColumnMap::fromHeader(fields);
        if (m_map.isUsable()) {
            m_map.headerRow = index;
            enterTable();
        } else {
            noteAccount(fields);
        }
    }
    return !m_failed;
}

bool BankTable::finish()
{
    if (m_failed)
        return false;
    if (m_given ? !m_given->isUsable() : !m_inTable)
        return fail(0, noHeaderText());
    return true;
}

bool BankTable::readAmount(const QStringList& fields, int line, qint64& cents)
{
    const auto text = [&fields](int column) { return column >= 0 ? fields.value(column).trimmed() : QString(); };
    const auto amountOf = [&](int column, qint64& value) {
        const QString t = text(column);
        switch (readGermanAmount(t, value)) {
        case GermanAmount::Ok:
            return true;
        case GermanAmount::TooLarge:
            return fail(line, QStringLiteral("Zeile %1, Spalte \"%2\": \"%3\" ist zu groß für einen Betrag.")
                                  .arg(line)
                                  .arg(m_map.nameOf(column), t));
        case GermanAmount::NotAnAmount:
            break;
        }
        return fail(line, QStringLiteral("Zeile %1, Spalte \"%2\": \"%3\" ist kein Betrag der Form -1.234,56.")
                              .arg(line)
                              .arg(m_map.nameOf(column), t));
    };
    // One amount; where a file has both kinds of columns (some private
    // banks), a row without it names its amount under Soll or Haben.
    const bool sides = m_map.debit >= 0 || m_map.credit >= 0;
    if (m_map.amount >= 0 && (!sides || !text(m_map.amount).isEmpty())) {
        if (!amountOf(m_map.amount, cents))
            return false;
        if (m_map.debitCredit < 0)
            return true;
        // The marker sets the sign, whatever sign the amount had: "S" makes -1250 of both "12,50"
        // and "-12,50", "H" makes 1250. An empty marker leaves the sign as read.
        const QString side = text(m_map.debitCredit).toUpper();
        if (side == QLatin1String("S") || side == QLatin1String("SOLL"))
            cents = -qAbs(cents);
        else if (side == QLatin1String("H") || side == QLatin1String("HABEN"))
            cents = qAbs(cents);
        else if (!side.isEmpty())
            return fail(line, QStringLiteral("Zeile %1, Spalte \"Soll/Haben\": \"%2\" ist weder S noch H.")
                                  .arg(line)
                                  .arg(text(m_map.debitCredit)));
        return true;
    }
    // One column for money going out, one for money coming in: the booking
    // fills one of them, signed or not.
    qint64 out = 0, in = 0;
    const bool hasOut = !text(m_map.debit).isEmpty(), hasIn = !text(m_map.credit).isEmpty();
    if ((hasOut && !amountOf(m_map.debit, out)) || (hasIn && !amountOf(m_map.credit, in)))
        return false;
    // Tested on the values, not on filled fields: "0,00" beside a real amount is accepted.
    if (out != 0 && in != 0)
        return fail(line, QStringLiteral("Zeile %1: Die Spalten \"Soll\" (%2) und \"Haben\" (%3) nennen beide einen "
                                         "Betrag; eine Buchung hat nur einen.")
                              .arg(line)
                              .arg(text(m_map.debit), text(m_map.credit)));
    if (!hasOut && !hasIn)
        return fail(line, QStringLiteral("Zeile %1: Weder die Spalte \"Soll\" noch die Spalte \"Haben\" nennt einen "
                                         "Betrag.")
                              .arg(line));
    cents = in != 0 ? qAbs(in) : -qAbs(out);
    return true;
}

// The statement's account on every row: one account per file.
bool BankTable::noteOwnAccount(const QStringList& fields, int line)
{
    if (m_map.ownAccount < 0)
        return true;
    const QString raw = fields.value(m_map.ownAccount).trimmed();
    // Normalised anew when the text changes. Null means not yet done: an empty first field equals
    // the unset m_ownRaw, so the text alone would not start it. An empty outcome is stored
    // non-null and so not worked out again.
    if (raw != m_ownRaw || m_ownNormalised.isNull()) {
        m_ownRaw = raw;
        m_ownNormalised = normalizedAccountId(raw);
        if (m_ownNormalised.isNull())
            m_ownNormalised = QStringLiteral("");
    }
    if (m_ownNormalised.isEmpty())
        return true;
    // An account named above the table stands; without one, the first row that names one sets it
    // for the file.
    if (m_result.account.getID().isEmpty()) {
        m_result.account.setID(m_ownNormalised);
        return true;
    }
    // (the file's account normalised once, not on every row)
    if (m_accountNormalisedOf != m_result.account.getID() || m_accountNormalised.isNull()) {
        m_accountNormalisedOf = m_result.account.getID();
        m_accountNormalised = normalizedAccountId(m_accountNormalisedOf);
        if (m_accountNormalised.isNull())
            m_accountNormalised = QStringLiteral("");
    }
    if (m_accountNormalised == m_ownNormalised)
        return true;
    return fail(line, QStringLiteral("Zeile %1, Spalte \"Auftragskonto\": Die Datei enthält Umsätze der Konten %2 "
                                     "und %3. Bitte exportieren Sie jedes Konto in eine eigene Datei.")
                          .arg(line)
                          .arg(m_result.account.getID(), m_ownNormalised));
}

void BankTable::tableRow(const QStringList& fields, int line)
{
    // Before the closing test, so blank rows neither count as closing rows nor make a later
    // booking fail.
    if (isBlankRow(fields))
        return;
    const QString day = fields.value(m_map.bookingDate).trimmed();
    // A row without a day, shorter than the table's or whose day does not
    // begin with a digit, is no booking: a balance, a sum or a note after
    // the table ("Neuer Kontostand:";"6.523,47 EUR", "Summe"). A row with a
    // day, or of the table's width with a bad one, is a booking.
    QDate date;
    const bool dated = BankCsvReader::parseDate(day, date);
    // lastColumn() counts from 0: with 5, a row of 5 fields is short and one of 6 is not.
    const bool short_ = fields.size() <= m_map.lastColumn();
    if (!dated && (short_ || day.isEmpty() || !day.front().isDigit())) {
        // After the bookings: read over, unless a booking follows.
        if (m_closingLine == 0) {
            m_closingLine = line;
            m_closingDay = day;
            m_closingColumns = int(fields.size());
        }
        ++m_result.closingRows;
        return;
    }
    const auto badDay = [this](int at, const QString& text) {
        fail(at, QStringLiteral("Zeile %1, Spalte \"Buchungstag\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                     .arg(at)
                     .arg(text));
    };
    if (m_closingLine != 0) {
        // a row among the bookings that is none
        if (m_closingColumns <= m_map.lastColumn())
            fail(m_closingLine, QStringLiteral("Zeile %1: Die Spalte \"%2\" fehlt.")
                                    .arg(m_closingLine)
                                    .arg(m_map.nameOf(m_closingColumns)));
        else
            badDay(m_closingLine, m_closingDay);
        return;
    }
    if (short_) {
        // Columns count from 0, so a row of 3 fields lacks column 3 first: the field count is the
        // index of the column to name.
        fail(line, QStringLiteral("Zeile %1: Die Spalte \"%2\" fehlt.").arg(line).arg(m_map.nameOf(int(fields.size()))));
        return;
    }
    if (!dated) {
        badDay(line, day);
        return;
    }
    // Checked but not kept: a booking has no value date, and an empty one passes.
    if (m_map.valueDate >= 0) {
        const QString value = fields.at(m_map.valueDate).trimmed();
        QDate valueDate;
        if (!value.isEmpty() && !BankCsvReader::parseDate(value, valueDate)) {
            fail(line, QStringLiteral("Zeile %1, Spalte \"Valuta\": \"%2\" ist kein Datum der Form TT.MM.JJJJ.")
                           .arg(line)
                           .arg(value));
            return;
        }
    }
    qint64 cents = 0;
    // The account has to be settled before the digest below is made from it.
    if (!readAmount(fields, line, cents) || !noteOwnAccount(fields, line))
        return;

    const auto text = [&fields](int column) { return column >= 0 ? fields.at(column).trimmed() : QString(); };
    CsvBooking booking;
    // One column per side: the payer's name for money coming in.
    QString person = m_map.payer >= 0 && cents > 0 ? text(m_map.payer) : QString();
    if (person.isEmpty())
        person = text(m_map.payee);
    booking.person = shared(m_people, person.simplified());
    QString iban = text(m_map.iban).remove(QLatin1Char(' '));
    // With no IBAN given, bank code and account number make one; failing that, the number is taken
    // if it is a valid IBAN itself. Else the IBAN stays empty.
    if (iban.isEmpty() && m_map.accountNumber >= 0) {
        const QString number = text(m_map.accountNumber).remove(QLatin1Char(' '));
        iban = m_map.bankCode >= 0 ? germanIban(text(m_map.bankCode), number) : QString();
        if (iban.isEmpty() && KLT_Validate::isIbanValid(number))
            iban = number.toUpper();
    }
    booking.iban = shared(m_ibans, iban);
    booking.purpose = m_map.purpose >= 0 ? text(m_map.purpose) : text(m_map.bookingText);
    // A booking text that holds both: "Auftraggeber: name Buchungstext: purpose".
    if (m_map.purpose < 0 && m_map.payee < 0) {
        // Lazy up to the first "Buchungstext:", and the dot takes line breaks: "Auftraggeber:
        // Muster GmbH Buchungstext: Miete Mai" gives the name "Muster GmbH" and the purpose "Miete
        // Mai".
        static const QRegularExpression both(
            QStringLiteral("^\\s*(?:Auftraggeber|Empfänger|Zahlungsempfänger):\\s*(.*?)\\s*Buchungstext:\\s*(.*)$"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = both.match(booking.purpose);
        if (m.hasMatch()) {
            // "name Kto/IBAN: DE... BLZ/BIC: ...": the counterpart's IBAN beside its name
            static const QRegularExpression account(
                QStringLiteral("^(.*?)\\s*Kto/IBAN:\\s*(\\S+)(?:\\s*BLZ/BIC:\\s*\\S*)?$"),
                QRegularExpression::DotMatchesEverythingOption);
            QString person = m.captured(1);
            const QRegularExpressionMatch a = account.match(person);
            if (a.hasMatch()) {
                person = a.captured(1);
                if (booking.iban.isEmpty())
                    booking.iban = shared(m_ibans, a.captured(2));
            }
            booking.person = shared(m_people, person.simplified());
            booking.purpose = m.captured(2).trimmed();
        }
    }
    // Comes last, since the split above may have changed counterpart and purpose, both parts of
    // the key.
    booking.key = bookingKeyDigest(m_result.account.getID(), date, cents, booking.person, booking.purpose);
    // A new key starts at 0, so the first booking gets 1 and an equal second one 2; this keeps
    // their ids apart.
    booking.occurrence = ++m_occurrences[booking.key];
    m_result.bookings.append(booking);
}

} // namespace KLT
