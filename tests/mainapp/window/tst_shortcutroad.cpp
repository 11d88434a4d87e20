// The main window's keys after dialogs, from the program's own start-up: a
// new case, a wizard and a message opened over the window and closed again,
// then Strg+S pressed as the user presses it. The window must have the
// keyboard back by itself: on a desktop without a window manager (and for a
// dialog without a parent) nobody else gives it back, and the key went
// nowhere.
#include <platform/core/projektindex.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QWizard>

using namespace QuonProgramRun;

class TestShortcutRoad : public QObject
{
    Q_OBJECT
private slots:
    void saveKeyWorksAfterDialogsClosed()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("tastatur.quon"));
        KltServices::Interaction::ScriptGuard script;
        expectSaveAs(script, file);
        QPointer<QWizard> wizard;
        QPointer<QMessageBox> message;
        ProgramRun run;
        newCaseFromStartCenter(run)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) && mainWindow()->isVisible(); },
                      QStringLiteral("neuer Fall im Hauptfenster"), [] { mainWindow()->activateWindow(); })
            .thenWhen([] { return QApplication::activeWindow() == mainWindow(); }, QStringLiteral("Fenster aktiv"),
                      [&] {
                          // A wizard over the window, as the program's assistants come.
                          wizard = new QWizard(mainWindow());
                          wizard->setAttribute(Qt::WA_DeleteOnClose);
                          wizard->addPage(new QWizardPage);
                          wizard->show();
                          // As a window manager gives the new window the keyboard.
                          wizard->activateWindow();
                      })
            .thenWhen([&] { return wizard && QApplication::activeWindow() == wizard; }, QStringLiteral("Assistent aktiv"),
                      [&] { wizard->reject(); })
            .thenWhen([&] { return !wizard; }, QStringLiteral("Assistent geschlossen"),
                      [&] {
                          // Then a message without a parent.
                          message = new QMessageBox(QMessageBox::Information, QStringLiteral("Hinweis"),
                                                    QStringLiteral("Die Daten wurden übernommen."), QMessageBox::Ok);
                          message->setAttribute(Qt::WA_DeleteOnClose);
                          message->show();
                          message->activateWindow();
                      })
            .thenWhen([&] { return message && QApplication::activeWindow() == message; }, QStringLiteral("Meldung aktiv"),
                      [&] { message->accept(); })
            .thenWhen([&] { return !message && QApplication::activeWindow() == mainWindow(); },
                      QStringLiteral("Hauptfenster wieder aktiv"),
                      [] { QTest::keyClick(mainWindow(), Qt::Key_S, Qt::ControlModifier); })
            .thenWhen([&] { return QFileInfo::exists(file); }, QStringLiteral("mit Strg+S gespeichert"), [] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(QFileInfo(file).size() > 0);
    }
};

QUON_TEST(TestShortcutRoad)
#include "tst_shortcutroad.moc"
