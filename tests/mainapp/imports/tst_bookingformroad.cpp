// Bookings reach the return, from the program's own start-up: a new case,
// Datei > Importieren > CSV-Import with a bank's export; in the booking
// overview the health contribution's "Zur Eingabemaske" opens the special
// expenses form and files it there; the form's info column lists that
// booking only and files the three donations ("Passende Buchungen
// übernehmen"); in the overview one donation is refiled as a party donation
// and its amount moves to that line. The computation's special expenses
// follow by the amounts; the case is saved, the program ended, started
// again, the file opened: the form and the bookings behind it are as left.
#include <mainapp/imports/importdecisions.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/projektindex.h>
#include <platform/gui/bookingoverviewdialogresult.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/gui/categorydialog.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxformpage.h>
#include <platform/imports/sks0001.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <platform/widgets/button.h>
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

#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextCodec>
#include <QToolButton>
#include <QTreeWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Path of the special expenses record; formRows() and pageValues() use it to leave out rows and
// pages of other records.
const QString So = QStringLiteral("So_[M]\\So0001_");

// Six bookings: the contribution of 366,90, donations of 50,00, 100,00 and 30,00 (together
// 180,00), a salary and a café visit. The amounts checked at the end of the test come from these
// rows, so a change here has to be carried through to them.
QByteArray bankExport()
{
    const QString text = QStringLiteral(
        "\"Buchungstag\";\"Valuta\";\"Empfänger\";\"Verwendungszweck\";\"IBAN\";\"Betrag\"\r\n"
        "\"05.03.2018\";\"05.03.2018\";\"Audi BKK\";\"MONATSBEITRAG 03/2018 KV PV\";\"\";\"-366,90\"\r\n"
        "\"10.03.2018\";\"10.03.2018\";\"Deutsches Rotes Kreuz e.V.\";\"SPENDE ERDBEBENHILFE\";\"\";\"-50,00\"\r\n"
        "\"12.03.2018\";\"12.03.2018\";\"Aerzte ohne Grenzen e.V.\";\"SVWZ+ SPENDE 2018 SPENDER-NR 123456\";\"\";\"-100,00\"\r\n"
        "\"14.03.2018\";\"14.03.2018\";\"Tierschutzverein Musterstadt e.V.\";\"Spende Tierheim\";\"\";\"-30,00\"\r\n"
        "\"30.03.2018\";\"30.03.2018\";\"ACME Maschinenbau GmbH\";\"LOHN / GEHALT 03/2018\";\"\";\"3.412,55\"\r\n"
        "\"31.03.2018\";\"31.03.2018\";\"Café Zentral\";\"Frühstück\";\"\";\"-12,00\"\r\n");
    // Encoded as Windows-1252, so the umlauts and accents are single bytes in the file and the
    // import has to decode them.
    return QTextCodec::codecForName("Windows-1252")->fromUnicode(text);
}

// Looked up afresh at each use, as the overview is closed and opened again during the test. Null
// means there is no main window or no overview below it; the steps wait for null to learn that the
// overview is gone.
KLT::BankingOverview* overview()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->findChild<KLT::BankingOverview*>(QStringLiteral("KLTBankingOverviewDialog")) : nullptr;
}

// Only triggers the menu entry and does not wait for the window; the step that follows has to wait
// until overview() is visible. A missing or disabled entry is noted as a problem of the run.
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
    // The current page may be of another type or have no navigation; then nothing is selected, and
    // the step waiting for a booking's part shows it.
    auto* page = qobject_cast<KLT::BookingOverviewPageBase*>(o->mainPage()->pageStack()->currentWidget());
    if (!page || !page->navigation())
        return;
    // The invalid index starts the search at the root of the navigation's model.
    page->navigation()->slotNewSelection(KLT::BookingOverviewShared::findCategoryId(
        page->navigation()->model(), QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN));
}

// The id is compared on the source model's index, so the part's place in the list does not matter.
// Hidden parts are passed over. Null also means "not there yet", which lets the steps use this
// function as a waiting condition.
KLT::BookingOverviewAccordion* partOf(QWidget* in, const QString& id)
{
    for (auto* part : in->findChildren<KLT::BookingOverviewAccordion*>())
        if (part->isVisible() && part->sourceIndex().data(KLT::BookingOverviewModel::IdRole).toString() == id)
            return part;
    return nullptr;
}

