// The ELSTER field and filing property macros ("$GET_ERICFELD_MAXLENGTH",
// "$GET_TEXT_ELSTER_SIG_BELEGE_NOTWENDIG", "$LAST_ELSTERABGABE_PROPERTY",
// "$LAST_FORMULARABGABE_PROPERTY", "$LAST_ABGABE_PROPERTY").
#include "repdefsp.h"

#include <platform/core/zdate.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterfelder.h>
#include <platform/system/log.h>
#include <steuer/assfunc.h>
#include <steuer/assfunc_steuer.h>

#include <QMetaProperty>

namespace {

const char* const kSource = "inc/repdef/repdefsp";

void report(int line, const QString& text)
{
    klt_logAssert(kSource, line, text);
}

// Gives the limit as decimal text: a maxLaenge of 25 becomes "25". The value "999" stands for two
// cases, an unknown field, which is also logged, and a known field whose limit is 0 or less, which
// is not.
QString ericMaxLength(const QString& key)
{
    const ElsterFeldInfo info = AssiSteuer::ericFeld(key);
    if (!info.isValid()) {
        report(__LINE__, QStringLiteral("RepStrFuncEricFelder: Feldkennung ") + key + QStringLiteral(" nicht gefunden."));
        return QStringLiteral("999");
    }
    // A field without a length limit keeps the large default.
    return info.maxLaenge > 0 ? QString::number(info.maxLaenge) : QStringLiteral("999");
}

// Picks one of two fixed texts from two flags, or none. The result still goes through setDest in
// the caller, so macros in these texts would be expanded.
QString belegeText(const QString& parameter)
{
    const QStringList parts = parameter.split(QLatin1Char(','));
    // Empty parts are kept by split, so "1," has two parts and is rejected for its empty second
    // one. A rejected parameter is logged and gives an empty text.
    if (parts.size() < 2 || parts.size() > 3 || parts.at(0).isEmpty() || parts.at(1).isEmpty()) {
        report(__LINE__, QStringLiteral("RepStrFuncElster:GET_TEXT_ELSTER_SIG_BELEGE_NOTWENDIG Funktion erwartet 3 "
                                        "Paramter: bool isBelegeNotwendig, bool isFormularAnlagenNotwendig, string "
                                        "link_href_Value (optional)."));
        return QString();
    }
    // QVariant reads an empty string, "0" and "false" as false and other strings as true, so the
    // flags may be written either way.
    const bool belege = QVariant(parts.at(0)).toBool();
    const bool anlagen = QVariant(parts.at(1)).toBool();
    // The second flag wins over the first: "1,1" and "0,1" both give this text, "1,0" gives the
    // one below, and "0,0" gives nothing.
    if (anlagen)
        return QStringLiteral("<p>Ihre Angaben erfordern zwingend, dass für die Bearbeitung Ihrer Erklärung noch Belege "
                              "eingereicht werden. Deshalb ist eine Abwahl dieses Punktes nicht möglich. </p>"
                              "<p><b>Tipp:</b>  In der Checkliste erfahren Sie, welche Belege das Finanzamt "
                              "benötigt.</p>");
    if (belege)
        return QStringLiteral("<p>Mit dieser Einstellung teilen Sie der Finanzverwaltung mit, dass Sie keine "
                              "zusätzlichen Belege zur Bearbeitung Ihrer Steuererklärung nachreichen.</p><p>"
                              "<b>Achtung</b><br> Für einige der Belege besteht eine gesetzliche Vorlagepflicht.<br>"
                              "Sie können anhand unserer Checkliste prüfen, welche Belege beim Finanzamt eingereicht "
                              "werden müssen.</p>");
    return QString();
}

// Reads one property of the latest filing by its name, so a new Q_PROPERTY of kltAbgabeDaten can
// be used in a macro without a change here. The parameter reads name,person; kinds limits the
// search to the given sorts of filing. Without a person the search runs with BESITZER_KEINER.
QString abgabeProperty(RepNode* node, const QString& parameter, const QList<int>& kinds)
{
    const QStringList parts = parameter.split(QLatin1Char(','));
    const BesitzerType person =
        parts.size() >= 2 ? Besitzer::fromString(parts.at(1).trimmed(), BESITZER_KEINER) : BESITZER_KEINER;
    const ProjektIndex index = projektIndexFromNode(node);
    // A missing case and a missing filing are normal states and give an empty text without a log
    // entry. Since both are tested before the name is looked up, a misspelt property name is
    // reported only once a matching filing exists.
    if (!GetSteuerPtr(index))
        return QString();
    const kltAbgabeDaten record = AbgabeContainer(index).getLastAbgabe(kinds, person);
    if (record.isEmpty())
        return QString();
    const QString name = parts.isEmpty() ? QString() : parts.at(0).trimmed();
    const QMetaObject& meta = kltAbgabeDaten::staticMetaObject;
    const int i = meta.indexOfProperty(name.toLocal8Bit().constData());
    if (i < 0) {
        report(__LINE__, QStringLiteral("Q_PROPERTY ") + name
                             + QStringLiteral(" nicht in kltAbgabeDaten gefunden. Gegebenenfalls bitte ergänzen. "
                                              "Funktion wird abgebrochen."));
        return QString();
    }
    const QMetaProperty property = meta.property(i);
    if (!property.isReadable()) {
        report(__LINE__, QStringLiteral("Q_PROPERTY ") + name + QStringLiteral(" ist nicht lesbar. Funktion wird abgebrochen."));
        return QString();
    }
    // The record is a gadget and not a QObject, so it is read through its address; it must be of
    // the very class whose meta object supplied the property.
    const QVariant value = property.readOnGadget(&record);
    // A point in time is formatted by zDateTime. The general conversion at the end would give Qt's
    // own ISO form instead.
    if (name == QLatin1String("zeitpunkt"))
        return zDateTime(value.toDateTime()).getString();
    // QVariant would turn a bool into "true" or "false"; the macros get "1" or "0".
    if (value.type() == QVariant::Bool)
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    return value.toString();
}

} // namespace

void RepStrFuncElster(RepNode* node, const QString& parameter)
{
    if (!node)
        return;
    // Here the destination is cleared before the code is looked at, so an unsupported action is
    // logged and also leaves an empty text.
    node->setDone(false);
    node->clearDest();
    switch (node->getAction()) {
    case 500:
        node->setDestLiteral(ericMaxLength(parameter));
        return;
    case 2000:
        // Our own texts: they may carry the checklist's link markup.
        node->setDest(belegeText(parameter));
        return;
    case 5000:
        node->setDestLiteral(abgabeProperty(
            node, parameter, {kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert}));
        return;
    case 5100:
        node->setDestLiteral(abgabeProperty(node, parameter, {kltAbgabeDaten::VorgangFormular}));
        return;
    // The kinds of 5000 and 5100 taken together: the latest filing of either way counts. A kind
    // added to one of those two belongs in this list as well.
    case 5200:
        node->setDestLiteral(abgabeProperty(node, parameter,
                                            {kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert,
                                             kltAbgabeDaten::VorgangFormular}));
        return;
    default:
        report(__LINE__, QStringLiteral("RepStrFuncElster: Nicht unterstützte Aktion."));
        return;
    }
}
