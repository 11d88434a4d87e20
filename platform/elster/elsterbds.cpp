#include "elsterbds.h"

#include <platform/core/datenbase.h>

ElsterBDS::ElsterBDS(const ElsterAPI::Steuerbescheid& bescheid, const ElsterAPI::SteuerbescheidInfo&,
                     const ElsterAPI::MetaData&, const QString& error)
    : m_bescheid(bescheid), m_error(error)
{
}

QString ElsterBDSListe_::path(int personIndex)
{
    return QStringLiteral("Losst_[M]\\ElsterBDSListe_[%1]").arg(personIndex);
}

qint64 ElsterBDS::getFestsetzungsbetrag(bool* ok) const
{
    const QString wert = getWert(QStringLiteral("ZahlungErstattungAbschlusszahlung")).trimmed();
    bool parsed = false;
    const qint64 cents = wert.toLongLong(&parsed);
    if (ok)
        *ok = parsed;
    return parsed ? -cents : 0;
}

ElsterBDSListe_::ElsterBDSListe_(ProjektIndex caseIndex, int personIndex, bool create)
{
    if (Steuer* steuer = GetSteuerPtr(caseIndex))
        *this = ElsterBDSListe_(*steuer, personIndex, create);
}

ElsterBDSListe_::ElsterBDSListe_(DatenBase& root, int personIndex, bool create)
{
    DatenBase* steuer = &root;
    if (personIndex < 0 || personIndex > 1)
        return;
    m_record = steuer->GetDB(path(personIndex), create, true, false);
    if (m_record && create && !m_record->getVar(QStringLiteral("Besitzer")))
        m_record->getVar(QStringLiteral("Besitzer"), QString(), true)->setValue(DatenTyp(personIndex + 1));
}

int ElsterBDSListe_::count() const
{
    if (!m_record)
        return 0;
    int n = 0;
    for (const Variable* v : m_record->variables())
        if (v->getName() == QLatin1String("BDS"))
            n = qMax(n, v->getIndex() + 1);
    return n;
}

QList<ElsterBDS> ElsterBDSListe_::GetListe() const
{
    QList<ElsterBDS> out;
    for (int i = 0; i < count(); ++i)
        out << getBescheid(i);
    return out;
}

int ElsterBDSListe_::GetAktuellerBescheidNr() const
{
    if (!m_record || count() == 0)
        return -1;
    const Variable* v = m_record->getVar(QStringLiteral("AktuellerBescheid"));
    const int nr = v ? v->toInt() : 0;
    return nr >= 0 && nr < count() ? nr : -1;
}

void ElsterBDSListe_::SetAktuellerBescheidNr(int nr)
{
    if (m_record)
        m_record->getVar(QStringLiteral("AktuellerBescheid"), QString(), true)->setValue(DatenTyp(nr));
}

ElsterBDS ElsterBDSListe_::getBescheid(int nr) const
{
    if (!m_record || nr < 0)
        return ElsterBDS();
    for (const Variable* v : m_record->variables()) {
        if (v->getName() == QLatin1String("BDS") && v->getIndex() == nr) {
            QJsonParseError e;
            const ElsterAPI::Steuerbescheid b = ElsterAPI::Steuerbescheid::fromJson(v->toQString().toUtf8(), &e);
            return ElsterBDS(b, {}, {}, e.error == QJsonParseError::NoError ? b.getError() : e.errorString());
        }
    }
    return ElsterBDS();
}

bool ElsterBDSListe_::append(const ElsterBDS& bds)
{
    if (!m_record)
        return false;
    const int nr = count();
    const bool hadCurrent = GetAktuellerBescheidNr() >= 0;
    const ElsterAPI::Steuerbescheid stored =
        bds.getSteuerbescheid().getError().isEmpty() && bds.isFehlerhaft()
            ? ElsterAPI::Steuerbescheid(bds.getData(), bds.getError())
            : bds.getSteuerbescheid();
    m_record->addVar(QStringLiteral("BDS"), DatenTyp(), nr)->setValue(DatenTyp(QString::fromUtf8(stored.toJson())));
    if (!hadCurrent && !bds.isFehlerhaft())
        SetAktuellerBescheidNr(nr);
    else if (!hadCurrent)
        SetAktuellerBescheidNr(-1);
    m_record->SetSichernNoetig();
    return true;
}

bool ElsterBDSListe_::contains(const ElsterAPI::Steuerbescheid& bescheid) const
{
    for (const ElsterBDS& b : GetListe())
        if (b.getData() == bescheid.getData())
            return true;
    return false;
}
