/*
 * Implements the records of the data tree: lookup and creation by path, the save-needed mark,
 * recursive walks, copying and attaching. GetDB parses a path and lets the base class resolve it,
 * which calls back into makeChild for missing records and childrenChanged for the mark. A global
 * counter tells both whether creation is quiet; records made quietly enter a static set that
 * clearEmptyCachedDBs works off later. Save marks travel up to the root when set and down when
 * cleared. Walks use heldRecords where packed children need not become records.
 */
#include <platform/core/datenbase.h>

#include <platform/core/datenbaseregistry.h>
#include <platform/system/log.h>

#include <QSet>
#include <QStringList>

#include <algorithm>

namespace {

// While above zero, records made on demand do not mark the tree.
int g_quietCreation = 0;

// Raises the counter for the length of a scope, early returns included. It is a counter and not a
// flag so that guards can nest; an inactive guard leaves an outer one in force.
struct QuietCreation {
    bool active;
    explicit QuietCreation(bool on) : active(on)
    {
        if (active)
            ++g_quietCreation;
    }
    ~QuietCreation()
    {
        if (active)
            --g_quietCreation;
    }
};

// Records made on demand and not yet checked by clearEmptyCachedDBs.
QSet<DatenBase*>& onDemandCache()
{
    // Holds plain pointers without ownership. The destructor of a record takes it out again, so no
    // entry outlives its record.
    static QSet<DatenBase*> cache;
    return cache;
}

QChar personLetter(BesitzerType b)
{
    switch (b) {
    case BESITZER_STPFL:
        return QLatin1Char('M');
    case BESITZER_EHEGATTE:
        return QLatin1Char('F');
    case BESITZER_BEIDE:
        return QLatin1Char('B');
    default:
        return QChar();
    }
}

} // namespace

DatenBase::DatenBase(const QString& name, const QString& className) : Varlist(name), m_className(className) {}

DatenBase::~DatenBase()
{
    if (m_cachedOnDemand)
        onDemandCache().remove(this);
}

namespace {
// Lets the getters return a reference without allocating a hash holder for a record that has none.
const QStringList NoHashes;
}

const QStringList& DatenBase::getVaStBelegHashList() const
{
    return m_belegHashes ? m_belegHashes->year : NoHashes;
}

const QStringList& DatenBase::getVaStBelegHashVorjahrList() const
{
    return m_belegHashes ? m_belegHashes->previousYear : NoHashes;
}

DatenBase::BelegHashes& DatenBase::belegHashes()
{
    if (!m_belegHashes)
        m_belegHashes = std::make_unique<BelegHashes>();
    return *m_belegHashes;
}

void DatenBase::setVaStBelegHashList(const QStringList& hashes)
{
    // An empty list creates no holder, but it does overwrite hashes that are already there.
    if (m_belegHashes || !hashes.isEmpty())
        belegHashes().year = hashes;
}

void DatenBase::setVaStBelegHashVorjahrList(const QStringList& hashes)
{
    if (m_belegHashes || !hashes.isEmpty())
        belegHashes().previousYear = hashes;
}

QString DatenBase::getClassName() const
{
    if (!m_className.isEmpty())
        return m_className;
    return getName().isEmpty() ? QStringLiteral("DatenBase") : getName();
}

DatenBase* DatenBase::GetParentPtr() const
{
    // Parents that are plain Varlist groups are stepped over until a record turns up.
    for (Varlist* p = getParentList(); p; p = p->getParentList())
        if (auto* db = dynamic_cast<DatenBase*>(p))
            return db;
    return nullptr;
}

DatenBase* DatenBase::GetRootPtr()
{
    DatenBase* node = this;
    while (DatenBase* up = node->GetParentPtr())
        node = up;
    return node;
}

const DatenBase* DatenBase::GetRootPtr() const
{
    return const_cast<DatenBase*>(this)->GetRootPtr();
}

