// A case file with its booking table: the bookings are read into packed rows
// (Buchung records of the right shape) or stay records; every row made back
// into its record holds what the file held, and the table's sums (JSON in
// the case) are read.
#include "fuzzsupport.h"

#include <platform/casefile/casefile.h>
#include <platform/imports/bookingrows.h>
#include <platform/imports/sks0001.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QuonFuzz::ensureApp();
    QuonFuzz::NoAssertion guard;
    const QString path = QuonFuzz::asFile(data, size);
    if (path.isEmpty())
        return 0;
    const CaseFile::LoadResult r = CaseFile::readCase(path);
    if (!r.steuer)
        return 0;
    const DatenBase* table = r.steuer->findDB(Sks0001_::Path);
    BookingRows* rows = table ? BookingTable::rowsOf(table) : nullptr;
    if (rows) {
        BookingRows copy;
        for (int i = 0; i < rows->count(); ++i) {
            BookingRows::Values v;
            rows->values(i, v);
            const std::unique_ptr<Varlist> record = rows->make(i);
            // A row made into its record is packed again as the same row.
            if (!record || !copy.absorb(*record))
                std::abort();
            BookingRows::Values again;
            copy.values(copy.count() - 1, again);
            for (int f = 0; f < BookingRows::FieldCount; ++f)
                if (v[f].isNull() != again[f].isNull() || v[f].toQString() != again[f].toQString())
                    std::abort();
        }
        if (rows->count() > 0)
            (void)rows->setText(0, BookingRows::Kategorie, QStringLiteral("Miete"));
    }
    Sks0001_ sks(r.steuer.get());
    (void)sks.bookedLines();
    (void)sks.bookings();
    (void)sks.count();
    return 0;
}
