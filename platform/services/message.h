#pragma once
// The platform's short messages. Each one is a question through the
// interaction seam (kind "message", buttons = their German labels), shown as
// a modal message box in normal runs. Title and text pass the macro
// replacement. In the program's test run and in terminal applications no box
// is shown: the line goes to the log and the default button answers.
#include <platform/services/dialogbutton.h>

#include <QHash>
#include <QString>

class QWidget;

namespace KltServices {

enum class MessageIcon { None, Information, Warning, Critical, Question };

// Shows one message and answers the pressed button (a DialogButton value).
// Closing the box answers its way out: Cancel, else No, else the only button.
// checkBoxText adds a check box whose state checked reads and receives.
unsigned int showMessage(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                         unsigned int buttons, unsigned int defaultButton, const QString& kind = QString(),
                         const QString& checkBoxText = QString(), bool* checked = nullptr,
                         const QHash<unsigned int, QString>* labels = nullptr);

class Message {
public:
    // A message with buttons (DialogButton flags); answers the pressed one.
    static int message(QWidget* parent, const QString& title, const QString& text,
                       unsigned int buttons = KLT::DialogButton::Ok, unsigned int defaultButton = KLT::DialogButton::Ok);
    // "Ja" / "Nein": answers Yes (8) or No (16).
    static int yesNoQuestion(QWidget* parent, const QString& title, const QString& text,
                             unsigned int defaultButton = KLT::DialogButton::Yes);
    // "Speichern" / "Nicht speichern" / "Abbrechen": Save (0x100), Discard or Cancel (2).
    static int saveQuestion(QWidget* parent, const QString& title, const QString& text,
                            unsigned int defaultButton = KLT::DialogButton::Save);
    // "Ersetzen" / "Abbrechen": Replace (0x400) or Cancel (2).
    static int replaceQuestion(QWidget* parent, const QString& title, const QString& text,
                               unsigned int defaultButton = KLT::DialogButton::Cancel);

    // A message built step by step, for a check box or own button labels.
    Message(QWidget* parent, const QString& title, const QString& text,
            unsigned int buttons = KLT::DialogButton::Ok, unsigned int defaultButton = KLT::DialogButton::Ok);
    void setCheckbox(const QString& text, bool checked = false);
    void setButtonText(unsigned int button, const QString& text);
    void setIcon(MessageIcon icon) { m_icon = icon; }
    int exec();
    bool isChecked() const { return m_checked; }
    int pressedButton() const { return int(m_pressed); }

private:
    QWidget* m_parent;
    QString m_title, m_text, m_checkText;
    unsigned int m_buttons, m_default;
    MessageIcon m_icon = MessageIcon::Information;
    bool m_checked = false;
    unsigned int m_pressed = 0;
    QHash<unsigned int, QString> m_labels;
};

} // namespace KltServices

// Windows-style message flags of kxError and kxWarning: the low digit picks
// the buttons, the icon bits the symbol; other bits (such as 0x2000) have no
// effect here.
namespace kxMessageFlags {
constexpr unsigned int Ok = 0x0;
constexpr unsigned int OkCancel = 0x1;
constexpr unsigned int AbortRetryIgnore = 0x2;
constexpr unsigned int YesNoCancel = 0x3;
constexpr unsigned int YesNo = 0x4;
constexpr unsigned int RetryCancel = 0x5;
constexpr unsigned int IconError = 0x10;
constexpr unsigned int IconQuestion = 0x20;
constexpr unsigned int IconWarning = 0x30;
constexpr unsigned int IconInformation = 0x40;
} // namespace kxMessageFlags

// The framework's message box: shown modally by the constructor; the answer
// is read afterwards. The flag argument also writes the message to the log.
class kxError {
public:
    kxError(QWidget* parent, const QString& text, bool log = false, const QString& title = QStringLiteral("Fehler"),
            unsigned int flags = kxMessageFlags::Ok);
    virtual ~kxError();

    bool isYes() const { return m_answer == KLT::DialogButton::Yes; }
    bool isNo() const { return m_answer == KLT::DialogButton::No; }
    bool isCancel() const { return m_answer == KLT::DialogButton::Cancel; }
    bool isOk() const { return m_answer == KLT::DialogButton::Ok; }
    unsigned int answer() const { return m_answer; }

protected:
    kxError(QWidget* parent, const QString& text, bool log, const QString& title, unsigned int flags,
            KltServices::MessageIcon defaultIcon);

private:
    unsigned int m_answer = 0;
};

class kxWarning : public kxError {
public:
    kxWarning(QWidget* parent, const QString& text, bool log = false, const QString& title = QStringLiteral("Achtung"),
              unsigned int flags = kxMessageFlags::Ok);
};

// The short message boxes (parent, text, log flag, title), shown by the
// constructor with one "OK" button.
class kltMessageBase {
public:
    virtual ~kltMessageBase();
    unsigned int answer() const { return m_answer; }
    bool isOk() const { return m_answer == KLT::DialogButton::Ok; }
    bool isYes() const { return m_answer == KLT::DialogButton::Yes; }
    bool isNo() const { return m_answer == KLT::DialogButton::No; }
    bool isCancel() const { return m_answer == KLT::DialogButton::Cancel; }

protected:
    kltMessageBase(QWidget* parent, const QString& text, bool log, const QString& title, KltServices::MessageIcon icon,
                   unsigned int buttons, unsigned int defaultButton);

private:
    unsigned int m_answer = 0;
};

class kltMessageHinweis : public kltMessageBase {
public:
    kltMessageHinweis(QWidget* parent, const QString& text, bool log = false,
                      const QString& title = QStringLiteral("Hinweis"));
};

class kltMessageError : public kltMessageBase {
public:
    kltMessageError(QWidget* parent, const QString& text, bool log = false,
                    const QString& title = QStringLiteral("Fehler"));
};

class kltMessageWarnung : public kltMessageBase {
public:
    kltMessageWarnung(QWidget* parent, const QString& text, bool log = false,
                      const QString& title = QStringLiteral("Achtung"));
};

// A question; the buttons are DialogButton flags ("Ja" / "Nein" unless given).
class kltMessageQuestion : public kltMessageBase {
public:
    kltMessageQuestion(QWidget* parent, const QString& text, bool log = false,
                       const QString& title = QStringLiteral("Frage"),
                       unsigned int buttons = KLT::DialogButton::Yes | KLT::DialogButton::No,
                       unsigned int defaultButton = KLT::DialogButton::Yes);
};

// The notice (parent, text, title), shown by the constructor.
class Hinweis : public kltMessageBase {
public:
    Hinweis(QWidget* parent, const QString& text, const QString& title = QStringLiteral("Hinweis"));
};

namespace KLT {
namespace global {

// Tells the user the operating system's last error (errno) in an error
// message; without an error only a log line is written.
void ShowLastError(QWidget* parent = nullptr);

} // namespace global
} // namespace KLT
