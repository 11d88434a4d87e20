/*
 * Answers what the mode selection asks without a window of its own: plain functions map a command,
 * a mode or an association's answer to the next step. Beside them, function-local statics hold the
 * state of a run: the start code, the association connector, the cloud hooks, the password for one
 * load and the path whose password was accepted. The tax filters keep nothing here; they go
 * straight to the case in the slot. The two password dialogs sit on top: checkPassword fills the
 * one-load password and the path mark together, while setPassword rewrites the active case's
 * properties.
 */
#include <mainapp/modes/modedecisions.h>

#include <mainapp/casefiles/passwordprompt.h>
#include <platform/casefile/casepassword.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/project.h>
#include <platform/services/appcontext.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace ModeDecisions {

// Commands without a case here, such as SelectOnly or Save, keep the defaults: kind Nothing,
// posted 0, nothing applied. The flag matters for two commands only: 1311 is posted as 1338 and
// 3061 as 1315 when it is set, otherwise both go out unchanged.
Stage2Action stage2Action(unsigned long command, bool takeoverFromStartCenter)
{
    Stage2Action a;
    switch (command) {
    case modicmd::Back:
        a.kind = Stage2Action::BackToStage1;
        break;
    case modicmd::NoAction:
        a.kind = Stage2Action::Post; // nothing posted, only applied
        a.apply = true;
        break;
    case modicmd::ClearFilters:
        a.kind = Stage2Action::ClearFilters;
        break;
    case modicmd::Import:
    case modicmd::SampleCase:
    case modicmd::AfterOpenFile:
    case modicmd::TakeoverOther:
    case modicmd::BatchTakeover:
        a.kind = Stage2Action::Post;
        // The cast loses nothing, since each case label above is itself a quint16.
        a.posted = quint16(command);
        a.apply = true;
        break;
    case modicmd::Takeover:
        a.kind = Stage2Action::Post;
        a.posted = takeoverFromStartCenter ? modicmd::TakeoverOther : modicmd::Takeover;
        a.apply = true;
        break;
    case modicmd::OpenFile:
        a.kind = Stage2Action::Post;
        a.posted = takeoverFromStartCenter ? modicmd::AfterOpenFile : modicmd::OpenFile;
        a.apply = true;
        break;
    case modicmd::OpenChosenFile:
        // Unlike the other open and takeover commands this leaves apply false and posted 0, so the
        // caller has to act on the kind alone.
        a.kind = Stage2Action::OpenChosenFile;
        break;
    case modicmd::NewFile:
    case modicmd::NewCaseImport51:
    case modicmd::NewCaseImport50:
        // Three commands end in the same kind with posted 0; a caller that must tell a new file
        // from the two imports has to look at the command itself.
        a.kind = Stage2Action::NewCase;
        a.apply = true;
        break;
    default:
        break;
    }
    return a;
}

quint32 defaultMode(int programKind, quint32 modeFromTaxMode)
{
    // The tax mode counts for kind 17 only: (17, 2) gives 2, (17, 1) gives 1, and (3, anything)
    // gives 2.
    if (programKind == 3 || (programKind == 17 && modeFromTaxMode == 2))
        return 2;
    return 1;
}

quint16 associationCommand(int action)
{
    switch (action) {
    case 1:
        return modicmd::NewFile;
    case 2:
        return modicmd::OpenFile;
    case 3:
        return modicmd::Takeover;
    default:
        return 0;
    }
}

quint16 associationStartCommand(int answer)
{
    // 4 is folded into 3 before the switch. An answer of 1 gives 0 here, whereas
    // associationCommand turns 1 into NewFile, so the two mappings can't be swapped.
    if (answer == 4)
        answer = 3;
    switch (answer) {
    case 2:
        return modicmd::OpenFile;
    case 3:
        return modicmd::Takeover;
    default:
        return 0;
    }
}

bool newCaseSetsFilters(quint32 chosen, bool naviModeIs8)
{
    // This test has to come first: the income-tax bits are part of FilteredModes too, so the mask
    // test below would answer true for them even in navigation mode 8.
    if ((chosen & IncomeTaxModes) && naviModeIs8)
        return false;
    return (chosen & FilteredModes) != 0;
}

int newCaseAllowanceKind(quint32 chosen)
{
    // Tests a bit, not equality: a mask of 3 also gives 0, while 1 or 4 gives -1.
    return (chosen & 2) ? 0 : -1;
}

