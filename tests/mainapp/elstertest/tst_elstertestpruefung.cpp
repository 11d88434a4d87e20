// The checks after an ELSTER test transmission: the filing record against
// what the transport returned (documents, PDF files, e-mail, PIN, keys
// compared as bytes, certificate type, JSON form) and the print packages
// (presence, stored bytes, the main form against the sent PDF, size limits).
#include <mainapp/harness/elstertest.h>
#include <mainapp/harness/elstertestpruefung.h>
#include <platform/core/documentcontainer.h>
#include <platform/elster/druck.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elsterfixture.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <memory>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

const QString Send = QStringLiteral("kltElsterTaxCore::send() ");

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A transmission as the transport leaves it: the record with its documents,
// one item with its PDF files and retrieval key. The case changes the one
// thing a row names.
struct Versand {
    kltAbgabeDaten record;
    QList<kltElsterJahressteuerItem> items;
};

Versand versand(const QString& dir, const QString& fall)
{
    DocumentContainer docs;
    const QByteArray pdf = fall == "PDF nicht im Container" ? QByteArray("%PDF anders") : QByteArray("%PDF-1.4 Hauptvordruck");
    const QByteArray bericht("%PDF-1.4 Sendebericht");
    const QByteArray pub("-----BEGIN PUBLIC KEY-----\nAAAA\n-----END PUBLIC KEY-----\n");
    // Bytes that no locale decodes: two different keys read alike as text.
    const QByteArray priv("-----BEGIN PRIVATE KEY-----\n\xff\xfe\x01\n-----END PRIVATE KEY-----\n");
    QByteArray privFile = priv;
    if (fall == "Schlüsseldatei anders")
        privFile.replace("\xff\xfe", "\xfe\xff");
    Versand v;
    v.record = kltAbgabeDaten(kltAbgabeDaten::VorgangElster, BESITZER_BEIDE);
    v.record.setEmail(fall == "E-Mail anders" ? QStringLiteral("jemand@example.invalid") : kx_elsterTestEmail());
    v.record.setBescheidSchluessel(fall == "PIN leer" ? QString()
                                   : fall == "PIN unterschiedlich" ? QStringLiteral("fremd")
                                   : fall == "PIN der Anfrage" ? QStringLiteral("anfrage-pin")
                                                                : QStringLiteral("schluessel-id"));
    v.record.setElsterBescheidRueck(true);
    v.record.setBescheidZertifikatType(fall == "Zertifikatstyp fehlt" || fall == "keine Items" ? 0 : 1);
    v.record.addFile(kltAbgabeDaten::DokElsterHauptvordruck, docs.appendFile("%PDF-1.4 Hauptvordruck", "H"));
    v.record.addFile(kltAbgabeDaten::DokElsterSendebericht, docs.appendFile(bericht, "S"));
    if (fall != "privat ohne öffentlich")
        v.record.addFile(kltAbgabeDaten::DokBescheidSchluesselOeffentlich, docs.appendFile(pub, "P"));
    v.record.addFile(kltAbgabeDaten::DokBescheidSchluesselPrivat, docs.appendFile(priv, "K"));
    if (fall == "leerer Datensatz")
        v.record = kltAbgabeDaten();

    kltElsterJahressteuerItem item;
    const QString pdfPath = dir + "/haupt.pdf", berichtPath = dir + "/bericht.pdf";
    if (fall != "PDF-Dateien fehlen") {
        writeFile(pdfPath, pdf);
        writeFile(berichtPath, bericht);
    }
    writeFile(dir + "/pub.pem", pub);
    writeFile(dir + "/key.pem", privFile);
    item.setPDF(ElsterAPI::PDFFile(pdf, pdfPath, QStringLiteral("Einkommensteuererklärung 2018")));
    item.sendResult().sendebericht = ElsterAPI::PDFFile(bericht, berichtPath, QStringLiteral("ELSTER Sendebericht"));
    ElsterAPI::SteuerbescheidKey& key = item.sendResult().bescheidKey;
    key.pin = QStringLiteral("schluessel-id");
    key.publicKeyData = pub;
    key.privateKeyData = fall == "Schlüsseldaten anders" ? QByteArray("anders") : priv;
    key.publicKeyPath = dir + "/pub.pem";
    key.privateKeyPath = dir + "/key.pem";
    ElsterAPI::SteuerbescheidRequest request(kx_elsterTestEmail(), 2);
    request.setPIN(QStringLiteral("anfrage-pin"));
    item.setSteuerbescheidRequest(request);
    if (fall != "keine Items")
        v.items << item;
    return v;
}

