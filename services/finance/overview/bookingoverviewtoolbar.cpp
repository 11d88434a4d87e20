/*
 * Builds the bar's widgets and turns clicks and typing into signals or into settings on the filter
 * model. That model holds the usage and account filter, while the menus, the tooltip and the
 * summary line read it back, so a slot has to write to the model before it refreshes them. The
 * search text lives in the line edit and leaves through signals. A sorting choice runs from the
 * menu entry through changeSorting to sortingChanged, whose first receiver hands it to the model.
 * The menus are built afresh on each opening, and their entries carry the choice as dynamic
 * properties that the slots read through sender().
 */
#include "bookingoverviewtoolbar.h"

#include "bookingoverviewstyle.h"

#include <platform/gui/bookingfactory.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/services/appcontext.h>
#include <platform/widgets/button.h>
#include <platform/widgets/kltpopupflyout.h>
#include <platform/widgets/kltresources.h>
#include <platform/widgets/label.h>
#include <platform/widgets/segmentedcontrol.h>

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QStyleOption>
#include <QVBoxLayout>

#include <memory>

namespace KLT {

namespace {

bool bookingsActive() { return BookingOverviewShared::serviceActive(BoxItem::TypeBooking); }
bool receiptsActive() { return BookingOverviewShared::serviceActive(BoxItem::TypeReceipt); }

} // namespace

BookingOverviewToolbar::BookingOverviewToolbar(QWidget* parent) : QWidget(parent)
{
    // Has to come before the icons below are fetched, since it registers the images they are drawn
    // from.
    BookingOverviewStyle::initResources();
    setObjectName(QStringLiteral("BookingOverviewToolbar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);

    // Taken once: the tabs, the refresh button and the look of the settings button keep these
    // values for the life of the bar. The sort texts and a click on settings ask the services
    // again.
    const bool bookings = bookingsActive();
    const bool receipts = receiptsActive();

    m_tabs = new SegmentedControl(this);
    m_tabs->addSegment(QStringLiteral("Belege und Buchungen"));
    m_tabs->addSegment(QStringLiteral("Belege"));
    m_tabs->addSegment(QStringLiteral("Buchungen"));
    connect(m_tabs, &SegmentedControl::currentChanged, this, &BookingOverviewToolbar::currentTabChanged);
    // With a single service there is nothing to switch between. The control is still created, so
    // tabs() can be used without a null check.
    m_tabs->setVisible(bookings && receipts);

    auto* refresh = new IconButton(0, this);
    refresh->setObjectName(QStringLiteral("BookingOverviewRefresh"));
    refresh->setText(QStringLiteral("Aktualisieren"));
    refresh->setToolTip(BookingOverviewShared::aktualisierenTooltipText());
    refresh->setIcon(BookingOverviewStyle::icon(QStringLiteral("ICON_UPDATE_GRAU")));
    connect(refresh, &QPushButton::clicked, this, &BookingOverviewToolbar::synchronizeRequest);
    // Hidden only when there is nothing to fetch: no active account and no receipts service. With
    // 0 accounts but receipts active it stays visible, and so it does with 1 account and no
    // receipts.
    refresh->setVisible(!(BookingFactory::getInstance()->countActiveAccounts() == 0 && !receipts));
    m_refreshButton = refresh;

    m_search = new QLineEdit(this);
    m_search->setMinimumHeight(25);
    m_search->setPlaceholderText(QStringLiteral("Suche..."));
    m_search->setObjectName(QStringLiteral("BookingSearchWidget"));
    m_clearAction = m_search->addAction(QIcon(QStringLiteral(":/close_16")), QLineEdit::TrailingPosition);
    // The overview's own image stands in when the resource gives a null icon; otherwise the action
    // would have nothing to click on.
    if (m_clearAction->icon().isNull())
        m_clearAction->setIcon(BookingOverviewStyle::icon(QStringLiteral("ICON_SUCHE_LEEREN")));
    // The field starts empty, so there is nothing to clear yet. From here on
    // clearFilterButtonVisibility decides.
    m_clearAction->setVisible(false);
    connect(m_clearAction, &QAction::triggered, this, &BookingOverviewToolbar::clearFilter);
    // Qt calls the receivers in the order of connection: the summary line is refreshed first, then
    // filterChanged goes out, and textFilterChanged with the new text comes last.
    connect(m_search, &QLineEdit::textChanged, this, &BookingOverviewToolbar::onUpdateFilterInfoWidget);
    connect(m_search, &QLineEdit::textChanged, this, &BookingOverviewToolbar::filterChanged);
    connect(m_search, &QLineEdit::textChanged, this, &BookingOverviewToolbar::textFilterChanged);
    // The bar listens to its own signal, so the clear action is checked after typing and also
    // after a filter change that leaves the text alone.
    connect(this, &BookingOverviewToolbar::filterChanged, this, &BookingOverviewToolbar::clearFilterButtonVisibility);

    m_filterButton = new Button(this);
    m_filterButton->setObjectName(QStringLiteral("BookingOverviewFilterButton"));
    m_filterButton->setButtonStyle(14);
    m_filterButton->setIcon(BookingOverviewStyle::icon(QStringLiteral("ICON_BUCHUNGFILTER")));
    m_filterButton->setFixedSize(25, 25);
    // Needs m_filterButton, so it cannot move above its creation.
    updateFilterTooltip();
    connect(m_filterButton, &QPushButton::clicked, this, &BookingOverviewToolbar::showFilterMenu);

    m_sortButton = new Button(this);
    m_sortButton->setObjectName(QStringLiteral("BookingOverviewSortButton"));
    m_sortButton->setButtonStyle(14);
    m_sortButton->setFixedSize(25, 25);
    // Sets only the button's look, here "Datum Dez - Jan" (key 0, order 1). No signal is sent and
    // the model is not sorted by this call.
    updateSortButton(0, 1);
    connect(m_sortButton, &QPushButton::clicked, this, &BookingOverviewToolbar::showSortMenu);
    // Connected here, before a user of the bar can connect, so the model is already sorted when
    // outside receivers hear of the change.
    connect(this, &BookingOverviewToolbar::sortingChanged, this, &BookingOverviewToolbar::sortingChangedForModel);

    auto* settings = new Button(this);
    settings->setObjectName(QStringLiteral("BookingOverviewSettingsButton"));
    settings->setFixedSize(25, 25);
    settings->setButtonStyle(14);
    QString text, icon;
    // Tested first, so it wins whichever services are active. The last branch covers receipts
    // alone and also the case of no active service, which matches the type onBankingSetupRequest
    // reports then.
    if (KltServices::AppContext::instance().isFenkoVersion()) {
        text = QStringLiteral("Importe verwalten");
        icon = QStringLiteral("ICON_BUCHUNGSUEBERSICHT");
    } else if (bookings && receipts) {
        text = QStringLiteral("Einstellungen ändern");
        icon = QStringLiteral("ICON_BUCHUNGENVERWALTEN");
    } else if (bookings) {
        text = QStringLiteral("Konten auswählen");
        icon = QStringLiteral("ICON_BUCHUNGENVERWALTEN");
    } else {
        // The text holds a $TR macro and has to pass through expand; the fixed texts above have
        // none.
        text = BookingOverviewStyle::expand(QStringLiteral("Einstellungen der Belegablage $TR(DOKALO) ändern"));
        icon = QStringLiteral("ICON_BELEGEVERWALTEN");
    }
    settings->setIcon(BookingOverviewStyle::icon(icon));
    settings->setToolTip(QStringLiteral("<b>%1</b>").arg(text));
    connect(settings, &QPushButton::clicked, this, &BookingOverviewToolbar::onBankingSetupRequest);
    m_settingsButton = settings;

    row->addWidget(m_tabs);
    row->addWidget(refresh);
    row->addStretch(1);
    row->addWidget(m_search);
    row->addWidget(m_filterButton);
    row->addWidget(m_sortButton);
    row->addWidget(settings);
    outer->addLayout(row);

    // The summary sits in its own strip below the row. While it is hidden the layout gives it no
    // space, so the bar is 30 pixels lower without a search or filter.
    m_filterInfo = new QFrame(this);
    m_filterInfo->setObjectName(QStringLiteral("FilterInfoWidget"));
    m_filterInfo->setFixedHeight(30);
    auto* info = new QHBoxLayout(m_filterInfo);
    info->setContentsMargins(10, 0, 20, 0);
    m_filterInfoLabel = new Label(m_filterInfo);
    m_filterInfoLabel->setObjectName(QStringLiteral("FilterInfoWidgetLabel"));
    m_filterInfoLabel->setAlignment(Qt::AlignCenter);
    info->addWidget(m_filterInfoLabel, 1);
    m_filterInfoClose = new Button(m_filterInfo);
    m_filterInfoClose->setObjectName(QStringLiteral("FilterInfoWidgetClose"));
    m_filterInfoClose->setButtonStyle(8);
    m_filterInfoClose->setText(QStringLiteral("×"));
    m_filterInfoClose->setToolTip(QStringLiteral("Suche und Filter zurücksetzen"));
    connect(m_filterInfoClose, &QPushButton::clicked, this, &BookingOverviewToolbar::onCloseFilterInfoButton);
    info->addWidget(m_filterInfoClose);
    outer->addWidget(m_filterInfo);

    // Gives the strip its first text and visibility. It has to follow the creation of the frame
    // and its label, which it uses unchecked.
    onUpdateFilterInfoWidget();
}

// Looked up at each call and not kept, because the shared current model can be a different one
// next time. Returns null when there is no model or when it is of another class; callers then act
// as if usage were 2 and the account empty, which means no filter.
BookingOverviewFilterModel* BookingOverviewToolbar::targetFilterModel() const
{
    BookingOverviewShared* shared = BookingOverviewShared::instance();
    QSortFilterProxyModel* model = shared->currentProxyModel();
    if (!model)
        model = shared->proxyModel();
    return qobject_cast<BookingOverviewFilterModel*>(model);
}

// A plain QWidget subclass does not draw a style sheet's background or border by itself; drawing
// PE_Widget through the style makes such rules take effect.
void BookingOverviewToolbar::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

// Empties the search text only; the usage and account filters stay in force. The textChanged
// receivers have run by the time filterCleared goes out, and filterCleared is sent even if the
// field was empty already.
void BookingOverviewToolbar::clearFilter()
{
    m_search->clear();
    emit filterCleared();
}

void BookingOverviewToolbar::clearFilterButtonVisibility()
{
    m_clearAction->setVisible(!m_search->text().isEmpty());
}

// Composes the summary from the search text and the model's filters, and hides the strip when
// nothing is in force. Searching for Miete with usage 1 gives: Suchergebnisse für "Miete" (Filter
// aktiv: Nur nicht verwendete Buchungen zeigen). Without the search text the part about the filter
// stands alone, without brackets.
void BookingOverviewToolbar::onUpdateFilterInfoWidget()
{
    QString text;
    if (!m_search->text().isEmpty())
        text = QStringLiteral("Suchergebnisse für \"") + m_search->text() + QLatin1Char('"');
    BookingOverviewFilterModel* model = targetFilterModel();
    const int usage = model ? model->usageFilter() : 2;
    const QString account = model ? model->accountFilter() : QString();
    if (!(usage == 2 && account.isEmpty())) {
        // Remembered before the text grows, so that the closing bracket is added exactly when the
        // opening one was.
        const bool wasEmpty = text.isEmpty();
        if (!wasEmpty)
            text += QStringLiteral(" (");
        text += QStringLiteral("Filter aktiv: ");
        if (usage != 2)
            text += usage == 1 ? QStringLiteral("Nur nicht verwendete Buchungen zeigen")
                               : QStringLiteral("Nur verwendete Buchungen zeigen");
        if (!account.isEmpty()) {
            // The model knows only the account's id; the name has to be looked up among the active
            // accounts. An id that is no longer among them adds no name.
            const BookingAccount a = BookingFactory::getInstance()->getActiveAccounts().accountByAccountId(account);
            if (a.isValid()) {
                // The comma is needed only when a usage text stands before the account.
                if (usage != 2)
                    text += QStringLiteral(", ");
                text += QStringLiteral("nur ") + a.getAccountName() + QStringLiteral(" zeigen");
            }
        }
        if (!wasEmpty)
            text += QLatin1Char(')');
    }
    m_filterInfoLabel->setText(text);
    m_filterInfo->setVisible(!text.isEmpty());
}

// Resets the model's filters and the search together. The model goes first, so receivers of
// filterChanged already find the usage at 2 and the account empty.
void BookingOverviewToolbar::onCloseFilterInfoButton()
{
    if (BookingOverviewFilterModel* model = targetFilterModel()) {
        model->setUsageFilter(2);
        model->setAccountFilter(QString());
    }
    // Sent explicitly because clearing an empty field emits no textChanged. If there was a text,
    // the clear below sends filterChanged a second time.
    emit filterChanged();
    m_search->clear();
    updateFilterTooltip();
    // Needed for the same reason: with an empty search field nothing else would refresh the strip
    // after the model's reset.
    onUpdateFilterInfoWidget();
}

// Names the usage filter only, so a change of account needs no call here. Usage is 0 for used, 1
// for unused and 2 for both.
void BookingOverviewToolbar::updateFilterTooltip()
{
    BookingOverviewFilterModel* model = targetFilterModel();
    const int usage = model ? model->usageFilter() : 2;
    QString tip = QStringLiteral("<b>Aktueller Filter</b>");
    if (usage == 0)
        tip += QStringLiteral("<p>Nur verwendete</p>");
    else if (usage == 1)
        tip += QStringLiteral("<p>Nur nicht verwendete</p>");
    else if (usage == 2)
        tip += QStringLiteral("<p>Verwendete und nicht verwendete</p>");
    m_filterButton->setToolTip(tip);
}

// Builds the menu from the model's present state, so the check marks are right at each opening.
// The caller runs the menu and disposes of it.
QMenu* BookingOverviewToolbar::buildFilterMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("BookingOverviewMenu"));
    BookingOverviewFilterModel* model = targetFilterModel();
    const int usage = model ? model->usageFilter() : 2;
    // The position in this list is the usage value given to the model: entry 1 stands for usage 1.
    // Reordering the texts would change what they do.
    const QStringList usages{QStringLiteral("Nur verwendete Buchungen zeigen"),
                             QStringLiteral("Nur nicht verwendete Buchungen zeigen"),
                             QStringLiteral("Verwendete und nicht verwendete Buchungen zeigen")};
    for (int i = 0; i < usages.size(); ++i) {
        QAction* a = menu->addAction(usages.at(i));
        a->setCheckable(true);
        a->setProperty("filtertype", i);
        a->setChecked(i == usage);
        // The entry already in force is left unconnected, so choosing it changes nothing and sends
        // no signal.
        if (i != usage)
            connect(a, &QAction::triggered, this, &BookingOverviewToolbar::toggleFilter);
    }
    BookingFactory* factory = BookingFactory::getInstance();
    // Choosing an account makes sense only from two on; with 0 or 1 the menu ends after the usage
    // entries.
    if (factory->countActiveAccounts() > 1) {
        const QString account = model ? model->accountFilter() : QString();
        menu->addSeparator();
        // Carries no BookingAccountID property. The slot therefore reads an invalid value, which
        // becomes an empty string and lifts the account filter.
        QAction* all = menu->addAction(QStringLiteral("Alle Konten"));
        all->setCheckable(true);
        all->setChecked(account.isEmpty());
        connect(all, &QAction::triggered, this, &BookingOverviewToolbar::bookingAccounts);
        const BookingAccounts accounts = factory->getActiveAccounts();
        for (const BookingAccount& a : accounts) {
            // Counts the account itself too, so a unique name gives 1. Two accounts named Giro
            // give 2 each and get their konto in brackets, or the account id if the konto is
            // empty, so that they can be told apart.
            int sameName = 0;
            for (const BookingAccount& other : accounts)
                sameName += other.getAccountName() == a.getAccountName() ? 1 : 0;
            QString text = QStringLiteral("Nur ") + a.getAccountName();
            if (sameName > 1)
                text += QStringLiteral(" (") + (a.getKonto().isEmpty() ? a.getAccountID() : a.getKonto()) + QLatin1Char(')');
            QAction* entry = menu->addAction(text);
            entry->setCheckable(true);
            entry->setChecked(account == a.getAccountID());
            entry->setProperty("BookingAccountID", a.getAccountID());
            connect(entry, &QAction::triggered, this, &BookingOverviewToolbar::bookingAccounts);
        }
    }
    for (QAction* a : menu->actions())
        a->setIconVisibleInMenu(true);
    return menu;
}

// exec blocks until the menu closes, then the pointer deletes it. With the parent alone as owner,
// each opening would leave another menu behind until the bar is destroyed.
void BookingOverviewToolbar::showFilterMenu()
{
    std::unique_ptr<QMenu> menu(buildFilterMenu(this));
    menu->exec(m_filterButton->mapToGlobal(m_filterButton->rect().bottomLeft()));
}

// Works only as a slot of a menu entry: called directly, sender() is null and nothing happens. The
// tooltip and the summary read the model, so it is set before them.
void BookingOverviewToolbar::toggleFilter()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    if (BookingOverviewFilterModel* model = targetFilterModel())
        model->setUsageFilter(action->property("filtertype").toInt());
    updateFilterTooltip();
    onUpdateFilterInfoWidget();
    emit filterChanged();
}

