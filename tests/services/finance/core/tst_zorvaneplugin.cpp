// The booking plug-in over the active case's booking table: answers without
// a case, the change flag, refusals, the active services, and the refresh
// from the stand-in service (a real peer on loopback).
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/imports/bankcsvreader.h>
#include <platform/imports/sks0001.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <services/finance/core/caseyear.h>
#include <services/finance/core/zorvaneplugin.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QBuffer>
#include <QImage>

using KLT::BoxItem;

namespace {

// The date of 1 March 2018 lies in the year that ActiveCase gives its case, so the year filter
// lets these bookings in; a test about other years has to set its own date. Amounts are in cents
// and a negative one is money going out, so -1000 is a payment of 10.00.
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

// Gives the receipt one document per path, so an empty list makes a receipt without documents and
// an empty path still makes a document, one whose thumbnail path is empty.
BoxItem receipt(const QString& id, const QStringList& thumbnailPaths)
{
    BoxItem r(BoxItem::TypeReceipt, id);
    r.setSource(KLT::BookingSource::Cooperation);
    r.setDate(QDate(2018, 4, 2));
    QVector<KLT::BoxDocument> docs;
    int n = 0;
    // The counter is raised before use, so document ids start at 1: the receipt "r1" with one path
    // gets the document "r1d1". Tests that compare stored paths or documents count on this order.
    for (const QString& p : thumbnailPaths)
        docs.append(KLT::BoxDocument(QStringLiteral("%1d%2").arg(id).arg(++n), QStringLiteral("beleg.pdf"), p));
    r.setDocuments(docs);
    return r;
}

// Encodes a filled image in memory rather than keeping bytes in the source. Two calls with the
// same size are expected to give equal bytes, which lets a test store one result and compare what
// it reads back with a fresh call.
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
    // Clears every case before it starts, so one left behind by a test that stopped early cannot
    // leak in. Index 0 becomes active even when no case is opened; root() then looks up a slot
    // that was just emptied, which is the state the tests without a case need. The year 2018 fits
    // the dates in the helpers above.
    explicit ActiveCase(bool open = true)
    {
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        if (open)
            kx_neuesProjekt(ProjektIndex(0))->setSteuerjahr(2018);
    }
    // Ends the case together with the scope. Pointers from root() and tables made over them must
    // not be used after that, while copied lists of items may outlive it.
    ~ActiveCase() { kx_deleteAllSteuerPtr(); }
    // Looks the case up anew on each call instead of keeping a pointer, so it follows whatever the
    // active index holds at that moment.
    Steuer* root() const { return GetSteuerPtr(ProjektIndex::activeIndex()); }
    // The table object is a thin view made on the spot. What it stores lives in the case, which is
    // why a fresh view sees what the plug-in or an earlier view has written.
    Sks0001_ table() const { return Sks0001_(root()); }
};

} // namespace

// Qt Test runs the private slots in the order they are declared. A slot whose name ends in _data
// is not a test itself; it fills the rows for the slot of the same name, which then runs once per
// row. The cloud manager is one shared object, so tests that care about being signed in or out
// must bring it into that state themselves.
class TestZorvanePlugin : public QObject
{
    Q_OBJECT
private slots:
    void withoutCase();
    void changeFlag();
    void onlyTheCasesYear();
    void yearFromFirstToLastDay_data();
    void yearFromFirstToLastDay();
    void bankFileTakenAsStored();
    void refusals_data();
    void refusals();
    void assignNeedsCase();
    void activeServices_data();
    void activeServices();
    void receiptsOfTheCaseShownAtOnce();
    void categoriesFromCatalogue();
    void accountsAndCloudAccount();
    void survivesCaseFile();
    void formLinesFollowTheirBookings();
    void bookingsLikeOne();
    void onlineBookingsFiledAndMatched();
    void thumbnailChecked_data();
    void thumbnailChecked();
    void refreshNotSignedIn();
    void refresh_data();
    void refresh();
};

// Without a case the readers answer with empty lists and the counters with 0, while the writers
// refuse with false. Nothing here may crash or leave an output argument as it came in.
void TestZorvanePlugin::withoutCase()
{
    const ActiveCase none(false);
    KLT::ZorvanePlugin p;
    // The outputs start at 7 rather than 0. A call that returned early without setting them would
    // leave the 7 standing and fail the comparisons further down.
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
    // The list itself is valid here, so the missing case is the reason for the refusal. The three
    // counts must be reset to 0 all the same.
    QVERIFY(!p.setBoxItems(QStringLiteral("1"), QStringLiteral("a"), BoxItem::TypeBooking, {booking("b1", 100)}, c1, c2, c3));
    QCOMPARE(c1 + c2 + c3, 0);
    QVERIFY(!p.setBookings({booking("b1", 100)}, QStringLiteral("ZELVANTO"), c1, c2, c3));
    QVERIFY(!p.updateBoxItems({booking("b1", 100)}, count));
    QCOMPARE(count, 0);
    QVERIFY(!p.deleteAllDokaloDocuments(BoxItem::TypeAll, count));
    QVERIFY(!p.hasOnlyCSVAccounts());
    QVERIFY(!p.getActiveServices(services));
    QCOMPARE(services, 0);
    // Both strings start filled, so the check below proves that the call clears them and does not
    // merely leave them alone.
    QString id = QStringLiteral("x"), name = QStringLiteral("y");
    p.getBoxItemsTamrikKonto(id, name);
    QVERIFY(id.isEmpty() && name.isEmpty());
}

// Follows the change flag through its life: set in a new plug-in, cleared by a read that finds a
// table, set again by a store or an assignment. A window that polls the flag relies on this cycle
// to know when it has to read again.
void TestZorvanePlugin::changeFlag()
{
    const ActiveCase c;
    KLT::ZorvanePlugin p;
    // A new plug-in reports a change before anything was stored, so a first reader that waits for
    // the flag does load the list.
    QVERIFY(p.isBookingsModified());
    QVERIFY(p.getBookings(true).isEmpty());
    // Without a table the read finds nothing and leaves the flag.
    QVERIFY(p.isBookingsModified());
    int c1, c2, c3;
    // Two items go in and both are new, so c1 and c2 are both 2. The read of bookings that follows
    // returns one item, because the receipt is not a booking.
    QVERIFY(p.setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeAll,
                          {booking("b1", -1000), receipt("r1", {})}, c1, c2, c3));
    QCOMPARE(c1, 2);
    QCOMPARE(c2, 2);
    QCOMPARE(p.getBookings(true).size(), 1);
    QVERIFY(!p.isBookingsModified());
    // The read above asked for bookings alone, yet the answer for the box items is cleared with
    // it. One reader can therefore consume the change that another reader is waiting for.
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
    // Clears the flag that the assignment set. The check after the two dialog reads can then show
    // that they do not raise it.
    p.getBoxItems(true);
    QCOMPARE(p.getBoxItemsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), true).size(), 1);
    QCOMPARE(p.getBookingsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), true).size(), 1);
    QVERIFY(!p.isBoxItemsModified());
    int count = 0;
    // Deleting by kind removes r1 alone: the count is 1, and b1 stays in the table with its
    // assignment.
    QVERIFY(p.deleteAllDokaloDocuments(BoxItem::TypeReceipt, count));
    QCOMPARE(count, 1);
    QVERIFY(!p.isBoxItemsModified());
    QCOMPARE(p.getBoxItems(true).size(), 1);
    QVERIFY(p.getBoxItems(true).first().isAssigned());
}

