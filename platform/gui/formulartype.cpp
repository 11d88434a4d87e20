/*
 * Keeps the page list of a form content and its three annex lists. An annex is stored as a page
 * identifier appended by addAnlage and removed by form number through delAnlage.
 */
#include "formulartype.h"

#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>

#include <algorithm>

FormularSeite::~FormularSeite() = default;

int FormularSeite::delAnlage(int formNr)
{
    const int before = m_anlagen.size();
    m_anlagen.erase(std::remove_if(m_anlagen.begin(), m_anlagen.end(),
                                   [formNr](const Identifikator& id) { return id.getFormNr() == formNr; }),
                    m_anlagen.end());
    return before - m_anlagen.size();
}

void FormularSeite::addAnlage(int formNr, DatenBase* data, int)
{
    Identifikator id(formNr, 0, BESITZER_BEIDE, 1, 0);
    // The record's path names the annex only when the form number alone leads to no path.
    if (data && kxFormPaths::pathFor(id).isEmpty())
        id.setName(data->GetPath());
    m_anlagen.append(id);
}

FormularTypeBase::~FormularTypeBase() = default;

bool FormularTypeBase::containsPage(const Identifikator& id) const
{
    return m_pages.contains(id);
}

FormularSeite* FormularType::AllgAnlagen(int besitzer)
{
    // Besitzer 2 gives index 1; 3, 0 or 7 give index 2.
    if (besitzer == BESITZER_STPFL || besitzer == BESITZER_EHEGATTE)
        return &m_anlagen[besitzer - 1];
    return &m_anlagen[2];
}
