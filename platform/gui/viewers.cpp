/*
 * Holds the form content, the table of viewer factories and the part of the view controller that
 * shows viewers. Selecting a kind looks for the controller's existing viewer, has the registry
 * make one if there is none, puts it into the stacked central widget and hands a form viewer its
 * pages. The form content is built from the active case's records on request and kept until
 * refreshed or cleared. The factory table is a single static shared by all controllers, while
 * viewers and content are kept per controller.
 */
#include "viewers.h"
#include "viewerparts.h"

#include "kxmainwidgetfactory.h"
#include "kxmainwindow.h"

#include <platform/core/datenbase.h>
#include <platform/expressions/parserreplace.h>
#include <platform/core/projektindex.h>
#include <platform/system/log.h>

#include <QHash>
#include <QStackedWidget>

#include <algorithm>
#include <utility>

using namespace kxViewerParts;

// ---------------------------------------------------------------- form content

FormularSeite::~FormularSeite() = default;

int FormularSeite::delAnlage(int formNr)
{
    // The count is the difference in size: with form numbers 5, 7, 5, removing 5 leaves the 7 and
    // answers 2.
    const int before = m_anlagen.size();
    m_anlagen.erase(std::remove_if(m_anlagen.begin(), m_anlagen.end(),
                                   [formNr](const Identifikator& id) { return id.getFormNr() == formNr; }),
                    m_anlagen.end());
    return before - m_anlagen.size();
}

void FormularSeite::addAnlage(int formNr, DatenBase* data, int)
{
    Identifikator id(formNr, 0, BESITZER_BEIDE, 1, 0);
    // The record's path is used as name just when the form number gives no path by itself. Without
    // a record the annex is still added, with its number alone.
    if (data && kxFormPaths::pathFor(id).isEmpty())
        id.setName(data->GetPath());
    m_anlagen.append(id);
}

FormularTypeBase::~FormularTypeBase() = default;

bool FormularTypeBase::containsPage(const Identifikator& id) const
{
    return m_pages.contains(id);
}

// Persons 1 and 2 map to slots 0 and 1, anything else to slot 2. The pointer refers into this
// object and must not outlive it.
FormularSeite* FormularType::AllgAnlagen(int besitzer)
{
    if (besitzer == BESITZER_STPFL || besitzer == BESITZER_EHEGATTE)
        return &m_anlagen[besitzer - 1];
    return &m_anlagen[2];
}

// ---------------------------------------------------------------- form paths

namespace kxViewerParts {

DatenBase* recordFor(const Identifikator& id)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const QString path = kxFormPaths::pathFor(id);
    // A page that yields no path stops here and never reaches GetDB.
    if (!steuer || path.isEmpty())
        return nullptr;
    return steuer->GetDB(path);
}

// A schema title may speak of the case's persons ("$STEUERPFLICHTIGER"):
// its macros are expanded for the active case, as plain text.
QString schemaTitle(const kxRecordSchema* schemaEntry)
{
    const QString& title = schemaEntry->title;
    if (!title.contains(QLatin1Char('$')))
        return title;
    return kx_macroPlain(kx_replaceMacroText(title, nullptr, nullptr));
}

QString pageTitle(const Identifikator& id)
{
    if (!id.getTitel().isEmpty())
        return id.getTitel().contains(QLatin1Char('$')) ? kx_macroPlain(kx_replaceMacroText(id.getTitel(), nullptr, nullptr))
                                                        : id.getTitel();
    const QString path = kxFormPaths::pathFor(id);
    return path.isEmpty() ? QStringLiteral("Formular %1").arg(id.getFormNr()) : path;
}
Steuer* activeCase()
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

} // namespace kxViewerParts

// ---------------------------------------------------------------- registry

