/*
 * Shows the manager's news as a checkable list with a status line below which the user can start a
 * new fetch. One routine rebuilds list and status from the manager's current data; it runs at
 * construction, when a fetch ends or fails, and after a read mark changes. A flag shared with the
 * check box handler separates rows being filled from clicks by the user. The manager is held by a
 * guarded pointer, so it may be null from the start or become null later.
 */
#include <mainapp/startcenter/newsdialog.h>

#include <platform/cloud/newsmanager.h>
#include <platform/services/interaction.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

kxNewsDialog::kxNewsDialog(QWidget* parent, KLT::NewsManager* manager) : QDialog(parent), m_manager(manager)
{
    setObjectName(QStringLiteral("kxNewsDialog"));
    setWindowTitle(QStringLiteral("Neuigkeiten"));
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("newsStatus"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    m_list = new QTreeWidget(this);
    m_list->setObjectName(QStringLiteral("newsList"));
    m_list->setRootIsDecorated(false);
    m_list->setWordWrap(true);
    m_list->setHeaderLabels({QStringLiteral("Gelesen"), QStringLiteral("Datum"), QStringLiteral("Neuigkeit")});
    m_list->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_list->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(m_list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* reload = buttons->addButton(QStringLiteral("Aktualisieren"), QDialogButtonBox::ActionRole);
    reload->setObjectName(QStringLiteral("newsReload"));
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reload, &QPushButton::clicked, this, [this] {
        if (!m_manager)
            return;
        // Set before the fetch starts, so that a result reported during the call is not
        // overwritten by this text.
        m_status->setText(QStringLiteral("Die Neuigkeiten werden abgerufen ..."));
        m_manager->updateNews();
    });
    // Filling a row also emits itemChanged; without the m_filling test each setCheckState would
    // start another refresh in the middle of the loop. Columns 1 and 2 carry no mark.
    connect(m_list, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0 && !m_filling)
            setRowRead(m_list->indexOfTopLevelItem(item), item->checkState(0) == Qt::Checked);
    });
    if (m_manager) {
        connect(m_manager, &KLT::NewsManager::updateFinished, this, &kxNewsDialog::refresh);
        connect(m_manager, &KLT::NewsManager::updateFailed, this, &kxNewsDialog::refresh);
    }
    resize(600, 400);
    refresh();
}

void kxNewsDialog::refresh()
{
    m_filling = true;
    m_list->clear();
    const QList<KLT::NewsData> news = m_manager ? m_manager->news() : QList<KLT::NewsData>();
    int unread = 0;
    for (const KLT::NewsData& n : news) {
        // One top-level row per entry, in the manager's order: setRowRead uses the row number as
        // index into news().
        auto* item = new QTreeWidgetItem(m_list);
        const bool read = KLT::NewsManager::isRead(n);
        unread += read ? 0 : 1;
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, read ? Qt::Checked : Qt::Unchecked);
        item->setText(1, n.getDate());
        item->setText(2, n.getHeader() + QLatin1Char('\n') + n.getText());
        item->setToolTip(2, n.getPlainReadMoreLink());
        QFont font = item->font(2);
        font.setBold(!read);
        item->setFont(2, font);
    }
    m_filling = false;
    QString status;
    if (!m_manager)
        status = QStringLiteral("Neuigkeiten sind in dieser Installation nicht eingerichtet.");
    else if (news.isEmpty())
        status = m_manager->hasError() ? m_manager->errorText() : QStringLiteral("Es liegen keine Neuigkeiten vor.");
    else
        status = QStringLiteral("%1 Neuigkeit(en), davon %2 ungelesen.").arg(news.size()).arg(unread);
    // With an empty list the error text is already the whole status. Otherwise it follows the
    // count: 5 entries with 2 unread give "5 Neuigkeit(en), davon 2 ungelesen." and then the
    // error.
    if (m_manager && !news.isEmpty() && m_manager->hasError())
        status += QLatin1Char(' ') + m_manager->errorText();
    m_status->setText(status);
}

void kxNewsDialog::setRowRead(int row, bool read)
{
    if (!m_manager)
        return;
    const QList<KLT::NewsData> news = m_manager->news();
    // Also catches the -1 that indexOfTopLevelItem returns for an unknown item.
    if (row < 0 || row >= news.size())
        return;
    KLT::NewsManager::setRead(news.at(row), read);
    // Rebuilds everything, so that bold type and unread count follow the new mark.
    refresh();
}

void kxNewsDialog::open(QWidget* parent, KLT::NewsManager* manager)
{
    kxNewsDialog dialog(parent, manager);
    KltServices::Interaction::execDialog(&dialog);
}
