#pragma once
// The IBAN calculator: makes the German IBAN of a bank code and an account
// number and checks a typed IBAN, both through platform/core/ibancheck.h.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Iban {

// "DE" + check digits + bank code (8 digits) + account number (up to 10
// digits, filled with leading zeros); empty, with the reason, for anything
// else.
QString germanIban(const QString& bankCode, const QString& account, QString* why = nullptr);
// Whether the IBAN (blanks and lower case allowed) is valid by
// KLT_Validate::checkIban; the reason in German when not.
bool check(const QString& iban, QString* why = nullptr);
// The IBAN in groups of four.
QString formatted(const QString& iban);

} // namespace Iban

class kxIbanDialog : public QDialog
{
    Q_OBJECT
public:
    // withBank is kept for the callers' form; the dialog has no bank
    // directory to look up.
    kxIbanDialog(QWidget* parent, bool withBank);

    QLineEdit* bankleitzahl() const { return m_blz; }
    QLineEdit* kontonummer() const { return m_konto; }
    QLineEdit* iban() const { return m_iban; }
    QPushButton* berechnenButton() const { return m_berechnen; }
    QPushButton* pruefenButton() const { return m_pruefen; }
    QLabel* ergebnis() const { return m_ergebnis; }

private:
    void berechnen();
    void pruefen();
    QLineEdit* m_blz;
    QLineEdit* m_konto;
    QLineEdit* m_iban;
    QPushButton* m_berechnen;
    QPushButton* m_pruefen;
    QLabel* m_ergebnis;
};
