// Member export and member import against the component and its store.
#include "portalfixture.h"

#include <platform/core/datenbase.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <steuer/yrmwebportal/yrmwebportalauswahl.h>
#include <tests/support/testmain.h>

#include <QDomDocument>
#include <QTableView>
#include <QTableWidget>

namespace {

// The record that text() and get() address; the aa1_ fields of these tests lie under it.
const QString P = QStringLiteral("Aa_[M]\\Aa0001_");

// An open case as project 0, deleted again by the destructor, so only one may exist at a time. The
// tests declare it after the fixture, so it goes away while the fixture's settings still hold.
struct OpenCase {
    Steuer* steuer;
    OpenCase(const QString& mgNr = QString())
    {
        ZeigeSteuer::install();
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        steuer = kx_neuesProjekt(ProjektIndex(0));
        // These values match Same below. The reference number is filled in because an export
        // without one stops at the request to save.
        const QList<QPair<const char*, const char*>> values{
            {"aa1_Anrede", "Frau"}, {"aa1_Vorname", "Jana"}, {"aa1_Name", "Meier"}, {"aa1_Geburtsdatum", "01.02.1960"},
            {"aa1_Strasse_Zusammengesetzt", "Hauptstr. 1"}, {"aa1_Postleitzahl", "10115"}, {"aa1_Wohnort", "Berlin"},
            {"aa1_Telefon", "030 1111"}, {"aa1_YRMWebPortalReferenzID", "3f2c9c1e-0000-4000-8000-000000000001"}};
        for (const auto& kv : values)
            text(kv.first, QString::fromUtf8(kv.second));
        // Without a number the field is not written, as in a case that has not yet been tied to a
        // member.
        if (!mgNr.isEmpty())
            text("aa1_YRMWebPortalMandantennummer", mgNr);
        // Forgets the changes made by the setup, so that a later SichernNoetig() tells only what
        // the export or import did.
        steuer->ClearSichernNoetig();
    }
    ~OpenCase() { DeleteSteuerPtr(true, ProjektIndex(0)); }
    void text(const char* name, const QString& v) { steuer->getVar(QString::fromLatin1(name), P, true)->setValue(DatenTyp(v)); }
    // Unlike text(), this passes false and must expect a null variable, which reads as an empty
    // string.
    QString get(const char* name)
    {
        const Variable* v = steuer->getVar(QString::fromLatin1(name), P, false);
        return v ? v->value().toQString() : QString();
    }
};

// The personal data of OpenCase in the format of PortalFixture::members(). A store entry built
// from it differs from the case only in what a test adds or replaces.
const QString Same = QStringLiteral("Anrede=Frau;VName=Jana;NName=Meier;Geb=01.02.1960;Str=Hauptstr. 1;PLZ=10115;"
                                    "Ort=Berlin;Tel=030 1111");

// The store's member of a number, as key -> value.
QMap<QString, QString> stored(const PortalFixture& f, const QString& number)
{
    QDomDocument doc;
    doc.setContent(f.read(QStringLiteral("mitglieder.xml")));
    const QDomNodeList mgs = doc.elementsByTagName(QStringLiteral("MG"));
    // Numbers are compared as text. A missing number or unreadable XML gives an empty map, so the
    // comparisons of the caller fail instead of passing by chance. If a tag occurs twice in a
    // member, the last one counts.
    for (int i = 0; i < mgs.size(); ++i) {
        QMap<QString, QString> m;
        for (QDomElement c = mgs.at(i).firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
            m.insert(c.tagName(), c.text());
        if (m.value(QStringLiteral("MGNr")) == number)
            return m;
    }
    return {};
}

// The value is typed the German way, with a decimal comma: "1234,5" comes out as 1234,50 in the
// list of differences and in the store.
void expectBasis(Ia::ScriptGuard& s, const QString& value)
{
    s.expect(Ia::Kind::Input).title(QStringLiteral("BMG eingeben")).text(QStringLiteral("BMG:")).answerValue(value);
}

} // namespace

// Each test prepares the store and the case, queues the dialogs and only then calls
// exportMitglied() or importMitglied(). The dialogs open inside that call, so an expectation added
// later would come too late. Afterwards the return value, the case, the store or the recorded
// calls show what happened.
class TestYrmAustausch : public QObject
{
    Q_OBJECT
private slots:
    // The first export gives the case its reference number and asks for a save.
    void exportNeedsASavedCase()
    {
        PortalFixture f;
        OpenCase c;
        // Emptied so that the export has to make a number. Writing the field changes the case, so
        // the need to save is cleared once more; otherwise the check further down would prove
        // nothing.
        c.text("aa1_YRMWebPortalReferenzID", QString());
        c.steuer->ClearSichernNoetig();
        Ia::ScriptGuard s;
        // No login is expected here: the message comes before the login dialog.
        s.expect(Ia::Kind::Message).title(QStringLiteral("Fehler"))
            .text(QStringLiteral("Bitte speichern Sie ihre Daten vor dem Export in das YRM Webportal.")).answer(QStringLiteral("OK"));
        KLT_YrmWebPortal portal;
        // The result is false although the case now holds a new reference number. The user has to
        // save and export again, and until then the component is not called.
        QVERIFY(!portal.exportMitglied());
        // A UUID in lower case and without braces.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"))
                    .match(c.get("aa1_YRMWebPortalReferenzID")).hasMatch());
        QVERIFY(c.steuer->SichernNoetig());
        QVERIFY(f.calls().isEmpty());
    }

