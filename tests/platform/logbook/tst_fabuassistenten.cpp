// The logbook's exchange file and assistants: the reader's rules, the import
// of a mobile logbook into a logbook that knows some of it already, and the
// takeover of last year's logbook into a new one.
#include <platform/casefile/casefile.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/logbook/fabuassistenten.h>
#include <platform/logbook/fabuxml.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace Ia = KltServices::Interaction;

namespace {

const char* const MobileFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<fahrtenbuch version="1">
  <fahrzeug id="a" kennzeichen="b qx123" art="0" marke="Kombi" kilometerstand="20000"/>
  <fahrzeug id="b" kennzeichen="M-ZZ 9" art="1" kilometerstand="100"/>
  <fahrer id="p1" name="Muster" vorname="Max"/>
  <fahrer id="p2" name="Neu" vorname="Nina"/>
  <fahrt fahrzeug="a" fahrer="p1" art="0" start="Berlin" ziel="Potsdam" zweck="Kundenbesuch"
         abfahrt="2019-03-01T08:00" kmabfahrt="20000" ankunft="2019-03-01T09:15" kmankunft="20042"/>
  <fahrt fahrzeug="a" fahrer="p2" art="3" start="Potsdam" ziel="berlin" zweck="Einkauf"
         abfahrt="2019-03-02T10:00" kmabfahrt="20042" ankunft="2019-03-02T11:00" kmankunft="20080"/>
  <fahrt fahrzeug="b" art="0" start="Berlin" ziel="Leipzig"
         abfahrt="2019-03-03T07:00" kmabfahrt="100" ankunft="2019-03-03T09:00" kmankunft="290"/>
  <beleg fahrzeug="a" datum="2019-03-02" betrag="45,1" bezeichnung="Tanken"/>
</fahrtenbuch>
)";

QString write(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write(bytes);
    return path;
}

} // namespace

