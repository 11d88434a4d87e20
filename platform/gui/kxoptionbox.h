#pragma once
// The option box: one option with a user-interface entry (kxOptionUI) shown
// in a small modal dialog with its title, its question and an editor that
// fits its value (a switch for a yes/no value, a list for declared choices,
// a set of switches for declared bits, a number or a text field). OK stores
// the value for later runs; Abbrechen changes nothing.
//
//   kxOptionBoxGlobal box(parent, kxOptionsGlobal::getOptionUI(key, section), 9);
//   if (!box.isCancel()) ...
#include <QDialog>
#include <QList>
#include <QPair>

class kxOptionUI;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

class kxOptionBoxGlobal : public QDialog
{
    Q_OBJECT
public:
    // Runs the box at once (through the interaction seam). The button flags
    // are the callers' form; the box always offers OK and Abbrechen.
    kxOptionBoxGlobal(QWidget* parent, kxOptionUI* option, int buttonFlags, bool run = true);

    // Runs the box; true when OK stored the value.
    bool run();
    bool isCancel() const { return m_cancel; }

    // The declared choices of an option: (value, label) pairs, and whether
    // each value is a bit of its own.
    static QList<QPair<int, QString>> choicesOf(const QString& declaration, bool* bits);

    // The value the editors show now (tests and the box itself).
    int currentValue() const;

public slots:
    void accept() override;

private:
    kxOptionUI* m_option;
    bool m_cancel = true;
    QCheckBox* m_switch = nullptr;
    QComboBox* m_list = nullptr;
    QList<QPair<int, QCheckBox*>> m_bits;
    QSpinBox* m_number = nullptr;
    QLineEdit* m_text = nullptr;
};
