/*
 * Sends tax returns and objections with their PDFs through kxCloudAccessManager, and asks for
 * assessments and for the state of what was sent. Both abaSend overloads build their JSON values
 * and share submit, which checks the login, the PDFs and the service's answer in that order. The
 * sending id that submit leaves in the data is what the status methods take later. Failures go
 * through failed, which also logs them, so callers get a kltABATaxCoreResult in each case.
 * klt_isABAPossible stands apart and decides from the active case whether sending is possible at
 * all.
 */
#include "kltabataxcore.h"

#include <platform/casefile/samplecasegenerator.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/system/log.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>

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

// Creates the directory but not the file; log creates that with its first line.
QString kltABATaxCore::getLogFilePath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return QDir(dir).filePath(QStringLiteral("sendedienst.log"));
}

// Fills in all five outputs even without a login; false then means that userId and accountName are
// empty, while the year, person and case account can still be used.
bool kltABATaxCore::getCredentials(int person, QString& userId, QString& accountName, QString& caseAccountId,
                                   QString& taxYear, QString& personText)
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    userId = cloud->isLoggedIn() ? cloud->accountId() : QString();
    accountName = cloud->isLoggedIn() ? cloud->accountName() : QString();
    // The account that sent the case's return before, when one did; without
    // one the service takes the logged-in account.
    caseAccountId = kxOptionsGlobal::getOptionData(caseAccountKey(), QStringLiteral("FileProperties")).toQString();
    taxYear = QString::number(GlobalInst::instance().getSteuerjahr_4(0));
    personText = QString::number(person);
    return !userId.isEmpty();
}

// Opens and closes the file for each line, with the time in UTC. An empty path turns logging off,
// and a file that cannot be opened loses the line without an error, so that logging never stops a
// sending.
void kltABATaxCore::log(const QString& line) const
{
    if (m_logFilePath.isEmpty())
        return;
    QFile file(m_logFilePath);
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write((QDateTime::currentDateTimeUtc().toString(Qt::ISODate) + QLatin1Char(' ') + line + QLatin1Char('\n'))
                       .toUtf8());
}

// Builds a fresh result with error 1 and logs the message. Assigning it to an existing result
// therefore discards what that held before, including a status.
kltABATaxCoreResult kltABATaxCore::failed(const QString& message) const
{
    kltABATaxCoreResult result;
    result.m_error = 1;
    result.m_messages << message;
    log(QStringLiteral("Fehler: ") + message);
    return result;
}

// Common path of both abaSend overloads. True means that the service took the call and did not
// answer WrongTamrikKonto; other status values are passed on in result.m_status for the caller to
// judge. On false, result already holds the error and the log line is written, so the caller logs
// just the success.
bool kltABATaxCore::submit(const QString& userId, const QString& kind, const QJsonObject& values,
                           const QString& noPdfText, const QString& what, const QString& otherAccountText,
                           kltABASendingData& data, kltABATaxCoreResult& result) const
{
    // Cleared before the first check, so that a failed attempt does not leave the id and PDFs of
    // an earlier sending looking like its own.
    data.m_sent.clear();
    data.m_sendingId.clear();
    if (!loggedInAs(userId, &result))
        return false;
    if (data.m_pdfs.isEmpty()) {
        result = failed(noPdfText);
        return false;
    }
    QList<kxCloudAccessManager::SendingPdf> pdfs;
    for (const kltABAPdfItem& item : data.m_pdfs)
        pdfs.append({item.title, item.path});
    int status = -1;
    QString id;
    const kxCloudAccessManager::Error error =
        kxCloudAccessManager::getInstance()->abaSubmit(kind, values, pdfs, id, status);
    if (!error.isOk()) {
        result = failed(error.text());
        return false;
    }
    result.m_status = status;
    // The call itself succeeded here, so the status stays in the result next to error 4, which
    // sets this case apart from the error 1 of failed.
    if (status == WrongTamrikKonto) {
        // The service keeps nothing of a case that another account sent.
        result.m_error = 4;
        result.m_messages << otherAccountText;
        log(what + QStringLiteral(" abgelehnt: anderes Konto"));
        return false;
    }
    data.m_sendingId = id;
    // Records which PDFs went out under this id; later changes to m_pdfs do not alter it.
    data.m_sent = data.m_pdfs;
    return true;
}

