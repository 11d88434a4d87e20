/*
 * Keeps the data of a dialog that sets up a bank contact: it builds the JSON request bodies, reads
 * the service's answers and fills the two tables the page shows. An answer's fields pair with the
 * variables Param00, Param01 and so on by position, and credentialsRequest joins them again into
 * Id and value. Accounts found by the service go into kontentable, where the user's choice is read
 * back by chosenAccountIds, while the product's own accounts go into acckontentable, grouped by
 * bank. The request builders take the transaction id from the record's variable, so it must be set
 * before they are called. PIN, field values and session are overwritten before they are dropped,
 * on Clear as well as on destruction.
 */
#include "kontoeinrichtungdaten.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/jsonreader.h>
#include <platform/services/literaltext.h>
#include <platform/system/log.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace {

// Runs when the program loads and makes the record known under its name, so that it can be created
// from the text alone. The name must stay equal to the one the constructor passes to DatenBase.
kxAddDatenBaseBuildList registerRecord("KontoEinrichtungDialog_", &kxDatenBaseBuild<KontoEinrichtungDialog_>::create,
                                       &kxDatenBaseBuild<KontoEinrichtungDialog_>::construct,
                                       &kxDatenBaseBuild<KontoEinrichtungDialog_>::size);

const QStringList& textVariables()
{
    static const QStringList names{QStringLiteral("bankleitzahl"),  QStringLiteral("bankleitzahlPlausi"),
                                   QStringLiteral("bic"),           QStringLiteral("bankname"),
                                   QStringLiteral("transactionId"), QStringLiteral("sessionCredentials"),
                                   QStringLiteral("tamrikkonto"),   QStringLiteral("errormessage"),
                                   QStringLiteral("helptext"),      QStringLiteral("pagedescription")};
    return names;
}

// A missing key, or one of another type, reads as empty or false.
QString str(const QJsonObject& o, const char* key)
{
    // A JSON number is another type too: an Id sent as 17 without quotes reads as empty, not as
    // "17".
    return o.value(QLatin1String(key)).toString();
}
bool flagOf(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toBool(false);
}
QJsonArray arrayOf(const QJsonObject& o, const char* key)
{
    return o.value(QLatin1String(key)).toArray();
}

QByteArray compact(const QJsonObject& o)
{
    // QJsonObject keeps its keys sorted; the compact form has no spaces.
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

} // namespace

// ---------------------------------------------------------------- table

void KontoTabelle::recreate(const QString& format, int rows)
{
    // The format's length alone sets the column count, so "SSiS" with 3 rows gives 3 rows of 4
    // cells. The letters are not checked against the values set later. New cells hold an invalid
    // QVariant, old contents are gone, and a negative row count gives an empty table.
    m_format = format;
    m_rows = QVector<QVector<QVariant>>(qMax(0, rows), QVector<QVariant>(format.size()));
}

void KontoTabelle::clear(bool keepFormat)
{
    // With keepFormat the table has no rows but still knows its format. Rows come back only
    // through recreate, since set never adds one.
    m_rows.clear();
    if (!keepFormat)
        m_format.clear();
}

QVariant KontoTabelle::at(int row, int column) const
{
    // The width is checked against the row itself and not the format. An invalid QVariant comes
    // back for a cell outside as well as for one never set, so a caller can't tell the two apart.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return QVariant();
    return m_rows.at(row).at(column);
}

void KontoTabelle::set(int row, int column, const QVariant& value)
{
    // A value for a cell outside the table is dropped silently, so recreate must have made enough
    // rows first.
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_rows.at(row).size())
        return;
    m_rows[row][column] = value;
}

// Overwrites the characters before letting them go, as clear alone would leave them in freed
// memory. On a shared string fill would first make a new copy and blank that one, which is why it
// is skipped there; the last holder to be wiped does the overwriting.
void kx_wipeText(QString& text)
{
    // A copy shared with another string is that string's to wipe.
    if (text.isDetached())
        text.fill(QChar(0));
    text.clear();
}

