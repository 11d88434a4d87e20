#pragma once
// The help-index search test of a "-TEST" run (sub-mode "HelpSearchIndexTest")
// and the search reference the developer slot exportReferenzSearchResult
// writes: the test words run through the four searches (record fields, page
// definitions, case data, help pages), one block of lines a word, compared
// with the reference "Referenz/<case file name>_searchRef.testref" beside
// the case (UTF-8; layout in docs/formats.md, "Search reference").
#include <platform/core/project.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace QuonHelpSearchTest {

struct Hit {
    QString title;
    int ranking = 0;
};

// The hits of one word: all of them in result order, and the size of the
// result list after each of the four searches (the record search runs only
// in the modes of the mask 0x10035).
struct WordResult {
    QString word;
    QList<Hit> hits;
    bool dbSearched = false;
    int sizeDb = 0, sizeXml = 0, sizeData = 0, sizeHelp = 0;
    QString query;
};

// The program modes the record search runs in.
inline constexpr quint32 DbSearchModes = EST_MODUL;

// Runs the four searches for the word (the record search when dbSearch).
WordResult searchWord(const QString& word, bool dbSearch);
// The block of a word without a line feed after its end marker; the file
// holds each block followed by one. Each count line gives the hits of its
// own search (the list's size after it less the size before it).
QString block(const WordResult& result);

// The reference's blocks, one for each of count words: the text up to each
// "[SEARCHWORDEND]" and the line feed after it; once no marker is left, the
// next 15 characters (empty when the text is used up).
QStringList splitReference(QString text, int count);
// Compares test block i with reference block i and logs each line pair
// ("a == b"), a warning for each difference, the count parts side by side.
void compareBlocks(const QStringList& testBlocks, const QStringList& referenceBlocks);

// Waits while generating() answers true, asking every pollMs; false (and a
// fatal line) when it still does after limitMs.
bool waitForIndexes(const std::function<bool()>& generating, qint64 limitMs, int pollMs);

// "<case folder>/Referenz/<case file name>_searchRef.testref".
QString referencePath(const QString& casePath);
// A new folder for one run's indexes (with a trailing separator), made in
// the temporary folder: "quon-HelpSearchIndexTestFenkoProgramData-XXXXXX"
// for the edition "FENKO", else "quon-HelpSearchIndexTestQuonProgramData-…";
// empty when none can be made. A run that ends well removes it.
QString testIndexFolder(const QString& editionSubcode);

// The test on the loaded case; false when it ended with a fatal line (no
// case, the indexes still being built at the run's time limit, no or an
// empty reference), which ends the run.
bool run(const QString& subMode, const QString& editionSubcode, const QString& casePath);

// The named test "HELPTEST" with "dllchk": one scan of the help pages for
// "Steuer"; an error when the program has no help pages at all.
void dllCheck();

} // namespace QuonHelpSearchTest
