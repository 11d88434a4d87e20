// The objection step's sending: the ELSTER certificate, the sending
// service's identification and consent, the checks before sending, and
// the sending, printing or mailing of the objection with its copies.
#include "bescheidpruefungstepeinspruch.h"

#include "bescheidpruefungmessages.h"
#include "bescheidpruefungwizardids.h"

#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/kltabataxcore.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abaeinspruch.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elstergui/elstersignaturedialog.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kltabataxgui.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/desktop.h>
#include <platform/services/appcontext.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <QUrlQuery>

namespace KLT {

namespace {

const char* const SourceFile = "services/bescheidpruefung/steps/bescheidpruefungstepeinspruchversand";
const QString Printer = QStringLiteral("Printer");
const QString Private = QStringLiteral("Private");

QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

} // namespace

void BescheidpruefungStepEinspruch::fillSignatureList()
{
    if (!m_certificateBox)
        return;
    m_signatureList.update();
    {
        const QSignalBlocker block(m_certificateBox);
        m_certificateBox->clear();
        m_certificateBox->addItem(QStringLiteral("Kein ELSTER-Zertifikat ausgewählt"), 0);
    }
    if (!m_signatureList.isEmpty()) {
        {
            const QSignalBlocker block(m_certificateBox);
            for (const kltElsterCertificateInfoItem& item : m_signatureList.list()) {
                m_certificateBox->addItem(certificateText(item), item.registryIndex);
                m_certificateBox->setItemData(m_certificateBox->count() - 1, item.text, Qt::ToolTipRole);
            }
        }
        // Not blocked: after an addition the new choice is saved.
        m_certificateBox->setCurrentIndex(qMax(0, m_certificateBox->findData(m_signatureList.currentRegistryIndex())));
    } else {
        m_certificateBox->setCurrentIndex(0);
    }
    {
        const QSignalBlocker block(m_certificateBox);
        m_certificateBox->addItem(QStringLiteral("Zertifikat hinzufügen oder bearbeiten"), -1);
        if (m_signatureList.isEmpty())
            m_certificateBox->setCurrentIndex(0);
    }
}

QString BescheidpruefungStepEinspruch::certificateText(const kltElsterCertificateInfoItem& item)
{
    // The heading above the box names it: the entry names holder and kind.
    QString text = item.holder.isEmpty() ? QFileInfo(item.text).fileName() : item.holder;
    if (!item.kind.isEmpty())
        text += QStringLiteral(" (%1)").arg(item.kind);
    if (!item.error.isEmpty())
        text += QStringLiteral(" – %1").arg(item.error);
    return text;
}

void BescheidpruefungStepEinspruch::onSignatureSelectionChanged(int p_index)
{
    if (p_index < 0 || !m_certificateBox)
        return;
    const int value = m_certificateBox->itemData(p_index).toInt();
    if (value == -1) {
        onAddSignatureClicked();
        return;
    }
    if (value > 0) {
        saveSignatureSelection(QString::number(value));
        m_signatureList.updateRegistryCurrentArrayIndex(value);
    } else {
        m_signatureList.updateRegistryCurrentArrayIndex(0);
        saveSignatureSelection(QStringLiteral("0"));
    }
}

void BescheidpruefungStepEinspruch::saveSignatureSelection(const QString& index)
{
    const int current = index.toInt();
    if (current != 0) {
        kxOptionsGlobal::updateOptionData(DatenTyp(4), QStringLiteral("Abgabeart"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(current), QStringLiteral("ElsterSigSelection"), Printer);
    } else {
        kxOptionsGlobal::updateOptionData(DatenTyp(2), QStringLiteral("Abgabeart"), Printer);
    }
}

void BescheidpruefungStepEinspruch::onAddSignatureClicked()
{
    // The first certificate is added at once; with some there is the list
    // to add, edit, remove and choose.
    const int before = KLT::ElsterSignatureList::chosenIndex();
    m_signatureList.update();
    const int after = m_signatureList.isEmpty() ? KLT::ElsterSignatureDialog::addCertificate(this)
                                                : KLT::ElsterSignatureDialog::run(this);
    if (after > 0 && (after != before || m_signatureList.isEmpty()))
        saveSignatureSelection(QString::number(after));
    fillSignatureList();
}

// ---------------------------------------------------------------- identification

int BescheidpruefungStepEinspruch::postidentStatus(int serviceStatus)
{
    switch (serviceStatus) {
    case 1:
        return 2;  // requested, not yet confirmed
    case 2:
    case 3:
        return 3;  // identified
    case 5:
        return 5;  // failed
    default:
        return 0;
    }
}

int BescheidpruefungStepEinspruch::identityStatus(bool* completed) const
{
    *completed = false;
    BescheidpruefungWizardData* d = data();
    kxCloudAccessManager* cloud = d ? d->cloudAccessManager() : nullptr;
    if (!cloud || !cloud->isLoggedIn())
        return 0;
    int status = 0;
    if (!cloud->identityStatus(status).isOk())
        return 0;
    const int s = postidentStatus(status);
    *completed = s == 3;
    return s;
}

void BescheidpruefungStepEinspruch::checkWidgetStates()
{
    BescheidpruefungWizardData* d = data();
    if (!d || !d->cloudAccessManager()) {
        klt_logAssert(SourceFile, __LINE__, QStringLiteral("dptr != nullptr && dptr->cloudmanager() != nullptr nullptr"));
        return;
    }
    if (m_versandart != bescheidpruefung::SENDEDIENST || !m_identifyTitle)
        return;
    const bool l = d->cloudAccessManager()->isLoggedIn();
    bool c = false;
    const int s = identityStatus(&c);
    const bool p = s == 2 || s == 5;
    m_identifyTitle->setVisible(l && !c && !p);
    m_identifydescription->setVisible(l && !c);
    m_identifyButton->setVisible(l && !c && !p);
    m_recheckLink->setVisible(l && p);
    m_consentTitle->setVisible(l);
    m_consentBox->setVisible(l);
    m_consentText->setVisible(l);
    if (m_login)
        m_login->setVisible(!l);
}

void BescheidpruefungStepEinspruch::updateIdentificationDescription()
{
    BescheidpruefungWizardData* d = data();
    if (!d || !d->cloudAccessManager() || !m_identifydescription) {
        klt_logAssert(SourceFile, __LINE__,
                      QStringLiteral("dptr != nullptr && dptr->cloudmanager() != nullptr && m_identifydescription != nullptr "
                                     "nullptr"));
        return;
    }
    if (m_versandart != bescheidpruefung::SENDEDIENST)
        return;
    bool c = false;
    const int s = identityStatus(&c);
    QString text;
    if (s == 2)
        text = QStringLiteral("Der Status der Identifikation wird übermittelt - das kann einige Minuten dauern. Sie erhalten "
                              "eine E-Mail, sobald der Vorgang abgeschlossen ist.");
    else if (s == 5)
        text = QStringLiteral("Die Identifikation war leider nicht erfolgreich. Bitte wenden Sie sich an unseren Support.");
    else if (s != 3)
        text = QStringLiteral("Damit wir Ihren Einspruch für Sie elektronisch an das Finanzamt übermitteln dürfen, sind wir "
                              "gesetzlich verpflichtet, Sie einmalig zu identifizieren. Die Identifikation erfolgt durch "
                              "unseren Partner Deutsche Post mit einer Smartphone-App oder online am Computer und dauert nur "
                              "wenige Minuten.");
    m_identifydescription->setText(text);
}

void BescheidpruefungStepEinspruch::checkIdentificationState()
{
    BescheidpruefungWizardData* d = data();
    if (!d || !d->cloudAccessManager())
        return;
    bool c = false;
    identityStatus(&c);
    d->setIdentificationCompleted(c);
}

void BescheidpruefungStepEinspruch::updateIdentificationState()
{
    BescheidpruefungWizardData* d = data();
    if (d && d->cloudAccessManager() && d->cloudAccessManager()->isLoggedIn())
        d->cloudAccessManager()->renewLogin();
}

void BescheidpruefungStepEinspruch::processIdentification()
{
    if (!data())
        return;
    startABAEinrichtung(this, 1);
    postCheckIdentification();
}

void BescheidpruefungStepEinspruch::postCheckIdentification()
{
    updateIdentificationState();
    checkIdentificationState();
    showIdentificationPostProcessMessage();
    checkWidgetStates();
    updateIdentificationDescription();
}

void BescheidpruefungStepEinspruch::onCloudLoggedIn()
{
    checkIdentificationState();
    checkWidgetStates();
    updateIdentificationDescription();
}

void BescheidpruefungStepEinspruch::onCloudLoggedOut()
{
    checkWidgetStates();
    if (m_consentBox)
        m_consentBox->setChecked(false);
}

void BescheidpruefungStepEinspruch::onPermissionStateChanged(int p_newState)
{
    if (BescheidpruefungWizardData* d = data())
        d->setPermissionGranted(p_newState == Qt::Checked);
}

// ---------------------------------------------------------------- sending

bool BescheidpruefungStepEinspruch::checkNecessary()
{
    BescheidpruefungWizardData* d = data();
    if (m_versandart != bescheidpruefung::SENDEDIENST || !d || !d->cloudAccessManager())
        return true;
    kxCloudAccessManager* cloud = d->cloudAccessManager();
    if (!cloud->isLoggedIn()) {
        kltMessageError(this, macro(QStringLiteral("Bitte melden Sie sich mit Ihrem $TR(TAMRIKKONTO) an.")), false,
                        QStringLiteral("Nicht angemeldet"));
        return false;
    }
    bool completed = false;
    identityStatus(&completed);
    if (!completed) {
        kltMessageError(this,
                        QStringLiteral("Bevor Sie Ihren Einspruch an das Finanzamt versenden können, müssen Sie sich "
                                       "identifizieren."),
                        false, QStringLiteral("Nicht identifiziert"));
        return false;
    }
    if (d->isPermissionGranted())
        return true;
    if (BescheidpruefungWizardData::isElsterTestversand())
        kltMessageError(this, QStringLiteral("Bitte bestätigen Sie, dass die Daten testweise gesendet werden dürfen."), false,
                        QStringLiteral("Erlaubnis erteilen"));
    else
        kltMessageError(this,
                        QStringLiteral("Bitte bestätigen Sie vor der Abgabe, dass Ihre Angaben vollständig und richtig "
                                       "sind."),
                        false, QStringLiteral("Vollständigkeit bestätigen"));
    return false;
}

void BescheidpruefungStepEinspruch::erfolg(const QString& titel, const QString& text)
{
    // The success message; a copy for the user's own files as often as asked.
    BescheidpruefungEinspruchSuccessMessage message(titel, text, this);
    connect(&message, &BescheidpruefungEinspruchSuccessMessage::savePDFFile, this, &BescheidpruefungStepEinspruch::savePDFFile);
    const KltServices::NoWaitCursor noWait;
    KltServices::Interaction::execDialog(&message);
}

bool BescheidpruefungStepEinspruch::checkInput(WizardStepDirections direction)
{
    if (direction != WizardStepForward && direction != WizardStepFinish)
        return true;
    if (!checkNecessary())
        return false;
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("return_to_helppage"), Private);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("return_to_helppage_for"), Private);
    BescheidpruefungWizardData* d = data();
    // Without the assessment check's data there is no objection to make:
    // that is a failure, never a success.
    if (!d) {
        kx_logError(QStringLiteral("Einspruch: die Daten der Bescheidprüfung fehlen"));
        kltMessageError(this,
                        QStringLiteral("Die Daten der Bescheidprüfung fehlen. Der Einspruch wurde weder erstellt noch "
                                       "versendet."),
                        false, QStringLiteral("Fehler"));
        return false;
    }
    {
        const int way = d->getVersandart();
        if (way == bescheidpruefung::BRIEF) {
            QPrinter* printer = selectedPrinter();
            if (!printer) {
                kltMessageError(this, QStringLiteral("Der gewählte Drucker wurde nicht gefunden."), false,
                                QStringLiteral("Fehler"));
                return false;
            }
            if (!m_letter) {
                bool forMail = false;
                m_letter = createEinspruchDocument(forMail);
            }
            if (m_printerBox->currentText() == pdfDruckerName()) {
                const QString target = KltServices::Interaction::getSaveFileName(
                    this, macro(QStringLiteral("PDF $TR(speichern)...")), d->getEinspruchPdfDateiname(false, 0),
                    QStringLiteral("*.pdf"));
                if (target.isEmpty())
                    return false;
                printer->setPageSize(QPageSize(QPageSize::A4));
                printer->setPageOrientation(QPageLayout::Portrait);
                // An earlier file of that name stays whole until the new PDF is.
                QString why;
                const bool written = KltSafeFile::replace(
                    target,
                    [&](const QString& temporary) {
                        printer->setOutputFileName(temporary);
                        const qreal rand = m_letter->documentMargin();
                        m_letter->setDocumentMargin(56.69291338582678);
                        printLetter(m_letter, *printer);
                        m_letter->setDocumentMargin(rand);
                        return QFileInfo(temporary).size() > 0;
                    },
                    &why);
                if (!written) {
                    kltMessageError(this, KltServices::literalText(why), false, QStringLiteral("Fehler"));
                    return false;
                }
            } else {
                printer->setDocName(d->getEinspruchPdfDateiname(true, 0));
                printer->setPageSize(QPageSize(QPageSize::A4));
                printer->setPageOrientation(QPageLayout::Portrait);
                printLetter(m_letter, *printer);
            }
            savePDFFileToAbgabedaten();
            erfolg(QStringLiteral("Einspruch erstellt"),
                   QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erstellt$SEMIBOLD_OFF()</font>"));
        } else if (way == bescheidpruefung::EMAIL) {
            bool forMail = true;
            QTextDocument* doc = createEinspruchDocument(forMail);
            const QString body = doc->toPlainText();
            delete doc;
            const QString subject = QStringLiteral("Einspruch");
            const QString address = d->getFinanzamtEmail();
            const int mode = m_mailTypeBox ? m_mailTypeBox->currentData().toInt() : 2;
            if (mode == 2) {
                QUrl mail;
                mail.setScheme(QStringLiteral("mailto"));
                mail.setPath(address);
                QUrlQuery query;
                query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(subject)));
                query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(body)));
                mail.setQuery(query);
                // The notice stands while the mail program takes the e-mail.
                auto* notice = new BescheidpruefungEinspruchMessage(this);
                if (!KltServices::AppContext::instance().isTestMode()) {
                    notice->show();
                    QCoreApplication::processEvents();
                }
                const bool opened = KltServices::Desktop::openUrl(mail);
                delete notice;
                if (!opened) {
                    kltMessageError(this,
                                    QStringLiteral("<p>Die E-Mail mit Ihrem Einspruch wurde nicht versendet.<p><p>Mögliche "
                                                   "Gründe:<ul><li>Es wurde kein E-Mail-Programm gefunden.</li><li>Sie haben "
                                                   "das Versenden der E-Mail abgebrochen.</li></ul>") +
                                        QStringLiteral("<p>Wenn das E-Mail-Programm nicht gefunden wurde, starten Sie es "
                                                       "bitte manuell und kopieren Sie die Bestandteile für den Einspruch in "
                                                       "eine neue E-Mail.</p>"),
                                    false, QStringLiteral("Fehler"));
                    return false;
                }
                kltMessageQuestion question(
                    this,
                    macro(QStringLiteral("<p>$TR(Der_PROGNAMEJAHR) hat eine E-Mail mit dem Einspruch erzeugt und an Ihr "
                                         "E-Mail-Programm übergeben.</p><p>Sie müssen die E-Mail nun nur noch über Ihr "
                                         "E-Mail-Programm absenden.</p><p>Konnten Sie die E-Mail erfolgreich versenden?</p>")),
                    false, QStringLiteral("E-Mail wurde erstellt"));
                if (question.isNo())
                    return false;
                savePDFFileToAbgabedaten();
                erfolg(QStringLiteral("Einspruch versendet"),
                       QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erfolgreich "
                                      "versendet$SEMIBOLD_OFF()</font>"));
            } else {
                // The parts to copy by hand, each with its button.
                BescheidpruefungEinspruchMailKopierenDialog copy(address, subject, body,
                                                                 m_printItems.isEmpty() ? QString() : m_printItems.first().first,
                                                                 this);
                if (KltServices::Interaction::execDialog(&copy) != QDialog::Accepted)
                    return false;
                savePDFFileToAbgabedaten();
                erfolg(QStringLiteral("Einspruch erstellt"),
                       QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erstellt$SEMIBOLD_OFF()</font>"));
            }
        } else if (way == bescheidpruefung::ELSTER) {
            if (m_certificateBox && m_certificateBox->currentData().toInt() <= 0) {
                kltMessageError(this, QStringLiteral("<p>Bitte wählen Sie ein Zertifikat aus.</p>"), false,
                                QStringLiteral("Fehler"));
                return false;
            }
            if (!sendEinspruch(bescheidpruefung::ELSTER))
                return false;
            erfolg(QStringLiteral("Einspruch versendet"),
                   QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erfolgreich "
                                  "versendet$SEMIBOLD_OFF()</font>"));
        } else if (way == bescheidpruefung::SENDEDIENST) {
            if (!sendEinspruch(bescheidpruefung::SENDEDIENST))
                return false;
            erfolg(QStringLiteral("Einspruch versendet"),
                   QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erfolgreich "
                                  "versendet$SEMIBOLD_OFF()</font>"));
        }
    }
    if (QWidget* main = kxCommonApplication::commonMainWidget())
        QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("NB[B]")));
    return true;
}

