// The case's life from the program's own start-up: the interview led
// through three pages of a new case with a value on each, saved and opened
// again with its marks, and a bookmark set and shown in the flyout; a hint
// of the entry check marked read that is still read after a restart; a
// backup restored from the assistant.
#include <mainapp/casefiles/backuprestore.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/imports/importdecisions.h>
#include <mainapp/modes/lotseview.h>
#include <mainapp/views/lesezeichenflyout.h>
#include <mainapp/views/viewcontroller.h>
#include <platform/casefile/casebookmarks.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/newsmanager.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/forms/plausiliste.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>
#include <QDockWidget>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QUuid>

#include <sys/stat.h>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {


// Null while no window stack exists or while its top is some other kind of window, so the steps
// below can poll it as their condition for "a page is open".
kxDlgPathDialog* topDialog()
{
    kxFensterStack* stack = GetFensterStack(1);
    return stack ? qobject_cast<kxDlgPathDialog*>(stack->GetTop()) : nullptr;
}

// Empty when no page dialog is on top, so comparing it with a real page path simply fails instead
// of needing a null check.
QString topPath()
{
    kxDlgPathDialog* d = topDialog();
    return d ? d->dlgPath() : QString();
}

// The value typed on a page: into its first text field.
struct Typed {
    // The page path is where the text was entered; record and field together address the variable,
    // in the form valueIn() hands to getVar; text is the value expected there later.
    QString page, record, field, text;
};

// Walks the rows of the page and fills the first editable text field, recording in typed where the
// value went. Only that one field is tried: if setting it fails, the function returns false
// without looking further. The added flag marks the one repeat after a record was added, so the
// recursion goes no deeper than one call.
bool typeOnPage(kxDlgPathDialog* dialog, const QString& text, Typed& typed, bool added = false)
{
    kxFormView* view = dialog ? dialog->formView() : nullptr;
    for (int row = 0; view && row < view->rowCount(); ++row) {
        const kxRecordSchema* schema = view->schemaAt(row);
        // Rows without a schema or not open to input cannot take the text, so they are passed
        // over.
        if (!view->isEditableRow(row) || !schema)
            continue;
        // The row knows only its field's name; the type stands in the record's schema, so the two
        // are matched by name to find a text field.
        for (const kxFieldSchema& f : schema->fields)
            if (f.name == view->fieldAt(row) && f.type == kxFieldType::Text) {
                // Filled before the text is set, so the address is known to the caller even when
                // setFieldText refuses the value.
                typed = {dialog->dlgPath(), view->recordPathAt(row), view->fieldAt(row), text};
                return view->setFieldText(row, text);
            }
    }
    // A page of repeated records (accounts) shows its fields once the user adds one.
    if (!added && view && view->rowCount() > 0 && view->addInstance(0))
        return typeOnPage(dialog, text, typed, true);
    // Reached when neither the page as shown nor the page after adding a record offered a text
    // field; the row texts in the log tell which page it was and what stood on it.
    qWarning() << "Seite" << (dialog ? dialog->dlgPath() : QString()) << (view ? view->rowTexts() : QStringList());
    return false;
}

// A missing case or variable gives a marker text instead of an empty string, so a comparison with
// the typed text fails and its message tells a lost value from an empty one.
QString valueIn(const Steuer* steuer, const Typed& t)
{
    const Variable* v = steuer ? steuer->getVar(t.field, t.record) : nullptr;
    return v ? v->toQString() : QStringLiteral("<kein Wert>");
}

// The window with the dialogs over it, as the screen shows them.
QImage screen(QWidget* window)
{
    // grab() renders only the window itself. Dialogs are top-level widgets of their own and have
    // to be painted over it one by one.
    QImage image = window->grab().toImage();
    QPainter p(&image);
    // Each dialog is placed by its offset from the window: with the window at (100, 50) and a
    // dialog at (300, 200), the dialog is drawn at (200, 150) of the picture.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && qobject_cast<QDialog*>(w))
            p.drawImage(w->geometry().topLeft() - window->geometry().topLeft(), w->grab().toImage());
    return image;
}

// Writes a small case for 2018 straight to disk, without the window. The path comes back even if
// writing failed, with only a warning in the log, so calls can be nested in other expressions; a
// failed write then shows when the case is opened.
QString writeCase(const QString& path, const QString& firstName, const QString& street = QString())
{
    Steuer fall;
    fall.setModi(0x1);
    fall.setSteuerjahr(2018);
    // The same field and record that firstName() reads, which is how the restore test tells one
    // case from another.
    fall.getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(firstName));
    // Without a street the variable is not touched at all, rather than being set to an empty text.
    if (!street.isEmpty())
        fall.getVar(QStringLiteral("aa1_Strasse"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(street));
    QString error;
    if (CaseFile::writeCase(path, fall, FilePropertiesDict(), &error) != 0)
        qWarning() << error;
    return path;
}

