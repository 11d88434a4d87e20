#include "kontoeinrichtungpage5.h"

#include "kontoeinrichtungdialog.h"
#include "kontoname.h"

#include <platform/core/jsonreader.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/finance/boxEinrichtung/boxeinrichtungpages.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

namespace {

const QString Zelvanto = QStringLiteral("ZELVANTO");

int sourceOf(const QString& bookingSource)
{
    return bookingSource == QLatin1String("COOPERATION") ? 1 : 0;
}


} // namespace

// ---------------------------------------------------------------- row menu

IconButtonDelegate::IconButtonDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

QList<QPair<QString, QString>> IconButtonDelegate::menuEntries(int value, int row)
{
    QList<QPair<QString, QString>> entries;
    if (value != 0)
        entries << qMakePair(QStringLiteral("Automatischen Abruf ausschalten"), QStringLiteral("konto_off(%1)").arg(row));
    else
        entries << qMakePair(QStringLiteral("Buchungen automatisch abrufen"), QStringLiteral("konto_on(%1)").arg(row));
    entries << qMakePair(kx_replaceMacroText(QStringLiteral("Konto aus $TR(ZORVANE) entfernen"), nullptr, nullptr),
                         QStringLiteral("konto_delete(%1)").arg(row));
    return entries;
}

QWidget* IconButtonDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QWidget(parent);
    editor->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(editor);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    auto* button = new QToolButton(editor);
    button->setObjectName(QStringLiteral("ICON_KONTEXT"));
    button->setText(QStringLiteral("…"));
    button->setToolTip(QStringLiteral("Kontoeinstellungen"));
    button->setFixedWidth(18);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setMenu(new QMenu(button));
    layout->addWidget(button);
    layout->addStretch(1);
    return editor;
}

void IconButtonDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* button = editor ? editor->findChild<QToolButton*>() : nullptr;
    if (!button || !button->menu())
        return;
    QMenu* menu = button->menu();
    menu->clear();
    for (const auto& entry : menuEntries(index.data(Qt::EditRole).toInt(), index.row())) {
        QAction* action = menu->addAction(entry.first);
        const QString link = entry.second;
        connect(action, &QAction::triggered, this, [this, link] { emit const_cast<IconButtonDelegate*>(this)->clicked(link, QString()); });
    }
}

// ---------------------------------------------------------------- page

KontoEinrichtungPage5::KontoEinrichtungPage5(KontoEinrichtungDialog* dialog, const zResId& resId,
                                             KontoEinrichtungDialog_* data)
    : KontoEinrichtungPage(dialog, resId, data,
                           data && data->flag(QStringLiteral("isBackstage"))
                               ? QStringLiteral("Konten aktualisieren und verwalten")
                               : QStringLiteral("Konten für Ihre Steuererklärung"))
{
}

bool KontoEinrichtungPage5::tryToReadXml()
{
    const bool ok = kltOverlayWizzardPage::tryToReadXml();
    m_model = new QStandardItemModel(0, 5, this);
    m_model->setHorizontalHeaderLabels({QStringLiteral("Konto"), QStringLiteral("Inhaber"),
                                        QStringLiteral("IBAN / Kontonummer"), QStringLiteral("In der Steuererklärung"),
                                        QString()});
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("acckontentable"));
    m_view->setModel(m_model);
    m_view->verticalHeader()->hide();
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_view->horizontalHeader()->setSectionResizeMode(4, QHeaderView::Fixed);
    m_view->setColumnWidth(4, 40);
    kxReplacePageControl(this, QStringLiteral("acckontentable"), m_view);
    connect(m_model, &QStandardItemModel::itemChanged, this, [this](QStandardItem* item) {
        if (!m_filling && m_data && item->column() == 3 && m_data->acckontentable.number(item->row(), 5) != 1)
            m_data->acckontentable.set(item->row(), 3, item->checkState() == Qt::Checked ? 1 : 0);
    });
    return ok;
}

void KontoEinrichtungPage5::doBeforeShow()
{
    if (m_dialog)
        m_dialog->setNextButtonText(QStringLiteral("doweiter"));
    kltOverlayWizzardPage::doBeforeShow();
}

