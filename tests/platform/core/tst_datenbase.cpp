/*
 * Checks the tree of records that holds a case: finding and creating records and variables by
 * path, save marks, dropping empty records, copying, and data classes made by their registered
 * name. Many tests take a fresh tree from sampleCase, whose save mark is cleared, and compare the
 * number of records or the mark before and after a call, so that an unwanted change shows. The
 * class registry and the list of records made on demand belong to the whole program and not to one
 * tree, so a test of that list must empty it first.
 */
#include <platform/core/datenbaseregistry.h>
#include <tests/support/testmain.h>

#include <memory>

namespace {

// A data class as the wizards declare one: registered by name, variables
// declared in the constructor.
class TstWizzardData : public DatenBase
{
public:
    TstWizzardData() : DatenBase(QStringLiteral("TstWizzardData"))
    {
        // The starting value 1 differs from the 2 that Rechnung sets, so a test can see whether
        // the computation has run.
        addVar(QStringLiteral("due_Umfang"), DatenTyp(1));
        addVar(QStringLiteral("due_fallpath"), DatenTyp(QString()));
        ++s_constructed;
    }
    void Rechnung() override { getVar(QStringLiteral("due_Umfang"))->setValue(DatenTyp(2)); }
    // Any value but 0 stands for previous-year data and writes "Vorjahr"; 0 writes "aktuell".
    // Whatever the variable held before is overwritten.
    void updateAfterLoading(int vorjahresdaten) override
    {
        getVar(QStringLiteral("due_fallpath"))->setValue(DatenTyp(vorjahresdaten ? "Vorjahr" : "aktuell"));
    }
    static int s_constructed;
};
int TstWizzardData::s_constructed = 0;

// Registers the class while the program's static objects are built, before a test runs. The three
// functions make an object on the heap, construct one in given memory and tell its size; the name
// must be the one by which the tests ask the registry.
const kxAddDatenBaseBuildList tstWizzardDataReg("TstWizzardData", &kxDatenBaseBuild<TstWizzardData>::create,
                                                &kxDatenBaseBuild<TstWizzardData>::construct,
                                                &kxDatenBaseBuild<TstWizzardData>::size);

// Counts records in a tree, to prove that a lookup created nothing.
int countRecords(const Varlist* node)
{
    // The node counts itself, so a lone root gives 1. Variables are not counted.
    int n = 1;
    for (const Varlist* c : node->getChildlist())
        n += countRecords(c);
    return n;
}

// Builds the tree the tests start from, with one branch for each way to qualify a record: plain,
// index, index with variant, and instance number. Missing parents are made along with the last
// record, so there are 13 records with the root. Tests rely on the order of the branches, on their
// content and on the cleared save mark.
std::unique_ptr<DatenBase> sampleCase()
{
    auto root = std::make_unique<DatenBase>(QStringLiteral("Steuer"));
    DatenBase* sts = root->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true);
    sts->addVar(QStringLiteral("sts3_Marker"), DatenTyp(0));
    root->GetDB(QStringLiteral("Gef_[M]\\Gef0050_[2]"), true);
    root->GetDB(QStringLiteral("Losst_[M]\\Bds003_[1](1)"), true);
    root->GetDB(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{3}"), true)->addVar(QStringLiteral("ki1_Vorname"));
    // Here the last segment is the variable and the rest its record. The indexed variable two
    // lines below gets its record path as a separate argument and lies directly in Aa_[M].
    Variable* v = root->getVar(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), QString(), true);
    v->setValue(DatenTyp(QStringLiteral("Erika")));
    root->getVar(QStringLiteral("aa_Abgabe_ETin[1]"), QStringLiteral("Aa_[M]"), true)->setValue(DatenTyp(7));
    // The values set above have marked the tree as changed; a test must start from an unmarked
    // one.
    root->ClearSichernNoetig();
    return root;
}

} // namespace