    // A known member: the differences are shown, then stored with the basis.
    void exportUpdatesAKnownMember()
    {
        PortalFixture f;
        OpenCase c(QStringLiteral("815"));
        // The stored member differs from the case only in the telephone number, 030 9999 against
        // 030 1111.
        f.members({QStringLiteral("MGNr=815;") + QString(Same).replace(QStringLiteral("030 1111"), QStringLiteral("030 9999"))});
        QStringList shown;
        Ia::ScriptGuard s;
        expectLogin(s, QStringLiteral("4711"), QStringLiteral("geheim"));
        expectBasis(s, QStringLiteral("1234,5"));
        s.expect(Ia::Kind::Dialog).title(QStringLiteral("Unterschiede beim Exportieren in das YRM WebPortal")).onDialog([&](QDialog* d) {
            auto* t = d->findChild<QTableWidget*>(QStringLiteral("differences"));
            // If the table is not found, the list stays empty and the comparison below fails
            // without a crash.
            for (int r = 0; t && r < t->rowCount(); ++r)
                shown << t->item(r, 0)->text() + QLatin1Char('|') + t->item(r, 1)->text() + QLatin1Char('|') + t->item(r, 2)->text();
            return int(QDialog::Accepted);
        });
        s.expect(Ia::Kind::Message).text(QStringLiteral("Die Daten des Mitgliedes wurden aktualisiert.")).answer(QStringLiteral("OK"));
        KLT_YrmWebPortal portal;
        QVERIFY(portal.exportMitglied());
        QVERIFY(s.verify());
        // Each row reads name, value in the portal, value in the case. Equal fields such as the
        // address are left out. The basis and the rental mark are new to this member, so their old
        // side is empty; the mark is 0 because the case has no rental income.
        QCOMPARE(shown, (QStringList{"BMG||1234,50", "Telefon privat|030 9999|030 1111", "Vermietung/Verpachtung||0"}));
        const QMap<QString, QString> m = stored(f, QStringLiteral("815"));
        QCOMPARE(m.value(QStringLiteral("Tel")), QStringLiteral("030 1111"));
        QCOMPARE(m.value(QStringLiteral("BMG")), QStringLiteral("1234,50"));
        QCOMPARE(m.value(QStringLiteral("VV")), QStringLiteral("0"));
        // The reference number is stored with the member although the list of differences did not
        // show it.
        QCOMPARE(m.value(QStringLiteral("RNr")), c.get("aa1_YRMWebPortalReferenzID"));
        // A number the case holds stays; the client number is not touched then.
        QCOMPARE(c.get("aa1_YRMWebPortalMandantennummer"), QStringLiteral("815"));
        QCOMPARE(c.get("aa1_Mandantennummer"), QString());
        const QList<QJsonObject> calls = f.calls();
        // The kinds are named from the portal's side: an export of the case begins with a call of
        // kind MGExport and ends with one of kind MGImport.
        QCOMPARE(calls.size(), 2);
        QCOMPARE(calls.at(0).value(QStringLiteral("kind")).toString(), QStringLiteral("MGExport"));
        QVERIFY(calls.at(0).value(QStringLiteral("request")).toString().contains(QLatin1String("<MGNr><![CDATA[815]]></MGNr>")));
        QCOMPARE(calls.at(1).value(QStringLiteral("kind")).toString(), QStringLiteral("MGImport"));
        // The files of both exchanges must be gone from the user's folder by the time the export
        // returns.
        QCOMPARE(PortalFixture::homeFiles(), QStringList());
    }

