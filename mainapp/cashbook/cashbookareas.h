#pragma once
// The jumps of the Bearbeiten menu into the areas of the accounting and the
// logbook: each command id sets the program's current area and opens the
// page of one dialog of that area. The reports' pages (monthly and
// quarterly overview) are reckoned from the cash book's bookings of the
// case's year as they are opened; the comparison with last year is made by
// its own assistant.
#include <QString>
#include <QVector>

class KontoGlobal;
class Steuer;

namespace CashBookAreas {

struct Jump {
    quint16 id;   // the command id
    int area;     // the area set (GlobalInst::SetAktuellerBereich)
    int dialog;   // the dialog id of the area's page
};
const QVector<Jump>& jumps();
// The jump of a command id; null when the id is none.
const Jump* jumpOf(int commandId);
// The dialog path of the page of a dialog id (the logbook's own pages
// included); empty for an unknown id.
QString dialogPath(int dialog);

// The record paths of the two overviews.
extern const char* const MonatsRecord;    // "Kont_[M]\Ausw003_"
extern const char* const QuartalsRecord;  // "Kont_[M]\Ausw004_"
// Fills the report record a page shows from the case's cash book; true
// when the page is one of the overviews and its record was filled.
bool fillReport(const QString& dialogPath, Steuer* steuer, KontoGlobal* book);

} // namespace CashBookAreas
