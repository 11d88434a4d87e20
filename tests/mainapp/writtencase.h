#pragma once
// A return written by the case writer for a road to open: an income-tax
// case of 2018 with the fields of its records set, its topic filter and
// the file's properties as given.
#include <platform/casefile/casefile.h>
#include <platform/core/projektindex.h>

#include <QDebug>
#include <QList>
#include <QString>

namespace WrittenCase {

struct Field {
    const char* record;
    const char* field;
    DatenTyp value;
};

inline void set(Steuer& fall, const Field& f)
{
    fall.getVar(QString::fromLatin1(f.field), QString::fromLatin1(f.record), true)->setValue(f.value);
}

// The case written to path; the path, for the road to open.
inline QString write(const QString& path, const QList<Field>& fields, quint32 filter = Steuer::KeinThemenfilter,
                     const FilePropertiesDict& properties = FilePropertiesDict())
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    for (const Field& f : fields)
        set(fall, f);
    fall.setThemenfilter(filter);
    QString error;
    if (CaseFile::writeCase(path, fall, properties, &error) != 0)
        qWarning() << error;
    return path;
}

} // namespace WrittenCase
