// Receipts of the overview against the stand-in service: marking a receipt
// checked and deleting it, the documents page (list, downloads, preview),
// the preview with PDF pages drawn by Poppler and pictures, and documents
// downloaded into the private folder and handed to the desktop.
#include "overviewfixture.h"

#include <platform/cloud/cloudaccessmanager.h>
#include <platform/gui/bookingwidgetframe.h>
#include <platform/gui/dokalodownloadmanager.h>
#include <platform/gui/kxprogressdialog.h>
#include <platform/services/desktop.h>
#include <platform/services/interaction.h>
#include <platform/services/interactiontest.h>
#include <platform/system/safefile.h>
#include <platform/widgets/label.h>
#include <platform/widgets/zoomslider.h>
#include <services/finance/overview/bookingoverviewaccordion.h>
#include <services/finance/overview/bookingoverviewlistview.h>
#include <services/finance/overview/documentspage.h>
#include <services/finance/overview/invoicepreviewwidget.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QApplication>
#include <QBoxLayout>
#include <QBuffer>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>

using namespace KLT;
using namespace OverviewFixture;
namespace Interaction = KltServices::Interaction;

namespace {

// Draws two A6 pages in memory, a dark blue area and a text line on the first and a dark red area
// on the second. previewDrawsDocuments() counts on both: it expects two pages and searches the
// first page image for exactly this blue, so a change here has to be followed there.
QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // A PDF is finished only when the painting ends. The painter is declared after the writer
        // and is therefore destroyed first, and the block closes before the bytes are returned.
        // Without it the returned array could lack the end of the file.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A6));
        QPainter p(&writer);
        // The coordinates are device units of the writer, at its default resolution of 1200 per
        // inch. 600 units are thus half an inch, so the area covers only a part of the page.
        p.fillRect(QRect(0, 0, 600, 400), Qt::darkBlue);
        p.drawText(QPoint(100, 700), QStringLiteral("Rechnung 4711"));
        writer.newPage();
        p.fillRect(QRect(0, 0, 300, 300), Qt::darkRed);
    }
    return bytes;
}

