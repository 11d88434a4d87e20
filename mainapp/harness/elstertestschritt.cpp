/*
 * Runs the ELSTER check test or the test submission on the active case, as its program mode asks.
 * Annual modes call the chosen test once with a null record; the income-surplus mode calls it per
 * supported and ready data kind and then, like the VAT mode, per VAT record, which walk() wraps in
 * a VaDaten. What the step needs from the program comes in through SchrittUmgebung, whose
 * standard() binds the real calls. Test flags, their ini entry and the schema option are set
 * before the first test and reset after the last.
 */
#include <mainapp/harness/elstertestschritt.h>

#include <mainapp/filing/elstercheck.h>
#include <mainapp/filing/ustvaabgabe.h>
#include <mainapp/harness/elstertestversand.h>
#include <mainapp/views/viewcontroller.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/elster/elsterapi.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

namespace ElsterTest {

namespace {

const QString TestFlagsKey = QStringLiteral("TestFlags");

// The VAT records of a path: a single record, or every non-empty entry of
// a list (siblings of the record's kind, in order).
QList<DatenBase*> vatRecords(Steuer* steuer, const QString& path, bool liste)
{
    QList<DatenBase*> out;
    if (!steuer)
        return out;
    // A single record is returned even when it is empty; the test for empty entries applies to
    // lists.
    if (!liste) {
        if (DatenBase* r = steuer->GetDB(path))
            out << r;
        return out;
    }
    // "Zmm_[M]\Va0020_(16)" splits at the last backslash into the parent "Zmm_[M]" and the kind
    // "Va0020_". The index in brackets is cut off because children are matched by class name, so
    // it does not narrow the list.
    const int cut = path.lastIndexOf(QLatin1Char('\\'));
    DatenBase* parent = steuer->GetDB(path.left(cut));
    const QString kind = path.mid(cut + 1).section(QLatin1Char('('), 0, 0);
    if (!parent)
        return out;
    for (DatenBase* child : parent->GetChildlist())
        if (child->getClassName() == kind && !child->isAllEmpty())
            out << child;
    return out;
}

// The wrapper lives for one round of the loop, so a test must not keep the pointer it is given.
void walk(const SchrittUmgebung& u, const std::function<void(Va0000_*)>& test, const QString& path, bool liste)
{
    for (DatenBase* record : vatRecords(u.steuer(), path, liste)) {
        // Fetched, and created if missing, before UpdateAll(), so that a new record takes part in
        // the update too.
        VaDaten va(record->GetDB(QStringLiteral("Va0000_"), true));
        record->UpdateAll();
        test(&va);
    }
}

} // namespace

VaDaten::VaDaten(DatenBase* record) : m_record(record) {}

int VaDaten::getElsterDatenart() const
{
    const Variable* v = m_record ? m_record->getVar(QStringLiteral("Datenart")) : nullptr;
    // A missing variable and a stored 0 both count as unset and lead to the kind derived from the
    // record above.
    const int art = v ? v->toInt() : 0;
    if (art)
        return art;
    // A recapitulative statement's record files a statement.
    return UStVAAbgabe::isZM(m_record ? m_record->GetParentPtr() : nullptr) ? int(ElsterAPI::DatenartZM)
                                                                             : int(ElsterAPI::DatenartUStVA);
}

quint8 VaDaten::getKorrigiert() const
{
    const Variable* v = m_record ? m_record->getVar(QStringLiteral("Korrigiert")) : nullptr;
    // A value other than 1 does not settle the matter; the mark on the return itself can still
    // make it a correction.
    if (v && v->toInt() == 1)
        return 1;
    // The return's own mark of a corrected advance return.
    return m_record && UStVAAbgabe::lesen(m_record->GetParentPtr()).korrigiert ? 1 : 0;
}

// False without a record, which voranmeldung() logs as a failed start. The identifiers put into
// ids are freed by that caller.
bool VaDaten::initAbgabe(declSlist<Identifikator>& ids)
{
    return m_record && UStVAAbgabe::initAbgabe(m_record->GetParentPtr(), ids);
}

// Needs neither argument, since the return is built from the VAT record above. Null without such a
// record; otherwise the caller owns the result.
kltElsterTaxData* VaDaten::buildElsterData(const declSlist<Identifikator>&, FormularTypeBase*)
{
    return m_record && m_record->GetParentPtr() ? UStVAAbgabe::buildElsterData(m_record->GetParentPtr()) : nullptr;
}

SchrittUmgebung SchrittUmgebung::standard()
{
    SchrittUmgebung u;
    u.isModiActive = [](quint32 mask) { return KLT::Project::isModiActive(mask); };
    u.isDataTypeSupported = [](int art, int jahr) { return ElsterAPI::Service::isDataTypeSupported(art, jahr); };
    u.epaContent = [](bool refresh) -> FormularTypeBase* {
        auto* w = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget());
        auto* vc = w ? dynamic_cast<ViewController*>(w->viewController()) : nullptr;
        return vc ? vc->getFInhalt(refresh) : nullptr;
    };
    u.epaBereit = [](FormularTypeBase* content, int datenart) {
        if (!content)
            return false;
        // The advance returns of the income-surplus accounting are its VAT
        // records, which the step walks right after; the statement itself
        // files none, so sending it here would send the same periods twice.
        if (datenart == ElsterAPI::DatenartUStVA)
            return false;
        // Both bits, 0x8000000 and 0x200, must be set. The first is the one runElsterSchritt()
        // sets for kind 6, so the content has to bring the second itself.
        if (datenart == 6)
            return (content->flags() & 0x8000200u) == 0x8000200u;
        return !content->pages().isEmpty();
    };
    u.steuer = [] { return GetSteuerPtr(ProjektIndex::activeIndex()); };
    u.versand = [](Va0000_* va) { testElsterVersand(va); };
    u.pruefung = [](Va0000_* va) { testElsterPruefung(va); };
    return u;
}

