// The dialog demonstrations from the program's own start-up with
// "TestFlags" 4 in the ini: the "Entwickler" menu's group "Dialoge" holds
// them; the modal frame dialog runs and goes; the test overview page shows
// "AA[M]" of the program's navigation; the print and login sequence
// shows its eight dialogs in order although one print dialog is cancelled;
// on an opened case the theme filter shows the case's topics, and a topic
// switched off there is the case's filter afterwards. The frame,
// print and login dialogs are kept as pictures (QUON_SCREENSHOT_DIR).
#include <mainapp/filter/themefilter.h>
#include <platform/casefile/casefile.h>
#include <platform/core/programinfo.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/gui/kltframedialog.h>
#include <platform/gui/kltoverviewpage.h>
#include <platform/gui/logindialog.h>
#include <platform/gui/overviewpagetest.h>
#include <platform/gui/printdialog.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/developer/developermenu.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

// Unlike a test that calls the commands by number, this one goes through the started program and
// triggers the menu's actions.
class TestDevDialogsRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { DeveloperMenu::startRoad(); }
    void cleanup() { KLT::global::kx_setTestFlags(0); }

    // The callbacks and steps only collect values into locals; almost all checks come after the
    // run, once the whole script has been played.
    void dialogsFromTheDeveloperMenu()
    {
        QuonFixture fixture;
        DeveloperMenu::flagsInIni();
        // Written before the start, but opened only by a later step, so the first demonstrations
        // run without a case.
        const QString file = DeveloperMenu::writeMaxCase(fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon")));
        QStringList groupEntries, frameButtons, printPages;
        QString groupTitle, frameTitle, overviewTitle, overviewFirst;
        // Stays at -1 if the filter dialog never appeared, which the check for more than 0 rows
        // then catches.
        int themeRows = -1;
        QString switchedOff;
        unsigned int filterBefore = 0, filterAfter = 0;
        std::unique_ptr<QSignalSpy> filterSignal;
        bool loginPasswordEmptyAfter = false;

        // One script covers all steps, so the expectations follow the order of the triggered
        // entries: 98, 104, 103 and, with the case open, 110.
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("\"TestFlags\""));
        script.expect(Kind::Dialog).title(QStringLiteral("Modaler Dialog")).onDialog([&](QDialog* d) {
            auto* f = qobject_cast<KltServices::KltFrameDialog*>(d);
            if (!f)
                return int(QDialog::Rejected);
            frameTitle = f->windowTitle();
            // The types are asked for in a fixed order, so the collected texts do not depend on
            // the buttons' layout. A missing button simply leaves a gap in the list.
            for (auto t : {KltServices::KltDialogButton::Ok, KltServices::KltDialogButton::Cancel,
                           KltServices::KltDialogButton::Help})
                if (QPushButton* b = f->buttonOfType(t))
                    frameButtons << b->text();
            // The picture must be taken before the click below closes the frame.
            DeveloperMenu::keepShown(d, QStringLiteral("entwickler-rahmendialog.png"));
            // Goes through the real button and returns the dialog's own result, so the closing
            // path of the frame is run as well.
            f->buttonOfType(KltServices::KltDialogButton::Ok)->click();
            return d->result();
        });
        // The first print dialog takes a page list; the second is cancelled.
        script.expect(Kind::Print).title(QStringLiteral("Drucken")).onDialog([&](QDialog* d) {
            auto* p = qobject_cast<KLT::PrintDialog*>(d);
            if (!p)
                return int(QDialog::Rejected);
            // The text "1-3,5" with the list choice switched on must give pages 1, 2, 3 and 5.
            // Both are set before pages() is read.
            p->pageEdit()->setText(QStringLiteral("1-3,5"));
            p->pageListButton()->setChecked(true);
            DeveloperMenu::keepShown(d, QStringLiteral("entwickler-druckdialog.png"));
            for (int page : p->pages())
                printPages << QString::number(page);
            p->button(KLT::DialogButton::Ok)->click();
            return d->result();
        });
        // The third and fourth print dialogs are still expected after this one, so the script
        // fails if cancelling ends the sequence.
        script.expect(Kind::Print).title(QStringLiteral("Drucken")).cancel();
        script.expect(Kind::Print).title(QStringLiteral("Drucken")).onDialog([](QDialog*) { return int(QDialog::Accepted); });
        script.expect(Kind::Print).title(QStringLiteral("Drucken")).onDialog([](QDialog*) { return int(QDialog::Accepted); });
        script.expect(Kind::Login).title(QStringLiteral("Passwort-Abfrage")).cancel();
        script.expect(Kind::Login).title(QStringLiteral("Passwort entfernen")).cancel();
        script.expect(Kind::Login).title(QStringLiteral("Login Dialog")).onDialog([&](QDialog* d) {
            auto* l = qobject_cast<KltServices::LoginDialog*>(d);
            if (!l)
                return int(QDialog::Rejected);
            l->usernameEdit()->setText(QStringLiteral("erika"));
            l->passwordEdit()->setText(QStringLiteral("geheim"));
            DeveloperMenu::keepShown(d, QStringLiteral("entwickler-logindialog.png"));
            // Cancels through the button with a password typed in, then looks at the field while
            // the dialog still exists: the text must be gone.
            l->button(KLT::DialogButton::Cancel)->click();
            loginPasswordEmptyAfter = l->passwordEdit()->text().isEmpty();
            return d->result();
        });
        script.expect(Kind::Login).title(QStringLiteral("Passwort ändern")).cancel();
        script.expect(Kind::Dialog).title(QStringLiteral("Testübersicht AA[M]")).onDialog([&](QDialog* d) {
            if (auto* o = qobject_cast<KltServices::KltOverviewPageTest*>(d)) {
                overviewTitle = o->page()->pageTitle();
                // The label named "dialog0" stands for the first sub-page. Without it the text
                // stays empty and the check of its beginning fails.
                overviewFirst = o->page()->findChild<QLabel*>(QStringLiteral("dialog0"))
                    ? o->page()->findChild<QLabel*>(QStringLiteral("dialog0"))->text()
                    : QString();
            }
            DeveloperMenu::keepShown(d, QStringLiteral("entwickler-testuebersicht.png"));
            return int(QDialog::Rejected);
        });
        script.expect(Kind::Dialog).title(QStringLiteral("Themen auswählen")).onDialog([&](QDialog* d) {
            auto* t = qobject_cast<KLT::ThemeFilter*>(d);
            if (!t)
                return int(QDialog::Rejected);
            // Counts both groups of topics, though the topic to switch off is looked for only
            // among the income ones.
            themeRows = t->incomeViews().size() + t->otherViews().size();
            DeveloperMenu::keepShown(d, QStringLiteral("entwickler-themenfilter.png"));
            // The user switches one topic off and accepts.
            for (KLT::ThemeFilterEntryView* v : t->incomeViews())
                if (v->switchButton()->isEnabled() && v->switchButton()->isChecked()) {
                    // Only a topic that is enabled and on qualifies, and the loop stops after the
                    // first. If there is none, the name stays empty and the test fails on it.
                    switchedOff = v->entry().title();
                    v->switchButton()->click();
                    break;
                }
            // The stored filter must be read before okClicked(), since accepting is what changes
            // it.
            filterBefore = themeFilterStoredMainFilter(ProjektIndex::activeIndex());
            t->okClicked();
            return d->result();
        });

        ProgramRun run;
        run.then([&] {
               kxQvkMainWindow* w = mainWindow();
               if (QMenu* group = DeveloperMenu::dialogGroup(w)) {
                   groupTitle = group->title();
                   // Ids without an entry are left out, so a missing command shows up as a gap in
                   // the compared list.
                   for (int id : {97, 98, 103, 104, 110})
                       if (DeveloperMenu::dialogEntry(w, id))
                           groupEntries << QString::number(id);
               }
               // The window and its actions are looked up anew in each step, and a null action is
               // skipped; its dialog then stays unasked and script.verify() reports it.
               if (QAction* a = DeveloperMenu::dialogEntry(w, 98))
                   a->trigger();
           })
            .then([&] {
                if (QAction* a = DeveloperMenu::dialogEntry(mainWindow(), 104))
                    a->trigger();
            })
            .then([&] {
                if (QAction* a = DeveloperMenu::dialogEntry(mainWindow(), 103))
                    a->trigger();
            })
            .thenOpenCaseFile(file)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("Fall aktiv"),
                      [&] {
                          // The spy is made only now, when the case is active, so filter signals
                          // sent while opening it are not counted. Exactly one is expected from
                          // the dialog.
                          filterSignal = std::make_unique<QSignalSpy>(mainWindow(), &kxQvkMainWindow::filterChanged);
                          if (QAction* a = DeveloperMenu::dialogEntry(mainWindow(), 110))
                              a->trigger();
                          // Read straight after the command, to be compared with the value taken
                          // inside the dialog before it was accepted.
                          filterAfter = themeFilterStoredMainFilter(ProjektIndex::activeIndex());
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // The menu title may contain an ampersand marking its shortcut key, which is removed
        // before comparing.
        QCOMPARE(groupTitle.remove(QLatin1Char('&')), QStringLiteral("Dialoge"));
        QCOMPARE(groupEntries, (QStringList{"97", "98", "103", "104", "110"}));
        QCOMPARE(frameTitle, QStringLiteral("Modaler Dialog"));
        QCOMPARE(frameButtons, (QStringList{"OK", "Abbrechen", "Hilfe"}));
        QCOMPARE(printPages, (QStringList{"1", "2", "3", "5"}));
        QVERIFY(loginPasswordEmptyAfter);
        // The program's navigation names the page and its first sub-page.
        QVERIFY2(!overviewTitle.isEmpty() && overviewTitle != QStringLiteral("AA[M]"), qPrintable(overviewTitle));
        // The sub-page's name must begin with the page's own name and one backslash, written
        // doubled in the literal.
        QVERIFY2(overviewFirst.startsWith(QStringLiteral("AA[M]\\")), qPrintable(overviewFirst));
        QVERIFY2(themeRows > 0, qPrintable(QString::number(themeRows)));
        // The choice is the case's filter now, and the window was told.
        QVERIFY(!switchedOff.isEmpty());
        QVERIFY(filterAfter != filterBefore);
        // The pointer is tested first because the spy does not exist if the last step was never
        // reached.
        QVERIFY(filterSignal && filterSignal->size() == 1);
        QStringList captions;
        // The script also recorded messages, the frame, the overview page and the filter, so only
        // the print and login kinds are kept. The cancelled dialogs are among the eight.
        for (const Interaction::Question& q : script.asked())
            if (q.kind == Kind::Print || q.kind == Kind::Login)
                captions << q.title;
        QCOMPARE(captions, (QStringList{"Drucken", "Drucken", "Drucken", "Drucken", "Passwort-Abfrage",
                                        "Passwort entfernen", "Login Dialog", "Passwort ändern"}));
    }
};

QUON_TEST(TestDevDialogsRoad)
#include "tst_devdialogsroad.moc"
