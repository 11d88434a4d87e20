// The header reader (start center, open dialog) on arbitrary bytes (kept in a file, as it reads one).
#include "fuzzsupport.h"

#include <platform/casefile/casefile.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    const QString path = QuonFuzz::asFile(data, size);
    if (path.isEmpty())
        return 0;
    CaseFile::HeaderResult r = CaseFile::readHeader(path);
    (void)r;
    return 0;
}
