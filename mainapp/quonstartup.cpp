// The program's start-up registrations (see quonstartup.h).
#include "quonstartup.h"

#include "clientdatabase.h"
#include "cloudhooks.h"
#include "quonbox.h"
#include "kxqvkmainwindow.h"
#include "quonmodes.h"
#include "zorvaneplugin.h"

#include <inc/repdef/repdefsp.h>
#include <steuer/assfunc.h>

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/parserhooks.h>
#include <platform/core/parserreplace.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/kxmessagebridge.h>
#include <platform/gui/viewers.h>
#include <platform/services/appcontext.h>
#include <platform/system/log.h>
#include <platform/widgets/kltresources.h>

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>

namespace QuonStartup {

// ---------------------------------------------------------------- forms

const QVector<FormRecord>& formTable()
{
    // The records a case of ours has, by the form number the view
    // controller opens (form ids 2000-2492). One table, until the form set
    // describes its forms itself.
    static const QVector<FormRecord> table = {
        {2001, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("Allgemeine Angaben – steuerpflichtige Person")},
        {2002, QStringLiteral("Aa_[F]\\Aa0001_"), QStringLiteral("Allgemeine Angaben – Ehegatte")},
        {2003, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), QStringLiteral("Einkünfte aus nichtselbständiger Arbeit")},
        {2004, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_"), QStringLiteral("Kinder")},
        {2005, QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Werbungskosten")},
        {2006, QStringLiteral("So_[M]\\So0001_"), QStringLiteral("Sonderausgaben")},
        {2007, QStringLiteral("Hh_[M]\\Hh0001_"), QStringLiteral("Haushaltsnahe Aufwendungen")},
        {2008, QStringLiteral("Va0000_"), QStringLiteral("Umsatzsteuer")},
        {2009, QStringLiteral("Bds003_"), QStringLiteral("Steuerbescheid")},
    };
    return table;
}


QList<Identifikator> casePages()
{
    QList<Identifikator> pages;
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return pages;
    for (const FormRecord& form : formTable()) {
        const QList<DatenBase*> records = kxFormPaths::recordsOf(steuer, form.path);
        for (DatenBase* record : records) {
            Identifikator page(form.formNr, record->key().nummer < 0 ? 0 : record->key().nummer, BESITZER_BEIDE, 3, 0);
            page.setName(record->GetPath());
            page.setTitel(records.size() > 1 || record->key().nummer >= 0
                              ? QStringLiteral("%1 (%2)").arg(form.title).arg(record->key().nummer)
                              : form.title);
            pages << page;
        }
    }
    return pages;
}

namespace {

void registerForms()
{
    for (const FormRecord& form : formTable())
        kxFormPaths::registerForm(form.formNr, form.path);
    // The main form viewer opens on the forms the case has; a viewer opened
    // for chosen pages (a form id) shows those instead.
    kxViewerRegistry::registerViewer(kxViewer::Formular, [](ViewControllerBase* controller, int viewerType,
                                                            QWidget* parent) -> QWidget* {
        auto* viewer = new FormularApp(controller, viewerType, parent);
        const QList<Identifikator> pages = casePages();
        if (!pages.isEmpty()) {
            declSlist<Identifikator> list;
            for (const Identifikator& page : pages)
                list.append(new Identifikator(page));
            viewer->showPages(list);
            list.deleteAll();
        }
        return viewer;
    });
}

// ---------------------------------------------------------------- macros

QString modeName(quint32 mode, int kind)
{
    const bool sibling = GlobalInst::instance().isFENKOVersion();
    for (const QuonModes::ModeRow& row : QuonModes::modeTable()) {
        if (row.mode != mode)
            continue;
        const QString& pattern = sibling && !row.siblingName.isEmpty() ? row.siblingName : row.name;
        if (!pattern.contains(QLatin1String("%1")))
            return pattern;
        return kind == 0 ? pattern.arg(row.nameYear) : QString(pattern).remove(QLatin1String("%1")).trimmed();
    }
    // The two add-on modules have no row of their own (their set-up names them).
    if (mode == 0x80000)
        return QStringLiteral("Zuzahlungsbefreiung Krankenkasse");
    if (mode == 0x100000)
        return QStringLiteral("Minijobs im Privathaushalt");
    return QString();
}

void registerMacros()
{
    kxFormEngineHooks& hooks = kx_formEngineHooks();
    hooks.color = [](const QString& key) { return paletteColor(key); };
    hooks.imageSource = [](const QString& key) { return imageSource(key); };
    hooks.modiTitle = [](int kind, qint64 mode) { return modiTitle(kind, mode); };
    // $TR, the case root and the tax year keep the engine's own defaults:
    // the translation table, the active slot's case, the program's year.

    // Message and dialog texts expand with the form engine: its macros and
    // the program's report macros (the list "001_DefVarkel", linked in
    // with inc/repdef). No parse context: HTML decoration, the active case.
    KltServices::setMacroReplacer(
        [](const QString& text) { return kx_replaceMacroText(text, nullptr, nullptr); });
    int count = 0;
    repdefMacros(&count);
    kx_logInfo(QStringLiteral("Textmakros: %1 Programm-Makros").arg(count));
}

// ---------------------------------------------------------------- assistant functions

void registerAssistantHooks()
{
    AssiHooks& hooks = assiHooks();
    // The booking factory's banking plug-in (type 0 is added when a case
    // is set up); another plug-in of the type is not the banking one.
    hooks.zorvanePlugin = [](int type) -> KLT::ZorvanePlugin* {
        return dynamic_cast<KLT::ZorvanePlugin*>(KLT::BookingFactory::getInstance()->getPlugin(type));
    };
    // Not built yet, so none is there and the functions answer as they do
    // for a missing module: the person list (both spouses filing is never
    // chosen), the logbook's parser ("0" for ANZAHL, FAHRER, FAHRTEN) and
    // the chart of accounts' parser (empty in mode 512, "0" otherwise).
    hooks.beideErklaerungenAbgabe = nullptr;
    hooks.fabuParser = nullptr;
    hooks.kontParser = nullptr;
}

// ---------------------------------------------------------------- client database

const QString clientConnection = QString::fromLatin1(ClientDatabase::ConnectionName);
constexpr int clientDbSlot = 12;

// The client-management program's database, where the program ini names
// its folder (DB_DIR12, DB_NAME12) and the file is there. Read only: the
// program reads the client records, it never creates the database.
void connectClientDatabase()
{
    const GlobalInst& g = GlobalInst::instance();
    const QString dir = g.GetDB_Dir(clientDbSlot);
    const QString name = g.GetDB_Name(clientDbSlot);
    if (dir.isEmpty() || name.isEmpty())
        return; // not configured: the client refresh finds no connection
    const QString file = QDir(dir).filePath(name);
    if (!QFileInfo(file).isFile()) {
        kx_logWarning(QStringLiteral("Mandantendatenbank nicht gefunden: %1").arg(file));
        return;
    }
    if (QSqlDatabase::contains(clientConnection))
        QSqlDatabase::removeDatabase(clientConnection);
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clientConnection);
    db.setDatabaseName(file);
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!db.open())
        kx_logWarning(QStringLiteral("Mandantendatenbank %1 nicht zu öffnen: %2").arg(file, db.lastError().text()));
}

} // namespace

