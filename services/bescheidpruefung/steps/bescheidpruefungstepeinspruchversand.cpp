// The objection step's sending: the ELSTER certificate, the sending
// service's identification and consent, the checks before sending, the
// sending and mailing of the objection, and the keeping of its files.
#include "bescheidpruefungstepeinspruchversand.h"

#include "bescheidpruefungmessages.h"
#include "bescheidpruefungwizardids.h"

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
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>

namespace KLT {

namespace {

// Carries an objection from the choice of a certificate, or the log-in to the sending service,
// through to sending, mailing and filing. The data and the way chosen come from callbacks, called
// again in the methods that need them, so a change on the page counts at the next call. The
// service's answer passes through identityStatus() to the widgets, to their text and to
// checkNecessary(), which has to run before send(), as send() does not repeat its checks. The file
// list m_files is shared: send() replaces it on success, while mail(), savePDFFile() and
// keepInCase() read it.
const char* const SourceFile = "services/bescheidpruefung/steps/bescheidpruefungstepeinspruchversand";
const QString Printer = QStringLiteral("Printer");
const QString Private = QStringLiteral("Private");

// Expands macros such as $TR(...) in a message. A %1 in the text is filled in after this call, so
// that inserted text is not itself read as a macro.
QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

} // namespace

// The page becomes the QObject parent, so this object is deleted with it at the latest. Both
// callbacks are called without a test and must be set; data may return null, which the methods
// check for, while way must give a value at any time.
BescheidpruefungEinspruchVersand::BescheidpruefungEinspruchVersand(
    QWidget* page, std::function<BescheidpruefungWizardData*()> data, std::function<int()> way)
    : QObject(page)
    , m_page(page)
    , m_data(std::move(data))
    , m_way(std::move(way))
{
}

// To be called when the options are laid out anew. Apart from the login widget, a QPointer, the
// members are plain pointers that would dangle once their widgets are deleted. Every connection
// from the cloud manager to this object is cut as well, so the new layout has to connect them
// again, and a second layout does not lead to slots running twice.
void BescheidpruefungEinspruchVersand::forgetWidgets()
{
    m_widgets = Widgets();
    if (kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance())
        disconnect(cloud, nullptr, this, nullptr);
}

// ---------------------------------------------------------------- certificates

void BescheidpruefungEinspruchVersand::fillSignatureList()
{
    // Ways without a certificate leave the box null, and there is then nothing to fill.
    if (!m_widgets.certificateBox)
        return;
    m_signatureList.update();
    {
        // Clearing the box and adding the first entry both change the current row. Unblocked, that
        // would reach onSignatureSelectionChanged() as a choice of the value 0 and overwrite the
        // saved certificate.
        const QSignalBlocker block(m_widgets.certificateBox);
        m_widgets.certificateBox->clear();
        m_widgets.certificateBox->addItem(QStringLiteral("Kein ELSTER-Zertifikat ausgewählt"), 0);
    }
    if (!m_signatureList.isEmpty()) {
        {
            const QSignalBlocker block(m_widgets.certificateBox);
            // The item data is the registry index, not the row, as the first row is already taken
            // by the entry for no certificate. An entry with registry index 7 in row 1 is
            // therefore found and saved as 7.
            for (const kltElsterCertificateInfoItem& item : m_signatureList.list()) {
                m_widgets.certificateBox->addItem(certificateText(item), item.registryIndex);
                m_widgets.certificateBox->setItemData(m_widgets.certificateBox->count() - 1, item.text, Qt::ToolTipRole);
            }
        }
        // The signals are not blocked here, so that a certificate just added is saved as the choice.
        m_widgets.certificateBox->setCurrentIndex(qMax(0, m_widgets.certificateBox->findData(m_signatureList.currentRegistryIndex())));
    } else {
        m_widgets.certificateBox->setCurrentIndex(0);
    }
    {
        const QSignalBlocker block(m_widgets.certificateBox);
        // The value -1 marks the entry that opens the dialog instead of choosing a certificate. It
        // is added after the current row was looked up, so that the lookup cannot land on it.
        m_widgets.certificateBox->addItem(QStringLiteral("Zertifikat hinzufügen oder bearbeiten"), -1);
        if (m_signatureList.isEmpty())
            m_widgets.certificateBox->setCurrentIndex(0);
    }
}

// Builds the entry from whatever parts are there. Without a holder the file name stands in: a path
// ending in "cert.pfx" with the kind "Datei" gives "cert.pfx (Datei)", and an error text would
// follow after a dash.
QString BescheidpruefungEinspruchVersand::certificateText(const kltElsterCertificateInfoItem& item)
{
    // The heading above the box already says what it holds, so an entry names only holder and kind.
    QString text = item.holder.isEmpty() ? QFileInfo(item.text).fileName() : item.holder;
    if (!item.kind.isEmpty())
        text += QStringLiteral(" (%1)").arg(item.kind);
    if (!item.error.isEmpty())
        text += QStringLiteral(" – %1").arg(item.error);
    return text;
}

// Tells three values of the item data apart: -1 opens the dialog, a positive number is a
// certificate's registry index, and the rest means no certificate. The row -1, which Qt reports
// for an emptied box, is ignored and leaves the saved choice alone.
void BescheidpruefungEinspruchVersand::onSignatureSelectionChanged(int p_index)
{
    if (p_index < 0 || !m_widgets.certificateBox)
        return;
    const int value = m_widgets.certificateBox->itemData(p_index).toInt();
    if (value == -1) {
        // The dialog's method ends by refilling the box, which also takes the selection off this
        // entry when the dialog was cancelled.
        onAddSignatureClicked();
        return;
    }
    if (value > 0) {
        saveSignatureSelection(QString::number(value));
        // The choice is kept in two places, the options and the signature list's current index.
        // Both have to be set, because fillSignatureList() picks the current row from the list's
        // index.
        m_signatureList.updateRegistryCurrentArrayIndex(value);
    } else {
        m_signatureList.updateRegistryCurrentArrayIndex(0);
        saveSignatureSelection(QStringLiteral("0"));
    }
}

// Text that is not a number reads as 0 and counts as no certificate. For "7" the option Abgabeart
// becomes 4 and ElsterSigSelection 7; for "0" only Abgabeart is set, to 2, and ElsterSigSelection
// keeps its former value.
void BescheidpruefungEinspruchVersand::saveSignatureSelection(const QString& index)
{
    const int current = index.toInt();
    if (current != 0) {
        kxOptionsGlobal::updateOptionData(DatenTyp(4), QStringLiteral("Abgabeart"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(current), QStringLiteral("ElsterSigSelection"), Printer);
    } else {
        kxOptionsGlobal::updateOptionData(DatenTyp(2), QStringLiteral("Abgabeart"), Printer);
    }
}

void BescheidpruefungEinspruchVersand::onAddSignatureClicked()
{
    // The first certificate is added at once; with some there is the list
    // to add, edit, remove and choose.
    const int before = KLT::ElsterSignatureList::chosenIndex();
    // Brought up to date before the dialog, as the emptiness of the list decides which dialog
    // opens.
    m_signatureList.update();
    const int after = m_signatureList.isEmpty() ? KLT::ElsterSignatureDialog::addCertificate(m_page)
                                                : KLT::ElsterSignatureDialog::run(m_page);
    // The list was last updated before the dialog, so isEmpty() still tells the state from before
    // it. The first certificate is thus saved even if its index equals the one read earlier, while
    // closing the list dialog with the same choice saves nothing.
    if (after > 0 && (after != before || m_signatureList.isEmpty()))
        saveSignatureSelection(QString::number(after));
    // Runs after a cancel too, as certificates may have been edited or removed and the box must
    // leave the entry that opened the dialog.
    fillSignatureList();
}

// ---------------------------------------------------------------- identification

int BescheidpruefungEinspruchVersand::postidentStatus(int serviceStatus)
{
    // Values not listed, 4 among them, become 0, and the page then offers the identification as if
    // none had been started.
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

// The pointer completed must not be null; it is set on every path. The result 0 stands for several
// cases at once: no data, not logged in, a failed query, or no identification under way. Callers
// that need to tell a missing log-in apart ask isLoggedIn() themselves.
int BescheidpruefungEinspruchVersand::identityStatus(bool* completed) const
{
    *completed = false;
    BescheidpruefungWizardData* d = m_data();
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

// Shows the part of the page that fits the log-in and the identification. Logged out, only the
// login widget is shown. Logged in with status 0, the title, description and button for
// identifying appear; with 2 or 5 the description and the link to check again; with 3 only the
// consent remains.
void BescheidpruefungEinspruchVersand::checkWidgetStates()
{
    BescheidpruefungWizardData* d = m_data();
    if (!d || !d->cloudAccessManager()) {
        klt_logAssert(SourceFile, __LINE__, QStringLiteral("dptr != nullptr && dptr->cloudmanager() != nullptr nullptr"));
        return;
    }
    // The title stands for the whole group: the other identification and consent widgets are used
    // below without a test, so a layout that sets the title must set them all.
    if (m_way() != bescheidpruefung::SENDEDIENST || !m_widgets.identifyTitle)
        return;
    const bool l = d->cloudAccessManager()->isLoggedIn();
    bool c = false;
    const int s = identityStatus(&c);
    // Pending or failed: the link to check again takes the place of the identify button.
    const bool p = s == 2 || s == 5;
    m_widgets.identifyTitle->setVisible(l && !c && !p);
    m_widgets.identifyDescription->setVisible(l && !c);
    m_widgets.identifyButton->setVisible(l && !c && !p);
    m_widgets.recheckLink->setVisible(l && p);
    m_widgets.consentTitle->setVisible(l);
    m_widgets.consentBox->setVisible(l);
    m_widgets.consentText->setVisible(l);
    // The login widget can be deleted on its own; its QPointer is then null.
    if (m_widgets.login)
        m_widgets.login->setVisible(!l);
}

// Queries the status itself instead of taking it from checkWidgetStates(), so it can be called
// alone. For status 3 the text stays empty, which goes unseen because checkWidgetStates() hides
// the label once the identification is completed.
void BescheidpruefungEinspruchVersand::updateIdentificationDescription()
{
    BescheidpruefungWizardData* d = m_data();
    if (!d || !d->cloudAccessManager() || !m_widgets.identifyDescription) {
        klt_logAssert(SourceFile, __LINE__,
                      QStringLiteral("dptr != nullptr && dptr->cloudmanager() != nullptr && m_widgets.identifyDescription != nullptr "
                                     "nullptr"));
        return;
    }
    if (m_way() != bescheidpruefung::SENDEDIENST)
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
    m_widgets.identifyDescription->setText(text);
}

// Copies the service's answer into the assessment check's data. A log-out or a failed query also
// stores false, so the stored flag can fall back after it was true.
void BescheidpruefungEinspruchVersand::checkIdentificationState()
{
    BescheidpruefungWizardData* d = m_data();
    if (!d || !d->cloudAccessManager())
        return;
    bool c = false;
    identityStatus(&c);
    d->setIdentificationCompleted(c);
}

// Renews an existing login and never starts one: without a log-in it does nothing.
void BescheidpruefungEinspruchVersand::updateIdentificationState()
{
    BescheidpruefungWizardData* d = m_data();
    if (d && d->cloudAccessManager() && d->cloudAccessManager()->isLoggedIn())
        d->cloudAccessManager()->renewLogin();
}

// The outcome of the setup is not looked at here; the status is asked for again however it ended.
void BescheidpruefungEinspruchVersand::processIdentification()
{
    if (!m_data())
        return;
    startABAEinrichtung(m_page, 1);
    postCheckIdentification();
}

// The order matters: the login is renewed before the status is read, and the stored flag, the
// visibility and the text then follow from that reading.
void BescheidpruefungEinspruchVersand::postCheckIdentification()
{
    updateIdentificationState();
    checkIdentificationState();
    checkWidgetStates();
    updateIdentificationDescription();
}

// The same refresh as postCheckIdentification(), but without renewing the login, which has only
// just been made.
void BescheidpruefungEinspruchVersand::onCloudLoggedIn()
{
    checkIdentificationState();
    checkWidgetStates();
    updateIdentificationDescription();
}

void BescheidpruefungEinspruchVersand::onCloudLoggedOut()
{
    checkWidgetStates();
    // Consent does not outlast the log-in. Unchecking a checked box emits its state change, and
    // through onPermissionStateChanged(), where connected, the permission in the data is withdrawn
    // too.
    if (m_widgets.consentBox)
        m_widgets.consentBox->setChecked(false);
}

void BescheidpruefungEinspruchVersand::onPermissionStateChanged(int p_newState)
{
    // Only the full check mark counts as consent; a partly checked state would withdraw it.
    if (BescheidpruefungWizardData* d = m_data())
        d->setPermissionGranted(p_newState == Qt::Checked);
}

// ---------------------------------------------------------------- sending

bool BescheidpruefungEinspruchVersand::checkNecessary()
{
    BescheidpruefungWizardData* d = m_data();
    // The other ways need neither log-in nor consent here and pass at once. Missing data passes as
    // well, and send() is then the one to return false.
    if (m_way() != bescheidpruefung::SENDEDIENST || !d || !d->cloudAccessManager())
        return true;
    kxCloudAccessManager* cloud = d->cloudAccessManager();
    if (!cloud->isLoggedIn()) {
        kltMessageError(m_page, macro(QStringLiteral("Bitte melden Sie sich mit Ihrem $TR(TAMRIKKONTO) an.")), false,
                        QStringLiteral("Nicht angemeldet"));
        return false;
    }
    // The status is asked for afresh instead of reading the stored flag, which may be older. The
    // checks run in order and stop at the first failure, so the user sees one message at a time.
    bool completed = false;
    identityStatus(&completed);
    if (!completed) {
        kltMessageError(m_page,
                        QStringLiteral("Bevor Sie Ihren Einspruch an das Finanzamt versenden können, müssen Sie sich "
                                       "identifizieren."),
                        false, QStringLiteral("Nicht identifiziert"));
        return false;
    }
    if (d->isPermissionGranted())
        return true;
    // A test sending needs the consent just as a real one does; only the wording differs.
    if (BescheidpruefungWizardData::isElsterTestversand())
        kltMessageError(m_page, QStringLiteral("Bitte bestätigen Sie, dass die Daten testweise gesendet werden dürfen."), false,
                        QStringLiteral("Erlaubnis erteilen"));
    else
        kltMessageError(m_page,
                        QStringLiteral("Bitte bestätigen Sie vor der Abgabe, dass Ihre Angaben vollständig und richtig "
                                       "sind."),
                        false, QStringLiteral("Vollständigkeit bestätigen"));
    return false;
}

void BescheidpruefungEinspruchVersand::erfolg(const QString& titel, const QString& text)
{
    // The success message; a copy for the user's own files as often as asked.
    BescheidpruefungEinspruchSuccessMessage message(titel, text, m_page);
    // The dialog blocks until it is closed, and the copy can be asked for repeatedly meanwhile.
    // The message lives on the stack, so the connection ends with it.
    connect(&message, &BescheidpruefungEinspruchSuccessMessage::savePDFFile, this, &BescheidpruefungEinspruchVersand::savePDFFile);
    const KltServices::NoWaitCursor noWait;
    KltServices::Interaction::execDialog(&message);
}

void BescheidpruefungEinspruchVersand::erfolgErstellt()
{
    erfolg(QStringLiteral("Einspruch erstellt"),
           QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erstellt$SEMIBOLD_OFF()</font>"));
}

void BescheidpruefungEinspruchVersand::erfolgVersendet()
{
    erfolg(QStringLiteral("Einspruch versendet"),
           QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Ihr Einspruch wurde erfolgreich "
                          "versendet$SEMIBOLD_OFF()</font>"));
}

// Returns true only after the user has confirmed, by accepting the copy dialog or by answering
// that the e-mail went out. Only then is the objection kept with the case, so a cancelled attempt
// leaves no filing record.
bool BescheidpruefungEinspruchVersand::mail(const QString& address, const QString& subject, const QString& body,
                                            int mode)
{
    if (mode != 2) {
        // The parts to copy by hand, each with its button.
        BescheidpruefungEinspruchMailKopierenDialog copy(address, subject, body,
                                                         m_files.isEmpty() ? QString() : m_files.first().first, m_page);
        if (KltServices::Interaction::execDialog(&copy) != QDialog::Accepted)
            return false;
        // Kept before the message, which blocks until closed. It says "erstellt" and not
        // "versendet", since copying the parts does not show that an e-mail was sent.
        keepInCase();
        erfolgErstellt();
        return true;
    }
    QUrl mail;
    mail.setScheme(QStringLiteral("mailto"));
    mail.setPath(address);
    QUrlQuery query;
    // Subject and body are encoded before they enter the query. An "&" becomes %26 and a line feed
    // %0A; a bare "&" would end the value and cut off the rest of the text.
    query.addQueryItem(QStringLiteral("subject"), QString::fromUtf8(QUrl::toPercentEncoding(subject)));
    query.addQueryItem(QStringLiteral("body"), QString::fromUtf8(QUrl::toPercentEncoding(body)));
    mail.setQuery(query);
    // The notice stands while the mail program takes the e-mail.
    auto* notice = new BescheidpruefungEinspruchMessage(m_page);
    if (!KltServices::AppContext::instance().isTestMode()) {
        notice->show();
        // Lets the notice be painted before openUrl() holds up the event loop.
        QCoreApplication::processEvents();
    }
    const bool opened = KltServices::Desktop::openUrl(mail);
    delete notice;
    if (!opened) {
        kltMessageError(m_page,
                        QStringLiteral("<p>Die E-Mail mit Ihrem Einspruch wurde nicht versendet.<p><p>Mögliche "
                                       "Gründe:<ul><li>Es wurde kein E-Mail-Programm gefunden.</li><li>Sie haben "
                                       "das Versenden der E-Mail abgebrochen.</li></ul>") +
                            QStringLiteral("<p>Wenn das E-Mail-Programm nicht gefunden wurde, starten Sie es "
                                           "bitte manuell und kopieren Sie die Bestandteile für den Einspruch in "
                                           "eine neue E-Mail.</p>"),
                        false, QStringLiteral("Fehler"));
        return false;
    }
    // A successful openUrl() only means that the address was handed over, so whether the e-mail
    // was really sent has to be asked.
    kltMessageQuestion question(
        m_page,
        macro(QStringLiteral("<p>$TR(Der_PROGNAMEJAHR) hat eine E-Mail mit dem Einspruch erzeugt und an Ihr "
                             "E-Mail-Programm übergeben.</p><p>Sie müssen die E-Mail nun nur noch über Ihr "
                             "E-Mail-Programm absenden.</p><p>Konnten Sie die E-Mail erfolgreich versenden?</p>")),
        false, QStringLiteral("E-Mail wurde erstellt"));
    if (question.isNo())
        return false;
    keepInCase();
    erfolgVersendet();
    return true;
}

// Sends by the way given, not by the one the page shows, and returns true only when the sending
// succeeded. Success messages are left to the caller.
bool BescheidpruefungEinspruchVersand::send(int versandart)
{
    BescheidpruefungWizardData* d = m_data();
    if (!d)
        return false;
    if (versandart == bescheidpruefung::ELSTER) {
        kltElsterEinspruchData elster = d->getElsterEinspruchData(nullptr);
        kltElsterCertificate certificate = kltElsterCertificateInfo::getCertificate(false, -1, false);
        // On failure m_files keeps its former entries; only a successful sending replaces them
        // with its own files.
        const bool ok = kltElsterTaxGui(kxCommonApplication::appMainWidget(false)).send(elster, certificate, true, false, true);
        if (ok)
            m_files = elster.getSendingPDFItemList();
        return ok;
    }
    if (versandart == bescheidpruefung::SENDEDIENST) {
        QString userId, account, caseAccount, year, personText;
        kltABATaxCore::getCredentials(d->getBesitzer(), userId, account, caseAccount, year, personText);
        kltABAEinspruchData aba = d->getABAEinspruchData(nullptr);
        // The objection's form goes with it, and the case keeps the sending as
        // a filing record. A sending the service took counts as a success, even
        // while it is still pending.
        kltABATaxCore core(QStringLiteral("quon"), kltABATaxCore::getLogFilePath());
        const kltABATaxCoreResult result = klt_abaSendEinspruch(core, userId, caseAccount, personText, aba);
        // Emptied before the result is looked at, so after an error from the service the list is
        // empty, unlike on the ELSTER way.
        m_files.clear();
        if (result.getABAError() != 0) {
            kltABATaxGui(kxCommonApplication::appMainWidget(false), kltABATaxCore::getLogFilePath()).showError(result);
            return false;
        }
        for (const kltABAPdfItem& item : aba.getSendingPDFItemList())
            m_files.append({item.path, item.title});
        return true;
    }
    // Ways such as e-mail or printing do not belong here; they are logged and refused.
    klt_logAssert(SourceFile, __LINE__, QStringLiteral("Nicht unterstützte versandart"));
    return false;
}

// Asks for a target for each file in turn; with no files it does nothing.
void BescheidpruefungEinspruchVersand::savePDFFile()
{
    BescheidpruefungWizardData* d = m_data();
    if (!d)
        return;
    // A copy of the list, so the loop keeps to the same files while the save dialog runs its own
    // event loop.
    const QList<kltElsterPDFPrintItem> items = m_files;
    for (int i = 0; i < items.size(); ++i) {
        // A single file gets the number 0, several count from 1: three files give 1, 2 and 3.
        const int number = items.size() > 1 ? i + 1 : 0;
        const QString target = KltServices::Interaction::getSaveFileName(
            m_page, macro(QStringLiteral("Kopie für eigene Unterlagen als PDF $TR(speichern)")),
            d->getEinspruchPdfDateiname(false, number), QStringLiteral("*.pdf"));
        // A cancel ends the whole run, not just this file; copies already made stay.
        if (target.isEmpty())
            return;
        const QString source = items.at(i).first;
        // The file itself needs no copy; otherwise the old target is replaced
        // only once the copy is complete.
        if (QFileInfo(target).absoluteFilePath() == QFileInfo(source).absoluteFilePath())
            continue;
        if (!KltSafeFile::copy(source, target)) {
            // The path goes in after the macros are expanded, so a "$" in a folder name stays as
            // it is. The loop then goes on with the next file.
            kltMessageError(m_page,
                            macro(QStringLiteral("Die Kopie für die eigenen Unterlagen konnte nicht $TR(gespeichert) werden: "
                                                 "%1"))
                                .arg(KltServices::literalText(KLT::global::kx_toNativeSeparators(target))),
                            false, QStringLiteral("Fehler"));
        }
    }
}

// Stores the files as documents first and writes the filing record last, so that the record refers
// only to documents that exist. Each call creates a new record.
void BescheidpruefungEinspruchVersand::keepInCase()
{
    BescheidpruefungWizardData* d = m_data();
    if (!d)
        return;
    // Any owner other than the spouse is filed under the taxpayer.
    const BesitzerType person = d->getBesitzer() == BESITZER_EHEGATTE ? BESITZER_EHEGATTE : BESITZER_STPFL;
    kltAbgabeDaten record(kltAbgabeDaten::VorgangEinspruchFormular, person);
    record.setZeitpunkt(QDateTime::currentDateTime());
    record.setDescription(QStringLiteral("Einspruch"));
    record.setTitel(QStringLiteral("Einspruch"));
    record.setElsterSteuernummer(d->getElsterSteuernummer());
    const BescheidpruefungWizardData::PersonInfo info = d->getPersonInfo(
        person == BESITZER_EHEGATTE ? BescheidpruefungWizardData::ArtEhegatte : BescheidpruefungWizardData::ArtSteuerpflichtiger);
    // The trim removes the space that joining leaves when one of the two names is empty.
    record.setPersonName(QStringList{info.vorname, info.name}.join(QLatin1Char(' ')).trimmed());
    // With a project window the path comes from it; otherwise from the path kept in the options.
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
    // The time in the title is the record's own, so all documents of one objection carry the same
    // one and match the record.
    for (const kltElsterPDFPrintItem& item : m_files) {
        const QString uuid = documents.appendFileFromPath(
            item.first, QStringLiteral("Einspruch vom %1 gegen Bescheid vom %2")
                            .arg(record.getZeitpunkt().toString(QStringLiteral("dd.MM.yyyy hh:mm")),
                                 d->getBescheiddatum().getString(QString())));
        if (uuid.isEmpty()) {
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("Einspruch-PDF konnte nicht im Fall gespeichert werden"));
            continue;
        }
        // The counter rises only for stored files, so the positions have no gaps: if the second of
        // three files fails, the others take 0 and 1.
        record.setDocumentContainerUUID(kltAbgabeDaten::DokEinspruch, uuid, stored++);
    }
    // Without a single stored document no record is written.
    if (stored == 0)
        return;
    record.setStatus(2);
    AbgabeContainer().update(record);
}

} // namespace KLT
