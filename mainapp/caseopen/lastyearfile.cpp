// The start-center command "DueProject": a file of last year's list as a
// takeover source.
#include <mainapp/casefiles/filenameproposal.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/opendialog/opendialog.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFileInfo>

namespace {
void setChosenFile(const QString& path)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(path), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                      QStringLiteral("Private"));
}
} // namespace

void kxQvkMainWindow::takeOverFromLastYearFile(PROGRAM_MODE mode, const QString& key)
{
    // The mode on entry, kept so that the ways out that open nothing can put it back.
    const quint32 saved = KLT::Project::getCurrentModi();
    // Cleared before the first return, so a path left by an earlier choice does not outlive this
    // call, even when the key is empty.
    setChosenFile(QString());
    if (key.isEmpty())
        return;
    kltDateiXml* store = kltDateiXml::instanceLastYear();
    if (!store || store->lastError() != 0) {
        KLT::Project::setCurrentModi(PROGRAM_MODE(saved));
        return;
    }
    // The key is looked up as the hash of a file path; an unknown key or a file gone from disk
    // ends the command quietly, before the mode is touched or a case closed.
    const kltDateiXmlEntry entry = store->getEntryByFilepathHash(key);
    QString path = entry.isValid() ? entry.getFilePath() : QString();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    path = QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath());
    const DateiFabrik::VarkelProjectInfo header(path, false);
    const bool noStartCenter =
        kxOptionsGlobal::getOptionData(QStringLiteral("UseStartcenter"), QStringLiteral("Private")).toInt() == 0;
    if (noStartCenter && !kxOptionsGlobal::isProg(QStringLiteral("*FK*"))) {
        // Without the start center the open case is closed before the takeover.
        kxCommandEvt close(this, cmd::Close);
        command(&close);
    }
    // The file's own mode picks the road: EUE goes to the cash-basis assistant, anything else to
    // startDueAuswahl().
    if (header.getModiToLoadWith() == EUE) {
        // The assistant runs with EUE already current. If it answers 0, the saved mode returns,
        // and without the start center the case is closed again; any other answer leaves EUE in
        // place.
        KLT::Project::setCurrentModi(EUE);
        if (doEurStartAssi(2, mode, PROGRAM_MODE(saved), path) == 0) {
            KLT::Project::setCurrentModi(PROGRAM_MODE(saved));
            if (noStartCenter) {
                kxCommandEvt close(this, cmd::Close);
                command(&close);
            }
        }
        return;
    }
    startDueAuswahl(mode, path);
}
