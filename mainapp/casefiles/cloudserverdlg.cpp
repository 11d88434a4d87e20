/*
 * Lets the user set the address, port and certificate file of the cloud service and keeps a new
 * address only after the service has answered under it. The constructor fills the fields from the
 * options in section "Cloud" and locks them while an account is signed in. The accept button runs
 * tryAndAccept, which leaves the work to apply and closes the dialog only on success. In apply the
 * order matters: check the input, put the values in for a trial, ask the service, then store them
 * or put the former ones back. Each change of the options is followed by reloadOptions on the
 * shared access manager.
 */
#include <mainapp/casefiles/cloudserverdlg.h>

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/interaction.h>
#include <platform/system/log.h>

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSslCertificate>
#include <QUrl>
#include <QVBoxLayout>

namespace {
const QString Section = QStringLiteral("Cloud");

QString option(const char* key)
{
    return kxOptionsGlobal::getOptionData(QLatin1String(key), Section).toQString();
}

void setOption(const char* key, const QString& value)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(value), QLatin1String(key), Section);
}
} // namespace

kxCloudServerDlg::kxCloudServerDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kxCloudServerDlg"));
    setWindowTitle(QStringLiteral("Cloud-Server"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Adresse und Zertifikat des Cloud-Dienstes. Neue Angaben werden erst "
                                            "übernommen, wenn der Dienst mit ihnen antwortet. Ohne Adresse nutzt "
                                            "das Programm den Onlinedienst auf diesem Rechner."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("adresse"));
    m_address->setPlaceholderText(QStringLiteral("leer: der Onlinedienst auf diesem Rechner"));
    m_port = new QSpinBox(this);
    m_port->setObjectName(QStringLiteral("port"));
    m_port->setRange(1, 65535);
    m_port->setValue(443);
    m_certificate = new QLineEdit(this);
    m_certificate->setObjectName(QStringLiteral("zertifikat"));
    m_certificate->setPlaceholderText(QStringLiteral("nur die Zertifikate des Systems"));
    auto* choose = new QPushButton(QStringLiteral("Durchsuchen…"), this);
    auto* certRow = new QHBoxLayout;
    certRow->addWidget(m_certificate, 1);
    certRow->addWidget(choose);
    form->addRow(QStringLiteral("Serveradresse:"), m_address);
    form->addRow(QStringLiteral("Port:"), m_port);
    form->addRow(QStringLiteral("Zertifizierungsstelle (PEM):"), certRow);
    layout->addLayout(form);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_status->setWordWrap(true);
    layout->addWidget(m_status);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Prüfen und übernehmen"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("uebernehmen"));
    buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    // Accepting goes through tryAndAccept and not straight to QDialog::accept, so a refused entry
    // leaves the dialog open with its fields as typed.
    connect(buttons, &QDialogButtonBox::accepted, this, &kxCloudServerDlg::tryAndAccept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(choose, &QPushButton::clicked, this, &kxCloudServerDlg::chooseCertificate);

    const QUrl current(option("BaseUrl"));
    // With no stored address the URL is invalid or has no host; the address then stays blank,
    // which apply reads as the local service, and the port keeps its 443.
    if (current.isValid() && !current.host().isEmpty()) {
        m_address->setText(current.host());
        m_port->setValue(current.port(current.scheme() == QLatin1String("http") ? 80 : 443));
    }
    m_certificate->setText(option("CaFile"));
    // The account's files live on the service it is signed in to.
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // Read once, when the dialog is built. apply tests this flag too, so the lock does not rest on
    // the disabled widgets alone.
    m_locked = cloud && cloud->isLoggedIn();
    if (m_locked) {
        m_address->setEnabled(false);
        m_port->setEnabled(false);
        m_certificate->setEnabled(false);
        choose->setEnabled(false);
        ok->setEnabled(false);
        m_status->setText(QStringLiteral("Sie sind angemeldet. Melden Sie sich ab, um den Server zu ändern."));
    }
    setMinimumWidth(520);
}

QUrl kxCloudServerDlg::urlFor(const QString& address, int port)
{
    const QString host = address.trimmed();
    // A host name or an address, nothing else (no scheme, path or user).
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9]([A-Za-z0-9-]{0,62})(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,62}))*$"));
    QHostAddress ip;
    // IP addresses are tested apart from the pattern, since an IPv6 address such as "::1" has
    // colons that the pattern rejects.
    const bool isIp = ip.setAddress(host);
    if (host.isEmpty() || (!isIp && !hostName.match(host).hasMatch()) || port < 1 || port > 65535)
        return QUrl();
    QUrl url;
    // Always TLS: the token and the cases never travel in the clear.
    url.setScheme(QStringLiteral("https"));
    url.setHost(host);
    url.setPort(port);
    return url;
}

