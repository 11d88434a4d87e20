/*
 * Checks the imports at two levels: the functions that word messages, count categories and read
 * exchange lines are called directly, and the rest runs through a main window whose dialogs a
 * script answers. A window test builds its fixture, sets the program's mode, queues the expected
 * questions in the order they will come, calls an import entry and lets the script verify them.
 * What was stored is then read back from the case's booking table, cash book or import tree, often
 * together with its changed flag. Mode, options, macro hooks and navigation tree reach beyond one
 * fixture, so a test sets the mode it needs, and hooks or options it changes are put back.
 */
#include <mainapp/cashbook/cashbookactions.h>
#include <mainapp/cashbook/cashbookreview.h>
#include <mainapp/filing/ustvaabgabe.h>
#include <mainapp/imports/formimport.h>
#include <mainapp/imports/importdecisions.h>
#include <mainapp/imports/kximporttreedialog.h>
#include <platform/accounting/kontenplan.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/accounting/ossmeldung.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/quonini.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/imports/eurlines.h>
#include <platform/imports/sks0001.h>
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <platform/services/literaltext.h>
#include <platform/system/log.h>
#include <tests/mainapp/window/windowfixture.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextCodec>

namespace {
// Imported turnovers wait in the review list; the user books them all.
int bookAllReviewed(QDialog* d)
{
    // The cast gives null for a dialog of another class, which is then rejected without booking.
    // Acceptance also needs at least one turnover booked, so an empty review list does not pass as
    // success.
    auto* review = qobject_cast<CashBookReview*>(d);
    return review && review->alleVerbuchen() > 0 ? int(QDialog::Accepted) : int(QDialog::Rejected);
}
} // namespace


namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

// The import dispatcher of the main window and the bank-booking import by
// mode: refusals, the personal-data request, imports not in this version,
// bad files reported with nothing stored, the messages by the counts, and
// the import tree where the mode keeps no booking table.
class TestImportDecisions : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs a slot once for each row that the slot of the same name with _data adds. The
    // two are tied by name alone, so renaming one without the other would leave the test without
    // its rows.
    void resultMessages_data();
    void resultMessages();
    void categoriesCounted_data();
    void categoriesCounted();
    void cashBookMessages_data();
    void cashBookMessages();
    void xmlSuffix_data();
    void xmlSuffix();
    void formEntryRefusesEveryId_data();
    void formEntryRefusesEveryId();
    void personalData_data();
    void personalData();
    void everyIdRunsItsRoad_data();
    void everyIdRunsItsRoad();
    void badFileStoresNothing_data();
    void badFileStoresNothing();
    void cancelledFileChoiceChangesNothing();
    void otherModesFillTheImportTree();
    void cashBookTakesTheTurnoversOnce();
    void statementsIntoCashBookAndTree();
    void eurLinesFromOneCaseIntoAnother();
    void eurLinesKeepEverything_data();
    void eurLinesKeepEverything();
    void cashBookRoundTripKeepsTheFigures_data();
    void cashBookRoundTripKeepsTheFigures();
    void cashBookFailureStoresNothing();
    void xmlSaveAndImport();
    void eurImportFromItsDialog_data();
    void eurImportFromItsDialog();
    void partialEurImportUpdatesTheStatement();
    void onlineBankingOffersTheSetUp_data();
    void onlineBankingOffersTheSetUp();
    void incomeTaxCaseIntoThePlanning_data();
    void incomeTaxCaseIntoThePlanning();
};

namespace {

// The birth date decides in these tests whether the import sees the personal data as given. For
// false an empty value is written into the field, so the state is set explicitly and does not
// depend on what the fixture's case holds.
void setBirthDate(Steuer* steuer, bool valid)
{
    DatenBase* person = steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
    person->getVar(QStringLiteral("aa1_Geburtsdatum"), QString(), true)
        ->setValue(valid ? DatenTyp(QDate(1980, 5, 17)) : DatenTyp());
}

// Hands the path back so that a call can stand where a file name is needed. The file is closed
// when the function returns, so the import reads the complete bytes.
QString writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

const QByteArray goodCsv = "Buchungstag;Empf\xC3\xA4nger;Verwendungszweck;Betrag\n"
                           "02.05.2018;Kiosk;Zeitung;-2,50\n03.05.2018;Oma;Geschenk;50,00\n";

} // namespace

// The message after an import tells its counts: read, new, there already,
// and of the new ones categorised, not relevant and left open.
void TestImportDecisions::resultMessages_data()
{
    QTest::addColumn<QList<int>>("counts"); // read, added, known, completed, categorised, not relevant, open
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("fragments");

    // The counts fit together: 290 new and 12 known make the 302 read, and 150 categorised, 100
    // not relevant and 40 open make the 290 new. The fragments include the table markup, so a
    // figure has to stand beside its own label.
    QTest::newRow("some new, some known")
        << QList<int>{302, 290, 12, 0, 150, 100, 40} << 0 << "Buchungen übernommen"
        << QStringList{"Gelesen:</td><td align=\"right\">302", "Neu übernommen:</td><td align=\"right\">290",
                       "Bereits vorhanden:</td><td align=\"right\">12", "zugeordnet:</td><td align=\"right\">150",
                       "nicht relevant:</td><td align=\"right\">100", "kategorisiert):</td><td align=\"right\">40",
                       "Passende Buchungen übernehmen", "offenen Buchungen"};
    // Nothing is new, yet two known bookings gained details. That still counts as taken over, in
    // contrast to the next row, where the same five bookings were left untouched.
    QTest::newRow("only completed") << QList<int>{5, 0, 5, 2, 0, 0, 0} << 0 << "Buchungen übernommen"
                                    << QStringList{"davon ergänzt:</td><td align=\"right\">2"};
    QTest::newRow("all known already") << QList<int>{5, 0, 5, 0, 0, 0, 0} << 9 << "Keine neuen Buchungen"
                                       << QStringList{"Alle 5 Buchungen"};
    // Shares code 9 with the row before. The number read decides between the wording for known
    // bookings and that for an empty list.
    QTest::newRow("empty list") << QList<int>{0, 0, 0, 0, 0, 0, 0} << 9 << "Keine neuen Buchungen"
                                << QStringList{"enthält keine Buchungen"};
    QTest::newRow("table refused") << QList<int>{3, 0, 0, 0, 0, 0, 0} << 3 << "Import fehlgeschlagen"
                                   << QStringList{"nichts übernommen"};
}

void TestImportDecisions::resultMessages()
{
    QFETCH(QList<int>, counts);
    QFETCH(int, error);
    QFETCH(QString, title);
    QFETCH(QStringList, fragments);
    // The list's positions follow the order named at the counts column. A new counter has to be
    // added at the same place in the rows and here.
    ImportDecisions::ImportCounts c;
    c.read = counts[0];
    c.added = counts[1];
    c.known = counts[2];
    c.completed = counts[3];
    c.categorised = counts[4];
    c.notRelevant = counts[5];
    c.open = counts[6];
    const ImportDecisions::Message m = ImportDecisions::boxItemResult(c, KLT::ImportBoxItemError(error));
    QCOMPARE(m.title, title);
    for (const QString& f : fragments)
        QVERIFY2(m.text.contains(f), qPrintable(m.text));
    QVERIFY(!m.text.contains(QStringLiteral("blauen Schalter")));
    // Code 9, with nothing new, is an ordinary outcome and must not be flagged as an error. Among
    // the rows just code 3 is one.
    QCOMPARE(m.isError, error == 3);
}

// Only a tax category counts a booking as judged.
void TestImportDecisions::categoriesCounted_data()
{
    QTest::addColumn<QString>("category");
    QTest::addColumn<int>("categorised");
    QTest::addColumn<int>("notRelevant");
    QTest::addColumn<int>("open");
    // Each row raises exactly one of the three counters. A filled category is not enough: "Miete"
    // is no category id and is left open just like an empty one.
    QTest::newRow("tax category") << "2010256" << 1 << 0 << 0;
    QTest::newRow("not relevant") << KLT::BoxItem::TaxCategory_SteuerlicheNichtRelevant << 0 << 1 << 0;
    QTest::newRow("none found") << KLT::BoxItem::TaxCategory_Unkategorisiert << 0 << 0 << 1;
    QTest::newRow("empty") << "" << 0 << 0 << 1;
    QTest::newRow("no category id") << "Miete" << 0 << 0 << 1;
}