// The number in each row picks the branch of the switch in refusals(), so a new row needs a new
// case with the same number.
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

// A refused store must leave three traces: the answer false, all counts at 0 and an empty table.
// The counts start at 5 to make a missing reset visible.
void TestZorvanePlugin::refusals()
{
    QFETCH(int, which);
    const ActiveCase c;
    KLT::ZorvanePlugin p;
    p.getBoxItems(true);
    int c1 = 5, c2 = 5, c3 = 5;
    // Starts as true so that a row whose number has no case in the switch fails the test instead
    // of passing unseen.
    bool ok = true;
    switch (which) {
    case 0: ok = p.setBookings({}, QStringLiteral("ZELVANTO"), c1, c2, c3); break;
    case 1: ok = p.setBookings({booking("b1", 1)}, QString(), c1, c2, c3); break;
    case 2: ok = p.setBookingsFromCSV(KLT::BookingAccount(), {booking("b1", 1)}, c1, c2, c3); break;
    case 3: ok = p.setBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE01")), {}, c1, c2, c3); break;
    // An empty list handed in directly is refused. A refresh whose service list is empty answers
    // true instead, as the first row of refresh_data() shows, so the two ways in must not be
    // treated alike.
    case 4: ok = p.setBoxItems(QStringLiteral("1"), QString(), BoxItem::TypeAll, {}, c1, c2, c3); break;
    // The kind asked for is bookings and the item is a receipt. The mismatch refuses the list as a
    // whole; the item is not skipped or stored under its own kind.
    case 5: ok = p.setBoxItems(QStringLiteral("1"), QString(), BoxItem::TypeBooking, {receipt("r1", {})}, c1, c2, c3); break;
    }
    QVERIFY(!ok);
    QCOMPARE(c1, 0);
    QCOMPARE(c2, 0);
    QCOMPARE(c3, 0);
    QVERIFY(c.table().boxItems().isEmpty());
}

// Checks the four assigning calls first without a case, then follows two bookings through
// assigning and releasing, using the unassigned count as the witness: 2, then 1, then 2 again.
void TestZorvanePlugin::assignNeedsCase()
{
    {
        // The inner block ends this guard before the real case is opened below. Both work on the
        // same global slot, and the destructor of either one deletes every case.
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
    // The same change seen from the other side: of two bookings one is assigned, so the assigned
    // count and the unassigned count are both 1.
    QCOMPARE(p.countBookings(KLT::BoxItemSearchAll, KLT::BoxItemAssigned), 1);
    QVERIFY(p.reassignBookingsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), QString()));
    QCOMPARE(p.countUnassignedBookings(), 2);
    // The call before released the form's booking, so nothing is left to release and the answer is
    // false. The return value tells whether something changed, not whether the call was allowed.
    QVERIFY(!p.reassignBookingsForDialog(QStringLiteral("Wk_[M]\\Wk0001_"), QString()));
}

// The expected number is 0 for online banking, 1 for a CSV account and 2 for the box. The last row
// also expects 0, together with the result false, so the number means something only when the
// result is true.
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

// Builds each mix of sources and asks which service leads. In the first row banking and the box
// are both there and the answer is 0, so banking goes ahead of the box.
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
    // This answer depends on the two account lists of the case alone. It is asked before the
    // service runs or anyone has signed in.
    QCOMPARE(p.hasOnlyCSVAccounts(), csv && !online);

    // The box's state comes from the service: a running one with or without the account's box.
    QTemporaryDir dir;
    DienstCertificates certs;
    QVERIFY(certs.make(dir.path()));
    const QString data = dir.filePath(QStringLiteral("dienst"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/box")));
    DienstProcess::writeAccounts(data, {{QStringLiteral("1001"), QStringLiteral("jana"), QStringLiteral("pw-1"), 2}});
    // The presence of the account's file is what makes the box active for the service. The file
    // object closes at the end of this block, so its content is on disk before the service starts.
    if (box) {
        QFile f(data + QStringLiteral("/box/1001.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("{\"items\":[]}");
    }
    DienstProcess service;
    QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
    // The order matters: the service has to run before its base URL is known, the options have to
    // be set before the manager reloads them, and only then can the login reach this test's own
    // service.
    setCloudOptions(service.baseUrl(), certs.path("ca.pem"), 5000, QStringLiteral("test-client"));
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    cloud->reloadOptions();
    QVERIFY(cloud->login(QStringLiteral("jana"), QStringLiteral("pw-1")).isOk());
    bool active = false;
    // The box's state has to be asked for after the login and before getActiveServices(), which
    // answers from what is known by then.
    QVERIFY(cloud->loadDokaloStatus(active).isOk());
    int got = 7;
    QCOMPARE(p.getActiveServices(got), result);
    QCOMPARE(got, services);
    // The manager outlives this test and the next row starts a service of its own, so the session
    // must not be carried over.
    cloud->logout();
}

// A case opened again shows the receipts it holds at once, before anyone
// signed in and the box's state was asked; a case without receipts does not
// offer the box while its state is not known.
void TestZorvanePlugin::receiptsOfTheCaseShownAtOnce()
{
    const ActiveCase c;
    KLT::ZorvanePlugin p;
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    // Earlier tests share this manager, and one that failed a check returned before its own
    // logout. Without this the box's state might already be known and the first answer below would
    // prove nothing.
    if (cloud->isLoggedIn())
        cloud->logout();
    int got = 7;
    QVERIFY(!p.getActiveServices(got));
    int c1 = 0, c2 = 0, c3 = 0;
    // The receipt goes straight into the case without any service. The answer then changes from
    // false to true with service 2, the box, so the content of the case is enough to offer it.
    QVERIFY(p.setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeReceipt,
                          {receipt(QStringLiteral("r1"), {})}, c1, c2, c3));
    QCOMPARE(c2, 1);
    QVERIFY(p.getActiveServices(got));
    QCOMPARE(got, 2);
}

// Checks the catalogue at a few fixed points: the three levels of the tree from top node to group
// to category, the two special entries, and the way from a category to a form line.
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
    // A category leads to a form in two parts, the dialog and the path of the line within it. Not
    // every category has such a target: the one asked for last gives an empty list, which callers
    // have to expect.
    const auto fragments = p.getDatapathFragmentListForTaxCategory(QStringLiteral("2100768"));
    QCOMPARE(fragments.size(), 1);
    QCOMPARE(fragments.first().dialog, QStringLiteral("Wk_[M]\\Wk0001_"));
    QCOMPARE(fragments.first().datapath, QStringLiteral("Fortbildungskosten"));
    QVERIFY(p.getDatapathFragmentListForTaxCategory(QStringLiteral("2080256")).isEmpty());
}

// Banking and the box remember their cloud accounts separately, and the counts for active accounts
// look at the visible list alone.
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
    // Storing receipts under account 1002 changes the box's account. The banking account asked for
    // after it is still 1001, so a user can have the two under different sign-ins.
    QVERIFY(p.setBoxItems(QStringLiteral("1002"), QStringLiteral("box"), BoxItem::TypeReceipt, {receipt("r1", {})}, c1, c2, c3));
    p.getBoxItemsTamrikKonto(id, name);
    QCOMPARE(id, QStringLiteral("1002"));
    p.getBankingTamrikKonto(id, name);
    QCOMPARE(id, QStringLiteral("1001"));
    // DE01 is in the visible list and DE09 is not. Both bookings are stored, hence 2 in the full
    // count, but one belongs to an active account, hence 1 in the two narrower ones.
    QVERIFY(p.setBookings({booking("b1", 5, "DE01"), booking("b2", 6, "DE09")}, QStringLiteral("ZELVANTO"), c1, c2, c3));
    QCOMPARE(p.countOnlineBookingsForActiveAccounts(), 1);
    QCOMPARE(p.countBookings(KLT::BoxItemSearchActiveAccounts, KLT::BoxItemAssignAll), 1);
    QCOMPARE(p.countBookings(KLT::BoxItemSearchAll, KLT::BoxItemAssignAll), 2);
}

