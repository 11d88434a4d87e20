// The booking plug-in over the active case's booking table: answers without
// a case, the change flag, refusals, the active services, and the refresh
// from the stand-in service (a real peer on loopback).
#include <services/finance/core/zorvaneplugin.h>

#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/imports/sks0001.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QBuffer>
#include <QImage>

using KLT::BoxItem;

namespace {

BoxItem booking(const QString& id, int cents, const QString& account = QStringLiteral("DE01"))
{
    BoxItem b(BoxItem::TypeBooking, id);
    b.setSource(KLT::BookingSource::Zelvanto);
    b.setDate(QDate(2018, 3, 1));
    b.setAmount(EuroType::fromCents(cents));
    b.setAccountID(account);
    b.setPerson(QStringLiteral("Vermieter"));
    return b;
}

BoxItem receipt(const QString& id, const QStringList& thumbnailPaths)
{
    BoxItem r(BoxItem::TypeReceipt, id);
    r.setSource(KLT::BookingSource::Cooperation);
    r.setDate(QDate(2018, 4, 2));
    QVector<KLT::BoxDocument> docs;
    int n = 0;
    for (const QString& p : thumbnailPaths)
        docs.append(KLT::BoxDocument(QStringLiteral("%1d%2").arg(id).arg(++n), QStringLiteral("beleg.pdf"), p));
    r.setDocuments(docs);
    return r;
}

QByteArray png(int w = 12, int h = 16)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A case in the active slot for the scope, none afterwards.
struct ActiveCase {
    explicit ActiveCase(bool open = true)
    {
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        if (open)
            kx_neuesProjekt(ProjektIndex(0));
    }
    ~ActiveCase() { kx_deleteAllSteuerPtr(); }
    Steuer* root() const { return GetSteuerPtr(ProjektIndex::activeIndex()); }
    Sks0001_ table() const { return Sks0001_(root()); }
};

} // namespace

class TestZorvanePlugin : public QObject
{
    Q_OBJECT
private slots:
    void withoutCase();
    void changeFlag();
    void refusals_data();
    void refusals();
    void assignNeedsCase();
    void activeServices_data();
    void activeServices();
    void categoriesFromCatalogue();
    void accountsAndCloudAccount();
    void survivesCaseFile();
    void thumbnailChecked_data();
    void thumbnailChecked();
    void refreshNotSignedIn();
    void refresh_data();
    void refresh();
};

void TestZorvanePlugin::withoutCase()
{
    const ActiveCase none(false);
    KLT::ZorvanePlugin p;
    int c1 = 7, c2 = 7, c3 = 7, count = 7, services = 7;
    QVERIFY(p.getBookings(true).isEmpty());
    QVERIFY(p.getBoxItems(true).isEmpty());
    QVERIFY(p.getBoxItemsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), true).isEmpty());
    QVERIFY(p.getVisibleBookingAccounts().isEmpty());
    QVERIFY(p.getVisibleCSVAccounts().isEmpty());
    QVERIFY(p.getCategories(true).isEmpty());
    QCOMPARE(p.countAccounts(), 0);
    QCOMPARE(p.countUnassignedBookings(), 0);
    QCOMPARE(p.countBoxItems(BoxItem::TypeAll, KLT::BoxItemSearchAll, KLT::BoxItemAssignAll), 0);
    QCOMPARE(p.countOnlineBookingsForActiveAccounts(), 0);
    QVERIFY(!p.setBoxItems(QStringLiteral("1"), QStringLiteral("a"), BoxItem::TypeBooking, {booking("b1", 100)}, c1, c2, c3));
    QCOMPARE(c1 + c2 + c3, 0);
    QVERIFY(!p.setBookings({booking("b1", 100)}, QStringLiteral("ZELVANTO"), c1, c2, c3));
    QVERIFY(!p.updateBoxItems({booking("b1", 100)}, count));
    QCOMPARE(count, 0);
    QVERIFY(!p.deleteAllDokaloDocuments(BoxItem::TypeAll, count));
    QVERIFY(!p.hasOnlyCSVAccounts());
    QVERIFY(!p.getActiveServices(services));
    QCOMPARE(services, 0);
    QString id = QStringLiteral("x"), name = QStringLiteral("y");
    p.getBoxItemsTamrikKonto(id, name);
    QVERIFY(id.isEmpty() && name.isEmpty());
}

