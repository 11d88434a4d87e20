// The wizard's record and the wizard: the record's defaults and recounts,
// the "select:" links, the year chosen for the logbook, the question about
// an earlier export (with the file names of 2000 to 2009), a faulty call and
// a second start while a wizard runs.
#include "gdpdufixture.h"

#include <platform/core/datenbaseregistry.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>
#include <ztools/inc/export/gdp/gdpduexportsettings.h>
#include <ztools/inc/export/gdp/gdpduwizzard.h>
#include <ztools/inc/export/gdp/gdpduwizzardDlg.h>

#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

class TestGdpduWizzard : public QObject
{
    Q_OBJECT
private slots:
    // The registration must come first, since record() creates its object by class name through
    // the registry.
    void initTestCase() { GDPDUWizzardDialog::registerAtStartup(); }
    // Runs after each function and each data row. The database path is emptied too, because the
    // logbook test's database lies in a temporary folder that is gone by then.
    void cleanup()
    {
        kx_releaseKontoGlobals();
        kx_deleteAllSteuerPtr();
        GetFabuGlobal(1)->setDatabasePath(QString());
    }

    void record()
    {
        // Created by name as the program does it; the cast then proves that the registry returned
        // the right class.
        std::unique_ptr<DatenBase> made(DatenBaseRegistry::create(QStringLiteral("GDPDUWizzardData")));
        auto* d = dynamic_cast<GDPDUWizzardData*>(made.get());
        QVERIFY(d);
        // A new record starts with a count of 1 although its table list is empty; the first
        // Rechnung() brings it to the true 0.
        QCOMPARE(d->number("m_TableSelectCount"), 1);
        QCOMPARE(d->number("m_showYearSelector"), 1);
        QVERIFY(d->text("m_exportDir").isEmpty());
        QVERIFY(!d->settings);
        d->Rechnung();
        QCOMPARE(d->number("m_TableSelectCount"), 0);
        // The last number of an entry is its selection: A and C carry 1, B carries 0, so the
        // recount gives 2.
        d->m_ExportTable = {{1, "A", 0, 1}, {2, "B", 0, 0}, {4, "C", 0, 1}};
        d->Rechnung();
        QCOMPARE(d->number("m_TableSelectCount"), 2);
        // Any value other than zero selects, here 5, and the return value tells which way it went.
        // The count itself changes with the next Rechnung().
        QVERIFY(d->setAlleTabellenAnAbwaehlen(5));
        d->Rechnung();
        QCOMPARE(d->number("m_TableSelectCount"), 3);
        QVERIFY(!d->setAlleTabellenAnAbwaehlen(0));
        d->Rechnung();
        QCOMPARE(d->number("m_TableSelectCount"), 0);

        GDPDUExportSettings s;
        s.kind = 2;
        s.init(0, 2019);
        // The record holds only a pointer; postEditDB() passes edited fields through it to the
        // settings.
        d->settings = &s;
        d->setText("m_ExportYear", "2023");
        QCOMPARE(d->postEditDB("m_ExportYear"), 1);
        QCOMPARE(s.years.at(1)->year, 2023);
        QCOMPARE(s.years.at(1)->selected, 1);
        // Text that is no number leaves the year last accepted, 2023, in the settings.
        d->setText("m_ExportYear", "abc");
        d->postEditDB("m_ExportYear");
        QCOMPARE(s.years.at(1)->year, 2023);
        d->setText("m_exportDir", "/tmp/ziel");
        d->postEditDB("m_exportDir");
        QCOMPARE(s.folder, QStringLiteral("/tmp/ziel"));
        QCOMPARE(d->beforePostEditDB("m_exportDir"), 0);
        d->setText("m_SummaryText", "bleibt");
        // init() brings back the starting count and empties the table list, but the summary text
        // survives it.
        d->init();
        QCOMPARE(d->number("m_TableSelectCount"), 1);
        QVERIFY(d->m_ExportTable.isEmpty());
        QCOMPARE(d->text("m_SummaryText"), QStringLiteral("bleibt"));
    }