namespace {

// Builds on booking(), so the date and source are the same. Counterparty and text are replaced
// because they take part when bookings are compared or matched.
BoxItem categorised(const QString& id, int cents, const QString& category, const QString& person = QStringLiteral("Verein"),
                    const QString& text = QStringLiteral("Beitrag"))
{
    BoxItem b = booking(id, cents);
    b.setCategory(category);
    b.setPerson(person);
    b.setPurpose({text});
    return b;
}

// Reads one field of a form in cents. A record or field that does not exist gives 0 just like an
// empty one, so a comparison with 0 does not show that the line was ever created.
qint64 cents(Steuer* root, const QString& record, const QString& field)
{
    const DatenBase* db = root->findDB(record);
    const Variable* v = db ? db->getVar(field) : nullptr;
    return v ? v->value().toEuro().cents() : 0;
}

// Keys of the two forms. A single line is named by the key, a backslash and the field, as in So +
// "\\Spenden" below, and the totals per line are looked up under that joined name.
const QString So = QStringLiteral("So_[M]\\So0001_");
const QString Hh = QStringLiteral("Hh_[M]\\Hh0001_");

} // namespace

// Bookings filed into a form's lines make its values: each line moves by its
// bookings' total, what the user typed beside them stays; a new category
// moves the amount to the new line; removed bookings take theirs along; the
// totals survive the case file, so a second filing counts nothing twice.
void TestZorvanePlugin::formLinesFollowTheirBookings()
{
    ActiveCase c;
    auto* p = KLT::ZorvanePlugin::instance();
    // An amount of 50.00 typed by the user before any booking is filed. It has to survive every
    // later step of the test, which is why the donation line never falls below 5000 cents.
    c.root()->GetDB(So, true)->getVar(QStringLiteral("Spenden"), QString(), true)->setValue(EuroType::fromCents(5000));
    int c1, c2, c3;
    // Payments are negative and raise a line, while the refund k2 is positive and lowers it. The
    // two donations, the insurance payment and the refund belong to one form; x1 belongs to the
    // other.
    const BoxItem d1 = categorised("d1", -10000, QStringLiteral("2030256"));
    const BoxItem d2 = categorised("d2", -2550, QStringLiteral("2030256"));
    const BoxItem k1 = categorised("k1", -30000, QStringLiteral("2020256"), QStringLiteral("Krankenkasse"));
    const BoxItem k2 = categorised("k2", 2000, QStringLiteral("2020272"), QStringLiteral("Krankenkasse"), QStringLiteral("Erstattung"));
    const BoxItem other = categorised("x1", -999, QStringLiteral("2070512"), QStringLiteral("Putzhilfe"));
    QVERIFY(p->setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeBooking, {d1, d2, k1, k2, other},
                           c1, c2, c3));

    QCOMPARE(p->getFittingBookings(So).size(), 4);  // the household service feeds another form
    QCOMPARE(p->assignFittingBookings(So), 4);
    // The line turns the sign of the bookings round and adds to what was there: 5000 typed, plus
    // 10000 from d1 and 2550 from d2, makes 17550.
    QCOMPARE(cents(c.root(), So, QStringLiteral("Spenden")), qint64(5000 + 10000 + 2550));
    QCOMPARE(cents(c.root(), So, QStringLiteral("Krankenversicherung")), qint64(30000 - 2000));  // the refund lowers it
    // A filed booking no longer counts as fitting. That is what keeps a second filing from adding
    // the same amounts again.
    QVERIFY(p->getFittingBookings(So).isEmpty());
    QCOMPARE(p->assignFittingBookings(So), 0);  // filed once
    QCOMPARE(cents(c.root(), So, QStringLiteral("Spenden")), qint64(17550));
    QVERIFY(p->getBoxItemsForDialog(Hh, true).isEmpty());

    // d2 is a household service after all: it leaves the donations; of a
    // household service only the labour counts, so it waits for its share
    // before it enters the line (its purpose names none).
    BoxItem moved = d2;
    // Fetches the stored copy of d2, because the local one was made before the filing and knows
    // nothing of its assignment. An update built from the local copy would hand back a booking
    // without it.
    for (const BoxItem& b : p->getBoxItems(false))
        if (b.getID() == QLatin1String("d2"))
            moved = b;
    // Changes the copy in hand and nothing else. The table and the form lines follow when
    // updateBoxItems() is called below.
    QVERIFY(moved.changeCategory(QStringLiteral("2070512"), QStringLiteral("Haushaltsnahe Dienstleistungen")));
    int n = 0;
    QVERIFY(p->updateBoxItems({moved}, n));
    // The old line gives up d2's share at once: 17550 less 2550 is 15000. The new line stays at 0
    // because the labour share is not known yet.
    QCOMPARE(cents(c.root(), So, QStringLiteral("Spenden")), qint64(15000));
    QCOMPARE(cents(c.root(), Hh, QStringLiteral("HaushaltsnaheDienste")), qint64(0));
    // Two bookings wait here: d2, which has just moved, and x1, which had this category from the
    // start.
    QCOMPARE(p->getLabourShareMissing(Hh).size(), 2);
    // The share is given in cents and here equals the whole payment of 25.50. With it known, the
    // next filing takes d2 and leaves x1 waiting.
    QVERIFY(p->setLabourShare(QStringLiteral("d2"), 2550));
    QCOMPARE(p->assignFittingBookings(Hh), 1);  // d2; the other still waits
    QCOMPARE(cents(c.root(), Hh, QStringLiteral("HaushaltsnaheDienste")), qint64(2550));
    QCOMPARE(p->getBoxItemsForDialog(Hh, true).size(), 1);

    // Saved and read again: the totals are known, nothing is counted twice.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fall.quon"));
    QCOMPARE(CaseFile::writeCase(path, *c.root(), FilePropertiesDict()), DB_ERROR(0));
    // The result holds the case that was read, and the view made from it below merely points into
    // it. The result therefore has to stay alive as long as the view is used.
    CaseFile::LoadResult loaded = CaseFile::readCase(path);
    QVERIFY(loaded.steuer);
    Sks0001_ back(loaded.steuer.get());
    // This total is the part that comes from bookings, 10000 from d1. The field itself shows
    // 15000, as the typed 5000 are not in the total; keeping the two apart is what lets a later
    // change move the bookings' part alone.
    QCOMPARE(back.lineTotal(So + QStringLiteral("\\Spenden")), qint64(10000));
    // The share given survives the file; the other household service gets its own.
    QCOMPARE(back.labourShare(QStringLiteral("d2")), qint64(2550));
    // Nothing to file yet: d2 is in the line already and x1 still lacks its share. Giving the 999
    // cents frees it, and the line grows to 3549.
    QCOMPARE(back.assignFittingBookings(Hh), 0);
    QVERIFY(back.setLabourShare(QStringLiteral("x1"), 999));
    QCOMPARE(back.assignFittingBookings(Hh), 1);  // the other household service joins d2
    QCOMPARE(cents(loaded.steuer.get(), Hh, QStringLiteral("HaushaltsnaheDienste")), qint64(2550 + 999));
    QCOMPARE(cents(loaded.steuer.get(), So, QStringLiteral("Spenden")), qint64(15000));

    // Removed bookings take their amounts along; the user's own 50,00 stay.
    QVERIFY(back.deleteBoxItems({d1}, n));
    // 15000 less the 10000 of d1 leaves the typed amount. With its last booking gone the line also
    // leaves the list of booked lines, although its value is not 0.
    QCOMPARE(cents(loaded.steuer.get(), So, QStringLiteral("Spenden")), qint64(5000));
    QVERIFY(!back.bookedLines().contains(So + QStringLiteral("\\Spenden")));
    // Out of the form: the line loses the bookings.
    QVERIFY(back.reassignBoxItemsForDialog(So, QString()));
    // The payment and the refund had made 28000 here. Both leave together and nothing was typed in
    // this line, so it returns to 0.
    QCOMPARE(cents(loaded.steuer.get(), So, QStringLiteral("Krankenversicherung")), qint64(0));
}