void TestImportDecisions::categoriesCounted()
{
    QFETCH(QString, category);
    ImportDecisions::ImportCounts c;
    c.countCategory(category);
    // QTEST compares with the data column named in its second argument, so no QFETCH is needed for
    // the three counters.
    QTEST(c.categorised, "categorised");
    QTEST(c.notRelevant, "notRelevant");
    QTEST(c.open, "open");
}

void TestImportDecisions::cashBookMessages_data()
{
    QTest::addColumn<int>("read");
    QTest::addColumn<int>("added");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::newRow("all new") << 5 << 5 << "" << "Umsätze übernommen" << "5 Umsätze wurden in das Kassenbuch übernommen.";
    // The number already known is the difference of the two counts: 2 read and 1 added leave 1.
    // Both halves of the text must then use the singular, while 7 read and 4 added give the plural
    // with 3.
    QTest::newRow("one new, one known")
        << 2 << 1 << "" << "Umsätze übernommen"
        << "Ein Umsatz wurde in das Kassenbuch übernommen. Ein Umsatz der Datei war bereits im Kassenbuch.";
    QTest::newRow("some known") << 7 << 4 << "" << "Umsätze übernommen"
                                << "4 Umsätze wurden in das Kassenbuch übernommen. 3 Umsätze der Datei waren "
                                   "bereits im Kassenbuch.";
    QTest::newRow("all known") << 5 << 0 << "" << "Keine neuen Umsätze"
                               << "Alle 5 Umsätze der Datei sind bereits im Kassenbuch. Es wurde nichts übernommen.";
    QTest::newRow("nothing read") << 0 << 0 << "" << "Keine neuen Umsätze"
                                  << "Die Datei enthält keine Umsätze. Es wurde nichts übernommen.";
    // The reason is passed without a full stop and must end with one in the message. It stands on
    // a line of its own after the general sentence.
    QTest::newRow("cash book failed")
        << 5 << 0 << "Das Kassenbuch des Falls ist beschädigt" << "Import fehlgeschlagen"
        << "Die Umsätze konnten nicht in das Kassenbuch übernommen werden. Es wurde nichts übernommen.\n"
           "Das Kassenbuch des Falls ist beschädigt.";
}

void TestImportDecisions::cashBookMessages()
{
    QFETCH(int, read);
    QFETCH(int, added);
    QFETCH(QString, error);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // Title and text are compared in full and not by fragments, so a change in the wording has to
    // be repeated in the rows above.
    const ImportDecisions::Message m = ImportDecisions::cashBookResult(read, added, error);
    QCOMPARE(m.title, title);
    QCOMPARE(m.text, text);
    QCOMPARE(m.isError, !error.isEmpty());
}

void TestImportDecisions::xmlSuffix_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("without") << "/t/buchungen" << "/t/buchungen.xml";
    QTest::newRow("with") << "/t/buchungen.xml" << "/t/buchungen.xml";
    // The comparison distinguishes upper and lower case, so .XML does not count as the suffix.
    QTest::newRow("upper case gets one more") << "/t/B.XML" << "/t/B.XML.xml";
    // A lower-case .xml inside the name is enough for it to stay as it is, although it does not
    // end that way.
    QTest::newRow("inside the name") << "/t/a.xml.bak" << "/t/a.xml.bak";
}

void TestImportDecisions::xmlSuffix()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ImportDecisions::withXmlSuffix(in), out);
}

void TestImportDecisions::formEntryRefusesEveryId_data()
{
    // A bank import, an id without any import and a form import must get the same refusal. The
    // check for form entry therefore has to come before the id is looked up.
    QTest::addColumn<int>("id");
    QTest::newRow("CSV") << 1355;
    QTest::newRow("outside the table") << 4242;
    QTest::newRow("other product") << 34;
}

void TestImportDecisions::formEntryRefusesEveryId()
{
    QFETCH(int, id);
    WindowFixture f;
    KLT::Project::setCurrentModi(1);
    // The option is switched on without being persisted, but it is shared by the whole program and
    // not tied to this window.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(true), QStringLiteral("Formularerfassung"));
    Interaction::ScriptGuard script;
    script.expect(Kind::Message).title(QStringLiteral("Hinweis"))
        .text(QStringLiteral("Für den Import müssen Sie die Formularerfassung beenden."));
    f.window->importFromOtherPrograms(id);
    QVERIFY(script.verify());
    // Switched off again, since the tests that follow would have their imports refused with the
    // same message.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(false), QStringLiteral("Formularerfassung"));
}

void TestImportDecisions::personalData_data()
{
    // The birth date is missing in these rows. They show that the request depends on both the mode
    // and the import id: in mode 1 the ids 1361, 1368 and 1355 ask for the data, while 1360 and
    // 1370 go straight to their own first step.
    QTest::addColumn<quint32>("mode");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");

    const QString ask = QStringLiteral("persönlichen Angaben erforderlich");
    QTest::newRow("income tax, Tormalin asks") << quint32(1) << 1361 << Kind::Message << ask;
    // The statement import starts with its file choice, the online banking with the login.
    QTest::newRow("income tax, Vensora runs") << quint32(1) << 1360 << Kind::FileOpen << "Vensora-Import";
    QTest::newRow("income tax, online banking runs") << quint32(1) << 1370 << Kind::Dialog << "Anmeldung";
    QTest::newRow("income tax, Quicken asks") << quint32(1) << 1368 << Kind::Message << ask;
    QTest::newRow("income tax, CSV asks") << quint32(1) << 1355 << Kind::Message << ask;
    QTest::newRow("wage-tax reduction, CSV asks") << quint32(2) << 1355 << Kind::Message << ask;
    // The office product's import starts with its introduction.
    QTest::newRow("VAT return: no question") << quint32(0x80) << 34 << QStringLiteral("intro") << "Import aus QUON Dorvak";
}

void TestImportDecisions::personalData()
{
    QFETCH(quint32, mode);
    QFETCH(int, id);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    // The request's message is recognised by its text, an introduction by its title. The kind
    // "intro" is a marker of this test and not one the script knows, so it is translated into a
    // message answered with Abbrechen.
    WindowFixture f;
    KLT::Project::setCurrentModi(mode);
    setBirthDate(f.steuer(), false);
    Interaction::ScriptGuard script;
    if (kind == Kind::Message)
        script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(message);
    else if (kind == QLatin1String("intro"))
        script.expect(Kind::Message).title(message).answer(QStringLiteral("Abbrechen"));
    else
        script.expect(kind).title(message).cancel();
    // The log is emptied so that the search below finds entries of this import alone. The line
    // about the dialog is awaited for up to ten seconds, as it may be written after the import
    // call has returned.
    KltPlatformApi::LogCapture::clear();
    f.window->importFromOtherPrograms(id);
    // After the request the personal data's dialog is opened (this window has
    // no view factory, which the log says).
    if (message.contains(QStringLiteral("persönlichen Angaben")))
        QTRY_VERIFY_WITH_TIMEOUT(
            !KltPlatformApi::LogCapture::texts().filter(QStringLiteral("openDialog(AA[M]\\AA0001)")).isEmpty(), 10000);
    QVERIFY(script.verify());
}

