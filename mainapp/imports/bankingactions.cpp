// Banking and booking actions of the main window: the refresh of bookings
// and receipts from the cloud account, the details of an open invoice, the
// calculator, the banking set-up starter and the bank-connection hook over
// the account database.
#include <mainapp/commands/commandids.h>
#include <mainapp/imports/documentbox.h>
#include <mainapp/startcenterwindow/cloudfile.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/translation.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/imports/bankverbindungen.h>
#include <platform/services/appcontext.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/finance/bankingEinrichtung/bankingeinrichtungwizard.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/boxEinrichtung/boxeinrichtungwizard.h>
#include <services/finance/core/caseyear.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/kontoEinrichtung/kontoeinrichtungdialog.h>
#include <services/finance/overview/bookingstarter.h>

// The kind becomes the KLT::BoxItem::Type handed to updateBoxItemsFromCloud, the label goes into
// the title and message of the result. Accounts alone give 1, the box alone 2, both together 0.
// Neither would also end at 0, but getBookingsFromZelvanto returns with an error before it asks
// for that case.
kxQvkMainWindow::BookingRefresh kxQvkMainWindow::bookingRefreshFor(bool accounts, bool box)
{
    if (accounts && !box)
        return {1, QStringLiteral("Buchungen")};
    if (!accounts && box)
        return {2, QStringLiteral("Belege")};
    return {0, QStringLiteral("Belege und Buchungen")};
}

// Builds rich text: the error is escaped because it stands beside <br/> tags, while the label goes
// in as it is. The label has to read well after "Ihre". The count matters only on success, where 0
// selects the text saying that nothing was new.
QString kxQvkMainWindow::bookingRefreshMessage(const QString& label, bool ok, int changed, const QString& error)
{
    if (!ok)
        return QStringLiteral("Ihre %1 konnten nicht aktualisiert werden.").arg(label)
               + (error.isEmpty() ? QString() : QStringLiteral("<br/><br/>") + error.toHtmlEscaped());
    if (changed != 0)
        return QStringLiteral("Ihre %1 wurden erfolgreich aktualisiert.").arg(label);
    return QStringLiteral("Ihre %1 sind bereits auf dem neuesten Stand. Es wurde keine Änderung vorgenommen.").arg(label);
}

