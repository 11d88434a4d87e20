#pragma once
// What the two set-up wizards of the cloud services (the document box and the
// banking) share: the record's account fields, the frame, the account the
// case binds to, the run over the darkened window.
#include <platform/core/datenbase.h>
#include <platform/gui/overlaywizard.h>

#include <QObject>
#include <QString>

#include <functional>

// The record part both set-up wizards hold: the cloud account the case is
// bound to (its id and its login name). The records add the variables
// "userGlobalId" and "tamrikkonto" in their initVars.
class kxCloudSetupRecord_ : public QObject, public DatenBase
{
public:
    explicit kxCloudSetupRecord_(const QString& className);

    QString userGlobalId() const;
    void setUserGlobalId(const QString& id);
    QString tamrikkonto() const;
    void setTamrikkonto(const QString& name);
};

class kxCloudSetupWizard : public kltOverlayWizzardDialog
{
    Q_OBJECT
public:
    // For a case of the cloud store: the account it belongs to (id, name);
    // false for another case.
    using CloudCaseOwner = std::function<bool(QString& accountId, QString& accountName)>;

    void setNextText(const QString& text);
    void setFinishText(const QString& text);
    void setNextWidth(int width);

protected:
    // The frame of the set-up: title, "Fertig" on the last page, no progress line.
    kxCloudSetupWizard(QWidget* parent, const QString& title);

    // In a prepared sample case no set-up runs: true after telling the user.
    static bool refuseInSampleCase(QWidget* parent, const QString& title, const QString& text);

    // Where the account the set-up binds comes from.
    enum class CaseAccount { None, Owner, LoggedIn };
    // Fills the record with the case's account: the cloud store's owner of the
    // case, else the account logged in now.
    static CaseAccount takeCaseAccount(const CloudCaseOwner& owner, kxCloudSetupRecord_* data);
    // Logs out an account other than the record's, so that one logs in.
    static void logoutOtherAccount(const kxCloudSetupRecord_* data);

    // The record of the class name, built for the wizard; null (logged) when not.
    template <class Record>
    static Record* buildRecord(kltOverlayWizzardDialog* wizard, const QString& className)
    {
        auto* data = dynamic_cast<Record*>(buildRecordPtr(wizard, className));
        if (!data)
            recordMissing(className);
        return data;
    }

    // Runs the wizard over the parent's darkened window; true when finished.
    bool runOver(QWidget* parent);

private:
    static DatenBase* buildRecordPtr(kltOverlayWizzardDialog* wizard, const QString& className);
    static void recordMissing(const QString& className);
};
