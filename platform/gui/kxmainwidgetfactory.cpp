#include "kxmainwidgetfactory.h"

#include "formularapp.h"
#include "kxdialogfactory.h"
#include "kxfensterstack.h"
#include "kxformpage.h"
#include "kxhelpbrowser.h"
#include "kxmainwindow.h"
#include "kxnaviview.h"

#include <platform/core/optionsglobal.h>
#include <platform/gui/abgabepreviewbutton.h>
#include <platform/gui/kxevent.h>
#include <platform/services/dialogowner.h>
#include <platform/services/interaction.h>
#include <platform/system/log.h>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QStatusBar>
#include <QVBoxLayout>

#include <memory>

namespace {

std::unique_ptr<kxMainWidgetFactory>& installed()
{
    static std::unique_ptr<kxMainWidgetFactory> factory;
    return factory;
}

const QString LastDialog = QStringLiteral("LASTDLG");
// The default page of the program mode (the page after a takeover).
const QString DefaultDialog = QStringLiteral("DEFAULTDLG");

kxMainWidgetFactory::DefaultDialogPath& defaultDialogPath()
{
    static kxMainWidgetFactory::DefaultDialogPath path;
    return path;
}
// The case's last dialog, kept with the case (its file properties).
const QString LastDialogKey = QStringLiteral("LetzterDialog");

// The tree the dialogs are found in, built from the form set when it is still empty.
kxNaviTree_* naviTree()
{
    kxNaviTree_* tree = kxNaviTree_::getTree();
    if (tree && tree->nodes().isEmpty() && kx_naviTreeBuilder()) {
        kx_naviTreeBuilder()(tree);
        tree->setBuiltFromFormSet(true);
    }
    return tree;
}

Identifikator pageOf(const kxNaviNode& node)
{
    Identifikator page(node.formNr, 0, BESITZER_BEIDE, 3, 0);
    page.setName(node.dataPath);
    page.setTitel(node.title);
    return page;
}

bool isBelow(const QList<kxNaviNode>& nodes, int index, int ancestor)
{
    int guard = nodes.size();
    for (int at = nodes.at(index).parent; at >= 0 && at < nodes.size() && guard-- > 0; at = nodes.at(at).parent)
        if (at == ancestor)
            return true;
    return false;
}

} // namespace

namespace {
kxDlgPathDialog::PageExtras& pageExtras()
{
    static kxDlgPathDialog::PageExtras maker;
    return maker;
}

kxDlgPathDialog::ChildIdOf& childIdOf()
{
    static kxDlgPathDialog::ChildIdOf lookup;
    return lookup;
}
} // namespace

kxDlgPathDialog::kxDlgPathDialog(QWidget* parent, const QString& dlgPath, const QString& title,
                                 const QList<Identifikator>& pages)
    : QDialog(parent), m_dlgPath(dlgPath), m_app(new FormularApp(nullptr, 0, this)), m_message(new QLabel(this))
{
    setObjectName(QStringLiteral("kxDlgPathDialog"));
    setProperty("dlgPath", dlgPath);
    setProperty("childId", childIdOf() ? childIdOf()(dlgPath) : 0);
    setWindowTitle(title);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()), this);
    layout->addWidget(heading);
    // The form pages as the navigation shows them (the table behind them for
    // developers, Strg+Umschalt+T); the dialog's heading names the form.
    m_app->setObjectName(QStringLiteral("dlgFormularApp"));
    if (auto* formTitle = m_app->findChild<QLabel*>(QStringLiteral("formTitle")))
        formTitle->setVisible(false);
    layout->addWidget(m_app, 1);
    m_message->setWordWrap(true);
    m_message->setObjectName(QStringLiteral("dialogMessage"));
    layout->addWidget(m_message);
    if (pages.isEmpty())
        m_message->setText(QStringLiteral("Zu dieser Seite gibt es keine Eingaben."));
    declSlist<Identifikator> shown;
    for (const Identifikator& id : pages)
        shown.push_back(const_cast<Identifikator*>(&id));
    m_app->showPages(shown);
    if (QWidget* preview = KLT::AbgabePreviewbuttonServices::makeButtons(dlgPath, this)) {
        layout->addWidget(preview);
        if (pages.isEmpty())
            m_message->clear();
    }
    if (pageExtras())
        if (QWidget* extras = pageExtras()(dlgPath, this)) {
            layout->addWidget(extras);
            if (pages.isEmpty())
                m_message->clear();
        }
    // Every dialog can be left: "Schließen" keeps a refused entry open.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setObjectName(QStringLiteral("dialogButtons"));
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        if (saveDialog())
            accept();
    });
    layout->addWidget(buttons);
    resize(640, 420);
}

