#pragma once
// What follows an assessment stored in a case (ElsterBDSListe_::append):
// the program shows it where the user looks for it (its assessment page).
#include <functional>

class DatenBase;

// Called with the case's root and the person (0 taxpayer, 1 spouse) after
// an entry was appended. None by default.
using ElsterBescheidStoredHook = std::function<void(DatenBase& caseRoot, int personIndex)>;
void kx_setElsterBescheidStoredHook(ElsterBescheidStoredHook hook);
