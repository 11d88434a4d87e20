#include <mainapp/imports/csvwizzarddlg.h>

#include <platform/core/quonini.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/services/literaltext.h>
#include <platform/system/log.h>

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QProgressDialog>
#include <QSpinBox>

namespace Interaction = KltServices::Interaction;

namespace {

const QString Title = QStringLiteral("CSV-Import");
const QString LastFileKey = QStringLiteral("LastCSVFile");
// Rows of the file the column dialog offers.
constexpr int PreviewRows = 30;

QString g_notice;

const char* const columnNames[] = {"Buchungstag", "Valuta", "Betrag", "Soll/Haben", "Verwendungszweck", "Empfänger",
                                   "IBAN"};

int* slotOf(KLT::CsvColumnMap& map, int i)
{
    int* fieldsOf[] = {&map.buchungstag, &map.valuta, &map.betrag, &map.sollHaben,
                    &map.verwendungszweck, &map.empfaenger, &map.iban};
    return fieldsOf[i];
}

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
    ini.writeString(LastFileKey, file);

    QProgressDialog progress(QStringLiteral("Die Buchungen werden gelesen ..."), QString(), 0, 100, parent);
    progress.setWindowTitle(Title);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(800);
    const auto onProgress = [&progress](int done, int total) {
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
        bytes.clear();
        CsvColumnDialog dialog(parent, rows);
        if (Interaction::execDialog(&dialog) != QDialog::Accepted)
            return false;
        const KLT::CsvColumnMap map = dialog.columnMap();
        KltServices::WaitCursor wait;
        result = KLT::BankCsvReader::readFile(file, &map, onProgress);
    }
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
    g_notice = result.unusedColumns.isEmpty()
                   ? QString()
                   : QStringLiteral("Nicht eingelesene Spalten der Datei: %1.").arg(result.unusedColumns.join(QStringLiteral(", ")));
    kx_logInfo(QStringLiteral("CSV-Import: %1 Buchungen aus %2 gelesen (%3)")
                   .arg(result.bookings.size())
                   .arg(file, result.encoding));
    return true;
}

} // namespace

CsvColumnDialog::CsvColumnDialog(QWidget* parent, const QList<QStringList>& rows) : QDialog(parent)
{
    setObjectName(QStringLiteral("CsvColumnDialog"));
    setWindowTitle(QStringLiteral("Spalten zuordnen"));
    int columns = 0;
    for (const QStringList& r : rows)
        columns = std::max(columns, int(r.size()));
    auto* form = new QFormLayout(this);
    form->addRow(new QLabel(QStringLiteral("Die Spalten der Datei wurden nicht erkannt. Bitte ordnen Sie sie zu."),
                            this));
    m_headerRow = new QSpinBox(this);
    m_headerRow->setRange(0, std::max(0, int(rows.size())));
    m_headerRow->setSpecialValueText(QStringLiteral("keine"));
    form->addRow(QStringLiteral("Zeile mit den Spaltennamen"), m_headerRow);
    // Each column shown with its first text among the rows (rows above the
    // table often have fewer fields).
    QStringList sample;
    for (int c = 0; c < columns; ++c) {
        QString text;
        for (const QStringList& r : rows)
            if (!(text = r.value(c).trimmed()).isEmpty())
                break;
        sample << text;
    }
    for (const char* name : columnNames) {
        auto* combo = new QComboBox(this);
        combo->setObjectName(QString::fromUtf8(name));
        combo->addItem(QStringLiteral("(keine)"), -1);
        for (int c = 0; c < columns; ++c)
            combo->addItem(QStringLiteral("Spalte %1: %2").arg(c + 1).arg(sample.at(c).left(30)), c);
        m_combos << combo;
        form->addRow(QString::fromUtf8(name), combo);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

KLT::CsvColumnMap CsvColumnDialog::columnMap() const
{
    KLT::CsvColumnMap map;
    for (int i = 0; i < m_combos.size(); ++i)
        *slotOf(map, i) = m_combos.at(i)->currentData().toInt();
    map.headerRow = m_headerRow->value() - 1;  // "keine": the table starts in the first row
    return map;
}

QComboBox* CsvColumnDialog::combo(const QString& column) const
{
    for (QComboBox* c : m_combos)
        if (c->objectName() == column)
            return c;
    return nullptr;
}

QString CSVWizzardDlg::takeNotice()
{
    QString notice;
    std::swap(notice, g_notice);
    return notice;
}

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
    if (!records || !readBookings(parent, result))
        return 0;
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

int kxCSVWizzardDialog::start(QWidget* parent, int type, KLT::BankCsvResult& read, int&)
{
    return CSVWizzardDlg::start(parent, type, read);
}
