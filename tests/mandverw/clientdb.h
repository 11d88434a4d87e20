/*
 * Creates an SQLite client database in a temporary directory and imitates the peer's hand-over by
 * calling mv_onMessage directly, without a second process. A test can fill the tables through exec
 * or map and then give the path to mvHandOver, which announces the process before it sends any
 * data.
 */
#pragma once
// A client database as the client-management program keeps it (the tables
// the peer program creates, docs/formats.md "Client database"), on a real
// SQLite file, and the link state the program has after the peer handed it
// over.
#include <mandverw/mvlink.h>
#include <platform/gui/mandantglobal.h>
#include <tools/mvpeer/clientdbschema.h>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QVariant>
#include <QtTest/QTest>

struct ClientDb {
    // Must stay declared before path, which is built from it: members are initialized in
    // declaration order.
    QTemporaryDir dir;
    QString path;
    // Contains the object's address, so that two databases alive at once use separate connections.
    QString connection;

    explicit ClientDb(const QString& name = QStringLiteral("mandanten.db"))
        : path(dir.filePath(name)), connection(QStringLiteral("fixture-%1").arg(quintptr(this)))
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.open();
        for (const QString& statement : MvPeerDb::schema())
            exec(statement);
    }
    ~ClientDb()
    {
        GetMandantGlobal(1)->reset();
        // The false keeps a closed connection from being opened again. The handle is a temporary
        // that is gone before removeDatabase, which warns about connections still in use.
        QSqlDatabase::database(connection, false).close();
        QSqlDatabase::removeDatabase(connection);
    }

    bool exec(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery q(QSqlDatabase::database(connection));
        q.prepare(statement);
        for (const QVariant& v : values)
            q.addBindValue(v);
        if (!q.exec()) {
            qWarning("%s: %s", qPrintable(statement), qPrintable(q.lastError().text()));
            return false;
        }
        return true;
    }
    QVariant value(const QString& statement, const QVariantList& values = {})
    {
        QSqlQuery q(QSqlDatabase::database(connection));
        q.prepare(statement);
        for (const QVariant& v : values)
            q.addBindValue(v);
        // A failed statement and an empty result both give an invalid QVariant.
        return q.exec() && q.next() ? q.value(0) : QVariant();
    }
    void map(const QString& dlgname, const QString& dlgfeld, const QString& dbfeld, const QString& label,
             const QString& typ = QString(), int variante = 0, int ab = 0, int bis = 0)
    {
        // The values go in by column position, which differs from the parameter order: variante,
        // ab and bis come right after dlgname.
        exec(QStringLiteral("INSERT INTO MandantenFelder VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {dlgname, variante, ab, bis, dlgfeld, dbfeld, label, typ});
    }
};

// What the peer hands over, sent as a checked peer would (process `pid`).
inline void mvHandOver(qint64 pid, const QString& dbPath, unsigned long client, unsigned long fall,
                       const QString& caseFileName = QString(), const QString& fileName = QString())
{
    // Fills the UTF-8 bytes with zeros up to RecordSize. The size counts bytes, so an umlaut takes
    // two; longer text is not cut and has to fit.
    auto rec = [](const QString& text) {
        QByteArray r = text.toUtf8();
        r.append(QByteArray(MvCode::RecordSize - r.size(), '\0'));
        return r;
    };
    auto send = [pid](unsigned long code, long value, const QByteArray& record = QByteArray()) {
        MvMessageContext ctx;
        ctx.senderPid = pid;
        ctx.record = record;
        return mv_onMessage(code, value, &ctx);
    };
    // Goes first and names the sender's own pid, since a process becomes the peer only by
    // announcing itself.
    send(MvCode::Announce, long(pid));
    send(MvCode::DatabaseName, 1, rec(dbPath));
    send(MvCode::ClientNumber, long(client));
    send(MvCode::CaseNumber, long(fall));
    if (!caseFileName.isEmpty())
        send(MvCode::CaseFileName, 1, rec(caseFileName));
    if (!fileName.isEmpty())
        send(MvCode::FileName, 1, rec(fileName));
}
