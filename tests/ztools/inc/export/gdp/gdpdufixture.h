#pragma once
// Small fixtures of the GDPdU tests: a cash-basis case with its cash book in
// the active slot, a logbook database, and the two independent checks of an
// export (xmllint against the shipped DTD, Python's csv module reading the
// files back against the databases).
#include <platform/accounting/kontenplan.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/logbook/fabuglobal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QString>
#include <QVariant>

namespace GdpduTest {

// A table file's bytes as Latin-1 text (Windows-1252 agrees on the letters used).
inline QString fileText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// A cash-basis case of the year in the active slot with master data.
inline KontoGlobal* eurCase(int year = 2019, bool master = true)
{
    Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    steuer->setModi(0x200);
    steuer->setSteuerjahr(year);
    if (master)
        if (DatenBase* r = steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true)) {
            auto set = [r](const char* n, const QString& v) {
                r->getVar(QString::fromLatin1(n), QString(), true)->setValue(DatenTyp(v));
            };
            set("Name", QStringLiteral("Erika Beispiel"));
            set("Betrieb", QStringLiteral("Atelier \"Nord\""));
            set("Strasse", QStringLiteral("Hauptstraße 1"));
            set("PLZ", QStringLiteral("80331"));
            set("Ort", QStringLiteral("München"));
            set("Telefon", QStringLiteral("089 123"));
            r->getVar(QStringLiteral("Jahr"), QString(), true)->setValue(DatenTyp(year));
            set("Kontenrahmen", QStringLiteral("SKR03"));
        }
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    if (book)
        book->setSteuerjahr(year);
    return book;
}

inline int book(KontoGlobal* k, const QDate& day, qint64 cents, const QString& konto, const QString& text,
                int stornoVon = 0)
{
    KontoBuchung b;
    b.datum = day;
    b.betrag = EuroType::fromCents(cents);
    b.konto = konto;
    b.gegenkonto = QStringLiteral("1800");
    b.text = text;
    b.stornoVon = stornoVon;
    return k->addBuchung(b);
}

// A logbook database at path with the logbook's tables (empty).
inline bool logbook(const QString& path)
{
    FabuGlobal maker(path);
    const bool ok = maker.createDatabase();
    maker.close();
    GetFabuGlobal(1)->setDatabasePath(path);
    return ok;
}

// Runs statements on the logbook at path through a connection of its own.
inline bool fill(const QString& path, const QStringList& statements, QString* error = nullptr)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("gdpdu-fill"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        for (const QString& s : statements)
            if (ok && !q.exec(s)) {
                ok = false;
                if (error)
                    *error = s + QStringLiteral(": ") + q.lastError().text();
            }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("gdpdu-fill"));
    // The export's connection sees the new rows when it opens again.
    GetFabuGlobal(1)->close();
    return ok;
}

// xmllint --dtdvalid with the DTD written beside the index; empty when valid.
inline QString dtdProblems(const QString& exportDir)
{
    const QString xmllint = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (xmllint.isEmpty())
        return QStringLiteral("xmllint fehlt (libxml2-utils)");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(xmllint, {QStringLiteral("--noout"), QStringLiteral("--dtdvalid"),
                      QDir(exportDir).filePath(QStringLiteral("gdpdu-01-08-2002.dtd")),
                      QDir(exportDir).filePath(QStringLiteral("index.xml"))});
    if (!p.waitForFinished(60000))
        return QStringLiteral("xmllint läuft nicht");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}

// The Python reader: every file of the index read with the csv module
// against the databases; empty when all agree.
inline QString readBackProblems(const QString& exportDir, const QString& cashBook, const QString& logbookPath,
                                int logbookYear)
{
    const QString script = QProcessEnvironment::systemEnvironment().value(QStringLiteral("QUON_GDPDU_CHECK"));
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (script.isEmpty() || python.isEmpty())
        return QStringLiteral("python3 oder das Prüfskript fehlt");
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(python, {script, exportDir, cashBook, Kontenplan::databaseFile(), logbookPath, QString::number(logbookYear)});
    if (!p.waitForFinished(120000))
        return QStringLiteral("python3 läuft nicht");
    return p.exitCode() == 0 ? QString() : QString::fromUtf8(p.readAll());
}

} // namespace GdpduTest
