// The ELSTER XML import: the annual data export of an ELSTER program, plain
// or encrypted (the password "Kennwort"), as a file or as the clipboard's
// text, taken against the case's field table. The first byte picks the way.
#include "fuzzsupport.h"

#include <mainapp/imports/elsterxmlimport.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    const int year = (data[0] & 1) ? 2024 : 0;
    ElsterXmlImport::Result r;
    if (data[0] & 2) {
        r = ElsterXmlImport::readText(QuonFuzz::text(data + 1, size - 1), year);
    } else {
        const QString path = QuonFuzz::asFile(data + 1, size - 1);
        if (path.isEmpty())
            return 0;
        r = ElsterXmlImport::readFile(path, year, [] { return QStringLiteral("Kennwort"); });
    }
    // All or nothing: a refused export takes no value.
    if (!r.ok() && !r.values.isEmpty())
        std::abort();
    return 0;
}
