/*
 * Answers for the keyboard and screen and hands URLs and programs to the system, unless a Recorder
 * is alive. g_recorder is the shared switch: the functions look at it first and, while it is set,
 * answer from its fields instead of reaching the desktop. openFile goes through openUrl, so it is
 * recorded as a URL.
 */
#include "desktop.h"

#include "interaction.h"

#include <platform/system/log.h>

#include <QDesktopServices>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace KltServices {
namespace Desktop {

namespace {
Recorder* g_recorder = nullptr;
}

// Recorders stack: the destructor puts the former one back, so they must end in reverse order of
// creation.
Recorder::Recorder()
    : m_previous(g_recorder)
{
    g_recorder = this;
}

Recorder::~Recorder() { g_recorder = m_previous; }

Qt::KeyboardModifiers keyboardModifiers()
{
    if (g_recorder)
        return g_recorder->modifiers;
    return QGuiApplication::queryKeyboardModifiers();
}

QRect screenGeometry(const QWidget* widget)
{
    if (g_recorder)
        return g_recorder->screen;
    QScreen* screen = nullptr;
    // A window has no handle before its native window is created; the primary screen stands in
    // then.
    if (widget && widget->window()->windowHandle())
        screen = widget->window()->windowHandle()->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

bool openUrl(const QUrl& url)
{
    // Comes before the validity check, so a test also sees invalid addresses. A callback from
    // setOnOpen outranks openResult.
    if (g_recorder) {
        g_recorder->opened << url;
        return g_recorder->m_onOpen ? g_recorder->m_onOpen(url) : g_recorder->openResult;
    }
    if (!url.isValid() || url.isEmpty()) {
        kx_logWarning(QStringLiteral("Ungültige Adresse: %1").arg(url.toString()));
        return false;
    }
    if (Interaction::isUnitTestRun()) {
        kx_logWarning(QStringLiteral("Im Test nicht geöffnet: %1").arg(url.toString()));
        return false;
    }
    return QDesktopServices::openUrl(url);
}

bool openFile(const QString& path) { return openUrl(QUrl::fromLocalFile(path)); }

bool startProgram(const QString& program, const QStringList& arguments, const QString& workingDirectory, qint64* pid)
{
    if (g_recorder) {
        g_recorder->started << StartedProgram{program, arguments, workingDirectory};
        return g_recorder->startResult;
    }
    const bool ok = QProcess::startDetached(program, arguments, workingDirectory, pid);
    if (!ok)
        kx_logError(QStringLiteral("Programm konnte nicht gestartet werden: %1").arg(program));
    return ok;
}

} // namespace Desktop
} // namespace KltServices