void kxDlgPathDialog::setPageExtras(PageExtras maker)
{
    pageExtras() = std::move(maker);
}

void kxDlgPathDialog::setChildIdOf(ChildIdOf lookup)
{
    childIdOf() = std::move(lookup);
}

kxDlgPathDialog::~kxDlgPathDialog() = default;

kxFormView* kxDlgPathDialog::formView() const
{
    return m_app->getFormView();
}

QList<kxFormPage*> kxDlgPathDialog::formPages() const
{
    return m_app->formPages();
}

void kxDlgPathDialog::reread()
{
    m_app->updateFormularInhalt(nullptr, nullptr, nullptr, QString());
}

bool kxDlgPathDialog::focusField(const QString& recordPath, const QString& field)
{
    kxFormView* view = formView();
    const int row = view->rowOf(recordPath, field);
    if (row < 0)
        return false;
    // The table's row follows, so that the developers' view shows the same place.
    view->setCurrentCell(row, view->columnCount() - 1);
    if (!m_app->developerView() && m_app->focusField(recordPath, field))
        return true;
    view->setFocus();
    return true;
}

bool kxDlgPathDialog::saveDialog()
{
    // A page's field holds what the user typed until it is stored.
    bool stored = true;
    if (!m_app->developerView())
        for (kxFormPage* page : m_app->formPages())
            stored = page->commitPendingEdits() && stored;
    return formView()->commitPendingEdit(true) && stored;
}

bool kxDlgPathDialog::event(QEvent* event)
{
    if (event->type() == kxCommandEvt::EventType
        && static_cast<kxCommandEvt*>(event)->getCommandId() == DialogDoneCommand) {
        saveDialog();
        event->accept();
        return true;
    }
    return QDialog::event(event);
}

kxMainWidgetFactory::kxMainWidgetFactory(kxCommonMainWindow* window) : m_window(window) {}

kxMainWidgetFactory::~kxMainWidgetFactory() = default;

kxMainWidgetFactory* kxMainWidgetFactory::getMainWidgetFactory()
{
    return installed().get();
}

void kxMainWidgetFactory::install(kxCommonMainWindow* window)
{
    installed() = std::make_unique<kxMainWidgetFactory>(window);
}

void kxMainWidgetFactory::uninstall()
{
    installed().reset();
}

QList<Identifikator> kxMainWidgetFactory::pagesOfNode(const QString& dlgPath)
{
    QList<Identifikator> pages;
    kxNaviTree_* tree = naviTree();
    const kxNaviNode* node = tree ? tree->findByPath(dlgPath) : nullptr;
    if (!node)
        return pages;
    if (!node->dataPath.isEmpty()) {
        pages << pageOf(*node);
        return pages;
    }
    const QList<kxNaviNode>& nodes = tree->nodes();
    int self = 0;
    while (self < nodes.size() && &nodes.at(self) != node)
        ++self;
    for (int i = self + 1; i < nodes.size(); ++i) {
        const kxNaviNode& below = nodes.at(i);
        // A repeated record's kind node shows its instances already.
        if (below.dataPath.isEmpty() || !isBelow(nodes, i, self))
            continue;
        if (below.parent >= 0 && !nodes.at(below.parent).dataPath.isEmpty())
            continue;
        pages << pageOf(below);
    }
    return pages;
}

void kxMainWidgetFactory::setDefaultDialogPath(DefaultDialogPath path)
{
    defaultDialogPath() = std::move(path);
}

QString kxMainWidgetFactory::defaultDialogPathIn(const kxNaviTree_* tree)
{
    if (!tree)
        return QString();
    // The mode's start page where the navigation has it, else its first page.
    const QString start = defaultDialogPath() ? defaultDialogPath()() : QString();
    if (start.compare(QLatin1String("donotopen"), Qt::CaseInsensitive) == 0)
        return QString();
    if (const kxNaviNode* node = start.isEmpty() ? nullptr : tree->findByPath(start))
        return node->path;
    for (const kxNaviNode& node : tree->nodes())
        if (node.kind == 0 && !node.dataPath.isEmpty() && !node.path.isEmpty())
            return node.path;
    return QString();
}

