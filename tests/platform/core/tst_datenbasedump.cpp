// Dumps, listings and checks of the data tree that the test harness
// compares: stable lines, list-box order, empty records, consistency, and
// the protocol's new fields through the case file.
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

namespace {
// Both calls pass true, so missing records along the path and the variable itself are created.
// Children therefore stand in the order of the first call that names them, which the tests below
// rely on.
void setze(DatenBase* root, const QString& record, const QString& var, const DatenTyp& value)
{
    root->GetDB(record, true)->getVar(var, QString(), true)->setValue(value);
}
} // namespace

// Every slot builds its own root or case, so the slots can run in any order. The log capture is
// reached through static calls, which is why the slot reading it clears it first.
class TestDatenBaseDump : public QObject
{
    Q_OBJECT
private slots:
    void dumpLinesAndListings()
    {
        DatenBase root(QStringLiteral("Root"));
        setze(&root, "Aa_[M]\\Aa0001_", "aa1_PLZ", DatenTyp(QStringLiteral("10115")));
        // A variable with a null value: dump and writeVarlistDatapath leave it out, while
        // writeVarlistComplete lists it with nothing after the equals sign.
        setze(&root, "Aa_[M]\\Aa0001_", "aa1_leer", DatenTyp());
        // A record without variables likewise appears in the complete listing alone.
        root.GetDB("Leer_", true);
        QStringList dump;
        // With 1 as the second argument the dump adds the values below their records; with 0,
        // further down, it stops at the records. Each level indents by two spaces, and the name in
        // angle brackets lacks the [M].
        root.dump(&dump, 1, 0);
        QCOMPARE(dump, (QStringList{". <Root>", "  Aa_[M] <Aa_>", "    Aa_[M]\\Aa0001_ <Aa0001_>",
                                    "    Aa_[M]\\Aa0001_\\aa1_PLZ = U:10115"}));
        QStringList records;
        root.dump(&records, 0, 0);
        QCOMPARE(records, (QStringList{". <Root>", "  Aa_[M] <Aa_>", "    Aa_[M]\\Aa0001_ <Aa0001_>"}));

        QStringList values;
        Varlist::writeVarlistDatapath(root, values, false, Varlist::getRootName(root));
        QCOMPARE(values, QStringList{"Root\\Aa_[M]\\Aa0001_\\aa1_PLZ = U:10115"});
        QStringList complete;
        Varlist::writeVarlistComplete(root, complete);
        QCOMPARE(complete, (QStringList{".", "Aa_[M]", "Aa_[M]\\Aa0001_", "Aa_[M]\\Aa0001_\\aa1_PLZ = U:10115",
                                        "Aa_[M]\\Aa0001_\\aa1_leer = ", "Leer_"}));
    }

    void computedRecordsAreNotDumped()
    {
        DatenBase root(QStringLiteral("Root"));
        setze(&root, "Ber_", "summe", DatenTyp(3));
        // The record holds the value 3, so it cannot drop out of the dump for being empty; the
        // flag alone keeps it out.
        root.GetDB("Ber_")->setFlags(DatenBase::FlagNichtSichern);
        QStringList dump;
        root.dump(&dump);
        QCOMPARE(dump, QStringList{". <Root>"});
    }

    // Siblings of one name are put in list-box order among their own places;
    // records of other names stay where they are.
    void sortListBoxes()
    {
        DatenBase root(QStringLiteral("Root"));
        // The three Ki0001_ records take places 0, 2 and 3 with indexes 3, 1, 2. Sorting refills
        // just those places with 1, 2, 3, and Aa_ keeps place 1.
        setze(&root, "Ki0001_{3}", "v", DatenTyp(3));
        setze(&root, "Aa_", "v", DatenTyp(0));
        setze(&root, "Ki0001_{1}", "v", DatenTyp(1));
        setze(&root, "Ki0001_{2}", "v", DatenTyp(2));
        // A second list box one level down, also created in reverse, shows that sortLBAll reaches
        // below the root's own children.
        setze(&root, "Ki0001_{1}\\X_{2}", "v", DatenTyp(2));
        setze(&root, "Ki0001_{1}\\X_{1}", "v", DatenTyp(1));
        root.sortLBAll();
        QStringList order;
        for (DatenBase* c : root.GetChildlist())
            order << c->key().toString();
        QCOMPARE(order, (QStringList{"Ki0001_{1}", "Aa_", "Ki0001_{2}", "Ki0001_{3}"}));
        QCOMPARE(root.GetDB("Ki0001_{1}")->GetChildlist().first()->key().toString(), QStringLiteral("X_{1}"));
        // The lookup follows the new order.
        QCOMPARE(root.GetDB("Ki0001_{3}")->getVar("v")->toInt(), 3);
        // Errors logged earlier would otherwise be counted against invariantAll.
        KltPlatformApi::LogCapture::clear();
        QVERIFY(root.invariantAll());
        QVERIFY(!KltPlatformApi::LogCapture::errorWritten());
    }

    void killAllEmpty()
    {
        DatenBase root(QStringLiteral("Root"));
        setze(&root, "A_\\B_", "v", DatenTyp(1));
        root.GetDB("A_\\Leer_\\Tiefer_", true);
        root.GetDB("Leer2_", true);
        // Three empty records exist, but Tiefer_ goes with its parent Leer_, so the count is 2:
        // one for that branch and one for Leer2_.
        QCOMPARE(root.killAllEmpty(), 2);
        // A_ has no variable of its own and stays because B_ below it holds a value.
        QVERIFY(root.GetDB("A_\\B_"));
        QVERIFY(!root.GetDB("A_\\Leer_"));
        QVERIFY(!root.GetDB("Leer2_"));
    }

    void protocolFieldsTravelWithTheCase()
    {
        QTemporaryDir dir;
        Steuer steuer;
        steuer.setSteuerjahr(2018);
        Protokoll_::Entry e;
        e.aktion = 800;
        e.nummer = 2;
        e.sitzung = 3;
        e.idWo = 4711;
        // Above 2147483647, the largest signed 32-bit number, so a detour through int on the way
        // to or from the file would change it.
        e.daten = 4000000000u;
        e.text = QStringLiteral("t");
        e.zeit = QDateTime(QDate(2018, 5, 4), QTime(10, 0));
        steuer.protokoll().append(e);
        // Only aktion is set here; the fields left at their defaults must come back as defaults
        // too.
        Protokoll_::Entry plain;
        plain.aktion = 802;
        steuer.protokoll().append(plain);
        const QString path = dir.filePath("p.quon");
        QCOMPARE(CaseFile::writeCase(path, steuer, {}), DB_ERROR(0));
        const CaseFile::LoadResult back = CaseFile::readCase(path);
        // QVERIFY leaves the slot on failure, so the lines below never dereference a missing case.
        QVERIFY(back.steuer);
        QCOMPARE(back.steuer->protokoll().entries().size(), 2);
        QVERIFY(back.steuer->protokoll().entries().first() == e);
        QVERIFY(back.steuer->protokoll().entries().last() == plain);
        QCOMPARE(Protokoll_::ActionStr(800), QStringLiteral("Datenuebernahme"));
        // A code without a name of its own falls back to "Aktion" and its number.
        QCOMPARE(Protokoll_::ActionStr(12345), QStringLiteral("Aktion 12345"));
    }
};

QUON_TEST(TestDatenBaseDump)
#include "tst_datenbasedump.moc"
