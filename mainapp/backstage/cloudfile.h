#pragma once
// The record of one file of the cloud store, handed between the start
// center, the open dialog and the cloud commands inside a QVariant.
#include <QMetaType>
#include <QString>

class kltDateiXmlEntry;

class cloudFile
{
public:
    int fileId = -1;            // -1: none
    QString fileName;           // display text
    int taxYear = 0;
    QString accountName;
    QString lastModifiedText;   // "dd.MM.yyyy | hh:mm Uhr"
    QString taxType;            // "EST", "UST" (mode 0x80), "GST" (mode 0x100)

    bool isValid() const { return fileId > 0; }

    // The tax type of a program mode.
    static QString taxTypeOf(quint32 mode);
    // The record of a recent-file entry of the cloud store; tax year 2018,
    // the year of the files the store holds for this program.
    static cloudFile fromRecentEntry(const kltDateiXmlEntry& entry);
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
