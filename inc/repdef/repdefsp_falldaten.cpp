// Case data macros of the person handler: "$OWNERNAME", "$LASTPRINTTIMESTAMP",
// "$PERSONICONNAME", "$GETBUNDESLAND", "$PERSONICON", "$STEUERKONTEXT",
// "$GETKMPKWPAUSCHAL", "$STEUERNUMMER", "$IDENTIFIKATIONSNUMMER",
// "$GENERATEETIN" and the two letter folders.
#include "repdefsp.h"

#include <platform/core/datehelper.h>
#include <platform/core/eurotype.h>
#include <platform/core/globalinst.h>
#include <platform/core/musterbriefdirectory.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/varkelparameter.h>
#include <platform/core/varlist.h>
#include <platform/elster/abgabe.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/gui/mandantglobal.h>
#include <platform/system/log.h>
#include <steuer/assfunc.h>
#include <steuer/assfunc_steuer.h>

#include <QDir>

namespace {

const char* const kSource = "inc/repdef/repdefsp";

// The parameter reads index,modifier,format. The result is mostly a further macro and so goes in
// with setDest, to be expanded by the engine. For example "1,n,für %1" becomes "für $EHEPARTNER".
void ownerName(RepNode* node, const QString& parameter)
{
    node->setDone(false);
    QString indexText, rest, modifier, format;
    StringHelper::separate(parameter, QStringLiteral(","), indexText, rest, false, 0);
    StringHelper::separate(rest, QStringLiteral(","), modifier, format, false, 0);
    const int index = indexText.toInt(nullptr, 10);
    // A wrong index is only logged and the work goes on. For the modifiers n, e and sn each number
    // other than 0 then means the partner, while text that is no number converts to 0 and means
    // the taxpayer.
    if (indexText != QLatin1String("0") && indexText != QLatin1String("1"))
        klt_logAssert(kSource, __LINE__, QStringLiteral("index == 0 || index == 1 nur Index 0 oder 1 möglich"));
    if (modifier.isEmpty())
        modifier = QStringLiteral("p");
    QString label;
    // The label stays empty when this expression gives 0 or the modifier is unknown. The
    // destination is then cleared and the format is dropped too, so no lone "für" remains.
    if (kx_execute(QStringLiteral("getPN(getBeideEintragen)"), nullptr) != 0) {
        if (modifier == QLatin1String("n") || modifier == QLatin1String("e"))
            label = index == 0 ? QStringLiteral("$STEUERPFLICHTIGER") : QStringLiteral("$EHEPARTNER");
        else if (modifier == QLatin1String("sn"))
            label = index == 0 ? QStringLiteral("Stpfl.") : QStringLiteral("Partner");
        else if (modifier == QLatin1String("p"))
            label = QStringLiteral("$PERSON(") + indexText + QLatin1Char(')');
        else
            klt_logAssert(kSource, __LINE__, QStringLiteral("unbekannter Modifyer: %1").arg(modifier));
    }
    node->clearDest();
    if (label.isEmpty())
        return;
    // Each %1 in the format is replaced, and other percent signs stay as they are. A format
    // without %1 is shown without the label.
    node->setDest(format.isEmpty() ? label : QString(format).replace(QLatin1String("%1"), label));
}

// Shows when the case was last printed or sent. The parameter reads kind,person,DATE and each part
// is optional from the right; without any, kind 3, the default person and date with time apply. If
// none of the five modes below is active, the text is empty.
void lastPrintTimestamp(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    if (!KLT::Project::isModiActive(EST_MODUL) && !KLT::Project::isModiActive(GEWST) && !KLT::Project::isModiActive(UST)
        && !KLT::Project::isModiActive(GEF_ONLY) && !KLT::Project::isModiActive(EUE)) {
        node->clearDest();
        return;
    }
    int kind = 3;
    const PersonenList* list = PN(index, 0);
    BesitzerType person = list ? list->getDefaultAbgabeBesitzer() : BESITZER_STPFL;
    bool withTime = true;
    // Empty parts are dropped and the later ones move up, so a place cannot be left blank:
    // "1,,DATE" has two parts, and DATE is then read as the person while the time stays.
    const QStringList parts = parameter.split(QLatin1Char(','), QString::SkipEmptyParts);
    if (!parts.isEmpty()) {
        kind = parts.at(0).toInt(nullptr, 10);
        // Text that is no number also converts to 0. It is logged here and then ends in the
        // default branch of the switch, which leaves the destination untouched.
        if (kind == 0)
            klt_logAssert(kSource, __LINE__, QStringLiteral("sel"));
    }
    if (parts.size() > 1)
        person = Besitzer::fromString(parts.at(1).left(1), person);
    if (parts.size() > 2 && parts.at(2) == QLatin1String("DATE"))
        withTime = false;
    // Outside the income-tax modes the records of both persons count.
    if (!KLT::Project::isModiActive(EST_MODUL))
        person = BESITZER_KEINER;
    const AbgabeContainer records(index);
    kltAbgabeDaten record;
    // Each kind first sets its "not yet" text. It is replaced further down only if the record
    // found has a valid date and time, so a case without a matching filing keeps it.
    switch (kind) {
    case 1:
        record = records.getLastAbgabe(kltAbgabeDaten::VorgangFormular, person);
        node->setDestLiteral(QStringLiteral("noch nicht gedruckt"));
        break;
    case 2:
        record = records.getLastAbgabe(QList<int>{1, 8}, person);
        node->setDestLiteral(QStringLiteral("noch nicht gesendet"));
        break;
    case 3:
        record = records.getLastAbgabe(QList<int>{1, 8, 2}, person);
        node->setDestLiteral(QStringLiteral("noch nicht gedruckt oder gesendet"));
        break;
    default:
        return;
    }
    const QDateTime when = record.getZeitpunkt();
    if (!when.date().isValid() || !when.time().isValid())
        return;
    const QString date = DateHelper::getString(zDate(when.date()));
    node->setDestLiteral(withTime ? QStringLiteral("%1 %2").arg(date, when.time().toString(QStringLiteral("HH:mm:ss")))
                                  : date);
}

QString simplified(const QString& text)
{
    return text.simplified();
}

// The parameter reads word,prefix. The words are matched in upper case, and an unknown or empty
// word means the first person. Both parts are stripped of outer blanks, so the prefix joins the
// icon name directly.
void personIconName(RepNode* node, const QString& parameter)
{
    QString word, prefix;
    StringHelper::separate(parameter, QStringLiteral(","), word, prefix, false, 0);
    word = simplified(word);
    prefix = simplified(prefix);
    int person = 1;
    if (word == QLatin1String("FRAU") || word == QLatin1String("F") || word == QLatin1String("2"))
        person = 2;
    else if (word == QLatin1String("MANNFRAU") || word == QLatin1String("BEIDE") || word == QLatin1String("B")
             || word == QLatin1String("MF") || word == QLatin1String("3"))
        person = 3;
    // As used below, 1 stands for two men, 2 for two women and the rest for a mixed couple. With
    // 2, "BEIDE" gives FRAUFRAU, "F" gives FRAU and the first person gives FRAU2; with 1, "F"
    // gives MANN2.
    const int k = kx_execute(QStringLiteral("getPN(getGeschlechterKombination)"), nullptr);
    QString icon;
    if (person == 3)
        icon = k == 1 ? QStringLiteral("MANNMANN") : k == 2 ? QStringLiteral("FRAUFRAU") : QStringLiteral("MANNFRAU");
    else if (person == 2)
        icon = k == 1 ? QStringLiteral("MANN2") : QStringLiteral("FRAU");
    else
        icon = k == 2 ? QStringLiteral("FRAU2") : QStringLiteral("MANN");
    node->setDest(prefix + icon);
}

// The person a text belongs to: the owner of the context's dialog, else that
// of its data object (the spouse when the object or a parent is hers). False
// without a usable context.
bool contextOwner(const parseStruct* ps, BesitzerType& owner)
{
    // Set before the first return, so a caller may use the owner even when the result is false: it
    // is then the taxpayer.
    owner = BESITZER_STPFL;
    if (!ps)
        return false;
    if (ps->getDialog() && ps->getDialog()->property("besitzer").isValid()) {
        // The dialog's number is taken over unchecked and may be neither of the two persons. The
        // callers compare only with BESITZER_EHEGATTE, so everything else counts as the taxpayer.
        owner = BesitzerType(ps->getDialog()->property("besitzer").toInt());
        return true;
    }
    if (const DatenBase* db = ps->getDBPtr()) {
        // The search climbs from the object towards the root and stops at the first one that
        // belongs to one of the two persons. If none does, the taxpayer stays and the context
        // still counts as usable.
        for (; db; db = db->GetParentPtr())
            if (db->GetBesitzer() == BESITZER_EHEGATTE || db->GetBesitzer() == BESITZER_STPFL) {
                owner = db->GetBesitzer();
                break;
            }
        return true;
    }
    return false;
}

// The text of a case value as the engine's $GET shows it; never read as a macro.
QString getValue(const QString& path)
{
    return kx_macroPlain(kx_replaceMacroText(QStringLiteral("$GET(%1)").arg(path), nullptr, nullptr));
}

// M and F name the first and second place in the heading, not the sex shown there. Any other
// parameter gives an empty text, and without a case or record the plain icons ICON_HEADERMANN and
// ICON_HEADERFRAU are used.
void personIcon(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    node->clearDest();
    if (parameter != QLatin1String("M") && parameter != QLatin1String("F"))
        return;
    Steuer* steuer = GetSteuerPtr(index);
    const DatenBase* aa1 = steuer ? getAa0001(steuer, QStringLiteral("Aa_[M]\\Aa0001_"), false, true, false, false) : nullptr;
    // The record keeps the taxpayer's sex as the form of address (2 "Frau").
    const Variable* anrede = aa1 ? aa1->getVar(QStringLiteral("aa1_Anrede")) : nullptr;
    const bool frau = anrede && anrede->toInt() == 2;
    if (parameter == QLatin1String("M")) {
        node->setDestLiteral(aa1 && frau ? QStringLiteral("ICON_HEADERFRAU2") : QStringLiteral("ICON_HEADERMANN"));
        return;
    }
    const Variable* same = aa1 ? aa1->getVar(QStringLiteral("aa1_GleichgeschlechtlicheEhe")) : nullptr;
    const bool gleich = same && same->toInt() != 0;
    // The second place shows a man only in a same-sex marriage whose taxpayer is not "Frau". For
    // two men M gives ICON_HEADERMANN and F gives ICON_HEADERMANN2; for two women they give
    // ICON_HEADERFRAU2 and ICON_HEADERFRAU.
    node->setDestLiteral(aa1 && gleich && !frau ? QStringLiteral("ICON_HEADERMANN2") : QStringLiteral("ICON_HEADERFRAU"));
}

// With a context the parameter is an expression and its result names the person; without one the
// parameter itself does. Only the first letter counts, and only in upper case: F is the spouse, B
// both, and anything else, an empty text included, the taxpayer.
void steuerKontext(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    QString text = parameter;
    parseStruct* ps = node->getPS();
    if (ps && !parameter.isEmpty()) {
        int type = 0;
        text = kx_execute(parameter, ps, type, true);
    }
    const BesitzerType person = text.startsWith(QLatin1Char('F'))   ? BESITZER_EHEGATTE
                                : text.startsWith(QLatin1Char('B')) ? BESITZER_BEIDE
                                                                    : BESITZER_STPFL;
    node->setDestLiteral(QString::number(AssiSteuer::getSteuerKontext(index, person)));
    node->setDone(false);
}

void kmPauschale(RepNode* node)
{
    // The rate follows the tax year that GlobalInst reports; the case index of the handler plays
    // no part.
    node->setDestLiteral(EuroType(AssiSteuer::kmPauschale(GlobalInst::instance().getSteuerjahr_4(0))).getText(2, 0));
    node->setDone(false);
}

// Looks in the active case, not in the one given by the handler's index. The result is null
// without an open case, so the callers test each variable before they read it.
const Variable* ad31(const QString& field)
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    return steuer ? steuer->getVar(field, QStringLiteral("Ad_[M]\\Ad0031_")) : nullptr;
}

