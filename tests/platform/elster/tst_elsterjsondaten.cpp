// The JSON forms of an objection and of annual tax data (as the transport
// writes them), the return of given data sent to the local tax office with
// its test mark, print jobs on the private printer "JSON-TestPrinter", and
// the filing agent's form models.
#include "elsterfixture.h"
#include "elstertestpki.h"

#include <platform/elster/abgabeagent.h>
#include <platform/elster/druckauftrag.h>
#include <platform/elster/einspruchdata.h>
#include <platform/elster/elsterfelder.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elster/jahressteuerdata.h>
#include <platform/expressions/parserreplace.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Returns the office's whole protocol, or an empty text while the file does not exist yet, so it
// can be polled before the office has written anything.
QString protocol(const QString& data)
{
    QFile f(data + QStringLiteral("/protokoll.jsonl"));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Fills the value twice: as storage text, which carries the type, and as the plain text. The
// reader refuses a field whose type is not given, so the first is the one that matters there.
ElsterAPI::JahressteuerData::Record feld(const QString& kennzahl, const DatenTyp& wert, int nr = 0)
{
    ElsterAPI::JahressteuerData::Record r;
    r.kennzahl = kennzahl;
    r.nr = nr;
    r.typWert = wert.toStorageText();
    r.wert = wert.toQString();
    return r;
}

// Looks the number up by data path so that the tests need not fix it. A path that is not in the
// table gives an empty text.
QString kennzahlVon(const QString& datenpfad)
{
    for (const ElsterFeldInfo& f : kltElsterCore::feldTabelle())
        if (f.datenpfad == datenpfad)
            return f.kennzahl;
    return QString();
}

} // namespace

// Checks the data objects that the filing core sends, prints and reads back. One tax office
// process, started in initTestCase, serves all the tests, while init gives each a fresh case tied
// to that office. Objections and annual data are built, turned to JSON and read again; sending
// then goes through kltElsterTaxCore, which leaves its result in the data object, and printing and
// the end call work from that same object. The printer list and the filing agent outlive a single
// test, so the tests that use them clear them before and after.
class TestElsterJsonDaten : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Members are initialised in the order of their declaration: the office needs the path of the
    // folder above, and the data path below needs the office. Reordering them would read an object
    // not yet constructed.
    TaxOfficeRun m_office{m_dir.path()};
    const QString m_data = m_office.data();

    // The test user's certificate: the office takes only signed returns.
    kltElsterCertificate testCertificate() const
    {
        return m_office.certificate();
    }

