// From the program's own start-up with the sample case open: Datei >
// Importieren > the imports of the landlord and office products and of the
// add-on modules. Each introduces itself, takes the exported file and puts
// its values on the case's pages; the figures arrive as the file gives them,
// a second reading adds nothing, a value the user entered is replaced only
// when he says so, and a file of another kind changes nothing.
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QFile>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Two rented flats of the landlord product's export.
const char* const LandlordFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<Formularimport art="Vermietung" jahr="2018" quelle="Vermieter">
  <Datensatz pfad="V_[M]\V0000_\V0001_">
    <Feld name="Einnahmen">9.600,00</Feld>
    <Feld name="Werbungskosten">3.250,40</Feld>
  </Datensatz>
  <Datensatz pfad="V_[M]\V0000_\V0001_">
    <Feld name="Einnahmen">7200</Feld>
    <Feld name="Werbungskosten">1.980,00</Feld>
  </Datensatz>
</Formularimport>
)";

// A second employer of the taxpayer and the employer's travel allowance.
const char* const OfficeFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<Formularimport art="Buero" jahr="2018">
  <Datensatz pfad="Ad_[M]\Sts0000_\Sts0003_">
    <Feld name="Arbeitgeber">Muster Handel GmbH</Feld>
    <Feld name="Bruttoarbeitslohn">12.000,00</Feld>
    <Feld name="Lohnsteuer">1.034,00</Feld>
  </Datensatz>
  <Datensatz pfad="N_[M]\N0001_">
    <Feld name="Fahrkostenersatz">480,00</Feld>
  </Datensatz>
</Formularimport>
)";

// Twelve months of a household mini-job at 130 euros.
const char* const MinijobFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<Formularimport art="Minijob" jahr="2018">
  <Datensatz pfad="Hh_[M]\Hh0001_">
    <Feld name="MiniJobs">1.560,00</Feld>
  </Datensatz>
</Formularimport>
)";

// Carries a text field beside the amount. The 312,45 euros become 31245 cents in the expected
// figures, and they are what replaces the 100,00 that one row enters beforehand.
const char* const CoPaymentFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<Formularimport art="Zuzahlung" jahr="2018">
  <Datensatz pfad="Ab_[M]\Ab0001_">
    <Feld name="Art">Zuzahlungen Krankenkasse</Feld>
    <Feld name="Aufwendungen">312,45</Feld>
  </Datensatz>
</Formularimport>
)";

// A field of the active case, null when it is missing.
const Variable* field(const QString& record, const QString& name)
{
    // The active case is looked up afresh on each call, so the helper follows whatever case the
    // program has open at that step. The steps run inside the program's event loop, where a
    // pointer fetched before the case was opened would be of no use.
    Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* db = steuer ? steuer->GetDB(record) : nullptr;
    return db ? db->getVar(name) : nullptr;
}

// Its cents, -1 when it is empty or missing.
qint64 cents(const QString& record, const QString& name)
{
    // Marking absence with -1 keeps it apart from an entered 0,00. The expected maps use this to
    // state that a record must not exist, as with the third flat at index [2].
    const Variable* v = field(record, name);
    return v && v->value().isNotEmptyValue() ? v->value().toEuro().cents() : -1;
}

// A missing field and an empty one both give an empty string here, so a comparison with an empty
// text could not tell the two apart. The tests compare with filled texts.
QString text(const QString& record, const QString& name)
{
    const Variable* v = field(record, name);
    return v ? v->value().toQString() : QString();
}

} // namespace

// Both tests work on a copy of the sample case and an export file written to the fixture's
// directory. The expected questions are queued in the script before the program starts, since the
// import asks them while the run's steps execute. Checks inside a step are collected in the run's
// problems and judged once the run has returned.
class TestFormImportRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each data row, so a skip here
    // applies to every row.
    void init() { QuonTest::skipWithoutSourceTree(); }

    void importFromItsMenuEntry_data();
    void importFromItsMenuEntry();
    void fileOfAnotherKindChangesNothing();
};

