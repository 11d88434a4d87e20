#pragma once
// One deviation of the assessment as a one-part accordion: the header shows
// the line's text, the tax office's and the program's value, the
// difference and the status icon; the content explains possible reasons,
// leads to the tax office's comments and the input forms, and marks the
// point for an objection through the objection dialog. The read flag and
// the objection mark live in the variable's check record of the case's
// assessment table; every operation looks the record up afresh.
#include <platform/widgets/accordion.h>
#include <platform/widgets/accordionheader.h>

#include <QColor>
#include <QFrame>
#include <QPoint>
#include <QString>

class TBescheidWerte;

namespace KLT {

class AccordionPart;
class BescheidpruefungWizardData;
class OverviewButton;

class BescheidpruefungPruefAccordionHeader : public AccordionSimpleHeader
{
    Q_OBJECT
public:
    explicit BescheidpruefungPruefAccordionHeader(AccordionPart* part, QWidget* parent = nullptr);
};

class BescheidpruefungPruefAccordionContent : public QFrame
{
    Q_OBJECT
public:
    BescheidpruefungPruefAccordionContent(const QString& variable, BescheidpruefungWizardData* data,
                                          const QString& title, QWidget* parent);
    ~BescheidpruefungPruefAccordionContent() override;

    QString dialogSchluessel() const { return m_dialogKey; }
    QString begruendung() const { return m_begruendung; }
    QString schlagwort() const { return m_schlagwort; }
    OverviewButton* einspruchButton() const { return m_einspruchButton; }
    OverviewButton* eingabemaskeButton() const { return m_eingabeButton; }
    // The frame's colour now (the background colour unless it flashes).
    QColor currentFrameColor() const;
    bool isAnimating() const { return m_flashing; }

    // The record of the variable, null without table or variable (reported
    // when the table lacks it and `report` is set).
    TBescheidWerte* werte(bool report) const;

signals:
    void einspruchChanged();

public slots:
    void showFrameAnimation();
    void showFinanzamtKommentare();
    void openDialog();
    void onDialogEinsprungActionClicked();
    void showContextMenu(QPoint pos);
    void doEinspruch();
    void updateEinspruchButtonText();
    void linkActivated(const QString& link);
    void doAnimation();

private:
    void openPath(const QString& path);
    void updateStyle();

    QString m_variable;
    QString m_dialogKey;
    QString m_begruendung;
    QString m_schlagwort;
    BescheidpruefungWizardData* m_data;
    OverviewButton* m_einspruchButton = nullptr;
    OverviewButton* m_eingabeButton = nullptr;
    int m_step = 8;
    bool m_flashing = false;
    QColor m_frameColor;
};

class BescheidpruefungPruefAccordion : public Accordion
{
    Q_OBJECT
public:
    BescheidpruefungPruefAccordion(const QString& variable, BescheidpruefungWizardData* data, const QString& title,
                                   const QString& finanzamt, const QString& programm, const QString& differenz,
                                   const QString& statusCell, int einspruch, bool gelesen, QWidget* parent = nullptr);
    ~BescheidpruefungPruefAccordion() override;

    static int valueColumnWidth() { return 100; }
    static int spacerColumnWidth() { return 5; }
    // The header's value table for the three formatted values and the status cell.
    static QString valueTable(const QString& finanzamt, const QString& programm, const QString& differenz,
                              const QString& statusCell);

    AccordionState state() const;
    QString getVariable() const { return m_variable; }
    QString getTitel() const { return m_title; }
    bool isEinspruchVorgemerkt() const;
    bool isAbweichend() const;
    bool isUngelesen() const;
    // Highlights the indicator while the read flag is clear; the flag.
    bool updateReadIndicator();

    AccordionPart* part() const { return m_part; }
    BescheidpruefungPruefAccordionHeader* header() const { return m_header; }
    BescheidpruefungPruefAccordionContent* content() const { return m_content; }

signals:
    void einspruchChanged();
    void stateChanged(bool open);

public slots:
    void setStateAnimated(KLT::AccordionState state);
    void showFrameAnimation();
    void markAsRead(KLT::AccordionState state);
    void toggleMarkAsRead();

private:
    AccordionPart* m_part;
    BescheidpruefungPruefAccordionHeader* m_header;
    BescheidpruefungPruefAccordionContent* m_content;
    QString m_variable;
    QString m_title;
    BescheidpruefungWizardData* m_data;
};

} // namespace KLT