// ---------------------------------------------------------------- record

KontoEinrichtungDialog_::KontoEinrichtungDialog_()
    : DatenBase(QStringLiteral("KontoEinrichtungDialog_"), QStringLiteral("KontoEinrichtungDialog_"))
{
    // The variables must exist before Clear, which sets defaults such as savePin = 1 through
    // setters that ignore unknown names.
    initVars();
    Clear(0);
}

KontoEinrichtungDialog_::~KontoEinrichtungDialog_()
{
    // The destructors of the members would free these texts without overwriting them, so this has
    // to happen here, while the field list and variables still exist.
    wipeFieldValues(false);
    wipeCallbackPin();
    wipeSession();
}

QString KontoEinrichtungDialog_::paramName(int index)
{
    // Two digits with a leading zero: index 3 gives "Param03", index 12 "Param12". The number is
    // the position in the fields list, so the order of the list must not change while values are
    // entered.
    return QStringLiteral("Param%1").arg(index, 2, 10, QLatin1Char('0'));
}

int KontoEinrichtungDialog_::initVars()
{
    // A second call adds nothing, so the variables can't be doubled. A new variable has to be
    // added below: the getters and setters do not create one, they read it as empty and drop what
    // is written.
    if (varCount() > 0)
        return varCount();
    addVar(QStringLiteral("isBackstage"), DatenTyp(false));
    for (const QString& name : textVariables())
        addVar(name, DatenTyp(QString()));
    addVar(QStringLiteral("issetupcompleted"), DatenTyp(false));
    // All parameter slots are made at once, however many fields a page has, because the fields are
    // known only after an answer was read.
    for (int i = 0; i < MaxFields; ++i)
        addVar(paramName(i), DatenTyp(QString()));
    addVar(QStringLiteral("showFaqs"), DatenTyp(0));
    addVar(QStringLiteral("savePin"), DatenTyp(1));
    addVar(QStringLiteral("buttonId"), DatenTyp(QString()));
    // The two tables keep their rows in kontentable and acckontentable; the
    // variables carry their row counts for the page texts.
    addVar(QStringLiteral("kontentable"), DatenTyp(0));
    addVar(QStringLiteral("acckontentable"), DatenTyp(0));
    return varCount();
}

void KontoEinrichtungDialog_::Clear(int mode)
{
    // bic, bankname, errormessage and the product's account table stay.
    const QString bic = text(QStringLiteral("bic"));
    // These values are held in locals because the base class's Clear resets the variables; they
    // are written back right after it.
    const QString bankname = text(QStringLiteral("bankname"));
    const QString errormessage = text(QStringLiteral("errormessage"));
    // The wiping comes before the base class's Clear, which would otherwise replace the values
    // before they could be overwritten.
    wipeFieldValues(false);
    wipeCallbackPin();
    wipeSession();
    DatenBase::Clear(mode);
    setText(QStringLiteral("bic"), bic);
    setText(QStringLiteral("bankname"), bankname);
    setText(QStringLiteral("errormessage"), errormessage);
    setNumber(QStringLiteral("savePin"), 1);
    setNumber(QStringLiteral("showFaqs"), 0);
    // acckontentable keeps its rows over a Clear, so its counter variable is set again from the
    // real row count to stay in step.
    setNumber(QStringLiteral("acckontentable"), acckontentable.rowCount());
    bankSearchText.clear();
    buttons.clear();
    fields.clear();
    faqs.clear();
    accounts.clear();
    kontentable.clear(true);
}

