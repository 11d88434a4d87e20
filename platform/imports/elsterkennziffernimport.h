#pragma once
// Writes the code-number fields of a Velmo result into a case, by the ELSTER
// field table (number -> record and field): texts, whole numbers, dates and
// amounts as each field holds them; repetitions go to further records of the
// same kind.
#include "velmo.h"

#include <platform/core/projektindex.h>

#include <QString>

namespace KltImport {

namespace ElsterKennziffernImport {
enum Typ {
    Ersetzen = 0,   // the fields given replace the case's values
    Ergaenzen = 1,  // only empty fields of the case are filled
};
// otherYear: the data are of another year, so only the personal data and
// the children are taken, no amounts. False (nothing written, the reason in
// *error) when no case is open, a key names no field of the table or a
// value cannot be read as its field's kind.
bool import(const ElsterFeldTable& table, bool otherYear, int typ, ProjektIndex caseIndex = ProjektIndex::activeIndex(),
            QString* error = nullptr);
} // namespace ElsterKennziffernImport

} // namespace KltImport
