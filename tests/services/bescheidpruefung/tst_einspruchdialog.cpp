// The objection letter's dialogs: bracket placeholders, the paragraph editor
// and the objection dialog with its paragraph list.
#include <platform/core/optionsglobal.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/accordion.h>
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/button.h>
#include <platform/widgets/kltresources.h>
#include <platform/widgets/radiotoggle.h>
#include <services/bescheidpruefung/objectionletter/bescheideinspruchplatzhalter.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchtextdialog.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

using namespace KLT;
namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Keeps the order of the list, so comparing the texts also checks the order in which the marks
// were found.
QStringList marked(const QList<QTextEdit::ExtraSelection>& marks)
{
    QStringList texts;
    for (const QTextEdit::ExtraSelection& m : marks)
        texts << m.cursor.selectedText();
    return texts;
}

// The title repeats the key, so tests can follow a paragraph by its key alone.
EinspruchTextblock block(const QString& key, int type, const QString& text = QString())
{
    EinspruchTextblock b;
    b.key = key;
    b.title = key;
    b.type = type;
    b.text = text;
    return b;
}

// Letterhead (fixed), subject, two points, closing.
QVector<EinspruchTextblock> letter(int lastPointType = EinspruchTextblock::Grund)
{
    // The positions matter to the tests: 0 letterhead, 1 subject, 2 point A, 3 point B, 4 closing.
    // If the last point is of another type, such as NeuerGrund, B has no text and counts as still
    // open.
    return {block(QString(), EinspruchTextblock::Fest, QStringLiteral("Kopf")),
            block(QStringLiteral("Begin"), EinspruchTextblock::Standard, QStringLiteral("Betreff")),
            block(QStringLiteral("A"), EinspruchTextblock::Grund, QStringLiteral("Grund A")),
            block(QStringLiteral("B"), lastPointType, lastPointType == EinspruchTextblock::Grund ? QStringLiteral("Grund B") : QString()),
            block(QStringLiteral("End"), EinspruchTextblock::Standard, QStringLiteral("Gruß"))};
}

QStringList keys(const QVector<EinspruchTextblock>& blocks)
{
    QStringList out;
    for (const EinspruchTextblock& b : blocks)
        out << b.key;
    return out;
}

} // namespace

