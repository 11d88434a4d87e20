/*
 * Keeps a tree of named lists in which a list owns its variables and child lists and points back
 * to its parent. A variable is reached by parsing its path, walking child list by child list with
 * findChild(), then asking the last list with findVar(). A changed value climbs the parents
 * through variableChanged(), while added, replaced or removed children are told to their own list
 * by childrenChanged(). Variables and children are scanned while they are few and hashed beyond a
 * threshold. Children of one kind may stay packed until unpack() makes them into lists. The map of
 * defaults is shared by all trees and has a mutex; the lists themselves take no lock.
 */
#include <platform/core/varlist.h>

#include <platform/system/log.h>

#include <QHash>
#include <QMutex>

#include <algorithm>
#include <new>

namespace {

// The defaults that are not null, by variable (few variables declare one).
struct Defaults {
    // One map serves the variables of all trees, so trees used on different threads meet here even
    // when they share nothing else.
    QMutex mutex;
    // The address of a variable can be its key because a variable is neither copied nor moved; its
    // destructor must take the entry out before the address is used again.
    std::unordered_map<const Variable*, DatenTyp> byVariable;
};

Defaults& defaults()
{
    // Never destroyed: trees may live until the very end of the program.
    static Defaults* d = new Defaults;
    return *d;
}

// defaultValue() answers by reference, so variables without an entry need one lasting null value
// to refer to.
const DatenTyp NullValue;

} // namespace

// The value starts as a copy of the default and the owner is not told, so declaring a variable is
// not a change. A null default costs neither an entry nor a lock.
Variable::Variable(Varlist* owner, const QString& name, int index, const DatenTyp& defaultValue)
    : DatenTyp(defaultValue), m_index(index), m_owner(owner), m_name(name)
{
    if (!defaultValue.isNull()) {
        Defaults& d = defaults();
        QMutexLocker lock(&d.mutex);
        d.byVariable.emplace(this, defaultValue);
        m_hasDefault = true;
    }
}

Variable::~Variable()
{
    // The flag spares the usual variable the lock, which counts when a large tree is torn down.
    if (m_hasDefault) {
        Defaults& d = defaults();
        QMutexLocker lock(&d.mutex);
        d.byVariable.erase(this);
    }
}

const DatenTyp& Variable::defaultValue() const
{
    if (!m_hasDefault)
        return NullValue;
    Defaults& d = defaults();
    // The lock covers the look-up only. The reference stays good after it is released, because an
    // unordered_map does not move its elements when others are inserted or it rehashes.
    QMutexLocker lock(&d.mutex);
    // the entry stays where it is until this variable goes
    return d.byVariable.at(this);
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
    // The base operator is named on purpose: a plain assignment to *this would pick
    // Variable::operator=, which calls setValue() again without end.
    DatenTyp::operator=(v);
    // A variable may stand alone without an owner; then nobody is told.
    if (m_owner)
        m_owner->variableChanged(this);
    return true;
}

Varlist::Varlist(const QString& name)
{
    m_key.name = name;
}

Varlist::~Varlist()
{
    deleteVars();
}

// m_varOrder holds plain pointers, so the variables must be destroyed by hand, and through
// destroyVar(), since some of them lie inside a shared block and must not be deleted singly.
void Varlist::deleteVars()
{
    for (Variable* v : m_varOrder)
        destroyVar(v);
    m_varOrder.clear();
    m_varIndex.reset();
}

namespace {

// Variables made together: a header counting those still alive, then the
// variables side by side. A variable knows its place (Variable::m_blockSlot),
// so the last one to go frees the block.
struct VarBlock {
    static constexpr size_t MaxSize = 255;  // places fit in a byte
    quint32 size;
    quint32 alive;

    static VarBlock* make(size_t size)
    {
        // place() puts the first variable directly behind the header, so a header size that is no
        // multiple of the alignment would misplace all of them.
        static_assert(sizeof(VarBlock) % alignof(Variable) == 0, "the variables follow the header aligned");
        return new (::operator new(sizeof(VarBlock) + size * sizeof(Variable))) VarBlock{quint32(size), 0};
    }
    void* place(size_t i) { return reinterpret_cast<char*>(this + 1) + i * sizeof(Variable); }
    // Steps back from a variable to its header. Slots count from 1: with variables of 32 bytes,
    // slot 3 lies 64 bytes behind the first one, so 2 * 32 bytes are taken off and then one
    // header.
    static VarBlock* of(Variable* v, size_t slot)
    {
        return reinterpret_cast<VarBlock*>(reinterpret_cast<char*>(v) - (slot - 1) * sizeof(Variable)) - 1;
    }
};

} // namespace

