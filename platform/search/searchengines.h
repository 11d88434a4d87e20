#pragma once
// The four searches of the help and data search, each over a full-text index
// (SQLite FTS5, bm25 ranking, the title as tie-break):
//   kxIndexSearch  the field index of the records (the form set's fields),
//   kxXmlSearch    the XML index of the page definitions (SearchXmlIndexer),
//   kxDataSearch   the data of the open case,
//   KLT::HelpSearch the help index (HelpIndexer) or a scan of the pages.
// Each search appends its hits, in its order, to the result list.
#include <platform/search/kxsearchresults.h>

#include <QString>
#include <QStringList>

class kxSearchEngine
{
public:
    virtual ~kxSearchEngine() = default;
    // Searches for the words of text; query receives the match text used
    // (kxSearchQueryParser with mode 1, or 0 when exact). titlesOnly: the
    // titles alone are searched. Answers the number of hits appended.
    virtual int search(const QString& text, kxSearchResults& results, QString& query, bool titlesOnly,
                       bool exact) = 0;

    // The match text of a word as every search builds it.
    static QString matchText(const QString& text, bool exact);
};

class kxIndexSearch : public kxSearchEngine
{
public:
    int search(const QString& text, kxSearchResults& results, QString& query, bool titlesOnly, bool exact) override;
};

class kxXmlSearch : public kxSearchEngine
{
public:
    // withChecks: the texts of the pages' plausibility checks are searched too.
    explicit kxXmlSearch(bool withChecks) : m_withChecks(withChecks) {}
    int search(const QString& text, kxSearchResults& results, QString& query, bool titlesOnly, bool exact) override;

private:
    bool m_withChecks;
};

class kxDataSearch : public kxSearchEngine
{
public:
    // withNames: a value is also found by its variable's name.
    explicit kxDataSearch(bool withNames) : m_withNames(withNames) {}
    int search(const QString& text, kxSearchResults& results, QString& query, bool titlesOnly, bool exact) override;

private:
    bool m_withNames;
};

namespace KLT {

class HelpSearch : public kxSearchEngine
{
public:
    // useIndex: the help index; false scans the help pages themselves
    // (each search reads every page and looks for every word, QString::contains).
    explicit HelpSearch(bool useIndex) : m_useIndex(useIndex) {}
    int search(const QString& text, kxSearchResults& results, QString& query, bool titlesOnly, bool exact) override;

    // The words the help-index search test and its reference run.
    static QStringList getTestSearchWords();

private:
    bool m_useIndex;
};

} // namespace KLT
