/*
 * Builds two search databases, one from the help pages and one from the dialog definitions. Each
 * indexer passes a build function to generate(), which marks the folder busy, has the index
 * written to a temporary file and swaps it in, on the caller's thread or on one of its own. The
 * indexers share the set of busy folders behind a mutex, a counter raised when indexes may have
 * changed, and a stop flag polled between pages. startBackgroundIndexing() starts both builds and
 * ties their end to the application's.
 */
#include "indexer.h"

#include "searchindex.h"

#include <platform/gui/kxquonhelp.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <QVariant>
#include <QXmlStreamReader>

namespace KLT {

namespace {

QMutex& busyMutex()
{
    static QMutex mutex;
    return mutex;
}
QSet<QString>& busyPaths()
{
    static QSet<QString> paths;
    return paths;
}
// Goes up after a build, whether it succeeded or not, after files are deleted and when the index
// folder is set. Whoever kept an earlier value of indexEpoch() sees by the difference that an open
// index may be outdated.
QAtomicInt g_epoch;
// Set when the program ends: a background build stops at its next page.
QAtomicInt g_stop;
// generate() compares the error with this text to log a stop as information instead of a warning,
// so a build that stops must report exactly this.
const QString StoppedText = QStringLiteral("beim Programmende abgebrochen");

// Brings different spellings of a folder to one form, since the busy set compares plain strings:
// "/a/b/../c" and "/a/c/" both become "/a/c/". The closing slash lets callers append a file name
// directly.
QString normalFolder(const QString& folder)
{
    QString f = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return f + QLatin1Char('/');
}

QString& indexFolderSetting()
{
    static QString folder;
    return folder;
}

// One page of an index before it is written.
struct Page {
    // target is what a hit leads to: the file path of a help page or the name of a dialog. extra
    // holds the texts of a dialog's checks and is written only when the table has a column for
    // them.
    QString title, body, extra, target;
};

// The journal and WAL files SQLite keeps beside a database.
void removeSideFiles(const QString& database)
{
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        QFile::remove(database + QLatin1String(suffix));
}

// Writes the pages and then the version in one transaction, so a version row is found only in an
// index whose pages were all written. The file must be new or empty of these tables' rows;
// generate() provides a temporary one.
bool writePages(const QString& file, const QList<Page>& pages, bool withExtra, QString* error)
{
    SearchIndex::Connection c(file);
    if (!c.isOpen()) {
        *error = c.error();
        return false;
    }
    if (!SearchIndex::createPagesTable(c.db(), error, withExtra ? QStringLiteral("checks") : QString()))
        return false;
    c.db().transaction();
    QSqlQuery insert(c.db());
    insert.prepare(withExtra ? QStringLiteral("INSERT INTO pages (title, body, checks, target) VALUES (?, ?, ?, ?)")
                             : QStringLiteral("INSERT INTO pages (title, body, target) VALUES (?, ?, ?)"));
    for (const Page& p : pages) {
        if (g_stop.loadAcquire()) {
            *error = StoppedText;
            c.db().rollback();
            return false;
        }
        // The values are bound by position and must follow the column order of the statement
        // above, with the check texts between body and target. After exec() the positions start
        // again at the first, so the statement is prepared only once.
        insert.addBindValue(p.title);
        insert.addBindValue(p.body);
        if (withExtra)
            insert.addBindValue(p.extra);
        insert.addBindValue(p.target);
        if (!insert.exec()) {
            *error = insert.lastError().text();
            c.db().rollback();
            return false;
        }
    }
    QSqlQuery meta(c.db());
    meta.prepare(QStringLiteral("INSERT INTO meta (key, value) VALUES ('version', ?)"));
    meta.addBindValue(QString::number(SearchIndex::IndexVersion));
    if (!meta.exec() || !c.db().commit()) {
        *error = meta.lastError().text();
        return false;
    }
    return true;
}

// A file that cannot be opened gives an empty text; such a help page is still indexed, under its
// file name.
QString readText(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

// The dialogs of a page-definition file: title, texts of its controls, the
// texts of its plausibility checks apart.
void readDialogs(const QString& file, QList<Page>& pages)
{
    // A dialog is added at its end tag. When the XML breaks off or is malformed, the loop ends:
    // dialogs completed before that stay in the list and the unfinished one is dropped.
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return;
    QXmlStreamReader xml(&f);
    Page page;
    bool inDialog = false, inTitle = false;
    // A depth rather than a flag, so that text after an inner block still counts as check text
    // while the outer one is open. For a dialog "D1" with the title "Reise", a label "Ort" and a
    // check "fehlt", the pieces go to target, title, body and extra in that order.
    int plausis = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("dialog")) {
                inDialog = true;
                page = Page();
                page.target = xml.attributes().value(QLatin1String("name")).toString();
            } else if (name == QLatin1String("title") && inDialog && !plausis) {
                inTitle = true;
            } else if (name == QLatin1String("plausis")) {
                ++plausis;
            }
        } else if (xml.isEndElement()) {
            const QStringRef name = xml.name();
            if (name == QLatin1String("title")) {
                inTitle = false;
            } else if (name == QLatin1String("plausis")) {
                --plausis;
            } else if (name == QLatin1String("dialog") && inDialog) {
                inDialog = false;
                page.title = page.title.simplified();
                if (page.title.isEmpty())
                    page.title = page.target;
                page.body = SearchIndex::plainText(page.body);
                page.extra = SearchIndex::plainText(page.extra);
                pages << page;
            }
        } else if (xml.isCharacters() && inDialog) {
            // Body and check texts get a blank before each piece, or the words of neighbouring
            // controls would run together. The title is joined as it comes, and its white space is
            // tidied at the end tag.
            if (inTitle)
                page.title += xml.text();
            else if (plausis)
                page.extra += QLatin1Char(' ') + xml.text();
            else
                page.body += QLatin1Char(' ') + xml.text();
        }
    }
}

} // namespace