void TestImportDecisions::everyIdRunsItsRoad_data()
{
    // The first question each import id asks in the income-tax mode with
    // the personal data there (cancelled); empty kind: none at all.
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("25 BankX") << 25 << Kind::FileOpen << "CSV-Datei";
    QTest::newRow("1355 CSV") << 1355 << Kind::FileOpen << "CSV-Datei";
    QTest::newRow("1356 Starmoney") << 1356 << Kind::FileOpen << "CSV-Datei";
    QTest::newRow("1359 Fernwo") << 1359 << Kind::FileOpen << "Fernwo-Import";
    QTest::newRow("1360 Vensora") << 1360 << Kind::FileOpen << "Vensora-Import";
    QTest::newRow("1361 Tormalin") << 1361 << Kind::FileOpen << "Tormalin-Import";
    QTest::newRow("1368 Quicken") << 1368 << Kind::FileOpen << "Quicken-Import";
    QTest::newRow("1370 online banking") << 1370 << Kind::Dialog << "Anmeldung";
    // This import accepts several files at once and so asks with another kind of dialog than the
    // single-file imports around it.
    QTest::newRow("1344 booking XML files") << 1344 << Kind::FileOpenMany << "eine oder mehrere Dateien";
    QTest::newRow("1367 save the tree, none yet") << 1367 << Kind::Message << "noch keinen Import";
    // An empty kind queues no expectation at all. The row passes when the id returns without
    // putting a question to the user.
    QTest::newRow("1369 assignment, no tree") << 1369 << QString() << QString();
    QTest::newRow("29 receipt collector, empty") << 29 << QString() << QString();
    QTest::newRow("outside the table") << 4242 << QString() << QString();
    QTest::newRow("35 income-surplus lines") << 35 << Kind::FileOpen << "Einnahmen-Überschuss-Rechnung";
    QTest::newRow("62 income-surplus lines") << 62 << Kind::FileOpen << "Einnahmen-Überschuss-Rechnung";
    // Without its page open this id has nothing to work on and must stay silent. The test of the
    // income-surplus dialog covers the case where it does ask.
    QTest::newRow("44 without its dialog") << 44 << QString() << QString();
    QTest::newRow("36 logbook file") << 36 << Kind::FileOpen << "Fahrtenbuch-Datei";
    QTest::newRow("63 logbook file") << 63 << Kind::FileOpen << "Fahrtenbuch-Datei";
    QTest::newRow("50 ELSTER XML file") << 50 << Kind::FileOpen << "ELSTER-Datenexport";
    QTest::newRow("51 ELSTER XML, clipboard empty") << 51 << Kind::Message << "keine ELSTER-Daten";
    QTest::newRow("42 income-tax case into the planning") << 42 << Kind::FileOpen << "Datei für den Import";
    // The form imports of other products and add-on modules introduce themselves.
    QTest::newRow("34 office product") << 34 << QStringLiteral("intro") << "Import aus QUON Dorvak";
    QTest::newRow("45 office product") << 45 << QStringLiteral("intro") << "Import aus orgaMAX Business Software";
    QTest::newRow("37 landlord product") << 37 << QStringLiteral("intro") << "Import aus QUON Vermieter";
    QTest::newRow("40 mini-jobs") << 40 << QStringLiteral("intro") << "Minijobs im Privathaushalt";
    QTest::newRow("41 co-payments") << 41 << QStringLiteral("intro") << "Zuzahlungsbefreiung Krankenkasse";
    QTest::newRow("1363 bank bookings") << 1363 << Kind::FileOpen << "Bankbuchungen-Import";
}

void TestImportDecisions::everyIdRunsItsRoad()
{
    QFETCH(int, id);
    QFETCH(QString, kind);
    QFETCH(QString, fragment);
    // The personal data is filled in first, since the request for it would otherwise come before
    // the import's own first question. Each road is then left at that question, by cancelling or
    // by closing the message, so no files are needed.
    WindowFixture f;
    KLT::Project::setCurrentModi(1);
    setBirthDate(f.steuer(), true);
    Interaction::ScriptGuard script;
    if (kind == Kind::Message)
        script.expect(kind).text(fragment).answer(QStringLiteral("OK"));
    else if (kind == QLatin1String("intro"))
        script.expect(Kind::Message).title(fragment).answer(QStringLiteral("Abbrechen"));
    else if (!kind.isEmpty())
        script.expect(kind).title(fragment).cancel();
    f.window->importFromOtherPrograms(id);
    QVERIFY(script.verify());
}

void TestImportDecisions::badFileStoresNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("fragment");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bad amount in the last row")
        << goodCsv + "04.05.2018;Bank;Zins;1,2,3\n" << "Zeile 4, Spalte &quot;Betrag&quot;" << "bank.csv" << "bank.csv";
    // The byte 0x81 cannot stand alone in UTF-8 and has no character assigned in Windows-1252, so
    // neither reading of the file succeeds.
    QTest::newRow("wrong encoding") << QByteArray("Buchungstag;Betrag\n02.05.2018;\x81\n")
                                    << "weder UTF-8 noch Windows-1252" << "bank.csv" << "bank.csv";
    // A header without rows is readable but is reported as well, instead of passing as an import
    // of nothing.
    QTest::newRow("only a header") << QByteArray("Buchungstag;Betrag\n") << "enthält keine Buchungen" << "bank.csv"
                                   << "bank.csv";
    // The file's name is outside text: told exactly as it stands.
    QTest::newRow("name with macros and markup")
        << goodCsv + "04.05.2018;Bank;Zins;1,2,3\n" << "Zeile 4" << "m$TR(speichern)m y$Y(A) <b>x.csv"
        << "m$TR(speichern)m y$Y(A) &lt;b&gt;x.csv";
}

void TestImportDecisions::badFileStoresNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, fragment);
    QFETCH(QString, name);
    QFETCH(QString, shown);
    WindowFixture f;
    KLT::Project::setCurrentModi(1);
    setBirthDate(f.steuer(), true);
    // Cleared after the birth date is written, so the flag checked at the end speaks of the import
    // alone.
    f.steuer()->ClearSichernNoetig();
    const QString csv = writeFile(f.dir.filePath(name), bytes);
    // With the real macro functions in place, a message text goes through replacement. A file name
    // containing $TR(...) would be altered there unless it was protected first, which is what the
    // last row tests.
    KltServices::setMacroReplacer([](const QString& t) { return kx_replaceMacroText(t, nullptr, nullptr); });
    KltServices::setMacroLiteral([](const QString& t) { return kx_macroLiteral(t); });
    KltPlatformApi::LogCapture::clear();
    Interaction::ScriptGuard script;
    script.expect(Kind::FileOpen).answerValue(csv);
    script.expect(Kind::Message).title(QStringLiteral("CSV-Import")).text(fragment);
    QCOMPARE(f.window->runImportWizzard(1355), 0);
    // The hooks are global, so they are taken out before the remaining checks, any of which can
    // leave the function on failure.
    KltServices::setMacroReplacer(nullptr);
    KltServices::setMacroLiteral(nullptr);
    QVERIFY(script.verify());
    // Entry 0 is the file choice and entry 1 the error message. The name must appear between the
    // quotation marks as given, with angle brackets turned into entities so that they are shown
    // and not taken as markup.
    const QString text = script.asked().value(1).text;
    QVERIFY2(text.startsWith(QStringLiteral("Die Datei \"") + shown + QLatin1Char('"')), qPrintable(text));
    QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
    // Neither a booking nor the changed flag may remain, even where valid rows came before the bad
    // one.
    QCOMPARE(Sks0001_(f.steuer()).count(), 0);
    QVERIFY(!f.steuer()->SichernNoetig());
}

void TestImportDecisions::cancelledFileChoiceChangesNothing()
{
    WindowFixture f;
    KLT::Project::setCurrentModi(1);
    // Cancelling is the single interaction queued. No message is expected afterwards, since the
    // user knows that he cancelled.
    Interaction::ScriptGuard script;
    script.expect(Kind::FileOpen).cancel();
    QCOMPARE(f.window->runImportWizzard(1355), 0);
    QVERIFY(script.verify());
    // No save was asked for (the script fails on an unexpected save dialog) and nothing stored.
    QCOMPARE(Sks0001_(f.steuer()).count(), 0);
}

void TestImportDecisions::otherModesFillTheImportTree()
{
    WindowFixture f;
    KLT::Project::setCurrentModi(0x8); // assessment declaration: no booking table
    // Set to zero so that the hint for the first use is due. Showing it must raise the value to 1,
    // which is checked further down; with 1 stored already the hint would stay away.
    QuonIni().writeInt(QStringLiteral("Times.ZuordnungsDialog"), 0);
    const QString csv = writeFile(f.dir.filePath(QStringLiteral("bank.csv")), goodCsv);
    QVERIFY(!f.window->existImportBuchungen());
    Interaction::ScriptGuard script;
    script.expect(Kind::FileOpen).answerValue(csv);
    script.expect(Kind::FileSave).cancel(); // the save after the import: the case has no file yet
    script.expect(Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("zum ersten Mal"));
    // The result is the number of bookings read, here the two rows of the file.
    QCOMPARE(f.window->runImportWizzard(1355), 2);
    QVERIFY(script.verify());
    QVERIFY(f.window->existImportBuchungen());
    QCOMPARE(f.window->getImportTree(false)->records(QStringLiteral("CSV-Import")).size(), 2);
    QCOMPARE(QuonIni().getInt(QStringLiteral("Times.ZuordnungsDialog")), 1);
    auto* dialog = f.window->findChild<kxImportTreeDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Zuordnung der Buchungen"));

    // Shown again: no hint, the same dialog.
    {
        Interaction::ScriptGuard quiet;
        // The existing dialog is brought up again rather than a second one created, which the
        // count of child dialogs confirms.
        QCOMPARE(f.window->showImportTreeDialog(1369), 1);
        QCOMPARE(f.window->findChildren<kxImportTreeDialog*>().size(), 1);
    }

    // The same file imported again in the session: each booking listed once,
    // in the tree and in its dialog; as it stored nothing, no save is asked
    // for (the script fails on an unexpected save dialog) and no copy kept.
    Interaction::ScriptGuard again;
    again.expect(Kind::FileOpen).answerValue(csv);
    // Still 2, because the result counts what was read and not what was new. The tree's own counts
    // below show that nothing was added.
    QCOMPARE(f.window->runImportWizzard(1355), 2);
    QVERIFY(again.verify());
    QCOMPARE(f.window->getImportTree(false)->records(QStringLiteral("CSV-Import")).size(), 2);
    QCOMPARE(f.window->getImportTree(false)->count(), 2);
}

