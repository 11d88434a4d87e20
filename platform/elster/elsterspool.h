#pragma once
// The local ELSTER transport: a spool folder shared with the tax office
// (tools/finanzamt). The program writes transmissions into "ausgang", the
// office answers into "antworten" and places assessment data sets into
// "bescheide"; "gesperrt" in the spool means the office refuses
// processing. Every file is written under a temporary name and renamed
// when complete, on both sides, and every file read is bounded in size.
// The transport reaches nothing but its spool; in a unit-test run a spool
// outside the temporary folder is refused.
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
class ElsterErrorZeile;

class ElsterSpool
{
public:
    static constexpr qint64 MaxFile = 8ll * 1024 * 1024;

    explicit ElsterSpool(const QString& root = QString());
    // The spool of the program: option "ElsterSpool" of section "Printer",
    // else a folder in the user's data folder.
    static ElsterSpool current();
    QString root() const { return m_root; }
    QString ausgang() const;
    QString antworten() const;
    QString bescheide() const;

    // The spool can be used (made when missing); else why not, in German.
    bool isUsable(QString* why) const;
    bool isBlocked() const;
    // Usable and not blocked: a transmission may be put; else why not, in German.
    bool isReady(QString* why) const;
    // Whether the office accepted (status "angenommen"); else the error
    // rows of its answer into errors, the German text refused when it gave none.
    static bool accepted(const QJsonObject& answer, QList<ElsterErrorZeile>& errors, const QString& refused);

    // An outgoing transmission under its id.
    bool put(const QString& id, const QByteArray& json, QString* why) const;
    // Told while a transmission waits: the time waited, the bound, and
    // whether the office has taken the transmission (then it can no longer
    // be taken back). Answers false to take it back. Told once more with a
    // negative time when the wait is over, whatever its outcome.
    using WaitProgress = std::function<bool(int elapsedMs, int timeoutMs, bool taken)>;
    // Waits for the answer to id; removes it once read. False with why on
    // time-out, a damaged or oversized answer, or a transmission taken back.
    // A transmission the office has not taken is taken back on time-out and
    // when progress asks for it; one it has taken is waited for up to twice
    // the bound. User input waits meanwhile; a progress that shows a modal
    // window processes it itself (its cancel button).
    bool waitAnswer(const QString& id, int timeoutMs, QJsonObject& answer, QString* why,
                    const WaitProgress& progress = WaitProgress()) const;
    // The office takes a transmission by renaming it to this suffix before
    // reading it; the program takes one back by removing it: whichever comes
    // first wins, so a transmission is never both processed and taken back.
    static QString takenSuffix() { return QStringLiteral(".inarbeit"); }
    // The assessment data sets placed for a retrieval key, oldest first.
    QList<QByteArray> assessmentsFor(const QString& keyId) const;

    // Shared with the tax office.
    static bool isSafeName(const QString& name);
    static bool writeAtomically(const QString& dir, const QString& name, const QByteArray& data, QString* why);
    static bool readBounded(const QString& path, qint64 max, QByteArray& out);

    // The local tax office the program runs for itself: asked before a
    // transmission goes into a spool, it starts the office on the program's
    // own spool where none runs yet (false with why when it cannot). Filled
    // at start-up; without it the spool is used as it is.
    using OfficeHook = std::function<bool(const ElsterSpool& spool, QString* why)>;
    static void setOfficeHook(OfficeHook hook);
    // The same office issues test certificates on request: a PKCS#12 file
    // for the holder at outPath, protected by the PIN (which the caller
    // wipes). Empty when the program runs no office of its own.
    using TestCertificateHook =
        std::function<bool(const QString& holder, const QString& pin, const QString& outPath, QString* why)>;
    static void setTestCertificateHook(TestCertificateHook hook);
    static bool canIssueTestCertificate();
    static bool issueTestCertificate(const QString& holder, const QString& pin, const QString& outPath, QString* why);

private:
    QString m_root;
};
