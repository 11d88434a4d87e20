// A user's road from the program's start-up: a sample case of the income
// tax, saved under a name of its own, then Datei > Importieren > CSV-Import
// with a bank's Windows-1252 export; the case file holds every row once and
// both equal card payments, categorised; the same file again adds nothing
// and says so; a backup labelled "nach_CSV-Import" was made.
#include <mainapp/imports/csvwizzarddlg.h>
#include <mainapp/imports/importdecisions.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/imports/kximporttree.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QSpinBox>
#include <QTextCodec>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// A bank's export: rows above the table, a quoted semicolon, a purpose over
// two lines, two equal card payments of one day, a salary the rules know.
QByteArray bankExport()
{
    const QString text = QStringLiteral(
        "\"Kontoumsätze Girokonto\"\r\n"
        "\"IBAN:\";\"DE44 5001 0517 5407 3249 31\"\r\n"
        "\r\n"
        "\"Buchungstag\";\"Valuta\";\"Empfänger\";\"Verwendungszweck\";\"IBAN\";\"Betrag\"\r\n"
        "\"02.05.2018\";\"02.05.2018\";\"Müller; Söhne Getränke\";\"Rechnung 4711\";\"DE0212030000000020205\";\"-89,90\"\r\n"
        "\"03.05.2018\";\"03.05.2018\";\"Tankstelle Süd\";\"Kartenzahlung\";\"\";\"-45,00\"\r\n"
        "\"03.05.2018\";\"03.05.2018\";\"Tankstelle Süd\";\"Kartenzahlung\";\"\";\"-45,00\"\r\n"
        "\"30.05.2018\";\"30.05.2018\";\"ACME Maschinenbau GmbH\";\"LOHN / GEHALT 05/2018\r\nPERS.NR. 00815\";\"\";\"3.412,55\"\r\n"
        "\"31.05.2018\";\"31.05.2018\";\"Café Zentral\";\"Frühstück 12 €\";\"\";\"-12,00\"\r\n");
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

// The start center's sample case "ledig" of the income tax, as the user opens it.
ProgramRun& openSingleSample(ProgramRun& run)
{
    return run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffneMusterfallDialog")); })
        .then([&run] {
            auto* page = openDialog() ? openDialog()->findChild<MusterFallPage*>() : nullptr;
            run.check(page != nullptr, QStringLiteral("Musterfall-Seite"));
            if (!page)
                return;
            for (QAbstractButton* b : page->grid()->buttons())
                if (auto* tile = qobject_cast<kxFileButton*>(b); tile && tile->musterfallNumber() == 1)
                    tile->click(); // "ledig"
        });
}

QStringList backups(const QString& label)
{
    return QDir(ImportDecisions::backupFolder()).entryList({QStringLiteral("*_") + label + QStringLiteral("_*")},
                                                          QDir::Files);
}

} // namespace

