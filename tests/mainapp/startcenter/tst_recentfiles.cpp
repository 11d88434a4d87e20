/*
 * Checks the lists behind recently used files, from the stored options up to what the open dialog
 * offers. Each test starts with a QuonFixture, fills an option group or a kltDateiXml store and
 * reads the result back through the same classes or through OpenDialogLists. The stores come from
 * instance functions, one for this year and one for last year, so a test works on shared objects
 * and not on its own. The last test also depends on the set of available modes, which it sets
 * before each group of queries.
 */
#include <mainapp/opendialog/opendialogpages.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/optiongroup.h>
#include <platform/core/optionsglobal.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

namespace {
// With a cloudId of 0 the entry stays a local file; a positive one sets id and account name
// together.
kltDateiXmlEntry entry(const QString& path, quint32 mode, int cloudId = 0)
{
    kltDateiXmlEntry e(path, mode);
    if (cloudId > 0) {
        e.setCloudFileId(cloudId);
        e.setCloudAccountName(QStringLiteral("konto"));
    }
    return e;
}
} // namespace

class TestRecentFiles : public QObject
{
    Q_OBJECT
private slots:
    void optionGroupSurvivesReload()
    {
        QuonFixture fixture;
        kxOptionGroup group(QStringLiteral("LastDueDirectoriesList"));
        group.insertArrayItem(1);
        group.setOptionData(QStringLiteral("LastDueDirectoriesListDir"), 1, QStringLiteral("/a"));
        // Positions count from 1. Inserting at 1 again moves /a to position 2, and the following
        // calls fill the new, empty position 1 with /b.
        group.insertArrayItem(1);  // the newest goes in front
        group.setOptionData(QStringLiteral("LastDueDirectoriesListDir"), 1, QStringLiteral("/b"));
        group.setOptionData(QStringLiteral("LastDueDirectoriesListModi"), 1, 2);
        // The group has two items, so writing to position 3 is refused and does not lengthen it.
        QVERIFY(!group.setOptionData(QStringLiteral("x"), 3, 1));
        // The write has to precede the reload; the second group then shows what was stored, not
        // what the first one held in memory.
        QVERIFY(group.write());
        kxOptionsGlobal::reload();

        kxOptionGroup back(QStringLiteral("LastDueDirectoriesList"));
        QCOMPARE(back.arraySize(), 2);
        QCOMPARE(back.getOptionData(QStringLiteral("LastDueDirectoriesListDir"), 1).toQString(), QStringLiteral("/b"));
        QCOMPARE(back.getOptionData(QStringLiteral("LastDueDirectoriesListModi"), 1).toInt(), 2);
        QCOMPARE(back.getOptionData(QStringLiteral("LastDueDirectoriesListDir"), 2).toQString(), QStringLiteral("/a"));
        QVERIFY(back.getOptionData(QStringLiteral("LastDueDirectoriesListDir"), 3).isNull());
        // Five items are asked for where two exist: the removal stops at the end and leaves an
        // empty list.
        back.removeArrayItem(1, 5);
        QCOMPARE(back.arraySize(), 0);
    }

