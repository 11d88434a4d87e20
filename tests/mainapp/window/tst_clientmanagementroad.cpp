// The program started for the client-management program ("-CLIENT"), with
// the peer program tools/mvpeer as a second process that plays it over the
// bus: the peer announces itself, hands over its client database and the
// case, the user works the import dialog, saves and ends the program.
#include <mainapp/window/kxqvkmainwindow.h>
#include <mandverw/mvdlg.h>
#include <mandverw/mvlink.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/projektindex.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxmessagebridge.h>
#include <platform/gui/mandantglobal.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTableWidget>

namespace Ia = KltServices::Interaction;

namespace {

// A file that cannot be opened gives an empty text, so the peer's log can be polled before the
// peer has created it.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

bool writeText(const QString& path, const QString& text)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

// A case of the program's year with the taxpayer's name and telephone.
QString writeCase(const QString& path)
{
    // Works in a free slot, so the case the running program has open stays untouched.
    const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
    Steuer* s = kx_neuesProjekt(slot);
    DatenBase* person = s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
    person->getVar(QStringLiteral("aa1_Vorname"), QString(), true)->setValue(DatenTyp(QStringLiteral("Jana")));
    person->getVar(QStringLiteral("aa1_Name"), QString(), true)->setValue(DatenTyp(QStringLiteral("Meier")));
    person->getVar(QStringLiteral("aa1_Telefon"), QString(), true)->setValue(DatenTyp(QStringLiteral("030 1111")));
    const DB_ERROR r = KLT::global::kx_sichernDB(path, slot);
    // The slot is given back whether or not the save worked; the case is needed only as a file.
    DeleteSteuerPtr(true, slot);
    // An empty string reports a failed save; the caller compares the result with the path it
    // passed in.
    return r == 0 ? path : QString();
}

// The peer program against the running program's bus; it ends by itself
// after its script.
struct Peer {
    QProcess process;
    // Kept apart because QProcess::processId() returns 0 once the process has ended, and the tests
    // compare the id after that.
    qint64 pid = 0;
    // The path of the log, not its text; lines() reads the file anew on each call.
    QString log;
    // Writes the steps to a script file, one per line, and starts the peer on the endpoint of the
    // main window's bus. It therefore has to be called while the program runs, from a step of
    // ProgramRun. The database arguments are added only if dbPath is given.
    void start(const QString& folder, const QStringList& steps, const QString& dbPath = QString(),
               const QString& sql = QString())
    {
        // The file names are fixed, so two peers in one test need a folder each.
        log = QDir(folder).filePath(QStringLiteral("mvpeer.log"));
        const QString script = QDir(folder).filePath(QStringLiteral("mvpeer.txt"));
        // The script has to be on disk before the process starts and reads it.
        writeText(script, steps.join(QLatin1Char('\n')));
        QStringList args{QStringLiteral("--endpoint"), mainWindow()->messageBridge()->bus().endpoint(),
                         QStringLiteral("--log"), log, QStringLiteral("--script"), script};
        if (!dbPath.isEmpty()) {
            const QString rows = QDir(folder).filePath(QStringLiteral("mvpeer.sql"));
            writeText(rows, sql);
            args << QStringLiteral("--create-db") << dbPath << QStringLiteral("--db-sql") << rows;
        }
        process.start(QuonTest::builtFile("tools/mvpeer/mvpeer"), args);
        process.waitForStarted(5000);
        pid = process.processId();
    }
    QStringList lines() const { return readText(log).split(QLatin1Char('\n'), Qt::SkipEmptyParts); }
    // Compares only the beginning of a line, so a caller can leave out a tail it does not know
    // yet, such as the answer after "send number 99 1:".
    bool logged(const QString& start) const
    {
        for (const QString& l : lines())
            if (l.startsWith(start))
                return true;
        return false;
    }
    // Gives the position of the first matching line, or -1. Comparing two positions tells which
    // event the peer logged first.
    int indexOf(const QString& start) const
    {
        const QStringList all = lines();
        for (int i = 0; i < all.size(); ++i)
            if (all.at(i).startsWith(start))
                return i;
        return -1;
    }
    // Serves the program's event loop until the peer has logged the line.
    bool waitLogged(const QString& start, int ms = 15000) const
    {
        // The peer's messages are answered by this same process, so a wait that blocked the event
        // loop would keep the peer from getting on with its script. Returns false if the line has
        // not come after ms milliseconds.
        return QTest::qWaitFor([&] { return logged(start); }, ms);
    }
    // Gives a peer that is still running five seconds to finish and then kills it, so a test that
    // returned early leaves no process behind.
    ~Peer()
    {
        if (process.state() != QProcess::NotRunning && !process.waitForFinished(5000))
            process.kill();
    }
};

// Laid out like a command line: the program name first, then the option.
const QStringList clientManagementStart{QStringLiteral("quon"), QStringLiteral("-CLIENT")};

} // namespace