// Runs in a fixed order: the case's option, the login, the state of box and accounts, the
// download, the report. Each of the early steps can end the method, so nothing is downloaded
// before a login and at least one source are confirmed.
void kxQvkMainWindow::getBookingsFromZelvanto()
{
    QWidget* parent = KltServices::DialogHelper::getDialogParent();
    // A case with this option set gets the "up to date" message without any login or cloud call.
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("BankingFall"), QStringLiteral("FileProperties"))) {
        Hinweis(parent, QStringLiteral("Ihre Buchungen sind bereits auf dem neuesten Stand. Es wurde keine Änderung vorgenommen."),
                QStringLiteral("Buchungen aktualisieren"));
        return;
    }
    // The dialog can be left without logging in, so the login state is checked afterwards instead
    // of being taken for granted.
    kxCloudLoginDialog::showIfNeed(parent);
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud || !cloud->isLoggedIn())
        return;
    auto* plugin = KLT::ZorvanePlugin::instance();
    // The box may have been switched on or off since the last question
    // (in another program, on the web): its state is asked anew each time.
    kxBoxHooks::askState();
    // When both statuses are 0 the accounts are requested once. The JSON itself is dropped; the
    // statuses are read again for the decision below, so this call has to come before it.
    if (cloud->lastFinanzenStatus(0) == 0 && cloud->lastFinanzenStatus(1) == 0) {
        QByteArray json;
        cloud->getAccounts(0, json);
    }
    // One of the two statuses being 2 is enough, but the plugin must also know at least one
    // account. Without a plugin this is false, and the box alone can still carry the refresh.
    const bool accounts = plugin && (cloud->lastFinanzenStatus(0) == 2 || cloud->lastFinanzenStatus(1) == 2)
                          && plugin->countAccounts() > 0;
    // The account's box serves every case, but a case for which the user
    // switched it off in its set-up takes no receipts from it (the set-up
    // removed them from the case with the user's consent).
    const bool switchedOffHere = BoxCaseSettings::isDokaloEingerichtet() && !BoxCaseSettings::isDokaloAktiv();
    const bool box = kxNimbraUtils::isDokaloEingerichtetUndAktiv() && !switchedOffHere;
    if (!accounts && !box) {
        const QString boxName = kx_translate(QStringLiteral("DOKALO"));
        // The first text is for a box that is active in the account but switched off in this case,
        // the second for every other way of having no source. Mind the order of the arguments: %1
        // is the box name in the first text and the ZORVANE name in the second.
        kxError(parent,
                switchedOffHere && kxNimbraUtils::isDokaloEingerichtetUndAktiv()
                    ? QStringLiteral("Für diese Steuererklärung ist die %1 ausgeschaltet, und %2 ist nicht eingerichtet. "
                                     "Sie schalten die %1 unter Extras › „%1 einrichten“ wieder ein.")
                          .arg(boxName, kx_translate(QStringLiteral("ZORVANE")))
                    : QStringLiteral("Sie haben weder %1 noch %2 eingerichtet.")
                          .arg(kx_translate(QStringLiteral("ZORVANE")), boxName),
                false, QStringLiteral("Fehler"), 0x2000);
        return;
    }
    QString label = QStringLiteral("Belege und Buchungen");
    bool ok = true;
    int changed = 0;
    QString error;
    QString keptOut; // bookings of another year than the case's, told beside
    {
        // The inner block ends the wait cursor before a message box opens.
        KltServices::WaitCursor wait;
        if (plugin) {
            const BookingRefresh refresh = bookingRefreshFor(accounts, box);
            label = refresh.label;
            // Of the three counters only the second reaches the user, as the number of changes.
            // With received = 5 and second = 0 the message still says that nothing was changed.
            int received = 0, second = 0, third = 0;
            ok = plugin->updateBoxItemsFromCloud(KLT::BoxItem::Type(refresh.kind), received, second, third);
            if (!ok) {
                error = plugin->lastError();
                kx_logWarning(QStringLiteral("kxQvkMainWindow::getBookingsFromZelvanto - downloadBoxItems fehlgeschlagen: %1").arg(error));
            } else {
                changed = second;
                // Read directly after the successful download, as it reports on the last run.
                keptOut = KLT::CaseYear::lastKeptOutText();
            }
        }
    }
    // After a failure the starters keep what they show.
    if (ok)
        for (auto* starter : findChildren<KLT::BookingStarter*>())
            starter->slotCheckVisibility();
    const QString title = QStringLiteral("%1 aktualisieren").arg(label);
    if (ok)
        Hinweis(parent,
                bookingRefreshMessage(label, true, changed, QString())
                    + (keptOut.isEmpty() ? QString() : QStringLiteral("<br/><br/>") + keptOut.toHtmlEscaped()),
                title);
    else
        kltMessageError(parent, bookingRefreshMessage(label, false, 0, error), false, title);
}

// The id is placed into a $GETKONT expression, so 17 gives "$GETKONT(OFFENE_RECHNUNG_ID,17)". This
// method looks up no invoice data itself.
void kxQvkMainWindow::showRechnungDetails(int invoiceId)
{
    Hinweis(this, QStringLiteral("$GETKONT(OFFENE_RECHNUNG_ID,%1)").arg(invoiceId), QStringLiteral("Rechnung"));
}

void kxQvkMainWindow::showTaschenrechner()
{
    KLT::global::SendQtWmCommand(*this, cmd::Taschenrechner, 0u);
}

// Gives 2 only when accounts are to be edited, the plugin exists and all it has are CSV accounts.
// Every other combination, a missing plugin included, gives 0.
int kxQvkMainWindow::bankingEinrichtungKind(bool editAccounts)
{
    auto* plugin = KLT::ZorvanePlugin::instance();
    return editAccounts && plugin && plugin->hasOnlyCSVAccounts() ? 2 : 0;
}

void kxQvkMainWindow::startBankingEinrichtung(bool editAccounts)
{
    const int kind = bankingEinrichtungKind(editAccounts);
    kx_logInfo(QStringLiteral("startBankingEinrichtung: Art %1").arg(kind));
    BankingEinrichtungWizard::start(KltServices::DialogHelper::getDialogParent(), kind);
}

void kxQvkMainWindow::startBankingEinrichtung()
{
    startBankingEinrichtung(false);
}