KontoEinrichtungDialog_& KontoEinrichtungDialog_::operator=(const KontoEinrichtungDialog_& other)
{
    if (this == &other)
        return *this;
    // The base copies the variables; each member outside them is copied by hand, so a new member
    // must be added here too. callbackPin shares its characters with the source afterwards: wiping
    // one record only lets go of them, and wiping the other overwrites them.
    KopiereDatenBase(other);
    bankSearchText = other.bankSearchText;
    buttons = other.buttons;
    fields = other.fields;
    faqs = other.faqs;
    accounts = other.accounts;
    zelvantoAccountList = other.zelvantoAccountList;
    callbackPin = other.callbackPin;
    bookingAccounts = other.bookingAccounts;
    kontentable = other.kontentable;
    acckontentable = other.acckontentable;
    return *this;
}

QString KontoEinrichtungDialog_::text(const QString& name) const
{
    // An unknown name reads as empty, and setText ignores it, so a misspelt name shows no error.
    // The number and flag accessors do the same with 0 and false.
    const Variable* v = getVar(name);
    return v ? v->toQString() : QString();
}
void KontoEinrichtungDialog_::setText(const QString& name, const QString& value)
{
    if (Variable* v = getVar(name))
        v->setValue(DatenTyp(value));
}
int KontoEinrichtungDialog_::number(const QString& name) const
{
    const Variable* v = getVar(name);
    return v ? v->toInt() : 0;
}
void KontoEinrichtungDialog_::setNumber(const QString& name, int value)
{
    if (Variable* v = getVar(name))
        v->setValue(DatenTyp(value));
}
bool KontoEinrichtungDialog_::flag(const QString& name) const
{
    const Variable* v = getVar(name);
    return v && v->toBool();
}
void KontoEinrichtungDialog_::setFlag(const QString& name, bool value)
{
    if (Variable* v = getVar(name))
        v->setValue(DatenTyp(value));
}

void KontoEinrichtungDialog_::wipeVariable(const QString& name)
{
    Variable* v = getVar(name);
    if (!v)
        return;
    // This copy is taken first so that it can be overwritten at the end, once the variable has
    // moved on to other contents. An empty value needs no work.
    QString value = v->toQString();
    if (value.isEmpty())
        return;
    // The variable's own copy goes with the overwrite by a blank of its length.
    v->setValue(DatenTyp(QString(value.size(), QLatin1Char(' '))));
    v->setValue(DatenTyp(QString()));
    kx_wipeText(value);
}

void KontoEinrichtungDialog_::wipeFieldValues(bool securityOnly)
{
    for (int i = 0; i < MaxFields; ++i) {
        // With securityOnly, slot i is wiped when field i of the present list is a security field,
        // and slots beyond the list are left alone. It therefore has to run before a new answer
        // replaces the fields the values were entered for. Without it every slot is wiped,
        // whatever the list holds.
        if (securityOnly && !(i < fields.size() && fields.at(i).isSecurityField))
            continue;
        wipeVariable(paramName(i));
    }
}

void KontoEinrichtungDialog_::wipeCallbackPin()
{
    kx_wipeText(callbackPin);
}

void KontoEinrichtungDialog_::wipeSession()
{
    wipeVariable(QStringLiteral("sessionCredentials"));
}

void KontoEinrichtungDialog_::initAfterOpen()
{
    // The case keeps no bank record of its own here: only the login name.
    if (kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance())
        setText(QStringLiteral("tamrikkonto"), cloud->accountName());
}

// ---------------------------------------------------------------- requests

QByteArray KontoEinrichtungDialog_::startRequest()
{
    return QByteArrayLiteral("{ \"TransactionId\": \"00000000-0000-0000-0000-000000000000\" }");
}

QByteArray KontoEinrichtungDialog_::bankCodeRequest() const
{
    // For the bank code 12345678 the body starts
    // {"FieldValues":{"BANK_CODE":"12345678"},"TransactionId": and ends with the id; an id not yet
    // set goes out as an empty text.
    return compact(QJsonObject{
        {QStringLiteral("FieldValues"), QJsonObject{{QStringLiteral("BANK_CODE"), text(QStringLiteral("bankleitzahl"))}}},
        {QStringLiteral("TransactionId"), text(QStringLiteral("transactionId"))}});
}

