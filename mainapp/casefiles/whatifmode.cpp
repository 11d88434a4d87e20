// The what-if mode of the main window: on entry the whole case goes to a
// temporary case file and the case loses its name, so nothing done in the
// mode can overwrite the real file; on exit the user keeps the data or
// discards them (the temporary file is read back).
#include <mainapp/casefiles/casesave.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/ribbon.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>

#include <memory>

namespace {

// Entry and exit are two halves of one protocol, linked by m_planspielModus, the "PlanspielModus"
// option, the temporary file and a few non-persistent options that hold the old name, the changed
// mark and the dialog to return to. switchPlanspielModus dispatches to them and then brings the
// hint bar into line. A failed save on entry is rolled back, and a failed reload on exit leaves
// the mode on. leavePlanspielModus serves callers that need the mode off first and tells them
// whether it still is.
const QString sPrivate = QStringLiteral("Private");

// The section is part of the address: "oldPlanspielFileName" is written with an empty section, the
// other keys with the default one, and a read must name the same section to find the value.
void writeNotPersistent(const DatenTyp& value, const char* key, const QString& section = QStringLiteral("Private"))
{
    kxOptionsGlobal::updateOptionDataNotPersistent(value, QString::fromLatin1(key), section);
}

bool privateBool(const char* key)
{
    return kxOptionsGlobal::getBoolOption(QString::fromLatin1(key), sPrivate);
}

// "PlanspielModus" flips on entry and on exit; the toolbar follows it.
void flipPlanspielOption()
{
    // A flip, not a set: each call inverts what is stored, so calls must stay paired. Entry makes
    // 0 into 1; if its save fails, a second call makes it 0 again.
    const bool current = kxOptionsGlobal::getBoolOption(QStringLiteral("PlanspielModus"), QString());
    kxOptionsGlobal::updateOptionData(DatenTyp(current ? 0 : 1), QStringLiteral("PlanspielModus"), QString());
}

QString topDialogPath()
{
    // Empty when there is no stack, no top dialog or no "dlgPath" on it; the exit then has nothing
    // to reopen.
    kxFensterStack* stack = GetFensterStack(1);
    QWidget* top = stack ? stack->GetTop() : nullptr;
    return top ? top->property("dlgPath").toString() : QString();
}

QString macro(const QString& text)
{
    // Callers fill in %1 and %2 after this call, so file paths and error texts are not themselves
    // expanded as macros.
    return kx_replaceMacroText(text, nullptr, nullptr);
}

} // namespace

QString kxQvkMainWindow::planspielTempFile()
{
    // One fixed name, so entry, rollback and exit reach the same file without storing its path.
    return KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("TMPPSM.$$$"));
}

bool kxQvkMainWindow::isPlanspielModus()
{
    return m_planspielModus;
}

// Returns 1 in every case, also when the exit was refused, so a caller must ask isPlanspielModus
// for the outcome. An id of 0 is taken from the event; without an event it stays 0.
int kxQvkMainWindow::switchPlanspielModus(kxCommandEvt* event, int id)
{
    if (id == 0 && event)
        id = event->getCommandId();
    switch (id) {
    case cmd::PlanspielEin:
        enterPlanspielModus();
        break;
    case cmd::PlanspielAus:
        // A refused exit leaves the mode as it was, so the hint bar needs no update.
        if (!exitPlanspielModus())
            return 1;
        break;
    case cmd::PlanspielUmschalten:
        specialAction(QStringLiteral("kxTachoOpen"));
        break;
    default:
        break;
    }
    updatePlanspielHint();
    return 1;
}

