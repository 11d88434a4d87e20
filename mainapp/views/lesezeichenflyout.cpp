/*
 * Lists the bookmarks and notes of the active case, opens their pages and switches the bookmark of
 * the page shown. Stored entries carry a dialog path and a record path, and nodeIndexOf() resolves
 * this pair to a node of the navigation tree for titles and for opening. kx_shownPage() goes the
 * other way, from the top dialog or the form viewer to such a pair. The flyout keeps no copy of
 * the case: refresh() rebuilds both lists from it, and toggleShownPage() changes the case first
 * and then refreshes.
 */
#include <mainapp/views/lesezeichenflyout.h>

#include <platform/casefile/casebookmarks.h>
#include <platform/casefile/casenotes.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxnotesoverview.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The flyout deletes itself when it is closed; the QPointer then turns null by itself, so open(),
// instance() and kill() do not meet a dangling pointer.
QPointer<kltLesezeichenFlyout>& current()
{
    static QPointer<kltLesezeichenFlyout> flyout;
    return flyout;
}

// Finds the node by its record first and by its dialog path second; -1 means there is no tree or
// no match.
int nodeIndexOf(const kxNaviTree_* tree, const QString& dlgPath, const QString& dbPath)
{
    if (!tree)
        return -1;
    if (!dbPath.isEmpty()) {
        // A record path the tree does not know is no failure yet: the search goes on with the
        // dialog path.
        const int byRecord = tree->indexOfDataPath(dbPath);
        if (byRecord >= 0)
            return byRecord;
    }
    const kxNaviNode* node = tree->findByPath(dlgPath);
    // findByPath() answers a pointer while the callers need an index, so the node is looked up by
    // its address; a null node skips the loop.
    for (int i = 0; node && i < tree->nodes().size(); ++i)
        if (&tree->nodes().at(i) == node)
            return i;
    return -1;
}

QString titleOf(const QString& dlgPath, const QString& dbPath, const QString& fallback)
{
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    const int i = nodeIndexOf(tree, dlgPath, dbPath);
    // The title in the present tree wins over the stored one. The fallback counts only when the
    // node is not found, and without a fallback the bare dialog path is shown.
    return i >= 0 ? tree->titlePath(i, QStringLiteral(" > ")) : (fallback.isEmpty() ? dlgPath : fallback);
}

} // namespace

QString kx_topDialogPath()
{
    kxFensterStack* stack = GetFensterStack(1);
    QWidget* top = stack ? stack->GetTop() : nullptr;
    if (auto* dialog = qobject_cast<kxDlgPathDialog*>(top))
        return dialog->dlgPath();
    // A window of another class can still name its page through the dynamic property "dlgPath";
    // without that property the result is empty.
    return top ? top->property("dlgPath").toString() : QString();
}

// Answers an empty page, whose isValid() is false, when neither the dialog nor the viewer leads to
// a node of the tree.
kxShownPage kx_shownPage(QWidget* mainWindow)
{
    kxShownPage page;
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree)
        return page;
    int index = -1;
    const QString top = kx_topDialogPath();
    if (!top.isEmpty())
        index = nodeIndexOf(tree, top, QString());
    auto* window = qobject_cast<kxCommonMainWindow*>(mainWindow);
    FormularApp* viewer = window && window->viewController() ? window->viewController()->formularViewer() : nullptr;
    // The viewer is asked not only when no dialog is open but also when the top dialog's path has
    // no node in the tree.
    if (index < 0 && viewer && viewer->isActive() && !viewer->getLastPages().isEmpty()) {
        const Identifikator& first = viewer->getLastPages().first();
        if (!first.getName().isEmpty())
            index = tree->indexOfDataPath(first.getName());
        // Second attempt by form number when the name gave no node. A form number of 0 is not
        // searched for, and the first node with the number ends the loop.
        for (int i = 0; index < 0 && first.getFormNr() && i < tree->nodes().size(); ++i)
            if (tree->nodes().at(i).formNr == first.getFormNr())
                index = i;
    }
    if (index < 0)
        return page;
    const kxNaviNode& node = tree->nodes().at(index);
    page.dlgPath = node.path;
    page.dbPath = node.dataPath;
    page.title = tree->titlePath(index, QStringLiteral(" > "));
    return page;
}

