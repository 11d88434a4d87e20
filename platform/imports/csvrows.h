#pragma once
// The rows of a CSV text as German banks write them: ";" between fields; a
// field in double quotes may hold ";", line breaks and doubled quotes;
// blanks and tabs around a field outside its quotes are dropped. CR, LF and
// CR LF end a row, lines of nothing but blanks hold none; only line feeds
// count as lines. A quote inside a field without quotes, anything but
// blanks after a closing quote, or a quote left open ends the rows with an
// error naming its line.
#include <QString>
#include <QStringList>

namespace KLT {

class CsvRows
{
public:
    explicit CsvRows(const QString& text) : m_text(text) {}

    // The next row's fields and the line (from 1) it starts on; false at the
    // end or on an error (error() tells it).
    bool next(QStringList& fields, int& line);
    // German, with the line; empty while the rows are well formed.
    const QString& error() const { return m_error; }
    // The characters read so far, of size().
    int position() const { return m_at; }
    int size() const { return int(m_text.size()); }

private:
    bool failAt(int at, const QString& text);
    int lineAt(int at);

    const QString& m_text;
    int m_at = 0;
    // the line at m_counted (from 1), the line feeds after it not counted yet
    int m_counted = 0;
    int m_line = 1;
    QString m_error;
};

} // namespace KLT
