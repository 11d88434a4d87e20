// An objection through the sending service as the case keeps it: without
// documents of its own the objection's form goes with it; a sending the
// service took leaves a record of kind 10 whose documents of type 2 are the
// bytes sent; a refused one leaves nothing.
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abaeinspruch.h>
#include <platform/elster/abgabe.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QFile>

class TestAbaEinspruch : public QObject
{
    Q_OBJECT
private slots:
    // An empty eigenesPdf means that the caller adds no document. The last row differs from the
    // first only in the missing login, so a change in the result comes from that alone.
    void send_data()
    {
        QTest::addColumn<bool>("angemeldet");
        QTest::addColumn<QByteArray>("eigenesPdf");
        QTest::newRow("the form made from the reasons") << true << QByteArray();
        QTest::newRow("the caller's own PDF") << true << QByteArray("%PDF-1.4 eigener Einspruch");
        QTest::newRow("not logged in: nothing kept") << false << QByteArray();
    }
    // Sends one objection to a local service and follows the same bytes through three places: the
    // list handed back by the call, the file named in the objection, and the document kept with
    // the record.
    void send()
    {
        QFETCH(bool, angemeldet);
        QFETCH(QByteArray, eigenesPdf);
        QuonFixture fixture;
        ServiceRoad road(fixture.dir.path(), QStringLiteral("jana-pw"));
        QVERIFY(road.prepare());
        QVERIFY(road.start());
        // The record and document containers below are built without naming a project, so the case
        // and its active index are set up before the first of them is used.
        kx_setSteuerPtr(ProjektIndex(0), std::make_unique<Steuer>());
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        if (angemeldet)
            QVERIFY(kxCloudAccessManager::getInstance()->login(QStringLiteral("jana"), QStringLiteral("jana-pw")).isOk());

        kltABAEinspruchData einspruch(1, QStringLiteral("21/815/08150"), QDate(2019, 6, 3),
                                      {{QStringLiteral("Summe der Einkünfte"), QStringLiteral("Belege liegen vor.")}}, false);
        if (!eigenesPdf.isEmpty()) {
            const QString path = fixture.dir.filePath("eigen.pdf");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(eigenesPdf);
            // Closing writes the buffered bytes out before the objection is given the path.
            f.close();
            einspruch.setPDFItemList({{path, QStringLiteral("Einspruch")}});
        }
        // Counted before and after the sending, so that the check rests on the difference and not
        // on an empty list at the start.
        const int vorher = AbgabeContainer().getSortedAbgabeList({kltAbgabeDaten::VorgangEinspruchAuthentifiziert}).size();
        kltABATaxCore core(QStringLiteral("quon"), QString());
        QList<ElsterAPI::PDFFile> gesendet;
        const kltABATaxCoreResult result = klt_abaSendEinspruch(core, QStringLiteral("1001"), QString(), QStringLiteral("1"),
                                                                einspruch, &gesendet);
        // Read in both cases but examined only after a successful sending; without a login there
        // is no new record to find.
        const kltAbgabeDaten record =
            AbgabeContainer().getLastAbgabe(kltAbgabeDaten::VorgangEinspruchAuthentifiziert, BESITZER_STPFL);
        const int nachher = AbgabeContainer().getSortedAbgabeList({kltAbgabeDaten::VorgangEinspruchAuthentifiziert}).size();
        if (!angemeldet) {
            QVERIFY(result.getABAError() != 0);
            QVERIFY(gesendet.isEmpty());
            QCOMPARE(nachher, vorher);
        } else {
            QCOMPARE(nachher, vorher + 1);
            QCOMPARE(result.getABAError(), 0);
            QCOMPARE(gesendet.size(), 1);
            // The bytes of the generated form are not known in advance, so only the PDF mark at
            // their start is checked. The caller's own PDF has to arrive unchanged.
            QVERIFY(gesendet.first().getData().startsWith("%PDF"));
            if (!eigenesPdf.isEmpty())
                QCOMPARE(gesendet.first().getData(), eigenesPdf);
            // Also filled when the caller set no item: the sending enters the generated form here,
            // with a file that can be read back.
            QCOMPARE(einspruch.getSendingPDFItemList().size(), 1);
            QFile sent(einspruch.getSendingPDFItemList().first().path);
            QVERIFY(sent.open(QIODevice::ReadOnly));
            QCOMPARE(sent.readAll(), gesendet.first().getData());
            QVERIFY(!record.isEmpty());
            // The ticket links the record to this very sending, so a record left from another one
            // would not pass.
            QCOMPARE(record.getTicket(), einspruch.sendingId());
            QCOMPARE(record.fileCount(kltAbgabeDaten::DokElsterHauptvordruck), 1);
            QCOMPARE(DocumentContainer().get(record.getDocumentContainerUUID(kltAbgabeDaten::DokElsterHauptvordruck)),
                     gesendet.first().getData());
        }
        // The case is released while the fixture and its folder still exist.
        kx_setSteuerPtr(ProjektIndex(0), nullptr);
    }
};

QUON_TEST(TestAbaEinspruch)
#include "tst_abaeinspruch.moc"
