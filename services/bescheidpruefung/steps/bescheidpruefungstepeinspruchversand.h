#pragma once
// The objection step's sending: the ELSTER certificate, the sending
// service's log-in, identification and consent, the checks before sending,
// and the sending, mailing and keeping of the objection with its files.
// The step lays the options out; the widgets of the sending are this
// object's to fill, follow and read.
#include <platform/elster/elstersignaturelist.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class kxCloudLoginWidget;

namespace KLT {

// A file of the preview or of a sending: path and title.
using kltElsterPDFPrintItem = QPair<QString, QString>;

class BescheidpruefungEinspruchVersand : public QObject
{
    Q_OBJECT
public:
    // The widgets of the ways ELSTER and sending service; null where the
    // way chosen has none.
    struct Widgets {
        QComboBox* certificateBox = nullptr;
        QPointer<kxCloudLoginWidget> login;
        QLabel* loginTitle = nullptr;
        QLabel* identifyTitle = nullptr;
        QLabel* identifyDescription = nullptr;
        QPushButton* identifyButton = nullptr;
        QPushButton* recheckLink = nullptr;
        QLabel* consentTitle = nullptr;
        QCheckBox* consentBox = nullptr;
        QLabel* consentText = nullptr;
    };

    // Messages and dialogs open over page; data gives the assessment
    // check's data, way the way of sending the page shows.
    BescheidpruefungEinspruchVersand(QWidget* page, std::function<BescheidpruefungWizardData*()> data,
                                     std::function<int()> way);

    Widgets& widgets() { return m_widgets; }
    // The options were laid out anew: the former widgets are gone.
    void forgetWidgets();
    // The files the preview shows, the sending leaves and the copy for the
    // user's files offers.
    QList<kltElsterPDFPrintItem>& files() { return m_files; }

    // The certificates of the certificate box, the chosen one current.
    void fillSignatureList();
    // The identification status of the sending service as the page reads it
    // (0 none, 2 pending, 3 completed, 5 failed) from the service's answer.
    static int postidentStatus(int serviceStatus);

    // Whether the way of the sending service may send now (logged in,
    // identified, consent given); says why not.
    bool checkNecessary();
    // Sends the objection through ELSTER or the sending service; its files
    // are then those of the sending.
    bool send(int versandart);
    // The e-mail to the office through the mail program (mode 2) or as
    // parts to copy (mode 3); false when it was not made.
    bool mail(const QString& address, const QString& subject, const QString& body, int mode);
    // The objection's files kept with the case as a filing record.
    void keepInCase();
    // The success message of an objection made (printed, mails to copy)
    // and of one sent; a copy for the user's own files as often as asked.
    void erfolgErstellt();
    void erfolgVersendet();

public slots:
    void savePDFFile();
    void checkWidgetStates();
    void updateIdentificationDescription();
    void processIdentification();
    void postCheckIdentification();
    void onCloudLoggedIn();
    void onCloudLoggedOut();
    void onPermissionStateChanged(int p_newState);
    void onSignatureSelectionChanged(int p_index);
    void onAddSignatureClicked();

private:
    void erfolg(const QString& title, const QString& text);
    static QString certificateText(const kltElsterCertificateInfoItem& item);
    void saveSignatureSelection(const QString& index);
    int identityStatus(bool* completed) const;
    void checkIdentificationState();
    void updateIdentificationState();

    QWidget* m_page;
    std::function<BescheidpruefungWizardData*()> m_data;
    std::function<int()> m_way;
    Widgets m_widgets;
    QList<kltElsterPDFPrintItem> m_files;
    ElsterSignatureList m_signatureList;
};

} // namespace KLT
