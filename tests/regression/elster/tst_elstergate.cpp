// The ELSTER gate: quon in its test mode, a process of its own, twice on a
// copy of the shipped married case whose objection letter the user began
// (an introduction of their own): first "ElsterCheckVersand" (saved back
// with "cmp_reload" and -CONVERTALL) sends to the local tax office on a
// temporary spool, which assesses with a deviation laid beside and a fixed
// assessment date; then "ElsterBescheidabholung" and "ElsterEinspruch"
// retrieve the assessment and object through ELSTER and through the
// stand-in service on a free port. The test certificate, its CA, the
// service's account and the account file are made here at run time.
// Checked: exit codes 0, the transmissions the office verified, the filing
// records of kinds 1, 6 and 10 with their documents, the dump and the
// objection records equal to Referenz/, the user's option file unchanged
// byte for byte, the PIN and the password nowhere.
//
// QUON_GATE_KEEP=<folder> keeps the run's folder there (references of a
// changed program: copy faelle/Generiert/* after a run with
// QUON_GATE_CREATE=1, which adds CreateReferenceIfNotExists).
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterfelder.h>
#include <tests/mainapp/elstertest/elsterrun.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSettings>

namespace {

const QString Einleitung = QStringLiteral("Gegen den Bescheid lege ich Einspruch ein, weil die Arbeitsmittel fehlen.");

} // namespace

class TestElsterGate : public QObject
{
    Q_OBJECT
private slots:
    void sendThenRetrieveAndObject()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        ElsterRun elster;
        QVERIFY(elster.base.isValid());
        const QString keep = qEnvironmentVariable("QUON_GATE_KEEP");
        if (!keep.isEmpty())
            elster.base.setAutoRemove(false);
        const QString &pki = elster.pki, &amtData = elster.amtData, &faelle = elster.faelle,
                      &dienstData = elster.dienstData, &optionsFile = elster.optionsFile, &password = elster.password;
        const QString suite = QuonTest::sourceDir() + QStringLiteral("/tests/regression");

