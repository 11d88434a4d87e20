// The ELSTER test submission and the calculation test's ELSTER step over a
// stand-in transport: the preamble's ends, the transmissions per mode and
// person, a failed transmission, the error lines instead of the generic
// message, the options and flags put back exactly; the step's dispatch by
// program mode and its walk over the VAT records.
#include <mainapp/harness/elstertest.h>
#include <mainapp/harness/elstertestpruefung.h>
#include <mainapp/harness/elstertestschritt.h>
#include <mainapp/harness/elstertestversand.h>
#include <platform/core/datenbase.h>
#include <platform/core/personenlist.h>
#include <platform/core/quonini.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elsterfixture.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QSettings>

#include <memory>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

// Reads an option as text. An unset option becomes the marker "<leer>", so the tests can tell it
// from one holding 0. For example, AuswahlGatte is "<leer>" in a joint transmission but "0" in a
// separate one.
QString option(const char* key, const QString& section = QStringLiteral("Printer"))
{
    const DatenTyp v = kxOptionsGlobal::getOptionData(QLatin1String(key), section);
    return v.isEmptyValue() ? QStringLiteral("<leer>") : v.toQString();
}

// A transport that answers as a row says and notes each transmission:
// "person:signed:Abgabeart:AuswahlStpfl/AuswahlGatte".
struct Stellvertreter {
    EPA_ epa{[](bool) { return static_cast<FormularTypeBase*>(nullptr); }};
    bool hauptfenster = true;
    bool unterstuetzt = true;
    int version = 1;
    bool maske = true;
    bool beide = false;
    // Counted from 1 and looked up with the size of gesendet after the current entry is appended,
    // so {1} makes the first transmission fail.
    QList<int> scheitern; // transmissions (from 1) that fail
    bool fehlerzeilen = false;
    QStringList gesendet;
    QStringList hersteller; // "HerstellerID" at each transmission
    QStringList pins;       // "ElsterSigSelectionPIN" at each transmission
    int pruefungen = 0;
    // The outputKind of epa as it stood during the last transmission; it stays -1 if nothing was
    // sent.
    int druckInfo = -1;
    ElsterErrorList letzte;

    // The callbacks capture this, so the Stellvertreter must outlive the Umgebung it hands out and
    // stay in place. They read the members when called, so a flag changed after this call still
    // counts.
    ElsterTest::Umgebung umgebung()
    {
        ElsterTest::Umgebung u;
        u.printInfo = [this] { return hauptfenster ? &epa : nullptr; };
        u.formContent = [](bool) { return static_cast<FormularTypeBase*>(nullptr); };
        u.isModiActive = [this](quint32) { return maske; };
        u.beideErklaerungen = [this] { return beide; };
        u.isDataTypeSupported = [this](int, int) { return unterstuetzt; };
        u.isElsterBlocked = [](const kxElsterCheckOptions&) { return false; };
        // The reason text and the return value are independent: options that are not for Versand
        // get a text, but the number returned is still version. With version 0 the text becomes
        // the tail of the expected line "zElster::checkElster liefert Fehler: Modul veraltet".
        u.checkElster = [this](const kxElsterCheckOptions& o, QString* why) {
            if (!o.isVersand())
                *why = QStringLiteral("kein Versand");
            else if (version == 0)
                *why = QStringLiteral("Modul veraltet");
            return version;
        };
        u.send = [this](kltElsterTaxData& d, kltElsterCertificate& c) {
            druckInfo = epa.outputKind;
            // The last two options follow each other without a separator: "1:1:4:10" is person 1,
            // signed, Abgabeart 4, AuswahlStpfl 1, AuswahlGatte 0. The options are read here,
            // during the transmission, because the test submission has put them back by the time
            // it returns.
            gesendet << QStringLiteral("%1:%2:%3:%4%5")
                            .arg(int(d.getBesitzer()))
                            .arg(c.isEmpty() ? 0 : 1)
                            .arg(option("Abgabeart"), option("AuswahlStpfl"), option("AuswahlGatte"));
            hersteller << option("HerstellerID");
            pins << option("ElsterSigSelectionPIN");
            // Cleared for each transmission, so that errors() reports on the latest one and never
            // repeats the lines of an earlier failure.
            letzte.clear();
            // The entry was appended above, so the size is the number of this transmission, and a
            // failed one is listed in gesendet too.
            if (scheitern.contains(gesendet.size())) {
                if (fehlerzeilen)
                    letzte << ElsterErrorZeile(7, QStringLiteral("abgelehnt"));
                return false;
            }
            return true;
        };
        // Printing succeeds exactly when the caller names a PDF file.
        u.print = [](kltElsterTaxData&, const kltElsterPrintOptions& o) { return !o.pdfDatei.isEmpty(); };
        u.errors = [this] { return letzte; };
        // Counts the checks. The row in which transmission 1 fails expects four transmissions but
        // three checks, so a failed transmission is not checked.
        u.pruefen = [this](kltElsterJahressteuerData&, BesitzerType, bool) { ++pruefungen; };
        return u;
    }
};

