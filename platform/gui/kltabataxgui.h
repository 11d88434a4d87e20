#pragma once
#include <QJsonObject>
// The sending service as the assessment check and the objection use it:
// the login when needed, then the service core; and the service's set-up
// and identification (startABAEinrichtung). Failures are shown to the user
// in German; the answers are the core's statuses.
#include <platform/cloud/kltabataxcore.h>

#include <QString>

class QWidget;

class kltABATaxGui
{
public:
    // Statuses as the core answers them; -1 when nothing was sent or asked.
    using SendStatus = kltABATaxCore::SendStatus;

    kltABATaxGui(QWidget* parent, const QString& logFilePath);

    // The person's assessment; 0 there, 1 the return still pending, 2 none
    // yet, 4 the return was sent from another account.
    // *assessment (when given) receives the assessment of status 0.
    int abaGetAssessment(int person, const QString& userId, const QString& personText, const QString& taxYear,
                         QJsonObject* assessment = nullptr);
    // Sends the objection; 0 or 1 (pending) when the service took it.
    int abaSendEinspruch(kltABAEinspruchData& data, const QString& userId, const QString& caseAccountId,
                         const QString& personText, bool showErrors);

    // The result of a pending objection: 1 still pending, 0 dealt with, 2
    // none known, -1 on failure (shown with showErrors).
    int abaGetEinspruchResult(const kltABAEinspruchData& data, int person, const QString& userId, bool showErrors);

    // The status of a return handed to the service before (its sending id):
    // 1 still pending, 0 passed on, -1 when not logged in as userId or on
    // failure (shown with showErrors).
    int abaGetSendResult(const QString& sendingId, const QString& userId, bool showErrors);

    // Sends the return; 0 or 1 (pending) when the service took it, 4 when
    // the case's return went through another account (shown to the user),
    // -1 on failure (shown with showErrors).
    int abaSendAbgabe(kltABAAbgabeData& data, const QString& userId, const QString& caseAccountId,
                      const QString& personText, bool showErrors);

    // The failure of a sending-service call, in German.
    void showError(const kltABATaxCoreResult& result) const;

private:

    QWidget* m_parent;
    kltABATaxCore m_core;
};

// The service's set-up and identification: the login when needed, then the
// account's identification state, shown to the user. Answers the state
// (0 not identified, 1 requested, 2 identified), -1 when not logged in or
// the service did not answer. startPoint 1: called from the objection.
int startABAEinrichtung(QWidget* parent, int startPoint);
