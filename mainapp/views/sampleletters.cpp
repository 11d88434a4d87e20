// The sample-letter browser and the export of the letters and videos.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/datentyp.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/musterbriefe/musterbriefdb.h>
#include <services/musterbriefe/musterbriefexport.h>
#include <services/musterbriefe/patternletter.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString Private = QStringLiteral("Private");
// exportMusterbriefeUndVideos() stores the chosen folder under this name and letterExportFolder()
// reads it back, so both must use the same name and group.
const QString ExportFolderOption = QStringLiteral("MusterbriefeExportOrdner");
} // namespace

void kxQvkMainWindow::showPatternLetters()
{
    KLT::PatternLetter::call(this);
}

QString kxQvkMainWindow::letterExportFolder()
{
    // The program's folder is not writable for the user: the export goes to
    // the user's data folder unless the option names another one.
    const DatenTyp chosen = kxOptionsGlobal::getOptionData(ExportFolderOption, Private);
    // A value made only of blanks counts as not set and leads to the data folder.
    const QString folder = chosen.isNull() ? QString() : chosen.toQString().trimmed();
    if (!folder.isEmpty())
        return folder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

// Exports into "docs" below letterExportFolder() without asking or answering anything; a database
// that is not open is only logged.
void kxQvkMainWindow::exportMBVD()
{
    // The option is 1 just for the length of the export and is not stored permanently. Both
    // branches below must reach the reset to 0 at the end, so an early return in between would
    // leave it switched on.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("GenerateMusterschreibenUndVideos"),
                                                   Private);
    QSqlDatabase db = Musterbriefe::database();
    if (db.isOpen())
        Musterbriefe::exportLibrary(db, QDir(letterExportFolder()).filePath(QStringLiteral("docs")),
                                    Musterbriefe::defaultSources());
    else
        kx_logError(QStringLiteral("exportMBVD - keine Datenbank der Musterschreiben"));
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("GenerateMusterschreibenUndVideos"),
                                                   Private);
}

// Asks for the folder, checks the database, remembers the folder, exports and then reports the
// outcome to the user.
void kxQvkMainWindow::exportMusterbriefeUndVideos()
{
    const QString folder = KltServices::Interaction::getExistingDirectory(
        this, QStringLiteral("Musterschreiben und Videos exportieren: Zielordner wählen"), letterExportFolder());
    // A cancelled dialog leaves the stored folder untouched.
    if (folder.isEmpty())
        return;
    // Tested before the folder is stored, so a failed attempt does not change the option;
    // exportMBVD() itself would only write to the log.
    if (!Musterbriefe::database().isOpen()) {
        kltMessageError(this, QStringLiteral("Die Musterschreiben sind in dieser Installation nicht vorhanden. Es wurde nichts exportiert."),
                        false, QStringLiteral("Fehler"));
        return;
    }
    // This must come before exportMBVD(), which takes no folder argument and finds its target
    // through this option.
    kxOptionsGlobal::updateOptionData(DatenTyp(folder), ExportFolderOption, Private);
    {
        // The block ends the wait cursor before one of the message boxes below appears.
        KltServices::WaitCursor wait;
        exportMBVD();
    }
    const QString docs = QDir::toNativeSeparators(QDir(folder).filePath(QStringLiteral("docs")));
    // exportMBVD() returns no result, so the presence of mbtree.xml in the target decides which
    // message is shown.
    if (!QFileInfo::exists(QDir(docs).filePath(QStringLiteral("mbtree.xml")))) {
        kltMessageError(this, QStringLiteral("Die Musterschreiben und Videos konnten nicht nach %1 geschrieben werden.").arg(KltServices::literalText(docs)),
                        false, QStringLiteral("Fehler"));
        return;
    }
    kltMessageHinweis(this, QStringLiteral("Die Musterschreiben und Videos wurden in den Ordner %1 exportiert.").arg(KltServices::literalText(docs)),
                      false, QStringLiteral("Hinweis"));
}