// "Auf alle gleichartigen anwenden": the bookings of the same counterparty
// and text, digits, case and spacing of the text aside.
void TestZorvanePlugin::bookingsLikeOne()
{
    ActiveCase c;
    auto* p = KLT::ZorvanePlugin::instance();
    int c1, c2, c3;
    // One booking for each reason to match or not: s2 differs from s1 in digits, case and spacing
    // alone, s3 has another text, and s4 has the same text from another counterparty.
    QVERIFY(p->setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeBooking,
                           {categorised("s1", -4500, QStringLiteral("0"), QStringLiteral("Stadtwerke"), QStringLiteral("Abschlag 01/2018")),
                            categorised("s2", -4500, QStringLiteral("0"), QStringLiteral("Stadtwerke"), QStringLiteral("ABSCHLAG  02/2018")),
                            categorised("s3", -4500, QStringLiteral("0"), QStringLiteral("Stadtwerke"), QStringLiteral("Nachzahlung 2017")),
                            categorised("s4", -4500, QStringLiteral("0"), QStringLiteral("Gaswerk"), QStringLiteral("Abschlag 01/2018"))},
                           c1, c2, c3));
    QStringList ids;
    for (const BoxItem& b : p->getBookingsLike(categorised("s1", -4500, QStringLiteral("0"), QStringLiteral("Stadtwerke"),
                                                           QStringLiteral("Abschlag 01/2018"))))
        ids << b.getID();
    // The booking asked about is in its own answer, so applying something to the whole list covers
    // it too. With the month number dropped, "Abschlag 01/2018" and "ABSCHLAG  02/2018" count as
    // the same text.
    QCOMPARE(ids, (QStringList{"s1", "s2"}));
}

