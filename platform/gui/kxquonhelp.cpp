#include "kxquonhelp.h"

#include <platform/core/globalinst.h>
#include <platform/services/desktop.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace KLT {

namespace {
QuonHelp::Recorder* g_recorder = nullptr;
QString& folderSetting()
{
    static QString folder;
    return folder;
}
QString& resourceSetting()
{
    static QString folder;
    return folder;
}
QString& extractedFolder()
{
    static QString folder;
    return folder;
}

// Copies the compiled-in pages into the writable cache once per process, so
// that the desktop can open them as files.
QString extractResourcePages(const QString& resourceFolder)
{
    const QString target = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/help");
    QDirIterator it(resourceFolder, QDir::Files, QDirIterator::Subdirectories);
    bool ok = true;
    while (it.hasNext()) {
        const QString source = it.next();
        const QString relative = source.mid(resourceFolder.size());
        const QString file = target + relative;
        QDir().mkpath(QFileInfo(file).absolutePath());
        QFile::remove(file);
        if (!QFile::copy(source, file)) {
            ok = false;
            continue;
        }
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    }
    if (!ok)
        kx_logWarning(QStringLiteral("Hilfeseiten konnten nicht vollständig bereitgestellt werden: %1").arg(target));
    return target;
}
} // namespace

QuonHelp::Recorder::Recorder() : m_previous(g_recorder)
{
    g_recorder = this;
}

QuonHelp::Recorder::~Recorder()
{
    g_recorder = m_previous;
}

void QuonHelp::setHelpFolder(const QString& folder)
{
    folderSetting() = folder;
}

void QuonHelp::setHelpResource(const QString& resourceFolder)
{
    if (resourceSetting() != resourceFolder)
        extractedFolder().clear();
    resourceSetting() = resourceFolder;
}

QString QuonHelp::getHelpFileName(int helpId, int mode)
{
    // The cash-basis accounting has an expert help of its own.
    const bool eur = mode > 0 && (quint32(mode) & 0x200u);
    switch (helpId) {
    case 1604:
        return QStringLiteral("quonhilfe.xml");
    case 1605:
        return eur ? QStringLiteral("fachhilfe_eur.xml") : QStringLiteral("fachhilfe.xml");
    case 1617:
        return QStringLiteral("gesetze.xml");
    case 1637:
        return QStringLiteral("urteile.xml");
    case 1639:
        return QStringLiteral("verwaltungsanweisungen.xml");
    case 1657:
        return QStringLiteral("bfh.xml");
    default:
        return QString();
    }
}

QString QuonHelp::helpFolder()
{
    if (!folderSetting().isEmpty())
        return folderSetting();
    if (!resourceSetting().isEmpty()) {
        if (extractedFolder().isEmpty())
            extractedFolder() = extractResourcePages(resourceSetting());
        return extractedFolder();
    }
    return QCoreApplication::applicationDirPath() + QStringLiteral("/help");
}

QString QuonHelp::pageFile(const QString& helpFile, const QString& page)
{
    const QString file = helpFile.isEmpty() ? GlobalInst::instance().Getquon_hlp() : helpFile;
    if (file.isEmpty())
        return QString();
    const QDir root(helpFolder() + QLatin1Char('/') + QFileInfo(file).completeBaseName());
    const QString path = QDir::cleanPath(root.filePath(page.isEmpty() ? QStringLiteral("index.html") : page));
    // A page never leads out of its help file's folder.
    if (!path.startsWith(QDir::cleanPath(root.absolutePath()) + QLatin1Char('/')))
        return QString();
    return QFileInfo(path).isFile() ? path : QString();
}

bool QuonHelp::record(const Call& c)
{
    if (!g_recorder)
        return false;
    g_recorder->calls << c;
    return true;
}

bool QuonHelp::call(const QString& helpFile, int kind, const QString& page)
{
    Call c;
    c.helpFile = helpFile;
    c.kind = kind;
    c.page = page;
    if (record(c))
        return true;
    const QString file = pageFile(helpFile, page);
    if (file.isEmpty()) {
        kx_logWarning(QStringLiteral("Hilfeseite nicht vorhanden: %1 %2").arg(helpFile, page));
        return false;
    }
    return KltServices::Desktop::openFile(file);
}

} // namespace KLT

bool kx_quonHelp(QWidget*, int commandId, PROGRAM_MODE mode)
{
    const GlobalInst& g = GlobalInst::instance();
    KLT::QuonHelp::Call c;
    c.helpFile = commandId == 1605 ? g.Getfachhilf_hlp() : g.Getquon_hlp();
    c.kind = 2;
    c.commandId = commandId;
    c.mode = mode;
    if (KLT::QuonHelp::record(c))
        return true;
    return KLT::QuonHelp::call(c.helpFile, c.kind, c.page);
}
