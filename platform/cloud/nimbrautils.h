#pragma once
// The local folders of the cloud store and the question whether a case file
// is a cloud case. A cloud case is worked on as a copy in the working folder;
// takeover downloads and backup copies have folders of their own. All three
// lie in the per-user data folder and are made on first use.
#include <QString>

class kxNimbraUtils
{
public:
    // With nativeSeparators the path is given in the platform's form.
    static QString cloudFileDirectory(bool nativeSeparators);
    static QString cloudDueFileDirectory(bool nativeSeparators);
    static QString cloudBackupFileDirectory(bool nativeSeparators);
    // Whether the file lies directly in the working folder.
    static bool isNimbraFall(const QString& path);
    // Whether the cloud service is set up for this installation.
    static bool isCloudActive();
    // Whether the logged-in account's document box is set up, as its last
    // status answer said (no call of its own).
    static bool isDokaloEingerichtetUndAktiv();
    // Whether the case's document box was set up (its FileProperties mark).
    static bool isDokaloEingerichtet();
    // Whether the document box belongs to the account logged in now: a
    // logged-in account whose last status answer named its box.
    static bool isDokaloTamrikkontoStatus();
    // Asks the service for the account's document box again (nothing
    // without a login); true when the service answered.
    static bool updateDokaloState();
};
