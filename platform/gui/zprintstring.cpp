/*
 * Collects print text as a string of control words and turns it into pages, a page count or plain
 * text. The builder methods append words, and rows and tables go into the same string as brace
 * groups. Renderer reads it back token by token: header groups are lifted out first, then the body
 * is laid out run by run at a vertical position that moves down each page. Writer and reader share
 * the order of groups and parameters, so both must change together. Positions are in millimetres,
 * font sizes in half points.
 */
#include "zprintstring.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>

#include <functional>
#include <memory>

namespace {

// An invalid colour becomes "-", which parseColor splits into one part and so turns back into an
// invalid colour; opaque red becomes "255,0,0,255".
QString colorText(const QColor& c)
{
    return c.isValid() ? QStringLiteral("%1,%2,%3,%4").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha())
                       : QStringLiteral("-");
}

QColor parseColor(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() < 3)
        return QColor();
    return QColor(parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts.size() > 3 ? parts[3].toInt() : 255);
}

// ---------------------------------------------------------------- tokens

struct Token {
    enum Kind { Text, Control, Open, Close } kind;
    QString text;  // text, or the control word
    QString param; // digits and commas after the word
};

// The next token from pos; false at the end.
bool nextToken(const QString& s, int& pos, Token& t)
{
    if (pos >= s.size())
        return false;
    const QChar c = s.at(pos);
    if (c == QLatin1Char('{')) {
        t = {Token::Open, QString(), QString()};
        ++pos;
        return true;
    }
    if (c == QLatin1Char('}')) {
        t = {Token::Close, QString(), QString()};
        ++pos;
        return true;
    }
    if (c == QLatin1Char('\\')) {
        if (pos + 1 < s.size() && !s.at(pos + 1).isLetter()) {
            // An escaped character ("\\", "\{", "\}") is text.
            t = {Token::Text, QString(s.at(pos + 1)), QString()};
            pos += 2;
            return true;
        }
        // A backslash at the very end gives a control word without a name, which the layout
        // ignores; pos still advances, so the callers' loops end.
        int end = pos + 1;
        while (end < s.size() && s.at(end).isLetter())
            ++end;
        const QString word = s.mid(pos + 1, end - pos - 1);
        int pend = end;
        // "\tx40,1 " gives the word "tx" and the parameter "40,1". Digits right after a word
        // belong to it, so text that begins with a digit needs the blank in between.
        while (pend < s.size() && (s.at(pend).isDigit() || s.at(pend) == QLatin1Char(',') || s.at(pend) == QLatin1Char('-')))
            ++pend;
        t = {Token::Control, word, s.mid(end, pend - end)};
        pos = pend;
        // One blank ends a control word and belongs to it.
        if (pos < s.size() && s.at(pos) == QLatin1Char(' '))
            ++pos;
        return true;
    }
    int end = pos;
    while (end < s.size() && s.at(end) != QLatin1Char('\\') && s.at(end) != QLatin1Char('{') && s.at(end) != QLatin1Char('}'))
        ++end;
    t = {Token::Text, s.mid(pos, end - pos), QString()};
    pos = end;
    return true;
}

// The raw text of the group that opens at pos (pos on "{"), escapes kept;
// pos ends after its "}".
QString readGroup(const QString& s, int& pos)
{
    while (pos < s.size() && s.at(pos).isSpace())
        ++pos;
    // Without an opening brace only blanks are consumed and the result is empty, so a missing
    // group reads as an empty or zero value.
    if (pos >= s.size() || s.at(pos) != QLatin1Char('{'))
        return QString();
    // "{a{b}c}" takes depth to 1, 2, 1 and 0 and yields "a{b}c". An escaped brace is stepped over
    // and not counted; a group that is not closed yields the rest of the text.
    int depth = 0;
    const int start = pos + 1;
    for (; pos < s.size(); ++pos) {
        const QChar c = s.at(pos);
        if (c == QLatin1Char('\\')) {
            ++pos;
            continue;
        }
        if (c == QLatin1Char('{'))
            ++depth;
        else if (c == QLatin1Char('}') && --depth == 0) {
            ++pos;
            return s.mid(start, pos - 1 - start);
        }
    }
    return s.mid(start);
}

struct Column {
    bool right = false;
    double width = 0; // mm
};

