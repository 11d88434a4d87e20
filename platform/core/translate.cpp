#include "translate.h"

namespace KLT {

Translate& Translate::getInstance()
{
    static Translate instance;
    return instance;
}

void Translate::setSource(const QString& source, const QHash<QString, QString>& entries)
{
    m_sources.insert(source, entries);
}

void Translate::clear()
{
    m_sources.clear();
}

QHash<QString, QString> Translate::filter(const QRegularExpression& namePattern,
                                          const QRegularExpression& sourcePattern) const
{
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
