#pragma once
// The developer commands that take a case back to before its filing and
// assessment retrieval (debugHistory 68, 136 to 139): all filing lists with
// their documents, the assessments of this or last year, the sending
// service's data of both persons, and one person's sending-service data
// edited as JSON (the account's access data masked).
class kxQvkMainWindow;

namespace DevResets {

// 136.
void deleteAbgabelisten(kxQvkMainWindow& window);
// 137 (this year) and 139 (last year).
void deleteBescheide(kxQvkMainWindow& window, bool vorjahr);
// 138.
void resetABADaten();
// 68.
void editABADaten(kxQvkMainWindow& window);

// Registers the commands with DebugCommands and the views' refresh of the
// open case (program start-up).
void registerAll();

} // namespace DevResets