// Income-surplus accounting: the file's rows become turnovers of the case's
// cash book, told by their counts; the case is marked changed but neither
// saved nor backed up; the same file again adds none.
void TestImportDecisions::cashBookTakesTheTurnoversOnce()
{
    WindowFixture f;
    KLT::Project::setCurrentModi(0x200);
    f.steuer()->ClearSichernNoetig();
    const QString csv = writeFile(f.dir.filePath(QStringLiteral("bank.csv")), goodCsv);
    // One script covers both runs. After the first import come the review list and the booking
    // message. The second brings no turnover to review, so just the file choice and the message
    // are queued for it.
    Interaction::ScriptGuard script;
    script.expect(Kind::FileOpen).answerValue(csv);
    script.expect(Kind::Message).title(QStringLiteral("Umsätze übernommen"))
        .text(QStringLiteral("2 Umsätze wurden in das Kassenbuch übernommen."));
    script.expect(Kind::Dialog).title(QStringLiteral("Importierte Umsätze prüfen und verbuchen")).onDialog(bookAllReviewed);
    script.expect(Kind::Message).title(QStringLiteral("Umsätze verbuchen")).answer(QStringLiteral("OK"));
    script.expect(Kind::FileOpen).answerValue(csv);
    script.expect(Kind::Message).title(QStringLiteral("Keine neuen Umsätze")).text(QStringLiteral("Alle 2 Umsätze"));
    QCOMPARE(f.window->runImportWizzard(1355), 2);
    // Checked between the two runs, so the changed flag can come from the first import alone.
    QVERIFY(f.steuer()->SichernNoetig());
    QCOMPARE(f.window->runImportWizzard(1355), 2);
    QVERIFY(script.verify());
    // The rows keep the file's order: Kiosk first with key 1, then 50,00 as 5000 cents. Import
    // type 2 marks the CSV source, as against 3 and 7 for the sources of the next test.
    const QList<STBStruct> rows = GetKontoGlobal(ProjektIndex::activeIndex())->umsaetze();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).key, 1ul);
    QCOMPARE(rows.at(0).gegenpartei, QStringLiteral("Kiosk"));
    QCOMPARE(rows.at(1).betrag.cents(), qint64(5000));
    QCOMPARE(rows.at(1).importart, 2);
    QVERIFY(f.window->getFName().isEmpty());  // no save was asked for
    // The booking table and the import tree must both stay empty, since in this mode the cash book
    // is the one place the turnovers go to.
    QCOMPARE(Sks0001_(f.steuer()).count(), 0);
    QVERIFY(!f.window->existImportBuchungen());
}

// Statement files by mode: an MT940 file of the finance-product source
// becomes turnovers of the cash book (type 3) and notes its bank
// connection's import state; a QIF file of the Quicken source goes into the
// cash book with type 7; in a mode without booking table or cash book a
// camt.053 statement goes into the import tree under its source's name.
void TestImportDecisions::statementsIntoCashBookAndTree()
{
    const QString fixtures = QuonTest::sourceDir() + QStringLiteral("/tests/platform/imports/fixtures/");
    {
        WindowFixture f;
        KLT::Project::setCurrentModi(0x200);
        // Both imports use the same case, so the second file's turnovers are added behind the
        // first's. The review list comes after each import and is booked in full each time.
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("Fernwo-Import")).answerValue(fixtures + QStringLiteral("umsaetze.mt940.sta"));
        script.expect(Kind::Message).title(QStringLiteral("Umsätze übernommen")).text(QStringLiteral("2 Umsätze"));
        script.expect(Kind::Dialog).title(QStringLiteral("Importierte Umsätze prüfen und verbuchen")).onDialog(bookAllReviewed);
        script.expect(Kind::Message).title(QStringLiteral("Umsätze verbuchen")).answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(fixtures + QStringLiteral("buchungen.qif"));
        script.expect(Kind::Message).title(QStringLiteral("Umsätze übernommen")).text(QStringLiteral("5 Umsätze"));
        script.expect(Kind::Dialog).title(QStringLiteral("Importierte Umsätze prüfen und verbuchen")).onDialog(bookAllReviewed);
        script.expect(Kind::Message).title(QStringLiteral("Umsätze verbuchen")).answer(QStringLiteral("OK"));
        QCOMPARE(f.window->runImportWizzard(1359), 2);
        QCOMPARE(f.window->runImportWizzard(1368), 5);
        QVERIFY(script.verify());
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        const QList<STBStruct> rows = book->umsaetze();
        // Two turnovers from the first file and five from the second. Index 2 is therefore the
        // first one of the Quicken source, which is where the import type changes from 3 to 7.
        QCOMPARE(rows.size(), 7);
        // MT940's bank code and account number arrive as the account's IBAN, as camt names it.
        QCOMPARE(rows.at(0).konto, QStringLiteral("DE89370400440532013000"));
        QCOMPARE(rows.at(0).importart, 3);
        QCOMPARE(rows.at(1).betrag.cents(), qint64(250000));
        QCOMPARE(rows.at(2).importart, 7);
        QCOMPARE(rows.at(2).kategorie, QStringLiteral("Arbeitsmittel:Fachliteratur"));
        // The two variables are filled by the call. The stored state holds the day 28 March 2025
        // and 2.487,50 euros, under the same account name that the turnovers carry.
        QDate day;
        EuroType sum;
        QVERIFY(book->importBankverbindung(QStringLiteral("DE89370400440532013000"), day, sum));
        QCOMPARE(day, QDate(2025, 3, 28));
        QCOMPARE(sum.cents(), qint64(248750));
        QCOMPARE(f.window->property("BankverbindungID4FernwoImport").toString(), QStringLiteral("0"));
    }
    {
        WindowFixture f;
        KLT::Project::setCurrentModi(0x8);
        // With the hint already counted as shown, the script expects no message about the first
        // use after this import.
        QuonIni().writeInt(QStringLiteral("Times.ZuordnungsDialog"), 1);
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("Tormalin-Import"))
            .answerValue(fixtures + QStringLiteral("kontoauszug.camt053.xml"));
        script.expect(Kind::FileSave).cancel(); // the save after the import: the case has no file yet
        // Three bookings are read, and the tree keeps them under the title of the import they came
        // through.
        QCOMPARE(f.window->runImportWizzard(1361), 3);
        QVERIFY(script.verify());
        QCOMPARE(f.window->getImportTree(false)->records(QStringLiteral("Tormalin-Import")).size(), 3);
    }
}

