#pragma once
// The association connector of a run started by the association platform
// ("-EKV=<pid>"). It talks to the platform's process over the message bus:
// the platform listens as "ekv.<pid>" in the bus folder and answers the
// requests below, one bus message "EKV_REQUEST" each, the request in
// wParam (docs/formats.md, "Association platform messages"). Only the
// process the command line named is talked to; what it answers is checked
// before it is used (the case file must be a file, person fields must be
// fields of the person record).
#include <mainapp/modes/modedecisions.h>

#include <QHash>
#include <QJsonObject>

namespace EkvRequest {
constexpr quint32 Bind = 1;          // answers the member record (JSON)
constexpr quint32 PersData = 2;      // lParam: kind; answers {"fields": {...}}
constexpr quint32 TaxDataClosed = 3; // payload: the saved case file (UTF-8)
constexpr quint32 Lock = 4;
constexpr quint32 Unlock = 5;
constexpr quint32 Exit = 6;
constexpr quint32 SetAction = 7;     // lParam: the action
} // namespace EkvRequest

// Where the platform listens, and the one message name of the requests.
constexpr const char* EkvPeerBusName = "ekv";
constexpr const char* EkvRequestMessage = "EKV_REQUEST";
// Milliseconds the program waits for the platform's answer.
constexpr int EkvPeerTimeoutMs = 5000;
// Failure code of a platform that is gone: the program ends.
constexpr int EkvGoneCode = 64;

class kxEkvConnector : public kxAssociationExchange
{
public:
    // The platform's process and the bus folder (empty: the folder the main
    // window's bus listens in, else the user's default one).
    explicit kxEkvConnector(qint64 platformPid, QString folder = QString());

    bool isConnected() override;
    void UpdatePersData(int client, int kind) override;
    QString getMandantInfo(int client) override;
    int getAction(quint32 mode) override;
    int getEkvAction() override;
    int getActionChoose(quint32 mode) override;
    void bind() override;
    quint32 getEkvModus() override;
    QString caseFile() override;
    bool isLocked() override;
    void Lock() override;
    void unLock() override;
    void taxDataClosed(const QString& file) override;
    void setEkvAction(int action) override;
    void taxProgramExit() override;
    QString getPrgPath(bool target, bool source) override;

    qint64 platformPid() const { return m_pid; }
    // The person fields an update may write: the taxpayer's record.
    static bool isPersonField(const QString& name);

private:
    // One request; throws Failure when the platform is not reached, refuses
    // or answers a failure. The reply's JSON object.
    QJsonObject request(quint32 code, qint64 value = 0, const QByteArray& payload = QByteArray());
    QString endpoint() const;

    qint64 m_pid = 0;
    QString m_folder;
    bool m_bound = false;
    bool m_locked = false;
    QJsonObject m_member;
    int m_ekvAction = 0;
};
