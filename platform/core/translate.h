#pragma once
// Named entries of the program's source headers (command ids, form numbers)
// as the translation table carries them beside its texts: each source (a
// header name such as "formular.h") holds entries of name and value text.
// The program hands the sources in at start-up.
#include <QHash>
#include <QRegularExpression>
#include <QString>

#include <functional>

namespace KLT {

class Translate
{
public:
    static Translate& getInstance();

    // Replaces the entries of a source.
    void setSource(const QString& source, const QHash<QString, QString>& entries);
    // Replaces the entries of a source by those the function gives when
    // they are first asked for (a source that takes its time to make, and
    // that only a few commands read).
    void setSource(const QString& source, std::function<QHash<QString, QString>()> entries);
    void clear();
    // The entries whose name matches namePattern, from the sources whose
    // name matches sourcePattern; a name given by two sources keeps the
    // value of one of them.
    QHash<QString, QString> filter(const QRegularExpression& namePattern, const QRegularExpression& sourcePattern) const;

private:
    Translate() = default;
    // The sources still to be made, each made once at the first filter.
    void makeSources() const;
    mutable QHash<QString, QHash<QString, QString>> m_sources;
    mutable QHash<QString, std::function<QHash<QString, QString>()>> m_toMake;
};

} // namespace KLT
