#include "casefileroad.h"

#include "autosavestore.h"
#include "casefilewriter.h"
#include "caselock.h"
#include "dateifabrik.h"

#include <platform/core/documentcontainer.h>
#include <platform/core/project.h>
#include <platform/system/log.h>

namespace {

bool isFreibetragPrognosePair(quint32 fileMode, quint32 currentMode)
{
    return (fileMode == PROGNOSE && currentMode == FREIBETRAG) || (fileMode == FREIBETRAG && currentMode == PROGNOSE);
}

} // namespace

CaseFileRoad::CaseFileRoad(Hooks hooks) : m_hooks(std::move(hooks))
{
    if (!m_hooks.read)
        m_hooks.read = &KLT::global::kx_ladenDB;
    if (!m_hooks.write)
        m_hooks.write = &KLT::global::kx_sichernDB;
}

DB_ERROR CaseFileRoad::writeAutoSaveCopy()
{
    if (!GetSteuerPtr(ProjektIndex::activeIndex()))
        return CaseFile::ErrNoCase;
    // A fresh installation has no auto-save folder yet.
    AutoSaveStore::prepareFolder();
    AutoSaveStore::setOrigin(CaseLock::lockedFile());
    AutoSaveStore::claimCopy();
    const DB_ERROR r = save(AutoSaveStore::autoSaveName(), ProjektIndex::activeIndex());
    if (r >= 0)
        AutoSaveStore::noteWritten();
    else
        kx_logError(QStringLiteral("Automatische Sicherung nach %1 fehlgeschlagen: %2")
                        .arg(AutoSaveStore::autoSaveName(), CaseFile::errorText(r)));
    return r;
}

DB_ERROR CaseFileRoad::load(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                            DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags)
{
    DB_ERROR r = m_hooks.read(path, index, kind, collection, flags);
    if (r == CaseFile::ErrWrongKind && kind == CaseFile::AlsVorjahr) {
        const DateiFabrik::VarkelProjectInfo info(path, false);
        if (isFreibetragPrognosePair(info.getModiToLoadWith(), KLT::Project::getCurrentModi()))
            r = m_hooks.read(path, index, CaseFile::AlsFall, collection, flags);
    }
    if (m_hooks.loaded)
        m_hooks.loaded();
    if (!CaseFile::isSuccess(r))
        return r;
    // A killed instance's lock on the case read goes now, not only at its
    // next save.
    if (kind == CaseFile::AlsFall && !AutoSaveStore::isAutoSaveName(path))
        CaseLock::removeIfStale(path);
    if (kind == CaseFile::AlsVorjahr) {
        // The loaded file is a takeover source, not the case's own file.
        AutoSaveStore::cleanUp();
        if (m_hooks.restartAutoSaveTimer)
            m_hooks.restartAutoSaveTimer();
        CaseLock::release();
        DocumentContainer::cleanup(ProjektIndex::activeIndex());
        const bool whatIf = m_hooks.whatIfMode && m_hooks.whatIfMode();
        if (!(flags & NoAutoSaveAfterLoad) && !whatIf) {
            writeAutoSaveCopy();
            if (m_hooks.clearStatusFlags)
                m_hooks.clearStatusFlags(RestoredFromAutoSave);
        }
    }
    if (KLT::Project::isModiActive(EST_MODUL)) {
        if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
            steuer->ensureFilter();
    }
    return r;
}

DB_ERROR CaseFileRoad::save(const QString& path, ProjektIndex index)
{
    Steuer* active = GetSteuerPtr(ProjektIndex::activeIndex());
    const bool neededSave = active && active->SichernNoetig();
    const bool copy = AutoSaveStore::isAutoSaveName(path);
    // The copy has its own lock. Any other write takes the file's lock
    // before its first byte and holds it to the end, so two instances never
    // both write one case: the second is told and nothing is written.
    std::unique_ptr<CaseLock::SaveGuard> guard;
    if (!copy) {
        guard = std::make_unique<CaseLock::SaveGuard>(path);
        if (!guard->locked())
            return guard->heldByOther() ? DB_ERROR(CaseFile::ErrLocked) : CaseFileWriter::resultForFolderOf(path);
        // Another instance saved the file since this one read or wrote it:
        // its work is not replaced unasked (the window asks first).
        if (CaseFile::changedSinceKnown(path))
            return CaseFile::ErrChanged;
    }
    const DB_ERROR r = m_hooks.write(path, index);
    if (r < 0)
        return r; // a lock taken for this save goes again, the old one stays
    if (copy) {
        // The copy is no real save: the case keeps its unsaved changes.
        if (neededSave && active)
            active->SetSichernNoetig();
        return r;
    }
    if ((m_hooks.whatIfMode && m_hooks.whatIfMode()) || (m_hooks.ioTest && m_hooks.ioTest()))
        return r;
    // A copy written from a work slot is no save of the open case: its lock,
    // auto-save and status stay; the lock taken for this write goes again.
    if (index.slot() != ProjektIndex::activeIndex().slot())
        return r;
    // Real save: the written file's lock is the case's lock from now on
    // (the old file's lock goes), and it covers the fresh copy too.
    guard->commit();
    const zTime kept = AutoSaveStore::autoSaveTime(zTime::badTime());
    AutoSaveStore::cleanUp();
    AutoSaveStore::autoSaveTime(kept);
    // A recovered copy has done its work once its data are saved.
    AutoSaveStore::discardAdopted();
    writeAutoSaveCopy();
    if (m_hooks.clearStatusFlags)
        m_hooks.clearStatusFlags(RestoredFromAutoSave | WriteProtected);
    return r;
}
