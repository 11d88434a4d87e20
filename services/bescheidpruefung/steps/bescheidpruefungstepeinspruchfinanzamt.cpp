// The objection step's tax office: its block on the letter way (address,
// contact, the route there), the entry of its address, and the links the
// block may open.
#include "bescheidpruefungstepeinspruchfinanzamt.h"

#include <platform/core/optionsglobal.h>
#include <platform/services/desktop.h>
#include <platform/system/log.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <services/bescheidpruefung/wizards/finanzamtangaben.h>
#include <services/musterbriefe/musterbrieftext.h>

#include <QLabel>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace KLT {

// Shows the tax office's details as a rich-text label and handles the clicks on its links.
// createBlock puts the HTML from block into a label and connects it to processLinks, which tells
// the internal targets "route" and "anschrift" from real addresses and opens the latter only if
// isAllowedLink accepts them. editAnschrift renews the label's text after an entry and then emits
// anschriftChanged. The wizard data is fetched through the m_data function at each use instead of
// being stored, and each user copes with a null result. The page is both the QObject parent and
// the widget handed to the entry dialog.
BescheidpruefungEinspruchFinanzamt::BescheidpruefungEinspruchFinanzamt(
    QWidget* page, std::function<BescheidpruefungWizardData*()> data)
    : QObject(page)
    , m_page(page)
    , m_data(std::move(data))
{
}

QLabel* BescheidpruefungEinspruchFinanzamt::createBlock(QWidget* parent)
{
    // Without wizard data a default-constructed record is used, so the block still appears and
    // offers the entry of the office.
    BescheidpruefungWizardData* d = m_data();
    auto* label = new QLabel(block(d ? d->getFinanzamtInfo() : BescheidpruefungWizardData::FinanzamtInfo()), parent);
    label->setObjectName(QStringLiteral("einspruch-finanzamt"));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    // The label is not set to open external links by itself, so each click arrives in
    // processLinks. Turning on setOpenExternalLinks would bypass the scheme check there.
    connect(label, &QLabel::linkActivated, this, &BescheidpruefungEinspruchFinanzamt::processLinks);
    // Only the label created last is remembered, and it is the one editAnschrift refreshes.
    m_block = label;
    return label;
}

// Convenience form for single values. Opening hours and post office box stay at their defaults, so
// the hours' heading has no text below it and the box section is left out.
QString BescheidpruefungEinspruchFinanzamt::block(const QString& name, const QString& strasse, const QString& plz,
                                                  const QString& ort, const QString& telefon, const QString& fax,
                                                  const QString& email, const QString& internet)
{
    BescheidpruefungWizardData::FinanzamtInfo office;
    office.name = name;
    office.strasse = strasse;
    office.plz = plz;
    office.ort = ort;
    office.telefon = telefon;
    office.fax = fax;
    office.email = email;
    office.internet = internet;
    return block(office);
}

