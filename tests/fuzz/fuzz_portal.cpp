// The association portal's answer: its member records.
#include "fuzzsupport.h"

#include <steuer/yrmwebportal/yrmwebportal.h>

// Takes the input as text, parses it into member records and asks each record for its values, so
// conversion runs too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    for (const KLT_YrmWebPortalMitglied& m : KLT_YrmWebPortal::readMitglieder(QuonFuzz::text(data, size)))
        (void)m.werte();
    return 0;
}
