// The theme filter dialog: the count of hidden topics, selecting and
// deselecting, the at-least-one-income check, cancelling with the protocol
// flag, moving between the columns and the low-resolution layout.
#include "filterfixture.h"

#include <mainapp/filter/themefilter.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>

using namespace KltServices::Interaction;

namespace {

// Finds a topic's row by its object name, "themeRow_" plus the topic code. findChild gives null
// for a name the dialog lacks, so callers pass codes of topics that have a row.
KLT::ThemeFilterEntryView* row(KLT::ThemeFilter& d, const QString& code)
{
    return d.findChild<KLT::ThemeFilterEntryView*>(QStringLiteral("themeRow_") + code);
}

// The unnamed fixture parameter makes a caller hold a FilterFixture before the mask is written to
// the active case.
void setOnly(FilterFixture&, unsigned int mask) { themeFilterStoreMainFilter(ProjektIndex::activeIndex(), mask); }

// Counts the active case's protocol entries with action 903. It reads the whole protocol, so the
// numbers expected below rely on each test beginning with a new fixture.
int protocolCount()
{
    int n = 0;
    for (const auto& e : GetSteuerPtr(ProjektIndex::activeIndex())->protokoll().entries())
        n += e.aktion == 903 ? 1 : 0;
    return n;
}

// Gives 0xFFFDFFFF. Of the low bits 0 to 24, bit 17 is left out because no topic uses it, which
// leaves 24 bits for the 14 income and 10 other rows.
constexpr unsigned int kAllTopics = 0xFFFFFFFFu & ~0x00020000u;

} // namespace

