/*
 * Keeps a private copy of the case's tax computation and runs the what-if changes of one selected
 * category in it. setCategory stores the owner, fetches a fresh copy, rereads all categories and
 * announces the selection by signals. valueChanged then stores a change in the current record, and
 * recompute writes it to the delta variable, computes the copy and updates the records. Each of
 * these steps copes with a missing copy, in which case the records keep their last amounts.
 */
#include "taxcategorydata.h"

#include <platform/core/datentyp.h>
#include <platform/core/eurotype.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>

namespace KLT {

TaxCategoryData::TaxCategoryData(QObject* parent) : QObject(parent)
{
    // The copy has to exist before the categories are read from it; if there is none, they start
    // with zeros.
    copyTaxObject(false);
    m_kategorien = std::make_unique<SteuerSchieberKategorien>(taxObject());
}

TaxCategoryData::~TaxCategoryData()
{
    m_steuer.reset();
    // Points into m_kategorien, so it is cleared before the records go.
    m_current = nullptr;
    m_kategorien.reset();
}

void TaxCategoryData::copyTaxObject(bool recalc)
{
    // Dropped first, so that the early returns below leave no outdated copy behind.
    m_steuer.reset();
    ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    if (!zeige)
        return;
    if (recalc)
        zeige->setBerechnungNoetig(true);
    // Without a case there is nothing to copy: the rows then stay hidden.
    TSteuer* fall = zeige->SteuerBerechnung(true);
    if (!fall)
        return;
    m_steuer = std::make_unique<TSteuer>();
    // Has to be on before the assignment and is switched off right after, so it covers this one
    // copy.
    m_steuer->SetCopyMitMannFrauPtr(true);
    *m_steuer = *fall;
    m_steuer->SetCopyMitMannFrauPtr(false);
}

// The result is tied to the current copy and must not be kept across copyTaxObject or
// releaseTaxObject. An empty slot falls back to the copy itself.
TSteuer* TaxCategoryData::taxObject() const
{
    if (!m_steuer)
        return nullptr;
    PersonenList* personen = PN(ProjektIndex::activeIndex(), 0);
    if (!personen || personen->isStpflVeranlagung_Abgabe(1))
        return m_steuer.get();
    // The main computation of a couple is the joint one.
    if (personen->isStpflVeranlagung_Abgabe(2))
        return m_steuer->MultiSteuerPtr[0] ? m_steuer->MultiSteuerPtr[0] : m_steuer.get();
    if (personen->isStpflVeranlagung_Abgabe(4)) {
        // Here the owner decides: slot 4 for the spouse, slot 3 otherwise. This is why setCategory
        // sets m_owner before it reads the categories.
        TSteuer* einzeln = m_steuer->MultiSteuerPtr[m_owner == BESITZER_EHEGATTE ? 4 : 3];
        return einzeln ? einzeln : m_steuer.get();
    }
    return m_steuer.get();
}

void TaxCategoryData::releaseTaxObject()
{
    m_steuer.reset();
}

void TaxCategoryData::setCategory(const QString& path, BesitzerType owner)
{
    m_path = path;
    m_owner = owner;
    copyTaxObject(true);
    if (m_kategorien)
        m_kategorien->updateAll(taxObject(), false);
    // An unknown path gives null, and both signals below then carry null.
    m_current = m_kategorien ? m_kategorien->kategorie(path) : nullptr;
    m_hint.clear();
    emit textChanged(m_current);
    emit categoryChanged(m_current);
    if (!m_current)
        return;
    if (m_current->hasDelta()) {
        // Without a computation there is nothing a slider could show.
        emit setVisible(m_steuer != nullptr);
        emit setEnabled(m_steuer != nullptr);
        m_hint = hintFor(*m_current);
        if (!m_hint.isEmpty())
            emit hint(m_hint);
    } else {
        m_hint = QStringLiteral("Änderungen sind in dieser Steuerkategorie nicht möglich.");
        emit hint(m_hint);
    }
}

QString TaxCategoryData::hintFor(const SteuerSchieberKategorie& k)
{
    if (k.isOhneWirkung())
        return QStringLiteral("Eine Änderung in dieser Steuerkategorie hätte keine Auswirkungen.");
    const QString ueber = QStringLiteral("Aktueller Betrag liegt über dem Schwellwert.\nEine Änderung hätte keine Auswirkungen.");
    if (k.flags.isFlag(5))
        return k.schwelle2 > k.bereich || k.bereich == 0
                   ? QStringLiteral("Schwellwert ist Null oder liegt über dem aktuellen Betrag.\nEine Änderung hätte keine Auswirkungen.")
                   : QString();
    // The combined masks 5, 6 and 3 have to be tested before 2, because flags 6 and 3 also satisfy
    // mask 2.
    if (k.flags.isFlag(6))
        return k.schwelle2 > k.aktuell
                   ? QStringLiteral("Aktueller Betrag liegt unter dem Schwellwert.\nEine Änderung hätte keine Auswirkungen.")
                   : QString();
    if (k.flags.isFlag(3))
        return k.aktuell > k.schwelle2 ? ueber : QString();
    // Here reaching the threshold is enough: with amount and threshold both 1000, flags 2 give the
    // hint, flags 3 do not.
    if (k.flags.isFlag(2))
        return k.aktuell >= k.schwelle2 ? ueber : QString();
    return QString();
}

void TaxCategoryData::valueChanged(double value)
{
    if (!m_current || !m_kategorien)
        return;
    m_current->aenderung = value;
    // Stands as it is if no computation is available; otherwise updateAll may replace it by the
    // computed amount.
    m_current->neu = m_current->aktuell + value;
    recompute();
    emit textChanged(m_current);
}

void TaxCategoryData::recompute()
{
    TSteuer* steuer = m_steuer ? taxObject() : nullptr;
    if (!steuer)
        return;
    steuer->Grunddaten().setDeltamodus(true);
    if (m_current && m_current->hasDelta()) {
        if (Variable* delta = steuer->getVar(m_current->deltaVariable, QString(), false)) {
            const bool zweiseitig = m_current->flags.isFlag(4) && !m_current->flags.isAnyFlag(1 | 2);
            // The two-sided scale is written with the opposite sign: a change of 500 goes in as
            // -500, while aenderung keeps 500.
            const double wert = zweiseitig ? -m_current->aenderung : m_current->aenderung;
            *delta = DatenTyp(EuroType(wert));
            steuer->Steuerberechnung();
            m_kategorien->updateAll(steuer, true);
        }
    }
    steuer->Grunddaten().setDeltamodus(false);
}

} // namespace KLT
