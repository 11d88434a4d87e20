// A framed tool dialog and a profile page from the program's own start-up:
// Extras > "Papierbescheid eingeben" opens the assessment page of the form
// set in its own modal frame; Extras > "ELSTER-Mitwirkung" takes the advisor
// who helped with the return, refuses an incomplete entry with its reason
// and keeps a complete one in the options.
#include <mainapp/commands/commandids.h>
#include <platform/elster/elstersettings.h>
#include <platform/elstergui/elstereinstellungen.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Looks the action up by its object name below the main window. A missing or disabled entry
// becomes a problem in the run under the action's name, so the test reports it after the run
// instead of crashing on a null pointer.
void triggerMenu(ProgramRun& run, const QString& name)
{
    auto* action = mainWindow()->findChild<QAction*>(name);
    run.check(action && action->isEnabled(), QStringLiteral("Menüpunkt ") + name);
    if (action)
        action->trigger();
}

} // namespace

// The handlers only note what they see in local variables, and the checks follow once the run is
// over. QVERIFY and QCOMPARE leave their function with a plain return, so they cannot stand in a
// handler that has to return an int as the dialog's result.
class TestToolDialogRoad : public QObject
{
    Q_OBJECT
private slots:
    void framedToolAndMitwirkungPage()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        // Test mode sends the standard paths to locations of their own, so it has to be on before
        // the fixture and the options are touched.
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        const QString section = kltElsterSettings::Section;
        // Names the same six options that the loop below clears and the page later fills. A
        // further field written by this test belongs in both lists.
        const kxOptionsScopeGuard keep({{QStringLiteral("Name"), section}, {QStringLiteral("Strasse"), section},
                                        {QStringLiteral("Hausnummer"), section}, {QStringLiteral("PLZ"), section},
                                        {QStringLiteral("Ort"), section}, {QStringLiteral("Telefon"), section}});
        // Starts from empty entries. Otherwise a name left from an earlier run would make the
        // refused entry look as if it had been stored.
        for (const char* f : {"Name", "Strasse", "Hausnummer", "PLZ", "Ort", "Telefon"})
            kltElsterSettings::setMitwirkender(QString::fromLatin1(f), QString());
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(QFile::copy(QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon"), copy));
        // QFile::copy takes over the permissions of its source, so a sample from a read-only
        // source tree would give a case file that cannot be written.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QDir shots(qEnvironmentVariable("QUON_SCREENSHOT_DIR", fixture.dir.path()));

        Interaction::ScriptGuard script;
        // The assessment entry in its frame, modal, over the program's window.
        QString framedPath;
        QString framedTitle;
        bool modal = false;
        bool entered = false;
        // No title is set here, so the handler itself tells the frame by its type and by the page
        // it holds. With anything else it returns early, the path and title stay empty, and the
        // comparisons after the run fail.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* frame = qobject_cast<kxDlgInfoFrame*>(d);
            if (!frame || !frame->getTop())
                return int(QDialog::Rejected);
            framedPath = frame->getTop()->dlgPath();
            framedTitle = frame->windowTitle();
            // The taxpayer's assessment table is there to be entered by hand.
            kxFormView* view = frame->getTop()->formView();
            // The row is found by field name and record path, not by number, so new rows on the
            // page do no harm. Without a view the loop does not run and entered stays false.
            for (int r = 0; view && r < view->rowCount(); ++r)
                if (view->isEditableRow(r) && view->fieldAt(r) == QLatin1String("Einkommensteuer")
                    && view->recordPathAt(r).startsWith(QLatin1String("Losst_[M]\\Bds003_")))
                    entered = view->setFieldText(r, QStringLiteral("4.321,00"));
            // Two things must hold: the frame blocks the whole application, and the framed page is
            // on top of window stack 1.
            modal = frame->windowModality() == Qt::ApplicationModal && GetFensterStack(1)->GetTop() == frame->getTop();
            frame->resize(760, 480);
            frame->grab().save(shots.filePath(QStringLiteral("werkzeug-papierbescheid.png")));
            // On a real screen: the frame over the program's window, as a user sees it.
            if (QGuiApplication::platformName() == QLatin1String("xcb")) {
                mainWindow()->resize(1200, 760);
                mainWindow()->show();
                frame->show();
                frame->move(mainWindow()->geometry().center() - frame->rect().center());
                // Pending paint events are handled before the grab, since the screen picture shows
                // only what has already been drawn.
                if (QTest::qWaitForWindowExposed(frame))
                    QCoreApplication::processEvents();
                QGuiApplication::primaryScreen()->grabWindow(0).save(shots.filePath(QStringLiteral("bildschirm-papierbescheid.png")));
            }
            return int(QDialog::Rejected);
        });
        // Extras > ELSTER-Mitwirkung: first without the town (refused, the
        // reason shown, nothing stored), then complete.
        QString refusedWith;
        script.expect(Kind::Dialog).title(QStringLiteral("Mitwirkung bei der Steuererklärung")).onDialog([&](QDialog* d) {
            auto* page = qobject_cast<kxProfilesPropertiesDlg*>(d);
            if (!page || !page->mitwirkungField(QStringLiteral("Name")))
                return int(QDialog::Rejected);
            page->mitwirkungField(QStringLiteral("Name"))->setText(QStringLiteral("Steuerbüro Beispiel"));
            page->mitwirkungField(QStringLiteral("Strasse"))->setText(QStringLiteral("Hauptstraße"));
            page->mitwirkungField(QStringLiteral("Hausnummer"))->setText(QStringLiteral("12a"));
            page->mitwirkungField(QStringLiteral("PLZ"))->setText(QStringLiteral("12345"));
            page->accept();
            // The reason is read at once, while the town is the one address field still empty. The
            // second accept could change the label.
            refusedWith = page->errorLabel()->text();
            // A refusal needs both signs: the result is not Accepted and the stored name is still
            // empty. If either is missing the handler gives up here, the town is never entered and
            // the comparison with "Musterstadt" fails.
            if (page->result() == QDialog::Accepted || !kltElsterSettings::mitwirkender(QStringLiteral("Name")).isEmpty())
                return int(QDialog::Rejected);
            page->mitwirkungField(QStringLiteral("Ort"))->setText(QStringLiteral("Musterstadt"));
            page->mitwirkungField(QStringLiteral("Telefon"))->setText(QStringLiteral("030 123456"));
            page->resize(520, 380);
            page->grab().save(shots.filePath(QStringLiteral("profilseite-mitwirkung.png")));
            page->accept();
            return page->result();
        });

