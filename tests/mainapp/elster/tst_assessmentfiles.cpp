// The assessment files of the ELSTER menu: the encodings a data set and a
// JSON are read in, the JSON written whole or not at all, the entries the
// imports add to the taxpayer's list, and the ELSTER print of each owner.
#include <mainapp/filing/assessmentfiles.h>
#include <platform/casefile/casetakeover.h>
#include <platform/elster/elsterbds.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/casefiles/casefixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QTextCodec>

#include <unistd.h>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

ElsterAPI::SteuerbescheidData sampleData(const QString& finanzamt = QStringLiteral("Finanzamt München"))
{
    ElsterAPI::SteuerbescheidData d;
    d.steuernummer = QStringLiteral("11/000/12345");
    d.finanzamt = finanzamt;
    d.jahr = 2018;
    d.bescheiddatum = QDate(2019, 6, 1);
    d.ticket = QStringLiteral("FA-4711");
    d.festgesetzt = 523100;
    d.werte = {{QStringLiteral("FestzusetzendeEinkommensteuer"), QStringLiteral("523100")},
               {QStringLiteral("Hinweis"), QStringLiteral("Größere Änderung")}};
    return d;
}

QByteArray inCodec(const QString& text, const char* codec)
{
    return QTextCodec::codecForName(codec)->fromUnicode(text);
}

// A data set written by hand: values as they are, not percent-encoded.
QString handWritten()
{
    return QStringLiteral("ELSTER-BESCHEIDDATENSATZ 1\nSteuernummer=11/000/12345\nFinanzamt=Finanzamt München\n"
                          "Jahr=2018\nBescheiddatum=2019-06-01\nTicket=FA-4711\nFestgesetzt=523100\n");
}

} // namespace

