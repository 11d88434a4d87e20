#include "elsterwizard.h"

#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterpdf.h>
#include <platform/elster/elstersignaturelist.h>
#include <platform/elster/elsterspool.h>
#include <platform/elster/vollstaendigkeit.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <limits>

namespace KLT {

namespace {
// The certificate file a return went with, offered again by the next send
// (the certificate list of the ELSTER settings keeps only files read with
// their PIN; a test certificate is added there when issued).
const QString LastCertificateKey = QStringLiteral("ElsterSigZuletzt");

void keepCertificate(const QString& path)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(QFileInfo(path).absoluteFilePath()), LastCertificateKey,
                                      QStringLiteral("Printer"));
}
} // namespace

ElsterWizardData::ElsterWizardData(const QString& name, BesitzerType besitzer)
    : WizardStepsDataInterface(name), m_besitzer(besitzer)
{
    reset();
}

ElsterWizardData::ElsterWizardData(const QString& name, std::unique_ptr<kltElsterTaxData> data, Fehlend fehlend)
    : WizardStepsDataInterface(name), m_besitzer(data ? data->getBesitzer() : BESITZER_STPFL), m_data(std::move(data)),
      m_eigene(true), m_fehlend(std::move(fehlend))
{
}

QStringList ElsterWizardData::fehlendeAngaben() const
{
    if (m_eigene)
        return m_fehlend ? m_fehlend() : QStringList();
    return ElsterVollstaendigkeit::fehlendeAngaben(ProjektIndex::activeIndex(), m_besitzer);
}

void ElsterWizardData::reset()
{
    if (m_eigene) {
        // The caller's return stays what it was built as.
        gesendet = false;
        return;
    }
    const bool auth = kltElsterTaxData::isAuthenticationNecessary(m_besitzer, ProjektIndex::activeIndex());
    const bool rueck = kxOptionsGlobal::getBoolOption(QStringLiteral("ElsterBescheidrueck"), QStringLiteral("Printer"));
    m_data = std::make_unique<kltElsterJahressteuerData>(m_besitzer, auth, false, ElsterAPI::SteuerbescheidRequest(rueck));
    // A joint return is checked for both persons, as it is sent.
    m_besitzer = m_data->getBesitzer();
    gesendet = false;
}

ElsterPruefSchritt::ElsterPruefSchritt(QWidget* parent, Wizard* wizard)
    : WizardDialogInterface(parent, wizard, QStringLiteral("pruefen"))
{
    auto* layout = new QVBoxLayout(this);
    m_text = new QTextBrowser(this);
    layout->addWidget(m_text);
}

void ElsterPruefSchritt::showStep()
{
    auto* d = static_cast<ElsterWizardData*>(DataPointer());
    if (!d)
        return;
    kltElsterTaxCore core;
    const bool valid = core.validate(d->data());
    // What the office needs that the return lacks comes first.
    const QStringList fehlend = d->fehlendeAngaben();
    m_ok = valid && fehlend.isEmpty();
    // Typed values the computation leaves aside are no error, but the user
    // sees them before sending and is asked once more (the annual return only).
    m_beiseite = d->isJahressteuer() ? ElsterVollstaendigkeit::nichtBeruecksichtigt(ProjektIndex::activeIndex())
                                     : QStringList();
    const QString beiseite = ElsterVollstaendigkeit::nichtBeruecksichtigtHtml(m_beiseite);
    // A return the caller built shows what it sends before it is sent.
    const QString werte = !d->isJahressteuer() && valid
                              ? QStringLiteral("<p>Diese Werte werden übermittelt:</p>")
                                    + ElsterPdf::datensatzHtml(d->data().titel(), d->data().getDatensatz())
                              : QString();
    // The office's texts come marked as literal text; shown here, not expanded as a message is.
    m_text->setHtml(kx_macroPlain(
        m_ok ? (m_beiseite.isEmpty() ? QStringLiteral("<p>Die Prüfung Ihrer Angaben ergab keine Fehler.</p>") + werte
                                     : QStringLiteral("<p>Ihre Angaben sind vollständig.</p>") + beiseite)
             : beiseite + ElsterVollstaendigkeit::alsHtml(fehlend)
                   + (valid ? QString()
                            : QStringLiteral("<p>Bitte korrigieren Sie diese Angaben:</p>")
                                  + kx_elsterErrorListHtml(core.getErrorList()))
                   + QStringLiteral("<p>„Weiter“ ist gesperrt, bis diese Angaben ergänzt sind.</p>")));
}

