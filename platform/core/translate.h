#pragma once
// Named entries of the program's source headers (command ids, form numbers)
// as the translation table carries them beside its texts: each source (a
// header name such as "formular.h") holds entries of name and value text.
// The program hands the sources in at start-up.
#include <QHash>
#include <QRegularExpression>
#include <QString>

namespace KLT {

class Translate
{
public:
    static Translate& getInstance();

    // Replaces the entries of a source.
    void setSource(const QString& source, const QHash<QString, QString>& entries);
    void clear();
    // The entries whose name matches namePattern, from the sources whose
    // name matches sourcePattern; a name given by two sources keeps the
    // value of one of them.
    QHash<QString, QString> filter(const QRegularExpression& namePattern, const QRegularExpression& sourcePattern) const;

private:
    Translate() = default;
    QHash<QString, QHash<QString, QString>> m_sources;
};

} // namespace KLT
