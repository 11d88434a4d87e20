// "$PERSON", "$MANNFRAU" and the grammar macros of the person handler: the
// right German words for the taxpayer and the spouse. The case-data macros
// of the same handler (owner names, icons, tax numbers, ...) are in
// repdefsp_falldaten.cpp.
#include "repdefsp.h"

#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>

namespace {

// Turns person macros into a name or into a German word that fits sex and marital status.
// RepStrFuncSpPerson sends actions 4 and 5 to personName, offers the others to the case-data
// handler first and takes what is left in the grammar range to grammarText. personName picks a
// person, builds a name that tells the two spouses apart and falls back on grammarText when no
// name is entered. Both read the person list of the node's project and have a default wording for
// the time when no case is open.
const char* const kSource = "inc/repdef/repdefsp";

// One macro code with its wordings. A null pointer means that the rule has no wording of its own
// and the text chosen so far stays.
struct Grammar {
    int code;
    const char* standard;
    const char* ehemann;       // rule 1, married man
    const char* steuerpflichtige;  // rule 2, female taxpayer
    const char* ehepartnerin;  // rule 4, female spouse
};

// The column ehemann holds what rule 1 needs, whoever the word is about: the husband in rows 29 to
// 43, but the wife in rows 44 to 58 and in the pronoun rows that fill it. Each code may stand here
// just once, since the search in grammarText would take the last match. A new code outside 29 to
// 77 also needs the range test in RepStrFuncSpPerson widened.
const Grammar kGrammar[] = {
    {29, "Steuerpflichtiger", "Ehemann", "Steuerpflichtige", nullptr},
    {30, "Der Steuerpflichtige", "Der Ehemann", "Die Steuerpflichtige", nullptr},
    {31, "Den Steuerpflichtigen", "Den Ehemann", "Die Steuerpflichtige", nullptr},
    {32, "Dem Steuerpflichtigen", "Dem Ehemann", "Der Steuerpflichtigen", nullptr},
    {33, "Des Steuerpflichtigen", "Des Ehemanns", "Der Steuerpflichtigen", nullptr},
    {34, "Vom Steuerpflichtigen", "Vom Ehemann", "Von der Steuerpflichtigen", nullptr},
    {35, "Beim Steuerpflichtigen", "Beim Ehemann", "Bei der Steuerpflichtigen", nullptr},
    {36, "Zum Steuerpflichtigen", "Zum Ehemann", "Zur Steuerpflichtigen", nullptr},
    {37, "der Steuerpflichtige", "der Ehemann", "die Steuerpflichtige", nullptr},
    {38, "den Steuerpflichtigen", "den Ehemann", "die Steuerpflichtige", nullptr},
    {39, "dem Steuerpflichtigen", "dem Ehemann", "der Steuerpflichtigen", nullptr},
    {40, "des Steuerpflichtigen", "des Ehemanns", "der Steuerpflichtigen", nullptr},
    {41, "vom Steuerpflichtigen", "vom Ehemann", "von der Steuerpflichtigen", nullptr},
    {42, "beim Steuerpflichtigen", "beim Ehemann", "bei der Steuerpflichtigen", nullptr},
    {43, "zum Steuerpflichtigen", "zum Ehemann", "zur Steuerpflichtigen", nullptr},
    {44, "Ehepartner", "Ehefrau", nullptr, "Ehepartnerin"},
    {45, "Der Ehepartner", "Die Ehefrau", nullptr, "Die Ehepartnerin"},
    {46, "Den Ehepartner", "Die Ehefrau", nullptr, "Die Ehepartnerin"},
    {47, "Dem Ehepartner", "Der Ehefrau", nullptr, "Der Ehepartnerin"},
    {48, "Des Ehepartners", "Der Ehefrau", nullptr, "Der Ehepartnerin"},
    {49, "Vom Ehepartner", "Von der Ehefrau", nullptr, "Von der Ehepartnerin"},
    {50, "Beim Ehepartner", "Bei der Ehefrau", nullptr, "Bei der Ehepartnerin"},
    {51, "Zum Ehepartner", "Zur Ehefrau", nullptr, "Zur Ehepartnerin"},
    {52, "der Ehepartner", "die Ehefrau", nullptr, "die Ehepartnerin"},
    {53, "den Ehepartner", "die Ehefrau", nullptr, "die Ehepartnerin"},
    {54, "dem Ehepartner", "der Ehefrau", nullptr, "der Ehepartnerin"},
    {55, "des Ehepartners", "der Ehefrau", nullptr, "der Ehepartnerin"},
    {56, "vom Ehepartner", "von der Ehefrau", nullptr, "von der Ehepartnerin"},
    {57, "beim Ehepartner", "bei der Ehefrau", nullptr, "bei der Ehepartnerin"},
    {58, "zum Ehepartner", "zur Ehefrau", nullptr, "zur Ehepartnerin"},
    {59, "Ihm", nullptr, "Ihr", nullptr},
    {60, "ihm", nullptr, "ihr", nullptr},
    {61, "Ihn", nullptr, "Sie", nullptr},
    {62, "ihn", nullptr, "sie", nullptr},
    {63, "Ihm", "Ihr", nullptr, "Ihr"},
    {64, "ihm", "ihr", nullptr, "ihr"},
    {65, "Ihn", "Sie", nullptr, "Sie"},
    {66, "ihn", "sie", nullptr, "sie"},
    {67, "Er", nullptr, "Sie", nullptr},
    {68, "er", nullptr, "sie", nullptr},
    {69, "Er", "Sie", nullptr, "Sie"},
    {70, "er", "sie", nullptr, "sie"},
    {71, "Sein", nullptr, "Ihr", nullptr},
    {72, "sein", nullptr, "ihr", nullptr},
    {73, "Sein", "Ihr", nullptr, "Ihr"},
    {74, "sein", "ihr", nullptr, "ihr"},
    {75, "Ehepartners", nullptr, nullptr, nullptr},
    {76, "Ehepartnern", nullptr, nullptr, nullptr},
    {77, "Ehepartner", nullptr, nullptr, nullptr},
};

// The line comes in as a parameter because __LINE__ in here would name this function and not the
// place of the report.
void report(int line, const char* condition, const QString& text)
{
    klt_logAssert(kSource, line, QLatin1String(condition) + QLatin1Char(' ') + text);
}

QString grammarText(int code, const ProjektIndex& index)
{
    const Grammar* g = nullptr;
    for (const Grammar& row : kGrammar)
        if (row.code == code)
            g = &row;
    if (!g)
        return QString();
    QString text = QString::fromUtf8(g->standard);
    // Without a list or a case behind it nothing is known about the persons, so the standard
    // wording is the answer.
    const PersonenList* list = PN(index, 0);
    if (!list || !list->steuer())
        return text;
    const int fs = list->getFamilienstand();
    const bool ss = list->istGleichGeschlechtlicheEhe();
    const Person* stpfl = list->getPerson(0);
    const int st = stpfl ? stpfl->getGeschlecht() : 0;
    // Stays 0, with named false, when the marital status allows no spouse or none is in the list.
    // The rules below then treat the spouse as not entered.
    int se = 0;
    bool named = false;
    if (fs != PersonenList::LEDIG && fs != PersonenList::OHNE) {
        if (const Person* ehegatte = list->getPerson(1)) {
            se = ehegatte->getGeschlecht();
            named = !ehegatte->getVorname().isEmpty();
        }
    }
    // Overwrites the text only if the row has a wording, so later rules can build on the result of
    // earlier ones.
    auto take = [&](const char* t) {
        if (t)
            text = QString::fromUtf8(t);
    };
    // Rule 1 needs a male taxpayer, one of the three states and no same-sex marriage. A spouse
    // without a first name does not stand in the way, but a named one must have sex 2. With fs 1,
    // st 1 and a named spouse of sex 2, code 45 gives "Die Ehefrau"; if that spouse's sex is 0, it
    // stays "Der Ehepartner".
    if ((fs == 1 || fs == 2 || fs == 4) && st == 1 && !(named && se != 2) && !ss) {
        take(g->ehemann);
        return text;
    }
    if (st == 2)
        take(g->steuerpflichtige);
    // Spouse words change below this point only for a same-sex marriage. A female taxpayer in any
    // other marriage therefore keeps "Ehepartner" for code 44.
    if (!ss)
        return text;
    // A spouse not yet named is taken to be female when the taxpayer is, as the marriage is a
    // same-sex one here.
    if (se == 2 || (!named && st == 2))
        take(g->ehepartnerin);
    // Runs after the choice of the wording, so it works on the female form too: code 45 goes from
    // "Die Ehepartnerin" to "Die Lebenspartnerin". The code ranges are the rows with spouse nouns;
    // pronouns have nothing to replace.
    if ((fs == 5 || fs == 7 || fs == 8 || fs == 9) && ((code >= 44 && code <= 58) || (code >= 75 && code <= 77)))
        text.replace(QLatin1String("Ehe"), QLatin1String("Lebens"));
    return text;
}

// RTF is tested first and wins if both marks are set. Without a parse structure the text goes in
// undecorated.
QString decorate(const QString& text, const parseStruct* ps)
{
    if (text.isEmpty() || !ps)
        return text;
    if (ps->isDeco(parseStruct::DECO_RTF))
        return StringHelper::escapeRtfCmds(text);
    if (ps->isDeco(parseStruct::DECO_HTML))
        return StringHelper::encodeHtmlEntities(text, 4);
    return text;
}

void personName(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    node->clearDest();
    // Person index i is 0 for the taxpayer, 1 for the spouse and 2 upwards for the children. Form
    // f is 2 for the shortest name that is still distinct, 1 for the long form; another value
    // gives first name and surname for the two spouses.
    int i = 0;
    int f = 2;
    parseStruct* ps = node->getPS();
    if (node->getAction() == 4) {
        QString first, second;
        StringHelper::separate(parameter, QStringLiteral(","), first, second);
        i = first.trimmed().toInt();
        if (!second.trimmed().isEmpty())
            f = second.trimmed().toInt();
    } else {
        // The dialog's own property goes before the data object. For a data object the whole chain
        // of parents is searched, so a record deep below one of the spouse's still counts as the
        // spouse's.
        BesitzerType owner = BESITZER_KEINER;
        bool known = false;
        if (ps && ps->getDialog() && ps->getDialog()->property("besitzer").isValid()) {
            owner = BesitzerType(ps->getDialog()->property("besitzer").toInt());
            known = true;
        } else if (ps && ps->getDBPtr()) {
            for (const DatenBase* db = ps->getDBPtr(); db; db = db->GetParentPtr())
                if (db->GetBesitzer() == BESITZER_EHEGATTE)
                    owner = BESITZER_EHEGATTE;
            // Set even if no parent names the spouse: the context is known then, and it means the
            // taxpayer.
            known = true;
        }
        if (!known && GetSteuerPtr(index))
            report(__LINE__, "nullptr", QStringLiteral("Kontext fehlt MannFrau bezug"));
        i = owner == BESITZER_EHEGATTE ? 1 : 0;
    }
    const PersonenList* list = PN(index, 0);
    const Person* p = list ? list->getPerson(i) : nullptr;
    // The person to be told apart from: the spouse for the taxpayer, and the taxpayer for the
    // spouse and for children.
    const Person* o = list ? list->getPerson(i != 1 ? 1 : 0) : nullptr;
    QString result;
    if (p) {
        result = p->getFirstVorname();
        // Without a first name the short form would be empty, so the long form with its
        // substitutes is used.
        if (result.isEmpty() && f == 2)
            f = 1;
        // Equal first names also force the long form, since the first name alone would not say who
        // is meant.
        const bool lang = f == 1 || (f == 2 && o && o->getFirstVorname() == p->getFirstVorname());
        if (!lang) {
            if (f != 2 && i <= 1)
                result = QStringList({result, p->getNachname()}).join(QLatin1Char(' ')).trimmed();
        } else {
            // Stands in for a missing first name: index 2 gives "1. Kind", sex 1 or 2 the form of
            // address. With the sex unknown, the opposite of the other person's is assumed, and
            // failing that the position decides.
            if (result.isEmpty() && (!p->getNachname().isEmpty() || i >= 2)) {
                const int sex = p->getGeschlecht();
                const int other = o ? o->getGeschlecht() : 0;
                if (i >= 2)
                    result = QString::number(i - 1) + QStringLiteral(". Kind");
                else if (sex == 1 || sex == 2)
                    result = sex == 1 ? QStringLiteral("Herr") : QStringLiteral("Frau");
                else if (other == 1)
                    result = QStringLiteral("Frau");
                else if (other == 2)
                    result = QStringLiteral("Herr");
                else
                    result = i == 0 ? QStringLiteral("Herr") : QStringLiteral("Frau");
            }
            // The surname is added only where it helps to tell the two apart. With equal surnames
            // the birth date does it, and with equal birth dates the role word, for the two
            // spouses only. Without a birth date nothing is added.
            if (!o || o->getNachname() != p->getNachname()) {
                result = QStringList({result, p->getNachname()}).join(QLatin1Char(' ')).trimmed();
            } else if (!result.isEmpty() && !p->getGebdatStr().isEmpty()) {
                if (o->getGebdatStr() != p->getGebdatStr())
                    result += QStringLiteral(" (%1)").arg(p->getGebdatStr());
                else if (i <= 1)
                    result += QStringLiteral(" (") + grammarText(i == 0 ? 29 : 44, index) + QLatin1Char(')');
            }
        }
    }
    if (!list || !list->steuer()) {
        // No case open: the default words, nothing to report.
        node->setDestLiteral(grammarText(i == 1 ? 44 : 29, index));
    } else if (!result.isEmpty()) {
        // Names go in as they are: never read as macros.
        node->setDestLiteral(decorate(result, ps));
    } else if (i == 0) {
        // The report does not stop the macro: the role word is still put in.
        if (!KLT::Project::isModiActive(EST_MODUL))
            report(__LINE__, "false", QStringLiteral("$MANNFRAU / $PERSON sind nicht in diesen Modi verfügbar"));
        node->setDestLiteral(grammarText(29, index));
    } else if (i == 1) {
        node->setDestLiteral(grammarText(44, index));
    } else {
        if (!KLT::Project::isModiActive(EST_MODUL | FREIBETRAG | STEUERPLANUNG))
            report(__LINE__, "false", QStringLiteral("$PERSON >1 sind nicht in diesen Modi verfügbar"));
        node->setDestLiteral(QStringLiteral("Kind Nr. -1"));
    }
    node->setDone(false);
}

} // namespace

void RepStrFuncSpPerson(RepNode* node, const QString& parameter)
{
    if (!node)
        return;
    const ProjektIndex index = projektIndexFromNode(node);
    const int code = node->getAction();
    // The case-data handler is asked before the grammar range, so a code it accepts never reaches
    // grammarText. A code nobody takes leaves the node untouched.
    if (code == 4 || code == 5) {
        personName(node, parameter, index);
    } else if (repdefCaseData(node, parameter, index)) {
        // a case data macro (repdefsp_falldaten.cpp)
    } else if (code >= 29 && code <= 77) {
        node->setDestLiteral(grammarText(code, index));
    }
}
