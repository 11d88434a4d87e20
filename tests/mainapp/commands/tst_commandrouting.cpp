/*
 * Checks the decisions behind command dispatch without a main window: the row an id takes in the
 * early stage and in the main switch, the way that row finishes, the step a takeover begins with,
 * and how companion programs and booking templates are run. Most tests feed data rows to functions
 * that depend on their arguments alone. The counter tests need just a plain QObject. Companion and
 * template tests script the expected messages, with a recorder for program starts and a counting
 * store for the templates.
 */
#include <mainapp/commands/commandrouting.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

using namespace CommandRouting;
namespace Ia = KltServices::Interaction;

namespace {
// A cash book's templates as the template commands see them.
class TemplateStore : public BookingTemplateStore
{
public:
    // The answers are preset by the test, while the counters below record calls. Kept apart, they
    // tell a call that returned 0 from no call at all.
    int refillAnswer = 0;
    int deleteAnswer = 0;
    int refills = 0;
    int deletes = 0;
    int refillBuchungsvorlagen() override
    {
        ++refills;
        return refillAnswer;
    }
    int deleteBuchungsvorlagen() override
    {
        ++deletes;
        return deleteAnswer;
    }
    // The name turns up in the message for a chart without templates, so the expected text there
    // has to match it.
    QString getKontenplanName() const override { return QStringLiteral("SKR 03"); }
};

QString makeExecutable(const QString& path)
{
    QFile f(path);
    // On failure the empty string comes back instead of the path; callers check for it before
    // relying on the file.
    if (!f.open(QIODevice::WriteOnly))
        return QString();
    f.write("#!/bin/sh\n");
    // Closing writes out the buffered content before the permissions change.
    f.close();
    // Adds the owner's execute bit to the permissions the file already has, instead of replacing
    // them.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}
} // namespace

class TestCommandRouting : public QObject
{
    Q_OBJECT
private slots:
    void earlyRoute_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<FirstRow>("row");
        QTest::newRow("1209 takeover by command") << 1209 << FirstRow::TakeoverByCommand;
        // A row apart from Tools, because the answers differ: the dispatch gives 1 for 1210, while
        // 4096 on the Tools row can still come back with 0 and reach the platform.
        QTest::newRow("1210 tool router, answer 1") << 1210 << FirstRow::ToolsResultDropped;
        QTest::newRow("1390 tool router, answer 1") << 1390 << FirstRow::ToolsResultDropped;
        QTest::newRow("1310 takeover") << 1310 << FirstRow::TakeoverStart;
        QTest::newRow("3061 as 1315") << 3061 << FirstRow::AfterOpenFile;
        QTest::newRow("1413 theme bar or view") << 1413 << FirstRow::ThemeBarOrView;
        QTest::newRow("1950 navi mode") << 1950 << FirstRow::NaviMode;
        QTest::newRow("3022 what-if") << 3022 << FirstRow::Planspiel;
        QTest::newRow("3064 first save") << 3064 << FirstRow::Save;
        // The view controller is reached by single listed ids as well as by ranges, and the listed
        // ids lie far apart.
        QTest::newRow("1373 listed view id") << 1373 << FirstRow::ViewController;
        QTest::newRow("3065 listed view id") << 3065 << FirstRow::ViewController;
        QTest::newRow("16784 listed view id") << 16784 << FirstRow::ViewController;
        QTest::newRow("2000 range start") << 2000 << FirstRow::ViewController;
        // Two closed ranges with a gap of two ids: 2000 to 2492 and 2495 to 2996. The rows sit on
        // both sides of each edge, so a bound that is off by one fails.
        QTest::newRow("2492 range end") << 2492 << FirstRow::ViewController;
        QTest::newRow("2493 gap") << 2493 << FirstRow::None;
        QTest::newRow("2494 gap") << 2494 << FirstRow::None;
        QTest::newRow("2495 second range") << 2495 << FirstRow::ViewController;
        QTest::newRow("2996 second range end") << 2996 << FirstRow::ViewController;
        QTest::newRow("2997 after the ranges") << 2997 << FirstRow::None;
        QTest::newRow("4096 tool range") << 4096 << FirstRow::Tools;
        QTest::newRow("24575 tool range end") << 24575 << FirstRow::Tools;
        QTest::newRow("24576 beyond tools") << 24576 << FirstRow::None;
        // 8832, 8800 and 9008 all lie between 4096 and 24575. Their own rows have to be matched
        // before the tool range, or the tool router would get them.
        QTest::newRow("8832 posts a retired id, not a tool") << 8832 << FirstRow::PostRetired;
        QTest::newRow("8800 view id inside the tool range") << 8800 << FirstRow::ViewController;
        QTest::newRow("9008 transmission report") << 9008 << FirstRow::TransmissionReport;
        QTest::newRow("1314 not early") << 1314 << FirstRow::None;
        QTest::newRow("1334 not early") << 1334 << FirstRow::None;
        QTest::newRow("3068 not early") << 3068 << FirstRow::None;
        // An id between listed ones must not be swept in, as would happen if the single ids were
        // merged into a range.
        QTest::newRow("1206 between listed ids") << 1206 << FirstRow::None;
        QTest::newRow("3018 between listed ids") << 3018 << FirstRow::None;
    }
    void earlyRoute()
    {
        QFETCH(int, id);
        QFETCH(FirstRow, row);
        // The function takes 16-bit ids; the largest one in the table, 24576, fits well below
        // 65535.
        QCOMPARE(firstRoute(quint16(id)), row);
    }

