#pragma once
// The decisions of the program-mode selection that need no window (what a
// stage-2 command does, whether a request switches, the start mode of a
// start code), and the small seams to parts that the selection calls but
// that are built elsewhere: the association exchange, cloud cases, the
// filters of the tax data and the case password handed to the next load.
#include <platform/core/project.h>
#include <platform/core/projektindex.h>

#include <QString>

#include <functional>
#include <memory>

// Command ids the selection posts or tells apart.
namespace modicmd {
constexpr quint16 Back = 901;             // back out of the selection
constexpr quint16 NoAction = 933;         // apply the mode, nothing else
constexpr quint16 ClearFilters = 955;     // clear the tax-topic filters, no switch
constexpr quint16 Import = 1214;
constexpr quint16 SelectOnly = 1293;      // only select the mode
constexpr quint16 SampleCase = 1304;
constexpr quint16 Takeover = 1311;
constexpr quint16 AfterOpenFile = 1315;
constexpr quint16 OpenChosenFile = 1316;  // the file in "DatenuebernahmeDateiAusProgrammAuswahl"
constexpr quint16 NewCaseImport51 = 1334;
constexpr quint16 NewCaseImport50 = 1335;
constexpr quint16 TakeoverOther = 1338;
constexpr quint16 BatchTakeover = 1339;
constexpr quint16 NewVaSt = 1430;
constexpr quint16 NewFile = 3060;
constexpr quint16 OpenFile = 3061;
constexpr quint16 Save = 3063;
constexpr quint16 Exit = 3068;
constexpr quint16 Close = 3079;
} // namespace modicmd

namespace ModeDecisions {

// Mode masks the selection tests.
constexpr quint32 AllFileTypes = ALLE_DATEITYPEN;
constexpr quint32 IncomeTaxModes = EST_MODUL;             // new case may keep the filters by navigation mode
constexpr quint32 FilteredModes = EST_MODUL | FREIBETRAG; // new case sets the filters
constexpr quint32 DeclarationMode = GEF_ONLY;             // the allowance kind is not restored

// What stage 2 does with a command.
struct Stage2Action {
    enum Kind { BackToStage1, Post, NewCase, ClearFilters, OpenChosenFile, Nothing };
    Kind kind = Nothing;
    quint16 posted = 0; // command posted to the main widget, 0 for none
    bool apply = false; // the chosen mode is applied afterwards
};
// takeoverFromStartCenter: the selection began at start-up, mode 0x80000000
// is active or the start center is showing; takeover and open then post
// the start-center variants (1338, 1315).
Stage2Action stage2Action(unsigned long command, bool takeoverFromStartCenter);

// The mode the ribbon or start-center interface begins a selection with:
// 2 for the wage-tax product (kind 3, or kind 17 whose tax mode is 2), else 1.
quint32 defaultMode(int programKind, quint32 modeFromTaxMode);

// Stage-2 command for the association's action on a chosen mode (1 new
// case, 2 open, 3 takeover); 0 for any other answer.
quint16 associationCommand(int action);
// Stage-2 command for the association's start choice (2 open, 3 or 4
// takeover); 0 for any other answer.
quint16 associationStartCommand(int answer);

// Whether a new case in the chosen mode sets the filters of the tax data.
bool newCaseSetsFilters(quint32 chosen, bool naviModeIs8);
// The allowance kind a new case starts with: 0 for mode 2, else -1.
int newCaseAllowanceKind(quint32 chosen);

// The mode a start code puts the program into; 0 when it names none. In the
// partner-magazine edition the income-tax return (1) starts as mode 4.
quint32 startModeForCode(const QString& startCode, bool partnerEdition);

// How a request goes on after the case is made safe.
enum class RequestRoute { Switch, Stay, End };
RequestRoute requestRoute(quint32 requested, quint32 current, unsigned long command, bool siblingWithAssociation);

// Which commands a request makes the case safe for.
bool asksToSave(unsigned long command);
bool leavesSpecialViews(unsigned long command);
bool closesCloudCase(unsigned long command);
bool marksFromBackstage(unsigned long command);
bool checksCasePassword(unsigned long command);

} // namespace ModeDecisions

// Start codes name a program mode on the command line: the mode's number in
// decimal. A text that names no mode (such as "NOTAVAILABLE") answers 0.
quint32 kx_getProgrammmodeForStartcode(const QString& startCode);
QString kx_getStartcodeForProgrammmode(quint32 mode);

// The start code given to this run; empty when none. Applied once.
namespace kxStartCode {
QString startModus();
void setStartModus(const QString& code);
bool isApplied();
void markApplied();
void reset();
} // namespace kxStartCode

