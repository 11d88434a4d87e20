// The main window's slots of the assessment check: the query for a pending
// objection through the sending service, and the preparation of the
// assessment tables.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterapi.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kltabataxgui.h>
#include <platform/services/message.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <services/bescheidpruefung/wizards/bescheidsektionen.h>

void kxQvkMainWindow::checkABAEinspruchPending(QString& p_person)
{
    const int person = p_person.toLower() == QLatin1String(".person1") ? 2 : 1;
    kxCloudLoginDialog::ensureLoggedIn(this);
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud->isLoggedIn())
        return;
    const QString accountId = cloud->accountId();
    kltABATaxGui gui(this, kltABATaxCore::getLogFilePath());
    KLT::BescheidpruefungWizardData data{QString()};
    data.setBesitzer(person);
    // The objection is known to the service by the assessment (tax number and
    // date) and the points marked in the case: read them before asking.
    data.loadElsterBescheid();
    data.collectEinsprueche();
    const kltABAEinspruchData einspruch = data.getABAEinspruchData(nullptr);
    const int status = gui.abaGetEinspruchResult(einspruch, person, accountId, true);
    // The user asked for the state: every answer of the service is told
    // (its errors were shown by the call itself).
    if (status == kltABATaxCore::Sent) {
        kltMessageHinweis(this, QStringLiteral("Der Sendedienst hat Ihren Einspruch an das Finanzamt übermittelt."), false,
                          QStringLiteral("Stand des Einspruchs"));
        return;
    }
    if (status == kltABATaxCore::NoAssessment) {
        kltMessageHinweis(this,
                          QStringLiteral("Beim Sendedienst liegt für diese Person kein Einspruch gegen diesen Bescheid vor."),
                          false, QStringLiteral("Stand des Einspruchs"));
        return;
    }
    if (status != kltABATaxCore::Pending)
        return;
    ElsterErrorSourceInfo source;
    source.prozessart = 6;
    const kxElsterCheckOptions options = kxElsterCheckOptions::getDefaultValuesFromOtherData(false);
    source.datenart = options.getDatenart();
    source.jahr = options.getJahr();
    const ElsterErrorZeile zeile = ElsterErrorZeile::fromInternalError(-9978, source);
    kltMessageHinweis(this, zeile.getFehlertext(), false, zeile.getTitleText());
}

int kxQvkMainWindow::initManualBescheidDialogData(kxOptionsDict* optionData)
{
    return KLT::BescheidSektionen::initManualBescheidDialogData(GetSteuerPtr(ProjektIndex::activeIndex()), optionData);
}