QByteArray KontoEinrichtungDialog_::credentialsRequest(bool offersSavePin, QString* pin) const
{
    QJsonObject body;
    const QString button = text(QStringLiteral("buttonId"));
    // Optional parts are left out rather than sent empty: no button pressed means no ButtonId, no
    // fields means no FieldValues, and SavePin appears only as true.
    if (!button.isEmpty())
        body.insert(QStringLiteral("ButtonId"), button);
    QJsonObject values;
    // Field i takes its value from Param i. Fields beyond MaxFields have no variable and are not
    // sent, while an empty input is sent as an empty text.
    for (int i = 0; i < fields.size() && i < MaxFields; ++i) {
        const QString value = text(paramName(i));
        values.insert(fields.at(i).id, value);  // a later field of the same Id wins
        // Hands the entered PIN to the caller along with the request. With several PIN fields the
        // last one counts, and without one *pin stays as it was, so the caller should start with
        // an empty text. The copy is the caller's to wipe.
        if (pin && fields.at(i).isPin())
            *pin = value;
    }
    if (!fields.isEmpty())
        body.insert(QStringLiteral("FieldValues"), values);
    if (offersSavePin && number(QStringLiteral("savePin")) != 0)
        body.insert(QStringLiteral("SavePin"), true);
    body.insert(QStringLiteral("TransactionId"), text(QStringLiteral("transactionId")));
    return compact(body);
}

QByteArray KontoEinrichtungDialog_::accountChoiceRequest(const QStringList& ids) const
{
    // An empty choice is sent as an empty array, not left out.
    return compact(QJsonObject{{QStringLiteral("Accounts"), QJsonArray::fromStringList(ids)},
                               {QStringLiteral("TransactionId"), text(QStringLiteral("transactionId"))}});
}

QByteArray KontoEinrichtungDialog_::pinRequest(const QString& pin, bool storePin)
{
    // This body carries no transaction id, unlike the other requests built from the record.
    QJsonObject body{{QStringLiteral("PIN"), pin}};
    if (storePin)
        body.insert(QStringLiteral("StorePin"), true);
    return compact(body);
}

QStringList KontoEinrichtungDialog_::chosenAccountIds() const
{
    QStringList ids;
    for (int row = 0; row < kontentable.rowCount(); ++row)
        if (kontentable.number(row, 2) == 1)
            ids << kontentable.text(row, 3);
    return ids;
}

// ---------------------------------------------------------------- answers

