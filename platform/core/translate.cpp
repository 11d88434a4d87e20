/*
 * Keeps named sources of entries, given either complete or as functions to be run later, and
 * searches them by pattern. A source name sits in only one of the two maps, and filter() turns the
 * pending functions into entries before it searches.
 */
#include "translate.h"

#include <utility>

namespace KLT {

Translate& Translate::getInstance()
{
    static Translate instance;
    return instance;
}

void Translate::setSource(const QString& source, const QHash<QString, QString>& entries)
{
    // A function left pending here would overwrite these entries at the next filter().
    m_toMake.remove(source);
    m_sources.insert(source, entries);
}

void Translate::setSource(const QString& source, std::function<QHash<QString, QString>()> entries)
{
    m_sources.remove(source);
    m_toMake.insert(source, std::move(entries));
}

void Translate::clear()
{
    m_sources.clear();
    m_toMake.clear();
}

void Translate::makeSources() const
{
    // The member is emptied before any function runs, so one that calls setSource() cannot alter
    // the map being walked.
    const auto toMake = std::exchange(m_toMake, {});
    for (auto it = toMake.cbegin(); it != toMake.cend(); ++it)
        m_sources.insert(it.key(), it.value()());
}

QHash<QString, QString> Translate::filter(const QRegularExpression& namePattern,
                                          const QRegularExpression& sourcePattern) const
{
    // Makes all pending sources, including those sourcePattern rules out.
    makeSources();
    QHash<QString, QString> found;
    for (auto source = m_sources.constBegin(); source != m_sources.constEnd(); ++source) {
        if (!sourcePattern.match(source.key()).hasMatch())
            continue;
        for (auto e = source->constBegin(); e != source->constEnd(); ++e)
            if (namePattern.match(e.key()).hasMatch())
                found.insert(e.key(), e.value());
    }
    return found;
}

} // namespace KLT