class TestFabuAssistenten : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        m_dir.reset(new QTemporaryDir);
        kxOptionsGlobal::setStorePath(m_dir->filePath(QStringLiteral("o.ini")));
        GetFabuGlobal(1)->setDatabasePath(m_dir->filePath(QStringLiteral("fabu19.mdb")));
    }
    void cleanup()
    {
        GetFabuGlobal(1)->setDatabasePath(QString());
        kxOptionsGlobal::setStorePath(QString());
    }

    void readerRules_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("error"); // a fragment of the reason; empty: read
        const QByteArray head = "<fahrtenbuch version=\"1\"><fahrzeug id=\"a\" kennzeichen=\"B-X 1\"/>";
        const auto trip = [&](const QByteArray& attrs) { return head + "<fahrt fahrzeug=\"a\" " + attrs + "/></fahrtenbuch>"; };
        const QByteArray good = "abfahrt=\"2019-01-01T08:00\" kmabfahrt=\"5\" ankunft=\"2019-01-01T09:00\" kmankunft=\"9\"";
        QTest::newRow("the sample") << QByteArray(MobileFile) << QString();
        QTest::newRow("one good trip") << trip(good) << QString();
        QTest::newRow("other root") << QByteArray("<logbook version=\"1\"/>") << QStringLiteral("kein Fahrtenbuch");
        QTest::newRow("other version") << QByteArray("<fahrtenbuch version=\"2\"/>") << QStringLiteral("Version 2");
        QTest::newRow("document type refused")
            << QByteArray("<!DOCTYPE fahrtenbuch [<!ENTITY x \"y\">]><fahrtenbuch version=\"1\"/>") << QStringLiteral("Dokumenttypen");
        QTest::newRow("broken xml") << QByteArray("<fahrtenbuch version=\"1\"><fahrzeug") << QStringLiteral("kein gültiges XML");
        QTest::newRow("unknown vehicle")
            << QByteArray(head + "<fahrt fahrzeug=\"z\" " + good + "/></fahrtenbuch>") << QStringLiteral("unbekannte Fahrzeug \"z\"");
        QTest::newRow("unknown driver") << trip(good + " fahrer=\"p9\"") << QStringLiteral("unbekannten Fahrer");
        QTest::newRow("reading runs backwards")
            << trip("abfahrt=\"2019-01-01T08:00\" kmabfahrt=\"9\" ankunft=\"2019-01-01T09:00\" kmankunft=\"5\"")
            << QStringLiteral("Kilometerstand bei Ankunft");
        QTest::newRow("arrival before departure")
            << trip("abfahrt=\"2019-01-01T08:00\" kmabfahrt=\"5\" ankunft=\"2019-01-01T07:00\" kmankunft=\"9\"")
            << QStringLiteral("Ankunft liegt vor");
        QTest::newRow("no reading") << trip("abfahrt=\"2019-01-01T08:00\" ankunft=\"2019-01-01T09:00\"")
                                    << QStringLiteral("ohne Kilometerstand");
        QTest::newRow("bad time") << trip("abfahrt=\"1.1.2019\" kmabfahrt=\"5\" ankunft=\"2019-01-01T09:00\" kmankunft=\"9\"")
                                  << QStringLiteral("\"abfahrt\" ist kein Zeitpunkt");
        QTest::newRow("negative amount")
            << QByteArray(head + "<beleg fahrzeug=\"a\" datum=\"2019-01-01\" betrag=\"-3\"/></fahrtenbuch>") << QStringLiteral("kein Betrag");
        QTest::newRow("vehicle twice")
            << QByteArray(head + "<fahrzeug id=\"a\" kennzeichen=\"B-X 2\"/></fahrtenbuch>") << QStringLiteral("doppelt");
        QTest::newRow("malformed id")
            << QByteArray("<fahrtenbuch version=\"1\"><fahrzeug id=\"a b\" kennzeichen=\"B\"/></fahrtenbuch>") << QStringLiteral("Kennung");
    }
    void readerRules()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, error);
        FabuXml::Inhalt content;
        QString why;
        QCOMPARE(FabuXml::parse(xml, &content, &why), error.isEmpty());
        if (error.isEmpty()) {
            QVERIFY(!content.fahrzeuge.isEmpty());
        } else {
            QVERIFY2(why.contains(error), qPrintable(why));
            QVERIFY(why.startsWith(QLatin1String("Zeile ")));
            QVERIFY(content.fahrzeuge.isEmpty() && content.fahrten.isEmpty());
        }
    }

    // The logbook knows vehicle "B-QX 123" with a trip on 1 March 8:30 to
    // 9:00 and the driver Max Muster; the file brings them again.
    void importJoinsWhatTheLogbookKnows_data()
    {
        QTest::addColumn<bool>("takeClashes");
        QTest::addColumn<bool>("secondVehicle");
        QTest::addColumn<bool>("receiptsComponent");
        QTest::addColumn<int>("vehicles");
        QTest::addColumn<int>("trips");
        QTest::addColumn<int>("receipts");
        QTest::addColumn<int>("places");   // "Berlin" and "berlin" are one place
        QTest::newRow("clash skipped") << false << true << true << 2 << 2 << 1 << 3;
        QTest::newRow("clash taken") << true << true << true << 2 << 3 << 1 << 3;
        QTest::newRow("second vehicle left out") << false << false << true << 1 << 1 << 1 << 2;
        QTest::newRow("without the cost component") << false << true << false << 2 << 2 << 0 << 3;
    }
    void importJoinsWhatTheLogbookKnows()
    {
        QFETCH(bool, takeClashes);
        QFETCH(bool, secondVehicle);
        QFETCH(bool, receiptsComponent);
        QFETCH(int, vehicles);
        QFETCH(int, trips);
        QFETCH(int, receipts);
        QFETCH(int, places);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(receiptsComponent),
                                                      QStringLiteral("COMPONENTSDB_OPTION_COMP_FABU_KOSTEN"),
                                                      QStringLiteral("Components"));
        FabuGlobal* db = GetFabuGlobal(1);
        QVERIFY(db->createCostTables());
        FabuGlobal::Fahrzeug known;
        known.kennzeichen = QStringLiteral("B-QX 123");
        known.id = db->add(known);
        QVERIFY2(known.id > 0, qPrintable(KltPlatformApi::LogCapture::texts().join(QLatin1Char('\n'))));
        QVERIFY(db->add(FabuGlobal::Fahrer{0, QStringLiteral("Muster"), QStringLiteral("Max"), {}, {}, {}}) > 0);
        FabuGlobal::Fahrt held;
        held.fahrzeug = known.id;
        held.abfahrt = QDateTime(QDate(2019, 3, 1), QTime(8, 30));
        held.ankunft = QDateTime(QDate(2019, 3, 1), QTime(9, 0));
        QVERIFY(db->add(held) > 0);

        FabuXmlImportAssi_ record;
        record.setText("fx_Datei", write(m_dir->filePath(QStringLiteral("mobil.xml")), MobileFile));
        QString why;
        QVERIFY2(record.lesen(&why), qPrintable(why));
        record.fahrzeugAn()[1] = secondVehicle;
        record.aktualisieren();
        QCOMPARE(record.konflikte(), 1);
        QVERIFY(record.text("fx_KonflikteText").startsWith(QLatin1String("1 Fahrt der Datei ist bereits")));
        record.setFlag("fx_KonflikteUebernehmen", takeClashes);
        QString text;
        QVERIFY2(record.import(text), qPrintable(text));
        QVERIFY(text.startsWith(QStringLiteral("Übernommen:")));
        QCOMPARE(text.contains(QStringLiteral("übersprungen")), !takeClashes);

        // The known vehicle and driver got the trips; nothing is made twice.
        QCOMPARE(db->fahrzeuge().size(), vehicles);
        QCOMPARE(db->fahrer().size(), 2);
        QCOMPARE(db->fahrten().size(), 1 + trips);
        QCOMPARE(db->orte().size(), places);
        // The skipped trip's purpose does not come.
        QCOMPARE(db->zwecke().size(), takeClashes ? 2 : 1);
        QCOMPARE(db->kosten().size(), receipts);
        if (receipts) {
            QCOMPARE(db->kosten().first().cents, qint64(4510));
            QCOMPARE(db->kosten().first().bezeichnung, QStringLiteral("Tanken (b qx123)"));
        }
        // Last reading of the known vehicle: the file's second trip.
        QCOMPARE(db->letzterKilometerstand(db->fahrzeuge().first()), qint64(20080));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(true), QStringLiteral("COMPONENTSDB_OPTION_COMP_FABU_KOSTEN"),
                                                      QStringLiteral("Components"));
    }

    void importWithoutLogbookTakesNothing()
    {
        GetFabuGlobal(1)->setDatabasePath(QString());
        GlobalInst::reset();
        FabuXmlImportAssi_ record;
        record.setText("fx_Datei", write(m_dir->filePath(QStringLiteral("mobil.xml")), MobileFile));
        QVERIFY(record.lesen(nullptr));
        QString text;
        QVERIFY(!record.import(text));
        QVERIFY(text.contains(QStringLiteral("Es wurde nichts übernommen.")));
    }

    void takeoverMakesANewLogbook_data()
    {
        QTest::addColumn<bool>("places");
        QTest::addColumn<bool>("routes");
        QTest::addColumn<bool>("drivers");
        QTest::addColumn<int>("placeCount");
        QTest::addColumn<int>("standardDriver"); // of the new vehicle: 0 none, 1 the driver taken
        QTest::newRow("everything") << true << true << true << 3 << 1;
        QTest::newRow("routes bring their places") << false << true << true << 2 << 1;
        QTest::newRow("no places, no routes, no drivers") << false << false << false << 0 << 0;
    }
    void takeoverMakesANewLogbook()
    {
        QFETCH(bool, places);
        QFETCH(bool, routes);
        QFETCH(bool, drivers);
        QFETCH(int, placeCount);
        QFETCH(int, standardDriver);
        const QString lastYear = lastYearsLogbook();
        // The current logbook has a vehicle of its own; it is kept aside.
        FabuGlobal* active = GetFabuGlobal(1);
        QVERIFY(active->addFahrzeug(QStringLiteral("K-NEU 1")) > 0);

        FabuDueassiDialog_ record;
        record.setFallname(lastYear);
        record.setFlag("fd_Orte", places);
        record.setFlag("fd_Routen", routes);
        record.setFlag("fd_Fahrer", drivers);
        QString why;
        QVERIFY2(record.pruefeQuelle(&why), qPrintable(why));
        QVERIFY(record.text("fd_QuelleInfo").contains(QLatin1String("B-AA 1: letzter Kilometerstand 15300")));
        QVERIFY(record.uebernahme(false));

        QCOMPARE(active->fahrten().size(), 0);
        const QList<FabuGlobal::Fahrzeug> vehicles = active->fahrzeuge();
        QCOMPARE(vehicles.size(), 2);
        QCOMPARE(vehicles[0].kennzeichen, QStringLiteral("B-AA 1"));
        QCOMPARE(vehicles[0].anfangskilometerstand, qint64(15300));
        QCOMPARE(vehicles[1].anfangskilometerstand, qint64(700));
        QCOMPARE(vehicles[0].standardFahrer != 0, standardDriver == 1);
        QCOMPARE(active->fahrer().size(), drivers ? 1 : 0);
        QCOMPARE(active->orte().size(), placeCount);
        QCOMPARE(active->routen().size(), routes ? 1 : 0);
        if (routes) {
            // The route's places are the new logbook's ids of its places.
            QStringList ends;
            for (const FabuGlobal::Ort& o : active->orte())
                if (o.id == active->routen().first().start || o.id == active->routen().first().ziel)
                    ends << o.bezeichnung;
            QCOMPARE(ends, (QStringList{"Büro", "Kunde"}));
        }
        QCOMPARE(active->zwecke().size(), 1);
        // The former logbook lies beside it, the source is unchanged.
        const QStringList kept = QDir(m_dir->path()).entryList({QStringLiteral("fabu19.mdb.bis-*")});
        QCOMPARE(kept.size(), 1);
        FabuGlobal former(m_dir->filePath(kept.first()));
        QCOMPARE(former.firstKennzeichen(), QStringLiteral("K-NEU 1"));
        FabuGlobal source(lastYear);
        QCOMPARE(source.fahrten().size(), 2);
    }

    void takeoverRefusals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no file") << "fehlt.mdb" << "enthält kein Fahrtenbuch";
        QTest::newRow("a text file") << "text" << "enthält kein Fahrtenbuch";
        QTest::newRow("the current logbook") << "current" << "das aktuelle Fahrtenbuch";
    }
    void takeoverRefusals()
    {
        QFETCH(QString, source);
        QFETCH(QString, reason);
        FabuGlobal* active = GetFabuGlobal(1);
        QVERIFY(active->addFahrzeug(QStringLiteral("K-NEU 1")) > 0);
        QString path = m_dir->filePath(source);
        if (source == QLatin1String("text"))
            write(path, "kein Fahrtenbuch");
        if (source == QLatin1String("current"))
            path = active->databasePath();
        FabuDueassiDialog_ record;
        record.setFallname(path);
        QString why;
        QVERIFY(!record.pruefeQuelle(&why));
        QVERIFY2(why.contains(reason), qPrintable(why));
        QVERIFY(!record.uebernahme(false));
        QCOMPARE(active->firstKennzeichen(), QStringLiteral("K-NEU 1"));
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("fabu19.mdb.*")}).size(), 0);
    }

    // A new logbook that cannot be written leaves the current one in place.
    void failedTakeoverKeepsTheLogbook()
    {
        const QString lastYear = lastYearsLogbook();
        FabuGlobal* active = GetFabuGlobal(1);
        QVERIFY(active->addFahrzeug(QStringLiteral("K-NEU 1")) > 0);
        QVERIFY(QDir().mkpath(active->databasePath() + QStringLiteral(".neu/gesperrt")));
        FabuDueassiDialog_ record;
        record.setFallname(lastYear);
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).title(QStringLiteral("Fehler"))
            .text(QStringLiteral("Ihr bisheriges Fahrtenbuch bleibt unverändert.")).answer(QStringLiteral("OK"));
        QVERIFY(!record.uebernahme(true));
        QVERIFY(script.verify());
        QCOMPARE(active->firstKennzeichen(), QStringLiteral("K-NEU 1"));
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("fabu19.mdb.bis-*")}).size(), 0);
    }

    // A logbook case file names its database; without the property the
    // database of slot 25's name beside it counts.
    void caseFileNamesItsLogbook()
    {
        const QString lastYear = lastYearsLogbook();
        Steuer s;
        s.setModi(0x4000000);
        s.setSteuerjahr(2018);
        FilePropertiesDict props;
        props.insert(QStringLiteral("FahrtenbuchDatenbank"), DatenTyp(lastYear));
        const QString named = m_dir->filePath(QStringLiteral("Fahrtenbuch 2018.quonfab"));
        QCOMPARE(CaseFile::writeCase(named, s, props), DB_ERROR(0));
        QCOMPARE(FabuDueassiDialog_::quelleZu(named), lastYear);
        QDir().mkpath(m_dir->filePath(QStringLiteral("alt")));
        const QString plain = m_dir->filePath(QStringLiteral("alt/Fahrtenbuch 2018.quonfab"));
        QCOMPARE(CaseFile::writeCase(plain, s, FilePropertiesDict()), DB_ERROR(0));
        QVERIFY(FabuDueassiDialog_::quelleZu(plain).isEmpty());
        GlobalInst::instance().SetDB_Name(FabuGlobal::DbSlot, QStringLiteral("fabu19.mdb"));
        QVERIFY(QFile::copy(lastYear, m_dir->filePath(QStringLiteral("alt/fabu19.mdb"))));
        QCOMPARE(FabuDueassiDialog_::quelleZu(plain), m_dir->filePath(QStringLiteral("alt/fabu19.mdb")));
        GlobalInst::reset();
    }