void kxQvkMainWindow::enterPlanspielModus()
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // Name and changed mark are read before anything below alters them; both the rollback and the
    // later exit need the values from before the mode.
    const bool hadChanges = steuer && steuer->SichernNoetig();
    const QString fileName = getFName(0);
    DB_ERROR saved = CaseFile::ErrNoCase;
    {
        // This block ends before the error message or the file dialog can appear, so neither is
        // shown under the wait cursor.
        KltServices::WaitCursor wait;
        m_planspielModus = true;
        flipPlanspielOption();
        // Remembered now because a discard closes the open dialogs and could no longer ask for the
        // path.
        writeNotPersistent(DatenTyp(topDialogPath()), "planspielModusPfad");
        updateToolbar();
        writeNotPersistent(DatenTyp(fileName), "oldPlanspielFileName", QString());
        setFName(QString());
        writeNotPersistent(DatenTyp(hadChanges ? 1 : 0), "planspielModusSichernNoetig");
        // The sample mark is passed on for the duration of the save only; it is set back to 0
        // right after it.
        const bool sample = kxOptionsGlobal::getBoolOption(QStringLiteral("Musterfall"), QStringLiteral("FileProperties"));
        writeNotPersistent(DatenTyp(sample ? 1 : 0), "planspielFromMusterfall");
        // The what-if flag is set: the save wrapper neither takes the lock
        // nor touches the auto-save for this file.
        saved = saveProjectFile(planspielTempFile(), ProjektIndex::activeIndex());
        writeNotPersistent(DatenTyp(0), "planspielFromMusterfall");
    }
    if (saved < 0) {
        // Without the copy a discard could not give the data back, and a later
        // save would go under the real name: the mode is not entered.
        m_planspielModus = false;
        // Undoes the entry step by step: this second flip returns the option to its former value,
        // then the name comes back and the remembered values are emptied.
        flipPlanspielOption();
        setFName(fileName);
        writeNotPersistent(DatenTyp(QString()), "oldPlanspielFileName", QString());
        writeNotPersistent(DatenTyp(QString()), "planspielModusPfad");
        writeNotPersistent(DatenTyp(0), "planspielModusSichernNoetig");
        if (steuer && hadChanges)
            steuer->SetSichernNoetig();
        QFile::remove(planspielTempFile());
        updateToolbar();
        kltMessageError(this,
                        macro(QStringLiteral("$TR(Der_Planspielmodus) kann nicht eingeschaltet werden: Die Kopie des "
                                             "Falls konnte nicht geschrieben werden.\n%1"))
                            .arg(CaseFile::errorText(saved)));
        setMainCaption();
        return;
    }
    // Runs only once the copy exists, so a discard still returns to the data from before the
    // chosen file. Cancelling the choice, or a failed load, does not end the mode.
    if (privateBool("VESCARO_LOAD_PLANSPIEL_FROM_FILE")) {
        const QString file = KltServices::Interaction::getOpenFileName(
            kxCommonApplication::commonMainWidget(), QStringLiteral("Planspieldatei auswählen"),
            QDir::homePath(), QStringLiteral("Alle Dateien (*)"));
        if (!file.isEmpty() && KLT::global::kx_ladenDB(file, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0) != 0)
            kltMessageError(this, QStringLiteral("Konnte Planspieldatei nicht laden!"), false, QStringLiteral("Fehler"));
    }
    setMainCaption();
    updateSteuerData();
}

