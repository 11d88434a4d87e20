// Title, navigation and icon macros: "$DOPPELTEIDS", "$DBTITEL",
// "$NAVITITEL", "$DLGTITLE", "$LASTDIALOG", "$GETNAVIGATIONICON",
// "$GETFENKOSMNAVIIMAGE", "$LHVKUERZEL", "$NIMBRA_ACCOUNTNAME" and the
// association connector's "$ISEKVCONNECT" and "$GETEKVMANDANT".
#include "repdefsp.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/kxformfield.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/expressions/parserstringhelper.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>

#include <QMap>

namespace {

// Answers macros that ask for a title, an icon, an image name or a short program or account text,
// and stores the answer literally in the node. RepStrFuncSpTitel branches by action number to the
// title functions, which look in the navigation tree and, for data objects, in the form schemas
// first. The icon functions work from the parameter and the running program alone. The association
// macros share one connector object, which has to be set before they can report a connection.
const char* const kSource = "inc/repdef/repdefsp";

// Expands macros without any context, so the text may use only those that need no data object or
// dialog.
QString expand(const QString& text)
{
    return kx_macroPlain(kx_replaceMacroText(text, nullptr, nullptr));
}

// The navigation node of a data object: the node that shows its record.
const kxNaviNode* nodeOfRecord(const kxNaviTree_* tree, const DatenBase* db)
{
    const QString path = db->GetPath();
    const QString kind = db->GetPath(2);
    const kxNaviNode* byKind = nullptr;
    // An exact path wins wherever it stands in the tree. The first node that matches only the
    // shorter path is remembered and used after the whole tree has been searched.
    for (const kxNaviNode& n : tree->nodes()) {
        if (n.dataPath.isEmpty())
            continue;
        if (n.dataPath.compare(path, Qt::CaseInsensitive) == 0)
            return &n;
        if (!byKind && n.dataPath.compare(kind, Qt::CaseInsensitive) == 0)
            byKind = &n;
    }
    return byKind;
}

// Builds one table row per number that several persons share, with the persons' names below each
// other. With no list or no doubles the text is empty, so a page can test for that.
void doppelteIds(RepNode* node, const ProjektIndex& index)
{
    const PersonenList* list = PN(index, 0);
    QMap<QString, QList<int>> doubles;
    if (!list || !list->hasDoubleIDs(doubles)) {
        node->setDestLiteral(QString());
        return;
    }
    // Numbers and names come from the case: escaped, and never read as macros.
    QString html = QStringLiteral("<table><tr><td>Identifikationsnummer&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;</td>"
                                  "<td>Personen</td></tr>");
    for (auto it = doubles.cbegin(); it != doubles.cend(); ++it) {
        QStringList names;
        for (int i : it.value()) {
            const Person* p = list->getPerson(i);
            // An index without a person is left out; the row itself stays.
            if (p)
                names << StringHelper::encodeHtmlEntities(
                    (p->getFirstVorname() + QLatin1Char(' ') + p->getNachname()).trimmed());
        }
        // The names were encoded one by one before, so the line breaks that join them remain
        // markup.
        html += QStringLiteral("<tr><td>") + StringHelper::encodeHtmlEntities(it.key()) + QStringLiteral("</td><td>")
                + names.join(QStringLiteral("<br/>")) + QStringLiteral("</td></tr>");
    }
    html += QStringLiteral("</table>");
    node->setDestLiteral(html);
}

// Finds a data object from the context and the optional path, then takes its title from the schema
// or else from the navigation. If neither knows it, the text ends up empty.
void dbTitel(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    const bool hasPath = !parameter.isEmpty();
    // A leading backslash makes the path start at the case and not at the context's object. It is
    // removed before the search, as it is only the mark for that.
    const bool absolute = hasPath && parameter.startsWith(QLatin1Char('\\'));
    QString path = parameter;
    if (path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    DatenBase* db = node->getDBPtr();
    node->setDestLiteral(QString());
    node->setDone(false);
    // A context that names a path but no data object: the path in the case.
    if (!db && !absolute && node->getPS() && !node->getPS()->getBasePtr() && !node->getPS()->getDBPath().isEmpty())
        if (Steuer* steuer = GetSteuerPtr(index))
            db = steuer->GetDB(node->getPS()->getDBPath(), false, true, false, false);
    // An absolute path drops the context's object on purpose; without any object the case is the
    // starting point as well.
    if (!db || absolute)
        db = GetSteuerPtr(index);
    // The path is looked up from the object chosen above. If the definition checks for errors,
    // makeError gets the result even when nothing was found. A path that leads nowhere gives no
    // title, and not the title of the starting object.
    if (hasPath && db) {
        ReplaceDefBase* repl = node->getRepl();
        const bool check = repl && repl->isCheckError();
        DatenBase* found = db->GetDB(path, false, true, false, false);
        if (check)
            repl->makeError(found, path, QStringLiteral("$DBTITEL(Path)"));
        db = found;
    } else if (hasPath) {
        db = nullptr;
    }
    // The data object's own title (its form's, macros expanded); a record the
    // form set does not describe takes the title of the page that shows it.
    QString title;
    if (db && !db->GetPath().isEmpty())
        if (const kxRecordSchema* schema = kxFormSchemas::schemaFor(db->GetPath()))
            title = expand(schema->title);
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    // Also reached when a schema exists but its title expands to nothing.
    if (title.isEmpty() && db && tree)
        if (const kxNaviNode* n = nodeOfRecord(tree, db))
            title = n->title;
    node->setDestLiteral(title);
    node->setDone(false);
}

// The tree's person query: the page titles name the person while both
// spouses are entered.
bool treeNamesPersons(const ProjektIndex& index)
{
    const PersonenList* list = PN(index, 0);
    return list && list->getBeideErklaerungen();
}

// The parameter is a node path and, after a comma, a fallback title. When the tree is to name
// persons, the title either gets the owner's name as a suffix or has its person words replaced by
// names, never both.
void dlgTitle(RepNode* node, const QString& parameter, const ProjektIndex& index)
{
    // Returns before anything is set, so the node keeps its text.
    if (parameter.isEmpty())
        return;
    QString id, fallback;
    StringHelper::separate(parameter, QStringLiteral(","), id, fallback, false, 0);
    node->setDestLiteral(QString());
    node->setDone(false);
    QString title;
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    const kxNaviNode* n = tree ? tree->findByPath(id) : nullptr;
    if (n) {
        title = n->title;
        QString suffix;
        // Nodes with owner 3 keep their title as it is, and so do all titles while the two spouses
        // are not both entered.
        if (treeNamesPersons(index) && n->getShowOwner() != 3) {
            static const char* const prefixes[] = {"UEBER[", "VORB[", "NB[", "STEUER[", "PILOT["};
            // The words these macros give at present are needed too, because a title may hold them
            // in place of the fixed word.
            const QString stpfl = expand(QStringLiteral("$STEUERPFLICHTIGER"));
            const QString partner = expand(QStringLiteral("$EHEPARTNER"));
            const QString word = QStringLiteral("Steuerpflichtiger");
            // The tests for empty matter: contains() is true for an empty string, and each title
            // would then count as naming a person.
            const bool namesPerson = title.contains(word) || (!stpfl.isEmpty() && title.contains(stpfl))
                                     || (!partner.isEmpty() && title.contains(partner));
            // A path with one of the prefixes gets no suffix either. Unless its title names a
            // person, it stays unchanged.
            bool needsNone = namesPerson;
            for (const char* p : prefixes)
                needsNone = needsNone || id.startsWith(QLatin1String(p));
            if (!needsNone) {
                // The macro's person index is the owner minus one: owner 1 asks for person 0,
                // owner 2 for person 1.
                if (n->getShowOwner() == 1)
                    suffix = expand(QStringLiteral(" - $PERSON(0)"));
                else if (n->getShowOwner() == 2)
                    suffix = expand(QStringLiteral(" - $PERSON(1)"));
            } else if (namesPerson) {
                // The title is the form set's; the names come in as the
                // person macros give them.
                QString t = title;
                // Names are not put in directly but as macros, which one expand() then resolves
                // together. The title "Angaben Steuerpflichtiger" becomes "Angaben $PERSON(0)" and
                // then ends with the name.
                t.replace(word, QStringLiteral("$PERSON(0)"));
                if (!stpfl.isEmpty())
                    t.replace(stpfl, QStringLiteral("$PERSON(0)"));
                // Replacing an empty string would put the macro between all the characters of the
                // title.
                if (!partner.isEmpty())
                    t.replace(partner, QStringLiteral("$PERSON(1)"));
                title = expand(t);
            }
            title += suffix;
        }
    }
    // Covers both an unknown path and a node whose title is empty.
    if (title.isEmpty())
        title = fallback;
    node->setDestLiteral(title);
    node->setDone(false);
}

struct IconRow {
    quint32 mode;
    const char* fk;
    const char* other;
};
// Searched from the top, and the first row with the mode wins. The modes are compared as numbers,
// so it does not matter that some are written in hexadecimal.
const IconRow kIcons[] = {
    {1, "ICON_FORMULARE", "ICON_EINKOMMENSTEUERERKLAERUNG[n_s24]"},
    {512, "ICON_EINNAHMEUEBERSCHUSSRECHNUNG", "ICON_EINNAHMEUEBERSCHUSSRECHNUNG[n_s24]"},
    {2, "ICON_LSTA", "ICON_LOHNSTEUERERMAESSIGUNG[n_s24]"},
    {8, "ICON_BETEILIGTE", "ICON_FESTSTELLUNGSERKLAERUNG[n_s24]"},
    {0x10000, "ICON_BELEGUEBERSICHT", "ICON_BELEGERFASSUNG[n_s24]"},
    {0x4000000, "ICON_FAHRTENBUCH", "ICON_FAHRTENBUCH[n_s24]"},
    {16384, "ICON_BRUTTONETTO", "ICON_GEHALTSRECHNER[n_s24]"},
    {256, "ICON_GEWERBESTEUERERKLAERUNG", "ICON_GEWERBESTEUERERKLAERUNG[n_s24]"},
    {128, "ICON_UMSATZSTEUERERKLAERUNG", "ICON_UMSATZSTEUERERKLAERUNG[n_s24]"},
    {0x20000, "ICON_BRIEF", "ICON_ANMELDESTEUERN[n_s24]"},
    {0x100000, "ICON_KINDER", "ICON_MINIJOB[n_s24]"},
    {0x80000, "ICON_AUSSERGEWOEHNLICHEBELASTUNGEN", "ICON_KRANKENKASSENZUZAHLUNG[n_s24]"},
};

QString navigationIcon(const QString& parameter)
{
    bool ok = false;
    const uint mode = parameter.toUInt(&ok, 10);
    // Decided before the program is looked at, so this icon is the same for all of them. The
    // parameter is read as decimal: "65536" finds the row 0x10000, while "0x10000" is no number
    // and ends here.
    if (parameter.isEmpty() || !ok)
        return QStringLiteral("ICON_STEUERN[n_s24]");
    const bool fk = kxOptionsGlobal::isProg(QStringLiteral("FK_*"));
    // Stays in force for a number that has no row in the table.
    QString key = QLatin1String(fk ? "ICON_STEUERN" : "ICON_STEUERN[n_s24]");
    for (const IconRow& row : kIcons)
        if (row.mode == mode) {
            key = QLatin1String(fk ? row.fk : row.other);
            break;
        }
    // Appended to whatever key was chosen. For a program that matches both patterns, mode 2 gives
    // "ICON_LSTA" and then "ICON_LSTA[n_s24]".
    if (kxOptionsGlobal::isProg(QStringLiteral("FK_MV*")))
        key += QStringLiteral("[n_s24]");
    return key;
}

QString smallNaviImage(const QString& parameter)
{
    QString image = QStringLiteral("sm_steuer.png");
    QString flag;
    if (!parameter.isEmpty()) {
        StringHelper::separate(parameter, QStringLiteral(","), image, flag, false, 0);
        // These programs have one image pair of their own, so the name in the parameter is ignored
        // and only the flag counts.
        if (kxOptionsGlobal::isProg(QStringLiteral("FK_*_ZUP*")))
            image = flag == QLatin1String("1") ? QStringLiteral("_sm_zup_24.png") : QStringLiteral("_sm_zup.png");
        else if (flag == QLatin1String("1"))
            image.prepend(QLatin1Char('_'));
    }
    return flag == QLatin1String("1") ? image : QStringLiteral("kxfile:///") + image;
}

// The title of the dialog the main window's factory opened last.
void lastDialog(RepNode* node)
{
    // Emptied first, so each early return below leaves an empty title.
    node->setDestLiteral(QString());
    const kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
    if (!factory)
        return;
    // Before the first dialog there is nothing to name.
    const QString path = factory->lastDlgPath();
    if (path.isEmpty())
        return;
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    // Once a dialog was opened, a missing tree or an unknown path is unexpected and is logged,
    // unlike the two silent returns above.
    if (!tree) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("tree"));
        return;
    }
    const kxNaviNode* n = tree->findByPath(path);
    if (!n) {
        klt_logAssert(kSource, __LINE__, QStringLiteral("nn"));
        return;
    }
    node->setDestLiteral(n->title);
}

} // namespace

