#include "formularapp.h"

#include "formulartype.h"
#include "kxformpage.h"
#include "kxmainwindow.h"
#include "kxnaviview.h"
#include "kxnotedialog.h"
#include "viewerparts.h"

#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/formpaths.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/dialogowner.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/infocenter.h>

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

using namespace kxViewerParts;

// ---------------------------------------------------------------- form viewer

namespace {
// The entry "… entfernen" removes: the one whose page is shown, else the one
// chosen in the navigation, else the one being edited or the only one
// shown; empty when none.
QString removalTarget(const QWidget* app, const kxFormView* m_view, const QList<Identifikator>& m_lastPages,
                      bool m_developerView, int m_pageRow)
{
    if (m_developerView)
        return m_view->recordPathAt(m_view->currentRow());
    // The view's path of an entry of a repeated record it shows; empty when none.
    const auto entryShown = [m_view](const QString& path) {
        if (path.isEmpty())
            return QString();
        const kxPath wanted(path);
        for (int row = 0; row < m_view->rowCount(); ++row)
            if (m_view->isEditableRow(row) && !m_view->recordPathAt(row).isEmpty()
                && kxPath(m_view->recordPathAt(row)) == wanted) {
                const kxRecordSchema* kind = m_view->schemaAt(row);
                return kind && kind->repeat != kxRepeat::None ? m_view->recordPathAt(row) : QString();
            }
        return QString();
    };
    // One entry's own page: that entry (the list of a kind is named by the
    // kind's path, which is also its first entry's).
    if (m_lastPages.size() == 1) {
        const QString name = m_lastPages.first().getName();
        const kxRecordSchema* kind = name.isEmpty() ? nullptr : kxFormSchemas::schemaFor(name);
        if (kind && name != kind->path)
            if (const QString own = entryShown(name); !own.isEmpty())
                return own;
    }
    // The entry the navigation has chosen, when the page shows it.
    if (QWidget* top = app->window())
        for (kxNaviView* navi : top->findChildren<kxNaviView*>()) {
            QTreeWidgetItem* item = navi->treeWidget()->currentItem();
            const kxNaviNode* node = item ? navi->nodeById(item->data(0, Qt::UserRole).toInt()) : nullptr;
            const kxRecordSchema* kind = node && !node->dataPath.isEmpty() ? kxFormSchemas::schemaFor(node->dataPath) : nullptr;
            if (kind && node->dataPath != kind->path)  // the kind's node names no entry
                if (const QString chosen = entryShown(node->dataPath); !chosen.isEmpty())
                    return chosen;
        }
    // Else the entry of the field being edited, or the only one shown.
    if (const QString edited = entryShown(m_view->recordPathAt(m_pageRow)); !edited.isEmpty())
        return edited;
    QStringList shown;
    for (int row = 0; row < m_view->rowCount(); ++row)
        if (const QString entry = entryShown(m_view->recordPathAt(row)); !entry.isEmpty() && !shown.contains(entry))
            shown << entry;
    return shown.size() == 1 ? shown.first() : QString();
}

QString entryName(const QWidget* app, const QString& recordPath)
{
    // As the navigation names it: "Konto 2: Girokonto" (the entry's own
    // node, the deepest, not its kind's that shares the first one's path).
    QString title;
    if (QWidget* top = app->window())
        for (kxNaviView* navi : top->findChildren<kxNaviView*>())
            for (QTreeWidgetItemIterator it(navi->treeWidget()); *it; ++it)
                if (const kxNaviNode* node = navi->nodeById((*it)->data(0, Qt::UserRole).toInt()))
                    if (!node->dataPath.isEmpty() && kxPath(node->dataPath) == kxPath(recordPath))
                        title = node->title;
    if (!title.isEmpty())
        return title;
    const kxRecordSchema* kind = kxFormSchemas::schemaFor(recordPath);
    const QString what = kind && !kind->repeatLabel.isEmpty() ? kind->repeatLabel : QStringLiteral("Eintrag");
    Steuer* steuer = activeCase();
    DatenBase* record = steuer ? steuer->GetDB(recordPath) : nullptr;
    const int at = kind && record ? kxFormPaths::instancesOf(steuer, kind->path, kind->repeat).indexOf(record) : -1;
    return at >= 0 ? QStringLiteral("%1 %2").arg(what).arg(at + 1) : what;
}
} // namespace

