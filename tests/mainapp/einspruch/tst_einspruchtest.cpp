// The checks of the objection test: written PDFs against an answer's PDFs,
// the documents of a filing record against them, the objection record as
// JSON without its producer.
#include <mainapp/harness/einspruchtest.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/system/log.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

using KltPlatformApi::LogCapture;
using KltPlatformApi::LogLevel;

namespace {

// Two contents that differ only after the common PDF mark, so that a match has to come from the
// whole content.
const QByteArray A = "%PDF-1.4 erstes";
const QByteArray B = "%PDF-1.4 zweites";

// Errors and warnings, the folder cut from paths.
QStringList logged(const QString& dir)
{
    // The messages keep the order in which they were logged, and the expected lists are compared
    // in that order. Cutting the folder is needed because its name differs from run to run.
    QStringList out;
    for (const auto& e : LogCapture::entries())
        if (e.level == LogLevel::Error || e.level == LogLevel::Warning)
            out << QString(e.text).replace(QDir::toNativeSeparators(dir) + QLatin1Char('/'), QString());
    return out;
}

// Returns the path whether or not the file could be opened; a failed write shows only in the check
// that follows.
QString write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return path;
}

// Wraps plain bytes as the files of a service's answer. They all carry the same name, so the
// checks can tell them apart only by content.
QList<ElsterAPI::PDFFile> pdfs(const QList<QByteArray>& data)
{
    QList<ElsterAPI::PDFFile> out;
    for (const QByteArray& d : data)
        out << ElsterAPI::PDFFile(d, QString(), QStringLiteral("Antwort"));
    return out;
}

// An objection record in which just the reason and the producer's version vary; the tests set one
// against the other to see which of them the comparison notices.
QJsonObject einspruch(const QString& text, const QString& version)
{
    return QJsonObject{{"steuernummer", "2181508150"},
                       {"gruende", QJsonArray{QJsonObject{{"titel", "Allgemein"}, {"text", text}}}},
                       {"hersteller", QJsonObject{{"id", "74931"}, {"version", version}}}};
}

} // namespace

class TestEinspruchTest : public QObject
{
    Q_OBJECT
private slots:
    // The capture is shared by all tests of the program, so messages of the row before would
    // otherwise be counted again.
    void init() { LogCapture::clear(); }

