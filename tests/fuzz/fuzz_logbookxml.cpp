// The exchange file of a mobile logbook, as "Import aus einem mobilen
// Fahrtenbuch" reads it: checked whole before anything is taken.
#include "fuzzsupport.h"

#include <platform/logbook/fabuxml.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    FabuXml::Inhalt inhalt;
    QString error;
    const bool ok = FabuXml::parse(QuonFuzz::bytes(data, size), &inhalt, &error);
    // A refused file leaves nothing behind and says why.
    if (!ok && (!inhalt.fahrzeuge.isEmpty() || !inhalt.fahrer.isEmpty() || !inhalt.fahrten.isEmpty()
                || !inhalt.belege.isEmpty() || error.isEmpty()))
        std::abort();
    for (const FabuXml::Fahrzeug& f : inhalt.fahrzeuge)
        (void)FabuXml::plateKey(f.daten.kennzeichen);
    return 0;
}