void TestFormImportRoad::importFromItsMenuEntry_data()
{
    // Qt Test fetches the columns by name and type, so a column here, its value in each row and
    // its QFETCH in the test must be changed together.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QByteArray>("file");
    // A value the case holds before: record, field, cents (0 for none).
    QTest::addColumn<QString>("beforeRecord");
    QTest::addColumn<QString>("beforeField");
    QTest::addColumn<qint64>("beforeCents");
    // Figures after the import: "record|field" -> cents.
    QTest::addColumn<QVariantMap>("expected");
    // A second run of the same file adds nothing.
    QTest::addColumn<bool>("again");

    // The first record of a repeated path has no index and the second has [1]. The file writes
    // 9.600,00 with separators and 7200 without decimals, which must arrive as 960000 and 720000
    // cents. The -1 at [2] is checked after the second reading too, where an appended duplicate
    // would show up.
    QTest::newRow("37 landlord: two flats")
        << 37 << "Import aus QUON Vermieter" << QByteArray(LandlordFile) << QString() << QString() << qint64(0)
        << QVariantMap{{"V_[M]\\V0000_\\V0001_|Einnahmen", 960000},
                       {"V_[M]\\V0000_\\V0001_|Werbungskosten", 325040},
                       {"V_[M]\\V0000_\\V0001_[1]|Einnahmen", 720000},
                       {"V_[M]\\V0000_\\V0001_[1]|Werbungskosten", 198000},
                       {"V_[M]\\V0000_\\V0001_[2]|Einnahmen", -1}}
        << true;
    // The sample's first wage certificate (42.350,00) stays; the export's
    // employer is the second.
    QTest::newRow("34 office: a second employer")
        << 34 << "Import aus QUON Dorvak" << QByteArray(OfficeFile) << QString() << QString() << qint64(0)
        << QVariantMap{{"Ad_[M]\\Sts0000_\\Sts0003_|Bruttoarbeitslohn", 4235000},
                       {"Ad_[M]\\Sts0000_\\Sts0003_[1]|Bruttoarbeitslohn", 1200000},
                       {"Ad_[M]\\Sts0000_\\Sts0003_[1]|Lohnsteuer", 103400},
                       {"N_[M]\\N0001_|Fahrkostenersatz", 48000},
                       {"Ad_[M]\\Sts0000_\\Sts0003_[2]|Bruttoarbeitslohn", -1}}
        << true;
    // The same file as for entry 34 must lead to the same records through another menu entry. One
    // reading is enough here, so the row passes false for the repetition.
    QTest::newRow("45 office product")
        << 45 << "Import aus orgaMAX Business Software" << QByteArray(OfficeFile) << QString() << QString() << qint64(0)
        << QVariantMap{{"Ad_[M]\\Sts0000_\\Sts0003_[1]|Bruttoarbeitslohn", 1200000},
                       {"N_[M]\\N0001_|Fahrkostenersatz", 48000}}
        << false;
    // Twelve months at 130,00 make 1.560,00 euros, thus 156000 cents.
    QTest::newRow("40 mini-jobs: 12 x 130,00")
        << 40 << "Minijobs im Privathaushalt übernehmen" << QByteArray(MinijobFile) << QString() << QString() << qint64(0)
        << QVariantMap{{"Hh_[M]\\Hh0001_|MiniJobs", 156000}} << true;
    // 100,00 entered by hand are replaced after the question.
    QTest::newRow("41 co-payments replace what was entered")
        << 41 << "Zuzahlungen zur Krankenkasse übernehmen" << QByteArray(CoPaymentFile) << "Ab_[M]\\Ab0001_"
        << "Aufwendungen" << qint64(10000) << QVariantMap{{"Ab_[M]\\Ab0001_|Aufwendungen", 31245}} << true;
}

