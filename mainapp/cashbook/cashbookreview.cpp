/*
 * Shows the imported turnovers of a cash book in an editable table and books the marked ones or
 * all of them. reload takes the open turnovers from the book into m_rows, fills missing categories
 * through the registered categorizer and gives each turnover an account box, a VAT box and a text
 * field. Table row i is entry i of m_rows, and verbuchen relies on this when it joins the edited
 * widgets to a turnover's key. Once rows have been booked, reload replaces both m_rows and the
 * widgets.
 */
#include <mainapp/cashbook/cashbookreview.h>

#include <mainapp/cashbook/cashbookview.h>
#include <platform/accounting/kontenplan.h>
#include <platform/core/eurotype.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString Title = QStringLiteral("Importierte Umsätze prüfen und verbuchen");

// One function pointer for the whole program, null until setCategorizer assigns it through the
// returned reference.
CashBookReview::Categorizer& categorizer()
{
    static CashBookReview::Categorizer c = nullptr;
    return c;
}

// The account rules choose between two numbers by this answer. A chart whose normalized name is
// not Kontenplan::Skr04 gets the second number.
bool skr04(KontoGlobal* book)
{
    return Kontenplan::normalized(book->getKontenplanName()) == Kontenplan::Skr04;
}

// Each field is searched on its own, so a pattern cannot match across counterparty and purpose.
// Word boundaries in the patterns keep short words whole: the rule for "Ware" does not match
// "Software".
bool says(const STBStruct& row, const char* pattern)
{
    const QRegularExpression re(QString::fromUtf8(pattern), QRegularExpression::CaseInsensitiveOption);
    return re.match(row.gegenpartei).hasMatch() || re.match(row.verwendungszweck).hasMatch();
}

// The account if the chart has it, else the fallback.
QString known(KontoGlobal* book, const QString& konto, const QString& fallback)
{
    return book->kontoBezeichnung(konto).isEmpty() ? fallback : konto;
}

// The whole range counts, not just the numbers konto suggests: 2100 and 2180 lie in 2100 to 2199,
// 1800 and 1890 in 1800 to 1899. Text that is no number becomes 0 and is not private.
bool isPrivat(KontoGlobal* book, const QString& konto)
{
    const int n = konto.toInt();
    return skr04(book) ? (n >= 2100 && n <= 2199) : (n >= 1800 && n <= 1899);
}

// A drop-down or spin box in a row changes its value by the wheel only once
// the user has clicked it; otherwise the wheel scrolls the list.
class WheelOnlyWithFocus : public QObject
{
public:
    // Guards the box in the list; the filter lives with the box.
    static void guard(QAbstractScrollArea* list, QWidget* box)
    {
        // StrongFocus accepts focus by click or Tab but not by wheel. If the wheel could give the
        // box focus, the hasFocus test in eventFilter would no longer hold the event back.
        box->setFocusPolicy(Qt::StrongFocus);
        box->installEventFilter(new WheelOnlyWithFocus(list, box));
    }
    WheelOnlyWithFocus(QAbstractScrollArea* list, QObject* parent) : QObject(parent), m_list(list) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Wheel && w && !w->hasFocus() && m_list) {
            // The list's viewport gets the event in place of the box, and returning true keeps the
            // box from handling it too.
            QCoreApplication::sendEvent(m_list->viewport(), event);
            return true;
        }
        return false;
    }
private:
    QPointer<QAbstractScrollArea> m_list;
};

} // namespace