// Online bookings the service has not filed go through the categorisation
// engine (the salary is no longer "not for my tax"); a booking that the bank's
// file brought already, or brings later, is counted once.
void TestZorvanePlugin::onlineBookingsFiledAndMatched()
{
    QTemporaryDir dir;
    DienstCertificates certs;
    QVERIFY(certs.make(dir.path()));
    const QString data = dir.filePath(QStringLiteral("dienst"));
    QVERIFY(QDir().mkpath(data + QStringLiteral("/banking")));
    DienstProcess::writeAccounts(data, {{QStringLiteral("1001"), QStringLiteral("jana"), QStringLiteral("pw-1"), 2}});
    // Builds one booking as the service would deliver it, with the category "0", so that filing it
    // is left to the plug-in. All texts go into one arg() call, which fills the places in a single
    // pass; a percent sign inside a text would not be taken for a place.
    const auto online = [](const char* id, const char* date, const char* cents, const char* person, const char* text) {
        return QStringLiteral(R"({"id":"%1","type":1,"source":"ZELVANTO","date":"%2","amountCents":"%3","person":"%4","purpose":["%5"],"accountId":"DE01","category":"0"})")
            .arg(QLatin1String(id), QLatin1String(date), QLatin1String(cents), QString::fromUtf8(person), QString::fromUtf8(text));
    };
    QFile f(data + QStringLiteral("/banking/1001.json"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(("{\"accounts\":[{\"id\":\"DE01\",\"bookings\":["
             + online("o1", "2018-03-30", "341255", "ACME Maschinenbau GmbH", "LOHN / GEHALT 03/2018") + ","
             + online("o2", "2018-03-01", "-75000", "Hausverwaltung", "Miete März") + "]}]}")
                .toUtf8());
    // The file object lives until the end of the test, so it has to be closed by hand. Otherwise
    // the service could start while part of the content is still buffered.
    f.close();
    DienstProcess service;
    QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
    setCloudOptions(service.baseUrl(), certs.path("ca.pem"), 5000, QStringLiteral("test-client"));
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    cloud->reloadOptions();
    QVERIFY(cloud->login(QStringLiteral("jana"), QStringLiteral("pw-1")).isOk());

    const ActiveCase c;
    auto* p = KLT::ZorvanePlugin::instance();
    // The counterpart to the lambda above: the same kind of booking as a bank's file brings it,
    // marked as local and with an id of its own. A match between the two cannot rest on the id.
    const auto fromFile = [](const char* id, const QDate& date, int cents, const char* person, const char* text) {
        BoxItem b(BoxItem::TypeBooking, QString::fromLatin1(id));
        b.setSource(KLT::BookingSource::Local);
        b.setDate(date);
        b.setAmount(EuroType::fromCents(cents));
        b.setPerson(QString::fromUtf8(person));
        b.setPurpose({QString::fromUtf8(text)});
        return b;
    };
    const KLT::BookingAccount giro(QStringLiteral("DE01"), QStringLiteral("Giro"));
    int c1 = 0, c2 = 0, c3 = 0;
    // The rent came with the bank's file first.
    QCOMPARE(int(p->storeBookingsFromCSV(giro, {fromFile("f1", QDate(2018, 3, 1), -75000, "Hausverwaltung", "Miete März")},
                                         c1, c2, c3)),
             int(KLT::ImportBoxItemNoError));
    // The service offers two bookings, the salary and the rent. The rent has the account, date,
    // amount, counterparty and text of the stored f1 and must not become a second entry.
    QVERIFY(p->updateBoxItemsFromCloud(BoxItem::TypeBooking, c1, c2, c3));
    QStringList stored;
    for (const BoxItem& b : c.table().boxItems(BoxItem::TypeBooking))
        stored << b.getID() + QLatin1Char('=') + b.getCategory();
    // The rent keeps its id f1 and its category "0". The salary arrives as o1, and its category
    // "0" from the service has become 1010256.
    QCOMPARE(stored.join(QLatin1Char('|')), QStringLiteral("f1=0|o1=1010256"));  // the online rent is the file's
    // The salary in a later file: known from the service, not added.
    QCOMPARE(int(p->storeBookingsFromCSV(giro,
                                         {fromFile("f2", QDate(2018, 3, 30), 341255, "ACME Maschinenbau GmbH",
                                                   "LOHN / GEHALT 03/2018")},
                                         c1, c2, c3)),
             int(KLT::ImportBoxItemNothingChanged));
    // The salary from the file carries the id f2 but is recognised as o1. The table still holds
    // the two bookings from before, whichever source came first.
    QCOMPARE(c.table().boxItems(BoxItem::TypeBooking).size(), 2);
}

// Works on a case of its own instead of the active slot and through the table directly, so it sets
// the year itself. It checks that items, pictures, assignments and accounts come back from the
// file unchanged.
void TestZorvanePlugin::survivesCaseFile()
{
    QTemporaryDir dir;
    Steuer steuer;
    steuer.setModi(1);
    steuer.setSteuerjahr(2018);  // the bookings' year
    Sks0001_ t(&steuer);
    int c1, c2, c3;
    BoxItem b = booking("b1", -1234);
    b.setPurpose({QStringLiteral("Miete"), QStringLiteral("März")});
    QCOMPARE(int(t.setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeAll,
                               {b, receipt("r1", {"thumbnails/r1d1"})}, c1, c2, c3, true)), 0);
    // The receipt passed here has no documents, unlike the stored one. Its id is enough to find
    // the entry that gets the picture.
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
    // The stored path is the dialog and the fragment from the assignment joined by a backslash.
    QCOMPARE(items.at(0).getDatapathes(), QStringList{QStringLiteral("Wk_[M]\\Wk0001_\\Kontofuehrung")});
    QCOMPARE(items.at(1).getDocuments().first().getThumbnailPath(), QStringLiteral("thumbnails/r1d1"));
    QCOMPARE(back.boxItemThumbnail(QStringLiteral("r1")), png());
    QCOMPARE(back.getVisibleCSVAccounts(), QStringLiteral(R"([{"id":"DE09","name":"Import"}])"));
    QString id, name;
    // The list was stored for all kinds at once, so its cloud account also counts as the one for
    // bookings.
    back.cloudAccount(BoxItem::TypeBooking, id, name);
    QCOMPARE(id, QStringLiteral("1001"));
    // The same list again keeps the use and changes nothing; a shorter one removes.
    QCOMPARE(int(Sks0001_(loaded.steuer.get()).setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeAll,
                                                              {b, receipt("r1", {"thumbnails/r1d1"})}, c1, c2, c3, true)),
             int(KLT::ImportBoxItemNothingChanged));
    QVERIFY(Sks0001_(loaded.steuer.get()).boxItems().first().isAssigned());
    QCOMPARE(int(Sks0001_(loaded.steuer.get()).setBoxItems(QStringLiteral("1001"), QStringLiteral("jana"), BoxItem::TypeAll,
                                                              {b}, c1, c2, c3, true)), 0);
    // A list for all kinds stands for the full state: r1 is missing from the shorter one, so it is
    // removed and counted in c3. A caller must not pass a part of the items this way and expect
    // the rest to stay.
    QCOMPARE(c3, 1);
    QCOMPARE(Sks0001_(loaded.steuer.get()).boxItems().size(), 1);
}

// The rows go from a good picture to data that fails in different ways. What counts is whether the
// bytes can be used as a picture, not what they claim to be.
void TestZorvanePlugin::thumbnailChecked_data()
{
    QTest::addColumn<QByteArray>("picture");
    QTest::addColumn<bool>("stored");
    QTest::newRow("png") << png() << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("not a picture") << QByteArray("<html>nope</html>") << false;
    // A PNG starts with 8 bytes of signature and a header chunk of 25, so 40 bytes still contain a
    // correct beginning. A check of the signature alone would accept this row; the expected
    // refusal needs the image data to be read.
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
    // Compares the bytes themselves: an accepted picture is kept exactly as given, and a refused
    // one leaves the item with an empty thumbnail.
    QCOMPARE(t.boxItemThumbnail(QStringLiteral("r1")), stored ? picture : QByteArray());
    // An item the table does not hold gets none.
    QVERIFY(!t.setBoxItemThumbnail(receipt("r9", {}), png()));
}

// Without a session the refresh answers false before it touches its outputs: the counts keep their
// 4. The direct stores behave differently and set the counts to 0 when they refuse.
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