DatenBase* DatenBase::GetDB(const QString& path, bool create, bool quiet, bool markCreated, bool fromRoot)
{
    DatenBase* start = fromRoot ? GetRootPtr() : this;
    QVector<DataPathSegment> segs;
    // The whole path is parsed before anything is resolved, so a bad last segment cannot leave
    // half of the path created.
    if (!DataPath::parse(path, &segs)) {
        if (!quiet)
            kx_logWarning(QStringLiteral("Ungültiger Datenpfad: \"%1\"").arg(path));
        return nullptr;
    }
    Varlist* found = nullptr;
    {
        // The guard covers just the resolving. With markCreated it stays inactive and
        // childrenChanged sets the save mark, unless an outer guard is already active.
        QuietCreation guard(create && !markCreated);
        found = start->resolve(segs, create);
    }
    // A path may end at a plain group, which is no record and therefore counts as not found.
    auto* db = dynamic_cast<DatenBase*>(found);
    if (!db && !quiet)
        kx_logWarning(QStringLiteral("Datenobjekt nicht gefunden: \"%1\"").arg(path));
    return db;
}

DatenBase* DatenBase::GetDB(const QString& path, DatenBase** lastFound, bool create, bool quiet, bool markCreated,
                            bool fromRoot)
{
    DatenBase* found = GetDB(path, create, quiet, markCreated, fromRoot);
    if (!lastFound)
        return found;
    if (found) {
        *lastFound = found;
        return found;
    }
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(path, &segs)) {
        *lastFound = nullptr;
        return nullptr;
    }
    DatenBase* node = fromRoot ? GetRootPtr() : this;
    DatenBase* deepest = node;
    Varlist* walk = node;
    // Retraces the failed path without creating anything. If A and B exist in "A\B\C" but C does
    // not, *lastFound becomes B. Plain groups are passed through but not reported.
    for (const DataPathSegment& seg : segs) {
        walk = walk->findChild(seg);
        if (!walk)
            break;
        if (auto* db = dynamic_cast<DatenBase*>(walk))
            deepest = db;
    }
    *lastFound = deepest;
    return nullptr;
}

bool DatenBase::switchCacheMap()
{
    return !onDemandCache().isEmpty();
}

int DatenBase::clearEmptyCachedDBs()
{
    QSet<DatenBase*>& cache = onDemandCache();
    int removed = 0;
    // Keeps the removals below from marking the parents as needing a save.
    QuietCreation guard(true);
    // Deepest first, so that a parent made on demand is empty once its
    // empty children are gone.
    while (!cache.isEmpty()) {
        // The list is rebuilt for each record, because a release also deletes the records below it
        // and their destructors change the set. Pointers from an earlier list could be dangling.
        QList<DatenBase*> pending = cache.values();
        std::sort(pending.begin(), pending.end(), [](DatenBase* a, DatenBase* b) {
            // Depth is the number of backslashes in the path with the root's name: 0 for the root,
            // 1 for its direct children.
            return a->GetPath(1).count(QLatin1Char('\\')) > b->GetPath(1).count(QLatin1Char('\\'));
        });
        DatenBase* record = pending.first();
        cache.remove(record);
        // Taken out of the set before the test, so a record that stays is forgotten and is not
        // examined again.
        record->m_cachedOnDemand = false;
        if (record->getParentList() && record->IstLeerAll() && !record->SichernNoetig()) {
            DatenBase* doomed = record;
            release(doomed);
            ++removed;
        }
    }
    return removed;
}

const DatenBase* DatenBase::findDB(const QString& path) const
{
    // The cast is only needed to share GetDB; create is false, so the lookup makes no missing
    // records.
    return const_cast<DatenBase*>(this)->GetDB(path, false, true, false, false);
}

QList<DatenBase*> DatenBase::GetChildlist() const
{
    QList<DatenBase*> out;
    for (Varlist* c : getChildlist())
        if (auto* db = dynamic_cast<DatenBase*>(c))
            out.append(db);
    return out;
}

QList<DatenBase*> DatenBase::heldRecords() const
{
    QList<DatenBase*> out;
    for (Varlist* c : heldChildren())
        if (auto* db = dynamic_cast<DatenBase*>(c))
            out.append(db);
    return out;
}

QString DatenBase::GetPath(int mode) const
{
    QStringList parts;
    const Varlist* node = this;
    // Stops at the node without a parent, so the root gives an empty path in modes 0 and 2. For a
    // record "B_[2](1)" under "A_[M]", mode 0 gives "A_[M]\B_[2](1)" and mode 2 gives "A_[M]\B_".
    while (node->getParentList()) {
        parts.prepend(mode == 2 ? node->key().kindString() : node->key().toString());
        node = node->getParentList();
    }
    if (mode == 1)
        parts.prepend(node->key().toString());
    return parts.join(QLatin1Char('\\'));
}