void KontoEinrichtungPage5::fill()
{
    if (!m_model || !m_view || !m_data)
        return;
    // The view follows the model's rows; only the ticks of the user are taken.
    m_filling = true;
    m_view->clearSpans();
    m_model->removeRows(0, m_model->rowCount());
    const KontoTabelle& t = m_data->acckontentable;
    m_model->setRowCount(t.rowCount());
    for (int row = 0; row < t.rowCount(); ++row) {
        if (t.number(row, 5) == 1) {
            for (int c = 0; c < 5; ++c) {
                auto* cell = new QStandardItem(c == 0 ? t.text(row, 0) : QString());
                cell->setFlags(Qt::ItemIsEnabled);
                m_model->setItem(row, c, cell);
            }
            continue;
        }
        for (int c = 0; c < 3; ++c) {
            // The name is shown by its link label (below).
            auto* cell = new QStandardItem(c == 0 ? QString() : t.text(row, c));
            if (c == 0)
                cell->setData(t.text(row, 0), Qt::UserRole);
            cell->setFlags(Qt::ItemIsEnabled);
            m_model->setItem(row, c, cell);
        }
        auto* shown = new QStandardItem;
        shown->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        shown->setCheckState(t.number(row, 3) == 1 ? Qt::Checked : Qt::Unchecked);
        m_model->setItem(row, 3, shown);
        auto* menu = new QStandardItem;
        menu->setData(t.number(row, 4), Qt::EditRole);
        menu->setFlags(Qt::ItemIsEnabled | Qt::ItemIsEditable);
        m_model->setItem(row, 4, menu);
    }
    for (int row = 0; row < t.rowCount(); ++row) {
        if (t.number(row, 5) == 1) {
            m_view->setSpan(row, 0, 1, 5);
            auto* label = new QLabel(t.text(row, 0).toHtmlEscaped(), m_view);
            label->setIndent(5);
            label->setAutoFillBackground(true);
            label->setTextFormat(Qt::RichText);
            label->setText(QStringLiteral("<b>%1</b>").arg(t.text(row, 0).toHtmlEscaped()));
            m_view->setIndexWidget(m_model->index(row, 0), label);
        } else {
            // The account's name leads to the account-name dialog.
            auto* name = new QLabel(m_view);
            name->setIndent(3);
            name->setAutoFillBackground(true);
            name->setTextFormat(Qt::RichText);
            name->setText(QStringLiteral("<a href=\"namen_bearbeiten(%1)\">%2</a>")
                              .arg(row)
                              .arg(t.text(row, 0).isEmpty() ? QStringLiteral("Namen vergeben") : t.text(row, 0).toHtmlEscaped()));
            // Queued: the page's table is built anew by some links, this label with it.
            connect(name, &QLabel::linkActivated, this, &KontoEinrichtungPage5::slot_doLink, Qt::QueuedConnection);
            m_view->setIndexWidget(m_model->index(row, 0), name);
        }
    }
    m_filling = false;
    m_view->setMinimumHeight(qMin(400, 30 + 30 * t.rowCount()));
    refreshRowMenus();
}

void KontoEinrichtungPage5::doAfterShow()
{
    if (!m_view)
        return;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    QByteArray list;
    if (m_data && cloud && cloud->isLoggedIn() && cloud->getAccounts(0, list).isOk())
        m_data->importZelvantoAccounts(list);
    if (!m_view->itemDelegateForColumn(4)) {
        auto* delegate = new IconButtonDelegate(m_view);
        m_view->setItemDelegateForColumn(4, delegate);
        // Queued: the menus are built anew after a switch, the sending one with them.
        connect(delegate, &IconButtonDelegate::clicked, this, &KontoEinrichtungPage5::doLink, Qt::QueuedConnection);
    }
    fill();
    kltOverlayWizzardPage::doAfterShow();
}

void KontoEinrichtungPage5::refreshRowMenus()
{
    if (!m_view || !m_data)
        return;
    for (int row = 0; row < m_data->acckontentable.rowCount(); ++row) {
        if (m_data->acckontentable.number(row, 5) != 0)
            continue;
        const QModelIndex index = m_model->index(row, 4);
        m_view->closePersistentEditor(index);
        m_model->setData(index, m_data->acckontentable.number(row, 4), Qt::EditRole);
        m_view->openPersistentEditor(index);
    }
}

const ZelvantoAccount* KontoEinrichtungPage5::accountOf(const QString& link, const QString& prefix, int* rowOut) const
{
    if (!m_data || !link.startsWith(prefix) || !link.endsWith(QLatin1Char(')')))
        return nullptr;
    bool ok = false;
    const int row = link.mid(prefix.size(), link.size() - prefix.size() - 1).toInt(&ok);
    const KontoTabelle& t = m_data->acckontentable;
    // A row or a position that names no account is not acted on.
    if (!ok || row < 0 || row >= t.rowCount() || t.number(row, 5) == 1)
        return nullptr;
    const QVariant position = t.at(row, 6);
    const int index = position.toInt(&ok);
    if (!ok || index < 0 || index >= m_data->zelvantoAccountList.size())
        return nullptr;
    if (rowOut)
        *rowOut = row;
    return &m_data->zelvantoAccountList.at(index);
}

