#include "kxquonhelp.h"

#include <platform/core/globalinst.h>
#include <platform/services/desktop.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace KLT {

namespace {
QuonHelp::Recorder* g_recorder = nullptr;
QString& folderSetting()
{
    static QString folder;
    return folder;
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

QString QuonHelp::helpFolder()
{
    if (!folderSetting().isEmpty())
        return folderSetting();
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
