#pragma once
// DatenBase: a record of the data tree. A record has a class name, a name
// with its key (person, index, instance number, variant), variables, child
// records, flags and the save-needed mark. Records are addressed by data
// paths (see datapath.h) from a record or from the root.
//
// Ownership: a parent owns its children. A root belongs to whoever made it
// (a case slot, a dialog).
//
// The case-file writer walks the tree through getClassName, key(),
// variables() and getChildlist(); records do not write themselves.
#include <platform/core/identifikator.h>
#include <platform/core/varlist.h>

#include <QStringList>

#include <memory>

typedef int DialogVariante;

// Packed children that are records (see PackedChildren): plain records of
// their kind without flags or children of their own; they share one editing
// status (it is not saved, and packed records are no pages of a form).
class PackedRecords : public PackedChildren
{
public:
    int editingStatus() const { return m_editingStatus; }
    void setEditingStatus(int status) { m_editingStatus = status; }

protected:
    int m_editingStatus = 0;
};

class DatenBase : public Varlist
{
public:
    explicit DatenBase(const QString& name = QString(), const QString& className = QString());
    ~DatenBase() override;

    // The class name (by which the registry creates records); defaults to
    // the record name, "DatenBase" for an unnamed record.
    virtual QString getClassName() const;
    void setClassName(const QString& className) { m_className = className; }

    DatenBase* GetParentPtr() const;
    // The nearest record above (skipping plain groups).
    DatenBase* GetFirstParentPtr() const { return GetParentPtr(); }
    DatenBase* GetRootPtr();
    const DatenBase* GetRootPtr() const;

    // The record at `path` below this one (or below the root with fromRoot).
    //   create:      missing records on the way are made (by class name
    //                through the registry, else plain records);
    //   quiet:       false logs a warning when nothing is found;
    //   markCreated: records made by the call mark the tree as needing a save;
    //   fromRoot:    the path starts at the root of the tree.
    // An empty path answers this record. A malformed path answers null and
    // creates nothing, whatever the flags.
    DatenBase* GetDB(const QString& path, bool create = false, bool quiet = true, bool markCreated = false,
                     bool fromRoot = false);
    // As above; *lastFound (when given) receives the deepest record the
    // path reached, this record when not even the first step exists, and
    // null for a malformed path.
    DatenBase* GetDB(const QString& path, DatenBase** lastFound, bool create, bool quiet, bool markCreated,
                     bool fromRoot);
    const DatenBase* findDB(const QString& path) const;

    // Records made on demand without a save mark are remembered until the
    // next clean-up. switchCacheMap answers whether any are waiting;
    // clearEmptyCachedDBs removes those that are still entirely empty
    // (without a save mark) and forgets the others.
    static bool switchCacheMap();
    static int clearEmptyCachedDBs();

    // Child records in order (plain groups left out).
    QList<DatenBase*> GetChildlist() const;
    // The child records held as records, packed ones left out (see
    // PackedChildren): for walks that packed records do not concern.
    QList<DatenBase*> heldRecords() const;

    // The path of this record. mode 0: from the root, the root left out;
    // mode 1: with the root's name first; mode 2: as mode 0 without index,
    // instance number and variant (the kind of record).
    QString GetPath(int mode = 0) const;

    // Removes the record from its parent and deletes it; the pointer is set
    // to null. A root is not deleted here (its owner does that). Removing
    // marks the parent as needing a save.
    static bool release(DatenBase*& record);

    // Save-needed mark: set here and on every record above; cleared here and
    // on every record below.
    void SetSichernNoetig();
    bool SichernNoetig() const { return m_sichernNoetig; }
    void ClearSichernNoetig();

    // Person and variant of this record (from its key).
    BesitzerType GetBesitzer() const;
    DialogVariante GetVariante() const { return key().variante; }

    // A record the program computes (such as the computation sheet): it is
    // never written to the case file, nor anything below it.
    static constexpr quint32 FlagNichtSichern = 0x40000000u;
    // Record flags, set or cleared here and in all records below.
    quint32 getFlags() const { return m_flags; }
    bool hasFlag(quint32 flag) const { return (m_flags & flag) == flag; }
    void setFlags(quint32 flags) { m_flags = flags; }
    void SetFlagAllChilds(quint32 flags, int depth = 0);
    void clearFlagAllChilds(quint32 flags, int depth = 0);