// Toolbar and starters are refreshed whatever the dialog's outcome, since its result is not looked
// at here.
void kxQvkMainWindow::startBankingEinrichtung2()
{
    KontoEinrichtungDialog::start(KltServices::DialogHelper::getDialogParent());
    updateToolbar();
    for (auto* starter : findChildren<KLT::BookingStarter*>())
        starter->slotCheckVisibility();
}

// Action 1 fills the list, 3 returns the list's size, 4 fills the table; any other action returns
// 0. Actions 1 and 4 need the account database, which is opened and closed again within the call.
int kxQvkMainWindow::fillBankverbindungen(int action, const DatenTyp& value, TabListe* table, QList<ulqsType>& list)
{
    if (action != 1 && action != 3 && action != 4)
        return 0;
    // Answered from the list as it stands, before the database is touched.
    if (action == 3)
        return list.size();
    // Both later uses of the table dereference it unchecked and rely on this test.
    if (action == 4 && !table)
        return 0;
    const QString path = kxOptionsGlobal::getOptionData(QStringLiteral("Kontodatenbank"), QStringLiteral("FileProperties")).toQString();
    QString why;
    const QString connection = kxBankverbindungen::open(path, &why);
    // An empty connection name means that opening failed, with the reason in why. Action 1 then
    // empties the list so that no old entries remain, while action 4 leaves the table alone and
    // returns its present row count. There is no connection to close on this path.
    if (connection.isEmpty()) {
        kx_logInfo(QStringLiteral("fillBankverbindungen: %1").arg(why));
        if (action == 1)
            list.clear();
        return action == 4 ? table->rowCount() : 0;
    }
    int answer = 0;
    if (action == 1) {
        answer = kxBankverbindungen::fillListe(connection, value.isNull() ? QString() : value.toQString(0, QString()), list);
    } else {
        // For action 4 the list is an input: a first entry with the text "ImportBank" carries the
        // filter in its number. An entry with number 5 filters by 5; an empty list or another
        // first text gives 0.
        const int filter = !list.isEmpty() && list.first().text == QLatin1String("ImportBank") ? list.first().number : 0;
        answer = kxBankverbindungen::fillOnline(connection, filter, *table);
    }
    // Both fill branches come through here, so a return added above this line would leave the
    // connection open.
    kxBankverbindungen::close(connection);
    return answer;
}

namespace kxBankingHooks {

// Answers for the case open in the main window. On false, when there is no main window, no file
// name or no cloud case, both output strings are left untouched. The owner is read from the file
// beside the case, whose name is the case's full path plus ".acc".
bool cloudCaseOwner(QString& accountId, QString& accountName)
{
    auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
    const QString path = w ? w->getFName() : QString();
    if (path.isEmpty() || !kxNimbraUtils::isNimbraFall(path))
        return false;
    const cloudFile file = cloudFile::fromAccFile(path + QStringLiteral(".acc"));
    accountId = file.accountId;
    accountName = file.accountName;
    return true;
}

void registerAll()
{
    BankingEinrichtungWizard::registerAtStartup();
    KontoEinrichtungDialog::registerAtStartup();
    BankingEinrichtungWizard::setCloudCaseOwner(&cloudCaseOwner);
    // The main window is looked up when the hook runs, not captured here, so the hook does nothing
    // if there is none at that moment.
    BankingEinrichtungWizard::setAfterSetup([] {
        auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
        if (!w)
            return;
        w->updateToolbar();
        for (auto* starter : w->findChildren<KLT::BookingStarter*>())
            starter->slotCheckVisibility();
    });
    // The document box's set-up binds the case's box to the account (function 3).
    BoxEinrichtungWizard::setBindingStore([](const QString& accountId, const QString& accountName) {
        KLT::CheckAutomaticAccounts::store(3, accountId, accountName);
    });
    // The document box's login checks the banking's entries of the case.
    BoxAccountCheck::setEntriesQuery([] {
        // Invalid entries are passed on too, together with their flag, so the receiver has to look
        // at it.
        QList<BoxAutomaticAccount> out;
        for (const auto& e : KLT::CheckAutomaticAccounts::check())
            out << BoxAutomaticAccount{e.isValid(), e.getFunction(), e.getTamrikkontoID(), e.getTamrikkontoEmail()};
        return out;
    });
}

} // namespace kxBankingHooks