bool BescheidpruefungStepEinspruch::sendEinspruch(int versandart)
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return false;
    if (versandart == bescheidpruefung::ELSTER) {
        kltElsterEinspruchData elster = d->getElsterEinspruchData(nullptr);
        kltElsterCertificate certificate = kltElsterCertificateInfo::getCertificate(false, -1, false);
        const bool ok = kltElsterTaxGui(kxCommonApplication::appMainWidget(false)).send(elster, certificate, true, false, true);
        if (ok)
            m_printItems = elster.getSendingPDFItemList();
        return ok;
    }
    if (versandart == bescheidpruefung::SENDEDIENST) {
        QString userId, account, caseAccount, year, personText;
        kltABATaxCore::getCredentials(d->getBesitzer(), userId, account, caseAccount, year, personText);
        kltABAEinspruchData aba = d->getABAEinspruchData(nullptr);
        // The objection's form goes with it, and the case keeps the sending
        // as a filing record; taken (also still pending) is success.
        kltABATaxCore core(QStringLiteral("quon"), kltABATaxCore::getLogFilePath());
        const kltABATaxCoreResult result = klt_abaSendEinspruch(core, userId, caseAccount, personText, aba);
        m_printItems.clear();
        if (result.getABAError() != 0) {
            kltABATaxGui(kxCommonApplication::appMainWidget(false), kltABATaxCore::getLogFilePath()).showError(result);
            return false;
        }
        for (const kltABAPdfItem& item : aba.getSendingPDFItemList())
            m_printItems.append({item.path, item.title});
        return true;
    }
    klt_logAssert(SourceFile, __LINE__, QStringLiteral("Nicht unterstützte versandart"));
    return false;
}

