#pragma once
// The automatic retrieval of tax data after a case was loaded or taken
// over: from the retrieval service's status, the option "ElsterAbrufStart"
// and the day of the last decision ("LetztesGlimoraDatum" of the case) it
// follows whether a retrieval is due today or the user is reminded that the
// activation codes are missing; either at most once per case and day.
#include <QDate>

#include <functional>

namespace GlimoraAutomatic {

enum class Step { Nothing, Retrieve, Remind };

// status: 1 set up without activation, 2 set up and activated, other values
// nothing to do; start: the option's value; last: invalid when none stored.
// A due step stores today as the last day.
Step decide(int status, int start, const QDate& last, const QDate& today);

// The retrieval service's status (kxNimbraUtils::loadAbrufStatus): filled
// at start-up; 0 while none is set.
void setStatusSource(std::function<int()> source);
int loadAbrufStatus();

} // namespace GlimoraAutomatic
