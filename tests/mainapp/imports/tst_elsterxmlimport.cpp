// The ELSTER XML import: the annual return as an ELSTER program exports it
// taken into the case through the transport's field table. Each code number
// lands in its case field and instance, typed as the form reads it; a value
// that does not fit, a repetition too many or another tax year takes
// nothing; unknown code numbers are counted and left out. From the program's
// own start-up: Datei > Importieren > "ELSTER-Daten aus einer XML-Datei
// importieren" with an encrypted export and its password into a new case,
// the values on the personal-data page, saved and read back.
#include <mainapp/imports/elsterxmlimport.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>
#include <platform/core/projektindex.h>
#include <platform/elster/jahressteuerdata.h>
#include <platform/forms/formschema.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/imports/aescrypt.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Wraps ready-made Feld elements in the export's envelope. Once the year has filled %1, fields and
// forms go in through one two-argument arg() call, so a percent sign inside a field's value is not
// taken for a placeholder.
QString exportXml(int year, const QString& fields, const QString& forms = QString())
{
    return QStringLiteral("<ElsterExport version=\"1\"><Herkunft>Datenexport aus ElsterFormular</Herkunft>"
                          "<ProduktName>ElsterFormular</ProduktName><Erklaerung art=\"ESt\" jahr=\"%1\">%2%3</Erklaerung>"
                          "</ElsterExport>")
        .arg(year)
        .arg(fields, forms);
}

// Builds one Feld element. nr counts repetitions from zero: 0 leaves the attribute out and means
// the first, 1 writes nr="1" and means the second. The value is escaped, so characters such as &
// or < in it stay text and do not break the XML.
QString feld(const char* kz, const QString& value, int nr = 0)
{
    return QStringLiteral("<Feld kz=\"%1\"%3>%2</Feld>")
        .arg(QLatin1String(kz), value.toHtmlEscaped(), nr ? QStringLiteral(" nr=\"%1\"").arg(nr) : QString());
}

// The form set as the program reads it, so values are typed as its forms type them.
struct Forms {
    // Installs process-wide state, so an object of this type must live as long as values are read
    // or applied. The hook looks the schema up afresh at each call and answers nullptr while none
    // is installed, for instance when forms.json could not be opened.
    Forms()
    {
        QFile f(QuonTest::sourceDir() + QStringLiteral("/resources/forms/forms.json"));
        if (f.open(QIODevice::ReadOnly))
            FormSchema::install(FormSchema::fromJson(f.readAll()).schema);
        kxFormSchemas::setRecordSchemaHook([](const QString& path) -> const kxRecordSchema* {
            return FormSchema::instance() ? FormSchema::instance()->recordFor(path) : nullptr;
        });
    }
    ~Forms()
    {
        // The hook goes first, so that no record lookup can reach the schema while it is being
        // taken away. Clearing both leaves nothing behind for the next data row or test, which
        // sets up its own.
        kxFormSchemas::setRecordSchemaHook(nullptr);
        FormSchema::install(nullptr);
    }
};

// A missing case, record or field gives the marker text instead of a null access, so a failed
// comparison names what is absent. Found values come back as storage text, which callers compare
// with the storage text of a DatenTyp built from the expected value.
QString valueIn(const Steuer* s, const QString& record, const QString& field)
{
    const DatenBase* r = s ? s->findDB(record) : nullptr;
    const Variable* v = r ? r->getVar(field) : nullptr;
    return v ? v->value().toStorageText() : QStringLiteral("<kein Wert>");
}

} // namespace

