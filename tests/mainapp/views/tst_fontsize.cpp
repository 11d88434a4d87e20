/*
 * Checks the font size setting from the kit up to the main window. KLT::Font holds one delta for
 * the whole program; the window's slots change it and store it under a key made from the screen
 * width, and menu entries, help window and open dialogs follow. Because that delta is shared by
 * all tests here, cleanup() puts it back after each one. A Desktop::Recorder supplies the screen
 * geometry where the width matters and has to exist before the slot is called.
 */
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxhelpbrowser.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/services/desktop.h>
#include <platform/widgets/kltresources.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QTextBrowser>

namespace {
// Reads the delta stored for a screen width. -99 lies outside the kit's range of -3 to 5, so a
// missing value cannot be mistaken for a stored 0.
int storedDelta(int width)
{
    const DatenTyp v = kxOptionsGlobal::getOptionData(KLT::Font::deltaOptionKey(width), QStringLiteral("Private"));
    return v.isNull() ? -99 : v.toInt();
}
// Setting the delta alone does not finish the job: initAppFonts() is called after it so that the
// application font is built from the new value.
void resetFont()
{
    KLT::Font::instance().setFontDelta(0);
    KLT::Font::instance().initAppFonts();
}
} // namespace

class TestFontSize : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function and each data row, also after a failed one, so
    // no row starts with the delta of the one before.
    void cleanup() { resetFont(); }

    // The delta is clamped to -3 to 5: asked for 6 the kit holds 5, asked for -4 it holds -3.
    // isMaximal() and isMinimal() are true only at the ends.
    void kitTakesTheDeltaWithinItsLimits_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("held");
        QTest::addColumn<bool>("maximal");
        QTest::addColumn<bool>("minimal");
        QTest::newRow("standard") << 0 << 0 << false << false;
        QTest::newRow("one larger") << 1 << 1 << false << false;
        QTest::newRow("largest") << 5 << 5 << true << false;
        QTest::newRow("beyond the largest") << 6 << 5 << true << false;
        QTest::newRow("smallest") << -3 << -3 << false << true;
        QTest::newRow("beyond the smallest") << -4 << -3 << false << true;
    }
    void kitTakesTheDeltaWithinItsLimits()
    {
        QFETCH(int, asked);
        QFETCH(int, held);
        QFETCH(bool, maximal);
        QFETCH(bool, minimal);
        resetFont();
        // Taken right after the reset, so it is the size at delta 0 against which the row is
        // measured.
        const double standard = QApplication::font().pointSizeF();
        KLT::Font& font = KLT::Font::instance();
        font.setFontDelta(asked);
        font.initAppFonts();
        QCOMPARE(font.fontDelta(), held);
        QCOMPARE(font.isMaximal(), maximal);
        QCOMPARE(font.isMinimal(), minimal);
        // One step is one point. Asked for 6, the application font grows by the 5 points held, not
        // by 6.
        QCOMPARE(QApplication::font().pointSizeF(), standard + held);
    }

    // The menu entries follow the kit's limits; a slot at the limit still asks the kit.
    void slotsStoreTheDeltaPerScreenWidth_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("slot");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("biggerEnabled");
        QTest::addColumn<bool>("standardEnabled");
        QTest::addColumn<bool>("smallerEnabled");
        QTest::newRow("bigger from standard") << 0 << "incCurrentFont" << 1 << true << true << true;
        // The step from 5 is clamped, yet 5 is written to the options, so the stored value is
        // expected even though the size did not change.
        QTest::newRow("bigger at the largest") << 5 << "incCurrentFont" << 5 << false << true << true;
        QTest::newRow("smaller to the smallest") << -2 << "decCurrentFont" << -3 << true << true << false;
        // The standard entry is disabled only while the delta is 0; the rows ending at 1, 5 and -3
        // keep it enabled.
        QTest::newRow("back to standard") << 3 << "resetCurrentFont" << 0 << true << false << true;
    }
    void slotsStoreTheDeltaPerScreenWidth()
    {
        QFETCH(int, start);
        QFETCH(QString, slot);
        QFETCH(int, stored);
        QFETCH(bool, biggerEnabled);
        QFETCH(bool, standardEnabled);
        QFETCH(bool, smallerEnabled);
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        desktop.setScreenGeometry(QRect(0, 0, 1600, 900));
        KLT::Font::instance().setFontDelta(start);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The slot is called by its name from the table, so the name has to stay invokable through
        // the meta-object.
        QVERIFY(QMetaObject::invokeMethod(&window, slot.toLatin1().constData()));
        QCOMPARE(storedDelta(1600), stored);
        QMenu menu;
        // The actions are added after the slot has run, so their enabled state belongs to the new
        // delta and not to the start value.
        window.addFontSizeActions(&menu);
        QCOMPARE(menu.findChild<QAction*>(QStringLiteral("fontBigger"))->isEnabled(), biggerEnabled);
        QCOMPARE(menu.findChild<QAction*>(QStringLiteral("fontStandard"))->isEnabled(), standardEnabled);
        QCOMPARE(menu.findChild<QAction*>(QStringLiteral("fontSmaller"))->isEnabled(), smallerEnabled);
    }

    void anotherScreenWidthGetsAKeyOfItsOwn()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        {
            KltServices::Desktop::Recorder desktop;
            desktop.setScreenGeometry(QRect(0, 0, 1600, 900));
            // The kit starts at 0, so this stores 1 for the width 1600. The inner block ends the
            // Recorder before the next one is made.
            window.incCurrentFont();
        }
        {
            KltServices::Desktop::Recorder desktop;
            desktop.setScreenGeometry(QRect(0, 0, 2560, 1400));
            // The delta in the kit carries over from the first screen: 1 + 1 = 2 is stored for
            // 2560, and the 1 under the key for 1600 stays as it was.
            window.incCurrentFont();
        }
        QCOMPARE(storedDelta(1600), 1);
        QCOMPARE(storedDelta(2560), 2);
        // The kit reads the value of the screen it is on.
        KltServices::Desktop::Recorder desktop;
        desktop.setScreenGeometry(QRect(0, 0, 1600, 900));
        // The kit still holds 2 from the wider screen; loading for the width 1600 has to bring
        // back 1.
        KLT::Font::instance().loadStoredDelta();
        QCOMPARE(KLT::Font::instance().fontDelta(), 1);
    }

    // Without an open dialog the help window's page follows at once; the
    // help search is marked for its next show and the history laid out again.
    // With a dialog open the dialog gets the font and the page stays.
    void helpWindowFollows_data()
    {
        QTest::addColumn<bool>("dialogOpen");
        QTest::newRow("no dialog: the help page reloads") << false;
        QTest::newRow("dialog open: the dialog instead") << true;
    }
    void helpWindowFollows()
    {
        QFETCH(bool, dialogOpen);
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        KLT::QuonHelp::setHelpFolder(QuonTest::sourceDir() + QStringLiteral("/resources/help"));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QVERIFY(KLT::QuonHelp::call(QStringLiteral("quonhilfe.xml"), 2, QStringLiteral("tech/elster.html")));
        KLT::HelpBrowser* help = KLT::HelpBrowser::instance(false);
        QVERIFY(help && help->isVisible());
        QVERIFY(help->view()->toPlainText().contains(QStringLiteral("Zertifikat")));
        const qreal before = help->view()->font().pointSizeF();
        // Hidden before the font changes, so the search widget can only be marked for a rebuild
        // and the mark is still there to check.
        help->searchWidget()->hide();
        QDialog dialog;
        if (dialogOpen)
            GetFensterStack(1)->push(&dialog);
        window.incCurrentFont();
        // The dialog is a local variable, so it is taken off the window stack before it goes out
        // of scope.
        if (dialogOpen)
            GetFensterStack(1)->remove(&dialog);
        const qreal wanted = KLT::Font::normal(KLT::Font::Body).pointSizeF();
        // Guards the next comparison: with equal sizes, the row with the dialog and the row
        // without it would expect the same value.
        QVERIFY(wanted > before);
        QCOMPARE(help->view()->font().pointSizeF(), dialogOpen ? before : wanted);
        QVERIFY(help->searchWidget()->isRebuildPending());
        QCOMPARE(help->history()->font().pointSizeF(), wanted);
        // The help window and the help folder are reached through static calls and would outlast
        // this row, so both are cleared for the next one.
        delete help;
        KLT::QuonHelp::setHelpFolder(QString());
    }

    void openDialogGetsTheNewFont()
    {
        QuonFixture fixture;
        KltServices::Desktop::Recorder desktop;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QDialog dialog;
        // A size set explicitly on a widget is not replaced by a change of the application font.
        // The dialog can only reach the kit's body size if the window sets its font.
        dialog.setFont(QFont(QStringLiteral("Sans"), 6));
        GetFensterStack(1)->push(&dialog);
        window.incCurrentFont();
        GetFensterStack(1)->remove(&dialog);
        QCOMPARE(dialog.font().pointSizeF(), KLT::Font::normal(KLT::Font::Body).pointSizeF());
    }

    void viewMenuOffersTheFontEntries()
    {
        QuonFixture fixture;
        KLT::Project::setCurrentModi(0x1);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The modes are set before the window is created and the menu built. The entries are then
        // looked for by their visible text in the view menu.
        window.buildMenu();
        QMenu* view = window.findChild<QMenu*>(QStringLiteral("menuAnsicht"));
        QVERIFY(view);
        QStringList texts;
        for (QAction* a : view->actions())
            texts << a->text();
        QVERIFY(texts.contains(QStringLiteral("Schrift vergrößern")));
        QVERIFY(texts.contains(QStringLiteral("Standardgröße")));
        QVERIFY(texts.contains(QStringLiteral("Schrift verkleinern")));
    }
};

QUON_TEST(TestFontSize)
#include "tst_fontsize.moc"
