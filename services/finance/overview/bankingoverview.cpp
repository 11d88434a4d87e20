#include "bankingoverview.h"

#include "bookingoverviewmainpage.h"
#include "bookingoverviewstyle.h"
#include "boxitemuploaddialog.h"

#include <platform/casefile/fallinfo.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/kxformfield.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/bookingfactory.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kxprofilechangeaction.h>
#include <platform/gui/kxprogressdialog.h>
#include <platform/imports/sks0001.h>
#include <platform/services/appcontext.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/button.h>
#include <platform/widgets/kltcss.h>
#include <platform/widgets/zoomslider.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSet>
#include <QTimer>
#include <QVBoxLayout>

namespace KLT {

namespace {

const QString GeometryKey = QStringLiteral("banking_overview");
const QString HelpLink = QStringLiteral("help:///tech/miravel_zorvane.html");

bool isSibling() { return KltServices::AppContext::instance().isFenkoVersion(); }

} // namespace

BookingOverviewSettings& BankingOverview::storedSettings()
{
    static BookingOverviewSettings settings;
    return settings;
}

CategoryDialog::Settings& BankingOverview::storedCategoryDialogSettings()
{
    static CategoryDialog::Settings settings;
    return settings;
}

QString BankingOverview::titleFor(bool bookings, bool receipts, bool sibling)
{
    if (bookings && receipts)
        return QStringLiteral("Übersicht der Belege und Buchungen");
    if (receipts)
        return QStringLiteral("Belegübersicht (Dokalo)");
    return sibling ? QStringLiteral("Buchungsübersicht") : QStringLiteral("Buchungsübersicht (Zorvane)");
}

int BankingOverview::commandBarUpdateFor(bool toolbar, bool ribbon)
{
    if (!ribbon)
        return 0;
    return toolbar ? 1 : 2;
}

BankingOverview* BankingOverview::showBankingOverview(QWidget* mainWindow, QWidget* parent)
{
    auto* dialog = new BankingOverview(mainWindow, parent);
    connect(dialog, &QDialog::finished, dialog, &BankingOverview::slotFinished);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (mainWindow)
        KltServices::DarkenWidget::turnOn(mainWindow, KltServices::DarkenWidget::getDefaultBackgroundColor(),
                                          KltServices::DarkenWidget::getDefaultOpacitiy());
    dialog->show();
    return dialog;
}

BankingOverview::BankingOverview(QWidget* mainWindow, QWidget* parent)
    : Dialog(parent, 16, DialogButton::Close, DialogButton::NoButton, isSibling() ? 0 : 4), m_mainWindow(mainWindow)
{
    BookingOverviewStyle::initResources();
    initDialog();
    applyStyles();
}

BankingOverview::~BankingOverview()
{
    if (m_mainWindow)
        KltServices::DarkenWidget::turnOff(m_mainWindow);
    // The main page (and its models) goes before the registry it is in.
    delete m_mainPage;
    m_mainPage = nullptr;
    BookingOverviewShared::destroy();
    kxProfileChangeAction::saveWidgetGeometry(this, GeometryKey);
    invokeMainWindow("updateNumberOfUnassigendBookings");
}

void BankingOverview::invokeMainWindow(const char* slot)
{
    if (m_mainWindow && !QMetaObject::invokeMethod(m_mainWindow, slot, Qt::DirectConnection))
        kx_logWarning(QStringLiteral("Buchungsübersicht: Hauptfenster ohne %1").arg(QString::fromLatin1(slot)));
}

void BankingOverview::initDialog()
{
    enableResize(true);
    enableCloseButton(true);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(titleFor(BookingOverviewShared::serviceActive(BoxItem::TypeBooking),
                            BookingOverviewShared::serviceActive(BoxItem::TypeReceipt), isSibling()));
    setObjectName(QStringLiteral("KLTBankingOverviewDialog"));
    setWindowFilePath(isSibling() ? QStringLiteral("help:///tech/import.html") : HelpLink);
    setMinimumHeight(600);
    buildContent();
    connect(this, &BankingOverview::rebuildRequest, this, &BankingOverview::rebuild, Qt::QueuedConnection);
    connect(this, &Dialog::helpClicked, this, &BankingOverview::onHelpClicked);
    resize(width(), 650);
    kxPlacement fallback;
    // Wide enough for navigation and list, and within a screen of 1024 x 768.
    fallback.size = sizeHint().expandedTo(QSize(1000, 650)).boundedTo(QSize(1000, 700));
    fallback.centre = 2;
    kxProfileChangeAction::restoreWidgetGeometry(this, GeometryKey, fallback);
    // A place stored on a larger screen (or the centre over a window partly
    // off the screen) is brought onto this one.
    kxProfileChangeAction::fitIntoScreen(this);
    // Bound to this main page: a rebuild before it fires drops it.
    QTimer::singleShot(1000, m_mainPage, &BookingOverviewMainpage::setDefaultFocus);
}

void BankingOverview::buildContent()
{
    if (!m_contentHost) {
        m_contentHost = new QWidget(this);
        auto* layout = new QVBoxLayout(m_contentHost);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }
    m_mainPage = new BookingOverviewMainpage(m_contentHost);
    setContent(m_contentHost);
    m_mainPage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_mainPage->applySettings(storedSettings());

    const bool bookings = BookingOverviewShared::serviceActive(BoxItem::TypeBooking);
    const bool receipts = BookingOverviewShared::serviceActive(BoxItem::TypeReceipt);
    QWidget* zoom = m_mainPage->zoomSlider();
    if (zoom) {
        zoom->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
        zoom->setVisible(receipts && !bookings);
    }
    m_belegHinzufuegen = new Button(QStringLiteral("Beleg hinzufügen"), m_mainPage);
    m_belegHinzufuegen->setObjectName(QStringLiteral("BankingOverviewBelegHinzufuegen"));
    connect(m_belegHinzufuegen, &QPushButton::clicked, this, &BankingOverview::slotBelegHinzufuegen);
    m_belegHinzufuegen->hide();
    m_eingabemaske = new Button(QStringLiteral("Zur Eingabemaske"), m_mainPage);
    m_eingabemaske->setObjectName(QStringLiteral("BankingOverviewEingabemaske"));
    connect(m_eingabemaske, &QPushButton::clicked, this, &BankingOverview::slotDialogs);
    m_eingabemaske->setVisible(receipts && !bookings);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("BankingOverviewActionBar"));
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 0, 10, 0);
    barLayout->setSpacing(0);
    barLayout->addWidget(m_belegHinzufuegen);
    barLayout->addStretch(1);
    if (zoom)
        barLayout->addWidget(zoom);
    barLayout->addSpacing(50);
    barLayout->addWidget(m_eingabemaske);
    setExtraActionBarWidget(bar);
    // The slider lives in the bar now; the hidden ones stay hidden there.
    if (zoom)
        zoom->setVisible(receipts && !bookings);
    // The add-receipt button stays hidden, in every combination of services.
    m_belegHinzufuegen->hide();
    m_eingabemaske->setVisible(receipts && !bookings);

    m_mainPage->setZoomSlider(zoom);
    m_mainPage->setBelegHinzufuegenButton(m_belegHinzufuegen);
    m_mainPage->setEingabemaskeButton(m_eingabemaske);

    static const bool registered = [] {
        qRegisterMetaType<QList<BoxItem>>("QList<KLT::BoxItem>");
        qRegisterMetaType<BoxItem::Type>("KLT::BoxItem::Type");
        return true;
    }();
    (void)registered;
    connect(m_mainPage, &BookingOverviewMainpage::onBookingChanged, this, &BankingOverview::slotBookingsChanged,
            Qt::QueuedConnection);
    connect(m_mainPage, &BookingOverviewMainpage::onClose, this, &BankingOverview::slotClose);
    connect(m_mainPage, &BookingOverviewMainpage::showBankingSetupRequest, this,
            &BankingOverview::onShowBankingSetupRequest);
    connect(m_mainPage, &BookingOverviewMainpage::synchronizeRequest, this, &BankingOverview::onSynchronizeRequest);
    connect(m_mainPage, &BookingOverviewMainpage::onCategoryChange, this, &BankingOverview::slotCategoryChange);
    m_contentHost->layout()->addWidget(m_mainPage);
}

