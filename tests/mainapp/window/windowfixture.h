/*
 * Sets the shared program state back, builds a main window over an empty case and takes both down
 * again, so that a test does not build on the windows, viewers or auto-save writer of the one
 * before.
 */
#pragma once
// A main window on a fresh program state, with an empty active case.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/projektindex.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxviewerregistry.h>
#include <tests/mainapp/quonfixture.h>

#include <memory>

struct WindowFixture : QuonFixture {
    std::unique_ptr<kxQvkMainWindow> window;
    WindowFixture()
    {
        KLT::BookingFactory::getInstance()->clear();
        AutoSave::cleanUpAutoSave();
        kx_neuesProjekt(ProjektIndex::activeIndex());
        GlobalInst::instance().ClearRebuildGUI();
        window = std::make_unique<kxQvkMainWindow>(nullptr, Qt::WindowFlags());
        // Cleared last, so that messages from building the window do not count in a test.
        KltPlatformApi::LogCapture::clear();
    }
    ~WindowFixture()
    {
        // The window goes first, while the viewer registry and the case still exist.
        window.reset();
        kxViewerRegistry::reset();
        // The test's writer may refer to that test's local variables.
        AutoSave::setWriter(AutoSave::Writer());
        AutoSave::cleanUpAutoSave();
        kx_deleteAllSteuerPtr();
    }
    Steuer* steuer() const { return GetSteuerPtr(ProjektIndex::activeIndex()); }
    bool logged(const QString& text) const { return KltPlatformApi::LogCapture::texts().contains(text); }
    // Opens a plain viewer of the kind in the window's view controller.
    void openViewer(int kind)
    {
        kxViewerRegistry::registerViewer(kind, [](ViewControllerBase*, int, QWidget* parent) { return new QWidget(parent); });
        window->viewController()->selectViewer(kind, nullptr, nullptr, false, false);
    }
};
