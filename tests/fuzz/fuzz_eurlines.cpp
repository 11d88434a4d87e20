// The exchange file of income-surplus lines (KLT::EurLines::read).
#include "fuzzsupport.h"

#include <platform/imports/eurlines.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    (void)KLT::EurLines::read(QByteArray(reinterpret_cast<const char*>(data), int(size)));
    return 0;
}
