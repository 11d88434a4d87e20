#pragma once
// Step 2 of the assessment check: the assessment beside the program's own
// computation. Equal results say so ("Alles anerkannt!"). Differing results
// show the comparison in four segments (relevant, unchecked, checked
// deviations, everything) under a segmented control; the user opens each
// deviation, marks it as read and marks points for an objection. The step
// keeps the data's objection and deviation lists and shows the objection
// step while points are marked.
#include "bescheidpruefungprogress.h"

#include <platform/gui/wizard.h>

class QSplitter;
class QVBoxLayout;
class QStackedWidget;

namespace KLT {

class BescheidpruefungInfocenter;
class BescheidpruefungPruefwidget;
class BescheidpruefungWizardData;
class SegmentedControl;

class BescheidpruefungStepBescheidpruefung : public WizardDialogInterface
{
    Q_OBJECT
public:
    // The segments in page order.
    enum Segment { SegmentRelevant = 0, SegmentUngeprueft = 1, SegmentGeprueft = 2, SegmentAlles = 3 };
    static int getSegmentID(int segment);

    BescheidpruefungStepBescheidpruefung(QWidget* parent, Wizard* wizard, const QString& name);

    void showStep() override;
    bool checkInput(WizardStepDirections direction) override;
    void leaveStep() override;

    SegmentedControl* segmentControl() const { return m_segments; }
    QStackedWidget* segmentPages() const { return m_pages; }
    // The comparison of a segment, null for agreeing results.
    BescheidpruefungPruefwidget* pruefwidget(int segment) const;
    // The hidden plain comparison of agreeing results.
    BescheidpruefungPruefwidget* plainComparison() const { return m_plain; }
    QSplitter* splitter() const { return m_splitter; }
    BescheidpruefungInfocenter* infocenter() const { return m_infocenter; }
    // The information column's text for differing or agreeing results.
    static QString infoText(bool differing);
    // What the step compares: the assessment's result, the program's at
    // filing and now; for a case changed since filing, that change and how
    // it can still be claimed.
    static QString vergleichText(const BescheidpruefungWizardData& data);

public slots:
    void afterShow() override;
    void checkSteps();
    // Prints the comparison shown (print preview).
    void printComparison();

protected slots:
    void showSegment(int segment);
    void showFinanzamtKommentare();
    void showVollstaendigenVergleich();
    void einspruchClickedFromDialog();
    void einspruchClicked(const QString& variable);

private:
    BescheidpruefungWizardData* data() const;
    void build();
    void buildAgreeing(QWidget* content);
    // The segment row and its separator go into above, over the pages and the
    // information column alike.
    void buildDiffering(QWidget* content, QVBoxLayout* above);
    // Stores the objection and deviation lists of "Alles" in the data and
    // answers how many relevant deviations are still unchecked.
    int collectLists();

    BescheidpruefungProgress m_progress;
    WizardNavigationButtonTexts m_saved;
    bool m_differing = true;
    QSplitter* m_splitter = nullptr;
    SegmentedControl* m_segments = nullptr;
    QStackedWidget* m_pages = nullptr;
    BescheidpruefungPruefwidget* m_plain = nullptr;
    BescheidpruefungInfocenter* m_infocenter = nullptr;
};

} // namespace KLT
