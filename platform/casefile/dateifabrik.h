#pragma once
// Header readers of case files (they read the front of the file only) and
// the collection a load reports to.
#include <platform/casefile/casefile.h>

namespace DateiFabrik {

class VarkelProjectInfo
{
public:
    // Reads the header of path. withData is kept for callers of the full
    // reader; the header alone is always enough here.
    VarkelProjectInfo(const QString& path, bool withData = false);

    // The program mode the file was written in.
    quint32 getModiToLoadWith() const { return m_head.header.modi; }
    // Whether the file can be loaded with the kind in the current program
    // mode: the header's own error, else -6 for a previous-year file opened
    // as the case, -8 for a year this program does not take, -7 when the
    // file's mode does not fit the current one; 0 when it fits.
    DB_ERROR getErrorValue(VORJAHRESDATEN kind) const;
    // Reads the header again (after a mode change or a write).
    void reset(bool withData = false);

    const QString& path() const { return m_path; }
    const CaseFileHeader& header() const { return m_head.header; }
    const FilePropertiesDict& fileProperties() const { return m_head.fileProperties; }

private:
    QString m_path;
    CaseFile::HeaderResult m_head;
};

class VarkelProjectFileInfo
{
public:
    VarkelProjectFileInfo(const QString& path, bool withData = false);

    DB_ERROR getErrorValue() const { return m_head.error; }
    bool isValid() const { return m_head.error == CaseFile::Ok; }
    int getSteuerjahr() const { return m_head.header.steuerjahr; }
    quint32 getModi() const { return m_head.header.modi; }
    const QList<CasePerson>& getPersonen() const { return m_head.header.personen; }
    int getAnzahlPersonen() const { return m_head.header.personen.size(); }
    // Dates of death per person index (badDate for the living).
    QList<zDate> getTodesdaten() const;
    bool hasVerstorbene() const;

private:
    CaseFile::HeaderResult m_head;
};

// Handed to the reader; tells the caller what the load found.
class VarkelProjectInfoInfoCollection
{
public:
    // After a takeover load: the takeover choice must follow.
    bool showAuswahldialog() const { return m_auswahl; }
    // After a takeover load: taken-over data are to be marked.
    bool showGelbeHaken() const { return m_gelbeHaken; }

    // The loader's report.
    void noteLoaded(const QString& path, const CaseFileHeader& header, VORJAHRESDATEN kind, unsigned long flags);
    const QStringList& files() const { return m_files; }
    const QList<CaseFileHeader>& headers() const { return m_headers; }
    unsigned long flags() const { return m_flags; }

private:
    bool m_auswahl = false;
    bool m_gelbeHaken = false;
    QStringList m_files;
    QList<CaseFileHeader> m_headers;
    unsigned long m_flags = 0;
};

} // namespace DateiFabrik
