#pragma once
// The booking model's record: a bank booking or a receipt of the document box,
// with its tax category, and the documents attached to a receipt.
#include <platform/core/eurotype.h>

#include <QDate>
#include <QList>
#include <QMetaType>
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
    QTime getTime() const { return m_time; }
    EuroType getAmount() const { return m_amount; }
    QString getBookingText() const { return m_bookingText; }
    QStringList getPurpose() const { return m_purpose; }
    QString getPerson() const { return m_person; }
    QString getIBAN() const { return m_iban; }
    QString getBIC() const { return m_bic; }
    QString getAccountID() const { return m_accountId; }

    QString getCategory() const { return m_category; }
    QString getCategoryName() const { return m_categoryName; }
    // Seven characters or one of the two special ids.
    bool hasValidCategory() const;

    bool isAssigned() const { return m_assigned; }
    bool isDocumentChecked() const { return m_documentChecked; }
    int getInfoBookingType() const { return m_infoBookingType; }
    QVector<BoxDocument> getDocuments() const { return m_documents; }
    QStringList getDatapathes() const { return m_datapathes; }

    void setAssigned(bool v) { m_assigned = v; }
    void setDocumentChecked(bool v) { m_documentChecked = v; }
    void setCategory(const QString& categoryId) { m_category = categoryId; }
    // False, changing nothing, for an id that is no valid category.
    bool changeCategory(const QString& categoryId, const QString& categoryName);

    // Filled by readers and importers.
    void setSource(BookingSource s) { m_source = s; }
    void setDate(const QDate& d) { m_date = d; }
    void setTime(const QTime& t) { m_time = t; }
    void setAmount(const EuroType& a) { m_amount = a; }
    void setBookingText(const QString& t) { m_bookingText = t; }
    void setPurpose(const QStringList& lines) { m_purpose = lines; }
    void setPerson(const QString& p) { m_person = p; }
    void setIBAN(const QString& i) { m_iban = i; }
    void setBIC(const QString& b) { m_bic = b; }
    void setAccountID(const QString& a) { m_accountId = a; }
    void setCategoryName(const QString& n) { m_categoryName = n; }
    void setInfoBookingType(int t) { m_infoBookingType = t; }
    void setDocuments(const QVector<BoxDocument>& d) { m_documents = d; }
    void setDatapathes(const QStringList& p) { m_datapathes = p; }

    bool operator==(const BoxItem& o) const;
    bool operator!=(const BoxItem& o) const { return !(*this == o); }

    // A JSON list of items (docs/formats.md, "Categorisation rules",
    // "Booking items"). On failure the list is left empty and error tells why.
    static bool fromJSON(const QString& json, QList<BoxItem>& items, ImportBoxItemError& error);
    static QString toJSON(const QList<BoxItem>& items);
    // True when all items share one source, which is then returned.
    static bool isSameSource(const QList<BoxItem>& items, BookingSource& source);

private:
    Type m_type = TypeAll;
    QString m_id;
    BookingSource m_source = BookingSource::Unknown;
    QDate m_date;
    QTime m_time;
    EuroType m_amount;
    QString m_bookingText;
    QStringList m_purpose;
    QString m_person;
    QString m_iban;
    QString m_bic;
    QString m_accountId;
    QString m_category = TaxCategory_Unkategorisiert;
    QString m_categoryName;
    bool m_assigned = false;
    bool m_documentChecked = false;
    int m_infoBookingType = 0;
    QVector<BoxDocument> m_documents;
    QStringList m_datapathes;
};

} // namespace KLT

Q_DECLARE_METATYPE(KLT::BoxItem)
Q_DECLARE_METATYPE(QList<KLT::BoxItem>)
