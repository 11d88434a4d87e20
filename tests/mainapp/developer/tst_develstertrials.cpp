// The developer's ELSTER trials by number on a window of the program: the
// sample objection's reasons, the file and JSON errors of 124 to 128, a
// failed send that prints nothing (a sent one prints the copy of the
// transmission), the annual data sent with its test mark and printed on the
// JSON-TestPrinter, and 150 with and without a filing agent.
#include <mainapp/developer/debugcommands.h>
#include <mainapp/developer/developercommands.h>
#include <mainapp/developer/develstertrials.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/abgabeagent.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/druckauftrag.h>
#include <platform/elster/einspruchdata.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elster/elsterspool.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/developer/develstertest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elsterfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using DevElsterTest::protocolLines;

namespace {

// The command numbers these tests call. cleanup() goes through the list to take the handlers out
// again, so a number used in a new test belongs here too.
const int Ids[] = {122, 123, 124, 125, 126, 127, 128, 150};

// Returns the path, or an empty string when the file can't be opened or fewer bytes than given
// were taken. The file is closed on return, so a command may read it straight away.
QString write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return QString();
    return path;
}

// The title of the file dialog, meant for the commands that ask for a file: 124 and 125 read an
// objection, 126 to 128 the annual data.
QString caption(int id)
{
    return id <= 125 ? QStringLiteral("Einspruch-Daten öffnen ...") : QStringLiteral("Jahressteuer-Daten öffnen ...");
}

} // namespace

// One tax office process serves all tests, while the fixture, the window and the sample case are
// made anew for each. The spool and the office's protocol outlive a single test, so init() has to
// clear what an earlier one left there.
class TestDevElsterTrials : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // m_spool is the folder shared by the program and the office; m_amtData is the office's own
    // folder, whose protocol shows what really arrived.
    QString m_spool, m_amtData;
    ElsterTestPki::FinanzamtProcess m_amt;
    std::unique_ptr<QuonFixture> m_fixture;
    std::unique_ptr<kxQvkMainWindow> m_window;

