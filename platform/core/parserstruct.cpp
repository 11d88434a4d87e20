/*
 * Collects error texts while m_check is set, and holds a parse's base object, path and read
 * callback.
 */
#include "parserstruct.h"

#include <platform/core/parserhooks.h>

void ErrorString::makeError(const DatenBase* object, const QString& text, const QString& message)
{
    if (!m_check)
        return;
    m_errors.append(Error{object, text, message});
}

QString ErrorString::errorText() const
{
    QStringList lines;
    for (const Error& e : m_errors)
        lines << e.text + e.message;
    return lines.join(QLatin1Char('\n'));
}

parseStruct::parseStruct(DatenBase* base, const QString& dbPath, kxParseCallback callback, int deco,
                         const QString& text)
    : m_base(base), m_dbPath(dbPath), m_callback(callback), m_deco(deco), m_text(text)
{
}

// An empty path means the base object itself; a null base comes back as null without a lookup.
DatenBase* parseStruct::getDBPtr() const
{
    if (!m_base || m_dbPath.isEmpty())
        return m_base;
    return kxFormEngine::resolveObject(m_base, m_dbPath);
}

void parseStruct::notifyRead(const QString& path) const
{
    // The callback is optional; m_callbackUser is handed on with each path.
    if (m_callback)
        m_callback(path, m_callbackUser);
}
