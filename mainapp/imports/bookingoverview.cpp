// The main window's booking overview: opened from Extras, the ribbon or the
// info column's booking starter; a booking the user closes it towards is
// selected in the starter once the overview is gone.
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/taxcomputation.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingstarter.h>

#include <QApplication>

void kxQvkMainWindow::showBankingOverview()
{
    KLT::BankingOverview* overview = KLT::BankingOverview::showBankingOverview(this, this);
    if (!overview)
        return;
    if (auto* starter = findChild<KLT::BookingStarter*>())
        connect(overview, &KLT::BankingOverview::closeFromBooking, starter, &KLT::BookingStarter::slotSelectBooking,
                Qt::QueuedConnection);
    // Bookings filed or refiled in the overview changed form values.
    connect(overview, &QObject::destroyed, this, &kxQvkMainWindow::rereadFormViews);
}

void kxQvkMainWindow::rereadFormViews()
{
    for (kxFormView* view : findChildren<kxFormView*>())
        view->reread();
    for (QWidget* top : QApplication::topLevelWidgets())
        for (kxFormView* view : top->findChildren<kxFormView*>())
            if (!isAncestorOf(view))
                view->reread();
    // A page opened by path shows its form pages with the values read again.
    for (kxDlgPathDialog* dialog : findChildren<kxDlgPathDialog*>())
        dialog->reread();
    // A form shown in the view area shows its pages' values at once, and the
    // computation's result text above its sheet follows them.
    for (FormularApp* viewer : findChildren<FormularApp*>()) {
        viewer->updateFormularInhalt(nullptr, nullptr, nullptr, QString());
        QuonTaxCalc::updateErgebnistext(viewer);
    }
}

void kxQvkMainWindow::updateNumberOfUnassigendBookings()
{
    // Read again, keeping the booking selected (the overview may just have
    // been closed towards it).
    for (auto* starter : findChildren<KLT::BookingStarter*>()) {
        const QString selected = starter->selectedBookingId();
        if (selected.isEmpty())
            starter->slotCheckVisibility();
        else
            starter->slotSelectBooking(selected);
    }
}
