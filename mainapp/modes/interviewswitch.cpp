/*
 * Decides what happens when the interview is switched: run() reads the options, the open dialog
 * and the navigation tree, picks a start position and opens it through the hooks. Once a route is
 * chosen it ends either in complete(), which writes the new state and brings the window in line,
 * or in abandon(), which leaves the "Lotse" option as it was. When form entry is open, run() only
 * posts commands and returns; the switch then happens in a later pass, announced by a
 * non-persistent option. The state is held in the options, not in the object, so lotse() is read
 * afresh after the hooks have run.
 */
#include <mainapp/commands/commandids.h>
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/modes/interviewswitch.h>
#include <platform/core/datapath.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/message.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

namespace {

const QString sPrivate = QStringLiteral("Private");
const QString sFile = QStringLiteral("FileProperties");

bool privateBool(const char* key)
{
    return kxOptionsGlobal::getBoolOption(QString::fromLatin1(key), sPrivate);
}

bool lotse()
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"), QString());
}

// An empty path counts as a start position, so a case without a remembered position, or a window
// without an open dialog, is treated like one standing at the beginning.
bool inStartSet(const QString& path)
{
    if (path.isEmpty())
        return true;
    const kxPath p(path);
    for (const QString& s : InterviewSwitch::startSet())
        if (p == kxPath(s))
            return true;
    return false;
}

bool samePath(const QString& a, const QString& b)
{
    return kxPath(a) == kxPath(b);
}

// Components with an instance in parentheses ("ZMM0001(16)") stand for
// entries the navigation does not know by themselves.
bool containsGhosts(const kxPath& p)
{
    for (const QString& c : p.components())
        if (c.contains(QLatin1Char('(')))
            return true;
    return false;
}

// Owner 2 gives F; any other owner value falls back to M.
QChar personLetter(const QString& path)
{
    return kxPath(path).getBesitzer() == 2 ? QLatin1Char('F') : QLatin1Char('M');
}

QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

bool askYes(const QString& text)
{
    const kltMessageQuestion q(nullptr, kx_replaceMacroText(text, nullptr, nullptr), false, QStringLiteral("Frage"));
    return q.isYes();
}

} // namespace

const QStringList& InterviewSwitch::startSet()
{
    static const QStringList set{QStringLiteral("UEBER[M]"), QStringLiteral("VORB[M]"), QStringLiteral("AA[B]"),
                                 QStringLiteral("AA[M]\\AA0001")};
    return set;
}

const QStringList& InterviewSwitch::areasWithoutTopic()
{
    static const QStringList areas{QStringLiteral("TRICKS[B]"), QStringLiteral("TIPPS[B]"), QStringLiteral("CHECK[B]"),
                                   QStringLiteral("STEUER[B]"), QStringLiteral("NB[B]"),    QStringLiteral("VERW[B]")};
    return areas;
}

QString InterviewSwitch::expensesList(QChar person)
{
    return QStringLiteral("EA[") + person + QStringLiteral("]\\WK0000");
}

InterviewSwitch::InterviewSwitch(Hooks hooks, const kxNaviTree_* tree) : m_hooks(std::move(hooks)), m_tree(tree) {}

// Null for an empty path, an unknown path or a missing tree, so every caller has to check the
// result.
const kxNaviNode* InterviewSwitch::node(const QString& path) const
{
    return m_tree && !path.isEmpty() ? m_tree->findByPath(path) : nullptr;
}

// The parent is held as an index into the tree's flat node list; a negative index marks a root,
// and an index beyond the list is treated the same way.
const kxNaviNode* InterviewSwitch::parentOf(const kxNaviNode* n) const
{
    if (!n || !m_tree || n->parent < 0 || n->parent >= m_tree->nodes().size())
        return nullptr;
    return &m_tree->nodes().at(n->parent);
}

// Counts the node itself: null has level 0, a root 1, its child 2. The limit of 64 ends the loop
// even if parent indexes formed a cycle.
int InterviewSwitch::level(const kxNaviNode* n) const
{
    int depth = 0;
    for (const kxNaviNode* p = n; p && depth < 64; p = parentOf(p))
        ++depth;
    return depth;
}

