/*
 * Tests the expression parser and the macro expander on a small case built in memory. An
 * expression goes through kx_execute() and a text with "$" macros through kx_replaceMacroText(); a
 * parseStruct tells both which data object and record relative names belong to. Macros such as
 * $IF, $VAL and $GET lead back into expressions or case data, which is why both are tested
 * together. Plug-in functions, the macro table, the hooks and the open case are shared by the
 * whole process, so tests that fill them mostly take their entries out again or limit them to a
 * scope. Later tests register handlers of their own to check name matching, literal data and the
 * nesting bound.
 */
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>
#include <platform/core/translation.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserhooks.h>
#include <platform/expressions/parserreplace.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <memory>

namespace {

// A small case: taxpayer record with name and birth date, a child record
// with instance number 2, and an amount.
std::unique_ptr<DatenBase> buildCase()
{
    // The returned root owns the tree. GetDB() with true creates the records along the path, and
    // the aa and ki pointers are borrowed from the root.
    auto root = std::make_unique<DatenBase>(QStringLiteral("Steuer"));
    DatenBase* aa = root->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
    aa->addVar(QStringLiteral("aa1_Name"))->setValue(DatenTyp(QStringLiteral("Muster")));
    aa->addVar(QStringLiteral("aa1_Geburtsdatum"))->setValue(DatenTyp(zDate(3, 4, 1970)));
    aa->addVar(QStringLiteral("aa1_beideEintragen"))->setValue(DatenTyp(1));
    // Exists but has no value. The tests use it as the empty operand, as opposed to a path that
    // doesn't exist.
    aa->addVar(QStringLiteral("aa1_Leer"));
    // 123456 cents, read as 1234.56 in expressions and as 1.234,56 in macro text.
    aa->addVar(QStringLiteral("aa1_Betrag"))->setValue(DatenTyp(EuroType::fromCents(123456)));
    DatenBase* ki = root->GetDB(QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{2}"), true);
    ki->addVar(QStringLiteral("ki1_Vorname"));
    ki->addVar(QStringLiteral("ki1_Schulgeld"))->setValue(DatenTyp(EuroType::fromCents(50000)));
    ki->addVar(QStringLiteral("ki1_hatSchulgeld"))->setValue(DatenTyp(1));
    return root;
}

// A plug-in that answers the names it was given and counts every question.
class CountingFunction : public kxParserfunction
{
public:
    // The counter belongs to the caller and has to outlive the plug-in, because parse() writes
    // through the pointer.
    CountingFunction(QString name, QString answer, int type, int* asked)
        : m_name(std::move(name)), m_answer(std::move(answer)), m_type(type), m_asked(asked) {}
    // Returns 1 when it answers and 0 to pass the question on. The counter and lastArgs are
    // updated before the name is compared, so declined questions count too.
    int parse(const QString& name, const QString& args, QString& result, int& resultType, parseStruct*) override
    {
        ++*m_asked;
        lastArgs = args;
        if (name != m_name)
            return 0;
        result = m_answer;
        resultType = m_type;
        return 1;
    }
    // Static, so a test can read the arguments after handing the object to the factory. The
    // instances share it, and the last one asked leaves its arguments here.
    static QString lastArgs;

private:
    QString m_name, m_answer;
    int m_type;
    int* m_asked;
};
// A static data member that isn't inline needs this definition outside the class.
QString CountingFunction::lastArgs;

} // namespace

class TstParserEngine : public QObject
{
    Q_OBJECT

private slots:
    void expressions_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<int>("expected");
        QTest::newRow("date set differs from badDate") << "get(aa1_Geburtsdatum)!=badDate()" << 1;
        QTest::newRow("empty date equals badDate") << "get(aa1_Leer)==badDate()" << 1;
        QTest::newRow("compare with number") << "get(aa1_beideEintragen)==1" << 1;
        // Nothing follows the operator, so the right side is empty: "Muster" differs from empty,
        // which gives 1.
        QTest::newRow("text not empty") << "get(aa1_Name)!=" << 1;
        QTest::newRow("empty operand on empty value") << "get(aa1_Leer)==" << 1;
        QTest::newRow("absolute path with instance") << "get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Schulgeld)!=0" << 1;
        QTest::newRow("missing first name empty") << "get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname)!=" << 0;
        // Instance 7 was not created. Reading it is not an error but gives an empty value, and
        // empty equals 0.
        QTest::newRow("unknown path is empty") << "get(Ki_[M]\\Ki0000_\\Ki0001_{7}\\ki1_Schulgeld)==0" << 1;
        QTest::newRow("and") << "get(aa1_beideEintragen)==1 && get(aa1_Name)==Muster" << 1;
        QTest::newRow("and false") << "get(aa1_beideEintragen)==1 && get(aa1_Name)==\"Anders\"" << 0;
        QTest::newRow("or") << "get(aa1_Leer)!=0 || get(aa1_beideEintragen)>0" << 1;
        QTest::newRow("not with parentheses") << "!(get(aa1_Leer)!=) && !(get(aa1_Leer)==1)" << 1;
        // 1234.56 lies between 1234.5 and 1234.57, so the cents must take part in the comparison.
        QTest::newRow("money against number") << "get(aa1_Betrag)>1234.5 && get(aa1_Betrag)<1234.57" << 1;
        QTest::newRow("arithmetic") << "(2+3)*4-20==0" << 1;
        // The int result is the value itself where it is whole, not just 0 or 1.
        QTest::newRow("value as integer") << "7" << 7;
        // Cutting 0.25 down to an int would give 0, that is false. A fraction other than zero has
        // to come out as 1.
        QTest::newRow("fraction is true") << "0.25" << 1;
        QTest::newRow("date literal") << "get(aa1_Geburtsdatum)==03.04.1970" << 1;
        QTest::newRow("date literal differs") << "get(aa1_Geburtsdatum)==23.11.1956" << 0;
        // Compared as dates, 03.04.1970 lies between the two bounds. Compared as texts both halves
        // would fail, since "03" sorts after "01" and before "31".
        QTest::newRow("date order") << "get(aa1_Geburtsdatum)<01.01.1971 && get(aa1_Geburtsdatum)>31.12.1969" << 1;
        // 30 February doesn't exist. Even "not equal" gives 0 against it, so a mistyped date
        // doesn't make a condition true.
        QTest::newRow("impossible date literal") << "get(aa1_Geburtsdatum)!=30.02.1970" << 0;
        QTest::newRow("record with data") << "isEdit(Ki_[M]\\Ki0000_\\Ki0001_{2})" << 1;
        // Instance 3 was not created, in contrast to instance 2 in the row above.
        QTest::newRow("missing record") << "isEdit(Ki_[M]\\Ki0000_\\Ki0001_{3})" << 0;
        QTest::newRow("context variable by bare name") << "Mann0_Frau1==1" << 1;
        QTest::newRow("context variable with get") << "get(Mann0_Frau1)!=0" << 1;
        // A syntax error gives 0, so a broken condition counts as false.
        QTest::newRow("syntax error") << "get(aa1_Name)==(" << 0;
    }
    void expressions()
    {
        QFETCH(QString, expression);
        QFETCH(int, expected);
        auto root = buildCase();
        // The first argument is the record that bare names like aa1_Name are looked up in; paths
        // starting at the root, such as Ki_[M], don't depend on it.
        parseStruct ps(QStringLiteral("Aa_[M]\\Aa0001_"), root.get(), nullptr, parseStruct::DECO_LF, QString());
        // Prepares the variable stack before setVar() puts the context variable on it.
        ps.initVarStack();
        // Stored as text on purpose: the rows compare it with the numbers 1 and 0.
        ps.setVar(QStringLiteral("Mann0_Frau1"), DatenTyp(QStringLiteral("1")));
        QCOMPARE(kx_execute(expression, &ps), expected);
    }