// Serves the single accounts and the entry for all of them; the empty id of the latter removes the
// filter.
void BookingOverviewToolbar::bookingAccounts()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    if (BookingOverviewFilterModel* model = targetFilterModel())
        model->setAccountFilter(action->property("BookingAccountID").toString());
    onUpdateFilterInfoWidget();
}

// Packs key and order into one number: key 2 with order 1 gives 5, the icon for a falling amount.
// Order has to be 0 or 1, or the number runs into the next key. Key 3 would give 6 or 7 and has no
// icon, so the name is empty.
QString BookingOverviewToolbar::sortIcon(int key, int order)
{
    switch (key * 2 + order) {
    case 0: return QStringLiteral("ICON_SORT_DATEDOWN");
    case 1: return QStringLiteral("ICON_SORT_DATEUP");
    case 2: return QStringLiteral("ICON_SORT_SENDERDOWN");
    case 3: return QStringLiteral("ICON_SORT_SENDERUP");
    case 4: return QStringLiteral("ICON_SORT_BETRAGUP");
    case 5: return QStringLiteral("ICON_SORT_BETRAGDOWN");
    case 8: return QStringLiteral("ICON_SORT_BEZEICHNUNGDOWN");
    case 9: return QStringLiteral("ICON_SORT_BEZEICHNUNGUP");
    default: return QString();
    }
}

