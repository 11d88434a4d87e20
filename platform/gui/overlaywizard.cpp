/*
 * Runs a sequence of pages as a modal wizard over one shared record. showWizzard() moves the
 * wizard widget into a temporary QDialog, shows the first page not skipped and blocks until
 * close() ends that dialog or the window is closed. The buttons lead to next(), back(), finish()
 * and cancel(); going forward or finishing first asks the current page's eingabeOk(). Page order,
 * skipped page numbers and the state bits together decide in updateButtons() which buttons are
 * offered, and next() in turn goes by the visibility of the Forward button.
 */
#include "overlaywizard.h"

#include <platform/core/datenbase.h>
#include <platform/core/datenbaseregistry.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QDialog>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

kxOverlayDialog::kxOverlayDialog(QWidget* parent, const QString& title, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    setWindowTitle(title);
}

// ---- run guard

namespace {
const char* const kActive = "isWizzardActive";
// Looked up afresh at each call; either object may be absent, and the list is then shorter or
// empty.
QList<QObject*> guardTargets()
{
    QList<QObject*> out;
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        out << main;
    if (kxOption* option = kxOptionsGlobal::getOption(QStringLiteral("MultiProperty"), QStringLiteral("Private")))
        out << option;
    return out;
}
} // namespace

kltWizzardRunGuard::kltWizzardRunGuard()
{
    for (QObject* o : guardTargets()) {
        o->setProperty(kActive, QStringLiteral("true"));
        // Kept as QPointer, so the destructor clears exactly the objects marked here and passes
        // over those deleted while the wizard ran.
        m_marked << o;
    }
}

kltWizzardRunGuard::~kltWizzardRunGuard()
{
    for (const QPointer<QObject>& o : qAsConst(m_marked))
        if (o)
            o->setProperty(kActive, QString());
}

// One marked object is enough, so the answer holds even if only the main widget or only the option
// exists.
bool kltWizzardRunGuard::isActive()
{
    for (QObject* o : guardTargets())
        if (o->property(kActive).toString() == QLatin1String("true"))
            return true;
    return false;
}

// ---- the frame

QString kltOverlayWizzardDialog::buttonLabel(const QString& key)
{
    // Built once at the first call, so the macro text is resolved then and keeps that value for
    // the rest of the run.
    static const QHash<QString, QString> labels{
        {QStringLiteral("doweiter"), QStringLiteral("Weiter")},
        {QStringLiteral("doanmelden"), QStringLiteral("Anmelden")},
        {QStringLiteral("dofertig"), QStringLiteral("Fertigstellen")},
        {QStringLiteral("douebernehmen"), QStringLiteral("Übernehmen")},
        {QStringLiteral("zelvanto_einrichten"), kx_replaceMacroText(QStringLiteral("$TR(zelvanto) einrichten"), nullptr, nullptr)},
    };
    return labels.value(key, key);
}

// The record passes into the dialog's ownership and replaces the earlier one; the returned pointer
// is only borrowed. If the registry creates nothing, the dialog keeps the record it has.
DatenBase* kxDialogFactory::buildDatenBasePtr(kltOverlayWizzardDialog* dialog, const QString& className)
{
    if (!dialog)
        return nullptr;
    DatenBase* record = DatenBaseRegistry::create(className);
    if (record)
        dialog->setEditDaten(record);
    return record;
}