// abaSend and abaEinspruchResult both describe the objection through this method, so a field
// changed here changes both requests. The person comes from the parameter, not from data.m_person.
// The reasons keep their order, and an invalid assessment date becomes an empty string.
QJsonObject kltABATaxCore::objectionValues(const kltABAEinspruchData& data, int person)
{
    QJsonArray reasons;
    for (const auto& r : data.m_reasons)
        reasons.append(QJsonObject{{QStringLiteral("title"), r.first}, {QStringLiteral("text"), r.second}});
    return QJsonObject{{QStringLiteral("person"), person},
                       {QStringLiteral("taxNumber"), data.m_taxNumber},
                       {QStringLiteral("assessmentDate"), data.m_assessmentDate.toString(Qt::ISODate)},
                       {QStringLiteral("reasons"), reasons},
                       {QStringLiteral("suspension"), data.m_suspension}};
}

// Compares the caller's userId with the account logged in now: an id fetched earlier, for instance
// by getCredentials, no longer matches once another account has logged in. result must not be
// null, as it is written on failure.
bool kltABATaxCore::loggedInAs(const QString& userId, kltABATaxCoreResult* result) const
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud->isLoggedIn()) {
        *result = failed(QStringLiteral("Sie sind nicht angemeldet."));
        return false;
    }
    if (userId != cloud->accountId()) {
        *result = failed(QStringLiteral("Die Anmeldung gehört zu einem anderen Konto."));
        return false;
    }
    return true;
}

kltABATaxCoreResult kltABATaxCore::abaSend(const QString& userId, const QString& caseAccountId,
                                           const QString& personText, kltABAEinspruchData& data)
{
    // personText must be the number as text, as getCredentials writes it; toInt turns anything
    // else into person 0.
    QJsonObject values = objectionValues(data, personText.toInt());
    values.insert(QStringLiteral("caseAccountId"), caseAccountId);
    values.insert(QStringLiteral("appId"), m_appId);
    kltABATaxCoreResult result;
    if (submit(userId, QStringLiteral("objections"), values, QStringLiteral("Zum Einspruch gehört mindestens ein PDF."),
               QStringLiteral("Einspruch"), QStringLiteral("Der Steuerfall gehört zu einem anderen Konto."), data,
               result))
        log(QStringLiteral("Einspruch %1 übergeben, Status %2").arg(data.m_sendingId).arg(result.m_status));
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
        kxCloudAccessManager::getInstance()->abaGetAssessment(
            person, taxYear.toInt(), kxOptionsGlobal::getOptionData(caseAccountKey(), QStringLiteral("FileProperties")).toQString(),
            status, assessment);
    if (!error.isOk())
        return failed(error.text());
    result.m_status = status;
    // A status other than Sent doubles as the error number and leaves m_assessment unset, so
    // callers must check m_error before they use the assessment.
    if (status != Sent)
        result.m_error = status;
    else
        result.m_assessment = assessment;
    log(QStringLiteral("Bescheidabruf Person %1, %2: Status %3").arg(person).arg(taxYear).arg(status));
    return result;
}

kltABATaxCoreResult kltABATaxCore::abaEinspruchResult(const QString& userId, int person,
                                                      const kltABAEinspruchData& data)
{
    kltABATaxCoreResult result;
    if (!loggedInAs(userId, &result))
        return result;
    QJsonObject values = objectionValues(data, person);
    values.insert(QStringLiteral("appId"), m_appId);
    int status = -1;
    const kxCloudAccessManager::Error error = kxCloudAccessManager::getInstance()->abaObjectionResult(values, status);
    if (!error.isOk())
        return failed(error.text());
    // The status is passed on without being judged: unlike in abaGetAssessmentComplete, it does
    // not set m_error.
    result.m_status = status;
    log(QStringLiteral("Einspruchsergebnis Person %1: Status %2").arg(person).arg(status));
    return result;
}

