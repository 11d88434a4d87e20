// The variable-list window: what each art collects, in which order and
// under which captions; the assessment JSON as HTML; the shortcuts' slots
// open, hide and re-open the one window, and say when there is nothing.
#include <mainapp/views/varlistcollect.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/projektindex.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <platform/taxcalc/tsteuer.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Keeps the order of the entries, so comparing the result checks the sequence as well as the
// selection.
QStringList captions(const VarlistHtmlDlg::Entries& entries)
{
    QStringList out;
    for (const auto& e : entries)
        out << e.caption;
    return out;
}

// The value carries angle brackets on purpose: if they reached the page unescaped, they would be
// read as markup. The tax number tells the assessments of one test apart.
ElsterBDS assessment(const QString& taxNumber)
{
    ElsterAPI::SteuerbescheidData data;
    data.steuernummer = taxNumber;
    data.jahr = 2018;
    data.werte.append({QStringLiteral("Einkommensteuer"), QStringLiteral("<1200>")});
    return ElsterBDS(ElsterAPI::Steuerbescheid(data));
}

// A display list's value by the variable's name; "<fehlt>" when it has none.
QString valueOf(const Varlist* list, const QString& name)
{
    // The first variable with the name wins. The marker text for a missing one can't be confused
    // with a variable that exists but is empty.
    for (const Variable* v : list->variables())
        if (v->getFullName() == name)
            return v->value().toQString();
    return QStringLiteral("<fehlt>");
}

VarlistHtmlDlg* shownDialog()
{
    // Qt lists hidden top-level widgets too, so a result only says that the window exists. Whether
    // it can be seen has to be asked separately.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<VarlistHtmlDlg*>(w))
            return d;
    return nullptr;
}

} // namespace

// Most tests feed hand-made sources to the collecting and page-building functions and need no main
// window. The last one goes through the slots of a real main window with a case in the global
// slot.
class TestVarlistDialog : public QObject
{
    Q_OBJECT

    // A computation owns its alternative computations.
    Varlist m_steuer{QStringLiteral("Steuer")};
    // These members keep the computations alive, because Sources is given bare pointers to them.
    // m_current is the same object as m_currentOwned, kept so that a test can change it after
    // sources() has returned.
    std::unique_ptr<TSteuer> m_currentOwned, m_previousOwned;
    TSteuer* m_current = nullptr;

    // Every call replaces the computations of the call before, so Sources obtained earlier must
    // not be used afterwards.
    VarListCollect::Sources sources()
    {
        m_currentOwned = std::make_unique<TSteuer>();
        m_previousOwned = std::make_unique<TSteuer>();
        m_current = m_currentOwned.get();
        // The filled places differ between the years, 0 and 3 in the current one and 4 in the
        // previous one, so a caption shows beyond doubt which computation was picked. The parents
        // own these objects, so nothing is deleted here.
        m_current->MultiSteuerPtr[0] = new TSteuer;
        m_current->MultiSteuerPtr[3] = new TSteuer;
        m_previousOwned->MultiSteuerPtr[4] = new TSteuer;
        VarListCollect::Sources s;
        s.steuer = &m_steuer;
        s.current = m_current;
        s.previous = m_previousOwned.get();
        return s;
    }

private slots:
    void artChoosesItsEntries_data()
    {
        QTest::addColumn<int>("art");
        QTest::addColumn<bool>("withCurrent");
        QTest::addColumn<QStringList>("expected");
        // Arts 0 and 3 pick the place of the same number in the current year.
        QTest::newRow("0") << 0 << true << QStringList{"Aktuelles Jahr MultiSteuerPtr[0]"};
        // Place 1 was never filled. The art is valid but gives no entry at all, rather than an
        // empty one.
        QTest::newRow("1 unset") << 1 << true << QStringList{};
        QTest::newRow("3") << 3 << true << QStringList{"Aktuelles Jahr MultiSteuerPtr[3]"};
        // Art 9 reaches place 4 of the previous year and must work without a current computation;
        // the same holds for art 13 below.
        QTest::newRow("9 without current") << 9 << false << QStringList{"Vorjahr MultiSteuerPtr[4]"};
        QTest::newRow("10") << 10 << true << QStringList{"GetSteuerPtr"};
        QTest::newRow("11") << 11 << true << QStringList{"Aktuelles Jahr Steuerberechnung"};
        QTest::newRow("11 without current") << 11 << false << QStringList{};
        QTest::newRow("13") << 13 << false << QStringList{"Vorjahr Steuerberechnung"};
        // Neither 14 nor -1 stands for a selection, and both must give an empty list.
        QTest::newRow("14") << 14 << true << QStringList{};
        QTest::newRow("-1") << -1 << true << QStringList{};
    }
    void artChoosesItsEntries()
    {
        QFETCH(int, art);
        QFETCH(bool, withCurrent);
        QFETCH(QStringList, expected);
        VarListCollect::Sources s = sources();
        // Only the pointer in Sources is cleared; the computation itself stays with the test
        // object.
        if (!withCurrent)
            s.current = nullptr;
        VarlistHtmlDlg::OwnedLists owned;
        QCOMPARE(captions(VarListCollect::collect(art, s, owned)), expected);
    }

