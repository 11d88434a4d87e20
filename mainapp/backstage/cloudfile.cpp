/*
 * Turns a recent-file entry into a cloud file record and answers whether the cloud store is
 * active, through a query function kept in one pointer for the whole program.
 */
#include "cloudfile.h"

#include <platform/core/kltdateixml.h>

QString cloudFile::taxTypeOf(quint32 mode)
{
    // The mode is compared as a whole, not bit by bit: 0x180 gives "EST".
    if (mode == 0x100)
        return QStringLiteral("GST");
    if (mode == 0x80)
        return QStringLiteral("UST");
    return QStringLiteral("EST");
}

cloudFile cloudFile::fromRecentEntry(const kltDateiXmlEntry& entry)
{
    cloudFile file;
    file.fileId = entry.getCloudFileId();
    file.taxYear = 2018;
    file.accountName = entry.cloudAccountName();
    file.fileName = entry.cloudFileDisplayText();
    const QDateTime when = entry.getLastModified();
    // Without a valid time the text stays empty.
    if (when.isValid())
        file.lastModifiedText = when.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" | ")
            + when.time().toString(QStringLiteral("hh:mm")) + QStringLiteral(" Uhr");
    file.taxType = taxTypeOf(entry.getProgrammMode());
    return file;
}

namespace {
bool (*g_cloudActive)() = nullptr;
}

namespace KLT {
namespace CloudState {
bool isCloudActive()
{
    return g_cloudActive && g_cloudActive();
}
void setCloudActiveQuery(bool (*query)())
{
    // Passing nullptr makes isCloudActive answer false again.
    g_cloudActive = query;
}
} // namespace CloudState
} // namespace KLT
