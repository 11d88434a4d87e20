#pragma once
// Step 1 of the assessment check: what the case holds of the assessment
// (date, objection deadline, result against the program's own result and
// the difference), beside a panel that says whether an electronic
// assessment is there. Forward only with an assessment.
#include <platform/core/eurotype.h>
#include <platform/gui/wizard.h>

class QLabel;
class QScrollArea;
class QSplitter;

namespace KLT {

class BescheidpruefungWizardData;

class BescheidpruefungStepBescheiddownload : public WizardDialogInterface
{
    Q_OBJECT
public:
    BescheidpruefungStepBescheiddownload(QWidget* parent, Wizard* wizard, const QString& name);

    void showStep() override;
    bool checkInput(WizardStepDirections direction) override;
    void leaveStep() override;

    QWidget* overview() const { return m_content; }
    QLabel* infoPanel() const { return m_info; }

    // The deadline line of a number of days left (hatFrist false: no line).
    static QString fristText(int tage, const QString& datum);
    // The difference row's kind text; the shown amount goes to betrag.
    static QString differenzText(const EuroType& differenz, EuroType* betrag);

public slots:
    void afterShow() override {}

private slots:
    void showWorkshop();
    void bescheidPruefen();
    void weitereHerunterladen();
    void einstellungenAnzeigen();
    void papierBescheidEingeben();
    void elsterBbescheideLoeschen();
    void bescheidImportieren();

private:
    BescheidpruefungWizardData* data() const;
    void build();
    QWidget* createContent();
    void rebuildContent();
    void keepAmountsVisible();
    QString infoText() const;

    QWidget* m_content = nullptr;
    QWidget* m_left = nullptr;
    QScrollArea* m_scroll = nullptr;
    QSplitter* m_splitter = nullptr;
    QLabel* m_info = nullptr;
};

} // namespace KLT