class TestClientManagementRoad : public QObject
{
    Q_OBJECT
private slots:
    // Test mode sends QStandardPaths to separate folders, away from the user's own files. The link
    // is reset here too, so the first test does not depend on what ran before.
    void init()
    {
        QStandardPaths::setTestModeEnabled(true);
        mv_reset();
    }
    // Qt Test also calls this after a failed test. The client-management mode, the client's data
    // and the link are global and would otherwise carry over into the next test.
    void cleanup()
    {
        mv_reset();
        GetMandantGlobal(1)->reset();
        VarkelParameter::setMVMode(0);
    }

    // Any process of the user may send the client-management message: a
    // code the program does not know is refused, from a stranger silently
    // and from the announced peer with a warning, never as an internal
    // assertion, and the program goes on.
    void unknownCodesFromOutsideAreRefused()
    {
        QuonFixture fixture;
        const QDir shots = screenshotDir(fixture.dir.path());
        // Both peers write mvpeer.txt and mvpeer.log, so each gets its own folder.
        QVERIFY(QDir().mkpath(fixture.dir.filePath(QStringLiteral("fremd"))));
        QVERIFY(QDir().mkpath(fixture.dir.filePath(QStringLiteral("peer"))));
        Peer stranger, peer;
        QList<KltPlatformApi::AssertRecord> asserts;
        QStringList warnings;
        ProgramRun run;
        // The steps run inside the program's event loop. They note failures with run.check,
        // because a QVERIFY would only leave the lambda; the collected problems are checked after
        // the run.
        run.then([&] {
               // Empties the log after the start, so that only what the peers cause is counted.
               KltPlatformApi::LogCapture::clear();
               stranger.start(fixture.dir.filePath(QStringLiteral("fremd")), {QStringLiteral("number 99 1")});
               run.check(stranger.waitLogged(QStringLiteral("send number 99 1:")), QStringLiteral("Fremder hat gesendet"));
               // The peer announces itself before it sends 108, which is what sets it apart from
               // the stranger. Waiting for the line of the last step makes sure 108 has been
               // answered by then.
               peer.start(fixture.dir.filePath(QStringLiteral("peer")),
                          {QStringLiteral("announce"), QStringLiteral("number 108 1"), QStringLiteral("forget")});
               run.check(peer.waitLogged(QStringLiteral("send forget:")), QStringLiteral("Peer hat gesendet"));
           })
            .then([&] {
                mainWindow()->grab().save(shots.filePath(QStringLiteral("mv-unknown-codes.png")));
                // Collected before the program is told to end, so messages from shutting down do
                // not count.
                asserts = KltPlatformApi::LogCapture::asserts();
                warnings = KltPlatformApi::LogCapture::texts(KltPlatformApi::LogLevel::Warning);
                runCommand(3068);
            });
        const int ended = run.run(clientManagementStart);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(ended, 0);
        // Result 0 is the refusal; an accepted message, such as the announcement in the next test,
        // is answered with 1.
        QVERIFY2(stranger.logged(QStringLiteral("send number 99 1: WM_KX_MV_MESSAGE answered result=0")),
                 qPrintable(stranger.lines().join('\n')));
        QVERIFY2(peer.logged(QStringLiteral("send number 108 1: WM_KX_MV_MESSAGE answered result=0")),
                 qPrintable(peer.lines().join('\n')));
        // first() must not be called on an empty list, and the message text may be built even if
        // the check passes, hence the second test for empty.
        QVERIFY2(asserts.isEmpty(), qPrintable(asserts.isEmpty() ? QString() : asserts.first().file));
        // The same kind of refusal leaves a warning for 108 from the announced peer and none for
        // 99 from the stranger.
        QVERIFY(warnings.contains(QStringLiteral("Mandantenverwaltung: unbekannte Nachricht 108 abgewiesen")));
        QVERIFY(!warnings.contains(QStringLiteral("Mandantenverwaltung: unbekannte Nachricht 99 abgewiesen")));
    }