private slots:
    void initTestCase()
    {
        // Sends QStandardPaths to its test locations. annualData() deletes a folder below
        // AppDataLocation, which without this would be in the user's real data.
        QStandardPaths::setTestModeEnabled(true);
        const QString pki = m_dir.filePath(QStringLiteral("pki"));
        m_spool = m_dir.filePath(QStringLiteral("spool"));
        m_amtData = m_dir.filePath(QStringLiteral("finanzamt"));
        QVERIFY(QDir().mkpath(pki) && ElsterTestPki::make(pki));
        // The office is given ca.pem from the same key folder that holds the user.pfx set in
        // init(), so the keys must have been made before it starts.
        QVERIFY(m_amt.start(m_spool, QDir(pki).filePath(QStringLiteral("ca.pem")), m_amtData));
    }
    void cleanupTestCase() { m_amt.stop(); }
    void init()
    {
        // The fixture comes first because the print file set further down lies in its folder. The
        // handlers are registered again for every test, since cleanup() replaces them with
        // nullptr.
        m_fixture = std::make_unique<QuonFixture>();
        DevElsterTrials::registerAtStartup();
        m_window = std::make_unique<kxQvkMainWindow>(nullptr, Qt::WindowFlags());
        ElsterTest::fillSampleCase();
        ElsterTest::setSpool(m_spool);
        // The user's certificate: the office takes only signed transmissions.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(m_dir.filePath(QStringLiteral("pki/user.pfx"))),
                                                       QStringLiteral("ElsterSigPath"), QStringLiteral("Printer"));
        // The program's current printer prints into a PDF file.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(m_fixture->dir.filePath(QStringLiteral("druck.pdf"))),
                                                       QStringLiteral("DruckDatei"), QStringLiteral("Printer"));
        // Tests count the protocol lines from zero, for example exactly one after a send, so the
        // lines of the previous test must go.
        QFile::remove(m_amtData + QStringLiteral("/protokoll.jsonl"));
        // This marker file makes sending fail. Left over from a "gesperrt" row, it would make the
        // later sends fail as well.
        QFile::remove(QDir(m_spool).filePath(QStringLiteral("gesperrt")));
    }
    void cleanup()
    {
        // The previews are windows of their own and are deleted here, so that the next test finds
        // only the one it opened.
        for (const QWidget* w : kxDokumentVorschau::openPreviews())
            delete w;
        m_window.reset();
        for (int id : Ids)
            DebugCommands::add(id, nullptr);
        // The agent is reachable through a static instance. Without this, the row of printModels()
        // that runs without a case could find the agent of an earlier test.
        KLT::AbgabeAgent::kill();
        QuonTest::resetCaseState();
        m_fixture.reset();
    }

    void sampleReasons()
    {
        const QList<ElsterAPI::BegruendungItem> gruende = DevElsterTrials::musterBegruendungen();
        QCOMPARE(gruende.size(), 3);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(gruende[i].titel.startsWith(QStringLiteral("%1. Lorem ipsum dolor sit amet").arg(i + 1)));
            // The length includes the number in front. As 1 to 3 have one digit each, the three
            // titles are equally long.
            QCOMPARE(gruende[i].titel.size(), 75);
            QCOMPARE(gruende[i].text.size(), 477);
            QCOMPARE(gruende[i].text, gruende[0].text);
            QVERIFY(gruende[i].text.endsWith(QStringLiteral("At vero eos et accusam et")));
            QVERIFY(!gruende[i].html);
        }
    }

    // 122: the preview window shows the objection with its three reasons.
    void sampleObjectionPreview()
    {
        // Nothing is expected here, neither a file dialog nor a certificate login: the preview
        // works on the built-in sample alone.
        Interaction::ScriptGuard script; // no question
        m_window->debugHistory(122);
        QVERIFY(script.verify());
        const QList<kxDokumentVorschau*> previews = kxDokumentVorschau::openPreviews();
        QCOMPARE(previews.size(), 1);
        QCOMPARE(previews.first()->viewerType(), 18);
        // simplified() turns line breaks and runs of blanks into single spaces, so a title that
        // wraps on the page is still found as one text.
        const QString text = previews.first()->pageTexts().join(QLatin1Char('\n')).simplified();
        for (const char* n : {"1.", "2.", "3."})
            QVERIFY2(text.contains(QLatin1String(n) + QStringLiteral(" Lorem ipsum dolor sit amet,")), qPrintable(text));
        // The preview must not transmit anything, so the office's protocol stays empty.
        QVERIFY(protocolLines(m_amtData).isEmpty());
    }

    void cancelledFileDialog_data()
    {
        QTest::addColumn<int>("id");
        for (int id : {124, 125, 126, 127, 128})
            QTest::newRow(qPrintable(QString::number(id))) << id;
    }
    void cancelledFileDialog()
    {
        QFETCH(int, id);
        Interaction::ScriptGuard script;
        // Cancelling doesn't end the command quietly. It goes on with an empty file name, which is
        // why the message ends in "[Datei:]" with nothing after the colon.
        script.expect(Kind::FileOpen).title(caption(id)).cancel();
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("Datei ist nicht vorhanden. [Datei:]"));
        m_window->debugHistory(id);
        QVERIFY(script.verify());
        QCOMPARE(script.asked().value(0).filter, QStringLiteral("*.json"));
        // The script's text() is also used with mere fragments such as "gesperrt", so the full
        // wording is compared here. Entry 0 of asked() is the file dialog, entry 1 the message.
        QCOMPARE(script.asked().value(1).text, QStringLiteral("Datei ist nicht vorhanden. [Datei:]"));
        QVERIFY(protocolLines(m_amtData).isEmpty());
    }

    void unreadableOrBrokenFile_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("inhalt"); // empty: a folder in place of the file
        QTest::addColumn<QString>("meldung");
        QJsonParseError e;
        // The array is opened and never closed. The same bytes are parsed here to get Qt's own
        // error text, so the expected message follows the wording of the Qt in use.
        const QByteArray kaputt = "{\"besitzer\": 1, \"gruende\": [}";
        QJsonDocument::fromJson(kaputt, &e);
        const QString parse = QStringLiteral("Beim Lesen der JSON-Daten ist ein Fehler aufgetreten: ") + e.errorString();
        for (int id : {124, 125, 126, 127, 128}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 Syntaxfehler").arg(id))) << id << QString::fromUtf8(kaputt) << parse;
            // The %1 stays in the message because the path isn't known yet: QtTest calls the data
            // function before init(), which creates the fixture and its folder.
            QTest::newRow(qPrintable(QStringLiteral("%1 Ordner").arg(id)))
                << id << QString() << QStringLiteral("Datei konnte leider nicht lesend geladen werden. [Datei:%1]");
        }
        // Valid JSON that is no data of the kind: the platform's refusal.
        QJsonParseError illegal;
        // No parse yields this error here, since the text is valid JSON. The code is set by hand
        // just to obtain the matching errorString().
        illegal.error = QJsonParseError::IllegalValue;
        QTest::newRow("126 Einspruch statt Jahresdaten")
            << 126 << "{\"datenart\": 20, \"besitzer\": 1}"
            << QStringLiteral("Beim Lesen der JSON-Daten ist ein Fehler aufgetreten: ") + illegal.errorString();
    }
    void unreadableOrBrokenFile()
    {
        QFETCH(int, id);
        QFETCH(QString, inhalt);
        QFETCH(QString, meldung);
        QString datei = m_fixture->dir.filePath(QStringLiteral("daten.json"));
        // A folder under the file's name exists but can't be opened for reading. That leads to the
        // read error and not to the "nicht vorhanden" message of the cancelled dialog.
        if (inhalt.isEmpty())
            QVERIFY(QDir().mkpath(datei));
        else
            QVERIFY(!write(datei, inhalt.toUtf8()).isEmpty());
        // Only the folder rows carry the placeholder; arg() on a text without one would just print
        // a warning.
        if (meldung.contains(QStringLiteral("%1")))
            meldung = meldung.arg(datei);
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(caption(id)).answerValue(datei);
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(meldung);
        m_window->debugHistory(id);
        QVERIFY(script.verify());
        QCOMPARE(script.asked().value(1).text, meldung);
        QVERIFY(protocolLines(m_amtData).isEmpty());
    }

    // 123 and 125 print the copy of what was sent, and only after a send.
    void printOnlyAfterASend_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("gesperrt");
        // Four rows: each command once with the office open and once with it locked.
        for (int id : {123, 125}) {
            QTest::newRow(qPrintable(QStringLiteral("%1 gesendet").arg(id))) << id << false;
            QTest::newRow(qPrintable(QStringLiteral("%1 gesperrt").arg(id))) << id << true;
        }
    }
    void printOnlyAfterASend()
    {
        QFETCH(int, id);
        QFETCH(bool, gesperrt);
        // The marker has to lie in the spool before the command runs; init() removes it for the
        // next row.
        if (gesperrt)
            QVERIFY(!write(QDir(m_spool).filePath(QStringLiteral("gesperrt")), "wartung").isEmpty());
        const QString druck = m_fixture->dir.filePath(QStringLiteral("druck.pdf"));
        Interaction::ScriptGuard script;
        // 125 asks for a file, while 123 takes the built-in sample. The file gets a single reason,
        // so the count at the end tells the two apart: 1 for 125 and 3 for 123.
        if (id == 125) {
            ElsterAPI::EinspruchData einspruch;
            einspruch.setBescheiddatum(QDate(2019, 7, 1));
            einspruch.setSteuernummer(QStringLiteral("11/000/12345"));
            einspruch.setGruende({{QStringLiteral("Arbeitsmittel"), QStringLiteral("Die Rechnungen liegen bei."), false}});
            const QString datei = write(m_fixture->dir.filePath(QStringLiteral("einspruch.json")), einspruch.toJson());
            script.expect(Kind::FileOpen).title(caption(id)).answerValue(datei);
        }
        // Expected in the locked rows too: the certificate is asked for before the lock is
        // reported.
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        if (gesperrt)
            script.expect(Kind::Message).title(QStringLiteral("ELSTER-Fehler")).text(QStringLiteral("gesperrt"));
        else
            script.expect(Kind::Message).title(QStringLiteral("ELSTER")).text(QStringLiteral("erfolgreich"));
        m_window->debugHistory(id);
        QVERIFY(script.verify());
        // init() set this path as the print file. It must exist after a send and must not exist
        // after a failed one.
        QCOMPARE(QFile::exists(druck), !gesperrt);
        const QList<kltAbgabeDaten> records =
            AbgabeContainer().getSortedAbgabeList({kltAbgabeDaten::VorgangEinspruchAuthentifiziert}, BESITZER_STPFL);
        // A failed send leaves no record in the case either, and nothing more is to be checked for
        // it.
        QCOMPARE(records.size(), gesperrt ? 0 : 1);
        if (gesperrt)
            return;
        QVERIFY(records.first().isGedruckt());
        // The office is a process of its own and writes its protocol in its own time, so the line
        // is waited for. Only then may first() be used.
        QTRY_COMPARE(protocolLines(m_amtData).size(), 1);
        const QJsonObject eingang = QJsonDocument::fromJson(protocolLines(m_amtData).first().toUtf8()).object();
        QCOMPARE(eingang.value(QStringLiteral("datenart")).toInt(), int(ElsterAPI::DatenartEinspruch));
        QCOMPARE(eingang.value(QStringLiteral("gruende")).toArray().size(), id == 123 ? 3 : 1);
        QVERIFY(eingang.value(QStringLiteral("signiert")).toBool());
    }

    // 126 checks, 128 sends the annual data with the test mark and prints on
    // the JSON-TestPrinter; a check with an unknown field number says why.
    void annualData_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("unbekannteKennzahl");
        QTest::addColumn<QString>("titel");
        QTest::addColumn<QString>("text");
        // 126 only checks, so even its good row sends nothing. 128 sends, but refuses an unknown
        // field number with the same message as the check.
        QTest::newRow("126") << 126 << false << "ELSTER" << "keine Fehler";
        QTest::newRow("126 unbekannte Kennzahl") << 126 << true << "ELSTER-Fehler" << "Die Kennzahl 9999999 ist unbekannt.";
        QTest::newRow("128") << 128 << false << "ELSTER" << "erfolgreich";
        QTest::newRow("128 unbekannte Kennzahl") << 128 << true << "ELSTER-Fehler" << "Die Kennzahl 9999999 ist unbekannt.";
    }
    void annualData()
    {
        QFETCH(int, id);
        QFETCH(bool, unbekannteKennzahl);
        QFETCH(QString, titel);
        QFETCH(QString, text);
        ElsterErrorList errors;
        // Built from the sample case that init() filled, so the file has the form the commands
        // expect; only the extra field below makes it wrong.
        QJsonObject datensatz =
            kltElsterCore::buildDatensatz(ProjektIndex::activeIndex(), BESITZER_BEIDE, ElsterAPI::DatenartESt, 2018, errors);
        if (unbekannteKennzahl) {
            // toArray() gives a copy. The extended array must be inserted again, or the record
            // would keep its old fields.
            QJsonArray felder = datensatz.value(QStringLiteral("felder")).toArray();
            felder.append(QJsonObject{{QStringLiteral("kz"), QStringLiteral("9999999")}, {QStringLiteral("wert"), QStringLiteral("U:x")}});
            datensatz.insert(QStringLiteral("felder"), felder);
        }
        const QString datei = write(m_fixture->dir.filePath(QStringLiteral("jahr.json")), QJsonDocument(datensatz).toJson());
        // The printer's folder: in the data folder of the test's home.
        const QString ordner = QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
                                   .filePath(QStringLiteral("JSON-TestPrinter"));
        // This folder isn't below the fixture's and survives from row to row. An old print would
        // spoil the count of files, and the printer is released before and after for the same
        // reason.
        QDir(ordner).removeRecursively();
        kxPrinterList::freePrivatePrinter(QStringLiteral("JSON-TestPrinter"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(caption(id)).answerValue(datei);
        // The login comes for 128 in both rows, also when the unknown field number then prevents
        // the send.
        if (id == 128)
            script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).title(titel).text(text);
        m_window->debugHistory(id);
        QVERIFY(script.verify());
        const QStringList gedruckt = QDir(ordner).entryList({QStringLiteral("*.json")}, QDir::Files);
        // Only the plain 128 row is a send: one print file and one line in the protocol. The other
        // three rows must leave neither.
        const bool gesendet = id == 128 && !unbekannteKennzahl;
        QCOMPARE(gedruckt.size(), gesendet ? 1 : 0);
        if (!gesendet) {
            QVERIFY(protocolLines(m_amtData).isEmpty());
            return;
        }
        // Waited for, as the office writes the line from its own process.
        QTRY_COMPARE(protocolLines(m_amtData).size(), 1);
        QFile f(QDir(ordner).filePath(gedruckt.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject auftrag = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(auftrag.value(QStringLiteral("drucker")).toString(), QStringLiteral("JSON-TestPrinter"));
        // One print job holds both documents; the single file counted above is the job and not a
        // document.
        QCOMPARE(auftrag.value(QStringLiteral("dokumente")).toArray().size(), 2);
        // The retrieval key's files are gone after the action; the case keeps the keys.
        const QList<kltAbgabeDaten> records = AbgabeContainer().getSortedAbgabeList({kltAbgabeDaten::VorgangElsterAuthentifiziert}, BESITZER_BEIDE);
        QCOMPARE(records.size(), 1);
        QVERIFY(records.first().hasFile(kltAbgabeDaten::DokBescheidSchluesselPrivat));
        QVERIFY(QDir(DocumentContainer::privateTempFolder()).entryList({QStringLiteral("*.key.pem")}, QDir::Files).isEmpty());
        kxPrinterList::freePrivatePrinter(QStringLiteral("JSON-TestPrinter"));
    }

    void printModels_data()
    {
        QTest::addColumn<bool>("fall");
        QTest::newRow("ohne Fall: kein Abgabe-Agent") << false;
        QTest::newRow("mit Fall") << true;
    }
    void printModels()
    {
        QFETCH(bool, fall);
        // init() has already filled a case, so the row without one has to take it away again. The
        // window stays.
        if (!fall)
            QuonTest::resetCaseState();
        Interaction::ScriptGuard script; // never a question
        m_window->debugHistory(150);
        QVERIFY(script.verify());
        // Asked with false so that the lookup doesn't itself create an agent; the row without a
        // case relies on getting null here.
        KLT::AbgabeAgent* agent = KLT::AbgabeAgent::instance(false);
        QCOMPARE(agent != nullptr, fall);
        if (!agent)
            return;
        QCOMPARE(agent->getBesitzer(), BESITZER_BEIDE);
        QVERIFY(agent->getFormModel() && agent->getCopyFormModel());
        QCOMPARE(agent->getFormModel()->vorlage(), QStringLiteral("formular_ausdruck_finanzamt"));
        QCOMPARE(agent->getCopyFormModel()->vorlage(), QStringLiteral("formular_ausdruck_kopie"));
        QCOMPARE(agent->getFormModel()->besitzer(), BESITZER_BEIDE);
        // The command prepares the two models but no pages are in the form model yet.
        QVERIFY(agent->getFormModel()->seiten().isEmpty());
        QVERIFY(agent->getFormModel()->bridge());
        // The form and its copy work on the same bridge, not on two equal ones.
        QCOMPARE(agent->getFormModel()->bridge(), agent->getCopyFormModel()->bridge());
    }
};

QUON_TEST(TestDevElsterTrials)
#include "tst_develstertrials.moc"
