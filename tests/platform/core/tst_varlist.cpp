// The child lookup of the data tree is a hash kept beside the children; it
// must always answer what a walk over the children in order answers: the
// first child of the key, or none.
#include <platform/core/datenbase.h>
#include <platform/core/varlist.h>
#include <tests/support/testmain.h>

#include <functional>
#include <memory>

namespace {

DataPathSegment seg(const QString& text)
{
    DataPathSegment s;
    DataPath::parseSegment(text, &s);
    return s;
}

std::unique_ptr<Varlist> list(const QString& text)
{
    auto l = std::make_unique<Varlist>();
    l->setKey(seg(text));
    return l;
}

// The first child of the key in order, as the lookup has to find it.
Varlist* walk(const Varlist& parent, const DataPathSegment& key)
{
    for (Varlist* c : parent.getChildlist())
        if (c->key() == key)
            return c;
    return nullptr;
}

// Every key a test touched, and every key of a child, agree with the walk.
QString mismatch(const Varlist& parent, const QStringList& keys)
{
    QStringList all = keys;
    for (const Varlist* c : parent.getChildlist())
        all << c->key().toString();
    for (const QString& k : all) {
        const DataPathSegment s = seg(k);
        if (parent.findChild(s) != walk(parent, s))
            return k;
    }
    return QString();
}

using Steps = std::function<void(Varlist& root, QStringList& keys)>;

} // namespace

Q_DECLARE_METATYPE(Steps)

class TestVarlist : public QObject
{
    Q_OBJECT
private slots:
    void lookupFollowsTheChildren_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("children");

