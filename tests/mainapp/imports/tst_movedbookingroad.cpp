// A booking filed under a category of another form leaves the old form and
// reaches the new one, from the program's own start-up: a new case,
// Datei > Importieren > CSV-Import with two donations and a union fee. On
// the special expenses' page "Passende Buchungen übernehmen (2)" takes the
// donations (150,00); the work expenses' page offers the union fee. In the
// booking overview the doctors' donation (100,00, taken) becomes a union
// fee and the union fee (36,00, not taken) a donation. Then the special
// expenses' donations line holds 50,00 and offers the former union fee
// alone, the work expenses' line of unions holds the 100,00 and offers
// nothing; taking it brings the donations to 86,00. The computation follows.
#include <platform/casefile/fallinfo.h>
#include <platform/core/projektindex.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/gui/categorydialog.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingoverviewaccordion.h>
#include <services/finance/overview/bookingoverviewfiltermodel.h>
#include <services/finance/overview/bookingoverviewkeys.h>
#include <services/finance/overview/bookingoverviewmainpage.h>
#include <services/finance/overview/bookingoverviewmodel.h>
#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewpages.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCodec>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Record names as they open the form's row texts. The doubled backslash is a C++ escape for a
// single one; pageSeen() adds the one that separates record and field.
const QString So = QStringLiteral("So_[M]\\So0001_");
const QString Wk = QStringLiteral("Wk_[M]\\Wk0001_");

// Three outgoing payments, hence the minus signs: two donations of 50,00 and 100,00, together
// 150,00, and a union fee of 36,00. Every expected amount further down is a sum or difference of
// these three, so changing one here means changing those as well.
QByteArray bankExport()
{
    const QString text = QStringLiteral(
        "\"Buchungstag\";\"Valuta\";\"Empfänger\";\"Verwendungszweck\";\"IBAN\";\"Betrag\"\r\n"
        "\"10.03.2018\";\"10.03.2018\";\"Deutsches Rotes Kreuz e.V.\";\"SPENDE ERDBEBENHILFE\";\"\";\"-50,00\"\r\n"
        "\"12.03.2018\";\"12.03.2018\";\"Aerzte ohne Grenzen e.V.\";\"SVWZ+ SPENDE 2018 SPENDER-NR 123456\";\"\";\"-100,00\"\r\n"
        "\"15.03.2018\";\"15.03.2018\";\"IG Metall Vorstand\";\"MITGLIEDSBEITRAG 03/2018\";\"\";\"-36,00\"\r\n");
    // The umlaut in the header "Empfänger" becomes a single byte in Windows-1252 where UTF-8 would
    // use two; the file is written as these bytes without further conversion.
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

// Searched anew on each call and null while there is no main window or no overview. The steps
// below use it as their waiting condition, both for the overview's appearing and for its being
// gone.
KLT::BankingOverview* overview()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->findChild<KLT::BankingOverview*>(QStringLiteral("KLTBankingOverviewDialog")) : nullptr;
}

// Goes through the menu's action as a user would, so a disabled entry is reported even though the
// trigger is still tried.
void openOverview(ProgramRun& run)
{
    QAction* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showBankingOverview"));
    run.check(action && action->isEnabled(), QStringLiteral("Extras > Buchungsübersicht angeboten"));
    if (action)
        action->trigger();
}

// The page on show with "Alle Buchungen" chosen in its navigation.
void showAllBookings(KLT::BankingOverview* o)
{
    // Does nothing when the page on show is of another kind or has no navigation; the step that
    // waits for a booking in the list then never finds it.
    auto* page = qobject_cast<KLT::BookingOverviewPageBase*>(o->mainPage()->pageStack()->currentWidget());
    if (!page || !page->navigation())
        return;
    // Looks up the group's index from the root of the navigation's model and hands it to the
    // selection slot. With all bookings chosen, a booking stays in the list whatever category it
    // is moved to.
    page->navigation()->slotNewSelection(KLT::BookingOverviewShared::findCategoryId(
        page->navigation()->model(), QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN));
}

