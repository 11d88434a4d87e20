/*
 * Reads tacho definitions from XML into a flat list of lines and, separately, writes pages as XML
 * text. For reading, readDocument turns the tree into a sequence in which each block that has
 * content is a BlockBegin, its lines and a BlockEnd. For writing, TachoPageWriter gathers one page
 * in m_xml: the constructor opens the page and its elements, label, hairline and separator add to
 * them, and finish closes both. Elements thus appear in the XML in the order of the calls.
 */
#include "tachodata.h"

#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>

namespace KLT {

namespace {

const char* const kSource = "services/tacho/core/tachodata";

// The comparison is exact: a missing attribute, "1" or "True" counts as false.
bool trueOnlyIfTrue(const QDomElement& e, const char* name)
{
    return e.attribute(QLatin1String(name)) == QLatin1String("true");
}

// The counterpart for switches that are on by default: only the exact "false" turns them off, so a
// missing attribute, "0" or "False" leaves them on.
bool falseOnlyIfFalse(const QDomElement& e, const char* name)
{
    return e.attribute(QLatin1String(name)) != QLatin1String("false");
}

// What one tacholine read: type and switches stay for an empty element.
struct LineState {
    // The start values equal what readLine finds when the attributes are missing, so an empty
    // element before the first filled one becomes a plain Line.
    QString type;
    bool forceShow = false;
    bool zweiNachkommastellen = false;
    bool showNegativ = false;
    bool isGatteValue = false;
    bool addiereEinzelveranlagung = false;
    bool percentValue = false;
    bool tableValue = false;
    bool habenPositiv = false;
    bool imGewinn = true;
    bool showKategorieTitel = true;
};

void readLine(QVector<TachoLine>* lines, const QDomElement& e, LineState& st)
{
    QString text;
    QString variable;
    QString kategorien;
    // An empty element skips this part: it takes type and switches from the last filled line, but
    // its text, variable and kategorien stay empty. A filled element sets every switch anew, so a
    // switch it leaves out falls back to its default, not to the previous line's value.
    if (e.hasChildNodes()) {
        st.type = e.attribute(QStringLiteral("type"));
        st.forceShow = trueOnlyIfTrue(e, "forceShow");
        st.zweiNachkommastellen = trueOnlyIfTrue(e, "zweiNachkommastellen");
        st.showNegativ = trueOnlyIfTrue(e, "showNegativ");
        st.isGatteValue = trueOnlyIfTrue(e, "isGatteValue");
        st.addiereEinzelveranlagung = trueOnlyIfTrue(e, "addiereEinzelveranlagung");
        st.percentValue = trueOnlyIfTrue(e, "percentValue");
        st.tableValue = trueOnlyIfTrue(e, "tableValue");
        st.habenPositiv = trueOnlyIfTrue(e, "habenPositiv");
        st.imGewinn = falseOnlyIfFalse(e, "imGewinn");
        st.showKategorieTitel = falseOnlyIfFalse(e, "showKategorieTitel");
        text = e.firstChildElement(QStringLiteral("text")).text();
        variable = e.firstChildElement(QStringLiteral("variable")).text();
        kategorien = e.firstChildElement(QStringLiteral("kategorien")).text();
    }
    TachoLine line = TachoLine::fresh(TachoLine::Line);
    line.texts[TachoLine::Text] = text;
    // Only the fields belonging to the type are copied. A variable given for a headline, for
    // instance, is dropped, and its flags stay as fresh made them.
    if (st.type == QLatin1String("headline")) {
        line.type = TachoLine::Headline;
    } else if (st.type == QLatin1String("kontblock")) {
        line.type = TachoLine::Kontblock;
        line.texts[TachoLine::Kategorien] = kategorien;
        line.flags[TachoLine::HabenPositiv] = st.habenPositiv;
        line.flags[TachoLine::ImGewinn] = st.imGewinn;
        line.flags[TachoLine::ShowKategorieTitel] = st.showKategorieTitel;
    } else {
        line.type = st.type == QLatin1String("sumline") ? TachoLine::Sumline : TachoLine::Line;
        line.texts[TachoLine::Variable] = variable;
        line.flags[TachoLine::ForceShow] = st.forceShow;
        line.flags[TachoLine::ZweiNachkommastellen] = st.zweiNachkommastellen;
        line.flags[TachoLine::AddiereEinzelveranlagung] = st.addiereEinzelveranlagung;
        line.flags[TachoLine::ShowNegativ] = st.showNegativ;
        line.flags[TachoLine::IsGatteValue] = st.isGatteValue;
        line.flags[TachoLine::PercentValue] = st.percentValue;
        line.flags[TachoLine::TableValue] = st.tableValue;
    }
    lines->append(line);
}

void readDocument(QVector<TachoLine>* lines, const QDomDocument& doc)
{
    const QDomElement root = doc.firstChildElement(QStringLiteral("tachodata"));
    if (root.isNull())
        return;
    // The state lives for the whole document, so an empty line at the start of a block still
    // follows the last filled line of an earlier block. Each document starts with a new state.
    LineState st;
    const QDomNodeList blocks = root.childNodes();
    for (int i = 0; i < blocks.count(); ++i) {
        if (!blocks.at(i).isElement())
            continue;
        const QDomElement block = blocks.at(i).toElement();
        if (block.tagName() != QLatin1String("tachoblock")) {
            klt_logAssert(kSource, __LINE__, QStringLiteral("Tachodata-Element ohne tachoblock!"));
            continue;
        }
        const bool hairline = block.attribute(QStringLiteral("hairline")) != QLatin1String("false");
        // A block without content leaves no trace in the list, not even its begin and end.
        if (!block.hasChildNodes())
            continue;
        const QDomElement varcond = block.firstChildElement(QStringLiteral("varcondition"));
        TachoLine begin = TachoLine::fresh(TachoLine::BlockBegin);
        // Type and text share one field, joined by "#T#": type "a" with the text "b" is stored as
        // "a#T#b". Code that takes them apart depends on this mark.
        if (!varcond.isNull())
            begin.texts[TachoLine::Varcondition] =
                varcond.attribute(QStringLiteral("type")) + QStringLiteral("#T#") + varcond.text();
        begin.texts[TachoLine::Condition] = block.firstChildElement(QStringLiteral("condition")).text();
        lines->append(begin);
        const QDomElement tacholines = block.firstChildElement(QStringLiteral("tacholines"));
        // There is no continue here, unlike above: the BlockBegin is already in the list, and its
        // BlockEnd has to follow even if the block has no lines.
        if (tacholines.isNull() || !tacholines.hasChildNodes()) {
            klt_logAssert(kSource, __LINE__, QStringLiteral("Tachoblock-Element ohne tacholines!"));
        } else {
            const QDomNodeList children = tacholines.childNodes();
            for (int j = 0; j < children.count(); ++j) {
                // Comments and other nodes that are not elements turn into a null element and are
                // passed over without a log entry.
                const QDomElement e = children.at(j).toElement();
                if (!e.isNull() && e.tagName() == QLatin1String("tacholine"))
                    readLine(lines, e, st);
            }
        }
        TachoLine end = TachoLine::fresh(TachoLine::BlockEnd);
        // The hairline switch is read from the block's own attribute but travels on the end line.
        end.flags[TachoLine::HairlineFlag] = hairline;
        lines->append(end);
    }
}

} // namespace

// The lines are appended to what the list already holds, so several definitions can be read into
// one list; a caller who wants only this one passes an empty list. Without a tachodata root
// nothing is added.
void TachoData::readDefinition(QVector<TachoLine>* lines, const QString& name)
{
    QDomDocument doc;
    KLT::global::readXmlDocument(name, doc);
    readDocument(lines, doc);
}

void TachoData::readDefinitionText(QVector<TachoLine>* lines, const QByteArray& xml)
{
    QDomDocument doc;
    doc.setContent(xml);
    readDocument(lines, doc);
}

QString TachoData::toXML() { return QString(); }

QString tachoBold(const QString& text)
{
    return QStringLiteral("$SEMIBOLD_ON()") + text + QStringLiteral("$SEMIBOLD_OFF()");
}

// ---------------------------------------------------------------- page writer

TachoPageWriter::TachoPageWriter(const QString& title, int verticalSpacing)
{
    // The title is added apart from the template below, so a "%1" in it is not replaced by the
    // spacing.
    m_xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<page spacer=\"false\">\n");
    m_xml += QStringLiteral("   <title>") + cdata(title) + QStringLiteral("</title>\n");
    m_xml += QStringLiteral("   <layout>\n"
                            "      <spacing type=\"horizontal\" size=\"20\"/>\n"
                            "      <spacing type=\"vertical\" size=\"%1\"/>\n"
                            "      <margin type=\"top\" size=\"10\"/>\n"
                            "      <margin type=\"left\" size=\"0\"/>\n"
                            "      <margin type=\"bottom\" size=\"10\"/>\n"
                            "      <margin type=\"right\" size=\"0\"/>\n"
                            "      <colstretch column=\"0\" stretch=\"1\"/>\n"
                            "   </layout>\n"
                            "   <elements>\n")
                 .arg(verticalSpacing);
}

