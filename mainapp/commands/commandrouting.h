#pragma once
// The routing of the main window's commands, kept apart from the window so
// that it can be tested on its own: which id the early handler takes and
// where it goes, which row of the main switch an id reaches, the re-entrancy
// guard, the rules that pick the data-takeover starter, the companion-program
// starter and the small decisions of single rows.
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtGlobal>

class QWidget;

namespace CommandRouting {
Q_NAMESPACE

// ---------------------------------------------------------------- early handler

// What commandFirst does with an id. None: it answers 0 and the main switch goes on.
enum class FirstRow {
    None,
    ImportFromOtherPrograms,   // 29
    ToolsResultDropped,        // 1205, 1210, 1212, 1330-1333, 1337, 1341, 1390: tool router, answer 1
    TakeoverByCommand,         // 1209
    AfterNewCase,              // 1252
    CheckNewReceipts,          // 1307
    CaseProperties,            // 1308 (page -3), 1313 (page 0)
    TakeoverStart,             // 1310, 1311, 1338
    PartialTakeover,           // 1312
    AfterOpenFile,             // 1315, 3061
    TakeoverOpenDialog,        // 1336
    BatchTakeover,             // 1339
    InterviewSwitch,           // 1412
    ThemeBarOrView,            // 1413
    BatchFiling,               // 1415
    BatchFilingDialog,         // 1416-1418
    CloseStartCenterToTax,     // 1419
    ElsterSubmission,          // 3066
    ElsterPreview,             // 1423, 1424
    CertificateAssistant,      // 1430, 1439-1441
    CertificatesAll,           // 1431
    CertificateHints,          // 1432
    Retired,                   // 1436-1438
    ClearSentFlag,             // 1582
    UpdateCheck,               // 1584-1587
    ProfilePage,               // 1591, 1596, 1597
    Workshop,                  // 1595
    DefaultViewer,             // 1949
    NaviMode,                  // 1950
    Planspiel,                 // 3020-3022
    Save,                      // 3063, 3064
    Caption,                   // 3253
    CompactAccountDb,          // 3258
    PostRetired,               // 8832, 8968, 8976
    TransmissionReport,        // 8984, 9008
    LastSentReturn,            // 8992, 9000
    ViewController,            // the fixed list and the ranges 2000-2492, 2495-2996
    Tools                      // every other id from 4096 to 24575
};
Q_ENUM_NS(FirstRow)

FirstRow firstRoute(quint16 id);
// Whether the id is one of those handed to the view controller.
bool isViewControllerId(quint16 id);
// The profile page of ids 1591, 1596 and 1597; empty for any other id.
QString profilePageFor(quint16 id);
// The preselection of the batch-filing dialog for ids 1416 to 1418.
QString batchSelectionFor(quint16 id);
// The retired id that 8832, 8968 and 8976 post; 0 for any other id.
quint16 retiredIdFor(quint16 id);

// ---------------------------------------------------------------- main switch

enum class Row {
    Platform,                // not listed: the platform answers
    TopDialog,               // 800-868, 911, 912, 914
    EditMenuIfActive,        // 1200
    EditMenu,                // the other Edit-menu ids
    CashBook,                // 1213-1215, 1245, 1248, 1249, 1259, 1261
    UmsatzUebernahme,        // 1260
    EurTakeover,             // 1219-1223, 1225: queued slot
    EurTakeoverMoss,         // 1224: queued slot
    BookingTemplates,        // 1227, 1258
    ModeGuiRefresh,          // 1251
    KontoYearState,          // 1256
    OpenCase,                // 1292
    ThemeFilter,             // 1350, 1351
    NewOrClose,              // 1305, 1334, 1335, 3060, 3079: guarded
    DiscardData,             // 1314, 1317-1319
    ModeSwitchOrExit,        // the program-mode ids and 3068
    BackToOutsideProgram,    // 1253, 1254, 1306
    HelpByCommand,           // 1601-1605, 1615, 1616, 1679, 1681, 1682
    ContextHelp,             // 1606
    Handbook,                // 1609-1611
    CourtDecisionFlyout,     // 1622
    VersionNotes,            // 1683
    Undo,                    // 3004
    Redo,                    // 3005
    Calendar,                // 3032, 3045
    Calculator,              // 3031
    Nothing,                 // 3044
    Companion,               // 3085-3092, 3094-3096
    ImportTreeRefresh,       // 3201
    ViewControllerCommand,   // 3220, 3221
    ImportFromOtherPrograms, // 3224
    UpdateLastProject,       // 3228
    ElsterHelp               // 3431
};
Q_ENUM_NS(Row)

// How a row ends: with 1, with the platform's answer after its own work, or
// with an answer of its own body.
enum class Finish { Done, ThenPlatform, OwnAnswer };
Q_ENUM_NS(Finish)

struct Route {
    Row row;
    Finish finish;
};

Route commandRoute(quint16 id);

// Ids whose handler runs under kxCommandMutexGuard.
bool isGuardedId(quint16 id);

// ---------------------------------------------------------------- takeover rules

// What the takeover starters (1310, 1311, 1338) see.
struct TakeoverSituation {
    quint16 id = 0;
    quint32 currentMode = 0;        // the current program mode (bits)
    bool platformCase = false;      // association connector connected or client-management mode
    bool associationConnected = false;
    QString programChoiceOption;    // Private/DatenuebernahmeDateiAusProgrammAuswahl
    bool editionFK = false;         // the edition matches "FK*"
};

enum class TakeoverStep {
    PlatformFileForMode,   // the platform's file, startDueForFile in modes 1, 2, 0x10000
    PlatformStartDue,      // the platform's case in another mode: startDue
    ProgramFileChoice,     // a: trade tax or VAT return
    EurStartAssi,          // b: income-surplus accounting
    ImportDueVA,           // c: VAT advance return
    FabuDueAssi,           // d: logbook
    ImportDueZM,           // e: modes 0x80000, 0x100000
    StartDue,              // f, g, and h with nothing to ask for
    StartDueForFileAsk     // h: startDueForFile asks for the file itself
};
Q_ENUM_NS(TakeoverStep)

TakeoverStep takeoverStep(const TakeoverSituation& s);

// ---------------------------------------------------------------- single rows

// Help page of the version notes: "vers/<major><minor, two digits>.html";
// empty without version data.
QString versionHelpPage(bool haveVersion, int major, int minor);
// The help file the version notes open.
QString versionHelpFile();

// The navigation mode after the switch: 64 becomes 4, any other value 64.
int toggledNaviMode(int current);

// The name of the guard's counter property for a command id.
QByteArray mutexPropertyName(int id);

// ---------------------------------------------------------------- companion programs

enum class Companion { None, A, B };

struct CompanionStart {
    Companion companion = Companion::None;
    quint32 mode = 0;   // the mode whose title the failure message names
};

// The companion of ids 3085-3092 and 3094-3096; Companion::None for others.
CompanionStart companionFor(quint16 id);
// The executable file name of a companion (no path).
QString companionExecutable(Companion companion);
// The companion's path inside exeDir: a starter named "<prefix>_<name>"
// puts "<prefix>_" before the executable name. The file name never carries a
// folder, so the path cannot leave exeDir.
QString companionPath(const QString& exeDir, const QString& starterFilename, Companion companion);
// The failure message of a companion that could not be started.
QString companionFailureText(quint32 mode);
// Starts the companion of the id without arguments and without a shell.
// A missing, non-executable or failing program gets the failure message
// (parent for the box). True when it was started.
bool startCompanion(QWidget* parent, quint16 id, const QString& exeDir, const QString& starterFilename);

// ---------------------------------------------------------------- booking templates

// The cash book's booking templates, as the two template commands use them.
class BookingTemplateStore
{
public:
    virtual ~BookingTemplateStore() = default;
    // Appends the standard templates again: the number appended, 0 on
    // failure, -1 when the chart of accounts has none.
    virtual int refillBuchungsvorlagen() = 0;
    // Deletes every template; nonzero when done.
    virtual int deleteBuchungsvorlagen() = 0;
    virtual QString getKontenplanName() const = 0;
};

// Ids 1227 and 1258: refuses while a booking window is open (a top dialog
// whose path contains "BUCH010"), asks, runs on the store (none: the cash
// book is missing) and tells the outcome. Always answers 1.
int runBookingTemplateCommand(QWidget* parent, quint16 id, const QString& topDialogPath,
                              BookingTemplateStore* store);

// The dialog path of a dialog on the window stack: its invokable
// "QString getDlgPath()", else its property "dlgPath"; empty otherwise.
QString dialogPathOf(QWidget* dialog);

} // namespace CommandRouting

// Counts the running invocations of one command id on one object (the main
// window) in a dynamic property "kxQuonCommandMutex_<id>". The property stays
// on the object with the value 0 after the outermost guard ends.
class kxCommandMutexGuard
{
public:
    kxCommandMutexGuard(QObject* object, int id);
    ~kxCommandMutexGuard();
    kxCommandMutexGuard(const kxCommandMutexGuard&) = delete;
    kxCommandMutexGuard& operator=(const kxCommandMutexGuard&) = delete;

    // The counter now, this guard's own increment included.
    int count() const;

private:
    int m_id;
    QPointer<QObject> m_object;
    QByteArray m_name;
};
