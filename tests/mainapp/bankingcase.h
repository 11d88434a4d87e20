#pragma once
// A case as the banking set-up leaves it: jana's two accounts of the
// stand-in service visible ("DE01" Giro, "DE02" Tagesgeld), then the
// bookings fetched as the booking overview's refresh fetches them.
#include <services/finance/core/zorvaneplugin.h>
#include <tests/mainapp/programrun.h>

inline void showTwoAccountsAndRefresh(QuonProgramRun::ProgramRun& run)
{
    auto* plugin = dynamic_cast<KLT::ZorvanePlugin*>(KLT::BookingFactory::getInstance()->getPlugin(0));
    run.check(plugin != nullptr, QStringLiteral("Buchungs-Plug-in registriert"));
    if (!plugin)
        return;
    KLT::BookingAccounts accounts;
    accounts << KLT::BookingAccount(QStringLiteral("DE01"), QStringLiteral("Giro"))
             << KLT::BookingAccount(QStringLiteral("DE02"), QStringLiteral("Tagesgeld"));
    run.check(plugin->setVisibleBookingAccounts(QStringLiteral("1001"), QStringLiteral("jana"), accounts),
              QStringLiteral("sichtbare Konten"));
    QMetaObject::invokeMethod(QuonProgramRun::mainWindow(), "getBookingsFromZelvanto", Qt::DirectConnection);
}
