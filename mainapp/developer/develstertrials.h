#pragma once
// The developer's ELSTER trials (debugHistory 122 to 128): a sample objection
// with three placeholder reasons, an objection or annual tax data read from
// a JSON file, previewed, checked or sent (and then printed) through the
// ELSTER dialogs; and 150, the filing agent's two print form models.
#include <platform/elster/elsterapi.h>

#include <QList>
#include <QString>

namespace DevElsterTrials {

// The three placeholder reasons of the sample objection.
QList<ElsterAPI::BegruendungItem> musterBegruendungen();

// 122 preview, 123 send and print the sample objection.
void musterEinspruch(int id);
// 124 to 128: the JSON file's data, by the id's operation.
void ausJsonDatei(int id);
// 150: the filing agent's print form models; nothing without an agent.
void druckvorlagen();

// Registers 122 to 128 and 150 with DebugCommands (program start-up).
void registerAtStartup();

} // namespace DevElsterTrials
