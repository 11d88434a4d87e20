// The advance return in the mode of the VAT returns, taken from a cash-basis
// case kept in a file of its own, from the program's start-up: in the start
// center "Umsatzsteuer-Voranmeldung" and "Neu", on the page of the advance
// returns a return of the first quarter of 2019 added and "Übernahme aus
// den Buchungen" pressed; the user names the file. The books of 2019 hold a
// sale of 1.190,00 € and office supplies of 119,00 € in March and a sale of
// 238,00 € in April: Kz. 81 1.000 €, Kz. 66 19,00 €, Kz. 83 171,00 € (worked
// by hand: 190,00 - 19,00). The open case stays the VAT case. Books of
// another year and a file that is no cash-basis case are refused with a
// message, and the return keeps its lines. The base of Kz. 81 is cut to whole
// euros: a sale of 1.190,50 € gross holds 190,08 € tax (1.190,50 × 19/119 =
// 190,0798...), net 1.000,42 €, so Kz. 81 1.000 € and Kz. 83 171,00 € (19 % of
// 1.000 € = 190,00 € less 19,00 €), not 171,08 €. The file's name is outside
// text: the message shows it exactly as it stands.
#include <mainapp/filing/ustvaabgabe.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/core/datenbase.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/eurcase.h>
#include <tests/mainapp/eurroad.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

} // namespace

class TestUStVAAusDateiRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void returnTakenFromANamedFile_data()
    {
        QTest::addColumn<QString>("file");     // "2019", "2018" or "Einkommensteuer"
        QTest::addColumn<QString>("name");     // of the cash-basis file, without its suffix
        QTest::addColumn<qint64>("sale");      // the sale of March, gross, in cents
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("kz81");
        QTest::addColumn<QString>("kz83");
        QTest::newRow("Bücher 2019") << "2019" << "Laden 2019" << qint64(119000)
                                     << "Es wurden 2 Werte aus den Buchungen für 1. Quartal 2019 der Datei Laden 2019.quoneur "
                                        "übernommen."
                                     << "1000,00"
                                     << "Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): 171,00 €";
        QTest::newRow("Bemessungsgrundlage mit Cent") << "2019" << "Laden 2019" << qint64(119050)
                                     << "Es wurden 2 Werte aus den Buchungen für 1. Quartal 2019 der Datei Laden 2019.quoneur "
                                        "übernommen."
                                     << "1000,00"
                                     << "Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): 171,00 €";
        QTest::newRow("Dateiname mit Makro und Markup")
            << "2019" << "k$TR(speichern)k<b>x" << qint64(119000)
            << "Es wurden 2 Werte aus den Buchungen für 1. Quartal 2019 der Datei k$TR(speichern)k&lt;b&gt;x.quoneur "
               "übernommen."
            << "1000,00"
            << "Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): 171,00 €";
        QTest::newRow("Bücher 2018") << "2018" << "Laden 2018" << qint64(119000)
                                     << "gehört zum Jahr 2018, diese Voranmeldung zum Jahr 2019."
                                     << "" << "Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): 0,00 €";
        QTest::newRow("keine EÜR") << "Einkommensteuer" << "" << qint64(0) << "ist keine Einnahmen-Überschuss-Rechnung."
                                   << "" << "Verbleibende Umsatzsteuer-Vorauszahlung (Kz. 83): 0,00 €";
    }
    void returnTakenFromANamedFile()
    {
        QFETCH(QString, file);
        QFETCH(QString, name);
        QFETCH(qint64, sale);
        QFETCH(QString, message);
        QuonFixture fixture;
        QString path;
        if (file == QLatin1String("Einkommensteuer")) {
            path = fixture.dir.filePath(QStringLiteral("Einkommensteuer 2018.quon"));
            QVERIFY(copySampleCase(path));
        } else {
            const int year = file.toInt();
            path = fixture.dir.filePath(name + QStringLiteral(".quoneur"));
            QVERIFY(EurCase::write(path, year,
                                   {{QDate(year, 3, 4), "8400", sale, "Verkauf"},
                                    {QDate(year, 3, 20), "4930", -11900, "Bürobedarf"},
                                    {QDate(year, 4, 2), "8400", 23800, "Verkauf April"}}));
        }
        const QByteArray bytes = fileBytes(path);

        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("Einnahmen-Überschuss-Rechnung mit dem Kassenbuch wählen"))
            .answerValue(path);
        script.expect(Kind::Message).title(QStringLiteral("Umsatzsteuer-Voranmeldung")).text(message).answer(QStringLiteral("OK"));
        ProgramRun run;
        QStringList rows;
        QString kz83;
        bool stillVat = false;
        run.thenNewCaseOfMode(QStringLiteral("Umsatzsteuer-Voranmeldung"))
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr && KLT::Project::isModiActive(0x20000); },
                      QStringLiteral("neuer Fall"), [&] { EurRoad::addReturn(run, QStringLiteral("1. Quartal")); })
            .then([&] { EurRoad::pressTakeover(run); })
            .then([&] {
                EurRoad::readReturn(rows, kz83);
                Steuer* open = GetSteuerPtr(ProjektIndex::activeIndex());
                stillVat = KLT::Project::isModiActive(0x20000) && open && !open->findDB(QStringLiteral("KONT[M]\\STAMM001"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(stillVat);
        const QString text = rows.join('\n');
        QFETCH(QString, kz81);
        if (kz81.isEmpty()) {
            QVERIFY2(!text.contains(QLatin1String("va10_Kz81 = 1")), qPrintable(text));
        } else {
            QVERIFY2(text.contains(QStringLiteral("va10_Kz81 = ") + kz81), qPrintable(text));
            QVERIFY2(text.contains(QLatin1String("va10_Kz66 = 19,00")), qPrintable(text));
        }
        QTEST(kz83, "kz83");
        // The named file is read, never written.
        QCOMPARE(fileBytes(path), bytes);
    }
};

QUON_TEST(TestUStVAAusDateiRoad)
#include "tst_ustvaausdateiroad.moc"
