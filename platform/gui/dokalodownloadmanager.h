#pragma once
// Downloads of receipt documents from the online document box. Files go to
// the manager's own temporary folder (private to this user, removed at the
// end of the run), named by the base name of the document's title only. A
// downloaded document can be opened with the desktop when it is a PDF or an
// image (PNG, JPG, GIF); nothing else is opened, and nothing is run.
#include <platform/core/boxitem.h>

#include <QHash>
#include <QImage>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

#include <memory>

class QTemporaryDir;
class QWidget;

namespace KLT {

// A downloaded document as the preview shows it: a PDF (its bytes) or an image.
class DokaloDocument
{
public:
    enum Kind { Invalid = 0, Pdf = 1, Image = 2 };
    // Reads the file at once; kind Invalid when it is neither a PDF nor an image.
    explicit DokaloDocument(const QString& path);
    Kind kind() const { return m_kind; }
    bool isValid() const { return m_kind != Invalid; }
    QString path() const { return m_path; }
    const QByteArray& data() const { return m_data; }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    int pageCount() const;
    // A page drawn at the resolution (an image has one page); null when it cannot be drawn.
    QImage renderPage(int page, double dpi = 96) const;

private:
    QString m_path;
    QString m_title;
    QByteArray m_data;
    Kind m_kind = Invalid;
};

class DokaloDownloadProgress : public QObject
{
    Q_OBJECT
public:
    explicit DokaloDownloadProgress(QObject* parent = nullptr) : QObject(parent) {}
signals:
    void progress(qint64 done, qint64 total);
};

class DokaloDownloadResponse
{
public:
    DokaloDownloadResponse() = default;
    // Nothing was downloaded (not signed in, no document, a failure).
    bool isEmpty() const { return m_path.isEmpty() && !m_document; }
    QString receiptId() const { return m_receiptId; }
    QString documentId() const { return m_documentId; }
    QString documentPath() const { return m_path; }
    QString errorText() const { return m_error; }
    QSharedPointer<DokaloDocument> documentIdentificator() const { return m_document; }
    void setDocumentIdentificator(const QSharedPointer<DokaloDocument>& document) { m_document = document; }

private:
    friend class DokaloDownloadManager;
    QString m_receiptId;
    QString m_documentId;
    QString m_path;
    QString m_error;
    QSharedPointer<DokaloDocument> m_document;
};

class DokaloDownloadManager : public QObject
{
    Q_OBJECT
public:
    static DokaloDownloadManager* instance();
    ~DokaloDownloadManager() override;

    // The first document of the receipt, downloaded now unless the file list
    // already holds it. The progress object is taken over.
    DokaloDownloadResponse downloadSynchron(DokaloDownloadProgress* progress, const BoxItem& receipt);
    // Keeps the response (with its document object) for later downloads of the same receipt.
    void updateFileList(const DokaloDownloadResponse& response);
    // One document into the private folder; path is the file written.
    bool downloadDocument(const BoxDocument& document, QString& path, QString* error = nullptr);
    // The private folder (made on first use; empty when it cannot be made).
    QString workingFolder();
    // Forgets the file list and removes the downloaded files.
    void clear();

    // Whether a file may be opened with the desktop: a PDF, PNG, JPG or GIF by its suffix.
    static bool isOpenableDocument(const QString& path);
    // Opens an openable file of the private folder with the desktop; anything
    // else is refused with a message.
    bool openDocument(const QString& path, QWidget* parent);

private:
    DokaloDownloadManager() = default;
    std::unique_ptr<QTemporaryDir> m_dir;
    QHash<QString, DokaloDownloadResponse> m_files; // by receipt id
};

} // namespace KLT
