// The parts of the computation's page, from the program's own start-up: the
// single employee's sample case from the start center, then every child of
// the navigation's "Steuerberechnung" clicked as the user clicks it. Each
// opens the computation's page scrolled to its own part, whose heading is
// the node's title and is the one marked; the node stays chosen. The
// toolbar's "Steuerberechnung" opens the page at its top, nothing marked.
// A picture of each part at 1024x768.
#include <mainapp/commands/viewcommandids.h>
#include <platform/core/datehelper.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextTable>
#include <QTreeWidget>

using namespace QuonProgramRun;

namespace {

QString shot(const QString& name)
{
    return QDir(QuonTest::executableDir()).filePath(name);
}

kxNaviView* navigation(kxQvkMainWindow* w)
{
    return w ? qobject_cast<kxNaviView*>(w->mainNaviView()) : nullptr;
}

QTextBrowser* resultBrowser()
{
    FormularApp* form = shownForm(mainWindow());
    auto* text = form ? form->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
    return text && text->isVisible() ? text : nullptr;
}

// Whether the text at the cursor is marked: its table cell's or its
// block's background.
bool marked(const QTextCursor& at)
{
    if (QTextTable* table = at.currentTable())
        if (table->cellAt(at).format().background().style() != Qt::NoBrush)
            return true;
    return at.blockFormat().background().style() != Qt::NoBrush;
}

// The headings on the page that are marked, each as the user reads it.
QStringList markedHeadings(QTextBrowser* text)
{
    QStringList out;
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        QTextCursor c(b);
        if (marked(c) && !b.text().trimmed().isEmpty())
            out << b.text().remove(QChar(0x00AD)).trimmed();
    }
    return out;
}

// The marked heading of that title (a table's column may read the same):
// wholly within the page's visible part.
bool headingVisible(QTextBrowser* text, const QString& title)
{
    for (QTextBlock b = text->document()->begin(); b.isValid(); b = b.next()) {
        if (b.text().remove(QChar(0x00AD)).trimmed() != title || !marked(QTextCursor(b)))
            continue;
        const QRect r = text->cursorRect(QTextCursor(b));
        return text->viewport()->rect().contains(r);
    }
    return false;
}

struct Part {
    QString path, title;
};

} // namespace

class TestComputationPartsRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }
    void cleanup() { DateHelper::resetClock(); }

    void everyChildOpensItsOwnPart_data()
    {
        QTest::addColumn<int>("sample");
        // The single employee and the married couple.
        QTest::newRow("ledig") << 1;
        QTest::newRow("verheiratet") << 2;
    }
    void everyChildOpensItsOwnPart()
    {
        QFETCH(int, sample);
        QuonFixture fixture;
        DateHelper::setToday(QDate(2019, 3, 2));
        KltServices::Interaction::ScriptGuard script;  // no question on this road
        ProgramRun run;
        QList<Part> parts;
        // What each click showed: the marked headings, whether the part's
        // heading was in view, the scroll position, the chosen node.
        QMap<QString, QStringList> markedOf;
        QMap<QString, bool> visibleOf;
        QMap<QString, int> scrollOf;
        QMap<QString, QString> chosenOf;
        QStringList topMarked;
        int topScroll = -1;
        QString topChosen;
        bool viaToolbar = false;
        run.thenOpenSample(sample).thenWhen(
            [] { return mainWindow() && navigation(mainWindow()) && !startCenterShown(); }, QStringLiteral("Musterfall"),
            [&] {
                mainWindow()->window()->resize(1024, 768);
                kxNaviView* navi = navigation(mainWindow());
                const QList<kxNaviNode>& nodes = navi->tree()->nodes();
                int top = -1;
                for (int i = 0; i < nodes.size(); ++i)
                    if (nodes.at(i).path == QLatin1String("STEUER[M]"))
                        top = i;
                run.check(top >= 0, QStringLiteral("Knoten Steuerberechnung"));
                for (const kxNaviNode& n : nodes)
                    if (top >= 0 && n.parent == top && n.visible)
                        parts << Part{n.path, n.title};
                run.check(parts.size() >= 3, QStringLiteral("Unterknoten der Steuerberechnung"));
            });
        // Each child, clicked in the navigation's tree as the user clicks it.
        for (int i = 0; i < 8; ++i) {
            run.then([&, i] {
                   if (i >= parts.size())
                       return;
                   kxNaviView* navi = navigation(mainWindow());
                   const kxNaviNode* node = navi->tree()->findByPath(parts.at(i).path);
                   QTreeWidgetItem* item = nullptr;
                   for (QTreeWidgetItemIterator it(navi->treeWidget()); *it && node; ++it)
                       if ((*it)->data(0, Qt::UserRole).toInt() == node->id)
                           item = *it;
                   run.check(item != nullptr, parts.at(i).path);
                   if (!item)
                       return;
                   // Scrolled into view first, as the user scrolls the tree.
                   QTreeWidget* tree = navi->treeWidget();
                   tree->scrollToItem(item);
                   QCoreApplication::processEvents();
                   for (int guard = 0; guard < 400 && !tree->viewport()->rect().contains(tree->visualItemRect(item)); ++guard) {
                       const int step = tree->visualItemRect(item).top() < 0 ? -1 : 1;
                       const int before = tree->verticalScrollBar()->value();
                       tree->verticalScrollBar()->setValue(before + step * std::max(1, tree->verticalScrollBar()->singleStep()));
                       QCoreApplication::processEvents();
                       if (tree->verticalScrollBar()->value() == before)
                           break;
                   }
                   const QRect r = tree->visualItemRect(item);
                   run.check(navi->treeWidget()->viewport()->rect().contains(r.center()), parts.at(i).path + QStringLiteral(" sichtbar"));
                   QTest::mouseClick(navi->treeWidget()->viewport(), Qt::LeftButton, {}, r.center());
               })
                .thenWhen(
                    [&, i] {
                        QTextBrowser* text = i < parts.size() ? resultBrowser() : nullptr;
                        return i >= parts.size() || (text && headingVisible(text, parts.at(i).title));
                    },
                    QStringLiteral("Abschnitt %1").arg(i),
                    [&, i] {
                        if (i >= parts.size())
                            return;
                        QTextBrowser* text = resultBrowser();
                        const QString path = parts.at(i).path;
                        markedOf.insert(path, markedHeadings(text));
                        visibleOf.insert(path, headingVisible(text, parts.at(i).title));
                        scrollOf.insert(path, text->verticalScrollBar()->value());
                        QTreeWidgetItem* current = navigation(mainWindow())->treeWidget()->currentItem();
                        chosenOf.insert(path, current ? current->text(0) : QString());
                        mainWindow()->window()->grab().save(
                            shot(QStringLiteral("steuerberechnung-%1-%2.png").arg(sample).arg(path.section(QLatin1Char('\\'), -1))));
                    });
        }
        // The toolbar's "Steuerberechnung" (the menu's where the window has no toolbar).
        run.then([&] {
               kxToolBar* bar = mainWindow()->getToolbar(1, 0);
               QAction* action = bar ? bar->getAction(viewcmd::Computation) : nullptr;
               viaToolbar = action && action->isVisible() && action->isEnabled();
               if (viaToolbar)
                   action->trigger();
               else
                   run.check(chooseMenuEntry(mainWindow(), QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                             QStringLiteral("Ansicht > Steuerberechnung"));
           })
            .thenWhen([] { return resultBrowser() && resultBrowser()->verticalScrollBar()->value() == 0; },
                      QStringLiteral("Steuerberechnung oben"), [&] {
                          topMarked = markedHeadings(resultBrowser());
                          topScroll = resultBrowser()->verticalScrollBar()->value();
                          QTreeWidgetItem* current = navigation(mainWindow())->treeWidget()->currentItem();
                          topChosen = current ? current->text(0) : QString();
                          mainWindow()->window()->grab().save(shot(QStringLiteral("steuerberechnung-%1-oben.png").arg(sample)));
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // Every child of the real navigation, each with its own part.
        QStringList titles;
        for (const Part& p : parts)
            titles << p.title;
        QCOMPARE(titles, (QStringList{QStringLiteral("Berechnung im Detail"), QStringLiteral("Erstattung oder Nachzahlung"),
                                      QStringLiteral("Einkommensteuer"), QStringLiteral("Solidaritätszuschlag und Kirchensteuer"),
                                      QStringLiteral("Vorauszahlungen"), QStringLiteral("Vorauszahlungen, Einkommensteuer"),
                                      QStringLiteral("Vorauszahlungen, Zuschläge")}));
        for (const Part& p : parts) {
            QCOMPARE(markedOf.value(p.path), QStringList{p.title});
            QVERIFY2(visibleOf.value(p.path), qPrintable(p.path));
            QCOMPARE(chosenOf.value(p.path), p.title);
            // Every part lies below the result at the page's top.
            QVERIFY2(scrollOf.value(p.path) > 0, qPrintable(p.path));
        }
        QCOMPARE(topScroll, 0);
        QCOMPARE(topChosen, QStringLiteral("Steuerberechnung"));
        QVERIFY2(topMarked.isEmpty(), qPrintable(topMarked.join(QLatin1Char('|'))));
        Q_UNUSED(viaToolbar);
    }

    // The trader of docs/taxcalc.md ("the trade-tax credit") typed from
    // start-up on the business page: the computation's details name the
    // three amounts and take the least, the trade tax paid; without the
    // trade tax they say it was assumed.
    void tradeTaxCreditOnTheDetails()
    {
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;  // no question on this road
        ProgramRun run;
        QString mitSteuer, ohneSteuer, zweiBetriebe;
        bool seiteDa = false;
        const auto details = [] {
            QTextBrowser* text = resultBrowser();
            return text ? text->toPlainText().remove(QChar(0x00AD)) : QString();
        };
        // neu: a new entry of a repeated record made first with the page's
        // "… hinzufügen" (the business page repeats).
        const auto tippe = [&run](int form, const QList<QPair<QString, QString>>& felder, bool neu = false) {
            FormularApp* app = openForm(mainWindow(), form);
            run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite %1").arg(form));
            if (!app || app->formPages().isEmpty())
                return;
            if (neu) {
                run.check(app->addButton()->isVisible() && app->addButton()->text() == QStringLiteral("Betrieb hinzufügen"),
                          QStringLiteral("%1: Knopf %2").arg(form).arg(app->addButton()->text()));
                QTest::keyClick(app->addButton(), Qt::Key_Space);
            }
            if (focusedField().isEmpty())
                app->focusField();
            for (const auto& [field, text] : felder) {
                run.check(tabTo(field), QStringLiteral("%1: %2").arg(form).arg(field));
                if (text.isEmpty()) {  // the entry removed, as the user deletes it
                    if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
                        line->selectAll();
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                } else {
                    type(text);
                }
                const QString message = app->formPages().first()->controlMessage(field);
                run.check(message.isEmpty(), field + QStringLiteral(": ") + message);
            }
        };
        newCaseFromStartCenter(run)
            .thenWhen([] { return mainWindow() && navigation(mainWindow()) && !startCenterShown(); }, QStringLiteral("neuer Fall"),
                      [&] {
                          mainWindow()->activateWindow();
                          run.check(QTest::qWaitForWindowActive(mainWindow()), QStringLiteral("Hauptfenster aktiv"));
                          const kxNaviNode* node = navigation(mainWindow())->tree()->findByPath(QStringLiteral("GE[M]\\G0001"));
                          seiteDa = node && node->formNr == 2027;
                          tippe(2001, {{QStringLiteral("aa1_Vorname"), QStringLiteral("Gerd")},
                                       {QStringLiteral("aa1_Name"), QStringLiteral("Handel")},
                                       {QStringLiteral("aa1_PLZ"), QStringLiteral("50667")},
                                       {QStringLiteral("aa1_Ort"), QStringLiteral("Koeln")}});
                          tippe(2027, {{QStringLiteral("Gewinn"), QStringLiteral("60000")},
                                       {QStringLiteral("Messbetrag"), QStringLiteral("1242,50")},
                                       {QStringLiteral("Gewerbesteuer"), QStringLiteral("3106,25")}},
                                true);
                          run.check(chooseMenuEntry(mainWindow(), QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                                    QStringLiteral("Ansicht > Steuerberechnung"));
                      })
            .thenWhen([&] { return details().contains(QStringLiteral("Gewerbesteuer-Messbetrag")); }, QStringLiteral("Details"),
                      [&] {
                          mitSteuer = details();
                          mainWindow()->window()->resize(1024, 768);
                          if (QTextBrowser* text = resultBrowser())
                              text->scrollToAnchor(QStringLiteral("Y501"));
                          QCoreApplication::processEvents();
                          mainWindow()->window()->grab().save(shot(QStringLiteral("steuerberechnung-gewerbesteuer.png")));
                          // The trade tax taken out again: assumed, and said.
                          tippe(2027, {{QStringLiteral("Gewerbesteuer"), QString()}});
                          run.check(chooseMenuEntry(mainWindow(), QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                                    QStringLiteral("Ansicht > Steuerberechnung erneut"));
                      })
            .thenWhen([&] { return details().contains(QStringLiteral("angenommen")); }, QStringLiteral("Details ohne Gewerbesteuer"),
                      [&] {
                          ohneSteuer = details();
                          // The page's end, where the missing trade tax is named.
                          if (QTextBrowser* text = resultBrowser())
                              text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum());
                          QCoreApplication::processEvents();
                          mainWindow()->window()->grab().save(shot(QStringLiteral("steuerberechnung-ohne-gewerbesteuer.png")));
                          // A second business with its trade tax beside the first without.
                          tippe(2027, {{QStringLiteral("Gewinn"), QStringLiteral("40000")},
                                       {QStringLiteral("Messbetrag"), QStringLiteral("542,50")},
                                       {QStringLiteral("Gewerbesteuer"), QStringLiteral("2441,25")}},
                                true);
                          run.check(chooseMenuEntry(mainWindow(), QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                                    QStringLiteral("Ansicht > Steuerberechnung mit zwei Betrieben"));
                      })
            .thenWhen([&] { return details().contains(QStringLiteral("Betrieb 2: Gewerbesteuer-Messbetrag")); },
                      QStringLiteral("Details mit zwei Betrieben"), [&] { zweiBetriebe = details(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(seiteDa);
        // docs/taxcalc.md: 3.8 × 1,242.50 = 4,721.50; trade tax 3,106.25;
        // Ermäßigungshöchstbetrag 16,563; the least 3,106.25; income tax 13,456.75.
        // A line of the details: its label and then its amount.
        const auto zeile = [](const QString& text, const char* label, const char* betrag) {
            const QRegularExpression re(QRegularExpression::escape(QString::fromUtf8(label)) + QStringLiteral("\\s+")
                                        + QRegularExpression::escape(QString::fromUtf8(betrag)));
            return text.contains(re);
        };
        const struct {
            const char* label;
            const char* betrag;
        } mit[] = {{"Gewerbesteuer-Messbetrag", "1.242,50 €"},
                   {"3,8-facher Messbetrag (§ 35 Abs. 1 Satz 1 EStG)", "4.721,50 €"},
                   {"tatsächlich zu zahlende Gewerbesteuer (§ 35 Abs. 1 Satz 5 EStG)", "3.106,25 €"},
                   {"Ermäßigungshöchstbetrag (§ 35 Abs. 1 Satz 2 EStG)", "16.563,00 €"},
                   {"der kleinste Betrag", "3.106,25 €"},
                   {"= festzusetzende Einkommensteuer", "13.456,75 €"}},
          ohne[] = {{"tatsächlich zu zahlende Gewerbesteuer (nicht angegeben, angenommen)", "4.721,50 €"},
                    {"der kleinste Betrag", "4.721,50 €"},
                    {"= festzusetzende Einkommensteuer", "11.841,50 €"}};
        for (const auto& z : mit)
            QVERIFY2(zeile(mitSteuer, z.label, z.betrag), qPrintable(QString::fromUtf8(z.label) + QStringLiteral("\n") + mitSteuer));
        QVERIFY2(!mitSteuer.contains(QStringLiteral("angenommen")), qPrintable(mitSteuer));
        for (const auto& z : ohne)
            QVERIFY2(zeile(ohneSteuer, z.label, z.betrag), qPrintable(QString::fromUtf8(z.label) + QStringLiteral("\n") + ohneSteuer));
        QVERIFY2(ohneSteuer.contains(QStringLiteral("ein Hebesatz von 380 % oder mehr")), qPrintable(ohneSteuer));
        // The part "Nicht berücksichtigt" at the end of the page: with the
        // trade tax nothing is left aside; without it the missing line is
        // named, without a value, with its reason.
        const auto offen = [](const QString& text) {
            return text.mid(text.lastIndexOf(QStringLiteral("Nicht berücksichtigt")));
        };
        QVERIFY2(offen(mitSteuer).contains(QStringLiteral("Alle Angaben des Falls sind in die Berechnung eingegangen.")),
                 qPrintable(offen(mitSteuer)));
        QVERIFY2(offen(ohneSteuer).contains(QStringLiteral("Gewerbebetrieb – Tatsächlich zu zahlende Gewerbesteuer – Nicht angegeben: "
                                                           "die Steuerermäßigung für Einkünfte aus Gewerbebetrieb (§ 35 EStG)")),
                 qPrintable(offen(ohneSteuer)));
        QVERIFY2(offen(ohneSteuer).contains(QStringLiteral("Hebesatz der Gemeinde")), qPrintable(offen(ohneSteuer)));
        // docs/taxcalc.md (a trader with two businesses): the first business
        // without its trade tax takes 4,721.50, the second its 2,061.50;
        // income tax 33,363 − 6,783 = 26,580. Only the first business's
        // trade tax is named, as that business's.
        const struct {
            const char* label;
            const char* betrag;
        } zwei[] = {{"anrechenbar: der kleinere Betrag", "4.721,50 €"},
                    {"anrechenbar: der kleinere Betrag", "2.061,50 €"},
                    {"Summe der anrechenbaren Beträge der Betriebe", "6.783,00 €"},
                    {"der kleinste Betrag", "6.783,00 €"},
                    {"= festzusetzende Einkommensteuer", "26.580,00 €"}};
        for (const auto& z : zwei)
            QVERIFY2(zeile(zweiBetriebe, z.label, z.betrag), qPrintable(QString::fromUtf8(z.label) + QStringLiteral("\n") + zweiBetriebe));
        QVERIFY2(offen(zweiBetriebe).contains(QStringLiteral("Gewerbebetrieb – Betrieb 1 – Tatsächlich zu zahlende Gewerbesteuer – "
                                                             "Nicht angegeben")),
                 qPrintable(offen(zweiBetriebe)));
        QVERIFY2(!offen(zweiBetriebe).contains(QStringLiteral("Betrieb 2 – Tatsächlich")), qPrintable(offen(zweiBetriebe)));
        QVERIFY2(zweiBetriebe.contains(QStringLiteral("Die tatsächlich zu zahlende Gewerbesteuer (Betrieb 1) ist nicht angegeben")),
                 qPrintable(zweiBetriebe));
    }
};

QUON_TEST(TestComputationPartsRoad)
#include "tst_computationpartsroad.moc"