// ---------------------------------------------------------------- base

IndexerBase::IndexerBase(const QString& path) : m_path(normalFolder(path)) {}

// A QThread must not be destroyed while it runs, so this blocks until the build has ended.
IndexerBase::~IndexerBase()
{
    if (m_thread)
        m_thread->wait();
}

bool IndexerBase::isGenerating() const
{
    return isPathGenerating(m_path);
}

bool IndexerBase::isPathGenerating(const QString& path)
{
    QMutexLocker lock(&busyMutex());
    return busyPaths().contains(normalFolder(path));
}

// The flag is shared by the builds of the whole process, not by one object. While it is set, a
// build with pages to handle stops at the next one, so it has to be cleared before new builds can
// succeed.
void IndexerBase::setStopRequested(bool stop)
{
    g_stop.storeRelease(stop ? 1 : 0);
}

int IndexerBase::indexEpoch()
{
    return g_epoch.loadAcquire();
}

// Deletes the files directly in the folder and leaves its subfolders alone: clearing the help
// index's folder keeps the XML index in "xml/". The epoch goes up even when nothing was there.
void IndexerBase::removeContainingFiles(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        QFile::remove(dir.filePath(name));
    g_epoch.fetchAndAddOrdered(1);
}

// False means that the folder is already being built or, with wait, that the build failed. Without
// wait, true says only that the build was started; its outcome shows in the log and in the epoch.
bool IndexerBase::generate(const QString& target, std::function<bool(const QString&, QString*)> build, bool wait)
{
    {
        QMutexLocker lock(&busyMutex());
        // The test and the insert share one lock, so two callers cannot both find the folder free.
        // From here on the mark is taken away only at the end of work.
        if (busyPaths().contains(m_path))
            return false;
        busyPaths().insert(m_path);
    }
    // An earlier build of this object may have taken its busy mark away while its thread is still
    // finishing; the thread must be over before reset() below destroys it.
    if (m_thread)
        m_thread->wait();
    const QString path = m_path;
    // Everything is captured by value and no member is used, since this may run on another thread
    // after generate() has returned.
    auto work = [path, target, build]() {
        QDir().mkpath(path);
        // The index is built in a temporary beside the old one, which stays
        // whole and in use until the new one takes its name in one rename.
        // A leftover of the earlier way (".neu") goes.
        HelpIndexer::deleteAllFilesFrom(target + QStringLiteral(".neu"));
        QString error;
        QString safeError;
        const bool ok = KltSafeFile::replace(
            target,
            [&](const QString& temporary) {
                const bool built = build(temporary, &error);
                // The database is closed: its side files are no part of the new index.
                removeSideFiles(temporary);
                if (built) {
                    // An old journal must not be rolled back into the new index.
                    removeSideFiles(target);
                }
                return built;
            },
            &safeError);
        // The build's own error is the more exact one. The text from replace() serves when the
        // build reported nothing, for instance when the new file could not take its name.
        if (!ok && error.isEmpty())
            error = safeError;
        if (!ok) {
            if (error == StoppedText)
                kx_logInfo(QStringLiteral("Suchindex %1: %2, er wird beim nächsten Start erstellt").arg(target, error));
            else
                kx_logWarning(QStringLiteral("Suchindex konnte nicht erstellt werden: %1\n%2").arg(target, error));
        }
        // The epoch is raised before the busy mark goes, so whoever sees the folder free also sees
        // the new epoch.
        g_epoch.fetchAndAddOrdered(1);
        QMutexLocker lock(&busyMutex());
        busyPaths().remove(path);
        return ok;
    };
    if (wait)
        return work();
    m_thread.reset(QThread::create([work]() { work(); }));
    m_thread->start();
    return true;
}

// ---------------------------------------------------------------- help index

HelpIndexer::HelpIndexer() : IndexerBase(indexPath()) {}

// An empty folder restores the default. An indexer takes its folder when it is constructed, so
// this has to be set before one is made.
void HelpIndexer::setPathToIndex(const QString& folder)
{
    indexFolderSetting() = folder.isEmpty() ? QString() : normalFolder(folder);
    g_epoch.fetchAndAddOrdered(1);
}

