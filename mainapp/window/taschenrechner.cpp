/*
 * Keeps a running calculation as a small state machine. Button clicks and keyboard input both end
 * in press(), which edits the typed text, the value before the operator, the waiting operator and
 * two flags, then writes the display. Operands are read back from the display, so its text is part
 * of the state and not just output. Operators run strictly left to right: 2 + 3 × 4 gives 20. Once
 * an error is set, the display holds a message instead of a number, and press() must refuse
 * further arithmetic until the state is reset.
 */
#include <mainapp/window/taschenrechner.h>

#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Writing and parsing share this locale, so a number with a decimal comma reads back correctly
// whatever the system's locale is.
const QLocale german(QLocale::German, QLocale::Germany);

// Twelve significant digits, no group separators, no trailing zeros.
QString formatted(double value)
{
    // Also catches negative zero, which ± makes of a shown 0, so that no minus sign appears.
    if (value == 0)
        return QStringLiteral("0");
    QString text = german.toString(value, 'g', 12);
    // Typed numbers carry no thousands dots, so results drop them too: 1.234,5 becomes 1234,5.
    text.remove(german.groupSeparator());
    return text;
}

} // namespace

kxTaschenrechner::kxTaschenrechner(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("taschenrechner"));
    setWindowTitle(QStringLiteral("Taschenrechner"));
    auto* layout = new QVBoxLayout(this);
    m_pendingLabel = new QLabel(this);
    m_pendingLabel->setObjectName(QStringLiteral("rechenschritt"));
    m_pendingLabel->setAlignment(Qt::AlignRight);
    layout->addWidget(m_pendingLabel);
    m_display = new QLineEdit(QStringLiteral("0"), this);
    m_display->setObjectName(QStringLiteral("anzeige"));
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    QFont big = m_display->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    m_display->setFont(big);
    m_display->setMinimumWidth(240);
    // Neither the display nor the buttons take the focus, so key strokes reach keyPressEvent() of
    // the dialog, and Enter or Space cannot click a button used before.
    m_display->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_display);

    auto* grid = new QGridLayout;
    const char* const rows[5][4] = {{"C", "CE", "←", "/"},
                                    {"7", "8", "9", "*"},
                                    {"4", "5", "6", "-"},
                                    {"1", "2", "3", "+"},
                                    {"±", "0", ",", "%"}};
    // How the operators look on their buttons.
    const auto label = [](const QString& key) {
        if (key == QLatin1String("/"))
            return QStringLiteral("÷");
        if (key == QLatin1String("*"))
            return QStringLiteral("×");
        if (key == QLatin1String("-"))
            return QStringLiteral("−");
        return key;
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c) {
            // The arrow and ± take several bytes in UTF-8. The plain key goes to press() and into
            // the object name; only the caption shows the typographic sign.
            const QString key = QString::fromUtf8(rows[r][c]);
            auto* button = new QPushButton(label(key), this);
            button->setObjectName(QStringLiteral("taste_") + key);
            button->setFocusPolicy(Qt::NoFocus);
            button->setMinimumSize(52, 36);
            connect(button, &QPushButton::clicked, this, [this, key] { press(key); });
            grid->addWidget(button, r, c);
        }
    auto* equals = new QPushButton(QStringLiteral("="), this);
    equals->setObjectName(QStringLiteral("taste_="));
    equals->setFocusPolicy(Qt::NoFocus);
    equals->setMinimumHeight(36);
    connect(equals, &QPushButton::clicked, this, [this] { press(QStringLiteral("=")); });
    grid->addWidget(equals, 5, 2, 1, 2);
    auto* copy = new QPushButton(QStringLiteral("Kopieren"), this);
    copy->setObjectName(QStringLiteral("kopieren"));
    copy->setToolTip(QStringLiteral("Das Ergebnis in die Zwischenablage kopieren, um es in ein Feld einzufügen"));
    copy->setFocusPolicy(Qt::NoFocus);
    connect(copy, &QPushButton::clicked, this, [this] {
        // The message of an error must not reach the clipboard as if it were a result.
        if (!m_error)
            QApplication::clipboard()->setText(displayText());
    });
    grid->addWidget(copy, 5, 0, 1, 2);
    layout->addLayout(grid);
}