void ElsterPruefSchritt::afterShow()
{
    // What is missing is listed above; the way on opens once it is complete.
    if (wizard() && !m_ok)
        wizard()->forwardButton()->setEnabled(false);
}

bool ElsterPruefSchritt::checkInput(WizardStepDirections direction)
{
    if (direction == WizardStepBack)
        return true;
    if (!m_ok)
        return false;
    if (m_beiseite.isEmpty())
        return true;
    kltMessageQuestion frage(this,
                             QStringLiteral("%1 Ihrer Angaben %2 nicht in die Steuerberechnung ein (siehe „Nicht "
                                            "berücksichtigt“). Möchten Sie die Erklärung trotzdem senden?")
                                 .arg(m_beiseite.size() == 1 ? QStringLiteral("Eine") : QString::number(m_beiseite.size()))
                                 .arg(m_beiseite.size() == 1 ? QStringLiteral("geht") : QStringLiteral("gehen")),
                             false, QStringLiteral("Nicht berücksichtigte Angaben"));
    return frage.isYes();
}

ElsterZertifikatSchritt::ElsterZertifikatSchritt(QWidget* parent, Wizard* wizard)
    : WizardDialogInterface(parent, wizard, QStringLiteral("zertifikat"))
{
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Das Finanzamt nimmt Ihre Erklärung nur mit einem ELSTER-Zertifikat an, das "
                                            "Sie als Absender ausweist. Wählen Sie Ihre Zertifikatsdatei (.pfx); die PIN "
                                            "fragt das Programm beim Senden ab."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    auto* row = new QHBoxLayout;
    m_pfad = new QLineEdit(this);
    m_pfad->setObjectName(QStringLiteral("zertifikatsdatei"));
    m_waehlen = new QPushButton(QStringLiteral("Durchsuchen..."), this);
    m_waehlen->setObjectName(QStringLiteral("zertifikatWaehlen"));
    row->addWidget(m_pfad, 1);
    row->addWidget(m_waehlen);
    form->addRow(QStringLiteral("Zertifikatsdatei:"), row);
    layout->addLayout(form);
    m_hinweis = new QLabel(this);
    m_hinweis->setObjectName(QStringLiteral("zertifikatHinweis"));
    m_hinweis->setTextFormat(Qt::PlainText);
    m_hinweis->setWordWrap(true);
    layout->addWidget(m_hinweis);
    auto* testText = new QLabel(QStringLiteral("Noch kein Zertifikat? Das Finanzamt auf diesem Rechner stellt Ihnen ein "
                                               "Testzertifikat aus, mit dem Sie Ihre Erklärung an dieses Finanzamt senden "
                                               "können."),
                                this);
    testText->setWordWrap(true);
    m_test = new QPushButton(QStringLiteral("Testzertifikat anfordern..."), this);
    m_test->setObjectName(QStringLiteral("testzertifikatAnfordern"));
    layout->addWidget(testText);
    layout->addWidget(m_test, 0, Qt::AlignLeft);
    layout->addStretch(1);
    const bool local = ElsterSpool::canIssueTestCertificate();
    testText->setVisible(local);
    m_test->setVisible(local);
    connect(m_waehlen, &QPushButton::clicked, this, [this] { waehlen(); });
    connect(m_test, &QPushButton::clicked, this, [this] { testzertifikatAnfordern(); });
}

