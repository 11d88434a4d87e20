/*
 * Builds labels, hairlines and spacers on one grid from a page description in XML. setPageXml
 * empties the grid, reads the title, then applies the layout settings and finally places the
 * elements in document order. Numbers, colours and displayed texts go through macro expansion
 * before use, while object names, types and alignments are taken literally. The widgets belong to
 * the page and live until clearPage deletes them at the next load.
 */
#include "kltoverviewpage.h"

#include <platform/expressions/parserreplace.h>

#include <QDomDocument>
#include <QDomElement>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QSpacerItem>

namespace KltServices {

namespace {

QString expand(const QString& text) { return kx_replaceMacroText(text, nullptr, nullptr); }

// Expansion comes before conversion, so an attribute may hold a macro that yields the number. Text
// that is not a whole number afterwards, such as "12px", gives the fallback; a negative number is
// passed on unchanged.
int intAttr(const QDomElement& e, const char* name, int fallback)
{
    bool ok = false;
    const int v = expand(e.attribute(QLatin1String(name))).trimmed().toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

KltOverviewPage::KltOverviewPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KltOverviewPage"));
    m_grid = new QGridLayout(this);
}

void KltOverviewPage::clearPage()
{
    // takeAt hands over the layout item but not its widget, so both are deleted here. Spacer items
    // have no widget, and a null item ends the loop.
    while (QLayoutItem* item = m_grid->takeAt(0)) {
        if (QWidget* w = item->widget())
            delete w;
        delete item;
    }
    // Stretches belong to the grid's columns, not to its items, so they outlive the removal above
    // and would otherwise shape the next page.
    for (int c = 0; c < m_grid->columnCount(); ++c)
        m_grid->setColumnStretch(c, 0);
}

bool KltOverviewPage::setPageXml(const QString& xml)
{
    clearPage();
    // Stored before parsing, so pageXml() returns the text handed in even when it is rejected; the
    // title is empty in that case.
    m_xml = xml;
    m_title.clear();
    QDomDocument doc;
    if (!doc.setContent(xml))
        return false;
    const QDomElement page = doc.firstChildElement(QStringLiteral("page"));
    if (page.isNull())
        return false;
    m_title = expand(page.firstChildElement(QStringLiteral("title")).text());
    const QDomElement layout = page.firstChildElement(QStringLiteral("layout"));
    // Sides are collected first and applied once after the loop, so a side not mentioned gets 0.
    // With only left 8 and top 4 given, the grid gets 8, 4, 0, 0.
    QMargins margins(0, 0, 0, 0);
    for (QDomElement e = layout.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const QString type = e.attribute(QStringLiteral("type"));
        if (e.tagName() == QLatin1String("spacing")) {
            if (type == QLatin1String("horizontal"))
                m_grid->setHorizontalSpacing(intAttr(e, "size", 0));
            else
                m_grid->setVerticalSpacing(intAttr(e, "size", 0));
        } else if (e.tagName() == QLatin1String("margin")) {
            const int size = intAttr(e, "size", 0);
            if (type == QLatin1String("top"))
                margins.setTop(size);
            else if (type == QLatin1String("left"))
                margins.setLeft(size);
            else if (type == QLatin1String("bottom"))
                margins.setBottom(size);
            else if (type == QLatin1String("right"))
                margins.setRight(size);
        } else if (e.tagName() == QLatin1String("colstretch")) {
            m_grid->setColumnStretch(intAttr(e, "column", 0), intAttr(e, "stretch", 0));
        }
    }
    m_grid->setContentsMargins(margins);
    const QDomElement elements = page.firstChildElement(QStringLiteral("elements"));
    for (QDomElement e = elements.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        const int row = intAttr(e, "row", 0);
        const int column = intAttr(e, "column", 0);
        const int span = intAttr(e, "columnspan", 1);
        const QString name = e.attribute(QStringLiteral("name"));
        if (e.tagName() == QLatin1String("label")) {
            auto* label = new QLabel(this);
            label->setObjectName(name);
            label->setTextFormat(Qt::RichText);
            label->setText(expand(e.firstChildElement(QStringLiteral("text")).text()));
            const Qt::Alignment align =
                e.attribute(QStringLiteral("align")) == QLatin1String("right") ? Qt::AlignRight : Qt::AlignLeft;
            // Texts of the stretching first column wrap, so the value columns keep their room.
            label->setWordWrap(column == 0 && span == 1 && !(align & Qt::AlignRight));
            m_grid->addWidget(label, row, column, 1, span, align | Qt::AlignVCenter);
        } else if (e.tagName() == QLatin1String("hairline")) {
            auto* line = new QFrame(this);
            line->setObjectName(name);
            line->setFrameShape(QFrame::NoFrame);
            // The height is at least one pixel: a weight of 0 or -3 still gives 1. The frame draws
            // no shape, so the background colour set below is what makes the line visible.
            line->setFixedHeight(qMax(1, intAttr(e, "weight", 1)));
            const QString color = expand(e.attribute(QStringLiteral("color")));
            line->setStyleSheet(QStringLiteral("background-color: %1;")
                                    .arg(color.isEmpty() ? QStringLiteral("#c8c8c8") : color));
            m_grid->addWidget(line, row, column, 1, span);
        } else if (e.tagName() == QLatin1String("separator")) {
            const int size = intAttr(e, "size", 10);
            m_grid->addItem(new QSpacerItem(1, size, QSizePolicy::Minimum, QSizePolicy::Fixed), row, column, 1, span);
        }
    }
    // Unknown tags are skipped without failing. A page lacking layout or elements also succeeds,
    // because the loops over a null element do not run.
    return true;
}

} // namespace KltServices