// The exchange file of income-surplus lines: the export of one case's
// cash-book bookings imports into another case once; a file with a bad row
// takes nothing and names the line.
void TestImportDecisions::eurLinesFromOneCaseIntoAnother()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("buchungen.csv"));
    {
        // The first window lives in this block alone. Once it is gone, the active case is the one
        // of the second window, so the two cash books cannot be mixed up.
        WindowFixture f;
        KLT::Project::setCurrentModi(0x200);
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        // Year and chart of accounts are set before the first booking: the book takes bookings of
        // its own year, and the tax figures need the chart for the accounts' rates.
        book->setSteuerjahr(2018);
        book->setKontenplanName(QStringLiteral("SKR03"));
        // A book at 7 % booked on office supplies (whose own key is 19 %), with its receipt.
        KontoBuchung b;
        b.datum = QDate(2018, 5, 2);
        b.betrag = EuroType::fromCents(-10700);
        b.konto = QStringLiteral("4930");
        b.gegenkonto = QStringLiteral("1200");
        // Semicolon and quotation marks are the characters that separate and enclose columns in
        // the exchange file, so this text breaks the line unless it is written and read with
        // proper quoting. The receipt contains a semicolon for the same reason.
        b.text = QStringLiteral("Fachbuch; \"Müller\"");
        b.steuerschluessel = 4;
        b.beleg = QStringLiteral("Beleg 17; Quittung");
        QVERIFY(book->addBuchung(b) > 0);
        // The same object is reused, so the contra account 1200 carries over. The key has to be
        // set back to 0, which leaves the tax to the account's own key; the 4 of the book before
        // would otherwise remain.
        b.datum = QDate(2018, 5, 30);
        b.betrag = EuroType::fromCents(119000);
        b.konto = QStringLiteral("8400");
        b.text = QStringLiteral("Rechnung 2018-05");
        b.steuerschluessel = 0;
        b.beleg = QStringLiteral("RE 2018-05");
        QVERIFY(book->addBuchung(b) > 0);
        // By hand: 107,00 at 7 % holds 7,00 input tax; 1.190,00 at 19 % is 1.000,00 net.
        const QMap<int, EuroType> ust = book->ustSummen(QDate(2018, 4, 1), QDate(2018, 6, 30));
        QVERIFY2(book->lastError().isEmpty(), qPrintable(book->lastError()));
        QCOMPARE(ust.value(66).cents(), qint64(700));
        QCOMPARE(ust.value(81).cents(), qint64(100000));
        Interaction::ScriptGuard script;
        // Answered without a suffix. The file looked for afterwards ends in .csv, so the export
        // has to add it.
        script.expect(Kind::FileSave).answerValue(dir.filePath(QStringLiteral("buchungen")));
        script.expect(Kind::Message).text(QStringLiteral("2 Buchungen wurden"));
        f.window->exportBuchungenToCSV(0);
        QVERIFY(script.verify());
    }
    QVERIFY(QFileInfo::exists(file));
    WindowFixture g;
    KLT::Project::setCurrentModi(0x200);
    // The new case starts with its own settings, so year and chart are set again to match the
    // exported bookings.
    GetKontoGlobal(ProjektIndex::activeIndex())->setSteuerjahr(2018);
    GetKontoGlobal(ProjektIndex::activeIndex())->setKontenplanName(QStringLiteral("SKR03"));
    Interaction::ScriptGuard script;
    // Two rounds are queued because ids 35 and 62 lead to the same import. The second must
    // recognise both bookings although it is reached by the other id.
    script.expect(Kind::FileOpen).answerValue(file);
    script.expect(Kind::Message).text(QStringLiteral("2 Buchungen wurden in das Kassenbuch übernommen."));
    script.expect(Kind::FileOpen).answerValue(file);
    script.expect(Kind::Message).text(QStringLiteral("Alle 2 Buchungen der Datei sind bereits im Kassenbuch"));
    g.window->importFromOtherPrograms(35);
    g.window->importFromOtherPrograms(62);
    const QString bad = writeFile(dir.filePath(QStringLiteral("kaputt.csv")),
                                  "Datum;Konto;Gegenkonto;Betrag;Text\n02.05.2018;4930;1200;-1,00;A\n"
                                  "03.05.2018;Büro;1200;-1,00;B\n");
    script.expect(Kind::FileOpen).answerValue(bad);
    script.expect(Kind::Message).text(QStringLiteral("Zeile 3: Konto und Gegenkonto"));
    g.window->importFromOtherPrograms(35);
    QVERIFY(script.verify());
    // Compared with the values entered in the first case, not with the file, so an error made
    // alike in writing and reading would show.
    const QList<KontoBuchung> stored = GetKontoGlobal(ProjektIndex::activeIndex())->buchungen();
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).text, QStringLiteral("Fachbuch; \"Müller\""));
    QCOMPARE(stored.at(0).betrag.cents(), qint64(-10700));
    QCOMPARE(stored.at(0).steuerschluessel, 4);
    QCOMPARE(stored.at(0).beleg, QStringLiteral("Beleg 17; Quittung"));
    QCOMPARE(stored.at(1).konto, QStringLiteral("8400"));
    QCOMPARE(stored.at(1).beleg, QStringLiteral("RE 2018-05"));
    // The book read back keeps its 7 % and its input tax.
    const QMap<int, EuroType> ust = GetKontoGlobal(ProjektIndex::activeIndex())->ustSummen(QDate(2018, 4, 1), QDate(2018, 6, 30));
    QCOMPARE(ust.value(66).cents(), qint64(700));
    QCOMPARE(ust.value(81).cents(), qint64(100000));
}

// A quarter's cash book written out and read into another case, by either
// road (Datei > Exportieren/Importieren and the cash book's own commands):
// every column of every booking comes back, and with it the figures of the
// advance return and of the one-stop-shop declaration, worked by hand.
void TestImportDecisions::cashBookRoundTripKeepsTheFigures_data()
{
    // Both roads write and read the same kind of file, but they word their messages differently.
    // The flag therefore chooses the command as well as the expected text.
    QTest::addColumn<bool>("cashBookCommands");
    QTest::newRow("Datei-Menü") << false;
    QTest::newRow("Kassenbuch") << true;
}