// One flat colour in 40 by 60 pixels. PNG keeps pixels exactly, so documentTitles() can compare
// the size and previewDrawsDocuments() the colour without any tolerance.
QByteArray pngBytes()
{
    QImage image(40, 60, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Every receipt made here starts in category 2010256 "Miete", which lies under 2010000. Tests that
// select a category rely on that, and one that needs a receipt elsewhere sets the category
// afterwards.
BoxItem boxReceipt(const QString& id, const QString& documentId, const QString& title, bool checked = false)
{
    BoxItem r = receipt(id, QStringLiteral("2010256"), QStringLiteral("Miete"), -1299, documentId, title, checked);
    r.setSource(BookingSource::Cooperation);
    return r;
}

// The stand-in service with the account "jana" (1001), whose document box
// holds the receipts and their documents; "ohnebox" (1002) has no box.
class Service
{
public:
    // Certificates and data files are written first, then the process is started on them, and only
    // then is the client pointed at it. Returns false if the certificates or the process fail, so
    // callers wrap it in QVERIFY. It does not sign anybody in; that is left to login().
    bool start(const QList<BoxItem>& receipts, const QHash<QString, QByteArray>& documents)
    {
        if (!certs.make(dir.path()))
            return false;
        data = dir.filePath(QStringLiteral("dienst"));
        QDir().mkpath(data + QStringLiteral("/box/1001"));
        DienstProcess::writeAccounts(data, {{QStringLiteral("1001"), QStringLiteral("jana"), QStringLiteral("pw-1"), 2},
                                            {QStringLiteral("1002"), QStringLiteral("ohnebox"), QStringLiteral("pw-2"), 2}});
        // The receipts' JSON array is wrapped in an object under "items", the same shape that
        // storedItems() unwraps again.
        write(QStringLiteral("box/1001.json"),
              "{\"items\":" + BoxItem::toJSON(receipts).toUtf8() + "}");
        // A document is stored under its document id, not its title: "doc1" becomes
        // box/1001/doc1.bin. deleteReceipt() looks for exactly this file afterwards.
        for (auto d = documents.cbegin(); d != documents.cend(); ++d)
            write(QStringLiteral("box/1001/%1.bin").arg(d.key()), d.value());
        if (!process.start(data, certs.path("server.pem"), certs.path("server.key")))
            return false;
        // The address comes from the running process, so this has to follow its start. The access
        // manager is one shared object that outlives a single test, hence the explicit reload of
        // the options just set.
        setCloudOptions(process.baseUrl(), certs.path("ca.pem"), 5000, QStringLiteral("test-client"));
        kxCloudAccessManager::getInstance()->reloadOptions();
        return true;
    }
    bool login(const QString& name = QStringLiteral("jana"), const QString& password = QStringLiteral("pw-1"))
    {
        return kxCloudAccessManager::getInstance()->login(name, password).isOk();
    }
    // Both managers are shared by the whole test program. Without this, the next test would begin
    // signed in to a service that is gone, and with documents still kept from this one. The body
    // runs before the members are destroyed, so the process object still exists here.
    ~Service()
    {
        kxCloudAccessManager::getInstance()->logout();
        DokaloDownloadManager::instance()->clear();
    }
    // Reads the whole log anew on every call, so a test sees requests made since its last look.
    // Tests search it for "METHOD path" texts or count them. A log that cannot be opened counts as
    // no calls.
    QString calls() const
    {
        QFile log(data + QStringLiteral("/calls.log"));
        return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
    }
    // Reads the service's own file rather than asking through the client, so a test can tell what
    // was really stored from what the client believes.
    QJsonArray storedItems() const
    {
        QFile f(data + QStringLiteral("/box/1001.json"));
        f.open(QIODevice::ReadOnly);
        return QJsonDocument::fromJson(f.readAll()).object().value(QStringLiteral("items")).toArray();
    }
    // The name is relative to the data folder, and an earlier file of that name is replaced. The
    // folders on the way must exist; start() creates box/1001 before the first write.
    void write(const QString& name, const QByteArray& bytes)
    {
        QFile f(data + QLatin1Char('/') + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    // Declared first and so destroyed last: the process object goes before the folder it works in
    // is removed.
    QTemporaryDir dir;
    DienstCertificates certs;
    DienstProcess process;
    // The folder inside dir that the process serves. Empty until start() has set it.
    QString data;
};

// Searches the group of all bookings, so a test need not know the receipt's category. The result
// is an index of the proxy; setBookingIndex() is given this one together with its source index
// from mapToSource().
QModelIndex anyBooking(const Overview& o, const QString& id)
{
    return o.booking(o.category(GROUP_ALLE_BUCHUNGEN), id);
}

// Compares the full text and looks only at the top level of the menu, not into submenus. The
// action still belongs to the menu, so the pointer must not be used after the menu is gone. Null
// when no text matches.
QAction* entry(QMenu* menu, const QString& text)
{
    for (QAction* a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// Records the title of each progress window shown while it lives.
struct ShownProgress : QObject {
    // In the order of showing. A window shown twice is listed twice.
    QStringList titles;
    // The filter sits on the application because the progress windows are created deep inside the
    // code under test, where a test has no pointer to them. It must be in place before the action
    // is triggered.
    ShownProgress() { qApp->installEventFilter(this); }
    ~ShownProgress() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* p = qobject_cast<kxProgressDialog*>(o))
                titles << p->windowTitle();
        // False passes the event on, so watching does not change how the windows behave.
        return false;
    }
};

class TestBookingOverviewDocuments : public QObject
{
    Q_OBJECT
private slots:
    // Runs after each test and each data row, also when a check has ended it early. A category
    // left over would preselect something in the next documents page, and a refusal still armed
    // would hit the next service.
    void cleanup()
    {
        lastSelectedCategoryId.clear();
        m_errors.clear();
    }
    void checkedToggle_data();
    void checkedToggle();
    void deleteReceipt_data();
    void deleteReceipt();
    void serviceTextShownLiterally_data();
    void serviceTextShownLiterally();
    void documentOpened_data();
    void documentOpened();
    void documentTitles_data();
    void documentTitles();
    void previewDrawsDocuments_data();
    void previewDrawsDocuments();
    void previewErrorPage();
    void previewSavesTheDocumentWhole_data();
    void previewSavesTheDocumentWhole();
    void pageListsReceiptsOfTheCategory();
    void offlineSelectionShowsEachFailure();
    void deselectionDownloadsOnly();
    void firstShowActivatesOnce();
    void pageSplitter();

private:
    DienstTestErrors m_errors; // before any service starts
};

void TestBookingOverviewDocuments::checkedToggle_data()
{
    QTest::addColumn<QString>("account");   // "" not signed in
    QTest::addColumn<QString>("receiptId"); // the receipt the part shows
    QTest::addColumn<QString>("message");   // the error shown, "" none
    QTest::addColumn<bool>("sent");
    QTest::addColumn<bool>("stored");
    // A receipt can only be stored after it was sent, and the four rows walk through the ways to
    // stop before that. Without a sign-in or without a box no request may leave the client;
    // "fremd" is sent but refused; only "r1" under "jana" gets through.
    QTest::newRow("not signed in") << "" << "r1" << "" << false << false;
    QTest::newRow("box not set up") << "ohnebox" << "r1" << "noch nicht eingerichtet." << false << false;
    QTest::newRow("service error") << "jana" << "fremd" << "Der Beleg wurde nicht gefunden." << true << false;
    QTest::newRow("success") << "jana" << "r1" << "" << true << true;
}

void TestBookingOverviewDocuments::checkedToggle()
{
    QFETCH(QString, account);
    QFETCH(QString, receiptId);
    QFETCH(QString, message);
    QFETCH(bool, sent);
    QFETCH(bool, stored);
    Service service;
    QVERIFY(service.start({boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), QStringLiteral("beleg.pdf"))},
                          {{QStringLiteral("doc1"), pdfBytes()}}));
    if (account == QLatin1String("jana"))
        QVERIFY(service.login());
    else if (!account.isEmpty())
        QVERIFY(service.login(account, QStringLiteral("pw-2")));

    // The overview shows receiptId while the service's box holds "r1" in every row. For "fremd"
    // the client therefore knows a receipt that the service does not, which brings about the
    // refusal.
    Overview o({boxReceipt(receiptId, QStringLiteral("doc1"), QStringLiteral("beleg.pdf"))});
    const QModelIndex p = anyBooking(o, receiptId);
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(p, o.proxy->mapToSource(p));
    QVERIFY(!part.hintLabel()->isHidden());
    // The menu is handed over to the caller. It owns the action used below, so it has to live
    // until the end of the test.
    std::unique_ptr<QMenu> menu(part.buildContextMenu());
    QAction* check = entry(menu.get(), QStringLiteral("Als geprüft markieren"));
    QVERIFY(check && check->isEnabled());
    // The pending windows shown while the part works, by title.
    ShownProgress progress;
    {
        Interaction::ScriptGuard script;
        // With nobody signed in, the part first asks through one dialog. Cancelling it must end
        // the action quietly: no request, no progress window and no error message follow.
        if (account.isEmpty())
            script.expect(Interaction::Kind::Dialog).cancel();
        if (!message.isEmpty())
            script.expect(Interaction::Kind::Message).text(message).answerIndex(0);
        // Nothing below waits for events, so the whole action, request and messages included, has
        // to be over when trigger() returns.
        check->trigger();
        QVERIFY(script.verify());
        if (!message.isEmpty())
            QCOMPARE(script.asked().last().title, QStringLiteral("Fehler"));
    }
    QCOMPARE(service.calls().contains(QStringLiteral("PUT /api/v1/box/items/%1/checked").arg(receiptId)), sent);
    // The progress window is tied to the request: the account without a box gets its message
    // without one, while the refused "fremd" does show it.
    QCOMPARE(progress.titles, sent ? QStringList{QStringLiteral("Daten werden aktualisiert...")} : QStringList());
    // A window left open after a refusal would show up here.
    QCOMPARE(kxProgressDialog::openCount(), 0);
    // The result has to agree in every place that holds it: the case and its update count, the
    // model's role, the hint label, and on success the service's file. In the other rows all of
    // them keep their first state.
    QCOMPARE(o.plugin->updates, stored ? 1 : 0);
    QCOMPARE(o.plugin->items.first().isDocumentChecked(), stored);
    QCOMPARE(o.proxy->mapToSource(p).data(BookingOverviewModel::DocumentCheckedRole).toBool(), stored);
    QCOMPARE(part.hintLabel()->isHidden(), stored);
    if (stored)
        QVERIFY(service.storedItems().first().toObject().value(QStringLiteral("documentChecked")).toBool());
}

void TestBookingOverviewDocuments::deleteReceipt_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("cancelled") << "Abbrechen" << false;
    QTest::newRow("deleted") << "Löschen" << true;
}

void TestBookingOverviewDocuments::deleteReceipt()
{
    QFETCH(QString, answer);
    QFETCH(bool, deleted);
    Service service;
    QVERIFY(service.start({boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), QStringLiteral("beleg.pdf"))},
                          {{QStringLiteral("doc1"), pdfBytes()}}));
    QVERIFY(service.login());
    Overview o({boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), QStringLiteral("beleg.pdf"))});
    const QModelIndex p = anyBooking(o, QStringLiteral("r1"));
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(p, o.proxy->mapToSource(p));
    // Has to be connected before the action is triggered, since the signal comes during it.
    QSignalSpy rebuild(&part, &BookingOverviewAccordion::onRebuild);
    std::unique_ptr<QMenu> menu(part.buildContextMenu());
    {
        Interaction::ScriptGuard script;
        script.expect(Interaction::Kind::Message).title(QStringLiteral("Beleg wirklich löschen?")).answer(answer);
        entry(menu.get(), QStringLiteral("Beleg löschen"))->trigger();
        QVERIFY(script.verify());
        // The question offers deleting and keeping.
        QCOMPARE(script.asked().first().buttons.size(), 2);
    }
    // Deleting reaches the case, the service's list and the document file, and asks for one
    // rebuild. After "Abbrechen" no request is made and all of these are as before.
    QCOMPARE(service.calls().contains(QStringLiteral("DELETE /api/v1/box/items/r1")), deleted);
    QCOMPARE(o.plugin->items.isEmpty(), deleted);
    QCOMPARE(rebuild.count(), deleted ? 1 : 0);
    QCOMPARE(service.storedItems().isEmpty(), deleted);
    QCOMPARE(QFile::exists(service.data + QStringLiteral("/box/1001/doc1.bin")), !deleted);
}