// Needs no userId and makes no login check of its own. The kind "objections" has to match the one
// abaSend submitted under, since the id is looked up together with it.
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

kltABATaxCoreResult kltABATaxCore::abaSend(const QString& userId, const QString& caseAccountId,
                                           const QString& personText, kltABAAbgabeData& data)
{
    const QJsonObject values{{QStringLiteral("person"), personText.toInt()},
                             {QStringLiteral("taxYear"), data.m_taxYear},
                             {QStringLiteral("caseAccountId"), caseAccountId},
                             {QStringLiteral("appId"), m_appId}};
    kltABATaxCoreResult result;
    // data is passed as its kltABASendingData part, through which submit fills in the m_sendingId
    // used in the log line below.
    if (submit(userId, QStringLiteral("returns"), values, QStringLiteral("Zur Steuererklärung gehört mindestens ein PDF."),
               QStringLiteral("Steuererklärung"),
               QStringLiteral("Die Steuererklärung dieses Falls wurde über ein anderes Konto versendet."), data, result))
        log(QStringLiteral("Steuererklärung %1 (Person %2, %3) übergeben, Status %4")
                .arg(data.m_sendingId, personText)
                .arg(data.m_taxYear)
                .arg(result.m_status));
    return result;
}

// Counterpart of abaEinspruchStatus for ids from the "returns" kind; a successful query writes no
// log line, a failed one does.
kltABATaxCoreResult kltABATaxCore::abaAbgabeStatus(const QString& sendingId)
{
    kltABATaxCoreResult result;
    int status = -1;
    const kxCloudAccessManager::Error error =
        kxCloudAccessManager::getInstance()->abaSubmissionStatus(QStringLiteral("returns"), sendingId, status);
    if (!error.isOk())
        return failed(error.text());
    result.m_status = status;
    return result;
}

namespace {

// A missing record and one whose fields are all empty both count as not filled.
bool hasFilledRecord(const Steuer& steuer, const QString& path)
{
    const DatenBase* record = steuer.findDB(path);
    return record && !record->isAllEmpty();
}

} // namespace

// Gives the reasons against sending as separate flags, and several can be set at once. The flags
// are raised but not cleared here, so the caller must set all five to false first; one passed in
// as true makes the answer false.
bool klt_isABAPossible(BesitzerType person, bool& f1, bool& f2, bool& f3, bool& f4, bool& f5)
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer) {
        f1 = true;
        return false;
    }
    // A case made before its mode was recorded counts in the program's mode.
    const quint32 modi = steuer->getModi() != 0 ? steuer->getModi() : quint32(KLT::Project::getCurrentModi());
    // Mode 0 means that neither the case nor the program names a mode, and this does not count as
    // a reason. A mode with UST but without EST_MODUL sets f1 and f2 together.
    if (modi != 0 && (modi & EST_MODUL) == 0)
        f1 = true;
    if (modi & UST)
        f2 = true;
    if (modi & USTVA)
        f3 = true;
    // A missing record or variable leaves f4 as it was passed in.
    if (const DatenBase* main = steuer->findDB(SampleCaseGenerator::PathStpfl))
        if (const Variable* v = main->getVar(QStringLiteral("aa1_MitwirkungBerater")))
            f4 = f4 || v->value().toBool();
    // BESITZER_EHEGATTE looks at the Ehegatte record alone, BESITZER_BEIDE at both, and any other
    // value at the Stpfl record alone. With BESITZER_BEIDE one filled record is enough to set f5.
    const bool stpfl = person != BESITZER_EHEGATTE;
    const bool ehegatte = person == BESITZER_EHEGATTE || person == BESITZER_BEIDE;
    if ((stpfl && hasFilledRecord(*steuer, SampleCaseGenerator::PathEnergieStpfl))
        || (ehegatte && hasFilledRecord(*steuer, SampleCaseGenerator::PathEnergieEhegatte)))
        f5 = true;
    return !(f1 || f2 || f3 || f4 || f5);
}
