#pragma once
// A return written by the case writer for a road to open: an income-tax
// case of 2018 with the fields of its records set, its topic filter and
// the file's properties as given.
#include <platform/casefile/casefile.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>

#include <QDebug>
#include <QDir>
#include <QFileInfo>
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

// A field of a case's record set (the record made where it is missing), and
// its value as text (empty where record or field are missing).
inline void setValue(Steuer* s, const QString& record, const QString& field, const DatenTyp& value)
{
    s->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

inline QString valueOf(Steuer* s, const QString& record, const QString& field)
{
    const DatenBase* r = s ? s->findDB(record) : nullptr;
    const Variable* v = r ? r->getVar(field) : nullptr;
    return v ? v->value().toQString() : QString();
}

// A road's own case in slot 9, before the program starts: its folder made,
// the income-tax mode and the year set, the person named (surname "Muster").
inline Steuer* newNamedCase(const QString& path, int year, const QString& vorname)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    Steuer* s = kx_neuesProjekt(9);
    s->setModi(EST);
    s->setSteuerjahr(year);
    const QString person = QStringLiteral("Aa_[M]\\Aa0001_");
    setValue(s, person, QStringLiteral("aa1_Vorname"), DatenTyp(vorname));
    setValue(s, person, QStringLiteral("aa1_Name"), DatenTyp(QStringLiteral("Muster")));
    return s;
}

// That case saved to path and its slot freed; the path, empty when saving failed.
inline QString saveNamedCase(const QString& path)
{
    const DB_ERROR r = KLT::global::kx_sichernDB(path, 9);
    DeleteSteuerPtr(true, 9);
    return r == 0 ? path : QString();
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