// Order 0 is ascending and 1 descending, as in Qt::SortOrder. An unknown key or order gives an
// empty text. The receipts flag changes only the wording for key 1.
QString BookingOverviewToolbar::sortText(int key, int order, bool receipts)
{
    if (order != 0 && order != 1)
        return QString();
    const QString person = receipts ? QStringLiteral("Empfänger / Absender") : QStringLiteral("Empfänger / Auftraggeber");
    switch (key) {
    case 0: return order == 0 ? QStringLiteral("Datum Jan - Dez") : QStringLiteral("Datum Dez - Jan");
    case 1: return person + (order == 0 ? QStringLiteral(" A - Z") : QStringLiteral(" Z - A"));
    case 2: return order == 0 ? QStringLiteral("Betrag aufsteigend") : QStringLiteral("Betrag absteigend");
    case 4: return order == 0 ? QStringLiteral("Kategorie A - Z") : QStringLiteral("Kategorie Z - A");
    default: return QString();
    }
}

// Offers each sort key in both directions, eight entries in four groups. Key and order travel as
// properties to changeSorting.
QMenu* BookingOverviewToolbar::buildSortMenu(QWidget* parent)
{
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("BookingOverviewMenu"));
    const bool receipts = receiptsActive();
    QAction* first = nullptr;
    // These numbers are later cast to the filter model's Sort, so they have to stay in step with
    // it as well as with sortIcon and sortText.
    for (int key : {0, 1, 2, 4}) {
        if (key != 0)
            menu->addSeparator();
        for (int order : {0, 1}) {
            QAction* a = menu->addAction(BookingOverviewStyle::icon(sortIcon(key, order)), sortText(key, order, receipts));
            a->setProperty("sort", key);
            a->setProperty("sortorder", order);
            a->setIconVisibleInMenu(true);
            connect(a, &QAction::triggered, this, &BookingOverviewToolbar::changeSorting);
            if (!first)
                first = a;
        }
    }
    // Preselects the first entry for the keyboard, whatever sorting is in force.
    menu->setActiveAction(first);
    return menu;
}