void BescheidpruefungStepEinspruch::savePDFFile()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    const QList<kltElsterPDFPrintItem> items = m_printItems;
    for (int i = 0; i < items.size(); ++i) {
        const int number = items.size() > 1 ? i + 1 : 0;
        const QString target = KltServices::Interaction::getSaveFileName(
            this, macro(QStringLiteral("Kopie für eigene Unterlagen als PDF $TR(speichern)")),
            d->getEinspruchPdfDateiname(false, number), QStringLiteral("*.pdf"));
        if (target.isEmpty())
            return;
        const QString source = items.at(i).first;
        // The file itself needs no copy; otherwise the old target is replaced
        // only once the copy is complete.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
            continue;
        if (!KltSafeFile::copy(source, target)) {
            kltMessageError(this,
                            macro(QStringLiteral("Die Kopie für die eigenen Unterlagen konnte nicht $TR(gespeichert) werden: "
                                                 "%1"))
                                .arg(KltServices::literalText(KLT::global::kx_toNativeSeparators(target))),
                            false, QStringLiteral("Fehler"));
        }
    }
}

void BescheidpruefungStepEinspruch::savePDFFileToAbgabedaten()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    const BesitzerType person = d->getBesitzer() == 2 ? BESITZER_EHEGATTE : BESITZER_STPFL;
    kltAbgabeDaten record(kltAbgabeDaten::VorgangEinspruchFormular, person);
    record.setZeitpunkt(QDateTime::currentDateTime());
    record.setDescription(QStringLiteral("Einspruch"));
    record.setTitel(QStringLiteral("Einspruch"));
    record.setElsterSteuernummer(d->getElsterSteuernummer());
    const BescheidpruefungWizardData::PersonInfo info = d->getPersonInfo(person == BESITZER_EHEGATTE ? 1 : 0);
    record.setPersonName(QStringList{info.vorname, info.name}.join(QLatin1Char(' ')).trimmed());
    if (auto* window = qobject_cast<kxProjectMainWindow*>(kxCommonApplication::commonMainWidget()))
        record.setProjectFilePath(window->getFName(0));
    else
        record.setProjectFilePath(kxOptionsGlobal::getOptionData(QStringLiteral("FallSpeicherort"),
                                                                 QStringLiteral("FileProperties")).toQString());
    if (!GlobalInst::instance().getProgrammname().isEmpty())
        record.setProgrammVersion(GlobalInst::instance().getProgrammname() + QStringLiteral(" (") +
                                  QCoreApplication::applicationVersion() + QStringLiteral(")"));
    DocumentContainer documents(ProjektIndex::activeIndex());
    int stored = 0;
    for (const kltElsterPDFPrintItem& item : m_printItems) {
        const QString uuid = documents.appendFileFromPath(
            item.first, QStringLiteral("Einspruch vom %1 gegen Bescheid vom %2")
                            .arg(record.getZeitpunkt().toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                                 d->getBescheiddatum().getString(QString())));
        if (uuid.isEmpty()) {
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("Einspruch-PDF konnte nicht im Fall gespeichert werden"));
            continue;
        }
        record.setDocumentContainerUUID(kltAbgabeDaten::DokEinspruch, uuid, stored++);
    }
    if (stored == 0)
        return;
    record.setStatus(2);
    AbgabeContainer().update(record);
}

} // namespace KLT