bool KontoEinrichtungDialog_::readContactSetupPage(const QByteArray& answer)
{
    QJsonParseError error{};
    const QJsonDocument doc = KLT::JsonReader::document(answer, &error);
    // Checked before anything is changed: an answer that is no JSON object leaves the record as it
    // was. From here on missing parts merely read as empty, so an object without a
    // ContactSetupResult empties the lists and still returns true.
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject page = doc.object();
    // Written on each readable answer, so a message from the step before disappears when the new
    // one has none.
    setText(QStringLiteral("errormessage"),
            str(page.value(QStringLiteral("ProvidePinRequest")).toObject(), "SecurityDescription"));
    const QJsonObject result = page.value(QStringLiteral("ContactSetupResult")).toObject();
    // The lists describe one page and are replaced, not added to.
    buttons.clear();
    fields.clear();
    faqs.clear();
    accounts.clear();
    for (const QJsonValue& v : arrayOf(result, "Buttons")) {
        const QJsonObject o = v.toObject();
        buttons << ContactSetupButton{str(o, "HelpText"), str(o, "Description"), flagOf(o, "IsDefaultButton"),
                                      str(o, "Id"), str(o, "Label")};
    }
    for (const QJsonValue& v : arrayOf(result, "Fields")) {
        const QJsonObject o = v.toObject();
        ContactSetupField f;
        f.id = str(o, "Id");
        f.label = str(o, "Label");
        f.defaultValue = str(o, "DefaultValue");
        f.scheme = str(o, "Scheme");
        f.securityKey = str(o, "SecurityKey");
        f.helpTextShort = str(o, "HelpTextShort");
        f.helpTextLong = str(o, "HelpTextLong");
        f.isOptional = flagOf(o, "IsOptional");
        f.isSecurityField = flagOf(o, "IsSecurityField");
        f.isStorable = flagOf(o, "IsStorable");
        f.isEditable = flagOf(o, "IsEditable");
        fields << f;
    }
    for (const QJsonValue& v : arrayOf(result, "FAQs")) {
        const QJsonObject o = v.toObject();
        faqs << ContactSetupFaq{str(o, "Question"), str(o, "Answer")};
    }
    for (const QJsonValue& v : arrayOf(result, "Accounts")) {
        const QJsonObject o = v.toObject();
        // Securities accounts are left out here, so they get neither a list entry nor a table row.
        if (str(o, "Type") == QLatin1String("Depot"))
            continue;
        ContactSetupAccount a;
        a.number = str(o, "Number");
        a.bic = str(o, "Bic");
        a.bankName = str(o, "BankName");
        a.bankCode = str(o, "BankCode");
        a.iban = str(o, "Iban");
        a.currency = str(o, "Currency");
        a.contactId = str(o, "ContactId");
        a.isPinSaved = flagOf(o, "IsPinSaved");
        a.isInZelvanto = flagOf(o, "IsInZelvanto");
        a.id = str(o, "Id");
        a.accountName = str(o, "AccountName");
        a.type = str(o, "Type");
        accounts << a;
    }
    // The table is rebuilt only when the answer brings accounts; on a page without them the rows
    // stay, with the states set in them, and chosenAccountIds can still read them.
    if (!accounts.isEmpty()) {
        kontentable.recreate(QStringLiteral("SSiS"), accounts.size());
        // Row n belongs to accounts[n]. An account without an IBAN shows its number instead, and
        // column 3 holds the id that goes into the request.
        for (int row = 0; row < accounts.size(); ++row) {
            const ContactSetupAccount& a = accounts.at(row);
            kontentable.set(row, 0, a.accountName);
            kontentable.set(row, 1, a.iban.isEmpty() ? a.number : a.iban);
            // Only 0 or 2 is set here; the 1 that chosenAccountIds looks for is a later change of
            // the row.
            kontentable.set(row, 2, a.isInZelvanto ? 2 : 0);
            kontentable.set(row, 3, a.id);
        }
        setNumber(QStringLiteral("kontentable"), kontentable.rowCount());
    }
    setText(QStringLiteral("helptext"), str(result, "HelpText"));
    setText(QStringLiteral("pagedescription"), str(result, "PageDescription"));
    setFlag(QStringLiteral("issetupcompleted"), flagOf(result, "IsSetupCompleted"));
    return true;
}

bool KontoEinrichtungDialog_::readContactSetupResult(const QByteArray& answer)
{
    // An unreadable answer becomes an empty object, which empties errormessage and gives false.
    // The lists and tables of the record are not touched, unlike in readContactSetupPage.
    const QJsonObject page = KLT::JsonReader::document(answer).object();
    const QString message = str(page.value(QStringLiteral("ProvidePinRequest")).toObject(), "SecurityDescription");
    setText(QStringLiteral("errormessage"), message);
    const QJsonObject result = page.value(QStringLiteral("ContactSetupResult")).toObject();
    // All three conditions are needed: the setup is reported complete, a PIN request with a
    // description came along, and no accounts are offered. A completed setup without that
    // description gives false.
    return flagOf(result, "IsSetupCompleted") && !message.isEmpty() && arrayOf(result, "Accounts").isEmpty();
}

// ---------------------------------------------------------------- banks

