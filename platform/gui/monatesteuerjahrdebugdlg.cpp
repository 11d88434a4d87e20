/*
 * Turns the dated entries of the active tax case into a table of months. refresh() looks up the
 * active case, remembers its slot and serial, has monthRows() build the texts and copies them into
 * the table. For employments and children monthRows() collects Span intervals, which inMonth()
 * tests against each month; the marital status is picked separately by its latest date. While the
 * dialog is visible, a timer compares slot and serial with the active case and calls refresh()
 * when either differs.
 */
#include "monatesteuerjahrdebugdlg.h"

#include <platform/core/projektindex.h>

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A missing record, a missing field and an empty value all give an invalid date, which a Span
// takes as an open end and the marital status as not entered.
QDate dateOf(const DatenBase* record, const char* name)
{
    const Variable* v = record ? record->getVar(QString::fromLatin1(name)) : nullptr;
    if (!v || v->isEmptyValue())
        return QDate();
    return v->toZDate().toQDate();
}

// Trimmed, so a name of blanks alone counts as empty and the callers put a numbered name in its
// place.
QString textOf(const DatenBase* record, const char* name)
{
    const Variable* v = record ? record->getVar(QString::fromLatin1(name)) : nullptr;
    return v ? v->toQString().trimmed() : QString();
}

// The children of a record with the given class, in order.
QList<const DatenBase*> childrenOf(const Steuer& fall, const QString& path, const QString& className)
{
    // Stays empty when the path leads to no record. The pointers are the case's own records, not
    // copies, so the list must not outlive them.
    QList<const DatenBase*> out;
    if (const DatenBase* parent = fall.findDB(path))
        for (const DatenBase* child : parent->GetChildlist())
            if (child->getClassName() == className)
                out << child;
    return out;
}

// An interval that includes both its end days.
struct Span {
    QString name;
    QDate from, to; // invalid: open
};

// The employments of one person; a certificate without days covers the year.
QList<Span> employments(const Steuer& fall, const QString& person)
{
    QList<Span> out;
    const auto certificates =
        childrenOf(fall, QStringLiteral("Ad_[%1]\\Sts0000_").arg(person), QStringLiteral("Sts0003_"));
    // Counts named certificates too, so the substitute name gives the position: a nameless one
    // after a named one becomes "Bescheinigung 2".
    int n = 0;
    for (const DatenBase* c : certificates) {
        ++n;
        QString name = textOf(c, "Arbeitgeber");
        if (name.isEmpty())
            name = QStringLiteral("Bescheinigung %1").arg(n);
        out.append({name, dateOf(c, "BeschaeftigtVon"), dateOf(c, "BeschaeftigtBis")});
    }
    return out;
}

// Two intervals overlap when each starts no later than the other ends, so a single day in the
// month is enough. 15.03. to 10.05.2018 is listed for March (15.03. <= 31.03.) and for May (10.05.
// >= 01.05.), but not for June, as 10.05. lies before 01.06.
QString inMonth(const QList<Span>& spans, const QDate& first, const QDate& last)
{
    QStringList names;
    for (const Span& s : spans)
        if ((!s.from.isValid() || s.from <= last) && (!s.to.isValid() || s.to >= first))
            names << s.name;
    return names.join(QStringLiteral(", "));
}

} // namespace

