#pragma once
// The base of the tacho page builders: the page model, the reader of the
// tacho definitions (XML documents the platform hands out by name) and the
// writer of the page XML that the overview page lays out.
#include <services/tacho/core/tacholine.h>

#include <QString>
#include <QVector>

namespace KLT {

class TachoData
{
public:
    TachoData() = default;
    virtual ~TachoData() = default;
    TachoData(const TachoData&) = delete;
    TachoData& operator=(const TachoData&) = delete;

    // Appends the records of the definition `name`; never clears `lines`.
    static void readDefinition(QVector<TachoLine>* lines, const QString& name);
    // Reads a definition document already at hand (the part readDefinition
    // does after asking the platform).
    static void readDefinitionText(QVector<TachoLine>* lines, const QByteArray& xml);

    // The page XML (the base writes none).
    virtual QString toXML();

    const QVector<TachoLine>& lines() const { return m_lines; }

protected:
    QVector<TachoLine> m_lines;
};

// Writes the page XML: one item per line, macros left for the overview page.
// Texts go into CDATA sections (split where they hold "]]>"), attribute
// values are escaped.
class TachoPageWriter
{
public:
    TachoPageWriter(const QString& title, int verticalSpacing);

    struct Attr {
        QString name;
        QString value;
    };
    // A label; `span` 0 writes no columnspan, an empty align none.
    void label(const QString& name, const QString& align, int row, int column, int span, const QString& text);
    void hairline(int row, int span);
    void separator(const QString& name, int row, const QString& size, int span);
    // Closes elements and page and hands the text back.
    QString finish();

    static QString cdata(const QString& text);
    static QString escapeAttribute(const QString& value);
    // The no-wrap span that keeps an amount on one line.
    static QString noWrap(const QString& text);

private:
    QString m_xml;
};

// "$SEMIBOLD_ON()" + text + "$SEMIBOLD_OFF()".
QString tachoBold(const QString& text);

} // namespace KLT