    // The end of the program reaches the client-management program that
    // announced itself: command 2018 arrives at the peer program.
    void exitTellsTheAnnouncedPeer()
    {
        QuonFixture fixture;
        Peer peer;
        qint64 known = 0;
        bool told = false;
        ProgramRun run;
        run.then([&] {
               run.check(VarkelParameter::isMVMode(), QStringLiteral("Mandantenverwaltungsmodus"));
               // The last step blocks the peer until command 2018 arrives, so the peer is still
               // alive when the program ends.
               peer.start(fixture.dir.path(), {QStringLiteral("announce"), QStringLiteral("window"),
                                               QStringLiteral("wait WM_COMMAND 2018")});
               run.check(peer.waitLogged(QStringLiteral("send window:")), QStringLiteral("Fenster gemeldet"));
               // Asked while the program runs and compared with the peer's process id afterwards:
               // the bus must have remembered exactly this process.
               known = mainWindow()->messageBridge()->bus().knownPeer(KltPlatformApi::PeerRole::ClientManagement);
           })
            .then([&] {
                mainWindow()->grab().save(
                    QDir(qEnvironmentVariable("QUON_SCREENSHOT_DIR", fixture.dir.path())).filePath(QStringLiteral("mvexit-before.png")));
                // Datei > Beenden.
                runCommand(3068);
                // Read without a wait: the peer must have logged the command by the time
                // runCommand returns.
                told = peer.logged(QStringLiteral("received WM_COMMAND wparam=2018 lparam=1"));
            });
        const int ended = run.run(clientManagementStart);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(ended, 0); // the program ended
        // The peer has to end by itself, which it does only after its wait is fulfilled. Its exit
        // code and its complete log are available only then.
        QVERIFY(peer.process.waitForFinished(10000));
        QCOMPARE(peer.process.exitCode(), 0);
        QCOMPARE(known, peer.pid);
        QVERIFY2(told, qPrintable(peer.lines().join('\n')));
        QVERIFY(peer.logged(QStringLiteral("waited WM_COMMAND 2018")));
        QVERIFY(peer.logged(QStringLiteral("send announce: WM_KX_MV_MESSAGE answered result=1")));
    }

