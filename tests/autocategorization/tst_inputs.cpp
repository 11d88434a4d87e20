/*
 * Checks how raw booking text becomes the normalised strings and word lists that the
 * categorisation terms work on. Data rows feed prepare_text, cut_words and purpose_words directly,
 * and a full booking then goes through make_inputs to show the steps combined. Text preparation
 * and pattern matching also run while a Latin-1 locale is installed as the global one for the
 * length of a scope, because neither may depend on the locale of the process.
 */
#include "termfixture.h"

#include <autocategorization/log.h>
#include <autocategorization/pattern.h>
#include <tests/support/testmain.h>

#include <locale>

using namespace AcFixture;

namespace {

// A global locale that treats bytes as Latin-1 letters, the way a Latin-1
// system locale would: lower-case letters 0xE0 to 0xFE become upper case.
class latin1_ctype : public std::ctype<char> {
public:
    // The base class keeps the bare pointer and, with its default arguments, does not free it, so
    // the table must outlive every locale that holds this facet.
    latin1_ctype() : std::ctype<char>(table()) {}

private:
    static const mask* table()
    {
        // The function-local static is filled once, on the first call, and its storage then stays
        // at one address, which the facets rely on.
        static std::vector<mask> t = [] {
            std::vector<mask> m(classic_table(), classic_table() + table_size);
            // Starting from the classic table keeps the ASCII classes. 0xD7 and 0xF7 are the
            // multiplication and division signs in Latin-1, so they get no letter bits; from 0xDF
            // upwards the letters count as lower case.
            for (int c = 0xC0; c <= 0xFF; ++c)
                if (c != 0xD7 && c != 0xF7)
                    m[c] |= alpha | (c < 0xDF ? upper : lower);
            return m;
        }();
        return t.data();
    }
    static char up(char c)
    {
        // Where char is signed, 0xE4 is negative and would fail the range test below, hence the
        // cast. Example: 0xE4 - 0x20 gives 0xC4. 0xFF is left alone because its capital lies
        // outside Latin-1.
        const auto u = static_cast<unsigned char>(c);
        return u >= 0xE0 && u != 0xF7 && u != 0xFF ? static_cast<char>(u - 0x20) : c;
    }
    char do_toupper(char c) const override { return up(std::ctype<char>::do_toupper(c)); }
    // Converting a whole range goes through this separate virtual function, so without the
    // override such a caller would still get the base behaviour for the high bytes.
    const char* do_toupper(char* b, const char* e) const override
    {
        for (; b != e; ++b)
            *b = do_toupper(*b);
        return e;
    }
};

struct GlobalLocale {
    explicit GlobalLocale(const std::locale& l) : old(std::locale::global(l)) {}
    // Restoring in the destructor matters because a failing QCOMPARE returns from the test
    // function early; later tests would otherwise inherit the Latin-1 locale.
    ~GlobalLocale() { std::locale::global(old); }
    std::locale old;
};

QStringList q(const std::vector<std::string>& words)
{
    QStringList out;
    for (const auto& w : words)
        out << QString::fromStdString(w);
    return out;
}

} // namespace

class InputsTest : public QObject {
    Q_OBJECT
private slots:
    void prepareText_data()
    {
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<QByteArray>("prepared");
        QTest::newRow("umlauts and sharp s") << QByteArray("Ä Ö Ü ä ö ü ß") << QByteArray("AE OE UE AE OE UE SS");
        // The literal is split because B is a hex digit and would be read as part of the \xA0
        // escape. The two-byte UTF-8 form gives two blanks, the lone byte below gives one.
        QTest::newRow("no-break space") << QByteArray("A\xC2\xA0" "B") << QByteArray("A  B");
        QTest::newRow("lone A0") << QByteArray("A\xA0" "B") << QByteArray("A B");
        QTest::newRow("other letters stay") << QByteArray("café") << QByteArray("CAFé");
        QTest::newRow("euro sign stays") << QByteArray("12 €") << QByteArray("12 €");
    }
    void prepareText()
    {
        QFETCH(QByteArray, raw);
        QFETCH(QByteArray, prepared);
        QCOMPARE(QByteArray::fromStdString(ac::prepare_text(raw.toStdString())), prepared);
        // The same under a Latin-1 global locale: upper-casing is ASCII only.
        GlobalLocale latin1(std::locale(std::locale::classic(), new latin1_ctype));
        QCOMPARE(QByteArray::fromStdString(ac::prepare_text(raw.toStdString())), prepared);
    }

