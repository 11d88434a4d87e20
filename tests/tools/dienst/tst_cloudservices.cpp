// The cloud client's document box, banking and sending-service calls against
// the running stand-in service.
#include "dienstfixture.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/boxitem.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QJsonArray>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace {

// Builds one box item in the form the service keeps under "items" in a box file, with a single
// document attached. The title goes in twice, as booking text and as file title, so a title
// holding a path also reaches the client. Without a thumbnail, thumbnailPath is present but empty,
// and amountCents is a string, not a number.
QJsonObject receipt(const QString& id, const QString& documentId, const QString& title, bool thumbnail)
{
    return QJsonObject{{"id", id},
                       {"type", 2},
                       {"source", "COOPERATION"},
                       {"date", "2018-03-01"},
                       {"amountCents", "1999"},
                       {"bookingText", title},
                       {"category", "0"},
                       {"documents", QJsonArray{QJsonObject{{"documentId", documentId},
                                                            {"fileTitle", title},
                                                            {"thumbnailPath", thumbnail ? "thumbnails/" + documentId : ""}}}}};
}

// The type is 1 here and 2 in receipt(), which is what the kind argument of getDokaloItems picks
// by. Cents are written as a signed decimal string: -85000 becomes "-85000", a debit of 850.00,
// and is read back through getAmount().cents().
QJsonObject booking(const QString& id, const QString& text, qint64 cents)
{
    return QJsonObject{{"id", id}, {"type", 1}, {"date", "2018-05-02"}, {"amountCents", QString::number(cents)},
                       {"bookingText", text}, {"category", "0"}};
}

// One bank the set-up can reach: login name and PIN, a giro account, a
// savings account and a securities account ("Depot"); bookings need a PIN.
QJsonObject sparkasse()
{
    // The Id values tie three places together: the keys under "credentials" below, the FieldValues
    // the set-up steps send, and the field list contactSetUp expects on the credential page.
    // Renaming one means renaming it in the others.
    const QJsonObject loginField{{"Id", "LOGIN"}, {"Label", "Anmeldename"}, {"IsOptional", false},
                                 {"IsSecurityField", false}, {"IsStorable", true}, {"IsEditable", true}};
    const QJsonObject pinField{{"Id", "PIN"}, {"Label", "PIN"}, {"IsOptional", false},
                               {"IsSecurityField", true}, {"IsStorable", true}, {"IsEditable", true}};
    // The tests expect product account ids made of bank code, hyphen and account Id: "37050198"
    // and "giro" give "37050198-giro". The retrieval PIN equals the login PIN, so the same value
    // serves the set-up and setTransactionPin. The savings account has an empty booking list,
    // while the Depot has no such key.
    return QJsonObject{
        {"BankCode", "37050198"},
        {"BankName", "Sparkasse Köln"},
        {"Bic", "COLSDE33XXX"},
        {"fields", QJsonArray{loginField, pinField}},
        {"credentials", QJsonObject{{"LOGIN", "anna.müller"}, {"PIN", "Pä55"}}},
        {"retrievalPin", "Pä55"},
        {"accounts",
         QJsonArray{QJsonObject{{"Id", "giro"}, {"Number", "1234567"}, {"Iban", "DE02370501980001234567"},
                                {"AccountName", "Girokonto"}, {"Type", "Giro"}, {"holder", "Anna Müller"},
                                {"bookings", QJsonArray{booking("b1", "Miete", -85000), booking("b2", "Gehalt", 310000)}}},
                    QJsonObject{{"Id", "spar"}, {"Number", "7654321"}, {"Iban", ""}, {"AccountName", "Sparkonto"},
                                {"Type", "Spar"}, {"holder", "Anna Müller"}, {"bookings", QJsonArray()}},
                    QJsonObject{{"Id", "depot"}, {"Number", "99"}, {"Iban", ""}, {"AccountName", "Depot"},
                                {"Type", "Depot"}, {"holder", "Anna Müller"}}}}};
}

void writeJson(const QString& path, const QJsonObject& object)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed check marks the test as failed but leaves just this helper; the calling test
    // function carries on. The file is flushed and closed when f goes out of scope, so its content
    // is complete once the helper returns.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(object).toJson());
}

using DienstBench::readFile;

// Input that is malformed or not an object gives an empty object, whose values read as "", false
// or 0, so a later comparison fails instead of the program. An answer with an array at the top,
// such as that of getAccounts, has to go through QJsonDocument directly, since it would come out
// empty here.
QJsonObject parse(const QByteArray& bytes)
{
    return QJsonDocument::fromJson(bytes).object();
}

// Opens a set-up. It has no $ID placeholder because there is no transaction id before the first
// step, so the replacement in setUp leaves it as it is. contactSetUp also sends it by itself after
// the logout, to show that the session is gone.
const QByteArray StartRequest = "{ \"TransactionId\": \"00000000-0000-0000-0000-000000000000\" }";

} // namespace

// Every data row gets its own data directory, service process and client. init() writes the stock
// data, and the test function calls start() itself, so that it can first add or remove data files
// and choose options for the service. Many checks then look in two places: at the client's answers
// and at the files the service left in m_data.
class tst_CloudServices : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    DienstCertificates m_certs;
    // Data directory of the current row, replaced by init(). Tests use it from both sides: they
    // put files in for the service to serve and read back what the service stored.
    QString m_data;
    // Declared before m_cloud on purpose of order: members are destroyed in reverse, so the client
    // goes before the service it talks to, as in cleanup().
    std::unique_ptr<DienstProcess> m_service;
    std::unique_ptr<kxCloudAccessManager> m_cloud;

    // Brings up the service on m_data with the extra command line options and logs a new client in
    // as anna. Data files a test wants served from the beginning have to be written before this
    // call.
    void start(const QStringList& extra = {})
    {
        QVERIFY(DienstBench::start(m_service, m_data, m_certs, extra));
        m_cloud = std::make_unique<kxCloudAccessManager>();
        QVERIFY(m_cloud->login(QStringLiteral("anna"), QStringLiteral("anna-pw")).isOk());
    }
    QString writeFile(const QString& name, const QByteArray& bytes) { return DienstBench::writeFile(m_root, name, bytes); }
    // Runs the set-up requests in order; the last answer page is returned.
    QJsonObject setUp(const QString& credentials, const QList<QByteArray>& steps, QString* transaction = nullptr)
    {
        // Empty until the first setupAccount call fills it. From then on it replaces $ID in the
        // following steps, so they all continue the same transaction.
        QString id;
        QByteArray page;
        // Each step is taken as a copy because replace() edits in place; the caller's list keeps
        // its placeholders.
        for (QByteArray step : steps) {
            step.replace("$ID", id.toUtf8());
            const kxCloudAccessManager::Error error =
                m_cloud->setupAccount(step, QStringLiteral("ZELVANTO"), credentials, id);
            // Failures are handed back as a page with an "error" key, since QVERIFY ends in a bare
            // return and cannot be used in a function that returns a value. Callers that look just
            // for IsSetupCompleted fail as well, because that key is then absent and reads as
            // false.
            if (!error.isOk())
                return QJsonObject{{"error", error.text()}};
            // The page comes from the status query, not from setupAccount, so it is asked for
            // after each step. It is overwritten every time round, which leaves the page of the
            // last step; with no steps at all the result is an empty object.
            if (!m_cloud->getTransactionStatusAsync(id, QStringLiteral("ZELVANTO"), credentials, page).isOk())
                return QJsonObject{{"error", "status"}};
        }
        if (transaction)
            *transaction = id;
        return parse(page);
    }

