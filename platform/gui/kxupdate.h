#pragma once
// The program-update service over a local update folder (option
// "UpdateOrdner" of section "Private"). Each update is described by an
// information file in that folder (docs/formats.md, "Update information
// file"); its name comes from the main window (fillUpdateInfo). A newer
// version is offered only when its package lies in the folder and its
// SHA-256 matches the information file; the package is then handed to the
// desktop, which installs it. The program never runs a file itself.
#include <QList>
#include <QString>

class QWidget;

struct kxUpdateInfo {
    enum Kind { Programm = 1, Elster = 2 };
    int kind = Programm;
    QString infoFile;   // named by the main window
    // Set by the update check: the information file was read (first), it
    // offers a version newer than the running one (second), and that update
    // brings a new ELSTER component as well (third; "Elster=1" in the file).
    quint8 gelesen = 0;
    quint8 neuer = 0;
    quint8 mitElster = 0;
    // Read from the information file.
    QString version;
    QString paket;      // file name of the package in the update folder
    QString sha256;     // hex
    QString hinweise;   // release notes (plain text)
};

namespace kxUpdate {

QString folder();
// The records of the kinds (bit 0 program, bit 1 ELSTER) with their
// information files named by the main window.
QList<kxUpdateInfo> records(int kinds);
// Reads the record's information file from the folder; false with the
// reason (German).
bool read(const QString& folder, kxUpdateInfo& record, QString* why);
// <0, 0, >0 as version a is older, equal, newer than b ("19.2.1").
int compareVersions(const QString& a, const QString& b);
// The package's full path when it lies in the folder and its SHA-256
// matches; empty with the reason otherwise.
QString verifiedPackage(const QString& folder, const kxUpdateInfo& record, QString* why);
// The newest readable program update newer than the running version; false
// when there is none (why says when something could not be read).
bool newestProgramUpdate(kxUpdateInfo& out, QString* why);

// The update of the main window (kxCommonMainWindow::UpdateMyself): shows
// the notes of the newest verified update and, when the user agrees, hands
// its package to the desktop. Answers 1 when the package was handed over.
// afterUpdate(0) runs before the package is handed over; afterwards the
// hand-over is noted, and the next start asks takeHandedOver (once true)
// to let the main window record the state after the update (afterUpdate(1)).
int installOffered(QWidget* parent, unsigned flags);
bool takeHandedOver();

} // namespace kxUpdate
