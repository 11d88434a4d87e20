// The program started by the association platform ("-EKV=<pid>"), with the
// peer program tools/ekvpeer as a second process that plays it over the
// bus: the platform hands over a member case and its person data, the user
// changes a value and goes back to the platform (1306), the platform's copy
// holds the change.
#include <mainapp/clients/ekvconnector.h>
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varkelparameter.h>
#include <platform/core/varlist.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxformview.h>
#include <platform/gui/kxhelpbrowser.h>
#include <platform/gui/kxmessagebridge.h>
#include <platform/logbook/fabuglobal.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <platform/system/messagebus.h>
#include <platform/system/wmregistry.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/window/windowfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Ia = KltServices::Interaction;

namespace {

// A file that cannot be opened reads as empty text. Platform::lines() relies on this while the
// peer has not created its log yet.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    // Writing nothing returns 0 and counts as success; the batch test hands in empty person data.
    // The file is closed, and so flushed, when f goes out of scope.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

const QString personRecord = QStringLiteral("Aa_[M]\\Aa0001_");

// A member case of the program's year (or another) with the taxpayer's name and telephone.
bool writeCase(const QString& path, int year = 0)
{
    // Works in a free slot, so the active case is left alone. The slot is released whether or not
    // saving succeeded, and the result is kept in r before that.
    const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
    Steuer* s = kx_neuesProjekt(slot);
    // Year 0 keeps the year of the new project; with a year given, mode 1 is set before it.
    if (year) {
        s->setModi(1);
        s->setSteuerjahr(year);
    }
    DatenBase* person = s->GetDB(personRecord, true);
    person->getVar(QStringLiteral("aa1_Vorname"), QString(), true)->setValue(DatenTyp(QStringLiteral("Jana")));
    person->getVar(QStringLiteral("aa1_Name"), QString(), true)->setValue(DatenTyp(QStringLiteral("Meier")));
    person->getVar(QStringLiteral("aa1_Telefon"), QString(), true)->setValue(DatenTyp(QStringLiteral("030 1111")));
    const DB_ERROR r = KLT::global::kx_sichernDB(path, slot);
    DeleteSteuerPtr(true, slot);
    return r == 0;
}

QString readPerson(const QString& path, const QString& field)
{
    const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
    if (KLT::global::kx_ladenDB(path, slot, CaseFile::AlsFall, nullptr, 0) != 0)
        return QStringLiteral("<nicht lesbar>");
    // findDB() and getVar() are used here without creating anything, so a missing record or field
    // gives an empty string. An unreadable file gives its own text instead, which keeps the two
    // failures apart in a failed comparison.
    const DatenBase* person = GetSteuerPtr(slot)->findDB(personRecord);
    const QString value = person && person->getVar(field) ? person->getVar(field)->toQString() : QString();
    DeleteSteuerPtr(true, slot);
    return value;
}

// The platform, listening before the program starts (the program is told
// its process id on the command line).
struct Platform {
    QProcess process;
    QString log;
    // Writes the person data and the script to files, starts the peer with their paths and returns
    // once it listens. The steps are lines of the script, for example wait bind, which the peer
    // works through on its own while the test goes on.
    bool start(const QString& dir, const QString& caseFile, const QStringList& steps,
               const QString& persData = QStringLiteral("aa1_Vorname=Johanna\naa1_Name=Meier-Schulz\n"),
               const QStringList& extra = QStringList())
    {
        log = QDir(dir).filePath(QStringLiteral("ekvpeer.log"));
        const QString pers = QDir(dir).filePath(QStringLiteral("persdata.txt"));
        writeText(pers, persData);
        const QString script = QDir(dir).filePath(QStringLiteral("ekvpeer.txt"));
        writeText(script, steps.join(QLatin1Char('\n')));
        process.start(QuonTest::builtFile("tools/ekvpeer/ekvpeer"),
                      QStringList{QStringLiteral("--folder"), KltPlatformApi::MessageBus::defaultFolder(), QStringLiteral("--program"),
                       QCoreApplication::applicationFilePath(), QStringLiteral("--case"), caseFile, QStringLiteral("--work"),
                       QDir(dir).filePath(QStringLiteral("uebergabe")), QStringLiteral("--mandant"),
                       QStringLiteral("Mitglied 4711 Meier"), QStringLiteral("--persdata"), pers, QStringLiteral("--log"),
                       log, QStringLiteral("--script"), script, QStringLiteral("--timeout"), QStringLiteral("60000")}
                          + extra);
        // A running process is not enough: without the wait for the listening line, a program
        // started now could look for the platform before it is on the bus. The limits are 10
        // seconds for the start and 20 for the line.
        return process.waitForStarted(10000) && QTest::qWaitFor([&] { return logged(QStringLiteral("listening ")); }, 20000);
    }
    QStringList lines() const { return readText(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // Compares only the start of a line, so a test can leave out whatever the peer writes after
    // it, and reads the log anew on each call.
    bool logged(const QString& start) const
    {
        for (const QString& l : lines())
            if (l.startsWith(start))
                return true;
        return false;
    }
    // The peer gets 5 seconds to end by itself before it is killed. The tests declare the platform
    // after their fixture, so this runs before the fixture is torn down.
    ~Platform()
    {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(5000))
            process.kill();
    }
};

// A connector that records what the window tells it; one step may fail.
class RecordingAssociation : public kxAssociationExchange
{
public:
    // calls belongs to the test, which reads it after the window has acted. failing is the
    // beginning of the step that throws; empty means that every step succeeds.
    explicit RecordingAssociation(QStringList* calls, QString failing = QString())
        : m_calls(calls), m_failing(std::move(failing))
    {
    }
    bool isConnected() override { return true; }
    void UpdatePersData(int, int kind) override { step(QStringLiteral("persdata %1").arg(kind)); }
    QString getMandantInfo(int) override { return QStringLiteral("Mitglied"); }
    int getAction(quint32) override { return 0; }
    int getEkvAction() override { return 0; }
    int getActionChoose(quint32) override { return 0; }
    quint32 getEkvModus() override { return 1; }
    void Lock() override
    {
        // The step comes before the flag, so a lock that fails leaves the state unlocked.
        step(QStringLiteral("lock"));
        m_locked = true;
    }
    void unLock() override
    {
        step(QStringLiteral("unlock"));
        m_locked = false;
    }
    bool isLocked() override { return m_locked; }
    // Only the file name is recorded, so the expected list need not know the fixture's folder.
    void taxDataClosed(const QString& file) override { step(QStringLiteral("closed ") + QFileInfo(file).fileName()); }

private:
    // The call is recorded before it may throw, so a failing step still shows up in the list: with
    // closed as the failing one, the test expects closed Fall.quon and nothing after it.
    void step(const QString& what)
    {
        *m_calls << what;
        // Any text starts with an empty string, so without the first condition an empty m_failing
        // would make each step throw.
        if (!m_failing.isEmpty() && what.startsWith(m_failing))
            throw Failure{1, QStringLiteral("Plattform gesperrt")};
    }
    QStringList* m_calls;
    QString m_failing;
    bool m_locked = false;
};

} // namespace

class TestAssociationRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt's test mode moves the standard locations, such as settings and application data, away
    // from the user's own.
    void init() { QStandardPaths::setTestModeEnabled(true); }
    // QTest runs this after each test and each data row, also after a failed one, so the
    // process-wide connector and start switches do not reach the next.
    void cleanup()
    {
        kxAssociationExchange::setInstance(nullptr);
        VarkelParameter::setEKVMode(0);
        VarkelParameter::setEKVPeer(0);
        // A case a test changed is no start case of the next program run.
        kx_deleteAllSteuerPtr();
    }