void runElsterSchritt(bool pruefung)
{
    runElsterSchritt(pruefung, SchrittUmgebung::standard());
}

void runElsterSchritt(bool pruefung, const SchrittUmgebung& u)
{
    const std::function<void(Va0000_*)>& test = pruefung ? u.pruefung : u.versand;
    KLT::global::kx_setTestFlags(TESTFLAG_ELSTER_TEST);
    QuonIni ini;
    // Kept apart from the text so that an entry that was absent can be removed at the end instead
    // of staying behind as an empty one. Both reads must come before writeInt() overwrites the
    // entry.
    const bool hadIniFlags = ini.contains(TestFlagsKey);
    const QString iniFlags = ini.getString(TestFlagsKey);
    ini.writeInt(TestFlagsKey, KLT::global::kx_getTestFlags(), true);
    {
        // The inner block ends this guard before the ini entry and the flags are put back.
        const kxOptionsScopeGuard schema({{QStringLiteral("ERiCSchemaValidierung"), QStringLiteral("Printer")}});
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("ERiCSchemaValidierung"),
                                                       QStringLiteral("Printer"));
        const int jahr = GlobalInst::instance().getSteuerjahr_4(0);
        // The first matching branch wins, so a case with one of these modules does not reach the
        // VAT records below. The null record tells the test to take the data kind from the program
        // mode.
        if (u.isModiActive(EST_MODUL | GEF_ONLY | UST | GEWST)) {
            test(nullptr);
        } else if (u.isModiActive(EUE | USTVA)) {
            if (u.isModiActive(EUE)) {
                struct Row {
                    int datenart;
                    quint32 flag;
                };
                // Pairs a data kind with the flag that selects it in the form content.
                static const Row rows[] = {{4, 0x10000000u}, {6, 0x8000000u}, {2, 0x40000000u}};
                for (const Row& row : rows) {
                    if (!u.isDataTypeSupported(row.datenart, jahr))
                        continue;
                    if (FormularTypeBase* content = u.epaContent(false)) {
                        // The mask covers bits 27 to 30 and with them the three row flags, so the
                        // flag of the previous row does not stay set next to the new one.
                        content->clearFlag(0x78000000u);
                        content->setFlag(row.flag, 0);
                    }
                    // Fetched again with refresh, after the flag was set, so readiness is judged
                    // on content that was refreshed for this kind.
                    if (u.epaBereit(u.epaContent(true), row.datenart))
                        test(nullptr);
                }
            }
            walk(u, test, QStringLiteral("Va_[M]\\Va0010_"), true);
            walk(u, test, QStringLiteral("Va_[M]\\Va0020_"), true);
            walk(u, test, QStringLiteral("Va_[M]\\Va0031_"), false);
            walk(u, test, QStringLiteral("Va_[M]\\Va0040_"), true);
        } else if (u.isModiActive(MINIJOB)) {
            walk(u, test, QStringLiteral("Zmm_[M]\\Va0020_(16)"), true);
        } else {
            kx_logWarning(pruefung ? QStringLiteral("CALC_elster_check wird für dieses Modul nicht unterstützt.")
                                   : QStringLiteral("CALC_elster_versand wird für dieses Modul nicht unterstützt."));
        }
    }
    // The ini gets its former entry back (none when it had none); the
    // process's flags end at 0.
    if (hadIniFlags)
        ini.writeString(TestFlagsKey, iniFlags);
    else
        ini.remove(TestFlagsKey);
    KLT::global::kx_setTestFlags(0);
}

} // namespace ElsterTest
