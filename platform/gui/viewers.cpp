#include "viewers.h"

#include "kxmainwindow.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/system/log.h>

#include <QHash>
#include <QHeaderView>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

// ---------------------------------------------------------------- form content

FormularSeite::~FormularSeite() = default;

int FormularSeite::delAnlage(int formNr)
{
    const int before = m_anlagen.size();
    m_anlagen.erase(std::remove_if(m_anlagen.begin(), m_anlagen.end(),
                                   [formNr](const Identifikator& id) { return id.getFormNr() == formNr; }),
                    m_anlagen.end());
    return before - m_anlagen.size();
}

void FormularSeite::addAnlage(int formNr, DatenBase* data, int)
{
    Identifikator id(formNr, 0, BESITZER_BEIDE, 1, 0);
    if (data && kxFormPaths::pathFor(id).isEmpty())
        id.setName(data->GetPath());
    m_anlagen.append(id);
}

FormularTypeBase::~FormularTypeBase() = default;

bool FormularTypeBase::containsPage(const Identifikator& id) const
{
    return m_pages.contains(id);
}

FormularSeite* FormularType::AllgAnlagen(int besitzer)
{
    if (besitzer == BESITZER_STPFL || besitzer == BESITZER_EHEGATTE)
        return &m_anlagen[besitzer - 1];
    return &m_anlagen[2];
}

// ---------------------------------------------------------------- form paths

namespace {
QHash<int, QString>& formPathTable()
{
    static QHash<int, QString> table;
    return table;
}

DatenBase* recordFor(const Identifikator& id)
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const QString path = kxFormPaths::pathFor(id);
    if (!steuer || path.isEmpty())
        return nullptr;
    return steuer->GetDB(path);
}

QString pageTitle(const Identifikator& id)
{
    if (!id.getTitel().isEmpty())
        return id.getTitel();
    const QString path = kxFormPaths::pathFor(id);
    return path.isEmpty() ? QStringLiteral("Formular %1").arg(id.getFormNr()) : path;
}
} // namespace

void kxFormPaths::registerForm(int formNr, const QString& path)
{
    formPathTable().insert(formNr, path);
}

QString kxFormPaths::pathFor(const Identifikator& id)
{
    if (!id.getName().isEmpty())
        return id.getName();
    return formPathTable().value(id.getFormNr());
}

QList<DatenBase*> kxFormPaths::recordsOf(DatenBase* root, const QString& path)
{
    QList<DatenBase*> out;
    if (!root || path.isEmpty())
        return out;
    if (DatenBase* exact = root->GetDB(path)) {
        out << exact;
        return out;
    }
    QVector<DataPathSegment> segs;
    if (!DataPath::parse(path, &segs) || segs.isEmpty() || segs.last().nummer >= 0)
        return out;
    const DataPathSegment last = segs.takeLast();
    DatenBase* parent = segs.isEmpty() ? root : root->GetDB(DataPath::join(segs));
    if (!parent)
        return out;
    for (DatenBase* child : parent->GetChildlist()) {
        DataPathSegment key = child->key();
        key.nummer = -1;
        if (key == last)
            out << child;
    }
    return out;
}

void kxFormPaths::reset()
{
    formPathTable().clear();
}

// ---------------------------------------------------------------- form view

kxFormView::kxFormView(QWidget* parent) : QTableWidget(0, 3, parent)
{
    setObjectName(QStringLiteral("kxFormView"));
    setHorizontalHeaderLabels({QStringLiteral("Formular"), QStringLiteral("Feld"), QStringLiteral("Wert")});
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->hide();
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
}

void kxFormView::showPages(const QList<Identifikator>& pages)
{
    setRowCount(0);
    m_rowPages.clear();
    for (const Identifikator& page : pages) {
        // A form of a repeated record (children, employers) shows each instance.
        QList<DatenBase*> records;
        if (DatenBase* record = recordFor(page))
            records << record;
        else
            records = kxFormPaths::recordsOf(GetSteuerPtr(ProjektIndex::activeIndex()), kxFormPaths::pathFor(page));
        QString title = pageTitle(page);
        auto addRow = [&](const QString& field, const QString& value) {
            const int row = rowCount();
            insertRow(row);
            setItem(row, 0, new QTableWidgetItem(title));
            setItem(row, 1, new QTableWidgetItem(field));
            setItem(row, 2, new QTableWidgetItem(value));
            m_rowPages.append(page);
        };
        if (records.isEmpty()) {
            // A page without record data still shows, so the user sees which form it is.
            addRow(QString(), QStringLiteral("(keine Daten)"));
            continue;
        }
        const QString base = title;
        for (const DatenBase* record : records) {
            if (records.size() > 1 || recordFor(page) != record)
                title = QStringLiteral("%1 (%2)").arg(base).arg(record->key().nummer);
            for (const Variable* var : record->variables())
                addRow(var->getFullName(), var->value().toQString());
        }
    }
}

bool kxFormView::selection(const Identifikator& id)
{
    clearSelection();
    bool found = false;
    for (int row = 0; row < m_rowPages.size(); ++row) {
        if (m_rowPages.at(row) != id)
            continue;
        if (!found)
            setCurrentCell(row, 0);
        selectRow(row);
        found = true;
    }
    return found;
}

QStringList kxFormView::rowTexts() const
{
    QStringList out;
    for (int row = 0; row < rowCount(); ++row)
        out << item(row, 0)->text() + QLatin1Char('\\') + item(row, 1)->text() + QStringLiteral(" = ")
                   + item(row, 2)->text();
    return out;
}

// ---------------------------------------------------------------- form viewer

FormularApp::FormularApp(ViewControllerBase* controller, int viewerType, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_viewerType(viewerType)
{
    setObjectName(QStringLiteral("FormularApp%1").arg(viewerType));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_view = new kxFormView(this);
    layout->addWidget(m_title);
    layout->addWidget(m_view, 1);
}

FormularApp::~FormularApp() = default;

bool FormularApp::isActive() const
{
    return m_controller && m_controller->getViewer(m_controller->currentViewerType()) == this;
}

void FormularApp::showPages(const declSlist<Identifikator>& pages)
{
    m_lastPages.clear();
    for (const Identifikator* id : pages)
        if (id)
            m_lastPages.append(*id);
    m_view->showPages(m_lastPages);
    QStringList titles;
    for (const Identifikator& id : qAsConst(m_lastPages))
        titles << pageTitle(id);
    m_title->setText(titles.join(QStringLiteral(", ")));
    m_needsUpdate = false;
}

void FormularApp::updateFormularInhalt(FormularTypeBase*, declSlist<Identifikator>* pages, void*, const QString&)
{
    ++m_updates;
    if (pages) {
        showPages(*pages);
        return;
    }
    m_view->showPages(m_lastPages);
    m_needsUpdate = false;
}

// ---------------------------------------------------------------- registry

namespace {
QHash<int, kxViewerRegistry::Factory>& viewerTable()
{
    static QHash<int, kxViewerRegistry::Factory> table;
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
        formViewer = form;
        if (ids)
            form->showPages(*ids);
    }
    return viewer;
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
