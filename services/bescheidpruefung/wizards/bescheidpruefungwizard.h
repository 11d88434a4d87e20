#pragma once
// The window of the assessment check: four steps (overview, check, result,
// objection) over one BescheidpruefungWizardData, and the retrieval of a new
// assessment that comes before it.
#include <platform/gui/wizard.h>
#include <services/bescheidpruefung/steps/bescheidpruefungwizardids.h>

#include <QString>

namespace KLT {

class BescheidpruefungWizard : public Wizard
{
    Q_OBJECT
public:
    // The steps' ids and names, in their order.
    enum StepId {
        StepBescheiddownload = bescheidpruefung::StepBescheiddownload,
        StepBescheidpruefung = bescheidpruefung::StepBescheidpruefung,
        StepErgebnispruefung = bescheidpruefung::StepErgebnispruefung,
        StepEinspruch = bescheidpruefung::StepEinspruch
    };
    static QString stepName(int id);
    static QString stepTitle(int id);

    BescheidpruefungWizard(const QString& name, int besitzer, QWidget* parent);

    QString getHelpPath() const override { return QStringLiteral("tech/elster_herunterladensteuerbescheid.html"); }

signals:
    void shown();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};

} // namespace KLT

// Fetches a new assessment of the person (1 taxpayer, 2 spouse): by ELSTER
// when the case was filed that way, through the sending service when its
// return went there. True when a new assessment arrived; only then the
// recorded program value is cleared, so that the next check records it anew.
bool downloadSteuerbescheid(int besitzer);
