#include "cloudtransferdialogs.h"

#include <platform/expressions/parserreplace.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

QString tavirel()
{
    return kx_replaceMacroText(QStringLiteral("$TR(TAVIREL)"), nullptr, nullptr);
}

QString filterOf(int type)
{
    return type == CloudCaseFile ? QStringLiteral("Steuerfälle (*.quon)") : QStringLiteral("ELSTER-Zertifikate (*.pfx *.p12)");
}

void showError(QWidget* parent, const QString& text)
{
    KltServices::Message::message(parent, QStringLiteral("$TR(TAVIREL)"), KltServices::literalText(text));
}

QString shownName(const kxCloudFileInfo& file)
{
    return file.fileName.isEmpty() ? QString::number(file.fileId) : file.fileName;
}

} // namespace

// ---- upload

kxCloudUploadDialog::kxCloudUploadDialog(int fileType, QWidget* parent) : QDialog(parent), m_type(fileType)
{
    setWindowTitle(fileType == CloudCaseFile ? QStringLiteral("Datei in %1 speichern").arg(tavirel())
                                             : QStringLiteral("ELSTER-Zertifikat in %1 speichern").arg(tavirel()));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(fileType == CloudCaseFile
                                 ? QStringLiteral("Wählen Sie den Steuerfall, den Sie in %1 speichern möchten.").arg(tavirel())
                                 : QStringLiteral("Wählen Sie das ELSTER-Zertifikat, das Sie in %1 speichern möchten.").arg(tavirel()),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* row = new QHBoxLayout;
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("uploadFile"));
    m_field->setReadOnly(true);
    row->addWidget(m_field, 1);
    m_browse = new QPushButton(QStringLiteral("Durchsuchen..."), this);
    connect(m_browse, &QPushButton::clicked, this, &kxCloudUploadDialog::browse);
    row->addWidget(m_browse);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* upload = new QPushButton(QStringLiteral("Hochladen"), this);
    upload->setObjectName(QStringLiteral("uploadButton"));
    upload->setDefault(true);
    connect(upload, &QPushButton::clicked, this, &kxCloudUploadDialog::hochladen);
    buttons->addWidget(upload);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void kxCloudUploadDialog::setFixedFile(const QString& path)
{
    m_field->setText(QDir::toNativeSeparators(path));
    m_openFile = path;
    m_browse->hide();
}

QString kxCloudUploadDialog::file() const
{
    return QDir::fromNativeSeparators(m_field->text());
}

void kxCloudUploadDialog::browse()
{
    const QString start = file().isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : file();
    const QString chosen = KltServices::Interaction::getOpenFileName(this, windowTitle(), start, filterOf(m_type));
    if (!chosen.isEmpty())
        m_field->setText(QDir::toNativeSeparators(chosen));
}

void kxCloudUploadDialog::hochladen()
{
    const QString path = file();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        showError(this, QStringLiteral("Bitte wählen Sie eine vorhandene Datei."));
        return;
    }
    if (m_type == CloudCaseFile && !m_openFile.isEmpty()
        && QFileInfo(path).absoluteFilePath() == QFileInfo(QDir::fromNativeSeparators(m_openFile)).absoluteFilePath()) {
        accept();
        emit uploadOpenFile(QDir::toNativeSeparators(path));
        return;
    }
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    int id = -1;
    kxCloudAccessManager::Error error = cloud->getFileId(id, path, m_taxType, m_type == CloudCaseFile);
    if (error.isOk())
        error = cloud->upload(id, path);
    kxCloudFileInfo info;
    if (error.isOk())
        error = cloud->fileInfo(id, info);
    if (!error.isOk()) {
        // Nothing half-stored stays behind; the local file is untouched.
        if (id > 0)
            cloud->deleteFile(id);
        showError(this, error.text());
        return;
    }
    const QString suffix = QFileInfo(path).suffix();
    const QString saveName = QString::number(id) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    accept();
    emit localFileUploaded();
    emit uploadSucceeded(path, saveName, info);
}