void Varlist::destroyVar(Variable* v)
{
    // Slot and block must be worked out before the destructor runs, as the variable cannot be read
    // afterwards.
    const size_t slot = v->m_blockSlot;
    if (slot == 0) {
        delete v;
        return;
    }
    VarBlock* block = VarBlock::of(v, slot);
    v->~Variable();
    // The memory came from a plain operator new, so it goes back the same way. Until the last
    // variable goes, the room of the destroyed ones stays unused.
    if (--block->alive == 0)
        ::operator delete(block);
}

// Works in three passes: find what is declared already, make the missing ones, then fill the gaps
// left by new names. For a, b, a with nothing declared, fresh holds places 0 and 1, and the last
// pass gives both a's the same variable.
std::vector<Variable*> Varlist::addVars(const QVector<QString>& names)
{
    std::vector<Variable*> out(size_t(names.size()), nullptr);
    // the names not declared yet (nor earlier in the list), each once
    std::vector<int> fresh;
    for (int i = 0; i < names.size(); ++i) {
        out[size_t(i)] = findVar(names[i], 0);
        if (!out[size_t(i)] && std::none_of(fresh.begin(), fresh.end(), [&](int f) { return names[f] == names[i]; }))
            fresh.push_back(i);
    }
    m_varOrder.reserve(m_varOrder.size() + fresh.size());
    // A single new name gets no block. With 300 new names the block takes 255 and the other 45 are
    // made one by one.
    VarBlock* block = fresh.size() > 1 ? VarBlock::make(std::min(fresh.size(), VarBlock::MaxSize)) : nullptr;
    for (int i : fresh) {
        const QString name = sharedVarName(names[i], m_varOrder.size());
        Variable* v;
        // While the block is being filled, alive is also the next free place, since none of its
        // variables has been destroyed yet.
        if (block && block->alive < block->size) {
            v = new (block->place(block->alive)) Variable(this, name);
            // The count goes up first, so slots run from 1 to 255: 0 stays free to mean a variable
            // of its own, and the highest still fits the byte.
            v->m_blockSlot = quint8(++block->alive);
        } else {
            v = new Variable(this, name);
        }
        appendVar(v);
    }
    for (int i = 0; i < names.size(); ++i)
        if (!out[size_t(i)])
            out[size_t(i)] = findVar(names[i], 0);
    return out;
}

size_t Varlist::VarKeyHash::operator()(const VarKey& k) const
{
    return qHash(k.name) * 31u + size_t(k.index);
}

// Answers null when there is no such variable. The scan compares the index first, as that is
// cheaper than comparing names.
Variable* Varlist::findVar(const QString& name, int index) const
{
    if (!m_varIndex) {
        // few variables (most records): a short scan, no index to keep
        for (Variable* v : m_varOrder)
            if (v->getIndex() == index && v->getName() == name)
                return v;
        return nullptr;
    }
    const auto it = m_varIndex->find(VarKey{name, index});
    return it == m_varIndex->end() ? nullptr : it->second;
}

// QString shares its text between copies, so handing back the sibling's string instead of the
// equal one passed in lets the new variable use the text already there. Without a parent or a held
// sibling of the same name, the given name is used as it is.
QString Varlist::sharedVarName(const QString& name, size_t position) const
{
    if (!m_parent)
        return name;
    // the sibling made just before this list (records of a table are made
    // one after the other), of the same kind
    const auto& siblings = m_parent->m_children;
    if (siblings.size() < 2)
        return name;
    const Varlist* sibling =
        siblings.back().get() == this ? siblings[siblings.size() - 2].get() : siblings.back().get();
    if (sibling->m_key.name != m_key.name)
        return name;
    // Records of one kind mostly declare the same variables in the same order, so the same
    // position is tried before all names are scanned.
    if (position < sibling->m_varOrder.size() && sibling->m_varOrder[position]->m_name == name)
        return sibling->m_varOrder[position]->m_name;
    for (const Variable* v : sibling->m_varOrder)
        if (v->m_name == name)
            return v->m_name;
    return name;
}

