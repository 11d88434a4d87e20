#pragma once
// The program's calculator (command 3031, the menu's and ribbon's
// "Taschenrechner", the title bar's button): a desk calculator that works
// as it is typed (each operator applies the one before), with German
// decimal commas, the keyboard's digits and operators, and the result
// copied for the form field the user fills next.
#include <QDialog>
#include <QString>

class QLineEdit;
class QLabel;

class kxTaschenrechner : public QDialog
{
    Q_OBJECT
public:
    explicit kxTaschenrechner(QWidget* parent = nullptr);

    // The one calculator of the program, shown and raised (made on first use).
    static kxTaschenrechner* showCalculator(QWidget* parent);

    // What the display shows.
    QString displayText() const;
    // A key of the calculator as its button names it: "0" to "9", ",",
    // "+", "-", "*", "/", "%", "=", "C", "CE", "±", "←".
    void press(const QString& key);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showValue(double value);
    void applyPending();
    double current() const;

    QLineEdit* m_display = nullptr;
    QLabel* m_pendingLabel = nullptr;
    QString m_entry;          // the number being typed, with a decimal comma
    double m_accumulator = 0; // the value before the pending operator
    QChar m_pending;          // the operator waiting for its second operand
    bool m_fresh = true;      // the next digit starts a new number
    bool m_error = false;
};
