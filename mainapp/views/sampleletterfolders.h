#pragma once
// The two template folders the sample letters are opened with: the client's
// folder and the own templates' folder, by mode, options and letter kind.
#include <QString>

namespace SampleLetterFolders {

struct Inputs {
    bool clientManagement = false;
    QString clientsRoot;      // the clients' root folder
    QString clientFolder;     // the current client's folder below it, empty for none
    bool ownTemplatesOn = false;  // "MusterbriefeEigenesVorlagendir" set and not empty
    bool templateDirExists = false;  // the option "MusterbriefeVorlagendir" exists
    QString templateDir;      // its value
    int kind = 0;
    QString homeDir;          // the writable home folder
    QString associationName;  // the expansion of "$LHVKUERZEL-Musterschreiben"
};

struct Folders {
    QString client;
    QString own;
};

// An association's folder name is used only as one plain path component
// (no separator, not "." or ".."); otherwise the own folder stays empty.
Folders resolve(const Inputs& in);
bool isSinglePathComponent(const QString& name);

// The folders the letter macros name: the letters folder is the client's
// folder, else "Musterschreiben" in the user's letter folder; the
// customised templates are in the own folder, else in "Eigene
// Musterschreiben" below the letters folder. Joined with the platform's
// separator.
void directories(QString& letters, QString& customised, const QString& clientPath, const QString& ownDir,
                 const QString& userLetterFolder);

// The two template folders of one sample letter: the inputs resolved as
// above, then handed to the program's letter-folder hook
// (KLT::HelpMBriefe, for a letter), which gives the first and the second folder.
void templateFolders(const Inputs& in, QString& first, QString& second);

} // namespace SampleLetterFolders
