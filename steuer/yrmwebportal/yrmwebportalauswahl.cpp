/*
 * Shows a list of members in a dialog and hands back the chosen one, or the wish to create a new
 * one. The table model keeps the full list beside a filtered copy, and typing in the filter field
 * rebuilds that copy. A sorting proxy sits between this model and the view, so view indexes are
 * proxy indexes and must be mapped back before the model can use them. The constructor restores
 * the saved header layout as its last step, and the finished signal saves it again. Afterwards the
 * caller asks isNeuanlegen and getSelectedMitglied for the outcome.
 */
#include "yrmwebportalauswahl.h"

#include <platform/core/quonini.h>

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExp>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString HeaderKey = QStringLiteral("YRM_MitgliedAuswahl_HeaderState");
} // namespace

// ---------------------------------------------------------------- table model

KLT_YrmWebPortalMitgliedTableModel::KLT_YrmWebPortalMitgliedTableModel(const QList<KLT_YrmWebPortalMitglied>& mitglieder,
                                                                       QObject* parent)
    : QAbstractTableModel(parent), m_alle(mitglieder)
{
    // Fills m_sichtbar for the first time; before this call the model has no rows although m_alle
    // is complete.
    setFilter(QString());
}

KLT_YrmWebPortalMitgliedTableModel::~KLT_YrmWebPortalMitgliedTableModel() = default;

int KLT_YrmWebPortalMitgliedTableModel::rowCount(const QModelIndex&) const
{
    // Counts the filtered list, which changes only inside the model reset in setFilter; that reset
    // is how proxy and view learn of a new count.
    return m_sichtbar.size();
}

int KLT_YrmWebPortalMitgliedTableModel::columnCount(const QModelIndex&) const
{
    return 3;
}

QVariant KLT_YrmWebPortalMitgliedTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_sichtbar.size())
        return QVariant();
    const KLT_YrmWebPortalMitglied& m = m_sichtbar.at(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
        case 0:
            return m.getValue(YrmKey::MGNr);
        case 1:
            return m.getValue(YrmKey::NName);
        case 2:
            return m.getValue(YrmKey::VName);
        default:
            return QVariant();
        }
    }
    // The tooltip uses getAnzeigeText(false) while setFilter searches getAnzeigeText(true), so the
    // text a filter matches need not be the one shown here.
    if (role == Qt::ToolTipRole)
        return m.getAnzeigeText(false);
    return QVariant();
}

QVariant KLT_YrmWebPortalMitgliedTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    // The bound on section also keeps the access to the three-element array in range. A key
    // without a label gives an empty heading.
    if (orientation == Qt::Horizontal && section >= 0 && section < 3) {
        const QMap<QString, QString> labels = KLT_YrmWebPortalMitglied::getBezeichnungen();
        const QString keys[] = {YrmKey::MGNr, YrmKey::NName, YrmKey::VName};
        return labels.value(keys[section]);
    }
    // Row headings count from 1 by the row's place in m_sichtbar, so row 0 reads "1".
    return QStringLiteral("%1").arg(section + 1);
}

void KLT_YrmWebPortalMitgliedTableModel::setFilter(const QString& filter)
{
    // Replacing the list inside a reset invalidates all older indexes, the view's current row
    // among them: a row chosen before typing has to be chosen again.
    beginResetModel();
    m_filter = filter;
    m_sichtbar.clear();
    if (filter.isEmpty()) {
        m_sichtbar = m_alle;
    } else {
        // Stars, question marks and brackets the user types are wildcards;
        // a bracket that opens no set stands for itself.
        QRegExp muster(QStringLiteral("*%1*").arg(filter), Qt::CaseInsensitive, QRegExp::Wildcard);
        // Reached only when the first pattern is invalid, and then every opening bracket turns
        // literal: "[" becomes "*[[]*", while "[ab]" is valid at once and keeps working as a set.
        if (!muster.isValid())
            muster = QRegExp(QStringLiteral("*%1*").arg(QString(filter).replace(QLatin1Char('['), QStringLiteral("[[]"))),
                             Qt::CaseInsensitive, QRegExp::Wildcard);
        for (const KLT_YrmWebPortalMitglied& m : m_alle)
            if (muster.exactMatch(m.getAnzeigeText(true)))
                m_sichtbar << m;
    }
    endResetModel();
}

// Expects an index of this model, not one of the sorting proxy, whose row numbers differ as soon
// as the table is sorted.
KLT_YrmWebPortalMitglied KLT_YrmWebPortalMitgliedTableModel::getMitglied(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_sichtbar.size())
        return KLT_YrmWebPortalMitglied();
    return m_sichtbar.at(index.row());
}

// ---------------------------------------------------------------- sort model

KLT_YrmWebPortalMitgliedSortModel::KLT_YrmWebPortalMitgliedSortModel(QObject* parent) : QSortFilterProxyModel(parent) {}

KLT_YrmWebPortalMitgliedSortModel::~KLT_YrmWebPortalMitgliedSortModel() = default;