void ElsterZertifikatSchritt::showStep()
{
    if (m_pfad->text().isEmpty())
        m_pfad->setText(kxOptionsGlobal::getOptionData(LastCertificateKey, QStringLiteral("Printer")).toQString());
    if (m_pfad->text().isEmpty())
        m_pfad->setText(kltElsterCertificateInfo::getCertificate(false, -1, false).getMedium().getPath());
    m_hinweis->setText(m_pfad->text().isEmpty()
                           ? QStringLiteral("Es ist noch kein Zertifikat gewählt.")
                           : QStringLiteral("Gewählt ist das Zertifikat, mit dem Sie zuletzt gesendet haben."));
}

void ElsterZertifikatSchritt::waehlen()
{
    const QString start = m_pfad->text().isEmpty() ? QDir::homePath() : QFileInfo(m_pfad->text()).absolutePath();
    const QString file = KltServices::Interaction::getOpenFileName(
        this, QStringLiteral("ELSTER-Zertifikat wählen"), start,
        QStringLiteral("ELSTER-Zertifikate (*.pfx *.p12);;Alle Dateien (*)"));
    if (file.isEmpty())
        return;
    m_pfad->setText(QDir::toNativeSeparators(file));
    m_hinweis->setText(QStringLiteral("Die PIN dieses Zertifikats fragt das Programm beim Senden ab."));
}

bool ElsterZertifikatSchritt::testzertifikatAnfordern()
{
    // The holder's name proposed from the case's personal data.
    QString vorschlag;
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        if (const DatenBase* person = steuer->findDB(QStringLiteral("Aa_[M]\\Aa0001_"))) {
            const Variable* vorname = person->getVar(QStringLiteral("aa1_Vorname"));
            const Variable* name = person->getVar(QStringLiteral("aa1_Name"));
            vorschlag = QStringLiteral("%1 %2").arg(vorname ? vorname->toQString() : QString(),
                                                    name ? name->toQString() : QString()).trimmed();
        }
    bool ok = false;
    const QString inhaber = KltServices::Interaction::getText(this, QStringLiteral("Testzertifikat anfordern"),
                                                              QStringLiteral("Inhaber des Testzertifikats:"), vorschlag,
                                                              &ok)
                                .trimmed();
    if (!ok)
        return false;
    if (inhaber.isEmpty()) {
        kltMessageHinweis(this, QStringLiteral("Bitte geben Sie den Namen des Inhabers an."), false,
                          QStringLiteral("ELSTER"));
        return false;
    }
    QString pin;
    if (!KltServices::Interaction::getPin(this, QStringLiteral("PIN für das Testzertifikat"),
                                          QStringLiteral("Vergeben Sie eine PIN mit mindestens sechs Zeichen. Sie "
                                                         "schützt das Zertifikat; das Programm fragt sie bei jedem "
                                                         "Senden ab und speichert sie nicht."),
                                          inhaber, pin))
        return false;
    const QString ordner =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation) + QStringLiteral("/zertifikate");
    QString stamm = inhaber;
    stamm.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_-]+")), QStringLiteral("_"));
    QString datei = QStringLiteral("%1/Testzertifikat-%2.pfx").arg(ordner, stamm);
    for (int n = 2; QFileInfo::exists(datei); ++n)
        datei = QStringLiteral("%1/Testzertifikat-%2-%3.pfx").arg(ordner, stamm).arg(n);
    QString why;
    const bool issued = pin.size() >= 6 && ElsterSpool::issueTestCertificate(inhaber, pin, datei, &why);
    if (!issued) {
        const bool zuKurz = pin.size() < 6;
        pin.fill(QLatin1Char('\0'));
        kltMessageError(this, zuKurz ? QStringLiteral("Die PIN muss mindestens sechs Zeichen haben.") : why, false,
                        QStringLiteral("ELSTER"));
        return false;
    }
    // Into the certificate list of the ELSTER settings, as the chosen one.
    kltElsterCertificateInfoItem item;
    QString error;
    const bool read = ElsterSignatureList::readFile(datei, pin, item, error);
    pin.fill(QLatin1Char('\0'));
    if (!read)
        item.text = datei;
    const int nummer = ElsterSignatureList::add(item);
    ElsterSignatureList list;
    list.update();
    list.updateRegistryCurrentArrayIndex(nummer);
    m_pfad->setText(datei);
    m_hinweis->setText(QStringLiteral("Das Finanzamt hat das Testzertifikat für %1 ausgestellt. Es ist gewählt und "
                                      "bleibt es für die nächste Sendung.")
                           .arg(inhaber));
    return true;
}