// The column kind is cast to the item type: 0 asks for all items, 1 for bookings and 2 for
// receipts. The numbers after the result are the items stored, the thumbnail requests, the
// pictures kept and the logged failures.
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
    // Each receipt has two documents, a and b, with a thumbnail path each. The rows use this to
    // show that the first document alone decides whether a picture is fetched.
    const auto r = [](const QString& id, const QString& first, const QString& second) {
        return QStringLiteral(R"({"id":"%1","type":2,"source":"COOPERATION","date":"2018-05-01","documents":[{"documentId":"%1a","fileTitle":"a.pdf","thumbnailPath":"%2"},{"documentId":"%1b","fileTitle":"b.pdf","thumbnailPath":"%3"}]})")
            .arg(id, first, second);
    };
    QTest::newRow("empty list: code 2, nothing stored") << QString() << QString() << 0 << true << 0 << 0 << 0 << 0;
    // The box holds r1 with a usable path, but bookings alone were asked for. The receipt is
    // neither stored nor its picture requested.
    QTest::newRow("bookings only: no thumbnail request") << r("r1", "thumbnails/r1a", "") << b1 + "," + b2 << 1 << true << 2 << 0 << 0 << 0;
    // The second document has a path and a file waits for it, yet no request is made. There is no
    // falling back to a later document.
    QTest::newRow("empty first path: no request") << r("r1", "", "thumbnails/r1b") << QString() << 2 << true << 1 << 0 << 0 << 0;
    QTest::newRow("receipts and bookings") << r("r1", "thumbnails/r1a", "") + "," + r("r2", "thumbnails/r2a", "") << b1 << 0 << true << 3 << 2 << 2 << 0;
    // Both pictures are requested, the first one is refused and logged, and the second is kept.
    // The receipt with the bad picture is still stored, so the result stays true with 2 items and
    // 1 picture.
    QTest::newRow("a thumbnail that is no picture: logged, the rest handled")
        << r("bad", "thumbnails/bada", "") + "," + r("r2", "thumbnails/r2a", "") << QString() << 2 << true << 2 << 2 << 1 << 1;
    QTest::newRow("a broken item: false, nothing stored") << QStringLiteral(R"({"id":"x","type":2,"date":"kaputt"})") << QString() << 0 << false << 0 << 0 << 0 << 0;
}

// Runs one refresh against a real service with the row's data and checks the outcome from several
// sides: the answer and counts, the progress bar, the pictures in the case, the log, and the
// requests the service saw.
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
    // QVERIFY leaves the function it stands in, which here is the lambda. A file that cannot be
    // opened marks the test as failed, but the lines after the call still run.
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
    // Starts like a GIF but holds no image, so it reaches the client as an ordinary answer and is
    // turned away when the picture is checked.
    write(QStringLiteral("box/1001/bada.thumb"), "GIF89a-but-not-really");
    DienstProcess service;
    QVERIFY(service.start(data, certs.path("server.pem"), certs.path("server.key")));
    setCloudOptions(service.baseUrl(), certs.path("ca.pem"), 5000, QStringLiteral("test-client"));
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    cloud->reloadOptions();
    QVERIFY(cloud->login(QStringLiteral("jana"), QStringLiteral("pw-1")).isOk());

    const ActiveCase c;
    KLT::ZorvanePlugin p;
    // The progress counters and the captured log run on through the whole program and include
    // earlier rows. The values from before the refresh are kept so that the differences can be
    // checked.
    const int startsBefore = kxMainProgressBar::startCount();
    const int stepsBefore = kxMainProgressBar::stepCount();
    const int assertsBefore = KltPlatformApi::LogCapture::lines().filter(QStringLiteral("Thumbnail speichern fehlgeschlagen")).size();
    int c1 = 0, c2 = 0, c3 = 0;
    // The lambda is called on the spot to limit the guard's life to the refresh. The flag is gone
    // again before the checks below run.
    const bool ok = [&] {
        const KltPlatformApi::TestFlagsGuard flags(TESTFLAG_NO_ASSERT_MSG);
        return p.updateBoxItemsFromCloud(BoxItem::Type(kind), c1, c2, c3);
    }();
    QCOMPARE(ok, result);
    QCOMPARE(c.table().boxItems().size(), stored);
    // The case starts empty, so the number of items added equals the number it holds.
    QCOMPARE(c2, stored);
    if (stored > 0) {
        // One refresh starts the bar once and steps it once per stored item, whatever its kind:
        // two receipts and one booking make 3 steps, although two pictures are fetched.
        QCOMPARE(kxMainProgressBar::startCount(), startsBefore + 1);
        QCOMPARE(kxMainProgressBar::stepCount() - stepsBefore, stored);
        QString id, name;
        p.getBoxItemsTamrikKonto(id, name);
        if (kind != 1) {
            QCOMPARE(id, QStringLiteral("1001"));
            QCOMPARE(name, QStringLiteral("jana"));
        }
    } else {
        // With an empty or broken list the bar is never started, so nothing flashes up for a
        // refresh that stores nothing.
        QCOMPARE(kxMainProgressBar::startCount(), startsBefore);
    }
    int held = 0;
    // Counts the pictures from the case itself and decodes each one again, so a stored thumbnail
    // is known to be a readable image.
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
    // The item list is fetched with one request for every kind, also when bookings alone are
    // wanted. Thumbnails come on top, one request for each stored receipt whose first path is not
    // empty.
    QCOMPARE(calls.count(QStringLiteral("GET /api/v1/box/items")), 1);
    QCOMPARE(calls.count(QStringLiteral("GET /api/v1/box/thumbnails/")), thumbnails);
    cloud->logout();
}

