#pragma once
// The form import of other programs' exports (docs/formats.md, "Form import
// file"): values addressed by record and field of the form set, each kind
// of import limited to the pages its source fills. Reading checks every
// value against its field; writing is all or nothing.
#include <platform/core/datentyp.h>
#include <platform/core/projektindex.h>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace KltImport {

namespace FormularImport {

// The kinds of import and the "art" their files carry.
enum Art {
    Vermieter = 7,   // landlord product: rentals ("Vermietung")
    Buero = 8,       // office products: business, wages, farming ("Buero")
    Minijob = 40,    // add-on module "Minijobs im Privathaushalt" ("Minijob")
    Zuzahlung = 41,  // add-on module "Zuzahlungsbefreiung Krankenkasse" ("Zuzahlung")
};
QString artName(int art);

struct Wert {
    QString record;     // data path of the record ("V_[M]\V0000_\V0001_[1]")
    QString field;
    DatenTyp value;
    QString text;       // the value as the form page shows it
    QString label;      // the field's label on its page
    QString pageTitle;  // the title of its page
    bool newRecord = false;  // an instance of a repeated record the case does not hold yet
};

struct Ergebnis {
    QList<Wert> werte;
    QString error;  // German, for the user; empty on success
    bool ok() const { return error.isEmpty(); }
};

// Reads the file's values for an import of that kind (Art) against the
// case: records of a repeated kind that hold equal values already, and
// values a single record holds already, are left out, so a file read twice
// adds nothing.
Ergebnis read(const QByteArray& xml, int art, ProjektIndex caseIndex = ProjektIndex::activeIndex());
Ergebnis readFile(const QString& path, int art, ProjektIndex caseIndex = ProjektIndex::activeIndex());

// The values that would replace another value of the case: "page: label:
// old -> new", one a line.
QStringList replacements(const Ergebnis& read, ProjektIndex caseIndex = ProjektIndex::activeIndex());

// Writes the values into the case; false (nothing written, the reason in
// *error) when no case is open or a record cannot be made.
bool write(const Ergebnis& read, ProjektIndex caseIndex = ProjektIndex::activeIndex(), QString* error = nullptr);

} // namespace FormularImport

} // namespace KltImport
