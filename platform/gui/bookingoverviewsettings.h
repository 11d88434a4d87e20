#pragma once
// What the booking overview keeps of one opening for the next: the splitter
// sizes of its three pages.
#include <QList>

namespace KLT {

struct BookingOverviewSettings {
    QList<int> bookingsAndDocuments;
    QList<int> bookings;
    QList<int> documents;

    bool operator==(const BookingOverviewSettings& o) const
    {
        return bookingsAndDocuments == o.bookingsAndDocuments && bookings == o.bookings && documents == o.documents;
    }
};

} // namespace KLT