// When the variable exists already, defaultValue is ignored and the earlier default stays.
Variable* Varlist::addVar(const QString& name, const DatenTyp& defaultValue, int index)
{
    if (Variable* existing = findVar(name, index))
        return existing;
    // grown by half (not doubled): most records hold a handful of variables
    const size_t capacity = m_varOrder.capacity();
    // Capacities run 4, 6, 9, 13 and so on. Reserving before the variable is made also means that
    // push_back() needs no memory after release(), where a failure would lose the variable.
    if (m_varOrder.size() == capacity)
        m_varOrder.reserve(capacity < 4 ? 4 : capacity + capacity / 2);
    auto made = std::make_unique<Variable>(this, sharedVarName(name, m_varOrder.size()), index, defaultValue);
    Variable* v = made.release();
    appendVar(v);
    return v;
}

void Varlist::appendVar(Variable* v)
{
    m_varOrder.push_back(v);  // room reserved by the caller
    if (m_varIndex) {
        m_varIndex->emplace(VarKey{v->getName(), v->getIndex()}, v);
    } else if (m_varOrder.size() > IndexFrom) {
        // Reached with the 17th variable. The index is built from the whole order, which includes
        // the new one by now.
        m_varIndex = std::make_unique<VarIndex>();
        m_varIndex->reserve(m_varOrder.size() * 2);
        for (Variable* each : m_varOrder)
            m_varIndex->emplace(VarKey{each->getName(), each->getIndex()}, each);
    }
}

bool Varlist::removeVar(const QString& name, int index)
{
    Variable* v = findVar(name, index);
    if (!v)
        return false;
    if (m_varIndex) {
        m_varIndex->erase(VarKey{name, index});
        // The size still counts the variable that is going, so the index is dropped when 8 remain.
        // As it is built at 17, a list that moves around the limit does not build and drop it over
        // and over.
        if (m_varOrder.size() <= IndexFrom / 2 + 1)
            m_varIndex.reset(); // back to the scan
    }
    m_varOrder.erase(std::find(m_varOrder.begin(), m_varOrder.end(), v));
    // Comes last because name may be a reference to this very variable's name, which the index
    // look-up above still needs.
    destroyVar(v);
    return true;
}

// Both parts of the path are parsed before resolve() may create anything, which is why a malformed
// path leaves the tree as it was.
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
        // With path a and name b\c[2], the full text is a\b\c[2]: the lists are a\b and the
        // variable part is c[2].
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
    // A path with text but no segments must not pass, since resolve() would take the empty segment
    // list to mean this list itself.
    if (!listPath.isEmpty() && segs.isEmpty())
        return nullptr;
    Varlist* list = resolve(segs, create);
    if (!list)
        return nullptr;
    if (Variable* v = list->findVar(varName, index))
        return v;
    return create ? list->addVar(varName, DatenTyp(), index) : nullptr;
}

// The cast is bearable because create is false: nothing is added, and at most packed children are
// made into lists on the way.
const Variable* Varlist::getVar(const QString& name, const QString& path) const
{
    return const_cast<Varlist*>(this)->getVar(name, path, false);
}

// Unpacks first so that i counts over all children, the formerly packed ones in front. A place out
// of range gives null.
Varlist* Varlist::childAt(int i) const
{
    unpack();
    return (i >= 0 && i < int(m_children.size())) ? m_children[size_t(i)].get() : nullptr;
}

QList<Varlist*> Varlist::getChildlist() const
{
    unpack();
    return heldChildren();
}

QList<Varlist*> Varlist::heldChildren() const
{
    QList<Varlist*> out;
    out.reserve(int(m_children.size()));
    for (const auto& c : m_children)
        out.append(c.get());
    return out;
}

// Held children stand behind the packed ones, so the last held one decides, and the packed ones
// need not be made into lists to answer.
QString Varlist::lastChildName() const
{
    if (!m_children.empty())
        return m_children.back()->m_key.name;
    return packedCount() > 0 ? m_packed->kind() : QString();
}

void Varlist::setPackedChildren(std::unique_ptr<PackedChildren> packer)
{
    // The children of the former packer must become lists now, because the assignment below
    // destroys that packer along with what it holds.
    unpack();
    m_packed = std::move(packer);
    countHeldOfKind();
}

