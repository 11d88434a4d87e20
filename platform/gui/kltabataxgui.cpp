/*
 * Puts a user interface in front of the sending-service core: the member calls pass their
 * arguments to m_core, hand back its numeric status and show failures through showError. Negative
 * statuses mean failure; zero and above are answers the caller has to tell apart. The set-up
 * function stands beside the class and works on the cloud login directly, first making sure of the
 * login, then asking for the identification state and showing it.
 */
#include "kltabataxgui.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

kltABATaxGui::kltABATaxGui(QWidget* parent, const QString& logFilePath)
    : m_parent(parent), m_core(QStringLiteral("quon"), logFilePath)
{
}

// Builds one HTML paragraph per validation message after a general sentence, which stands alone
// when the result carries no messages. Each message is HTML-escaped before it goes into the
// markup, so a "<" in it appears as a character and does not start a tag.
void kltABATaxGui::showError(const kltABATaxCoreResult& result) const
{
    QString text = QStringLiteral("<p>Der Versand über den Sendedienst ist fehlgeschlagen.</p>");
    for (const QString& m : result.getValidationMessages())
        text += QStringLiteral("<p>%1</p>").arg(kx_macroLiteral(m.toHtmlEscaped())); // the service's text, literally
    kltMessageError(m_parent, text, true, QStringLiteral("Sendedienst"));
}

int kltABATaxGui::abaGetAssessment(int person, const QString& userId, const QString& personText, const QString& taxYear,
                                   QJsonObject* assessment)
{
    const kltABATaxCoreResult result = m_core.abaGetAssessmentComplete(userId, person, personText, taxYear);
    // There is no showErrors switch here, so a negative status is shown in every case.
    if (result.status() < 0)
        showError(result);
    // Written whatever the status is, so a caller's earlier object is replaced on failure too;
    // check the status before using it.
    if (assessment)
        *assessment = result.assessment();
    return result.status();
}

int kltABATaxGui::abaSendEinspruch(kltABAEinspruchData& data, const QString& userId, const QString& caseAccountId,
                                   const QString& personText, bool showErrors)
{
    const kltABATaxCoreResult result = m_core.abaSend(userId, caseAccountId, personText, data);
    if (result.status() < 0 && showErrors)
        showError(result);
    return result.status();
}

int kltABATaxGui::abaGetEinspruchResult(const kltABAEinspruchData& data, int person, const QString& userId,
                                        bool showErrors)
{
    const kltABATaxCoreResult result = m_core.abaEinspruchResult(userId, person, data);
    if (result.status() < 0 && showErrors)
        showError(result);
    return result.status();
}

int kltABATaxGui::abaGetSendResult(const QString& sendingId, const QString& userId, bool showErrors)
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // The status is asked only while the account that sent the return is logged in. Otherwise the
    // answer is -1 without a message, even with showErrors, and the core is not called.
    if (!cloud->isLoggedIn() || cloud->accountId() != userId)
        return -1;
    const kltABATaxCoreResult result = m_core.abaAbgabeStatus(sendingId);
    if (result.status() < 0 && showErrors)
        showError(result);
    return result.status();
}

int kltABATaxGui::abaSendAbgabe(kltABAAbgabeData& data, const QString& userId, const QString& caseAccountId,
                                const QString& personText, bool showErrors)
{
    const kltABATaxCoreResult result = m_core.abaSend(userId, caseAccountId, personText, data);
    // WrongTamrikKonto is not negative, so the usual test for failure would let it pass without a
    // message.
    if (showErrors && (result.status() < 0 || result.status() == kltABATaxCore::WrongTamrikKonto))
        showError(result);
    return result.status();
}

int startABAEinrichtung(QWidget* parent, int startPoint)
{
    kx_logInfo(QStringLiteral("Sendedienst: Einrichtung, Einstieg %1").arg(startPoint));
    if (!kxCloudLoginDialog::ensureLoggedIn(parent))
        return -1;
    // Starts as -1, so a state the call leaves unset does not read as identified.
    int status = -1;
    const kxCloudAccessManager::Error error = kxCloudAccessManager::getInstance()->identityStatus(status);
    if (!error.isOk()) {
        kltMessageError(parent,
                        QStringLiteral("<p>Der Stand Ihrer Identifizierung konnte nicht abgefragt werden.</p><p>%1</p>")
                            .arg(KltServices::literalText(error.text())),
                        true, QStringLiteral("Sendedienst"));
        return -1;
    }
    QString text;
    // States above 2 count as identified as well; whatever is neither that nor 1 gets the text for
    // a missing identification.
    if (status >= 2)
        text = QStringLiteral("Ihre Identität ist bestätigt. Sie können Ihre Steuererklärung und Einsprüche über den Sendedienst versenden.");
    else if (status == 1)
        text = QStringLiteral("Ihre Identifizierung ist beantragt, aber noch nicht abgeschlossen. Bitte prüfen Sie den Stand später erneut.");
    else
        text = QStringLiteral("Ihre Identität ist noch nicht bestätigt. Bitte lassen Sie sich beim Sendedienst identifizieren, bevor Sie über ihn versenden.");
    kltMessageHinweis(parent, text, false, QStringLiteral("Sendedienst"));
    return status;
}
