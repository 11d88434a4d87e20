// A user's road from the program's start-up: a sample case of the income
// tax, saved under a name of its own, then Datei > Importieren >
// Quicken-Import with a QIF file (a split booking among them) and
// Fernwo-Import with a camt.053 statement of two accounts; the case file
// read back holds the bookings of every account once; the QIF file again
// adds nothing and says so; a camt.053 file with a bad entry takes nothing
// and names its line; a QIF file whose bad date holds a macro and markup
// says why with the file's text exactly as it stands.
#include <mainapp/imports/importdecisions.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingoverviewbookings.h>
#include <services/finance/overview/bookingoverviewfiltermodel.h>
#include <services/finance/overview/bookingoverviewkeys.h>
#include <services/finance/overview/bookingoverviewlistview.h>
#include <services/finance/overview/bookingoverviewmainpage.h>
#include <services/finance/overview/bookingoverviewmodel.h>
#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewnavigationmodel.h>
#include <services/finance/overview/bookingoverviewpages.h>
#include <services/finance/overview/bookingoverviewtoolbar.h>
#include <services/finance/overview/bookingoverviewtreeview.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Builds the path inside the source tree, so it only works where that tree is at hand; init()
// skips the tests before any fixture is read when it is missing.
QString fixturePath(const QString& name)
{
    return QuonTest::sourceDir() + QStringLiteral("/tests/platform/imports/fixtures/") + name;
}

// A statement fixture as of the program's tax year: its bookings of 2025
// moved into 2018 (a case takes only bookings of its year).
QString of2018(const QString& name, const QString& dir)
{
    // Returns an empty string when the fixture cannot be read or the copy cannot be written in
    // full, so the caller must check the path before using it.
    QFile in(fixturePath(name));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = in.readAll();
    // This replaces the four bytes wherever they occur, not just in date fields. Both years have
    // the same length, so line numbers and column positions in the copy match the fixture, which
    // the test of the named line relies on.
    bytes.replace("2025", "2018");
    const QString path = QDir(dir).filePath(name);
    QFile out(path);
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() ? path : QString();
}

// Looks the window up by its object name and gives null both when there is no main window and when
// the overview has not been created yet. That lets the steps poll it until it appears.
KLT::BankingOverview* overview()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->findChild<KLT::BankingOverview*>(QStringLiteral("KLTBankingOverviewDialog")) : nullptr;
}

// The booking ids the overview lists under "Alle Buchungen".
QStringList listedIds(KLT::BookingOverviewFilterModel* model)
{
    // Reads the ids through the model's role instead of from the painted list. A null model gives
    // an empty list, which then fails at the first booking looked for instead of crashing here.
    QStringList ids;
    if (!model)
        return ids;
    const QModelIndex all = KLT::BookingOverviewShared::findCategoryId(model, QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN);
    for (const QModelIndex& i : model->bookingIndexes(all))
        ids << i.data(KLT::BookingOverviewModel::IdRole).toString();
    return ids;
}

// Extras > Buchungsübersicht.
void openOverview(ProgramRun& run)
{
    // A missing or disabled entry goes to run.check and the run carries on; the failure comes out
    // when the test looks at run.problems after the run. The overview may open later than this
    // call returns, so callers wait for it with thenWhen.
    QAction* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showBankingOverview"));
    run.check(action && action->isEnabled(), QStringLiteral("Extras > Buchungsübersicht angeboten"));
    if (action)
        action->trigger();
}

// Keeps the order of the incoming list. The checks that address a booking by its position depend
// on that.
QList<KLT::BoxItem> ofAccount(const QList<KLT::BoxItem>& all, const QString& account)
{
    QList<KLT::BoxItem> list;
    for (const KLT::BoxItem& b : all)
        if (b.getAccountID() == account)
            list << b;
    return list;
}

} // namespace

