#pragma once
// The sending service's core: objections and assessments through the online
// service of the logged-in cloud account (kxCloudAccessManager). It keeps
// its own log of what was sent and answered (never a token or a password).
#include <platform/core/identifikator.h>

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QJsonObject;

// A PDF that goes with a sending, or that the service confirmed.
struct kltABAPdfItem {
    QString path;
    QString title;
};

// What a submission to the sending service carries and keeps: its PDFs, and
// after a send the service took, the documents as sent and the service's id
// of the sending (empty before).
class kltABASendingData
{
public:
    void setPDFItemList(const QList<kltABAPdfItem>& items) { m_pdfs = items; }
    QList<kltABAPdfItem> getPDFItemList() const { return m_pdfs; }
    QList<kltABAPdfItem> getSendingPDFItemList() const { return m_sent; }
    QString sendingId() const { return m_sendingId; }

private:
    friend class kltABATaxCore;
    QList<kltABAPdfItem> m_pdfs;
    QList<kltABAPdfItem> m_sent;
    QString m_sendingId;
};

// An objection as the sending service takes it: the person, the tax number
// and date of the assessment objected to, the reasons (title, text) and
// whether suspension of enforcement is asked for; with the objection's PDFs.
class kltABAEinspruchData : public kltABASendingData
{
public:
    kltABAEinspruchData(int person, const QString& taxNumber, const QDate& assessmentDate,
                        const QList<QPair<QString, QString>>& reasons, bool suspension);

    int person() const { return m_person; }
    QString taxNumber() const { return m_taxNumber; }
    QDate assessmentDate() const { return m_assessmentDate; }
    QList<QPair<QString, QString>> reasons() const { return m_reasons; }
    bool suspension() const { return m_suspension; }

private:
    friend class kltABATaxCore;
    int m_person;
    QString m_taxNumber;
    QDate m_assessmentDate;
    QList<QPair<QString, QString>> m_reasons;
    bool m_suspension;
};

// A tax return as the sending service takes it: the person, the tax year
// and the return's PDFs (the forms as filled in).
class kltABAAbgabeData : public kltABASendingData
{
public:
    kltABAAbgabeData(int person, int taxYear) : m_person(person), m_taxYear(taxYear) {}

    int person() const { return m_person; }
    int taxYear() const { return m_taxYear; }

private:
    friend class kltABATaxCore;
    int m_person;
    int m_taxYear;
};

class kltABATaxCoreResult
{
public:
    // 0 no error.
    int getABAError() const { return m_error; }
    // The service's status (kltABATaxCore::SendStatus), -1 when none came.
    int status() const { return m_status; }
    QStringList getValidationMessages() const { return m_messages; }
    // The assessment the service answered with (status 0 of a retrieval),
    // as it holds it; empty otherwise.
    QJsonObject assessment() const { return m_assessment; }

private:
    friend class kltABATaxCore;
    int m_error = 0;
    int m_status = -1;
    QStringList m_messages;
    QJsonObject m_assessment;
};

class kltABATaxCore
{
public:
    // Statuses of the service: 0 sent / assessment there, 1 still pending,
    // 2 no assessment yet, 4 the return was sent from another account.
    enum SendStatus { Sent = 0, Pending = 1, NoAssessment = 2, WrongTamrikKonto = 4 };

    kltABATaxCore(const QString& appId, const QString& logFilePath);

    // The core's log in the per-user data folder.
    static QString getLogFilePath();
    // The sending service's account for a person: the logged-in account's id
    // and name, the account recorded for the open case (caseAccountId, the
    // FileProperties entry caseAccountKey, empty when none), the tax year and the person as texts. False while nobody is
    // logged in.
    static bool getCredentials(int person, QString& userId, QString& accountName, QString& caseAccountId,
                               QString& taxYear, QString& personText);

    // Sends the objection; on success the data's sending list names the
    // confirmed PDFs and the status is 1 (pending) or 0.
    kltABATaxCoreResult abaSend(const QString& userId, const QString& caseAccountId, const QString& personText,
                                kltABAEinspruchData& data);
    // Sends the return; on success the data's sending list names the
    // confirmed PDFs and the status is 1 (pending) or 0; status 4 when the
    // case belongs to another account (nothing sent).
    kltABATaxCoreResult abaSend(const QString& userId, const QString& caseAccountId, const QString& personText,
                                kltABAAbgabeData& data);
    // The status of a return sent before.
    kltABATaxCoreResult abaAbgabeStatus(const QString& sendingId);
    // The FileProperties key that records which account sent the case's
    // return; getCredentials answers it as the case's account.
    static QString caseAccountKey() { return QStringLiteral("SendedienstKonto"); }

    // Asks for the person's assessment of the tax year.
    kltABATaxCoreResult abaGetAssessmentComplete(const QString& userId, int person, const QString& personText,
                                                 const QString& taxYear);
    // The status of an objection sent before.
    kltABATaxCoreResult abaEinspruchStatus(const QString& sendingId);
    // The result of the person's objection against the assessment the data
    // name (tax number, date): status 1 still pending, 0 dealt with, 2 none.
    kltABATaxCoreResult abaEinspruchResult(const QString& userId, int person, const kltABAEinspruchData& data);

private:
    void log(const QString& line) const;
    kltABATaxCoreResult failed(const QString& message) const;
    bool loggedInAs(const QString& userId, kltABATaxCoreResult* result) const;
    // Hands a submission of kind ("returns", "objections") with its PDFs
    // (none is refused with noPdfText) to the service for the user logged in
    // as userId. What was sent is cleared first and holds the submission's
    // PDFs and id when it went through; false with result filled when it
    // failed or another account owns the case.
    bool submit(const QString& userId, const QString& kind, const QJsonObject& values, const QString& noPdfText,
                const QString& what, const QString& otherAccountText, kltABASendingData& data,
                kltABATaxCoreResult& result) const;
    // The objection's fields the service knows it by, for the person.
    static QJsonObject objectionValues(const kltABAEinspruchData& data, int person);

    QString m_appId;
    QString m_logFilePath;
};

// Whether the open case's return can go through the sending service for the
// person (1 taxpayer, 2 spouse, 3 both). The flags, preset false by the
// caller, say what stands in the way:
//   f1 no open case, or the case is no income-tax return;
//   f2 the case holds a VAT return (program mode Umsatzsteuererklärung);
//   f3 the case holds VAT advance returns (mode Umsatzsteuer-Voranmeldung);
//   f4 a member of the tax-advising professions took part (field
//      "aa1_MitwirkungBerater" of the taxpayer's record "Aa_[M]\Aa0001_");
//   f5 a photovoltaic plant or combined heat and power unit of the person
//      (a filled record "G_[M]\Pv0001_", "G_[F]\Pv0001_" for the spouse).
// True when none is set.
bool klt_isABAPossible(BesitzerType person, bool& f1, bool& f2, bool& f3, bool& f4, bool& f5);
