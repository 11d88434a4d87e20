#include "kxquonhelp.h"

#include "kxhelpbrowser.h"

#include <platform/core/globalinst.h>
#include <platform/services/desktop.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>
#include <platform/system/safefile.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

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
    // The cache is the user's alone (folders 0700, pages 0600): no other
    // user can swap a page, or a folder for a link, before the desktop opens it.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString target = cache + QStringLiteral("/help");
    const bool ok = KltPrivateFiles::makeFolder(cache) && KltPrivateFiles::makeFolder(target);
    bool failed = false;
    QDirIterator it(resourceFolder, QDir::Files, QDirIterator::Subdirectories);
    while (ok && it.hasNext()) {
        const QString source = it.next();
        const QString file = target + source.mid(resourceFolder.size());
        // A folder that cannot be the user's alone takes no page.
        if (!KltPrivateFiles::makeFolder(QFileInfo(file).absolutePath())) {
            failed = true;
            continue;
        }
        // A page shown now stays whole until its new copy takes its place.
        if (!KltSafeFile::copy(source, file) || !KltPrivateFiles::narrowFile(file))
            failed = true;
    }
    if (!ok || failed)
        kx_logWarning(QStringLiteral("Hilfeseiten konnten nicht vollständig bereitgestellt werden: %1").arg(target));
    return target;
}
} // namespace

QString Help::pagesFolder() const
{
    if (!m_helpDir.isEmpty()) {
        const QString own = QDir(m_helpDir).filePath(QStringLiteral("help"));
        QDirIterator it(own, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
        if (it.hasNext())
            return own;
    }
    return QuonHelp::helpFolder();
}

QuonHelp* QuonHelp::getInstance()
{
    static QuonHelp instance;
    return &instance;
}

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

namespace {
// The page's file in the folder of its help file below folder; empty when it
// is no file or would lead out of that folder.
QString pageBelow(const QString& folder, const QString& helpFile, const QString& page)
{
    const QString file = helpFile.isEmpty() ? GlobalInst::instance().Getquon_hlp() : helpFile;
    if (file.isEmpty())
        return QString();
    const QDir root(folder + QLatin1Char('/') + QFileInfo(file).completeBaseName());
    const QString path = QDir::cleanPath(root.filePath(page.isEmpty() ? QStringLiteral("index.html") : page));
    // A page never leads out of its help file's folder.
    if (!path.startsWith(QDir::cleanPath(root.absolutePath()) + QLatin1Char('/')))
        return QString();
    return QFileInfo(path).isFile() ? path : QString();
}
} // namespace

QString QuonHelp::pageFile(const QString& helpFile, const QString& page)
{
    return pageBelow(helpFolder(), helpFile, page);
}

bool QuonHelp::hasPage(const QString& helpFile, const QString& page)
{
    // The pages are copied out of the resources once a page is shown; until
    // then the resources answer, which costs the start-up no copy.
    const bool inResources = folderSetting().isEmpty() && !resourceSetting().isEmpty() && extractedFolder().isEmpty();
    return !pageBelow(inResources ? resourceSetting() : helpFolder(), helpFile, page).isEmpty();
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
    if (!getInstance()->showPages()) {
        kx_logInfo(QStringLiteral("Hilfeseite: %1").arg(file));
        return true;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        HelpBrowser* browser = HelpBrowser::instance(true);
        if (!browser->showPage(file))
            return false;
        browser->show();
        browser->raise();
        browser->activateWindow();
        return true;
    }
    return KltServices::Desktop::openFile(file);
}

QString QuonHelp::pageTitle(const QString& file)
{
    QFile f(file);
    if (f.open(QIODevice::ReadOnly)) {
        static const QRegularExpression title(QStringLiteral("<title>([^<]*)</title>"),
                                              QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = title.match(QString::fromUtf8(f.read(64 * 1024)));
        const QString text = m.hasMatch() ? m.captured(1).simplified() : QString();
        if (!text.isEmpty()) {
            QTextDocument decode;
            decode.setHtml(text);
            return decode.toPlainText();
        }
    }
    return QFileInfo(file).completeBaseName();
}

QList<HelpHit> QuonHelp::find(const QString& text)
{
    QList<HelpHit> hits;
    const QStringList words = text.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.isEmpty())
        return hits;
    const QString root = QDir::cleanPath(helpFolder());
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    files.sort();
    for (const QString& file : files) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        // The text as the reader sees it, without the markup.
        QTextDocument page;
        page.setHtml(QString::fromUtf8(f.readAll()));
        const QString plain = page.toPlainText();
        bool all = true;
        for (const QString& word : words)
            all = all && plain.contains(word, Qt::CaseInsensitive);
        if (!all)
            continue;
        const QString relative = file.mid(root.size() + 1);
        const int slash = relative.indexOf(QLatin1Char('/'));
        if (slash <= 0)
            continue;
        HelpHit hit;
        hit.helpFile = relative.left(slash) + QStringLiteral(".xml");
        hit.page = relative.mid(slash + 1);
        hit.title = pageTitle(file);
        hit.file = file;
        hits << hit;
    }
    return hits;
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
