#pragma once
// Small seams to the desktop: keyboard modifiers, screen geometry, opening a
// URL or file with the desktop, starting another program. A test sets the
// answers and reads the calls back through a Desktop::Recorder.
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QWidget;

namespace KltServices {
namespace Desktop {

Qt::KeyboardModifiers keyboardModifiers();
// The available geometry of the screen that shows widget (the primary screen
// without one).
QRect screenGeometry(const QWidget* widget = nullptr);
// Opens a URL or a local file with the desktop's application for it. In a
// unit-test run without a recorder nothing is opened and false answered.
bool openUrl(const QUrl& url);
bool openFile(const QString& path);
// Starts a program detached, with its arguments as a list (never through a
// shell). pid receives the process id.
bool startProgram(const QString& program, const QStringList& arguments = QStringList(),
                  const QString& workingDirectory = QString(), qint64* pid = nullptr);

struct StartedProgram {
    QString program;
    QStringList arguments;
    QString workingDirectory;
};

// While it lives, the seams answer from it and record the calls.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void setKeyboardModifiers(Qt::KeyboardModifiers m) { modifiers = m; }
    void setScreenGeometry(const QRect& r) { screen = r; }
    void setOpenResult(bool ok) { openResult = ok; }
    // Plays the desktop's application for an opened URL (a browser a test
    // drives); its answer is openUrl's.
    void setOnOpen(std::function<bool(const QUrl&)> work) { m_onOpen = std::move(work); }
    void setStartResult(bool ok) { startResult = ok; }

    QList<QUrl> openedUrls() const { return opened; }
    QList<StartedProgram> startedPrograms() const { return started; }

    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QRect screen = QRect(0, 0, 1920, 1080);
    bool openResult = true;
    bool startResult = true;
    std::function<bool(const QUrl&)> m_onOpen;
    QList<QUrl> opened;
    QList<StartedProgram> started;

private:
    Recorder* m_previous;
};

} // namespace Desktop
} // namespace KltServices
