#include "bankingeinrichtungwizard.h"

#include "bankingeinrichtungpages.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/jsonreader.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/services/guards.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressDialog>
#include <QPushButton>

#include <map>
#include <memory>

namespace {
const QString Section = QStringLiteral("FileProperties");
const QString KeyAbrufe = QStringLiteral("AutomatischeAbrufe");

QString macros(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

BankingEinrichtungWizard::CloudCaseOwner& cloudCaseOwner()
{
    static BankingEinrichtungWizard::CloudCaseOwner query;
    return query;
}
std::function<void()>& afterSetup()
{
    static std::function<void()> refresh;
    return refresh;
}
std::function<void()>& recount()
{
    static std::function<void()> f;
    return f;
}

kxAddDatenBaseBuildList registerRecord("BankingEinrichtungWizard_", &kxDatenBaseBuild<BankingEinrichtungWizard_>::create,
                                       &kxDatenBaseBuild<BankingEinrichtungWizard_>::construct,
                                       &kxDatenBaseBuild<BankingEinrichtungWizard_>::size);
} // namespace

// ---------------------------------------------------------------- finance status

FinanzenStatus FinanzenStatus::fromManager()
{
    FinanzenStatus s;
    if (kxCloudAccessManager* m = kxCloudAccessManager::getInstance()) {
        s.m_zelvanto = m->lastFinanzenStatus(0);
        s.m_cooperation = m->lastFinanzenStatus(1);
    }
    return s;
}

QString FinanzenStatus::sourceToString(int source)
{
    return source == 1 ? QStringLiteral("COOPERATION") : QStringLiteral("ZELVANTO");
}

// ---------------------------------------------------------------- automatic-retrieval entries

namespace KLT {

QList<CheckAutomaticAccounts::Entry> CheckAutomaticAccounts::check()
{
    QList<Entry> out;
    const QString text = kxOptionsGlobal::getOptionData(KeyAbrufe, Section).toQString();
    const QJsonDocument doc = KLT::JsonReader::document(text);
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        Entry e;
        e.function = o.value(QStringLiteral("function")).toInt();
        e.tamrikkontoId = o.value(QStringLiteral("accountId")).toString();
        e.tamrikkontoEmail = o.value(QStringLiteral("email")).toString();
        e.valid = e.function > 0 && !e.tamrikkontoId.isEmpty();
        out << e;
    }
    return out;
}

bool CheckAutomaticAccounts::store(int function, const QString& accountId, const QString& email)
{
    QJsonArray list;
    for (const Entry& e : check())
        if (e.function != function)
            list.append(QJsonObject{{QStringLiteral("function"), e.function},
                                    {QStringLiteral("accountId"), e.tamrikkontoId},
                                    {QStringLiteral("email"), e.tamrikkontoEmail}});
    list.append(QJsonObject{{QStringLiteral("function"), function},
                            {QStringLiteral("accountId"), accountId},
                            {QStringLiteral("email"), email}});
    return kxOptionsGlobal::updateOptionData(
        DatenTyp(QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact))), KeyAbrufe, Section);
}

} // namespace KLT

// ---------------------------------------------------------------- record

BankingEinrichtungWizard_::BankingEinrichtungWizard_()
    : kxCloudSetupRecord_(QStringLiteral("BankingEinrichtungWizard_"))
{
    initVars();
    Clear(0);
}

BankingEinrichtungWizard_::~BankingEinrichtungWizard_() = default;

int BankingEinrichtungWizard_::initVars()
{
    if (varCount() > 0)
        return varCount();
    addVar(QStringLiteral("startType"), DatenTyp(0));
    addVar(QStringLiteral("userGlobalId"), DatenTyp(QString()));
    addVar(QStringLiteral("tamrikkonto"), DatenTyp(QString()));
    addVar(QStringLiteral("zelvantoKontencount"), DatenTyp(0u));
    addVar(QStringLiteral("cooperationKontencount"), DatenTyp(0u));
    addVar(QStringLiteral("importKontencount"), DatenTyp(0u));
    addVar(QStringLiteral("buchungencount"), DatenTyp(0u));
    addVar(QStringLiteral("alreadyConfigured"), DatenTyp(false));
    return varCount();
}

void BankingEinrichtungWizard_::Clear(int mode)
{
    DatenBase::Clear(mode);
    setStartType(0);
    setUserGlobalId(QString());
    setTamrikkonto(QString());
    for (const char* name : {"zelvantoKontencount", "cooperationKontencount", "importKontencount", "buchungencount"})
        setCount(name, 0);
    finanzenStatus = FinanzenStatus();
    zelvantoAccounts.clear();
    cooperationAccounts.clear();
    bookings.clear();
    failedSources.clear();
    setAlreadyConfigured(false);
    // csvAccounts stays: every load rebuilds it.
}

