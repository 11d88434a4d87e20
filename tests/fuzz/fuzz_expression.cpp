// Form expressions (kx_execute) on arbitrary text, deep nesting included
// (run with -max_len=1048576).
#include "fuzzsupport.h"

#include <platform/expressions/parserexpression.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    (void)kx_execute(QuonFuzz::text(data, size), nullptr);
    return 0;
}
