// A user's road from the program's start-up into the cash book: in the start
// center the mode "Einnahmen-Überschuss-Rechnung" and "Neu", then
// Datei > Importieren > CSV-Import with a bank's Windows-1252 export; the turnovers stand once in the case's SQLite cash book, both
// equal card payments of one day among them; the same file again adds
// nothing and says so; no backup is made; saved under a name of the user's,
// the case file carries the cash book.
#include <mainapp/cashbook/cashbookreview.h>
#include <mainapp/imports/importdecisions.h>
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/savedcashbook.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextCodec>
#include <QToolButton>

namespace {
// Imported turnovers wait in the review list; the user books them all.
int bookAllReviewed(QDialog* d)
{
    auto* review = qobject_cast<CashBookReview*>(d);
    return review && review->alleVerbuchen() > 0 ? int(QDialog::Accepted) : int(QDialog::Rejected);
}
} // namespace


namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// A bank's export: rows above the table, a quoted semicolon, a purpose over
// two lines, two equal card payments of one day, "€" in Windows-1252.
QByteArray bankExport()
{
    const QString text = QStringLiteral(
        "\"Kontoumsätze Geschäftskonto\"\r\n"
        "\"IBAN:\";\"DE44 5001 0517 5407 3249 31\"\r\n"
        "\r\n"
        "\"Buchungstag\";\"Valuta\";\"Empfänger\";\"Verwendungszweck\";\"IBAN\";\"Betrag\"\r\n"
        "\"02.05.2018\";\"02.05.2018\";\"Müller; Söhne Bürobedarf\";\"Rechnung 4711\";\"DE02120300000000202051\";\"-89,90\"\r\n"
        "\"03.05.2018\";\"03.05.2018\";\"Tankstelle Süd\";\"Kartenzahlung\";\"\";\"-45,00\"\r\n"
        "\"03.05.2018\";\"03.05.2018\";\"Tankstelle Süd\";\"Kartenzahlung\";\"\";\"-45,00\"\r\n"
        "\"30.05.2018\";\"30.05.2018\";\"Kunde Schmidt GmbH\";\"Rechnung 2018-05\r\nFotoarbeiten\";\"\";\"1.190,00\"\r\n"
        "\"31.05.2018\";\"31.05.2018\";\"Café Zentral\";\"Bewirtung 12 €\";\"\";\"-12,00\"\r\n");
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

struct Turnover {
    QString person;
    QString text;
    qint64 cents;
};

// The turnovers of a cash book kept in a case file, read with a connection of our own.
QList<Turnover> turnoversOf(const QString& caseFile, const QString& scratch)
{
    QList<Turnover> out;
    readSavedCashBook(caseFile, scratch, [&out](QSqlDatabase& db) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("SELECT Gegenpartei, Verwendungszweck, Betrag FROM eurUmsatz ORDER BY UmsatzID"));
        while (q.next())
            out << Turnover{q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong()};
    });
    return out;
}

} // namespace

class TestCashBookImportRun : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void csvExportIntoTheCashBookTwice()
    {
        QuonFixture fixture;
        QDir(ImportDecisions::backupFolder()).removeRecursively();
        const QDir home(KLT_ApplicationDirectories::getWriteableHomeDir());
        for (const QString& f : home.entryList({QStringLiteral("eurtmp*.quon")}))
            QFile::remove(home.filePath(f));
        const QString target = fixture.dir.filePath(QStringLiteral("Fotostudio 2018.quoneur")); // the mode's own extension
        const QString csv = fixture.dir.filePath(QStringLiteral("geschaeftskonto.csv"));
        {
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bankExport());
        }
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("kassenbuchimport.png"));

        QStringList unexpected;
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        // First import: five turnovers into the cash book.
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("Umsätze übernommen"))
            .text(QStringLiteral("5 Umsätze wurden in das Kassenbuch übernommen.")).answer(QStringLiteral("OK"));
        script.expect(Kind::Dialog).title(QStringLiteral("Importierte Umsätze prüfen und verbuchen")).onDialog(bookAllReviewed);
        script.expect(Kind::Message).title(QStringLiteral("Umsätze verbuchen")).answer(QStringLiteral("OK"));
        // Second import of the same file: nothing new, and the user is told.
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Umsätze"))
            .text(QStringLiteral("Alle 5 Umsätze der Datei sind bereits im Kassenbuch")).answer(QStringLiteral("OK"));
        expectSaveAs(script, target);

        ProgramRun run;
        int afterFirst = -1;
        int afterSecond = -1;
        QString savedAs;
        run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(KLT::Project::isModiActive(0x200), QStringLiteral("Einnahmen-Überschuss-Rechnung"));
                startCsvImport(run);
            })
            .then([] {}) // the import runs from the event loop
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
                afterFirst = book ? book->umsaetze().size() : -1;
                w->grab().save(shot);
                if (QMenu* imports = w->findChild<QMenu*>(QStringLiteral("menuImportieren"))) {
                    imports->adjustSize();
                    imports->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-menu.png")));
                }
                if (QAction* csvImport = importMenuAction(w, 1355))
                    csvImport->trigger();
            })
            .then([] {})
            .then([&] {
                KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
                afterSecond = book ? book->umsaetze().size() : -1;
                kxQvkMainWindow* w = mainWindow();
                kxCommandEvt saveAs(w, 3064);
                w->command(&saveAs);
            })
            .then([&] {
                savedAs = mainWindow()->getFName();
                mainWindow()->close();
            });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        QVERIFY(script.verify());

        QCOMPARE(QDir::fromNativeSeparators(savedAs), target);
        QCOMPARE(afterFirst, 5);
        QCOMPARE(afterSecond, 5);
        // The cash-basis paths make no import backup (the save keeps the file it wrote).
        QVERIFY(QDir(ImportDecisions::backupFolder()).entryList({QStringLiteral("*_nach_*")}, QDir::Files).isEmpty());

        {
            CaseFile::LoadResult saved = CaseFile::readCase(target);
            QCOMPARE(saved.error, DB_ERROR(0));
            QStringList ids;
            for (const CaseDocument& d : saved.steuer->documents())
                ids << d.uuid;
            QVERIFY2(ids.contains(KontoGlobal::DocumentId), qPrintable(ids.join(',')));
        }
        const QList<Turnover> stored = turnoversOf(target, fixture.dir.filePath(QStringLiteral("pruefung.sqlite")));
        QCOMPARE(stored.size(), 5);
        QCOMPARE(stored.at(0).person, QStringLiteral("Müller; Söhne Bürobedarf"));
        QCOMPARE(stored.at(1).cents, qint64(-4500));
        QCOMPARE(stored.at(2).cents, qint64(-4500));
        QCOMPARE(stored.at(2).person, QStringLiteral("Tankstelle Süd"));
        QCOMPARE(stored.at(3).cents, qint64(119000));
        QCOMPARE(stored.at(3).text, QStringLiteral("Rechnung 2018-05 Fotoarbeiten"));
        QCOMPARE(stored.at(4).text, QStringLiteral("Bewirtung 12 €"));
    }
};

QUON_TEST(TestCashBookImportRun)
#include "tst_cashbookimportrun.moc"
