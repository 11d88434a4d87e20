#pragma once
// The interaction seam: every question to the user goes through here.
//
// In a normal run each question shows its real dialog. A test installs a
// ScriptGuard with the questions it expects, in order: the seam records each
// question (kind, title, text, buttons), answers it from the script and
// reports every question the script did not expect, and every expected one
// that was never asked, to the guard's failure handler. In a unit-test run
// (QStandardPaths test mode) a question without a script is reported too, so
// a forgotten script fails instead of blocking on a modal dialog.
//
// The program's own test-run mode (AppContext::isTestMode) is a different
// thing: the dialogs then decide themselves not to show; a script still takes
// precedence over it.
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QDialog;

namespace KltServices {
namespace Interaction {

// Kinds of questions.
namespace Kind {
extern const QString Message;     // message boxes; buttons = their German labels
extern const QString Selection;   // choice dialog; buttons = choice titles
extern const QString FileOpen;    // one file to open
extern const QString FileOpenMany;
extern const QString FileSave;
extern const QString Folder;
extern const QString Input;       // one line of text
extern const QString Login;       // user name and password
extern const QString Dialog;      // a modal dialog or wizard run with exec()
extern const QString Print;       // a print dialog
extern const QString Assert;      // a developer's assertion message
extern const QString Window;      // a window shown without a modal loop (previews)
} // namespace Kind

struct Question {
    QString kind;
    QString title;
    QString text;
    QStringList buttons; // button labels or choice titles, in order
    QString proposal;    // proposed file, folder or input text
    QString filter;      // file filter of file dialogs
    QPointer<QWidget> widget; // the dialog of kinds Dialog and Print
    QString describe() const; // kind, title and text for failure reports
};

struct Answer {
    bool accepted = false; // false: closed, cancelled, no choice
    int index = -1;        // chosen button or choice, -1 for none
    QString value;         // file, folder, input text or user name
    QStringList values;    // files of FileOpenMany
    QString secret;        // password of a login; never recorded anywhere
    int checkBox = -1;     // a selection's check box: -1 untouched, 0 cleared, 1 checked

    static Answer none() { return Answer(); }
    static Answer button(int index);
    static Answer text(const QString& value);
};

using FailureHandler = std::function<void(const QString& message)>;

// One expected question. Title and text match when they contain the given
// fragment; kind always has to match.
class Expectation {
public:
    explicit Expectation(const QString& kind);
    Expectation& title(const QString& fragment);
    Expectation& text(const QString& fragment);
    // Press the button (or take the choice) with this label.
    Expectation& answer(const QString& buttonLabel);
    Expectation& answerIndex(int index);
    // Accept with a value: a file or folder path, an input text.
    Expectation& answerValue(const QString& value);
    Expectation& answerValues(const QStringList& values);
    Expectation& answerLogin(const QString& user, const QString& password);
    // A dialog of kind Dialog or Print: the function works the real dialog
    // (fills fields, ...) and answers its exec result; it is not shown.
    Expectation& onDialog(std::function<int(QDialog*)> work);
    // Close without an answer (cancel, no choice).
    Expectation& cancel();
    // A selection's check box ("do not offer again") as the user leaves it.
    Expectation& checkBox(bool checked);

    bool matches(const Question& q) const;
    QString describe() const;

private:
    friend Answer answerFor(const Expectation&, const Question&, QString*);
    QString m_kind, m_title, m_text;
    QString m_label;
    int m_index = -1;
    bool m_byLabel = false;
    int m_checkBox = -1;
    Answer m_answer;
    std::function<int(QDialog*)> m_dialogWork;
};

// Installs a script for its scope; guards nest, the innermost answers.
class ScriptGuard {
public:
    // Without a handler, the default handler (setDefaultFailureHandler) is used.
    explicit ScriptGuard(FailureHandler onFailure = FailureHandler());
    ~ScriptGuard(); // reports expectations left over, then uninstalls
    ScriptGuard(const ScriptGuard&) = delete;
    ScriptGuard& operator=(const ScriptGuard&) = delete;