    // The type column holds the ergType as a number: in these rows 0 goes with an empty value, 1
    // with a number, 2 with a text and 3 with a date.
    void valueText_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        // An expression gives money with a decimal point and without grouping, unlike $GET, which
        // formats it for the reader.
        QTest::newRow("money plain") << "get(aa1_Betrag)" << "1234.56" << 1;
        QTest::newRow("date") << "get(aa1_Geburtsdatum)" << "03.04.1970" << 3;
        QTest::newRow("text") << "get(aa1_Name)" << "Muster" << 2;
        // The parenthesis inside the quotes is text and closes nothing; the quotes themselves are
        // not part of the result.
        QTest::newRow("quoted text") << "\"a)b\"" << "a)b" << 2;
        QTest::newRow("empty") << "get(aa1_Leer)" << "" << 0;
    }
    void valueText()
    {
        QFETCH(QString, expression);
        auto root = buildCase();
        parseStruct ps(root.get(), QStringLiteral("Aa_[M]\\Aa0001_"));
        ergType type = ERG_UNBEKANNT;
        QTEST(kx_execute(expression, &ps, type, true), "text");
        QTEST(int(type), "type");
    }

    void setWritesInTheVariablesType()
    {
        auto root = buildCase();
        parseStruct ps(root.get(), QStringLiteral("Aa_[M]\\Aa0001_"));
        // Building the case sets values too, so the flag for unsaved changes is cleared first.
        // That way the check below can be met by set() alone.
        root->ClearSichernNoetig();
        QCOMPARE(kx_execute(QStringLiteral("set(Aa_[M]\\Aa0001_\\aa1_Geburtsdatum,23.11.1956)"), &ps), 1);
        QCOMPARE(kx_execute(QStringLiteral("get(aa1_Geburtsdatum)==23.11.1956"), &ps), 1);
        QVERIFY(root->SichernNoetig());
        // The second argument is evaluated before it is stored: 2+3 becomes 5. The variable keeps
        // its money type, so $GET shows 5,00 and not 5.
        QCOMPARE(kx_execute(QStringLiteral("set(aa1_Betrag,2+3)"), &ps), 1);
        QCOMPARE(root->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))->getVar(QStringLiteral("aa1_Betrag"))->getTyp(),
                 int(DatenTyp::EURO_TYPE));
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$GET(aa1_Betrag)"), &ps, nullptr), QStringLiteral("5,00"));
        // A record that is not there yet is made, as a form entry makes it.
        QCOMPARE(kx_execute(QStringLiteral("set(Aa_[M]\\Aa0006_\\aa6_Name,\"Beispiel\")"), &ps), 1);
        QCOMPARE(kx_execute(QStringLiteral("get(Aa_[M]\\Aa0006_\\aa6_Name)==Beispiel"), &ps), 1);
        // A path that doesn't fit the naming of records is refused with 0 instead of creating
        // something.
        QCOMPARE(kx_execute(QStringLiteral("set(Aa_[M]\\1Falsch_\\x,1)"), &ps), 0);
        parseStruct plain;
        // Here the value argument is missing and the parseStruct has no data object; the call
        // returns 0.
        QCOMPARE(kx_execute(QStringLiteral("set(aa1_Name)"), &plain), 0);
    }

    void pluginsAskedInOrderUntilOneAnswers()
    {
        // The plug-ins keep the addresses of these locals, so they have to leave the shared
        // factory before the function returns.
        int askedFirst = 0, askedSecond = 0;
        auto* factory = kxParserfunctionFactory::getParserfunctionFactory();
        factory->addFunction(QStringLiteral("TstFirst"),
                             new CountingFunction(QStringLiteral("other"), QStringLiteral("9"), 1, &askedFirst), 1);
        factory->addFunction(QStringLiteral("TstSecond"),
                             new CountingFunction(QStringLiteral("getPN"), QStringLiteral("2"), 1, &askedSecond), 2);
        // The first plug-in knows only "other" and declines, the second answers 2. One question to
        // each shows that the search goes on after a refusal and that nobody is asked twice.
        QCOMPARE(kx_execute(QStringLiteral("getPN(getBeideEintragen)==2"), nullptr), 1);
        QCOMPARE(askedFirst, 1);
        QCOMPARE(askedSecond, 1);
        // The argument arrives as written and is not evaluated as an expression first.
        QCOMPARE(CountingFunction::lastArgs, QStringLiteral("getBeideEintragen"));
        // Arguments are handed over raw, nested parentheses included.
        ergType type;
        // Neither the inner pair of parentheses nor the one inside the quotes ends the argument
        // list.
        QCOMPARE(kx_execute(QStringLiteral("getPN(f(1), \"x)\")"), nullptr, type, true), QStringLiteral("2"));
        QCOMPARE(CountingFunction::lastArgs, QStringLiteral("f(1), \"x)\""));
        // Removal takes the name together with the number it was added under.
        QVERIFY(factory->removeFunction(QStringLiteral("TstFirst"), 1));
        QVERIFY(factory->removeFunction(QStringLiteral("TstSecond"), 2));
        QVERIFY(!factory->getFunction(QStringLiteral("TstSecond"), 2));
    }

    void unknownFunctionInCheckModeIsRecorded()
    {
        parseStruct ps;
        // In check mode problems are collected in errors() for the caller, and the expression
        // still gives a result.
        ps.setCheckError(true);
        QCOMPARE(kx_execute(QStringLiteral("gibtEsNicht(1)"), &ps), 0);
        QCOMPARE(ps.errors().size(), 1);
        QCOMPARE(ps.errors().first().text, QStringLiteral("gibtEsNicht(1)"));
        // Syntax errors go to the error list in check mode, to the assertion log otherwise.
        KltPlatformApi::LogCapture::clear();
        QCOMPARE(kx_execute(QStringLiteral("1 =="), &ps), 0);  // compares with an empty operand: no error
        QCOMPARE(kx_execute(QStringLiteral("(1"), &ps), 0);
        // The unknown function from above and the unclosed parenthesis; "1 ==" added nothing.
        QCOMPARE(ps.errors().size(), 2);
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        parseStruct plain;
        // The same broken expression without check mode: now it is reported as an assertion in the
        // log.
        QCOMPARE(kx_execute(QStringLiteral("(1"), &plain), 0);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 1);
    }

    void noCaseOpen()
    {
        // Without a data object and without an open case every read is empty.
        kx_deleteAllSteuerPtr();
        // An empty read compared with an empty operand is true, so the 1 means "nothing there" and
        // not "found".
        QCOMPARE(kx_execute(QStringLiteral("get(Aa_[M]\\Aa0001_\\aa1_Name)=="), nullptr), 1);
        QCOMPARE(kx_replaceMacroText(QStringLiteral("[$GET(Aa_[M]\\Aa0001_\\aa1_Name)]"), nullptr, nullptr),
                 QStringLiteral("[]"));
        QCOMPARE(kx_execute(QString(), nullptr), 0);
    }

    void activeCaseReadWithoutContext()
    {
        // The global table takes over the new case, so it is fetched back with GetSteuerPtr() to
        // be filled. With a null context both entry points then read from this active case.
        kx_setSteuerPtr(ProjektIndex::activeIndex(), std::make_unique<Steuer>());
        DatenBase* aa = GetSteuerPtr(ProjektIndex::activeIndex())->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
        aa->addVar(QStringLiteral("aa1_Name"))->setValue(DatenTyp(QStringLiteral("Aktiv")));
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$GET(Aa_[M]\\Aa0001_\\aa1_Name)"), nullptr, nullptr),
                 QStringLiteral("Aktiv"));
        QCOMPARE(kx_execute(QStringLiteral("get(Aa_[M]\\Aa0001_\\aa1_Name)==Aktiv"), nullptr), 1);
        // Closes the case again, so that later tests with a null context don't read from it.
        kx_deleteAllSteuerPtr();
    }

    void macros_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("GET text") << "Name: $GET(aa1_Name)." << "Name: Muster.";
        QTest::newRow("GET money with CUR") << "$GET(aa1_Betrag) $CUR" << "1.234,56 €";
        QTest::newRow("IF then") << "$IF(get(aa1_beideEintragen)==1;beide;einer)" << "beide";
        // The first name is empty, so the condition is false and the last part is taken.
        QTest::newRow("IF else with empty operand")
            << "$IF(get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname)!=;$GET(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Vorname);das 2. Kind)"
            << "das 2. Kind";
        // ki1_hatSchulgeld is 1, so the outer condition fails and the inner $IF in its else part
        // decides. Line breaks and blanks of the chosen parts are kept, which explains the two
        // newlines in the result.
        QTest::newRow("IF nested over lines")
            << "$IF(get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_hatSchulgeld)==0;\n kein;\n $IF(get(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Schulgeld)!=0;\n  <nobr>$GET(Ki_[M]\\Ki0000_\\Ki0001_{2}\\ki1_Schulgeld) $CUR</nobr>;\n  null\n))"
            << "\n \n  <nobr>500,00 €</nobr>";
        QTest::newRow("IF without else") << "[$IF(0;ja)]" << "[]";
        // The semicolons that end &nbsp; and &#160; belong to the entities and must not split the
        // $IF into further parts.
        QTest::newRow("IF keeps entities") << "$IF(1;a&nbsp;b&#160;;c)" << "a&nbsp;b&#160;";
        // The counterpart: "&nix;" looks like an entity, but it follows another "&" and is the end
        // of a condition. This semicolon has to separate.
        QTest::newRow("IF condition ending in && word") << "$IF(1&&nix;ja;nein)" << "ja";
        QTest::newRow("VAL") << "$VAL(2*3)" << "6";
        QTest::newRow("TR") << "in $TR(TAVIREL) $TR(gespeichert)" << "in <TAVIREL> <gespeichert>";
        // The translation "Jahr $Y(1)" contains a macro itself and is expanded once more: 2023 + 1
        // gives 2024.
        QTest::newRow("TR expands again") << "$TR(JAHR)" << "Jahr 2024";
        // The parameter is an offset to the year from the hook, 2023; empty parentheses mean no
        // offset.
        QTest::newRow("Y") << "$Y(1)/$Y(-1)/$Y()" << "2024/2022/2023";
        QTest::newRow("semibold") << "$SEMIBOLD_ON()x$SEMIBOLD_OFF() <b style=\"$SEMIBOLD\">"
                                  << "<span style=\"font-weight:600\">x</span> <b style=\"font-weight:600\">";
        QTest::newRow("color and image") << "$COLOR(COLOR_TEXT_GRAY)|$IMAGE(STEUERSCH_PFEILE_ROT)"
                                         << "#808080|<img src=\":/img/STEUERSCH_PFEILE_ROT.png\"/>";
        QTest::newRow("image with size") << "$IMAGE(ICON_X,16,16) "
                                         << "<img src=\":/img/ICON_X.png\" width=\"16\" height=\"16\"/> ";
        // The link text is expanded, so $CUR becomes the euro sign, while the path goes into the
        // address as written.
        QTest::newRow("DLGSUB") << "$DLGSUB(AA[M]\\KI0000\\KI0001{2},<span>zum $CUR</span>)"
                                << "<a href=\"dlgsub:///AA[M]\\KI0000\\KI0001{2}\"><span>zum €</span></a>";
        // Without a second parameter the hook gets -1 as its mode.
        QTest::newRow("MODITITLE") << "$MODITITLE(1,512) $MODITITLE(0)" << "T1:512 T0:-1";
        QTest::newRow("unknown macro stays") << "$UNBEKANNT(1) $ 5" << "$UNBEKANNT(1) $ 5";
        // Without a closing parenthesis $TR counts as having no parameter: the hook gets an empty
        // key and gives "<>", and "(X" stays as ordinary text.
        QTest::newRow("unbalanced parameter") << "$TR(X" << "<>(X";
    }
    void macros()
    {
        QFETCH(QString, text);
        // The hooks stand in for the translation table, the tax year, colors, images and titles,
        // so the expected texts don't depend on the program's own data. They apply until the scope
        // object is destroyed.
        kxFormEngineHooks hooks;
        hooks.translate = [](const QString& key) {
            return key == QLatin1String("JAHR") ? QStringLiteral("Jahr $Y(1)") : QLatin1Char('<') + key + QLatin1Char('>');
        };
        hooks.steuerJahr = [] { return 2023; };
        hooks.color = [](const QString& key) { return key == QLatin1String("COLOR_TEXT_GRAY") ? QStringLiteral("#808080") : QString(); };
        hooks.imageSource = [](const QString& key) { return QStringLiteral(":/img/%1.png").arg(key); };
        hooks.modiTitle = [](int kind, qint64 mode) { return QStringLiteral("T%1:%2").arg(kind).arg(mode); };
        kxFormEngineHooksScope scope(hooks);
        auto root = buildCase();
        parseStruct ps(root.get(), QStringLiteral("Aa_[M]\\Aa0001_"));
        QTEST(kx_replaceMacroText(text, &ps, nullptr), "expected");
    }

    void trUsesTheTranslationTable()
    {
        // No hooks are installed here, so $TR goes to the program's own table. The expected text
        // is taken from there too, which keeps the test independent of its wording.
        const QString expected = kx_translate(QStringLiteral("DEFAULTTEXT_SUCHE"));
        QVERIFY(!expected.startsWith(QLatin1Char('[')));
        QCOMPARE(kx_replaceMacroText(QStringLiteral("($TR(DEFAULTTEXT_SUCHE))"), nullptr, nullptr), "(" + expected + ")");
        // A translation that names the year gets the program's tax year.
        QCOMPARE(kx_replaceMacroText(QStringLiteral("($TR(PROGJAHR))"), nullptr, nullptr),
                 QStringLiteral("(%1)").arg(GlobalInst::instance().getSteuerjahr_4(0)));
    }

    void getSetsState()
    {
        auto root = buildCase();
        parseStruct ps(root.get(), QStringLiteral("Aa_[M]\\Aa0001_"));
        kx_replaceMacroText(QStringLiteral("$GET(aa1_Betrag)"), &ps, nullptr);
        // The sign of the last value is kept in the shared table and overwritten by the next value
        // macro, so it has to be read right after the call.
        QCOMPARE(kxFormEngine::replaceTable().getState(), ReplaceDefBase::STATE_POSITIV);
        kx_replaceMacroText(QStringLiteral("$VAL(0-5)"), &ps, nullptr);
        QCOMPARE(kxFormEngine::replaceTable().getState(), ReplaceDefBase::STATE_NEGATIV);
        kx_replaceMacroText(QStringLiteral("$GET(aa1_Leer)"), &ps, nullptr);
        QCOMPARE(kxFormEngine::replaceTable().getState(), ReplaceDefBase::STATE_NULL);
        // Starts as true, so the check proves that the call sets it to false for a text without
        // macros.
        bool changed = true;
        kx_replaceMacroText(QStringLiteral("nichts"), &ps, &changed);
        QVERIFY(!changed);
    }

    void checkModeRecordsUnknownPath()
    {
        auto root = buildCase();
        parseStruct ps(root.get(), QStringLiteral("Aa_[M]\\Aa0001_"));
        ps.setCheckError(true);
        QCOMPARE(kx_replaceMacroText(QStringLiteral("<$GET(aa1_Fehlt)>"), &ps, nullptr), QStringLiteral("<>"));
        QCOMPARE(ps.errors().size(), 1);
        // The path and the message are compared joined together, so the test doesn't fix which of
        // the two holds the blank.
        QCOMPARE(ps.errors().first().text + ps.errors().first().message, QStringLiteral("aa1_Fehlt unbekannt"));
    }

    // Values from the case are inserted as they are: a name that looks like a
    // macro runs nothing, also when a handler expands it and hands it on.
    void dataIsNeverExpanded_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("GET of another field") << "$GET(aa1_Betrag)";
        // Expanded again, this open macro would swallow whatever follows it in the surrounding
        // text.
        QTest::newRow("open IF") << "$IF(";
        QTest::newRow("IF with separators") << "$IF(1;a;b)";
        // The ";" and ")" in this name would end a part of the surrounding $IF if the value were
        // inserted before the $IF is split.
        QTest::newRow("TR") << "$TR(X);)";
    }
    void dataIsNeverExpanded()
    {
        QFETCH(QString, name);
        auto root = buildCase();
        root->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"))->getVar(QStringLiteral("aa1_Name"))->setValue(DatenTyp(name));
        parseStruct ps(root.get(), QStringLiteral("Aa_[M]\\Aa0001_"));
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$GET(aa1_Name)"), &ps, nullptr), name);
        // The value passes through a second macro here, so its protection has to last until the
        // outer $IF is done.
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$IF(1;[$GET(aa1_Name)];x)"), &ps, nullptr), "[" + name + "]");
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$VAL(get(aa1_Name))"), &ps, nullptr), name);

        // The handlers registered below are static and get no data object, so the case reaches
        // them through this pointer. It is reset at the end because root dies with this function.
        s_root = root.get();
        ReplaceDefBase& table = kxFormEngine::replaceTable();
        // Both names lead to the same handler; the action number, 1 or 2, chooses the branch in
        // it.
        table.add(QStringLiteral("$TSTNAME"), &TstParserEngine::nameHandler, 1, 255, false, true);
        table.add(QStringLiteral("$TSTRAWNAME"), &TstParserEngine::nameHandler, 2, 255, false, true);
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$TSTNAME!"), nullptr, nullptr), name + "!");
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$TSTRAWNAME!"), nullptr, nullptr), name + "!");
        // Seen from inside the handler: kx_macroPlain() turns the expanded text back into the bare
        // name.
        QCOMPARE(s_plainSeen, name);
        // Code that builds macro text itself has to wrap foreign text in kx_macroLiteral(), or the
        // name would be expanded.
        QCOMPARE(kx_replaceMacroText("Hallo " + kx_macroLiteral(name), nullptr, nullptr), "Hallo " + name);
        s_root = nullptr;
    }

    void longestNameFirst()
    {
        ReplaceDefBase& table = kxFormEngine::replaceTable();
        // The three names start alike, and the shortest is added first. The action number in the
        // output shows which entry was hit, so neither the order of adding nor a shorter prefix
        // may decide.
        table.add(QStringLiteral("$TPERSON"), &TstParserEngine::echoHandler, 4, 255, false, true);
        table.add(QStringLiteral("$TPERSONICON"), &TstParserEngine::echoHandler, 80, 255, false, true);
        table.add(QStringLiteral("$TPERSONICONNAME"), &TstParserEngine::echoHandler, 28, 255, false, true);
        table.add(QStringLiteral("$TUNTOUCHED"), &TstParserEngine::untouchedHandler, 1, 255, false, true);
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$TPERSONICONNAME(0) $TPERSONICON(1) $TPERSON(f(g(2)),x)"),
                                     nullptr, nullptr),
                 QStringLiteral("28[0] 80[1] 4[f(g(2)),x]"));
        // A longer name that is not registered falls back to the longest one that is.
        QCOMPARE(kx_replaceMacroText(QStringLiteral("$TPERSONX"), nullptr, nullptr), QStringLiteral("4[]X"));
        // A handler that sets nothing leaves the macro as it stood.
        QCOMPARE(kx_replaceMacroText(QStringLiteral("a $TUNTOUCHED(1,2) b"), nullptr, nullptr),
                 QStringLiteral("a $TUNTOUCHED(1,2) b"));
    }

    void registeredListsFillTheTable()
    {
        // Taken before the list exists, for comparison once it is gone.
        const int before = kxFormEngine::replaceTable().count();
        {
            // The list is registered for the lifetime of this object, and its callback adds the
            // macros to the table. The inner block ends that lifetime before the checks below.
            kxReplaceRegFuncList list("000_Tst", [](ReplaceDefBase& t) {
                t.add(QStringLiteral("$TSTLIST"), &TstParserEngine::echoHandler, 7, 255, false, true);
            });
            QVERIFY(kxReplaceRegFuncList::listNames().contains(QStringLiteral("000_Tst")));
            QCOMPARE(kx_replaceMacroText(QStringLiteral("$TSTLIST(a)"), nullptr, nullptr), QStringLiteral("7[a]"));
        }
        QVERIFY(!kxFormEngine::replaceTable().find(QStringLiteral("$TSTLIST")));
        // Not an exact comparison: the table may hold fewer entries than before, but none may be
        // left over from the list.
        QVERIFY(kxFormEngine::replaceTable().count() <= before);
    }

    void runawayNestingStops()
    {
        // The result of this handler contains its own macro, so without a bound the expansion
        // would not end. Each round puts one more x in front.
        kxFormEngine::replaceTable().add(QStringLiteral("$TSTLOOP"), &TstParserEngine::loopHandler, 1, 255, false, true);
        KltPlatformApi::LogCapture::clear();
        const QString out = kx_replaceMacroText(QStringLiteral("$TSTLOOP"), nullptr, nullptr);
        QVERIFY(out.startsWith(QLatin1String("x")));
        // A handler whose result never shrinks stops at the bound as an error
        // of the text, not as a fault of the program.
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        // Searches the whole log, as other entries may stand before the message about the nesting.
        bool told = false;
        for (const auto& e : KltPlatformApi::LogCapture::entries())
            told = told || (e.level == KltPlatformApi::LogLevel::Error && e.text.contains(QLatin1String("zu tief verschachtelt")));
        QVERIFY(told);
    }