        ProgramRun run;
        run.then([&] {
               // Either a non-zero return or an active case afterwards counts as opened.
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                         QStringLiteral("Fall geöffnet"));
           })
            .then([&] { triggerMenu(run, QStringLiteral("menu_9736")); })
            .then([&] { triggerMenu(run, QStringLiteral("menu_1591")); });
        QCOMPARE(run.run(), StillRunning);
        // Stands before the checks on the dialogs, so a menu entry that was not found is reported
        // by name and not as an empty path.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(framedPath, QStringLiteral("CHECK[B]\\BDS003"));
        QCOMPARE(framedTitle, QStringLiteral("Papierbescheid eingeben"));
        QVERIFY(modal);
        QVERIFY(entered);
        QVERIFY2(refusedWith.contains(QStringLiteral("Ort")), qPrintable(refusedWith));
        QCOMPARE(kltElsterSettings::mitwirkender(QStringLiteral("Name")), QStringLiteral("Steuerbüro Beispiel"));
        QCOMPARE(kltElsterSettings::mitwirkender(QStringLiteral("Ort")), QStringLiteral("Musterstadt"));
        QVERIFY(kltElsterSettings::isMitwirkenderValid());
    }
};

QUON_TEST(TestToolDialogRoad)
#include "tst_tooldialogroad.moc"
