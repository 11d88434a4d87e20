// The booking overview from the program's own start-up against the running
// stand-in service: a new case refreshed with the bookings of two accounts
// and a receipt of the document box; Extras > "Buchungsübersicht" opens the
// overview of receipts and bookings; the user searches for "miete" and
// files a booking under another category in the category dialog. Checked:
// summary and counts follow the search, the service holds the new category,
// the overview was rebuilt, the saved case file holds it, and the splitter
// of this opening comes back in the next one.
#include <mainapp/backstage/kxfilebutton.h>
#include <platform/core/casefile.h>
#include <platform/core/cloudaccessmanager.h>
#include <platform/gui/bookingoverviewshared.h>
#include <platform/gui/categorydialog.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/label.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingoverviewaccordion.h>
#include <services/finance/overview/bookingoverviewfiltermodel.h>
#include <services/finance/overview/bookingoverviewkeys.h>
#include <services/finance/overview/bookingoverviewmainpage.h>
#include <services/finance/overview/bookingoverviewmodel.h>
#include <services/finance/overview/bookingoverviewnavigation.h>
#include <services/finance/overview/bookingoverviewpages.h>
#include <services/finance/overview/bookingoverviewtoolbar.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QSplitter>
#include <QStandardPaths>
#include <QTreeWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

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

KLT::BankingOverview* overview()
{
    kxQvkMainWindow* w = mainWindow();
    return w ? w->findChild<KLT::BankingOverview*>(QStringLiteral("KLTBankingOverviewDialog")) : nullptr;
}

// The booking ids the page's filter model lists under "Alle Buchungen".
QStringList listedIds(KLT::BookingOverviewFilterModel* model)
{
    QStringList ids;
    if (!model)
        return ids;
    const QModelIndex all = KLT::BookingOverviewShared::findCategoryId(model, QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN);
    for (const QModelIndex& i : model->bookingIndexes(all))
        ids << i.data(KLT::BookingOverviewModel::IdRole).toString();
    ids.sort();
    return ids;
}

KLT::BookingOverviewAccordion* partOf(QWidget* in, const QString& id)
{
    for (auto* part : in->findChildren<KLT::BookingOverviewAccordion*>())
        if (part->isVisible() && part->sourceIndex().data(KLT::BookingOverviewModel::IdRole).toString() == id)
            return part;
    return nullptr;
}

} // namespace

