#pragma once
// Shared by the developer roads: their start (the ini's test flags, a small
// case), the "Entwickler" entries of a debug id (menu or ribbon, the group
// "Dialoge"), pressing one, and keeping a window as a picture when
// QUON_SCREENSHOT_DIR names a folder.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/core/programinfo.h>
#include <platform/core/quonini.h>
#include <platform/system/testflags.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>
#include <QtTest>

namespace DeveloperMenu {

// Each road's init: skipped outside ctest (no source tree), no test flags set.
inline void startRoad()
{
    QuonTest::skipWithoutSourceTree();
    KLT::global::kx_setTestFlags(0);
}

// The test flags in the program's section of its ini, as the start-up
// chooses it: 4 shows the developer menu.
inline void flagsInIni(int flags = 4)
{
    QuonIni::setDefaultMainSection(ProgramInfo::programNameWithYear());
    QuonIni().writeInt(QStringLiteral("TestFlags"), flags, true);
}

// Max's return of 2018 with his wage, written to path.
inline QString writeMaxCase(const QString& path)
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    fall.getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(QStringLiteral("Max")));
    fall.getVar(QStringLiteral("Bruttoarbeitslohn"), QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true)
        ->setValue(EuroType::fromCents(4235000));
    QString error;
    if (CaseFile::writeCase(path, fall, FilePropertiesDict(), &error) != 0)
        qWarning() << error;
    return path;
}

// The menu bar's group "Entwickler" > "Dialoge", and its entry of a debug id.
inline QMenu* dialogGroup(kxQvkMainWindow* w)
{
    QMenuBar* bar = w ? w->findChild<QMenuBar*>() : nullptr;
    QMenu* developer = bar ? bar->findChild<QMenu*>(QStringLiteral("menuEntwickler"), Qt::FindDirectChildrenOnly) : nullptr;
    return developer ? developer->findChild<QMenu*>(QStringLiteral("menuEntwicklerDialoge")) : nullptr;
}
inline QAction* dialogEntry(kxQvkMainWindow* w, int id)
{
    QMenu* group = dialogGroup(w);
    return group ? group->findChild<QAction*>(QStringLiteral("menu_debug_%1").arg(id)) : nullptr;
}

inline QObject* entry(kxQvkMainWindow* w, int id)
{
    if (!w)
        return nullptr;
    if (QMenu* menu = w->findChild<QMenu*>(QStringLiteral("menuEntwickler")))
        return menu->findChild<QAction*>(QStringLiteral("menu_debug_%1").arg(id));
    return w->findChild<QToolButton*>(QStringLiteral("ribbon_debug_%1").arg(id));
}

inline void trigger(QObject* entry)
{
    if (auto* a = qobject_cast<QAction*>(entry))
        a->trigger();
    else if (auto* b = qobject_cast<QToolButton*>(entry))
        b->click();
}

inline void keep(QWidget* w, const QString& name)
{
    const QString dir = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
    if (!dir.isEmpty() && w)
        w->grab().save(QDir(dir).filePath(name));
}

// Shown first, for dialogs taken before the event loop drew them.
inline void keepShown(QWidget* w, const QString& name)
{
    w->show();
    if (!QTest::qWaitForWindowExposed(w))
        qWarning() << "nicht sichtbar:" << name;
    QApplication::processEvents();
    keep(w, name);
}

} // namespace DeveloperMenu
