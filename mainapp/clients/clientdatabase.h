#pragma once
// The client database of the client-management program, as far as the main
// window reads it: the client number text of a client's row in PersData.
// Its connection is MandantGlobal::ConnectionName.
#include <QSqlDatabase>
#include <QString>

namespace ClientDatabase {

struct ClientNumberText {
    bool found = false;
    QString text;
    QString error; // German text when the query failed
};

// The field "aa1_Mandantennummer" of the PersData row whose MandantNr is the
// number. The number is bound as a value, never put into the statement.
ClientNumberText readClientNumberText(const QSqlDatabase& db, int clientNumber);

// The four values of the client text.
struct ClientFields {
    QString name;
    QString number;
    QString telephone;
    QString taxNumber;
};

// The PersData row of a client, as far as the client text uses it.
struct ClientRow {
    bool found = false;
    QString number;     // "aa1_Mandantennummer"
    QString lastName;   // "NameMG"
    QString firstName;  // "VornameMG"
    QString telephone;  // "TelefonMG"
    QString taxNumber;  // "SteuernummerMG"
    QString error;      // German text when the query failed
};

// The row whose MandantNr is the number (bound as a value); columns the
// table lacks read as empty.
ClientRow readClientRow(const QSqlDatabase& db, int clientNumber);

// Two name parts joined by a blank; an empty part leaves the blank out.
QString joinWithBlank(const QString& first, const QString& second);

// A row completes what the case left empty; the client number is always the row's.
void mergeRow(ClientFields& fields, const ClientRow& row);

// The rich text: name and client number always, telephone and tax number
// only when set and not "<leer>".
QString composeMandantText(const ClientFields& fields);

} // namespace ClientDatabase
