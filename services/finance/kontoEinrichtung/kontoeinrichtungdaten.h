#pragma once
// The account set-up's record KontoEinrichtungDialog_ and its exchange with
// the banking service: the request bodies, the readers of the answer pages,
// the bank search with the sort code's completion list, and the reader of
// the online banking product's account list. The dialog and its pages only
// fill variables, call these readers and send these requests.
//
// Credentials (the banking session, the typed field values, the PIN kept for
// a later PIN request) live in memory only: they are wiped after use and when
// the record goes, and never logged or written anywhere.
#include <platform/core/bookingaccount.h>
#include <platform/core/datenbase.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

struct ContactSetupButton {
    QString helpText, description;
    bool isDefaultButton = false;
    QString id, label;
};

struct ContactSetupField {
    QString id, label, defaultValue, scheme, securityKey, helpTextShort, helpTextLong;
    bool isOptional = false, isSecurityField = false, isStorable = false, isEditable = false;
    // A security field whose key, in capitals, is "PIN".
    bool isPin() const { return isSecurityField && securityKey.toUpper() == QLatin1String("PIN"); }
};

struct ContactSetupFaq {
    QString question, answer;
};

struct ContactSetupAccount {
    QString number, bic, bankName, bankCode, iban, currency, contactId;
    bool isPinSaved = false, isInZelvanto = false;
    QString id, accountName, type;
};

struct BankSearchItem {
    QString bankCode, bankName, bic;
};

struct ZelvantoAccount {
    QString bookingSource, globalId, name, bankName, bankCode, bic;
    bool updateAtStart = false;
    QString iban, holder1, holder2, accountInfo;
    bool isAutobanking = false;
    QString accountNumber, bankContactGlobalId;
};

// A table of typed cells with its column format ("SSiS": S text, i number).
class KontoTabelle
{
public:
    void recreate(const QString& format, int rows);
    // Empties the rows; with keepFormat the column format stays.
    void clear(bool keepFormat = true);
    QString format() const { return m_format; }
    int rowCount() const { return m_rows.size(); }
    int columnCount() const { return m_format.size(); }
    QVariant at(int row, int column) const;
    QString text(int row, int column) const { return at(row, column).toString(); }
    int number(int row, int column) const { return at(row, column).toInt(); }
    void set(int row, int column, const QVariant& value);
    bool operator==(const KontoTabelle& o) const { return m_format == o.m_format && m_rows == o.m_rows; }

private:
    QString m_format;
    QVector<QVector<QVariant>> m_rows;
};

// The completion list of an edit field: rows of tab-separated columns.
struct kxWhisperList {
    QStringList rows;
    QString captions;                 // tab-separated
    int columns = 0;
    QMap<int, QString> columnToVariable;
    bool autoOpen = false;
    bool isEmpty() const { return rows.isEmpty(); }
};

// Overwrites the text's characters before it is let go.
void kx_wipeText(QString& text);

class KontoEinrichtungDialog_ : public QObject, public DatenBase
{
    Q_OBJECT
public:
    KontoEinrichtungDialog_();
    ~KontoEinrichtungDialog_() override;

    static constexpr int ResourceNumber = 21570;
    static constexpr int MaxFields = 20;
    QString getClassName() const override { return QStringLiteral("KontoEinrichtungDialog_"); }
    DatenBase* newInstance() const override { return new KontoEinrichtungDialog_; }
    void Clear(int mode = 0) override;
    int initVars();
    // Copies every member, lists and tables included.
    KontoEinrichtungDialog_& operator=(const KontoEinrichtungDialog_& other);

    // Text, flag and number variables by name.
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& value);
    int number(const QString& name) const;
    void setNumber(const QString& name, int value);
    bool flag(const QString& name) const;
    void setFlag(const QString& name, bool value);
    // "Param00" to "Param19".
    static QString paramName(int index);

    // Presets the sort code from the case and the maker account's name.
    void initAfterOpen();

    kxWhisperList getWhisperList(const QString& varname);
    QList<BankSearchItem> searchBanks(const QString& text);
    bool readContactSetupPage(const QByteArray& answer);
    bool readContactSetupResult(const QByteArray& answer);
    bool importZelvantoAccounts(const QByteArray& accountList);

    // Request bodies. The start request is the service's fixed text; the
    // others are compact JSON with sorted keys, in UTF-8.
    static QByteArray startRequest();
    QByteArray bankCodeRequest() const;
    // The first 20 fields with the values of Param00.., the pressed button,
    // and "SavePin" when offered and consented; the PIN field's value goes to pin.
    QByteArray credentialsRequest(bool offersSavePin, QString* pin) const;
    QByteArray accountChoiceRequest(const QStringList& ids) const;
    static QByteArray pinRequest(const QString& pin, bool storePin);
    // The Ids (column 3) of the kontentable rows in state 1.
    QStringList chosenAccountIds() const;

    // Empties the typed field values (all, or only those of security fields),
    // the kept PIN, and, with the session, the banking session.
    void wipeFieldValues(bool securityOnly);
    void wipeCallbackPin();
    void wipeSession();

    QString bankSearchText;
    QList<ContactSetupButton> buttons;
    QList<ContactSetupField> fields;
    QList<ContactSetupFaq> faqs;
    QList<ContactSetupAccount> accounts;
    QList<ZelvantoAccount> zelvantoAccountList;
    QString callbackPin;
    KLT::BookingAccounts bookingAccounts;
    KontoTabelle kontentable;      // "SSiS": name, IBAN or number, state, Id
    KontoTabelle acckontentable;   // "SSSiiii": name or bank, holder, IBAN or number, shown, automatic, header, index

private:
    void wipeVariable(const QString& name);
};