FormularApp::FormularApp(ViewControllerBase* controller, int viewerType, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_viewerType(viewerType)
{
    setObjectName(QStringLiteral("FormularApp%1").arg(viewerType));
    auto* layout = new QVBoxLayout(this);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("formTitle"));
    m_title->setTextFormat(Qt::PlainText);
    // Several forms' titles wrap rather than widen the window beyond the screen.
    m_title->setWordWrap(true);
    m_view = new kxFormView(this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("formMessage"));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_message->hide();
    m_add = new QPushButton(QStringLiteral("Eintrag hinzufügen"), this);
    m_add->setObjectName(QStringLiteral("formAdd"));
    m_remove = new QPushButton(QStringLiteral("Eintrag entfernen"), this);
    m_remove->setObjectName(QStringLiteral("formRemove"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch(1);
    // The note of the page the current row belongs to.
    auto* note = new QPushButton(QStringLiteral("Notiz..."), this);
    note->setObjectName(QStringLiteral("formNote"));
    buttons->addWidget(note);
    connect(note, &QPushButton::clicked, this, [this] {
        QString record = m_view->recordPathAt(currentRow());
        for (int row = 0; record.isEmpty() && row < m_view->rowCount(); ++row)
            record = m_view->recordPathAt(row);
        if (record.isEmpty() && !m_lastPages.isEmpty())
            record = kxFormPaths::pathFor(m_lastPages.first());
        kxNoteDialog::editNote(this, record);
    });
    layout->addWidget(m_title);
    layout->addLayout(buttons);
    // The pages as the user sees them; the table behind them for developers.
    m_pageArea = new QScrollArea(this);
    m_pageArea->setObjectName(QStringLiteral("formPages"));
    m_pageArea->setWidgetResizable(true);
    m_pageArea->setFrameShape(QFrame::NoFrame);
    // The page fits the width (its labels wrap): no value column behind a scroll bar.
    m_pageArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(m_pageArea->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value != 0)
            m_pageArea->horizontalScrollBar()->setValue(0);
    });
    m_pageBox = new QWidget;
    m_pageLayout = new QVBoxLayout(m_pageBox);
    m_pageLayout->setContentsMargins(4, 4, 4, 4);
    m_pageLayout->addStretch(1);
    m_pageArea->setWidget(m_pageBox);
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(m_pageArea);
    m_stack->addWidget(m_view);
    layout->addWidget(m_stack, 1);
    layout->addWidget(m_message);
    auto* developer = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+T")), this);
    developer->setContext(Qt::WidgetWithChildrenShortcut);
    connect(developer, &QShortcut::activated, this, [this] { setDeveloperView(!m_developerView); });
    // The focused field of a page is the row the buttons (add, remove, note) act on.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        for (const QPointer<kxFormPage>& page : qAsConst(m_formPages)) {
            if (!page || !now || !page->isAncestorOf(now))
                continue;
            // A page read from a case that is open no longer is read anew
            // from the case open now before anything is typed into it.
            if (!m_view->showsActiveCase()) {
                QMetaObject::invokeMethod(this, [this] { rereadIfAnotherCase(); }, Qt::QueuedConnection);
                return;
            }
            QString field;
            for (QWidget* w = now; w && w != page; w = w->parentWidget())
                if (page->getControl(w->objectName()) == w)
                    field = w->objectName();
            m_pageRow = m_view->rowOf(page->recordPath(), field);
            if (m_pageRow < 0)
                for (int row = 0; row < m_view->rowCount() && m_pageRow < 0; ++row)
                    if (m_view->recordPathAt(row) == page->recordPath())
                        m_pageRow = row;
            updateButtons();
            return;
        }
    });

    auto* undo = m_view->undoStack()->createUndoAction(this, QStringLiteral("Rückgängig"));
    undo->setShortcut(QKeySequence::Undo);
    undo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    auto* redo = m_view->undoStack()->createRedoAction(this, QStringLiteral("Wiederholen"));
    redo->setShortcut(QKeySequence::Redo);
    redo->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(undo);
    addAction(redo);

    // Fields the program filled from others (the town and state of a
    // postcode, asked after the entry) show at once on the pages too.
    connect(m_view, &kxFormView::valuesRefreshed, this, [this] {
        for (const QPointer<kxFormPage>& page : qAsConst(m_formPages))
            if (page)
                page->reread();
    });
    connect(m_view, &kxFormView::messageChanged, this, [this](const QString& text) {
        m_message->setText(text);
        m_message->setVisible(!text.isEmpty());
    });
    connect(m_add, &QPushButton::clicked, this, [this] {
        const int row = currentRow() >= 0 ? currentRow() : 0;
        const kxRecordSchema* kind = m_view->schemaAt(row);
        const bool added = m_view->addInstance(row);
        if (!added || m_developerView || !kind) {
            updatePages();
            updateButtons();
            return;
        }
        // The new entry, empty, takes the input in its first field: what is
        // typed next goes into it, never into the entry shown before. Shown
        // from an entry's own page (as its navigation node opens it), it
        // gets a page of its own; the form of all entries shows it last.
        // The navigation chooses its node.
        const QString added_ = m_view->lastAddedPath();
        // (The first entry of an indexed kind names its index, "…_[0]": its
        // path is the kind's, its page is its own.)
        const QString shownName = m_lastPages.size() == 1 ? m_lastPages.first().getName() : QString();
        const bool entryPage = !shownName.isEmpty() && shownName != kind->path;
        if (entryPage) {
            Identifikator page(kind->formNr, 0, BESITZER_BEIDE, 3, 0);
            page.setName(added_);
            declSlist<Identifikator> pages;
            pages.append(new Identifikator(page));
            showPages(pages);
            pages.deleteAll();
        } else {
            updatePages();
        }
        if (!focusField(added_))
            for (int i = m_formPages.size() - 1; i >= 0; --i)
                if (m_formPages.at(i) && m_formPages.at(i)->schema() == kind) {
                    focusField(m_formPages.at(i)->recordPath());
                    break;
                }
        if (QWidget* top = window())
            for (kxNaviView* navi : top->findChildren<kxNaviView*>())
                navi->selectDataPath(added_);
        updateButtons();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        // The entry chosen (its page, or its node in the navigation) goes,
        // after the user confirms it, never just the one a field has the focus in.
        const QString target = removalTarget(this, m_view, m_lastPages, m_developerView, m_pageRow);
        const kxRecordSchema* kind = target.isEmpty() ? nullptr : kxFormSchemas::schemaFor(target);
        int row = -1;
        for (int r = 0; r < m_view->rowCount() && row < 0; ++r)
            if (m_view->recordPathAt(r) == target && m_view->isEditableRow(r))
                row = r;
        if (row < 0 || !kind) {
            updateButtons();
            return;
        }
        const QString what = kind->repeatLabel.isEmpty() ? QStringLiteral("Eintrag") : kind->repeatLabel;
        const QString name = entryName(this, target);
        if (KltServices::Message::yesNoQuestion(
                this, QStringLiteral("%1 entfernen").arg(what),
                QStringLiteral("Möchten Sie „%1“ mit allen Angaben entfernen?").arg(KltServices::literalText(name)))
            != KLT::DialogButton::Yes)
            return;
        const bool ownPage = m_lastPages.size() == 1 && kxPath(kxFormPaths::pathFor(m_lastPages.first())) == kxPath(target);
        if (!m_view->removeInstance(row))
            return;
        m_pageRow = -1;
        if (ownPage && !m_developerView) {
            // Its own page is gone with it: the page of all entries of the kind follows.
            Identifikator all(m_lastPages.first().getFormNr(), 0, BESITZER_BEIDE, 3, 0);
            declSlist<Identifikator> pages;
            pages.append(new Identifikator(all));
            showPages(pages);
            pages.deleteAll();
        } else {
            updatePages();
        }
        updateButtons();
    });
    connect(m_view, &QTableWidget::currentCellChanged, this, [this] { updateButtons(); });
    updateButtons();
}

