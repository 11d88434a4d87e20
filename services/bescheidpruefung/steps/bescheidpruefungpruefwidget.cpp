/*
 * Builds the comparison page from an XML definition and the values of the assessment.
 * readDefinition loads the document, sets up the parser that conditions and texts need, and walks
 * the top elements; lines become accordions or plain labels and are noted in m_printLines as well.
 * The segment decides what appears: 0 the relevant deviations, 1 the unread ones, 2 the read ones,
 * 3 the full list with plain rows. Condition groups must be defined before a line refers to them.
 * Afterwards updateAccordions, showAccordion and the item getters work on the widgets found below
 * m_content.
 */
#include "bescheidpruefungpruefwidget.h"

#include "bescheidpruefungpruefaccordion.h"
#include "bescheidpruefungviewerhook.h"

#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/resources/kxxmldocument.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/widgets/kltresources.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QDomDocument>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace KLT {

namespace {

const char* const SourceFile = "services/bescheidpruefung/steps/bescheidpruefungpruefwidget";

QString num(int n)
{
    return QString::number(n);
}

// Six places: the text, three headings, the value width at %5 and the gap at %6, with the icon
// column left empty. TitleFormat, BoldRowFormat and RowFormat have seven, with the icon at %6 and
// the gap at %7, so the two kinds cannot swap their argument lists.
const QString MainTitleFormat = QStringLiteral(
    "<table width=\"100%\"><tr><td><b>%1</b></td><td width=\"%6\"></td><td width=\"%5\" align=\"right\"><b>%2</b></td>"
    "<td width=\"%6\"></td><td width=\"%5\" align=\"right\"><b>%3</b></td><td width=\"%6\"></td><td width=\"%5\" "
    "align=\"right\"><b>%4</b></td><td width=\"%6\"></td><td width=\"36\"></td></tr></table>");
const QString TitleFormat = QStringLiteral(
    "<table width=\"100%\"><tr><td><b>%1</b></td><td width=\"%7\"></td><td width=\"%5\" align=\"right\"><b>%2</b></td>"
    "<td width=\"%7\"></td><td width=\"%5\" align=\"right\"><b>%3</b></td><td width=\"%7\"></td><td width=\"%5\" "
    "align=\"right\"><b>%4</b></td><td width=\"%7\"></td><td width=\"36\" align=\"center\">%6</td></tr></table>");
const QString BoldRowFormat = QStringLiteral(
    "<table width=\"100%\"><tr><td><b>%1</b></td><td width=\"%7\"></td><td width=\"%5\" align=\"right\"><b>%2</b></td>"
    "<td width=\"%7\"></td><td width=\"%5\" align=\"right\"><b>%3</b></td><td width=\"%7\"></td><td width=\"%5\" "
    "align=\"right\"><b>%4</b></td><td width=\"%7\"></td><td width=\"36\" align=\"center\"><b>%6</b></td></tr></table>");
const QString RowFormat = QStringLiteral(
    "<table width=\"100%\"><tr><td>%1</td><td width=\"%7\"></td><td width=\"%5\" align=\"right\">%2</td><td "
    "width=\"%7\"></td><td width=\"%5\" align=\"right\">%3</td><td width=\"%7\"></td><td width=\"%5\" "
    "align=\"right\">%4</td><td width=\"%7\"></td><td width=\"36\" align=\"center\">%6</td></tr></table>");
const QString GroupTitleFormat = QStringLiteral("<table width=\"100%\"><tr><td><b>%1</b></td></tr></table>");
// Takes six places like MainTitleFormat, %6 being the gap, so it is filled directly and not
// through rowHtml.
const QString SumFormat = QStringLiteral(
    "<table width=\"100%\"><tr><td><b>%1</b></td><td width=\"%6\"></td><td width=\"%5\" align=\"right\"><b>%2</b></td>"
    "<td width=\"%6\"></td><td width=\"%5\" align=\"right\"><b>%3</b></td><td width=\"%6\"></td><td width=\"%5\" "
    "align=\"right\"><b>%4</b></td><td width=\"%6\"></td><td width=\"36\" align=\"center\"></td></tr></table>");

// Serves the seven-place formats. A single arg call replaces all places in one pass; chained calls
// would take a "%2" inside a text for the next place. The fixed widths come to 3 x 100 + 4 x 5 +
// 36 = 356: one gap more than in the accordion's value table, as the text stands in the same table
// here.
QString rowHtml(const QString& format, const QString& text, const QString& fa, const QString& pr, const QString& diff,
                const QString& icon)
{
    return format.arg(text, fa, pr, diff, num(BescheidpruefungPruefAccordion::valueColumnWidth()), icon,
                      num(BescheidpruefungPruefAccordion::spacerColumnWidth()));
}

// Any status outside 1 to 4 gives an empty string, which getLineValues reads as no deviation and
// createTitle replaces with the OK icon.
QString iconHtml(int status)
{
    if (status == 1 || status == 3)
        return bescheidpruefungImageHtml(QStringLiteral("ICON_BESCHEIDPRUEFEN_GUT"));
    if (status == 2 || status == 4)
        return bescheidpruefungImageHtml(QStringLiteral("ICON_BESCHEIDPRUEFEN_SCHLECHT"));
    return QString();
}

// elementsByTagName searches all levels and not just the children, so a nested element is found
// too, in document order.
QList<QDomElement> descendants(const QDomElement& root, const QString& tag)
{
    QList<QDomElement> found;
    const QDomNodeList list = root.elementsByTagName(tag);
    for (int i = 0; i < list.count(); ++i)
        found << list.at(i).toElement();
    return found;
}

} // namespace

