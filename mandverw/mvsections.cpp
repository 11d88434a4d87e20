// The form sections of the case that the synchronisation with the client
// database works on, by program mode and direction.
#include "mvdlg.h"

#include <platform/core/datenbase.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/forms/formschema.h>

#include <array>

namespace {

// Builds the list of case sections that the synchronisation walks, each tied to its record in the
// case. mv_getAbgleichEintraege picks the sections by direction and active program mode, and the
// constructor of each entry looks up its record without making one. For the account and tax office
// dialogs, an entry also knows a second place to look. findeDaten later returns the record found,
// or on request searches again and makes a missing one. The list sits in one static array that
// each call fills anew, so a pointer from an earlier call shows the newer entries.
QString sectionPath(const QString& name, DialogVariante variante)
{
    QString path = name + QLatin1Char('_');
    if (variante)
        path += QStringLiteral("(%1)").arg(variante);
    return path;
}

// A record the form set knows may be made where it is missing.
bool knownRecord(const QString& fullPath, const QString& className)
{
    // With a form schema loaded, it alone decides by the full path; the class registry is asked
    // only when there is none.
    if (const FormSchema* schema = FormSchema::instance())
        return schema->recordFor(fullPath) != nullptr;
    return DatenBaseRegistry::isRegistered(className);
}

} // namespace

MVAbgleichEintrag::MVAbgleichEintrag() = default;

MVAbgleichEintrag::MVAbgleichEintrag(Steuer* steuer, const QString& bereich, const QString& dlgName,
                                     DialogVariante variante, int jahr)
    : m_steuer(steuer), m_bereich(bereich), m_dlgName(dlgName), m_variante(variante), m_jahr(jahr)
{
    m_bereichPfad = bereich + QStringLiteral("_[M]");
    m_dlgPfad = sectionPath(dlgName, variante);
    // These two dialogs can also be stored under another section. "Aa" with "Aa0020" gets the
    // alternative "Ad_[M]" and "Ad0020_"; "Aa0030" leads to "Ad0031_" for 2019 but to "Ad0030_"
    // for 2015. Within "Kont" the section stays and only the dialog name changes.
    if (dlgName == QLatin1String("Aa0020") || dlgName == QLatin1String("Aa0030")) {
        m_ersatzBereich = bereich != QLatin1String("Kont") ? QStringLiteral("Ad") : QStringLiteral("Kont");
        const QString ersatzName = dlgName == QLatin1String("Aa0020") ? QStringLiteral("Ad0020")
                                   : jahr < 2016                      ? QStringLiteral("Ad0030")
                                                                      : QStringLiteral("Ad0031");
        m_ersatzBereichPfad = m_ersatzBereich + QStringLiteral("_[M]");
        m_ersatzDlgPfad = sectionPath(ersatzName, 0);
    }
    if (!m_steuer)
        return;
    m_eltern = m_steuer->GetDB(m_bereichPfad, false, true, false, false);
    if (m_eltern)
        m_daten = m_eltern->GetDB(m_dlgPfad, false, true, false, false);
    if (!m_daten && !m_ersatzBereichPfad.isEmpty()) {
        if (DatenBase* ersatz = m_steuer->GetDB(m_ersatzBereichPfad, false, true, false, false)) {
            m_eltern = ersatz;
            m_daten = ersatz->GetDB(m_ersatzDlgPfad, false, true, false, false);
        }
    }
}

DatenBase* MVAbgleichEintrag::findeDaten(bool refresh)
{
    // Without refresh the result may be null, and the caller has to skip the section.
    if (!refresh || m_daten || !m_steuer)
        return m_daten;
    // Looked up again; made only where the form set has such a record,
    // the section first, then its alternative.
    auto lookup = [this](const QString& root, const QString& section, bool create) -> DatenBase* {
        const QString full = root + QLatin1Char('\\') + section;
        // The class name is the section up to and including the underscore, so "Aa0020_(4176)" is
        // checked as "Aa0020_".
        if (create && !knownRecord(full, section.left(section.indexOf(QLatin1Char('_')) + 1)))
            return nullptr;
        DatenBase* parent = m_steuer->GetDB(root, create, true, false, false);
        DatenBase* found = parent ? parent->GetDB(section, create, true, false, false) : nullptr;
        if (found)
            m_eltern = parent;
        return found;
    };
    // Both places are searched for an existing record before either is allowed to make one.
    // Otherwise a new empty record in the first place would hide data already held in the
    // alternative.
    m_daten = lookup(m_bereichPfad, m_dlgPfad, false);
    if (!m_daten && !m_ersatzBereichPfad.isEmpty())
        m_daten = lookup(m_ersatzBereichPfad, m_ersatzDlgPfad, false);
    if (!m_daten)
        m_daten = lookup(m_bereichPfad, m_dlgPfad, true);
    if (!m_daten && !m_ersatzBereichPfad.isEmpty())
        m_daten = lookup(m_ersatzBereichPfad, m_ersatzDlgPfad, true);
    return m_daten;
}

MVAbgleichEintrag* mv_getAbgleichEintraege(bool mv2qvk, int produktJahr)
{
    // At most eight sections are added, so the end entry still fits into the ten slots. Further
    // sections need a larger array.
    static std::array<MVAbgleichEintrag, 10> entries;
    Steuer* steuer = GetSteuerPtr(mv2qvk ? ProjektIndex::activeIndex() : ProjektIndex::activeIndex());
    int n = 0;
    auto add = [&](const char* bereich, const char* name, DialogVariante variante) {
        entries[std::size_t(n++)] =
            MVAbgleichEintrag(steuer, QLatin1String(bereich), QLatin1String(name), variante, produktJahr);
    };
    bool groupA = false;
    bool groupB = false;
    if (KLT::Project::isModiActive(UST | GEWST | EUE | USTVA) || !mv2qvk) {
        add("Kont", "Stamm001", 0);
        add("Kont", "Aa0030", 0);
        groupA = true;
    }
    if (KLT::Project::isModiActive(GEHALT) || !mv2qvk) {
        add("Pl", "Bnr0001", 1);
        add("Pl", "Bnr0001", 2);
        groupB = true;
    }
    // Into the client database all three groups are listed. Into the case, this group serves only
    // when neither of the others applied and the mode is not excluded.
    if (!mv2qvk || (!KLT::Project::isModiActive(GEF_ONLY | ERKLAERUNG_4096) && !groupA && !groupB)) {
        add("Aa", "Aa0001", 0);
        add("Aa", "Aa0006", 0);
        add("Aa", "Aa0020", 0x1050);
        add("Aa", "Aa0030", 0x1019);
    }
    // The default entry ends the list; callers walk until isEnd(), and it also covers leftovers of
    // a longer earlier list.
    entries[std::size_t(n)] = MVAbgleichEintrag();
    return entries.data();
}
