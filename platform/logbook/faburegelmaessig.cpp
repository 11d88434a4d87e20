// The logbook's regular costs and its cost list (docs/formats.md, "Logbook").
#include "fabuglobal.h"

#include <platform/core/datehelper.h>
#include <platform/system/log.h>

#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const char* const CreateCostTables[] = {
    "CREATE TABLE IF NOT EXISTS fabuKostenVorlage ("
    "VorlageID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Bezeichnung TEXT NOT NULL DEFAULT '', "
    "Betrag INTEGER NOT NULL DEFAULT 0, "
    "Intervall INTEGER NOT NULL DEFAULT 1, "
    "Beginn TEXT NOT NULL, "
    "Ende TEXT NOT NULL DEFAULT '', "
    "Erinnerung INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS fabuKosten ("
    "KostenID INTEGER PRIMARY KEY AUTOINCREMENT, "
    "Datum TEXT NOT NULL, "
    "Bezeichnung TEXT NOT NULL DEFAULT '', "
    "Betrag INTEGER NOT NULL DEFAULT 0, "
    "VorlageID INTEGER NOT NULL DEFAULT 0, "
    "Faellig TEXT NOT NULL DEFAULT '', "
    "Erinnerung INTEGER NOT NULL DEFAULT 0)",
    // Each due day of a regular cost is made once.
    "CREATE UNIQUE INDEX IF NOT EXISTS fabuKostenFaellig ON fabuKosten (VorlageID, Faellig, Erinnerung) "
    "WHERE VorlageID > 0",
};

const char* const InsertVorlage =
    "INSERT INTO fabuKostenVorlage (Bezeichnung, Betrag, Intervall, Beginn, Ende, Erinnerung) VALUES (?, ?, ?, ?, ?, ?)";
const char* const SelectVorlagen =
    "SELECT VorlageID, Bezeichnung, Betrag, Intervall, Beginn, Ende, Erinnerung FROM fabuKostenVorlage ORDER BY VorlageID";
const char* const DoneDays = "SELECT Faellig FROM fabuKosten WHERE VorlageID = ? AND Erinnerung = ?";
const char* const InsertKosten =
    "INSERT INTO fabuKosten (Datum, Bezeichnung, Betrag, VorlageID, Faellig, Erinnerung) VALUES (?, ?, ?, ?, ?, ?)";
const char* const SelectKosten =
    "SELECT Datum, Bezeichnung, Betrag, VorlageID FROM fabuKosten WHERE Erinnerung = 0 ORDER BY Datum, KostenID";
const char* const HasCostTables = "SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'fabuKostenVorlage'";

QString iso(const QDate& d)
{
    return d.isValid() ? d.toString(Qt::ISODate) : QStringLiteral("");
}

} // namespace

bool FabuGlobal::createCostTables()
{
    if (!createDatabase())
        return false;
    QSqlQuery q(m_db);
    for (const char* sql : CreateCostTables) {
        if (!q.exec(QString::fromLatin1(sql))) {
            kx_logError(QStringLiteral("Fahrtenbuch: Kostentabellen: %1").arg(q.lastError().text()));
            return false;
        }
    }
    return true;
}

int FabuGlobal::addKostenVorlage(const KostenVorlage& v)
{
    if (v.intervall <= 0 || !v.beginn.isValid()) {
        kx_logError(QStringLiteral("Fahrtenbuch: regelmäßige Kosten brauchen ein Intervall und einen ersten Termin"));
        return -1;
    }
    if (!createCostTables())
        return -1;
    QSqlQuery q(m_db);
    q.prepare(QString::fromLatin1(InsertVorlage));
    q.addBindValue(v.bezeichnung.isNull() ? QStringLiteral("") : v.bezeichnung);
    q.addBindValue(v.cents);
    q.addBindValue(v.intervall);
    q.addBindValue(iso(v.beginn));
    q.addBindValue(iso(v.ende));
    q.addBindValue(v.erinnerung ? 1 : 0);
    if (!q.exec()) {
        kx_logError(QStringLiteral("Fahrtenbuch: regelmäßige Kosten nicht angelegt: %1").arg(q.lastError().text()));
        return -1;
    }
    return q.lastInsertId().toInt();
}

