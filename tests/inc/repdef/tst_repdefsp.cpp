/*
 * Pins the table of report macros and what their handlers answer when little or no case data
 * exists. A text fixture lists each macro's name, action and handler name; expectedMacros() reads
 * it and handlersByName() turns the handler name into the function, so the registered table can be
 * compared entry by entry. Other tests expand whole texts through the engine or call a handler
 * directly on a RepNode and inspect its text, its done mark and the captured assertions. Cases,
 * captured log, active index and association connector are global, so tests reset what they
 * change.
 */
#include <inc/repdef/repdefsp.h>
#include <platform/expressions/parserreplace.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QMap>

namespace {

// One fixture line, its four fields in file order. The handler is kept as text because a file
// cannot name a function; handlersByName() resolves it.
struct MacroRow {
    int number;
    QString name;
    int action;
    QString handler;
};

// The macros the texts rely on, kept as a fixture beside the test.
QList<MacroRow> expectedMacros()
{
    QList<MacroRow> rows;
    QFile f(QuonTest::sourceDir() + QStringLiteral("/tests/inc/repdef/report_macros.txt"));
    // An unreadable fixture gives an empty list instead of an error here; the count check in
    // tableAfterStartUp() is what reports it.
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return rows;
    while (!f.atEnd()) {
        // Trimming drops the line break, which would otherwise stick to the handler name.
        // Splitting keeps empty parts, so fields must be separated by exactly one space: a double
        // space makes five parts and the line is skipped.
        const QStringList p = QString::fromUtf8(f.readLine()).trimmed().split(QLatin1Char(' '));
        if (p.size() == 4)
            rows.append({p.at(0).toInt(), p.at(1), p.at(2).toInt(), p.at(3)});
    }
    return rows;
}

// The map is built on first use and lives until the program ends, so the returned reference stays
// valid. An unknown name yields a null handler from value(). A new handler must be entered here
// before the fixture or doneMark_data() names it, since doneMark() calls the result without a
// check.
const QMap<QString, kxReplaceHandler>& handlersByName()
{
    static const QMap<QString, kxReplaceHandler> map{
        {QStringLiteral("RepStrFuncElster"), &RepStrFuncElster},
        {QStringLiteral("RepStrFuncNotizen"), &RepStrFuncNotizen},
        {QStringLiteral("RepStrFuncSpBescheidPrueferLine"), &RepStrFuncSpBescheidPrueferLine},
        {QStringLiteral("RepStrFuncSpDialog"), &RepStrFuncSpDialog},
        {QStringLiteral("RepStrFuncSpEkv"), &RepStrFuncSpEkv},
        {QStringLiteral("RepStrFuncSpGetBescheid"), &RepStrFuncSpGetBescheid},
        {QStringLiteral("RepStrFuncSpGetErstattung"), &RepStrFuncSpGetErstattung},
        {QStringLiteral("RepStrFuncSpGetFabu"), &RepStrFuncSpGetFabu},
        {QStringLiteral("RepStrFuncSpGetFbSteuer"), &RepStrFuncSpGetFbSteuer},
        {QStringLiteral("RepStrFuncSpGetKont"), &RepStrFuncSpGetKont},
        {QStringLiteral("RepStrFuncSpGetSteuer"), &RepStrFuncSpGetSteuer},
        {QStringLiteral("RepStrFuncSpLhvKuerzel"), &RepStrFuncSpLhvKuerzel},
        {QStringLiteral("RepStrFuncSpNaviImage"), &RepStrFuncSpNaviImage},
        {QStringLiteral("RepStrFuncSpNews"), &RepStrFuncSpNews},
        {QStringLiteral("RepStrFuncSpNimbraAccountName"), &RepStrFuncSpNimbraAccountName},
        {QStringLiteral("RepStrFuncSpPerson"), &RepStrFuncSpPerson},
        {QStringLiteral("RepStrFuncSpTitel"), &RepStrFuncSpTitel},
        {QStringLiteral("RepStrFuncSpVorauszahlungHint"), &RepStrFuncSpVorauszahlungHint},
    };
    return map;
}

} // namespace

