#include "cloudeinrichtung.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QPushButton>

kxCloudSetupRecord_::kxCloudSetupRecord_(const QString& className) : DatenBase(className, className) {}

QString kxCloudSetupRecord_::userGlobalId() const { return getVar(QStringLiteral("userGlobalId"))->toQString(); }
void kxCloudSetupRecord_::setUserGlobalId(const QString& id) { getVar(QStringLiteral("userGlobalId"))->setValue(DatenTyp(id)); }
QString kxCloudSetupRecord_::tamrikkonto() const { return getVar(QStringLiteral("tamrikkonto"))->toQString(); }
void kxCloudSetupRecord_::setTamrikkonto(const QString& name) { getVar(QStringLiteral("tamrikkonto"))->setValue(DatenTyp(name)); }

kxCloudSetupWizard::kxCloudSetupWizard(QWidget* parent, const QString& title)
    : kltOverlayWizzardDialog(parent, kx_replaceMacroText(title, nullptr, nullptr), {}, 0, QStringLiteral("dofertig"))
{
    showProgress(false);
    setFixedWidth(780);
    setMinimumHeight(690);
}

void kxCloudSetupWizard::setNextText(const QString& text)
{
    if (nextButton())
        nextButton()->setText(buttonLabel(text));
}

void kxCloudSetupWizard::setFinishText(const QString& text)
{
    if (finishButton())
        finishButton()->setText(buttonLabel(text));
}

void kxCloudSetupWizard::setNextWidth(int width)
{
    if (nextButton())
        nextButton()->setFixedWidth(width);
}

bool kxCloudSetupWizard::refuseInSampleCase(QWidget* parent, const QString& title, const QString& text)
{
    if (!kxOptionsGlobal::getBoolOption(QStringLiteral("BankingFall"), QStringLiteral("FileProperties")))
        return false;
    KltServices::Message::message(parent, kx_replaceMacroText(title, nullptr, nullptr),
                                  kx_replaceMacroText(text, nullptr, nullptr));
    return true;
}

kxCloudSetupWizard::CaseAccount kxCloudSetupWizard::takeCaseAccount(const CloudCaseOwner& owner,
                                                                    kxCloudSetupRecord_* data)
{
    QString ownerId, ownerName;
    if (owner && owner(ownerId, ownerName)) {
        // A case of the cloud store belongs to the account that stored it.
        data->setUserGlobalId(ownerId);
        data->setTamrikkonto(ownerName);
        return CaseAccount::Owner;
    }
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud || !cloud->isLoggedIn())
        return CaseAccount::None;
    // A local case: the account logged in now.
    data->setUserGlobalId(cloud->accountId());
    data->setTamrikkonto(cloud->accountName());
    return CaseAccount::LoggedIn;
}

void kxCloudSetupWizard::logoutOtherAccount(const kxCloudSetupRecord_* data)
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (cloud && !data->userGlobalId().isEmpty() && cloud->isLoggedIn() && cloud->accountId() != data->userGlobalId())
        cloud->logout();
}

DatenBase* kxCloudSetupWizard::buildRecordPtr(kltOverlayWizzardDialog* wizard, const QString& className)
{
    return kxDialogFactory::buildDatenBasePtr(wizard, className);
}

void kxCloudSetupWizard::recordMissing(const QString& className)
{
    KLT_LOG_ASSERT(QStringLiteral("%1 nicht erzeugt").arg(className));
}

bool kxCloudSetupWizard::runOver(QWidget* parent)
{
    QWidget* behind = parent ? parent->window() : nullptr;
    if (behind)
        KltServices::DarkenWidget::turnOn(behind);
    showCancelOnLastPage(true);
    noReturnFromLastPage(true);
    showWizzard(StateRunning);
    if (behind)
        KltServices::DarkenWidget::turnOff(behind);
    return getState() == StateFinished;
}
