// The refresh of receipts and bookings from the program's own start-up
// against the running stand-in service: a sample case whose booking table
// names two visible accounts, the account's document box set up, three
// bookings and two receipts with thumbnails at the service. The user logs
// in when asked; the refresh runs by name as the overview's refresh calls
// it; the saved case file holds the five items and both thumbnails, the
// service logged one list and two thumbnail requests, and the info
// column's booking starter lists the items.
#include <mainapp/commands/viewcommandids.h>
#include <mainapp/opendialog/opendialogpages.h>
#include <mainapp/startcenterwindow/kxfilebutton.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/imports/sks0001.h>
#include <platform/services/interactiontest.h>
#include <services/finance/core/zorvaneplugin.h>
#include <services/finance/overview/bookingstarter.h>
#include <tests/mainapp/bankingcase.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QAbstractButton>
#include <QBuffer>
#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QStandardPaths>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Encodes a one-colour picture as PNG in memory; the test stores the result as a thumbnail file
// for the service. The buffer writes straight into bytes and has to be open for writing before
// QImage can save into it.
QByteArray png(const QColor& color)
{
    QImage image(24, 32, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// True only when the file opened and every byte was taken. An existing file is truncated, a
// missing folder is not created. The file closes on return, so its content is complete for the
// next reader.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestBookingRefreshRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void refreshStoresItemsAndThumbnails()
    {
        // Set before anything below asks for a standard path, so that the run works in Qt's test
        // locations and not in the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        const QString password = QStringLiteral("Belege 2018!");
        ServiceRoad road(fixture.dir.path(), password);
        // These are the folders the data files below go into; writeFile creates none itself, so
        // this step comes first.
        QVERIFY(road.prepare({QStringLiteral("box/1001"), QStringLiteral("banking")}));
        const QString data = road.dataPath();
        // The id goes into five places of the record. For beleg1 the document is beleg1doc and its
        // picture thumbnails/beleg1doc, which matches the file beleg1doc.thumb written below.
        // Amounts are cents as text: "-4999" stands for minus 49.99.
        const auto receipt = [](const char* id, const char* date, const char* cents) {
            return QStringLiteral(R"({"id":"%1","type":2,"source":"COOPERATION","date":"%2","amountCents":"%3","bookingText":"Beleg %1","category":"0","documents":[{"documentId":"%1doc","fileTitle":"%1.pdf","thumbnailPath":"thumbnails/%1doc"}]})")
                .arg(QLatin1String(id), QLatin1String(date), QLatin1String(cents));
        };
        const auto booking = [](const char* id, const char* account, const char* cents, const char* person) {
            return ServiceData::bankBooking(id, account, "2018-03-01", cents, person, "2010256", "Miete");
        };
        QVERIFY(writeFile(data + QStringLiteral("/box/1001.json"),
                          ("{\"items\":[" + receipt("beleg1", "2018-04-02", "-4999") + "," + receipt("beleg2", "2018-05-06", "-12000") + "]}").toUtf8()));
        // Each thumbnail file is named after its document id, not after the receipt's id.
        QVERIFY(writeFile(data + QStringLiteral("/box/1001/beleg1doc.thumb"), png(Qt::darkCyan)));
        QVERIFY(writeFile(data + QStringLiteral("/box/1001/beleg2doc.thumb"), png(Qt::darkRed)));
        // bu1 and bu2 agree in everything but their id. Both are expected in the saved case, so
        // equal date, amount and person must not make one booking out of two.
        QVERIFY(writeFile(data + QStringLiteral("/banking/1001.json"),
                          ("{\"accounts\":[{\"id\":\"DE01\",\"name\":\"Giro\",\"bookings\":[" + booking("bu1", "DE01", "-75000", "Hausverwaltung")
                           + "," + booking("bu2", "DE01", "-75000", "Hausverwaltung") + "]},{\"id\":\"DE02\",\"name\":\"Tagesgeld\",\"bookings\":["
                           + booking("bu3", "DE02", "1250", "Bank") + "]}]}").toUtf8()));
        QVERIFY(road.start());
        const QString target = fixture.dir.filePath(QStringLiteral("Belege 2018.quon"));
        const QDir shots = screenshotDir(fixture.dir.path());

        // The expected windows are set up before the run, because they open while run.run() is
        // working: the login, the success message, then the save dialog, which is answered with
        // target.
        Interaction::ScriptGuard script;
        road.expectLogin(script);
        script.expect(Kind::Message).text(QStringLiteral("Ihre Belege und Buchungen wurden erfolgreich aktualisiert.")).answerIndex(0);
        expectSaveAs(script, target);

        ProgramRun run;
        QStringList starterRows;
        run.then([&] {
               // run.check notes a problem under the given text; the noted problems fail the test
               // after the run.
               run.check(KLT::BookingFactory::getInstance()->getPlugin(0) != nullptr, QStringLiteral("Plug-in nach dem Start"));
               mainWindow()->backstageAction(QStringLiteral("Backstage.Modi(1).OeffneMusterfallDialog"));
           })
            .thenClickSample(1)
            .then([&] { showTwoAccountsAndRefresh(run); })
            // With all the case's forms shown (Ansicht > Formulare) the starter
            // lists every receipt and booking, not those of one page.
            .thenCommand(viewcmd::MainViewer)
            .then([&] {
                auto* starter = mainWindow()->findChild<KLT::BookingStarter*>();
                // A failed check does not leave the step, so the pointer still has to be tested
                // before it is used.
                run.check(starter != nullptr, QStringLiteral("Buchungsstarter in der Infospalte"));
                if (starter) {
                    starter->slotSelectBooking(QStringLiteral("beleg2"));
                    run.check(starter->selectedBookingId() == QLatin1String("beleg2"), QStringLiteral("Beleg ausgewählt"));
                    // The texts are copied now because the window is closed by the time they are
                    // compared.
                    for (int i = 0; i < starter->list()->count(); ++i)
                        starterRows << starter->list()->item(i)->text();
                }
                mainWindow()->grab().save(shots.filePath(QStringLiteral("bookingrefresh.png")));
                // This leads to the save dialog answered with target, and it has to come before
                // the step that closes the window.
                runCommand(3064);
            })
            .then([&] { mainWindow()->close(); });
        // The steps queued above run inside this call. The last one closes the main window, so the
        // program ends by itself with code 0.
        QCOMPARE(run.run(), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The checks read the file back instead of asking the open case, so they cover what was
        // really saved. The table works on the case owned by loaded, which therefore has to
        // outlive it.
        CaseFile::LoadResult loaded = CaseFile::readCase(target);
        QCOMPARE(loaded.error, DB_ERROR(0));
        const Sks0001_ table(loaded.steuer.get());
        QStringList ids;
        int pictures = 0;
        for (const KLT::BoxItem& item : table.boxItems()) {
            if (item.getSource() == QLatin1String("LOCAL"))
                continue;  // bookings of the sample case's own import
            ids << item.getID();
            // Bookings have no picture and give empty bytes here. Bytes that are present must
            // decode as an image, so a damaged thumbnail fails instead of being counted.
            const QByteArray thumb = table.boxItemThumbnail(item.getID());
            if (!thumb.isEmpty()) {
                QVERIFY(!QImage::fromData(thumb).isNull());
                ++pictures;
            }
        }
        // The ids are not sorted first, so this also fixes the order in the table: receipts before
        // bookings, each group in the order the service delivered it.
        QCOMPARE(ids, (QStringList{"beleg1", "beleg2", "bu1", "bu2", "bu3"}));
        QCOMPARE(pictures, 2);
        // The case also keeps which account its receipts come from: the id that names the data
        // files and the login name.
        KLT::UserGlobalId id;
        QString name;
        table.cloudAccount(KLT::BoxItem::TypeReceipt, id, name);
        QCOMPARE(id, QStringLiteral("1001"));
        QCOMPARE(name, QStringLiteral("jana"));
        // The starter lists the LOCAL items too, which the loop above skipped. With n of them, n +
        // 5 rows are expected.
        QCOMPARE(starterRows.size(), table.boxItems().size());

        QFile log(data + QStringLiteral("/calls.log"));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString calls = QString::fromUtf8(log.readAll());
        // One list request has to bring both receipts, and each receipt's picture is fetched once.
        // A second refresh or a repeated download would raise these counts.
        QCOMPARE(calls.count(QStringLiteral("GET /api/v1/box/items")), 1);
        QCOMPARE(calls.count(QStringLiteral("GET /api/v1/box/thumbnails/")), 2);
        QVERIFY(!calls.contains(password));
    }
};

QUON_TEST(TestBookingRefreshRoad)
#include "tst_bookingrefreshroad.moc"