private slots:
    void initTestCase()
    {
        // The order counts: the folder must be valid before the office is prepared, and prepared
        // before it starts. The chain stops at the first failure.
        QVERIFY(m_dir.isValid() && m_office.prepare() && m_office.start());
    }
    void cleanupTestCase()
    {
        // The office is stopped while its folder still exists; the folder is removed later, when
        // the test object is destroyed.
        m_office.process().stop();
        KLT::AbgabeAgent::kill();
    }
    void init()
    {
        ElsterTest::freshCaseFor(m_office);
    }

    // The office's texts reach a message as they are: a "$" in them starts
    // no macro ("$CUR" would become "€", "$TR(...)" a translation).
    void officeTextsAreShownLiterally()
    {
        const ElsterErrorList errors{ElsterErrorZeile(-2, QStringLiteral("Betrag $CUR 5 & $TR(Der_PROGNAMEJAHR)"))};
        // The macro replacement runs over the finished HTML, as it does for a message. The
        // ampersand turns into an entity and both dollar signs have to come through unchanged.
        const QString shown = kx_replaceMacroText(kx_elsterErrorListHtml(errors), nullptr, nullptr);
        QVERIFY2(shown.contains(QStringLiteral("Betrag $CUR 5 &amp; $TR(Der_PROGNAMEJAHR)")), qPrintable(shown));
        QVERIFY(!shown.contains(QStringLiteral("€")));
    }

    // What the transport sends of an objection reads back as the same objection.
    void objectionReadsWhatTheTransportWrites()
    {
        // No year is passed, so the 2018 expected below comes from the case. The third value of
        // the second reason marks it as rich text, and the final argument asks for the suspension.
        kltElsterEinspruchData gesendet(BESITZER_EHEGATTE, QStringLiteral("11/000/12345"), QDate(2019, 7, 1),
                                        {{QStringLiteral("Arbeitsmittel"), QStringLiteral("Belegt durch Rechnungen.")},
                                         {QStringLiteral("Kinder"), QStringLiteral("<p>Lina <b>lebt</b> im Haushalt.</p>"), true}},
                                        true);
        const QString json = QString::fromUtf8(QJsonDocument(gesendet.toJsonObject()).toJson());
        QJsonParseError e;
        const ElsterAPI::EinspruchData gelesen = ElsterAPI::EinspruchData::fromJson(json, &e);
        QCOMPARE(e.error, QJsonParseError::NoError);
        QCOMPARE(gelesen.getBesitzer(), BESITZER_EHEGATTE);
        QCOMPARE(gelesen.getJahr(), 2018);
        QCOMPARE(gelesen.getSteuernummer(), QStringLiteral("11/000/12345"));
        QCOMPARE(gelesen.getBescheiddatum(), QDate(2019, 7, 1));
        QVERIFY(gelesen.isAussetzung());
        // The rich-text reason went as its text.
        QCOMPARE(gelesen.getGruende().value(1).text.trimmed(), QStringLiteral("Lina lebt im Haushalt."));
        // Rebuilt from the read form, the second reason is plain text and no longer rich text. The
        // JSON is still the same, because the tags were already dropped when it was first written.
        kltElsterEinspruchData wieder(gelesen);
        QCOMPARE(wieder.toJsonObject(), gesendet.toJsonObject());
        // The read form has a writer of its own, so its round trip is checked apart from the
        // transport's.
        QCOMPARE(ElsterAPI::EinspruchData::fromJson(QString::fromUtf8(gelesen.toJson()), &e), gelesen);
    }

    // A syntax error leaves JSON's own error (its text is what the user is
    // shown); a document that is no objection or return of ours is refused
    // as an illegal value.
    void refusedJson_data()
    {
        QTest::addColumn<bool>("einspruch");
        QTest::addColumn<QString>("json");
        QTest::newRow("Einspruch: Syntaxfehler") << true << "{\"besitzer\": 1,, }";
        QTest::newRow("Einspruch: offene Klammer") << true << "{\"gruende\": [";
        // From here on the objection rows are valid JSON, so they must end in the illegal value
        // and not in a parser error.
        QTest::newRow("Einspruch: kein Objekt") << true << "[1, 2]";
        QTest::newRow("Einspruch: andere Datenart") << true << "{\"datenart\": 1}";
        QTest::newRow("Einspruch: Person 4") << true << "{\"besitzer\": 4}";
        // The date is written day first with dots, a form the reader does not take.
        QTest::newRow("Einspruch: Datum") << true << "{\"bescheiddatum\": \"1.7.2019\"}";
        QTest::newRow("Einspruch: Begründung ohne Text") << true << "{\"gruende\": [{\"titel\": \"a\"}]}";
        QTest::newRow("Jahr: Syntaxfehler") << false << "{\"jahr\": 2018 \"felder\": []}";
        QTest::newRow("Jahr: ohne Jahr") << false << "{\"felder\": []}";
        QTest::newRow("Jahr: Einspruch") << false << "{\"datenart\": 20, \"jahr\": 2018, \"felder\": []}";
        // The value lacks the type in front that the next row has as "U:"; the next row in turn
        // lacks the number. Each row has a single reason to be refused.
        QTest::newRow("Jahr: Feld ohne Typangabe") << false
                                                   << "{\"jahr\": 2018, \"felder\": [{\"kz\": \"0100201\", \"wert\": \"Muster\"}]}";
        QTest::newRow("Jahr: Feld ohne Kennzahl") << false << "{\"jahr\": 2018, \"felder\": [{\"wert\": \"U:Muster\"}]}";
    }
    void refusedJson()
    {
        QFETCH(bool, einspruch);
        QFETCH(QString, json);
        QJsonParseError syntax;
        // Qt's own parser supplies the expected result: its error decides which branch applies
        // below, so the rows need no column for it.
        QJsonDocument::fromJson(json.toUtf8(), &syntax);
        QJsonParseError e;
        // A refused objection comes back equal to a default one, so nothing read before the error
        // may remain in it.
        if (einspruch)
            QCOMPARE(ElsterAPI::EinspruchData::fromJson(json, &e), ElsterAPI::EinspruchData());
        else
            QVERIFY(ElsterAPI::JahressteuerData::fromJson(json, &e).isEmpty());
        if (syntax.error != QJsonParseError::NoError) {
            QCOMPARE(e.error, syntax.error);
            QCOMPARE(e.errorString(), syntax.errorString());
        } else {
            QCOMPARE(e.error, QJsonParseError::IllegalValue);
        }
    }

    // The data set the transport builds from the case reads as annual data,
    // and that data, sent, is the same return again (with the test mark).
    void annualDataFromTheTransportsDataSetIsSentAsItWas()
    {
        ElsterErrorList errors;
        // This object is the yardstick of the whole test: it is read as annual data here and
        // compared with the data set sent further down.
        const QJsonObject ausFall = kltElsterCore::buildDatensatz(ProjektIndex::activeIndex(), BESITZER_BEIDE,
                                                                  ElsterAPI::DatenartESt, 2018, errors);
        QVERIFY(errors.isEmpty());
        QJsonParseError e;
        const ElsterAPI::JahressteuerData jahr =
            ElsterAPI::JahressteuerData::fromJson(QString::fromUtf8(QJsonDocument(ausFall).toJson()), &e);
        QCOMPARE(e.error, QJsonParseError::NoError);
        QCOMPARE(jahr.getJahr(), 2018);
        // A reader that dropped fields it could not use would still report no error, hence the
        // comparison of the counts.
        QCOMPARE(jahr.getRecordList().size(), ausFall.value(QStringLiteral("felder")).toArray().size());
        QCOMPARE(ElsterAPI::JahressteuerData::fromJson(QString::fromUtf8(jahr.toJson()), &e), jahr);

        kltElsterJahressteuerData data({jahr}, ProjektIndex::activeIndex(), BESITZER_BEIDE);
        // Has to be set before sending, since the mark becomes part of the data set. It is the one
        // difference allowed between the case's data set and the one sent.
        data.setTestmerker(true);
        kltElsterTaxCore core;
        kltElsterCertificate ohne = testCertificate();
        QVERIFY2(core.send(data, ohne),
                 qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        QJsonObject erwartet = ausFall;
        erwartet.insert(QStringLiteral("testmerker"), true);
        QCOMPARE(data.getDatensatz(), erwartet);
        // The office writes its protocol in its own process, so the line is waited for. With 12
        // fields the text looked for would be "felder":12.
        QTRY_VERIFY(protocol(m_data).contains(QStringLiteral("\"felder\":%1").arg(jahr.getRecordList().size())));

        // The end call takes the retrieval key files away; the case keeps the keys.
        const ElsterAPI::SteuerbescheidKey key = data.items().first().getSendResult().getSteuerbescheidKeyData();
        // Without this check the missing files below could just as well mean that they were never
        // written.
        QVERIFY(QFile::exists(key.getPrivateKeyPath()));
        data.handler()->beenden();
        QVERIFY(!QFile::exists(key.getPrivateKeyPath()));
        QVERIFY(!QFile::exists(key.getPublicKeyPath()));
        // The record of the filing still holds the private key as a document, so the notice can be
        // fetched later without the files.
        QVERIFY(data.getAbgabe().hasFile(kltAbgabeDaten::DokBescheidSchluesselPrivat));
    }

    void givenDataChecked_data()
    {
        QTest::addColumn<QString>("kennzahl");
        QTest::addColumn<int>("nr");
        QTest::addColumn<QString>("fehler");
        // Taken from the table, the number is known, so the second row can fail only because of
        // its count of 5.
        const QString name = kennzahlVon(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Name"));
        QTest::newRow("unbekannte Kennzahl") << "9999999" << 0 << "Die Kennzahl 9999999 ist unbekannt.";
        // Just a part of the message, as the full text depends on the field found above.
        QTest::newRow("zu oft") << name << 5 << "öfter angegeben";
    }
    void givenDataChecked()
    {
        QFETCH(QString, kennzahl);
        QFETCH(int, nr);
        QFETCH(QString, fehler);
        ElsterAPI::JahressteuerData jahr;
        jahr.setJahr(2018);
        // recordList gives access to the list itself, so the field is added in place.
        jahr.recordList() << feld(kennzahl, DatenTyp(QStringLiteral("Muster")), nr);
        kltElsterJahressteuerData data({jahr}, ProjektIndex::activeIndex(), BESITZER_BEIDE);
        kltElsterTaxCore core;
        // Checking needs neither a certificate nor the office; the errors are found before
        // anything would be sent.
        QVERIFY(!core.validate(data, true));
        QVERIFY2(kx_elsterErrorListHtml(core.getErrorList()).contains(fehler),
                 qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
    }

    // The copy of a sent objection on the JSON-TestPrinter: a file of the
    // printer's folder with the form as sent and its sending report; the
    // record notes the print. Before a send there is nothing to print.
    void printJobOnTheJsonTestPrinter()
    {
        QTemporaryDir ordner;
        // Private printers are kept by name beyond this test. Freeing the name first makes the
        // next call create a printer for the new folder instead of returning an earlier one.
        kxPrinterList::freePrivatePrinter(QStringLiteral("JSON-TestPrinter"));
        QPrinter* printer = kxPrinterList::getPrivatePrinter(QStringLiteral("JSON-TestPrinter"), ordner.path());
        QVERIFY(printer);
        // Once created, the printer is found by its name alone; the empty folder does not replace
        // it. An unknown name without a folder creates nothing.
        QCOMPARE(kxPrinterList::getPrivatePrinter(QStringLiteral("JSON-TestPrinter"), QString()), printer);
        QVERIFY(!kxPrinterList::getPrivatePrinter(QStringLiteral("Unbekannt"), QString()));
        kltPrintJobOptions job(BESITZER_STPFL, kltPrintJobOptions::KopieUebermittlung, true, 1, QString());
        job.setPrinter(printer);

        kltElsterEinspruchData data(BESITZER_STPFL, QString(), QDate(2019, 7, 1),
                                    {{QStringLiteral("Arbeitsmittel"), QStringLiteral("Belegt durch Rechnungen.")}}, false);
        kltElsterTaxCore core;
        // The copy is made from what was sent, so the print is refused here, and the folder must
        // stay empty rather than receive a partial job.
        QVERIFY(!core.print(data, job));
        QVERIFY(kx_elsterErrorListHtml(core.getErrorList()).contains(QStringLiteral("keine Übermittlung")));
        QVERIFY(QDir(ordner.path()).entryList(QDir::Files).isEmpty());

        kltElsterCertificate ohne = testCertificate();
        // Sending stores its result in data, and the print below takes its documents from there. A
        // newly built object with the same content would have nothing to print.
        QVERIFY(core.send(data, ohne));
        QVERIFY2(core.print(data, job), qPrintable(kx_elsterErrorListHtml(core.getErrorList())));
        const QStringList dateien = QDir(ordner.path()).entryList({QStringLiteral("*.json")}, QDir::Files);
        // One job gives one file, although it holds two documents.
        QCOMPARE(dateien.size(), 1);
        QFile f(QDir(ordner.path()).filePath(dateien.first()));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QJsonObject auftrag = QJsonDocument::fromJson(f.readAll()).object();
        QCOMPARE(auftrag.value(QStringLiteral("drucker")).toString(), QStringLiteral("JSON-TestPrinter"));
        QCOMPARE(auftrag.value(QStringLiteral("titel")).toString(), data.titel());
        const QJsonArray dokumente = auftrag.value(QStringLiteral("dokumente")).toArray();
        QCOMPARE(dokumente.size(), 2);
        // The order is fixed: the form first, then the sending report.
        QCOMPARE(dokumente.at(0).toObject().value(QStringLiteral("dokumenttyp")).toInt(), int(kltAbgabeDaten::DokElsterHauptvordruck));
        QCOMPARE(dokumente.at(1).toObject().value(QStringLiteral("dokumenttyp")).toInt(), int(kltAbgabeDaten::DokElsterSendebericht));
        const QString text = dokumente.at(0).toObject().value(QStringLiteral("text")).toArray().first().toString();
        QVERIFY2(text.contains(QStringLiteral("Belegt durch Rechnungen.")), qPrintable(text));
        // Looked up in a new container by id, so the print mark has reached the case and not just
        // the object in hand.
        QVERIFY(AbgabeContainer().get(data.getAbgabe().getId()).isGedruckt());

        // Copy kinds the job does not know print nothing.
        QVERIFY(!core.print(data, kltPrintJobOptions(BESITZER_STPFL, 3, true, 0, QString())));
        // Still the one file of the earlier job, so the refused copy kind wrote nothing.
        QCOMPARE(QDir(ordner.path()).entryList(QDir::Files).size(), 1);
        // Freed while the temporary folder still exists; otherwise the list would keep a printer
        // that points to a removed folder.
        kxPrinterList::freePrivatePrinter(QStringLiteral("JSON-TestPrinter"));
    }

    void filingAgentOnlyWithACase()
    {
        // An agent left from before would be returned without a look at the case, so it is removed
        // before the case is reset.
        KLT::AbgabeAgent::kill();
        QuonTest::resetCaseState();
        QVERIFY(!KLT::AbgabeAgent::instance(true));
        ElsterTest::fillSampleCase();
        // With false the call only looks for an existing agent. A case alone does not bring one
        // about; the next call with true does.
        QVERIFY(!KLT::AbgabeAgent::instance(false));
        KLT::AbgabeAgent* agent = KLT::AbgabeAgent::instance(true);
        QVERIFY(agent);
        QCOMPARE(KLT::AbgabeAgent::instance(false), agent);
        // One bridge serves all the models of this test. It is not deleted here, because removing
        // the agent takes it along, as the end of the test checks.
        auto* bridge = new KLT::SteuerFormModelGuiBridge;
        declSlist<Identifikator> seiten;
        // The template must be set before the model is made and handed over: the first model keeps
        // this one although the agent's template changes for the copy.
        agent->setVorlage(QStringLiteral("formular_ausdruck_finanzamt"));
        // The guarded pointer turns null when the model is deleted, which is how the replacement
        // below is noticed.
        QPointer<KLT::AbgabeFormModel> erstes = new KLT::AbgabeFormModel(bridge, &seiten, BESITZER_BEIDE);
        agent->setFormModel(erstes);
        agent->setVorlage(QStringLiteral("formular_ausdruck_kopie"));
        agent->setCopyFormModel(new KLT::AbgabeFormModel(bridge, &seiten, BESITZER_BEIDE));
        QCOMPARE(agent->getFormModel()->vorlage(), QStringLiteral("formular_ausdruck_finanzamt"));
        QCOMPARE(agent->getCopyFormModel()->vorlage(), QStringLiteral("formular_ausdruck_kopie"));
        QCOMPARE(agent->getCopyFormModel()->bridge(), bridge);
        // A model handed over again replaces the one before.
        agent->setFormModel(new KLT::AbgabeFormModel(bridge, &seiten, BESITZER_STPFL));
        QVERIFY(erstes.isNull());
        // The owner tells the new model from the old one, which was made for both persons.
        QCOMPARE(agent->getFormModel()->besitzer(), BESITZER_STPFL);
        // Taken before the agent is removed, since the plain pointer would dangle afterwards and
        // could not be tested.
        QPointer<KLT::SteuerFormModelGuiBridge> kept(bridge);
        KLT::AbgabeAgent::kill();
        QVERIFY(kept.isNull());
        QVERIFY(!KLT::AbgabeAgent::instance(false));
    }
};

QUON_TEST(TestElsterJsonDaten)
#include "tst_elsterjsondaten.moc"
