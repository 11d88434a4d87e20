/*
 * Checks how a form identifier is made from text or from five numbers, compared, printed, and kept
 * in a pointer list. The second number is the instance and the third the person, as the getters
 * show.
 */
#include <platform/core/identifikator.h>
#include <tests/support/testmain.h>

class TestIdentifikator : public QObject
{
    Q_OBJECT
private slots:
    void fromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("formNr");
        QTest::addColumn<int>("idType");
        QTest::addColumn<QString>("name");
        // Text that is a number becomes the form number with id type 1 and leaves the name empty;
        // other text is kept as the name, with number and type 0. Either way the owner starts as
        // BESITZER_BEIDE.
        QTest::newRow("number") << "2499" << 2499 << 1 << "";
        QTest::newRow("name") << "Anlage KAP" << 0 << 0 << "Anlage KAP";
    }
    void fromText()
    {
        QFETCH(QString, text);
        const Identifikator id(text);
        QTEST(id.getFormNr(), "formNr");
        QTEST(id.getIdType(), "idType");
        QTEST(id.getName(), "name");
        QCOMPARE(id.getBesitzer(), BESITZER_BEIDE);
    }

    void equalityIgnoresTitleAndUse()
    {
        Identifikator a(2522, 0, 3, 1, 0);
        Identifikator b(2522, 0, 3, 1, 0);
        // Title and use are set on one side only, so equality has to rest on the numbers; a
        // changed person or form number breaks it.
        b.setTitel(QStringLiteral("Anlage"));
        b.setFuer(1);
        QCOMPARE(a, b);
        QVERIFY(a != Identifikator(2522, 0, 2, 1, 0));
        QVERIFY(a != Identifikator(2523, 0, 3, 1, 0));
        QCOMPARE(a.toString(), QStringLiteral("2522/0/3/1/0"));
        // an unknown person is no person at all
        QCOMPARE(Identifikator(1, 0, 7, 1, 0).getBesitzer(), BESITZER_KEINER);
    }

    void listOwnsItsElements()
    {
        // The elements are created with new and the test never deletes them itself, so it relies
        // on deleteAll() to release them as well as to empty the list.
        declSlist<Identifikator> list;
        list.append(new Identifikator(2000, 0, 3, 3, 0));
        list.append(new Identifikator(2499, 1, 3, 1, 0));
        QCOMPARE(list.size(), size_t(2));
        QCOMPARE(list[1]->getInstanz(), 1);
        list.deleteAll();
        QVERIFY(list.empty());
    }
};

QUON_TEST(TestIdentifikator)
#include "tst_identifikator.moc"
