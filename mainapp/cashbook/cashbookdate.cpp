/*
 * A line edit that reads a typed or picked day and keeps the text itself as its only store of the
 * date. Each call of date() parses the text anew, with the books' year filling in what was left
 * out. Typing emits dateChanged at every change, while Enter or leaving the field runs tidy, which
 * writes the day out in full or marks the text as unreadable. The calendar feeds its choice back
 * through setDate, so it takes the same path as typed text.
 */
#include <mainapp/cashbook/cashbookdate.h>

#include <QAction>
#include <QCalendarWidget>
#include <QFocusEvent>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpression>

namespace {

const QString Format = QStringLiteral("dd.MM.yyyy");

// A small calendar sheet for the button of the field.
QIcon calendarIcon()
{
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setPen(QColor(80, 80, 80));
    g.setBrush(Qt::white);
    g.drawRect(1, 2, 13, 12);
    g.fillRect(2, 3, 12, 3, QColor(70, 110, 170));
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            g.fillRect(3 + c * 3, 7 + r * 2, 2, 1, QColor(80, 80, 80));
    return QIcon(p);
}

// Expects an empty, two-digit or four-digit text, which the patterns in parse ensure. For books of
// 2019, "19" becomes 2000 + 19, since the integer division drops the last two digits.
int fullYear(const QString& y, int year)
{
    if (y.isEmpty())
        return year;
    if (y.size() == 4)
        return y.toInt();
    // Two digits: the century of the books' year.
    return year / 100 * 100 + y.toInt();
}

} // namespace

CashBookDateEdit::CashBookDateEdit(int year, QWidget* parent) : QLineEdit(parent), m_year(year)
{
    setPlaceholderText(QStringLiteral("TT.MM.JJJJ"));
    setToolTip(QStringLiteral("Datum der Buchung, z. B. 05.03.%1, 5.3.%1 oder kurz 5.3.").arg(year));
    QAction* open = addAction(calendarIcon(), QLineEdit::TrailingPosition);
    open->setObjectName(QStringLiteral("kalenderOeffnen"));
    open->setToolTip(QStringLiteral("Datum im Kalender wählen"));
    connect(open, &QAction::triggered, this, &CashBookDateEdit::showCalendar);
    connect(this, &QLineEdit::returnPressed, this, &CashBookDateEdit::tidy);
    // Receivers of dateChanged also get invalid dates while the user is still typing, and get the
    // same day again when tidy rewrites "5.3." as "05.03.2019".
    connect(this, &QLineEdit::textChanged, this, [this] {
        // The mark of an unreadable date goes as soon as the text is one.
        if (property("ungueltig").toBool() && date().isValid()) {
            setProperty("ungueltig", false);
            setStyleSheet(QString());
        }
        emit dateChanged(date());
    });
    // Fits "31.12.2019" and the button.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("88.88.88888")) + 28);
}

QDate CashBookDateEdit::parse(const QString& text, int year)
{
    const QString t = text.trimmed();
    // "5.3.2019", "05.03.19", "5.3." and "5.3"; a comma or a dash as the
    // separator, as a hurried hand types it.
    static const QRegularExpression dotted(QStringLiteral("^(\\d{1,2})[.,\\-/](\\d{1,2})(?:[.,\\-/](\\d{2}|\\d{4})?)?$"));
    // "0503", "050319" and "05032019".
    static const QRegularExpression compact(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})?$"));
    QRegularExpressionMatch m = dotted.match(t);
    if (!m.hasMatch())
        m = compact.match(t);
    if (!m.hasMatch())
        return QDate();
    // A group that did not take part in the match is empty, so fullYear falls back to the books'
    // year. The patterns only check digits; a day such as 31.02. is caught by QDate's own
    // validity.
    const QDate day(fullYear(m.captured(3), year), m.captured(2).toInt(), m.captured(1).toInt());
    return day.isValid() ? day : QDate();
}

QDate CashBookDateEdit::date() const
{
    return parse(text(), m_year);
}

void CashBookDateEdit::setDate(const QDate& day)
{
    setText(day.isValid() ? day.toString(Format) : QString());
}

QString CashBookDateEdit::problem() const
{
    const QString t = text().trimmed();
    if (t.isEmpty())
        return QStringLiteral("Bitte geben Sie das Datum der Buchung ein, z. B. 05.03.%1.").arg(m_year);
    const QDate day = date();
    if (!day.isValid())
        return QStringLiteral("„%1“ ist kein gültiges Datum. Bitte geben Sie das Datum der Buchung als TT.MM.JJJJ ein, "
                              "z. B. 05.03.%2 oder kurz 5.3.")
            .arg(t.toHtmlEscaped())
            .arg(m_year);
    // parse and date() accept days of other years, so this check alone tells the user of them; a
    // valid date() is not enough for a booking.
    if (day.year() != m_year)
        return QStringLiteral("Der %1 liegt nicht im Jahr %2 dieses Kassenbuchs. Bitte buchen Sie nur Tage des Jahres %2.")
            .arg(day.toString(Format))
            .arg(m_year);
    return QString();
}

void CashBookDateEdit::tidy()
{
    const QDate day = date();
    if (day.isValid()) {
        const QString written = day.toString(Format);
        // setText moves the cursor and clears the undo history, so text already in full form is
        // left alone.
        if (written != text())
            setText(written);
        return;
    }
    // An empty field gets no mark here; problem() asks for the date instead.
    if (!text().trimmed().isEmpty()) {
        setProperty("ungueltig", true);
        setStyleSheet(QStringLiteral("QLineEdit { border: 1px solid #c0392b; }"));
    }
}

void CashBookDateEdit::focusOutEvent(QFocusEvent* event)
{
    QLineEdit::focusOutEvent(event);
    tidy();
}

void CashBookDateEdit::showCalendar()
{
    // Built at the first opening and then reused, so calendar() is null until then; the field owns
    // it as its parent.
    if (!m_calendar) {
        m_calendar = new QCalendarWidget(this);
        m_calendar->setObjectName(QStringLiteral("buchungKalender"));
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setLocale(QLocale(QLocale::German, QLocale::Germany));
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& day) {
            setDate(day);
            m_calendar->hide();
            setFocus();
        });
        // Enter in the calendar arrives as activated, a mouse click as clicked, so both are needed
        // to take the day.
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& day) {
            setDate(day);
            m_calendar->hide();
            setFocus();
        });
    }
    const QDate day = date();
    // Preselecting a day emits neither clicked nor activated, so the text stays as it is until the
    // user chooses.
    m_calendar->setSelectedDate(day.isValid() ? day : QDate(m_year, 1, 1));
    m_calendar->adjustSize();
    // A popup is a window of its own and is placed in screen coordinates, here just below the
    // field's lower left corner.
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}
