#pragma once
// The imports of bank statement files: the finance-product sources read
// camt.053 and MT940 statements (Fdx4WizzardDlg), the Quicken source QIF
// files (kxHBQWizzardDialog); the readers are platform/imports'
// statementreader.h. A file that cannot be read is reported in German with
// the line of the bad record, and nothing is taken.
#include <platform/core/bookingaccount.h>
#include <platform/core/boxitem.h>
#include <platform/imports/kximporttree.h>
#include <platform/imports/statementreader.h>

#include <QList>
#include <QMap>

namespace kxDravikCommon {
// A booking of a bank statement file.
using Transaction = KLT::StatementBooking;
} // namespace kxDravikCommon

using BoxItemsByAccount = QMap<KLT::BookingAccount, QList<KLT::BoxItem>>;

class Fdx4WizzardDlg
{
public:
    // The kind of the bank-booking import: a camt.053, MT940 or QIF file,
    // told from its content.
    static constexpr int AnyStatement = 13;
    // kind: 3 "Fernwo-Import", 6 "Vensora-Import", 2 "Tormalin-Import",
    // AnyStatement "Bankbuchungen-Import".
    // Asks for a camt.053 or MT940 file (or QIF) and reads it; transactions receive
    // its bookings, bankConnectionId the first statement's account. Answers
    // the number of bookings read, 0 when cancelled or nothing was read.
    static int start(QWidget* parent, const int& kind, unsigned long& nextKey,
                     QList<kxDravikCommon::Transaction>* transactions, QString& bankConnectionId);
    // The accounts of the last file read (with their banks' names).
    static QList<KLT::BookingAccount> lastAccounts();
};

class kxHBQWizzardDialog
{
public:
    // The records form (cash book, import tree): answers the number read.
    static int start(QWidget* parent, int type, QList<HbsQifBuchung>* records);
    // The box-item form: the bookings per account of the QIF file.
    static int start(QWidget* parent, int type, BoxItemsByAccount& items);
};

namespace KLT {
// The transactions as booking-table items per account (ids from the
// bookings' keys); the import type and connection id are kept for the
// callers' form.
BoxItemsByAccount convertTransaction2BoxItem(const QList<kxDravikCommon::Transaction>& transactions,
                                             const QList<BookingAccount>& accounts, int importType,
                                             const QString& bankConnectionId);
// The transactions as import-tree records.
QList<HbsQifBuchung> transactionRecords(const QList<kxDravikCommon::Transaction>& transactions);
} // namespace KLT