// "L40,R25" gives a left-aligned column of 40 mm and a right-aligned one of 25 mm. The first
// character is taken as the letter in any case, so the width begins at the second.
QVector<Column> parseColumns(const QString& columns)
{
    QVector<Column> cols;
    for (const QString& part : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        if (p.isEmpty())
            continue;
        Column c;
        c.right = p.at(0).toUpper() == QLatin1Char('R');
        c.width = p.mid(1).toDouble();
        cols << c;
    }
    return cols;
}

// ---------------------------------------------------------------- layout

struct Style {
    int size = 20; // half points
    int font = 0;
    bool bold = false;
};

struct Run {
    QString text;
    Style style;
};

struct TabStop {
    double pos;
    // 1 ends the text at the stop; other values begin it there.
    int align;
};

// Serves for one call of run or plain: m_header, m_page and m_out are added to and not cleared, so
// each job creates a new object.
class Renderer
{
public:
    Renderer(QPagedPaintDevice* device, bool draw) : m_device(device), m_draw(draw) {}

    // With draw false no painter is created, but positions advance in the same way, so the page
    // count equals that of a drawing on the same device.
    int run(const QString& text)
    {
        splitHeader(text);
        if (m_draw)
            m_painter = std::make_unique<QPainter>(m_device);
        m_pxPerMm = m_device->logicalDpiX() / 25.4;
        m_pageWidth = m_device->width() / m_pxPerMm;
        m_pageHeight = m_device->height() / (m_device->logicalDpiY() / 25.4);
        // The text area is 171 mm wide and centred: a width of 210 leaves (210 - 171) / 2 = 19.5
        // mm on the left, a width below 171 leaves 0.
        m_left = qMax(0.0, (m_pageWidth - 171.0) / 2.0);
        startPage(false);
        inline_(m_body, m_bodyState);
        if (m_painter)
            m_painter->end();
        return m_page;
    }

    // Uses the same layout code with m_plain set, which makes flush, lineFeed and table write to
    // m_out. The header comes once, in front of the body.
    QString plain(const QString& text)
    {
        splitHeader(text);
        m_plain = true;
        m_page = 1;
        inline_(m_header, m_bodyState);
        m_out += QLatin1Char('\n');
        inline_(m_body, m_bodyState);
        return m_out;
    }

private:
    // The state of the line being filled. On pages the header is laid out with a state of its own,
    // so a page break leaves the body's tabs and style alone.
    struct State {
        Style style;
        QVector<TabStop> tabs;
        double x = 0;
        int align = 0;
        double tabPos = 0;
        double hlineStart = -1;
        QVector<Run> runs;
        double lineSize = 0; // the largest size on the line, half points
    };

    // Copies the raw slice and not the token's text, because the body is tokenised a second time
    // and needs its escapes. A header group may stand anywhere in the text; several are joined,
    // and they apply from the first page on.
    void splitHeader(const QString& text)
    {
        int pos = 0;
        Token t;
        m_body.clear();
        while (pos < text.size()) {
            const int at = pos;
            if (!nextToken(text, pos, t))
                break;
            if (t.kind == Token::Control && t.text == QLatin1String("header")) {
                m_header += readGroup(text, pos);
                continue;
            }
            m_body += text.mid(at, pos - at);
        }
    }

    double mmY(double mm) const { return mm * m_device->logicalDpiY() / 25.4; }
    double mmX(double mm) const { return mm * m_pxPerMm; }

    // Font 4 has a face of its own; other numbers take the application's family. Size 20 gives 10
    // pt, and the lower limit of 2 keeps the point size above zero.
    QFont fontOf(const Style& s) const
    {
        QFont f = s.font == 4 ? QFont(QStringLiteral("DejaVu Sans")) : QFont(QGuiApplication::font().family());
        f.setPointSizeF(qMax(2, s.size) / 2.0);
        f.setBold(s.bold);
        return f;
    }
    static QString shown(const QString& text, const Style& s)
    {
        if (s.font != 4)
            return text;
        // Font 4 draws "J" as the favourable and "L" as the unfavourable mark.
        QString out = text;
        out.replace(QLatin1Char('J'), QChar(0x263A));
        out.replace(QLatin1Char('L'), QChar(0x2639));
        return out;
    }
    QString withPage(QString text) const
    {
        return text.replace(QLatin1String("%pgn"), QString::number(m_page));
    }
    double widthMm(const QString& text, const Style& s) const
    {
        return QFontMetricsF(fontOf(s), m_device).horizontalAdvance(text) / m_pxPerMm;
    }
    // 20 half points are 10 pt, 13 pt with the factor 1.3, and so about 4.59 mm.
    double lineHeightMm(double halfPoints) const { return halfPoints / 2.0 * 1.3 * 25.4 / 72.0; }