// Gives the first booking of that person in the active case, so it suits names that occur once, as
// those in bankExport() do. Without a match the id is empty.
QString idOf(const QString& person)
{
    for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
        if (b.getPerson() == person)
            return b.getID();
    return QString();
}

// The form's value rows of the special expenses ("record\field = value").
QStringList formRows(kxQvkMainWindow* w)
{
    // The prefix is tested with its separator and then cut off with it: the row
    // "So_[M]\So0001_\Spenden = 180,00" becomes "Spenden = 180,00". With no form on show the list
    // is empty.
    QStringList rows;
    if (FormularApp* app = shownForm(w))
        for (const QString& row : app->getFormView()->rowTexts())
            if (row.startsWith(So + QLatin1Char('\\')))
                rows << row.mid(So.size() + 1);
    return rows;
}

// What the user sees: the texts of the shown form's pages' fields.
QStringList pageValues(kxQvkMainWindow* w)
{
    // Read from the edit fields and not from the form view's rows, so a page that was not
    // refreshed after a booking was filed shows up as a difference. Empty fields are left out.
    QStringList values;
    if (FormularApp* app = shownForm(w))
        for (kxFormPage* page : app->formPages())
            if (page->recordPath().startsWith(So))
                for (QLineEdit* edit : page->findChildren<QLineEdit*>())
                    if (!edit->text().isEmpty())
                        values << edit->text();
    return values;
}

// Cents of one figure of the active case's computation. The need for a computation is set before
// each request, so that bookings filed since the last one are taken into account. Without a result
// the value is -1, which none of the expected amounts equals.
qint64 computed(const QString& name)
{
    ZeigeSteuer* zs = ZeigeSteuer::fuerSlot(ProjektIndex::activeIndex());
    zs->setBerechnungNoetig(true);
    TSteuer* t = zs->SteuerBerechnung(true);
    return t ? t->euro(name).cents() : -1;
}

// Three figures in cents at one moment of the test. The -1 defaults tell a step that did not run
// from a computed zero.
struct Computed {
    qint64 kv = -1, spenden = -1, partei = -1;
    static Computed now()
    {
        return {computed(QStringLiteral("Sonderausgaben.Aktuell.Krankenversicherung")),
                computed(QStringLiteral("Sonderausgaben.Aktuell.Spenden.Steuerbeguenstigt")),
                computed(QStringLiteral("Sonderausgaben.Aktuell.Spenden.Partei"))};
    }
};

} // namespace

