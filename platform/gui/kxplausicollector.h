#pragma once
// The collector of marked dialogs: the pages of the active case the user
// marked, with what the mark says. A note is a mark whose marker text is
// "note"; its details are the note's text. The marks come in the order of
// the navigation (pages the navigation does not show come last, in the
// order they were written), so that pages of one topic stand together.
#include <QList>
#include <QString>

class kxPlausiInfo
{
public:
    kxPlausiInfo() = default;
    kxPlausiInfo(const QString& dbPath, const QString& name, const QString& important, const QString& details)
        : m_dbPath(dbPath), m_name(name), m_important(important), m_details(details)
    {
    }
    const QString& getDBPath() const { return m_dbPath; }
    const QString& getName() const { return m_name; }
    const QString& getImportant() const { return m_important; }
    const QString& getDetails() const { return m_details; }

private:
    QString m_dbPath, m_name, m_important, m_details;
};

class kxPlausiCollector
{
public:
    // Appends the marked dialogs of the active case to list.
    static void collectMarkierteDialoge(QList<kxPlausiInfo>& list);
};