// Covers the bracket functions on plain documents and strings first, then the same marks inside
// the live editor, where they have to follow each change of the text.
class BescheidEinspruchPlatzhalterTest : public QObject
{
    Q_OBJECT
private slots:
    void marks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("marks");
        QTest::newRow("one") << "Bitte [Datum] eintragen" << -1 << QStringList{"[Datum]"};
        // A pair inside another gets its own mark, listed after the one that encloses it.
        QTest::newRow("nested, outer first") << "[a [b] c]" << -1 << QStringList{"[a [b] c]", "[b]"};
        QTest::newRow("empty pair") << "x [] y" << -1 << QStringList{"[]"};
        // The end is exclusive. In "ab [cd]" the closing bracket stands at 6, so a range ending at
        // 6 misses it and the pair gets no mark; ending at 7 includes it.
        QTest::newRow("closing bracket at the end bound") << "ab [cd]" << 6 << QStringList{};
        QTest::newRow("closing bracket before the end bound") << "ab [cd]" << 7 << QStringList{"[cd]"};
        // The first bracket never finds its partner because each later closing one belongs to an
        // inner pair. Only that bracket is skipped, and the search goes on behind it.
        QTest::newRow("unmatched [ skipped") << "[offen [Datum] und [Ort]" << -1 << QStringList{"[Datum]", "[Ort]"};
        QTest::newRow("none") << "ohne Klammern ]" << -1 << QStringList{};
    }
    void marks()
    {
        QFETCH(QString, text);
        QFETCH(int, end);
        QFETCH(QStringList, marks);
        QTextDocument doc;
        doc.setPlainText(text);
        // characterCount() also counts the final paragraph separator, so this bound lies one past
        // the visible text and includes a bracket in the last place.
        const int to = end < 0 ? doc.characterCount() : end;
        const QList<QTextEdit::ExtraSelection> found = markPlaceholders(&doc, 0, to, {});
        QCOMPARE(marked(found), marks);
        for (const QTextEdit::ExtraSelection& m : found)
            QCOMPARE(m.format.foreground().color(), Palette::color(QStringLiteral("COLOR_TEXT_BLUE")));
    }

    void givenMarksComeFirst()
    {
        QTextDocument doc;
        doc.setPlainText(QStringLiteral("[a] [b]"));
        // The first call covers only "[a]". The second starts at 3 and gets those marks passed in;
        // its result holds them first and then its own, so marks of several ranges can be gathered
        // call by call.
        const QList<QTextEdit::ExtraSelection> first = markPlaceholders(&doc, 0, 3, {});
        QCOMPARE(marked(markPlaceholders(&doc, 3, doc.characterCount(), first)), (QStringList{"[a]", "[b]"}));
    }

    void closingBracketInText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("close");
        QTest::newRow("simple") << "x[ab]" << 1 << 4;
        // Inner pairs are counted: from 0 the match in "[a[b]c]" is 6, not the first closing
        // bracket at 4. Without a match the result is -1.
        QTest::newRow("nested") << "[a[b]c]" << 0 << 6;
        QTest::newRow("none") << "[ab" << 0 << -1;
    }
    void closingBracketInText()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, close);
        QCOMPARE(findClosingBracket(text, index), close);
    }

    void colors_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("colored");
        // The color stays a $COLOR(...) expression in the result; this function does not turn it
        // into a value.
        const QString open = QStringLiteral("<font color=\"$COLOR(COLOR_TEXT_BLUE)\">[");
        QTest::newRow("one") << "am [Datum]." << QStringLiteral("am ") + open + "Datum]</font>.";
        // Each pair gets its own font tag, so the tags nest just as the brackets do.
        QTest::newRow("nested inner inside outer") << "[a [b] c]" << open + "a " + open + "b]</font> c]</font>";
        QTest::newRow("unmatched [ skipped") << "[x [y]" << QStringLiteral("[x ") + open + "y]</font>";
        QTest::newRow("none") << "nichts" << "nichts";
    }
    void colors()
    {
        QFETCH(QString, text);
        QFETCH(QString, colored);
        QCOMPARE(colorPlaceholders(text), colored);
    }

    void deletedPlaceholderLosesItsMark_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<QStringList>("kept");
        // "Am [Datum] in [Ort]"
        QTest::newRow("whole placeholder deleted") << 3 << 10 << QStringList{"[Ort]"};
        // In "Am [Datum] in [Ort]" the first placeholder covers 3 to 10. Deleting 4 to 9 removes
        // the word but leaves "[]", which is still a pair and keeps its mark.
        QTest::newRow("inner text deleted keeps the pair") << 4 << 9 << QStringList{"[]", "[Ort]"};
    }
    void deletedPlaceholderLosesItsMark()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QStringList, kept);
        kltBescheidEinspruchTextDialog editor;
        editor.setText(QStringLiteral("Am [Datum] in [Ort]"));
        QCOMPARE(marked(editor.editor()->extraSelections()), (QStringList{"[Datum]", "[Ort]"}));
        QTextCursor c(editor.editor()->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        // No event loop runs between this and the check, so the marks must be renewed as part of
        // the change. A leftover mark would shrink to an empty selection and appear in the list as
        // an empty text.
        c.removeSelectedText();
        QCOMPARE(marked(editor.editor()->extraSelections()), kept);
    }
};

class BescheidEinspruchEditorTest : public QObject
{
    Q_OBJECT
private slots:
    // Sends the standard paths to the test locations, so the window geometry these tests store
    // does not mix with that of a real user.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void caretAtTheEnd()
    {
        kltBescheidEinspruchTextDialog editor;
        editor.setText(QStringLiteral("<p>Erster Satz.</p>"));
        // The last caret position is one less than characterCount(), which includes the final
        // paragraph separator.
        QCOMPARE(editor.editor()->textCursor().position(), editor.editor()->document()->characterCount() - 1);
        editor.setTitle(QString());
        // isHidden() works although the dialog is not shown; isVisible() would be false for every
        // child here.
        QVERIFY(editor.titleLabel()->isHidden());
        editor.setTitle(QStringLiteral("Kirchensteuer"));
        QCOMPARE(editor.titleLabel()->text(), QStringLiteral("<b>Kirchensteuer</b>"));
    }

