#pragma once
// The name table of the assistant functions: function name to id, exact and
// case-sensitive. Filled once at static initialisation, only read after.
#include <steuer/parserfunctionnames.h>

#include <QHash>
#include <QString>

class ParserFunctionMgrBaseIF
{
public:
    virtual ~ParserFunctionMgrBaseIF() = default;
};

template <typename Id>
class ParserFunctionMgrBase : public ParserFunctionMgrBaseIF
{
public:
    ~ParserFunctionMgrBase() override = default;

    // The id stored for the name; the unknown id on a miss.
    virtual int getFunctionId(const QString& name) const
    {
        auto it = m_ids.constFind(name);
        return it == m_ids.constEnd() ? getUnknownId() : it.value();
    }
    virtual int getUnknownId() const = 0;

    // Inserts the pair; a name already present takes the new id.
    bool registerName(const QString& name, int id)
    {
        m_ids.insert(name, id);
        return true;
    }
    const QHash<QString, int>& names() const { return m_ids; }

private:
    QHash<QString, int> m_ids;
};

class ParserFunctionMgr : public ParserFunctionMgrBase<ParserFunctionNames::AssiUserFuncID>
{
public:
    ParserFunctionMgr() { registerNames(); }
    int getUnknownId() const override { return ParserFunctionNames::UnknownFunction; }
    void registerNames();
};

// The program's one name table.
const ParserFunctionMgr& parserFunctionMgr();