kxMonateSteuerjahrDebugDlg::kxMonateSteuerjahrDebugDlg(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    setObjectName(QStringLiteral("kxMonateSteuerjahrDebugDlg"));
    setWindowTitle(QStringLiteral("Monate des Steuerjahres"));
    setModal(false);
    m_note = new QLabel(this);
    m_note->setObjectName(QStringLiteral("note"));
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("monate"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    const QStringList titles = columnTitles();
    m_table->setColumnCount(titles.size());
    m_table->setHorizontalHeaderLabels(titles);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* again = buttons->addButton(QStringLiteral("Aktualisieren"), QDialogButtonBox::ActionRole);
    connect(again, &QPushButton::clicked, this, &kxMonateSteuerjahrDebugDlg::refresh);
    // Close only hides the dialog, so it can be shown again; hideEvent() then stops the timer.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(900, 560);
    // While shown, another active case (or a case replaced in the slot) is read anew.
    m_follow = new QTimer(this);
    m_follow->setInterval(500);
    connect(m_follow, &QTimer::timeout, this, &kxMonateSteuerjahrDebugDlg::followActiveCase);
}

QStringList kxMonateSteuerjahrDebugDlg::columnTitles()
{
    // The order must match the cells monthRows() puts into a row, since refresh() fills the
    // columns by position.
    return {QStringLiteral("Monat"), QStringLiteral("Beschäftigt\nSteuerpflichtige/r"),
            QStringLiteral("Beschäftigt\nEhegatte/Lebenspartner"), QStringLiteral("Kinder\n(ab Geburtsmonat)"),
            QStringLiteral("Familienstand")};
}

QVector<QStringList> kxMonateSteuerjahrDebugDlg::monthRows(const Steuer& fall)
{
    const int year = fall.getSteuerjahr();
    const QList<Span> own = employments(fall, QStringLiteral("M"));
    const QList<Span> spouse = employments(fall, QStringLiteral("F"));
    QList<Span> children;
    int n = 0;
    for (const DatenBase* k : childrenOf(fall, QStringLiteral("Ki_[M]\\Ki0000_"), QStringLiteral("Ki0001_"))) {
        ++n;
        QString name = textOf(k, "ki1_Vorname");
        if (name.isEmpty())
            name = QStringLiteral("Kind %1").arg(n);
        const QDate born = dateOf(k, "ki1_Geburtsdatum");
        // Counted from the month of birth; without a day of birth all year.
        children.append({name, born.isValid() ? QDate(born.year(), born.month(), 1) : QDate(), QDate()});
    }
    // The status entered with the latest day up to the month's end.
    const DatenBase* person = fall.findDB(QStringLiteral("Aa_[M]\\Aa0001_"));
    // The order matters when two days are equal: the test against latest uses >=, so the entry
    // further down wins, widowed over divorced for example.
    const QList<QPair<QDate, QString>> status = {
        {dateOf(person, "aa1_VerheiratetSeit"), QStringLiteral("verheiratet / verpartnert")},
        {dateOf(person, "aa1_dauerndGetrenntSeit"), QStringLiteral("dauernd getrennt lebend")},
        {dateOf(person, "aa1_GeschiedenSeit"), QStringLiteral("geschieden / aufgehoben")},
        {dateOf(person, "aa1_VerwitwetSeit"), QStringLiteral("verwitwet")},
    };
    QVector<QStringList> rows;
    for (int month = 1; month <= 12; ++month) {
        const QDate first(year, month, 1);
        // A year QDate rejects, such as 0, leaves first invalid, and daysInMonth() would then give
        // 0.
        const QDate last(year, month, first.isValid() ? first.daysInMonth() : 1);
        // Starts anew for each month and considers entries from earlier years too. Married in 2010
        // and divorced on 14.05.2018 gives "verheiratet / verpartnert" up to April and "geschieden
        // / aufgehoben" from May, since 14.05. is not after 31.05.
        QDate latest;
        QString familienstand;
        for (const auto& s : status)
            if (s.first.isValid() && s.first <= last && (!latest.isValid() || s.first >= latest)) {
                latest = s.first;
                familienstand = QStringLiteral("%1 (seit %2)").arg(s.second, s.first.toString(QStringLiteral("dd.MM.yyyy")));
            }
        rows.append({QStringLiteral("%1/%2").arg(month, 2, 10, QLatin1Char('0')).arg(year), inMonth(own, first, last),
                     inMonth(spouse, first, last), inMonth(children, first, last), familienstand});
    }
    return rows;
}

void kxMonateSteuerjahrDebugDlg::refresh()
{
    const ProjektIndex active = ProjektIndex::activeIndex();
    const Steuer* fall = GetSteuerPtr(active);
    // Remembered before the early return, with serial 0 for no case; otherwise followActiveCase()
    // could find a difference at every tick and refresh without end.
    m_slot = active.slot();
    m_serial = fall ? fall->serial() : 0;
    m_table->setRowCount(0);
    if (!fall) {
        m_note->setText(QStringLiteral("Kein Fall geöffnet."));
        return;
    }
    m_note->setText(QStringLiteral("Steuerjahr %1").arg(fall->getSteuerjahr()));
    const QVector<QStringList> rows = monthRows(*fall);
    m_table->setRowCount(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            m_table->setItem(r, c, new QTableWidgetItem(rows.at(r).at(c)));
    m_table->resizeColumnsToContents();
}

void kxMonateSteuerjahrDebugDlg::followActiveCase()
{
    const ProjektIndex active = ProjektIndex::activeIndex();
    const Steuer* fall = GetSteuerPtr(active);
    // The slot alone would miss a case replaced in place. A change that alters neither value shows
    // only after the button or the next show.
    if (active.slot() != m_slot || (fall ? fall->serial() : 0) != m_serial)
        refresh();
}

void kxMonateSteuerjahrDebugDlg::showEvent(QShowEvent* event)
{
    refresh();
    m_follow->start();
    QDialog::showEvent(event);
}

void kxMonateSteuerjahrDebugDlg::hideEvent(QHideEvent* event)
{
    m_follow->stop();
    QDialog::hideEvent(event);
}
