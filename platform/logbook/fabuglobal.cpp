#include "fabuglobal.h"

#include <platform/core/globalinst.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <atomic>

namespace {
QString nextConnectionName()
{
    static std::atomic<int> counter{0};
    return QStringLiteral("fabu-%1").arg(++counter);
}

const char* const CreateTable =
    "CREATE TABLE IF NOT EXISTS fabuFahrzeuge ("
    "FahrzeugID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Kennzeichen TEXT NOT NULL DEFAULT '')";
const char* const InsertFahrzeug = "INSERT INTO fabuFahrzeuge (Kennzeichen) VALUES (?)";
const char* const FirstKennzeichen = "SELECT Kennzeichen FROM fabuFahrzeuge ORDER BY FahrzeugID";
} // namespace

FabuGlobal::FabuGlobal(const QString& databasePath) : m_path(databasePath), m_connection(nextConnectionName()) {}

FabuGlobal::~FabuGlobal()
{
    close();
}

QString FabuGlobal::databasePath() const
{
    if (!m_path.isEmpty())
        return m_path;
    const GlobalInst& g = GlobalInst::instance();
    const QString name = g.GetDB_Name(DbSlot);
    if (name.isEmpty())
        return QString();
    const QString dir = g.GetDB_Dir(DbSlot);
    return QDir(dir.isEmpty() ? defaultFolder() : dir).filePath(name);
}

QString FabuGlobal::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

void FabuGlobal::adoptFormerDefault(const QString& path) const
{
    // Earlier versions put an unconfigured logbook into the working folder.
    // A logbook there is copied once into the data folder, the old file
    // stays where it is.
    const GlobalInst& g = GlobalInst::instance();
    if (!m_path.isEmpty() || !g.GetDB_Dir(DbSlot).isEmpty() || QFileInfo::exists(path))
        return;
    const QString former = QDir::current().absoluteFilePath(g.GetDB_Name(DbSlot));
    if (!QFileInfo(former).isFile() || QFileInfo(former) == QFileInfo(path))
        return;
    // Whole or not at all: a half copy would count as the logbook next time.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !KltSafeFile::copy(former, path)) {
        kx_logError(QStringLiteral("Fahrtenbuch: %1 lässt sich nicht nach %2 kopieren.")
                        .arg(QDir::toNativeSeparators(former), QDir::toNativeSeparators(path)));
        return;
    }
    kx_logInfo(QStringLiteral("Fahrtenbuch: %1 aus dem Arbeitsordner nach %2 kopiert; die alte Datei bleibt unverändert.")
                   .arg(QDir::toNativeSeparators(former), QDir::toNativeSeparators(path)));
}

void FabuGlobal::setDatabasePath(const QString& path)
{
    close();
    m_path = path;
}

void FabuGlobal::close()
{
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

bool FabuGlobal::open(bool create)
{
    const QString path = databasePath();
    if (path.isEmpty())
        return false;
    if (m_db.isValid() && m_db.isOpen() && m_db.databaseName() == path)
        return true;
    close();
    adoptFormerDefault(path);
    if (create && !QDir().mkpath(QFileInfo(path).absolutePath())) {
        kx_logError(QStringLiteral("Fahrtenbuch: Ordner für %1 lässt sich nicht anlegen.").arg(QDir::toNativeSeparators(path)));
        return false;
    }
    if (!create && !QFileInfo(path).isFile())
        return false;
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    m_db.setDatabaseName(path);
    if (!create)
        m_db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!m_db.open()) {
        kx_logError(QStringLiteral("Fahrtenbuch: Datenbank %1 lässt sich nicht öffnen: %2")
                        .arg(path, m_db.lastError().text()));
        close();
        return false;
    }
    return true;
}

QSqlDatabase* FabuGlobal::GetDBConnectFabu_Ptr()
{
    if (!open(false))
        return nullptr;
    return &m_db;
}

bool FabuGlobal::createDatabase()
{
    // Reopen writable: a read-only connection may be open.
    close();
    if (!open(true))
        return false;
    QSqlQuery q(m_db);
    if (!q.exec(QString::fromLatin1(CreateTable))) {
        kx_logError(QStringLiteral("Fahrtenbuch: Tabelle fabuFahrzeuge: %1").arg(q.lastError().text()));
        return false;
    }
    // Both table sets use CREATE IF NOT EXISTS and add only missing columns.
    return createLogbookTables() && createLogTables();
}

int FabuGlobal::addFahrzeug(const QString& kennzeichen)
{
    if (!createDatabase())
        return -1;
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(InsertFahrzeug));
    q.addBindValue(kennzeichen);
    if (!q.exec()) {
        kx_logError(QStringLiteral("Fahrtenbuch: Fahrzeug nicht angelegt: %1").arg(q.lastError().text()));
        return -1;
    }
    return q.lastInsertId().toInt();
}

QString FabuGlobal::firstKennzeichen()
{
    QSqlDatabase* db = GetDBConnectFabu_Ptr();
    if (!db)
        return QString();
    QSqlQuery q(*db);
    if (!q.exec(QString::fromLatin1(FirstKennzeichen))) {
        kx_logError(QStringLiteral("Fahrtenbuch: Fahrzeuge nicht lesbar: %1").arg(q.lastError().text()));
        return QString();
    }
    if (!q.next())
        return QString();
    return q.value(0).toString().trimmed();
}

FabuGlobal* GetFabuGlobal(int which)
{
    if (which != 1)
        return nullptr;
    static FabuGlobal active;
    return &active;
}

namespace KLT::global {
FabuGlobal* FV(const ProjektIndex& slot, int kind)
{
    if (kind != 0 || slot != ProjektIndex::activeIndex())
        return nullptr;
    return GetFabuGlobal(1);
}

void FzgVerwClear(FabuGlobal* fv, int mode)
{
    if (fv && mode == 1)
        fv->Clear();
}
} // namespace KLT::global
