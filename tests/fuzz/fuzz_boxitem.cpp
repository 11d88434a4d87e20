// Booking items from JSON (KLT::BoxItem::fromJSON).
#include "fuzzsupport.h"

#include <platform/core/boxitem.h>

// Parses the input as JSON text into a fresh list; success and refusal both pass, the result being
// ignored.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    QList<KLT::BoxItem> items;
    KLT::ImportBoxItemError error{};
    (void)KLT::BoxItem::fromJSON(QuonFuzz::text(data, size), items, error);
    return 0;
}