// Reads the first name from the case active in the window, not from a file. No active case and no
// value both give an empty string.
QString firstName()
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const Variable* v = steuer ? steuer->getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    return v ? v->toQString() : QString();
}

// The list of hints can live in a flyout or in a dialog; the flyout is asked first. Null means
// that neither exists yet, which rowContaining() accepts, so a waiting condition can call the two
// together.
kltPlausilistenWidget* plausiList()
{
    if (kltPlausilistenFlyout* f = kltPlausilistenFlyout::instance())
        return f->widget();
    if (kltPlausilistenDialog* d = kltPlausilistenDialog::instance())
        return d->widget();
    return nullptr;
}

// Index of the first top-level row whose column 1 contains the text, or -1 when there is none or
// the list is null.
int rowContaining(kltPlausilistenWidget* list, const QString& text)
{
    for (int i = 0; list && i < list->list()->topLevelItemCount(); ++i)
        if (list->list()->topLevelItem(i)->text(1).contains(text))
            return i;
    return -1;
}

} // namespace

// A restart is played by two ProgramRun objects in blocks of their own: the first is gone before
// the second starts. What a run finds out is copied to locals outside its block and compared once
// the run is over.
class TestWindowLifeRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before every test function, so a skip here skips each of them in turn.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void interviewThroughThreePagesSavedAndOpenedAgain()
    {
        QuonFixture fixture;
        const QString target = fixture.dir.filePath(QStringLiteral("Lotse 2018.quon"));
        const QString shots = qEnvironmentVariable("QUON_LIFE_SCREENSHOT");
        // Declared outside the blocks because the second run and the read from disk compare
        // against what the first run typed and planned.
        QList<Typed> typed;
        QStringList planned;
        {
            Interaction::ScriptGuard script;
            // The answer to the save dialog is laid down before the run starts, since the dialog
            // comes up in the middle of a step and has to find it there.
            expectSaveAs(script, target);
            ProgramRun run;
            newCaseFromStartCenter(run)
                .then([&] {
                    // Steps report through run.check and run.problems. A QCOMPARE inside a lambda
                    // would return from that lambda only, and the test function would carry on.
                    run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("neuer Fall"));
                    run.check(chooseMenuEntry(mainWindow(), QStringLiteral("E&xtras"), QStringLiteral("Lo&tse ein/aus")),
                              QStringLiteral("Menü Lotse"));
                });
            // The loop only queues the steps; they run inside run.run(). That is why page is
            // captured by value: the loop variable is long gone by then, while the other captures
            // outlive the run.
            for (int page = 0; page < 3; ++page) {
                run.thenWhen([&] { return mainWindow()->lotseView() && topDialog(); }, QStringLiteral("Lotse-Seite"), [&, page] {
                    LotseView* view = mainWindow()->lotseView();
                    // The plan is noted once, on the first page. Indexes 0 to 2 are the pages
                    // filled here, index 3 the one on which the interview is left.
                    if (page == 0)
                        for (const LotsePlan::Page& p : view->plan().pages())
                            planned << p.path;
                    // Each step ends with a click on the next button, so step n must find the
                    // interview on page n. A click that did not move on is reported here by the
                    // following step.
                    run.check(view->current() == page, QStringLiteral("Lotse steht auf Seite %1, nicht %2").arg(page).arg(view->current()));
                    Typed t;
                    // The text differs from page to page ("Lotse 1", "Lotse 2", "Lotse 3"), so a
                    // value stored under the wrong page's field would not compare equal later.
                    run.check(typeOnPage(topDialog(), QStringLiteral("Lotse %1").arg(page + 1), t),
                              QStringLiteral("Eingabe auf %1").arg(topPath()));
                    // Appended even if typing failed. The failure is already noted through
                    // run.check and stops the test before the list is used.
                    typed << t;
                    if (page == 2) {
                        mainWindow()->window()->resize(1100, 700);
                        // Pictures are taken only if QUON_LIFE_SCREENSHOT is set; its value is the
                        // beginning of the file name, to which "-lotse.png" and the like are
                        // added.
                        if (!shots.isEmpty())
                            screen(mainWindow()->window()).save(shots + QStringLiteral("-lotse.png"));
                    }
                    auto* next = view->findChild<QPushButton*>(QStringLiteral("lotseWeiter"));
                    run.check(next != nullptr, QStringLiteral("Schalter Weiter des Lotsen"));
                    if (next)
                        next->click();
                });
            }
            // planned is still empty when this step is queued and is read only when the condition
            // is polled. value(3) rather than at(3) keeps a plan that is too short from asserting
            // inside the condition; the size is checked after the run.
            run.thenWhen([&] { return topPath() == planned.value(3); }, QStringLiteral("vierte Seite"), [&] {
                   runCommand(3064);
               })
                .then([&] { mainWindow()->close(); });
            // The last step closes the main window, so the run ends with 0. Runs that leave the
            // window open are compared with StillRunning instead.
            QCOMPARE(run.run(), 0);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
        }
        // These two sizes carry the rest of the test: three values to look up again, and a fourth
        // planned page for the planned.at(3) calls below.
        QCOMPARE(typed.size(), 3);
        QVERIFY(planned.size() > 3);
        {
            // Read directly from the file, so the values are proved to be on disk before the
            // window gets to load them.
            const CaseFile::LoadResult saved = CaseFile::readCase(target);
            QVERIFY(saved.steuer);
            for (const Typed& t : typed)
                QCOMPARE(valueIn(saved.steuer.get(), t), t.text);
        }

        // Opened again: the interview is on, stands on the fourth page and
        // shows the first three done; a bookmark set on the page shows in
        // the flyout.
        QHash<QString, int> marks;
        QString current, topPathAfter;
        QStringList bookmarkRows;
        {
            Interaction::ScriptGuard script;
            // Datei > Öffnen offers the saved case among the recent files.
            expectOpenDialogPick(script, target);
            ProgramRun run;
            run.thenCommand(3061)
                .thenWhen([&] { return mainWindow()->lotseView() && topDialog(); }, QStringLiteral("Lotse nach dem Öffnen"), [&] {
                    LotseView* view = mainWindow()->lotseView();
                    // The marks are kept by page path, not by position, so they can be looked up
                    // with the paths noted in the first run.
                    for (const LotsePlan::Page& p : view->plan().pages())
                        marks.insert(p.path, int(p.mark));
                    // value() twice over: a current index outside the plan gives a default page,
                    // and the comparison with planned.at(3) then fails in the ordinary way.
                    current = view->plan().pages().value(view->current()).path;
                    topPathAfter = topPath();
                    // The same values once more, this time from the case the window has loaded.
                    for (const Typed& t : typed)
                        run.check(valueIn(GetSteuerPtr(ProjektIndex::activeIndex()), t) == t.text, t.field);
                    // The menu entry sets or removes, depending on whether the page has a bookmark
                    // already. It is therefore chosen exactly once, and before the flyout is
                    // opened.
                    run.check(chooseMenuEntry(mainWindow(), QStringLiteral("E&xtras"),
                                        QStringLiteral("Lesezeichen für diese Seite &setzen/entfernen")),
                              QStringLiteral("Menü Lesezeichen setzen"));
                    run.check(chooseMenuEntry(mainWindow(), QStringLiteral("E&xtras"), QStringLiteral("&Lesezeichen")),
                              QStringLiteral("Menü Lesezeichen"));
                })
                .then([&] {
                    kltLesezeichenFlyout* flyout = kltLesezeichenFlyout::instance();
                    run.check(flyout && flyout->isVisible(), QStringLiteral("Lesezeichen-Flyout"));
                    // The missing flyout is already noted by the check above; returning keeps the
                    // lines below from using a null pointer.
                    if (!flyout)
                        return;
                    for (int i = 0; i < flyout->bookmarks()->count(); ++i)
                        bookmarkRows << flyout->bookmarks()->item(i)->text();
                    if (!shots.isEmpty())
                        mainWindow()->window()->grab().save(shots + QStringLiteral("-lesezeichen.png"));
                    // A click opens the page again.
                    if (kxFensterStack* stack = GetFensterStack(1))
                        stack->KillAll(nullptr);
                    // With the stack emptied just before, the bookmark has to open its page anew.
                    // Index 0 is the one set in the previous step; that it is the only one is
                    // checked after the run.
                    run.check(flyout->openBookmark(0), QStringLiteral("Lesezeichen öffnet"));
                });
            QCOMPARE(run.run(), StillRunning);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
        }
        // The interview stands where it was left, behind the three pages done.
        QCOMPARE(current, planned.at(3));
        QCOMPARE(topPathAfter, planned.at(3));
        // The default of -1 stands for a page that has no entry in marks. Without it a missing
        // page would read as 0, which could pass for a mark.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(marks.value(planned.at(i), -1), int(LotsePlan::Done));
        // The fourth page was reached but never left with the next button, so it must not count as
        // done.
        QCOMPARE(marks.value(planned.at(3), -1), int(LotsePlan::Open));
        // Checked before first() is called on the list, which needs at least one row.
        QCOMPARE(bookmarkRows.size(), 1);
        QVERIFY2(bookmarkRows.first().contains(QStringLiteral(" > ")), qPrintable(bookmarkRows.first()));
    }

    void hintMarkedReadStaysReadAfterRestart()
    {
        QuonFixture fixture;
        // The case has a street but neither a house number nor an IBAN. The test relies on the
        // entry check raising a hint for each: one is marked read, the other serves as the
        // counterpart.
        const QString file = writeCase(fixture.dir.filePath(QStringLiteral("Hinweis 2018.quon")), QStringLiteral("Max"),
                                       QStringLiteral("Lindenweg"));
        // Both runs queue the same opening steps through this lambda and differ only in how the
        // open dialog is answered, which each block's script settles beforehand.
        auto openAndCheck = [&](ProgramRun& run) {
            run.thenCommand(3061)
                .then([&] {
                    run.check(chooseMenuEntry(mainWindow(), QStringLiteral("E&xtras"),
                                        QStringLiteral("Prüfung der Eingaben (&Tipps und Hinweise)")),
                              QStringLiteral("Menü Tipps und Hinweise"));
                });
        };
        // Every flag starts with the opposite of what is expected at the end. A step that never
        // ran therefore fails the test instead of passing unnoticed.
        bool readBefore = true, readInList = false, otherRead = true, readAfter = false, otherAfter = true;
        {
            Interaction::ScriptGuard script;
            script.expect(Kind::FileOpen).answerValue(file);
            ProgramRun run;
            openAndCheck(run);
            // The list is not necessarily filled when the menu entry returns, so the step waits
            // for the hint's row rather than for the list alone.
            run.thenWhen([] { return rowContaining(plausiList(), QStringLiteral("Hausnummer")) >= 0; },
                         QStringLiteral("Liste der Tipps und Hinweise mit dem Hinweis Hausnummer"), [&] {
                   kltPlausilistenWidget* list = plausiList();
                   const int row = rowContaining(list, QStringLiteral("Hausnummer"));
                   run.check(row >= 0, QStringLiteral("Hinweis Hausnummer"));
                   if (!list || row < 0)
                       return;
                   // Asked before the tick, to prove that the hint was unread and that the tick is
                   // what changes it.
                   readBefore = list->isRowRead(row);
                   // The user ticks "Gelesen".
                   list->list()->topLevelItem(row)->setCheckState(3, Qt::Checked);
                   readInList = list->isRowRead(row);
                   // The other hint must stay unread, which shows that the tick went to one row
                   // and not to the whole list.
                   otherRead = list->isRowRead(rowContaining(list, QStringLiteral("IBAN")));
                   // Saved in this step and closed in the next, so the second run opens the case
                   // as it stood after the tick.
                   runCommand(cmd::Save);
               })
                .then([&] { mainWindow()->close(); });
            QCOMPARE(run.run(), 0);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
        }
        QVERIFY(!readBefore);
        QVERIFY(readInList);
        QVERIFY(!otherRead);
        {
            Interaction::ScriptGuard script;
            // After the restart the case is among the recent files of the open dialog.
            expectOpenDialogPick(script, file);
            ProgramRun run;
            openAndCheck(run);
            run.thenWhen([] { return rowContaining(plausiList(), QStringLiteral("Hausnummer")) >= 0; },
                         QStringLiteral("Liste der Tipps und Hinweise nach dem Neustart"), [&] {
                kltPlausilistenWidget* list = plausiList();
                const int row = rowContaining(list, QStringLiteral("Hausnummer"));
                run.check(row >= 0, QStringLiteral("Hinweis Hausnummer nach dem Neustart"));
                if (!list || row < 0)
                    return;
                // The list's own answer and the check box in column 3 have to agree: a mark that
                // was kept but not displayed would fail as well.
                readAfter = list->isRowRead(row) && list->list()->topLevelItem(row)->checkState(3) == Qt::Checked;
                const int other = rowContaining(list, QStringLiteral("IBAN"));
                // Needed because of the line that follows: for a missing row otherAfter becomes
                // false, which is also the expected result. This check keeps a vanished hint from
                // passing as an unread one.
                run.check(other >= 0, QStringLiteral("Hinweis IBAN nach dem Neustart"));
                otherAfter = other >= 0 && list->isRowRead(other);
            });
            QCOMPARE(run.run(), StillRunning);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
        }
        QVERIFY(readAfter);
        QVERIFY(!otherAfter);
    }

    // From the program's start-up under the loosest umask: a case opened
    // and saved under a name with a macro and markup. The case file and the copy
    // the save keeps among the backups are the user's alone (0600, the
    // backups' folder 0700), and the window's caption shows the name exactly
    // as it stands.
    void caseSavedUnderAnOpenUmaskIsTheUsersAlone()
    {
        QuonFixture fixture;
        // The dollar sign, the parentheses and the tag are what a caption might expand or render.
        // The eight hex digits make the name unique, so the backups listed for it further down
        // come from this run alone.
        const QString name = QStringLiteral("k$TR(speichern)k<b>x-%1").arg(QUuid::createUuid().toString(QUuid::Id128).left(8));
        const QString target = fixture.dir.filePath(name + QStringLiteral(".quon"));
        // lstat looks at the entry itself and does not follow a link. The mask drops the file
        // type: a regular file with st_mode 0100600 gives 0600. A failed call gives -1, which
        // equals no mode.
        auto modeOf = [](const QString& path) {
            struct stat st;
            return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
        };
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("dateirechte.png"));
        const QString opened = writeCase(fixture.dir.filePath(QStringLiteral("Vorlage.quon")), QStringLiteral("Lindenweg"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(opened);
        expectSaveAs(script, target);
        ProgramRun run;
        QString title, titlebar;
        // The umask belongs to the whole process and takes bits away from every file created. At 0
        // it takes none: a file created with 0666 would stay 0666, so a mode of 0600 has to come
        // from the program itself.
        const mode_t maskBefore = ::umask(0);
        run.thenCommand(3061)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr && !startCenterShown(); },
                      QStringLiteral("Fall geöffnet"), [] { runCommand(3064); })
            .thenWhen([&] { return QFileInfo::exists(target) && mainWindow()->windowTitle().contains(name); },
                      QStringLiteral("gespeichert unter dem neuen Namen"), [&] {
                          // Waiting for both the file and the new name in the title matters here:
                          // read any earlier, the title could still be that of the opened case.
                          title = mainWindow()->windowTitle();
                          titlebar = mainWindow()->titlebarText();
                          mainWindow()->window()->resize(1100, 700);
                          run.check(mainWindow()->window()->grab().save(shot), QStringLiteral("Bild des Fensters"));
                      });
        // The result is kept in a variable so that the umask can be put back before the first
        // comparison, which would leave the function on failure.
        const int code = run.run();
        ::umask(maskBefore);
        QCOMPARE(code, StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(modeOf(target), 0600);
        QCOMPARE(modeOf(ImportDecisions::backupFolder()), 0700);
        // Each backup is checked and then deleted, as the backup folder is not named through the
        // fixture's own directory. The labels are collected to prove that the save kept exactly
        // one copy.
        QStringList kept;
        for (const BackupRestore::Entry& e : BackupRestore::list(target)) {
            kept << e.label;
            // The mode is printed in octal, so a failure reads like the constant it is compared
            // with.
            QVERIFY2(modeOf(e.path) == 0600, qPrintable(QStringLiteral("%1: %2").arg(e.path).arg(modeOf(e.path), 0, 8)));
            QFile::remove(e.path);
        }
        QCOMPARE(kept, QStringList{QStringLiteral("gespeichert")});
        // The name must be followed directly by the separator. An expanded macro or a swallowed
        // tag would change the beginning of the title and fail here.
        QVERIFY2(title.startsWith(name + QStringLiteral(" - ")), qPrintable(title));
        QVERIFY2(titlebar.startsWith(name), qPrintable(titlebar));
    }

    void backupRestoredFromTheAssistant()
    {
        QuonFixture fixture;
        // The random part makes the base name unique in the backup folder, so the listing and the
        // clean-up by prefix at the end touch only what belongs to this test.
        const QString file = writeCase(
            fixture.dir.filePath(QStringLiteral("Sicherung-%1.quon").arg(QUuid::createUuid().toString(QUuid::Id128).left(10))),
            QStringLiteral("Jetzt"));
        const QString base = QFileInfo(file).completeBaseName();
        QDir().mkpath(ImportDecisions::backupFolder());
        const QString folder = ImportDecisions::backupFolder();
        // The part after the base name is what the assistant shows:
        // "_nach_Bankimport_20190301-100000" appears as "nach Bankimport". The stamp decides the
        // order, with the later one first.
        writeCase(QDir(folder).filePath(base + QStringLiteral("_nach_Bankimport_20190301-100000.quon")), QStringLiteral("Alt"));
        {
            // The block closes the file, and with that flushes it, before the program lists the
            // backups. Its content is no case, so it must be listed as damaged.
            QFile damaged(QDir(folder).filePath(base + QStringLiteral("_nach_QIF-Import_20190302-100000.quon")));
            QVERIFY(damaged.open(QIODevice::WriteOnly));
            damaged.write("kaputt");
        }
        QString before, after;
        QStringList rows;
        {
            Interaction::ScriptGuard script;
            script.expect(Kind::FileOpen).answerValue(file);
            script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
                auto* a = qobject_cast<kltRestoreBackupAssistent*>(d);
                for (int i = 0; a && i < a->list()->topLevelItemCount(); ++i)
                    rows << a->list()->topLevelItem(i)->text(1) + QLatin1Char('|') + a->list()->topLevelItem(i)->text(2);
                if (a) {
                    // The list runs from newest to oldest: row 0 is the damaged backup of 2 March,
                    // row 1 the readable one of 1 March, which holds the first name "Alt".
                    a->choose(1);
                    // The click brings up the question and then the message expected below, all
                    // while this handler is still running; only afterwards is the dialog's result
                    // returned.
                    a->restoreButton()->click();
                }
                return d->result();
            });
            script.expect(Kind::Message).title(QStringLiteral("Sicherung wiederherstellen")).answer(QStringLiteral("Ja"));
            script.expect(Kind::Message).text(QStringLiteral("wurde wiederhergestellt"));
            ProgramRun run;
            run.thenCommand(3061)
                .then([&] {
                    // Both names are read in one step, before and after the menu entry. This works
                    // because the assistant and its messages are finished when chooseMenuEntry
                    // returns.
                    before = firstName();
                    run.check(chooseMenuEntry(mainWindow(), QStringLiteral("&Datei"), QStringLiteral("Sicherung wieder&herstellen...")),
                              QStringLiteral("Menü Sicherung wiederherstellen"));
                    after = firstName();
                });
            QCOMPARE(run.run(), StillRunning);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
        }
        QCOMPARE(rows, QStringList({QStringLiteral("nach QIF-Import|beschädigt"), QStringLiteral("nach Bankimport|in Ordnung")}));
        QCOMPARE(before, QStringLiteral("Jetzt"));
        QCOMPARE(after, QStringLiteral("Alt"));
        const CaseFile::LoadResult onDisk = CaseFile::readCase(file);
        QVERIFY(onDisk.steuer);
        // Restoring must not lose the state it replaces: among the backups there has to be a
        // readable one labelled as taken before the restore.
        bool kept = false;
        for (const BackupRestore::Entry& e : BackupRestore::list(file))
            kept = kept || (e.label == QStringLiteral("vor Wiederherstellung") && e.readable);
        QVERIFY(kept);
        for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
            if (f.fileName().startsWith(base))
                QFile::remove(f.absoluteFilePath());
    }

    // The news of the online service: fetched after the window shows while
    // no feed file is there, then listed under Hilfe > "Neuigkeiten...".
    void newsFetchedAfterStartAndListed()
    {
        QuonFixture fixture;
        const QString data = fixture.dir.filePath(QStringLiteral("dienst"));
        QVERIFY(QDir().mkpath(data));
        {
            // Written and closed in its own block, so that the service finds the complete feed
            // when it is asked for it.
            QFile feed(QDir(data).filePath(QStringLiteral("news.xml")));
            QVERIFY(feed.open(QIODevice::WriteOnly));
            feed.write("<news>\n"
                       " <eintrag datum=\"01.12.2018\" link=\"https://example.org/neu\"><titel>Neue Formulare</titel>"
                       "<text>Die Formulare für 2018 sind da.</text></eintrag>\n"
                       " <eintrag datum=\"15.11.2018\"><titel>Frist</titel><text>Abgabe bis 31. Juli.</text></eintrag>\n"
                       "</news>\n");
        }
        DienstProcess service;
        QVERIFY(service.start(data, QString(), QString()));
        // Held to the end of the test, so the program under test talks to the local service on
        // whatever port that was given.
        const CloudClientRun client(QStringLiteral("http://127.0.0.1:%1").arg(service.port()), QString());
        const QString home = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("steuernewsfeed.xml"));
        // A feed left from before would keep the start from fetching, and would also satisfy the
        // waiting condition below, which asks only whether the file exists.
        QFile::remove(home);
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("neuigkeiten.png"));
        QStringList rows;
        QString status;
        {
            Interaction::ScriptGuard script;
            script.expect(Kind::Dialog).title(QStringLiteral("Neuigkeiten")).onDialog([&](QDialog* d) {
                auto* list = d->findChild<QTreeWidget*>(QStringLiteral("newsList"));
                // Column 2 holds the headline and the text on separate lines; section() with 0, 0
                // keeps the part before the first line break, so "Neue Formulare" remains.
                for (int i = 0; list && i < list->topLevelItemCount(); ++i)
                    rows << list->topLevelItem(i)->text(1) + QLatin1Char('|') + list->topLevelItem(i)->text(2).section(QLatin1Char('\n'), 0, 0);
                if (auto* label = d->findChild<QLabel*>(QStringLiteral("newsStatus")))
                    status = label->text();
                // The handler stands in for the user, so it shows the dialog itself and waits
                // until it is exposed before taking the picture.
                d->show();
                QTest::qWaitForWindowExposed(d);
                d->grab().save(shot);
                return int(QDialog::Rejected);
            });
            ProgramRun run;
            run.thenWhen([&] { return QFileInfo(home).isFile(); }, QStringLiteral("Neuigkeiten abgerufen"), [&] {
                run.check(chooseMenuEntry(mainWindow(), QStringLiteral("&Hilfe"), QStringLiteral("&Neuigkeiten...")),
                          QStringLiteral("Menü Neuigkeiten"));
            });
            QCOMPARE(run.run(), StillRunning);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
            QVERIFY(script.verify());
        }
        QCOMPARE(rows, QStringList({QStringLiteral("01.12.2018|Neue Formulare"), QStringLiteral("15.11.2018|Frist")}));
        // Only the beginning is compared; the number has to match the two entries of the feed.
        QVERIFY2(status.startsWith(QStringLiteral("2 Neuigkeit(en)")), qPrintable(status));
        QFile::remove(home);
    }

    // A news fetch that fails (the service has no news) reloads the start
    // center's news once, from the feed file there; after it the failure
    // no longer reloads, so a second failed fetch (Hilfe > Neuigkeiten
    // fetches again) reloads nothing, while a later success still would.
    void newsFailingTwiceReloadsOnce()
    {
        QuonFixture fixture;
        // The folder stays empty: without a news.xml the service has nothing to deliver, which is
        // what makes every fetch in this test fail.
        const QString data = fixture.dir.filePath(QStringLiteral("dienst"));
        QVERIFY(QDir().mkpath(data));
        DienstProcess service;
        QVERIFY(service.start(data, QString(), QString()));
        const CloudClientRun client(QStringLiteral("http://127.0.0.1:%1").arg(service.port()), QString());
        // Yesterday's feed: one entry, and old enough to be fetched again.
        const QString home = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("steuernewsfeed.xml"));
        {
            QFile feed(home);
            QVERIFY(feed.open(QIODevice::WriteOnly));
            feed.write("<news>\n <eintrag datum=\"01.12.2018\"><titel>Neue Formulare</titel><text>Da.</text></eintrag>\n</news>\n");
            // The content is written out first and the time set on the reopened file. Flushing the
            // text after setting the time would make the file new again. ReadWrite keeps the
            // content, where WriteOnly alone would truncate it.
            feed.close();
            QVERIFY(feed.open(QIODevice::ReadWrite));
            QVERIFY(feed.setFileTime(QDateTime::currentDateTime().addDays(-2), QFileDevice::FileModificationTime));
        }
        QString afterFirst;
        // The first two start with the opposite of the expected result, and failedAgain starts
        // false, so a last step that did not run cannot pass.
        bool failureStillReloads = true, successReloads = false, failedAgain = false;
        ProgramRun run;
        run.thenWhen([] { return mainWindow()->newsManager() && mainWindow()->newsManager()->hasError(); },
                     QStringLiteral("erster Abruf fehlgeschlagen"), [] {})
            .thenWhen(
                [] {
                    // The text is the visible sign of the reload: the feed written above has one
                    // entry, unread, hence "1 ungelesen".
                    auto* b = startCenter() ? startCenter()->findChild<QPushButton*>(QStringLiteral("newsButton")) : nullptr;
                    return b && b->text() == QLatin1String("Neuigkeiten (1 ungelesen)");
                },
                QStringLiteral("Neuigkeiten neu geladen"),
                [&] {
                    afterFirst = startCenter()->findChild<QPushButton*>(QStringLiteral("newsButton"))->text();
                    // Starts the second fetch directly at the manager, without the news dialog.
                    // The next step waits until it is no longer running.
                    mainWindow()->newsManager()->updateNews();
                })
            .thenWhen([] { return !mainWindow()->newsManager()->isUpdating(); }, QStringLiteral("zweiter Abruf"), [&] {
                KLT::NewsManager* news = mainWindow()->newsManager();
                failedAgain = news->hasError();
                // Whether a failure or a success still reaches the reload.
                failureStillReloads = QObject::disconnect(news, &KLT::NewsManager::updateFailed, mainWindow(),
                                                          &kxQvkMainWindow::onNewsLoadStateChange);
                // Asking this way also cuts the connection for a successful fetch, so it comes
                // last, when nothing more is to be loaded in this run.
                successReloads = QObject::disconnect(news, &KLT::NewsManager::updateFinished, mainWindow(),
                                                     &kxQvkMainWindow::onNewsLoadStateChange);
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(afterFirst, QStringLiteral("Neuigkeiten (1 ungelesen)"));
        QVERIFY(failedAgain);
        QVERIFY(!failureStillReloads);
        QVERIFY(successReloads);
        QFile::remove(home);
    }

    // The interview switched off with no dialog open leaves the user on the
    // overview; the page of checking and filing carries the ELSTER preview
    // button, whose click shows the preview.
    void interviewOffOpensTheOverviewAndFilingPageOffersThePreview()
    {
        QuonFixture fixture;
        const QString shots = qEnvironmentVariable("QUON_LIFE_SCREENSHOT");
        QString afterOff, viewCommand;
        QStringList previewButtons;
        {
            Interaction::ScriptGuard script([](const QString&) {});
            ProgramRun run;
            newCaseFromStartCenter(run)
                .then([&] {
                    run.check(chooseMenuEntry(mainWindow(), QStringLiteral("E&xtras"), QStringLiteral("Lo&tse ein/aus")),
                              QStringLiteral("Menü Lotse ein"));
                })
                .thenWhen([&] { return mainWindow()->lotseView() && topDialog(); }, QStringLiteral("Lotse an"), [&] {
                    // Closing the pages comes before switching the interview off: with a page
                    // still open, the overview would not have to appear.
                    if (kxFensterStack* stack = GetFensterStack(1))
                        stack->KillAll(nullptr);
                    // No page of the navigation chosen: a page the user stands on would stay.
                    if (auto* navi = qobject_cast<kxNaviView*>(mainWindow()->mainNaviView()))
                        navi->treeWidget()->setCurrentItem(nullptr);
                })
                .thenWhen([&] { return !topDialog(); }, QStringLiteral("Dialoge zu"), [&] {
                    // The same entry that switched the interview on now switches it off, which is
                    // why the step before waits until the dialogs are gone.
                    run.check(chooseMenuEntry(mainWindow(), QStringLiteral("E&xtras"), QStringLiteral("Lo&tse ein/aus")),
                              QStringLiteral("Menü Lotse aus"));
                })
                .thenWhen([&] { return topDialog() != nullptr; }, QStringLiteral("Seite nach dem Lotsen"), [&] {
                    afterOff = topPath();
                    mainWindow()->openDialog(QStringLiteral("CHECK[B]"));
                })
                .thenWhen([&] { return topPath() == QStringLiteral("CHECK[B]"); }, QStringLiteral("Prüfen und Abgeben"), [&] {
                    // All buttons with the prefix are collected, not just the one clicked below,
                    // so a second preview button would show up in the comparison.
                    for (QPushButton* b : topDialog()->findChildren<QPushButton*>())
                        if (b->objectName().startsWith(QStringLiteral("vorschau_")))
                            previewButtons << b->text();
                    mainWindow()->window()->resize(1100, 700);
                    if (!shots.isEmpty())
                        screen(mainWindow()->window()).save(shots + QStringLiteral("-abgabe.png"));
                    // The number in the object name is the view command that the next condition
                    // waits for: clicking "vorschau_1423" has to make 1423 the current command.
                    if (auto* b = topDialog()->findChild<QPushButton*>(QStringLiteral("vorschau_1423")))
                        b->click();
                })
                .thenWhen([&] {
                    auto* controller = dynamic_cast<ViewController*>(mainWindow()->viewController());
                    return controller && controller->getCurrentViewCommand() == 1423;
                }, QStringLiteral("ELSTER-Vorschau"), [&] { viewCommand = QStringLiteral("1423"); });
            QCOMPARE(run.run(), StillRunning);
            QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        }
        QCOMPARE(afterOff, QStringLiteral("UEBER[M]"));
        // One return: no spouse's preview.
        QCOMPARE(previewButtons, QStringList({QStringLiteral("ELSTER-Vorschau")}));
        // Set only in the step behind the waiting condition, so it stays empty if the preview
        // never became the current view.
        QCOMPARE(viewCommand, QStringLiteral("1423"));
    }
};

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
QUON_TEST(TestWindowLifeRoad)
#include "tst_windowliferoad.moc"
