#pragma once
// Step 4 of the assessment check: the objection as a preview on the left
// and, on the right, the options of the way of sending chosen in step 3
// (ELSTER certificate, printer, e-mail, or log-in, identification and
// consent for the sending service). The forward and finish buttons carry
// the action; pressing them sends, prints or mails the objection. The
// tax office's block and the sending are objects of their own that the
// step uses.
#include "bescheidpruefungstepeinspruchfinanzamt.h"
#include "bescheidpruefungstepeinspruchversand.h"

#include <platform/gui/wizard.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QList>
#include <QPointer>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QPrinter;
class QScrollArea;
class QSplitter;
class QTextBrowser;
class QTextDocument;
class QVBoxLayout;

namespace KLT {

class BescheidpruefungWizardData;
class DocumentViewer;
class ZoomSlider;

class BescheidpruefungStepEinspruch : public WizardDialogInterface
{
    Q_OBJECT
public:
    BescheidpruefungStepEinspruch(QWidget* parent, Wizard* wizard, const QString& name);
    ~BescheidpruefungStepEinspruch() override;

    void showStep() override;
    bool checkInput(WizardStepDirections direction) override;
    void leaveStep() override;

    // The program's own PDF printer, listed beside the system's printers.
    static QString pdfDruckerName() { return QStringLiteral("QUON PDF Drucker"); }
    // The letter for ways 2 and 3 (plain letterhead for the e-mail).
    QTextDocument* createEinspruchDocument(bool& forMail);

    // The tax office's block and the sending of this step.
    BescheidpruefungEinspruchFinanzamt* finanzamt() const { return m_finanzamt; }
    BescheidpruefungEinspruchVersand* versand() const { return m_versand; }
    // The files the preview shows and the copy for the user's files offers.
    QList<kltElsterPDFPrintItem> printItems() const { return m_versand->files(); }
    void setPrintItems(const QList<kltElsterPDFPrintItem>& items) { m_versand->files() = items; }
    int versandart() const { return m_versandart; }
    QWidget* optionsWidget() const { return m_rightcontent; }
    QComboBox* printerBox() const { return m_printerBox; }
    QComboBox* mailTypeBox() const { return m_mailTypeBox; }
    QComboBox* certificateBox() const { return m_versand->widgets().certificateBox; }
    QCheckBox* consentBox() const { return m_versand->widgets().consentBox; }
    QLabel* identifyDescription() const { return m_versand->widgets().identifyDescription; }
    QPushButton* identifyButton() const { return m_versand->widgets().identifyButton; }
    QPushButton* recheckLink() const { return m_versand->widgets().recheckLink; }
    QLabel* identifyTitle() const { return m_versand->widgets().identifyTitle; }
    QLabel* consentTitle() const { return m_versand->widgets().consentTitle; }
    QLabel* consentText() const { return m_versand->widgets().consentText; }
    QTextBrowser* previewPage() const { return m_page; }
    // The text of the data set's pages the preview draws (empty for a letter).
    const QString& previewText() const { return m_previewText; }
    // The objection letter filled from the case and the assessment (HTML)
    // and its PDF; false with the reason logged when the file cannot be written.
    QString letterHtml() const;
    bool writeLetterPdf(const QString& path) const;
    QPushButton* letterPdfButton() const { return m_letterPdfButton; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void progressBarStart(QString title, int min, int max, bool darken, bool showIt);
    void progressBarStep();
    void progressBarStop();

public slots:
    void afterShow() override;

private slots:
    void onDruckereigenschaftenClicked();
    void onShowPropertiesClicked();
    void saveLetterPdf();

private:
    BescheidpruefungWizardData* data() const;
    void createLayout();
    QWidget* createOptionsWidget();
    void updateOptionsWidget();
    bool createElsterPreview();
    void updateTestversandBlock();
    QPrinter* selectedPrinter();
    // Prints the letter onto the printer with the letter's margins; the
    // printer's own margins come back afterwards.
    static void printLetter(QTextDocument* letter, QPrinter& printer);
    // The letter of the ways of letter and e-mail composed anew, with its
    // preview file printed through the private PDF printer.
    void rebuildLetter();
    void showPreview();
    void forgetOptionWidgets();
    void fitOptionsColumn();

    BescheidpruefungEinspruchFinanzamt* m_finanzamt = nullptr;
    BescheidpruefungEinspruchVersand* m_versand = nullptr;
    QPushButton* m_letterPdfButton = nullptr;
    int m_versandart = 0;
    DocumentViewer* m_viewer = nullptr;
    QTextBrowser* m_page = nullptr;
    QString m_previewText;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_optionsLayout = nullptr;
    QWidget* m_rightcontent = nullptr;
    QComboBox* m_printerBox = nullptr;
    QSplitter* m_splitter = nullptr;
    QTextDocument* m_letter = nullptr;
    WizardNavigationButtonTexts m_saved;
    ZoomSlider* m_zoom = nullptr;
    QComboBox* m_mailTypeBox = nullptr;
    QComboBox* m_certificateBox = nullptr;
    QPrinter* m_printer = nullptr;
    QString m_printerName;  // the printer box's entry m_printer was made for
    QList<QPointer<QWidget>> m_testversandWidgets;
};

} // namespace KLT