// True means the mode is off. False means it is still on, because the user dismissed the question
// or the copy could not be read back.
bool kxQvkMainWindow::exitPlanspielModus()
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // Stays 0 when the case has no unsaved changes: the question is skipped and the copy is read
    // back.
    int choice = 0;  // 0 discard, 1 keep
    if (steuer && steuer->SichernNoetig()) {
        using Choice = KltServices::SelectionMessage<void>;
        // The order of the buttons is the meaning of the answer: the first is 0, discard, the
        // second 1, keep. Swapping them would swap the outcomes.
        const QVector<Choice::Button> buttons{
            KLT::SelectionMessageBoxBase::ButtonBase(
                QStringLiteral("ICON_LOESCHEN"), QSize(24, 24),
                macro(QStringLiteral("Verwerfen der $IF(!(isFENKO());Planspiel-;Änderungs-)Daten")),
                macro(QStringLiteral("Die $TR(im_Planspielmodus) erfassten Zusatzdaten werden verworfen. Bearbeiten Sie die "
                               "Steuererklärung, als hätten Sie die Zusatzdaten nie erfasst."))),
            KLT::SelectionMessageBoxBase::ButtonBase(
                QStringLiteral("ICON_DATENUEBERNAHME"), QSize(24, 24),
                macro(QStringLiteral("Speichern der $IF(!(isFENKO());Planspiel-;Änderungs-)Daten in der Steuererklärung")),
                macro(QStringLiteral("Die $TR(im_Planspielmodus) erfassten Zusatzdaten werden in die Datei übernommen und für "
                               "die weitere Bearbeitung und die Abgabe der Steuererklärung verwendet."))),
        };
        choice = Choice::select(isVisible() ? this : nullptr, macro(QStringLiteral("$TR(Planspielmodus) beenden")),
                                macro(QStringLiteral("<p style=\"line-height : 125%;\">Was soll mit den "
                                                     "$TR(im_Planspielmodus) zusätzlich erfassten Daten geschehen?</p>")),
                                buttons, KLT::DialogButton::ButtonType(2), QString());
        // Nothing has been changed up to here, so backing out needs no undo.
        if (choice != 0 && choice != 1) {
            updateToolbar();
            return false;
        }
    }
    // Held by pointer so that the failure path can end it early, before its message.
    auto wait = std::make_unique<KltServices::WaitCursor>();
    flipPlanspielOption();
    const bool planspielOn = kxOptionsGlobal::getBoolOption(QStringLiteral("PlanspielModus"), QString());
    if (kxToolBar* bar = getToolbar(1, 0)) {
        if (QAction* action = bar->findChild<QAction*>(QStringLiteral("planspiel")))
            action->setChecked(planspielOn);
    }
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"), QString())) {
        writeNotPersistent(DatenTyp(1), "PlanspielmodusSchaltenAusFormulareingabe");
        KLT::global::PostQtWmCommand(*this, cmd::InterviewSwitch, 0u);
    }
    const QString oldName = kxOptionsGlobal::getOptionData(QStringLiteral("oldPlanspielFileName"), QString()).toQString();
    setFName(oldName);
    writeNotPersistent(DatenTyp(QString()), "oldPlanspielFileName", QString());

    const QString temp = planspielTempFile();
    // Kept in a variable because the file is deleted below, while the later choice between full
    // rebuild and caption only still depends on it.
    const bool tempExisted = QFileInfo::exists(temp);
    const bool hadChanges = privateBool("planspielModusSichernNoetig");
    if (tempExisted) {
        if (choice == 0) {
            // Open dialogs are closed before the data are replaced; a second pass follows if one
            // is still on top.
            if (kxFensterStack* stack = GetFensterStack(1)) {
                stack->KillAll(nullptr);
                if (stack->GetTop())
                    stack->KillAll(nullptr);
            }
            const DB_ERROR r = loadProjectFile(temp, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0);
            if (r < 0) {
                // The copy is the only place the data before the mode are in:
                // it stays, and so does the mode, under no name.
                flipPlanspielOption();
                // The name was already handed back and its option emptied above, so both steps are
                // reversed for the next attempt to exit. m_planspielModus is still true at this
                // point.
                writeNotPersistent(DatenTyp(oldName), "oldPlanspielFileName", QString());
                setFName(QString());
                wait.reset();
                kltMessageError(this, macro(QStringLiteral("Die Daten vor $TR(dem_Planspielmodus) konnten nicht "
                                                           "wiederhergestellt werden:\n%1\n\n$TR(Der_Planspielmodus) "
                                                           "bleibt eingeschaltet; die Kopie %2 bleibt erhalten."))
                                          .arg(CaseFile::errorText(r), KltServices::literalText(QDir::toNativeSeparators(temp))));
                updateToolbar();
                setMainCaption();
                return false;
            }
            // Changes that were unsaved before the mode are unsaved again. The case pointer is
            // fetched anew, as the one above dates from before the load.
            if (hadChanges) {
                if (Steuer* reloaded = GetSteuerPtr(ProjektIndex::activeIndex()))
                    reloaded->SetSichernNoetig();
            }
            writeNotPersistent(DatenTyp(0), "planspielModusSichernNoetig");
        } else if (hadChanges && steuer) {
            // When the data are kept, changes from before the mode still count as unsaved too.
            steuer->SetSichernNoetig();
        }
        // A copy that cannot be deleted is only logged; the exit goes on.
        if (!QFile::remove(temp))
            kx_logWarning(QStringLiteral("Planspielmodus: %1 konnte nicht gelöscht werden").arg(temp));
    }
    // After keeping, the user returns to the dialog open now; after discarding, to the one open on
    // entry.
    if (choice == 1)
        writeNotPersistent(DatenTyp(topDialogPath()), "planspielModusPfad");
    // Cleared only after the reload, which therefore still runs with the flag set; the early
    // returns above rely on it being untouched.
    m_planspielModus = false;
    if (tempExisted) {
        GlobalInst& g = GlobalInst::instance();
        g.ClearRebuildGUI();
        buildMenu();
        const bool formEntry = kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString());
        // The default viewer is chosen only if viewer 1 does not exist and "Formularerfassung" is
        // off; a missing view controller counts as no viewer.
        if (!(viewController() && viewController()->existViewer(1)) && !formEntry)
            selectDefaultViewer(false);
        else
            updateToolbar();
        rebuildAfterFormularerfassung();
        setMainCaption();
        updateLastProject(QString());
        g.ClearRebuildGUI();
    } else {
        setMainCaption();
    }
    updateSteuerData();
    // A view still shown (the computation's above all) read the what-if
    // data: it shows the case's own values again.
    rereadFormViews();
    const QString path = kxOptionsGlobal::getOptionData(QStringLiteral("planspielModusPfad"), sPrivate).toQString();
    // Queued, so the dialog opens from the event loop after this method has returned. The call
    // carries its own copy of the path, so emptying the option next does no harm.
    if (!path.isEmpty())
        QMetaObject::invokeMethod(this, "openDialogNachPlanspiel", Qt::QueuedConnection, Q_ARG(QString, path));
    writeNotPersistent(DatenTyp(QString()), "planspielModusPfad");
    return true;
}

