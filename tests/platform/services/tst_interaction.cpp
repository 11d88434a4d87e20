/*
 * Checks how the program's questions to the user are asked and answered: message boxes, file,
 * input and login questions, selections and whole dialogs. Tests with a ScriptGuard first queue
 * the expected questions with their answers, then call the code that asks, and compare the result
 * with what the guard recorded. What the script does not cover goes to a failure handler, which
 * Collector turns into strings. Two tests leave Qt's test mode and let a timer work the real
 * dialog. Default handler, macro replacer, log capture and test mode belong to the whole process,
 * so a test that changes them has to put them back.
 */
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <memory>

using namespace KltServices;
using KltPlatformApi::LogCapture;
using namespace KltServices::Interaction;
namespace DB = KLT::DialogButton;

namespace {
// Collects failures so a test can check them instead of failing itself.
struct Collector {
    // One entry per failure in the order reported, so an index tells an unexpected question from a
    // later complaint about an unmet expectation.
    QStringList messages;
    // The returned function keeps a pointer to this Collector, which therefore has to outlive each
    // guard or swap that was given it and must not be copied away meanwhile.
    FailureHandler handler()
    {
        return [this](const QString& m) { messages << m; };
    }
};

// The default handler collects for a scope and is then put back.
struct DefaultHandlerSwap {
    // From here on both a guard without a handler of its own and a question asked with no guard at
    // all report to the Collector.
    explicit DefaultHandlerSwap(Collector& c) { setDefaultFailureHandler(c.handler()); }
    // The handler put back is fixed, not remembered from before. Declare the swap after its
    // Collector: it is then destroyed first and the default never points into a dead Collector.
    ~DefaultHandlerSwap() { setDefaultFailureHandler(&failRunningTest); }
};

// Works the next modal dialog once it is open; a dialog the function does not
// take is closed after a few seconds so a fault cannot hang the test.
void workModal(QObject* owner, std::function<bool(QWidget*)> work)
{
    // A modal dialog blocks its caller in an event loop of its own, so the work is set up
    // beforehand and reaches the dialog through a timer which that loop serves.
    auto* timer = new QTimer(owner);
    // The lambda's captures are const; through the shared pointer the count can still go up from
    // one tick to the next.
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, work] {
        QWidget* modal = QApplication::activeModalWidget();
        // A false from work means "not my dialog" and counts as a try; true ends the polling.
        if (modal && work(modal)) {
            // This runs inside the timer's own signal, so deletion is left to the event loop; stop
            // keeps another tick from calling work again before that.
            timer->deleteLater();
            timer->stop();
        } else if (++*tries > 300) {
            // At 10 ms a tick the 301st failed try comes after about 3 seconds. If no modal widget
            // is open the cast gives null and only the timer ends.
            if (auto* d = qobject_cast<QDialog*>(modal))
                d->reject();
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start(10);
}

// Shows one of the platform's messages and answers what it answered.
unsigned int showKind(int which)
{
    QWidget* p = nullptr;
    const QString t = QStringLiteral("Inhalt");
    // The numbers are the "which" column of messagesAskWithGermanButtons_data, so a new case needs
    // a row there; a number without a case answers 0.
    switch (which) {
    case 0: return Hinweis(p, t).answer();
    case 1: return kltMessageHinweis(p, t, false).answer();
    case 2: return kltMessageError(p, t, false).answer();
    case 3: return kltMessageWarnung(p, t, false).answer();
    case 4: return kltMessageQuestion(p, t, false).answer();
    case 5: return kltMessageQuestion(p, t, false, QStringLiteral("Frage"), DB::Ok | DB::Cancel, DB::Ok).answer();
    case 6: return kxError(p, t, false, QStringLiteral("Fehler"), 0x2000).answer();
    case 7: return kxError(p, t, false, QStringLiteral("Achtung"), 3).answer();
    case 8: return kxError(p, t, false, QStringLiteral("Achtung"), 0x2004).answer();
    case 9: return kxWarning(p, t, false, QStringLiteral("Modus"), 3).answer();
    case 10: return unsigned(Message::message(p, QStringLiteral("Hinweis"), t));
    case 11: return unsigned(Message::yesNoQuestion(p, QStringLiteral("Neue Datei erzeugen?"), t, DB::Yes));
    case 12: return unsigned(Message::saveQuestion(p, QStringLiteral("Achtung"), t, DB::Save));
    case 13: return unsigned(Message::replaceQuestion(p, QStringLiteral("Achtung"), t, DB::Cancel));
    }
    return 0;
}
} // namespace

// Qt Test runs each private slot as a test, or once per row if a slot with the same name plus
// _data supplies rows, with init and cleanup around each run.
class TestInteraction : public QObject {
    Q_OBJECT
private slots:
    // The PIN question with the long text of the automatic retrieval stays
    // narrow enough for a screen of 1024 x 768 (the text wraps).
    void loginDialogFitsTheScreen()
    {
        const QString text = QStringLiteral("Ich möchte diese Zugangsdaten speichern. So werden regelmäßig alle neuen "
                                            "Buchungen von meinem Konto abgerufen und stehen mir im Programm zur "
                                            "Verfügung. Ich kann die Buchungen jederzeit in meine Steuererklärung "
                                            "übernehmen, damit sie an den passenden Stellen angezeigt werden.");
        // The dialog is made without a parent, so the unique_ptr is what deletes it.
        std::unique_ptr<QDialog> dialog(makeLoginDialog(nullptr, QStringLiteral("Buchungen automatisch abrufen"), text,
                                                        QStringLiteral("anna")));
        // Computes the size from the layout without showing the window; before this, width and
        // height need not reflect the wrapped text.
        dialog->adjustSize();
        QVERIFY2(dialog->width() <= 700 && dialog->height() <= 700,
                 qPrintable(QStringLiteral("%1x%2").arg(dialog->width()).arg(dialog->height())));
        // The field is looked up by its object name, so renaming it in the dialog makes this null.
        QVERIFY(dialog->findChild<QLineEdit*>(QStringLiteral("loginPassword")));
    }

