/*
 * Shows one option in a modal dialog and stores the answer. The constructor picks one kind of
 * editor from the declared choices or the value's type and leaves the members of the other kinds
 * empty; currentValue() and accept() tell from these members which editor is there. With runNow
 * set, the whole exchange with the user happens inside the constructor, so a caller can read
 * isCancel() right after it.
 */
#include "kxoptionbox.h"

#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

// Splits the declaration at semicolons and each part at its first equals sign, so a label may
// contain further ones. "Bits:1=A;2=B" gives (1, A) and (2, B) with bits set to true. A part
// without a whole number before the sign, such as "x=A" or "=A", is dropped.
QList<QPair<int, QString>> kxOptionBoxGlobal::choicesOf(const QString& declaration, bool* bits)
{
    QString text = declaration.trimmed();
    const bool asBits = text.startsWith(QLatin1String("Bits:"));
    if (asBits)
        text = text.mid(5);
    if (bits)
        *bits = asBits;
    QList<QPair<int, QString>> out;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const int eq = part.indexOf(QLatin1Char('='));
        bool ok = false;
        const int value = eq > 0 ? part.left(eq).trimmed().toInt(&ok) : 0;
        if (ok)
            out.append({value, part.mid(eq + 1).trimmed()});
    }
    return out;
}

kxOptionBoxGlobal::kxOptionBoxGlobal(QWidget* parent, kxOptionUI* option, int, bool runNow)
    : QDialog(parent), m_option(option)
{
    setObjectName(QStringLiteral("kxOptionBoxGlobal"));
    setWindowTitle(option ? option->title() : QStringLiteral("Einstellung"));
    auto* layout = new QVBoxLayout(this);
    // Without an option the box has just its buttons, and OK ends like Abbrechen.
    if (option) {
        auto* question = new QLabel(kx_replaceMacroText(option->text(), nullptr, nullptr), this);
        question->setObjectName(QStringLiteral("optionText"));
        question->setWordWrap(true);
        layout->addWidget(question);
        const DatenTyp value = option->data();
        bool bits = false;
        const QList<QPair<int, QString>> choices = choicesOf(option->choices(), &bits);
        // Declared choices win over the value's type; the type is looked at only when no usable
        // choice was found.
        if (!choices.isEmpty() && bits) {
            for (const auto& c : choices) {
                auto* box = new QCheckBox(c.second, this);
                box->setObjectName(QStringLiteral("optionBit%1").arg(c.first));
                // A value of 5 with the choices 1, 2 and 4 checks 1 and 4.
                box->setChecked((value.toInt() & c.first) != 0);
                layout->addWidget(box);
                m_bits.append({c.first, box});
            }
        } else if (!choices.isEmpty()) {
            m_list = new QComboBox(this);
            m_list->setObjectName(QStringLiteral("optionChoice"));
            for (const auto& c : choices)
                m_list->addItem(c.second, c.first);
            // findData() gives -1 for a value that is not among the choices; the list then starts
            // on its first entry.
            m_list->setCurrentIndex(qMax(0, m_list->findData(value.toInt())));
            layout->addWidget(m_list);
        } else if (value.getTyp() == 'B' || option->defaultData().getTyp() == 'B') {
            // Either the current value or the default being of type 'B' is enough. This is tested
            // before 'I', so a number stored for an option with a yes/no default still gets a
            // switch.
            m_switch = new QCheckBox(option->title(), this);
            m_switch->setObjectName(QStringLiteral("optionSwitch"));
            m_switch->setChecked(kxOptionsGlobal::getBoolOption(option->key(), option->section()));
            layout->addWidget(m_switch);
        } else if (value.getTyp() == 'I' || option->defaultData().getTyp() == 'I') {
            m_number = new QSpinBox(this);
            m_number->setObjectName(QStringLiteral("optionNumber"));
            // The range must be set before the value: a new spin box goes from 0 to 99 and would
            // cut 500 down to 99. A negative value is shown as 0.
            m_number->setRange(0, INT_MAX);
            m_number->setValue(value.toInt());
            layout->addWidget(m_number);
        } else {
            m_text = new QLineEdit(value.toQString(), this);
            m_text->setObjectName(QStringLiteral("optionTextField"));
            layout->addWidget(m_text);
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &kxOptionBoxGlobal::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    if (runNow)
        run();
}

bool kxOptionBoxGlobal::run()
{
    // Cancel is assumed on every run, so an earlier OK does not count. Closing by reject leaves
    // the flag alone; a successful accept() clears it.
    m_cancel = true;
    KltServices::Interaction::execDialog(this);
    return !m_cancel;
}

// The editor's state as a whole number. A text field gives 0 here, which is why accept() reads
// that editor itself.
int kxOptionBoxGlobal::currentValue() const
{
    if (!m_bits.isEmpty()) {
        // Bits the box does not show are kept as they were.
        int value = m_option ? m_option->data().toInt() : 0;
        // With a stored value of 9 and switches for 1 and 2, clearing 1 and setting 2 gives 10:
        // the 8 has no switch and stays.
        for (const auto& b : m_bits)
            value = b.second->isChecked() ? (value | b.first) : (value & ~b.first);
        return value;
    }
    if (m_list)
        return m_list->currentData().toInt();
    if (m_switch)
        return m_switch->isChecked() ? 1 : 0;
    if (m_number)
        return m_number->value();
    return 0;
}

void kxOptionBoxGlobal::accept()
{
    if (!m_option) {
        QDialog::reject();
        return;
    }
    // The type stored follows the editor: a string for the text field, a bool for the single
    // switch, an int for the list, the bits and the number.
    DatenTyp value;
    if (m_text)
        value = DatenTyp(m_text->text());
    else if (m_switch)
        value = DatenTyp(m_switch->isChecked());
    else
        value = DatenTyp(currentValue());
    m_option->setData(value);
    // When writing fails the box stays open and still counts as cancelled, so the user can try
    // again or give up.
    if (!m_option->write()) {
        kltMessageError(this, QStringLiteral("Die Einstellung konnte nicht gespeichert werden."), false,
                        QStringLiteral("Fehler"));
        return;
    }
    m_cancel = false;
    QDialog::accept();
}
