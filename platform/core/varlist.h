#pragma once
// Varlist: a named node of the data tree holding variables (in declaration
// order) and child lists (in insertion order). Records (DatenBase) and the
// groups of a computation are Varlists. A Variable is a DatenTyp with a name
// and an index; changing its value through setValue tells its owner, which
// marks the tree as needing a save.
#include <platform/core/datapath.h>
#include <platform/core/datentyp.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class Varlist;

// Children of one kind kept packed by their list: a table of many records of
// one shape (the bank bookings of a case) costs a fraction of what a list per
// child costs. Packed children stand before the list's other children, in
// ascending instance number, all of one name, person, index and variant,
// each holding a value. Whoever asks the list for its children as such
// (childAt, getChildlist, a look-up of that kind) gets them made into lists
// first, so every caller sees the same tree; the case file and the table's
// own code read them packed.
class PackedChildren
{
public:
    virtual ~PackedChildren() = default;
    // The name of the packed children.
    virtual const QString& kind() const = 0;
    virtual int count() const = 0;
    // Child i (in order) as a list of its own, without parent.
    virtual std::unique_ptr<Varlist> make(int i) const = 0;
    // Keeps the child (which then goes) when it fits the shape and follows
    // the last one packed; false leaves everything as it was.
    virtual bool absorb(const Varlist& child) = 0;
    virtual std::unique_ptr<PackedChildren> clone() const = 0;
    virtual void clear() = 0;
};

class Variable : public DatenTyp
{
public:
    Variable(Varlist* owner, const QString& name, int index = 0, const DatenTyp& defaultValue = DatenTyp());
    ~Variable();
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

    const QString& getName() const { return m_name; }
    int getIndex() const { return m_index; }
    // "name" for index 0, else "name[i]".
    QString getFullName() const;
    Varlist* getOwner() const { return m_owner; }

    const DatenTyp& value() const { return *this; }
    const DatenTyp& defaultValue() const;
    // Returns true when the value changed; a change marks the owner.
    bool setValue(const DatenTyp& v);
    Variable& operator=(const DatenTyp& v)
    {
        setValue(v);
        return *this;
    }
    // Back to the declared default, without marking.
    void reset() { DatenTyp::operator=(defaultValue()); }

private:
    friend class Varlist;
    void assignQuietly(const DatenTyp& v) { DatenTyp::operator=(v); }

    // A data tree holds millions of variables, so a variable is kept small:
    // a default that is not null (few variables declare one) is kept aside;
    // the flag sits in the value's spare bytes.
    bool m_hasDefault = false;
    // Place (from 1) in the block of variables made together (addVars), 0
    // for a variable of its own.
    quint8 m_blockSlot = 0;
    int m_index;
    Varlist* m_owner;
    QString m_name;
};

class Varlist
{
public:
    explicit Varlist(const QString& name = QString());
    virtual ~Varlist();
    Varlist(const Varlist&) = delete;
    Varlist& operator=(const Varlist&) = delete;

    // Identity among its siblings (name, person, index, instance, variant).
    const DataPathSegment& key() const { return m_key; }
    // A new key of a list that has a parent keeps the parent's lookup in step.
    void setKey(const DataPathSegment& key);
    const QString& getName() const { return m_key.name; }
    void setName(const QString& name);
    Varlist* getParentList() const { return m_parent; }

    // Variables, in declaration order. addVar declares (no save mark); a
    // second declaration of the same name and index answers the first.
    Variable* addVar(const QString& name, const DatenTyp& defaultValue = DatenTyp(), int index = 0);
    // A variable by path: `path` (may be empty) and `name` are joined with a
    // backslash; the part before the last backslash names child lists, the
    // last part the variable ("name" or "name[i]"). With create, missing
    // child lists and the variable are made (new child records count as a
    // change of the tree); a malformed path gives null and creates nothing.
    Variable* getVar(const QString& name, const QString& path = QString(), bool create = false);
    const Variable* getVar(const QString& name, const QString& path = QString()) const;
    // Declares the variables of `names` (index 0) as addVar does one by one,
    // answered in that order; the new ones are made in one piece of memory
    // (a record whose variables are known ahead, such as a booking, costs
    // one allocation, not one per variable). Variables never move.
    std::vector<Variable*> addVars(const QVector<QString>& names);
    const std::vector<Variable*>& variables() const { return m_varOrder; }
    int varCount() const { return int(m_varOrder.size()); }
    bool removeVar(const QString& name, int index = 0);