    // The device begins with a page open, so newPage is asked only for later ones, while m_page
    // counts with and without drawing. Only a line feed or a table row moves m_y: a header that
    // has neither shares its line with the body.
    void startPage(bool next)
    {
        if (next) {
            if (m_draw)
                m_device->newPage();
        }
        ++m_page;
        m_y = 10.0;
        State header;
        inline_(m_header, header);
        m_headerBottom = m_y;
    }
    // Keeps 10 mm free at the bottom: on a 297 mm page a line of 4.59 mm at 283 would end at
    // 287.59, so it moves to the next page. The second test demands that something already stands
    // below the header; otherwise a block taller than the page would leave an empty page behind.
    void ensureSpace(double height)
    {
        if (m_plain)
            return;
        if (m_y + height > m_pageHeight - 10.0 && m_y > m_headerBottom + 0.01)
            startPage(true);
    }

    // Takes the waiting runs as one piece, since a right stop needs their total width: 22 mm of
    // text at a stop of 170 begins at 148. Without a painter x still advances by that width, so
    // later steps see the same position as in a drawing.
    void flush(State& st)
    {
        if (st.runs.isEmpty())
            return;
        double width = 0;
        for (const Run& r : qAsConst(st.runs))
            width += widthMm(shown(withPage(r.text), r.style), r.style);
        double x = st.align == 1 ? st.tabPos - width : st.x;
        if (m_plain) {
            for (const Run& r : qAsConst(st.runs))
                m_out += shown(withPage(r.text), r.style);
        } else if (m_painter) {
            for (const Run& r : qAsConst(st.runs)) {
                const QString text = shown(withPage(r.text), r.style);
                const QFont f = fontOf(r.style);
                m_painter->setFont(f);
                m_painter->setPen(Qt::black);
                const QFontMetricsF fm(f, m_device);
                m_painter->drawText(QPointF(mmX(m_left + x), mmY(m_y) + fm.ascent()), text);
                x += widthMm(text, r.style);
            }
        } else {
            x += width;
        }
        if (st.align != 1)
            st.x = x;
        else
            st.x = st.tabPos;
        st.runs.clear();
    }

    // An empty line takes the height of the current style. Tab stops and style carry over into the
    // next line; \pard clears both.
    void lineFeed(State& st)
    {
        flush(st);
        if (m_plain)
            m_out += QLatin1Char('\n');
        m_y += lineHeightMm(qMax<double>(st.lineSize, st.style.size));
        st.x = 0;
        st.align = 0;
        st.lineSize = 0;
    }