void FormularApp::rereadIfAnotherCase()
{
    if (m_view->showsActiveCase() || m_lastPages.isEmpty())
        return;
    // What the pages hold belongs to the case before: nothing of it is stored.
    declSlist<Identifikator> pages;
    for (const Identifikator& id : qAsConst(m_lastPages))
        pages.append(new Identifikator(id));
    showPages(pages);
    pages.deleteAll();
}

void FormularApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Shown again after another case was opened: never with the pages of the case before.
    rereadIfAnotherCase();
}

FormularApp::~FormularApp()
{
    // Closing the widget moves the focus; its pages are gone by then.
    disconnect(m_focusWatch);
}

int FormularApp::currentRow() const
{
    return m_developerView ? m_view->currentRow() : m_pageRow;
}

QList<kxFormPage*> FormularApp::formPages() const
{
    QList<kxFormPage*> out;
    for (const QPointer<kxFormPage>& page : m_formPages)
        if (page)
            out << page.data();
    return out;
}

void FormularApp::setDeveloperView(bool on)
{
    if (on == m_developerView)
        return;
    if (on) {
        m_view->reread();
    } else {
        m_view->commitPendingEdit();
        updatePages();
    }
    m_developerView = on;
    m_stack->setCurrentWidget(on ? static_cast<QWidget*>(m_view) : m_pageArea);
    updateButtons();
}

