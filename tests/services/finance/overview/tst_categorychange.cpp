// Changing the tax category of overview items against the running stand-in
// service: a sample case refuses, local items need neither sign-in nor the
// service, the service refusing an item of another account stops the run
// after the items before it were filed and stored, and the category dialog
// opens at the size the last one was left at.
#include "servicesfixture.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/categorydialog.h>
#include <platform/services/interactiontest.h>
#include <services/finance/overview/bankingoverview.h>
#include <services/finance/overview/bookingoverviewmainpage.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QJsonArray>
#include <QStandardPaths>

using namespace KLT;
using namespace ServicesFixture;
namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Every booking gets the amount -75000, the figure init() also writes as amountCents for the
// service's items. The name goes through fromUtf8, while the id and the category are read as
// Latin-1.
BoxItem booking(const char* id, const char* category, const char* name, BookingSource source)
{
    BoxItem b = OverviewFixture::item(BoxItem::TypeBooking, QString::fromLatin1(id), QString::fromLatin1(category),
                                      QString::fromUtf8(name), -75000);
    b.setSource(source);
    return b;
}

// Picks the category in the dialog and confirms.
std::function<int(QDialog*)> choose(const QString& id)
{
    // The id is captured by value because the returned function runs later, when the script meets
    // the dialog. A dialog of another type or an unknown category ends as Rejected, so the test
    // fails on its category checks instead of on a null pointer.
    return [id](QDialog* d) {
        auto* dialog = qobject_cast<CategoryDialog*>(d);
        if (!dialog || !dialog->selectCategoryById(id))
            return int(QDialog::Rejected);
        return int(QDialog::Accepted);
    };
}

QJsonObject readJson(const QString& path)
{
    QFile f(path);
    // An unreadable file yields an empty object, which serviceCategory() then reports as
    // "(fehlt)".
    if (!f.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(f.readAll()).object();
}

// Reads the category from the service's data file rather than asking the service, so the check
// adds no entry to calls.log and needs no sign-in. It searches the bookings of each account in the
// file until the id matches.
QString serviceCategory(const QString& data, const QString& account, const QString& id)
{
    const QJsonObject state = readJson(QDir(data).filePath(QStringLiteral("banking/%1.json").arg(account)));
    for (const QJsonValue& a : state.value(QStringLiteral("accounts")).toArray())
        for (const QJsonValue& b : a.toObject().value(QStringLiteral("bookings")).toArray())
            if (b.toObject().value(QStringLiteral("id")).toString() == id)
                return b.toObject().value(QStringLiteral("category")).toString();
    // The marker is no category id used here, so a lost booking can't pass for an unchanged one.
    return QStringLiteral("(fehlt)");
}

// The counterpart of serviceCategory(): it looks at the items the plugin holds for the case, so a
// test can tell what was filed at the service from what was stored locally.
QString localCategory(const ServicesPlugin* plugin, const QString& id)
{
    for (const BoxItem& i : plugin->items)
        if (i.getID() == id)
            return i.getCategory();
    return QStringLiteral("(fehlt)");
}

} // namespace

class TestCategoryChange : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void sampleCaseRefusesThoughSignedIn();
    void localItemsNeedNoSignIn();
    void appliedToAllLikeIt_data();
    void appliedToAllLikeIt();
    void cloudItemsWithoutSignIn();
    void refusalOfTheServiceStopsTheRun();
    void serviceTextShownLiterally();
    void dialogSizeKeptAfterCancel();

private:
    bool login();
    QString callsLog() const;

    DienstTestErrors m_errors; // before the service starts
    // Members are destroyed in reverse order, so the service and the certificates go before the
    // directory that holds their files.
    std::unique_ptr<QTemporaryDir> m_dir;
    DienstCertificates m_certs;
    DienstProcess m_service;
    // The service's data directory inside m_dir. init() writes the bookings there, and the tests
    // read these files and calls.log back.
    QString m_data;
};

void TestCategoryChange::initTestCase()
{
    // Test mode redirects the standard paths, so it is switched on before anything else could read
    // or write the user's real settings.
    QStandardPaths::setTestModeEnabled(true);
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_certs.make(m_dir->path()));
    m_data = m_dir->filePath(QStringLiteral("dienst"));
    // init() creates its files here with QFile, which makes no missing directories.
    QVERIFY(QDir().mkpath(m_data + QStringLiteral("/banking")));
    // Two accounts are needed: login() signs in as the first, while the second owns "bx", the
    // booking the service must refuse to change.
    DienstProcess::writeAccounts(m_data, {{QStringLiteral("1001"), QStringLiteral("jana"), QStringLiteral("Kat 2018!"), 2},
                                          {QStringLiteral("1002"), QStringLiteral("otto"), QStringLiteral("Kat 2019!"), 2}});
    QVERIFY(m_service.start(m_data, m_certs.path("server.pem"), m_certs.path("server.key")));
    // The options take their base URL from the started service, and the access manager is told to
    // reload them only once they are set.
    setCloudOptions(m_service.baseUrl(), m_certs.path("ca.pem"), 20000, QStringLiteral("kategorietest"));
    kxCloudAccessManager::getInstance()->reloadOptions();
}

