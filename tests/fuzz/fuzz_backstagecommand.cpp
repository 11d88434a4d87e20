// Start-center command strings.
#include "fuzzsupport.h"

#include <mainapp/startcenterwindow/backstagecommand.h>

// Each input is parsed twice, with the flags (false, true) and then (true, false); the results are
// dropped, so only a crash shows.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    const QString command = QuonFuzz::text(data, size);
    for (const bool partner : {false, true}) {
        BackstageCommand c = BackstageCommand::parse(command, partner, !partner);
        (void)c;
    }
    return 0;
}