class TestBookingOverviewRoad : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
    }

    void searchAndChangeCategory()
    {
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        DienstCertificates certs;
        QVERIFY(certs.make(fixture.dir.path()));
        const QString data = fixture.dir.filePath(QStringLiteral("dienst"));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/box/1001")));
        QVERIFY(QDir().mkpath(data + QStringLiteral("/banking")));
        const QString password = QStringLiteral("Übersicht 2018!");
        DienstProcess::writeAccounts(data, {{QStringLiteral("1001"), QStringLiteral("jana"), password, 2}});
        const auto booking = [](const char* id, const char* account, const char* cents, const char* person,
                                const char* purpose, const char* category, const char* name) {
            return QStringLiteral(R"({"id":"%1","type":1,"source":"ZELVANTO","date":"2018-03-01","amountCents":"%3","person":"%4","purpose":["%5"],"accountId":"%2","category":"%6","categoryName":"%7"})")
                .arg(QLatin1String(id), QLatin1String(account), QLatin1String(cents), QLatin1String(person),
                     QLatin1String(purpose), QLatin1String(category), QLatin1String(name));
        };
        QVERIFY(writeFile(data + QStringLiteral("/box/1001.json"),
                          R"({"items":[{"id":"beleg1","type":2,"source":"COOPERATION","date":"2018-04-02","amountCents":"-4999","bookingText":"Quittung Handwerker","category":"0"}]})"));
        QVERIFY(writeFile(data + QStringLiteral("/banking/1001.json"),
                          ("{\"accounts\":[{\"id\":\"DE01\",\"name\":\"Giro\",\"bookings\":["
                           + booking("bu1", "DE01", "-75000", "Hausverwaltung", "Miete März", "0", "Nicht kategorisiert") + ","
                           + booking("bu2", "DE01", "-75000", "Hausverwaltung", "Miete April", "0", "Nicht kategorisiert")
                           + "]},{\"id\":\"DE02\",\"name\":\"Tagesgeld\",\"bookings\":["
                           + booking("bu3", "DE02", "1250", "Bank", "Zinsen", "0", "Nicht kategorisiert") + "]}]}")
                              .toUtf8()));
        DienstProcess service;
        QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
        const CloudClientRun client(service.baseUrl(), certs.path("ca.pem"));
        const QString target = fixture.dir.filePath(QStringLiteral("Übersicht 2018.quon"));
        const QDir shots(qEnvironmentVariable("QUON_SCREENSHOT_DIR", fixture.dir.path()));

        QString chosen;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([&](QDialog* dialog) {
            auto* login = qobject_cast<kxCloudLoginDialog*>(dialog);
            if (!login)
                return int(QDialog::Rejected);
            login->nameField()->setText(QStringLiteral("jana"));
            login->passwordField()->setText(password);
            login->storeBox()->setChecked(false);
            login->anmelden();
            return login->result();
        });
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich aktualisiert")).answerIndex(0);
        // The category dialog: the user takes the first category of the catalogue.
        script.expect(Kind::Dialog).title(QStringLiteral("Kategorie auswählen")).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<KLT::CategoryDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            for (QTreeWidgetItemIterator it(dialog->tree()); *it; ++it) {
                const QString id = (*it)->data(0, Qt::UserRole).toString();
                if (id.size() == 7 && ((*it)->flags() & Qt::ItemIsSelectable)) {
                    chosen = id;
                    break;
                }
            }
            dialog->show();
            dialog->selectCategoryById(chosen);
            dialog->grab().save(shots.filePath(QStringLiteral("bookingoverview-category.png")));
            return int(chosen.isEmpty() ? QDialog::Rejected : QDialog::Accepted);
        });
        script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));

        ProgramRun run;
        QPointer<KLT::BookingOverviewMainpage> firstPage;
        QString summary;
        QStringList allIds, mieteIds;
        QString title;
        int movedSplitter = 0;
        int reopenedSplitter = 0;
        run.then([&] { mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).New")); })
            .then([&] {
                auto* plugin = dynamic_cast<KLT::ZorvanePlugin*>(KLT::BookingFactory::getInstance()->getPlugin(0));
                run.check(plugin != nullptr, QStringLiteral("Buchungs-Plug-in registriert"));
                if (!plugin)
                    return;
                KLT::BookingAccounts accounts;
                accounts << KLT::BookingAccount(QStringLiteral("DE01"), QStringLiteral("Giro"))
                         << KLT::BookingAccount(QStringLiteral("DE02"), QStringLiteral("Tagesgeld"));
                run.check(plugin->setVisibleBookingAccounts(QStringLiteral("1001"), QStringLiteral("jana"), accounts),
                          QStringLiteral("sichtbare Konten"));
                QMetaObject::invokeMethod(mainWindow(), "getBookingsFromZelvanto", Qt::DirectConnection);
            })
            .then([&] {
                // Extras > Buchungsübersicht, as the user chooses it.
                QAction* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_showBankingOverview"));
                run.check(action && action->isEnabled(), QStringLiteral("Extras > Buchungsübersicht angeboten"));
                if (action)
                    action->trigger();
            })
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
                          allIds = listedIds(page->navigation()->model());
                          page->navigation()->slotNewSelection(KLT::BookingOverviewShared::findCategoryId(
                              page->navigation()->model(), QModelIndex(), KLT::GROUP_ALLE_BUCHUNGEN));
                          QTest::keyClicks(o->mainPage()->toolbar()->searchField(), QStringLiteral("miete"));
                          summary = o->mainPage()->toolbar()->filterSummaryLabel()->fullText();
                          mieteIds = listedIds(page->navigation()->model());
                      })
            .thenWhen([&] { return overview() && partOf(overview(), QStringLiteral("bu1")); },
                      QStringLiteral("Buchung bu1 in der Liste"),
                      [&] {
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
                          KLT::BankingOverview* o = overview();
                          QSplitter* splitter = o->mainPage()->bookingsAndDocumentsPage()->splitter();
                          splitter->setSizes({380, 1000});
                          QCoreApplication::processEvents();
                          movedSplitter = splitter->sizes().first();
                          o->grab().save(shots.filePath(QStringLiteral("bookingoverview.png")));
                          o->close();
                      })
            .thenWhen([&] { return overview() == nullptr; }, QStringLiteral("Übersicht geschlossen"),
                      [&] { QMetaObject::invokeMethod(mainWindow(), "showBankingOverview", Qt::DirectConnection); })
            .thenWhen([&] { return overview() && overview()->isVisible(); }, QStringLiteral("Übersicht wieder offen"),
                      [&] {
                          KLT::BankingOverview* o = overview();
                          o->resize(1400, 760);
                          QCoreApplication::processEvents();
                          reopenedSplitter = o->mainPage()->bookingsAndDocumentsPage()->splitterSizes().first();
                          o->close();
                      })
            .thenWhen([&] { return overview() == nullptr; }, QStringLiteral("Übersicht wieder geschlossen"),
                      [&] {
                          kxCommandEvt saveAs(mainWindow(), 3064);
                          mainWindow()->command(&saveAs);
                      })
            .then([&] { mainWindow()->close(); });
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QCOMPARE(title, QStringLiteral("Übersicht der Belege und Buchungen"));
        QCOMPARE(allIds, (QStringList{"beleg1", "bu1", "bu2", "bu3"}));
        QCOMPARE(summary, QStringLiteral("Suchergebnisse für \"miete\""));
        QCOMPARE(mieteIds, (QStringList{"bu1", "bu2"}));
        QVERIFY(!chosen.isEmpty());
        QCOMPARE(serviceCategory(data, QStringLiteral("bu1")), chosen);
        QCOMPARE(serviceCategory(data, QStringLiteral("bu2")), QStringLiteral("0"));
        QCOMPARE(reopenedSplitter, movedSplitter);
        QCOMPARE(movedSplitter, 380);

        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const Sks0001_ table(loaded.steuer.get());
        QString stored;
        for (const KLT::BoxItem& item : table.boxItems())
            if (item.getID() == QLatin1String("bu1"))
                stored = item.getCategory();
        QCOMPARE(stored, chosen);
        QFile log(data + QStringLiteral("/calls.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString calls = QString::fromUtf8(log.readAll());
        QCOMPARE(calls.count(QStringLiteral("PUT /api/v1/box/items/bu1/category")), 1);
        QVERIFY(!calls.contains(password));
    }
};

QUON_TEST(TestBookingOverviewRoad)
#include "tst_bookingoverviewroad.moc"
