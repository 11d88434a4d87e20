/*
 * Puts questions to the user, from selections to login dialogs, through ask, so that a test's
 * script can answer in place of a person. The public functions describe what they want in a
 * Question and pass a lambda that shows the real dialog. ask gives the question to the newest
 * ScriptGuard, reports a failure in an unscripted unit test, and otherwise runs the lambda. A
 * guard queues Expectations and takes them strictly in order; answerFor turns the front one into
 * an Answer. Shared state is the guard list, the default failure handler and the stack of running
 * dialogs.
 */
#include "interaction.h"

#include "appcontext.h"
#include "dialogowner.h"

#include <platform/system/log.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cstdio>
#include <cstdlib>
#include <list>
#include <memory>

namespace KltServices {
namespace Interaction {

namespace Kind {
// Expectation::matches compares a kind as a whole, whereas title and text need only contain the
// expected fragment.
const QString Message = QStringLiteral("message");
const QString Selection = QStringLiteral("selection");
const QString FileOpen = QStringLiteral("file-open");
const QString FileOpenMany = QStringLiteral("file-open-many");
const QString FileSave = QStringLiteral("file-save");
const QString Folder = QStringLiteral("folder");
const QString Input = QStringLiteral("input");
const QString Login = QStringLiteral("login");
const QString Dialog = QStringLiteral("dialog");
const QString Print = QStringLiteral("print");
const QString Assert = QStringLiteral("assert");
const QString Window = QStringLiteral("window");
} // namespace Kind

namespace {

// The guards alive now, oldest first. ask uses the last, so an inner guard hides the outer one
// until it ends.
QList<ScriptGuard*>& guards()
{
    static QList<ScriptGuard*> list;
    return list;
}

FailureHandler& defaultHandler()
{
    static FailureHandler handler;
    return handler;
}

QString stripMnemonic(QString label)
{
    // Drops an "&" that no other "&" follows: "&Ja" becomes "Ja" and "A && B" becomes "A & B", so
    // scripts name buttons as the user reads them.
    label.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    return label;
}

} // namespace

QString Question::describe() const
{
    // The three-argument arg fills its places in one pass, so a "%1" inside a title or text is not
    // taken for a placeholder.
    QString s = QStringLiteral("%1 \"%2\": \"%3\"").arg(kind, title, text);
    if (!buttons.isEmpty())
        s += QStringLiteral(" [%1]").arg(buttons.join(QStringLiteral(" | ")));
    return s;
}

// A negative index means that no button was chosen: button(-1) is not accepted, button(0) is the
// first button and accepted.
Answer Answer::button(int index)
{
    Answer a;
    a.accepted = index >= 0;
    a.index = index;
    return a;
}

Answer Answer::text(const QString& value)
{
    Answer a;
    a.accepted = true;
    a.value = value;
    return a;
}

// ---- Expectation

Expectation::Expectation(const QString& kind)
    : m_kind(kind)
{
}

Expectation& Expectation::title(const QString& fragment)
{
    m_title = fragment;
    return *this;
}

Expectation& Expectation::text(const QString& fragment)
{
    m_text = fragment;
    return *this;
}

Expectation& Expectation::answer(const QString& buttonLabel)
{
    // The buttons are known only once the question is asked, so the label is kept here and
    // answerFor looks up its index.
    m_byLabel = true;
    m_label = buttonLabel;
    m_answer = Answer();
    return *this;
}

Expectation& Expectation::answerIndex(int index)
{
    m_byLabel = false;
    m_answer = Answer::button(index);
    return *this;
}

Expectation& Expectation::answerValue(const QString& value)
{
    m_byLabel = false;
    m_answer = Answer::text(value);
    return *this;
}

Expectation& Expectation::answerValues(const QStringList& values)
{
    m_byLabel = false;
    m_answer = Answer();
    // An empty list counts as cancelled. value repeats the first entry for askers that read a
    // single value.
    m_answer.accepted = !values.isEmpty();
    m_answer.values = values;
    m_answer.value = values.value(0);
    return *this;
}

Expectation& Expectation::answerLogin(const QString& user, const QString& password)
{
    m_byLabel = false;
    m_answer = Answer::text(user);
    m_answer.secret = password;
    return *this;
}

Expectation& Expectation::onDialog(std::function<int(QDialog*)> work)
{
    m_byLabel = false;
    // Outranks an answer set before or after it, as answerFor checks m_dialogWork first.
    m_dialogWork = std::move(work);
    return *this;
}

Expectation& Expectation::checkBox(bool checked)
{
    m_checkBox = checked ? 1 : 0;
    return *this;
}

Expectation& Expectation::cancel()
{
    m_byLabel = false;
    // The work must go too: answerFor would run it before it looks at m_answer.
    m_dialogWork = nullptr;
    m_answer = Answer::none();
    return *this;
}

bool Expectation::matches(const Question& q) const
{
    // An empty fragment sets no condition, so an expectation with a kind alone fits whatever title
    // and text come.
    return q.kind == m_kind && (m_title.isEmpty() || q.title.contains(m_title))
        && (m_text.isEmpty() || q.text.contains(m_text));
}

QString Expectation::describe() const
{
    QString s = m_kind;
    if (!m_title.isEmpty())
        s += QStringLiteral(" Titel \"%1\"").arg(m_title);
    if (!m_text.isEmpty())
        s += QStringLiteral(" Text \"%1\"").arg(m_text);
    return s;
}

// Resolves the scripted answer against the question; error receives why it
// cannot be given.
Answer answerFor(const Expectation& e, const Question& q, QString* error)
{
    // The lambda tries three ways in order: work on the dialog, a fixed answer, a button label.
    // Its early returns still reach the check box line below it.
    Answer a = [&]() -> Answer {
        if (e.m_dialogWork) {
            QDialog* dialog = qobject_cast<QDialog*>(q.widget.data());
            if (!dialog) {
                *error = QStringLiteral("Die Frage %1 hat keinen Dialog zum Bearbeiten.").arg(q.describe());
                return Answer::none();
            }
            const int result = e.m_dialogWork(dialog);
            Answer worked = Answer::button(result);
            // The work returns a dialog result, not a button. Answer::button accepts 0, but 0 is
            // QDialog::Rejected, so accepted is set anew.
            worked.accepted = result == QDialog::Accepted;
            return worked;
        }
        if (!e.m_byLabel) {
            // With three buttons, index 2 is the last valid one and 3 is an error. A question
            // without buttons, such as a dialog, skips the check because the index is a result
            // code there. -1 passes as a refusal.
            if (e.m_answer.index >= q.buttons.size() && !q.buttons.isEmpty()) {
                *error = QStringLiteral("Antwort %1 liegt außerhalb der Knöpfe von %2.").arg(e.m_answer.index).arg(q.describe());
                return Answer::none();
            }
            return e.m_answer;
        }
        for (int i = 0; i < q.buttons.size(); ++i)
            if (stripMnemonic(q.buttons[i]) == e.m_label)
                return Answer::button(i);
        *error = QStringLiteral("Knopf \"%1\" gibt es nicht in %2.").arg(e.m_label, q.describe());
        return Answer::none();
    }();
    a.checkBox = e.m_checkBox;
    return a;
}

// ---- ScriptGuard

struct ScriptGuard::Private {
    FailureHandler handler;
    // A std::list keeps references to its elements valid while it grows; expect hands such
    // references out.
    std::list<Expectation> expected;
    QList<Question> asked;
    QStringList failures;
};

ScriptGuard::ScriptGuard(FailureHandler onFailure)
    : d(new Private)
{
    d->handler = std::move(onFailure);
    guards().append(this);
}

ScriptGuard::~ScriptGuard()
{
    // Reports the expectations still open. After that removeAll takes the guard out wherever it
    // stands in the list.
    verify();
    guards().removeAll(this);
}

// The reference lasts until take removes the expectation or verify clears the list, so finish the
// chained setters before the question is asked.
Expectation& ScriptGuard::expect(const QString& kind)
{
    d->expected.emplace_back(kind);
    return d->expected.back();
}

QList<Question> ScriptGuard::asked() const { return d->asked; }
int ScriptGuard::pending() const { return int(d->expected.size()); }
QStringList ScriptGuard::failures() const { return d->failures; }

bool ScriptGuard::verify()
{
    for (const Expectation& e : d->expected)
        fail(QStringLiteral("Erwartete Frage wurde nicht gestellt: %1").arg(e.describe()));
    // Cleared so that the destructor's own verify does not report the same ones again. failures
    // stays, so the result remains false.
    d->expected.clear();
    return d->failures.isEmpty();
}

void ScriptGuard::fail(const QString& message)
{
    d->failures << message;
    kx_logError(message);
    // The guard's own handler replaces the default one; without either, reportFailure ends the
    // program.
    if (d->handler)
        d->handler(message);
    else
        reportFailure(message);
}

Answer ScriptGuard::take(const Question& q)
{
    d->asked << q;
    // Only the front expectation is compared. On a mismatch it stays queued, so verify may report
    // it as well, and the asker gets a refusal.
    if (d->expected.empty() || !d->expected.front().matches(q)) {
        QString message = QStringLiteral("Unerwartete Frage: %1").arg(q.describe());
        if (!d->expected.empty())
            message += QStringLiteral(" (erwartet: %1)").arg(d->expected.front().describe());
        fail(message);
        return Answer::none();
    }
    // Copied and removed before it is answered: work on a dialog may raise further questions,
    // which come back here and must meet the next expectation.
    const Expectation e = d->expected.front();
    d->expected.pop_front();
    QString error;
    const Answer a = answerFor(e, q, &error);
    if (!error.isEmpty())
        fail(error);
    return a;
}

void setDefaultFailureHandler(FailureHandler handler) { defaultHandler() = std::move(handler); }

void reportFailure(const QString& message)
{
    // With a default handler the program goes on and the asker gets a refusal; without one it
    // prints the message and aborts.
    if (defaultHandler()) {
        defaultHandler()(message);
        return;
    }
    std::fprintf(stderr, "Interaktion: %s\n", message.toLocal8Bit().constData());
    std::abort();
}

bool isScripted() { return !guards().isEmpty(); }

bool isUnitTestRun() { return QStandardPaths::isTestModeEnabled(); }

Answer ask(const Question& q, const std::function<Answer()>& showReal)
{
    if (!guards().isEmpty())
        return guards().last()->take(q);
    AppContext& ctx = AppContext::instance();
    // A real dialog would leave an unattended test waiting, so the question is reported instead.
    // In test mode or a terminal application the call goes on to showReal, which must cope without
    // a user; the lambdas here check noDialogs for that.
    if (isUnitTestRun() && !ctx.isTestMode() && !ctx.isTerminalApplication()) {
        const QString message = QStringLiteral("Frage ohne Skript im Test: %1").arg(q.describe());
        kx_logError(message);
        reportFailure(message);
        return Answer::none();
    }
    return showReal ? showReal() : Answer::none();
}

// ---- the platform's questions

Answer askSelectionAnswer(QWidget* parent, const QString& title, const QString& text,
                          const QStringList& choiceTitles, const std::function<int()>& showReal)
{
    Question q;
    q.kind = Kind::Selection;
    q.title = title;
    q.text = text;
    q.buttons = choiceTitles;
    q.widget = parent;
    // showReal gives the chosen index. Without it, -1 becomes an answer that is not accepted.
    return ask(q, [&] { return Answer::button(showReal ? showReal() : -1); });
}

int askSelection(QWidget* parent, const QString& title, const QString& text, const QStringList& choiceTitles,
                 const std::function<int()>& showReal)
{
    const Answer a = askSelectionAnswer(parent, title, text, choiceTitles, showReal);
    return a.accepted ? a.index : -1;
}

namespace {

// File dialogs of a test-mode or terminal run have nobody to answer them.
bool noDialogs()
{
    AppContext& ctx = AppContext::instance();
    return ctx.isTestMode() || ctx.isTerminalApplication();
}

Answer fileQuestion(const QString& kind, QWidget* parent, const QString& caption, const QString& proposal,
                    const QString& filter, const std::function<Answer()>& real)
{
    Question q;
    q.kind = kind;
    q.title = caption;
    q.proposal = proposal;
    q.filter = filter;
    q.widget = parent;
    // The mode check sits inside the lambda, so a script is offered the question first, even in
    // test mode or a terminal application.
    return ask(q, [&] { return noDialogs() ? Answer::none() : real(); });
}

} // namespace

QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    const Answer a = fileQuestion(Kind::FileOpen, parent, caption, dir, filter, [&] {
        const QString f = QFileDialog::getOpenFileName(DialogHelper::parentOr(parent), caption, dir, filter);
        return f.isEmpty() ? Answer::none() : Answer::text(f);
    });
    return a.accepted ? a.value : QString();
}

QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir, const QString& filter)
{
    const Answer a = fileQuestion(Kind::FileOpenMany, parent, caption, dir, filter, [&] {
        Answer r;
        r.values = QFileDialog::getOpenFileNames(DialogHelper::parentOr(parent), caption, dir, filter);
        r.accepted = !r.values.isEmpty();
        return r;
    });
    if (!a.accepted)
        return {};
    // answerValue fills value and no list; that single path becomes a list of one.
    return a.values.isEmpty() && !a.value.isEmpty() ? QStringList{a.value} : a.values;
}

QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposal, const QString& filter)
{
    const Answer a = fileQuestion(Kind::FileSave, parent, caption, proposal, filter, [&] {
        const QString f = QFileDialog::getSaveFileName(DialogHelper::parentOr(parent), caption, proposal, filter);
        return f.isEmpty() ? Answer::none() : Answer::text(f);
    });
    return a.accepted ? a.value : QString();
}

QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir)
{
    const Answer a = fileQuestion(Kind::Folder, parent, caption, dir, QString(), [&] {
        const QString f = QFileDialog::getExistingDirectory(DialogHelper::parentOr(parent), caption, dir);
        return f.isEmpty() ? Answer::none() : Answer::text(f);
    });
    return a.accepted ? a.value : QString();
}

// Sets the label text first, since the loop must find the label that shows it. Plain text keeps
// tags in a name from being read as markup.
static void fitInputDialog(QInputDialog& dialog, const QString& title, const QString& label)
{
    dialog.setWindowTitle(title);
    // The label is the field's buddy: an "&" of a name would become a mnemonic.
    dialog.setLabelText(QString(label).replace(QLatin1Char('&'), QStringLiteral("&&")));
    // A long text wraps, so the dialog fits a small screen.
    for (QLabel* l : dialog.findChildren<QLabel*>()) {
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        l->setMaximumWidth(560);
    }
}

