/*
 * Tells the user which bookings of the open case lie outside its tax year and removes them on
 * request. The plug-in holds the bookings; the dialog works on a copy and fetches it anew after
 * each removal. On opening a case, checkOpenCase first has the plug-in clear the form lines, then
 * reports and may lead on to showList, which can also be called by itself. Without a plug-in both
 * answer 0 and show nothing.
 */
#include "otheryearbookings.h"

#include <platform/services/dialogbutton.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/finance/core/caseyear.h>
#include <services/finance/core/zorvaneplugin.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSet>
#include <QTableWidget>
#include <QVBoxLayout>

namespace KLT {

namespace OtherYearBookings {

namespace {
const QString Title = QStringLiteral("Buchungen anderer Jahre");
}

// Builds the message from up to three parts: the count, the bookings taken out of form lines, and
// the closing hint. With count 3, year 2023 and keptOutOfLines 1 it speaks of 3 bookings in the
// plural, then of the 1 taken out in the singular.
QString text(int count, int year, int keptOutOfLines)
{
    if (count <= 0)
        return QString();
    // One arg() call fills each place that bears its number, so the year is passed once though it
    // appears twice. In the plural form the count must come first, as arg() fills the lowest
    // number left.
    QString t = count == 1
                    ? QStringLiteral("Der Fall enthält 1 Buchung, die nicht aus dem Steuerjahr %1 stammt. Sie zählt nicht "
                                     "für die Steuererklärung %1.")
                          .arg(year)
                    : QStringLiteral("Der Fall enthält %1 Buchungen, die nicht aus dem Steuerjahr %2 stammen. Sie zählen "
                                     "nicht für die Steuererklärung %2.")
                          .arg(count)
                          .arg(year);
    // With 0 neither branch applies and the sentence is left out.
    if (keptOutOfLines == 1)
        t += QStringLiteral(" 1 davon stand in einer Formularzeile und wurde aus ihr herausgenommen.");
    else if (keptOutOfLines > 1)
        t += QStringLiteral(" %1 davon standen in Formularzeilen und wurden aus ihnen herausgenommen.").arg(keptOutOfLines);
    t += QStringLiteral(" Gelöscht wurde nichts: Unter \"Anzeigen\" sehen Sie die Buchungen und können sie aus dem "
                        "Fall entfernen.");
    return t;
}

int checkOpenCase(QWidget* parent)
{
    ZorvanePlugin* plugin = ZorvanePlugin::instance();
    if (!plugin)
        return 0;
    // Done at each opening before anything is asked or shown, so the lines are cleared even if the
    // user just dismisses the message.
    const int moved = plugin->keepOtherYearsOut();
    const QList<BoxItem> others = plugin->getOtherYearBookings();
    if (others.isEmpty())
        return 0;
    const int year = CaseYear::ofOpenCase();
    // Only the numbers go to the log, no details of the bookings.
    kx_logInfo(QStringLiteral("Buchungen anderer Jahre im Fall: %1, aus Formularzeilen genommen: %2")
                   .arg(others.size())
                   .arg(moved));
    KltServices::Message message(parent, Title, text(others.size(), year, moved),
                                 DialogButton::Custom1 | DialogButton::Ok, DialogButton::Ok);
    message.setButtonText(DialogButton::Custom1, QStringLiteral("Anzeigen"));
    message.setIcon(KltServices::MessageIcon::Information);
    if (message.exec() == int(DialogButton::Custom1))
        showList(parent);
    // The number found on opening, not what is left: with 5 found and 2 removed in the list the
    // answer is still 5.
    return others.size();
}

int showList(QWidget* parent)
{
    ZorvanePlugin* plugin = ZorvanePlugin::instance();
    if (!plugin)
        return 0;
    const QList<BoxItem> others = plugin->getOtherYearBookings();
    // Here the user asked for the list, so an empty one is answered with a message; checkOpenCase
    // stays silent in that case.
    if (others.isEmpty()) {
        KltServices::Message::message(parent, Title,
                                      QStringLiteral("Der Fall enthält nur Buchungen des Steuerjahres %1.")
                                          .arg(CaseYear::ofOpenCase()));
        return 0;
    }
    // Lives on the stack, so removed() can still be read after the dialog has closed, whichever
    // way it was closed.
    OtherYearBookingsDialog dialog(others, CaseYear::ofOpenCase(), parent);
    KltServices::Interaction::execDialog(&dialog);
    return dialog.removed();
}

} // namespace OtherYearBookings

OtherYearBookingsDialog::OtherYearBookingsDialog(const QList<BoxItem>& bookings, int year, QWidget* parent)
    : QDialog(parent), m_bookings(bookings), m_year(year)
{
    setObjectName(QStringLiteral("OtherYearBookingsDialog"));
    setWindowTitle(QStringLiteral("Buchungen anderer Jahre"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("Diese Buchungen stammen nicht aus dem Steuerjahr %1 und zählen deshalb für keine Zeile der "
                       "Steuererklärung %1. Sie können sie aus dem Fall entfernen; markieren Sie keine, werden alle "
                       "entfernt.")
            .arg(year),
        this);
    intro->setWordWrap(true);
    intro->setTextFormat(Qt::PlainText);
    layout->addWidget(intro);
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("otherYearTable"));
    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Empfänger/Zahler"),
                                        QStringLiteral("Verwendungszweck"), QStringLiteral("Betrag")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    layout->addWidget(m_table);
    auto* buttons = new QDialogButtonBox(this);
    m_remove = buttons->addButton(QStringLiteral("Entfernen..."), QDialogButtonBox::ActionRole);
    m_remove->setObjectName(QStringLiteral("removeOtherYears"));
    buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(m_remove, &QPushButton::clicked, this, &OtherYearBookingsDialog::removeChosen);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(760, 420);
    // Comes last because fill() uses both m_table and m_remove.
    fill();
}

void OtherYearBookingsDialog::fill()
{
    // Row n shows m_bookings.at(n), and removeChosen relies on this to find the bookings again.
    // The table must therefore not be sorted by itself. A lower row count also discards the
    // surplus rows after a removal.
    m_table->setRowCount(m_bookings.size());
    for (int row = 0; row < m_bookings.size(); ++row) {
        const BoxItem& b = m_bookings.at(row);
        const QStringList cells = {b.getDate().toString(QStringLiteral("dd.MM.yyyy")), b.getPerson(),
                                   b.getPurpose().join(QLatin1Char(' ')), b.getAmount().getText(2) + QStringLiteral(" €")};
        for (int col = 0; col < cells.size(); ++col) {
            auto* cell = new QTableWidgetItem(cells.at(col));
            if (col == 3)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // The table takes ownership of the cell and deletes the one that was there before.
            m_table->setItem(row, col, cell);
        }
    }
    // Column 2, the purpose, is left out because it stretches over the remaining width.
    m_table->resizeColumnToContents(0);
    m_table->resizeColumnToContents(1);
    m_table->resizeColumnToContents(3);
    m_remove->setEnabled(!m_bookings.isEmpty());
}

void OtherYearBookingsDialog::removeChosen()
{
    // An empty set stands for all rows. With four bookings and rows 1 and 3 selected those two are
    // taken; with no selection all four are, and the question then names the number 4.
    QSet<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedRows())
        rows.insert(index.row());
    QList<BoxItem> doomed;
    for (int row = 0; row < m_bookings.size(); ++row)
        if (rows.isEmpty() || rows.contains(row))
            doomed << m_bookings.at(row);
    // Reached only when the dialog holds no bookings, since an empty selection takes every one
    // there is.
    if (doomed.isEmpty())
        return;
    const QString question =
        doomed.size() == 1
            ? QStringLiteral("Soll die Buchung vom %1 aus dem Fall entfernt werden? Sie lässt sich danach nur durch "
                             "einen neuen Import zurückholen.")
                  .arg(doomed.first().getDate().toString(QStringLiteral("dd.MM.yyyy")))
            : QStringLiteral("Sollen die %1 Buchungen anderer Jahre aus dem Fall entfernt werden? Sie lassen sich "
                             "danach nur durch einen neuen Import zurückholen.")
                  .arg(doomed.size());
    // Anything but a clear yes leaves the case as it is.
    if (KltServices::Message::yesNoQuestion(this, QStringLiteral("Buchungen entfernen"), question, DialogButton::No)
        != int(DialogButton::Yes))
        return;
    int count = 0;
    ZorvanePlugin* plugin = ZorvanePlugin::instance();
    // A missing plug-in is reported like a failed deletion. The dialog stays open with its list
    // and selection, so the user can try again.
    if (!plugin || !plugin->deleteBoxItems(doomed, count)) {
        KltServices::Message::message(this, QStringLiteral("Buchungen entfernen"),
                                      QStringLiteral("Die Buchungen konnten nicht entfernt werden; der Fall ist "
                                                     "unverändert."));
        return;
    }
    // The dialog can remove several times before it closes, so the counts add up; showList hands
    // on the total.
    m_removed += count;
    kx_logInfo(QStringLiteral("Buchungen anderer Jahre entfernt: %1").arg(count));
    // Fetched again rather than reduced here, so the table shows what the case really holds.
    // fill() must follow at once, as the old row numbers no longer match the new list.
    m_bookings = plugin->getOtherYearBookings();
    fill();
    if (m_bookings.isEmpty())
        accept();
}

} // namespace KLT