// A bank file of December to January in the case of 2018 stores only 2018's
// booking and says how many it kept out; the import's per-item answer
// belongs to the items handed in. Online bookings of 2025 stay out of it
// altogether, and the case of 2025 takes them.
// A bank file's reading stored as the table takes it: the bookings of
// another year kept out and counted, two equal bookings of the file both
// added, one there already known again and its missing category filled in
// from the categorisation, each booking of the year told once; the reading
// is taken. The case holds the very bookings the road before gives (every
// booking an item, categorised, stored), and the same file again adds none.
void TestZorvanePlugin::bankFileTakenAsStored()
{
    const QByteArray file = QStringLiteral(
                                "\"IBAN:\";\"DE44 5001 0517 5407 3249 31\"\n"
                                "Buchungstag;Valuta;Empfänger;Verwendungszweck;IBAN;Betrag\n"
                                "28.12.2017;;Stadtwerke;Abschlag Dezember;;-80,00\n"
                                "01.03.2018;;Hausverwaltung;Miete März;DE02120300000000202051;-750,00\n"
                                "03.03.2018;;Tankstelle Süd;Kartenzahlung;;-45,00\n"
                                "03.03.2018;;Tankstelle Süd;Kartenzahlung;;-45,00\n"
                                "30.03.2018;;ACME Maschinenbau GmbH;LOHN / GEHALT 03/2018;;3.412,55\n")
                                .toUtf8();
    // All five rows are read, the one from 2017 among them. The reader does not look at the tax
    // year; that happens when the reading is stored.
    const KLT::BankCsvResult read = KLT::BankCsvReader::read(file);
    QVERIFY2(read.ok(), qPrintable(read.error));
    QCOMPARE(read.bookings.size(), 5);
    // the categorisation, as the rules would give it
    const std::function<void(BoxItem&)> prepare = [](BoxItem& b) {
        if (b.getPerson() == QLatin1String("Hausverwaltung"))
            b.setCategory(QStringLiteral("2010256"));
        else if (b.getPerson().startsWith(QLatin1String("ACME")))
            b.setCategory(QStringLiteral("1010256"));
    };
    // The rent was there already, without a category.
    const BoxItem rent = read.bookings.at(1).boxItem(read.account);
    int c1 = 0, c2 = 0, c3 = 0;

    // The expected result is produced first, by the longer way through full items. It is declared
    // outside the block because the case it comes from has to be gone before the next one takes
    // the slot.
    QList<BoxItem> before;
    {
        ActiveCase slower;
        KLT::ZorvanePlugin* p = KLT::ZorvanePlugin::instance();
        QCOMPARE(int(p->storeBookingsFromCSV(read.account, {rent}, c1, c2, c3)), int(KLT::ImportBoxItemNoError));
        QList<BoxItem> items = read.boxItems();
        for (BoxItem& b : items)
            prepare(b);
        QCOMPARE(int(p->storeBookingsFromCSV(read.account, items, c1, c2, c3)), int(KLT::ImportBoxItemNoError));
        before = slower.table().bookings();
    }

    ActiveCase c;
    KLT::ZorvanePlugin* p = KLT::ZorvanePlugin::instance();
    QCOMPARE(int(p->storeBookingsFromCSV(read.account, {rent}, c1, c2, c3)), int(KLT::ImportBoxItemNoError));
    QStringList told;
    const std::function<void(const BoxItem&, bool)> taken = [&told](const BoxItem& b, bool added) {
        told << QStringLiteral("%1 %2 %3").arg(b.getPerson(), b.getCategory(), added ? "neu" : "da");
    };
    // The store empties the reading it is given. The copy goes in, so the original is still there
    // for the comparison and for the second import further down.
    KLT::BankCsvResult reading = read;
    QCOMPARE(int(p->storeBankFile(std::move(reading), c1, c2, c3, prepare, taken)), int(KLT::ImportBoxItemNoError));
    QVERIFY(reading.bookings.isEmpty());
    QCOMPARE(read.bookings.size(), 5); // a copy given keeps the original whole
    // Of five rows the one from December 2017 is kept out, which leaves c1 at 4. Three are added,
    // the two fuel payments and the salary; the rent was there and is counted in c3.
    QCOMPARE(c1, 4);
    QCOMPARE(c2, 3);
    QCOMPARE(c3, 1);
    QCOMPARE(KLT::CaseYear::lastKeptOut(), 1);
    // The callback hears of the bookings in the order of the file and after the categorisation, so
    // the rent is already reported with its new category. The fuel payments stay at "0" because
    // the rules above give them none, and the row of 2017 is not reported.
    QCOMPARE(told, QStringList({"Hausverwaltung 2010256 da", "Tankstelle Süd 0 neu", "Tankstelle Süd 0 neu",
                                "ACME Maschinenbau GmbH 1010256 neu"}));
    const QList<BoxItem> lean = c.table().bookings();
    QCOMPARE(lean.size(), 4);
    QCOMPARE(lean.at(0).getCategory(), QStringLiteral("2010256"));
    // The two fuel payments are equal in every column, so they need different ids to remain two
    // entries.
    QVERIFY(lean.at(1).getID() != lean.at(2).getID());
    QCOMPARE(lean, before);

    // The same file again: nothing new, nothing told as added.
    told.clear();
    // Passes a new copy, as the call consumes its argument. All four bookings of the year are
    // found again and reported as known, including both fuel payments: the second one matches the
    // second entry and is not taken for an extra.
    QCOMPARE(int(p->storeBankFile(KLT::BankCsvResult(read), c1, c2, c3, prepare, taken)),
             int(KLT::ImportBoxItemNothingChanged));
    QCOMPARE(c2, 0);
    QCOMPARE(told.size(), 4);
    QVERIFY(told.filter(QStringLiteral(" neu")).isEmpty());
    QCOMPARE(c.table().bookings(), before);
}

// Shows the year filter on two ways in, the bank file and the online list, with the message it
// leaves behind. The count and text describe the latest store, so they must be read before the
// next one.
void TestZorvanePlugin::onlyTheCasesYear()
{
    ActiveCase c;
    KLT::ZorvanePlugin* p = KLT::ZorvanePlugin::instance();
    // The text contains the id, so no two of these bookings look alike. What is missing afterwards
    // was kept out by its date and not taken for a duplicate.
    const auto at = [](const char* id, const QDate& day, int cents) {
        BoxItem b(BoxItem::TypeBooking, QString::fromLatin1(id));
        b.setDate(day);
        b.setAmount(EuroType::fromCents(cents));
        b.setAccountID(QStringLiteral("DE01"));
        b.setPerson(QStringLiteral("Deutsches Rotes Kreuz"));
        b.setPurpose({QStringLiteral("Spende %1").arg(QString::fromLatin1(id))});
        return b;
    };
    int c1 = 0, c2 = 0, c3 = 0;
    std::vector<bool> added;
    QCOMPARE(int(p->storeBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE01")),
                                         {at("dec", QDate(2017, 12, 28), -4000), at("jan", QDate(2018, 1, 3), -5000),
                                          at("next", QDate(2019, 1, 2), -6000)},
                                         c1, c2, c3, &added)),
             int(KLT::ImportBoxItemNoError));
    QCOMPARE(c2, 1);
    // The answer has one entry for each item handed in, also for those kept out, and stays in
    // their order. A caller can therefore pair it with its own list by index.
    QCOMPARE(added, (std::vector<bool>{false, true, false}));
    QCOMPARE(KLT::CaseYear::lastKeptOut(), 2);
    QCOMPARE(KLT::CaseYear::lastKeptOutText(), QStringLiteral("2 Buchungen sind nicht aus dem Steuerjahr 2018 und wurden "
                                                         "nicht übernommen: In die Steuererklärung 2018 gehören nur "
                                                         "Buchungen dieses Jahres."));
    QStringList ids;
    for (const BoxItem& b : c.table().boxItems(BoxItem::TypeBooking))
        ids << b.getID();
    QCOMPARE(ids, QStringList{QStringLiteral("jan")});

    // Online: all of another year, nothing stored, told as one.
    BoxItem online = at("o1", QDate(2025, 3, 15), -4000);
    online.setSource(KLT::BookingSource::Zelvanto);
    // The store succeeds although its one booking was kept out. A list that is empty after the
    // year filter is not a refusal, unlike a list that was handed in empty.
    QVERIFY(p->setBoxItems(KLT::UserGlobalId(), QString(), BoxItem::TypeBooking, {online}, c1, c2, c3));
    QCOMPARE(c2, 0);
    QCOMPARE(c.table().boxItems(BoxItem::TypeBooking).size(), 1);
    QCOMPARE(KLT::CaseYear::lastKeptOutText().left(50), QStringLiteral("1 Buchung ist nicht aus dem Steuerjahr 2018 und wu"));
    // A receipt is dated by its upload and stays.
    QVERIFY(KLT::CaseYear::fits(BoxItem(BoxItem::TypeReceipt, QStringLiteral("r")), 2018));
    // The same booking, unchanged, is accepted once the case is for 2025. The count of those kept
    // out returns to 0, so an old message does not linger after a store that keeps nothing out.
    c.root()->setSteuerjahr(2025);
    QVERIFY(p->setBoxItems(KLT::UserGlobalId(), QString(), BoxItem::TypeBooking, {online}, c1, c2, c3));
    QCOMPARE(KLT::CaseYear::lastKeptOut(), 0);
    QCOMPARE(c2, 1);
}

