// The developer commands on the certificates of a case: the export of a
// year's certificates (once each, numbered per kind and person) with the
// rights list, its failures, the sample files, emptying a year's list, last
// year's list shown with the case's hashes, and the takeover of last year's
// case keeping that year's certificates as last year's.
#include <mainapp/developer/devreceipts.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casetakeover.h>
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/vastbelegxml.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QTableWidget>
#include <QUuid>
#include <QXmlStreamReader>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// The identification numbers of the two persons. openCase() writes them into the case, and the
// names of the exported files and the rights list are compared with them.
const QString IdStpfl = QStringLiteral("12345678901");
const QString IdEhegatte = QStringLiteral("98765432109");

// A certificate: "id|kind|person" (person 1 or 2), with one value from the id.
kltVaStDaten beleg(const QString& fields)
{
    // Anything but "2" in the third part means the first person.
    const QStringList f = fields.split(QLatin1Char('|'));
    kltVaStDaten d;
    d.id = f.value(0);
    d.art = f.value(1);
    d.besitzer = f.value(2) == QLatin1String("2") ? BESITZER_EHEGATTE : BESITZER_STPFL;
    d.datenuebermittler = QStringLiteral("Muster GmbH");
    d.uebermittelt = QDate(2019, 2, 10);
    d.jahr = 2018;
    // The value depends on the id's length and last character, so the ids used here give
    // certificates with different contents: "A" gives 100000 + 100 + 65 = 100165, "B" 100166 and
    // "ALT" 100000 + 300 + 84 = 100384. The id must not be empty, as its last character is read.
    d.werte = {{QStringLiteral("Bruttoarbeitslohn"), 100000 + d.id.size() * 100 + d.id.at(d.id.size() - 1).unicode()}};
    return d;
}

QList<kltVaStDaten> belege(const QStringList& specs)
{
    QList<kltVaStDaten> out;
    for (const QString& s : specs)
        out << beleg(s);
    return out;
}

// Stands in for the lookup in the case when uniqueBelege() is tested alone, without an open case.
QString idOfPerson(const kltVaStDaten& d)
{
    return d.besitzer == BESITZER_EHEGATTE ? IdEhegatte : IdStpfl;
}

// The tax identification numbers of a rights list, each Antrag checked for
// its form; empty with a reason in why when it is not the list we write.
QStringList rightsListIds(const QString& path, QString* why)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("nicht lesbar");
        return {};
    }
    QXmlStreamReader xml(&f);
    QStringList ids;
    // The order counts: the names read are compared with this list as a whole, so a child that is
    // missing, doubled or moved is an error.
    const QStringList children = {QStringLiteral("AntragsID"),     QStringLiteral("AntragsDatum"),
                                  QStringLiteral("GueltigBis"),    QStringLiteral("AntragsStatus"),
                                  QStringLiteral("Recht"),         QStringLiteral("DateninhaberIdNr")};
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("SpezRechtListe")
        || xml.attributes().value(QStringLiteral("version")) != QLatin1String("2")) {
        *why = QStringLiteral("Wurzel");
        return {};
    }
    // Ends at the closing tag of the root, but also at a syntax error, which is why hasError() is
    // asked after the loop.
    while (xml.readNextStartElement()) {
        // The type attribute is looked up by its namespace and not by a prefix, so the writer may
        // choose any prefix.
        if (xml.name() != QLatin1String("Antrag")
            || xml.attributes().value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"), QStringLiteral("type"))
                   != QLatin1String("DatenabruferAntragCType")) {
            *why = QStringLiteral("Antrag");
            return {};
        }
        QStringList seen;
        QMap<QString, QString> values;
        while (xml.readNextStartElement()) {
            seen << xml.name().toString();
            // readElementText() stops on the closing tag, which has the same name. The key is
            // therefore right whichever of the two arguments is evaluated first, and the next turn
            // goes on with the next child.
            values.insert(xml.name().toString(), xml.readElementText());
        }
        // A text that is no UUID gives a null QUuid, so this also checks the form of the id.
        if (seen != children || values.value(QStringLiteral("AntragsStatus")) != QLatin1String("genehmigt")
            || values.value(QStringLiteral("Recht")) != QLatin1String("AbrufEBelege")
            || QUuid(values.value(QStringLiteral("AntragsID"))).isNull()) {
            *why = QStringLiteral("Inhalt: ") + seen.join(QLatin1Char(','));
            return {};
        }
        ids << values.value(QStringLiteral("DateninhaberIdNr"));
    }
    // Numbers gathered before a syntax error are dropped, so a damaged list can't pass as a
    // shorter one.
    if (xml.hasError())
        *why = xml.errorString();
    return xml.hasError() ? QStringList() : ids;
}