// Returns true once the settings are stored; on false, error holds the German reason for the
// status line. error must point to a string, as it is written without a test. The checks of
// address and certificate come before the first write, so a bad entry leaves the options
// untouched.
bool kxCloudServerDlg::apply(QString* error)
{
    if (m_locked) {
        *error = QStringLiteral("Sie sind angemeldet. Melden Sie sich ab, um den Server zu ändern.");
        return false;
    }
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // A blank address also clears the certificate file, whatever its field holds, and ignores the
    // port. This path returns without asking whether the service answers.
    if (m_address->text().trimmed().isEmpty()) {
        // Back to the service the program runs itself.
        setOption("BaseUrl", QString());
        setOption("CaFile", QString());
        cloud->reloadOptions();
        kx_logInfo(QStringLiteral("Cloud: Onlinedienst auf diesem Rechner"));
        return true;
    }
    const QUrl url = urlFor(m_address->text(), m_port->value());
    if (!url.isValid()) {
        *error = QStringLiteral("Die Serveradresse „%1“ ist keine gültige Adresse.").arg(m_address->text().trimmed());
        return false;
    }
    const QString caFile = m_certificate->text().trimmed();
    // An empty field is allowed and skips both tests. Otherwise the path must be an existing file,
    // not a folder, and yield at least one PEM certificate.
    if (!caFile.isEmpty()) {
        if (!QFileInfo(caFile).isFile()) {
            *error = QStringLiteral("Die Zertifikatsdatei „%1“ gibt es nicht.").arg(caFile);
            return false;
        }
        if (QSslCertificate::fromPath(caFile, QSsl::Pem).isEmpty()) {
            *error = QStringLiteral("Die Datei „%1“ enthält kein Zertifikat im PEM-Format.").arg(caFile);
            return false;
        }
    }
    // Must be read before the trial values go in, because the same two keys are overwritten and
    // the former values would be lost.
    const QString oldUrl = option("BaseUrl");
    const QString oldCa = option("CaFile");
    // Tried without keeping them: a failed try leaves the former settings.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(url.toString()), QStringLiteral("BaseUrl"), Section);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(caFile), QStringLiteral("CaFile"), Section);
    // Has to stand between the writes and the query, so that the manager takes up the trial values
    // before isServerAvailable is asked.
    cloud->reloadOptions();
    const kxCloudAccessManager::Error e = cloud->isServerAvailable();
    if (!e.isOk()) {
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(oldUrl), QStringLiteral("BaseUrl"), Section);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(oldCa), QStringLiteral("CaFile"), Section);
        setOption("BaseUrl", oldUrl);
        setOption("CaFile", oldCa);
        cloud->reloadOptions();
        *error = QStringLiteral("Der Cloud-Dienst unter %1 antwortet nicht: %2\nDie bisherigen Einstellungen bleiben.")
                     .arg(url.toString(), e.text());
        return false;
    }
    // Reached only after the service has answered; from here on the values are kept and no longer
    // just on trial.
    setOption("BaseUrl", url.toString());
    setOption("CaFile", caFile);
    cloud->reloadOptions();
    kx_logInfo(QStringLiteral("Cloud: Server %1 übernommen").arg(url.toString()));
    return true;
}

void kxCloudServerDlg::tryAndAccept()
{
    QString error;
    m_status->setText(QStringLiteral("Der Dienst wird geprüft …"));
    // repaint draws at once. A mere setText would wait for the event loop, which does not run
    // again until apply has returned, and the notice would not be seen during the check.
    m_status->repaint();
    if (apply(&error)) {
        accept();
        return;
    }
    m_status->setText(error);
}

void kxCloudServerDlg::chooseCertificate()
{
    const QString file = KltServices::Interaction::getOpenFileName(this, QStringLiteral("Zertifizierungsstelle wählen"),
                                                                   m_certificate->text(),
                                                                   QStringLiteral("Zertifikate (*.pem *.crt)"));
    // An empty result means no file was chosen, and the former entry stays. The chosen path is not
    // examined here; apply does that.
    if (!file.isEmpty())
        m_certificate->setText(file);
}
