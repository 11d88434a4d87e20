#pragma once
// The GDPdU export's run: the writer that puts the table files, "index.xml"
// and the DTD (and, for the logbook, the field documentation) into
// "GDP_Export" below the chosen folder and locks the accounting's bookings,
// and the export command of the main window around the wizard.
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
// of today or later stays, and the lock never moves back. True when a new
// lock date was set.
bool gdpdu_lockBookings();

// The main window's command: export type 30 (accounting, ini key
// "LastGDPDir") or 46 (logbook, "LastFABUGDPDir"); any other type is an
// internal failure.
void gdpdu_exportToOtherPrograms(QWidget* window, int exportType, QuonIni& ini);

// The folder the wizard starts with: the remembered one when it exists,
// else the default save folder.
QString gdpdu_startFolder(const QString& remembered);