int BankingEinrichtungWizard_::startType() const { return getVar(QStringLiteral("startType"))->toInt(); }
void BankingEinrichtungWizard_::setStartType(int type) { getVar(QStringLiteral("startType"))->setValue(DatenTyp(type)); }
unsigned int BankingEinrichtungWizard_::count(const char* name) const { return getVar(QLatin1String(name))->toUInt(); }
void BankingEinrichtungWizard_::setCount(const char* name, unsigned int value) { getVar(QLatin1String(name))->setValue(DatenTyp(value)); }
bool BankingEinrichtungWizard_::alreadyConfigured() const { return getVar(QStringLiteral("alreadyConfigured"))->toBool(); }
void BankingEinrichtungWizard_::setAlreadyConfigured(bool on) { getVar(QStringLiteral("alreadyConfigured"))->setValue(DatenTyp(on)); }

bool BankingEinrichtungWizard_::loadBankingAccounts()
{
    zelvantoAccounts.clear();
    cooperationAccounts.clear();
    csvAccounts.clear();
    bookings.clear();
    failedSources.clear();
    if (auto* plugin = KLT::ZorvanePlugin::instance())
        csvAccounts = plugin->getVisibleCSVAccounts();
    if (startType() == int(BankingEinrichtungWizardType::Import))
        return true;
    kxCloudAccessManager* manager = kxCloudAccessManager::getInstance();
    if (!manager || !manager->isLoggedIn()) {
        klt_logAssert(__FILE__, __LINE__, QStringLiteral("manager != nullptr && manager->isLoggedIn(): kxCloudAccessManager error"));
        return false;
    }
    // Every attempted load counts: one failed source makes the answer false.
    bool result = true;
    const auto loadSource = [&](int source, int bookingSource, KLT::BookingAccounts& accounts, const QString& what) {
        QByteArray buffer;
        if (!manager->getAccounts(source, buffer).isOk()) {
            klt_logAssert(__FILE__, __LINE__, QStringLiteral("Fehler beim Laden der %1").arg(what));
            failedSources << source;
            result = false;
            return;
        }
        if (!KLT::BookingAccounts::fromJSON(QString::fromUtf8(buffer), accounts, FinanzenStatus::sourceToString(source))) {
            klt_logAssert(__FILE__, __LINE__, QStringLiteral("Fehler beim Konvertieren der %1").arg(what));
            accounts.clear();
            failedSources << source;
            result = false;
            return;
        }
        if (accounts.isEmpty())
            return;
        buffer.clear();
        if (!manager->getDokaloItems(KLT::BoxItem::TypeBooking, bookingSource, buffer).isOk()) {
            klt_logAssert(__FILE__, __LINE__, QStringLiteral("Fehler beim Laden der Buchungen"));
            failedSources << source;
            result = false;
            return;
        }
        QList<KLT::BoxItem> items;
        KLT::ImportBoxItemError error = KLT::ImportBoxItemError(0);
        if (KLT::BoxItem::fromJSON(QString::fromUtf8(buffer), items, error)) {
            // The service may answer the bookings of every source: keep this one's.
            for (const KLT::BoxItem& item : items)
                if (item.getSource() == FinanzenStatus::sourceToString(source))
                    bookings << item;
        } else if (int(error) != 2) {
            klt_logAssert(__FILE__, __LINE__, QStringLiteral("Fehler beim Konvertieren der Buchungen"));
        }
    };
    if (FinanzenStatus::fromManager().zelvantoStatus() == 0)
        loadSource(0, 1, zelvantoAccounts, QStringLiteral("Accounts"));
    if (FinanzenStatus::fromManager().cooperationStatus() == 0)
        loadSource(1, 2, cooperationAccounts, QStringLiteral("cooperationAccounts"));
    finanzenStatus = FinanzenStatus::fromManager();
    return result;
}

void BankingEinrichtungWizard_::cancelLoadBankingAccounts()
{
    if (kxCloudAccessManager* manager = kxCloudAccessManager::getInstance())
        manager->abort();
}

// ---------------------------------------------------------------- frame

BankingEinrichtungWizard::BankingEinrichtungWizard(QWidget* parent)
    : kxCloudSetupWizard(parent, QStringLiteral("$TR(ZORVANE) einrichten"))
{
    setNextText(QStringLiteral("doweiter"));
    setFinishText(QStringLiteral("OK"));
}

