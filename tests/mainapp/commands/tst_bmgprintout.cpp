// The printout of the membership-fee base read back with pdftotext: the
// title, the date, the member block, one row per basis line in order and the
// total; odd rows shaded; no line gives the hint and no page.
#include <mainapp/filing/bmgprintout.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/system/safefile.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// The final "-" sends the text to standard output, and -layout keeps it in the arrangement of the
// page, which the order checks rely on. If the tool can't start or needs more than 20 seconds the
// result is empty, and the callers' text checks then fail.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

using Lines = QList<KLT_YrmWebPortalBmgZeile>;

} // namespace

// The content is checked through writePdf and html with fixed values; the other slots go through
// show, with a recorder in place of the desktop.
class TestBmgPrintout : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Skipping in initTestCase skips every test of the class, including the one that reads no
        // PDF.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) missing");
    }

    // One to three lines cover an odd and an even count and the return to a shaded row.
    void pageReadBack_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("one line") << 1;
        QTest::newRow("two lines") << 2;
        QTest::newRow("three lines") << 3;
    }
    void pageReadBack()
    {
        QFETCH(int, count);
        // In cents: 45234.00, 9600.00 and 120.50. With all three lines the total is 5495450 cents,
        // that is 54954.50.
        const Lines all{{QStringLiteral("Anlage N"), QStringLiteral("Bruttoarbeitslohn"), EuroType::fromCents(4523400)},
                        {QStringLiteral("Anlage V"), QStringLiteral("Mieteinnahmen"), EuroType::fromCents(960000)},
                        {QStringLiteral("Anlage KAP"), QStringLiteral("Kapitalerträge"), EuroType::fromCents(12050)}};
        const Lines lines = all.mid(0, count);
        qint64 sum = 0;
        for (const auto& l : lines)
            sum += l.getBetrag().cents();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("bmg.pdf"));
        QVERIFY(BmgPrintout::writePdf(pdf, lines, EuroType::fromCents(sum), QStringLiteral("Erika Mustermann"),
                                      QStringLiteral("4711"), QDate(2019, 3, 4)));
        const QString text = pdfText(pdf);
        // The year in the title is 2018 although the date passed in is in 2019, so it doesn't
        // follow the printing date.
        QVERIFY2(text.contains(QStringLiteral("Bemessungsgrundlage für 2018")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Datum: 04.03.2019")));
        QVERIFY(text.contains(QStringLiteral("Mitglied:")) && text.contains(QStringLiteral("Erika Mustermann")));
        QVERIFY(text.contains(QStringLiteral("Mitgliedsnummer:")) && text.contains(QStringLiteral("4711")));
        int at = 0;
        for (const auto& l : lines) {
            // Each search starts at the previous find and must end beyond it, which proves the
            // order of the rows. The first must lie after position 0, as the title comes before
            // it.
            const int found = text.indexOf(l.getBezeichnung(), at);
            QVERIFY2(found > at, qPrintable(l.getBezeichnung()));
            QVERIFY(text.contains(l.getAnlage()));
            QVERIFY(text.contains(l.getBetrag().getText(2, 0x4C)));
            at = found;
        }
        // The colon matters: the title holds the same word without it, and a search for the bare
        // word would stop there.
        const int total = text.indexOf(QStringLiteral("Bemessungsgrundlage:"));
        QVERIFY(total > at);
        // Only the text from the total's label on is searched. With one line the total equals the
        // row's amount, and the row alone would otherwise satisfy the check.
        QVERIFY(text.mid(total).contains(EuroType::fromCents(sum).getText(2, 0x4C)));
        // The odd rows shaded, the even ones not.
        const QString html = BmgPrintout::html(lines, EuroType::fromCents(sum), QString(), QString(), QDate(2019, 3, 4));
        // Colours are lost in the extracted text, so the HTML is counted. One and two lines give
        // one shaded row, three give two. The other colour occurs twice whatever the number of
        // lines.
        QCOMPARE(html.count(QStringLiteral("#e6e6e6")), (count + 1) / 2);
        QCOMPARE(html.count(QStringLiteral("#b4b4b4")), 2);
    }

    void noLinesOnlyTheHint()
    {
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        Interaction::ScriptGuard script;
        script.expect(Kind::Message)
            .title(QStringLiteral("Hinweis"))
            .text(QStringLiteral("In der Datei existieren keine relevanten Daten für die Berechnung der Bemessungsgrundlage."))
            .answer(QStringLiteral("OK"));
        QVERIFY(!BmgPrintout::show(nullptr, Lines(), EuroType(), QString(), QString()));
        QVERIFY(script.verify());
        QVERIFY(desktop.openedUrls().isEmpty());
    }

    // The file is read after show has returned, so it must outlast the call for the desktop to
    // open it.
    void shownThroughTheDesktop()
    {
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        QVERIFY(BmgPrintout::show(nullptr, Lines{{QStringLiteral("Anlage N"), QStringLiteral("Lohn"), EuroType(100)}},
                                  EuroType(100), QStringLiteral("Max"), QStringLiteral("1")));
        QCOMPARE(desktop.openedUrls().size(), 1);
        QVERIFY(pdfText(desktop.openedUrls().first().toLocalFile()).contains(QStringLiteral("Bemessungsgrundlage:")));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("GlobalPrintJobName"), QStringLiteral("Printer")).toQString(),
                 BmgPrintout::title());
    }

    // The printout again, failing just before it takes the earlier one's
    // name: the user is told, nothing new is shown, the earlier printout is
    // whole and nothing lies beside it.
    void aFailedPrintoutKeepsTheEarlierOne()
    {
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        const Lines lines{{QStringLiteral("Anlage N"), QStringLiteral("Lohn"), EuroType(100)}};
        QVERIFY(BmgPrintout::show(nullptr, lines, EuroType(100), QStringLiteral("Maximilian"), QStringLiteral("1")));
        QCOMPARE(desktop.openedUrls().size(), 1);
        const QString shown = desktop.openedUrls().first().toLocalFile();
        // Hidden files are listed too, so a leftover temporary file would show up in the
        // comparison at the end.
        const QStringList beside = QDir(QFileInfo(shown).absolutePath()).entryList(QDir::Files | QDir::Hidden);

        Interaction::ScriptGuard script;
        script.expect(Kind::Message)
            .title(QStringLiteral("Fehler"))
            .text(QStringLiteral("Die Bemessungsgrundlage konnte nicht angezeigt werden."))
            .answer(QStringLiteral("OK"));
        KltSafeFile::setFailBeforeRename(1);
        // A different name and number from the first printout, so the text read back tells which
        // of the two the file holds.
        const bool again = BmgPrintout::show(nullptr, lines, EuroType(100), QStringLiteral("Friederike"), QStringLiteral("2"));
        // Switched off before the checks: a failing QVERIFY leaves the function at once and would
        // keep the forced failure on for whatever runs next.
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY(!again);
        QVERIFY(script.verify());
        // Still the one from the first printout, so the failed run opened nothing.
        QCOMPARE(desktop.openedUrls().size(), 1);
        const QString text = pdfText(shown);
        QVERIFY2(text.contains(QStringLiteral("Maximilian")) && !text.contains(QStringLiteral("Friederike")), qPrintable(text));
        QCOMPARE(QDir(QFileInfo(shown).absolutePath()).entryList(QDir::Files | QDir::Hidden), beside);
    }
};

QUON_TEST(TestBmgPrintout)
#include "tst_bmgprintout.moc"
