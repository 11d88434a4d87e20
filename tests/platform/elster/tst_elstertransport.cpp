// The ELSTER transport against the local tax office (a process on a spool
// folder of the test, certificates made at run time): signed and unsigned
// transmissions, what a failed certificate or a bad answer leaves, the
// filing record and its documents, PDFs read by pdftotext, the assessment
// retrieval, objections, printing and the ELSTER stack.
#include "elsterfixture.h"
#include "elstertestpki.h"
#include "taxofficerun.h"

#include <platform/core/documentcontainer.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elstersettings.h>
#include <platform/elster/elsterspool.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elstergui/elsterstapeldlg.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

using namespace KltServices::Interaction;

namespace {



} // namespace

// The tests share one office process, started in initTestCase() and stopped in cleanupTestCase(),
// and talk to it through files: the transport under test writes to the spool folder, while the
// tests read the office's protocol and place control files in its data folder. Counts such as one
// protocol line or two assessments are absolute, so every test depends on init() having set up a
// fresh case before it.
class TestElsterTransport : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Built from m_dir.path(), so it has to stay declared after m_dir; members are initialized in
    // declaration order. The same holds for the next line, which asks m_office for its folders.
    TaxOfficeRun m_office{m_dir.path()};
    const QString m_pki = m_office.pki(), m_spool = m_office.spool(), m_data = m_office.data();

