#pragma once
// The certificate-retrieval assistant: the person and certificate (its PIN
// asked on the way), the certificates the tax office holds for the person,
// and the takeover of the chosen ones into the case. Kinds 0 and 1 list
// every certificate retrieved, kinds 2 and 3 (the automatic retrieval) only
// those the case does not hold yet.
#include <platform/elster/belegabruf.h>
#include <platform/gui/wizard.h>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

class kltBelegabrufDaten : public KLT::WizardStepsDataInterface
{
public:
    explicit kltBelegabrufDaten(int kind) : WizardStepsDataInterface(QStringLiteral("kltBelegabruf")), kind(kind) {}
    void reset() override
    {
        abgerufen.clear();
        uebernommen.clear();
    }
    int kind;
    QList<kltVaStDaten> abgerufen;
    QList<kltVaStDaten> uebernommen;
};

class kltBelegabrufZertifikatSchritt : public KLT::WizardDialogInterface
{
    Q_OBJECT
public:
    kltBelegabrufZertifikatSchritt(QWidget* parent, KLT::Wizard* wizard);
    void showStep() override;
    bool checkInput(KLT::WizardStepDirections direction) override;
    QComboBox* person() const { return m_person; }
    QLineEdit* pfad() const { return m_pfad; }

private:
    QComboBox* m_person;
    QLineEdit* m_pfad;
};

class kltBelegabrufAuswahlSchritt : public KLT::WizardDialogInterface
{
    Q_OBJECT
public:
    kltBelegabrufAuswahlSchritt(QWidget* parent, KLT::Wizard* wizard);
    void showStep() override;
    bool checkInput(KLT::WizardStepDirections direction) override;
    QListWidget* liste() const { return m_liste; }

private:
    QLabel* m_text;
    QListWidget* m_liste;
    QList<kltVaStDaten> m_angezeigt;
};

class kltBelegabrufAssistent : public KLT::Wizard
{
    Q_OBJECT
public:
    enum { StepZertifikat = 1, StepAuswahl = 2 };
    kltBelegabrufAssistent(QWidget* parent, int kind);
    kltBelegabrufDaten* daten() const { return static_cast<kltBelegabrufDaten*>(DataPointer()); }
    int kind() const { return daten()->kind; }
    kltBelegabrufZertifikatSchritt* zertifikatSchritt() const { return m_zert; }
    kltBelegabrufAuswahlSchritt* auswahlSchritt() const { return m_auswahl; }

    // Runs the assistant as a modal dialog; results receives the
    // certificates taken over, certificates all retrieved. Answers how many
    // were taken over.
    static int start(QWidget* parent, int kind, QList<kltVaStDaten>& results, QList<kltVaStDaten>& certificates,
                     void* reserved);
    // The certificates retrieved into the case, as a list.
    static void showAllBelege(QWidget* parent, const QList<kltVaStDaten>& belege);
    // The same with the hash of each certificate and whether the case's
    // records name it among the hashes given.
    static void showAllBelege(QWidget* parent, const QList<kltVaStDaten>& belege, const QStringList& hashes);

private:
    static void showBelege(QWidget* parent, const QList<kltVaStDaten>& belege, const QStringList* hashes);
    kltBelegabrufZertifikatSchritt* m_zert;
    kltBelegabrufAuswahlSchritt* m_auswahl;
};
