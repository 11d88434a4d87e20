#pragma once
// Whether a return is complete for sending: the identification numbers,
// the tax number, and the account for a refund. Each missing item is one
// German line saying what is missing and where it is entered.
#include <platform/core/identifikator.h>
#include <platform/core/projektindex.h>

#include <QStringList>

#include <functional>

namespace ElsterVollstaendigkeit {

// The missing items of the slot's return for the persons of `besitzer`;
// empty when it may be sent.
QStringList fehlendeAngaben(ProjektIndex slot, BesitzerType besitzer);
// The lines as the check step shows them (HTML), empty when none is missing.
QString alsHtml(const QStringList& fehlend);

// Whether the return's computation ends in a refund; the program sets it at
// start-up (without it no account is asked for).
using ErstattungHook = std::function<bool(ProjektIndex slot)>;
void setErstattungHook(ErstattungHook hook);

// The values the user typed that the return's computation leaves aside,
// each with the page, the field, the value and why ("Nicht
// berücksichtigt"); the program sets the hook at start-up (without it the
// list is empty).
using NichtBeruecksichtigtHook = std::function<QStringList(ProjektIndex slot)>;
void setNichtBeruecksichtigtHook(NichtBeruecksichtigtHook hook);
QStringList nichtBeruecksichtigt(ProjektIndex slot);
// The list as the check step shows it (HTML), empty for none.
QString nichtBeruecksichtigtHtml(const QStringList& eintraege);

} // namespace ElsterVollstaendigkeit
