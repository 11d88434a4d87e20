#pragma once
// The IBAN calculator: makes the German IBAN of a bank code and an account
// number with the check digits of ISO 7064 MOD 97-10 (ISO 13616), and
// checks a typed IBAN.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace Iban {

// The remainder of the digits (letters counted as 10 to 35) modulo 97;
// -1 for a character that is neither.
int mod97(const QString& text);
// "DE" + check digits + bank code (8 digits) + account number (up to 10
// digits, filled with leading zeros); empty, with the reason, for anything
// else.
QString germanIban(const QString& bankCode, const QString& account, QString* why = nullptr);
// Whether the IBAN (blanks allowed) has a country, its length (22 for
// Germany, 15 to 34 elsewhere) and correct check digits; the reason when not.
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
