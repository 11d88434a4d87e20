#include "fallinfo.h"

#include "casefile.h"
#include "casepassword.h"

#include <platform/core/optionsglobal.h>

#include <QFileInfo>
#include <QUuid>

FilePropertiesDict FallInfo::activeProperties()
{
    return kxOptionsGlobal::exportFileProperties();
}

void FallInfo::setActiveProperties(const FilePropertiesDict& dict)
{
    kxOptionsGlobal::importFileProperties(dict);
}

int FallInfo::StoreIntoDict(const QString& path, int kind, FilePropertiesDict* dict, ProjektIndex slot)
{
    const bool active = slot.slot() == ProjektIndex::activeIndex().slot();
    FilePropertiesDict local;
    FilePropertiesDict* target = dict;
    if (!target) {
        if (active) {
            local = activeProperties();
            target = &local;
        } else {
            Steuer* steuer = GetSteuerPtr(slot);
            if (!steuer)
                return 0;
            target = &steuer->fileProperties();
        }
    }
    if (!path.isEmpty()) {
        const QFileInfo fi(path);
        target->insert(QLatin1String(KeyName), DatenTyp(fi.fileName()));
        target->insert(QLatin1String(KeySpeicherort), DatenTyp(fi.absolutePath()));
    } else if (kind == 5) {
        target->insert(QLatin1String(KeyName), DatenTyp(QString()));
        target->insert(QLatin1String(KeySpeicherort), DatenTyp(QString()));
    }
    if (!target->contains(QLatin1String(KeyPasswortschutz)))
        target->insert(QLatin1String(KeyPasswortschutz), DatenTyp(QStringLiteral("deaktiviert")));
    if (target == &local)
        setActiveProperties(local);
    return 1;
}

int FallInfo::StoreIntoDictExt(const QString& path, FilePropertiesDict* dict)
{
    if (!dict)
        return 0;
    const CaseFile::HeaderResult head = CaseFile::readHeader(path);
    if (head.error != CaseFile::Ok)
        return 0;
    *dict = head.fileProperties;
    return 1;
}

void FallInfo::Clear(FilePropertiesDict* dict)
{
    FilePropertiesDict local;
    FilePropertiesDict* target = dict;
    if (!target) {
        local = activeProperties();
        target = &local;
    }
    for (const char* key : {KeyName, KeySpeicherort, KeyPasswort, KeyPasswortschutz, KeyPasswortHint, KeyMusterfall})
        target->remove(QLatin1String(key));
    if (target == &local)
        setActiveProperties(local);
}

bool FallInfo::isMusterfall(const FilePropertiesDict* dict)
{
    const FilePropertiesDict d = dict ? *dict : activeProperties();
    return d.value(QLatin1String(KeyMusterfall)).toBool();
}

bool FallInfo::isPasswortgeschuetzt(const FilePropertiesDict& dict)
{
    return dict.value(QLatin1String(KeyPasswortschutz)).toQString() == QLatin1String("aktiviert")
           && CasePassword::isVerifier(dict.value(QLatin1String(KeyPasswort)).toQString());
}

void FallInfo::setPasswort(FilePropertiesDict& dict, const QString& password, const QString& hint)
{
    if (password.isEmpty()) {
        dict.insert(QLatin1String(KeyPasswort), DatenTyp(QString()));
        dict.insert(QLatin1String(KeyPasswortschutz), DatenTyp(QStringLiteral("deaktiviert")));
        dict.remove(QLatin1String(KeyPasswortHint));
        return;
    }
    dict.insert(QLatin1String(KeyPasswort), DatenTyp(CasePassword::makeVerifier(password)));
    dict.insert(QLatin1String(KeyPasswortschutz), DatenTyp(QStringLiteral("aktiviert")));
    if (!hint.isEmpty())
        dict.insert(QLatin1String(KeyPasswortHint), DatenTyp(hint));
}

QString KLT::global::kx_getFallUuid(ProjektIndex slot)
{
    Steuer* steuer = GetSteuerPtr(slot);
    if (!steuer)
        return QString();
    const QString key = QStringLiteral("FallUUID");
    const bool active = slot.slot() == ProjektIndex::activeIndex().slot();
    QString id = active ? kxOptionsGlobal::getOptionData(key, QString::fromLatin1(FallInfo::Section)).toQString()
                        : steuer->fileProperties().value(key).toQString();
    if (!id.isEmpty())
        return id;
    id = QUuid::createUuid().toString();
    if (active)
        kxOptionsGlobal::updateOptionData(DatenTyp(id), key, QString::fromLatin1(FallInfo::Section));
    else
        steuer->fileProperties().insert(key, DatenTyp(id));
    return id;
}