QString BescheidpruefungEinspruchFinanzamt::block(const BescheidpruefungWizardData::FinanzamtInfo& fa)
{
    // The office's fields come from outside: escaped, and links only of safe kinds.
    const auto e = [](const QString& s) { return s.toHtmlEscaped(); };
    // Only name, street, postcode and town decide here. An office with nothing but a telephone
    // number still counts as not given, and the number is not shown.
    if (fa.name.trimmed().isEmpty() && fa.strasse.trimmed().isEmpty() && (fa.plz + fa.ort).trimmed().isEmpty())
        return QStringLiteral("<i>Ihr Finanzamt ist in diesem Fall noch nicht angegeben.</i><br>"
                              "<a href=\"anschrift\">Finanzamt und Anschrift eintragen</a><br>");
    // Where the address is not known yet, the block offers its entry in the address's place.
    const bool anschrift = !fa.strasse.trimmed().isEmpty() || !(fa.plz + fa.ort).trimmed().isEmpty();
    QString html = QStringLiteral("%1<br>").arg(e(Musterbriefe::finanzamtName(fa.name)));
    // Street or town alone is enough to count as an address. With a name only, the entry link
    // stands here and the link for changes at the end is left out, so the block never offers both.
    html += anschrift ? QStringLiteral("%1<br>").arg(e(fa.strasse)) + QStringLiteral("%1 %2<br><br>").arg(e(fa.plz), e(fa.ort))
                      : QStringLiteral("<a href=\"anschrift\">Anschrift des Finanzamts eintragen</a><br><br>");
    html += QStringLiteral("<a href=\"route\">Route berechnen</a><br><br>") + QStringLiteral("<b>Öffnungszeiten</b><br>")
            + QStringLiteral("%1<br><br>").arg(e(fa.oeffnungszeiten)) + QStringLiteral("<b>Telefon</b><br>")
            + QStringLiteral("%1<br><br>").arg(e(fa.telefon)) + QStringLiteral("<b>Fax</b><br>")
            + QStringLiteral("%1<br><br>").arg(e(fa.fax)) + QStringLiteral("<b>E-Mail</b><br>");
    // Building the link through QUrl percent-encodes characters such as a question mark, which
    // would otherwise start the mail link's query. The result is then also HTML-escaped for the
    // attribute.
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(fa.email);
    html += fa.email.isEmpty()
                ? QStringLiteral("<br>")
                : QStringLiteral("<a href=\"%1\">%2</a><br>").arg(e(mail.toString(QUrl::FullyEncoded)), e(fa.email));
    if (!fa.internet.isEmpty()) {
        // fromUserInput completes a host typed without a scheme to an http address. The completed
        // address serves as the target, while the text shown stays as entered.
        QUrl web = QUrl::fromUserInput(fa.internet);
        html += QStringLiteral("<br><b>Internet</b><br>");
        // A mail address belongs in the section above, so it is excluded here although
        // isAllowedLink accepts it. Whatever fails the test, such as a local file path, appears as
        // plain text.
        if (isAllowedLink(web.toString()) && web.scheme() != QLatin1String("mailto"))
            html += QStringLiteral("<a href=\"%1\">%2</a><br>").arg(e(web.toString(QUrl::FullyEncoded)), e(fa.internet));
        else
            html += e(fa.internet) + QStringLiteral("<br>");
    }
    // The box has its own postcode but shares the town with the street address.
    if (!fa.postfach.isEmpty())
        html += QStringLiteral("<br><b>Postfach</b><br>") + QStringLiteral("%1<br>").arg(e(fa.postfach))
                + QStringLiteral("%1 %2<br>").arg(e(fa.postfachPlz), e(fa.ort));
    // What was entered can be corrected.
    if (anschrift)
        html += QStringLiteral("<br><a href=\"anschrift\">Angaben zum Finanzamt ändern</a><br>");
    return html;
}

// Accepts web and mail addresses only. Text without a scheme is refused too, which is why
// processLinks has to handle "route" and "anschrift" before asking here.
bool BescheidpruefungEinspruchFinanzamt::isAllowedLink(const QString& link)
{
    const QUrl url(link);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("mailto"));
}

// Joins the parts into one line and removes the separator where a side is missing: "Weg 1",
// "12345", "Ort" give "Weg 1, 12345 Ort"; without the street, ", 12345 Ort" is cut to "12345 Ort";
// all blank gives an empty string, which the callers read as unknown.
QString BescheidpruefungEinspruchFinanzamt::adresseForBrowser(const QString& strasse, const QString& plz, const QString& ort)
{
    return QStringList{strasse.trimmed(), QStringList{plz.trimmed(), ort.trimmed()}.join(QLatin1Char(' ')).trimmed()}
        .join(QStringLiteral(", "))
        .remove(QRegularExpression(QStringLiteral("^, |, $")))
        .trimmed();
}