        // The office: a deviation on the work equipment, a fixed date.
        QVERIFY(ElsterTestPki::make(pki));
        QString kz;
        for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle())
            if (f.datenpfad == QLatin1String("Wk_[M]\\Wk0001_\\Arbeitsmittel"))
                kz = f.kennzahl;
        QVERIFY(!kz.isEmpty());
        {
            QFile abw(amtData + QStringLiteral("/abweichungen.json"));
            QVERIFY(abw.open(QIODevice::WriteOnly));
            abw.write(QJsonDocument(QJsonObject{{kz, 30000}}).toJson());
            QFile datum(amtData + QStringLiteral("/bescheiddatum.txt"));
            QVERIFY(datum.open(QIODevice::WriteOnly));
            datum.write("2019-06-03\n");
        }
        QVERIFY(elster.startOffice());
        // The stand-in service with an account made for this run.
        QVERIFY(elster.startService());
        elster.writeTestConfiguration();
        // The user's options, a developer's set-up for test sending: spool,
        // service and its client id, their own certificate and manufacturer
        // id, the test user mark and the retrieval filter (the retrieval
        // test writes these back as stored values).
        QDir().mkpath(QFileInfo(optionsFile).path());
        {
            QSettings options(optionsFile, QSettings::IniFormat);
            elster.writeUserOptions(options);
            options.setValue("Printer/ElsterTestversandAnwender", "I:1");
            options.setValue("Printer/ElsterShowSupportInfo", "I:1");
            options.setValue("Printer/ElsterBescheidabholungsfilter", "I:7");
            options.setValue("Cloud/BaseUrl", "U:" + elster.dienst.baseUrl());
            options.setValue("Cloud/TestBaseUrl", elster.dienst.baseUrl());
            options.setValue("Cloud/ClientId", "quon-gate");
        }

        // The copy of the married case, with the introduction the user
        // wrote for an objection, the references and the account file.
        const QString fall = QDir(faelle).filePath("zusammen.quon");
        {
            CaseFile::LoadResult loaded = CaseFile::readCase(suite + "/zusammen.quon");
            QVERIFY(loaded.steuer);
            loaded.steuer->getVar("Einleitung", "Losst_[M]\\Bds003_[0]", true)->setValue(DatenTyp(Einleitung));
            // Names and dates of birth, which the office requires.
            const QHash<QString, DatenTyp> pflicht{{"0100201", DatenTyp(QStringLiteral("Mustermann"))},
                                                   {"0100401", DatenTyp(QDate(1972, 3, 14))},
                                                   {"0100202", DatenTyp(QStringLiteral("Mustermann"))},
                                                   {"0100402", DatenTyp(QDate(1974, 9, 2))}};
            for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle()) {
                if (!pflicht.contains(f.kennzahl))
                    continue;
                const int at = f.datenpfad.lastIndexOf(QLatin1Char('\\'));
                Variable* v = loaded.steuer->getVar(f.datenpfad.mid(at + 1), f.datenpfad.left(at), true);
                QVERIFY2(v, qPrintable(f.datenpfad));
                v->setValue(pflicht.value(f.kennzahl));
            }
            QCOMPARE(int(CaseFile::writeCase(fall, *loaded.steuer, loaded.steuer->fileProperties())), 0);
        }
        QVERIFY(QDir().mkpath(faelle + "/Referenz"));
        for (const QString& r : QDir(suite + "/elster/Referenz").entryList(QDir::Files))
            QVERIFY(QFile::copy(suite + "/elster/Referenz/" + r, faelle + "/Referenz/" + r));
        {
            QFile konto(QDir(faelle).filePath("testkonto.txt"));
            QVERIFY(konto.open(QIODevice::WriteOnly));
            konto.write("konto=elster-test@example.invalid\npassword=" + password.toUtf8() + "\n");
        }
        const QString& logText = elster.logText;
        auto runQuon = [&](const QStringList& args) { return elster.runQuon(args, fall, 240000); };
        // Any start of the program keeps its own keys in the user's
        // options; from then on that file is the user's.
        QString failed = runQuon({"-TEST=IO:Calculation", "-IOTEST"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        const QByteArray optionsBefore = ElsterRun::readAll(optionsFile);

        failed = runQuon({"-TEST=IO:Calculation", "-IOTEST", "-SUBTEST=ElsterCheckVersand,cmp_reload", "-CONVERTALL"});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(!logText.contains("noch nicht verfügbar"));

        QString second = "ElsterBescheidabholung,ElsterEinspruch,cmp_reload";
        if (qEnvironmentVariableIsSet("QUON_GATE_CREATE"))
            second += ",CreateReferenceIfNotExists";
        failed = runQuon({"-TEST=IO:Calculation", "-IOTEST", "-SUBTEST=" + second, "-CONVERTALL"});
        if (!keep.isEmpty())
            QProcess::execute("cp", {"-r", elster.base.path() + "/.", keep});
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        QVERIFY(!logText.contains("noch nicht verfügbar"));
        QVERIFY2(logText.contains("ELSTER: Einspruch gegen den Steuerbescheid vom 03.06.2019 übermittelt"), qPrintable(logText));

        // What the office verified: the returns and the objection, each
        // ticket in a filing record of the saved case.
        QSet<QString> tickets;
        bool einspruch = false;
        for (const QByteArray& line : ElsterRun::readAll(amtData + "/protokoll.jsonl").split('\n')) {
            if (line.trimmed().isEmpty())
                continue;
            const QJsonObject seen = QJsonDocument::fromJson(line).object();
            tickets << seen.value("ticket").toString();
            if (seen.value("gruende").isArray()) {
                einspruch = true;
                QVERIFY(seen.value("signiert").toBool());
                QVERIFY(line.contains(Einleitung.toUtf8()));
            }
        }
        QVERIFY(einspruch);
        // The service took the objection under the account.
        const QJsonObject service = QJsonDocument::fromJson(ElsterRun::readAll(dienstData + "/sending/k1.json")).object();
        QVERIFY2(service.value("objections").toArray().size() == 1, service.keys().join(' ').toUtf8().constData());
        QVERIFY(QJsonDocument(service).toJson().contains(Einleitung.toUtf8()));

        CaseFile::LoadResult saved = CaseFile::readCase(fall);
        QCOMPARE(int(saved.error), 0);
        const FilePropertiesDict properties = CaseFile::readHeader(fall).fileProperties;
        kx_setSteuerPtr(ProjektIndex(0), std::move(saved.steuer));
        const AbgabeContainer records(properties);
        const DocumentContainer docs(ProjektIndex(0));
        QSet<QString> recorded;
        QSet<int> kinds;
        for (const kltAbgabeDaten& r : records.getAbgabeList()) {
            kinds << r.getVorgang();
            recorded << r.getTicket();
            if (r.getVorgang() == kltAbgabeDaten::VorgangElsterAuthentifiziert || r.getVorgang() == kltAbgabeDaten::VorgangEinspruch)
                for (int typ : {kltAbgabeDaten::DokElsterHauptvordruck, kltAbgabeDaten::DokElsterSendebericht})
                    QVERIFY2(docs.get(r.getDocumentContainerUUID(typ)).startsWith("%PDF"), qPrintable(QString::number(typ)));
            if (r.getVorgang() == kltAbgabeDaten::VorgangEinspruchAuthentifiziert)
                QVERIFY(docs.get(r.getDocumentContainerUUID(kltAbgabeDaten::DokElsterHauptvordruck)).startsWith("%PDF"));
        }
        for (const QString& t : tickets)
            QVERIFY2(recorded.contains(t), qPrintable(t));
        // The office takes returns only signed: every return is an authenticated one.
        QVERIFY(!kinds.contains(kltAbgabeDaten::VorgangElster));
        for (int kind : {kltAbgabeDaten::VorgangElsterAuthentifiziert, kltAbgabeDaten::VorgangEinspruch,
                         kltAbgabeDaten::VorgangEinspruchAuthentifiziert})
            QVERIFY2(kinds.contains(kind), qPrintable(QString::number(kind)));
        kx_deleteAllSteuerPtr();

        // The user's option file is byte for byte as before; PIN and
        // password are nowhere but in the test configuration and the account file.
        QVERIFY2(ElsterRun::readAll(optionsFile) == optionsBefore,
                 qPrintable(QString::fromUtf8(optionsBefore + "\n----\n" + ElsterRun::readAll(optionsFile))));
        for (const QByteArray& secret : {QByteArray("123456"), password.toUtf8()}) {
            QVERIFY(!logText.toUtf8().contains(secret));
            QVERIFY(!ElsterRun::readAll(fall).contains(secret));
            QVERIFY(!ElsterRun::readAll(optionsFile).contains(secret));
        }
    }
};

QUON_TEST(TestElsterGate)
#include "tst_elstergate.moc"
