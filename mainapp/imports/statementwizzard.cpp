/*
 * Gets bookings out of a bank file the user picks. The start functions all go through
 * readStatement, which asks for the file, reads and checks it and fills in missing accounts; they
 * then pass the result on as transactions, import records or items per account. When readStatement
 * answers false, they answer 0 and leave their output arguments untouched. The two conversion
 * functions at the end put transactions into a StatementResult to use its own conversions.
 */
#include <mainapp/imports/statementwizzard.h>

#include <platform/core/quonini.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QFileInfo>

namespace Interaction = KltServices::Interaction;

namespace {

// Set after a successful Fdx4WizzardDlg::start; a cancelled or failed import leaves the former
// list, and the QIF dialog does not touch it.
QList<KLT::BookingAccount> g_lastAccounts;

QString sourceTitle(int kind)
{
    switch (kind) {
    case 3: return QStringLiteral("Fernwo-Import");
    case 6: return QStringLiteral("Vensora-Import");
    case 2: return QStringLiteral("Tormalin-Import");
    case Fdx4WizzardDlg::AnyStatement: return QStringLiteral("Bankbuchungen-Import");
    // The QIF dialog passes 7 and gets its title here, as does any kind not listed.
    default: return QStringLiteral("Quicken-Import");
    }
}

// The files a reader takes: camt and MT940 statements, QIF files, or any of them.
enum class Accepts { Statements, Qif, Any };

// Asks for the file, reads it and tells the user what failed; false when
// nothing is to be taken.
bool readStatement(QWidget* parent, const QString& title, const QString& filter, const QString& iniKey, Accepts accepts,
                   KLT::StatementResult& result)
{
    const bool qif = accepts == Accepts::Qif;
    QuonIni ini;
    const QString file = Interaction::getOpenFileName(parent, QStringLiteral("Datei für den %1 auswählen").arg(title),
                                                      ini.getString(iniKey), filter);
    if (file.isEmpty())
        return false;
    // Stored before the file is read, so a file that fails is still the one proposed next time.
    ini.writeString(iniKey, file);
    {
        // The block ends the wait cursor before any message box opens.
        KltServices::WaitCursor wait;
        // A bad camt or MT940 file is told as what it is, never as a bad QIF file.
        result = KLT::BankStatementReader::readFile(file, accepts == Accepts::Statements);
        // readFile gets false for a QIF import, so a bank statement may also be read with success;
        // setting error sends it to the failure message below.
        if (qif && result.ok() && result.format != QLatin1String("QIF"))
            result.error = QStringLiteral("Die Datei ist ein Kontoauszug im Format %1, keine QIF-Datei. Bitte wählen "
                                          "Sie dafür den Import der Kontoauszüge.")
                               .arg(result.format);
    }
    if (!result.ok()) {
        kltMessageError(parent,
                        QStringLiteral("Die Datei \"%1\" konnte nicht eingelesen werden.\n%2\nEs wurde nichts übernommen.")
                            .arg(KltServices::literalText(QFileInfo(file).fileName()), KltServices::literalText(result.error)),
                        false, title);
        return false;
    }
    if (result.bookings.isEmpty()) {
        kltMessageHinweis(parent,
                          QStringLiteral("Die Datei \"%1\" enthält keine Buchungen. Es wurde nichts übernommen.")
                              .arg(KltServices::literalText(QFileInfo(file).fileName())),
                          false, title);
        return false;
    }
    // A QIF file that names no account: its bookings belong to the file.
    const QString fallback = QFileInfo(file).completeBaseName();
    bool unnamed = false;
    // A file umsatz.mai.qif gives its unnamed bookings the account umsatz.mai, since
    // completeBaseName cuts just the last suffix.
    for (KLT::StatementBooking& b : result.bookings)
        if (b.account.isEmpty()) {
            b.account = fallback;
            unnamed = true;
        }
    // Added once, however many bookings lacked an account. It goes to the end, so accounts the
    // file names stay first, which matters for bankConnectionId.
    if (unnamed)
        result.accounts << KLT::BookingAccount(fallback, fallback);
    kx_logInfo(QStringLiteral("%1: %2 Buchungen aus %3 gelesen (%4)")
                   .arg(title)
                   .arg(result.bookings.size())
                   .arg(file, result.format));
    return true;
}

} // namespace