void TestCategoryChange::cleanupTestCase()
{
    // Signing out comes first, while the options still point at the running service; the service
    // is stopped last.
    kxCloudAccessManager::getInstance()->logout();
    setCloudOptions(QString(), QString(), 30000, QString());
    kxCloudAccessManager::getInstance()->reloadOptions();
    m_service.stop();
}

void TestCategoryChange::init()
{
    // The stored settings outlive a single overview, so a size left by one test would otherwise
    // reach the next.
    BankingOverview::storedCategoryDialogSettings() = CategoryDialog::Settings();
    const auto write = [this](const char* account, const QString& bookings) {
        QFile f(QDir(m_data).filePath(QStringLiteral("banking/%1.json").arg(QLatin1String(account))));
        // Truncating replaces whatever an earlier test had the service file, so each test starts
        // from the same bookings. A failing QVERIFY leaves just this lambda, but the failure
        // recorded in init() keeps the test function from running.
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QStringLiteral("{\"accounts\":[{\"id\":\"DE01\",\"name\":\"Giro\",\"bookings\":[%1]}]}").arg(bookings).toUtf8());
    };
    const auto entry = [](const char* id) {
        // Each booking starts in category 2010000, the value the tests expect wherever a change
        // must not have reached the service.
        return QStringLiteral(R"({"id":"%1","type":1,"source":"ZELVANTO","date":"2018-03-01","amountCents":"-75000","category":"2010000","categoryName":"Wohnen"})")
            .arg(QLatin1String(id));
    };
    write("1001", entry("bu1") + QLatin1Char(',') + entry("bu2"));
    write("1002", entry("bx"));
}

void TestCategoryChange::cleanup()
{
    // Runs after a failed test too, so a planted error, the sample case switch or a sign-in can't
    // leak into the next test.
    m_errors.clear();
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(false), QStringLiteral("Musterfall"),
                                                   QStringLiteral("FileProperties"));
    kxCloudAccessManager::getInstance()->logout();
}

bool TestCategoryChange::login()
{
    return kxCloudAccessManager::getInstance()->login(QStringLiteral("jana"), QStringLiteral("Kat 2018!")).isOk();
}

QString TestCategoryChange::callsLog() const
{
    QFile log(QDir(m_data).filePath(QStringLiteral("calls.log")));
    // A log that can't be opened counts as empty, so comparing the text before and after also
    // works before the first call is logged.
    return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
}

void TestCategoryChange::sampleCaseRefusesThoughSignedIn()
{
    QVERIFY(login());
    // Being signed in rules out the missing sign-in as the reason for the refusal; the sample case
    // switch is what remains.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(true), QStringLiteral("Musterfall"),
                                                   QStringLiteral("FileProperties"));
    Services s(1, {booking("bu1", "2010000", "Wohnen", BookingSource::Zelvanto)});
    BankingOverview dialog(nullptr, nullptr);
    Interaction::ScriptGuard script;
    script.expect(Kind::Message)
        .title(QStringLiteral("Änderung der Kategorie nicht möglich"))
        .text(QStringLiteral("Im Musterfall können die Buchungen nicht geändert werden."))
        .answerIndex(0);
    // The signal is emitted directly in place of a user's choice on the page. The script has to be
    // complete before this, because the message is answered while the signal is handled and
    // verify() follows at once.
    emit dialog.mainPage()->onCategoryChange(QStringLiteral("2010000"), s.plugin->items);
    QVERIFY(script.verify());
    QCOMPARE(s.plugin->updates, 0);
}