        QTest::newRow("qualifiers tell keys apart") << Steps([](Varlist& r, QStringList& keys) {
            keys = QStringList{"Ki0001_", "Ki0001_[1]", "Ki0001_{1}", "Ki0001_[M]", "Ki0001_(1)", "Ki0002_"};
            for (const QString& k : keys.mid(0, 5))
                r.addChild(list(k));
        }) << 5;
        QTest::newRow("a child of the same key replaces the first in its place")
            << Steps([](Varlist& r, QStringList& keys) {
                   keys = QStringList{"A", "B", "C"};
                   r.addChild(list("A"));
                   r.addChild(list("B"));
                   r.addChild(list("C"));
                   Varlist* again = r.addChild(list("B"));
                   if (r.childAt(1) != again)
                       keys << "replaced elsewhere";
               })
            << 3;
        QTest::newRow("a taken child is gone") << Steps([](Varlist& r, QStringList& keys) {
            keys = QStringList{"A", "B"};
            r.addChild(list("A"));
            Varlist* b = r.addChild(list("B"));
            r.takeChild(b);
        }) << 1;
        QTest::newRow("a removed child is gone") << Steps([](Varlist& r, QStringList& keys) {
            keys = QStringList{"A", "B"};
            Varlist* a = r.addChild(list("A"));
            r.addChild(list("B"));
            r.removeChild(a);
        }) << 1;
        QTest::newRow("a renamed child is found by its new key only") << Steps([](Varlist& r, QStringList& keys) {
            keys = QStringList{"A", "B", "Z"};
            r.addChild(list("A"));
            r.addChild(list("B"))->setName(QStringLiteral("Z"));
        }) << 2;
        QTest::newRow("a key set to one taken: the earlier child is found")
            << Steps([](Varlist& r, QStringList& keys) {
                   keys = QStringList{"A", "B", "C"};
                   r.addChild(list("A"));
                   r.addChild(list("B"));
                   r.addChild(list("C"))->setKey(seg("A"));  // two children "A" now
               })
            << 3;
        QTest::newRow("the earlier of two equal keys renamed: the later is found")
            << Steps([](Varlist& r, QStringList& keys) {
                   keys = QStringList{"A", "B", "X"};
                   Varlist* first = r.addChild(list("A"));
                   r.addChild(list("B"))->setKey(seg("A"));
                   first->setName(QStringLiteral("X"));
               })
            << 2;
        QTest::newRow("the earlier of two equal keys taken: the later is found")
            << Steps([](Varlist& r, QStringList& keys) {
                   keys = QStringList{"A", "B"};
                   Varlist* first = r.addChild(list("A"));
                   r.addChild(list("B"))->setKey(seg("A"));
                   r.takeChild(first);
               })
            << 1;
        QTest::newRow("all children removed") << Steps([](Varlist& r, QStringList& keys) {
            keys = QStringList{"A", "B"};
            r.addChild(list("A"));
            r.addChild(list("B"));
            r.removeAllChildren();
        }) << 0;
        QTest::newRow("a record's copy answers for its own children") << Steps([](Varlist& r, QStringList& keys) {
            keys = QStringList{"Buchung{1}", "Buchung{2}", "Buchung{3}"};
            DatenBase source(QStringLiteral("Sks0001_"));
            source.GetDB(QStringLiteral("Buchung{1}"), true);
            source.GetDB(QStringLiteral("Buchung{2}"), true);
            r.addChild(list("Buchung{3}"));
            std::unique_ptr<Varlist> copy = source.cloneList();
            copy->setKey(seg("Kopie"));
            Varlist* c = r.addChild(std::move(copy));
            if (!c->findChild(seg("Buchung{2}")) || c->findChild(seg("Buchung{3}")))
                keys << "copy";
        }) << 2;
        QTest::newRow("paths made on demand are found again") << Steps([](Varlist& r, QStringList& keys) {
            keys = QStringList{"Ad_[M]", "Ad_"};
            Varlist* made = r.resolve(QStringLiteral("Ad_[M]\\Sks0001_"), true);
            if (r.resolve(QStringLiteral("Ad_[M]\\Sks0001_")) != made)
                keys << "resolve";
        }) << 1;
    }
    void lookupFollowsTheChildren()
    {
        QFETCH(Steps, steps);
        QFETCH(int, children);
        Varlist root(QStringLiteral("Steuer"));
        QStringList keys;
        steps(root, keys);
        QCOMPARE(mismatch(root, keys), QString());
        QCOMPARE(root.childCount(), children);
    }

    // The same among many children, where the lookup is a table of its own.
    void lookupFollowsTheChildrenOfALongList_data() { lookupFollowsTheChildren_data(); }
    void lookupFollowsTheChildrenOfALongList()
    {
        QFETCH(Steps, steps);
        QFETCH(int, children);
        Varlist root(QStringLiteral("Steuer"));
        QStringList keys;
        for (int i = 1; i <= 40; ++i) {
            keys << QStringLiteral("Fuell{%1}").arg(i);
            root.addChild(list(keys.last()));
        }
        QStringList touched;
        steps(root, touched);
        QCOMPARE(mismatch(root, keys + touched), QString());
        // removing all children takes the others too
        QCOMPARE(root.childCount(), children == 0 ? 0 : children + 40);
    }

    // A long table through takings, new keys (some of them taken already,
    // so that two children share a key) and additions: the lookup answers
    // as the walk at every stage. Keys of several names meet in the table,
    // so that the places of some lie in a row.
    void longListKeptInStepThroughChanges()
    {
        const auto key = [](int n) { return QStringLiteral("Buchung%1{%2}").arg(n % 7).arg(n / 7 + 1); };
        Varlist root(QStringLiteral("Sks0001_"));
        QStringList keys;
        std::vector<Varlist*> made;
        for (int i = 0; i < 600; ++i) {
            keys << key(i);
            made.push_back(root.addChild(list(keys.last())));
        }
        QCOMPARE(mismatch(root, keys), QString());
        for (size_t i = 0; i < made.size(); i += 3)
            QVERIFY(root.removeChild(made[i]));
        QCOMPARE(mismatch(root, keys), QString());
        for (size_t i = 1; i < made.size(); i += 3) {
            // odd places to a new key, even ones to the key of a later child
            const QString to = key(i % 2 ? 1000 + int(i) : int(i) + 8);
            made[i]->setKey(seg(to));
            keys << to;
        }
        QCOMPARE(mismatch(root, keys), QString());
        int left = 400;
        for (size_t i = 2; i < made.size(); i += 6, --left)
            QVERIFY(root.removeChild(made[i]));
        QCOMPARE(mismatch(root, keys), QString());
        for (int i = 1; i <= 300; ++i)
            root.addChild(list(QStringLiteral("Neu{%1}").arg(i)));
        QCOMPARE(mismatch(root, keys), QString());
        QCOMPARE(root.childCount(), left + 300);
    }

    // A record moved from one parent to another is found under the new one only.
    void movedChildBelongsToItsNewParent()
    {
        Varlist a(QStringLiteral("A")), b(QStringLiteral("B"));
        Varlist* child = a.addChild(list("Kind"));
        std::unique_ptr<Varlist> taken = a.takeChild(child);
        taken->setName(QStringLiteral("Umbenannt"));  // no parent now: nothing to keep in step
        b.addChild(std::move(taken));
        QVERIFY(!a.findChild(seg("Kind")));
        QVERIFY(!a.findChild(seg("Umbenannt")));
        QCOMPARE(b.findChild(seg("Umbenannt")), child);
    }

    // Variables by name and index, in a list short and long (the long one
    // is looked up by hash): each found as a walk in order finds it, the
    // order of declaration kept through removals and new declarations, a
    // second declaration answering the first.
    void variablesFoundAsTheOrderHasThem_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("a few") << 5;
        QTest::newRow("many") << 200;
    }
    void variablesFoundAsTheOrderHasThem()
    {
        QFETCH(int, count);
        Varlist l(QStringLiteral("Satz"));
        QStringList order;
        for (int i = 0; i < count; ++i) {
            Variable* v = l.addVar(QStringLiteral("v%1").arg(i / 2), DatenTyp(i), i % 2);
            QCOMPARE(l.addVar(v->getName(), DatenTyp(-1), v->getIndex()), v);
            order << v->getFullName();
        }
        // Removed from the front until a few are left, then declared anew.
        for (int i = 0; i + 3 < count; i += 2) {
            QVERIFY(l.removeVar(QStringLiteral("v%1").arg(i / 2), 0));
            QVERIFY(!l.removeVar(QStringLiteral("v%1").arg(i / 2), 0));
            order.removeOne(QStringLiteral("v%1").arg(i / 2));
        }
        for (int i = 0; i < count; ++i) {
            l.addVar(QStringLiteral("neu%1").arg(i));
            order << QStringLiteral("neu%1").arg(i);
        }
        QStringList got;
        for (const Variable* v : l.variables()) {
            got << v->getFullName();
            QCOMPARE(l.getVar(v->getFullName()), v);
        }
        QCOMPARE(got, order);
        QVERIFY(!l.getVar(QStringLiteral("v0")));
        QCOMPARE(l.getVar(QStringLiteral("v0[1]"))->value().toInt(), 1);
        QVERIFY(!l.getVar(QStringLiteral("neu%1").arg(count)));
        QVERIFY(!l.getVar(QStringLiteral("v0[2]")));
    }

    // Variables declared together share one piece of memory; each must
    // stay usable until it goes itself, whichever of them are removed, in
    // a copy of the list, and when the list goes.
    void variablesMadeTogetherLiveOnTheirOwn_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<bool>("cloned");
        QTest::newRow("none") << QStringList() << false;
        QTest::newRow("the first") << QStringList{QStringLiteral("a")} << false;
        QTest::newRow("one in the middle") << QStringList{QStringLiteral("c")} << false;
        QTest::newRow("all, the last first")
            << QStringList{QStringLiteral("e"), QStringLiteral("d"), QStringLiteral("c"), QStringLiteral("b"),
                           QStringLiteral("a")}
            << false;
        QTest::newRow("in the copy") << QStringList{QStringLiteral("b"), QStringLiteral("d")} << true;
    }
    void variablesMadeTogetherLiveOnTheirOwn()
    {
        QFETCH(QStringList, removed);
        QFETCH(bool, cloned);
        auto original = std::make_unique<Varlist>(QStringLiteral("Satz"));
        Variable* declared = original->addVar(QStringLiteral("c"));
        const QVector<QString> names{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                     QStringLiteral("d"), QStringLiteral("b"), QStringLiteral("e")};
        const std::vector<Variable*> made = original->addVars(names);
        // a name declared before, or twice, answers one variable
        QCOMPARE(made[2], declared);
        QCOMPARE(made[4], made[1]);
        QCOMPARE(original->varCount(), 5);
        for (size_t i = 0; i < made.size(); ++i) {
            QCOMPARE(made[i]->getName(), names[int(i)]);
            QCOMPARE(made[i]->getOwner(), original.get());
            made[i]->setValue(names[int(i)] + QStringLiteral(" text"));
        }
        std::unique_ptr<Varlist> copy = cloned ? original->cloneList() : nullptr;
        Varlist& l = cloned ? *copy : *original;
        for (const QString& name : removed)
            QVERIFY(l.removeVar(name));
        QStringList left;
        for (const Variable* v : l.variables()) {
            left << v->getName();
            QCOMPARE(v->value().toQString(), v->getName() + QStringLiteral(" text"));
        }
        QStringList expected{QStringLiteral("c"), QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("d"),
                             QStringLiteral("e")};
        for (const QString& name : removed)
            expected.removeOne(name);
        QCOMPARE(left, expected);
        original.reset();
        if (copy)
            QCOMPARE(copy->varCount(), expected.size());
    }
};

QUON_TEST(TestVarlist)
#include "tst_varlist.moc"