// Counts afresh where the packer or the children were exchanged as a whole; elsewhere the number
// is adjusted step by step.
void Varlist::countHeldOfKind()
{
    m_heldOfKind = 0;
    if (m_packed)
        for (const auto& c : m_children)
            m_heldOfKind += ofPackedKind(c.get()) ? 1 : 0;
}

void Varlist::addOrPackChild(std::unique_ptr<Varlist> child)
{
    // The tests run from cheap to costly, and absorb() comes last because it alone changes
    // something. A child of the kind that does not fit goes on to addChild(), which makes all
    // packed children into lists; packsNow() then stays false while such lists are held.
    if (child && !child->m_parent && packsNow() && child->m_key.name == m_packed->kind()
        && m_packed->absorb(*child)) {
        childrenChanged();
        return;
    }
    addChild(std::move(child));
}

// The list made for each call dies after it, so visit must not keep the reference. Nor should it
// ask this list for its children, as that would unpack them in the middle of the loop.
void Varlist::visitPacked(const std::function<void(const Varlist&)>& visit) const
{
    for (int i = 0; i < packedCount(); ++i) {
        std::unique_ptr<Varlist> child = m_packed->make(i);
        child->m_parent = const_cast<Varlist*>(this);  // for its path; not one of the held children
        visit(*child);
        child->m_parent = nullptr;
    }
}

void Varlist::unpack() const
{
    if (!m_packed || m_packed->count() == 0)
        return;
    // Lists of the tree are made on the heap, none is const itself: making
    // the packed children into lists changes how the tree is kept, not what it holds.
    auto* self = const_cast<Varlist*>(this);
    const int n = m_packed->count();
    std::vector<std::unique_ptr<Varlist>> all;
    all.reserve(size_t(n) + m_children.size());
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<Varlist> c = m_packed->make(i);
        c->m_parent = self;
        all.push_back(std::move(c));
    }
    // The held children follow the new ones, which keeps the order the packed tree had.
    // childrenChanged() is not called, as the content is the same.
    for (auto& c : self->m_children)
        all.push_back(std::move(c));
    self->m_children.swap(all);
    self->m_heldOfKind += n;
    m_packed->clear();
    self->rebuildChildIndex();
}

// Records that differ by 1 in nummer get hashes 31 apart. In a table of 16 cells that is one cell
// back (31 & 15 is 15), so a run of records spreads over the cells instead of piling up.
size_t Varlist::SegmentHash::operator()(const DataPathSegment& s) const
{
    size_t h = qHash(s.name);
    h = h * 31u + s.person.unicode();
    h = h * 31u + size_t(s.index);
    h = h * 31u + size_t(s.nummer);
    return h * 31u + size_t(s.variante);
}

// Needs a table that has cells and at least one free one: an empty table would give a useless
// mask, and a full one would never end the search for a missing key.
Varlist* Varlist::ChildIndex::find(const DataPathSegment& key) const
{
    const size_t mask = cells.size() - 1;
    for (size_t i = SegmentHash()(key) & mask;; i = (i + 1) & mask) {
        Varlist* at = cells[i];
        if (!at || at->m_key == key)
            return at;
    }
}

// Places the children anew, since their cells depend on the mask. It also makes the first cells of
// an empty table. The size must be a power of two above count, which itself does not change.
void Varlist::ChildIndex::grow(size_t size)
{
    std::vector<Varlist*> old(size, nullptr);
    old.swap(cells);
    const size_t mask = cells.size() - 1;
    for (Varlist* c : old) {
        if (!c)
            continue;
        size_t i = SegmentHash()(c->m_key) & mask;
        while (cells[i])
            i = (i + 1) & mask;
        cells[i] = c;
    }
}

void Varlist::ChildIndex::insert(Varlist* child)
{
    // at most three quarters full, so a probe ends soon
    if ((count + 1) * 4 > cells.size() * 3)
        grow(std::max<size_t>(16, cells.size() * 2));
    const size_t mask = cells.size() - 1;
    size_t i = SegmentHash()(child->m_key) & mask;
    while (cells[i])
        i = (i + 1) & mask;
    cells[i] = child;
    ++count;
}