// Returns true only after a completed entry. The details are read again from the data after the
// dialog, and the label is updated before the signal, so receivers find the block already current.
bool BescheidpruefungEinspruchFinanzamt::editAnschrift()
{
    BescheidpruefungWizardData* d = m_data();
    if (!d || !editFinanzamtAngaben(m_page))
        return false;
    if (m_block)
        m_block->setText(block(d->getFinanzamtInfo()));
    emit anschriftChanged();
    return true;
}

QUrl BescheidpruefungEinspruchFinanzamt::routeUrl(const QString& start, const QString& ziel)
{
    // The map service is a setting (section "Private"); the addresses go
    // into its query as values, never into the address itself.
    QString base = kxOptionsGlobal::getOptionData(QStringLiteral("KartenRoutenAdresse"), QStringLiteral("Private"))
                       .toQString()
                       .trimmed();
    QUrl url(base.isEmpty() ? QStringLiteral("https://www.openstreetmap.org/directions") : base);
    // A configured address without http or https, for instance a bare host name, falls back to the
    // default service.
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        url = QUrl(QStringLiteral("https://www.openstreetmap.org/directions"));
    QUrlQuery query;
    // A configured service has to understand the same parameters: "from" and "to" for a route, or
    // the path /search with "query" when the start is empty. Only the path is replaced in that
    // case; the host stays.
    if (start.isEmpty()) {
        // Without the person's own address the map shows the office's address alone.
        url.setPath(QStringLiteral("/search"));
        query.addQueryItem(QStringLiteral("query"), ziel);
    } else {
        query.addQueryItem(QStringLiteral("from"), start);
        query.addQueryItem(QStringLiteral("to"), ziel);
    }
    // Replaces the whole query, so parameters contained in the configured address do not survive.
    url.setQuery(query);
    return url;
}

void BescheidpruefungEinspruchFinanzamt::processLinks(const QString& link)
{
    if (link.startsWith(QLatin1String("route"))) {
        BescheidpruefungWizardData* d = m_data();
        if (!d)
            return;
        const BescheidpruefungWizardData::FinanzamtInfo fa = d->getFinanzamtInfo();
        // The route starts at the address of the person whose assessment is checked.
        const BescheidpruefungWizardData::PersonInfo person =
            d->getPersonInfo(d->getBesitzer() == BESITZER_EHEGATTE ? BescheidpruefungWizardData::ArtEhegatte
                                                                  : BescheidpruefungWizardData::ArtSteuerpflichtiger);
        // The route leads to the office's address; while that is unknown, to the office by its name.
        QString ziel = adresseForBrowser(fa.strasse, fa.plz, fa.ort);
        if (!ziel.isEmpty())
            ziel = Musterbriefe::finanzamtName(fa.name) + QStringLiteral(", ") + ziel;
        else
            ziel = Musterbriefe::finanzamtName(fa.name);
        // Reached when neither address nor name yields a destination; no map is opened then.
        if (ziel.isEmpty()) {
            kx_logInfo(QStringLiteral("Route nicht berechnet: das Finanzamt ist nicht bekannt"));
            return;
        }
        // May be empty when the person's address is not filled in; routeUrl then searches for the
        // office instead of planning a route.
        const QString start = adresseForBrowser(person.strasse, person.plz, person.ort);
        KltServices::Desktop::openUrl(routeUrl(start, ziel));
        return;
    }
    if (link == QLatin1String("anschrift")) {
        // The result can be ignored, because editAnschrift itself refreshes the block and notifies
        // the receivers.
        editAnschrift();
        return;
    }
    // Checked again at the click, so that the rule holds for whatever link the label reports, not
    // just for those block tested while building the HTML.
    if (!isAllowedLink(link)) {
        kx_logInfo(QStringLiteral("Verweis nicht geöffnet: %1").arg(link));
        return;
    }
    KltServices::Desktop::openUrl(QUrl(link));
}

} // namespace KLT
