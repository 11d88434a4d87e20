// A sample-case configuration file.
#include "fuzzsupport.h"

#include <platform/core/samplecaseconfig.h>

// Parses the input as one configuration and aborts when a result that is not ok comes without a
// text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    const SampleCaseConfigReader::Result r = SampleCaseConfigReader::parse(QuonFuzz::bytes(data, size));
    if (!r.ok() && r.text.isEmpty())
        std::abort();
    return 0;
}