    // Layout text outside tables.
    void inline_(const QString& text, State& st)
    {
        int pos = 0;
        Token t;
        while (nextToken(text, pos, t)) {
            if (t.kind == Token::Text) {
                // Space is checked only while no run is waiting: a page break at another moment
                // would carry the waiting text to the new page.
                if (!m_plain && st.runs.isEmpty())
                    ensureSpace(lineHeightMm(st.style.size));
                st.runs.append({t.text, st.style});
                st.lineSize = qMax<double>(st.lineSize, st.style.size);
                continue;
            }
            // Braces are passed over here, so they do not limit a style change to the text between
            // them.
            if (t.kind != Token::Control)
                continue;
            const QString& w = t.text;
            const int n = t.param.section(QLatin1Char(','), 0, 0).toInt();
            if (w == QLatin1String("lf")) {
                lineFeed(st);
            } else if (w == QLatin1String("tab")) {
                flush(st);
                if (m_plain)
                    m_out += QLatin1Char('\t');
                // Stops count from 1; a number beyond those set leaves position and alignment as
                // they are. A left stop that the text has passed does not pull it back: at 55 with
                // a stop at 40 it goes on at 55.
                if (n >= 1 && n <= st.tabs.size()) {
                    const TabStop& stop = st.tabs.at(n - 1);
                    st.align = stop.align;
                    st.tabPos = stop.pos;
                    if (stop.align != 1)
                        st.x = qMax(st.x, stop.pos);
                }
            } else if (w == QLatin1String("pard")) {
                flush(st);
                st.tabs.clear();
                st.style = Style();
            } else if (w == QLatin1String("tx")) {
                // A stop's number is its place in this list, so the order of the \tx words
                // matters.
                st.tabs.append({double(n), t.param.section(QLatin1Char(','), 1, 1).toInt()});
            } else if (w == QLatin1String("fs")) {
                st.style.size = n > 0 ? n : 20;
            } else if (w == QLatin1String("f")) {
                st.style.font = n;
            } else if (w == QLatin1String("b")) {
                st.style.bold = t.param.isEmpty() || n != 0;
            } else if (w == QLatin1String("hl")) {
                // Flushing first brings st.x to the end of the waiting text, where the line is to
                // begin.
                flush(st);
                st.hlineStart = st.x;
            } else if (w == QLatin1String("hle")) {
                flush(st);
                // A tab to a right stop with nothing after it still reaches the stop.
                const double end = st.align == 1 ? qMax(st.x, st.tabPos) : st.x;
                // The rule lies halfway down the line's height. \hle3 makes it 0.75 mm thick, and
                // a weight below 1 counts as 1.
                if (st.hlineStart >= 0 && m_painter) {
                    const double y = m_y + lineHeightMm(st.style.size) / 2.0;
                    QPen pen(Qt::black);
                    pen.setWidthF(mmX(0.25 * qMax(1, n)));
                    m_painter->setPen(pen);
                    m_painter->drawLine(QPointF(mmX(m_left + st.hlineStart), mmY(y)), QPointF(mmX(m_left + end), mmY(y)));
                }
                st.hlineStart = -1;
            } else if (w == QLatin1String("table")) {
                flush(st);
                // A table begins on a line of its own, so a begun line is ended first. table then
                // moves pos past its rows, and this loop goes on behind them.
                if (st.x > 0)
                    lineFeed(st);
                table(text, pos, st);
            }
        }
        flush(st);
    }

    // Frame 2 is a box round the row, 1 a line above it. A weight other than 0 makes the row bold,
    // and space is extra room below it in points.
    struct RowData {
        QVector<Column> cols;
        QColor background;
        int frame = 0;
        int weight = 0;
        QColor color;
        int space = 0;
        QStringList cells;
    };

    RowData readRow(const QString& text, int& pos)
    {
        // The six groups must be read in the order in which psRow::toPrintString writes them.
        RowData r;
        r.cols = parseColumns(readGroup(text, pos));
        r.background = parseColor(readGroup(text, pos));
        r.frame = readGroup(text, pos).toInt();
        r.weight = readGroup(text, pos).toInt();
        r.color = parseColor(readGroup(text, pos));
        r.space = readGroup(text, pos).toInt();
        Token t;
        while (true) {
            // Looks ahead with a copy of the position and moves pos only for tokens that belong to
            // the row, so an unexpected one is left for table to read.
            int at = pos;
            if (!nextToken(text, at, t))
                break;
            if (t.kind == Token::Control && t.text == QLatin1String("cell")) {
                pos = at;
                r.cells << readGroup(text, pos);
                continue;
            }
            if (t.kind == Token::Control && t.text == QLatin1String("endrow")) {
                pos = at;
                break;
            }
            if (t.kind == Token::Text && t.text.trimmed().isEmpty()) {
                pos = at;
                continue;
            }
            break;
        }
        return r;
    }

    // The runs of a cell's layout text.
    QVector<Run> cellRuns(const QString& cell, Style style) const
    {
        // The style is a copy, so changes to it end with the cell. Only \f, \b and \fs count here,
        // and \fs without a size keeps the present one, while in running text it goes back to 20.
        QVector<Run> runs;
        int pos = 0;
        Token t;
        while (nextToken(cell, pos, t)) {
            if (t.kind == Token::Text)
                runs.append({t.text, style});
            else if (t.kind == Token::Control) {
                const int n = t.param.toInt();
                if (t.text == QLatin1String("f"))
                    style.font = n;
                else if (t.text == QLatin1String("b"))
                    style.bold = t.param.isEmpty() || n != 0;
                else if (t.text == QLatin1String("fs"))
                    style.size = n > 0 ? n : style.size;
            }
        }
        return runs;
    }

