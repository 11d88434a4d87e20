#pragma once
// The sample-letter database: SQLite, built from the program's own SQL source
// (resources/letters/musterbriefe.sql) on first use in the user's data
// folder, and built again when the source changes.
#include <QSqlDatabase>
#include <QString>

namespace Musterbriefe {

// The connection name of the letter database (database connection 8).
QString connectionName();
// Opens the letter database, building it first where needed; an invalid
// database when it cannot be built (logged).
QSqlDatabase database();
// Builds a database file from SQL statements (";" at a line end ends one,
// "--" lines are comments); false with the reason when a statement fails.
bool buildDatabase(const QString& file, const QString& sql, QString* error);
// Registers the compiled-in sources (SQL, template, style sheets); called by database().
void initResources();
// Where the built database lies (the user's data folder).
QString databaseFile();

} // namespace Musterbriefe
