/*
 * Classifies texts as number, date or text, and keeps the program-wide list of parser plug-ins.
 * Lookup, replacement and removal search one vector by the pair of name and type, so each pair
 * occurs at most once. Insertion keeps the vector sorted, which lets the engine's asking order be
 * copied out as it stands. Pointers handed out stay owned by the vector and dangle once their
 * entry is replaced or removed.
 */
#include "parserfunction.h"

#include <platform/core/datentyp.h>
#include <platform/core/zdate.h>

#include <QRegularExpression>

#include <algorithm>

const QString kxParserfunction::numericResult_0 = QStringLiteral("0");
const QString kxParserfunction::numericResult_1 = QStringLiteral("1");

kxParserfunction::~kxParserfunction() = default;

int CheckErgType::get(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return ERG_UNBEKANNT;
    // "1.234" passes as grouped thousands; "12.34" has no group of three and passes only through
    // the plain form after the second "|".
    static const QRegularExpression number(
        QStringLiteral("^[-+]?(\\d{1,3}(\\.\\d{3})+|\\d+)(,\\d+)?$|^[-+]?\\d+(\\.\\d+)?$"));
    if (number.match(t).hasMatch())
        return ERG_ZAHL;
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}\\.\\d{1,2}\\.\\d{4}$"));
    if (date.match(t).hasMatch() && zDate::fromString(t).isValid())
        return ERG_DATUM;
    return ERG_TEXT;
}

kxParserfunctionFactory* kxParserfunctionFactory::getParserfunctionFactory()
{
    static kxParserfunctionFactory factory;
    return &factory;
}

kxParserfunction* kxParserfunctionFactory::getFunction(const QString& name, int type) const
{
    for (const Entry& e : m_entries)
        if (e.type == type && e.name == name)
            return e.function.get();
    return nullptr;
}

void kxParserfunctionFactory::addFunction(const QString& name, kxParserfunction* function, int type)
{
    if (!function)
        return;
    for (Entry& e : m_entries) {
        if (e.type == type && e.name == name) {
            // Resetting to the pointer already held would delete the plug-in and keep a dangling
            // pointer.
            if (e.function.get() != function)
                e.function.reset(function);
            return;
        }
    }
    // Finds the place behind the last entry of this type: with types 1, 1, 3, a new 1 goes to
    // index 2.
    auto pos = std::upper_bound(m_entries.begin(), m_entries.end(), type,
                                [](int t, const Entry& e) { return t < e.type; });
    m_entries.insert(pos, Entry{name, type, std::unique_ptr<kxParserfunction>(function)});
}

bool kxParserfunctionFactory::removeFunction(const QString& name, int type)
{
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (it->type == type && it->name == name) {
            m_entries.erase(it);
            return true;
        }
    }
    return false;
}

QVector<kxParserfunction*> kxParserfunctionFactory::functionsInOrder() const
{
    QVector<kxParserfunction*> out;
    out.reserve(int(m_entries.size()));
    for (const Entry& e : m_entries)
        out.append(e.function.get());
    return out;
}
