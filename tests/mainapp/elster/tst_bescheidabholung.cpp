// The assessment retrieval test and the assessment value check: the
// account file, the dump of a person's assessments (numbers by list
// position, explanation lines, a record given twice), the passes and their
// references, the sending-service channel's early ends, the login to the
// test service, and the records the value check flags.
#include <mainapp/filing/bescheidwertcheck.h>
#include <mainapp/harness/bescheidabholtest.h>
#include <mainapp/harness/testharness.h>
#include <mainapp/harness/testkonto.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterbds.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QDir>
#include <QFile>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

// Builds one assessment whose office, year, date and ticket are fixed, so test records differ in
// tax number and values alone. The pairs keep the order given, which lets a test pass the same
// name twice. Amounts are written in cents: "12000" comes out of the dump as 120.00.
ElsterBDS bescheid(const QList<QPair<QString, QString>>& werte, const QString& steuernummer = QStringLiteral("11/000/12345"))
{
    ElsterAPI::SteuerbescheidData d;
    d.steuernummer = steuernummer;
    d.finanzamt = QStringLiteral("Finanzamt (lokale Stelle)");
    d.jahr = 2018;
    d.bescheiddatum = QDate(2019, 4, 1);
    d.ticket = QStringLiteral("FA1");
    d.werte = werte;
    return ElsterBDS(ElsterAPI::Steuerbescheid(d));
}

// Writes one field of a case by its path. The text is split at the backslashes into a record part
// and a field name, and both lookups are used without a null check, so a path has to name both, as
// "Aa_[M]\Aa0001_\aa1_Vorname" does.
void setze(Steuer& f, const char* path, const DatenTyp& value)
{
    QString record, field;
    Varlist::SeparatePath(QString::fromUtf8(path), record, field, QLatin1Char('\\'), true);
    f.GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// The active case: a couple filing separately (each spouse a pass) or a
// single taxpayer.
void openCase(bool getrennt)
{
    // The case is filled while this function still owns it. Ownership passes on with the move into
    // kx_setSteuerPtr, after which the local pointer is null, so any further field has to be set
    // before that call.
    auto steuer = std::make_unique<Steuer>();
    steuer->setSteuerjahr(2018);
    steuer->setModi(1);
    setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Vorname", DatenTyp(QStringLiteral("Erika")));
    if (getrennt) {
        // These fields are what turns the case into two passes. With them passesAndReferences
        // expects one file for each spouse, without them the single file fall_Beide.txt.
        setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Familienstand", DatenTyp(1));
        setze(*steuer, "Aa_[M]\\Aa0001_\\aa1_Veranlagungsart", DatenTyp(2));
        setze(*steuer, "Aa_[M]\\Aa0006_\\aa6_Vorname", DatenTyp(QStringLiteral("Max")));
    }
    kx_setSteuerPtr(ProjektIndex(0), std::move(steuer));
    ProjektIndex::setActiveIndex(ProjektIndex(0));
    // The active case's file properties live in the options: no filing
    // records of an earlier case.
    kxOptionsGlobal::updateOptionData(DatenTyp(), QString::fromLatin1(AbgabeContainer::Key), QStringLiteral("FileProperties"));
}

// Dumps one person's assessments into a fresh list and flattens it to text. Entries read "name =
// value", with "U:" before the values the tests look up, so a dump without entries has no line
// containing " = ".
QStringList dumpLines(int person)
{
    Varlist list(QStringLiteral("dump"));
    kx_bescheidDump(person, list);
    QStringList lines;
    Varlist::writeVarlistComplete(list, lines);
    return lines;
}

// Returns the raw option value rather than a number, so that a test can tell an option that is not
// set (isNull) from one set to 0.
DatenTyp option(const char* key, const char* section = "Printer")
{
    return kxOptionsGlobal::getOptionData(QLatin1String(key), QLatin1String(section));
}

// Base for tests that need an open case. QuonFixture is constructed first, so its directory
// already exists when the spool and case paths are built from it. The case lives in memory at
// project index 0.
struct CaseFixture : QuonFixture {
    explicit CaseFixture(bool getrennt = false)
    {
        GlobalInst::instance().setSteuerjahr(2018);
        openCase(getrennt);
        // The spool lies inside the fixture's directory and is set as a non-persistent option, so
        // this path is not meant for the stored options.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(dir.filePath(QStringLiteral("spool"))),
                                                       QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
        // The second sub-test name lets a first run write its missing reference file.
        // passesAndReferences depends on this: it starts without a reference and reads the one the
        // first run left.
        KLT::testrun::set(true, QStringLiteral("IO"), QStringLiteral("Calculation"),
                          {QStringLiteral("ElsterBescheidabholung"), QStringLiteral("CreateReferenceIfNotExists")}, true);
        // Just a path; the fixture writes no file there. Its base name gives the reference files
        // their prefix: fall.quon leads to fall_Beide.txt.
        caseFile = dir.filePath(QStringLiteral("fall.quon"));
    }
    // Runs before the base class is torn down, so the cases are released while the fixture still
    // exists.
    ~CaseFixture() { kx_deleteAllSteuerPtr(); }
    QString caseFile;
};

} // namespace