// ---------------------------------------------------------------- group title

BescheidpruefungPruefwidgetTitlegroupTitle::BescheidpruefungPruefwidgetTitlegroupTitle(QWidget* parent) : Label(parent)
{
    setObjectName(QStringLiteral("bescheidpruefwidgetTitlegroupTitle"));
}

BescheidpruefungPruefwidgetTitlegroupTitle::~BescheidpruefungPruefwidgetTitlegroupTitle() = default;

// The title only refers to the accordions; they belong to their parent widget.
void BescheidpruefungPruefwidgetTitlegroupTitle::addAccordion(BescheidpruefungPruefAccordion* part)
{
    m_parts.append(part);
}

void BescheidpruefungPruefwidgetTitlegroupTitle::updateVisibility()
{
    bool any = false;
    for (BescheidpruefungPruefAccordion* part : m_parts)
        any = any || part->isVisible();
    setVisible(any);
}

// ---------------------------------------------------------------- widget

BescheidpruefungPruefwidget::BescheidpruefungPruefwidget(int segment, BescheidpruefungWizardData* data, bool overview,
                                                         QWidget* parent)
    : QWidget(parent), m_segment(segment), m_data(data), m_overview(overview)
{
    setObjectName(QStringLiteral("BescheidpruefungPruefwidget"));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The vertical bar is always there, so the width left for the rows does not depend on their
    // number, and readDefinition can count the bar's width in.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The comparison never scrolls sideways: the pane keeps the room its
    // columns need (see readDefinition), the names wrap.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->verticalScrollBar()->setProperty("DRAWHINT_NOPAINT_DISABLED", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll, 1);
    // Builds the whole page at once, so m_scroll has to exist before this call.
    readDefinition();
}

BescheidpruefungPruefwidget::~BescheidpruefungPruefwidget()
{
    // killVarStack is the counterpart of initVarStack in setUpParser and runs while the parser
    // still exists.
    if (m_parser) {
        m_parser->killVarStack();
        delete m_parser;
    }
}

void BescheidpruefungPruefwidget::assertion(int line, const QString& text) const
{
    klt_logAssert(SourceFile, line, text);
}

// Makes a fresh parser over the case's table after tearing down an old one. If
// getAbgabeVeranlagungsart is 4, the tax context is 3 for owner 1 and 4 for any other owner;
// otherwise it is 0. Mann0_Frau1 becomes "1" for owner 2 and "0" for the rest. Without data the
// owner is taken as 1.
void BescheidpruefungPruefwidget::setUpParser()
{
    if (m_parser) {
        m_parser->killVarStack();
        delete m_parser;
    }
    const int person = m_data ? m_data->getBesitzer() : 1;
    int context = 0;
    if (PersonenList* persons = PN(ProjektIndex::activeIndex(), 0))
        if (persons->getAbgabeVeranlagungsart() == 4)
            context = person == 1 ? 3 : 4;
    m_parser = new parseStruct(m_data ? m_data->getBds003() : nullptr, QString(), nullptr, 2, QString());
    m_parser->setSteuerKontext(context);
    m_parser->initVarStack();
    m_parser->setVar(QStringLiteral("Mann0_Frau1"), DatenTyp(person == 2 ? QStringLiteral("1") : QStringLiteral("0")));
}

