// The filing deadline and filing choice macros of the dialog handler:
// "$GETABGABEFRISTTITLE", "$GETABGABEFRISTTEXT", "$GETABGABEFRISTGRUENDE",
// "$GETABGABECHOICE" and "$GETFALLUUID". The handler's summary and
// truncation macros (codes 6 to 13) are in repdefsp_html.cpp.
#include "repdefsp.h"

#include <platform/casefile/fallinfo.h>
#include <platform/cloud/abgabechoicecore.h>
#include <platform/core/abgabeglobals.h>
#include <platform/system/log.h>
#include <steuer/assfunc.h>

namespace {

const char* const kSource = "inc/repdef/repdefsp";

// Action 16 calls this with title true, action 17 with false; both texts are fetched in one call
// and one of them is used. The keyword is trimmed and upper-cased first, so " abgeben " selects
// Abgeben. Any other keyword, an empty one included, is logged under the macro's name and gives an
// empty text.
void abgabefrist(RepNode* node, const QString& parameter, bool title)
{
    const QString keyword = parameter.trimmed().toUpper();
    KLT::AbgabeGlobals::AbgabefristTextLocation location = KLT::AbgabeGlobals::Vorbereiten;
    if (keyword == QLatin1String("VORBEREITEN")) {
        location = KLT::AbgabeGlobals::Vorbereiten;
    } else if (keyword == QLatin1String("ABGEBEN")) {
        location = KLT::AbgabeGlobals::Abgeben;
    } else {
        klt_logAssert(kSource, __LINE__,
                      QStringLiteral("%1 - Unbekannter Parameter %2")
                          .arg(title ? QStringLiteral("GETABGABEFRISTTITLE") : QStringLiteral("GETABGABEFRISTTEXT"),
                               parameter));
        node->setDestLiteral(QString());
        return;
    }
    QString titleText, text;
    KLT::AbgabeGlobals::getAbgabefristText(location, titleText, text);
    // The platform's texts hold no macros: they go in as they are.
    node->setDestLiteral(title ? titleText : text);
}

void abgabeChoice(RepNode* node, const QString& parameter)
{
    // The parameter reads person,keyword and further parts are ignored. With fewer than two parts
    // the result is empty, because the caller has already cleared the destination.
    const QStringList parts = parameter.split(QLatin1Char(','));
    if (parts.size() < 2)
        return;
    const BesitzerType person = Besitzer::fromString(parts.at(0).trimmed(), BESITZER_KEINER);
    const QString keyword = parts.at(1).trimmed();
    using C = KLT::AbgabeChoiceCore;
    // These keywords must be in upper case, unlike those of abgabefrist: "icon" matches nothing,
    // and ElementKeines is then passed on to the core.
    C::AbgabeElement element = C::ElementKeines;
    if (keyword == QLatin1String("ICON"))
        element = C::ElementIcon;
    else if (keyword == QLatin1String("TITLE"))
        element = C::ElementTitle;
    else if (keyword == QLatin1String("DESCRIPTION"))
        element = C::ElementDescription;
    else if (keyword == QLatin1String("COMMAND"))
        element = C::ElementCommand;
    node->setDestLiteral(C::instance().getAbgabeChoiceElement(person, element, C::AbgabeKeine));
}

} // namespace

void RepStrFuncSpDialog(RepNode* node, const QString& parameter)
{
    if (!node)
        return;
    // The done flag is reset for every code, but the destination is cleared only for codes 6 to
    // 18. Any other code leaves the node's destination as it was.
    node->setDone(false);
    const int action = node->getAction();
    // The summary boxes and truncation macros (6 to 13): repdefsp_html.cpp.
    if (action >= 6 && action <= 13) {
        // The clearing has to come first: the truncation macros return early on an empty
        // parameter, and code 7 has no case in repdefSummaryDialog. Both then give an empty text
        // instead of an old one.
        node->clearDest();
        repdefSummaryDialog(node, parameter);
        return;
    }
    if (action < 14 || action > 18)
        return;
    node->clearDest();
    switch (action) {
    case 14:
        abgabeChoice(node, parameter);
        return;
    case 15:
        node->setDestLiteral(KLT::global::kx_getFallUuid(ProjektIndex::activeIndex()));
        return;
    case 16:
    case 17:
        abgabefrist(node, parameter, action == 16);
        return;
    case 18: {
        QString gruende;
        // The filled string counts only when the call returns true; otherwise the macro gives an
        // empty text.
        if (KLT::AbgabeGlobals::getPflichtveranlagungGruende(gruende))
            node->setDestLiteral(gruende);
        else
            node->setDestLiteral(QString());
        return;
    }
    default:
        return;
    }
}