kltOverlayWizzardDialog::kltOverlayWizzardDialog(QWidget* parent, const QString& title, Qt::WindowFlags flags,
                                                 int size, const QString& finishText)
    : kltOverlayWizzardBase(parent, title, flags)
    , m_title(title)
{
    m_titleLabel = new QLabel(title, this);
    m_progress = new QLabel(this);
    m_progress->setVisible(false);
    m_stack = new QStackedWidget(this);
    m_back = new QPushButton(QStringLiteral("Zurück"), this);
    m_next = new QPushButton(QStringLiteral("Weiter"), this);
    // Takes a key or a finished label, as buttonLabel() hands unknown text back.
    m_finish = new QPushButton(buttonLabel(finishText), this);
    m_cancel = new QPushButton(QStringLiteral("Abbrechen"), this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addWidget(m_finish);
    auto* outer = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    head->addWidget(m_titleLabel, 1);
    head->addWidget(m_progress);
    outer->addLayout(head);
    outer->addWidget(m_stack, 1);
    outer->addLayout(buttons);
    // next() and back() are virtual, so a click reaches a derived wizard's override.
    connect(m_next, &QPushButton::clicked, this, [this] { next(); });
    connect(m_back, &QPushButton::clicked, this, [this] { back(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
}

// Left to QWidget's destructor, the pages would be deleted only after m_data, a member, had
// already gone.
kltOverlayWizzardDialog::~kltOverlayWizzardDialog()
{
    // Pages point at the record: they go first.
    qDeleteAll(m_pages);
    m_pages.clear();
}

void kltOverlayWizzardDialog::setEditDaten(DatenBase* data)
{
    // Deletes the previous record, so the argument must not be the one already held. The pages get
    // the new pointer right after.
    m_data.reset(data);
    for (kltOverlayWizzardPage* p : qAsConst(m_pages))
        p->SetEditDaten(data);
}

void kltOverlayWizzardDialog::setWizzardTitle(const QString& title)
{
    m_title = title;
    m_titleLabel->setText(title);
}

void kltOverlayWizzardDialog::showProgress(bool on)
{
    m_progress->setVisible(on);
}

void kltOverlayWizzardDialog::appendPage(kltOverlayWizzardPage* page)
{
    if (!page || m_pages.contains(page))
        return;
    m_pages << page;
    // The page was created without a parent; as a plain widget it can be embedded in the stack
    // instead of being a window of its own.
    page->setWindowFlags(Qt::Widget);
    m_stack->addWidget(page);
    // A page that brings its own record keeps it.
    if (!page->GetEditDaten() && m_data)
        page->SetEditDaten(m_data.get());
}

void kltOverlayWizzardDialog::removePage(kltOverlayWizzardPage* page)
{
    const int index = m_pages.indexOf(page);
    if (index < 0 || index == m_current)
        return;
    m_pages.removeAt(index);
    // Keeps m_current on the same page: with page 3 current, removing page 1 moves the current one
    // to index 2.
    if (index < m_current)
        --m_current;
    m_stack->removeWidget(page);
    // Deferred, so a call still running in the page can return before the page is gone.
    page->deleteLater();
    updateButtons();
}

kltOverlayWizzardPage* kltOverlayWizzardDialog::currentPage() const
{
    return m_current >= 0 && m_current < m_pages.size() ? m_pages[m_current] : nullptr;
}

void kltOverlayWizzardDialog::overjumpPage(bool skip, int pageNumber)
{
    // Removed first, so a number is listed at most once. It is the resource number, not the index,
    // and so stays right when pages move.
    m_skipped.removeAll(pageNumber);
    if (skip)
        m_skipped << pageNumber;
    updateButtons();
}

// Searches from the neighbour of from, which is itself not considered; delta is 1 or -1. With
// pages 0 to 3 and page 1 skipped, 0 forward gives 2 and 3 forward gives -1. Starting at -1
// forward finds the first page.
int kltOverlayWizzardDialog::visibleNeighbour(int from, int delta) const
{
    for (int i = from + delta; i >= 0 && i < m_pages.size(); i += delta)
        if (!m_skipped.contains(m_pages[i]->resId().number()))
            return i;
    return -1;
}

int kltOverlayWizzardDialog::showWizzard(int state)
{
    m_state = state;
    // Clears the flag of an earlier run, which would otherwise hide a cancel in this one.
    m_status &= ~quint32(StatusFinished);
    kltWizzardRunGuard guard;
    QDialog host(parentWidget());
    host.setWindowTitle(m_title);
    auto* hostLayout = new QVBoxLayout(&host);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    QWidget* oldParent = parentWidget();
    setParent(&host);
    hostLayout->addWidget(this);
    m_host = &host;
    // Done once per object, not per run: a second showWizzard() keeps the pages and starts again
    // at the first one not skipped.
    if (!m_initialised) {
        m_initialised = true;
        initDialog();
    }
    showPage(visibleNeighbour(-1, 1));
    const int result = KltServices::Interaction::execDialog(&host);
    // Closed by the window (or a script) without finishing: a cancel.
    if (!hasStatus(StatusFinished) && m_state != StateFinished)
        m_state = StateCancelled;
    // The wizard must leave host before the function returns, because host is a local object and
    // would delete its children with it.
    hostLayout->removeWidget(this);
    setParent(oldParent);
    m_host = nullptr;
    return result;
}

void kltOverlayWizzardDialog::showPage(int index)
{
    if (index < 0 || index >= m_pages.size())
        return;
    kltOverlayWizzardPage* page = m_pages[index];
    // Set before the hooks run, so they already see this page as currentPage().
    m_current = index;
    if (!page->m_xmlRead) {
        // Set before reading and regardless of the result, so the XML is tried only once.
        page->m_xmlRead = true;
        page->tryToReadXml();
    }
    page->initBeforeShow();
    page->doBeforeShow();
    m_stack->setCurrentWidget(page);
    page->refreshControls();
    updateButtons();
    // Last, because the focus can only go to a page that is already the stack's current one.
    page->doAfterShow();
}

void kltOverlayWizzardDialog::updateButtons()
{
    // State 8 (as the current page allows it) makes the current page the last.
    kltOverlayWizzardPage* page = currentPage();
    const int state = page ? page->progressAllowed(m_state) : m_state;
    // A page is last when no unskipped page follows or the state has bit 8: 12 (4 + 8) makes it
    // last even with pages behind it, 4 does not.
    const bool last = m_current >= 0 && (visibleNeighbour(m_current, 1) < 0 || (state & StateLastPage));
    const bool first = visibleNeighbour(m_current, -1) < 0;
    m_back->setEnabled(!first && !(last && m_noReturnFromLast));
    m_next->setVisible(!last);
    m_finish->setVisible(last);
    m_cancel->setVisible(!last || m_cancelOnLast);
    // Counts only pages not skipped. With five pages, index 1 skipped and index 3 current, shown
    // is 4 and pos is 3: "Schritt 3 von 4".
    int shown = 0, pos = 0;
    for (int i = 0; i < m_pages.size(); ++i)
        if (!m_skipped.contains(m_pages[i]->resId().number())) {
            ++shown;
            if (i <= m_current)
                ++pos;
        }
    m_progress->setText(QStringLiteral("Schritt %1 von %2").arg(pos).arg(shown));
    buttonsUpdated();
}

bool kltOverlayWizzardDialog::next()
{
    kltOverlayWizzardPage* page = currentPage();
    if (!page)
        return false;
    const int target = visibleNeighbour(m_current, 1);
    // isVisibleTo() also answers while the wizard itself is not on screen. finish() runs the
    // page's check itself, so it is not asked twice.
    if (target < 0 || !m_next->isVisibleTo(this))
        return finish();
    if (!page->eingabeOk())
        return false;
    // The page may have added pages or skipped some on its way forward.
    const int now = visibleNeighbour(m_current, 1);
    // If the check left no page to go to, the target found before it is used.
    showPage(now >= 0 ? now : target);
    return true;
}

bool kltOverlayWizzardDialog::goForward()
{
    kltOverlayWizzardPage* page = currentPage();
    if (!page || !page->eingabeOk())
        return false;
    const int now = visibleNeighbour(m_current, 1);
    if (now < 0)
        return false;
    showPage(now);
    return true;
}

void kltOverlayWizzardDialog::goToPage(kltOverlayWizzardPage* page)
{
    const int index = m_pages.indexOf(page);
    if (index >= 0)
        showPage(index);
}

void kltOverlayWizzardDialog::movePageToEnd(kltOverlayWizzardPage* page)
{
    const int index = m_pages.indexOf(page);
    if (index < 0 || index == m_pages.size() - 1)
        return;
    kltOverlayWizzardPage* current = currentPage();
    m_pages.removeAt(index);
    m_pages << page;
    // Looked up again, since the move may shift it: with A B C D and C current, moving A to the
    // end changes the index from 2 to 1. The stack needs no reordering, as pages are shown by
    // widget.
    m_current = current ? m_pages.indexOf(current) : -1;
    updateButtons();
}

bool kltOverlayWizzardDialog::back()
{
    const int target = visibleNeighbour(m_current, -1);
    // No eingabeOk() here, so an incomplete page can be left backwards. Testing the button makes
    // direct calls obey noReturnFromLastPage() too.
    if (target < 0 || !m_back->isEnabled())
        return false;
    showPage(target);
    return true;
}

bool kltOverlayWizzardDialog::finish()
{
    kltOverlayWizzardPage* page = currentPage();
    if (!page || !page->eingabeOk())
        return false;
    close(true);
    return true;
}

void kltOverlayWizzardDialog::cancel()
{
    close(false);
}

void kltOverlayWizzardDialog::close(bool finished)
{
    if (finished) {
        // State and flag are set before done(), because showWizzard() reads them once the dialog
        // has ended. Without a running host only the state changes.
        m_state = StateFinished;
        m_status |= StatusFinished;
    } else {
        m_state = StateCancelled;
    }
    if (m_host)
        m_host->done(finished ? QDialog::Accepted : QDialog::Rejected);
}

// ---- pages

kltOverlayWizzardPage::kltOverlayWizzardPage(kltOverlayWizzardDialog* wizard, const zResId& resId, int size)
    : zWinDialog(nullptr, resId, size)
    , m_wizard(wizard)
{
    // Covers a record set before the page was made; appendPage() and setEditDaten() cover the
    // later cases.
    if (wizard && wizard->GetEditDaten())
        SetEditDaten(wizard->GetEditDaten());
}

bool kltOverlayWizzardPage::tryToReadXml()
{
    // The resource number that finds the XML is also the one overjumpPage() skips by.
    const QByteArray data = loadResource(kx_getXmlResourceDll(1), resId().number(), QStringLiteral("XMLRES"));
    return readXml(QString::fromUtf8(data), true);
}

void kltOverlayWizzardPage::doAfterShow()
{
    if (QWidget* w = firstFocusWidget())
        w->setFocus(Qt::OtherFocusReason);
}

bool kltOverlayWizzardPage::eingabeOk()
{
    const QStringList failures = plausiFailures();
    if (failures.isEmpty())
        return true;
    // Only the first failure is told; the user meets the next one on the next try.
    KltServices::Message::message(this, getOrgCaption().isEmpty() ? QStringLiteral("Eingabe fehlt") : getOrgCaption(),
                                  failures.first());
    return false;
}
