/*
 * Shows the chart of accounts of the active project as a searchable tree from which an account
 * number can be dragged or double-clicked into a dialog. The model reads account classes and their
 * accounts from the database and builds a two-level tree, where only the accounts carry a number.
 * A proxy between model and tree filters by a search text stored with each item, so indexes from
 * the tree must be mapped before they are used on the model. Dragging, double-clicking and the
 * keyboard all get their text from mimeData, which keeps what they deliver the same.
 */
#include "accountview.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxdialogobserver.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/widgets/zoomslider.h>

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QSqlQuery>
#include <QVBoxLayout>

#include <memory>

// The style sheet lives in this static library's resources.
static void initAccountPickerResources()
{
    // This macro must not be used inside a namespace, so the helper stands outside KLT. Without
    // the call the linker may leave the resource out of the program, and the style sheet could not
    // be opened.
    Q_INIT_RESOURCE(accountpicker);
}

kxWithArrowKeySupportEdit::kxWithArrowKeySupportEdit(QWidget* parent) : QLineEdit(parent) {}

void kxWithArrowKeySupportEdit::keyPressEvent(QKeyEvent* event)
{
    // The key press only moves the focus and isn't passed on, so the selection in the next widget
    // doesn't move with it. Without a next widget the line edit handles the key as usual.
    if (m_next && (event->key() == Qt::Key_Down || event->key() == Qt::Key_Up)) {
        m_next->setFocus(Qt::TabFocusReason);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

namespace KLT {

namespace {

// Every account class with at least one account in its range.
const char* const ClassQuery =
    "SELECT vonKonto, bisKonto, Bezeichnung FROM eurKontenklassen c WHERE EXISTS "
    "(SELECT 1 FROM eurKontenplan k WHERE k.Nummer BETWEEN c.vonKonto AND c.bisKonto) ORDER BY vonKonto";
// Both bounds are inclusive. Only this query leaves out inactive accounts; the class query does
// not, so a class may arrive here and yield no account at all.
const char* const AccountQuery =
    "SELECT Nummer, Kurzbezeichnung, Bezeichnung, Kategorie, Aktiv, Miravel, Steuerschluessel FROM eurKontenplan "
    "WHERE Nummer BETWEEN ? AND ? AND Aktiv <> 0 ORDER BY Nummer";

bool developer()
{
    return (KLT::global::kx_getTestFlags() & TESTFLAG_DEVELOPER) != 0;
}

QFont classFont(const QFont& base)
{
    QFont f = base;
    f.setWeight(QFont::DemiBold);
    return f;
}

} // namespace

AccountModel::AccountModel(QObject* parent) : QStandardItemModel(parent) {}

AccountModel::~AccountModel() = default;

// Pads to four digits: 420 becomes "0420", while a longer number such as 10000 stays whole.
QString AccountModel::numberText(int number)
{
    return QStringLiteral("%1").arg(number, 4, 10, QLatin1Char('0'));
}

QString AccountModel::toolTipFor(int number, const QString& name, int kategorie, const QString& kategorieName,
                                 int miravel, int schluessel, const QString& schluesselName)
{
    // The names come from a database file: as text, never as markup.
    QString tip = QStringLiteral("<b>%1 %2</b>").arg(numberText(number), name.toHtmlEscaped());
    if (!kategorieName.isEmpty()) {
        tip += QStringLiteral("<br>Kategorie: %1").arg(kategorieName.toHtmlEscaped());
        if (developer())
            tip += QStringLiteral(" (TF4 ID: %1)").arg(kategorie);
    }
    // The value of miravel selects the wording: 0 gives no line about the key, 1 names the key or
    // says that there is none, and any other value names it as a default and stays silent if there
    // is none.
    if (miravel != 0) {
        if (schluessel == 0) {
            if (miravel == 1)
                tip += QStringLiteral("<br>kein Steuerschlüssel");
        } else {
            tip += miravel == 1 ? QStringLiteral("<br>Steuerschlüssel: ") : QStringLiteral("<br>Steuerschlüsselvorbelegung: ");
            tip += schluesselName.toHtmlEscaped();
            if (developer())
                tip += QStringLiteral(" (TF4 ID: %1)").arg(schluessel);
        }
    }
    return tip;
}

void AccountModel::generateData()
{
    // Clearing comes first, so without a database or after a failed class query the tree is empty
    // rather than showing accounts of the previous project. This also makes the method fit for the
    // repeated calls through refillAccounts.
    clear();
    KontoGlobal* konto = GetKontoGlobal(ProjektIndex::activeIndex(), false);
    QSqlDatabase* db = konto ? konto->GetDBConnectKonto_Ptr() : nullptr;
    if (!db)
        return;
    QVector<AccountClassEntry> classes;
    QSqlQuery klassen(*db);
    if (!klassen.exec(QString::fromLatin1(ClassQuery))) {
        kx_logInfo(QStringLiteral("Kontenplan: keine Kontenklassen"));
        return;
    }
    QSqlQuery konten(*db);
    // Prepared once and run again for each class; the two values are bound by position, so the
    // lower bound has to be added first.
    konten.prepare(QString::fromLatin1(AccountQuery));
    while (klassen.next()) {
        const QString von = klassen.value(0).toString();
        const QString bis = klassen.value(1).toString();
        AccountClassEntry entry;
        konten.addBindValue(von.toInt());
        konten.addBindValue(bis.toInt());
        if (!konten.exec())
            continue;
        // Names are looked up once per run of equal values within a class.
        int lastKategorie = 0, lastSchluessel = 0;
        QString kategorieName, schluesselName;
        while (konten.next()) {
            AccountEntry a;
            a.number = konten.value(0).toInt();
            const QString kurz = konten.value(1).toString();
            const QString name = konten.value(2).toString();
            const int kategorie = konten.value(3).toInt();
            const int miravel = konten.value(5).toInt();
            const int schluessel = konten.value(6).toInt();
            // The rows are ordered by number, so equal categories often follow one another: 5, 5,
            // 5, 7 takes two lookups. As the last value starts at 0, a leading category 0 is never
            // looked up; its name stays empty and the tooltip leaves the line out.
            if (kategorie != lastKategorie) {
                lastKategorie = kategorie;
                kategorieName = KontoGlobal::getKategorieBezeichnung(kategorie);
            }
            if (schluessel != lastSchluessel) {
                lastSchluessel = schluessel;
                schluesselName = KontoGlobal::getSteuerschluesselBezeichnung(schluessel, false);
            }
            a.text = numberText(a.number) + QStringLiteral("   ") + kurz;
            // Includes the long name, so a search also finds words that appear only in the
            // tooltip.
            a.searchText = a.text + QLatin1Char(' ') + name;
            a.toolTip = toolTipFor(a.number, name, kategorie, kategorieName, miravel, schluessel, schluesselName);
            // The proxy shows a child only if its parent passes the filter as well, so the class
            // has to contain the search text of all its accounts. The class title is not part of
            // it and can't be searched for.
            entry.searchText += a.searchText;
            entry.accounts << a;
        }
        entry.title = QStringLiteral("%1 - %2 %3").arg(numberText(von.toInt()), numberText(bis.toInt()),
                                                        klassen.value(2).toString());
        // Drops the classes whose accounts are all inactive, which would otherwise be headings
        // that open onto nothing.
        if (!entry.accounts.isEmpty())
            classes << entry;
    }
    for (const AccountClassEntry& c : qAsConst(classes)) {
        auto* top = new QStandardItem(c.title);
        top->setEditable(false);
        top->setDragEnabled(false);
        top->setData(classFont(QFont()), Qt::FontRole);
        top->setData(c.searchText, AccountSearchRole);
        for (const AccountEntry& a : c.accounts) {
            auto* item = new QStandardItem(a.text);
            item->setEditable(false);
            item->setDragEnabled(true);
            item->setToolTip(a.toolTip);
            item->setData(a.number, AccountNumberRole);
            item->setData(a.searchText, AccountSearchRole);
            top->appendRow(item);
        }
        invisibleRootItem()->appendRow(top);
    }
}

// The caller owns the returned object. Only a single index gives a text: the plain number for an
// account, so 420 and not "0420", and an empty text for a class, which has no number.
QMimeData* AccountModel::mimeData(const QModelIndexList& indexes) const
{
    auto* data = new QMimeData;
    if (indexes.size() == 1 && indexes.first().isValid()) {
        const QVariant number = indexes.first().data(AccountNumberRole);
        data->setText(number.isValid() ? QString::number(number.toInt()) : QString());
    }
    return data;
}

AccountTreeView::AccountTreeView(QWidget* parent) : QTreeView(parent)
{
    setAnimated(true);
    setHeaderHidden(true);
    setSortingEnabled(false);
    setIndentation(15);
    setExpandsOnDoubleClick(true);
    setDragEnabled(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBar(new QScrollBar(Qt::Vertical, this));
    setHorizontalScrollBar(new QScrollBar(Qt::Horizontal, this));
    setProperty("DRAWHINT_ACCOUNTVIEW", true);
    connect(this, &QAbstractItemView::doubleClicked, this, &AccountTreeView::accountSelected);
}

AccountTreeView::~AccountTreeView() = default;

void AccountTreeView::accountSelected(const QModelIndex& index)
{
    if (!model())
        return;
    // Takes the same text a drag would deliver. It is empty for a class, so double-clicking one
    // only opens or closes it in the tree.
    std::unique_ptr<QMimeData> data(model()->mimeData({index}));
    if (data && !data->text().isEmpty())
        kxDialogObserver::getDialogObserver()->accountDoubleClicked(data->text());
}

void AccountTreeView::keyPressEvent(QKeyEvent* event)
{
    const QModelIndexList rows = selectionModel() ? selectionModel()->selectedRows() : QModelIndexList();
    const int key = event->key();
    if ((key == Qt::Key_Enter || key == Qt::Key_Return || key == Qt::Key_Space) && rows.size() == 1) {
        // Joins the mouse path through the connection made in the constructor, so Enter, Return
        // and Space pick an account just like a double click. The event still goes on to QTreeView
        // afterwards.
        emit doubleClicked(rows.first());
    } else if (key == Qt::Key_Up && rows.size() == 1 && !indexAbove(rows.first()).isValid()) {
        // There is no row above the first one, so Up leads back to the search field there, the
        // counterpart to the arrow keys that lead from it into the tree.
        emit setFocusToSearch();
        event->accept();
        return;
    }
    QTreeView::keyPressEvent(event);
}

AccountView::AccountView(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AccountView"));
    setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_tree = new AccountTreeView(this);
    m_model = new AccountModel(this);
    m_proxy = new QSortFilterProxyModel(this);
    m_proxy->setSourceModel(m_model);
    m_proxy->setFilterRole(AccountModel::AccountSearchRole);
    m_tree->setModel(m_proxy);

    auto* search = new QWidget(this);
    search->setObjectName(QStringLiteral("AccountSearchWidget"));
    auto* searchLayout = new QHBoxLayout(search);
    searchLayout->setContentsMargins(10, 0, 10, 0);
    m_searchEdit = new kxWithArrowKeySupportEdit(search);
    m_searchEdit->setPlaceholderText(QStringLiteral("Konto suchen..."));
    m_searchEdit->setHasDeleteButton(true);
    m_searchEdit->setNextFocusWidget(m_tree);
    searchLayout->addWidget(m_searchEdit);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &AccountView::setSearch);

    m_emptyLabel = new QLabel(QStringLiteral("<b>Es wurden keine Konten gefunden, die zum Suchbegriff passen.</b>"), this);
    m_emptyLabel->setObjectName(QStringLiteral("AccountSearchEmptyLabel"));
    m_emptyLabel->hide();
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->setContentsMargins(15, 0, 10, 0);

    layout->addWidget(search, 0);
    layout->addWidget(m_tree, 1);
    // Label and tree have the same stretch because they share one place: setSearch shows one and
    // hides the other.
    layout->addWidget(m_emptyLabel, 1);

    m_model->generateData();
    // The model is refilled in place, so proxy and tree stay connected to it.
    connect(kxDialogObserver::getDialogObserver(), &kxDialogObserver::refillAccounts, m_model, &AccountModel::generateData);
    connect(
        m_tree, &AccountTreeView::setFocusToSearch, this, [this] { m_searchEdit->setFocus(Qt::TabFocusReason); },
        Qt::DirectConnection);
    applyStyleSheet();
}

AccountView::~AccountView() = default;

void AccountView::setSearch(const QString& text)
{
    QPersistentModelIndex selected, parent;
    if (text.isEmpty() && m_tree->selectionModel()) {
        const QModelIndexList rows = m_tree->selectionModel()->selectedRows();
        if (rows.size() == 1) {
            // Kept as a persistent index of the source model, because the positions in the proxy
            // shift as soon as the filter is removed. This is what lets an account found by
            // searching stay selected in the full tree.
            selected = m_proxy->mapToSource(rows.first());
            parent = selected.parent();
        }
    }
    // As a fixed string, characters such as "." or "(" are searched for literally and don't act as
    // a pattern.
    m_proxy->setFilterRegExp(QRegExp(text, Qt::CaseInsensitive, QRegExp::FixedString));
    // rowCount() without a parent counts classes only, which is enough since an account is never
    // shown without its class.
    if (m_proxy->rowCount() == 0) {
        m_tree->hide();
        m_emptyLabel->show();
    } else {
        // Hits lie one level down and would stay hidden in closed classes.
        m_tree->expandAll();
        m_tree->show();
        m_emptyLabel->hide();
    }
    if (selected.isValid()) {
        // Closes everything opened for the search and reopens just the class of the selected
        // account. A selected class has no valid parent, so then nothing is expanded.
        m_tree->collapseAll();
        if (parent.isValid())
            m_tree->expand(m_proxy->mapFromSource(parent));
        const QModelIndex current = m_proxy->mapFromSource(selected);
        m_tree->setCurrentIndex(current);
        m_tree->scrollTo(current);
    } else if (text.isEmpty()) {
        m_tree->collapseAll();
    }
}

void AccountView::applyStyleSheet()
{
    initAccountPickerResources();
    // With application-wide styling on, this widget sets no style sheet of its own.
    if (kxOptionsGlobal::getBoolOption(QStringLiteral("useCssAppStyling"), QStringLiteral("Private")))
        return;
    QFile css(QStringLiteral(":/accountview.css"));
    if (css.open(QIODevice::ReadOnly))
        setStyleSheet(QString::fromUtf8(css.readAll()));
}

bool AccountView::event(QEvent* event)
{
    // The style is applied again on a change of interface mode, since the option it depends on is
    // only read in applyStyleSheet.
    if (event->type() == CustomEvent::InterfaceModeChange) {
        applyStyleSheet();
        return true;
    }
    return QWidget::event(event);
}

} // namespace KLT