void BookingOverviewToolbar::showSortMenu()
{
    std::unique_ptr<QMenu> menu(buildSortMenu(this));
    menu->exec(m_sortButton->mapToGlobal(m_sortButton->rect().bottomLeft()));
}

// Changes icon and tooltip only; the sorting itself travels by sortingChanged.
void BookingOverviewToolbar::updateSortButton(int key, int order)
{
    m_sortButton->setIcon(BookingOverviewStyle::icon(sortIcon(key, order)));
    m_sortButton->setToolTip(QStringLiteral("<b>Aktuelle Sortierung</b><p>") + sortText(key, order, receiptsActive())
                             + QStringLiteral("</p>"));
}

// Reads the choice from the entry, updates the button and then announces it. The model is reached
// through the signal and not from here.
void BookingOverviewToolbar::changeSorting()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const int key = action->property("sort").toInt();
    const int order = action->property("sortorder").toInt();
    updateSortButton(key, order);
    emit sortingChanged(BookingOverviewFilterModel::Sort(key), Qt::SortOrder(order));
}

void BookingOverviewToolbar::sortingChangedForModel(BookingOverviewFilterModel::Sort p_sortoption,
                                                    Qt::SortOrder p_sortorder)
{
    if (BookingOverviewFilterModel* model = targetFilterModel())
        model->updateSorting(p_sortoption, p_sortorder);
}

