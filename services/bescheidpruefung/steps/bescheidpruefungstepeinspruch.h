#pragma once
// Step 4 of the assessment check: the objection as a preview on the left
// and, on the right, the options of the way of sending chosen in step 3
// (ELSTER certificate, printer, e-mail, or log-in, identification and
// consent for the sending service). The forward and finish buttons carry
// the action; pressing them sends, prints or mails the objection.
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <platform/elster/elstersignaturelist.h>
#include <platform/gui/wizard.h>

#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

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
class kxCloudLoginWidget;

namespace KLT {

class BescheidpruefungWizardData;
class DocumentViewer;
class ZoomSlider;

// A file of the preview or of a sending: path and title.
using kltElsterPDFPrintItem = QPair<QString, QString>;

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
    // "Straße, PLZ Ort" for the map service (empty parts left out).
    static QString adresseForBrowser(const QString& strasse, const QString& plz, const QString& ort);
    // The map service's route from start to ziel; without a start the
    // place ziel alone.
    static QUrl routeUrl(const QString& start, const QString& ziel);
    // Asks for the office's address and contact and keeps them with the
    // case (the block's link "anschrift"); false when cancelled.
    bool editFinanzamtAnschrift();
    // The tax office block of the letter way, every outside text escaped;
    // its link "route" opens the route from the person's address.
    // Without a name the block says so and offers to enter the office; a
    // known office's details can be changed from it.
    static QString finanzamtBlock(const BescheidpruefungWizardData::FinanzamtInfo& office);
    static QString finanzamtBlock(const QString& name, const QString& strasse, const QString& plz, const QString& ort,
                                  const QString& telefon, const QString& fax, const QString& email,
                                  const QString& internet);
    // Whether a link of the options may leave the program (http, https, mailto).
    static bool isAllowedLink(const QString& link);
    // The identification status of the sending service as the page reads it
    // (0 none, 2 pending, 3 completed, 5 failed) from the service's answer.
    static int postidentStatus(int serviceStatus);

    // The files the preview shows and the copy for the user's files offers.
    QList<kltElsterPDFPrintItem> printItems() const { return m_printItems; }
    void setPrintItems(const QList<kltElsterPDFPrintItem>& items) { m_printItems = items; }
    int versandart() const { return m_versandart; }
    QWidget* optionsWidget() const { return m_rightcontent; }
    QComboBox* printerBox() const { return m_printerBox; }
    QComboBox* mailTypeBox() const { return m_mailTypeBox; }
    QComboBox* certificateBox() const { return m_certificateBox; }
    QCheckBox* consentBox() const { return m_consentBox; }
    QLabel* identifyDescription() const { return m_identifydescription; }
    QPushButton* identifyButton() const { return m_identifyButton; }
    QPushButton* recheckLink() const { return m_recheckLink; }
    QLabel* identifyTitle() const { return m_identifyTitle; }
    QLabel* consentTitle() const { return m_consentTitle; }
    QLabel* consentText() const { return m_consentText; }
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

protected slots:
    void onPermissionStateChanged(int p_newState);
    void onCloudLoggedOut();
    void onCloudLoggedIn();
    void processIdentification();
    void postCheckIdentification();
    void checkWidgetStates();

private slots:
    void onAddSignatureClicked();
    void onSignatureSelectionChanged(int p_index);
    void onDruckereigenschaftenClicked();
    void onShowPropertiesClicked();
    void processLinks(const QString& link);
    void savePDFFile();
    void saveLetterPdf();
    void savePDFFileToAbgabedaten();
    void checkIdentificationState();
    void updateIdentificationState();
    void updateIdentificationDescription();
    void showIdentificationPostProcessMessage() {}
    bool checkNecessary();

private:
    BescheidpruefungWizardData* data() const;
    void createLayout();
    QWidget* createOptionsWidget();
    void updateOptionsWidget();
    bool createElsterPreview();
    void fillSignatureList();
    static QString certificateText(const kltElsterCertificateInfoItem& item);
    void saveSignatureSelection(const QString& index);
    void updateTestversandBlock();
    QPrinter* selectedPrinter();
    // Prints the letter onto the printer with the letter's margins; the
    // printer's own margins come back afterwards.
    static void printLetter(QTextDocument* letter, QPrinter& printer);
    // The letter of the ways of letter and e-mail composed anew, with its
    // preview file printed through the private PDF printer.
    void rebuildLetter();
    bool sendEinspruch(int versandart);
    void showPreview();
    void erfolg(const QString& title, const QString& text);
    void forgetOptionWidgets();
    void fitOptionsColumn();
    int identityStatus(bool* completed) const;

    QPointer<kxCloudLoginWidget> m_login;
    QCheckBox* m_consentBox = nullptr;
    QLabel* m_consentText = nullptr;
    QLabel* m_identifydescription = nullptr;
    QPushButton* m_identifyButton = nullptr;
    QLabel* m_loginTitle = nullptr;
    QLabel* m_identifyTitle = nullptr;
    QLabel* m_consentTitle = nullptr;
    QPushButton* m_recheckLink = nullptr;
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
    QList<kltElsterPDFPrintItem> m_printItems;
    WizardNavigationButtonTexts m_saved;
    ZoomSlider* m_zoom = nullptr;
    QComboBox* m_mailTypeBox = nullptr;
    QComboBox* m_certificateBox = nullptr;
    QPrinter* m_printer = nullptr;
    QString m_printerName;  // the printer box's entry m_printer was made for
    ElsterSignatureList m_signatureList;
    QList<QPointer<QWidget>> m_testversandWidgets;
};

} // namespace KLT
