/*
 * Checks how the person and grammar macros in report texts adapt to the household of the open
 * case. haushalt() stores marital status, forms of address and names in a new case at the active
 * project index, and expand() sends a text through kx_replaceMacroText() and kx_macroPlain(). The
 * macros get no data context by default and find the case through that index, so a test must fill
 * the case before it expands a text. The tables pair one household and one macro with the expected
 * German words.
 */
#include <inc/repdef/repdefsp.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/expressions/parserreplace.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <tests/inc/repdef/reportstate.h>
#include <tests/platform/taxcalc/taxcase.h>
#include <tests/support/testmain.h>

namespace {

using TaxTestCase::setze;

QString expand(const QString& text, parseStruct* ps = nullptr)
{
    return kx_macroPlain(kx_replaceMacroText(text, ps, nullptr));
}

// A household: marital status, taxpayer's and spouse's form of address
// (1 Herr, 2 Frau, 0 none) and the spouse's first name; flag "" unstated.
Steuer* haushalt(int fs, int anredeStpfl, int anredeEhegatte, const QString& vornameEhegatte,
                 const QString& flag = QString())
{
    // The new case sits at the active index, where the macros look when no context is given. That
    // is why grammar() can drop the returned pointer.
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setSteuerjahr(2018);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Familienstand", fs);
    setze(fall, "Aa_[M]\\Aa0001_\\aa1_Anrede", anredeStpfl);
    setze(fall, "Aa_[M]\\Aa0006_\\aa6_Anrede", anredeEhegatte);
    // An empty name is not stored at all, so such rows test a spouse whose first name was not
    // entered, not one saved as empty text.
    if (!vornameEhegatte.isEmpty())
        setze(fall, "Aa_[M]\\Aa0006_\\aa6_Vorname", vornameEhegatte);
    // The flag travels as text to keep three states apart: "" leaves the field unset, "0" stores
    // an explicit no, and another number is stored as given.
    if (!flag.isEmpty())
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_GleichgeschlechtlicheEhe", flag.toInt());
    return fall;
}

} // namespace

class TstRepdefPerson : public QObject
{
    Q_OBJECT

private slots:
    void init() { ReportState::begin(); }
    void cleanup() { ReportState::end(); }

    void grammar_data()
    {
        QTest::addColumn<int>("fs");
        QTest::addColumn<int>("st");
        QTest::addColumn<int>("se");
        QTest::addColumn<QString>("vorname");
        QTest::addColumn<QString>("flag");
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QString>("expected");
        // With fs 1, a male taxpayer and nothing known of the spouse, the spouse reads as a woman:
        // both article and noun change, giving "Die Ehefrau".
        QTest::newRow("man, wife unnamed: Der_EHEPARTNER") << 1 << 1 << 0 << "" << "" << "$Der_EHEPARTNER" << "Die Ehefrau";
        QTest::newRow("man, wife unnamed: Er_EHEPARTNER") << 1 << 1 << 0 << "" << "" << "$Er_EHEPARTNER" << "Sie";
        QTest::newRow("man, wife unnamed: Ihm kept") << 1 << 1 << 0 << "" << "" << "$Ihm_STEUERPFLICHTIGER" << "Ihm";
        QTest::newRow("man, wife unnamed: taxpayer") << 1 << 1 << 0 << "" << "" << "$STEUERPFLICHTIGER" << "Ehemann";
        QTest::newRow("man, named man, flag no") << 1 << 1 << 1 << "Tom" << "0" << "$Der_EHEPARTNER" << "Der Ehepartner";
        QTest::newRow("woman: taxpayer") << 1 << 2 << 1 << "Max" << "" << "$Der_STEUERPFLICHTIGE" << "Die Steuerpflichtige";
        QTest::newRow("woman: spouse kept") << 1 << 2 << 1 << "Max" << "" << "$Der_EHEPARTNER" << "Der Ehepartner";
        QTest::newRow("woman: Sein") << 1 << 2 << 1 << "Max" << "" << "$Sein_STEUERPFLICHTIGER" << "Ihr";
        QTest::newRow("woman: er kept") << 1 << 2 << 1 << "Max" << "" << "$er_EHEPARTNER" << "er";
        // Two women with fs 5 turn Ehepartner into "Lebenspartnerin", and the article des into
        // der. The _UNBESTIMMT form takes the new word without a feminine ending, hence
        // "Lebenspartnern".
        QTest::newRow("two women: EHEPARTNER") << 5 << 2 << 2 << "Anna" << "" << "$EHEPARTNER" << "Lebenspartnerin";
        QTest::newRow("two women: des") << 5 << 2 << 2 << "Anna" << "" << "$des_EHEPARTNERS" << "der Lebenspartnerin";
        QTest::newRow("two women: unbestimmt") << 5 << 2 << 2 << "Anna" << "" << "$EHEPARTNERN_UNBESTIMMT" << "Lebenspartnern";
        QTest::newRow("two men: EHEPARTNER") << 5 << 1 << 1 << "Tom" << "" << "$EHEPARTNER" << "Lebenspartner";
        QTest::newRow("two men: taxpayer kept") << 5 << 1 << 1 << "Tom" << "" << "$Der_STEUERPFLICHTIGE" << "Der Steuerpflichtige";
        // An explicit 0 outweighs fs 5 and brings back "Ehepartner"; the fs 5 rows above leave the
        // flag unset.
        QTest::newRow("partnership, flag false") << 5 << 2 << 2 << "Anna" << "0" << "$EHEPARTNER" << "Ehepartner";
        QTest::newRow("single") << 0 << 0 << 0 << "" << "" << "$Dem_STEUERPFLICHTIGEN" << "Dem Steuerpflichtigen";
    }
    void grammar()
    {
        QFETCH(int, fs);
        QFETCH(int, st);
        QFETCH(int, se);
        QFETCH(QString, vorname);
        QFETCH(QString, flag);
        QFETCH(QString, macro);
        haushalt(fs, st, se, vorname, flag);
        QTEST(expand(macro), "expected");
    }

