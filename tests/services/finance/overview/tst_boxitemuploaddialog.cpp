// The receipt upload dialog: rows in the immediate and the collecting mode,
// rows that read as waiting, the upload button following the waiting files,
// a row taken away, and the ways out (Escape keeps it, the close buttons end
// it, asking first while rows stand).
#include <platform/services/dialogbutton.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/button.h>
#include <platform/widgets/dropwidget.h>
#include <platform/widgets/groupbox.h>
#include <platform/widgets/progresscontrol.h>
#include <services/finance/overview/boxitemuploaddialog.h>
#include <tests/support/testmain.h>

#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

using namespace KLT;
namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// The texts are matched to the fields by position, so their order must follow the declaration of
// BoxItemUploadTexts. The tests look for the first again as the window title and for "Hochladen
// Beenden" as the title of the closing question.
BoxItemUploadTexts texts()
{
    return {QStringLiteral("Belege hinzufügen"), QStringLiteral("Beschreibung"), QStringLiteral("Hochladen"),
            QStringLiteral("Hochgeladene Dateien"), QStringLiteral("Dateien hierher ziehen<br>oder"),
            QStringLiteral("Dateien auswählen..."), QStringLiteral("Hochladen Beenden"),
            QStringLiteral("Wenn Sie dieses Fenster schließen, werden alle Hochlade-Prozesse beendet!")};
}

// Every file gets the same short PDF header, whatever its suffix, so a "b.png" made here holds no
// picture. The file is closed when the function returns, and the path is returned even if it could
// not be opened.
QString file(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write("%PDF-1.4\n");
    return path;
}

// The texts keep the order of rows(), which is from top to bottom with the newest file first.
QStringList rowTexts(const BoxItemUploadDialog& d)
{
    QStringList out;
    for (ProgressControl* r : d.rows())
        out << r->text();
    return out;
}

} // namespace

// The third constructor argument chooses the mode: 1 makes a row for each file at once, 0 collects
// files in the drop widget until the upload button is clicked. All tests that add files do so
// through dropWidget()->addPaths() and read the outcome from rows(). An uploader has to be set
// before the files are added, because it is called while they are taken. The temporary directory
// is declared before the dialog and so outlives it.
class TestBoxItemUploadDialog : public QObject
{
    Q_OBJECT
private slots:
    void immediateModeNewestFirst();
    void uploaderTransfersEachFile();
    void outsideTextsShownAsTheyStand();
    void collectingModeFollowsWaitingFiles();
    void onlyReceiptFilesTaken_data();
    void onlyReceiptFilesTaken();
    void rowTakenAway();
    void waysOut_data();
    void waysOut();
};

// With an uploader each file taken is transferred: a row that went reads
// "Fertig", one that failed says why; the count is of the files that went.
void TestBoxItemUploadDialog::uploaderTransfersEachFile()
{
    QTemporaryDir dir;
    BoxItemUploadDialog d(texts(), nullptr, 1);
    QStringList sent;
    // An empty result means that the file went; any other text is the reason shown in the row.
    d.setUploader([&](const QString& path) {
        sent << QFileInfo(path).fileName();
        return path.endsWith(QLatin1String("b.png")) ? QStringLiteral("Die Datei ist zu groß.") : QString();
    });
    d.dropWidget()->addPaths({file(dir, "a.pdf"), file(dir, "b.png")});
    // The transfers are finished when addPaths() returns, and they ran in the order given.
    QCOMPARE(sent, (QStringList{"a.pdf", "b.png"}));
    QCOMPARE(d.uploadedCount(), 1);
    // The second file stands on top, so the failed b.png is row 0 and a.pdf is row 1. A failed row
    // keeps the state "Wartet"; only its text tells of the failure.
    QCOMPARE(rowTexts(d), (QStringList{"b.png – nicht hochgeladen: Die Datei ist zu groß.", "a.pdf"}));
    QCOMPARE(d.rows().at(1)->stateText(), QStringLiteral("Fertig"));
    QCOMPARE(d.rows().at(0)->stateText(), QStringLiteral("Wartet"));
}

// A file's name and the service's refusal, both with markup and a macro,
// stand in the row as they are: the row is plain text.
void TestBoxItemUploadDialog::outsideTextsShownAsTheyStand()
{
    QTemporaryDir dir;
    const QString odd = QStringLiteral("k$TR(speichern)k<b>x");
    BoxItemUploadDialog d(texts(), nullptr, 1);
    d.setUploader([&](const QString&) { return odd; });
    d.dropWidget()->addPaths({file(dir, odd + QStringLiteral(".pdf"))});
    QCOMPARE(d.uploadedCount(), 0);
    QCOMPARE(d.rows().size(), 1);
    // The inner label is examined because the text format decides whether markup would be
    // interpreted, and the text alone does not show that.
    auto* label = d.rows().first()->findChild<QLabel*>(QStringLiteral("ProgressControlText"));
    QVERIFY(label);
    // One call to arg() fills both places marked %1, the file name and the refusal.
    QCOMPARE(label->text(), QStringLiteral("%1.pdf – nicht hochgeladen: %1").arg(odd));
    QCOMPARE(label->textFormat(), Qt::PlainText);
}

