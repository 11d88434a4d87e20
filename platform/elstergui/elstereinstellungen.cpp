#include "elstereinstellungen.h"

#include "elstersignaturedialog.h"

#include <platform/core/optionsglobal.h>
#include <platform/elster/elstersettings.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
const QString Printer = QStringLiteral("Printer");
const QString Testversand = QStringLiteral("ElsterTestversandAnwender");
const QString Datenuebertragung = QStringLiteral("Datenübertragung");
const QString Zertifikat = QStringLiteral("ELSTER-Zertifikat");
const QString Mitwirkung = QStringLiteral("Mitwirkung");

// The advisor's fields: option key and label.
const QList<QPair<QString, QString>>& mitwirkungFelder()
{
    static const QList<QPair<QString, QString>> all{
        {QStringLiteral("Name"), QStringLiteral("Name oder Firma:")}, {QStringLiteral("Strasse"), QStringLiteral("Straße:")},
        {QStringLiteral("Hausnummer"), QStringLiteral("Hausnummer:")}, {QStringLiteral("PLZ"), QStringLiteral("Postleitzahl:")},
        {QStringLiteral("Ort"), QStringLiteral("Ort:")},              {QStringLiteral("Telefon"), QStringLiteral("Telefon:")}};
    return all;
}
} // namespace

bool kxProfilesPropertiesDlg::hasCategory(const QString& category)
{
    return category == Datenuebertragung || category == Zertifikat || category == Mitwirkung;
}

kxProfilesPropertiesDlg::kxProfilesPropertiesDlg(QWidget* parent, const QString& category, const QString& page)
    : QDialog(parent), m_category(category)
{
    setObjectName(QStringLiteral("kxProfilesPropertiesDlg"));
    // Title, system menu and close button, no help button.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint
                   | Qt::WindowCloseButtonHint);
    const QString title = kx_replaceMacroText(page.isEmpty() ? QStringLiteral("ELSTER-$TR(Einstellungen)") : page, nullptr, nullptr);
    setWindowTitle(title);
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("<b>%1</b>").arg(title.toHtmlEscaped()), this);
    layout->addWidget(heading);
    if (category == Mitwirkung)
        buildMitwirkung(layout);
    else
        buildDatenuebertragung(layout);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &kxProfilesPropertiesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void kxProfilesPropertiesDlg::buildDatenuebertragung(QVBoxLayout* layout)
{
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
}

void kxProfilesPropertiesDlg::buildMitwirkung(QVBoxLayout* layout)
{
    auto* note = new QLabel(QStringLiteral("Hat eine Person oder Firma bei der Anfertigung der Steuererklärung mitgewirkt "
                                           "(zum Beispiel ein Steuerberater), tragen Sie sie hier ein. Die Angaben werden "
                                           "mit jeder ELSTER-Übermittlung an das Finanzamt gesendet. Lassen Sie alle Felder "
                                           "leer, wenn niemand mitgewirkt hat."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    auto* form = new QFormLayout;
    for (const auto& field : mitwirkungFelder()) {
        auto* edit = new QLineEdit(kltElsterSettings::mitwirkender(field.first), this);
        edit->setObjectName(QStringLiteral("mitwirkung") + field.first);
        edit->setMaxLength(field.first == QLatin1String("PLZ") ? 5 : 100);
        form->addRow(field.second, edit);
        m_mitwirkung.insert(field.first, edit);
    }
    layout->addLayout(form);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("mitwirkungFehler"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(m_error);
}

bool kxProfilesPropertiesDlg::storeMitwirkung()
{
    // Checked before anything is written, so a rejected entry leaves the
    // stored advisor as it was.
    QHash<QString, QString> values;
    bool any = false;
    for (auto it = m_mitwirkung.cbegin(); it != m_mitwirkung.cend(); ++it) {
        values.insert(it.key(), it.value()->text().trimmed());
        any = any || !values.value(it.key()).isEmpty();
    }
    QStringList missing;
    for (const auto& field : mitwirkungFelder())
        if (any && field.first != QLatin1String("Hausnummer") && field.first != QLatin1String("Telefon")
            && values.value(field.first).isEmpty())
            missing << QString(field.second).remove(QLatin1Char(':'));
    QString why;
    if (!missing.isEmpty())
        why = QStringLiteral("Bitte ergänzen Sie: %1.").arg(missing.join(QStringLiteral(", ")));
    else if (any && !QRegularExpression(QStringLiteral("^\\d{5}$")).match(values.value(QStringLiteral("PLZ"))).hasMatch())
        why = QStringLiteral("Die Postleitzahl besteht aus fünf Ziffern.");
    else if (!QRegularExpression(QStringLiteral("^[0-9 +\\-/()]*$")).match(values.value(QStringLiteral("Telefon"))).hasMatch())
        why = QStringLiteral("Die Telefonnummer darf nur Ziffern, Leerzeichen und + - / ( ) enthalten.");
    if (!why.isEmpty()) {
        m_error->setText(why);
        return false;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        if (!kltElsterSettings::setMitwirkender(it.key(), it.value()))
            return false;
    return true;
}

bool kxProfilesPropertiesDlg::showCategory(const QString& category, const QString& page, QWidget* parent, void*, bool)
{
    if (category == Zertifikat) {
        KLT::ElsterSignatureDialog::run(parent);
        return true;
    }
    if (category != Datenuebertragung && category != Mitwirkung) {
        kx_logInfo(QStringLiteral("Einstellungen: keine Seite %1 / %2").arg(category, page));
        return false;
    }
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
    if (m_category == Mitwirkung) {
        if (!storeMitwirkung()) {
            if (m_error->text().isEmpty())
                kltMessageError(this, QStringLiteral("Die Angaben zur Mitwirkung konnten nicht gespeichert werden."), false,
                                QStringLiteral("Fehler"));
            return;
        }
        QDialog::accept();
        return;
    }
    if (!kxOptionsGlobal::updateOptionData(DatenTyp(m_testversand->isChecked() ? 1 : 0), Testversand, Printer)) {
        kltMessageError(this, QStringLiteral("Die Einstellungen konnten nicht gespeichert werden."), false,
                        QStringLiteral("Fehler"));
        return;
    }
    QDialog::accept();
}