void TestCategoryChange::localItemsNeedNoSignIn()
{
    // Earlier tests may already have made calls, so the log is compared with its state here and
    // not with an empty one.
    const QString before = callsLog();
    Services s(1, {booking("l1", "2010000", "Wohnen", BookingSource::Local),
                   booking("l2", "0", "Nicht kategorisiert", BookingSource::Local)});
    BankingOverview dialog(nullptr, nullptr);
    QPointer<BookingOverviewMainpage> page = dialog.mainPage();
    Interaction::ScriptGuard script;
    script.expect(Kind::Dialog).title(QStringLiteral("Kategorie auswählen")).onDialog(choose(QStringLiteral("2060256")));
    emit page->onCategoryChange(QStringLiteral("2010000"), s.plugin->items);
    QVERIFY(script.verify());
    QCOMPARE(localCategory(s.plugin, "l1"), QStringLiteral("2060256"));
    QCOMPARE(localCategory(s.plugin, "l2"), QStringLiteral("2060256"));
    // Two items changed, yet the case is stored once for the whole run.
    QCOMPARE(s.plugin->updates, 1);
    // The old page may be deleted only after the signal returns, so QTRY_VERIFY keeps events
    // running until the QPointer turns null.
    QTRY_VERIFY(page.isNull()); // rebuilt
    QCOMPARE(callsLog(), before);
}

// One of twelve equal utility bookings refiled: asked, the others of the same
// counterparty and text follow (the months in the text aside); another
// counterparty's stays. Declined, only the one changes.
void TestCategoryChange::appliedToAllLikeIt_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("agreed") << true;
    QTest::newRow("declined") << false;
}

void TestCategoryChange::appliedToAllLikeIt()
{
    QFETCH(bool, agree);
    QList<BoxItem> items;
    for (int month = 1; month <= 12; ++month) {
        BoxItem b = booking(qPrintable(QStringLiteral("s%1").arg(month)), "0", "Nicht kategorisiert", BookingSource::Local);
        b.setPerson(QStringLiteral("Stadtwerke"));
        // The month is padded to two digits, so s1 reads "Abschlag 01/2018" and s12 "Abschlag
        // 12/2018"; the texts differ in nothing but the month.
        b.setPurpose({QStringLiteral("Abschlag %1/2018").arg(month, 2, 10, QLatin1Char('0'))});
        items << b;
    }
    // Carries exactly the text of s1, so only the counterparty can keep it out of the group.
    BoxItem other = booking("g1", "0", "Nicht kategorisiert", BookingSource::Local);
    other.setPerson(QStringLiteral("Gaswerk"));
    other.setPurpose({QStringLiteral("Abschlag 01/2018")});
    items << other;
    Services s(1, items);
    BankingOverview dialog(nullptr, nullptr);
    Interaction::ScriptGuard script;
    script.expect(Kind::Dialog).title(QStringLiteral("Kategorie auswählen")).onDialog(choose(QStringLiteral("2060256")));
    script.expect(Kind::Message)
        .title(QStringLiteral("Auf alle gleichartigen Buchungen anwenden"))
        .text(QStringLiteral("Es gibt 11 weitere Buchung(en) von „Stadtwerke“"))
        .answer(agree ? QStringLiteral("Ja") : QStringLiteral("Nein"));
    // Only s1 is handed over; the overview has to find the other 11 of the 12 among the plugin's
    // items itself.
    emit dialog.mainPage()->onCategoryChange(QStringLiteral("0"), {items.first()});
    QVERIFY(script.verify());
    int refiled = 0;
    for (const BoxItem& b : s.plugin->items)
        if (b.getCategory() == QLatin1String("2060256"))
            ++refiled;
    // With 13 items in the case, agreeing refiles 12 and declining just s1; g1 keeps "0" either
    // way.
    QCOMPARE(refiled, agree ? 12 : 1);
    QCOMPARE(localCategory(s.plugin, "g1"), QStringLiteral("0"));
}

void TestCategoryChange::cloudItemsWithoutSignIn()
{
    // Mixed sources count as items of the cloud account.
    Services s(1, {booking("l1", "2010000", "Wohnen", BookingSource::Local),
                   booking("bu1", "2010000", "Wohnen", BookingSource::Zelvanto)});
    BankingOverview dialog(nullptr, nullptr);
    Interaction::ScriptGuard script;
    script.expect(Kind::Dialog).cancel(); // the sign-in the user leaves
    script.expect(Kind::Message)
        .title(QStringLiteral("Mit Ihrem tamrik:Konto anmelden"))
        .text(QStringLiteral("Für das Ändern einer Buchung müssen Sie sich erst anmelden!"))
        .answerIndex(0);
    emit dialog.mainPage()->onCategoryChange(QStringLiteral("2010000"), s.plugin->items);
    QVERIFY(script.verify());
    // The local item isn't changed either: without the sign-in the mixed selection is left alone
    // as a whole.
    QCOMPARE(s.plugin->updates, 0);
}

