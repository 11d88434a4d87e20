// Menu bar and caption of the main window.
#include "kxqvkmainwindow.h"

#include "commandids.h"

#include <platform/core/globalinst.h>
#include <platform/gui/kxwmcommand.h>

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>

void kxQvkMainWindow::buildMenu()
{
    // For now the file menu with its exit entry; the full menus come with the menu bar.
    QMenuBar* bar = mainMenuBar();
    bar->clear();
    QMenu* file = bar->addMenu(tr("&Datei"));
    file->setObjectName(QStringLiteral("menuDatei"));
    QAction* quit = file->addAction(tr("&Beenden"));
    quit->setObjectName(QStringLiteral("actionBeenden"));
    quit->setShortcut(QKeySequence(QStringLiteral("Alt+F4")));
    connect(quit, &QAction::triggered, this, [this] { KLT::global::PostQtWmCommand(*this, cmd::Exit, 0u); });
    QMenu* help = bar->addMenu(tr("&Hilfe"));
    help->setObjectName(QStringLiteral("menuHilfe"));
}

void kxQvkMainWindow::setMainCaption()
{
    // For now: program-mode name, file name and what-if mark; the full caption comes later.
    QStringList parts;
    const QString file = getFName();
    if (!file.isEmpty())
        parts << QFileInfo(file).fileName();
    if (m_planspielModus)
        parts << QStringLiteral("Planspiel");
    const QString mode = GlobalInst::instance().getProgModeName();
    parts << (mode.isEmpty() ? QStringLiteral("quon") : QStringLiteral("quon - ") + mode);
    setWindowTitle(parts.join(QStringLiteral(" - ")));
    setTitleTexts(parts.first(), parts.size() > 1 ? parts.last() : QString());
}