// A text of the service's own in a refusal: shown exactly as it stands,
// its markup and macro not read; nothing changes in the case.
void TestBookingOverviewDocuments::serviceTextShownLiterally_data()
{
    QTest::addColumn<QString>("entryText");
    QTest::addColumn<QString>("call");
    // An anchored pattern for "METHOD path", so that only this one request is refused and others,
    // such as the sign-in, are not. The test also reads from its beginning whether the delete
    // question has to be expected.
    QTest::newRow("marked checked") << "Als geprüft markieren" << "^PUT /api/v1/box/items/r1/checked$";
    QTest::newRow("deleted") << "Beleg löschen" << "^DELETE /api/v1/box/items/r1$";
}

void TestBookingOverviewDocuments::serviceTextShownLiterally()
{
    QFETCH(QString, entryText);
    QFETCH(QString, call);
    Service service;
    QVERIFY(service.start({boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), QStringLiteral("beleg.pdf"))},
                          {{QStringLiteral("doc1"), pdfBytes()}}));
    QVERIFY(service.login());
    Overview o({boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), QStringLiteral("beleg.pdf"))});
    const QModelIndex p = anyBooking(o, QStringLiteral("r1"));
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(p, o.proxy->mapToSource(p));
    std::unique_ptr<QMenu> menu(part.buildContextMenu());
    QAction* action = entry(menu.get(), entryText);
    QVERIFY(action && action->isEnabled());
    // Armed only after the sign-in and the building of the menu, directly before the action it is
    // meant for.
    QVERIFY(m_errors.fail(call));
    {
        Interaction::ScriptGuard script;
        // Only deleting asks first. The question is answered with "Löschen" so that the request is
        // really made and its refusal can follow as the second message.
        if (call.startsWith(QLatin1String("^DELETE")))
            script.expect(Interaction::Kind::Message).title(QStringLiteral("Beleg wirklich löschen?")).answer(QStringLiteral("Löschen"));
        script.expect(Interaction::Kind::Message).title(QStringLiteral("Fehler")).text(DienstTestErrors::oddShown()).answerIndex(0);
        action->trigger();
        QVERIFY(script.verify());
    }
    m_errors.clear();
    QCOMPARE(o.plugin->items.size(), 1);
    QVERIFY(!o.plugin->items.first().isDocumentChecked());
    QCOMPARE(service.storedItems().size(), 1);
}

