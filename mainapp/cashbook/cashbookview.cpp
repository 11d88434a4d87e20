/*
 * Lists a tax year's bookings with a running balance and lets the user add, change, delete or
 * reverse them through a form below the table. The constructor builds the widgets, and reload
 * fills table and summary from the book; each successful change ends in a reload, so the rows are
 * not patched one by one. m_editId tells buchen whether the form holds a new booking or a stored
 * one: bearbeiten sets it and bearbeitenAbbrechen puts it back to 0. Table rows carry the
 * booking's id, by which loeschen and bearbeiten find the booking again. Without a book these
 * actions return false.
 */
#include <mainapp/cashbook/cashbookview.h>

#include <mainapp/cashbook/cashbookactions.h>
#include <mainapp/cashbook/cashbookdate.h>
#include <platform/accounting/kontenplan.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/accounting/ossmeldung.h>
#include <platform/core/datehelper.h>
#include <platform/core/eurotype.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyleFactory>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

const QString Title = QStringLiteral("Kassenbuch");

// The flags leave out editing, so bookings change only through the form and not in the table.
// Numbers and amounts ask for right alignment.
QTableWidgetItem* cell(const QString& text, bool right = false)
{
    auto* item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    if (right)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

CashBookView::CashBookView(KontoGlobal* book, QWidget* parent) : QDialog(parent), m_book(book)
{
    setObjectName(QStringLiteral("KassenbuchDialog"));
    setWindowTitle(Title);
    // Fits a screen of 1024 x 768.
    resize(980, 640);

    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("kassenbuchUebersicht"));
    m_summary->setWordWrap(true);
    layout->addWidget(m_summary);

    m_table = new QTableWidget(0, ColumnCount, this);
    m_table->setObjectName(QStringLiteral("kassenbuchTabelle"));
    m_table->setHorizontalHeaderLabels({QStringLiteral("Nr."), QStringLiteral("Datum"), QStringLiteral("Konto"),
                                        QStringLiteral("Bezeichnung"), QStringLiteral("Gegen"),
                                        QStringLiteral("USt"), QStringLiteral("Beleg"), QStringLiteral("Buchungstext"),
                                        QStringLiteral("Betrag"), QStringLiteral("Saldo")});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setSectionResizeMode(Text, QHeaderView::Stretch);
    layout->addWidget(m_table, 1);

    // The entry of a booking.
    auto* entry = new QFormLayout;
    auto* row1 = new QHBoxLayout;
    // The window also opens without a book; the form then takes the current year, and reload shows
    // a notice in place of the bookings.
    const int year = book ? book->getSteuerjahr() : DateHelper::today().toQDate().year();
    m_datum = new CashBookDateEdit(year, this);
    m_datum->setObjectName(QStringLiteral("buchungDatum"));
    const QDate today = DateHelper::today().toQDate();
    // The starting day has to lie in the year of the books. With books for 2023 opened in 2024 the
    // field starts on 31.12.2023.
    m_datum->setDate(today.year() == year ? today : QDate(year, 12, 31));
    m_art = new QComboBox(this);
    m_art->setObjectName(QStringLiteral("buchungArt"));
    // The order is fixed by use: buchen reads index 1 as income, and bearbeiten sets 1 for a
    // positive amount and 0 otherwise.
    m_art->addItems({QStringLiteral("Ausgabe"), QStringLiteral("Einnahme")});
    listBelowBox(m_art);
    m_betrag = new QLineEdit(this);
    m_betrag->setObjectName(QStringLiteral("buchungBetrag"));
    m_betrag->setPlaceholderText(QStringLiteral("Betrag brutto, z. B. 119,00"));
    m_beleg = new QLineEdit(this);
    m_beleg->setObjectName(QStringLiteral("buchungBeleg"));
    m_beleg->setPlaceholderText(QStringLiteral("Belegnummer"));
    row1->addWidget(m_datum);
    row1->addWidget(m_art);
    row1->addWidget(m_betrag, 1);
    row1->addWidget(new QLabel(QStringLiteral("Beleg:"), this));
    row1->addWidget(m_beleg, 1);
    entry->addRow(QStringLiteral("Datum, Art, Betrag:"), row1);

    auto* row2 = new QHBoxLayout;
    m_konto = new QComboBox(this);
    m_konto->setObjectName(QStringLiteral("buchungKonto"));
    m_gegenkonto = new QComboBox(this);
    m_gegenkonto->setObjectName(QStringLiteral("buchungGegenkonto"));
    // Long account names do not widen the window beyond the screen. The
    // account is typed by its number ("3300") or part of its name, or chosen.
    for (QComboBox* box : {m_konto, m_gegenkonto}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(box == m_konto ? 22 : 10);
        // Only an editable combo box has a line edit and a completer, so this must come before the
        // calls to completer() and lineEdit() below.
        box->setEditable(true);
        // Typed text is only a search for an account. Without NoInsert, Enter could add it to the
        // list as an entry that has no account number.
        box->setInsertPolicy(QComboBox::NoInsert);
        // A combo box completes inline by default, which can only extend the text from its start.
        // The popup can also offer accounts that hold the typed text further inside.
        box->completer()->setCompletionMode(QCompleter::PopupCompletion);
        box->completer()->setFilterMode(Qt::MatchContains);
        box->completer()->setCaseSensitivity(Qt::CaseInsensitive);
        // What was typed is shown as the account it names once the field is left.
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [box] {
            // Typing "3300" and leaving the field shows the full entry, number and name. Text that
            // fits no account or several gives -1 and stays as typed, and buchen then reports it.
            const int index = CashBookView::kontoIndex(box);
            if (index >= 0 && box->itemText(index) != box->currentText()) {
                box->setCurrentIndex(index);
                box->setEditText(box->itemText(index));
            }
        });
    }
    m_steuer = new QComboBox(this);
    m_steuer->setObjectName(QStringLiteral("buchungSteuerschluessel"));
    // The value 0 means the account's own key; reload resolves it through kontoSteuerschluessel
    // when it shows the booking.
    m_steuer->addItem(QStringLiteral("USt wie Konto"), 0);
    for (int key = 1; key <= 6; ++key)
        m_steuer->addItem(KontoGlobal::getSteuerschluesselBezeichnung(key, true), key);
    listBelowBox(m_steuer);
    // The long names of the tax keys stay in the list: the row fits a small screen.
    m_steuer->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_steuer->setMinimumContentsLength(10);
    row2->addWidget(m_konto, 3);
    row2->addWidget(new QLabel(QStringLiteral("gegen"), this));
    row2->addWidget(m_gegenkonto, 1);
    row2->addWidget(m_steuer, 1);
    entry->addRow(QStringLiteral("Konto:"), row2);

    auto* row3 = new QHBoxLayout;
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("buchungText"));
    m_intervall = new QComboBox(this);
    m_intervall->setObjectName(QStringLiteral("buchungIntervall"));
    // The item data is the interval in months, with 0 for a single booking. buchen creates a
    // template for a value above 0.
    m_intervall->addItem(QStringLiteral("einmalig"), 0);
    m_intervall->addItem(QStringLiteral("monatlich"), 1);
    m_intervall->addItem(QStringLiteral("vierteljährlich"), 3);
    m_intervall->addItem(QStringLiteral("halbjährlich"), 6);
    m_intervall->addItem(QStringLiteral("jährlich"), 12);
    listBelowBox(m_intervall);
    row3->addWidget(m_text, 1);
    row3->addWidget(m_intervall);
    entry->addRow(QStringLiteral("Buchungstext:"), row3);

    // Sales to consumers taxable in another member state (accounts of the
    // one-stop shop) carry that state and its rate.
    auto* row4 = new QHBoxLayout;
    m_euLand = new QComboBox(this);
    m_euLand->setObjectName(QStringLiteral("buchungEuLand"));
    // The empty code stands for no choice. buchen refuses it when the account is one of the
    // one-stop shop.
    m_euLand->addItem(QStringLiteral("kein anderer Mitgliedstaat"), QString());
    for (const QString& code : OssMeldung::mitgliedstaaten())
        m_euLand->addItem(OssMeldung::landName(code) + QStringLiteral(" (") + code + QStringLiteral(")"), code);
    listBelowBox(m_euLand);
    m_euLand->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_euLand->setMinimumContentsLength(16);
    m_euSatz = new QLineEdit(this);
    m_euSatz->setObjectName(QStringLiteral("buchungEuSatz"));
    m_euSatz->setPlaceholderText(QStringLiteral("Steuersatz, z. B. 20 oder 5,5"));
    row4->addWidget(m_euLand, 2);
    row4->addWidget(m_euSatz, 1);
    entry->addRow(QStringLiteral("OSS-Mitgliedstaat, Satz:"), row4);
    layout->addLayout(entry);

    if (book) {
        // The accounts of the chart: money accounts are the counter-accounts.
        if (QSqlDatabase* db = book->GetDBConnectKonto_Ptr()) {
            // Only active accounts are offered, each with its number as item data. kontoIndex,
            // buchen and bearbeiten look accounts up by that number, so it must stay the bare
            // number without the name.
            QSqlQuery q(*db);
            if (q.exec(QStringLiteral("SELECT Nummer, Bezeichnung, Geldkonto FROM eurKontenplan WHERE Aktiv <> 0 "
                                      "ORDER BY Nummer")))
                while (q.next()) {
                    const QString number = q.value(0).toString();
                    const QString text = number + QStringLiteral(" ") + q.value(1).toString();
                    // An account is in exactly one of the two boxes. A money account typed into
                    // the first field is therefore refused, and so is any other account typed into
                    // the second.
                    if (q.value(2).toInt() != 0)
                        m_gegenkonto->addItem(text, number);
                    else
                        m_konto->addItem(text, number);
                }
        }
        // findData gives -1 if the bank account is not in the list; qMax then selects the first
        // money account.
        m_gegenkonto->setCurrentIndex(qMax(0, m_gegenkonto->findData(book->bankKonto())));
        // The entry starts on the other business expenses, the commonest booking.
        const QString other = Kontenplan::normalized(book->getKontenplanName()) == Kontenplan::Skr04
                                  ? QStringLiteral("6300")
                                  : QStringLiteral("4900");
        m_konto->setCurrentIndex(qMax(0, m_konto->findData(other)));
    }

    auto* buttons = new QHBoxLayout;
    auto* buchenButton = new QPushButton(QStringLiteral("Buchen"), this);
    buchenButton->setObjectName(QStringLiteral("buchenButton"));
    // Kept as a member because its label changes to "Änderung speichern" while a stored booking is
    // being edited.
    m_buchen = buchenButton;
    // Enter in the entry books, as in a paper journal's next line.
    buchenButton->setDefault(true);
    auto* aendernButton = new QPushButton(QStringLiteral("Buchung ändern"), this);
    aendernButton->setObjectName(QStringLiteral("aendernButton"));
    m_abbrechen = new QPushButton(QStringLiteral("Änderung verwerfen"), this);
    m_abbrechen->setObjectName(QStringLiteral("abbrechenButton"));
    // Shown only while a stored booking is in the form: bearbeiten reveals the button and
    // bearbeitenAbbrechen hides it again.
    m_abbrechen->setVisible(false);
    auto* loeschenButton = new QPushButton(QStringLiteral("Buchung löschen"), this);
    loeschenButton->setObjectName(QStringLiteral("loeschenButton"));
    m_umsaetze = new QPushButton(this);
    m_umsaetze->setObjectName(QStringLiteral("umsaetzeButton"));
    auto* close = new QPushButton(QStringLiteral("Schließen"), this);
    buttons->addWidget(buchenButton);
    buttons->addWidget(m_abbrechen);
    buttons->addWidget(aendernButton);
    buttons->addWidget(loeschenButton);
    buttons->addWidget(m_umsaetze);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(buchenButton, &QPushButton::clicked, this, &CashBookView::buchen);
    connect(loeschenButton, &QPushButton::clicked, this, &CashBookView::loeschen);
    connect(aendernButton, &QPushButton::clicked, this, &CashBookView::bearbeiten);
    connect(m_abbrechen, &QPushButton::clicked, this, &CashBookView::bearbeitenAbbrechen);
    // A double click on a booking opens it for changing.
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this] { bearbeiten(); });
    connect(m_umsaetze, &QPushButton::clicked, this, &CashBookView::umsaetzeVerbuchen);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // Last, because reload writes to the summary, the table and the button for open turnovers,
    // whose label is set there and not here.
    reload();
}

