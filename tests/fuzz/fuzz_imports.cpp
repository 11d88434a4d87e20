// What other programs hand over: the reading service's results (JSON), the
// annual data export of the tax office's form program (XML). The first byte
// picks the reader.
#include "fuzzsupport.h"

#include <platform/elster/jahressteuerdata.h>
#include <platform/imports/velmo.h>

using namespace KltImport;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    const QString text = QuonFuzz::text(data + 1, size - 1);
    switch (data[0] % 3) {
    case 0:
    case 1: {
        VelmoImportHeader header;
        ElsterFeldTable table;
        (void)Velmo::import(text, data[0] % 3, header, table);
        break;
    }
    default: {
        QString error;
        const ElsterAPI::JahressteuerData d = ElsterAPI::JahressteuerData::fromXML(text, &error);
        (void)d.toXML();
        break;
    }
    }
    return 0;
}
