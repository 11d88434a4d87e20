// The income-tax computation as a user reaches it, from the program's own
// start-up: the single employee's sample case from the start center,
// "Ansicht → Steuerberechnung" from the menu, the result docs/taxcalc.md
// works out by hand with the result text above the steps (refund or back
// payment, the next year's prepayments on a fixed day), then a raised gross
// wage and the result moved by the hand-computed amount.
#include <mainapp/backstage/kxfilebutton.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/gui/viewers.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTextBrowser>

using namespace QuonProgramRun;

namespace {


QString row(FormularApp* form, const QString& field)
{
    if (!form)
        return QStringLiteral("<kein Formular>");
    return valueOfRow(form->getFormView()->rowTexts(), field);
}

QString resultText(FormularApp* form)
{
    auto* text = form ? form->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
    return text && text->isVisible() ? text->toPlainText() : QStringLiteral("<kein Ergebnistext>");
}

} // namespace

class TestComputationEndToEnd : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }
    void cleanup() { DateHelper::resetClock(); }

    void sampleCaseResultAndWageRaise()
    {
        QuonFixture fixture;
        DateHelper::setToday(QDate(2019, 3, 2));
        KltServices::Interaction::ScriptGuard script;  // no question on this road
        ProgramRun run;
        QString ergebnis, text, ergebnisNachher, textNachher, formulare;
        run.thenOpenSample(1)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(w->isVisible() && !startCenterShown(), QStringLiteral("Hauptfenster statt Startcenter"));
                run.check(chooseMenuEntry(w, QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                          QStringLiteral("Ansicht > Steuerberechnung im Menü"));
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                FormularApp* form = shownForm(w);
                ergebnis = row(form, QStringLiteral("ZahlungErstattungAbschlusszahlung"));
                text = resultText(form);
                run.check(w->grab().save(fixture.dir.filePath(QStringLiteral("steuerberechnung.png"))), QStringLiteral("Bild der Ansicht"));
                // The user raises the gross wage by 1,000 € in the wage-tax certificate's form.
                w->showAnlage(2003);
                FormularApp* lohn = shownForm(w);
                kxFormView* view = lohn ? lohn->getFormView() : nullptr;
                int zeile = -1;
                for (int r = 0; view && r < view->rowCount() && zeile < 0; ++r)
                    if (view->fieldAt(r) == QLatin1String("Bruttoarbeitslohn"))
                        zeile = r;
                run.check(zeile >= 0, QStringLiteral("Feld Bruttoarbeitslohn im Formular 2003"));
                if (zeile < 0)
                    return;
                run.check(view->setFieldText(zeile, QStringLiteral("39.400,00")),
                          QStringLiteral("Bruttoarbeitslohn eingegeben: ") + view->message());
                run.check(chooseMenuEntry(w, QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                          QStringLiteral("Steuerberechnung erneut"));
            })
            .then([&] {
                FormularApp* form = shownForm(mainWindow());
                ergebnisNachher = row(form, QStringLiteral("ZahlungErstattungAbschlusszahlung"));
                textNachher = resultText(form);
                // Another form shows no result text.
                mainWindow()->showAnlage(2001);
                formulare = resultText(shownForm(mainWindow()));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // docs/taxcalc.md, "Worked by hand: the single employee's sample case".
        QCOMPARE(ergebnis, QStringLiteral("-651,51"));
        QVERIFY2(text.contains(QStringLiteral("Nachzahlung 651,51 €")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("6.326,00 €")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Steuervorauszahlungen für 2019")), qPrintable(text));
        for (const char* datum : {"zum 10.03.2019", "zum 10.06.2019", "zum 10.09.2019", "zum 10.12.2019"})
            QVERIFY2(text.contains(QString::fromLatin1(datum)), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("142,25 €")), 4);
        QCOMPARE(text.count(QStringLiteral("12,80 €")), 4);
        QCOMPARE(text.count(QStringLiteral("7,82 €")), 4);
        QCOMPARE(text.count(QStringLiteral("162,87 €")), 4);
        // 1,000 € more wages: 375.56 € more to pay.
        QCOMPARE(ergebnisNachher, QStringLiteral("-1027,07"));
        QVERIFY2(textNachher.contains(QStringLiteral("Nachzahlung 1.027,07 €")), qPrintable(textNachher));
        QCOMPARE(formulare, QStringLiteral("<kein Ergebnistext>"));
    }
};

QUON_TEST(TestComputationEndToEnd)
#include "tst_computationendtoend.moc"