    void mainSwitchRoute_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<Row>("row");
        // The finish tells what happens after the row's work: Done ends with the answer 1,
        // ThenPlatform passes the id on, and OwnAnswer leaves the result to the handler. For 1317
        // the dispatch tests see both ends, depending on the user's reply.
        QTest::addColumn<Finish>("finish");
        QTest::newRow("800 top dialog") << 800 << Row::TopDialog << Finish::Done;
        // Pairs of neighbours mark where the dialog ids stop: 868 and 912 still belong to the top
        // dialog, 869 and 913 go to the platform.
        QTest::newRow("868 top dialog") << 868 << Row::TopDialog << Finish::Done;
        QTest::newRow("869 platform") << 869 << Row::Platform << Finish::ThenPlatform;
        QTest::newRow("912 top dialog") << 912 << Row::TopDialog << Finish::Done;
        QTest::newRow("913 platform") << 913 << Row::Platform << Finish::ThenPlatform;
        QTest::newRow("1200 always reaches the platform") << 1200 << Row::EditMenuIfActive << Finish::ThenPlatform;
        QTest::newRow("1240 edit menu") << 1240 << Row::EditMenu << Finish::ThenPlatform;
        QTest::newRow("1259 cash book") << 1259 << Row::CashBook << Finish::Done;
        QTest::newRow("1225 queued takeover") << 1225 << Row::EurTakeover << Finish::ThenPlatform;
        QTest::newRow("1224 queued takeover") << 1224 << Row::EurTakeoverMoss << Finish::ThenPlatform;
        QTest::newRow("1227 templates") << 1227 << Row::BookingTemplates << Finish::Done;
        QTest::newRow("1275 not listed") << 1275 << Row::Platform << Finish::ThenPlatform;
        // Neighbouring ids with different meaning: 1292 opens a case and is done, while 1291 is a
        // mode switch that gives its own answer.
        QTest::newRow("1292 open case") << 1292 << Row::OpenCase << Finish::Done;
        QTest::newRow("1291 mode switch") << 1291 << Row::ModeSwitchOrExit << Finish::OwnAnswer;
        QTest::newRow("1305 new case") << 1305 << Row::NewOrClose << Finish::OwnAnswer;
        QTest::newRow("1317 discard") << 1317 << Row::DiscardData << Finish::OwnAnswer;
        QTest::newRow("1306 back to the platform") << 1306 << Row::BackToOutsideProgram << Finish::OwnAnswer;
        QTest::newRow("1351 theme filter") << 1351 << Row::ThemeFilter << Finish::Done;
        QTest::newRow("1355 platform") << 1355 << Row::Platform << Finish::ThenPlatform;
        QTest::newRow("1605 help") << 1605 << Row::HelpByCommand << Finish::Done;
        QTest::newRow("1606 context help") << 1606 << Row::ContextHelp << Finish::Done;
        QTest::newRow("1683 version notes") << 1683 << Row::VersionNotes << Finish::Done;
        QTest::newRow("1684 platform") << 1684 << Row::Platform << Finish::ThenPlatform;
        QTest::newRow("3004 undo") << 3004 << Row::Undo << Finish::ThenPlatform;
        QTest::newRow("3044 nothing") << 3044 << Row::Nothing << Finish::Done;
        QTest::newRow("3060 new file") << 3060 << Row::NewOrClose << Finish::OwnAnswer;
        QTest::newRow("3068 exit") << 3068 << Row::ModeSwitchOrExit << Finish::OwnAnswer;
        // The companion ids are not one closed range: 3088 belongs to them, and so do 3090 and
        // 3096 in the path test, but 3093 in between goes to the platform.
        QTest::newRow("3088 companion") << 3088 << Row::Companion << Finish::ThenPlatform;
        QTest::newRow("3093 between companions") << 3093 << Row::Platform << Finish::ThenPlatform;
        QTest::newRow("3220 view controller") << 3220 << Row::ViewControllerCommand << Finish::OwnAnswer;
        QTest::newRow("3229 platform") << 3229 << Row::Platform << Finish::ThenPlatform;
        QTest::newRow("3431 elster help") << 3431 << Row::ElsterHelp << Finish::ThenPlatform;
        // The early stage puts this id on the tool row. The main switch knows nothing of tools, so
        // an id the tool router does not take falls through to the platform.
        QTest::newRow("4096 platform") << 4096 << Row::Platform << Finish::ThenPlatform;
    }
    void mainSwitchRoute()
    {
        QFETCH(int, id);
        QFETCH(Row, row);
        QFETCH(Finish, finish);
        const Route r = commandRoute(quint16(id));
        QCOMPARE(r.row, row);
        QCOMPARE(r.finish, finish);
    }

    void guardedIdsAreTheNewAndCloseCommands()
    {
        QList<int> guarded;
        // The counter is an int on purpose: a quint16 would wrap from 65535 to 0 and the loop
        // would never end.
        for (int id = 0; id <= 0xFFFF; ++id)
            if (isGuardedId(quint16(id)))
                guarded << id;
        // Covers all 65536 ids, so it catches an id guarded by mistake as well as one that lost
        // its guard. The loop runs upwards, hence the ascending list.
        QCOMPARE(guarded, (QList<int>{1305, 1334, 1335, 3060, 3079}));
    }

    void mutexGuardCountsNestedInvocations()
    {
        // A bare QObject is enough, because the count lives in a dynamic property of the object,
        // named after the command id, and not in the guard.
        QObject window;
        const QByteArray name("kxQuonCommandMutex_3079");
        QVERIFY(!window.property(name.constData()).isValid());
        {
            kxCommandMutexGuard outer(&window, 3079);
            QCOMPARE(outer.count(), 1);
            {
                kxCommandMutexGuard inner(&window, 3079);
                QCOMPARE(inner.count(), 2);
                // Both guards read the same property, so the outer one sees the inner one's
                // increment.
                QCOMPARE(outer.count(), 2);
                kxCommandMutexGuard other(&window, 3060);
                QCOMPARE(other.count(), 1); // separate ids, separate counters
            }
            QCOMPARE(outer.count(), 1);
        }
        // When the last guard goes, the property stays with the value 0 and is not removed, so
        // "ran before" and "never ran" remain distinguishable.
        QVERIFY(window.property(name.constData()).isValid());
        QCOMPARE(window.property(name.constData()).toInt(), 0);
        QCOMPARE(window.property("kxQuonCommandMutex_3060").toInt(), 0);
    }

    void mutexGuardReleasesOnException()
    {
        QObject window;
        try {
            kxCommandMutexGuard guard(&window, 1305);
            // Unwinding destroys the guard before the handler is entered. If the count stayed at
            // 1, each later run of the command on this window would look nested and be refused.
            throw std::runtime_error("abgebrochen");
        } catch (const std::runtime_error&) {
        }
        QCOMPARE(window.property("kxQuonCommandMutex_1305").toInt(), 0);
    }

    void takeoverRules_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<bool>("platformCase");
        QTest::addColumn<bool>("association");
        QTest::addColumn<QString>("option");
        QTest::addColumn<bool>("editionFK");
        QTest::addColumn<TakeoverStep>("step");
        const QString none;
        const QString last = QStringLiteral("/daten/vorjahr.quon");
        // With platformCase set, 1311 and 1338 get platform steps of their own, while 1310 goes on
        // to the rules below. The association flag is set in this row and does not change the
        // result.
        QTest::newRow("platform 1311 in mode 1") << 1311 << 0x1u << true << true << none << false
                                                 << TakeoverStep::PlatformFileForMode;
        QTest::newRow("platform 1338 in mode 0x200") << 1338 << 0x200u << true << false << none << false
                                                     << TakeoverStep::PlatformStartDue;
        QTest::newRow("platform 1310 never takes the platform branch")
            << 1310 << 0x1u << true << false << last << false << TakeoverStep::StartDue;
        // In rows a to e the mode alone settles the step: the option is empty there and no
        // association is connected. 0x80 and 0x100 both lead to the file question, 0x80000 and
        // 0x100000 share a step as well.
        QTest::newRow("a trade tax") << 1310 << 0x100u << false << false << none << false
                                     << TakeoverStep::ProgramFileChoice;
        QTest::newRow("a VAT return") << 1338 << 0x80u << false << false << none << false
                                      << TakeoverStep::ProgramFileChoice;
        QTest::newRow("b income-surplus") << 1311 << 0x200u << false << false << none << false
                                          << TakeoverStep::EurStartAssi;
        QTest::newRow("c VAT advance return") << 1310 << 0x20000u << false << false << none << false
                                              << TakeoverStep::ImportDueVA;
        QTest::newRow("d logbook") << 1310 << 0x4000000u << false << false << none << false
                                   << TakeoverStep::FabuDueAssi;
        QTest::newRow("e 0x80000") << 1310 << 0x80000u << false << false << none << false
                                   << TakeoverStep::ImportDueZM;
        QTest::newRow("e 0x100000") << 1338 << 0x100000u << false << false << none << false
                                    << TakeoverStep::ImportDueZM;
        // StartDueForFileAsk needs several things at once: mode 1, 2 or 0x10000, no connected
        // association and a filled option. Rows f, g and the first h row each take one of them
        // away and fall back to StartDue.
        QTest::newRow("f association connected") << 1311 << 0x1u << false << true << last << false
                                                 << TakeoverStep::StartDue;
        QTest::newRow("g none of 1, 2, 0x10000") << 1311 << 0x8u << false << false << last << false
                                                 << TakeoverStep::StartDue;
        QTest::newRow("h empty option") << 1311 << 0x1u << false << false << none << false
                                        << TakeoverStep::StartDue;
        QTest::newRow("h 1311 with option") << 1311 << 0x10000u << false << false << last << false
                                            << TakeoverStep::StartDueForFileAsk;
        // For 1338 the edition counts too. With FK and mode 0x1 the file step is chosen; mode 0x2,
        // or the same mode 0x1 without FK, gives StartDue.
        QTest::newRow("h 1338 FK outside mode 2") << 1338 << 0x1u << false << false << last << true
                                                  << TakeoverStep::StartDueForFileAsk;
        QTest::newRow("h 1338 FK in mode 2") << 1338 << 0x2u << false << false << last << true
                                             << TakeoverStep::StartDue;
        QTest::newRow("h 1338 other edition") << 1338 << 0x1u << false << false << last << false
                                              << TakeoverStep::StartDue;
        // The option and the edition are both set here, yet 1310 keeps the plain start.
        QTest::newRow("h 1310 with option") << 1310 << 0x1u << false << false << last << true
                                            << TakeoverStep::StartDue;
    }
    void takeoverRules()
    {
        QFETCH(int, id);
        QFETCH(quint32, mode);
        QFETCH(bool, platformCase);
        QFETCH(bool, association);
        QFETCH(QString, option);
        QFETCH(bool, editionFK);
        QFETCH(TakeoverStep, step);
        // All the facts the decision needs are passed in this struct, so no project, option or
        // association has to be set up for a row.
        TakeoverSituation s;
        s.id = quint16(id);
        s.currentMode = mode;
        s.platformCase = platformCase;
        s.associationConnected = association;
        s.programChoiceOption = option;
        s.editionFK = editionFK;
        QCOMPARE(takeoverStep(s), step);
    }

    void versionHelpPage_data()
    {
        QTest::addColumn<bool>("have");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<QString>("page");
        QTest::newRow("19.3") << true << 19 << 3 << QStringLiteral("vers/1903.html");
        QTest::newRow("19.12") << true << 19 << 12 << QStringLiteral("vers/1912.html");
        // Only the minor number is padded to two digits, not the major one: 7 and 0 become 700, as
        // 19 and 3 become 1903.
        QTest::newRow("7.0") << true << 7 << 0 << QStringLiteral("vers/700.html");
        // The numbers are filled in on purpose: without version data they must be ignored and the
        // page stays empty.
        QTest::newRow("no version data") << false << 19 << 3 << QString();
    }
    void versionHelpPage()
    {
        QFETCH(bool, have);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(QString, page);
        // The namespace has to be spelled out, because this test method has the same name and
        // would hide the function.
        QCOMPARE(CommandRouting::versionHelpPage(have, major, minor), page);
        // The help file does not depend on the version; it is the same for 7.0 and without version
        // data.
        QCOMPARE(versionHelpFile(), QStringLiteral("qhelpvers19.xml"));
    }

    void naviModeToggle_data()
    {
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("next");
        QTest::newRow("64 to 4") << 64 << 4;
        QTest::newRow("4 to 64") << 4 << 64;
        // Only 64 leads to 4. An unexpected value such as 7 goes to 64, so the toggle always lands
        // on one of the two.
        QTest::newRow("other to 64") << 7 << 64;
    }
    void naviModeToggle()
    {
        QFETCH(int, current);
        QFETCH(int, next);
        QCOMPARE(toggledNaviMode(current), next);
    }

    void companionPath_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("starter");
        QTest::addColumn<QString>("file");
        QTest::newRow("A, plain starter") << 3085 << QStringLiteral("/opt/quon/quon") << QStringLiteral("quonsteuer");
        // The starter's file name is split at underscores. With exactly two parts the first
        // becomes the prefix: pro_quon.bin gives pro_ in front of quonlohnsteuer. One part or
        // three give no prefix.
        QTest::newRow("B, prefixed starter") << 3088 << QStringLiteral("/opt/quon/pro_quon.bin")
                                             << QStringLiteral("pro_quonlohnsteuer");
        // Empty parts do not count: _pro__quon leaves pro and quon, two parts, and so gets the
        // prefix pro_.
        QTest::newRow("three parts: no prefix") << 3096 << QStringLiteral("a_b_c") << QStringLiteral("quonsteuer");
        QTest::newRow("empty parts dropped") << 3090 << QStringLiteral("_pro__quon")
                                             << QStringLiteral("pro_quonsteuer");
    }
    void companionPath()
    {
        QFETCH(int, id);
        QFETCH(QString, starter);
        QFETCH(QString, file);
        const QString dir = QStringLiteral("/opt/quon");
        // The id only selects the companion; folder and prefix come from the arguments. 3085, 3090
        // and 3096 share one program name, 3088 has another.
        QCOMPARE(CommandRouting::companionPath(dir, starter, companionFor(quint16(id)).companion),
                 dir + QLatin1Char('/') + file);
    }

    void companionStartsFromOwnFolderWithoutArguments()
    {
        QuonFixture fixture;
        QTemporaryDir exeDir;
        // The name must be the one the path rule builds from the starter pro_quon, otherwise the
        // program counts as missing and is not started.
        const QString program = makeExecutable(exeDir.filePath(QStringLiteral("pro_quonsteuer")));
        QVERIFY(!program.isEmpty());
        KltServices::Desktop::Recorder recorder;
        QVERIFY(startCompanion(nullptr, 3086, exeDir.path(), QStringLiteral("pro_quon")));
        QCOMPARE(recorder.startedPrograms().size(), 1);
        // The full path is compared, so a program of the same name found elsewhere would not pass.
        QCOMPARE(recorder.startedPrograms().first().program, program);
        QVERIFY(recorder.startedPrograms().first().arguments.isEmpty());
    }

    void companionFailureTellsTheMode_data()
    {
        QTest::addColumn<bool>("present");
        QTest::addColumn<bool>("startWorks");
        // Starting would work in this row, so the failure can come only from the missing file. The
        // next row turns it round: the file is there and the start itself fails.
        QTest::newRow("missing program") << false << true;
        QTest::newRow("start fails") << true << false;
    }
    void companionFailureTellsTheMode()
    {
        QFETCH(bool, present);
        QFETCH(bool, startWorks);
        QuonFixture fixture;
        QTemporaryDir exeDir;
        if (present)
            QVERIFY(!makeExecutable(exeDir.filePath(QStringLiteral("quonlohnsteuer"))).isEmpty());
        KltServices::Desktop::Recorder recorder;
        // Has to be set before startCompanion() runs, since the recorder supplies the result of
        // the start.
        recorder.setStartResult(startWorks);
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).title("Fehler").text("konnte nicht gestartet werden").answer("OK");
        QVERIFY(!startCompanion(nullptr, 3088, exeDir.path(), QStringLiteral("quon")));
        QVERIFY(script.verify());
        // A failed start is still recorded as an attempt, giving 1. With the file missing no
        // attempt is made, giving 0, although the user reads the same message in both cases.
        QCOMPARE(recorder.startedPrograms().size(), present ? 1 : 0);
        // The function returns the text with its placeholder still in it; the number passed in,
        // here 2, becomes the second argument of $MODITITLE.
        QCOMPARE(companionFailureText(2), QStringLiteral("Das Programm \"$MODITITLE(0,2)\" konnte nicht gestartet werden."));
    }

    void bookingTemplates_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("topDialog");
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<int>("storeAnswer");
        QTest::addColumn<QString>("answer");   // to the question; empty: no question
        QTest::addColumn<QString>("title");    // of the closing message; empty: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("storeCalls");
        // An open booking window blocks the command before any question is asked, so the store is
        // not called. The window is recognised by BUCH010 within the dialog path: the long form
        // with an index matches here, the bare name in the next row.
        QTest::newRow("1227 booking window open")
            << 1227 << QStringLiteral("KONT[M]\\BUCH010[0]") << true << 3 << QString() << QStringLiteral("Fehler")
            << QStringLiteral("bevor Sie die Standardbuchungsvorlagen an die Liste") << 0;
        QTest::newRow("1258 booking window open")
            << 1258 << QStringLiteral("BUCH010") << true << 1 << QString() << QStringLiteral("Fehler")
            << QStringLiteral("bevor Sie die Buchungsvorlagen löschen.") << 0;
        // The match is case-sensitive, so buch010 does not block. The store's answer 3 is the
        // number of appended templates and appears in the message.
        QTest::newRow("1227 lower-case path is no booking window")
            << 1227 << QStringLiteral("buch010") << true << 3 << QStringLiteral("Ja") << QStringLiteral("Hinweis")
            << QStringLiteral("Es wurden 3 Vorlagen in die Liste der Buchungsvorlagen eingefügt.\n Bitte prüfen Sie jetzt die Liste.") << 1;
        // A "Nein" ends the command silently: no closing message and no call to the store.
        QTest::newRow("1227 answered no") << 1227 << QString() << true << 3 << QStringLiteral("Nein") << QString()
                                          << QString() << 0;
        // -1 is a special answer meaning that the chart has no templates, and it gets a hint
        // naming the chart. 0 in the next row means that nothing could be appended, and that is an
        // error.
        QTest::newRow("1227 chart without templates")
            << 1227 << QString() << true << -1 << QStringLiteral("Ja") << QStringLiteral("Hinweis")
            << QStringLiteral("Für den Kontenplan SKR 03 sind keine Buchungsvorlagen hinterlegt.") << 1;
        QTest::newRow("1227 nothing appended") << 1227 << QString() << true << 0 << QStringLiteral("Ja")
                                               << QStringLiteral("Fehler")
                                               << QStringLiteral("Es konnten keine Vorlagen angefügt werden.") << 1;
        // Without a store the question is still asked, and the user reads the same error as for 0
        // appended templates. Only the count of 0 calls tells the two rows apart.
        QTest::newRow("1227 no cash book") << 1227 << QString() << false << 0 << QStringLiteral("Ja")
                                           << QStringLiteral("Fehler")
                                           << QStringLiteral("Es konnten keine Vorlagen angefügt werden.") << 0;
        // For deletion the store's answer means success or failure and is not shown as a number: 1
        // leads to the confirmation, 0 to the error.
        QTest::newRow("1258 deleted") << 1258 << QString() << true << 1 << QStringLiteral("Ja")
                                      << QStringLiteral("Hinweis") << QStringLiteral("Die Buchungsvorlagen wurden gelöscht.")
                                      << 1;
        QTest::newRow("1258 delete failed") << 1258 << QString() << true << 0 << QStringLiteral("Ja")
                                            << QStringLiteral("Fehler")
                                            << QStringLiteral("Es konnten keine Buchungsvorlagen gelöscht werden.") << 1;
        QTest::newRow("1258 no cash book") << 1258 << QString() << false << 1 << QStringLiteral("Ja")
                                           << QStringLiteral("Fehler")
                                           << QStringLiteral("Es konnten keine Buchungsvorlagen gelöscht werden.") << 0;
        QTest::newRow("1258 answered no") << 1258 << QString() << true << 1 << QStringLiteral("Nein") << QString()
                                          << QString() << 0;
    }
    void bookingTemplates()
    {
        QFETCH(int, id);
        QFETCH(QString, topDialog);
        QFETCH(bool, withStore);
        QFETCH(int, storeAnswer);
        QFETCH(QString, answer);
        QFETCH(QString, title);
        QFETCH(QString, text);
        QFETCH(int, storeCalls);
        QuonFixture fixture;
        TemplateStore store;
        // Both answers get the same number, because a row runs just one of the two commands.
        store.refillAnswer = storeAnswer;
        store.deleteAnswer = storeAnswer;
        Ia::ScriptGuard script;
        // The question is expected before the closing message, in the order the command shows
        // them. In the rows with an open booking window it is left out, and after a "Nein" the
        // closing message is.
        if (!answer.isEmpty())
            script.expect(Ia::Kind::Message)
                .title("Frage")
                .text(id == 1227 ? "erneut an die Liste" : "inklusive der von Ihnen selbst angelegten")
                .answer(answer);
        if (!title.isEmpty())
            script.expect(Ia::Kind::Message).title(title).text(text).answer("OK");
        // A null store stands for a missing cash book. The answer is 1 in every row, even after a
        // refusal or an error: the command was dealt with and must not go on to the platform.
        QCOMPARE(runBookingTemplateCommand(nullptr, quint16(id), topDialog, withStore ? &store : nullptr), 1);
        QVERIFY(script.verify());
        // The sum shows how often the store was used, not which method ran; in the successful rows
        // the text of the closing message tells that.
        QCOMPARE(store.refills + store.deletes, storeCalls);
    }
};

QUON_TEST(TestCommandRouting)
#include "tst_commandrouting.moc"
