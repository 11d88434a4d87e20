#pragma once
// The takeover-intelligence test over the run's list ("DueIntelligence"):
// each case file is loaded through the main window's open path, the case's
// variables are listed and compared with the variable file kept beside it
// ("DueIntelligencePrepare" writes those files). Files: docs/formats.md,
// "Takeover-intelligence test".
#include <QString>
#include <QStringList>

#include <functional>

class Steuer;
class VarkelParameter;

namespace QuonDueIntelligence {

// What the test needs of the main window.
struct Window {
    std::function<void(quint32 mode)> switchModeTo;
    // True when the case was opened and is the active case.
    std::function<bool(const QString& path, bool convert)> openCaseFile;
};

// The case's saved variables from the root "Root", sorted ("key = value" lines).
QStringList listing(const Steuer* steuer);
// <case folder>/Referenz/<file name>.txt and the generated folder's file
// of the same name (the case's own suffix stays: "x.quon" gives "x.quon.txt").
QString referenceFile(const QString& casePath);
QString generatedFile(const QString& casePath);

// The test over the list; results are log lines and files.
void run(const Window& window, const QStringList& files, const VarkelParameter& params);

} // namespace QuonDueIntelligence
