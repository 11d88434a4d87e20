#pragma once
// Step 3 of the assessment check: the result, the corrections made since
// filing, the points marked for an objection, the request for suspension
// of enforcement and the way the objection is to be lodged. Going forward
// warns of placeholders left in the reasons and, for the electronic ways,
// checks that the objection has a reasoning and passes the ELSTER check.
#include <platform/gui/wizard.h>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

namespace KLT {

class BescheidpruefungInfocenter;
class BescheidpruefungWizardData;

class BescheidpruefungStepErgebnispruefung : public WizardDialogInterface
{
    Q_OBJECT
public:
    BescheidpruefungStepErgebnispruefung(QWidget* parent, Wizard* wizard, const QString& name);

    void showStep() override;
    bool checkInput(WizardStepDirections direction) override;
    void leaveStep() override;

    QLabel* resultBox() const { return m_result; }
    QGroupBox* einspruchGroup() const { return m_einspruchGroup; }
    QGroupBox* versandGroup() const { return m_versandGroup; }
    QWidget* korrekturen() const { return m_korrekturen; }
    QRadioButton* sendedienstButton() const { return m_sendedienst; }
    QRadioButton* elsterButton() const { return m_elster; }
    QRadioButton* mailButton() const { return m_mail; }
    QRadioButton* briefButton() const { return m_brief; }
    QRadioButton* advJa() const { return m_advJa; }
    QPushButton* einspruchAnsehen() const { return m_ansehen; }
    BescheidpruefungInfocenter* infocenter() const { return m_info; }

    // The "Nichts geändert" text.
    static QString nichtsGeaendertText();

public slots:
    void afterShow() override {}
    // Opens the objection dialog on the composed letter; accepted edits go
    // into the case.
    void showEinspruch();
    void advToggled(bool on);
    void versandartToggled(bool);

protected:
    bool event(QEvent* event) override;

private:
    BescheidpruefungWizardData* data() const;
    void build();
    void refreshResult();
    void refreshEinsprueche();
    void refreshKorrekturen();

    QLabel* m_result = nullptr;
    BescheidpruefungInfocenter* m_info = nullptr;
    QGroupBox* m_einspruchGroup = nullptr;
    QWidget* m_einspruchListe = nullptr;
    QRadioButton* m_advJa = nullptr;
    QRadioButton* m_advNein = nullptr;
    QPushButton* m_ansehen = nullptr;
    QGroupBox* m_versandGroup = nullptr;
    QRadioButton* m_sendedienst = nullptr;
    QRadioButton* m_elster = nullptr;
    QRadioButton* m_mail = nullptr;
    QRadioButton* m_brief = nullptr;
    QWidget* m_korrekturenGroup = nullptr;
    QVBoxLayout* m_korrekturenLayout = nullptr;
    QWidget* m_korrekturen = nullptr;
};

} // namespace KLT