    Expectation& expect(const QString& kind);
    QList<Question> asked() const;
    int pending() const;
    QStringList failures() const;
    // Reports expectations not yet consumed now (they are dropped); true when
    // nothing failed so far.
    bool verify();

    // Used by the seam.
    Answer take(const Question& q);
    void fail(const QString& message);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The handler that guards without their own use and that reports questions
// asked in a unit-test run without a script. The test support sets it to fail
// the running test; while none is set, a failure ends the process with the
// message, so it can never pass unseen.
void setDefaultFailureHandler(FailureHandler handler);
void reportFailure(const QString& message);

bool isScripted();
// Whether this is a unit-test run (the seam's strict mode).
bool isUnitTestRun();

// Asks a question: the script's answer while a script is active, otherwise
// the real dialog through showReal. In a unit-test run without a script the
// question is reported and answered with none, unless the program's own test
// mode keeps the dialog from showing anyway.
Answer ask(const Question& q, const std::function<Answer()>& showReal);

// ---- the questions of the platform's dialogs

// The choice dialog: the chosen choice's index, -1 for no choice. showReal
// runs the real dialog and answers the same way.
int askSelection(QWidget* parent, const QString& title, const QString& text,
                 const QStringList& choiceTitles, const std::function<int()>& showReal);
// The same with the whole answer (the scripted check box included).
Answer askSelectionAnswer(QWidget* parent, const QString& title, const QString& text,
                          const QStringList& choiceTitles, const std::function<int()>& showReal);

// File and folder dialogs: an empty answer means cancelled.
QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir = QString(),
                        const QString& filter = QString());
QStringList getOpenFileNames(QWidget* parent, const QString& caption, const QString& dir = QString(),
                             const QString& filter = QString());
QString getSaveFileName(QWidget* parent, const QString& caption, const QString& proposal = QString(),
                        const QString& filter = QString());
QString getExistingDirectory(QWidget* parent, const QString& caption, const QString& dir = QString());

// One line of input; ok tells an accepted empty text from a cancel.
QString getText(QWidget* parent, const QString& title, const QString& label,
                const QString& proposal = QString(), bool* ok = nullptr);

// One of the items, not editable (kind Input, the items as buttons, the
// current one as proposal); empty when cancelled.
QString getItem(QWidget* parent, const QString& title, const QString& label, const QStringList& items, int current = 0,
                bool* ok = nullptr);
// An amount between minimum and maximum with the given decimals (kind
// Input, the proposal as text with a decimal comma); ok false when cancelled.
double getDouble(QWidget* parent, const QString& title, const QString& label, double value, double minimum,
                 double maximum, int decimals, bool* ok);
// User name and password. The password is asked in a masked field and never
// recorded. False when cancelled.
bool getLogin(QWidget* parent, const QString& title, const QString& text, QString& user, QString& password);
// The dialog getLogin shows: its text wrapped (the dialog fits any screen),
// the fields "loginUser" and "loginPassword", "Anmelden" and "Abbrechen".
QDialog* makeLoginDialog(QWidget* parent, const QString& title, const QString& text, const QString& user,
                         const QString& userLabel = QStringLiteral("Benutzername:"),
                         const QString& secretLabel = QStringLiteral("Passwort:"), bool userEditable = true,
                         const QString& okText = QStringLiteral("Anmelden"));
// The PIN of a certificate (kind Login, the certificate's name as the user):
// the certificate is named, the PIN asked in a masked field and never
// recorded. False when cancelled.
bool getPin(QWidget* parent, const QString& title, const QString& text, const QString& certificate, QString& pin);

// Runs a modal dialog or wizard (exec) through the seam; answers its result.
int execDialog(QDialog* dialog, const QString& kind = Kind::Dialog);

// Shows a window without a modal loop (kind Window) and returns at once. A
// script works the window instead (onDialog); it is then not shown. In the
// program's test mode and in a terminal application it is not shown either.
// Answers whether the window was shown.
bool showWindow(QDialog* window);

} // namespace Interaction
} // namespace KltServices