    void insertReplacesTheSelection()
    {
        kltBescheidEinspruchTextDialog editor;
        editor.setTemplates({{QStringLiteral("Rechnung"), QStringLiteral("Die Rechnung vom [Datum]\nliegt bei.")}});
        editor.setText(QStringLiteral("Hier ALT Ende"));
        QTextCursor c = editor.editor()->textCursor();
        // In "Hier ALT Ende" the positions 5 to 8 select "ALT" without the blanks around it, so
        // both blanks must still be there after the insertion.
        c.setPosition(5);
        c.setPosition(8, QTextCursor::KeepAnchor);
        editor.editor()->setTextCursor(c);
        QCOMPARE(editor.templates()->count(), 1);
        auto* header = qobject_cast<kltBescheidEinspruchTextDialogTemplateHeader*>(editor.templates()->parts().first()->header());
        QVERIFY(header);
        // The button sits in the header of the accordion part, so a prepared text can be inserted
        // without opening the part first.
        header->insertButton()->click();
        QCOMPARE(editor.editor()->toPlainText(), QStringLiteral("Hier Die Rechnung vom [Datum]\nliegt bei. Ende"));
        // The inserted text brings its own placeholder, which is marked at once like typed text.
        QCOMPARE(marked(editor.editor()->extraSelections()), QStringList{"[Datum]"});
        // The prepared text's own label shows line breaks and the blue placeholder.
        auto* label = qobject_cast<QLabel*>(editor.templates()->parts().first()->content());
        QVERIFY(label->text().contains(QStringLiteral("<br>")));
        QVERIFY(label->text().contains(QStringLiteral("[Datum]</font>")));
    }

    void boldFollowsTheCaret_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<bool>("wordBold");
        // In "Wort" caret 2 lies inside the word and the whole word turns bold. Caret 4 is at its
        // end: the word stays plain and only text typed from there on is bold.
        QTest::newRow("inside a word bolds it") << 2 << true;
        QTest::newRow("at its end only what follows") << 4 << false;
    }
    void boldFollowsTheCaret()
    {
        QFETCH(int, caret);
        QFETCH(bool, wordBold);
        kltBescheidEinspruchTextDialog editor;
        editor.setText(QStringLiteral("Wort und mehr"));
        QTextCursor c = editor.editor()->textCursor();
        c.setPosition(caret);
        editor.editor()->setTextCursor(c);
        editor.show();
        // Key presses need an active window to reach the editor and its shortcuts, so this is the
        // one editor test that shows the dialog.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        // Ctrl+F switches bold.
        QTest::keyClick(editor.editor(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(editor.boldButton()->isChecked());
        QTextCursor probe(editor.editor()->document());
        probe.setPosition(2);
        // charFormat() describes the character before the position, so position 2 looks at the
        // second letter of the word.
        QCOMPARE(probe.charFormat().fontWeight() >= QFont::Bold, wordBold);
        QTest::keyClicks(editor.editor(), QStringLiteral("X"));
        // The typed X stands just before caret + 1. It is bold in both rows, whether or not the
        // word around it was changed.
        probe.setPosition(caret + 1);
        QCOMPARE(probe.charFormat().fontWeight() >= QFont::Bold, true);
        // Moving into plain text switches the button off again.
        probe.setPosition(10);
        editor.editor()->setTextCursor(probe);
        QVERIFY(!editor.boldButton()->isChecked());
    }

    void cutAndCopyNeedASelection()
    {
        kltBescheidEinspruchTextDialog editor;
        editor.setText(QStringLiteral("Text"));
        QVERIFY(!editor.cutButton()->isEnabled());
        QVERIFY(!editor.copyButton()->isEnabled());
        QTextCursor c = editor.editor()->textCursor();
        // The caret is at the end after setText(), so moving to 0 while keeping the anchor selects
        // the whole text.
        c.setPosition(0, QTextCursor::KeepAnchor);
        editor.editor()->setTextCursor(c);
        QVERIFY(editor.cutButton()->isEnabled());
        QVERIFY(editor.copyButton()->isEnabled());
        // The paste button follows the clipboard and not the selection; it changes with the
        // clipboard content while the editor stays open.
        QApplication::clipboard()->clear();
        QVERIFY(!editor.pasteButton()->isEnabled());
        QApplication::clipboard()->setText(QStringLiteral("x"));
        QVERIFY(editor.pasteButton()->isEnabled());
    }

    void geometryIsKeptWidthIs1000()
    {
        // Empties the stored geometry first, since it is kept persistently and an earlier run
        // could otherwise set the starting position.
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), kltBescheidEinspruchTextDialog::geometryKey(),
                                          QStringLiteral("WindowGeometry"));
        {
            kltBescheidEinspruchTextDialog editor;
            QCOMPARE(editor.width(), 1000);
            editor.move(40, 30);
            // Nothing closes the editor, so its geometry has to be stored by the time it is
            // destroyed at the end of this block.
            editor.resize(700, 400);
        }
        QVERIFY(!kxOptionsGlobal::getOptionData(kltBescheidEinspruchTextDialog::geometryKey(), QStringLiteral("WindowGeometry"))
                     .toQString()
                     .isEmpty());
        kltBescheidEinspruchTextDialog again;
        // The position comes back, but the 700 does not: the width starts at 1000 each time.
        QCOMPARE(again.pos(), QPoint(40, 30));
        QCOMPARE(again.width(), 1000);
    }
};

