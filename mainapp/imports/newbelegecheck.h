#pragma once
// Asks the tax office whether it holds certificates for the taxpayer that
// the open case does not have yet: the chosen ELSTER certificate with its
// PIN, a retrieval of the year, the new ones kept in the case as retrieved
// (not taken over) and offered for the takeover.
class QWidget;

namespace NewBelegeCheck {

// Always answers 1 (the command is taken); what happened is told in German.
int run(QWidget* parent);

} // namespace NewBelegeCheck
