#pragma once
// Step 2 of the assessment check: the assessment beside the program's own
// computation. Equal results say so; differing results list the points the
// case marks for an objection (collected from the assessment table), keep
// the data's objection and deviation lists and show the objection step
// while points are marked.
#include <platform/gui/wizard.h>

class QLabel;
class QVBoxLayout;

namespace KLT {

class BescheidpruefungWizardData;

class BescheidpruefungStepBescheidpruefung : public WizardDialogInterface
{
    Q_OBJECT
public:
    BescheidpruefungStepBescheidpruefung(QWidget* parent, Wizard* wizard, const QString& name);

    void showStep() override;
    bool checkInput(WizardStepDirections direction) override;
    void leaveStep() override;

    // The list of marked points as shown.
    QWidget* einspruchListe() const { return m_liste; }

public slots:
    void afterShow() override;
    void checkSteps();

private slots:
    void showFinanzamtKommentare();
    void showVollstaendigenVergleich();

private:
    BescheidpruefungWizardData* data() const;
    void build();
    void fillListe();

    WizardNavigationButtonTexts m_saved;
    bool m_differing = true;
    QWidget* m_liste = nullptr;
    QVBoxLayout* m_listeLayout = nullptr;
};

} // namespace KLT