void BescheidpruefungPruefwidget::readDefinition()
{
    if (m_content) {
        // takeWidget gives the old page back, so the scroll area no longer holds it when it is
        // deleted.
        m_scroll->takeWidget();
        delete m_content;
    }
    m_content = new QWidget(this);
    auto* layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(0, 0, 0, 0);

    QDomDocument doc(QStringLiteral("steuerbescheidpruefung"));
    QDomElement root;
    // If the document cannot be read, root stays null, the loop below has no turns and the page
    // has no rows from the definition.
    if (kxXmlDocument::readXml(definitionName(), doc))
        root = doc.elementsByTagName(QStringLiteral("steuerbescheidpruefung")).item(0).toElement();
    // The parser has to stand before the first element is handled, since conditions and macro
    // texts are evaluated with it while the page is built.
    setUpParser();

    // Four tags are known, others are passed over. Elements are handled in document order, so a
    // conditiongroups block has to come before the lines and title groups that name its groups.
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement e = node.toElement();
        if (e.isNull())
            continue;
        if (e.tagName() == QLatin1String("maintitlegroup"))
            createMainTitleGroup(e, m_content, layout);
        else if (e.tagName() == QLatin1String("titlegroup"))
            createTitleGroup(e, m_content, layout);
        else if (e.tagName() == QLatin1String("line"))
            createLine(e, m_content, layout);
        else if (e.tagName() == QLatin1String("conditiongroups"))
            defineConditionGroupsBelow(e);
    }
    // With every line, the comparisons the computation made by the law.
    if (m_segment == 3 && m_data) {
        // The result is placed between the table tags added here, so it has to consist of table
        // rows. If it is empty, the heading is left out as well.
        const QString vergleiche = m_data->getVergleichsrechnungenHtml();
        if (!vergleiche.isEmpty()) {
            auto* label = new Label(m_content);
            label->setObjectName(QStringLiteral("bescheidpruefwidgetVergleichsrechnungen"));
            label->setWordWrap(true);
            label->setText(QStringLiteral("<p><b>Günstigerprüfungen der Steuerberechnung</b></p><table width=\"100%\">")
                           + vergleiche + QStringLiteral("</table>"));
            layout->addSpacing(10);
            layout->addWidget(label, 0);
        }
    }
    layout->addSpacing(10);
    // The stretch takes the spare height, so a short page keeps its rows at the top.
    layout->addStretch(1);
    m_scroll->setWidget(m_content);
    // The horizontal bar is off, so content wider than the view could not be reached. The minimum
    // is therefore the content's own minimum plus the vertical bar: 600 and 17 would give 617.
    m_scroll->setMinimumWidth(m_content->minimumSizeHint().width() + m_scroll->verticalScrollBar()->sizeHint().width());
}

void BescheidpruefungPruefwidget::defineConditionGroupsBelow(const QDomElement& container)
{
    for (const QDomElement& g : descendants(container, QStringLiteral("conditiongroup")))
        readConditionGroups(g);
}

// ---------------------------------------------------------------- the definition's rules

bool BescheidpruefungPruefwidget::readTextElem(const QDomElement& element, const QString& tag, QString& text,
                                               bool expandMacros)
{
    // Looks at direct children only. The first element with the tag counts; a second one is logged
    // and ignored. Without one the text ends empty and the result is false. Expanding macros uses
    // m_parser, so setUpParser must have run.
    text.clear();
    bool found = false;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement e = node.toElement();
        if (e.isNull() || e.tagName() != tag)
            continue;
        if (found) {
            assertion(__LINE__, QStringLiteral("BescheidpruefungPruefwidget::readTextElem: mehr als ein %1-Element enthalten")
                                    .arg(tag));
            break;
        }
        found = true;
        text = expandMacros ? kx_replaceMacroText(e.text(), m_parser, nullptr) : e.text();
    }
    return found;
}

// Several condition elements are joined by "or": the answers 0 and 1 give true, 0 and 0 give
// false. Later ones are still evaluated after a hit, but cannot turn the result back. An empty
// condition counts as met, and so does an element with no condition at all. The return value is a
// separate matter: it tells whether the answers could be read.
bool BescheidpruefungPruefwidget::readAndCheckCondition(const QDomElement& element, bool& result)
{
    result = false;
    bool ok = true;
    bool any = false;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement e = node.toElement();
        if (e.isNull() || e.tagName() != QLatin1String("condition"))
            continue;
        any = true;
        const QString condition = e.text();
        if (condition.simplified().isEmpty()) {
            result = true;
            continue;
        }
        bool number = false;
        // The parser's answer has to be 0 or 1. A text such as "abc" or a number such as 2 is
        // logged and makes the return value false, but leaves result as the other conditions set
        // it.
        const int value = KLT::global::kx_executeStr(condition, m_parser).toInt(&number, 10);
        if (number && value == 1) {
            result = true;
        } else if (!number || value != 0) {
            assertion(__LINE__,
                      QStringLiteral("BescheidpruefungPruefwidget::readAndCheckCondition: Falsche Parser-condition '%1'.")
                          .arg(condition));
            ok = false;
        }
    }
    if (!any)
        result = true;
    return ok;
}

