// The developer's dialog demonstrations on a window of the program: 104
// runs its eight dialogs in order with their settings, whichever of them is
// cancelled; 97 twice leaves two modeless frames open; 98 runs a
// window-modal frame and releases it; 103's overview page runs its links as
// the program's links; 110 without a case says so and shows no filter.
#include <mainapp/developer/debugcommands.h>
#include <mainapp/developer/devdialogs.h>
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/gui/kltframedialog.h>
#include <platform/gui/kltoverviewpage.h>
#include <platform/gui/logindialog.h>
#include <platform/gui/overviewpagetest.h>
#include <platform/gui/printdialog.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
namespace Button = KltServices::KltDialogButton;

namespace {

// The commands under test, which cleanup goes through to undo the registration made in init.
const int ids[] = {97, 98, 103, 104, 110};

// Gives an empty string if the dialog is not a KLT::Dialog or has no OK button. The gap then shows
// in the compared line instead of crashing the test.
QString okText(QDialog* d)
{
    auto* k = qobject_cast<KLT::Dialog*>(d);
    QPushButton* ok = k ? k->button(KLT::DialogButton::Ok) : nullptr;
    return ok ? ok->text() : QString();
}

// What a dialog of the sequence shows, in a line.
QString describe(QDialog* d)
{
    // The first three fields are common to all dialogs. "Drucken|Drucken||Seiten 67|Exemplare"
    // reads as title, OK text, empty file path, 67 selectable pages and a copies box.
    QStringList parts{d->windowTitle(), okText(d), d->windowFilePath()};
    if (auto* p = qobject_cast<KLT::PrintDialog*>(d)) {
        parts << (p->hasPageChoice() ? QStringLiteral("Seiten %1").arg(p->pages().size()) : QStringLiteral("alle"));
        // isVisibleTo asks whether the box would show if the dialog did, so the answer holds even
        // while the dialog itself is not on screen. isVisible would be false then.
        parts << (p->copiesBox()->isVisibleTo(p) ? QStringLiteral("Exemplare") : QStringLiteral("-"));
    } else if (auto* l = qobject_cast<KltServices::LoginDialog*>(d)) {
        // A login line has six more fields: name, password label, hint, save box, intro and
        // closing text. Hidden parts become a dash or "ohne Name", whereas the hint goes in as it
        // is, so an empty hint leaves "||".
        parts << (l->usernameEdit()->isVisibleTo(l) ? l->usernameLabel()->text() : QStringLiteral("ohne Name"));
        parts << (l->passwordLabel()->isVisibleTo(l) ? l->passwordLabel()->text() : QStringLiteral("-"));
        parts << l->hintLabel()->text();
        parts << (l->saveBox()->isVisibleTo(l) ? l->saveBox()->text() : QStringLiteral("-"));
        parts << l->introLabel()->text();
        parts << (l->followLabel()->isVisibleTo(l) ? QStringLiteral("Schluss") : QStringLiteral("-"));
    } else if (auto* c = qobject_cast<KltServices::ChangePasswordDialog*>(d)) {
        // The change dialog adds only three fields, so its line is shorter than a login line.
        parts << (c->saveBox()->isVisibleTo(c) ? c->saveBox()->text() : QStringLiteral("-"));
        parts << c->introLabel()->text();
        parts << (c->followLabel()->isVisibleTo(c) ? QStringLiteral("Schluss") : QStringLiteral("-"));
    }
    return parts.join(QLatin1Char('|'));
}

// Searches all top-level widgets, since the modeless frames have no parent to ask. Hidden windows
// are found too, so an empty result means that no such frame object is left, not merely that none
// is visible.
QList<KltServices::KltFrameDialog*> frames(const QString& title)
{
    QList<KltServices::KltFrameDialog*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<KltServices::KltFrameDialog*>(w))
            if (f->windowTitle() == title)
                out << f;
    return out;
}

} // namespace

// Each test gets a fresh fixture, fresh registrations and a window without the program's start-up,
// and calls the commands by number through debugHistory.
class TestDevDialogs : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> m_fixture;
    // Declared after the fixture so that, even without cleanup, the window would be destroyed
    // before it.
    std::unique_ptr<kxQvkMainWindow> m_window;

