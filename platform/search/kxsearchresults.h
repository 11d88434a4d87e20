#pragma once
// The hits of the program's searches: one list that the searches of a word
// fill one after the other (each appends its own hits in its order).
#include <QList>
#include <QString>

class kxSearchResult
{
public:
    kxSearchResult() = default;
    kxSearchResult(const QString& title, int ranking, const QString& target, const QString& source)
        : m_title(title), m_ranking(ranking), m_target(target), m_source(source)
    {
    }
    QString getTitle() const { return m_title; }
    // Higher is better: the index's bm25 score, negated and scaled to an integer.
    int getRanking() const { return m_ranking; }
    // What the hit opens: a help page file, a page definition's name, a data path.
    QString getTarget() const { return m_target; }
    // The search that found it: "db", "xml", "data", "help".
    QString getSource() const { return m_source; }

private:
    QString m_title;
    int m_ranking = 0;
    QString m_target;
    QString m_source;
};

class kxSearchResults
{
public:
    void append(const kxSearchResult& hit) { m_hits << hit; }
    int size() const { return m_hits.size(); }
    bool isEmpty() const { return m_hits.isEmpty(); }
    const kxSearchResult& at(int i) const { return m_hits.at(i); }
    const QList<kxSearchResult>& hits() const { return m_hits; }
    void clear() { m_hits.clear(); }

    // The order of one search's hits: ranking descending, then title, then
    // target, so that the same index answers the same order every run.
    static void sortHits(QList<kxSearchResult>& hits);

private:
    QList<kxSearchResult> m_hits;
};