    // Back to the platform (1306): the case file goes back, the exchange is
    // locked and the window closes; a failing exchange is shown, and the
    // window closes all the same.
    void backToThePlatform_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("message");
        // The order is part of the rule: the file goes back first and the lock follows. If the
        // hand-back throws, the lock is left out.
        QTest::newRow("handed back and locked") << QString() << QStringList{"closed Fall.quon", "lock"} << false;
        QTest::newRow("the hand-back fails") << QStringLiteral("closed") << QStringList{"closed Fall.quon"} << true;
    }
    void backToThePlatform()
    {
        QFETCH(QString, failing);
        QFETCH(QStringList, calls);
        QFETCH(bool, message);
        WindowFixture w;
        QStringList seen;
        kxAssociationExchange::setInstance(std::make_unique<RecordingAssociation>(&seen, failing));
        w.window->setFName(w.dir.filePath(QStringLiteral("Fall.quon")));
        w.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.window.get()));
        Ia::ScriptGuard script;
        if (message)
            script.expect(Ia::Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("Plattform gesperrt"));
        kxCommandEvt back(w.window.get(), 1306);
        // Both rows expect 1, so a failed exchange shows in the message and not in the command's
        // answer.
        QCOMPARE(w.window->command(&back), 1);
        QVERIFY(script.verify());
        QCOMPARE(seen, calls);
        QVERIFY(!w.window->isVisible());
    }

    // The platform brings the window to the front: unlock, person data, its mode.
    void platformBringsTheWindowBack()
    {
        WindowFixture w;
        QStringList seen;
        kxAssociationExchange::setInstance(std::make_unique<RecordingAssociation>(&seen));
        using KltPlatformApi::WinApi::Gdi::registerWindowMessage;
        // The message number is looked up by its registered name, so the test and the window agree
        // on it without a fixed number in the code.
        kxEvent message(static_cast<QEvent::Type>(QEvent::User + 2), w.window.get(),
                        registerWindowMessage(QString::fromLatin1(wmmsg::EkvSetForegroundWindow)), 0, 0);
        QCOMPARE(w.window->dispatch(&message), 1L);
        // Only the first two calls are compared; others may follow them. The trailing 0 is the
        // kind passed to UpdatePersData().
        QVERIFY2(seen.mid(0, 2) == QStringList({"unlock", "persdata 0"}), qPrintable(seen.join('|')));
    }

    // Refreshing the case data after a load lets the vehicle administration
    // go, so the logbook of the case now loaded is read; false does nothing.
    void refreshCaseDataClearsTheVehicles_data()
    {
        QTest::addColumn<bool>("refresh");
        QTest::newRow("refresh") << true;
        QTest::newRow("no refresh") << false;
    }
    void refreshCaseDataClearsTheVehicles()
    {
        QFETCH(bool, refresh);
        WindowFixture w;
        FabuGlobal* fabu = GetFabuGlobal(1);
        fabu->setDatabasePath(w.dir.filePath(QStringLiteral("fahrtenbuch.db")));
        QVERIFY(fabu->createDatabase());
        // Asking for the connection comes before the check of isOpen(): the database has to be
        // open first, or the refresh row would prove nothing.
        QVERIFY(fabu->GetDBConnectFabu_Ptr());
        QVERIFY(fabu->isOpen());
        QCOMPARE(KLT::global::FV(ProjektIndex::activeIndex(), 0), fabu);
        w.window->refreshCaseData(refresh);
        QCOMPARE(fabu->isOpen(), !refresh);
        // The object outlives the fixture, so it must not keep a path into the fixture's folder.
        fabu->setDatabasePath(QString());
    }

    // The navigation history hears of every read of a case file, also of
    // one that fails: the history's list is filled again from its pages.
    void historyHearsOfEveryLoad_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("Fall gelesen") << QStringLiteral("gut");
        QTest::newRow("Datei fehlt") << QStringLiteral("fehlt");
        QTest::newRow("Datei beschädigt") << QStringLiteral("kaputt");
    }
    void historyHearsOfEveryLoad()
    {
        QFETCH(QString, kind);
        WindowFixture w;
        const QString file = w.dir.filePath(QStringLiteral("Verlauf.quon"));
        // The row fehlt matches neither branch, so no file is written and the load meets a missing
        // one.
        if (kind == QLatin1String("gut"))
            QVERIFY(writeCase(file));
        else if (kind == QLatin1String("kaputt"))
            QVERIFY(writeText(file, QStringLiteral("keine Falldatei")));
        QWidget host;
        auto* history = dynamic_cast<KLT::HelpHistory*>(KLT::HistoryFactory::getHistory(&host));
        QVERIFY(history);
        history->addPage(w.dir.filePath(QStringLiteral("hilfe.html")), QStringLiteral("Hilfeseite"));
        // addItem() puts in a line without a page behind it. A refill from the pages drops it, so
        // the count going from 2 to 1 proves that the list was rebuilt.
        history->addItem(QStringLiteral("nicht mehr da"));
        QCOMPARE(history->count(), 2);
        const DB_ERROR r = w.window->loadProjectFile(file, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0);
        QCOMPARE(CaseFile::isSuccess(r), kind == QLatin1String("gut"));
        QCOMPARE(history->count(), 1);
        QCOMPARE(history->item(0)->text(), QStringLiteral("Hilfeseite"));
    }

    // A restore while the case is with the platform asks whether to end;
    // No keeps the program waiting for the platform.
    void restoreWhileHandedBack()
    {
        WindowFixture w;
        QStringList seen;
        auto association = std::make_unique<RecordingAssociation>(&seen);
        // Locked before the std::move below, which leaves the local pointer null. The lock is what
        // marks the case as being with the platform.
        association->Lock();
        kxAssociationExchange::setInstance(std::move(association));
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).title(QStringLiteral("Steuerprogramm beenden?")).answer(QStringLiteral("Nein"));
        kxEvent restore(static_cast<QEvent::Type>(QEvent::User + 2), w.window.get(), 0x13, 0, 0);
        QCOMPARE(w.window->dispatch(&restore), 1L);
        QVERIFY(script.verify());
    }

    // The connector against the platform program: what it hands over, what
    // of it the program takes, and what the platform takes back.
    void connectorAgainstThePlatform_data()
    {
        QTest::addColumn<QString>("handBack"); // "copy": the file handed out, "other": another file
        QTest::addColumn<int>("failureCode");  // of the hand-back; 0 none
        QTest::addColumn<bool>("takenBack");
        QTest::newRow("the copy handed out comes back") << QStringLiteral("copy") << 0 << true;
        QTest::newRow("another file is refused") << QStringLiteral("other") << 1 << false;
    }
    void connectorAgainstThePlatform()
    {
        QFETCH(QString, handBack);
        QFETCH(int, failureCode);
        QFETCH(bool, takenBack);
        QuonFixture fixture;
        const QString member = fixture.dir.filePath(QStringLiteral("Mitglied.quon"));
        QVERIFY(writeCase(member));
        const QString other = fixture.dir.filePath(QStringLiteral("Fremd.quon"));
        QVERIFY(writeCase(other));
        Platform platform;
        // Only person fields of the taxpayer's record are taken.
        QVERIFY(platform.start(fixture.dir.path(), member, {QStringLiteral("wait bind")},
                               QStringLiteral("aa1_Vorname=Johanna\n../../x=1\nab1_Name=Fremd\naa1_Name'--=X\n")));
        // The connector gets the peer's process id and the same bus folder that Platform::start()
        // passes with --folder, so that both sides meet on one bus.
        kxEkvConnector connector(platform.process.processId(), KltPlatformApi::MessageBus::defaultFolder());
        QVERIFY(!connector.isConnected());
        connector.bind();
        QVERIFY(connector.isConnected());
        // The name comes from --mandant in Platform::start(). The two actions below are the peer's
        // answers when no --ekv-action is given.
        QCOMPARE(connector.getMandantInfo(0), QStringLiteral("Mitglied 4711 Meier"));
        QCOMPARE(connector.getAction(1), 2);
        QCOMPARE(connector.getEkvAction(), 1);
        // The program works on a copy in the --work folder, so the member's file stays as it is
        // until the hand-back is accepted.
        const QString copy = connector.caseFile();
        QVERIFY2(copy.contains(QStringLiteral("uebergabe")) && QFileInfo(copy).isFile(), qPrintable(copy));

        // The person data need an active case to go into. This one is new, so the first name found
        // below can only have come from the platform.
        kx_neuesProjekt(ProjektIndex::activeIndex());
        connector.UpdatePersData(0, 2);
        const DatenBase* person = GetSteuerPtr(ProjektIndex::activeIndex())->findDB(personRecord);
        QVERIFY(person);
        // Of the four lines sent, the first is taken. Refused are a name with a quote and dashes,
        // one shaped like a path, and ab1_Name, which has another prefix.
        QCOMPARE(person->getVar(QStringLiteral("aa1_Vorname"))->toQString(), QStringLiteral("Johanna"));
        QVERIFY(!person->getVar(QStringLiteral("aa1_Name'--")));
        QVERIFY(!person->getVar(QStringLiteral("../../x")));
        QVERIFY(!person->getVar(QStringLiteral("ab1_Name")));

        // The copy changes; it goes back, or another file is offered.
        {
            const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
            QCOMPARE(KLT::global::kx_ladenDB(copy, slot, CaseFile::AlsFall, nullptr, 0), 0);
            GetSteuerPtr(slot)->GetDB(personRecord, true)->getVar(QStringLiteral("aa1_Telefon"), QString(), true)->setValue(
                DatenTyp(QStringLiteral("040 5555")));
            QCOMPARE(KLT::global::kx_sichernDB(copy, slot), 0);
            DeleteSteuerPtr(true, slot);
        }
        int code = 0;
        try {
            // The other file was written by the same writeCase() and is a well-formed case too, so
            // its refusal is due to its not being the copy handed out.
            connector.taxDataClosed(handBack == QLatin1String("copy") ? copy : other);
        } catch (const kxAssociationExchange::Failure& failure) {
            code = failure.code;
            QVERIFY(!failure.text.isEmpty());
        }
        QCOMPARE(code, failureCode);
        // 040 5555 is the value written to the copy above, 030 1111 the one writeCase() stored. A
        // refused hand-back must leave the member's file as it was.
        QCOMPARE(readPerson(member, QStringLiteral("aa1_Telefon")),
                 takenBack ? QStringLiteral("040 5555") : QStringLiteral("030 1111"));
        connector.taxProgramExit();
        QVERIFY(!connector.isConnected());
        QVERIFY(platform.process.waitForFinished(20000));
        QCOMPARE(platform.process.exitCode(), 0);
    }

    // A platform that is not there: failure 64, nothing connected.
    void connectorWithoutPlatform()
    {
        QuonFixture fixture;
        // The id is that of a live process, the test itself, but no platform listens in this
        // folder, so it is the missing answer that makes bind() fail.
        kxEkvConnector connector(QCoreApplication::applicationPid(), fixture.dir.path());
        int code = 0;
        try {
            connector.bind();
        } catch (const kxAssociationExchange::Failure& failure) {
            code = failure.code;
        }
        QCOMPARE(code, EkvGoneCode);
        QVERIFY(!connector.isConnected());
        QVERIFY(connector.caseFile().isEmpty());
        // The start switch names the platform only with a positive number.
        QCOMPARE(VarkelParameter::ekvPeerFromSwitch(true, QStringLiteral("4711")), qint64(4711));
        // 0 stands for no platform: -3 is not positive, abc is no number, and with false as first
        // argument even the valid 12 gives 0.
        QCOMPARE(VarkelParameter::ekvPeerFromSwitch(true, QStringLiteral("-3")), qint64(0));
        QCOMPARE(VarkelParameter::ekvPeerFromSwitch(true, QStringLiteral("abc")), qint64(0));
        QCOMPARE(VarkelParameter::ekvPeerFromSwitch(false, QStringLiteral("12")), qint64(0));
    }

    // The batch takeover of kind 2: the members' cases of last year from the
    // platform's folder, each a new case in its target folder.
    void batchOfMemberCases()
    {
        QuonFixture fixture;
        const QString member = fixture.dir.filePath(QStringLiteral("Meier 2018.quon"));
        QVERIFY(writeCase(member, 2018));
        const QString source = fixture.dir.filePath(QStringLiteral("Vorjahr"));
        const QString target = fixture.dir.filePath(QStringLiteral("Neu"));
        QVERIFY(QDir().mkpath(source) && QDir().mkpath(target));
        QVERIFY(writeCase(QDir(source).filePath(QStringLiteral("Adam 2017.quon")), 2017));
        QVERIFY(writeCase(QDir(source).filePath(QStringLiteral("Berta 2017.quon")), 2017));
        Platform platform;
        QVERIFY(platform.start(fixture.dir.path(), member, {QStringLiteral("wait bind")},
                               QString(),
                               {QStringLiteral("--batch-source"), source, QStringLiteral("--batch-target"), target,
                                QStringLiteral("--ekv-action"), QStringLiteral("0")}));
        Ia::ScriptGuard script;
        // The script expects two messages: the question, answered with Ja, and then the result.
        // verify() below fails if one of them did not come.
        script.expect(Ia::Kind::Message).title(QStringLiteral("Frage")).text(QStringLiteral("EKV-Plattform")).answer(QStringLiteral("Ja"));
        script.expect(Ia::Kind::Message).title(QStringLiteral("Ergebnis der Stapeldatenübernahme")).answer(QStringLiteral("OK"));
        ProgramRun run;
        run.then([&] {
               run.check(mainWindow()->isPlatformCase(), QStringLiteral("Fall der Plattform"));
               // No case of the user's is open: the empty start case has nothing to keep.
               run.check(!GetSteuerPtr(ProjektIndex::activeIndex()) || !GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(),
                         QStringLiteral("Startfall ohne Änderungen"));
               // Starts the takeover. The later command 3068 ends the program, so run() returns 0
               // and not StillRunning.
               runCommand(1339);
           })
            .thenCommand(3068);
        // The process id is known only after the peer has started, so the argument is built here
        // and not together with the steps.
        QCOMPARE(run.run({QStringLiteral("quon"), QStringLiteral("-EKV=%1").arg(platform.process.processId())}), 0);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(platform.process.waitForFinished(20000));
        QCOMPARE(platform.process.exitCode(), 0);
        // The year in each name goes up by one; the new cases are of this year.
        QCOMPARE(QDir(target).entryList({QStringLiteral("*.quon")}, QDir::Files, QDir::Name),
                 (QStringList{QStringLiteral("Adam 2018.quon"), QStringLiteral("Berta 2018.quon")}));
        // Reading a field back shows that the new file holds the member's data and not just the
        // right file name.
        QCOMPARE(readPerson(QDir(target).filePath(QStringLiteral("Berta 2018.quon")), QStringLiteral("aa1_Name")),
                 QStringLiteral("Meier"));
    }

    void memberCaseHandedOverAndBack()
    {
        QuonFixture fixture;
        const QString store = fixture.dir.filePath(QStringLiteral("Plattform"));
        QVERIFY(QDir().mkpath(store));
        const QString member = QDir(store).filePath(QStringLiteral("Meier 2018.quon"));
        QVERIFY(writeCase(member, 2018));

        Platform platform;
        // The peer's script follows the road in order: the program connects, fetches the person
        // data, answers a query, hands the file back, locks and exits. The steps queued below have
        // to cause these events in the same order.
        QVERIFY2(platform.start(fixture.dir.path(), member, {QStringLiteral("wait bind"), QStringLiteral("wait persdata"),
                                                             QStringLiteral("query"), QStringLiteral("wait closed"),
                                                             QStringLiteral("wait lock"), QStringLiteral("wait exit")}),
                 qPrintable(platform.lines().join('\n')));

        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).title(QStringLiteral("Zurück zur EKV-Plattform")).answer(QStringLiteral("Ja"));

        QString opened;
        QString firstName;
        QString mandantMacro;
        ProgramRun run;
        run.opensCaseAtStart = true;
        run.then([&] {
               run.check(VarkelParameter::isEKVMode(), QStringLiteral("Vereinsmodus"));
               run.check(mainWindow()->isPlatformCase(), QStringLiteral("Fall der Plattform"));
               // The case may open some time after the start, so the window's file name is polled
               // for up to 20 seconds. On failure the text carries the peer's log and the last 40
               // captured log entries.
               run.check(QTest::qWaitFor([] { return mainWindow()->getFName().endsWith(QStringLiteral("Meier 2018.quon")); },
                                         20000),
                         QStringLiteral("Mitgliedsfall geöffnet: ") + platform.lines().join(QLatin1Char('\n')) + QLatin1Char('\n')
                             + KltPlatformApi::LogCapture::texts().mid(qMax(0, KltPlatformApi::LogCapture::texts().size() - 40)).join(QLatin1Char('\n')));
               opened = mainWindow()->getFName();
               // The platform's person data follow the open.
               auto vorname = [] {
                   // Case, record and field may each still be missing while the case opens; the
                   // empty string then lets the wait below go on.
                   Steuer* active = GetSteuerPtr(ProjektIndex::activeIndex());
                   const DatenBase* person = active ? active->findDB(personRecord) : nullptr;
                   const Variable* v = person ? person->getVar(QStringLiteral("aa1_Vorname")) : nullptr;
                   return v ? v->toQString() : QString();
               };
               // The result is not checked here: on a timeout firstName keeps what is there now,
               // and the comparison after the run reports it.
               QTest::qWaitFor([&] { return vorname() == QLatin1String("Johanna"); }, 20000);
               firstName = vorname();
               // The first macro gives 1 for a connected platform, the second the member's name,
               // so the text becomes 1 Mitglied 4711 Meier.
               mandantMacro = kx_macroPlain(kx_replaceMacroText(QStringLiteral("$ISEKVCONNECT $GETEKVMANDANT"), nullptr, nullptr));
           })
            .then([&] {
                // The member's telephone, typed into its field of the form view.
                if (!opened.endsWith(QStringLiteral("Meier 2018.quon")) || !GetSteuerPtr(ProjektIndex::activeIndex()))
                    return;
                // Without a view the loop does not start, row stays -1 and the view is not
                // dereferenced; the check on row then reports the missing field.
                kxFormView* view = mainWindow()->findChild<kxFormView*>();
                int row = -1;
                for (int r = 0; view && r < view->rowCount() && row < 0; ++r)
                    if (view->fieldAt(r) == QLatin1String("aa1_Telefon"))
                        row = r;
                run.check(row >= 0, QStringLiteral("Feld Telefon"));
                if (row >= 0)
                    run.check(view->setFieldText(row, QStringLiteral("030 9999")),
                              QStringLiteral("Telefon eingegeben: ") + view->message());
                // The picture goes to the fixture's folder unless the environment names another.
                mainWindow()->grab().save(QDir(qEnvironmentVariable("QUON_SCREENSHOT_DIR", fixture.dir.path()))
                                              .filePath(QStringLiteral("ekv-membercase.png")));
                // Zurück zur EKV-Plattform.
                runCommand(1306);
            });
        const int ended = run.run({QStringLiteral("quon"), QStringLiteral("-EKV=%1").arg(platform.process.processId())});
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(ended, 0);
        QVERIFY(script.verify());
        QVERIFY(platform.process.waitForFinished(20000));
        const QStringList log = platform.lines();
        QVERIFY2(platform.process.exitCode() == 0, qPrintable(log.join('\n')));

        // The working copy was opened, with the platform's person data.
        QVERIFY2(opened.contains(QStringLiteral("uebergabe")), qPrintable(opened));
        QCOMPARE(firstName, QStringLiteral("Johanna"));
        QCOMPARE(mandantMacro, QStringLiteral("1 Mitglied 4711 Meier"));
        QVERIFY2(platform.logged(QStringLiteral("send query: WM_KX_ISEKVCONNECTORMVMODE_MESSAGE answered result=1 value=1")),
                 qPrintable(log.join('\n')));
        QVERIFY2(platform.logged(QStringLiteral("request closed")) && log.join('\n').contains(QStringLiteral("taken back")),
                 qPrintable(log.join('\n')));
        // The platform's own copy holds the change and the person data.
        QCOMPARE(readPerson(member, QStringLiteral("aa1_Telefon")), QStringLiteral("030 9999"));
        // writeCase() stored Meier, and Meier-Schulz comes from the default persData, so the
        // person data were saved in the case and went back with it.
        QCOMPARE(readPerson(member, QStringLiteral("aa1_Name")), QStringLiteral("Meier-Schulz"));
    }
};

QUON_TEST(TestAssociationRoad)
#include "tst_associationroad.moc"