private slots:
    // Runs once before the test functions. If it fails, Qt Test does not run them.
    void initTestCase() { QVERIFY(DienstBench::prepareRoot(m_root, m_certs)); }
    void init()
    {
        // Runs before each data row, not just once per test function, so changes one row makes to
        // the data do not reach the next. The account numbers name the files: anna's are
        // box/1001.json, banking/1001.json and sending/1001.json.
        m_data = DienstBench::freshData(m_root, {{QStringLiteral("1001"), QStringLiteral("anna"), QStringLiteral("anna-pw"), 2},
                                                 {QStringLiteral("1002"), QStringLiteral("bert"), QStringLiteral("bert-pw"), 0}});
        QVERIFY(!m_data.isEmpty());
        writeJson(QDir(m_data).filePath("banks.json"), QJsonObject{{"banks", QJsonArray{sparkasse()}}});
        // The two receipts differ deliberately: d1 has a document file and a thumbnail, written
        // below, while d2 has neither and carries a title that climbs out of its folder. Tests
        // that count anna's receipts start from these two.
        writeJson(QDir(m_data).filePath("box/1001.json"),
                  QJsonObject{{"items", QJsonArray{receipt("r1", "d1", "Quittung Handwerker.pdf", true),
                                                   receipt("r2", "d2", "../../../etc/Spende.pdf", false)}}});
        // Document bytes are stored under the document id, not under the title. documentCutOff
        // relies on this when it replaces the content of d1 by rewriting this file.
        QFile doc(QDir(m_data).filePath("box/1001/d1.bin"));
        QVERIFY(QDir().mkpath(QFileInfo(doc).absolutePath()));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        doc.write("%PDF-1.4 Handwerkerrechnung");
        doc.close();
        QFile thumb(QDir(m_data).filePath("box/1001/d1.thumb"));
        QVERIFY(thumb.open(QIODevice::WriteOnly));
        thumb.write("PNG-Vorschau");
    }
    void cleanup()
    {
        // The client is dropped first, while its service is still running. Qt Test calls cleanup()
        // after a failed row too, so no service process is carried over into the next one.
        m_cloud.reset();
        m_service.reset();
    }
    // The options store path is a global setting, so it is put back after the last test and not
    // per row.
    void cleanupTestCase() { kxOptionsGlobal::setStorePath(QString()); }

    void boxItems_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("ids");
        // Kind 2 selects receipts, 1 bookings and 0 both. The order of the ids counts, since the
        // lists are compared element by element: receipts come before bookings, and within each
        // group the stored order is kept.
        QTest::newRow("receipts") << 2 << QStringList{"r1", "r2"};
        QTest::newRow("bookings") << 1 << QStringList{"37050198-giro:b1", "37050198-giro:b2"};
        QTest::newRow("both") << 0 << QStringList{"r1", "r2", "37050198-giro:b1", "37050198-giro:b2"};
    }
    void boxItems()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, ids);
        // The bookings of one product account, as a retrieval left them.
        writeJson(QDir(m_data).filePath("banking/1001.json"),
                  QJsonObject{{"accounts", QJsonArray{QJsonObject{
                                               {"pk", QJsonObject{{"bookingSource", "ZELVANTO"}, {"globalId", "37050198-giro"}}},
                                               {"bookings", QJsonArray{booking("37050198-giro:b1", "Miete", -85000),
                                                                       booking("37050198-giro:b2", "Gehalt", 310000)}}}}}});
        start();
        QByteArray json;
        QVERIFY(m_cloud->getDokaloItems(kind, 0, json).isOk());
        QList<KLT::BoxItem> items;
        KLT::ImportBoxItemError code = KLT::ImportBoxItemInvalidJson;
        QVERIFY(KLT::BoxItem::fromJSON(QString::fromUtf8(json), items, code));
        QStringList got;
        for (const KLT::BoxItem& item : items)
            got << item.getID();
        QCOMPARE(got, ids);
        // Another account sees none of Anna's receipts.
        auto bert = std::make_unique<kxCloudAccessManager>();
        QVERIFY(bert->login(QStringLiteral("bert"), QStringLiteral("bert-pw")).isOk());
        QVERIFY(bert->getDokaloItems(kind, 0, json).isOk());
        // An account without items answers with an empty JSON array, not with an empty body. json
        // still held anna's items before this call, so the comparison also shows that the old
        // content was replaced.
        QCOMPARE(json, QByteArray("[]"));
    }

    void thumbnail_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<ErrorType>("expected");
        // The path is what an item carries as thumbnailPath. A thumbnail that is missing, a path
        // that leads out of the box and an empty path share one answer, NotFound, so a caller has
        // a single case to handle.
        QTest::newRow("stored thumbnail") << "thumbnails/d1" << ErrorType::Ok;
        QTest::newRow("none stored") << "thumbnails/d2" << ErrorType::NotFound;
        QTest::newRow("a path that leaves the box") << "thumbnails/../../accounts" << ErrorType::NotFound;
        QTest::newRow("empty") << "" << ErrorType::NotFound;
    }
    void thumbnail()
    {
        QFETCH(QString, path);
        QFETCH(ErrorType, expected);
        start();
        // Preset so that a failing call has something to clear: on an error the picture must come
        // back empty, not with the previous content.
        QByteArray picture = "alt";
        QCOMPARE(m_cloud->getDokaloThumbnail(path, 120, picture).type(), expected);
        QCOMPARE(picture, expected == ErrorType::Ok ? QByteArray("PNG-Vorschau") : QByteArray());
    }

    void downloadDocument_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("written");   // empty: refused
        // The expected name is the last part of the title, with backslashes counted as separators
        // too: "../../../etc/Quittung.pdf" becomes "Quittung.pdf". If nothing usable is left, as
        // with "Belege/" whose last part is empty, or with "..", the download is refused.
        QTest::newRow("plain title") << "Quittung Handwerker.pdf" << "Quittung Handwerker.pdf";
        QTest::newRow("climbs out of the folder") << "../../../etc/Quittung.pdf" << "Quittung.pdf";
        QTest::newRow("backslashes") << "..\\..\\Quittung.pdf" << "Quittung.pdf";
        QTest::newRow("absolute") << "/tmp/Quittung.pdf" << "Quittung.pdf";
        QTest::newRow("only dots") << ".." << "";
        QTest::newRow("ends in a slash") << "Belege/" << "";
        QTest::newRow("empty") << "" << "";
    }
    void downloadDocument()
    {
        QFETCH(QString, title);
        QFETCH(QString, written);
        start();
        // A new, empty folder for each row, so the directory listings further down can be compared
        // exactly. The X characters are replaced by Qt with a unique ending.
        QTemporaryDir target(QDir(m_root.path()).filePath(QStringLiteral("dl-XXXXXX")));
        QString path = QStringLiteral("vorher");
        const kxCloudAccessManager::Error error =
            m_cloud->downloadDocument(KLT::BoxDocument(QStringLiteral("d1"), title, QString()), target.path(), path);
        // d1 exists in these rows as well, so the refusal comes from the title alone and is
        // reported as an invalid answer of the service. The preset path has to be cleared and no
        // file may be left in the target folder.
        if (written.isEmpty()) {
            QCOMPARE(error.type(), ErrorType::InvalidAnswer);
            QVERIFY(path.isEmpty());
            QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
            return;
        }
        QVERIFY2(error.isOk(), qPrintable(error.text()));
        // The reported path must be the target folder plus the shortened name. The listing below
        // then has to hold that one file, which also rules out a second one left over from the
        // transfer.
        QCOMPARE(path, QDir(target.path()).filePath(written));
        QCOMPARE(readFile(path), QByteArray("%PDF-1.4 Handwerkerrechnung"));
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{written});
    }

    // A document whose transfer stops half-way, or whose service goes away,
    // is an error and writes nothing.
    void documentCutOff_data()
    {
        QTest::addColumn<bool>("stopService");
        QTest::addColumn<ErrorType>("expected");
        // Both rows stall in the same way and differ in who acts. If nobody reacts to the timeout
        // signal, the client gives up with Timeout. If the slot stops the service and restarts the
        // timer, the client is still waiting when the connection breaks and reports Network.
        QTest::newRow("stalled, nobody waits") << false << ErrorType::Timeout;
        QTest::newRow("service stopped mid-transfer") << true << ErrorType::Network;
    }
    void documentCutOff()
    {
        QFETCH(bool, stopService);
        QFile doc(QDir(m_data).filePath("box/1001/d1.bin"));
        QVERIFY(doc.open(QIODevice::WriteOnly));
        // Well above the 4096 given to --stall-after, so the transfer is certain to stop in the
        // middle. The 27 bytes init() wrote would have gone through before that point.
        doc.write(QByteArray(300000, 'x'));
        doc.close();
        start({QStringLiteral("--stall-after"), QStringLiteral("4096")});
        // The short waiting time is set after start(), so the login made there does not run under
        // it. The client already exists by now and takes up the changed options through
        // reloadOptions().
        setCloudOptions(m_service->baseUrl(), m_certs.path("ca.pem"), 300, QStringLiteral("pc-anna"));
        m_cloud->reloadOptions();
        int timeouts = 0;
        // The signal hands over the client's own timer, and starting it again is how a listener
        // asks for more time. The lambda refers to locals of this function, which are alive
        // because the download runs within it.
        connect(m_cloud.get(), &kxCloudAccessManager::timeout, this, [&](QNetworkReply*, QTimer* timer) {
            // The wait is extended once. Should the client not notice the stopped service, the
            // second timeout is left alone and ends the download as Timeout, so the row fails
            // instead of hanging.
            if (stopService && ++timeouts == 1) {
                m_service->stop();
                timer->start();
            }
        });
        QTemporaryDir target(QDir(m_root.path()).filePath(QStringLiteral("dl-XXXXXX")));
        QString path = QStringLiteral("vorher");
        // QTEST reads the "expected" column by itself, so there is no QFETCH for it. The part
        // already received must not show up as a file, which the two checks below confirm.
        QTEST(m_cloud->downloadDocument(KLT::BoxDocument(QStringLiteral("d1"), QStringLiteral("Quittung.pdf"), QString()),
                                        target.path(), path).type(),
              "expected");
        QVERIFY(path.isEmpty());
        QCOMPARE(QDir(target.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
    }

    // Follows one receipt from upload through category, listing and download to deletion. The id
    // in created links the steps, so their order cannot be changed.
    void uploadCategoryDelete()
    {
        start();
        KLT::BoxItem created;
        const QString file = writeFile(QStringLiteral("Spendenquittung.pdf"), "%PDF-1.4 Spende");
        QVERIFY(m_cloud->uploadDokaloDocument(file, QString(), created).isOk());
        QCOMPARE(created.getType(), KLT::BoxItem::TypeReceipt);
        QCOMPARE(created.getDocuments().size(), 1);
        QCOMPARE(created.getDocuments().first().getFileTitle(), QStringLiteral("Spendenquittung.pdf"));

        QVERIFY(m_cloud->changeDokaloCategory(created.getID(), QStringLiteral("1000300"), QStringLiteral("Spenden")).isOk());
        // The service refuses this category with an HTTP error. The listing below still has to
        // show 1000300, so a refused change must leave the earlier one in place.
        QCOMPARE(m_cloud->changeDokaloCategory(created.getID(), QStringLiteral("12"), QString()).type(), ErrorType::Http);
        QByteArray json;
        QVERIFY(m_cloud->getDokaloItems(2, 0, json).isOk());
        QList<KLT::BoxItem> items;
        KLT::ImportBoxItemError code;
        QVERIFY(KLT::BoxItem::fromJSON(QString::fromUtf8(json), items, code));
        // The two receipts from init() plus the uploaded one. New items are added at the end,
        // which is why last() is the upload.
        QCOMPARE(items.size(), 3);
        QCOMPARE(items.last().getCategory(), QStringLiteral("1000300"));

        QTemporaryDir target(QDir(m_root.path()).filePath(QStringLiteral("dl-XXXXXX")));
        QString path;
        QVERIFY(m_cloud->downloadDocument(items.last().getDocuments().first(), target.path(), path).isOk());
        QCOMPARE(readFile(path), QByteArray("%PDF-1.4 Spende"));

        QVERIFY(m_cloud->deleteDokaloItem(created.getID()).isOk());
        // A second delete finds nothing, and the document has gone with its item: items is the
        // list fetched before the deletion, so it still holds the document's details, yet the
        // download now ends in NotFound.
        QCOMPARE(m_cloud->deleteDokaloItem(created.getID()).type(), ErrorType::NotFound);
        QCOMPARE(m_cloud->downloadDocument(items.last().getDocuments().first(), target.path(), path).type(),
                 ErrorType::NotFound);
        bool active = false;
        // Deleting an item does not switch the box off; it remains active with status 2, still
        // holding the two receipts from init().
        QVERIFY(m_cloud->loadDokaloStatus(active).isOk());
        QVERIFY(active);
        QCOMPARE(m_cloud->lastDokaloStatus(), 2);
    }

    void searchBanks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("found");
        // The text is matched against the start of the sort code and against the name: "370" fits
        // 37050198, and the lower-case "köln" has to find a name written with a capital. The
        // catalogue from init() holds one bank, so 1 is the most a row can expect.
        QTest::newRow("sort code start") << "370" << 1;
        QTest::newRow("name, umlaut") << "köln" << 1;
        QTest::newRow("unknown") << "99999999" << 0;
    }
    void searchBanks()
    {
        QFETCH(QString, text);
        QFETCH(int, found);
        start();
        QByteArray json;
        QVERIFY(m_cloud->searchBanks(text, json).isOk());
        const QJsonArray items = parse(json).value("Items").toArray();
        QCOMPARE(items.size(), found);
        if (found)
            QCOMPARE(items.first().toObject().value("Bic").toString(), QStringLiteral("COLSDE33XXX"));
    }

    void contactSetUp_data()
    {
        // The rows send longer and longer beginnings of the same dialogue, start, sort code, login
        // and choice of accounts, and name the page on which each one ends. The expected columns
        // describe that last page.
        QTest::addColumn<QList<QByteArray>>("steps");
        QTest::addColumn<QString>("pageDescription");
        QTest::addColumn<QString>("securityDescription");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("accounts");
        QTest::addColumn<bool>("completed");
        // $ID stays in the text here and is filled in by setUp, since the transaction id is not
        // known until the start request has been answered.
        const QByteArray bankCode = R"({"FieldValues":{"BANK_CODE":"37050198"},"TransactionId":"$ID"})";
        const QByteArray rightLogin =
            QString(R"({"ButtonId":"LOGIN","FieldValues":{"LOGIN":"anna.müller","PIN":"Pä55"},"SavePin":true,"TransactionId":"$ID"})").toUtf8();
        QTest::newRow("start: the sort code is asked")
            << QList<QByteArray>{StartRequest} << "Bankleitzahl" << "" << QStringList{"BANK_CODE"} << QStringList()
            << false;
        QTest::newRow("unknown sort code: asked again with a message")
            << QList<QByteArray>{StartRequest, R"({"FieldValues":{"BANK_CODE":"11111111"},"TransactionId":"$ID"})"}
            << "Bankleitzahl" << "Zu dieser Bankleitzahl ist keine Bank bekannt." << QStringList{"BANK_CODE"}
            << QStringList() << false;
        QTest::newRow("known bank: its credential fields")
            << QList<QByteArray>{StartRequest, bankCode} << "Anmeldung bei Sparkasse Köln" << ""
            << QStringList{"LOGIN", "PIN"} << QStringList() << false;
        // The PIN differs from the right one by a single letter, a plain "a" for the umlaut, so a
        // service that drops or flattens umlauts would wrongly accept it. The page says completed
        // although nothing was set up, which contactSetUp has to allow for.
        QTest::newRow("wrong credentials: the credential page ends with the bank's message")
            << QList<QByteArray>{StartRequest, bankCode,
                                 R"({"ButtonId":"LOGIN","FieldValues":{"LOGIN":"anna.müller","PIN":"Pa55"},"TransactionId":"$ID"})"}
            << "Anmeldung bei Sparkasse Köln"
            << "Die Zugangsdaten sind nicht korrekt. Bitte prüfen Sie Ihre Eingabe." << QStringList{"LOGIN", "PIN"}
            << QStringList() << true;
        // The page lists the accounts under their full ids, but the next step picks them by the
        // bank's own short Id: "37050198-giro" is chosen as "giro". This page already counts as
        // completed too.
        QTest::newRow("umlauts in the credentials travel as UTF-8: the accounts, Depot included")
            << QList<QByteArray>{StartRequest, bankCode, rightLogin} << "Kontenauswahl" << "" << QStringList()
            << QStringList{"37050198-giro", "37050198-spar", "37050198-depot"} << true;
        QTest::newRow("accounts chosen: completed")
            << QList<QByteArray>{StartRequest, bankCode, rightLogin, R"({"Accounts":["giro"],"TransactionId":"$ID"})"}
            << "Einrichtung abgeschlossen" << "" << QStringList() << QStringList() << true;
    }
    void contactSetUp()
    {
        QFETCH(QList<QByteArray>, steps);
        start();
        QString credentials;
        // The banking session is separate from the cloud login. credentials receives what
        // identifies it, and the set-up, synchronisation and logout calls below pass it along.
        QVERIFY(m_cloud->loginZelvanto({0}, credentials).isOk());
        const QJsonObject page = setUp(credentials, steps);
        // Checked before the page is read, so that a step that failed shows its own message and
        // not a mismatch on an empty page.
        QVERIFY2(!page.contains("error"), qPrintable(page.value("error").toString()));
        // The page has two parts: ContactSetupResult with the form and ProvidePinRequest with the
        // bank's message. If a part or key is absent its values read as empty, which is what the
        // rows with "" and empty lists expect.
        const QJsonObject result = page.value("ContactSetupResult").toObject();
        QTEST(result.value("PageDescription").toString(), "pageDescription");
        QTEST(page.value("ProvidePinRequest").toObject().value("SecurityDescription").toString(), "securityDescription");
        QStringList fields, accounts;
        for (const QJsonValue& f : result.value("Fields").toArray())
            fields << f.toObject().value("Id").toString();
        for (const QJsonValue& a : result.value("Accounts").toArray())
            accounts << a.toObject().value("Id").toString();
        QTEST(fields, "fields");
        QTEST(accounts, "accounts");
        QTEST(result.value("IsSetupCompleted").toBool(), "completed");

        QFETCH(bool, completed);
        // Completed pages with the bank's security text or its accounts made no product account yet.
        QFETCH(QString, securityDescription);
        // IsSetupCompleted alone is not enough. After wrong credentials it is true but there is a
        // message; on the account page it is true but three accounts are listed. Just the last row
        // has it true with no message and no accounts, and there a product account must exist.
        const bool created = completed && securityDescription.isEmpty() && accounts.isEmpty();
        QByteArray list;
        QVERIFY(m_cloud->getAccounts(0, list).isOk());
        const QJsonArray product = QJsonDocument::fromJson(list).array();
        // One account, not the bank's three, because the last step chose "giro" alone. The status
        // on the next line goes along with it: 2 once there is an account, 1 before.
        QCOMPARE(product.size(), created ? 1 : 0);
        QCOMPARE(m_cloud->lastFinanzenStatus(0), created ? 2 : 1);
        if (created) {
            const QJsonObject giro = product.first().toObject();
            QCOMPARE(giro.value("pk").toObject().value("globalId").toString(), QStringLiteral("37050198-giro"));
            QCOMPARE(giro.value("iban").toString(), QStringLiteral("DE02370501980001234567"));
            QCOMPARE(giro.value("bankName").toString(), QStringLiteral("Sparkasse Köln"));
            // The account list leaves the bookings out; they are fetched separately, as box items
            // or through getBookingInformationForAccounts.
            QVERIFY(!giro.contains("bookings"));
            QVERIFY(m_cloud->syncZvShadow({0}, credentials).isOk());
        }
        QVERIFY(m_cloud->logoutZelvanto({0}, credentials).isOk());
        // The banking session is gone after its logout.
        QString id;
        // The old session value is sent again on purpose. It must be refused as not logged in,
        // while the cloud login checked below survives the banking logout.
        QCOMPARE(m_cloud->setupAccount(StartRequest, QStringLiteral("ZELVANTO"), credentials, id).type(),
                 ErrorType::NotLoggedIn);
        QVERIFY(m_cloud->isLoggedIn());
        // The credentials were never written down by the service.
        const QByteArray written = readFile(QDir(m_data).filePath("calls.log")) + readFile(QDir(m_data).filePath("banking/1001.json"));
        // Both files were joined above, so one search covers the call log and the stored accounts.
        // The second check looks for the session value in the same way.
        QVERIFY(!written.contains("Pä55"));
        QVERIFY(!written.contains(credentials.toUtf8()));
    }

    // Three wrong PINs lock the bank access of the account for a while: the
    // right PIN after them is refused too, and nothing is fetched.
    void repeatedWrongPinsLockTheAccess()
    {
        start();
        QString credentials;
        QVERIFY(m_cloud->loginZelvanto({0}, credentials).isOk());
        // No SavePin is sent with the login, because the retrieval below has to stop and wait for
        // a PIN for the wrong ones to be tried.
        const QJsonObject done = setUp(
            credentials,
            {StartRequest, R"({"FieldValues":{"BANK_CODE":"37050198"},"TransactionId":"$ID"})",
             QString(R"({"FieldValues":{"LOGIN":"anna.müller","PIN":"Pä55"},"TransactionId":"$ID"})").toUtf8(),
             R"({"Accounts":["giro"],"TransactionId":"$ID"})"});
        QVERIFY(done.value("ContactSetupResult").toObject().value("IsSetupCompleted").toBool());
        QString transaction;
        // A retrieval is a transaction of its own. Its new id goes into transaction, and the PIN
        // attempts below are addressed to it.
        QVERIFY(m_cloud->updateAccountMovement(QStringLiteral("37050198-giro"), QStringLiteral("ZELVANTO"), credentials,
                                               transaction).isOk());
        // The third attempt is still answered as wrong credentials. The lock shows from the fourth
        // attempt on, even though that one carries the right PIN.
        for (int i = 0; i < 3; ++i)
            QCOMPARE(m_cloud->setTransactionPin(transaction, QStringLiteral("ZELVANTO"), R"({"PIN":"falsch"})", credentials).type(),
                     ErrorType::WrongCredentials);
        const kxCloudAccessManager::Error locked = m_cloud->setTransactionPin(
            transaction, QStringLiteral("ZELVANTO"), QString(R"({"PIN":"Pä55"})").toUtf8(), credentials);
        // The error type is left open here; the lock is told apart from another wrong PIN by its
        // text.
        QVERIFY(!locked.isOk());
        QVERIFY2(locked.text().contains(QStringLiteral("vorübergehend gesperrt")), qPrintable(locked.text()));
        QByteArray status;
        QVERIFY(m_cloud->getTransactionStatusAsync(transaction, QStringLiteral("ZELVANTO"), credentials, status).isOk());
        // Still waiting for a PIN, so the right one sent during the lock did not set the retrieval
        // going.
        QCOMPARE(parse(status).value("TransactionState").toString(), QStringLiteral("WaitingForPinCallback"));
    }

    // A fresh installation's service has no catalogue of its own: it knows
    // the German banks from ktoblzcheck's bank data and serves its test
    // bank, whose access data it keeps in testbank.json (a random PIN, none
    // built in) and whose retrieval brings bookings. A real bank is found
    // but said to be out of reach, not "unknown".
    void freshServiceKnowsGermanBanksAndServesItsTestBank()
    {
        // init() has written the catalogue, so it has to go before the service starts. remove()
        // returns false for a missing file, which also confirms that this was the right place.
        QVERIFY(QFile::remove(QDir(m_data).filePath("banks.json")));
        start();
        QByteArray json;
        QVERIFY(m_cloud->searchBanks(QStringLiteral("37040044"), json).isOk());
        QJsonArray items = parse(json).value("Items").toArray();
        QCOMPARE(items.size(), 1);
        QVERIFY2(items.first().toObject().value("BankName").toString().contains("Commerzbank"),
                 qPrintable(items.first().toObject().value("BankName").toString()));
        QVERIFY(m_cloud->searchBanks(QStringLiteral("Testbank"), json).isOk());
        items = parse(json).value("Items").toArray();
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().toObject().value("BankCode").toString(), QStringLiteral("99912345"));

        QJsonObject access;
        {
            // Read after start(), because the service itself puts the file there. The PIN is
            // random, so the expected values below are built from this file and not written out.
            QFile f(QDir(m_data).filePath("testbank.json"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            access = parse(f.readAll());
        }
        const QString pin = access.value("pin").toString();
        QCOMPARE(pin.size(), 6);
        QString credentials;
        QVERIFY(m_cloud->loginZelvanto({0}, credentials).isOk());
        // Several set-ups run within one banking session. Each begins with StartRequest and gets
        // its own transaction id, so the ones left unfinished do not disturb the next.
        const QJsonObject real = setUp(credentials, {StartRequest, R"({"FieldValues":{"BANK_CODE":"37040044"},"TransactionId":"$ID"})"});
        const QString told = real.value("ProvidePinRequest").toObject().value("SecurityDescription").toString();
        QVERIFY2(told.contains("nicht erreichbar") && told.contains("99912345"), qPrintable(told));

        // Unknown and out-of-reach codes both name the test bank, without sending the user to files.
        const QJsonObject unknown = setUp(credentials, {StartRequest, R"({"FieldValues":{"BANK_CODE":"99900000"},"TransactionId":"$ID"})"});
        const QString unknownTold = unknown.value("ProvidePinRequest").toObject().value("SecurityDescription").toString();
        QVERIFY2(unknownTold.contains("keine Bank bekannt") && unknownTold.contains("99912345"), qPrintable(unknownTold));
        QVERIFY2(!told.contains("testbank.json"), qPrintable(told));
        // The test bank's credential page shows its access where it asks for it.
        const QJsonObject asked = setUp(credentials, {StartRequest, R"({"FieldValues":{"BANK_CODE":"99912345"},"TransactionId":"$ID"})"});
        QStringList labels;
        for (const QJsonValue& f : asked.value("ContactSetupResult").toObject().value("Fields").toArray())
            labels << f.toObject().value("Label").toString();
        // The extra parentheses are needed: without them the preprocessor would split the braced
        // list at its commas and pass QCOMPARE too many arguments. The labels must show user and
        // PIN exactly as testbank.json has them.
        QCOMPARE(labels, (QStringList{QStringLiteral("Anmeldename (Testbank: %1)").arg(access.value("user").toString()),
                                      QStringLiteral("PIN (Testbank: %1)").arg(pin)}));

        // Field ids belong to the bank: this one asks for USERNAME where the bank from sparkasse()
        // asks for LOGIN. The user name is fixed in the step, the PIN is filled in from the file.
        const QJsonObject done = setUp(
            credentials,
            {StartRequest, R"({"FieldValues":{"BANK_CODE":"99912345"},"TransactionId":"$ID"})",
             QStringLiteral(R"({"FieldValues":{"USERNAME":"test","PIN":"%1"},"TransactionId":"$ID"})").arg(pin).toUtf8(),
             R"({"Accounts":["giro"],"TransactionId":"$ID"})"});
        QVERIFY(done.value("ContactSetupResult").toObject().value("IsSetupCompleted").toBool());
        QString transaction;
        QVERIFY(m_cloud->updateAccountMovement(QStringLiteral("99912345-giro"), QStringLiteral("ZELVANTO"), credentials,
                                               transaction).isOk());
        QByteArray status;
        QVERIFY(m_cloud->getTransactionStatusAsync(transaction, QStringLiteral("ZELVANTO"), credentials, status).isOk());
        // No setTransactionPin call is made here: unlike the bank in retrievalWithPin, the test
        // bank finishes its retrieval without asking for a PIN.
        QCOMPARE(parse(status).value("TransactionState").toString(), QStringLiteral("Finished"));
        QVERIFY(m_cloud->getDokaloItems(1, 0, json).isOk());
        QList<KLT::BoxItem> bookings;
        KLT::ImportBoxItemError code;
        QVERIFY(KLT::BoxItem::fromJSON(QString::fromUtf8(json), bookings, code));
        QCOMPARE(bookings.size(), 6);
        // Summed as whole cents in 64 bits, so the comparison is exact: 250000 - 4000 - 5832 -
        // 2650 - 41000 - 1250 = 195268.
        qint64 total = 0;
        for (const KLT::BoxItem& b : bookings)
            total += b.getAmount().cents();
        // 2.500,00 - 40,00 - 58,32 - 26,50 - 410,00 - 12,50
        QCOMPARE(total, qint64(195268));
        QVERIFY(m_cloud->logoutZelvanto({0}, credentials).isOk());
    }

    // The set-up switches a box on; a receipt then arrives from outside the
    // program through the service's --add-receipt (as the phone app would
    // send one) and the program's client lists and downloads it.
    void boxActivatedAndReceiptArriving()
    {
        start();
        // A second client beside m_cloud, logged in to the same service at the same time, so what
        // one account does can be checked against what the other sees.
        auto bert = std::make_unique<kxCloudAccessManager>();
        QVERIFY(bert->login(QStringLiteral("bert"), QStringLiteral("bert-pw")).isOk());
        // Starts as true so that the check for false shows the call really wrote the answer.
        bool active = true;
        QVERIFY(bert->loadDokaloStatus(active).isOk());
        QVERIFY(!active);
        QCOMPARE(bert->lastDokaloStatus(), 1);
        QVERIFY(bert->activateDokalo().isOk());
        // Activation itself updates the remembered status from 1 to 2; it is checked before
        // loadDokaloStatus asks the service again.
        QCOMPARE(bert->lastDokaloStatus(), 2);
        QVERIFY(bert->loadDokaloStatus(active).isOk());
        QVERIFY(active);
        QByteArray json;
        QVERIFY(bert->getDokaloItems(2, 0, json).isOk());
        QCOMPARE(json, QByteArray("[]"));
        // Switching on again keeps what Anna's box holds.
        QVERIFY(m_cloud->activateDokalo().isOk());
        QVERIFY(m_cloud->getDokaloItems(2, 0, json).isOk());
        QCOMPARE(QJsonDocument::fromJson(json).array().size(), 2);

        const QString file = writeFile(QStringLiteral("Quittung Apotheke.pdf"), "%PDF-1.4 Zuzahlung 10,00");
        // Runs the service's program a second time, on the data directory the running service is
        // using, and returns its exit code. Output and error channel are merged, so the reason for
        // a refusal is found whichever of them it is written to.
        const auto addReceipt = [this](const QStringList& extra, QString* said) {
            QProcess p;
            p.setProcessChannelMode(QProcess::MergedChannels);
            p.start(QuonTest::builtFile("tools/dienst/dienst"), QStringList{QStringLiteral("--data"), m_data} + extra);
            // A run that does not end within 60 seconds gives -1, which matches neither the 0 nor
            // the 2 expected below; said keeps its earlier text then.
            if (!p.waitForFinished(60000))
                return -1;
            *said = QString::fromUtf8(p.readAll());
            return p.exitCode();
        };
        QString said;
        // Exit code 0 means stored, 2 means refused. The running service is not restarted
        // afterwards, so it has to pick up the new receipt on its own.
        QCOMPARE(addReceipt({"--add-receipt", file, "--account", "bert", "--receipt-date", "2025-03-14"}, &said), 0);
        // Refused with a reason, nothing stored: no such account, no such file, a bad date, two accounts unnamed.
        QCOMPARE(addReceipt({"--add-receipt", file, "--account", "carla"}, &said), 2);
        QVERIFY2(said.contains("carla"), qPrintable(said));
        QCOMPARE(addReceipt({"--add-receipt", file + ".fehlt", "--account", "bert"}, &said), 2);
        // The date has to be given as year-month-day: 2025-03-14 was accepted above, the same day
        // in German notation is not.
        QCOMPARE(addReceipt({"--add-receipt", file, "--account", "bert", "--receipt-date", "14.03.2025"}, &said), 2);
        // With two accounts in the data directory the program cannot pick one by itself, and its
        // message has to name the missing option.
        QCOMPARE(addReceipt({"--add-receipt", file}, &said), 2);
        QVERIFY2(said.contains("--account"), qPrintable(said));

        QVERIFY(bert->getDokaloItems(2, 0, json).isOk());
        QList<KLT::BoxItem> items;
        KLT::ImportBoxItemError code;
        QVERIFY(KLT::BoxItem::fromJSON(QString::fromUtf8(json), items, code));
        // One item after five calls: the first was stored, and the four refused ones added
        // nothing.
        QCOMPARE(items.size(), 1);
        QCOMPARE(items.first().getType(), KLT::BoxItem::TypeReceipt);
        // The date given on the command line is kept, not the day of the run.
        QCOMPARE(items.first().getDate(), QDate(2025, 3, 14));
        QCOMPARE(items.first().getDocuments().size(), 1);
        const QTemporaryDir into;
        QString path;
        QVERIFY(bert->downloadDocument(items.first().getDocuments().first(), into.path(), path).isOk());
        QCOMPARE(readFile(path), QByteArray("%PDF-1.4 Zuzahlung 10,00"));
        QCOMPARE(QFileInfo(path).fileName(), QStringLiteral("Quittung Apotheke.pdf"));
        // Anna's box did not get it.
        QVERIFY(m_cloud->getDokaloItems(2, 0, json).isOk());
        // Still the two receipts init() gave her.
        QCOMPARE(QJsonDocument::fromJson(json).array().size(), 2);
    }

    void retrievalWithPin()
    {
        start();
        QString credentials;
        QVERIFY(m_cloud->loginZelvanto({0}, credentials).isOk());
        // Two accounts are chosen so that later steps can tell them apart: giro has bookings, spar
        // has none. As SavePin is not sent, the first retrieval has to ask for a PIN.
        const QJsonObject done = setUp(
            credentials,
            {StartRequest, R"({"FieldValues":{"BANK_CODE":"37050198"},"TransactionId":"$ID"})",
             QString(R"({"FieldValues":{"LOGIN":"anna.müller","PIN":"Pä55"},"TransactionId":"$ID"})").toUtf8(),
             R"({"Accounts":["giro","spar"],"TransactionId":"$ID"})"});
        QVERIFY(done.value("ContactSetupResult").toObject().value("IsSetupCompleted").toBool());

        QString transaction;
        QVERIFY(m_cloud->updateAccountMovement(QStringLiteral("37050198-giro"), QStringLiteral("ZELVANTO"), credentials,
                                               transaction).isOk());
        QByteArray status;
        QVERIFY(m_cloud->getTransactionStatusAsync(transaction, QStringLiteral("ZELVANTO"), credentials, status).isOk());
        QCOMPARE(parse(status).value("TransactionState").toString(), QStringLiteral("WaitingForPinCallback"));
        // One wrong PIN does not end the retrieval; the right one sent next goes to the same
        // transaction and is accepted. repeatedWrongPinsLockTheAccess covers what three of them
        // do.
        QCOMPARE(m_cloud->setTransactionPin(transaction, QStringLiteral("ZELVANTO"), R"({"PIN":"falsch"})", credentials).type(),
                 ErrorType::WrongCredentials);
        // StorePin is what lets the second retrieval further down finish without another
        // setTransactionPin call.
        QVERIFY(m_cloud->setTransactionPin(transaction, QStringLiteral("ZELVANTO"),
                                           QString(R"({"PIN":"Pä55","StorePin":true})").toUtf8(), credentials).isOk());
        QVERIFY(m_cloud->getTransactionStatusAsync(transaction, QStringLiteral("ZELVANTO"), credentials, status).isOk());
        QCOMPARE(parse(status).value("TransactionState").toString(), QStringLiteral("Finished"));

        // The bookings arrive as box items of the account.
        QByteArray json;
        QVERIFY(m_cloud->getDokaloItems(1, 0, json).isOk());
        QList<KLT::BoxItem> items;
        KLT::ImportBoxItemError code;
        QVERIFY(KLT::BoxItem::fromJSON(QString::fromUtf8(json), items, code));
        QCOMPARE(items.size(), 2);
        // The items keep the bank's order, so the first is the rent: -85000 cents, a debit of
        // 850.00.
        QCOMPARE(items.first().getAccountID(), QStringLiteral("37050198-giro"));
        QCOMPARE(items.first().getAmount().cents(), qint64(-85000));
        QVERIFY(m_cloud->getBookingInformationForAccounts({QStringLiteral("37050198-giro")}, QStringLiteral("ZELVANTO"), json).isOk());
        QCOMPARE(QJsonDocument::fromJson(json).array().size(), 2);
        // The savings account is known but has no bookings, so the call succeeds with an empty
        // list and is not an error.
        QVERIFY(m_cloud->getBookingInformationForAccounts({QStringLiteral("37050198-spar")}, QStringLiteral("ZELVANTO"), json).isOk());
        QCOMPARE(QJsonDocument::fromJson(json).array().size(), 0);

        // With the PIN stored, the next retrieval needs none.
        QVERIFY(m_cloud->updateAccountMovement(QStringLiteral("37050198-giro"), QStringLiteral("ZELVANTO"), credentials,
                                               transaction).isOk());
        // transaction now holds the id of the second retrieval, which is finished at the first
        // look although no PIN was sent for it.
        QVERIFY(m_cloud->getTransactionStatusAsync(transaction, QStringLiteral("ZELVANTO"), credentials, status).isOk());
        QCOMPARE(parse(status).value("TransactionState").toString(), QStringLiteral("Finished"));

        QVERIFY(m_cloud->updateAutobankingAccounts({QStringLiteral("37050198-spar")}, QStringLiteral("ZELVANTO"), credentials).isOk());
        QByteArray list;
        QVERIFY(m_cloud->getAccounts(0, list).isOk());
        QJsonArray product = QJsonDocument::fromJson(list).array();
        QCOMPARE(product.size(), 2);
        // The accounts are listed in the order they were set up, giro first. Since spar alone was
        // named in the call above, its flag is the one that is set.
        QCOMPARE(product.at(0).toObject().value("isAutobanking").toBool(), false);
        QCOMPARE(product.at(1).toObject().value("isAutobanking").toBool(), true);

        QVERIFY(m_cloud->deleteKonto(QStringLiteral("37050198-giro"), QStringLiteral("ZELVANTO")).isOk());
        QCOMPARE(m_cloud->deleteKonto(QStringLiteral("37050198-giro"), QStringLiteral("ZELVANTO")).type(), ErrorType::NotFound);
        QVERIFY(m_cloud->getAccounts(0, list).isOk());
        product = QJsonDocument::fromJson(list).array();
        QCOMPARE(product.size(), 1);
        // The bookings leave the box together with their account. The remaining savings account
        // has none, hence the empty array.
        QVERIFY(m_cloud->getDokaloItems(1, 0, json).isOk());
        QCOMPARE(json, QByteArray("[]"));
        // Neither the PIN nor the banking session reached a file of the service.
        QVERIFY(!readFile(QDir(m_data).filePath("banking/1001.json")).contains("Pä55"));
        QVERIFY(!readFile(QDir(m_data).filePath("calls.log")).contains(credentials.toUtf8()));
    }

    void sendObjection_data()
    {
        QTest::addColumn<QString>("caseAccount");
        QTest::addColumn<int>("status");
        // The service compares the account named in the case with the one logged in, 1001. The
        // same number or none at all goes through and is pending, 1; a different number is turned
        // down with 4.
        QTest::newRow("the case names this account") << "1001" << 1;
        QTest::newRow("the case names no account") << "" << 1;
        QTest::newRow("the case names another account") << "1002" << 4;
    }
    void sendObjection()
    {
        QFETCH(QString, caseAccount);
        QFETCH(int, status);
        // Keeps the submission pending for 700 ms, long enough to see status 1 first and short
        // enough for the 5-second wait below to see it change to 0.
        start({QStringLiteral("--pending-ms"), QStringLiteral("700")});
        const QByteArray pdf = "%PDF-1.4 Einspruch gegen den Bescheid";
        const QString path = writeFile(QStringLiteral("einspruch.pdf"), pdf);
        const QJsonObject data{{"person", 1}, {"taxNumber", "21/815/08150"}, {"assessmentDate", "2019-06-03"},
                               {"reasons", QJsonArray{QJsonObject{{"title", "Werbungskosten"}, {"text", "Fahrtkosten fehlen."}}}},
                               {"suspension", true}, {"caseAccountId", caseAccount}};
        QString id;
        int answered = -1;
        // The call succeeds even when the account does not fit: that is an answer, delivered in
        // the status, and not an error. Callers therefore have to look at both. answered starts at
        // -1, a value no row expects.
        QVERIFY(m_cloud->abaSubmit(QStringLiteral("objections"), data, {{QStringLiteral("Einspruch"), path}}, id, answered).isOk());
        QCOMPARE(answered, status);
        // For the wrong account there is no id, and the service has not even created the file for
        // submissions.
        if (status == 4) {
            QVERIFY(id.isEmpty());
            QVERIFY(!QFile::exists(QDir(m_data).filePath("sending/1001.json")));
            return;
        }
        // Kept with its PDF, byte for byte; pending first, then sent.
        QCOMPARE(readFile(QDir(m_data).filePath(QStringLiteral("sending/1001/%1-0.pdf").arg(id))), pdf);
        int now = -1;
        QVERIFY(m_cloud->abaSubmissionStatus(QStringLiteral("objections"), id, now).isOk());
        QCOMPARE(now, 1);
        // The macro evaluates the whole expression again on each try, so the service is asked anew
        // every time. The call stands left of && because it fills now, which is compared after it.
        QTRY_VERIFY_WITH_TIMEOUT(m_cloud->abaSubmissionStatus(QStringLiteral("objections"), id, now).isOk() && now == 0, 5000);
        // An id is valid within its kind: the objection is not found among the returns.
        QCOMPARE(m_cloud->abaSubmissionStatus(QStringLiteral("returns"), id, now).type(), ErrorType::NotFound);
    }

    void refusedSubmission_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<ErrorType>("expected");
        // The two rows fail at different ends. Content that is no PDF is sent and refused by the
        // service, hence Http, while a file that cannot be read fails on the client's side as
        // LocalFile.
        QTest::newRow("no PDF") << QByteArray("kein PDF") << ErrorType::Http;
        QTest::newRow("unreadable file") << QByteArray() << ErrorType::LocalFile;
    }
    void refusedSubmission()
    {
        QFETCH(QByteArray, content);
        start();
        // Empty content stands for a file that does not exist: the path is put together but
        // nothing is written there.
        const QString path = content.isEmpty() ? QDir(m_root.path()).filePath("fehlt.pdf")
                                               : writeFile(QStringLiteral("kein.pdf"), content);
        QString id;
        int status = -1;
        QTEST(m_cloud->abaSubmit(QStringLiteral("returns"), QJsonObject{{"person", 1}, {"taxYear", 2018}},
                                 {{QStringLiteral("Erklärung"), path}}, id, status).type(),
              "expected");
        // After a failed submission there is no id, and status keeps its preset value, so a caller
        // must not read a status without checking the error first.
        QVERIFY(id.isEmpty());
        QCOMPARE(status, -1);
    }

    void assessment_data()
    {
        QTest::addColumn<QString>("caseAccount");
        QTest::addColumn<int>("person");
        QTest::addColumn<bool>("pendingReturn");
        QTest::addColumn<int>("status");
        // An assessment is stored for person 1 alone, so person 2 gets 2, none yet. In the third
        // row the same assessment is there as well, but a return still pending for that person and
        // year takes precedence and gives 1.
        QTest::newRow("assessment present") << "1001" << 1 << false << 0;
        QTest::newRow("none yet for the spouse") << "1001" << 2 << false << 2;
        QTest::newRow("return still pending") << "1001" << 1 << true << 1;
        QTest::newRow("sent from another account") << "1002" << 1 << false << 4;
    }
    void assessment()
    {
        QFETCH(QString, caseAccount);
        QFETCH(int, person);
        QFETCH(bool, pendingReturn);
        writeJson(QDir(m_data).filePath("sending/1001.json"),
                  QJsonObject{{"assessments", QJsonArray{QJsonObject{{"person", 1}, {"taxYear", 2018},
                                                                     {"taxNumber", "21/815/08150"},
                                                                     {"assessedTaxCents", "412300"}}}}});
        // One minute, longer than the test needs, so the return sent below is sure to be still
        // pending when the assessment is asked for.
        start({QStringLiteral("--pending-ms"), QStringLiteral("60000")});
        if (pendingReturn) {
            QString id;
            int s = -1;
            // Same person and tax year as the query below; the two have to agree for the pending
            // return to count.
            QVERIFY(m_cloud->abaSubmit(QStringLiteral("returns"), QJsonObject{{"person", 1}, {"taxYear", 2018}},
                                       {{QStringLiteral("Erklärung"), writeFile("erkl.pdf", "%PDF-1.4 ESt")}}, id, s).isOk());
        }
        int status = -1;
        QJsonObject found;
        // The call succeeds with each of the four statuses; the outcome lies in status, not in the
        // error.
        QVERIFY(m_cloud->abaGetAssessment(person, 2018, caseAccount, status, found).isOk());
        QTEST(status, "status");
        // The assessment comes along with status 0. Otherwise found has no such key and the value
        // reads as an empty string, even in the rows where the service has an assessment stored.
        QCOMPARE(found.value("assessedTaxCents").toString(), status == 0 ? QStringLiteral("412300") : QString());
    }
};

// The class with Q_OBJECT is defined in this .cpp file, so the moc output has to be included after
// it; without that include the meta-object code would be missing when linking.
QUON_TEST(tst_CloudServices)
#include "tst_cloudservices.moc"
