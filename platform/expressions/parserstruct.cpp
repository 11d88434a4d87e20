/*
 * Implements the state a text carries while it is evaluated: collected errors, levels of local
 * variables and the way to its data object. Variables are written to the newest level and looked
 * up from there outwards. Errors are kept only while check mode is on, so it must be switched on
 * before the evaluation whose errors are wanted.
 */
#include "parserstruct.h"

#include <platform/expressions/parserhooks.h>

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

parseStruct::parseStruct(const QString& dbPath, DatenBase* base, kxParseCallback callback, int deco,
                         const QString& text)
    : parseStruct(base, dbPath, callback, deco, text)
{
}

void parseStruct::initVarStack()
{
    m_varStack.append(QVector<LocalVar>());
}

void parseStruct::killVarStack()
{
    m_varStack.clear();
}

void parseStruct::setVar(const QString& name, const DatenTyp& value)
{
    if (m_varStack.isEmpty())
        initVarStack();
    // Only the newest level is searched, so a name that also exists further out is shadowed and
    // keeps its outer value.
    for (LocalVar& v : m_varStack.last()) {
        if (v.name == name) {
            v.value = value;
            return;
        }
    }
    m_varStack.last().append(LocalVar{name, value});
}

bool parseStruct::getVar(const QString& name, DatenTyp& value) const
{
    // Goes from the newest level to the oldest, so the innermost value wins. If the name is not
    // found, value stays untouched.
    for (int level = m_varStack.size() - 1; level >= 0; --level) {
        for (const LocalVar& v : m_varStack.at(level)) {
            if (v.name == name) {
                value = v.value;
                return true;
            }
        }
    }
    return false;
}

DatenBase* parseStruct::getDBPtr() const
{
    // An empty path means the base itself, and without a base there is nothing to resolve from.
    if (!m_base || m_dbPath.isEmpty())
        return m_base;
    return kxFormEngine::resolveObject(m_base, m_dbPath);
}

void parseStruct::notifyRead(const QString& path) const
{
    if (m_callback)
        m_callback(path, m_callbackUser);
}