    // The basis dialog takes 0 to 10,000,000; beyond, or cancelled, nothing is sent.
    void exportBasisLimits_data()
    {
        // The two amounts miss the allowed range by one cent each. The empty answer stands for
        // cancelling the dialog.
        QTest::addColumn<QString>("answer");
        QTest::newRow("below 0") << "-0,01";
        QTest::newRow("above 10000000") << "10000000,01";
        QTest::newRow("cancelled") << "";
    }
    void exportBasisLimits()
    {
        QFETCH(QString, answer);
        PortalFixture f;
        OpenCase c;
        Ia::ScriptGuard s;
        expectLogin(s, QStringLiteral("4711"), QStringLiteral("geheim"));
        if (answer.isEmpty())
            s.expect(Ia::Kind::Input).title(QStringLiteral("BMG eingeben")).cancel();
        else
            expectBasis(s, answer);
        KLT_YrmWebPortal portal;
        QVERIFY(!portal.exportMitglied());
        // The basis is asked for before the first call, so not even the search for the member has
        // run. Entering the login starts no call of its own either.
        QVERIFY(f.calls().isEmpty());
    }

    // Nobody fits: after "Ja" the same request goes again with "-n"; the new
    // number fills the case's empty member and client numbers.
    void exportCreatesANewMember()
    {
        PortalFixture f;
        OpenCase c;
        // Neither name fits the case's Meier. The highest number is 814, so the new member is
        // expected to get 815.
        f.members({QStringLiteral("MGNr=810;NName=Schulz"), QStringLiteral("MGNr=814;NName=Becker")});
        Ia::ScriptGuard s;
        expectLogin(s, QStringLiteral("4711"), QStringLiteral("geheim"));
        expectBasis(s, QStringLiteral("0"));
        s.expect(Ia::Kind::Message).title(QStringLiteral("Frage")).text(QStringLiteral("Wollen Sie ein neues Mitglied anlegen?")).answer(QStringLiteral("Ja"));
        s.expect(Ia::Kind::Message).text(QStringLiteral("Das Mitglied wurde neu im YRM WebPortal angelegt.")).answer(QStringLiteral("OK"));
        KLT_YrmWebPortal portal;
        QVERIFY(portal.exportMitglied());
        QVERIFY(s.verify());
        const QList<QJsonObject> calls = f.calls();
        // The search, the attempt to store and its repetition. Only the last one may create a
        // member.
        QCOMPARE(calls.size(), 3);
        QVERIFY(!PortalFixture::argv(calls.at(1)).contains(QStringLiteral("-n")));
        QCOMPARE(PortalFixture::argv(calls.at(2)).last(), QStringLiteral("-n"));
        // The request stays the same to the letter; the argument "-n" alone tells the component to
        // create the member.
        QCOMPARE(calls.at(2).value(QStringLiteral("request")).toString(), calls.at(1).value(QStringLiteral("request")).toString());
        QCOMPARE(c.get("aa1_YRMWebPortalMandantennummer"), QStringLiteral("815"));
        QCOMPARE(c.get("aa1_Mandantennummer"), QStringLiteral("815"));
        // The numbers filled in are a change of the case, so it has to be saved again.
        QVERIFY(c.steuer->SichernNoetig());
        // A basis of 0 lies within the range and is stored as an amount, not left out as empty.
        QCOMPARE(stored(f, QStringLiteral("815")).value(QStringLiteral("BMG")), QStringLiteral("0,00"));
    }