// Compares what the columns display, so the number "10" sorts before "9".
bool KLT_YrmWebPortalMitgliedSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const QString l = sourceModel()->data(left, Qt::DisplayRole).toString();
    const QString r = sourceModel()->data(right, Qt::DisplayRole).toString();
    return QString::localeAwareCompare(l, r) < 0;
}

// ---------------------------------------------------------------- dialog

KLT_YrmWebPortalMitgliedAuswahl::KLT_YrmWebPortalMitgliedAuswahl(const QList<KLT_YrmWebPortalMitglied>& mitglieder,
                                                                 bool* neuanlegenAnbieten, QWidget* parent)
    : QDialog(parent)
{
    // The pointer is read once and not kept, and null counts as no offer. The user's answer comes
    // back through isNeuanlegen, not through this pointer.
    const bool neu = neuanlegenAnbieten && *neuanlegenAnbieten;
    setWindowTitle(neu ? QStringLiteral("Mitglied auswählen oder neu anlegen") : QStringLiteral("Mitglied auswählen"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // QDialog emits finished for acceptance and rejection alike, so the layout is saved after a
    // cancel too.
    connect(this, &QDialog::finished, this, &KLT_YrmWebPortalMitgliedAuswahl::slotFinished);

    auto* filterLabel = new QLabel(QStringLiteral("Filter:"), this);
    auto* filter = new QLineEdit(this);
    filter->setObjectName(QStringLiteral("filter"));
    connect(filter, &QLineEdit::textChanged, this, &KLT_YrmWebPortalMitgliedAuswahl::changeFilter);
    auto* filterZeile = new QHBoxLayout;
    filterZeile->addWidget(filterLabel, 0);
    filterZeile->addWidget(filter, 1);

    m_model = new KLT_YrmWebPortalMitgliedTableModel(mitglieder, this);
    auto* sort = new KLT_YrmWebPortalMitgliedSortModel(this);
    sort->setSourceModel(m_model);

    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("mitglieder"));
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSortingEnabled(true);
    m_view->horizontalHeader()->setSectionsMovable(false);
    // The view gets the proxy, not m_model; getSelectedMitglied relies on this for its cast and
    // its index mapping.
    m_view->setModel(sort);
    m_view->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    auto* auswaehlen = new QPushButton(QStringLiteral("Auswählen"), this);
    connect(auswaehlen, &QPushButton::clicked, this, &QDialog::accept);
    auto* knoepfe = new QHBoxLayout;
    knoepfe->addWidget(auswaehlen, 0);
    if (neu) {
        auto* anlegen = new QPushButton(QStringLiteral("Neu anlegen"), this);
        connect(anlegen, &QPushButton::clicked, this, &KLT_YrmWebPortalMitgliedAuswahl::neuanlegen);
        knoepfe->addWidget(anlegen, 0);
    }
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    knoepfe->addWidget(abbrechen, 0);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(filterZeile);
    layout->addWidget(m_view, 1);
    layout->addLayout(knoepfe);
    resize(600, 600);
    // Comes after setModel and the stretch mode, because the saved state describes existing
    // sections and replaces the defaults set above.
    restoreHeaderState(m_view->horizontalHeader());
}

KLT_YrmWebPortalMitgliedAuswahl::~KLT_YrmWebPortalMitgliedAuswahl() = default;

KLT_YrmWebPortalMitglied KLT_YrmWebPortalMitgliedAuswahl::getSelectedMitglied() const
{
    // "Auswählen" accepts without asking for a row, so even an accepted dialog can end up with the
    // empty member returned here.
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return KLT_YrmWebPortalMitglied();
    auto* sort = static_cast<QSortFilterProxyModel*>(m_view->model());
    return m_model->getMitglied(sort->mapToSource(current));
}

void KLT_YrmWebPortalMitgliedAuswahl::neuanlegen()
{
    // Both "Auswählen" and "Neu anlegen" end in accept, so this flag alone tells them apart; it
    // must be set before accept closes the dialog.
    m_neuanlegen = true;
    accept();
}

void KLT_YrmWebPortalMitgliedAuswahl::changeFilter(const QString& text)
{
    m_model->setFilter(text);
}

void KLT_YrmWebPortalMitgliedAuswahl::slotFinished()
{
    saveHeaderState(m_view->horizontalHeader());
}

void KLT_YrmWebPortalMitgliedAuswahl::restoreHeaderState(QHeaderView* header)
{
    // Without a saved state, as on first use, the header keeps the defaults from the constructor.
    const QString text = QuonIni().getString(HeaderKey, QString());
    if (text.isEmpty() || !header)
        return;
    // Undoes the hexadecimal form of saveHeaderState; the two must change together.
    header->restoreState(QByteArray::fromHex(text.toUtf8()));
}

void KLT_YrmWebPortalMitgliedAuswahl::saveHeaderState(QHeaderView* header)
{
    // The header state is binary, and hexadecimal digits let it pass through an ini text unharmed.
    if (header)
        QuonIni().writeString(HeaderKey, QString::fromLatin1(header->saveState().toHex()));
}
