#include "termfixture.h"

#include <autocategorization/constants.h>
#include <autocategorization/identifier_terms.h>
#include <tests/support/testmain.h>

#include <functional>
#include <map>

using namespace AcFixture;
namespace sel = autocategorization_manager::selector;
namespace md = autocategorization_manager::mode;

namespace {
std::shared_ptr<ac::terms::base> byName(const QString& name, int mode)
{
    using maker = std::function<std::shared_ptr<ac::terms::base>()>;
    const int selector = sel::purpose_text;
    const std::map<QString, maker> makers = {
        {"license", [&] { return term<ac::terms::license_number>(selector, mode, 0, {}, {}, 3); }},
        {"zip", [&] { return term<ac::terms::zip_code>(selector, mode, 0, {}, {}, 4); }},
        {"tax", [&] { return term<ac::terms::tax_number>(selector, mode, 0, {}, {}, 5); }},
        {"customer", [&] { return term<ac::terms::customer_number>(selector, mode, 0, {}, {}, 6); }},
        {"date", [&] { return term<ac::terms::date>(selector, mode, 0, {}, {}, 7); }},
        {"internet", [&] { return term<ac::terms::internet_address>(selector, mode, 0, {}, {}, 8); }},
        {"email", [&] { return term<ac::terms::email>(selector, mode, 0, {}, {}, 9); }},
        {"cash", [&] { return term<ac::terms::cash_terminal>(selector, mode, 0, {}, {}, 10); }},
    };
    return makers.at(name)();
}
} // namespace

class IdentifierTermsTest : public QObject {
    Q_OBJECT
private slots:
    void identifiers_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<uint>("expected");
        QTest::newRow("plate inside") << "license" << int(md::inside) << "KFZ-STEUER M-AB 1234 2024" << 100u;
        QTest::newRow("plate whole") << "license" << int(md::whole) << "M-AB 1234" << 100u;
        QTest::newRow("plate whole with text") << "license" << int(md::whole) << "M-AB 1234 X" << 0u;
        QTest::newRow("plate at the start") << "license" << int(md::starts) << "M-AB 1234 RATE" << 100u;
        QTest::newRow("plate at the end") << "license" << int(md::ends) << "RATE M-AB 1234" << 100u;
        QTest::newRow("tax number among words") << "tax" << int(md::inside) << "STNR 101/123/45678 ESt" << 0u;
        QTest::newRow("tax number alone, inside") << "tax" << int(md::inside) << "101/123/45678" << 100u;
        QTest::newRow("tax number with blanks") << "tax" << int(md::whole) << "026 123 45678" << 100u;
        QTest::newRow("tax number at the start of more") << "tax" << int(md::starts) << "28123/45678 X" << 0u;
        QTest::newRow("date inside") << "date" << int(md::inside) << "ZAHLUNG 31.12.2024" << 100u;
        QTest::newRow("date month first") << "date" << int(md::inside) << "RECHNUNG 12/31/24" << 100u;
        QTest::newRow("date whole with text") << "date" << int(md::whole) << "31.12.2024 X" << 0u;
        QTest::newRow("date at the start") << "date" << int(md::starts) << "31.12.2024 X" << 100u;
        QTest::newRow("impossible date") << "date" << int(md::inside) << "AM 32.01.2024" << 0u;
        QTest::newRow("zip inside") << "zip" << int(md::inside) << "80331 MUENCHEN" << 0u;
        QTest::newRow("zip whole") << "zip" << int(md::whole) << "80331" << 0u;
        QTest::newRow("zip ends") << "zip" << int(md::ends) << "80331" << 0u;
        QTest::newRow("cash terminal ends: any purpose") << "cash" << int(md::ends) << "MIETE" << 100u;
        QTest::newRow("cash terminal starts: none") << "cash" << int(md::starts) << "MIETE" << 0u;
        QTest::newRow("cash terminal, empty purpose") << "cash" << int(md::ends) << "" << 0u;
        QTest::newRow("customer number ends") << "customer" << int(md::ends) << "X" << 100u;
        QTest::newRow("customer number whole") << "customer" << int(md::whole) << "X" << 0u;
        QTest::newRow("internet address ends") << "internet" << int(md::ends) << "X" << 100u;
        QTest::newRow("email inside") << "email" << int(md::inside) << "A@B.DE" << 0u;
        QTest::newRow("email ends") << "email" << int(md::ends) << "X" << 100u;
        QTest::newRow("comparison mode") << "license" << int(md::equal) << "M-AB 1234" << 0u;
    }
    void identifiers()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(QString, purpose);
        QFETCH(uint, expected);
        ac::terms::term_match m;
        QCOMPARE(byName(kind, mode)->evaluate(inputsOf("", s(purpose)), m), expected);
    }

    void accountData_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("bankCode");
        QTest::addColumn<uint>("expected");
        QTest::newRow("account alone, any bank") << ";12345" << "0012345" << "999" << 100u;
        QTest::newRow("bank and account") << "100200;12345" << "0012345" << "100200" << 100u;
        QTest::newRow("other bank") << "100200;12345" << "0012345" << "999" << 0u;
        QTest::newRow("account upper-cased") << ";DE02120300000000202051" << "de02120300000000202051" << ""
                                             << 100u;
        QTest::newRow("leading zeros are not in the value") << ";0012345" << "0012345" << "" << 0u;
    }
    void accountData()
    {
        QFETCH(QString, value);
        QFETCH(QString, account);
        QFETCH(QString, bankCode);
        QFETCH(uint, expected);
        // Selector, mode and line index play no part.
        auto t = term<ac::terms::account_data>(sel::account_data, md::inside, 3, {value}, {}, 11);
        ac::terms::term_match m;
        QCOMPARE(t->evaluate(inputsOf("", "", "", "", s(account), s(bankCode)), m), expected);
    }

    void accountDataInTemplateList()
    {
        ac::terms::value_list vals{ac::terms::term_value(";12345", {4}), ac::terms::term_value("100;12345", {9})};
        ac::terms::account_data t(sel::account_data, md::whole, 11, 0, 0, 0, vals, {});
        t.setTemplateListFlag(true);
        ac::terms::term_match m;
        QCOMPARE(t.evaluate(inputsOf("", "", "", "", "012345", "100"), m), 0u);
        QCOMPARE(m.references, (std::set<std::uint32_t>{4, 9}));
    }
};

QUON_TEST(IdentifierTermsTest)
#include "tst_identifierterms.moc"
