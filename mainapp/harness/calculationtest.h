#pragma once
// The calculation rows of the regression runner (docs/formats.md, "Test
// command line"): "Calculation" writes and compares the computation's trees
// of the current or an earlier year, "CalcPlausi" compares the entry-check
// messages, "ELSTERKennziffern" computes the case once from its records and
// once from its ELSTER data set and compares the two; the checker rows hand
// the case to the platform's checkers. All work on the active case; results
// are log lines.
#include <QString>

namespace QuonCalcTest {

// The switches of the calculation test, read from the sub-mode and the
// run's sub-tests.
struct Switches {
    bool compare = false;
    bool prepare = false;
    bool details = false;
    bool vorjahr = false;
    bool vorVorjahr = false;
    bool fenko = false;
    bool rueck = false;
    bool elsterCheck = false;
    bool elsterSend = false;
    bool bescheidabholung = false;
    bool einspruch = false;
    bool createRef = false;
    static Switches read(const QString& subMode);
};

void calculation(const QString& subMode, const QString& caseFile);
void plausi(const QString& subMode, const QString& caseFile);
void elsterKennziffern(const QString& subMode, const QString& caseFile);

// The checker rows; each runs when its prefix (and condition) holds.
void gehalt(const QString& subMode, const QString& caseFile);
// "CalcEue": the accounting checker, then the profit check and the booking
// check of the accounts module.
void eue(const QString& caseFile);
// The six "EUR_Uebernahme_" rows, each with ".EUR" in the sub-mode.
void uebernahmen(const QString& subMode, const QString& caseFile);
// "CalcGef", only in program mode 8.
void gef(const QString& caseFile);
// "CsvImportTest": the CSV import checker over the CSV test folder.
void csvImport();

} // namespace QuonCalcTest