int FabuGlobal::regelmaessigBuchen(int kind, int)
{
    if (kind < 0 || kind > 2)
        return 0;
    // Without a logbook, or one without regular costs, nothing is due; the
    // file is not created by asking.
    QSqlDatabase* db = GetDBConnectFabu_Ptr();
    if (!db)
        return 0;
    {
        QSqlQuery has(*db);
        if (!has.exec(QString::fromLatin1(HasCostTables)) || !has.next())
            return 0;
    }
    if (!createCostTables())
        return 0;
    const bool reminders = kind == 1;
    const QDate today = DateHelper::today().toQDate();
    QSqlQuery all(m_db);
    all.setForwardOnly(true);
    if (!all.exec(QString::fromLatin1(SelectVorlagen))) {
        kx_logError(QStringLiteral("Fahrtenbuch: regelmäßige Kosten nicht lesbar: %1").arg(all.lastError().text()));
        return 0;
    }
    QList<KostenVorlage> vorlagen;
    while (all.next()) {
        KostenVorlage v;
        v.id = all.value(0).toInt();
        v.bezeichnung = all.value(1).toString();
        v.cents = all.value(2).toLongLong();
        v.intervall = all.value(3).toInt();
        v.beginn = QDate::fromString(all.value(4).toString(), Qt::ISODate);
        v.ende = QDate::fromString(all.value(5).toString(), Qt::ISODate);
        v.erinnerung = all.value(6).toInt() != 0;
        if (v.erinnerung == reminders && v.intervall > 0 && v.beginn.isValid())
            vorlagen << v;
    }
    all.finish();
    if (!m_db.transaction()) {
        kx_logError(QStringLiteral("Fahrtenbuch: %1").arg(m_db.lastError().text()));
        return 0;
    }
    int made = 0;
    for (const KostenVorlage& v : vorlagen) {
        QSqlQuery done(m_db);
        done.prepare(QString::fromLatin1(DoneDays));
        done.addBindValue(v.id);
        done.addBindValue(reminders ? 1 : 0);
        if (!done.exec()) {
            kx_logError(QStringLiteral("Fahrtenbuch: %1").arg(done.lastError().text()));
            m_db.rollback();
            return 0;
        }
        QSet<QString> doneDays;
        while (done.next())
            doneDays.insert(done.value(0).toString());
        for (int k = 0;; ++k) {
            const QDate day = v.beginn.addMonths(k * v.intervall);
            if (!day.isValid() || day > today || (v.ende.isValid() && day > v.ende))
                break;
            if (doneDays.contains(iso(day)))
                continue;
            QSqlQuery insert(m_db);
            insert.prepare(QString::fromLatin1(InsertKosten));
            insert.addBindValue(iso(day));
            insert.addBindValue(v.bezeichnung);
            insert.addBindValue(v.cents);
            insert.addBindValue(v.id);
            insert.addBindValue(iso(day));
            insert.addBindValue(reminders ? 1 : 0);
            if (!insert.exec()) {
                kx_logError(QStringLiteral("Fahrtenbuch: Kosteneintrag nicht angelegt: %1").arg(insert.lastError().text()));
                m_db.rollback();
                return 0;
            }
            ++made;
        }
    }
    if (!m_db.commit()) {
        kx_logError(QStringLiteral("Fahrtenbuch: %1").arg(m_db.lastError().text()));
        m_db.rollback();
        return 0;
    }
    return made;
}

QList<FabuGlobal::Kosten> FabuGlobal::kosten()
{
    QList<Kosten> out;
    QSqlDatabase* db = GetDBConnectFabu_Ptr();
    if (!db)
        return out;
    QSqlQuery q(*db);
    q.setForwardOnly(true);
    if (!q.exec(QString::fromLatin1(SelectKosten)))
        return out;  // a logbook without cost list
    while (q.next())
        out << Kosten{QDate::fromString(q.value(0).toString(), Qt::ISODate), q.value(1).toString(),
                      q.value(2).toLongLong(), q.value(3).toInt()};
    return out;
}
