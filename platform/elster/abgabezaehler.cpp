/*
 * Counts submissions through a semicolon-separated list of record ids in the user's options; the
 * count is the length of that list. The maximum is a separate option with a fixed fallback.
 * addAbgabe() does not compare the two, so the caller has to.
 */
#include "abgabezaehler.h"

#include <platform/core/optionsglobal.h>

namespace {
const QString kSection = QStringLiteral("Private");
const QString kListe = QStringLiteral("AbgabeZaehlerListe");
const QString kMaximum = QStringLiteral("AbgabeZaehlerMaximum");
} // namespace

kxAbgabeZaehler& kxAbgabeZaehler::instance()
{
    static kxAbgabeZaehler zaehler;
    return zaehler;
}

QStringList kxAbgabeZaehler::ids() const
{
    return kxOptionsGlobal::getOptionData(kListe, kSection).toQString().split(QLatin1Char(';'), Qt::SkipEmptyParts);
}

int kxAbgabeZaehler::countAbgaben() const
{
    return ids().size();
}

int kxAbgabeZaehler::getOverrideMaxAbgaben() const
{
    const int v = kxOptionsGlobal::getOptionData(kMaximum, kSection).toInt();
    // Zero or less means no override: setting -3 stores 0, and getMaxAbgaben() then gives the
    // standard 5.
    return v > 0 ? v : 0;
}

void kxAbgabeZaehler::setOverrideMaxAbgaben(int maximum)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(maximum > 0 ? maximum : 0), kMaximum, kSection);
}

int kxAbgabeZaehler::getMaxAbgaben() const
{
    const int o = getOverrideMaxAbgaben();
    return o != 0 ? o : getStandardMaxAbgaben();
}

bool kxAbgabeZaehler::addAbgabe(const QString& recordId)
{
    const QString id = recordId.trimmed();
    QStringList list = ids();
    // An id with a semicolon would be read back as several, "a;b" counting as two, so it is turned
    // down too.
    if (id.isEmpty() || id.contains(QLatin1Char(';')) || list.contains(id))
        return false;
    list << id;
    kxOptionsGlobal::updateOptionData(DatenTyp(list.join(QLatin1Char(';'))), kListe, kSection);
    return true;
}