// A null node is not empty, but a node without a data path is, and so is each node when the
// dataEmpty hook is unset. Callers that want to treat a missing node as empty must test for null
// themselves.
bool InterviewSwitch::empty(const kxNaviNode* n) const
{
    return n && (n->dataPath.isEmpty() || !m_hooks.dataEmpty || m_hooks.dataEmpty(n->dataPath));
}

// Stops at the first node with data, or at level 1 whatever its data. For an empty page at level 3
// whose parent has entries the result is the parent; if the whole chain is empty it is the root. A
// result that is still empty therefore means that nothing on the way up holds data.
const kxNaviNode* InterviewSwitch::climb(const kxNaviNode* n) const
{
    while (n && empty(n) && level(n) > 1) {
        const kxNaviNode* up = parentOf(n);
        if (!up)
            break;
        n = up;
    }
    return n;
}

QString InterviewSwitch::currentPosition() const
{
    QString c = m_hooks.topDialogPath ? m_hooks.topDialogPath() : QString();
    // An open dialog takes precedence; the help page is asked only when there is none.
    if (c.isEmpty() && m_hooks.helpPagePath)
        c = m_hooks.helpPagePath();
    return c;
}

void InterviewSwitch::moveTo(QString position, bool& adjusted, const QString& listCheck)
{
    const kxNaviNode* start = node(position);
    const kxPath p(position);
    // Taken from the position as passed in, before the climb changes it. For example,
    // EA[M]\WK0000\WK0042 has three components and its first two are the expenses list of M, so no
    // dialog is opened for it at the end.
    const bool onList = start && p.count() == 3 && p.left(2) == kxPath(expensesList(personLetter(position)));
    const kxNaviNode* reached = climb(start);
    // The position moves only when the climb ended on an empty node. If an ancestor has data, the
    // page asked for is kept although it may be empty itself.
    if (reached && empty(reached)) {
        position = reached->path;
        adjusted = true;
    }
    const QString list = expensesList(personLetter(position));
    // With a listCheck the step into the list entry is taken only if the position still equals the
    // topic passed in, that is, neither shortening nor climbing has changed it. An empty listCheck
    // sets no such condition.
    const bool listAllowed = listCheck.isEmpty() || (samePath(listCheck, list) && samePath(position, listCheck));
    if (listAllowed && samePath(position, list)) {
        const kxNaviNode* listNode = node(position);
        if (listNode && !empty(listNode)) {
            // A list that holds data is not opened itself but its entry WK0042: EA[F]\WK0000
            // becomes EA[F]\WK0000\WK0042. Here adjusted tells whether that entry is unknown or
            // empty.
            position = kxPath(position).append(QStringLiteral("WK0042")).toString();
            const kxNaviNode* entry = node(position);
            adjusted = !entry || empty(entry);
        }
    }
    if (!onList && m_hooks.openDialog)
        m_hooks.openDialog(position);
}