// Starts with the shared number and lets the spouse's own number replace it. The taxpayer is thus
// answered from the shared field alone. A number is read only if its "Ok" flag is set, and an
// empty result becomes "nicht vorhanden".
void steuernummer(RepNode* node)
{
    node->clearDest();
    BesitzerType person = BESITZER_STPFL;
    // Without an open case there is nothing to report: the answer is the default.
    if (!contextOwner(node->getPS(), person) && GetSteuerPtr(ProjektIndex::activeIndex()))
        klt_logAssert(kSource, __LINE__, QStringLiteral("Kontext fehlt MannFrau bezug"));
    QString result;
    const Variable* beide = ad31(QStringLiteral("ad31_SteuernummerOk.Beide"));
    if (beide && beide->toInt() != 0)
        result = getValue(QStringLiteral("Ad_[M]\\Ad0031_\\ad31_Steuernummer.Beide"));
    const Variable* gatte = ad31(QStringLiteral("ad31_hatAngabenGatte"));
    const Variable* frau = ad31(QStringLiteral("ad31_SteuernummerOk.Frau"));
    // All three conditions must hold. If the spouse has no entries of her own or her number is not
    // flagged, the shared number found above remains the answer for her too.
    if (person == BESITZER_EHEGATTE && gatte && gatte->isNotEmptyValue() && frau && frau->toInt() != 0)
        result = getValue(QStringLiteral("Ad_[M]\\Ad0031_\\ad31_Steuernummer.Frau"));
    node->setDestLiteral(result.isEmpty() ? QStringLiteral("nicht vorhanden") : result);
}

