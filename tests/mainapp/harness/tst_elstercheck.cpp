// The ELSTER check and preview test of the test mode: where its preamble
// ends, what each pass validates and previews, the preview PDFs, the VAT
// advance return, and the options put back exactly on every way out.
#include <mainapp/filing/elstercheck.h>
#include <mainapp/harness/elstertest.h>
#include <mainapp/views/viewcontroller.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/elstergui/druckdialog.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

// Sets one variable by its full path, creating record and variable where they are missing.
// "Aa_[M]\Aa0001_\aa1_Name" is split at its last part: aa1_Name is the field, what stands before
// it names the record.
void setze(Steuer& f, const char* path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(QString::fromUtf8(path), record, field, QLatin1Char('\\'), true);
    f.GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// Ledig is a single person with all fields the check wants, Getrennt a couple of whom each files,
// OhneName a single person without a surname.
enum Fall { Ledig, Getrennt, OhneName };

// Builds the chosen case, hands it to project 0 and makes that project active, which is where the
// check looks for it.
void openCase(Fall fall)
{
    auto steuer = std::make_unique<Steuer>();
    steuer->setSteuerjahr(2018);
    steuer->setModi(1);
    setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Vorname", DatenTyp(QStringLiteral("Erika")));
    // The surname is left out altogether rather than set to an empty text.
    if (fall != OhneName)
        setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Name", DatenTyp(QStringLiteral("Musterfrau")));
    setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Geburtsdatum", DatenTyp(QDate(1980, 3, 2)));
    // The spouse gets a first name and a birth date but no surname, so this case fails in the
    // spouse's pass while the taxpayer's pass is complete.
    if (fall == Getrennt) {
        setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Familienstand", DatenTyp(1));
        setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Veranlagungsart", DatenTyp(2));
        setze(*steuer, "Aa_[M]\\Aa0006_\\aa6_Vorname", DatenTyp(QStringLiteral("Max")));
        setze(*steuer, "Aa_[M]\\Aa0006_\\aa6_Geburtsdatum", DatenTyp(QDate(1979, 1, 5)));
    }
    // Ownership moves to the project here; steuer is null from this line on.
    kx_setSteuerPtr(ProjektIndex(0), std::move(steuer));
    ProjektIndex::setActiveIndex(ProjektIndex(0));
}

// An option that is not set gives a null value. The tests rely on that to tell an absent option
// from one that holds 0.
DatenTyp option(const char* key, const char* section = "Printer")
{
    return kxOptionsGlobal::getOptionData(QLatin1String(key), QLatin1String(section));
}

// A main window over an opened case. Deriving from the fixture means that its folder and options
// exist before the window is built and outlast it.
struct Window : QuonFixture {
    std::unique_ptr<kxQvkMainWindow> window;
    explicit Window(Fall fall = Ledig)
    {
        GlobalInst::instance().setSteuerjahr(2018);
        KLT::Project::setAvailibleModi(0xFFFFFFFF);
        KLT::Project::setCurrentModi(0x1);
        // The case is opened before the window is made, so the window comes up with an active
        // project.
        openCase(fall);
        window.reset(new kxQvkMainWindow(nullptr, Qt::WindowFlags()));
        // The spool folder lies inside the fixture's folder, where a test can place files for the
        // check to find.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(dir.filePath(QStringLiteral("spool"))),
                                                       QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
        // Messages from building the window are dropped; the tests count lines exactly.
        LogCapture::clear();
    }
    ~Window()
    {
        // The window goes first, while the cases it works on still exist.
        window.reset();
        kx_deleteAllSteuerPtr();
    }
    // The cast is not checked at run time: it holds as long as the main window's controller is a
    // ViewController.
    EPA_* epa() const { return static_cast<ViewController*>(window->viewController())->printInfo(); }
};

// An advance return whose forms cannot be collected, or which builds the
// annual data object of the taxpayer.
class TestVoranmeldung : public Va0000_
{
public:
    // Init is what initAbgabe() reports; built stays 0 until data is built and then holds the
    // number of ids passed in.
    bool init = false;
    int built = 0;
    int getElsterDatenart() const override { return ElsterAPI::DatenartESt; }
    quint8 getKorrigiert() const override { return 0; }
    bool initAbgabe(declSlist<Identifikator>& ids) override
    {
        // Both ids are added even when the call reports failure. A built of 0 thus shows that the
        // result was respected and not that the list was empty.
        ids.append(new Identifikator);
        ids.append(new Identifikator);
        return init;
    }
    kltElsterTaxData* buildElsterData(const declSlist<Identifikator>& ids, FormularTypeBase*) override
    {
        built = int(ids.size());
        return new kltElsterJahressteuerData(BESITZER_STPFL, false, false, ElsterAPI::SteuerbescheidRequest(true));
    }
};

} // namespace