// One long test: the steps of the program run collect what they see in local variables, and the
// comparisons follow once the program has ended. The steps build on one another, so their order
// matters.
class TestBookingFormRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void importedBookingsFiledIntoTheForm()
    {
        QuonFixture fixture;
        FallInfo::Clear();
        const QString target = fixture.dir.filePath(QStringLiteral("Buchungen 2018.quon"));
        const QString csv = fixture.dir.filePath(QStringLiteral("umsaetze.csv"));
        {
            // The block closes the file, so its content is written out before the import opens it.
            QFile f(csv);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bankExport());
        }
        // The environment variable redirects the screenshots; without it they go beside the test
        // program.
        const QDir shots(qEnvironmentVariable("QUON_SCREENSHOT_DIR", QuonTest::executableDir()));

        // The screen of a small notebook.
        KltServices::Desktop::Recorder desktop;
        // The overview's frame is checked against this size further down, so the two have to be
        // changed together.
        desktop.setScreenGeometry(QRect(0, 0, 1024, 768));
        QString refiledTo;
        Interaction::ScriptGuard script;
        // The answers stand in the order in which the run brings up the dialogs: saving under a
        // name, the question for a password, choosing the CSV file, the import's message and last
        // the category dialog.
        script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));
        script.expect(Kind::FileOpen).title(QStringLiteral("CSV-Datei")).answerValue(csv);
        script.expect(Kind::Message).title(QStringLiteral("Buchungen übernommen")).answer(QStringLiteral("OK"));
        // The animal shelter's donation was a party donation after all.
        script.expect(Kind::Dialog).title(QStringLiteral("Kategorie auswählen")).onDialog([&](QDialog* d) {
            // Another kind of dialog is rejected; refiledTo then stays empty and the comparison
            // with the category fails.
            auto* dialog = qobject_cast<KLT::CategoryDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->selectCategoryById(QStringLiteral("2030768"));
            // Read back from the dialog and not copied from the number above, so the later check
            // shows that the dialog really found and selected this category.
            refiledTo = dialog->selectCategory().id;
            return int(QDialog::Accepted);
        });

        ProgramRun run;
        // Declared before the steps, as the lambdas below hold these variables by reference and
        // fill them while run.run() executes.
        Computed before, after;
        QString overviewTitle;
        QRect overviewGeometry;
        QStringList entryTitles;
        QStringList afterEntry, afterFitting, afterRefile, pageAfterFitting;
        QStringList starterAfterEntry, starterAfterFitting;
        QString fittingButton;
        QStringList categories;
        QString kvId, shelterId;
        run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New")); })
            .then([&] {
                // The online service's address is set in the program.
                QAction* server = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showCloudServerConfig"));
                // Either way to the setting is enough: the enabled menu entry or the ribbon's
                // button.
                auto* ribbon = mainWindow()->findChild<QToolButton*>(QStringLiteral("ribbon_showCloudServerConfig"));
                run.check((server && server->isEnabled()) || ribbon, QStringLiteral("Extras > Onlinedienst einstellen"));
                // The personal data first, as the import asks for them.
                runCommand(2001);
                // Lets pending events through, so the form opened by the command is there when it
                // is looked up.
                QCoreApplication::processEvents();
                FormularApp* app = shownForm(mainWindow());
                run.check(app != nullptr, QStringLiteral("Formular Allgemeine Angaben"));
                if (!app)
                    return;
                kxFormView* view = app->getFormView();
                const QList<QPair<QString, QString>> entries = {{"aa1_Vorname", "Erika"},
                                                                {"aa1_Name", "Musterfrau"},
                                                                {"aa1_Geburtsdatum", "17.05.1980"}};
                for (const auto& e : entries) {
                    // rowOf() is tested first, so no text is set for a field that was not found;
                    // the field's name then appears among the problems.
                    const int row = view->rowOf(QStringLiteral("Aa_[M]\\Aa0001_"), e.first);
                    run.check(row >= 0 && view->setFieldText(row, e.second), e.first);
                }
                // Saves under a new name: this brings up the first two scripted dialogs and gives
                // the case the target file.
                runCommand(3064);
            })
            .then([&] {
                startCsvImport(run);
            })
            .then([] {}) // the import runs from the event loop
            .then([&] {
                // Taken before anything is filed by hand, so these are the categories the import
                // itself assigned.
                for (const KLT::BoxItem& b : Sks0001_(GetSteuerPtr(ProjektIndex::activeIndex())).bookings())
                    categories << b.getPerson() + QLatin1Char('=') + b.getCategory();
                // The ids are kept because the overview's parts are found by booking id, not by
                // name.
                kvId = idOf(QStringLiteral("Audi BKK"));
                shelterId = idOf(QStringLiteral("Tierschutzverein Musterstadt e.V."));
                // Computed after the import but before any filing: the zeros expected of it show
                // that importing alone does not change the special expenses.
                before = Computed::now();
                openOverview(run);
            })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"),
                      [&] {
                          overviewTitle = overview()->windowTitle();
                          // Includes the window's frame, as the whole window has to fit on the
                          // small screen.
                          overviewGeometry = overview()->frameGeometry();
                          showAllBookings(overview());
                      })
            .thenWhen([&] { return overview() && partOf(overview(), kvId); }, QStringLiteral("Beitrag in der Liste"),
                      [&] {
                          overview()->grab().save(shots.filePath(QStringLiteral("bookingform-overview.png")));
                          // "Zur Eingabemaske" of the health contribution.
                          partOf(overview(), kvId)->dialogsButton()->click();
                      })
            .thenWhen(
                [&] {
                    // The list is found by its type below some visible top-level window, so the
                    // test does not depend on which window holds it.
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (top->isVisible() && top->findChild<KLT::BookingOverviewDialogResult*>())
                            return true;
                    return false;
                },
                QStringLiteral("Liste der Eingabemasken"),
                [&] {
                    // The condition above has found such a list, which is why it is used below
                    // without a test for null.
                    KLT::BookingOverviewDialogResult* list = nullptr;
                    for (QWidget* top : QApplication::topLevelWidgets())
                        if (top->isVisible() && !list)
                            list = top->findChild<KLT::BookingOverviewDialogResult*>();
                    QCommandLinkButton* entry = nullptr;
                    // The first entry is clicked, but the titles are all collected: the later
                    // check for exactly one title shows that there was no other choice.
                    for (auto* b : list->findChildren<QCommandLinkButton*>()) {
                        entryTitles << b->text();
                        if (!entry)
                            entry = b;
                    }
                    if (entry)
                        entry->click();
                })
            .thenWhen([&] { return overview() == nullptr && shownForm(mainWindow()); },
                      QStringLiteral("Übersicht zu, Formular offen"),
                      [&] {
                          QCoreApplication::processEvents();
                          // Read before the donations are taken, so this state holds the effect of
                          // the health contribution alone.
                          afterEntry = formRows(mainWindow());
                          auto* starter = mainWindow()->findChild<KLT::BookingStarter*>();
                          run.check(starter != nullptr, QStringLiteral("Buchungsstarter"));
                          if (!starter)
                              return;
                          for (int i = 0; i < starter->list()->count(); ++i)
                              starterAfterEntry << starter->list()->item(i)->text();
                          // The text has to be read before the click, while it still counts the
                          // three open donations. A hidden button gives an empty text and fails
                          // the comparison.
                          fittingButton = starter->assignButton()->isVisible() ? starter->assignButton()->text() : QString();
                          starter->assignButton()->click();
                          // Read straight after click() with no events let through in between, so
                          // the bookings have to be filed and listed within the click itself.
                          for (int i = 0; i < starter->list()->count(); ++i)
                              starterAfterFitting << starter->list()->item(i)->text();
                          afterFitting = formRows(mainWindow());
                          // The page shows what was taken at once, without leaving it.
                          pageAfterFitting = pageValues(mainWindow());
                          QWidget* top = mainWindow()->window();
                          // For the screenshot the main window is brought to the small screen's
                          // width, with a height somewhat below its 768.
                          top->resize(1024, 740);
                      })
            .then([&] {
                // The values' column in sight, as the user scrolls to it.
                if (FormularApp* app = shownForm(mainWindow()))
                    app->getFormView()->horizontalScrollBar()->setValue(app->getFormView()->horizontalScrollBar()->maximum());
                mainWindow()->window()->grab().save(shots.filePath(QStringLiteral("bookingform-form.png")));
                openOverview(run);
            })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Übersicht wieder offen"),
                      [&] { showAllBookings(overview()); })
            .thenWhen([&] { return overview() && partOf(overview(), shelterId); }, QStringLiteral("Spende in der Liste"),
                      [&] {
                          // "Kategorie ändern" of the booking's menu.
                          QMetaObject::invokeMethod(partOf(overview(), shelterId), "slotCategoryChange",
                                                    Qt::DirectConnection);
                      })
            .then([&] { overview()->close(); })
            .thenWhen([&] { return overview() == nullptr; }, QStringLiteral("Übersicht geschlossen"),
                      [&] {
                          // The form was left open behind the overview; it has to show the refiled
                          // donation without being opened again.
                          afterRefile = formRows(mainWindow());
                          after = Computed::now();
                          // Saves to the file chosen earlier, so no further file dialog is
                          // scripted. The second start below reads what is stored here.
                          runCommand(3063);
                      })
            .then([&] { mainWindow()->close(); });
        // The steps run inside this call; 0 is the exit code after the last step has closed the
        // main window.
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        // Shows that the scripted dialogs came up as expected, so a dialog that was left out fails
        // the test too.
        QVERIFY(script.verify());

        // The engine's categories: health contribution, three donations, salary.
        QVERIFY2(categories.contains(QStringLiteral("Audi BKK=2020256")), qPrintable(categories.join('|')));
        // The shelter starts out as an ordinary donation; without this the refiling to 2030768
        // would prove nothing.
        QVERIFY2(categories.contains(QStringLiteral("Tierschutzverein Musterstadt e.V.=2030256")),
                 qPrintable(categories.join('|')));
        // Size and upper left corner are checked; the message gives position and size as "x,y
        // widthxheight".
        QVERIFY2(overviewGeometry.width() <= 1024 && overviewGeometry.height() <= 768 && overviewGeometry.x() >= 0
                     && overviewGeometry.y() >= 0,
                 qPrintable(QStringLiteral("%1,%2 %3x%4").arg(overviewGeometry.x()).arg(overviewGeometry.y())
                                .arg(overviewGeometry.width()).arg(overviewGeometry.height())));
        QVERIFY2(entryTitles.size() == 1, qPrintable(entryTitles.join('|')));

        // Zur Eingabemaske: the contribution in its line, the form lists it alone.
        QVERIFY2(afterEntry.contains(QStringLiteral("Krankenversicherung = 366,90")), qPrintable(afterEntry.join('|')));
        // Just the contribution is listed, although the import has brought three donations that
        // fit the form as well.
        QCOMPARE(starterAfterEntry.size(), 1);
        QVERIFY(starterAfterEntry.first().contains(QStringLiteral("Audi BKK")));
        QCOMPARE(fittingButton, QStringLiteral("Passende Buchungen übernehmen (3)"));
        // The three donations filed: 50 + 100 + 30.
        QCOMPARE(starterAfterFitting.size(), 4);
        // One row holds the sum of the three bookings: 50,00 + 100,00 + 30,00 = 180,00.
        QVERIFY2(afterFitting.contains(QStringLiteral("Spenden = 180,00")), qPrintable(afterFitting.join('|')));
        QVERIFY2(pageAfterFitting.contains(QStringLiteral("180,00")), qPrintable(pageAfterFitting.join('|')));
        // Refiled: its 30,00 moved to the party donations.
        QCOMPARE(refiledTo, QStringLiteral("2030768"));
        // 180,00 less the shelter's 30,00 leaves 150,00; the next check finds the 30,00 in the
        // other row, so the amount was moved and not counted twice.
        QVERIFY2(afterRefile.contains(QStringLiteral("Spenden = 150,00")), qPrintable(afterRefile.join('|')));
        QVERIFY2(afterRefile.contains(QStringLiteral("Parteispenden = 30,00")), qPrintable(afterRefile.join('|')));

        // The computation's special expenses moved by the amounts.
        QCOMPARE(before.kv, qint64(0));
        QCOMPARE(before.spenden, qint64(0));
        QCOMPARE(before.partei, qint64(0));
        // The same amounts as in the form, now in cents: 366,90 is 36690, and the two rows below
        // are 150,00 and 30,00.
        QCOMPARE(after.kv, qint64(36690));
        QCOMPARE(after.spenden, qint64(15000));
        QCOMPARE(after.partei, qint64(3000));

        // Started again, the file opened: the form as left, its bookings behind it.
        QStringList reopened;
        QStringList reopenedStarter;
        {
            // A script without expectations: opening the saved case is meant to ask the user
            // nothing.
            Interaction::ScriptGuard again;
            ProgramRun second;
            second
                .thenClickRecentFile()
                .then([] {})
                .thenCommand(2006)
                .then([&] {
                    // The command before this step has opened the special expenses form, so these
                    // rows come from the file just loaded.
                    reopened = formRows(mainWindow());
                    if (auto* starter = mainWindow()->findChild<KLT::BookingStarter*>())
                        for (int i = 0; i < starter->list()->count(); ++i)
                            reopenedStarter << starter->list()->item(i)->text();
                });
            // This run has no step that closes the main window, so StillRunning is expected here
            // instead of an exit code.
            QCOMPARE(second.run(), StillRunning);
            QVERIFY2(second.problems.isEmpty(), qPrintable(second.problems.join('\n')));
        }
        // Compares the whole list of rows in their order, not just the amounts checked above.
        QCOMPARE(reopened, afterRefile);
        QCOMPARE(reopenedStarter.size(), 4);  // the three others and the refiled one (in the party line)
    }
};

QUON_TEST(TestBookingFormRoad)
#include "tst_bookingformroad.moc"
