// The appointment calendar kept with its owner and closed by a mode change,
// setTermine marking the case changed, the editors' appointments in the
// case; the handbooks by command id, refused names and the desktop seam.
#include <mainapp/window/handbuch.h>
#include <mainapp/window/kxcalendar.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/projektindex.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/gui/kxevent.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Looks through the window's children, so it finds the dialog only while the window is its parent.
// It returns null when there is none, which the tests use as proof that the calendar has been
// deleted and not just hidden.
kxCalendarDialog* calendarOf(QWidget* window)
{
    const auto all = window->findChildren<kxCalendarDialog*>();
    return all.isEmpty() ? nullptr : all.first();
}

} // namespace

class TestCalendarHandbook : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after every test function and every data row, also after a failed one, so
    // a case left by one row cannot reach the next.
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void oneCalendarKeptWithItsOwner()
    {
        QuonFixture fixture;
        kx_neuesProjekt(ProjektIndex::activeIndex());
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.openKalender(BESITZER_STPFL);
        // This pointer is only good until the dialog is closed below; after that the dialog has to
        // be looked up again.
        kxCalendarDialog* first = calendarOf(&window);
        QVERIFY(first && first->isVisible());
        // The spouse's calendar while the taxpayer's is open: the same one shown.
        window.openKalender(BESITZER_EHEGATTE);
        QCOMPARE(window.findChildren<kxCalendarDialog*>().size(), 1);
        // Owner 1 belongs to BESITZER_STPFL and 2 to BESITZER_EHEGATTE. The second command must
        // not switch the open dialog to the other person.
        QCOMPARE(first->appointmentOwner(), 1);
        // Closing deletes it; the next command makes a new one for its person.
        first->close();
        // The deletion is a posted DeferredDelete event. The test does not return to an event loop
        // here, so the event is delivered by hand; without this the dialog would still be among
        // the children.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!calendarOf(&window));
        window.openKalender(BESITZER_EHEGATTE);
        QVERIFY(calendarOf(&window));
        QCOMPARE(calendarOf(&window)->appointmentOwner(), 2);
        // A mode change closes it.
        emit window.modeAboutToChanged(PROGRAM_MODE(0x1));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!calendarOf(&window));
    }

    void editorsWriteIntoTheCase()
    {
        QuonFixture fixture;
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        // Cleared first, so that the mark checked at the end can only come from the saved
        // appointments.
        steuer->ClearSichernNoetig();
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // Without an open calendar the editors do nothing.
        window.slot_openIndiTermin();
        window.openKalender(BESITZER_STPFL);
        Interaction::ScriptGuard script;
        // The script steps are used up in the order they are added: this one answers
        // slot_openIndiTermin, the next one slot_openVorgTermin. The widgets are found by object
        // name, so renaming one in the editor makes findChild return null here.
        script.expect(Kind::Dialog).onDialog([](QDialog* editor) {
            editor->findChild<QDateEdit*>(QStringLiteral("datum"))->setDate(QDate(2019, 6, 30));
            editor->findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("Belege sammeln"));
            editor->findChild<QPushButton*>(QStringLiteral("speichern"))->click();
            // The dialog's own result is handed back after the click, so the script does not
            // invent an answer.
            return editor->result();
        });
        // The deadlines: the first one ticked.
        script.expect(Kind::Dialog).onDialog([](QDialog* editor) {
            auto* list = editor->findChild<QListWidget*>(QStringLiteral("fristen"));
            list->item(0)->setCheckState(Qt::Checked);
            editor->findChild<QPushButton*>(QStringLiteral("speichern"))->click();
            return editor->result();
        });
        window.slot_openIndiTermin();
        window.slot_openVorgTermin();
        QVERIFY(script.verify());
        QVERIFY(steuer->SichernNoetig());
        // Read from the case and not from the dialog, which shows that saving in an editor reaches
        // the case at once.
        const kxTerminList stored = kxTermine::read(steuer);
        QCOMPARE(stored.size(), 2);
        // The tax year comes from the running program, so the expected deadline is worked out from
        // it: for 2018 it would be 31 July 2019.
        const int year = GlobalInst::instance().getSteuerjahr_4(0);
        QCOMPARE(stored.at(0).text, QStringLiteral("Belege sammeln"));
        QCOMPARE(stored.at(0).datum, QDate(2019, 6, 30));
        QCOMPARE(stored.at(1).text, QStringLiteral("Abgabe der Steuererklärung %1").arg(year));
        QCOMPARE(stored.at(1).datum, QDate(year + 1, 7, 31));
        // The calendar that stayed open lists both new entries without being opened again.
        QCOMPARE(calendarOf(&window)->findChild<QListWidget*>(QStringLiteral("termine"))->count(), 2);
    }

    void setTermineMarksTheCase()
    {
        QuonFixture fixture;
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        steuer->ClearSichernNoetig();
        // The list is put into the shared helper, from where the static setTermine carries it into
        // the active case; no window is needed.
        kxCalendarHelper::getInstance()->setTerminList({{QDate(2019, 1, 10), QStringLiteral("Frist"), 2}});
        kxQvkMainWindow::setTermine();
        QVERIFY(steuer->SichernNoetig());
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE(kxTermine::read(steuer), (kxTerminList{{QDate(2019, 1, 10), QStringLiteral("Frist"), 2}}));
    }

    void handbooksByCommand_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("file");   // empty: nothing opened
        QTest::newRow("1611 the handbook") << 1611 << "Handbuch.pdf";
        QTest::newRow("1609 the short guide") << 1609 << "Kurzanleitung.pdf";
        QTest::newRow("1610 the accounting handbook") << 1610 << "Buchhaltung.pdf";
        // 1608 lies next to the three known ids but has no handbook, so its file column stays
        // empty.
        QTest::newRow("another id: an internal failure") << 1608 << "";
    }
    void handbooksByCommand()
    {
        QFETCH(int, id);
        QFETCH(QString, file);
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The recorder has to exist before the command runs; it takes the place of the desktop and
        // notes the addresses handed to it.
        KltServices::Desktop::Recorder desktop;
        kxCommandEvt event(&window, quint16(id));
        // The answer is 1 for the unknown id as well: the command counts as handled even when
        // nothing opens.
        QCOMPARE(window.openHandbuch(&event), 1);
        if (file.isEmpty()) {
            QVERIFY(desktop.openedUrls().isEmpty());
            // The unknown id leaves exactly one entry among the captured asserts. The return below
            // is needed because first() must not be called on the empty list.
            QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 1);
            return;
        }
        QCOMPARE(desktop.openedUrls().size(), 1);
        const QString opened = desktop.openedUrls().first().toLocalFile();
        QCOMPARE(QFileInfo(opened).fileName(), file);
        // Both sides are made absolute before comparing, so a relative handbook folder does not
        // matter.
        QCOMPARE(QFileInfo(opened).absolutePath(), QFileInfo(Handbuch::folder()).absoluteFilePath());
        QFile pdf(opened);
        QVERIFY(pdf.open(QIODevice::ReadOnly));
        // A PDF file starts with these five characters, so a wrong or empty file under the right
        // name fails here.
        QVERIFY(pdf.read(5) == "%PDF-");
    }

    // A desktop without a PDF program: the program's own document window shows it.
    void handbookWithoutADesktopViewerOpensInTheProgram()
    {
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        // The recorder now reports that the desktop could not open the file, which sends
        // Handbuch::open to the program's own window.
        desktop.setOpenResult(false);
        // The name is given without its extension, and the call still succeeds because the
        // fallback showed the document.
        QVERIFY(Handbuch::open(nullptr, QStringLiteral("Handbuch")));
        const QList<kxDokumentVorschau*> previews = kxDokumentVorschau::openPreviews();
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.first()->windowTitle(), QStringLiteral("Handbuch"));
        QVERIFY(previews.first()->documents().first().pageCount() > 0);
        previews.first()->close();
        // The preview may leave the list only after further events, so the check keeps the event
        // loop running for up to 30 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(kxDokumentVorschau::openPreviews().isEmpty(), 30000);
    }

    void handbookNamesRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("way up") << "../Handbuch";
        // This name has no separator and is still refused because of the two dots; the last row is
        // well formed but unknown.
        QTest::newRow("dots inside") << "Hand..buch";
        QTest::newRow("slash") << "handbuch/Handbuch";
        QTest::newRow("backslash") << "handbuch\\Handbuch";
        QTest::newRow("empty") << "";
        QTest::newRow("not one of ours") << "Fremd";
    }
    void handbookNamesRefused()
    {
        QFETCH(QString, name);
        QuonFixture fixture;
        // The name is turned down when it is resolved, before a desktop or a window is involved.
        QVERIFY(Handbuch::fileFor(name).isEmpty());
        KltServices::Desktop::Recorder desktop;
        Interaction::ScriptGuard script;
        // Opening such a name tells the user so, returns false and passes nothing to the desktop.
        script.expect(Kind::Message).text(QStringLiteral("konnte nicht geöffnet werden")).answer(QStringLiteral("OK"));
        QVERIFY(!Handbuch::open(nullptr, name));
        QVERIFY(script.verify());
        QVERIFY(desktop.openedUrls().isEmpty());
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file.
QUON_TEST(TestCalendarHandbook)
#include "tst_calendarhandbook.moc"
