#pragma once
// The tax year the program holds in each of its modes: every mode has its
// own (the income-tax return of one year, the cash book and the advance
// returns of another). The program sets the table at start-up.
#include <QtGlobal>

#include <functional>

namespace ModeYears {

using Table = std::function<int(quint32 mode)>;
void setTable(Table table);
// The year of the mode; without a table, or for a mode it does not name,
// the running tax year.
int of(quint32 mode);

} // namespace ModeYears