QString TachoPageWriter::cdata(const QString& text)
{
    // "]]>" would end the section early: close it after "]]" and open a new one.
    QString body = text;
    // For example, "a]]>b" is split into one section with "a]]" and one with ">b"; a parser joins
    // them to the same text again.
    body.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
    return QStringLiteral("<![CDATA[") + body + QStringLiteral("]]>");
}

QString TachoPageWriter::escapeAttribute(const QString& value)
{
    // This escapes the double quote besides the angle brackets and the ampersand, which is enough
    // because the attributes written here stand in double quotes.
    return value.toHtmlEscaped();
}

// The text goes in unescaped. Given to label, the span is kept inside a CDATA section, so it
// reaches the reader of the page as part of the text and not as an XML element.
QString TachoPageWriter::noWrap(const QString& text)
{
    return QStringLiteral("<span style=\"whitespace-nowrap\">") + text + QStringLiteral("</span>");
}

void TachoPageWriter::label(const QString& name, const QString& align, int row, int column, int span,
                            const QString& text)
{
    // An empty align and a span of 0 or less leave their attributes out altogether. The text is
    // joined on rather than passed through arg, so percent signs in it stay as they are.
    m_xml += QStringLiteral("      <label name=\"%1\"").arg(escapeAttribute(name));
    if (!align.isEmpty())
        m_xml += QStringLiteral(" align=\"%1\"").arg(escapeAttribute(align));
    m_xml += QStringLiteral(" row=\"%1\" column=\"%2\"").arg(row).arg(column);
    if (span > 0)
        m_xml += QStringLiteral(" columnspan=\"%1\"").arg(span);
    m_xml += QStringLiteral(">\n          <text>") + cdata(text) + QStringLiteral("</text>\n      </label>\n");
}