    // Only the bank name differs: no difference left, no dialog, case untouched.
    void importIgnoresBankNameAndTaxOffice()
    {
        PortalFixture f;
        OpenCase c(QStringLiteral("815"));
        // BInst and FAmt are filled in the store alone; everything else equals the case.
        f.members({QStringLiteral("MGNr=815;BInst=Sparkasse;FAmt=Mitte;") + Same});
        Ia::ScriptGuard s;
        expectLogin(s, QStringLiteral("4711"), QStringLiteral("geheim"));
        s.expect(Ia::Kind::Message).title(QStringLiteral("Hinweis")).text(QStringLiteral("Es wurden keine Unterschiede")).answer(QStringLiteral("OK"));
        KLT_YrmWebPortal portal;
        // False does not mean failure here. The import returns true only when values were taken
        // over, as in the next test.
        QVERIFY(!portal.importMitglied());
        QVERIFY(!c.steuer->SichernNoetig());
    }

    // Several members: the user picks one, the second request names it, the
    // user declines one difference and takes the others.
    void importTakesTheChosenValues()
    {
        PortalFixture f;
        OpenCase c;
        // Both entries are called Meier and the case holds no number, so the search cannot decide.
        // The first one also differs in telephone, e-mail and reference number.
        f.members({QStringLiteral("MGNr=900;NName=Meier;VName=Jana;Tel=030 2222;EMail=jana@example.org;RNr=anders"),
                   QStringLiteral("MGNr=901;NName=Meier;VName=Jan")});
        Ia::ScriptGuard s;
        expectLogin(s, QStringLiteral("4711"), QStringLiteral("geheim"));
        s.expect(Ia::Kind::Dialog).title(QStringLiteral("Mitglied auswählen")).onDialog([](QDialog* d) {
            auto* view = d->findChild<QTableView*>(QStringLiteral("mitglieder"));
            // The current row is the choice: the first one, member 900.
            view->setCurrentIndex(view->model()->index(0, 0));
            return int(QDialog::Accepted);
        });
        QStringList rows;
        s.expect(Ia::Kind::Dialog).title(QStringLiteral("Unterschiede beim Importieren in ")).onDialog([&](QDialog* d) {
            auto* t = d->findChild<QTableWidget*>(QStringLiteral("differences"));
            for (int r = 0; r < t->rowCount(); ++r) {
                rows << t->item(r, 0)->text();
                // The tick sits on the first column. The telephone row is not touched and its
                // value is still taken, so the rows start out ticked.
                if (t->item(r, 0)->text() == QLatin1String("E-Mail"))
                    t->item(r, 0)->setCheckState(Qt::Unchecked);
            }
            return int(QDialog::Accepted);
        });
        KLT_YrmWebPortal portal;
        QVERIFY(portal.importMitglied());
        QVERIFY(s.verify());
        // The store's "anders" differs from the number in the case but is not offered, so the user
        // cannot replace the case's own reference number.
        QVERIFY(!rows.contains(QStringLiteral("Referenz-Nr.")));
        QVERIFY(rows.contains(QStringLiteral("E-Mail")));
        QCOMPARE(c.get("aa1_Telefon"), QStringLiteral("030 2222"));
        // The declined value leaves the field as empty as it was.
        QCOMPARE(c.get("aa1_eMail"), QString());
        // The number of the chosen member goes into the case, so a later exchange can name it
        // directly.
        QCOMPARE(c.get("aa1_YRMWebPortalMandantennummer"), QStringLiteral("900"));
        QVERIFY(c.steuer->SichernNoetig());
        const QList<QJsonObject> calls = f.calls();
        QCOMPARE(calls.size(), 2);
        // The first request could not name a member; the second carries the number of the row
        // picked in between.
        QVERIFY(calls.at(1).value(QStringLiteral("request")).toString().contains(QLatin1String("<MGNr><![CDATA[900]]></MGNr>")));
    }

    void importReportsTheComponentsError()
    {
        PortalFixture f;
        OpenCase c;
        // The part after "ERROR:" is the text the user gets to see, here "Wartung".
        f.failure(QStringLiteral("ERROR:Wartung"));
        Ia::ScriptGuard s;
        expectLogin(s, QStringLiteral("4711"), QStringLiteral("geheim"));
        s.expect(Ia::Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("Wartung")).answer(QStringLiteral("OK"));
        KLT_YrmWebPortal portal;
        QVERIFY(!portal.importMitglied());
    }
};

QUON_TEST(TestYrmAustausch)
#include "tst_yrmaustausch.moc"
