#pragma once
// The import tree of bank bookings: a document that groups imported bookings
// by their import source ("CSV-Import", "Belegsammler-Import", ...), filled
// where the program mode keeps neither a booking table nor a cash book, and
// written to and read from booking XML files (docs/formats.md, "Booking XML
// files").
#include <platform/core/eurotype.h>

#include <QDate>
#include <QDomDocument>
#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

// One imported booking of the import tree.
class HbsQifBuchung
{
public:
    enum HbsQifCurrencyType { Euro = 0 };

    HbsQifBuchung(int accountType = 0, int currencyType = 0) { init(accountType, currencyType); }
    void init(int accountType, int currencyType);
    void setData(const QString& category, const QDate& date, const EuroType& amount, const QString& text,
                 const QString& assignment, const QString& person, const QString& memo, int flag);
    // A booking has a valid date and an amount.
    bool isValid() const { return m_date.isValid() && !m_amount.isNull(); }

    int accountType() const { return m_accountType; }
    QString category() const { return m_category; }
    QDate date() const { return m_date; }
    EuroType amount() const { return m_amount; }
    QString text() const { return m_text; }
    QString person() const { return m_person; }
    // The bank account the booking came from and the counterpart's IBAN,
    // where the source names them (the cash book keeps both).
    QString account() const { return m_account; }
    void setAccount(const QString& account) { m_account = account; }
    QString iban() const { return m_iban; }
    void setIBAN(const QString& iban) { m_iban = iban; }
    bool operator==(const HbsQifBuchung& o) const;

private:
    int m_accountType = 0;
    int m_currencyType = 0;
    QString m_category;
    QDate m_date;
    EuroType m_amount;
    QString m_text;
    QString m_assignment;
    QString m_person;
    QString m_memo;
    QString m_account;
    QString m_iban;
    int m_flag = 0;
};

class kxImportTree : public QDomDocument
{
public:
    explicit kxImportTree(const QString& name = QString());
    virtual ~kxImportTree();

    // Adds the bookings of another tree (its sources merged by name);
    // answers the number added.
    virtual int create(const QString& name, const QDomDocument* other);
    // Adds the valid records under the source `name`; answers the number added.
    virtual int create(const QString& name, const QList<HbsQifBuchung>* records);

    // True while the tree holds no booking.
    bool isEmpty() const { return count() == 0; }
    int count() const;
    QString name() const;
    QStringList sources() const;
    QList<HbsQifBuchung> records(const QString& source) const;
    // Whether the source already holds a booking equal to this one.
    bool contains(const QString& source, const HbsQifBuchung& record) const;
};

// The receipt collector's category: empty becomes "Ohne Kategorie"; of
// "Auto : Benzin : Super" the first two parts are kept, trimmed ("Auto:Benzin").
QString receiptCollectorCategory(const QString& category);

// Reads the receipt collector's dump, the option "PrivatImportDump" of
// section "Private" (one row a line, columns separated by tabs: category,
// date dd.MM.yyyy, text, amount), into records; answers the number
// appended. The dump is emptied afterwards and its "IMPORT_DUMP_COUNT" set
// to 0; a row count other than that property is logged.
int readReceiptCollectorDump(QList<HbsQifBuchung>* records);

// Whether the import kind is one the XML import takes (1344), with its name.
int testImportDescription(const int& kind, QString& name, int& state);

// Reads a booking XML file into the tree: > 0 bookings read, 0 nothing read
// (no such file, not a booking file, no bookings), < 0 nothing new (all of
// its bookings are in the tree already).
int readImportFileXML(const int& kind, int& state, QWidget* parent, const QString& file,
                      HbsQifBuchung::HbsQifCurrencyType currency, int& flag, kxImportTree* tree);
// Writes the tree to a booking XML file (replacing it whole, or not at
// all); answers the number of bookings written, 0 when nothing was written.
int writeImportFileXML(const int& kind, QWidget* parent, kxImportTree* tree, const QString& file);
