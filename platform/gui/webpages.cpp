/*
 * Sorts an address into help, service page or web and opens it in the matching place. Help goes to
 * the program's own help display; the other two are first turned into a browser address, for which
 * a service page needs the configured cloud access. A failure is carried back as a reason text,
 * which open() logs and shows to the user. No state is kept between calls.
 */
#include "webpages.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

namespace WebPages {

namespace {
const QString ServiceScheme = QStringLiteral("dienst:///");
const QString HelpScheme = QStringLiteral("help:///");
} // namespace

Kind kindOf(const QString& address)
{
    const QString text = address.trimmed();
    // Both prefixes are compared without regard to case and before the text is parsed as a URL. A
    // web address needs http or https and a host, so a bare file name is Unknown.
    if (text.startsWith(HelpScheme, Qt::CaseInsensitive))
        return Kind::Help;
    if (text.startsWith(ServiceScheme, Qt::CaseInsensitive))
        return Kind::ServicePage;
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http")))
        return Kind::Web;
    return Kind::Unknown;
}

QString servicePageName(const QString& address)
{
    if (kindOf(address) != Kind::ServicePage)
        return QString();
    // The prefix has ten characters, so the name starts at index 10 of the trimmed text; trimming
    // here must match kindOf.
    return address.trimmed().mid(ServiceScheme.size());
}

QUrl browserAddress(const QString& address, QString* why)
{
    // Stores the reason if the caller wants one and answers an empty URL, which is how open()
    // recognises the failure.
    auto fail = [why](const QString& text) {
        if (why)
            *why = text;
        return QUrl();
    };
    switch (kindOf(address)) {
    case Kind::Web:
        return QUrl(address.trimmed(), QUrl::StrictMode);
    case Kind::ServicePage: {
        kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
        if (!cloud || !cloud->isConfigured())
            return fail(QStringLiteral("Der Onlinedienst ist nicht eingerichtet."));
        QUrl url;
        const kxCloudAccessManager::Error error = cloud->webPageAddress(servicePageName(address), url);
        if (!error.isOk())
            return fail(error.text());
        return url;
    }
    case Kind::Help:
        return fail(QStringLiteral("Eine Seite der Hilfe öffnet das Programm selbst."));
    case Kind::Unknown:
        break;
    }
    return fail(QStringLiteral("Das ist keine Adresse, die das Programm öffnen kann."));
}

QString notOpenedText(const QString& address, const QString& why)
{
    QString text = QStringLiteral("<p>Die Seite ließ sich nicht öffnen.</p>");
    // The message is markup, so the reason and the address go through literalText before they are
    // inserted.
    if (!why.isEmpty())
        text += QStringLiteral("<p>%1</p>").arg(KltServices::literalText(why));
    if (!address.isEmpty())
        text += QStringLiteral("<p>Bitte öffnen Sie diese Adresse von Hand in Ihrem Browser:<br/><b>%1</b></p>")
                    .arg(KltServices::literalText(address));
    return text;
}

bool open(QWidget* parent, const QString& address)
{
    const QString text = address.trimmed();
    // Help is handled before browserAddress, which refuses such addresses.
    if (kindOf(text) == Kind::Help) {
        if (KltServices::SelectionMessageDetails::openHelp(text))
            return true;
        kx_logWarning(QStringLiteral("Hilfeseite nicht geöffnet: %1").arg(text.left(300)));
        KltServices::Message::message(parent, QStringLiteral("Hilfe"),
                                      QStringLiteral("<p>Die Hilfeseite <b>%1</b> ließ sich nicht öffnen.</p>")
                                          .arg(KltServices::literalText(text.mid(HelpScheme.size()))));
        return false;
    }
    QString why;
    const QUrl url = browserAddress(text, &why);
    if (url.isValid() && !url.isEmpty()) {
        if (KltServices::Desktop::openUrl(url))
            return true;
        // The address was resolved, so why is still empty here and gets its reason now.
        why = QStringLiteral("Auf diesem Computer öffnet kein Browser die Seite.");
    }
    // The resolved address is preferred. A service page that could not be resolved gives an empty
    // text, and notOpenedText then leaves out the request to open it by hand.
    const QString shown = url.isValid() && !url.isEmpty() ? url.toString()
                          : kindOf(text) == Kind::Web ? text
                                                      : QString();
    kx_logWarning(QStringLiteral("Seite nicht geöffnet: %1 (%2)").arg(text.left(300), why));
    KltServices::Message::message(parent, QStringLiteral("Seite nicht geöffnet"), notOpenedText(shown, why));
    return false;
}

} // namespace WebPages
