// Member records: the request texts, the reading of answers, the reading of
// the case and the difference list.
#include "portalfixture.h"

#include <platform/core/datenbase.h>
#include <platform/system/testflags.h>
#include <tests/support/testmain.h>

#include <QDomDocument>

namespace {

// Builds a record from pairs of key and value. The result of setValue() is ignored, so a pair with
// an unknown key would be missing from the record without notice.
KLT_YrmWebPortalMitglied record(const QList<QPair<QString, QString>>& values)
{
    KLT_YrmWebPortalMitglied m;
    for (const auto& kv : values)
        m.setValue(kv.first, kv.second);
    return m;
}

// A record with all the values an export asks for; tests take one away or add to it. The keys are
// deliberately not in sorted order, so the order in a request cannot come from the order of entry.
KLT_YrmWebPortalMitglied complete()
{
    return record({{YrmKey::VName, "Jana"}, {YrmKey::Anrede, "Frau"}, {YrmKey::NName, "Meier"},
                   {YrmKey::Geb, "01.02.1960"}, {YrmKey::Str, "Hauptstr. 1"}, {YrmKey::PLZ, "10115"},
                   {YrmKey::Ort, "Berlin"}, {YrmKey::Tel, "030 1111"}});
}

// A case for the reading tests. Both helpers create what does not exist yet, so a test can start
// from an empty case.
struct Case {
    std::unique_ptr<Steuer> steuer = std::make_unique<Steuer>();
    DatenBase* person() { return steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true); }
    void set(const QString& path, const QString& name, const DatenTyp& v)
    {
        steuer->getVar(name, path, true)->setValue(v);
    }
};

} // namespace

class TestYrmMitglied : public QObject
{
    Q_OBJECT
private slots:
    void memberListRequest_data()
    {
        QTest::addColumn<QString>("mgNr");
        QTest::addColumn<QString>("rNr");
        QTest::addColumn<QString>("request");
        // The reference is not sent: alone it still gives a request, but with an empty member
        // entry. With neither value there is no request at all.
        QTest::newRow("member number") << "4711" << "ref" << "<MGListe>\n   <MG>\n      <MGNr><![CDATA[4711]]></MGNr>\n   </MG>\n</MGListe>\n";
        QTest::newRow("reference only") << "" << "ref" << "<MGListe>\n   <MG>\n   </MG>\n</MGListe>\n";
        QTest::newRow("neither") << "" << "" << "";
    }
    void memberListRequest()
    {
        QFETCH(QString, mgNr);
        QFETCH(QString, rNr);
        QFETCH(QString, request);
        // The request is built in two ways, from the two texts and from a record that holds them,
        // and both must give the same result. In the record an empty number is set, not absent.
        QCOMPARE(KLT_YrmWebPortal::mgListeRequest(mgNr, rNr), request);
        QCOMPARE(record({{YrmKey::MGNr, mgNr}, {YrmKey::RNr, rNr}}).mgListeRequest(), request);
    }

    // Two ways of missing are checked together: the salutation is present but empty, the telephone
    // number is not in the record at all. Both are listed by their labels, and no request is made.
    void exportRequestNamesWhatIsMissing()
    {
        KLT_YrmWebPortalMitglied m = complete();
        m.setValue(YrmKey::Anrede, QString());
        KLT_YrmWebPortalMitglied ohneTel;
        // Copies the record without the telephone number, since setting it to an empty string
        // would leave the key in place. The loop relies on both calls of werte() referring to the
        // same map.
        for (auto it = m.werte().cbegin(); it != m.werte().cend(); ++it)
            if (it.key() != YrmKey::Tel)
                ohneTel.setValue(it.key(), it.value());
        QString fehlt;
        QCOMPARE(ohneTel.exportRequest(&fehlt), QString());
        QCOMPARE(fehlt, QStringLiteral("Folgende Angaben fehlen noch:\n\nAnrede des Mitgliedes\nTelefon privat"));
        // Without a place for the list of missing values the result is empty, even for a record in
        // which nothing is missing.
        QCOMPARE(complete().exportRequest(nullptr), QString());
    }