class TestAssessmentFiles : public QObject
{
    Q_OBJECT
private slots:
    // The data set is read as Windows-1252 first, then as UTF-8; the JSON
    // the other way round; the locale's codec never.
    void datensatzEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("readings");
        QTest::addColumn<QString>("finanzamt");
        QTest::addColumn<bool>("clean");
        const QByteArray encoded = sampleData().toString().toUtf8();
        QTest::newRow("percent-encoded, as written") << encoded << 1 << "Finanzamt München" << true;
        QTest::newRow("Windows-1252 by hand: first reading") << inCodec(handWritten(), "Windows-1252") << 1
                                                            << "Finanzamt München" << true;
        QTest::newRow("UTF-8 by hand: Windows-1252 would spoil it") << handWritten().toUtf8() << 2
                                                                   << "Finanzamt München" << true;
        QTest::newRow("UTF-8 with byte-order mark") << QByteArray("\xEF\xBB\xBF") + handWritten().toUtf8() << 2
                                                    << "Finanzamt München" << true;
        QTest::newRow("no data set") << QByteArray("Hallo Welt\n") << 2 << "" << false;
        QTest::newRow("a line the parser refuses") << QByteArray("ELSTER-BESCHEIDDATENSATZ 1\nJahr=zwei\n") << 2 << ""
                                                   << false;
    }
    void datensatzEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, readings);
        QFETCH(QString, finanzamt);
        QFETCH(bool, clean);
        const AssessmentFiles::DatensatzResult r = AssessmentFiles::readDatensatz(bytes);
        QCOMPARE(r.readings, readings);
        QCOMPARE(r.error.isEmpty(), clean);
        QCOMPARE(r.data.finanzamt, finanzamt);
        if (!clean)
            QVERIFY(!r.text.isEmpty());
    }

    void jsonEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("readings");
        QTest::addColumn<bool>("parsed");
        const ElsterAPI::Steuerbescheid b(sampleData());
        const QString json = QString::fromUtf8(b.toJson(QJsonDocument::Indented));
        QTest::newRow("UTF-8: first reading") << json.toUtf8() << 1 << true;
        QTest::newRow("local code page: second reading") << inCodec(json, "Windows-1252") << 2 << true;
        QTest::newRow("no assessment") << QByteArray("{\"x\":1}") << 2 << false;
        QTest::newRow("no JSON") << QByteArray("ELSTER-BESCHEIDDATENSATZ 1\n") << 2 << false;
    }
    void jsonEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, readings);
        QFETCH(bool, parsed);
        const AssessmentFiles::JsonResult r = AssessmentFiles::readJson(bytes);
        QCOMPARE(r.readings, readings);
        QCOMPARE(r.error.error == QJsonParseError::NoError, parsed);
        if (parsed)
            QCOMPARE(r.bescheid, ElsterAPI::Steuerbescheid(sampleData()));
        else
            QVERIFY(r.bescheid.getData().isEmpty());
    }

    // Export then import gives the same assessment; a file that cannot be
    // written says so, and an old file is never left half replaced.
    void jsonWrittenWholeOrNotAtAll()
    {
        QTemporaryDir dir;
        const ElsterAPI::Steuerbescheid b(sampleData(), QStringLiteral("Zeile 3 ist ungültig."));
        const QString path = dir.filePath(QStringLiteral("bescheid.json"));
        QVERIFY(AssessmentFiles::writeJson(path, b));
        QCOMPARE(AssessmentFiles::readJson(CaseFixture::contents(path)).bescheid, b);
        bool opened = true;
        QVERIFY(!AssessmentFiles::writeJson(dir.filePath(QStringLiteral("fehlt/bescheid.json")), b, &opened));
        QVERIFY(!opened);
        // A write-protected folder: the old file stays as it was (root
        // writes anyway).
        if (::geteuid() == 0)
            return;
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QVERIFY(!AssessmentFiles::writeJson(path, ElsterAPI::Steuerbescheid(sampleData(QStringLiteral("anders")))));
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(AssessmentFiles::readJson(CaseFixture::contents(path)).bescheid, b);
    }

    // An entry stored with the parser's error is faulty: it does not become
    // the current assessment, and it stays faulty after the case is written.
    void faultyEntryIsMarked()
    {
        CaseFixture fixture;
        ElsterBDSListe_ liste = AssessmentFiles::taxpayerList(ProjektIndex::activeIndex(), true);
        QVERIFY(liste.isValid());
        ElsterAPI::SteuerbescheidData text;
        text.setNativeDataString(QStringLiteral("Hallo Welt"));
        QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(text), {}, {}, QStringLiteral("Kein ELSTER-Bescheiddatensatz."))));
        QCOMPARE(liste.GetAktuellerBescheidNr(), -1);
        QVERIFY(liste.getBescheid(0).isFehlerhaft());
        QCOMPARE(liste.getBescheid(0).getData().nativeDataString(), QStringLiteral("Hallo Welt"));
        QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(sampleData()))));
        QCOMPARE(liste.GetAktuellerBescheidNr(), 1);
        const QString file = fixture.path(QStringLiteral("bds.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, ProjektIndex::activeIndex()), DB_ERROR(0));
        QCOMPARE(KLT::global::kx_ladenDB(file, 5, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        const ElsterBDSListe_ back(5, 0);
        QCOMPARE(back.count(), 2);
        QVERIFY(back.getBescheid(0).isFehlerhaft());
        QVERIFY(!back.getBescheid(1).isFehlerhaft());
    }

    // The slots, on a window of their own with the questions scripted.
    void importsIntoTheTaxpayersList_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("messages"); // texts in order
        QTest::addColumn<bool>("faulty");
        const QByteArray json = ElsterAPI::Steuerbescheid(sampleData()).toJson();
        QTest::newRow("JSON") << "importSteuerbescheidJSONFromFile" << json
                              << QStringList{"Steuerbescheid-JSON wurde erfolgreich importiert."} << false;
        QTest::newRow("data set") << "importSteuerbescheidFromFile" << sampleData().toString().toUtf8()
                                  << QStringList{"ELSTER-Bescheiddatensatz wurde importiert."} << false;
        QTest::newRow("data set the parser refuses") << "importSteuerbescheidFromFile" << QByteArray("Hallo Welt")
                                                     << QStringList{"Der Bescheiddatensatz ist fehlerhaft",
                                                                    "ELSTER-Bescheiddatensatz wurde mit Fehlern importiert."}
                                                     << true;
    }
    void importsIntoTheTaxpayersList()
    {
        QFETCH(QString, slot);
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, messages);
        QFETCH(bool, faulty);
        CaseFixture fixture;
        const QString file = fixture.path(QStringLiteral("bescheid.00n"));
        CaseFixture::writeBytes(file, bytes);
        QVERIFY(!ElsterBDSListe_(ProjektIndex::activeIndex(), 0).isValid());
        for (int round = 0; round < 2; ++round) {
            Interaction::ScriptGuard script;
            script.expect(Kind::FileOpen).answerValue(file);
            for (const QString& text : messages)
                script.expect(Kind::Message).text(text).answer(QStringLiteral("OK"));
            QVERIFY(QMetaObject::invokeMethod(fixture.window.get(), slot.toLatin1().constData()));
        }
        // The list was made for the taxpayer; two imports are two entries,
        // and the first clean one stays current.
        const ElsterBDSListe_ liste(ProjektIndex::activeIndex(), 0);
        QCOMPARE(liste.count(), 2);
        QCOMPARE(fixture.value(ElsterBDSListe_::path(0), QStringLiteral("Besitzer")), QStringLiteral("1"));
        QCOMPARE(liste.GetAktuellerBescheidNr(), faulty ? -1 : 0);
        QCOMPARE(liste.getBescheid(1).isFehlerhaft(), faulty);
    }

    void importRefusals_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<bool>("exists");
        QTest::addColumn<QString>("message");
        QTest::newRow("JSON, missing file") << "importSteuerbescheidJSONFromFile" << false << "Datei ist nicht vorhanden.";
        QTest::newRow("data set, missing file") << "importSteuerbescheidFromFile" << false << "Datei ist nicht vorhanden.";
        QTest::newRow("JSON twice refused: nothing stored") << "importSteuerbescheidJSONFromFile" << true << "";
    }
    void importRefusals()
    {
        QFETCH(QString, slot);
        QFETCH(bool, exists);
        QFETCH(QString, message);
        CaseFixture fixture;
        const QString file = fixture.path(QStringLiteral("kaputt.json"));
        if (exists)
            CaseFixture::writeBytes(file, "{ kaputt");
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(message).answer(QStringLiteral("OK"));
        QVERIFY(QMetaObject::invokeMethod(fixture.window.get(), slot.toLatin1().constData()));
        QCOMPARE(ElsterBDSListe_(ProjektIndex::activeIndex(), 0).count(), 0);
        // A cancelled file dialog asks nothing more.
        script.expect(Kind::FileOpen).cancel();
        QVERIFY(QMetaObject::invokeMethod(fixture.window.get(), slot.toLatin1().constData()));
    }

    void jsonExport_data()
    {
        QTest::addColumn<bool>("withAssessment");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        QTest::newRow("written") << true << "bescheid.json" << "Steuerbescheid-JSON wurde erfolgreich exportiert.";
        QTest::newRow("no assessment") << false << "bescheid.json" << "Kein Steuerbescheid verfügbar.";
        QTest::newRow("folder missing") << true << "fehlt/bescheid.json"
                                        << "Datei konnte leider nicht zum Schreiben geöffnet werden.";
    }
    void jsonExport()
    {
        QFETCH(bool, withAssessment);
        QFETCH(QString, target);
        QFETCH(QString, message);
        CaseFixture fixture;
        if (withAssessment)
            AssessmentFiles::taxpayerList(ProjektIndex::activeIndex(), true)
                .append(ElsterBDS(ElsterAPI::Steuerbescheid(sampleData())));
        const QString path = fixture.path(target);
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Steuerbescheid-JSON exportieren ...")).answerValue(path);
        script.expect(Kind::Message).text(message).answer(QStringLiteral("OK"));
        fixture.window->exportSteuerbescheidJSONFromFile();
        QCOMPARE(QFileInfo::exists(path), withAssessment && !target.contains(QLatin1Char('/')));
        if (QFileInfo::exists(path))
            QCOMPARE(AssessmentFiles::readJson(CaseFixture::contents(path)).bescheid,
                     ElsterAPI::Steuerbescheid(sampleData()));
    }

    // The taxpayer's print is for both with one joint return and for the
    // taxpayer alone when each spouse files their own.
    void printOwnerOfTheTaxpayer_data()
    {
        QTest::addColumn<int>("veranlagung");
        QTest::addColumn<bool>("spouseNamed");
        // The record's choice: 1 joint, 2 separate assessment of spouses.
        QTest::newRow("joint return: owner 3") << 1 << true;
        QTest::newRow("separate returns: owner 1") << 2 << false;
    }
    void printOwnerOfTheTaxpayer()
    {
        QFETCH(int, veranlagung);
        QFETCH(bool, spouseNamed);
        CaseFixture fixture;
        fixture.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
        fixture.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Name"), QStringLiteral("Musterfrau"));
        fixture.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Geburtsdatum"), QStringLiteral("17.05.1980"));
        fixture.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Familienstand"), QStringLiteral("1"));
        fixture.setValue(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Veranlagungsart"), QString::number(veranlagung));
        fixture.setValue(QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Vorname"), QStringLiteral("Max"));
        fixture.setValue(QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Name"), QStringLiteral("Mustermann"));
        fixture.setValue(QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Geburtsdatum"), QStringLiteral("02.09.1978"));
        fixture.setValue(QStringLiteral("Ad_[M]\\Ad0031_"), QStringLiteral("ad31_Steuernummer.Mann"), QStringLiteral("13/815/08150"));
        const QString pdf = fixture.path(QStringLiteral("ausdruck.pdf"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("ELSTER-Ausdruck")).answerValue(pdf);
        fixture.window->exportElsterPDFStpfl();
        const QString text = ElsterTestPki::pdfText(CaseFixture::contents(pdf), fixture.dir.path());
        QVERIFY2(text.contains(QStringLiteral("Erika Musterfrau")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("13/815/08150")));
        QCOMPARE(text.contains(QStringLiteral("Mustermann")), spouseNamed);
    }

    // The data-export entry has nothing to export and asks nothing.
    void dataToJsonDoesNothing()
    {
        CaseFixture fixture;
        Interaction::ScriptGuard script;
        fixture.window->exportElsterDataToJSON();
        QVERIFY(script.asked().isEmpty());
        QVERIFY(QDir(fixture.folder).entryList(QDir::Files).isEmpty());
    }
};

QUON_TEST(TestAssessmentFiles)
#include "tst_assessmentfiles.moc"
