// The recent-files list as it is stored in the options.
#include "fuzzsupport.h"

#include <platform/casefile/kltdateixml.h>
#include <platform/core/optionsglobal.h>

// Puts the input in place as the LastFilesList option, then makes the shared store reload, which
// has to come after it, and looks every entry up again by its own path hash.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QuonFuzz::text(data, size)),
                                                   QStringLiteral("LastFilesList"), QString());
    kltDateiXml* store = kltDateiXml::instance();
    store->reload();
    (void)store->lastError();
    for (const kltDateiXmlEntry& e : store->getEntries(0))
        (void)store->getEntryByFilepathHash(e.getFilePathHash());
    return 0;
}