void TestZorvanePlugin::changeFlag()
{
    const ActiveCase c;
    KLT::ZorvanePlugin p;
    QVERIFY(p.isBookingsModified());
    QVERIFY(p.getBookings(true).isEmpty());
    // Without a table the read finds nothing and leaves the flag.
    QVERIFY(p.isBookingsModified());
    int c1, c2, c3;
    QVERIFY(p.setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeAll,
                          {booking("b1", -1000), receipt("r1", {})}, c1, c2, c3));
    QCOMPARE(c1, 2);
    QCOMPARE(c2, 2);
    QCOMPARE(p.getBookings(true).size(), 1);
    QVERIFY(!p.isBookingsModified());
    QVERIFY(!p.isBoxItemsModified());
    // The same list again answers code 9 (nothing new): still a success, flag set.
    QVERIFY(p.setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeAll,
                          {booking("b1", -1000), receipt("r1", {})}, c1, c2, c3));
    QCOMPARE(c2, 0);
    QCOMPARE(c3, 0);
    QVERIFY(p.isBookingsModified());
    QCOMPARE(p.getBoxItems(true).size(), 2);
    QVERIFY(!p.isBoxItemsModified());
    // Readers for a dialog and the delete of the box's documents leave it.
    QVERIFY(p.assignBoxItems({booking("b1", -1000)}, QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Kontofuehrung")));
    QVERIFY(p.isBoxItemsModified());
    p.getBoxItems(true);
    QCOMPARE(p.getBoxItemsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), true).size(), 1);
    QCOMPARE(p.getBookingsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), true).size(), 1);
    QVERIFY(!p.isBoxItemsModified());
    int count = 0;
    QVERIFY(p.deleteAllDokaloDocuments(BoxItem::TypeReceipt, count));
    QCOMPARE(count, 1);
    QVERIFY(!p.isBoxItemsModified());
    QCOMPARE(p.getBoxItems(true).size(), 1);
    QVERIFY(p.getBoxItems(true).first().isAssigned());
}

void TestZorvanePlugin::refusals_data()
{
    QTest::addColumn<int>("which");
    QTest::newRow("setBookings empty list") << 0;
    QTest::newRow("setBookings empty source") << 1;
    QTest::newRow("setBookingsFromCSV invalid account") << 2;
    QTest::newRow("setBookingsFromCSV empty list") << 3;
    QTest::newRow("setBoxItems empty list") << 4;
    QTest::newRow("setBoxItems item of another kind") << 5;
}

void TestZorvanePlugin::refusals()
{
    QFETCH(int, which);
    const ActiveCase c;
    KLT::ZorvanePlugin p;
    p.getBoxItems(true);
    int c1 = 5, c2 = 5, c3 = 5;
    bool ok = true;
    switch (which) {
    case 0: ok = p.setBookings({}, QStringLiteral("ZELVANTO"), c1, c2, c3); break;
    case 1: ok = p.setBookings({booking("b1", 1)}, QString(), c1, c2, c3); break;
    case 2: ok = p.setBookingsFromCSV(KLT::BookingAccount(), {booking("b1", 1)}, c1, c2, c3); break;
    case 3: ok = p.setBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE01")), {}, c1, c2, c3); break;
    case 4: ok = p.setBoxItems(QStringLiteral("1"), QString(), BoxItem::TypeAll, {}, c1, c2, c3); break;
    case 5: ok = p.setBoxItems(QStringLiteral("1"), QString(), BoxItem::TypeBooking, {receipt("r1", {})}, c1, c2, c3); break;
    }
    QVERIFY(!ok);
    QCOMPARE(c1, 0);
    QCOMPARE(c2, 0);
    QCOMPARE(c3, 0);
    QVERIFY(c.table().boxItems().isEmpty());
}

