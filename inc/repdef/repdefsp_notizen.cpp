// "$GETNOTIZENRTF": the notes the user wrote on the pages of the case, as
// an RTF text for the print-outs (docs/formats.md, "Notes print"): one
// chapter per topic of the navigation, under it each note with the path of
// its page and the note's text.
#include "repdefsp.h"

#include <platform/expressions/parserstringhelper.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxplausicollector.h>
#include <platform/system/log.h>

#include <QColor>
#include <QRegularExpression>
#include <QStringList>

#include <cmath>

namespace {

const char* const kSource = "inc/repdef/repdefsp";

// Text column width at level 0 and the indent per level, in millimetres.
constexpr int kTextWidth = 174;
constexpr int kIndent = 3;
constexpr int kMaxNote = 1000;

// A small RTF writer with the print calls the notes need: a font size
// (pixels at 96 dpi), bold, and tables whose columns are given as
// "L<mm>,L<mm>,...". Every text goes in escaped.
class NotesRtf
{
public:
    void setFont(int size) { m_size = size; }
    void bold(bool on) { m_bold = on; }

    struct Row {
        QStringList cells;
        bool header = false;
        QColor color;
    };
    void table(const QString& columns, const QList<Row>& rows)
    {
        QList<int> widths;
        for (const QString& col : columns.split(QLatin1Char(','), QString::SkipEmptyParts))
            widths << col.mid(1).toInt();
        for (const Row& row : rows) {
            m_out += QStringLiteral("\\trowd\\trgaph0");
            if (row.header)
                m_out += QStringLiteral("\\trhdr");
            int right = 0;
            for (int w : widths) {
                right += w;
                m_out += QStringLiteral("\\cellx%1").arg(std::lround(right * 1440.0 / 25.4));
            }
            m_out += QLatin1Char('\n');
            for (int i = 0; i < widths.size(); ++i) {
                m_out += QStringLiteral("\\pard\\intbl\\fs%1").arg(std::lround(m_size * 1.5));
                if (row.color.isValid())
                    m_out += QStringLiteral("\\cf1");
                m_out += m_bold ? QStringLiteral("\\b ") : QStringLiteral(" ");
                m_out += escape(row.cells.value(i));
                m_out += m_bold ? QStringLiteral("\\b0\\cell\n") : QStringLiteral("\\cell\n");
            }
            m_out += QStringLiteral("\\row\n");
        }
    }
    QString toString() const
    {
        return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}"
                              "{\\colortbl;\\red75\\green75\\blue75;}\n")
               + m_out + QStringLiteral("}");
    }

private:
    static QString escape(const QString& text)
    {
        QString t = StringHelper::escapeRtfCmds(text);
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.replace(QLatin1Char('\n'), QStringLiteral("\\line "));
        return t;
    }
    int m_size = 16;
    bool m_bold = false;
    QString m_out;
};

NotesRtf::Row emptyRow(int cells)
{
    NotesRtf::Row r;
    for (int i = 0; i < cells; ++i)
        r.cells << QString();
    return r;
}

void report(const QString& text)
{
    klt_logAssert(kSource, __LINE__, text);
}

// Whether the navigation shows the node (its own mark and the case's topics).
bool isShown(const kxNaviNode& n)
{
    return n.visible && (n.filterId() == 0 || kx_isNaviNodeRelevant(n.filterId()));
}

QString notesRtf(int filter)
{
    NotesRtf print;
    print.setFont(16);
    print.table(QStringLiteral("L0,L300"), {emptyRow(2)});

    QList<kxPlausiInfo> marked;
    kxPlausiCollector::collectMarkierteDialoge(marked);
    static const QRegularExpression notKeyChar(QStringLiteral("[^A-Za-z_0-9]"));
    QStringList printedKeys, printedChapters;
    bool firstChapter = true;
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    for (const kxPlausiInfo& info : marked) {
        if (!info.getImportant().toLower().contains(QLatin1String("note")))
            continue;
        QString key = info.getDBPath() == QLatin1String("Gef_[M]")
                          ? info.getDBPath() + QStringLiteral("_note")
                          : info.getDBPath() + QLatin1Char('_') + info.getName() + QStringLiteral("note");
        key.replace(notKeyChar, QStringLiteral("_"));
        if (printedKeys.contains(key))
            continue;
        printedKeys << key;

        const int at = tree ? tree->indexOfDataPath(info.getDBPath()) : -1;
        if (at < 0)
            continue;
        const kxNaviNode& node = tree->nodes().at(at);
        if (!isShown(node) || (filter != 3 && node.getShowOwner() != 3 && node.getShowOwner() != filter))
            continue;

        // The tree has no root node of its own: the path starts at the topic.
        const QStringList titles = tree->titlePath(at, QStringLiteral(">")).split(QLatin1Char('>'), QString::SkipEmptyParts);
        const QString breadcrumb = titles.join(QStringLiteral(" > "));
        if (!titles.isEmpty() && !printedChapters.contains(titles.first())) {
            if (!firstChapter) {
                print.setFont(14);
                print.table(QStringLiteral("L%1,L%2,L%3").arg(0).arg(0).arg(kTextWidth), {emptyRow(3), emptyRow(3)});
                print.setFont(16);
            }
            firstChapter = false;
            print.bold(true);
            NotesRtf::Row head;
            head.cells << QString() << titles.first();
            head.header = true;
            print.table(QStringLiteral("L%1,L%2").arg(0).arg(kTextWidth), {head});
            print.bold(false);
            printedChapters << titles.first();
        }
        const int level = titles.isEmpty() ? 0 : 1;
        const QString columns =
            QStringLiteral("L%1,L%2,L%3").arg(kIndent * level).arg(kIndent * level).arg(6 * (29 - level));
        print.setFont(14);
        QList<NotesRtf::Row> pathRows{emptyRow(3)};
        if (!breadcrumb.isEmpty()) {
            NotesRtf::Row crumb;
            crumb.cells << QString() << QString() << breadcrumb;
            crumb.color = QColor(75, 75, 75, 255);
            pathRows << crumb;
        }
        print.table(columns, pathRows);
        print.setFont(16);
        QString text = info.getDetails();
        if (text.size() > kMaxNote)
            text = text.left(kMaxNote) + QStringLiteral("...");
        NotesRtf::Row row;
        row.cells << QString() << QString(QChar(0x2022)) << text;
        print.table(columns, {row});
    }
    return print.toString();
}

} // namespace

void RepStrFuncNotizen(RepNode* node, const QString& parameter)
{
    if (!node)
        return;
    node->setDone(false);
    node->setDestLiteral(QString());
    if (node->getAction() != 1)
        return;
    const QStringList parts = parameter.split(QLatin1Char(','), QString::SkipEmptyParts);
    if (parts.size() > 1) {
        report(QStringLiteral("RepStrFuncNotizen GETNOTIZENRTF: es wird z.Z. nur 1 Paramter untersützt. Funktion wird "
                              "abgebrochen."));
        return;
    }
    int person = 2;
    if (parts.size() == 1) {
        bool ok = false;
        person = parts.first().toInt(&ok, 10);
        if (!ok || person < 0 || person > 2) {
            report(QStringLiteral("RepStrFuncNotizen GETNOTIZENRTF: Im 1 Paramter muss eine Zahl für den Besitzer "
                                  "angegeben werden. Funktion wird abgebrochen."));
            return;
        }
    }
    // Without an open case there are no notes and no print of them. The
    // notes are the user's text: never read as macros.
    if (GetSteuerPtr(ProjektIndex::activeIndex()))
        node->setDestLiteral(notesRtf(person + 1));
}