    // Checks on errors, asserts or the last log line thus see only what the current test or row
    // wrote.
    void init() { LogCapture::clear(); }
    // Runs after a failed check too, so a replacer left behind cannot change the titles and texts
    // of later tests.
    void cleanup() { setMacroReplacer(nullptr); }

    void messagesAskWithGermanButtons_data()
    {
        // The rows stream their values in this column order. Qt Test compares the type of each
        // value with its column, hence the uint casts.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QString>("press");
        QTest::addColumn<uint>("answer");
        QTest::addColumn<uint>("closed"); // the answer when the box is closed
        const QStringList ok{"OK"};
        const QStringList ync{"Ja", "Nein", "Abbrechen"};
        const QStringList yn{"Ja", "Nein"};
        QTest::newRow("Hinweis") << 0 << "Hinweis" << ok << "OK" << uint(DB::Ok) << uint(DB::Ok);
        QTest::newRow("kltMessageHinweis") << 1 << "Hinweis" << ok << "OK" << uint(DB::Ok) << uint(DB::Ok);
        QTest::newRow("kltMessageError") << 2 << "Fehler" << ok << "OK" << uint(DB::Ok) << uint(DB::Ok);
        QTest::newRow("kltMessageWarnung") << 3 << "Achtung" << ok << "OK" << uint(DB::Ok) << uint(DB::Ok);
        // Closing a box answers with its way out: Cancel if there is such a button, No for a plain
        // Ja/Nein box as here, and OK where that is the only button.
        QTest::newRow("kltMessageQuestion") << 4 << "Frage" << yn << "Ja" << uint(DB::Yes) << uint(DB::No);
        QTest::newRow("kltMessageQuestion ok/cancel")
            << 5 << "Frage" << QStringList{"OK", "Abbrechen"} << "OK" << uint(DB::Ok) << uint(DB::Cancel);
        QTest::newRow("kxError 0x2000") << 6 << "Fehler" << ok << "OK" << uint(DB::Ok) << uint(DB::Ok);
        QTest::newRow("kxError 3") << 7 << "Achtung" << ync << "Nein" << uint(DB::No) << uint(DB::Cancel);
        QTest::newRow("kxError 0x2004") << 8 << "Achtung" << yn << "Ja" << uint(DB::Yes) << uint(DB::No);
        QTest::newRow("kxWarning 3") << 9 << "Modus" << ync << "Abbrechen" << uint(DB::Cancel) << uint(DB::Cancel);
        QTest::newRow("Message::message") << 10 << "Hinweis" << ok << "OK" << uint(DB::Ok) << uint(DB::Ok);
        QTest::newRow("yesNoQuestion") << 11 << "Neue Datei erzeugen?" << yn << "Nein" << uint(DB::No) << uint(DB::No);
        QTest::newRow("saveQuestion") << 12 << "Achtung" << QStringList{"Speichern", "Nicht speichern", "Abbrechen"}
                                      << "Speichern" << uint(DB::Save) << uint(DB::Cancel);
        QTest::newRow("replaceQuestion") << 13 << "Achtung" << QStringList{"Ersetzen", "Abbrechen"} << "Ersetzen"
                                         << uint(DB::Replace) << uint(DB::Cancel);
    }
    void messagesAskWithGermanButtons()
    {
        QFETCH(int, which);
        QFETCH(QString, title);
        QFETCH(QStringList, buttons);
        QFETCH(QString, press);
        QFETCH(uint, answer);
        QFETCH(uint, closed);
        ScriptGuard script;
        // Expectations are used up in order, so the first showKind gets the label in press and the
        // second is closed. For the row "kxError 3" that means "Nein" with DB::No, then
        // DB::Cancel.
        script.expect(Kind::Message).title(title).text(QStringLiteral("Inhalt")).answer(press);
        script.expect(Kind::Message).cancel();
        QCOMPARE(showKind(which), answer);
        QCOMPARE(showKind(which), closed);
        // Nothing may be left over; asked() then holds both questions as they were put, oldest
        // first.
        QCOMPARE(script.pending(), 0);
        const QList<Question> asked = script.asked();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked[0].kind, Kind::Message);
        QCOMPARE(asked[0].title, title);
        QCOMPARE(asked[0].text, QStringLiteral("Inhalt"));
        QCOMPARE(asked[0].buttons, buttons);
    }

