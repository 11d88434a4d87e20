#pragma once
// The decisions of the import dispatcher and the bank-booking import that
// need no window: which import an id names, which ones need the taxpayer's
// personal data, which result step a program mode takes, the message after
// bookings were stored, and the labelled backup after an import.
#include <platform/accounting/kontoglobal.h>
#include <platform/core/boxitem.h>
#include <platform/imports/kximporttree.h>

#include <QList>
#include <QString>

namespace ImportDecisions {

// A bank-booking source: its name (for the import tree and the backup label)
// and import type; an empty name outside the table.
struct Source {
    QString name;
    int importType = -1;
};
Source source(int importId);

// Ids handled by the bank-booking import (25, 1355, 1356, 1359-1361, 1363, 1368, 1370).
bool isBankImport(int importId);
// Ids that ask for the taxpayer's birth date first (in modes 4, 0x20, 0x10, 1, 2).
bool needsPersonalData(int importId);
// Whether the personal data are asked for in the current program mode.
bool personalDataModeActive();
// The form imports of the office and landlord products (34, 45: kind 8; 37:
// kind 7): the assistant's title and introduction; kind 0 for other ids.
struct FormImport {
    int kind = 0;
    QString title;
    QString text;
};
FormImport formImport(int importId);

// Where imported bank bookings go in the current program mode.
enum class Destination {
    CashBook,     // income-surplus accounting (EUE | EUE_EUR): the cash book
    BookingTable, // income tax and tax preview (EST | PROGNOSE): the case's booking table
    ImportTree    // every other mode
};
Destination destination();

struct Message {
    QString title;
    QString text;
    bool isError = false;
};
// What one import of bank bookings did: bookings read, added, there
// already (and of those completed, e.g. a category filled in), and of the
// added ones those filed into a tax category, filed as not relevant for the
// tax, and left uncategorised.
struct ImportCounts {
    int read = 0;
    int added = 0;
    int known = 0;
    int completed = 0;
    int categorised = 0;
    int notRelevant = 0;
    int open = 0;
    QString notice;   // what the reader told beside (columns not read), added to the message
    // Counts the categories of the added bookings.
    void countCategory(const QString& category);
};
// The message after result step 3: the counts and the table's answer.
Message boxItemResult(const ImportCounts& counts, KLT::ImportBoxItemError error);
// The message after result step 1 (turnovers into the cash book), from the
// number of turnovers read and added and the cash book's error text.
Message cashBookResult(int read, int added, const QString& error);

// The backup label after an import: "nach_" and the source name.
inline QString backupLabel(const QString& sourceName) { return QStringLiteral("nach_") + sourceName; }
// Copies the saved case file into the backup folder as
// "<name>_<label>_<yyyyMMdd-HHmmss>.<suffix>"; answers the copy's path, empty
// when none could be made.
QString backupCaseFile(const QString& caseFile, const QString& label);
// The folder of those copies: "Sicherungen" in the per-user data folder.
QString backupFolder();

// A save name for booking XML files: ".xml" appended unless the name holds
// ".xml" (case-sensitive, anywhere).
QString withXmlSuffix(const QString& name);

// The edition's name of the import tree.
QString importTreeName();

// The child id of a case dialog: the income-surplus statement's pages
// (KONT_EUER[M] and below) are 17000, the one page id 44 imports from;
// any other page has its node's form number (0 for none).
constexpr int EurDialogChildId = 17000;
int childIdOfPage(const QString& dlgPath);

} // namespace ImportDecisions

// Result step 1: the records become turnovers of the active case's cash
// book (rows receives them), keyed from its highest key + 1, and the user is
// told how many were added or why none was. Answers 1 when the cash book
// took them (new ones or none new), 0 when it failed (nothing stored).
int storeQifBookingsInCashBook(QList<HbsQifBuchung>* records, QList<STBStruct>* rows, int importType);
