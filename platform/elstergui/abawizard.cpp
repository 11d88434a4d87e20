#include "abawizard.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elsterpdf.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kltabataxgui.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace KLT {

ABAWizardData::ABAWizardData(const QString& name, BesitzerType besitzer) : ElsterWizardData(name, besitzer) {}

void ABAWizardData::reset()
{
    ElsterWizardData::reset();
    status = -1;
    sendingId.clear();
}

ABAVersandSchritt::ABAVersandSchritt(QWidget* parent, Wizard* wizard)
    : WizardDialogInterface(parent, wizard, QStringLiteral("sendedienst"))
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("<b>Ihr Konto</b>"), this));
    auto* kontoRow = new QHBoxLayout;
    m_konto = new QLabel(this);
    m_konto->setWordWrap(true);
    m_konto->setTextFormat(Qt::PlainText);
    m_anmelden = new QPushButton(QStringLiteral("Anmelden"), this);
    kontoRow->addWidget(m_konto, 1);
    kontoRow->addWidget(m_anmelden);
    layout->addLayout(kontoRow);

    layout->addWidget(new QLabel(QStringLiteral("<b>Identifikation</b>"), this));
    auto* identRow = new QHBoxLayout;
    m_ident = new QLabel(this);
    m_ident->setWordWrap(true);
    m_identifizieren = new QPushButton(QStringLiteral("Identifizieren"), this);
    identRow->addWidget(m_ident, 1);
    identRow->addWidget(m_identifizieren);
    layout->addLayout(identRow);

    layout->addWidget(new QLabel(QStringLiteral("<b>Einverständnis</b>"), this));
    m_einverstanden = new QCheckBox(
        QStringLiteral("Ich bin damit einverstanden, dass meine Steuererklärung über mein Konto\nan das Finanzamt "
                       "übermittelt wird."),
        this);
    layout->addWidget(m_einverstanden);
    layout->addStretch(1);

    connect(m_anmelden, &QPushButton::clicked, this, [this] {
        kxCloudLoginDialog::ensureLoggedIn(this);
        updateState();
    });
    connect(m_identifizieren, &QPushButton::clicked, this, [this] {
        startABAEinrichtung(this, 0);
        updateState();
    });
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    connect(cloud, &kxCloudAccessManager::userLoggedIn, this, &ABAVersandSchritt::updateState);
    connect(cloud, &kxCloudAccessManager::userLoggedOut, this, [this] {
        m_einverstanden->setChecked(false);
        updateState();
    });
}

void ABAVersandSchritt::showStep()
{
    updateState();
}

void ABAVersandSchritt::updateState()
{
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    const bool loggedIn = cloud->isLoggedIn();
    m_identStatus = -1;
    if (loggedIn) {
        int status = -1;
        if (cloud->identityStatus(status).isOk())
            m_identStatus = status;
    }
    m_konto->setText(loggedIn ? QStringLiteral("Angemeldet als %1.").arg(cloud->accountName())
                              : QStringLiteral("Sie sind nicht angemeldet. Bitte melden Sie sich mit Ihrem Konto an."));
    m_anmelden->setVisible(!loggedIn);
    QString ident;
    if (!loggedIn)
        ident = QStringLiteral("Nach der Anmeldung sehen Sie hier den Stand Ihrer Identifikation.");
    else if (m_identStatus >= 2)
        ident = QStringLiteral("Ihre Identität ist bestätigt.");
    else if (m_identStatus == 1)
        ident = QStringLiteral("Ihre Identifikation ist beantragt, aber noch nicht abgeschlossen.");
    else if (m_identStatus == 0)
        ident = QStringLiteral("Damit wir Ihre Steuererklärung für Sie elektronisch an das Finanzamt übermitteln dürfen, "
                               "müssen Sie sich einmalig identifizieren.");
    else
        ident = QStringLiteral("Der Stand Ihrer Identifikation konnte nicht abgefragt werden.");
    m_ident->setText(ident);
    m_identifizieren->setVisible(loggedIn && m_identStatus < 2);
    m_einverstanden->setEnabled(loggedIn);
}

bool ABAVersandSchritt::checkInput(WizardStepDirections direction)
{
    if (direction != WizardStepFinish)
        return true;
    const QString title = QStringLiteral("Sendedienst");
    if (!kxCloudLoginDialog::ensureLoggedIn(this)) {
        updateState();
        return false;
    }
    updateState();
    if (m_identStatus < 2) {
        kltMessageHinweis(this,
                          QStringLiteral("Bitte lassen Sie sich zuerst identifizieren. Erst danach kann Ihre "
                                         "Steuererklärung über den Sendedienst übermittelt werden."),
                          false, title);
        return false;
    }
    if (!m_einverstanden->isChecked()) {
        kltMessageHinweis(this, QStringLiteral("Bitte bestätigen Sie Ihr Einverständnis mit der Übermittlung."), false,
                          title);
        return false;
    }
    return send();
}

