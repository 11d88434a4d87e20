#pragma once
// The assistant functions about pre-filled data, the accounting and logbook
// modules, the business forms of the case, its banking and document box,
// and the installation (ids 40 to 43, 94 to 107, 121 to 131, 140, 141).
#include <steuer/assfunc.h>

// What the banking functions ask of the booking plug-in and the booking
// registry, which live above this library. The program fills them at
// start-up; unset, each count is 0.
struct AssiBankingHooks {
    // Visible CSV import accounts and online-banking accounts of the plug-in.
    int (*countCSVAccounts)(KLT::ZorvanePlugin* plugin) = nullptr;
    int (*countBookingAccounts)(KLT::ZorvanePlugin* plugin) = nullptr;
    // Active banking accounts and bookings of the registry.
    int (*countActiveAccounts)() = nullptr;
    int (*countBookings)() = nullptr;
};
AssiBankingHooks& assiBankingHooks();

// What getFabu answers while the case has no logbook: "0" (a number) for
// "ANZAHL", "FAHRER" and "FAHRTEN", an empty text of type 0 otherwise.
void fabuDefaultAnswer(const QString& key, QString& text, int& resultType);

namespace AssiModul {
// The body of one of these ids, null for the others.
AssiFunctionBody body(int id);
} // namespace AssiModul