// Gives two answers: the return value says whether the group is known, result whether it holds. No
// group attribute means known and true. An unknown name returns false while result is still true,
// so callers must look at the return value first.
bool BescheidpruefungPruefwidget::readAndCheckConditionGroup(const QDomElement& element, bool& result)
{
    result = true;
    const QString group = element.attribute(QStringLiteral("group"));
    if (group.isEmpty())
        return true;
    const auto it = m_conditionGroups.constFind(group);
    if (it == m_conditionGroups.constEnd()) {
        assertion(__LINE__,
                  QStringLiteral("BescheidpruefungPruefwidget::readAndCheckConditionGroup: Gruppe %1 nicht definiert").arg(group));
        return false;
    }
    result = it.value();
    return true;
}

void BescheidpruefungPruefwidget::readConditionGroups(const QDomElement& conditionGroup)
{
    if (conditionGroup.tagName() != QLatin1String("conditiongroup"))
        return;
    const QString name = conditionGroup.attribute(QStringLiteral("name"));
    if (name.isEmpty()) {
        assertion(__LINE__, QStringLiteral("BescheidpruefungPruefwidget::readConditionGroups: keine name-Angabe enthalten"));
        return;
    }
    // The first definition of a name stays; a later one is logged and dropped, so lines read
    // before and after it see the same value.
    if (m_conditionGroups.contains(name)) {
        assertion(__LINE__,
                  QStringLiteral("BescheidpruefungPruefwidget::readConditionGroups: Es existiert bereits eine Gruppe mit dem Namen %1")
                      .arg(name));
        return;
    }
    // A group may lean on an earlier one through its own group attribute. If that one is unknown,
    // this group is not defined either, and lines naming it are dropped in turn.
    bool groupResult = true;
    if (!readAndCheckConditionGroup(conditionGroup, groupResult))
        return;
    bool conditionResult = false;
    // The return value is passed over: a group with an unreadable condition is still stored, as
    // false unless another of its conditions was met. Both parts must hold, so a true parent and
    // an own answer of 0 give false.
    readAndCheckCondition(conditionGroup, conditionResult);
    m_conditionGroups.insert(name, groupResult && conditionResult);
}

bool BescheidpruefungPruefwidget::getLineValues(const QDomElement& element, QString& variable, QString& text,
                                                QString& finanzamt, QString& programm, QString& differenz,
                                                QString& icon, bool& status, bool& keineRelevanz, int& einspruch,
                                                bool& gelesen)
{
    // The results are reset first, so a false return leaves nothing of the line before. gelesen
    // starts as true, and values with _TXT or _INT in their name leave it so.
    variable.clear();
    text.clear();
    finanzamt.clear();
    programm.clear();
    differenz.clear();
    icon.clear();
    status = false;
    keineRelevanz = false;
    einspruch = 0;
    gelesen = true;
    const QString var = element.attribute(QStringLiteral("var"));

    bool groupResult = true;
    // Group and conditions are checked before var, so a line that is switched off drops out
    // without a log entry about a missing var.
    if (!readAndCheckConditionGroup(element, groupResult) || !groupResult)
        return false;
    bool conditionResult = false;
    readAndCheckCondition(element, conditionResult);
    if (!conditionResult)
        return false;
    if (var.isEmpty()) {
        QDomDocument copy;
        copy.appendChild(copy.importNode(element, true));
        assertion(__LINE__, QStringLiteral("BescheidpruefungPruefwidget::getLineValues: keine var-Angabe enthalten:\n%1")
                                .arg(copy.toString(2)));
        return false;
    }
    Bds003_* table = m_data ? m_data->getBds003() : nullptr;
    if (!table) {
        assertion(__LINE__, QStringLiteral("BescheidpruefungPruefwidget::getLineValues: kein Bds003 vorhanden"));
        return false;
    }
    bool present = false;
    // var may name several variables separated by a bar, and the first one whose record is
    // vorhanden supplies the line. With "A|B", where only B is vorhanden, the line shows B. A name
    // the table lacks ends the line with a log entry, even if a later name would fit.
    for (const QString& name : var.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        const TBescheidWerte* w = table->getWerte(name);
        if (!w) {
            assertion(__LINE__, QStringLiteral("BescheidpruefungPruefwidget::getLineValues: var %1 nicht vorhanden").arg(var));
            return false;
        }
        if (!w->isVorhanden())
            continue;
        present = true;
        variable = name;
        bool withIcon = true;
        // Part of the name decides how the record is read. A _TXT value gets no icon, so status
        // stays false and isPart never makes it an accordion. An _INT value is shown as a whole
        // number with no difference. The rest are amounts, and just these take over the objection
        // mark and the read flag.
        if (name.contains(QLatin1String("_TXT"))) {
            finanzamt = w->amtText();
            programm = w->programmText();
            withIcon = false;
        } else if (name.contains(QLatin1String("_INT"))) {
            finanzamt = QString::number(w->amtZahl(), 10);
            programm = QString::number(w->programmZahl(), 10);
            // A relevance of zero marks the deviation as slight, which isPart uses to keep it out
            // of segment 0.
            keineRelevanz = w->relevanzZahl() == 0;
        } else {
            finanzamt = w->amtBetrag().getText(2, 12);
            programm = w->programmBetrag().getText(2, 12);
            differenz = w->differenz().getText(2, 12);
            einspruch = w->einspruch();
            gelesen = w->isGelesen();
            keineRelevanz = w->relevanzBetrag().isNull();
        }
        if (withIcon) {
            // status becomes true for a record status from 1 to 4, as only these have an icon.
            icon = iconHtml(w->status());
            status = !icon.isEmpty();
        }
        break;
    }
    if (!present)
        return false;
    // Read last, so macros are expanded only for a line that has a value to show.
    readTextElem(element, QStringLiteral("text"), text, true);
    return true;
}

