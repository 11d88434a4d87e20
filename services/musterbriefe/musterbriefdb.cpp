/*
 * Provides the database of sample letters, built from SQL text compiled into the program and then
 * opened read-only. database() is the way in: it hands out the open connection or, without one,
 * compares the hash of the SQL text with the hash stored in the file and rebuilds the file when
 * they differ. Checking, building and reading use separate connection names, so they do not
 * disturb each other. On failure the answer is an invalid QSqlDatabase, which callers have to
 * check for.
 */
#include "musterbriefdb.h"

#include <platform/system/log.h>
#include <platform/system/privatefiles.h>
#include <platform/system/safefile.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

// Stands outside the namespace because Q_INIT_RESOURCE declares a function that must be found at
// global scope.
static void initLetterResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(musterbriefe);
        return true;
    }();
    (void)done;
}

namespace Musterbriefe {

namespace {
const QString SourceResource = QStringLiteral(":/musterbriefe/musterbriefe.sql");

// Splits the SQL text because QSqlQuery runs one statement per call with SQLite. The pieces come
// back trimmed and without their semicolon.
QStringList statements(const QString& sql)
{
    // ";" outside a quoted text ends a statement; "--" lines are comments.
    QStringList result;
    QString current;
    for (const QString& line : sql.split(QLatin1Char('\n'))) {
        // Only lines that begin with the marker are dropped. A comment behind code stays in, and a
        // quote or semicolon in it would count below, so the source should keep comments on lines
        // of their own.
        if (line.trimmed().startsWith(QLatin1String("--")))
            continue;
        current += line + QLatin1Char('\n');
    }
    QStringList out;
    QString statement;
    bool quoted = false;
    for (const QChar c : current) {
        // A doubled quote flips the state twice and so changes nothing: in 'it''s; ok' the
        // semicolon is still inside the text.
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted) {
            if (!statement.trimmed().isEmpty())
                out << statement.trimmed();
            statement.clear();
            continue;
        }
        statement += c;
    }
    // The last statement may lack its semicolon.
    if (!statement.trimmed().isEmpty())
        out << statement.trimmed();
    return out;
}

QString sourceHash(const QByteArray& source)
{
    return QString::fromLatin1(QCryptographicHash::hash(source, QCryptographicHash::Sha256).toHex());
}

// Empty when the file is no database, cannot be opened or lacks the table. That never equals a
// real hash of 64 digits, so such a file is rebuilt.
QString storedHash(const QString& file)
{
    const QString name = QStringLiteral("quon_musterbriefe_check");
    QString hash;
    {
        // The inner block ends the life of db and the query before removeDatabase, which otherwise
        // warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT Wert FROM Quelle WHERE Schluessel = 'sha256'")) && q.next())
                hash = q.value(0).toString();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return hash;
}
} // namespace

void initResources()
{
    initLetterResources();
}

QString connectionName()
{
    return QStringLiteral("quon_musterbriefe");
}

QString databaseFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/musterbriefe.sqlite");
}

bool buildDatabase(const QString& file, const QString& sql, QString* error)
{
    if (!KltPrivateFiles::makeFolder(QFileInfo(file).absolutePath())) {
        if (error)
            *error = QStringLiteral("Ordner nicht anzulegen: %1").arg(QFileInfo(file).absolutePath());
        return false;
    }
    // The database is built in a temporary file of its own (0600 before
    // SQLite opens it), which replaces the old one only when complete;
    // programs started side by side may build at once, the last one's stays.
    const QString name = QStringLiteral("quon_musterbriefe_build");
    QString why;
    QString replaceError;
    const bool built = KltSafeFile::replace(
        file,
        [&](const QString& temp) {
            bool ok = true;
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                db.setDatabaseName(temp);
                if (!db.open()) {
                    ok = false;
                    why = db.lastError().text();
                } else {
                    // One transaction for everything: SQLite would otherwise commit each statement
                    // separately, which is far slower.
                    db.transaction();
                    QSqlQuery q(db);
                    for (const QString& statement : statements(sql)) {
                        if (!q.exec(statement)) {
                            ok = false;
                            why = q.lastError().text() + QStringLiteral(": ") + statement.left(80);
                            break;
                        }
                    }
                    if (ok) {
                        // The hash is written last and in the same transaction, so a file that has
                        // it also has all the letters. Should creating the table fail, the insert
                        // below fails too and is reported.
                        q.exec(QStringLiteral("CREATE TABLE Quelle (Schluessel TEXT PRIMARY KEY, Wert TEXT)"));
                        q.prepare(QStringLiteral("INSERT INTO Quelle VALUES ('sha256', ?)"));
                        // database() compares this with the hash of the raw resource bytes. The
                        // two agree only if the text survives the way from UTF-8 to QString and
                        // back, so the source must be valid UTF-8 without a byte order mark;
                        // otherwise the file would be rebuilt each time.
                        q.addBindValue(sourceHash(sql.toUtf8()));
                        ok = q.exec();
                        if (!ok)
                            why = q.lastError().text();
                    }
                    ok = ok && db.commit();
                    db.close();
                }
            }
            // Done before the temporary file is moved into place, so that SQLite no longer holds
            // it open.
            QSqlDatabase::removeDatabase(name);
            return ok;
        },
        &replaceError);
    // The database's own reason where it gave one, else the file's.
    if (!built && error)
        *error = why.isEmpty() ? replaceError : why;
    return built;
}

QSqlDatabase database()
{
    // A connection in use is returned without comparing hashes again. Qt allows a connection only
    // in the thread that made it, so callers must stay in one thread.
    if (QSqlDatabase::contains(connectionName())) {
        QSqlDatabase db = QSqlDatabase::database(connectionName());
        if (db.isOpen())
            return db;
    }
    initLetterResources();
    QFile source(SourceResource);
    if (!source.open(QIODevice::ReadOnly)) {
        kx_logError(QStringLiteral("Quelle der Musterschreiben fehlt: %1").arg(SourceResource));
        return QSqlDatabase();
    }
    const QByteArray sql = source.readAll();
    const QString file = databaseFile();
    KltPrivateFiles::narrowFile(file);  // a database an earlier version left open
    // The file is tested first, so storedHash runs only on one that exists.
    if (!QFileInfo(file).isFile() || storedHash(file) != sourceHash(sql)) {
        QString error;
        if (!buildDatabase(file, QString::fromUtf8(sql), &error)) {
            kx_logError(QStringLiteral("Datenbank der Musterschreiben nicht zu erstellen: %1").arg(error));
            return QSqlDatabase();
        }
    }
    // The false keeps Qt from opening an existing connection at once: file name and options take
    // effect only if set before open().
    QSqlDatabase db = QSqlDatabase::contains(connectionName())
                          ? QSqlDatabase::database(connectionName(), false)
                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName());
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open()) {
        kx_logError(QStringLiteral("Datenbank der Musterschreiben nicht zu öffnen: %1").arg(db.lastError().text()));
        return QSqlDatabase();
    }
    return db;
}

} // namespace Musterbriefe