    // Child lists, in insertion order (packed children first: see
    // PackedChildren; childAt and getChildlist make them into lists).
    int childCount() const { return int(m_children.size()) + packedCount(); }
    Varlist* childAt(int i) const;
    QList<Varlist*> getChildlist() const;
    // The children held as lists, the packed ones left out: for walks that
    // packed children do not concern.
    QList<Varlist*> heldChildren() const;
    // The name of the last child (the packed kind when none is held), null
    // without children.
    QString lastChildName() const;

    // ---- children kept packed
    // From now on children of the packer's kind may be kept packed (those
    // held already stay lists).
    void setPackedChildren(std::unique_ptr<PackedChildren> packer);
    PackedChildren* packedChildren() const { return m_packed.get(); }
    int packedCount() const { return m_packed ? m_packed->count() : 0; }
    // Whether a child of the packer's kind may be packed now: no child of
    // that kind is held as a list (packed ones come first and in order).
    bool packsNow() const { return m_packed && m_heldOfKind == 0; }
    // Adds a complete child (as a file's reader makes it): packed when the
    // packer keeps it, else as addChild does.
    void addOrPackChild(std::unique_ptr<Varlist> child);
    // Calls visit with each packed child, made into a list below this one
    // for the moment: the tree itself stays as it is.
    void visitPacked(const std::function<void(const Varlist&)>& visit) const;
    // The first child of that key, found by hash (records with many children,
    // such as a booking table, are looked up in constant time).
    Varlist* findChild(const DataPathSegment& key) const;
    // Takes ownership; a child of the same key is replaced (and deleted).
    Varlist* addChild(std::unique_ptr<Varlist> child);
    // Detaches a child and hands it back; null when it is not a child.
    std::unique_ptr<Varlist> takeChild(Varlist* child);
    bool removeChild(Varlist* child);
    void removeAllChildren();

    // Walks child lists by record path from here. With create, missing
    // lists are made by makeChild. Malformed: null, nothing created.
    Varlist* resolve(const QString& path, bool create = false);
    Varlist* resolve(const QVector<DataPathSegment>& path, bool create = false);

    // True when every variable here and below is empty.
    bool IstLeerAll() const;

    // Splits `source` at the first (or, fromEnd, the last) separator:
    // "a.b.c" gives "a" and "b.c". Without a separator head is the source and
    // tail empty. Answers whether a separator was found.
    static bool SeparatePath(const QString& source, QString& head, QString& tail, QChar separator,
                             bool fromEnd);

    // A deep copy of this list with its variables and children.
    virtual std::unique_ptr<Varlist> cloneList() const;

