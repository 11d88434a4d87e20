#pragma once
// The shared pieces of the test harness (mainapp/harness/testslots.cpp): the log text
// of a test case, the reference files beside it and their compares, variable
// files, verify clauses, the case-age check, the protocol export and the
// small utilities of the tests. Results are log lines; formats and the test
// command line: docs/formats.md, "Test command line" and "Test references".
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

class QIODevice;
class Varlist;
class Protokoll_;

// ---- test data paths and reference files
// The text naming a test case in the log context (the native path here).
QString kx_mapTestDataPath(const QString& path);
// Creates the reference and generated folders beside the case (names ref and
// gen); deletes the old reference "<base>.txt" and empties the generated folder.
void kx_prepareTestReferenceFolders(const QString& casePath, const QString& ref, const QString& gen);
// Compares generated lines with the reference file (both UTF-8 line lists,
// blank lines ignored). sorted: both are compared in ascending order and an
// unsorted reference is rewritten sorted; otherwise in their order (for
// documents such as the protocol export). Writes a missing reference on
// request (createIfMissing: only when the file is absent; recreate: whenever
// the lines differ or there are none), and the generated file whenever the
// two differ or the reference is missing.
void kx_compareTestReferenceLines(const QStringList& generated, const QString& refPath, const QString& genPath,
                                  bool createIfMissing, bool recreate, bool sorted = true);
// The line-list compare of a variable list: its values ("path\var = value")
// or, with complete, every list and variable.
void kx_compareTestReferenceFile(const Varlist* list, const QString& refPath, const QString& genPath,
                                 bool createIfMissing, bool recreate, bool complete);
// Reads and writes a line list in UTF-8, one line each ("\n" after every line).
QStringList kx_readTestLines(const QString& path, bool* ok = nullptr);
bool kx_writeTestLines(const QString& path, const QStringList& lines, QString* error = nullptr);

// ---- variable files ("key = value" a line, UTF-8)
QMap<QString, QString> kx_parseTestVariableLines(const QStringList& lines);
// Logs every added, removed and changed variable; both maps empty is fatal.
// True when anything was logged.
bool kx_compareTestVariables(const QMap<QString, QString>& reference, const QMap<QString, QString>& generated);
QMap<QString, QString> kx_readTestVariableFile(const QString& path, bool* ok = nullptr);
bool kx_writeTestVariableFile(const QString& path, const QMap<QString, QString>& variables);

// ---- verify clauses of the sub-mode (".verify=<condition>[as <severity> [<number>]];")
QStringList kx_extractVerifyExpressions(const QString& text);
// Evaluates each clause on the active case, read-only, and logs it: "TRUE <- c"
// at the clause's severity, "FALSE <- c" as information.
void kx_runVerifyExpressions(const QString& text);

// ---- case age and origin ("<test name>.<days>")
void kx_checkTestFallAlter(const QString& testMode);

// ---- protocol export: the ".proto" document of a protocol (null: none).
QByteArray kx_protokollDocument(const Protokoll_* protokoll, const QString& caseFileName);

// ---- utilities
// Writes each line and a line feed to a writable device, in UTF-8.
void kx_writeStringList(QIODevice* device, const QStringList& lines);
// The save path of the save-and-reload compare beside the case in the work
// folder: numbers are appended while a file of the name exists (x, x1, x12,
// ...), at most 49 times; empty when no free name was found.
QString kx_freeTestSavePath(const QString& path);
// The interval of the run watchdog: option "TEST_MAX_LAUFZEIT" (section
// "Private") in minutes, 15 when it is missing or not a positive number.
int kx_testMaxLaufzeitMinutes();