    // The links of page 1, then forward with no table refused.
    void links_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("forward");
        // Each row begins with "select:0", so a count other than 0 can only come from the second
        // link.
        QTest::newRow("select:0 clears, forward refused") << QStringList{"select:0"} << 0 << false;
        // The capitals show that the link's scheme is matched without regard to case; 6 is the
        // number of tables this case offers.
        QTest::newRow("SELECT:1 selects all") << QStringList{"select:0", "SELECT:1"} << 6 << true;
        QTest::newRow("select:x does nothing") << QStringList{"select:0", "select:x"} << 0 << false;
    }
    void links()
    {
        QFETCH(QStringList, links);
        QFETCH(int, count);
        QFETCH(bool, forward);
        GdpduTest::eurCase();
        QTemporaryDir dir;
        GDPDUExportSettings s;
        const int kind = 1;
        QString folder = dir.path();
        int shownCount = -1;
        bool moved = false;
        Interaction::ScriptGuard script;
        // The lambda runs while start() is still blocked in the dialog. It therefore notes its
        // findings in captured variables, which are compared after start() has returned.
        script.expect(Kind::Dialog).title("Export für den Datenzugriff der Finanzverwaltung").onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<GDPDUWizzardDialog*>();
            auto* page = qobject_cast<GDPDUWizzardPage01*>(wizard->currentPage());
            for (const QString& l : links)
                page->slot_doLink(l);
            // Read without calling Rechnung() first, so the link itself has to bring the count up
            // to date.
            shownCount = wizard->data()->number("m_TableSelectCount");
            moved = wizard->next();
            // Cancelling is what makes start() return 0 in all rows, also after a successful step
            // forward.
            wizard->cancel();
            return host->result();
        });
        // Only the refused step raises this message. An expectation nobody asks for would make
        // verify() fail, so it is added just for those rows.
        if (!forward)
            script.expect(Kind::Message).text("mindestens eine Tabelle").answer("OK");
        QCOMPARE(GDPDUWizzardDialog::start(nullptr, &s, &kind, &folder), 0);
        QVERIFY(script.verify());
        QCOMPARE(shownCount, count);
        QCOMPARE(moved, forward);
        // The folder goes in by pointer and must come back unchanged from a cancelled wizard.
        QCOMPARE(folder, dir.path());
    }

    // The logbook: years newest first, the chosen year exported; the earlier
    // export of 2009 found and removed on yes, kept on no.
    void logbookYearAndEarlierExport_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("result");
        QTest::newRow("yes removes and finishes") << "Ja" << 16;
        QTest::newRow("no stays on the page") << "Nein" << 0;
    }
    void logbookYearAndEarlierExport()
    {
        QFETCH(QString, answer);
        QFETCH(int, result);
        kx_neuesProjekt(ProjektIndex::activeIndex())->setSteuerjahr(2019);
        QTemporaryDir dir;
        const QString db = dir.filePath("fabu.db");
        QVERIFY(GdpduTest::logbook(db));
        // The years are unsorted and 2019 occurs twice, so the list 2019, 2017, 2009 proves both
        // the sorting and the removal of duplicates.
        QVERIFY(GdpduTest::fill(db, {"INSERT INTO fabuFahrten (DatumAbfahrt) VALUES ('2019-02-01'), ('2009-05-05'), ('2017-01-01'), ('2019-03-01')"}));
        QDir().mkpath(dir.filePath("GDP_Export"));
        // The first two are logbook names, one with the one-digit year of 2009 and one with two
        // digits. Kontenplan is no logbook table, and Fahrten2019.txt carries a four-digit year.
        for (const char* f : {"Fahrten9.txt", "Kosten19.txt", "Kontenplan19.txt", "Fahrten2019.txt"}) {
            QFile file(dir.filePath(QStringLiteral("GDP_Export/") + f));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        GDPDUExportSettings s;
        const int kind = 2;
        QString folder = dir.path();
        QStringList years;
        bool finished = false;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<GDPDUWizzardDialog*>();
            auto* combo = wizard->findChild<QComboBox*>("m_ExportYear");
            for (int i = 0; i < combo->count(); ++i)
                years << combo->itemText(i);
            combo->setCurrentText("2009");
            wizard->next();
            finished = wizard->finish();
            // After "Nein" the wizard stays open on its page, so it has to be cancelled or start()
            // would not return.
            if (!finished)
                wizard->cancel();
            return host->result();
        });
        script.expect(Kind::Message).title("Frage").text("schon einmal exportiert").answer(answer);
        QCOMPARE(GDPDUWizzardDialog::start(nullptr, &s, &kind, &folder), result);
        QVERIFY(script.verify());
        QCOMPARE(years, (QStringList{"2019", "2017", "2009"}));
        // The chosen year reaches the settings in both rows, even when the wizard is cancelled
        // afterwards.
        QCOMPARE(s.years.at(1)->year, 2009);
        QCOMPARE(s.years.at(1)->selected, 1);
        // Only the logbook's own file names count; others stay.
        QCOMPARE(QFile::exists(dir.filePath("GDP_Export/Fahrten9.txt")), result != 16);
        QCOMPARE(QFile::exists(dir.filePath("GDP_Export/Kosten19.txt")), result != 16);
        QVERIFY(QFile::exists(dir.filePath("GDP_Export/Kontenplan19.txt")));
        QVERIFY(QFile::exists(dir.filePath("GDP_Export/Fahrten2019.txt")));
    }

    void faultyCallAndSecondStart()
    {
        GDPDUExportSettings s;
        const int kind = 3;
        QString folder = QStringLiteral("/tmp");
        // Kind 3 is none of the kinds the other tests start with; the call ends with 256 and an
        // assertion in the log.
        QCOMPARE(GDPDUWizzardDialog::start(nullptr, &s, &kind, &folder), 256);
        bool asserted = false;
        // Other assertions may have been captured as well, so the whole list is searched for this
        // text.
        for (const auto& a : KltPlatformApi::LogCapture::asserts())
            asserted = asserted || a.text == QStringLiteral("Fehlerhafter Aufruf von GDPDUWizzardDialog::start()!");
        QVERIFY(asserted);
        // The option the guard marks while a wizard runs.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("MultiProperty"),
                                                       QStringLiteral("Private"));
        // The guard lives until the end of the function, so the start below finds a wizard
        // running.
        kltWizzardRunGuard running;
        GDPDUExportSettings again;
        const int eur = 1;
        QCOMPARE(GDPDUWizzardDialog::start(nullptr, &again, &eur, &folder), 0);
        // An empty table list shows that the second start returned before it filled the settings.
        QVERIFY(again.tables.isEmpty());
    }
};

QUON_TEST(TestGdpduWizzard)
#include "tst_gdpduwizzard.moc"