QString getText(QWidget* parent, const QString& title, const QString& label, const QString& proposal, bool* ok)
{
    Question q;
    q.kind = Kind::Input;
    q.title = title;
    q.text = label;
    q.proposal = proposal;
    q.widget = parent;
    const Answer a = ask(q, [&] {
        if (noDialogs())
            return Answer::none();
        QInputDialog d(DialogHelper::parentOr(parent));
        fitInputDialog(d, title, label);
        d.setInputMode(QInputDialog::TextInput);
        d.setTextValue(proposal);
        return d.exec() == QDialog::Accepted ? Answer::text(d.textValue()) : Answer::none();
    });
    // ok may be null. It alone tells an accepted empty text from a cancel, as both return an empty
    // string.
    if (ok)
        *ok = a.accepted;
    return a.accepted ? a.value : QString();
}

QString getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int current,
                bool* ok)
{
    Question q;
    q.kind = Kind::Input;
    q.title = title;
    q.text = label;
    q.buttons = items;
    // An index outside the list gives an empty proposal.
    q.proposal = items.value(current);
    q.widget = parent;
    const Answer a = ask(q, [&] {
        if (noDialogs())
            return Answer::none();
        QInputDialog d(DialogHelper::parentOr(parent));
        fitInputDialog(d, title, label);
        d.setComboBoxItems(items);
        d.setComboBoxEditable(false);
        d.setTextValue(items.value(current));
        return d.exec() == QDialog::Accepted ? Answer::text(d.textValue()) : Answer::none();
    });
    // Only one of the offered items is an answer.
    const bool taken = a.accepted && items.contains(a.value);
    // The check reads the value, so a script picks an item with answerValue. A text that is not in
    // the list leaves ok false and returns an empty string.
    if (ok)
        *ok = taken;
    return taken ? a.value : QString();
}