// Compares pointers and never reads former, because addChild() has deleted it by the time it calls
// this. The search starts from now's key, which must equal the one former was placed under.
void Varlist::ChildIndex::replace(Varlist* former, Varlist* now)
{
    const size_t mask = cells.size() - 1;
    for (size_t i = SegmentHash()(now->m_key) & mask; cells[i]; i = (i + 1) & mask)
        if (cells[i] == former) {
            cells[i] = now;
            return;
        }
}

// The search starts at the cell of the key passed in and compares pointers, so the child's own key
// is not read.
void Varlist::ChildIndex::erase(const DataPathSegment& key, Varlist* child)
{
    const size_t mask = cells.size() - 1;
    size_t i = SegmentHash()(key) & mask;
    while (cells[i] && cells[i] != child)
        i = (i + 1) & mask;
    if (!cells[i])
        return;
    // Linear probing without tombstones: the entries after the gap that
    // would no longer be found move into it.
    for (size_t j = (i + 1) & mask; cells[j]; j = (j + 1) & mask) {
        const size_t home = SegmentHash()(cells[j]->m_key) & mask;
        // An entry stays when its home lies behind the gap and not after its own cell, counted
        // around the end of the table. With the gap at 14 and the entry in cell 1, homes 15, 0 and
        // 1 stay, but home 13 moves, as a search from 13 would stop at the gap.
        const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
        if (!stays) {
            cells[i] = cells[j];
            i = j;
        }
    }
    cells[i] = nullptr;
    --count;
}

// Asking for a child of the packed kind makes all of them into lists, even when the key is not
// found; other names leave them packed.
Varlist* Varlist::findChild(const DataPathSegment& key) const
{
    if (packedMayHold(key.name))
        unpack();
    return m_childIndex ? m_childIndex->find(key) : firstChildOf(key);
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
    if (m_childIndex)
        if (Varlist* first = firstChildOf(key))
            m_childIndex->insert(first);
}

void Varlist::rebuildChildIndex()
{
    if (m_children.size() <= ChildIndexFrom) {
        m_childIndex.reset();
        return;
    }
    m_childIndex = std::make_unique<ChildIndex>();
    size_t size = 16;
    // Picks a size that no insert below has to grow, with room for one more child: 11 children get
    // 16 cells, 12 get 32.
    while (size * 3 < m_children.size() * 4 + 4)
        size *= 2;
    m_childIndex->grow(size);
    for (const auto& c : m_children)
        if (!m_childIndex->find(c->m_key))  // the first of a key stays
            m_childIndex->insert(c.get());
}

void Varlist::childKeyChanged(Varlist* child, const DataPathSegment& old)
{
    // Both terms are 0 or 1: a child that takes the packed kind's name adds 1, one that gives it
    // up takes 1 away, and other renamings leave the count alone.
    if (m_packed)
        m_heldOfKind += (ofPackedKind(child) ? 1 : 0) - (old.name == m_packed->kind() ? 1 : 0);
    if (!m_childIndex)
        return;
    if (m_childIndex->find(old) == child) {
        m_childIndex->erase(old, child);
        reindexKey(old);
    }
    Varlist* indexed = m_childIndex->find(child->m_key);
    if (!indexed) {
        m_childIndex->insert(child);
    } else if (indexed != child) {
        // Another child has this key already. The index names the first in child order, and only a
        // scan can tell which of the two that is.
        Varlist* first = firstChildOf(child->m_key);
        if (first != indexed)
            m_childIndex->replace(indexed, first);
    }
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

// Goes through setKey() so that a parent hears of the new name; the other parts of the key stay.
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
    if (packedMayHold(child->m_key.name))
        unpack();
    child->m_parent = this;
    Varlist* raw = child.get();
    if (Varlist* former = findChild(raw->m_key)) {
        auto same = std::find_if(m_children.begin(), m_children.end(),
                                 [former](const auto& c) { return c.get() == former; });
        *same = std::move(child);
        if (m_childIndex)
            m_childIndex->replace(former, raw);
    } else {
        // a record of a table shares its name with the one before it
        if (!m_children.empty() && m_children.back()->m_key.name == raw->m_key.name)
            raw->m_key.name = m_children.back()->m_key.name;
        m_children.push_back(std::move(child));
        if (ofPackedKind(raw))
            ++m_heldOfKind;
        if (m_childIndex)
            m_childIndex->insert(raw);
        else if (m_children.size() > ChildIndexFrom)
            rebuildChildIndex();
    }
    // Comes after order and index are complete, so that an override sees the finished state.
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
    if (ofPackedKind(out.get()))
        --m_heldOfKind;
    if (m_childIndex && m_childIndex->find(out->m_key) == out.get()) {
        m_childIndex->erase(out->m_key, out.get());
        // The child has left m_children by now, so the scan for the next one of this key cannot
        // find it again.
        reindexKey(out->m_key);
    }
    out->m_parent = nullptr;
    childrenChanged();
    return out;
}