// The first import's figures are captured in a step and compared after the run. A QCOMPARE inside
// a step's lambda would leave just the lambda and let the run go on, so the steps use run.check or
// store their values instead.
void TestFormImportRoad::importFromItsMenuEntry()
{
    QFETCH(int, id);
    QFETCH(QString, entry);
    QFETCH(QByteArray, file);
    QFETCH(QString, beforeRecord);
    QFETCH(QString, beforeField);
    QFETCH(qint64, beforeCents);
    QFETCH(QVariantMap, expected);
    QFETCH(bool, again);
    QuonFixture fixture;
    // The sample is opened as a copy, so nothing the run does to the case can reach the sample
    // that other tests start from.
    const QString copy = fixture.dir.filePath(QStringLiteral("muster.quon"));
    QVERIFY(copySampleCase(copy));
    const QString exported = fixture.dir.filePath(QStringLiteral("export.xml"));
    {
        // The inner block closes the file before the program starts, so the import finds its bytes
        // written out.
        QFile f(exported);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    QStringList unexpected;
    Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
    // The add-on modules with ids 40 and 41 head their messages differently from their menu
    // entries. For the other ids the menu text is the title as well.
    const QString title = id == 40 ? QStringLiteral("Minijobs im Privathaushalt")
                        : id == 41 ? QStringLiteral("Zuzahlungsbefreiung Krankenkasse")
                                   : entry;
    // Queues the questions of one import: the introduction, the file choice, the replacement
    // question where it applies, and the result. A second reading queues three, because the
    // replaced value by then equals the file's and there is nothing to ask.
    const auto expectRun = [&](bool first) {
        script.expect(Kind::Message).title(title).answer(QStringLiteral("Datei auswählen ..."));
        script.expect(Kind::FileOpen).title(QStringLiteral("Exportierte Datei")).answerValue(exported);
        // The text is fixed to 100,00 and 312,45. A further row with an earlier value would need
        // its own text here.
        if (first && beforeCents > 0)
            script.expect(Kind::Message).title(title).text(QStringLiteral("100,00 \u2192 312,45")).answer(QStringLiteral("Ersetzen"));
        script.expect(Kind::Message)
            .title(title)
            .text(first ? QStringLiteral("Werte übernommen") : QStringLiteral("keine neuen Werte"))
            .answer(QStringLiteral("OK"));
    };
    expectRun(true);
    if (again)
        expectRun(false);
    QVariantMap after;
    QString employer, kind;
    // An entry that is missing, disabled or worded differently is noted as unexpected and not
    // triggered, so the failure names the menu entry instead of crashing on a null action.
    const auto trigger = [&] {
        QAction* action = importMenuAction(mainWindow(), id);
        if (!action || !action->isEnabled() || action->text() != entry)
            unexpected << QStringLiteral("Importieren > %1 fehlt").arg(entry);
        else
            action->trigger();
    };
    ProgramRun run;
    // The earlier value is written after the case is open, since the record belongs to that case.
    // With a repetition the first import counts as done once at most three expectations are
    // pending, namely those of the second reading; without one the count must reach 0.
    run.then([&] {
           run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Musterfall geöffnet"));
           if (!beforeRecord.isEmpty())
               GetSteuerPtr(ProjektIndex::activeIndex())
                   ->GetDB(beforeRecord, true, true, true)
                   ->getVar(beforeField, QString(), true)
                   ->setValue(DatenTyp(EuroType::fromCents(beforeCents)));
       })
        .then(trigger)
        .thenWhen([&] { return script.pending() <= (again ? 3 : 0); }, QStringLiteral("erster Import"), [&] {
            // The key is split at the bar into record path and field name. The figures are taken
            // here, before the second reading is triggered, so they show the first import alone.
            for (auto it = expected.begin(); it != expected.end(); ++it)
                after.insert(it.key(), cents(it.key().section(QLatin1Char('|'), 0, 0), it.key().section(QLatin1Char('|'), 1)));
            if (again)
                trigger();
        })
        .thenWhen([&] { return script.pending() == 0; }, QStringLiteral("zweiter Import"), [&] {
            // Compares the same figures once more. In a row without repetition nothing is pending
            // any more, so this step merely repeats the check on the first import.
            for (auto it = expected.begin(); it != expected.end(); ++it)
                run.check(cents(it.key().section(QLatin1Char('|'), 0, 0), it.key().section(QLatin1Char('|'), 1))
                              == it.value().toLongLong(),
                          QStringLiteral("nach dem zweiten Import: ") + it.key());
            employer = text(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]"), QStringLiteral("Arbeitgeber"));
            kind = text(QStringLiteral("Ab_[M]\\Ab0001_"), QStringLiteral("Art"));
            // The page the values went to, as the user looks at it (the
            // rented objects have no page of their own in the form set).
            const int form = id == 40 ? 2007 : id == 41 ? 2017 : id == 37 ? 0 : 2003;
            // Ids 34 and 45 share form 2003, while 0 for id 37 means that no page is opened. The
            // picture then shows whatever the main window displays.
            mainWindow()->resize(1024, 768);
            if (form)
                run.check(openForm(mainWindow(), form) != nullptr, QStringLiteral("Formular %1").arg(form));
        })
        .then([] {})
        .then([&] {
            // The import id is part of the name, so each of the five rows keeps a picture of its
            // own.
            mainWindow()->grab().save(QDir(QuonTest::executableDir()).filePath(QStringLiteral("formularimport-%1.png").arg(id)));
        });
    // No step closes the main window, so the run is expected to end with StillRunning and not with
    // an exit code.
    QCOMPARE(run.run(), StillRunning);
    QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
    QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join(QLatin1Char('\n'))));
    QVERIFY(script.verify());
    // A key that was not captured would read as 0 here. None of the expected figures is 0, so a
    // step that did not run cannot pass unnoticed.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        QCOMPARE(after.value(it.key()).toLongLong(), it.value().toLongLong());
    if (id == 34)
        QCOMPARE(employer, QStringLiteral("Muster Handel GmbH"));
    if (id == 41)
        QCOMPARE(kind, QStringLiteral("Zuzahlungen Krankenkasse"));
}

