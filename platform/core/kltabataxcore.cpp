/*
 * Sends objections with their PDFs to the cloud service and asks it for the state of assessments
 * and of earlier sendings. getCredentials supplies the account id and the texts that the sending
 * calls take back as arguments; abaSend and abaGetAssessmentComplete let loggedInAs compare that
 * id with the account logged in now before they go on. The answers arrive as a
 * kltABATaxCoreResult: an error of the cloud call goes through failed(), which also logs it, while
 * a status the service returned lands in m_status. What was handed over is noted in the caller's
 * kltABAEinspruchData, not in this class.
 */
#include "kltabataxcore.h"

#include <platform/core/cloudaccessmanager.h>
#include <platform/core/globalinst.h>
#include <platform/system/log.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

// The PDFs are not taken here: m_pdfs has to be filled before abaSend, which refuses an empty
// list.
kltABAEinspruchData::kltABAEinspruchData(int person, const QString& taxNumber, const QDate& assessmentDate,
                                         const QList<QPair<QString, QString>>& reasons, bool suspension)
    : m_person(person), m_taxNumber(taxNumber), m_assessmentDate(assessmentDate), m_reasons(reasons),
      m_suspension(suspension)
{
}

kltABATaxCore::kltABATaxCore(const QString& appId, const QString& logFilePath)
    : m_appId(appId), m_logFilePath(logFilePath)
{
}

QString kltABATaxCore::getLogFilePath()
{
    // The directory is created here because QFile creates a missing file on opening but not a
    // missing folder.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("sendedienst.log"));
}

// The other outputs are filled even when the answer is false, which means only that no account id
// is at hand.
bool kltABATaxCore::getCredentials(int person, QString& userId, QString& accountName, QString& caseAccountId,
                                   QString& taxYear, QString& personText)
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    userId = cloud->isLoggedIn() ? cloud->accountId() : QString();
    accountName = cloud->isLoggedIn() ? cloud->accountName() : QString();
    // The case does not record a sending account yet: none is named, and the
    // service takes the logged-in one.
    caseAccountId.clear();
    taxYear = QString::number(GlobalInst::instance().getSteuerjahr_4(0));
    personText = QString::number(person);
    return !userId.isEmpty();
}

// An empty path switches logging off, and a file that cannot be opened drops the line silently, so
// a logging problem does not stop a sending. The file is opened anew for each line and closed when
// the QFile leaves scope.
void kltABATaxCore::log(const QString& line) const
{
    if (m_logFilePath.isEmpty())
        return;
    QFile file(m_logFilePath);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + line + QLatin1Char('\n'))
                       .toUtf8());
}

// Builds a fresh result with error 1, so a status the caller had set before is not carried over;
// callers return it directly.
kltABATaxCoreResult kltABATaxCore::failed(const QString& message) const
{
    kltABATaxCoreResult result;
    result.m_error = 1;
    result.m_messages << message;
    log(QStringLiteral("Fehler: ") + message);
    return result;
}

// Writes to result only when it answers false, and then without a null check: the caller passes a
// valid pointer and returns that result unchanged.
bool kltABATaxCore::loggedInAs(const QString& userId, kltABATaxCoreResult* result) const
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud->isLoggedIn()) {
        *result = failed(QStringLiteral("Sie sind nicht angemeldet."));
        return false;
    }
    // The caller's id may have been fetched earlier; if another account has logged in since, the
    // call stops here.
    if (userId != cloud->accountId()) {
        *result = failed(QStringLiteral("Die Anmeldung gehört zu einem anderen Konto."));
        return false;
    }
    return true;
}

kltABATaxCoreResult kltABATaxCore::abaSend(const QString& userId, const QString& caseAccountId,
                                           const QString& personText, kltABAEinspruchData& data)
{
    // Cleared before the first check, so that after any early return the data does not still show
    // the id and PDFs of an earlier sending.
    data.m_sent.clear();
    data.m_sendingId.clear();
    kltABATaxCoreResult result;
    if (!loggedInAs(userId, &result))
        return result;
    if (data.m_pdfs.isEmpty())
        return failed(QStringLiteral("Zum Einspruch gehört mindestens ein PDF."));
    QJsonArray reasons;
    for (const auto& r : data.m_reasons)
        reasons.append(QJsonObject{{QStringLiteral("title"), r.first}, {QStringLiteral("text"), r.second}});
    // The person travels as a number, and text that is no number becomes 0. The date goes as
    // yyyy-MM-dd, for example 2019-03-05.
    const QJsonObject values{{QStringLiteral("person"), personText.toInt()},
                             {QStringLiteral("taxNumber"), data.m_taxNumber},
                             {QStringLiteral("assessmentDate"), data.m_assessmentDate.toString(Qt::ISODate)},
                             {QStringLiteral("reasons"), reasons},
                             {QStringLiteral("suspension"), data.m_suspension},
                             {QStringLiteral("caseAccountId"), caseAccountId},
                             {QStringLiteral("appId"), m_appId}};
    QList<kxCloudAccessManager::SendingPdf> pdfs;
    for (const kltABAPdfItem& item : data.m_pdfs)
        pdfs.append({item.title, item.path});
    QString id;
    int status = -1;
    const kxCloudAccessManager::Error error =
        kxCloudAccessManager::getInstance()->abaSubmit(QStringLiteral("objections"), values, pdfs, id, status);
    if (!error.isOk())
        return failed(error.text());
    result.m_status = status;
    // The call itself worked but the service refused the case: m_status keeps the answer, m_error
    // becomes 4, and m_sent and m_sendingId stay empty.
    if (status == WrongTamrikKonto) {
        result.m_error = 4;
        result.m_messages << QStringLiteral("Der Steuerfall gehört zu einem anderen Konto.");
        log(QStringLiteral("Einspruch abgelehnt: anderes Konto"));
        return result;
    }
    // Noted only now, after both refusals are ruled out; m_sent keeps the list as handed over,
    // even if m_pdfs changes later.
    data.m_sendingId = id;
    data.m_sent = data.m_pdfs;
    log(QStringLiteral("Einspruch %1 übergeben, Status %2").arg(id).arg(status));
    return result;
}

kltABATaxCoreResult kltABATaxCore::abaGetAssessmentComplete(const QString& userId, int person,
                                                            const QString& personText, const QString& taxYear)
{
    Q_UNUSED(personText);
    kltABATaxCoreResult result;
    if (!loggedInAs(userId, &result))
        return result;
    int status = -1;
    QJsonObject assessment;
    const kxCloudAccessManager::Error error =
        kxCloudAccessManager::getInstance()->abaGetAssessment(person, taxYear.toInt(), QString(), status, assessment);
    if (!error.isOk())
        return failed(error.text());
    result.m_status = status;
    // Here m_error takes over the status number itself, so a value other than the 1 of failed() is
    // to be read as a status. No message is added for it.
    if (status != Sent)
        result.m_error = status;
    log(QStringLiteral("Bescheidabruf Person %1, %2: Status %3").arg(person).arg(taxYear).arg(status));
    return result;
}

// Asks under the same kind, "objections", that abaSend submits with; sendingId is an id such as
// abaSend leaves in m_sendingId. Only m_status carries the answer, m_error is not derived from it.
kltABATaxCoreResult kltABATaxCore::abaEinspruchStatus(const QString& sendingId)
{
    kltABATaxCoreResult result;
    int status = -1;
    const kxCloudAccessManager::Error error =
        kxCloudAccessManager::getInstance()->abaSubmissionStatus(QStringLiteral("objections"), sendingId, status);
    if (!error.isOk())
        return failed(error.text());
    result.m_status = status;
    return result;
}