QString HelpIndexer::indexPath()
{
    if (indexFolderSetting().isEmpty())
        return normalFolder(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/suchindex"));
    return indexFolderSetting();
}

QString HelpIndexer::indexfile()
{
    return indexPath() + QStringLiteral("helpindex.sqlite");
}

bool HelpIndexer::isGenerating()
{
    return isPathGenerating(indexPath());
}

// 0 stands for an index that is missing, cannot be read or has no version row.
int HelpIndexer::readIndexVersion()
{
    SearchIndex::Connection c(indexfile(), true);
    if (!c.isOpen())
        return 0;
    QSqlQuery q(c.db());
    if (!q.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'version'")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

// For a folder its files go; for a database file, the file itself (the empty suffix) and what
// SQLite keeps beside it. generate() also uses this for leftovers, and files that do not exist are
// passed over.
void HelpIndexer::deleteAllFilesFrom(const QString& path)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        removeContainingFiles(path);
        return;
    }
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
    g_epoch.fetchAndAddOrdered(1);
}

QStringList HelpIndexer::helpPages(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, {QStringLiteral("*.html"), QStringLiteral("*.htm")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // The directory iterator promises no order; sorting makes the pages go into the index in the
    // same order on each build.
    files.sort();
    return files;
}

bool HelpIndexer::callIndexGeneration(bool wait)
{
    // The folder is found here: the compiled-in pages are copied out on the
    // caller's thread.
    const QStringList files = helpPages(QuonHelp::getInstance()->pagesFolder());
    return generate(indexfile(),
                    [files](const QString& file, QString* error) {
                        QList<Page> pages;
                        for (const QString& f : files) {
                            if (g_stop.loadAcquire()) {
                                *error = StoppedText;
                                return false;
                            }
                            const QString html = readText(f);
                            Page p;
                            // A page without a title is listed under its file name without the
                            // last suffix: "reise.kosten.html" becomes "reise.kosten".
                            p.title = SearchIndex::htmlTitle(html);
                            if (p.title.isEmpty())
                                p.title = QFileInfo(f).completeBaseName();
                            p.body = SearchIndex::plainText(html);
                            p.target = f;
                            pages << p;
                        }
                        return writePages(file, pages, false, error);
                    },
                    wait);
}

void HelpIndexer::startBackgroundIndexing()
{
    // The version of the help index decides for both: when it is current, neither is built.
    if (isGenerating() || readIndexVersion() == SearchIndex::IndexVersion)
        return;
    // One pair for the process; the application waits for them before it ends.
    static HelpIndexer* help = nullptr;
    static SearchXmlIndexer* xml = nullptr;
    static QPointer<QCoreApplication> connected;
    QCoreApplication* app = QCoreApplication::instance();
    // The QPointer turns null when its application is destroyed, so a later application in the
    // same process is connected again, even at the same address, while repeated calls under one
    // application connect once.
    if (app && connected != app) {
        connected = app;
        QObject::connect(app, &QCoreApplication::aboutToQuit, [] {
            // The program ends now: a build still running stops and leaves
            // the index to the next start.
            IndexerBase::setStopRequested(true);
            // Deleting waits in the destructor for the build's thread. The stop flag must be set
            // before, or quitting would take as long as the rest of the build.
            delete xml;
            delete help;
            xml = nullptr;
            help = nullptr;
            // Both have ended: later builds of this process run to their end.
            IndexerBase::setStopRequested(false);
        });
    }
    if (!help) {
        help = new HelpIndexer;
        xml = new SearchXmlIndexer(indexPath());
    }
    // Both builds may run at the same time: the XML indexer's folder is the "xml/" below the
    // other's, so their busy marks differ.
    xml->startGeneration(false);
    help->callIndexGeneration(false);
}

// ---------------------------------------------------------------- XML index

SearchXmlIndexer::SearchXmlIndexer(const QString& folder) : IndexerBase(normalFolder(folder) + QStringLiteral("xml")) {}

QString SearchXmlIndexer::indexfile()
{
    return HelpIndexer::indexPath() + QStringLiteral("xml/xmlindex.sqlite");
}

bool SearchXmlIndexer::startGeneration(bool wait)
{
    // Built from the folder given to the constructor, whereas indexfile() follows the current
    // setting. The two name the same file when the indexer was made with HelpIndexer::indexPath(),
    // as startBackgroundIndexing() does.
    const QString target = getIndexPath() + QStringLiteral("xmlindex.sqlite");
    return generate(target,
                    [](const QString& file, QString* error) {
                        QStringList files;
                        // Named by their resource id, without a suffix.
                        QDirIterator it(QStringLiteral(":/qdlg19/XMLRES"), QDir::Files, QDirIterator::Subdirectories);
                        while (it.hasNext())
                            files << it.next();
                        files.sort();
                        QList<Page> pages;
                        for (const QString& f : files) {
                            if (g_stop.loadAcquire()) {
                                *error = StoppedText;
                                return false;
                            }
                            // One file may add several dialogs, or none when it cannot be opened,
                            // so the number of pages need not match that of the files.
                            readDialogs(f, pages);
                        }
                        return writePages(file, pages, true, error);
                    },
                    wait);
}

} // namespace KLT
