#pragma once
// Program modes and editions: which mode is current, its shown name, its
// tax year and its switches; the modes a run offers; the built-in database
// slots. kxQuonApplication::setupProgramMode runs exactly one set-up.
#include <QString>
#include <QVector>
#include <QtGlobal>

namespace QuonModes {

struct ModeRow {
    quint32 mode;
    QString name;         // %1: the name year
    QString siblingName;  // the name in the sibling product; empty: the same
    int nameYear;         // 0: the name has no year
    int taxYear;
    int allowanceKind;    // WelcherFreibetrag; NoAllowance: not set
    bool unternehmerAndBusiness;
    bool dlgFrameWithoutStatusbar;
};
constexpr int NoAllowance = -100;

struct DbRow {
    int slot;
    QString file;
    QString connection;
};

// One row per mode with its own set-up.
const QVector<ModeRow>& modeTable();
// Built-in database slots 0 to 25; rows without a file set empty names.
const QVector<DbRow>& databaseTable();
// The modes the default set-up makes available, in order (1024 in test runs only).
QVector<quint32> availableModesInOrder(bool testRun);

// The dispatch by the restart mode; leaves the restart mode at 0.
void setupProgramMode();
// Shared first step of every set-up.
void setupBase();
// The set-up of a mode table row; false when the mode has no row.
bool setupMode(quint32 mode);
// Modes 0x80000 and 0x100000; another mode is an internal error (logged).
void setupClientManagement(quint32 mode);
// The tax year a mode holds: its row's, the client-management modules'
// own; 0 for a mode the program does not set up.
int taxYearOf(quint32 mode);
// Restart mode 0 or any value without a row.
void setupDefault();

} // namespace QuonModes