// Each private slot except init() is a test of its own, and Qt Test calls init() before each of
// them. Both tests queue their steps on a ProgramRun, answer the dialogs through a ScriptGuard and
// then compare what the steps collected with the case file read back from disk.
class TestStatementImportRun : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Defined below the class; Qt Test finds it as a private slot and runs it before the next one,
    // in the order of declaration.
    void largeStatementSortedAndSearched();

    void qifAndCamtThroughTheMenu()
    {
        QuonFixture fixture;
        const QString target = fixture.dir.filePath(QStringLiteral("Kontoauszuege 2018.quon"));
        const QString badCamt = fixture.dir.filePath(QStringLiteral("kaputt.xml"));
        const QString qifFile = of2018(QStringLiteral("buchungen.qif"), fixture.dir.path());
        const QString camtFile = of2018(QStringLiteral("kontoauszug.camt053.xml"), fixture.dir.path());
        QVERIFY(!qifFile.isEmpty() && !camtFile.isEmpty());
        {
            // Made from the copy already moved to 2018, so the amount with a decimal comma is the
            // one difference from the good statement. The replacement is as long as the original
            // and adds no line, so the entry keeps its place. The inner scope closes both files,
            // which flushes the new one before the program reads it.
            QFile in(camtFile);
            QVERIFY(in.open(QIODevice::ReadOnly));
            QByteArray bytes = in.readAll();
            bytes.replace("<Amt Ccy=\"EUR\">40.00</Amt>", "<Amt Ccy=\"EUR\">40,00</Amt>");
            QFile out(badCamt);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        const QString badQif = fixture.dir.filePath(QStringLiteral("datum.qif"));
        {
            QFile out(badQif);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("!Type:Bank\nDk$TR(speichern)k<b>x\nT-12.00\nPBuchhandlung\n^\n");
        }
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("statementimport.png"));

        // Must be in place before run.run(), because the dialogs are answered while the steps run.
        // The expectations stand in the order of the triggers below: save as, then Quicken,
        // Fernwo, Quicken, Fernwo, Quicken, each import with a file dialog followed by one
        // message.
        Interaction::ScriptGuard script;
        expectSaveAs(script, target);
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(qifFile);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen")).answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Fernwo-Import"))
            .answerValue(camtFile);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen")).answer(QStringLiteral("OK"));
        // The same QIF file again: nothing new.
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(qifFile);
        // The 5 is the number of bookings the file yields with the parts of the split counted
        // singly, the same number the check on the giro account expects at the end.
        script.expect(Kind::Message).title(QStringLiteral("Keine neuen Buchungen")).text(QStringLiteral("Alle 5 Buchungen"))
            .answer(QStringLiteral("OK"));
        // A statement with one bad entry: nothing, and the line is named.
        script.expect(Kind::FileOpen).title(QStringLiteral("Fernwo-Import")).answerValue(badCamt);
        script.expect(Kind::Message).text(QStringLiteral("Zeile 29:")).answer(QStringLiteral("OK"));
        script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(badQif);
        script.expect(Kind::Message)
            .text(QStringLiteral("Zeile 2: Das Datum &quot;k$TR(speichern)k&lt;b&gt;x&quot; ist kein Datum."))
            .answer(QStringLiteral("OK"));

        ProgramRun run;
        // Stays -1 if its step is not reached. The comparison with the size of the stored list
        // then fails, since a size cannot be negative.
        int afterFirst = -1;
        int afterAll = -1;
        QStringList listed;
        // The steps run later, inside run.run(), and capture by reference, so what they use has to
        // be a local of this function that outlives the run. A missing menu entry is reported and
        // skipped.
        const auto trigger = [&](int id) {
            QAction* a = importMenuAction(mainWindow(), id);
            run.check(a != nullptr, QStringLiteral("Datei > Importieren > %1").arg(id));
            if (a)
                a->trigger();
        };
        run.thenOpenSample(1)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(KLT::Project::isModiActive(1), QStringLiteral("Einkommensteuer"));
                // Gives the case its own file before anything is imported. No later step sends a
                // save command, so reading the target back also shows that the imports reach the
                // file without one.
                kxCommandEvt saveAs(w, 3064);
                w->command(&saveAs);
            })
            .then([&] { trigger(1368); })
            .then([] {})
            .then([&] { trigger(1359); })
            .then([] {})
            .then([&] {
                // Taken after the first import of each kind. The three imports that follow must
                // add nothing: one is a repeat and two are broken.
                afterFirst = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                mainWindow()->grab().save(shot);
                if (QMenu* imports = mainWindow()->findChild<QMenu*>(QStringLiteral("menuImportieren"))) {
                    // The menu is not opened here, so it is brought to its proper size before its
                    // picture is taken.
                    imports->adjustSize();
                    imports->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-menu.png")));
                }
                trigger(1368);
            })
            .then([] {})
            .then([&] { trigger(1359); })
            .then([] {})
            .then([&] { trigger(1368); })
            .then([] {})
            .then([&] {
                // Counted after the repeat and both faulty files, for the comparison with
                // afterFirst.
                afterAll = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
                openOverview(run);
            })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"),
                      [&] {
                          KLT::BankingOverview* o = overview();
                          o->resize(1400, 760);
                          // The ids are copied out as strings while the overview is open, because
                          // the comparison with the stored bookings happens after the program has
                          // been closed.
                          listed = listedIds(o->mainPage()->bookingsAndDocumentsPage()->navigation()->model());
                          o->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-uebersicht.png")));
                          o->close();
                      })
            .then([&] { mainWindow()->close(); });
        // Here the queued steps are carried out. The checks that follow go from the general to the
        // particular: the exit code, the problems the steps noted, then the dialogs still owed. A
        // QCOMPARE that fails leaves the function, so the later checks can rely on the earlier
        // ones.
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // Equal counts mean that the repeated file made no duplicates and that the faulty files
        // left no part of their good entries behind.
        QCOMPARE(afterAll, afterFirst);

        // Loads the case afresh from disk, independent of the closed program. The result owns the
        // case, so it has to stay alive while the bookings are read through the raw pointer.
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const QList<KLT::BoxItem> stored = Sks0001_(loaded.steuer.get()).bookings();
        const QList<KLT::BoxItem> qif = ofAccount(stored, QStringLiteral("Girokonto"));
        // The size is compared first because the positions used below must exist.
        QCOMPARE(qif.size(), 5);
        QCOMPARE(qif.at(0).getPerson(), QStringLiteral("Buchhandlung Meier"));
        // Amounts are signed cents: -7000 is -70.00 and the -3000 of the next booking is -30.00,
        // so the parts of the split stand as separate bookings with their own amounts.
        QCOMPARE(qif.at(2).getAmount().cents(), qint64(-7000));   // the first split
        QCOMPARE(qif.at(3).getAmount().cents(), qint64(-3000));
        QCOMPARE(ofAccount(stored, QStringLiteral("DE89370400440532013000")).size(), 2);
        const QList<KLT::BoxItem> second = ofAccount(stored, QStringLiteral("DE12500105170648489890"));
        // The two accounts of the one statement must stay apart: two bookings went to the first,
        // one to this one. The size check also protects the call of first().
        QCOMPARE(second.size(), 1);
        QCOMPARE(second.first().getPurpose(), QStringList{QStringLiteral("Spende Tierheim")});
        // Ties the count taken in the running program to the file: nothing was lost or added
        // between the first two imports and the closing of the case.
        QCOMPARE(afterFirst, stored.size());
        // The booking overview lists every imported booking.
        for (const QString& account : {QStringLiteral("Girokonto"), QStringLiteral("DE89370400440532013000"),
                                       QStringLiteral("DE12500105170648489890")})
            for (const KLT::BoxItem& b : ofAccount(stored, account))
                QVERIFY2(listed.contains(b.getID()), qPrintable(b.getID() + QStringLiteral(" fehlt in der Übersicht")));
    }
};

