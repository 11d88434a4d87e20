#include "bookingstarter.h"

#include <platform/core/kxformfield.h>
#include <platform/gui/bookingfactory.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QPalette>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

namespace KLT {

namespace {
void collectNames(const QVector<BookingTaxCategory>& tree, QHash<QString, QString>& names)
{
    for (const BookingTaxCategory& c : tree) {
        if (!c.id.isEmpty())
            names.insert(c.id, c.name);
        collectNames(c.subCategories, names);
    }
}
} // namespace

BookingStarter::BookingStarter(QSharedPointer<IProxyBanking> proxy, QWidget* parent)
    : QWidget(parent), m_proxy(std::move(proxy)), m_title(new QLabel(this)), m_list(new QListWidget(this)),
      m_button(new QPushButton(QStringLiteral("Belege und Buchungen"), this)),
      m_assign(new QPushButton(QStringLiteral("Passende Buchungen übernehmen"), this))
{
    setObjectName(QStringLiteral("BookingStarter"));
    m_title->setObjectName(QStringLiteral("BookingStarterTitle"));
    m_title->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("BookingStarterList"));
    m_list->setMaximumHeight(160);
    // Every row is one line of the same font: the list lays out the rows
    // without asking each for its size.
    m_list->setUniformItemSizes(true);
    m_list->viewport()->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_title);
    layout->addWidget(m_list);
    m_assign->setObjectName(QStringLiteral("BookingStarterAssign"));
    layout->addWidget(m_assign);
    layout->addWidget(m_button);
    // The blue button the set-up wizards' last pages point to; as wide as a
    // plain button, so that the info column keeps its width.
    m_button->setObjectName(QStringLiteral("BookingStarterOverview"));
    QPalette blue = m_button->palette();
    blue.setColor(QPalette::Button, QColor(0x1f, 0x6f, 0xb5));
    blue.setColor(QPalette::ButtonText, Qt::white);
    m_button->setPalette(blue);
    m_button->setAutoFillBackground(true);
    // Short, so that the info column leaves the forms room on a small screen.
    m_button->setToolTip(QStringLiteral("Die Belege und Buchungen in der Buchungsübersicht anzeigen"));
    connect(m_button, &QPushButton::clicked, this, &BookingStarter::overviewRequested);
    connect(m_assign, &QPushButton::clicked, this, &BookingStarter::slotAssignFitting);
    slotCheckVisibility();
}

QString BookingStarter::categoryName(const QString& id) const
{
    if (m_categoryNames.isEmpty() && m_proxy)
        collectNames(m_proxy->getCategories(), m_categoryNames);
    return m_categoryNames.value(id);
}

QString BookingStarter::titleText(bool form, int shown, int fitting)
{
    // The heading counts what the list shows and, above the button, what
    // waits to be taken: it never says "none" while the button offers some.
    QString title;
    if (shown == 0 && fitting == 0)
        return form ? QStringLiteral("Keine Belege und Buchungen für dieses Formular")
                    : QStringLiteral("Keine Belege und Buchungen");
    if (shown > 0)
        title = form ? QStringLiteral("Belege und Buchungen zu diesem Formular (%1)").arg(shown)
                     : QStringLiteral("Ihre Belege und Buchungen (%1)").arg(shown);
    if (fitting > 0) {
        const QString waiting = fitting == 1 ? QStringLiteral("1 passende Buchung noch nicht übernommen")
                                             : QStringLiteral("%1 passende Buchungen noch nicht übernommen").arg(fitting);
        title = title.isEmpty() ? waiting : title + QStringLiteral("; ") + waiting;
    }
    return title;
}