// Works on the five-paragraph letter and drives the dialog through its buttons, keys and items.
// Results are read from getTextblocks() and often from the item list too, because the two have to
// stay in step.
class BescheidEinspruchDialogTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void acceptFollowsOpenParagraphs_data()
    {
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("enabledBefore");
        QTest::addColumn<bool>("enabledAfter");
        // With the toggle on, one open paragraph is enough to block accepting. Giving it a text or
        // deleting it both release the button.
        QTest::newRow("toggle on, then edited") << true << "edit" << false << true;
        QTest::newRow("toggle on, then deleted") << true << "delete" << false << true;
        // With the toggle off the button is enabled although the paragraph is still open.
        QTest::newRow("toggle off") << false << "none" << true << true;
    }
    void acceptFollowsOpenParagraphs()
    {
        QFETCH(bool, toggle);
        QFETCH(QString, action);
        QFETCH(bool, enabledBefore);
        QFETCH(bool, enabledAfter);
        kltBescheidEinspruchDialog dialog;
        dialog.setDialogMode(1);
        dialog.setTextblocks(letter(EinspruchTextblock::NeuerGrund));
        dialog.setChecked(toggle);
        QCOMPARE(dialog.uebernehmenButton()->isEnabled(), enabledBefore);
        kltBescheidEinspruchItem* open = dialog.liste()->firstOpenItem();
        QVERIFY(open);
        QVERIFY(open->label()->text().contains(QStringLiteral("Noch keine Begründung erfasst.")));
        // The guard has to exist and know the expected dialog before the click, because the click
        // opens it and returns only after it has been answered.
        Interaction::ScriptGuard script;
        if (action == QLatin1String("edit")) {
            // The text is set while the editor is open. The returned code becomes the dialog's
            // result, and only on acceptance is the text meant to be taken over.
            script.expect(Kind::Dialog).title(QStringLiteral("Begründungen")).onDialog([](QDialog* d) {
                auto* editor = qobject_cast<kltBescheidEinspruchTextDialog*>(d);
                if (editor)
                    editor->setText(QStringLiteral("Am [Datum] gezahlt."));
                return int(QDialog::Accepted);
            });
            open->click();
            // Once it has a text, the paragraph changes from open to an ordinary reason, and this
            // is what enables the button.
            QCOMPARE(open->type(), int(EinspruchTextblock::Grund));
            QVERIFY(open->label()->text().contains(QStringLiteral("[Datum]")));
            QVERIFY(!open->label()->text().contains(QStringLiteral("Noch keine")));
            QCOMPARE(dialog.getTextblocks().at(3).type, int(EinspruchTextblock::Grund));
        } else if (action == QLatin1String("delete")) {
            script.expect(Kind::Message).title(QStringLiteral("Absatz löschen?"))
                .text(QStringLiteral("Wollen Sie den Absatz wirklich löschen?")).answer(QStringLiteral("Ja"));
            open->deleteButton()->click();
            // After the deletion only the dialog is asked, since the item behind the pointer may
            // be gone.
            QCOMPARE(keys(dialog.getTextblocks()), (QStringList{"", "Begin", "A", "End"}));
        }
        // Fails if an expected dialog did not appear. In the row without an action nothing was
        // expected.
        QVERIFY(script.verify());
        QCOMPARE(dialog.uebernehmenButton()->isEnabled(), enabledAfter);
    }

    void deleteOnlyOnYes_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("left");
        QTest::newRow("Ja deletes") << "Ja" << 4;
        QTest::newRow("Nein keeps") << "Nein" << 5;
        // An empty answer stands for closing the question without choosing, which must count as a
        // no.
        QTest::newRow("closing keeps") << "" << 5;
    }
    void deleteOnlyOnYes()
    {
        QFETCH(QString, answer);
        QFETCH(int, left);
        kltBescheidEinspruchDialog dialog;
        dialog.setTextblocks(letter());
        Interaction::ScriptGuard script;
        // The expectation is held by reference because its answer is added afterwards, depending
        // on the row.
        auto& ask = script.expect(Kind::Message).text(QStringLiteral("Wollen Sie den Absatz wirklich löschen?"));
        if (answer.isEmpty())
            ask.cancel();
        else
            ask.answer(answer);
        dialog.liste()->items().at(2)->deleteButton()->click();
        QVERIFY(script.verify());
        // The text blocks and the visible items are separate views of the letter, so a deletion
        // has to reach both.
        QCOMPARE(dialog.getTextblocks().size(), left);
        QCOMPARE(dialog.liste()->items().size(), left);
    }

    void moveButtonsBesideFixedParagraphs()
    {
        kltBescheidEinspruchDialog dialog;
        dialog.setTextblocks(letter());
        const auto& items = dialog.liste()->items();
        // A is the first point, and above it stands the subject, which keeps its place. For B the
        // closing below sets the same limit, so reasons can only change places among themselves.
        QVERIFY(!items.at(2)->upButton()->isEnabled());
        QVERIFY(items.at(2)->downButton()->isEnabled());
        QVERIFY(items.at(3)->upButton()->isEnabled());
        QVERIFY(!items.at(3)->downButton()->isEnabled());
        QVERIFY(items.at(0)->deleteButton()->isHidden());
        // The letterhead is fixed: its item is disabled and offers no deletion.
        QVERIFY(!items.at(0)->isEnabled());
        QSignalSpy changed(dialog.liste(), &kltBescheidEinspruch::itemsChanged);
        items.at(3)->upButton()->click();
        QCOMPARE(keys(dialog.getTextblocks()), (QStringList{"", "Begin", "B", "A", "End"}));
        QCOMPARE(dialog.liste()->items().at(2)->key(), QStringLiteral("B"));
        // One move gives one signal, although two paragraphs have changed places.
        QCOMPARE(changed.count(), 1);
        // Ctrl+Up on the first reason paragraph does nothing.
        QTest::keyClick(dialog.liste()->items().at(2), Qt::Key_Up, Qt::ControlModifier);
        QCOMPARE(keys(dialog.getTextblocks()), (QStringList{"", "Begin", "B", "A", "End"}));
        // The shortcut does what the button does: B moves below A and the first order is back.
        QTest::keyClick(dialog.liste()->items().at(2), Qt::Key_Down, Qt::ControlModifier);
        QCOMPARE(keys(dialog.getTextblocks()), (QStringList{"", "Begin", "A", "B", "End"}));
    }

    void addItemGoesBeforeTheLast_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("at");
        // With five paragraphs the new one goes to 4 and the closing moves to 5. An empty list has
        // no last paragraph to stay behind, so the new one goes to 0.
        QTest::newRow("letter") << 5 << 4;
        QTest::newRow("empty list") << 0 << 0;
    }
    void addItemGoesBeforeTheLast()
    {
        QFETCH(int, count);
        QFETCH(int, at);
        kltBescheidEinspruchDialog dialog;
        dialog.setTextblocks(letter().mid(0, count));
        dialog.liste()->addItem();
        QCOMPARE(dialog.getTextblocks().size(), count + 1);
        QCOMPARE(dialog.getTextblocks().at(at).type, int(EinspruchTextblock::NeuerGrund));
        QCOMPARE(dialog.liste()->items().at(at)->type(), int(EinspruchTextblock::NeuerGrund));
        // The letter has no open paragraph of its own, so the first open one must be the added
        // one.
        QCOMPARE(dialog.liste()->firstOpenItem(), dialog.liste()->items().at(at));
        // The add button is there but out of reach in both modes.
        dialog.setDialogMode(1);
        QVERIFY(dialog.addButton()->isHidden());
    }

    void senderChoice_data()
    {
        QTest::addColumn<int>("senders");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("signalCount");
        // With a single sender there is nothing to choose: no selection opens and no signal is
        // sent.
        QTest::newRow("one sender does nothing") << 1 << "" << 0 << "Kopf 0" << 0;
        QTest::newRow("second chosen") << 2 << "Gatte" << 1 << "Kopf 1" << 1;
        // The dash stands for closing the selection. Letterhead and id stay as they were, yet one
        // change signal is still sent.
        QTest::newRow("closed keeps letterhead and id") << 2 << "-" << 0 << "Kopf 0" << 1;
    }
    void senderChoice()
    {
        QFETCH(int, senders);
        QFETCH(QString, choice);
        QFETCH(int, id);
        QFETCH(QString, text);
        QFETCH(int, signalCount);
        EinspruchTextblock kopf = block(QString(), EinspruchTextblock::Absenderwahl, QStringLiteral("Kopf 0"));
        for (int i = 0; i < senders; ++i) {
            EinspruchAbsender a;
            a.setName(i == 0 ? QStringLiteral("Erika") : QStringLiteral("Gatte"));
            a.setBriefkopf(QStringLiteral("Kopf %1").arg(i));
            // Each sender brings a complete letterhead and is stored under its number, which is
            // the id checked below.
            kopf.absender.insert(i, a);
        }
        kltBescheidEinspruchDialog dialog;
        dialog.setTextblocks({kopf});
        kltBescheidEinspruchItem* item = dialog.liste()->items().first();
        // A letterhead with a choice of sender offers the contact button in place of the edit
        // button, as its text comes from the chosen sender.
        QVERIFY(!item->contactButton()->isHidden());
        QVERIFY(item->editButton()->isHidden());
        QSignalSpy changed(dialog.liste(), &kltBescheidEinspruch::itemsChanged);
        Interaction::ScriptGuard script;
        // No expectation is set for the row with one sender, so a click must not open a selection
        // there.
        if (choice == QLatin1String("-"))
            script.expect(Kind::Selection).title(QStringLiteral("Absender auswählen")).cancel();
        else if (!choice.isEmpty())
            script.expect(Kind::Selection).title(QStringLiteral("Absender auswählen")).answer(choice);
        item->click();
        QVERIFY(script.verify());
        QCOMPARE(dialog.getTextblocks().first().absenderId, id);
        QCOMPARE(dialog.getTextblocks().first().text, text);
        QCOMPARE(changed.count(), signalCount);
    }

    void secondSetTextblocksReplacesAll()
    {
        kltBescheidEinspruchDialog dialog;
        dialog.setTextblocks(letter());
        // A QPointer turns null when its object is destroyed. No event loop runs before the check,
        // so the old items must be deleted during the second call and not later.
        QPointer<kltBescheidEinspruchItem> old = dialog.liste()->items().first();
        dialog.setTextblocks({block(QStringLiteral("X"), EinspruchTextblock::Grund, QStringLiteral("x"))});
        QCOMPARE(dialog.liste()->items().size(), 1);
        QVERIFY(old.isNull());
        QCOMPARE(keys(dialog.getTextblocks()), QStringList{"X"});
    }

    void modes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("title");
        QTest::newRow("view") << 0 << "Ihr Einspruch";
        QTest::newRow("edit") << 1 << "Einspruch";
    }
    void modes()
    {
        QFETCH(int, mode);
        QFETCH(QString, title);
        kltBescheidEinspruchDialog dialog;
        dialog.setDialogMode(mode);
        QCOMPARE(dialog.windowTitle(), title);
        // The two buttons exclude each other: mode 0 only offers closing, mode 1 only accepting.
        // The width does not depend on the mode.
        QCOMPARE(dialog.uebernehmenButton()->isHidden(), mode == 0);
        QCOMPARE(dialog.schliessenButton()->isHidden(), mode != 0);
        QCOMPARE(dialog.width(), 1000);
    }
};

QUON_TEST(BescheidEinspruchPlatzhalterTest)
QUON_TEST(BescheidEinspruchEditorTest)
QUON_TEST(BescheidEinspruchDialogTest)
#include "tst_einspruchdialog.moc"