void TestBookingOverviewDocuments::documentOpened_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("opened");
    // The service delivers the same PDF bytes in every row, so the title alone makes the
    // difference. "foto.PNG" shows that its ending counts in capitals too, though the content is
    // no picture.
    QTest::newRow("pdf") << "beleg.pdf" << true;
    QTest::newRow("png") << "foto.PNG" << true;
    QTest::newRow("program") << "rechnung.exe" << false;
    QTest::newRow("script") << "rechnung.sh" << false;
}

void TestBookingOverviewDocuments::documentOpened()
{
    QFETCH(QString, title);
    QFETCH(bool, opened);
    Service service;
    QVERIFY(service.start({boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), title)},
                          {{QStringLiteral("doc1"), pdfBytes()}}));
    QVERIFY(service.login());
    Overview o({boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), title)});
    const QModelIndex p = anyBooking(o, QStringLiteral("r1"));
    BookingOverviewAccordion part(nullptr);
    part.setBookingIndex(p, o.proxy->mapToSource(p));
    BookingOverviewListview list(nullptr);
    std::unique_ptr<QMenu> menu(list.buildDocumentsMenu(part.documentsButton()));
    QVERIFY(menu);
    // Collects the addresses and programs handed to the desktop, so it has to exist before the
    // entry is triggered.
    KltServices::Desktop::Recorder desktop;
    {
        Interaction::ScriptGuard script;
        if (!opened)
            script.expect(Interaction::Kind::Message).text(QStringLiteral("kann nicht geöffnet werden")).answerIndex(0);
        // The receipt has one document, which is the first entry of the menu.
        menu->actions().first()->trigger();
        QVERIFY(script.verify());
    }
    // Downloaded into the private folder in every case; only documents are handed on.
    const QString folder = DokaloDownloadManager::instance()->workingFolder();
    QVERIFY(QFile::exists(QDir(folder).filePath(title)));
    // Masking with the three flags and comparing with an empty set checks that none of them is
    // set, without prescribing what the owner's own rights look like.
    QCOMPARE(QFileInfo(folder).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    QVERIFY(desktop.startedPrograms().isEmpty());
    QCOMPARE(desktop.openedUrls().size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(desktop.openedUrls().first().toLocalFile(), QDir(folder).filePath(title));
}

void TestBookingOverviewDocuments::documentTitles_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("written"); // "" refused
    // What counts is the last part of the title, with both kinds of slash as separators:
    // "C:\temp\beleg.pdf" gives "beleg.pdf". "ordner/" has nothing after its separator and is
    // refused like an empty title, and "." and ".." are refused because they name folders.
    QTest::newRow("plain") << "beleg.pdf" << "beleg.pdf";
    QTest::newRow("up and out") << "../../beleg.pdf" << "beleg.pdf";
    QTest::newRow("windows path") << "C:\\temp\\beleg.pdf" << "beleg.pdf";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("dot") << "." << "";
    QTest::newRow("dot dot") << ".." << "";
    QTest::newRow("ends in a separator") << "ordner/" << "";
}

