#pragma once
// The record of one file of the cloud store, handed between the start
// center, the open dialog and the cloud commands inside a QVariant. A cloud
// case is worked on as a local copy named after its id (fileName) in the
// working folder, with a descriptor beside it (accFileName) from which the
// record is read back (fromAccFile).
#include <QMetaType>
#include <QString>

class kltDateiXmlEntry;
struct kxCloudFileInfo;

class cloudFile
{
public:
    int fileId = -1;            // -1: none
    QString fileName;           // display text
    int taxYear = 0;
    int lockState = 1;          // 1 free, 2 locked, 3 left open by a session that ended
    bool lockedFromMe = false;  // the lock is this installation's
    QString accountName;        // the save user's account name
    QString accountId;          // the save user's account id
    QString lastModifiedText;   // "dd.MM.yyyy | hh:mm Uhr"
    QString taxType;            // "EST", "UST" (mode 0x80), "GST" (mode 0x100)

    bool isValid() const { return fileId > 0; }
    bool isLockedFromMe() const { return lockedFromMe; }

    // The tax type of a program mode for the recent-file list ("EST" unless
    // VAT or trade tax).
    static QString taxTypeOf(quint32 mode);
    // The tax type a case of the mode is stored under; empty for a mode
    // whose cases the store does not take.
    static QString modiToTaxType(quint32 mode);
    // The program mode of a stored tax type; other types give fallback.
    static quint32 taxTypeToModi(const QString& taxType, quint32 fallback);
    // The record of a recent-file entry of the cloud store, of this
    // program's tax year.
    static cloudFile fromRecentEntry(const kltDateiXmlEntry& entry);
    static cloudFile fromInfo(const kxCloudFileInfo& info);
    kxCloudFileInfo toInfo() const;

    // The working copy's file name: the decimal id with the case-file extension.
    QString workingFileName() const { return idToFileName(fileId, true, taxType); }
    static QString idToFileName(int id, bool withExtension, const QString& taxType);
    // The descriptor's file name beside the working copy.
    QString accFileName() const { return workingFileName() + QStringLiteral(".acc"); }
    // The name to show: the display text, else the working copy's name.
    QString humanReadableFileName() const;
    // Writes the descriptor into the folder; false when it cannot be written.
    bool saveAsAccFile(const QString& folder) const;
    // Reads a descriptor; an invalid record when it is missing or damaged.
    static cloudFile fromAccFile(const QString& accPath);
};
Q_DECLARE_METATYPE(cloudFile)

namespace KLT {
namespace CloudState {
// Whether the cloud store is active in this run. Until the cloud client is
// set up (it installs its query here) the answer is false, so every cloud
// entry and page stays hidden.
bool isCloudActive();
void setCloudActiveQuery(bool (*query)());
} // namespace CloudState
} // namespace KLT