void FormularApp::updatePages()
{
    // The table's rows, grouped by record in their order: one page each.
    struct Group {
        QString recordPath;
        QString heading;
        const kxRecordSchema* schema = nullptr;
        QList<kxFormPage::Entry> entries;
        QString key;
    };
    QList<Group> groups;
    for (int row = 0; row < m_view->rowCount(); ++row) {
        const QString path = m_view->recordPathAt(row);
        const QString heading = m_view->item(row, 0)->text();
        const bool editable = m_view->isEditableRow(row);
        if (groups.isEmpty() || groups.last().recordPath != path || groups.last().heading != heading) {
            Group g;
            g.recordPath = path;
            g.heading = heading;
            g.schema = editable ? m_view->schemaAt(row) : nullptr;
            groups << g;
        }
        Group& g = groups.last();
        if (!editable)
            g.entries << kxFormPage::Entry{m_view->fieldAt(row), m_view->item(row, 1)->text(),
                                           m_view->item(row, ValueColumn)->text()};
        g.key += QLatin1Char('|') + m_view->fieldAt(row) + QLatin1Char('=')
                 + (editable ? QString() : m_view->item(row, ValueColumn)->text());
    }
    QStringList keys;
    for (const Group& g : qAsConst(groups))
        keys << g.recordPath + QLatin1Char('#') + g.heading + g.key;
    if (keys == m_pageKeys && m_formPages.size() == groups.size()) {
        for (const QPointer<kxFormPage>& page : qAsConst(m_formPages))
            if (page)
                page->reread();
        return;
    }
    // The field being edited keeps the focus on the new pages; a user
    // working in the form (or nowhere yet) starts at its first field.
    QWidget* focus = QApplication::focusWidget();
    const bool inForm = !focus || isAncestorOf(focus);
    QString focusRecord, focusName;
    for (const QPointer<kxFormPage>& page : qAsConst(m_formPages))
        if (page && focus && page->isAncestorOf(focus)) {
            focusRecord = page->recordPath();
            for (const QString& name : page->valueControls())
                if (page->getControl(name) == focus || page->getControl(name)->isAncestorOf(focus))
                    focusName = name;
        }
    m_pageKeys = keys;
    for (const QPointer<kxFormPage>& page : qAsConst(m_formPages))
        delete page.data();
    m_formPages.clear();
    m_pageRow = -1;
    for (const Group& g : qAsConst(groups)) {
        auto* page = new kxFormPage(m_view, g.recordPath, g.schema, g.heading, g.entries, groups.size() > 1, m_pageBox);
        m_pageLayout->insertWidget(m_pageLayout->count() - 1, page);
        // Shown at once, not when the loop comes round: the focus may go into it now.
        if (m_pageBox->isVisible())
            page->setVisible(true);
        m_formPages << page;
    }
    if (m_developerView || !inForm)
        return;
    for (kxFormPage* page : formPages())
        if (page->recordPath() == focusRecord && page->getControl(focusName)) {
            page->getControl(focusName)->setFocus(Qt::OtherFocusReason);
            return;
        }
    focusField(focusRecord);
}

void FormularApp::showPageHelp()
{
    // The help column speaks of the page shown: the focused field's help,
    // else the page's first field's, never a field of the page before.
    QWidget* top = window();
    if (!top || m_developerView)
        return;
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w && w != this; w = w->parentWidget())
        if (w->property(zWinDialog::helpProperty()).isValid())
            return; // the watch of the focus has shown it already
    QString help;
    for (kxFormPage* page : formPages())
        if (QWidget* first = page->getControl(page->firstInTabOrder())) {
            help = first->property(zWinDialog::helpProperty()).toString();
            break;
        }
    for (KLT::InfocenterTooltipp* column : top->findChildren<KLT::InfocenterTooltipp*>())
        column->setText(help);
}

bool FormularApp::focusField(const QString& recordPath, const QString& field)
{
    for (kxFormPage* page : formPages()) {
        if (!recordPath.isEmpty() && page->recordPath() != recordPath)
            continue;
        const QStringList names = page->valueControls();
        if (names.isEmpty())
            continue;
        QWidget* w = page->getControl(field.isEmpty() ? page->firstInTabOrder() : field);
        if (!w)
            continue;
        w->setFocus(Qt::OtherFocusReason);
        m_pageArea->ensureWidgetVisible(w);
        return true;
    }
    return false;
}

