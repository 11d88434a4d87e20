// Text macros (kx_replaceMacroText) on arbitrary text.
#include "fuzzsupport.h"

#include <platform/expressions/parserreplace.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    // A malformed macro is an error of the text, never an internal assertion.
    QuonFuzz::NoAssertion guard;
    bool changed = false;
    (void)kx_replaceMacroText(QuonFuzz::text(data, size), nullptr, &changed);
    return 0;
}
