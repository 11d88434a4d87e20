#include "termfixture.h"

#include <autocategorization/card_term.h>
#include <autocategorization/constants.h>
#include <tests/support/testmain.h>

using namespace AcFixture;
namespace sel = autocategorization_manager::selector;
namespace md = autocategorization_manager::mode;

class CardTermTest : public QObject {
    Q_OBJECT
private slots:
    void luhn_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid visa") << "4111111111111111" << true;
        QTest::newRow("last digit changed") << "4111111111111112" << false;
        QTest::newRow("inner digit changed") << "4111111121111111" << false;
        QTest::newRow("classic example") << "79927398713" << true;
        QTest::newRow("doubled nine") << "91" << true;
    }
    void luhn()
    {
        QFETCH(QString, digits);
        QFETCH(bool, valid);
        QCOMPARE(ac::terms::luhn_valid(digits.toStdString()), valid);
    }

    void cardTerm_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<uint>("expected");
        QTest::newRow("inside, four groups") << int(md::inside) << "KARTE 4111 1111 1111 1111 BELEG" << 100u;
        QTest::newRow("inside, one digit changed") << int(md::inside) << "KARTE 4111 1111 1111 1112 BELEG" << 0u;
        QTest::newRow("unknown issuer 9") << int(md::inside) << "9111 1111 1111 1110" << 0u;
        QTest::newRow("start, followed by text") << int(md::starts) << "4111 1111 1111 1111 REWE" << 100u;
        QTest::newRow("whole, followed by text") << int(md::whole) << "4111 1111 1111 1111 REWE" << 0u;
        QTest::newRow("whole, hyphens") << int(md::whole) << "4111-1111-1111-1111" << 100u;
        QTest::newRow("end") << int(md::ends) << "REWE 4111111111111111" << 100u;
        QTest::newRow("first occurrence only") << int(md::inside)
                                               << "4111 1111 1111 1112 4111 1111 1111 1111" << 0u;
        QTest::newRow("mastercard 55") << int(md::inside) << "MC 5500 0000 0000 0004" << 100u;
        QTest::newRow("mastercard 56 is no issuer") << int(md::whole) << "5600000000000003" << 0u;
        QTest::newRow("15 digits 34") << int(md::whole) << "340000000000009" << 100u;
        QTest::newRow("13 digits 4") << int(md::whole) << "4222222222222" << 100u;
        QTest::newRow("greater never matches") << int(md::greater) << "4111111111111111" << 0u;
    }
    void cardTerm()
    {
        QFETCH(int, mode);
        QFETCH(QString, purpose);
        QFETCH(uint, expected);
        auto t = term<ac::terms::credit_card_number>(sel::purpose_text, mode, 0, {}, {}, 2);
        ac::terms::term_match m;
        QCOMPARE(t->evaluate(inputsOf("", s(purpose)), m), expected);
        QVERIFY(m.references.empty());
    }
};

QUON_TEST(CardTermTest)
#include "tst_cardterm.moc"