void TestImportDecisions::cashBookRoundTripKeepsTheFigures()
{
    QFETCH(bool, cashBookCommands);
    // Second quarter 2018, SKR03 (hand figures):
    //   8400 +1.190,00 own key USt 19 %     -> Kz 81 base 1.000,00
    //   8300   +214,00 own key USt 7 %      -> Kz 86 base   200,00
    //   4930   -107,00 key 4 (VSt 7 %)      -> input tax      7,00
    //   4930    -59,50 own key VSt 19 %     -> input tax      9,50
    //   1576    -19,00 input tax account    -> input tax     19,00
    //   8125   +500,00 EU delivery          -> Kz 41          500,00
    //   8320   +120,00 one-stop shop AT 20 %-> not in the return; OSS AT base 100,00, tax 20,00
    // Kz 66 = 7,00 + 9,50 + 19,00 = 35,50.
    struct Row {
        // One booking as it is entered and as it must come back. The amount is gross, in cents and
        // signed, with income positive and expenses negative. A key of 0 leaves the tax to the
        // account's own key.
        QDate day;
        const char* konto;
        qint64 cents;
        int key;
        const char* text;
        const char* beleg;
        const char* land;
        // The rate is kept in hundredths of a percent: 2000 is 20 %, which splits the gross 120,00
        // of the Vienna booking into 100,00 and 20,00. It goes together with the country, so the
        // other rows leave both empty.
        int satz;
    };
    const QList<Row> rows = {
        {QDate(2018, 4, 3), "8400", 119000, 0, "Rechnung 2018-041; \"Albers\"", "RE 2018-041", "", 0},
        {QDate(2018, 4, 9), "8300", 21400, 0, "Radkarten", "RE 2018-042", "", 0},
        {QDate(2018, 5, 2), "4930", -10700, 4, "Fachbuch", "Beleg 17; Quittung", "", 0},
        {QDate(2018, 5, 14), "4930", -5950, 0, "Druckerpapier", "", "", 0},
        {QDate(2018, 5, 20), "1576", -1900, 0, "Vorsteuer Werkstattrechnung", "Beleg 18", "", 0},
        {QDate(2018, 6, 1), "8125", 50000, 0, "Lieferung Lyon", "RE 2018-050", "", 0},
        {QDate(2018, 6, 12), "8320", 12000, 0, "Versand nach Wien", "RE 2018-051", "AT", 2000},
    };
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("quartal.csv"));
    {
        WindowFixture f;
        KLT::Project::setCurrentModi(0x200);
        KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
        // The book's database is checked as well as the book itself, so a cash book that did not
        // open fails here and not at the first booking.
        QVERIFY(book && book->GetDBConnectKonto_Ptr());
        book->setSteuerjahr(2018);
        book->setKontenplanName(QStringLiteral("SKR03"));
        for (const Row& r : rows) {
            KontoBuchung b;
            b.datum = r.day;
            b.konto = QString::fromLatin1(r.konto);
            b.gegenkonto = QStringLiteral("1200");
            b.betrag = EuroType::fromCents(r.cents);
            b.steuerschluessel = r.key;
            b.text = QString::fromUtf8(r.text);
            b.beleg = QString::fromUtf8(r.beleg);
            b.euLand = QString::fromLatin1(r.land);
            b.euSatz = r.satz;
            QVERIFY2(book->addBuchung(b) > 0, qPrintable(book->lastError()));
        }
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(file);
        script.expect(Kind::Message).text(cashBookCommands ? QStringLiteral("Es wurden 7 Buchungen exportiert.")
                                                           : QStringLiteral("7 Buchungen wurden"));
        // Command 1215 writes the file from the cash book and 1245 below reads it. Both return 1
        // on success.
        if (cashBookCommands)
            QCOMPARE(CashBookActions::runCashBookCommand(nullptr, book, 1215), 1);
        else
            f.window->exportBuchungenToCSV(0);
        QVERIFY(script.verify());
    }
    QVERIFY(QFileInfo::exists(file));
    // A second case with an empty cash book. It gets the same year and chart, since the figures
    // worked out below need them and the exchange file has no column for either.
    WindowFixture g;
    KLT::Project::setCurrentModi(0x200);
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    QVERIFY(book && book->GetDBConnectKonto_Ptr());
    book->setSteuerjahr(2018);
    book->setKontenplanName(QStringLiteral("SKR03"));
    {
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        script.expect(Kind::Message).text(cashBookCommands ? QStringLiteral("Es wurden 7 Buchungen importiert.")
                                                           : QStringLiteral("7 Buchungen wurden in das Kassenbuch übernommen."));
        if (cashBookCommands)
            QCOMPARE(CashBookActions::runCashBookCommand(nullptr, book, 1245), 1);
        else
            g.window->importFromOtherPrograms(35);
        QVERIFY(script.verify());
    }
    const QList<KontoBuchung> stored = book->buchungen();
    QCOMPARE(stored.size(), rows.size());
    // Compared by position, so the order of the bookings has to survive too. The rows are listed
    // by date, which keeps the expected order plain.
    for (int i = 0; i < rows.size(); ++i) {
        const Row& r = rows.at(i);
        const KontoBuchung& b = stored.at(i);
        QCOMPARE(b.datum, r.day);
        QCOMPARE(b.konto, QString::fromLatin1(r.konto));
        QCOMPARE(b.gegenkonto, QStringLiteral("1200"));
        QCOMPARE(b.betrag.cents(), r.cents);
        QCOMPARE(b.steuerschluessel, r.key);
        QCOMPARE(b.text, QString::fromUtf8(r.text));
        QCOMPARE(b.beleg, QString::fromUtf8(r.beleg));
        QCOMPARE(b.euLand, QString::fromLatin1(r.land));
        QCOMPARE(b.euSatz, r.satz);
    }
    // The advance return of the quarter from the book read back.
    const QMap<QString, qint64> kz = UStVAAbgabe::ausBuchungen(book, 42);
    QVERIFY2(book->lastError().isEmpty(), qPrintable(book->lastError()));
    QCOMPARE(kz.value(QStringLiteral("81")), qint64(100000));
    QCOMPARE(kz.value(QStringLiteral("86")), qint64(20000));
    QCOMPARE(kz.value(QStringLiteral("41")), qint64(50000));
    QCOMPARE(kz.value(QStringLiteral("66")), qint64(3550));
    // The one-stop-shop line of the quarter.
    const QList<OssMeldung::Zeile> oss = OssMeldung::zeilen(book, QDate(2018, 4, 1), QDate(2018, 6, 30));
    // A single line, because just the Vienna booking names a country. It must not appear in the
    // return's figures as well, which the value for 81 above confirms by staying at 100000.
    QCOMPARE(oss.size(), 1);
    QCOMPARE(oss.first().land, QStringLiteral("AT"));
    QCOMPARE(oss.first().satz, 2000);
    QCOMPARE(oss.first().bemessungsgrundlage, qint64(10000));
    QCOMPARE(oss.first().steuer, qint64(2000));
    // The return's own takeover writes those figures into its lines; without
    // the chart of accounts (the keys' rates) it refuses and changes no line
    // instead of writing zeros.
    DatenBase* record = g.steuer()->GetDB(QStringLiteral("Va_[M]\\Va0010_"), true);
    QVERIFY(record);
    record->getVar(QStringLiteral("va10_Zeitraum"), QString(), true)->setValue(DatenTyp(42));
    // The result matches the four figures found above: 81, 86, 41 and 66.
    QCOMPARE(UStVAAbgabe::uebernahme(record, book), 4);
    QCOMPARE(record->getVar(QStringLiteral("va10_Kz66"))->value().toEuro().cents(), qint64(3550));
    // Pointing the chart at a file that does not exist takes the tax rates away while the bookings
    // stay in place. The record already holds the correct figures, so any overwriting would be
    // visible.
    Kontenplan::setDatabaseFile(QStringLiteral("/nonexistent/kontenplan.sqlite"));
    const int refused = UStVAAbgabe::uebernahme(record, book);
    // The reason is copied at once, before later calls on the book can replace it.
    const QString why = book->lastError();
    // The chart's path is global. It is put back before the comparisons, because a failing one
    // leaves the function and the tests after it would find no chart.
    Kontenplan::setDatabaseFile(QString());
    QCOMPARE(refused, -2);
    QVERIFY2(why.contains(QStringLiteral("Kontenplan SKR03 fehlt")), qPrintable(why));
    QCOMPARE(record->getVar(QStringLiteral("va10_Kz66"))->value().toEuro().cents(), qint64(3550));
    QCOMPARE(record->getVar(QStringLiteral("va10_Kz81"))->value().toEuro().cents(), qint64(100000));
    // Read once more: nothing is added twice.
    Interaction::ScriptGuard script;
    // The same file goes in a second time by the same road. The number of bookings, and not just
    // the message, must then show that the seven were recognised.
    script.expect(Kind::FileOpen).answerValue(file);
    script.expect(Kind::Message).text(cashBookCommands ? QStringLiteral("Alle Buchungen der Datei stehen bereits im Kassenbuch")
                                                       : QStringLiteral("Alle 7 Buchungen der Datei sind bereits im Kassenbuch"));
    if (cashBookCommands)
        CashBookActions::runCashBookCommand(nullptr, book, 1245);
    else
        g.window->importFromOtherPrograms(35);
    QVERIFY(script.verify());
    QCOMPARE(book->buchungen().size(), rows.size());
}

// The exchange file keeps what a booking holds beyond day, accounts, amount
// and text; what does not fit is refused with its line; files of the five
// first columns (written before) are read as well.
void TestImportDecisions::eurLinesKeepEverything_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    // Nine columns, the last four optional in content. An empty error in a row below means that
    // the file must be read; otherwise the message has to begin with the given text and its line
    // number.
    const QByteArray head = "Datum;Konto;Gegenkonto;Betrag;Text;Steuerschlüssel;Beleg;EU-Land;EU-Satz\r\n";
    QTest::newRow("full") << head + "02.05.2018;8400;1200;119,00;\"Rad\";1;\"RE 1\";;\r\n" << QString();
    // The rate is written as 20,00 in the file and held as 2000 in the booking, which the test
    // checks for this row by itself.
    QTest::newRow("one-stop shop") << head + "02.05.2018;8336;1200;120,00;\"Rad AT\";0;;\"AT\";20,00\r\n" << QString();
    // Five columns are accepted when the header names five. This row also uses plain line feeds
    // where the others have carriage returns as well.
    QTest::newRow("five columns") << QByteArray("Datum;Konto;Gegenkonto;Betrag;Text\n02.05.2018;4930;1200;-1,00;A\n") << QString();
    QTest::newRow("bad key") << head + "02.05.2018;4930;1200;-1,00;A;x;;;\r\n" << QStringLiteral("Zeile 2: Der Steuerschlüssel");
    // Country and rate belong together, so one without the other is refused. The next two rows
    // break one of them each: a country that is no two-letter code, and a rate above 100 %.
    QTest::newRow("land without rate") << head + "02.05.2018;8336;1200;1,00;A;0;;AT;\r\n" << QStringLiteral("Zeile 2: EU-Land und EU-Satz");
    QTest::newRow("bad land") << head + "02.05.2018;8336;1200;1,00;A;0;;Austria;20,00\r\n" << QStringLiteral("Zeile 2: Das EU-Land");
    QTest::newRow("rate above 100") << head + "02.05.2018;8336;1200;1,00;A;0;;AT;120,00\r\n" << QStringLiteral("Zeile 2: Der EU-Steuersatz");
    // The header decides how many values a line needs. Five values under nine names are refused
    // instead of being read as a line with empty ends.
    QTest::newRow("mixed columns") << head + "02.05.2018;4930;1200;-1,00;A\r\n" << QStringLiteral("Zeile 2: Die Zeile hat 5 statt 9");
}