void TestZorvanePlugin::assignNeedsCase()
{
    {
        const ActiveCase none(false);
        KLT::ZorvanePlugin p;
        QVERIFY(!p.assignBookings({booking("b1", 1)}, QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Kontofuehrung")));
        QVERIFY(!p.reassignBookingsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), QString()));
        QVERIFY(!p.assignBoxItems({booking("b1", 1)}, QStringLiteral("Wk_[M]\\Wk0001_"), QString()));
        QVERIFY(!p.reassignBoxItemsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), QString()));
    }
    const ActiveCase c;
    KLT::ZorvanePlugin p;
    int c1, c2, c3;
    QVERIFY(p.setBookings({booking("b1", 1), booking("b2", 2)}, QStringLiteral("ZELVANTO"), c1, c2, c3));
    QCOMPARE(p.countUnassignedBookings(), 2);
    // An unknown booking changes nothing: the table's answer.
    QVERIFY(!p.assignBookings({booking("zz", 1)}, QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Kontofuehrung")));
    QVERIFY(p.assignBookings({booking("b1", 1)}, QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Kontofuehrung")));
    QCOMPARE(p.countUnassignedBookings(), 1);
    QCOMPARE(p.countBookings(KLT::BoxItemSearchAll, KLT::BoxItemAssigned), 1);
    QVERIFY(p.reassignBookingsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), QString()));
    QCOMPARE(p.countUnassignedBookings(), 2);
    QVERIFY(!p.reassignBookingsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), QString()));
}

void TestZorvanePlugin::activeServices_data()
{
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("csv");
    QTest::addColumn<bool>("box");
    QTest::addColumn<int>("services");
    QTest::addColumn<bool>("result");
    QTest::newRow("banking and box") << true << false << true << 0 << true;
    QTest::newRow("only a CSV account") << false << true << false << 1 << true;
    QTest::newRow("only the box") << false << false << true << 2 << true;
    QTest::newRow("neither") << false << false << false << 0 << false;
}