QList<BankSearchItem> KontoEinrichtungDialog_::searchBanks(const QString& searchText)
{
    QList<BankSearchItem> banks;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    QByteArray json;
    // A missing cloud manager is turned into an ordinary error, so both cases take the same way
    // out: a note in bankleitzahlPlausi and an empty list.
    const kxCloudAccessManager::Error error = cloud ? cloud->searchBanks(searchText, json)
                                                    : kxCloudAccessManager::Error(
                                                          kxCloudAccessManager::Error::ErrorType::NotConfigured,
                                                          QStringLiteral("Der Online-Dienst ist nicht eingerichtet."));
    if (!error.isOk()) {
        // The note stands in the page's text, which expands macros: the
        // service's text goes in literally.
        setText(QStringLiteral("bankleitzahlPlausi"), KltServices::literalText(error.text()));
        return banks;
    }
    for (const QJsonValue& v : arrayOf(KLT::JsonReader::document(json).object(), "Items")) {
        const QJsonObject o = v.toObject();
        const BankSearchItem item{str(o, "BankCode"), str(o, "BankName"), str(o, "Bic")};
        // Entries with the same code and name count as one bank even when their BIC differs; the
        // first one stays, with its BIC. The same code under another name is kept as a separate
        // entry.
        const bool known = std::any_of(banks.cbegin(), banks.cend(), [&](const BankSearchItem& b) {
            return b.bankCode == item.bankCode && b.bankName == item.bankName;
        });
        if (!known)
            banks << item;
    }
    // An empty result is no error of the service, but the user gets a note in the same place. When
    // banks are found the note is not changed here.
    if (banks.isEmpty())
        setText(QStringLiteral("bankleitzahlPlausi"),
                QStringLiteral("Es wurden keine Banken gefunden. Bitte prüfen Sie Ihre Eingabe."));
    return banks;
}

kxWhisperList KontoEinrichtungDialog_::getWhisperList(const QString& varname)
{
    kxWhisperList list;
    // Suggestions exist for the bank code input only, and from 3 characters on. The text searched
    // for is bankSearchText, not the variable's value, so it must be set before the call. Each
    // call that gets past this line searches anew.
    if (varname != QLatin1String("bankleitzahl") || bankSearchText.size() < 3)
        return list;
    QList<BankSearchItem> banks = searchBanks(bankSearchText);
    if (banks.isEmpty())
        return list;
    // Compares the codes as numbers. A code that is not a number counts as 0 and comes first, and
    // equal ones keep the order of the service's answer.
    std::stable_sort(banks.begin(), banks.end(), [](const BankSearchItem& a, const BankSearchItem& b) {
        return a.bankCode.toULongLong() < b.bankCode.toULongLong();
    });
    // The tab separates the columns, so the order here must match the captions and the column
    // numbers below: 0 is the name, 1 the code that goes into bankleitzahl.
    for (const BankSearchItem& b : banks)
        list.rows << b.bankName + QLatin1Char('\t') + b.bankCode;
    list.columns = 2;
    list.captions = QStringLiteral("Bank\tBLZ");
    list.columnToVariable.insert(0, QString());
    list.columnToVariable.insert(1, QStringLiteral("bankleitzahl"));
    list.autoOpen = true;
    return list;
}

// ---------------------------------------------------------------- product accounts

