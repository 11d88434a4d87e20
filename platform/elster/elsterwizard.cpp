#include "elsterwizard.h"
#include "vollstaendigkeit.h"

#include <platform/core/optionsglobal.h>
#include <platform/services/message.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace KLT {

ElsterWizardData::ElsterWizardData(const QString& name, BesitzerType besitzer)
    : WizardStepsDataInterface(name), m_besitzer(besitzer)
{
    reset();
}

void ElsterWizardData::reset()
{
    const bool auth = kltElsterTaxData::isAuthenticationNecessary(m_besitzer, ProjektIndex::activeIndex());
    const bool rueck = kxOptionsGlobal::getBoolOption(QStringLiteral("ElsterBescheidrueck"), QStringLiteral("Printer"));
    m_data = std::make_unique<kltElsterJahressteuerData>(m_besitzer, auth, false, ElsterAPI::SteuerbescheidRequest(rueck));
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
    const QStringList fehlend = ElsterVollstaendigkeit::fehlendeAngaben(ProjektIndex::activeIndex(), d->getBesitzer());
    m_ok = valid && fehlend.isEmpty();
    m_text->setHtml(m_ok ? QStringLiteral("<p>Die Prüfung Ihrer Angaben ergab keine Fehler.</p>")
                         : ElsterVollstaendigkeit::alsHtml(fehlend)
                               + (valid ? QString()
                                        : QStringLiteral("<p>Bitte korrigieren Sie diese Angaben:</p>")
                                              + kx_elsterErrorListHtml(core.getErrorList())));
}

bool ElsterPruefSchritt::checkInput(WizardStepDirections direction)
{
    return direction == WizardStepBack || m_ok;
}

ElsterZertifikatSchritt::ElsterZertifikatSchritt(QWidget* parent, Wizard* wizard)
    : WizardDialogInterface(parent, wizard, QStringLiteral("zertifikat"))
{
    auto* layout = new QFormLayout(this);
    m_pfad = new QLineEdit(this);
    m_ohne = new QCheckBox(QStringLiteral("Ohne Zertifikat (nicht authentifiziert) senden"), this);
    layout->addRow(QStringLiteral("Zertifikatsdatei:"), m_pfad);
    layout->addRow(m_ohne);
    layout->addRow(new QLabel(QStringLiteral("Die PIN Ihres Zertifikats wird beim Senden abgefragt."), this));
}

void ElsterZertifikatSchritt::showStep()
{
    if (m_pfad->text().isEmpty())
        m_pfad->setText(kltElsterCertificateInfo::getCertificate(false, -1, false).getMedium().getPath());
}

bool ElsterZertifikatSchritt::checkInput(WizardStepDirections direction)
{
    if (direction != WizardStepFinish)
        return true;
    auto* d = static_cast<ElsterWizardData*>(DataPointer());
    if (!d)
        return false;
    kltElsterCertificate cert;
    if (!m_ohne->isChecked()) {
        if (m_pfad->text().trimmed().isEmpty()) {
            kltMessageHinweis(this, QStringLiteral("Bitte wählen Sie Ihre Zertifikatsdatei."), false,
                              QStringLiteral("ELSTER"));
            return false;
        }
        cert.setConfiguration(ElsterAPI::CertificateConfiguration(ElsterAPI::CertificateMedium(m_pfad->text().trimmed()),
                                                                  QString()));
    }
    kltElsterTaxGui gui(this);
    d->gesendet = gui.send(d->data(), cert, true, false, true);
    return d->gesendet;
}

ElsterabgabeWizard::ElsterabgabeWizard(const QString& name, BesitzerType besitzer, QWidget* parent) : Wizard(parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Steuererklärung per ELSTER versenden"));
    setDataPointer(new ElsterWizardData(name, besitzer));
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
