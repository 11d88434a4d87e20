// The invoice book and the previous-year comparison of the cash-basis
// accounting from the program's own start-up, on a cash book with bookings
// of 2017 and 2018: Bearbeiten > "Bezahlte Rechnungen verbuchen" books the
// paid invoice once (the unpaid one and a second run book nothing), and
// Bearbeiten > "Vorjahresvergleich" puts the year's sums beside the year
// before's in the comparison report, which opens. A case not taken over
// from last year gets the hint instead.
#include <mainapp/caseopen/eurvorjahr.h>
#include <mainapp/cashbook/cashbookareas.h>
#include <mainapp/window/menuroads.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLineEdit>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Revenue of 2.380 € and rent of 500 € in 2017; revenue of 1.190 € and
// rent of 600 € in 2018; two invoices, the second paid on 2 May 2018.
bool writeCase(const QString& path, bool ausVorjahr)
{
    return EurCase::write(path, 2018,
                          {{QDate(2017, 6, 1), "8400", 238000, "Rechnung 2017-005"},
                           {QDate(2017, 7, 1), "4210", -50000, "Miete"},
                           {QDate(2018, 1, 15), "8400", 119000, "Rechnung 2018-001"},
                           {QDate(2018, 2, 1), "4210", -60000, "Miete"}},
                          [ausVorjahr](Steuer* steuer, KontoGlobal* book) {
                              auto rechnung = [steuer](int n, const char* nummer, qint64 cents, const QDate& bezahlt) {
                                  DatenBase* r = steuer->GetDB(QStringLiteral("Kont_[M]\\Rebu0001_{%1}").arg(n), true);
                                  auto set = [r](const char* name, const DatenTyp& v) {
                                      r->getVar(QLatin1String(name), QString(), true)->setValue(v);
                                  };
                                  set("re_Nummer", DatenTyp(QString::fromLatin1(nummer)));
                                  set("re_Kunde", DatenTyp(QStringLiteral("Galerie Nord")));
                                  set("re_Datum", DatenTyp(QDate(2018, 4, 1)));
                                  set("re_Betrag", DatenTyp(EuroType::fromCents(cents)));
                                  if (bezahlt.isValid())
                                      set("re_Bezahlt", DatenTyp(bezahlt));
                              };
                              rechnung(1, "2018-010", 59500, QDate());
                              rechnung(2, "2018-011", 35700, QDate(2018, 5, 2));
                              return !ausVorjahr || book->setDatenuebernahmeUID(QStringLiteral("atelier-2017"));
                          });
}

} // namespace

class TestEurBuchhilfenRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void invoicesBookedAndYearsCompared()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        QVERIFY(writeCase(file, true));
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        Interaction::ScriptGuard script;
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        script.expect(Kind::Message).title(QStringLiteral("Rechnungen verbuchen"))
            .text(QStringLiteral("Eine bezahlte Rechnung ist noch nicht gebucht.")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Message).text(QStringLiteral("Es wurde eine Rechnung verbucht.")).answer(QStringLiteral("OK"));
        script.expect(Kind::Message).text(QStringLiteral("Es sind keine bezahlten Rechnungen zu verbuchen.")).answer(QStringLiteral("OK"));
        script.expect(Kind::Message).title(QStringLiteral("Vorjahresvergleich"))
            .text(QStringLiteral("Die Summen der Buchungen 2018 werden denen des Vorjahres 2017 gegenübergestellt."))
            .answer(QStringLiteral("Ja"));
        ProgramRun run;
        QList<KontoBuchung> bookings;
        QString opened;
        QStringList rows;
        EurCase::open(run, file);
        run.then([&] { triggerAction(run, "menu_slotRechnungenVerbuchen"); })
            .then([&] { triggerAction(run, "menu_slotRechnungenVerbuchen"); })
            .then([&] {
                bookings = GetKontoGlobal(ProjektIndex::activeIndex())->buchungen();
                triggerAction(run, "menu_uebernahmeAusVorjahresEurFuerVorjahresvergleich");
            })
            .then([&] {
                auto* page = mainWindow()->findChild<kxDlgPathDialog*>();
                opened = page ? page->dlgPath() : QString();
                if (!page)
                    return;
                rows = page->formView()->rowTexts();
                page->window()->resize(1000, 640);
                page->window()->grab().save(fixture.dir.filePath(QStringLiteral("vorjahresvergleich.png")));
                if (!keep.isEmpty())
                    page->window()->grab().save(QDir(keep).filePath(QStringLiteral("vorjahresvergleich.png")));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // The paid invoice, once, on the day it was paid.
        QCOMPARE(bookings.size(), 5);
        QCOMPARE(bookings.last().datum, QDate(2018, 5, 2));
        QCOMPARE(bookings.last().betrag.cents(), qint64(35700));
        QCOMPARE(bookings.last().konto, QStringLiteral("8400"));
        QCOMPARE(bookings.last().text, QStringLiteral("Rechnung 2018-011, Galerie Nord"));
        // 2018: 1.190 € + 357 € revenue, 600 € rent; 2017: 2.380 € and 500 €.
        QCOMPARE(opened, QString::fromLatin1(EurVorjahr::DialogPath));
        const QString t = rows.join(QLatin1Char('\n'));
        for (const char* line : {"vv_Einnahmen = 1547,00", "vv_EinnahmenVorjahr = 2380,00", "vv_Ausgaben = 600,00",
                                 "vv_AusgabenVorjahr = 500,00", "vv_Gewinn = 947,00", "vv_GewinnVorjahr = 1880,00",
                                 "vv_Veraenderung = -933,00"})
            QVERIFY2(t.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QStringLiteral("\n") + t));
    }

    // Every jump of the command table into an area of the cash book, as the
    // user picks it from the Bearbeiten menu, sets its area and opens the
    // area's own page, which carries the entry's name; the two overviews of
    // the reports show the year's bookings by month and by quarter.
    void areaJumps_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<int>("id");
        for (const MenuRoads::Road& r : MenuRoads::entries())
            if (const CashBookAreas::Jump* j = CashBookAreas::jumpOf(r.id); j && j->area != 0x3600)
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(r.id).arg(r.text))) << r.objectName << int(r.id);
    }
    void areaJumps()
    {
        QFETCH(QString, entry);
        QFETCH(int, id);
        const CashBookAreas::Jump* jump = CashBookAreas::jumpOf(id);
        QVERIFY(jump);
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        QVERIFY(writeCase(file, true));
        Interaction::ScriptGuard script;
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        ProgramRun run;
        int area = 0;
        QString opened, title, entryText;
        QMap<QString, QString> shown;
        int formInputs = -1;
        EurCase::open(run, file);
        run.then([&] {
               auto* action = mainWindow()->findChild<QAction*>(entry);
               entryText = action ? action->text().remove(QLatin1Char('&')) : QString();
               triggerAction(run, qPrintable(entry));
           })
            .thenWhen([] { return qobject_cast<kxDlgPathDialog*>(GetFensterStack(1)->GetTop()) != nullptr; },
                      QStringLiteral("Seite offen"), [&] {
                          auto* page = qobject_cast<kxDlgPathDialog*>(GetFensterStack(1)->GetTop());
                          area = GlobalInst::instance().GetAktuellerBereich();
                          opened = page->dlgPath();
                          title = page->windowTitle();
                          if (id == 1231) {
                              // The user fills in the form page, not the developers' table: a first line, as the user adds it.
                              if (auto* add = page->findChild<QPushButton*>(QStringLiteral("formAdd")))
                                  add->click();
                          }
                          // What the page's inputs show, by field.
                          int inputs = 0;
                          for (kxFormPage* form : page->formPages()) {
                              for (const QString& field : form->valueControls()) {
                                  ++inputs;
                                  QWidget* control = form->getControl(field);
                                  auto* line = qobject_cast<QLineEdit*>(control);
                                  if (!line && control)
                                      line = control->findChild<QLineEdit*>();
                                  // A report's entries stand in the order of its record's fields.
                                  QString name = field;
                                  const kxRecordSchema* schema = kxFormSchemas::schemaFor(form->recordPath());
                                  if (field.startsWith(QLatin1String("eintrag")) && schema) {
                                      const int n = field.mid(7).toInt();
                                      if (n >= 1 && n <= schema->fields.size())
                                          name = schema->fields.at(n - 1).name;
                                  }
                                  shown.insert(name, line ? line->text() : QStringLiteral("<%1>").arg(
                                                                              control ? control->metaObject()->className() : "kein Feld"));
                              }
                          }
                          formInputs = !page->formView()->isVisibleTo(page) ? inputs : -1;
                          page->resize(900, 640);
                          page->grab().save(screenshotDir(fixture.dir.path()).filePath(QStringLiteral("bereich-%1.png").arg(id)));
                      });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(area, jump->area);
        QCOMPARE(opened, CashBookAreas::dialogPath(jump->dialog));
        // The reports and the one-stop-shop lines are pages the user reads or fills in, not the developers' table.
        if (jump->area == 0x33b0 || id == 1231)
            QVERIFY2(formInputs > 0, qPrintable(QString::number(formInputs)));
        // The page is the one the entry names ("Monatsübersicht der Auswertungen": "Monatsübersicht").
        QVERIFY2(!title.isEmpty() && (entryText.contains(title) || title.contains(entryText.section(QLatin1Char(' '), 0, 0))),
                 qPrintable(entryText + QStringLiteral(" / ") + title));
        // 2018: revenue of 1.190 € on 15 January, rent of 600 € on 1 February.
        if (id == 1232) {
            QVERIFY2(shown.contains(QStringLiteral("mu_Jahr")), qPrintable(QStringList(shown.keys()).join(' ')));
            QCOMPARE(shown.value(QStringLiteral("mu_Jahr")), QStringLiteral("2018"));
            QCOMPARE(shown.value(QStringLiteral("mu_Einnahmen01")), QStringLiteral("1.190,00"));
            QCOMPARE(shown.value(QStringLiteral("mu_Ausgaben01")), QStringLiteral("0,00"));
            QCOMPARE(shown.value(QStringLiteral("mu_Ausgaben02")), QStringLiteral("600,00"));
            QCOMPARE(shown.value(QStringLiteral("mu_Einnahmen12")), QStringLiteral("0,00"));
            QCOMPARE(shown.value(QStringLiteral("mu_Gewinn")), QStringLiteral("590,00"));
        } else if (id == 1239) {
            QCOMPARE(shown.value(QStringLiteral("qu_Einnahmen1")), QStringLiteral("1.190,00"));
            QCOMPARE(shown.value(QStringLiteral("qu_Ausgaben1")), QStringLiteral("600,00"));
            QCOMPARE(shown.value(QStringLiteral("qu_Gewinn1")), QStringLiteral("590,00"));
            QCOMPARE(shown.value(QStringLiteral("qu_Gewinn2")), QStringLiteral("0,00"));
            QCOMPARE(shown.value(QStringLiteral("qu_Gewinn")), QStringLiteral("590,00"));
        }
    }

    // No two jumps of the table open the same page, and each cash-book jump
    // has its entry in the command table.
    void eachJumpHasItsOwnPage()
    {
        QMap<QString, int> byPath;
        for (const CashBookAreas::Jump& j : CashBookAreas::jumps()) {
            const QString path = CashBookAreas::dialogPath(j.dialog);
            QVERIFY2(!path.isEmpty(), qPrintable(QString::number(j.id)));
            QVERIFY2(!byPath.contains(path), qPrintable(QStringLiteral("%1 und %2: %3").arg(byPath.value(path)).arg(j.id).arg(path)));
            byPath.insert(path, j.id);
            bool onMenu = false;
            for (const MenuRoads::Road& r : MenuRoads::entries())
                onMenu = onMenu || (r.id == j.id && r.onMenu);
            QVERIFY2(onMenu, qPrintable(QStringLiteral("%1 ohne Menüeintrag").arg(j.id)));
        }
    }

    void comparisonNeedsATakeover()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        QVERIFY(writeCase(file, false));
        Interaction::ScriptGuard script;
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        script.expect(Kind::Message).title(QStringLiteral("Kein Vorjahresvergleich möglich"))
            .text(QStringLiteral("durch Übernahme aus einem Vorjahresfall erzeugt")).answer(QStringLiteral("OK"));
        ProgramRun run;
        EurCase::open(run, file);
        run.then([&] { triggerAction(run, "menu_uebernahmeAusVorjahresEurFuerVorjahresvergleich"); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(!GetSteuerPtr(ProjektIndex::activeIndex()) || !GetSteuerPtr(ProjektIndex::activeIndex())->findDB(QLatin1String(EurVorjahr::RecordPath)));
    }
};

QUON_TEST(TestEurBuchhilfenRoad)
#include "tst_eurbuchhilfenroad.moc"
