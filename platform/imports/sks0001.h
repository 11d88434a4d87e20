#pragma once
// The booking table of a case: "Ad_[M]\Sks0001_", booking n in the record
// "Buchung{n}" below it (from 1), with the variables Id, Quelle, Konto,
// Datum, Betrag, Gegenpartei, IBAN, Verwendungszweck and Kategorie
// (docs/formats.md, "Booking table"); in memory the table keeps them as
// packed rows where it can (bookingrows.h).
#include <platform/core/bookingtypes.h>
#include <platform/core/boxitem.h>
#include <platform/imports/bookingaccount.h>
#include <platform/imports/bookingrows.h>

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QVector>

#include <functional>
#include <vector>

class DatenBase;

class Sks0001_
{
public:
    static const QString Path;  // "Ad_[M]\Sks0001_"

    // The table of the case whose root is given.
    explicit Sks0001_(DatenBase* caseRoot) : m_root(caseRoot) {}

    // The bookings of the table, in their order.
    QList<KLT::BoxItem> bookings() const;
    int count() const;
    // The bookings of any source but `source`, imported ones and then the
    // cloud account's: what a booking of that source may repeat. An import
    // of a file compares with these and makes no item of the many bookings
    // of its own kind.
    QList<KLT::BoxItem> bookingsNotFrom(KLT::BookingSource source) const;

    // Stores the bookings of one account. A booking there already, from
    // any way in (a file of any format, the online service), is known again
    // (KLT::BookingMatcher: account, day, amount, purpose, the counterpart
    // where both have one) and completed instead of added; each booking
    // there is paired once, so a file read again or an overlapping export
    // adds none, while two equal bookings of one file both stay.
    //   first:  bookings handed in;
    //   second: bookings added;
    //   third:  bookings already there whose missing category ("0") the
    //           import filled in.
    // An invalid booking stores nothing and answers ImportBoxItemInvalidItem;
    // nothing new answers ImportBoxItemNothingChanged. New bookings mark the
    // case as needing a save.
    // added, when given, gets per booking handed in whether it was added.
    KLT::ImportBoxItemError setBookingsFromCSV(const KLT::BookingAccount& account,
                                               const QList<KLT::BoxItem>& bookings, int& first, int& second,
                                               int& third, std::vector<bool>* added = nullptr);

    // Bookings handed to the table one at a time, as a bank file's reading
    // gives them: the table reads each one's validity, day and amount before
    // it asks for the first item, then for each item once, in order, when it
    // compares or stores it (a source may give a booking back once its item
    // is made); an import of many bookings never holds them all as items
    // beside the table's rows.
    class Incoming
    {
    public:
        virtual ~Incoming() = default;
        virtual int count() const = 0;
        // An item with an id, of type booking, with a valid date.
        virtual bool valid(int i) const = 0;
        virtual QDate date(int i) const = 0;
        virtual qint64 cents(int i) const = 0;
        virtual KLT::BoxItem item(int i) = 0;
        // Told of each booking once the table has compared it: whether it was added.
        virtual void taken(int i, const KLT::BoxItem& item, bool added)
        {
            Q_UNUSED(i);
            Q_UNUSED(item);
            Q_UNUSED(added);
        }
    };
    // The same store over such bookings.
    KLT::ImportBoxItemError setBookingsFromCSV(const KLT::BookingAccount& account, Incoming& bookings, int& first,
                                               int& second, int& third, std::vector<bool>* added = nullptr);

    // ---- box items of the cloud account, visible accounts, thumbnails
    // (sks0001items.cpp; docs/formats.md, "Booking table").

