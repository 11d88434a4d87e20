/*
 * Carries out the main window's numbered developer commands: option switches, test flags, log
 * files, tree checks and the view of a case file's properties. registerAll fills the DebugCommands
 * table once; afterwards debugHistory looks a number up there and, when no action answers, tells
 * the user so if the number is listed. Most option switches are rows of one table handled by
 * runSwitch, so a new one needs a row and an entry in the list of numbers. The test flags live
 * both in the process and in the ini: applyStartupTestFlags loads them and remembers the value
 * read, and tellStartupTestFlags, called later, reports it.
 */
#include <mainapp/developer/developercommands.h>

#include <mainapp/developer/debugcommands.h>
#include <mainapp/harness/namedtest.h>
#include <mainapp/views/varlisthistory.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/notavailable.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace DeveloperCommands {

namespace {

// The option section that the switches and the database driver setting are read from and written
// to.
const QString Private = QStringLiteral("Private");
const QString TestFlagsKey = QStringLiteral("TestFlags");
// What the start-up read from the ini (0 when nothing).
quint32 g_startupFlags = 0;

// Every number that acts; the rest of 1 to 150 and everything outside do nothing.
constexpr int listed[] = {1,   2,   10,  20,  21,  30,  50,  60,  61,  62,  63,  64,  66,  67,  68,  70,
                          71,  72,  75,  76,  79,  80,  81,  82,  83,  84,  86,  87,  88,  89,  90,  91,
                          92,  94,  95,  97,  98,  103, 104, 106, 107, 108, 109, 110, 117, 122, 123, 124,
                          125, 126, 127, 128, 132, 133, 135, 136, 137, 138, 139, 142, 150};

// An option of section "Private" switched between 1 and 0, with the note of each value.
struct Switch {
    // The command number the switch is registered under; runSwitch also tests it for the two
    // switches with extra work, 83 and 108.
    int id;
    // Option name inside the section, in Latin-1. It is the stored name, so changing it here would
    // lose the value users already have.
    const char* key;
    bool boolean; // read as a flag; else as a number where only 0 switches on
    // Tied to the value written, not to the wording: the text may well say that something was
    // switched off, as for 80 to 82.
    const char* noteOn;  // 1 written
    const char* noteOff; // 0 written
};

// 83's note follows the cache switch instead (below).
const Switch switches[] = {
    {66, "DebugAnlage", false, "Anlage-Debug-Logs an.", "Anlage-Debug-Logs aus."},
    {67, "TestFinanzamtsdatenUpdate", false, "Test des Finanzamtsdatenupdate aktiviert.",
     "Test des Finanzamtsdatenupdate deaktiviert."},
    {79, "UseStartcenter", false, "Startcenter aktiviert.", "Startcenter deaktiviert."},
    // The performance switches 80 to 82 turn a shortcut on when they write 1.
    {80, "performanceUpdateAll", false, "performanceUpdateAll deaktiviert.", "performanceUpdateAll aktiviert."},
    {81, "performanceDoActionInControlsMap", false, "performanceDoActionInControlsMap deaktiviert.",
     "performanceDoActionInControlsMap aktiviert."},
    {82, "performanceSteuerberechnung", false, "performanceSteuerberechnung deaktiviert.",
     "performanceSteuerberechnung aktiviert."},
    {83, "performanceDBLeerCache", false, "performanceDBLeerCache aktiviert.", "performanceDBLeerCache deaktiviert."},
    {84, "performanceDeleteUpdateBlocker", false, "performanceDeleteUpdateBlocker aktiviert.",
     "performanceDeleteUpdateBlocker deaktiviert."},
    {86, "UseELSTERZuordnung", false, "Steuerberechnung mittels ELSTER-Zuordnung-DB befüllen -> aktiviert.",
     "Steuerberechnung mittels ELSTER-Zuordnung-DB befüllen -> deaktiviert."},
    {88, "UseMacStyleOnWindows", true, "Mac-Style aktiviert. Bitte das Programm neu starten.",
     "Windows-Style aktiviert. Bitte das Programm neu starten."},
    {94, "checkIfDifferentFileDeaktivieren", true,
     "Neuladen des bereits geladenen Falles ohne vorheriges Schließen aktiviert.",
     "Neuladen des bereits geladenen Falles ohne vorheriges Schließen deaktiviert."},
    {95, "disableStatusCalcAtDue", true, "Statusberechnung bei der Datenübernahme deaktiviert.",
     "Statusberechnung bei der Datenübernahme aktiviert."},
    {107, "enableNewHistory", true, "neue History aktiviert.", "neue History deaktiviert."},
    {108, "enableIndoRedo", true, "Undo/Redo aktiviert.", "Undo/Redo deaktiviert."},
    {109, "useNewEmbeddedAssistants", true, "Eingebettete Assistenten werden verwendet (Bspw. Bescheidprüfung).",
     "Eingebettete Assistenten werden nicht verwendet (Bspw. Bescheidprüfung)."},
    {117, "enableDlgSubFlyout", true, "DLGSublist-Flyout aktiviert.", "DLGSublist-Flyout deaktiviert."},
};

void note(kxQvkMainWindow& window, const QString& text)
{
    Hinweis(&window, text, QStringLiteral("Hinweis"));
}

// Flips one option and reports the result. The new value is worked out from the stored one, so
// running the same command twice brings a 0 or 1 back to where it began.
void runSwitch(kxQvkMainWindow& window, const Switch& s)
{
    const QString key = QString::fromLatin1(s.key);
    // A flag that reads true becomes 0, one that reads false becomes 1. A number becomes 1 only
    // from 0, so a stored 5 is written as 0 and the next run writes 1.
    const int written = s.boolean ? (kxOptionsGlobal::getBoolOption(key, Private) ? 0 : 1)
                                  : (kxOptionsGlobal::getOptionData(key, Private).toInt() == 0 ? 1 : 0);
    // Written before the note is shown and before 108 reads the option again, so both rest on the
    // new value.
    kxOptionsGlobal::updateOptionData(DatenTyp(written), key, Private);
    bool on = written == 1;
    // The cache map's answer decides what the user is told.
    if (s.id == 83)
        on = DatenBase::switchCacheMap();
    note(window, QString::fromUtf8(on ? s.noteOn : s.noteOff));
    // The undo and redo controls follow at once, without a restart; the option is read back rather
    // than derived from the value written.
    if (s.id == 108)
        window.setUndoRedoVisible(kxOptionsGlobal::getBoolOption(key, Private));
}

// Alternates between the two driver names. Anything stored that is not the ODBC name, an empty
// value included, leads to KXODBC, so a first run without a setting selects that one.
void switchDatabaseDriver(kxQvkMainWindow& window)
{
    const QString current = kxOptionsGlobal::getOptionData(QStringLiteral("DatenbankTreiber"), Private).toQString();
    const QString next = current == odbcDriverName() ? sqliteDriverName() : odbcDriverName();
    kxOptionsGlobal::updateOptionData(DatenTyp(next), QStringLiteral("DatenbankTreiber"), Private);
    note(window, next == odbcDriverName() ? QStringLiteral("Der Datenbank-Treiber wurde auf \"KXODBC\" umgeschaltet.")
                                          : QStringLiteral("Der Datenbank-Treiber wurde auf \"QSQLITE\" umgeschaltet."));
}

// Changes one bit and leaves the other test flags as they are. The whole word goes to the process
// and to the ini, so the setting holds now and is loaded again by applyStartupTestFlags at the
// next start.
void setNoAssertMessages(bool on)
{
    const quint32 flags = KLT::global::kx_getTestFlags();
    const quint32 next = on ? (flags | TESTFLAG_NO_ASSERT_MSG) : (flags & ~TESTFLAG_NO_ASSERT_MSG);
    KLT::global::kx_setTestFlags(next);
    storeTestFlags(next);
}

// Log files and their suggested names are placed in the writeable home directory, so they do not
// depend on the current working directory.
QString homeFile(const QString& name)
{
    return QDir(KLT_ApplicationDirectories::getWriteableHomeDir()).filePath(name);
}

// A window of its own, kept until the program ends; closing only hides it.
void showTextWindow(QTextEdit* view, const QString& objectName, const QString& title)
{
    // The view has no parent and no delete-on-close attribute, which is what keeps it alive after
    // closing. Each run of a command opens a further window.
    view->setObjectName(objectName);
    view->setReadOnly(true);
    view->setGeometry(20, 20, 1024, 600);
    view->setWindowTitle(title);
    view->show();
}

// 1 and 2: a snapshot of the case's tree, and what changed since.
void pushHistory(kxQvkMainWindow&)
{
    if (const DatenBase* root = GetSteuerPtr(ProjektIndex::activeIndex()))
        VarlistHistory::push(*root, 2);
}

void showHistoryDiff(kxQvkMainWindow&)
{
    const DatenBase* root = GetSteuerPtr(ProjektIndex::activeIndex());
    QStringList lines;
    // With no case open the test stops at the null root, lines stays empty and the window says
    // that there is no difference.
    const bool changed = root && VarlistHistory::dumpDiff(*root, lines);
    auto* view = new QTextEdit;
    view->setPlainText(changed ? lines.join(QLatin1Char('\n')) : QStringLiteral("Kein Unterschied"));
    showTextWindow(view, QStringLiteral("Debug-Verify"), QStringLiteral("dump Diff History"));
}

void invariantCheck(kxQvkMainWindow&)
{
    const QString file = homeFile(QStringLiteral("invariantAll") + QStringLiteral(".txt"));
    kx_openLogFile(file, false);
    // Without an open case the check is skipped, yet the log is still opened, closed and shown.
    if (DatenBase* root = GetSteuerPtr(ProjektIndex::activeIndex()))
        root->invariantAll();
    // The log is closed before the file is read back, so that what was written has reached the
    // disk.
    kx_deleteLogFile();
    auto* view = new QTextBrowser;
    // The log is plain text; read as such whatever its lines hold.
    QFile in(file);
    // If the file cannot be read the window still opens, empty, with the path in its title.
    if (in.open(QIODevice::ReadOnly))
        view->setPlainText(QString::fromUtf8(in.readAll()));
    showTextWindow(view, QStringLiteral("invariantAll"), QStringLiteral("InvariantAll: ") + file);
}

// 21: the unattended GUI test, the walk over the program's dialogs, with
// its log in a file and assertion boxes switched off; both stay so until
// the developer resets them (61, 63).
void guiTest(kxQvkMainWindow& window)
{
    QString text;
    // A log that is already open is kept and goes on receiving the output; the file name is
    // mentioned only when this command opened the log itself.
    if (!kx_isLogFile()) {
        const QString file = homeFile(QStringLiteral("dialogGrid_mimimumWidth") + QStringLiteral(".txt"));
        kx_openLogFile(file, false);
        text = QStringLiteral("Der Dateiname der Log-Datei ist \"%1\"").arg(file)
               + QStringLiteral("\nDie Log-Datei muss nach dem Test über das Menü geschlossen werden.\n");
    }
    if (!(KLT::global::kx_getTestFlags() & TESTFLAG_NO_ASSERT_MSG)) {
        // Goes through the command table rather than calling setNoAssertMessages, so it relies on
        // 62 being registered. The flag is thereby stored in the ini as well.
        window.debugHistory(62);
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QStringLiteral("Das TestFlag TESTFLAG_NO_ASSERT_MSG wurde gesetzt.")
                + QStringLiteral("\nDas TestFlag muss nach dem Test manuell über das Menü zurückgesetzt werden.\n");
    }
    // The text is empty when a log was open and the flag was set beforehand; then the test starts
    // without a message.
    if (!text.isEmpty())
        KltServices::Message::message(&window, QStringLiteral("LogFile"), text);
    window.tryOpenDialogsStart(1);
}

void chooseLogFile(kxQvkMainWindow& window)
{
    const QString file = KltServices::Interaction::getSaveFileName(&window, QStringLiteral("LogFile"),
                                                                   homeFile(QStringLiteral("logFile.txt")));
    // A cancelled dialog returns an empty name and must leave the running log untouched, hence the
    // test before the old log is closed.
    if (file.isEmpty())
        return;
    if (kx_isLogFile())
        kx_deleteLogFile();
    kx_openLogFile(file, false);
}

// The stored properties of a case file, read from its front, as a table.
void showFileProperties(kxQvkMainWindow& window)
{
    const QString file = KltServices::Interaction::getOpenFileName(
        &window, QStringLiteral("Fall"), kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir")).toQString(),
        QStringLiteral("*.*"));
    if (file.isEmpty())
        return;
    FilePropertiesDict properties;
    // A result of 0 means that nothing could be taken from the file; the command then ends without
    // a window.
    if (FallInfo::StoreIntoDictExt(file, &properties) == 0)
        return;
    // The dialog lives on the stack and owns layout, table and buttons as its children, so they
    // all go when the function returns.
    QDialog dialog(&window);
    dialog.setObjectName(QStringLiteral("Falleigenschaften"));
    dialog.setWindowTitle(QStringLiteral("Eigenschaften: ") + QFileInfo(file).fileName());
    auto* layout = new QVBoxLayout(&dialog);
    // The rows are created up front from the number of properties; the loop below moves row and
    // iterator together, one row for each entry.
    auto* table = new QTableWidget(properties.size(), 2, &dialog);
    table->setObjectName(QStringLiteral("eigenschaften"));
    table->setHorizontalHeaderLabels({QStringLiteral("Eigenschaft"), QStringLiteral("Wert")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    int row = 0;
    for (auto it = properties.cbegin(); it != properties.cend(); ++it, ++row) {
        // The password verifier is a secret of the case: shown masked.
        const bool secret = it.key() == QLatin1String(FallInfo::KeyPasswort);
        const QString value = it.value().toQString();
        table->setItem(row, 0, new QTableWidgetItem(it.key()));
        // The mask has a fixed eight characters and so does not betray the length. An empty value
        // stays empty, which shows that no password is set.
        table->setItem(row, 1, new QTableWidgetItem(secret && !value.isEmpty() ? QStringLiteral("********") : value));
    }
    table->resizeColumnToContents(0);
    layout->addWidget(table);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, &dialog);
    // The Close button has the reject role, so the button box emits rejected for it and not
    // accepted.
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    dialog.resize(640, 480);
    KltServices::Interaction::execDialog(&dialog);
}

} // namespace

QString odbcDriverName()
{
    return QStringLiteral("KXODBC");
}

QString sqliteDriverName()
{
    return QStringLiteral("QSQLITE");
}

// Uses a binary search, which is correct only while the list stays in ascending order; a number
// inserted out of order could be missed.
bool isListed(int id)
{
    return std::binary_search(std::begin(listed), std::end(listed), id);
}

void tellNotAvailable(kxQvkMainWindow& window, int id)
{
    kxNotAvailable::tell(&window, QStringLiteral("Der Entwicklerbefehl %1").arg(id));
}

// The flags are widened to 64 bits first, so that a word with its top bit set is stored as a
// positive number and can be read back as unsigned.
void storeTestFlags(quint32 flags)
{
    QuonIni().writeInt(TestFlagsKey, qint64(flags), true);
}

// The value appears in hexadecimal: flags of 255 give 0xff in the text. The empty result for 0 is
// what tells the caller to stay silent.
QString startupFlagsNote(quint32 flags)
{
    if (flags == 0)
        return QString();
    return QStringLiteral("In der Programmeinstellung \"TestFlags\" sind Testschalter gesetzt (0x%1). "
                          "Damit sind Entwicklerfunktionen eingeschaltet, die im normalen Betrieb nicht "
                          "vorgesehen sind. Über das Menü \"Entwickler\" lassen sie sich zurücksetzen.")
        .arg(flags, 0, 16);
}

quint32 applyStartupTestFlags()
{
    QuonIni ini;
    // Reset first, so a missing key leaves 0 here and no note follows. In that case the flags of
    // the process are not touched and are returned as they stand.
    g_startupFlags = 0;
    if (!ini.contains(TestFlagsKey))
        return KLT::global::kx_getTestFlags();
    const quint32 flags = ini.getUInt(TestFlagsKey, 0);
    g_startupFlags = flags;
    // A stored 0 is applied too and clears the flags of the process; only the warning is left out.
    KLT::global::kx_setTestFlags(flags);
    if (flags != 0)
        kx_logWarning(QStringLiteral("TestFlags aus der ini-Datei gesetzt: 0x%1").arg(flags, 0, 16));
    return flags;
}

// Has to run after applyStartupTestFlags, because it reports the value remembered there. Test runs
// are left out, as a message box would wait for an answer nobody gives.
void tellStartupTestFlags(QWidget* window)
{
    const QString text = startupFlagsNote(g_startupFlags);
    if (text.isEmpty() || !window || kx_isAnyTest())
        return;
    // The window is the context of the timer: if it is destroyed before the event loop turns, Qt
    // drops the call instead of using a dead pointer.
    QTimer::singleShot(0, window, [window, text] { kltMessageHinweis(window, text, false, QStringLiteral("Hinweis")); });
}

void registerAll()
{
    // Each handler holds its own copy of the table row, so it does not refer to the loop variable
    // after the loop ends.
    for (const Switch& s : switches)
        DebugCommands::add(s.id, [s](kxQvkMainWindow& w, int) { runSwitch(w, s); });
    DebugCommands::add(1, [](kxQvkMainWindow& w, int) { pushHistory(w); });
    DebugCommands::add(2, [](kxQvkMainWindow& w, int) { showHistoryDiff(w); });
    DebugCommands::add(10, [](kxQvkMainWindow& w, int) { invariantCheck(w); });
    DebugCommands::add(20, [](kxQvkMainWindow& w, int) { w.tryOpenDialogsStart(1); });
    DebugCommands::add(21, [](kxQvkMainWindow& w, int) { guiTest(w); });
    DebugCommands::add(30, [](kxQvkMainWindow&, int) { kx_crashTest(); });
    DebugCommands::add(50, [](kxQvkMainWindow& w, int) { showFileProperties(w); });
    DebugCommands::add(60, [](kxQvkMainWindow& w, int) { chooseLogFile(w); });
    DebugCommands::add(61, [](kxQvkMainWindow&, int) { kx_deleteLogFile(); });
    DebugCommands::add(62, [](kxQvkMainWindow&, int) { setNoAssertMessages(true); });
    DebugCommands::add(63, [](kxQvkMainWindow&, int) { setNoAssertMessages(false); });
    DebugCommands::add(64, [](kxQvkMainWindow& w, int) { switchDatabaseDriver(w); });
    // The batch takeover over a folder tree runs when the command is handled.
    DebugCommands::add(92, [](kxQvkMainWindow& w, int) {
        // The common main widget receives the message if there is one, otherwise the window the
        // command came from.
        QWidget* target = kxCommonApplication::commonMainWidget();
        KLT::global::PostQtWmCommand(target ? *target : w, 1339, 42u);
    });
}

} // namespace DeveloperCommands

// Entry point for a number from outside as well as from guiTest. A registered action wins; the
// list is consulted only when none ran, and a number in neither place passes without any message.
void kxQvkMainWindow::debugHistory(int id)
{
    if (DebugCommands::run(*this, id))
        return;
    if (DeveloperCommands::isListed(id))
        DeveloperCommands::tellNotAvailable(*this, id);
}