// Qt Test calls each slot once for every row of its "_data" partner. The test functions create
// their fixture as a local, so each row begins with its own directory, and the case tests also
// open a new case.
class TestBescheidabholung : public QObject
{
    Q_OBJECT
private slots:
    void accountFile_data()
    {
        QTest::addColumn<QByteArray>("inhalt");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("passwort");
        QTest::newRow("prefixes") << QByteArray("konto=erika\npassword=geheim 1\n") << "erika" << "geheim 1";
        // The first two lines count and the third is ignored. Blanks, tabs and the carriage return
        // around a value are dropped, while the row above shows that a blank inside the password
        // stays.
        QTest::newRow("no prefixes, trimmed") << QByteArray("  erika \t\n geheim\r\nweiter\n") << "erika" << "geheim";
        // A missing second line is no failure: the read still succeeds and the password is empty.
        QTest::newRow("one line") << QByteArray("konto=erika") << "erika" << "";
        // The prefix is looked for before the blanks are trimmed. The leading blank keeps "konto="
        // from being recognised, so it remains part of the name; trimming first would give "erika"
        // instead.
        QTest::newRow("prefix not at the start") << QByteArray(" konto=erika\nx password=y\n") << "konto=erika" << "x password=y";
        QTest::newRow("utf-8") << QByteArray("konto=j\xc3\xb6rg\npassword=\xc3\xa4\xc3\xb6\n") << QString::fromUtf8("jörg") << QString::fromUtf8("äö");
    }
    void accountFile()
    {
        QFETCH(QByteArray, inhalt);
        QFETCH(QString, name);
        QFETCH(QString, passwort);
        QuonFixture fixture;
        QFile f(fixture.dir.filePath(TestKonto::dateiname()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(inhalt);
        // Closing writes out the buffered bytes. The reader opens the file again by its path and
        // could otherwise find it empty.
        f.close();
        TestKonto konto;
        QVERIFY(kx_readTestKonto(f.fileName(), konto));
        QCOMPARE(konto.name, name);
        QCOMPARE(konto.passwort, passwort);
        QVERIFY(!kx_readTestKonto(fixture.dir.filePath(QStringLiteral("fehlt.txt")), konto));
    }

    // List positions number the assessments: an empty position adds nothing
    // and uses up its number.
    void dumpNumbersByPosition()
    {
        CaseFixture f;
        // List 0 is the taxpayer's, or the couple's in a joint case, and list 1 the spouse's. The
        // dump counts persons differently: person 3 reads list 0 here.
        ElsterBDSListe_ liste(ProjektIndex::activeIndex(), 0, true);
        QVERIFY(liste.append(bescheid({{"Kirchensteuer", "0"}})));
        // The append has to succeed for an empty assessment as well, since it must occupy position
        // 2 for the next one to become number 3.
        QVERIFY(liste.append(ElsterBDS()));
        QVERIFY(liste.append(bescheid({{"Kirchensteuer", "12000"}}, QStringLiteral("11/000/99999"))));
        const QStringList lines = dumpLines(3);
        QVERIFY2(lines.contains("1. Bescheid SteuerNr = U:11/000/12345"), qPrintable(lines.join('\n')));
        QVERIFY(lines.contains("3. Bescheid SteuerNr = U:11/000/99999"));
        // The pattern is anchored at the line start, so a "2. Bescheid" further inside some other
        // line would not fail the check.
        QVERIFY(lines.filter(QRegularExpression("^2\\. Bescheid")).isEmpty());
        QVERIFY(lines.contains("3. Bescheid Bescheidwert Kirchensteuer = U:formattedString:12000 | nativeString:120.00 | type:Betrag | text:"));
        QVERIFY(lines.contains("1. Bescheid Rechenzentrum::Name = U:Finanzamt (lokale Stelle)"));
        QVERIFY(lines.contains("1. Bescheid VeranlagungsJahr = U:2018"));
        // The spouse's list is the spouse's pass; it has none here.
        QVERIFY(dumpLines(2).filter(" = ").isEmpty());
    }

    // Explanation lines are numbered with two digits at least; a record
    // given twice keeps the later value; a value's "%1" stays as it is.
    void dumpVariables_data()
    {
        QTest::addColumn<int>("erlaeuterungen");
        QTest::addColumn<QStringList>("namen");
        QTest::addColumn<QStringList>("fehlen");
        QTest::newRow("one line") << 1 << QStringList{"1. Bescheid Erlaeuterung Zeile 01"} << QStringList{"1. Bescheid Erlaeuterung Zeile 1"};
        // Two digits are a minimum width, not a fixed one: number 1 becomes "01" and 100 stays
        // "100". The names that must be missing catch a count that runs one too far and a padding
        // to three digits.
        QTest::newRow("a hundred lines") << 100
                                         << QStringList{"1. Bescheid Erlaeuterung Zeile 01", "1. Bescheid Erlaeuterung Zeile 09",
                                                        "1. Bescheid Erlaeuterung Zeile 99", "1. Bescheid Erlaeuterung Zeile 100"}
                                         << QStringList{"1. Bescheid Erlaeuterung Zeile 101", "1. Bescheid Erlaeuterung Zeile 001"};
    }
    void dumpVariables()
    {
        QFETCH(int, erlaeuterungen);
        QFETCH(QStringList, namen);
        QFETCH(QStringList, fehlen);
        QList<QPair<QString, QString>> werte{{"Kirchensteuer", "100"}, {"Hinweis", "50% %1 Abzug"}, {"Kirchensteuer", "200"}};
        // The records carry three digits, Erlaeuterung001 onwards, while the dump's names use two
        // at least. The number must therefore be formatted anew and not copied from the record
        // name.
        for (int k = 1; k <= erlaeuterungen; ++k)
            werte.append({QStringLiteral("Erlaeuterung%1").arg(k, 3, 10, QLatin1Char('0')), QStringLiteral("Zeile %1").arg(k)});
        const QHash<QString, QString> v = kx_bescheidDumpVariablen(bescheid(werte), 1);
        for (const QString& n : namen)
            QVERIFY2(v.contains(n), qPrintable(n));
        for (const QString& n : fehlen)
            QVERIFY2(!v.contains(n), qPrintable(n));
        QCOMPARE(v.value("1. Bescheid Erlaeuterung Zeile 01"), QStringLiteral("Zeile 1"));
        // Checks the last line through the same two-digit rule. For 100 lines the name ends in
        // "Zeile 100" and the value is "Zeile 100"; for one line this is the same entry as in the
        // check before.
        QCOMPARE(v.value(QStringLiteral("1. Bescheid Erlaeuterung Zeile %1").arg(erlaeuterungen, 2, 10, QLatin1Char('0'))),
                 QStringLiteral("Zeile %1").arg(erlaeuterungen));
        QCOMPARE(v.value("1. Bescheid Bescheidwert Kirchensteuer"),
                 QStringLiteral("formattedString:200 | nativeString:1.00 | type:Betrag | text:"));
        // A "%1" inside a value would be replaced if the text went through a later QString::arg
        // call. The expected text shows it intact in both places.
        QCOMPARE(v.value("1. Bescheid Bescheidwert Hinweis"),
                 QStringLiteral("formattedString:50% %1 Abzug | nativeString:50% %1 Abzug | type:Text | text:"));
        // Explanations are lines of their own, not values.
        QVERIFY(v.keys().filter("Bescheidwert Erlaeuterung").isEmpty());
    }

    // One pass for both, or one per spouse when each files; each pass
    // compares its own file; the options come back.
    void passesAndReferences_data()
    {
        QTest::addColumn<bool>("getrennt");
        QTest::addColumn<QStringList>("dateien");
        // The names are in alphabetical order because the directory is listed sorted by name. For
        // the separate couple the first file is therefore the spouse's, which is why the test then
        // looks for list 1's 300 cents, shown as 3.00.
        QTest::newRow("joint") << false << QStringList{"fall_Beide.txt"};
        QTest::newRow("each spouse") << true << QStringList{"fall_Ehegatte.txt", "fall_Stpfl.txt"};
    }
    void passesAndReferences()
    {
        QFETCH(bool, getrennt);
        QFETCH(QStringList, dateien);
        CaseFixture f(getrennt);
        // Both lists are filled in both rows. In the joint row the reference must show list 0's
        // amount, 100 cents as 1.00, although the spouse's list holds 300.
        ElsterBDSListe_(ProjektIndex::activeIndex(), 0, true).append(bescheid({{"Kirchensteuer", "100"}}));
        ElsterBDSListe_(ProjektIndex::activeIndex(), 1, true).append(bescheid({{"Kirchensteuer", "300"}}));
        kxOptionsGlobal::updateOptionData(DatenTyp(5), QStringLiteral("ElsterTestversandAnwender"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("AuswahlStpfl"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionData(DatenTyp(7), QStringLiteral("ElsterBescheidabholungsfilter"), QStringLiteral("Printer"));
        // Kept as storage text so that the comparison after the run works whatever the option
        // held, without the test assuming a default.
        const QString cez = option("ElsterBescheidUseLocalCEZ").toStorageText();
        testElsterBescheidabholung(f.caseFile);
        QCOMPARE(QDir(f.dir.filePath("Referenz")).entryList(QDir::Files, QDir::Name), dateien);
        const QStringList ref = kx_readTestLines(f.dir.filePath("Referenz/" + dateien.first()));
        QVERIFY2(ref.contains(getrennt ? "1. Bescheid Bescheidwert Kirchensteuer = U:formattedString:300 | nativeString:3.00 | type:Betrag | text:"
                                       : "1. Bescheid Bescheidwert Kirchensteuer = U:formattedString:100 | nativeString:1.00 | type:Betrag | text:"),
                 qPrintable(ref.join('\n')));
        QCOMPARE(option("ElsterTestversandAnwender").toInt(), 1);
        QCOMPARE(option("ElsterShowSupportInfo").toInt(), 1);
        QCOMPARE(option("ElsterBescheidabholungsfilter").toInt(), 7);
        QCOMPARE(option("ElsterBescheidUseLocalCEZ").toStorageText(), cez);
        QCOMPARE(option("AuswahlStpfl").toInt(), 1);
        // This option was not set before the run, so it must be unset again afterwards; a leftover
        // 0 would fail here.
        QVERIFY(option("AuswahlGatte").isNull());
        QVERIFY2(LogCapture::texts(LogLevel::Error).isEmpty(), qPrintable(LogCapture::texts(LogLevel::Error).join('\n')));
        // The next run compares equal and changes nothing.
        LogCapture::clear();
        // The references exist now, so this run compares instead of creating. A difference would
        // show up as a log entry or a file in Generiert; a directory that does not exist also
        // lists as empty.
        testElsterBescheidabholung(f.caseFile);
        QVERIFY2(LogCapture::texts(LogLevel::Error).isEmpty(), qPrintable(LogCapture::texts(LogLevel::Error).join('\n')));
        QVERIFY2(LogCapture::texts(LogLevel::Warning).isEmpty(), qPrintable(LogCapture::texts(LogLevel::Warning).join('\n')));
        QVERIFY(QDir(f.dir.filePath("Generiert")).entryList(QDir::Files).isEmpty());
    }

    // Early ends of a pass: no comparison; passes that all end early warn
    // that no values were found.
    void earlyEnds_data()
    {
        QTest::addColumn<bool>("abschnitt");
        QTest::addColumn<bool>("sendedienst");
        QTest::addColumn<QStringList>("warnungen");
        QTest::newRow("no assessment section") << false << false
                                               << QStringList{"Datenstruktur für Bescheide nicht vorhanden", "keine Bescheidwerte gefunden"};
        // The directory is not known until the fixture exists, so the row holds "%1" in its place
        // and the test fills it in later.
        QTest::newRow("sending service without account file")
            << true << true
            << QStringList{"testkonto.txt [%1/testkonto.txt] nicht gefunden. ohne Tamrik-Konto-Zugangsdaten kein login moeglich.",
                           "keine Bescheidwerte gefunden"};
    }
    void earlyEnds()
    {
        QFETCH(bool, abschnitt);
        QFETCH(bool, sendedienst);
        QFETCH(QStringList, warnungen);
        CaseFixture f;
        if (abschnitt)
            ElsterBDSListe_(ProjektIndex::activeIndex(), 0, true).append(bescheid({{"Kirchensteuer", "100"}}));
        if (sendedienst) {
            // A transmitted sending-service record in the active case leads the pass to that
            // channel, which needs the account file. None is written here, so the pass ends there
            // even though the case already holds an assessment.
            kltAbgabeDaten r(kltAbgabeDaten::VorgangSendedienst, BESITZER_BEIDE);
            r.setSendedienstStatus(kltAbgabeDaten::SendedienstUebermittelt);
            QVERIFY(AbgabeContainer().update(r));
        }
        testElsterBescheidabholung(f.caseFile);
        // Texts without a placeholder are left out because QString::arg prints a warning of its
        // own when there is nothing to replace.
        for (QString& w : warnungen)
            if (w.contains(QLatin1String("%1")))
                w = w.arg(QDir::cleanPath(f.dir.path()));
        // The whole list is compared, so an additional warning or a different order fails too.
        QCOMPARE(LogCapture::texts(LogLevel::Warning), warnungen);
        // The fixture allows missing references to be created, so a pass that went on to the
        // comparison could have left this file.
        QVERIFY(!QFile::exists(f.dir.filePath("Referenz/fall_Beide.txt")));
    }

    // The login to the test service: server 2 answers, the configured one
    // does not; the options are back afterwards; a wrong password fails.
    void loginToTheTestService_data()
    {
        QTest::addColumn<QByteArray>("datei");
        QTest::addColumn<bool>("ok");
        QTest::newRow("account") << QByteArray("konto=erika\npassword=Geheim-2018\n") << true;
        QTest::newRow("wrong password") << QByteArray("erika\nfalsch\n") << false;
    }
    void loginToTheTestService()
    {
        QFETCH(QByteArray, datei);
        QFETCH(bool, ok);
        QuonFixture fixture;
        DienstCertificates certs;
        QVERIFY(certs.make(fixture.dir.path()));
        const QString data = fixture.dir.filePath(QStringLiteral("dienst"));
        QVERIFY(QDir().mkpath(data));
        // The accounts are written before the service starts on the same directory. The password
        // here is what the first row's file must match.
        DienstProcess::writeAccounts(data, {{QStringLiteral("2001"), QStringLiteral("erika"), QStringLiteral("Geheim-2018"), 2}});
        DienstProcess dienst;
        QVERIFY(dienst.start(data, certs.path("server.pem"), certs.path("server.key")));
        // The configured address points to a port where no service is expected, so a successful
        // login has to come through TestBaseUrl. The local service uses a certificate made for
        // this test, hence the matching ca.pem.
        setCloudOptions(QStringLiteral("https://127.0.0.1:1"), certs.path("ca.pem"), 5000, QStringLiteral("quon-test"));
        // The address is asked for after the service has started.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(dienst.baseUrl()), QStringLiteral("TestBaseUrl"), QStringLiteral("Cloud"));
        QFile f(fixture.dir.filePath(TestKonto::dateiname()));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(datei);
        f.close();
        kxCloudAccessManager::Error error;
        // The return value, the error object and the manager's login state have to agree, for
        // success as well as for failure.
        QCOMPARE(kx_loginTestKonto(f.fileName(), error), ok);
        QCOMPARE(error.isOk(), ok);
        QCOMPARE(kxCloudAccessManager::getInstance()->isLoggedIn(), ok);
        QCOMPARE(LogCapture::texts(LogLevel::Error), ok ? QStringList() : QStringList{"loginToAst failed"});
        // The password is in no log line.
        QVERIFY(LogCapture::lines().filter("Geheim-2018").isEmpty());
        QVERIFY(LogCapture::lines().filter("falsch").isEmpty());
        QCOMPARE(option("BaseUrl", "Cloud").toQString(), QStringLiteral("https://127.0.0.1:1"));
        // Null, not merely a default value: the login must leave no trace of the server and test
        // mode it may switch to.
        QVERIFY(option("Server", "Cloud").isNull());
        QVERIFY(option("MembershipTestMode", "Cloud").isNull());
        // The access manager is shared by the whole process. It is logged out and reads the
        // options again so that the missing-file check does not start from the earlier login.
        kxCloudAccessManager::getInstance()->logout();
        kxCloudAccessManager::getInstance()->reloadOptions();
        QVERIFY(!kx_loginTestKonto(fixture.dir.filePath("fehlt.txt"), error));
        QVERIFY(LogCapture::texts(LogLevel::Warning).contains(fixture.dir.filePath("fehlt.txt") + " konnte nicht geöffnet werden"));
        // Puts neutral cloud options back and has the shared manager read them, so later tests do
        // not inherit this service's address or certificate path.
        setCloudOptions(QString(), QString(), 30000, QString());
        kxCloudAccessManager::getInstance()->reloadOptions();
    }

    // The value check flags exactly "" and "0", the taxpayer's lines
    // first, only the current assessment of each list.
    void valueCheck_data()
    {
        QTest::addColumn<bool>("abschnitt");
        QTest::addColumn<QStringList>("zeilen");
        QTest::newRow("no assessments") << false << QStringList();
        QTest::newRow("both persons")
            << true
            << QStringList{"Mann - Nummer: Kirchensteuer WertText: ", "Mann - Nummer: Soli WertText: 0",
                           "Frau - Nummer: Zinsen WertText: 0"};
    }
    void valueCheck()
    {
        QFETCH(bool, abschnitt);
        QFETCH(QStringList, zeilen);
        CaseFixture f(true);
        if (abschnitt) {
            ElsterBDSListe_ mann(ProjektIndex::activeIndex(), 0, true);
            // An older entry, no longer the current one once the later came.
            mann.append(bescheid({{"Alt", "0"}}, QStringLiteral("11/000/00001")));
            // The check compares text, not numbers. "" and "0" are reported, whereas "0.00" and "
            // 0" pass although both amount to zero, and "5" passes as an ordinary value.
            mann.append(bescheid({{"Kirchensteuer", ""}, {"Steuer", "0.00"}, {"Soli", "0"}, {"Zuschlag", " 0"}, {"Summe", "5"}}));
            // Positions count from 0 here, so 1 is the second entry. The older one also holds a
            // "0", and its name "Alt" is absent from the expected lines.
            QCOMPARE(mann.GetAktuellerBescheidNr(), 1);
            // The empty explanation record must not be reported, although an empty value elsewhere
            // is: the expected lines for "Frau" contain Zinsen alone.
            ElsterBDSListe_(ProjektIndex::activeIndex(), 1, true).append(bescheid({{"Zinsen", "0"}, {"Erlaeuterung001", ""}}));
        }
        QCOMPARE(kx_falscheBescheidwerte(ProjektIndex::activeIndex()), zeilen);
    }
};

QUON_TEST(TestBescheidabholung)
#include "tst_bescheidabholung.moc"