    void kxErrorAnswerPredicates()
    {
        ScriptGuard script;
        // Has to come before the box is built, because kxError asks in its constructor and the
        // predicates report the answer afterwards.
        script.expect(Kind::Message).answer(QStringLiteral("Abbrechen"));
        kxError box(nullptr, QStringLiteral("Speichern?"), false, QStringLiteral("Achtung"), 3);
        QVERIFY(box.isCancel());
        QVERIFY(!box.isYes());
        QVERIFY(!box.isNo());
    }

    void messageWithCheckboxAndOwnLabels()
    {
        ScriptGuard script;
        // A script answers with the label the user would see, so the custom text is used here and
        // not the default one.
        script.expect(Kind::Message).title(QStringLiteral("Beleg wirklich löschen?")).answer(QStringLiteral("Beleg löschen"));
        Message m(nullptr, QStringLiteral("Beleg wirklich löschen?"), QStringLiteral("Möchten Sie den Beleg jetzt löschen?"),
                  DB::Custom2 | DB::Cancel, DB::Custom2);
        // Unlike kxError, Message asks only at exec(), which leaves room to set labels and check
        // box first. The result stays DB::Custom2 whatever the label says.
        m.setButtonText(DB::Custom2, QStringLiteral("Beleg löschen"));
        m.setCheckbox(QStringLiteral("Nicht mehr fragen"), true);
        QCOMPARE(m.exec(), int(DB::Custom2));
        QCOMPARE(m.pressedButton(), int(DB::Custom2));
        QVERIFY(m.isChecked()); // a script leaves the check box as it was
        QCOMPARE(script.asked().first().buttons, QStringList({"Beleg löschen", "Abbrechen"}));
        // The text of the check box is recorded as the question's proposal.
        QCOMPARE(script.asked().first().proposal, QStringLiteral("Nicht mehr fragen"));
    }