bool DatenBase::release(DatenBase*& record)
{
    if (!record)
        return false;
    Varlist* parent = record->getParentList();
    if (!parent) {
        KLT_LOG_ASSERT(QStringLiteral("DatenBase::release: %1 ist ein Wurzelobjekt").arg(record->getClassName()));
        return false;
    }
    // The parent owns the record, so removing it there ends its life; the caller's pointer is
    // cleared, but other copies of it are not.
    parent->removeChild(record);
    record = nullptr;
    return true;
}

void DatenBase::SetSichernNoetig()
{
    // Goes on to the root even when a record is already marked, so a marked record under an
    // unmarked parent still passes the mark up.
    for (DatenBase* node = this; node; node = node->GetParentPtr())
        node->m_sichernNoetig = true;
}

void DatenBase::ClearSichernNoetig()
{
    // Records above keep their mark, since other changes may have caused it.
    m_sichernNoetig = false;
    for (DatenBase* c : heldRecords())
        c->ClearSichernNoetig();
}

BesitzerType DatenBase::GetBesitzer() const
{
    const QChar p = key().person;
    if (p == QLatin1Char('M'))
        return BESITZER_STPFL;
    if (p == QLatin1Char('F'))
        return BESITZER_EHEGATTE;
    if (p == QLatin1Char('B'))
        return BESITZER_BEIDE;
    return BESITZER_KEINER;
}

void DatenBase::SetFlagAllChilds(quint32 flags, int depth)
{
    m_flags |= flags;
    // packed records have no flags of their own
    for (DatenBase* c : flags != 0 ? GetChildlist() : heldRecords())
        c->SetFlagAllChilds(flags, depth + 1);
}

void DatenBase::clearFlagAllChilds(quint32 flags, int depth)
{
    m_flags &= ~flags;
    for (DatenBase* c : heldRecords())
        c->clearFlagAllChilds(flags, depth + 1);
}

void DatenBase::collectVaStBelegHashesVorjahr(QStringList& hashes) const
{
    // Hashes the caller passed in count as present too, so one list can be filled from several
    // trees without duplicates.
    for (const QString& h : getVaStBelegHashVorjahrList())
        if (!hashes.contains(h))
            hashes << h;
    for (const DatenBase* child : heldRecords())
        child->collectVaStBelegHashesVorjahr(hashes);
}

void DatenBase::setEditingStatusAllChilds(int status)
{
    m_editingStatus = status;
    // This must come before the loop: packed children either take the shared status or are turned
    // into records, which the loop then reaches through heldRecords.
    if (auto* packed = dynamic_cast<PackedRecords*>(packedChildren()))
        packed->setEditingStatus(status);
    else if (packedChildren())
        (void)getChildlist();  // packed children that keep no status become records
    for (DatenBase* c : heldRecords())
        c->setEditingStatusAllChilds(status);
}

void DatenBase::updateAfterLoadingAll(int vorjahresdaten)
{
    for (DatenBase* c : heldRecords())
        c->updateAfterLoadingAll(vorjahresdaten);
    // Runs after the children, so a record's own correction sees the records below it already
    // mended.
    updateAfterLoading(vorjahresdaten);
}

void DatenBase::Clear(int mode)
{
    // Without the guard, removing the children would set the save mark through childrenChanged.
    QuietCreation guard(true);
    for (Variable* v : variables())
        v->reset();
    removeAllChildren();
}

void DatenBase::UpdateAll()
{
    for (DatenBase* c : heldRecords())
        c->UpdateAll();
    // The children have computed their values by now, so a record can build sums on them.
    Rechnung();
}

DatenBase* DatenBase::newInstance() const
{
    if (DatenBaseRegistry::isRegistered(getClassName())) {
        // The registry may return null even for a registered class; a plain record is made then.
        if (DatenBase* made = DatenBaseRegistry::create(getClassName()))
            return made;
    }
    return new DatenBase(getName(), m_className);
}