void BankingOverview::applyStyles()
{
    setStyleSheet(Css::css(16) + Css::externalCss(QStringLiteral(":/buchungsuebersicht.css")));
    QFrame* title = findChild<QFrame*>(QStringLiteral("frameTitleBar"));
    QFrame* action = findChild<QFrame*>(QStringLiteral("frameActionBar"));
    if (title && action) {
        title->setStyleSheet(BookingOverviewStyle::expand(
            QStringLiteral("QFrame#frameTitleBar { background-color: $COLOR(COLOR_BOOKINGS_COMMON_BLUE); }")));
        action->setStyleSheet(BookingOverviewStyle::expand(
            QStringLiteral("QFrame#frameActionBar { background-color: $COLOR(COLOR_HEADER_BACKGROUND); }")));
    }
}

bool BankingOverview::event(QEvent* event)
{
    if (event->type() == CustomEvent::InterfaceModeChange) {
        applyStyles();
        return true;
    }
    return Dialog::event(event);
}

void BankingOverview::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Enter || event->key() == Qt::Key_Return) {
        event->accept();
        return;
    }
    Dialog::keyPressEvent(event);
}

void BankingOverview::onShowBankingSetupRequest(BoxItem::Type type)
{
    if (m_mainWindow) {
        if (type == BoxItem::TypeBooking) {
            if (!QMetaObject::invokeMethod(m_mainWindow, "startBankingEinrichtung", Qt::DirectConnection,
                                           Q_ARG(bool, true)))
                kx_logWarning(QStringLiteral("Buchungsübersicht: Einrichtung von Zorvane ist noch nicht vorhanden"));
        } else if (type == BoxItem::TypeReceipt) {
            if (!QMetaObject::invokeMethod(m_mainWindow, "startBoxEinrichtung", Qt::DirectConnection))
                kx_logWarning(QStringLiteral("Buchungsübersicht: Einrichtung der Dokalo ist noch nicht vorhanden"));
        }
    }
    emit rebuildRequest();
}

