#pragma once
// Accordion of the widget kit: a column of parts, each a header that opens
// and closes a content widget below it.
#include <QFrame>
#include <QList>
#include <QMetaType>

class QVBoxLayout;

namespace KLT {

// State of an accordion part.
enum AccordionState { AccordionOpen = 0, AccordionClosed = 1 };

class AccordionPart;

class Accordion : public QFrame
{
    Q_OBJECT
public:
    explicit Accordion(QWidget* parent = nullptr);
    ~Accordion() override;

    // The look of the accordion; the name of the style ("Normal" for 0) is
    // the dynamic property "style" the style sheets select on.
    void setAccordionStyle(int style);
    int accordionStyle() const { return m_style; }
    static QString accordionStyleName(int style);

    // Takes the part into the accordion (it becomes the part's parent), at
    // the end or before the given index.
    void addAccordionPart(AccordionPart* part);
    void insertAccordionPart(int index, AccordionPart* part);
    // Takes the part out without deleting it.
    void removeAccordionPart(AccordionPart* part);
    QList<AccordionPart*> parts() const { return m_parts; }
    int count() const { return m_parts.size(); }

    // With exclusive on, opening a part closes the other open parts.
    void setExclusive(bool exclusive) { m_exclusive = exclusive; }
    bool isExclusive() const { return m_exclusive; }

signals:
    void partStateChanged(KLT::AccordionPart* part, KLT::AccordionState state);

private slots:
    void onPartStateChanged(KLT::AccordionState state);

private:
    QVBoxLayout* m_layout;
    QList<AccordionPart*> m_parts;
    int m_style = 0;
    bool m_exclusive = false;
};

} // namespace KLT

Q_DECLARE_METATYPE(KLT::AccordionState)
