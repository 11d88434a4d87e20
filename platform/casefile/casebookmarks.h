#pragma once
// The bookmarks the user set on pages of a case: one per page, named by the
// page's dialog path and the record it shows, with the title the page had.
// Kept as one document of the case ("lesezeichen", docs/formats.md
// "Bookmarks of a case"), so they travel inside its file.
#include <QByteArray>
#include <QList>
#include <QString>

class Steuer;

struct kxCaseBookmark {
    QString dlgPath;  // the page's dialog path
    QString dbPath;   // the record the page shows, empty for a page without one
    QString title;    // as the navigation showed it when it was set
    bool operator==(const kxCaseBookmark& o) const { return dlgPath == o.dlgPath && dbPath == o.dbPath && title == o.title; }
};

class kxCaseBookmarks
{
public:
    static const QString DocumentId;    // "lesezeichen"
    static const QString DocumentName;  // "Lesezeichen.xml"

    // The bookmarks of a case in the order they were set; a damaged
    // document reads as none (logged).
    static QList<kxCaseBookmark> of(const Steuer* steuer);
    static bool has(const Steuer* steuer, const QString& dlgPath, const QString& dbPath);
    // Sets or removes the page's bookmark and marks the case changed; true
    // when something changed. A damaged document is left as it is.
    static bool set(Steuer* steuer, const kxCaseBookmark& mark, bool on);

    static QByteArray toXml(const QList<kxCaseBookmark>& marks);
    // False for a document that is not a list of bookmarks.
    static bool fromXml(const QByteArray& xml, QList<kxCaseBookmark>& marks);
};
