#include <platform/core/varlist.h>

#include <platform/system/log.h>

#include <QHash>

#include <algorithm>

Variable::Variable(Varlist* owner, const QString& name, int index, const DatenTyp& defaultValue)
    : DatenTyp(defaultValue), m_owner(owner), m_name(name), m_index(index), m_default(defaultValue)
{
}

QString Variable::getFullName() const
{
    return m_index == 0 ? m_name : QStringLiteral("%1[%2]").arg(m_name).arg(m_index);
}

bool Variable::setValue(const DatenTyp& v)
{
    // Same value in the same type: no change. A type change (3 -> "3") is one.
    if (v.getTyp() == getTyp() && v == value())
        return false;
    DatenTyp::operator=(v);
    if (m_owner)
        m_owner->variableChanged(this);
    return true;
}

Varlist::Varlist(const QString& name)
{
    m_key.name = name;
}

Varlist::~Varlist() = default;

size_t Varlist::VarKeyHash::operator()(const VarKey& k) const
{
    return qHash(k.name) * 31u + size_t(k.index);
}

Variable* Varlist::findVar(const QString& name, int index) const
{
    if (m_varIndex.empty()) {
        // few variables (most records): a short scan, no index to keep
        for (Variable* v : m_varOrder)
            if (v->getIndex() == index && v->getName() == name)
                return v;
        return nullptr;
    }
    const auto it = m_varIndex.find(VarKey{name, index});
    return it == m_varIndex.end() ? nullptr : it->second;
}

Variable* Varlist::addVar(const QString& name, const DatenTyp& defaultValue, int index)
{
    if (Variable* existing = findVar(name, index))
        return existing;
    m_vars.push_back(std::make_unique<Variable>(this, name, index, defaultValue));
    Variable* v = m_vars.back().get();
    m_varOrder.push_back(v);
    if (!m_varIndex.empty()) {
        m_varIndex.emplace(VarKey{name, index}, v);
    } else if (m_varOrder.size() > IndexFrom) {
        m_varIndex.reserve(m_varOrder.size() * 2);
        for (Variable* each : m_varOrder)
            m_varIndex.emplace(VarKey{each->getName(), each->getIndex()}, each);
    }
    return v;
}

bool Varlist::removeVar(const QString& name, int index)
{
    Variable* v = findVar(name, index);
    if (!v)
        return false;
    if (!m_varIndex.empty()) {
        m_varIndex.erase(VarKey{name, index});
        if (m_varOrder.size() <= IndexFrom / 2 + 1)
            m_varIndex.clear(); // back to the scan
    }
    m_varOrder.erase(std::find(m_varOrder.begin(), m_varOrder.end(), v));
    m_vars.erase(std::find_if(m_vars.begin(), m_vars.end(), [v](const auto& p) { return p.get() == v; }));
    return true;
}

Variable* Varlist::getVar(const QString& name, const QString& path, bool create)
{
    if (name.isEmpty())
        return nullptr;
    QString listPath;
    QString varPart;
    if (!name.contains(QLatin1Char('\\'))) {
        // the usual call: the path names the lists, the name the variable
        listPath = path;
        varPart = name;
    } else {
        const QString full = path.isEmpty() ? name : path + QLatin1Char('\\') + name;
        if (!SeparatePath(full, listPath, varPart, QLatin1Char('\\'), true)) {
            varPart = full;
            listPath.clear();
        }
    }
    QString varName;
    int index = 0;
    if (!DataPath::parseVariable(varPart, &varName, &index))
        return nullptr;
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(listPath, &segs))
        return nullptr;
    if (!listPath.isEmpty() && segs.isEmpty())
        return nullptr;
    Varlist* list = resolve(segs, create);
    if (!list)
        return nullptr;
    if (Variable* v = list->findVar(varName, index))
        return v;
    return create ? list->addVar(varName, DatenTyp(), index) : nullptr;
}

