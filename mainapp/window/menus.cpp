// Menu bar, toolbar 1 and ribbon of the main window. One table of command
// entries feeds all three. The installed components decide which of the
// surfaces exist, and the program mode and the edition decide which entries
// they offer. An entry whose function is not built is shown disabled, and
// its tooltip says so.
#include <mainapp/caseopen/sendeberichtvorjahr.h>
#include <mainapp/cashbook/rechnungsbuch.h>
#include <mainapp/commands/commandavailability.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/menuroads.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/abgabeglobals.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elsterapi.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/literaltext.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/widgets/ribbon.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/musterbriefe/briefbogen.h>
#include <steuer/yrmwebportal/yrmwebportal.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>

namespace {

const QString FeatRibbon = QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON");
const QString FeatMenue = QStringLiteral("COMPONENTSDB_OPTION_FEAT_MENUE");
const QString FeatToolbar = QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR");
// Holds the shortcut actions while the window has no menu bar.
const QString AcceleratorHolder = QStringLiteral("quonAccelerators");

constexpr quint32 AllModes = 0;  // offered whatever mode is current
// Modes that hold a case to save.
constexpr quint32 CaseModes = ~MANDANTEN;
// Modes whose forms the main viewer shows (the others answer without a view).
constexpr quint32 FormModes = EST | FREIBETRAG | STEUER | GEF_ONLY | UST | GEWST | STEUERPLANUNG
                              | STEUER_2048 | GEHALT | USTVA | MINIJOB;
// Declarations with a navigation by forms and by dialogs.
constexpr quint32 DeclarationModes = EST_MODUL | FREIBETRAG | GEF_ONLY | UST | GEWST | USTVA;
// Modes with a tax computation view.
constexpr quint32 TaxModes = EST | FREIBETRAG | STEUER | GEF_ONLY | PROGNOSE | STEUERPLANUNG | STEUER_2048;
// Modes that print and file.
constexpr quint32 FilingModes = EST_MODUL | FREIBETRAG | GEF_ONLY | UST | GEWST | EUE | USTVA;
constexpr quint32 PrintModes = FilingModes | GEHALT | ZUZAHLUNG | MINIJOB | FAHRTENBUCH;

// Editions an entry belongs to.
enum Edition : quint8 {
    MainProduct = 0x1,
    SiblingProduct = 0x2,  // GlobalInst::isFENKOVersion
    AllEditions = MainProduct | SiblingProduct,
};

// Surfaces that show an entry.
enum Surface : quint8 {
    OnMenu = 0x1,
    OnRibbon = 0x2,
    OnToolbar = 0x4,           // toolbar 1 outside form entry
    OnFormEntryToolbar = 0x8,  // toolbar 1 of the form viewer
};

// The argument of an entry's slot: none, a text, a text by reference, a number.
// ChosenInvoice: the number of an unpaid invoice the user picks first.
enum ArgumentKind : quint8 { NoArgument, TextArgument, TextReference, NumberArgument, ChosenInvoice };

constexpr QKeySequence::StandardKey NoKey = QKeySequence::UnknownKey;
constexpr quint8 MenuAndRibbon = OnMenu | OnRibbon;

// An entry of the table. The rows below are built by name: they start with
// what the entry runs (command, windowSlot, namedAction, developerCommand)
// and set the rest with the setters after the fields; a field not set keeps
// the value given here.
struct Entry {
    quint16 id = 0;                   // the command posted; 0 for the window's own function
    const char* text = nullptr;       // menu text with its mnemonic
    const char* shortText = nullptr;  // toolbar and ribbon text
    const char* menu = nullptr;       // menu title
    const char* tab = nullptr;        // ribbon tab
    const char* group = nullptr;      // ribbon group
    quint8 surfaces = 0;
    quint32 modes = AllModes;         // offered while one of these modes is active; AllModes: always
    quint8 editions = AllEditions;
    QKeySequence::StandardKey key = NoKey;  // the usual key of the desktop, if any
    const char* fixedKey = nullptr;         // the key where the desktop has none for it
    // An entry of the window's own function: the slot invoked by name (id 0).
    const char* slot = nullptr;
    // With the slot "debugHistory": the developer command's number it is invoked with.
    int debugId = 0;
    // A named special action of the window (specialAction), with id 0 and no slot.
    const char* action = nullptr;
    // The one argument the slot takes, in the form its signature names.
    ArgumentKind argumentKind = NoArgument;
    const char* argument = nullptr;
    // Offered only while this holds for the open case (null: whenever the
    // mode and edition fit); asked again each time its menu opens.
    bool (*shownIf)() = nullptr;

    constexpr Entry texts(const char* menuText, const char* barText) const
    {
        Entry e = *this;
        e.text = menuText;
        e.shortText = barText;
        return e;
    }
    constexpr Entry inMenu(const char* title) const
    {
        Entry e = *this;
        e.menu = title;
        return e;
    }
    constexpr Entry inRibbon(const char* ribbonTab, const char* ribbonGroup) const
    {
        Entry e = *this;
        e.tab = ribbonTab;
        e.group = ribbonGroup;
        return e;
    }
    constexpr Entry on(quint8 shownOn) const
    {
        Entry e = *this;
        e.surfaces = shownOn;
        return e;
    }
    constexpr Entry forModes(quint32 offeredIn) const
    {
        Entry e = *this;
        e.modes = offeredIn;
        return e;
    }
    constexpr Entry forEditions(quint8 offeredIn) const
    {
        Entry e = *this;
        e.editions = offeredIn;
        return e;
    }
    constexpr Entry withKey(QKeySequence::StandardKey desktopKey) const
    {
        Entry e = *this;
        e.key = desktopKey;
        return e;
    }
    constexpr Entry withFixedKey(const char* portableText) const
    {
        Entry e = *this;
        e.fixedKey = portableText;
        return e;
    }
    constexpr Entry withArgument(ArgumentKind kind, const char* value) const
    {
        Entry e = *this;
        e.argumentKind = kind;
        e.argument = value;
        return e;
    }
    constexpr Entry onlyIf(bool (*holds)()) const
    {
        Entry e = *this;
        e.shownIf = holds;
        return e;
    }
};

// What an entry runs: a command posted by its id, a slot of the window
// invoked by name, a named special action, a developer command by its number.
constexpr Entry command(quint16 id)
{
    Entry e;
    e.id = id;
    return e;
}
constexpr Entry windowSlot(const char* slot)
{
    Entry e;
    e.slot = slot;
    return e;
}
constexpr Entry namedAction(const char* action)
{
    Entry e;
    e.action = action;
    return e;
}
constexpr Entry developerCommand(int number)
{
    Entry e = windowSlot("debugHistory");
    e.debugId = number;
    return e;
}

// When the open case offers an entry. -------------------------------------

QString fileProperty(const char* key)
{
    return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), QStringLiteral("FileProperties")).toQString();
}

// The tax office's message stored with the case, for either person.
bool hasElsterInfo() { return !fileProperty("AbgabeAbgabeElsterInfo").isEmpty(); }
bool hasElsterInfoGatte() { return !fileProperty("AbgabeAbgabeElsterInfoGatte").isEmpty(); }

// The submission list of an earlier program version holds records.
bool hasEarlierSubmissions()
{
    QString text = fileProperty("AbgabeAbgabeliste");
    if (text.contains(QLatin1Char('\n')) || text.startsWith(QLatin1Char('{')))
        text = SendeberichtVorjahr::textFromList(text.split(QLatin1Char('\n')));
    return !text.isEmpty();
}

// Filing through ELSTER is not possible yet (the explanation says why).
bool elsterNotPossible()
{
    return !kxElsterCheckOptions::getDefaultValuesFromOtherData(true).isAbgabeMoglich();
}

bool hasPflichtveranlagung()
{
    QString reasons;
    return KLT::AbgabeGlobals::getPflichtveranlagungGruende(reasons);
}

// A record of the case's submissions of these kinds for the person (a joint one counts for both).
bool hasSubmission(const QList<int>& kinds, BesitzerType person)
{
    for (const kltAbgabeDaten& r : AbgabeContainer().getSortedAbgabeList(kinds, BESITZER_KEINER))
        if (r.getBesitzer() == person || r.getBesitzer() == BESITZER_BEIDE)
            return true;
    return false;
}
bool sentThroughService() { return hasSubmission({kltAbgabeDaten::VorgangSendedienst}, BESITZER_STPFL); }
bool sentThroughServiceGatte() { return hasSubmission({kltAbgabeDaten::VorgangSendedienst}, BESITZER_EHEGATTE); }
const QList<int> objections = {kltAbgabeDaten::VorgangEinspruch, kltAbgabeDaten::VorgangEinspruchAuthentifiziert};
bool objectionSent() { return hasSubmission(objections, BESITZER_STPFL); }
bool objectionSentGatte() { return hasSubmission(objections, BESITZER_EHEGATTE); }

// The case has a spouse of its own (the choices for the spouse).
bool withSpouse()
{
    const PersonenList* persons = PN(ProjektIndex::activeIndex());
    return persons && persons->getStpflVerheiratet();
}

bool lotseOn() { return kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"), QString()); }
bool lotseOff() { return !lotseOn(); }

// A form viewer that is made but not shown.
bool formViewerHidden()
{
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    FormularApp* form = factory ? factory->getFormularApp() : nullptr;
    return form && !form->isVisible();
}
bool formViewerMade()
{
    kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    return factory && factory->getFormularApp();
}

bool planspielOn()
{
    auto* w = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget());
    return w && w->isPlanspielModusActive();
}
bool planspielOff() { return !planspielOn(); }

bool steuerberechnungGemerkt()
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("SteuertachoRemember"), QString()).toInt() != 0;
}

bool withUnpaidInvoices() { return !Rechnungsbuch::unbezahlte(GetSteuerPtr(ProjektIndex::activeIndex())).isEmpty(); }

bool withoutBriefbogen() { return !Musterbriefe::hasBriefbogen(); }
bool withBriefbogen() { return Musterbriefe::hasBriefbogen(); }

// The video on a new case is shown until the user turns it off.
bool howtoVideoShown()
{
    const DatenTyp value = kxOptionsGlobal::getOptionData(QStringLiteral("HowtoVideoInNew"), QString());
    return value.toQString().isEmpty() || value.toInt() != 0;
}

bool retrievalServiceOffered() { return kltAstLoginData::isAstActive(); }
bool miravelPresent() { return kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL")); }
bool notLoggedIn()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    return cloud && !cloud->isLoggedIn();
}

// The conditions by name, for the checks that each one is met and followed.
struct ConditionName {
    bool (*holds)();
    const char* name;
};
const ConditionName conditionNames[] = {
    {&hasElsterInfo, "hasElsterInfo"},
    {&hasElsterInfoGatte, "hasElsterInfoGatte"},
    {&hasEarlierSubmissions, "hasEarlierSubmissions"},
    {&elsterNotPossible, "elsterNotPossible"},
    {&hasPflichtveranlagung, "hasPflichtveranlagung"},
    {&sentThroughService, "sentThroughService"},
    {&sentThroughServiceGatte, "sentThroughServiceGatte"},
    {&objectionSent, "objectionSent"},
    {&objectionSentGatte, "objectionSentGatte"},
    {&withSpouse, "withSpouse"},
    {&lotseOn, "lotseOn"},
    {&lotseOff, "lotseOff"},
    {&formViewerHidden, "formViewerHidden"},
    {&formViewerMade, "formViewerMade"},
    {&planspielOn, "planspielOn"},
    {&planspielOff, "planspielOff"},
    {&steuerberechnungGemerkt, "steuerberechnungGemerkt"},
    {&withUnpaidInvoices, "withUnpaidInvoices"},
    {&withoutBriefbogen, "withoutBriefbogen"},
    {&withBriefbogen, "withBriefbogen"},
    {&howtoVideoShown, "howtoVideoShown"},
    {&retrievalServiceOffered, "retrievalServiceOffered"},
    {&miravelPresent, "miravelPresent"},
    {&notLoggedIn, "notLoggedIn"},
};

QString conditionName(bool (*holds)())
{
    for (const ConditionName& c : conditionNames)
        if (c.holds == holds)
            return QString::fromLatin1(c.name);
    return QString();
}

