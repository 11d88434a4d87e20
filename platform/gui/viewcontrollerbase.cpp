#include "formularapp.h"
#include "formulartype.h"
#include "kxmainwidgetfactory.h"
#include "kxmainwindow.h"
#include "kxviewerregistry.h"

#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/system/log.h>

#include <QStackedWidget>

#include <memory>

// The viewers of the central area, the form content and the print-dialog
// state of ViewControllerBase; its commands are in kxmainwindow.cpp.

QWidget* ViewControllerBase::viewerHost()
{
    if (m_host)
        return m_host;
    if (!m_window)
        return nullptr;
    auto* stack = qobject_cast<QStackedWidget*>(m_window->centralWidget());
    if (!stack) {
        stack = new QStackedWidget(m_window);
        stack->setObjectName(QStringLiteral("kxViewerHost"));
        m_window->setCentralWidget(stack);
    }
    m_host = stack;
    return stack;
}

QWidget* ViewControllerBase::getViewer(int viewerType) const
{
    return m_viewers.value(viewerType).data();
}

bool ViewControllerBase::existViewer(int viewerType) const
{
    return getViewer(viewerType) != nullptr;
}

QWidget* ViewControllerBase::selectViewer(int viewerType, declSlist<Identifikator>* ids, kxFviewTreeNode*, bool,
                                          bool)
{
    auto* host = qobject_cast<QStackedWidget*>(viewerHost());
    QWidget* viewer = getViewer(viewerType);
    if (!viewer) {
        viewer = kxViewerRegistry::create(this, viewerType, host);
        if (!viewer) {
            kx_logWarning(QStringLiteral("selectViewer: keine Ansicht der Art %1").arg(viewerType));
            return nullptr;
        }
        m_viewers.insert(viewerType, viewer);
        if (host)
            host->addWidget(viewer);
    }
    m_currentViewer = viewerType;
    if (host)
        host->setCurrentWidget(viewer);
    if (auto* form = qobject_cast<FormularApp*>(viewer)) {
        // A page viewer in front covers the form application without taking its place.
        if (kxViewer::isFormApplication(viewerType))
            formViewer = form;
        if (ids) {
            // The pages shown here take the place of a page opened by path in
            // a window in front of the main window: else the two lie on top
            // of each other and the keys go to the one in front. Its entries
            // are stored first; one it refuses keeps it open with its message.
            if (m_window)
                for (kxDlgPathDialog* dialog : m_window->findChildren<kxDlgPathDialog*>())
                    if (dialog->isVisible() && !dialog->isAncestorOf(form) && dialog->saveDialog())
                        dialog->close();
            form->showPages(*ids);
        }
    }
    return viewer;
}

bool ViewControllerBase::showViewer(QWidget* viewer)
{
    for (auto it = m_viewers.cbegin(); it != m_viewers.cend(); ++it) {
        if (it.value() != viewer || !viewer)
            continue;
        m_currentViewer = it.key();
        if (auto* host = qobject_cast<QStackedWidget*>(viewerHost()))
            host->setCurrentWidget(viewer);
        viewer->show();
        return true;
    }
    return false;
}

void ViewControllerBase::deleteViewer(int viewerType)
{
    QPointer<QWidget> viewer = m_viewers.take(viewerType);
    if (m_currentViewer == viewerType)
        m_currentViewer = 0;
    delete viewer.data();
}

FormularApp* ViewControllerBase::formularViewer() const
{
    return qobject_cast<FormularApp*>(formViewer.data());
}

int ViewControllerBase::selectFormularViewer(declSlist<Identifikator>* ids, kxFviewTreeNode* node, int viewerType)
{
    return selectViewer(viewerType, ids, node, false, true) ? 1 : 0;
}

int ViewControllerBase::selectFormularDirektViewer(declSlist<Identifikator>* ids, kxFviewTreeNode* node)
{
    return selectFormularViewer(ids, node, kxViewer::FormularDirekt);
}

FormularTypeBase* ViewControllerBase::getFInhalt(bool refresh)
{
    if (m_fInhalt && !refresh)
        return m_fInhalt.get();
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer) {
        m_fInhalt.reset();
        return nullptr;
    }
    auto content = std::make_shared<FormularType>();
    for (DatenBase* record : steuer->GetChildlist()) {
        Identifikator page;
        page.setName(record->GetPath());
        content->pages().append(page);
    }
    m_fInhalt = content;
    return m_fInhalt.get();
}

void ViewControllerBase::clearFInhalt()
{
    m_fInhalt.reset();
}

int ViewControllerBase::handlePrintDialogMsg(bool showViewer)
{
    ++m_printDialogMsgs;
    if (showViewer && returnCommand == 0)
        returnCommand = currentViewCommand;
    return 1;
}

QObject* ViewControllerBase::createFormModelGuiBridge()
{
    auto* bridge = new QObject;
    bridge->setObjectName(QStringLiteral("FormModelGuiBridge"));
    return bridge;
}