// ---------------------------------------------------------------- building

void BescheidpruefungPruefwidget::setTestFlagTooltip(QWidget* widget, const QString& variable) const
{
    if (KLT::global::kx_getTestFlags() & 4)
        widget->setToolTip(QStringLiteral("TF4: ") + variable);
}

void BescheidpruefungPruefwidget::createMainTitleGroup(const QDomElement& group, QWidget* parent, QVBoxLayout* layout)
{
    auto* groupLayout = new QVBoxLayout;
    groupLayout->setContentsMargins(0, 0, 0, 0);
    groupLayout->setSpacing(0);
    for (QDomNode node = group.firstChild(); !node.isNull(); node = node.nextSibling()) {
        const QDomElement e = node.toElement();
        if (e.isNull() || e.tagName() != QLatin1String("line"))
            continue;
        // The style chooses the kind of row here; a line with another style, or with none, is
        // skipped.
        const QString style = e.attribute(QStringLiteral("style"));
        if (style == QLatin1String("maintitle"))
            createMainTitle(e, parent, groupLayout);
        else if (style == QLatin1String("title"))
            createTitle(e, parent, groupLayout);
    }
    layout->addLayout(groupLayout, 0);
}

void BescheidpruefungPruefwidget::createMainTitle(const QDomElement& line, QWidget* parent, QVBoxLayout* layout)
{
    bool shown = false;
    readAndCheckCondition(line, shown);
    if (!shown)
        return;
    QString text, finanzamt, programm, differenz;
    // The column headings come from the definition and not from a record, so this row needs no
    // var.
    readTextElem(line, QStringLiteral("text"), text, true);
    readTextElem(line, QStringLiteral("finanzamt"), finanzamt, true);
    readTextElem(line, QStringLiteral("programm"), programm, true);
    readTextElem(line, QStringLiteral("differenz"), differenz, true);
    auto* label = new Label(parent);
    label->setObjectName(QStringLiteral("bescheidpruefwidgetMaintitle"));
    label->setText(MainTitleFormat.arg(text, finanzamt, programm, differenz,
                                       num(BescheidpruefungPruefAccordion::valueColumnWidth()),
                                       num(BescheidpruefungPruefAccordion::spacerColumnWidth())));
    label->setWordWrap(true);
    layout->addWidget(label, 0);
    m_printLines.append({PrintLineKind::MainTitle, QString(), text, finanzamt, programm, differenz});
}

void BescheidpruefungPruefwidget::createTitle(const QDomElement& line, QWidget* parent, QVBoxLayout* layout)
{
    bool shown = false;
    readAndCheckCondition(line, shown);
    if (!shown)
        return;
    const QString var = line.attribute(QStringLiteral("var"));
    if (var.isEmpty())
        assertion(__LINE__, QStringLiteral("BescheidpruefungPruefwidget::createTitle: keine var-Angabe enthalten"));
    // Only the word "true", in upper or lower case, switches these on; a missing attribute counts
    // as false.
    const bool withoutProgram = line.attribute(QStringLiteral("withoutProgram")).toLower() == QLatin1String("true");
    const bool withoutIcon = line.attribute(QStringLiteral("withoutIcon")).toLower() == QLatin1String("true");
    QString finanzamt, programm, differenz, icon;
    Bds003_* table = m_data ? m_data->getBds003() : nullptr;
    const TBescheidWerte* w = table ? table->getWerte(var) : nullptr;
    // A missing table or record is logged, but the title still appears with empty values. Only a
    // record that is not vorhanden drops the row.
    if (!table) {
        assertion(__LINE__, QStringLiteral("BescheidpruefungPruefwidget::createTitle: kein Bds003 vorhanden"));
    } else if (!w) {
        assertion(__LINE__, QStringLiteral("BescheidpruefungPruefwidget::createTitle: var %1 nicht vorhanden").arg(var));
    } else if (!w->isVorhanden()) {
        return;
    } else {
        finanzamt = w->amtBetrag().getText(2, 12);
        // With nothing to compare, the office's whole amount is the difference: 1200 is shown with
        // a dash beside it and 1200 again as difference, and no icon is set.
        if (withoutProgram) {
            programm = QStringLiteral("-");
            differenz = finanzamt;
        } else {
            programm = w->programmBetrag().getText(2, 12);
            differenz = w->differenz().getText(2, 12);
            if (!withoutIcon) {
                icon = iconHtml(w->status());
                // A title without a deviation shows the OK icon, whereas getLineValues leaves the
                // icon of such a line empty.
                if (icon.isEmpty())
                    icon = bescheidpruefungImageHtml(QStringLiteral("ICON_OK"));
            }
        }
    }
    QString text;
    readTextElem(line, QStringLiteral("text"), text, true);
    auto* label = new Label(parent);
    label->setObjectName(QStringLiteral("bescheidpruefwidgetTitle"));
    label->setText(rowHtml(TitleFormat, text, finanzamt, programm, differenz, icon));
    label->setWordWrap(true);
    setTestFlagTooltip(label, var);
    layout->addWidget(label, 0);
    // The print line gets the text with line breaks and runs of blanks folded to single spaces;
    // the label needs no such step, as HTML folds them on display.
    m_printLines.append({PrintLineKind::Title, QString(), text.simplified(), finanzamt, programm, differenz});
}

