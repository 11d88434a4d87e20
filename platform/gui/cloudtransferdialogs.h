#pragma once
// The cloud store's upload and download dialogs, for case files (type 1) and
// ELSTER certificates (type 0). They do the transfer of another file
// themselves; the open case is only handed on (uploadOpenFile,
// downloadOpenFile), since moving it is the main window's work. Run them
// through the interaction seam (execDialog).
#include <platform/cloud/cloudaccessmanager.h>

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

enum CloudFileType { CloudElsterCertificate = 0, CloudCaseFile = 1 };

class kxCloudUploadDialog : public QDialog
{
    Q_OBJECT
public:
    kxCloudUploadDialog(int fileType, QWidget* parent);

    // The only file offered (the open case); no choice of another.
    void setFixedFile(const QString& path);
    // The open case's path: choosing it hands it on instead of uploading.
    void setOpenFile(const QString& path) { m_openFile = path; }
    // The tax type another case file is stored under.
    void setTaxType(const QString& taxType) { m_taxType = taxType; }
    QString file() const;
    QLineEdit* fileField() const { return m_field; }

public slots:
    // Lets the user choose the file.
    void browse();
    // Uploads the chosen file (or hands the open case on); accepts when done.
    void hochladen();

signals:
    void uploadOpenFile(QString path);
    void localFileUploaded();
    void uploadSucceeded(QString localFilePath, QString cloudSaveName, kxCloudFileInfo file);

private:
    int m_type;
    QString m_openFile;
    QString m_taxType = QStringLiteral("EST");
    QLineEdit* m_field;
    QPushButton* m_browse;
};

class kxCloudDownloadDialog : public QDialog
{
    Q_OBJECT
public:
    kxCloudDownloadDialog(int fileType, QWidget* parent);

    // The only file offered (the open cloud case).
    void setFixedCloudFile(const kxCloudFileInfo& file);
    // The open cloud case's id: choosing it hands it on instead of downloading.
    void setOpenCloudFileId(int id) { m_openId = id; }
    QListWidget* fileList() const { return m_list; }
    QList<kxCloudFileInfo> files() const { return m_files; }

public slots:
    // Asks for the local target of the chosen file and moves it there: the
    // open case is handed on, another case file is downloaded and then
    // removed from the store, a certificate is downloaded.
    void herunterladen();

signals:
    void downloadOpenFile(QString path);
    void downloadedRecentFile();

private:
    void loadList();

    int m_type;
    int m_openId = -1;
    bool m_fixed = false;
    QList<kxCloudFileInfo> m_files;
    QListWidget* m_list;
    QLabel* m_empty;
};