    // Items are (file name in the folder, its bytes or ":none", name).
    void pdfItems_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QList<QByteArray>>("contents");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<QByteArray>>("answer");
        QTest::addColumn<QStringList>("log");
        const QString L = QStringLiteral("Vorschau-PDF");
        // Items are matched by content and not by position.
        QTest::newRow("swapped order matches") << QStringList{"a.pdf", "b.pdf"} << QList<QByteArray>{A, B}
                                               << QStringList{"A", "B"} << QList<QByteArray>{B, A} << QStringList();
        // Both items find A in the answer and the counts agree at two each, so nothing is logged,
        // although no item matches B.
        QTest::newRow("two equal documents match one file")
            << QStringList{"a.pdf", "a2.pdf"} << QList<QByteArray>{A, A} << QStringList{"A", "A"}
            << QList<QByteArray>{A, B} << QStringList();
        // Differing counts end the check at once: the missing file, the empty one and the missing
        // names are not reported as well.
        QTest::newRow("three against two: only the count")
            << QStringList{"a.pdf", "x.pdf", "y.pdf"} << QList<QByteArray>{A, ":none", ""} << QStringList{"", "", ""}
            << QList<QByteArray>{A, B} << QStringList{"keinw PDF vorhanden"};
        // Zero against zero is an equal count, yet having no PDF at all is still reported.
        QTest::newRow("none written") << QStringList() << QList<QByteArray>() << QStringList()
                                      << QList<QByteArray>() << QStringList{"keinw PDF vorhanden"};
        // A file that cannot be found gives two messages, first that it is missing and then that
        // its data do not match.
        QTest::newRow("missing file") << QStringList{"weg.pdf"} << QList<QByteArray>{":none"} << QStringList{"A"}
                                      << QList<QByteArray>{A}
                                      << QStringList{L + " nicht gefunden [weg.pdf]",
                                                     L + " Original-PDF-Daten falsch in Datei ueberfuehrt"};
        QTest::newRow("empty file") << QStringList{"leer.pdf"} << QList<QByteArray>{""} << QStringList{"A"}
                                    << QList<QByteArray>{A}
                                    << QStringList{L + " nicht gefunden [leer.pdf]",
                                                   L + " Original-PDF-Daten falsch in Datei ueberfuehrt"};
        // An empty file counts as not found before contents are compared, so even an answer with
        // the same zero bytes does not match it.
        QTest::newRow("empty file against an empty answer")
            << QStringList{"leer.pdf"} << QList<QByteArray>{""} << QStringList{"A"} << QList<QByteArray>{""}
            << QStringList{L + " nicht gefunden [leer.pdf]", L + " Original-PDF-Daten falsch in Datei ueberfuehrt"};
        // The missing name is reported on its own; the content still matches and adds no second
        // message.
        QTest::newRow("no name") << QStringList{"a.pdf"} << QList<QByteArray>{A} << QStringList{""}
                                 << QList<QByteArray>{A} << QStringList{L + " hat keine Bezeichnung"};
        // The second file has one byte more than its counterpart. Only that item is reported,
        // since the first still matches.
        QTest::newRow("one byte changed") << QStringList{"a.pdf", "b.pdf"} << QList<QByteArray>{A, B + "!"}
                                          << QStringList{"A", "B"} << QList<QByteArray>{A, B}
                                          << QStringList{L + " Original-PDF-Daten falsch in Datei ueberfuehrt"};
    }
    void pdfItems()
    {
        QFETCH(QStringList, files);
        QFETCH(QList<QByteArray>, contents);
        QFETCH(QStringList, names);
        QFETCH(QList<QByteArray>, answer);
        QFETCH(QStringList, log);
        QTemporaryDir dir;
        kltElsterPDFItemList items;
        for (int i = 0; i < files.size(); ++i) {
            // The separators have to be the native ones, because logged() cuts the folder from the
            // messages in that form.
            const QString path = QDir::toNativeSeparators(dir.filePath(files.at(i)));
            // ":none" leaves the file out altogether, while empty bytes create a file of length
            // zero.
            if (contents.at(i) != ":none")
                write(path, contents.at(i));
            items << qMakePair(path, names.at(i));
        }
        kx_checkElsterPdfItems(items, pdfs(answer), QStringLiteral("Vorschau-PDF"));
        QCOMPARE(logged(dir.path()), log);
    }

    // The newest record of the kind and person: its documents of type 2 as
    // temporary files, gone again after the check whatever it found.
    void documentContainer_data()
    {
        QTest::addColumn<int>("vorgang");
        QTest::addColumn<QList<QByteArray>>("answer");
        QTest::addColumn<QStringList>("log");
        // The rows give the kind as a plain number. The records below are all of one kind, which 6
        // selects; 10 selects none of them.
        QTest::newRow("documents match in any order") << 6 << QList<QByteArray>{B, A} << QStringList();
        // A is found in the answer and B is not, as A with an added "x" stands in its place: one
        // message for two documents.
        QTest::newRow("a document differs")
            << 6 << QList<QByteArray>{A, A + "x"}
            << QStringList{"Elster-DocumentContainer-PDF Original-PDF-Daten falsch in Datei ueberfuehrt"};
        // Two documents of the record stand against one answer file, so the count alone decides.
        QTest::newRow("fewer answer files") << 6 << QList<QByteArray>{A} << QStringList{"keinw PDF vorhanden"};
        QTest::newRow("no record of the kind")
            << 10 << QList<QByteArray>{A, B}
            << QStringList{"Vorgang Einspruch authentifiziert nicht in Abgabeliste gefunden."};
    }
    void documentContainer()
    {
        QFETCH(int, vorgang);
        QFETCH(QList<QByteArray>, answer);
        QFETCH(QStringList, log);
        QuonFixture fixture;
        kx_setSteuerPtr(ProjektIndex(0), std::make_unique<Steuer>());
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        DocumentContainer docs;
        // An older record of the kind, and one of the spouse: neither is looked at.
        kltAbgabeDaten alt(kltAbgabeDaten::VorgangEinspruch, BESITZER_STPFL);
        // The older record is dated 1 May, the wanted one 1 June and the spouse's 1 July. The
        // spouse's is thus the newest of all: choosing by date alone would take the wrong
        // person's.
        alt.setZeitpunkt(QDateTime(QDate(2019, 5, 1), QTime(10, 0)));
        alt.addFile(kltAbgabeDaten::DokElsterHauptvordruck, docs.appendFile("%PDF alt", "alt"));
        kltAbgabeDaten frau(kltAbgabeDaten::VorgangEinspruch, BESITZER_EHEGATTE);
        frau.setZeitpunkt(QDateTime(QDate(2019, 7, 1), QTime(10, 0)));
        frau.addFile(kltAbgabeDaten::DokElsterHauptvordruck, docs.appendFile("%PDF frau", "frau"));
        kltAbgabeDaten neu(kltAbgabeDaten::VorgangEinspruch, BESITZER_STPFL);
        neu.setZeitpunkt(QDateTime(QDate(2019, 6, 1), QTime(10, 0)));
        neu.addFile(kltAbgabeDaten::DokElsterHauptvordruck, docs.appendFile(A, "Einspruch"));
        neu.addFile(kltAbgabeDaten::DokElsterHauptvordruck, docs.appendFile(B, "Anlage"));
        // A document of another type in the same record. If it were counted, there would be three
        // documents against two answer files and the first row would report a wrong count.
        neu.addFile(kltAbgabeDaten::DokElsterSendebericht, docs.appendFile("%PDF bericht", "Sendebericht"));
        AbgabeContainer container;
        // Only these records: an earlier test's filings (a joint objection among
        // them, a record of each spouse) stay in the case's slot.
        QVERIFY(container.setAbgabeList({}));
        QVERIFY(container.update(alt) && container.update(frau) && container.update(neu));
        const QDir temp(DocumentContainer::privateTempFolder());
        // Taken after the records are made, so that only files the check itself creates can change
        // the list.
        const QStringList before = temp.entryList(QDir::Files);
        kx_checkDocumentContainerPdf(vorgang, BESITZER_STPFL, kltAbgabeDaten::DokElsterHauptvordruck, pdfs(answer),
                                     QStringLiteral("Elster-DocumentContainer-PDF"));
        QCOMPARE(logged(temp.path()), log);
        // Holds for the failing rows too: the temporary copies have to go on each way out of the
        // check.
        QCOMPARE(temp.entryList(QDir::Files), before);
        kx_setSteuerPtr(ProjektIndex(0), nullptr);
    }

    // The reference holds the record without its producer: another program
    // version compares equal, another reason does not.
    void json_data()
    {
        QTest::addColumn<QJsonObject>("second");
        QTest::addColumn<QStringList>("log");
        QTest::newRow("producer differs") << einspruch("Belege liegen vor.", "2.0") << QStringList();
        // The key is removed altogether, not just emptied, so the comparison must also cope with a
        // record that never had a producer.
        QTest::newRow("producer missing")
            << [] { QJsonObject o = einspruch("Belege liegen vor.", "1.0"); o.remove("hersteller"); return o; }()
            << QStringList();
        QTest::newRow("reason differs")
            << einspruch("Belege fehlen.", "1.0")
            << QStringList{"Generierte und referenzierte Daten sind unterschiedlich. (Datei: gen.txt)"};
    }
    void json()
    {
        QFETCH(QJsonObject, second);
        QFETCH(QStringList, log);
        QTemporaryDir dir;
        const QString ref = QDir::toNativeSeparators(dir.filePath("ref.txt"));
        const QString gen = QDir::toNativeSeparators(dir.filePath("gen.txt"));
        // With true as the third argument the call writes the reference; with false, further down,
        // it compares against it.
        kx_compareEinspruchDataJson(ref, gen, true, false, einspruch("Belege liegen vor.", "1.0"));
        QFile r(ref);
        QVERIFY(r.open(QIODevice::ReadOnly));
        const QByteArray line = r.readAll();
        // The tax number must still be there, which shows that only the producer was taken out and
        // not the whole content.
        QVERIFY2(line.contains("\nElsterAPI::EinspruchData-JSON = U:{") && !line.contains("hersteller")
                     && line.contains("\"steuernummer\":\"2181508150\""),
                 line.constData());
        // Only messages of the comparing call are to count, not those from writing the reference.
        LogCapture::clear();
        kx_compareEinspruchDataJson(ref, gen, false, false, second);
        QCOMPARE(logged(dir.path()), log);
    }

    // A case without an assessment: each pass ends at once, nothing is
    // previewed or sent; the person choice (when each spouse files) and the
    // test user mark come back as they were, the option file untouched.
    void withoutAssessment_data()
    {
        QTest::addColumn<QString>("fall");
        QTest::addColumn<QVariant>("anwender");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("anwenderDanach");
        // An invalid QVariant means the test user mark is not set beforehand; reading it later as
        // a number then gives 0.
        QTest::newRow("one return") << "ledig.quon" << QVariant() << QStringList{"Kein Bescheid vorhanden."} << 0;
        // Each spouse has a pass of their own, hence the same message twice. The mark goes in as 5
        // and is expected back as 1, so what is kept is that it was set, not its number.
        QTest::newRow("each spouse files")
            << "getrennt.quon" << QVariant(5) << QStringList{"Kein Bescheid vorhanden.", "Kein Bescheid vorhanden."} << 1;
    }
    void withoutAssessment()
    {
        QFETCH(QString, fall);
        QFETCH(QVariant, anwender);
        QFETCH(QStringList, log);
        QFETCH(int, anwenderDanach);
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QString path = fixture.dir.filePath(fall);
        // The test works on a copy because the run creates the folder "Referenz" beside the case
        // file.
        QVERIFY(QFile::copy(QuonTest::sourceDir() + "/tests/regression/" + fall, path));
        CaseFile::LoadResult loaded = CaseFile::readCase(path);
        // Checked before the pointer is moved into the slot, as loaded.steuer is empty afterwards.
        QVERIFY(loaded.steuer);
        kx_setSteuerPtr(ProjektIndex(0), std::move(loaded.steuer));
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        const QString P = QStringLiteral("Printer");
        // Only the taxpayer's choice is set. The spouse's is left unset on purpose, so that the
        // check below can tell an option that was restored from one that was newly created.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("AuswahlStpfl"), P);
        if (anwender.isValid())
            kxOptionsGlobal::updateOptionData(DatenTyp(anwender.toInt()), QStringLiteral("ElsterTestversandAnwender"), P);
        QFile store(fixture.dir.filePath("options.ini"));
        QVERIFY(store.open(QIODevice::ReadOnly));
        // Read after the options above are set and before the run, so a difference at the end can
        // only come from the run. The file is closed here and opened again later to be read from
        // its start.
        const QByteArray before = store.readAll();
        store.close();
        LogCapture::clear();

        testElsterEinspruch(path);

        QCOMPARE(logged(fixture.dir.path()), log);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("AuswahlStpfl"), P).toInt(), 1);
        // An option set to 0 would not be null, so this also catches a run that switches the
        // choice off instead of removing it.
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("AuswahlGatte"), P).isNull());
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterTestversandAnwender"), P).toInt(), anwenderDanach);
        // This option is not set by the test; the value 1 is what is read once the run is over.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterShowSupportInfo"), P).toInt(), 1);
        QVERIFY(store.open(QIODevice::ReadOnly));
        QCOMPARE(store.readAll(), before);
        // The reference folder is made even though the passes end early and there is nothing to
        // compare.
        QVERIFY(QDir(fixture.dir.filePath("Referenz")).exists());
        kx_setSteuerPtr(ProjektIndex(0), nullptr);
    }
};

QUON_TEST(TestEinspruchTest)
#include "tst_einspruchtest.moc"
