// The theme filter's entries: the topic list by order mode, the shown state
// from the case, the main filter of a list, storing it with its protocol
// entry, and the count of hidden topics.
#include "filterfixture.h"

#include <mainapp/filter/themefilterentry.h>
#include <tests/support/testmain.h>

namespace {

// Reduces the entries to their group numbers in list order, so one comparison checks both grouping
// and sequence.
QList<int> groups(const QList<ThemeFilterEntry>& entries)
{
    QList<int> out;
    for (const ThemeFilterEntry& e : entries)
        out << e.group();
    return out;
}

// Counts the entries that have both action 903 and number 2019, so an entry with the right action
// but another number does not satisfy the tests.
int protocolCount()
{
    int n = 0;
    for (const auto& e : GetSteuerPtr(ProjektIndex::activeIndex())->protokoll().entries())
        if (e.aktion == 903 && e.nummer == 2019)
            ++n;
    return n;
}

} // namespace

class TestThemeFilterEntry : public QObject
{
    Q_OBJECT
private slots:
    void topicListByOrderMode_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QList<int>>("groups");
        QList<int> ql;
        // The first 14 entries are the income topics, all in group 7 and the same in both modes;
        // the modes differ in the ten entries after them.
        for (int i = 0; i < 14; ++i)
            ql << 7;
        QList<int> other = ql;
        ql << 1 << 2 << 2 << 2 << 2 << 2 << 2 << 2 << 6 << 6;
        // Positions 14 to 23 in the "vk" order: one entry of group 1, four of 4, one of 5, two of
        // 3 and two of 6.
        other << 1 << 4 << 4 << 4 << 4 << 5 << 3 << 3 << 6 << 6;
        QTest::newRow("ql") << "ql" << ql;
        QTest::newRow("vk") << "vk" << other;
    }
    void topicListByOrderMode()
    {
        QFETCH(QString, mode);
        QFETCH(QList<int>, groups);
        FilterFixture f;
        const QList<ThemeFilterEntry> entries = createThemeFilterEntries(ProjektIndex::activeIndex(), mode);
        QCOMPARE(entries.size(), 24);
        // The fetched column hides the helper of the same name, so the function is reached through
        // the global scope.
        QCOMPARE(::groups(entries), groups);
        if (mode == QLatin1String("vk")) {
            // "AB0007" and "AB0025" follow "AB0023".
            QCOMPARE(entries.at(19).code(), QStringLiteral("AB0023"));
            QCOMPARE(entries.at(20).code(), QStringLiteral("AB0007"));
            QCOMPARE(entries.at(21).code(), QStringLiteral("AB0025"));
        }
        // "VV" is checked outside the mode branch because the income topics keep their places in
        // both orders.
        QCOMPARE(entries.at(2).code(), QStringLiteral("VV"));
        QCOMPARE(entries.at(2).title(), QStringLiteral("Vermietung und Verpachtung"));
    }

    void topicsWithoutPageAreLeftOut()
    {
        // The form set's own navigation has no page for agriculture and forestry.
        FilterFixture f(false);
        // Collects the codes to test membership, since leaving out topics shifts the positions the
        // other tests rely on.
        QStringList codes;
        for (const ThemeFilterEntry& e : createThemeFilterEntries(ProjektIndex::activeIndex(), QStringLiteral("vk")))
            codes << e.code();
        QVERIFY(codes.contains(QStringLiteral("EA")));
        QVERIFY(codes.contains(QStringLiteral("KV")));
        QVERIFY(codes.contains(QStringLiteral("VV")));
        QVERIFY(!codes.contains(QStringLiteral("LF")));
    }

    // Switching off all 24 topics still leaves bits 25 to 31 set, because the mask built from the
    // entries includes them.
    void allOffStoresOnlyTheFixedBits()
    {
        FilterFixture f;
        QList<ThemeFilterEntry> entries = createThemeFilterEntries(ProjektIndex::activeIndex(), QStringLiteral("vk"));
        for (ThemeFilterEntry& e : entries)
            e.setShown(false);
        QVERIFY(applyThemeFilterEntries(ProjektIndex::activeIndex(), entries));
        QCOMPARE(themeFilterStoredMainFilter(ProjektIndex::activeIndex()), 0xFE000000u);
        QCOMPARE(protocolCount(), 1);
        // The protocol text is the mask as an unsigned decimal number: 0xFE000000 is 4294967296 -
        // 33554432 = 4261412864.
        QCOMPARE(GetSteuerPtr(ProjektIndex::activeIndex())->protokoll().last(903)->text, QStringLiteral("4261412864"));
        QCOMPARE(countHiddenThemeFilterEntries(ProjektIndex::activeIndex()), 24);
    }

    // Input overrides both the stored mask and setShown(false), so a topic with data cannot
    // disappear from the case.
    void filledTopicStaysSet()
    {
        FilterFixture f;
        f.fill(QStringLiteral("Kap_[M]\\Kap0001_"), QStringLiteral("Kapitalertraege"), DatenTyp(EuroType(100)));
        // The stored mask lacks KV's bit 0x8. The entry must nevertheless come out as shown, which
        // can then be due to the input alone.
        themeFilterStoreMainFilter(ProjektIndex::activeIndex(), 0xFE000000u);
        QList<ThemeFilterEntry> entries = createThemeFilterEntries(ProjektIndex::activeIndex(), QStringLiteral("vk"));
        // A copy taken before the loop below, so it keeps the state in which the entry was
        // created.
        const ThemeFilterEntry kv = entries.at(1);
        QCOMPARE(kv.code(), QStringLiteral("KV"));
        QVERIFY(kv.isFilled());
        QVERIFY(kv.isShown());
        QVERIFY(kv.dbPaths().contains(QStringLiteral("Kap_[M]\\Kap0001_")));
        for (ThemeFilterEntry& e : entries)
            e.setShown(false);
        // setShown(false) has no effect on the filled entry: the mask is 0xFE000000 plus 0x8.
        QCOMPARE(themeFilterMainFilter(entries), 0xFE000008u);
        // The count works from the case, not from the edited list, which was never applied: 24
        // topics less the filled one gives 23.
        QCOMPARE(countHiddenThemeFilterEntries(ProjektIndex::activeIndex()), 23);
    }

    void equalMaskWritesNoProtocol()
    {
        FilterFixture f;
        QList<ThemeFilterEntry> entries = createThemeFilterEntries(ProjektIndex::activeIndex(), QStringLiteral("vk"));
        // Leaves EA as the one shown topic, which yields 0xFE000001, the same mask that is stored
        // next.
        for (ThemeFilterEntry& e : entries)
            e.setShown(e.code() == QLatin1String("EA"));
        themeFilterStoreMainFilter(ProjektIndex::activeIndex(), 0xFE000001u);
        // Applying compares with the stored mask and skips the protocol when they are equal;
        // logging writes its entry without regard to that.
        applyThemeFilterEntries(ProjektIndex::activeIndex(), entries);
        QCOMPARE(protocolCount(), 0);
        logThemeFilterEntries(ProjektIndex::activeIndex(), entries);
        QCOMPARE(protocolCount(), 1);
        QCOMPARE(GetSteuerPtr(ProjektIndex::activeIndex())->protokoll().last(903)->text, QStringLiteral("4261412865"));
    }

    void everyTopicBitSetHidesNothing()
    {
        FilterFixture f;
        // Bit 17 is cleared although nothing is hidden: it belongs to no topic, so the count must
        // ignore it.
        themeFilterStoreMainFilter(ProjektIndex::activeIndex(), 0xFFFFFFFFu & ~0x00020000u);
        QCOMPARE(countHiddenThemeFilterEntries(ProjektIndex::activeIndex()), 0);
    }

    void withoutCaseNothingIsHidden()
    {
        FilterFixture f;
        // Removes the case while the fixture still exists. The count must then return 0 and not
        // treat 24 absent bits as hidden topics.
        kx_deleteAllSteuerPtr();
        QCOMPARE(countHiddenThemeFilterEntries(ProjektIndex::activeIndex()), 0);
    }

    void navigationFollowsTheFilter()
    {
        FilterFixture f(false);
        // Looks up the node's id by its path; 0 serves as "not found" and fails the check after
        // the loop.
        int kapNode = 0;
        for (const kxNaviNode& n : f.tree.nodes())
            if (n.path == QLatin1String("KAP[M]"))
                kapNode = n.id;
        QVERIFY(kapNode);
        QVERIFY(themeFilterShowsNode(ProjektIndex::activeIndex(), kapNode));
        // The topics a case was started with do not narrow the navigation.
        themeFilterStoreMainFilter(ProjektIndex::activeIndex(), 0x2001u);
        // Neither 0x2001 nor 0xFE000001 contains 0x8, yet the first leaves the node visible. What
        // differs is the group of high bits, which marks a filter that has to be followed.
        QVERIFY(themeFilterShowsNode(ProjektIndex::activeIndex(), kapNode));
        themeFilterStoreMainFilter(ProjektIndex::activeIndex(), 0xFE000001u);
        QVERIFY(!themeFilterShowsNode(ProjektIndex::activeIndex(), kapNode));
        // Input widens the filter again.
        f.fill(QStringLiteral("Kap_[M]\\Kap0001_"), QStringLiteral("Kapitalertraege"), DatenTyp(EuroType(1)));
        // Brings the stored filter into line with the new input; the node is asked for again after
        // this call.
        ensureThemeFilter(ProjektIndex::activeIndex());
        QVERIFY(themeFilterShowsNode(ProjektIndex::activeIndex(), kapNode));
    }

    void groupTitles()
    {
        QCOMPARE(themeFilterGroupTitle(1, true), QStringLiteral("persönliche Angaben"));
        QCOMPARE(themeFilterGroupTitle(5, false), QStringLiteral("Außergewöhnliche Belastungen"));
        QCOMPARE(themeFilterGroupTitle(7, true), QStringLiteral("Einkünfte"));
        // The topic lists use groups 1 to 7, so 8 is the first number past them and has an empty
        // title.
        QVERIFY(themeFilterGroupTitle(8, false).isEmpty());
    }
};

QUON_TEST(TestThemeFilterEntry)
#include "tst_themefilterentry.moc"
