#pragma once
// The case's protocol: what was done with the case, in order (a takeover,
// a split, a filing ...), each entry an action code, a number, a text and
// the time it was added, with the session it belongs to, the place it was
// made (IdWo) and a data value where the action has them. It travels inside
// the case file with the data.
#include <QDateTime>
#include <QList>
#include <QString>

class Protokoll_
{
public:
    struct Entry {
        int aktion = 0;
        int nummer = 0;
        QString text;
        QDateTime zeit;
        int sitzung = 0;
        int idWo = 0;
        quint32 daten = 0;
        bool operator==(const Entry& o) const
        {
            return aktion == o.aktion && nummer == o.nummer && text == o.text && zeit == o.zeit
                && sitzung == o.sitzung && idWo == o.idWo && daten == o.daten;
        }
    };

    // Appends an entry stamped with the current time.
    void Add(int aktion, int nummer, const QString& text = QString());
    // Appends an entry as read from a file.
    void append(const Entry& entry) { m_entries.append(entry); }
    const QList<Entry>& entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }
    int count() const { return m_entries.size(); }
    // Whether an entry with the action code exists.
    bool contains(int aktion) const;
    // The last entry with the action code; null when none.
    const Entry* last(int aktion) const;
    void clear() { m_entries.clear(); }
    bool operator==(const Protokoll_& o) const { return m_entries == o.m_entries; }
    // The name of an action code (the protocol's export writes it); "Aktion <code>" for a code without one.
    static QString ActionStr(int aktion);

private:
    QList<Entry> m_entries;
};
