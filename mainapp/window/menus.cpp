// Menu bar, toolbar 1 and ribbon of the main window. One table of command
// entries feeds all three; which surfaces exist the components decide, which
// entries they offer the program mode and the edition; entries whose
// function is not built are shown disabled, their tooltip saying so.
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/menuroads.h>
#include <services/finance/core/zorvaneplugin.h>

#include <mainapp/commands/commandavailability.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/viewcommandids.h>

#include <mainapp/cashbook/rechnungsbuch.h>
#include <mainapp/caseopen/sendeberichtvorjahr.h>
#include <services/musterbriefe/briefbogen.h>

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
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxviewerregistry.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/services/literaltext.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>
#include <platform/widgets/ribbon.h>
#include <steuer/yrmwebportal/yrmwebportal.h>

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

// Program modes (bits of PROGRAM_MODE).
constexpr quint32 ModeEst = 0x1;            // income-tax return
constexpr quint32 ModeLstErm = 0x2;         // wage-tax reduction
constexpr quint32 ModeSteuer = 0x4;
constexpr quint32 ModeGef = 0x8;            // assessment declaration
constexpr quint32 ModeUst = 0x80;           // VAT return
constexpr quint32 ModeGewSt = 0x100;        // trade-tax return
constexpr quint32 ModeEur = 0x200;          // income-surplus (cash-basis) accounting
constexpr quint32 ModeTest1024 = 0x400;
constexpr quint32 ModeTest2048 = 0x800;
constexpr quint32 ModeMandverw = 0x2000;    // client management
constexpr quint32 ModeGehalt = 0x4000;      // salary calculator
constexpr quint32 ModePrognose = 0x10000;   // income-tax forecast
constexpr quint32 ModeUstVa = 0x20000;      // VAT advance return
constexpr quint32 ModeZuzahlung = 0x80000;
constexpr quint32 ModeMinijob = 0x100000;
constexpr quint32 ModeFahrtenbuch = 0x4000000;
constexpr quint32 ModeEstModul = 0x10035;   // the income-tax family

// Open asks to save the open case first (1315 opens without asking).
constexpr quint16 OpenWithQuestion = 3061;

constexpr quint32 AllModes = 0;  // offered whatever mode is current
// Modes that hold a case to save.
constexpr quint32 CaseModes = ~ModeMandverw;
// Modes whose forms the main viewer shows (the others answer without a view).
constexpr quint32 FormModes = ModeEst | ModeLstErm | ModeSteuer | ModeGef | ModeUst | ModeGewSt | ModeTest1024
                              | ModeTest2048 | ModeGehalt | ModeUstVa | ModeMinijob;
// Declarations with a navigation by forms and by dialogs.
constexpr quint32 DeclarationModes = ModeEstModul | ModeLstErm | ModeGef | ModeUst | ModeGewSt | ModeUstVa;
// Modes with a tax computation view.
constexpr quint32 TaxModes = ModeEst | ModeLstErm | ModeSteuer | ModeGef | ModePrognose | ModeTest1024 | ModeTest2048;
// Modes that print and file.
constexpr quint32 FilingModes = ModeEstModul | ModeLstErm | ModeGef | ModeUst | ModeGewSt | ModeEur | ModeUstVa;
constexpr quint32 PrintModes = FilingModes | ModeGehalt | ModeZuzahlung | ModeMinijob | ModeFahrtenbuch;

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

struct Entry {
    quint16 id;
    const char* text;       // menu text with its mnemonic
    const char* shortText;  // toolbar and ribbon text
    const char* menu;       // menu title
    const char* tab;        // ribbon tab
    const char* group;      // ribbon group
    quint8 surfaces;
    quint32 modes;          // offered while one of these modes is active; AllModes: always
    quint8 editions;
    QKeySequence::StandardKey key;  // the usual key of the desktop, if any
    const char* fixedKey;           // the key where the desktop has none for it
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
};

constexpr QKeySequence::StandardKey NoKey = QKeySequence::UnknownKey;
constexpr quint8 MenuAndRibbon = OnMenu | OnRibbon;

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

// Entries of the window's own functions: a named special action, a slot
// with its argument.
Entry named(const char* text, const char* shortText, const char* menu, const char* tab, const char* group,
            quint8 surfaces, quint32 modes, const char* action, bool (*shownIf)() = nullptr)
{
    Entry e{0, text, shortText, menu, tab, group, surfaces, modes, AllEditions, NoKey, nullptr};
    e.action = action;
    e.shownIf = shownIf;
    return e;
}
Entry slotEntry(const char* text, const char* shortText, const char* menu, const char* tab, const char* group,
                quint8 surfaces, quint32 modes, const char* slot, ArgumentKind kind = NoArgument,
                const char* argument = nullptr, bool (*shownIf)() = nullptr)
{
    Entry e{0, text, shortText, menu, tab, group, surfaces, modes, AllEditions, NoKey, nullptr, slot};
    e.argumentKind = kind;
    e.argument = argument;
    e.shownIf = shownIf;
    return e;
}