void TestZorvanePlugin::activeServices()
{
    QFETCH(bool, online);
    QFETCH(bool, csv);
    QFETCH(bool, box);
    QFETCH(int, services);
    QFETCH(bool, result);
    const ActiveCase c;
    KLT::ZorvanePlugin p;
    KLT::BookingAccounts accounts;
    accounts << KLT::BookingAccount(QStringLiteral("DE02"), QStringLiteral("Giro"));
    if (online)
        QVERIFY(p.setVisibleBookingAccounts(QStringLiteral("1001"), QStringLiteral("jana"), accounts));
    if (csv)
        QVERIFY(p.setVisibleCSVAccounts(accounts));
    QCOMPARE(p.hasOnlyCSVAccounts(), csv && !online);

    // The box's state comes from the service: a running one with or without the account's box.
    QTemporaryDir dir;
    DienstCertificates certs;
    QVERIFY(certs.make(dir.path()));
    const QString data = dir.filePath(QStringLiteral("dienst"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/box")));
    DienstProcess::writeAccounts(data, {{QStringLiteral("1001"), QStringLiteral("jana"), QStringLiteral("pw-1"), 2}});
    if (box) {
        QFile f(data + QStringLiteral("/box/1001.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"items\":[]}");
    }
    DienstProcess service;
    QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
    setCloudOptions(service.baseUrl(), certs.path("ca.pem"), 5000, QStringLiteral("test-client"));
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    cloud->reloadOptions();
    QVERIFY(cloud->login(QStringLiteral("jana"), QStringLiteral("pw-1")).isOk());
    bool active = false;
    QVERIFY(cloud->loadDokaloStatus(active).isOk());
    int got = 7;
    QCOMPARE(p.getActiveServices(got), result);
    QCOMPARE(got, services);
    cloud->logout();
}

void TestZorvanePlugin::categoriesFromCatalogue()
{
    const ActiveCase c;
    KLT::ZorvanePlugin p;
    const QVector<KLT::BookingTaxCategory> tree = p.getCategories(true);
    QVERIFY(tree.size() >= 3);
    QCOMPARE(tree.first().name, QStringLiteral("Einnahmen"));
    QCOMPARE(tree.first().subCategories.first().id, QStringLiteral("1010000"));
    QCOMPARE(tree.first().subCategories.first().subCategories.first().name, QStringLiteral("Gehalt und Lohn"));
    // The two special categories stand under the last top node.
    QCOMPARE(tree.last().subCategories.size(), 2);
    QCOMPARE(tree.last().subCategories.at(0).id, BoxItem::TaxCategory_Unkategorisiert);
    QCOMPARE(tree.last().subCategories.at(1).id, BoxItem::TaxCategory_SteuerlicheNichtRelevant);
    const auto fragments = p.getDatapathFragmentListForTaxCategory(QStringLiteral("2100768"));
    QCOMPARE(fragments.size(), 1);
    QCOMPARE(fragments.first().dialog, QStringLiteral("Wk_[M]\\Wk0001_"));
    QCOMPARE(fragments.first().datapath, QStringLiteral("Fortbildungskosten"));
    QVERIFY(p.getDatapathFragmentListForTaxCategory(QStringLiteral("2080256")).isEmpty());
}

void TestZorvanePlugin::accountsAndCloudAccount()
{
    const ActiveCase c;
    KLT::ZorvanePlugin p;
    KLT::BookingAccounts accounts;
    accounts << KLT::BookingAccount(QStringLiteral("DE01"), QStringLiteral("Giro"))
             << KLT::BookingAccount(QStringLiteral("DE02"), QStringLiteral("Tagesgeld"));
    QVERIFY(p.setVisibleBookingAccounts(QStringLiteral("1001"), QStringLiteral("jana"), accounts));
    QCOMPARE(p.countAccounts(), 2);
    QCOMPARE(p.getVisibleBookingAccounts().at(1).getName(), QStringLiteral("Tagesgeld"));
    QString id, name;
    p.getBankingTamrikKonto(id, name);
    QCOMPARE(id, QStringLiteral("1001"));
    QCOMPARE(name, QStringLiteral("jana"));
    int c1, c2, c3;
    QVERIFY(p.setBoxItems(QStringLiteral("1002"), QStringLiteral("box"), BoxItem::TypeReceipt, {receipt("r1", {})}, c1, c2, c3));
    p.getBoxItemsTamrikKonto(id, name);
    QCOMPARE(id, QStringLiteral("1002"));
    p.getBankingTamrikKonto(id, name);
    QCOMPARE(id, QStringLiteral("1001"));
    QVERIFY(p.setBookings({booking("b1", 5, "DE01"), booking("b2", 6, "DE09")}, QStringLiteral("ZELVANTO"), c1, c2, c3));
    QCOMPARE(p.countOnlineBookingsForActiveAccounts(), 1);
    QCOMPARE(p.countBookings(KLT::BoxItemSearchActiveAccounts, KLT::BoxItemAssignAll), 1);
    QCOMPARE(p.countBookings(KLT::BoxItemSearchAll, KLT::BoxItemAssignAll), 2);
}

void TestZorvanePlugin::survivesCaseFile()
{
    QTemporaryDir dir;
    Steuer steuer;
    steuer.setModi(1);
    Sks0001_ t(&steuer);
    int c1, c2, c3;
    BoxItem b = booking("b1", -1234);
    b.setPurpose({QStringLiteral("Miete"), QStringLiteral("März")});
    QCOMPARE(int(t.setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeAll,
                               {b, receipt("r1", {"thumbnails/r1d1"})}, c1, c2, c3, true)), 0);
    QVERIFY(t.setBoxItemThumbnail(receipt("r1", {}), png()));
    QVERIFY(t.assignBoxItems({b}, QStringLiteral("Wk_[M]\\Wk0001_"), QStringLiteral("Kontofuehrung")));
    QCOMPARE(int(t.setVisibleCSVAccounts(QStringLiteral(R"([{"id":"DE09","name":"Import"}])"), false)), 0);
    const QString path = dir.filePath(QStringLiteral("fall.quon"));
    QCOMPARE(CaseFile::writeCase(path, steuer, FilePropertiesDict()), DB_ERROR(0));
    CaseFile::LoadResult loaded = CaseFile::readCase(path);
    QVERIFY(loaded.steuer);
    const Sks0001_ back(loaded.steuer.get());
    const QList<BoxItem> items = back.boxItems();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).getPurpose(), b.getPurpose());
    QCOMPARE(items.at(0).getAmount().cents(), qint64(-1234));
    QVERIFY(items.at(0).isAssigned());
    QCOMPARE(items.at(0).getDatapathes(), QStringList{QStringLiteral("Wk_[M]\\Wk0001_\\Kontofuehrung")});
    QCOMPARE(items.at(1).getDocuments().first().getThumbnailPath(), QStringLiteral("thumbnails/r1d1"));
    QCOMPARE(back.boxItemThumbnail(QStringLiteral("r1")), png());
    QCOMPARE(back.getVisibleCSVAccounts(), QStringLiteral(R"([{"id":"DE09","name":"Import"}])"));
    QString id, name;
    back.cloudAccount(BoxItem::TypeBooking, id, name);
    QCOMPARE(id, QStringLiteral("1001"));
    // The same list again keeps the use and changes nothing; a shorter one removes.
    QCOMPARE(int(Sks0001_(loaded.steuer.get()).setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeAll,
                                                              {b, receipt("r1", {"thumbnails/r1d1"})}, c1, c2, c3, true)),
             int(KLT::ImportBoxItemNothingChanged));
    QVERIFY(Sks0001_(loaded.steuer.get()).boxItems().first().isAssigned());
    QCOMPARE(int(Sks0001_(loaded.steuer.get()).setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeAll,
                                                              {b}, c1, c2, c3, true)), 0);
    QCOMPARE(c3, 1);
    QCOMPARE(Sks0001_(loaded.steuer.get()).boxItems().size(), 1);
}