quint32 startModeForCode(const QString& startCode, bool partnerEdition)
{
    const quint32 mode = kx_getProgrammmodeForStartcode(startCode);
    // The swap follows the lookup, so an unknown code stays 0 in either edition. In the partner
    // edition "1" gives 4 and "2" stays 2.
    if (mode == EST && partnerEdition)
        return STEUER;
    return mode;
}

RequestRoute requestRoute(quint32 requested, quint32 current, unsigned long command, bool siblingWithAssociation)
{
    // Outranks all tests below: with a sibling and an association the route is Switch even for the
    // current mode and command 0.
    if (siblingWithAssociation)
        return RequestRoute::Switch;
    // A requested mode of 0 means no change of mode, the same as asking for the current one. With
    // current 1, a request for 0 or 1 gives Stay with command 3060 and End with command 0.
    if (requested == current || requested == 0)
        return command == 0 ? RequestRoute::End : RequestRoute::Stay;
    // A different mode without a command still ends: requested 4, current 1, command 0 gives End,
    // and only a command other than 0 leads to Switch.
    if (command == 0)
        return RequestRoute::End;
    return RequestRoute::Switch;
}

namespace {
// The ids are widened to the command's type for the comparison, so a command above 65535 matches
// none instead of being cut down to a listed id.
bool oneOf(unsigned long command, std::initializer_list<quint16> ids)
{
    for (quint16 id : ids)
        if (command == id)
            return true;
    return false;
}
} // namespace

// The takeover commands are absent, so they answer false here although leavesSpecialViews answers
// true for them.
bool asksToSave(unsigned long command)
{
    return oneOf(command, {modicmd::NewFile, modicmd::Close, modicmd::OpenChosenFile, modicmd::NewCaseImport51,
                           modicmd::NewCaseImport50});
}

// closesCloudCase builds on this list: a command added here also closes the cloud case.
bool leavesSpecialViews(unsigned long command)
{
    return oneOf(command, {modicmd::NewFile, modicmd::OpenChosenFile, modicmd::Takeover, modicmd::TakeoverOther,
                           modicmd::BatchTakeover, modicmd::SampleCase, modicmd::NewCaseImport51,
                           modicmd::NewCaseImport50});
}

bool closesCloudCase(unsigned long command)
{
    return leavesSpecialViews(command) || command == modicmd::Close;
}

// The list of leavesSpecialViews without TakeoverOther and BatchTakeover.
bool marksFromBackstage(unsigned long command)
{
    return oneOf(command, {modicmd::NewFile, modicmd::OpenChosenFile, modicmd::Takeover, modicmd::SampleCase,
                           modicmd::NewCaseImport51, modicmd::NewCaseImport50});
}

bool checksCasePassword(unsigned long command)
{
    return oneOf(command, {modicmd::OpenChosenFile, modicmd::Takeover, modicmd::TakeoverOther});
}

} // namespace ModeDecisions

// ---------------------------------------------------------------- start codes

namespace {
// Both start-code conversions search this table, so a mode missing here can neither be started by
// code nor be given one. Each entry is a single bit; a combined mask such as 3 is not found.
const quint32 knownModes[] = {0x1,    0x2,     0x4,     0x8,      0x10,      0x20,       0x80,
                              0x100,  0x200,   0x400,   0x800,    0x1000,    0x2000,     0x4000,
                              0x10000, 0x20000, 0x80000, 0x100000, 0x4000000};
}

quint32 kx_getProgrammmodeForStartcode(const QString& startCode)
{
    bool ok = false;
    // Base 10 is fixed, so "16" gives mode 0x10 but "0x10" fails to parse and gives 0. A number
    // that parses but is not in the table, such as "3", gives 0 as well.
    const quint32 mode = startCode.trimmed().toUInt(&ok, 10);
    if (!ok)
        return 0;
    for (quint32 known : knownModes)
        if (known == mode)
            return mode;
    return 0;
}

// Reverse of the lookup above: 0x10 gives "16". An unknown mode gives an empty string rather than
// its number, so no code is handed out that the lookup would refuse.
QString kx_getStartcodeForProgrammmode(quint32 mode)
{
    for (quint32 known : knownModes)
        if (known == mode)
            return QString::number(mode);
    return QString();
}

namespace {
struct StartCodeState {
    QString code;
    bool applied = false;
};
StartCodeState& startCode()
{
    // Created on the first call, so it doesn't depend on the initialisation order of other
    // globals. The connector, the hooks, the password and the mark below are held the same way.
    static StartCodeState s;
    return s;
}
} // namespace