void BookingStarter::slotCheckVisibility()
{
    m_list->clear();
    // The items read last go before the case is read again: the two lists
    // of a large case never live side by side.
    m_waiting = QList<BoxItem>();
    m_rowsWaiting = false;
    BookingPlugin* plugin = BookingFactory::getInstance()->getPlugin(0);
    const QString dialog = m_dialogPath ? m_dialogPath() : QString();
    QList<BoxItem> items;
    if (!dialog.isEmpty() && plugin)
        items = plugin->getBoxItemsForDialog(dialog, true);
    else if (auto* zorvane = dynamic_cast<ZorvanePlugin*>(plugin))
        items = zorvane->peekBoxItems();  // the change mark stays for the overview
    const int shown = items.size();
    m_waiting = std::move(items);
    m_rowsWaiting = true;
    m_list->setVisible(shown > 0);
    m_list->viewport()->update(); // a list on screen makes its rows when it is drawn next

    auto* zorvane = dynamic_cast<ZorvanePlugin*>(plugin);
    const QList<BoxItem> fitting = zorvane && !dialog.isEmpty() ? zorvane->getFittingBookings(dialog) : QList<BoxItem>();
    m_title->setText(titleText(!dialog.isEmpty(), shown, fitting.size()));
    m_assign->setVisible(!fitting.isEmpty());
    if (!fitting.isEmpty()) {
        m_assign->setText(QStringLiteral("Passende Buchungen übernehmen (%1)").arg(fitting.size()));
        m_assign->setToolTip(QStringLiteral("Die Buchungen, deren Kategorie zu diesem Formular passt, werden in "
                                            "seine Zeilen übernommen."));
    }
}

void BookingStarter::makeRows() const
{
    if (!m_rowsWaiting)
        return;
    m_rowsWaiting = false;
    const QList<BoxItem> items = std::move(m_waiting);
    m_waiting = QList<BoxItem>();
    for (const BoxItem& item : items) {
        // Receipts are marked; a booking's row starts with its day, so the narrow column shows what counts.
        const QString kind = item.getType() == BoxItem::TypeReceipt ? QStringLiteral("Beleg ") : QString();
        QString name = item.getCategoryName();
        if (name.isEmpty())
            name = categoryName(item.getCategory());
        // Made whole before it joins the list: an item made into the list
        // and then changed costs the list a change notice each time.
        auto* row = new QListWidgetItem(QStringLiteral("%1%2  %3  %4")
                                            .arg(kind, item.getDate().toString(QStringLiteral("dd.MM.yyyy")),
                                                 moneyText(item.getAmount()),
                                                 item.getPerson().isEmpty() ? name : item.getPerson()));
        row->setData(Qt::UserRole, item.getID());
        row->setToolTip(name);
        m_list->addItem(row);
    }
}

QListWidget* BookingStarter::list() const
{
    makeRows();
    return m_list;
}

bool BookingStarter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport() && event->type() == QEvent::Paint)
        makeRows();
    return QWidget::eventFilter(watched, event);
}