BescheidpruefungPruefAccordion* BescheidpruefungPruefwidget::createAccordion(
    const QString& variable, const QString& text, const QString& finanzamt, const QString& programm,
    const QString& differenz, const QString& icon, int einspruch, bool gelesen, QWidget* parent)
{
    auto* part = new BescheidpruefungPruefAccordion(variable, m_data, text, finanzamt, programm, differenz, icon,
                                                    einspruch, gelesen, parent);
    setTestFlagTooltip(part, variable);
    // Bound to the accordion's own signal, so that sender() in closeOtherAccordions is the
    // accordion that changed.
    connect(part, &BescheidpruefungPruefAccordion::stateChanged, this, &BescheidpruefungPruefwidget::closeOtherAccordions);
    connect(part, &BescheidpruefungPruefAccordion::einspruchChanged, this, &BescheidpruefungPruefwidget::einspruchChanged);
    return part;
}

// Chooses between accordion and plain row. A deviation without relevance is left out in segment 0
// but accepted in 1, 2 and 3. In overview mode nothing becomes an accordion, so deviations then
// appear as plain rows, and only in segment 3.
bool BescheidpruefungPruefwidget::isPart(bool abweichend, bool keineRelevanz) const
{
    // Every differing value can be read and marked for an objection; a
    // slight one (below its relevance) is left out of the relevant ones only.
    return abweichend && !m_overview && (!keineRelevanz || m_segment != 0);
}

// Segment 2 hides unread entries and segment 1 read ones; the other segments hide none. The
// accordion is hidden and not left out, so updateAccordions can bring it back once its flag has
// changed.
void BescheidpruefungPruefwidget::applyInitialVisibility(BescheidpruefungPruefAccordion* part, bool gelesen) const
{
    if (m_segment == 2 && !gelesen)
        part->hide();
    else if (m_segment == 1 && gelesen)
        part->hide();
}

Label* BescheidpruefungPruefwidget::createPlainRow(const QString& variable, const QString& html, QWidget* parent)
{
    auto* label = new Label(parent);
    label->setObjectName(QStringLiteral("bescheidpruefwidgetTitlegroupLabel"));
    bool gelesen = false;
    // The property is set only if isAbweichend returns true and sets the flag as well.
    // getAbweichungItems finds the row by it, which lets a deviation shown as a plain label be
    // listed too.
    if (m_data && m_data->isAbweichend(variable, &gelesen) && gelesen) {
        label->setProperty("bescheidvar", variable);
    }
    label->setText(html);
    label->setWordWrap(true);
    setTestFlagTooltip(label, variable);
    return label;
}

void BescheidpruefungPruefwidget::createLine(const QDomElement& line, QWidget* parent, QVBoxLayout* layout)
{
    QString variable, text, finanzamt, programm, differenz, icon;
    bool status = false, keineRelevanz = false, gelesen = true;
    int einspruch = 0;
    if (!getLineValues(line, variable, text, finanzamt, programm, differenz, icon, status, keineRelevanz, einspruch,
                       gelesen))
        return;
    if (isPart(status, keineRelevanz)) {
        BescheidpruefungPruefAccordion* part =
            createAccordion(variable, text, finanzamt, programm, differenz, icon, einspruch, gelesen, parent);
        layout->addWidget(part, 0);
        applyInitialVisibility(part, gelesen);
        // Deviation and GroupDeviation entries carry their variable; the other kinds are noted
        // with an empty one.
        m_printLines.append({PrintLineKind::Deviation, variable, text, finanzamt, programm, differenz});
        return;
    }
    // What is no accordion is shown only in the full list, so the other segments hold no plain
    // rows.
    if (m_segment != 3)
        return;
    const bool bold = line.attribute(QStringLiteral("style")) == QLatin1String("title");
    // The icon place is left empty, so a plain row shows no status, not even for a deviation in
    // overview mode.
    Label* label = createPlainRow(variable, rowHtml(bold ? BoldRowFormat : RowFormat, text, finanzamt, programm,
                                                    differenz, QString()),
                                  parent);
    // createPlainRow is given only the finished HTML, so the bare text is attached here for
    // getAbweichungItems to return as the title.
    if (label->property("bescheidvar").isValid())
        label->setProperty("bescheidvartext", text);
    layout->addWidget(label, 0);
    m_printLines.append({bold ? PrintLineKind::Title : PrintLineKind::Line, QString(), text, finanzamt, programm, differenz});
}

