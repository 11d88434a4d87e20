#pragma once
// The booking model's record: a bank booking or a receipt of the document box,
// with its tax category, and the documents attached to a receipt.
#include <platform/core/eurotype.h>

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QSharedData>
#include <QSharedDataPointer>
#include <QString>
#include <QStringList>
#include <QTime>
#include <QVector>

namespace KLT {

// Result codes of reading and storing box items; 0 and 9 count as success.
enum ImportBoxItemError {
    ImportBoxItemNoError = 0,
    ImportBoxItemInvalidJson = 1,   // not JSON, or not a list of items
    ImportBoxItemNoItems = 2,       // valid, but nothing to take
    ImportBoxItemInvalidItem = 3,   // an item lacks its id or kind, or has a bad value
    ImportBoxItemNothingChanged = 9 // stored, and nothing was new
};

// Where a box item came from.
enum class BookingSource { Unknown = 0, Zelvanto = 1, Cooperation = 2, Local = 3 };
QString bookingSourceToString(BookingSource source);
BookingSource bookingSourceFromString(const QString& text);

class BoxDocument
{
public:
    BoxDocument() = default;
    BoxDocument(const QString& documentId, const QString& fileTitle, const QString& thumbnailPath)
        : m_documentId(documentId), m_fileTitle(fileTitle), m_thumbnailPath(thumbnailPath) {}
    QString getDocumentId() const { return m_documentId; }
    QString getFileTitle() const { return m_fileTitle; }
    QString getThumbnailPath() const { return m_thumbnailPath; }
    bool operator==(const BoxDocument& o) const
    {
        return m_documentId == o.m_documentId && m_fileTitle == o.m_fileTitle && m_thumbnailPath == o.m_thumbnailPath;
    }

private:
    QString m_documentId;
    QString m_fileTitle;
    QString m_thumbnailPath;
};

class BoxItem
{
public:
    enum Type { TypeAll = 0, TypeBooking = 1, TypeReceipt = 2 };

    // The two category ids besides the seven-digit tax categories.
    static const QString TaxCategory_Unkategorisiert;           // "0": no category found
    static const QString TaxCategory_SteuerlicheNichtRelevant;  // "9000000": not relevant for tax

    BoxItem() = default;
    BoxItem(Type type, const QString& id);

    // An item has an id and a kind of 1 or 2.
    bool isValid() const;
    Type getType() const { return m_type; }
    QString getID() const { return m_id; }
    QString getSource() const { return bookingSourceToString(m_source); }
    BookingSource getBookingSource() const { return m_source; }

    QDate getDate() const { return m_date; }
    QTime getTime() const { return extra().time; }
    EuroType getAmount() const { return m_amount; }
    QString getBookingText() const { return extra().bookingText; }
    QStringList getPurpose() const { return m_purpose; }
    QString getPerson() const { return m_person; }
    QString getIBAN() const { return m_iban; }
    QString getBIC() const { return extra().bic; }
    QString getAccountID() const { return m_accountId; }

    QString getCategory() const { return m_category; }
    QString getCategoryName() const { return extra().categoryName; }
    // Seven characters or one of the two special ids.
    bool hasValidCategory() const;

    bool isAssigned() const { return extra().assigned; }
    bool isDocumentChecked() const { return extra().documentChecked; }
    int getInfoBookingType() const { return extra().infoBookingType; }
    QVector<BoxDocument> getDocuments() const { return extra().documents; }
    QStringList getDatapathes() const { return extra().datapathes; }

    void setAssigned(bool v) { setExtra(&Extra::assigned, v); }
    void setDocumentChecked(bool v) { setExtra(&Extra::documentChecked, v); }
    void setCategory(const QString& categoryId) { m_category = categoryId; }
    // False, changing nothing, for an id that is no valid category.
    bool changeCategory(const QString& categoryId, const QString& categoryName);

    // Filled by readers and importers.
    void setSource(BookingSource s) { m_source = s; }
    void setDate(const QDate& d) { m_date = d; }
    void setTime(const QTime& t) { setExtra(&Extra::time, t); }
    void setAmount(const EuroType& a) { m_amount = a; }
    void setBookingText(const QString& t) { setExtra(&Extra::bookingText, t); }
    void setPurpose(const QStringList& lines) { m_purpose = lines; }
    void setPerson(const QString& p) { m_person = p; }
    void setIBAN(const QString& i) { m_iban = i; }
    void setBIC(const QString& b) { setExtra(&Extra::bic, b); }
    void setAccountID(const QString& a) { m_accountId = a; }
    void setCategoryName(const QString& n) { setExtra(&Extra::categoryName, n); }
    void setInfoBookingType(int t) { setExtra(&Extra::infoBookingType, t); }
    void setDocuments(const QVector<BoxDocument>& d) { setExtra(&Extra::documents, d); }
    void setDatapathes(const QStringList& p) { setExtra(&Extra::datapathes, p); }

    bool operator==(const BoxItem& o) const;
    bool operator!=(const BoxItem& o) const { return !(*this == o); }

    // A JSON list of items (docs/formats.md, "Categorisation rules",
    // "Booking items"). On failure the list is left empty and error tells why.
    static bool fromJSON(const QString& json, QList<BoxItem>& items, ImportBoxItemError& error);
    static QString toJSON(const QList<BoxItem>& items);
    // True when all items share one source, which is then returned.
    static bool isSameSource(const QList<BoxItem>& items, BookingSource& source);

private:
    // What a booking read from a file never carries (receipts, items of
    // the cloud, items in forms), made when the first of it is set: an
    // import hands on a hundred thousand items at once.
    struct Extra : QSharedData {
        QTime time;
        QString bookingText;
        QString bic;
        QString categoryName;
        bool assigned = false;
        bool documentChecked = false;
        int infoBookingType = 0;
        QVector<BoxDocument> documents;
        QStringList datapathes;
        bool operator==(const Extra& o) const;
    };
    const Extra& extra() const;
    // A value of Extra; none made for the value an item without one has.
    template <typename T>
    void setExtra(T Extra::*field, const T& value)
    {
        if (!m_extra && value == Extra().*field)
            return;
        if (!m_extra)
            m_extra = new Extra;
        m_extra.data()->*field = value;
    }

    Type m_type = TypeAll;
    BookingSource m_source = BookingSource::Unknown;
    QString m_id;
    QDate m_date;
    EuroType m_amount;
    QStringList m_purpose;
    QString m_person;
    QString m_iban;
    QString m_accountId;
    QString m_category = TaxCategory_Unkategorisiert;
    QSharedDataPointer<Extra> m_extra;
};

} // namespace KLT

Q_DECLARE_METATYPE(KLT::BoxItem)
Q_DECLARE_METATYPE(QList<KLT::BoxItem>)