namespace CashBookReviewRules {

// The first matching rule wins, so the order matters: goods are tested before books, and a
// purchase reading "Wareneingang Fachbuch" goes to the goods account. given is found first because
// each rule falls back to it when the chart lacks its account.
QString konto(KontoGlobal* book, const STBStruct& row, const QString& kategorie)
{
    const bool s4 = skr04(book);
    const bool income = row.betrag.cents() > 0;
    const QString given = book->kontoFuerKategorie(kategorie, row.betrag);
    // This stands before the return for income, since a deposit is income too. With SKR04,
    // "Privateinlage" over +500,00 gives 2180 and "Privatentnahme" over -200,00 gives 2100.
    if (says(row, "privatentnahme|privateinlage|\\bprivat\\b|\\bentnahme\\b|\\beinlage\\b"))
        return income ? known(book, s4 ? QStringLiteral("2180") : QStringLiteral("1890"), given)
                      : known(book, s4 ? QStringLiteral("2100") : QStringLiteral("1800"), given);
    // The rules below concern spending, so money received keeps its category's account even if the
    // text names goods. An amount of zero is not income here and runs on through them.
    if (income)
        return given;
    if (says(row, "wareneinkauf|wareneingang|großhandel|grosshandel|\\bware\\b|\\bwaren\\b")) {
        const bool seven = says(row, "7\\s*%|7 prozent|ermäßigt");
        return known(book, s4 ? (seven ? QStringLiteral("5300") : QStringLiteral("5400"))
                              : (seven ? QStringLiteral("3300") : QStringLiteral("3400")),
                     given);
    }
    // Books, journals and newspapers bear the reduced rate: their own account at 7 %.
    if (says(row, "\\bbuch\\b|\\bbücher\\b|fachbuch|fachliteratur|buchhandlung|e-?book|zeitschrift|"
                  "\\bzeitung(en)?\\b|zeitungsabo|tageszeitung|fachmagazin"))
        return known(book, s4 ? QStringLiteral("6820") : QStringLiteral("4940"), given);
    // A vehicle word alone is not enough: the category must already lead to 6400 (4360), or the
    // text must also speak of insurance. "Versicherung Transporter" thus moves to 6520 (4520).
    if (says(row, "\\bkfz\\b|kraftfahrzeug|fahrzeugversicherung|transporter|lieferwagen")
        && (given == QLatin1String(s4 ? "6400" : "4360") || says(row, "versicherung")))
        return known(book, s4 ? QStringLiteral("6520") : QStringLiteral("4520"), given);
    return given;
}

int steuerschluessel(KontoGlobal* book, const QString& konto)
{
    if (isPrivat(book, konto))
        return 0;
    return book->kontoSteuerschluessel(konto);
}

} // namespace CashBookReviewRules

void CashBookReview::setCategorizer(Categorizer c)
{
    categorizer() = c;
}

