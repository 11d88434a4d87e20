#pragma once
// The print string: a report composed as text in the print layout language
// (control words after "\", see docs/formats.md, "Print strings"), with
// tables built from psTable and psRow, rendered page by page onto a paint
// device (a QPrinter for printing and PDF files, the print preview).
//
// Texts from outside (names, amounts, definition texts) are put in with
// zPrintString::escape so that a "\" or a brace in them stays text.
#include <QColor>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

class QPagedPaintDevice;
class QPainter;

class zPrintString
{
public:
    zPrintString() = default;

    // The document's title (print job, window); kind 1 the window title.
    void doctitle(const QString& title, int kind);
    QString docTitle() const { return m_title; }

    // Appends layout text as it stands (control words included).
    zPrintString& operator+=(const QString& text);
    zPrintString& operator+=(const zPrintString& other);

    // Tab stops, font and bold back to the defaults.
    void resetPar();
    // A tab stop at pos millimetres from the left margin; align 0 left, 1 right.
    void setTab(int pos, int align);
    // Font size in half points and font number (0 text, 4 marks).
    void setFont(int size, int font);
    void bold(bool on);
    // Moves to tab stop n (counted from 1).
    void tab(int n);
    // n line feeds.
    void lf(int n);
    // A horizontal line from here to where endline is written.
    void starthline(int weight);
    void endline(int weight, QPoint end);

    const QString& text() const { return m_text; }
    bool isEmpty() const { return m_text.isEmpty(); }

    // "\" and braces as text.
    static QString escape(const QString& text);

    // Renders onto the device; answers the number of pages (at least 1).
    int render(QPagedPaintDevice* device) const;
    // Counts the pages without drawing (a PDF-sized page).
    int pageCount() const;
    // The text of the string without its layout, one line per line feed
    // ("%pgn" as 1): for tests and logs.
    QString plainText() const;

private:
    QString m_title;
    QString m_text;
};

// One row of a print table. Cells are layout text.
class psRow
{
public:
    // columns: the table's columns; background (invalid: none);
    // frame 0 none, 1 line above, 2 framed header; weight 1 bold; textColor
    // (invalid: black); space: extra points after the row.
    psRow(const QString& columns, const QColor& background, int frame, int weight, const QColor& textColor, int space);
    psRow& operator<<(const QString& cell);

    QString toPrintString() const;
    const QStringList& cells() const { return m_cells; }

private:
    QString m_columns;
    QColor m_background;
    int m_frame;
    int m_weight;
    QColor m_textColor;
    int m_space;
    QStringList m_cells;
};

// A print table: header rows (repeated on every page the table continues
// on) and rows. columns: "L<width>" or "R<width>" in millimetres,
// separated by commas ("L1,L81,R27").
class psTable
{
public:
    // rowHeight: minimum row height in points; indent: millimetres from the
    // margin; grid: 1 thin lines between rows, 0 none; padding: points
    // inside each cell.
    psTable(const QString& columns, int rowHeight, int indent, int grid, int padding);
    void appendHeader(const psRow& row);
    void append(const psRow& row);
    bool isEmpty() const { return m_rows.isEmpty(); }
    int rowCount() const { return m_rows.size(); }
    // Appends the table to the print string.
    void toPrintString(zPrintString& target) const;

private:
    QString m_columns;
    int m_rowHeight, m_indent, m_grid, m_padding;
    QVector<psRow> m_header;
    QVector<psRow> m_rows;
};
