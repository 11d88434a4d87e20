#pragma once
// One line of a member's income basis: form name, line title, amount.
#include <platform/core/eurotype.h>

#include <QString>

class KLT_YrmWebPortalBmgZeile
{
public:
    KLT_YrmWebPortalBmgZeile(const QString& anlage, const QString& bezeichnung, const EuroType& betrag)
        : m_anlage(anlage), m_bezeichnung(bezeichnung), m_betrag(betrag)
    {
    }
    QString getAnlage() const { return m_anlage; }
    QString getBezeichnung() const { return m_bezeichnung; }
    EuroType getBetrag() const { return m_betrag; }

private:
    QString m_anlage;
    QString m_bezeichnung;
    EuroType m_betrag;
};
