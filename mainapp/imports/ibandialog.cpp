/*
 * Computes a German IBAN from bank code and account number, and checks IBANs of any listed
 * country. The functions in the namespace wrap the shared validation routines and turn their
 * outcomes into German reasons; they need no dialog. The dialog only passes its fields to them and
 * shows the result or the reason in one label.
 */
#include <mainapp/imports/ibandialog.h>

#include <platform/core/ibancheck.h>

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace Iban {

namespace {
// Compares with the characters 0 to 9 because QChar::isDigit would also accept the digits of other
// scripts. Empty text is refused, since all_of alone would answer true for it.
bool digitsOnly(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}
} // namespace

// Answers an empty string on refusal and puts the reason into why, which may be null. On success
// why is cleared, so a reason from an earlier call does not remain.
QString germanIban(const QString& bankCode, const QString& account, QString* why)
{
    const QString blz = KLT_Validate::compactIban(bankCode);
    const QString konto = KLT_Validate::compactIban(account);
    auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return QString();
    };
    // The reasons are the dialog's own; the IBAN is made where the program
    // makes every German IBAN.
    if (!digitsOnly(blz) || blz.size() != 8)
        return refuse(QStringLiteral("Die Bankleitzahl hat 8 Ziffern."));
    if (!digitsOnly(konto) || konto.size() > 10)
        return refuse(QStringLiteral("Die Kontonummer hat höchstens 10 Ziffern."));
    const QString iban = KLT_Validate::germanIban(blz, konto);
    // Bank code and account have already passed their checks, so an empty result here is reported
    // as an unreadable country list and not as an input error.
    if (iban.isEmpty())
        return refuse(QStringLiteral("Die Liste der IBAN-Länder ist nicht lesbar; die IBAN lässt sich nicht prüfen."));
    if (why)
        why->clear();
    return iban;
}

bool check(const QString& input, QString* why)
{
    using KLT_Validate::IbanVerdict;
    const QString iban = KLT_Validate::compactIban(input);
    QString reason;
    // Valid is the one case that leaves the reason empty, and the answer is taken from that. A new
    // verdict must therefore set a reason, or the IBAN would count as valid.
    switch (KLT_Validate::checkIban(iban)) {
    case IbanVerdict::Valid:
        break;
    case IbanVerdict::NoCountry:
        reason = QStringLiteral("Eine IBAN beginnt mit dem Länderkennzeichen und zwei Prüfziffern.");
        break;
    case IbanVerdict::UnknownCountry:
        reason = QStringLiteral("Für das Länderkennzeichen „%1“ gibt es keine IBAN.").arg(iban.left(2));
        break;
    // For other countries the message names the length that was entered: "AT" with 19 characters
    // gives "hat nicht 19 Stellen".
    case IbanVerdict::WrongLength:
        reason = iban.startsWith(QLatin1String("DE"))
                     ? QStringLiteral("Eine deutsche IBAN hat 22 Stellen.")
                     : QStringLiteral("Eine IBAN mit dem Länderkennzeichen „%1“ hat nicht %2 Stellen.")
                           .arg(iban.left(2))
                           .arg(iban.size());
        break;
    case IbanVerdict::WrongCheckDigits:
        reason = QStringLiteral("Die Prüfziffern der IBAN stimmen nicht.");
        break;
    case IbanVerdict::NoTable:
        reason = QStringLiteral("Die Liste der IBAN-Länder ist nicht lesbar; die IBAN lässt sich nicht prüfen.");
        break;
    }
    if (why)
        *why = reason;
    return reason.isEmpty();
}

// Compacts first, then cuts blocks of four; mid stops at the end of the text, so the last block
// may be shorter. The 22 characters of a German IBAN give five blocks of four and one of two.
QString formatted(const QString& iban)
{
    const QString c = KLT_Validate::compactIban(iban);
    QStringList groups;
    for (int i = 0; i < c.size(); i += 4)
        groups << c.mid(i, 4);
    return groups.join(QLatin1Char(' '));
}

} // namespace Iban

// Builds the window with its three fields, the result label and the buttons. The second parameter
// is unnamed and has no effect.
kxIbanDialog::kxIbanDialog(QWidget* parent, bool) : QDialog(parent)
{
    setObjectName(QStringLiteral("kxIbanDialog"));
    setWindowTitle(QStringLiteral("IBAN-Rechner"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Berechnen Sie die IBAN eines deutschen Kontos aus Bankleitzahl und "
                                            "Kontonummer, oder prüfen Sie eine IBAN."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    m_blz = new QLineEdit(this);
    m_blz->setObjectName(QStringLiteral("bankleitzahl"));
    m_blz->setMaxLength(8);
    // The validator keeps out anything but digits, yet accepts fewer than 8 of them, so the exact
    // length is still checked when the IBAN is computed.
    m_blz->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), m_blz));
    m_konto = new QLineEdit(this);
    m_konto->setObjectName(QStringLiteral("kontonummer"));
    m_konto->setMaxLength(10);
    m_konto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_konto));
    m_iban = new QLineEdit(this);
    m_iban->setObjectName(QStringLiteral("iban"));
    // Leaves room for an IBAN typed in blocks: 34 characters in groups of four need 8 blanks,
    // together 42.
    m_iban->setMaxLength(42);
    form->addRow(QStringLiteral("&Bankleitzahl:"), m_blz);
    form->addRow(QStringLiteral("&Kontonummer:"), m_konto);
    form->addRow(QStringLiteral("&IBAN:"), m_iban);
    layout->addLayout(form);
    m_ergebnis = new QLabel(this);
    m_ergebnis->setObjectName(QStringLiteral("ergebnis"));
    m_ergebnis->setWordWrap(true);
    m_ergebnis->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_ergebnis);
    auto* buttons = new QDialogButtonBox(this);
    // Buttons with the action role do not close the dialog, so the user can compute and check
    // repeatedly. They need their own connections below.
    m_berechnen = buttons->addButton(QStringLiteral("IBAN &berechnen"), QDialogButtonBox::ActionRole);
    m_pruefen = buttons->addButton(QStringLiteral("IBAN &prüfen"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(m_berechnen, &QPushButton::clicked, this, &kxIbanDialog::berechnen);
    connect(m_pruefen, &QPushButton::clicked, this, &kxIbanDialog::pruefen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_berechnen->setDefault(true);
}

// On a refusal only the label changes; the IBAN field keeps what it held before.
void kxIbanDialog::berechnen()
{
    QString why;
    const QString iban = Iban::germanIban(m_blz->text(), m_konto->text(), &why);
    if (iban.isEmpty()) {
        m_ergebnis->setText(why);
        return;
    }
    m_iban->setText(Iban::formatted(iban));
    // Setting the text leaves the cursor at its end; moving it to the front keeps the country code
    // in view if the field is too narrow.
    m_iban->setCursorPosition(0);
    m_ergebnis->setText(QStringLiteral("IBAN: %1").arg(Iban::formatted(iban)));
}

void kxIbanDialog::pruefen()
{
    QString why;
    // The condition is evaluated before either branch, so why is already filled when it is read as
    // the text for an invalid IBAN.
    m_ergebnis->setText(Iban::check(m_iban->text(), &why) ? QStringLiteral("Die IBAN ist gültig.") : why);
}
