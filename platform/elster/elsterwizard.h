#pragma once
// The ELSTER submission wizard (check, certificate, send) and the batch
// wizard (check, put on the ELSTER stack), on the platform's step wizard.
#include "elstertaxcore.h"

#include <platform/gui/wizard.h>

#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTextBrowser;

namespace KLT {

class ElsterWizardData : public WizardStepsDataInterface
{
public:
    ElsterWizardData(const QString& name, BesitzerType besitzer);
    kltElsterJahressteuerData& data() { return *m_data; }
    BesitzerType getBesitzer() const { return m_besitzer; }
    void reset() override;
    bool gesendet = false;

private:
    BesitzerType m_besitzer;
    std::unique_ptr<kltElsterJahressteuerData> m_data;
};

// The check step: validates and lists the error lines; forward only
// without errors.
class ElsterPruefSchritt : public WizardDialogInterface
{
    Q_OBJECT
public:
    ElsterPruefSchritt(QWidget* parent, Wizard* wizard);
    void showStep() override;
    bool checkInput(WizardStepDirections direction) override;
    QTextBrowser* text() const { return m_text; }

private:
    QTextBrowser* m_text;
    bool m_ok = false;
};

class ElsterZertifikatSchritt : public WizardDialogInterface
{
    Q_OBJECT
public:
    ElsterZertifikatSchritt(QWidget* parent, Wizard* wizard);
    void showStep() override;
    bool checkInput(WizardStepDirections direction) override;
    QLineEdit* pfad() const { return m_pfad; }
    QCheckBox* ohneZertifikat() const { return m_ohne; }

private:
    QLineEdit* m_pfad;
    QCheckBox* m_ohne;
};

class ElsterabgabeWizard : public Wizard
{
    Q_OBJECT
public:
    ElsterabgabeWizard(const QString& name, BesitzerType besitzer, QWidget* parent = nullptr);
    ElsterWizardData* wizardData() const { return static_cast<ElsterWizardData*>(DataPointer()); }
    enum { StepPruefen = 1, StepZertifikat = 2 };
    ElsterZertifikatSchritt* zertifikatSchritt() const { return m_zert; }

signals:
    void wizardClosingSuccessfully();

private:
    ElsterZertifikatSchritt* m_zert;
};

class ElsterstapelWizard : public Wizard
{
    Q_OBJECT
public:
    ElsterstapelWizard(const QString& name, BesitzerType besitzer, QWidget* parent = nullptr);
    ElsterWizardData* wizardData() const { return static_cast<ElsterWizardData*>(DataPointer()); }
    enum { StepPruefen = 1 };

signals:
    void wizardClosingSuccessfully();
};

} // namespace KLT