class TstRepdefsp : public QObject
{
    Q_OBJECT

private slots:
    // Tests count captured assertions exactly and expect answers without a case, so messages and
    // cases from an earlier test must be gone.
    void init()
    {
        KltPlatformApi::LogCapture::clear();
        kx_deleteAllSteuerPtr();
    }

    void tableAfterStartUp()
    {
        const QList<MacroRow> rows = expectedMacros();
        // Comes first so that a missing or misformatted fixture stops the test here, rather than
        // letting the loops below pass over too few rows.
        QCOMPARE(rows.size(), 109);
        QVERIFY(kxReplaceRegFuncList::listNames().contains(QStringLiteral("001_DefVarkel")));
        const ReplaceDefBase& table = kxFormEngine::replaceTable();
        for (const MacroRow& row : rows) {
            // The shared table also holds macros of the engine itself, such as $GET, so entries
            // are looked up by name and not by position.
            const ReplaceDefBase::Entry* e = table.find(row.name);
            // A failed check leaves the test function, so the entry is not dereferenced when the
            // name is absent.
            QVERIFY2(e, qPrintable(row.name));
            QCOMPARE(e->action, row.action);
            QVERIFY2(e->handler == handlersByName().value(row.handler), qPrintable(row.name));
            QCOMPARE(e->depend, 255);
            QCOMPARE(e->flag1, false);
            QCOMPARE(e->flag2, true);
        }
        // Actions are signed: this entry carries -1, so the field must not become unsigned.
        QCOMPARE(table.find(QStringLiteral("$GETNEUJAHRSTEUER"))->action, -1);
        // Registration order is table order.
        ReplaceDefBase own;
        // A fresh table holds just what this one call registers, which makes both the count and
        // the positions comparable. The count is checked before the loop, so names().at(i) stays
        // in range.
        registerReplaceFunctions(own);
        QCOMPARE(own.count(), 109);
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(own.names().at(i), rows.at(i).name);
    }