class TestThemeFilter : public QObject
{
    Q_OBJECT
private slots:
    void countLabel_data()
    {
        QTest::addColumn<unsigned int>("mask");
        QTest::addColumn<QString>("text");
        QTest::newRow("all shown") << kAllTopics << QString();
        // Clearing one topic bit hides one row and needs the singular wording; three cleared bits
        // need the plural.
        QTest::newRow("one hidden") << (kAllTopics & ~0x100u) << "1 Thema ist ausgeblendet";
        QTest::newRow("three hidden") << (kAllTopics & ~0x100u & ~0x8u & ~0x800u) << "3 Themen sind ausgeblendet";
    }
    void countLabel()
    {
        QFETCH(unsigned int, mask);
        QFETCH(QString, text);
        FilterFixture f;
        setOnly(f, mask);
        KLT::ThemeFilter dialog(nullptr, false);
        auto* label = dialog.findChild<QLabel*>(QStringLiteral("countLabel"));
        // isHidden() asks for the explicit hidden flag. The dialog is not shown here, so
        // isVisible() would be false for the label in each data row.
        QCOMPARE(label->isHidden(), text.isEmpty());
        if (!text.isEmpty())
            QCOMPARE(label->text(), text);
        // An empty text stands for nothing hidden, and then there is nothing left to switch on;
        // with at least one hidden topic the button is enabled.
        QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("anButton"))->isEnabled(), !text.isEmpty());
        QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("ausButton"))->isEnabled());
        QCOMPARE(dialog.incomeViews().size(), 14);
        QCOMPARE(dialog.otherViews().size(), 10);
    }

    void deselectKeepsFilledRows()
    {
        FilterFixture f;
        // The amount has to be in the case before the dialog is built, as the locked switch, the
        // title's asterisk and the note are checked on the new dialog.
        f.fill(QStringLiteral("Kap_[M]\\Kap0001_"), QStringLiteral("Kapitalertraege"), DatenTyp(EuroType(100)));
        KLT::ThemeFilter dialog(nullptr, false);
        KLT::ThemeFilterEntryView* kv = row(dialog, QStringLiteral("KV"));
        QVERIFY(!kv->switchButton()->isEnabled());
        QVERIFY(kv->findChild<QLabel*>(QStringLiteral("titleLabel"))->text().contains(QStringLiteral(" *")));
        auto* note = dialog.findChild<QLabel*>(QStringLiteral("noteLabel"));
        QVERIFY(note);
        QVERIFY(note->text().contains(QStringLiteral(" enthalten Eingaben. Diese können Sie daher nicht abwählen.")));
        // With a single filled topic the note names one title, so the joining word must not
        // appear.
        QVERIFY(!note->text().contains(QStringLiteral(" oder")));
        dialog.deselectAll();
        // deselectAll() passes over KV, which holds input, while the empty EA row is switched off.
        QVERIFY(kv->switchButton()->isChecked());
        QVERIFY(!row(dialog, QStringLiteral("EA"))->switchButton()->isChecked());
        // Only filled rows left: the deselect button has nothing to do; the
        // filled income topic lets the choice be accepted.
        QVERIFY(!dialog.findChild<QPushButton*>(QStringLiteral("ausButton"))->isEnabled());
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The fixed bits 0xFE000000 plus 0x8 for KV, the one topic still selected.
        QCOMPARE(themeFilterStoredMainFilter(ProjektIndex::activeIndex()), 0xFE000008u);
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("FallThemenfilterAufgerufen"),
                                               QStringLiteral("FileProperties")));
    }

    void noIncomeKindIsRefused()
    {
        FilterFixture f;
        // Stores a known mask first, so that the comparison after the refusal shows whether
        // accept() wrote anything.
        setOnly(f, kAllTopics);
        KLT::ThemeFilter dialog(nullptr, false);
        // Switches off just the income rows; the ten other topics stay selected and do not count
        // as a kind of income.
        for (KLT::ThemeFilterEntryView* v : dialog.incomeViews())
            v->setSelected(false);
        ScriptGuard script;
        // The expected message must be scripted before accept(), which raises it during the call.
        script.expect(Kind::Message).title(QStringLiteral("Hinweis"))
            .text(QStringLiteral("Wählen Sie bitte mindestens eine Einkunftsart aus.")).answer(QStringLiteral("OK"));
        dialog.accept();
        QVERIFY(script.verify());
        // The refusal leaves the dialog unfinished, so result() still has its initial 0; neither
        // the filter nor the protocol is touched.
        QCOMPARE(dialog.result(), 0);
        QCOMPARE(themeFilterStoredMainFilter(ProjektIndex::activeIndex()), kAllTopics);
        QCOMPARE(protocolCount(), 0);
    }

    void cancelWritesTheProtocolOnlyWithTheFlag_data()
    {
        QTest::addColumn<bool>("flag");
        QTest::newRow("flag") << true;
        QTest::newRow("no flag") << false;
    }
    // The constructor's second argument decides whether reject() adds a 903 entry. The stored
    // filter stays as it was in both cases.
    void cancelWritesTheProtocolOnlyWithTheFlag()
    {
        QFETCH(bool, flag);
        FilterFixture f;
        setOnly(f, 0xFE000001u);
        KLT::ThemeFilter dialog(nullptr, flag);
        dialog.reject();
        QCOMPARE(protocolCount(), flag ? 1 : 0);
        QCOMPARE(themeFilterStoredMainFilter(ProjektIndex::activeIndex()), 0xFE000001u);
    }

    void leftAndRightMoveBetweenColumns()
    {
        FilterFixture f;
        KLT::ThemeFilter dialog(nullptr, false);
        dialog.show();
        // Keyboard focus needs an exposed window; without the wait focusWidget() could still be
        // null or belong elsewhere.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        KLT::ThemeFilterEntryView* sa17 = row(dialog, QStringLiteral("SA0017"));
        sa17->focusSwitch();
        QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
        // The filter is called directly with the switch as the watched object. True means that it
        // has consumed the key and moved the focus itself.
        QVERIFY(dialog.eventFilter(sa17->switchButton(), &left));
        QWidget* focused = QApplication::focusWidget();
        bool inIncome = false;
        // Accepts any income row as the target, so the test does not fix which row of the left
        // column gets the focus.
        for (KLT::ThemeFilterEntryView* v : dialog.incomeViews())
            inIncome = inIncome || v->switchButton() == focused;
        QVERIFY(inIncome);
        // Right in the right column takes the normal way.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        QVERIFY(!dialog.eventFilter(sa17->switchButton(), &right));
        QVERIFY(dialog.eventFilter(row(dialog, QStringLiteral("EA"))->switchButton(), &right));
    }

    void lowResolution_data()
    {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("low");
        // The two heights enclose the limit: 899 is low and 900 is already normal.
        QTest::newRow("899") << 899 << true;
        QTest::newRow("900") << 900 << false;
    }
    void lowResolution()
    {
        QFETCH(int, height);
        QFETCH(bool, low);
        FilterFixture f;
        KltServices::Desktop::Recorder desktop;
        // The screen size must be set before the dialog is constructed, because the layout is
        // checked straight afterwards without showing it.
        desktop.setScreenGeometry(QRect(0, 0, 1600, height));
        KLT::ThemeFilter dialog(nullptr, false);
        QCOMPARE(dialog.isLowResolution(), low);
        auto* content = dialog.findChild<QWidget*>(QStringLiteral("frameContent"));
        QCOMPARE(content->layout()->contentsMargins().top(), low ? 3 : 17);
        QVERIFY(dialog.height() <= height);
    }
};

QUON_TEST(TestThemeFilter)
#include "tst_themefilter.moc"