// Unlike the tax number there is no shared value: the spouse's number comes from record Aa0006,
// that of everyone else from Aa0001. No flag is tested; only an empty value leads to "nicht
// vorhanden".
void identifikationsnummer(RepNode* node)
{
    node->clearDest();
    BesitzerType person = BESITZER_STPFL;
    if (!contextOwner(node->getPS(), person) && GetSteuerPtr(ProjektIndex::activeIndex()))
        klt_logAssert(kSource, __LINE__, QStringLiteral("nullptr Kontext ohne MannFrau bezug"));
    const QString result = person == BESITZER_EHEGATTE
                               ? getValue(QStringLiteral("Aa_[M]\\Aa0006_\\aa6_IdentifikationsnummerString"))
                               : getValue(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_IdentifikationsnummerString"));
    node->setDestLiteral(result.isEmpty() ? QStringLiteral("nicht vorhanden") : result);
}

// Nothing is computed here: the value is read ready-made from the case. The text stays empty if
// the mode, the person, the record or the variable is missing.
void generateEtin(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    node->clearDest();
    if (!KLT::Project::isModiActive(EST_MODUL | FREIBETRAG | STEUERPLANUNG | STEUER_2048))
        return;
    // An empty parameter or one that is no number converts to 0 and so means the first person.
    const int person = parameter.toInt(nullptr, 10);
    if (person != 0 && person != 1)
        return;
    const PersonenList* list = PN(index, 0);
    Steuer* steuer = GetSteuerPtr(index);
    const DatenBase* aa = steuer ? steuer->GetDB(QStringLiteral("Aa_[M]"), false, true, false, false) : nullptr;
    if (!list || !list->getPerson(person) || !aa)
        return;
    if (const Variable* v = aa->getVar(person == 1 ? QStringLiteral("aa_Abgabe_ETin[1]") : QStringLiteral("aa_Abgabe_ETin[0]")))
        node->setDestLiteral(v->toQString());
}

// The letters folder (6) or the customised templates' folder (3), with a
// trailing separator. Folders are joined with the platform's separator.
void letterFolder(RepNode* node, int code)
{
    const MandantGlobal* client = GetMandantGlobal(1);
    const bool clients = VarkelParameter::isMVMode();
    const QString root = client ? client->GetMandantenDir() : QString();
    const QString ownInClients = root + QDir::separator() + QStringLiteral("Eigene Musterschreiben");
    QString clientPath, ownDir;
    // With clients, a root of /c and a client folder 42 give /c/42 as the client path and
    // "/c/Eigene Musterschreiben" as the folder for own templates. A client without a folder name
    // uses the root itself. Without clients both paths stay empty at this point.
    if (clients) {
        clientPath = root;
        if (client && !client->GetMandantDir().isEmpty())
            clientPath += QDir::separator() + client->GetMandantDir();
        ownDir = ownInClients;
    }
    const DatenTyp ownOn = kxOptionsGlobal::getOptionData(QStringLiteral("MusterbriefeEigenesVorlagendir"), QString());
    // A folder set in the options replaces the one chosen above. It needs both a non-empty first
    // option and the second one switched on; if its path is empty, the clients' folder is used
    // again, or none without clients.
    if (!ownOn.isNull() && !ownOn.toQString().isEmpty()
        && kxOptionsGlobal::getOption(QStringLiteral("MusterbriefeVorlagendir"), QString())) {
        ownDir = kxOptionsGlobal::getOptionData(QStringLiteral("MusterbriefeVorlagendir"), QString()).toQString();
        if (ownDir.isEmpty() && clients)
            ownDir = ownInClients;
    }
    QString letters, custom;
    KLT::HelpMBriefe::getMusterbriefDirectory(letters, custom, false, clientPath, ownDir);
    const QString folder = code == 6 ? letters : custom;
    // No folder is no folder: never the root of the file system.
    node->setDestLiteral(folder.isEmpty() ? QString() : folder + QDir::separator());
}

} // namespace

// The node must not be null. True means that the code belongs to this group, not that a value was
// found; for false the node has not been changed. Codes 22 and 23 answer for the active case and
// do not use index.
bool repdefCaseData(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    switch (node->getAction()) {
    case 100:
        ownerName(node, parameter);
        return true;
    case 25:
        lastPrintTimestamp(node, parameter, index);
        return true;
    case 28:
        personIconName(node, parameter);
        return true;
    case 27:
        // The answer is itself a macro, so it goes in with setDest and the engine evaluates
        // getBundesland with the parameter when it expands the result.
        node->setDest(QStringLiteral("$VAL(getBundesland(%1))").arg(parameter));
        return true;
    case 80:
        personIcon(node, parameter, index);
        return true;
    case 20:
        steuerKontext(node, parameter, index);
        return true;
    case 21:
        kmPauschale(node);
        return true;
    case 22:
        steuernummer(node);
        return true;
    case 23:
        identifikationsnummer(node);
        return true;
    case 78:
        generateEtin(node, parameter, index);
        return true;
    // The codes count per handler: 6 is the letters folder here, but the disability box in
    // repdefSummaryDialog.
    case 3:
    case 6:
        letterFolder(node, node->getAction());
        return true;
    default:
        return false;
    }
}