kxDlgPathDialog* kxMainWidgetFactory::openDialogByDlgPath(const QString& dlgPath)
{
    // The last dialog of this run, else the one the case was left on.
    QString path = dlgPath;
    if (dlgPath.compare(LastDialog, Qt::CaseInsensitive) == 0)
        path = !m_lastPath.isEmpty() ? m_lastPath
                                     : kxOptionsGlobal::getOptionData(LastDialogKey, QStringLiteral("FileProperties")).toQString();
    kxNaviTree_* tree = naviTree();
    if (dlgPath.compare(DefaultDialog, Qt::CaseInsensitive) == 0) {
        // The default page fills an empty middle; a page or form already shown stays.
        // A form viewer shows its pages (the table behind them only to
        // developers): a page in view is a viewer with pages, not a visible table.
        const auto formShown = [this] {
            if (!m_window)
                return false;
            for (const FormularApp* app : m_window->findChildren<FormularApp*>())
                if (app->isVisible() && !app->getLastPages().isEmpty())
                    return true;
            for (const kxFormView* view : m_window->findChildren<kxFormView*>())
                if (view->isVisible())
                    return true;
            return false;
        };
        // A form viewer whose pages were read from the case before (a
        // takeover put another case object into the slot) gives way to the
        // default page, shown in its place, not in a window over it.
        FormularApp* stale = nullptr;
        for (FormularApp* app : m_window ? m_window->findChildren<FormularApp*>() : QList<FormularApp*>())
            if (app->isVisible() && !app->getLastPages().isEmpty() && !app->getFormView()->showsActiveCase())
                stale = app;
        if (!GetFensterStack(1)->GetTop() && stale) {
            const kxNaviNode* start = tree ? tree->findByPath(defaultDialogPathIn(tree)) : nullptr;
            if (!start || !start->formNr || !kx_openNaviNode(*start))
                stale->rereadIfAnotherCase();
            kx_logInfo(QStringLiteral("openDialogByDlgPath: die Standardseite in der Formularansicht (%1)").arg(dlgPath));
            return nullptr;
        }
        if (GetFensterStack(1)->GetTop() || formShown()) {
            kx_logInfo(QStringLiteral("openDialogByDlgPath: die offene Seite bleibt (%1)").arg(dlgPath));
            return nullptr;
        }
        path = defaultDialogPathIn(tree);
    }
    if (path.isEmpty()) {
        kx_logInfo(QStringLiteral("openDialogByDlgPath: noch kein Dialog geöffnet (%1)").arg(dlgPath));
        return nullptr;
    }
    const kxNaviNode* node = tree ? tree->findByPath(path) : nullptr;
    if (!node) {
        kx_logWarning(QStringLiteral("openDialogByDlgPath: unbekannter Dialogpfad \"%1\"").arg(path));
        return nullptr;
    }
    const QString title = node->title;
    const QString nodePath = node->path;
    kxFensterStack* stack = GetFensterStack(1);
    if (stack->GetTop()) {
        // An entry the top dialog rejects stays open with its message.
        if (!stack->saveTop(false, false, true, false)) {
            kx_logInfo(QStringLiteral("openDialogByDlgPath: der offene Dialog wurde nicht gespeichert"));
            return nullptr;
        }
        stack->KillAll(nullptr);
    }
    // Opened while a dialog runs modally (a wizard), it goes in front of
    // that one: there it can be used and closed; behind, it could not.
    auto* dialog = new kxDlgPathDialog(KltServices::Interaction::ownerForNewWindow(m_window), nodePath, title,
                                       pagesOfNode(nodePath));
    stack->push(dialog);
    dialog->show();
    dialog->raise();
    m_lastPath = nodePath;
    kxOptionsGlobal::updateOptionData(DatenTyp(nodePath), LastDialogKey, QStringLiteral("FileProperties"));
    kx_logInfo(QStringLiteral("openDialogByDlgPath: %1").arg(nodePath));
    return dialog;
}