bool ElsterZertifikatSchritt::checkInput(WizardStepDirections direction)
{
    if (direction != WizardStepFinish)
        return true;
    auto* d = static_cast<ElsterWizardData*>(DataPointer());
    if (!d)
        return false;
    const QString pfad = m_pfad->text().trimmed();
    if (pfad.isEmpty()) {
        kltMessageHinweis(this,
                          ElsterSpool::canIssueTestCertificate()
                              ? QStringLiteral("Bitte wählen Sie Ihre Zertifikatsdatei oder fordern Sie ein "
                                               "Testzertifikat an.")
                              : QStringLiteral("Bitte wählen Sie Ihre Zertifikatsdatei."),
                          false, QStringLiteral("ELSTER"));
        return false;
    }
    kltElsterCertificate cert;
    cert.setConfiguration(ElsterAPI::CertificateConfiguration(ElsterAPI::CertificateMedium(pfad), QString()));
    kltElsterTaxGui gui(this);
    d->gesendet = gui.send(d->data(), cert, true, false, true);
    if (d->gesendet)
        keepCertificate(pfad);
    return d->gesendet;
}

ElsterabgabeWizard::ElsterabgabeWizard(const QString& name, BesitzerType besitzer, QWidget* parent) : Wizard(parent)
{
    setObjectName(name);
    build(QStringLiteral("Steuererklärung per ELSTER versenden"), new ElsterWizardData(name, besitzer));
}

ElsterabgabeWizard::ElsterabgabeWizard(const QString& name, const QString& title, std::unique_ptr<kltElsterTaxData> data,
                                       ElsterWizardData::Fehlend fehlend, QWidget* parent)
    : Wizard(parent)
{
    setObjectName(name);
    build(title, new ElsterWizardData(name, std::move(data), std::move(fehlend)));
}

void ElsterabgabeWizard::build(const QString& title, ElsterWizardData* data)
{
    setWindowTitle(title);
    setDataPointer(data);
    auto* pruefen = new ElsterPruefSchritt(this, this);
    m_zert = new ElsterZertifikatSchritt(this, this);
    WizardStep s1, s2;
    prepareWizardStep(pruefen, StepPruefen, QStringLiteral("Angaben prüfen"), s1);
    prepareWizardStep(m_zert, StepZertifikat, QStringLiteral("Zertifikat und Versand"), s2);
    setSteps({s1, s2});
    connect(this, &Wizard::finished, this, [this] {
        if (wizardData()->gesendet)
            emit wizardClosingSuccessfully();
    });
}

namespace {
class StapelSchritt : public ElsterPruefSchritt
{
public:
    using ElsterPruefSchritt::ElsterPruefSchritt;
    bool checkInput(WizardStepDirections direction) override
    {
        if (!ElsterPruefSchritt::checkInput(direction))
            return false;
        if (direction != WizardStepFinish)
            return true;
        auto* d = static_cast<ElsterWizardData*>(DataPointer());
        kltElsterTaxCore core;
        d->gesendet = core.stack(d->data());
        if (!d->gesendet)
            kltMessageError(this, kx_elsterErrorListHtml(core.getErrorList()), false, QStringLiteral("ELSTER-Fehler"));
        return d->gesendet;
    }
};
} // namespace

ElsterstapelWizard::ElsterstapelWizard(const QString& name, BesitzerType besitzer, QWidget* parent) : Wizard(parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Steuererklärung auf den ELSTER-Stapel legen"));
    setDataPointer(new ElsterWizardData(name, besitzer));
    WizardStep s1;
    prepareWizardStep(new StapelSchritt(this, this), StepPruefen, QStringLiteral("Angaben prüfen"), s1);
    setSteps({s1});
    connect(this, &Wizard::finished, this, [this] {
        if (wizardData()->gesendet)
            emit wizardClosingSuccessfully();
    });
}

} // namespace KLT