    void everythingInItsOrder()
    {
        VarListCollect::Sources s = sources();
        auto next = std::make_unique<TSteuer>();
        next->MultiSteuerPtr[2] = new TSteuer;
        // The following year hangs on the current computation, which takes ownership here. The
        // collection has to reach it from there, as Sources gets no pointer to it in this test.
        m_current->setNaechstesJahr(std::move(next));
        // Index 0 is the husband and 1 the wife, "Mann" and "Frau" in the captions. The number
        // after the list is the selected assessment: with 1, number 111 is listed at position 0
        // without a mark and 112 at position 1 with "(ausgewählt)".
        s.currentYear[0] = VarListCollect::Assessments{{assessment("111"), assessment("112")}, 1};
        s.currentYear[1] = VarListCollect::Assessments{{assessment("211")}, 0};
        // The wife's assessments of the previous year are expected before her current one, and 201
        // at position 0 bears the mark.
        s.previousYear[1] = VarListCollect::Assessments{{assessment("201"), assessment("202")}, 0};
        s.withFiling = true;
        // The first submission is used for both years to show the two forms of caption: numbered
        // from 1 in the current year, and without a number but with "Vorjahr Abgabe" in the
        // previous one.
        kltAbgabeDaten first(kltAbgabeDaten::VorgangElster, BESITZER_STPFL);
        kltAbgabeDaten second(kltAbgabeDaten::VorgangBescheidabruf, BESITZER_EHEGATTE);
        s.submissions = {first, second};
        s.submissionsPreviousYear = {first};
        // Identifiers and names belong together by position, so u-1 is expected with the value
        // Beleg.pdf.
        s.documentUuids = QStringList{QStringLiteral("u-1")};
        s.documentNames = QStringList{QStringLiteral("Beleg.pdf")};
        // Entries hold bare Varlist pointers, so the owner is declared before them and outlives
        // every read below.
        VarlistHtmlDlg::OwnedLists owned;
        const VarlistHtmlDlg::Entries entries = VarListCollect::collect(12, s, owned);
        QCOMPARE(captions(entries),
                 (QStringList{"GetSteuerPtr",
                              "Aktuelles Jahr Steuerberechnung",
                              "Aktuelles Jahr MultiSteuerPtr[0]",
                              "Aktuelles Jahr MultiSteuerPtr[3]",
                              "Vorjahr Steuerberechnung",
                              "Vorjahr MultiSteuerPtr[4]",
                              "Neujahr Steuerberechnung",
                              "Neujahr MultiSteuerPtr[2]",
                              "Steuerbescheid[Mann, 0]  ",
                              "Steuerbescheid[Mann, 1]  (ausgewählt)",
                              "Vorjahr Steuerbescheid[Frau, 0]  (ausgewählt)",
                              "Vorjahr Steuerbescheid[Frau, 1]  ",
                              "Steuerbescheid[Frau, 0]  ",
                              "1. ELSTER (Steuerpflichtiger)",
                              "2. Bescheidabruf (Ehegatte)",
                              "Vorjahr Abgabe ELSTER (Steuerpflichtiger)",
                              "DocumentContainer"}));
        // Assessments pass prepared HTML, everything else plain text.
        for (const auto& e : entries)
            QCOMPARE(e.plain, !e.caption.contains(QStringLiteral("Steuerbescheid[")));
        // Entry 9, counted from 0, is "Steuerbescheid[Mann, 1]", the assessment with number 112.
        // An entry added ahead of it moves this index.
        const auto& bescheid = entries.at(9);
        const QString json = valueOf(bescheid.varlist, QStringLiteral("JSON"));
        // The brackets of the value have become entities while the line breaks are real tags, so
        // the text was escaped before the breaks were put in.
        QVERIFY2(json.contains(QStringLiteral("&lt;1200&gt;")), qPrintable(json));
        QVERIFY(json.contains(QStringLiteral("<br>")));
        const Varlist* docs = entries.last().varlist;
        QCOMPARE(valueOf(docs, QStringLiteral("UUID:u-1")), QStringLiteral("Beleg.pdf"));
        QCOMPARE(valueOf(docs, QStringLiteral("Status")), QStringLiteral("1 Dokument(e)"));
    }