void TestBookingOverviewDocuments::documentTitles()
{
    QFETCH(QString, title);
    QFETCH(QString, written);
    Service service;
    // The box has no receipts at all; the download goes by the document id alone.
    QVERIFY(service.start({}, {{QStringLiteral("doc1"), pngBytes()}}));
    QVERIFY(service.login());
    DokaloDownloadManager* manager = DokaloDownloadManager::instance();
    QString path;
    const bool ok = manager->downloadDocument(BoxDocument(QStringLiteral("doc1"), title, QString()), path);
    QCOMPARE(ok, !written.isEmpty());
    const QString folder = manager->workingFolder();
    if (ok) {
        QCOMPARE(path, QDir(folder).filePath(written));
        // The file holds a PNG under a name ending in .pdf. QImage still recognises it by its
        // content, and the right size shows that the picture arrived readable.
        QCOMPARE(QImage(path).size(), QSize(40, 60));
    } else {
        QVERIFY(path.isEmpty());
        // An unusable title is refused before the service is asked, not after a download.
        QVERIFY(!service.calls().contains(QStringLiteral("GET /api/v1/box/documents/")));
    }
    // Nothing lands beside the private folder.
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), ok ? 1 : 0);
    QVERIFY(!QFile::exists(QDir(folder).filePath(QStringLiteral("../beleg.pdf"))));
}

void TestBookingOverviewDocuments::previewDrawsDocuments_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<int>("pages");
    QTest::newRow("pdf") << "rechnung.pdf" << true << 2;
    QTest::newRow("png") << "foto.png" << false << 1;
}

void TestBookingOverviewDocuments::previewDrawsDocuments()
{
    QFETCH(QString, title);
    QFETCH(bool, pdf);
    QFETCH(int, pages);
    Service service;
    QVERIFY(service.start({boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), title)},
                          {{QStringLiteral("doc1"), pdf ? pdfBytes() : pngBytes()}}));
    QVERIFY(service.login());
    const DokaloDownloadResponse response = DokaloDownloadManager::instance()->downloadSynchron(
        new DokaloDownloadProgress, boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), title));
    QVERIFY(!response.isEmpty());
    // Both sides are made absolute, so that two spellings of the same folder compare equal.
    QCOMPARE(QFileInfo(response.documentPath()).absolutePath(), QDir(DokaloDownloadManager::instance()->workingFolder()).absolutePath());
    auto document = QSharedPointer<DokaloDocument>::create(response.documentPath());
    QCOMPARE(document->kind(), pdf ? DokaloDocument::Pdf : DokaloDocument::Image);
    QCOMPARE(document->pageCount(), pages);

    InvoicePreviewWidget preview;
    preview.resize(500, 700);
    preview.show();
    // Before any document is set, the preview shows the error page. Checking this first gives the
    // change after updateModelData() its meaning.
    QVERIFY(preview.isShowingErrorPage());
    preview.updateModelData({document});
    QVERIFY(!preview.isShowingErrorPage());
    QCOMPARE(preview.pageImages().size(), pages);
    // The first page is drawn: its coloured area is there.
    const QImage first = preview.pageImages().first();
    QVERIFY(!first.isNull());
    const QColor wanted = pdf ? QColor(Qt::darkBlue) : QColor(Qt::darkGreen);
    // Looks at every second pixel in both directions and stops at the first hit, because both
    // loops test the flag. An exact comparison works since the inside of a filled area is not
    // blended with its surroundings; only the edges may be.
    bool found = false;
    for (int y = 0; y < first.height() && !found; y += 2)
        for (int x = 0; x < first.width() && !found; x += 2)
            found = first.pixelColor(x, y) == wanted;
    QVERIFY(found);
    const QImage grab = preview.grab().toImage();
    QVERIFY(!grab.isNull());
    // An empty list keeps what is shown.
    preview.updateModelData({});
    QCOMPARE(preview.pageImages().size(), pages);
    QVERIFY(!preview.isShowingErrorPage());
}

