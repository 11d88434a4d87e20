#include <mainapp/imports/ibandialog.h>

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
QString compact(const QString& text)
{
    QString out = text.toUpper();
    out.remove(QLatin1Char(' '));
    return out;
}
bool digitsOnly(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}
} // namespace

int mod97(const QString& text)
{
    int rest = 0;
    for (const QChar c : text) {
        int value = 0;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            value = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            value = c.unicode() - 'A' + 10;
        else
            return -1;
        rest = (value >= 10 ? rest * 100 + value : rest * 10 + value) % 97;
    }
    return rest;
}

QString germanIban(const QString& bankCode, const QString& account, QString* why)
{
    const QString blz = compact(bankCode);
    QString konto = compact(account);
    auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return QString();
    };
    if (!digitsOnly(blz) || blz.size() != 8)
        return refuse(QStringLiteral("Die Bankleitzahl hat 8 Ziffern."));
    if (!digitsOnly(konto) || konto.size() > 10)
        return refuse(QStringLiteral("Die Kontonummer hat höchstens 10 Ziffern."));
    konto = konto.rightJustified(10, QLatin1Char('0'));
    const QString bban = blz + konto;
    // The check digits make the whole number leave 1 modulo 97.
    const int check = 98 - mod97(bban + QStringLiteral("DE00"));
    if (why)
        why->clear();
    return QStringLiteral("DE%1%2").arg(check, 2, 10, QLatin1Char('0')).arg(bban);
}

bool check(const QString& input, QString* why)
{
    const QString iban = compact(input);
    auto refuse = [why](const QString& text) {
        if (why)
            *why = text;
        return false;
    };
    static const QRegularExpression shape(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]+$"));
    if (!shape.match(iban).hasMatch())
        return refuse(QStringLiteral("Eine IBAN beginnt mit dem Länderkennzeichen und zwei Prüfziffern."));
    if (iban.startsWith(QLatin1String("DE")) && (iban.size() != 22 || !digitsOnly(iban.mid(2))))
        return refuse(QStringLiteral("Eine deutsche IBAN hat 22 Stellen."));
    if (iban.size() < 15 || iban.size() > 34)
        return refuse(QStringLiteral("Eine IBAN hat 15 bis 34 Stellen."));
    if (mod97(iban.mid(4) + iban.left(4)) != 1)
        return refuse(QStringLiteral("Die Prüfziffern der IBAN stimmen nicht."));
    if (why)
        why->clear();
    return true;
}

QString formatted(const QString& iban)
{
    const QString c = compact(iban);
    QStringList groups;
    for (int i = 0; i < c.size(); i += 4)
        groups << c.mid(i, 4);
    return groups.join(QLatin1Char(' '));
}

} // namespace Iban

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
    m_blz->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), m_blz));
    m_konto = new QLineEdit(this);
    m_konto->setObjectName(QStringLiteral("kontonummer"));
    m_konto->setMaxLength(10);
    m_konto->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), m_konto));
    m_iban = new QLineEdit(this);
    m_iban->setObjectName(QStringLiteral("iban"));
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
    m_berechnen = buttons->addButton(QStringLiteral("IBAN &berechnen"), QDialogButtonBox::ActionRole);
    m_pruefen = buttons->addButton(QStringLiteral("IBAN &prüfen"), QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("&Schließen"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(m_berechnen, &QPushButton::clicked, this, &kxIbanDialog::berechnen);
    connect(m_pruefen, &QPushButton::clicked, this, &kxIbanDialog::pruefen);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    m_berechnen->setDefault(true);
}

void kxIbanDialog::berechnen()
{
    QString why;
    const QString iban = Iban::germanIban(m_blz->text(), m_konto->text(), &why);
    if (iban.isEmpty()) {
        m_ergebnis->setText(why);
        return;
    }
    m_iban->setText(Iban::formatted(iban));
    m_iban->setCursorPosition(0);
    m_ergebnis->setText(QStringLiteral("IBAN: %1").arg(Iban::formatted(iban)));
}

void kxIbanDialog::pruefen()
{
    QString why;
    m_ergebnis->setText(Iban::check(m_iban->text(), &why) ? QStringLiteral("Die IBAN ist gültig.") : why);
}
