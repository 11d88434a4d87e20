/*
 * Checks how a function call in a form text is answered: the name is turned into an id, the id
 * selects a body, and the body writes a result text and a type code. The codes seen here are 0 for
 * no value, 1 for a number, 2 for text and 3 for a date. The tests share the program mode, the
 * captured log, the hooks and the options store. init() resets the first two before each test,
 * while a test that sets a hook, a store path or a case slot takes it back itself.
 */
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserstruct.h>
#include <platform/system/log.h>
#include <steuer/assfunc.h>
#include <steuer/parserfunctionmgr.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// One line of the fixture, which has the id first and then the name, parted by a single space.
struct NameRow {
    int id;
    QString name;
};

// The names and ids the form texts rely on, kept as a fixture beside the test.
QList<NameRow> expectedNames()
{
    // A file that cannot be opened gives an empty list rather than a failure here. nameTable()
    // notices it, since it asks for 138 rows.
    QList<NameRow> rows;
    QFile f(QuonTest::sourceDir() + QStringLiteral("/tests/steuer/assistant_function_names.txt"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!f.atEnd()) {
        const QStringList parts = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(' '));
        // trimmed() takes off the line end. A blank line splits into one part and is skipped, as
        // is a line with more than two.
        if (parts.size() == 2)
            rows.append({parts.at(0).toInt(), parts.at(1)});
    }
    return rows;
}

QStringList assertTexts()
{
    QStringList out;
    for (const auto& a : KltPlatformApi::LogCapture::asserts())
        out << a.text;
    return out;
}

// Sets the program mode for one scope, so that it is also taken back when a failed check leaves
// the test early. The destructor sets 0 and not the mode before, so guards must not be nested.
struct ModeGuard {
    explicit ModeGuard(quint32 mode) { KLT::Project::setCurrentModi(mode); }
    ~ModeGuard() { KLT::Project::setCurrentModi(0); }
};

// The hook is given only a case index, so the test passes its answer through this variable.
bool g_beide = false;
bool beideHook(const ProjektIndex&) { return g_beide; }

} // namespace

class TstAssFunc : public QObject
{
    Q_OBJECT

private slots:
    // Runs before each data row as well, so a log check sees only what its own row caused.
    void init()
    {
        KLT::Project::setCurrentModi(0);
        KltPlatformApi::LogCapture::clear();
    }

    void nameTable()
    {
        const QList<NameRow> rows = expectedNames();
        QCOMPARE(rows.size(), 138);
        const ParserFunctionMgr& mgr = parserFunctionMgr();
        // Equal counts together with the lookup of each fixture name mean that the table holds no
        // name the fixture lacks.
        QCOMPARE(mgr.names().size(), 138);
        for (const NameRow& row : rows)
            QCOMPARE(mgr.getFunctionId(row.name), row.id);
        // These four ids lie in a gap of the table, and no name may be given one of them.
        for (int id = 115; id <= 118; ++id)
            QVERIFY2(!mgr.names().values().contains(id), qPrintable(QString::number(id)));
        // Lookup is case-sensitive: getSteuer is a function, GetSteuer is not. It gets the same id
        // 142 as an empty name, which is the manager's mark for unknown.
        QCOMPARE(mgr.getFunctionId(QStringLiteral("GetSteuer")), 142);
        QCOMPARE(mgr.getFunctionId(QString()), 142);
        QCOMPARE(mgr.getUnknownId(), 142);
    }

    void registerNameLastWins()
    {
        // A manager of its own starts with the full table, so the changed id does not reach the
        // shared one that other tests look names up in.
        ParserFunctionMgr mgr;
        QVERIFY(mgr.registerName(QStringLiteral("getSteuer"), 7));
        QCOMPARE(mgr.getFunctionId(QStringLiteral("getSteuer")), 7);
        // The count stays at 138 because the second registration replaces the id of a known name
        // and adds no entry.
        QCOMPARE(mgr.names().size(), 138);
    }