void TachoPageWriter::hairline(int row, int span)
{
    // The row also makes the name: row 7 gives "hairline7". Two hairlines in one row would
    // therefore share a name.
    m_xml += QStringLiteral("      <hairline name=\"hairline%1\" row=\"%1\" orientation=\"horizontal\" weight=\"1\" "
                            "color=\"$COLOR(COLOR_TACHO_HAIRLINE)\" column=\"0\" columnspan=\"%2\"/>\n")
                 .arg(row)
                 .arg(span);
}

void TachoPageWriter::separator(const QString& name, int row, const QString& size, int span)
{
    // The row is appended to the given name, so "gap" in row 4 becomes "gap4" and one name can
    // serve several rows.
    m_xml += QStringLiteral("      <separator name=\"%1%2\" row=\"%2\" type=\"space\" orientation=\"horizontal\" "
                            "size=\"%3\" column=\"0\" columnspan=\"%4\"/>\n")
                 .arg(escapeAttribute(name))
                 .arg(row)
                 .arg(escapeAttribute(size))
                 .arg(span);
}

QString TachoPageWriter::finish()
{
    // To be called once, after the last element: the closing tags are added to m_xml itself, so a
    // second call would add them again and anything written afterwards would stand outside the
    // page.
    m_xml += QStringLiteral("   </elements>\n</page>\n");
    return m_xml;
}

} // namespace KLT