void TestBookingOverviewDocuments::previewErrorPage()
{
    std::unique_ptr<QWidget> page(InvoicePreviewWidget::createErrorPage(nullptr));
    const QList<QLabel*> labels = page->findChildren<QLabel*>();
    QCOMPARE(labels.size(), 2);
    auto* layout = qobject_cast<QBoxLayout*>(page->layout());
    QVERIFY(layout);
    // -1 stands for not found. Places without a widget, such as stretches, are passed over, so
    // these are positions in the layout and not label numbers.
    int imageAt = -1, textAt = -1;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* it = layout->itemAt(i);
        if (it->widget() == labels.value(0) || it->widget() == labels.value(1)) {
            QCOMPARE(it->alignment(), Qt::AlignCenter);
            // The label with a picture sets imageAt, the one without sets textAt. With a picture
            // at 1 and the text at 2 the check below holds. If both labels had pictures, textAt
            // would stay -1 and the check would fail.
            auto* l = qobject_cast<QLabel*>(it->widget());
            (l->pixmap() && !l->pixmap()->isNull() ? imageAt : textAt) = i;
        }
    }
    QVERIFY(imageAt >= 0 && textAt > imageAt);
    QCOMPARE(qobject_cast<QLabel*>(layout->itemAt(textAt)->widget())->text(), QStringLiteral("Keine Vorschau verfügbar"));

    // A document that cannot be drawn shows the page too.
    QTemporaryDir dir;
    QFile broken(dir.filePath(QStringLiteral("kaputt.pdf")));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Begins like a PDF but has no pages or objects after it, so the file exists and can be read,
    // yet nothing can be drawn from it.
    broken.write("%PDF-1.4 nichts weiter");
    broken.close();
    InvoicePreviewWidget preview;
    preview.updateModelData({QSharedPointer<DokaloDocument>::create(broken.fileName())});
    QVERIFY(preview.isShowingErrorPage());
}

// "Dokument herunterladen" on the preview: the document is saved whole
// where the user says, over an earlier file too; a save that fails just
// before it takes the name says so and leaves the earlier file as it was,
// with nothing beside it.
void TestBookingOverviewDocuments::previewSavesTheDocumentWhole_data()
{
    QTest::addColumn<bool>("earlier");
    // A failing row needs an earlier file as well, because the test then expects the earlier bytes
    // at the target.
    QTest::addColumn<bool>("failBeforeRename");
    QTest::newRow("new file") << false << false;
    QTest::newRow("over an earlier file") << true << false;
    QTest::newRow("failing before its rename") << true << true;
}

void TestBookingOverviewDocuments::previewSavesTheDocumentWhole()
{
    QFETCH(bool, earlier);
    QFETCH(bool, failBeforeRename);
    // Source and target lie in separate folders, so the listing at the end shows only what the
    // save itself has left behind.
    QTemporaryDir dir, into;
    QFile document(dir.filePath(QStringLiteral("Quittung.pdf")));
    const QByteArray bytes = pdfBytes();
    QVERIFY(document.open(QIODevice::WriteOnly));
    document.write(bytes);
    document.close();
    const QString target = into.filePath(QStringLiteral("Quittung gespeichert.pdf"));
    // The block ends before the save, so the earlier file is closed and its bytes are written by
    // then.
    if (earlier) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("%PDF-1.4 frueher");
    }
    InvoicePreviewWidget preview;
    preview.updateModelData({QSharedPointer<DokaloDocument>::create(document.fileName())});
    auto* download = preview.findChild<QPushButton*>(QStringLiteral("invoice-download"));
    QVERIFY(download);
    Interaction::ScriptGuard script;
    script.expect(Interaction::Kind::FileSave).title(QStringLiteral("Dokument speichern")).answerValue(target);
    if (failBeforeRename)
        script.expect(Interaction::Kind::Message).text(QStringLiteral("eine frühere Datei dieses Namens ist unverändert"));
    // The switch holds for the whole program. It is set directly before the click and taken back
    // directly after it, with no check in between that could leave the function and make later
    // saves fail.
    KltSafeFile::setFailBeforeRename(failBeforeRename ? 1 : 0);
    download->click();
    KltSafeFile::setFailBeforeRename(0);
    QVERIFY(script.verify());
    QFile saved(target);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), failBeforeRename ? QByteArray("%PDF-1.4 frueher") : bytes);
    // Hidden files are listed too, so that a temporary file whose name begins with a dot would
    // also be noticed.
    QCOMPARE(QDir(into.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Quittung gespeichert.pdf")});
}

void TestBookingOverviewDocuments::pageListsReceiptsOfTheCategory()
{
    // The case's receipts: the model knows one "r1", the case holds two of that id.
    BoxItem first = boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), QStringLiteral("a.pdf"));
    BoxItem other = boxReceipt(QStringLiteral("r2"), QStringLiteral("doc2"), QStringLiteral("b.pdf"));
    other.setCategory(QStringLiteral("2060256"));
    other.setCategoryName(QStringLiteral("Kontoführung"));
    // "b1" lies in the same category as the first receipt but is a plain booking, so it must
    // appear neither in the list nor in the counts.
    Overview o({first, other, item(BoxItem::TypeBooking, QStringLiteral("b1"), "2010256", "Miete", -100)});
    BoxItem twin = boxReceipt(QStringLiteral("r1"), QStringLiteral("doc3"), QStringLiteral("c.pdf"));
    twin.setPerson(QStringLiteral("Zwilling"));
    // Added after the overview was built, so that only the case knows the twin. The page finds
    // entries in the model and fetches the receipts of the same id from the case, which is why one
    // entry yields two receipts.
    o.plugin->items << twin;
    Interaction::ScriptGuard script;
    DocumentsPage page;
    // The receipts of "Miete" are listed under its category "Wohnen".
    const QModelIndex miete =
        BookingOverviewShared::findCategoryId(page.filterModel(), QModelIndex(), QStringLiteral("2010000"));
    QVERIFY(miete.isValid());
    // The slot is called by its name. invokeMethod() returns false if no slot fits, so the check
    // also notices a changed name or parameter.
    QVERIFY(QMetaObject::invokeMethod(&page, "newSelection", Q_ARG(QModelIndex, miete)));
    const QList<BoxItem> listed = page.receiptList()->bookings();
    QCOMPARE(listed.size(), 2);
    QCOMPARE(listed.at(0).getID(), QStringLiteral("r1"));
    QCOMPARE(listed.at(1).getPerson(), QStringLiteral("Zwilling"));
    // The page's own navigation counts receipts only; its all-entry has its title.
    const QModelIndex all = BookingOverviewShared::findCategoryId(page.filterModel(), QModelIndex(), GROUP_ALLE_BUCHUNGEN);
    QCOMPARE(all.data(259).toString(), QStringLiteral("Alle Belege"));
    // Counted from the model: "r1" and "r2". The booking "b1" is left out, and the twin is unknown
    // to the model.
    QCOMPARE(page.filterModel()->bookingCount(all), 2);
    // A category whose entries match no receipt of the case lists nothing.
    o.plugin->items.clear();
    // The model still has its entries; only the case is empty. The list must follow the case.
    QMetaObject::invokeMethod(&page, "newSelection", Q_ARG(QModelIndex, miete));
    QVERIFY(page.receiptList()->bookings().isEmpty());
}

