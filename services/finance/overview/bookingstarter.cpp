#include "bookingstarter.h"

#include <platform/gui/bookingfactory.h>
#include <platform/core/kxformfield.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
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
      m_button(new QPushButton(QStringLiteral("Belege und Buchungen anzeigen"), this)),
      m_assign(new QPushButton(QStringLiteral("Passende Buchungen übernehmen"), this))
{
    setObjectName(QStringLiteral("BookingStarter"));
    m_title->setObjectName(QStringLiteral("BookingStarterTitle"));
    m_title->setWordWrap(true);
    m_list->setObjectName(QStringLiteral("BookingStarterList"));
    m_list->setMaximumHeight(160);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_title);
    layout->addWidget(m_list);
    m_assign->setObjectName(QStringLiteral("BookingStarterAssign"));
    layout->addWidget(m_assign);
    layout->addWidget(m_button);
    connect(m_button, &QPushButton::clicked, this, &BookingStarter::overviewRequested);
    connect(m_assign, &QPushButton::clicked, this, &BookingStarter::slotAssignFitting);
    slotCheckVisibility();
}

QString BookingStarter::categoryName(const QString& id)
{
    if (m_categoryNames.isEmpty() && m_proxy)
        collectNames(m_proxy->getCategories(), m_categoryNames);
    return m_categoryNames.value(id);
}

void BookingStarter::slotCheckVisibility()
{
    m_list->clear();
    BookingPlugin* plugin = BookingFactory::getInstance()->getPlugin(0);
    const QString dialog = m_dialogPath ? m_dialogPath() : QString();
    QList<BoxItem> items;
    if (!dialog.isEmpty() && plugin)
        items = plugin->getBoxItemsForDialog(dialog, true);
    else if (auto* zorvane = dynamic_cast<ZorvanePlugin*>(plugin))
        items = zorvane->peekBoxItems();  // the change mark stays for the overview
    for (const BoxItem& item : items) {
        // Receipts are marked; a booking's row starts with its day, so the narrow column shows what counts.
        const QString kind = item.getType() == BoxItem::TypeReceipt ? QStringLiteral("Beleg ") : QString();
        QString name = item.getCategoryName();
        if (name.isEmpty())
            name = categoryName(item.getCategory());
        auto* row = new QListWidgetItem(QStringLiteral("%1%2  %3  %4")
                                            .arg(kind, item.getDate().toString(QStringLiteral("dd.MM.yyyy")),
                                                 item.getAmount().getText(2, 12),
                                                 item.getPerson().isEmpty() ? name : item.getPerson()),
                                        m_list);
        row->setData(Qt::UserRole, item.getID());
        row->setToolTip(name);
    }
    if (items.isEmpty())
        m_title->setText(QStringLiteral("Keine Belege und Buchungen für dieses Formular"));
    else if (dialog.isEmpty())
        m_title->setText(QStringLiteral("Ihre Belege und Buchungen (%1)").arg(items.size()));
    else
        m_title->setText(QStringLiteral("Belege und Buchungen zu diesem Formular (%1)").arg(items.size()));
    m_list->setVisible(!items.isEmpty());

    auto* zorvane = dynamic_cast<ZorvanePlugin*>(plugin);
    const QList<BoxItem> fitting = zorvane && !dialog.isEmpty() ? zorvane->getFittingBookings(dialog) : QList<BoxItem>();
    m_assign->setVisible(!fitting.isEmpty());
    if (!fitting.isEmpty()) {
        m_assign->setText(QStringLiteral("Passende Buchungen übernehmen (%1)").arg(fitting.size()));
        m_assign->setToolTip(QStringLiteral("Die Buchungen, deren Kategorie zu diesem Formular passt, werden in "
                                            "seine Zeilen übernommen."));
    }
}

void BookingStarter::slotAssignFitting()
{
    const QString dialog = m_dialogPath ? m_dialogPath() : QString();
    auto* zorvane = dynamic_cast<ZorvanePlugin*>(BookingFactory::getInstance()->getPlugin(0));
    if (dialog.isEmpty() || !zorvane)
        return;
    if (zorvane->assignFittingBookings(dialog) > 0) {
        // The form's values changed: the computation follows.
        kxFormSchemas::notifyChanged(dialog);
        emit formValuesChanged(dialog);
    }
    slotCheckVisibility();
}

void BookingStarter::slotSelectBooking(QString bookingId)
{
    slotCheckVisibility();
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
    const QListWidgetItem* item = m_list->currentItem();
    return item ? item->data(Qt::UserRole).toString() : QString();
}

} // namespace KLT
