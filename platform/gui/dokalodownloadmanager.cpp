#include "dokalodownloadmanager.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/pdf/pdfdocument.h>
#include <platform/services/desktop.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>

namespace KLT {

// ---------------------------------------------------------------- document

DokaloDocument::DokaloDocument(const QString& path) : m_path(path), m_title(QFileInfo(path).fileName())
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_data = file.readAll();
    if (m_data.startsWith("%PDF-")) {
        const auto doc = PdfDocument::fromData(m_data);
        m_kind = doc && !doc->isLocked() && doc->pageCount() > 0 ? Pdf : Invalid;
        return;
    }
    QBuffer buffer(&m_data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QByteArray format = reader.format();
    m_kind = (format == "png" || format == "jpeg" || format == "jpg" || format == "gif") && reader.canRead() ? Image : Invalid;
}

int DokaloDocument::pageCount() const
{
    if (m_kind == Image)
        return 1;
    if (m_kind != Pdf)
        return 0;
    const auto doc = PdfDocument::fromData(m_data);
    return doc ? doc->pageCount() : 0;
}

QImage DokaloDocument::renderPage(int page, double dpi) const
{
    if (m_kind == Image)
        return page == 0 ? QImage::fromData(m_data) : QImage();
    if (m_kind != Pdf)
        return QImage();
    const auto doc = PdfDocument::fromData(m_data);
    return doc ? doc->pageImage(page, dpi) : QImage();
}

// ---------------------------------------------------------------- manager

DokaloDownloadManager* DokaloDownloadManager::instance()
{
    static DokaloDownloadManager manager;
    return &manager;
}

DokaloDownloadManager::~DokaloDownloadManager() = default;

QString DokaloDownloadManager::workingFolder()
{
    if (!m_dir) {
        // QTemporaryDir makes the folder with mode 0700.
        m_dir = std::make_unique<QTemporaryDir>(QDir(QDir::tempPath()).filePath(QStringLiteral("quon-belege-XXXXXX")));
        if (!m_dir->isValid()) {
            klt_logAssert("platform/gui/dokalodownloadmanager", __LINE__,
                          QStringLiteral("Der Ordner für Belege kann nicht angelegt werden: ") + m_dir->errorString());
            m_dir.reset();
            return QString();
        }
    }
    return m_dir->path();
}

void DokaloDownloadManager::clear()
{
    m_files.clear();
    m_dir.reset();
}

bool DokaloDownloadManager::downloadDocument(const BoxDocument& document, QString& path, QString* error)
{
    path.clear();
    const QString folder = workingFolder();
    if (folder.isEmpty()) {
        if (error)
            *error = QStringLiteral("Der Ordner für Belege kann nicht angelegt werden.");
        return false;
    }
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud->isLoggedIn()) {
        if (error)
            *error = QStringLiteral("Sie sind nicht angemeldet.");
        return false;
    }
    const kxCloudAccessManager::Error e = cloud->downloadDocument(document, folder, path);
    if (!e.isOk()) {
        path.clear();
        if (error)
            *error = e.text();
        return false;
    }
    return true;
}

DokaloDownloadResponse DokaloDownloadManager::downloadSynchron(DokaloDownloadProgress* progress, const BoxItem& receipt)
{
    std::unique_ptr<DokaloDownloadProgress> owned(progress);
    DokaloDownloadResponse response;
    response.m_receiptId = receipt.getID();
    const QVector<BoxDocument> documents = receipt.getDocuments();
    if (documents.isEmpty()) {
        response.m_error = QStringLiteral("Der Beleg hat kein Dokument.");
        return response;
    }
    response.m_documentId = documents.first().getDocumentId();
    const auto known = m_files.constFind(receipt.getID());
    if (known != m_files.constEnd() && known->m_documentId == response.m_documentId && known->m_document
        && QFile::exists(known->m_path))
        return *known;
    QMetaObject::Connection relay;
    if (owned)
        relay = connect(kxCloudAccessManager::getInstance(), &kxCloudAccessManager::loadProgress, owned.get(),
                        &DokaloDownloadProgress::progress);
    QString path;
    if (!downloadDocument(documents.first(), path, &response.m_error))
        path.clear();
    disconnect(relay);
    response.m_path = path;
    return response;
}

void DokaloDownloadManager::updateFileList(const DokaloDownloadResponse& response)
{
    if (!response.receiptId().isEmpty() && !response.isEmpty())
        m_files.insert(response.receiptId(), response);
}

bool DokaloDownloadManager::isOpenableDocument(const QString& path)
{
    static const QStringList suffixes{QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("gif")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

bool DokaloDownloadManager::openDocument(const QString& path, QWidget* parent)
{
    const QString folder = m_dir ? m_dir->path() : QString();
    const QFileInfo info(path);
    const bool inFolder = !folder.isEmpty() && info.absoluteDir() == QDir(folder);
    if (!inFolder || !info.isFile() || !isOpenableDocument(path)) {
        kltMessageError(parent,
                        QStringLiteral("Das Dokument \"%1\" kann nicht geöffnet werden: nur PDF-Dateien und Bilder "
                                       "(PNG, JPG, GIF) werden angezeigt.")
                            .arg(KltServices::literalText(info.fileName())));
        return false;
    }
    return KltServices::Desktop::openFile(info.absoluteFilePath());
}

} // namespace KLT
