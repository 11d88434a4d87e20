// The info column of the check: the deadline panel by days left (today
// from the clock seam), hiding it for the case for good, the list of marked
// points; and the check's messages: the reminder, the copy dialog and the
// success message.
#include "bescheidfall.h"

#include <platform/casefile/casefile.h>
#include <platform/core/datehelper.h>
#include <platform/services/appcontext.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/button.h>
#include <platform/widgets/infobox.h>
#include <platform/widgets/label.h>
#include <platform/widgets/overviewbutton.h>
#include <services/bescheidpruefung/steps/bescheidpruefunginfocenter.h>
#include <services/bescheidpruefung/steps/bescheidpruefungmessages.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <tests/support/testmain.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLayout>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

using namespace KLT;

namespace {

// The key under which the hide choice is kept among the file properties. Clicking the panel's hide
// button stores 1 there, which hidingTheDeadlineLastsAcrossSaveAndReopen reads back.
const QString HideOption = QStringLiteral("FallEinspruchsfristanzeigeVerstecken");

// A case with an assessment; the data read from it.
struct FristFall {
    // The member data is built before this body runs, so at that moment the case has no assessment
    // yet. That is why the assessment is loaded into it explicitly as the last step.
    FristFall()
    {
        BescheidFall::mitBescheid(BescheidFall::neu(), BescheidFall::bescheid({{QStringLiteral("FestzusetzendeEinkommensteuer"),
                                                                                  QStringLiteral("500000")}}));
        data.loadElsterBescheid();
    }
    // Puts the clock back even when a failing check leaves the test function early, because the
    // fixture is a local object there.
    ~FristFall() { DateHelper::resetClock(); }
    BescheidpruefungWizardData data{QString()};
};

// Gives an empty list when the column has no list widget, so callers can compare sizes without a
// null check. The buttons come in the order they were added, and markedPoints relies on that when
// it takes index 1.
QList<OverviewButton*> entryButtons(BescheidpruefungInfocenter& column)
{
    return column.einspruchList() ? column.einspruchList()->findChildren<OverviewButton*>() : QList<OverviewButton*>();
}

} // namespace