// Each row names a way for bookings to enter the case. The name is compared as text in the test,
// and a name it does not know would run as the last one, "box".
void TestZorvanePlugin::yearFromFirstToLastDay_data()
{
    QTest::addColumn<QString>("road");
    QTest::newRow("bank file") << "file";
    QTest::newRow("bookings of a file") << "csv";
    QTest::newRow("online bookings") << "online";
    QTest::newRow("online service's list") << "box";
}

// The tax year runs from 1 January to 31 December inclusive on every road
// in: the last day of the year before and the first of the next stay out,
// both edges of the year and a booking without a date go in (a bank
// file's bookings are dated), and the bookings kept out are told. The form
// line counts the same days.
void TestZorvanePlugin::yearFromFirstToLastDay()
{
    QFETCH(QString, road);
    ActiveCase c;
    KLT::ZorvanePlugin* p = KLT::ZorvanePlugin::instance();
    // Two days on each side of both edges of the year and one booking without a date. The names
    // end up in the purpose text, by which the stored bookings are recognised later.
    const struct {
        const char* id;
        QDate day;
    } days[] = {{"before", QDate(2017, 12, 31)}, {"first", QDate(2018, 1, 1)}, {"last", QDate(2018, 12, 31)},
                {"after", QDate(2019, 1, 1)}, {"undated", QDate()}};
    QList<BoxItem> items;
    QByteArray file = "Buchungstag;Empfänger;Verwendungszweck;Betrag\n";
    int cents = 1000;
    for (const auto& d : days) {
        BoxItem b(BoxItem::TypeBooking, QString::fromLatin1(d.id));
        b.setSource(road == QLatin1String("csv") || road == QLatin1String("file") ? KLT::BookingSource::Local
                                                                                  : KLT::BookingSource::Zelvanto);
        b.setDate(d.day);
        // Raised before use, the amounts run 11.00, 12.00, 13.00 and so on, so no two bookings are
        // equal. They stay whole euros, which the file's rows below rely on when they divide by
        // 100 and write ",00".
        b.setAmount(EuroType::fromCents(-(cents += 100)));
        b.setAccountID(QStringLiteral("DE01"));
        b.setPerson(QStringLiteral("Deutsches Rotes Kreuz"));
        b.setPurpose({QStringLiteral("Spende %1").arg(QString::fromLatin1(d.id))});
        b.setCategory(QStringLiteral("2030256"));
        items << b;
        // The booking without a date gets no row in the file, so the reader is expected to find
        // four and not five.
        if (d.day.isValid())
            file += QStringLiteral("%1;Deutsches Rotes Kreuz;Spende %2;-%3,00\n")
                        .arg(d.day.toString(QStringLiteral("dd.MM.yyyy")), QString::fromLatin1(d.id))
                        .arg(cents / 100)
                        .toUtf8();
    }
    int c1 = 0, c2 = 0, c3 = 0;
    QStringList wanted{QStringLiteral("Spende first"), QStringLiteral("Spende last")};
    if (road == QLatin1String("file")) {
        KLT::BankCsvResult read = KLT::BankCsvReader::read(file);
        QVERIFY2(read.ok(), qPrintable(read.error));
        QCOMPARE(read.bookings.size(), 4);
        const std::function<void(BoxItem&)> donation = [](BoxItem& b) { b.setCategory(QStringLiteral("2030256")); };
        QCOMPARE(int(p->storeBankFile(std::move(read), c1, c2, c3, donation, {})), int(KLT::ImportBoxItemNoError));
    } else if (road == QLatin1String("csv")) {
        // a file's bookings are dated: one without a date is refused there
        items.removeLast();
        QCOMPARE(int(p->storeBookingsFromCSV(KLT::BookingAccount(QStringLiteral("DE01")), items, c1, c2, c3)),
                 int(KLT::ImportBoxItemNoError));
    } else if (road == QLatin1String("online")) {
        QVERIFY(p->setBookings(items, QStringLiteral("ZELVANTO"), c1, c2, c3));
        wanted << QStringLiteral("Spende undated");
    } else {
        QVERIFY(p->setBoxItems(KLT::UserGlobalId(), QString(), BoxItem::TypeBooking, items, c1, c2, c3));
        wanted << QStringLiteral("Spende undated");
    }
    // The count is the same on every way in: the day before the year and the day after it. The
    // undated booking is either stored or was never handed in, and never shows up here.
    QCOMPARE(KLT::CaseYear::lastKeptOut(), 2);
    QStringList stored;
    for (const BoxItem& b : c.table().boxItems(BoxItem::TypeBooking))
        stored << b.getPurpose().join(QLatin1Char(' '));
    // Both lists are sorted because the test is about which bookings are stored, not about their
    // order in the table.
    stored.sort();
    wanted.sort();
    QCOMPARE(stored, wanted);
    // The donations' line counts all of them.
    QVERIFY(p->assignFittingBookings(QStringLiteral("So_[M]\\So0001_")) == stored.size());
    // The amounts are negative, so subtracting them gives the positive sum the form line shows.
    // For the file it is 1200 + 1300 = 2500 cents; with the undated booking's 1500 it is 4000.
    qint64 total = 0;
    for (const BoxItem& b : c.table().boxItems(BoxItem::TypeBooking))
        total -= b.getAmount().cents();
    // Without this, an empty table would give 0 on both sides of the next comparison and pass.
    QVERIFY(total > 0);
    QCOMPARE(c.table().lineTotal(QStringLiteral("So_[M]\\So0001_\\Spenden")), total);
    QVERIFY(KLT::CaseYear::fits(QDate(2018, 12, 31), 2018));
    QVERIFY(KLT::CaseYear::fits(QDate(), 2018));
    QVERIFY(!KLT::CaseYear::fits(QDate(2019, 1, 1), 2018));
}

// The test class is declared in this source file with Q_OBJECT, so the output of moc has to be
// included here, below the class, for the slots to be known and the program to link.
QUON_TEST(TestZorvanePlugin)
#include "tst_zorvaneplugin.moc"