kxDlgPathDialog* kxMainWidgetFactory::buildDialogFromNode(const QString& dlgPath)
{
    const int mode = kxDialogFactory::defaultWindowMode();
    if (mode != 1 && mode != 3)
        return openDialogByDlgPath(dlgPath);
    kxNaviTree_* tree = naviTree();
    const kxNaviNode* node = tree ? tree->findByPath(dlgPath) : nullptr;
    if (!node) {
        kx_logWarning(QStringLiteral("buildDialogFromNode: unbekannter Dialogpfad \"%1\"").arg(dlgPath));
        return nullptr;
    }
    auto* frame = new kxDlgInfoFrame(KltServices::Interaction::ownerForNewWindow(m_window), mode,
                                     kxDialogFactory::dlgFrameWithStatusbar());
    auto* dialog = new kxDlgPathDialog(frame, node->path, node->title, pagesOfNode(node->path));
    frame->setDialog(dialog);
    GetFensterStack(1)->push(dialog);
    kx_logInfo(QStringLiteral("buildDialogFromNode: %1 (Fenstermodus %2)").arg(node->path).arg(mode));
    return dialog;
}

// ---------------------------------------------------------------- tool frames

namespace {
QList<QPointer<kxDlgInfoFrame>>& openFrames()
{
    static QList<QPointer<kxDlgInfoFrame>> frames;
    return frames;
}
} // namespace

kxDlgInfoFrame::kxDlgInfoFrame(QWidget* parent, int windowMode, bool withStatusbar) : QDialog(parent), m_mode(windowMode)
{
    setObjectName(QStringLiteral("kxDlgInfoFrame"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Closing keeps the entry open in the dialog, or stays with its message.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("frameClose"));
    buttons->setContentsMargins(8, 0, 8, 8);
    connect(buttons, &QDialogButtonBox::rejected, this, [this] {
        if (m_dialog && !m_dialog->saveDialog())
            return;
        accept();
    });
    layout->addWidget(buttons);
    if (withStatusbar) {
        m_status = new QStatusBar(this);
        layout->addWidget(m_status);
    }
    openFrames().append(this);
}

kxDlgInfoFrame::~kxDlgInfoFrame()
{
    if (m_dialog)
        GetFensterStack(1)->remove(m_dialog);
    openFrames().removeAll(QPointer<kxDlgInfoFrame>(this));
}

void kxDlgInfoFrame::setDialog(kxDlgPathDialog* dialog)
{
    m_dialog = dialog;
    // The dialog is a part of the frame, not a window of its own; closing
    // it closes the frame.
    dialog->setWindowFlags(Qt::Widget);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, dialog, 1);
    connect(dialog, &QDialog::finished, this, &QDialog::done);
    connect(dialog, &QObject::destroyed, this, [this] {
        if (isVisible())
            reject();
    });
    setWindowTitle(dialog->windowTitle());
    resize(dialog->size());
}

kxDlgInfoFrame* kxDlgInfoFrame::findDlgInfoFrame(int windowMode)
{
    for (const QPointer<kxDlgInfoFrame>& frame : openFrames())
        if (frame && frame->windowMode() == windowMode)
            return frame;
    return nullptr;
}

kxDlgInfoFrame* kxDlgInfoFrame::getTopDlgInfoFrame()
{
    for (int i = openFrames().size() - 1; i >= 0; --i)
        if (openFrames().at(i))
            return openFrames().at(i);
    return nullptr;
}

kxCommonMainWindow* kxMainWidgetFactory::mainWindow() const
{
    return m_window.data();
}

FormularApp* kxMainWidgetFactory::getFormularApp() const
{
    return m_window && m_window->viewController() ? m_window->viewController()->formularViewer() : nullptr;
}

void kxMainWidgetFactory::showWidget(QWidget* widget)
{
    if (!widget)
        return;
    // A viewer of the central area becomes the current one; any other
    // widget of a stack is brought to its front.
    ViewControllerBase* controller = m_window ? m_window->viewController() : nullptr;
    if (!controller || !controller->showViewer(widget)) {
        if (auto* host = qobject_cast<QStackedWidget*>(widget->parentWidget()))
            host->setCurrentWidget(widget);
        widget->show();
    }
    // The main window hidden behind the start center comes to the front.
    if (m_window && widget->window() == m_window.data() && !m_window->isVisible())
        QMetaObject::invokeMethod(m_window.data(), "hideBackStage");
}

void kxMainWidgetFactory::reloadHelpPage()
{
    if (KLT::HelpBrowser* browser = KLT::HelpBrowser::instance(false))
        browser->reloadPage();
}