void RepStrFuncSpTitel(RepNode* node, const QString& parameter)
{
    if (!node)
        return;
    node->setDone(false);
    // In this program the title macros are not answered; the node's text stays as it was.
    if (kxOptionsGlobal::isProg(QStringLiteral("VK_INET_COM")))
        return;
    const ProjektIndex index = projektIndexFromNode(node);
    switch (node->getAction()) {
    case 1:
        lastDialog(node);
        return;
    case 2:
        doppelteIds(node, index);
        return;
    case 21:
    case 24:
        dbTitel(node, parameter, index);
        return;
    case 30:
        dlgTitle(node, parameter, index);
        return;
    default:
        return;
    }
}

void RepStrFuncSpNaviImage(RepNode* node, const QString& parameter)
{
    if (!node)
        return;
    node->setDone(false);
    // An action other than 22 and 14 ends with this empty text.
    node->setDestLiteral(QString());
    if (node->getAction() == 22)
        node->setDestLiteral(navigationIcon(parameter));
    else if (node->getAction() == 14)
        node->setDestLiteral(smallNaviImage(parameter));
}

void RepStrFuncSpLhvKuerzel(RepNode* node, const QString&)
{
    if (!node)
        return;
    if (kxOptionsGlobal::isProg(QStringLiteral("*BSN_YRMQ")))
        node->setDestLiteral(QStringLiteral("YRM"));
    else if (kxOptionsGlobal::isProg(QStringLiteral("*BSN_EKV")))
        node->setDestLiteral(QStringLiteral("EKV"));
    else
        node->setDestLiteral(QString());
}

