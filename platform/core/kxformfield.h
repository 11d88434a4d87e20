#pragma once
#include <limits>
// What a form view needs to know about a record and its fields: the type,
// label and help of each field, the form and navigation node that show the
// record, and how it repeats. The form set (platform/forms) describes its
// records with these and hands them to the views through a hook filled at
// start-up; without one a view lists a record's variables read-only.
//
// kxFieldCheck reads what a user typed into a field of a given type: German
// amounts ("1.234,56", at most two decimals), dates "dd.MM.yyyy", whole and
// decimal numbers, choices of the field, yes/no, IBAN (mod 97) and the tax
// identification number (check digit). A rejected input answers a German
// message and no value.
#include <platform/core/datentyp.h>

#include <QList>
#include <QString>

#include <functional>

class DatenBase;

enum class kxFieldType { Text, Amount, Date, Integer, Number, Choice, YesNo, Iban, TaxId, TaxNumber, Bic };

struct kxFieldChoice {
    QString value;  // what the case stores (a number for numeric choices)
    QString text;   // what the user sees
};

struct kxFieldSchema {
    QString name;
    kxFieldType type = kxFieldType::Text;
    QString label;
    QString help;
    QList<kxFieldChoice> choices;
    int decimals = 0;  // Number: places after the comma
    // Integer: the smallest and largest value a user may enter.
    int minimum = std::numeric_limits<int>::min();
    int maximum = std::numeric_limits<int>::max();
    // TaxNumber: the field of the same record that holds the state whose
    // format the tax number must have; empty: any state's format.
    QString stateField;
    // Amount: the amount field of the same record this one cannot exceed
    // (a social-insurance share or a tax withheld and the gross wage).
    QString notAbove;
    // Where the form page shows it: the section of the paper form, its line
    // there ("31") and the unit beside the input ("EUR", "km", "Tage").
    QString section;
    QString line;
    QString unit;
    // A field of the same record that once held the same thing: its value is
    // shown while this field has none of its own (the taxpayer's own tax
    // office of older cases beside the couple's).
    QString shownFrom;
};

// How a record repeats below its parent.
enum class kxRepeat {
    None,
    Instance,  // numbered "{n}" from 1 (children)
    Index,     // indexed "[n]" from 0, the first one without index (employers, accounts)
};

struct kxRecordSchema {
    QString path;       // data path of the record kind, without instance or index
    QString className;  // record class of the form set
    QString title;      // German title of the form
    int formNr = 0;     // form number the view controller opens, 0 for none
    QString node;       // navigation node that shows the record
    QString theme;      // theme key of its topic, empty for the general data
    kxRepeat repeat = kxRepeat::None;
    QString repeatLabel;  // "Kind", "Arbeitgeber", "Konto"
    QList<kxFieldSchema> fields;
    // Written by the program (the computation's sheet): its fields only name
    // and format what it shows, nobody types into it.
    bool computed = false;

    const kxFieldSchema* field(const QString& name) const;
    bool editable() const { return !fields.isEmpty() && !computed; }
};

namespace kxFieldCheck {

struct Result {
    bool ok = false;
    DatenTyp value;  // null for an empty input (the field is cleared)
    QString error;   // German message when not ok
};

// Reads the user's text for the field; an empty text clears the field.
// `state` (1 to 16, 0 for none) is the state a tax number must fit.
Result parse(const kxFieldSchema& field, const QString& text, int state = 0);
// The stored value as the view shows it (and parse reads it back).
QString format(const kxFieldSchema& field, const DatenTyp& value);
// The same for a form page and a printout: amounts with thousands
// separators ("45.000,00"), an IBAN in groups of four; parse reads both back.
QString formatDisplay(const kxFieldSchema& field, const DatenTyp& value);
// Whether an amount goes beyond the field its `notAbove` names in the same
// record (`record`, the case's data of the record `schema` describes): the
// German reason with both figures, else empty. An empty bound limits nothing.
QString aboveBound(const kxRecordSchema& schema, const kxFieldSchema& field, const DatenTyp& value,
                   const DatenBase* record);
// The same with the bound's field and value at hand (an import's own values).
QString aboveBound(const kxFieldSchema& field, const DatenTyp& value, const kxFieldSchema& bound,
                   const DatenTyp& boundValue);
// A value that comes from elsewhere (an import, a takeover) checked as if
// typed: its type and range; the value as parse reads it back.
Result check(const kxFieldSchema& field, const DatenTyp& value);
// Whether the field has a range (min, max) or a bound (notAbove).
bool hasLimits(const kxFieldSchema& field);
// A value a record holds (from a file, an import or a takeover) outside its
// field's range or beyond its bound: the German reason, else empty.
QString outsideLimits(const kxRecordSchema& schema, const kxFieldSchema& field, const DatenTyp& value,
                      const DatenBase* record);
// The same for what a record already holds: one reason per field outside its
// range or beyond its bound.
QStringList boundsExceeded(const kxRecordSchema& schema, const DatenBase* record);
// The unit a form page shows beside the field: its own, else "EUR" for amounts.
QString unitOf(const kxFieldSchema& field);

// A BIC of 8 or 11 characters: bank, country, place and branch (ISO 9362).
bool isValidBic(const QString& bic);
// The tax number's format in the state (1 to 16) as written on the tax
// office's letters, "FFF/BBB/UUUUP": F office, B district, U number, P check
// digit; empty for another number.
QString taxNumberFormat(int state);
// The same number's 13-digit ELSTER form in the state, "9FFF0BBBUUUUP": the
// state's four-digit office number (fixed digits where all the state's
// offices share them), a 0, district, number and check digit. A field of
// type TaxNumber takes it as well. Both forms come from
// resources/steuernummern/laender.json.
QString elsterTaxNumberFormat(int state);
// Whether the text is a tax number in the state's format (blanks and
// slashes as the state writes them or left out); state 0: in any state's.
bool isValidTaxNumber(const QString& text, int state);
bool isValidTaxId(const QString& digits);
// The check digit of the first ten digits of a tax identification number
// (ISO 7064 MOD 11,10).
int taxIdCheckDigit(const QString& firstTen);

} // namespace kxFieldCheck

namespace kxFormSchemas {
// The description of the record at a data path (instance numbers and
// indexes of repeated records ignored), null when the form set has none.
using RecordSchemaHook = std::function<const kxRecordSchema*(const QString& recordPath)>;
void setRecordSchemaHook(RecordSchemaHook hook);
const kxRecordSchema* schemaFor(const QString& recordPath);

// Told after a form view changed a value or a repeated record of the case
// (the record's path): the program recomputes and updates its views.
using ChangeHook = std::function<void(const QString& recordPath)>;
void setChangeHook(ChangeHook hook);
void notifyChanged(const QString& recordPath);
} // namespace kxFormSchemas
