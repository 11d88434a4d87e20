#include <platform/core/germanamount.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>
#include <platform/imports/statementreader.h>
#include <platform/resources/resourcemodule.h>
#include <services/finance/core/zorvaneautokategorization.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTextStream>

// Nine accounts the rules were not written from (seven households and two
// small businesses, bookings/), each read by the program's reader of its
// bank's format and filed by the shipped rules in one run, as an import
// files them. Beside each file every booking's category was judged by hand
// with its reason. Per account at least 95 % must land right, and no
// private cost may land on a category that has a line in the return.
namespace {

struct Judged {
    QDate date;
    qint64 cents = 0;
    QString counterpart;
    QStringList expected;
    QString reason;
};

QString setDir() { return QuonTest::sourceDir() + QStringLiteral("/tests/services/finance/core/bookingset/"); }

QList<Judged> judgementsOf(const QString& file, QString& error)
{
    QList<Judged> list;
    QFile f(setDir() + file + QStringLiteral(".expected.tsv"));
    if (!f.open(QIODevice::ReadOnly)) {
        error = f.fileName() + QStringLiteral(": not readable");
        return list;
    }
    QTextStream in(&f);
    in.setCodec("UTF-8");
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(QLatin1Char('#')) || line.isEmpty())
            continue;
        const QStringList cols = line.split(QLatin1Char('\t'));
        qint64 cents = 0;
        if (cols.size() != 5 || !KLT::isGermanAmount(cols[1], cents)) {
            error = QStringLiteral("bad line: ") + line;
            return list;
        }
        list.append({QDate::fromString(cols[0], QStringLiteral("dd.MM.yyyy")), cents, cols[2],
                     cols[3].split(QLatin1Char('|')), cols[4]});
    }
    return list;
}

QList<KLT::BoxItem> bookingsOf(const QString& file, QString& error)
{
    const QString path = setDir() + file;
    if (file.endsWith(QLatin1String(".csv"))) {
        const KLT::BankCsvResult r = KLT::BankCsvReader::readFile(path);
        error = r.error;
        return r.boxItems();
    }
    const KLT::StatementResult r = KLT::BankStatementReader::readFile(path);
    error = r.error;
    return r.accounts.isEmpty() ? QList<KLT::BoxItem>() : r.boxItems(r.accounts.first().getID());
}

bool hasLine(const QString& category)
{
    return !Sks0001_::getDatapathFragmentListForTaxCategory(category).isEmpty();
}

} // namespace

class TestBookingSet : public QObject {
    Q_OBJECT
private slots:
    void init() { QFile::remove(KLT_ApplicationDirectories::getFilenameInWriteableHomeDir("rules.bin")); }
    void accounts_data();
    void accounts();
};

void TestBookingSet::accounts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<bool>("business");
    QTest::newRow("household, savings bank CSV") << "becker-sparkasse.csv" << 150 << false;
    QTest::newRow("household, cooperative bank CSV") << "schulz-volksbank.csv" << 150 << false;
    QTest::newRow("household, direct bank CSV") << "yilmaz-direktbank.csv" << 120 << false;
    QTest::newRow("household, large private bank CSV") << "hoffmann-grossbank.csv" << 140 << false;
    // Households full of traps: parties beside charities of the same words,
    // insurance shares, refunds and returned debits, church tax in tax
    // office payments, private pension insurances, meals beside care.
    QTest::newRow("family with traps, savings bank CSV") << "neumann-sparkasse.csv" << 150 << false;
    QTest::newRow("single parent with traps, cooperative bank CSV") << "keller-volksbank.csv" << 120 << false;
    QTest::newRow("retired couple with traps, direct bank CSV") << "wagner-direktbank.csv" << 100 << false;
    QTest::newRow("painter's shop, MT940") << "krause-malerbetrieb.mt940.sta" << 120 << true;
    QTest::newRow("graphic designer, camt.053") << "lang-grafikdesign.camt053.xml" << 70 << true;
}

void TestBookingSet::accounts()
{
    QFETCH(QString, file);
    QFETCH(int, atLeast);
    QFETCH(bool, business);
    QString error;
    const QList<Judged> judged = judgementsOf(file, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QList<KLT::BoxItem> read = bookingsOf(file, error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(read.size(), judged.size());
    QVERIFY(read.size() >= atLeast);
    // The reader keeps the file's order: each booking meets its judgement.
    for (int i = 0; i < read.size(); ++i) {
        QVERIFY2(read[i].getDate() == judged[i].date && read[i].getAmount().cents() == judged[i].cents,
                 qPrintable(QStringLiteral("booking %1 (%2) is not the judged one").arg(i).arg(judged[i].counterpart)));
    }

    const QList<KLT::BoxItem> filed = ZorvaneAutokategorization::doAutokategorization(read);
    QCOMPARE(filed.size(), read.size());
    int right = 0;
    QStringList onLine;
    for (int i = 0; i < filed.size(); ++i) {
        const QString got = filed[i].getCategory();
        const Judged& j = judged[i];
        if (j.expected.contains(got)) {
            ++right;
            continue;
        }
        qWarning("misfiled: %s / %s %s: %s instead of %s (%s)", qPrintable(j.counterpart),
                 qPrintable(read[i].getPurpose().join(QLatin1Char(' '))), qPrintable(read[i].getAmount().getText()),
                 qPrintable(got), qPrintable(j.expected.join(QLatin1Char('|'))), qPrintable(j.reason));
        // A private cost, or a household's booking the user is to decide, on a line of the return. A
        // business's cost on an employee's line (the rules cannot know the account is a business's) is
        // told, not counted.
        const bool expectedOnLine = std::any_of(j.expected.begin(), j.expected.end(), hasLine);
        if (!expectedOnLine && hasLine(got)) {
            if (business && !j.expected.contains(QStringLiteral("9000000")))
                qWarning("a business's cost on a line: %s", qPrintable(j.counterpart));
            else
                onLine << QStringLiteral("%1 (%2) on the line of %3").arg(j.counterpart, j.reason, got);
        }
    }
    const double share = 100.0 * right / filed.size();
    qInfo("%s: %d of %d bookings right (%.1f %%)", qPrintable(file), right, int(filed.size()), share);
    QVERIFY2(onLine.isEmpty(), qPrintable(onLine.join(QStringLiteral("; "))));
    QVERIFY2(share >= 95.0, qPrintable(QStringLiteral("only %1 % right").arg(share, 0, 'f', 1)));
}

QUON_TEST(TestBookingSet)
#include "tst_bookingset.moc"
