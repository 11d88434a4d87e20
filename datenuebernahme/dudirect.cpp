/*
 * Replaces the loaded previous-year case in the default slot by a new case built from it. The run
 * chooses a copy mode from the marital data, parks the source in a spare slot, empties the default
 * slot and refills it from the parked copy. Once that has worked, the navigation tree, topic
 * statuses, protocol and file properties follow; if it has not, the parked copy is put back. The
 * helpers share global state (case slots, navigation tree, active properties, progress bar), so
 * the order of the calls matters.
 */
#include "dudirect.h"

#include <platform/casefile/casetakeover.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QApplication>
#include <QMetaObject>
#include <QTimer>

namespace {
constexpr quint32 FlagNaviGenerated = 0x10000000u;
const QString FileProperties = QStringLiteral("FileProperties");
} // namespace

QString dueProtocolText(int kind)
{
    // The year is padded with zeros to four digits; kind 2 in 2018 gives a text ending in
    // "_2018(2)".
    return QStringLiteral("due_%1_%2(%3)")
        .arg(GlobalInst::mapModi2ShortStr(KLT::Project::getCurrentModi()))
        .arg(GlobalInst::instance().getSteuerjahr(), 4, 10, QLatin1Char('0'))
        .arg(kind);
}

// Looks for a death first and for the allowed kind of assessment second, so a split takes
// precedence over a plain one-person copy. Without persons or a case the answer is Plain.
DueCopyMode dueCopyMode(ProjektIndex slot)
{
    PersonenList* persons = PN(slot);
    Steuer* steuer = GetSteuerPtr(slot);
    if (!persons || !steuer)
        return DueCopyMode::Plain;
    const zDate since = persons->getVerheiratetSeit();
    const int sourceYear = steuer->getDatenuebernahmeVeranlagungsjahr();
    const int year = GlobalInst::instance().getSteuerjahr();
    // Applies only to a marriage dated in the source's own year. With a source for 2017 and a
    // program year of 2018, a wedding in May 2017 passes and one in 2016 goes straight to the
    // assessment check below.
    if (!persons->isBefristetVerheiratet() && since.isValid() && since.year() == sourceYear) {
        // Person 1 widowed: the taxpayer died; person 0 widowed: the spouse.
        persons->initVerwitwetImSteuerjahr(zDate(1, 1, year - 1));
        DueCopyMode mode = DueCopyMode::Plain;
        if (persons->getVerwitwetImSteuerjahr(1))
            mode = DueCopyMode::Split;
        else if (persons->getVerwitwetImSteuerjahr(0))
            mode = DueCopyMode::OnePerson;
        // The date set above stays in the persons object, so it goes back to the program's year
        // once both questions are answered. This has to come before the return below, or later
        // readers would work with the previous year.
        persons->initVerwitwetImSteuerjahr(zDate(1, 1, year));
        if (mode != DueCopyMode::Plain)
            return mode;
    }
    // Also reached when the check above found no death.
    if (!persons->DarfRechnungVeranlagung(PersonenList::ZUSAMMENVERANLAGUNG))
        return DueCopyMode::OnePerson;
    return DueCopyMode::Plain;
}

