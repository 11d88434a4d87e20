/*
 * Sorts a link by its prefix and runs it, answering whether it was done, refused or not
 * understood. The kinds are tried in turn: main-window slot, model letter, help page, service or
 * web page, mail address; what is left is logged and answered Unknown. A slot link is split by
 * parseSlotLink, checked against allowedSlots and then called by name through Qt's meta-object
 * system. A help link only emits helpRequested on the shared instance, so a page appears only if a
 * receiver is connected.
 */
#include "kxlinkaction.h"

#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/webpages.h>
#include <platform/services/desktop.h>
#include <platform/system/log.h>
#include <services/musterbriefe/patternletter.h>

#include <QMetaObject>
#include <QRegularExpression>
#include <QUrl>
#include <QWidget>

kxLinkAction* kxLinkAction::getSingleInstanz()
{
    static kxLinkAction instance;
    return &instance;
}

QStringList kxLinkAction::allowedSlots()
{
    // The filing ways' links (KLT::AbgabeChoiceCore) start the service's
    // submission or the print dialog; both only open dialogs.
    return {QStringLiteral("backstageAction"), QStringLiteral("specialAction"), QStringLiteral("nimbraAction"),
            QStringLiteral("startABA"), QStringLiteral("showPrintDialog")};
}

bool kxLinkAction::parseSlotLink(const QString& link, QString* slot, QString* argument, bool* hasArgument)
{
    // The argument group is optional: "startABA()" has no argument, "startABA(QString=)" has an
    // empty one, told apart by capturedStart, which is -1 for an unmatched group. The greedy group
    // runs to the last bracket, so "(QString=a(b))" gives "a(b)"; it may also span line breaks.
    static const QRegularExpression re(QStringLiteral("^slot:///main/([A-Za-z_][A-Za-z0-9_]*)\\((?:QString=(.*))?\\)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(link.trimmed());
    if (!m.hasMatch())
        return false;
    *slot = m.captured(1);
    *hasArgument = m.capturedStart(2) >= 0;
    *argument = m.captured(2);
    return true;
}

kxLinkAction::Result kxLinkAction::doLinkAction(const QString& link, Origin origin)
{
    const QString text = link.trimmed();
    if (text.startsWith(QLatin1String("slot:///"), Qt::CaseInsensitive)) {
        QString slot, argument;
        bool hasArgument = false;
        if (!parseSlotLink(text, &slot, &argument, &hasArgument)) {
            kx_logInfo(QStringLiteral("Verweis nicht ausgeführt (unbekannte Form): %1").arg(text));
            return Result::Unknown;
        }
        if (origin != Origin::ProgramText || !allowedSlots().contains(slot)) {
            kx_logInfo(QStringLiteral("Verweis nicht ausgeführt (nicht erlaubt): %1").arg(text));
            return Result::Refused;
        }
        QWidget* main = kxCommonApplication::commonMainWidget();
        if (!main)
            return Result::Unknown;
        const QByteArray name = slot.toLatin1();
        // Some slots take their text by reference (startABA(QString&)).
        const bool byReference =
            hasArgument && main->metaObject()->indexOfMethod(QByteArray(name + "(QString&)").constData()) >= 0;
        // invokeMethod matches parameter types exactly, hence one call for each signature. The
        // direct connection runs the slot before returning, which keeps the reference to the local
        // argument valid. A slot the main window lacks gives false and so Unknown.
        const bool ok = byReference
            ? QMetaObject::invokeMethod(main, name.constData(), Qt::DirectConnection, Q_ARG(QString&, argument))
            : hasArgument
            ? QMetaObject::invokeMethod(main, name.constData(), Qt::DirectConnection, Q_ARG(QString, argument))
            : QMetaObject::invokeMethod(main, name.constData(), Qt::DirectConnection);
        return ok ? Result::Done : Result::Unknown;
    }
    if (text.startsWith(QLatin1String("mbrbrowser:///"), Qt::CaseInsensitive)) {
        // A model letter by its number, shown in the sample-letter browser.
        bool ok = false;
        const int letter = text.mid(14).trimmed().toInt(&ok);
        if (!ok || letter <= 0) {
            kx_logInfo(QStringLiteral("Verweis nicht ausgeführt (kein Musterschreiben): %1").arg(text));
            return Result::Unknown;
        }
        KLT::PatternLetter::call(kxCommonApplication::appMainWidget(true), letter);
        return Result::Done;
    }
    if (text.startsWith(QLatin1String("help:///"), Qt::CaseInsensitive)) {
        // Done means only that the signal was sent.
        emit helpRequested(text.mid(8));
        return Result::Done;
    }
    // A page of the online service or of the web: opening one changes nothing
    // here; one that cannot be opened is said with its address.
    const WebPages::Kind kind = WebPages::kindOf(text);
    if (kind == WebPages::Kind::ServicePage || kind == WebPages::Kind::Web)
        return WebPages::open(kxCommonApplication::appMainWidget(true), text) ? Result::Done : Result::Unknown;
    const QUrl url(text);
    if (url.scheme().toLower() == QLatin1String("mailto"))
        return KltServices::Desktop::openUrl(url) ? Result::Done : Result::Unknown;
    kx_logInfo(QStringLiteral("Verweis nicht ausgeführt (unbekannt): %1").arg(text));
    return Result::Unknown;
}