double getDouble(QWidget* parent, const QString& title, const QString& label, double value, double minimum,
                 double maximum, int decimals, bool* ok)
{
    // Writes the number with a decimal comma, 2.5 with two decimals as "2,50", which the German
    // locale reads back below. Real and scripted answers thus take the same path.
    const auto text = [&](double v) { return QString::number(v, 'f', decimals).replace(QLatin1Char('.'), QLatin1Char(',')); };
    Question q;
    q.kind = Kind::Input;
    q.title = title;
    q.text = label;
    q.proposal = text(value);
    q.widget = parent;
    const Answer a = ask(q, [&] {
        if (noDialogs())
            return Answer::none();
        QInputDialog d(DialogHelper::parentOr(parent));
        fitInputDialog(d, title, label);
        d.setInputMode(QInputDialog::DoubleInput);
        d.setDoubleRange(minimum, maximum);
        d.setDoubleDecimals(decimals);
        d.setDoubleValue(value);
        return d.exec() == QDialog::Accepted ? Answer::text(text(d.doubleValue())) : Answer::none();
    });
    // A scripted answer is read like the field reads it and held to the limits.
    bool read = false;
    const double d = QLocale(QLocale::German).toDouble(a.value, &read);
    // With limits 0 and 10, "2,50" is taken as 2.5, while "12" or a text that is no number leaves
    // ok false and returns the caller's value.
    const bool taken = a.accepted && read && d >= minimum && d <= maximum;
    if (ok)
        *ok = taken;
    return taken ? d : value;
}

