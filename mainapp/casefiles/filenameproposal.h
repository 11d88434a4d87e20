#pragma once
// File names of cases: the extension and short description of each program
// mode, the default case name built from the persons, cleaning a name for
// the file system, and the proposal for the first save of a case.
//
// The proposal itself is a pure function of FileNameProposal::Input, so the
// main window gathers what it needs and every rule can be tested alone.
#include <QString>
#include <QStringList>
#include <QVector>
#include <QtGlobal>

#include <functional>

namespace CaseFileNames {

// The file extension of the mode's case files, with the point (".quon" for
// the income-tax family; the other modules have their own).
QString extensionWithPoint(quint32 mode);
QString currentExtensionWithPoint();
// Every extension the program's case files have, each once.
QStringList allExtensionsWithPoint();
// The mode's short description with the tax year ("ESt 2019"); empty for
// no mode.
QString shortDescription(quint32 mode, int taxYear);
// name + " - " + the short description; a name that already ends in it
// (or an empty description) is kept.
QString withShortDescription(const QString& name, quint32 mode, int taxYear);

} // namespace CaseFileNames

namespace FileNameHelper {

// The case name from the persons. Name type 0: the names alone; 1: plus
// " - " and the short description of the mode. Order 1: surname first.
// A couple of one surname reads "Muster, Max und Erika", of two
// "Muster, Max und Beispiel, Erika" (order 0: "Max und Erika Muster",
// "Max Muster und Erika Beispiel"). Empty when no name is known.
QString getDefaultProjectName(const QString& vorname, const QString& nachname, const QString& vornameEhegatte,
                              const QString& nachnameEhegatte, const QString& zusatz, int nameType, int order,
                              quint32 mode = 0, int taxYear = 0);
// Drops what a file name may not hold (\ / : * ? " < > | and control
// characters), runs of blanks, and leading or trailing blanks and points.
QString removeInvalidCharsFromFileName(const QString& name);

} // namespace FileNameHelper

// The platform's person record of 35 texts (counted from 1 in the names
// below): text 2 title, 3 surname, 4 first name.
struct VarkelPersonInfo {
    struct PersonInfo {
        QVector<QString> texts = QVector<QString>(35);
        // True when texts 1 to 20, 23 to 26, 31, 32 and 33 are all empty;
        // the others do not count.
        bool isEmpty() const;
        QString text(int number) const { return number >= 1 && number <= texts.size() ? texts.at(number - 1) : QString(); }
        void setText(int number, const QString& value);
    };
};

namespace FileNameProposal {

struct Input {
    quint32 mode = 0;              // the current program mode
    int taxYear = 2019;
    bool planspiel = false;        // what-if mode on
    QString vorname, nachname;     // the taxpayer
    VarkelPersonInfo::PersonInfo spouse;
    QString gefFilename;           // the declaration's own file name (mode 8)
    quint32 urspruenglicherModi = 0;   // FileProperties/FallUrspruenglicherModi
    QString urspruenglicherName;       // FileProperties/FallUrspruenglicherName
    QString dueFilename;           // takeover source of the income-surplus road
    std::function<QString()> logbookPlate;        // first vehicle's plate
    std::function<bool(const QString&)> exists;   // whether a name is taken
};

struct Result {
    QString fileName;              // with extension, without folder
    bool dueFilenameUsed = false;  // the takeover source name was taken (to be emptied)
};

Result propose(const Input& in);

} // namespace FileNameProposal
