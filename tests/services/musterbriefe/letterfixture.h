/*
 * Creates a SQLite file in a temporary directory from a fixed set of letter tables followed by the
 * caller's SQL, which can therefore fill those tables at once. The file is then opened through a
 * named Qt connection that lasts as long as the fixture. Two fixtures alive together need
 * different names, as Qt replaces a connection of the same name.
 */
#pragma once
// A small letter database built from SQL given by the test.
#include <services/musterbriefe/musterbriefdb.h>

#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QtTest>

struct LetterFixture {
    QTemporaryDir dir;
    QSqlDatabase db;
    QString connection;
    explicit LetterFixture(const QString& sql, const QString& name = QStringLiteral("letters_test"))
        : connection(name)
    {
        QString error;
        const QString file = dir.filePath(QStringLiteral("letters.sqlite"));
        const QString schema = QStringLiteral(
            "CREATE TABLE Musterbriefe (ID INTEGER, Nr INTEGER, Condition TEXT, Brief TEXT);\n"
            "CREATE TABLE MBriefe (Id INTEGER, Lebenssachverhalt INTEGER, Art INTEGER, RangLebenssachverhalt INTEGER, Beschreibung TEXT);\n"
            "CREATE TABLE MBDokumente (Dateiname TEXT, Lebenssachverhalt INTEGER, Art INTEGER, RangLebenssachverhalt INTEGER, Titel TEXT);\n"
            "CREATE TABLE MBArt (ID INTEGER, Art TEXT);\n"
            "CREATE TABLE MBLebenssachverhalt (ID INTEGER, Thema TEXT);\n"
            "CREATE TABLE VDLebenssachverhalt (ID INTEGER, Thema TEXT);\n"
            "CREATE TABLE Videos (Lebenssachverhalt INTEGER, Art INTEGER, RangLebenssachverhalt INTEGER, Titel TEXT, VideoID TEXT, Beschreibung TEXT, Dateiname TEXT, ytID TEXT, Volltext TEXT, VK_STD INTEGER);\n");
        if (!Musterbriefe::buildDatabase(file, schema + sql, &error))
            qWarning("%s", qPrintable(error));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(file);
        db.open();
    }
    ~LetterFixture()
    {
        db.close();
        // Qt expects no handle to a connection when it is removed, so the member is emptied first.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
};