void RepStrFuncSpNimbraAccountName(RepNode* node, const QString&)
{
    if (!node)
        return;
    node->setDone(false);
    node->setDestLiteral(QString());
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // The account name is asked for only while somebody is logged in; otherwise the empty text
    // stays.
    if (node->getAction() == 1 && cloud && cloud->isLoggedIn())
        node->setDestLiteral(cloud->accountName());
}

// The association connector, installed by the program at start-up
// (setRepEkvConnector); without one (a test, a tool) nothing is connected and
// there is no client information either.
namespace {
// The static is created at the first call, so setting the connector works however early in the
// start-up it happens. All users get the same object by reference.
RepEkvConnector& ekvConnector()
{
    static RepEkvConnector c;
    return c;
}
bool ekvConnected()
{
    const RepEkvConnector& c = ekvConnector();
    // The callback may be unset, and calling an empty one would fail; hence the test before the
    // call.
    return c.isConnected && c.isConnected();
}
} // namespace

void setRepEkvConnector(RepEkvConnector connector)
{
    // Replaces the connector as a whole: a callback not set in the new one is gone, not kept from
    // the old one.
    ekvConnector() = std::move(connector);
}

void RepStrFuncSpEkv(RepNode* node, const QString&)
{
    if (!node)
        return;
    node->setDone(false);
    if (node->getAction() == 1) {
        node->setDestLiteral(ekvConnected() ? QStringLiteral("1") : QStringLiteral("0"));
    } else if (node->getAction() == 2) {
        QString text;
        // mandantInfo is a callback of its own and may be missing even when the connection stands.
        // The text is then empty, as it is without a connection.
        if (ekvConnected() && ekvConnector().mandantInfo)
            text = ekvConnector().mandantInfo(1);
        node->setDestLiteral(text);
    }
}
