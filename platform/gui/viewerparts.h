#pragma once
// What the form view, the form viewer and the viewers' registry share: the
// case a form page shows, its record, and the titles of pages and records.
#include <platform/core/identifikator.h>

#include <QString>

class DatenBase;
class Steuer;
struct kxRecordSchema;

namespace kxViewerParts {

// The column of a form view that holds the values.
constexpr int ValueColumn = 2;

// The active case; null while none is open.
Steuer* activeCase();
// The record a page names in the active case; null when it has none.
DatenBase* recordFor(const Identifikator& id);
// A schema title with the case's persons' macros expanded, as plain text.
QString schemaTitle(const kxRecordSchema* schemaEntry);
// The title a page shows: its own, else its record's path, else its number.
QString pageTitle(const Identifikator& id);

} // namespace kxViewerParts
