// Last year's case taken over from the program's own start-up: the message
// says that taken-over data bear yellow marks in the input pages, and the
// taxpayer's page shows them in the fields that hold a taken-over value; a
// field the user changes loses its mark, the others keep theirs.
#include <mainapp/commands/commandids.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxformpage.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kltresources.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QLineEdit>
#include <QPointer>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// The mark's colour: the centre of the image the message names.
QColor markColour()
{
    // The icon has to be at least 2 pixels wide and 9 high; outside the image pixelColor() returns
    // an invalid colour.
    return kx_getPixmap(QStringLiteral("ICON_DUE")).toImage().pixelColor(1, 8);
}

// Whether the field as drawn shows the mark's colour.
bool showsMark(QWidget* field)
{
    // A missing field counts as unmarked, so a false result alone does not prove that the field is
    // there.
    if (!field)
        return false;
    // Grabbing draws the widget into an image, so the test judges what is painted and not some
    // property of the field. One pixel of exactly the mark's colour is enough.
    const QImage drawn = field->grab().toImage();
    const QColor mark = markColour();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixelColor(x, y) == mark)
                return true;
    return false;
}

} // namespace

class TestTakeoverMarksRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void takenOverFieldsBearTheYellowMark()
    {
        // The image the message shows is yellow.
        const QColor mark = markColour();
        // Guards the pixel search used later: a wrong icon colour, such as white, could be found
        // in ordinary fields. Red 255, green 200, blue 0 would pass; white fails on its blue of
        // 255.
        QVERIFY2(mark.red() > 200 && mark.green() > 150 && mark.blue() < 100, qPrintable(mark.name()));

        QuonFixture fixture;
        const QString path = fixture.dir.filePath(QStringLiteral("Fälle 2017/Erika 2017.quon"));
        WrittenCase::newNamedCase(path, 2017, QStringLiteral("Erika"));
        // The name returned by the save is what the dialog script hands over as the source; an
        // empty one means that nothing was saved.
        const QString source = WrittenCase::saveNamedCase(path);
        QVERIFY(!source.isEmpty());
        const QString saved = fixture.dir.filePath(QStringLiteral("Erika 2018.quon"));

        Interaction::ScriptGuard script;
        // Four dialogs are scripted: the source file, the message about the yellow marks, the
        // place for the new case and the question about a password. The second must contain "mit
        // den gelben" and is answered with its first choice.
        script.expect(Kind::FileOpen).title(QStringLiteral("Datenübernahme")).answerValue(source);
        script.expect(Kind::Selection).title(QStringLiteral("Jetzt")).text(QStringLiteral("mit den gelben")).answerIndex(0);
        script.expect(Kind::FileSave).answerValue(saved);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));

        // Set in one step and used in later ones; if the page is deleted in between, it turns null
        // and field() returns null too.
        QPointer<kxFormPage> page;
        const auto field = [&page](const char* name) {
            return page ? page->getControl(QLatin1String(name)) : nullptr;
        };
        // Each flag starts with the opposite of what is expected at the end, so a step that never
        // ran makes the test fail.
        bool firstName = false, surname = false, title = true;
        bool firstNameAfter = true, surnameAfter = false;
        ProgramRun run;
        run.then([&] {
               run.check(triggerMenu(mainWindow(), cmd::TakeoverStartOther), QStringLiteral("Datei > Datenübernahme..."));
           })
            .thenWhen([] { return !mainWindow()->getFName().isEmpty(); }, QStringLiteral("übernommener Fall gespeichert"),
                      [&] {
                          // Reached only once the main window has a file name, that is after the
                          // taken-over case was saved; before that there is no taken-over page to
                          // look at.
                          FormularApp* app = openForm(mainWindow(), 2001);
                          for (kxFormPage* p : app ? app->formPages() : QList<kxFormPage*>{})
                              if (!page && p->getControl(QStringLiteral("aa1_Vorname")))
                                  page = p;
                          run.check(page != nullptr, QStringLiteral("Seite der steuerpflichtigen Person"));
                      })
            .then([&] {
                // Read before the edit below, so these three show the marks exactly as the
                // takeover set them.
                firstName = showsMark(field("aa1_Vorname"));
                surname = showsMark(field("aa1_Name"));
                title = showsMark(field("aa1_Titel"));
                // The user corrects the first name and leaves the field.
                if (QWidget* w = field("aa1_Vorname")) {
                    // Keyboard focus belongs to the active window, so the window is made active
                    // before the field gets the focus.
                    QApplication::setActiveWindow(w->window());
                    w->setFocus(Qt::TabFocusReason);
                    // With the old name selected, typing replaces it; otherwise the new text would
                    // be joined to "Erika". The Tab then ends the edit.
                    qobject_cast<QLineEdit*>(w)->selectAll();
                    QTest::keyClicks(w, QStringLiteral("Erika Maria"));
                    QTest::keyClick(w, Qt::Key_Tab);
                }
            })
            .then([&] {
                // Looked at in a step of its own, after the field has been left, and compared with
                // a neighbour that was not edited.
                firstNameAfter = showsMark(field("aa1_Vorname"));
                surnameAfter = showsMark(field("aa1_Name"));
                if (page) {
                    const QString shot = screenshotDir(QString()).filePath(QStringLiteral("uebernahme-markiert.png"));
                    if (!qEnvironmentVariableIsEmpty("QUON_SCREENSHOT_DIR")) {
                        mainWindow()->resize(1280, 800);
                        QCoreApplication::processEvents();
                        mainWindow()->grab().save(shot);
                    }
                }
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
        QVERIFY(firstName);
        QVERIFY(surname);
        QVERIFY(!title);  // nothing taken over there
        QVERIFY(!firstNameAfter);
        // Shows that the edit took away only the mark of the edited field and did not clear the
        // whole page.
        QVERIFY(surnameAfter);
    }
};

QUON_TEST(TestTakeoverMarksRoad)
#include "tst_takeovermarksroad.moc"