    // Every name without a body takes the not-handled path, logs its name
    // and leaves the result alone; a name that is no assistant function is
    // silently left to the other plug-ins.
    void dispatchNotHandled()
    {
        AssiUserParserfunction f;
        for (const NameRow& row : expectedNames()) {
            if (assiFunctionBody(row.id))
                continue;  // built: its own tests cover it
            // Cleared for each name, so that the single assertion expected below belongs to this
            // call.
            KltPlatformApi::LogCapture::clear();
            QString result = QStringLiteral("unverändert");
            // 9 is none of the type codes used for an answer, so a call that wrote the type would
            // be noticed.
            int type = 9;
            QCOMPARE(f.parse(row.name, QString(), result, type, nullptr), 0);
            QCOMPARE(result, QStringLiteral("unverändert"));
            QCOMPARE(type, 9);
            const auto asserts = KltPlatformApi::LogCapture::asserts();
            QCOMPARE(asserts.size(), 1);
            QVERIFY(asserts.first().file.contains(QLatin1String("assfunc")));
            QCOMPARE(asserts.first().text, "false Funktion " + row.name + " nicht behandelt!");
        }
        KltPlatformApi::LogCapture::clear();
        QString result = QStringLiteral("x");
        int type = 2;
        // The capital G makes this an unknown name. Unlike a known name without a body it must log
        // nothing, since another plug-in may answer it.
        QCOMPARE(f.parse(QStringLiteral("GetSteuer"), QStringLiteral("1"), result, type, nullptr), 0);
        QCOMPARE(result, QStringLiteral("x"));
        QCOMPARE(type, 2);
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
    }