    // The client-management program hands over its database, the client
    // and the case; the import dialog shows the differences to PersData;
    // the user leaves one row out, saves and ends the program.
    void peerHandsOverACase()
    {
        QuonFixture fixture;
        const QString clients = fixture.dir.filePath(QStringLiteral("Mandanten"));
        QVERIFY(QDir().mkpath(clients + QStringLiteral("/Meier")));
        const QString dbPath = QDir(clients).filePath(QStringLiteral("mandanten.db"));
        // The peer sends this path without the ending in record 103 and the full file name in
        // record 102.
        const QString caseBase = clients + QStringLiteral("/Meier/Meier 2018");
        const QString caseFile = caseBase + QStringLiteral(".quon");
        // The semicolon, the apostrophes and the umlaut are there on purpose: the note must pass
        // through SQL, the database and the case file unchanged.
        const QString note = QStringLiteral("Rückfrage; 'Beleg' fehlt");
        // The first three rows tie a field of the case to a column of PersData, for example
        // aa1_Vorname to mv1_Vorname. The PersData row differs from the written case in all three
        // fields. In the note each apostrophe is doubled, as SQL demands, so 'Beleg' is written as
        // ''Beleg''.
        const QString sql = QStringList{
            QStringLiteral("INSERT INTO MandantenFelder VALUES ('Aa0001_', 0, 0, 0, 'aa1_Vorname', 'mv1_Vorname', 'Vorname', '')"),
            QStringLiteral("INSERT INTO MandantenFelder VALUES ('Aa0001_', 0, 0, 0, 'aa1_Name', 'mv1_Name', 'Name', '')"),
            QStringLiteral("INSERT INTO MandantenFelder VALUES ('Aa0001_', 0, 0, 0, 'aa1_Telefon', 'mv1_Telefon', 'Telefon', '')"),
            QStringLiteral("INSERT INTO PersData (MandantNr, aa1_Mandantennummer, mv1_Vorname, mv1_Name, mv1_Telefon, "
                           "mv1_kontaktuebernahme) VALUES (7, 'M-007', 'Johanna', 'Meier-Schulz', '030 2222', 1)"),
            QStringLiteral("INSERT INTO Mandanten VALUES (7, 'M-007', 'Meier', 'Meier')"),
            QStringLiteral("INSERT INTO FallAngaben (MandantNr, FallNr, DatumUnterlagen, DatumFrist, BearbeiterkuerzelErstellt, "
                           "Notizen) VALUES (7, 3, '2019-03-01', '2019-07-31', 'JM', '%1')")
                .arg(QString(note).replace(QLatin1Char('\''), QStringLiteral("''"))),
        }.join(QLatin1Char('\n'));
        const QDir shots = screenshotDir(fixture.dir.path());

        QStringList shown;
        // Set up before the run, because the dialog opens inside the event loop while a step is
        // still waiting. The lambda answers it in the user's place.
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Dialog)
            .title(QStringLiteral("Unterschiede beim Einladen (Mandantendaten -> Fall)"))
            .onDialog([&](QDialog* d) {
                auto* dialog = qobject_cast<kxMVImportDialog*>(d);
                if (!dialog)
                    return int(QDialog::Rejected);
                QTableWidget* table = dialog->table();
                for (int r = 0; r < table->rowCount(); ++r) {
                    // Columns 0 to 2 hold the field, the client's value and the case's value;
                    // column 3 carries the tick. The rows are copied out because the dialog is
                    // gone when they are compared.
                    shown << QStringLiteral("%1|%2|%3").arg(table->item(r, 0)->text(), table->item(r, 1)->text(),
                                                            table->item(r, 2)->text());
                    // Only the name is unticked, so the saved case must take over two of the three
                    // differences.
                    if (table->item(r, 0)->text() == QLatin1String("Name"))
                        table->item(r, 3)->setCheckState(Qt::Unchecked);
                }
                dialog->grab().save(shots.filePath(QStringLiteral("mvimport-dialog.png")));
                // The dialog is closed through its own command, and the result it sets is handed
                // back instead of a fixed one.
                dialog->command(900);
                return dialog->result();
            });

        Peer peer;
        bool opened = false;
        bool readySeen = false;
        ProgramRun run;
        run.then([&] {
               // A case of the program's year, as the client-management program keeps it.
               run.check(writeCase(caseFile) == caseFile, QStringLiteral("Fall geschrieben"));
               // The steps run in this order: first the database, then client 7 and case 3, which
               // are the MandantNr and FallNr of the SQL rows, then the paths, and finally the
               // command. After that the peer waits for the ready signal, reads the status and
               // waits for the end.
               peer.start(fixture.dir.path(),
                          {QStringLiteral("announce"), QStringLiteral("window"), QStringLiteral("record 104 ") + dbPath,
                           QStringLiteral("number 105 7"), QStringLiteral("number 107 3"), QStringLiteral("number 106 0"),
                           QStringLiteral("record 103 ") + caseBase, QStringLiteral("record 102 ") + caseFile,
                           QStringLiteral("command 1315"), QStringLiteral("wait mv_waitfor_quon"), QStringLiteral("read 200"),
                           QStringLiteral("wait WM_COMMAND 2018")},
                          dbPath, sql);
               // The file name in the window shows that the case is open. The import dialog is
               // answered during this wait too, since the wait keeps the event loop running. The
               // separators are unified so that the comparison holds on Windows as well.
               opened = QTest::qWaitFor([] { return QDir::fromNativeSeparators(mainWindow()->getFName()).endsWith(
                                                    QStringLiteral("Meier 2018.quon")); },
                                        20000);
               run.check(opened, QStringLiteral("Fall geöffnet: ") + peer.lines().join(QLatin1Char('\n')));
           })
            .then([&] {
                // Speichern.
                runCommand(3063);
                // The peer reads 200 only after its wait for mv_waitfor_quon, so this one line
                // shows that the signal arrived and the status was answered.
                readySeen = peer.waitLogged(QStringLiteral("send read 200:"));
                run.check(readySeen, QStringLiteral("Statuswort gelesen"));
                // The info center's client page, as a user looks at it after the save.
                for (QTabWidget* tabs : mainWindow()->findChildren<QTabWidget*>())
                    for (int i = 0; i < tabs->count(); ++i)
                        if (tabs->tabText(i) == QLatin1String("Mandant"))
                            tabs->setCurrentIndex(i);
                mainWindow()->grab().save(shots.filePath(QStringLiteral("mvimport-saved.png")));
            })
            .thenCommand(3068);
        const int ended = run.run(clientManagementStart);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(ended, 0);
        // Fails if the import dialog never appeared, which an empty table alone would not explain.
        QVERIFY(script.verify());
        QVERIFY(peer.process.waitForFinished(10000));
        // Read only after the peer has finished, so the log is complete.
        const QStringList log = peer.lines();
        QVERIFY2(peer.process.exitCode() == 0, qPrintable(log.join('\n')));