private:
    // Last year: vehicle B-AA 1 (start 12000, trips up to 15300, a deleted
    // one further), vehicle B-BB 2 without trips (start 700), a driver, three
    // places, one route, one purpose.
    QString lastYearsLogbook()
    {
        const QString path = m_dir->filePath(QStringLiteral("fabu18.mdb"));
        FabuGlobal old(path);
        if (!old.createCostTables())
            return QString();
        const int driver = old.add(FabuGlobal::Fahrer{0, QStringLiteral("Muster"), QStringLiteral("Max"), {}, {}, {}});
        FabuGlobal::Fahrzeug a;
        a.kennzeichen = QStringLiteral("B-AA 1");
        a.anfangskilometerstand = 12000;
        a.standardFahrer = driver;
        const int va = old.add(a);
        FabuGlobal::Fahrzeug b;
        b.kennzeichen = QStringLiteral("B-BB 2");
        b.anfangskilometerstand = 700;
        old.add(b);
        const int office = old.add(FabuGlobal::Ort{0, QStringLiteral("Büro"), 1});
        const int client = old.add(FabuGlobal::Ort{0, QStringLiteral("Kunde"), 0});
        old.add(FabuGlobal::Ort{0, QStringLiteral("Zuhause"), 2});
        old.add(FabuGlobal::Route{0, office, client, QString(), 42});
        old.add(FabuGlobal::Zweck{0, QStringLiteral("Kundenbesuch")});
        for (const auto& reading : {qMakePair(12000, 14000), qMakePair(14000, 15300), qMakePair(15300, 15400)}) {
            FabuGlobal::Fahrt t;
            t.fahrzeug = va;
            t.abfahrt = QDateTime(QDate(2018, 5, 1), QTime(8, 0)).addDays(reading.first);
            t.ankunft = t.abfahrt.addSecs(3600);
            t.kmAbfahrt = reading.first;
            t.kmAnkunft = reading.second;
            old.add(t);
        }
        // The last trip was deleted: its reading does not count.
        QSqlQuery q(*old.GetDBConnectFabu_Ptr());
        q.exec(QStringLiteral("UPDATE fabuFahrten SET geloescht = 1 WHERE KilometerstandAnkunft = 15400"));
        old.close();
        return path;
    }

    std::unique_ptr<QTemporaryDir> m_dir;
};

QUON_TEST(TestFabuAssistenten)
#include "tst_fabuassistenten.moc"