    // Keys in code-unit order, "MGNr" only when set, empty values as empty
    // CDATA, "%1" and "]]" unchanged, "]]>" split, no label-only keys.
    void exportRequestLines()
    {
        KLT_YrmWebPortalMitglied m = complete();
        m.setValue(YrmKey::VV, QStringLiteral("0"));
        // An empty title is still exported, as an empty element, while the empty member number on
        // the next line is left out.
        m.setValue(YrmKey::Titel, QString());
        m.setValue(YrmKey::MGNr, QString());
        m.setValue(YrmKey::BKto, QStringLiteral("123"));
        m.setValue(YrmKey::BMG, QStringLiteral("1234,50"));
        // The "%1" would be swallowed if the request were put together by chained QString::arg()
        // calls on text that already holds values.
        m.setValue(YrmKey::EMail, QStringLiteral("a%1b]]c"));
        m.setValue(YrmKey::BInh, QStringLiteral("x]]>y"));
        // An unknown key is refused and reported by the return value; it must not show up in the
        // request either.
        QVERIFY(!m.setValue(QStringLiteral("Unbekannt"), QStringLiteral("1")));
        QString fehlt;
        const QString request = m.exportRequest(&fehlt);
        QCOMPARE(fehlt, QString());
        QStringList keys;
        for (const QString& line : request.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            if (line.startsWith(QLatin1String("      <")))
                keys << line.mid(7, line.indexOf(QLatin1Char('>')) - 7);
        }
        // The account number "BKto" was set above and is not in this list, because it has a label
        // but is not exported. "BInh" stands before "BMG" and "VName" before "VV" by their
        // character codes.
        QCOMPARE(keys, (QStringList{"Anrede", "BInh", "BMG", "EMail", "Geb", "NName", "Ort", "PLZ", "Str", "Tel", "Titel", "VName", "VV"}));
        QVERIFY(request.contains(QLatin1String("      <Titel><![CDATA[]]></Titel>\n")));
        QVERIFY(request.contains(QLatin1String("      <EMail><![CDATA[a%1b]]c]]></EMail>\n")));
        QVERIFY(request.contains(QLatin1String("      <BInh><![CDATA[x]]]]><![CDATA[>y]]></BInh>\n")));
        QVERIFY(request.startsWith(QLatin1String("<MGListe>\n   <MG>\n")));
        QVERIFY(request.endsWith(QLatin1String("   </MG>\n</MGListe>\n")));
        QDomDocument doc;
        QVERIFY(doc.setContent(request));
        QCOMPARE(doc.elementsByTagName(QStringLiteral("BInh")).item(0).toElement().text(), QStringLiteral("x]]>y"));
        // The number of keys that can be exported is fixed here, so adding or removing one means
        // changing this line too.
        QCOMPARE(KLT_YrmWebPortalMitglied::exportierbareKeys().size(), 29);
    }