// The first three tests call ElsterXmlImport directly, without the program's windows; the last
// drives the same import through the menu of the running program.
class TestElsterXmlImport : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void takenIntoTheCase_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("error");     // empty: taken
        // Serves twice: as the number of values read and as the number that apply() reports as
        // written. A refused export has 0 for both.
        QTest::addColumn<int>("values");
        QTest::addColumn<int>("unknown");
        const QString name = feld("0100201", QStringLiteral("Musterfrau")) + feld("0100301", QStringLiteral("Erika"));
        QTest::newRow("Personendaten") << exportXml(2018, name) << QString() << 2 << 0;
        // One code number given twice, without nr and with nr 1, is two values for two wage
        // certificates, not a duplicate that overwrites the first.
        QTest::newRow("Lohn zweier Arbeitgeber")
            << exportXml(2018, feld("0200101", QStringLiteral("32.000,00")) + feld("0200101", QStringLiteral("4.500,50"), 1))
            << QString() << 2 << 0;
        // A field nested in an Anlage element counts like one directly under Erklaerung: two name
        // fields and the child's first name make 3.
        QTest::newRow("Kind in einer Anlage")
            << exportXml(2018, name, QStringLiteral("<Anlage name=\"Anlage Kind\">%1</Anlage>").arg(feld("0400101", QStringLiteral("Lena"))))
            << QString() << 3 << 0;
        QTest::newRow("unbekannte Kennzahl") << exportXml(2018, name + feld("9999901", QStringLiteral("x"))) << QString() << 2 << 1;
        QTest::newRow("anderes Jahr") << exportXml(2017, name) << QStringLiteral("Steuerjahr 2017") << 0 << 0;
        // The two name fields would be fine alone; one unreadable amount still brings the count
        // down to 0, as an export is taken whole or not at all.
        QTest::newRow("Betrag kein Betrag")
            << exportXml(2018, name + feld("0200101", QStringLiteral("viel"))) << QStringLiteral("Kennzahl 0200101") << 0 << 0;
        // nr 1 is the second repetition, and the message counts from one, hence "Nr. 2".
        QTest::newRow("Wiederholung zu viel")
            << exportXml(2018, name + feld("0500101", QStringLiteral("10,00"), 1)) << QStringLiteral("Nr. 2") << 0 << 0;
        // Imported values meet the checks of typed ones: the range, and a
        // share of the wage against the same certificate's wage.
        QTest::newRow("Lohnsteuer negativ")
            << exportXml(2018, name + feld("0200201", QStringLiteral("-5,00"))) << QStringLiteral("ab 0 €") << 0 << 0;
        // The share is one cent above the wage, the smallest excess that must be refused.
        QTest::newRow("Krankenversicherung über dem Lohn")
            << exportXml(2018, feld("0200101", QStringLiteral("3.000,00")) + feld("0200701", QStringLiteral("3.000,01")))
            << QStringLiteral("Arbeitnehmeranteil Krankenversicherung: 3.000,01 € ist mehr als Bruttoarbeitslohn (3.000,00 €)")
            << 0 << 0;
        // Each share fits its own wage: 2.400,00 within 30.000,00 and 40,00 within 500,00. Checked
        // against the other certificate's 500,00, the first share would be refused, so this row
        // passes only if the instances are paired.
        QTest::newRow("Anteil gegen den Lohn seiner Bescheinigung")
            << exportXml(2018, feld("0200101", QStringLiteral("30.000,00")) + feld("0200101", QStringLiteral("500,00"), 1)
                                   + feld("0200701", QStringLiteral("2.400,00")) + feld("0200701", QStringLiteral("40,00"), 1))
            << QString() << 4 << 0;
        QTest::newRow("kein Export") << QStringLiteral("<html/>") << QStringLiteral("kein ELSTER-Datenexport") << 0 << 0;
    }
    void takenIntoTheCase()
    {
        QFETCH(QString, xml);
        QFETCH(QString, error);
        QFETCH(int, values);
        QFETCH(int, unknown);
        QuonFixture fixture;
        Forms forms;
        Steuer fall;
        fall.setSteuerjahr(2018);
        const ElsterXmlImport::Result r = ElsterXmlImport::readText(xml, 2018);
        // An empty error column demands success; otherwise the message only has to contain the
        // given part, so the rest of its wording may change.
        QVERIFY2(error.isEmpty() ? r.ok() : r.error.contains(error), qPrintable(r.error));
        QCOMPARE(r.values.size(), values);
        // The count of unknown code numbers is held to its column for accepted exports only; for a
        // refused one it is compared with itself and may be anything.
        QCOMPARE(r.unknown, error.isEmpty() ? unknown : r.unknown);
        // Nothing of a refused export reaches the case.
        QCOMPARE(ElsterXmlImport::apply(r, &fall), values);
        // The case starts empty, so the mere existence of the personal-data record would show that
        // a refused export had written something.
        if (!error.isEmpty())
            QVERIFY(!fall.findDB(QStringLiteral("Aa_[M]\\Aa0001_")));
        else if (xml.contains(QLatin1String("0100201")))
            QCOMPARE(valueIn(&fall, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Name")),
                     DatenTyp(QStringLiteral("Musterfrau")).toStorageText());
    }

    // Each repetition its own instance, amounts typed as amounts.
    void instancesAndTypes()
    {
        QuonFixture fixture;
        Forms forms;
        Steuer fall;
        // The year passed at the end is 0, and the export of 2018 is accepted with it; the table
        // test passes 2018 and sees an export of 2017 refused.
        const ElsterXmlImport::Result r = ElsterXmlImport::readText(
            exportXml(2018, feld("0200101", QStringLiteral("32.000,00")) + feld("0200101", QStringLiteral("4.500,50"), 1)
                                + feld("0400101", QStringLiteral("Lena")) + feld("0400101", QStringLiteral("Tom"), 1)),
            0);
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(ElsterXmlImport::apply(r, &fall), 4);
        // Wage records count from zero with the first unmarked: no nr goes to Sts0003_, nr 1 to
        // Sts0003_[1]. Amounts are compared in cents, so 32.000,00 must arrive as 3200000.
        QCOMPARE(valueIn(&fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn")),
                 DatenTyp(EuroType::fromCents(3200000)).toStorageText());
        QCOMPARE(valueIn(&fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]"), QStringLiteral("Bruttoarbeitslohn")),
                 DatenTyp(EuroType::fromCents(450050)).toStorageText());
        // Children are numbered from one in braces, unlike the wage records: no nr goes to {1}, nr
        // 1 to {2}.
        QCOMPARE(valueIn(&fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}"), QStringLiteral("ki1_Vorname")),
                 DatenTyp(QStringLiteral("Lena")).toStorageText());
        QCOMPARE(valueIn(&fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), QStringLiteral("ki1_Vorname")),
                 DatenTyp(QStringLiteral("Tom")).toStorageText());
    }

    // The encrypted export is read only with its password; without one it is refused.
    void encryptedExport()
    {
        QuonFixture fixture;
        Forms forms;
        const QString file = fixture.dir.filePath(QStringLiteral("export.elfo"));
        {
            // The inner block closes the file at its end, so the encrypted bytes are on disk
            // before readFile opens it.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(AESCrypt::encrypt(exportXml(2018, feld("0100201", QStringLiteral("Musterfrau"))).toUtf8(),
                                      QStringLiteral("geheim"), 1000));
        }
        // No password callback at all and a callback returning an empty password are separate
        // refusals with their own messages. For a wrong password only the failure is checked, not
        // the wording.
        QVERIFY(ElsterXmlImport::readFile(file, 2018, nullptr).error.contains(QStringLiteral("verschlüsselter Export")));
        QVERIFY(ElsterXmlImport::readFile(file, 2018, [] { return QString(); }).error.contains(QStringLiteral("Kennwort")));
        QVERIFY(!ElsterXmlImport::readFile(file, 2018, [] { return QStringLiteral("falsch"); }).ok());
        const ElsterXmlImport::Result r = ElsterXmlImport::readFile(file, 2018, [] { return QStringLiteral("geheim"); });
        QVERIFY2(r.ok(), qPrintable(r.error));
        QCOMPARE(r.values.size(), 1);
    }

    void fromTheImportMenuIntoANewCase()
    {
        QuonFixture fixture;
        const QString file = fixture.dir.filePath(QStringLiteral("elster-export.elfo"));
        const QString target = fixture.dir.filePath(QStringLiteral("Aus ELSTER.quon"));
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("elster-import.png"));
        int year = 0;
        QString nameShown;
        Interaction::ScriptGuard script;
        // The answers stand in the order the program asks: file, password and report belong to the
        // import, the last two to saving. The file named here does not exist yet; the first step
        // after the new case writes it, before the menu entry is triggered.
        script.expect(Kind::FileOpen).title(QStringLiteral("ELSTER-Datenexport")).answerValue(file);
        script.expect(Kind::Login).title(QStringLiteral("Verschlüsselter ELSTER-Export")).answerLogin(QString(), QStringLiteral("geheim"));
        // The three values are the last name, first name and wage written into the export below.
        script.expect(Kind::Message).title(QStringLiteral("Import von ELSTER-Daten")).text(QStringLiteral("3 Werte wurden aus der Datei"))
            .answer(QStringLiteral("OK"));
        script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));
        ProgramRun run;
        newCaseFromStartCenter(run)
            .then([&] {
                Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
                // The export must carry the case's own year, or the import would refuse it, so it
                // is written only once the new case exists. Without a case the year stays 0 and
                // the check after the run fails.
                year = s ? s->getSteuerjahr() : 0;
                QFile f(file);
                run.check(f.open(QIODevice::WriteOnly), QStringLiteral("Exportdatei"));
                // As an ELSTER program exports it: encrypted with the user's password.
                f.write(AESCrypt::encrypt(exportXml(year, feld("0100201", QStringLiteral("Musterfrau"))
                                                              + feld("0100301", QStringLiteral("Erika"))
                                                              + feld("0200101", QStringLiteral("32.000,00")))
                                              .toUtf8(),
                                          QStringLiteral("geheim"), 1000));
                // Closed before the entry is triggered, as the import reads the same file by its
                // path.
                f.close();
                QAction* entry = importMenuAction(mainWindow(), 50);
                run.check(entry && entry->isEnabled(), QStringLiteral("Eintrag ELSTER-Daten unter Importieren"));
                if (entry)
                    entry->trigger();
            })
            .thenWhen([&] { return script.pending() <= 2; }, QStringLiteral("Import gemeldet"), [&] {
                // Of the five scripted answers two remain once the import has reported, those for
                // saving. Opening the page only then makes sure it is built on the imported
                // values.
                mainWindow()->openDialog(QStringLiteral("AA[M]\\AA0001"));
            })
            .thenWhen([&] {
                // The page may not be on top at once, so the step waits for a dialog with this
                // very path; the step that follows can then use GetTop() without a null check.
                kxFensterStack* stack = GetFensterStack(1);
                auto* d = stack ? qobject_cast<kxDlgPathDialog*>(stack->GetTop()) : nullptr;
                return d && d->dlgPath() == QStringLiteral("AA[M]\\AA0001");
            }, QStringLiteral("Personendaten"), [&] {
                QWidget* d = GetFensterStack(1)->GetTop();
                mainWindow()->window()->resize(1100, 700);
                d->grab().save(shot);
                // The value is taken from the case's variable while the page is open, not from the
                // page's input field.
                const Variable* v = GetSteuerPtr(ProjektIndex::activeIndex())->getVar(QStringLiteral("aa1_Name"), QStringLiteral("Aa_[M]\\Aa0001_"));
                nameShown = v ? v->toQString() : QString();
                // Saving uses up the two answers left in the script: the target file and the
                // declined password.
                runCommand(3064);
            });
        // No step closes the main window, so the run ends with the program still open.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(year > 2000);
        QCOMPARE(nameShown, QStringLiteral("Musterfrau"));
        const CaseFile::LoadResult saved = CaseFile::readCase(target);
        QVERIFY(saved.steuer);
        // Checked on the file read back: the first name and the wage, which the check in the
        // running program did not cover.
        QCOMPARE(valueIn(static_cast<const Steuer*>(saved.steuer.get()), QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname")),
                 DatenTyp(QStringLiteral("Erika")).toStorageText());
        QCOMPARE(valueIn(static_cast<const Steuer*>(saved.steuer.get()), QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"),
                         QStringLiteral("Bruttoarbeitslohn")),
                 DatenTyp(EuroType::fromCents(3200000)).toStorageText());
    }
};

QUON_TEST(TestElsterXmlImport)
#include "tst_elsterxmlimport.moc"