bool Varlist::removeChild(Varlist* child)
{
    // The list handed back is dropped at once, which deletes the child.
    return takeChild(child) != nullptr;
}

void Varlist::sortChildren(const std::function<bool(const Varlist*, const Varlist*)>& less, bool packedInOrder)
{
    // Packed children are in order among themselves; with held ones of
    // their kind beside them the order is made over all.
    if (packedCount() > 0 && (!packedInOrder || m_heldOfKind > 0))
        unpack();
    // Collects the places each name holds. For the order x, y, x the x children hold places 0 and
    // 2; they are sorted between those two and y keeps place 1.
    QHash<QString, std::vector<size_t>> places;
    for (size_t i = 0; i < m_children.size(); ++i)
        places[m_children[i]->m_key.name].push_back(i);
    bool moved = false;
    for (auto it = places.cbegin(); it != places.cend(); ++it) {
        const std::vector<size_t>& at = it.value();
        if (at.size() < 2)
            continue;
        std::vector<std::unique_ptr<Varlist>> group;
        // The slots in m_children are null until the group is put back, so less must not look at
        // the siblings through the parent.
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
    // Sorting may change which of several children with one key comes first, and that is the one
    // the index must name.
    if (moved)
        rebuildChildIndex();
}

void Varlist::removeAllChildren()
{
    if (m_children.empty() && packedCount() == 0)
        return;
    m_children.clear();
    m_childIndex.reset();
    // The packer itself stays, emptied, so children added later can be packed again.
    if (m_packed)
        m_packed->clear();
    m_heldOfKind = 0;
    childrenChanged();
}

Varlist* Varlist::resolve(const QString& path, bool create)
{
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(path, &segs))
        return nullptr;
    return resolve(segs, create);
}

// An empty path answers this list. If makeChild() refuses a segment the answer is null, but lists
// made for the segments before it stay.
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
            // makeChild() here uses only the name, so the full key is set now; otherwise the next
            // look-up of this segment would miss the new list. The child has no parent yet, so
            // there is none to tell.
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
    // a packed child always holds a value
    if (packedCount() > 0)
        return false;
    for (const auto& c : m_children)
        if (!c->IstLeerAll())
            return false;
    return true;
}

// From the end, a.b.c gives a.b and c. head is written before tail is read from source, so head
// must not be the same string as source.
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

// The copy is a plain Varlist without a parent, and filling it marks nothing as changed.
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

// Each list hands the call to its parent until an override does otherwise or the root is reached.
void Varlist::variableChanged(Variable* var)
{
    if (m_parent)
        m_parent->variableChanged(var);
}

void Varlist::childrenChanged()
{
}

// Makes this list equal to source without telling anyone: values are assigned quietly, and neither
// variableChanged() nor childrenChanged() is called. Variables declared here already keep their
// own defaults.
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
    // The index still points to the deleted children until it is rebuilt at the end, so no look-up
    // of a child may happen in between.
    m_children.clear();
    for (const auto& c : source.m_children) {
        // cloneList() is virtual, so a child whose class overrides it is copied by that class.
        std::unique_ptr<Varlist> cc = c->cloneList();
        cc->m_parent = this;
        m_children.push_back(std::move(cc));
    }
    // The packed children are copied in packed form. If source has no packer, the one here is kept
    // but emptied.
    if (source.m_packed)
        m_packed = source.m_packed->clone();
    else if (m_packed)
        m_packed->clear();
    countHeldOfKind();
    rebuildChildIndex();
}

// A variable is a value (16 bytes on 64-bit, its index in the spare bytes), its owner and name.
static_assert(sizeof(void*) != 8 || sizeof(Variable) <= 32, "Variable should stay within 32 bytes");
