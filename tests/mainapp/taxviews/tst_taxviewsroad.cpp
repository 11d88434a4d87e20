// The tax estimate views of the info column as a user reaches them from the
// program's own start-up. The single employee's sample case from the start
// center; the donations tips page picked in the navigation; the info column
// shows two sliders; the first set to 1,000 € shows the saving
// docs/taxcalc.md works out by hand, while the case's own result stays;
// entries in the training-cost and insurance lines move the result by hand.
// Then the income-surplus mode's sample case: the "Kontenplan" tab lists the
// shipped chart, and a double click on 8400 puts 8400 into the field being
// edited in the open dialog.
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/core/datenbase.h>
#include <platform/core/project.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <platform/widgets/infocenter.h>
#include <services/taxslider/accountpicker/accountview.h>
#include <services/taxslider/core/taxslider.h>
#include <services/taxslider/core/taxsliderwidget.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSortFilterProxyModel>

using namespace QuonProgramRun;

namespace {

// Looks the column up afresh on every call and passes on null while there is no main window. The
// steps below therefore test the result, or use it only after a widget has come out of it.
KLT::Infocenter* column()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->infocenter() : nullptr;
}

QString shot(const char* name)
{
    return QDir(QuonTest::executableDir()).filePath(QString::fromLatin1(name));
}

// Walks two levels, the model's top rows and the rows directly under them, and compares the number
// role, so a changed account name does not matter. A null model ends the loop at its first
// condition. The index found belongs to the model passed in and may only be used with a view on
// that same model.
QModelIndex account(QAbstractItemModel* m, int number)
{
    for (int c = 0; m && c < m->rowCount(); ++c)
        for (int a = 0; a < m->rowCount(m->index(c, 0)); ++a) {
            const QModelIndex i = m->index(a, 0, m->index(c, 0));
            if (i.data(KLT::AccountModel::AccountNumberRole).toInt() == number)
                return i;
        }
    // An invalid index has no data, so its text reads as empty and the comparison at the end of
    // the chart test fails there.
    return {};
}

} // namespace