// One table feeds the menu bar, the ribbon and toolbar 1, in this order.
const Entry entries[] = {
    command(cmd::NewFile).texts("&Neu", "Neu").inMenu("&Datei").inRibbon("Start", "Datei")
        .on(MenuAndRibbon | OnToolbar).withKey(QKeySequence::New),
    command(cmd::Open).texts("Ö&ffnen...", "Öffnen").inMenu("&Datei").inRibbon("Start", "Datei")
        .on(MenuAndRibbon | OnToolbar).withKey(QKeySequence::Open),
    command(cmd::Save).texts("&Speichern", "Speichern").inMenu("&Datei").inRibbon("Start", "Datei")
        .on(MenuAndRibbon | OnToolbar).forModes(CaseModes).withKey(QKeySequence::Save),
    // The data takeover: the income-tax family through TakeoverStartOther,
    // which asks for the source; the modes with a takeover of their own
    // through TakeoverStart.
    command(cmd::TakeoverStartOther).texts("Daten&übernahme...", "Datenübernahme").inMenu("&Datei")
        .inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(EST_MODUL | FREIBETRAG),
    command(cmd::TakeoverStart).texts("Daten&übernahme...", "Datenübernahme").inMenu("&Datei")
        .inRibbon("Start", "Datei").on(MenuAndRibbon)
        .forModes(USTVA | ZUZAHLUNG | MINIJOB | UST | GEWST),
    // The logbook's takeover of last year's logbook.
    command(cmd::TakeoverStart).texts("Daten&übernahme...", "Datenübernahme").inMenu("&Datei")
        .inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(FAHRTENBUCH),
    command(cmd::BatchTakeover).texts("S&tapeldatenübernahme...", "Stapeldatenübernahme").inMenu("&Datei")
        .inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(EST_MODUL | FREIBETRAG),
    command(cmd::FirstSave).texts("Speichern &unter...", "Speichern unter").inMenu("&Datei").inRibbon("Start", "Datei")
        .on(MenuAndRibbon).forModes(CaseModes).withKey(QKeySequence::SaveAs).withFixedKey("Ctrl+Shift+S"),
    command(cmd::Close).texts("S&chließen", "Schließen").inMenu("&Datei").inRibbon("Start", "Datei").on(MenuAndRibbon),
    command(cmd::PrintAndSubmit).texts("&Drucken...", "Drucken").inMenu("&Datei").inRibbon("Start", "Drucken")
        .on(MenuAndRibbon | OnToolbar | OnFormEntryToolbar).forModes(PrintModes).withKey(QKeySequence::Print),
    command(cmd::ElsterSubmit).texts("&Elektronisch übermitteln", "Elektronisch übermitteln").inMenu("&Datei")
        .inRibbon("Start", "Drucken").on(MenuAndRibbon).forModes(FilingModes),
    command(cmd::ElsterPreview).texts("ELSTER-&Vorschau", "ELSTER-Vorschau").inMenu("&Datei")
        .inRibbon("Start", "Drucken").on(MenuAndRibbon).forModes(FilingModes),
    command(cmd::LastSent).texts("&Zuletzt versendet", "Zuletzt versendet").inMenu("&Datei")
        .inRibbon("Start", "Drucken").on(MenuAndRibbon).forModes(FilingModes),
    command(cmd::TransmissionReport).texts("Sende&bericht", "Sendebericht").inMenu("&Datei")
        .inRibbon("Start", "Drucken").on(MenuAndRibbon).forModes(FilingModes),
    command(cmd::QuickPrint).texts("Sc&hnelldruck", "Schnelldruck").inMenu("&Datei").inRibbon("Start", "Drucken")
        .on(MenuAndRibbon).forModes(FilingModes),
    // ELSTER print, assessment files and the spouses' cases: slots of the window.
    windowSlot("exportElsterPDFStpfl")
        .texts("ELSTER-Ausdruck als &PDF (steuerpflichtige Person)...", "ELSTER-Ausdruck").inMenu("&Datei").on(OnMenu)
        .forModes(EST_MODUL),
    windowSlot("exportElsterPDFGatte").texts("ELSTER-Ausdruck als PDF (&Ehegatte)...", "ELSTER-Ausdruck Ehegatte")
        .inMenu("&Datei").on(OnMenu).forModes(EST_MODUL),
    windowSlot("exportSteuerbescheidJSONFromFile")
        .texts("Steuerbescheid in Datei e&xportieren ...", "Bescheid exportieren").inMenu("&Datei").on(OnMenu)
        .forModes(EST_MODUL),
    windowSlot("importSteuerbescheidJSONFromFile")
        .texts("Steuerbescheid aus Datei &importieren ...", "Bescheid importieren").inMenu("&Datei").on(OnMenu)
        .forModes(EST_MODUL),
    windowSlot("importSteuerbescheidFromFile")
        .texts("ELSTER-Bescheid&datensatz importieren ...", "Bescheiddatensatz importieren").inMenu("&Datei")
        .on(OnMenu).forModes(EST_MODUL),
    windowSlot("exportStpfl")
        .texts("Steuerpflichtige Person als eigenen &Fall speichern...", "Steuerpflichtige Person speichern")
        .inMenu("&Datei").on(OnMenu).forModes(EST_MODUL),
    windowSlot("exportEhegatte").texts("Ehegatten als eigenen Fall spei&chern...", "Ehegatten speichern")
        .inMenu("&Datei").on(OnMenu).forModes(EST_MODUL),
    windowSlot("importEhegatte").texts("Ehegatten aus anderem Fall über&nehmen...", "Ehegatten übernehmen")
        .inMenu("&Datei").on(OnMenu).forModes(EST_MODUL),
    // The partial takeover joining the case of the person the taxpayer
    // married (the menu's and the ribbon's road each).
    windowSlot("TrennenZusammenfuehrenHeirat")
        .texts("Erklärung des Ehegatten nach der &Heirat zusammenführen...", "Nach Heirat zusammenführen")
        .inMenu("&Datei").on(OnMenu).forModes(EST_MODUL),
    windowSlot("TrennenZusammenfuehrenHeirat_Akt")
        .texts("Erklärung des Ehegatten nach der Heirat zusammenführen...", "Nach Heirat zusammenführen")
        .inMenu("&Datei").inRibbon("Start", "Datei").on(OnRibbon).forModes(EST_MODUL),
    windowSlot("loadMusterfall").texts("&Musterfall öffnen", "Musterfall").inMenu("&Datei").inRibbon("Start", "Datei")
        .on(MenuAndRibbon).forModes(EUE),
    windowSlot("resetMusterfall").texts("Musterfall &wiederherstellen", "Musterfall wiederherstellen").inMenu("&Datei")
        .on(OnMenu).forModes(EUE),
    // Bookings of another income-surplus accounting into the cash book.
    windowSlot("importEurTeil")
        .texts("Teile einer Einnahmenüberschussrechnung &importieren...", "EÜR-Teile importieren").inMenu("&Datei")
        .inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(EUE),
    // The open case's properties and its notes ("Hinweise zur Datei").
    command(cmd::CasePropertiesMain).texts("Datei&eigenschaften und Hinweise...", "Dateieigenschaften")
        .inMenu("&Datei").inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(CaseModes),
    windowSlot("startKltRestoreBackupAssistent").texts("Sicherung wieder&herstellen...", "Sicherung wiederherstellen")
        .inMenu("&Datei").inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::Exit).texts("&Beenden", "Beenden").inMenu("&Datei").on(OnMenu).withFixedKey("Alt+F4"),

    // The Edit menu: the case log, the topic filter and, in the cash-basis
    // accounting and the logbook, the booking aids and the takeover of the
    // cash book's values into the forms.
    // Undo and redo of the form entries (the title bar's, without a key:
    // the form views keep theirs while a field is edited).
    // The search line (the help window's when the window has none of its own).
    command(cmd::EditMenu).texts("&Suchen...", "Suchen").inMenu("&Bearbeiten").inRibbon("Start", "Bearbeiten")
        .on(MenuAndRibbon).withKey(QKeySequence::Find),
    command(cmd::Undo).texts("&Rückgängig", "Rückgängig").inMenu("&Bearbeiten").on(OnMenu).forModes(CaseModes),
    command(cmd::Redo).texts("&Wiederholen", "Wiederholen").inMenu("&Bearbeiten").on(OnMenu).forModes(CaseModes),
    // The entry typed into the page stored now (the computation follows).
    windowSlot("dialogDone").texts("Eingabe der Seite &übernehmen", "Eingabe übernehmen").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::FirstMarkedDialog).texts("Zum ersten &vermerkten Dialog", "Vermerkter Dialog").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(CaseModes & ~(EUE | FAHRTENBUCH)),
    command(cmd::ThemeFilterChoose).texts("&Themenfilter wählen...", "Themenfilter").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(FREIBETRAG | GEF_ONLY),
    command(cmd::ThemeFilterRemove).texts("Themenfilter &entfernen", "Filter entfernen").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(EST_MODUL | FREIBETRAG | GEF_ONLY),
    windowSlot("slotRegelmaessigBuchen").texts("&Regelmäßige Buchungen ausführen", "Regelmäßige Buchungen")
        .inMenu("&Bearbeiten").inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(EUE | FAHRTENBUCH),
    windowSlot("slotErinnerungen").texts("E&rinnerungen prüfen", "Erinnerungen").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(EUE | FAHRTENBUCH),
    command(cmd::LockBookings).texts("Buchungen &festschreiben...", "Festschreiben").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(EUE),
    // The areas of the accounting, each opened at its page.
    command(cmd::AreaMasterData).texts("Stammdaten der &Buchhaltung", "Stammdaten").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bereiche").on(MenuAndRibbon).forModes(EUE),
    command(cmd::AreaCompany).texts("&Unternehmen", "Unternehmen").inMenu("&Bearbeiten").inRibbon("Start", "Bereiche")
        .on(MenuAndRibbon).forModes(EUE),
    command(cmd::AreaInvoiceBook).texts("Rechnungs&ausgangsbuch", "Rechnungsausgangsbuch").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bereiche").on(MenuAndRibbon).forModes(EUE),
    command(cmd::AreaEurForm).texts("E&innahmenüberschussrechnung (Formular)", "EÜR-Formular").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bereiche").on(MenuAndRibbon).forModes(EUE),
    command(cmd::AreaVatReturn).texts("Umsatzsteuer-&Erklärung", "USt-Erklärung").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bereiche").on(MenuAndRibbon).forModes(EUE),
    command(cmd::AreaOssReturns).texts("&One-Stop-Shop-Erklärungen", "OSS-Erklärungen").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bereiche").on(MenuAndRibbon).forModes(EUE),
    command(cmd::AreaPriorYearComparison).texts("Vorjahres&vergleich der Auswertungen", "Vorjahresvergleich")
        .inMenu("&Bearbeiten").inRibbon("Start", "Bereiche").on(MenuAndRibbon).forModes(EUE),
    command(cmd::AreaMonthlyOverview).texts("&Monatsübersicht der Auswertungen", "Monatsübersicht")
        .inMenu("&Bearbeiten").inRibbon("Start", "Bereiche").on(MenuAndRibbon).forModes(EUE),
    command(cmd::AreaQuarterlyOverview).texts("&Quartalsübersicht der Auswertungen", "Quartalsübersicht")
        .inMenu("&Bearbeiten").inRibbon("Start", "Bereiche").on(MenuAndRibbon).forModes(EUE),
    command(cmd::AreaPlanning).texts("&Planung", "Planung").inMenu("&Bearbeiten").inRibbon("Start", "Bereiche")
        .on(MenuAndRibbon).forModes(EUE),
    windowSlot("slotRechnungenVerbuchen").texts("Bezahlte Rechnungen ver&buchen...", "Rechnungen verbuchen")
        .inMenu("&Bearbeiten").inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(EUE),
    windowSlot("uebernahmeAusVorjahresEurFuerVorjahresvergleich").texts("&Vorjahresvergleich...", "Vorjahresvergleich")
        .inMenu("&Bearbeiten").on(OnMenu).forModes(EUE),
    command(cmd::BookingTemplatesAppend).texts("Standard-Buchungsvorlagen an&fügen...", "Vorlagen anfügen")
        .inMenu("&Bearbeiten").on(OnMenu).forModes(EUE),
    command(cmd::BookingTemplatesDelete).texts("Buchungsvorlagen &löschen...", "Vorlagen löschen")
        .inMenu("&Bearbeiten").on(OnMenu).forModes(EUE),
    command(cmd::CashBookIntoUstVa).texts("Werte in die &Umsatzsteuer-Voranmeldung übernehmen", "In USt-VA übernehmen")
        .inMenu("&Bearbeiten").inRibbon("Start", "Übernahme").on(MenuAndRibbon).forModes(EUE),
    command(cmd::CashBookIntoUst)
        .texts("Werte in die Umsatzsteuer&erklärung übernehmen", "In USt-Erklärung übernehmen").inMenu("&Bearbeiten")
        .inRibbon("Start", "Übernahme").on(MenuAndRibbon).forModes(EUE),
    command(cmd::CashBookIntoZm).texts("Werte in die &Zusammenfassende Meldung übernehmen", "In ZM übernehmen")
        .inMenu("&Bearbeiten").on(OnMenu).forModes(EUE),
    command(cmd::CashBookIntoGewSt)
        .texts("Werte in die &Gewerbesteuererklärung übernehmen", "In GewSt-Erklärung übernehmen")
        .inMenu("&Bearbeiten").inRibbon("Start", "Übernahme").on(MenuAndRibbon).forModes(EUE),
    command(cmd::CashBookIntoEur).texts("Werte in die E&innahmen-Überschuss-Rechnung übernehmen", "In EÜR übernehmen")
        .inMenu("&Bearbeiten").inRibbon("Start", "Übernahme").on(MenuAndRibbon).forModes(EUE),
    command(cmd::CashBookIntoOss)
        .texts("Umsätze in die &One-Stop-Shop-Erklärung übernehmen...", "In OSS-Erklärung übernehmen")
        .inMenu("&Bearbeiten").on(OnMenu).forModes(EUE),
    // The logbook's pages.
    command(cmd::LogbookVehicles).texts("Fahr&zeuge", "Fahrzeuge").inMenu("&Bearbeiten")
        .inRibbon("Start", "Fahrtenbuch").on(MenuAndRibbon).forModes(FAHRTENBUCH),
    command(cmd::LogbookTrips).texts("Fa&hrten", "Fahrten").inMenu("&Bearbeiten").inRibbon("Start", "Fahrtenbuch")
        .on(MenuAndRibbon).forModes(FAHRTENBUCH),
    command(cmd::LogbookCosts).texts("&Kostenaufstellung", "Kostenaufstellung").inMenu("&Bearbeiten")
        .inRibbon("Start", "Fahrtenbuch").on(MenuAndRibbon).forModes(FAHRTENBUCH),
    command(cmd::LogbookPlaces).texts("&Orte und Strecken", "Orte und Strecken").inMenu("&Bearbeiten")
        .inRibbon("Start", "Fahrtenbuch").on(MenuAndRibbon).forModes(FAHRTENBUCH),
    command(cmd::LogbookDrivers).texts("F&ahrer", "Fahrer").inMenu("&Bearbeiten").inRibbon("Start", "Fahrtenbuch")
        .on(MenuAndRibbon).forModes(FAHRTENBUCH),

    command(viewcmd::MainViewer).texts("&Formulare", "Formulare").inMenu("&Ansicht").inRibbon("Ansicht", "Ansicht")
        .on(MenuAndRibbon).forModes(FormModes),
    command(viewcmd::NaviFormulare).texts("Navigation nach F&ormularen", "Navigation nach Formularen")
        .inMenu("&Ansicht").inRibbon("Ansicht", "Ansicht").on(MenuAndRibbon).forModes(DeclarationModes),
    command(viewcmd::NaviDialoge).texts("Navigation nach &Dialogen", "Navigation nach Dialogen").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Ansicht").on(MenuAndRibbon).forModes(DeclarationModes),
    // The salary calculator's computation view shows its wage tax.
    command(viewcmd::Computation).texts("&Steuerberechnung", "Steuerberechnung").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Berechnung").on(MenuAndRibbon | OnToolbar).forModes(TaxModes | GEHALT),
    command(viewcmd::RefreshForms).texts("&Aktualisieren", "Aktualisieren").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Berechnung").on(MenuAndRibbon | OnFormEntryToolbar).forModes(FormModes)
        .withKey(QKeySequence::Refresh),
    // The info column beside the pages, shown or hidden.
    windowSlot("UpdateHelpCenterFromMenu").texts("&Infospalte ein- oder ausblenden", "Infospalte").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Ansicht").on(MenuAndRibbon),

    // The ribbon starts and drops the what-if mode by its named actions (below).
    command(cmd::PlanspielEin).texts("Planspiel &einschalten", "Planspiel einschalten").inMenu("E&xtras")
        .inRibbon("Extras", "Planspiel").on(OnMenu).forModes(EST_MODUL).forEditions(MainProduct),
    command(cmd::PlanspielAus).texts("Planspiel &ausschalten", "Planspiel ausschalten").inMenu("E&xtras")
        .inRibbon("Extras", "Planspiel").on(OnMenu).forModes(EST_MODUL).forEditions(MainProduct),
    // The tax tacho of the open case: PlanspielUmschalten runs the special
    // action "kxTachoOpen".
    command(cmd::PlanspielUmschalten).texts("Steuer&tacho", "Steuertacho").inMenu("E&xtras")
        .inRibbon("Extras", "Planspiel").on(MenuAndRibbon).forModes(EST_MODUL | UST | GEWST | EUE)
        .forEditions(MainProduct),
    command(cmd::ChooseTopics).texts("T&hemen auswählen...", "Themen auswählen").inMenu("E&xtras")
        .inRibbon("Extras", "Prüfung").on(MenuAndRibbon).forModes(EST_MODUL),
    // The interview assistant's switch; the toolbar button is named "interview".
    command(cmd::InterviewSwitch).texts("&Lotse", "Lotse").inMenu("E&xtras").on(OnToolbar).forModes(EST_MODUL)
        .forEditions(MainProduct),
    command(cmd::BoxEinrichtung).texts("&Dokalo einrichten", "Dokalo einrichten").inMenu("E&xtras")
        .inRibbon("Extras", "Dokalo").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::ZorvaneEinrichten).texts("&Zorvane einrichten", "Zorvane einrichten").inMenu("E&xtras")
        .inRibbon("Extras", "Dokalo").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::ImporteVerwalten).texts("&Importe verwalten", "Importe verwalten").inMenu("E&xtras")
        .inRibbon("Extras", "Dokalo").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::BuchungenAktualisieren).texts("&Buchungen aktualisieren", "Buchungen aktualisieren").inMenu("E&xtras")
        .inRibbon("Extras", "Dokalo").on(MenuAndRibbon).forModes(CaseModes),
    windowSlot("startBankingEinrichtung2").texts("&Konten verwalten", "Konten verwalten").inMenu("E&xtras")
        .inRibbon("Extras", "Dokalo").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::Bescheinigungen).texts("Bescheinigungen &abrufen...", "Bescheinigungen abrufen").inMenu("E&xtras")
        .inRibbon("Extras", "Bescheinigungen").on(MenuAndRibbon).forModes(DeclarationModes),
    command(cmd::BescheinigungenAlle).texts("Abgerufene Bes&cheinigungen...", "Abgerufene Bescheinigungen")
        .inMenu("E&xtras").inRibbon("Extras", "Bescheinigungen").on(MenuAndRibbon).forModes(DeclarationModes),
    command(cmd::BescheinigungenHinweise)
        .texts("&Hinweise zu übernommenen Bescheinigungen...", "Hinweise zu Bescheinigungen").inMenu("E&xtras")
        .inRibbon("Extras", "Bescheinigungen").on(MenuAndRibbon).forModes(DeclarationModes),
    command(cmd::UpdateSearch).texts("Nach &Updates suchen...", "Nach Updates suchen").inMenu("E&xtras")
        .inRibbon("Extras", "Programm").on(MenuAndRibbon),
    // The check of the entries: its slot sends command 1330 to the main window.
    windowSlot("showPruefen").texts("&Prüfung der Eingaben", "Prüfung der Eingaben").inMenu("E&xtras")
        .inRibbon("Extras", "Prüfung").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::CheckEntriesTips).texts("Prüfung der Eingaben (&Tipps und Hinweise)", "Tipps und Hinweise")
        .inMenu("E&xtras").inRibbon("Extras", "Prüfung").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::CheckEntriesErrors).texts("Prüfung der Eingaben (F&ehler)", "Fehler").inMenu("E&xtras")
        .inRibbon("Extras", "Prüfung").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::CheckEntriesElster).texts("Prüfung der Eingaben (E&LSTER)", "ELSTER-Prüfung").inMenu("E&xtras")
        .inRibbon("Extras", "Prüfung").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::NotesAndBookmarks).texts("&Notizen und Lesezeichen...", "Notizen").inMenu("E&xtras").on(OnMenu)
        .forModes(CaseModes),
    windowSlot("showLesezeichenFlyout").texts("&Lesezeichen", "Lesezeichen").inMenu("E&xtras")
        .inRibbon("Extras", "Lesezeichen").on(MenuAndRibbon).forModes(CaseModes),
    windowSlot("toggleLesezeichen").texts("Lesezeichen für diese Seite &setzen/entfernen", "Lesezeichen setzen")
        .inMenu("E&xtras").inRibbon("Extras", "Lesezeichen").on(MenuAndRibbon).forModes(CaseModes)
        .withFixedKey("Ctrl+D"),
    // The interview in the menu; the toolbar keeps its own button.
    command(cmd::InterviewSwitch).texts("Lo&tse ein/aus", "Lotse").inMenu("E&xtras").inRibbon("Extras", "Lotse")
        .on(MenuAndRibbon).forModes(EST_MODUL).forEditions(MainProduct),
    windowSlot("lotseWeiter").texts("Lotse: &weiter", "Weiter").inMenu("E&xtras").on(OnMenu).forModes(EST_MODUL)
        .forEditions(MainProduct).withFixedKey("Ctrl+Alt+Right"),
    windowSlot("lotseZurueck").texts("Lotse: &zurück", "Zurück").inMenu("E&xtras").on(OnMenu).forModes(EST_MODUL)
        .forEditions(MainProduct).withFixedKey("Ctrl+Alt+Left"),
    windowSlot("lotseUeberspringen").texts("Lotse: Seite ü&berspringen", "Überspringen").inMenu("E&xtras").on(OnMenu)
        .forModes(EST_MODUL).forEditions(MainProduct),
    windowSlot("showFontsChecker").texts("Schrift&arten prüfen...", "Schriftarten prüfen").inMenu("E&xtras")
        .inRibbon("Extras", "Werkzeuge").on(MenuAndRibbon),
    windowSlot("showBankingWerbung").texts("&Zelvanto und Zorvane...", "Zelvanto").inMenu("E&xtras")
        .inRibbon("Extras", "Dokalo").on(MenuAndRibbon).forModes(CaseModes),
    command(cmd::DeclarationKind).texts("Erklärungs&art wählen...", "Erklärungsart").inMenu("E&xtras")
        .inRibbon("Extras", "Prüfung").on(MenuAndRibbon).forModes(FREIBETRAG | GEF_ONLY),
    command(viewcmd::FeststellungAktion).texts("&Feststellung", "Feststellung").inMenu("E&xtras").on(OnToolbar)
        .forModes(GEF_ONLY),
    command(viewcmd::Jahresabschluss).texts("&Jahresabschluss", "Jahresabschluss").inMenu("E&xtras")
        .inRibbon("Extras", "Buchhaltung").on(MenuAndRibbon | OnToolbar).forModes(EUE),
    command(viewcmd::EueFormular).texts("&EÜR-Formulare", "EÜR-Formulare").inMenu("E&xtras").on(OnToolbar)
        .forModes(EUE),
    windowSlot("openIbanRechner").texts("&IBAN-Rechner...", "IBAN-Rechner").inMenu("E&xtras")
        .inRibbon("Extras", "Werkzeuge").on(MenuAndRibbon),
    command(cmd::Calendar).texts("&Terminkalender...", "Terminkalender").inMenu("E&xtras")
        .inRibbon("Extras", "Werkzeuge").on(MenuAndRibbon).forModes(CaseModes),
    // The spouse's calendar only in a case of a married couple.
    command(cmd::CalendarSpouse).texts("Terminkalender (E&hegatte)...", "Terminkalender Ehegatte").inMenu("E&xtras")
        .inRibbon("Extras", "Werkzeuge").on(MenuAndRibbon).forModes(EST_MODUL).onlyIf(&withSpouse),
    // The calculator (also the title bar's button).
    command(cmd::Taschenrechner).texts("Tas&chenrechner...", "Taschenrechner").inMenu("E&xtras")
        .inRibbon("Extras", "Werkzeuge").on(MenuAndRibbon),
    windowSlot("pruefeSteuerbescheid").texts("Steuerbescheid &prüfen...", "Steuerbescheid prüfen").inMenu("E&xtras")
        .inRibbon("Extras", "Steuerbescheid").on(MenuAndRibbon).forModes(EST_MODUL),
    command(cmd::PaperAssessment).texts("Papier&bescheid eingeben...", "Papierbescheid eingeben").inMenu("E&xtras")
        .inRibbon("Extras", "Steuerbescheid").on(MenuAndRibbon).forModes(EST_MODUL),
    command(cmd::ElsterCertificates).texts("ELSTER-Ze&rtifikate...", "ELSTER-Zertifikate").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(DeclarationModes),
    command(cmd::ElsterSettings).texts("ELSTER-Ein&stellungen...", "ELSTER-Einstellungen").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(DeclarationModes),
    command(cmd::CheckNewCertificates).texts("Neue Bescheinigungen beim &Finanzamt prüfen...", "Neue Bescheinigungen")
        .inMenu("E&xtras").inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(EST_MODUL),
    command(cmd::ElsterCooperation).texts("ELSTER-&Mitwirkung...", "Mitwirkung").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(DeclarationModes),
    windowSlot("exportMusterbriefeUndVideos")
        .texts("Musterschreiben und &Videos exportieren...", "Musterschreiben exportieren").inMenu("E&xtras")
        .on(OnMenu),
    // The association portal, while its component is installed (ribbon; the
    // menu bar shows them in the submenu "YRM WebPortal" of Extras).
    windowSlot("exportYRMWebPortal").texts("Mitglied &exportieren", "Mitglied exportieren").inMenu("E&xtras")
        .inRibbon("Extras", "YRM WebPortal").on(OnRibbon).forModes(EST_MODUL),
    windowSlot("importYRMWebPortal").texts("Mitglied &importieren", "Mitglied importieren").inMenu("E&xtras")
        .inRibbon("Extras", "YRM WebPortal").on(OnRibbon).forModes(EST_MODUL),
    windowSlot("bmgYRMWebPortal").texts("&Bemessungsgrundlage", "Bemessungsgrundlage").inMenu("E&xtras")
        .inRibbon("Extras", "YRM WebPortal").on(OnRibbon).forModes(EST_MODUL),
    windowSlot("showBankingOverview").texts("B&uchungsübersicht...", "Buchungsübersicht").inMenu("E&xtras")
        .inRibbon("Extras", "Dokalo").on(MenuAndRibbon).forModes(CaseModes),
    // The online service's address, settable without editing the option file.
    windowSlot("showCloudServerConfig").texts("&Onlinedienst einstellen...", "Onlinedienst einstellen")
        .inMenu("E&xtras").inRibbon("Extras", "Dokalo").on(MenuAndRibbon),
    command(viewcmd::FormularerfassungInstalliert).texts("Formular&erfassung", "Formularerfassung")
        .on(OnFormEntryToolbar),

    command(cmd::ProgramHelp).texts("&Programmhilfe", "Programmhilfe").inMenu("&Hilfe").inRibbon("Hilfe", "Hilfe")
        .on(MenuAndRibbon),
    command(cmd::ContextHelp).texts("&Kontexthilfe", "Kontexthilfe").inMenu("&Hilfe").inRibbon("Hilfe", "Hilfe")
        .on(MenuAndRibbon).withKey(QKeySequence::HelpContents).withFixedKey("F1"),
    command(cmd::GeneralHelp).texts("&Fachhilfe", "Fachhilfe").inMenu("&Hilfe").inRibbon("Hilfe", "Hilfe")
        .on(MenuAndRibbon),
    command(cmd::VersionNotes).texts("&Versionshinweise", "Versionshinweise").inMenu("&Hilfe")
        .inRibbon("Hilfe", "Hilfe").on(MenuAndRibbon),
    command(cmd::Handbook).texts("Hand&buch", "Handbuch").inMenu("&Hilfe").inRibbon("Hilfe", "Hilfe").on(MenuAndRibbon),
    command(cmd::ShortGuide).texts("Kurz&anleitung", "Kurzanleitung").inMenu("&Hilfe").inRibbon("Hilfe", "Hilfe")
        .on(MenuAndRibbon),
    command(cmd::AccountingHandbook).texts("Handbuch &Buchhaltung", "Handbuch Buchhaltung").inMenu("&Hilfe")
        .inRibbon("Hilfe", "Hilfe").on(MenuAndRibbon).forModes(EUE),
    windowSlot("showNews").texts("&Neuigkeiten...", "Neuigkeiten").inMenu("&Hilfe").inRibbon("Hilfe", "Hilfe")
        .on(MenuAndRibbon),
    windowSlot("showWorkshopDialog").texts("&Workshops", "Workshops").inMenu("&Hilfe").on(OnMenu),
    windowSlot("callVideoBrowser").texts("V&ideos...", "Videos").inMenu("&Hilfe").on(OnMenu),
    windowSlot("writeModuleInfo").texts("&Modulinformationen schreiben", "Modulinformationen").inMenu("&Hilfe")
        .on(OnMenu),
    // The GDPdU export of the cash book and of the logbook (exportToOtherPrograms 30 / 46).
    windowSlot("exportGDPdUKassenbuch").texts("Export für den Datenzugriff der Finanzverwaltung...", "GDPdU-Export")
        .inMenu("&Datei").inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(EUE),
    windowSlot("exportGDPdUFahrtenbuch").texts("Export für den Datenzugriff der Finanzverwaltung...", "GDPdU-Export")
        .inMenu("&Datei").inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(FAHRTENBUCH),
    // The developer menu (only while test flag 0x4 is set): the developer
    // commands by number, then the harness's developer slots.
    developerCommand(62).texts("NO_ASSERT_MSG &setzen", "NO_ASSERT_MSG setzen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Testflags").on(MenuAndRibbon),
    developerCommand(63).texts("NO_ASSERT_MSG &zurücksetzen", "NO_ASSERT_MSG zurücksetzen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Testflags").on(MenuAndRibbon),
    developerCommand(21).texts("GUI-Test vorbereiten und starten", "GUI-Test vorbereiten und starten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Testflags").on(MenuAndRibbon),
    developerCommand(60).texts("&Log-Datei wählen...", "Log-Datei wählen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Log-Datei").on(MenuAndRibbon),
    developerCommand(61).texts("Log-Datei s&chließen", "Log-Datei schließen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Log-Datei").on(MenuAndRibbon),
    developerCommand(1).texts("History-Eintrag anlegen", "History-Eintrag anlegen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Daten").on(MenuAndRibbon),
    developerCommand(2).texts("History-Unterschied anzeigen", "History-Unterschied anzeigen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Daten").on(MenuAndRibbon),
    developerCommand(10).texts("&Invarianten prüfen", "Invarianten prüfen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Daten").on(MenuAndRibbon),
    developerCommand(50).texts("Datei&eigenschaften eines Falls...", "Dateieigenschaften eines Falls")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Daten").on(MenuAndRibbon),
    developerCommand(20).texts("Dialoge nacheinander öffnen", "Dialoge nacheinander öffnen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    developerCommand(30).texts("Absturz auslösen", "Absturz auslösen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    developerCommand(64).texts("Datenbank-&Treiber umschalten", "Datenbank-Treiber umschalten").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(66).texts("DebugAnlage umschalten", "DebugAnlage umschalten").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(67).texts("TestFinanzamtsdatenUpdate umschalten", "TestFinanzamtsdatenUpdate umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(79).texts("UseStartcenter umschalten", "UseStartcenter umschalten").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(80).texts("performanceUpdateAll umschalten", "performanceUpdateAll umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(81)
        .texts("performanceDoActionInControlsMap umschalten", "performanceDoActionInControlsMap umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(82).texts("performanceSteuerberechnung umschalten", "performanceSteuerberechnung umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(83).texts("performanceDBLeerCache umschalten", "performanceDBLeerCache umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(84)
        .texts("performanceDeleteUpdateBlocker umschalten", "performanceDeleteUpdateBlocker umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(86).texts("UseELSTERZuordnung umschalten", "UseELSTERZuordnung umschalten").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(88).texts("UseMacStyleOnWindows umschalten", "UseMacStyleOnWindows umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(94)
        .texts("checkIfDifferentFileDeaktivieren umschalten", "checkIfDifferentFileDeaktivieren umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(95).texts("disableStatusCalcAtDue umschalten", "disableStatusCalcAtDue umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(107).texts("enableNewHistory umschalten", "enableNewHistory umschalten").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(108).texts("enableIndoRedo umschalten", "enableIndoRedo umschalten").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(109).texts("useNewEmbeddedAssistants umschalten", "useNewEmbeddedAssistants umschalten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(117).texts("enableDlgSubFlyout umschalten", "enableDlgSubFlyout umschalten").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Optionen").on(MenuAndRibbon),
    developerCommand(75).texts("Monate des Steuerjahres (Debug)", "Monate des Steuerjahres (Debug)")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    developerCommand(76).texts("Datenbank kopieren...", "Datenbank kopieren").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    developerCommand(97).texts("Rahmendialog (nicht modal)", "Rahmendialog (nicht modal)").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    developerCommand(98).texts("Rahmendialog (modal)", "Rahmendialog (modal)").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    developerCommand(103).texts("Testübersicht AA[M]", "Testübersicht AA[M]").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    developerCommand(104).texts("Druck- und Anmeldedialoge", "Druck- und Anmeldedialoge").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    developerCommand(110).texts("Themenfilter...", "Themenfilter").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    developerCommand(68).texts("ABA-Daten als JSON...", "ABA-Daten als JSON").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(70).texts("SteuerSchätzer-XML importieren...", "SteuerSchätzer-XML importieren")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(71).texts("Steuerberechnung als XML exportieren...", "Steuerberechnung als XML exportieren")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(72).texts("Varkel-Steuer-XML importieren...", "Varkel-Steuer-XML importieren")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(92)
        .texts("Stapeldatenübernahme über Verzeichnisbaum...", "Stapeldatenübernahme über Verzeichnisbaum")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(135).texts("ELSTER-Daten sammeln (Verzeichnisbaum)...", "ELSTER-Daten sammeln (Verzeichnisbaum)")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(122).texts("Muster-Einspruch: Vorschau", "Muster-Einspruch: Vorschau").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(123).texts("Muster-Einspruch: senden und drucken", "Muster-Einspruch: senden und drucken")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(124).texts("Einspruch aus JSON: Vorschau...", "Einspruch aus JSON: Vorschau")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(125).texts("Einspruch aus JSON: senden und drucken...", "Einspruch aus JSON: senden und drucken")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(126).texts("Jahressteuerdaten aus JSON: prüfen...", "Jahressteuerdaten aus JSON: prüfen")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(127).texts("Jahressteuerdaten aus JSON: Vorschau...", "Jahressteuerdaten aus JSON: Vorschau")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(128)
        .texts("Jahressteuerdaten aus JSON: senden und drucken...", "Jahressteuerdaten aus JSON: senden und drucken")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(150).texts("Druckvorlagen der Abgabe setzen", "Druckvorlagen der Abgabe setzen")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "ELSTER").on(MenuAndRibbon),
    developerCommand(136).texts("Abgabelisten löschen...", "Abgabelisten löschen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Zurücksetzen").on(MenuAndRibbon),
    developerCommand(137).texts("Bescheiddaten des Jahres löschen...", "Bescheiddaten des Jahres löschen")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Zurücksetzen").on(MenuAndRibbon),
    developerCommand(138).texts("ABA-Daten zurücksetzen", "ABA-Daten zurücksetzen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Zurücksetzen").on(MenuAndRibbon),
    developerCommand(139).texts("Bescheiddaten des Vorjahres löschen...", "Bescheiddaten des Vorjahres löschen")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Zurücksetzen").on(MenuAndRibbon),
    developerCommand(87).texts("VaSt-Belege des Vorjahres exportieren...", "VaSt-Belege des Vorjahres exportieren")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Belege").on(MenuAndRibbon),
    developerCommand(90).texts("VaSt-Belege des Jahres exportieren...", "VaSt-Belege des Jahres exportieren")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Belege").on(MenuAndRibbon),
    developerCommand(89).texts("VaSt-Belege des Jahres löschen...", "VaSt-Belege des Jahres löschen")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Belege").on(MenuAndRibbon),
    developerCommand(133).texts("VaSt-Belege des Vorjahres löschen...", "VaSt-Belege des Vorjahres löschen")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Belege").on(MenuAndRibbon),
    developerCommand(91).texts("Muster-Belege schreiben...", "Muster-Belege schreiben").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Belege").on(MenuAndRibbon),
    developerCommand(106).texts("Vorjahresbelege mit Hashwerten", "Vorjahresbelege mit Hashwerten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Belege").on(MenuAndRibbon),
    developerCommand(132).texts("Vorjahresbelege anzeigen", "Vorjahresbelege anzeigen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Belege").on(MenuAndRibbon),
    developerCommand(142).texts("Formular-Ids exportieren (formulare.csv)", "Formular-Ids exportieren (formulare.csv)")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Belege").on(MenuAndRibbon),
    windowSlot("showSteuerberechnungVarListDlg")
        .texts("&Variablen der Steuerberechnung", "Variablen der Steuerberechnung").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Variablen").on(MenuAndRibbon),
    windowSlot("showGetSteuerPtrVarListDlg").texts("Variablen des &Falls", "Variablen des Falls").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Variablen").on(MenuAndRibbon),
    windowSlot("formularTestPrepare").texts("Formulartest vorbereiten", "Formulartest vorbereiten")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("compareReferenzrechnung").texts("Referenzrechnung vergleichen", "Referenzrechnung vergleichen")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("exportReferenzrechnung").texts("Referenzrechnung exportieren", "Referenzrechnung exportieren")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("exportGefReferenzData").texts("Referenzdaten der Feststellung exportieren", "Feststellung exportieren")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("CalcCompareEUR_EUR").texts("Berechnungsvergleich EÜR", "Vergleich EÜR").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("CalcCompareEUR_GST").texts("Berechnungsvergleich EÜR/GewSt", "Vergleich GewSt").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("CalcCompareEUR_MOSS").texts("Berechnungsvergleich EÜR/MOSS", "Vergleich MOSS").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("CalcCompareEUR_UST").texts("Berechnungsvergleich EÜR/USt", "Vergleich USt").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("CalcCompareEUR_USTVA").texts("Berechnungsvergleich EÜR/USt-VA", "Vergleich USt-VA")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("CalcCompareEUR_ZM").texts("Berechnungsvergleich EÜR/ZM", "Vergleich ZM").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("CalcCompareGef").texts("Berechnungsvergleich Feststellung", "Vergleich Feststellung")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("CalcCompareCsv").texts("CSV-Importtest", "CSV-Importtest").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("exportReferenzSearchResult").texts("Suchreferenz exportieren", "Suchreferenz").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("exportVaStReferenzData").texts("VaSt-Referenzdaten exportieren", "VaSt-Referenz").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("exportVaStReferenzData_Delete").texts("VaSt-Löschreferenz exportieren", "VaSt-Löschreferenz")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("runVelmoVergleich").texts("Velmo-Vergleich", "Velmo-Vergleich").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    windowSlot("checkELSTERBescheid").texts("Bescheidwerte prüfen", "Bescheidwerte prüfen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Referenzen").on(MenuAndRibbon),
    // The developer dumps, the dialog openers and the resource check.
    windowSlot("printBaseNaviTree").texts("Navigationsbaum ausgeben", "Navigationsbaum").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Ausgaben").on(MenuAndRibbon),
    windowSlot("printBaseModusNaviTree")
        .texts("Navigationsbaum mit Pfaden und Zustand ausgeben", "Navigationsbaum mit Zustand").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Ausgaben").on(MenuAndRibbon),
    windowSlot("printNaviTree").texts("Angezeigte Navigation ausgeben", "Angezeigte Navigation").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Ausgaben").on(MenuAndRibbon),
    windowSlot("printToolsBaseNaviTree").texts("Werkzeugliste ausgeben", "Werkzeugliste").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Ausgaben").on(MenuAndRibbon),
    windowSlot("printToolsTree").texts("Angebotene Werkzeuge ausgeben", "Angebotene Werkzeuge").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Ausgaben").on(MenuAndRibbon),
    windowSlot("printRibbonIndexkeys").texts("Ribbon-Schlüssel ausgeben", "Ribbon-Schlüssel").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Ausgaben").on(MenuAndRibbon),
    windowSlot("printSteuerPtrListe").texts("Variablen des Falls in Datei (steuerptr_list.txt)", "steuerptr_list.txt")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Ausgaben").on(MenuAndRibbon).forModes(CaseModes),
    windowSlot("openDialogFromClipboardByPath")
        .texts("Dialog aus der Zwischenablage öffnen (Name)", "Dialog nach Name").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    windowSlot("openDialogFromClipboardByResourceId")
        .texts("Dialog aus der Zwischenablage öffnen (Resource-Id)", "Dialog nach Resource-Id").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    windowSlot("checkResourcen").texts("Dialog-Resourcen prüfen", "Dialog-Resourcen prüfen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Dialoge").on(MenuAndRibbon),
    windowSlot("testRenewSearchIndex").texts("Suchindex der Hilfe erneuern", "Suchindex erneuern")
        .inMenu("E&ntwickler").inRibbon("Entwickler", "Daten").on(MenuAndRibbon),
    windowSlot("openDBViewer").texts("Datenbank ansehen...", "Datenbank ansehen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Daten").on(MenuAndRibbon).forModes(CaseModes),
    windowSlot("testSomething").texts("Entwicklertest ausführen", "Entwicklertest").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Daten").on(MenuAndRibbon),
    windowSlot("toggleDevCmdWindow").texts("&Befehlsfenster", "Befehlsfenster").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Fenster").on(MenuAndRibbon),
    windowSlot("toggleDevSpyWindow").texts("S&pion-Fenster", "Spion-Fenster").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Fenster").on(MenuAndRibbon),
    // The cash book check of the income-surplus accounting.
    windowSlot("verifyBuchungen").texts("Buchungen des Kassenbuchs prüfen", "Buchungen prüfen").inMenu("E&ntwickler")
        .inRibbon("Entwickler", "Buchhaltung").on(MenuAndRibbon).forModes(EUE),

    // Datei: the checklist, the form alignment, the ELSTER messages and
    // reports of the case, the invoice book's customers.
    namedAction("kxabgabecheckliste").texts("Checkliste zur &Abgabe", "Checkliste").inMenu("&Datei")
        .inRibbon("Start", "Drucken").on(MenuAndRibbon).forModes(FilingModes),
    namedAction("openFormularjustierung").texts("Formular&justierung...", "Formularjustierung").inMenu("&Datei")
        .on(OnMenu).forModes(PrintModes),
    windowSlot("showElsterInfo")
        .texts("Nachricht des &Finanzamts (steuerpflichtige Person)...", "Nachricht des Finanzamts").inMenu("&Datei")
        .inRibbon("Start", "Drucken").on(MenuAndRibbon).forModes(FilingModes).onlyIf(&hasElsterInfo),
    windowSlot("showElsterInfoGatte").texts("Nachricht des Finanzamts (Ehe&gatte)...", "Nachricht Ehegatte")
        .inMenu("&Datei").inRibbon("Start", "Drucken").on(MenuAndRibbon).forModes(FilingModes)
        .onlyIf(&hasElsterInfoGatte),
    windowSlot("showElsterSendeberichtVorjahr")
        .texts("Sendebericht einer früheren Abgabe (steuerpflichtige Person)...", "Früherer Sendebericht")
        .inMenu("&Datei").on(OnMenu).forModes(FilingModes).withArgument(NumberArgument, "-1")
        .onlyIf(&hasEarlierSubmissions),
    windowSlot("showElsterSendeberichtVorjahr")
        .texts("Sendebericht einer früheren Abgabe (Ehegatte)...", "Früherer Sendebericht Ehegatte").inMenu("&Datei")
        .on(OnMenu).forModes(FilingModes).withArgument(NumberArgument, "-2").onlyIf(&hasEarlierSubmissions),
    namedAction("exportRebCsvKundenFuerSerienbriefe")
        .texts("Kunden für &Serienbriefe exportieren (CSV)...", "Kunden für Serienbriefe").inMenu("&Datei")
        .inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(EUE),
    namedAction("syncReb001ContactsWithOutlook")
        .texts("Kunden als &Kontakte exportieren (vCard)...", "Kunden als Kontakte").inMenu("&Datei")
        .inRibbon("Start", "Datei").on(MenuAndRibbon).forModes(EUE),

    // Bearbeiten: where the work starts and goes on, the carry-forward balances.
    namedAction("bearbeitungStarten").texts("Bearbeitung &beginnen", "Bearbeitung beginnen").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(CaseModes & ~FAHRTENBUCH),
    namedAction("bearbeitungFortsetzen").texts("Bearbeitung f&ortsetzen", "Bearbeitung fortsetzen")
        .inMenu("&Bearbeiten").inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(CaseModes),
    windowSlot("showRechnungDetails").texts("Offene Rec&hnungen...", "Offene Rechnungen").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(EUE).withArgument(ChosenInvoice, nullptr)
        .onlyIf(&withUnpaidInvoices),
    namedAction("saldovortraegeaendern").texts("Saldo&vorträge ändern...", "Saldovorträge").inMenu("&Bearbeiten")
        .inRibbon("Start", "Bearbeiten").on(MenuAndRibbon).forModes(EUE),

    // Ansicht: the form viewer and the orders of the navigation.
    namedAction("gotoLastForm").texts("Zuletzt gezeigte For&mulare", "Zuletzt gezeigte Formulare").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Ansicht").on(MenuAndRibbon).forModes(FormModes).onlyIf(&formViewerHidden),
    namedAction("switch2FORMandStart").texts("Eingabe in den Formularen (&von vorn)", "Formulareingabe")
        .inMenu("&Ansicht").on(OnMenu).forModes(DeclarationModes),
    namedAction("switch2Form").texts("Eingabe in den Formularen (&letzte Seite)", "Formulareingabe").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Ansicht").on(OnRibbon).forModes(DeclarationModes),
    namedAction("switch2SPORSBandLastDLG").texts("Zurück zur &Dialogeingabe", "Dialogeingabe").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Ansicht").on(MenuAndRibbon).forModes(DeclarationModes).onlyIf(&formViewerMade),
    namedAction("switch2SPandLastDLG").texts("Nach &Personen ordnen, letzte Seite", "Nach Personen").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Navigation").on(MenuAndRibbon).forModes(DeclarationModes),
    namedAction("switch2SBandLastDLG").texts("Nach &Themen ordnen, letzte Seite", "Nach Themen").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Navigation").on(MenuAndRibbon).forModes(DeclarationModes),
    namedAction("switch2SPandStart").texts("Nach Personen ordnen, von v&orn", "Personen von vorn").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Navigation").on(MenuAndRibbon).forModes(DeclarationModes),
    namedAction("switch2SBandStart").texts("Nach Themen ordnen, von vor&n", "Themen von vorn").inMenu("&Ansicht")
        .inRibbon("Ansicht", "Navigation").on(MenuAndRibbon).forModes(DeclarationModes),

    // Extras: the interview's ways in and out.
    namedAction("interviewStarten").texts("Lotse &starten", "Lotse starten").inMenu("E&xtras")
        .inRibbon("Extras", "Lotse").on(MenuAndRibbon).forModes(EST_MODUL).onlyIf(&lotseOff),
    namedAction("switch2InterviewandLastDLG")
        .texts("Lotse ab der zuletzt bearbeiteten Seite", "Lotse ab letzter Seite").inMenu("E&xtras")
        .inRibbon("Extras", "Lotse").on(MenuAndRibbon).forModes(EST_MODUL).onlyIf(&lotseOff),
    namedAction("endInterviewandLastDLG").texts("Lotse beenden, weiter in den Dialogen", "Lotse beenden")
        .inMenu("E&xtras").inRibbon("Extras", "Lotse").on(MenuAndRibbon).forModes(EST_MODUL).onlyIf(&lotseOn),
    namedAction("endInterviewandOptimize").texts("Lotse beenden, Steuertipps ansehen", "Zu den Steuertipps")
        .inMenu("E&xtras").inRibbon("Extras", "Lotse").on(MenuAndRibbon).forModes(EST_MODUL).onlyIf(&lotseOn),
    namedAction("endInterviewandPrint").texts("Lotse beenden, zur Steuerberechnung", "Zur Steuerberechnung")
        .inMenu("E&xtras").inRibbon("Extras", "Lotse").on(MenuAndRibbon).forModes(EST_MODUL).onlyIf(&lotseOn),
    // The what-if mode and the remembered computation.
    namedAction("kxPlanspielAn").texts("Planspiel beginnen", "Planspiel beginnen").inMenu("E&xtras")
        .inRibbon("Extras", "Planspiel").on(OnRibbon).forModes(EST_MODUL).onlyIf(&planspielOff),
    namedAction("kxPlanspielAus").texts("Planspiel verwerfen", "Planspiel verwerfen").inMenu("E&xtras")
        .inRibbon("Extras", "Planspiel").on(OnRibbon).forModes(EST_MODUL).onlyIf(&planspielOn),
    namedAction("kxTachoMerken").texts("Steuerberechnung &merken", "Berechnung merken").inMenu("E&xtras")
        .inRibbon("Extras", "Planspiel").on(MenuAndRibbon).forModes(EST_MODUL | UST | GEWST | EUE),
    namedAction("kxTachoVerwerfen").texts("Gemerkte Steuerberechnung &verwerfen", "Gemerkte verwerfen")
        .inMenu("E&xtras").inRibbon("Extras", "Planspiel").on(MenuAndRibbon)
        .forModes(EST_MODUL | UST | GEWST | EUE).onlyIf(&steuerberechnungGemerkt),
    // The entry checks of the topics left and of the data taken over.
    command(cmd::TopicsNotDone).texts("Nicht &bearbeitete Themen...", "Nicht bearbeitete Themen").inMenu("E&xtras")
        .inRibbon("Extras", "Prüfung").on(MenuAndRibbon).forModes(EST_MODUL),
    command(cmd::PriorYearNotes).texts("Daten aus dem &Vorjahr: Das sollten Sie beachten...", "Daten aus dem Vorjahr")
        .inMenu("E&xtras").inRibbon("Extras", "Prüfung").on(MenuAndRibbon).forModes(EST_MODUL),
    command(cmd::CheckLastTransmission)
        .texts("Prüfung der Eingaben zur letzten Über&mittlung", "Prüfung zur Übermittlung").inMenu("E&xtras")
        .inRibbon("Extras", "Prüfung").on(MenuAndRibbon).forModes(DeclarationModes),
    // ELSTER: filing not possible yet, the duty to file, the retrieval's set-up.
    windowSlot("showElsterNichtMoeglich")
        .texts("&Warum ist die elektronische Abgabe noch nicht möglich?", "Abgabe nicht möglich").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(FilingModes).onlyIf(&elsterNotPossible),
    windowSlot("showPflichtveranlagungGruende").texts("Abgabe&pflicht: rechtliche Grundlagen...", "Abgabepflicht")
        .inMenu("E&xtras").inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(EST_MODUL)
        .onlyIf(&hasPflichtveranlagung),
    windowSlot("showAbgabeChoiceDialog").texts("Abgabe&weg wählen...", "Abgabeweg").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(EST_MODUL).withArgument(TextArgument, "1"),
    windowSlot("showAbgabeChoiceDialog").texts("Abgabeweg wählen (Ehegatte)...", "Abgabeweg Ehegatte")
        .inMenu("E&xtras").inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(EST_MODUL)
        .withArgument(TextArgument, "2").onlyIf(&withSpouse),
    windowSlot("showABAWerbung").texts("Sendedienst Pelmora...", "Pelmora").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(EST_MODUL),
    windowSlot("startABAEinrichtung").texts("Sendedienst einrichten...", "Sendedienst einrichten").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(EST_MODUL),
    windowSlot("checkABAPending").texts("Stand der Übermittlung beim Sendedienst", "Stand beim Sendedienst")
        .inMenu("E&xtras").inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(EST_MODUL)
        .withArgument(TextReference, ".person0").onlyIf(&sentThroughService),
    windowSlot("checkABAPending").texts("Stand der Übermittlung beim Sendedienst (Ehegatte)", "Stand Ehegatte")
        .inMenu("E&xtras").inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(EST_MODUL)
        .withArgument(TextReference, ".person1").onlyIf(&sentThroughServiceGatte),
    namedAction("openvasteinrichtung").texts("&Datenabruf einrichten...", "Datenabruf einrichten").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(DeclarationModes),
    namedAction("openvastelstereinrichtung")
        .texts("Manuellen Datenabruf mit ELSTER-Zertifikat einrichten...", "Manueller Datenabruf").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(DeclarationModes),
    namedAction("openastelstereinrichtung")
        .texts("Datenabruf mit dem Glimora-Service einrichten...", "Glimora-Service").inMenu("E&xtras")
        .inRibbon("Extras", "ELSTER").on(MenuAndRibbon).forModes(DeclarationModes).onlyIf(&retrievalServiceOffered),
    // The assessment: the objection's state at the sending service.
    windowSlot("checkABAEinspruchPending").texts("Stand des &Einspruchs beim Sendedienst", "Stand des Einspruchs")
        .inMenu("E&xtras").inRibbon("Extras", "Steuerbescheid").on(MenuAndRibbon).forModes(EST_MODUL)
        .withArgument(TextReference, ".person0").onlyIf(&objectionSent),
    windowSlot("checkABAEinspruchPending")
        .texts("Stand des Einspruchs beim Sendedienst (Ehegatte)", "Stand des Einspruchs Ehegatte").inMenu("E&xtras")
        .inRibbon("Extras", "Steuerbescheid").on(MenuAndRibbon).forModes(EST_MODUL)
        .withArgument(TextReference, ".person1").onlyIf(&objectionSentGatte),
    // Tools: the sample letters, their letterhead, the appointments for the calendar program.
    namedAction("openpatternletter").texts("&Musterschreiben...", "Musterschreiben").inMenu("E&xtras")
        .inRibbon("Extras", "Werkzeuge").on(MenuAndRibbon),
    namedAction("createBaseDocx").texts("Briefbogen &anlegen", "Briefbogen anlegen").inMenu("E&xtras")
        .inRibbon("Extras", "Briefbogen").on(MenuAndRibbon).onlyIf(&withoutBriefbogen),
    namedAction("editBaseDocx").texts("Briefbogen &bearbeiten", "Briefbogen bearbeiten").inMenu("E&xtras")
        .inRibbon("Extras", "Briefbogen").on(MenuAndRibbon),
    namedAction("restoreBaseDocx").texts("Briefbogen auf die &Vorlage zurücksetzen...", "Briefbogen zurücksetzen")
        .inMenu("E&xtras").inRibbon("Extras", "Briefbogen").on(MenuAndRibbon).onlyIf(&withBriefbogen),
    namedAction("syncReb001AppointmentsWithOutlook")
        .texts("Termine als &iCalendar-Datei exportieren...", "Termine exportieren").inMenu("E&xtras")
        .inRibbon("Extras", "Werkzeuge").on(MenuAndRibbon).forModes(CaseModes),
    // Help: the video on a new case turned off.
    namedAction("hideHowtoVideo").texts("Anleitungsvideo beim neuen Fall nicht mehr zeigen", "Video nicht mehr zeigen")
        .inMenu("&Hilfe").on(OnMenu).onlyIf(&howtoVideoShown),
};

// Ribbon controls that open a flyout or a menu of the main window: the
// control's object name is the flyout's anchor, the slot is invoked by name.
struct Control {
    const char* objectName;
    const char* text;
    const char* tab;
    const char* group;
    const char* slot;
    quint32 modes;
    bool (*shownIf)() = nullptr;  // offered only while this holds
};
const Control controls[] = {
    {"import_all", "Importe", "Start", "Importe", "showImportDialog", AllModes},
    {"FORMULAREDIT", "Anträge", "Start", "Anträge", "showAntragDialog", EST_MODUL},
    {"eurAbschluss", "Abschluss", "Extras", "Buchhaltung", "showEURAbschlussFlyout", EUE},
    {"kassenbuch", "Kassenbuch", "Start", "Buchhaltung", "showKassenbuch", EUE},
    {"buchungshilfen_sec", "Buchungshilfen", "Extras", "Buchhaltung", "showBuchungshilfenDialog", EUE},
    {"extras_tb_mac", "Werkzeuge", "Extras", "Werkzeuge", "showWerkzeugeFlyout", AllModes},
    {"showFontSizeMenu", "Schriftgröße", "Ansicht", "Schrift", "showFontSizeMenu", AllModes},
    {"startcenter", "Startcenter", "Start", "Datei", "jumpToBackstageOpenNew", CaseModes},
    {"showFarbschemaMenu", "Farbschema", "Ansicht", "Farbschema", "showFarbschemaMenu", AllModes},
    {"Workshops", "Workshops", "Hilfe", "Hilfe", "showWorkshopDialog", AllModes},
    {"ElstamAntraege", "ELStAM", "Start", "Anträge", "showElstamAntragDialog", EST_MODUL | FREIBETRAG},
    {"KapitalAntraege", "Kapitalerträge", "Start", "Anträge", "showKapitalAntragDialog", EST_MODUL},
    {"uebernahmein_fenko", "Übernahme in", "Start", "Übernahme", "showUebernahmeInDialog", EUE},
    {"TAVIRELANMELDEN", "Tavirel", "Start", "Tavirel", "showNimbraDialog", AllModes, &notLoggedIn},
    {"miravel_sec", "Miravel", "Extras", "ELSTER", "showMiravelDialog", DeclarationModes, &miravelPresent},
    {"vorschau_tb_mac", "Vorschau", "Ansicht", "Ansicht", "showVorschauFlyout", FilingModes},
};

bool isPortalEntry(const Entry& e)
{
    return e.group && qstrcmp(e.group, "YRM WebPortal") == 0;
}

bool isDeveloperEntry(const Entry& e)
{
    return e.menu && qstrcmp(e.menu, "E&ntwickler") == 0;
}

bool offered(const Entry& e)
{
    if (isDeveloperEntry(e) && !(KLT::global::kx_getTestFlags() & TESTFLAG_DEVELOPER))
        return false;
    const quint8 edition = GlobalInst::instance().isFENKOVersion() ? SiblingProduct : MainProduct;
    if (!(e.editions & edition))
        return false;
    if (isPortalEntry(e) && !KLT_YrmWebPortal::isInstalled())
        return false;
    return e.modes == AllModes || KLT::Project::isModiActive(e.modes);
}

bool offered(const Control& c)
{
    return (c.modes == AllModes || KLT::Project::isModiActive(c.modes)) && (!c.shownIf || c.shownIf());
}

bool withRibbon()
{
    return kxOptionsGlobal::isComponent(FeatRibbon);
}

bool withoutMenuBar()
{
    return withRibbon() && !kxOptionsGlobal::isComponent(FeatMenue);
}

kxQvkMainWindow::CashBookHook g_cashBookHook = nullptr;

// A table entry's slot of the window, invoked by name; one that the window
// does not have is logged.
void invokeSlotByName(QObject* window, const QByteArray& slot)
{
    if (!QMetaObject::invokeMethod(window, slot.constData(), Qt::DirectConnection))
        kx_logWarning(QStringLiteral("Menüeintrag ohne Slot: %1").arg(QString::fromLatin1(slot)));
}

// What an entry of the window's own function runs: its named special
// action, else its slot with the argument its signature takes.
void runEntry(QObject* window, const Entry& e)
{
    if (e.action) {
        QMetaObject::invokeMethod(window, "specialAction", Qt::DirectConnection,
                                  Q_ARG(QString, QString::fromLatin1(e.action)));
        return;
    }
    if (!e.slot)
        return;
    bool ok = false;
    switch (e.argumentKind) {
    case NoArgument:
        ok = QMetaObject::invokeMethod(window, e.slot, Qt::DirectConnection);
        break;
    case TextArgument:
        ok = QMetaObject::invokeMethod(window, e.slot, Qt::DirectConnection, Q_ARG(QString, QString::fromLatin1(e.argument)));
        break;
    case TextReference: {
        QString text = QString::fromLatin1(e.argument);
        ok = QMetaObject::invokeMethod(window, e.slot, Qt::DirectConnection, Q_ARG(QString&, text));
        break;
    }
    case NumberArgument:
        ok = QMetaObject::invokeMethod(window, e.slot, Qt::DirectConnection, Q_ARG(int, QByteArray(e.argument).toInt()));
        break;
    case ChosenInvoice: {
        using Choice = KltServices::SelectionMessage<int>;
        QVector<Choice::Button> buttons;
        for (const Rechnungsbuch::Unbezahlt& r : Rechnungsbuch::unbezahlte(GetSteuerPtr(ProjektIndex::activeIndex())))
            buttons << Choice::Button(r.id, QStringLiteral("ICON_INFO"), QSize(16, 16), KltServices::literalText(r.text));
        if (buttons.isEmpty())
            return;
        const int id = Choice::select(qobject_cast<QWidget*>(window), QStringLiteral("Offene Rechnungen"),
                                      QStringLiteral("Welche Rechnung möchten Sie ansehen?"), QString(), buttons,
                                      KLT::DialogButton::ButtonType(2), QString());
        if (id <= 0)
            return;
        ok = QMetaObject::invokeMethod(window, e.slot, Qt::DirectConnection, Q_ARG(int, id));
        break;
    }
    }
    if (!ok)
        kx_logWarning(QStringLiteral("Menüeintrag ohne Slot: %1").arg(QString::fromLatin1(e.slot)));
}

// The object name of an entry of the window's own function: "menu_" (or
// "ribbon_") and its action or slot, the argument after "_" where one slot
// serves several entries.
QString entryName(const char* prefix, const Entry& e)
{
    QString name = QString::fromLatin1(prefix) + QString::fromLatin1(e.action ? e.action : e.slot);
    if (e.argument)
        name += QLatin1Char('_') + QString::fromLatin1(e.argument).remove(QLatin1Char('.')).replace(QLatin1Char('-'), QLatin1Char('m'));
    return name;
}

// Entries offered only while the case allows them: shown or hidden as it
// stands now (each time their menu opens).
// The property "quonShownIf" holds the entry's index in the table.
bool entryShown(const QObject* surface)
{
    const int count = int(sizeof(entries) / sizeof(entries[0]));
    bool ok = false;
    const int index = surface->property("quonShownIf").toInt(&ok);
    if (!ok || index < 0 || index >= count || !entries[index].shownIf)
        return true;
    return entries[index].shownIf();
}

void refreshShownEntries(const QList<QAction*>& actions)
{
    for (QAction* a : actions)
        if (a->property("quonShownIf").isValid())
            a->setVisible(entryShown(a));
}

// An entry whose function is not built is shown disabled and says so.
void markAvailability(QAction* action, quint16 id)
{
    const QString reason = CommandAvailability::toolTip(id);
    if (auto* command = qobject_cast<kxCommandAction*>(action)) {
        command->setUnavailable(reason);
    } else {
        action->setEnabled(reason.isEmpty());
        action->setToolTip(reason);
    }
}

// An entry is shown and enabled together as the case allows it. One whose
// function is not built stays disabled even while it is shown.
void setShown(QAction* action, bool on)
{
    if (!action)
        return;
    action->setVisible(on);
    action->setEnabled(on && CommandAvailability::isAvailable(quint16(action->data().toInt())));
}

// The desktop's keys for the entry, else its own.
QList<QKeySequence> keysOf(const Entry& e)
{
    QList<QKeySequence> keys;
    if (e.key != NoKey)
        keys = QKeySequence::keyBindings(e.key);
    if (keys.isEmpty() && e.fixedKey)
        keys << QKeySequence(QString::fromLatin1(e.fixedKey), QKeySequence::PortableText);
    return keys;
}

// "Importe verwalten" belongs to a case that has CSV imports and no online accounts.
void showImportEntries(QWidget* window)
{
    auto* plugin = KLT::ZorvanePlugin::instance();
    const bool csvOnly = plugin && plugin->hasOnlyCSVAccounts();
    const QString name = QString::number(cmd::ImporteVerwalten);
    for (QAction* a : window->findChildren<QAction*>(QStringLiteral("menu_") + name))
        setShown(a, csvOnly);
    for (QToolButton* b : window->findChildren<QToolButton*>(QStringLiteral("ribbon_") + name))
        b->setVisible(csvOnly);
}

} // namespace

void kxQvkMainWindow::setCashBookHook(CashBookHook hook)
{
    g_cashBookHook = hook;
}

void kxQvkMainWindow::buildMenu()
{
    buildRibbon();
    // The status bar tells the state of the cash book and logbook of the case
    // now shown, and what the theme filter hides (again when it changes).
    UpdateDatenbankStatus();
    connect(this, &kxQvkMainWindow::filterChanged, this, &kxQvkMainWindow::UpdateDatenbankStatus, Qt::UniqueConnection);
    // A rebuild (a mode switch, the what-if mode on or off, a case loaded)
    // keeps the tool bar the user has; the viewer shown does not change it.
    const kxToolBar* current = withRibbon() ? nullptr : getToolbar(1, 0);
    initToolbar(0, current ? current->property("viewerType").toInt() : 0);

    // The former entries lose their shortcuts at once; their menus go once
    // the event loop runs again, since a menu entry may have led here.
    for (kxCommandAction* former : findChildren<kxCommandAction*>()) {
        removeAction(former);
        former->setShortcuts({});
        former->setObjectName(QString());
        former->disconnect(this);
    }
    if (QObject* formerHolder = findChild<QObject*>(AcceleratorHolder, Qt::FindDirectChildrenOnly)) {
        formerHolder->setObjectName(QString());
        formerHolder->deleteLater();
    }
    // When no menu bar is to be shown, none is created only to be removed again.
    QMenuBar* bar = (withoutMenuBar() && !isFramelessWindow()) ? qobject_cast<QMenuBar*>(menuWidget()) : mainMenuBar();
    if (bar) {
        bar->clear();
        for (QMenu* former : bar->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly)) {
            former->setObjectName(QString());
            former->deleteLater();
        }
    }

    if (withoutMenuBar()) {
        if (bar && isFramelessWindow())
            bar->hide();
        else if (bar)
            setMenuBar(nullptr);
        bar = nullptr;
    } else if (!bar) {
        klt_logAssert("mainapp/quonmenu", __LINE__, QStringLiteral("Kein Menu gefunden - kxQvkMainWindow::buildMenu "));
    }

    // Without a menu bar the shortcuts still need actions of the window.
    QObject* holder = nullptr;
    if (!bar) {
        holder = new QObject(this);
        holder->setObjectName(AcceleratorHolder);
    }

    QHash<QString, QMenu*> menus;
    for (const Entry& e : entries) {
        if (!(e.surfaces & OnMenu) || !e.menu || !offered(e))
            continue;
        const QList<QKeySequence> keys = keysOf(e);
        QMenu* menu = nullptr;
        if (bar) {
            const QString title = QString::fromUtf8(e.menu);
            QMenu*& m = menus[title];
            if (!m) {
                m = bar->addMenu(title);
                m->setObjectName(QStringLiteral("menu") + QString(title).remove(QLatin1Char('&')));
                m->setToolTipsVisible(true);
            }
            menu = m;
            // The developer menu is long: one submenu per group.
            if (isDeveloperEntry(e) && e.group) {
                const QString group = QString::fromUtf8(e.group);
                QMenu*& sub = menus[title + QLatin1Char('/') + group];
                if (!sub) {
                    sub = m->addMenu(group);
                    sub->setObjectName(QStringLiteral("menuEntwickler") + group);
                }
                menu = sub;
            }
            // So is the Extras menu: its entries by topic, a submenu each,
            // titled by what they do.
            if (title == QLatin1String("E&xtras") && e.group) {
                static const QHash<QString, QString> topics = {
                    {QStringLiteral("Planspiel"), QStringLiteral("&Planspiel und Steuertacho")},
                    {QStringLiteral("Prüfung"), QStringLiteral("P&rüfung der Eingaben")},
                    {QStringLiteral("Dokalo"), QStringLiteral("&Belege, Konten und Buchungen")},
                    {QStringLiteral("ELSTER"), QStringLiteral("&ELSTER")},
                    {QStringLiteral("Steuerbescheid"), QStringLiteral("&Steuerbescheid")},
                    {QStringLiteral("Lesezeichen"), QStringLiteral("&Lesezeichen")},
                    {QStringLiteral("Werkzeuge"), QStringLiteral("&Werkzeuge")},
                    {QStringLiteral("Briefbogen"), QStringLiteral("Brie&fbogen der Musterschreiben")},
                    {QStringLiteral("Lotse"), QStringLiteral("L&otse")},
                };
                const QString group = QString::fromUtf8(e.group);
                if (topics.contains(group)) {
                    QMenu*& sub = menus[title + QLatin1Char('/') + group];
                    if (!sub) {
                        sub = m->addMenu(topics.value(group));
                        sub->setObjectName(QStringLiteral("menuExtras") + QString(group).remove(QChar(0xFC)));
                        sub->setToolTipsVisible(true);
                    }
                    menu = sub;
                }
            }
        } else if (keys.isEmpty()) {
            continue;
        }
        if (e.debugId) {
            QAction* action = menu->addAction(QString::fromUtf8(e.text));
            action->setObjectName(QStringLiteral("menu_debug_%1").arg(e.debugId));
            const int id = e.debugId;
            connect(action, &QAction::triggered, this, [this, id] { debugHistory(id); });
            continue;
        }
        if (e.slot || e.action) {
            // Without a menu bar only its key is left: an action of the window.
            QAction* action = menu ? menu->addAction(QString::fromUtf8(e.text)) : new QAction(QString::fromUtf8(e.text), holder);
            action->setShortcuts(keys);
            if (!menu)
                addAction(action);
            action->setObjectName(entryName("menu_", e));
            const int index = int(&e - entries);
            action->setProperty("quonEntry", index);
            if (e.shownIf) {
                action->setProperty("quonShownIf", index);
                action->setVisible(e.shownIf());
                if (menu && !menu->property("quonRefreshes").toBool()) {
                    menu->setProperty("quonRefreshes", true);
                    connect(menu, &QMenu::aboutToShow, menu, [menu] { refreshShownEntries(menu->actions()); });
                }
            }
            connect(action, &QAction::triggered, this, [this, index] { runEntry(this, entries[index]); });
            continue;
        }
        auto* action = new kxCommandAction(e.id, QString::fromUtf8(e.text), menu ? static_cast<QObject*>(menu) : holder);
        action->setObjectName(e.id == cmd::Exit ? QStringLiteral("actionBeenden") : QStringLiteral("menu_%1").arg(e.id));
        action->setShortcuts(keys);
        markAvailability(action, e.id);
        if (e.shownIf) {
            action->setProperty("quonShownIf", int(&e - entries));
            action->setVisible(e.shownIf());
            if (menu && !menu->property("quonRefreshes").toBool()) {
                menu->setProperty("quonRefreshes", true);
                connect(menu, &QMenu::aboutToShow, menu, [menu] { refreshShownEntries(menu->actions()); });
            }
        }
        if (menu)
            menu->addAction(action);
        // Also an action of the window, so its shortcut works whichever surface is shown.
        addAction(action);
        connect(action, &kxCommandAction::commandTriggered, this, [this](quint16 id, bool byShortcut) {
            if (byShortcut && !executeAcceleratorCommand(id))
                return;
            KLT::global::PostQtWmCommand(*this, id, 0u);
        });
    }
    showImportEntries(this);
    if (!bar)
        return;
    // "YRM WebPortal" in the Extras menu: the portal's entries of the table.
    {
        QMenu* portal = nullptr;
        for (const Entry& e : entries) {
            if (!isPortalEntry(e) || !offered(e))
                continue;
            if (!portal) {
                QMenu*& extras = menus[QStringLiteral("E&xtras")];
                if (!extras) {
                    extras = bar->addMenu(QStringLiteral("E&xtras"));
                    extras->setObjectName(QStringLiteral("menuExtras"));
                }
                portal = extras->addMenu(QStringLiteral("Mitgliederportal des Vereins (YRM WebPortal)"));
                portal->setObjectName(QStringLiteral("menuYRMWebPortal"));
            }
            QAction* action = portal->addAction(QString::fromUtf8(e.text));
            action->setObjectName(QStringLiteral("menu_") + QString::fromLatin1(e.slot));
            const QByteArray slot(e.slot);
            connect(action, &QAction::triggered, this, [this, slot] { invokeSlotByName(this, slot); });
        }
    }
    // "Beenden" ends the Datei menu, whatever the modes' entries add after it.
    if (QMenu* file = menus.value(QStringLiteral("&Datei")))
        if (QAction* exit = file->findChild<QAction*>(QStringLiteral("actionBeenden"));
            exit && !file->actions().isEmpty() && file->actions().constLast() != exit) {
            file->removeAction(exit);
            file->addSeparator();
            file->addAction(exit);
        }
    // "Importieren" in the Datei menu, above "Beenden".
    if (QMenu* file = menus.value(QStringLiteral("&Datei"))) {
        auto* imports = new QMenu(QStringLiteral("&Importieren"), file);
        imports->setObjectName(QStringLiteral("menuImportieren"));
        if (fillImportMenu(imports)) {
            QAction* exit = file->findChild<QAction*>(QStringLiteral("actionBeenden"));
            file->insertMenu(exit, imports);
        } else {
            delete imports;
        }
    }
    // The font-size entries are built here rather than from the table, since
    // which sizes they offer follows the widget kit's limits.
    {
        QMenu*& view = menus[QStringLiteral("&Ansicht")];
        if (!view) {
            view = bar->addMenu(QStringLiteral("&Ansicht"));
            view->setObjectName(QStringLiteral("menuAnsicht"));
        } else {
            view->addSeparator();
        }
        addFontSizeActions(view);
        // The colour schemes of the interface.
        QMenu* schemes = view->addMenu(QStringLiteral("&Farbschema"));
        schemes->setObjectName(QStringLiteral("menuFarbschema"));
        addFarbschemaActions(schemes);
    }
    // Without a ribbon the flyouts' controls are offered in the Extras menu;
    // the flyout then opens beside its entry (FlyoutPlace).
    if (!withRibbon()) {
        QMenu*& extras = menus[QStringLiteral("E&xtras")];
        if (!extras) {
            extras = bar->addMenu(QStringLiteral("E&xtras"));
            extras->setObjectName(QStringLiteral("menuExtras"));
        }
        extras->addSeparator();
        for (const Control& c : controls) {
            if (qstrcmp(c.slot, "showFontSizeMenu") == 0 || qstrcmp(c.slot, "showFarbschemaMenu") == 0 || !offered(c))
                continue;
            QAction* action = extras->addAction(QString::fromUtf8(c.text) + QStringLiteral("..."));
            action->setObjectName(QStringLiteral("menu_") + QString::fromLatin1(c.objectName));
            const QByteArray slot(c.slot);
            connect(action, &QAction::triggered, this,
                    [this, slot] { QMetaObject::invokeMethod(this, slot.constData(), Qt::DirectConnection); });
        }
        QAction* eur = extras->addAction(QStringLiteral("Neue Einnahmenüberschussrechnung..."));
        eur->setObjectName(QStringLiteral("menu_eurstart"));
        connect(eur, &QAction::triggered, this, &kxQvkMainWindow::startEurAssistant);
    }
    bar->show();
    refreshLastProjectMenu();
}

void kxQvkMainWindow::updateMenuBar()
{
    if (withoutMenuBar()) {
        if (isFramelessWindow())
            mainMenuBar()->hide();
        else
            setMenuBar(nullptr);
        return;
    }
    mainMenuBar()->show();
}

void kxQvkMainWindow::buildRibbon()
{
    if (!withRibbon()) {
        if (m_ribbon) {
            delete m_ribbon->parentWidget();  // the tool bar that holds it
            m_ribbon = nullptr;
        }
        return;
    }
    if (!m_ribbon) {
        auto* holder = new QToolBar(QStringLiteral("Ribbon"), this);
        holder->setObjectName(QStringLiteral("ribbonBar"));
        holder->setMovable(false);
        m_ribbon = new kxRibbon(holder);
        holder->addWidget(m_ribbon);
        addToolBar(Qt::TopToolBarArea, holder);
        insertToolBarBreak(holder);
        connect(m_ribbon, &kxRibbon::commandTriggered, this,
                [this](quint16 id) { KLT::global::PostQtWmCommand(*this, id, 0u); });
        connect(m_ribbon, &kxRibbon::controlTriggered, this, [this](const QString& name) {
            QToolButton* control = m_ribbon->findChild<QToolButton*>(name);
            if (control && control->property("quonDebugId").toInt() != 0) {
                debugHistory(control->property("quonDebugId").toInt());
                return;
            }
            bool isEntry = false;
            const int index = control ? control->property("quonEntry").toInt(&isEntry) : -1;
            if (isEntry && index >= 0 && index < int(sizeof(entries) / sizeof(entries[0]))) {
                runEntry(this, entries[index]);
                return;
            }
            const QByteArray slot = control ? control->property("quonSlot").toByteArray() : QByteArray();
            if (slot.isEmpty() || !QMetaObject::invokeMethod(this, slot.constData(), Qt::DirectConnection))
                kx_logWarning(QStringLiteral("Ribbon-Element ohne Aktion: %1").arg(name));
        });
        // A tab the user opens shows its conditional controls as the case stands.
        connect(m_ribbon->tabs(), &QTabWidget::currentChanged, this, [this] { refreshRibbonConditions(); });
        // The cloud account's button opens its flyout (or the login).
        connect(m_ribbon, &kxRibbon::tavirelClicked, this, &kxQvkMainWindow::showCloudRibbonFlyout);
    }
    updateTavirelButton();
    m_ribbon->clear();
    for (const Entry& e : entries) {
        if (!(e.surfaces & OnRibbon) || !e.tab || !offered(e))
            continue;
        const int tab = m_ribbon->addTab(QString::fromUtf8(e.tab));
        int group = m_ribbon->groupTitles(tab).indexOf(QString::fromUtf8(e.group));
        if (group < 0)
            group = m_ribbon->addGroup(tab, QString::fromUtf8(e.group));
        if (e.debugId) {
            if (QToolButton* control = m_ribbon->addControl(tab, group, QStringLiteral("ribbon_debug_%1").arg(e.debugId),
                                                            QString::fromUtf8(e.shortText)))
                control->setProperty("quonDebugId", e.debugId);
            continue;
        }
        QToolButton* button = nullptr;
        if (e.slot || e.action) {
            // Run like the menu's entry.
            button = m_ribbon->addControl(tab, group, entryName("ribbon_", e), QString::fromUtf8(e.shortText));
            if (button)
                button->setProperty("quonEntry", int(&e - entries));
        } else {
            button = m_ribbon->addButton(tab, group, e.id, QString::fromUtf8(e.shortText));
            const QString reason = CommandAvailability::toolTip(e.id);
            button->setEnabled(reason.isEmpty());
            button->setToolTip(reason);
        }
        // A conditional control is there all the time and shown while the
        // case allows it (refreshRibbonConditions).
        if (button && e.shownIf)
            button->setProperty("quonShownIf", int(&e - entries));
    }
    for (const Control& c : controls) {
        if (!(c.modes == AllModes || KLT::Project::isModiActive(c.modes)))
            continue;
        const int tab = m_ribbon->addTab(QString::fromUtf8(c.tab));
        int group = m_ribbon->groupTitles(tab).indexOf(QString::fromUtf8(c.group));
        if (group < 0)
            group = m_ribbon->addGroup(tab, QString::fromUtf8(c.group));
        QToolButton* button = m_ribbon->addControl(tab, group, QString::fromLatin1(c.objectName), QString::fromUtf8(c.text));
        if (button) {
            button->setProperty("quonSlot", QByteArray(c.slot));
            if (c.shownIf)
                button->setProperty("quonControlShownIf", int(&c - controls));
        }
    }
    // "Importieren" on the Start tab opens the same entries as the menu.
    auto* imports = new QMenu(m_ribbon);
    if (fillImportMenu(imports)) {
        const int tab = m_ribbon->addTab(QStringLiteral("Start"));
        const int group = m_ribbon->addGroup(tab, QStringLiteral("Importieren"));
        if (QToolButton* button = m_ribbon->addButton(tab, group, 0, QStringLiteral("Importieren"))) {
            disconnect(button, &QToolButton::clicked, m_ribbon, nullptr);
            button->setObjectName(QStringLiteral("ribbonImportieren"));
            imports->setParent(button, Qt::Popup);
            button->setMenu(imports);
            button->setPopupMode(QToolButton::InstantPopup);
        }
    } else {
        delete imports;
    }
    m_ribbon->setToolbarView(kxOptionsGlobal::isComponent(FeatToolbar));
    refreshRibbonConditions();
}

void kxQvkMainWindow::refreshRibbonConditions()
{
    if (!m_ribbon)
        return;
    const int count = int(sizeof(controls) / sizeof(controls[0]));
    for (QToolButton* b : m_ribbon->findChildren<QToolButton*>()) {
        if (b->property("quonShownIf").isValid()) {
            b->setVisible(entryShown(b));
        } else {
            bool ok = false;
            const int index = b->property("quonControlShownIf").toInt(&ok);
            if (ok && index >= 0 && index < count)
                b->setVisible(controls[index].shownIf());
        }
    }
}

kxToolBar* kxQvkMainWindow::getToolbar(int which, int)
{
    if (which != 1)
        return nullptr;
    if (!m_toolbar1) {
        m_toolbar1 = new kxToolBar(QStringLiteral("Symbolleiste"), this);
        m_toolbar1->setObjectName(QStringLiteral("toolbar1"));
        addToolBar(Qt::TopToolBarArea, m_toolbar1);
        connect(m_toolbar1, &kxToolBar::commandTriggered, this,
                [this](quint16 id) { KLT::global::PostQtWmCommand(*this, id, 0u); });
    }
    return m_toolbar1;
}

void kxQvkMainWindow::installToolbarActions(int vt)
{
    kxToolBar* bar = getToolbar(1, 0);
    // During form entry toolbar 1 shows the form viewer's own set of actions.
    const quint8 surface = vt == kxViewer::Formular ? OnFormEntryToolbar : OnToolbar;
    for (const Entry& e : entries) {
        if (!(e.surfaces & surface) || !offered(e))
            continue;
        QAction* action = bar->addCommand(e.id, QString::fromUtf8(e.shortText));
        markAvailability(action, e.id);
        if (e.id == cmd::InterviewSwitch) {
            action->setObjectName(QStringLiteral("interview"));
            action->setCheckable(true);
            action->setChecked(kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"), QString()));
        }
    }
}

void kxQvkMainWindow::initToolbar(unsigned long, int vt)
{
    kx_logInfo(QStringLiteral("Init-Toolbar"));
    if (withRibbon())
        return;
    // The banner bar (history, search line) comes with the navigation history.
    kxToolBar* bar = getToolbar(1, 0);
    bar->removeActionsAndDelete();
    installToolbarActions(vt);
    bar->setProperty("viewerType", vt);
    bar->show();
}

void kxQvkMainWindow::updateToolbar()
{
    showImportEntries(this);
    refreshRibbonConditions();
    // A case just opened or made (its chart of accounts chosen by the start
    // assistant) is told in the status bar as it is now.
    UpdateDatenbankStatus();
    if (withRibbon() && m_ribbon) {
        if (kxOptionsGlobal::isComponent(FeatToolbar))
            m_ribbon->setToolbarView(true);
        else
            buildRibbon();
    }
    if (GlobalInst::instance().isFENKOVersion() && m_toolbar1) {
        if (kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString())) {
            if (!m_toolbar1->getAction(viewcmd::FormularerfassungInstalliert)) {
                m_toolbar1->removeActionsAndDelete();
                m_toolbar1->clear();
                installToolbarActions(kxViewer::Formular);
            }
        } else {
            m_toolbar1->removeActionsAndDelete();
            installToolbarActions(0);
        }
    }
    kxToolBar* bar = m_toolbar1;
    if (!bar)
        return;

    if (m_toolbarFlags.testFlag(0x80) && KLT::Project::isModiActive(GEF_ONLY))
        setShown(bar->getAction(viewcmd::FeststellungAktion), GlobalInst::instance().WelcherFreibetrag() != 3);

    if (m_toolbarFlags.testFlag(0x80000) && KLT::Project::isModiActive(EUE)) {
        const CashBookState book = g_cashBookHook ? g_cashBookHook() : CashBookState();
        const bool named = book.exists && !book.kontenplanName.isEmpty();
        setShown(bar->getAction(viewcmd::Jahresabschluss),
                 named && !kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUR_KASSE"))
                     && book.jahresabschluss == 0);
        const bool formComponent =
            kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_EUR"))
            || (book.ustPflicht && kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_UST")))
            || kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_COMP_EUE_FORMULAR_GST"));
        setShown(bar->getAction(viewcmd::EueFormular), named && m_toolbarFlags.testFlag(0x8000000) && formComponent);
    }
}

namespace MenuRoads {

QList<Road> entries()
{
    QList<Road> roads;
    for (const Entry& e : ::entries) {
        Road r;
        r.id = e.id;
        r.text = QString::fromUtf8(e.text);
        r.shortText = QString::fromUtf8(e.shortText);
        r.menu = QString::fromUtf8(e.menu);
        r.tab = QString::fromUtf8(e.tab);
        r.group = QString::fromUtf8(e.group);
        r.surfaces = e.surfaces;
        r.editions = e.editions;
        r.standardKey = int(e.key);
        r.fixedKey = QString::fromLatin1(e.fixedKey);
        r.debugId = e.debugId;
        r.argumentKind = int(e.argumentKind);
        r.slot = QString::fromLatin1(e.slot);
        r.argument = QString::fromLatin1(e.argument);
        if (e.slot) {
            static const char* const types[] = {"", "QString", "QString&", "int", "int"};
            r.signature = r.slot + QLatin1Char('(') + QLatin1String(types[e.argumentKind]) + QLatin1Char(')');
        }
        r.action = QString::fromLatin1(e.action);
        r.objectName = e.debugId ? QStringLiteral("menu_debug_%1").arg(e.debugId)
                       : (e.slot || e.action) ? entryName("menu_", e)
                                              : QStringLiteral("menu_%1").arg(e.id);
        r.modes = e.modes;
        r.onMenu = (e.surfaces & OnMenu) != 0;
        r.onRibbon = (e.surfaces & OnRibbon) != 0;
        r.conditional = e.shownIf != nullptr;
        r.condition = conditionName(e.shownIf);
        r.holds = e.shownIf;
        roads << r;
    }
    return roads;
}

QList<Road> controls()
{
    QList<Road> roads;
    for (const Control& c : ::controls) {
        Road r;
        r.text = QString::fromUtf8(c.text);
        r.slot = QString::fromLatin1(c.slot);
        r.signature = r.slot + QStringLiteral("()");
        r.objectName = QString::fromLatin1(c.objectName);
        r.modes = c.modes;
        r.onRibbon = true;
        r.conditional = c.shownIf != nullptr;
        r.condition = conditionName(c.shownIf);
        r.holds = c.shownIf;
        roads << r;
    }
    return roads;
}

} // namespace MenuRoads