bool kx_openPage(const QString& dlgPath, const QString& dbPath)
{
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    const int i = nodeIndexOf(tree, dlgPath, dbPath);
    // The index is tested first, so a page missing from the tree answers false without touching
    // nodes().
    return i >= 0 && kx_openNaviNode(tree->nodes().at(i));
}

void kx_setStatusText(QWidget* mainWindow, const QString& name, const QString& text)
{
    auto* window = qobject_cast<QMainWindow*>(mainWindow);
    if (!window)
        return;
    // The object name identifies the label, so later calls with the same name reuse it and the
    // status bar does not collect duplicates.
    auto* label = window->statusBar()->findChild<QLabel*>(name);
    if (!label) {
        // No label is made merely to be hidden.
        if (text.isEmpty())
            return;
        label = new QLabel(window->statusBar());
        label->setObjectName(name);
        window->statusBar()->addPermanentWidget(label);
    }
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

QString kx_updateNumberOfNotizenLesezeichen(QWidget* mainWindow)
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const int notes = kxCaseNotes::of(steuer).all().size();
    const int marks = kxCaseBookmarks::of(steuer).size();
    // One note and two bookmarks give "1 Notiz, 2 Lesezeichen"; only the word for notes changes
    // with its count. Without a case, or with both counts at zero, the text stays empty, which
    // hides the label.
    const QString text = steuer && (notes || marks)
                             ? QStringLiteral("%1 %2, %3 %4")
                                   .arg(notes)
                                   .arg(notes == 1 ? QStringLiteral("Notiz") : QStringLiteral("Notizen"))
                                   .arg(marks)
                                   .arg(QStringLiteral("Lesezeichen"))
                             : QString();
    kx_setStatusText(mainWindow, QStringLiteral("notizenLesezeichen"), text);
    return text;
}

// Builds the fixed widgets and connections only; the lists, the hint text and the caption of the
// toggle button stay empty until refresh() runs.
kltLesezeichenFlyout::kltLesezeichenFlyout(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("kltLesezeichenFlyout"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    m_header = new QLabel(QStringLiteral("<b>Lesezeichen und Notizen</b>"), this);
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("lesezeichenClose"));
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    top->addWidget(m_header, 1);
    top->addWidget(close);
    layout->addLayout(top);
    m_empty = new QLabel(this);
    m_empty->setWordWrap(true);
    layout->addWidget(m_empty);
    layout->addWidget(new QLabel(QStringLiteral("Lesezeichen"), this));
    m_bookmarks = new QListWidget(this);
    m_bookmarks->setObjectName(QStringLiteral("lesezeichenListe"));
    m_bookmarks->setWordWrap(true);
    layout->addWidget(m_bookmarks, 1);
    layout->addWidget(new QLabel(QStringLiteral("Seiten mit Notiz"), this));
    m_notes = new QListWidget(this);
    m_notes->setObjectName(QStringLiteral("notizenListe"));
    m_notes->setWordWrap(true);
    layout->addWidget(m_notes, 1);
    m_toggle = new QPushButton(this);
    m_toggle->setObjectName(QStringLiteral("lesezeichenSetzen"));
    layout->addWidget(m_toggle);
    // All notes with the case's tax numbers, to read or print in one place.
    auto* overview = new QPushButton(QStringLiteral("Übersicht der Notizen..."), this);
    overview->setObjectName(QStringLiteral("notizenUebersicht"));
    layout->addWidget(overview);
    connect(overview, &QPushButton::clicked, this, [this] { kxNotesOverview::open(parentWidget()); });
    connect(close, &QToolButton::clicked, this, &QWidget::close);
    // A click is passed on as a row number, so it takes the same way as a direct call of
    // openBookmark().
    connect(m_bookmarks, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { openBookmark(m_bookmarks->row(item)); });
    connect(m_notes, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { openNote(m_notes->row(item)); });
    connect(m_toggle, &QPushButton::clicked, this, &kltLesezeichenFlyout::toggleShownPage);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(340, 380);
}

kltLesezeichenFlyout* kltLesezeichenFlyout::open(QWidget* parent)
{
    // A flyout under another parent cannot be reused, since its place and its page lookup depend
    // on the parent. Deleting a null pointer does nothing, so the first call needs no special
    // case.
    if (!current() || current()->parentWidget() != parent) {
        delete current();
        current() = new kltLesezeichenFlyout(parent);
    }
    // The content is filled while a new flyout is still hidden, so it does not appear empty first.
    current()->refresh();
    current()->place();
    current()->show();
    current()->raise();
    return current();
}

