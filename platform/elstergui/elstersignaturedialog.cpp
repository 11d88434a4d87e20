#include "elstersignaturedialog.h"

#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QColor>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace KLT {

// ---------------------------------------------------------------- one certificate

ElsterSignatureEditDialog::ElsterSignatureEditDialog(QWidget* parent, const QString& title,
                                                     const kltElsterCertificateInfoItem* current)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ElsterSignatureEditDialog"));
    setWindowTitle(title);
    if (current)
        m_item = *current;
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto* fileRow = new QHBoxLayout;
    m_path = new QLineEdit(m_item.text, this);
    m_path->setObjectName(QStringLiteral("elsterSigPfad"));
    m_path->setMinimumWidth(320);
    auto* browseButton = new QPushButton(QStringLiteral("Durchsuchen ..."), this);
    browseButton->setObjectName(QStringLiteral("elsterSigDurchsuchen"));
    connect(browseButton, &QPushButton::clicked, this, &ElsterSignatureEditDialog::browse);
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(browseButton);
    form->addRow(QStringLiteral("Zertifikatsdatei:"), fileRow);
    m_pin = new QLineEdit(this);
    m_pin->setObjectName(QStringLiteral("elsterSigPin"));
    m_pin->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("PIN:"), m_pin);
    layout->addLayout(form);
    auto* note = new QLabel(QStringLiteral("Mit der PIN wird das Zertifikat geöffnet, um Inhaber, Art und Gültigkeit zu "
                                           "lesen. Die PIN wird nicht gespeichert; beim Senden fragen wir sie erneut ab."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("elsterSigFehler"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #c00000;"));
    m_error->hide();
    layout->addWidget(m_error);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ElsterSignatureEditDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ElsterSignatureEditDialog::reject);
    layout->addWidget(buttons);
}

ElsterSignatureEditDialog::~ElsterSignatureEditDialog()
{
    wipePin();
}

void ElsterSignatureEditDialog::wipePin()
{
    if (m_pin)
        m_pin->clear();
}

void ElsterSignatureEditDialog::browse()
{
    const QString path = KltServices::Interaction::getOpenFileName(
        this, QStringLiteral("ELSTER-Zertifikat auswählen"), m_path->text(), QStringLiteral("ELSTER-Zertifikat (*.pfx *.p12)"));
    if (!path.isEmpty())
        m_path->setText(path);
}

void ElsterSignatureEditDialog::accept()
{
    const QString path = m_path->text().trimmed();
    QString error;
    kltElsterCertificateInfoItem read;
    read.registryIndex = m_item.registryIndex;
    QString pin = m_pin->text();
    const bool ok = !path.isEmpty() && ElsterSignatureList::readFile(path, pin, read, error);
    pin.fill(QLatin1Char('\0'));
    if (!ok) {
        m_error->setText(path.isEmpty() ? QStringLiteral("Bitte wählen Sie Ihre Zertifikatsdatei.") : error);
        m_error->show();
        return;
    }
    wipePin();
    m_item = read;
    QDialog::accept();
}

void ElsterSignatureEditDialog::reject()
{
    wipePin();
    QDialog::reject();
}

// ---------------------------------------------------------------- the list

ElsterSignatureDialog::ElsterSignatureDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ElsterSignatureDialog"));
    setWindowTitle(QStringLiteral("ELSTER-Zertifikate"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Ihre ELSTER-Zertifikate. Mit dem gewählten Zertifikat signieren wir, was Sie "
                                            "an das Finanzamt senden."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_table = new QTableWidget(0, 5, this);
    m_table->setObjectName(QStringLiteral("elsterSigListe"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Gewählt"), QStringLiteral("Inhaber"), QStringLiteral("Art"),
                                        QStringLiteral("Gültig bis"), QStringLiteral("Datei")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setMinimumSize(640, 160);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &ElsterSignatureDialog::updateButtons);
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &ElsterSignatureDialog::chooseClicked);
    layout->addWidget(m_table, 1);
    auto* row = new QHBoxLayout;
    m_add = new QPushButton(QStringLiteral("Hinzufügen ..."), this);
    m_add->setObjectName(QStringLiteral("elsterSigHinzufuegen"));
    m_edit = new QPushButton(QStringLiteral("Bearbeiten ..."), this);
    m_edit->setObjectName(QStringLiteral("elsterSigBearbeiten"));
    m_remove = new QPushButton(QStringLiteral("Entfernen"), this);
    m_remove->setObjectName(QStringLiteral("elsterSigEntfernen"));
    m_choose = new QPushButton(QStringLiteral("Für den Versand wählen"), this);
    m_choose->setObjectName(QStringLiteral("elsterSigWaehlen"));
    connect(m_add, &QPushButton::clicked, this, &ElsterSignatureDialog::addClicked);
    connect(m_edit, &QPushButton::clicked, this, &ElsterSignatureDialog::editClicked);
    connect(m_remove, &QPushButton::clicked, this, &ElsterSignatureDialog::removeClicked);
    connect(m_choose, &QPushButton::clicked, this, &ElsterSignatureDialog::chooseClicked);
    for (QPushButton* b : {m_add, m_edit, m_remove, m_choose})
        row->addWidget(b);
    row->addStretch(1);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Schließen"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::accept);
    layout->addWidget(buttons);
    refresh();
}

int ElsterSignatureDialog::run(QWidget* parent)
{
    ElsterSignatureDialog dialog(parent);
    KltServices::Interaction::execDialog(&dialog);
    return ElsterSignatureList::chosenIndex();
}

int ElsterSignatureDialog::addCertificate(QWidget* parent)
{
    ElsterSignatureEditDialog edit(parent, QStringLiteral("Neues ELSTER-Zertifikat hinzufügen"), nullptr);
    if (KltServices::Interaction::execDialog(&edit) != QDialog::Accepted)
        return 0;
    const int index = ElsterSignatureList::add(edit.item());
    if (!index) {
        kltMessageError(parent, QStringLiteral("Das Zertifikat konnte nicht in die Einstellungen geschrieben werden."),
                        false, QStringLiteral("Fehler"));
        return 0;
    }
    ElsterSignatureList list;
    list.update();
    list.updateRegistryCurrentArrayIndex(index);
    return index;
}

void ElsterSignatureDialog::refresh()
{
    const int keep = selectedIndex();
    m_list.update();
    const int chosen = ElsterSignatureList::chosenIndex();
    m_table->setRowCount(0);
    for (const kltElsterCertificateInfoItem& item : m_list.list()) {
        const int r = m_table->rowCount();
        m_table->insertRow(r);
        auto cell = [this, r](int c, const QString& text) {
            auto* i = new QTableWidgetItem(text);
            m_table->setItem(r, c, i);
            return i;
        };
        QTableWidgetItem* mark = cell(0, item.registryIndex == chosen ? QStringLiteral("✓") : QString());
        mark->setData(Qt::UserRole, item.registryIndex);
        mark->setTextAlignment(Qt::AlignCenter);
        cell(1, item.holder.isEmpty() ? QStringLiteral("(nicht gelesen)") : item.holder);
        cell(2, item.kind);
        cell(3, item.validUntil.isValid() ? item.validUntil.toString(QStringLiteral("dd.MM.yyyy")) : QString());
        QTableWidgetItem* file = cell(4, item.error.isEmpty() ? QFileInfo(item.text).fileName()
                                                               : QStringLiteral("%1 – %2").arg(QFileInfo(item.text).fileName(), item.error));
        file->setToolTip(item.text);
        if (!item.error.isEmpty())
            file->setForeground(QColor(0xc0, 0, 0));
        if (item.registryIndex == keep || (keep == 0 && item.registryIndex == chosen))
            m_table->selectRow(r);
    }
    m_table->resizeColumnsToContents();
    updateButtons();
}

int ElsterSignatureDialog::selectedIndex() const
{
    const QList<QTableWidgetItem*> sel = m_table->selectedItems();
    if (sel.isEmpty())
        return 0;
    QTableWidgetItem* mark = m_table->item(sel.first()->row(), 0);
    return mark ? mark->data(Qt::UserRole).toInt() : 0;
}

void ElsterSignatureDialog::updateButtons()
{
    const int index = selectedIndex();
    m_edit->setEnabled(index > 0);
    m_remove->setEnabled(index > 0);
    m_choose->setEnabled(index > 0 && index != ElsterSignatureList::chosenIndex());
}

void ElsterSignatureDialog::addClicked()
{
    const int index = addCertificate(this);
    if (!index)
        return;
    refresh();
    m_table->selectRow(m_table->rowCount() - 1);
}

void ElsterSignatureDialog::editClicked()
{
    const kltElsterCertificateInfoItem* current = m_list.item(selectedIndex());
    if (!current)
        return;
    ElsterSignatureEditDialog edit(this, QStringLiteral("ELSTER-Zertifikat bearbeiten"), current);
    if (KltServices::Interaction::execDialog(&edit) != QDialog::Accepted)
        return;
    if (!ElsterSignatureList::replace(current->registryIndex, edit.item()))
        kltMessageError(this, QStringLiteral("Das Zertifikat konnte nicht in die Einstellungen geschrieben werden."),
                        false, QStringLiteral("Fehler"));
    refresh();
}

void ElsterSignatureDialog::removeClicked()
{
    const kltElsterCertificateInfoItem* current = m_list.item(selectedIndex());
    if (!current)
        return;
    const QString name = current->holder.isEmpty() ? QFileInfo(current->text).fileName() : current->holder;
    kltMessageQuestion question(this,
                                QStringLiteral("Das Zertifikat von %1 aus der Liste entfernen? Die Datei selbst bleibt "
                                               "erhalten.")
                                    .arg(KltServices::literalText(name)),
                                false, QStringLiteral("Zertifikat entfernen"));
    if (!question.isYes())
        return;
    ElsterSignatureList::remove(current->registryIndex);
    refresh();
}

void ElsterSignatureDialog::chooseClicked()
{
    const int index = selectedIndex();
    if (index <= 0)
        return;
    m_list.updateRegistryCurrentArrayIndex(index);
    refresh();
}

} // namespace KLT
