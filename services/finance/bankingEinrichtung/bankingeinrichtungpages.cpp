/*
 * Takes the user through linking a case to a cloud account, setting up the banking product in the
 * browser and choosing the accounts whose bookings the case uses. The pages share one
 * BankingEinrichtungWizard_ record, reached through GetEditDaten(): page 1 signs in and may load
 * accounts into it, page 2 loads them after the browser setup, and page 3 shows them as tables.
 * Page 3 then hands the ticked accounts and their bookings to ZorvanePlugin. Started for imports,
 * page 3 shows just the CSV imports and can delete them.
 */
#include "bankingeinrichtungpages.h"

#include "bankingeinrichtungwizard.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/desktop.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/core/zorvaneautokategorization.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QUrl>

#include <map>

namespace {
QString macros(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

QString header(const QString& title)
{
    return QStringLiteral("<table border=0 cellspacing=0 cellpadding=0 width=95%><tr><td><h3>%1</h3></td></tr></table>")
        .arg(title);
}


// Online bookings the service has not filed go through the categorisation
// engine as a bank file's do; a category already given stays.
QList<KLT::BoxItem> categorised(QList<KLT::BoxItem> bookings)
{
    // open holds copies of the bookings to file, at their positions in the full list. With open
    // bookings at 1 and 3, at is [1, 3], so the engine's first result goes back to position 1 and
    // its second to position 3.
    QList<KLT::BoxItem> open;
    QList<int> at;
    for (int i = 0; i < bookings.size(); ++i)
        if (bookings.at(i).getType() == KLT::BoxItem::TypeBooking
            && (!bookings.at(i).hasValidCategory()
                || bookings.at(i).getCategory() == KLT::BoxItem::TaxCategory_Unkategorisiert)) {
            open << bookings.at(i);
            at << i;
        }
    // With nothing to file, the engine is not started and the list goes back as it came.
    if (open.isEmpty())
        return bookings;
    const QList<KLT::BoxItem> filed = ZorvaneAutokategorization::doAutokategorization(open);
    // Results are matched by position, so the engine has to keep the order it was given. The
    // double bound guards the indexes: if fewer results come back, the remaining bookings stay as
    // they were.
    for (int k = 0; k < filed.size() && k < at.size(); ++k)
        bookings[at.at(k)] = filed.at(k);
    return bookings;
}

// Both header lists have five columns because fillTable writes the same cells for either kind of
// table. Column 0 is the hidden id and column 4 the tick; tickedIds and delCSV read them by these
// numbers.
const QStringList OnlineHeaders{QStringLiteral("ID"), QStringLiteral("Bank"), QStringLiteral("Konto-Nr."),
                                QStringLiteral("Konto-Name"), QStringLiteral("Verwenden")};
const QStringList CsvHeaders{QStringLiteral("ID"), QStringLiteral("Datum"), QStringLiteral("Quelle"),
                             QStringLiteral("Nichts"), QStringLiteral("Entfernen")};
} // namespace

// ---------------------------------------------------------------- page 1

BankingEinrichtungPage1::BankingEinrichtungPage1(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : kxCloudLoginPage(wizard, resId, 502, QStringLiteral("VD_ZORVANE"))
{
}

// Null when the page has no edit data or data of another type, so callers test the result before
// using it.
BankingEinrichtungWizard_* BankingEinrichtungPage1::record() const
{
    return dynamic_cast<BankingEinrichtungWizard_*>(GetEditDaten());
}

// The account name already in the record wins. Failing that, the first valid automatic account
// with function 2 and an e-mail supplies it; without either, or without a record, the result is
// empty.
QString BankingEinrichtungPage1::presetName() const
{
    BankingEinrichtungWizard_* data = record();
    if (!data)
        return QString();
    if (!data->tamrikkonto().isEmpty())
        return data->tamrikkonto();
    for (const auto& e : KLT::CheckAutomaticAccounts::check())
        if (e.isValid() && e.getFunction() == 2 && !e.getTamrikkontoEmail().isEmpty())
            return e.getTamrikkontoEmail();
    return QString();
}

// The checks run from cheap to binding: the base page, the sign-in, then the two comparisons with
// accounts the case already uses. Only after these is the record written, so a refused account
// leaves it unchanged.
bool BankingEinrichtungPage1::eingabeOk()
{
    if (!kltOverlayWizzardPage::eingabeOk())
        return false;
    BankingEinrichtungWizard_* data = record();
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // The order of the conditions matters: signIn() runs only once the manager and the record are
    // known to exist.
    if (!cloud || !data || !signIn())
        return false;
    // The case's document box belongs to one account: the banking uses the same.
    for (const auto& e : KLT::CheckAutomaticAccounts::check()) {
        // This compares ids, not names, and must follow signIn(), since it needs the id of the
        // account just signed in with. The message shows the e-mail because the user knows the
        // account by that.
        if (e.isValid() && e.getFunction() == 3 && e.getTamrikkontoID() != cloud->accountId()) {
            kltMessageError(this,
                            macros(QStringLiteral("<p>Sie haben die $TR(DOKALO) mit dem tamrik:Konto %1 für diese "
                                                  "Steuererklärung eingerichtet.</p><p>Bitte verwenden Sie für das "
                                                  "$TR(ZORVANE) das gleiche Konto.</p>"))
                                .arg(KltServices::literalText(e.getTamrikkontoEmail())),
                            false, QStringLiteral("Fehler"));
            return false;
        }
    }
    // A case bound to another account: refuse before anything of that account is taken over.
    if (!data->userGlobalId().isEmpty() && data->userGlobalId() != cloud->accountId())
        return false;
    data->finanzenStatus = FinanzenStatus::fromManager();
    data->setTamrikkonto(cloud->accountName());
    // Only status 0 leads to a load here. With another status the wizard goes on with the account
    // lists and the alreadyConfigured flag as they are.
    if (data->finanzenStatus.zelvantoStatus() == 0) {
        const bool loaded = loadAccountsWithProgress(this, data);
        // One account from either source is enough to pass over page 21532. A load that succeeds
        // but brings no account is treated like a failed one.
        if (loaded && (!data->zelvantoAccounts.isEmpty() || !data->cooperationAccounts.isEmpty())) {
            auto* plugin = KLT::ZorvanePlugin::instance();
            // The flag is used again on page 3, where it makes that page the last one and selects
            // the wording of noAccountText.
            data->setAlreadyConfigured(plugin && plugin->countAccounts() > 0);
            if (wizzard())
                wizzard()->overjumpPage(true, 21532);
        } else {
            data->setAlreadyConfigured(false);
        }
    }
    // An id that is already set equals this account's, as the comparison above has returned
    // otherwise; so only an empty one needs filling.
    if (data->userGlobalId().isEmpty())
        data->setUserGlobalId(cloud->accountId());
    return cloud->isLoggedIn();
}

// ---------------------------------------------------------------- page 2

QString BankingEinrichtungPage2::browserText(bool opened, const QUrl& url)
{
    const QString rest = QStringLiteral("Bitte richten Sie dort alle Bankkonten ein, die für Ihre Steuererklärung "
                                        "relevant sind.<br /><br /><b>Schließen Sie diese Meldung</b>, wenn Sie die "
                                        "Einrichtung abgeschlossen haben.");
    // Three openings share one ending: the browser opened, it did not open but the address is
    // known and shown for typing in, or there is no valid address at all.
    if (opened)
        return macros(QStringLiteral("Wir haben $TR(zelvanto) in <b>Ihrem Internet-Browser</b> für Sie geöffnet. ")) + rest;
    if (url.isValid()) {
        // The message text is HTML, so characters such as the & between query parameters must be
        // escaped to show up as typed.
        const QString address = url.toString().toHtmlEscaped();
        // Macros are replaced before the address is put in, so that nothing within the address is
        // taken for a macro.
        return macros(QStringLiteral("Ihr Internet-Browser ließ sich nicht öffnen. Bitte öffnen Sie selbst die Adresse "
                                     "<b>%1</b> von $TR(zelvanto). "))
                   .arg(address)
               + rest;
    }
    return macros(QStringLiteral("Für $TR(zelvanto) ist in diesem Programm keine Internetadresse hinterlegt. Bitte "
                                 "melden Sie sich selbst bei $TR(zelvanto) an. "))
           + rest;
}

BankingEinrichtungPage2::BankingEinrichtungPage2(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : kltOverlayWizzardPage(wizard, resId, 0)
{
    setWindowTitle(macros(QStringLiteral("$TR(zelvanto) einrichten")));
}

void BankingEinrichtungPage2::doBeforeShow()
{
    if (auto* w = qobject_cast<BankingEinrichtungWizard*>(wizzard())) {
        w->setNextWidth(170);
        w->setNextText(QStringLiteral("zelvanto_einrichten"));
    }
}

// The user does the setup in the browser while the message from browserText is open and closes it
// when finished. The code after that message therefore asks for the state anew instead of relying
// on what page 1 found.
bool BankingEinrichtungPage2::eingabeOk()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    QUrl url;
    {
        // The service serves the product's page (the program's own on this
        // computer, or the one named in the cloud settings), opened with a
        // one-time address of the logged-in account.
        const kxCloudAccessManager::Error error =
            cloud ? cloud->bankingPageAddress(url)
                  : kxCloudAccessManager::Error(kxCloudAccessManager::Error::ErrorType::NotConfigured,
                                                QStringLiteral("Der Onlinedienst ist nicht eingerichtet."));
        // Without an address from the service there is nothing to open, so the page stays and the
        // user can try again.
        if (!error.isOk()) {
            KltServices::Message::message(
                this, macros(QStringLiteral("$TR(zelvanto) einrichten")),
                macros(QStringLiteral("Die Seite von $TR(zelvanto) ließ sich beim Dienst auf diesem Computer nicht "
                                      "öffnen:<br />%1"))
                    .arg(KltServices::literalText(error.text())),
                1, 1);
            return false;
        }
    }
    // An invalid address is never passed to the desktop. opened is then false, and browserText
    // picks the wording without an address.
    const bool opened = url.isValid() && KltServices::Desktop::openUrl(url);
    KltServices::Message::message(this, macros(QStringLiteral("$TR(zelvanto) einrichten")), browserText(opened, url),
                                  0x40, 0x40);
    auto* data = dynamic_cast<BankingEinrichtungWizard_*>(GetEditDaten());
    // With no record to fill, the page lets the user go on and skips the check for accounts.
    if (!data || !cloud)
        return true;
    cloud->renewLogin();
    // Ask the cloud afresh: the product was set up just now.
    QByteArray probe;
    // The order counts: login renewed, accounts requested, and only then the status read. The
    // content of the reply is not needed here, as the lists are filled by
    // loadAccountsWithProgress.
    cloud->getAccounts(0, probe);
    data->finanzenStatus = FinanzenStatus::fromManager();
    // Unlike page 1, a status of 0 from either source is enough to load.
    if (data->finanzenStatus.zelvantoStatus() == 0 || data->finanzenStatus.cooperationStatus() == 0)
        loadAccountsWithProgress(this, data);
    // The page holds if neither source has status 0 or if both lists are empty. Example: one
    // source at 0 with a single account passes even if the other has a different status; a source
    // at 0 without accounts does not. The first half also stops lists left from an earlier load
    // from counting when both sources now fail.
    if ((data->finanzenStatus.zelvantoStatus() != 0 && data->finanzenStatus.cooperationStatus() != 0)
        || (data->zelvantoAccounts.isEmpty() && data->cooperationAccounts.isEmpty())) {
        KltServices::Message::message(
            this, macros(QStringLiteral("Einrichtung von $TR(ZORVANE) fehlgeschlagen")),
            macros(QStringLiteral("Wir haben keine Kontoinformationen von $TR(zelvanto) erhalten. Bitte überprüfen Sie, ob "
                                  "die Einrichtung von $TR(zelvanto) erfolgreich war oder starten Sie die Einrichtung erneut.")),
            1, 1);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- tables

KontenTableModel::KontenTableModel(QObject* parent) : QStandardItemModel(0, 5, parent) {}

// Alignment is answered here by column, so the cells fillTable creates need none of their own;
// other roles go to the base model.
QVariant KontenTableModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::TextAlignmentRole)
        return index.column() == 4 ? int(Qt::AlignCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    return QStandardItemModel::data(index, role);
}

// No cell can be selected or edited as text. Only column 4 reacts to the user, through its check
// box, and it is explicitly enabled for that.
Qt::ItemFlags KontenTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QStandardItemModel::flags(index) & ~Qt::ItemIsSelectable;
    if (index.column() == 4)
        return (f | Qt::ItemIsUserCheckable | Qt::ItemIsEnabled) & ~Qt::ItemIsEditable;
    return f & ~Qt::ItemIsEditable;
}

KontenauswahlTable::KontenauswahlTable(KontenTableModel* model, QWidget* parent) : QTableView(parent)
{
    // The model goes in before the header is set up: column 0 can be hidden only once the header
    // has sections, and these come from the model.
    setModel(model);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsMovable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionMode(QAbstractItemView::NoSelection);
    setColumnHidden(0, true);
}

// ---------------------------------------------------------------- page 3

BankingEinrichtungPage3::BankingEinrichtungPage3(kltOverlayWizzardDialog* wizard, const zResId& resId)
    : kltOverlayWizzardPage(wizard, resId, 0)
{
    // The record is taken from the wizard passed in. If that is null or holds other data, the
    // title for choosing accounts is used.
    auto* data = dynamic_cast<BankingEinrichtungWizard_*>(wizard ? wizard->GetEditDaten() : nullptr);
    const QString title = data && data->startType() == int(BankingEinrichtungWizardType::Import)
                              ? QStringLiteral("Importe verwalten")
                              : QStringLiteral("Konten für Ihre Steuererklärung auswählen");
    setWindowTitle(title);
}

BankingEinrichtungWizard_* BankingEinrichtungPage3::record() const
{
    return dynamic_cast<BankingEinrichtungWizard_*>(GetEditDaten());
}

// The base class reads the page first; then the tables and buttons made here take the place of its
// controls by name. The models and tables exist only from this call on, which is why fillTable
// accepts a null model.
bool BankingEinrichtungPage3::tryToReadXml()
{
    const bool ok = kltOverlayWizzardPage::tryToReadXml();
    // model and table are references to the page's members, so the lambda sets those directly. The
    // page is the parent of both and deletes them.
    const auto makeTable = [this](KontenTableModel*& model, KontenauswahlTable*& table, bool csv) {
        model = new KontenTableModel(this);
        model->setHorizontalHeaderLabels(csv ? CsvHeaders : OnlineHeaders);
        table = new KontenauswahlTable(model, this);
        if (csv) {
            // fillTable writes the account name into column 3 for imports too; here it is merely
            // hidden, which keeps the tick in column 4 for every table.
            table->setColumnHidden(3, true);
            // The call without a column sets all sections, so it has to come before the one that
            // lets column 2 take the remaining width.
            table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
            table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
        } else {
            table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        }
    };
    makeTable(m_productModel, m_productTable, false);
    m_productTable->setObjectName(QStringLiteral("zelvantokontentable"));
    kxReplacePageControl(this, QStringLiteral("zelvantokontentable"), m_productTable);
    m_refresh = new QPushButton(QStringLiteral("Konten aktualisieren"), this);
    connect(m_refresh, &QPushButton::clicked, this, &BankingEinrichtungPage3::refreshTable);
    kxReplacePageControl(this, QStringLiteral("refresh"), m_refresh);
    makeTable(m_cooperationModel, m_cooperationTable, false);
    m_cooperationTable->setObjectName(QStringLiteral("cooperationkontentable"));
    kxReplacePageControl(this, QStringLiteral("cooperationkontentable"), m_cooperationTable);
    makeTable(m_csvModel, m_csvTable, true);
    m_csvTable->setObjectName(QStringLiteral("csvkontentable"));
    kxReplacePageControl(this, QStringLiteral("csvkontentable"), m_csvTable);
    m_delete = new QPushButton(QStringLiteral("Ausgewählte Importe löschen"), this);
    connect(m_delete, &QPushButton::clicked, this, &BankingEinrichtungPage3::delCSV);
    kxReplacePageControl(this, QStringLiteral("delcsv"), m_delete);
    // An import start leaves just the CSV table and its delete button of the controls made here.
    // The online tables still exist and are filled, only hidden.
    const bool import = record() && record()->startType() == int(BankingEinrichtungWizardType::Import);
    for (QWidget* online : {static_cast<QWidget*>(m_productTable), static_cast<QWidget*>(m_cooperationTable),
                            static_cast<QWidget*>(m_refresh)})
        online->setVisible(!import);
    return ok;
}

void BankingEinrichtungPage3::fillTable(KontenTableModel* model, const KLT::BookingAccounts& accounts,
                                        const KLT::BookingAccounts& selection, bool csv)
{
    if (!record() || !model)
        return;
    // Removing the rows keeps the five columns, and with them the hidden columns and resize modes
    // from tryToReadXml. clear() would drop the columns as well.
    model->removeRows(0, model->rowCount());
    model->setHorizontalHeaderLabels(csv ? CsvHeaders : OnlineHeaders);
    // Rows start at 0: this model holds no extra row.
    int row = 0;
    for (const KLT::BookingAccount& account : accounts) {
        if (!account.isValid()) {
            klt_logAssert(__FILE__, __LINE__, QStringLiteral("p_table && p_model && p_bookingaccount.isValid(): model nullptr oder parameterfehler"));
            // row grows only on insertion, so a skipped account leaves no gap in the numbering.
            continue;
        }
        // An empty selection ticks every online account, which gives a first setup all of them.
        // With accounts A, B, C and the selection B, only B is ticked. In the CSV table a tick
        // means deletion, so rows there always start unticked.
        const bool ticked = !csv && (selection.isEmpty() || selection.contains(account));
        QList<QStandardItem*> cells;
        cells << new QStandardItem(account.getAccountID()) << new QStandardItem(account.getBank())
              << new QStandardItem(account.getKonto()) << new QStandardItem(account.getAccountName());
        auto* tick = new QStandardItem;
        tick->setCheckable(true);
        tick->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
        cells << tick;
        model->insertRow(row++, cells);
    }
}

// With csvOnly, the online tables are left alone, so ticks the user has set there survive and no
// load is started.
void BankingEinrichtungPage3::fillTables(bool csvOnly)
{
    BankingEinrichtungWizard_* data = record();
    if (!data)
        return;
    if (!csvOnly) {
        // A load is needed when no list holds an account or, outside the import start, when there
        // are no bookings, since eingabeOk has to store these with the accounts. An import start
        // with CSV accounts present gets by without the cloud.
        if ((data->zelvantoAccounts.isEmpty() && data->cooperationAccounts.isEmpty() && data->csvAccounts.isEmpty())
            || (data->startType() != int(BankingEinrichtungWizardType::Import) && data->bookings.isEmpty())) {
            if (!loadAccountsWithProgress(this, data))
                klt_logAssert(__FILE__, __LINE__, QStringLiteral("done: loadBankingAccounts failed"));
        }
        auto* plugin = KLT::ZorvanePlugin::instance();
        // The stored choice of the case provides the ticks. Without the plugin it is empty, and
        // fillTable then ticks all accounts.
        const KLT::BookingAccounts selection = plugin ? plugin->getVisibleBookingAccounts() : KLT::BookingAccounts();
        const KLT::BookingAccounts product = data->zelvantoAccounts.getAccountsForSource(FinanzenStatus::sourceToString(0));
        const KLT::BookingAccounts cooperation =
            data->cooperationAccounts.getAccountsForSource(FinanzenStatus::sourceToString(1));
        fillTable(m_productModel, product, selection, false);
        fillTable(m_cooperationModel, cooperation, selection, false);
        // The count follows the rows actually shown: three accounts, one of them invalid, give two
        // rows and the count 2. A missing model counts as 0.
        data->setCount("zelvantoKontencount", unsigned(qMin(m_productModel ? m_productModel->rowCount() : 0, product.size())));
        data->setCount("cooperationKontencount",
                       unsigned(qMin(m_cooperationModel ? m_cooperationModel->rowCount() : 0, cooperation.size())));
    }
    fillTable(m_csvModel, data->csvAccounts, data->csvAccounts, true);
    data->setCount("importKontencount", unsigned(qMin(m_csvModel ? m_csvModel->rowCount() : 0, data->csvAccounts.size())));
    refreshControls();
}

void BankingEinrichtungPage3::initBeforeShow()
{
    kltOverlayWizzardPage::initBeforeShow();
    fillTables(false);
}

void BankingEinrichtungPage3::doAfterShow()
{
    kltOverlayWizzardPage::doAfterShow();
    if (auto* w = qobject_cast<BankingEinrichtungWizard*>(wizzard())) {
        BankingEinrichtungWizard_* data = record();
        // Starting for imports or with banking already configured, this page ends the wizard;
        // otherwise the wizard's state is left as it is.
        if (data && (data->startType() == int(BankingEinrichtungWizardType::Import) || data->alreadyConfigured()))
            w->setState(kltOverlayWizzardDialog::StateLastPage);
        w->setFinishText(QStringLiteral("dofertig"));
    }
}

// Loads the accounts again under a renewed login. fillTables then sets the ticks from the stored
// selection, so ticks not yet confirmed with eingabeOk are replaced.
void BankingEinrichtungPage3::refreshTable()
{
    BankingEinrichtungWizard_* data = record();
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!data || data->startType() == int(BankingEinrichtungWizardType::Import) || !cloud || !cloud->isLoggedIn())
        return;
    cloud->renewLogin();
    loadAccountsWithProgress(this, data);
    fillTables(false);
}

QStringList BankingEinrichtungPage3::tickedIds(const QStandardItemModel* model)
{
    QStringList ids;
    // A null model gives an empty list, and a row without an id is passed over. The id comes from
    // column 0, which the model still delivers although the view hides it.
    for (int row = 0; model && row < model->rowCount(); ++row) {
        const QString id = model->index(row, 0).data().toString();
        if (!id.isEmpty() && model->index(row, 4).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            ids << id;
    }
    return ids;
}

// Singular up to 1, plural from 2: n = 1 gives "Import wirklich löschen?" and n = 3 "Importe
// wirklich löschen?". deleteText draws the same line, so title and text agree.
QString BankingEinrichtungPage3::deleteTitle(int n)
{
    return QStringLiteral("%1 wirklich löschen?").arg(n <= 1 ? QStringLiteral("Import") : QStringLiteral("Importe"));
}

QString BankingEinrichtungPage3::deleteText(int n)
{
    const bool one = n <= 1;
    return QStringLiteral("<p>Wenn Sie %1 löschen, werden alle zugehörigen Buchungen entfernt und können nicht mehr in "
                          "dieser Erklärung verwendet werden.")
               .arg(one ? QStringLiteral("den Import") : QStringLiteral("die Importe"))
           + QStringLiteral("Beträge, die Sie bereits in Ihrer Steuererklärung eingetragen haben, bleiben unverändert.</p>"
                            "<p>Möchten Sie %1 jetzt löschen?</p>")
                 .arg(one ? QStringLiteral("den ausgewählten Import") : QStringLiteral("die ausgewählten Importe"));
}

QString BankingEinrichtungPage3::noAccountText(bool alreadyConfigured)
{
    // Before the first setup, going on without an account means banking is not activated;
    // afterwards it means switching it off. The question must name the right one, because
    // eingabeOk acts on the answer.
    if (!alreadyConfigured)
        return QStringLiteral("Möchten Sie Buchungen in Ihre Steuererklärung übernehmen, müssen Sie mindestens ein Konto "
                              "auswählen. Wenn Sie kein Konto auswählen, wird zorvane für diese Steuererklärung nicht "
                              "aktiviert.<br /><br />Wollen Sie die Einrichtung von zorvane dennoch beenden?");
    return QStringLiteral("Möchten Sie Buchungen in Ihre Steuererklärung übernehmen, müssen Sie mindestens ein Konto "
                          "auswählen. Wenn Sie kein Konto auswählen, wird zorvane für diese Steuererklärung ausgeschaltet."
                          "<br /><br /><b>Hinweis</b>: Sie können zorvane jederzeit wieder einrichten.<br /><br />Wollen "
                          "Sie zorvane für diese Steuererklärung ausschalten?");
}

void BankingEinrichtungPage3::delCSV()
{
    BankingEinrichtungWizard_* data = record();
    if (!data || !m_csvModel) {
        KLT_LOG_ASSERT(QStringLiteral("dptr BankingEinrichtungPage3::delCSV nullptr"));
        return;
    }
    // The rows are split in two: the ticked ids decide the question's wording, the others form the
    // list that is stored. With rows A, B, C and B ticked, the question speaks of one import, and
    // the plugin receives A and C.
    QStringList remove, keep;
    for (int row = 0; row < m_csvModel->rowCount(); ++row) {
        const QString id = m_csvModel->index(row, 0).data().toString();
        if (id.isEmpty())
            continue;
        (m_csvModel->index(row, 4).data(Qt::CheckStateRole).toInt() == Qt::Checked ? remove : keep) << id;
    }
    if (remove.isEmpty()) {
        Hinweis(this, QStringLiteral("Bitte wählen Sie mindestens einen Import zum Löschen aus."), QStringLiteral("Hinweis"));
        return;
    }
    // Up to this question nothing has changed, so any answer but Yes leaves the imports as they
    // are.
    if (KltServices::Message::yesNoQuestion(this, deleteTitle(remove.size()), deleteText(remove.size()),
                                            KLT::DialogButton::Yes) != KLT::DialogButton::Yes)
        return;
    auto* plugin = KLT::ZorvanePlugin::instance();
    if (!plugin) {
        KLT_LOG_ASSERT(QStringLiteral("bankingplugin != nullptr: ZorvanePlugin nullptr"));
        return;
    }
    KLT::BookingAccounts kept;
    for (const QString& id : keep) {
        const KLT::BookingAccount a = data->csvAccounts.accountByAccountId(id);
        if (a.isValid())
            kept << a;
    }
    // Deletion works by handing over what remains; if all rows were ticked, that is an empty list.
    plugin->setVisibleCSVAccounts(kept);
    // The list is read back from the plugin, so that the table and the count show what is stored
    // there, not what was asked for.
    data->csvAccounts = plugin->getVisibleCSVAccounts();
    fillTables(true);
}

// There are three ways through: an import start only recounts, as delCSV has already stored its
// changes; no account chosen asks whether to go on without banking; otherwise the selection is
// stored first and the bookings after it. True lets the wizard continue.
bool BankingEinrichtungPage3::eingabeOk()
{
    BankingEinrichtungWizard_* data = record();
    if (!data) {
        KLT_LOG_ASSERT(QStringLiteral("dptr BankingEinrichtungPage3::eingabeOk nullptr"));
        return false;
    }
    if (data->startType() == int(BankingEinrichtungWizardType::Import)) {
        BankingEinrichtungWizard::recountBookings();
        return true;
    }
    const QStringList chosen = tickedIds(m_productModel) + tickedIds(m_cooperationModel);
    auto* plugin = KLT::ZorvanePlugin::instance();
    if (!plugin)
        KLT_LOG_ASSERT(QStringLiteral("bankingplugin != nullptr: ZorvanePlugin nullptr"));
    // The stored accounts of a source whose load failed stay chosen: the user could not see them.
    KLT::BookingAccounts keptOfFailed;
    // An account in neither loaded list had no row and thus no tick to remove. If A was loaded and
    // X belongs to a failed source, X is kept whatever the user does, while A depends on its tick.
    if (plugin && !data->failedSources.isEmpty())
        for (const KLT::BookingAccount& a : plugin->getVisibleBookingAccounts())
            if (!data->zelvantoAccounts.contains(a) && !data->cooperationAccounts.contains(a))
                keptOfFailed << a;
    // The question appears only if accounts were there to choose and nothing would remain. An
    // account kept from a failed source suppresses it, as banking then stays in use.
    if (chosen.isEmpty() && keptOfFailed.isEmpty()
        && (!data->zelvantoAccounts.isEmpty() || !data->cooperationAccounts.isEmpty())) {
        if (KltServices::Message::yesNoQuestion(this, QStringLiteral("Kein Konto ausgewählt"),
                                                macros(noAccountText(data->alreadyConfigured())),
                                                KLT::DialogButton::Yes) != KLT::DialogButton::Yes)
            return false;
        // Storing an empty selection is what switches banking off for the case.
        if (plugin) {
            KLT::BookingAccounts none;
            plugin->setVisibleBookingAccounts(data->userGlobalId(), data->tamrikkonto(), none);
        }
        BankingEinrichtungWizard::recountBookings();
        return true;
    }
    if (data->bookings.isEmpty())
        klt_logAssert(__FILE__, __LINE__, QStringLiteral("!dptr->bookings.isEmpty(): ::eingabeOk keine Buchungen vorhanden"));
    if (plugin) {
        // The selection starts with the kept accounts, because the call below sets the whole list
        // and would otherwise drop them.
        KLT::BookingAccounts selection = keptOfFailed;
        std::map<QString, QList<KLT::BoxItem>> groups;
        for (const QString& id : chosen) {
            KLT::BookingAccount account = data->zelvantoAccounts.accountByAccountId(id);
            if (!account.isValid())
                account = data->cooperationAccounts.accountByAccountId(id);
            if (!account.isValid()) {
                klt_logAssert(__FILE__, __LINE__, QStringLiteral("BookingAccount fehler"));
                continue;
            }
            selection << account;
            // Naming the group creates it, so a source with a chosen account is passed to
            // setBoxItems even when no booking matches.
            QList<KLT::BoxItem>& group = groups[account.getSource()];
            for (const KLT::BoxItem& booking : data->bookings) {
                if (booking.getAccountID() != id)
                    continue;
                // Groups are stored by source, so a booking with the right account id but a
                // different source must not slip into the group; it is logged and left out.
                if (booking.getSource() == account.getSource())
                    group << booking;
                else
                    klt_logAssert(__FILE__, __LINE__, QStringLiteral("Fehler in Source"));
            }
        }
        // This has to be read before the selection is set, since the count refers to the active
        // accounts and changes with them.
        const int before = plugin->countOnlineBookingsForActiveAccounts();
        plugin->setVisibleBookingAccounts(data->userGlobalId(), data->tamrikkonto(), selection);
        // One call per source, with the open bookings categorised just before they are stored.
        for (const auto& group : groups) {
            int c1 = 0, c2 = 0, c3 = 0;
            plugin->setBoxItems(data->userGlobalId(), data->tamrikkonto(), KLT::BoxItem::TypeBooking,
                                categorised(group.second), c1, c2, c3);
        }
        const int after = plugin->countOnlineBookingsForActiveAccounts();
        // The difference is taken only when it is positive, as a negative one would wrap round to
        // a huge unsigned number. 40 before and 55 after give 15; 40 before and 30 after give 0.
        data->setCount("buchungencount", after > before ? unsigned(after - before) : 0u);
    }
    if (!chosen.isEmpty())
        BankingEinrichtungWizard::recountBookings();
    // Both lists can be empty here only if no source delivered an account, since otherwise the
    // question above has already returned. The page then stays.
    return !chosen.isEmpty() || !keptOfFailed.isEmpty();
}