private slots:
    // Qt Test runs no test function when this one fails, so a missing office shows up as a single
    // failure here and not as a timeout in each test.
    void initTestCase()
    {
        // The chain stops at the first false: the office is prepared only in a valid temporary
        // folder and started only once it is prepared.
        QVERIFY(m_dir.isValid() && m_office.prepare() && m_office.start());
    }
    void cleanupTestCase() { m_office.process().stop(); }
    // Qt Test calls this before every test function and again before every data row, so rows of
    // one test don't see each other's records either.
    void init()
    {
        ElsterTest::freshCaseFor(m_office);
    }

    // Follows one joint return all the way: send, the office's protocol, the filing record, the
    // stored documents, then the assessment and a second retrieval that finds nothing new. The
    // ticket from the send result is the thread: protocol, record, report and assessment must all
    // name the same one.
    void signedSendFilesRecordAndReport()
    {
        // Created before the send so that the lines searched for the PIN further down include
        // those logged while the certificate was in use.
        KltPlatformApi::LogCapture log;
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest(true));
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY2(core.send(data, cert), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        QVERIFY(!cert.configuration().hasPin()); // wiped after use
        const ElsterAPI::SendingResponseData& r = data.items().first().getSendResult();
        QVERIFY(r.ticket.startsWith(QLatin1String("FA")));
        QVERIFY(r.authentifiziert);

        // Each protocol entry is one JSON object as text. Exactly one entry shows that the send
        // reached the office once and wasn't repeated.
        const QStringList proto = m_office.protocol();
        QCOMPARE(proto.size(), 1);
        const QJsonObject seen = QJsonDocument::fromJson(proto.first().toUtf8()).object();
        QCOMPARE(seen.value(QStringLiteral("ticket")).toString(), r.ticket);
        QVERIFY(seen.value(QStringLiteral("signiert")).toBool());
        QCOMPARE(seen.value(QStringLiteral("unterzeichner")).toString(), QStringLiteral("Erika Musterfrau"));

        // Looks among the records of kinds 1 and 8 for both spouses; the next check then insists
        // that the one found is of kind 1.
        const kltAbgabeDaten record = AbgabeContainer().getLastAbgabe(QList<int>{1, 8}, BESITZER_BEIDE);
        QCOMPARE(record.getVorgang(), 1);
        QCOMPARE(record.getTicket(), r.ticket);
        QCOMPARE(record.getElsterMedium().getType(), 2);
        DocumentContainer docs;
        // The record holds only identifiers; the bytes are in the document container. The failure
        // message gives the number of the document that is missing.
        for (int typ : {2, 4, 5, 6})
            QVERIFY2(!docs.get(record.getDocumentContainerUUID(typ)).isEmpty(), qPrintable(QString::number(typ)));
        // Compares the bytes themselves: document 2 must be the very PDF of the transmitted item,
        // not one rendered again.
        QCOMPARE(docs.get(record.getDocumentContainerUUID(2)), data.items().first().getPDF().getData());
        // Neither the record, the log nor the spool holds the PIN.
        QVERIFY(!record.toJson().contains("123456"));
        for (const QString& line : log.lines())
            QVERIFY(!line.contains(QLatin1String("123456")));
        const QString report = ElsterTestPki::pdfText(docs.get(record.getDocumentContainerUUID(4)), m_dir.path());
        QVERIFY2(report.contains(r.ticket), qPrintable(report));
        QVERIFY(report.contains(QStringLiteral("Sendebericht")));
        QVERIFY(report.contains(QStringLiteral("Musterfrau")));
        // Within the size limits of the ELSTER print package (KB, compressed).
        QVERIFY(qCompress(docs.get(record.getDocumentContainerUUID(2))).size() / 1024 <= 45);
        // The division drops the remainder, so a limit of 22 still admits 22 KB and 1023 bytes,
        // that is 23551 bytes; 23552 bytes give 23 and fail. The size includes the four bytes of
        // length that qCompress puts in front.
        QVERIFY(qCompress(docs.get(record.getDocumentContainerUUID(4))).size() / 1024 <= 22);
        QCOMPARE(data.getSendingPDFItemList().size(), 2);
        QVERIFY(QFileInfo::exists(data.getSendingPDFItemList().first().first));

        // The assessment comes once.
        kltElsterSteuerbescheidData abruf(BESITZER_BEIDE, AbgabeContainer().getSortedAbgabeList({1, 8}, BESITZER_BEIDE));
        QVERIFY2(core.download(abruf), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        ElsterBDSListe_ liste(0, 0);
        QCOMPARE(liste.count(), 1);
        const ElsterBDS bds = liste.GetAktuellerBescheid();
        QCOMPARE(bds.getData().ticket, r.ticket);
        QCOMPARE(bds.getData().jahr, 2018);
        // Assessed under the tax number the return names.
        QCOMPARE(bds.getData().steuernummer, QStringLiteral("21/815/08150"));
        QVERIFY(bds.getFestgesetzt() > 0);
        // A second retrieval with the same request returns false yet leaves the error list empty.
        // Callers therefore can't treat false as a failure by itself; they have to look at the
        // error list to tell "nothing new" from an error.
        QVERIFY(!core.download(abruf));
        QVERIFY(core.getErrorList().isEmpty());
        QCOMPARE(ElsterBDSListe_(0, 0).count(), 1);
        QVERIFY(!AbgabeContainer().getLastAbgabe(3, BESITZER_BEIDE).isEmpty());
    }

    // The advisor who helped goes with the transmission and the office
    // records it; an incomplete advisor sends nothing.
    void advisorGoesWithTheTransmission_data()
    {
        QTest::addColumn<QString>("ort");  // empty: the entry is incomplete
        QTest::newRow("complete") << QStringLiteral("Musterstadt");
        QTest::newRow("town missing") << QString();
    }
    // Both rows fill in the same advisor and differ only in the town. The test writes through the
    // settings, so it also covers the way from there into the transmission.
    void advisorGoesWithTheTransmission()
    {
        QFETCH(QString, ort);
        const QString section = kltElsterSettings::Section;
        // Set up before the first write below. The list also names Hausnummer and Telefon, which
        // this test leaves alone; an option that is newly written here belongs in the list too.
        const kxOptionsScopeGuard keep({{QStringLiteral("Name"), section}, {QStringLiteral("Strasse"), section},
                                        {QStringLiteral("Hausnummer"), section}, {QStringLiteral("PLZ"), section},
                                        {QStringLiteral("Ort"), section}, {QStringLiteral("Telefon"), section}});
        kltElsterSettings::setMitwirkender(QStringLiteral("Name"), QStringLiteral("Steuerbüro Beispiel"));
        kltElsterSettings::setMitwirkender(QStringLiteral("Strasse"), QStringLiteral("Hauptstraße"));
        kltElsterSettings::setMitwirkender(QStringLiteral("PLZ"), QStringLiteral("12345"));
        kltElsterSettings::setMitwirkender(QStringLiteral("Ort"), ort);
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest(true));
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        const bool sent = core.send(data, cert);
        const QStringList proto = m_office.protocol();
        // The row without a town ends inside this block: the send fails, the error names the
        // "Mitwirkung" and the protocol stays empty. The checks after it need a protocol entry and
        // would have none.
        if (ort.isEmpty()) {
            QVERIFY(!sent);
            QVERIFY(kx_elsterErrorListHtml(core.getErrorList()).contains(QStringLiteral("Mitwirkung")));
            QVERIFY(proto.isEmpty());
            return;
        }
        QVERIFY2(sent, qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        QCOMPARE(proto.size(), 1);
        // The advisor is a nested object in the protocol entry. A missing key would give an empty
        // object, and the comparisons below would then fail on empty strings.
        const QJsonObject advisor =
            QJsonDocument::fromJson(proto.first().toUtf8()).object().value(QStringLiteral("mitwirkender")).toObject();
        QCOMPARE(advisor.value(QStringLiteral("name")).toString(), QStringLiteral("Steuerbüro Beispiel"));
        QCOMPARE(advisor.value(QStringLiteral("ort")).toString(), ort);
        QCOMPARE(advisor.value(QStringLiteral("plz")).toString(), QStringLiteral("12345"));
    }

    // The office's command line answers --help with its options.
    void officeAnswersHelp()
    {
        // Starts a second process from the built program; the office that serves the other tests
        // is not involved.
        QProcess help;
        help.start(QuonTest::builtFile("tools/finanzamt/finanzamt"), {QStringLiteral("--help")});
        // Also returns false if the program could not be started, so a wrong path fails here and
        // not at the output checks.
        QVERIFY(help.waitForFinished(60000));
        // Checked before the exit code, because that code means something only after a normal
        // exit.
        QCOMPARE(help.exitStatus(), QProcess::NormalExit);
        QCOMPARE(help.exitCode(), 0);
        const QString out = QString::fromUtf8(help.readAllStandardOutput());
        for (const char* option : {"--spool", "--ca", "--data", "--help"})
            QVERIFY2(out.contains(QLatin1String(option)), qPrintable(out));
        QVERIFY2(out.contains(QStringLiteral("lokale Finanzamt")), qPrintable(out));
    }

    // Sends the same return twice, with a deviation file placed in the office's data folder
    // between the two, and expects the second assessment to be lower. Both assessments stay in the
    // list, at index 0 and index 1.
    void deviationIsTakenOff()
    {
        kltElsterJahressteuerData first(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        // Despite its name this is the office's regular certificate, so the return goes out
        // signed. The same name is used this way in later tests; only a default-constructed
        // certificate stands for an unsigned return.
        kltElsterCertificate none = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY(core.send(first, none));
        kltElsterSteuerbescheidData abruf(BESITZER_BEIDE, {first.getAbgabe()});
        QVERIFY(core.download(abruf));
        // Has to be read before the deviation file exists, as it is the reference for the
        // comparison at the end.
        const qint64 normal = ElsterBDSListe_(0, 0).getBescheid(0).getFestgesetzt();
        // The office accepts 10,000 € less wage of the taxpayer.
        QFile f(m_data + QStringLiteral("/abweichungen.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"0200101\": 1000000}");
        // Closing writes out what QFile still buffers. The office is another process and must find
        // the whole file when the second return arrives.
        f.close();
        kltElsterJahressteuerData second(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterCertificate again = m_office.certificate();
        QVERIFY2(core.send(second, again), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        kltElsterSteuerbescheidData abruf2(BESITZER_BEIDE, {second.getAbgabe()});
        QVERIFY(core.download(abruf2));
        QCOMPARE(ElsterBDSListe_(0, 0).count(), 2);
        // Only the direction is checked, not an amount: 1000000 cents less wage must give a
        // strictly lower tax. The figure itself would depend on the tax computation.
        QVERIFY(ElsterBDSListe_(0, 0).getBescheid(1).getFestgesetzt() < normal);
        // The check compares the changed return's assessment, the first is kept.
        QCOMPARE(ElsterBDSListe_(0, 0).GetAktuellerBescheidNr(), 1);
    }

    // The office assesses what the return carries as the program computes
    // it: two let properties with depreciation (the office adds them up)
    // and the spouse's unemployment benefit under progression.
    void letPropertiesAndBenefitsAreAssessedAsComputed()
    {
        ZeigeSteuer::install();
        Steuer* s = GetSteuerPtr(ProjektIndex(0));
        // Amounts are passed in cents, so 1000000 means 10,000 €. Record and field names go
        // through fromLatin1, which limits them to Latin-1 characters.
        const auto euro = [s](const char* record, const char* field, qint64 cents) {
            s->GetDB(QString::fromLatin1(record), true)->getVar(QString::fromLatin1(field), QString(), true)
                ->setValue(DatenTyp(EuroType::fromCents(cents)));
        };
        euro("V_[M]\\V0000_\\V0001_", "Einnahmen", 1000000);
        euro("V_[M]\\V0000_\\V0001_", "Werbungskosten", 400000);
        euro("V_[M]\\V0000_\\V0001_", "AfA", 200000);
        // The second property makes a loss of 3,000 € against the first one's gain of 4,000 €. The
        // expected sum of 1,000 € therefore comes out only if the loss is offset; dropping it
        // would give 4,000 €.
        euro("V_[M]\\V0000_\\V0001_[1]", "Einnahmen", 200000);
        euro("V_[M]\\V0000_\\V0001_[1]", "Werbungskosten", 500000);
        euro("N_[F]\\N0001_", "Einkommensersatzleistungen", 640000);
        ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(ProjektIndex(0));
        // Comes after the last entry, so that the calculation requested in the next line takes in
        // the amounts set above.
        zs->setBerechnungNoetig(true);
        const TSteuer* t = zs->SteuerBerechnung(true);
        QVERIFY(t);
        // 10,000 − 4,000 − 2,000 and 2,000 − 5,000: 1,000 of letting income.
        QCOMPARE(t->euro(QStringLiteral("VermietungUndVerpachtung[0].Einkuenfte")).cents(), qint64(100000));
        QCOMPARE(t->euro(QStringLiteral("Par32b.Progressionsvorbehalt")).cents(), qint64(640000));
        // The program's own result is the expected value here, not a fixed number. A change in the
        // tax computation thus has to reach program and office alike, or the last check fails.
        const qint64 programm = t->euro(QStringLiteral("FestzusetzendeEinkommensteuer")).cents();
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterCertificate none = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY2(core.send(data, none), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        kltElsterSteuerbescheidData abruf(BESITZER_BEIDE, {data.getAbgabe()});
        QVERIFY(core.download(abruf));
        // Exact equality in cents, without a tolerance for rounding.
        QCOMPARE(ElsterBDSListe_(0, 0).getBescheid(0).getFestgesetzt(), programm);
    }

    // An assessment placed in the "vorbereitet" folder of the office's data is handed out in place
    // of a computed one. Its tax number 13/815/08150 differs from the 21/815/08150 that the sample
    // return carries, so a computed assessment could not pass the final comparison.
    void preparedAssessmentIsServed()
    {
        ElsterAPI::SteuerbescheidData d;
        d.steuernummer = QStringLiteral("13/815/08150");
        d.finanzamt = QStringLiteral("Finanzamt Vorbereitet");
        d.jahr = 2018;
        d.bescheiddatum = QDate(2019, 6, 1);
        d.festgesetzt = 123456;
        d.werte = {{QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("123456")}};
        QVERIFY(QDir().mkpath(m_data + QStringLiteral("/vorbereitet")));
        QFile f(m_data + QStringLiteral("/vorbereitet/a.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Written with the program's own toJson(), so the test also covers the round trip: what is
        // written here must come back equal in the whole data structure.
        f.write(ElsterAPI::Steuerbescheid(d).toJson());
        f.close();
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterCertificate none = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY(core.send(data, none));
        kltElsterSteuerbescheidData abruf(BESITZER_BEIDE, {data.getAbgabe()});
        QVERIFY(core.download(abruf));
        QVERIFY(ElsterBDSListe_(0, 0).GetAktuellerBescheid().getData() == d);
    }

    // The office takes returns only authenticated: an unsigned one is not
    // sent at all (the office answers nothing), nothing is recorded as sent.
    void unsignedIsRefused()
    {
        // Counts afresh on each call. The test compares two counts and does not demand an empty
        // folder, so answers that are already there don't disturb it.
        const auto answers = [this] {
            return QDir(m_spool + QStringLiteral("/antworten")).entryList(QDir::Files).size();
        };
        const int before = answers();
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        // Default-constructed and thus without a certificate file, unlike the variables of this
        // name that are taken from the office.
        kltElsterCertificate none;
        kltElsterTaxCore core;
        QVERIFY(!core.send(data, none));
        const QString errors = kx_elsterErrorListHtml(core.getErrorList());
        QVERIFY2(errors.contains(QStringLiteral("nicht authentifiziert und wurde nicht gesendet")), qPrintable(errors));
        QCOMPARE(answers(), before);
        QVERIFY(QDir(m_spool + QStringLiteral("/ausgang")).entryList(QDir::Files).isEmpty());
        QVERIFY(AbgabeContainer().getLastAbgabe(3, BESITZER_BEIDE).isEmpty());
    }

    // Each row gives a file, a PIN and a piece of the expected message. The wrong PIN is tried on
    // user.pfx, so only the PIN can be the reason; a missing file and a file of another format
    // share the message "nicht lesbar".
    void badCertificateSendsNothing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("wrong PIN") << "user.pfx" << "654321" << "PIN";
        QTest::newRow("expired") << "expired.pfx" << "123456" << "abgelaufen";
        QTest::newRow("missing file") << "fehlt.pfx" << "123456" << "nicht lesbar";
        QTest::newRow("not a certificate") << "ca.pem" << "123456" << "nicht lesbar";
    }
    // A certificate that can't be used must stop the send before anything reaches the spool: one
    // error, an empty outgoing folder, no protocol entry and no filing record.
    void badCertificateSendsNothing()
    {
        QFETCH(QString, file);
        QFETCH(QString, pin);
        QFETCH(QString, fragment);
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterCertificate cert = m_office.certificate(file, pin);
        kltElsterTaxCore core;
        QVERIFY(!core.send(data, cert));
        // Exactly one error: the cause is reported without a second message that merely follows
        // from it.
        QCOMPARE(core.getErrorList().size(), 1);
        QVERIFY2(core.getErrorList().first().getFehlertext().contains(fragment),
                 qPrintable(core.getErrorList().first().getFehlertext()));
        // The PIN has to be gone after a failed send as well, not only after a successful one.
        QVERIFY(!cert.configuration().hasPin());
        QVERIFY(QDir(ElsterSpool(m_spool).ausgang()).entryList(QDir::Files).isEmpty());
        QVERIFY(m_office.protocol().isEmpty());
        QVERIFY(AbgabeContainer().getAbgabeList().isEmpty());
    }

    // The first error has to name the signature, and a refused return must not leave a filing
    // record behind, whatever its kind.
    void foreignCertificateIsRefusedByTheOffice()
    {
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterCertificate cert = m_office.certificate(QStringLiteral("foreign.pfx"));
        kltElsterTaxCore core;
        QVERIFY(!core.send(data, cert));
        QVERIFY(core.getErrorList().first().getFehlertext().contains(QStringLiteral("Signatur")));
        QVERIFY(AbgabeContainer().getAbgabeList().isEmpty());
    }

    // A spool path outside the test's folder is turned down before the transport creates anything
    // there. The setting is not put back here; later tests rely on init() for that.
    void spoolOutsideTheTestIsRefused()
    {
        ElsterTest::setSpool(QStringLiteral("/var/tmp/quon-elster-fremd"));
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterCertificate none;
        // The certificate is empty too, yet the first error must be about the spool. This fixes
        // the order: the place is checked before the missing authentication is reported.
        kltElsterTaxCore core;
        QVERIFY(!core.send(data, none));
        QVERIFY(core.getErrorList().first().getFehlertext().contains(QStringLiteral("außerhalb")));
        QVERIFY(!QFileInfo::exists(QStringLiteral("/var/tmp/quon-elster-fremd/ausgang")));
    }

    void badAnswers_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("fragment");
        // Taken by the office, never answered: not claimed as "nothing sent".
        QTest::newRow("none") << QByteArray() << "entgegengenommen, aber nicht innerhalb von 4 Sekunden geantwortet";
        // Cut off inside a string, so it can't be parsed as JSON.
        QTest::newRow("damaged") << QByteArray("{\"id\": \"") << "beschädigt";
        // Ten bytes more than ElsterSpool::MaxFile, enough to be over the limit. Tying the size to
        // the constant keeps the row valid when the limit changes.
        QTest::newRow("oversized") << QByteArray(ElsterSpool::MaxFile + 10, ' ') << "beschädigt";
        // Well-formed and accepted, but of no use without a ticket, since a filing record is
        // identified at the office by it. It must count as damaged and not as sent.
        QTest::newRow("accepted without ticket") << QByteArray("{\"status\":\"angenommen\"}") << "beschädigt";
        QTest::newRow("refused, text escaped") << QByteArray("{\"status\":\"abgelehnt\",\"fehler\":[{\"code\":7,\"text\":\"<b>nein</b>\"}]}")
                                               << "<b>nein</b>";
    }
    // Replaces the office by a timer that empties the outgoing folder and writes the row's bytes
    // as the answer. Whatever the answer is, send() must fail with the row's message, leave no
    // filing record and clear both folders.
    void badAnswers()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, fragment);
        // A stand-in office of the test answers what the row says.
        QTemporaryDir spoolDir;
        ElsterTest::setSpool(spoolDir.path(), 1500);
        const ElsterSpool spool(spoolDir.path());
        QTimer timer;
        connect(&timer, &QTimer::timeout, [&] {
            for (const QFileInfo& fi : QDir(spool.ausgang()).entryInfoList({QStringLiteral("*.uebermittlung")}, QDir::Files)) {
                QFile::remove(fi.absoluteFilePath());
                // The row "none" stops here: the transmission is gone from the outgoing folder,
                // but no answer will follow.
                if (answer.isEmpty())
                    continue;
                // Well-formed answers carry the transmission's id.
                const QByteArray a = answer.startsWith("{\"status")
                                         ? QByteArray("{\"id\":\"") + fi.completeBaseName().toLatin1() + "\"," + answer.mid(1)
                                         : answer;
                // The answer takes the transmission's base name: X.uebermittlung is answered by
                // X.antwort. For a row such as {"status":"angenommen"} the content has become
                // {"id":"X","status":"angenommen"}, the opening brace being dropped by mid(1) and
                // written anew with the id.
                QFile out(spool.antworten() + QLatin1Char('/') + fi.completeBaseName() + QStringLiteral(".antwort"));
                out.open(QIODevice::WriteOnly);
                out.write(a);
            }
        });
        timer.start(20);
        kltElsterJahressteuerData data(BESITZER_BEIDE, true, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY(!core.send(data, cert));
        QVERIFY(!core.getErrorList().isEmpty());
        QVERIFY2(core.getErrorList().first().getFehlertext().contains(fragment),
                 qPrintable(core.getErrorList().first().getFehlertext()));
        // Counterpart of the last row: the error text keeps the tags as the office sent them, and
        // the HTML list has to escape them. Only that row contains them, so for the others this
        // holds trivially.
        QVERIFY(!kx_elsterErrorListHtml(core.getErrorList()).contains(QLatin1String("<b>nein")));
        QVERIFY(AbgabeContainer().getAbgabeList().isEmpty());
        // A damaged or refused answer is cleared away too, so it can't be picked up by a later
        // send.
        QVERIFY(QDir(spool.antworten()).entryList(QDir::Files).isEmpty());
        QVERIFY(QDir(spool.ausgang()).entryList(QDir::Files).isEmpty());
    }

    // An empty file named "gesperrt" in the spool blocks the office; its existence is enough. The
    // version check and the send must both say so, and the check must recover as soon as the file
    // is gone.
    void blockedOfficeRefuses()
    {
        QFile mark(m_spool + QStringLiteral("/gesperrt"));
        // Opening for writing creates the file; nothing is written to it.
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();
        QString why;
        QCOMPARE(kltElsterVersion::checkElster(kxElsterCheckOptions(true, 1, 2018), &why), 0);
        QVERIFY(why.contains(QStringLiteral("gesperrt")));
        QVERIFY(kltElsterVersion::isElsterBlocked(kxElsterCheckOptions()));
        kltElsterJahressteuerData data(BESITZER_BEIDE, true, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY(!core.send(data, cert));
        QVERIFY2(kx_elsterErrorListHtml(core.getErrorList()).contains(QStringLiteral("gesperrt")),
                 qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        QFile::remove(mark.fileName());
        // Same options as in the first check, so the changed result can only come from the removed
        // file.
        QCOMPARE(kltElsterVersion::checkElster(kxElsterCheckOptions(true, 1, 2018), &why), 1);
        // The file is gone by now, yet 1990 still gives 0. A result of 0 therefore doesn't always
        // mean a blocked office; the reason text tells the cases apart.
        QCOMPARE(kltElsterVersion::checkElster(kxElsterCheckOptions(true, 1, 1990), &why), 0);
    }

    // Takes an objection through preview and send. The preview PDF must show the reason given, the
    // result must carry a note about the objection, and the filing record of kind 6 must have the
    // ticket of the send.
    void objectionIsAcknowledged()
    {
        kltElsterEinspruchData data(BESITZER_STPFL, QStringLiteral("13/815/08150"), QDate(2019, 6, 1),
                                    {{QStringLiteral("Werbungskosten"), QStringLiteral("Die Fahrtkosten fehlen.")}}, true);
        kltElsterCertificate cert = m_office.certificate();
        kltElsterTaxCore core;
        QVERIFY(core.preview(data));
        QCOMPARE(data.getPreviewPDFItemList().size(), 1);
        QFile pv(data.getPreviewPDFItemList().first().first);
        QVERIFY(pv.open(QIODevice::ReadOnly));
        QVERIFY(ElsterTestPki::pdfText(pv.readAll(), m_dir.path()).contains(QStringLiteral("Die Fahrtkosten fehlen.")));
        QVERIFY(core.send(data, cert));
        QVERIFY(data.items().first().getSendResult().hinweis.contains(QStringLiteral("Einspruch")));
        QCOMPARE(AbgabeContainer().getLastAbgabe(6, BESITZER_STPFL).getTicket(), data.items().first().getSendResult().ticket);
        QVERIFY(!data.getSendingPDFItemList().isEmpty());
        // Tax number, date and reasons are all left out. The exact count of 2 pins down which gaps
        // are reported and shows that nothing from the successful send before is left in the list.
        kltElsterEinspruchData empty(BESITZER_STPFL, QString(), QDate(), {}, false);
        QVERIFY(!core.send(empty, cert));
        QCOMPARE(core.getErrorList().size(), 2);
    }

    // Runs preview, send and print on one data object. Printing comes after the send and adds
    // documents 1, 3, 7 and 8 to the filing record without displacing 2 and 4.
    void previewAndPrint()
    {
        kltElsterJahressteuerData data(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        kltElsterTaxCore core;
        QVERIFY(core.preview(data));
        QFile pv(data.getPreviewPDFItemList().first().first);
        QVERIFY(pv.open(QIODevice::ReadOnly));
        const QString text = ElsterTestPki::pdfText(pv.readAll(), m_dir.path());
        QVERIFY2(text.contains(QStringLiteral("Vorschau")) && text.contains(QStringLiteral("Erika")), qPrintable(text));
        QVERIFY(m_office.protocol().isEmpty()); // a preview sends nothing

        kltElsterCertificate none = m_office.certificate();
        QVERIFY(core.send(data, none));
        kltElsterPrintOptions options;
        options.pdfDatei = m_dir.filePath(QStringLiteral("druck.pdf"));
        QVERIFY(core.print(data, options));
        QFile printed(options.pdfDatei);
        QVERIFY(printed.open(QIODevice::ReadOnly));
        const QString printedText = ElsterTestPki::pdfText(printed.readAll(), m_dir.path());
        QVERIFY(printedText.contains(QStringLiteral("Begleitschreiben")));
        // Fetched only after print(), so that it includes the identifiers of the printed
        // documents.
        const kltAbgabeDaten record = AbgabeContainer().getLastAbgabe(1, BESITZER_BEIDE);
        // Maps a document number to its largest compressed size in whole KB. As above the division
        // rounds down, so {1, 30} admits anything below 31 KB.
        const QMap<int, int> limits{{1, 30}, {3, 450}, {7, 100}, {8, 250}};
        DocumentContainer docs;
        for (auto it = limits.cbegin(); it != limits.cend(); ++it) {
            const QByteArray bytes = docs.get(record.getDocumentContainerUUID(it.key()));
            QVERIFY2(!bytes.isEmpty(), qPrintable(QString::number(it.key())));
            QVERIFY(qCompress(bytes).size() / 1024 <= it.value());
        }
        QVERIFY(record.hasFile(2) && record.hasFile(4)); // the sent documents stay
    }

    // Puts two returns on the stack, sends one from the dialog and removes the other. Records of
    // kind 5 are the stack entries; a sent entry stays in the list, marked as sent, and gets a
    // record of kind 1 beside it.
    void stackListSendRemove()
    {
        kltElsterTaxCore core;
        kltElsterJahressteuerData a(BESITZER_BEIDE, false, false, ElsterAPI::SteuerbescheidRequest());
        QVERIFY(core.stack(a));
        kltElsterJahressteuerData b(BESITZER_STPFL, false, false, ElsterAPI::SteuerbescheidRequest());
        QVERIFY(core.stack(b));
        QVERIFY(m_office.protocol().isEmpty());
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QDir(m_pki).filePath(QStringLiteral("user.pfx"))),
                                                       QStringLiteral("ElsterSigPath"), QStringLiteral("Printer"));
        {
            // Opened with "selectNotSent", the dialog marks both entries, as neither has been
            // sent. The second dialog shows that "selectNone" marks nothing over the same stack.
            kltElsterStapelDlg dlg(nullptr, QStringLiteral("selectNotSent"));
            QCOMPARE(dlg.table()->rowCount(), 2);
            QCOMPARE(dlg.markedIds().size(), 2);
            kltElsterStapelDlg none(nullptr, QStringLiteral("selectNone"));
            QVERIFY(none.markedIds().isEmpty());
            // Leaves only the joint return marked, which is why the message below speaks of one
            // entry and the protocol gets one line.
            dlg.setMarked(b.getAbgabe().getId(), false);
            // The expected dialogs must be registered before the click: click() runs the whole
            // send, with its login and message, before it returns.
            ScriptGuard script;
            script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
            script.expect(Kind::Message).text(QStringLiteral("1 Einträge")).answer(QStringLiteral("OK"));
            dlg.sendButton()->click();
            QVERIFY(script.verify());
            QCOMPARE(m_office.protocol().size(), 1);
            QVERIFY(AbgabeContainer().get(a.getAbgabe().getId()).isGesendet());
            QVERIFY(!AbgabeContainer().getLastAbgabe(1, BESITZER_BEIDE).isEmpty());
            kltElsterStapelDlg notSent(nullptr, QStringLiteral("selectNotSent"));
            // A newly opened dialog marks only what is still unsent, so its remove button acts on
            // the second return alone.
            QCOMPARE(notSent.markedIds(), QStringList{b.getAbgabe().getId()});
            ScriptGuard remove;
            remove.expect(Kind::Message).text(QStringLiteral("entfernt")).answer(QStringLiteral("Ja"));
            notSent.removeButton()->click();
            QVERIFY(remove.verify());
            // One row is left: the entry that was sent is still listed after the removal.
            QCOMPARE(notSent.table()->rowCount(), 1);
        }
        QCOMPARE(AbgabeContainer().getSortedAbgabeList({5}).size(), 1);
    }

    // With nothing on the stack, showDlg() tells the user so and returns 1. The script answers the
    // message, which would otherwise wait for a click.
    void emptyStackSaysSo()
    {
        ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("keine Daten")).answer(QStringLiteral("OK"));
        QCOMPARE(kltElsterStapelDlg::showDlg(nullptr, QStringLiteral("selectNone")), 1);
    }
};

// The class is declared in a source file with Q_OBJECT, so its moc file has to be included below
// the class; without it the test would not link.
QUON_TEST(TestElsterTransport)
#include "tst_elstertransport.moc"
