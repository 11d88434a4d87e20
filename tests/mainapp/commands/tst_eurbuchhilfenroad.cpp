// The invoice book and the previous-year comparison of the cash-basis
// accounting from the program's own start-up, on a cash book with bookings
// of 2018 and 2019: Bearbeiten > "Bezahlte Rechnungen verbuchen" books the
// paid invoice once (the unpaid one and a second run book nothing), and
// Bearbeiten > "Vorjahresvergleich" puts the year's sums beside the year
// before's in the comparison report, which opens. A case not taken over
// from last year gets the hint instead.
#include <mainapp/caseopen/eurvorjahr.h>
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

#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Revenue of 2.380 € and rent of 500 € in 2018; revenue of 1.190 € and
// rent of 600 € in 2019; two invoices, the second paid on 2 May 2019.
bool writeCase(const QString& path, bool ausVorjahr)
{
    return EurCase::write(path, 2019,
                          {{QDate(2018, 6, 1), "8400", 238000, "Rechnung 2018-005"},
                           {QDate(2018, 7, 1), "4210", -50000, "Miete"},
                           {QDate(2019, 1, 15), "8400", 119000, "Rechnung 2019-001"},
                           {QDate(2019, 2, 1), "4210", -60000, "Miete"}},
                          [ausVorjahr](Steuer* steuer, KontoGlobal* book) {
                              auto rechnung = [steuer](int n, const char* nummer, qint64 cents, const QDate& bezahlt) {
                                  DatenBase* r = steuer->GetDB(QStringLiteral("Kont_[M]\\Rebu0001_{%1}").arg(n), true);
                                  auto set = [r](const char* name, const DatenTyp& v) {
                                      r->getVar(QLatin1String(name), QString(), true)->setValue(v);
                                  };
                                  set("re_Nummer", DatenTyp(QString::fromLatin1(nummer)));
                                  set("re_Kunde", DatenTyp(QStringLiteral("Galerie Nord")));
                                  set("re_Datum", DatenTyp(QDate(2019, 4, 1)));
                                  set("re_Betrag", DatenTyp(EuroType::fromCents(cents)));
                                  if (bezahlt.isValid())
                                      set("re_Bezahlt", DatenTyp(bezahlt));
                              };
                              rechnung(1, "2019-010", 59500, QDate());
                              rechnung(2, "2019-011", 35700, QDate(2019, 5, 2));
                              return !ausVorjahr || book->setDatenuebernahmeUID(QStringLiteral("atelier-2018"));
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
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2019.quoneur"));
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
            .text(QStringLiteral("Die Summen der Buchungen 2019 werden denen des Vorjahres 2018 gegenübergestellt."))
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
        QCOMPARE(bookings.last().datum, QDate(2019, 5, 2));
        QCOMPARE(bookings.last().betrag.cents(), qint64(35700));
        QCOMPARE(bookings.last().konto, QStringLiteral("8400"));
        QCOMPARE(bookings.last().text, QStringLiteral("Rechnung 2019-011, Galerie Nord"));
        // 2019: 1.190 € + 357 € revenue, 600 € rent; 2018: 2.380 € and 500 €.
        QCOMPARE(opened, QString::fromLatin1(EurVorjahr::DialogPath));
        const QString t = rows.join(QLatin1Char('\n'));
        for (const char* line : {"vv_Einnahmen = 1547,00", "vv_EinnahmenVorjahr = 2380,00", "vv_Ausgaben = 600,00",
                                 "vv_AusgabenVorjahr = 500,00", "vv_Gewinn = 947,00", "vv_GewinnVorjahr = 1880,00",
                                 "vv_Veraenderung = -933,00"})
            QVERIFY2(t.contains(QLatin1String(line)), qPrintable(QLatin1String(line) + QStringLiteral("\n") + t));
    }

    // The Edit menu's area jumps open the area's page of the accounting.
    void areaJumps()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2019.quoneur"));
        QVERIFY(writeCase(file, true));
        struct Jump {
            int id;
            int area;
            const char* page;
        };
        const QList<Jump> jumps = {{1228, 0x3220, "KONT[M]\\STAMM001"},       {1231, 0x3300, "VA[M]\\VA0050"},
                                   {1232, 0x33b0, "KONT_B[M]\\AUSW002[9](10)"}, {1235, 0x3300, "KONT_EUER[M]\\EUR0001"},
                                   {1237, 0x3220, "KONT[M]\\REBU0001"},        {1240, 0x3220, "KONT_PL[M]\\AA0001"},
                                   {1241, 0x3220, "KONT[M]\\STAMM001[0]"}};
        Interaction::ScriptGuard script;
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        ProgramRun run;
        QStringList seen;
        int formInputs = 0;
        EurCase::open(run, file);
        run.then([&] {
            for (const Jump& j : jumps) {
                runCommand(quint16(j.id));
                QCoreApplication::processEvents();
                kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory();
                seen << QStringLiteral("%1 %2 %3")
                            .arg(j.id)
                            .arg(GlobalInst::instance().GetAktuellerBereich(), 0, 16)
                            .arg(factory ? factory->lastDlgPath() : QString());
                if (j.id == 1231) {
                    // The user fills in the form page, not the developers' table.
                    auto* page = qobject_cast<kxDlgPathDialog*>(GetFensterStack(1)->GetTop());
                    // A first line, as the user adds it.
                    if (auto* add = page ? page->findChild<QPushButton*>(QStringLiteral("formAdd")) : nullptr)
                        add->click();
                    int inputs = 0;
                    for (kxFormPage* form : page ? page->formPages() : QList<kxFormPage*>())
                        inputs += form->valueControls().size();
                    formInputs = page && !page->formView()->isVisibleTo(page) ? inputs : -1;
                    if (page) {
                        page->resize(900, 640);
                        page->grab().save(screenshotDir(fixture.dir.path()).filePath(QStringLiteral("umsatzsteuer-va0050.png")));
                    }
                }
            }
        });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(formInputs > 0, qPrintable(QString::number(formInputs)));
        QStringList expected;
        for (const Jump& j : jumps)
            expected << QStringLiteral("%1 %2 %3").arg(j.id).arg(j.area, 0, 16).arg(QLatin1String(j.page));
        QCOMPARE(seen, expected);
    }

    void comparisonNeedsATakeover()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2019.quoneur"));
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
