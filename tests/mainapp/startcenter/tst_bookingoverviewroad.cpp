// The booking overview from the program's own start-up against the running
// stand-in service: a new case refreshed with the bookings of two accounts
// and a receipt of the document box; Extras > "Buchungsübersicht" opens the
// overview of receipts and bookings; the user searches for "miete" and
// files a booking under another category in the category dialog. Checked:
// summary and counts follow the search, the service holds the new category,
// the overview was rebuilt, the saved case file holds it, and the splitter
// of this opening comes back in the next one (opened again from the info
// column's booking starter, which selects the booking it is closed towards). A second road opens a
// receipt's document from its documents menu and marks the receipt checked.
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/gui/categorydialog.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/imports/sks0001.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/button.h>
#include <platform/widgets/label.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingoverviewaccordion.h>
#include <services/finance/overview/bookingoverviewfiltermodel.h>
#include <services/finance/overview/bookingoverviewkeys.h>
#include <services/finance/overview/bookingoverviewlistview.h>
#include <services/finance/overview/bookingoverviewmainpage.h>
#include <services/finance/overview/bookingoverviewmodel.h>
#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewpages.h>
#include <services/finance/overview/bookingoverviewtoolbar.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/mainapp/bankingcase.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QBuffer>
#include <QCheckBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTreeWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Opening with WriteOnly empties an existing file. True means that the full number of bytes was
// accepted; a failed write returns -1 and so gives false. The file is closed when f goes out of
// scope.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString serviceCategory(const QString& data, const QString& id)
{
    QFile f(QDir(data).filePath(QStringLiteral("banking/1001.json")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QJsonObject state = QJsonDocument::fromJson(f.readAll()).object();
    for (const QJsonValue& a : state.value(QStringLiteral("accounts")).toArray())
        for (const QJsonValue& b : a.toObject().value(QStringLiteral("bookings")).toArray())
            if (b.toObject().value(QStringLiteral("id")).toString() == id)
                return b.toObject().value(QStringLiteral("category")).toString();
    return QString();
}

// Looks the dialog up afresh on each call. Steps use this instead of keeping a pointer, because
// the overview is closed and opened again during a run. Null means that there is no main window or
// no such dialog among its children; a dialog that was merely hidden would still be found.
KLT::BankingOverview* overview()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->findChild<KLT::BankingOverview*>(QStringLiteral("KLTBankingOverviewDialog")) : nullptr;
}

// The booking ids the page's filter model lists under "Alle Buchungen".
QStringList listedIds(KLT::BookingOverviewFilterModel* model)
{
    // A null model gives an empty list. The ids are sorted at the end, so callers compare against
    // a fixed order whatever order the model uses.
    QStringList ids;
    if (!model)
        return ids;
    const QModelIndex all = KLT::BookingOverviewShared::findCategoryId(model, QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN);
    for (const QModelIndex& i : model->bookingIndexes(all))
        ids << i.data(KLT::BookingOverviewModel::IdRole).toString();
    ids.sort();
    return ids;
}

// Finds the list part that shows the given booking or receipt. Parts that are not visible do not
// count, so null means that the id is not on display at the moment, even if the model still holds
// it. The steps use this to wait until the list has caught up.
KLT::BookingOverviewAccordion* partOf(QWidget* in, const QString& id)
{
    for (auto* part : in->findChildren<KLT::BookingOverviewAccordion*>())
        if (part->isVisible() && part->sourceIndex().data(KLT::BookingOverviewModel::IdRole).toString() == id)
            return part;
    return nullptr;
}

// The stand-in service with the account's two bank accounts (two rent
// bookings and one interest booking) and a receipt with a PDF document in
// its document box, and the program's cloud client pointed at it.
struct Road {
    // Members are destroyed from the last to the first: the client goes before the service, and
    // the service before the fixture whose folder holds its data. Keep this order when adding
    // members.
    QuonFixture fixture;
    DienstCertificates certs;
    QString data;
    // The umlaut makes the sign-in carry a character outside ASCII.
    QString password = QStringLiteral("Übersicht 2018!");
    DienstProcess service;
    std::unique_ptr<CloudClientRun> client;

    // With receiptDocument false the receipt has no document (and its
    // preview downloads nothing).
    bool start(bool receiptDocument = true)
    {
        // Test mode redirects the writable standard locations, so the user's own folders stay out
        // of it. It has to be set before a path is asked for.
        QStandardPaths::setTestModeEnabled(true);
        // A fresh program knows no case yet; an earlier road of this test
        // process may have left its sample case's properties behind.
        FallInfo::Clear();
        if (!certs.make(fixture.dir.path()))
            return false;
        data = fixture.dir.filePath(QStringLiteral("dienst"));
        if (!QDir().mkpath(data + QStringLiteral("/box/1001")) || !QDir().mkpath(data + QStringLiteral("/banking")))
            return false;
        // The account number 1001 ties the data together: the box and banking files below are
        // named after it.
        DienstProcess::writeAccounts(data, {{QStringLiteral("1001"), QStringLiteral("jana"), password, 2}});
        // The placeholders are numbered by argument, not by their place in the text: the account
        // is %2 although it comes after the purpose, %5. The arg call with several strings
        // replaces them in one pass, so a percent sign inside a value is not taken for a
        // placeholder. The purpose is decoded as UTF-8 because of texts such as "Miete März".
        const auto booking = [](const char* id, const char* account, const char* cents, const char* person,
                                const char* purpose) {
            return QStringLiteral(R"({"id":"%1","type":1,"source":"ZELVANTO","date":"2018-03-01","amountCents":"%3","person":"%4","purpose":["%5"],"accountId":"%2","category":"0","categoryName":"Nicht kategorisiert"})")
                .arg(QLatin1String(id), QLatin1String(account), QLatin1String(cents), QLatin1String(person),
                     QString::fromUtf8(purpose));
        };
        // The receipt's document: a real one-page PDF.
        QByteArray pdfBytes;
        {
            // The inner block matters: on leaving it the painter ends first, then the writer
            // completes the document, then the buffer closes. Only after that does pdfBytes hold a
            // whole PDF.
            QBuffer buffer(&pdfBytes);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            QPainter painter(&writer);
            painter.drawText(QPointF(200, 400), QStringLiteral("Quittung Handwerker 49,99 EUR"));
        }
        // The fragment starts with its own comma because it is inserted right after the category
        // value. Left empty, it still gives valid JSON, with a receipt that has no documents. The
        // id uebdoc1 is also the name of the .bin file written below.
        const QString documents = receiptDocument
                                      ? QStringLiteral(R"(,"documents":[{"documentId":"uebdoc1","fileTitle":"quittung.pdf","thumbnailPath":""}])")
                                      : QString();
        // The chain stops at the first failure. The service starts only after its three data files
        // are written, and the client comes last because it needs the address of the running
        // service. The comma expression turns the assignment into a plain true.
        return writeFile(data + QStringLiteral("/box/1001.json"),
                         QStringLiteral(R"({"items":[{"id":"ueb-beleg1","type":2,"source":"COOPERATION","date":"2018-04-02","amountCents":"-4999","bookingText":"Quittung Handwerker","category":"0"%1}]})")
                             .arg(documents)
                             .toUtf8())
            && writeFile(data + QStringLiteral("/box/1001/uebdoc1.bin"), pdfBytes)
            && writeFile(data + QStringLiteral("/banking/1001.json"),
                         ("{\"accounts\":[{\"id\":\"DE01\",\"name\":\"Giro\",\"bookings\":["
                          + booking("bu1", "DE01", "-75000", "Hausverwaltung", "Miete März") + ","
                          + booking("bu2", "DE01", "-75000", "Hausverwaltung", "Miete April")
                          + "]},{\"id\":\"DE02\",\"name\":\"Tagesgeld\",\"bookings\":["
                          + booking("bu3", "DE02", "1250", "Bank", "Zinsen") + "]}]}")
                             .toUtf8())
            && service.start(data, certs.path("server.pem"), certs.path("server.key"))
            && (client = std::make_unique<CloudClientRun>(service.baseUrl(), certs.path("ca.pem")), true);
    }

    // The sign-in the refresh asks for, and its message.
    void expectLoginAndRefresh(Interaction::ScriptGuard& script)
    {
        // The sign-in is registered before the message, in the order in which the refresh brings
        // them up. Call this before adding expectations for later dialogs.
        expectCloudLogin(script, QStringLiteral("jana"), password);
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich aktualisiert")).answerIndex(0);
    }

    // A new case whose two accounts the banking set-up made visible, refreshed
    // as the overview's refresh does it, then Extras > Buchungsübersicht.
    ProgramRun& newCaseRefreshedAndOverview(ProgramRun& run)
    {
        // Appends three steps and returns the same run, so that callers can go on chaining.
        // Nothing is executed here; the steps run once run.run() is called, after the caller has
        // scripted its dialogs.
        return run.then([] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New")); })
            .then([&run] { showTwoAccountsAndRefresh(run); })
            .then([&run] {
                QAction* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showBankingOverview"));
                // A missing menu entry is noted as a problem and the step goes on, hence the
                // separate null check before the trigger.
                run.check(action && action->isEnabled(), QStringLiteral("Extras > Buchungsübersicht angeboten"));
                if (action)
                    action->trigger();
            });
    }
};

} // namespace

class TestBookingOverviewRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    // The steps run inside the program's event loop and fill local variables, and the comparisons
    // follow after its end. The thenWhen steps wait for a condition, because opening, filtering,
    // rebuilding and closing the overview need not be finished when the step that caused them
    // returns.
    void searchAndChangeCategory()
    {
        Road road;
        QVERIFY(road.start());
        QuonFixture& fixture = road.fixture;
        const QString& data = road.data;
        const QString& password = road.password;
        const QString target = fixture.dir.filePath(QStringLiteral("Übersicht 2018.quon"));
        const QDir shots = screenshotDir(fixture.dir.path());

        // Set by the category dialog's handler and later compared with the service, the saved case
        // and the request log, so the test does not depend on a fixed category id.
        QString chosen;
        Interaction::ScriptGuard script;
        road.expectLoginAndRefresh(script);
        // The category dialog: the user takes the first category without sub-categories.
        script.expect(Kind::Dialog).title(QStringLiteral("Kategorie auswählen")).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<KLT::CategoryDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            // The iterator walks the whole tree, including nested items. The first selectable item
            // without children whose id has seven characters is taken.
            for (QTreeWidgetItemIterator it(dialog->tree()); *it; ++it) {
                const QString id = (*it)->data(0, Qt::UserRole).toString();
                if (id.size() == 7 && (*it)->childCount() == 0 && ((*it)->flags() & Qt::ItemIsSelectable)) {
                    chosen = id;
                    break;
                }
            }
            dialog->show();
            dialog->selectCategoryById(chosen);
            dialog->grab().save(shots.filePath(QStringLiteral("bookingoverview-category.png")));
            // Without a suitable category the dialog is rejected and chosen stays empty, which the
            // check after the run reports.
            return int(chosen.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        });
        expectSaveAs(script, target);

        ProgramRun run;
        // A QPointer, since it turns null when the page is deleted. That is how a later step
        // recognises that the overview was rebuilt.
        QPointer<KLT::BookingOverviewMainpage> firstPage;
        QString summary;
        QStringList allIds, mieteIds;
        QString title;
        int movedSplitter = 0;
        // Filled from the second opening; movedSplitter holds the width read in the first one. The
        // two have to agree.
        int reopenedSplitter = 0;
        QString selectedInStarter;
        road.newCaseRefreshedAndOverview(run)
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"),
                      [&] {
                          KLT::BankingOverview* o = overview();
                          if (!o)
                              return;
                          title = o->windowTitle();
                          o->resize(1400, 760);
                          firstPage = o->mainPage();
                          auto* page = o->mainPage()->bookingsAndDocumentsPage();
                          run.check(o->mainPage()->pageStack()->currentWidget() == page, QStringLiteral("Seite Belege und Buchungen"));
                          // Taken before anything is typed, so this is the unfiltered content:
                          // three bookings and the receipt.
                          allIds = listedIds(page->navigation()->model());
                          page->navigation()->slotNewSelection(KLT::BookingOverviewShared::findCategoryId(
                              page->navigation()->model(), QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN));
                          // Typed key by key, as a user would, so the field goes through each
                          // intermediate text from "m" to "miete".
                          QTest::keyClicks(o->mainPage()->toolbar()->searchField(), QStringLiteral("miete"));
                          summary = o->mainPage()->toolbar()->filterSummaryLabel()->fullText();
                          // The model is read at once, so the filter has to take effect while
                          // typing. The list widgets may follow later; the next step waits for
                          // them.
                          mieteIds = listedIds(page->navigation()->model());
                      })
            .thenWhen([&] {
                          // Both halves are needed. Finding bu1 alone could already be true for
                          // the unfiltered list; that bu3 is no longer on display shows that the
                          // search has reached it.
                          return overview() && partOf(overview(), QStringLiteral("bu1"))
                                 && !partOf(overview(), QStringLiteral("bu3"));
                      },
                      QStringLiteral("Liste zeigt die Suchergebnisse"),
                      [&] {
                          // The slot is called by its name, so renaming it would still compile and
                          // fail only when the test runs. The direct connection runs it within
                          // this step, where the scripted category dialog answers.
                          KLT::BankingOverview* o = overview();
                          if (!o)
                              return;
                          o->grab().save(shots.filePath(QStringLiteral("bookingoverview-miete.png")));
                          // "Kategorie ändern" of the booking's menu.
                          if (auto* part = partOf(o, QStringLiteral("bu1")))
                              QMetaObject::invokeMethod(part, "slotCategoryChange", Qt::DirectConnection);
                      })
            .thenWhen([&] { return overview() && firstPage.isNull() && overview()->mainPage(); },
                      QStringLiteral("Übersicht neu aufgebaut"),
                      [&] {
                          // The first page has been deleted by now, so page, splitter and toolbar
                          // must be fetched again from the current overview.
                          KLT::BankingOverview* o = overview();
                          QSplitter* splitter = o->mainPage()->bookingsAndDocumentsPage()->splitter();
                          // 380 and 1000 fit into the window width of 1400 set earlier. The sizes
                          // are read back after the layout has run, because a splitter may adjust
                          // what it is given.
                          splitter->setSizes({380, 1000});
                          QCoreApplication::processEvents();
                          movedSplitter = splitter->sizes().first();
                          o->grab().save(shots.filePath(QStringLiteral("bookingoverview.png")));
                          o->close();
                      })
            .thenWhen([&] { return overview() == nullptr; }, QStringLiteral("Übersicht geschlossen"),
                      [&] {
                          // Again, from the info column's booking starter; with all
                          // the case's forms shown it lists every booking.
                          runCommand(viewcmd::MainViewer);
                          auto* starter = mainWindow()->findChild<KLT::BookingStarter*>();
                          // The starter or its button may be missing; that is recorded as a
                          // problem, and the click is left out.
                          run.check(starter && starter->overviewButton(), QStringLiteral("Buchungsstarter in der Infospalte"));
                          if (starter && starter->overviewButton())
                              starter->overviewButton()->click();
                      })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Übersicht wieder offen"),
                      [&] {
                          KLT::BankingOverview* o = overview();
                          // The same width as in the first opening, since a different window size
                          // could change the splitter widths and spoil the comparison.
                          o->resize(1400, 760);
                          QCoreApplication::processEvents();
                          reopenedSplitter = o->mainPage()->bookingsAndDocumentsPage()->splitterSizes().first();
                          // Closed towards a booking, as a chosen input form does it.
                          emit o->mainPage()->onClose(QStringLiteral("bu2"));
                      })
            .thenWhen([&] { return overview() == nullptr; }, QStringLiteral("Übersicht wieder geschlossen"),
                      [&] {
                          // Looked up again after the overview has gone, when the booking passed
                          // to onClose should be selected. An absent starter leaves the text
                          // empty, which the comparison with bu2 reports.
                          auto* starter = mainWindow()->findChild<KLT::BookingStarter*>();
                          selectedInStarter = starter ? starter->selectedBookingId() : QString();
                          runCommand(3064);
                      })
            .then([&] { mainWindow()->close(); });
        // Runs the steps until the main window is closed. The values compared below are filled in
        // during this call.
        QCOMPARE(run.run(), 0);
        // Problems noted by the steps are reported before the single values, as a step that
        // returned early leaves its variables empty.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QCOMPARE(title, QStringLiteral("Übersicht der Belege und Buchungen"));
        QCOMPARE(allIds, (QStringList{"bu1", "bu2", "bu3", "ueb-beleg1"}));
        QCOMPARE(summary, QStringLiteral("Suchergebnisse für \"miete\""));
        // The search ignores case: "miete" finds "Miete März" and "Miete April". The interest
        // booking and the receipt do not contain the word and drop out.
        QCOMPARE(mieteIds, (QStringList{"bu1", "bu2"}));
        // Has to come before the comparisons with chosen: if no category had been picked, an empty
        // result from serviceCategory would match it.
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(serviceCategory(data, QStringLiteral("bu1")), chosen);
        // bu2 has the same payer and amount as bu1, so its unchanged "0" shows that the change was
        // limited to the one booking.
        QCOMPARE(serviceCategory(data, QStringLiteral("bu2")), QStringLiteral("0"));
        QCOMPARE(reopenedSplitter, movedSplitter);
        // Comparing the two openings alone would also succeed if setSizes had had no effect; the
        // fixed 380 rules that out.
        QCOMPARE(movedSplitter, 380);
        QCOMPARE(selectedInStarter, QStringLiteral("bu2"));

        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const Sks0001_ table(loaded.steuer.get());
        // Stays empty if bu1 is not in the saved case, and then differs from chosen.
        QString stored;
        for (const KLT::BoxItem& item : table.boxItems())
            if (item.getID() == QLatin1String("bu1"))
                stored = item.getCategory();
        QCOMPARE(stored, chosen);
        QFile log(data + QStringLiteral("/calls.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString calls = QString::fromUtf8(log.readAll());
        // Exactly one request: neither a lost change nor a repeated one would pass.
        QCOMPARE(calls.count(QStringLiteral("PUT /api/v1/box/items/bu1/category")), 1);
        QVERIFY(!calls.contains(password));
    }

    // A receipt's documents menu opens its document, the receipt is marked
    // checked: the file lies in the private download folder and goes to the
    // desktop, the mark reaches the service and the saved case.
    void receiptDocumentOpenedAndChecked()
    {
        Road road;
        QVERIFY(road.start());
        const QString target = road.fixture.dir.filePath(QStringLiteral("Belege 2018.quon"));
        const QDir shots = screenshotDir(road.fixture.dir.path());
        // Records the addresses handed to the desktop, so the step below can read which file was
        // opened. It is created before the run and lives until the test ends.
        KltServices::Desktop::Recorder desktop;
        Interaction::ScriptGuard script;
        road.expectLoginAndRefresh(script);
        expectSaveAs(script, target);

        ProgramRun run;
        QString openedFile;
        QByteArray openedBytes;
        road.newCaseRefreshedAndOverview(run)
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Buchungsübersicht offen"),
                      [&] {
                          KLT::BankingOverview* o = overview();
                          o->resize(1400, 760);
                          auto* page = o->mainPage()->bookingsAndDocumentsPage();
                          // The user chooses the receipt's category in the navigation.
                          KLT::BookingOverviewFilterModel* model = page->navigation()->model();
                          // The lookup is done in two stages: first the group at the top level,
                          // then the category inside it. If that gives no valid index, the group
                          // of all bookings is selected instead, so the receipt can still be
                          // listed.
                          const QModelIndex mine = KLT::BookingOverviewShared::findCategoryId(
                              model, QModelIndex(), KLT::GROUP_FUER_MEINE_STEUER);
                          QModelIndex category = KLT::BookingOverviewShared::findCategoryId(
                              model, mine, KLT::BoxItem::TaxCategory_Unkategorisiert);
                          if (!category.isValid())
                              category = KLT::BookingOverviewShared::findCategoryId(model, QModelIndex(),
                                                                                   KLT::GROUP_ALLE_BUCHUNGEN);
                          run.check(category.isValid(), QStringLiteral("Kategorie in der Navigation"));
                          page->navigation()->slotNewSelection(category);
                      })
            .thenWhen([&] { return overview() && partOf(overview(), QStringLiteral("ueb-beleg1")); },
                      QStringLiteral("Beleg in der Liste"),
                      [&] {
                          KLT::BankingOverview* o = overview();
                          KLT::BookingOverviewAccordion* part = partOf(o, QStringLiteral("ueb-beleg1"));
                          auto* list = o->mainPage()->bookingsAndDocumentsPage()->findChild<KLT::BookingOverviewListview*>();
                          run.check(list && part->documentsButton(), QStringLiteral("Belegliste mit Dokumenten-Knopf"));
                          if (!list || !part->documentsButton())
                              return;
                          // The menu belongs to the caller, hence the unique_ptr. It is built but
                          // not shown; triggering its action does what a click would do, without a
                          // popup that waits for input.
                          std::unique_ptr<QMenu> menu(list->buildDocumentsMenu(part->documentsButton()));
                          run.check(menu && menu->actions().size() == 1
                                        && menu->actions().first()->text() == QLatin1String("quittung.pdf"),
                                    QStringLiteral("Dokumente-Menü mit quittung.pdf"));
                          if (menu && !menu->actions().isEmpty())
                              menu->actions().first()->trigger();
                          // Read straight after the trigger, so the document has to be fetched and
                          // handed on within that call.
                          if (!desktop.openedUrls().isEmpty()) {
                              openedFile = desktop.openedUrls().first().toLocalFile();
                              // The content is taken while the program is still running, so the
                              // check at the end does not depend on the file outlasting it.
                              QFile f(openedFile);
                              if (f.open(QIODevice::ReadOnly))
                                  openedBytes = f.readAll();
                          }
                          // The picture is taken before the receipt is marked as checked, so it
                          // shows the state without the mark.
                          o->grab().save(shots.filePath(QStringLiteral("bookingoverview-receipt.png")));
                          // "Als geprüft markieren" of the receipt's menu.
                          QMetaObject::invokeMethod(part, "slotToogleCheckedUnchecked", Qt::DirectConnection);
                      })
            .then([&] { overview()->close(); })
            .thenWhen([&] { return overview() == nullptr; }, QStringLiteral("Übersicht geschlossen"),
                      [&] {
                          runCommand(3064);
                      })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QVERIFY2(openedFile.endsWith(QLatin1String("/quittung.pdf")), qPrintable(openedFile));
        // The name alone is not enough: a file lying directly in the temporary folder is rejected.
        QVERIFY(!openedFile.startsWith(QDir::tempPath() + QStringLiteral("/quittung.pdf")));
        // A PDF file begins with these four characters, so an error page or an empty download
        // would not pass.
        QVERIFY(openedBytes.startsWith("%PDF"));
        // The service keeps the mark.
        QFile box(road.data + QStringLiteral("/box/1001.json"));
        QVERIFY(box.open(QIODevice::ReadOnly));
        const QJsonArray items = QJsonDocument::fromJson(box.readAll()).object().value(QStringLiteral("items")).toArray();
        // Needed before first(), which must not be called on an empty array.
        QVERIFY(!items.isEmpty());
        // The data written at the start has no such field, and toBool gives false for a missing
        // value. A true here therefore comes from this run.
        QVERIFY(items.first().toObject().value(QStringLiteral("documentChecked")).toBool());
        // So does the case file after the save.
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const Sks0001_ table(loaded.steuer.get());
        // Stays false if the receipt is missing from the saved case, so the final check covers
        // both its presence and its mark.
        bool checked = false;
        for (const KLT::BoxItem& item : table.boxItems())
            if (item.getID() == QLatin1String("ueb-beleg1"))
                checked = item.isDocumentChecked();
        QVERIFY(checked);
    }
};

QUON_TEST(TestBookingOverviewRoad)
#include "tst_bookingoverviewroad.moc"