bool KontoEinrichtungPage5::reloadAccounts(int source)
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    QByteArray list;
    if (kontoCloudFailed(this, cloud->getAccounts(source, list)))
        return false;
    m_data->importZelvantoAccounts(list);
    refreshControls();
    fill();
    return true;
}

void KontoEinrichtungPage5::switchAutomatic(const ZelvantoAccount& account, bool on)
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    const ZelvantoAccount a = account;  // the list is rebuilt below
    QString pin;
    if (on) {
        const QString intro = kx_replaceMacroText(
            QStringLiteral("Ich möchte diese $SEMIBOLD_ON()Zugangsdaten speichern$SEMIBOLD_OFF(). So werden regelmäßig alle "
                           "neuen Buchungen von meinem Konto abgerufen und stehen mir $TR(im_PROGNAMEN) zu Verfügung. Ich "
                           "kann die Buchungen jederzeit in meine Steuererklärung übernehmen, damit sie an den passenden "
                           "Stellen angezeigt werden.<br/><br/>Außerdem bin ich bestens vorbereitet für die "
                           "Steuererklärung $Y(1)."),
            nullptr, nullptr);
        QString user;
        if (!KltServices::Interaction::getLogin(this, QStringLiteral("Buchungen automatisch abrufen"), intro, user, pin)) {
            kx_wipeText(pin);
            return;
        }
        if (pin.isEmpty()) {
            // The bank refuses a retrieval without PIN: say so instead of going quiet.
            KltServices::Message::message(this, QStringLiteral("Keine PIN eingegeben"), pinMissingText());
            return;
        }
    } else {
        const QString number = a.iban.isEmpty() ? a.accountNumber : a.iban;
        const int answer = KltServices::Message::message(
            this, QStringLiteral("Automatischen Abruf ausschalten"),
            QStringLiteral("Möchten Sie den automatischen Abruf Ihrer Buchungen für folgendes Konto wirklich "
                           "ausschalten?<br/>$SEMIBOLD_ON()%1, %2, %3$SEMIBOLD_OFF()<br/><br/>Viele Banken speichern die "
                           "Buchungen nur für 3 Monate.Wenn Sie den automatischen Abruf ausschalten, müssen Sie Ihre "
                           "Buchungen selbst regelmäßig abrufen. Sonst stehen vielleicht nicht alle Buchungen für Ihre "
                           "nächste Steuererklärung zur Verfügung.")
                .arg(kx_macroLiteral(a.bankName.toHtmlEscaped()), kx_macroLiteral(a.name.toHtmlEscaped()),
                     kx_macroLiteral(number.toHtmlEscaped())),
            KLT::DialogButton::Yes | KLT::DialogButton::Cancel, KLT::DialogButton::Yes);
        if (answer != int(KLT::DialogButton::Yes))
            return;
    }
    const QList<int> sources{sourceOf(a.bookingSource)};
    QString session;
    if (kontoCloudFailed(this, cloud->loginZelvanto(sources, session))) {
        kx_wipeText(pin);
        return;
    }
    const auto done = [&] {
        kx_wipeText(pin);
        cloud->logoutZelvanto(sources, session);
        kx_wipeText(session);
    };
    if (on) {
        QString transaction;
        if (kontoCloudFailed(this, cloud->updateAccountMovement(a.globalId, a.bookingSource, session, transaction)))
            return done();
        QByteArray status;
        if (kontoCloudFailed(this, cloud->getTransactionStatusAsync(transaction, Zelvanto, session, status)))
            return done();
        if (KLT::JsonReader::document(status).object().value(QStringLiteral("TransactionState")).toString()
            == QLatin1String("WaitingForPinCallback")) {
            QByteArray body = KontoEinrichtungDialog_::pinRequest(pin, true);
            const kxCloudAccessManager::Error e = cloud->setTransactionPin(transaction, a.bookingSource, body, session);
            body.fill('\0');
            if (kontoCloudFailed(this, e))
                return done();
        }
        kx_wipeText(pin);
    }
    QStringList ids;
    if (on)
        ids << a.globalId;
    // Switching off: the other accounts keep their automatic retrieval.
    for (const ZelvantoAccount& other : qAsConst(m_data->zelvantoAccountList))
        if (other.globalId != a.globalId && other.isAutobanking && sourceOf(other.bookingSource) == sources.first())
            ids << other.globalId;
    if (kontoCloudFailed(this, cloud->updateAutobankingAccounts(ids, a.bookingSource, session)))
        return done();
    if (kontoCloudFailed(this, cloud->syncZvShadow(sources, session)))
        return done();
    const kxCloudAccessManager::Error out = cloud->logoutZelvanto(sources, session);
    kx_wipeText(session);
    if (kontoCloudFailed(this, out))
        return;
    if (reloadAccounts(sources.first()))
        refreshRowMenus();
}