void TestBookingOverviewDocuments::offlineSelectionShowsEachFailure()
{
    Service service;
    QVERIFY(service.start({}, {}));
    QVERIFY(service.login());
    // Stopped only after the sign-in, so that the downloads fail for want of a connection and not
    // because nobody is signed in.
    service.process.stop();
    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    Overview o{QList<BoxItem>()};
    Interaction::ScriptGuard script;
    DocumentsPage page;
    QSignalSpy selected(&page, &DocumentsPage::onBookingSelected);
    QVERIFY(page.preview()->isShowingErrorPage());
    BookingGroupItem a(boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), QStringLiteral("a.pdf")));
    BookingGroupItem b(boxReceipt(QStringLiteral("r2"), QStringLiteral("doc2"), QStringLiteral("b.pdf")));
    BookingGroupItem c(boxReceipt(QStringLiteral("r3"), QStringLiteral("doc3"), QStringLiteral("c.pdf")));
    // One message for each of the three receipts: a failure must not end the run through the
    // remaining ones.
    for (int i = 0; i < 3; ++i)
        script.expect(Interaction::Kind::Message)
            .title(QStringLiteral("Dokalo - Vorschau konnte nicht heruntergeladen werden"))
            .text(QStringLiteral("Bitte überprüfen Sie Ihre Internetverbindung"))
            .answerIndex(0);
    // The list stands in its own brackets because the commas between its entries would otherwise
    // split the macro's arguments. The slot gets plain pointers to the local entries, which
    // outlive the call.
    QVERIFY(QMetaObject::invokeMethod(&page, "slotSelectBookings",
                                      Q_ARG(QList<BookingGroupItem*>, (QList<BookingGroupItem*>{&a, &b, &c})),
                                      Q_ARG(QItemSelectionModel::SelectionFlags, QItemSelectionModel::Select)));
    QVERIFY(script.verify());
    QVERIFY(page.preview()->isShowingErrorPage());
    // The last receipt is still the selected one.
    QCOMPARE(selected.count(), 1);
    QCOMPARE(selected.first().first().value<BoxItem>().getID(), QStringLiteral("r3"));
}