// Each test builds the column or message on its stack and reads its widgets without showing the
// column. Visibility is therefore checked with isHidden(), since isVisible() is false for any
// child of a window not shown.
class BescheidpruefungInfocenterTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Sends the standard paths to Qt's test locations, so the run does not touch the user's
        // own settings and data.
        QStandardPaths::setTestModeEnabled(true);
        BescheidFall::texte({});
    }
    // Runs after each data row, also after a failed one. Clock, case slot 0 and file properties
    // are global, so a moved date or a stored hide choice would otherwise carry over into the next
    // test.
    void cleanup()
    {
        DateHelper::resetClock();
        DeleteSteuerPtr(true, 0);
        kxOptionsGlobal::clearFileProperties();
    }

    // The days are counted from today to the deadline: positive is still to come, 0 is the day
    // itself, negative is past. The text column holds only the start of the panel text, with %1
    // standing for the deadline.
    void deadlinePanel_data()
    {
        QTest::addColumn<int>("tageVorher");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("link");
        QTest::newRow("5 days left") << 5 << "Einspruchsfrist noch 5 Tage" << "<p>Die Einspruchsfrist endet am %1</p>" << true;
        QTest::newRow("1 day left, no singular") << 1 << "Einspruchsfrist noch 1 Tage" << "<p>Die Einspruchsfrist endet am %1</p>"
                                                 << true;
        // The link is offered only while at least one day is left, so it is already gone on the
        // last day itself.
        QTest::newRow("today") << 0 << "Einspruchsfrist läuft heute ab" << "<p>Die Einspruchsfrist endet heute am %1</p>" << false;
        QTest::newRow("3 days past") << -3 << "Einspruchsfrist abgelaufen" << "<p>Die Einspruchsfrist endete am %1</p>" << false;
    }
    void deadlinePanel()
    {
        QFETCH(int, tageVorher);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(bool, link);
        FristFall fall;
        // The deadline is taken from the assessment, and today is then set relative to it. The
        // rows thus hold whatever date the fixture yields.
        const zDate frist = fall.data.getFristablauf();
        QVERIFY(frist.isValid());
        // Has to come before the column is built, as nothing refreshes the panel afterwards. With
        // tageVorher 5 today becomes five days before the deadline; with -3 the two signs cancel
        // and today is three days after it.
        DateHelper::setToday(frist.toQDate().addDays(-tageVorher));
        BescheidpruefungInfocenter column(&fall.data);
        QCOMPARE(column.fristPanel()->titleLabel()->text(), title);
        const QString shown = column.fristPanel()->textLabel()->text();
        // Only the start is compared, because the link may follow the sentence about the deadline.
        QVERIFY2(shown.startsWith(text.arg(frist.getString(QString()))), qPrintable(shown));
        QCOMPARE(shown.contains(QStringLiteral("href=\"mbrbrowser:///20001\"")), link);
        QVERIFY(!column.fristPanel()->isHidden());
        QVERIFY(!column.fristPanel()->hideButton()->isHidden());
        // Only the deadline panel can be put away by the user; the info panel has the same button
        // but keeps it hidden.
        QVERIFY(column.infoPanel()->hideButton()->isHidden());
    }

    // A deadline the assessment does not give says nothing about "today".
    void invalidDeadlineHidesThePanel()
    {
        BescheidpruefungWizardData data{QString()};
        // Makes sure of the starting point: without a loaded assessment there is no valid
        // deadline, which is what the hidden panel below must follow from.
        QVERIFY(!data.getFristablauf().isValid());
        BescheidpruefungInfocenter column(&data);
        QVERIFY(column.fristPanel()->isHidden());
        QVERIFY(!column.fristPanel()->textLabel()->text().contains(QStringLiteral("mbrbrowser")));
    }

    // Follows the hide choice through its whole way: click, wizard data, file property, case file,
    // and back into a new column. The clock is left alone, since only the panel's visibility
    // matters here and not its wording.
    void hidingTheDeadlineLastsAcrossSaveAndReopen()
    {
        FristFall fall;
        BescheidpruefungInfocenter column(&fall.data);
        QVERIFY(!column.fristPanel()->isHidden());
        column.fristPanel()->hideButton()->click();
        QVERIFY(column.fristPanel()->isHidden());
        QVERIFY(fall.data.isFristanzeigeVersteckt());
        QCOMPARE(kxOptionsGlobal::getOptionData(HideOption, QStringLiteral("FileProperties")).toInt(), 1);

        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("frist.quon"));
        QCOMPARE(CaseFile::writeCase(file, *GetSteuerPtr(0), kxOptionsGlobal::exportFileProperties()), DB_ERROR(0));
        // Case and properties are both dropped from memory, so whatever the second column knows
        // can only have come from the file.
        DeleteSteuerPtr(true, 0);
        kxOptionsGlobal::clearFileProperties();
        CaseFile::LoadResult loaded = CaseFile::readCase(file);
        QVERIFY(loaded.steuer);
        // The properties must be taken over before the next line, which moves the case out of the
        // load result and leaves that pointer empty.
        kxOptionsGlobal::importFileProperties(loaded.steuer->fileProperties());
        kx_setSteuerPtr(0, std::move(loaded.steuer));
        BescheidpruefungWizardData reopened{QString()};
        reopened.loadElsterBescheid();
        BescheidpruefungInfocenter again(&reopened);
        QVERIFY(again.fristPanel()->isHidden());
    }

    void markedPoints()
    {
        // No case is needed: the list is built from the pairs handed to setEinsprueche, each a
        // variable name followed by the title on its button.
        BescheidpruefungWizardData data{QString()};
        BescheidpruefungInfocenter column(&data);
        QSignalSpy clicked(&column, &BescheidpruefungInfocenter::einspruchClicked);
        column.setEinsprueche({{QStringLiteral("SummeDerEinkuenfte"), QStringLiteral("Summe der Einkünfte")},
                               {QStringLiteral("Kirchensteuer"), QStringLiteral("Kirchensteuer")}});
        QVERIFY(column.einspruchList());
        // Index 0 means that the list stands at the top of the column, above the panels.
        QCOMPARE(column.content()->layout()->indexOf(column.einspruchList()), 0);
        const QList<Label*> labels = column.einspruchList()->findChildren<Label*>(QStringLiteral("BescheidpruefungInfocenterEinspruecheWidgetTitle"));
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels.first()->text(), QStringLiteral("Ihre vorgemerkten Punkte"));
        QList<OverviewButton*> buttons = entryButtons(column);
        QCOMPARE(buttons.size(), 2);
        QCOMPARE(buttons.at(1)->title(), QStringLiteral("Kirchensteuer"));
        buttons.at(1)->click();
        QCOMPARE(clicked.count(), 1);
        QCOMPARE(clicked.first().first().toString(), QStringLiteral("Kirchensteuer"));

        // A second list replaces the first; none removes it.
        column.setEinsprueche({{QStringLiteral("Kirchensteuer"), QStringLiteral("Kirchensteuer")}});
        QCOMPARE(entryButtons(column).size(), 1);
        column.setEinsprueche({});
        QVERIFY(!column.einspruchList());
        // Checks that the old widget is really gone from the column and not just hidden. Removal
        // with deleteLater() alone would still leave it among the children here, since no event
        // loop has run.
        QVERIFY(column.findChildren<BescheidpruefungInfocenterEinspruecheWidget*>().isEmpty());
    }

    // ---------------------------------------------------------------- messages

    void reminder_data()
    {
        QTest::addColumn<bool>("weiter");
        QTest::newRow("go on checking") << true;
        QTest::newRow("to the result anyway") << false;
    }
    void reminder()
    {
        QFETCH(bool, weiter);
        BescheidpruefungPruefMessage message;
        QVERIFY(!(message.windowFlags() & Qt::WindowCloseButtonHint));
        QCOMPARE(message.windowTitle(), QStringLiteral("Steuerbescheid prüfen"));
        QCOMPARE(message.weiterPruefenButton()->title(), QStringLiteral("<b>Weiter Prüfen (empfohlen)</b>"));
        QStringList texts;
        // Gathers the texts of all labels, so the test does not depend on which label carries
        // which sentence.
        for (QLabel* l : message.findChildren<QLabel*>())
            texts << l->text();
        const QString all = texts.join(QLatin1Char('\n'));
        QVERIFY(all.contains(QStringLiteral("Sie haben noch nicht alle relevanten Abweichungen geprüft.")));
        // The edition's colour word, the macro expanded.
        QVERIFY2(all.contains(QStringLiteral("orangen Markierung")) && !all.contains(QStringLiteral("$IF")), qPrintable(all));
        // exec() blocks until the dialog closes, so the click is queued first and runs inside the
        // dialog's own event loop. Queued after exec() it would never be reached.
        QTimer::singleShot(0, &message, [&] {
            (weiter ? message.weiterPruefenButton() : message.zumErgebnisButton())->click();
        });
        // The caller tells the two ways apart by this code: 0 goes on checking, 1 goes to the
        // result.
        QCOMPARE(message.exec(), weiter ? 0 : 1);
    }

    void copyDialog()
    {
        QString body = QStringLiteral("Sehr geehrte Damen und Herren,\nhiermit lege ich Einspruch ein.\n");
        // Forty more sentences make the body far too long for one line, so the button has to
        // shorten its description.
        for (int i = 0; i < 40; ++i)
            body += QStringLiteral("Die Aufwendungen sind beruflich veranlasst und belegt.\n");
        BescheidpruefungEinspruchMailKopierenDialog dialog(QStringLiteral("poststelle@fa.example"), QStringLiteral("Einspruch"),
                                                           body, QStringLiteral("/tmp/einspruch/Einspruch.pdf"));
        // The description is a one-line preview: line breaks become spaces, and the cut text ends
        // in an ellipsis within 1200 pixels of the dialog's font.
        const QString line = dialog.bodyButton()->description();
        QVERIFY(!line.contains(QLatin1Char('\n')));
        QVERIFY(line.startsWith(QStringLiteral("Sehr geehrte Damen und Herren, hiermit lege")));
        QVERIFY(line.endsWith(QChar(0x2026)));
        QVERIFY(QFontMetrics(dialog.font()).horizontalAdvance(line) <= 1200);
        QCOMPARE(dialog.emailButton()->description(), QStringLiteral("poststelle@fa.example"));
        QVERIFY(dialog.folderButton()->isHidden());
        QCOMPARE(dialog.folderButton()->description(), QStringLiteral("Einspruch.pdf"));

        // Emptied first, so that the text found afterwards can only come from the click. The click
        // must copy the full body with its line breaks, not the shortened preview.
        QGuiApplication::clipboard()->clear();
        dialog.bodyButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), body);
        dialog.emailButton()->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("poststelle@fa.example"));

        // The folder is shown, never the file run.
        KltServices::Desktop::Recorder desktop;
        dialog.showPDFFile();
        QCOMPARE(desktop.openedUrls(), QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/tmp/einspruch"))});

        // The same dialog is run twice, as closing does not destroy it: the finish button gives 1,
        // the cancel button 0.
        QTimer::singleShot(0, &dialog, [&] { dialog.fertigButton()->click(); });
        QCOMPARE(dialog.exec(), 1);
        QTimer::singleShot(0, &dialog, [&] { dialog.abbrechenButton()->click(); });
        QCOMPARE(dialog.exec(), 0);
    }

    void successMessage_data()
    {
        QTest::addColumn<bool>("fenko");
        QTest::addColumn<QSize>("iconSize");
        QTest::newRow("program") << false << QSize(64, 64);
        QTest::newRow("sibling edition") << true << QSize(32, 32);
    }
    void successMessage()
    {
        QFETCH(bool, fenko);
        QFETCH(QSize, iconSize);
        KltServices::AppContext& ctx = KltServices::AppContext::instance();
        // The edition flag belongs to a process-wide object, so it is put back as soon as the
        // message is built. The icon checks further down still see the chosen edition, because
        // sizes and keys are settled during construction.
        const bool was = ctx.isFenkoVersion();
        ctx.setFenkoVersion(fenko);
        BescheidpruefungEinspruchSuccessMessage message(QStringLiteral("Einspruch erstellt"),
                                                        QStringLiteral("<p>Ihr Einspruch wurde erstellt</p>"));
        ctx.setFenkoVersion(was);
        QCOMPARE(message.windowTitle(), QStringLiteral("Einspruch erstellt"));
        QCOMPARE(message.headlineBox()->iconSize(), iconSize);
        QCOMPARE(message.nextStepsBox()->iconSize(), iconSize);
        QCOMPARE(message.headlineBox()->iconKey(), fenko ? QStringLiteral("ICON_CHECK") : QStringLiteral("ICON_CHECKAN"));
        QSignalSpy save(&message, &BescheidpruefungEinspruchSuccessMessage::savePDFFile);
        message.pdfButton()->click();
        // Saving neither closes the message nor uses up the button: two clicks give two signals.
        message.pdfButton()->click();
        QCOMPARE(save.count(), 2);
        // A dollar sign left in the text would mean that a text macro was not expanded.
        QVERIFY(!message.pdfButton()->text().contains(QLatin1Char('$')));
        QTimer::singleShot(0, &message, [&] { message.okButton()->click(); });
        QCOMPARE(message.exec(), 1);
    }
};

// The class with Q_OBJECT is declared in a .cpp, so its generated .moc must be included here,
// after the class definition.
QUON_TEST(BescheidpruefungInfocenterTest)
#include "tst_bescheidpruefunginfocenter.moc"