// The booking's entry in the list, found by its id. Hidden entries are skipped, since
// findChildren() also returns those not on show. Null means the entry is not there yet, which is
// why the steps can wait for it.
KLT::BookingOverviewAccordion* partOf(QWidget* in, const QString& id)
{
    for (auto* part : in->findChildren<KLT::BookingOverviewAccordion*>())
        if (part->isVisible() && part->sourceIndex().data(KLT::BookingOverviewModel::IdRole).toString() == id)
            return part;
    return nullptr;
}

// Compares the whole name and returns the first match from the active case, or a default item when
// there is none.
KLT::BoxItem bookingOf(const QString& person)
{
    for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).boxItems(KLT::BoxItem::TypeBooking))
        if (b.getPerson() == person)
            return b;
    return KLT::BoxItem();
}

// What a form page and its info column show.
struct PageSeen {
    QStringList rows;     // "field = value" of the form's record
    QStringList listed;   // the info column's bookings of the form
    QString button;       // "Passende Buchungen übernehmen (n)", empty while hidden
};

// Copies everything into strings, so that the state survives the form and the window: the
// comparisons run only after the program has been closed. Without a form or an info column the
// matching fields stay empty.
PageSeen pageSeen(const QString& record)
{
    PageSeen seen;
    // Rows of other records are dropped and the record's name is cut off with its separator, hence
    // the + 1: "So_[M]\So0001_\Spenden = 150,00" becomes "Spenden = 150,00".
    if (FormularApp* app = shownForm(mainWindow()))
        for (const QString& row : app->getFormView()->rowTexts())
            if (row.startsWith(record + QLatin1Char('\\')))
                seen.rows << row.mid(record.size() + 1);
    if (auto* starter = mainWindow()->findChild<KLT::BookingStarter*>()) {
        for (int i = 0; i < starter->list()->count(); ++i)
            seen.listed << starter->list()->item(i)->text();
        // isVisibleTo() asks whether the button would show if the info column did, so the answer
        // does not depend on the state of the window around it.
        if (starter->assignButton()->isVisibleTo(starter))
            seen.button = starter->assignButton()->text();
    }
    return seen;
}

// A part of the name is enough, as the list's texts hold more than the name.
bool lists(const PageSeen& seen, const QString& person)
{
    for (const QString& row : seen.listed)
        if (row.contains(person))
            return true;
    return false;
}

// The named amount in cents, so 86,00 comes back as 8600; -1 means that no computation came about,
// which no expected amount equals.
qint64 computed(const QString& name)
{
    ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(ProjektIndex::activeIndex());
    // Marks the computation as due first, so that the amounts just taken over are counted.
    zs->setBerechnungNoetig(true);
    TSteuer* t = zs->SteuerBerechnung(true);
    return t ? t->euro(name).cents() : -1;
}

} // namespace

