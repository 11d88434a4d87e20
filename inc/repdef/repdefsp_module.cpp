// The macros of the modules and of the notes and news: "$GETFABU" (the
// logbook's parser), "$GETKONT" and "$KONTDBCONNECTIONID" (the chart of
// accounts), "$GET_NEWSBLOCKWISE" and "$GET_NEWS_LISTED" ("$GETNOTIZENRTF":
// repdefsp_notizen.cpp).
#include "repdefsp.h"

#include <platform/cloud/globalnewsmanager.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserstringhelper.h>
#include <steuer/assfunc.h>

// Fills macro nodes with text from the logbook parser, the accounts parser and the news manager,
// with the node's action number choosing the variant. The parser handlers pass the parameter
// straight on and store what comes back. The news handler asks the manager for its entries and has
// them built into HTML, either as separate blocks or as one table, or puts in a translated hint
// when there is nothing to show. Results are stored literally, so macro signs inside them are not
// expanded.
void RepStrFuncSpGetFabu(RepNode* node, const QString& parameter)
{
    if (!node)
        return;
    node->setDone(false);
    if (node->getAction() != 1)
        return;
    int type = 0;
    // The logbook's values are data: never read as macros.
    node->setDestLiteral(callFabuParser(parameter, true, type));
}

// An action other than 1 or 2 leaves the node's text as it was; just the done mark is reset. The
// type the parsers hand back is not used here.
void RepStrFuncSpGetKont(RepNode* node, const QString& parameter)
{
    if (!node)
        return;
    node->setDone(false);
    int type = 0;
    if (node->getAction() == 1)
        node->setDestLiteral(callKontParser(parameter, true, type));
    else if (node->getAction() == 2)
        node->setDestLiteral(kontDbConnectionId(parameter, true, type));
}

namespace {

// Action 1 gets the fade classes that the blocks of blockwise() carry too, action 2 the plain box
// for the table view. The translated text is encoded before the markup is put around it.
QString hint(int action, const QString& key)
{
    const QString text = StringHelper::encodeHtmlEntities(kx_translate(key, nullptr));
    if (action == 1)
        return QStringLiteral("<div class=\"news-no-news disable-fading fade-item\"><br /><p>") + text
               + QStringLiteral("</p></div>");
    return QStringLiteral("<div class=\"news-no-news\"><p>") + text + QStringLiteral("</p></div>");
}

// Leaves the anchor open: the caller appends the closing tag under the same link test that led to
// this call.
QString linkOpening(const KLT::NewsData& entry)
{
    return QStringLiteral("<a style=\"display:block;margin:0px;padding:0px;text-decoration:none;outline:none "
                          "!important;\" href=\"%1\">")
        .arg(StringHelper::encodeHtmlEntities(entry.getPlainReadMoreLink()));
}

QString blockwise(const QList<KLT::NewsData>& news)
{
    QString html;
    for (const KLT::NewsData& entry : news) {
        QString text = entry.getText();
        // The cut starts above 203 characters, not above 200: a text of 203 stays whole, one of
        // 204 becomes 197 plus three dots, 200 in all. It is done before the encoding, so no
        // entity is cut in half.
        if (text.length() - 3 > 200)
            text = text.left(197) + QStringLiteral("...");
        const bool link = !entry.getPlainReadMoreLink().isEmpty();
        html += QStringLiteral("<div class=\"news-entry fade-item\">\n");
        if (link)
            html += linkOpening(entry);
        const QPair<const char*, QString> parts[] = {
            {"news-date", StringHelper::encodeHtmlEntities(entry.getDate())},
            {"news-header", StringHelper::encodeHtmlEntities(entry.getHeader())},
            {"news-content", StringHelper::encodeHtmlEntities(text)},
            {"news-readmore", entry.getReadMoreLink()},
        };
        // An empty part gets no paragraph at all, unlike in listed(), which writes its boxes even
        // when they are empty. The text is appended after arg() has run, so a percent sign in the
        // news is not taken for a place mark.
        for (const auto& part : parts)
            if (!part.second.isEmpty())
                html += QStringLiteral("<p class=\"%1\">").arg(QLatin1String(part.first)) + part.second
                        + QStringLiteral("</p>\n");
        if (link)
            html += QStringLiteral("</a>");
        html += QStringLiteral("</div>\n");
    }
    return html;
}

QString listed(const QList<KLT::NewsData>& news)
{
    QString html = QStringLiteral("<table class=\"overlaytable\">\n<tbody>\n");
    const QString resultText = QStringLiteral("style=\"white-space:initial; height: auto; overflow: auto;\"");
    for (int i = 0; i < news.size(); ++i) {
        const KLT::NewsData& entry = news.at(i);
        const bool link = !entry.getPlainReadMoreLink().isEmpty();
        html += QStringLiteral("<tr>\n");
        // The first test wins, so a single entry gets the class for the first cell and not the one
        // for the last.
        const char* cell = i == 0 ? "overlaycellfirst" : i == news.size() - 1 ? "overlaycelllast" : "overlaycell";
        html += QStringLiteral("<td class=\"%1\">\n").arg(QLatin1String(cell));
        if (link)
            html += linkOpening(entry);
        html += QStringLiteral("<div class=\"news-date\">") + StringHelper::encodeHtmlEntities(entry.getDate())
                + QStringLiteral("</div>\n");
        html += QStringLiteral("<div class=\"resulttitle\">") + StringHelper::encodeHtmlEntities(entry.getHeader())
                + QStringLiteral("</div>\n");
        html += QStringLiteral("<div class=\"resulttext\" ") + resultText + QStringLiteral(">\n<p class=\"news-content\">")
                + StringHelper::encodeHtmlEntities(entry.getText()) + QStringLiteral("</p></div>\n");
        html += QStringLiteral("<div class=\"resulttext news-readmore\" ") + resultText + QStringLiteral(">")
                + entry.getReadMoreLink() + QStringLiteral("</div>\n");
        if (link)
            html += QStringLiteral("</a>");
        html += QStringLiteral("</td>\n</tr>\n");
    }
    html += QStringLiteral("</tbody></table>\n");
    return html;
}

} // namespace

// The news of the local feed. Texts and links come from outside: escaped,
// links only to http and https, and the whole inserted literally.
void RepStrFuncSpNews(RepNode* node, const QString&)
{
    if (!node)
        return;
    // Emptied first, so an unknown action or a missing manager leaves no macro text in the page.
    node->setDestLiteral(QString());
    const int action = node->getAction();
    if (action != 1 && action != 2)
        return;
    KLT::GlobalNewsManager* manager = KLT::GlobalNewsManager::instance();
    if (!manager)
        return;
    if (!manager->isAvailable()) {
        node->setDestLiteral(hint(action, QStringLiteral("news_disabled_hint")));
        return;
    }
    const QList<KLT::NewsData> news = manager->getFromXml();
    // An empty list has two meanings: the manager reports an error, or it has nothing to deliver
    // yet. The hint key tells them apart.
    if (news.isEmpty()) {
        node->setDestLiteral(
            hint(action, manager->hasError() ? QStringLiteral("news_loading_error") : QStringLiteral("news_loading_hint")));
        return;
    }
    node->setDestLiteral(action == 1 ? blockwise(news) : listed(news));
}
