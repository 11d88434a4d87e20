#pragma once
// The logbook's pages in the form set: vehicles, trips, the cost list,
// places and routes, drivers. The logbook database stays the source; its
// rows are shown as read-only records of the case below "Fabu_[M]", one
// instance per row ("Fabu_[M]\Fzg0001_{2}": the second vehicle), written
// again from the database whenever a page of the logbook is opened.
#include <QString>

class FabuGlobal;
class Steuer;

namespace FabuSeiten {

// The page of a dialog id of the logbook's area (0x3610 vehicles, 0x3620
// trips, 0x3630 costs, 0x3640 places and routes, 0x3650 drivers); empty for
// any other id.
QString dialogPath(int dialogId);

// Writes the logbook's rows into the case's records (the former rows go);
// answers the number of rows written, -1 without a case.
int fuellen(Steuer* steuer, FabuGlobal* fabu);

} // namespace FabuSeiten
