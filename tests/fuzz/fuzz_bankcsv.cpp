// A bank's CSV export: decoding, rows, the booking table and the keys.
#include "fuzzsupport.h"

#include <platform/imports/bankcsvreader.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    const KLT::BankCsvResult r = KLT::BankCsvReader::read(QuonFuzz::bytes(data, size));
    for (const KLT::CsvBooking& b : r.bookings) {
        (void)b.getPerson();
        (void)b.getIBAN();
        (void)b.getPurpose();
    }
    (void)r.boxItems();
    return 0;
}
