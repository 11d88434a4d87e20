/*
 * Converts the cloudFile record between its forms: a recent-list entry, the cloud client's
 * kxCloudFileInfo, and the JSON descriptor on disk. Mode numbers and tax types are mapped onto
 * each other beside that. The record is a plain value, so the conversions share no state. The one
 * shared item is the query pointer at the end, which has to be installed before isCloudActive can
 * answer true.
 */
#include "cloudfile.h"

#include <platform/casefile/kltdateixml.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/casefileformat.h>
#include <platform/core/globalinst.h>
#include <platform/core/jsonreader.h>
#include <platform/core/project.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

// Differs from modiToTaxType for unlisted modes: mode 0x200 gives "EST" here and an empty string
// there.
QString cloudFile::taxTypeOf(quint32 mode)
{
    if (mode == GEWST)
        return QStringLiteral("GST");
    if (mode == UST)
        return QStringLiteral("UST");
    return QStringLiteral("EST");
}

// Four modes fall together on "EST", so the way back is not exact: mode 8 gives "EST", and
// taxTypeToModi turns that into 1.
QString cloudFile::modiToTaxType(quint32 mode)
{
    switch (mode) {
    case 0x1:
    case 0x2:
    case 0x4:
    case 0x8:
        return QStringLiteral("EST");
    case 0x80:
        return QStringLiteral("UST");
    case 0x100:
        return QStringLiteral("GST");
    default:
        return QString();
    }
}

// An empty type counts as "EST". The comparison heeds case, so "est" gives the fallback.
quint32 cloudFile::taxTypeToModi(const QString& taxType, quint32 fallback)
{
    if (taxType.isEmpty() || taxType == QLatin1String("EST"))
        return 1;
    if (taxType == QLatin1String("GST"))
        return 0x100;
    if (taxType == QLatin1String("UST"))
        return 0x80;
    return fallback;
}

cloudFile cloudFile::fromRecentEntry(const kltDateiXmlEntry& entry)
{
    // The lock fields are not set from the entry; they keep their defaults, free and not locked by
    // this installation.
    cloudFile file;
    file.fileId = entry.getCloudFileId();
    file.taxYear = GlobalInst::instance().getSteuerjahr();
    file.accountName = entry.cloudAccountName();
    file.accountId = entry.cloudAccountId();
    file.fileName = entry.cloudFileDisplayText();
    const QDateTime when = entry.getLastModified();
    if (when.isValid())
        file.lastModifiedText = when.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" | ")
            + when.time().toString(QStringLiteral("hh:mm")) + QStringLiteral(" Uhr");
    file.taxType = taxTypeOf(entry.getProgrammMode());
    return file;
}

cloudFile cloudFile::fromInfo(const kxCloudFileInfo& info)
{
    cloudFile file;
    file.fileId = info.fileId;
    file.fileName = info.fileName;
    file.taxYear = info.taxYear;
    file.lockState = info.lockState;
    file.lockedFromMe = info.lockedFromMe;
    file.accountName = info.saveUserName;
    file.accountId = info.saveUserId;
    file.taxType = info.taxType;
    if (info.modified.isValid()) {
        // Converted before date and time are taken apart, since the shift to local time can also
        // change the day.
        const QDateTime local = info.modified.toLocalTime();
        file.lastModifiedText = local.date().toString(QStringLiteral("dd.MM.yyyy")) + QStringLiteral(" | ")
            + local.time().toString(QStringLiteral("hh:mm")) + QStringLiteral(" Uhr");
    }
    return file;
}

// The modification time is not carried over: the record keeps it only as display text, so
// info.modified stays at its default.
kxCloudFileInfo cloudFile::toInfo() const
{
    kxCloudFileInfo info;
    info.fileId = fileId;
    info.fileName = fileName;
    info.taxYear = taxYear;
    info.lockState = lockState;
    info.lockedFromMe = lockedFromMe;
    info.saveUserName = accountName;
    info.saveUserId = accountId;
    info.taxType = taxType;
    return info;
}

// Id 57 becomes "57", with the extension appended on request. The tax type has no influence on the
// name.
QString cloudFile::idToFileName(int id, bool withExtension, const QString&)
{
    // Every tax type is a case file of this program; the id alone names it.
    const QString base = QString::number(id);
    return withExtension ? base + QString::fromLatin1(CaseFile::FileExtension) : base;
}

QString cloudFile::humanReadableFileName() const
{
    return fileName.isEmpty() ? workingFileName() : fileName;
}

bool cloudFile::saveAsAccFile(const QString& folder) const
{
    const QJsonObject o{{QStringLiteral("fileId"), fileId},
                        {QStringLiteral("fileName"), fileName},
                        {QStringLiteral("taxYear"), taxYear},
                        {QStringLiteral("lockState"), lockState},
                        {QStringLiteral("saveUserName"), accountName},
                        {QStringLiteral("saveUserId"), accountId},
                        {QStringLiteral("taxType"), taxType}};
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing descriptor as it was.
    QSaveFile out(QDir(QDir::fromNativeSeparators(folder)).filePath(accFileName()));
    const QByteArray bytes = QJsonDocument(o).toJson(QJsonDocument::Indented);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.commit();
}

cloudFile cloudFile::fromAccFile(const QString& accPath)
{
    cloudFile file;
    QFile in(QDir::fromNativeSeparators(accPath));
    if (!in.open(QIODevice::ReadOnly))
        return file;
    // At most 64 KiB are read; a longer file arrives cut off.
    const KLT::JsonReader::Result read = KLT::JsonReader::read(in.read(64 * 1024), 64 * 1024);
    if (!read || !read.document.isObject())
        return file;
    const QJsonObject o = read.document.object();
    // A missing or non-numeric id gives -1, so isValid() is false. The descriptor holds neither
    // lockedFromMe nor the modification text, and both keep their defaults.
    file.fileId = o.value(QStringLiteral("fileId")).toInt(-1);
    file.fileName = o.value(QStringLiteral("fileName")).toString();
    file.taxYear = o.value(QStringLiteral("taxYear")).toInt();
    file.lockState = o.value(QStringLiteral("lockState")).toInt(1);
    file.accountName = o.value(QStringLiteral("saveUserName")).toString();
    file.accountId = o.value(QStringLiteral("saveUserId")).toString();
    file.taxType = o.value(QStringLiteral("taxType")).toString();
    return file;
}

namespace {
// A plain function pointer, so the query cannot be a lambda with captures.
bool (*g_cloudActive)() = nullptr;
}

namespace KLT {
namespace CloudState {
bool isCloudActive()
{
    // Asked anew on every call, so the answer can change during the run. The null test covers the
    // time before the query is installed.
    return g_cloudActive && g_cloudActive();
}
void setCloudActiveQuery(bool (*query)())
{
    g_cloudActive = query;
}
} // namespace CloudState
} // namespace KLT