// ---- download

kxCloudDownloadDialog::kxCloudDownloadDialog(int fileType, QWidget* parent) : QDialog(parent), m_type(fileType)
{
    setWindowTitle(fileType == CloudCaseFile ? QStringLiteral("Datei aus %1 auf den lokalen Rechner verschieben").arg(tavirel())
                                             : QStringLiteral("ELSTER-Zertifikat aus %1 herunterladen").arg(tavirel()));
    auto* layout = new QVBoxLayout(this);
    m_empty = new QLabel(QStringLiteral("Sie haben keine Dateien in %1 gespeichert.").arg(tavirel()), this);
    m_empty->hide();
    layout->addWidget(m_empty);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("cloudFiles"));
    layout->addWidget(m_list, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* download = new QPushButton(fileType == CloudCaseFile ? QStringLiteral("Speichern unter...")
                                                               : QStringLiteral("Herunterladen..."),
                                     this);
    download->setObjectName(QStringLiteral("downloadButton"));
    download->setDefault(true);
    connect(download, &QPushButton::clicked, this, &kxCloudDownloadDialog::herunterladen);
    buttons->addWidget(download);
    auto* cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    loadList();
}

void kxCloudDownloadDialog::loadList()
{
    m_files.clear();
    m_list->clear();
    if (!m_fixed) {
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        if (cloud->isLoggedIn())
            cloud->loadFileList(m_files, 2, m_type == CloudCaseFile ? 2 : 1);
    }
    for (const kxCloudFileInfo& f : m_files)
        m_list->addItem(shownName(f));
    if (!m_files.isEmpty())
        m_list->setCurrentRow(0);
    m_empty->setVisible(m_files.isEmpty());
    m_list->setVisible(!m_files.isEmpty());
}

void kxCloudDownloadDialog::setFixedCloudFile(const kxCloudFileInfo& file)
{
    m_fixed = true;
    m_files = {file};
    m_openId = file.fileId;
    m_list->clear();
    m_list->addItem(shownName(file));
    m_list->setCurrentRow(0);
    m_list->setVisible(true);
    m_empty->hide();
}

void kxCloudDownloadDialog::herunterladen()
{
    const int row = m_list->currentRow();
    if (row < 0 || row >= m_files.size() || !m_files.at(row).isValid())
        return;
    const kxCloudFileInfo file = m_files.at(row);
    const QString suffix = m_type == CloudCaseFile ? QStringLiteral(".quon") : QString();
    QString name = shownName(file);
    if (!suffix.isEmpty() && !name.endsWith(suffix, Qt::CaseInsensitive))
        name += suffix;
    // A store name never leaves the proposal's folder.
    name = QFileInfo(name).fileName();
    const QString proposal = QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)).filePath(name);
    const QString target = KltServices::Interaction::getSaveFileName(this, QStringLiteral("Datei auf lokalem Rechner speichern"),
                                                                     proposal, filterOf(m_type));
    if (target.isEmpty())
        return;
    if (m_type == CloudCaseFile && file.fileId == m_openId) {
        accept();
        emit downloadOpenFile(QDir::toNativeSeparators(target));
        return;
    }
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    kxCloudAccessManager::Error error = cloud->download(file, target);
    if (!error.isOk()) {
        showError(this, error.text());
        return;
    }
    // A case file leaves the store only once it is safe on this computer.
    if (m_type == CloudCaseFile) {
        error = cloud->deleteFile(file.fileId);
        if (!error.isOk()) {
            showError(this, QStringLiteral("Die Datei wurde unter %1 gespeichert, bleibt aber auch in %2: %3")
                                .arg(QDir::toNativeSeparators(target), tavirel(), error.text()));
        }
    }
    accept();
    emit downloadedRecentFile();
}