void KontoEinrichtungPage5::slot_doLink(const QString& link)
{
    if (!m_data || !m_dialog)
        return;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (link == QLatin1String("konto_einrichten")) {
        QString session;
        if (!cloud || !cloud->loginZelvanto({0}, session).isOk())
            return;
        m_dialog->logoutBanking();
        m_data->setText(QStringLiteral("sessionCredentials"), session);
        kx_wipeText(session);
        const QString credentials = m_data->text(QStringLiteral("sessionCredentials"));
        QString transaction;
        if (kontoCloudFailed(this, cloud->setupAccount(KontoEinrichtungDialog_::startRequest(), Zelvanto, credentials,
                                                       transaction)))
            return;
        m_data->setText(QStringLiteral("transactionId"), transaction);
        QByteArray page;
        if (kontoCloudFailed(this, cloud->getTransactionStatusAsync(transaction, Zelvanto, credentials, page)))
            return;
        m_data->readContactSetupPage(page);
        const int before = m_dialog->pages().size();
        m_dialog->appendNextPage();
        if (m_dialog->pages().size() > before)
            m_dialog->goToPage(m_dialog->pages().last());
        return;
    }
    if (const ZelvantoAccount* account = accountOf(link, QStringLiteral("namen_bearbeiten("))) {
        KltServices::DarkenWidgetRAII darken(this);
        KontoNameDialog dialog(*account, this);
        KltServices::Interaction::execDialog(&dialog);
        return;
    }
    if (const ZelvantoAccount* account = accountOf(link, QStringLiteral("konto_on("))) {
        switchAutomatic(*account, true);
        return;
    }
    if (const ZelvantoAccount* account = accountOf(link, QStringLiteral("konto_off("))) {
        switchAutomatic(*account, false);
        return;
    }
    if (const ZelvantoAccount* account = accountOf(link, QStringLiteral("konto_delete("))) {
        // Removing an account at the service cannot be undone: ask first.
        const ZelvantoAccount a = *account;
        const QString number = a.iban.isEmpty() ? a.accountNumber : a.iban;
        const int answer = KltServices::Message::message(
            this, QStringLiteral("Konto entfernen"),
            QStringLiteral("Möchten Sie folgendes Konto wirklich aus $TR(ZORVANE) entfernen?<br/>"
                           "$SEMIBOLD_ON()%1, %2, %3$SEMIBOLD_OFF()<br/><br/>Die Buchungen dieses Kontos werden dann "
                           "nicht mehr abgerufen.")
                .arg(kx_macroLiteral(a.bankName.toHtmlEscaped()), kx_macroLiteral(a.name.toHtmlEscaped()),
                     kx_macroLiteral(number.toHtmlEscaped())),
            KLT::DialogButton::Yes | KLT::DialogButton::Cancel, KLT::DialogButton::Cancel);
        if (answer != int(KLT::DialogButton::Yes))
            return;
        if (kontoCloudFailed(this, cloud->deleteKonto(a.globalId, Zelvanto)))
            return;
        reloadAccounts(0);
    }
}

bool KontoEinrichtungPage5::eingabeOk()
{
    auto* plugin = KLT::ZorvanePlugin::instance();
    if (!plugin) {
        klt_logAssert("services/finance/kontoEinrichtung/kontoeinrichtungpage5", __LINE__,
                      QStringLiteral("bankingplugin != nullptr: ZorvanePlugin nullptr"));
        return true;
    }
    if (!m_data)
        return true;
    KLT::BookingAccounts chosen;
    const KontoTabelle& t = m_data->acckontentable;
    for (int row = 0; row < t.rowCount(); ++row) {
        if (t.number(row, 5) == 1 || t.number(row, 3) != 1)
            continue;
        const int index = t.number(row, 6);
        if (index < 0 || index >= m_data->zelvantoAccountList.size())
            continue;
        const KLT::BookingAccount account = m_data->bookingAccounts.accountByAccountId(m_data->zelvantoAccountList.at(index).globalId);
        if (account.isValid())
            chosen << account;
    }
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    plugin->setVisibleBookingAccounts(cloud ? cloud->accountId() : QString(), cloud ? cloud->accountName() : QString(),
                                      chosen);
    return true;
}