    void table(const QString& text, int& pos, State& st)
    {
        const QVector<Column> columns = parseColumns(readGroup(text, pos));
        const QStringList params = readGroup(text, pos).split(QLatin1Char(','));
        // Row height and padding come in points, the indent in millimetres: 12 points are 12 *
        // 25.4 / 72 = 4.23 mm. A missing parameter counts as 0.
        const double rowHeight = params.value(0).toDouble() * 25.4 / 72.0;
        const double indent = params.value(1).toDouble();
        const int grid = params.value(2).toInt();
        const double padding = params.value(3).toDouble() * 25.4 / 72.0;
        Q_UNUSED(columns);
        // The rows are collected before any is drawn, because a page break has to know the header
        // rows.
        QVector<RowData> header, rows;
        Token t;
        while (true) {
            int at = pos;
            if (!nextToken(text, at, t))
                break;
            if (t.kind == Token::Control && t.text == QLatin1String("thead")) {
                pos = at;
                int rowAt = pos;
                if (nextToken(text, rowAt, t) && t.text == QLatin1String("row")) {
                    pos = rowAt;
                    header << readRow(text, pos);
                }
                continue;
            }
            if (t.kind == Token::Control && t.text == QLatin1String("row")) {
                pos = at;
                rows << readRow(text, pos);
                continue;
            }
            if (t.kind == Token::Control && t.text == QLatin1String("endtable")) {
                pos = at;
                break;
            }
            if (t.kind == Token::Text && t.text.trimmed().isEmpty()) {
                pos = at;
                continue;
            }
            break;
        }
        // std::function lets the lambda call itself for the repeated header rows. The flag ends
        // that recursion, as a header row does not repeat the headers.
        std::function<void(const RowData&, bool)> drawRow = [&](const RowData& r, bool isHeader) {
            Style base = st.style;
            base.bold = r.weight != 0;
            // Row height: the tallest cell with its text wrapped. A left
            // aligned text runs on over the empty cells that follow it.
            double height = rowHeight;
            QVector<QVector<Run>> cellRunsList;
            for (int i = 0; i < r.cells.size(); ++i)
                cellRunsList << cellRuns(r.cells.at(i), base);
            // With columns "L40,L30,R25" and an empty second cell the first cell spans 70 mm. The
            // right-aligned column ends the span even when it is empty.
            QVector<double> spans;
            for (int i = 0; i < r.cols.size(); ++i) {
                double w = r.cols.at(i).width;
                if (!r.cols.at(i).right)
                    for (int k = i + 1; k < r.cols.size() && cellRunsList.value(k).isEmpty() && !r.cols.at(k).right; ++k)
                        w += r.cols.at(k).width;
                spans << w;
            }
            for (int i = 0; i < r.cells.size(); ++i) {
                const QVector<Run>& runs = cellRunsList.at(i);
                if (m_plain || runs.isEmpty())
                    continue;
                const double w = qMax(0.5, spans.value(i, r.cols.value(i).width) - 2 * padding);
                QString joined;
                for (const Run& run : runs)
                    joined += shown(run.text, run.style);
                // The whole cell is measured in the font of its first run. The height of 1e6
                // leaves room for any wrapping, and the 0.5 mm limit above keeps the box from
                // vanishing when the padding uses up the column.
                const QFontMetricsF fm(fontOf(runs.first().style), m_device);
                const QRectF box = fm.boundingRect(QRectF(0, 0, mmX(w), 1e6), Qt::TextWordWrap, joined);
                height = qMax(height, box.height() / mmY(1.0) + 2 * padding);
            }
            if (m_plain) {
                QStringList texts;
                for (const QVector<Run>& runs : qAsConst(cellRunsList)) {
                    QString s;
                    for (const Run& run : runs)
                        s += shown(run.text, run.style);
                    texts << s;
                }
                m_out += texts.join(QLatin1Char('\t')) + QLatin1Char('\n');
                return;
            }
            // The same test as in ensureSpace, but here the header rows have to go in before the
            // row that caused the break.
            if (m_y + height > m_pageHeight - 10.0 && m_y > m_headerBottom + 0.01) {
                startPage(true);
                // The table's header rows head every page it continues on.
                if (!isHeader)
                    for (const RowData& h : qAsConst(header))
                        drawRow(h, true);
            }
            const double x0 = m_left + indent;
            double width = 0;
            for (const Column& c : r.cols)
                width += c.width;
            if (m_painter) {
                const QRectF rowRect(mmX(x0), mmY(m_y), mmX(width), mmY(height));
                if (r.background.isValid())
                    m_painter->fillRect(rowRect, r.background);
                QPen pen(QColor(120, 120, 120));
                pen.setWidthF(mmX(0.15));
                m_painter->setPen(pen);
                if (r.frame == 2)
                    m_painter->drawRect(rowRect);
                else if (r.frame == 1 || grid)
                    m_painter->drawLine(rowRect.topLeft(), rowRect.topRight());
                if (grid)
                    m_painter->drawLine(rowRect.bottomLeft(), rowRect.bottomRight());
                // cx moves by the column's own width and not by its span, so a text that runs on
                // over empty cells does not shift the columns after it.
                double cx = x0;
                for (int i = 0; i < r.cols.size(); ++i) {
                    const Column& c = r.cols.at(i);
                    const QVector<Run> runs = cellRunsList.value(i);
                    const QRectF cell(mmX(cx + padding), mmY(m_y + padding), mmX(qMax(0.5, spans.value(i) - 2 * padding)),
                                      mmY(height - 2 * padding));
                    m_painter->setPen(r.color.isValid() ? r.color : QColor(Qt::black));
                    // A single run can wrap inside its box; several are placed one after another
                    // on one line, each in its own font. In a right-aligned column at 60, 25 wide,
                    // with padding 1, a text of 10 begins at 60 + 25 - 1 - 10 = 74.
                    if (runs.size() == 1) {
                        m_painter->setFont(fontOf(runs.first().style));
                        m_painter->drawText(cell, (c.right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop | Qt::TextWordWrap,
                                            shown(withPage(runs.first().text), runs.first().style));
                    } else if (!runs.isEmpty()) {
                        double total = 0;
                        for (const Run& run : runs)
                            total += widthMm(shown(run.text, run.style), run.style);
                        double rx = c.right ? cx + c.width - padding - total : cx + padding;
                        for (const Run& run : runs) {
                            const QString s = shown(withPage(run.text), run.style);
                            const QFont f = fontOf(run.style);
                            m_painter->setFont(f);
                            m_painter->drawText(QPointF(mmX(rx), mmY(m_y + padding) + QFontMetricsF(f, m_device).ascent()), s);
                            rx += widthMm(s, run.style);
                        }
                    }
                    cx += c.width;
                }
            }
            // Moves on even without a painter, so that counting and drawing break pages alike. A
            // space of 6 points adds 2.12 mm.
            m_y += height + r.space * 25.4 / 72.0;
        };
        for (const RowData& h : qAsConst(header))
            drawRow(h, true);
        for (const RowData& r : qAsConst(rows))
            drawRow(r, false);
    }

    QPagedPaintDevice* m_device;
    bool m_draw;
    bool m_plain = false;
    std::unique_ptr<QPainter> m_painter;
    QString m_header, m_body, m_out;
    State m_bodyState;
    // plain does not work these out, yet flush measures widths there too and divides by m_pxPerMm,
    // so that one must not start as 0.
    double m_pxPerMm = 1, m_pageWidth = 210, m_pageHeight = 297, m_left = 20, m_y = 0, m_headerBottom = 0;
    int m_page = 0;
};

QString num(int n)
{
    return QString::number(n);
}

} // namespace

