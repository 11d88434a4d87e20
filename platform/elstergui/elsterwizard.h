#pragma once
// The ELSTER submission wizard (check, certificate, send) and the batch
// wizard (check, put on the ELSTER stack), on the platform's step wizard.
#include <platform/elster/elstertaxcore.h>
#include <platform/elster/sendefortschritt.h>
#include <platform/gui/wizard.h>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTextBrowser;

namespace KLT {

// What the wizard files: the case's income-tax return of a person, or a
// return the caller built (a VAT advance return and its kin), checked for
// completeness by the caller's own check instead of the income-tax one.
class ElsterWizardData : public WizardStepsDataInterface
{
public:
    using Fehlend = std::function<QStringList()>;
    ElsterWizardData(const QString& name, BesitzerType besitzer);
    ElsterWizardData(const QString& name, std::unique_ptr<kltElsterTaxData> data, Fehlend fehlend);
    kltElsterTaxData& data() { return *m_data; }
    BesitzerType getBesitzer() const { return m_besitzer; }
    // What the office needs that the return lacks (German lines).
    QStringList fehlendeAngaben() const;
    // Whether the wizard files the case's income-tax return.
    bool isJahressteuer() const { return !m_eigene; }
    void reset() override;
    bool gesendet = false;

private:
    BesitzerType m_besitzer;
    std::unique_ptr<kltElsterTaxData> m_data;
    bool m_eigene = false;
    Fehlend m_fehlend;
};

// The check step: validates and lists the error lines; forward only
// without errors.
class ElsterPruefSchritt : public WizardDialogInterface
{
    Q_OBJECT
public:
    ElsterPruefSchritt(QWidget* parent, Wizard* wizard);
    void showStep() override;
    void afterShow() override;
    bool checkInput(WizardStepDirections direction) override;
    QTextBrowser* text() const { return m_text; }

private:
    QTextBrowser* m_text;
    bool m_ok = false;
    QStringList m_beiseite;  // typed values the computation leaves aside
};

// The certificate step: the tax office takes returns only signed, so the
// step leads to a certificate: the one chosen before (the certificate list
// of the ELSTER settings), a file chosen with the file dialog, or a test
// certificate the local tax office issues on request. The certificate a
// return went with is kept as the chosen one for the next send.
class ElsterZertifikatSchritt : public WizardDialogInterface
{
    Q_OBJECT
public:
    ElsterZertifikatSchritt(QWidget* parent, Wizard* wizard);
    void showStep() override;
    bool checkInput(WizardStepDirections direction) override;
    QLineEdit* pfad() const { return m_pfad; }
    QPushButton* waehlenButton() const { return m_waehlen; }
    // Shown only when the program runs the local tax office itself.
    QPushButton* testzertifikatButton() const { return m_test; }
    // Asks the holder and a new PIN, has the local office issue a test
    // certificate and chooses it; false (with a message) when none came.
    bool testzertifikatAnfordern();

private:
    void waehlen();
    QLineEdit* m_pfad;
    QPushButton* m_waehlen;
    QPushButton* m_test;
    QLabel* m_hinweis;
};

class ElsterabgabeWizard : public Wizard
{
    Q_OBJECT
public:
    ElsterabgabeWizard(const QString& name, BesitzerType besitzer, QWidget* parent = nullptr);
    // Files the given return: its values are shown in the check step.
    ElsterabgabeWizard(const QString& name, const QString& title, std::unique_ptr<kltElsterTaxData> data,
                       ElsterWizardData::Fehlend fehlend, QWidget* parent = nullptr);
    ElsterWizardData* wizardData() const { return static_cast<ElsterWizardData*>(DataPointer()); }
    enum { StepPruefen = 1, StepZertifikat = 2 };
    ElsterZertifikatSchritt* zertifikatSchritt() const { return m_zert; }

signals:
    void wizardClosingSuccessfully();

private:
    void build(const QString& title, ElsterWizardData* data);
    ElsterZertifikatSchritt* m_zert = nullptr;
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