class TestDatenBase : public QObject
{
    Q_OBJECT
private slots:
    // The qualifiers must match exactly: "Bds003_[1]" does not find the record "Bds003_[1](1)".
    // The exception is index 0, which means no index and is also left out of the canonical path.
    void resolve_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("nested") << "Ad_[M]\\Sts0000_\\Sts0003_" << true << "Ad_[M]\\Sts0000_\\Sts0003_";
        QTest::newRow("index") << "Gef_[M]\\Gef0050_[2]" << true << "Gef_[M]\\Gef0050_[2]";
        QTest::newRow("index and variant") << "Losst_[M]\\Bds003_[1](1)" << true << "Losst_[M]\\Bds003_[1](1)";
        QTest::newRow("instance number") << "Ki_[M]\\Ki0000_\\Ki0001_{3}" << true << "Ki_[M]\\Ki0000_\\Ki0001_{3}";
        QTest::newRow("index zero is no index") << "Ad_[M]\\Sts0000_[0]" << true << "Ad_[M]\\Sts0000_";
        QTest::newRow("missing record") << "Ad_[M]\\Sts0000_\\Sts0004_" << false << "";
        QTest::newRow("other person") << "Ad_[F]\\Sts0000_" << false << "";
        QTest::newRow("missing index") << "Gef_[M]\\Gef0050_[1]" << false << "";
        QTest::newRow("other variant") << "Losst_[M]\\Bds003_[1]" << false << "";
        QTest::newRow("other instance") << "Ki_[M]\\Ki0000_\\Ki0001_{4}" << false << "";
    }
    void resolve()
    {
        QFETCH(QString, path);
        QFETCH(bool, found);
        auto root = sampleCase();
        const int before = countRecords(root.get());
        // The second argument forbids creating. A lookup that finds nothing must therefore leave
        // both the number of records and the save mark as they were.
        DatenBase* db = root->GetDB(path, false, true, false, false);
        QCOMPARE(db != nullptr, found);
        if (found)
            QTEST(db->GetPath(0), "canonical");
        QCOMPARE(countRecords(root.get()), before);
        QVERIFY(!root->SichernNoetig());
    }

    void malformedPathCreatesNothing_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("empty segment") << "Ad_[M]\\\\Sts0000_";
        QTest::newRow("leading backslash") << "\\Ad_[M]";
        QTest::newRow("trailing backslash") << "Ad_[M]\\";
        QTest::newRow("open bracket") << "Ad_[M\\Sts0000_";
        QTest::newRow("unknown person") << "Ad_[X]";
        QTest::newRow("negative index") << "Gef0050_[-1]";
        QTest::newRow("text index") << "Gef0050_[a]";
        QTest::newRow("two indexes") << "Gef0050_[1][2]";
        QTest::newRow("qualifiers out of order") << "Bds003_(1)[1]";
        QTest::newRow("space") << "Ad_ [M]";
        QTest::newRow("digit first") << "1Ad_";
        QTest::newRow("parent step") << "..\\Ad_[M]";
        QTest::newRow("slash") << "Ad_[M]/Sts0000_";
        // The number is larger than a 32-bit int can hold (2147483647); it must be refused, not
        // wrapped to some other index.
        QTest::newRow("huge index") << "Gef0050_[99999999999]";
    }
    // Asks for creation and for the save mark as well, so unchanged counts and marks prove that a
    // malformed path is refused before anything is made or marked.
    void malformedPathCreatesNothing()
    {
        QFETCH(QString, path);
        auto root = sampleCase();
        const int before = countRecords(root.get());
        QVERIFY(!root->GetDB(path, true, true, true, false));
        // The name "x" is well formed, so the refusal comes from the path.
        QVERIFY(!root->getVar(QStringLiteral("x"), path, true));
        QCOMPARE(countRecords(root.get()), before);
        QVERIFY(!root->SichernNoetig());
    }

    void createOnDemand()
    {
        auto root = sampleCase();
        // Ad_[M] and Sts0000_ exist already; only the last record is new.
        DatenBase* made = root->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0009_[3]"), true);
        QVERIFY(made);
        // The argument of GetPath chooses the form: 0 starts below the root, 1 puts the root's
        // name in front, and 2 leaves out the last record's index.
        QCOMPARE(made->GetPath(0), QStringLiteral("Ad_[M]\\Sts0000_\\Sts0009_[3]"));
        QCOMPARE(made->GetPath(2), QStringLiteral("Ad_[M]\\Sts0000_\\Sts0009_"));
        QCOMPARE(made->GetPath(1), QStringLiteral("Steuer\\Ad_[M]\\Sts0000_\\Sts0009_[3]"));
        QCOMPARE(made->getClassName(), QStringLiteral("Sts0009_"));
        QCOMPARE(made->GetRootPtr(), root.get());
        // found again, not made twice
        QCOMPARE(root->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0009_[3]")), made);
        // an empty record made on demand is not a change, unless asked
        QVERIFY(!root->SichernNoetig());
        // The fourth argument asks for the save mark, which an empty new record does not set by
        // itself.
        root->GetDB(QStringLiteral("Neu_[B]"), true, true, true);
        QVERIFY(root->SichernNoetig());
        // lookups from a record below, and from the root
        DatenBase* ad = root->GetDB(QStringLiteral("Ad_[M]"));
        // A path is resolved from the record on which GetDB is called, so it leaves out that
        // record's own segment.
        QCOMPARE(ad->GetDB(QStringLiteral("Sts0000_\\Sts0003_")), root->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_")));
        // With the fifth argument true the search starts at the root, however deep the record it
        // is called on. An empty path, as in the next line, gives the record itself.
        QCOMPARE(made->GetDB(QStringLiteral("Ad_[M]"), false, true, false, true), ad);
        QCOMPARE(ad->GetDB(QString()), ad);
        QCOMPARE(ad->GetBesitzer(), BESITZER_STPFL);
        QCOMPARE(root->GetDB(QStringLiteral("Losst_[M]\\Bds003_[1](1)"))->GetVariante(), 1);
    }

    // The second argument receives the deepest record found on the way. For
    // "Ad_[M]\Sts0000_\Fehlt_\Tiefer_" that is Sts0000_; if the first segment is already missing,
    // it is the record where the search began.
    void lastFoundOnTheWay()
    {
        auto root = sampleCase();
        DatenBase* last = nullptr;
        QVERIFY(!root->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Fehlt_\\Tiefer_"), &last, false, true, false, false));
        QCOMPARE(last, root->GetDB(QStringLiteral("Ad_[M]\\Sts0000_")));
        QVERIFY(!root->GetDB(QStringLiteral("Fehlt_"), &last, false, true, false, false));
        QCOMPARE(last, root.get());
        QVERIFY(!root->GetDB(QStringLiteral("Ad_[?]"), &last, false, true, false, false));
        // A malformed path resets the pointer to null. It still held the root from the call
        // before, so the reset is visible.
        QCOMPARE(last, static_cast<DatenBase*>(nullptr));
    }

    // Lookups that create records must not leave empty ones behind.
    void emptyRecordsMadeOnDemandAreDropped()
    {
        // Earlier tests may have left records in the program-wide list; they must not count among
        // those dropped below.
        DatenBase::clearEmptyCachedDBs();
        auto root = sampleCase();
        DatenBase::clearEmptyCachedDBs();   // forget the sample's own records
        const int before = countRecords(root.get());
        // The answer is false while no record made on demand is waiting in the list and true once
        // there is one.
        QVERIFY(!DatenBase::switchCacheMap());

        // Makes three empty records in a chain. The next line makes two more, but the lower one
        // gets a variable with a value.
        root->GetDB(QStringLiteral("Leer_[M]\\Leer0001_\\Leer0002_"), true);
        root->getVar(QStringLiteral("Voll_[M]\\Voll0001_\\v1_Wert"), QString(), true)->setValue(DatenTyp(5));
        QVERIFY(DatenBase::switchCacheMap());
        // Clears the mark set by the value 5, so that the last check on it concerns the dropping
        // alone.
        root->ClearSichernNoetig();

        // The whole Leer_ chain goes, 3 records. Voll_[M] has no variable of its own but stays,
        // since the record below it holds one.
        QCOMPARE(DatenBase::clearEmptyCachedDBs(), 3);
        QVERIFY(!DatenBase::switchCacheMap());
        QVERIFY(!root->GetDB(QStringLiteral("Leer_[M]")));
        QCOMPARE(root->getVar(QStringLiteral("Voll_[M]\\Voll0001_\\v1_Wert"))->toInt(), 5);
        // Of the five records made since the count, the two of the Voll_ branch remain.
        QCOMPARE(countRecords(root.get()), before + 2);
        // dropping them is no change of the case
        QVERIFY(!root->SichernNoetig());

        // a record made with a save mark is kept, though empty
        root->GetDB(QStringLiteral("Gemerkt_[M]"), true, true, true);
        // Asking for the save mark keeps the record out of the clearing, so there is nothing to
        // drop.
        QCOMPARE(DatenBase::clearEmptyCachedDBs(), 0);
        QVERIFY(root->GetDB(QStringLiteral("Gemerkt_[M]")));
    }

    void variables()
    {
        auto root = sampleCase();
        Variable* name = root->getVar(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"));
        QVERIFY(name);
        QCOMPARE(name->toQString(0, QString()), QStringLiteral("Erika"));
        QCOMPARE(name->getName(), QStringLiteral("aa1_Vorname"));
        // name and path given apart find the same variable
        QCOMPARE(root->getVar(QStringLiteral("aa1_Vorname"), QStringLiteral("Aa_[M]\\Aa0001_")), name);
        Variable* indexed = root->getVar(QStringLiteral("Aa_[M]\\aa_Abgabe_ETin[1]"));
        QVERIFY(indexed);
        // The index is kept apart from the name: getIndex gives 1, and getFullName puts both
        // together again.
        QCOMPARE(indexed->getIndex(), 1);
        QCOMPARE(indexed->getFullName(), QStringLiteral("aa_Abgabe_ETin[1]"));
        QCOMPARE(indexed->toInt(), 7);
        // The variable exists with index 1 only; neither another index nor an unknown or malformed
        // name may find or create one.
        QVERIFY(!root->getVar(QStringLiteral("Aa_[M]\\aa_Abgabe_ETin[0]")));
        QVERIFY(!root->getVar(QStringLiteral("Aa_[M]\\aa1_Unbekannt")));
        QVERIFY(!root->getVar(QStringLiteral("Aa_[M]\\aa1_Vorname[x]")));
        // a variable with a person part in its name
        Variable* stnr = root->getVar(QStringLiteral("ad31_Steuernummer.Frau"), QStringLiteral("Ad_[M]\\Ad0031_"), true);
        QVERIFY(stnr);
        // The dot is part of the variable's name and does not separate a record from it.
        QCOMPARE(stnr->getName(), QStringLiteral("ad31_Steuernummer.Frau"));
        // variables keep their declaration order
        DatenBase* aa = root->GetDB(QStringLiteral("Aa_[M]"));
        // "b" goes in before "a", so a container sorted by name would fail the check of the order.
        aa->addVar(QStringLiteral("b"));
        aa->addVar(QStringLiteral("a"));
        QStringList order;
        for (const Variable* v : aa->variables())
            order << v->getFullName();
        QCOMPARE(order, (QStringList{QStringLiteral("aa_Abgabe_ETin[1]"), QStringLiteral("b"), QStringLiteral("a")}));
        // children keep the order in which they were made
        QStringList children;
        for (const DatenBase* c : root->GetChildlist())
            children << c->key().toString();
        // This is the order in which sampleCase first names each branch.
        QCOMPARE(children, (QStringList{QStringLiteral("Ad_[M]"), QStringLiteral("Gef_[M]"), QStringLiteral("Losst_[M]"),
                                        QStringLiteral("Ki_[M]"), QStringLiteral("Aa_[M]")}));
    }

    // A change marks the record and its parents up to the root, but not the branches beside it:
    // the marker in Sts0003_ marks Ad_[M] and the root and leaves Gef_[M] alone.
    void saveNeededPropagates()
    {
        auto root = sampleCase();
        DatenBase* sts = root->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"));
        DatenBase* ad = root->GetDB(QStringLiteral("Ad_[M]"));
        DatenBase* other = root->GetDB(QStringLiteral("Gef_[M]"));
        Variable* marker = sts->getVar(QStringLiteral("sts3_Marker"));

        // setValue tells whether the value changed. Setting the same value again returns false and
        // marks nothing.
        QVERIFY(!marker->setValue(DatenTyp(0)));   // same value: no change
        QVERIFY(!root->SichernNoetig());

        QVERIFY(marker->setValue(DatenTyp(1)));
        QVERIFY(sts->SichernNoetig());
        QVERIFY(ad->SichernNoetig());
        QVERIFY(root->SichernNoetig());
        QVERIFY(!other->SichernNoetig());

        // Clearing at the root takes the mark from the records below as well.
        root->ClearSichernNoetig();
        QVERIFY(!sts->SichernNoetig());
        QVERIFY(!root->SichernNoetig());

        // removing a record is a change of its parent
        DatenBase* gef = root->GetDB(QStringLiteral("Gef_[M]\\Gef0050_[2]"));
        // release takes the pointer by reference and sets it to null, so the caller is not left
        // with the address of a freed record.
        QVERIFY(DatenBase::release(gef));
        QVERIFY(!gef);
        QVERIFY(!root->GetDB(QStringLiteral("Gef_[M]\\Gef0050_[2]")));
        QVERIFY(other->SichernNoetig());
        QVERIFY(root->SichernNoetig());

        // a root is not freed by release
        DatenBase* rootPtr = root.get();
        // The root belongs to the unique_ptr; if release freed it, it would be deleted twice. The
        // refusal leaves the pointer as it was.
        QVERIFY(!DatenBase::release(rootPtr));
        QCOMPARE(rootPtr, root.get());
    }

    void deepCopy()
    {
        auto root = sampleCase();
        std::unique_ptr<DatenBase> copy = root->clone();
        QCOMPARE(countRecords(copy.get()), countRecords(root.get()));
        Variable* copied = copy->getVar(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"));
        QVERIFY(copied);
        // The two variables must be different objects; equal text alone would not show that the
        // copy is deep.
        QVERIFY(copied != root->getVar(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname")));
        QCOMPARE(copied->toQString(0, QString()), QStringLiteral("Erika"));
        QVERIFY(copy->GetDB(QStringLiteral("Losst_[M]\\Bds003_[1](1)")));
        // The copied records must lead up to the copy's root. With the old parent pointer a change
        // in the copy would mark the original.
        QCOMPARE(copy->GetDB(QStringLiteral("Ad_[M]"))->GetRootPtr(), copy.get());

        // the copy is independent of the original
        copied->setValue(DatenTyp(QStringLiteral("Max")));
        QVERIFY(copy->SichernNoetig());
        QVERIFY(!root->SichernNoetig());
        QCOMPARE(root->getVar(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"))->toQString(0, QString()),
                 QStringLiteral("Erika"));

        // copying into an existing record replaces its content
        DatenBase target(QStringLiteral("Steuer"));
        // This record is not in the source and must be gone after the copy, since the content is
        // replaced and not merged.
        target.GetDB(QStringLiteral("Alt_[M]"), true);
        target.KopiereDatenBase(*copy);
        QVERIFY(!target.GetDB(QStringLiteral("Alt_[M]")));
        QCOMPARE(target.getVar(QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"))->toQString(0, QString()),
                 QStringLiteral("Max"));
        QVERIFY(target.SichernNoetig());

        // copying a record's own child into it does not free the source mid-copy
        DatenBase* ad = target.GetDB(QStringLiteral("Ad_[M]"));
        // Replacing the content of Ad_[M] removes Sts0000_, which is the source itself, so its
        // content has to be secured before that. Afterwards Sts0003_, once below Sts0000_, hangs
        // directly under Ad_[M].
        ad->KopiereDatenBase(*ad->GetDB(QStringLiteral("Sts0000_")));
        QVERIFY(ad->GetDB(QStringLiteral("Sts0003_")));
        // nor does copying the whole tree into one of its records
        DatenBase* gef = target.GetDB(QStringLiteral("Gef_[M]"));
        // The source contains the target here. The copy must take the tree as it stood before the
        // call, or it would run into its own new records. The old Gef0050_[2] is then found one
        // level deeper, below the inner Gef_[M].
        gef->KopiereDatenBase(target);
        QVERIFY(target.GetDB(QStringLiteral("Gef_[M]\\Gef_[M]\\Gef0050_[2]")));
        // Sts0003_ stands directly under Ad_[M] in the copied tree because of the copy made just
        // above.
        QVERIFY(target.GetDB(QStringLiteral("Gef_[M]\\Ad_[M]\\Sts0003_")));
    }

    void dataClassByName()
    {
        QVERIFY(DatenBaseRegistry::isRegistered(QStringLiteral("TstWizzardData")));
        QVERIFY(DatenBaseRegistry::classNames().contains(QStringLiteral("TstWizzardData")));
        QVERIFY(!DatenBaseRegistry::create(QStringLiteral("GibtEsNicht_")));
        QCOMPARE(DatenBaseRegistry::instanceSize(QStringLiteral("TstWizzardData")), sizeof(TstWizzardData));

        // Made without a parent, the object belongs to the caller, hence the unique_ptr.
        std::unique_ptr<DatenBase> made(DatenBaseRegistry::create(QStringLiteral("TstWizzardData")));
        QVERIFY(dynamic_cast<TstWizzardData*>(made.get()));
        QCOMPARE(made->getClassName(), QStringLiteral("TstWizzardData"));
        QCOMPARE(made->getVar(QStringLiteral("due_Umfang"))->toInt(), 1);

        // created under a parent: hung in with person and variant
        DatenBase root(QStringLiteral("Steuer"));
        // With a parent the new record belongs to the tree and must not be deleted here. Variant 2
        // and the spouse as owner give the key "TstWizzardData[F](2)".
        DatenBase* child = DatenBaseRegistry::create(QStringLiteral("TstWizzardData"), &root, 2, BESITZER_EHEGATTE);
        QVERIFY(child);
        QCOMPARE(root.GetDB(QStringLiteral("TstWizzardData[F](2)")), child);
        // a record made on demand under a registered name gets that class
        DatenBase* onDemand = root.GetDB(QStringLiteral("Ad_[M]\\TstWizzardData"), true);
        QVERIFY(dynamic_cast<TstWizzardData*>(onDemand));

        // a copy keeps the class, and UpdateAll runs its computation
        onDemand->getVar(QStringLiteral("due_fallpath"))->setValue(DatenTyp(QStringLiteral("/tmp/fall")));
        // The value set above differs from the constructor's empty text, so the copy has to take
        // over the variables and not just build a new object of the class.
        std::unique_ptr<DatenBase> copy = root.clone();
        DatenBase* copied = copy->GetDB(QStringLiteral("Ad_[M]\\TstWizzardData"));
        QVERIFY(dynamic_cast<TstWizzardData*>(copied));
        QCOMPARE(copied->getVar(QStringLiteral("due_fallpath"))->toQString(0, QString()), QStringLiteral("/tmp/fall"));
        // Runs Rechnung on the records below the copy's root, which turns due_Umfang from 1 into
        // 2.
        copy->UpdateAll();
        QCOMPARE(copied->getVar(QStringLiteral("due_Umfang"))->toInt(), 2);
        // The 1 means previous-year data, so updateAfterLoading replaces the copied "/tmp/fall"
        // with "Vorjahr".
        copy->updateAfterLoadingAll(1);
        QCOMPARE(copied->getVar(QStringLiteral("due_fallpath"))->toQString(0, QString()), QStringLiteral("Vorjahr"));

        // construct in place
        alignas(TstWizzardData) unsigned char storage[sizeof(TstWizzardData)];
        // The memory must have at least the size and the alignment of the class, which the array
        // above provides.
        DatenBase* inPlace = DatenBaseRegistry::constructAt(QStringLiteral("TstWizzardData"), storage);
        QVERIFY(dynamic_cast<TstWizzardData*>(inPlace));
        // The object lives in a local array, so its destructor is called by hand; delete would try
        // to free memory that never came from the heap.
        inPlace->~DatenBase();

        // a second registration under the same name is refused
        DatenBaseRegistry::Entry dup;
        dup.className = QStringLiteral("TstWizzardData");
        // This builder makes a plain DatenBase. If the second registration had replaced the first,
        // the cast at the end of the test would give null.
        dup.create = &kxDatenBaseBuild<DatenBase>::create;
        QVERIFY(!DatenBaseRegistry::add(dup));
        std::unique_ptr<DatenBase> again(DatenBaseRegistry::create(QStringLiteral("TstWizzardData")));
        QVERIFY(dynamic_cast<TstWizzardData*>(again.get()));
    }

    void emptinessAndClear()
    {
        auto root = sampleCase();
        QVERIFY(!root->isAllEmpty());
        // Gef_[M] has a child record but no variable anywhere below it; records alone do not make
        // a branch non-empty.
        QVERIFY(root->GetDB(QStringLiteral("Gef_[M]"))->IstLeerAll());
        DatenBase* aa = root->GetDB(QStringLiteral("Aa_[M]"));
        // Clear also removes the records below, here Aa0001_ with the first name, and does so
        // without setting the save mark.
        aa->Clear(0);
        QCOMPARE(aa->childCount(), 0);
        QVERIFY(aa->isAllEmpty());
        QVERIFY(!root->SichernNoetig());
    }

    void flagsReachAllChildren()
    {
        auto root = sampleCase();
        root->setEditingStatusAllChilds(5);
        // The later call overrides the 5 in its own branch only; the root and Ad_[M] keep theirs.
        root->GetDB(QStringLiteral("Gef_[M]"))->setEditingStatusAllChilds(3);
        QCOMPARE(root->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"))->getEditingStatus(), 5);
        QCOMPARE(root->GetDB(QStringLiteral("Gef_[M]\\Gef0050_[2]"))->getEditingStatus(), 3);
        QCOMPARE(root->getEditingStatus(), 5);
        QCOMPARE(root->clone()->GetDB(QStringLiteral("Gef_[M]"))->getEditingStatus(), 3);
        // 0xa0000 is 0x80000 and 0x20000 together. Clearing 0x20000 below Ad_[M] leaves 0x80000
        // set there, and the root, which lies outside that branch, keeps both.
        root->SetFlagAllChilds(0xa0000, 0);
        DatenBase* deep = root->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"));
        QVERIFY(deep->hasFlag(0xa0000));
        root->GetDB(QStringLiteral("Ad_[M]"))->clearFlagAllChilds(0x20000, 0);
        QVERIFY(!deep->hasFlag(0x20000));
        QVERIFY(deep->hasFlag(0x80000));
        QVERIFY(root->hasFlag(0xa0000));
    }

    // The text is cut at one separator, the first or, with fromEnd, the last.
    // "Bescheid.Festsetzung.ESt" gives "Bescheid" and "Festsetzung.ESt", or "Bescheid.Festsetzung"
    // and "ESt". Without a separator the whole text becomes the head, the tail is empty and the
    // result is false.
    void separatePath_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("fromEnd");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("tail");
        QTest::newRow("first") << "Bescheid.Festsetzung.ESt" << false << true << "Bescheid" << "Festsetzung.ESt";
        QTest::newRow("last") << "Bescheid.Festsetzung.ESt" << true << true << "Bescheid.Festsetzung" << "ESt";
        QTest::newRow("none") << "Bescheid" << false << false << "Bescheid" << "";
    }
    void separatePath()
    {
        QFETCH(QString, source);
        QFETCH(bool, fromEnd);
        QString head, tail;
        QTEST(Varlist::SeparatePath(source, head, tail, QLatin1Char('.'), fromEnd), "found");
        QTEST(head, "head");
        QTEST(tail, "tail");
    }
};

QUON_TEST(TestDatenBase)
#include "tst_datenbase.moc"
