#include "dateifabrik.h"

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
    const DB_ERROR year = CaseFile::checkYear(m_head.header.steuerjahr, kind);
    if (year != CaseFile::Ok)
        return year;
    if (!CaseFile::fitsMode(m_head.header.modi, KLT::Project::getCurrentModi(), kind))
        return CaseFile::ErrWrongKind;
    return CaseFile::Ok;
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
