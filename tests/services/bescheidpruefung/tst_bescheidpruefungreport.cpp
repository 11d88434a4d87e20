// The comparison report: what each segment prints (groups left out whole,
// plain rows and sums in "Alles", the favourable and unfavourable marks),
// its page header, the preview it opens (the new or the classic viewer, as
// the option says at each call), and the PDF printed from the preview.
#include "prueffall.h"

#include <platform/core/optionsglobal.h>
#include <platform/gui/kxformularpreview.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefwidget.h>
#include <tests/support/testmain.h>

#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

using namespace KLT;
namespace Interaction = KltServices::Interaction;

namespace {

// A group of Kirchensteuer and Soli (sum: the income tax) and a single line.
const QString Definition = QStringLiteral(
    "<titlegroup var=\"FestzusetzendeEinkommensteuer\"><text>Steuergruppe</text><sumtext>Summe Steuer</sumtext><lines>"
    "<line var=\"Kirchensteuer\"><text>Kirchensteuer</text></line>"
    "<line var=\"Solidaritaetszuschlag\"><text>Soli</text></line></lines></titlegroup>"
    "<line var=\"SummeDerEinkuenfte\"><text>Einkünfte</text></line>");

// Runs the external program pdftotext, whose final argument "-" sends the text to standard output.
// If the tool is missing or takes longer than 20 seconds, waitForFinished is false and the result
// is empty, so the caller's text checks fail instead of hanging.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// Each test fills a PruefFall with a line definition and amounts, builds the comparison widget
// over its data and inspects what createReport returns. The amounts are in cents, and the status
// passed to geld decides the mark that is printed.
class BescheidpruefungReportTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Switches Qt's standard paths to their test locations. It comes first, so that whatever
        // is set up afterwards already gets those folders and not the user's own.
        QStandardPaths::setTestModeEnabled(true);
        ZeigeSteuer::install();
        BescheidFall::texte({});
    }
    void cleanup()
    {
        // previewByOption leaves this option at true. QtTest calls cleanup after each test and
        // each data row, so the next one starts with the classic viewer again, even after a
        // failure.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(false), QStringLiteral("UseNewViewer"), QStringLiteral("Private"));
        DeleteSteuerPtr(true, 0);
    }

    // Which rows each segment prints, the marks read when printing.
    void segments_data()
    {
        QTest::addColumn<int>("segment");
        QTest::addColumn<bool>("kirchensteuerGelesen");
        QTest::addColumn<QStringList>("printed");
        QTest::addColumn<QStringList>("left");
        // The church tax is the group's only deviation (450,00 against 400,00). Once it is read,
        // segment 1 has nothing left to show in the group, so heading, line and sum all go; the
        // unread income row still prints.
        QTest::newRow("unchecked, the group's deviation read: group left out")
            << 1 << true << QStringList{"Einkünfte"} << QStringList{"Steuergruppe", "Kirchensteuer", "Summe Steuer"};
        // With the church tax unread the heading returns for its sake. The Soli is equal on both
        // sides (275,00) and stays out, and so does the sum.
        QTest::newRow("unchecked, the group's deviation unread")
            << 1 << false << QStringList{"Steuergruppe", "Kirchensteuer", "Einkünfte"} << QStringList{"Soli", "Summe Steuer"};
        QTest::newRow("checked: only read deviations")
            << 2 << true << QStringList{"Steuergruppe", "Kirchensteuer"} << QStringList{"Einkünfte"};
        QTest::newRow("everything: plain rows and the sum")
            << 3 << true << QStringList{"Steuergruppe", "Kirchensteuer", "Soli", "Summe Steuer", "Einkünfte"} << QStringList{};
    }
    void segments()
    {
        QFETCH(int, segment);
        QFETCH(bool, kirchensteuerGelesen);
        QFETCH(QStringList, printed);
        QFETCH(QStringList, left);
        PruefFall fall;
        PruefFall::definition(Definition);
        fall.geld(QStringLiteral("FestzusetzendeEinkommensteuer"), 500000, 500000, 0, false);
        fall.geld(QStringLiteral("Kirchensteuer"), 45000, 40000, 2, true, false);
        fall.geld(QStringLiteral("Solidaritaetszuschlag"), 27500, 27500, 0, false);
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 4000000, 4100000, 1, true, false);
        BescheidpruefungPruefwidget widget(segment, &fall.data, false);
        // Marked after building: the report follows the case, not the view.
        fall.table->getWerte(QStringLiteral("Kirchensteuer"))->setGelesen(kirchensteuerGelesen);
        const QString text = widget.createReport().plainText();
        QVERIFY2(text.contains(BescheidpruefungPruefwidget::reportTitle(segment)), qPrintable(text));
        // The checks are plain substring searches over the whole report, so a name expected to be
        // absent must not occur in the page header either.
        for (const QString& p : printed)
            QVERIFY2(text.contains(p), qPrintable(p + QStringLiteral(" fehlt:\n") + text));
        for (const QString& l : left)
            QVERIFY2(!text.contains(l), qPrintable(l + QStringLiteral(" gedruckt:\n") + text));
    }

    void marks_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("mark");
        // The letters are glyph codes in font 4, not text: printedPdf expects the L of status 2 to
        // come out as U+2639. The switch back to \f0 keeps the rest of the report in the normal
        // font.
        QTest::newRow("favourable") << 1 << "\\cell{\\f4 J \\f0}";
        QTest::newRow("unfavourable") << 2 << "\\cell{\\f4 L \\f0}";
        QTest::newRow("slightly favourable") << 3 << "";
        QTest::newRow("slightly unfavourable") << 4 << "";
    }
    void marks()
    {
        QFETCH(int, status);
        QFETCH(QString, mark);
        PruefFall fall;
        PruefFall::definition(QStringLiteral("<line var=\"SummeDerEinkuenfte\"><text>Einkünfte</text></line>"));
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 4000000, 4100000, status);
        BescheidpruefungPruefwidget widget(0, &fall.data, false);
        const QString text = widget.createReport().text();
        QVERIFY2(text.contains(QStringLiteral("\\cell{Einkünfte}")), qPrintable(text));
        if (mark.isEmpty()) {
            // For the slight statuses 3 and 4 the row still prints and its last cell is written
            // empty, not dropped. Font 4 may not appear anywhere in the report, header included.
            QVERIFY(!text.contains(QStringLiteral("\\f4")));
            QVERIFY(text.contains(QStringLiteral("\\cell{}\\endrow")));
        } else {
            QVERIFY2(text.contains(mark + QStringLiteral("\\endrow")), qPrintable(text));
        }
    }

    // One person assessed: the second header line is empty, its tab written.
    void headerOfOnePerson()
    {
        PruefFall fall;
        // An empty definition yields no rows, so only the page header is under test here.
        PruefFall::definition(QString());
        BescheidpruefungPruefwidget widget(3, &fall.data, true);
        const QString text = widget.createReport().text();
        QVERIFY2(text.contains(QStringLiteral("Erika Musterfrau\\tab3 Seite %pgn\\lf \\tab3 \\b0 Vergleich des")), qPrintable(text));
    }

    // The option chooses the viewer at every call; the preview owns the page.
    void previewByOption()
    {
        PruefFall fall;
        PruefFall::definition(QStringLiteral("<line var=\"SummeDerEinkuenfte\"><text>Einkünfte</text></line>"));
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 4000000, 4100000, 2);
        BescheidpruefungPruefwidget widget(3, &fall.data, false);
        // The dialog handlers below capture these lists by reference. They are declared before the
        // script guard, so they outlive it.
        QList<QWidget*> parents;
        QList<int> pages;
        QList<QPointer<QDialog>> previews;
        Interaction::ScriptGuard script;
        for (int i = 0; i < 2; ++i)
            script.expect(Interaction::Kind::Window).title(QStringLiteral("Bescheidprüfung")).onDialog([&](QDialog* d) {
                // A dialog of another class gives a null preview and a page count of -1, which
                // fails the comparison with {0, 1} below instead of crashing in the handler.
                auto* preview = qobject_cast<kxFormularPreview*>(d);
                parents << d->parentWidget();
                pages << (preview && preview->page() ? preview->page()->pageCount() : -1);
                previews << d;
                return int(QDialog::Accepted);
            });
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(false), QStringLiteral("UseNewViewer"), QStringLiteral("Private"));
        widget.print();
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(true), QStringLiteral("UseNewViewer"), QStringLiteral("Private"));
        widget.print();
        QVERIFY(script.verify());
        QCOMPARE(parents.size(), 2);
        QCOMPARE(parents.at(0), &widget); // the classic preview over the comparison
        QVERIFY(parents.at(1) != &widget);
        QCOMPARE(pages, (QList<int>{0, 1})); // only the new viewer lays the pages out first
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("GlobalPrintJobName"), QStringLiteral("Printer")).toQString(),
                 QStringLiteral("Bescheidprüfung"));
        // The scripted answer leaves both previews alive although they are marked to delete
        // themselves on closing, so the test deletes them. Deleting the classic one here also
        // detaches it from its parent, the comparison widget, before that is destroyed.
        for (const QPointer<QDialog>& p : previews) {
            QVERIFY(p);
            QVERIFY(p->testAttribute(Qt::WA_DeleteOnClose));
            delete p.data();
        }
    }

    // Printed from the preview into a PDF: header, page number, amounts, the
    // unfavourable mark as a sign, not as a letter.
    void printedPdf()
    {
        PruefFall fall;
        // Braces and backslashes are part of the report's own markup, as the strings checked in
        // marks show. This text must come through printing as literal characters.
        PruefFall::definition(QStringLiteral("<line var=\"SummeDerEinkuenfte\"><text>Einkünfte {mit} \\Klammern</text></line>"));
        fall.geld(QStringLiteral("SummeDerEinkuenfte"), 4000000, 4100000, 2);
        BescheidpruefungPruefwidget widget(0, &fall.data, false);
        auto* page = new Anlage(nullptr, 0, nullptr, 0);
        page->setString(widget.createReport());
        kxFormularPreview preview(nullptr, page, 18);
        // The preview lives on the stack here, so closing it must not delete it.
        preview.setAttribute(Qt::WA_DeleteOnClose, false);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("bericht.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        QVERIFY(preview.printTo(&printer));
        const QString text = pdfText(file);
        QVERIFY2(text.contains(QStringLiteral("Seite 1")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Erika Musterfrau")));
        QVERIFY(text.contains(QStringLiteral("Vergleich des heruntergeladenen Bescheides (Relevante Abweichungen)")));
        QVERIFY2(text.contains(QStringLiteral("Einkünfte {mit} \\Klammern")), qPrintable(text));
        // 4000000 and 4100000 cents, printed with German separators.
        QVERIFY(text.contains(QStringLiteral("40.000,00")));
        QVERIFY(text.contains(QStringLiteral("41.000,00")));
        QVERIFY2(text.contains(QChar(0x2639)), qPrintable(text));
    }
};

QUON_TEST(BescheidpruefungReportTest)
#include "tst_bescheidpruefungreport.moc"
