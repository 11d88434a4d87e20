/*
 * Works out folder paths for the sample letters from values passed in, without reading options or
 * the disk itself. resolve() applies its rules in sequence, each able to replace the own folder
 * chosen before, and templateFolders() hands the outcome to the letter-folder hook.
 */
#include <mainapp/views/sampleletterfolders.h>

#include <platform/core/musterbriefdirectory.h>

#include <QDir>

namespace SampleLetterFolders {

bool isSinglePathComponent(const QString& name)
{
    // The colon is refused below as well, so a drive such as "C:" does not pass as a name.
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1Char(':'))
           && !name.contains(QChar(0));
}

Folders resolve(const Inputs& in)
{
    Folders f;
    const QString ownInClients =
        in.clientsRoot.isEmpty() ? QString() : QDir(in.clientsRoot).filePath(QStringLiteral("Eigene Musterschreiben"));
    if (in.clientManagement) {
        f.client = in.clientFolder.isEmpty() ? in.clientsRoot : QDir(in.clientsRoot).filePath(in.clientFolder);
        f.own = ownInClients;
    }
    if (in.ownTemplatesOn && in.templateDirExists) {
        f.own = in.templateDir;
        // An existing option with an empty value falls back to the folder below the clients' root,
        // but only with client management.
        if (f.own.isEmpty() && in.clientManagement)
            f.own = ownInClients;
    }
    // This rule comes last and replaces the own folder even with nothing: for kind 30, home
    // "/home/u" and name "Verein" give "/home/u/Verein", while "../x" gives an empty folder.
    if (in.kind >= 30)
        f.own = isSinglePathComponent(in.associationName) && !in.homeDir.isEmpty()
                    ? QDir(in.homeDir).filePath(in.associationName)
                    : QString();
    return f;
}

void directories(QString& letters, QString& customised, const QString& clientPath, const QString& ownDir,
                 const QString& userLetterFolder)
{
    // With neither path given and "/home/u" as letter folder, letters becomes
    // "/home/u/Musterschreiben" and customised its subfolder "Eigene Musterschreiben".
    letters = !clientPath.isEmpty() ? QDir::toNativeSeparators(clientPath)
                                    : QDir::toNativeSeparators(QDir(userLetterFolder).filePath(QStringLiteral("Musterschreiben")));
    customised = !ownDir.isEmpty() ? QDir::toNativeSeparators(ownDir)
                                   : letters + QDir::separator() + QStringLiteral("Eigene Musterschreiben");
}

void templateFolders(const Inputs& in, QString& first, QString& second)
{
    const Folders f = resolve(in);
    first.clear();
    second.clear();
    KLT::HelpMBriefe::getMusterbriefDirectory(first, second, true, f.client, f.own);
}

} // namespace SampleLetterFolders
