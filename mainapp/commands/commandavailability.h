#pragma once
// Which commands reach a function that is built in this program. The menu
// bar, toolbar 1 and the ribbon disable the entries of the others and say in
// their tooltip what is missing; the command dispatch answers them with the
// same table, so a menu can never offer what the dispatch cannot do.
#include <QString>
#include <QVector>
#include <QtGlobal>

class QWidget;

namespace CommandAvailability {

// How the dispatch meets a command of a function that is not built.
enum class Answer {
    AtOnce,  // the early handler answers 1 before any row runs
    InRow    // its row does its own first steps, then answers (notYetAvailable)
};

struct Unbuilt {
    quint16 first;
    quint16 last;
    const char* function;  // what the user misses, German ("Drucken und Abgabe")
    const char* step;      // the step named in the log
    Answer answer;
    const char* why;       // why it cannot be built here (for the developers)
};

// Every command whose function is not built yet.
const QVector<Unbuilt>& unbuiltTable();
// The row of the id; null when its function is built.
const Unbuilt* unbuilt(quint16 id);

// Help commands (1604-1606, 1683) need their help page to be installed.
bool isHelpCommand(quint16 id);
// Whether the page a help command opens is there.
bool helpPageExists(quint16 id);

// Whether a user may take the command now: built, and for help commands
// with the help page at hand.
bool isAvailable(quint16 id);
// What the user misses for an unavailable command; empty when available.
QString missingFunction(quint16 id);
// "Noch nicht verfügbar: <function>"; empty when available.
QString toolTip(quint16 id);

// Whether the early handler answers the id at once.
bool answersAtOnce(quint16 id);
// The dispatch's answer for a command whose function is not built: logs
// "<step> (<id>): noch nicht verfügbar" and answers 1 (taken, nothing done).
// Rows that may run without the user asking (update check, certificate
// retrieval) only log.
int notYetAvailable(quint16 id);
// The early handler's answer: the same, and the user is told which function
// is missing (a notice on parent).
int answerAtOnce(QWidget* parent, quint16 id);

// The version-notes page for a version "major.minor..."; empty when the
// version cannot be read.
QString versionNotesPage(const QString& applicationVersion);

} // namespace CommandAvailability