int Fdx4WizzardDlg::start(QWidget* parent, const int& kind, unsigned long&,
                          QList<kxDravikCommon::Transaction>* transactions, QString& bankConnectionId)
{
    KLT::StatementResult result;
    const bool any = kind == AnyStatement;
    // The null test comes first, so no file dialog opens without a place for the bookings.
    if (!transactions
        || !readStatement(parent, sourceTitle(kind),
                          any ? QStringLiteral("Bankbuchungen (*.xml *.camt *.sta *.mt940 *.940 *.txt *.qif);;Alle Dateien (*)")
                              : QStringLiteral("Kontoauszüge (*.xml *.camt *.sta *.mt940 *.940 *.txt);;Alle Dateien (*)"),
                          QStringLiteral("LastStatementFile"), any ? Accepts::Any : Accepts::Statements, result))
        return 0;
    *transactions = result.bookings;
    g_lastAccounts = result.accounts;
    bankConnectionId = result.accounts.isEmpty() ? QString() : result.accounts.first().getID();
    return result.bookings.size();
}

QList<KLT::BookingAccount> Fdx4WizzardDlg::lastAccounts()
{
    return g_lastAccounts;
}

int kxHBQWizzardDialog::start(QWidget* parent, int, QList<HbsQifBuchung>* records)
{
    KLT::StatementResult result;
    if (!records
        || !readStatement(parent, sourceTitle(7), QStringLiteral("QIF-Dateien (*.qif);;Alle Dateien (*)"),
                          QStringLiteral("LastQIFFile"), Accepts::Qif, result))
        return 0;
    *records = result.records();
    // Counts the converted records, whereas the box-item form counts the bookings read.
    return records->size();
}

int kxHBQWizzardDialog::start(QWidget* parent, int type, BoxItemsByAccount& items)
{
    KLT::StatementResult result;
    if (!readStatement(parent, sourceTitle(7), QStringLiteral("QIF-Dateien (*.qif);;Alle Dateien (*)"),
                       QStringLiteral("LastQIFFile"), Accepts::Qif, result))
        return 0;
    items = KLT::convertTransaction2BoxItem(result.bookings, result.accounts, type, QString());
    return result.bookings.size();
}

namespace KLT {

BoxItemsByAccount convertTransaction2BoxItem(const QList<kxDravikCommon::Transaction>& transactions,
                                             const QList<BookingAccount>& accounts, int, const QString&)
{
    StatementResult all;
    all.format = QStringLiteral("stmt");
    all.bookings = transactions;
    BoxItemsByAccount map;
    // known grows while the bookings are walked, so a missing account is added once: with A listed
    // and bookings of A, B and B it ends as A, B. Without this the bookings of B would have no
    // entry in the map.
    QList<BookingAccount> known = accounts;
    for (const kxDravikCommon::Transaction& t : transactions) {
        bool listed = false;
        for (const BookingAccount& a : known)
            listed = listed || a.getID() == t.account;
        if (!listed)
            known << BookingAccount(t.account, t.account);
    }
    for (const BookingAccount& a : known) {
        const QList<BoxItem> items = all.boxItems(a.getID());
        // An account without items gets no entry, so callers cannot expect every account as a key.
        if (!items.isEmpty())
            map.insert(a, items);
    }
    return map;
}

QList<HbsQifBuchung> transactionRecords(const QList<kxDravikCommon::Transaction>& transactions)
{
    // A temporary result, needed just for records(), the conversion that the records form of the
    // QIF dialog uses too.
    StatementResult all;
    all.bookings = transactions;
    return all.records();
}

} // namespace KLT
