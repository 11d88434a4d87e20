// The tax slider panel: the rows a topic fills, the text instead of sliders,
// the dialog observer's paths, and the result table's outcome.
#include "taxslidercase.h"

#include <platform/gui/kxdialogobserver.h>
#include <services/taxslider/core/taxcategorydata.h>
#include <services/taxslider/core/taxslider.h>
#include <services/taxslider/core/taxsliderwidget.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>

// A test fills a case in the active slot first, then builds a panel or a single row on the stack
// and reads back what it shows. Only resultTable does without a case, as it hands its figures
// straight to the table.
class TestTaxSliderWidget : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and after each data row, so no row starts with
    // the amounts of the one before.
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void donationsFillTwoRows()
    {
        TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        KLT::TaxSliderWidget panel;
        panel.resize(300, 700);
        // isVisible() is true only when the parents are shown too, so without this call every
        // visibility check on a row would see false.
        panel.show();
        panel.setPath(kxPath(QStringLiteral("TRICKS[M]\\SA\\SPENDEN")));
        // The panel keeps three row widgets and hides the spare ones. Donations fill two, so the
        // third still exists but must not be visible.
        QCOMPARE(panel.rows().size(), 3);
        QVERIFY(panel.rows().at(0)->isVisible());
        QVERIFY(panel.rows().at(1)->isVisible());
        QVERIFY(!panel.rows().at(2)->isVisible());
        QCOMPARE(panel.rows().at(0)->categoryLabel()->text(), QStringLiteral("Spenden für steuerbegünstigte Zwecke"));
        QCOMPARE(panel.rows().at(1)->categoryLabel()->text(), QStringLiteral("Parteispenden"));
        QVERIFY(panel.sliderArea()->isVisible());
        QVERIFY(!panel.textArea()->isVisible());
        // "Sparen Sie los" in the first row only.
        QVERIFY(panel.rows().at(0)->hintLabel()->isVisibleTo(&panel));
        // isVisibleTo() asks whether the label would show if the given ancestor did. Measured
        // against its own row, a false can only come from the label itself being hidden.
        QVERIFY(!panel.rows().at(1)->hintLabel()->isVisibleTo(panel.rows().at(1)));
    }

    void textInsteadOfSliders_data()
    {
        // Three groups of paths end in text: topics without a slider, known or unknown; the bare
        // roots, which explain how to use the slider; and the tips for both, which point to the
        // pages that have sliders.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("paragraph");
        const QString kein = QStringLiteral("Zu diesem Thema steht kein Steuerschieber zur Verfügung");
        QTest::newRow("KV") << "TRICKS[M]\\KV" << kein;
        QTest::newRow("RE") << "TRICKS[M]\\RE\\ABC" << kein;
        QTest::newRow("SONDER") << "TIPPS[M]\\SA\\SONDER" << kein;
        QTest::newRow("unknown") << "TRICKS[M]\\XYZ" << kein;
        QTest::newRow("bare TRICKS") << "TRICKS[M]" << QStringLiteral("Nutzen Sie den Steuerschieber");
        QTest::newRow("bare TIPPS") << "TIPPS[M]" << QStringLiteral("Nutzen Sie den Steuerschieber");
        QTest::newRow("the spouse's tips") << "TIPPS[F]" << QStringLiteral("Nutzen Sie den Steuerschieber");
        QTest::newRow("tips for both: where the sliders are")
            << "TIPPS[B]" << QStringLiteral("unter „Tipps für den Ehegatten“ für die Einkünfte Ihres Ehegatten");
    }
    void textInsteadOfSliders()
    {
        QFETCH(QString, path);
        QFETCH(QString, paragraph);
        TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        KLT::TaxSliderWidget panel;
        panel.show();
        panel.setPath(kxPath(path));
        // Rows and slider area are checked separately, since a row could be hidden inside an area
        // that is still shown.
        for (auto* row : panel.rows())
            QVERIFY(!row->isVisible());
        QVERIFY(!panel.sliderArea()->isVisible());
        QVERIFY(panel.textArea()->isVisible());
        // sourceText() is the text before its macros are replaced and textLabel() holds it
        // afterwards. The paragraph is sought in the source, and a failure prints the whole text.
        QVERIFY2(panel.sourceText().contains(paragraph), qPrintable(panel.sourceText()));
        QVERIFY(panel.sourceText().contains(QStringLiteral("help:///tech/steuerschieber.html")));
        // The macros are replaced in the text shown.
        QVERIFY(!panel.textLabel()->text().contains(QStringLiteral("$SEMIBOLD_ON")));
        QVERIFY(panel.textLabel()->text().contains(QStringLiteral("Das bedeuten die Symbole...")));
    }

    // Every page the panel's text sends the user to („Tipps für Sie“) is a
    // page of the navigation by its title, on each page of the tips and
    // tricks of the form set.
    void pagesNamedInTheTextExist()
    {
        // The navigation is read from forms.json in the source tree, so this has to come before
        // the file is opened.
        QuonTest::skipWithoutSourceTree();
        TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        QFile f(QuonTest::sourceDir() + QStringLiteral("/resources/forms/forms.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList paths;
        QStringList titles;
        for (const QJsonValue& n : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("nodes")).toArray()) {
            const QString path = n.toObject().value(QStringLiteral("path")).toString();
            // Titles are gathered from all nodes but paths only from tips and tricks, because a
            // text may send the user to a page outside those two branches.
            titles << n.toObject().value(QStringLiteral("title")).toString();
            if (path.startsWith(QLatin1String("TIPPS")) || path.startsWith(QLatin1String("TRICKS")))
                paths << path;
        }
        // Unreadable JSON gives an empty document and no nodes. Without this check the loop below
        // would have no path to try.
        QVERIFY(paths.contains(QStringLiteral("TRICKS[B]")) && paths.contains(QStringLiteral("TIPPS[B]")));
        // Group 1 is the title without its German quotation marks. Excluding the closing mark
        // inside the group keeps two titles in one paragraph from being read as a single long one.
        static const QRegularExpression quoted(QStringLiteral("„([^“]+)“"));
        int named = 0;
        KLT::TaxSliderWidget panel;
        panel.show();
        for (const QString& path : qAsConst(paths)) {
            panel.setPath(kxPath(path));
            // The loop's step counts a match after its title was checked, so named is the number
            // of titles found in the navigation.
            for (auto m = quoted.globalMatch(panel.textLabel()->text()); m.hasNext(); ++named) {
                const QString page = m.next().captured(1);
                QVERIFY2(titles.contains(page), qPrintable(path + QStringLiteral(": „") + page + QStringLiteral("“")));
            }
        }
        // A text that quoted no page would pass the loop unchecked, so a minimum number of checked
        // titles is asked for.
        QVERIFY(named >= 4);
    }

    // Each of the spouse's own rows of the slider table is reached from a
    // topic below "Tipps für den Ehegatten" of the navigation, and shows
    // the spouse's category.
    void spouseRowsAreReachable()
    {
        QuonTest::skipWithoutSourceTree();
        // The rows looked for carry person 1, the spouse, so the case has to be a couple's.
        TaxSliderCase::rentnerpaar(ProjektIndex::activeIndex());
        QFile f(QuonTest::sourceDir() + QStringLiteral("/resources/forms/forms.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList topics;
        // The backslash in the prefix leaves out the bare TIPPS[F], which shows text and has no
        // rows to offer.
        for (const QJsonValue& n : QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("nodes")).toArray())
            if (n.toObject().value(QStringLiteral("path")).toString().startsWith(QLatin1String("TIPPS[F]\\")))
                topics << n.toObject().value(QStringLiteral("path")).toString();
        QStringList reached;
        KLT::TaxSliderWidget panel;
        panel.show();
        for (const QString& topic : topics) {
            panel.setPath(kxPath(topic));
            // Rows the topic does not use stay in the list but hidden, and are passed over because
            // only a visible one must have a category.
            for (auto* row : panel.rows())
                if (row->isVisible()) {
                    QVERIFY2(row->data()->currentCategory(), qPrintable(topic));
                    QCOMPARE(row->data()->currentCategory()->person, 1);
                    reached << row->data()->currentCategory()->variable;
                }
        }
        QStringList spouse;
        for (const SteuerSchieberTabellenZeile& z : steuerSchieberTabelle())
            if (z.person == 1)
                spouse << QString::fromUtf8(z.variable);
        // Sorting removes the order of navigation and table from the comparison but keeps
        // duplicates. A row reached from two topics, or from none, would still make the lists
        // differ.
        reached.sort();
        spouse.sort();
        // The fixed number notices a row lost from the table itself, which comparing the two lists
        // would miss if its topic had gone as well.
        QCOMPARE(spouse.size(), 9);
        QCOMPARE(reached, spouse);
    }

    void followsTheDialogs()
    {
        TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        KLT::TaxSliderWidget panel;
        panel.show();
        // The panel is not called directly here: it has to hear the path from the shared observer.
        // The dialog pointer may be null, as the path alone decides.
        kxDialogObserver::getDialogObserver()->announceDialog(nullptr, QStringLiteral("TRICKS[M]\\SA\\SPENDEN"));
        QVERIFY(panel.isVisible());
        QVERIFY(panel.rows().at(0)->isVisible());
        // Case-sensitive: "Tipps" is no tips page.
        kxDialogObserver::getDialogObserver()->announceDialog(nullptr, QStringLiteral("Tipps[M]\\SA\\SPENDEN"));
        QVERIFY(!panel.isVisible());
        // The panel hidden by the previous path must keep listening, or it could not come back for
        // this one.
        kxDialogObserver::getDialogObserver()->announceDialog(nullptr, QStringLiteral("TIPPS[M]"));
        QVERIFY(panel.isVisible());
    }

    void clearCategoriesLeavesTheAreas()
    {
        TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        KLT::TaxSliderWidget panel;
        panel.show();
        // A topic with sliders is set first so that there are categories to clear. Afterwards the
        // empty slider area stays, and the panel does not switch to the text.
        panel.setPath(kxPath(QStringLiteral("TRICKS[M]\\HND")));
        panel.clearCategories();
        for (auto* row : panel.rows()) {
            QVERIFY(!row->isVisible());
            QVERIFY(!row->hasCategory());
        }
        QVERIFY(panel.sliderArea()->isVisible());
        QVERIFY(!panel.textArea()->isVisible());
    }

    // A change that counts for nothing says why in the row.
    void hintShownInTheRow()
    {
        Steuer* fall = TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        // 700000 cents are 7,000 €. The 20 % credit of §35a(3) EStG reaches its cap of 1,200 € at
        // 6,000 €, so a further change has no effect and the row has to say so.
        TaxSliderCase::setze(fall, QStringLiteral("Hh_[M]\\Hh0001_\\Handwerkerleistungen"), EuroType::fromCents(700000));
        KLT::TaxCategorySliderWidget row(nullptr, true);
        row.show();
        row.setCategory(QStringLiteral("Par35a.AufwendungenHandwerkerSumme"), BESITZER_STPFL);
        const QString hint = QStringLiteral("Aktueller Betrag liegt über dem Schwellwert.\nEine Änderung hätte keine Auswirkungen.");
        QCOMPARE(row.currentHint(), hint);
        // The label is found by its object name, so renaming it in the widget breaks this lookup.
        auto* label = row.findChild<QLabel*>(QStringLiteral("taxHintLabel"));
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), hint);
    }

    void resultTable_data()
    {
        QTest::addColumn<double>("change");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("saving");
        // The sign picks the label and is then dropped from the amount: -120 reads as additional
        // tax of 120,00 €. Zero counts as a saving.
        QTest::newRow("+120") << 120.0 << "Steuerersparnis" << "120,00 €" << true;
        QTest::newRow("-120") << -120.0 << "Zusätzliche Steuer" << "120,00 €" << false;
        QTest::newRow("0") << 0.0 << "Steuerersparnis" << "0,00 €" << true;
    }
    void resultTable()
    {
        QFETCH(double, change);
        QFETCH(QString, label);
        QFETCH(QString, amount);
        QFETCH(bool, saving);
        SteuerSchieberKategorie k(QStringLiteral("X"), 2, QStringLiteral("X"), QStringLiteral("d"), 0);
        SteuerSchieberKategorie r(QStringLiteral("Z"), 2, QStringLiteral("Z"), QString(), 0);
        // The three figures agree with each other as a calculation would leave them: for -120 the
        // new value is 380, for +120 it is 620.
        r.aktuell = 500;
        r.neu = 500 + change;
        r.aenderung = change;
        KLT::TaxTable table;
        table.setCategory(&k, &r);
        QCOMPARE(table.outcomeLabel(), label);
        QCOMPARE(table.outcomeAmount(), amount);
        QCOMPARE(table.isSaving(), saving);
        QVERIFY(table.heightForWidth(250) > 0);
    }

    // The whole row: a donation of 1,000 € more saves what docs/taxcalc.md
    // works out by hand.
    void donationSaving()
    {
        TaxSliderCase::ledigeArbeitnehmerin(ProjektIndex::activeIndex());
        KLT::TaxSliderWidget panel;
        panel.resize(320, 700);
        panel.show();
        panel.setPath(kxPath(QStringLiteral("TRICKS[M]\\SA\\SPENDEN")));
        KLT::TaxCategorySliderWidget* row = panel.rows().first();
        // The slider counts in positions, not euros, so 1000 is converted first. The table is read
        // right after without running the event loop, so the calculation has to finish within
        // setValue().
        row->slider()->setValue(row->slider()->positionForValue(1000));
        QCOMPARE(row->table()->outcomeLabel(), QStringLiteral("Steuerersparnis"));
        QCOMPARE(row->table()->outcomeAmount(), QStringLiteral("367,54 €"));
        QImage shot(panel.size(), QImage::Format_ARGB32);
        // Rendering runs the paint code of the panel and its children with a real result in the
        // table.
        panel.render(&shot);
        QVERIFY(!shot.isNull());
    }
};

// The class with its Q_OBJECT stands in a .cpp file, so the moc output is included below, or its
// slots would have no meta-object.
QUON_TEST(TestTaxSliderWidget)
#include "tst_taxsliderwidget.moc"
