#pragma once
// The cash book a saved case file carries, read with a connection of the
// test's own: the book's database is written to a scratch file and handed
// to the query step, which reads what it checks.
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>

#include <QFile>
#include <QSqlDatabase>
#include <QString>

#include <functional>

// False when the case cannot be read, holds no cash book or the book does not open.
inline bool readSavedCashBook(const QString& caseFile, const QString& scratch,
                              const std::function<void(QSqlDatabase&)>& query)
{
    const CaseFile::LoadResult loaded = CaseFile::readCase(caseFile);
    if (loaded.error != 0 || !loaded.steuer)
        return false;
    for (const CaseDocument& doc : loaded.steuer->documents()) {
        if (doc.uuid != KontoGlobal::DocumentId)
            continue;
        QFile f(scratch);
        if (!f.open(QIODevice::WriteOnly) || f.write(doc.data) != doc.data.size())
            return false;
        f.close();
        const QString connection = QStringLiteral("gespeichertes-kassenbuch");
        bool opened = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(scratch);
            opened = db.open();
            if (opened)
                query(db);
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
        return opened;
    }
    return false;
}