namespace {

// The application's style with the list of a drop-down below its box.
class ListBelowStyle : public QProxyStyle
{
public:
    // QProxyStyle takes ownership of the style it is given. A second instance is therefore created
    // by the name of the application's style, since handing over QApplication::style() itself
    // would put the running style under this object's control.
    ListBelowStyle() : QProxyStyle(QStyleFactory::create(QApplication::style()->objectName())) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override
    {
        // With 0 for this hint the list opens as a plain drop-down under the box, not as a menu
        // laid over it.
        if (hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

// All boxes passed here share one style object. It is static so that other windows can use it for
// their own boxes, as the list of imported turnovers does.
void CashBookView::listBelowBox(QComboBox* box)
{
    // setStyle does not take ownership, so the style is made a child of the application and is
    // destroyed with it. The QPointer then reads as null, so a later call would create a new style
    // and not use a dangling pointer.
    static QPointer<ListBelowStyle> style;
    if (!style) {
        style = new ListBelowStyle;
        style->setParent(qApp);
    }
    box->setStyle(style);
}

// Finds the entry meant by the text in the field, or -1 if there is none or no single one. The
// steps run from strict to loose, so a full entry or a number wins before names are searched. The
// box itself is left unchanged; callers set the index.
int CashBookView::kontoIndex(const QComboBox* box)
{
    const QString typed = box->currentText().trimmed();
    // Empty text is contained in every entry, so in a box with a single account the search below
    // would pick that account for an empty field.
    if (typed.isEmpty())
        return -1;
    // The entry as it stands, the account's number alone, or the one
    // account whose name holds the text.
    const int exact = box->findText(typed);
    if (exact >= 0)
        return exact;
    // The part before the first space is tried as a number. "3300" has no exact entry, since
    // entries also carry the name, but it is found through the item data.
    const QString number = typed.section(QLatin1Char(' '), 0, 0);
    const int byNumber = box->findData(number);
    if (byNumber >= 0)
        return byNumber;
    int found = -1;
    // The text must occur in exactly one entry. "miete" selects an account if one entry holds it;
    // a second hit gives -1 and not the first one found.
    for (int i = 0; i < box->count(); ++i) {
        if (!box->itemText(i).contains(typed, Qt::CaseInsensitive))
            continue;
        if (found >= 0)
            return -1; // more than one: the user says which
        found = i;
    }
    return found;
}

// Reads everything from the book again, so callers must have stored their change first. The table
// is emptied before the check for a book, so no old rows remain beside the notice.
void CashBookView::reload()
{
    m_table->setRowCount(0);
    if (!m_book) {
        m_summary->setText(QStringLiteral("Dieser Fall hat kein Kassenbuch."));
        return;
    }
    const int year = m_book->getSteuerjahr();
    // The running balance of cash and bank: the carry-forwards, then every
    // booking that moves money in or out (a transfer between two money
    // accounts changes nothing).
    qint64 balance = 0;
    // The balance is summed in whole cents. Carry-forwards of 100,00 and 50,00 give 15000; an
    // expense of 119,00, stored as -11900, leaves 3100, shown as 31,00 in its row. Each row shows
    // the sum up to and including itself, in the order the book returns the bookings.
    for (const EuroType& v : m_book->saldovortraege())
        balance += v.cents();
    const QList<KontoBuchung> all = m_book->buchungen(QDate(year, 1, 1), QDate(year, 12, 31));
    m_table->setRowCount(all.size());
    int row = 0;
    for (const KontoBuchung& b : all) {
        if (!(m_book->isGeldkonto(b.konto) && m_book->isGeldkonto(b.gegenkonto)))
            balance += b.betrag.cents();
        // A key of 0 in the booking stands for the account's key, so the column shows the key that
        // applies and not the stored 0.
        const int key = b.steuerschluessel != 0 ? b.steuerschluessel : m_book->kontoSteuerschluessel(b.konto);
        QString text = b.text;
        // The mark changes only the text shown. The amount of a cancelled booking has already been
        // added to the balance above like any other.
        if (b.storniert)
            text += QStringLiteral(" (storniert)");
        m_table->setItem(row, Nummer, cell(QString::number(b.id), true));
        m_table->setItem(row, Datum, cell(b.datum.toString(QStringLiteral("dd.MM.yyyy"))));
        m_table->setItem(row, Konto, cell(b.konto));
        m_table->setItem(row, Bezeichnung, cell(m_book->kontoBezeichnung(b.konto)));
        m_table->setItem(row, Gegenkonto, cell(b.gegenkonto));
        m_table->setItem(row, Steuer, cell(b.euLand.isEmpty() ? KontoGlobal::getSteuerschluesselBezeichnung(key, true)
                                                             : QStringLiteral("OSS %1 %2").arg(b.euLand, OssMeldung::satzText(b.euSatz))));
        m_table->setItem(row, Beleg, cell(b.beleg));
        m_table->setItem(row, Text, cell(text));
        m_table->setItem(row, Betrag, cell(moneyText(b.betrag), true));
        m_table->setItem(row, Saldo, cell(moneyText(EuroType::fromCents(balance)), true));
        // loeschen and bearbeiten read the id back from this cell. The row number would not do, as
        // it need not match the id.
        m_table->item(row, Nummer)->setData(Qt::UserRole, b.id);
        ++row;
    }
    m_table->resizeColumnsToContents();
    // The account's name gives way to the booking text; both stay readable at 1024 pixels.
    m_table->setColumnWidth(Bezeichnung, qMin(m_table->columnWidth(Bezeichnung), 140));
    m_table->horizontalHeader()->setSectionResizeMode(Text, QHeaderView::Stretch);
    // Brings the end of the list into view, where the balance after the last booking stands.
    if (row > 0)
        m_table->scrollToBottom();

    const EurGewinn::Summen s = EurGewinn::summenOf(m_book);
    const zDate lock = m_book->getFestgeschriebenBis();
    const QString chart = Kontenplan::normalized(m_book->getKontenplanName());
    // Single arg calls fill %1 to %3, and the last call fills %4 to %10 at once. Profit or loss is
    // told by the word, so the amount is shown without its sign: -1500 cents reads "Verlust
    // 15,00", and zero counts as "Gewinn".
    m_summary->setText(
        QStringLiteral("<b>Kassenbuch %1</b> (Kontenrahmen %2) — %3 Buchungen. Kasse: %4, Bank: %5. "
                       "Betriebseinnahmen %6, Betriebsausgaben %7, <b>%8 %9</b>. %10")
            .arg(year)
            .arg(chart)
            .arg(all.size())
            .arg(moneyText(m_book->kontoSaldo(m_book->kasseKonto())), moneyText(m_book->kontoSaldo(m_book->bankKonto())),
                 moneyText(EuroType::fromCents(s.einnahmen())), moneyText(EuroType::fromCents(s.ausgaben)),
                 s.gewinn() < 0 ? QStringLiteral("Verlust") : QStringLiteral("Gewinn"),
                 moneyText(EuroType::fromCents(qAbs(s.gewinn()))),
                 m_book->isJahresabschluss()
                     ? QStringLiteral("Das Jahr ist abgeschlossen.")
                     : (lock.isValid() ? QStringLiteral("Festgeschrieben bis %1.").arg(lock.getString())
                                       : QStringLiteral("Noch nichts festgeschrieben."))));
    // A negative count is shown as 0, and the button is then disabled just as when nothing waits.
    const int waiting = qMax(0, m_book->countOffeneUmsaetze());
    m_umsaetze->setText(QStringLiteral("Umsätze verbuchen (%1 offen)").arg(waiting));
    m_umsaetze->setEnabled(waiting > 0);
}

// Checks day, amount, accounts and, where needed, member state and rate before anything is stored.
// Each refusal returns false and leaves the entries in the fields, so the user can correct them
// and book again. Depending on interval and m_editId the form becomes a template, a change or a
// new booking.
bool CashBookView::buchen()
{
    if (!m_book)
        return false;
    // The day as typed; one that names no day of the books' year is told, not guessed.
    const QString dayProblem = m_datum->problem();
    if (!dayProblem.isEmpty()) {
        kltMessageError(this, dayProblem, false, Title);
        m_datum->setFocus();
        return false;
    }
    bool ok = false;
    const EuroType amount = EuroType::fromText(m_betrag->text().trimmed(), &ok);
    // The amount is entered without a sign, as the direction comes from m_art. Zero and negative
    // numbers are refused, so "-119,00" is no way to enter an expense.
    if (!ok || amount.isNull() || amount.cents() <= 0) {
        kltMessageError(this, QStringLiteral("Bitte geben Sie den Betrag als positive Zahl ein, z. B. 119,00."), false,
                        Title);
        return false;
    }
    // The accounts as the fields name them; a typed text that names no
    // account of the chart is told, never replaced by the account chosen before.
    for (QComboBox* box : {m_konto, m_gegenkonto}) {
        const int index = kontoIndex(box);
        if (index < 0) {
            kltMessageError(this,
                            box->currentText().trimmed().isEmpty()
                                ? QStringLiteral("Bitte wählen Sie Konto und Gegenkonto.")
                                : QStringLiteral("„%1“ ist kein %2 des Kontenrahmens. Bitte geben Sie die Kontonummer ein "
                                                 "oder wählen Sie das Konto aus der Liste.")
                                      .arg(KltServices::literalText(box->currentText().trimmed()),
                                           box == m_konto ? QStringLiteral("Konto") : QStringLiteral("Geldkonto")),
                            false, Title);
            box->setFocus();
            return false;
        }
        // currentData follows the selected index and not the typed text. Without this step a
        // freshly typed account could be shown while the number read below is still that of the
        // account selected before.
        box->setCurrentIndex(index);
        box->setEditText(box->itemText(index));
    }
    const QString konto = m_konto->currentData().toString();
    const QString gegen = m_gegenkonto->currentData().toString();
    if (konto.isEmpty() || gegen.isEmpty()) {
        kltMessageError(this, QStringLiteral("Bitte wählen Sie Konto und Gegenkonto."), false, Title);
        return false;
    }
    // A sale of the one-stop shop needs its member state and rate; other
    // bookings carry none.
    const bool oss = m_book->kontoSteuerschluessel(konto) == OssMeldung::Steuerschluessel;
    const QString land = oss ? m_euLand->currentData().toString() : QString();
    // The rate is held in hundredths of a percent: "20" becomes 2000 and "5,5" becomes 550. It is
    // read in the German locale, where the comma is the decimal sign.
    int satz = 0;
    if (oss) {
        bool satzOk = false;
        const double rate = QLocale(QLocale::German).toDouble(m_euSatz->text().trimmed(), &satzOk);
        satz = satzOk ? int(qRound(rate * 100)) : 0;
        // The accepted range is 1 to 9999, which is 0,01 to 99,99 percent. An entry such as
        // "0,001" rounds to 0 and is refused as well.
        if (land.isEmpty() || !satzOk || satz <= 0 || satz >= 10000) {
            kltMessageError(this,
                            QStringLiteral("Umsätze auf dem Konto %1 sind in einem anderen EU-Mitgliedstaat steuerpflichtig. "
                                           "Bitte wählen Sie den Mitgliedstaat und geben Sie seinen Steuersatz ein, "
                                           "z. B. 20 oder 5,5.")
                                .arg(konto),
                            false, Title);
            return false;
        }
    }
    KontoBuchung b;
    b.euLand = land;
    b.euSatz = satz;
    b.datum = m_datum->date();
    // Here the amount gets its sign: 119,00 is stored as 119,00 for income and as -119,00 for an
    // expense.
    b.betrag = m_art->currentIndex() == 1 ? amount : -amount;
    b.konto = konto;
    b.gegenkonto = gegen;
    b.steuerschluessel = m_steuer->currentData().toInt();
    b.beleg = m_beleg->text().trimmed();
    // A booking without a text of its own takes the name of its account.
    b.text = m_text->text().trimmed().isEmpty() ? m_book->kontoBezeichnung(konto) : m_text->text().trimmed();
    const int interval = m_intervall->currentData().toInt();
    // The template filled below takes neither member state nor rate, so a sale of the one-stop
    // shop is turned away before it is built.
    if (interval > 0 && oss) {
        kltMessageError(this,
                        QStringLiteral("Umsätze in anderen EU-Mitgliedstaaten werden einzeln gebucht, nicht als "
                                       "regelmäßige Buchung."),
                        false, Title);
        return false;
    }
    if (interval > 0) {
        // A regular booking: the template with its interval, then its due bookings so far.
        KontoVorlage v;
        v.bezeichnung = b.text;
        v.konto = konto;
        v.gegenkonto = gegen;
        v.betrag = b.betrag;
        v.text = b.text;
        v.intervall = interval;
        v.beginn = b.datum;
        if (m_book->addVorlage(v) < 0) {
            kltMessageError(this, QStringLiteral("Die regelmäßige Buchung wurde nicht angelegt:<br/>%1")
                                      .arg(KltServices::literalText(m_book->lastError())),
                            false, Title);
            return false;
        }
        const int made = m_book->regelmaessigBuchen(2, 1);
        kltMessageHinweis(this,
                          QStringLiteral("Die regelmäßige Buchung „%1“ (%2) ist angelegt. ")
                                  .arg(KltServices::literalText(b.text), m_intervall->currentText())
                              + (made > 0 ? CashBookActions::countText(made, QStringLiteral("Es wurde eine Buchung erzeugt."),
                                                                       QStringLiteral(" Buchungen erzeugt."))
                                          : QStringLiteral("Bis heute ist noch keine Buchung fällig.")),
                          false, Title);
    } else if (m_editId != 0) {
        // The booking changed in place (a locked one as reversal and new booking).
        if (interval > 0 || m_book->changeBuchung(m_editId, b) < 0) {
            kltMessageError(this,
                            interval > 0 ? QStringLiteral("Eine gespeicherte Buchung wird nicht zur regelmäßigen Buchung.")
                                         : QStringLiteral("Die Änderung wurde nicht gespeichert:<br/>%1")
                                               .arg(KltServices::literalText(m_book->lastError())),
                            false, Title);
            return false;
        }
        // Leaves the edit state only after the change is stored. If m_editId stayed set, the next
        // booking entered would overwrite this one.
        bearbeitenAbbrechen();
    } else if (m_book->addBuchung(b) < 0) {
        kltMessageError(this,
                        QStringLiteral("Die Buchung wurde nicht gespeichert:<br/>%1").arg(KltServices::literalText(m_book->lastError())),
                        false, Title);
        return false;
    }
    // Only what differs from one booking to the next is cleared. Date, kind, accounts and the
    // other choices stay for a series of similar entries.
    m_betrag->clear();
    m_beleg->clear();
    m_text->clear();
    reload();
    // The next booking starts at its date; the day stays for bookings of the same day.
    m_datum->setFocus(Qt::OtherFocusReason);
    // With the date selected, typing replaces it at once.
    m_datum->selectAll();
    return true;
}

// Asks before it acts and returns true only when the book has carried out the deletion. With no
// row selected, or if the user declines, nothing changes.
bool CashBookView::loeschen()
{
    const int row = m_table->currentRow();
    if (!m_book || row < 0 || !m_table->item(row, Nummer))
        return false;
    const int id = m_table->item(row, Nummer)->data(Qt::UserRole).toInt();
    const KontoBuchung* found = nullptr;
    // found points into this list, so the list has to live as long as found is used; a temporary
    // in the loop would leave it dangling.
    const QList<KontoBuchung> all = m_book->buchungen();
    for (const KontoBuchung& b : all)
        if (b.id == id)
            found = &b;
    if (!found)
        return false;
    // This only chooses the wording of the question. The call to deleteBuchung is the same for
    // locked and open bookings, and the caller handles its failure in one place.
    const bool locked = m_book->isFestgeschrieben(found->datum);
    kltMessageQuestion ask(this,
                           locked ? QStringLiteral("Die Buchung %1 ist festgeschrieben. Soll sie durch eine "
                                                   "Gegenbuchung storniert werden?")
                                        .arg(id)
                                  : QStringLiteral("Soll die Buchung %1 gelöscht werden?").arg(id),
                           false, Title);
    if (!ask.isYes())
        return false;
    if (!m_book->deleteBuchung(id)) {
        kltMessageError(this, QStringLiteral("Die Buchung wurde nicht gelöscht:<br/>%1").arg(KltServices::literalText(m_book->lastError())),
                        false, Title);
        return false;
    }
    reload();
    return true;
}

// Copies the selected booking into the form and switches the form to changing it. Nothing is
// written to the book here; that happens when buchen runs with m_editId set. If the id is no
// longer found, the form stays as it is.
bool CashBookView::bearbeiten()
{
    const int row = m_table->currentRow();
    if (!m_book || row < 0 || !m_table->item(row, Nummer))
        return false;
    const int id = m_table->item(row, Nummer)->data(Qt::UserRole).toInt();
    for (const KontoBuchung& b : m_book->buchungen()) {
        if (b.id != id)
            continue;
        m_editId = id;
        m_datum->setDate(b.datum);
        // Splits the signed amount into kind and positive number, the reverse of what buchen does:
        // -119,00 becomes "Ausgabe" with 119,00, and saving it unchanged gives -119,00 again.
        m_art->setCurrentIndex(b.betrag.cents() > 0 ? 1 : 0);
        m_betrag->setText(EuroType::fromCents(b.betrag.cents() < 0 ? -b.betrag.cents() : b.betrag.cents()).getText(2, 0));
        m_konto->setCurrentIndex(qMax(0, m_konto->findData(b.konto)));
        m_gegenkonto->setCurrentIndex(qMax(0, m_gegenkonto->findData(b.gegenkonto)));
        m_steuer->setCurrentIndex(qMax(0, m_steuer->findData(b.steuerschluessel)));
        m_beleg->setText(b.beleg);
        m_text->setText(b.text);
        // buchen looks at the interval before m_editId. An interval left from an earlier entry
        // would lead it to create a template and not to change this booking.
        m_intervall->setCurrentIndex(0);
        m_euLand->setCurrentIndex(qMax(0, m_euLand->findData(b.euLand)));
        // Turns the stored hundredths back into the form buchen reads: 550 becomes "5,5". A
        // booking without a rate leaves the field empty.
        m_euSatz->setText(b.euSatz > 0 ? QLocale(QLocale::German).toString(b.euSatz / 100.0) : QString());
        m_buchen->setText(QStringLiteral("Änderung speichern"));
        m_abbrechen->setVisible(true);
        return true;
    }
    return false;
}

// Ends the editing without touching the book. It serves both the button that discards a change and
// buchen after a change was saved. Date and accounts keep the values of the edited booking.
void CashBookView::bearbeitenAbbrechen()
{
    m_editId = 0;
    m_buchen->setText(QStringLiteral("Buchen"));
    m_abbrechen->setVisible(false);
    m_betrag->clear();
    m_beleg->clear();
    m_text->clear();
}

bool CashBookView::umsaetzeVerbuchen()
{
    const bool done = CashBookActions::umsatzUebernahme(this, m_book) != 0;
    // Runs whatever the call returned, so the table and the number of open turnovers match the
    // book again. The return value only tells whether the result was other than 0.
    reload();
    return done;
}