void TestCategoryChange::refusalOfTheServiceStopsTheRun()
{
    QVERIFY(login());
    // The order matters: the foreign "bx" stands between two bookings of the signed-in account, so
    // one item is done before the refusal and one is still waiting.
    Services s(1, {booking("bu1", "2010000", "Wohnen", BookingSource::Zelvanto),
                   booking("bx", "2010000", "Wohnen", BookingSource::Zelvanto),
                   booking("bu2", "2010000", "Wohnen", BookingSource::Zelvanto)});
    BankingOverview dialog(nullptr, nullptr);
    QPointer<BookingOverviewMainpage> page = dialog.mainPage();
    Interaction::ScriptGuard script;
    script.expect(Kind::Dialog).onDialog(choose(QStringLiteral("2060256")));
    script.expect(Kind::Message).text(QStringLiteral("Die Buchung gehört nicht zu Ihrem Konto.")).answerIndex(0);
    emit page->onCategoryChange(QStringLiteral("2010000"), s.plugin->items);
    QVERIFY(script.verify());
    // The first item: filed at the service and stored in the case.
    QCOMPARE(serviceCategory(m_data, "1001", "bu1"), QStringLiteral("2060256"));
    QCOMPARE(localCategory(s.plugin, "bu1"), QStringLiteral("2060256"));
    QCOMPARE(s.plugin->updates, 1);
    // The refused one and the one after it stay as they were.
    QCOMPARE(serviceCategory(m_data, "1002", "bx"), QStringLiteral("2010000"));
    QCOMPARE(localCategory(s.plugin, "bx"), QStringLiteral("2010000"));
    QCOMPARE(serviceCategory(m_data, "1001", "bu2"), QStringLiteral("2010000"));
    QCOMPARE(localCategory(s.plugin, "bu2"), QStringLiteral("2010000"));
    // An unchanged category alone would also fit a second refusal; the log shows that the service
    // was never asked about bu2.
    QCOMPARE(callsLog().count(QStringLiteral("/bu2/category")), 0);
    // Even a run that was cut short rebuilds the page, since its first item did change, and the
    // overview must then hold a new one.
    QTRY_VERIFY(page.isNull());
    QVERIFY(dialog.mainPage());
}

// A refusal in a text of the service's own: shown exactly as it stands, its
// markup and macro not read; the booking keeps its category.
void TestCategoryChange::serviceTextShownLiterally()
{
    QVERIFY(login());
    Services s(1, {booking("bu1", "2010000", "Wohnen", BookingSource::Zelvanto)});
    BankingOverview dialog(nullptr, nullptr);
    QPointer<BookingOverviewMainpage> page = dialog.mainPage();
    QVERIFY(page);
    // The anchored pattern matches only the category change of bu1, so no other request is failed
    // by it.
    QVERIFY(m_errors.fail(QStringLiteral("^PUT /api/v1/box/items/bu1/category$")));
    Interaction::ScriptGuard script;
    script.expect(Kind::Dialog).onDialog(choose(QStringLiteral("2060256")));
    script.expect(Kind::Message).title(QStringLiteral("Kategorie nicht geändert")).text(DienstTestErrors::oddShown()).answerIndex(0);
    emit page->onCategoryChange(QStringLiteral("2010000"), s.plugin->items);
    QVERIFY(script.verify());
    m_errors.clear();
    QCOMPARE(serviceCategory(m_data, "1001", "bu1"), QStringLiteral("2010000"));
    QCOMPARE(localCategory(s.plugin, "bu1"), QStringLiteral("2010000"));
    // Unlike the run stopped at its second item, nothing was filed before this refusal, so nothing
    // is stored.
    QCOMPARE(s.plugin->updates, 0);
}

void TestCategoryChange::dialogSizeKeptAfterCancel()
{
    Services s(1, {booking("l1", "2010000", "Wohnen", BookingSource::Local)});
    BankingOverview dialog(nullptr, nullptr);
    QSize seen;
    Interaction::ScriptGuard script;
    script.expect(Kind::Dialog).onDialog([](QDialog* d) {
        d->resize(640, 480);
        return int(QDialog::Rejected);
    });
    // Captures by reference, which holds because seen is declared before the script and outlives
    // it. If this second dialog never opened, seen would stay an invalid size and the comparison
    // would fail.
    script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
        seen = d->size();
        return int(QDialog::Rejected);
    });
    // Both signals go to the same overview. init() has reset the stored settings, so 640 by 480 in
    // the second dialog can only come from the first, although that one was cancelled.
    emit dialog.mainPage()->onCategoryChange(QStringLiteral("2010000"), s.plugin->items);
    emit dialog.mainPage()->onCategoryChange(QStringLiteral("2010000"), s.plugin->items);
    QVERIFY(script.verify());
    QCOMPARE(seen, QSize(640, 480));
    QCOMPARE(s.plugin->updates, 0);
}

QUON_TEST(TestCategoryChange)
#include "tst_categorychange.moc"