// ---------------------------------------------------------------- zPrintString

void zPrintString::doctitle(const QString& title, int kind)
{
    Q_UNUSED(kind);
    m_title = title;
}

// The text is taken as markup: literal text goes through escape first, or its braces and
// backslashes would be read as control characters.
zPrintString& zPrintString::operator+=(const QString& text)
{
    m_text += text;
    return *this;
}

// The added text goes on with the style and tab stops this one ends with, unless it begins with
// resetPar. The other string's title is not taken over.
zPrintString& zPrintString::operator+=(const zPrintString& other)
{
    m_text += other.m_text;
    return *this;
}

// The words written here end in a blank, which nextToken swallows; without it a letter or digit
// that follows would be read as part of the word.
void zPrintString::resetPar() { m_text += QStringLiteral("\\pard "); }
void zPrintString::setTab(int pos, int align) { m_text += QStringLiteral("\\tx%1,%2 ").arg(pos).arg(align); }
void zPrintString::setFont(int size, int font) { m_text += QStringLiteral("\\fs%1 \\f%2 ").arg(size).arg(font); }
void zPrintString::bold(bool on) { m_text += on ? QStringLiteral("\\b ") : QStringLiteral("\\b0 "); }
void zPrintString::tab(int n) { m_text += QStringLiteral("\\tab%1 ").arg(n); }