bool InterviewSwitch::run(bool startDirect, bool fromFile)
{
    // The option is set by the pass that closed form entry. It is cleared as soon as it is seen,
    // so it affects one pass only, and that pass does not process pending events.
    bool settle = true;
    if (privateBool("PlanspielmodusSchaltenAusFormulareingabe")) {
        settle = false;
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("PlanspielmodusSchaltenAusFormulareingabe"),
                                                       sPrivate);
    }
    // A direct start changes no option; it only brings the interview view, the toolbar and the
    // action in line with the current state.
    if (startDirect) {
        if (settle && m_hooks.processEvents)
            m_hooks.processEvents();
        if (m_hooks.startLotseInterview)
            m_hooks.startLotseInterview();
        if (m_hooks.updateToolbar)
            m_hooks.updateToolbar();
        if (m_hooks.setInterviewActionChecked)
            m_hooks.setInterviewActionChecked(lotse());
        return lotse();
    }

    const bool wasOn = lotse();
    // Applies only when switching on. Both answers return true with the "Lotse" option unchanged:
    // yes closes form entry and posts the switch command, no merely refreshes the toolbar.
    if (!wasOn && m_hooks.formApplicationOpen && m_hooks.formApplicationOpen()) {
        if (askYes(QStringLiteral("Wenn Sie $TR(den fenkon) aktivieren, wird die Formularerfassung beendet. Möchten "
                                  "Sie trotzdem fortfahren?"))) {
            // The switch itself runs when 1412 arrives, after the form entry ended.
            if (m_hooks.postCommand)
                m_hooks.postCommand(viewcmd::PrintDialogState, -1);
            if (m_hooks.closeFormApplication)
                m_hooks.closeFormApplication();
            // Has to be set before the switch command is posted, since the pass started by that
            // command looks for it.
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("PlanspielmodusSchaltenAusFormulareingabe"),
                                                           sPrivate);
            if (m_hooks.postCommand)
                m_hooks.postCommand(cmd::InterviewSwitch, 0);
        } else if (m_hooks.updateToolbar) {
            m_hooks.updateToolbar();
        }
        return true;
    }

    QString current = currentPosition();
    // Switching off needs no start position. The empty remembered path also keeps complete() from
    // opening a dialog.
    if (wasOn) {
        if (m_hooks.ensureFilter)
            m_hooks.ensureFilter(false);
        return complete(wasOn, current, QString(), fromFile, false, settle);
    }

    // LotsePlan::setPosition writes the same option, so this is the page last opened through the
    // interview view, if there was one.
    QString remembered = kxOptionsGlobal::getOptionData(QStringLiteral("FallPilotData"), sFile).toQString();
    bool atStartL = inStartSet(remembered);
    const bool atStartC = inStartSet(current);
    const bool withoutQuestion = privateBool("switchLotseOhneFrage");
    // In this program variant, with the question turned off, the first question stands in for the
    // missing position and the normal routes below go on with it. In the other cases two start
    // positions lead straight to the first question without a choice.
    if (kxOptionsGlobal::isProg(QStringLiteral("*FK*")) && withoutQuestion) {
        if (atStartL && atStartC) {
            remembered = firstQuestion();
            atStartL = false;
        }
    } else if (atStartL && atStartC) {
        if (m_hooks.openDialog)
            m_hooks.openDialog(firstQuestion());
        return complete(wasOn, current, remembered, fromFile, false, settle);
    }

    bool adjusted = false;
    // The choice is skipped when there is nothing to choose: the open dialog is the remembered
    // one, none is open, or the question is turned off outside FENKO. The option
    // "switchLotseFromFile" rules this route out altogether.
    const bool direct = !privateBool("switchLotseFromFile")
                        && (samePath(current, remembered) || current.isEmpty()
                            || (withoutQuestion && !GlobalInst::instance().isFENKO()));
    if (direct) {
        // The position is not empty here. An empty current path is a start position, and together
        // with a remembered start position it was dealt with above.
        moveTo(current.isEmpty() ? remembered : current, adjusted);
        return complete(wasOn, current, remembered, fromFile, adjusted, settle);
    }

    // At most one of fromStart, continueLast and currentTopic is true, and they are tested in that
    // order below. These defaults hold for the yes/no question, which does not choose a route
    // itself.
    bool fromStart = atStartL;
    bool continueLast = !atStartL;
    bool currentTopic = false;
    bool go = false;
    bool inArea = false;
    // Pages of these areas have no topic the interview could begin with, so the user gets a plain
    // yes/no question instead of the selection.
    for (const QString& area : areasWithoutTopic())
        inArea = inArea || kxPath(current).startsWith(kxPath(area));
    if (inArea) {
        go = askYes(QStringLiteral("<p>Möchten Sie $TR(den fenkon) jetzt starten?</p><p>Die aktuelle Eingabemaske "
                                   "wird dabei verlassen.</p>"));
    } else if (withoutQuestion) {
        go = true;
        continueLast = true;
        fromStart = currentTopic = false;
    } else {
        using Choice = KltServices::SelectionMessage<int>;
        QVector<Choice::Button> buttons;
        // Buttons 1 and 2 exclude each other: with a remembered start position there is nothing to
        // continue, so starting from the beginning is offered in its place. Button 3 is offered in
        // both cases.
        if (atStartL)
            buttons << Choice::Button(1, QStringLiteral("ICON_INTERVIEWSTARTEN"), QSize(24, 24),
                                      macro(QStringLiteral("$TR(fenko) von vorne starten")),
                                      macro(QStringLiteral("$TR(fenko) einschalten und mit den Fragen zu Ihren "
                                                           "persönlichen Daten beginnen.")));
        else
            buttons << Choice::Button(2, QStringLiteral("ICON_INTERVIEWSTARTEN"), QSize(24, 24),
                                      macro(QStringLiteral("$TR(fenko) fortsetzen")),
                                      macro(QStringLiteral("$TR(fenko) einschalten und mit dem Thema fortsetzen, bei dem "
                                                           "Sie zuletzt $TR(den fenkon) ausgeschaltet haben.")));
        buttons << Choice::Button(3, QStringLiteral("ICON_INTERVIEWFORTSETZEN"), QSize(24, 24),
                                  macro(QStringLiteral("$TR(fenko) mit aktuellem Thema starten")),
                                  macro(QStringLiteral("$TR(fenko) einschalten und mit den Fragen zum Thema der "
                                                       "aktuellen Eingabemaske beginnen.")));
        const int value = Choice::select(nullptr, QStringLiteral("Frage"),
                                         macro(QStringLiteral("Wo möchten Sie $TR(den fenkon) starten?")), buttons,
                                         KLT::DialogButton::ButtonType(2), QString());
        // The value -1 means no selection; go stays false and the switch is abandoned.
        if (value != -1) {
            go = true;
            fromStart = value == 1;
            continueLast = value == 2;
            currentTopic = value == 3;
        }
    }
    if (!go)
        return abandon();

    if (fromStart) {
        current.clear();
        if (m_hooks.openDialog)
            m_hooks.openDialog(firstQuestion());
        // Opening can fail, for instance when the open dialog does not close, so the top dialog is
        // read back. Without the first question on top the interview is not switched on.
        const QString top = m_hooks.topDialogPath ? m_hooks.topDialogPath() : QString();
        if (top.isEmpty() || !samePath(top, firstQuestion()))
            return abandon();
        return complete(wasOn, current, remembered, fromFile, adjusted, settle);
    }
    if (continueLast) {
        // The pilot page is not opened from here; complete() is called with the position as it is.
        if (samePath(remembered, pilotPage()))
            return complete(wasOn, current, remembered, fromFile, adjusted, settle);
        const kxNaviNode* n = node(remembered);
        // When coming from a file, an entry with a variable data path is replaced by the page one
        // component above it, and the node is looked up again for the climb.
        if (fromFile && n && kxPath(n->dataPath).isVariableDataPath()) {
            const kxPath p(remembered);
            remembered = p.left(p.length() - 1).toString();
            n = node(remembered);
        }
        const kxNaviNode* reached = climb(n);
        if (reached && empty(reached)) {
            remembered = reached->path;
            adjusted = true;
        }
        if (m_hooks.openDialog)
            m_hooks.openDialog(remembered);
        current = currentPosition();
        // The same check as for the first question: if another page is still showing, the
        // interview stays off.
        if (!samePath(current, remembered))
            return abandon();
        return complete(wasOn, current, remembered, fromFile, adjusted, settle);
    }
    if (currentTopic) {
        const QString top = m_hooks.topDialogPath ? m_hooks.topDialogPath() : QString();
        if (!top.isEmpty()) {
            QString topic = top;
            QString question = m_hooks.currentQuestion ? m_hooks.currentQuestion(topic) : QString();
            // The dialog's own question is tried first, then the next one. A question of one
            // component or none is too coarse to start at, so the one after the dialog is taken
            // instead.
            if (question.isEmpty() && m_hooks.nextQuestion)
                question = m_hooks.nextQuestion(topic, 0);
            if (kxPath(question).count() <= 1 && m_hooks.nextQuestion)
                question = m_hooks.nextQuestion(topic, 1);
            // A dialog below its question remains the topic: with the question EA[M]\WK0000 the
            // dialog EA[M]\WK0000\WK0042 is kept. Otherwise the question replaces it.
            if (!kxPath(topic).startsWith(kxPath(question)))
                topic = question;
            kxPath position(topic);
            // Shortens the path until no component has a parenthesis: EA[M]\WK0000\ZMM0001(16)
            // becomes EA[M]\WK0000. The original topic goes along to moveTo, which then does not
            // jump to the list entry for a shortened path.
            while (containsGhosts(position))
                position.truncate(position.length() - 1);
            moveTo(position.toString(), adjusted, topic);
            return complete(wasOn, current, QString(), fromFile, adjusted, settle);
        }
        // Without an open dialog the topic can only come from the help page; without that either
        // there is nothing to start from.
        const QString help = m_hooks.helpPagePath ? m_hooks.helpPagePath() : QString();
        if (help.isEmpty())
            return abandon();
        const QString question = m_hooks.nextQuestion ? m_hooks.nextQuestion(help, 1) : QString();
        if (m_hooks.openDialog)
            m_hooks.openDialog(question);
        const kxNaviNode* n = node(question);
        if (!n || empty(n))
            adjusted = true;
        return complete(wasOn, current, QString(), fromFile, adjusted, settle);
    }
    return complete(wasOn, current, remembered, fromFile, adjusted, settle);
}