bool ABAVersandSchritt::send()
{
    auto* d = static_cast<ABAWizardData*>(DataPointer());
    if (!d)
        return false;
    const QString title = QStringLiteral("Sendedienst");
    // The return as filled in, checked as for ELSTER, goes to the service as PDF.
    kltElsterTaxCore elster;
    if (!elster.validate(d->data())) {
        kltMessageError(this,
                        QStringLiteral("<p>Bitte korrigieren Sie diese Angaben:</p>")
                            + kx_elsterErrorListHtml(elster.getErrorList()),
                        false, title);
        return false;
    }
    const QByteArray pdf =
        ElsterPdf::fromHtml(d->data().titel(), ElsterPdf::datensatzHtml(d->data().titel(), d->data().getDatensatz()));
    const QString path = QDir(d->pdfFolder.path()).filePath(QStringLiteral("steuererklaerung.pdf"));
    QString why;
    if (pdf.isEmpty() || !d->pdfFolder.isValid() || !KltSafeFile::write(path, pdf, &why)) {
        kltMessageError(this, QStringLiteral("Die Steuererklärung konnte nicht als PDF erstellt werden. %1").arg(KltServices::literalText(why)).trimmed(),
                        false, title);
        return false;
    }

    const BesitzerType person = d->getBesitzer();
    QString userId, accountName, caseAccount, taxYear, personText;
    if (!kltABATaxCore::getCredentials(person, userId, accountName, caseAccount, taxYear, personText))
        return false;
    kltABAAbgabeData aba(person, taxYear.toInt());
    aba.setPDFItemList({{path, d->data().titel()}});
    kltABATaxGui gui(this, kltABATaxCore::getLogFilePath());
    d->status = gui.abaSendAbgabe(aba, userId, caseAccount, personText, true);
    if (d->status != kltABATaxCore::Sent && d->status != kltABATaxCore::Pending) {
        d->status = -1;
        return false;
    }
    d->sendingId = aba.sendingId();
    d->gesendet = true;

    // The case remembers the sending and the account it went through, so
    // that the assessment is asked for there later.
    kltAbgabeDaten record(kltAbgabeDaten::VorgangSendedienst, person);
    record.setZeitpunkt(QDateTime::currentDateTime());
    record.setJahr(aba.taxYear());
    record.setTicket(aba.sendingId());
    record.setTitel(d->data().titel());
    record.setSendedienstStatus(d->status == kltABATaxCore::Pending ? kltAbgabeDaten::SendedienstAusstehend
                                                                     : kltAbgabeDaten::SendedienstUebermittelt);
    AbgabeContainer container;
    if (!container.update(record) || !kxOptionsGlobal::updateOptionData(DatenTyp(userId), kltABATaxCore::caseAccountKey(),
                                                                        QStringLiteral("FileProperties")))
        kx_logWarning(QStringLiteral("Sendedienst: Versand %1 nicht im Fall vermerkt").arg(aba.sendingId()));
    // The person's sending-service data: the account and the sending.
    Prt_ prt;
    ABADaten versand = prt.getABAVersandData(person);
    versand.kontoId = userId;
    versand.kontoName = accountName;
    ABADatenEntry entry;
    entry.id = aba.sendingId();
    entry.art = QStringLiteral("Abgabe");
    if (const Person* p = PersonenList(ProjektIndex::activeIndex()).getPerson(Prt_::getBesitzerIndex(person)))
        entry.steuerId = p->getIdNr();
    entry.jahr = aba.taxYear();
    entry.status = d->status == kltABATaxCore::Pending ? ABADatenEntry::Ausstehend : ABADatenEntry::Uebermittelt;
    entry.zeitpunkt = record.getZeitpunkt();
    versand.entries << entry;
    prt.setABAVersandData(versand, person);
    kltMessageHinweis(this,
                      QStringLiteral("<p>Ihre Steuererklärung wurde an den Sendedienst übergeben.</p>"
                                     "<p>Der Sendedienst übermittelt sie an das Finanzamt. Sobald der Steuerbescheid "
                                     "vorliegt, können Sie ihn über Ihr Konto abrufen.</p>"),
                      false, title);
    return true;
}

ABAWizard::ABAWizard(const QString& name, BesitzerType besitzer, QWidget* parent) : Wizard(parent)
{
    setObjectName(name);
    setWindowTitle(QStringLiteral("Steuererklärung über den Sendedienst versenden"));
    setDataPointer(new ABAWizardData(name, besitzer));
    auto* pruefen = new ElsterPruefSchritt(this, this);
    m_versand = new ABAVersandSchritt(this, this);
    WizardStep s1, s2;
    prepareWizardStep(pruefen, StepPruefen, QStringLiteral("Angaben prüfen"), s1);
    prepareWizardStep(m_versand, StepVersand, QStringLiteral("Konto und Versand"), s2);
    setSteps({s1, s2});
    connect(this, &Wizard::finished, this, [this] {
        if (wizardData()->gesendet)
            emit wizardClosingSuccessfully();
    });
}

} // namespace KLT
