// The theme filter of the case as the navigation and the form texts ask
// it: which topic a key names, which navigation node applies, the counts of
// themes, and the module and banking functions that answer their defaults
// without the module.
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/elster/belegabruf.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>
#include <steuer/assfunc.h>
#include <steuer/assfunc_modul.h>
#include <steuer/assfunc_navi.h>
#include <tests/support/testmain.h>

namespace {

// The defaults are sentinels that the functions under test do not answer with. A function that
// writes nothing shows as "unverändert" and -1, which differs from an empty result or type 0.
struct Call {
    QString result = QStringLiteral("unverändert");
    int type = -1;
};

// Runs one parser function with a null context, so it can only work on the global state: active
// case, mode, tree and hooks. A return other than 1 overwrites the result with "nicht behandelt",
// so a misspelt or unregistered name fails the comparison instead of looking like an untouched
// result.
Call call(const QString& name, const QString& args = QString())
{
    AssiUserParserfunction f;
    Call c;
    if (f.parse(name, args, c.result, c.type, nullptr) != 1)
        c.result = QStringLiteral("nicht behandelt");
    return c;
}

// Gives each test exactly one case at index 0 with tax year 2018. Old cases are deleted before the
// index is reset and the new one is made, so no filter of an earlier row can answer. The pointer
// is for use only until the next kx_deleteAllSteuerPtr(), which cleanup() calls after every row;
// callers must not delete it.
Steuer* fall(quint32 filter, quint32 flags = 0)
{
    kx_deleteAllSteuerPtr();
    ProjektIndex::setActiveIndex(0);
    Steuer* s = kx_neuesProjekt(0);
    s->setSteuerjahr(2018);
    s->setThemenfilter(filter);
    s->setThemenfilterFlags(flags);
    return s;
}

// Scope guard for the global mode and the allowance kind. The destructor writes fixed defaults (0,
// -1, empty order name), not the values found on entry, so an inner guard would also end the
// settings of an outer one.
struct Mode {
    explicit Mode(quint32 mode, int kind = -1)
    {
        KLT::Project::setCurrentModi(mode);
        GlobalInst::instance().SetWelcherFreibetrag(kind);
    }
    // QCOMPARE leaves the test function on failure, and this destructor still runs then, so a
    // failed row does not pass its mode on. The order name is cleared here although the
    // constructor never sets it, because nodeRelevance() sets it by hand.
    ~Mode()
    {
        KLT::Project::setCurrentModi(0);
        GlobalInst::instance().SetWelcherFreibetrag(-1);
        kx_setOrderModeName(QString());
    }
};

// Looks for a part of the text in any captured assert, so other messages around it do no harm. The
// capture grows until init() clears it.
bool asserted(const QString& fragment)
{
    for (const auto& a : KltPlatformApi::LogCapture::asserts())
        if (a.text.contains(fragment))
            return true;
    return false;
}

} // namespace

class AssiFuncNaviTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls this before every data row, not just once per test function; without it an assert
    // of one row would satisfy asserted() in the next.
    void init() { KltPlatformApi::LogCapture::clear(); }
    void cleanup() { kx_deleteAllSteuerPtr(); }

    void mainFilterKeys_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<quint32>("filter");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("logged");
        // "SO" is any one of its ten bits.
        const quint32 soBits[] = {0x20, 0x40, 0x80, 0x40000, 0x80000, 0x100000, 0x200000, 0x400000, 0x800000, 0x1000000};
        // One row per bit, each with that bit alone in the filter, so a bit missing from the "SO"
        // group fails under its own name, such as "SO by 0x40000".
        for (quint32 bit : soBits)
            QTest::addRow("SO by 0x%x", bit) << quint32(1) << bit << "SO" << "1" << false;
        // 0x2001 is 0x2000 plus 0x1, both outside the ten bits above. A known key whose topic is
        // not selected answers 0 without an assert.
        QTest::newRow("SO without its bits") << quint32(1) << quint32(0x2001) << "SO" << "0" << false;
        // With all bits set the 0 can only come from the key being unknown, and that case is
        // logged. The topic bit 0x8 is reached by "KV", "MAINFILTER_KAP" or "8" in the rows below.
        QTest::newRow("KAP is no key") << quint32(1) << quint32(0xFFFFFFFF) << "KAP" << "0" << true;
        QTest::newRow("KV") << quint32(1) << quint32(0x8) << "KV" << "1" << false;
        QTest::newRow("MAINFILTER_KAP") << quint32(1) << quint32(0x8) << "MAINFILTER_KAP" << "1" << false;
        QTest::newRow("8 is capital income") << quint32(1) << quint32(0x8) << "8" << "1" << false;
        // A numeric key is the topic bit written in decimal: 8192 is 0x2000, the bit that also
        // answers to "KI".
        QTest::newRow("8192 as KI") << quint32(1) << quint32(0x2000) << "8192" << "1" << false;
        QTest::newRow("8192 unselected") << quint32(1) << quint32(0x1) << "8192" << "0" << false;
        QTest::newRow("keys are case-sensitive") << quint32(1) << quint32(0x2000) << "ki" << "0" << true;
        // "VV" and "FW" are asked with the same bit 0x100 set. In mode 4 the first answers 0 and
        // the second 1, so the key decides here and not just the filter word. The refusal is
        // silent, since the key itself is known.
        QTest::newRow("mode 4: VV never") << quint32(4) << quint32(0x100) << "VV" << "0" << false;
        QTest::newRow("mode 4: FW tested") << quint32(4) << quint32(0x100) << "FW" << "1" << false;
        QTest::newRow("mode 4: MAINFILTER_IMM tested") << quint32(4) << quint32(0x100) << "MAINFILTER_IMM" << "1" << false;
        QTest::newRow("mode 4: AUS0 never") << quint32(4) << quint32(0x400000) << "AUS0" << "0" << false;
        QTest::newRow("AUS0 outside mode 4") << quint32(1) << quint32(0x400000) << "AUS0" << "1" << false;
        // The direct test ignores the companion bit of mode 2.
        QTest::newRow("mode 2 without companion") << quint32(2) << quint32(0x1) << "EA" << "1" << false;
    }
    void mainFilterKeys()
    {
        QFETCH(quint32, mode);
        QFETCH(quint32, filter);
        QFETCH(QString, key);
        QFETCH(QString, answer);
        QFETCH(bool, logged);
        fall(filter);
        // The guard needs a name: an unnamed temporary would be destroyed at the end of this
        // statement and the call below would run in mode 0.
        Mode m(mode);
        const Call c = call(QStringLiteral("isMainFilter"), key);
        QCOMPARE(c.result, answer);
        // The type is 1 for unknown keys too, so a form text cannot tell "unknown" from "not
        // selected" by the answer; only the log differs.
        QCOMPARE(c.type, 1);
        // Comparing against the flag checks both directions: rows with false fail when the assert
        // does appear.
        QCOMPARE(asserted(QStringLiteral("Parameter %1 kann nicht gemappt werden.").arg(key)), logged);
    }

    void inactiveFilterEntries_data()
    {
        QTest::addColumn<bool>("withCase");
        QTest::addColumn<quint32>("filter");
        QTest::addColumn<QString>("answer");
        // 24 is the number of topics that can be inactive. Each selected topic takes one off:
        // 0x2001 holds two topic bits, so 24 - 2 = 22 remain, while 0x20000 belongs to no topic
        // and leaves 24.
        QTest::newRow("empty word") << true << quint32(0) << "24";
        QTest::newRow("bit 17 has no topic") << true << quint32(0x20000) << "24";
        QTest::newRow("two topics") << true << quint32(0x2001) << "22";
        QTest::newRow("all bits") << true << quint32(0xFFFFFFFF) << "0";
        // Without a case the answer is 0 and not 24, although an empty filter word would count
        // every topic as inactive.
        QTest::newRow("no case") << false << quint32(0) << "0";
    }
    void inactiveFilterEntries()
    {
        QFETCH(bool, withCase);
        QFETCH(quint32, filter);
        QFETCH(QString, answer);
        fall(filter);
        // The case is created first and then removed, so the row runs with no case at all and not
        // with one left from before.
        if (!withCase)
            kx_deleteAllSteuerPtr();
        QCOMPARE(call(QStringLiteral("countInactiveFilterEntries")).result, answer);
    }

    // Each row sets everything the decision may depend on: mode, allowance kind, filter word,
    // companion flags and order name. The kind only matters in the rows of modes 2 and 4; the
    // others pass -1 or 0 for it.
    void nodeRelevance_data()
    {
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<int>("kind");
        QTest::addColumn<quint32>("filter");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("node");
        QTest::addColumn<bool>("relevant");
        QTest::newRow("children selected") << quint32(1) << -1 << quint32(0x2000) << quint32(0) << "" << 0x1110 << true;
        QTest::newRow("children unselected") << quint32(1) << -1 << quint32(0x1) << quint32(0) << "" << 0x1110 << false;
        QTest::newRow("rental selected") << quint32(1) << -1 << quint32(0x100) << quint32(0) << "" << 0x1600 << true;
        QTest::newRow("rental unselected") << quint32(1) << -1 << quint32(0x2001) << quint32(0) << "" << 0x1600 << false;
        // A node the table does not list counts as relevant even with an empty filter, so a new
        // page stays visible until it gets an entry. 0x2288 below is the opposite: hidden although
        // every topic is selected.
        QTest::newRow("unlisted node") << quint32(1) << -1 << quint32(0) << quint32(0) << "" << 0x1234 << true;
        QTest::newRow("never") << quint32(1) << -1 << quint32(0xFFFFFFFF) << quint32(0) << "" << 0x2288 << false;
        // Mode 2: the filter counts only with the companion bit; the
        // simplified application (kind 1) shows employment anyway.
        QTest::newRow("mode 2 no companion") << quint32(2) << 0 << quint32(0x1) << quint32(0xFFFFFFFD) << "" << 0x1200 << false;
        QTest::newRow("mode 2 companion") << quint32(2) << 0 << quint32(0x1) << quint32(0x2) << "" << 0x1200 << true;
        QTest::newRow("mode 2 simplified") << quint32(2) << 1 << quint32(0) << quint32(0) << "" << 0x1200 << true;
        // Bit 0x800000 belongs to one of two nodes depending on the order name: 0x1B00 normally,
        // 0x1800 under "vk". The rows test both nodes in both settings, so a swap that moves only
        // one of them is noticed.
        QTest::newRow("0x1800 trading gains only") << quint32(1) << -1 << quint32(0x800000) << quint32(0) << "" << 0x1800 << false;
        QTest::newRow("0x1800 vk trading gains") << quint32(1) << -1 << quint32(0x800000) << quint32(0) << "vk" << 0x1800 << true;
        QTest::newRow("0x1800 capital") << quint32(1) << -1 << quint32(0x8) << quint32(0) << "" << 0x1800 << true;
        QTest::newRow("0x1B00 trading gains") << quint32(1) << -1 << quint32(0x800000) << quint32(0) << "" << 0x1B00 << true;
        QTest::newRow("0x1B00 vk trading gains") << quint32(1) << -1 << quint32(0x800000) << quint32(0) << "vk" << 0x1B00 << false;
        QTest::newRow("0x1B00 vk rental") << quint32(1) << -1 << quint32(0x100) << quint32(0) << "vk" << 0x1B00 << true;
        // In mode 4 the kind overrides the topic: kind 3 shows 0x1800 with an empty filter, while
        // kind 1 hides it although bit 0x8 is set.
        QTest::newRow("mode 4 kind 3") << quint32(4) << 3 << quint32(0) << quint32(0) << "" << 0x1800 << true;
        QTest::newRow("mode 4 other kind") << quint32(4) << 1 << quint32(0x8) << quint32(0) << "" << 0x1800 << false;
        QTest::newRow("0x2C00 needs C") << quint32(4) << 3 << quint32(0) << quint32(0) << "" << 0x2C00 << true;
        QTest::newRow("0x2800 not C") << quint32(4) << 3 << quint32(0) << quint32(0) << "" << 0x2800 << false;
        // The pages of other modes: one table names the modes they belong to.
        QTest::newRow("VAT pages in the income tax return") << quint32(1) << -1 << quint32(0xFFFFFFFF) << quint32(0) << "" << 0x3800 << false;
        QTest::newRow("VAT pages in the VAT return") << quint32(0x80) << -1 << quint32(0) << quint32(0) << "" << 0x3800 << true;
        QTest::newRow("VAT pages in the cash-basis accounting") << quint32(0x200) << -1 << quint32(0) << quint32(0) << "" << 0x3800 << true;
        QTest::newRow("VAT pages in the VAT advance return") << quint32(0x20000) << -1 << quint32(0) << quint32(0) << "" << 0x3800 << true;
        QTest::newRow("bookkeeping in the income tax return") << quint32(1) << -1 << quint32(0xFFFFFFFF) << quint32(0) << "" << 0x3220 << false;
        QTest::newRow("income-surplus account in its mode") << quint32(0x200) << -1 << quint32(0) << quint32(0) << "" << 0x3300 << true;
        QTest::newRow("income-surplus account in the income tax return") << quint32(1) << -1 << quint32(0xFFFFFFFF) << quint32(0) << "" << 0x3300 << false;
        QTest::newRow("wage-tax reduction pages in their mode") << quint32(2) << 0 << quint32(0) << quint32(0) << "" << 0x3900 << true;
        QTest::newRow("wage-tax reduction pages in the return") << quint32(1) << -1 << quint32(0xFFFFFFFF) << quint32(0) << "" << 0x3900 << false;
    }
    void nodeRelevance()
    {
        QFETCH(quint32, mode);
        QFETCH(int, kind);
        QFETCH(quint32, filter);
        QFETCH(quint32, flags);
        QFETCH(QString, order);
        QFETCH(int, node);
        QFETCH(bool, relevant);
        fall(filter, flags);
        Mode m(mode, kind);
        // Set while the guard is alive, whose destructor clears the name again; otherwise "vk"
        // would reach later rows and exchange the answers for 0x1800 and 0x1B00.
        kx_setOrderModeName(order);
        QCOMPARE(isNaviNodeRelevant(node), relevant);
    }

    // The theme filter's topic of a page kind comes from the same table.
    void topicMaskOfAPageKind()
    {
        QCOMPARE(naviTopicMask(0x1800), 0x8u);
        // A mask may combine topics: 0x4002 is 0x4000 plus 0x2.
        QCOMPARE(naviTopicMask(0x1E90), 0x4002u);
        QCOMPARE(naviTopicMask(0x3800), 0u); // a mode's page has no topic
        // A mask of 0 says nothing about visibility. The unlisted 0x1234 is always shown in these
        // tests, while 0x3800, also 0, depends on the mode.
        QCOMPARE(naviTopicMask(0x1234), 0u);
    }

    void noCaseNothingApplies()
    {
        kx_deleteAllSteuerPtr();
        // Asked with all bits, so the false comes from the missing case and not from an unlucky
        // mask.
        QVERIFY(!isSteuerFilterFlag(0xFFFFFFFF));
        QVERIFY(!isNaviNodeRelevant(0x1110));
        // The default for unlisted nodes holds without a case as well; only nodes tied to a topic
        // turn irrelevant.
        QVERIFY(isNaviNodeRelevant(0x1234));
        QCOMPARE(call(QStringLiteral("isMainFilter"), QStringLiteral("KI")).result, QStringLiteral("0"));
        QCOMPARE(call(QStringLiteral("countThemesFilled")).result, QStringLiteral("0"));
    }

    void filterNode_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("filter");
        QTest::addColumn<QString>("answer");
        QTest::newRow("abc") << "abc" << quint32(0xFFFFFFFF) << "0";
        QTest::newRow("4624 selected") << "4624" << quint32(0x1) << "1";   // 0x1210
        QTest::newRow("4624 unselected") << "4624" << quint32(0x2000) << "0";
        // The same node as 4624, with its topic selected, still answers 0: the text is read as a
        // decimal number and a hex prefix makes it invalid.
        QTest::newRow("hex is no number") << "0x1210" << quint32(0x1) << "0";
    }
    void filterNode()
    {
        QFETCH(QString, text);
        QFETCH(quint32, filter);
        QFETCH(QString, answer);
        fall(filter);
        QCOMPARE(call(QStringLiteral("isFilterNode"), text).result, answer);
    }

    // Themes by editing status: first-level nodes only, visible ones only,
    // relevant ones only outside mode 8.
    void countThemesByStatus()
    {
        // Only bit 0x2000 is selected, so 0x1110 is relevant while 0x1800 (0x8) and 0x1600 (0x100)
        // are not. The statuses 3, 3, 4 and 7 are spread so that each count below can be traced to
        // particular nodes.
        Steuer* s = fall(0x2000);
        s->GetDB(QStringLiteral("Ki_[M]"), true)->setEditingStatus(3);
        s->GetDB(QStringLiteral("Kap_[M]"), true)->setEditingStatus(3);
        s->GetDB(QStringLiteral("Vv_[M]"), true)->setEditingStatus(4);
        s->GetDB(QStringLiteral("Aa_[M]"), true)->setEditingStatus(7);
        kxNaviTree_ tree;
        // Returns what addNode() gives back, which serves as parent for a second-level node; the
        // default parent -1 makes a first-level one.
        auto add = [&](int id, int baseId, const QString& data, bool visible = true, int parent = -1) {
            kxNaviNode n;
            n.id = id;
            n.baseId = baseId;
            n.dataPath = data;
            n.visible = visible;
            n.parent = parent;
            return tree.addNode(n);
        };
        const int kids = add(1, 0x1110, QStringLiteral("Ki_[M]"));
        add(2, 0x1800, QStringLiteral("Kap_[M]"));
        add(3, 0x1600, QStringLiteral("Vv_[M]"));
        add(4, 0, QStringLiteral("Aa_[M]"));
        add(5, 0x1110, QStringLiteral("Ki_[M]"), false);       // hidden
        add(6, 0x1170, QStringLiteral("Ki_[M]"), true, kids); // second level
        kxNaviTree_* before = kxNaviTree_::getTree();
        kxNaviTree_::setTree(&tree);
        // Node 1 alone counts: node 2 also has status 3 but its topic is not selected, node 5 is
        // hidden and node 6 lies on the second level.
        QCOMPARE(countThemes(3), 1);
        // The two are node 1 with status 3 and node 4 with status 7, so "filled" covers more than
        // one status. Node 3 has status 4 but is filtered out, hence no errors.
        QCOMPARE(call(QStringLiteral("countThemesFilled")).result, QStringLiteral("2"));
        QCOMPARE(call(QStringLiteral("countThemesError")).result, QStringLiteral("0"));
        {
            Mode m(8);
            // Mode 8 ignores the topics: node 2 joins node 1 for status 3, and node 3 with status
            // 4 now counts as the error. Hidden and second-level nodes stay out.
            QCOMPARE(countThemes(3), 2);
            QCOMPARE(call(QStringLiteral("countThemesError")).result, QStringLiteral("1"));
        }
        kxNaviTree_::setTree(before);
        QCOMPARE(countThemes(3), before ? countThemes(3) : 0);
    }

    void vaStData_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("exists");
        // The argument is compared as text and not as a number: "01" means the tax year 2018, "1"
        // the year before, and an empty argument again the tax year.
        QTest::newRow("01 is the tax year") << 2018 << "01" << "1";
        QTest::newRow("1 is the previous year") << 2018 << "1" << "0";
        QTest::newRow("previous year data") << 2017 << "1" << "1";
        QTest::newRow("previous year data, tax year asked") << 2017 << "" << "0";
    }
    void vaStData()
    {
        QFETCH(int, year);
        QFETCH(QString, args);
        QFETCH(QString, exists);
        fall(0);
        kltVaStDaten d;
        d.id = QStringLiteral("beleg-1");
        d.art = QStringLiteral("Lohnsteuerbescheinigung");
        d.jahr = year;
        QVERIFY(Prt_(0).store(d));
        QCOMPARE(call(QStringLiteral("existsVaStData"), args).result, exists);
        // Just one document is stored, so the count equals the yes/no answer and one column serves
        // both.
        QCOMPARE(call(QStringLiteral("countVaStBelege"), args).result, exists);
        QCOMPARE(call(QStringLiteral("countAssumedVaStBelege"), args).result, QStringLiteral("0"));
        kx_deleteAllSteuerPtr();
        // The same question after the case is gone: rows that answered 1 must fall back to 0.
        QCOMPARE(call(QStringLiteral("existsVaStData"), args).result, QStringLiteral("0"));
    }

    // Without the logbook's parser the three number keys answer a numeric 0, so form arithmetic
    // still works. Any other key, including a known one in lower case, is written as empty with
    // type 0, not left untouched.
    void fabuKeysWithoutLogbook_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("type");
        QTest::newRow("ANZAHL") << "ANZAHL" << "0" << 1;
        QTest::newRow("FAHRER") << "FAHRER" << "0" << 1;
        QTest::newRow("FAHRTEN") << "FAHRTEN" << "0" << 1;
        QTest::newRow("other key") << "KENNZEICHEN" << "" << 0;
        QTest::newRow("lower case") << "anzahl" << "" << 0;
    }
    void fabuKeysWithoutLogbook()
    {
        QFETCH(QString, key);
        QFETCH(QString, result);
        QFETCH(int, type);
        const auto saved = assiHooks().fabuParser;
        assiHooks().fabuParser = nullptr;
        const Call c = call(QStringLiteral("getFabu"), key);
        // Put back before the comparisons, since a failing QCOMPARE returns at once and would
        // leave the hook null for later tests.
        assiHooks().fabuParser = saved;
        QCOMPARE(c.result, result);
        QCOMPARE(c.type, type);
    }

    void bankingOutsideItsModes()
    {
        fall(0);
        // A reference to the shared hooks, so the assignment below reaches the parser functions;
        // the next line takes a copy to keep the original state.
        AssiBankingHooks& bank = assiBankingHooks();
        const AssiBankingHooks saved = bank;
        bank.countActiveAccounts = []() { return 2; };
        {
            Mode m(1);
            // Two accounts give "1": the answer is a flag and not the count. In mode 2 the same
            // two accounts give 0, so the mode is what refuses.
            QCOMPARE(call(QStringLiteral("isZelvantoEingerichtet")).result, QStringLiteral("1"));
        }
        {
            Mode m(2);
            QCOMPARE(call(QStringLiteral("isZelvantoEingerichtet")).result, QStringLiteral("0"));
            QCOMPARE(call(QStringLiteral("isDokaloAktiv")).result, QStringLiteral("0"));
        }
        bank = saved;
        // Without a registered plug-in there are no accounts.
        QCOMPARE(call(QStringLiteral("countImportAccounts")).result, QStringLiteral("0"));
        QCOMPARE(call(QStringLiteral("countZelvantoAccounts")).result, QStringLiteral("0"));
        QCOMPARE(call(QStringLiteral("getMandNr")).result, QStringLiteral("0"));
    }
};

QUON_TEST(AssiFuncNaviTest)
#include "tst_assfuncnavi.moc"