    void macrosAreReplacedBeforeAsking()
    {
        // Replaces in a copy, since replace changes the string in place. The deduced return type
        // is QString by value, not the reference that replace gives back.
        setMacroReplacer([](const QString& t) {
            QString r = t;
            return r.replace(QStringLiteral("$TR(TAVIREL)"), QStringLiteral("Wolke"));
        });
        ScriptGuard script;
        // The script is compared with the text after replacement, and a part is enough: "zu Wolke"
        // is found in "Keine Verbindung zu Wolke".
        script.expect(Kind::Message).title(QStringLiteral("Wolke")).text(QStringLiteral("zu Wolke")).answer(QStringLiteral("OK"));
        Message::message(nullptr, QStringLiteral("$TR(TAVIREL)"), QStringLiteral("Keine Verbindung zu $TR(TAVIREL)"));
        QCOMPARE(script.pending(), 0);
    }

    void unexpectedQuestionFailsWithTitleAndText()
    {
        Collector c;
        {
            // The Collector stands outside this block so that it still exists when the guard's
            // destructor reports.
            ScriptGuard script(c.handler());
            script.expect(Kind::Message).title(QStringLiteral("Frage")).answer(QStringLiteral("Ja"));
            // The title "Fehler" does not meet the expectation "Frage". The mismatch does not use
            // the expectation up, which is why it is reported a second time when the guard ends.
            kltMessageError err(nullptr, QStringLiteral("Der gewählte Drucker wurde nicht gefunden."), false);
            QVERIFY(err.isOk()); // answered as closed, the code goes on
            QCOMPARE(c.messages.size(), 1);
            QVERIFY(c.messages[0].contains(QStringLiteral("Unerwartete Frage")));
            QVERIFY(c.messages[0].contains(QStringLiteral("\"Fehler\"")));
            QVERIFY(c.messages[0].contains(QStringLiteral("Der gewählte Drucker wurde nicht gefunden.")));
            QVERIFY(c.messages[0].contains(QStringLiteral("erwartet: message Titel \"Frage\"")));
        }
        // The expectation never met is reported when the guard ends.
        QCOMPARE(c.messages.size(), 2);
        QVERIFY(c.messages[1].contains(QStringLiteral("nicht gestellt: message Titel \"Frage\"")));
        // Collecting the failures does not keep them out of the log: an error line must have been
        // written as well.
        QVERIFY(LogCapture::errorWritten());
    }

    void unknownButtonLabelIsAFailure()
    {
        Collector c;
        ScriptGuard script(c.handler());
        script.expect(Kind::Message).answer(QStringLiteral("Vielleicht"));
        // A label that no button has is a failure, and the question is answered as if closed, here
        // with DB::No. The failure message lists the labels there were.
        QCOMPARE(Message::yesNoQuestion(nullptr, QStringLiteral("T"), QStringLiteral("X")), int(DB::No));
        QCOMPARE(c.messages.size(), 1);
        QVERIFY(c.messages[0].contains(QStringLiteral("\"Vielleicht\"")));
        QVERIFY(c.messages[0].contains(QStringLiteral("Ja | Nein")));
    }

    void questionWithoutScriptFailsUnitTest()
    {
        Collector c;
        DefaultHandlerSwap swap(c);
        // No guard is alive, so the question itself goes to the default handler. Nobody has to
        // call answer() for that.
        Hinweis(nullptr, QStringLiteral("Die Buchungsvorlagen wurden gelöscht."), QStringLiteral("Hinweis"));
        QCOMPARE(c.messages.size(), 1);
        QVERIFY(c.messages[0].contains(QStringLiteral("ohne Skript")));
        QVERIFY(c.messages[0].contains(QStringLiteral("Die Buchungsvorlagen wurden gelöscht.")));
    }