// The options a submission changes or could change and has to leave as it found them. An option
// added here is compared before and after in both preamble and jahressteuer.
const char* const Geschuetzt[] = {"Abgabeart", "ElsterBescheidrueck", "ElsterSigArt", "HerstellerID",
                                  "ElsterSigSelectionPIN", "ElsterSigPath", "AuswahlStpfl", "AuswahlGatte"};

// A snapshot of the protected options as "key=value" lines. The key is part of each line, so a
// failed comparison names the option that differs.
QStringList geschuetzt()
{
    QStringList out;
    for (const char* key : Geschuetzt)
        out << QLatin1String(key) + '=' + option(key);
    // This one lies outside the Printer section that the loop reads, so it is fetched separately.
    out << "MITWIRK=" + option("MITWIRK_ANGEHOERIGER_STEUERBERATENDER_BERUFE", QString());
    return out;
}

} // namespace

// Qt Test calls init and cleanup around each data row, not just each function, so no row sees the
// options, log lines or case data of the one before.
class TestElsterTestVersand : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The fixture comes first because the configuration and the certificate are placed in its
        // folder, and the variable is set before pfad() is asked for the configuration's location.
        m_fixture = std::make_unique<QuonFixture>();
        // The test configuration of the run: certificate and PIN.
        qputenv("QUON_ELSTER_TESTKONFIG", m_fixture->dir.filePath("elstertest.ini").toLocal8Bit());
        m_zertifikat = m_fixture->dir.filePath("test.pfx");
        QFile(m_zertifikat).open(QIODevice::WriteOnly);
        QSettings conf(ElsterTestKonfiguration::pfad(), QSettings::IniFormat);
        conf.setValue("Zertifikat/Pfad", m_zertifikat);
        conf.setValue("Zertifikat/PIN", "314159");
        // Writes the configuration to disk now, before a test reads it.
        conf.sync();
        ElsterTest::fillSampleCase();
        // What the user configured.
        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("74931")), "HerstellerID", "Printer");
        // The user's values differ from those of the test run: this path is not m_zertifikat, and
        // Abgabeart is 2 while the transmissions run with 4. A value that was not put back
        // therefore shows up in the comparison.
        kxOptionsGlobal::updateOptionData(DatenTyp(QStringLiteral("/home/erika/eigen.pfx")), "ElsterSigPath", "Printer");
        kxOptionsGlobal::updateOptionData(DatenTyp(2u), "Abgabeart", "Printer");
        kxOptionsGlobal::updateOptionData(DatenTyp(1), "AuswahlStpfl", "Printer");
        // Drops what the setup logged, since the tests compare complete lists of log lines.
        LogCapture::clear();
    }
    void cleanup()
    {
        qunsetenv("QUON_ELSTER_TESTKONFIG");
        m_fixture.reset();
    }

    // The ends of the preamble: nothing sent; only the three options the
    // test leaves set have changed.
    void preamble_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<bool>("anwenderVorher");
        QTest::addColumn<QString>("zeile");
        QTest::addColumn<QString>("anwenderNachher");
        // Without a main window the run ends before it touches an option, so all three remain
        // "<leer>". In the other rows they are already set when the run stops.
        QTest::newRow("kein Hauptfenster") << "kein Hauptfenster" << false << "ViewControllerBase nicht vorhanden." << "<leer>";
        QTest::newRow("Datenart nicht unterstützt, Anwender war leer")
            << "nicht unterstützt" << false << "Datenart ESt für 2018 wird noch nicht unterstützt." << "0";
        QTest::newRow("Datenart nicht unterstützt, Anwender war gesetzt")
            << "nicht unterstützt" << true << "Datenart ESt für 2018 wird noch nicht unterstützt." << "1";
        QTest::newRow("Versionsprüfung scheitert")
            << "Version" << false << "zElster::checkElster liefert Fehler: Modul veraltet" << "0";
    }
    void preamble()
    {
        QFETCH(QString, fall);
        QFETCH(bool, anwenderVorher);
        QFETCH(QString, zeile);
        QFETCH(QString, anwenderNachher);
        // 5 is neither 0 nor 1, so the "1" expected afterwards shows that the option was rewritten
        // as a plain yes or no and not merely left alone.
        if (anwenderVorher)
            kxOptionsGlobal::updateOptionData(DatenTyp(5), "ElsterTestversandAnwender", "Printer");
        Stellvertreter s;
        s.hauptfenster = fall != "kein Hauptfenster";
        s.unterstuetzt = fall != "nicht unterstützt";
        s.version = fall == "Version" ? 0 : 1;
        // A value other than the 9 seen during a transmission, so that a changed and unrestored
        // outputKind is noticed.
        s.epa.outputKind = 3;
        const QStringList before = geschuetzt();
        LogCapture::clear();
        testElsterVersand(s.umgebung(), nullptr);
        // Both levels are joined, so the test demands exactly one line in total and leaves open
        // whether it is a warning or an error.
        QCOMPARE(LogCapture::texts(LogLevel::Warning) + LogCapture::texts(LogLevel::Error), QStringList{zeile});
        QVERIFY(s.gesendet.isEmpty());
        QCOMPARE(geschuetzt(), before);
        QCOMPARE(s.epa.outputKind, 3);
        QCOMPARE(option("ElsterTestversandAnwender"), anwenderNachher);
        QCOMPARE(option("ElsterShowSupportInfo"), fall == "kein Hauptfenster" ? QStringLiteral("<leer>") : QStringLiteral("1"));
        QCOMPARE(option("ProcessAllPossibleSteuerarten"), fall == "kein Hauptfenster" ? QStringLiteral("<leer>") : QStringLiteral("0"));
    }

    void jahressteuer_data()
    {
        QTest::addColumn<bool>("maske");
        QTest::addColumn<bool>("beide");
        QTest::addColumn<QList<int>>("scheitern");
        QTest::addColumn<bool>("fehlerzeilen");
        QTest::addColumn<QStringList>("gesendet");
        QTest::addColumn<int>("pruefungen");
        QTest::addColumn<QStringList>("fehler");
        // With isModiActive answering false, one transmission and one check remain; with true
        // there are four of each. Person 3 stands for the joint return.
        QTest::newRow("Maske inaktiv: nur Übertragung 4")
            << false << false << QList<int>() << false << QStringList{"3:1:4:1<leer>"} << 1 << QStringList();
        QTest::newRow("gemeinsam, vier Übertragungen")
            << true << false << QList<int>() << false
            << QStringList{"3:1:4:1<leer>", "3:1:4:1<leer>", "3:1:4:1<leer>", "3:1:4:1<leer>"} << 4 << QStringList();
        // Each spouse is sent separately with only their own selection set: person 1 with 1 and 0,
        // then person 2 with 0 and 1.
        QTest::newRow("beide Ehegatten: erst 1, dann 2")
            << false << true << QList<int>() << false << QStringList{"1:1:4:10", "2:1:4:01"} << 2 << QStringList();
        QTest::newRow("Übertragung 1 scheitert, 2 läuft mit D1")
            << true << false << QList<int>{1} << false
            << QStringList{"3:1:4:1<leer>", "3:1:4:1<leer>", "3:1:4:1<leer>", "3:1:4:1<leer>"} << 3
            << QStringList{"kltElsterTaxCore::send() verlief fehlerhaft."};
        // The transport supplies its own error line, which replaces the general send() message.
        // The only transmission failed, so no check follows.
        QTest::newRow("Fehlerzeilen statt der allgemeinen Meldung")
            << false << false << QList<int>{1} << true << QStringList{"3:1:4:1<leer>"} << 0
            << QStringList{"ELSTER 7: abgelehnt"};
    }
    void jahressteuer()
    {
        QFETCH(bool, maske);
        QFETCH(bool, beide);
        QFETCH(QList<int>, scheitern);
        QFETCH(bool, fehlerzeilen);
        QFETCH(QStringList, gesendet);
        QFETCH(int, pruefungen);
        QFETCH(QStringList, fehler);
        // Two returns are a couple assessed separately.
        if (beide)
            GetSteuerPtr(ProjektIndex::activeIndex())
                ->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))
                ->getVar(QStringLiteral("aa1_Veranlagungsart"), QString(), true)
                ->setValue(DatenTyp(int(PersonenList::WahlEinzelveranlagungEhegatten)));
        Stellvertreter s;
        s.maske = maske;
        s.beide = beide;
        s.scheitern = scheitern;
        s.fehlerzeilen = fehlerzeilen;
        const QStringList before = geschuetzt();
        // The bytes are taken before the run for the comparison at the end. If the file could not
        // be read, this would be empty, and opening it again below would fail the test.
        const QByteArray file = [this] {
            QFile f(m_fixture->dir.filePath("options.ini"));
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        testElsterVersand(s.umgebung(), nullptr);
        QCOMPARE(s.gesendet, gesendet);
        QCOMPARE(s.pruefungen, pruefungen);
        QCOMPARE(LogCapture::texts(LogLevel::Error), fehler);
        // Also fails if nothing was sent, since druckInfo would then still be -1.
        QCOMPARE(s.druckInfo, 9);
        // The manufacturer id stays the configured one; the PIN is there
        // for the process only and never in a log line.
        for (const QString& h : s.hersteller)
            QCOMPARE(h, QStringLiteral("74931"));
        for (const QString& p : s.pins)
            QCOMPARE(p, QStringLiteral("314159"));
        QVERIFY(LogCapture::lines().filter("314159").isEmpty());
        // Every option is back, and the user's option file is as it was.
        QCOMPARE(geschuetzt(), before);
        // This option stays changed after the run, yet the file comparison below finds nothing new
        // on disk: the change is held in memory only.
        QCOMPARE(option("ProcessAllPossibleSteuerarten"), QStringLiteral("0"));
        QFile f(m_fixture->dir.filePath("options.ini"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), file);
    }

    // A missing certificate is one error line; the transmissions are still tried.
    void missingCertificate()
    {
        QFile::remove(m_zertifikat);
        Stellvertreter s;
        // Reduces the run to a single transmission, so the count below is 1 and not 4.
        s.maske = false;
        testElsterVersand(s.umgebung(), nullptr);
        QCOMPARE(LogCapture::texts(LogLevel::Error), QStringList{QStringLiteral("Zertifikat nicht gefunden: %1.").arg(m_zertifikat)});
        QCOMPARE(s.gesendet.size(), 1);
    }

    // ---- the calculation test's ELSTER step

    void schritt_data()
    {
        // modi is a bit mask of active program modes. pruefung selects the check instead of the
        // submission; the two counts are the expected calls of each callback.
        QTest::addColumn<quint32>("modi");
        QTest::addColumn<bool>("pruefung");
        QTest::addColumn<int>("versand");
        QTest::addColumn<int>("pruefungen");
        QTest::addColumn<QString>("warnung");
        QTest::newRow("Einkommensteuer") << quint32(0x1) << false << 1 << 0 << QString();
        QTest::newRow("Einkommensteuer, beide Tests genannt: nur die Prüfung") << quint32(0x1) << true << 0 << 1 << QString();
        QTest::newRow("EÜR ohne Umsatzsteuer: drei Tests") << quint32(0x200) << false << 3 << 0 << QString();
        QTest::newRow("kein Modus, Versand") << quint32(0x0) << false << 0 << 0
                                             << "CALC_elster_versand wird für dieses Modul nicht unterstützt.";
        QTest::newRow("kein Modus, Prüfung") << quint32(0x0) << true << 0 << 0
                                             << "CALC_elster_check wird für dieses Modul nicht unterstützt.";
    }
    void schritt()
    {
        QFETCH(quint32, modi);
        QFETCH(bool, pruefung);
        QFETCH(int, versand);
        QFETCH(int, pruefungen);
        QFETCH(QString, warnung);
        FormularType content;
        content.pages() << Identifikator();
        int gesendet = 0, geprueft = 0;
        quint32 flags = 0;
        QString iniFlags, schema;
        ElsterTest::SchrittUmgebung u;
        // Any common bit counts as active, so with modi 0 every question is answered with no and
        // the step can only warn.
        u.isModiActive = [modi](quint32 mask) { return (modi & mask) != 0; };
        u.isDataTypeSupported = [](int, int) { return true; };
        u.epaContent = [&content](bool) { return &content; };
        u.epaBereit = [](FormularTypeBase* c, int) { return c != nullptr; };
        u.steuer = [] { return GetSteuerPtr(ProjektIndex::activeIndex()); };
        // Runs inside the callbacks because the flags and the option hold their test values only
        // during the step; after runElsterSchritt returns they are already reset.
        auto seen = [&] {
            flags = KLT::global::kx_getTestFlags();
            iniFlags = QuonIni().getString("TestFlags");
            schema = option("ERiCSchemaValidierung");
        };
        // These modes involve no VAT record, so the pointer must be null. A failing QVERIFY leaves
        // only the lambda, so the call is then not counted either.
        u.versand = [&](Va0000_* va) { QVERIFY(!va); ++gesendet; seen(); };
        u.pruefung = [&](Va0000_* va) { QVERIFY(!va); ++geprueft; seen(); };
        // Starts at 0, so that the 1 seen during the step and the 0 afterwards prove both the
        // switch and its undoing.
        kxOptionsGlobal::updateOptionData(DatenTyp(0), "ERiCSchemaValidierung", "Printer");
        KLT::global::kx_setTestFlags(TESTFLAG_DEVELOPER);
        ElsterTest::runElsterSchritt(pruefung, u);
        QCOMPARE(gesendet, versand);
        QCOMPARE(geprueft, pruefungen);
        QCOMPARE(LogCapture::texts(LogLevel::Warning), warnung.isEmpty() ? QStringList() : QStringList{warnung});
        if (versand + pruefungen > 0) {
            QCOMPARE(flags, quint32(TESTFLAG_ELSTER_TEST));
            QCOMPARE(iniFlags, QStringLiteral("512"));
            QCOMPARE(schema, QStringLiteral("1"));
        }
        // The flags end at 0, not at the TESTFLAG_DEVELOPER set before the step, and the ini entry
        // is removed instead of being set to 0.
        QCOMPARE(KLT::global::kx_getTestFlags(), quint32(0));
        QVERIFY(!QuonIni().contains("TestFlags"));
        QCOMPARE(option("ERiCSchemaValidierung"), QStringLiteral("0"));
    }

    // A list of three VAT records, one of them empty: two tests, each with
    // its record's ELSTER record, which stays attached.
    void vatRecords()
    {
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        QList<DatenBase*> records;
        for (int i = 1; i <= 3; ++i)
            records << steuer->GetDB(QStringLiteral("Va_[M]\\Va0010_{%1}").arg(i), true);
        // Only the first and third records get a value; the second stays empty and must be
        // skipped.
        records[0]->getVar("va10_Zeitraum", QString(), true)->setValue(DatenTyp(QStringLiteral("01")));
        records[2]->getVar("va10_Zeitraum", QString(), true)->setValue(DatenTyp(QStringLiteral("03")));
        QList<DatenBase*> seen;
        // Starts from the standard environment and replaces just the mode query and the
        // submission, so the walk over the records is the real one.
        ElsterTest::SchrittUmgebung u = ElsterTest::SchrittUmgebung::standard();
        u.isModiActive = [](quint32 mask) { return (mask & 0x20000) != 0; };
        // Keeps the record and not va, because the comparison takes place after the step has
        // finished.
        u.versand = [&](Va0000_* va) { seen << static_cast<ElsterTest::VaDaten*>(va)->record(); };
        ElsterTest::runElsterSchritt(false, u);
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.value(0), records[0]->findDB("Va0000_"));
        QCOMPARE(seen.value(1), records[2]->findDB("Va0000_"));
        QCOMPARE(seen.value(0)->GetParentPtr(), records[0]);
        // Skipping must also leave no trace: no ELSTER record is attached to the empty VAT record.
        QVERIFY(!records[1]->findDB("Va0000_"));
    }

    // An advance return: a VAT record without period or tax number sends
    // nothing; one of a quarter is sent signed as the VAT data kind.
    void advanceReturn()
    {
        Stellvertreter s;
        Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
        DatenBase* leer = steuer->GetDB(QStringLiteral("Va_[M]\\Va0010_{1}"), true);
        ElsterTest::VaDaten ohneWerte(leer->GetDB(QStringLiteral("Va0000_"), true));
        testElsterVersand(s.umgebung(), &ohneWerte);
        QCOMPARE(LogCapture::texts(LogLevel::Error), QStringList{"Va0000_::initAbgabe() fehlerhaft."});
        QVERIFY(s.gesendet.isEmpty());
        QCOMPARE(option("Abgabeart"), QStringLiteral("2"));

        // The error of the first half must not count in the second.
        LogCapture::clear();
        DatenBase* quartal = steuer->GetDB(QStringLiteral("Va_[M]\\Va0010_{2}"), true);
        // Period 42 is the second quarter, as the expected title shows.
        quartal->getVar("va10_Zeitraum", QString(), true)->setValue(DatenTyp(42));
        quartal->getVar("va10_Steuernummer", QString(), true)->setValue(DatenTyp(QStringLiteral("21/815/08150")));
        quartal->getVar("va10_Kz81", QString(), true)->setValue(DatenTyp(EuroType::fromCents(100000)));
        ElsterTest::VaDaten va(quartal->GetDB(QStringLiteral("Va0000_"), true));
        ElsterTest::Umgebung u = s.umgebung();
        u.isDataTypeSupported = [](int art, int jahr) { return ElsterAPI::Service::isDataTypeSupported(art, jahr); };
        QStringList titel;
        // A copy taken before u.send is replaced; calling u.send from within the new function
        // would recurse without end.
        const auto send = u.send;
        u.send = [&](kltElsterTaxData& d, kltElsterCertificate& c) {
            titel << QStringLiteral("%1 %2").arg(d.getDatenart()).arg(d.titel());
            return send(d, c);
        };
        testElsterVersand(u, &va);
        QCOMPARE(titel, QStringList{"2 Umsatzsteuer-Voranmeldung 2. Quartal 2018"});
        QCOMPARE(s.gesendet.size(), 1);
        // Person 1, signed, Abgabeart 4; the two selection options are left open because the
        // comparison stops before them.
        QVERIFY(s.gesendet.first().startsWith(QStringLiteral("1:1:4")));
        QVERIFY2(LogCapture::texts(LogLevel::Warning).filter("unterstützt").isEmpty(),
                 qPrintable(LogCapture::texts(LogLevel::Warning).join('\n')));
    }

private:
    std::unique_ptr<QuonFixture> m_fixture;
    // Kept so that missingCertificate can delete the file and expect its path in the error line.
    QString m_zertifikat;
};

QUON_TEST(TestElsterTestVersand)
#include "tst_elstertestversand.moc"