// Builds the dialog without running it. With a null parent the caller has to delete it.
QDialog* makeLoginDialog(QWidget* parent, const QString& title, const QString& text, const QString& user,
                         const QString& userLabel, const QString& secretLabel, bool userEditable,
                         const QString& okText)
{
    auto* dlg = new QDialog(parent);
    dlg->setWindowTitle(title);
    auto* layout = new QVBoxLayout(dlg);
    if (!text.isEmpty()) {
        // A long text wraps: the dialog stays within any screen.
        auto* label = new QLabel(text, dlg);
        label->setWordWrap(true);
        label->setMinimumWidth(360);
        label->setMaximumWidth(520);
        layout->addWidget(label);
    }
    auto* form = new QFormLayout;
    auto* userEdit = new QLineEdit(user, dlg);
    // askSecret finds both fields again by their object names, so a change of name has to be made
    // there too.
    userEdit->setObjectName(QStringLiteral("loginUser"));
    userEdit->setReadOnly(!userEditable);
    // Tab and clicks pass over a name that is only shown, leaving the secret's field for input.
    if (!userEditable)
        userEdit->setFocusPolicy(Qt::NoFocus);
    auto* passEdit = new QLineEdit(dlg);
    passEdit->setObjectName(QStringLiteral("loginPassword"));
    passEdit->setEchoMode(QLineEdit::Password);
    form->addRow(userLabel, userEdit);
    form->addRow(secretLabel, passEdit);
    layout->addLayout(form);
    auto* box = new QDialogButtonBox(dlg);
    box->addButton(okText, QDialogButtonBox::AcceptRole);
    box->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    layout->addWidget(box);
    if (!userEditable)
        passEdit->setFocus();
    return dlg;
}

