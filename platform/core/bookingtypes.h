#pragma once
// The vocabulary of the booking plug-in besides the box item: tax categories
// as a tree, the form data paths a category feeds, the cloud user account,
// and the selectors of the counting and reading operations.
#include <platform/core/boxitem.h>

#include <QString>
#include <QVector>

namespace KLT {

// A bank booking of the online banking service travels as a box item of type 1.
using Booking = BoxItem;
// The id of a cloud user account.
using UserGlobalId = QString;

struct BookingTaxCategory {
    QString id;
    QString name;
    QVector<BookingTaxCategory> subCategories;
};

// One place of the input forms that a tax category feeds: the form (dialog)
// and the data path of the field below the case root.
struct BookingPathFragments {
    QString dialog;
    QString datapath;
    QString title;
    QString owner;  // whose page it is, where the form is a person's (a child's given name)
};

// Which items a count looks at: all, or only those of the visible accounts.
enum BoxItemSearchType { BoxItemSearchAll = 0, BoxItemSearchActiveAccounts = 1 };
// Which items by use: all, only assigned (used for the return), only not assigned.
enum BoxItemAssignType { BoxItemAssignAll = 0, BoxItemAssigned = 1, BoxItemUnassigned = 2 };

} // namespace KLT