namespace kxStartCode {
QString startModus() { return startCode().code; }
void setStartModus(const QString& code)
{
    startCode().code = code;
    // The flag belongs to the code it was set for; a new code, even the same text again, counts as
    // not yet applied.
    startCode().applied = false;
}
bool isApplied() { return startCode().applied; }
void markApplied() { startCode().applied = true; }
void reset() { startCode() = StartCodeState(); }
} // namespace kxStartCode

// Searches the application's top-level windows by object name. A start center that exists but is
// hidden doesn't count.
bool kx_isBackStageActive()
{
    const auto widgets = QApplication::topLevelWidgets();
    for (QWidget* w : widgets)
        if (w->objectName() == QLatin1String("KLT_StartCenter") && w->isVisible())
            return true;
    return false;
}

// ---------------------------------------------------------------- association

namespace {
std::unique_ptr<kxAssociationExchange>& association()
{
    static std::unique_ptr<kxAssociationExchange> a;
    return a;
}
} // namespace

// The pointer is borrowed and null until a connector is set; callers must test it and must not
// delete it.
kxAssociationExchange* kxAssociationExchange::instance()
{
    return association().get();
}

// The previous connector is destroyed here, so pointers taken earlier from instance() are dangling
// after this call.
void kxAssociationExchange::setInstance(std::unique_ptr<kxAssociationExchange> exchange)
{
    association() = std::move(exchange);
}

// ---------------------------------------------------------------- cloud cases

namespace {
struct CloudHooks {
    std::function<bool(const QString&)> isCloudCase;
    std::function<void(QWidget*)> closeCurrent;
};
CloudHooks& cloudHooks()
{
    static CloudHooks h;
    return h;
}
} // namespace

namespace kxCloudCases {
// Both hooks are replaced at once; an empty function puts that one back to its default of no cloud
// case or nothing to close.
void setHooks(std::function<bool(const QString&)> isCloudCase, std::function<void(QWidget*)> closeCurrent)
{
    cloudHooks().isCloudCase = std::move(isCloudCase);
    cloudHooks().closeCurrent = std::move(closeCurrent);
}
bool isCloudCase(const QString& path)
{
    // The hook is tested before it is called because calling an empty std::function throws. An
    // empty path never reaches the hook.
    return !path.isEmpty() && cloudHooks().isCloudCase && cloudHooks().isCloudCase(path);
}
void closeCurrent(QWidget* mainWindow)
{
    if (cloudHooks().closeCurrent)
        cloudHooks().closeCurrent(mainWindow);
}
} // namespace kxCloudCases

// ---------------------------------------------------------------- tax filters

// The words live on the slot's case (Steuer), which saves them with it; an
// empty slot has no filter and keeps none.
namespace kxTaxFilters {
quint32 mainFilter(ProjektIndex slot)
{
    const Steuer* steuer = GetSteuerPtr(slot);
    // The 0 of an empty slot is not the same as None, which has all bits set: only None says that
    // no filter narrows the topics.
    return steuer ? steuer->getThemenfilter() : 0;
}
quint32 subFilter(ProjektIndex slot)
{
    const Steuer* steuer = GetSteuerPtr(slot);
    return steuer ? steuer->getThemenfilterFlags() : 0;
}
void setMainFilter(ProjektIndex slot, quint32 filter)
{
    // On an empty slot the value is dropped silently, and a later read still gives 0.
    if (Steuer* steuer = GetSteuerPtr(slot))
        steuer->setThemenfilter(filter);
}
void setSubFilter(ProjektIndex slot, quint32 filter)
{
    if (Steuer* steuer = GetSteuerPtr(slot))
        steuer->setThemenfilterFlags(filter);
}
// Cleared is "no filter": every topic shows until a choice narrows it.
void clearMainFilter(ProjektIndex slot) { setMainFilter(slot, None); }
void clearSubFilter(ProjektIndex slot) { setSubFilter(slot, None); }
void reset()
{
    // Walks every slot; empty ones pass through the setters without effect.
    for (int slot = 0; slot < ProjektIndex::SlotCount; ++slot) {
        clearMainFilter(ProjektIndex(slot));
        clearSubFilter(ProjektIndex(slot));
    }
}
} // namespace kxTaxFilters

// ---------------------------------------------------------------- case password

