// The developer commands that take a case back before its filing: all
// filing lists with their documents, a year's assessments (the views shown
// anew whenever a list went), the sending service's data of both persons,
// and one person's data edited as JSON with the account's access data masked.
#include <mainapp/developer/devresets.h>
#include <mainapp/views/varlistcollect.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elsterbds.h>
#include <platform/services/dialogbutton.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/radiochoicedialog.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QInputDialog>
#include <QPushButton>
#include <QRadioButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

KLT::ABADaten abaOf(const QString& konto, const QString& sending)
{
    KLT::ABADaten d;
    d.kontoId = konto;
    d.kontoName = konto + QStringLiteral("@example.org");
    KLT::ABADatenEntry e;
    e.id = sending;
    e.art = QStringLiteral("Abgabe");
    e.jahr = 2018;
    e.status = KLT::ABADatenEntry::Ausstehend;
    e.zeitpunkt = QDateTime(QDate(2019, 5, 2), QTime(10, 0));
    d.entries << e;
    return d;
}

} // namespace

// The command tests call debugHistory with the command's number, let the script answer the dialogs
// and then read the active case; the JSON and variable list tests call the code directly.
// Everything is set up anew for each data row, so no row sees another's changes.
class TestDevResets : public QObject
{
    Q_OBJECT

    std::unique_ptr<QuonFixture> m_fixture;
    std::unique_ptr<kxQvkMainWindow> m_window;
    // Set by the hook from init. It tells whether the views were shown anew, not how often.
    bool m_refreshed = false;

private slots:
    void init()
    {
        m_fixture = std::make_unique<QuonFixture>();
        DevResets::registerAll();
        m_window = std::make_unique<kxQvkMainWindow>(nullptr, Qt::WindowFlags());
        m_refreshed = false;
        // The hook captures this and is held outside the object, so cleanup has to take it out
        // again.
        Steuer::setDatenNeuAnzeigenHook([this](Steuer*) { m_refreshed = true; });
        kx_neuesProjekt(ProjektIndex::activeIndex());
    }
    void cleanup()
    {
        // The order matters: first the hook that points to this object, then the window, then the
        // cases it works on, and last the fixture that was made before them all.
        Steuer::setDatenNeuAnzeigenHook(nullptr);
        m_window.reset();
        kx_deleteAllSteuerPtr();
        m_fixture.reset();
    }

