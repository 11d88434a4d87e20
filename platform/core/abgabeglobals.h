#pragma once
// The filing deadline of an income-tax return and the reasons why it must
// be filed, worked out from the case's records by the law of its tax year.
//
// Deadline (§149 AO):
//  - from the tax year 2018: 31 July of the following year (§149(2)); with a
//    tax advisor the last day of February of the second following year
//    (§149(3)); before 2018: 31 May and 31 December of the following year;
//  - the extensions of Art. 97 §36(3) EGAO for the years 2019 to 2024;
//  - a deadline on a Saturday, Sunday or public holiday of the tax office's
//    state ends on the next working day (§108(3) AO).
// Without a duty to file, the return may still be handed in until the
// assessment period ends: four years after the tax year (§169(2) Nr. 2 AO,
// §46(2) Nr. 8 EStG).
//
// Duty to file (mandatory assessment): for employees the reasons of §46(2)
// EStG that the records show (other income above 410 €, several employers
// or tax class VI, tax class V or VI of a spouse assessed jointly, an
// allowance registered for wage tax above the wage limit); without wages
// income above the basic allowance (§25(3) EStG, §56 EStDV); profit income
// always (§25(3) EStG), and it must be filed electronically (§25(4) EStG).
//
// Every function answers for the active case; without an open case there
// are no deadline values and no reasons.
#include <platform/core/projektindex.h>

#include <QDate>
#include <QString>
#include <QStringList>

namespace KLT {

class AbgabeGlobals
{
public:
    enum AbgabefristTextLocation {
        Vorbereiten = 0,  // while the return is prepared
        Abgeben = 1,      // while it is filed
    };

    // The deadline values of the active case: whether the filing is
    // mandatory and why, whether a tax advisor takes part (the longer
    // deadline), the deadline, and whether it passed (today through the
    // clock seam). False, with every value cleared, without an open
    // income-tax case.
    static bool getAbgabefristSteuerwerte(bool& pflichtveranlagung, QStringList& gruende, bool& beraten,
                                          QDate& frist, bool& abgelaufen);
    // Whether the deadline text is shown: while preparing only for a
    // mandatory filing, while filing whenever deadline values exist.
    static bool showAbgabefristText(AbgabefristTextLocation location);
    // Title and HTML text of the deadline for the location; false (both
    // empty) without deadline values.
    static bool getAbgabefristText(AbgabefristTextLocation location, QString& title, QString& text);
    // The reasons of the duty to file as an HTML list; false (text empty)
    // when there are none.
    static bool getPflichtveranlagungGruende(QString& text);

    // The filing deadline of a tax year; `beraten` chooses the advisor's
    // deadline, the state (numbered as the form set numbers them, 0 none)
    // its public holidays.
    static QDate abgabefrist(int steuerjahr, bool beraten, int bundesland = 0);
    // The last day a voluntary return may be handed in.
    static QDate antragsfrist(int steuerjahr);
    // The next working day from `date` on (§108(3) AO).
    static QDate naechsterWerktag(const QDate& date, int bundesland);

    // The reasons of the duty to file for a case, one text each; empty for
    // none (and for an empty slot).
    static QStringList pflichtveranlagungGruende(ProjektIndex index);
    // Whether the case holds profit income (business, self-employment,
    // agriculture and forestry, or a cash-basis accounting), so that the
    // return must be filed electronically and authenticated (§25(4) EStG,
    // §87a(6) AO) for that person (1 taxpayer, 2 spouse, 3 either).
    static bool hatGewinneinkuenfte(ProjektIndex index, BesitzerType besitzer);
    // Whether a tax advisor takes part in the case's return.
    static bool istBeraten(ProjektIndex index);

    // Whether the tax office will want receipts for the person's return
    // (1 taxpayer, 2 spouse, 3 or 0 either): donations above the limit of
    // the simplified proof (§50(4) EStDV, see spendenNachweisgrenze; the
    // records keep only the year's total, so the total is compared), a
    // degree of disability of the person or of a child (the certificate of
    // §65 EStDV), or extraordinary burdens (proof of §64 EStDV). The
    // donation and burden records are kept for the couple and count for
    // every person.
    static bool belegeNotwendig(ProjektIndex index, BesitzerType besitzer);
    // The receipts themselves, each as the user reads it on the submission's
    // checklist; empty where none is wanted.
    static QStringList belege(ProjektIndex index, BesitzerType besitzer);
    // The amount up to which a donation is proved by the bank statement:
    // 300 € for donations from 2020 on, 200 € before.
    static double spendenNachweisgrenze(int steuerjahr);
    // Whether a signed paper form must go with the return, whatever way it
    // is filed: the power of attorney to receive the assessment
    // (Empfangsvollmacht), signed by the person who gives it to the advisor
    // (the record's participation flag of that person).
    static bool formularAnlagenNotwendig(ProjektIndex index, BesitzerType besitzer);
    // Whether the simplified return for employees (ESt 1 V) can be used: an
    // income-tax case with wages and no income of another kind (pensions,
    // capital income, business, self-employment, agriculture and forestry,
    // a plant, a separate determination) for anyone it covers.
    static bool est1vMoeglich(ProjektIndex index);
};

} // namespace KLT