    // ---- listings (the test harness's reference files are made of them)
    // One line "path\variable = value" per variable that holds a value, here
    // and below in tree order; the path starts with rootName when it is not
    // empty and leaves the root out otherwise; the value is its storage text
    // (docs/formats.md, "Case file"). With withEmpty, empty variables too.
    static void writeVarlistDatapath(const Varlist& list, QStringList& lines, bool withEmpty = false,
                                     const QString& rootName = QString());
    // Every list (one line "path" each, "." for the root) and every variable.
    static void writeVarlistComplete(const Varlist& list, QStringList& lines);
    // The name of the root of the list's tree.
    static QString getRootName(const Varlist& list);
    // The path of the list from its root, the root left out.
    QString listPath() const;
    // Reorders the children of each name stably by less, among the places
    // the children of that name hold; children of other names stay put.
    // packedInOrder: less orders by person, index, instance number and
    // variant, which keeps packed children as they are.
    void sortChildren(const std::function<bool(const Varlist*, const Varlist*)>& less, bool packedInOrder = false);

protected:
    // A new child for a path segment (create-on-demand); a plain Varlist here.
    virtual std::unique_ptr<Varlist> makeChild(const DataPathSegment& key);
    // Called when a variable's value changed; passes it up by default.
    virtual void variableChanged(Variable* var);
    // Called after the children changed (added, replaced, removed).
    virtual void childrenChanged();
    // Copies variables (values and defaults) and children of `source`.
    void copyContentFrom(const Varlist& source);

private:
    friend class Variable;
    Variable* findVar(const QString& name, int index) const;

    struct SegmentHash {
        size_t operator()(const DataPathSegment& s) const;
    };
    // A variable's identity among the list's variables: name and index.
    struct VarKey {
        QString name;
        int index;
        bool operator==(const VarKey& o) const { return index == o.index && name == o.name; }
    };
    struct VarKeyHash {
        size_t operator()(const VarKey& k) const;
    };
    // The first child (in order) of each key; kept in step with m_children.
    Varlist* firstChildOf(const DataPathSegment& key) const;
    // After the indexed child of key left the index: its next child of that key takes its place.
    void reindexKey(const DataPathSegment& key);
    void rebuildChildIndex();
    void childKeyChanged(Varlist* child, const DataPathSegment& old);
    // Makes the packed children into lists (in front of the held ones).
    void unpack() const;
    bool packedMayHold(const QString& name) const
    {
        return m_packed && m_packed->count() > 0 && name == m_packed->kind();
    }
    bool ofPackedKind(const Varlist* child) const { return m_packed && child->m_key.name == m_packed->kind(); }
    void countHeldOfKind();

    // A name equal to one a sibling of this list (a record of the same kind)
    // holds already, shared with it: a table of many records keeps each
    // name once, not once per record.
    QString sharedVarName(const QString& name, size_t position) const;
    void deleteVars();
    // Appends a new variable (not declared yet) to the order and the index.
    void appendVar(Variable* v);
    // Deletes a variable of the list; the last of a block frees the block.
    static void destroyVar(Variable* v);

    using VarIndex = std::unordered_map<VarKey, Variable*, VarKeyHash>;
    // The first child of each key: an open table of the children themselves
    // (the key is the child's own), about 11 bytes per child.
    struct ChildIndex {
        std::vector<Varlist*> cells;  // a power of two; null is free
        size_t count = 0;
        Varlist* find(const DataPathSegment& key) const;
        // A child whose key is not indexed yet.
        void insert(Varlist* child);
        // former's place to now (the same key).
        void replace(Varlist* former, Varlist* now);
        // child out, looked up from the hash of key (its key when it was indexed).
        void erase(const DataPathSegment& key, Varlist* child);
        void grow(size_t size);
    };

    DataPathSegment m_key;
    Varlist* m_parent = nullptr;
    // The variables (owned), in declaration order.
    std::vector<Variable*> m_varOrder;
    // Every variable by name and index once the list holds more than
    // IndexFrom (below, a scan is as fast and the index would cost memory
    // in every small record); kept in step with m_varOrder, so a record of
    // many variables is read and filled in linear time.
    static constexpr size_t IndexFrom = 16;
    std::unique_ptr<VarIndex> m_varIndex;
    std::vector<std::unique_ptr<Varlist>> m_children;
    // The first child of each key, once there are more than ChildIndexFrom
    // children (a few are scanned); kept in step with m_children.
    static constexpr size_t ChildIndexFrom = 8;
    std::unique_ptr<ChildIndex> m_childIndex;
    std::unique_ptr<PackedChildren> m_packed;
    // Held children of the packer's kind.
    int m_heldOfKind = 0;
};