// Whether the start center window ("KLT_StartCenter") is showing.
bool kx_isBackStageActive();

// The association exchange, as far as the selection asks it. The
// association code registers its connector; without one nothing is connected.
class kxAssociationExchange
{
public:
    // A failure of the exchange; code 64 ends the program.
    struct Failure {
        int code = 0;
        QString text;
    };

    virtual ~kxAssociationExchange() = default;
    virtual bool isConnected() = 0;
    virtual void UpdatePersData(int, int) = 0;
    virtual QString getMandantInfo(int) = 0;
    // The action for a chosen mode: 1 new case, 2 open, 3 takeover.
    virtual int getAction(quint32 mode) = 0;
    // 1 when the association asks for its start action.
    virtual int getEkvAction() = 0;
    // The start choice for a mode: 2 open, 3 or 4 takeover.
    virtual int getActionChoose(quint32 mode) = 0;
    // Binds the exchange to the platform that started the run.
    virtual void bind() {}
    // The program mode the platform's member case is worked in; 0 none.
    virtual quint32 getEkvModus() { return 0; }
    // The member case file the platform handed over; empty when none.
    virtual QString caseFile() { return QString(); }
    // After the case was handed back the exchange is locked until the
    // platform brings the program to the front again.
    virtual bool isLocked() { return false; }
    virtual void Lock() {}
    virtual void unLock() {}
    // The case is closed: the file (saved) goes back to the platform.
    virtual void taxDataClosed(const QString& file) { Q_UNUSED(file); }
    virtual void setEkvAction(int action) { Q_UNUSED(action); }
    // The program ends.
    virtual void taxProgramExit() {}
    // The platform's folders of the batch takeover: the members' cases of
    // last year (source) and where their new cases go (target); empty none.
    virtual QString getPrgPath(bool target, bool source)
    {
        Q_UNUSED(target);
        Q_UNUSED(source);
        return QString();
    }

    static kxAssociationExchange* instance();
    // Takes ownership; null removes the connector.
    static void setInstance(std::unique_ptr<kxAssociationExchange> exchange);
};

// Cloud cases as the selection needs them: whether a path is a working copy
// of the cloud store, and closing the main window's current cloud case (upload,
// release of the cloud lock). The cloud code registers both; without them no
// path is a cloud case.
namespace kxCloudCases {
void setHooks(std::function<bool(const QString&)> isCloudCase, std::function<void(QWidget*)> closeCurrent);
bool isCloudCase(const QString& path);
void closeCurrent(QWidget* mainWindow);
} // namespace kxCloudCases

// Main and sub filter of the tax topics of a case slot: the theme filter word
// and its companion word of the slot's case (Steuer), saved with it. An
// empty slot answers 0 and keeps nothing set on it. All bits set means no
// filter was saved.
namespace kxTaxFilters {
constexpr quint32 None = 0xFFFFFFFFu;
quint32 mainFilter(ProjektIndex slot);
quint32 subFilter(ProjektIndex slot);
void setMainFilter(ProjektIndex slot, quint32 filter);
void setSubFilter(ProjektIndex slot, quint32 filter);
void clearMainFilter(ProjektIndex slot);
void clearSubFilter(ProjektIndex slot);
void reset();
} // namespace kxTaxFilters

// The password entered for a protected case, kept in memory for the one load
// it serves and never written anywhere.
namespace kxTempCasePassword {
void set(const QString& path, const QString& password);
// The password for this file, once: it is forgotten by the call. Empty for
// any other file or when none was entered.
QString take(const QString& path);
bool isSet();
void clear();
} // namespace kxTempCasePassword

// Which file's password was asked and accepted in the open now running: the
// open wrapper skips its own question only for that one file.
namespace kxCasePasswordMark {
void set(const QString& path);
bool isFor(const QString& path);
void clear();
} // namespace kxCasePasswordMark

namespace KLT {
// Offers, at save-as, to protect the new file with a password, or to keep,
// change or remove the protection it has. The password itself is never kept:
// the case's FileProperties get its verifier.
class ChangeFilePasswordDialog
{
public:
    // Answers true when the protection was set, changed or removed, false
    // when it stays as it was.
    static bool setPassword(QWidget* parent, const QString& file, bool offer, bool force);
};

// Asks for the password of a protected case before it is opened.
class FilePasswordDialog
{
public:
    // Up to three tries against the case's verifier; a wrong try is told.
    // Answers 0 when the password was accepted (it is then kept with
    // kxTempCasePassword for the load), 1 when the user gave up or every
    // try was wrong.
    static int checkPassword(QWidget* parent, const QString& path, const QString& verifier, const QString& hint,
                             bool);
};
} // namespace KLT
