/*
 * Runs the set-up of the document box for the open case and keeps its result in the case options.
 * start() builds the wizard and its record, runs the two pages over the parent, and then reads the
 * choice from the record. User consent and cloud activation come before any case mark is written,
 * so a refusal or an activation error leaves the marks as they were. After the marks come the
 * account binding, then the removal or download of receipts, and last the refresh hook. The hooks
 * are process-wide functions that stay empty until their setters run.
 */
#include "boxeinrichtungwizard.h"

#include "boxeinrichtungpages.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/services/guards.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <memory>

namespace {
const QString Section = QStringLiteral("FileProperties");
// Two separate marks: a completed set-up sets the first to true even when the user chose inactive,
// and only the second carries that choice.
const QString KeyEingerichtet = QStringLiteral("DokaloEingerichtet");
const QString KeyAktiv = QStringLiteral("DokaloAktiv");

QString macros(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

// The function-local static is built on first use, so a setter can run at any point of start-up
// without depending on initialisation order across source files. The other hook accessors below
// follow the same pattern. An empty std::function throws when called, so callers test it first.
BoxEinrichtungWizard_::ReceiptDownload& receiptDownload()
{
    static BoxEinrichtungWizard_::ReceiptDownload download;
    return download;
}
std::function<QString()>& caseFileQuery()
{
    static std::function<QString()> query;
    return query;
}
std::function<void()>& afterSetup()
{
    static std::function<void()> refresh;
    return refresh;
}
BoxEinrichtungWizard::CloudCaseOwner& cloudCaseOwner()
{
    static BoxEinrichtungWizard::CloudCaseOwner query;
    return query;
}
std::function<void(const QString&, const QString&)>& bindingStore()
{
    static std::function<void(const QString&, const QString&)> store;
    return store;
}

// The constructor of this namespace-scope object does the registration during static
// initialisation, before anything asks for the record by its class name.
kxAddDatenBaseBuildList registerRecord("BoxEinrichtungWizard_", &kxDatenBaseBuild<BoxEinrichtungWizard_>::create,
                                       &kxDatenBaseBuild<BoxEinrichtungWizard_>::construct,
                                       &kxDatenBaseBuild<BoxEinrichtungWizard_>::size);
} // namespace

// Keeps the manager's raw number; status() does the mapping. For example 2 gives status 0, while 0
// and 1 both give status 1.
DokaloStatus DokaloStatus::fromManager(int managerState)
{
    DokaloStatus s;
    s.m_managerState = managerState;
    return s;
}

// ---------------------------------------------------------------- case marks

namespace BoxCaseSettings {
bool isDokaloEingerichtet() { return kxOptionsGlobal::getBoolOption(KeyEingerichtet, Section); }
bool isDokaloAktiv() { return kxOptionsGlobal::getBoolOption(KeyAktiv, Section); }
void setDokaloEingerichtet(bool on) { kxOptionsGlobal::updateOptionData(DatenTyp(on), KeyEingerichtet, Section); }
void setDokaloAktiv(bool on) { kxOptionsGlobal::updateOptionData(DatenTyp(on), KeyAktiv, Section); }
bool isBankingFall() { return kxOptionsGlobal::getBoolOption(QStringLiteral("BankingFall"), Section); }
} // namespace BoxCaseSettings

// ---------------------------------------------------------------- record

BoxEinrichtungWizard_::BoxEinrichtungWizard_()
    : kxCloudSetupRecord_(QStringLiteral("BoxEinrichtungWizard_"))
{
    // The variables must exist before Clear, which writes through getVar without checking the
    // result.
    initVars();
    Clear(0);
}

BoxEinrichtungWizard_::~BoxEinrichtungWizard_() = default;

int BoxEinrichtungWizard_::initVars()
{
    // Makes a repeated call harmless: existing variables are counted, not added a second time.
    if (varCount() > 0)
        return varCount();
    addVar(QStringLiteral("userGlobalId"), DatenTyp(QString()));
    addVar(QStringLiteral("tamrikkonto"), DatenTyp(QString()));
    addVar(QStringLiteral("boxAktivieren"), DatenTyp(false));
    addVar(QStringLiteral("belegecount"), DatenTyp(0u));
    return varCount();
}

// Resets the record for a new run. The activation choice is not blanked but read again from the
// case, so the wizard starts with the case's current setting.
void BoxEinrichtungWizard_::Clear(int mode)
{
    DatenBase::Clear(mode);
    setUserGlobalId(QString());
    setTamrikkonto(QString());
    m_status = DokaloStatus();
    getVar(QStringLiteral("belegecount"))->setValue(DatenTyp(0u));
    setBoxAktivieren(BoxCaseSettings::isDokaloAktiv());
}

bool BoxEinrichtungWizard_::boxAktivieren() const { return getVar(QStringLiteral("boxAktivieren"))->toBool(); }
void BoxEinrichtungWizard_::setBoxAktivieren(bool on) { getVar(QStringLiteral("boxAktivieren"))->setValue(DatenTyp(on)); }
unsigned int BoxEinrichtungWizard_::belegecount() const { return getVar(QStringLiteral("belegecount"))->toUInt(); }

void BoxEinrichtungWizard_::setReceiptDownload(ReceiptDownload download) { receiptDownload() = std::move(download); }

// Blocks until the download has returned, while queued progress signals keep the window
// responsive. The receipt count is reset first and filled only on success, so after a failed
// download belegecount() is 0.
bool BoxEinrichtungWizard_::downloadBoxItems(bool withProgress)
{
    kxCloudAccessManager* manager = kxCloudAccessManager::getInstance();
    // Leaves before a dialog, cursor or connection exists, so there is nothing to undo on this
    // path.
    if (!manager || !manager->isLoggedIn()) {
        KLT_LOG_ASSERT(QStringLiteral("manager != nullptr && manager->isLoggedIn()"));
        return false;
    }
    std::unique_ptr<QProgressDialog> progress;
    if (withProgress) {
        progress = std::make_unique<QProgressDialog>();
        // A range of 0 to 0 makes Qt show a busy indicator, as no total is set here.
        progress->setRange(0, 0);
        progress->setLabelText(macros(QStringLiteral("$TR(DOKALO) - Ihre Belege werden heruntergeladen")));
        progress->setCancelButtonText(QStringLiteral("Abbrechen"));
        // Cancelling only asks the manager to abort; this function still waits for the download
        // call to return and takes its result from there.
        connect(progress.get(), &QProgressDialog::canceled, this, &BoxEinrichtungWizard_::cancelLoadBoxItems);
        progress->show();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Queued, so updateNetworking runs from the event loop and not inside the manager's emit. The
    // handle is kept so that exactly this connection can be removed at the end.
    const QMetaObject::Connection c = connect(manager, &kxCloudAccessManager::loadProgress, this,
                                              &BoxEinrichtungWizard_::updateNetworking, Qt::QueuedConnection);
    getVar(QStringLiteral("belegecount"))->setValue(DatenTyp(0u));
    // Starts as true: with neither a hook nor a plug-in nothing is fetched, and the call succeeds
    // with a count of 0.
    bool ok = true;
    int received = 0, added = 0, changed = 0;
    auto* plugin = KLT::ZorvanePlugin::instance();
    // A hook that has been set takes precedence over the plug-in.
    if (receiptDownload())
        ok = receiptDownload()(KLT::BoxItem::TypeReceipt, received, added, changed);
    else if (plugin)
        ok = plugin->updateBoxItemsFromCloud(KLT::BoxItem::TypeReceipt, received, added, changed);
    // The lower bound of 0 matters because of the unsigned conversion: -1 would otherwise become
    // 4294967295 with a 32-bit int.
    if (ok)
        getVar(QStringLiteral("belegecount"))->setValue(DatenTyp(unsigned(qMax(0, received))));
    else
        klt_logAssert("services/finance/boxEinrichtung/boxeinrichtungwizard", __LINE__,
                      QStringLiteral("downloadBoxItems fehlgeschlagen"));
    disconnect(c);
    // Qt stacks override cursors, so this must match the setOverrideCursor above, which ran only
    // without the dialog.
    if (!withProgress)
        QApplication::restoreOverrideCursor();
    return ok;
}

void BoxEinrichtungWizard_::cancelLoadBoxItems()
{
    if (kxCloudAccessManager* manager = kxCloudAccessManager::getInstance())
        manager->abort();
}

// Ignores the byte counts; its purpose is to let pending events through, among them a click on the
// cancel button.
void BoxEinrichtungWizard_::updateNetworking(qint64, qint64)
{
    QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- frame

BoxEinrichtungWizard::BoxEinrichtungWizard(QWidget* parent)
    : kxCloudSetupWizard(parent, QStringLiteral("$TR(DOKALO) einrichten"))
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (cloud->isLoggedIn()) {
        setNextText(QStringLiteral("doweiter"));
        if (record())
            record()->setDokaloStatus(DokaloStatus::fromManager(cloud->lastDokaloStatus()));
    } else {
        setNextText(QStringLiteral("doanmelden"));
    }
}

BoxEinrichtungWizard::~BoxEinrichtungWizard() = default;

// Null when the wizard has no edit data or data of another type, so callers have to check.
BoxEinrichtungWizard_* BoxEinrichtungWizard::record() const
{
    return dynamic_cast<BoxEinrichtungWizard_*>(GetEditDaten());
}

void BoxEinrichtungWizard::registerAtStartup()
{
    // The page resources and the record's registration live in this library.
    Q_INIT_RESOURCE(boxeinrichtung);
    // Only checks and warns; the registration itself is done by the static object at the top.
    if (!DatenBaseRegistry::isRegistered(QStringLiteral("BoxEinrichtungWizard_")))
        kx_logWarning(QStringLiteral("BoxEinrichtungWizard_ ist nicht registriert"));
}

void BoxEinrichtungWizard::setCaseFileQuery(std::function<QString()> query) { caseFileQuery() = std::move(query); }
void BoxEinrichtungWizard::setAfterSetup(std::function<void()> refresh) { afterSetup() = std::move(refresh); }
void BoxEinrichtungWizard::setCloudCaseOwner(CloudCaseOwner query) { cloudCaseOwner() = std::move(query); }
void BoxEinrichtungWizard::setBindingStore(std::function<void(const QString&, const QString&)> store)
{
    bindingStore() = std::move(store);
}

// The text still contains its $TR and $IMAGE macros; the caller expands them before display.
QString BoxEinrichtungWizard::successText(bool withAccounts)
{
    if (withAccounts)
        return QStringLiteral("Sie haben die $TR(DOKALO) für diese Steuererklärung aktiviert und können Ihre Belege gemeinsam "
                              "mit den Buchungen aus $TR(ZORVANE) jetzt verwenden. Zum Aufrufen Ihrer Belege und Buchungen "
                              "klicken Sie den blauen Schalter unten rechts.<table width=\"100%\"><tr><td "
                              "align=\"center\">$IMAGE(DLG_KLICKBLAUERSCHALTERBELEGEBUCHUNGEN,387,124)</td></tr></table>");
    return QStringLiteral("Sie haben die $TR(DOKALO) für diese Steuererklärung aktiviert und können Ihre Belege jetzt "
                          "verwenden. Zum Aufrufen Ihrer Belege klicken Sie den blauen Schalter unten rechts.<table "
                          "width=\"100%\"><tr><td align=\"center\">$IMAGE(DLG_KLICKBLAUERSCHALTERBOX,387,124)</td></tr></table>");
}

void BoxEinrichtungWizard::start(QWidget* parent)
{
    if (refuseInSampleCase(parent, QStringLiteral("$TR(DOKALO)"),
                           QStringLiteral("In diesem Musterfall ist die Einrichtung von $TR(DOKALO) nicht möglich.")))
        return;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud->isConfigured()) {
        kx_logInfo(QStringLiteral("Dokalo: kein Cloud-Dienst eingerichtet"));
        return;
    }
    // The unique_ptr destroys the wizard on every return path below, and it stays alive while the
    // record is still read after the dialog has closed.
    auto wizard = std::make_unique<BoxEinrichtungWizard>(parent);
    auto* data = buildRecord<BoxEinrichtungWizard_>(wizard.get(), QStringLiteral("BoxEinrichtungWizard_"));
    if (!data)
        return;
    if (takeCaseAccount(cloudCaseOwner(), data) != CaseAccount::None && cloud->isLoggedIn())
        data->setDokaloStatus(DokaloStatus::fromManager(cloud->lastDokaloStatus()));
    logoutOtherAccount(data);
    wizard->appendPage(new BoxEinrichtungPage1(wizard.get(), zResId(21536, QString())));
    wizard->appendPage(new BoxEinrichtungPage2(wizard.get(), zResId(21537, QString())));

    // Ending the wizard without finishing returns here, before any case mark, binding or receipt
    // is touched.
    if (!wizard->runOver(parent))
        return;

    auto* plugin = KLT::ZorvanePlugin::instance();
    bool active = data->boxAktivieren();
    if (!active && plugin) {
        // Switching the box off removes its receipts from the case: the user agrees first.
        const int receipts = plugin->countBoxItems(KLT::BoxItem::TypeReceipt, KLT::BoxItemSearchType(0),
                                                   KLT::BoxItemAssignType(0));
        // With 0 receipts no question appears. With 3 the text names 3, and any answer other than
        // Yes ends the set-up with the marks unchanged. The number is inserted after macro
        // expansion.
        if (receipts > 0
            && KltServices::Message::yesNoQuestion(
                   parent, macros(QStringLiteral("$TR(DOKALO) ausschalten")),
                   macros(QStringLiteral("In dieser Steuererklärung sind %1 Belege aus der $TR(DOKALO) gespeichert. Wenn "
                                         "Sie die $TR(DOKALO) ausschalten, werden diese Belege aus der Steuererklärung "
                                         "entfernt.<br /><br />Möchten Sie die $TR(DOKALO) für diese Steuererklärung "
                                         "ausschalten?"))
                       .arg(receipts),
                   KLT::DialogButton::No)
                   != KLT::DialogButton::Yes)
            return;
    }
    // States 0 and 1 both lead to an activation request; only 2 skips it. This has to precede the
    // marks, so that a failure does not leave the case marked active.
    if (active && cloud->lastDokaloStatus() != 2) {
        // The program's own service keeps a box once it is switched on; the set-up does that.
        const kxCloudAccessManager::Error error = cloud->activateDokalo();
        if (!error.isOk()) {
            // The error text goes through literalText and is appended after macro expansion, so
            // macros() never processes it.
            KltServices::Message::message(parent, macros(QStringLiteral("$TR(DOKALO) - Fehler")),
                                          macros(QStringLiteral("Die $TR(DOKALO) konnte nicht eingeschaltet werden. "))
                                              + KltServices::literalText(error.text()));
            return;
        }
    }
    BoxCaseSettings::setDokaloEingerichtet(true);
    BoxCaseSettings::setDokaloAktiv(active);
    // The binding is stored for an inactive box as well, since the set-up counts as done either
    // way.
    if (bindingStore())
        bindingStore()(cloud->accountId(), cloud->accountName());
    // A failed download is reported but does not take back the marks; the refresh and the save
    // request below still follow.
    if (!active) {
        int removed = 0;
        if (plugin)
            plugin->deleteAllDokaloDocuments(KLT::BoxItem::TypeReceipt, removed);
    } else if (!data->downloadBoxItems(true)) {
        KltServices::Message::message(parent, macros(QStringLiteral("$TR(DOKALO) - Fehler")),
                                      QStringLiteral("Es ist ein Fehler beim Laden der Belege aufgetreten"));
    } else {
        KltServices::Message::message(parent, macros(QStringLiteral("$TR(DOKALO) erfolgreich eingerichtet")),
                                      macros(successText(plugin && plugin->countAccounts() > 0)));
    }
    if (afterSetup())
        afterSetup()();
    // The marks and receipts changed the case, so it is flagged as needing to be saved, provided
    // the active index yields one.
    if (Steuer* tax = GetSteuerPtr(ProjektIndex::activeIndex()))
        tax->SetSichernNoetig();
}