    void guardWithoutHandlerUsesDefault()
    {
        Collector c;
        DefaultHandlerSwap swap(c);
        {
            ScriptGuard script;
            // Never asked, so the guard's destructor reports it before the count is checked below.
            script.expect(Kind::FileOpen);
        }
        QCOMPARE(c.messages.size(), 1);
        QVERIFY(c.messages[0].contains(QStringLiteral("file-open")));
    }

    void programTestModeShowsNothingAndAnswersWayOut()
    {
        Collector c;
        DefaultHandlerSwap swap(c);
        // In this mode a question without a script is no failure: it takes the way out, Cancel for
        // these buttons, and leaves its text in the log.
        TestModeGuard testRun(true);
        kxError q(nullptr, QStringLiteral("Möchten Sie speichern?"), false, QStringLiteral("Achtung"), 3);
        QVERIFY(q.isCancel());
        QVERIFY(c.messages.isEmpty());
        QVERIFY(LogCapture::texts().last().contains(QStringLiteral("Möchten Sie speichern?")));
        // A script still takes precedence over the test mode.
        ScriptGuard script;
        // The mode is still on, so "Ja" instead of the way out proves that the script answered.
        script.expect(Kind::Message).answer(QStringLiteral("Ja"));
        QVERIFY(kxError(nullptr, QStringLiteral("x"), false, QStringLiteral("y"), 3).isYes());
    }

    void nestedGuardsAnswerInnermostFirst()
    {
        ScriptGuard outer;
        outer.expect(Kind::Message).answer(QStringLiteral("Nein"));
        {
            ScriptGuard inner;
            inner.expect(Kind::Message).answer(QStringLiteral("Ja"));
            // The newest guard answers. The expectation of outer stays untouched and serves the
            // same call after the block, which then gives No.
            QCOMPARE(Message::yesNoQuestion(nullptr, QStringLiteral("a"), QStringLiteral("b")), int(DB::Yes));
        }
        QCOMPARE(Message::yesNoQuestion(nullptr, QStringLiteral("a"), QStringLiteral("b")), int(DB::No));
        // Only the second question counts here; the one answered by inner is not recorded in
        // outer.
        QCOMPARE(outer.asked().size(), 1);
    }

    void selectionSeam()
    {
        const QStringList choices{"Einkommensteuer", "Lohnsteuer-Ermäßigung"};
        int realRuns = 0;
        // Takes the place of the real choice dialog: it counts its runs and reports no choice.
        auto real = [&] { ++realRuns; return -1; };
        {
            ScriptGuard script;
            script.expect(Kind::Selection).title(QStringLiteral("Erklärung")).answer(QStringLiteral("Lohnsteuer-Ermäßigung"));
            script.expect(Kind::Selection).cancel();
            // The script names a choice by its text and the caller gets its index:
            // "Lohnsteuer-Ermäßigung" is entry 1. A cancelled selection gives -1.
            QCOMPARE(askSelection(nullptr, QStringLiteral("Erklärung wählen"), QStringLiteral("Welche?"), choices, real), 1);
            QCOMPARE(askSelection(nullptr, QStringLiteral("Erklärung wählen"), QStringLiteral("Welche?"), choices, real), -1);
            QCOMPARE(script.asked().first().buttons, choices);
        }
        QCOMPARE(realRuns, 0);
        // Without a script the choice dialog runs itself; in the program's test
        // mode it shows nothing there and answers no choice.
        TestModeGuard testRun(true);
        QCOMPARE(askSelection(nullptr, QStringLiteral("t"), QStringLiteral("x"), choices, real), -1);
        // A cancel would also give -1; only the counter shows that the callback was really run.
        QCOMPARE(realRuns, 1);
    }