void TestImportDecisions::eurLinesKeepEverything()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    // Reading works on bytes alone, so no window or case is needed. The error is compared by its
    // beginning, which leaves the rest of the sentence free to change.
    const KLT::EurLinesResult read = KLT::EurLines::read(file);
    QVERIFY2(error.isEmpty() ? read.ok() : read.error.startsWith(error), qPrintable(read.error));
    if (!error.isEmpty()) {
        // A refused file must hand over no bookings, so a caller cannot store part of it by
        // mistake.
        QVERIFY(read.bookings.isEmpty());
        return;
    }
    QCOMPARE(read.bookings.size(), 1);
    // Written again, read again: the same booking.
    const KLT::EurLinesResult again = KLT::EurLines::read(KLT::EurLines::write(read.bookings));
    QVERIFY2(again.ok(), qPrintable(again.error));
    const KontoBuchung& a = read.bookings.first();
    const KontoBuchung& b = again.bookings.first();
    QCOMPARE(b.datum, a.datum);
    QCOMPARE(b.konto, a.konto);
    QCOMPARE(b.betrag.cents(), a.betrag.cents());
    QCOMPARE(b.text, a.text);
    QCOMPARE(b.steuerschluessel, a.steuerschluessel);
    QCOMPARE(b.beleg, a.beleg);
    QCOMPARE(b.euLand, a.euLand);
    QCOMPARE(b.euSatz, a.euSatz);
    // The round trip compares two readings with each other and would not notice a country lost in
    // both. The absolute values are therefore checked once for the row that has them.
    if (QTest::currentDataTag() == QByteArray("one-stop shop")) {
        QCOMPARE(a.euLand, QStringLiteral("AT"));
        QCOMPARE(a.euSatz, 2000);
    }
}

// A cash book that cannot take the rows (a damaged document in the case) is
// reported; nothing is stored and the case's document stays as it was.
void TestImportDecisions::cashBookFailureStoresNothing()
{
    WindowFixture f;
    KLT::Project::setCurrentModi(0x200);
    const QByteArray damaged("kein SQLite");
    // The damaged document is placed under the cash book's own id and name before the import first
    // opens the book. The import then has to take it for the case's cash book and fail on its
    // content.
    f.steuer()->documents().append(CaseDocument{KontoGlobal::DocumentId, KontoGlobal::DocumentName, damaged});
    f.steuer()->ClearSichernNoetig();
    const QString csv = writeFile(f.dir.filePath(QStringLiteral("bank.csv")), goodCsv);
    Interaction::ScriptGuard script;
    script.expect(Kind::FileOpen).answerValue(csv);
    script.expect(Kind::Message).title(QStringLiteral("Import fehlgeschlagen")).text(QStringLiteral("beschädigt"));
    // The result is again the number of rows read, so 2 does not mean that they were stored. The
    // failure is told by the message.
    QCOMPARE(f.window->runImportWizzard(1355), 2);
    QVERIFY(script.verify());
    QCOMPARE(f.steuer()->documents().size(), 1);
    // The unreadable bytes must stay exactly as they were. Replacing them with a fresh, empty cash
    // book would destroy what the user might still recover.
    QCOMPARE(f.steuer()->documents().first().data, damaged);
    QVERIFY(!f.steuer()->SichernNoetig());
}

