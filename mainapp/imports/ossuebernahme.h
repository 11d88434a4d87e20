#pragma once
// The one-stop-shop declaration of a cash-basis case (records
// "Va_[M]\Va0050_{n}", one per line: year, quarter, member state, rate, base
// and tax): the lines of a quarter taken over from the cash book's sales
// taxable in another member state.
class KontoGlobal;
class Steuer;

namespace OssUebernahme {

extern const char* const RecordPath;  // "Va_[M]\Va0050_"
extern const char* const DialogPath;  // "VA[M]\VA0050"

// Writes the lines of the quarter (1 to 4) of the cash book's year into the
// declaration: that quarter's former lines go, the lines of other quarters
// stay in their order before the new ones. Answers the number of lines
// written; -1 without a case or a cash book (nothing changed).
int uebernehmen(Steuer* steuer, KontoGlobal* book, int quartal);

} // namespace OssUebernahme

// Asks the quarter, takes its lines over and tells the user what came;
// true when lines were taken over.
bool kx_uebernahmeFuerMOSSErklaerungGUI();