namespace {
QHash<int, kxViewerRegistry::Factory>& viewerTable()
{
    static QHash<int, kxViewerRegistry::Factory> table;
    // Filled on access whenever it is empty, not just once: this is what brings the built-in kinds
    // back after reset(). It also means the built-ins are in place before registerViewer inserts,
    // so a registration for kind 13 replaces the built-in one.
    if (table.isEmpty()) {
        const auto form = [](ViewControllerBase* c, int vt, QWidget* parent) -> QWidget* {
            return new FormularApp(c, vt, parent);
        };
        for (int vt : {1, 13, 14, 17, 18, 19})
            table.insert(vt, form);
    }
    return table;
}
} // namespace

void kxViewerRegistry::registerViewer(int viewerType, Factory factory)
{
    // Affects viewers made from now on; one the controller already keeps for this kind stays until
    // deleteViewer.
    viewerTable().insert(viewerType, std::move(factory));
}

bool kxViewerRegistry::hasViewer(int viewerType)
{
    return viewerTable().contains(viewerType);
}

QWidget* kxViewerRegistry::create(ViewControllerBase* controller, int viewerType, QWidget* parent)
{
    const auto it = viewerTable().constFind(viewerType);
    return it == viewerTable().constEnd() ? nullptr : (*it)(controller, viewerType, parent);
}

void kxViewerRegistry::reset()
{
    viewerTable().clear();
}

int kx_fillListToShow(ViewControllerBase* controller, const QList<Identifikator>& lastPages,
                      declSlist<Identifikator>* out, bool, bool)
{
    if (!out)
        return 0;
    FormularTypeBase* content = controller ? controller->currentFInhalt() : nullptr;
    int added = 0;
    for (const Identifikator& page : lastPages) {
        // A page stays if the content lists it, if its own path finds a record, or if recordsOf
        // finds records for that path. Order and duplicates of lastPages are kept.
        if ((content && content->containsPage(page)) || recordFor(page)
            || !kxFormPaths::recordsOf(GetSteuerPtr(ProjektIndex::activeIndex()), kxFormPaths::pathFor(page)).isEmpty()) {
            out->append(new Identifikator(page));
            ++added;
        }
    }
    return added;
}

// ---------------------------------------------------------------- view controller base

QWidget* ViewControllerBase::viewerHost()
{
    if (m_host)
        return m_host;
    if (!m_window)
        return nullptr;
    auto* stack = qobject_cast<QStackedWidget*>(m_window->centralWidget());
    // A central widget that is already a stack is reused; any other is replaced by a new one.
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
    // value() gives an empty pointer for a kind not in the map, so asking for it answers null and
    // adds no entry.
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
        // Leaving before m_currentViewer is set keeps the previous viewer current when the kind is
        // unknown or its factory makes nothing.
        if (!viewer) {
            kx_logWarning(QStringLiteral("selectViewer: keine Ansicht der Art %1").arg(viewerType));
            return nullptr;
        }
        m_viewers.insert(viewerType, viewer);
        // The widget must be in the stack before setCurrentWidget can show it. Without a window
        // there is no host, and the viewer is made without a parent.
        if (host)
            host->addWidget(viewer);
    }
    m_currentViewer = viewerType;
    if (host)
        host->setCurrentWidget(viewer);
    if (auto* form = qobject_cast<FormularApp*>(viewer)) {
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

void ViewControllerBase::deleteViewer(int viewerType)
{
    // Taken out of the map before it is deleted, so getViewer no longer finds it while it is being
    // destroyed. For a kind without viewer the pointer is null and the delete does nothing.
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
    // The kept content is not compared with the active case: after a change of case or data,
    // callers pass refresh or call clearFInhalt first. The answered pointer is owned by m_fInhalt,
    // so don't hold it across either.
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
    // A returnCommand of 0 counts as unset, so the first message that shows a viewer decides: with
    // currentViewCommand 5 it becomes 5, and later messages leave it.
    if (showViewer && returnCommand == 0)
        returnCommand = currentViewCommand;
    return 1;
}

QObject* ViewControllerBase::createFormModelGuiBridge()
{
    // Made without a parent, so the caller has to take ownership.
    auto* bridge = new QObject;
    bridge->setObjectName(QStringLiteral("FormModelGuiBridge"));
    return bridge;
}
