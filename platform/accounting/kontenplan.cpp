/*
 * Finds the chart-of-accounts database for SKR03 or SKR04, attaches it to another connection on
 * request, and answers names of categories and tax keys from a cache in memory. A lookup goes
 * through currentNames, which asks databaseFile for the path and reads both name tables again
 * through a short-lived connection when the path, the file's time of change or the read flag says
 * the cache is stale. setDatabaseFile and reload only change the shared state; the reading waits
 * for the next lookup. Cache and override path are plain statics without a lock.
 */
#include "kontenplan.h"

#include "kontoglobal.h"

#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

struct Names {
    // Set even when the file is missing or cannot be opened, so a failed read is not repeated on
    // each lookup; a new path, a new time of change or reload brings the next try.
    bool read = false;
    QString file;          // the chart the names were read from
    QDateTime modified;    // and its time of change then
    QHash<int, QString> kategorien;
    QHash<int, QString> schluessel;
    QHash<int, QString> schluesselKurz;
};

Names& names()
{
    static Names n;
    return n;
}

QString& overridePath()
{
    static QString path;
    return path;
}

// Reads both name tables through a connection of its own, opened read-only.
void readNames(Names& n, const QString& file)
{
    // Starting from an empty cache keeps names of the former chart from surviving a failed read.
    n = Names();
    n.read = true;
    n.file = file;
    if (file.isEmpty())
        return;
    n.modified = QFileInfo(file).lastModified();
    const QString connection = QStringLiteral("kontenplan-namen");
    {
        // The inner block ends the life of db and both queries before removeDatabase, since Qt
        // wants no handle on a connection left when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        db.setDatabaseName(file);
        if (!db.open()) {
            kx_logWarning(QStringLiteral("Kontenplan nicht zu öffnen: %1").arg(db.lastError().text()));
        } else {
            QSqlQuery k(db);
            if (k.exec(QStringLiteral("SELECT Kategorie, Bezeichnung FROM eurKategorien")))
                while (k.next())
                    n.kategorien.insert(k.value(0).toInt(), k.value(1).toString());
            QSqlQuery s(db);
            if (s.exec(QStringLiteral("SELECT Steuerschluessel, Bezeichnung, Kurzbezeichnung FROM eurSteuerschluessel")))
                while (s.next()) {
                    // Row 0 stands for "no tax key" in the journal; names
                    // answer empty for it.
                    if (s.value(0).toInt() == 0)
                        continue;
                    n.schluessel.insert(s.value(0).toInt(), s.value(1).toString());
                    n.schluesselKurz.insert(s.value(0).toInt(), s.value(2).toString());
                }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(connection);
}

const Names& currentNames()
{
    Names& n = names();
    const QString file = Kontenplan::databaseFile();
    if (!n.read || n.file != file || (!file.isEmpty() && QFileInfo(file).lastModified() != n.modified))
        readNames(n, file);
    return n;
}

} // namespace

namespace Kontenplan {

const QString Skr03 = QStringLiteral("SKR03");
const QString Skr04 = QStringLiteral("SKR04");

QString normalized(const QString& chart)
{
    QString name = chart.toUpper();
    name.remove(QLatin1Char(' '));
    return name == Skr04 ? Skr04 : Skr03;
}

QString fileName(const QString& chart)
{
    // normalized limits the result to two names: "skr 04" gives "kontenplan-skr04.sqlite", an
    // unknown chart "kontenplan-skr03.sqlite".
    return QStringLiteral("kontenplan-%1.sqlite").arg(normalized(chart).toLower());
}

QString databaseFile(const QString& chart)
{
    // A set override decides alone: when its file does not exist the answer is empty, without
    // falling back to the installed chart.
    if (!overridePath().isEmpty())
        return QFileInfo(overridePath()).isFile() ? overridePath() : QString();
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/resources/") + fileName(chart);
    return QFileInfo(installed).isFile() ? installed : QString();
}

void setDatabaseFile(const QString& path)
{
    overridePath() = path;
    reload();
}

bool attach(QSqlDatabase& db, const QString& chart)
{
    const QString file = databaseFile(chart);
    if (file.isEmpty()) {
        kx_logWarning(QStringLiteral("Kontenplan fehlt: %1").arg(fileName(chart)));
        return false;
    }
    QSqlQuery q(db);
    // SQLite refuses a second ATTACH under a name in use. finish ends the pending SELECT first,
    // because a statement still active can keep DETACH from succeeding.
    if (q.exec(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = 'kontenplan'")) && q.next()) {
        q.finish();
        // A failed detach is only logged here; the ATTACH below then fails on the taken name and
        // returns false.
        if (!q.exec(QStringLiteral("DETACH DATABASE kontenplan")))
            kx_logWarning(QStringLiteral("Kontenplan nicht zu lösen: %1").arg(q.lastError().text()));
    }
    q.prepare(QStringLiteral("ATTACH DATABASE ? AS kontenplan"));
    q.addBindValue(file);
    if (!q.exec()) {
        kx_logWarning(QStringLiteral("Kontenplan nicht anzuhängen: %1").arg(q.lastError().text()));
        return false;
    }
    return true;
}

QString kategorieBezeichnung(int kategorie)
{
    // Zero is answered before currentNames, so it costs no file access.
    return kategorie == 0 ? QString() : currentNames().kategorien.value(kategorie);
}

QString steuerschluesselBezeichnung(int schluessel, bool kurz)
{
    if (schluessel == 0)
        return QString();
    const Names& n = currentNames();
    return kurz ? n.schluesselKurz.value(schluessel) : n.schluessel.value(schluessel);
}

void reload()
{
    names().read = false;
}

} // namespace Kontenplan

QString KontoGlobal::getKategorieBezeichnung(int kategorie)
{
    return Kontenplan::kategorieBezeichnung(kategorie);
}

QString KontoGlobal::getSteuerschluesselBezeichnung(int schluessel, bool kurz)
{
    return Kontenplan::steuerschluesselBezeichnung(schluessel, kurz);
}
