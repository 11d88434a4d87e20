#pragma once
// The cloud service's settings as the user may set them: the address and
// port of the service and a certificate authority to trust beside the
// system's. New settings are tried against the service (its "ping", over
// TLS with that authority) before they are kept; settings the service does
// not answer to are not kept, the former ones stay in use. Options, section
// "Cloud": "BaseUrl" ("https://<address>:<port>") and "CaFile" (a PEM file).
#include <QDialog>

class QLabel;
class QLineEdit;
class QSpinBox;

class kxCloudServerDlg : public QDialog
{
    Q_OBJECT
public:
    explicit kxCloudServerDlg(QWidget* parent = nullptr);

    QLineEdit* addressEdit() const { return m_address; }
    QSpinBox* portBox() const { return m_port; }
    QLineEdit* certificateEdit() const { return m_certificate; }
    QLabel* statusLabel() const { return m_status; }

    // Checks the entries, tries them against the service and keeps them when
    // it answered; false with the reason (German) in *error otherwise, and
    // the former settings in use again.
    bool apply(QString* error);

    // The address the entries make; invalid when they make none.
    static QUrl urlFor(const QString& address, int port);

private:
    void tryAndAccept();
    void chooseCertificate();

    QLineEdit* m_address;
    QSpinBox* m_port;
    QLineEdit* m_certificate;
    QLabel* m_status;
    bool m_locked = false;
};
