#pragma once
// The comparison of the assessment with the program's computation, laid out
// by the definition "STEUERBESCHEIDPRUEFUNG": main titles with the column
// headings, title rows, title groups with their lines and sum rows, single
// lines. A line whose value deviates in a relevant way becomes a deviation
// part (BescheidpruefungPruefAccordion); every other line is a plain row,
// shown only in segment 3. The segments: 0 relevant deviations, 1 unread,
// 2 read, 3 everything.
//
// The definition's format, its conditions (parser expressions over the
// assessment table and "Mann0_Frau1") and condition groups are described in
// docs/formats.md, "Comparison definition".
#include <platform/gui/zprintstring.h>
#include <platform/widgets/label.h>

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;
class parseStruct;

namespace KLT {

class BescheidpruefungPruefAccordion;
class BescheidpruefungWizardData;

// What one row of the comparison prints (the report prints them in order).
enum class PrintLineKind {
    MainTitle = 0,      // text; tax office, program, difference hold the headings
    Title = 1,          // title row, or a top-level line of style "title"
    GroupTitle = 2,     // title of a title group (text only)
    GroupDeviation = 3, // deviation part inside a group
    GroupLine = 4,      // plain row inside a group
    GroupSum = 5,       // sum row: the group's sumtext and own values
    Deviation = 6,      // top-level deviation part
    Line = 7,           // top-level plain line
};

struct PrintLine {
    PrintLineKind kind = PrintLineKind::Line;
    QString variable; // for the two deviation kinds
    QString text;
    QString finanzamt;
    QString programm;
    QString differenz;
};

// Title of a title group: visible while one of its parts is.
class BescheidpruefungPruefwidgetTitlegroupTitle : public Label
{
    Q_OBJECT
public:
    explicit BescheidpruefungPruefwidgetTitlegroupTitle(QWidget* parent = nullptr);
    ~BescheidpruefungPruefwidgetTitlegroupTitle() override;
    void addAccordion(BescheidpruefungPruefAccordion* part);
    void updateVisibility();
    int accordionCount() const { return m_parts.size(); }

private:
    QList<BescheidpruefungPruefAccordion*> m_parts;
};

class BescheidpruefungPruefwidget : public QWidget
{
    Q_OBJECT
public:
    // The definition's name in the platform's store.
    static QString definitionName() { return QStringLiteral("STEUERBESCHEIDPRUEFUNG"); }

    BescheidpruefungPruefwidget(int segment, BescheidpruefungWizardData* data, bool overview, QWidget* parent = nullptr);
    ~BescheidpruefungPruefwidget() override;

    int getSegment() const { return m_segment; }
    bool isOverview() const { return m_overview; }
    // Re-applies the segment's read-flag filter after marks changed.
    void updateAccordions();

    // (variable, text) of the parts (and, for deviations, of plain rows of
    // deviating read variables) in the order of the view.
    QVector<QPair<QString, QString>> getEinspruchItems() const;
    QVector<QPair<QString, QString>> getAbweichungItems() const;
    QVector<QPair<QString, QString>> getUngepruefteItems() const;

    // What the comparison prints, one entry per row built, in order.
    const QVector<PrintLine>& printLines() const { return m_printLines; }
    // The report of the segment as the marks are now (print reads it anew).
    zPrintString createReport() const;
    // The segment's report title; empty for an unknown segment.
    static QString reportTitle(int segment);

    QWidget* contentWidget() const { return m_content; }
    QScrollArea* scrollArea() const { return m_scroll; }
    QList<BescheidpruefungPruefAccordion*> accordions() const;

    // -- the definition (members so the tests can reach each rule)
    bool readTextElem(const QDomElement& element, const QString& tag, QString& text, bool expandMacros);
    bool readAndCheckCondition(const QDomElement& element, bool& result);
    bool readAndCheckConditionGroup(const QDomElement& element, bool& result);
    void readConditionGroups(const QDomElement& conditionGroup);
    bool getLineValues(const QDomElement& element, QString& variable, QString& text, QString& finanzamt,
                       QString& programm, QString& differenz, QString& icon, bool& status, bool& keineRelevanz,
                       int& einspruch, bool& gelesen);
    const QHash<QString, bool>& conditionGroups() const { return m_conditionGroups; }
    parseStruct* parserContext() const { return m_parser; }

signals:
    void einspruchChanged();

public slots:
    void showAccordion(const QString& variable);
    // Opens the print preview of the report (not modal).
    void print();
    void closeOtherAccordions(bool open);

private:
    void readDefinition();
    void setUpParser();
    void createMainTitleGroup(const QDomElement& group, QWidget* parent, QVBoxLayout* layout);
    void createMainTitle(const QDomElement& line, QWidget* parent, QVBoxLayout* layout);
    void createTitle(const QDomElement& line, QWidget* parent, QVBoxLayout* layout);
    void createLine(const QDomElement& line, QWidget* parent, QVBoxLayout* layout);
    void createTitleGroup(const QDomElement& group, QWidget* parent, QVBoxLayout* layout);
    void defineConditionGroupsBelow(const QDomElement& container);
    BescheidpruefungPruefAccordion* createAccordion(const QString& variable, const QString& text,
                                                    const QString& finanzamt, const QString& programm,
                                                    const QString& differenz, const QString& icon, int einspruch,
                                                    bool gelesen, QWidget* parent);
    // Whether a line becomes an accordion part in this widget.
    bool isPart(bool abweichend, bool keineRelevanz) const;
    void applyInitialVisibility(BescheidpruefungPruefAccordion* part, bool gelesen) const;
    void setTestFlagTooltip(QWidget* widget, const QString& variable) const;
    Label* createPlainRow(const QString& variable, const QString& html, QWidget* parent);
    void assertion(int line, const QString& text) const;

    int m_segment;
    BescheidpruefungWizardData* m_data;
    bool m_overview;
    parseStruct* m_parser = nullptr;
    QWidget* m_content = nullptr;
    QScrollArea* m_scroll = nullptr;
    QVector<PrintLine> m_printLines;
    QHash<QString, bool> m_conditionGroups;
};

} // namespace KLT