const Variable* Varlist::getVar(const QString& name, const QString& path) const
{
    return const_cast<Varlist*>(this)->getVar(name, path, false);
}

Varlist* Varlist::childAt(int i) const
{
    return (i >= 0 && i < childCount()) ? m_children[size_t(i)].get() : nullptr;
}

QList<Varlist*> Varlist::getChildlist() const
{
    QList<Varlist*> out;
    for (const auto& c : m_children)
        out.append(c.get());
    return out;
}

size_t Varlist::SegmentHash::operator()(const DataPathSegment& s) const
{
    size_t h = qHash(s.name);
    h = h * 31u + s.person.unicode();
    h = h * 31u + size_t(s.index);
    h = h * 31u + size_t(s.nummer);
    return h * 31u + size_t(s.variante);
}

Varlist* Varlist::findChild(const DataPathSegment& key) const
{
    const auto it = m_childIndex.find(key);
    return it == m_childIndex.end() ? nullptr : it->second;
}

Varlist* Varlist::firstChildOf(const DataPathSegment& key) const
{
    for (const auto& c : m_children)
        if (c->m_key == key)
            return c.get();
    return nullptr;
}

// Two children of one key are rare (a key set afterwards); the scan finds
// which of them comes first.
void Varlist::reindexKey(const DataPathSegment& key)
{
    if (Varlist* first = firstChildOf(key))
        m_childIndex[key] = first;
    else
        m_childIndex.erase(key);
}

void Varlist::rebuildChildIndex()
{
    m_childIndex.clear();
    m_childIndex.reserve(m_children.size());
    for (const auto& c : m_children)
        m_childIndex.emplace(c->m_key, c.get());  // the first of a key stays
}

void Varlist::childKeyChanged(Varlist* child, const DataPathSegment& old)
{
    const auto it = m_childIndex.find(old);
    if (it != m_childIndex.end() && it->second == child)
        reindexKey(old);
    const auto now = m_childIndex.find(child->m_key);
    if (now == m_childIndex.end())
        m_childIndex.emplace(child->m_key, child);
    else if (now->second != child)
        reindexKey(child->m_key);
}

void Varlist::setKey(const DataPathSegment& key)
{
    if (m_key == key)
        return;
    const DataPathSegment old = m_key;
    m_key = key;
    if (m_parent)
        m_parent->childKeyChanged(this, old);
}

void Varlist::setName(const QString& name)
{
    DataPathSegment k = m_key;
    k.name = name;
    setKey(k);
}

Varlist* Varlist::addChild(std::unique_ptr<Varlist> child)
{
    if (!child)
        return nullptr;
    if (child->m_parent) {
        // still owned by its parent: taking it over would free it twice
        KLT_LOG_ASSERT(QStringLiteral("Varlist::addChild: %1 hat schon ein Elternobjekt").arg(child->getName()));
        (void)child.release();
        return nullptr;
    }
    child->m_parent = this;
    Varlist* raw = child.get();
    const auto indexed = m_childIndex.find(raw->m_key);
    if (indexed != m_childIndex.end()) {
        Varlist* former = indexed->second;
        auto same = std::find_if(m_children.begin(), m_children.end(),
                                 [former](const auto& c) { return c.get() == former; });
        indexed->second = raw;
        *same = std::move(child);
    } else {
        m_children.push_back(std::move(child));
        m_childIndex.emplace(raw->m_key, raw);
    }
    childrenChanged();
    return raw;
}

std::unique_ptr<Varlist> Varlist::takeChild(Varlist* child)
{
    auto it = std::find_if(m_children.begin(), m_children.end(),
                           [child](const auto& c) { return c.get() == child; });
    if (it == m_children.end())
        return nullptr;
    std::unique_ptr<Varlist> out = std::move(*it);
    m_children.erase(it);
    const auto indexed = m_childIndex.find(out->m_key);
    if (indexed != m_childIndex.end() && indexed->second == out.get())
        reindexKey(out->m_key);
    out->m_parent = nullptr;
    childrenChanged();
    return out;
}

