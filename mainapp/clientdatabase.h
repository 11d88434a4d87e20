#pragma once
// The client database of the client-management program, as far as the main
// window reads it: the client number text of a client's row in PersData.
#include <QSqlDatabase>
#include <QString>

namespace ClientDatabase {

// Name of the connection the client-management exchange opens.
constexpr const char* ConnectionName = "quon-mandantendb";

struct ClientNumberText {
    bool found = false;
    QString text;
    QString error; // German text when the query failed
};

// The field "aa1_Mandantennummer" of the PersData row whose MandantNr is the
// number. The number is bound as a value, never put into the statement.
ClientNumberText readClientNumberText(const QSqlDatabase& db, int clientNumber);

} // namespace ClientDatabase
