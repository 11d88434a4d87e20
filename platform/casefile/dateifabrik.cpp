#include "dateifabrik.h"

#include <platform/core/globalinst.h>
#include <platform/core/modeyears.h>
#include <platform/core/project.h>

namespace DateiFabrik {

VarkelProjectInfo::VarkelProjectInfo(const QString& path, bool withData) : m_path(path)
{
    reset(withData);
}

void VarkelProjectInfo::reset(bool)
{
    m_head = CaseFile::readHeader(m_path);
}

DB_ERROR VarkelProjectInfo::getErrorValue(VORJAHRESDATEN kind) const
{
    if (m_head.error != CaseFile::Ok)
        return m_head.error;
    // The mode first: a file of another mode is opened in its own mode (the
    // roads switch to it), and judged there by that mode's year.
    // A request for every file type takes a file of any mode and judges it by
    // the year of the file's own mode.
    const quint32 current = KLT::Project::getCurrentModi();
    const bool anyType = current == ALLE_DATEITYPEN;
    if (!anyType && !CaseFile::fitsMode(m_head.header.modi, current, kind))
        return CaseFile::ErrWrongKind;
    const int programYear = GlobalInst::instance().getSteuerjahr();
    if (programYear <= 0)
        return CaseFile::Ok;
    const int modeYear = ModeYears::of(anyType ? m_head.header.modi : current);
    const int fileYear = m_head.header.steuerjahr;
    if (fileYear == modeYear)
        return CaseFile::Ok;
    if (fileYear == modeYear - 1)
        return kind == CaseFile::AlsVorjahr ? CaseFile::Ok : CaseFile::ErrPreviousYear;
    return CaseFile::ErrTaxYear;
}

VarkelProjectFileInfo::VarkelProjectFileInfo(const QString& path, bool)
    : m_head(CaseFile::readHeader(path))
{
}

QList<zDate> VarkelProjectFileInfo::getTodesdaten() const
{
    QList<zDate> dates;
    for (const CasePerson& p : m_head.header.personen)
        dates << p.verstorben;
    return dates;
}

bool VarkelProjectFileInfo::hasVerstorbene() const
{
    for (const CasePerson& p : m_head.header.personen) {
        if (p.verstorben.isValid())
            return true;
    }
    return false;
}

void VarkelProjectInfoInfoCollection::noteLoaded(const QString& path, const CaseFileHeader& header,
                                                 VORJAHRESDATEN kind, unsigned long flags)
{
    m_files << path;
    m_headers << header;
    m_flags = flags;
    m_auswahl = kind == CaseFile::AlsVorjahr;
    m_gelbeHaken = kind == CaseFile::AlsVorjahr;
}

} // namespace DateiFabrik