void zPrintString::lf(int n)
{
    for (int i = 0; i < n; ++i)
        m_text += QStringLiteral("\\lf ");
}

// The renderer takes the thickness from endline. After setTab(170, 1), the calls starthline,
// tab(1) and endline on an empty line draw a rule from 0 to 170 mm.
void zPrintString::starthline(int weight) { m_text += QStringLiteral("\\hl%1 ").arg(weight); }

void zPrintString::endline(int weight, QPoint end)
{
    Q_UNUSED(end); // the line ends where the string stands
    m_text += QStringLiteral("\\hle%1 ").arg(weight);
}

// "a{b" becomes "a\{b", which nextToken hands back as text. "%pgn" passes unchanged and still
// turns into the page number.
QString zPrintString::escape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Answers the number of pages, 0 without a device.
int zPrintString::render(QPagedPaintDevice* device) const
{
    if (!device)
        return 0;
    return Renderer(device, true).run(m_text);
}

// Lays the text out on an A4 writer without drawing. The count holds for that page; a device with
// another size or margins may break elsewhere.
int zPrintString::pageCount() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    return Renderer(&writer, false).run(m_text);
}

// A writer is needed although no page results, since flush measures the runs with the device's
// metrics even for plain text.
QString zPrintString::plainText() const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    return Renderer(&writer, false).plain(m_text);
}

// ---------------------------------------------------------------- rows and tables

psRow::psRow(const QString& columns, const QColor& background, int frame, int weight, const QColor& textColor, int space)
    : m_columns(columns), m_background(background), m_frame(frame), m_weight(weight), m_textColor(textColor), m_space(space)
{
}

// A cell is markup too: an unescaped closing brace in it would end the cell early. Cells meet
// their columns by order alone.
psRow& psRow::operator<<(const QString& cell)
{
    m_cells << cell;
    return *this;
}

QString psRow::toPrintString() const
{
    // This form of arg takes strings only, hence num. It puts the values in at one go, so a "%2"
    // inside one of them is not replaced.
    QString out = QStringLiteral("\\row{%1}{%2}{%3}{%4}{%5}{%6}")
                      .arg(m_columns, colorText(m_background), num(m_frame), num(m_weight), colorText(m_textColor), num(m_space));
    for (const QString& c : m_cells)
        out += QStringLiteral("\\cell{") + c + QLatin1Char('}');
    return out + QStringLiteral("\\endrow ");
}

// Row height and padding are in points, the indent in millimetres. The row height is a minimum: a
// row grows with its wrapped text.
psTable::psTable(const QString& columns, int rowHeight, int indent, int grid, int padding)
    : m_columns(columns), m_rowHeight(rowHeight), m_indent(indent), m_grid(grid), m_padding(padding)
{
}

void psTable::appendHeader(const psRow& row) { m_header << row; }
void psTable::append(const psRow& row) { m_rows << row; }

// Header rows are written first, whatever the order of the append calls. \thead stands directly
// before its \row, because the renderer looks for the row there.
void psTable::toPrintString(zPrintString& target) const
{
    QString out = QStringLiteral("\\table{%1}{%2,%3,%4,%5}").arg(m_columns, num(m_rowHeight), num(m_indent), num(m_grid), num(m_padding));
    for (const psRow& r : m_header)
        out += QStringLiteral("\\thead ") + r.toPrintString();
    for (const psRow& r : m_rows)
        out += r.toPrintString();
    out += QStringLiteral("\\endtable ");
    target += out;
}