// A year of a busy account from the program's start-up: 20,000 bookings
// through Datei > Importieren > Quicken-Import, then Extras >
// Buchungsübersicht sorted by amount through the toolbar's sort menu and
// searched for "miete" in its search field. The list shows every rent
// booking, smallest amount first; the navigation's tree holds the groups
// and categories only.
void TestStatementImportRun::largeStatementSortedAndSearched()
{
    QuonFixture fixture;
    const QString target = fixture.dir.filePath(QStringLiteral("Viele Buchungen 2018.quon"));
    const QString qif = fixture.dir.filePath(QStringLiteral("jahr.qif"));
    const int count = 20000;
    // Counted while the file is written, so the expected number follows from the generator. One
    // booking in four is a rent, which makes 5,000 of 20,000.
    int rents = 0;
    {
        QFile out(qif);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The account block names the account and ends with its own ^ line; the bookings start
        // after the type line that follows it.
        QByteArray text = "!Account\nNGirokonto\nTBank\n^\n!Type:Bank\n";
        // Payees and memos belong together by position. The search word occurs in no payee and in
        // just the first memo, so a search for it must find exactly the bookings of kind 0.
        static const char* const payees[] = {"Hausverwaltung Nord", "Stadtwerke", "Supermarkt", "Arbeitgeber GmbH"};
        static const char* const memos[] = {"Miete Wohnung", "Strom Abschlag", "Einkauf", "Gehalt"};
        for (int i = 0; i < count; ++i) {
            const int kind = i % 4;
            rents += kind == 0;
            // 2018 has 365 days, so the remainder 0 to 364 runs from 1 January to 31 December and
            // no booking leaves the case's year. The days repeat about 55 times.
            const QDate day = QDate(2018, 1, 1).addDays(i % 365);
            // The factor scatters the expenses, so the file is not already sorted by amount. For i
            // = 4 it gives 31676 and thus -32676 cents, written as -326,76. Expenses lie between
            // -10,00 and -909,99; being at least ten euros they keep their minus sign in the whole
            // part, which an amount under one euro would lose.
            const int cents = kind == 3 ? 250000 + i : -(1000 + (i * 7919) % 90000);
            // The cents are padded to two digits: -1005 becomes -10,05 and not -10,5. The running
            // number at the end of the memo keeps the bookings distinct, even where day, payee and
            // amount should coincide.
            text += "D" + day.toString(QStringLiteral("dd.MM.yyyy")).toLatin1() + "\nT"
                    + QByteArray::number(cents / 100) + "," + QByteArray::number(qAbs(cents) % 100).rightJustified(2, '0')
                    + "\nP" + payees[kind] + "\nM" + memos[kind] + " " + QByteArray::number(i) + "\n^\n";
        }
        QVERIFY(out.write(text) == text.size());
    }
    const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("grosse-uebersicht.png"));

    Interaction::ScriptGuard script;
    expectSaveAs(script, target);
    script.expect(Kind::FileOpen).title(QStringLiteral("Quicken-Import")).answerValue(qif);
    script.expect(Kind::Message).title(QStringLiteral("Buchungen")).answer(QStringLiteral("OK"));

    ProgramRun run;
    int stored = -1;
    // The table's bookings kept packed: after the import, after the overview, after saving.
    QList<int> packed;
    // Notes -1 when the table has no packed rows, so a table that has given up that form cannot be
    // mistaken for an empty one.
    const auto packedNow = [&packed] {
        const BookingRows* rows =
            BookingTable::rowsOf(GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(Sks0001_::Path));
        packed << (rows ? rows->count() : -1);
    };
    // Starts at -1 so that the check for zero fails if the tree was not walked at all.
    int treeBookingRows = -1;
    int treeRows = 0;
    QVector<qint64> amounts;
    QStringList purposes;
    // The page the overview shows (the bookings page, in a case without receipts).
    const auto page = [] {
        // Null when another kind of page is in front. The overview itself must exist, so call this
        // only once the wait for it is over.
        return qobject_cast<KLT::BookingsPage*>(overview()->mainPage()->pageStack()->currentWidget());
    };
    run.thenOpenSample(1)
        .then([&] {
            kxCommandEvt saveAs(mainWindow(), 3064);
            mainWindow()->command(&saveAs);
        })
        .then([&] {
            QAction* a = importMenuAction(mainWindow(), 1368);
            run.check(a != nullptr, QStringLiteral("Datei > Importieren > Quicken-Import"));
            if (a)
                a->trigger();
        })
        .then([] {})
        .then([&] {
            // Counted as soon as the import is done, before the overview has touched the bookings,
            // so that the first entry in packed tells of the import alone.
            stored = Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count();
            packedNow();
            openOverview(run);
        })
        .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"),
                  [&] {
                      KLT::BankingOverview* o = overview();
                      o->resize(1400, 760);
                      run.check(page() != nullptr, QStringLiteral("Seite Buchungen"));
                      if (!page())
                          return;
                      // Betrag aufsteigend, from the toolbar's sort menu.
                      QAction* ascending = nullptr;
                      QMenu* sortMenu = o->mainPage()->toolbar()->buildSortMenu(o);
                      // The test for a valid sort order matters: an action without that property
                      // would read as 0, which is the value of Qt::AscendingOrder, and would pass
                      // for the ascending entry.
                      for (QAction* a : sortMenu->actions())
                          if (a->property("sort").toInt() == KLT::BookingOverviewFilterModel::SortAmount
                              && a->property("sortorder").isValid() && a->property("sortorder").toInt() == Qt::AscendingOrder)
                              ascending = a;
                      run.check(ascending != nullptr, QStringLiteral("Sortierung \"Betrag\" aufsteigend im Menü"));
                      if (ascending)
                          ascending->trigger();
                      // Deleted only after the trigger, because ascending points to one of the
                      // menu's actions.
                      delete sortMenu;
                      // Selects the group of all bookings first, so that the search does not run
                      // within a narrower category.
                      page()->navigation()->slotNewSelection(KLT::BookingOverviewShared::findCategoryId(
                          page()->navigation()->model(), QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN));
                      // Sends the word key by key, as a user types it. The list may follow with a
                      // delay, which is why the next step waits until it holds exactly the number
                      // of rents.
                      QTest::keyClicks(o->mainPage()->toolbar()->searchField(), QStringLiteral("miete"));
                  })
        .thenWhen([&] { return page()->bookingsPane()->listView()->adapter()->itemCount() == rents; },
                  QStringLiteral("Liste zeigt die Mietbuchungen"),
                  [&] {
                      KLT::BookingOverviewListview* list = page()->bookingsPane()->listView();
                      // Values are copied in the order of the rows shown, which is what the
                      // sorting check needs. The cents are signed, so ascending order puts the
                      // largest rent payment first.
                      for (const QModelIndex& i : list->adapter()->bookingRows()) {
                          amounts << i.data(KLT::BookingOverviewModel::AmountRole).value<EuroType>().cents();
                          purposes << i.data(KLT::BookingOverviewModel::PurposeRole).toString();
                      }
                      // The tree: groups and categories, no booking among its rows.
                      const QAbstractItemModel* rows = page()->navigation()->treeView()->model();
                      treeBookingRows = 0;
                      // A std::function, because the lambda calls itself by name. It counts a row
                      // and then goes down into its children before moving to the next.
                      const std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
                          for (int r = 0; r < rows->rowCount(parent); ++r) {
                              const QModelIndex i = rows->index(r, 0, parent);
                              ++treeRows;
                              treeBookingRows += i.data(KLT::BookingOverviewModel::TypeRole).toInt() == KLT::ItemData::BookingData;
                              walk(i);
                          }
                      };
                      walk(QModelIndex());
                      // Lets pending events be handled before the picture is taken.
                      QCoreApplication::processEvents();
                      overview()->grab().save(shot);
                      overview()->close();
                  })
        .then([&] {
            packedNow();
            // A plain save, which needs no dialog because the case got its file name in the first
            // step. The packed rows are counted before and after it.
            kxCommandEvt save(mainWindow(), 3063);
            mainWindow()->command(&save);
        })
        .then([&] {
            packedNow();
            mainWindow()->close();
        });
    QCOMPARE(run.run(), 0);
    QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
    QVERIFY(script.verify());
    QCOMPARE(stored, count);
    // The case keeps every booking packed on this road, and the saved file holds them all.
    QCOMPARE(packed, QList<int>({count, count, count}));
    // The loaded case is a temporary that lives until the end of this statement, long enough for
    // the count. Exactly 20,000 also means the sample brought no bookings of its own.
    QCOMPARE(Sks0001_(CaseFile::readCase(target).steuer.get()).count(), count);
    // An empty list would count as sorted, so the number is checked before the order.
    QCOMPARE(amounts.size(), rents);
    QVERIFY(std::is_sorted(amounts.begin(), amounts.end()));
    for (const QString& purpose : purposes)
        QVERIFY2(purpose.startsWith(QStringLiteral("Miete Wohnung")), qPrintable(purpose));
    // Guards the next check, which an empty tree would pass as well.
    QVERIFY(treeRows > 4);
    QCOMPARE(treeBookingRows, 0);
}

QUON_TEST(TestStatementImportRun)
#include "tst_statementimportrun.moc"