kxTaschenrechner* kxTaschenrechner::showCalculator(QWidget* parent)
{
    // The pointer turns null when closing deletes the dialog, so the next call makes a new
    // calculator that starts at 0. The parent counts only for the call that creates it.
    static QPointer<kxTaschenrechner> calculator;
    if (!calculator) {
        calculator = new kxTaschenrechner(parent);
        calculator->setAttribute(Qt::WA_DeleteOnClose);
    }
    calculator->show();
    calculator->raise();
    calculator->activateWindow();
    return calculator;
}

QString kxTaschenrechner::displayText() const
{
    return m_display->text();
}

// Reads the display rather than m_entry, so a typed number and a computed result serve equally as
// operand. An error message would parse as 0, which is why press() stops before reaching here.
double kxTaschenrechner::current() const
{
    return german.toDouble(m_display->text());
}

void kxTaschenrechner::showValue(double value)
{
    // Catches a result beyond the range of double, such as a product that overflows to infinity.
    if (!std::isfinite(value)) {
        m_error = true;
        m_display->setText(QStringLiteral("Ungültiges Ergebnis"));
        return;
    }
    m_display->setText(formatted(value));
}

// Leaves m_pending in place; the caller clears or replaces it, and must check m_error afterwards.
void kxTaschenrechner::applyPending()
{
    const double operand = current();
    double result = operand;
    if (m_pending == QLatin1Char('+'))
        result = m_accumulator + operand;
    else if (m_pending == QLatin1Char('-'))
        result = m_accumulator - operand;
    else if (m_pending == QLatin1Char('*'))
        result = m_accumulator * operand;
    else if (m_pending == QLatin1Char('/')) {
        if (operand == 0) {
            m_error = true;
            m_display->setText(QStringLiteral("Division durch null nicht möglich"));
            return;
        }
        result = m_accumulator / operand;
    }
    // The accumulator keeps full precision while the display rounds to twelve digits. 1 / 3 * 3 =
    // gives 1, but with = pressed after the first 3, the next operator takes the rounded display
    // and the end is 0,999999999999.
    m_accumulator = result;
    showValue(result);
}