CashBookReview::CashBookReview(KontoGlobal* book, QWidget* parent) : QDialog(parent), m_book(book)
{
    setObjectName(QStringLiteral("CashBookReview"));
    setWindowTitle(Title);
    resize(1100, 560);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Diese Umsätze wurden importiert und warten auf ihre Verbuchung. Prüfen Sie "
                                            "Konto, Umsatzsteuer und Buchungstext jedes Umsatzes und verbuchen Sie dann "
                                            "die markierten oder alle Umsätze."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("umsatzListe"));
    // The labels follow the order of enum Column, whose values place the cells and widgets in
    // reload.
    m_table->setHorizontalHeaderLabels({QStringLiteral("Datum"), QStringLiteral("Betrag"), QStringLiteral("Empfänger/Auftraggeber"),
                                        QStringLiteral("Verwendungszweck"), QStringLiteral("Konto"), QStringLiteral("USt"),
                                        QStringLiteral("Buchungstext")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(Zweck, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("umsatzSumme"));
    layout->addWidget(m_summary);
    auto* buttons = new QHBoxLayout;
    auto* marked = new QPushButton(QStringLiteral("Markierte verbuchen"), this);
    marked->setObjectName(QStringLiteral("markierteVerbuchen"));
    auto* all = new QPushButton(QStringLiteral("Alle verbuchen"), this);
    all->setObjectName(QStringLiteral("alleVerbuchen"));
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    buttons->addWidget(marked);
    buttons->addWidget(all);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(marked, &QPushButton::clicked, this, &CashBookReview::markierteVerbuchen);
    connect(all, &QPushButton::clicked, this, &CashBookReview::alleVerbuchen);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    reload();
}

// Null when the row has no such widget, as with steuerBox and textEdit. verbuchen asks only for
// rows within m_rows, where reload has set all three.
QComboBox* CashBookReview::kontoBox(int row) const
{
    return qobject_cast<QComboBox*>(m_table->cellWidget(row, Konto));
}

QComboBox* CashBookReview::steuerBox(int row) const
{
    return qobject_cast<QComboBox*>(m_table->cellWidget(row, Steuer));
}

QLineEdit* CashBookReview::textEdit(int row) const
{
    return qobject_cast<QLineEdit*>(m_table->cellWidget(row, Text));
}

// Builds the rows afresh, so edits in rows that still wait give way to new suggestions. Box
// pointers fetched before the call must not be used after it.
void CashBookReview::reload()
{
    m_table->setRowCount(0);
    m_rows = m_book ? m_book->offeneUmsaetze() : QList<STBStruct>();
    if (!m_book) {
        m_summary->setText(QStringLiteral("Dieser Fall hat kein Kassenbuch."));
        return;
    }
    // The accounts of the chart that a turnover can go to (no money account).
    QList<QPair<QString, QString>> accounts;
    if (QSqlDatabase* db = m_book->GetDBConnectKonto_Ptr()) {
        QSqlQuery q(*db);
        if (q.exec(QStringLiteral("SELECT Nummer, Bezeichnung FROM eurKontenplan WHERE Aktiv <> 0 AND Geldkonto = 0 "
                                  "ORDER BY Nummer")))
            while (q.next())
                accounts << qMakePair(q.value(0).toString(), q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString());
    }
    // The categorizer gets the turnovers without a category in one call, and at remembers their
    // rows. If rows 1 and 3 lack one, at is {1, 3} and the second answer goes to categories[3].
    QList<STBStruct> uncategorized;
    QList<int> at;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).kategorie.trimmed().isEmpty()) {
            uncategorized << m_rows.at(i);
            at << i;
        }
    QStringList categories;
    for (const STBStruct& r : m_rows)
        categories << r.kategorie;
    if (categorizer() && !uncategorized.isEmpty()) {
        const QStringList suggested = categorizer()(uncategorized);
        for (int j = 0; j < at.size(); ++j)
            categories[at.at(j)] = suggested.value(j);
    }
    m_table->setRowCount(m_rows.size());
    for (int i = 0; i < m_rows.size(); ++i) {
        const STBStruct& r = m_rows.at(i);
        auto item = [](const QString& text) {
            auto* it = new QTableWidgetItem(text);
            it->setFlags(it->flags() & ~Qt::ItemIsEditable);
            return it;
        };
        m_table->setItem(i, Datum, item(r.datum.toString(QStringLiteral("dd.MM.yyyy"))));
        auto* amount = item(r.betrag.getText(2, EuroType::Grouping));
        amount->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(i, Betrag, amount);
        m_table->setItem(i, Gegenpartei, item(r.gegenpartei));
        m_table->setItem(i, Zweck, item(r.verwendungszweck.simplified()));
        const QString suggested = CashBookReviewRules::konto(m_book, r, categories.value(i));
        auto* konto = new QComboBox(m_table);
        konto->setObjectName(QStringLiteral("umsatzKonto%1").arg(i));
        for (const auto& a : accounts)
            konto->addItem(a.second, a.first);
        // The list holds only active accounts that are no money accounts. A suggestion outside it
        // is added under its bare number, so that the findData below finds it.
        if (konto->findData(suggested) < 0)
            konto->addItem(suggested, suggested);
        konto->setCurrentIndex(konto->findData(suggested));
        auto* steuer = new QComboBox(m_table);
        steuer->setObjectName(QStringLiteral("umsatzSteuer%1").arg(i));
        steuer->addItem(QStringLiteral("ohne Steuerschlüssel"), 0);
        for (int key = 1; key <= 6; ++key)
            steuer->addItem(KontoGlobal::getSteuerschluesselBezeichnung(key, true), key);
        CashBookView::listBelowBox(konto);
        CashBookView::listBelowBox(steuer);
        WheelOnlyWithFocus::guard(m_table, konto);
        WheelOnlyWithFocus::guard(m_table, steuer);
        auto follow = [this, konto, steuer] {
            // The VAT key follows the account chosen.
            const int key = CashBookReviewRules::steuerschluessel(m_book, konto->currentData().toString());
            steuer->setCurrentIndex(qMax(0, steuer->findData(key)));
        };
        // The account was set before the signal is connected, so the first VAT key must be set by
        // a direct call.
        follow();
        connect(konto, QOverload<int>::of(&QComboBox::currentIndexChanged), steuer, follow);
        auto* text = new QLineEdit(m_table);
        text->setObjectName(QStringLiteral("umsatzText%1").arg(i));
        // Of the purpose only the first line is used: "Baumarkt" with "Rechnung 12", a line break
        // and "Kunde 7" becomes "Baumarkt Rechnung 12". trimmed drops the joining space when one
        // part is empty.
        text->setText((r.gegenpartei.simplified() + QLatin1Char(' ')
                       + r.verwendungszweck.section(QLatin1Char('\n'), 0, 0).simplified())
                          .trimmed());
        m_table->setCellWidget(i, Konto, konto);
        m_table->setCellWidget(i, Steuer, steuer);
        m_table->setCellWidget(i, Text, text);
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(Zweck, QHeaderView::Stretch);
    m_summary->setText(m_rows.isEmpty() ? QStringLiteral("Es warten keine importierten Umsätze auf ihre Verbuchung.")
                       : m_rows.size() == 1 ? QStringLiteral("Ein Umsatz wartet auf seine Verbuchung.")
                                            : QStringLiteral("%1 Umsätze warten auf ihre Verbuchung.").arg(m_rows.size()));
}

