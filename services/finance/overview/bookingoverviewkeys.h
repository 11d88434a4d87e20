#pragma once
// The booking overview's process-wide constants: the ids of the group
// entries at the top of the category tree, the category chosen last, and
// the names of the dynamic properties of the booking list's widgets.
#include <QString>

namespace KLT {

// Bookings no category was found for: open, for the user to judge; kept
// apart from those judged not relevant for the tax.
extern const QString GROUP_NOCH_ZU_PRUEFEN;          // "799995"
extern const QString GROUP_UNGEPRUEFTE_BELEGE;       // "799996"
extern const QString GROUP_ALLE_BUCHUNGEN;           // "799997"
extern const QString GROUP_NICHT_FUER_MEINE_STEUER;  // "799998"
extern const QString GROUP_FUER_MEINE_STEUER;        // "799999"

// The label of a group id; empty for any other id.
QString groupLabel(const QString& groupId);
bool isGroupId(const QString& id);

// The category chosen last in any navigation pane of the overview, for the
// running process only.
extern QString lastSelectedCategoryId;

extern const QString ACCORDION_RECYCLINGLIST_POSITION;
extern const QString BOOKING_ID;
extern const QString BOOKING_DATAPATH;
extern const QString BOOKING_CATEGORYID;
extern const QString MODELINDEX_DOCUMENTSLIST;
extern const QString DOCUMENT_DOCUMENTID;
extern const QString DOCUMENT_FILENAME;

} // namespace KLT