namespace DueRun {

// Ownership is settled before start is called; asked afterwards, the bar just opened would count
// as somebody else's. There is no destructor, so whoever creates the object has to close an owned
// bar.
Progress::Progress(const QString& title, int steps) : m_owns(!kxMainProgressBar::isVisible())
{
    if (m_owns)
        kxMainProgressBar::start(title, 1, steps, true, true);
}

void Progress::step()
{
    if (m_owns)
        kxMainProgressBar::step(1);
}

bool singlePersonConversion(ProjektIndex slot)
{
    Steuer* steuer = GetSteuerPtr(slot);
    // A negative result means failure. The case is then not switched to single assessment, and the
    // caller puts the source back.
    if (DatendesEheGattenloeschen(steuer, BESITZER_EHEGATTE, true) < 0)
        return false;
    kx_setEinzelveranlagung(steuer);
    return true;
}

void writeTakeoverFileProperties(const QString& location, int kind)
{
    if (!kxOptionsGlobal::getOptionsDict(FileProperties))
        return;
    QString where = location;
    if (where.isEmpty())
        where = kxOptionsGlobal::getOptionData(QLatin1String(FallInfo::KeySpeicherort), FileProperties).toQString();
    // A working copy: the active properties change only when the whole dictionary is written back
    // at the end, and entries not touched here are kept.
    FilePropertiesDict dict = FallInfo::activeProperties();
    FallInfo::StoreIntoDict(where, 6, &dict, ProjektIndex());
    // The location of the source is kept as it was given (the store keeps a folder).
    dict.insert(QLatin1String(FallInfo::KeySpeicherort), DatenTyp(where));
    dict.insert(QStringLiteral("FallDatenuebernahmeArt"), DatenTyp(kind));
    FallInfo::setActiveProperties(dict);
}

void setDueStatusAllTopics()
{
    kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree)
        return;
    // Rebuilt before the loops, so that they run over the topics of the new case.
    kx_rebuildNaviTree();
    for (int top : tree->childrenOf(-1)) {
        const QString path = tree->nodes().at(top).getDlgPath();
        if (path.startsWith(QLatin1String("UEBER")) || path.startsWith(QLatin1String("VORB"))
            || path.startsWith(QLatin1String("START")))
            continue;
        for (int child : tree->childrenOf(top)) {
            const kxNaviNode* c = &tree->nodes().at(child);
            // Flag 1 outweighs flag 4: only 4 without 1 gives "not taken over", while both
            // together or neither of them count as taken over.
            const int status = hasDueFlag(c, 4) && !hasDueFlag(c, 1) ? DueStatusNotTakenOver : DueStatusTakenOver;
            kx_setDueStatusOneRootNode(tree, child, status, true);
            kx_updateDueStatusAllParents(tree, child, status);
        }
    }
}

void releaseEmptyNaviData()
{
    kxNaviTree_* tree = kxNaviTree_::getTree();
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!tree || !steuer)
        return;
    for (int top : tree->childrenOf(-1)) {
        const kxNaviNode& n = tree->nodes().at(top);
        if (!n.visible || n.dataPath.isEmpty())
            continue;
        DatenBase* record = steuer->GetDB(n.dataPath, false, true, false, false);
        // Both conditions are needed: an empty record without the flag was not generated by the
        // navigation and stays, and a generated one that holds data stays too.
        if (record && record->hasFlag(FlagNaviGenerated) && record->isAllEmpty())
            DatenBase::release(record);
    }
}

void queueFollowUp()
{
    if (kx_isAnyTest())
        return;
    QObject* main = kxCommonApplication::commonMainWidget();
    if (!main)
        return;
    // The timer fires only after the run has returned to the event loop. The guarded pointer turns
    // null if the main window is destroyed in the meantime.
    QPointer<QObject> target(main);
    QTimer::singleShot(0, main, [target] {
        if (target)
            QMetaObject::invokeMethod(target, "slotDoAfterDatenuebernameDialog", Qt::DirectConnection);
    });
}

void reportFailure()
{
    KltServices::Message::message(kxCommonApplication::commonMainWidget(), QStringLiteral("Datenübernahme"),
                                  QStringLiteral("Die Datenübernahme ist fehlgeschlagen."));
}

} // namespace DueRun

