#pragma once
// The GDPdU export's run: the writer that puts the table files, "index.xml"
// and the DTD (and, for the logbook, the field documentation) into
// "GDP_Export" below the chosen folder, then locks the accounting's bookings when the user agrees,
// and the export command of the main window around the wizard.
#include <platform/core/zdate.h>

#include <QString>

class GDPDUExportSettings;
class QuonIni;
class QWidget;

// Writes the export of the filled settings; answers the number of table
// files written, 0 when none was or the run failed (gdpdu_runFailures
// then says why: no index, no DTD and no lock follow a failure).
int gdpdu_writeExport(GDPDUExportSettings* settings);

// After an accounting export: locks the bookings up to 31 December of the
// cash book's year when that day has passed, else up to today; a lock date
// of that day or later stays, the lock never moves back, and a cash book
// without a booking after its lock date is not locked. True when a new lock
// date was set.
bool gdpdu_lockBookings();
// The lock date gdpdu_lockBookings would set; badDate when it sets none.
zDate gdpdu_lockTarget();
// Asks the user whether to lock up to that date and locks on yes. Answers
// the sentence on the lock date the export's message shows.
QString gdpdu_askAndLock(QWidget* window);

// The main window's command: export type 30 (accounting, ini key
// "LastGDPDir") or 46 (logbook, "LastFABUGDPDir"); any other type is an
// internal failure.
void gdpdu_exportToOtherPrograms(QWidget* window, int exportType, QuonIni& ini);

// The folder the wizard starts with: the remembered one when it exists,
// else the default save folder.
QString gdpdu_startFolder(const QString& remembered);
