// Filing records: the JSON form round-trips exactly for every kind and
// document type, and the container keeps them in the case's
// "AbgabeAbgabeliste" (one JSON entry a line, older entries untouched).
#include <platform/core/documentcontainer.h>
#include <platform/elster/abgabe.h>
#include <tests/support/casestate.h>
#include <tests/support/testmain.h>

// Sends filing records through their JSON form and through the container of the active case, and
// compares what comes back. Each test starts from a reset case state; the tests that store records
// fill the active case first, and the last one leaves that out so that the update is refused.
// Writing and reading mostly go through separate container objects, so a read shows what reached
// the case and not what the writing object still holds.
class TestAbgabeDaten : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::resetCaseState(); }

    void jsonRoundTrip_data()
    {
        QTest::addColumn<int>("vorgang");
        QTest::addColumn<int>("besitzer");
        // The owner cycles through 1 to 3 with the kind: kind 3 gives 1, kind 7 gives 2, kind 5
        // gives 3.
        for (int v : {1, 2, 3, 5, 6, 7, 8, 10})
            QTest::newRow(qPrintable(QStringLiteral("kind %1").arg(v))) << v << (v % 3) + 1;
    }
    void jsonRoundTrip()
    {
        QFETCH(int, vorgang);
        QFETCH(int, besitzer);
        kltAbgabeDaten r(vorgang, BesitzerType(besitzer));
        // A quote and a backslash must be escaped in JSON; written raw they would end the string
        // early or change it.
        r.setTicket(QStringLiteral("FA2019\"x\\y"));
        r.setDatenart(1);
        r.setJahr(2018);
        // True in the row of kind 8 only, so both values of the flag go through the round trip.
        r.setAuthentifiziert(vorgang == 8);
        r.setElsterMedium(ElsterAPI::CertificateMedium(QStringLiteral("/tmp/zertifikat ä.pfx")));
        r.setBescheidSchluessel(QStringLiteral("abc123"));
        r.setEmail(QStringLiteral("test@example.invalid"));
        r.setTitel(QStringLiteral("Einkommensteuererklärung 2018"));
        // The length is given because the data holds a zero byte, at which the one-argument
        // constructor would stop after 14 bytes. The 17 are 13 of JSON text, the newline, the
        // zero, the x and the literal's own terminator.
        r.setDatensatz(QByteArray("{\"felder\":[]}\n\0x", 17));
        // Type 2 is filed under number 1 and the rest under 0, so the lookups below can tell
        // whether the number is part of the key.
        for (int typ = 1; typ <= 9; ++typ)
            r.setFile(typ, typ == 2 ? 1 : 0, QStringLiteral("uuid-%1").arg(typ));
        bool ok = false;
        const kltAbgabeDaten back = kltAbgabeDaten::fromJson(r.toJson(), &ok);
        QVERIFY(ok);
        QVERIFY(back == r);
        QCOMPARE(back.toJson(), r.toJson());
        QVERIFY(back.toJson().startsWith("{\"Abgabe\""));
        // The container keeps one entry a line, so the newline inside the data set must not appear
        // raw or the entry would be split.
        QVERIFY(!back.toJson().contains('\n'));
        QCOMPARE(back.getDocumentContainerUUID(2, 1), QStringLiteral("uuid-2"));
        QVERIFY(!back.hasFile(2, 0));
        QVERIFY(back.hasFile(9));
        // Changing one document of a copy must make the records unequal, so the comparison covers
        // documents and the copy does not write through to its source.
        kltAbgabeDaten other = back;
        other.setFile(4, 0, QStringLiteral("anders"));
        QVERIFY(other != r);
    }

    void damagedJsonIsNoRecord_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut off") << QByteArray("{\"Abgabe\":{\"id\":\"x\",\"vorg");
        // This row and the next are well-formed JSON, so they must be refused for their content
        // and not by the parser.
        QTest::newRow("no kind") << QByteArray("{\"Abgabe\":{\"id\":\"x\"}}");
        QTest::newRow("array") << QByteArray("[1,2]");
    }
    void damagedJsonIsNoRecord()
    {
        QFETCH(QByteArray, json);
        // Starts as true so that the check below fails if the reader leaves the flag alone on bad
        // input.
        bool ok = true;
        QVERIFY(kltAbgabeDaten::fromJson(json, &ok).isEmpty());
        QVERIFY(!ok);
    }

    // A joint return's record (both persons) is each spouse's filing; a
    // record of one spouse is not the other's.
    void jointRecordCountsForEachSpouse_data()
    {
        QTest::addColumn<int>("recorded");
        QTest::addColumn<int>("asked");
        QTest::addColumn<bool>("found");
        QTest::newRow("both, asked for the taxpayer") << int(BESITZER_BEIDE) << int(BESITZER_STPFL) << true;
        QTest::newRow("both, asked for the spouse") << int(BESITZER_BEIDE) << int(BESITZER_EHEGATTE) << true;
        QTest::newRow("both, asked for both") << int(BESITZER_BEIDE) << int(BESITZER_BEIDE) << true;
        QTest::newRow("taxpayer, asked for the spouse") << int(BESITZER_STPFL) << int(BESITZER_EHEGATTE) << false;
        QTest::newRow("spouse, asked for the taxpayer") << int(BESITZER_EHEGATTE) << int(BESITZER_STPFL) << false;
        QTest::newRow("taxpayer, asked for both") << int(BESITZER_STPFL) << int(BESITZER_BEIDE) << false;
    }
    void jointRecordCountsForEachSpouse()
    {
        QFETCH(int, recorded);
        QFETCH(int, asked);
        QFETCH(bool, found);
        QuonTest::fillActiveCase(QStringLiteral("x"));
        const kltAbgabeDaten sent(kltAbgabeDaten::VorgangElsterAuthentifiziert, BesitzerType(recorded));
        QVERIFY(AbgabeContainer().update(sent));
        const AbgabeContainer c;
        // A filing that is not found comes back as a record with an empty id, hence the empty
        // string for the rows without a match.
        QCOMPARE(c.getLastAbgabe(QList<int>{1, 8}, BesitzerType(asked)).getId(), found ? sent.getId() : QString());
        QCOMPARE(c.getSortedAbgabeList({kltAbgabeDaten::VorgangElsterAuthentifiziert}, BesitzerType(asked)).size(), found ? 1 : 0);
    }

    void containerKeepsRecordsInTheCase()
    {
        QuonTest::fillActiveCase(QStringLiteral("x"));
        // An entry of an older form stays as it is.
        const QString older = QStringLiteral("a,b,c,d,e,f,g,h,i,j,k#");
        // Written straight into the option, past the container, so that the container meets an
        // entry it did not write.
        kxOptionsGlobal::updateOptionData(DatenTyp(older), QString::fromLatin1(AbgabeContainer::Key), QStringLiteral("FileProperties"));
        kltAbgabeDaten first(kltAbgabeDaten::VorgangElster, BESITZER_STPFL);
        // The times lie a month apart because the last filing is picked by time. The spouse's is
        // the latest, so a search that ignored the person would return it for the taxpayer too.
        first.setZeitpunkt(QDateTime(QDate(2019, 3, 1), QTime(10, 0)));
        kltAbgabeDaten second(kltAbgabeDaten::VorgangElsterAuthentifiziert, BESITZER_STPFL);
        second.setZeitpunkt(QDateTime(QDate(2019, 4, 1), QTime(10, 0)));
        kltAbgabeDaten spouse(kltAbgabeDaten::VorgangElster, BESITZER_EHEGATTE);
        spouse.setZeitpunkt(QDateTime(QDate(2019, 5, 1), QTime(10, 0)));
        {
            AbgabeContainer c;
            QVERIFY(c.update(first));
            QVERIFY(c.update(second));
            QVERIFY(c.update(spouse));
        }
        AbgabeContainer c;
        QCOMPARE(c.getAbgabeList().size(), 3);
        QVERIFY(c.getLastAbgabe(QList<int>{1, 8}, BESITZER_STPFL) == second);
        QVERIFY(c.getLastAbgabe(1, BESITZER_STPFL) == first);
        QVERIFY(c.getLastAbgabe(5, BESITZER_STPFL).isEmpty());
        // With no kind listed and BESITZER_KEINER the spouse's filing of May comes first: the list
        // runs from newest to oldest and is not narrowed to the taxpayer.
        QCOMPARE(c.getSortedAbgabeList({}, BESITZER_KEINER).first().getId(), spouse.getId());
        const QString text = kxOptionsGlobal::getOptionData(QString::fromLatin1(AbgabeContainer::Key), QStringLiteral("FileProperties")).toQString();
        QVERIFY(text.startsWith(older + QLatin1Char('\n')));
        // Four lines, the older entry and three records, while the record list above counts three:
        // an entry that is no JSON record is kept but not listed.
        QCOMPARE(AbgabeContainer::splitEntries(text).size(), 4);

        // update replaces by id; remove takes the record's documents along.
        first.setTicket(QStringLiteral("neu"));
        DocumentContainer docs;
        // The document lives in the document container; the record holds just its UUID, which is
        // how remove finds it.
        first.addFile(4, docs.appendFile("pdf", QStringLiteral("Bericht")));
        QVERIFY(c.update(first));
        QCOMPARE(AbgabeContainer().get(first.getId()).getTicket(), QStringLiteral("neu"));
        QCOMPARE(AbgabeContainer().getAbgabeList().size(), 3);
        QCOMPARE(docs.getUUIDList().size(), 1);
        QVERIFY(AbgabeContainer().remove(first.getId()));
        QVERIFY(docs.getUUIDList().isEmpty());
        QCOMPARE(AbgabeContainer().getAbgabeList().size(), 2);
    }

    void noCaseStoresNothing()
    {
        AbgabeContainer c;
        // A valid record is refused here because init left no active case; the next line tries an
        // empty one.
        QVERIFY(!c.update(kltAbgabeDaten(1, BESITZER_STPFL)));
        QVERIFY(!c.update(kltAbgabeDaten()));
    }
};

QUON_TEST(TestAbgabeDaten)
#include "tst_abgabedaten.moc"