    // Every box item of the table: the imported bookings, then the items
    // of the cloud account, in their order; type 0 all, 1 bookings, 2 receipts.
    QList<KLT::BoxItem> boxItems(KLT::BoxItem::Type type = KLT::BoxItem::TypeAll) const;
    // The items of the cloud account alone, in their order.
    QList<KLT::BoxItem> cloudItems(KLT::BoxItem::Type type = KLT::BoxItem::TypeAll) const;
    // Takes the cloud account's items of a kind (0 both) and records the
    // account for the kind. c1 items handed in, c2 new, c3 changed (and,
    // with removeMissing, items of the kind the list no longer holds,
    // which are removed). A list with an invalid item or one of another
    // kind stores nothing (InvalidItem); an empty list answers NoItems;
    // nothing new NothingChanged. The case's own use of an item (assigned,
    // data paths, checked) stays when the cloud sends it again.
    KLT::ImportBoxItemError setBoxItems(const KLT::UserGlobalId& account, const QString& accountName,
                                        KLT::BoxItem::Type type, const QList<KLT::BoxItem>& items, int& c1,
                                        int& c2, int& c3, bool removeMissing);
    // Online bookings of one source (a box item list of type 1, kept).
    KLT::ImportBoxItemError setBookings(const QList<KLT::BoxItem>& bookings, const QString& source, int& c1,
                                        int& c2, int& c3);
    // Category, use, data paths and checked mark of the stored items with
    // these ids; count the items changed; true when there was one. A
    // booking in a form line that gets another category moves to the first
    // line of the new category (or out of the form when it feeds none),
    // and both lines follow.
    bool updateBoxItems(const QList<KLT::BoxItem>& items, int& count);
    bool deleteBoxItems(const QList<KLT::BoxItem>& items, int& count);
    // The cloud items of a kind (0 both) with their thumbnails; the
    // imported bookings stay.
    bool deleteAllDokaloDocuments(KLT::BoxItem::Type type, int& count);
    // Items that feed a form: one of their data paths lies in the record
    // path dialog.
    QList<KLT::BoxItem> boxItemsForDialog(const QString& dialog, KLT::BoxItem::Type type) const;
    // Marks the items as used for the form field dialog\datapath (the form
    // itself when datapath is empty); true when an item changed. A field is
    // a form line: the bookings in it add up to its value (what a booking
    // adds: the money paid, for an income category the money received). A
    // booking lies in one line at most, so a new line takes it from its
    // old one. The line's value moves by the change of that total, so what
    // the user typed there beside the bookings stays; the totals written
    // are kept in the table ("Summen", docs/formats.md).
    bool assignBoxItems(const QList<KLT::BoxItem>& items, const QString& dialog, const QString& datapath);
    // Moves every use of the form to dialog\datapath; with an empty
    // datapath the form's uses are dropped. True when an item changed.
    bool reassignBoxItemsForDialog(const QString& dialog, const QString& datapath);
    // The bookings in no form line yet whose category feeds a line of the form.
    QList<KLT::BoxItem> fittingBookings(const QString& dialog) const;
    // Puts each of them into the first line of the form its category feeds;
    // answers how many were put. A craftsman's or household service's
    // invoice whose labour share is not known (labourShareMissing) is not
    // put: of it only the labour counts, never the whole invoice.
    int assignFittingBookings(const QString& dialog);
    // The fitting bookings of the form that are invoices of craftsmen or
    // household services whose purpose names no labour share and for which
    // the user gave none yet.
    QList<KLT::BoxItem> labourShareMissing(const QString& dialog) const;
    // Whether the booking's category is one of those invoices.
    static bool isLabourCategory(const QString& categoryId);
    // A credit that returns a debit ("Rücklastschrift", "Rückbuchung", "Storno").
    static bool isReturnedDebit(const KLT::BoxItem& item);
    // Of the bookings, the debit a credit reverses: the same account,
    // counterparty and amount, the latest not after it; -1 for none.
    static int reversedBy(const KLT::BoxItem& credit, const QList<KLT::BoxItem>& bookings);
    // Gives each returned debit without a category that of the debit it
    // reverses; a refund reduces the line of the booking it reverses.
    // Answers how many were filed.
    int fileReturnedDebits();
    // The labour share (with machine and travel costs, without material) of
    // such an invoice as the user gave it, in cents, at most the amount paid;
    // kept in the table ("Arbeitskosten", docs/formats.md). False for an
    // unknown booking or a share outside 0 to the amount paid.
    bool setLabourShare(const QString& bookingId, qint64 cents);
    // The share the user gave, -1 for none.
    qint64 labourShare(const QString& bookingId) const;
    // The total of the bookings in a form line (cents); only bookings of
    // the case's tax year count.
    qint64 lineTotal(const QString& linePath) const;