class TestElsterCheck : public QObject
{
    Q_OBJECT
private slots:
    // Without a main window the check logs one line and returns before it writes an option; the
    // three options read here would be set or changed further on.
    void withoutMainWindowNothingIsTouched()
    {
        QuonFixture fixture;
        openCase(Ledig);
        testElsterPruefung(nullptr);
        QCOMPARE(LogCapture::texts(), QStringList{QStringLiteral("ViewControllerBase nicht vorhanden.")});
        QVERIFY(option("ElsterTestversandAnwender").isNull());
        QVERIFY(option("ElsterShowSupportInfo").isNull());
        QVERIFY(option("Abgabeart").isNull());
        kx_deleteAllSteuerPtr();
    }

    // Where the preamble ends the test: the line logged, the test user mark
    // 1 when it held a value, else 0, the print information's output kind
    // as before, the support info left at 1, no preview made.
    void preambleEnds_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<bool>("gesperrt");
        QTest::addColumn<QVariant>("anwender");
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<int>("danach");
        // An invalid QVariant means the mark is not set beforehand. The other rows use 5, which
        // differs from both possible results, so a mark left alone would be noticed.
        QTest::newRow("year without data kind") << 2010 << false << QVariant() << "Datenart ESt für 2010 wird noch nicht unterstützt." << 0;
        QTest::newRow("year without data kind, mark 5") << 2010 << false << QVariant(5) << "Datenart ESt für 2010 wird noch nicht unterstützt." << 1;
        QTest::newRow("office refuses") << 2018 << true << QVariant(5) << "zElster::checkElster liefert Fehler: " << 1;
    }
    void preambleEnds()
    {
        QFETCH(int, jahr);
        QFETCH(bool, gesperrt);
        QFETCH(QVariant, anwender);
        QFETCH(QString, zeile);
        QFETCH(int, danach);
        Window w;
        // Only the global year is changed; the case itself was built for 2018 and stays so.
        GlobalInst::instance().setSteuerjahr(jahr);
        if (gesperrt) {
            // An empty file named "gesperrt" in the spool folder is enough to make the office
            // check refuse. The folder has to be made first, as opening a file does not create it.
            QVERIFY(QDir().mkpath(w.dir.filePath(QStringLiteral("spool"))));
            QFile mark(w.dir.filePath(QStringLiteral("spool/gesperrt")));
            QVERIFY(mark.open(QIODevice::WriteOnly));
        }
        if (anwender.isValid())
            kxOptionsGlobal::updateOptionData(DatenTyp(anwender.toInt()), QStringLiteral("ElsterTestversandAnwender"), QStringLiteral("Printer"));
        // A value set by hand, so that an output kind changed and not put back shows up below.
        w.epa()->outputKind = 3;
        testElsterPruefung(nullptr);
        // The refusal is logged as an error, the unsupported year as a warning, so the level to
        // read depends on the row.
        const QStringList lines = LogCapture::texts(gesperrt ? LogLevel::Error : LogLevel::Warning);
        QCOMPARE(lines.size(), 1);
        // Only the fixed start is compared, because the refusal line goes on with the text of the
        // failure.
        QVERIFY2(lines.first().startsWith(zeile), qPrintable(lines.first()));
        QCOMPARE(option("ElsterTestversandAnwender").toInt(), danach);
        QCOMPARE(option("ElsterShowSupportInfo").toInt(), 1);
        QCOMPARE(w.epa()->outputKind, 3);
        // Still absent, which shows that the test ended before the part that switches the filing
        // options.
        QVERIFY(option("Abgabeart").isNull());
        QVERIFY(option("ElsterBescheidrueckEmail", "FileProperties").isNull());
    }

    // The passes of the annual path: one for both (3) or one per spouse
    // when each files, each validated on its own; a case that validates
    // logs nothing.
    void annualPasses_data()
    {
        // The enum is passed as int, a type Qt Test can store without registration, and is cast
        // back in the test.
        QTest::addColumn<int>("fall");
        QTest::addColumn<QStringList>("fehler");
        QTest::newRow("single, valid") << int(Ledig) << QStringList();
        QTest::newRow("single without name") << int(OhneName)
                                          << QStringList{"ELSTER 12 [Name (Steuerpflichtige Person) (Kennzahl 0100201)]: Das Pflichtfeld ist nicht ausgefüllt."};
        QTest::newRow("spouses each filing, spouse without name")
            << int(Getrennt) << QStringList{"ELSTER 12 [Name (Ehegatte) (Kennzahl 0100202)]: Das Pflichtfeld ist nicht ausgefüllt."};
    }
    void annualPasses()
    {
        QFETCH(int, fall);
        QFETCH(QStringList, fehler);
        // The braces matter: with round brackets this line would declare a function named w and
        // build no window.
        Window w{Fall(fall)};
        testElsterPruefung(nullptr);
        // A failed validation names its fields, never the generic line.
        QVERIFY2(LogCapture::texts(LogLevel::Warning).isEmpty(), qPrintable(LogCapture::texts(LogLevel::Warning).join('\n')));
        QCOMPARE(LogCapture::texts(LogLevel::Error), fehler);
        // After a full check both switches read 0, unlike the early ends above, where the test
        // user mark can remain 1.
        QCOMPARE(option("ProcessAllPossibleSteuerarten").toInt(), 0);
        QCOMPARE(option("ElsterTestversandAnwender").toInt(), 0);
    }

    // Spouses each filing: the taxpayer's pass sees only the taxpayer's
    // fields, the spouse's pass only the spouse's.
    void eachSpouseOwnPass()
    {
        Window w(Getrennt);
        // Empties the taxpayer's surname in the open case. The spouse has none from the start, so
        // now both passes have one field to report.
        GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))->getVar(QStringLiteral("aa1_Name"))->setValue(DatenTyp());
        testElsterPruefung(nullptr);
        // Two lines, taxpayer first, each once: a pass that also looked at the other person's
        // fields would add further lines. The outer brackets keep the macro from splitting the
        // list at its comma.
        QCOMPARE(LogCapture::texts(LogLevel::Error),
                 (QStringList{"ELSTER 12 [Name (Steuerpflichtige Person) (Kennzahl 0100201)]: Das Pflichtfeld ist nicht ausgefüllt.",
                              "ELSTER 12 [Name (Ehegatte) (Kennzahl 0100202)]: Das Pflichtfeld ist nicht ausgefüllt."}));
    }

    // The options the check switches come back exactly: a set value as it
    // was, an absent one absent again.
    void optionsBackExactly_data()
    {
        QTest::addColumn<bool>("vorher");
        QTest::newRow("absent") << false;
        QTest::newRow("set") << true;
    }
    void optionsBackExactly()
    {
        QFETCH(bool, vorher);
        Window w;
        if (vorher) {
            // The values are chosen to be awkward: a 0 must come back as 0 and must not turn into
            // an absent option.
            kxOptionsGlobal::updateOptionData(DatenTyp(1u), QStringLiteral("Abgabeart"), QStringLiteral("Printer"));
            kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("ElsterBescheidrueck"), QStringLiteral("Printer"));
            kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("erika@example.org")), QStringLiteral("ElsterBescheidrueckEmail"), QStringLiteral("FileProperties"));
        }
        // The certificate options are compared as storage text before and after, which treats
        // numbers, texts and absent values alike.
        const char* const zertifikat[] = {"ElsterSigArt", "ElsterSigPath", "ElsterSigSelectionPIN", "HerstellerID"};
        QStringList zertifikatVorher;
        for (const char* key : zertifikat)
            zertifikatVorher << option(key).toStorageText();
        testElsterPruefung(nullptr);
        QVERIFY2(LogCapture::texts(LogLevel::Error).isEmpty(), qPrintable(LogCapture::texts(LogLevel::Error).join('\n')));
        // isNull() must be the opposite of vorher: absent before means absent after, and set
        // before means set after.
        QCOMPARE(option("Abgabeart").isNull(), !vorher);
        QCOMPARE(option("ElsterBescheidrueck").isNull(), !vorher);
        // This option is not set in either row, so it has to be absent both times.
        QCOMPARE(option("ElsterBescheidrueckEhepartner", "FileProperties").isNull(), true);
        if (vorher) {
            QCOMPARE(option("Abgabeart").toInt(), 1);
            QCOMPARE(option("ElsterBescheidrueck").toInt(), 0);
            QCOMPARE(option("ElsterBescheidrueckEmail", "FileProperties").toQString(), QStringLiteral("erika@example.org"));
        }
        // No certificate option is touched by a check without sending.
        QStringList zertifikatNachher;
        for (const char* key : zertifikat)
            zertifikatNachher << option(key).toStorageText();
        QCOMPARE(zertifikatNachher, zertifikatVorher);
    }

    // The PDFs of a preview: each missing one is one error line with its
    // title and path.
    void previewPdfs_data()
    {
        QTest::addColumn<QStringList>("dateien");
        QTest::addColumn<QStringList>("zeilen");
        QTest::newRow("none") << QStringList() << QStringList();
        QTest::newRow("present") << QStringList{"da.pdf"} << QStringList();
        QTest::newRow("missing") << QStringList{"fehlt.pdf"} << QStringList{"kltElsterTaxCore::preview() PDF für Titel fehlt.pdf nicht gefunden [%1/fehlt.pdf]."};
        // Three files with two missing: the function returns 2 and logs two lines in the order of
        // the list, with nothing for the one that exists.
        QTest::newRow("present and missing")
            << QStringList{"da.pdf", "weg.pdf", "fehlt.pdf"}
            << QStringList{"kltElsterTaxCore::preview() PDF für Titel weg.pdf nicht gefunden [%1/weg.pdf].",
                           "kltElsterTaxCore::preview() PDF für Titel fehlt.pdf nicht gefunden [%1/fehlt.pdf]."};
    }
    void previewPdfs()
    {
        QFETCH(QStringList, dateien);
        QFETCH(QStringList, zeilen);
        QuonFixture fixture;
        // The file is created empty; the check asks whether it is there and does not need a
        // readable PDF.
        QFile da(fixture.dir.filePath(QStringLiteral("da.pdf")));
        QVERIFY(da.open(QIODevice::WriteOnly));
        da.close();
        kltElsterPDFItemList list;
        // Each entry is a pair of path and title, in that order; the title "Titel weg.pdf" appears
        // in the line before the path in brackets.
        for (const QString& d : dateien)
            list << qMakePair(fixture.dir.filePath(d), QStringLiteral("Titel ") + d);
        QCOMPARE(kx_checkElsterPdfs(list, QStringLiteral("kltElsterTaxCore::preview()")), zeilen.size());
        // The folder is known only at run time, so it is put into the expected lines here.
        for (QString& z : zeilen)
            z = z.arg(fixture.dir.path());
        QCOMPARE(LogCapture::texts(LogLevel::Error), zeilen);
    }

    // The advance return: forms that cannot be collected give one line and
    // nothing is built; collected ones are built, checked and previewed.
    void advanceReturn_data()
    {
        QTest::addColumn<bool>("init");
        QTest::addColumn<QStringList>("fehler");
        QTest::newRow("forms not collected") << false << QStringList{"Va0000_::initAbgabe() fehlerhaft."};
        QTest::newRow("checked and previewed") << true << QStringList();
    }
    void advanceReturn()
    {
        QFETCH(bool, init);
        QFETCH(QStringList, fehler);
        Window w;
        TestVoranmeldung va;
        va.init = init;
        // Passing a return takes the advance path; the other tests pass null and get the annual
        // one.
        testElsterPruefung(&va);
        QCOMPARE(LogCapture::texts(LogLevel::Error), fehler);
        // Both ids reach the builder when the forms were collected, which gives 2; otherwise the
        // builder is not called and 0 remains.
        QCOMPARE(va.built, init ? 2 : 0);
        // The annual path's options are not touched for an advance return.
        QVERIFY(option("Abgabeart").isNull());
    }
};

QUON_TEST(TestElsterCheck)
#include "tst_elstercheck.moc"
