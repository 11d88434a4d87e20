#pragma once
// Resource tables: tables of a resource file of the program (an SQLite
// database made at build time from a source in resources/, installed beside
// the program in "resources/"). The program reads them from a copy in the
// user's data folder, made when the installed file is newer, since SQLite
// cannot open a file inside the program's compiled-in resources.
//
//   kxResourceTable table(zResId(QStringLiteral("Bescheidpruefungstexte"),
//                                KLT_ApplicationDirectories::getFilenameInResourceDir("qanl19.rsc")));
//   while (table.fetch())
//       use(table.getField(QStringLiteral("var")));
//
// Rows come in the order of the source. Reading is read-only through Qt Sql;
// a table name is taken only when it is a plain identifier.
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVector>

class zResId
{
public:
    zResId(const QString& table, const QString& file) : m_table(table), m_file(file) {}
    const QString& table() const { return m_table; }
    const QString& file() const { return m_file; }

private:
    QString m_table;
    QString m_file;
};

class kxResourceTable
{
public:
    explicit kxResourceTable(const zResId& id);
    ~kxResourceTable();
    kxResourceTable(const kxResourceTable&) = delete;
    kxResourceTable& operator=(const kxResourceTable&) = delete;

    // False when the file or the table is missing (nothing to read).
    bool isOpen() const { return m_open; }
    // The next row; false after the last one.
    bool fetch();
    // A column of the current row as text; empty for an unknown column.
    QString getField(const QString& column) const;
    void close();

private:
    bool m_open = false;
    int m_row = -1;
    QStringList m_columns;
    QVector<QStringList> m_rows;
};