int CashBookReview::markierteVerbuchen()
{
    // The selection lists cells, so a fully selected row comes up once per column; the set keeps
    // it from being booked repeatedly.
    QSet<int> rows;
    for (const QModelIndex& index : m_table->selectionModel()->selectedIndexes())
        rows.insert(index.row());
    if (rows.isEmpty()) {
        kltMessageHinweis(this, QStringLiteral("Bitte markieren Sie die Umsätze, die verbucht werden sollen."), false, Title);
        return 0;
    }
    // A QSet has no order; sorting books the rows from top to bottom.
    QList<int> sorted = rows.values();
    std::sort(sorted.begin(), sorted.end());
    return verbuchen(sorted);
}

int CashBookReview::alleVerbuchen()
{
    QList<int> all;
    for (int i = 0; i < m_rows.size(); ++i)
        all << i;
    return verbuchen(all);
}

// Each row is a booking of its own. If the third of five fails, m_booked grows by 2, the last two
// are not tried and the answer is -1. reload has to wait until the loop ends, since it would
// replace m_rows while row indexes into the old list are still to come.
int CashBookReview::verbuchen(const QList<int>& rows)
{
    if (!m_book)
        return -1;
    const QString bank = m_book->bankKonto();
    int n = 0;
    for (int row : rows) {
        if (row < 0 || row >= m_rows.size())
            continue;
        const STBStruct& r = m_rows.at(row);
        const QString konto = kontoBox(row)->currentData().toString();
        const int key = steuerBox(row)->currentData().toInt();
        const QString text = textEdit(row)->text().trimmed();
        // A key the account has anyway is stored as the account's.
        const int stored = key == m_book->kontoSteuerschluessel(konto) ? 0 : key;
        if (m_book->umsatzVerbuchen(r.key, konto, bank, text, stored) < 0) {
            m_booked += n;
            // The message is put together before reload, because r refers into m_rows, which
            // reload replaces.
            kltMessageError(this,
                            QStringLiteral("Der Umsatz vom %1 über %2 wurde nicht verbucht:<br/>%3")
                                .arg(r.datum.toString(QStringLiteral("dd.MM.yyyy")),
                                     moneyText(r.betrag),
                                     KltServices::literalText(m_book->lastError())),
                            false, Title);
            reload();
            return -1;
        }
        ++n;
    }
    m_booked += n;
    reload();
    return n;
}