    void fileInputAndLoginQuestions()
    {
        ScriptGuard script;
        // The six expectations stand in the order of the calls below, and asked is later indexed
        // in that same order.
        script.expect(Kind::FileOpen).title(QStringLiteral("Datei öffnen")).answerValue(QStringLiteral("/tmp/fall.stx"));
        script.expect(Kind::FileSave).cancel();
        script.expect(Kind::FileOpenMany).answerValues({"/a.csv", "/b.csv"});
        script.expect(Kind::Folder).answerValue(QStringLiteral("/tmp"));
        script.expect(Kind::Input).answerValue(QString());
        script.expect(Kind::Login).answerLogin(QStringLiteral("anna"), QStringLiteral("geheim"));
        QCOMPARE(getOpenFileName(nullptr, QStringLiteral("Datei öffnen"), QStringLiteral("/home"), QStringLiteral("*.stx")),
                 QStringLiteral("/tmp/fall.stx"));
        QVERIFY(getSaveFileName(nullptr, QStringLiteral("LogFile"), QStringLiteral("/h/logFile.txt")).isEmpty());
        QCOMPARE(getOpenFileNames(nullptr, QStringLiteral("Import")), QStringList({"/a.csv", "/b.csv"}));
        QCOMPARE(getExistingDirectory(nullptr, QStringLiteral("Ordner")), QStringLiteral("/tmp"));
        bool ok = false;
        QCOMPARE(getText(nullptr, QStringLiteral("Name"), QStringLiteral("Kontoname:"), QStringLiteral("Giro"), &ok), QString());
        QVERIFY(ok); // an accepted empty text is not a cancel
        // user is both proposal and result: "vorschlag" goes in and is kept in asked[5], while the
        // variable comes back as "anna".
        QString user = QStringLiteral("vorschlag"), password;
        QVERIFY(getLogin(nullptr, QStringLiteral("Anmeldung"), QString(), user, password));
        QCOMPARE(user, QStringLiteral("anna"));
        QCOMPARE(password, QStringLiteral("geheim"));

        const QList<Question> asked = script.asked();
        QCOMPARE(asked[0].proposal, QStringLiteral("/home"));
        QCOMPARE(asked[0].filter, QStringLiteral("*.stx"));
        QCOMPARE(asked[1].proposal, QStringLiteral("/h/logFile.txt"));
        QCOMPARE(asked[5].proposal, QStringLiteral("vorschlag"));
        // The password given by the script may turn up neither in a question's description nor in
        // a captured log line.
        for (const Question& q : asked)
            QVERIFY(!q.describe().contains(QStringLiteral("geheim")));
        QVERIFY(!LogCapture::lines().join(QLatin1Char('\n')).contains(QStringLiteral("geheim")));
    }

    void dialogsAreWorkedNotShown()
    {
        QDialog dlg;
        dlg.setWindowTitle(QStringLiteral("Kontonamen bearbeiten"));
        auto* edit = new QLineEdit(&dlg);
        // Starts as true so that the check below fails if the function is never called.
        bool wasVisible = true;
        ScriptGuard script;
        // The function works on the dialog itself, and the number it returns becomes the result of
        // execDialog.
        script.expect(Kind::Dialog).title(QStringLiteral("Kontonamen")).onDialog([&](QDialog* d) {
            wasVisible = d->isVisible();
            d->findChild<QLineEdit*>()->setText(QStringLiteral("Girokonto"));
            return int(QDialog::Accepted);
        });
        // The kind passed by the caller decides which expectation fits, so the same dialog can be
        // asked again as a print question.
        script.expect(Kind::Print).cancel();
        QCOMPARE(execDialog(&dlg), int(QDialog::Accepted));
        QVERIFY(!wasVisible);
        QCOMPARE(edit->text(), QStringLiteral("Girokonto"));
        QCOMPARE(execDialog(&dlg, Kind::Print), int(QDialog::Rejected));
    }