namespace {
// A masked secret under a name: the user's name (editable) or the
// certificate's (shown only).
bool askSecret(QWidget* parent, const QString& title, const QString& text, QString& user, QString& secret,
               const QString& userLabel, const QString& secretLabel, bool userEditable, const QString& okText)
{
    Question q;
    q.kind = Kind::Login;
    q.title = title;
    q.text = text;
    q.proposal = user; // the name only; the secret is never part of a question
    q.widget = parent;
    const Answer a = ask(q, [&] {
        if (noDialogs())
            return Answer::none();
        // Held by a unique_ptr, as a parent would otherwise keep the dialog until its own end.
        std::unique_ptr<QDialog> made(makeLoginDialog(DialogHelper::parentOr(parent), title, text, user, userLabel,
                                                         secretLabel, userEditable, okText));
        QDialog& dlg = *made;
        auto* userEdit = dlg.findChild<QLineEdit*>(QStringLiteral("loginUser"));
        auto* passEdit = dlg.findChild<QLineEdit*>(QStringLiteral("loginPassword"));
        if (dlg.exec() != QDialog::Accepted)
            return Answer::none();
        Answer r = Answer::text(userEdit->text());
        r.secret = passEdit->text();
        // Empties the field once its text is in the answer; the dialog lives on until the lambda
        // returns.
        passEdit->clear();
        return r;
    });
    // Both references are written after acceptance only; a cancel leaves the caller's strings as
    // they were.
    if (!a.accepted)
        return false;
    if (userEditable)
        user = a.value;
    secret = a.secret;
    return true;
}
} // namespace

bool getLogin(QWidget* parent, const QString& title, const QString& text, QString& user, QString& password)
{
    return askSecret(parent, title, text, user, password, QStringLiteral("Benutzername:"), QStringLiteral("Passwort:"),
                     true, QStringLiteral("Anmelden"));
}

bool getPin(QWidget* parent, const QString& title, const QString& text, const QString& certificate, QString& pin)
{
    // askSecret takes the name by reference, which a const certificate cannot be bound to. As the
    // name is not editable, nothing is written back.
    QString name = certificate;
    return askSecret(parent, title, text, name, pin, QStringLiteral("Zertifikat:"), QStringLiteral("PIN:"), false,
                     QStringLiteral("OK"));
}

namespace {
// Innermost last. An entry turns null if its dialog is destroyed while execDialog still runs, so
// runningDialog skips null entries.
QList<QPointer<QDialog>>& runningDialogs()
{
    static QList<QPointer<QDialog>> running;
    return running;
}
} // namespace

QDialog* runningDialog()
{
    QList<QPointer<QDialog>>& running = runningDialogs();
    for (int i = running.size() - 1; i >= 0; --i)
        if (running.at(i))
            return running.at(i).data();
    return nullptr;
}

QWidget* ownerForNewWindow(QWidget* fallback)
{
    // Asked before Qt: a dialog worked by a script need not be shown, and activeModalWidget would
    // not know it.
    if (QDialog* dialog = runningDialog())
        return dialog;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return fallback;
}

int execDialog(QDialog* dialog, const QString& kind)
{
    if (!dialog)
        return QDialog::Rejected;
    // Entered before ask, so that a script's work and the dialog's own code find it through
    // runningDialog.
    runningDialogs().append(QPointer<QDialog>(dialog));
    struct Pop {
        // Runs on leaving execDialog, also when an exception passes. Calls nest, so the last entry
        // is this call's own.
        ~Pop() { runningDialogs().removeLast(); }
    } pop;
    Question q;
    q.kind = kind;
    q.title = dialog->windowTitle();
    q.widget = dialog;
    const Answer a = ask(q, [&] {
        if (noDialogs())
            return Answer::none();
        const int r = dialog->exec();
        Answer res = Answer::button(r);
        // A dialog may end with its own code: done(5) gives index 5 with accepted false, and
        // execDialog returns 5.
        res.accepted = r == QDialog::Accepted;
        return res;
    });
    // The index is the dialog's result code, so a scripted 0 is Rejected and 1 is Accepted. With a
    // negative index the accepted flag decides.
    if (a.index >= 0)
        return a.index;
    return a.accepted ? QDialog::Accepted : QDialog::Rejected;
}

bool showWindow(QDialog* window)
{
    if (!window)
        return false;
    Question q;
    q.kind = Kind::Window;
    q.title = window->windowTitle();
    q.widget = window;
    // Becomes true only where the window is really shown. The answer of ask is not used, so under
    // a script the result is false.
    bool shown = false;
    ask(q, [&] {
        if (noDialogs())
            return Answer::none();
        // show alone would leave a minimized window minimized.
        if (window->isMinimized())
            window->showNormal();
        else
            window->show();
        window->raise();
        shown = true;
        return Answer::button(QDialog::Accepted);
    });
    return shown;
}

} // namespace Interaction
} // namespace KltServices