BankingEinrichtungWizard::~BankingEinrichtungWizard() = default;

BankingEinrichtungWizard_* BankingEinrichtungWizard::record() const
{
    return dynamic_cast<BankingEinrichtungWizard_*>(GetEditDaten());
}

void BankingEinrichtungWizard::initDialog()
{
    BankingEinrichtungWizard_* data = record();
    if (!data)
        return;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (data->startType() == int(BankingEinrichtungWizardType::Import)) {
        setWizzardTitle(QStringLiteral("Importe verwalten"));
        if (window())
            window()->setWindowTitle(QStringLiteral("Importe verwalten"));
    } else if (cloud && cloud->isLoggedIn()) {
        data->finanzenStatus = FinanzenStatus::fromManager();
    } else {
        setNextText(QStringLiteral("doanmelden"));
    }
}

void BankingEinrichtungWizard::registerAtStartup()
{
    Q_INIT_RESOURCE(bankingeinrichtung);
    if (!DatenBaseRegistry::isRegistered(QStringLiteral("BankingEinrichtungWizard_")))
        kx_logWarning(QStringLiteral("BankingEinrichtungWizard_ ist nicht registriert"));
}

void BankingEinrichtungWizard::setCloudCaseOwner(CloudCaseOwner query) { cloudCaseOwner() = std::move(query); }
void BankingEinrichtungWizard::setAfterSetup(std::function<void()> refresh) { afterSetup() = std::move(refresh); }
void BankingEinrichtungWizard::setRecountBookings(std::function<void()> f) { recount() = std::move(f); }
void BankingEinrichtungWizard::recountBookings()
{
    if (recount())
        recount()();
}

namespace {
// A busy dialog over the parent while the accounts load.
class AccountsProgress
{
public:
    explicit AccountsProgress(QWidget* parent)
    {
        m_dialog = std::make_unique<QProgressDialog>(parent);
        m_dialog->setRange(0, 0);
        m_dialog->setLabelText(macros(QStringLiteral("$TR(ZORVANE) - Ihre Konten werden aktualisiert")));
        m_dialog->setCancelButton(nullptr);
        m_dialog->setMinimumDuration(0);
    }
    ~AccountsProgress() { m_dialog->close(); }
private:
    std::unique_ptr<QProgressDialog> m_dialog;
};
} // namespace

bool loadAccountsWithProgress(QWidget* parent, BankingEinrichtungWizard_* data)
{
    AccountsProgress progress(parent);
    return data->loadBankingAccounts();
}

