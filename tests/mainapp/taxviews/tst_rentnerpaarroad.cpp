// The retired couple in Bonn, from the program's own start-up: a new case
// typed with the keyboard as a user copies the pension letters (the year's
// pension, the adjustment amount, the pension's health and care
// contributions), her let flat and his interest. The computation gives the
// figures docs/taxcalc.md works out by hand ("Worked by hand: the retired
// couple in Bonn"), its details stand on the computation's page, and four
// rows of the tax slider (one of them the wife's, from "Tipps für den
// Ehegatten") moved through the real panel give the savings worked out
// there. Pictures of the details at 1280x800 and 1024x768.
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <platform/widgets/infocenter.h>
#include <services/taxslider/core/taxslider.h>
#include <services/taxslider/core/taxsliderwidget.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>
#include <QScrollBar>
#include <QTextBrowser>

using namespace QuonProgramRun;

namespace {

QString shot(const char* name)
{
    return QDir(QuonTest::executableDir()).filePath(QString::fromLatin1(name));
}

struct Seite {
    int form = 0;
    bool neu = false;
    QList<QPair<QString, QString>> felder;
};

// "2014+:Einnahmen=7200;..." : the form, "+" for a repeated record's first
// one made with the form's button, then the fields and what is typed.
Seite seite(const QString& zeile)
{
    Seite s;
    const QString kopf = zeile.section(QLatin1Char(':'), 0, 0);
    s.neu = kopf.endsWith(QLatin1Char('+'));
    s.form = QString(kopf).remove(QLatin1Char('+')).toInt();
    for (const QString& paar : zeile.section(QLatin1Char(':'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
        s.felder << qMakePair(paar.section(QLatin1Char('='), 0, 0), paar.section(QLatin1Char('='), 1));
    return s;
}

// Each page through its fields with the keyboard; every entry is taken
// without a message.
void tippe(ProgramRun& run, kxQvkMainWindow* w, const QStringList& zeilen)
{
    for (const QString& z : zeilen) {
        const Seite s = seite(z);
        FormularApp* app = openForm(w, s.form);
        run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite %1").arg(s.form));
        if (!app || app->formPages().isEmpty())
            continue;
        if (s.neu)
            QTest::keyClick(app->addButton(), Qt::Key_Space);
        if (focusedField().isEmpty())
            app->focusField();
        for (const auto& [field, text] : s.felder) {
            run.check(tabTo(field), QStringLiteral("%1: %2").arg(s.form).arg(field));
            type(text);
            const QString message = app->formPages().first()->controlMessage(field);
            run.check(message.isEmpty(), field + QStringLiteral(": ") + message);
        }
    }
}

KLT::TaxSliderWidget* panel()
{
    kxQvkMainWindow* w = mainWindow();
    KLT::Infocenter* column = w ? w->infocenter() : nullptr;
    return column ? qobject_cast<KLT::TaxSliderWidget*>(column->getWidget(KLT::InfoTaxSlider)) : nullptr;
}

} // namespace

class TestRentnerpaarRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void retiredCoupleTypedComputedAndMoved()
    {
        QuonFixture fixture;
        KltServices::Interaction::ScriptGuard script;
        // Bonn's postcode region reaches into two states: the state is asked at once.
        script.expect(KltServices::Interaction::Kind::Input)
            .title(QStringLiteral("Bundesland zur Postleitzahl"))
            .text(QStringLiteral("53111"))
            .answerValue(QStringLiteral("Nordrhein-Westfalen"));
        ProgramRun run;
        QMap<QString, qint64> figures;
        QStringList leftAside;
        QString details;
        bool detailsVisible = false;
        QMap<QString, QString> savings;  // topic -> the row's outcome as the panel shows it
        QStringList rowNames;
        run.then([&] {
               auto* button = startCenter() ? startCenter()->findChild<QAbstractButton*>(QStringLiteral("Neu")) : nullptr;
               run.check(button != nullptr, QStringLiteral("Startcenter-Knopf Neu"));
               if (button)
                   QTest::keyClick(button, Qt::Key_Space);
           })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                w->activateWindow();
                run.check(QTest::qWaitForWindowActive(w), QStringLiteral("Hauptfenster aktiv"));
                tippe(run, w,
                      {QStringLiteral("2001:aa1_Vorname=Heinz;aa1_Name=Kraemer;aa1_Geburtsdatum=12.03.1949;"
                                      "aa1_Strasse=Poppelsdorfer Allee;aa1_Hausnummer=10;aa1_PLZ=53111;aa1_Ort=Bonn;"
                                      "aa1_Familienstand=verheiratet"),
                       QStringLiteral("2002:aa6_Vorname=Ingrid;aa6_Name=Kraemer;aa6_Geburtsdatum=20.06.1951"),
                       QStringLiteral("2023+:Rentenbetrag=19800;Rentenbeginn=2014;Rentenanpassungsbetrag=1644;"
                                      "Krankenversicherung=1650;Pflegeversicherung=525"),
                       QStringLiteral("2024+:Rentenbetrag=9600;Rentenbeginn=2016;Rentenanpassungsbetrag=240;"
                                      "Krankenversicherung=800;Pflegeversicherung=255"),
                       QStringLiteral("2014+:Einnahmen=7200;Werbungskosten=1850;AfA=3200"),
                       QStringLiteral("2018+:Institut=Sparkasse;Kapitalertraege=1400")});
                ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
                TSteuer* t = zeige ? zeige->SteuerBerechnung(true) : nullptr;
                run.check(t != nullptr, QStringLiteral("Steuerberechnung"));
                if (t) {
                    for (const char* name : {"SummeDerEinkuenfte", "Par24a.Altersentlastungsbetrag",
                                             "Sonderausgaben.Summe", "ZuVersteuerndesEinkommen",
                                             "FestzusetzendeEinkommensteuer", "Solidaritaetszuschlag", "Kirchensteuer",
                                             "ZahlungErstattungAbschlusszahlung"})
                        figures.insert(QString::fromLatin1(name), t->euro(QString::fromLatin1(name)).cents());
                    leftAside = t->nichtBeruecksichtigt();
                }
                run.check(chooseMenuEntry(w, QStringLiteral("&Ansicht"), QStringLiteral("&Steuerberechnung")),
                          QStringLiteral("Ansicht > Steuerberechnung im Menü"));
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                FormularApp* form = shownForm(w);
                auto* text = form ? form->findChild<QTextBrowser*>(QStringLiteral("steuerergebnis")) : nullptr;
                detailsVisible = text && text->isVisible();
                // As the user reads it: without the soft hyphens of the cells.
                details = text ? text->toPlainText().remove(QChar(0x00AD)) : QString();
                for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                    w->resize(size);
                    QCoreApplication::processEvents();
                    const QString name = QStringLiteral("rentnerpaar-details-%1x%2").arg(size.width()).arg(size.height());
                    w->grab().save(shot(qPrintable(name + QStringLiteral(".png"))));
                    if (text) {  // and further down the details
                        text->verticalScrollBar()->setValue(text->verticalScrollBar()->maximum() / 2);
                        QCoreApplication::processEvents();
                        w->grab().save(shot(qPrintable(name + QStringLiteral("-mitte.png"))));
                        text->verticalScrollBar()->setValue(0);
                    }
                }
            });
        // Four rows of the slider (the last one the spouse's), each through
        // the navigation's tips and the info column's panel, the user
        // dragging to the amount.
        const struct {
            const char* topic;
            double change;
        } moves[] = {{"TRICKS[M]\\RE\\WK_RE", 1000},
                 {"TRICKS[M]\\SA\\VORSORGE", 1000},
                 {"TRICKS[M]\\HND", 289},
                 {"TIPPS[F]\\AN\\EA", 1540}};
        for (const auto& m : moves) {
            run.then([&run, m] {
                   auto* navi = qobject_cast<kxNaviView*>(mainWindow()->mainNaviView());
                   run.check(navi != nullptr, QStringLiteral("Navigation"));
                   if (!navi)
                       return;
                   navi->rebuild();
                   const kxNaviNode* node = navi->tree()->findByPath(QString::fromLatin1(m.topic));
                   run.check(node && navi->activateNode(node->id), QString::fromLatin1(m.topic));
               })
                .then([&, m] {
                    KLT::TaxSliderWidget* p = panel();
                    run.check(p && p->isVisible() && p->rows().at(0)->slider()->isVisible(),
                              QStringLiteral("Steuerschieber zu %1").arg(QString::fromLatin1(m.topic)));
                    if (!p)
                        return;
                    KLT::TaxSlider* slider = p->rows().at(0)->slider();
                    slider->setValue(slider->positionForValue(m.change));
                    rowNames << p->rows().at(0)->categoryLabel()->text();
                    savings.insert(QString::fromLatin1(m.topic),
                                   p->rows().at(0)->table()->outcomeLabel() + QLatin1Char(' ')
                                       + p->rows().at(0)->table()->outcomeAmount());
                    if (QByteArray(m.topic).endsWith("HND"))
                        mainWindow()->grab().save(shot("rentnerpaar-steuerschieber.png"));
                });
        }
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // docs/taxcalc.md, "Worked by hand: the retired couple in Bonn".
        QCOMPARE(figures.value(QStringLiteral("SummeDerEinkuenfte")), qint64(2291528));
        QCOMPARE(figures.value(QStringLiteral("Par24a.Altersentlastungsbetrag")), qint64(48200));
        QCOMPARE(figures.value(QStringLiteral("Sonderausgaben.Summe")), qint64(330200));
        QCOMPARE(figures.value(QStringLiteral("ZuVersteuerndesEinkommen")), qint64(1913100));
        QCOMPARE(figures.value(QStringLiteral("FestzusetzendeEinkommensteuer")), qint64(16400));
        QCOMPARE(figures.value(QStringLiteral("Solidaritaetszuschlag")), qint64(0));
        QCOMPARE(figures.value(QStringLiteral("Kirchensteuer")), qint64(0));
        QCOMPARE(figures.value(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qint64(-16400));
        QVERIFY2(leftAside.isEmpty(), qPrintable(leftAside.join(QLatin1Char(','))));

        // The details on the computation's page: the pensions' exempt parts,
        // the relief for old age, the contributions from the pensions, and
        // no prepayment example (none would be set: 164 € a year).
        QVERIFY(detailsVisible);
        for (const char* piece : {"Berechnung im Detail", "steuerfreier Teil der Rente", "5.809,92 €", "2.620,80 €",
                                  "Altersentlastungsbetrag (§ 24a EStG)", "482,00 €", "aus der Rente", "3.230,00 €",
                                  "19.131,00 €", "Splittingtarif", "164,00 €", "Nicht berücksichtigt",
                                  "Alle Angaben des Falls sind in die Berechnung eingegangen."})
            QVERIFY2(details.contains(QString::fromUtf8(piece)), qPrintable(QString::fromUtf8(piece) + QStringLiteral("\n") + details));
        QVERIFY2(!details.contains(QStringLiteral("Beispiel: mögliche Vorauszahlungen")), qPrintable(details));
        QVERIFY2(!details.contains(QStringLiteral("Sondervorauszahlung")), qPrintable(details));
        QVERIFY2(details.contains(QStringLiteral("Für 2019 sind keine Vorauszahlungen zu erwarten")), qPrintable(details));

        // docs/taxcalc.md, "The tax slider's rows, worked by hand": through
        // the real panel.
        QCOMPARE(rowNames, (QStringList{QStringLiteral("Werbungskosten zu den Versorgungsbezüge"),
                                        QStringLiteral("Übrige Vorsorgeaufwendungen"), QStringLiteral("Minijobs"),
                                        QStringLiteral("Bruttoarbeitslohn")}));
        QCOMPARE(savings.value(QStringLiteral("TRICKS[M]\\RE\\WK_RE")), QStringLiteral("Steuerersparnis 132,00 €"));
        QCOMPARE(savings.value(QStringLiteral("TRICKS[M]\\SA\\VORSORGE")), QStringLiteral("Steuerersparnis 120,00 €"));
        QCOMPARE(savings.value(QStringLiteral("TRICKS[M]\\HND")), QStringLiteral("Steuerersparnis 57,80 €"));
        // Her wages +1,540 € through "Tipps für den Ehegatten" (a step of
        // the slider's scale): 540 € more income, her §24a relief 827
        // instead of 482, taxable 19,326, tax 2 × 97 = 194 (30 € more).
        QCOMPARE(savings.value(QStringLiteral("TIPPS[F]\\AN\\EA")), QStringLiteral("Zusätzliche Steuer 30,00 €"));
    }
};

QUON_TEST(TestRentnerpaarRoad)
#include "tst_rentnerpaarroad.moc"
