#pragma once
// The batch-filing table: returns put aside for a later batch filing, one
// row per case file and person, each with the data set its validation
// built. The table lives in one JSON file of ours (docs/formats.md,
// "ELSTER batch-filing table"): option "ElsterStapel" of section "Printer",
// else "elster-stapel.json" in the user's data folder. Reading it never
// changes it; a store writes the whole table anew under a temporary name
// and renames it when complete. A table that cannot be read is never
// overwritten. GUI thread only.
#include "elstertaxcore.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>

// One row: a return put aside.
struct kltElsterStapelZeile {
    QString datei;          // the case file, absolute
    int besitzer = 0;       // 1 taxpayer, 2 spouse, 3 both
    int jahr = 0;
    int datenart = 0;
    bool authentifiziert = false;
    QString email;          // address of the electronic assessment, if asked for
    QDateTime gespeichert;  // when the row was stored
    QJsonObject datensatz;  // the data set as validated

    bool isEmpty() const { return datei.isEmpty(); }
    QJsonObject toJson() const;
    static kltElsterStapelZeile fromJson(const QJsonObject& o);
};

// The rows of the table; rows appended but not stored stay empty and are
// not written.
class kltElsterStapelTabelle
{
public:
    int rowCount() const { return m_rows.size(); }
    // Appends n empty rows; answers the first new row.
    int appendZeilen(int n);
    const kltElsterStapelZeile& zeile(int row) const { return m_rows.at(row); }
    const QList<kltElsterStapelZeile>& zeilen() const { return m_rows; }

private:
    friend class kltElsterStapelData;
    QList<kltElsterStapelZeile> m_rows;
};

class kltElsterStapelData
{
public:
    static constexpr qint64 MaxFile = 64ll * 1024 * 1024;

    // Reads the table of path (empty: tablePath()); a missing file is an
    // empty table.
    explicit kltElsterStapelData(const QString& path = QString());
    static QString tablePath();
    QString path() const { return m_path; }
    // False when the file exists but is no table of ours (getLastErrorStr says why).
    bool isReadable() const { return m_readable; }

    kltElsterStapelTabelle* getTableDataPtr() { return &m_table; }

    // Stores the validated return of the case file into row (appended
    // before) and writes the table. An earlier row of the same file and
    // person is replaced, so a return is put aside once. zeile receives the
    // stored row. 0 when stored; otherwise getLastErrorStr says why and the
    // file is as it was.
    int storeProjekt(const kltElsterTaxData& data, int row, kltElsterStapelZeile& zeile, const QString& datei);
    QString getLastErrorStr() const { return m_error; }

private:
    bool write();
    QString m_path;
    bool m_readable = true;
    kltElsterStapelTabelle m_table;
    QString m_error;
    QString m_readError;
};