namespace {
struct TempPassword {
    QString path;
    QString password;
};
TempPassword& tempPassword()
{
    static TempPassword t;
    return t;
}
} // namespace

namespace kxTempCasePassword {
namespace {
// The one file the password is for, however its path is spelt.
QString sameFile(const QString& path)
{
    // Relative paths are completed from the current directory and "." and ".." are removed: in /a,
    // "b/../c" becomes "/a/c". Links are not resolved. An empty path stays empty, and take() never
    // hands out a password stored under one.
    return path.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}
} // namespace
void set(const QString& path, const QString& password)
{
    tempPassword().path = sameFile(path);
    tempPassword().password = password;
}
QString take(const QString& path)
{
    TempPassword& t = tempPassword();
    QString out;
    // A call with another path gets nothing but still uses up the password: after set for A,
    // take(B) is empty and so is a following take(A).
    if (!t.password.isEmpty() && !t.path.isEmpty() && t.path == sameFile(path))
        out = t.password;
    // Whoever asks gets it once; it does not outlive the load.
    t.password.fill(QChar(0));
    t = TempPassword();
    return out;
}
// Looks at the password alone, so an empty one counts as not set.
bool isSet() { return !tempPassword().password.isEmpty(); }
void clear()
{
    tempPassword().password.fill(QChar(0));
    tempPassword() = TempPassword();
}
} // namespace kxTempCasePassword

namespace kxCasePasswordMark {
namespace {
QString& markedPath()
{
    static QString path;
    return path;
}
QString normalised(const QString& path)
{
    // The canonical path resolves links, so two spellings of one file compare equal. It is empty
    // when the file doesn't exist; the absolute path then stands in.
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}
} // namespace
void set(const QString& path) { markedPath() = path.isEmpty() ? QString() : normalised(path); }
// Without a mark nothing matches. Asking leaves the mark in place, unlike
// kxTempCasePassword::take, so it holds until clear() or the next set().
bool isFor(const QString& path) { return !path.isEmpty() && !markedPath().isEmpty() && markedPath() == normalised(path); }
void clear() { markedPath().clear(); }
} // namespace kxCasePasswordMark

int KLT::FilePasswordDialog::checkPassword(QWidget* parent, const QString& path, const QString& verifier,
                                           const QString& hint, bool)
{
    using namespace KltServices::Interaction;
    const QString title = QStringLiteral("Kennwortgeschützter Fall");
    QString text = QStringLiteral("Der Fall \"%1\" ist durch ein Kennwort geschützt. Bitte geben Sie das Kennwort ein.")
                       .arg(path);
    // The hint is appended after arg() has run, so a "%1" inside it stays plain text.
    if (!hint.isEmpty())
        text += QStringLiteral("\nHinweis: ") + hint;
    for (int attempt = 0; attempt < 3; ++attempt) {
        Answer a = askPassword(parent, title, text);
        // Giving up ends the loop at once, without the message for a wrong password and without
        // touching the stored password or mark.
        if (!a.accepted)
            return 1;
        if (CasePassword::verify(verifier, a.secret)) {
            // Must precede the fill below, which overwrites this secret. The password serves the
            // load, the mark keeps the open wrapper from asking again for the same file.
            kxTempCasePassword::set(path, a.secret);
            kxCasePasswordMark::set(path);
            a.secret.fill(QChar(0));
            return 0;
        }
        a.secret.fill(QChar(0));
        KltServices::Message::message(parent, title, QStringLiteral("Das eingegebene Kennwort ist nicht richtig."));
    }
    return 1;
}

