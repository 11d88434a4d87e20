// Recovering the auto-save copy of a crashed instance, and the password
// question the case-file reader asks for a protected case.
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefileroad.h>
#include <platform/casefile/casepassword.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxcommonapplication.h>

#include <QFileInfo>

int kxQvkMainWindow::recoverAutoSave(const QString& caseFile)
{
    const int r = AutoSave::offerRecovery(this, caseFile);
    if (r == 1) {
        // Restored from a copy: the next save goes to save-as.
        setFlag(CaseFileRoad::RestoredFromAutoSave, 0);
        setMainCaption();
        refreshAfterCaseChange(true);
    }
    return r;
}

void kxQvkMainWindow::installCasePasswordAsk()
{
    CasePassword::setAskHook([](const QString& path, const QString& verifier, const QString& hint) {
        // Asked on the way to the open already: that password, once.
        const QString entered = kxTempCasePassword::take(QFileInfo(path).absoluteFilePath());
        if (!entered.isEmpty() && CasePassword::verify(verifier, entered))
            return true;
        QWidget* parent = kxCommonApplication::commonMainWidget();
        const int refused = KLT::FilePasswordDialog::checkPassword(parent, path, verifier, hint, false);
        kxTempCasePassword::clear();
        if (refused != 0)
            return false;
        // The check after the load need not ask once more.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("PasswortAbgefragt"), QStringLiteral("Private"));
        return true;
    });
}