void FormularApp::updateButtons()
{
    const int row = currentRow() >= 0 ? currentRow() : 0;
    const kxRecordSchema* schemaEntry = m_view->schemaAt(row);
    // A read-only record (no fields to fill in) gets no entries added here.
    const bool repeated = schemaEntry && schemaEntry->repeat != kxRepeat::None && schemaEntry->editable();
    m_add->setVisible(repeated);
    m_remove->setVisible(repeated);
    m_remove->setEnabled(repeated && !removalTarget(this, m_view, m_lastPages, m_developerView, m_pageRow).isEmpty());
    if (repeated) {
        const QString what = schemaEntry->repeatLabel.isEmpty() ? QStringLiteral("Eintrag") : schemaEntry->repeatLabel;
        m_add->setText(QStringLiteral("%1 hinzufügen").arg(what));
        m_remove->setText(QStringLiteral("%1 entfernen").arg(what));
    }
}

bool FormularApp::isActive() const
{
    return m_controller && m_controller->getViewer(m_controller->currentViewerType()) == this;
}

namespace {
// Chooses the navigation's node of the page: one record's page (named by its
// path) the record's own node, the page of all records of a kind the kind's
// node. A node chosen that shows the page's records (the record of the kind
// just added) stays chosen.
void markShownPage(kxNaviView* navi, const Identifikator& page)
{
    const kxPath path(kxFormPaths::pathFor(page));
    const auto shows = [&](const QTreeWidgetItem* item) {
        const kxNaviNode* node = item ? navi->nodeById(item->data(0, Qt::UserRole).toInt()) : nullptr;
        return node && !node->dataPath.isEmpty() && kxPath(node->dataPath) == path;
    };
    QTreeWidget* tree = navi->treeWidget();
    // A node without a page of its own below the page's node is a part of
    // that page (the computation's "Einkommensteuer"): it stays chosen.
    const auto part = [&](const QTreeWidgetItem* item) {
        const kxNaviNode* node = item ? navi->nodeById(item->data(0, Qt::UserRole).toInt()) : nullptr;
        return node && !node->formNr && node->dataPath.isEmpty() && shows(item->parent());
    };
    if (path.isEmpty() || shows(tree->currentItem()) || part(tree->currentItem()))
        return;
    if (!page.getName().isEmpty()) {
        navi->selectDataPath(page.getName());
        return;
    }
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (!(*it)->isHidden() && shows(*it)) {
            for (QTreeWidgetItem* up = (*it)->parent(); up; up = up->parent())
                up->setExpanded(true);
            tree->setCurrentItem(*it);
            tree->scrollToItem(*it);
            return;
        }
}
} // namespace

void FormularApp::showPages(const declSlist<Identifikator>& pages)
{
    // An entry still open belongs to the form shown so far. One that is
    // refused keeps the form (and the user's text) while the case is the
    // same; the message line says why. An entry on a page of a case that is
    // open no longer goes nowhere, and the new pages follow.
    const bool sameCase = m_view->showsActiveCase();
    if (!m_view->commitPendingEdit(sameCase) && sameCase)
        return;
    // The same for a page's field: what it holds is stored, a refused value
    // keeps the form (its message beside the field).
    if (!m_developerView && sameCase) {
        bool refused = false;
        for (kxFormPage* page : formPages())
            refused = !page->commitPendingEdits() || refused;
        if (refused) {
            m_message->setText(QStringLiteral("Bitte korrigieren Sie zuerst den markierten Wert."));
            m_message->show();
            return;
        }
        m_message->setText(m_view->message());
        m_message->setVisible(!m_view->message().isEmpty());
    }
    m_lastPages.clear();
    for (const Identifikator* id : pages)
        if (id)
            m_lastPages.append(*id);
    m_view->showPages(m_lastPages);
    updatePages();
    QStringList titles;
    for (const Identifikator& id : qAsConst(m_lastPages)) {
        const kxRecordSchema* schemaEntry = kxFormSchemas::schemaFor(kxFormPaths::pathFor(id));
        titles << (id.getTitel().isEmpty() && schemaEntry ? schemaTitle(schemaEntry) : pageTitle(id));
    }
    m_title->setText(titles.join(QStringLiteral(", ")));
    m_needsUpdate = false;
    // The navigation marks the page shown, however it was asked for.
    if (m_lastPages.size() == 1)
        if (QWidget* top = window())
            for (kxNaviView* navi : top->findChildren<kxNaviView*>())
                markShownPage(navi, m_lastPages.first());
    updateButtons();
    showPageHelp();
    emit pagesShown();
}

void FormularApp::updateFormularInhalt(FormularTypeBase*, declSlist<Identifikator>* pages, void*, const QString&)
{
    ++m_updates;
    if (pages) {
        showPages(*pages);
        return;
    }
    m_view->commitPendingEdit();
    m_view->showPages(m_lastPages);
    updatePages();
    m_needsUpdate = false;
    updateButtons();
}

// ---------------------------------------------------------------- last pages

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
