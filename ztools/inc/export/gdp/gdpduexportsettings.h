#pragma once
// GDPDUExportSettings: the choices of one GDPdU export run — kind, the tables
// of that kind with their selection, two export-year slots and the target
// folder. The export command makes it, the wizard fills it, the writer and
// the table drivers only read it.
#include <QList>
#include <QString>
#include <QStringList>

struct GDPDUExportTable {
    int bit = 0;          // a single bit naming the table within its kind
    QString name;         // display name; for the logbook also its export name
    int selected = 0;     // 1: export it
    int info = 0;         // a number the wizard's list shows
};

struct GDPDUExportYear {
    int year = 0;         // 0: the slot holds no year
    int available = 0;    // 1 when year is not 0
    int selected = 0;     // 1: export it
};

class GDPDUExportSettings
{
public:
    enum Kind { KindNone = 0, KindEur = 1, KindFabu = 2 };
    // Bits of checkSelection.
    enum Check { CheckTables = 1, CheckYears = 2, CheckFolder = 4 };

    GDPDUExportSettings() = default;
    ~GDPDUExportSettings();
    GDPDUExportSettings(const GDPDUExportSettings&) = delete;
    GDPDUExportSettings& operator=(const GDPDUExportSettings&) = delete;

    // Appends the two year slots and, for kind 1 or 2 with a year, the
    // kind's tables (all unselected); 1 when the tables were appended.
    int init(int firstYear, int secondYear);
    // Every requested check passes; count receives the number of selected
    // tables when bit 1 is asked.
    bool checkSelection(int mask, int* count = nullptr) const;

    int kind = KindNone;
    QList<GDPDUExportTable*> tables;  // owned
    QList<GDPDUExportYear*> years;    // owned
    QString folder;
};

// The tax year of the open case's accounts as decimal text; answers 1.
int gdpdu_collectEurYears(QStringList& years);
// The years in which the logbook has trips, newest first, each once; answers
// the number appended.
int gdpdu_collectFabuYears(QStringList& years);
