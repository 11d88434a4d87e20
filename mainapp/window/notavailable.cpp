/*
 * Words and logs the notice for a missing function; tell() shows exactly the sentence text()
 * returns.
 */
#include <mainapp/window/notavailable.h>

#include <platform/services/message.h>
#include <platform/system/log.h>

namespace kxNotAvailable {

QString text(const QString& what)
{
    // The verb is singular, so what must be a singular subject with its article.
    return QStringLiteral("%1 ist in dieser Version noch nicht verfügbar. Es wurde nichts geändert.").arg(what);
}

void tell(QWidget* parent, const QString& what)
{
    kx_logInfo(QStringLiteral("%1: noch nicht verfügbar").arg(what));
    kltMessageHinweis(parent, text(what), false, QStringLiteral("Hinweis"));
}

} // namespace kxNotAvailable