void BookingStarter::slotAssignFitting()
{
    const QString dialog = m_dialogPath ? m_dialogPath() : QString();
    auto* zorvane = dynamic_cast<ZorvanePlugin*>(BookingFactory::getInstance()->getPlugin(0));
    if (dialog.isEmpty() || !zorvane)
        return;
    // A child's costs go to that child's page, a person's to that person's:
    // where the booking does not tell whose they are, the user says it. A
    // booking left without an answer is not taken.
    // A question left unanswered is not asked again for the bookings like
    // it (the other months of the same fee), as an answer holds for them too.
    int unowned = 0;
    QSet<QString> left;
    for (const BoxItem& b : zorvane->getOwnerMissing(dialog)) {
        if (left.contains(b.getID())) {
            ++unowned;
            continue;
        }
        const QList<Sks0001_::Owner> choices = zorvane->getOwnerChoices(b, dialog);
        if (choices.isEmpty())
            continue;  // decided with a booking like it just before
        QStringList names;
        int current = 0;
        for (const Sks0001_::Owner& o : choices) {
            if (o.dialog == dialog)
                current = int(names.size());
            names << o.name;
        }
        const QString label =
            QStringLiteral("Die Buchung „%1“ vom %2 über %3 nennt nicht, zu wem sie gehört (Zweck: %4). Bitte wählen Sie, "
                           "in wessen Angaben sie übernommen wird:")
                .arg(b.getPerson(), b.getDate().toString(QStringLiteral("dd.MM.yyyy")),
                     EuroType::fromCents(qAbs(b.getAmount().cents())).getText(2, EuroType::Grouping | EuroType::WithEuroSign),
                     b.getPurpose().join(QLatin1Char(' ')));
        bool ok = false;
        const QString chosen = KltServices::Interaction::getItem(this, QStringLiteral("Zuordnung der Buchung"), label,
                                                                 names, current, &ok);
        const int at = int(names.indexOf(chosen));
        if (ok && at >= 0 && zorvane->setOwner(b, choices.at(at).dialog))
            continue;
        ++unowned;
        if (!ok)
            for (const BoxItem& like : zorvane->getBookingsLike(b))
                if (like.getCategory() == b.getCategory())
                    left.insert(like.getID());
    }
    // Of a craftsman's or household service's invoice only the labour counts
    // (with machine and travel costs); where the purpose names none, the
    // user says it from the invoice. An invoice left without one is not taken.
    int waiting = 0;
    for (const BoxItem& b : zorvane->getLabourShareMissing(dialog)) {
        const qint64 paid = -b.getAmount().cents();
        const QString label =
            QStringLiteral("Die Zahlung an „%1“ vom %2 über %3 nennt keinen Lohnanteil. Die Steuerermäßigung von 20 % gilt "
                           "nur für die Arbeits-, Maschinen- und Fahrtkosten, nicht für das Material. Bitte geben Sie "
                           "diesen Anteil laut Rechnung ein (Zweck: %4):")
                .arg(b.getPerson(), b.getDate().toString(QStringLiteral("dd.MM.yyyy")),
                     EuroType::fromCents(paid).getText(2, EuroType::Grouping | EuroType::WithEuroSign),
                     b.getPurpose().join(QLatin1Char(' ')));
        for (;;) {
            bool ok = false;
            const QString text = KltServices::Interaction::getText(this, QStringLiteral("Lohnanteil der Rechnung"), label,
                                                                   QString(), &ok);
            if (!ok) {
                ++waiting;
                break;
            }
            bool valid = false;
            const EuroType share = EuroType::fromText(text.trimmed(), &valid);
            if (valid && !share.isNull() && share.cents() >= 0 && share.cents() <= paid
                && zorvane->setLabourShare(b.getID(), share.cents()))
                break;
            kltMessageError(this,
                            QStringLiteral("Bitte geben Sie den Lohnanteil als Betrag von 0,00 bis %1 ein, z. B. 240,00.")
                                .arg(EuroType::fromCents(paid).getText(2, EuroType::Grouping)),
                            false, QStringLiteral("Lohnanteil der Rechnung"));
        }
    }
    const int taken = zorvane->assignFittingBookings(dialog);
    if (waiting > 0)
        kltMessageHinweis(this,
                          (waiting == 1 ? QStringLiteral("Eine Rechnung ohne Lohnanteil wurde nicht übernommen.")
                                        : QStringLiteral("%1 Rechnungen ohne Lohnanteil wurden nicht übernommen.").arg(waiting))
                              + QStringLiteral(" Sie werden wieder angeboten, sobald Sie „Passende Buchungen übernehmen“ "
                                               "wählen."),
                          false, QStringLiteral("Lohnanteil der Rechnung"));
    if (unowned > 0)
        kltMessageHinweis(this,
                          (unowned == 1 ? QStringLiteral("Eine Buchung ohne Zuordnung wurde nicht übernommen.")
                                        : QStringLiteral("%1 Buchungen ohne Zuordnung wurden nicht übernommen.").arg(unowned))
                              + QStringLiteral(" Sie werden wieder angeboten, sobald Sie „Passende Buchungen übernehmen“ "
                                               "wählen."),
                          false, QStringLiteral("Zuordnung der Buchung"));
    if (taken > 0) {
        // The form's values changed: the computation follows.
        kxFormSchemas::notifyChanged(dialog);
        emit formValuesChanged(dialog);
    }
    slotCheckVisibility();
}

void BookingStarter::slotSelectBooking(QString bookingId)
{
    slotCheckVisibility();
    makeRows();
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->data(Qt::UserRole).toString() == bookingId) {
            m_list->setCurrentRow(i);
            m_list->scrollToItem(m_list->item(i));
            return;
        }
    m_list->setCurrentRow(-1);
}

QString BookingStarter::selectedBookingId() const
{
    // Rows that still wait were never shown, and the list was emptied when
    // they were read, so none of them is selected: the answer is known
    // without making them (a case of 100,000 bookings would make them all).
    if (m_rowsWaiting)
        return QString();
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace KLT