// Random bytes whose compressed size is kb KB (rounded down).
QByteArray compressedKb(quint64 kb)
{
    QRandomGenerator random(42);
    QByteArray data;
    qint64 n = qint64(kb) * 1024;
    for (int i = 0; i < 100; ++i) {
        data.resize(int(n));
        for (char& c : data)
            c = char(random.bounded(256));
        const qint64 size = qCompress(data).size();
        if (quint64(size / 1024) == kb)
            return data;
        n -= size - qint64(kb) * 1024 - 100;
    }
    return QByteArray();
}

QStringList errors()
{
    QStringList out = LogCapture::texts(LogLevel::Error);
    out.sort();
    return out;
}

} // namespace

class TestElsterTestPruefung : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_fixture = std::make_unique<QuonFixture>();
        ElsterTest::fillSampleCase();
        LogCapture::clear();
    }
    void cleanup() { m_fixture.reset(); }

    void abgabeDaten_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QStringList>("fehler");
        QTest::newRow("alles passt") << "passend" << QStringList();
        QTest::newRow("PIN der Anfrage statt des Schlüssels") << "PIN der Anfrage" << QStringList();
        QTest::newRow("PIN unterschiedlich") << "PIN unterschiedlich"
                                             << QStringList{Send + "kltAbgabeDaten::SteuerBescheid-PIN unterschiedlich."};
        QTest::newRow("PIN leer") << "PIN leer" << QStringList{Send + "kltAbgabeDaten::SteuerBescheid-PIN ist leer."};
        QTest::newRow("E-Mail anders") << "E-Mail anders"
                                       << QStringList{Send + "kltAbgabeDaten::SteuerBescheid-Email unterschiedlich."};
        QTest::newRow("privater ohne öffentlichen Schlüssel")
            << "privat ohne öffentlich"
            << QStringList{Send + "kltAbgabeDaten::privater SteuerBescheid-Schlüssel fehlt.",
                           Send + "kltAbgabeDaten::öffentlicher SteuerBescheid-Schlüssel fehlt."};
        QTest::newRow("Schlüsseldatei in Bytes anders, als Text gleich")
            << "Schlüsseldatei anders"
            << QStringList{Send + "kltAbgabeDaten::privater SteuerBescheid-Schlüssel unterschiedlich."};
        QTest::newRow("Schlüsseldaten des Versands anders")
            << "Schlüsseldaten anders"
            << QStringList{Send + "kltAbgabeDaten::privater SteuerBescheid-Schlüssel unterschiedlich."};
        QTest::newRow("Zertifikatstyp fehlt bei Bescheidrückübermittlung")
            << "Zertifikatstyp fehlt" << QStringList{Send + "kltAbgabeDaten::getBescheidZertifikatType nicht gesetzt."};
        QTest::newRow("keine Items: nur der Zertifikatstyp")
            << "keine Items" << QStringList{Send + "kltAbgabeDaten::getBescheidZertifikatType nicht gesetzt."};
        QTest::newRow("leerer Datensatz")
            << "leerer Datensatz"
            << QStringList{QStringLiteral("DocumentContainer enthält keine Daten für Einkommensteuererklärung 2018 [%1/haupt.pdf]."),
                           Send + "kltAbgabeDaten ist leer."};
        QTest::newRow("PDF nicht im Container")
            << "PDF nicht im Container"
            << QStringList{QStringLiteral("DocumentContainer enthält keine Daten für Einkommensteuererklärung 2018 [%1/haupt.pdf].")};
        QTest::newRow("PDF-Dateien fehlen")
            << "PDF-Dateien fehlen"
            << QStringList{Send + "PDF für Einkommensteuererklärung 2018 nicht gefunden [%1/haupt.pdf].",
                           Send + "PDF für Sendebericht - Einkommensteuererklärung 2018 nicht gefunden [%1/bericht.pdf]."};
    }
    void abgabeDaten()
    {
        QFETCH(QString, fall);
        QFETCH(QStringList, fehler);
        QTemporaryDir dir;
        Versand v = versand(dir.path(), fall);
        const kltAbgabeDaten before = v.record;
        LogCapture::clear();
        checkAbgabeDatenNachVersand(v.record, v.items);
        QStringList expected;
        for (const QString& f : fehler)
            expected << (f.contains("%1") ? f.arg(dir.path()) : f);
        expected.sort();
        QCOMPARE(errors(), expected);
        QVERIFY(LogCapture::asserts().isEmpty());
        QVERIFY(v.record == before);
    }

    void druckpakete_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QStringList>("fehler");
        QTest::addColumn<QStringList>("mitInfo");
        QTest::addColumn<QStringList>("ohneInfo");
        const QString ueber = QStringLiteral(" in Abgabeliste des Projektfalls.");
        QTest::newRow("vollständig")
            << "vollständig" << QStringList()
            << QStringList{"Elster-Druckpaket-ElsterHauptvordruck-Größe: 0 KB .", "Elster-Druckpaket-ElsterSendebericht-Größe: 0 KB .",
                           "Elster-Druckpaket-SteuerberechnungSteuerpflichtiger-Größe: 0 KB .",
                           "Formulare-Druckpaket-FormulareUndAnlagen-Größe: ",
                           "Formulare-Druckpaket-SteuerberechnungSteuerpflichtiger-Größe: "}
            << QStringList();
        QTest::newRow("Hauptvordruck anders als gesendet")
            << "Hauptvordruck anders"
            << QStringList{"Elster-Druckpaket-ElsterHauptvordruck Nr. 0 unterscheidet sich vom PDF der Übermittlung."}
            << QStringList{"Elster-Druckpaket-ElsterSendebericht-Größe"} << QStringList{"ElsterHauptvordruck-Größe"};
        QTest::newRow("Hauptvordruck fehlt")
            << "Hauptvordruck fehlt" << QStringList{"Elster-Druckpaket-ElsterHauptvordruck Nr. 0 nicht vorhanden."}
            << QStringList() << QStringList{"ElsterHauptvordruck-Größe"};
        QTest::newRow("Begleitschreiben genau an der Grenze")
            << "30 KB" << QStringList() << QStringList{"Elster-Druckpaket-Begleitschreiben-Größe: 30 KB ."} << QStringList();
        QTest::newRow("Begleitschreiben ein KB darüber")
            << "31 KB"
            << QStringList{"Elster-Druckpaket-Begleitschreiben: Speichergröße 31 KB übersteigt maximum von 30 KB" + ueber}
            << QStringList{"Elster-Druckpaket-Begleitschreiben-Größe: 31 KB ."} << QStringList();
        QTest::newRow("Eigene Unterlagen ohne Daten, Datenart ZM")
            << "eigene ohne Daten"
            << QStringList{"Elster-Druckpaket-FormulareUndAnlagenEigeneUnterlagen nicht im DocumentContainer vorhanden."}
            << QStringList{"Elster-Druckpaket-FormulareUndAnlagenEigeneUnterlagen-Größe: 0 KB ."}
            << QStringList{"SteuerberechnungSteuerpflichtiger"};
        QTest::newRow("ohne Seitenbaum nur Formulare")
            << "ohne Baum" << QStringList() << QStringList{"Formulare-Druckpaket-Begleitschreiben-Größe"}
            << QStringList{"Elster-Druckpaket"};
        QTest::newRow("keine Items")
            << "keine Items" << QStringList() << QStringList{"Elster-Druckpaket-SteuerberechnungSteuerpflichtiger-Größe"}
            << QStringList{"ElsterHauptvordruck", "ElsterSendebericht"};
    }
    void druckpakete()
    {
        QFETCH(QString, fall);
        QFETCH(QStringList, fehler);
        QFETCH(QStringList, mitInfo);
        QFETCH(QStringList, ohneInfo);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), "AusdruckEigeneUnterlagen", "Printer");
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(2u), "Abgabeart", "Printer");
        DocumentContainer docs;
        const QByteArray pdf("%PDF-1.4 Hauptvordruck");
        kltAbgabeDaten record(kltAbgabeDaten::VorgangElster, BESITZER_BEIDE);
        if (fall != "Hauptvordruck fehlt")
            record.addFile(2, docs.appendFile(fall == "Hauptvordruck anders" ? QByteArray("%PDF anders") : pdf, "H"));
        record.addFile(4, docs.appendFile("%PDF-1.4 Sendebericht", "S"));
        record.addFile(8, docs.appendFile("Steuerberechnung", "R"));
        record.addFile(3, docs.appendFile("Formulare", "F"));
        if (fall == "eigene ohne Daten")
            record.setFile(7, 0, QStringLiteral("kein-dokument"));
        const QByteArray begleit = fall == "30 KB" ? compressedKb(30) : fall == "31 KB" ? compressedKb(31) : QByteArray("B");
        QVERIFY(!begleit.isEmpty());
        record.addFile(1, docs.appendFile(begleit, "B"));
        QVERIFY(AbgabeContainer().update(record));
        kltElsterJahressteuerItem item(fall == "eigene ohne Daten" ? ElsterAPI::DatenartZM : ElsterAPI::DatenartESt);
        item.setPDF(ElsterAPI::PDFFile(pdf, QString(), QStringLiteral("H")));
        QList<kltElsterJahressteuerItem> items;
        if (fall != "keine Items")
            items << item;
        kxFviewTreeNode tree(nullptr, nullptr, 0);
        LogCapture::clear();
        checkDruckpakete(fall == "ohne Baum" ? nullptr : &tree, BESITZER_BEIDE, items);

        QStringList expected = fehler;
        expected.sort();
        QCOMPARE(errors(), expected);
        const QStringList info = LogCapture::texts(LogLevel::Info);
        for (const QString& m : mitInfo)
            QVERIFY2(!info.filter(m).isEmpty(), qPrintable(m + "\n" + info.join('\n')));
        for (const QString& m : ohneInfo)
            QVERIFY2(info.filter(m).isEmpty(), qPrintable(m + "\n" + info.join('\n')));
        // The forms package went into a paper record of the person.
        const kltAbgabeDaten formulare = AbgabeContainer().getLastAbgabe(kltAbgabeDaten::VorgangFormular, BESITZER_BEIDE);
        QVERIFY(formulare.hasFile(kltAbgabeDaten::DokFormulareUndAnlagen));
        QVERIFY(formulare.hasFile(kltAbgabeDaten::DokBegleitschreiben));
        // Both options are back.
        QCOMPARE(kxOptionsGlobal::getOptionData("AusdruckEigeneUnterlagen", "Printer").toInt(), 0);
        QCOMPARE(kxOptionsGlobal::getOptionData("Abgabeart", "Printer").toUInt(), 2u);
    }

    // An option the user never set is absent again after the check.
    void absentOptionsStayAbsent()
    {
        checkDruckpakete(nullptr, BESITZER_BEIDE, {});
        QVERIFY(kxOptionsGlobal::getOptionData("AusdruckEigeneUnterlagen", "Printer").isEmptyValue());
        QVERIFY(kxOptionsGlobal::getOptionData("Abgabeart", "Printer").isEmptyValue());
        QVERIFY(!QFile::exists(m_fixture->dir.filePath("options.ini")));
    }

private:
    std::unique_ptr<QuonFixture> m_fixture;
};

QUON_TEST(TestElsterTestPruefung)
#include "tst_elstertestpruefung.moc"