namespace {

// The new password with its repetition and an optional hint, in one dialog.
KltServices::Interaction::Answer askNewPassword(QWidget* parent, const QString& file)
{
    using namespace KltServices::Interaction;
    const QString title = QStringLiteral("Kennwort festlegen");
    Question q;
    q.kind = Kind::Login;
    q.title = title;
    q.text = QStringLiteral("Bitte geben Sie das Kennwort für \"%1\" zweimal ein. Der Hinweis hilft Ihnen, sich an das "
                            "Kennwort zu erinnern; er wird nicht verschlüsselt.")
                 .arg(QFileInfo(file).fileName());
    q.widget = parent;
    // The lambda captures by reference and may only run while this function is active. It carries
    // the password in secret and the hint in value.
    return ask(q, [&] {
        // In test mode the answer is none, because exec() would wait for a user.
        if (KltServices::AppContext::instance().isTestMode())
            return Answer::none();
        QDialog dlg(parent);
        dlg.setWindowTitle(title);
        auto* layout = new QVBoxLayout(&dlg);
        auto* label = new QLabel(q.text, &dlg);
        label->setWordWrap(true);
        layout->addWidget(label);
        auto* form = new QFormLayout;
        auto* first = new QLineEdit(&dlg);
        auto* second = new QLineEdit(&dlg);
        auto* hint = new QLineEdit(&dlg);
        first->setEchoMode(QLineEdit::Password);
        second->setEchoMode(QLineEdit::Password);
        form->addRow(QStringLiteral("Kennwort:"), first);
        form->addRow(QStringLiteral("Wiederholung:"), second);
        form->addRow(QStringLiteral("Hinweis:"), hint);
        layout->addLayout(form);
        auto* wrong = new QLabel(&dlg);
        wrong->setStyleSheet(QStringLiteral("color: #b00020"));
        layout->addWidget(wrong);
        auto* box = new QDialogButtonBox(&dlg);
        box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
        // OK leads to this check instead of straight to accept(): with an empty or differing entry
        // the dialog stays open and shows why, so an accepted dialog has two equal, non-empty
        // entries.
        QObject::connect(box, &QDialogButtonBox::accepted, &dlg, [&] {
            if (first->text().isEmpty())
                wrong->setText(QStringLiteral("Bitte geben Sie ein Kennwort ein."));
            else if (first->text() != second->text())
                wrong->setText(QStringLiteral("Die beiden Eingaben stimmen nicht überein."));
            else
                dlg.accept();
        });
        QObject::connect(box, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
        layout->addWidget(box);
        const bool ok = dlg.exec() == QDialog::Accepted;
        Answer r;
        if (ok) {
            r.accepted = true;
            r.secret = first->text();
            r.value = hint->text();
        }
        // Runs after the text was copied into the answer, and on cancel as well.
        first->clear();
        second->clear();
        return r;
    });
}

} // namespace

bool KLT::ChangeFilePasswordDialog::setPassword(QWidget* parent, const QString& file, bool offer, bool)
{
    if (!offer)
        return false;
    // A working copy: changes reach the active case only through setActiveProperties, so each path
    // that returns false leaves the case as it was.
    FilePropertiesDict props = FallInfo::activeProperties();
    const bool isProtected = FallInfo::isPasswortgeschuetzt(props);
    const QString title = QStringLiteral("Kennwortschutz");
    bool wantsNew = false;
    if (isProtected) {
        using KLT::DialogButton::Yes;
        using KLT::DialogButton::No;
        using KLT::DialogButton::Cancel;
        KltServices::Message box(parent, title,
                                 QStringLiteral("Der Fall ist durch ein Kennwort geschützt. Soll die neue Datei das "
                                                "Kennwort behalten?"),
                                 Yes | No | Cancel, Yes);
        // The standard buttons carry other meanings here: Yes keeps the password, No asks for a
        // new one and Cancel removes the protection.
        box.setButtonText(Yes, QStringLiteral("Beibehalten"));
        box.setButtonText(No, QStringLiteral("Ändern"));
        box.setButtonText(Cancel, QStringLiteral("Entfernen"));
        const int choice = box.exec();
        if (choice == int(Cancel)) {
            // Removal is written as an empty password, then put back into the case at once; the
            // result is true because the protection changed.
            FallInfo::setPasswort(props, QString());
            FallInfo::setActiveProperties(props);
            return true;
        }
        wantsNew = choice == int(No);
    } else {
        wantsNew = KltServices::Message::yesNoQuestion(parent, title,
                                                       QStringLiteral("Möchten Sie die Datei mit einem Kennwort schützen?"),
                                                       KLT::DialogButton::No)
                   == int(KLT::DialogButton::Yes);
    }
    // Reached both when an existing password is kept and when protection is declined.
    if (!wantsNew)
        return false;
    KltServices::Interaction::Answer a = askNewPassword(parent, file);
    // An empty secret is treated like a cancel, since passing it on to setPasswort would be the
    // call that removal uses.
    if (!a.accepted || a.secret.isEmpty()) {
        a.secret.fill(QChar(0));
        return false;
    }
    FallInfo::setPasswort(props, a.secret, a.value);
    FallInfo::setActiveProperties(props);
    // The verifier made here keeps the data key for the writes that follow;
    // the password itself is not kept.
    a.secret.fill(QChar(0));
    return true;
}
