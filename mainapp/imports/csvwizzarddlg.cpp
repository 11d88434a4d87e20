/*
 * Imports bookings from a bank's CSV file chosen by the user. Both start paths go through
 * readBookings, which first lets the reader find the header itself and, if it finds none, shows
 * CsvColumnDialog and reads the whole file again with the assigned columns. One path returns the
 * reader's result, the other converts each booking into an HbsQifBuchung record. Remarks about
 * skipped columns or rows are kept in a file-wide notice, which the caller fetches with takeNotice
 * after a successful start.
 */
#include <mainapp/imports/csvwizzarddlg.h>

#include <platform/core/quonini.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QSpinBox>
#include <QVBoxLayout>

namespace Interaction = KltServices::Interaction;

namespace {

const QString Title = QStringLiteral("CSV-Import");
const QString LastFileKey = QStringLiteral("LastCSVFile");
// Rows of the file the column dialog offers.
constexpr int PreviewRows = 30;

// Written at the end of a successful readBookings and emptied by takeNotice. It holds one notice
// at a time, so a later import replaces it.
QString g_notice;

// The columns the user assigns: the combo box's name, its label, the map's member.
struct Assignable {
    // Becomes the combo box's object name, by which CsvColumnDialog::combo finds it.
    const char* name;
    const char* label;
    int KLT::CsvColumnMap::*member;
};
// The order counts: the dialog creates one combo box per entry in this order, and columnMap pairs
// them up again by index.
const Assignable assignable[] = {
    {"Buchungstag", "Buchungstag", &KLT::CsvColumnMap::bookingDate},
    {"Valuta", "Valuta", &KLT::CsvColumnMap::valueDate},
    {"Betrag", "Betrag (mit Vorzeichen)", &KLT::CsvColumnMap::amount},
    {"Soll/Haben", "Kennzeichen Soll/Haben (S/H)", &KLT::CsvColumnMap::debitCredit},
    {"Soll", "Soll (Ausgänge, statt Betrag)", &KLT::CsvColumnMap::debit},
    {"Haben", "Haben (Eingänge, statt Betrag)", &KLT::CsvColumnMap::credit},
    {"Verwendungszweck", "Verwendungszweck", &KLT::CsvColumnMap::purpose},
    {"Empfänger", "Empfänger/Auftraggeber", &KLT::CsvColumnMap::payee},
    {"IBAN", "IBAN der Gegenseite", &KLT::CsvColumnMap::iban},
};

// The file name and the reader's error come from outside, so both go through literalText before
// they enter the message. Only the name is shown, not the path.
void reportFailure(QWidget* parent, const QString& file, const QString& error)
{
    kltMessageError(parent,
                    QStringLiteral("Die Datei \"%1\" konnte nicht eingelesen werden.\n%2\nEs wurde nichts übernommen.")
                        .arg(KltServices::literalText(QFileInfo(file).fileName()), KltServices::literalText(error)),
                    false, Title);
}

// Picks the file, reads it (with the column dialog where needed) and tells
// the user what failed; false when nothing is to be taken.
bool readBookings(QWidget* parent, KLT::BankCsvResult& result)
{
    QuonIni ini;
    const QString file = Interaction::getOpenFileName(parent, QStringLiteral("CSV-Datei der Bank auswählen"),
                                                      ini.getString(LastFileKey),
                                                      QStringLiteral("CSV-Dateien (*.csv *.txt);;Alle Dateien (*)"));
    if (file.isEmpty())
        return false;
    // Stored before reading, so the next file dialog starts from this file even if the import
    // fails.
    ini.writeString(LastFileKey, file);

    // The null button text leaves out the cancel button, so reading cannot be stopped from here.
    QProgressDialog progress(QStringLiteral("Die Buchungen werden gelesen ..."), QString(), 0, 100, parent);
    progress.setWindowTitle(Title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(800);
    const auto onProgress = [&progress](int done, int total) {
        // The product is computed in 64 bits: 30,000,000 bytes done times 100 is 3,000,000,000,
        // more than an int holds. A total of 0 counts as finished and avoids the division.
        progress.setValue(total > 0 ? int(qint64(done) * 100 / total) : 100);
    };
    {
        KltServices::WaitCursor wait;
        result = KLT::BankCsvReader::readFile(file, nullptr, onProgress);
    }
    progress.reset();

    if (!result.ok() && result.line == 0 && result.error.contains(QLatin1String("Kopfzeile"))) {
        // No header the reader knows: the user assigns the columns.
        // The dialog shows the first rows only; the rest is not decoded.
        QList<QStringList> rows;
        QList<int> lines;
        QString encoding, error;
        QByteArray bytes;
        if (!KLT::BankCsvReader::readBytes(file, bytes, error)
            || !KLT::BankCsvReader::rows(bytes, rows, lines, encoding, error, PreviewRows)) {
            reportFailure(parent, file, error);
            return false;
        }
        // The raw bytes are not needed while the dialog is open; the second reading goes back to
        // the file by its path.
        bytes.clear();
        CsvColumnDialog dialog(parent, rows);
        // Cancelling is not reported as an error. The result still holds the failed first reading,
        // so callers must not use it after false.
        if (Interaction::execDialog(&dialog) != QDialog::Accepted)
            return false;
        const KLT::CsvColumnMap map = dialog.columnMap();
        KltServices::WaitCursor wait;
        // Reads the complete file, not just the preview rows.
        result = KLT::BankCsvReader::readFile(file, &map, onProgress);
    }
    // Catches a first reading that failed for another reason as well as a second one that failed
    // despite the assigned columns.
    if (!result.ok()) {
        reportFailure(parent, file, result.error);
        return false;
    }
    if (result.bookings.isEmpty()) {
        kltMessageHinweis(parent, QStringLiteral("Die Datei \"%1\" enthält keine Buchungen. Es wurde nichts übernommen.")
                                      .arg(KltServices::literalText(QFileInfo(file).fileName())),
                          false, Title);
        return false;
    }
    QStringList notices;
    if (!result.unusedColumns.isEmpty())
        notices << QStringLiteral("Nicht eingelesene Spalten der Datei: %1.")
                       .arg(result.unusedColumns.join(QStringLiteral(", ")));
    if (result.closingRows > 0)
        notices << QStringLiteral("Zeilen nach den Buchungen (Kontostand, Summen, Hinweise) übergangen: %1.")
                       .arg(result.closingRows);
    // Empty when there was nothing to remark.
    g_notice = notices.join(QLatin1Char(' '));
    kx_logInfo(QStringLiteral("CSV-Import: %1 Buchungen aus %2 gelesen (%3)")
                   .arg(result.bookings.size())
                   .arg(file, result.encoding));
    return true;
}

} // namespace

CsvColumnDialog::CsvColumnDialog(QWidget* parent, const QList<QStringList>& rows) : QDialog(parent), m_rows(rows)
{
    setObjectName(QStringLiteral("CsvColumnDialog"));
    setWindowTitle(QStringLiteral("Spalten zuordnen"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("Die Spalten der Datei wurden nicht erkannt. Bitte ordnen Sie sie zu. "
                                            "Eine Bank nennt den Betrag in einer Spalte (mit Vorzeichen oder mit "
                                            "einem Kennzeichen S/H) oder in zwei Spalten für Soll und Haben."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* form = new QFormLayout;
    layout->addLayout(form);
    m_headerRow = new QSpinBox(this);
    // The spin box counts rows from 1, and its minimum 0 is shown as "keine". It can go no further
    // than the preview rows handed in.
    m_headerRow->setRange(0, std::max(0, int(rows.size())));
    m_headerRow->setSpecialValueText(QStringLiteral("keine"));
    form->addRow(QStringLiteral("Zeile mit den Spaltennamen"), m_headerRow);
    for (const Assignable& a : assignable) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromUtf8(a.name));
        combo->setMinimumContentsLength(40);
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        m_combos << combo;
        form->addRow(QString::fromUtf8(a.label), combo);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // The combo boxes exist by now but are empty; the call below fills them for the first time,
    // and each change of the header row fills them anew.
    connect(m_headerRow, QOverload<int>::of(&QSpinBox::valueChanged), this, &CsvColumnDialog::showColumns);
    showColumns();
}

// Each column offered with its name in the chosen header row and its first
// text in the rows below it, where the table is.
void CsvColumnDialog::showColumns()
{
    const int header = m_headerRow->value() - 1; // -1: none, the table starts in the first row
    // The widest row from the header down sets the number of columns. Rows above the header, such
    // as account details, do not count.
    int columns = 0;
    for (int r = std::max(0, header); r < m_rows.size(); ++r)
        columns = std::max(columns, int(m_rows.at(r).size()));
    QStringList items;
    for (int c = 0; c < columns; ++c) {
        QString sample;
        // Takes the first text below the header that is not blank. Rows shorter than the column
        // yield an empty string and are passed over.
        for (int r = header + 1; r < m_rows.size() && sample.isEmpty(); ++r)
            sample = m_rows.at(r).value(c).simplified();
        const QString name = header >= 0 ? m_rows.at(header).value(c).simplified() : QString();
        // For the third column with the name "Betrag" and the first text "-12,50" this gives
        // "Spalte 3 „Betrag“: -12,50". Name and sample are cut to 30 characters each.
        QString item = name.isEmpty() ? QStringLiteral("Spalte %1").arg(c + 1)
                                      : QStringLiteral("Spalte %1 „%2“").arg(c + 1).arg(name.left(30));
        if (!sample.isEmpty())
            item += QStringLiteral(": %1").arg(sample.left(30));
        items << item;
    }
    for (QComboBox* combo : m_combos) {
        // Remembers the choice by column number, so it survives a change of the header row. On the
        // first call there is no data yet, which gives -1.
        const int chosen = combo->currentData().isValid() ? combo->currentData().toInt() : -1;
        combo->clear();
        combo->addItem(QStringLiteral("(keine)"), -1);
        for (int c = 0; c < items.size(); ++c)
            combo->addItem(items.at(c), c);
        // Because "(keine)" comes first, column 2 stands at index 3; the search by data takes care
        // of that. If the chosen column no longer exists, findData returns -1 and the box falls
        // back to "(keine)".
        combo->setCurrentIndex(std::max(0, combo->findData(chosen)));
    }
}

// A combo box left at "(keine)" puts -1 into its member. Spin box value 1 becomes header row 0,
// and value 0 becomes -1.
KLT::CsvColumnMap CsvColumnDialog::columnMap() const
{
    KLT::CsvColumnMap map;
    for (int i = 0; i < m_combos.size(); ++i)
        map.*assignable[i].member = m_combos.at(i)->currentData().toInt();
    map.headerRow = m_headerRow->value() - 1; // "keine": the table starts in the first row
    return map;
}

// Expects the name from the assignable table, not the label shown, and returns null for an unknown
// one.
QComboBox* CsvColumnDialog::combo(const QString& column) const
{
    for (QComboBox* c : m_combos)
        if (c->objectName() == column)
            return c;
    return nullptr;
}

// Hands the notice over once; a second call returns an empty string.
QString CSVWizzardDlg::takeNotice()
{
    QString notice;
    std::swap(notice, g_notice);
    return notice;
}

// Clears the old notice first, so that a failed import cannot leave an earlier one behind. On
// failure the result is reset as well, because readBookings may have left an error or half a
// reading in it. Returns the number of bookings, 0 meaning that nothing is to be taken.
int CSVWizzardDlg::start(QWidget* parent, int, KLT::BankCsvResult& read)
{
    g_notice.clear();
    read = KLT::BankCsvResult();
    if (!readBookings(parent, read)) {
        read = KLT::BankCsvResult();
        return 0;
    }
    return read.bookings.size();
}

int kxCSVWizzardDialog::start(QWidget* parent, int, QList<HbsQifBuchung>* records, unsigned int*)
{
    KLT::BankCsvResult result;
    // Without a list to fill the user is not even asked for a file.
    if (!records || !readBookings(parent, result))
        return 0;
    // Records are appended, so whatever the list already held stays in front. All of them get the
    // one account of the file, and the purpose lines are joined with blanks into a single text.
    for (const KLT::CsvBooking& b : result.bookings) {
        HbsQifBuchung r(1, 0);
        r.setData(QString(), b.getDate(), b.getAmount(), b.getPurpose().join(QLatin1Char(' ')), QString(),
                  b.getPerson(), QString(), 0);
        r.setAccount(result.account.getID());
        r.setIBAN(b.getIBAN());
        records->append(r);
    }
    return result.bookings.size();
}

// Forwards to CSVWizzardDlg::start, which clears the notice and resets a failed result; the last
// argument is left unchanged.
int kxCSVWizzardDialog::start(QWidget* parent, int type, KLT::BankCsvResult& read, int&)
{
    return CSVWizzardDlg::start(parent, type, read);
}