// Writes both options first, because the hooks and the lotse() calls after them depend on the new
// state. wasOn is the state before the switch, so the new value is its opposite. The result is the
// option as read after the view and the toolbar were updated.
bool InterviewSwitch::complete(bool wasOn, const QString& current, const QString& remembered, bool fromFile,
                               bool adjusted, bool settle)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(wasOn ? 0 : 1), QStringLiteral("Lotse"), QString());
    kxOptionsGlobal::updateOptionData(DatenTyp(wasOn ? 0 : 1), QStringLiteral("FallPilotAktiv"), sFile);
    if (m_hooks.historyAfterSwitch)
        m_hooks.historyAfterSwitch(wasOn);
    // Only switching off shows the hint, and not when the user was on the pilot page.
    if (wasOn && !samePath(current, pilotPage()) && m_hooks.showCloseHint)
        m_hooks.showCloseHint();
    if (m_hooks.setCommandActionChecked)
        m_hooks.setCommandActionChecked(!wasOn);
    if (settle && m_hooks.processEvents)
        m_hooks.processEvents();
    if (m_hooks.startLotseInterview)
        m_hooks.startLotseInterview();
    if (m_hooks.updateToolbar)
        m_hooks.updateToolbar();
    const bool on = lotse();
    if (m_hooks.setInterviewActionChecked)
        m_hooks.setInterviewActionChecked(on);
    // The remembered page is opened last, when the interview view is already running. This applies
    // only to a start from the pilot page or from a file; the other routes have opened their page
    // before.
    if (on && (samePath(current, pilotPage()) || fromFile) && !remembered.isEmpty() && m_hooks.openDialog)
        m_hooks.openDialog(remembered);
    const bool topOpen = m_hooks.topDialogPath && !m_hooks.topDialogPath().isEmpty();
    // Command 932 goes to the open dialog only if the position was adjusted and the current query
    // is of type 1. Both hooks are needed, otherwise the step is left out.
    if (adjusted && topOpen && on && m_hooks.currentQueryType && m_hooks.currentQueryType() == 1
        && m_hooks.commandToTopDialog)
        m_hooks.commandToTopDialog(932);
    return on;
}

// Resets "FallPilotAktiv" and the actions but does not touch "Lotse". It returns true, as the form
// entry route does, so a true result of run() alone does not say that the interview is on.
bool InterviewSwitch::abandon()
{
    kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("FallPilotAktiv"), sFile);
    if (m_hooks.updateToolbar)
        m_hooks.updateToolbar();
    if (m_hooks.setCommandActionChecked)
        m_hooks.setCommandActionChecked(false);
    if (m_hooks.setInterviewActionChecked)
        m_hooks.setInterviewActionChecked(lotse());
    return true;
}