class TestBankImportRun : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void csvExportImportedTwice()
    {
        QuonFixture fixture;
        QDir(ImportDecisions::backupFolder()).removeRecursively();
        const QString target = fixture.dir.filePath(QStringLiteral("Julia Hoffmann 2018.quon"));
        const QString csv = fixture.dir.filePath(QStringLiteral("umsaetze.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bankExport());
        }
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("bankimport.png"));

        Interaction::ScriptGuard script;
        expectSaveAs(script, target);
        // First import: the bookings are taken, one of them is relevant for tax.
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen"))
            .answer(QStringLiteral("OK"));
        // Second import of the same file: nothing new, and the user is told.
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen"))
            .text(QStringLiteral("Alle 5 Buchungen")).answer(QStringLiteral("OK"));
        // Then Importieren › "Buchungen als XML-Datei speichern": the bookings
        // the imports stored in the case, under a name the dialog proposes.
        const QString xml = fixture.dir.filePath(QStringLiteral("buchungen.xml"));
        script.expect(Kind::FileSave).answerValue(xml);

        ProgramRun run;
        int afterFirst = -1;
        QStringList backupsAfterFirst;
        openSingleSample(run)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(KLT::Project::isModiActive(1), QStringLiteral("Einkommensteuer"));
                kxCommandEvt saveAs(w, 3064);
                w->command(&saveAs);
            })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(QDir::fromNativeSeparators(w->getFName()) == target, QStringLiteral("eigener Name"));
                startCsvImport(run);
            })
            .then([] {}) // the import runs from the event loop
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                afterFirst = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                backupsAfterFirst = backups(QStringLiteral("nach_CSV-Import"));
                w->grab().save(shot);
                // The Datei menu and its "Importieren" entries, as the user opens them.
                if (QMenu* file = w->findChild<QMenu*>(QStringLiteral("menuDatei"))) {
                    file->adjustSize();
                    file->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-datei.png")));
                }
                if (QMenu* imports = w->findChild<QMenu*>(QStringLiteral("menuImportieren"))) {
                    imports->adjustSize();
                    imports->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-menu.png")));
                }
                if (QAction* csvImport = importMenuAction(w, 1355))
                    csvImport->trigger();
            })
            .then([] {})
            .then([&] {
                QAction* save = importMenuAction(mainWindow(), 1367);
                run.check(save && save->text() == QStringLiteral("Buchungen als XML-Datei speichern"),
                          QStringLiteral("Menüeintrag XML-Datei"));
                if (save)
                    save->trigger();
            })
            .then([] {})
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The sample case brought no bookings of its own account; the file's five are added.
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const QList<KLT::BoxItem> stored = Sks0001_(loaded.steuer.get()).bookings();
        QList<KLT::BoxItem> imported;
        for (const KLT::BoxItem& b : stored)
            if (b.getAccountID() == QLatin1String("DE44500105175407324931"))
                imported << b;
        QCOMPARE(imported.size(), 5);
        QCOMPARE(afterFirst, stored.size()); // the second import added nothing
        QCOMPARE(imported.at(0).getPerson(), QStringLiteral("Müller; Söhne Getränke"));
        QCOMPARE(imported.at(1).getAmount().cents(), qint64(-4500));
        QCOMPARE(imported.at(2).getAmount().cents(), qint64(-4500));
        QVERIFY(imported.at(1).getID() != imported.at(2).getID());
        QCOMPARE(imported.at(3).getPurpose(), QStringList({"LOHN / GEHALT 05/2018", "PERS.NR. 00815"}));
        QCOMPARE(imported.at(3).getCategory(), QStringLiteral("1010256")); // salary
        QCOMPARE(imported.at(4).getPurpose(), QStringList{QStringLiteral("Frühstück 12 €")});

        // The XML file holds the five bookings; the dialog proposed the case's
        // name in the case's folder, a name the file system takes.
        const QString proposal = script.asked().at(script.asked().size() - 1).proposal;
        QCOMPARE(QFileInfo(proposal).fileName(), QStringLiteral("Julia Hoffmann 2018_Buchungen.xml"));
        QCOMPARE(QFileInfo(proposal).absolutePath(), fixture.dir.path());
        kxImportTree read(QStringLiteral("gelesen"));
        int state = 0, flag = 1;
        QCOMPARE(readImportFileXML(1344, state, nullptr, xml, HbsQifBuchung::Euro, flag, &read), 5);
        QCOMPARE(read.count(), 5);

        QCOMPARE(backupsAfterFirst.size(), 1);
        // The second import stored nothing and kept no copy of the case.
        QCOMPARE(backups(QStringLiteral("nach_CSV-Import")), backupsAfterFirst);
        const QString copy = QDir(ImportDecisions::backupFolder()).filePath(backupsAfterFirst.first());
        QCOMPARE(CaseFile::readCase(copy).error, DB_ERROR(0));
    }

    // A file far beyond any bank statement (a hole of 65 MB, nothing real to
    // read): Datei > Importieren > CSV-Import refuses it by its size with a
    // German message naming that size, and the case gains no booking.
    void oversizedExportIsRefusedBySize()
    {
        QuonFixture fixture;
        const QString csv = fixture.dir.filePath(QStringLiteral("riesig.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bankExport());
            QVERIFY(f.resize(65ll * 1024 * 1024));
        }
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("bankimport-zugross.png"));

        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("CSV-Import"))
            .text(QStringLiteral("&quot;riesig.csv&quot; ist 65,0 MB groß; Kontoumsätze werden aus Dateien bis 64 MB gelesen"))
            .answer(QStringLiteral("OK"));

        ProgramRun run;
        int before = -1, after = -1;
        openSingleSample(run)
            .then([&] {
                before = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                startCsvImport(run);
            })
            .then([] {}) // the import runs from the event loop
            .then([&] {
                after = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                mainWindow()->grab().save(shot);
            })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(before >= 0);
        QCOMPARE(after, before);
    }

    // An export whose columns the reader does not know: Datei > Importieren >
    // CSV-Import opens "Spalten zuordnen" with the file's first rows; the user
    // names the columns and the row of their names, and the bookings are
    // taken with the account named above that row.
    void unknownColumnsAssignedByTheUser()
    {
        QuonFixture fixture;
        const QString csv = fixture.dir.filePath(QStringLiteral("export.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QString text = QStringLiteral("Konto;DE02 1203 0000 0000 2020 51\r\nTag;Wer;Summe;Text\r\n");
            for (int i = 0; i < 40; ++i)
                text += QStringLiteral("%1.06.2018;Bäckerei Korn;-%2,50;Brot %2\r\n").arg(1 + i % 28, 2, 10, QLatin1Char('0')).arg(i + 1);
            f.write(QTextCodec::codecForName("Windows-1252")->fromUnicode(text));
        }
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("bankimport-spalten.png"));

        Interaction::ScriptGuard script;
        int offered = -1;
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Dialog).title(QStringLiteral("Spalten zuordnen")).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<CsvColumnDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            offered = dialog->headerRow()->maximum();
            const auto pick = [dialog](const char* column, int index) {
                QComboBox* combo = dialog->combo(QString::fromUtf8(column));
                if (combo)
                    combo->setCurrentIndex(combo->findData(index));
            };
            pick("Buchungstag", 0);
            pick("Empfänger", 1);
            pick("Betrag", 2);
            pick("Verwendungszweck", 3);
            dialog->headerRow()->setValue(2); // the second row names the columns
            dialog->adjustSize();
            dialog->grab().save(shot);
            dialog->accept();
            return dialog->result();
        });
        // Bread is no tax matter: the bookings are taken, none found relevant.
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen"))
            .text(QStringLiteral("Neu übernommen:</td><td align=\"right\">40")).answer(QStringLiteral("OK"));
        script.expect(Kind::Message).text(QStringLiteral("Möchten Sie die erfassten Daten speichern?"))
            .answer(QStringLiteral("Nein"));

        ProgramRun run;
        QList<KLT::BoxItem> imported;
        openSingleSample(run)
            .then([&] {
                startCsvImport(run);
            })
            .then([] {}) // the import runs from the event loop
            .then([&] {
                for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
                    if (b.getAccountID() == QLatin1String("DE02120300000000202051"))
                        imported << b;
            })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(offered, 30); // the dialog is offered the first rows, not the whole file
        QCOMPARE(imported.size(), 40);
        QCOMPARE(imported.at(0).getPerson(), QStringLiteral("Bäckerei Korn"));
        QCOMPARE(imported.at(0).getAmount().cents(), qint64(-150));
        QCOMPARE(imported.at(39).getPurpose(), QStringList{QStringLiteral("Brot 40")});
        QCOMPARE(imported.at(39).getDate(), QDate(2018, 6, 12));
    }
};

QUON_TEST(TestBankImportRun)
#include "tst_bankimportrun.moc"