    void patternsIgnoreTheGlobalLocale()
    {
        // The locale takes ownership of the facet through its reference count, so the new needs no
        // matching delete.
        GlobalLocale latin1(std::locale(std::locale::classic(), new latin1_ctype));
        // The global locale does see letters there and would upper-case a UTF-8 lead byte.
        QVERIFY(std::isalpha('\xE4', std::locale()));
        QCOMPARE(std::toupper('\xE2', std::locale()), '\xC2');
        // To the installed facet 0xE4 is a letter, so a match here would mean that the pattern had
        // consulted the global locale.
        QVERIFY(!ac::pattern("\\w").full_match("\xE4"));
        QVERIFY(!ac::pattern("[[:alpha:]]").full_match("\xE4"));
    }

    void words_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        // An empty word stays between neighbouring separators, so n separators give n + 1 words:
        // 23 of them yield the 24 letters A to X in the next row, and empty text yields one empty
        // word.
        QTest::newRow("neighbouring separators") << "A:B,,C" << QStringList{"A", "B", "", "C"};
        QTest::newRow("every separator") << "A B:C,D.E*F/G+H-I_J'K\rL\nM&N\"O%P<Q>R(S)T{U}V@W?X"
                                         << QString("A B C D E F G H I J K L M N O P Q R S T U V W X").split(' ');
        QTest::newRow("empty text") << "" << QStringList{""};
    }
    void words()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(q(ac::text_util::cut_words(s(text))), words);
    }

    void purposeWords_data()
    {
        QTest::addColumn<QString>("purpose");
        QTest::addColumn<QStringList>("words");
        // A line break may fall inside a word, so the left piece, the joined word and the right
        // piece are listed in that order. A separator on either side of the break rules out the
        // join.
        QTest::newRow("a word broken over two lines") << "MIET\nE MAI" << QStringList{"MIET", "MIETE", "E", "MAI"};
        QTest::newRow("no join after a separator") << "KFZ-\nSTEUER" << QStringList{"KFZ", "STEUER"};
        QTest::newRow("no join before a separator") << "KFZ\n-STEUER" << QStringList{"KFZ", "STEUER"};
        QTest::newRow("empty words removed") << "A  B\n\nC" << QStringList{"A", "B", "C"};
    }
    void purposeWords()
    {
        QFETCH(QString, purpose);
        QFETCH(QStringList, words);
        QCOMPARE(q(ac::text_util::purpose_words(s(purpose))), words);
    }

    void inputsOfABooking()
    {
        ac::log::logger log;
        const ac::booking b("PayPal", "1234 Ihr Einkauf bei\r\nMustershop", "-12.50", "12", "370100",
                            "DE02120300000000202051", 7, "0", 100, "0", 3, "Zweiter Text", -1, -1, 100, "0",
                            ac::booking_date(), ac::booking_date(1, 5, 2024));
        const ac::inputs in = ac::make_inputs(b, log);
        // The shop named in the purpose comes first and the person, in upper case, follows it.
        QCOMPARE(QString::fromStdString(in.counterparty), QString("MUSTERSHOP PAYPAL"));
        QCOMPARE(q(in.counterpartyWords), (QStringList{"MUSTERSHOP", "PAYPAL"}));
        QCOMPARE(QString::fromStdString(in.purposeText), QString("1234 IHR EINKAUF BEI\nMUSTERSHOP"));
        // The carriage return is dropped but the line feed is kept, and it is this break that
        // produces the joined word BEIMUSTERSHOP between its two halves.
        QCOMPARE(q(in.purposeWords), (QStringList{"1234", "IHR", "EINKAUF", "BEI", "BEIMUSTERSHOP", "MUSTERSHOP"}));
        QCOMPARE(QString::fromStdString(in.secondTextInput), QString("ZWEITER TEXT"));
        QCOMPARE(QString::fromStdString(in.amount), QString("-12.50"));
        QCOMPARE(QString::fromStdString(in.bankCode), QString("370100"));
        QCOMPARE(QString::fromStdString(in.account), QString("DE02120300000000202051"));
        QCOMPARE(in.infoNumber, 100u);
        QCOMPARE(in.historyCount, 3u);
    }
};

QUON_TEST(InputsTest)
#include "tst_inputs.moc"