void kxTaschenrechner::press(const QString& key)
{
    // Handled before the error test, since this key has to work in that state.
    if (key == QLatin1String("C")) {
        m_entry.clear();
        m_accumulator = 0;
        m_pending = QChar();
        m_fresh = true;
        m_error = false;
        m_display->setText(QStringLiteral("0"));
        m_pendingLabel->clear();
        return;
    }
    // After an error only "C" and a new number go on.
    if (m_error) {
        // CE, the comma and the operators are ignored here as well. A digit first resets
        // everything, then goes on below as the start of the new number.
        if (key.size() != 1 || !key.at(0).isDigit())
            return;
        press(QStringLiteral("C"));
    }
    // Clears only the operand; the accumulator and operator stay: 5 + 7 CE 3 = gives 8.
    if (key == QLatin1String("CE")) {
        m_entry.clear();
        m_fresh = true;
        m_display->setText(QStringLiteral("0"));
        return;
    }
    if ((key.size() == 1 && key.at(0).isDigit()) || key == QLatin1String(",")) {
        if (m_fresh) {
            m_entry.clear();
            m_fresh = false;
        }
        if (key == QLatin1String(",")) {
            if (m_entry.contains(QLatin1Char(',')))
                return;
            // A comma typed first becomes "0,".
            if (m_entry.isEmpty() || m_entry == QLatin1String("-"))
                m_entry += QLatin1Char('0');
        } else if (m_entry == QLatin1String("0")) {
            // A leading zero is replaced, so 0 then 5 gives 5, and after ± "-0" then 5 gives "-5".
            m_entry.clear();
        } else if (m_entry == QLatin1String("-0")) {
            m_entry = QStringLiteral("-");
        }
        // Twelve digits are as many as the display keeps exact.
        if (QString(m_entry).remove(QLatin1Char(',')).remove(QLatin1Char('-')).size() >= 12)
            return;
        m_entry += key;
        m_display->setText(m_entry);
        return;
    }
    if (key == QLatin1String("←")) {
        // A result cannot be shortened; m_entry may still hold the number typed before it.
        if (m_fresh)
            return;
        m_entry.chop(1);
        if (m_entry.isEmpty() || m_entry == QLatin1String("-"))
            m_entry = QStringLiteral("0");
        m_display->setText(m_entry);
        return;
    }
    if (key == QLatin1String("±")) {
        const double value = -current();
        // While typing, the sign is changed in the text itself, which keeps an unfinished "5,0" as
        // it stands; a round trip through a number would lose its ending.
        if (!m_fresh)
            m_entry = m_entry.startsWith(QLatin1Char('-')) ? m_entry.mid(1) : QLatin1Char('-') + m_entry;
        m_display->setText(m_fresh ? formatted(value) : m_entry);
        return;
    }
    if (key == QLatin1String("%")) {
        // Percent of the value before the operator (200 + 10 % = 220), else a hundredth.
        const double base = m_pending.isNull() ? 1.0 : m_accumulator;
        // Only the operand is replaced and the operator keeps waiting: 200 + 10 % shows 20, and =
        // then adds it.
        showValue(m_pending.isNull() ? current() / 100.0 : base * current() / 100.0);
        m_fresh = true;
        return;
    }
    if (key == QLatin1String("=")) {
        if (m_pending.isNull())
            return;
        // Built before applyPending(), which overwrites the operand in the display. With no second
        // number typed, the shown one is used: 5 + = gives 10.
        const QString step = m_pendingLabel->text() + QLatin1Char(' ') + m_display->text() + QStringLiteral(" =");
        applyPending();
        m_pending = QChar();
        m_pendingLabel->setText(m_error ? QString() : step);
        m_fresh = true;
        return;
    }
    if (key.size() == 1 && QStringLiteral("+-*/").contains(key)) {
        // An operator pressed right after another only replaces it: 5 + × continues as 5 ×. With
        // none waiting, the displayed number becomes the left operand.
        if (!m_pending.isNull() && !m_fresh)
            applyPending();
        else if (m_pending.isNull())
            m_accumulator = current();
        if (m_error)
            return;
        m_pending = key.at(0);
        static const QHash<QChar, QString> signs = {
            {QLatin1Char('+'), QStringLiteral("+")}, {QLatin1Char('-'), QStringLiteral("−")},
            {QLatin1Char('*'), QStringLiteral("×")}, {QLatin1Char('/'), QStringLiteral("÷")}};
        m_pendingLabel->setText(formatted(m_accumulator) + QLatin1Char(' ') + signs.value(m_pending));
        m_fresh = true;
    }
}

// Enter is taken here before QDialog could use it to click a default button.
void kxTaschenrechner::keyPressEvent(QKeyEvent* event)
{
    const QString text = event->text();
    switch (event->key()) {
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Equal:
        press(QStringLiteral("="));
        return;
    case Qt::Key_Backspace:
        press(QStringLiteral("←"));
        return;
    case Qt::Key_Delete:
        press(QStringLiteral("C"));
        return;
    case Qt::Key_Escape:
        close();
        return;
    default:
        break;
    }
    if (text == QLatin1String(".") || text == QLatin1String(",")) {
        press(QStringLiteral(","));
        return;
    }
    // The size test matters because contains() is true for an empty text, which keys such as Shift
    // deliver.
    if (text.size() == 1 && (text.at(0).isDigit() || QStringLiteral("+-*/%").contains(text))) {
        press(text);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        if (!m_error)
            QApplication::clipboard()->setText(displayText());
        return;
    }
    QDialog::keyPressEvent(event);
}