bool Varlist::removeChild(Varlist* child)
{
    return takeChild(child) != nullptr;
}

void Varlist::sortChildren(const std::function<bool(const Varlist*, const Varlist*)>& less)
{
    QHash<QString, std::vector<size_t>> places;
    for (size_t i = 0; i < m_children.size(); ++i)
        places[m_children[i]->m_key.name].push_back(i);
    bool moved = false;
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        const std::vector<size_t>& at = it.value();
        if (at.size() < 2)
            continue;
        std::vector<std::unique_ptr<Varlist>> group;
        for (size_t i : at)
            group.push_back(std::move(m_children[i]));
        std::stable_sort(group.begin(), group.end(),
                         [&less](const std::unique_ptr<Varlist>& a, const std::unique_ptr<Varlist>& b) {
                             return less(a.get(), b.get());
                         });
        for (size_t k = 0; k < at.size(); ++k)
            m_children[at[k]] = std::move(group[k]);
        moved = true;
    }
    if (moved)
        rebuildChildIndex();
}

void Varlist::removeAllChildren()
{
    if (m_children.empty())
        return;
    m_children.clear();
    m_childIndex.clear();
    childrenChanged();
}

Varlist* Varlist::resolve(const QString& path, bool create)
{
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(path, &segs))
        return nullptr;
    return resolve(segs, create);
}

Varlist* Varlist::resolve(const QVector<DataPathSegment>& path, bool create)
{
    Varlist* node = this;
    for (const DataPathSegment& seg : path) {
        Varlist* next = node->findChild(seg);
        if (!next) {
            if (!create)
                return nullptr;
            std::unique_ptr<Varlist> made = node->makeChild(seg);
            if (!made)
                return nullptr;
            made->m_key = seg;
            next = node->addChild(std::move(made));
        }
        node = next;
    }
    return node;
}

bool Varlist::IstLeerAll() const
{
    for (const Variable* v : m_varOrder)
        if (v->isNotEmptyValue())
            return false;
    for (const auto& c : m_children)
        if (!c->IstLeerAll())
            return false;
    return true;
}

bool Varlist::SeparatePath(const QString& source, QString& head, QString& tail, QChar separator, bool fromEnd)
{
    const int at = fromEnd ? source.lastIndexOf(separator) : source.indexOf(separator);
    if (at < 0) {
        head = source;
        tail.clear();
        return false;
    }
    head = source.left(at);
    tail = source.mid(at + 1);
    return true;
}

std::unique_ptr<Varlist> Varlist::cloneList() const
{
    auto copy = std::make_unique<Varlist>(getName());
    copy->m_key = m_key;
    copy->copyContentFrom(*this);
    return copy;
}

std::unique_ptr<Varlist> Varlist::makeChild(const DataPathSegment& key)
{
    return std::make_unique<Varlist>(key.name);
}

void Varlist::variableChanged(Variable* var)
{
    if (m_parent)
        m_parent->variableChanged(var);
}

void Varlist::childrenChanged()
{
}

void Varlist::copyContentFrom(const Varlist& source)
{
    for (const Variable* sv : source.m_varOrder) {
        Variable* v = findVar(sv->getName(), sv->getIndex());
        if (!v) {
            v = addVar(sv->getName(), sv->defaultValue(), sv->getIndex());
        }
        v->assignQuietly(sv->value());
    }
    // Variables the source does not hold go back to their defaults.
    for (Variable* v : m_varOrder)
        if (!source.findVar(v->getName(), v->getIndex()))
            v->reset();
    m_children.clear();
    for (const auto& c : source.m_children) {
        std::unique_ptr<Varlist> cc = c->cloneList();
        cc->m_parent = this;
        m_children.push_back(std::move(cc));
    }
    rebuildChildIndex();
}