    void readAnswers_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("records"); // "key=value|key=value" per record
        // A salutation that is not accepted leaves its key with an empty value, a date loses its
        // time of day, and "BMG" is dropped from the record altogether.
        QTest::newRow("checked fields") << "<A><MG><Anrede>Mr</Anrede><Geb>01.02.1960 00:00:00</Geb><BMG>100</BMG></MG></A>"
                                        << QStringList{"Anrede=|Geb=01.02.1960"};
        // Dates are checked for their form, not against the calendar: "1.2.1960" lacks the leading
        // zeros and becomes empty, while "31.02.1960" is kept although no such day exists.
        QTest::newRow("dates") << "<MG><Geb>1.2.1960</Geb><GebP>31.02.1960</GebP><AnredeP>Frau</AnredeP></MG>"
                               << QStringList{"AnredeP=Frau|Geb=|GebP=31.02.1960"};
        QTest::newRow("unknown only") << "<MGListe><MG><Foo>1</Foo></MG></MGListe>" << QStringList{};
        // Each MG element makes a record of its own, wherever it stands. The outer one must not
        // take over the number of the inner one.
        QTest::newRow("nested") << "<MGListe><MG><MGNr>1</MGNr><MG><MGNr>2</MGNr></MG></MG></MGListe>"
                                << QStringList{"MGNr=1", "MGNr=2"};
        // Blanks around the text are removed, also outside a CDATA section. If a field comes
        // twice, the later value replaces the earlier.
        QTest::newRow("trimmed, CDATA, last wins") << "<MG><Ort> <![CDATA[Köln]]> </Ort><Ort>Bonn </Ort></MG>"
                                                   << QStringList{"Ort=Bonn"};
        QTest::newRow("not XML") << "<MG>" << QStringList{};
    }
    void readAnswers()
    {
        QFETCH(QString, answer);
        QFETCH(QStringList, records);
        QStringList got;
        // Writes each record as one line of "key=value" parts in the order of its map, which is
        // sorted by key. The expected texts therefore list "Geb" before "GebP", whatever the order
        // in the answer.
        for (const KLT_YrmWebPortalMitglied& m : KLT_YrmWebPortal::readMitglieder(answer)) {
            QStringList parts;
            for (auto it = m.werte().cbegin(); it != m.werte().cend(); ++it)
                parts << it.key() + QLatin1Char('=') + it.value();
            got << parts.join(QLatin1Char('|'));
        }
        QCOMPARE(got, records);
    }

    // With true the parts are joined by blanks, with false they are set off as "number - name,
    // first name". In that second form a missing number shows as "<leer>", and a missing first
    // name takes its comma with it.
    void displayText()
    {
        const KLT_YrmWebPortalMitglied m = record({{YrmKey::MGNr, "4711"}, {YrmKey::NName, "Meier"}, {YrmKey::VName, "Jana"}});
        QCOMPARE(m.getAnzeigeText(true), QStringLiteral("4711 Meier Jana"));
        QCOMPARE(m.getAnzeigeText(false), QStringLiteral("4711 - Meier, Jana"));
        QCOMPARE(record({{YrmKey::NName, "Meier"}}).getAnzeigeText(false), QStringLiteral("<leer> - Meier"));
        QCOMPARE(KLT_YrmWebPortalMitglied().getAnzeigeText(true), QString());
    }

    // The case as a member: "Land" DE unless abroad, RS_KM as XK, the
    // taxpayer as account holder, the ".Beide" tax number without a record.
    void readTheCase_data()
    {
        QTest::addColumn<bool>("abroad");
        QTest::addColumn<QString>("land");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("mann");
        QTest::addColumn<QString>("expectLand");
        QTest::addColumn<QString>("expectHolder");
        QTest::addColumn<QString>("expectStNr");
        QTest::newRow("domestic, empty country") << false << "" << "" << "" << "DE" << "Jana Meier" << "21/815/00001";
        // The "-" is a mark of this test for a key that is not in the record, set where the value
        // is compared below. Abroad, an empty country must not be turned into DE, or into an empty
        // value.
        QTest::newRow("abroad, empty country") << true << "" << "Max Muster" << "" << "-" << "Max Muster" << "21/815/00001";
        // A number in the ".Mann" variable goes before the one in ".Beide", which is set in all
        // rows.
        QTest::newRow("Kosovo") << true << "RS_KM" << "" << "11/222/33333" << "XK" << "Jana Meier" << "11/222/33333";
    }
    void readTheCase()
    {
        QFETCH(bool, abroad);
        QFETCH(QString, land);
        QFETCH(QString, holder);
        QFETCH(QString, mann);
        QFETCH(QString, expectLand);
        QFETCH(QString, expectHolder);
        QFETCH(QString, expectStNr);
        Case c;
        DatenBase* p = c.person();
        p->getVar(QStringLiteral("aa1_Vorname"), QString(), true)->setValue(DatenTyp(QStringLiteral("Jana")));
        p->getVar(QStringLiteral("aa1_Name"), QString(), true)->setValue(DatenTyp(QStringLiteral("Meier")));
        p->getVar(QStringLiteral("aa1_WohnsitzAusland"), QString(), true)->setValue(DatenTyp(abroad));
        p->getVar(QStringLiteral("aa1_Land_ISO3166_ALPHA2"), QString(), true)->setValue(DatenTyp(land));
        // Both towns are filled in every row, so the result shows which one the flag for living
        // abroad selects: Wien if it is set, otherwise Berlin.
        p->getVar(QStringLiteral("aa1_Wohnort"), QString(), true)->setValue(DatenTyp(QStringLiteral("Berlin")));
        p->getVar(QStringLiteral("aa1_AuslandWohnort"), QString(), true)->setValue(DatenTyp(QStringLiteral("Wien")));
        c.set(QStringLiteral("Ad_[M]\\Ad0020_"), QStringLiteral("ad20_anderePerson"), DatenTyp(holder));
        c.set(QStringLiteral("Ad_[M]\\Ad0031_"), QStringLiteral("ad31_Steuernummer.Beide"), DatenTyp(QStringLiteral("21/815/00001")));
        c.set(QStringLiteral("Ad_[M]\\Ad0031_"), QStringLiteral("ad31_Steuernummer.Mann"), DatenTyp(mann));
        const KLT_YrmWebPortalMitglied m(c.steuer.get());
        QCOMPARE(m.contains(YrmKey::Land) ? m.getValue(YrmKey::Land) : QStringLiteral("-"), expectLand);
        QCOMPARE(m.getValue(YrmKey::BInh), expectHolder);
        QCOMPARE(m.getValue(YrmKey::StNr), expectStNr);
        QCOMPARE(m.getValue(YrmKey::Ort), abroad ? QStringLiteral("Wien") : QStringLiteral("Berlin"));
        // The cast picks the constructor, since a record can be built from a Steuer as well as
        // from a DatenBase and a bare nullptr fits either pointer.
        QVERIFY(KLT_YrmWebPortalMitglied(static_cast<DatenBase*>(nullptr)).isEmpty());
    }

    void differences()
    {
        const KLT_YrmWebPortalMitglied portal = record({{YrmKey::Ort, "Berlin "}, {YrmKey::NName, "Meier"},
                                                       {YrmKey::RNr, "a"}, {YrmKey::Tel, "030"}});
        const KLT_YrmWebPortalMitglied fall = record({{YrmKey::Ort, "Berlin"}, {YrmKey::NName, "Meyer "},
                                                     {YrmKey::RNr, "b"}, {YrmKey::EMail, " "}, {YrmKey::Titel, "Dr."}});
        QMap<QString, DIFFDATA> d = KLT_YrmWebPortal::getUnterschiede(portal, fall);
        // Three pairs are not listed: the town differs only by a blank at the end, the blank
        // e-mail address counts the same as a missing one, and the reference is not compared. A
        // value on one side only does count, as with "Tel" and "Titel".
        QCOMPARE(d.keys(), (QStringList{"NName", "Tel", "Titel"}));
        QCOMPARE(d.value(YrmKey::NName).bezeichnung, QStringLiteral("Name des Mitgliedes"));
        QCOMPARE(d.value(YrmKey::NName).fremdWert, QStringLiteral("Meier"));
        // Blanks are ignored for the comparison only; the list keeps the value as it stands in the
        // case.
        QCOMPARE(d.value(YrmKey::NName).fallWert, QStringLiteral("Meyer "));
        // A new difference starts as not accepted, so nothing is taken over until the status is
        // changed.
        QCOMPARE(d.value(YrmKey::NName).status, 0);
        QCOMPARE(d.value(YrmKey::Titel).fremdWert, QString());
        QVERIFY(KLT_YrmWebPortal::getUnterschiede(KLT_YrmWebPortalMitglied(), KLT_YrmWebPortalMitglied()).isEmpty());

        const quint32 flags = KLT::global::kx_getTestFlags();
        KLT::global::kx_setTestFlags(flags | 4u);
        d = KLT_YrmWebPortal::getUnterschiede(portal, fall);
        // Restored before the check, not after it: a failing QCOMPARE leaves the function at once,
        // and the global flag would stay set for the tests that follow. With the flag, the label
        // also names the key.
        KLT::global::kx_setTestFlags(flags);
        QCOMPARE(d.value(YrmKey::Tel).bezeichnung, QStringLiteral("Telefon privat (Tel)"));
    }
};

QUON_TEST(TestYrmMitglied)
#include "tst_yrmmitglied.moc"
