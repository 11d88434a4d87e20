// The main window's cash book check: every booking's accounts and every
// booked turnover of the active case's cash book against the journal; what
// does not agree goes to the log, one line per booking.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/core/projektindex.h>
#include <platform/services/guards.h>
#include <platform/system/log.h>

void kxQvkMainWindow::verifyBuchungen()
{
    KltServices::WaitCursor wait;
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    if (!book) {
        kx_logWarning(QStringLiteral("verifyBuchungen: kein Fall geöffnet"));
        return;
    }
    book->verifyBuchungen(QString(), QString::fromLatin1(EurGewinn::Journal));
}