void TestBoxItemUploadDialog::immediateModeNewestFirst()
{
    QTemporaryDir dir;
    BoxItemUploadDialog d(texts(), nullptr, 1);
    QVERIFY(d.rowBox()->isHidden());
    QVERIFY(!d.uploadButton());
    // Each file is put above the one before, so a, b, c ends as c, b, a, and the drop widget keeps
    // none of them.
    d.dropWidget()->addPaths({file(dir, "a.pdf"), file(dir, "b.png"), file(dir, "c.gif")});
    QCOMPARE(rowTexts(d), (QStringList{"c.gif", "b.png", "a.pdf"}));
    QCOMPARE(d.dropWidget()->itemCount(), 0);
    QVERIFY(!d.rowBox()->isHidden());
    // No uploader is set in this test, so every row stays at its starting values.
    for (ProgressControl* r : d.rows()) {
        QCOMPARE(r->progress(), 0);
        QCOMPARE(r->maxValue(), 100);
        QCOMPARE(r->stateText(), QStringLiteral("Wartet"));
    }
    QCOMPARE(d.windowTitle(), QStringLiteral("Belege hinzufügen"));
}

void TestBoxItemUploadDialog::collectingModeFollowsWaitingFiles()
{
    QTemporaryDir dir;
    BoxItemUploadDialog d(texts(), nullptr, 0);
    QVERIFY(!d.rowBox()->isHidden());
    QVERIFY(d.uploadButton());
    QVERIFY(!d.uploadButton()->isEnabled());
    const QString b = file(dir, "b.pdf");
    const QString a = file(dir, "a.jpg");
    d.dropWidget()->addPaths({b});
    QVERIFY(d.uploadButton()->isEnabled());
    // Removing the last waiting file disables it again.
    d.dropWidget()->removeItemWidget(QFileInfo(b).absoluteFilePath());
    // The test sends the signal itself after taking the item out, so the dialog is told of a
    // removal when no file is waiting any more.
    emit d.dropWidget()->pathRemoved(b);
    QVERIFY(!d.uploadButton()->isEnabled());
    // The files are added with b before a. If adding order decided, a.jpg would end on top; the
    // expected b.pdf on top shows that the paths are sorted first.
    d.dropWidget()->addPaths({b, a});
    QCOMPARE(d.rows().size(), 0);
    d.uploadButton()->click();
    // Moved in ascending path order, each on top: the greatest path first.
    QCOMPARE(rowTexts(d), (QStringList{"b.pdf", "a.jpg"}));
    QCOMPARE(d.dropWidget()->itemCount(), 0);
    QVERIFY(!d.uploadButton()->isEnabled());
}

void TestBoxItemUploadDialog::onlyReceiptFilesTaken_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("taken");
    QTest::newRow("pdf") << "x.PDF" << true;
    QTest::newRow("jpeg") << "x.jpeg" << true;
    QTest::newRow("text") << "x.txt" << false;
    // An empty name makes the test use a path at which no file was created.
    QTest::newRow("missing") << QString() << false;
}

void TestBoxItemUploadDialog::onlyReceiptFilesTaken()
{
    QFETCH(QString, name);
    QFETCH(bool, taken);
    QTemporaryDir dir;
    BoxItemUploadDialog d(texts(), nullptr, 1);
    // The missing file has a suffix that is otherwise taken, so only its absence can be the reason
    // for refusing it.
    const QString path = name.isEmpty() ? dir.filePath(QStringLiteral("fehlt.pdf")) : file(dir, name);
    d.dropWidget()->addPaths({path});
    QCOMPARE(d.rows().size(), taken ? 1 : 0);
}

void TestBoxItemUploadDialog::rowTakenAway()
{
    QTemporaryDir dir;
    BoxItemUploadDialog d(texts(), nullptr, 1);
    d.dropWidget()->addPaths({file(dir, "a.pdf"), file(dir, "b.pdf"), file(dir, "c.pdf")});
    // The rows read c, b, a from the top, so index 1 is b.pdf, the middle one.
    d.rows().at(1)->removeButton()->click();
    QCOMPARE(rowTexts(d), (QStringList{"c.pdf", "a.pdf"}));
}

void TestBoxItemUploadDialog::waysOut_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    // Escape has no answer to give because no question may come up: the dialog simply stays open.
    QTest::newRow("escape") << true << "escape" << QString() << false;
    QTest::newRow("close button, no rows") << false << "title" << QString() << true;
    QTest::newRow("close button, rows, kept") << true << "title" << "Abbrechen" << false;
    QTest::newRow("action bar, rows, confirmed") << true << "action" << "OK" << true;
}

void TestBoxItemUploadDialog::waysOut()
{
    QFETCH(bool, withRows);
    QFETCH(QString, way);
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QTemporaryDir dir;
    BoxItemUploadDialog d(texts(), nullptr, 1);
    if (withRows)
        d.dropWidget()->addPaths({file(dir, "a.pdf")});
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    Interaction::ScriptGuard script;
    // The answer has to be prepared before the click, since the question appears while the click
    // is handled. Without rows or with Escape no question is expected.
    if (!answer.isEmpty())
        script.expect(Kind::Message).title(QStringLiteral("Hochladen Beenden")).answer(answer);
    if (way == QLatin1String("escape"))
        QTest::keyClick(&d, Qt::Key_Escape);
    else if (way == QLatin1String("title"))
        d.closeButton()->click();
    else
        d.button(DialogButton::Close)->click();
    QVERIFY(script.verify());
    QCOMPARE(d.isVisible(), !closed);
    // Closing does not empty the list: the row is still there after a confirmed close as well as
    // after a refused one.
    QCOMPARE(d.rows().size(), withRows ? 1 : 0);
}

QUON_TEST(TestBoxItemUploadDialog)
#include "tst_boxitemuploaddialog.moc"