void TestImportDecisions::xmlSaveAndImport()
{
    WindowFixture f;
    KLT::Project::setCurrentModi(0x8);
    {
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).text(QStringLiteral("noch keinen Import durchgeführt"));
        // Without an import tree nothing is written and no file name is asked for. The message is
        // the one interaction expected.
        QCOMPARE(f.window->saveImportTreeAsXml(1367), 0);
    }
    const QList<HbsQifBuchung> records = [] {
        HbsQifBuchung r(1, 0);
        r.setData(QString(), QDate(2018, 5, 2), EuroType::fromCents(-250), QStringLiteral("Zeitung"), QString(),
                  QString(), QString(), 0);
        return QList<HbsQifBuchung>{r};
    }();
    // The tree is filled directly, with no file involved. It receives the address of the list, so
    // the list is a named variable that lives on after the call.
    f.window->getImportTree(true)->create(QStringLiteral("CSV-Import"), &records);
    // A single byte, so that the size checked below shows whether the file was touched after the
    // answer Nein.
    const QString existing = writeFile(f.dir.filePath(QStringLiteral("alt.xml")), "x");
    {
        // ".xml" appended; an existing file only after a yes, a no asks again.
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(f.dir.filePath(QStringLiteral("alt")));
        script.expect(Kind::Message).title(QStringLiteral("Achtung")).answer(QStringLiteral("Nein"));
        script.expect(Kind::FileSave).answerValue(f.dir.filePath(QStringLiteral("neu")));
        // Returns 1 once the tree is saved. The second name given also lacks its suffix, and the
        // file is looked for as neu.xml below.
        QCOMPARE(f.window->saveImportTreeAsXml(1367), 1);
        QVERIFY(script.verify());
    }
    QCOMPARE(QFile(existing).size(), qint64(1));
    const QString saved = f.dir.filePath(QStringLiteral("neu.xml"));
    QVERIFY(QFile::exists(saved));
    {
        // A case of a long name: the dialog proposes a name the folder takes;
        // a name too long for it is told, and the dialog comes again with a
        // name cut to fit.
        const QString caseFile = f.dir.filePath(QString(125, QChar(0x00e4)) + QStringLiteral(".quon"));
        // The umlaut takes two bytes in UTF-8, so 125 of them and .quon make 255 bytes, the whole
        // length allowed. Any longer ending, such as the one the proposal adds, forces the name to
        // be shortened.
        f.window->setFName(caseFile);
        const QString tooLong = f.dir.filePath(QString(300, QLatin1Char('x')) + QStringLiteral(".xml"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(tooLong);
        script.expect(Kind::Message).title(QStringLiteral("Speichern unter")).text(QStringLiteral("Dateiname ist zu lang"));
        script.expect(Kind::FileSave).cancel();
        QCOMPARE(f.window->saveImportTreeAsXml(1367), 0);
        QVERIFY(script.verify());
        const QString first = QFileInfo(script.asked().at(0).proposal).fileName();
        // Measured in encoded bytes, since a count of characters would let a name with umlauts
        // pass that is too long for the folder. The ending must survive the cut, so the shortening
        // has to happen before it.
        QVERIFY2(QFile::encodeName(first).size() <= 255 && first.endsWith(QStringLiteral("_Buchungen.xml")), qPrintable(first));
        QCOMPARE(QFileInfo(script.asked().at(0).proposal).absolutePath(), f.dir.path());
        // Entry 1 is the message about the length, so the second proposal is entry 2. It starts
        // from the name the user typed, cut short, and no longer from the case's name.
        const QString again = QFileInfo(script.asked().at(2).proposal).fileName();
        QVERIFY2(QFile::encodeName(again).size() <= 255 && again.startsWith(QStringLiteral("xxx")) && again.endsWith(QStringLiteral(".xml")),
                 qPrintable(again));
        // The long name was for this block alone. The case is without a file again for the import
        // that follows.
        f.window->setFName(QString());
    }

    // Three files, the last unreadable: what the first two read is merged all the same.
    f.window->setImportTree(nullptr);
    const QString other = writeFile(f.dir.filePath(QStringLiteral("kaputt.xml")), "kein XML");
    Interaction::ScriptGuard script;
    // The good file is chosen twice and the unreadable one last. The single booking must be
    // counted once in spite of the repetition, and the failure at the end must not discard it.
    script.expect(Kind::FileOpenMany).answerValues({saved, saved, other});
    script.expect(Kind::Message).text(QStringLiteral("Es konnten keine Daten eingelesen werden."));
    script.expect(Kind::Message).text(QStringLiteral("zum ersten Mal")).answer(QStringLiteral("OK"));
    QCOMPARE(f.window->importXmlFiles(1344), 1);
    QVERIFY(script.verify());
    QVERIFY(f.window->existImportBuchungen());
    QCOMPARE(f.window->getImportTree(false)->count(), 1);
    // The remembered file is the last one that could be read, not the last one chosen.
    QCOMPARE(QuonIni().getString(QStringLiteral("LastXMLFile")), saved);
    // Another id returns 0, and the script has no file choice left for it.
    QCOMPARE(f.window->importXmlFiles(1345), 0);
}

// Id 44 runs only from the income-surplus page: the dialog carries its path
// and child id, the import asks for the file and the page shows again.
void TestImportDecisions::eurImportFromItsDialog_data()
{
    // The second row opens a different page in the same way, so it shows that the page decides and
    // not merely the presence of some dialog.
    QTest::addColumn<QString>("page");
    QTest::addColumn<bool>("asks");
    QTest::newRow("income-surplus page") << QStringLiteral("KONT_EUER[M]\\EUR0001") << true;
    QTest::newRow("another page") << QStringLiteral("AA[M]\\AA0001") << false;
}

void TestImportDecisions::eurImportFromItsDialog()
{
    QFETCH(QString, page);
    QFETCH(bool, asks);
    WindowFixture f;
    KLT::Project::setCurrentModi(0x200);
    // A navigation tree with the one page under test replaces the program's. It lives on the
    // stack, so the former tree is remembered here and has to be set again before the function
    // ends.
    kxNaviTree_ tree;
    kxNaviNode node;
    node.id = 1;
    node.path = page;
    node.title = QStringLiteral("Seite");
    tree.addNode(node);
    kxNaviTree_* former = kxNaviTree_::getTree();
    kx_setNaviTree(&tree);
    // This function gives a page path its child id when the dialog is opened, so it has to be in
    // place before openDialogByDlgPath. The id 17000 is expected for the income-surplus page and 0
    // for the other.
    kxDlgPathDialog::setChildIdOf(&ImportDecisions::childIdOfPage);
    kxMainWidgetFactory::install(f.window.get());
    kxDlgPathDialog* dialog = kxMainWidgetFactory::getMainWidgetFactory()->openDialogByDlgPath(page);
    QVERIFY(dialog);
    QCOMPARE(dialog->property("dlgPath").toString(), page);
    QCOMPARE(dialog->property("childId").toInt(), asks ? 17000 : 0);
    {
        Interaction::ScriptGuard script;
        if (asks)
            script.expect(Kind::FileOpen).title(QStringLiteral("Einnahmen-Überschuss-Rechnung")).cancel();
        f.window->importFromOtherPrograms(44);
        QVERIFY(script.verify());
    }
    // The opened pages are closed first, while the factory, the child-id function and the tree
    // they were made with still exist. After that the three are taken back.
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    kxMainWidgetFactory::uninstall();
    kxDlgPathDialog::setChildIdOf(nullptr);
    kx_setNaviTree(former);
}

// The partial import brings bookings, and the income-surplus statement of
// the case follows them: revenue, expenses and profit.
void TestImportDecisions::partialEurImportUpdatesTheStatement()
{
    WindowFixture f;
    KLT::Project::setCurrentModi(0x200);
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    QVERIFY(book && book->GetDBConnectKonto_Ptr());
    book->setKontenplanName(QStringLiteral("SKR03"));
    book->setSteuerjahr(2018);  // the bookings' year: a book takes only its own year's
    // A revenue of 1.190,00 and an expense of 200,00. The expense starts as a copy of the revenue,
    // so the two share their day and contra account.
    QList<KontoBuchung> lines;
    KontoBuchung revenue;
    revenue.datum = QDate(2018, 3, 1);
    revenue.konto = QStringLiteral("8400");
    revenue.gegenkonto = QStringLiteral("1200");
    revenue.betrag = EuroType::fromCents(119000);
    revenue.text = QStringLiteral("Rechnung 1");
    KontoBuchung expense = revenue;
    expense.konto = QStringLiteral("4930");
    expense.gegenkonto = QStringLiteral("1200");
    expense.betrag = EuroType::fromCents(-20000);
    expense.text = QStringLiteral("Büromaterial");
    lines << revenue << expense;
    // Written by the program's own exchange format, so the test needs no fixed file and follows a
    // change of columns.
    const QString file = writeFile(f.dir.filePath(QStringLiteral("teil.csv")), KLT::EurLines::write(lines));
    Interaction::ScriptGuard script;
    script.expect(Kind::FileOpen).answerValue(file);
    script.expect(Kind::Message).text(QStringLiteral("2 Buchungen wurden"));
    f.window->importEurTeil();
    QVERIFY(script.verify());
    const DatenBase* form = f.steuer()->findDB(QStringLiteral("Kont_[M]\\Eur0001_"));
    QVERIFY(form);
    // A missing field gives -1, which none of the sums should equal, so it fails the comparison
    // instead of passing as zero.
    const auto cents = [form](const char* name) {
        const Variable* v = form->getVar(QString::fromLatin1(name));
        return v ? v->value().toEuro().cents() : qint64(-1);
    };
    // The expected sums are computed from the book and not worked by hand, because the point is
    // that the form follows the book. The check for values other than 0 rules out that both sides
    // agree simply by being empty.
    const EurGewinn::Summen sums = EurGewinn::summenOf(book);
    QVERIFY(sums.einnahmen() != 0 && sums.ausgaben != 0);
    QCOMPARE(cents("eur_Betriebseinnahmen"), sums.einnahmen());
    QCOMPARE(cents("eur_Betriebsausgaben"), sums.ausgaben);
    QCOMPARE(cents("eur_Gewinn"), sums.gewinn());
}

// Online banking with the automatic filing: the set-up of the banking is
// offered, and runs only when the user takes the offer.
void TestImportDecisions::onlineBankingOffersTheSetUp_data()
{
    QTest::addColumn<bool>("take");
    QTest::newRow("angenommen") << true;
    QTest::newRow("abgelehnt") << false;
}

void TestImportDecisions::onlineBankingOffersTheSetUp()
{
    QFETCH(bool, take);
    WindowFixture f;
    KLT::Project::setCurrentModi(1);
    setBirthDate(f.steuer(), true);
    // This option brings up the offer instead of the login dialog that the same id shows in the
    // other tests. It is shared by the whole program and therefore set back to 0 at the end.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL"),
                                                   QStringLiteral("Components"));
    KltPlatformApi::LogCapture::clear();
    Interaction::ScriptGuard script;
    // The answer is given by position, so the check on the first button's wording below makes sure
    // that position 0 really is the set-up.
    if (take)
        script.expect(Kind::Selection).title(QStringLiteral("Import aus zelvanto")).answerIndex(0);
    else
        script.expect(Kind::Selection).title(QStringLiteral("Import aus zelvanto")).cancel();
    f.window->importFromOtherPrograms(1370);
    QVERIFY(script.verify());
    // One question in either case: declining must end the import and not fall back to the login,
    // and accepting asks nothing further here.
    QCOMPARE(script.asked().size(), 1);
    QVERIFY2(script.asked().first().buttons.value(0).endsWith(QStringLiteral("einrichten")),
             qPrintable(script.asked().first().buttons.join('|')));
    // The start of the set-up is recognised by its log line, which must be there exactly when the
    // offer was taken. The log was emptied beforehand for that reason.
    QCOMPARE(!KltPlatformApi::LogCapture::texts().filter(QStringLiteral("startBankingEinrichtung")).isEmpty(), take);
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL"),
                                                   QStringLiteral("Components"));
}

// The investment planning takes the personal data of an income-tax case;
// another kind of case or a missing file is told, and takes nothing.
void TestImportDecisions::incomeTaxCaseIntoThePlanning_data()
{
    // The mode is that of the case written to the file. With 0 nothing is written, and the path
    // then names a file that does not exist.
    QTest::addColumn<quint32>("mode");     // 0: no file
    QTest::addColumn<int>("error");
    QTest::newRow("Einkommensteuer") << quint32(1) << 0;
    QTest::newRow("Einnahmen-Überschuss-Rechnung") << quint32(0x200) << int(CaseFile::ErrWrongKind);
    QTest::newRow("Datei fehlt") << quint32(0) << int(CaseFile::ErrNotAFile);
}

void TestImportDecisions::incomeTaxCaseIntoThePlanning()
{
    QFETCH(quint32, mode);
    QFETCH(int, error);
    WindowFixture f;
    const QString file = f.dir.filePath(QStringLiteral("Est 2018.quon"));
    if (mode) {
        // The source case is built separately and saved to disk, so the name can reach the
        // fixture's case through the import alone.
        Steuer est;
        est.setModi(mode);
        est.setSteuerjahr(2018);
        est.getVar(QStringLiteral("aa1_Name"), QStringLiteral("Aa_[M]\\Aa0001_"), true)->setValue(DatenTyp(QStringLiteral("Planer")));
        QString why;
        QCOMPARE(CaseFile::writeCase(file, est, FilePropertiesDict(), &why), 0);
    }
    QCOMPARE(int(importEST2Investitionsplanung(file)), error);
    // Read from the fixture's own case. After a refusal the name must be missing or empty, which
    // both compare as an empty text here.
    const Variable* name = f.steuer()->getVar(QStringLiteral("aa1_Name"), QStringLiteral("Aa_[M]\\Aa0001_"));
    QCOMPARE(name ? name->toQString() : QString(), error == 0 ? QStringLiteral("Planer") : QString());
    // Cancelled: nothing to tell.
    QCOMPARE(int(importEST2Investitionsplanung(QString())), 1);
}

QUON_TEST(TestImportDecisions)
#include "tst_importdecisions.moc"