void BankingOverview::onSynchronizeRequest()
{
    if (m_mainWindow)
        invokeMainWindow("getBookingsFromZelvanto");
    emit rebuildRequest();
}

void BankingOverview::rebuild()
{
    {
        KltServices::ScopedUpdateBlocker blocker(this);
        delete m_mainPage;
        m_mainPage = nullptr;
        m_belegHinzufuegen = nullptr;
        m_eingabemaske = nullptr;
        BookingOverviewShared::destroy();
        buildContent();
    }
    show();
}

void BankingOverview::onHelpClicked(QString)
{
    KltServices::SelectionMessageDetails::openLink(HelpLink);
}

void BankingOverview::slotClose(QString p_bookingId)
{
    if (!p_bookingId.isEmpty())
        emit closeFromBooking(p_bookingId);
    QDialog::reject();
}

void BankingOverview::slotFinished(int)
{
    if (m_mainPage)
        storedSettings() = m_mainPage->settings();
}

void BankingOverview::slotBookingsChanged(QList<BoxItem> p_changeBooking)
{
    BookingPlugin* plugin = BookingFactory::getInstance()->getPlugin(0);
    int count = 0;
    if (!plugin || !plugin->updateBoxItems(p_changeBooking, count))
        return;
    // A booking in a form line may have moved to another: the computation
    // follows, and the page behind the overview and the info column show
    // the new values at once.
    kxFormSchemas::notifyChanged(Sks0001_::Path);
    invokeMainWindow("rereadFormViews");
    invokeMainWindow("updateNumberOfUnassigendBookings");
    const int update = commandBarUpdateFor(kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_TOOLBAR")),
                                           kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON")));
    // The main window's updateToolbar refreshes the ribbon's toolbar view, or
    // rebuilds the ribbon when it has none.
    if (update != 0)
        invokeMainWindow("updateToolbar");
}

void BankingOverview::slotDialogs()
{
    if (m_mainPage)
        m_mainPage->slotDialogs();
}

void BankingOverview::slotBelegHinzufuegen()
{
    BoxItemUploadTexts texts;
    texts.title = QStringLiteral("Belege hinzufügen");
    texts.description = BookingOverviewStyle::expand(
        QStringLiteral("Fügen Sie weitere Belege Ihrer $TR(DOKALO) hinzu. Die Inhalte werden automatisch ausgelesen "
                       "und die Belege an der richtigen Stelle in der Steuererklärung angezeigt.<br><br>Unterstützte "
                       "Dateiformate sind PDF, PNG, JPG und GIF."));
    texts.uploadButtonText = QStringLiteral("Hochladen");
    texts.rowBoxTitle = QStringLiteral("Hochgeladene Dateien");
    texts.dropLabelText = QStringLiteral("Dateien hierher ziehen<br>oder");
    texts.dropButtonText = QStringLiteral("Dateien auswählen...");
    texts.closeQuestionTitle = QStringLiteral("Hochladen Beenden");
    texts.closeQuestionText = QStringLiteral("Wenn Sie dieses Fenster schließen, werden alle Hochlade-Prozesse beendet!");
    BoxItemUploadDialog upload(texts, m_belegHinzufuegen, 1);
    // Each file goes to the document box of the signed-in account.
    upload.setUploader([this](const QString& path) -> QString {
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        if (!cloud->isLoggedIn())
            kxCloudLoginDialog::showIfNeed(this);
        if (!cloud->isLoggedIn())
            return QStringLiteral("Sie sind nicht angemeldet.");
        BoxItem created;
        const kxCloudAccessManager::Error error =
            cloud->uploadDokaloDocument(path, BoxItem::TaxCategory_Unkategorisiert, created);
        return error.isOk() ? QString() : error.text();
    });
    upload.adjustSize();
    KltServices::Interaction::execDialog(&upload);
    // The new receipts come back into the case with the box's refresh.
    if (upload.uploadedCount() > 0)
        onSynchronizeRequest();
}

QList<BoxItem> BankingOverview::withBookingsLike(const QList<BoxItem>& items, const BookingTaxCategory& chosen)
{
    BookingPlugin* plugin = BookingFactory::getInstance()->getPlugin(0);
    if (!plugin || items.isEmpty())
        return items;
    const QList<BoxItem> all = plugin->getBoxItems(false);
    QSet<QString> ids;
    for (const BoxItem& item : items)
        ids.insert(item.getID());
    QList<BoxItem> more;
    for (const BoxItem& item : items)
        for (const BoxItem& like : ZorvanePlugin::bookingsLike(item, all))
            if (!ids.contains(like.getID()) && like.getCategory() != chosen.id) {
                ids.insert(like.getID());
                more << like;
            }
    if (more.isEmpty())
        return items;
    const BoxItem& first = items.first();
    const QString text = QStringLiteral("Es gibt %1 weitere Buchung(en) von „%2“ mit dem Text „%3“.<br><br>"
                                        "Sollen alle diese Buchungen ebenfalls unter „%4“ abgelegt werden?")
                             .arg(more.size())
                             .arg(first.getPerson().toHtmlEscaped(),
                                  first.getPurpose().join(QLatin1Char(' ')).toHtmlEscaped(), chosen.name.toHtmlEscaped());
    const unsigned int answer = KltServices::showMessage(this, QStringLiteral("Auf alle gleichartigen Buchungen anwenden"),
                                                         text, KltServices::MessageIcon::Question,
                                                         DialogButton::Yes | DialogButton::No, DialogButton::Yes);
    return answer == DialogButton::Yes ? items + more : items;
}

void BankingOverview::slotCategoryChange(QString p_categoryId, QList<BoxItem> p_boxitems)
{
    using KltServices::MessageIcon;
    if (FallInfo::isMusterfall()) {
        KltServices::showMessage(
            this, QStringLiteral("Änderung der Kategorie nicht möglich"),
            QStringLiteral("Im Musterfall können die Buchungen nicht geändert werden.<br><br>"
                           "<span style=\"white-space:nowrap\">Wenn Sie sich zorvane für Ihr eigenes Bankkonto "
                           "einrichten, können Sie die Kategorien anpassen.</span><br>"
                           "<span style=\"white-space:nowrap\">So werden falsch zugeordnete Buchungen bei den "
                           "passenden Eingabemasken angezeigt.</span>"),
            MessageIcon::Information, DialogButton::Ok, DialogButton::Ok);
        return;
    }
    BookingSource source = BookingSource::Zelvanto;
    bool local = BoxItem::isSameSource(p_boxitems, source) && source == BookingSource::Local;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!local && !cloud->isLoggedIn()) {
        kxCloudLoginDialog::showIfNeed(this);
        if (!cloud->isLoggedIn()) {
            KltServices::showMessage(this, QStringLiteral("Mit Ihrem tamrik:Konto anmelden"),
                                     QStringLiteral("Für das Ändern einer Buchung müssen Sie sich erst anmelden!"),
                                     MessageIcon::Information, DialogButton::Ok, DialogButton::Ok);
            return;
        }
    }

    auto* plugin = dynamic_cast<ZorvanePlugin*>(BookingFactory::getInstance()->getPlugin(0));
    BookingPlugin* base = BookingFactory::getInstance()->getPlugin(0);
    const QVector<BookingTaxCategory> tree = plugin ? plugin->getCategories(true)
                                             : base   ? base->getCategories(true)
                                                      : QVector<BookingTaxCategory>();
    BookingTaxCategory chosen;
    {
        CategoryDialog dialog(BookingOverviewShared::instance(), this);
        if (!storedCategoryDialogSettings().size.isEmpty())
            dialog.setSettings(storedCategoryDialogSettings());
        dialog.setRoot(tree);
        dialog.setSelectCategory(CategoryWidget::getCategoryById(p_categoryId, tree, true));
        const int result = KltServices::Interaction::execDialog(&dialog);
        storedCategoryDialogSettings() = dialog.settings();
        chosen = dialog.selectCategory();
        if (result != QDialog::Accepted || chosen.id.isEmpty())
            return;
    }
    QSet<QString> asked;
    for (const BoxItem& item : p_boxitems)
        asked.insert(item.getID());
    p_boxitems = withBookingsLike(p_boxitems, chosen);
    // Bookings like them may be of the cloud: those need the sign-in too.
    if (local && !(BoxItem::isSameSource(p_boxitems, source) && source == BookingSource::Local)) {
        local = false;
        kxCloudLoginDialog::showIfNeed(this);
        if (!cloud->isLoggedIn())
            return;
    }

    QList<BoxItem> changed;
    QString errorText, errorTitle;
    if (local) {
        changed = p_boxitems;
    } else {
        kxProgressDialog progress(this);
        progress.setWindowTitle(QStringLiteral("Kategorie wird aktualisiert..."));
        progress.setLabelText(QStringLiteral("Kategorie wird aktualisiert..."));
        progress.startPending();
        for (const BoxItem& item : p_boxitems) {
            // Bookings of the case's own import added as like ones change here only.
            if (item.getBookingSource() == BookingSource::Local && !asked.contains(item.getID())) {
                changed << item;
                continue;
            }
            const kxCloudAccessManager::Error error = cloud->changeDokaloCategory(item.getID(), chosen.id, chosen.name);
            if (error.isOk()) {
                changed << item;
                continue;
            }
            errorText = error.text().trimmed();
            if (errorText.isEmpty())
                errorText = QStringLiteral("Es ist ein interner Fehler aufgetreten.");
            errorTitle = QStringLiteral("Kategorie nicht geändert");
            break;
        }
        progress.close();
    }

    if (!changed.isEmpty()) {
        const QList<BoxItem> held = base ? base->getBoxItems(false) : QList<BoxItem>();
        QList<BoxItem> apply;
        for (const BoxItem& c : changed)
            for (const BoxItem& h : held)
                if (h.getID() == c.getID()) {
                    BoxItem item = h;
                    item.changeCategory(chosen.id, chosen.name);
                    apply << item;
                    break;
                }
        slotBookingsChanged(apply);
        QTimer::singleShot(0, this, &BankingOverview::rebuild);
    }
    if (!errorText.isEmpty())
        // The service's text is shown as it came, never read as markup or macros.
        kltMessageError(this, kx_macroLiteral(errorText.toHtmlEscaped()), false, errorTitle);
}

} // namespace KLT
