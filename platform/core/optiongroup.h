#pragma once
// Array options: a named list of items, each item a small set of typed
// values by key. Items are numbered from 1 (index 1 is the first). The whole
// array lives in one option of the option store (kxOptionsGlobal), kept as
// JSON of typed texts, so it is stored, reloaded and shadowed like any other
// option. Changes stay in the group object until write().
#include <platform/core/datentyp.h>

#include <QList>
#include <QMap>
#include <QString>

class kxOptionGroup
{
public:
    // Reads the array stored under name and section; a missing or unreadable
    // value gives an empty array (an unreadable one is logged).
    kxOptionGroup(const QString& name, const QString& section = QString());

    QString name() const { return m_name; }
    QString section() const { return m_section; }

    int arraySize() const { return m_items.size(); }
    // The value of key in item index; null outside 1..arraySize or for a
    // key the item does not hold.
    DatenTyp getOptionData(const QString& key, int index) const;
    // False outside 1..arraySize.
    bool setOptionData(const QString& key, int index, const DatenTyp& value);
    // Inserts an empty item so that it gets the given index (1..size+1;
    // beyond, it is appended). The flag is kept for the callers' form.
    void insertArrayItem(int index, bool = true);
    // Removes count items starting at index; out-of-range parts are ignored.
    void removeArrayItem(int index, int count = 1);
    void clear() { m_items.clear(); }

    // Stores the array for later runs; false when the store could not write.
    bool write();
    // Stores the array for the running process only.
    void writeNotPersistent();

private:
    QString toText() const;

    QString m_name;
    QString m_section;
    QList<QMap<QString, DatenTyp>> m_items;
};
