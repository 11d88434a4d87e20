// The Velmo reader over PDFs of the ELSTER print, the import of results and
// ELSTER exports, the code numbers into a case, the export's XML and the
// encrypted export files.
#include "velmofixture.h"

#include <platform/elster/jahressteuerdata.h>
#include <platform/imports/aescrypt.h>
#include <platform/imports/elsterkennziffernimport.h>
#include <platform/imports/velmo.h>
#include <tests/support/testmain.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtEndian>

#include <poppler-qt5.h>

#include <memory>

using namespace KltImport;
using VelmoFixture::Werte;

namespace {

// Joins record and field with a single backslash: pfad("Aa_[M]\\Aa0001_", "aa1_Name") gives
// Aa_[M]\Aa0001_\aa1_Name. Both parts are read as Latin-1, so an umlaut in a UTF-8 source literal
// would come out as two wrong characters; the paths passed here are plain ASCII.
QString pfad(const char* record, const char* field)
{
    return QString::fromLatin1(record) + QLatin1Char('\\') + QString::fromLatin1(field);
}

// A result as the reader writes it.
QString ergebnis(int vz, const QString& strNr, int typ, const QMap<QString, QString>& felder, int fehler = 0)
{
    VelmoImportHeader h;
    h.setVZ(vz);
    h.setStrNr(strNr);
    h.setTyp(typ);
    // The message goes in only with a nonzero number; importKeepsTheResultsError looks for exactly
    // this text after the round trip.
    h.setError(fehler, fehler ? QStringLiteral("Beleg unleserlich") : QString());
    // Each key is stored twice, as the table's key and inside the ElsterFeld, and the two have to
    // agree.
    ElsterFeldTable t;
    for (auto it = felder.begin(); it != felder.end(); ++it)
        t.insert(it.key(), ElsterFeld(it.key(), it.value()));
    return Velmo::toJson(h, t);
}

// Flattens the table into a QMap, which sorts by key. readPdf relies on that order to compare keys
// and values as two parallel lists.
QMap<QString, QString> werteVon(const ElsterFeldTable& t)
{
    QMap<QString, QString> m;
    for (auto it = t.begin(); it != t.end(); ++it)
        m.insert(it.key(), it.value().getWert());
    return m;
}

// One export with a field in the plain record list and the same code number in a named group. The
// tests for import, XML round trip, clipboard, encoding and encryption all start from it, so a
// changed value here also changes the expected rows in import_data.
ElsterAPI::JahressteuerData beispielExport()
{
    ElsterAPI::JahressteuerData d;
    d.setJahr(2018);
    d.setSteuernummer(QStringLiteral("21/815/08150"));
    // The middle member is an index counted from 0, while the import's keys count from 1 and leave
    // the suffix off the first: Paul with index 1 is expected as 0400101-2.
    d.recordList() << ElsterAPI::JahressteuerData::Record{QStringLiteral("0100201"), 0, QStringLiteral("Muster")}
                   << ElsterAPI::JahressteuerData::Record{QStringLiteral("0400101"), 1, QStringLiteral("Paul")};
    // Lena has index 0 under the same code number 0400101, so she becomes the key without a
    // suffix. Both containers end up in one field table without overwriting each other.
    d.usbRecordMap()[QStringLiteral("Anlage Kind")]
        << ElsterAPI::JahressteuerData::Record{QStringLiteral("0400101"), 0, QStringLiteral("Lena")};
    return d;
}

} // namespace

