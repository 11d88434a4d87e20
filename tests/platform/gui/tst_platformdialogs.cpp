// The platform's frame, print, login and change-password dialogs and the
// test overview page: the print dialog's page list ("1-3,5", out of range
// refused, the dialog then stays open), the frame's button types, help page
// and modeless exec, the login dialogs' settings and that passwords do not
// outlive a cancel or a read, and the overview page of a navigation node.
#include <platform/gui/kltframedialog.h>
#include <platform/gui/kltoverviewpage.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/gui/logindialog.h>
#include <platform/gui/overviewpagetest.h>
#include <platform/gui/printdialog.h>
#include <platform/services/desktop.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTimer>

namespace Interaction = KltServices::Interaction;
namespace Button = KltServices::KltDialogButton;
using IntList = QList<int>;

namespace {

// Opens the dialog window-modal without a loop of its own, so that a test
// can press its buttons and look whether it closed.
void openDialog(QDialog& d)
{
    // QDialog::open() returns at once and makes the dialog window-modal, so the caller's next
    // lines run while it is up; exec() would block here. A failed QVERIFY leaves only this helper,
    // and the calling test runs on.
    d.open();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
}

} // namespace

// Dialogs live on the stack of the slot that uses them, so no dialog state passes from one test to
// the next. The navigation tree and the test mode of QStandardPaths are shared by the whole
// process, and the tests that change them set them back before their first check.
class TestPlatformDialogs : public QObject
{
    Q_OBJECT
private slots:
    // The rows go through pageList() with the fixed range 1 to 67, so 67 is the last page accepted
    // and 68 the first one refused. A refused row expects an empty list.
    void pageList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<IntList>("pages");
        QTest::newRow("range and page") << "1-3,5" << true << IntList{1, 2, 3, 5};
        // Blanks around numbers, separators and the dash do not count, a semicolon separates like
        // a comma, and 4-4 gives page 4 once.
        QTest::newRow("blanks, semicolon, one-page range") << " 2 ; 4 - 4 " << true << IntList{2, 4};
        // The result is sorted and free of duplicates: 5, then 1 and 2 from the range, then 2
        // again become 1, 2, 5.
        QTest::newRow("unordered, twice") << "5,1-2,2" << true << IntList{1, 2, 5};
        QTest::newRow("first and last page") << "1,67" << true << IntList{1, 67};
        QTest::newRow("page 0") << "0" << false << IntList{};
        QTest::newRow("after the last page") << "68" << false << IntList{};
        // One page out of range refuses the whole text; the range is not cut down to 60-67.
        QTest::newRow("range past the end") << "60-68" << false << IntList{};
        QTest::newRow("reversed range") << "3-1" << false << IntList{};
        QTest::newRow("empty") << "  " << false << IntList{};
        QTest::newRow("empty part") << "1,,2" << false << IntList{};
        QTest::newRow("open range") << "4-" << false << IntList{};
        QTest::newRow("words") << "alle" << false << IntList{};
        QTest::newRow("negative") << "-2" << false << IntList{};
        // 12345678901 does not fit a 32-bit int, whose largest value is 2147483647, so the number
        // must be refused and not wrap round to some page.
        QTest::newRow("too long a number") << "12345678901" << false << IntList{};
    }
    void pageList()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(IntList, pages);
        // Starts as the opposite of the expected answer, so parsePages() has to write it both on
        // success and on refusal; a call that left it alone would fail the comparison below.
        bool ok = !valid;
        QString why;
        QCOMPARE(KLT::PrintDialog::parsePages(text, 1, 67, &ok, &why), pages);
        QCOMPARE(ok, valid);
        // The reason is filled exactly when the list is refused and stays empty otherwise.
        QCOMPARE(why.isEmpty(), valid);
    }

    void printDialogAnswersTheChosenPages()
    {
        Interaction::ScriptGuard script;
        KLT::PrintDialog d;
        bool valid = false;
        // Without a page choice: the whole document.
        QCOMPARE(d.pages(&valid), IntList{});
        // An empty list with the flag true means the whole document. The same empty list with the
        // flag false, as after "60-70" below, means a refused entry, so a caller has to look at
        // the flag.
        QVERIFY(valid);
        QCOMPARE(d.copies(), 1);
        // The last argument 0 starts with all pages chosen; the next test passes 1 and starts with
        // the list. Once there is a choice, "all" is answered as the 67 single page numbers and no
        // longer as an empty list.
        d.showPageChoice(1, 67, 0);
        d.showCopyChoice(true);
        QVERIFY(d.allPagesButton()->isChecked());
        QCOMPARE(d.pages().size(), 67);
        QCOMPARE(d.pages().constLast(), 67);
        d.copiesBox()->setValue(3);
        QCOMPARE(d.copies(), 3);

        openDialog(d);
        // A typed list chooses the list; out of range the dialog stays open.
        QTest::keyClicks(d.pageEdit(), QStringLiteral("-70"));
        // Typing into the field is enough to move the choice from all pages to the list, without a
        // click on the radio button.
        QVERIFY(d.pageListButton()->isChecked());
        // The field was filled with the full range "1-67" beforehand and the typed "-70" lands at
        // its end.
        QCOMPARE(d.pageEdit()->text(), QStringLiteral("1-67-70"));
        // This text is well formed but runs past page 67, so the message is the one that names the
        // valid range.
        d.pageEdit()->setText(QStringLiteral("60-70"));
        // OK checks the list before it accepts. On a refusal the dialog stays open, shows the
        // reason, and pages() answers an empty list with the flag false.
        d.button(KLT::DialogButton::Ok)->click();
        QVERIFY(d.isVisible());
        QCOMPARE(d.errorText(), QStringLiteral("Es gibt nur die Seiten 1 bis 67."));
        QCOMPARE(d.pages(&valid), IntList{});
        QVERIFY(!valid);
        // The entry is corrected in the same open dialog, so the earlier refusal must not stick:
        // the next OK accepts and the flag turns true again.
        d.pageEdit()->setText(QStringLiteral("1-3,5"));
        d.button(KLT::DialogButton::Ok)->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The extra parentheses are needed because the preprocessor would otherwise split the
        // braced list at its commas into several macro arguments.
        QCOMPARE(d.pages(&valid), (IntList{1, 2, 3, 5}));
        QVERIFY(valid);
        QCOMPARE(d.button(KLT::DialogButton::Ok)->text(), QStringLiteral("Drucken"));
    }

    void printDialogStartsWithTheListWhenAsked()
    {
        KLT::PrintDialog d;
        // The range need not start at 1: pages 2 to 4 fill the field with "2-4", which is read
        // back as 2, 3, 4.
        d.showPageChoice(2, 4, 1);
        QVERIFY(d.pageListButton()->isChecked());
        QCOMPARE(d.pageEdit()->text(), QStringLiteral("2-4"));
        QCOMPARE(d.pages(), (IntList{2, 3, 4}));
        // A range that is none offers no choice.
        KLT::PrintDialog none;
        // The first page 5 lies after the last page 4. The dialog then behaves as if no choice had
        // been asked for, and the empty list stands for the whole document.
        none.showPageChoice(5, 4, 0);
        QVERIFY(!none.hasPageChoice());
        QCOMPARE(none.pages(), IntList{});
    }

    void frameDialogButtonsAndHelp()
    {
        // Collects the help calls so that the test can read page and kind afterwards; it has to
        // exist before the help button is clicked.
        KLT::QuonHelp::Recorder help;
        // The last argument decides about the close button: true shows it here, false hides it in
        // frameDialogExec().
        KltServices::KltFrameDialog d(QStringLiteral("Rahmen"), {Button::Ok, Button::Cancel, Button::Help}, true);
        QCOMPARE(d.windowTitle(), QStringLiteral("Rahmen"));
        QCOMPARE(d.buttonOfType(Button::Ok)->text(), QStringLiteral("OK"));
        QCOMPARE(d.buttonOfType(Button::Cancel)->text(), QStringLiteral("Abbrechen"));
        QCOMPARE(d.buttonOfType(Button::Help)->text(), QStringLiteral("Hilfe"));
        // A type that was not in the constructor's list has no button, and buttonOfType() answers
        // null for it.
        QVERIFY(!d.buttonOfType(Button::Save));
        QVERIFY(!d.closeButton()->isHidden());
        d.setHelpPath(QStringLiteral("tech/elster.html"), QString());
        // The bar's help button stands for the title bar's.
        QVERIFY(d.helpButton()->isHidden());
        // NoButton is the answer until a button ends the dialog; the click on OK below changes it
        // to Ok.
        QCOMPARE(d.getPressedButton(), Button::NoButton);

        openDialog(d);
        d.buttonOfType(Button::Help)->click();
        // Help calls the help page and leaves the dialog open, while OK closes it with a result.
        QVERIFY(d.isVisible());
        QCOMPARE(help.calls.size(), 1);
        QCOMPARE(help.calls.at(0).page, QStringLiteral("tech/elster.html"));
        QCOMPARE(help.calls.at(0).kind, 2);
        d.buttonOfType(Button::Ok)->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.getPressedButton(), Button::Ok);
    }

    // What decides between the two kinds is whether the dialog is already on screen without
    // modality when exec() is called.
    void frameDialogExec_data()
    {
        QTest::addColumn<bool>("shownFirst");
        QTest::addColumn<QString>("kind");
        QTest::newRow("shown without modality: modeless") << true << Interaction::Kind::Window;
        QTest::newRow("not shown: modal") << false << Interaction::Kind::Dialog;
    }
    void frameDialogExec()
    {
        QFETCH(bool, shownFirst);
        QFETCH(QString, kind);
        KltServices::KltFrameDialog d(QStringLiteral("Rahmen"), {Button::Ok, Button::Cancel}, false);
        QVERIFY(d.closeButton()->isHidden());
        Interaction::ScriptGuard script;
        // The script expects an interaction of the row's kind and title, and its handler answers
        // Accepted in both rows, so a difference in the result comes from exec() itself.
        script.expect(kind).title(QStringLiteral("Rahmen")).onDialog([](QDialog*) { return int(QDialog::Accepted); });
        if (shownFirst)
            d.show();
        const int result = d.exec();
        QVERIFY(script.verify());
        // The modeless row gives Rejected although the handler answered Accepted, and the window
        // stays visible. The modal row hands the handler's answer through and ends hidden.
        QCOMPARE(result, shownFirst ? int(QDialog::Rejected) : int(QDialog::Accepted));
        QCOMPARE(d.isVisible(), shownFirst);
    }

    void frameDialogRunsItsOwnLoopWithoutScript()
    {
        // As in a normal run: no script, the real modal loop; the user
        // presses OK once the dialog is up.
        QStandardPaths::setTestModeEnabled(false);
        KltServices::KltFrameDialog d(QStringLiteral("Rahmen"), {Button::Ok, Button::Cancel}, true);
        bool modalSeen = false;
        // The timer has to be started before exec(), which blocks until the dialog closes; the
        // shot then fires inside that loop. The captured locals are still alive because exec()
        // returns before the slot does.
        QTimer::singleShot(50, &d, [&] {
            // Has to be read inside the loop and before the click, since the dialog is no longer
            // the active modal widget once it has closed.
            modalSeen = QApplication::activeModalWidget() == &d;
            d.buttonOfType(Button::Ok)->click();
        });
        const int result = d.exec();
        // Set back before the checks: a failing QVERIFY or QCOMPARE returns from the slot at once
        // and would leave test mode off for the tests that follow.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(modalSeen);
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(d.getPressedButton(), Button::Ok);
    }

    void loginDialogSettings()
    {
        KltServices::LoginDialog d;
        d.setCaption(QStringLiteral("Login Dialog"));
        d.setIntroText(QStringLiteral("<b>Kopf</b><p>Text mit <a href=\"https://quon.invalid/a\">Link</a>.</p>"));
        d.setFollowText(QStringLiteral("Schluss"));
        d.setUsernameLabel(QStringLiteral("Username"));
        d.showUsernameEdit(true);
        d.setPasswordLabel(QStringLiteral("Passwort"));
        d.showPasswordEdit(true);
        d.setSavePasswordText(QStringLiteral("Passwort speichern"));
        // The caller passes the bare hint; the dialog puts "Hinweis: " in front of it.
        d.setPasswordHint(QStringLiteral("Name der Katze"));
        d.setOKText(QStringLiteral("Anmelden"));
        d.setCancelText(QStringLiteral("Abbrechen"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Login Dialog"));
        QVERIFY(!d.introLabel()->isHidden());
        QVERIFY(!d.followLabel()->isHidden());
        QVERIFY(!d.saveBox()->isHidden());
        QCOMPARE(d.hintLabel()->text(), QStringLiteral("Hinweis: Name der Katze"));
        QCOMPARE(d.passwordEdit()->echoMode(), QLineEdit::Password);
        QCOMPARE(d.button(KLT::DialogButton::Ok)->text(), QStringLiteral("Anmelden"));

        // Collects what would be opened on the desktop, so it has to be in place before the links
        // are activated.
        KltServices::Desktop::Recorder desktop;
        // Emitting the label's signal stands for a click on the link in the intro text.
        emit d.introLabel()->linkActivated(QStringLiteral("https://quon.invalid/a"));
        emit d.introLabel()->linkActivated(QStringLiteral("file:///etc/passwd"));
        // Of the two links only the https one is passed on to the desktop; the file link is
        // dropped, which leaves one entry.
        QCOMPARE(desktop.openedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://quon.invalid/a"))});

        openDialog(d);
        // A login needs its name.
        d.passwordEdit()->setText(QStringLiteral("geheim"));
        // The password is filled in but the name is not, so OK refuses and the dialog stays open
        // for another try.
        d.button(KLT::DialogButton::Ok)->click();
        QVERIFY(d.isVisible());
        QCOMPARE(d.errorText(), QStringLiteral("Bitte geben Sie den Benutzernamen ein."));
        d.usernameEdit()->setText(QStringLiteral(" erika "));
        d.saveBox()->setChecked(true);
        d.button(KLT::DialogButton::Ok)->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // The blanks around the typed name are cut off: " erika " comes back as "erika".
        QCOMPARE(d.username(), QStringLiteral("erika"));
        QVERIFY(d.savePassword());
        // The first call hands the password over and empties the dialog's copy, so the second one
        // gets an empty text. A caller has to keep the first result.
        QCOMPARE(d.takePassword(), QStringLiteral("geheim"));
        QCOMPARE(d.takePassword(), QString());
    }

    void passwordOnlyLoginAndCancel()
    {
        KltServices::LoginDialog d;
        d.setCaption(QStringLiteral("Passwort-Abfrage"));
        d.setIntroText(QStringLiteral("Geben Sie bitte das Passwort ein:"));
        d.showUsernameEdit(false);
        d.setPasswordLabel(QString());
        d.showPasswordEdit(true);
        QVERIFY(d.usernameEdit()->isHidden());
        QVERIFY(!d.passwordEdit()->isHidden());
        // The hint and follow labels stay hidden because no text was set for them.
        QVERIFY(d.hintLabel()->isHidden());
        QVERIFY(d.followLabel()->isHidden());
        // No save text, no save choice.
        QVERIFY(d.saveBox()->isHidden());
        QVERIFY(!d.savePassword());
        openDialog(d);
        d.passwordEdit()->setText(QStringLiteral("geheim"));
        // Cancel drops the typed password, so taking it afterwards gives an empty text.
        d.button(KLT::DialogButton::Cancel)->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(d.takePassword(), QString());
    }

    void changePassword_data()
    {
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("error");
        QTest::newRow("alike") << "neu1" << "neu1" << QString();
        QTest::newRow("different") << "neu1" << "neu2"
                                   << QStringLiteral("Die beiden Eingaben des neuen Passworts stimmen nicht überein.");
        // Two empty entries are alike, so comparing them would let them pass; the empty password
        // needs a check and a message of its own.
        QTest::newRow("none") << "" << "" << QStringLiteral("Bitte geben Sie ein neues Passwort ein.");
    }
    void changePassword()
    {
        QFETCH(QString, fresh);
        QFETCH(QString, repeat);
        QFETCH(QString, error);
        KltServices::ChangePasswordDialog d;
        d.setCaption(QStringLiteral("Passwort ändern"));
        d.setOKText(QStringLiteral("Passwort ändern"));
        openDialog(d);
        d.oldPasswordEdit()->setText(QStringLiteral("alt"));
        d.newPasswordEdit()->setText(fresh);
        d.repeatPasswordEdit()->setText(repeat);
        d.button(KLT::DialogButton::Ok)->click();
        QCOMPARE(d.errorText(), error);
        if (!error.isEmpty()) {
            QVERIFY(d.isVisible());
            d.reject();
            // A cancelled dialog keeps none of them.
            QCOMPARE(d.takeOldPassword(), QString());
            QCOMPARE(d.takeNewPassword(), QString());
            return;
        }
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.takeOldPassword(), QStringLiteral("alt"));
        QCOMPARE(d.takeNewPassword(), fresh);
        // The repeated entry is a third copy of the new password and must be gone as well once the
        // others have been taken.
        QVERIFY(d.repeatPasswordEdit()->text().isEmpty());
    }

    void overviewPageOfANode()
    {
        kxNaviTree_ tree;
        // addNode() returns the index that the three nodes below use as their parent; -1 marks a
        // node without one. The bool decides whether a node is shown, and "Verborgen" is the one
        // with false.
        const int aa = tree.addNode({1, "AA[M]", "Allgemeine Angaben", true, -1, 0, "Aa_[M]"});
        tree.addNode({2, "AA[M]\\AA0001", "Person", true, aa, 0, "Aa_[M]\\Aa0001_"});
        tree.addNode({3, "AA[M]\\AA0002", "Verborgen", false, aa, 0, "Aa_[M]\\Aa0002_"});
        tree.addNode({4, "AA[M]\\AA0003", "Kosten $x & <mehr>", true, aa, 0, "Aa_[M]\\Aa0003_"});
        kxNaviTree_* before = kxNaviTree_::getTree();
        // The tree is shared by the whole process. The page reads it while it is being
        // constructed, so the earlier tree goes back right afterwards, before a failing check
        // could leave the slot with a pointer to this local one.
        kxNaviTree_::setTree(&tree);
        KltServices::KltOverviewPageTest page(QStringLiteral("AA[M]"));
        kxNaviTree_::setTree(before);
        QCOMPARE(page.windowTitle(), QStringLiteral("Testübersicht AA[M]"));
        QCOMPARE(page.page()->pageTitle(), QStringLiteral("Allgemeine Angaben"));
        // Finds a label by its object name and answers "(fehlt)" when there is none, so a missing
        // row can be compared like a text and no null pointer is followed.
        auto text = [&](const char* name) {
            auto* l = page.page()->findChild<QLabel*>(QLatin1String(name));
            return l ? l->text() : QStringLiteral("(fehlt)");
        };
        QCOMPARE(text("title0"), QStringLiteral("Person"));
        QCOMPARE(text("dialog0"), QStringLiteral("AA[M]\\AA0001"));
        // The hidden page is left out; titles stay as written.
        QCOMPARE(text("title1"), QStringLiteral("Kosten &#36;x &amp; &lt;mehr&gt;"));
        // The numbers count shown children only: the third child takes title1 because the hidden
        // one uses up no number, and so there is no title2.
        QCOMPARE(text("title2"), QStringLiteral("(fehlt)"));
        // The spy has to be connected before the link is activated, as it records only signals
        // sent afterwards.
        QSignalSpy links(&page, &KltServices::KltOverviewPageTest::doLinkAction);
        auto* help = page.page()->findChild<QLabel*>(QStringLiteral("help"));
        QVERIFY(help);
        emit help->linkActivated(QStringLiteral("help:///start/inhalt_tech.html"));
        QCOMPARE(links.size(), 1);
        QCOMPARE(links.at(0).at(0).toString(), QStringLiteral("help:///start/inhalt_tech.html"));
        // The label's own text carries the same link, so a real click would send what was emitted
        // by hand above.
        QVERIFY(help->text().contains(QStringLiteral("help:///start/inhalt_tech.html")));
    }

    void overviewPageWithoutNode()
    {
        kxNaviTree_* before = kxNaviTree_::getTree();
        kxNaviTree_ empty;
        // An empty tree has no node for any path. The page is still built and shows a note in
        // place of the list.
        kxNaviTree_::setTree(&empty);
        KltServices::KltOverviewPageTest page(QStringLiteral("AA[M]"));
        kxNaviTree_::setTree(before);
        auto* missing = page.page()->findChild<QLabel*>(QStringLiteral("missing"));
        QVERIFY(missing);
        QCOMPARE(missing->text(), QStringLiteral("Für diesen Datenpfad gibt es in der Navigation keine Seite."));
    }
};

// Q_OBJECT stands in a .cpp file here, so the moc output has to be included below, after the class
// is complete; without it the class's meta-object would be undefined at link time.
QUON_TEST(TestPlatformDialogs)
#include "tst_platformdialogs.moc"