// ---------------------------------------------------------------- engine texts

QString paletteColor(const QString& key)
{
    const QColor colour = KLT::Palette::color(key);
    return colour.isValid() ? colour.name() : QString();
}

QString imageSource(const QString& key)
{
    return kx_imageFile(key);
}

QString modiTitle(int kind, qint64 mode)
{
    const quint32 wanted = mode < 0 ? quint32(KLT::Project::getCurrentModi()) : quint32(mode);
    if (mode < 0 && kind == 0 && !GlobalInst::instance().getProgModeName().isEmpty())
        return GlobalInst::instance().getProgModeName();
    return modeName(wanted, kind);
}

// ---------------------------------------------------------------- entry points

void registerProgramHooks()
{
    registerMacros();
    registerForms();
    registerAssistantHooks();
    connectClientDatabase();
    kxCloudHooks::registerAll();
    kxBoxHooks::registerAll();
}

void releaseProgramHooks()
{
    if (!QSqlDatabase::contains(clientConnection))
        return;
    QSqlDatabase::database(clientConnection, false).close();
    QSqlDatabase::removeDatabase(clientConnection);
}

void registerWindowHooks(kxQvkMainWindow* window)
{
    if (!window)
        return;
    // The toolbar's case-dependent actions follow the case: the allowance
    // kind (0x80), the cash book (0x80000) and the form components
    // (0x8000000), as updateToolbar reads them.
    window->toolbarFlags().setFlag(0x80 | 0x80000 | 0x8000000, 0);
    // The accounting module is not built: no case has a cash book, so its
    // toolbar actions stay hidden.
    kxQvkMainWindow::setCashBookHook([]() { return kxQvkMainWindow::CashBookState(); });
    // Peers of the message bus: the program runs for no client-management
    // program (isClientManagementMode) and has no association connector,
    // so none is known and the bus refuses their messages.
    if (kxWindowMessageBridge* bridge = window->messageBridge()) {
        KltPlatformApi::MessageBus& bus = bridge->bus();
        bus.setKnownPeer(KltPlatformApi::PeerRole::ClientManagement, 0);
        bus.setKnownPeer(KltPlatformApi::PeerRole::AssociationPlatform, 0);
        bus.setKnownPeer(KltPlatformApi::PeerRole::AssociationConnector, 0);
    }
}

} // namespace QuonStartup
