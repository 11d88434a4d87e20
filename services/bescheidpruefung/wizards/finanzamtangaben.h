#pragma once
// The tax office's details as the user enters them for the case: its name
// where the case names none, its address, opening hours, ways of contact and
// post-office box. Asked from the objection step's office block and from the
// sample letters; kept with the case's file properties.
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

class QWidget;

namespace KLT {

// Asks for the office's details, filled in with what is known, and keeps
// them with the case; false when cancelled or no case is open.
bool editFinanzamtAngaben(QWidget* parent);

} // namespace KLT