    // ---- bookings of another year than the case's (a case may hold them
    // from imports made before the year was checked). They stay in the
    // table until the user removes them, but count for no form line.
    // The case's tax year; 0 without a case (or a year), when none is checked.
    int caseYear() const;
    // Whether a booking counts for a case of `year`: receipts, undated
    // bookings and any item for year 0 do.
    static bool countsForYear(const KLT::BoxItem& item, int year);
    // The bookings of the table that are not of the case's tax year.
    QList<KLT::BoxItem> otherYearBookings() const;
    // Takes those bookings out of every form line they are in (the lines
    // follow); nothing is deleted. Answers how many left a line.
    int keepOtherYearsOut();
    // The form lines the table wrote a total into.
    QStringList bookedLines() const;
    int countBoxItems(KLT::BoxItem::Type type, KLT::BoxItemSearchType search, KLT::BoxItemAssignType assign) const;
    int countBookingsForActiveAccounts(const QString& source) const;
    int countUnassignedBookings(const QString& source) const;

    // The accounts the case shows, as the JSON of KLT::BookingAccounts.
    QString getVisibleBookingAccounts() const;
    QString getVisibleCSVAccounts() const;
    KLT::ImportBoxItemError setVisibleBookingAccounts(const KLT::UserGlobalId& account, const QString& accountName,
                                                      const QString& json, bool keepAccount);
    KLT::ImportBoxItemError setVisibleCSVAccounts(const QString& json, bool keepAccount);
    // The cloud account recorded for a kind (1 bookings, 2 receipts).
    void cloudAccount(KLT::BoxItem::Type type, KLT::UserGlobalId& id, QString& name) const;

    // The receipt's thumbnail: at most MaxThumbnailBytes, a picture QImage
    // reads; the item must be stored. False (nothing stored) otherwise.
    static constexpr int MaxThumbnailBytes = 2 * 1024 * 1024;
    bool setBoxItemThumbnail(const KLT::BoxItem& item, const QByteArray& picture);
    QByteArray boxItemThumbnail(const QString& itemId) const;

    // The form fields a tax category feeds. A child's category names the
    // kind of the children's pages ("Ki_[M]\Ki0000_\Ki0001_"), a person's
    // (work expenses, capital income) the taxpayer's page; fragmentsForBooking
    // says whose page a booking goes to.
    static QVector<KLT::BookingPathFragments> getDatapathFragmentListForTaxCategory(const QString& categoryId);

    // ---- whose page a booking goes to: a child's costs to that child's
    // page, a person's to the taxpayer's or, where the case has a spouse, to
    // the spouse's. A booking that names one of them (a given name, a
    // child's birth date) is that one's, where there is only one it is
    // that one's, else the user chooses (setOwner). Never a new record.
    struct Owner {
        QString dialog;     // the page's record, "Ki_[M]\Ki0000_\Ki0001_{2}", "Wk_[F]\Wk0001_"
        QString name;       // for the user: the given name, else what the person is
        QStringList marks;  // what names the person in a booking
    };
    // The pages of a kind's persons (the page itself for a form of no person).
    QList<Owner> ownersOf(const QString& kindDialog) const;
    // The page the booking goes to; empty when it is not known (then
    // choices, when given, holds those who may have it) or there is none.
    QString ownerOf(const KLT::BoxItem& item, const QString& kindDialog, QList<Owner>* choices = nullptr) const;
    // The line of a fragment for this booking, empty while its person is not known.
    QString lineOf(const KLT::BoxItem& item, const KLT::BookingPathFragments& fragment) const;
    // The fields the booking feeds on the pages it may go to: the one
    // page when its person is known, else one per person (with the name).
    QVector<KLT::BookingPathFragments> fragmentsForBooking(const KLT::BoxItem& item) const;
    // Of the bookings offered on the page, those whose person is not known.
    QList<KLT::BoxItem> ownerMissing(const QString& dialog) const;
    // Those the booking may belong to, where it is not known (empty else).
    QList<Owner> ownerChoices(const KLT::BoxItem& item, const QString& dialog) const;
    // The user's choice of the page a booking goes to (kept in the table,
    // "Zuordnung"); false for an unknown booking or a page not among its choices.
    bool setOwner(const QString& bookingId, const QString& dialog);

    // One booking of the table, wherever the table keeps it: a packed row
    // (row from 0, record null) or a record of its own; its fields as the
    // record holds them.
    struct BookingRef {
        DatenBase* record;
        int row;
        int nummer;
        const BookingRows::Values& values;
    };
    // The table's bookings in order: its rows, then the records.
    static void forEachBooking(const DatenBase* table, const std::function<void(const BookingRef&)>& visit);
    // The booking as an item (without its use by forms).
    static KLT::BoxItem itemOf(const BookingRef& booking);

private:
    // Brings the values of these form lines to their bookings' totals.
    bool syncLines(const QSet<QString>& lines);
    DatenBase* m_root;
};