    // Editing status of a record (how far the user has worked on it, as the
    // navigation shows it), set here and in all records below.
    int getEditingStatus() const { return m_editingStatus; }
    void setEditingStatus(int status) { m_editingStatus = status; }
    void setEditingStatusAllChilds(int status);

    // Hashes of the pre-filled receipts that fed this record (tax year and
    // previous year).
    const QStringList& getVaStBelegHashList() const;
    const QStringList& getVaStBelegHashVorjahrList() const;
    void setVaStBelegHashList(const QStringList& hashes);
    void setVaStBelegHashVorjahrList(const QStringList& hashes);
    // Appends the previous year's receipt hashes of this record and of
    // every record below, in tree order, each hash once.
    void collectVaStBelegHashesVorjahr(QStringList& hashes) const;

    bool isAssistent() const { return m_isAssistent; }
    void setIsAssistent(bool on) { m_isAssistent = on; }

    // Empty when every variable here and below is empty.
    bool isAllEmpty() const { return IstLeerAll(); }

    // Variables back to their defaults, children removed; no save mark.
    virtual void Clear(int mode = 0);
    // Derived values of the record; UpdateAll runs it below first, then here.
    virtual void Rechnung() {}
    void UpdateAll();
    // After a case was loaded: each record below, then this one, may mend
    // what older files hold (vorjahresdaten: the data came from the
    // previous year).
    virtual void updateAfterLoadingCorrection() {}
    virtual void updateAfterLoading(int vorjahresdaten) { updateAfterLoadingCorrection(); }
    void updateAfterLoadingAll(int vorjahresdaten = 0);

    // A new, empty record of the same class (through the registry when the
    // class is registered there).
    virtual DatenBase* newInstance() const;
    // A deep copy: same class, key, flags, variables and children.
    std::unique_ptr<DatenBase> clone() const;
    // Replaces the content of this record by a deep copy of `source`'s
    // (variables, children, flags). Marks this record as needing a save.
    void KopiereDatenBase(const DatenBase& source);

    // Hangs `*child` under `parent` (when given) with variant and person,
    // and clears it. Used by the data classes' create functions.
    static void SetConnectionWithClear(DatenBase* parent, DatenBase** child, DialogVariante variante,
                                       BesitzerType besitzer);

    std::unique_ptr<Varlist> cloneList() const override;

    // ---- checks and dumps of the whole tree (test runs)
    // Appends one line per record ("path <class>") and, with mode 1, one per
    // variable that holds a value ("path\variable = value"), in tree order;
    // records the program computes (FlagNichtSichern) and records below
    // without any value are left out. Lines
    // are stable: the same tree gives the same lines. indent blanks (two per
    // level) come before each line of a record below this one.
    void dump(QStringList* lines, int mode = 1, int indent = 0) const;
    // Checks the tree's consistency here and below (a child's parent, the
    // child lookup, unique variables, class names) and logs each fault as an
    // error naming the record. True when nothing was found.
    bool invariantAll() const;
    // The data objects' self-test (the named test "DATENBASETEST"): the
    // consistency check, then a copy of the tree that must dump alike, and
    // on the copy a record made, filled and emptied again, which killAllEmpty
    // must remove. subMode names one part ("invariant", "copy", "kill") or
    // none for all. Each failure is an error line; true when all passed.
    bool testAll_debug(const QString& subMode) const;
    // Sorts the list boxes (sibling records of the same name) here and below
    // by person, index, instance number and variant; other records keep
    // their place. A loaded case and a reloaded copy then dump alike.
    void sortLBAll();
    // Removes every record below that holds no value at all; the number removed.
    int killAllEmpty();

protected:
    std::unique_ptr<Varlist> makeChild(const DataPathSegment& key) override;
    void variableChanged(Variable* var) override;
    void childrenChanged() override;

private:
    QString m_className;
    quint32 m_flags = 0;
    int m_editingStatus = 0;
    // The receipt hashes, made when the first is set (most records have none).
    struct BelegHashes {
        QStringList year;
        QStringList previousYear;
    };
    BelegHashes& belegHashes();
    std::unique_ptr<BelegHashes> m_belegHashes;
    bool m_sichernNoetig = false;
    bool m_isAssistent = false;
    bool m_cachedOnDemand = false;
};