private slots:
    void init()
    {
        m_fixture = std::make_unique<QuonFixture>();
        // The commands must be registered before a test calls debugHistory with their numbers.
        DevDialogs::registerAll();
        m_window = std::make_unique<kxQvkMainWindow>(nullptr, Qt::WindowFlags());
    }
    void cleanup()
    {
        // Teardown runs against the order of init: the window first, then the command entries, and
        // the fixture last.
        m_window.reset();
        for (int id : ids)
            DebugCommands::add(id, nullptr);
        m_fixture.reset();
    }

    // Nine rows: -1 cancels nothing, 0 to 7 cancel the dialog at that place in the sequence.
    void sequenceGoesOnWhateverIsCancelled_data()
    {
        QTest::addColumn<int>("cancelled");
        QTest::newRow("none") << -1;
        // The four print dialogs share one title, so the rows are numbered to stay distinct.
        const char* names[] = {"Druck 1", "Druck 2", "Druck 3", "Druck 4", "Passwort-Abfrage", "Passwort entfernen",
                               "Login Dialog", "Passwort ändern"};
        for (int i = 0; i < 8; ++i)
            QTest::newRow(names[i]) << i;
    }
    void sequenceGoesOnWhateverIsCancelled()
    {
        QFETCH(int, cancelled);
        // The headline is taken from the program and put into the expected lines, so its exact
        // wording is not repeated here.
        const QString headline = DevDialogs::headlineText();
        // One line for each dialog in running order, in the format of describe(). The position is
        // also the index that the data rows cancel.
        const QStringList all{
            QStringLiteral("Drucken|Drucken||Seiten 67|Exemplare"),
            QStringLiteral("Drucken|Drucken||alle|Exemplare"),
            QStringLiteral("Drucken|Drucken||alle|-"),
            QStringLiteral("Drucken|Drucken||alle|-"),
            QStringLiteral("Passwort-Abfrage|OK|Hilfe|ohne Name|-||-|Geben Sie bitte das Passwort ein:|-"),
            QStringLiteral("Passwort entfernen|Passwort entfernen|Hilfe|ohne Name|-||-|Geben Sie bitte das bestehende Passwort ein:|-"),
            QStringLiteral("Login Dialog|Anmelden|Hilfe|Username|Passwort|Hinweis: Name der Katze, die meinen Hamster gefressen hat."
                           "|Passwort speichern|%1|Schluss").arg(headline),
            QStringLiteral("Passwort ändern|Passwort ändern|Hilfe|Passwort speichern|%1|Schluss").arg(headline),
        };
        QStringList seen;
        // A QPointer turns null when its dialog is deleted, which is how the release is checked at
        // the end.
        QList<QPointer<QDialog>> dialogs;
        Interaction::ScriptGuard script;
        for (int i = 0; i < 8; ++i) {
            // Places 0 to 3 are print dialogs. The other four are of kind Login, the one for
            // changing the password included.
            Interaction::Expectation& e = script.expect(i < 4 ? Kind::Print : Kind::Login);
            // A cancelled dialog gets no callback and so leaves no line in seen. With 1 cancelled,
            // seen holds seven lines and the second expected one is removed below.
            if (i == cancelled) {
                e.cancel();
                continue;
            }
            e.onDialog([&](QDialog* d) {
                // The dialog must be described here, inside the callback, because it no longer
                // exists once the command has returned.
                seen << describe(d);
                dialogs << d;
                // A wrong parent adds an extra line, which makes the comparison of seen fail with
                // a readable reason.
                if (d->parentWidget() != m_window.get())
                    seen << QStringLiteral("falsche Eltern");
                return int(QDialog::Accepted);
            });
        }
        m_window->debugHistory(104);
        QVERIFY(script.verify());
        QStringList captions;
        // asked() also records the cancelled dialogs, so the captions are the same eight in each
        // row of the test data.
        for (const Interaction::Question& q : script.asked())
            captions << q.title;
        QCOMPARE(captions, (QStringList{"Drucken", "Drucken", "Drucken", "Drucken", "Passwort-Abfrage",
                                        "Passwort entfernen", "Login Dialog", "Passwort ändern"}));
        QStringList expected = all;
        if (cancelled >= 0)
            expected.removeAt(cancelled);
        QCOMPARE(seen, expected);
        // Every dialog is released before the command returns.
        for (const QPointer<QDialog>& d : dialogs)
            QVERIFY(d.isNull());
    }

    void headlineAndFollowTextLinkOurPages()
    {
        // Both texts must carry the link, while the checks after the loop make sure that they are
        // still two different texts.
        for (const QString& text : {DevDialogs::headlineText(), DevDialogs::followText()}) {
            QVERIFY2(text.contains(QStringLiteral(">Link</a>.")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("href=\"help:///tech/entwickler.html\"")), qPrintable(text));
        }
        QVERIFY(DevDialogs::headlineText().startsWith(QStringLiteral("<b>Ich bin eine Headline</b>")));
        QVERIFY(DevDialogs::followText().startsWith(QStringLiteral("Ich bin ein abschließender Fließtext mit einem ")));
        QVERIFY(DevDialogs::headlineText() != DevDialogs::followText());
    }

    // Running the command again must open a second frame and not reuse or raise the first.
    void modelessFrameTwiceMakesTwo()
    {
        Interaction::ScriptGuard script;
        script.expect(Kind::Window).title(QStringLiteral("modeless Dialog"));
        script.expect(Kind::Window).title(QStringLiteral("modeless Dialog"));
        m_window->debugHistory(97);
        m_window->debugHistory(97);
        QVERIFY(script.verify());
        const QList<KltServices::KltFrameDialog*> open = frames(QStringLiteral("modeless Dialog"));
        QCOMPARE(open.size(), 2);
        QVERIFY(open.at(0) != open.at(1));
        for (KltServices::KltFrameDialog* f : open) {
            QVERIFY(f->isVisible());
            QCOMPARE(f->windowModality(), Qt::NonModal);
            // Without a parent, destroying the main window does not delete the frame; the test has
            // to do it at the end.
            QVERIFY(!f->parentWidget());
            QVERIFY(f->isSizeGripEnabled());
            QCOMPARE(f->helpPage(), QStringLiteral("tech/zusammenfuehren.html"));
            QCOMPARE(f->buttonOfType(Button::Ok)->text(), QStringLiteral("OK"));
            QCOMPARE(f->buttonOfType(Button::Cancel)->text(), QStringLiteral("Abbrechen"));
            QCOMPARE(f->buttonOfType(Button::Help)->text(), QStringLiteral("Hilfe"));
            // Closed, it stays as an object.
            f->buttonOfType(Button::Cancel)->click();
            // The click only hides the frame, so its pressed button can still be asked for
            // afterwards.
            QVERIFY(!f->isVisible());
            QCOMPARE(f->getPressedButton(), Button::Cancel);
        }
        // Nothing else owns these frames, and left alone they would outlive the test.
        qDeleteAll(open);
    }

    void modalFrameIsReleased()
    {
        QPointer<QDialog> shown;
        // Starts with a value other than the expected one, so the check cannot pass if the
        // callback never ran.
        Qt::WindowModality modality = Qt::NonModal;
        QString help;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Modaler Dialog")).onDialog([&](QDialog* d) {
            shown = d;
            // Modality and help page are copied while the frame is open, as it is gone when
            // debugHistory returns.
            modality = d->windowModality();
            if (auto* f = qobject_cast<KltServices::KltFrameDialog*>(d))
                help = f->helpPage();
            return int(QDialog::Accepted);
        });
        m_window->debugHistory(98);
        QVERIFY(script.verify());
        QCOMPARE(modality, Qt::WindowModal);
        QCOMPARE(help, QStringLiteral("tech/zusammenfuehren.html"));
        QVERIFY(shown.isNull());
        // The pointer covers the frame that was shown; this search also rules out a second,
        // perhaps hidden one of the same title.
        QVERIFY(frames(QStringLiteral("Modaler Dialog")).isEmpty());
    }

    void overviewPageLinksRunAsTheProgramsLinks()
    {
        // The spy is attached to the shared link action before the command runs, so the signal
        // sent from inside the dialog is caught.
        QSignalSpy help(kxLinkAction::getSingleInstanz(), &kxLinkAction::helpRequested);
        QPointer<QDialog> shown;
        bool parentIsWindow = false;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Testübersicht AA[M]")).onDialog([&](QDialog* d) {
            shown = d;
            parentIsWindow = d->parentWidget() == m_window.get();
            // If the page or its label "help" is not found, nothing is emitted and the count of
            // one help request below fails.
            auto* page = qobject_cast<KltServices::KltOverviewPageTest*>(d);
            if (auto* label = page ? page->page()->findChild<QLabel*>(QStringLiteral("help")) : nullptr)
                emit label->linkActivated(QStringLiteral("help:///start/inhalt_tech.html"));
            return int(QDialog::Rejected);
        });
        m_window->debugHistory(103);
        QVERIFY(script.verify());
        QVERIFY(parentIsWindow);
        QVERIFY(shown.isNull());
        QCOMPARE(help.size(), 1);
        QCOMPARE(help.at(0).at(0).toString(), QStringLiteral("start/inhalt_tech.html"));
    }

    void themeFilterWithoutCase()
    {
        Interaction::ScriptGuard script;
        script.expect(Kind::Message)
            .title(QStringLiteral("Themen auswählen"))
            .text(QStringLiteral("Bitte öffnen Sie zuerst einen Fall."));
        m_window->debugHistory(110);
        QVERIFY(script.verify());
        // Exactly one question means that no filter dialog followed the message.
        QCOMPARE(script.asked().size(), 1);
    }
};

QUON_TEST(TestDevDialogs)
#include "tst_devdialogs.moc"