    void realMessageBoxHasGermanButtons_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("press"); // empty: close with Escape
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<uint>("answer");
        // In alphabetical order because the test sorts the labels it collects; their order on the
        // box is not checked.
        const QStringList ync{"Abbrechen", "Ja", "Nein"};
        QTest::newRow("yes/no/cancel, Nein") << 3 << "Nein" << ync << uint(DB::No);
        QTest::newRow("yes/no/cancel, Escape") << 3 << "" << ync << uint(DB::Cancel);
        // Escape has to work without an Abbrechen button too, with the same answers a script's
        // cancel gives: No here, OK for the box with one button.
        QTest::newRow("yes/no, Escape") << 4 << "" << QStringList{"Ja", "Nein"} << uint(DB::No);
        QTest::newRow("ok, Escape") << 0 << "" << QStringList{"OK"} << uint(DB::Ok);
    }
    void realMessageBoxHasGermanButtons()
    {
        // The real box of a normal run, worked by a timer.
        QFETCH(int, flags);
        QFETCH(QString, press);
        QFETCH(QStringList, labels);
        QFETCH(uint, answer);
        // Off only while the box runs and on again before the first check, because a failing
        // QCOMPARE returns at once and would leave later tests in normal mode.
        QStandardPaths::setTestModeEnabled(false);
        QStringList seen;
        // Must be set up before the box, whose constructor blocks until it is answered. The locals
        // captured by reference are alive then, as the box runs within this function.
        workModal(this, [&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box)
                return false;
            // The labels are read before any key or click, since those close the box.
            for (QAbstractButton* b : box->buttons())
                seen << b->text();
            if (press.isEmpty())
                QTest::keyClick(box, Qt::Key_Escape);
            for (QAbstractButton* b : box->buttons())
                if (b->text() == press)
                    b->click();
            return true;
        });
        const kxError box(nullptr, QStringLiteral("Wirklich?"), false, QStringLiteral("Frage"), unsigned(flags));
        QStandardPaths::setTestModeEnabled(true);
        seen.sort();
        QCOMPARE(seen, labels);
        QCOMPARE(box.answer(), answer);
    }

    void realLoginMasksThePassword()
    {
        QStandardPaths::setTestModeEnabled(false);
        bool masked = false;
        workModal(this, [&](QWidget* dlg) {
            const QList<QLineEdit*> edits = dlg->findChildren<QLineEdit*>();
            // Two line edits mark the login dialog. The first is taken as user name and the second
            // as password, so the order in which the dialog creates them matters.
            if (edits.size() != 2)
                return false;
            // Has to be read while the dialog is open; getLogin gives back only the values.
            masked = edits[1]->echoMode() == QLineEdit::Password;
            edits[0]->setText(QStringLiteral("anna"));
            edits[1]->setText(QStringLiteral("geheim"));
            for (QPushButton* b : dlg->findChildren<QPushButton*>())
                if (b->text() == QLatin1String("Anmelden"))
                    b->click();
            return true;
        });
        QString user = QStringLiteral("vorschlag"), password;
        const bool ok = getLogin(nullptr, QStringLiteral("Anmeldung"), QStringLiteral("Bitte anmelden"), user, password);
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(ok);
        QVERIFY(masked);
        QCOMPARE(user, QStringLiteral("anna"));
        QCOMPARE(password, QStringLiteral("geheim"));
    }

    void lastSystemErrorIsShown()
    {
        ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("Systemfehler 2:")).answer(QStringLiteral("OK"));
        // Set directly before the call because other library calls may change errno. ENOENT is 2
        // on Linux, hence "Systemfehler 2:".
        errno = ENOENT;
        KLT::global::ShowLastError();
        errno = 0;
        // The only expectation is used up by now, so a question here would be reported as
        // unexpected and fail the test.
        KLT::global::ShowLastError(); // nothing to tell: no question
    }

    void assertNeverBlocksInTests()
    {
        AppContext::instance(); // installs the assertion message
        // With no flags set the assertion is only recorded and false, no break wanted, comes back;
        // a message box would stop the test here.
        KltPlatformApi::TestFlagsGuard flags(0);
        QVERIFY(!klt_logAssert("services/x", 7, QStringLiteral("m_data")));
        QCOMPARE(LogCapture::asserts().size(), 1);
    }
};
QUON_TEST(TestInteraction)
#include "tst_interaction.moc"