void TestBookingOverviewDocuments::deselectionDownloadsOnly()
{
    const BoxItem r = boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), QStringLiteral("a.pdf"));
    Service service;
    QVERIFY(service.start({r}, {{QStringLiteral("doc1"), pdfBytes()}}));
    QVERIFY(service.login());
    Overview o{QList<BoxItem>()};
    DocumentsPage page;
    QSignalSpy selected(&page, &DocumentsPage::onBookingSelected);
    BookingGroupItem entry(r);
    QVERIFY(QMetaObject::invokeMethod(&page, "slotSelectBookings",
                                      Q_ARG(QList<BookingGroupItem*>, (QList<BookingGroupItem*>{&entry})),
                                      Q_ARG(QItemSelectionModel::SelectionFlags, QItemSelectionModel::Deselect)));
    // With the Deselect flag the document is still fetched and kept, but the preview stays on the
    // error page and no selection is reported.
    QVERIFY(service.calls().contains(QStringLiteral("GET /api/v1/box/documents/doc1")));
    QVERIFY(QFile::exists(QDir(DokaloDownloadManager::instance()->workingFolder()).filePath(QStringLiteral("a.pdf"))));
    QVERIFY(page.preview()->isShowingErrorPage());
    QCOMPARE(selected.count(), 0);
    // A plain selection of the same receipt takes the kept document, without a second download.
    QVERIFY(QMetaObject::invokeMethod(&page, "slotSelectBookings",
                                      Q_ARG(QList<BookingGroupItem*>, (QList<BookingGroupItem*>{&entry})),
                                      Q_ARG(QItemSelectionModel::SelectionFlags, QItemSelectionModel::Select)));
    // The log covers the whole test, so the one call found is the download made by the
    // deselection.
    QCOMPARE(service.calls().count(QStringLiteral("GET /api/v1/box/documents/doc1")), 1);
    QVERIFY(!page.preview()->isShowingErrorPage());
    QCOMPARE(page.preview()->pretitle(), r.getPerson());
    QCOMPARE(selected.count(), 1);
}

void TestBookingOverviewDocuments::firstShowActivatesOnce()
{
    const BoxItem r = boxReceipt(QStringLiteral("r1"), QStringLiteral("doc1"), QStringLiteral("a.pdf"));
    Service service;
    QVERIFY(service.start({r}, {{QStringLiteral("doc1"), pngBytes()}}));
    QVERIFY(service.login());
    Overview o({r});
    // Has to be set before the page is created, which takes its start category from it. "r1" lies
    // in 2010256 under this category, so it is among the receipts found at the start.
    lastSelectedCategoryId = QStringLiteral("2010000");
    DocumentsPage page;
    QSignalSpy selected(&page, &DocumentsPage::onBookingSelected);
    page.resize(1300, 700);
    // The activation of the first show and the one queued by the start
    // category meet while the first download waits: no failure is shown,
    // the receipt is downloaded once.
    Interaction::ScriptGuard script;
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    // The selection is reported only after the download, which needs the event loop. The long
    // limit is for slow machines; the wait ends as soon as the signal is there.
    QTRY_VERIFY_WITH_TIMEOUT(selected.count() >= 1, 30000);
    // A second download or a failure shown would come now: none may.
    QTest::qWaitFor(
        [&] {
            // In the good case this is never true and the wait uses its full half second. The
            // result is not looked at here, as the checks below tell which of the two has
            // happened.
            return service.calls().count(QStringLiteral("GET /api/v1/box/documents/doc1")) > 1 || !script.asked().isEmpty();
        },
        500);
    QVERIFY(script.verify());
    QVERIFY(script.asked().isEmpty());
    QCOMPARE(service.calls().count(QStringLiteral("GET /api/v1/box/documents/doc1")), 1);
    QCOMPARE(page.currentBoxItem().getID(), QStringLiteral("r1"));
    QVERIFY(!page.preview()->isShowingErrorPage());
    QCoreApplication::processEvents();
    // QUON_GRAB_DIR keeps a picture of the page as the user sees it.
    if (qEnvironmentVariableIsSet("QUON_GRAB_DIR"))
        page.grab().save(QDir(qEnvironmentVariable("QUON_GRAB_DIR")).filePath(QStringLiteral("belegseite.png")));
    // Compared with the count reached so far and not with a fixed number, since the wait above
    // accepts one or more signals.
    const int afterFirst = selected.count();
    page.hide();
    page.show();
    // The second show selects nothing again.
    QTest::qWaitFor([&] { return selected.count() != afterFirst; }, 500);
    QCOMPARE(selected.count(), afterFirst);
    QVERIFY(page.previewZoomSlider());
    // The page hands out the preview's own slider and not a second one that would have to be kept
    // in step.
    QCOMPARE(page.previewZoomSlider(), page.preview()->zoomslider());
}

void TestBookingOverviewDocuments::pageSplitter()
{
    Overview o{QList<BoxItem>()};
    DocumentsPage page;
    page.resize(1400, 600);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    const QList<int> before = page.splitterSizes();
    QCOMPARE(before.size(), 3);
    // A list with fewer sizes than the three panes must be ignored as a whole, not applied to the
    // first two.
    page.setSplitterSizes({300, 700});
    QCOMPARE(page.splitterSizes(), before);
    page.setSplitterSizes({300, 500, 500});
    // Only the first size is compared. The three add up to 1300 while the page is 1400 wide, so
    // the splitter may adjust the other panes, but the first has to keep its 300.
    QCOMPARE(page.splitterSizes().first(), 300);
    QVERIFY(page.preview()->isDownloadDocumentButtonVisible());
}

// The class with Q_OBJECT stands in a source file, so its generated code has to be included after
// it. Without that include the program would not link.
QUON_TEST(TestBookingOverviewDocuments)
#include "tst_bookingoverviewdocuments.moc"