void TestZorvanePlugin::thumbnailChecked_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<bool>("stored");
    QTest::newRow("png") << png() << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not a picture") << QByteArray("<html>nope</html>") << false;
    QTest::newRow("truncated png") << png().left(40) << false;
    QTest::newRow("too large") << QByteArray(Sks0001_::MaxThumbnailBytes + 1, 'x') << false;
}

void TestZorvanePlugin::thumbnailChecked()
{
    QFETCH(QByteArray, picture);
    QFETCH(bool, stored);
    const ActiveCase c;
    Sks0001_ t = c.table();
    int c1, c2, c3;
    QCOMPARE(int(t.setBoxItems(QStringLiteral("1"), QString(), BoxItem::TypeReceipt, {receipt("r1", {"thumbnails/r1d1"})}, c1, c2, c3, true)), 0);
    QCOMPARE(t.setBoxItemThumbnail(receipt("r1", {}), picture), stored);
    QCOMPARE(t.boxItemThumbnail(QStringLiteral("r1")), stored ? picture : QByteArray());
    // An item the table does not hold gets none.
    QVERIFY(!t.setBoxItemThumbnail(receipt("r9", {}), png()));
}

void TestZorvanePlugin::refreshNotSignedIn()
{
    const ActiveCase c;
    kxCloudAccessManager::getInstance()->logout();
    KLT::ZorvanePlugin p;
    int c1 = 4, c2 = 4, c3 = 4;
    QVERIFY(!p.updateBoxItemsFromCloud(BoxItem::TypeAll, c1, c2, c3));
    QCOMPARE(c1, 4);
    QCOMPARE(c2, 4);
    QCOMPARE(c3, 4);
}

void TestZorvanePlugin::refresh_data()
{
    QTest::addColumn<QString>("receipts");   // the box file's items
    QTest::addColumn<QString>("bookings");   // the banking account's bookings
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("thumbnails");     // requests the service logged
    QTest::addColumn<int>("pictures");       // thumbnails the case holds
    QTest::addColumn<int>("asserts");

    const QString b1 = QStringLiteral(R"({"id":"b1","type":1,"source":"ZELVANTO","date":"2018-02-01","amountCents":"-75000","person":"Vermieter","accountId":"DE01","category":"2010256"})");
    const QString b2 = QStringLiteral(R"({"id":"b2","type":1,"source":"ZELVANTO","date":"2018-02-03","amountCents":"-1299","person":"Apotheke","accountId":"DE01"})");
    const auto r = [](const QString& id, const QString& first, const QString& second) {
        return QStringLiteral(R"({"id":"%1","type":2,"source":"COOPERATION","date":"2018-05-01","documents":[{"documentId":"%1a","fileTitle":"a.pdf","thumbnailPath":"%2"},{"documentId":"%1b","fileTitle":"b.pdf","thumbnailPath":"%3"}]})")
            .arg(id, first, second);
    };
    QTest::newRow("empty list: code 2, nothing stored") << QString() << QString() << 0 << true << 0 << 0 << 0 << 0;
    QTest::newRow("bookings only: no thumbnail request") << r("r1", "thumbnails/r1a", "") << b1 + "," + b2 << 1 << true << 2 << 0 << 0 << 0;
    QTest::newRow("empty first path: no request") << r("r1", "", "thumbnails/r1b") << QString() << 2 << true << 1 << 0 << 0 << 0;
    QTest::newRow("receipts and bookings") << r("r1", "thumbnails/r1a", "") + "," + r("r2", "thumbnails/r2a", "") << b1 << 0 << true << 3 << 2 << 2 << 0;
    QTest::newRow("a thumbnail that is no picture: logged, the rest handled")
        << r("bad", "thumbnails/bada", "") + "," + r("r2", "thumbnails/r2a", "") << QString() << 2 << true << 2 << 2 << 1 << 1;
    QTest::newRow("a broken item: false, nothing stored") << QStringLiteral(R"({"id":"x","type":2,"date":"kaputt"})") << QString() << 0 << false << 0 << 0 << 0 << 0;
}

