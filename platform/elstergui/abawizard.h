#pragma once
// The submission of the return through the sending service: the check of
// the entries (as for ELSTER), then the account, its identification, the
// consent and the send. The service's status is kept in the wizard's data;
// a return the service took is recorded in the case's filings (kind
// VorgangSendedienst) and the sending account in the case's properties.
#include "elsterwizard.h"

#include <QTemporaryDir>

class QCheckBox;
class QLabel;
class QPushButton;

namespace KLT {

class ABAWizardData : public ElsterWizardData
{
public:
    ABAWizardData(const QString& name, BesitzerType besitzer);
    void reset() override;

    // The service's answer to the send (kltABATaxCore::SendStatus), -1 while
    // nothing was sent or the send failed.
    int status = -1;
    // The service's id of the sending; empty until it took the return.
    QString sendingId;
    // Where the return's PDF is written for the send.
    QTemporaryDir pdfFolder;
};

class ABAVersandSchritt : public WizardDialogInterface
{
    Q_OBJECT
public:
    ABAVersandSchritt(QWidget* parent, Wizard* wizard);
    void showStep() override;
    bool checkInput(WizardStepDirections direction) override;

    QLabel* kontoText() const { return m_konto; }
    QLabel* identText() const { return m_ident; }
    QPushButton* anmeldenButton() const { return m_anmelden; }
    QPushButton* identifizierenButton() const { return m_identifizieren; }
    QCheckBox* einverstanden() const { return m_einverstanden; }

public slots:
    // Login state and identification shown anew.
    void updateState();

private:
    bool send();

    QLabel* m_konto;
    QLabel* m_ident;
    QPushButton* m_anmelden;
    QPushButton* m_identifizieren;
    QCheckBox* m_einverstanden;
    int m_identStatus = -1;
};

class ABAWizard : public Wizard
{
    Q_OBJECT
public:
    ABAWizard(const QString& name, BesitzerType besitzer, QWidget* parent = nullptr);
    ABAWizardData* wizardData() const { return static_cast<ABAWizardData*>(DataPointer()); }
    enum { StepPruefen = 1, StepVersand = 2 };
    ABAVersandSchritt* versandSchritt() const { return m_versand; }
    QString getHelpPath() const override { return QStringLiteral("tech/sendedienst_abgabe.html"); }

signals:
    void wizardClosingSuccessfully();

private:
    ABAVersandSchritt* m_versand;
};

} // namespace KLT
