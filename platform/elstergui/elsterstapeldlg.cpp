#include "elsterstapeldlg.h"

#include <platform/elster/elstertaxcore.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
QString personText(BesitzerType b)
{
    switch (b) {
    case BESITZER_STPFL: return QStringLiteral("Steuerpflichtige Person");
    case BESITZER_EHEGATTE: return QStringLiteral("Ehegatte");
    default: return QStringLiteral("Beide");
    }
}
} // namespace

kltElsterStapelDlg::kltElsterStapelDlg(QWidget* parent, const QString& selection, ProjektIndex caseIndex)
    : QDialog(parent), m_case(caseIndex)
{
    setWindowTitle(QStringLiteral("ELSTER-Stapel"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Diese Daten liegen auf dem ELSTER-Stapel. Markieren Sie die Einträge, "
                                                "die Sie senden oder entfernen möchten."),
                                 this));
    m_table = new QTableWidget(0, 5, this);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Erklärung"), QStringLiteral("Person"),
                                        QStringLiteral("Abgelegt am"), QStringLiteral("Gedruckt"),
                                        QStringLiteral("Gesendet")});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(this);
    m_send = buttons->addButton(QStringLiteral("Senden"), QDialogButtonBox::ActionRole);
    m_remove = buttons->addButton(QStringLiteral("Entfernen"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(m_send, &QPushButton::clicked, this, &kltElsterStapelDlg::sendMarked);
    connect(m_remove, &QPushButton::clicked, this, &kltElsterStapelDlg::removeMarked);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(720, 360);
    fill(selection);
}

void kltElsterStapelDlg::fill(const QString& selection)
{
    const QList<kltAbgabeDaten> list =
        AbgabeContainer(m_case).getSortedAbgabeList({kltAbgabeDaten::VorgangStapel}, BESITZER_KEINER);
    m_table->setRowCount(list.size());
    for (int row = 0; row < list.size(); ++row) {
        const kltAbgabeDaten& r = list.at(row);
        auto* title = new QTableWidgetItem(r.getTitel());
        title->setData(Qt::UserRole, r.getId());
        title->setFlags(title->flags() | Qt::ItemIsUserCheckable);
        const bool marked = (selection == QLatin1String("selectNotPrinted") && !r.isGedruckt())
                            || (selection == QLatin1String("selectNotSent") && !r.isGesendet());
        title->setCheckState(marked ? Qt::Checked : Qt::Unchecked);
        m_table->setItem(row, 0, title);
        m_table->setItem(row, 1, new QTableWidgetItem(personText(r.getBesitzer())));
        m_table->setItem(row, 2, new QTableWidgetItem(r.getZeitpunkt().toString(QStringLiteral("dd.MM.yyyy HH:mm"))));
        m_table->setItem(row, 3, new QTableWidgetItem(r.isGedruckt() ? QStringLiteral("ja") : QStringLiteral("nein")));
        m_table->setItem(row, 4, new QTableWidgetItem(r.isGesendet() ? QStringLiteral("ja") : QStringLiteral("nein")));
    }
    m_table->resizeColumnsToContents();
}

QStringList kltElsterStapelDlg::markedIds() const
{
    QStringList ids;
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (m_table->item(row, 0)->checkState() == Qt::Checked)
            ids << m_table->item(row, 0)->data(Qt::UserRole).toString();
    return ids;
}

void kltElsterStapelDlg::setMarked(const QString& id, bool on)
{
    for (int row = 0; row < m_table->rowCount(); ++row)
        if (m_table->item(row, 0)->data(Qt::UserRole).toString() == id)
            m_table->item(row, 0)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
}

void kltElsterStapelDlg::sendMarked()
{
    const QStringList ids = markedIds();
    if (ids.isEmpty()) {
        kltMessageHinweis(this, QStringLiteral("Bitte markieren Sie die Einträge, die Sie senden möchten."), false,
                          QStringLiteral("ELSTER-Stapel"));
        return;
    }
    int sent = 0;
    for (const QString& id : ids) {
        if (AbgabeContainer(m_case).get(id).isGesendet())
            continue;
        kltElsterCertificate cert = kltElsterCertificateInfo::getCertificate(false, -1, false);
        if (!cert.isEmpty() && !kltElsterTaxGui::askPin(this, cert))
            break;
        kltElsterTaxCore core;
        if (!core.sendStacked(id, cert, m_case)) {
            kltMessageError(this,
                            QStringLiteral("Der Eintrag konnte nicht gesendet werden:")
                                + kx_elsterErrorListHtml(core.getErrorList()),
                            false, QStringLiteral("ELSTER-Fehler"));
            break;
        }
        ++sent;
    }
    if (sent > 0)
        kltMessageHinweis(this, QStringLiteral("%1 Einträge des ELSTER-Stapels wurden übermittelt.").arg(sent), false,
                          QStringLiteral("ELSTER-Stapel"));
    fill(QStringLiteral("selectNone"));
}

void kltElsterStapelDlg::removeMarked()
{
    const QStringList ids = markedIds();
    if (ids.isEmpty())
        return;
    if (KltServices::Message::yesNoQuestion(this, QStringLiteral("ELSTER-Stapel"),
                                            QStringLiteral("Sollen die markierten Einträge vom ELSTER-Stapel entfernt werden?"),
                                            KLT::DialogButton::No)
        != int(KLT::DialogButton::Yes))
        return;
    AbgabeContainer container(m_case);
    for (const QString& id : ids)
        container.remove(id);
    fill(QStringLiteral("selectNone"));
}

int kltElsterStapelDlg::showDlg(QWidget* parent, const QString& selection)
{
    const ProjektIndex slot = ProjektIndex::activeIndex();
    if (!GetSteuerPtr(slot)) {
        kltMessageHinweis(parent, QStringLiteral("Bitte öffnen Sie zuerst einen Fall."), false, QStringLiteral("ELSTER-Stapel"));
        return 1;
    }
    if (AbgabeContainer(slot).getSortedAbgabeList({kltAbgabeDaten::VorgangStapel}).isEmpty()) {
        kltMessageHinweis(parent, QStringLiteral("Auf dem ELSTER-Stapel liegen keine Daten."), false,
                          QStringLiteral("ELSTER-Stapel"));
        return 1;
    }
    kltElsterStapelDlg dlg(parent, selection, slot);
    KltServices::Interaction::execDialog(&dlg);
    return 1;
}