    void clientManagementAnswers_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("returns");
        QTest::addColumn<QString>("result");
        QTest::newRow("existSteuer") << "existSteuer" << 1 << "0";
        QTest::newRow("getSteuer") << "getSteuer" << 1 << "0";
        QTest::newRow("isOnePerStpfl") << "isOnePerStpfl" << 1 << "0";
        QTest::newRow("getSteuerberechnung") << "getSteuerberechnung" << 1 << "0";
        QTest::newRow("getAbgabeDialogFlags") << "getAbgabeDialogFlags" << 1 << "0";
        QTest::newRow("isA_Beide") << "isA_Beide" << 1 << "1";
        // The ending of this tag is read by the test: a row named this way runs its function's
        // real body, and its log is not checked.
        QTest::newRow("getNeujahrSteuer runs its body") << "getNeujahrSteuer" << 1 << "0";
        QTest::newRow("getGemerkteSteuer runs its body") << "getGemerkteSteuer" << 1 << "0";
        QTest::newRow("getSteuerberechnungNK6 runs its body") << "getSteuerberechnungNK6" << 1 << "0";
        QTest::newRow("getGemerkteSteuerberechnung runs its body") << "getGemerkteSteuerberechnung" << 1 << "0";
    }
    void clientManagementAnswers()
    {
        QFETCH(QString, name);
        ModeGuard mode(MANDVERW | EST);
        AssiUserParserfunction f;
        QString result = QStringLiteral("-");
        int type = 0;
        QFETCH(int, returns);
        QCOMPARE(f.parse(name, QStringLiteral("egal,1"), result, type, nullptr), returns);
        QTEST(result, "result");
        // The answers of client-management mode log nothing.
        if (!QByteArray(QTest::currentDataTag()).endsWith("runs its body"))
            QVERIFY(assertTexts().isEmpty());
        // The dash marks a result nobody wrote. Only a written answer has a type to check, and
        // each one here is a number.
        if (result != QLatin1String("-"))
            QCOMPARE(type, 1);
    }

    void throughTheEngine()
    {
        auto* factory = kxParserfunctionFactory::getParserfunctionFactory();
        // The factory is shared by the whole program, so the function is added only if its place
        // is free and is taken out again at the end.
        if (!factory->getFunction(QStringLiteral("AssiUserFunc"), 3))
            factory->addFunction(QStringLiteral("AssiUserFunc"), new AssiUserParserfunction, 3);
        ModeGuard mode(MANDVERW);
        // isA_Beide() answers 1 and getSteuer(1) answers 0, so the expression is 1 && !0, which is
        // 1.
        QCOMPARE(kx_execute(QStringLiteral("isA_Beide() && !getSteuer(1)"), nullptr), 1);
        QVERIFY(factory->removeFunction(QStringLiteral("AssiUserFunc"), 3));
    }

    void autoBesitzer_data()
    {
        QTest::addColumn<bool>("beide");
        QTest::addColumn<bool>("stpfl");
        QTest::addColumn<bool>("gatte");
        QTest::addColumn<int>("expected");
        // The answer adds 1 for the taxpayer and 2 for the spouse, giving 3 for both. When only
        // one return is filed the printer options are not used and the default comes back.
        QTest::newRow("both filed, both printed") << true << true << true << 3;
        QTest::newRow("both filed, spouse printed") << true << false << true << 2;
        QTest::newRow("both filed, taxpayer printed") << true << true << false << 1;
        QTest::newRow("both filed, none printed") << true << false << false << 0;
        QTest::newRow("one filed") << false << true << true << 0;
    }
    void autoBesitzer()
    {
        QFETCH(bool, beide);
        QFETCH(bool, stpfl);
        QFETCH(bool, gatte);
        QTemporaryDir dir;
        // The options go to a temporary file, so the test neither reads nor changes the settings
        // of the user running it.
        kxOptionsGlobal::setStorePath(dir.filePath(QStringLiteral("options.ini")));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(stpfl), QStringLiteral("AuswahlStpfl"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(gatte), QStringLiteral("AuswahlGatte"), QStringLiteral("Printer"));
        g_beide = beide;
        assiHooks().beideErklaerungenAbgabe = &beideHook;
        // The default 0 stands apart from every answer the options can give.
        QTEST(int(besitzerFromKeyword(BESITZER_KEINER, QStringLiteral("AUTOBESITZER"), ProjektIndex(0))), "expected");
        assiHooks().beideErklaerungenAbgabe = nullptr;
        // With the hook gone the default is returned even in the first row, where both persons are
        // chosen for printing.
        QCOMPARE(besitzerFromKeyword(BESITZER_KEINER, QStringLiteral("AUTOBESITZER"), ProjektIndex(0)), BESITZER_KEINER);
        kxOptionsGlobal::setStorePath(QString());
    }

    void ownerKeywords_data()
    {
        QTest::addColumn<QString>("keyword");
        QTest::addColumn<int>("expected");
        QTest::newRow("digit") << "2" << 2;
        QTest::newRow("letter") << "M" << 1;
        QTest::newRow("both") << "B" << 3;
        // Keywords are case-sensitive: AUTOBESITZER in small letters is no keyword, so the
        // caller's default of 3 comes back.
        QTest::newRow("unknown gives default") << "autobesitzer" << 3;
        QTest::newRow("empty gives default") << "" << 3;
    }
    void ownerKeywords()
    {
        QFETCH(QString, keyword);
        QTEST(int(besitzerFromKeyword(BESITZER_BEIDE, keyword, ProjektIndex(0))), "expected");
    }

    void variableValue_data()
    {
        QTest::addColumn<DatenTyp>("value");
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("logged");
        // 123450 cents are 1234.50 €. The text has a point and no closing zero, because the
        // expression engine reads it again as a number.
        QTest::newRow("money, plain with point") << DatenTyp(EuroType::fromCents(123450)) << "1234.5" << 1 << false;
        // Rounded, not cut off: 1.23456789 becomes 1.234568.
        QTest::newRow("double, six decimals") << DatenTyp(1.23456789) << "1.234568" << 1 << false;
        QTest::newRow("whole number") << DatenTyp(-42) << "-42" << 1 << false;
        QTest::newRow("date") << DatenTyp(zDate(3, 4, 1970)) << "03.04.1970" << 3 << false;
        QTest::newRow("empty date") << DatenTyp(zDate()) << "" << 3 << false;
        // The type follows the stored value and not its look, so a text of digits remains text.
        QTest::newRow("text") << DatenTyp(QStringLiteral("12")) << "12" << 2 << false;
        QTest::newRow("truth value") << DatenTyp(true) << "1" << 1 << false;
        QTest::newRow("no value") << DatenTyp() << "" << 0 << true;
    }
    void variableValue()
    {
        QFETCH(DatenTyp, value);
        Varlist list(QStringLiteral("Tst"));
        Variable* var = list.addVar(QStringLiteral("v"));
        var->setValue(value);
        QString result;
        int type = -1;
        // The last argument is the number of decimals, which the row with the double depends on.
        getVariableValue(var, result, type, 6);
        QTEST(result, "result");
        QTEST(type, "type");
        QTEST(!KltPlatformApi::LogCapture::asserts().isEmpty(), "logged");
    }
    // A missing variable counts as the number 0, while a variable without a value gives an empty
    // text of type 0 and is logged.
    void variableValueNone()
    {
        QString result = QStringLiteral("x");
        int type = 2;
        getVariableValue(nullptr, result, type, 6);
        QCOMPARE(result, QStringLiteral("0"));
        QCOMPARE(type, 1);
    }

    void moduleParsers()
    {
        int type = -1;
        // With no hook set, FAHRTEN still answers the number 0, but KM has no answer at all and
        // comes back empty with type 0.
        QCOMPARE(callFabuParser(QStringLiteral("FAHRTEN"), false, type), QStringLiteral("0"));
        QCOMPARE(type, 1);
        QCOMPARE(callFabuParser(QStringLiteral("KM"), false, type), QString());
        QCOMPARE(type, 0);
        assiHooks().fabuParser = [](const QString& key, bool, QString& text, int& t) { text = key + "!"; t = 2; };
        QCOMPARE(callFabuParser(QStringLiteral("KM"), true, type), QStringLiteral("KM!"));
        QCOMPARE(type, 2);
        assiHooks().fabuParser = nullptr;

        QCOMPARE(callKontParser(QStringLiteral("SALDO"), false, type), QStringLiteral("0"));
        QCOMPARE(type, 1);
        // Up to here the missing hook was covered by a plain 0. In this mode the same key gives an
        // empty text of type 0 until a hook answers it.
        ModeGuard mode(EUE);
        QCOMPARE(callKontParser(QStringLiteral("SALDO"), false, type), QString());
        QCOMPARE(type, 0);
        assiHooks().kontParser = [](const ProjektIndex&, const QString&, bool, QString& text, int& t) { text = "7"; t = 1; };
        QCOMPARE(callKontParser(QStringLiteral("SALDO"), false, type), QStringLiteral("7"));
        assiHooks().kontParser = nullptr;
        QVERIFY(!getZorvanePlugin(0));
    }

    void unknownVariableName()
    {
        const QString name = QStringLiteral("getSteuerberechnung"), args = QStringLiteral("ZVE_FALSCH");
        QString result = QStringLiteral("x");
        int type = 2;
        parseStruct check;
        // While a formula is being checked, an unknown variable belongs in the list of errors in
        // the parse structure. Otherwise it goes to the log.
        check.setCheckError(true);
        // The call writes through to the local result and type, which is why these are compared
        // after it.
        AssiCall inCheck{6, name, args, result, type, &check, ProjektIndex(0)};
        QCOMPARE(inCheck.unknownVariable(QStringLiteral("Variable ZVE_FALSCH unbekannt")), 1);
        QCOMPARE(result, QStringLiteral("0"));
        QCOMPARE(type, 1);
        QCOMPARE(check.errors().size(), 1);
        QCOMPARE(check.errors().first().text + check.errors().first().message,
                 QStringLiteral("ZVE_FALSCH unbekannt bei getSteuerberechnung"));
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());

        // Checking is off in a new parseStruct, so the same call must leave its error list empty.
        parseStruct plain;
        AssiCall outside{6, name, args, result, type, &plain, ProjektIndex(0)};
        outside.unknownVariable(QStringLiteral("Variable ZVE_FALSCH unbekannt"));
        QVERIFY(plain.errors().isEmpty());
        QCOMPARE(assertTexts(), QStringList{QStringLiteral("Variable ZVE_FALSCH unbekannt")});
    }

    void caseIndexOfContext()
    {
        // A case is put in slot 3 so that the slot can be told from the record alone: caseIndex()
        // follows the record in the context up to its case.
        kx_setSteuerPtr(ProjektIndex(3), std::make_unique<Steuer>());
        DatenBase* aa = GetSteuerPtr(ProjektIndex(3))->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
        aa->setClassName(QStringLiteral("Aa0001_"));
        parseStruct ps(aa);
        QCOMPARE(AssiUserParserfunction::caseIndex(&ps).slot(), 3);
        // This record belongs to no case, so there is nothing to follow and the active slot is
        // answered, just as for a null context.
        DatenBase loose(QStringLiteral("Lose"));
        parseStruct other(&loose);
        QCOMPARE(AssiUserParserfunction::caseIndex(&other).slot(), ProjektIndex::activeIndex().slot());
        QCOMPARE(AssiUserParserfunction::caseIndex(nullptr).slot(), ProjektIndex::activeIndex().slot());

        DatenBase* root = GetSteuerPtr(ProjektIndex(3));
        QCOMPARE(getAa0001(root, QStringLiteral("Aa_[M]\\Aa0001_"), false, true, false, false), aa);
        // The path leads to the same record as before, but its class name is Aa0001_, so the
        // getter for another class returns null.
        QVERIFY(!getSts0003(root, QStringLiteral("Aa_[M]\\Aa0001_"), false, true, false, false));
        QVERIFY(!getAa0001(nullptr, QStringLiteral("Aa_[M]\\Aa0001_"), false, true, false, false));
        // No cleanup() exists in this class, so the slot is emptied here.
        DeleteSteuerPtr(true, ProjektIndex(3));
    }
};

QUON_TEST(TstAssFunc)
#include "tst_assfunc.moc"