// Drives the import chain from both ends: a printed PDF is read into JSON, JSON or export XML into
// a field table, and a field table into a case. Qt Test runs each slot once for every row its
// _data partner adds, and a failed check leaves only the current row. Apart from the clipboard and
// the case slot, which the tests using them fill first, the tests keep their data in locals and
// temporary directories.
class TestVelmo : public QObject
{
    Q_OBJECT
private slots:
    // What the ELSTER print shows comes back as the fields it was made from.
    void readPdf_data()
    {
        QTest::addColumn<Werte>("werte");
        QTest::addColumn<QString>("strNr");
        QTest::addColumn<QStringList>("felder"); // key=value

        // The expected strings are the values of grundwerte() as printed: amounts with a decimal
        // comma and no grouping, dates as dd.mm.yyyy. Without a tax number in the case, the
        // header's number is expected to be empty.
        QTest::newRow("Person und Lohn") << VelmoFixture::grundwerte() << QString()
                                         << QStringList{"0100201=Muster", "0100301=Erika", "0100401=23.11.1956",
                                                        "0200101=42350,00", "0200201=6123,44"};
        // The tax number belongs to the header: it is expected in strNr, and the field list stays
        // the same as in the row before.
        Werte nummer = VelmoFixture::grundwerte();
        nummer << qMakePair(pfad("Ad_[M]\\Ad0031_", "ad31_Steuernummer.Mann"), DatenTyp(QStringLiteral("21/815/08150")));
        QTest::newRow("mit Steuernummer") << nummer << "21/815/08150"
                                          << QStringList{"0100201=Muster", "0100301=Erika", "0100401=23.11.1956",
                                                         "0200101=42350,00", "0200201=6123,44"};
        // A ligature of the embedded font is read as its letters; a name of
        // several words stays one value.
        Werte lang = VelmoFixture::grundwerte(QStringLiteral("Pflüger von Waldfleck"));
        // Records {1} and {2} print the same code number twice. The reader tells them apart by a
        // suffix from the second on: 0400101 for Lena, 0400101-2 for Paul.
        lang << qMakePair(pfad("Ki_[M]\\Ki0000_\\Ki0001_{1}", "ki1_Vorname"), DatenTyp(QStringLiteral("Lena")))
             << qMakePair(pfad("Ki_[M]\\Ki0000_\\Ki0001_{2}", "ki1_Vorname"), DatenTyp(QStringLiteral("Paul")));
        QTest::newRow("Wiederholungen und Ligaturen")
            << lang << QString()
            << QStringList{"0100201=Pflüger von Waldfleck", "0100301=Erika", "0100401=23.11.1956", "0200101=42350,00",
                           "0200201=6123,44", "0400101=Lena", "0400101-2=Paul"};
        // Six wages and fifteen children: the table runs over more than one
        // page, each with its page number at the foot.
        Werte viele = VelmoFixture::grundwerte();
        QStringList vieleFelder{"0100201=Muster", "0100301=Erika", "0100401=23.11.1956", "0200101=42350,00",
                                "0200201=6123,44"};
        // Starts at 2 because the first wage is already in grundwerte(). For n = 3 the case holds
        // 300000 cents, and the expected field is 0200101-3=3000,00.
        for (int n = 2; n <= 6; ++n) {
            viele << qMakePair(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_{%1}\\Bruttoarbeitslohn").arg(n),
                               DatenTyp(EuroType::fromCents(100000 * n)));
            vieleFelder << QStringLiteral("0200101-%1=").arg(n) + QString::number(n) + QStringLiteral("000,00");
        }
        // The number also serves as the day of birth, padded to two digits: child 4 is born on
        // 04.03.2010. That keeps all fifteen dates valid and different, so a value assigned to the
        // wrong child shows up.
        for (int n = 1; n <= 15; ++n) {
            viele << qMakePair(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{%1}\\ki1_Vorname").arg(n),
                               DatenTyp(QStringLiteral("Kind %1").arg(n)))
                  << qMakePair(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{%1}\\ki1_Geburtsdatum").arg(n),
                               DatenTyp(zDate::fromString(QStringLiteral("%1.03.2010").arg(n, 2, 10, QLatin1Char('0')))));
            // The first occurrence has no suffix, the others carry their number: 0400101,
            // 0400101-2 and so on to 0400101-15.
            const QString nr = n == 1 ? QString() : QStringLiteral("-%1").arg(n);
            vieleFelder << QStringLiteral("0400101%1=Kind %2").arg(nr).arg(n)
                        << QStringLiteral("0400201%1=%2.03.2010").arg(nr).arg(n, 2, 10, QLatin1Char('0'));
        }
        QTest::newRow("über mehrere Seiten") << viele << QString() << vieleFelder;
    }
    // Goes the whole way round: values are printed to a PDF, the PDF is read into JSON, and the
    // JSON is imported into header and table, which must match the values put in.
    void readPdf()
    {
        QFETCH(Werte, werte);
        QFETCH(QString, strNr);
        QFETCH(QStringList, felder);
        QTemporaryDir dir;
        const QString pdf = dir.filePath("beleg.pdf");
        QVERIFY(VelmoFixture::druck(werte, pdf));
        // Makes sure the print really breaks across pages. If the layout became tighter and fitted
        // on one page, the row would still pass without testing what it is there for.
        if (QTest::currentDataTag() == QByteArray("über mehrere Seiten")) {
            // Poppler hands over a raw pointer that the caller owns, hence the unique_ptr; a null
            // document fails the check below before its pages are counted.
            std::unique_ptr<Poppler::Document> doc(Poppler::Document::load(pdf));
            QVERIFY(doc && doc->numPages() > 1);
        }
        QString json;
        QCOMPARE(Velmo::readPdf(pdf, 0, json), int(VelmoReadPdfInterface::Ok));
        VelmoImportHeader h;
        ElsterFeldTable t;
        // Input type 0 is the reader's JSON, 1 the export XML; import_data uses the same numbers.
        QCOMPARE(Velmo::import(json, 0, h, t), int(VelmoImportInterface::Ok));
        QCOMPARE(h.getVZ(), 2018);
        QCOMPARE(h.getStrNr(), strNr);
        QCOMPARE(h.getTyp(), 0);
        QMap<QString, QString> expected;
        // Splits at the first equals sign only, so a value may contain further ones.
        for (const QString& f : felder)
            expected.insert(f.section('=', 0, 0), f.section('=', 1));
        // Keys and values are compared as separate lists because Qt Test then names the first
        // differing entry. Both maps sort by key, so equal lists also mean equal pairs.
        QCOMPARE(QStringList(werteVon(t).keys()), QStringList(expected.keys()));
        QCOMPARE(QStringList(werteVon(t).values()), QStringList(expected.values()));
    }

