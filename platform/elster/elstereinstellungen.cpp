/*
 * Lets the user choose ELSTER test sending and leads on to the certificate list. Callers come in
 * through the static showCategory, which picks the window by its category. The constructor reads
 * the stored option into the check box and accept() writes it back; in between the check box alone
 * holds the choice, so Cancel has nothing to undo.
 */
#include "elstereinstellungen.h"

#include "elstersignaturedialog.h"

#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString Printer = QStringLiteral("Printer");
const QString Testversand = QStringLiteral("ElsterTestversandAnwender");
const QString Datenuebertragung = QStringLiteral("Datenübertragung");
const QString Zertifikat = QStringLiteral("ELSTER-Zertifikat");
} // namespace

bool kxProfilesPropertiesDlg::hasCategory(const QString& category)
{
    // Keep in step with showCategory: a category named only here would be logged there and
    // answered with false.
    return category == Datenuebertragung || category == Zertifikat;
}

kxProfilesPropertiesDlg::kxProfilesPropertiesDlg(QWidget* parent, const QString&, const QString& page)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("kxProfilesPropertiesDlg"));
    const QString title = kx_replaceMacroText(page.isEmpty() ? QStringLiteral("ELSTER-$TR(Einstellungen)") : page, nullptr, nullptr);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    // The bold markup makes the label read its text as rich text, so a page name with an ampersand
    // or an angle bracket has to be escaped.
    auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()), this);
    layout->addWidget(heading);
    m_testversand = new QCheckBox(QStringLiteral("ELSTER-Testversand: Daten nur zur Probe senden"), this);
    m_testversand->setObjectName(QStringLiteral("elsterTestversand"));
    m_testversand->setChecked(kxOptionsGlobal::getBoolOption(Testversand, Printer));
    layout->addWidget(m_testversand);
    auto* note = new QLabel(QStringLiteral("Beim Testversand nimmt die Finanzverwaltung die Daten entgegen, verarbeitet sie "
                                           "aber <b>nicht</b> und löscht sie wieder. So können Sie den Versand ausprobieren."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* certificates = new QPushButton(QStringLiteral("ELSTER-Zertifikate ..."), this);
    certificates->setObjectName(QStringLiteral("elsterZertifikate"));
    connect(certificates, &QPushButton::clicked, this, &kxProfilesPropertiesDlg::showCertificates);
    layout->addWidget(certificates, 0, Qt::AlignLeft);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &kxProfilesPropertiesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

bool kxProfilesPropertiesDlg::showCategory(const QString& category, const QString& page, QWidget* parent, void*, bool)
{
    // Must come before the next test, which turns away whatever is not "Datenübertragung".
    if (category == Zertifikat) {
        KLT::ElsterSignatureDialog::run(parent);
        return true;
    }
    if (category != Datenuebertragung) {
        kx_logInfo(QStringLiteral("Einstellungen: keine Seite %1 / %2").arg(category, page));
        return false;
    }
    // True is returned after Cancel too: it says that the page exists, not that something was
    // stored.
    kxProfilesPropertiesDlg dialog(parent, category, page);
    KltServices::Interaction::execDialog(&dialog);
    return true;
}

void kxProfilesPropertiesDlg::showCertificates()
{
    KLT::ElsterSignatureDialog::run(this);
}

void kxProfilesPropertiesDlg::accept()
{
    // The choice is stored as the number 1 or 0 and read back with getBoolOption under the same
    // key and section. When storing fails, the return below skips QDialog::accept(), so the dialog
    // stays open with the choice still ticked and the user can try again or cancel.
    if (!kxOptionsGlobal::updateOptionData(DatenTyp(m_testversand->isChecked() ? 1 : 0), Testversand, Printer)) {
        kltMessageError(this, QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."), false,
                        QStringLiteral("Fehler"));
        return;
    }
    QDialog::accept();
}