private:
    // Borrowed from dataIsNeverExpanded() and null outside of it.
    static DatenBase* s_root;
    // What the second branch of nameHandler() read, kept for the test to compare.
    static QString s_plainSeen;
    // Puts the name of the taxpayer into the text in the two ways open to a handler: as a literal
    // value, or as the result of an expansion of its own.
    static void nameHandler(RepNode* node, const QString&)
    {
        DatenTyp name;
        kxFormEngine::readValue(s_root, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Name"), name);
        if (node->getAction() == 1) {
            // Marks the name as literal, so that a "$" in it is not taken for a macro when the
            // result is scanned again.
            node->setDestLiteral(name.toQString());
            // Handing the replacement back keeps its literal parts literal.
            node->setDest(node->getDest());
        } else {
            // As handlers do: expand a $GET text themselves and hand the result on as macro text.
            parseStruct ps(s_root);
            // The result of a nested call carries the marks of its literal parts along, so it can
            // be handed to setDest() as macro text without the name being expanded.
            const QString expanded = kx_replaceMacroText(QStringLiteral("$GET(Aa_[M]\\Aa0001_\\aa1_Name)"), &ps, nullptr);
            s_plainSeen = kx_macroPlain(expanded);
            node->setDest(expanded);
        }
    }
    static void echoHandler(RepNode* node, const QString& params)
    {
        // Shows the action number and the raw parameters, as in "28[0]". The parameters are filled
        // in last, so a "%1" inside them would not be replaced.
        node->setDest(QStringLiteral("%1[%2]").arg(node->getAction()).arg(params));
    }
    static void untouchedHandler(RepNode*, const QString&) {}
    static void loopHandler(RepNode* node, const QString&) { node->setDest(QStringLiteral("x$TSTLOOP")); }
};
DatenBase* TstParserEngine::s_root = nullptr;
QString TstParserEngine::s_plainSeen;

QUON_TEST(TstParserEngine)
#include "tst_parserengine.moc"