// The landlord's export chosen in the co-payments' import: the user is
// told what the file holds, and the case is as it was.
void TestFormImportRoad::fileOfAnotherKindChangesNothing()
{
    // The file is well formed but declares the kind Vermietung, so the refusal must come from
    // comparing kinds and not from a reading error.
    QuonFixture fixture;
    const QString copy = fixture.dir.filePath(QStringLiteral("muster.quon"));
    QVERIFY(copySampleCase(copy));
    const QString exported = fixture.dir.filePath(QStringLiteral("export.xml"));
    {
        QFile f(exported);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(LandlordFile);
    }
    Interaction::ScriptGuard script;
    script.expect(Kind::Message).title(QStringLiteral("Zuzahlungsbefreiung")).answer(QStringLiteral("Datei auswählen ..."));
    script.expect(Kind::FileOpen).answerValue(exported);
    // The quotation marks are expected as entities, because the message text is markup.
    script.expect(Kind::Message)
        .text(QStringLiteral("Daten der Art &quot;Vermietung&quot;"))
        .answer(QStringLiteral("OK"));
    ProgramRun run;
    run.then([&] { run.check(mainWindow()->openCaseFile(copy, 0, false) != 0, QStringLiteral("Musterfall geöffnet")); })
        .then([&] {
            // The null check turns a missing menu entry into a reported problem instead of a crash
            // inside the program's run.
            QAction* action = importMenuAction(mainWindow(), 41);
            run.check(action != nullptr, QStringLiteral("Eintrag"));
            if (action)
                action->trigger();
        })
        .thenWhen([&] { return script.pending() == 0; }, QStringLiteral("Import"), [&] {
            // Both fields must read -1: the landlord's records were not taken along by the wrong
            // import, and the co-payments' own field was not created either.
            run.check(cents(QStringLiteral("V_[M]\\V0000_\\V0001_"), QStringLiteral("Einnahmen")) == -1,
                      QStringLiteral("keine Vermietung"));
            run.check(cents(QStringLiteral("Ab_[M]\\Ab0001_"), QStringLiteral("Aufwendungen")) == -1,
                      QStringLiteral("keine Aufwendungen"));
        });
    QCOMPARE(run.run(), StillRunning);
    QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
    QVERIFY(script.verify());
}

QUON_TEST(TestFormImportRoad)
#include "tst_formimportroad.moc"