    void readPdfErrors_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("service");
        QTest::addColumn<int>("code");
        // "fehlt" matches no branch in readPdfErrors, so no file is written at the path.
        QTest::newRow("fehlt") << "fehlt" << 0 << int(VelmoReadPdfInterface::FileMissing);
        QTest::newRow("kein PDF") << "text" << 0 << int(VelmoReadPdfInterface::NotPdf);
        QTest::newRow("ohne Text") << "bild" << 0 << int(VelmoReadPdfInterface::NoText);
        QTest::newRow("anderer Text") << "brief" << 0 << int(VelmoReadPdfInterface::NotElsterPrint);
        // The file is a genuine print that service 0 would accept, so the service number is the
        // only reason for refusal.
        QTest::newRow("Dienst 1") << "druck" << 1 << int(VelmoReadPdfInterface::UnknownService);
    }
    void readPdfErrors()
    {
        QFETCH(QString, kind);
        QFETCH(int, service);
        QFETCH(int, code);
        QTemporaryDir dir;
        const QString path = dir.filePath("x.pdf");
        if (kind == "text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kein PDF\n");
        } else if (kind == "bild" || kind == "brief") {
            // The painter is declared after the writer and so destroyed first, at the end of this
            // block. That ends the painting and completes the PDF before readPdf opens it.
            QPdfWriter w(path);
            QPainter p(&w);
            // The grey area gives both files page content; only "brief" adds text, which separates
            // NoText from NotElsterPrint.
            p.fillRect(QRect(100, 100, 2000, 800), Qt::gray);
            if (kind == "brief")
                p.drawText(QPoint(200, 1200), QStringLiteral("Sehr geehrte Damen und Herren"));
        } else if (kind == "druck") {
            QVERIFY(VelmoFixture::druck(VelmoFixture::grundwerte(), path));
        }
        // Filled beforehand, so that the check below proves a failed read clears the output
        // instead of leaving old JSON in it.
        QString json = "alt";
        QCOMPARE(Velmo::readPdf(path, service, json), code);
        QVERIFY(json.isEmpty());
        QVERIFY(!VelmoReadPdfInterface::mapErrorCode(code).isEmpty());
    }

    void import_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vz");
        // Has to be listed in sorted order, since import() sorts only what it got. The hyphen
        // sorts before the equals sign, so 0400101-2=Paul stands before 0400101=Lena.
        QTest::addColumn<QStringList>("felder");
        // The value 100.00 keeps its point: this step passes texts through and does not convert
        // amounts.
        QTest::newRow("Ergebnis") << ergebnis(2018, "1", 0, {{"0100201", "Muster"}, {"0500101", "100.00"}}) << 0
                                  << int(VelmoImportInterface::Ok) << 2018
                                  << QStringList{"0100201=Muster", "0500101=100.00"};
        QTest::newRow("Export") << beispielExport().toXML() << 1 << int(VelmoImportInterface::Ok) << 2018
                                << QStringList{"0100201=Muster", "0400101-2=Paul", "0400101=Lena"};
        // Blank text counts as empty and not as broken JSON. In this and the other refused rows
        // the year stays 0 and the table empty.
        QTest::newRow("leer") << "  \n" << 0 << int(VelmoImportInterface::EmptyInput) << 0 << QStringList();
        QTest::newRow("kein JSON") << "{felder" << 0 << int(VelmoImportInterface::NotJson) << 0 << QStringList();
        QTest::newRow("anderes JSON") << "{\"felder\":{}}" << 0 << int(VelmoImportInterface::NotVelmo) << 0
                                      << QStringList();
        // The format mark is right here, but a field's value must be a string; a JSON number makes
        // the whole result unacceptable.
        QTest::newRow("Zahl als Wert") << "{\"format\":\"velmo\",\"felder\":{\"0100201\":5}}" << 0
                                       << int(VelmoImportInterface::NotVelmo) << 0 << QStringList();
        // A valid result under the wrong input type: the type given decides how the text is read,
        // and the content is not used to guess it.
        QTest::newRow("JSON als Export") << ergebnis(2018, "1", 0, {}) << 1 << int(VelmoImportInterface::NotElsterXml)
                                         << 0 << QStringList();
        QTest::newRow("Art 2") << "x" << 2 << int(VelmoImportInterface::UnknownInputType) << 0 << QStringList();
        // A key twice in one object: refused by the bounded reader.
        QTest::newRow("Schlüssel doppelt") << QString(ergebnis(2018, "1", 0, {{"0100201", "Muster"}}))
                                                  .replace(0, 1, "{\"a\":{\"b\":1},\"a\":0,")
                                           << 0 << int(VelmoImportInterface::NotJson) << 0 << QStringList();
    }
    void import()
    {
        QFETCH(QString, text);
        QFETCH(int, type);
        QFETCH(int, code);
        QFETCH(int, vz);
        QFETCH(QStringList, felder);
        VelmoImportHeader h;
        ElsterFeldTable t;
        QCOMPARE(Velmo::import(text, type, h, t), code);
        QCOMPARE(h.getVZ(), vz);
        QStringList got;
        for (auto it = t.begin(); it != t.end(); ++it)
            got << it.key() + '=' + it.value().getWert();
        got.sort();
        QCOMPARE(got, felder);
    }

    // The result's own error is the header's, not the import's.
    void importKeepsTheResultsError()
    {
        VelmoImportHeader h;
        ElsterFeldTable t;
        // The return value reports only whether the text could be read, so it is 0 although the
        // result carries error 7.
        QCOMPARE(Velmo::import(ergebnis(2018, "", 2, {}, 7), 0, h, t), 0);
        QCOMPARE(h.getErrorNumber(), 7);
        QCOMPARE(h.getErrorMessage(), QStringLiteral("Beleg unleserlich"));
        QCOMPARE(h.getTyp(), 2);
    }

    void kennziffern_data()
    {
        QTest::addColumn<QStringList>("felder");
        QTest::addColumn<bool>("anderesJahr");
        QTest::addColumn<int>("typ");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QStringList>("danach"); // path=value as shown, after a case holding Name "Alt"
        // Type 0 overwrites: Name changes from Alt to Muster. The amount 1.234,56 is read with its
        // grouping point and shown as 1234,56.
        QTest::newRow("ersetzen") << QStringList{"0100201=Muster", "0200101=1.234,56", "0300101=17"} << false << 0
                                  << true
                                  << QStringList{"Aa_[M]\\Aa0001_\\aa1_Name=Muster",
                                                 "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=1234,56",
                                                 "Wk_[M]\\Wk0001_\\Entfernungskm=17"};
        // Type 1 only fills gaps: Name keeps Alt, while the empty first name becomes Erika.
        QTest::newRow("ergänzen") << QStringList{"0100201=Muster", "0100301=Erika"} << false << 1 << true
                                  << QStringList{"Aa_[M]\\Aa0001_\\aa1_Name=Alt", "Aa_[M]\\Aa0001_\\aa1_Vorname=Erika"};
        // With data of another year, names are taken over but the wage is left out, and the import
        // still succeeds. The suffix -2 leads to record {2}.
        QTest::newRow("anderes Jahr") << QStringList{"0100301=Erika", "0200101=100,00", "0400101-2=Paul"} << true << 0
                                      << true
                                      << QStringList{"Aa_[M]\\Aa0001_\\aa1_Vorname=Erika",
                                                     "Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn=",
                                                     "Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname=Paul"};
        // One unknown code number refuses the whole table: the valid first name beside it must not
        // reach the case either.
        QTest::newRow("unbekannte Kennzahl") << QStringList{"0100301=Erika", "9900101=1"} << false << 0 << false
                                             << QStringList{"Aa_[M]\\Aa0001_\\aa1_Vorname="};
        QTest::newRow("Betrag unlesbar") << QStringList{"0100301=Erika", "0200101=viel"} << false << 0 << false
                                         << QStringList{"Aa_[M]\\Aa0001_\\aa1_Vorname="};
        // The name exists once per case, so a second occurrence is an error and the old name
        // stays.
        QTest::newRow("zu oft") << QStringList{"0100201-2=Muster"} << false << 0 << false
                                << QStringList{"Aa_[M]\\Aa0001_\\aa1_Name=Alt"};
    }
    void kennziffern()
    {
        QFETCH(QStringList, felder);
        QFETCH(bool, anderesJahr);
        QFETCH(int, typ);
        QFETCH(bool, ok);
        QFETCH(QStringList, danach);
        const ProjektIndex slot(2);
        kx_setSteuerPtr(slot, VelmoFixture::fall({{pfad("Aa_[M]\\Aa0001_", "aa1_Name"), DatenTyp(QStringLiteral("Alt"))}}));
        ElsterFeldTable t;
        for (const QString& f : felder)
            t.insert(f.section('=', 0, 0), ElsterFeld(f.section('=', 0, 0), f.section('=', 1)));
        QString error;
        QCOMPARE(ElsterKennziffernImport::import(t, anderesJahr, typ, slot, &error), ok);
        // The error text is filled exactly when the import fails.
        QCOMPARE(error.isEmpty(), ok);
        Steuer* steuer = GetSteuerPtr(slot);
        for (const QString& d : danach) {
            QString record, field;
            Varlist::SeparatePath(d.section('=', 0, 0), record, field, QLatin1Char('\\'), true);
            // A missing record or field reads as an empty string below, so an expectation such as
            // "path=" is met by an absent value as well as by an empty one.
            const DatenBase* db = steuer->findDB(record);
            const Variable* v = db ? db->getVar(field) : nullptr;
            QCOMPARE(v ? v->toQString() : QString(), d.section('=', 1));
        }
        kx_setSteuerPtr(slot, nullptr);
    }

    void exportXml()
    {
        const ElsterAPI::JahressteuerData d = beispielExport();
        const QString xml = d.toXML();
        QVERIFY(xml.contains("<ProduktName>ElsterFormular</ProduktName>"));
        QVERIFY(xml.contains("Datenexport aus ElsterFormular"));
        // Parsing back must give an equal object, which covers year, tax number, both kinds of
        // records and their indices.
        QCOMPARE(ElsterAPI::JahressteuerData::fromXML(xml), d);
        // Line breaks and indentation carry nothing.
        QCOMPARE(ElsterAPI::JahressteuerData::fromXML(xml.simplified()), d);
        QString error;
        QVERIFY(ElsterAPI::JahressteuerData::fromXML("<Anderes/>", &error).isEmpty());
        QVERIFY(!error.isEmpty());
        // The replacements need the attributes spelled exactly as toXML writes them. If that form
        // changed, the text would stay valid and these checks would fail.
        QVERIFY(ElsterAPI::JahressteuerData::fromXML(QString(xml).replace("jahr=\"2018\"", "jahr=\"x\""), &error).isEmpty());
        QVERIFY(ElsterAPI::JahressteuerData::fromXML(QString(xml).replace("kz=\"0100201\"", "kz=\"\""), &error).isEmpty());
    }

    void clipboardDetection_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("elster");
        QTest::newRow("Export") << beispielExport().toXML() << true;
        QTest::newRow("Zahl") << "4711" << false;
        QTest::newRow("anderes XML") << "<?xml version=\"1.0\"?><Liste/>" << false;
        // The start of a real export is not enough: the text must be complete to be recognised.
        QTest::newRow("abgeschnitten") << beispielExport().toXML().left(200) << false;
    }
    void clipboardDetection()
    {
        QFETCH(QString, text);
        QFETCH(bool, elster);
        // The detection takes no text and reads the application's clipboard itself, so the text
        // has to be placed there first.
        QGuiApplication::clipboard()->setText(text);
        QCOMPARE(VelmoElsterXML::clipboardContainsElsterXMLData(), elster);
    }

    void exportEncoding()
    {
        const QString xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?><ElsterExport>€ Größe</ElsterExport>");
        // In ISO-8859-15 the euro sign is byte A4, which ISO-8859-1 reads as another character,
        // and the bytes for ö and ß are not valid UTF-8 here. The text survives only if toString
        // follows the encoding the XML declares.
        const QByteArray bytes = QTextCodec::codecForName("ISO-8859-15")->fromUnicode(xml);
        QCOMPARE(VelmoElsterXML::toString(bytes), xml);
        QCOMPARE(VelmoElsterXML::toString(beispielExport().toXML().toUtf8()), beispielExport().toXML());
    }

    void aesCrypt_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("tried");
        QTest::addColumn<QString>("damage");
        QTest::addColumn<int>("code");
        QTest::newRow("richtig") << "geheim-ä" << "geheim-ä" << "" << int(AESCrypt::Ok);
        QTest::newRow("falsch") << "geheim" << "t" << "" << int(AESCrypt::WrongPassword);
        // A one-character password is its own last character.
        QTest::newRow("ein Zeichen") << "x" << "x" << "" << int(AESCrypt::Ok);
        // A damaged byte gives the same code as a wrong password; the two cases are not told
        // apart.
        QTest::newRow("Byte verändert") << "geheim" << "geheim" << "byte" << int(AESCrypt::WrongPassword);
        QTest::newRow("abgeschnitten") << "geheim" << "geheim" << "cut" << int(AESCrypt::WrongFormat);
        QTest::newRow("fremde Datei") << "geheim" << "geheim" << "foreign" << int(AESCrypt::WrongFormat);
        QTest::newRow("Runden gefälscht") << "geheim" << "geheim" << "rounds" << int(AESCrypt::WrongFormat);
        // One round more than the writer uses: refused before any key is drawn.
        QTest::newRow("Runden über dem Schreiber") << "geheim" << "geheim" << "rounds+1" << int(AESCrypt::WrongFormat);
        QTest::newRow("fehlt") << "geheim" << "geheim" << "missing" << int(AESCrypt::NotReadable);
    }
    void aesCrypt()
    {
        QFETCH(QString, password);
        QFETCH(QString, tried);
        QFETCH(QString, damage);
        QFETCH(int, code);
        const QByteArray plain = beispielExport().toXML().toUtf8();
        // The low round count keeps the rows quick. decryptFile is not told it, so it has to take
        // it from the file.
        QByteArray file = AESCrypt::encrypt(plain, password, 1000);
        QVERIFY(!file.isEmpty());
        // The plain text does contain this word, as exportXml checks, so finding it here would
        // mean the content was stored unencrypted.
        QVERIFY(!file.contains("ElsterFormular"));
        // The middle byte gets its lowest bit flipped. The round count is a big-endian 32-bit
        // number at offset 8: 1000 is 00 00 03 E8, and setting its first byte to 7F makes it
        // 2,130,707,432. The last branch replaces all four bytes with the default count plus one.
        if (damage == "byte")
            file[file.size() / 2] = char(file.at(file.size() / 2) ^ 0x01);
        else if (damage == "cut")
            file.truncate(40);
        else if (damage == "foreign")
            file = plain;
        else if (damage == "rounds")
            file[8] = char(0x7f);
        else if (damage == "rounds+1")
            qToBigEndian<quint32>(quint32(AESCrypt::DefaultIterations + 1), file.data() + 8);
        QTemporaryDir dir;
        const QString path = dir.filePath("e.elfoexport");
        if (damage != "missing") {
            // The file object closes at the end of this block, which flushes the bytes to disk
            // before decryptFile reads them.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(file);
        }
        AESCrypt crypt;
        // Filled beforehand: after a failure the output must be empty, neither the old content nor
        // partly decrypted text.
        QByteArray out("alt");
        QCOMPARE(crypt.decryptFile(path, tried, out), code == AESCrypt::Ok);
        QCOMPARE(crypt.getErrorCode(), code);
        QCOMPARE(out, code == AESCrypt::Ok ? plain : QByteArray());
    }

    // Each file has its own salt: the same text and password, other bytes.
    void aesCryptSalts()
    {
        QVERIFY(AESCrypt::encrypt("abc", "pw", 1000) != AESCrypt::encrypt("abc", "pw", 1000));
        // A round count above the maximum is refused with an empty result, which callers have to
        // check for.
        QVERIFY(AESCrypt::encrypt("abc", "pw", AESCrypt::MaxIterations + 1).isEmpty());
    }
};

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included here,
// after the class definition.
QUON_TEST(TestVelmo)
#include "tst_velmo.moc"
