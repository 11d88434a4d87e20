// A postcode of a region that lies in several states, typed on the
// taxpayer's page from the program's own start-up: the state is asked at
// once on that page and the answer is the taxpayer's state; the page shows
// the town and the state at once, without being left.
#include <platform/core/projektindex.h>
#include <platform/gui/kxformpage.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/tsteuer.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

// One test types the postcode and reads the stored record, the other reads what the page shows.
// Both work on a copy of the sample case and script the question for the state beforehand.
class TestPostcodeRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // The state appears twice in each row: as the text given to the dialog and as the number
    // stored in the record, for example "Sachsen" and 13.
    void stateOfASharedRegionIsAsked_data()
    {
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("town");
        QTest::newRow("04107 Leipzig") << QStringLiteral("04107") << QStringLiteral("Sachsen") << 13 << QStringLiteral("Leipzig");
        QTest::newRow("53113 Bonn") << QStringLiteral("53113") << QStringLiteral("Nordrhein-Westfalen") << 10 << QStringLiteral("Bonn");
        // A postcode of several places: the town is left to the user.
        QTest::newRow("04416 Markkleeberg") << QStringLiteral("04416") << QStringLiteral("Sachsen") << 13 << QString();
    }
    void stateOfASharedRegionIsAsked()
    {
        QFETCH(QString, postcode);
        QFETCH(QString, state);
        QFETCH(int, number);
        QFETCH(QString, town);
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        // Gives the copy owner read and write permission whatever permissions the sample had,
        // since the test changes the case opened from it.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Interaction::ScriptGuard script;
        // Ties the question to this row: its text has to carry the typed postcode. The answer is
        // the state's name, while the record is compared by number.
        script.expect(Kind::Input).title(QStringLiteral("Bundesland zur Postleitzahl")).text(postcode).answerValue(state);
        // No row expects 0, so a reading step that never ran cannot pass.
        int chosen = 0;
        // The row for 04416 expects an empty town. Starting with an empty string would let that
        // row pass without anything having been read.
        QString townAfter = QStringLiteral("<nicht gelesen>");
        ProgramRun run;
        run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet")); })
            .then([&] {
                // A new address: the town not typed yet.
                if (DatenBase* person = GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(QStringLiteral("Aa_[M]\\Aa0001_")))
                    if (Variable* v = person->getVar(QStringLiteral("aa1_Ort")))
                        v->setValue(DatenTyp(QString()));
                // Opened only after the town was emptied in the record, so the page starts from
                // the cleared value.
                FormularApp* app = openForm(mainWindow(), 2001);
                QWidget* field = nullptr;
                // Searches the form's pages and keeps the first one's control; a null app gives an
                // empty list, and the check below then reports the missing field.
                for (kxFormPage* page : app ? app->formPages() : QList<kxFormPage*>{})
                    if (!field)
                        field = page->getControl(QStringLiteral("aa1_PLZ"));
                run.check(field != nullptr, QStringLiteral("Feld Postleitzahl"));
                if (!field)
                    return;
                // type() is given no widget, so the focus has to be set first for the digits to
                // reach the postcode field.
                field->setFocus();
                type(postcode);
            })
            .then([] {})
            .then([&] {
                // Looks at the case's record and not at the page. An empty step stands between the
                // typing and this one, so the reading does not follow in the same step as the last
                // key.
                const DatenBase* person = GetSteuerPtr(ProjektIndex::activeIndex())->findDB(QStringLiteral("Aa_[M]\\Aa0001_"));
                const Variable* v = person ? person->getVar(QStringLiteral("aa1_Bundesland")) : nullptr;
                chosen = v ? v->value().toInt() : 0;
                const Variable* t = person ? person->getVar(QStringLiteral("aa1_Ort")) : nullptr;
                townAfter = t ? t->value().toQString() : QString();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(chosen, number);
        QCOMPARE(townAfter, town);
    }

    // Only postcodes that name a single town are used, because this test wants to see the town
    // appear on the page; a postcode of several places would leave it empty.
    void pageShowsTownAndStateAtOnce_data()
    {
        QTest::addColumn<QString>("postcode");
        QTest::addColumn<QString>("state");
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("town");
        QTest::newRow("04107 Leipzig") << QStringLiteral("04107") << QStringLiteral("Sachsen") << 13 << QStringLiteral("Leipzig");
        QTest::newRow("53113 Bonn") << QStringLiteral("53113") << QStringLiteral("Nordrhein-Westfalen") << 10 << QStringLiteral("Bonn");
    }
    void pageShowsTownAndStateAtOnce()
    {
        QFETCH(QString, postcode);
        QFETCH(QString, state);
        QFETCH(int, number);
        QFETCH(QString, town);
        QuonFixture fixture;
        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        Interaction::ScriptGuard script;
        script.expect(Kind::Input).title(QStringLiteral("Bundesland zur Postleitzahl")).text(postcode).answerValue(state);
        // Becomes null by itself if the page is deleted between two steps. Then shown() answers
        // "<kein Feld>" and samePage stays false, instead of a dangling pointer being used.
        QPointer<kxFormPage> page;
        // The placeholders matter most for the two values read beforehand: those must turn out
        // empty, which an unread empty string would also be.
        QString townBefore = QStringLiteral("<nicht gelesen>");
        QString stateBefore = QStringLiteral("<nicht gelesen>");
        QString townShown = QStringLiteral("<nicht gelesen>");
        QString stateShown = QStringLiteral("<nicht gelesen>");
        bool samePage = false;
        // Captures page by reference, so it works although the page is found only later. It reads
        // the text of a line edit or the current entry of a combo box; other widgets and a missing
        // page give a text that matches no expected value.
        const auto shown = [&page](const QString& field) {
            QWidget* w = page ? page->getControl(field) : nullptr;
            if (auto* line = qobject_cast<QLineEdit*>(w))
                return line->text();
            if (auto* box = qobject_cast<QComboBox*>(w))
                return box->currentText();
            return QStringLiteral("<kein Feld>");
        };
        ProgramRun run;
        run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Fall geöffnet")); })
            .then([&] {
                // A new address: neither town nor state given yet.
                if (DatenBase* person = GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(QStringLiteral("Aa_[M]\\Aa0001_")))
                    for (const char* field : {"aa1_Ort", "aa1_Bundesland"})
                        if (Variable* v = person->getVar(QLatin1String(field)))
                            v->setValue(DatenTyp(QString()));
                FormularApp* app = openForm(mainWindow(), 2001);
                // Keeps the page itself and not only the control, since the last step has to prove
                // that this very page is still in use.
                for (kxFormPage* p : app ? app->formPages() : QList<kxFormPage*>{})
                    if (!page && p->getControl(QStringLiteral("aa1_PLZ")))
                        page = p;
                run.check(page != nullptr, QStringLiteral("Seite mit dem Feld Postleitzahl"));
                if (!page)
                    return;
                // Read before the first key is pressed, as proof that what stands there afterwards
                // came from the postcode and not from the sample case.
                townBefore = shown(QStringLiteral("aa1_Ort"));
                stateBefore = shown(QStringLiteral("aa1_Bundesland"));
                // Into the field as the user goes there, typed key by key, then left with Tab.
                QWidget* field = page->getControl(QStringLiteral("aa1_PLZ"));
                field->setFocus(Qt::TabFocusReason);
                // Selects the old postcode so that the first key replaces it; otherwise the new
                // digits would be added to the existing ones.
                qobject_cast<QLineEdit*>(field)->selectAll();
                // Sent straight to the widget, key by key, unlike type() in the other test. The
                // Tab that follows leaves the field but not the page.
                QTest::keyClicks(field, postcode);
                QTest::keyClick(field, Qt::Key_Tab);
            })
            .thenWhen(
                [&] {
                    // The condition for going on: the stored state has to equal the row's number.
                    // A record or field that isn't there counts as not yet, so the page is not
                    // read before the answer has been stored.
                    const DatenBase* person = GetSteuerPtr(ProjektIndex::activeIndex())->findDB(QStringLiteral("Aa_[M]\\Aa0001_"));
                    const Variable* v = person ? person->getVar(QStringLiteral("aa1_Bundesland")) : nullptr;
                    return v && v->value().toInt() == number;
                },
                QStringLiteral("Bundesland gespeichert"),
                [&] {
                    // The same page, still shown: nothing was left or opened anew.
                    FormularApp* app = shownForm(mainWindow());
                    // The form was fetched with shownForm() and not with openForm(), which could
                    // open it anew and spoil the proof. The page found earlier must still belong
                    // to that form and be visible.
                    samePage = page && app && app->formPages().contains(page.data()) && page->isVisible();
                    townShown = shown(QStringLiteral("aa1_Ort"));
                    stateShown = shown(QStringLiteral("aa1_Bundesland"));
                    // A picture of the page as the user sees it, when asked for.
                    if (!qEnvironmentVariableIsEmpty("QUON_SCREENSHOT_DIR") && page) {
                        mainWindow()->resize(1280, 800);
                        page->getControl(QStringLiteral("aa1_PLZ"))->setFocus();
                        // Lets the resize and the focus change take effect before the window is
                        // grabbed.
                        QCoreApplication::processEvents();
                        mainWindow()->grab().save(
                            screenshotDir(QString()).filePath(QStringLiteral("postleitzahl-%1.png").arg(postcode)));
                    }
                });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // QString() equals any empty string, so this holds for an empty line edit as well as for
        // an unset value.
        QCOMPARE(townBefore, QString());
        QCOMPARE(stateBefore, QString());
        QVERIFY(samePage);
        QCOMPARE(townShown, town);
        // Compares the visible name, whereas the wait above compared the stored number; together
        // they cover the record and the page.
        QCOMPARE(stateShown, state);
    }
};

QUON_TEST(TestPostcodeRoad)
#include "tst_postcoderoad.moc"