// One table feeds the menu bar, the ribbon and toolbar 1, in this order.
const Entry entries[] = {
    {cmd::NewFile, "&Neu", "Neu", "&Datei", "Start", "Datei", MenuAndRibbon | OnToolbar, AllModes, AllEditions,
     QKeySequence::New, nullptr},
    {OpenWithQuestion, "Ö&ffnen...", "Öffnen", "&Datei", "Start", "Datei", MenuAndRibbon | OnToolbar, AllModes,
     AllEditions, QKeySequence::Open, nullptr},
    {cmd::Save, "&Speichern", "Speichern", "&Datei", "Start", "Datei", MenuAndRibbon | OnToolbar, CaseModes,
     AllEditions, QKeySequence::Save, nullptr},
    // The data takeover: the income-tax family through 1338 (it asks for the
    // source), the modes with a takeover of their own through 1310.
    {cmd::TakeoverStartOther, "Daten&übernahme...", "Datenübernahme", "&Datei", "Start", "Datei", MenuAndRibbon,
     ModeEstModul | ModeLstErm, AllEditions, NoKey, nullptr},
    {cmd::TakeoverStart, "Daten&übernahme...", "Datenübernahme", "&Datei", "Start", "Datei", MenuAndRibbon,
     ModeUstVa | ModeZuzahlung | ModeMinijob | ModeUst | ModeGewSt, AllEditions, NoKey, nullptr},
    // The logbook's takeover of last year's logbook.
    {cmd::TakeoverStart, "Daten&übernahme...", "Datenübernahme", "&Datei", "Start", "Datei", MenuAndRibbon,
     ModeFahrtenbuch, AllEditions, NoKey, nullptr},
    {cmd::BatchTakeover, "S&tapeldatenübernahme...", "Stapeldatenübernahme", "&Datei", "Start", "Datei",
     MenuAndRibbon, ModeEstModul | ModeLstErm, AllEditions, NoKey, nullptr},
    {cmd::FirstSave, "Speichern &unter...", "Speichern unter", "&Datei", "Start", "Datei", MenuAndRibbon, CaseModes,
     AllEditions, QKeySequence::SaveAs, "Ctrl+Shift+S"},
    {cmd::Close, "S&chließen", "Schließen", "&Datei", "Start", "Datei", MenuAndRibbon, AllModes, AllEditions, NoKey,
     nullptr},
    {cmd::PrintAndSubmit, "&Drucken...", "Drucken", "&Datei", "Start", "Drucken",
     MenuAndRibbon | OnToolbar | OnFormEntryToolbar, PrintModes, AllEditions, QKeySequence::Print, nullptr},
    {3066, "&Elektronisch übermitteln", "Elektronisch übermitteln", "&Datei", "Start", "Drucken", MenuAndRibbon,
     FilingModes, AllEditions, NoKey, nullptr},
    {1423, "ELSTER-&Vorschau", "ELSTER-Vorschau", "&Datei", "Start", "Drucken", MenuAndRibbon, FilingModes,
     AllEditions, NoKey, nullptr},
    {8992, "&Zuletzt versendet", "Zuletzt versendet", "&Datei", "Start", "Drucken", MenuAndRibbon, FilingModes,
     AllEditions, NoKey, nullptr},
    {8984, "Sende&bericht", "Sendebericht", "&Datei", "Start", "Drucken", MenuAndRibbon, FilingModes, AllEditions,
     NoKey, nullptr},
    {3231, "Sc&hnelldruck", "Schnelldruck", "&Datei", "Start", "Drucken", MenuAndRibbon, FilingModes, AllEditions,
     NoKey, nullptr},
    // ELSTER print, assessment files and the spouses' cases: slots of the window.
    {0, "ELSTER-Ausdruck als &PDF (steuerpflichtige Person)...", "ELSTER-Ausdruck", "&Datei", nullptr, nullptr, OnMenu,
     ModeEstModul, AllEditions, NoKey, nullptr, "exportElsterPDFStpfl"},
    {0, "ELSTER-Ausdruck als PDF (&Ehegatte)...", "ELSTER-Ausdruck Ehegatte", "&Datei", nullptr, nullptr, OnMenu,
     ModeEstModul, AllEditions, NoKey, nullptr, "exportElsterPDFGatte"},
    {0, "Steuerbescheid in Datei e&xportieren ...", "Bescheid exportieren", "&Datei", nullptr, nullptr, OnMenu,
     ModeEstModul, AllEditions, NoKey, nullptr, "exportSteuerbescheidJSONFromFile"},
    {0, "Steuerbescheid aus Datei &importieren ...", "Bescheid importieren", "&Datei", nullptr, nullptr, OnMenu,
     ModeEstModul, AllEditions, NoKey, nullptr, "importSteuerbescheidJSONFromFile"},
    {0, "ELSTER-Bescheid&datensatz importieren ...", "Bescheiddatensatz importieren", "&Datei", nullptr, nullptr,
     OnMenu, ModeEstModul, AllEditions, NoKey, nullptr, "importSteuerbescheidFromFile"},
    {0, "Steuerpflichtige Person als eigenen &Fall speichern...", "Steuerpflichtige Person speichern", "&Datei",
     nullptr, nullptr, OnMenu, ModeEstModul, AllEditions, NoKey, nullptr, "exportStpfl"},
    {0, "Ehegatten als eigenen Fall spei&chern...", "Ehegatten speichern", "&Datei", nullptr, nullptr, OnMenu,
     ModeEstModul, AllEditions, NoKey, nullptr, "exportEhegatte"},
    {0, "Ehegatten aus anderem Fall über&nehmen...", "Ehegatten übernehmen", "&Datei", nullptr, nullptr, OnMenu,
     ModeEstModul, AllEditions, NoKey, nullptr, "importEhegatte"},
    // The partial takeover joining the case of the person the taxpayer
    // married (the menu's and the ribbon's road each).
    {0, "Erklärung des Ehegatten nach der &Heirat zusammenführen...", "Nach Heirat zusammenführen", "&Datei", nullptr,
     nullptr, OnMenu, ModeEstModul, AllEditions, NoKey, nullptr, "TrennenZusammenfuehrenHeirat"},
    {0, "Erklärung des Ehegatten nach der Heirat zusammenführen...", "Nach Heirat zusammenführen", "&Datei", "Start",
     "Datei", OnRibbon, ModeEstModul, AllEditions, NoKey, nullptr, "TrennenZusammenfuehrenHeirat_Akt"},
    {0, "&Musterfall öffnen", "Musterfall", "&Datei", "Start", "Datei", MenuAndRibbon, ModeEur, AllEditions, NoKey,
     nullptr, "loadMusterfall"},
    {0, "Musterfall &wiederherstellen", "Musterfall wiederherstellen", "&Datei", nullptr, nullptr, OnMenu, ModeEur,
     AllEditions, NoKey, nullptr, "resetMusterfall"},
    // Bookings of another income-surplus accounting into the cash book.
    {0, "Teile einer Einnahmenüberschussrechnung &importieren...", "EÜR-Teile importieren", "&Datei", "Start", "Datei",
     MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr, "importEurTeil"},
    // The open case's properties and its notes ("Hinweise zur Datei").
    {cmd::CasePropertiesMain, "Datei&eigenschaften und Hinweise...", "Dateieigenschaften", "&Datei", "Start", "Datei",
     MenuAndRibbon, CaseModes, AllEditions, NoKey, nullptr},
    {0, "Sicherung wieder&herstellen...", "Sicherung wiederherstellen", "&Datei", "Start", "Datei", MenuAndRibbon,
     CaseModes, AllEditions, NoKey, nullptr, "startKltRestoreBackupAssistent"},
    {cmd::Exit, "&Beenden", "Beenden", "&Datei", nullptr, nullptr, OnMenu, AllModes, AllEditions, NoKey, "Alt+F4"},

    // The Edit menu: the case log, the topic filter and, in the cash-basis
    // accounting and the logbook, the booking aids and the takeover of the
    // cash book's values into the forms.
    // Undo and redo of the form entries (the title bar's, without a key:
    // the form views keep theirs while a field is edited).
    // The search line (the help window's when the window has none of its own).
    {cmd::EditMenu, "&Suchen...", "Suchen", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon, AllModes, AllEditions,
     QKeySequence::Find, nullptr},
    {cmd::Undo, "&Rückgängig", "Rückgängig", "&Bearbeiten", nullptr, nullptr, OnMenu, CaseModes, AllEditions, NoKey,
     nullptr},
    {cmd::Redo, "&Wiederholen", "Wiederholen", "&Bearbeiten", nullptr, nullptr, OnMenu, CaseModes, AllEditions, NoKey,
     nullptr},
    // The entry typed into the page stored now (the computation follows).
    {0, "Eingabe der Seite &übernehmen", "Eingabe übernehmen", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon,
     CaseModes, AllEditions, NoKey, nullptr, "dialogDone"},
    {1208, "Zum ersten &vermerkten Dialog", "Vermerkter Dialog", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon,
     CaseModes & ~(ModeEur | ModeFahrtenbuch), AllEditions, NoKey, nullptr},
    {1353, "&Themenfilter wählen...", "Themenfilter", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon,
     ModeLstErm | ModeGef, AllEditions, NoKey, nullptr},
    {1354, "Themenfilter &entfernen", "Filter entfernen", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon,
     ModeEstModul | ModeLstErm | ModeGef, AllEditions, NoKey, nullptr},
    {0, "&Regelmäßige Buchungen ausführen", "Regelmäßige Buchungen", "&Bearbeiten", "Start", "Bearbeiten",
     MenuAndRibbon, ModeEur | ModeFahrtenbuch, AllEditions, NoKey, nullptr, "slotRegelmaessigBuchen"},
    {0, "E&rinnerungen prüfen", "Erinnerungen", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon,
     ModeEur | ModeFahrtenbuch, AllEditions, NoKey, nullptr, "slotErinnerungen"},
    {1217, "Buchungen &festschreiben...", "Festschreiben", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon,
     ModeEur, AllEditions, NoKey, nullptr},
    // The areas of the accounting, each opened at its page.
    {1228, "Stammdaten der &Buchhaltung", "Stammdaten", "&Bearbeiten", "Start", "Bereiche", MenuAndRibbon, ModeEur,
     AllEditions, NoKey, nullptr},
    {1241, "&Unternehmen", "Unternehmen", "&Bearbeiten", "Start", "Bereiche", MenuAndRibbon, ModeEur, AllEditions,
     NoKey, nullptr},
    {1237, "Rechnungs&ausgangsbuch", "Rechnungsausgangsbuch", "&Bearbeiten", "Start", "Bereiche", MenuAndRibbon,
     ModeEur, AllEditions, NoKey, nullptr},
    {1235, "E&innahmenüberschussrechnung (Formular)", "EÜR-Formular", "&Bearbeiten", "Start", "Bereiche",
     MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr},
    {1236, "Umsatzsteuer-&Erklärung", "USt-Erklärung", "&Bearbeiten", "Start", "Bereiche", MenuAndRibbon, ModeEur,
     AllEditions, NoKey, nullptr},
    {1231, "&One-Stop-Shop-Erklärungen", "OSS-Erklärungen", "&Bearbeiten", "Start", "Bereiche", MenuAndRibbon, ModeEur,
     AllEditions, NoKey, nullptr},
    {1230, "Vorjahres&vergleich der Auswertungen", "Vorjahresvergleich", "&Bearbeiten", "Start", "Bereiche",
     MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr},
    {1232, "&Monatsübersicht der Auswertungen", "Monatsübersicht", "&Bearbeiten", "Start", "Bereiche", MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr},
    {1239, "&Quartalsübersicht der Auswertungen", "Quartalsübersicht", "&Bearbeiten", "Start", "Bereiche", MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr},
    {1240, "&Planung", "Planung", "&Bearbeiten", "Start", "Bereiche", MenuAndRibbon, ModeEur, AllEditions, NoKey,
     nullptr},
    {0, "Bezahlte Rechnungen ver&buchen...", "Rechnungen verbuchen", "&Bearbeiten", "Start", "Bearbeiten",
     MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr, "slotRechnungenVerbuchen"},
    {0, "&Vorjahresvergleich...", "Vorjahresvergleich", "&Bearbeiten", nullptr, nullptr, OnMenu, ModeEur, AllEditions,
     NoKey, nullptr, "uebernahmeAusVorjahresEurFuerVorjahresvergleich"},
    {cmd::BookingTemplatesAppend, "Standard-Buchungsvorlagen an&fügen...", "Vorlagen anfügen", "&Bearbeiten",
     nullptr, nullptr, OnMenu, ModeEur, AllEditions, NoKey, nullptr},
    {cmd::BookingTemplatesDelete, "Buchungsvorlagen &löschen...", "Vorlagen löschen", "&Bearbeiten", nullptr,
     nullptr, OnMenu, ModeEur, AllEditions, NoKey, nullptr},
    {1220, "Werte in die &Umsatzsteuer-Voranmeldung übernehmen", "In USt-VA übernehmen", "&Bearbeiten", "Start",
     "Übernahme", MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr},
    {1221, "Werte in die Umsatzsteuer&erklärung übernehmen", "In USt-Erklärung übernehmen", "&Bearbeiten", "Start",
     "Übernahme", MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr},
    {1219, "Werte in die &Zusammenfassende Meldung übernehmen", "In ZM übernehmen", "&Bearbeiten", nullptr, nullptr,
     OnMenu, ModeEur, AllEditions, NoKey, nullptr},
    {1222, "Werte in die &Gewerbesteuererklärung übernehmen", "In GewSt-Erklärung übernehmen", "&Bearbeiten",
     "Start", "Übernahme", MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr},
    {1223, "Werte in die E&innahmen-Überschuss-Rechnung übernehmen", "In EÜR übernehmen", "&Bearbeiten", "Start",
     "Übernahme", MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr},
    {1224, "Umsätze in die &One-Stop-Shop-Erklärung übernehmen...", "In OSS-Erklärung übernehmen", "&Bearbeiten",
     nullptr, nullptr, OnMenu, ModeEur, AllEditions, NoKey, nullptr},
    // The logbook's pages.
    {1242, "Fahr&zeuge", "Fahrzeuge", "&Bearbeiten", "Start", "Fahrtenbuch", MenuAndRibbon, ModeFahrtenbuch,
     AllEditions, NoKey, nullptr},
    {1243, "Fa&hrten", "Fahrten", "&Bearbeiten", "Start", "Fahrtenbuch", MenuAndRibbon, ModeFahrtenbuch, AllEditions,
     NoKey, nullptr},
    {1244, "&Kostenaufstellung", "Kostenaufstellung", "&Bearbeiten", "Start", "Fahrtenbuch", MenuAndRibbon,
     ModeFahrtenbuch, AllEditions, NoKey, nullptr},
    {1246, "&Orte und Strecken", "Orte und Strecken", "&Bearbeiten", "Start", "Fahrtenbuch", MenuAndRibbon,
     ModeFahrtenbuch, AllEditions, NoKey, nullptr},
    {1247, "F&ahrer", "Fahrer", "&Bearbeiten", "Start", "Fahrtenbuch", MenuAndRibbon, ModeFahrtenbuch, AllEditions,
     NoKey, nullptr},

    {viewcmd::MainViewer, "&Formulare", "Formulare", "&Ansicht", "Ansicht", "Ansicht", MenuAndRibbon, FormModes,
     AllEditions, NoKey, nullptr},
    {viewcmd::NaviFormulare, "Navigation nach F&ormularen", "Navigation nach Formularen", "&Ansicht", "Ansicht",
     "Ansicht", MenuAndRibbon, DeclarationModes, AllEditions, NoKey, nullptr},
    {viewcmd::NaviDialoge, "Navigation nach &Dialogen", "Navigation nach Dialogen", "&Ansicht", "Ansicht", "Ansicht",
     MenuAndRibbon, DeclarationModes, AllEditions, NoKey, nullptr},
    // The salary calculator's computation view shows its wage tax.
    {viewcmd::Computation, "&Steuerberechnung", "Steuerberechnung", "&Ansicht", "Ansicht", "Berechnung",
     MenuAndRibbon | OnToolbar, TaxModes | ModeGehalt, AllEditions, NoKey, nullptr},
    {viewcmd::RefreshForms, "&Aktualisieren", "Aktualisieren", "&Ansicht", "Ansicht", "Berechnung",
     MenuAndRibbon | OnFormEntryToolbar, FormModes, AllEditions, QKeySequence::Refresh, nullptr},
    // The info column beside the pages, shown or hidden.
    {0, "&Infospalte ein- oder ausblenden", "Infospalte", "&Ansicht", "Ansicht", "Ansicht", MenuAndRibbon, AllModes,
     AllEditions, NoKey, nullptr, "UpdateHelpCenterFromMenu"},

    // The ribbon starts and drops the what-if mode by its named actions (below).
    {cmd::PlanspielEin, "Planspiel &einschalten", "Planspiel einschalten", "E&xtras", "Extras", "Planspiel",
     OnMenu, ModeEstModul, MainProduct, NoKey, nullptr},
    {cmd::PlanspielAus, "Planspiel &ausschalten", "Planspiel ausschalten", "E&xtras", "Extras", "Planspiel",
     OnMenu, ModeEstModul, MainProduct, NoKey, nullptr},
    // The tax tacho of the open case (3022 runs the special action "kxTachoOpen").
    {cmd::PlanspielUmschalten, "Steuer&tacho", "Steuertacho", "E&xtras", "Extras", "Planspiel", MenuAndRibbon,
     ModeEstModul | ModeUst | ModeGewSt | ModeEur, MainProduct, NoKey, nullptr},
    {1351, "T&hemen auswählen...", "Themen auswählen", "E&xtras", "Extras", "Prüfung", MenuAndRibbon, ModeEstModul,
     AllEditions, NoKey, nullptr},
    // The interview assistant's switch; the toolbar button is named "interview".
    {cmd::InterviewSwitch, "&Lotse", "Lotse", "E&xtras", nullptr, nullptr, OnToolbar, ModeEstModul, MainProduct,
     NoKey, nullptr},
    {cmd::BoxEinrichtung, "&Dokalo einrichten", "Dokalo einrichten", "E&xtras", "Extras", "Dokalo",
     MenuAndRibbon, CaseModes, AllEditions, NoKey, nullptr},
    {cmd::ZorvaneEinrichten, "&Zorvane einrichten", "Zorvane einrichten", "E&xtras", "Extras", "Dokalo",
     MenuAndRibbon, CaseModes, AllEditions, NoKey, nullptr},
    {cmd::ImporteVerwalten, "&Importe verwalten", "Importe verwalten", "E&xtras", "Extras", "Dokalo",
     MenuAndRibbon, CaseModes, AllEditions, NoKey, nullptr},
    {cmd::BuchungenAktualisieren, "&Buchungen aktualisieren", "Buchungen aktualisieren", "E&xtras", "Extras",
     "Dokalo", MenuAndRibbon, CaseModes, AllEditions, NoKey, nullptr},
    {0, "&Konten verwalten", "Konten verwalten", "E&xtras", "Extras", "Dokalo", MenuAndRibbon, CaseModes, AllEditions,
     NoKey, nullptr, "startBankingEinrichtung2"},
    {cmd::Bescheinigungen, "Bescheinigungen &abrufen...", "Bescheinigungen abrufen", "E&xtras", "Extras",
     "Bescheinigungen", MenuAndRibbon, DeclarationModes, AllEditions, NoKey, nullptr},
    {cmd::BescheinigungenAlle, "Abgerufene Bes&cheinigungen...", "Abgerufene Bescheinigungen", "E&xtras", "Extras",
     "Bescheinigungen", MenuAndRibbon, DeclarationModes, AllEditions, NoKey, nullptr},
    {cmd::BescheinigungenHinweise, "&Hinweise zu übernommenen Bescheinigungen...", "Hinweise zu Bescheinigungen", "E&xtras", "Extras",
     "Bescheinigungen", MenuAndRibbon, DeclarationModes, AllEditions, NoKey, nullptr},
    {cmd::UpdateSearch, "Nach &Updates suchen...", "Nach Updates suchen", "E&xtras", "Extras", "Programm",
     MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr},
    // The check of the entries (command 1330, run by its slot).
    {0, "&Prüfung der Eingaben", "Prüfung der Eingaben", "E&xtras", "Extras", "Prüfung", MenuAndRibbon, CaseModes,
     AllEditions, NoKey, nullptr, "showPruefen"},
    {1331, "Prüfung der Eingaben (&Tipps und Hinweise)", "Tipps und Hinweise", "E&xtras", "Extras", "Prüfung",
     MenuAndRibbon, CaseModes, AllEditions, NoKey, nullptr},
    {1332, "Prüfung der Eingaben (F&ehler)", "Fehler", "E&xtras", "Extras", "Prüfung", MenuAndRibbon, CaseModes,
     AllEditions, NoKey, nullptr},
    {1333, "Prüfung der Eingaben (E&LSTER)", "ELSTER-Prüfung", "E&xtras", "Extras", "Prüfung", MenuAndRibbon,
     CaseModes, AllEditions, NoKey, nullptr},
    {1205, "&Notizen und Lesezeichen...", "Notizen", "E&xtras", nullptr, nullptr, OnMenu, CaseModes, AllEditions,
     NoKey, nullptr},
    {0, "&Lesezeichen", "Lesezeichen", "E&xtras", "Extras", "Lesezeichen", MenuAndRibbon, CaseModes, AllEditions,
     NoKey, nullptr, "showLesezeichenFlyout"},
    {0, "Lesezeichen für diese Seite &setzen/entfernen", "Lesezeichen setzen", "E&xtras", "Extras", "Lesezeichen",
     MenuAndRibbon, CaseModes, AllEditions, NoKey, "Ctrl+D", "toggleLesezeichen"},
    // The interview in the menu; the toolbar keeps its own button.
    {cmd::InterviewSwitch, "Lo&tse ein/aus", "Lotse", "E&xtras", "Extras", "Lotse", MenuAndRibbon, ModeEstModul,
     MainProduct, NoKey, nullptr},
    {0, "Lotse: &weiter", "Weiter", "E&xtras", nullptr, nullptr, OnMenu, ModeEstModul, MainProduct, NoKey,
     "Ctrl+Alt+Right", "lotseWeiter"},
    {0, "Lotse: &zurück", "Zurück", "E&xtras", nullptr, nullptr, OnMenu, ModeEstModul, MainProduct, NoKey,
     "Ctrl+Alt+Left", "lotseZurueck"},
    {0, "Lotse: Seite ü&berspringen", "Überspringen", "E&xtras", nullptr, nullptr, OnMenu, ModeEstModul, MainProduct,
     NoKey, nullptr, "lotseUeberspringen"},
    {0, "Schrift&arten prüfen...", "Schriftarten prüfen", "E&xtras", "Extras", "Werkzeuge", MenuAndRibbon, AllModes,
     AllEditions, NoKey, nullptr, "showFontsChecker"},
    {0, "&Zelvanto und Zorvane...", "Zelvanto", "E&xtras", "Extras", "Dokalo", MenuAndRibbon, CaseModes, AllEditions,
     NoKey, nullptr, "showBankingWerbung"},
    {1350, "Erklärungs&art wählen...", "Erklärungsart", "E&xtras", "Extras", "Prüfung", MenuAndRibbon,
     ModeLstErm | ModeGef, AllEditions, NoKey, nullptr},
    {viewcmd::FeststellungAktion, "&Feststellung", "Feststellung", "E&xtras", nullptr, nullptr, OnToolbar, ModeGef,
     AllEditions, NoKey, nullptr},
    {viewcmd::Jahresabschluss, "&Jahresabschluss", "Jahresabschluss", "E&xtras", "Extras", "Buchhaltung",
     MenuAndRibbon | OnToolbar, ModeEur, AllEditions, NoKey, nullptr},
    {viewcmd::EueFormular, "&EÜR-Formulare", "EÜR-Formulare", "E&xtras", nullptr, nullptr, OnToolbar, ModeEur,
     AllEditions, NoKey, nullptr},
    {0, "&IBAN-Rechner...", "IBAN-Rechner", "E&xtras", "Extras", "Werkzeuge", MenuAndRibbon, AllModes, AllEditions,
     NoKey, nullptr, "openIbanRechner"},
    {3032, "&Terminkalender...", "Terminkalender", "E&xtras", "Extras", "Werkzeuge", MenuAndRibbon, CaseModes,
     AllEditions, NoKey, nullptr},
    // The spouse's calendar only in a case of a married couple.
    {3045, "Terminkalender (E&hegatte)...", "Terminkalender Ehegatte", "E&xtras", "Extras", "Werkzeuge", MenuAndRibbon,
     ModeEstModul, AllEditions, NoKey, nullptr, nullptr, 0, nullptr, NoArgument, nullptr, &withSpouse},
    // The calculator (also the title bar's button).
    {cmd::Taschenrechner, "Tas&chenrechner...", "Taschenrechner", "E&xtras", "Extras", "Werkzeuge", MenuAndRibbon,
     AllModes, AllEditions, NoKey, nullptr},
    {0, "Steuerbescheid &prüfen...", "Steuerbescheid prüfen", "E&xtras", "Extras", "Steuerbescheid", MenuAndRibbon,
     ModeEstModul, AllEditions, NoKey, nullptr, "pruefeSteuerbescheid"},
    {9736, "Papier&bescheid eingeben...", "Papierbescheid eingeben", "E&xtras", "Extras", "Steuerbescheid",
     MenuAndRibbon, ModeEstModul, AllEditions, NoKey, nullptr},
    {1596, "ELSTER-Ze&rtifikate...", "ELSTER-Zertifikate", "E&xtras", "Extras", "ELSTER", MenuAndRibbon,
     DeclarationModes, AllEditions, NoKey, nullptr},
    {1597, "ELSTER-Ein&stellungen...", "ELSTER-Einstellungen", "E&xtras", "Extras", "ELSTER", MenuAndRibbon,
     DeclarationModes, AllEditions, NoKey, nullptr},
    {1307, "Neue Bescheinigungen beim &Finanzamt prüfen...", "Neue Bescheinigungen", "E&xtras", "Extras", "ELSTER",
     MenuAndRibbon, ModeEstModul, AllEditions, NoKey, nullptr},
    {1591, "ELSTER-&Mitwirkung...", "Mitwirkung", "E&xtras", "Extras", "ELSTER", MenuAndRibbon, DeclarationModes,
     AllEditions, NoKey, nullptr},
    {0, "Musterschreiben und &Videos exportieren...", "Musterschreiben exportieren", "E&xtras", nullptr, nullptr, OnMenu,
     AllModes, AllEditions, NoKey, nullptr, "exportMusterbriefeUndVideos"},
    // The association portal, while its component is installed (ribbon; the
    // menu bar shows them in the submenu "YRM WebPortal" of Extras).
    {0, "Mitglied &exportieren", "Mitglied exportieren", "E&xtras", "Extras", "YRM WebPortal", OnRibbon,
     ModeEstModul, AllEditions, NoKey, nullptr, "exportYRMWebPortal"},
    {0, "Mitglied &importieren", "Mitglied importieren", "E&xtras", "Extras", "YRM WebPortal", OnRibbon,
     ModeEstModul, AllEditions, NoKey, nullptr, "importYRMWebPortal"},
    {0, "&Bemessungsgrundlage", "Bemessungsgrundlage", "E&xtras", "Extras", "YRM WebPortal", OnRibbon,
     ModeEstModul, AllEditions, NoKey, nullptr, "bmgYRMWebPortal"},
    {0, "B&uchungsübersicht...", "Buchungsübersicht", "E&xtras", "Extras", "Dokalo", MenuAndRibbon, CaseModes,
     AllEditions, NoKey, nullptr, "showBankingOverview"},
    // The online service's address, settable without editing the option file.
    {0, "&Onlinedienst einstellen...", "Onlinedienst einstellen", "E&xtras", "Extras", "Dokalo", MenuAndRibbon,
     AllModes, AllEditions, NoKey, nullptr, "showCloudServerConfig"},
    {viewcmd::FormularerfassungInstalliert, "Formular&erfassung", "Formularerfassung", nullptr, nullptr, nullptr,
     OnFormEntryToolbar, AllModes, AllEditions, NoKey, nullptr},

    {1604, "&Programmhilfe", "Programmhilfe", "&Hilfe", "Hilfe", "Hilfe", MenuAndRibbon, AllModes, AllEditions,
     NoKey, nullptr},
    {cmd::ContextHelp, "&Kontexthilfe", "Kontexthilfe", "&Hilfe", "Hilfe", "Hilfe", MenuAndRibbon, AllModes,
     AllEditions, QKeySequence::HelpContents, "F1"},
    {cmd::GeneralHelp, "&Fachhilfe", "Fachhilfe", "&Hilfe", "Hilfe", "Hilfe", MenuAndRibbon, AllModes, AllEditions,
     NoKey, nullptr},
    {cmd::VersionNotes, "&Versionshinweise", "Versionshinweise", "&Hilfe", "Hilfe", "Hilfe", MenuAndRibbon, AllModes,
     AllEditions, NoKey, nullptr},
    {1611, "Hand&buch", "Handbuch", "&Hilfe", "Hilfe", "Hilfe", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr},
    {1609, "Kurz&anleitung", "Kurzanleitung", "&Hilfe", "Hilfe", "Hilfe", MenuAndRibbon, AllModes, AllEditions, NoKey,
     nullptr},
    {1610, "Handbuch &Buchhaltung", "Handbuch Buchhaltung", "&Hilfe", "Hilfe", "Hilfe", MenuAndRibbon, ModeEur,
     AllEditions, NoKey, nullptr},
    {0, "&Neuigkeiten...", "Neuigkeiten", "&Hilfe", "Hilfe", "Hilfe", MenuAndRibbon, AllModes, AllEditions, NoKey,
     nullptr, "showNews"},
    {0, "&Workshops", "Workshops", "&Hilfe", nullptr, nullptr, OnMenu, AllModes, AllEditions, NoKey, nullptr,
     "showWorkshopDialog"},
    {0, "V&ideos...", "Videos", "&Hilfe", nullptr, nullptr, OnMenu, AllModes, AllEditions, NoKey, nullptr,
     "callVideoBrowser"},
    {0, "&Modulinformationen schreiben", "Modulinformationen", "&Hilfe", nullptr, nullptr, OnMenu, AllModes,
     AllEditions, NoKey, nullptr, "writeModuleInfo"},
    // The GDPdU export of the cash book and of the logbook (exportToOtherPrograms 30 / 46).
    {0, "Export für den Datenzugriff der Finanzverwaltung...", "GDPdU-Export", "&Datei", "Start", "Datei",
     MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr, "exportGDPdUKassenbuch"},
    {0, "Export für den Datenzugriff der Finanzverwaltung...", "GDPdU-Export", "&Datei", "Start", "Datei",
     MenuAndRibbon, ModeFahrtenbuch, AllEditions, NoKey, nullptr, "exportGDPdUFahrtenbuch"},
    // The developer menu (only while test flag 0x4 is set): the developer
    // commands by number, then the harness's developer slots.
    {0, "NO_ASSERT_MSG &setzen", "NO_ASSERT_MSG setzen", "E&ntwickler", "Entwickler", "Testflags", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 62},
    {0, "NO_ASSERT_MSG &zurücksetzen", "NO_ASSERT_MSG zurücksetzen", "E&ntwickler", "Entwickler", "Testflags", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 63},
    {0, "GUI-Test vorbereiten und starten", "GUI-Test vorbereiten und starten", "E&ntwickler", "Entwickler", "Testflags", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 21},
    {0, "&Log-Datei wählen...", "Log-Datei wählen", "E&ntwickler", "Entwickler", "Log-Datei", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 60},
    {0, "Log-Datei s&chließen", "Log-Datei schließen", "E&ntwickler", "Entwickler", "Log-Datei", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 61},
    {0, "History-Eintrag anlegen", "History-Eintrag anlegen", "E&ntwickler", "Entwickler", "Daten", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 1},
    {0, "History-Unterschied anzeigen", "History-Unterschied anzeigen", "E&ntwickler", "Entwickler", "Daten", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 2},
    {0, "&Invarianten prüfen", "Invarianten prüfen", "E&ntwickler", "Entwickler", "Daten", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 10},
    {0, "Datei&eigenschaften eines Falls...", "Dateieigenschaften eines Falls", "E&ntwickler", "Entwickler", "Daten", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 50},
    {0, "Dialoge nacheinander öffnen", "Dialoge nacheinander öffnen", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 20},
    {0, "Absturz auslösen", "Absturz auslösen", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 30},
    {0, "Datenbank-&Treiber umschalten", "Datenbank-Treiber umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 64},
    {0, "DebugAnlage umschalten", "DebugAnlage umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 66},
    {0, "TestFinanzamtsdatenUpdate umschalten", "TestFinanzamtsdatenUpdate umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 67},
    {0, "UseStartcenter umschalten", "UseStartcenter umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 79},
    {0, "performanceUpdateAll umschalten", "performanceUpdateAll umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 80},
    {0, "performanceDoActionInControlsMap umschalten", "performanceDoActionInControlsMap umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 81},
    {0, "performanceSteuerberechnung umschalten", "performanceSteuerberechnung umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 82},
    {0, "performanceDBLeerCache umschalten", "performanceDBLeerCache umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 83},
    {0, "performanceDeleteUpdateBlocker umschalten", "performanceDeleteUpdateBlocker umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 84},
    {0, "UseELSTERZuordnung umschalten", "UseELSTERZuordnung umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 86},
    {0, "UseMacStyleOnWindows umschalten", "UseMacStyleOnWindows umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 88},
    {0, "checkIfDifferentFileDeaktivieren umschalten", "checkIfDifferentFileDeaktivieren umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 94},
    {0, "disableStatusCalcAtDue umschalten", "disableStatusCalcAtDue umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 95},
    {0, "enableNewHistory umschalten", "enableNewHistory umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 107},
    {0, "enableIndoRedo umschalten", "enableIndoRedo umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 108},
    {0, "useNewEmbeddedAssistants umschalten", "useNewEmbeddedAssistants umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 109},
    {0, "enableDlgSubFlyout umschalten", "enableDlgSubFlyout umschalten", "E&ntwickler", "Entwickler", "Optionen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 117},
    {0, "Monate des Steuerjahres (Debug)", "Monate des Steuerjahres (Debug)", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 75},
    {0, "Datenbank kopieren...", "Datenbank kopieren", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 76},
    {0, "Rahmendialog (nicht modal)", "Rahmendialog (nicht modal)", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 97},
    {0, "Rahmendialog (modal)", "Rahmendialog (modal)", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 98},
    {0, "Testübersicht AA[M]", "Testübersicht AA[M]", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 103},
    {0, "Druck- und Anmeldedialoge", "Druck- und Anmeldedialoge", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 104},
    {0, "Themenfilter...", "Themenfilter", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 110},
    {0, "ABA-Daten als JSON...", "ABA-Daten als JSON", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 68},
    {0, "SteuerSchätzer-XML importieren...", "SteuerSchätzer-XML importieren", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 70},
    {0, "Steuerberechnung als XML exportieren...", "Steuerberechnung als XML exportieren", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 71},
    {0, "Varkel-Steuer-XML importieren...", "Varkel-Steuer-XML importieren", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 72},
    {0, "Stapeldatenübernahme über Verzeichnisbaum...", "Stapeldatenübernahme über Verzeichnisbaum", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 92},
    {0, "ELSTER-Daten sammeln (Verzeichnisbaum)...", "ELSTER-Daten sammeln (Verzeichnisbaum)", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 135},
    {0, "Muster-Einspruch: Vorschau", "Muster-Einspruch: Vorschau", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 122},
    {0, "Muster-Einspruch: senden und drucken", "Muster-Einspruch: senden und drucken", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 123},
    {0, "Einspruch aus JSON: Vorschau...", "Einspruch aus JSON: Vorschau", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 124},
    {0, "Einspruch aus JSON: senden und drucken...", "Einspruch aus JSON: senden und drucken", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 125},
    {0, "Jahressteuerdaten aus JSON: prüfen...", "Jahressteuerdaten aus JSON: prüfen", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 126},
    {0, "Jahressteuerdaten aus JSON: Vorschau...", "Jahressteuerdaten aus JSON: Vorschau", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 127},
    {0, "Jahressteuerdaten aus JSON: senden und drucken...", "Jahressteuerdaten aus JSON: senden und drucken", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 128},
    {0, "Druckvorlagen der Abgabe setzen", "Druckvorlagen der Abgabe setzen", "E&ntwickler", "Entwickler", "ELSTER", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 150},
    {0, "Abgabelisten löschen...", "Abgabelisten löschen", "E&ntwickler", "Entwickler", "Zurücksetzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 136},
    {0, "Bescheiddaten des Jahres löschen...", "Bescheiddaten des Jahres löschen", "E&ntwickler", "Entwickler", "Zurücksetzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 137},
    {0, "ABA-Daten zurücksetzen", "ABA-Daten zurücksetzen", "E&ntwickler", "Entwickler", "Zurücksetzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 138},
    {0, "Bescheiddaten des Vorjahres löschen...", "Bescheiddaten des Vorjahres löschen", "E&ntwickler", "Entwickler", "Zurücksetzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 139},
    {0, "VaSt-Belege des Vorjahres exportieren...", "VaSt-Belege des Vorjahres exportieren", "E&ntwickler", "Entwickler", "Belege", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 87},
    {0, "VaSt-Belege des Jahres exportieren...", "VaSt-Belege des Jahres exportieren", "E&ntwickler", "Entwickler", "Belege", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 90},
    {0, "VaSt-Belege des Jahres löschen...", "VaSt-Belege des Jahres löschen", "E&ntwickler", "Entwickler", "Belege", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 89},
    {0, "VaSt-Belege des Vorjahres löschen...", "VaSt-Belege des Vorjahres löschen", "E&ntwickler", "Entwickler", "Belege", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 133},
    {0, "Muster-Belege schreiben...", "Muster-Belege schreiben", "E&ntwickler", "Entwickler", "Belege", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 91},
    {0, "Vorjahresbelege mit Hashwerten", "Vorjahresbelege mit Hashwerten", "E&ntwickler", "Entwickler", "Belege", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 106},
    {0, "Vorjahresbelege anzeigen", "Vorjahresbelege anzeigen", "E&ntwickler", "Entwickler", "Belege", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 132},
    {0, "Formular-Ids exportieren (formulare.csv)", "Formular-Ids exportieren (formulare.csv)", "E&ntwickler", "Entwickler", "Belege", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "debugHistory", 142},
    {0, "&Variablen der Steuerberechnung", "Variablen der Steuerberechnung", "E&ntwickler", "Entwickler", "Variablen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "showSteuerberechnungVarListDlg"},
    {0, "Variablen des &Falls", "Variablen des Falls", "E&ntwickler", "Entwickler", "Variablen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "showGetSteuerPtrVarListDlg"},
    {0, "Formulartest vorbereiten", "Formulartest vorbereiten", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "formularTestPrepare"},
    {0, "Referenzrechnung vergleichen", "Referenzrechnung vergleichen", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "compareReferenzrechnung"},
    {0, "Referenzrechnung exportieren", "Referenzrechnung exportieren", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "exportReferenzrechnung"},
    {0, "Referenzdaten der Feststellung exportieren", "Feststellung exportieren", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "exportGefReferenzData"},
    {0, "Berechnungsvergleich EÜR", "Vergleich EÜR", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "CalcCompareEUR_EUR"},
    {0, "Berechnungsvergleich EÜR/GewSt", "Vergleich GewSt", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "CalcCompareEUR_GST"},
    {0, "Berechnungsvergleich EÜR/MOSS", "Vergleich MOSS", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "CalcCompareEUR_MOSS"},
    {0, "Berechnungsvergleich EÜR/USt", "Vergleich USt", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "CalcCompareEUR_UST"},
    {0, "Berechnungsvergleich EÜR/USt-VA", "Vergleich USt-VA", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "CalcCompareEUR_USTVA"},
    {0, "Berechnungsvergleich EÜR/ZM", "Vergleich ZM", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "CalcCompareEUR_ZM"},
    {0, "Berechnungsvergleich Feststellung", "Vergleich Feststellung", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "CalcCompareGef"},
    {0, "CSV-Importtest", "CSV-Importtest", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "CalcCompareCsv"},
    {0, "Suchreferenz exportieren", "Suchreferenz", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "exportReferenzSearchResult"},
    {0, "VaSt-Referenzdaten exportieren", "VaSt-Referenz", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "exportVaStReferenzData"},
    {0, "VaSt-Löschreferenz exportieren", "VaSt-Löschreferenz", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "exportVaStReferenzData_Delete"},
    {0, "Velmo-Vergleich", "Velmo-Vergleich", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "runVelmoVergleich"},
    {0, "Bescheidwerte prüfen", "Bescheidwerte prüfen", "E&ntwickler", "Entwickler", "Referenzen", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr,
     "checkELSTERBescheid"},
    // The developer dumps, the dialog openers and the resource check.
    {0, "Navigationsbaum ausgeben", "Navigationsbaum", "E&ntwickler", "Entwickler", "Ausgaben", MenuAndRibbon, AllModes,
     AllEditions, NoKey, nullptr, "printBaseNaviTree"},
    {0, "Navigationsbaum mit Pfaden und Zustand ausgeben", "Navigationsbaum mit Zustand", "E&ntwickler", "Entwickler",
     "Ausgaben", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr, "printBaseModusNaviTree"},
    {0, "Angezeigte Navigation ausgeben", "Angezeigte Navigation", "E&ntwickler", "Entwickler", "Ausgaben",
     MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr, "printNaviTree"},
    {0, "Werkzeugliste ausgeben", "Werkzeugliste", "E&ntwickler", "Entwickler", "Ausgaben", MenuAndRibbon, AllModes,
     AllEditions, NoKey, nullptr, "printToolsBaseNaviTree"},
    {0, "Angebotene Werkzeuge ausgeben", "Angebotene Werkzeuge", "E&ntwickler", "Entwickler", "Ausgaben",
     MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr, "printToolsTree"},
    {0, "Ribbon-Schlüssel ausgeben", "Ribbon-Schlüssel", "E&ntwickler", "Entwickler", "Ausgaben", MenuAndRibbon,
     AllModes, AllEditions, NoKey, nullptr, "printRibbonIndexkeys"},
    {0, "Variablen des Falls in Datei (steuerptr_list.txt)", "steuerptr_list.txt", "E&ntwickler", "Entwickler",
     "Ausgaben", MenuAndRibbon, CaseModes, AllEditions, NoKey, nullptr, "printSteuerPtrListe"},
    {0, "Dialog aus der Zwischenablage öffnen (Name)", "Dialog nach Name", "E&ntwickler", "Entwickler", "Dialoge",
     MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr, "openDialogFromClipboardByPath"},
    {0, "Dialog aus der Zwischenablage öffnen (Resource-Id)", "Dialog nach Resource-Id", "E&ntwickler", "Entwickler",
     "Dialoge", MenuAndRibbon, AllModes, AllEditions, NoKey, nullptr, "openDialogFromClipboardByResourceId"},
    {0, "Dialog-Resourcen prüfen", "Dialog-Resourcen prüfen", "E&ntwickler", "Entwickler", "Dialoge", MenuAndRibbon,
     AllModes, AllEditions, NoKey, nullptr, "checkResourcen"},
    {0, "Suchindex der Hilfe erneuern", "Suchindex erneuern", "E&ntwickler", "Entwickler", "Daten", MenuAndRibbon,
     AllModes, AllEditions, NoKey, nullptr, "testRenewSearchIndex"},
    {0, "Datenbank ansehen...", "Datenbank ansehen", "E&ntwickler", "Entwickler", "Daten", MenuAndRibbon, CaseModes,
     AllEditions, NoKey, nullptr, "openDBViewer"},
    {0, "Entwicklertest ausführen", "Entwicklertest", "E&ntwickler", "Entwickler", "Daten", MenuAndRibbon, AllModes,
     AllEditions, NoKey, nullptr, "testSomething"},
    {0, "&Befehlsfenster", "Befehlsfenster", "E&ntwickler", "Entwickler", "Fenster", MenuAndRibbon, AllModes,
     AllEditions, NoKey, nullptr, "toggleDevCmdWindow"},
    {0, "S&pion-Fenster", "Spion-Fenster", "E&ntwickler", "Entwickler", "Fenster", MenuAndRibbon, AllModes,
     AllEditions, NoKey, nullptr, "toggleDevSpyWindow"},
    // The cash book check of the income-surplus accounting.
    {0, "Buchungen des Kassenbuchs prüfen", "Buchungen prüfen", "E&ntwickler", "Entwickler", "Buchhaltung",
     MenuAndRibbon, ModeEur, AllEditions, NoKey, nullptr, "verifyBuchungen"},

    // Datei: the checklist, the form alignment, the ELSTER messages and
    // reports of the case, the invoice book's customers.
    named("Checkliste zur &Abgabe", "Checkliste", "&Datei", "Start", "Drucken", MenuAndRibbon, FilingModes,
          "kxabgabecheckliste"),
    named("Formular&justierung...", "Formularjustierung", "&Datei", nullptr, nullptr, OnMenu, PrintModes,
          "openFormularjustierung"),
    slotEntry("Nachricht des &Finanzamts (steuerpflichtige Person)...", "Nachricht des Finanzamts", "&Datei", "Start",
              "Drucken", MenuAndRibbon, FilingModes, "showElsterInfo", NoArgument, nullptr, &hasElsterInfo),
    slotEntry("Nachricht des Finanzamts (Ehe&gatte)...", "Nachricht Ehegatte", "&Datei", "Start", "Drucken",
              MenuAndRibbon, FilingModes, "showElsterInfoGatte", NoArgument, nullptr, &hasElsterInfoGatte),
    slotEntry("Sendebericht einer früheren Abgabe (steuerpflichtige Person)...", "Früherer Sendebericht", "&Datei",
              nullptr, nullptr, OnMenu, FilingModes, "showElsterSendeberichtVorjahr", NumberArgument, "-1",
              &hasEarlierSubmissions),
    slotEntry("Sendebericht einer früheren Abgabe (Ehegatte)...", "Früherer Sendebericht Ehegatte", "&Datei", nullptr,
              nullptr, OnMenu, FilingModes, "showElsterSendeberichtVorjahr", NumberArgument, "-2",
              &hasEarlierSubmissions),
    named("Kunden für &Serienbriefe exportieren (CSV)...", "Kunden für Serienbriefe", "&Datei", "Start", "Datei",
          MenuAndRibbon, ModeEur, "exportRebCsvKundenFuerSerienbriefe"),
    named("Kunden als &Kontakte exportieren (vCard)...", "Kunden als Kontakte", "&Datei", "Start", "Datei",
          MenuAndRibbon, ModeEur, "syncReb001ContactsWithOutlook"),

    // Bearbeiten: where the work starts and goes on, the carry-forward balances.
    named("Bearbeitung &beginnen", "Bearbeitung beginnen", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon,
          CaseModes & ~ModeFahrtenbuch, "bearbeitungStarten"),
    named("Bearbeitung f&ortsetzen", "Bearbeitung fortsetzen", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon,
          CaseModes, "bearbeitungFortsetzen"),
    slotEntry("Offene Rec&hnungen...", "Offene Rechnungen", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon, ModeEur,
              "showRechnungDetails", ChosenInvoice, nullptr, &withUnpaidInvoices),
    named("Saldo&vorträge ändern...", "Saldovorträge", "&Bearbeiten", "Start", "Bearbeiten", MenuAndRibbon, ModeEur,
          "saldovortraegeaendern"),

    // Ansicht: the form viewer and the orders of the navigation.
    named("Zuletzt gezeigte For&mulare", "Zuletzt gezeigte Formulare", "&Ansicht", "Ansicht", "Ansicht", MenuAndRibbon,
          FormModes, "gotoLastForm", &formViewerHidden),
    named("Eingabe in den Formularen (&von vorn)", "Formulareingabe", "&Ansicht", nullptr, nullptr, OnMenu,
          DeclarationModes, "switch2FORMandStart"),
    named("Eingabe in den Formularen (&letzte Seite)", "Formulareingabe", "&Ansicht", "Ansicht", "Ansicht", OnRibbon,
          DeclarationModes, "switch2Form"),
    named("Zurück zur &Dialogeingabe", "Dialogeingabe", "&Ansicht", "Ansicht", "Ansicht", MenuAndRibbon,
          DeclarationModes, "switch2SPORSBandLastDLG", &formViewerMade),
    named("Nach &Personen ordnen, letzte Seite", "Nach Personen", "&Ansicht", "Ansicht", "Navigation", MenuAndRibbon,
          DeclarationModes, "switch2SPandLastDLG"),
    named("Nach &Themen ordnen, letzte Seite", "Nach Themen", "&Ansicht", "Ansicht", "Navigation", MenuAndRibbon,
          DeclarationModes, "switch2SBandLastDLG"),
    named("Nach Personen ordnen, von v&orn", "Personen von vorn", "&Ansicht", "Ansicht", "Navigation", MenuAndRibbon,
          DeclarationModes, "switch2SPandStart"),
    named("Nach Themen ordnen, von vor&n", "Themen von vorn", "&Ansicht", "Ansicht", "Navigation", MenuAndRibbon,
          DeclarationModes, "switch2SBandStart"),

    // Extras: the interview's ways in and out.
    named("Lotse &starten", "Lotse starten", "E&xtras", "Extras", "Lotse", MenuAndRibbon, ModeEstModul,
          "interviewStarten", &lotseOff),
    named("Lotse ab der zuletzt bearbeiteten Seite", "Lotse ab letzter Seite", "E&xtras", "Extras", "Lotse",
          MenuAndRibbon, ModeEstModul, "switch2InterviewandLastDLG", &lotseOff),
    named("Lotse beenden, weiter in den Dialogen", "Lotse beenden", "E&xtras", "Extras", "Lotse", MenuAndRibbon,
          ModeEstModul, "endInterviewandLastDLG", &lotseOn),
    named("Lotse beenden, Steuertipps ansehen", "Zu den Steuertipps", "E&xtras", "Extras", "Lotse", MenuAndRibbon,
          ModeEstModul, "endInterviewandOptimize", &lotseOn),
    named("Lotse beenden, zur Steuerberechnung", "Zur Steuerberechnung", "E&xtras", "Extras", "Lotse",
          MenuAndRibbon, ModeEstModul, "endInterviewandPrint", &lotseOn),
    // The what-if mode and the remembered computation.
    named("Planspiel beginnen", "Planspiel beginnen", "E&xtras", "Extras", "Planspiel", OnRibbon, ModeEstModul,
          "kxPlanspielAn", &planspielOff),
    named("Planspiel verwerfen", "Planspiel verwerfen", "E&xtras", "Extras", "Planspiel", OnRibbon, ModeEstModul,
          "kxPlanspielAus", &planspielOn),
    named("Steuerberechnung &merken", "Berechnung merken", "E&xtras", "Extras", "Planspiel", MenuAndRibbon,
          ModeEstModul | ModeUst | ModeGewSt | ModeEur, "kxTachoMerken"),
    named("Gemerkte Steuerberechnung &verwerfen", "Gemerkte verwerfen", "E&xtras", "Extras", "Planspiel",
          MenuAndRibbon, ModeEstModul | ModeUst | ModeGewSt | ModeEur, "kxTachoVerwerfen", &steuerberechnungGemerkt),
    // The entry checks of the topics left and of the data taken over.
    {1212, "Nicht &bearbeitete Themen...", "Nicht bearbeitete Themen", "E&xtras", "Extras", "Prüfung", MenuAndRibbon,
     ModeEstModul, AllEditions, NoKey, nullptr},
    {1341, "Daten aus dem &Vorjahr: Das sollten Sie beachten...", "Daten aus dem Vorjahr", "E&xtras", "Extras",
     "Prüfung", MenuAndRibbon, ModeEstModul, AllEditions, NoKey, nullptr},
    {1390, "Prüfung der Eingaben zur letzten Über&mittlung", "Prüfung zur Übermittlung", "E&xtras", "Extras",
     "Prüfung", MenuAndRibbon, DeclarationModes, AllEditions, NoKey, nullptr},
    // ELSTER: filing not possible yet, the duty to file, the retrieval's set-up.
    slotEntry("&Warum ist die elektronische Abgabe noch nicht möglich?", "Abgabe nicht möglich", "E&xtras", "Extras",
              "ELSTER", MenuAndRibbon, FilingModes, "showElsterNichtMoeglich", NoArgument, nullptr, &elsterNotPossible),
    slotEntry("Abgabe&pflicht: rechtliche Grundlagen...", "Abgabepflicht", "E&xtras", "Extras", "ELSTER",
              MenuAndRibbon, ModeEstModul, "showPflichtveranlagungGruende", NoArgument, nullptr, &hasPflichtveranlagung),
    slotEntry("Abgabe&weg wählen...", "Abgabeweg", "E&xtras", "Extras", "ELSTER", MenuAndRibbon, ModeEstModul,
              "showAbgabeChoiceDialog", TextArgument, "1"),
    slotEntry("Abgabeweg wählen (Ehegatte)...", "Abgabeweg Ehegatte", "E&xtras", "Extras", "ELSTER", MenuAndRibbon,
              ModeEstModul, "showAbgabeChoiceDialog", TextArgument, "2", &withSpouse),
    slotEntry("Sendedienst Pelmora...", "Pelmora", "E&xtras", "Extras", "ELSTER", MenuAndRibbon, ModeEstModul,
              "showABAWerbung"),
    slotEntry("Sendedienst einrichten...", "Sendedienst einrichten", "E&xtras", "Extras", "ELSTER", MenuAndRibbon,
              ModeEstModul, "startABAEinrichtung"),
    slotEntry("Stand der Übermittlung beim Sendedienst", "Stand beim Sendedienst", "E&xtras", "Extras", "ELSTER",
              MenuAndRibbon, ModeEstModul, "checkABAPending", TextReference, ".person0", &sentThroughService),
    slotEntry("Stand der Übermittlung beim Sendedienst (Ehegatte)", "Stand Ehegatte", "E&xtras", "Extras", "ELSTER",
              MenuAndRibbon, ModeEstModul, "checkABAPending", TextReference, ".person1", &sentThroughServiceGatte),
    named("&Datenabruf einrichten...", "Datenabruf einrichten", "E&xtras", "Extras", "ELSTER", MenuAndRibbon,
          DeclarationModes, "openvasteinrichtung"),
    named("Manuellen Datenabruf mit ELSTER-Zertifikat einrichten...", "Manueller Datenabruf", "E&xtras", "Extras",
          "ELSTER", MenuAndRibbon, DeclarationModes, "openvastelstereinrichtung"),
    named("Datenabruf mit dem Glimora-Service einrichten...", "Glimora-Service", "E&xtras", "Extras", "ELSTER",
          MenuAndRibbon, DeclarationModes, "openastelstereinrichtung", &retrievalServiceOffered),
    // The assessment: the objection's state at the sending service.
    slotEntry("Stand des &Einspruchs beim Sendedienst", "Stand des Einspruchs", "E&xtras", "Extras", "Steuerbescheid",
              MenuAndRibbon, ModeEstModul, "checkABAEinspruchPending", TextReference, ".person0", &objectionSent),
    slotEntry("Stand des Einspruchs beim Sendedienst (Ehegatte)", "Stand des Einspruchs Ehegatte", "E&xtras", "Extras",
              "Steuerbescheid", MenuAndRibbon, ModeEstModul, "checkABAEinspruchPending", TextReference, ".person1",
              &objectionSentGatte),
    // Tools: the sample letters, their letterhead, the appointments for the calendar program.
    named("&Musterschreiben...", "Musterschreiben", "E&xtras", "Extras", "Werkzeuge", MenuAndRibbon, AllModes,
          "openpatternletter"),
    named("Briefbogen &anlegen", "Briefbogen anlegen", "E&xtras", "Extras", "Briefbogen", MenuAndRibbon, AllModes,
          "createBaseDocx", &withoutBriefbogen),
    named("Briefbogen &bearbeiten", "Briefbogen bearbeiten", "E&xtras", "Extras", "Briefbogen", MenuAndRibbon,
          AllModes, "editBaseDocx"),
    named("Briefbogen auf die &Vorlage zurücksetzen...", "Briefbogen zurücksetzen", "E&xtras", "Extras", "Briefbogen",
          MenuAndRibbon, AllModes, "restoreBaseDocx", &withBriefbogen),
    named("Termine als &iCalendar-Datei exportieren...", "Termine exportieren", "E&xtras", "Extras", "Werkzeuge",
          MenuAndRibbon, CaseModes, "syncReb001AppointmentsWithOutlook"),
    // Help: the video on a new case turned off.
    named("Anleitungsvideo beim neuen Fall nicht mehr zeigen", "Video nicht mehr zeigen", "&Hilfe", nullptr, nullptr,
          OnMenu, AllModes, "hideHowtoVideo", &howtoVideoShown),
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
    {"FORMULAREDIT", "Anträge", "Start", "Anträge", "showAntragDialog", ModeEstModul},
    {"eurAbschluss", "Abschluss", "Extras", "Buchhaltung", "showEURAbschlussFlyout", ModeEur},
    {"kassenbuch", "Kassenbuch", "Start", "Buchhaltung", "showKassenbuch", ModeEur},
    {"buchungshilfen_sec", "Buchungshilfen", "Extras", "Buchhaltung", "showBuchungshilfenDialog", ModeEur},
    {"extras_tb_mac", "Werkzeuge", "Extras", "Werkzeuge", "showWerkzeugeFlyout", AllModes},
    {"showFontSizeMenu", "Schriftgröße", "Ansicht", "Schrift", "showFontSizeMenu", AllModes},
    {"startcenter", "Startcenter", "Start", "Datei", "jumpToBackstageOpenNew", CaseModes},
    {"showFarbschemaMenu", "Farbschema", "Ansicht", "Farbschema", "showFarbschemaMenu", AllModes},
    {"Workshops", "Workshops", "Hilfe", "Hilfe", "showWorkshopDialog", AllModes},
    {"ElstamAntraege", "ELStAM", "Start", "Anträge", "showElstamAntragDialog", ModeEstModul | ModeLstErm},
    {"KapitalAntraege", "Kapitalerträge", "Start", "Anträge", "showKapitalAntragDialog", ModeEstModul},
    {"uebernahmein_fenko", "Übernahme in", "Start", "Übernahme", "showUebernahmeInDialog", ModeEur},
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

// Visible and enabled follow the case together; an entry without its
// function stays disabled while visible.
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
    // Without a menu bar to show none is made just to be removed.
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
    // The font size follows the kit's limits rather than a command.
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
    // Form entry has the form viewer's own actions.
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

    if (m_toolbarFlags.testFlag(0x80) && KLT::Project::isModiActive(0x8))
        setShown(bar->getAction(viewcmd::FeststellungAktion), GlobalInst::instance().WelcherFreibetrag() != 3);

    if (m_toolbarFlags.testFlag(0x80000) && KLT::Project::isModiActive(0x200)) {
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
        r.menu = QString::fromUtf8(e.menu);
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
