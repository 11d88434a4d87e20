/*
 * Shows a map of differences as table rows and writes the user's decision back into the same map.
 * The constructor fills the table once and records each row's key; modal then runs the dialog and,
 * on confirmation, uses those keys to find the entries again. The map belongs to the caller and
 * must outlive the dialog, since only its pointer is kept.
 */
#include "ekvimportdialog.h"

#include <platform/services/interaction.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

EkvImportDialog::EkvImportDialog(QWidget* parent, QMap<QString, DIFFDATA>* daten, const QString& caption,
                                 bool auswahl, bool vorbelegt)
    : QDialog(parent), m_daten(daten), m_auswahl(auswahl)
{
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(auswahl ? QStringLiteral("Wählen Sie die Angaben, die in den Fall übernommen werden sollen.")
                                     : QStringLiteral("Die folgenden Angaben unterscheiden sich."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("differences"));
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Angabe"), caption, QStringLiteral("Im Fall")});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    // A null map gives an empty table, and confirming it still yields 1.
    if (m_daten) {
        for (auto it = m_daten->cbegin(); it != m_daten->cend(); ++it) {
            const int row = m_table->rowCount();
            m_table->insertRow(row);
            // Row n of the table and m_keys[n] must name the same entry, because modal relies on
            // the index; sorting or removing rows would break that.
            m_keys << it.key();
            auto* label = new QTableWidgetItem(it->bezeichnung);
            if (auswahl) {
                label->setFlags(label->flags() | Qt::ItemIsUserCheckable);
                // Setting a check state is what makes the box appear, so without auswahl the rows
                // have none and vorbelegt has no effect.
                label->setCheckState(vorbelegt ? Qt::Checked : Qt::Unchecked);
            }
            m_table->setItem(row, 0, label);
            m_table->setItem(row, 1, new QTableWidgetItem(it->fremdWert));
            m_table->setItem(row, 2, new QTableWidgetItem(it->fallWert));
        }
    }
    layout->addWidget(m_table, 1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(auswahl ? QStringLiteral("Übernehmen") : QStringLiteral("Weiter"),
                                         QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(820, 420);
}

int EkvImportDialog::modal()
{
    // Reset first, so that a cancelled second run does not report the success of an earlier one.
    m_result = 0;
    if (KltServices::Interaction::execDialog(this) != QDialog::Accepted)
        return m_result;
    if (m_daten) {
        for (int row = 0; row < m_keys.size(); ++row) {
            // Looked up by key rather than through a kept iterator; an entry no longer in the map
            // is skipped.
            auto it = m_daten->find(m_keys.at(row));
            if (it == m_daten->end())
                continue;
            const QTableWidgetItem* label = m_table->item(row, 0);
            // With check boxes, a ticked row gives 2 and an unticked one 0, overwriting any
            // earlier status; without them every row gives 2.
            it->status = (!m_auswahl || (label && label->checkState() == Qt::Checked)) ? 2 : 0;
        }
    }
    m_result = 1;
    return m_result;
}