void BescheidpruefungPruefwidget::createTitleGroup(const QDomElement& group, QWidget* parent, QVBoxLayout* layout)
{
    QString groupVar, groupText, groupFa, groupPr, groupDiff, groupIcon;
    bool groupStatus = false, groupKeineRelevanz = false, groupGelesen = true;
    int groupEinspruch = 0;
    // The group is read like a line of its own: if its condition fails or none of its variables is
    // vorhanden, the whole group drops out with all its lines. Its values are kept for the sum row
    // at the end.
    if (!getLineValues(group, groupVar, groupText, groupFa, groupPr, groupDiff, groupIcon, groupStatus,
                       groupKeineRelevanz, groupEinspruch, groupGelesen)
        || groupVar.isEmpty())
        return;
    QString sumText;
    readTextElem(group, QStringLiteral("sumtext"), sumText, true);
    const QDomElement lines = group.firstChildElement(QStringLiteral("lines"));
    if (lines.isNull())
        return;
    // Groups defined inside the lines element are collected before the first line is read, so here
    // a line may stand ahead of the group it names.
    defineConditionGroupsBelow(lines);

    QVBoxLayout* groupLayout = nullptr;
    BescheidpruefungPruefwidgetTitlegroupTitle* title = nullptr;
    // Layout and title are made when the first row is to be shown; further calls return at once,
    // so only that first call decides on word wrap. A group whose lines all fall away leaves
    // neither a bare title on the page nor a GroupTitle entry.
    auto ensureBlock = [&](bool wordWrap) {
        if (groupLayout)
            return;
        groupLayout = new QVBoxLayout;
        groupLayout->setContentsMargins(0, 0, 0, 0);
        groupLayout->setSpacing(0);
        title = new BescheidpruefungPruefwidgetTitlegroupTitle(parent);
        title->setText(GroupTitleFormat.arg(groupText));
        title->setWordWrap(wordWrap);
        groupLayout->addWidget(title);
        m_printLines.append({PrintLineKind::GroupTitle, QString(), groupText, QString(), QString(), QString()});
    };

    // A line of the group's own value is its sum: no second row of it.
    bool sumAsLine = false;
    for (const QDomElement& line : descendants(lines, QStringLiteral("line"))) {
        QString variable, text, finanzamt, programm, differenz, icon;
        bool status = false, keineRelevanz = false, gelesen = true;
        int einspruch = 0;
        if (!getLineValues(line, variable, text, finanzamt, programm, differenz, icon, status, keineRelevanz,
                           einspruch, gelesen))
            continue;
        // Noted before the kind of row is chosen, so an accordion for the group's variable counts
        // too. With group variable S, lines A and S leave the sum row out, while lines A and B get
        // one.
        sumAsLine = sumAsLine || variable == groupVar;
        if (isPart(status, keineRelevanz)) {
            ensureBlock(false);
            BescheidpruefungPruefAccordion* part =
                createAccordion(variable, text, finanzamt, programm, differenz, icon, einspruch, gelesen, m_content);
            groupLayout->addWidget(part);
            title->addAccordion(part);
            applyInitialVisibility(part, gelesen);
            m_printLines.append({PrintLineKind::GroupDeviation, variable, text, finanzamt, programm, differenz});
        } else if (m_segment == 3) {
            ensureBlock(true);
            Label* label = createPlainRow(variable, rowHtml(RowFormat, text, finanzamt, programm, differenz, QString()),
                                          parent);
            if (label->property("bescheidvar").isValid())
                label->setProperty("bescheidvartext", text);
            groupLayout->addWidget(label);
            m_printLines.append({PrintLineKind::GroupLine, QString(), text, finanzamt, programm, differenz});
        }
    }
    // No row was shown, so there is no block to add; past this point groupLayout and title are
    // both set.
    if (!groupLayout)
        return;
    if (m_segment == 3 && !sumAsLine) {
        auto* sum = new Label(parent);
        sum->setObjectName(QStringLiteral("bescheidpruefwidgetTitlegroupTitle"));
        sum->setText(SumFormat.arg(sumText, groupFa, groupPr, groupDiff,
                                   num(BescheidpruefungPruefAccordion::valueColumnWidth()),
                                   num(BescheidpruefungPruefAccordion::spacerColumnWidth())));
        sum->setWordWrap(true);
        groupLayout->addWidget(sum);
        m_printLines.append({PrintLineKind::GroupSum, QString(), sumText, groupFa, groupPr, groupDiff});
    } else if (m_segment == 1 || m_segment == 2) {
        title->updateVisibility();
    }
    // The block's layout has no owner until it is added to the page's layout here.
    layout->addLayout(groupLayout, 0);
}

