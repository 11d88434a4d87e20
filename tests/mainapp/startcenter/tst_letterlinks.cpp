// The links of the assessment check's info column to the model letters:
// "mbrbrowser:///20001" shows letter 20001 in the sample-letter browser;
// the sibling edition's "openpatternletter" link passes the allowed slots
// and opens the browser; a link without a letter number opens nothing.
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <mainapp/window/startup.h>
#include <platform/core/projektindex.h>
#include <platform/services/interactiontest.h>
#include <services/musterbriefe/patternletter.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>

namespace Interaction = KltServices::Interaction;

// Each test hands a link to kxLinkAction and lets a script answer the dialogs that follow. The
// dialogs run within doLinkAction(), so the expectations have to stand before the call, and the
// captured values can be checked straight after it.
class TestLetterLinks : public QObject
{
    Q_OBJECT
private slots:
    // The second link names no letter, so the browser has to report 0 as its current letter.
    void letterLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<int>("letter");
        QTest::newRow("model letter 20001") << "mbrbrowser:///20001" << 20001;
        QTest::newRow("the browser by its special action") << "slot:///main/specialAction(QString=openpatternletter)" << 0;
    }
    void letterLinks()
    {
        QFETCH(QString, link);
        QFETCH(int, letter);
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // Neither expected value is -1, so a dialog that never came or had another type cannot
        // pass for letter 0.
        int shown = -1;
        QString text;
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::Dialog).title(QStringLiteral("Musterschreiben")).onDialog([&](QDialog* d) {
            if (auto* browser = qobject_cast<KLT::PatternLetterDialog*>(d)) {
                shown = browser->currentLetter();
                text = browser->view()->toPlainText();
            }
            return int(QDialog::Rejected);
        });
        // Done tells that the link was handled; that the browser was left with Rejected does not
        // change it.
        QCOMPARE(kxLinkAction::getSingleInstanz()->doLinkAction(link), kxLinkAction::Result::Done);
        QVERIFY(script.verify());
        QCOMPARE(shown, letter);
        // The wording belongs to letter 20001, so the row without a letter skips it.
        if (letter == 20001)
            QVERIFY2(text.contains(QStringLiteral("um die Einspruchsfrist zu wahren")), qPrintable(text));
    }

    // The browser's "Finanzamt..." asks for the office's address of the
    // open case, and the letter shown then carries it in its address block.
    void officeAddressEnteredInTheBrowserReachesTheLetter()
    {
        QuonFixture fixture;
        // The hooks are registered before the new case is created and released again once the
        // dialogs are through.
        QuonStartup::registerProgramHooks();
        // The address is kept in the open case, so there has to be one before the browser asks for
        // it.
        kx_neuesProjekt(ProjektIndex::activeIndex());
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        QString before, after;
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::Dialog).title(QStringLiteral("Musterschreiben")).onDialog([&](QDialog* d) {
            auto* browser = qobject_cast<KLT::PatternLetterDialog*>(d);
            auto* office = d->findChild<QPushButton*>(QStringLiteral("musterbrief-finanzamt"));
            // A missing or disabled button leaves the address dialog unopened, and script.verify()
            // then reports the second expectation as open.
            if (!browser || !office || !office->isEnabled())
                return int(QDialog::Rejected);
            before = browser->view()->toPlainText();
            // The click opens the address dialog and comes back when that is closed. The second
            // expectation is thus answered while this answer is still running, and the text read
            // next already holds the address.
            office->click();
            after = browser->view()->toPlainText();
            return int(QDialog::Rejected);
        });
        script.expect(Interaction::Kind::Dialog).title(QStringLiteral("Anschrift des Finanzamts")).onDialog([](QDialog* d) {
            // Object name of the input field and the text for it; the texts are UTF-8 because of
            // the "ß".
            const QList<QPair<const char*, const char*>> felder = {
                {"name", "Finanzamt Bonn-Innenstadt"}, {"strasse", "Welschnonnenstraße 15"}, {"plz", "53111"}, {"ort", "Bonn"}};
            for (const auto& f : felder)
                if (auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(f.first)))
                    edit->setText(QString::fromUtf8(f.second));
            // Accepted, unlike in the browser: the entries are to be taken over into the case.
            return int(QDialog::Accepted);
        });
        QCOMPARE(kxLinkAction::getSingleInstanz()->doLinkAction(QStringLiteral("mbrbrowser:///20001")),
                 kxLinkAction::Result::Done);
        QVERIFY(script.verify());
        QuonStartup::releaseProgramHooks();
        QVERIFY2(!before.contains(QStringLiteral("Welschnonnenstraße 15")), qPrintable(before));
        // simplified() turns line breaks and runs of blanks into single blanks, so the lines
        // "Welschnonnenstraße 15" and "53111 Bonn" can be compared as one text.
        const QString address = after.simplified();
        QVERIFY2(address.contains(QStringLiteral("An das Finanzamt Bonn-Innenstadt Welschnonnenstraße 15 53111 Bonn")),
                 qPrintable(after));
    }

    void linkWithoutLetterNumber()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // Nothing is expected here, since "../x" holds no letter number and must not lead to a
        // dialog.
        Interaction::ScriptGuard script;
        QCOMPARE(kxLinkAction::getSingleInstanz()->doLinkAction(QStringLiteral("mbrbrowser:///../x")),
                 kxLinkAction::Result::Unknown);
        QVERIFY(script.verify());
    }
};

QUON_TEST(TestLetterLinks)
#include "tst_letterlinks.moc"