void TestZorvanePlugin::refresh()
{
    QFETCH(QString, receipts);
    QFETCH(QString, bookings);
    QFETCH(int, kind);
    QFETCH(bool, result);
    QFETCH(int, stored);
    QFETCH(int, thumbnails);
    QFETCH(int, pictures);
    QFETCH(int, asserts);

    QTemporaryDir dir;
    DienstCertificates certs;
    QVERIFY(certs.make(dir.path()));
    const QString data = dir.filePath(QStringLiteral("dienst"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/box/1001")));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/banking")));
    DienstProcess::writeAccounts(data, {{QStringLiteral("1001"), QStringLiteral("jana"), QStringLiteral("pw-1"), 2}});
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(data + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    write(QStringLiteral("box/1001.json"), ("{\"items\":[" + receipts + "]}").toUtf8());
    write(QStringLiteral("banking/1001.json"),
          ("{\"accounts\":[{\"id\":\"DE01\",\"bookings\":[" + bookings + "]}]}").toUtf8());
    write(QStringLiteral("box/1001/r1a.thumb"), png());
    write(QStringLiteral("box/1001/r1b.thumb"), png());
    write(QStringLiteral("box/1001/r2a.thumb"), png(20, 30));
    write(QStringLiteral("box/1001/bada.thumb"), "GIF89a-but-not-really");
    DienstProcess service;
    QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
    setCloudOptions(service.baseUrl(), certs.path("ca.pem"), 5000, QStringLiteral("test-client"));
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    cloud->reloadOptions();
    QVERIFY(cloud->login(QStringLiteral("jana"), QStringLiteral("pw-1")).isOk());

    const ActiveCase c;
    KLT::ZorvanePlugin p;
    const int startsBefore = kxMainProgressBar::startCount();
    const int stepsBefore = kxMainProgressBar::stepCount();
    const int assertsBefore = KltPlatformApi::LogCapture::lines().filter(QStringLiteral("Thumbnail speichern fehlgeschlagen")).size();
    int c1 = 0, c2 = 0, c3 = 0;
    const bool ok = [&] {
        const KltPlatformApi::TestFlagsGuard flags(TESTFLAG_NO_ASSERT_MSG);
        return p.updateBoxItemsFromCloud(BoxItem::Type(kind), c1, c2, c3);
    }();
    QCOMPARE(ok, result);
    QCOMPARE(c.table().boxItems().size(), stored);
    QCOMPARE(c2, stored);
    if (stored > 0) {
        QCOMPARE(kxMainProgressBar::startCount(), startsBefore + 1);
        QCOMPARE(kxMainProgressBar::stepCount() - stepsBefore, stored);
        QString id, name;
        p.getBoxItemsTamrikKonto(id, name);
        if (kind != 1) {
            QCOMPARE(id, QStringLiteral("1001"));
            QCOMPARE(name, QStringLiteral("jana"));
        }
    } else {
        QCOMPARE(kxMainProgressBar::startCount(), startsBefore);
    }
    int held = 0;
    for (const BoxItem& item : c.table().boxItems())
        if (!c.table().boxItemThumbnail(item.getID()).isEmpty()) {
            ++held;
            QVERIFY(!QImage::fromData(c.table().boxItemThumbnail(item.getID())).isNull());
        }
    QCOMPARE(held, pictures);
    QCOMPARE(KltPlatformApi::LogCapture::lines().filter(QStringLiteral("Thumbnail speichern fehlgeschlagen")).size() - assertsBefore,
             asserts);

    QFile log(data + QStringLiteral("/calls.log"));
    QVERIFY(log.open(QIODevice::ReadOnly));
    const QString calls = QString::fromUtf8(log.readAll());
    QCOMPARE(calls.count(QStringLiteral("GET /api/v1/box/items")), 1);
    QCOMPARE(calls.count(QStringLiteral("GET /api/v1/box/thumbnails/")), thumbnails);
    cloud->logout();
}

QUON_TEST(TestZorvanePlugin)
#include "tst_zorvaneplugin.moc"
