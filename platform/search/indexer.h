#pragma once
// The indexes of the help search, each an SQLite file with a full-text table
// (FTS5): the help index over the help pages (HelpIndexer) and the XML index
// over the program's page definitions (SearchXmlIndexer). A generation
// writes a new file beside the old one and puts it in place when it is
// complete, so a search never reads half an index. While it runs, the index
// path reports isGenerating (also to other indexer objects of the path).
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThread;

namespace KLT {

class IndexerBase
{
public:
    // path: the folder the index files lie in.
    explicit IndexerBase(const QString& path);
    // Waits for a generation still running.
    virtual ~IndexerBase();
    IndexerBase(const IndexerBase&) = delete;
    IndexerBase& operator=(const IndexerBase&) = delete;

    QString getIndexPath() const { return m_path; }
    // A generation of this index path runs (in this or another indexer object).
    bool isGenerating() const;
    // Removes the files in the folder (not its sub-folders).
    static void removeContainingFiles(const QString& folder);
    // Whether a generation of the path runs.
    static bool isPathGenerating(const QString& path);
    // While set, builds stop at their next page and leave no index (the
    // program sets it when it ends; the next start builds again).
    static void setStopRequested(bool stop);
    // Counts finished generations and deletions of index files in this
    // process; searches keep their connection until it changes.
    static int indexEpoch();

protected:
    // Runs build (which writes the file it is given) into target.neu and puts
    // it in place of target; on this thread when wait, else on a thread of
    // its own. False when a generation of the path runs already or (wait) the
    // build failed; the failure is logged as a warning.
    bool generate(const QString& target, std::function<bool(const QString& file, QString* error)> build, bool wait);

private:
    QString m_path;
    std::unique_ptr<QThread> m_thread;
};

class HelpIndexer : public IndexerBase
{
public:
    HelpIndexer();
    // The folder of the help and XML indexes (with a trailing separator);
    // default: "suchindex" in the user's data folder.
    static void setPathToIndex(const QString& folder);
    static QString indexPath();
    // The help index file in that folder.
    static QString indexfile();
    // A generation of the help index runs.
    static bool isGenerating();
    // The layout version of the finished help index; 0 when there is none.
    static int readIndexVersion();
    // Deletes the file (with SQLite's side files) or the files of the folder.
    static void deleteAllFilesFrom(const QString& path);
    // Indexes the pages of the help instance (KLT::QuonHelp::getInstance):
    // wait: now, on this thread; else on a thread of its own.
    bool callIndexGeneration(bool wait);

    // The program's start-up: builds both indexes of indexPath() on a thread
    // of their own when the help index is missing or of an older layout.
    static void startBackgroundIndexing();

    // The help pages of a folder: every *.html / *.htm below it, sorted.
    static QStringList helpPages(const QString& folder);
};

class SearchXmlIndexer : public IndexerBase
{
public:
    // folder: the index folder; the XML index lies in its sub-folder "xml".
    explicit SearchXmlIndexer(const QString& folder);
    // The XML index file of the current index folder (HelpIndexer::indexPath).
    static QString indexfile();
    // Indexes the page definitions (":/qdlg19/XMLRES") on a thread of its
    // own (wait: now, on this thread).
    bool startGeneration(bool wait = false);
};

} // namespace KLT