// The one test queues its steps on a ProgramRun, and nothing of them happens before run.run(). A
// step of thenWhen() waits for its condition, which is needed wherever the program builds or
// removes widgets in its own time. The steps only collect what they see; it is compared after the
// run.
class TestMovedBookingRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void movedBookingChangesForm()
    {
        QuonFixture fixture;
        FallInfo::Clear();
        const QString target = fixture.dir.filePath(QStringLiteral("Umgebucht 2018.quon"));
        const QString csv = fixture.dir.filePath(QStringLiteral("umsaetze.csv"));
        {
            // The block ends the QFile, which flushes and closes it before the import opens the
            // same path.
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bankExport());
        }
        // The pictures go to the directory named in the environment, or beside the test program
        // when the variable is not set.
        const QDir shots(qEnvironmentVariable("QUON_SCREENSHOT_DIR", QuonTest::executableDir()));

        QStringList chosen;
        // Makes the answer for one category dialog. The id is captured by value because the answer
        // is called long after choose() has returned. What is noted is the id read back from the
        // dialog, not the one asked for, so a category the dialog did not select shows up in the
        // comparison of chosen.
        const auto choose = [&](const QString& id) {
            return [&chosen, id](QDialog* d) {
                auto* dialog = qobject_cast<KLT::CategoryDialog*>(d);
                if (!dialog)
                    return int(QDialog::Rejected);
                dialog->selectCategoryById(id);
                chosen << dialog->selectCategory().id;
                return int(QDialog::Accepted);
            };
        };
        // The answers stand in the order in which the run brings up the questions: saving the new
        // case, the password, the file to import, the import's message, then the two category
        // changes.
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen")).answer(QStringLiteral("OK"));
        // The doctors' donation was the union's fee, the union's fee a donation.
        script.expect(Kind::Dialog).title(QStringLiteral("Kategorie auswählen")).onDialog(choose(QStringLiteral("2100512")));
        // Both category dialogs have the same title, so only their order ties an answer to a
        // booking: the doctors' donation has to be moved first, the union fee second.
        script.expect(Kind::Dialog).title(QStringLiteral("Kategorie auswählen")).onDialog(choose(QStringLiteral("2030256")));

        ProgramRun run;
        QStringList categories;
        // Snapshots in order of time: after the import, after the donations are taken, after both
        // moves, and after the former union fee is taken too. They are captured by reference and
        // have to live until run.run() is done.
        PageSeen soImported, soTaken, wkImported, soMoved, wkMoved, soTakenAgain;
        // The bookings' ids, kept because the list entries are rebuilt after a category change
        // while the id still finds the booking. The underscore is needed as union is a C++
        // keyword.
        QString doctors, union_;
        // A QPointer turns null when its page is destroyed, and this is how the steps notice that
        // the overview was rebuilt after a category change.
        QPointer<KLT::BookingOverviewMainpage> firstPage;
        qint64 donationsComputed = -1, unionsComputed = -1;
        run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New")); })
            .then([&] {
                // The personal data first, as the import asks for them.
                FormularApp* app = openForm(mainWindow(), 2001);
                run.check(app != nullptr, QStringLiteral("Formular Allgemeine Angaben"));
                if (!app)
                    return;
                kxFormView* view = app->getFormView();
                const QList<QPair<QString, QString>> entries = {{"aa1_Vorname", "Erika"},
                                                                {"aa1_Name", "Musterfrau"},
                                                                {"aa1_Geburtsdatum", "17.05.1980"}};
                // The row is looked up by field name; when it is missing, rowOf() gives a negative
                // number, the entry is not tried, and the check reports the name of the field.
                for (const auto& e : entries) {
                    const int row = view->rowOf(QStringLiteral("Aa_[M]\\Aa0001_"), e.first);
                    run.check(row >= 0 && view->setFieldText(row, e.second), e.first);
                }
                runCommand(3064);
            })
            .then([&] { startCsvImport(run); })
            .thenWhen([&] { return Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).count() == 3; },
                      QStringLiteral("drei Buchungen im Fall"),
                      [&] {
                          // Written down before any move, so the list shows the categories the
                          // import itself chose.
                          for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
                              categories << b.getPerson() + QLatin1Char('=') + b.getCategory();
                          doctors = bookingOf(QStringLiteral("Aerzte ohne Grenzen e.V.")).getID();
                          union_ = bookingOf(QStringLiteral("IG Metall Vorstand")).getID();
                          run.check(openForm(mainWindow(), 2006) != nullptr, QStringLiteral("Sonderausgaben"));
                      })
            .thenWhen([&] { return mainWindow()->findChild<KLT::BookingStarter*>() && shownForm(mainWindow()); },
                      QStringLiteral("Sonderausgaben mit Infospalte"),
                      [&] {
                          // Has to be read before the click: the button is expected to offer two
                          // bookings now and to be gone in soTaken.
                          soImported = pageSeen(So);
                          auto* starter = mainWindow()->findChild<KLT::BookingStarter*>();
                          if (starter->assignButton()->isVisibleTo(starter))
                              starter->assignButton()->click();
                          soTaken = pageSeen(So);
                          run.check(openForm(mainWindow(), 2005) != nullptr, QStringLiteral("Werbungskosten"));
                          // Only looked at and not clicked: the union fee must stay untaken. The
                          // move can then be seen in both forms, once with a booking already taken
                          // and once with one merely offered.
                          wkImported = pageSeen(Wk);
                          openOverview(run);
                      })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"),
                      [&] {
                          // Remembered before the first change of category; the step after the
                          // change waits until this very page is gone.
                          firstPage = overview()->mainPage();
                          showAllBookings(overview());
                      })
            .thenWhen([&] { return overview() && partOf(overview(), doctors); }, QStringLiteral("Spende in der Liste"),
                      [&] {
                          // "Kategorie ändern" of the booking's menu.
                          QMetaObject::invokeMethod(partOf(overview(), doctors), "slotCategoryChange", Qt::DirectConnection);
                      })
            .thenWhen([&] { return overview() && firstPage.isNull() && overview()->mainPage(); },
                      QStringLiteral("Übersicht neu aufgebaut"), [&] {
                          // The old page is gone, so the new one is remembered for the second
                          // change. All bookings are chosen once more, as the new page has a
                          // navigation of its own.
                          firstPage = overview()->mainPage();
                          showAllBookings(overview());
                      })
            .thenWhen([&] { return overview() && partOf(overview(), union_); }, QStringLiteral("Beitrag in der Liste"),
                      [&] { QMetaObject::invokeMethod(partOf(overview(), union_), "slotCategoryChange", Qt::DirectConnection); })
            .thenWhen([&] { return overview() && firstPage.isNull() && overview()->mainPage(); },
                      QStringLiteral("Übersicht wieder neu aufgebaut"), [&] { showAllBookings(overview()); })
            .thenWhen([&] { return overview() && partOf(overview(), doctors) && partOf(overview(), doctors)->isVisible(); },
                      QStringLiteral("Buchungen wieder in der Liste"), [&] {
                          // Taken while the overview is still open, as the next line closes it.
                          overview()->grab().save(shots.filePath(QStringLiteral("movedbooking-overview.png")));
                          // The next step waits until the overview can no longer be found, so the
                          // forms are opened again only after it is destroyed and not merely
                          // hidden.
                          overview()->close();
                      })
            .thenWhen([&] { return overview() == nullptr; }, QStringLiteral("Übersicht geschlossen"),
                      [&] {
                          run.check(openForm(mainWindow(), 2006) != nullptr, QStringLiteral("Sonderausgaben wieder"));
                          // Read before anything is clicked again, as is wkMoved, so both show
                          // what the two moves did on their own.
                          soMoved = pageSeen(So);
                          run.check(openForm(mainWindow(), 2005) != nullptr, QStringLiteral("Werbungskosten wieder"));
                          wkMoved = pageSeen(Wk);
                          if (FormularApp* app = shownForm(mainWindow()))
                              app->getFormView()->horizontalScrollBar()->setValue(
                                  app->getFormView()->horizontalScrollBar()->maximum());
                          // A fixed size keeps the pictures alike from run to run, and the events
                          // are processed so that the new layout is in place before the picture is
                          // taken.
                          mainWindow()->window()->resize(1024, 740);
                          QCoreApplication::processEvents();
                          mainWindow()->window()->grab().save(shots.filePath(QStringLiteral("movedbooking-werbungskosten.png")));
                          run.check(openForm(mainWindow(), 2006) != nullptr, QStringLiteral("Sonderausgaben zum Übernehmen"));
                          // Searched again because forms were opened since the last click and the
                          // earlier pointer belonged to another step.
                          auto* starter = mainWindow()->findChild<KLT::BookingStarter*>();
                          if (starter && starter->assignButton()->isVisibleTo(starter))
                              starter->assignButton()->click();
                          soTakenAgain = pageSeen(So);
                          // Computed after the second click, so the former union fee is already
                          // part of the donations.
                          donationsComputed = computed(QStringLiteral("Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt"));
                          unionsComputed = computed(QStringLiteral("NichtselbstaendigeArbeit[0].Werbungskosten.Berufsverbaende"));
                          runCommand(3063);
                      })
            .then([&] { mainWindow()->close(); });
        // Here the queued steps run. Return value, noted problems and script are checked first,
        // since the snapshots mean little if a step was missed.
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The import put both donations under 2030256 and the fee under 2100512; the moves below
        // swap the doctors' donation and the fee between these two.
        QVERIFY2(categories.contains(QStringLiteral("Aerzte ohne Grenzen e.V.=2030256")), qPrintable(categories.join('|')));
        QVERIFY2(categories.contains(QStringLiteral("Deutsches Rotes Kreuz e.V.=2030256")), qPrintable(categories.join('|')));
        QVERIFY2(categories.contains(QStringLiteral("IG Metall Vorstand=2100512")), qPrintable(categories.join('|')));
        QCOMPARE(chosen, (QStringList{"2100512", "2030256"}));

        // After the import: the special expenses offer the two donations, the work expenses the union's fee.
        QCOMPARE(soImported.button, QStringLiteral("Passende Buchungen übernehmen (2)"));
        // 50,00 + 100,00 = 150,00. With both donations taken nothing is left to offer, so the
        // button is hidden.
        QVERIFY2(soTaken.rows.contains(QStringLiteral("Spenden = 150,00")), qPrintable(soTaken.rows.join('|')));
        QVERIFY(soTaken.button.isEmpty());
        QCOMPARE(wkImported.button, QStringLiteral("Passende Buchungen übernehmen (1)"));

        // Moved: the doctors' 100,00 left the donations (150,00 - 100,00) for the unions' line; the
        // former union fee is offered by the special expenses and no longer by the work expenses.
        QVERIFY2(soMoved.rows.contains(QStringLiteral("Spenden = 50,00")), qPrintable(soMoved.rows.join('|')));
        // The one booking on offer is the former union fee of 36,00; the remaining donation of
        // 50,00 was taken before the move.
        QCOMPARE(soMoved.button, QStringLiteral("Passende Buchungen übernehmen (1)"));
        QVERIFY2(!lists(soMoved, QStringLiteral("Aerzte")), qPrintable(soMoved.listed.join('|')));
        // The 100,00 arrive without a click because the booking was already taken as a donation
        // and keeps that state in its new form. The 36,00 were never taken here, so nothing has to
        // be subtracted for them.
        QVERIFY2(wkMoved.rows.contains(QStringLiteral("Berufsverbaende = 100,00")), qPrintable(wkMoved.rows.join('|')));
        QVERIFY2(wkMoved.button.isEmpty(), qPrintable(wkMoved.button));
        QVERIFY2(lists(wkMoved, QStringLiteral("Aerzte")), qPrintable(wkMoved.listed.join('|')));
        QVERIFY2(!lists(wkMoved, QStringLiteral("IG Metall")), qPrintable(wkMoved.listed.join('|')));

        // Taken: 50,00 + 36,00 = 86,00 of donations, 100,00 of union fees.
        QVERIFY2(soTakenAgain.rows.contains(QStringLiteral("Spenden = 86,00")), qPrintable(soTakenAgain.rows.join('|')));
        QVERIFY(soTakenAgain.button.isEmpty());
        // The computation has to agree with the form: 5000 + 3600 = 8600 cents of donations.
        QCOMPARE(donationsComputed, qint64(8600));
        // Only the doctors' 100,00; the 36,00 now count as a donation and must not appear here as
        // well.
        QCOMPARE(unionsComputed, qint64(10000));
    }
};

QUON_TEST(TestMovedBookingRoad)
#include "tst_movedbookingroad.moc"