// The copy has no parent and belongs to the caller. Its on-demand mark is not taken over, so the
// clean-up does not consider it.
std::unique_ptr<DatenBase> DatenBase::clone() const
{
    std::unique_ptr<DatenBase> copy(newInstance());
    copy->setKey(key());
    copy->m_className = m_className;
    copy->m_flags = m_flags;
    copy->m_editingStatus = m_editingStatus;
    if (m_belegHashes)
        copy->m_belegHashes = std::make_unique<BelegHashes>(*m_belegHashes);
    copy->m_isAssistent = m_isAssistent;
    copy->copyContentFrom(*this);
    // Set after the content, because filling the copy can itself set the mark through
    // variableChanged or childrenChanged.
    copy->m_sichernNoetig = m_sichernNoetig;
    return copy;
}

std::unique_ptr<Varlist> DatenBase::cloneList() const
{
    return clone();
}

void DatenBase::KopiereDatenBase(const DatenBase& source)
{
    if (&source == this)
        return;
    // Within one tree the source may lie below or above this record and
    // change while it is copied: copy from a snapshot then.
    if (source.GetRootPtr() == GetRootPtr()) {
        const std::unique_ptr<DatenBase> snapshot = source.clone();
        KopiereDatenBase(*snapshot);
        return;
    }
    m_flags = source.m_flags;
    m_editingStatus = source.m_editingStatus;
    // Also drops this record's own hashes when the source has none.
    m_belegHashes.reset(source.m_belegHashes ? new BelegHashes(*source.m_belegHashes) : nullptr);
    m_isAssistent = source.m_isAssistent;
    copyContentFrom(source);
    SetSichernNoetig();
}

void DatenBase::SetConnectionWithClear(DatenBase* parent, DatenBase** child, DialogVariante variante,
                                       BesitzerType besitzer)
{
    if (!child || !*child)
        return;
    DatenBase* record = *child;
    DataPathSegment k = record->key();
    // The variant is always replaced, but BESITZER_KEINER leaves the person already in the key.
    k.variante = variante;
    if (besitzer != BESITZER_KEINER)
        k.person = personLetter(besitzer);
    record->setKey(k);
    record->Clear(0);
    // A record without a given parent, or one that already has a parent, is just re-keyed and
    // cleared.
    if (!parent || record->getParentList())
        return;
    if (parent->findChild(k)) {
        if (!k.person.isNull()) {
            // a second record of one person would replace the first: leave it unattached
            KLT_LOG_ASSERT(QStringLiteral("DatenBase::SetConnectionWithClear: %1 gibt es schon").arg(k.toString()));
            return;
        }
        // Without a person the record becomes a further list entry: if indexes 0 and 1 are taken,
        // it gets index 2.
        while (parent->findChild(k))
            ++k.index;
        record->setKey(k);
    }
    // From here the parent owns the record, and the caller's *child is just a reference to it. On
    // the earlier returns ownership does not change.
    parent->addChild(std::unique_ptr<Varlist>(record));
}

std::unique_ptr<Varlist> DatenBase::makeChild(const DataPathSegment& key)
{
    std::unique_ptr<DatenBase> made;
    if (DatenBaseRegistry::isRegistered(key.name))
        made.reset(DatenBaseRegistry::create(key.name));
    if (!made) {
        // a record of a table takes name and class from the one before it
        QString name = key.name;
        // The texts are equal, so this changes no value: the assignment lets the many rows of a
        // table share one string buffer through QString's implicit sharing.
        const QString last = lastChildName();
        if (last == name)
            name = last;
        made = std::make_unique<DatenBase>(name, name);
    }
    // only records made without a save mark are candidates for the clean-up
    if (g_quietCreation > 0) {
        // Flag and set entry belong together: the destructor looks into the set only when the flag
        // is there.
        made->m_cachedOnDemand = true;
        onDemandCache().insert(made.get());
    }
    return made;
}

void DatenBase::variableChanged(Variable* var)
{
    // A changed variable marks the tree even while a quiet guard is active; the counter concerns
    // records being made or removed.
    SetSichernNoetig();
}

void DatenBase::childrenChanged()
{
    // Quiet creation and clean-up pass through here without a mark; other changes to the children
    // mark this record and those above.
    if (g_quietCreation == 0)
        SetSichernNoetig();
}