bool KontoEinrichtungDialog_::importZelvantoAccounts(const QByteArray& accountList)
{
    // The same JSON is read twice: into bookingAccounts for the booking side, and into
    // zelvantoAccountList for the table. Both are emptied first, so a new import replaces the last
    // one.
    bookingAccounts.clear();
    KLT::BookingAccounts::fromJSON(QString::fromUtf8(accountList), bookingAccounts, QStringLiteral("ZELVANTO"));
    zelvantoAccountList.clear();
    for (const QJsonValue& v : KLT::JsonReader::document(accountList).array()) {
        const QJsonObject o = v.toObject();
        // The source and the id stand in the nested object "pk", the other values directly in the
        // account.
        const QJsonObject pk = o.value(QStringLiteral("pk")).toObject();
        ZelvantoAccount a;
        a.bookingSource = str(pk, "bookingSource");
        a.globalId = str(pk, "globalId");
        a.name = str(o, "name");
        a.bankName = str(o, "bankName");
        a.bankCode = str(o, "bankCode");
        a.bic = str(o, "bic");
        a.updateAtStart = flagOf(o, "updateAtStart");
        a.iban = str(o, "iban");
        a.holder1 = str(o, "holder1");
        a.holder2 = str(o, "holder2");
        a.accountInfo = str(o, "accountInfo");
        a.isAutobanking = flagOf(o, "isAutobanking");
        a.accountNumber = str(o, "accountNumber");
        a.bankContactGlobalId = str(o, "bankContactGlobalId");
        zelvantoAccountList << a;
    }
    // Brings the accounts of a bank together, which the grouping below relies on: it starts a new
    // group whenever the name changes. It must also come before the table is filled, because the
    // rows store positions in this list.
    std::stable_sort(zelvantoAccountList.begin(), zelvantoAccountList.end(),
                     [](const ZelvantoAccount& a, const ZelvantoAccount& b) { return a.bankName < b.bankName; });
    int groups = 0;
    QString previous;
    // Counts the heading rows in advance, since the table can't grow. Accounts of the banks A, A,
    // B make 2 groups and so 5 rows. Accounts without a bank name sort first, equal the initial
    // empty text and get no heading.
    for (const ZelvantoAccount& a : qAsConst(zelvantoAccountList)) {
        if (a.bankName != previous) {
            ++groups;
            previous = a.bankName;
        }
    }
    acckontentable.recreate(QStringLiteral("SSSiiii"), zelvantoAccountList.size() + groups);
    // Stays empty without the plug-in, and then no account is ticked below.
    KLT::BookingAccounts visible;
    if (auto* plugin = KLT::ZorvanePlugin::instance())
        visible = plugin->getVisibleBookingAccounts();
    else
        klt_logAssert(__FILE__, __LINE__, QStringLiteral("bankingplugin != nullptr: ZorvanePlugin nullptr"));
    // Reset so that this pass finds the same group changes as the count above; otherwise rows and
    // count would differ.
    previous.clear();
    int row = 0;
    for (int i = 0; i < zelvantoAccountList.size(); ++i) {
        const ZelvantoAccount& a = zelvantoAccountList.at(i);
        // A heading row, marked by the 1 in column 5. For A, A, B the headings are rows 0 and 3,
        // the accounts rows 1, 2 and 4.
        if (a.bankName != previous) {
            previous = a.bankName;
            acckontentable.set(row, 0, a.bankName);
            acckontentable.set(row, 3, 0);
            acckontentable.set(row, 4, 0);
            acckontentable.set(row, 5, 1);
            acckontentable.set(row, 6, 0);
            ++row;
        }
        acckontentable.set(row, 0, a.name);
        acckontentable.set(row, 1, a.holder1);
        acckontentable.set(row, 2, a.iban.isEmpty() ? a.accountNumber : a.iban);
        // Ticks the accounts that are already among the visible booking accounts, found by their
        // global id.
        acckontentable.set(row, 3, visible.accountByAccountId(a.globalId).isValid() ? 1 : 0);
        acckontentable.set(row, 4, a.isAutobanking ? 1 : 0);
        acckontentable.set(row, 5, 0);
        // The position in zelvantoAccountList, which differs from the row number because of the
        // headings. Headings hold 0 here as well, so column 5 must be checked before this one is
        // used.
        acckontentable.set(row, 6, i);
        ++row;
    }
    setNumber(QStringLiteral("acckontentable"), acckontentable.rowCount());
    // The answer is true for unreadable or empty input as well, which just gives a table without
    // rows.
    return true;
}
