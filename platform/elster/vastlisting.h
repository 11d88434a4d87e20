#pragma once
// The case data listed by origin, for the reference files of the pre-filled
// certificate data (VaSt) tests: what certificates fed, what the user
// entered, what the program keeps for itself; and the takeover of test
// certificates lying in a case folder (docs/formats.md, "VaSt test data").
#include <QString>
#include <QStringList>

class Steuer;

// Status flags that select the variables of a listing; combined with |.
namespace kltVaStStatus {
constexpr quint32 Beleg = 0x400;     // records a certificate fed (its hash, the pre-filled marker)
constexpr quint32 Benutzer = 0x800;  // every other saved record
constexpr quint32 Intern = 0x1000;   // the certificates the case keeps (below "Prt_[M]")
constexpr quint32 Gesichert = 0x2000; // all three: what the case file holds
} // namespace kltVaStStatus

// One line "path\variable = value" per variable holding a value whose record
// the flags select (0: every variable, computed records included), sorted
// ascending and case-sensitively. The path starts with rootName when it is
// not empty and leaves the case's root out otherwise.
QStringList kx_listCaseData(const Steuer* steuer, quint32 statusFlags, const QString& rootName = QString());

class kltBelegabrufAssistent_
{
public:
    // The folder below a case folder that holds its test certificates.
    static QString testFolderName() { return QStringLiteral("VaSt"); }
    // Takes every certificate data set of <caseFolder>/VaSt/*.json (files in
    // name order, each one data set or an array of them) over into the
    // active case. Logs a warning when there are none or a file cannot be
    // read, an error for a certificate not taken over. Answers how many
    // were taken over.
    static int testCalcVaSt(const QString& caseFolder);
};