    void storeKeepsPinsAndDeletes()
    {
        QuonFixture fixture;
        kltDateiXml* store = kltDateiXml::instance();
        QCOMPARE(store->lastError(), 0);
        QVERIFY(store->touchFile(QStringLiteral("/f/a.quon"), 1));
        QVERIFY(store->touchFile(QStringLiteral("/f/b.quon"), 2));
        kltDateiXmlEntry a = store->getEntryByFilepathHash(kltDateiXmlEntry::hashOf(QStringLiteral("/f/a.quon")));
        QVERIFY(a.isValid());
        a.setPinned(true);
        // Adding an entry whose path is already known replaces it, so the count below stays 2.
        QVERIFY(store->addEntry(a));

        QList<kltDateiXmlEntry> all = store->getEntries(0);
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).getFilePath(), QStringLiteral("/f/a.quon"));  // pinned first
        // Mode 0 returned both entries; mode 2 returns just b.quon.
        QCOMPARE(store->getEntries(2).size(), 1);
        // Keys arrive in capitals from some senders.
        QVERIFY(store->getEntryByFilepathHash(a.getFilePathHash().toUpper()).isValid());

        QVERIFY(store->deleteEntry(a.getFilePathHash()));
        QCOMPARE(store->getEntries(0).size(), 1);
        // Deleting the same key again reports false, as the entry is already gone.
        QVERIFY(!store->deleteEntry(a.getFilePathHash()));
    }

    void unreadableStoreIsNotOverwritten()
    {
        QuonFixture fixture;
        // The broken text is stored before the store is asked for. The store then reports error 1,
        // lists nothing and refuses new files, and the text remains as it was.
        kxOptionsGlobal::updateOptionData(QStringLiteral("{kaputt"), QStringLiteral("LastFilesList"));
        kltDateiXml* store = kltDateiXml::instance();
        QCOMPARE(store->lastError(), 1);
        QVERIFY(store->getEntries(0).isEmpty());
        QVERIFY(!store->touchFile(QStringLiteral("/f/a.quon"), 1));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("LastFilesList")).toQString(), QStringLiteral("{kaputt"));
    }

    void recentListIsCutTo20AndCallersGetLocalFilesOnly()
    {
        QuonFixture fixture;
        kltDateiXml* store = kltDateiXml::instance();
        // The numbers 0, 5, 10, 15 and 20 become cloud files with ids 100 to 120, which leaves
        // exactly 20 local ones. The local list can reach 20 only if cloud files are dropped
        // before the cut: cutting to the newest 20 first would leave 16.
        for (int i = 0; i < 25; ++i)
            store->addEntry(entry(QStringLiteral("/f/%1.quon").arg(i), 1, i % 5 == 0 ? 100 + i : 0));
        QCOMPARE(OpenDialogLists::recentList(0, 1).size(), 20);
        const QList<kltDateiXmlEntry> local = OpenDialogLists::recentList(1, 1);
        QCOMPARE(local.size(), 20);
        for (const auto& e : local)
            QCOMPARE(e.getCloudFileId(), 0);
    }

    void previousYearListTakesRelatedModes()
    {
        QuonFixture fixture;
        kltDateiXml::instanceLastYear()->addEntry(entry(QStringLiteral("/v/prognose.quon"), 0x10000));
        kltDateiXml::instance()->addEntry(entry(QStringLiteral("/d/est.quon"), 1));
        kltDateiXml::instance()->addEntry(entry(QStringLiteral("/d/lst.quon"), 2));
        // This file's mode 0x80 is not among the related ones, so it must be absent from the list
        // below.
        kltDateiXml::instance()->addEntry(entry(QStringLiteral("/d/ust.quon"), 0x80));
        // Mode 0x10000 lists this year's files of modes 1 and 2 even when
        // those modes are not available.
        KLT::Project::setAvailibleModi(0x10000);
        QStringList paths;
        for (const auto& e : OpenDialogLists::previousYearList(2, 0x10000))
            paths << e.getFilePath();
        // Sorted because the test is about which files are listed, not their order.
        paths.sort();
        QCOMPARE(paths, QStringList({QStringLiteral("/d/est.quon"), QStringLiteral("/d/lst.quon"),
                                     QStringLiteral("/v/prognose.quon")}));
        // Mode 1 takes last year's prognosis only while 0x10000 is available.
        QCOMPARE(OpenDialogLists::previousYearList(2, 1).size(), 1);
        // The stores are unchanged from the query before; the available modes alone take the count
        // from 1 to 0.
        KLT::Project::setAvailibleModi(1);
        QCOMPARE(OpenDialogLists::previousYearList(2, 1).size(), 0);
    }
};

QUON_TEST(TestRecentFiles)
#include "tst_recentfiles.moc"
