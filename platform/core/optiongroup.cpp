/*
 * Keeps a list of key-value items in memory, parsed by the constructor from one JSON text in the
 * option store and turned back into such a text by toText() for both ways of writing. Two groups
 * with the same name do not see each other's changes, and the last one written replaces the whole
 * array.
 */
#include "optiongroup.h"

#include <platform/core/jsonreader.h>
#include <platform/core/optionsglobal.h>
#include <platform/system/log.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

kxOptionGroup::kxOptionGroup(const QString& name, const QString& section) : m_name(name), m_section(section)
{
    const DatenTyp stored = kxOptionsGlobal::getOptionData(name, section);
    // A stored value of another type counts as empty, without a log entry.
    const QString text = stored.isText() ? stored.toQString() : QString();
    if (text.isEmpty())
        return;
    const KLT::JsonReader::Result read = KLT::JsonReader::read(text);
    const QJsonDocument& doc = read.document;
    if (!read || !doc.isArray()) {
        kx_logInfo(QStringLiteral("Optionsgruppe %1 ist nicht lesbar und wird leer begonnen%2")
                       .arg(name, read ? QString() : QStringLiteral(": ") + read.error));
        return;
    }
    for (const QJsonValue& item : doc.array()) {
        QMap<QString, DatenTyp> values;
        // An array element that is no object becomes an empty item, so the items after it keep
        // their index.
        const QJsonObject object = item.toObject();
        for (auto it = object.begin(); it != object.end(); ++it)
            values.insert(it.key(), DatenTyp::fromStorageText(it.value().toString()));
        m_items.append(values);
    }
}

DatenTyp kxOptionGroup::getOptionData(const QString& key, int index) const
{
    if (index < 1 || index > m_items.size())
        return DatenTyp();
    return m_items.at(index - 1).value(key);
}

bool kxOptionGroup::setOptionData(const QString& key, int index, const DatenTyp& value)
{
    if (index < 1 || index > m_items.size())
        return false;
    m_items[index - 1].insert(key, value);
    return true;
}

void kxOptionGroup::insertArrayItem(int index, bool)
{
    // Clamps instead of refusing: with 3 items, index 0 or 1 inserts at the front, 4 and above
    // append.
    const int at = qBound(0, index - 1, m_items.size());
    m_items.insert(at, QMap<QString, DatenTyp>());
}

void kxOptionGroup::removeArrayItem(int index, int count)
{
    for (int i = 0; i < count; ++i) {
        if (index < 1 || index > m_items.size())
            return;
        // The next item moves up to the same index after each removal, so index stays fixed while
        // the loop counts.
        m_items.removeAt(index - 1);
    }
}

QString kxOptionGroup::toText() const
{
    QJsonArray array;
    for (const auto& item : m_items) {
        QJsonObject object;
        for (auto it = item.begin(); it != item.end(); ++it)
            object.insert(it.key(), it.value().toStorageText());
        array.append(object);
    }
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

bool kxOptionGroup::write()
{
    return kxOptionsGlobal::updateOptionData(DatenTyp(toText()), m_name, m_section);
}

void kxOptionGroup::writeNotPersistent()
{
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(toText()), m_name, m_section);
}
