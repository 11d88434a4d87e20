#pragma once
// The direct takeover run: turns the takeover source in the default slot
// into the new case of the program's tax year without a wizard (as it is,
// for the taxpayer alone, or by splitting a couple's case), sets the
// takeover status of the topics, records the takeover in the protocol and
// the file properties and hands over to the main window's follow-up slot.
// Every copy, split and delete is checked: on a failure the source is put
// back as it was, the user is told "Die Datenübernahme ist fehlgeschlagen."
// and no follow-up runs.
#include <platform/core/projektindex.h>

#include <QString>

// Copy mode of a run.
enum class DueCopyMode { Plain, OnePerson, Split };

// "due_<mode>_<year>(<kind>)".
QString dueProtocolText(int kind);
// The copy mode the marital situation of the source in the slot asks for.
DueCopyMode dueCopyMode(ProjektIndex slot);
// The run; true when the takeover was made.
bool doDatenuebernahme(const int& kind);

// Shared with the wizard's run.
namespace DueRun {
// The spouse's data deleted and the personal data set to one person.
bool singlePersonConversion(ProjektIndex slot);
// "FallSpeicherort" (location, or the one the properties hold when empty)
// and "FallDatenuebernahmeArt" of the active case's properties.
void writeTakeoverFileProperties(const QString& location, int kind);
// Takeover status of the second-level topics (not below "UEBER", "VORB", "START").
void setDueStatusAllTopics();
// Empty data the navigation generated for display go.
void releaseEmptyNaviData();
// Queues the main window's follow-up slot (outside test runs).
void queueFollowUp();
// Tells the user that the takeover failed.
void reportFailure();
// Step of the main progress bar when the run owns it.
class Progress
{
public:
    Progress(const QString& title, int steps);
    void step();
    bool owns() const { return m_owns; }
private:
    bool m_owns;
};
} // namespace DueRun