    void filingListsGoWithTheirDocuments_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("withRecords");
        QTest::newRow("ja") << "Ja" << true;
        QTest::newRow("nein") << "Nein" << true;
        // With no records the question is still asked, and Ja still shows the views anew; the
        // refresh here follows the answer alone.
        QTest::newRow("ohne Abgaben") << "Ja" << false;
    }
    void filingListsGoWithTheirDocuments()
    {
        QFETCH(QString, answer);
        QFETCH(bool, withRecords);
        DocumentContainer docs;
        // This document belongs to no filing record and must survive either answer.
        const QString own = docs.appendFile("eigene Unterlage", QStringLiteral("eigen.pdf"));
        QStringList first, behindGap;
        if (withRecords) {
            kltAbgabeDaten elster(kltAbgabeDaten::VorgangElster, BESITZER_STPFL);
            // Main form 0 and 1, then a gap: the walk stops at index 2.
            first << docs.appendFile("hv0", QStringLiteral("hv0.pdf")) << docs.appendFile("hv1", QStringLiteral("hv1.pdf"));
            elster.setFile(kltAbgabeDaten::DokElsterHauptvordruck, 0, first.at(0));
            elster.setFile(kltAbgabeDaten::DokElsterHauptvordruck, 1, first.at(1));
            behindGap << docs.appendFile("hv3", QStringLiteral("hv3.pdf"));
            elster.setFile(kltAbgabeDaten::DokElsterHauptvordruck, 3, behindGap.at(0));
            // The report is a kind of its own with its own index 0, so the gap among the main
            // forms does not keep it from being deleted. In the end first holds all that must go:
            // hv0, hv1, bericht and f.
            first << docs.appendFile("bericht", QStringLiteral("bericht.pdf"));
            elster.setFile(kltAbgabeDaten::DokElsterSendebericht, 0, first.last());
            // A second record with another kind of filing and the other person shows that the
            // command is not limited to the taxpayer's ELSTER filings.
            kltAbgabeDaten spouse(kltAbgabeDaten::VorgangFormular, BESITZER_EHEGATTE);
            first << docs.appendFile("f", QStringLiteral("f.pdf"));
            spouse.setFile(kltAbgabeDaten::DokFormulareUndAnlagen, 0, first.last());
            AbgabeContainer container;
            QVERIFY(container.update(elster));
            QVERIFY(container.update(spouse));
        }
        Interaction::ScriptGuard script;
        script.expect(Kind::Message)
            .title(QStringLiteral("Frage"))
            .text(QStringLiteral("Sollen alle Abgabelisten gelöscht werden? Alle Daten gehen unwiderruflich verloren."))
            .answer(answer);
        m_window->debugHistory(136);
        QVERIFY(script.verify()); // no message after it
        const bool yes = answer == QLatin1String("Ja");
        // For "nein" this is false || false, so the records must still be there; without records
        // the list is empty whatever the answer.
        QCOMPARE(AbgabeContainer().getAbgabeList().isEmpty(), yes || !withRecords);
        const DocumentContainer after;
        for (const QString& uuid : first)
            QCOMPARE(after.contains(uuid), !yes);
        // The document at index 3 is never reached, so it stays even after Ja.
        for (const QString& uuid : behindGap)
            QVERIFY(after.contains(uuid));
        QVERIFY(after.contains(own));
        QCOMPARE(m_refreshed, yes);
    }

    void assessmentsOfAYear_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("taxpayer");
        QTest::addColumn<bool>("spouse");
        QTest::addColumn<QString>("answer");
        // A column of its own, because the answer does not settle it: in "137 keine" the user says
        // Ja, but no list goes and no refresh may follow. That differs from command 136, which
        // refreshes even with nothing to delete.
        QTest::addColumn<bool>("refreshed");
        QTest::newRow("137 nur Steuerpflichtiger") << 137 << true << false << "Ja" << true;
        QTest::newRow("137 beide") << 137 << true << true << "Ja" << true;
        QTest::newRow("139 beide") << 139 << true << true << "Ja" << true;
        QTest::newRow("139 nur Ehegatte") << 139 << false << true << "Ja" << true;
        QTest::newRow("137 keine") << 137 << false << false << "Ja" << false;
        QTest::newRow("139 nein") << 139 << true << true << "Nein" << false;
    }
    void assessmentsOfAYear()
    {
        QFETCH(int, id);
        QFETCH(bool, taxpayer);
        QFETCH(bool, spouse);
        QFETCH(QString, answer);
        QFETCH(bool, refreshed);
        Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
        const bool vorjahr = id == 139;
        // pathOf gives the lists the command must delete, otherOf those it must leave alone. For
        // 137 these are path and pathVorjahr, for 139 the reverse, so one body checks both
        // commands.
        auto pathOf = [vorjahr](int p) { return vorjahr ? ElsterBDSListe_::pathVorjahr(p) : ElsterBDSListe_::path(p); };
        auto otherOf = [vorjahr](int p) { return vorjahr ? ElsterBDSListe_::path(p) : ElsterBDSListe_::pathVorjahr(p); };
        const bool have[2] = {taxpayer, spouse};
        for (int p = 0; p < 2; ++p) {
            // The list is made on the way and given one value, 1 for the taxpayer and 2 for the
            // spouse. A person without a list gets none here, and the plain GetDB lookup after the
            // command must then yield nullptr.
            if (have[p])
                s->GetDB(pathOf(p), true, true, true)->getVar(QStringLiteral("Besitzer"), QString(), true)->setValue(DatenTyp(p + 1));
            // The other year's lists stay whatever happens.
            s->GetDB(otherOf(p), true, true, true)->getVar(QStringLiteral("Besitzer"), QString(), true)->setValue(DatenTyp(p + 1));
        }
        Interaction::ScriptGuard script;
        script.expect(Kind::Message)
            .title(QStringLiteral("Frage"))
            .text(vorjahr ? QStringLiteral("Sollen alle Steuerbescheide des Vorjahres gelöscht werden?")
                          : QStringLiteral("Sollen alle Steuerbescheide des aktuellen Jahres gelöscht werden?"))
            .answer(answer);
        m_window->debugHistory(id);
        QVERIFY(script.verify());
        const bool yes = answer == QLatin1String("Ja");
        for (int p = 0; p < 2; ++p) {
            // A list remains only if it was there and the answer was not Ja. In "139 nein" both
            // stay; in "137 nur Steuerpflichtiger" the first was deleted and the second never
            // existed.
            QCOMPARE(s->GetDB(pathOf(p)) != nullptr, have[p] && !yes);
            QVERIFY(s->GetDB(otherOf(p)));
        }
        QCOMPARE(m_refreshed, refreshed);
        // Taking lists out must leave the whole case consistent, not just make the lookups fail.
        QVERIFY(s->invariantAll());
    }

    void sendingServiceDataOfBothReset()
    {
        Prt_ prt;
        // Both persons get data first, so a reset that stopped after one of them would be noticed.
        QVERIFY(prt.setABAVersandData(abaOf(QStringLiteral("konto-1"), QStringLiteral("s1")), BESITZER_STPFL));
        QVERIFY(prt.setABAVersandData(abaOf(QStringLiteral("konto-2"), QStringLiteral("s2")), BESITZER_EHEGATTE));
        Interaction::ScriptGuard script; // no question, no message
        m_window->debugHistory(138);
        QVERIFY(script.verify());
        QVERIFY(prt.getABAVersandData(BESITZER_STPFL).isEmpty());
        QVERIFY(prt.getABAVersandData(BESITZER_EHEGATTE).isEmpty());
    }

    void jsonShowsTheAccountMaskedAndTakesItBack()
    {
        const KLT::ABADaten stored = abaOf(QStringLiteral("konto-geheim"), QStringLiteral("s1"));
        const QString json = stored.toJSON();
        QVERIFY(!json.contains(QStringLiteral("konto-geheim")));
        QVERIFY(json.contains(KLT::ABADaten::maske()));
        QVERIFY(json.contains(QStringLiteral("\"s1\"")));
        // Starts as a copy, since fromJSON fills masked values from what the object already holds;
        // an empty object would have no account to keep.
        KLT::ABADaten edited = stored;
        QVERIFY(edited.fromJSON(json));
        QCOMPARE(edited, stored); // the masked values kept what was held
        // The quotes belong to the search text, so only the complete value "s1" is exchanged. The
        // account is still masked in this text and must come through unchanged.
        QVERIFY(edited.fromJSON(QString(json).replace(QStringLiteral("\"s1\""), QStringLiteral("\"s9\""))));
        QCOMPARE(edited.kontoId, stored.kontoId);
        QCOMPARE(edited.entries.value(0).id, QStringLiteral("s9"));
        // Valid JSON is not enough: an array at the top and an entry with nothing but a status are
        // both refused. The refusal must leave the object untouched, hence the s9 of the earlier
        // edit afterwards.
        QVERIFY(!edited.fromJSON(QStringLiteral("[1, 2]")));
        QVERIFY(!edited.fromJSON(QStringLiteral("{\"eintraege\": [{\"status\": 1}]}")));
        QCOMPARE(edited.entries.value(0).id, QStringLiteral("s9"));
    }

    void editingOnePersonsData_data()
    {
        QTest::addColumn<QString>("how");      // the choice dialog: "Mann", "Frau", "abbrechen"
        QTest::addColumn<QString>("text");     // what the editor is left with; "=" as proposed, "!" cancelled
        QTest::addColumn<QString>("taxpayer"); // sending ids afterwards
        QTest::addColumn<QString>("spouse");
        QTest::newRow("abgebrochen") << "abbrechen" << "" << "s1" << "s2";
        // The form old>new stands for an edit within the proposed text: s2>s7 exchanges that one
        // id and leaves the rest, masked account included, as proposed.
        QTest::newRow("Frau geändert") << "Frau" << "s2>s7" << "s1" << "s7";
        QTest::newRow("Mann unverändert") << "Mann" << "=" << "s1" << "s2";
        // Accepting an empty text does not delete the data; the stored sending s1 stays.
        QTest::newRow("Text geleert") << "Mann" << "" << "s1" << "s2";
        // Text that cannot be parsed is dropped without a message: the script expects none, and s2
        // stays stored.
        QTest::newRow("kein JSON") << "Frau" << "{kaputt" << "s1" << "s2";
        QTest::newRow("Editor abgebrochen") << "Frau" << "!" << "s1" << "s2";
    }
    void editingOnePersonsData()
    {
        QFETCH(QString, how);
        QFETCH(QString, text);
        QFETCH(QString, taxpayer);
        QFETCH(QString, spouse);
        Prt_ prt;
        prt.setABAVersandData(abaOf(QStringLiteral("konto-m"), QStringLiteral("s1")), BESITZER_STPFL);
        prt.setABAVersandData(abaOf(QStringLiteral("konto-f"), QStringLiteral("s2")), BESITZER_EHEGATTE);
        QString proposed, choiceTitle;
        QStringList choices;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* choice = qobject_cast<KLT::RadioChoiceDialog*>(d);
            if (!choice)
                return 0;
            choiceTitle = choice->windowTitle();
            // The star marks the preselected button, so the later comparison with "Mann*" and
            // "Frau" checks texts, order and default at once.
            for (QRadioButton* b : choice->findChildren<QRadioButton*>())
                choices << b->text() + (b->isChecked() ? QStringLiteral("*") : QString());
            if (how == QLatin1String("abbrechen")) {
                choice->button(KLT::DialogButton::Cancel)->click();
                return choice->result();
            }
            // The index follows the order of the buttons, 0 for Mann and 1 for Frau.
            choice->setSelection(how == QLatin1String("Frau") ? 1 : 0);
            choice->button(KLT::DialogButton::Next)->click();
            return choice->result();
        });
        // After a cancelled choice no editor may open, so no second dialog is expected in that
        // row.
        if (how != QLatin1String("abbrechen"))
            script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
                auto* editor = qobject_cast<QInputDialog*>(d);
                // The casts give all returns the same type, which a lambda without a declared
                // return type needs. A wrong dialog is rejected with proposed still empty, so the
                // check for the sending's id fails afterwards.
                if (!editor || editor->windowTitle() != QLatin1String("ABADaten-JSON") || editor->labelText() != QLatin1String("JSON:"))
                    return int(QDialog::Rejected);
                // Taken before any change, so the masking check sees exactly what the user would
                // be offered.
                proposed = editor->textValue();
                if (text == QLatin1String("!"))
                    return int(QDialog::Rejected);
                // The order of the cases counts: "!" has already returned, a text with > is an
                // exchange, "=" leaves the proposal alone, and all else, the empty text too,
                // replaces the whole content.
                if (text.contains(QLatin1Char('>')))
                    editor->setTextValue(QString(proposed).replace(QLatin1Char('"') + text.section(QLatin1Char('>'), 0, 0) + QLatin1Char('"'),
                                                                  QLatin1Char('"') + text.section(QLatin1Char('>'), 1) + QLatin1Char('"')));
                else if (text != QLatin1String("="))
                    editor->setTextValue(text);
                return int(QDialog::Accepted);
            });
        m_window->debugHistory(68);
        QVERIFY(script.verify());
        QCOMPARE(choiceTitle, QStringLiteral("Besitzer für ABADaten"));
        QCOMPARE(choices, QStringList({"Mann*", "Frau"}));
        if (how != QLatin1String("abbrechen")) {
            // The editor never shows the account.
            QVERIFY(!proposed.contains(QStringLiteral("konto-")));
            QVERIFY(proposed.contains(how == QLatin1String("Frau") ? QStringLiteral("\"s2\"") : QStringLiteral("\"s1\"")));
        }
        const KLT::ABADaten m = prt.getABAVersandData(BESITZER_STPFL);
        const KLT::ABADaten f = prt.getABAVersandData(BESITZER_EHEGATTE);
        // value(0) yields a default entry when the list is empty, so lost data show up as a failed
        // comparison and not as an access out of range.
        QCOMPARE(m.entries.value(0).id, taxpayer);
        QCOMPARE(f.entries.value(0).id, spouse);
        // The stored account is the real one, masked or not in between.
        QCOMPARE(m.kontoId, QStringLiteral("konto-m"));
        // In "Frau geändert" the JSON was accepted with the mask in place of the account, and
        // konto-f must still be what is stored.
        QCOMPARE(f.kontoId, QStringLiteral("konto-f"));
    }

    void variableListShowsTheDataMasked()
    {
        // Only the spouse has data, so the list must have the caption for the spouse and none for
        // the taxpayer.
        Prt_().setABAVersandData(abaOf(QStringLiteral("konto-geheim"), QStringLiteral("s1")), BESITZER_EHEGATTE);
        VarlistHtmlDlg::OwnedLists owned;
        const VarlistHtmlDlg::Entries entries = VarListCollect::collect(12, VarListCollect::ofActiveCase(), owned);
        QString json;
        QStringList captions;
        for (const auto& e : entries) {
            captions << e.caption;
            if (e.caption == QLatin1String("ABA-Daten-JSON (Ehegatte)"))
                for (const Variable* v : e.varlist->variables())
                    json = v->toQString();
        }
        QVERIFY2(captions.contains(QStringLiteral("ABA-Daten-JSON (Ehegatte)")), qPrintable(captions.join('|')));
        QVERIFY(!captions.contains(QStringLiteral("ABA-Daten-JSON (Steuerpflichtiger)")));
        // The list holds the JSON as HTML, with quotes as entities and line ends as break tags, so
        // a search for the id in plain quotes would not find it.
        QVERIFY2(json.contains(QStringLiteral("&quot;s1&quot;")), qPrintable(json));
        QVERIFY(json.contains(QStringLiteral("<br>")));
        QVERIFY(!json.contains(QStringLiteral("konto-geheim")));
    }
};

QUON_TEST(TestDevResets)
#include "tst_devresets.moc"