    void emptyDocumentContainerSaysSo()
    {
        // Only the case is set; the other sources keep their defaults and add nothing. The
        // document container still gets an entry, with a caption that says it is empty.
        VarListCollect::Sources s;
        s.steuer = &m_steuer;
        s.withFiling = true;
        VarlistHtmlDlg::OwnedLists owned;
        QCOMPARE(captions(VarListCollect::collect(12, s, owned)),
                 (QStringList{"GetSteuerPtr", "DocumentContainer ist leer"}));
    }

    void assessmentJsonAsHtml_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("html");
        QTest::newRow("line feed") << "{\n\"a\": 1\n}" << "{<br>&quot;a&quot;: 1<br>}";
        // Only a line feed standing alone becomes a break; one that follows a carriage return
        // stays as it is. The next row has both in one text, and just the second is replaced.
        QTest::newRow("crlf kept") << "a\r\nb" << "a\r\nb";
        QTest::newRow("mixed") << "a\r\nb\nc" << "a\r\nb<br>c";
        // A "<br>" in the source must come out as visible text, while the line feed becomes a real
        // break. In the opposite order the inserted break would be escaped as well.
        QTest::newRow("markup escaped first") << "<br>\n&" << "&lt;br&gt;<br>&amp;";
    }
    void assessmentJsonAsHtml()
    {
        QFETCH(QString, json);
        QFETCH(QString, html);
        QCOMPARE(VarListCollect::assessmentHtml(json), html);
    }

    void pageEscapesPlainValues()
    {
        Varlist plain(QStringLiteral("p"));
        // The third field of an entry decides how its values reach the page: true escapes them, so
        // the name appears with its brackets, and false puts the prepared break in unchanged.
        plain.addVar(QStringLiteral("Name"), DatenTyp(QStringLiteral("<b>Max</b>")));
        Varlist prepared(QStringLiteral("q"));
        prepared.addVar(QStringLiteral("JSON"), DatenTyp(QStringLiteral("a<br>b")));
        const QString page = VarlistHtmlDlg::pageHtml({{&plain, QStringLiteral("A & B"), true},
                                                       {&prepared, QStringLiteral("Steuerbescheid"), false}});
        QVERIFY(page.contains(QStringLiteral("<h3>A &amp; B</h3>")));
        QVERIFY(page.contains(QStringLiteral("&lt;b&gt;Max&lt;/b&gt;")));
        QVERIFY(page.contains(QStringLiteral("<td>a<br>b</td>")));
    }

    void copiedRecordKeepsItsFields()
    {
        VarlistTreeWidget::VarlistTreeWidgetRoot root(nullptr, QStringLiteral("Metadaten"), true);
        // Any address that isn't null will do here, as the test only compares the pointer and
        // never reads through it as metadata.
        root.metaData = reinterpret_cast<KLT::MetaDataNode*>(&m_steuer);
        root.plain = false;
        const VarlistTreeWidget::VarlistTreeWidgetRoot copy(root);
        QCOMPARE(copy.metaData, root.metaData);
        QCOMPARE(copy.plain, false);
        QCOMPARE(copy.caption, QStringLiteral("Metadaten"));
    }

    void shortcutSlotsOpenHideAndReopen()
    {
        QuonFixture fixture;
        KLT::global::kx_setTestFlags(0);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        auto steuer = std::make_unique<Steuer>();
        steuer->GetDB("Aa_[M]\\Aa0001_", true)->getVar("aa1_Vorname", QString(), true)->setValue(DatenTyp(QStringLiteral("Erika")));
        // Ownership passes to the global slot below, so the bare pointer is kept to change the
        // case later. It is valid only until the cases are deleted.
        Steuer* raw = steuer.get();
        kx_setSteuerPtr(ProjektIndex(0), std::move(steuer));
        ProjektIndex::setActiveIndex(ProjektIndex(0));
        {
            // This guard covers just the part without the flag and ends with the block. Here the
            // slots must neither ask anything nor create the window.
            Interaction::ScriptGuard script;
            window.showGetSteuerPtrVarListDlg(); // no test flag: nothing
            window.showSteuerberechnungVarListDlg();
            QVERIFY(script.asked().isEmpty());
            QVERIFY(!shownDialog());
        }
        // With this bit set the same slot does open the window; it is the value 4 of "TestFlags"
        // in the ini.
        KLT::global::kx_setTestFlags(0x4);
        window.showGetSteuerPtrVarListDlg();
        VarlistHtmlDlg* dialog = shownDialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(captions(dialog->entries()), QStringList{"GetSteuerPtr"});
        QVERIFY(dialog->html().contains(QStringLiteral("Erika")));
        // The same slot works as a switch: called while the window is visible, it hides it.
        window.showGetSteuerPtrVarListDlg();
        QVERIFY(!dialog->isVisible());
        // Re-opened with what the case holds now.
        raw->GetDB("Aa_[M]\\Aa0001_", true)->getVar("aa1_Vorname", QString(), true)->setValue(DatenTyp(QStringLiteral("Erna")));
        // The third call collects afresh, so the page shows "Erna", the name set while the window
        // was hidden. The pointer comparison proves that the window was reused.
        window.showGetSteuerPtrVarListDlg();
        QVERIFY(dialog->isVisible());
        QCOMPARE(shownDialog(), dialog);
        QVERIFY(dialog->html().contains(QStringLiteral("Erna")));
        // Without a case: the error, and the window stays as it is.
        kx_deleteAllSteuerPtr();
        Interaction::ScriptGuard script;
        // Art 10 is the one that lists the case itself. With no case there is nothing to collect,
        // so the message is expected and the visible window must not be switched off.
        script.expect(Kind::Message).title(QStringLiteral("Fehler"))
            .text(QStringLiteral("Der gewünschte SteuerPtr existiert in diesem Fall nicht."));
        window.showVarListDlg(10);
        QVERIFY(script.verify());
        QVERIFY(dialog->isVisible());
        // The flags are global, so they are put back to the value the test began with.
        KLT::global::kx_setTestFlags(0);
    }
};

QUON_TEST(TestVarlistDialog)
#include "tst_varlistdialog.moc"