// The kind goes only into the protocol and the file properties; how the case is copied depends on
// its marital data alone.
bool doDatenuebernahme(const int& kind)
{
    // Asked before a cursor of its own is created. It is held by pointer so that it can end before
    // a message box opens, instead of lasting until the return.
    const bool ownCursor = KltServices::WaitCursor::depth() == 0;
    std::unique_ptr<KltServices::WaitCursor> cursor;
    if (ownCursor)
        cursor = std::make_unique<KltServices::WaitCursor>();
    const ProjektIndex def;
    // The run takes over a loaded source only, never the open case itself.
    const Steuer* source = GetSteuerPtr(def);
    if (!source || !source->isVorjahresdaten()) {
        cursor.reset();
        KltServices::Message::message(kxCommonApplication::commonMainWidget(), QStringLiteral("Datenübernahme"),
                                      QStringLiteral("Es wurde keine Datei für die Datenübernahme geladen."));
        return false;
    }
    DueCopyMode mode = DueCopyMode::Plain;
    // Must be settled before the slots change, because the steps below delete and rebuild the
    // default one.
    mode = dueCopyMode(ProjektIndex::activeIndex());
    // The base equals the steps made below: four up to the new project, four after the copy and a
    // last one make 9, and a split adds two for 11. Outside tests 3 more are reserved and not used
    // here, so a plain run has a range of 12.
    const int range = (mode == DueCopyMode::Split ? 11 : 9) + (kx_isAnyTest() ? 0 : 3);
    DueRun::Progress progress(QStringLiteral("Datenübernahme läuft . . ."), range);

    // Keep the source as it is; everything below works on copies of it.
    const ProjektIndex keep = kx_getNextFreeSteuerPtrIndex();
    // The spare slot must differ from the default one, otherwise deleting the source below would
    // delete its only copy as well.
    bool ok = keep.isValid() && keep.slot() != def.slot() && kx_copySteuerPtr(def, keep, 0);
    if (!ok) {
        kx_logWarning(QStringLiteral("Datenübernahme: die Quelle konnte nicht gesichert werden"));
        if (progress.owns())
            kxMainProgressBar::close();
        cursor.reset();
        DueRun::reportFailure();
        return false;
    }
    progress.step();
    progress.step(); // marital check
    progress.step();
    // Allowed only now that the copy exists. The pointer in source must not be used from here on.
    DeleteSteuerPtr(true, def);
    kx_neuesProjekt(def);
    progress.step();

    switch (mode) {
    case DueCopyMode::Plain:
        ok = kx_copySteuerPtr(keep, def, 0);
        break;
    case DueCopyMode::OnePerson:
        // The conversion works on the refilled slot, so the parked copy keeps the spouse's data
        // for a possible restore.
        ok = kx_copySteuerPtr(keep, def, 0) && DueRun::singlePersonConversion(def);
        break;
    case DueCopyMode::Split: {
        const ProjektIndex second = kx_getNextFreeSteuerPtrIndex();
        // The split gets a second copy to work on, which leaves the parked one untouched.
        ok = second.isValid() && second.slot() != keep.slot() && KopiereSteuerPtr(keep, second, true);
        progress.step();
        ok = ok && kx_trennenZusammenfuehren(1, second, def, zDate());
        if (ok)
            kx_convertVorjahresdaten(GetSteuerPtr(def));
        progress.step();
        // Dropped whether the split worked or not. The slot comparison protects the parked copy,
        // which the failure branch still needs.
        if (second.isValid() && second.slot() != keep.slot())
            DeleteSteuerPtr(true, second);
        break;
    }
    }
    if (!ok) {
        // The source goes back into the slot as it was.
        const FilePropertiesDict props = GetSteuerPtr(keep) ? GetSteuerPtr(keep)->fileProperties() : FilePropertiesDict();
        const bool restored = KopiereSteuerPtr(keep, def, true);
        // The properties belong to the active case, so they are set only when the restored slot is
        // the active one.
        if (restored && def.slot() == ProjektIndex::activeIndex().slot())
            FallInfo::setActiveProperties(props);
        DeleteSteuerPtr(true, keep);
        kx_logWarning(QStringLiteral("Datenübernahme fehlgeschlagen (%1)").arg(restored ? "Quelle wiederhergestellt" : "Quelle verloren"));
        if (progress.owns())
            kxMainProgressBar::close();
        cursor.reset();
        DueRun::reportFailure();
        return false;
    }
    // The takeover's entries go into the new case (the source's own copy
    // made before would lose them).
    if (Protokoll_* p = ProjektIndex::activeIndex().GetProtokoll()) {
        p->Add(800, 0, dueProtocolText(kind));
        p->Add(900, 0);
    }
    progress.step();
    kx_rebuildNaviTree();
    progress.step();
    DueRun::setDueStatusAllTopics();
    progress.step();
    Steuer* active = GetSteuerPtr(ProjektIndex::activeIndex());
    DueRun::releaseEmptyNaviData();
    // Builds on the statuses set by setDueStatusAllTopics, so it has to follow that call.
    kx_setEditingStatusFromDueStatusAllNodes(kxNaviTree_::getTree(), active);
    // The parked copy goes only after success. The default slot is excluded because it now holds
    // the new case.
    if (!ProjektIndex::isDefaultIndexValue(keep))
        DeleteSteuerPtr(true, keep);
    progress.step();
    if (active)
        active->SetSichernNoetig();
    if (Protokoll_* p = ProjektIndex::activeIndex().GetProtokoll())
        p->Add(802, 0);
    DueRun::writeTakeoverFileProperties(QString(), kind);
    // An owned bar is closed here in test runs only; otherwise it stays open with its reserved
    // steps when the run returns.
    if (progress.owns()) {
        progress.step();
        if (kx_isAnyTest())
            kxMainProgressBar::close();
    }
    cursor.reset();
    DueRun::queueFollowUp();
    return true;
}