        // The dialog showed the three differences, client value beside case value.
        QCOMPARE(shown, (QStringList{QStringLiteral("Vorname|Johanna|Jana"), QStringLiteral("Name|Meier-Schulz|Meier"),
                                     QStringLiteral("Telefon|030 2222|030 1111")}));

        // The peer saw the ready signal after the save, the status word 2, and the end.
        const QString self = QString::number(QCoreApplication::applicationPid());
        // The line ends with this process's id: the signal must come from the program itself.
        const int ready = peer.indexOf(QStringLiteral("received mv_waitfor_quon wparam=0 lparam=2 payload=02000000 from=") + self);
        const int status = peer.indexOf(QStringLiteral("send read 200: WM_KX_MV_MESSAGE answered result=1 value=2"));
        const int end = peer.indexOf(QStringLiteral("received WM_COMMAND wparam=2018 lparam=1"));
        // A missing line has the index -1 and breaks the chain: with ready at 12 and no status
        // line, -1 > 12 is false. The check thus covers presence and order at once.
        QVERIFY2(ready >= 0 && status > ready && end > status, qPrintable(log.join('\n')));

        // The case file holds the ticked values, not the unticked one.
        const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
        // Loads the file afresh into another slot, so the checks see what was saved and not what
        // the program held in memory. 0 means the load worked.
        QCOMPARE(KLT::global::kx_ladenDB(caseFile, slot, CaseFile::AlsFall, nullptr, 0), 0);
        const DatenBase* person = GetSteuerPtr(slot)->findDB(QStringLiteral("Aa_[M]\\Aa0001_"));
        QVERIFY(person);
        QCOMPARE(person->getVar(QStringLiteral("aa1_Vorname"))->toQString(), QStringLiteral("Johanna"));
        QCOMPARE(person->getVar(QStringLiteral("aa1_Telefon"))->toQString(), QStringLiteral("030 2222"));
        // The client's row says Meier-Schulz, but the unticked name keeps the value of the case.
        QCOMPARE(person->getVar(QStringLiteral("aa1_Name"))->toQString(), QStringLiteral("Meier"));
        // The client's number came with the client's row.
        QCOMPARE(person->getVar(QStringLiteral("aa1_Mandantennummer"))->toQString(), QStringLiteral("M-007"));
        // The person record belongs to the case in this slot, so it may not be used after this
        // line.
        DeleteSteuerPtr(true, slot);

        // Its FileProperties hold the case's processing dates of FallAngaben.
        FilePropertiesDict props;
        // Reads the properties from the file itself, without loading the case into a slot; 1 means
        // success.
        QCOMPARE(FallInfo::StoreIntoDictExt(caseFile, &props), 1);
        // The database holds the dates as text, '2019-03-01' here; they must arrive as real dates.
        QCOMPARE(props.value(QStringLiteral("BearbeitungUnterlagenErhaltenAm")).toZDate().toQDate(), QDate(2019, 3, 1));
        QCOMPARE(props.value(QStringLiteral("BearbeitungAbgabefrist")).toZDate().toQDate(), QDate(2019, 7, 31));
        QCOMPARE(props.value(QStringLiteral("BearbeitungErklaerungBearbeiter")).toQString(), QStringLiteral("JM"));
        // The doubled apostrophes of the SQL text must be single again.
        QCOMPARE(props.value(QStringLiteral("FallNotiz")).toQString(), note);
        QCOMPARE(props.value(QStringLiteral("SteuerpflichtigerMandantennummer")).toQString(), QStringLiteral("M-007"));
    }
};

QUON_TEST(TestClientManagementRoad)
#include "tst_clientmanagementroad.moc"
