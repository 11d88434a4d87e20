/*
 * Lets the user choose a printer and, where the caller switches them on, the pages and the number
 * of copies. The constructor builds all controls and hides the two optional blocks; showPageChoice
 * and showCopyChoice bring them in. parsePages serves twice: checkAccept runs it to refuse a bad
 * list with a reason, and pages() runs it again to deliver the numbers. No parsed result is
 * stored, so the getters answer from the controls as they stand.
 */
#include "printdialog.h"

#include <platform/services/dialogbutton.h>

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

#include <set>

namespace KLT {

PrintDialog::PrintDialog(QWidget* parent)
    : Dialog(parent, 0, DialogButton::Ok | DialogButton::Cancel, DialogButton::Ok, 0)
{
    setObjectName(QStringLiteral("PrintDialog"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    Dialog::setWindowTitle(QStringLiteral("Drucken"));
    helpButton()->hide();
    button(DialogButton::Ok)->setText(QStringLiteral("Drucken"));

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 16, 20, 12);
    layout->setSpacing(12);

    auto* printerRow = new QFormLayout;
    m_printer = new QComboBox(content);
    m_printer->setObjectName(QStringLiteral("printer"));
    // Each entry carries the name to hand out as its data, apart from the text shown; this first
    // one carries an empty name.
    m_printer->addItem(QStringLiteral("Standarddrucker"), QString());
    const QString standard = QPrinterInfo::defaultPrinterName();
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        m_printer->addItem(name, name);
        // Preselects the system's default printer, which is the entry just added. If it is not
        // among the available ones, the first entry stays current, as a combo box selects its
        // first item by itself.
        if (name == standard)
            m_printer->setCurrentIndex(m_printer->count() - 1);
    }
    printerRow->addRow(QStringLiteral("Drucker:"), m_printer);
    layout->addLayout(printerRow);

    m_pageGroup = new QGroupBox(QStringLiteral("Seiten"), content);
    m_pageGroup->setObjectName(QStringLiteral("pageChoice"));
    auto* pages = new QVBoxLayout(m_pageGroup);
    m_all = new QRadioButton(m_pageGroup);
    m_all->setObjectName(QStringLiteral("allPages"));
    pages->addWidget(m_all);
    auto* listRow = new QHBoxLayout;
    m_list = new QRadioButton(QStringLiteral("Seiten:"), m_pageGroup);
    m_list->setObjectName(QStringLiteral("pageList"));
    m_pageEdit = new QLineEdit(m_pageGroup);
    m_pageEdit->setObjectName(QStringLiteral("pages"));
    m_pageEdit->setPlaceholderText(QStringLiteral("z. B. 1-3, 5"));
    listRow->addWidget(m_list);
    listRow->addWidget(m_pageEdit, 1);
    pages->addLayout(listRow);
    layout->addWidget(m_pageGroup);
    m_pageGroup->hide();

    m_copyRow = new QWidget(content);
    auto* copyRow = new QFormLayout(m_copyRow);
    copyRow->setContentsMargins(0, 0, 0, 0);
    m_copies = new QSpinBox(m_copyRow);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setRange(1, 99);
    copyRow->addRow(QStringLiteral("Anzahl Exemplare:"), m_copies);
    layout->addWidget(m_copyRow);
    m_copyRow->hide();

    m_error = new QLabel(content);
    m_error->setObjectName(QStringLiteral("error"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: #b00020;"));
    m_error->hide();
    layout->addWidget(m_error);
    layout->addStretch(1);
    setContent(content);

    // Typing a list chooses it.
    connect(m_pageEdit, &QLineEdit::textEdited, this, [this] {
        // textEdited comes from the user's input only, not from setText, so the prefilled range in
        // showPageChoice does not switch the choice to the list.
        m_list->setChecked(true);
        m_error->hide();
    });
    setMinimumWidth(380);
}

void PrintDialog::showPageChoice(int from, int to, int selection)
{
    // The bounds are stored before the test because hasPageChoice reads them. A range such as 0 to
    // 5 or 3 to 2 hides the group, and pages() then answers the empty list.
    m_from = from;
    m_to = to;
    if (!hasPageChoice()) {
        m_pageGroup->hide();
        return;
    }
    m_all->setText(QStringLiteral("Alle Seiten (%1 bis %2)").arg(from).arg(to));
    // The prefilled text is one that parsePages accepts: 1 to 8 gives "1-8", 3 to 3 gives "3".
    m_pageEdit->setText(from == to ? QString::number(from) : QStringLiteral("%1-%2").arg(from).arg(to));
    (selection == 1 ? m_list : m_all)->setChecked(true);
    m_pageGroup->show();
}

void PrintDialog::showCopyChoice(bool on)
{
    m_copyRow->setVisible(on);
}

QList<int> PrintDialog::pages(bool* valid) const
{
    if (valid)
        *valid = true;
    if (!hasPageChoice())
        return {};
    // The bounds themselves are included: 2 to 5 gives 2, 3, 4, 5. The text field is not looked at
    // here, so a half-typed list does no harm while all pages are chosen.
    if (m_all->isChecked()) {
        QList<int> all;
        for (int p = m_from; p <= m_to; ++p)
            all << p;
        return all;
    }
    return parsePages(m_pageEdit->text(), m_from, m_to, valid);
}

int PrintDialog::copies() const
{
    // isHidden tells whether the row itself was hidden. isVisible would also be false once the
    // dialog is closed, and the number chosen would be lost to a caller who asks then.
    return m_copyRow->isHidden() ? 1 : m_copies->value();
}

QString PrintDialog::printerName() const
{
    return m_printer->currentData().toString();
}

QString PrintDialog::errorText() const
{
    return m_error->isHidden() ? QString() : m_error->text();
}

QList<int> PrintDialog::parsePages(const QString& text, int from, int to, bool* valid, QString* problem)
{
    // Ends the parsing at the first bad part: pages gathered from earlier parts are dropped, and
    // both out parameters are optional.
    const auto fail = [&](const QString& why) {
        if (valid)
            *valid = false;
        if (problem)
            *problem = why;
        return QList<int>();
    };
    // Nine digits at most keep toInt within range, as 999999999 still fits an int. Blanks may
    // stand around the numbers and the dash; "1-" and "-3" do not match.
    static const QRegularExpression part(QStringLiteral("^\\s*(\\d{1,9})\\s*(?:-\\s*(\\d{1,9})\\s*)?$"));
    const QStringList parts = text.split(QRegularExpression(QStringLiteral("[,;]")));
    // A blank text would split into one empty part and get the message about a wrong part; this
    // test gives it a message of its own.
    if (text.trimmed().isEmpty())
        return fail(QStringLiteral("Bitte geben Sie die Seiten an, die gedruckt werden sollen."));
    // The set sorts and drops duplicates: "5, 1-3; 2" becomes 1, 2, 3, 5.
    std::set<int> chosen;
    for (const QString& p : parts) {
        const QRegularExpressionMatch m = part.match(p);
        // An empty part fails as well, so a trailing comma as in "1-3," makes the whole list
        // invalid.
        if (!m.hasMatch())
            return fail(QStringLiteral("\"%1\" ist keine Seite und kein Seitenbereich.").arg(p.trimmed()));
        const int first = m.captured(1).toInt();
        // A single number has no second group and counts as a range of one: "5" runs from 5 to 5.
        const int last = m.capturedLength(2) > 0 ? m.captured(2).toInt() : first;
        if (last < first)
            return fail(QStringLiteral("Der Seitenbereich \"%1\" ist verkehrt herum angegeben.").arg(p.trimmed()));
        // Tested before the loop below, which therefore inserts no more pages than the allowed
        // range holds, however large the typed numbers are.
        if (first < from || last > to)
            return fail(QStringLiteral("Es gibt nur die Seiten %1 bis %2.").arg(from).arg(to));
        for (int page = first; page <= last; ++page)
            chosen.insert(page);
    }
    if (valid)
        *valid = true;
    if (problem)
        problem->clear();
    return QList<int>(chosen.begin(), chosen.end());
}

bool PrintDialog::checkAccept()
{
    // The text matters only when the list is chosen, so a bad one does not block printing all
    // pages.
    if (!hasPageChoice() || m_all->isChecked())
        return true;
    bool ok = false;
    QString why;
    parsePages(m_pageEdit->text(), m_from, m_to, &ok, &why);
    if (ok)
        return true;
    m_error->setText(why);
    m_error->show();
    m_pageEdit->setFocus();
    // With the text selected, the next key replaces the whole list, and that edit also hides the
    // message again.
    m_pageEdit->selectAll();
    return false;
}

} // namespace KLT