// With both services active a flyout asks which one to set up. Otherwise the request goes out at
// once, for bookings if they are active and else for receipts.
void BookingOverviewToolbar::onBankingSetupRequest()
{
    auto* button = qobject_cast<QWidget*>(sender());
    if (bookingsActive() && receiptsActive()) {
        // Falls back to the settings button when the slot was not started by a widget, so the
        // flyout has an anchor either way.
        QWidget* anchor = button ? button : m_settingsButton;
        auto* flyout = new Flyout(anchor, 0, anchor);
        flyout->setObjectName(QStringLiteral("BookingOverviewSettingsFlyout"));
        flyout->setDeleteOnClose(true);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        layout->setSpacing(5);
        layout->setContentsMargins(0, 5, 0, 0);
        auto* title = new Label(QStringLiteral("Einstellungen"), content);
        title->setFont(BookingOverviewStyle::semibold(3));
        title->setContentsMargins(10, 0, 10, 0);
        layout->addWidget(title);
        // The flyout deletes itself on closing, and receivers of the signal may close it. The
        // guarded pointer turns null then, and the handler skips its own close.
        QPointer<Flyout> guard(flyout);
        const auto add = [&](const QString& text, BoxItem::Type type) {
            auto* b = new Button(BookingOverviewStyle::expand(text), content);
            b->setButtonStyle(11);
            b->setFont(Font::normal(3));
            // The handler outlives this function, so it copies the guard and the type. Only the
            // outer lambda, which is used up below, may capture by reference.
            connect(b, &QPushButton::clicked, this, [this, guard, type] {
                emit showBankingSetupRequest(type);
                if (guard)
                    guard->close();
            });
            layout->addWidget(b);
        };
        add(QStringLiteral("$TR(DOKALO) bearbeiten"), BoxItem::TypeReceipt);
        add(QStringLiteral("$TR(ZORVANE) bearbeiten"), BoxItem::TypeBooking);
        flyout->setContent(content);
        flyout->show();
        return;
    }
    emit showBankingSetupRequest(bookingsActive() ? BoxItem::TypeBooking : BoxItem::TypeReceipt);
}

} // namespace KLT
