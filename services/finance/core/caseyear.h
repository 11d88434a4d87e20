#pragma once
// Only bookings of the open case's tax year are taken into it, whichever
// way they come (a bank file, online banking, the document box): the
// booking plug-in keeps the others out of every store and counts them.
// Receipts (dated by their upload) and bookings without a date stay.
#include <platform/core/boxitem.h>

#include <QList>
#include <QString>

namespace KLT {
namespace CaseYear {

// The tax year of the open case; 0 without a case.
int ofOpenCase();
// Whether the item may go into a case of `year` (any item when year is 0).
bool fits(const BoxItem& item, int year);
// The same for a booking of that date (invalid: no date).
bool fits(const QDate& bookingDate, int year);
// The items that fit `year`; keptOut counts the others.
QList<BoxItem> filter(const QList<BoxItem>& items, int year, int& keptOut);
// German, for the user: how many were kept out and why; empty for none.
QString keptOutText(int keptOut, int year);

// Of the plug-in's last store: the bookings it kept out, and the text to tell.
void noteLastStore(int keptOut, int year);
int lastKeptOut();
QString lastKeptOutText();

} // namespace CaseYear
} // namespace KLT