// The result is true while the mode is still on, meaning the caller must not go on. Answering No
// gives true, as does Yes followed by dismissing the exit's own question; a completed exit gives
// false. withoutQuestion skips only the question here, not the one about changed data.
bool kxQvkMainWindow::leavePlanspielModus(bool withoutQuestion)
{
    if (!isPlanspielModus())
        return false;
    if (!withoutQuestion) {
        const QString text = QStringLiteral("$TR(Der_Planspielmodus) ist aktiviert. Zum Ausführen der gewählten Funktion") +
                             QStringLiteral(" muss $TR(der_Planspielmodus) zunächst ausgeschaltet werden. Soll "
                                            "$TR(der_Planspielmodus)") +
                             QStringLiteral(" jetzt ausgeschaltet und mit der gewählten Funktion fortgefahren werden?");
        const kxError question(this, macro(text), false, macro(QStringLiteral("$TR(Planspielmodus) aktiv")),
                               kxMessageFlags::YesNo);
        if (question.isNo())
            return isPlanspielModus();
    }
    // Goes through the dispatcher rather than straight to the exit, so the hint bar is updated as
    // well.
    switchPlanspielModus(nullptr, cmd::PlanspielAus);
    return isPlanspielModus();
}

bool kxQvkMainWindow::endPlanspielModus(bool silent)
{
    return leavePlanspielModus(silent);
}

void kxQvkMainWindow::updatePlanspielHint()
{
    // While the mode is on a bar under the tool bars says so and offers the
    // way out; the caption carries the mark as well.
    auto* bar = findChild<QToolBar*>(QStringLiteral("planspielHinweis"));
    // Built on first need and found again by its object name; later calls only show or hide it.
    if (m_planspielModus && !bar) {
        bar = new QToolBar(macro(QStringLiteral("$TR(Planspielmodus)")), this);
        bar->setObjectName(QStringLiteral("planspielHinweis"));
        bar->setMovable(false);
        bar->setFloatable(false);
        bar->setStyleSheet(QStringLiteral("QToolBar { background: #fff4c2; border-bottom: 1px solid #d9b300; }"));
        auto* row = new QWidget(bar);
        row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(8, 2, 4, 2);
        auto* text = new QLabel(
            macro(QStringLiteral("<b>$TR(Planspielmodus) ist eingeschaltet.</b> Ihre Änderungen sind vorläufig.")), row);
        text->setObjectName(QStringLiteral("planspielHinweisText"));
        // The text gives way to the button on a narrow window.
        text->setMinimumWidth(1);
        text->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        auto* off = new QPushButton(macro(QStringLiteral("$TR(Planspielmodus) ausschalten")), row);
        off->setObjectName(QStringLiteral("planspielHinweisAus"));
        connect(off, &QPushButton::clicked, this,
                [this] { KLT::global::PostQtWmCommand(*this, cmd::PlanspielAus, 0u); });
        layout->addWidget(text, 1);
        layout->addWidget(off);
        bar->addWidget(row);
        // The break puts the bar in a row of its own instead of beside the last tool bar.
        addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
    }
    // There is no bar if the mode has not been on in this window yet.
    if (bar)
        bar->setVisible(m_planspielModus);
    setMainCaption();
}
