// The help window over a help folder of the test's own: the full-text
// search, the pages followed by link, back and forward, the history, and
// how page, search and history follow the font size.
#include <platform/gui/kxhelpbrowser.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/services/desktop.h>
#include <platform/widgets/kltresources.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QToolButton>
#include <QtTest>

namespace {

// Creates missing parent folders and overwrites a page that is already there. The title goes into
// both the title element and the heading, so it also shows up in the view's plain text. A page
// that can't be opened is skipped without a word, and only a later lookup or comparison fails.
void writePage(const QString& root, const QString& relative, const QString& title, const QString& body)
{
    const QString path = root + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    // The style rule gives each page the text "font-size" in its markup, which is what the search
    // must not find. Title and body are filled in with one arg() call, so a percent sequence
    // inside the title is not replaced by the body.
    f.write(QStringLiteral("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title>"
                           "<style>h1{font-size:1.5em}</style></head><body><h1>%1</h1>%2</body></html>")
                .arg(title, body)
                .toUtf8());
}

} // namespace

// The slots run in the order they are declared and build on each other: they share one browser
// instance, its history and the pages on disk. The history test counts the page opened by the
// search test, and the font test expects the page that the history test left open. Reordering
// them, or running one alone, changes the expected counts.
class tst_HelpBrowser : public QObject
{
    Q_OBJECT

private:
    // The help folder is the subfolder "help", which leaves room beside it for a page that exists
    // but lies outside.
    QTemporaryDir m_dir;
    // Full path of that outside page. The file really exists, so when the browser refuses it the
    // reason is its place and not a missing file.
    QString m_outside;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const QString root = m_dir.filePath(QStringLiteral("help"));
        // One link for each way a link can go: to another help page, to the web, and out of the
        // help folder. From help/quonhilfe/tech the three "../" climb to quonhilfe, to help and
        // then to the temporary folder, where outside.html lies.
        writePage(root, QStringLiteral("quonhilfe/tech/elster.html"), QStringLiteral("Elektronisch übermitteln"),
                  QStringLiteral("<p>Sie brauchen ein <b>Zertifikat</b> der Finanzverwaltung.</p>"
                                 "<p><a href=\"../index.html\">Inhalt</a> <a href=\"https://example.org/elster\">Web</a> "
                                 "<a href=\"../../../outside.html\">Fremd</a></p>"));
        writePage(root, QStringLiteral("quonhilfe/index.html"), QStringLiteral("Programmhilfe"),
                  QStringLiteral("<p>Willkommen. <a href=\"tech/elster.html\">Übermitteln</a></p>"));
        // Shares "Zertifikat" with the page above, while "Bescheid" and "Monats" occur here alone;
        // the rows of find_data() depend on this spread of words.
        writePage(root, QStringLiteral("fachhilfe/einspruch.html"), QStringLiteral("Einspruch"),
                  QStringLiteral("<p>Gegen einen Bescheid legen Sie binnen eines Monats Einspruch ein; "
                                 "das Zertifikat brauchen Sie nicht.</p>"));
        // The ampersand is written as an entity, so the search finds it only if it reads the
        // page's text and not its source.
        writePage(root, QStringLiteral("fachhilfe/index.html"), QStringLiteral("Fachhilfe"),
                  QStringLiteral("<p>Übersicht &amp; Stichworte.</p>"));
        m_outside = m_dir.filePath(QStringLiteral("outside.html"));
        // It contains "Zertifikat" too, so a search that strayed out of the help folder would
        // return one hit too many.
        writePage(m_dir.path(), QStringLiteral("outside.html"), QStringLiteral("Fremd"), QStringLiteral("<p>Zertifikat</p>"));
        KLT::QuonHelp::setHelpFolder(root);
    }
    // Browser, help folder and fonts are shared by the whole process and are put back here.
    // Deleting a null pointer does nothing, so this also holds if no browser is left.
    void cleanupTestCase()
    {
        delete KLT::HelpBrowser::instance(false);
        KLT::QuonHelp::setHelpFolder(QString());
        KLT::Font::instance().setFontDelta(0);
        KLT::Font::instance().initAppFonts();
    }

    void find_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("pages");
        // The order of the hits counts, as whole lists are compared: the fachhilfe page is
        // expected first although it was written later.
        QTest::newRow("one word, two help files") << "Zertifikat"
                                                  << QStringList{"fachhilfe.xml:einspruch.html", "quonhilfe.xml:tech/elster.html"};
        QTest::newRow("letter case ignored") << "zertifikat FINANZVERWALTUNG" << QStringList{"quonhilfe.xml:tech/elster.html"};
        QTest::newRow("all words on one page") << "Bescheid Monats" << QStringList{"fachhilfe.xml:einspruch.html"};
        // Each word has a page of its own, but no page has both, so a search that joined the words
        // with "or" would return two hits.
        QTest::newRow("words on different pages") << "Bescheid Willkommen" << QStringList{};
        QTest::newRow("markup is not searched") << "font-size" << QStringList{};
        QTest::newRow("entities read as text") << "Übersicht & Stichworte" << QStringList{"fachhilfe.xml:index.html"};
        QTest::newRow("title is searched") << "Programmhilfe" << QStringList{"quonhilfe.xml:index.html"};
        // Blanks alone must give an empty result, not all pages.
        QTest::newRow("nothing asked") << "   " << QStringList{};
    }
    void find()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, pages);
        QStringList found;
        // Each hit is turned into "help file:page" to match the expected list, and its path must
        // also lead to a file on disk.
        for (const KLT::HelpHit& hit : KLT::QuonHelp::find(text)) {
            found << hit.helpFile + QLatin1Char(':') + hit.page;
            QVERIFY(QFileInfo(hit.file).isFile());
        }
        QCOMPARE(found, pages);
    }

    // Goes the user's way: text in the line, Return, then a hit chosen from the list. Both words
    // stand on the objection page alone, hence the single hit.
    void searchOpensTheChosenPage()
    {
        KLT::HelpBrowser* browser = KLT::HelpBrowser::instance(true);
        browser->show();
        kxSearchWidget* search = browser->searchWidget();
        QCOMPARE(search->objectName(), QStringLiteral("kxSearchWidget"));
        search->line()->setText(QStringLiteral("Einspruch Bescheid"));
        // The key event is delivered before keyClick() returns, so the hits can be checked right
        // away without waiting.
        QTest::keyClick(search->line(), Qt::Key_Return);
        QCOMPARE(search->hits()->count(), 1);
        QCOMPARE(search->hits()->item(0)->text(), QStringLiteral("Einspruch"));
        // The signal is emitted directly because whether one click or two activates an item
        // depends on the desktop style.
        emit search->hits()->itemActivated(search->hits()->item(0));
        QVERIFY(browser->currentFile().endsWith(QStringLiteral("/fachhilfe/einspruch.html")));
        QVERIFY(browser->view()->toPlainText().contains(QStringLiteral("binnen eines Monats")));
        QCOMPARE(browser->windowTitle(), QStringLiteral("Hilfe - Einspruch"));
    }

    void linksBackForwardAndHistory()
    {
        KLT::HelpBrowser* browser = KLT::HelpBrowser::instance(true);
        const QString elster = KLT::QuonHelp::pageFile(QStringLiteral("quonhilfe.xml"), QStringLiteral("tech/elster.html"));
        QVERIFY(!elster.isEmpty());
        QVERIFY(browser->showPage(elster));
        // A link of the page to another page of ours.
        emit browser->view()->anchorClicked(QUrl(QStringLiteral("../index.html")));
        // The relative link was resolved against the page being shown: quonhilfe/tech plus
        // "../index.html" gives quonhilfe/index.html.
        QVERIFY(browser->currentFile().endsWith(QStringLiteral("/quonhilfe/index.html")));
        // A web address goes to the desktop; a file outside the help folder nowhere.
        KltServices::Desktop::Recorder desktop;
        emit browser->view()->anchorClicked(QUrl(QStringLiteral("https://example.org/elster")));
        QCOMPARE(desktop.openedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://example.org/elster"))});
        QVERIFY(!browser->showPage(m_outside));
        // Returns to the page in tech first, since the outside link is relative and would lead to
        // another place from index.html. This also makes index.html the page that back leads to
        // further down.
        browser->view()->setSource(QUrl::fromLocalFile(elster));
        emit browser->view()->anchorClicked(QUrl(QStringLiteral("../../../outside.html")));
        QVERIFY(browser->currentFile().endsWith(QStringLiteral("/tech/elster.html")));
        // Still one address: the outside file was not handed to the desktop either.
        QCOMPARE(desktop.openedUrls().size(), 1);

        auto* back = browser->findChild<QToolButton*>(QStringLiteral("helpBack"));
        auto* forward = browser->findChild<QToolButton*>(QStringLiteral("helpForward"));
        QVERIFY(back->isEnabled());
        // Back lands on index.html at once, so the refused link left no step of its own in
        // between.
        back->click();
        QVERIFY(browser->currentFile().endsWith(QStringLiteral("/quonhilfe/index.html")));
        QVERIFY(forward->isEnabled());
        forward->click();
        QVERIFY(browser->currentFile().endsWith(QStringLiteral("/tech/elster.html")));

        // The history lists each page once, newest first, and opens one again.
        KLT::HelpHistory* history = browser->history();
        // The history is also reachable through the factory with a null argument, and the font
        // test relies on that for its relayout. The cast makes both sides the same pointer type
        // for the comparison.
        QCOMPARE(static_cast<KLT::HistoryInterface*>(history), KLT::HistoryFactory::getHistory(nullptr));
        // The pages came up as Einspruch (in the search test), Elektronisch, Programmhilfe,
        // Elektronisch, then Programmhilfe by back and Elektronisch by forward. Keeping only the
        // latest visit of each leaves three entries.
        QCOMPARE(history->count(), 3);
        QCOMPARE(history->item(0)->text(), QStringLiteral("Elektronisch übermitteln"));
        QCOMPARE(history->item(1)->text(), QStringLiteral("Programmhilfe"));
        QCOMPARE(history->item(2)->text(), QStringLiteral("Einspruch"));
        emit history->itemActivated(history->item(2));
        QVERIFY(browser->currentFile().endsWith(QStringLiteral("/fachhilfe/einspruch.html")));
        // Opening an entry from the history counts as a visit and moves it to the top, so the item
        // is fetched anew.
        QCOMPARE(history->item(0)->text(), QStringLiteral("Einspruch"));
    }

    // A larger font: the page at once on reload, the history on relayout,
    // the search only when it is shown next.
    void followsTheFontSize()
    {
        KLT::HelpBrowser* browser = KLT::HelpBrowser::instance(true);
        // A child widget gets its show event only while its window is visible, and the rebuild at
        // the end of this test waits for that event.
        browser->show();
        KLT::Font::instance().setFontDelta(0);
        KLT::Font::instance().initAppFonts();
        browser->reloadPage();
        const qreal before = browser->view()->font().pointSizeF();
        KLT::Font::instance().setFontDelta(2);
        KLT::Font::instance().initAppFonts();
        // The expected size is asked from the font class, so the test needs no fixed point size
        // for the platform it runs on.
        const qreal wanted = KLT::Font::normal(KLT::Font::Body).pointSizeF();
        // Without a real difference the comparisons below would also pass for a view that never
        // changed its font.
        QVERIFY(wanted > before);

        browser->reloadPage();
        QCOMPARE(browser->view()->font().pointSizeF(), wanted);
        // The document has a default font of its own that lays out the text, so the widget's font
        // alone would not prove that the page grew.
        QCOMPARE(browser->view()->document()->defaultFont().pointSizeF(), wanted);
        QVERIFY(browser->view()->toPlainText().contains(QStringLiteral("Einspruch")));

        KLT::HistoryFactory::getHistory(nullptr)->relayout();
        QCOMPARE(browser->history()->font().pointSizeF(), wanted);
        // Neither the reloads nor the relayout added or lost an entry.
        QCOMPARE(browser->history()->count(), 3);

        kxSearchWidget* search = browser->searchWidget();
        search->line()->setText(QStringLiteral("Zertifikat"));
        search->search();
        QCOMPARE(search->hits()->count(), 2);
        // Hidden first, so that the later show() is a real change of visibility and triggers the
        // pending rebuild.
        search->hide();
        search->rebuildAtNextShow();
        // A page that came meanwhile shows up only with the rebuild at the next show.
        writePage(KLT::QuonHelp::helpFolder(), QStringLiteral("fachhilfe/zertifikat.html"), QStringLiteral("Zertifikat"),
                  QStringLiteral("<p>Neu.</p>"));
        QVERIFY(search->isRebuildPending());
        // The new page is already on disk, yet the list keeps its two old hits while the rebuild
        // is pending.
        QCOMPARE(search->hits()->count(), 2);
        search->show();
        QVERIFY(!search->isRebuildPending());
        QCOMPARE(search->hits()->font().pointSizeF(), wanted);
        // The rebuild repeated the search for the text still in the line: two old hits plus the
        // new page.
        QCOMPARE(search->hits()->count(), 3);
    }
};

QUON_TEST(tst_HelpBrowser)
#include "tst_helpbrowser.moc"