// Sorted by name and without subfolders, so the result can be compared with a fixed list.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

// The tests put certificates straight into the open case and call the commands by number on a
// window, with the dialogs answered by a script. The active case and the refresh hook are global,
// so cleanup() must undo both.
class TestDevReceipts : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> m_fixture;
    std::unique_ptr<kxQvkMainWindow> m_window;
    // Set by the hook when a command asks for the case's data to be shown anew; tells a real
    // deletion from a refused one.
    bool m_refreshed = false;

    // Makes a new case at the active index, with the second person only when married. The window
    // gets a file name though no such file is written: the export demands an open file, and it
    // proposes that file's folder.
    Steuer* openCase(bool married)
    {
        Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
        s->getVar(QStringLiteral("aa1_IdentifikationsnummerString"), QStringLiteral("Aa_[M]\\Aa0001_"), true)
            ->setValue(DatenTyp(IdStpfl));
        if (married) {
            s->getVar(QStringLiteral("aa1_Familienstand"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(1));
            s->getVar(QStringLiteral("aa6_IdentifikationsnummerString"), QStringLiteral("Aa_[M]\\Aa0006_"), true)
                ->setValue(DatenTyp(IdEhegatte));
        }
        m_window->setFName(m_fixture->dir.filePath(QStringLiteral("Fall 2018.quon")));
        return s;
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<QuonFixture>();
        DevReceipts::registerAll();
        m_window = std::make_unique<kxQvkMainWindow>(nullptr, Qt::WindowFlags());
        m_refreshed = false;
        // The hook captures this object, so cleanup() takes it out before anything else is torn
        // down.
        Steuer::setDatenNeuAnzeigenHook([this](Steuer*) { m_refreshed = true; });
    }
    void cleanup()
    {
        Steuer::setDatenNeuAnzeigenHook(nullptr);
        m_window.reset();
        kx_deleteAllSteuerPtr();
        m_fixture.reset();
    }

    void onceEachNumberedPerKindAndPerson_data()
    {
        QTest::addColumn<QStringList>("list");
        QTest::addColumn<QStringList>("expected"); // "id number" in export order
        QTest::newRow("zweimal geliefert")
            << QStringList{"A|Lohnsteuerbescheinigung|1", "A|Lohnsteuerbescheinigung|1"} << QStringList{"A 1"};
        // Traced: A is 1 and B is 2 for the first person, C starts again at 1 for the second, D is
        // 3, and the repeated B is dropped without using up a number.
        QTest::newRow("drei und einer")
            << QStringList{"A|Lohnsteuerbescheinigung|1", "B|Lohnsteuerbescheinigung|1", "C|Lohnsteuerbescheinigung|2",
                           "D|Lohnsteuerbescheinigung|1", "B|Lohnsteuerbescheinigung|1"}
            << QStringList{"A 1", "B 2", "C 1", "D 3"};
        // The pension certificate between the two wage certificates has its own count, so B is
        // still 2.
        QTest::newRow("Arten zählen getrennt")
            << QStringList{"A|Lohnsteuerbescheinigung|1", "R|Rentenbezugsmitteilung|1", "B|Lohnsteuerbescheinigung|1"}
            << QStringList{"A 1", "R 1", "B 2"};
    }
    void onceEachNumberedPerKindAndPerson()
    {
        QFETCH(QStringList, list);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const DevReceipts::Export& e : DevReceipts::uniqueBelege(belege(list), idOfPerson))
            got << QStringLiteral("%1 %2").arg(e.beleg.id).arg(e.lfdNr);
        QCOMPARE(got, expected);
    }

    void takenOverAndKeptAreTheSameCertificate()
    {
        // The takeover's mark and hints are the case's, not the certificate's.
        kltVaStDaten a = beleg(QStringLiteral("A|Lohnsteuerbescheinigung|1"));
        // Differs from the first only in the two fields that the case adds, so the pair must count
        // as one.
        kltVaStDaten b = a;
        b.uebernommen = true;
        b.hinweise << QStringLiteral("übernommen");
        QCOMPARE(DevReceipts::uniqueBelege({a, b}, idOfPerson).size(), 1);
    }

    void exportWritesEachPersonOnceInTheRightsList()
    {
        openCase(true);
        // Five entries with A in them twice, so four files are expected: three for the first
        // person and one for the second.
        Prt_().setVastDataList(belege({"A|Lohnsteuerbescheinigung|1", "B|Lohnsteuerbescheinigung|1",
                                       "C|Lohnsteuerbescheinigung|2", "A|Lohnsteuerbescheinigung|1",
                                       "D|Lohnsteuerbescheinigung|1"}));
        const QString folder = m_fixture->dir.filePath(QStringLiteral("export"));
        QDir().mkpath(folder);
        Interaction::ScriptGuard script;
        script.expect(Kind::Folder).title(QStringLiteral("Verzeichnis auswählen")).answerValue(folder);
        script.expect(Kind::Message)
            .title(QStringLiteral("Hinweis"))
            .text(QStringLiteral("Es wurden 4 Beleg(e) erfolgreich exportiert.\n\nVerzeichnis: ") + folder);
        m_window->debugHistory(90);
        QVERIFY(script.verify());
        // The folder dialog starts where the case file lies.
        QCOMPARE(script.asked().first().proposal, m_fixture->dir.path());
        QCOMPARE(filesIn(folder + QStringLiteral("/belege")),
                 QStringList({"VaSt_LStB_12345678901_1.xml", "VaSt_LStB_12345678901_2.xml",
                              "VaSt_LStB_12345678901_3.xml", "VaSt_LStB_98765432109_1.xml"}));
        QString why;
        // The first person has three certificates but only one entry: the list is per person, not
        // per certificate.
        QCOMPARE(rightsListIds(folder + QStringLiteral("/rechteliste.xml"), &why), QStringList({IdStpfl, IdEhegatte}));
        QVERIFY2(why.isEmpty(), qPrintable(why));
        // The certificate file names its number and person.
        QFile f(folder + QStringLiteral("/belege/VaSt_LStB_12345678901_3.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        // D is the third different certificate of the first person, so number and id must agree
        // with the file's name. The hash is worked out again from the same fields and must be
        // found in the file.
        QVERIFY(xml.contains("<LfdNr>3</LfdNr>"));
        QVERIFY(xml.contains("<BelegID>D</BelegID>"));
        QVERIFY(xml.contains(beleg(QStringLiteral("D|Lohnsteuerbescheinigung|1")).hash().toLatin1()));
    }

    // Three depths of failure: the subfolder can't be made, it seems to be there but takes no
    // file, or just one of the two files can't be written.
    void exportFailures_data()
    {
        QTest::addColumn<QString>("block");    // what lies in the chosen folder beforehand
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");  // %1 the chosen folder
        QTest::addColumn<QStringList>("rights"); // "-" when no rights list may be written
        QTest::newRow("belege nicht anlegbar")
            << "link" << "Fehler"
            << "Das Unterverzeichnis belege konnte nicht erzeugt werden. Bitte Zugriffrechte prüfen.\n\nVerzeichnis: %1"
            << QStringList{"-"};
        QTest::newRow("kein Beleg schreibbar")
            << "file" << "Fehler" << "Es konnte kein Beleg exportiert werden. Bitte Zugriffrechte prüfen.\n\nVerzeichnis: %1"
            << QStringList{"-"};
        QTest::newRow("einer von zwei")
            << "spouse" << "Achtung" << "Es wurde(n) nur 1 von 2 Beleg-Vorlagen erstellt.\n\nVerzeichnis: %1"
            << QStringList{IdStpfl};
    }
    void exportFailures()
    {
        QFETCH(QString, block);
        QFETCH(QString, title);
        QFETCH(QString, message);
        QFETCH(QStringList, rights);
        openCase(true);
        Prt_().setVastDataList(belege({"A|Lohnsteuerbescheinigung|1", "C|Lohnsteuerbescheinigung|2"}));
        const QString folder = m_fixture->dir.filePath(QStringLiteral("export"));
        QDir().mkpath(folder);
        const QString sub = folder + QStringLiteral("/belege");
        if (block == QLatin1String("link")) {
            // A name that is taken, though nothing is there: no folder can be made.
            QVERIFY(QFile::link(m_fixture->dir.filePath(QStringLiteral("nirgends")), sub));
        } else if (block == QLatin1String("file")) {
            // An empty file with the subfolder's name. The name exists, so this case gets past the
            // creation, but nothing can be written below it.
            QFile f(sub);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // A folder sits where the second person's certificate should go. mkpath() also makes
            // "belege" itself, so the first person's file can be written and the result is 1 of 2.
            QVERIFY(QDir().mkpath(sub + QStringLiteral("/VaSt_LStB_98765432109_1.xml")));
        }
        Interaction::ScriptGuard script;
        script.expect(Kind::Folder).answerValue(folder);
        script.expect(Kind::Message).title(title).text(message.arg(folder));
        m_window->debugHistory(90);
        QVERIFY(script.verify());
        // Nothing may follow the folder in the message; the expectation above would not show that.
        QVERIFY(script.asked().last().text.endsWith(QStringLiteral("Verzeichnis: ") + folder));
        const QString list = folder + QStringLiteral("/rechteliste.xml");
        // The "-" means that the file itself must be missing, which is different from a list
        // without entries.
        if (rights == QStringList{"-"}) {
            QVERIFY(!QFileInfo::exists(list));
        } else {
            QString why;
            // Only the person whose certificate was really written gets a right in the list.
            QCOMPARE(rightsListIds(list, &why), rights);
        }
    }

    void exportNeedsAFileAndCertificates_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("fileOpen");
        QTest::addColumn<QString>("message");
        // The file is asked for before the certificates: this row has no certificates either, yet
        // the message is about the file.
        QTest::newRow("ohne Datei") << 90 << false << "Bitte zunächst eine Datei öffnen.";
        QTest::newRow("ohne Belege") << 90 << true << "Es wurden keine Belegdaten in der aktuellen Datei gefunden.";
        // 87 reads last year's list, which is empty here.
        QTest::newRow("Vorjahr leer") << 87 << true << "Es wurden keine Belegdaten in der aktuellen Datei gefunden.";
    }
    void exportNeedsAFileAndCertificates()
    {
        QFETCH(int, id);
        QFETCH(bool, fileOpen);
        QFETCH(QString, message);
        openCase(false);
        // This year's list is filled on purpose. If 87 read it by mistake, it would find a
        // certificate and not report an empty list.
        if (id == 87)
            Prt_().setVastDataList(belege({"A|Lohnsteuerbescheinigung|1"}));
        if (!fileOpen)
            m_window->setFName(QString());
        // Only the message is expected, so these refusals must come before the folder dialog.
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Achtung")).text(message);
        m_window->debugHistory(id);
        QVERIFY(script.verify());
    }

    void previousYearExport()
    {
        openCase(false);
        // Only last year's list is filled, so the one file that appears must come from there.
        Prt_().setVastDataVorjahrList(belege({"V|Rentenbezugsmitteilung|1"}));
        const QString folder = m_fixture->dir.filePath(QStringLiteral("vorjahr"));
        QDir().mkpath(folder);
        Interaction::ScriptGuard script;
        script.expect(Kind::Folder).answerValue(folder);
        script.expect(Kind::Message).text(QStringLiteral("Es wurden 1 Beleg(e) erfolgreich exportiert."));
        m_window->debugHistory(87);
        QVERIFY(script.verify());
        QCOMPARE(filesIn(folder + QStringLiteral("/belege")), QStringList{"VaSt_RBM_12345678901_1.xml"});
    }

    void elevenSampleFiles()
    {
        const QString folder = m_fixture->dir.filePath(QStringLiteral("muster"));
        QDir().mkpath(folder);
        Interaction::ScriptGuard script;
        script.expect(Kind::Folder).answerValue(folder);
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("11 Beleg-Vorlagen wurden erfolgreich erstellt."));
        m_window->debugHistory(91); // no case needed
        QVERIFY(script.verify());
        QStringList expected;
        // Already in alphabetical order, the order in which filesIn() returns the names.
        for (const char* k : {"VaSt_FSA", "VaSt_KRV", "VaSt_LErsL", "VaSt_LStB", "VaSt_Pers1", "VaSt_Pers2", "VaSt_RBM",
                                 "VaSt_RIE", "VaSt_RUE", "VaSt_VWL", "VaSt_ZUS"})
            expected << QStringLiteral("Muster_%1.xml").arg(k);
        QCOMPARE(filesIn(folder), expected);
        QFile f(folder + QStringLiteral("/Muster_VaSt_Pers2.xml"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&f);
        // atEnd() also becomes true at a syntax error, so the loop ends in either case and
        // hasError() decides.
        while (!xml.atEnd())
            xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    void deletingThisYear_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("answer"); // empty: no question
        QTest::addColumn<QString>("note");
        // With an empty list there is no question, just the note. A "Nein" leads to the same note
        // even though two certificates are there and stay.
        QTest::newRow("leer") << 0 << "" << "Keine Daten zum Löschen vorhanden";
        QTest::newRow("nein") << 2 << "Nein" << "Keine Daten zum Löschen vorhanden";
        QTest::newRow("ja") << 2 << "Ja" << "Es wurden 2 Beleg(e) gelöscht.";
    }
    void deletingThisYear()
    {
        QFETCH(int, count);
        QFETCH(QString, answer);
        QFETCH(QString, note);
        openCase(false);
        // mid(0, count) cuts the list to the row's size: 0 gives an empty list, 2 gives both.
        const QList<kltVaStDaten> list = belege(QStringList({"A|Lohnsteuerbescheinigung|1", "B|Lohnsteuerbescheinigung|1"}).mid(0, count));
        Prt_().setVastDataList(list);
        Interaction::ScriptGuard script;
        if (!answer.isEmpty())
            script.expect(Kind::Message)
                .title(QStringLiteral("Achtung"))
                .text(QStringLiteral("Sollen jetzt wirklich alle Belege gelöscht werden?"))
                .answer(answer);
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(note);
        m_window->debugHistory(89);
        QVERIFY(script.verify());
        const bool deleted = answer == QLatin1String("Ja");
        // Only "Ja" empties the list and has the data shown anew; in the other rows both stay as
        // they were.
        QCOMPARE(Prt_().getVaStDaten().size(), deleted ? 0 : count);
        QCOMPARE(m_refreshed, deleted);
    }

    void deletingLastYearAsksEvenWhenEmpty_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("answer");
        // Unlike the command for this year, this one asks even when there is nothing to delete.
        QTest::newRow("leer, ja") << 0 << "Ja";
        QTest::newRow("zwei, ja") << 2 << "Ja";
        QTest::newRow("zwei, nein") << 2 << "Nein";
    }
    void deletingLastYearAsksEvenWhenEmpty()
    {
        QFETCH(int, count);
        QFETCH(QString, answer);
        openCase(false);
        // This year's list gets one certificate of its own, which must still be there whatever the
        // answer is.
        Prt_().setVastDataList(belege({"J|Lohnsteuerbescheinigung|1"}));
        Prt_().setVastDataVorjahrList(belege(QStringList({"A|Lohnsteuerbescheinigung|1", "B|Lohnsteuerbescheinigung|1"}).mid(0, count)));
        Interaction::ScriptGuard script;
        script.expect(Kind::Message)
            .text(QStringLiteral("Sollen jetzt wirklich alle Belege des Vorjahres gelöscht werden?"))
            .answer(answer);
        m_window->debugHistory(133);
        QVERIFY(script.verify()); // and no note after it
        const bool yes = answer == QLatin1String("Ja");
        QCOMPARE(Prt_().getVaStDatenVorjahr().size(), yes ? 0 : count);
        QCOMPARE(Prt_().getVaStDaten().size(), 1);
        // Follows the answer and not the number deleted: "Ja" on an empty list refreshes too.
        QCOMPARE(m_refreshed, yes);
    }

    void lastYearShownWithTheCaseHashes_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<int>("columns");
        QTest::newRow("132") << 132 << 5;
        QTest::newRow("106") << 106 << 7;
    }
    void lastYearShownWithTheCaseHashes()
    {
        QFETCH(int, id);
        QFETCH(int, columns);
        Steuer* s = openCase(false);
        const QList<kltVaStDaten> list = belege({"A|Lohnsteuerbescheinigung|1", "B|Lohnsteuerbescheinigung|1"});
        Prt_().setVastDataVorjahrList(list);
        // Last year's record that was fed by A.
        s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true, true, true)->setVaStBelegHashVorjahrList({list.at(0).hash()});
        QStringList cells;
        int shownColumns = 0;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            // Without a table under this name the handler stops here. The column count then stays
            // 0 and the comparison after the command fails.
            auto* table = d->findChild<QTableWidget*>(QStringLiteral("belege"));
            if (!table)
                return 0;
            shownColumns = table->columnCount();
            // Only the first and the last column are kept, giving texts such as
            // "Lohnsteuerbescheinigung ja".
            for (int r = 0; r < table->rowCount(); ++r)
                cells << table->item(r, 0)->text() + QLatin1Char(' ')
                             + table->item(r, table->columnCount() - 1)->text();
            return 0;
        });
        m_window->debugHistory(id);
        QVERIFY(script.verify());
        QCOMPARE(shownColumns, columns);
        // For 132 only the number of columns is checked, as the "ja" or "nein" column is expected
        // with 106.
        if (id == 106)
            QCOMPARE(cells, QStringList({"Lohnsteuerbescheinigung ja", "Lohnsteuerbescheinigung nein"}));
    }

    void takeoverKeepsLastYearsDeliveriesAsLastYears()
    {
        // A case without file or window name is enough here, since the takeover is called directly
        // and not as a command.
        Steuer* s = kx_neuesProjekt(ProjektIndex::activeIndex());
        s->setSteuerjahr(2017);
        s->setVorjahresdaten(true);
        const QList<kltVaStDaten> list = belege({"A|Lohnsteuerbescheinigung|1"});
        Prt_().setVastDataList(list);
        // An older certificate is already in last year's list. The takeover must replace it with A
        // and not add A to it.
        Prt_().setVastDataVorjahrList(belege({"ALT|Lohnsteuerbescheinigung|1"}));
        ElsterBDSListe_(ProjektIndex::activeIndex(), 0, true).append(ElsterBDS(ElsterAPI::Steuerbescheid()));
        DatenBase* record = s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true, true, true);
        // The record is linked to A as this year's certificate. Afterwards the link must be found
        // among last year's hashes and be gone from this year's.
        record->setVaStBelegHashList({list.at(0).hash()});
        QVERIFY(kx_convertVorjahresdaten(s));
        QVERIFY(Prt_().getVaStDaten().isEmpty());
        QCOMPARE(Prt_().getVaStDatenVorjahr(), list);
        // The list of tax assessments moves in the same way: the current one is no longer valid,
        // and there is an entry under last year's path.
        QVERIFY(!ElsterBDSListe_(ProjektIndex::activeIndex(), 0).isValid());
        QVERIFY(s->GetDB(ElsterBDSListe_::pathVorjahr(0)));
        QStringList hashes;
        s->collectVaStBelegHashesVorjahr(hashes);
        QCOMPARE(hashes, QStringList{list.at(0).hash()});
        QVERIFY(record->getVaStBelegHashList().isEmpty());
        QVERIFY(s->invariantAll());
    }
};

QUON_TEST(TestDevReceipts)
#include "tst_devreceipts.moc"