void BankingEinrichtungWizard::start(QWidget* parent, int startTyp)
{
    if (refuseInSampleCase(parent, QStringLiteral("$TR(ZORVANE)"),
                           QStringLiteral("In diesem Musterfall ist $TR(ZORVANE) bereits vorbereitet. "
                                          "Eine Einrichtung ist nicht notwendig.")))
        return;
    auto* plugin = KLT::ZorvanePlugin::instance();
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    const bool import = startTyp == int(BankingEinrichtungWizardType::Import);
    if (import) {
        if (!plugin || plugin->countCSVAccounts() == 0) {
            KltServices::Message::message(parent, macros(QStringLiteral("$TR(ZORVANE)")),
                                          QStringLiteral("Sie haben noch keine Buchungen importiert."));
            return;
        }
    } else if (!cloud || !cloud->isConfigured()) {
        kx_logInfo(QStringLiteral("Zorvane: kein Cloud-Dienst eingerichtet"));
        return;
    }
    auto wizard = std::make_unique<BankingEinrichtungWizard>(parent);
    auto* data = buildRecord<BankingEinrichtungWizard_>(wizard.get(), QStringLiteral("BankingEinrichtungWizard_"));
    if (!data)
        return;
    data->setStartType(startTyp);

    if (!import) {
        const CaseAccount account = takeCaseAccount(cloudCaseOwner(), data);
        if (account != CaseAccount::None && cloud->isLoggedIn())
            data->finanzenStatus = FinanzenStatus::fromManager();
        if (account == CaseAccount::LoggedIn) {
            bool withEmail = false, bound = false;
            for (const auto& e : KLT::CheckAutomaticAccounts::check()) {
                if (e.getFunction() != 2)
                    continue;
                withEmail = withEmail || !e.getTamrikkontoEmail().isEmpty();
                bound = bound || e.getTamrikkontoID() == cloud->accountId();
            }
            // The case was set up under another account: that one logs in.
            if (withEmail && !bound) {
                cloud->logout();
                data->setUserGlobalId(QString());
                data->setTamrikkonto(QString());
                data->finanzenStatus = FinanzenStatus();
            }
        }
        logoutOtherAccount(data);
    }

    wizard->appendPage(new BankingEinrichtungPage1(wizard.get(), zResId(21531, QString())));
    wizard->appendPage(new BankingEinrichtungPage2(wizard.get(), zResId(21532, QString())));
    wizard->appendPage(new BankingEinrichtungPage3(wizard.get(), zResId(21533, QString())));

    bool editMode = false;
    if (import) {
        wizard->overjumpPage(true, 21531);
        wizard->overjumpPage(true, 21532);
        editMode = true;
        data->setAlreadyConfigured(true);
    } else if (!data->userGlobalId().isEmpty() && cloud->isLoggedIn() && cloud->accountId() == data->userGlobalId()
               && plugin && !plugin->getVisibleBookingAccounts().isEmpty()) {
        // An existing selection: straight to the account choice.
        const bool loaded = loadAccountsWithProgress(parent, data);
        if (loaded && (!data->zelvantoAccounts.isEmpty() || !data->cooperationAccounts.isEmpty())) {
            wizard->overjumpPage(true, 21531);
            wizard->overjumpPage(true, 21532);
            editMode = true;
            data->setAlreadyConfigured(true);
        }
    }

    if (!wizard->runOver(parent))
        return;

    if (!plugin) {
        KLT_LOG_ASSERT(QStringLiteral("bankingplugin != nullptr: ZorvanePlugin nullptr"));
    } else if (!plugin->getVisibleBookingAccounts().isEmpty()) {
        if (!import)
            KLT::CheckAutomaticAccounts::store(2, data->userGlobalId(), data->tamrikkonto());
        if (editMode) {
            KltServices::Message::message(
                parent, macros(QStringLiteral("$TR(ZORVANE) - Kontoauswahl wurde bearbeitet")),
                macros(QStringLiteral("Sie haben die Auswahl Ihrer Konten erfolgreich bearbeitet. Ihre Buchungen werden "
                                      "abgerufen und automatisch an den passenden Stellen Ihrer Steuererklärung angezeigt.")));
        } else {
            KltServices::Message::message(parent, macros(QStringLiteral("$TR(ZORVANE) mit $TR(zelvanto) erfolgreich eingerichtet")),
                                          macros(BankingEinrichtungWizard::successText(data->count("buchungencount"))));
        }
    }
    if (afterSetup())
        afterSetup()();
    if (Steuer* tax = GetSteuerPtr(ProjektIndex::defaultIndex()))
        tax->SetSichernNoetig();
}

QString BankingEinrichtungWizard::successText(unsigned int buchungencount)
{
    const QString year = QStringLiteral("$IF(isModiActive(BEL);$Y();$Y(1))");
    if (buchungencount > 0)
        return QStringLiteral("Ihre Buchungen werden jetzt automatisch in den passenden Bereichen Ihrer Steuererklärung "
                              "angezeigt. Zum Aufruf Ihrer Buchungen klicken Sie auf den blauen Schalter unten rechts.")
               + QStringLiteral("<table width=100%><tr><td align=center>$IMAGE(DLG_KLICKBLAUERSCHALTER,387,124)</td></tr></table>")
               + QStringLiteral("<b>Tipp für Ihre nächste Steuererklärung %1:</b><br />Aktivieren Sie die automatische "
                                "Umsatzabfrage in $TR(zelvanto) - oder rufen Sie jeweils rechtzeitig Ihre Buchungen ab. So "
                                "sammeln Sie fortlaufend alle Buchungen in $TR(zelvanto) und sind bestens für Ihre "
                                "Steuererklärung %1 vorbereitet.").arg(year);
    return QStringLiteral("Sie haben $TR(zelvanto) erfolgreich eingerichtet.<br /><br />")
           + QStringLiteral("<b>Hinweis zu den Buchungen:</b><br />Es wurden keine Buchungen importiert, die als steuerlich "
                            "relevant eingestuft wurden.<br /><br />")
           + QStringLiteral("<b>Tipp für Ihre Steuererklärung %1:</b><br />").arg(year)
           + QStringLiteral("Um keine relevanten Buchungen für das nächste Jahr zu vergessen, führen Sie bitte regelmäßig "
                            "Umsatzabfragen in $TR(zelvanto) durch. So sind Sie bestens für Ihre Steuererklärung %1 "
                            "vorbereitet.").arg(year);
}
