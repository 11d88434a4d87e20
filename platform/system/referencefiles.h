#pragma once
// Reference files of the regression runs: text a run generates, compared
// with the file kept beside the case ("<folder>/Referenz/<name>"); a
// differing or missing one is written to "<folder>/Generiert/<name>".
#include <QByteArray>
#include <QString>

namespace KLT {
namespace testrun {

// A missing reference is noted for the run's exit code.
void noteMissingReference();
bool missingReferenceNoted();
void clearMissingReference();

// Reference files beside a case file: "<folder>/Referenz/<name>" and
// "<folder>/Generiert/<name>" (the generated folder).
QString referencePath(const QString& casePath, const QString& name);
QString generatedPath(const QString& casePath, const QString& name);
enum class ReferenceResult { Equal, Different, Missing, Created };
// Compares generated text with the reference file, line by line. Equal: a
// stale generated file of that name is removed. Different: an error naming
// `what` and the reference, each differing line (at most 20) as a line of
// its own, and the generated file is written. Missing: the warning
// "Referenz-Datei nicht vorhanden. (Datei: ...)", noted as a missing
// reference; with createIfMissing the reference is written from the
// generated text, else the generated file. Folders are made as needed.
ReferenceResult compareReferenceText(const QString& refPath, const QString& genPath, const QByteArray& generated,
                                     bool createIfMissing, const QString& what);
// Writes a file (its folder made as needed) through QSaveFile.
bool writeTestFile(const QString& path, const QByteArray& content);

} // namespace testrun
} // namespace KLT

// Folders of the developers' test data.
class KLT_DevDirectories
{
public:
    // The folder for generated test output beside a case's "Referenz" folder.
    static QString getTestGenerationSubDir() { return QStringLiteral("Generiert"); }
};
