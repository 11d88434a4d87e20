#pragma once
// The bookings of a case's booking table kept packed (see PackedChildren):
// one row of fixed fields per record "Buchung{n}" instead of a record with a
// variable per field, about a sixth of the memory. A row holds what such a
// record holds: the variables Id, Quelle, Konto, Datum, Betrag, Gegenpartei,
// IBAN, Verwendungszweck, Kategorie, Zugeordnet, Datenpfade and Geprueft,
// each when the record has it, texts as texts, the day as a date, the amount
// as money, "Zugeordnet" and "Geprueft" only as "1". A record of any other
// shape stays a record. The booking table's record (BookingTable) keeps its
// bookings so; the case file reads and writes them as records.
#include <platform/core/datenbase.h>
#include <platform/core/eurotype.h>

#include <QDate>
#include <QHash>
#include <QVector>

#include <deque>
#include <vector>

class BookingRows : public PackedRecords
{
public:
    enum Field {
        Id,
        Quelle,
        Konto,
        Datum,
        Betrag,
        Gegenpartei,
        Iban,
        Zweck,
        Kategorie,
        Zugeordnet,
        Datenpfade,
        Geprueft,
        FieldCount
    };
    using Values = DatenTyp[FieldCount];

    static const QString Kind;  // "Buchung"
    static const QString& fieldName(int field);

    const QString& kind() const override { return Kind; }
    int count() const override { return int(m_rows.size()); }
    std::unique_ptr<Varlist> make(int i) const override;
    bool absorb(const Varlist& child) override;
    std::unique_ptr<PackedChildren> clone() const override;
    void clear() override;

    // ---- the table's own access
    int nummer(int row) const { return m_rows[size_t(row)].nummer; }
    // The row's fields as its record's variables hold them, null for those it lacks.
    void values(int row, Values& out) const;
    // Sets a text field (not the day or amount); an empty text removes it,
    // as the table keeps no empty texts. True when the row changed.
    bool setText(int row, Field field, const QString& text);
    // A new last row; `values` as the record would hold them (null: not
    // held). False, and nothing added, when they do not fit a row or the
    // number does not follow the last one.
    bool append(int nummer, const Values& values);
    // The same for a new booking's fields, without its values made first:
    // each text held when it is not blank, the day when it is valid, the
    // amount when it is not null; no marks or paths.
    struct NewBooking {
        const QString& id;
        const QString& source;
        const QString& account;
        const QDate& day;
        const EuroType& amount;
        const QString& person;
        const QString& iban;
        const QString& purpose;
        const QString& category;
    };
    bool appendBooking(int nummer, const NewBooking& booking);
    // Removes the rows marked, the others keep their order.
    void remove(const std::vector<bool>& doomed);

private:
    // Texts many bookings repeat (source, account, counterpart, IBAN,
    // category) are kept once in the table and named by their place.
    static constexpr int PooledCount = 5;
    struct Row {
        QString id, purpose, paths;
        qint64 cents = 0;
        qint32 nummer = 0;
        qint32 day = 0;
        quint32 pooled[PooledCount] = {};
        quint16 present = 0;  // a bit per field held, and AmountNull
    };
    static constexpr quint16 AmountNull = 1u << FieldCount;
    static int pooledSlot(int field);
    bool fill(Row& row, const Values& values);
    quint32 pooledIndex(int slot, const QString& text);

    // in blocks: a large import grows the table without one piece of
    // memory the size of all its rows (or twice that while it moves)
    std::deque<Row> m_rows;
    QVector<QString> m_texts;
    QHash<QString, quint32> m_textIndex;
    // Per slot the text looked up last: the rows of one import share their
    // source's and account's text (and a counterpart's), asked once.
    struct LastText {
        QString text;
        quint32 index = 0;
    };
    LastText m_last[PooledCount];
};

// The booking table's record, "Sks0001_": keeps its bookings packed.
class BookingTable : public DatenBase
{
public:
    BookingTable();
    // The table's rows (null for a record that keeps none).
    static BookingRows* rowsOf(const DatenBase* table);
};
