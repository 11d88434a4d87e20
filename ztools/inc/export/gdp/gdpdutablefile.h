#pragma once
// The table files of a GDPdU export: what a table writer delivers (header
// line, type line, records), the forms of its fields, the file writer with
// its question before overwriting, and the driver run over the selected
// tables that enters each table into the index document.
//
// Files are Windows-1252 (the index implies ANSI), lines end in a line feed,
// text and date fields stand between double quotes with a quote inside
// doubled and a line break turned into a blank, numbers bare with a decimal
// comma. A file is written through QSaveFile and counts once committed; a
// character Windows-1252 cannot hold, or a failed write, is recorded as a
// failure of the run (gdpdu_runFailures) and the file is not written.
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>

class GDPDUExportSettings;
class QProgressBar;
class kxDomDocumentExportTree;

// How a column's value is written.
enum class GdpduForm {
    Number,   // as stored, bare (a decimal comma for fractions)
    Decimal2, // bare, two decimals
    Cents,    // whole cents as an amount, bare, two decimals
    Text,     // quoted
    Date,     // ISO date as dd.mm.yyyy, quoted
    Enum,     // the text of a stored code, quoted; codes outside give code 0
};

struct GdpduColumn {
    const char* header;   // column name in the file and the index
    const char* field;    // result column of the query
    GdpduForm form;
    const char* type;     // type word for the index
    const QStringList* enumTexts = nullptr;
};

// The three texts of a table.
struct GdpduTableText {
    QString header;
    QString types;
    QString records;
};

// Field forms.
QString gdpdu_quoted(const QString& text);
QString gdpdu_dateText(const QString& iso);
QString gdpdu_numberText(const QVariant& value);
QString gdpdu_decimal2Text(double value);
QString gdpdu_centsText(qint64 cents);

// Runs the query (bound values in order) and fills the table's texts; the
// empty record (column count minus one ";" and "\n") when no row comes.
// Answers 1 when a row came, else 0.
int gdpdu_buildFromQuery(QSqlDatabase* db, const QString& sql, const QVariantList& binds,
                         const QList<GdpduColumn>& columns, GdpduTableText& out);
// Header and type line of a column list.
void gdpdu_headerOf(const QList<GdpduColumn>& columns, GdpduTableText& out);

// The file writer of one export with its two answer flags.
class GdpduTableFileWriter
{
public:
    // Asks before an existing file is overwritten (unless the remembered
    // answer holds), then writes header, "\n", records, "\n". 1 when the
    // file was written; with checkOnly whether it may be written. Closing
    // the question without an answer counts as no. table names the table
    // in a failure.
    int confirmOverwrite(const QString& path, int checkOnly, const QString& header, const QString& records,
                         const QString& table = QString());
    void resetRemember() { m_remember = false; }
    bool overwriteAnswer() const { return m_overwrite; }
    bool remember() const { return m_remember; }
    void resetForTests() { m_overwrite = false; m_remember = false; }

private:
    bool m_overwrite = false;
    bool m_remember = false;
};

// The accounting's and the logbook's writers (separate answer flags).
GdpduTableFileWriter& gdpdu_eurFileWriter();
GdpduTableFileWriter& gdpdu_fabuFileWriter();
int gdpdu_confirmOverwrite(const QString& path, int checkOnly, const QString& header, const QString& records);
int gdpdu_confirmOverwriteFabu(const QString& path, int checkOnly, const QString& header, const QString& records);

// Failures of the running export (write errors, characters Windows-1252
// cannot hold), in German for the user.
void gdpdu_clearRunFailures();
void gdpdu_addRunFailure(const QString& text);
QStringList gdpdu_runFailures();

// Encodes the table's file text as Windows-1252; false (failure names the
// table, column and line) when a character cannot be written. With
// headerAbove, text is the records below that header line.
bool gdpdu_encodeAnsi(const QString& text, const QString& table, QByteArray& out, QString* failure,
                      const QString& headerAbove = QString());

// One table of a driver run: position in the settings' table list, file
// base, index name and description, and how its texts are built (false:
// the table is left out, no file and no index entry).
struct GdpduTableJob {
    QString fileBase;
    QString name;
    QString description;
    std::function<bool(GdpduTableText&)> build;
};

// The driver run over the selected tables (jobs[i] belongs to settings'
// table i). suffix: the year suffix with ".txt". Answers the files written.
int gdpdu_runTables(const GDPDUExportSettings& settings, QProgressBar* progress, kxDomDocumentExportTree* tree,
                    const QString& suffix, const QList<GdpduTableJob>& jobs, GdpduTableFileWriter& writer);
