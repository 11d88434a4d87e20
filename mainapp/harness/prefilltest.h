#pragma once
// The pre-filled certificate data (VaSt) references of a test case: the
// developer export of the reference lists, the runner's rows "tavirel"
// (the variable-list dump), "calcVaSt" (certificates taken over, then the
// lists compared with their references) and "vaStDelete" (what the takeover
// removed, compared with the deletion reference). Files: docs/formats.md,
// "VaSt test data".
#include <QList>
#include <QString>
#include <QStringList>

class Steuer;

namespace QuonVaStTest {

// One reference list of the VaSt test: file-name suffix and status flag.
struct Kind {
    QString suffix;
    quint32 flag;
};
// Certificate, user and internal data, in the order of the files.
const QList<Kind>& kinds();

// <case folder>/Referenz, cleaned and native; the generated folder likewise.
QString referenceFolder(const QString& casePath);
QString generatedFolder(const QString& casePath);
// <folder>/<complete base name of the case><suffix>.txt, cleaned and native.
QString listFile(const QString& folder, const QString& casePath, const QString& suffix);
// The case file made for an unsaved case in the certificates folder: the
// folder, its own name and the case-file extension ("C:\T\Zert" gives
// "C:\T\Zert\Zert.quon").
QString emptyProjectPath(const QString& certificatesFolder, const QString& extension);
// The deletion listing: every value of the case from the root "Root", sorted.
QStringList deletionListing(const Steuer* steuer);

// A closing message of the export: level 0 information, 1 warning, 2 error.
struct Message {
    int level = 0;
    QString title;
    QString text;
};
// Writes the three reference lists of the case (replacing the older ones
// of this case; other files of the folder stay). emptyProject: the case
// file made for an unsaved case, else empty. Answers what to show, in
// order: a box for each list that could not be written, then the closing one.
QList<Message> writeReferenzData(const Steuer* steuer, const QString& casePath, const QString& emptyProject);
// Writes "<base>_daten_loeschen.txt" into the existing reference folder.
Message writeReferenzDataDelete(const Steuer* steuer, const QString& casePath);

// ---- rows of the regression runner on the loaded case (silent when the
// case file does not exist)
// "tavirel": the case's variables by data path into <folder>/<base>.txt.
void dumpVarlist(const QString& casePath);
// "calcVaSt": the certificates of the case folder taken over, the three
// lists compared with their references, then the entry-check messages.
void calcVaSt(const QString& subMode, const QString& casePath);
// "vaStDelete": the data after the takeover compared with the deletion
// reference (written when missing and createIfMissing is set).
void compareWithTestReference(const QString& casePath, bool createIfMissing);

} // namespace QuonVaStTest
