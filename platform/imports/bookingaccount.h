#pragma once
// The bank account of imported bookings lives with the booking model.
#include <platform/core/bookingaccount.h>
