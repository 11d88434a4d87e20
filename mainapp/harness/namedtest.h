#pragma once
// The named tests of a "-TEST" run without case files and the test exports
// (docs/formats.md, "Named tests and test exports"): the environment lines
// of the log, the exports of the active case's protocol, data tree and the
// navigation's dialog tree into a stream or a file, and the crash test.
#include <QString>
#include <QStringList>

class DatenBase;
class QTextStream;

// The environment lines runNamedTest logs after the test mode: program,
// version, compile time, desktop, font, test flags, command line, ini file.
QStringList kx_namedTestEnvironmentLines(quint32 testFlags);
// The test-flag lines: "info       Testflags: <n> (hexadezimal 0x<hex>)" and
// one "TESTFLAG ... ist aktiv" line per bit set.
QStringList kx_testFlagLines(quint32 testFlags);

// Ends the process by a processor access fault (a read from an address
// never mapped); returns only where such a read does not fault.
void kx_crashTest();

// "name#path": the export named by name written to path; without a path to
// "<home folder>/<prefix>.<name>". A name holding "/", "\" or ".." is
// refused (logged), as is a prefix that does: both become part of a path.
void exportTestFile(const QString& prefix, const QString& selection);
// Writes the export of the name ("protokol...", "db...", "navi...", chosen
// by the lowered name's prefix) into the stream; any other name writes
// nothing.
void exportTestTree(QTextStream& stream, const QString& name);
// The data tree below root as "<dialog path>#<data path>" lines, one for
// each record of level 2 or deeper that holds data; only the mode
// "_useddlg" (in the name) is built, any other asserts and writes nothing.
void exportDbTree(DatenBase* root, QTextStream& stream, const QString& name);
void exportDbTreeNode(DatenBase* node, QTextStream& stream, int mode);
// The dialog path of the navigation node that shows the record (or the
// nearest record above it); found false and an empty text when none does.
QString kx_mapDB2DlgPath(const QString& dataPath, bool* found);