kltLesezeichenFlyout* kltLesezeichenFlyout::instance()
{
    return current();
}

void kltLesezeichenFlyout::kill()
{
    delete current();
}

void kltLesezeichenFlyout::place()
{
    // A parent 1000 wide and a flyout 340 wide give x = 648, a margin of 12 at the right. With a
    // parent 300 wide the sum is -52, and qMax holds the flyout at the left edge.
    if (QWidget* p = parentWidget())
        move(qMax(0, p->width() - width() - 12), 40);
}

void kltLesezeichenFlyout::refresh()
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    m_bookmarks->clear();
    m_notes->clear();
    for (const kxCaseBookmark& m : kxCaseBookmarks::of(steuer)) {
        auto* item = new QListWidgetItem(titleOf(m.dlgPath, m.dbPath, m.title), m_bookmarks);
        // Each row carries its own paths, the dialog path in UserRole and the record path in
        // UserRole + 1. openBookmark() and openNote() read them from there, so both roles must
        // stay in step with these methods.
        item->setData(Qt::UserRole, m.dlgPath);
        item->setData(Qt::UserRole + 1, m.dbPath);
    }
    // The notes are read once and kept while the rows are made.
    const kxCaseNotes notes = kxCaseNotes::of(steuer);
    const auto allNotes = notes.all();
    for (const kxCaseNote& n : allNotes) {
        // The row shows only the first line of a note to stay short; the tooltip holds the whole
        // text.
        const QString firstLine = n.text.section(QLatin1Char('\n'), 0, 0);
        auto* item = new QListWidgetItem(titleOf(n.name, n.dbPath, QString()) + QStringLiteral(": ") + firstLine, m_notes);
        item->setData(Qt::UserRole, n.name);
        item->setData(Qt::UserRole + 1, n.dbPath);
        item->setToolTip(n.text);
    }
    if (!steuer)
        m_empty->setText(QStringLiteral("Es ist kein Fall geöffnet."));
    else if (m_bookmarks->count() == 0 && m_notes->count() == 0)
        m_empty->setText(QStringLiteral("Der Fall hat noch keine Lesezeichen und keine Notizen."));
    else
        m_empty->setText(QStringLiteral("Ein Klick öffnet die Seite."));
    m_empty->setVisible(true);
    const kxShownPage page = kx_shownPage(parentWidget());
    // The button needs both a case and a recognised page, the same two conditions
    // toggleShownPage() tests again before it writes.
    m_toggle->setEnabled(steuer && page.isValid());
    m_toggle->setText(page.isValid() && kxCaseBookmarks::has(steuer, page.dlgPath, page.dbPath)
                          ? QStringLiteral("Lesezeichen dieser Seite entfernen")
                          : QStringLiteral("Lesezeichen für diese Seite setzen"));
}

bool kltLesezeichenFlyout::openBookmark(int row)
{
    QListWidgetItem* item = m_bookmarks->item(row);
    // A row outside the list gives a null item and answers false. If the page cannot be opened,
    // the flyout stays as it is, so the user can pick another entry.
    if (!item || !kx_openPage(item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toString()))
        return false;
    // WA_DeleteOnClose deletes the object through the event loop, not inside close(), so returning
    // from this method is still fine. A caller should not keep the pointer after a true.
    close();
    return true;
}

bool kltLesezeichenFlyout::openNote(int row)
{
    QListWidgetItem* item = m_notes->item(row);
    if (!item || !kx_openPage(item->data(Qt::UserRole).toString(), item->data(Qt::UserRole + 1).toString()))
        return false;
    close();
    return true;
}

void kltLesezeichenFlyout::toggleShownPage()
{
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    // The page is determined anew at the click, because the user may have moved on since the last
    // refresh().
    const kxShownPage page = kx_shownPage(parentWidget());
    if (!steuer || !page.isValid())
        return;
    // The new state is the opposite of the stored one: a page without a bookmark gives true and
    // gets one, a page with one gives false and loses it.
    const bool on = !kxCaseBookmarks::has(steuer, page.dlgPath, page.dbPath);
    kxCaseBookmarks::set(steuer, kxCaseBookmark{page.dlgPath, page.dbPath, page.title}, on);
    // The count in the status bar lies outside the flyout, so refresh() does not cover it and it
    // is updated separately.
    kx_updateNumberOfNotizenLesezeichen(parentWidget());
    refresh();
}