// ---------------------------------------------------------------- after building

QList<BescheidpruefungPruefAccordion*> BescheidpruefungPruefwidget::accordions() const
{
    // Searches all levels below m_content and includes hidden entries; whoever wants only the
    // visible ones has to check, as showAccordion does.
    return m_content ? m_content->findChildren<BescheidpruefungPruefAccordion*>() : QList<BescheidpruefungPruefAccordion*>();
}

void BescheidpruefungPruefwidget::updateAccordions()
{
    if (!m_content)
        return;
    for (BescheidpruefungPruefAccordion* part : accordions()) {
        // The flag is read from the record again, so an entry checked since the page was built
        // leaves segment 1 and shows up in segment 2. An entry without a record yields false and
        // is treated as unread.
        const bool gelesen = part->updateReadIndicator();
        if (m_segment == 2)
            part->setVisible(gelesen);
        else if (m_segment == 1)
            part->setVisible(!gelesen);
    }
    if (m_segment == 1 || m_segment == 2)
        for (auto* title : m_content->findChildren<BescheidpruefungPruefwidgetTitlegroupTitle*>())
            title->updateVisibility();
}

// Only an opening entry closes the others. An entry closed here reports back with open false and
// is stopped by the first check, so the calls do not run in circles.
void BescheidpruefungPruefwidget::closeOtherAccordions(bool open)
{
    if (!open || !m_content)
        return;
    for (BescheidpruefungPruefAccordion* part : accordions())
        if (part != sender() && part->state() == AccordionOpen)
            part->setStateAnimated(AccordionClosed);
}

// Takes the first visible entry of the variable and ignores hidden ones, such as those the segment
// filters out. If none matches, the page stays as it is.
void BescheidpruefungPruefwidget::showAccordion(const QString& variable)
{
    if (!m_content)
        return;
    for (BescheidpruefungPruefAccordion* part : accordions()) {
        if (!part->isVisible() || part->getVariable() != variable)
            continue;
        // Asked before opening, as the state would tell nothing afterwards. An entry that was
        // already open would show no reaction, so its frame flashes.
        const bool wasOpen = part->state() == AccordionOpen;
        part->setStateAnimated(AccordionOpen);
        m_scroll->ensureWidgetVisible(part, 50, 50);
        if (wasOpen)
            part->showFrameAnimation();
        return;
    }
}

QVector<QPair<QString, QString>> BescheidpruefungPruefwidget::getEinspruchItems() const
{
    QVector<QPair<QString, QString>> items;
    // The marks are read from the records at the time of the call, so the list follows a finished
    // objection dialog without a rebuild.
    for (BescheidpruefungPruefAccordion* part : accordions())
        if (part->isEinspruchVorgemerkt())
            items.append({part->getVariable(), part->getTitel()});
    return items;
}

QVector<QPair<QString, QString>> BescheidpruefungPruefwidget::getUngepruefteItems() const
{
    QVector<QPair<QString, QString>> items;
    // Hidden entries count too, so the list does not depend on what the segment shows at the
    // moment.
    for (BescheidpruefungPruefAccordion* part : accordions())
        if (part->isUngelesen())
            items.append({part->getVariable(), part->getTitel()});
    return items;
}

QVector<QPair<QString, QString>> BescheidpruefungPruefwidget::getAbweichungItems() const
{
    QVector<QPair<QString, QString>> items;
    if (!m_content)
        return items;
    for (BescheidpruefungPruefAccordion* part : accordions())
        if (part->isAbweichend())
            items.append({part->getVariable(), part->getTitel()});
    // Plain rows follow after all accordions, so a mixed list is not in page order. The search
    // also finds titles and labels inside accordions; they lack the property, which makes the
    // variant invalid, and are passed over.
    for (Label* label : m_content->findChildren<Label*>()) {
        const QVariant var = label->property("bescheidvar");
        if (var.isValid() && !var.toString().isEmpty())
            items.append({var.toString(), label->property("bescheidvartext").toString()});
    }
    return items;
}

} // namespace KLT