    // Many macro names begin with another macro's name: "$PERSONICONNAME(0)" also starts with
    // "$PERSONICON" and "$PERSON". Matching must settle on the longest one, here action 28 and not
    // 80 or 4. The rows also vary what follows a name: a bracket, a full stop, a space or the end
    // of the text.
    void longerNamesReachTheirOwnAction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("action");
        QTest::newRow("PERSONICONNAME") << "$PERSONICONNAME(0)" << "$PERSONICONNAME" << 28;
        QTest::newRow("PERSONICON") << "$PERSONICON(1)" << "$PERSONICON" << 80;
        QTest::newRow("PERSON") << "$PERSON(0)" << "$PERSON" << 4;
        QTest::newRow("EHEPARTNERS_UNBESTIMMT") << "$EHEPARTNERS_UNBESTIMMT" << "$EHEPARTNERS_UNBESTIMMT" << 75;
        QTest::newRow("EHEPARTNERN_UNBESTIMMT") << "$EHEPARTNERN_UNBESTIMMT." << "$EHEPARTNERN_UNBESTIMMT" << 76;
        QTest::newRow("EHEPARTNER_UNBESTIMMT") << "$EHEPARTNER_UNBESTIMMT" << "$EHEPARTNER_UNBESTIMMT" << 77;
        QTest::newRow("EHEPARTNER") << "$EHEPARTNER und" << "$EHEPARTNER" << 44;
        QTest::newRow("GETBESCHEIDERLAEUTERUNGEN") << "$GETBESCHEIDERLAEUTERUNGEN(x)" << "$GETBESCHEIDERLAEUTERUNGEN" << 2;
        QTest::newRow("GETBESCHEID") << "$GETBESCHEID(x)" << "$GETBESCHEID" << 0;
        QTest::newRow("GET is the engine's") << "$GET(a)" << "$GET" << 0;
    }
    void longerNamesReachTheirOwnAction()
    {
        QFETCH(QString, text);
        const ReplaceDefBase::Entry* e = kxFormEngine::replaceTable().matchAt(text, 0);
        QVERIFY(e);
        QTEST(e->name, "name");
        // $GET belongs to the engine, so only its name is checked; the 0 in its row is a filler.
        if (e->name != QLatin1String("$GET"))
            QTEST(e->action, "action");
    }

    // With no case open every macro answers without touching case data: the
    // tax computation's macros their default answer, the ones whose work is
    // not built yet stay as they stood.
    void everyMacroWithoutCase()
    {
        // An empty string here means that the macro answers with nothing. That differs from having
        // no entry, in which case a person default or the unchanged macro text is expected.
        const QMap<QString, QString> defaults{
            {QStringLiteral("$GETSTEUER"), QString()},
            {QStringLiteral("$GETVORJAHR"), QString()},
            {QStringLiteral("$GETVORVORJAHR"), QString()},
            {QStringLiteral("$GETNEUJAHRSTEUER"), QString()},
            {QStringLiteral("$GETGEMERKTESTEUER"), QString()},
            {QStringLiteral("$GETERSTATTUNG"), QStringLiteral("Erstattung 0,00 €")},
            {QStringLiteral("$GETBESCHEID"), QString()},
            {QStringLiteral("$FORMATBESCHEIDSTR"), QString()},
            {QStringLiteral("$GETBESCHEIDERLAEUTERUNGEN"), QString()},
            {QStringLiteral("$GETABGABECHOICE"), QString()},
            {QStringLiteral("$GETFALLUUID"), QString()},
            {QStringLiteral("$GETABGABEFRISTTITLE"), QString()},
            {QStringLiteral("$GETABGABEFRISTTEXT"), QString()},
            {QStringLiteral("$GETABGABEFRISTGRUENDE"), QString()},
            {QStringLiteral("$GET_ERICFELD_MAXLENGTH"), QStringLiteral("999")},
            {QStringLiteral("$GET_TEXT_ELSTER_SIG_BELEGE_NOTWENDIG"), QString()},
            {QStringLiteral("$LAST_ELSTERABGABE_PROPERTY"), QString()},
            {QStringLiteral("$LAST_FORMULARABGABE_PROPERTY"), QString()},
            {QStringLiteral("$LAST_ABGABE_PROPERTY"), QString()},
            {QStringLiteral("$PERSONICONNAME"), QStringLiteral("MANN")},
            {QStringLiteral("$OWNERNAME"), QString()},
            {QStringLiteral("$LASTPRINTTIMESTAMP"), QString()},
            {QStringLiteral("$GETBUNDESLAND"), QString()}, // no assistant functions here
            {QStringLiteral("$LASTDIALOG"), QString()},
            {QStringLiteral("$PERSONICON"), QString()},
            {QStringLiteral("$STEUERKONTEXT"), QStringLiteral("0")},
            {QStringLiteral("$GETKMPKWPAUSCHAL"), QStringLiteral("0,30")},
            {QStringLiteral("$STEUERNUMMER"), QStringLiteral("nicht vorhanden")},
            {QStringLiteral("$IDENTIFIKATIONSNUMMER"), QStringLiteral("nicht vorhanden")},
            {QStringLiteral("$GENERATEETIN"), QString()},
            {QStringLiteral("$GET_BRIEFE_DIRECTORY"), QString()},
            {QStringLiteral("$GET_ANGEPASSTEVORLAGEN_DIRECTORY"), QString()},
            {QStringLiteral("$GETNOTIZENRTF"), QString()},
            {QStringLiteral("$DOPPELTEIDS"), QString()},
            {QStringLiteral("$DBTITEL"), QString()},
            {QStringLiteral("$NAVITITEL"), QString()},
            {QStringLiteral("$DLGTITLE"), QString()},
            {QStringLiteral("$GETKONT"), QStringLiteral("0")},
            {QStringLiteral("$KONTDBCONNECTIONID"), QStringLiteral("5")},
            {QStringLiteral("$GETFABU"), QString()},
            {QStringLiteral("$ISEKVCONNECT"), QStringLiteral("0")},
            {QStringLiteral("$GETEKVMANDANT"), QString()},
            {QStringLiteral("$GETFENKOSMNAVIIMAGE"), QStringLiteral("kxfile:///0")},
            {QStringLiteral("$GETNAVIGATIONICON"), QStringLiteral("ICON_STEUERN[n_s24]")},
            {QStringLiteral("$TRUNCATETEXT"), QStringLiteral("0")},
            {QStringLiteral("$TRUNCATEVAR"), QString()},
            {QStringLiteral("$LHVKUERZEL"), QString()},
            {QStringLiteral("$NIMBRA_ACCOUNTNAME"), QString()},
            {QStringLiteral("$GET_NEWSBLOCKWISE"), QString()},
            {QStringLiteral("$GET_NEWS_LISTED"), QString()},
            {QStringLiteral("$BESCHEIDPRUEFERLINE"),
             QStringLiteral("<tr><td>0</td><td class=\"rechts\">0 €</td><td class=\"rechts\">0 €</td>"
                            "<td class=\"rechts\">0 €</td><td></td>")},
        };
        // The person macros name the taxpayer; the grammar macros give their
        // default words ("$Der_EHEPARTNER" is "Der Ehepartner").
        auto personDefault = [](const MacroRow& row) -> QString {
            // An empty result means "no person default" and sends the caller on to the unchanged
            // macro text.
            if (row.handler != QLatin1String("RepStrFuncSpPerson"))
                return QString();
            if (row.action == 4 || row.action == 5)
                return QStringLiteral("Steuerpflichtiger");
            if (row.action < 29 || row.action > 77)
                return QString();
            // The sixteen pronouns fill actions 59 to 74 without a gap, so the offset from 59 is
            // the index: action 67 gives index 8, "Er", and action 74 gives index 15, "sein".
            // Moving an action number shifts the expected words.
            if (row.action >= 59 && row.action <= 74) {
                static const char* const pronouns[] = {"Ihm", "ihm", "Ihn", "ihn", "Ihm", "ihm", "Ihn", "ihn",
                                                       "Er", "er", "Er", "er", "Sein", "sein", "Sein", "sein"};
                return QString::fromLatin1(pronouns[row.action - 59]);
            }
            // Actions 75, 76 and 77 drop the _UNBESTIMMT suffix, so their words cannot be derived
            // from the name as below.
            if (row.action >= 75)
                return QStringList({"Ehepartners", "Ehepartnern", "Ehepartner"}).at(row.action - 75);
            // For the remaining actions the name is the answer once the dollar sign is cut and
            // underscores become spaces: "$des_EHEPARTNERS" turns into "des EHEPARTNERS" and then
            // "des Ehepartners".
            QString words = row.name.mid(1).replace(QLatin1Char('_'), QLatin1Char(' '));
            // Longer forms go first because the shorter ones are their prefixes. Replacing
            // STEUERPFLICHTIGE first would turn STEUERPFLICHTIGER into "SteuerpflichtigeR". The
            // search is case-sensitive, so a word already converted is not touched again.
            words = words.replace(QLatin1String("STEUERPFLICHTIGER"), QLatin1String("Steuerpflichtiger"))
                            .replace(QLatin1String("STEUERPFLICHTIGEN"), QLatin1String("Steuerpflichtigen"))
                            .replace(QLatin1String("STEUERPFLICHTIGE"), QLatin1String("Steuerpflichtige"))
                            .replace(QLatin1String("EHEPARTNERS"), QLatin1String("Ehepartners"))
                            .replace(QLatin1String("EHEPARTNER"), QLatin1String("Ehepartner"));
            return words;
        };
        QString text, expected;
        // The summary boxes are templates of their own (tst_repdefnavi).
        const QStringList boxes{QStringLiteral("$HTMLAGBDIALOG"), QStringLiteral("$HTMLAUSBILDUNGSFREIBETRAGDIALOG"),
                                QStringLiteral("$HTMLSCHULGELDDIALOG"), QStringLiteral("$HTMLKBKDIALOG"),
                                QStringLiteral("$HTMLENTLASTUNGSBETRAGDIALOG")};
        for (const MacroRow& row : expectedMacros()) {
            // Skipped before either string grows, so that text and expected stay aligned macro by
            // macro.
            if (boxes.contains(row.name))
                continue;
            // All macros go into one text with the parameter 0, even those that need none. A macro
            // that answers also swallows its brackets, so "$EHEPARTNER(0) " becomes "Ehepartner ".
            text += row.name + QStringLiteral("(0) ");
            const QString person = personDefault(row);
            // Asks contains() rather than testing the value, because an empty answer is a valid
            // expectation. A fixed default wins over a person default, and a macro with neither
            // must come back with its brackets untouched.
            expected += (defaults.contains(row.name) ? defaults.value(row.name)
                         : !person.isEmpty()        ? person
                                                    : row.name + QStringLiteral("(0)"))
                + QLatin1Char(' ');
        }
        QCOMPARE(kx_macroPlain(kx_replaceMacroText(text, nullptr, nullptr)), expected);
        // Only the macros that do not take "0" as their parameter say so.
        QStringList said;
        for (const auto& a : KltPlatformApi::LogCapture::asserts())
            said << a.text;
        // The lists are compared in order and in full, so an additional, missing or moved message
        // fails just like a changed wording.
        QCOMPARE(said, QStringList({QStringLiteral("TRUNCATETEXT: Längen-String  konnte nicht in Zahl umgewandelt werden."),
                                    QStringLiteral("$TRUNCATEVAR: Längen-String  konnte nicht in Zahl umgewandelt werden."),
                                    QStringLiteral("GETABGABEFRISTTITLE - Unbekannter Parameter 0"),
                                    QStringLiteral("GETABGABEFRISTTEXT - Unbekannter Parameter 0"),
                                    QStringLiteral("RepStrFuncEricFelder: Feldkennung 0 nicht gefunden."),
                                    QStringLiteral("RepStrFuncElster:GET_TEXT_ELSTER_SIG_BELEGE_NOTWENDIG Funktion "
                                                   "erwartet 3 Paramter: bool isBelegeNotwendig, bool "
                                                   "isFormularAnlagenNotwendig, string link_href_Value (optional).")}));
    }

    // Splits the handlers by whether they take back a node's done mark when called with action 500
    // and no parameter. RepStrFuncSpPerson is in neither list.
    void doneMark_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<bool>("marksNotDone");
        for (const QString& h : {"RepStrFuncSpTitel", "RepStrFuncElster", "RepStrFuncSpGetFabu", "RepStrFuncSpGetKont",
                                 "RepStrFuncNotizen", "RepStrFuncSpDialog", "RepStrFuncSpNimbraAccountName",
                                 "RepStrFuncSpNaviImage", "RepStrFuncSpEkv"})
            QTest::newRow(qPrintable(h)) << h << true;
        for (const QString& h : {"RepStrFuncSpGetSteuer", "RepStrFuncSpVorauszahlungHint", "RepStrFuncSpGetErstattung",
                                 "RepStrFuncSpGetFbSteuer", "RepStrFuncSpGetBescheid", "RepStrFuncSpBescheidPrueferLine",
                                 "RepStrFuncSpLhvKuerzel", "RepStrFuncSpNews"})
            QTest::newRow(qPrintable(h)) << h << false;
    }
    void doneMark()
    {
        QFETCH(QString, handler);
        QFETCH(bool, marksNotDone);
        RepNode node(500, nullptr, nullptr, QStringLiteral("$X"));
        // Set beforehand so that a handler which clears the mark can be told from one that leaves
        // it alone.
        node.setDone(true);
        handlersByName().value(handler)(&node, QString());
        QCOMPARE(node.isDone(), !marksNotDone);
    }

    // The association connector's macros answer from the connector the
    // program registered: connected or not, and its client text for client 1.
    void associationMacros_data()
    {
        QTest::addColumn<int>("state"); // -1 no connector, 0 not connected, 1 connected
        QTest::addColumn<QString>("expected");
        QTest::newRow("no connector") << -1 << QStringLiteral("0|");
        QTest::newRow("not connected") << 0 << QStringLiteral("0|");
        QTest::newRow("connected") << 1 << QStringLiteral("1|Mitglied 1: Meier");
    }
    void associationMacros()
    {
        QFETCH(int, state);
        QFETCH(QString, expected);
        // A connector is a pair of callbacks, one for the connection state and one for the client
        // text. The second answers in state 0 as well, yet "0|" is expected there, so the client
        // text must appear only while connected. Without a parameter the macro asks for client 1.
        if (state >= 0)
            setRepEkvConnector({[state] { return state == 1; },
                                [](int client) { return QStringLiteral("Mitglied %1: Meier").arg(client); }});
        const QString text =
            kx_macroPlain(kx_replaceMacroText(QStringLiteral("$ISEKVCONNECT|$GETEKVMANDANT"), nullptr, nullptr));
        // The connector is global and init() does not reset it. It is removed before the
        // comparison because a failing QCOMPARE returns at once and would leave it in place for
        // later tests.
        setRepEkvConnector({});
        QCOMPARE(text, expected);
    }

    // Calls the handler directly with one action it serves and one it does not. The first must
    // stay silent, which is checked before the second call, so that the single assertion counted
    // afterwards belongs to the unsupported action.
    void elsterReportsUnsupportedAction()
    {
        RepNode served(5000, nullptr, nullptr, QStringLiteral("$LAST_ELSTERABGABE_PROPERTY(x)"));
        RepStrFuncElster(&served, QStringLiteral("x"));
        QCOMPARE(served.getDestPlain(), QString());  // no filing: the empty text
        QVERIFY(KltPlatformApi::LogCapture::asserts().isEmpty());
        RepNode other(1, nullptr, nullptr, QStringLiteral("$X"));
        RepStrFuncElster(&other, QString());
        QCOMPARE(other.getDestPlain(), QString());
        QCOMPARE(KltPlatformApi::LogCapture::asserts().size(), 1);
        QCOMPARE(KltPlatformApi::LogCapture::asserts().first().text, QStringLiteral("RepStrFuncElster: Nicht unterstützte Aktion."));
        // The captured location must be in the handler's source, not in a shared logging helper.
        QVERIFY(KltPlatformApi::LogCapture::asserts().first().file.contains(QLatin1String("repdefsp")));
    }

    // Follows the lookup from a node to its project: the case that owns the node's data wins, and
    // whenever no case can be reached the active index is used.
    void projektIndex()
    {
        // Slot 1 is active and the case below sits in slot 5, so each result shows which of the
        // two paths produced it.
        ProjektIndex::setActiveIndex(ProjektIndex(1));
        QCOMPARE(projektIndexFromNode(nullptr).slot(), 1);
        RepNode bare(0, nullptr, nullptr, QString());
        QCOMPARE(projektIndexFromNode(&bare).slot(), 1);
        // This data has a root that is not a case, so climbing up from the child finds no project
        // and the active slot applies.
        DatenBase loose(QStringLiteral("Lose"));
        DatenBase* looseChild = loose.GetDB(QStringLiteral("Aa_[M]"), true);
        parseStruct looseCtx(looseChild);
        RepNode noCase(0, &looseCtx, nullptr, QString());
        QCOMPARE(projektIndexFromNode(&noCase).slot(), 1);

        // The registry takes ownership of the case, which is why it is fetched again through
        // GetSteuerPtr() afterwards.
        kx_setSteuerPtr(ProjektIndex(5), std::make_unique<Steuer>());
        DatenBase* aa = GetSteuerPtr(ProjektIndex(5))->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
        parseStruct inCase(aa);
        RepNode fromData(0, &inCase, nullptr, QString());
        QCOMPARE(projektIndexFromNode(&fromData).slot(), 5);
        // A context whose path resolves to nothing falls back to its base.
        parseStruct baseOnly(GetSteuerPtr(ProjektIndex(5)), QStringLiteral("Fehlt_[M]"));
        RepNode fromBase(0, &baseOnly, nullptr, QString());
        QCOMPARE(projektIndexFromNode(&fromBase).slot(), 5);
        // init() deletes cases but does not touch the active index, so slot 0 is restored here for
        // the tests that follow.
        ProjektIndex::setActiveIndex(ProjektIndex(0));
    }

    void kontDbConnection_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("empty") << "";
        QTest::newRow("any") << "SALDO";
    }
    void kontDbConnection()
    {
        QFETCH(QString, key);
        // Starts at a value other than the expected 1, which proves that the call writes its
        // output argument. The returned "5" is also what $KONTDBCONNECTIONID answers without a
        // case.
        int type = 0;
        QCOMPARE(kontDbConnectionId(key, true, type), QStringLiteral("5"));
        QCOMPARE(type, 1);
    }
};

QUON_TEST(TstRepdefsp)
#include "tst_repdefsp.moc"