// The roads share no state: each makes its own fixture, script and run, and its steps write into
// locals declared before them. The comparisons stand after run.run(), because a failing QCOMPARE
// returns from the function it is in, which inside a step would be just the lambda. Within the
// steps run.check collects the problems instead.
class TestTaxViewsRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Takes the result and the unsaved mark before the navigation is touched and again after the
    // slider has moved. Equal pairs show that the slider only estimates and leaves the case alone.
    void donationSliderOfTheSampleCase()
    {
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;  // no question on this road
        ProgramRun run;
        int visibleRows = -1;
        QString label, amount, first, second;
        // The start values of each pair differ on purpose (0 and 1, true and false), so steps that
        // never ran cannot pass as "unchanged". The fallbacks for a missing computation, 0 before
        // and 1 after, keep to the same rule.
        double resultBefore = 0, resultAfter = 1;
        bool changedBefore = true, changedAfter = false;
        run.thenOpenSample(1)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(w->isVisible() && !startCenterShown(), QStringLiteral("Hauptfenster statt Startcenter"));
                Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
                ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
                resultBefore = zeige && zeige->SteuerBerechnung(true) ? zeige->SteuerBerechnung(true)->ZahlungErstattungAbschlusszahlung() : 0;
                changedBefore = fall && fall->SichernNoetig();
                // The user picks the donations page of the savings tips in the navigation.
                auto* navi = qobject_cast<kxNaviView*>(w->mainNaviView());
                run.check(navi != nullptr, QStringLiteral("Navigation"));
                if (!navi)
                    return;
                // The tree is rebuilt before the lookup, so that the path is searched in the nodes
                // of the case just opened.
                navi->rebuild();
                const kxNaviNode* node = navi->tree()->findByPath(QStringLiteral("TRICKS[M]\\SA\\SPENDEN"));
                // A path that is not found gives a null node. The check then records the problem
                // and activateNode is not reached.
                run.check(node && navi->activateNode(node->id), QStringLiteral("Knoten Spartricks > Spenden"));
            })
            .then([&] {
                auto* panel = column() ? qobject_cast<KLT::TaxSliderWidget*>(column()->getWidget(KLT::InfoTaxSlider)) : nullptr;
                run.check(panel != nullptr, QStringLiteral("Steuerschieber in der Infospalte"));
                if (!panel)
                    return;
                run.check(panel->isVisible(), QStringLiteral("Steuerschieber sichtbar"));
                visibleRows = 0;
                // A row counts when both it and its slider are visible, which in Qt includes all
                // their parents being shown. The && binds before the ?:, so each row adds 1 or 0:
                // of three rows with one hidden, 2 are counted.
                for (auto* row : panel->rows())
                    visibleRows += row->isVisible() && row->slider()->isVisible() ? 1 : 0;
                // Rows are taken by their position in rows(), whether visible or not, so the list
                // must hold at least two here.
                first = panel->rows().at(0)->categoryLabel()->text();
                second = panel->rows().at(1)->categoryLabel()->text();
                KLT::TaxSlider* slider = panel->rows().at(0)->slider();
                // The slider's value is a position on its scale, not an amount in euros, hence the
                // conversion. Label and amount are read directly afterwards without running the
                // event loop, so the row must be up to date when setValue returns.
                slider->setValue(slider->positionForValue(1000));  // the user drags to +1.000 €
                label = panel->rows().at(0)->table()->outcomeLabel();
                amount = panel->rows().at(0)->table()->outcomeAmount();
                mainWindow()->grab().save(shot("steuerschieber.png"));
                panel->grab().save(shot("steuerschieber-panel.png"));
                Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
                ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
                resultAfter = zeige && zeige->SteuerBerechnung(true) ? zeige->SteuerBerechnung(true)->ZahlungErstattungAbschlusszahlung() : 1;
                changedAfter = fall && fall->SichernNoetig();
            });
        QCOMPARE(run.run(), StillRunning);
        // Problems are reported before any figure is compared, so a failure names the step that
        // went wrong and not just a value that was never filled.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(visibleRows, 2);
        QCOMPARE(first, QStringLiteral("Spenden für steuerbegünstigte Zwecke"));
        QCOMPARE(second, QStringLiteral("Parteispenden"));
        // docs/taxcalc.md: 1,000 € more donations, result -92.75 instead of -460.29.
        QCOMPARE(label, QStringLiteral("Steuerersparnis"));
        // The saving is the distance between the two results: 460.29 - 92.75 = 367.54.
        QCOMPARE(amount, QStringLiteral("367,54 €"));
        QCOMPARE(resultBefore, -460.29);
        QCOMPARE(resultAfter, resultBefore);
        // Compared with the earlier state and not with false: a sample that already asks to be
        // saved when opened is fine, as long as the slider does not change that.
        QCOMPARE(changedAfter, changedBefore);
    }

    // Entries in the further work-expense lines and the provident-expense
    // record change the case's result as docs/taxcalc.md works it out for
    // the single employee's sample case: training 500 € is work expenses
    // +500 (−275.95), care insurance 500 € is basic and counts in full
    // (−92.75), liability insurance finds the limit used up (no change).
    void furtherExpenseLinesReachTheResult()
    {
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;  // no question on this road
        ProgramRun run;
        QList<double> results;
        run.thenOpenSample(1).then([&] {
            Steuer* fall = GetSteuerPtr(ProjektIndex::activeIndex());
            ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
            run.check(fall && zeige, QStringLiteral("Fall und Steuerberechnung"));
            if (!fall || !zeige)
                return;
            // Writes the amount straight into the case's record, without a form, and computes
            // anew. Entries stay in the case, so every result includes the ones before it: 50000
            // cents (500 €) of training take -460.29 to -275.95, and the next 500 € take that to
            // -92.75.
            auto enter = [&](const char* record, const char* field, qint64 cents) {
                fall->GetDB(QString::fromLatin1(record), true)
                    ->getVar(QString::fromLatin1(field), QString(), true)
                    ->setValue(EuroType::fromCents(cents));
                TSteuer* t = zeige->SteuerBerechnung(true);
                // A missing computation still appends a value, so the position in the list keeps
                // telling which entry it belongs to.
                results.append(t ? t->ZahlungErstattungAbschlusszahlung() : 0);
            };
            enter("Wk_[M]\\Wk0001_", "Fortbildungskosten", 50000);
            enter("Vs_[M]\\Vs0001_", "Pflegeversicherung", 50000);
            enter("Vs_[M]\\Vs0001_", "Haftpflichtversicherung", 20000);
            mainWindow()->grab().save(shot("weitere-werbungskosten.png"));
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // The two entries of 500 € together arrive at the same -92.75 as the 1,000 € of donations
        // in the slider test. The repeated last value is the point of the third entry: 200 € more
        // must not move the result.
        QCOMPARE(results, (QList<double>{-275.95, -92.75, -92.75}));
    }

    // Waits until the case, the column and the account widget all exist, then does everything in
    // one step, because the index, the dialog and the open editor have to stay valid from one
    // action to the next.
    void chartOfAccountsInTheCashBasisMode()
    {
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;
        ProgramRun run;
        QStringList tabs;
        QString text, typed, stored;
        // The start center's sample case of the income-surplus mode.
        run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(512).Musterfall")); })
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) && column()
                                  && column()->getWidget(KLT::InfoAccountView); },
                      QStringLiteral("Fall im EÜR-Modus mit Kontenplan"),
                      [&] {
                          tabs = column() ? column()->tabTitles() : QStringList();
                          auto* view = column() ? qobject_cast<KLT::AccountView*>(column()->getWidget(KLT::InfoAccountView)) : nullptr;
                          // The message carries the mode, whether a case is open (1 or 0) and the
                          // tab titles, which tells apart the reasons why the chart may be absent.
                          run.check(view != nullptr, QStringLiteral("Kontenplan im Modus %1, Fall %2, Reiter %3")
                                                         .arg(KLT::Project::getCurrentModi())
                                                         .arg(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr)
                                                         .arg(tabs.join(QLatin1Char(','))));
                          if (!view)
                              return;
                          column()->showTab(KLT::InfoAccountView);
                          // Searched in the proxy, because the index is handed to the tree further
                          // down. An index of the source model would belong to a different model.
                          const QModelIndex erloese = account(view->proxy(), 8400);
                          text = erloese.data().toString();
                          // The user edits a field of a dialog ...
                          kxDlgPathDialog* dialog =
                              kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(QStringLiteral("AA[M]\\AA0001"));
                          run.check(dialog != nullptr, QStringLiteral("Dialog Persönliche Daten"));
                          if (!dialog)
                              return;
                          kxFormView* form = dialog->formView();
                          // -1 stands for "not found" and also ends the loop at the first match,
                          // since the condition asks for row < 0.
                          int row = -1;
                          for (int r = 0; r < form->rowCount() && row < 0; ++r)
                              if (form->fieldAt(r) == QLatin1String("aa1_Titel"))
                                  row = r;
                          run.check(row >= 0, QStringLiteral("Feld Titel"));
                          // The value is edited in the last column: with two columns that is
                          // column 1. The editor must be open before the double click, as the
                          // number goes into the field being edited.
                          form->setCurrentCell(row, form->columnCount() - 1);
                          form->setFocus();
                          form->editItem(form->item(row, form->columnCount() - 1));
                          // ... and double-clicks account 8400 in the chart.
                          view->tree()->scrollTo(erloese);
                          // Emitting the signal replaces the mouse, so the row's place on the
                          // screen does not matter. The editor is read next without a turn of the
                          // event loop, so the number has to arrive during this call.
                          emit view->tree()->doubleClicked(erloese);
                          // Qt's item views make their editors children of the viewport. An editor
                          // already closed may still exist there hidden, hence the visibility
                          // test. It is asked relative to the form, so it does not depend on the
                          // windows around it.
                          QLineEdit* editor = nullptr;
                          for (QLineEdit* e : form->viewport()->findChildren<QLineEdit*>())
                              if (e->isVisibleTo(form))
                                  editor = e;
                          // The substitute text cannot equal 8400, and in the failure message it
                          // says that no editor was open.
                          typed = editor ? editor->text() : QStringLiteral("<kein Eingabefeld>");
                          // The tree unfolds animated: the picture once it has
                          // stayed the same for 300 ms.
                          QImage last;
                          // Not started yet, so the first pass always stores a picture and starts
                          // the clock. Each change starts it again: with the last change at 120 ms
                          // the wait ends at about 420 ms.
                          QElapsedTimer unchanged;
                          // The wait handles events, which lets the animation go on. Its result is
                          // not used: after 30 seconds the pictures are taken as they are. The
                          // editor pointer is not touched after this point, since handled events
                          // may delete the editor.
                          QTest::qWaitFor(
                              [&] {
                                  const QImage now = view->grab().toImage();
                                  if (!unchanged.isValid() || now != last) {
                                      last = now;
                                      unchanged.start();
                                  }
                                  return unchanged.elapsed() >= 300;
                              },
                              30000);
                          mainWindow()->grab().save(shot("kontenplan.png"));
                          view->grab().save(shot("kontenplan-tab.png"));
                          // Until now the number stands in the open editor, where the pictures
                          // show it. It must be committed before the rows' texts are read, or the
                          // stored value would not contain it.
                          form->commitPendingEdit();
                          stored = form->rowTexts().value(row);
                          dialog->close();
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(tabs.contains(QStringLiteral("Kontenplan")));
        QCOMPARE(text, QStringLiteral("8400   Erlöse 19 %"));
        QCOMPARE(typed, QStringLiteral("8400"));
        // Only the end of the row's text is compared, so whatever stands before the field's name
        // is left open.
        QVERIFY2(stored.endsWith(QStringLiteral("aa1_Titel = 8400")), qPrintable(stored));
    }
};

// A class with Q_OBJECT in a .cpp file needs its moc output included in that same file, or its
// meta-object is missing at link time.
QUON_TEST(TestTaxViewsRoad)
#include "tst_taxviewsroad.moc"
