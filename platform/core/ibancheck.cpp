#include "ibancheck.h"

#include <QRegularExpression>

#include <iban.h>

#include <memory>

namespace KLT_Validate {

namespace {

// ktoblzcheck's IBAN table is read once; null when its data file cannot be
// read, which the package installs beside the library.
const IbanCheck* ibanTable()
{
    static const std::unique_ptr<IbanCheck> table = []() -> std::unique_ptr<IbanCheck> {
        try {
            auto t = std::make_unique<IbanCheck>();
            if (!t->error())
                return t;
        } catch (...) {
        }
        return nullptr;
    }();
    return table.get();
}

bool digitsOnly(const QString& text, int minimum, int maximum)
{
    if (text.size() < minimum || text.size() > maximum)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

} // namespace

QString compactIban(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (!c.isSpace())
            out += c.toUpper();
    return out;
}

IbanVerdict checkIban(const QString& text)
{
    const QString iban = compactIban(text);
    // The library counts any character as a digit, so the form is checked
    // here first: only ASCII letters and digits reach it.
    static const QRegularExpression form(QStringLiteral("^[A-Z]{2}[0-9]{2}[A-Z0-9]*$"));
    if (!form.match(iban).hasMatch())
        return IbanVerdict::NoCountry;
    const IbanCheck* table = ibanTable();
    if (!table)
        return IbanVerdict::NoTable;
    switch (table->check(iban.toStdString())) {
    case IbanCheck::OK:
        return IbanVerdict::Valid;
    case IbanCheck::PREFIX_NOT_FOUND:
    case IbanCheck::COUNTRY_NOT_FOUND:
    case IbanCheck::WRONG_COUNTRY:
        return IbanVerdict::UnknownCountry;
    case IbanCheck::TOO_SHORT:
    case IbanCheck::WRONG_LENGTH:
        return IbanVerdict::WrongLength;
    case IbanCheck::BAD_CHECKSUM:
        break;
    }
    return IbanVerdict::WrongCheckDigits;
}

bool isIbanValid(const QString& text)
{
    return checkIban(text) == IbanVerdict::Valid;
}

QString germanIban(const QString& bankCode, const QString& accountNumber)
{
    const QString code = bankCode.trimmed();
    const QString number = accountNumber.trimmed();
    if (!digitsOnly(code, 8, 8) || !digitsOnly(number, 1, 10))
        return QString();
    const QString bban = code + number.rightJustified(10, QLatin1Char('0'));
    // The check digits make the number of BBAN, "DE" (13 14) and the digits
    // leave 1 modulo 97; ktoblzcheck checks but does not make them.
    int rest = 0;
    for (const QChar c : bban + QStringLiteral("131400"))
        rest = (rest * 10 + c.digitValue()) % 97;
    const QString iban = QStringLiteral("DE%1%2").arg(98 - rest, 2, 10, QLatin1Char('0')).arg(bban);
    return isIbanValid(iban) ? iban : QString();
}

} // namespace KLT_Validate