    void grammarWithoutCase()
    {
        kx_deleteAllSteuerPtr();
        QCOMPARE(expand("$Der_EHEPARTNER"), QStringLiteral("Der Ehepartner"));
    }

    // Both partners are called Kim, so the rows force $PERSON(0) step by step to tell them apart:
    // by last name ("Kim Muster"), by birth date if the last names match ("Kim (01.02.1980)"), and
    // by role if the dates match too ("Kim (Steuerpflichtige)").
    void personNames_data()
    {
        QTest::addColumn<QString>("stpflName");
        QTest::addColumn<QString>("ehegatteName");
        QTest::addColumn<QString>("stpflGeb");
        QTest::addColumn<QString>("ehegatteGeb");
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty parameter, same first names") << "Muster" << "Probe" << "" << "" << "$PERSON()" << "Kim Muster";
        QTest::newRow("same first, other last") << "Muster" << "Probe" << "" << "" << "$PERSON(0)" << "Kim Muster";
        QTest::newRow("same names, birth dates differ") << "Muster" << "Muster" << "01.02.1980" << "03.04.1981"
                                                        << "$PERSON(0)" << "Kim (01.02.1980)";
        QTest::newRow("same names and birth dates") << "Muster" << "Muster" << "01.02.1980" << "01.02.1980"
                                                    << "$PERSON(0)" << "Kim (Steuerpflichtige)";
        QTest::newRow("0,0 first and last") << "Muster" << "Probe" << "" << "" << "$PERSON(0,0)" << "Kim Muster";
        QTest::newRow("child without person") << "Muster" << "Probe" << "" << "" << "$PERSON(5)" << "Kind Nr. -1";
    }
    void personNames()
    {
        QFETCH(QString, stpflName);
        QFETCH(QString, ehegatteName);
        QFETCH(QString, stpflGeb);
        QFETCH(QString, ehegatteGeb);
        QFETCH(QString, macro);
        Steuer* fall = haushalt(1, 2, 2, QStringLiteral("Kim"), QStringLiteral("0"));
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("Kim"));
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Name", stpflName);
        setze(fall, "Aa_[M]\\Aa0006_\\aa6_Name", ehegatteName);
        // The taxpayer's date decides for both fields, so a row gives either two birth dates or
        // none.
        if (!stpflGeb.isEmpty()) {
            setze(fall, "Aa_[M]\\Aa0001_\\aa1_Geburtsdatum", stpflGeb);
            setze(fall, "Aa_[M]\\Aa0006_\\aa6_Geburtsdatum", ehegatteGeb);
        }
        QTEST(expand(macro), "expected");
    }

    // Without a first name the macro answers with form of address and last name. The spouse's 3 is
    // neither Herr nor Frau; beside a male taxpayer it comes out as "Frau".
    void spouseWithoutFirstName()
    {
        Steuer* fall = haushalt(1, 1, 3, QString());
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Name", QStringLiteral("Muster"));
        setze(fall, "Aa_[M]\\Aa0006_\\aa6_Name", QStringLiteral("Probe"));
        QCOMPARE(expand("$PERSON(1,1)"), QStringLiteral("Frau Probe"));
    }

    // A name is data: a macro written inside it must not be replaced in turn, and its special
    // characters are escaped for the format of the context.
    void namesAreLiteralAndEscaped()
    {
        Steuer* fall = haushalt(0, 1, 0, QString());
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("$STEUERPFLICHTIGER<b>"));
        parseStruct html;
        QCOMPARE(expand("$PERSON(0)", &html), QStringLiteral("$STEUERPFLICHTIGER&lt;b&gt;"));
        parseStruct rtf(nullptr, QString(), nullptr, parseStruct::DECO_RTF);
        setze(fall, "Aa_[M]\\Aa0001_\\aa1_Vorname", QStringLiteral("{Jörg}"));
        // RTF needs a backslash before a literal brace, and ö, code point 246, becomes a Unicode
        // escape followed by a question mark for readers that cannot show it.
        QCOMPARE(expand("$PERSON(0)", &rtf), QStringLiteral("\\{J\\u246?rg\\}"));
    }
};

// The class with Q_OBJECT lives in a source file, so its moc output has to be included after it;
// without that the meta-object code would be missing at link time.
QUON_TEST(TstRepdefPerson)
#include "tst_repdefperson.moc"
