// The commands of the certificate retrieval (1430 to 1441) and of the update
// check (1584 to 1587) on the main window: the retrieval kinds, the ELSTER
// module check by date and options, the takeover hints, the update flags and
// the update offer over a local update folder.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/caseprotocol.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/elster/belegabruf.h>
#include <platform/elstergui/belegabrufassistent.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxupdate.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/casestate.h>
#include <tests/support/testmain.h>

#include <QCryptographicHash>
#include <QDir>
#include <QSettings>

namespace Ia = KltServices::Interaction;

namespace {

// Records the commands posted to the window.
class PostedIds : public QObject
{
public:
    QList<int> ids;
    // Records and passes on: the false return lets the event go on to the window, so recording a
    // command doesn't keep it from being handled.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == kxCommandEvt::EventType)
            ids << static_cast<kxCommandEvt*>(event)->getCommandId();
        return false;
    }
};

// Members are built in the order declared and destroyed in reverse, after the destructor body has
// run. The fixture therefore exists before the main window and outlives it, and the filter object
// goes first, which Qt handles by dropping it from the window's filter list.
struct Window {
    QuonFixture fixture;
    kxQvkMainWindow window{nullptr, Qt::WindowFlags()};
    PostedIds posted;
    Window()
    {
        QuonTest::resetCaseState();
        // The tax year 2018 is the reference for the dates the tests set: 31.12.2018 still lies in
        // it, 01.01.2019 is the first day after it.
        GlobalInst::instance().setSteuerjahr(2018);
        Steuer* s = kx_neuesProjekt(0);
        s->setSteuerjahr(2018);
        // Installed last, so commands delivered while the case is being set up are not recorded.
        // One that is still queued at this point would be.
        window.installEventFilter(&posted);
    }
    ~Window()
    {
        GetFensterStack(-1);
        // The clock is shared by the tests, so a day set with setToday has to be undone here or it
        // would carry over into the next one.
        DateHelper::resetClock();
    }
    int send(quint16 id, unsigned param = 0) { return KLT::global::SendQtWmCommand(window, id, param); }
    // Posted commands wait in the event queue until they are delivered, and the filter sees them
    // only then. The queue for the window is flushed first, which also makes the window handle
    // them, so call this after the command under test and not in the middle of a sequence.
    QList<int> postedIds()
    {
        QCoreApplication::sendPostedEvents(&window);
        return posted.ids;
    }
};

void option(const char* key, const char* section, const DatenTyp& value)
{
    // The helper takes key, section, value, while the call below wants the value first.
    kxOptionsGlobal::updateOptionDataNotPersistent(value, QLatin1String(key), QLatin1String(section));
}

// Answers the assistant's dialog with a cancel, noting its kind.
std::function<int(QDialog*)> cancelAssistant(int& kind)
{
    // The lambda keeps a reference to the caller's variable, so that variable must live as long as
    // the script that holds the lambda. The tests declare it before their ScriptGuard for this
    // reason.
    return [&kind](QDialog* frame) {
        // The assistant is looked up as a child of the dialog. If it isn't there, kind keeps its
        // starting value, and the callers' -1 makes that visible because 0 is a valid kind.
        if (auto* w = frame->findChild<kltBelegabrufAssistent*>())
            kind = w->kind();
        return int(QDialog::Rejected);
    };
}

// An update folder with the program's information file.
struct UpdateFolder {
    QTemporaryDir dir;
    // Writes the package and the information file that describes it, then points the program at
    // the folder. The object must stay alive while the update command runs, since the temporary
    // folder is removed with it.
    void write(const QString& version, const QString& paket, const QByteArray& content, bool hashMatches,
               const QString& hinweise = QStringLiteral("Neue Formulare 2018"))
    {
        QFile p(dir.filePath(paket));
        // A package name with a slash goes into the information file but is never created, so the
        // row with "../quon.deb" writes nothing outside the temporary folder.
        if (!paket.contains(QLatin1Char('/')) && p.open(QIODevice::WriteOnly))
            p.write(content);
        QByteArray hash = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex();
        // The wrong hash is a real SHA-256 of slightly different content. It has the right length
        // and form, so nothing but the comparison with the package can reject it.
        if (!hashMatches)
            hash = QCryptographicHash::hash(content + "x", QCryptographicHash::Sha256).toHex();
        QSettings ini(dir.filePath(QStringLiteral("update19.inf")), QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Update"));
        ini.setValue(QStringLiteral("Version"), version);
        ini.setValue(QStringLiteral("Paket"), paket);
        ini.setValue(QStringLiteral("SHA256"), QString::fromLatin1(hash));
        ini.setValue(QStringLiteral("Hinweise"), hinweise);
        ini.endGroup();
        // Puts the values on disk before the option below names the folder, so a reader that opens
        // the file by its path finds them complete.
        ini.sync();
        option("UpdateOrdner", "Private", DatenTyp(dir.path()));
    }
};

// Sets the program version for one scope. The member initialiser reads the old version before the
// constructor body replaces it; the value belongs to the whole process and would otherwise leak
// into later tests.
struct VersionGuard {
    QString before = QCoreApplication::applicationVersion();
    explicit VersionGuard(const QString& v) { QCoreApplication::setApplicationVersion(v); }
    ~VersionGuard() { QCoreApplication::setApplicationVersion(before); }
};

} // namespace

// Most slots follow one pattern: build a Window, set options and properties, script the dialogs
// that may appear, send the command by its number, then verify the script and the traces left
// behind. The script has to be filled before the command is sent, because the command runs its
// dialogs before it returns.
class TestBelegabrufCommands : public QObject
{
    Q_OBJECT
private slots:
    // 1439, 1440 and 1441 are expected as kinds 0, 1 and 2. For 1430 the kind depends on the
    // state: 2 after an announcement without login data, 0 with login data alone, and 1 without
    // login data or when the service option is on as well.
    void retrievalKindById_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("certificate");
        QTest::addColumn<bool>("miravel");
        QTest::addColumn<bool>("newBelege");
        QTest::addColumn<int>("kind");
        QTest::newRow("1439 automatic") << 1439 << true << false << false << 0;
        QTest::newRow("1440") << 1440 << false << false << false << 1;
        QTest::newRow("1441") << 1441 << false << false << false << 2;
        QTest::newRow("1430 without login data") << 1430 << false << false << false << 1;
        QTest::newRow("1430 with login data") << 1430 << true << false << false << 0;
        QTest::newRow("1430 with login data and service") << 1430 << true << true << false << 1;
        QTest::newRow("1430 new certificates announced") << 1430 << false << false << true << 2;
    }
    void retrievalKindById()
    {
        QFETCH(int, id);
        QFETCH(bool, certificate);
        QFETCH(bool, miravel);
        QFETCH(bool, newBelege);
        QFETCH(int, kind);
        Window w;
        option("ElsterSigPath", "Printer", DatenTyp(certificate ? QStringLiteral("/tmp/user.pfx") : QString()));
        option("COMPONENTSDB_OPTION_FEAT_MIRAVEL", "Components", DatenTyp(miravel ? 1 : 0));
        w.window.setProperty("glimora-newbelege", newBelege);
        // Asks for the kind directly, so no dialog opens and no script is needed.
        QCOMPARE(w.window.belegabrufKind(quint16(id)), kind);
    }

    // The assistant runs with the kind; the option and the property are
    // reset after it, and 1439 leaves the automatic mode off again.
    void retrievalResetsOptionAndProperty_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("newBelege");
        QTest::addColumn<int>("kind");
        QTest::newRow("1439") << 1439 << false << 0;
        QTest::newRow("1430 ordinary") << 1430 << false << 1;
        // With login data an announcement gives kind 3, where the table above expects 2 without
        // it. This is also the one row that starts with the property set, so it is the row that
        // proves the reset.
        QTest::newRow("1430 after an announcement, login data there") << 1430 << true << 3;
    }
    void retrievalResetsOptionAndProperty()
    {
        QFETCH(int, id);
        QFETCH(bool, newBelege);
        QFETCH(int, kind);
        Window w;
        DateHelper::setToday(QDate(2018, 12, 31)); // no module check yet
        // The one flag newBelege switches both the login data and the announcement, so the two
        // occur here only together.
        option("ElsterSigPath", "Printer", DatenTyp(newBelege ? QStringLiteral("/tmp/user.pfx") : QString()));
        w.window.setProperty("glimora-newbelege", newBelege);
        int started = -1;
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Dialog).onDialog(cancelAssistant(started));
        // The command reports 1 although the assistant was cancelled, so the resets checked below
        // hold on the cancel path too.
        QCOMPARE(w.send(quint16(id)), 1);
        QVERIFY(script.verify());
        QCOMPARE(started, kind);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("IDM_ELSTER_VAST_BELEGEABRUFASSISTENT_AUTOMATIK"),
                                                QStringLiteral("Private")).toInt(), 0);
        QCOMPARE(w.window.property("glimora-newbelege"), QVariant(false));
    }

    // belegabrufKind gives 2 for an announcement without login data, yet the command opens no
    // assistant in that state. It still returns 1 and clears the announcement.
    void announcementWithoutLoginDataStartsNothing()
    {
        Window w;
        // A day within the tax year keeps the module check, which would show its own message, out
        // of this test.
        DateHelper::setToday(QDate(2018, 6, 1));
        w.window.setProperty("glimora-newbelege", true);
        Ia::ScriptGuard script; // no assistant
        QCOMPARE(w.send(1430), 1);
        QVERIFY(script.verify());
        QCOMPARE(w.window.property("glimora-newbelege"), QVariant(false));
    }

    // The ELSTER module is checked only after the end of the tax year and
    // not for previous-year modules, pre-filled sample cases or developers.
    void moduleCheckByDateAndOptions_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<bool>("vorjahr");
        QTest::addColumn<bool>("vast");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<bool>("checked");
        // The first two rows mark the boundary: 31.12.2018 is not checked, 01.01.2019 is. The
        // other three use a day on which the check would be due and set one exempting flag each,
        // so each exemption is tested alone.
        QTest::newRow("last day of the tax year") << QDate(2018, 12, 31) << false << false << false << false;
        QTest::newRow("after the tax year") << QDate(2019, 1, 1) << false << false << false << true;
        QTest::newRow("previous-year module") << QDate(2019, 3, 1) << true << false << false << false;
        QTest::newRow("pre-filled case") << QDate(2019, 3, 1) << false << true << false << false;
        QTest::newRow("test flag 4") << QDate(2019, 3, 1) << false << false << true << false;
    }
    void moduleCheckByDateAndOptions()
    {
        QFETCH(QDate, today);
        QFETCH(bool, vorjahr);
        QFETCH(bool, vast);
        QFETCH(bool, developer);
        QFETCH(bool, checked);
        Window w;
        DateHelper::setToday(today);
        // A spool the transport refuses: a module check fails with its message.
        option("ElsterSpool", "Printer", DatenTyp(QStringLiteral("/proc/quon-spool")));
        option("UseElsterVorjahr", "Printer", DatenTyp(vorjahr ? 1 : 0));
        option("VaStFall", "FileProperties", DatenTyp(vast ? 1 : 0));
        KltPlatformApi::TestFlagsGuard flags(developer ? TESTFLAG_DEVELOPER : 0u);
        // An entry is put in beforehand so that the result at the end means something: an empty
        // protocol then shows that it was cleared, and a filled one that it was left alone.
        if (Protokoll_* p = ProjektIndex::activeIndex().GetProtokoll())
            p->Add(802, 0);
        int started = -1;
        Ia::ScriptGuard script;
        // The outcomes exclude each other. A due check fails on the spool and shows the message,
        // and the assistant is not reached; otherwise the assistant opens directly.
        if (checked)
            script.expect(Ia::Kind::Message).title(QStringLiteral("Achtung")).answer(QStringLiteral("OK"));
        else
            script.expect(Ia::Kind::Dialog).onDialog(cancelAssistant(started));
        QCOMPARE(w.send(1430), 1);
        QVERIFY(script.verify());
        // -1 means the assistant never opened. When it does, the kind is 1, as no login data and
        // no announcement are set here.
        QCOMPARE(started, checked ? -1 : 1);
        // A pre-filled case's protocol is cleared after the assistant.
        Protokoll_* p = ProjektIndex::activeIndex().GetProtokoll();
        QVERIFY(p);
        QCOMPARE(p->isEmpty(), vast);
    }

    // An empty message stands for "no message expected". In that row command 1337 is posted
    // instead, and the other two rows also check that it is not.
    void takeoverHints_data()
    {
        QTest::addColumn<int>("belege");     // certificates in the case
        QTest::addColumn<bool>("hinweis");   // one with a hint
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("posts1337");
        QTest::newRow("none retrieved") << 0 << false << "noch keine Bescheinigungen vorhanden" << false;
        QTest::newRow("taken over without hints") << 1 << false << "Es liegen keine Hinweise vor." << false;
        QTest::newRow("with hints") << 1 << true << "" << true;
    }
    void takeoverHints()
    {
        QFETCH(int, belege);
        QFETCH(bool, hinweis);
        QFETCH(QString, message);
        QFETCH(bool, posts1337);
        Window w;
        for (int i = 0; i < belege; ++i) {
            kltVaStDaten d;
            d.id = QStringLiteral("B%1").arg(i);
            d.art = QStringLiteral("Lohnsteuerbescheinigung");
            d.jahr = 2018;
            // The certificates count as taken over, so the last two rows differ only in the hint.
            d.uebernommen = true;
            if (hinweis)
                d.hinweise << QStringLiteral("Bruttoarbeitslohn ersetzt");
            QVERIFY(Prt_().store(d));
        }
        Ia::ScriptGuard script;
        if (!message.isEmpty())
            script.expect(Ia::Kind::Message).text(message).answer(QStringLiteral("OK"));
        QCOMPARE(w.send(1432), 1);
        QVERIFY(script.verify());
        QCOMPARE(w.postedIds().contains(1337), posts1337);
    }

    // For 1584 only the low byte of the parameter counts: 0x05 gives 0x805, 0x300 is cut to 0 and
    // gives 0x801 just as 0 does. For 1585 the parameter has no effect, 0x05 gives 0x401. 1586 and
    // 1587 are run with 0 and yield 0x801 and 0x401.
    void updateFlags_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<unsigned>("lParam");
        QTest::addColumn<unsigned>("flags");
        QTest::newRow("1584 with 0x05") << 1584 << 0x05u << 0x805u;
        QTest::newRow("1584 with 0") << 1584 << 0u << 0x801u;
        QTest::newRow("1584 high byte only") << 1584 << 0x300u << 0x801u;
        QTest::newRow("1584 with 0xff") << 1584 << 0xFFu << 0x8FFu;
        QTest::newRow("1585") << 1585 << 0x05u << 0x401u;
        QTest::newRow("1586") << 1586 << 0u << 0x801u;
        QTest::newRow("1587") << 1587 << 0u << 0x401u;
    }
    void updateFlags()
    {
        QFETCH(int, id);
        QFETCH(unsigned, lParam);
        QFETCH(unsigned, flags);
        QCOMPARE(kxQvkMainWindow::updateCheckFlags(quint16(id), lParam), flags);
    }

    // An update is offered only with a package whose SHA-256 matches its
    // information file; then the package goes to the desktop, never run here.
    void updateOffer_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("paket");
        QTest::addColumn<bool>("hashMatches");
        QTest::addColumn<QString>("message");   // first message text
        QTest::addColumn<bool>("opened");
        QTest::newRow("newer and sound") << 1586 << "19.2.0" << "quon-19.2.0.deb" << true << "Die Version 19.2.0" << true;
        QTest::newRow("1585 without the check") << 1585 << "19.2.0" << "quon-19.2.0.deb" << true << "Die Version 19.2.0" << true;
        QTest::newRow("hash differs") << 1586 << "19.2.0" << "quon-19.2.0.deb" << false << "stimmt nicht mit seiner Informationsdatei" << false;
        // The running version is set to 19.1.0, so a matching package of that same version is no
        // update. The next row shows that 1585 compares versions as well.
        QTest::newRow("same version") << 1586 << "19.1.0" << "quon-19.1.0.deb" << true << "auf dem neuesten Stand" << false;
        QTest::newRow("same version, 1585") << 1585 << "19.1.0" << "quon-19.1.0.deb" << true << "auf dem neuesten Stand" << false;
        QTest::newRow("package outside the folder") << 1586 << "19.2.0" << "../quon.deb" << true << "beschädigt" << false;
    }
    void updateOffer()
    {
        QFETCH(int, id);
        QFETCH(QString, version);
        QFETCH(QString, paket);
        QFETCH(bool, hashMatches);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        // Set before the window is built and, being declared first, restored after the window is
        // gone.
        VersionGuard running(QStringLiteral("19.1.0"));
        Window w;
        UpdateFolder folder;
        folder.write(version, paket, QByteArray("package bytes"), hashMatches);
        KltServices::Desktop::Recorder desktop;
        Ia::ScriptGuard script;
        // An offer is a question answered with "Ja"; the refusals are plain messages with "OK".
        // The answer button thus also checks which sort of message appeared.
        if (opened) {
            script.expect(Ia::Kind::Message).text(message).answer(QStringLiteral("Ja"));
        } else {
            script.expect(Ia::Kind::Message).text(message).answer(QStringLiteral("OK"));
        }
        QCOMPARE(w.send(quint16(id)), 1);
        QVERIFY(script.verify());
        QCOMPARE(desktop.openedUrls().size(), opened ? 1 : 0);
        if (opened)
            QVERIFY(script.asked().first().text.contains(QStringLiteral("Neue Formulare 2018")));
        if (opened)
            QCOMPARE(desktop.openedUrls().first().toLocalFile(), QDir(folder.dir.path()).filePath(paket));
        // 3206 is posted only when the package was handed over, not after a refusal.
        QCOMPARE(w.postedIds().contains(3206), opened);
        QCOMPARE(w.window.property("UpdateCheckDoAfterShowMW"), QVariant(false));
        QVERIFY(desktop.startedPrograms().isEmpty());
        // Only the check (1584, 1586) records the version it found; 1585 goes
        // straight to the update.
        const QString found =
            kxOptionsGlobal::getOptionData(QStringLiteral("UpdateServerVersionProgramm"), QStringLiteral("Private")).toQString();
        // The version is recorded even where the hash differs, since the information file itself
        // could be read: that row expects "19.2.0" although nothing is opened. The same-version
        // row and the row with the slash expect an empty value.
        const bool readable = version == QLatin1String("19.2.0") && !paket.contains(QLatin1Char('/'));
        QCOMPARE(found, id == 1586 && readable ? version : QString());
    }

    // The hint text comes from the information file and is expected escaped, so markup in it is
    // shown as text and not rendered. With "Nein" neither the package is opened nor 3206 posted.
    void updateDeclinedOpensNothing()
    {
        VersionGuard running(QStringLiteral("19.1.0"));
        Window w;
        UpdateFolder folder;
        folder.write(QStringLiteral("19.2.0"), QStringLiteral("quon.deb"), QByteArray("bytes"), true,
                     QStringLiteral("<b>fett</b>"));
        KltServices::Desktop::Recorder desktop;
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).text(QStringLiteral("&lt;b&gt;fett&lt;/b&gt;")).answer(QStringLiteral("Nein"));
        QCOMPARE(w.send(1586), 1);
        QVERIFY(script.verify());
        QVERIFY(desktop.openedUrls().isEmpty());
        QVERIFY(!w.postedIds().contains(3206));
    }
};

// The class with Q_OBJECT lives in this source file, so the moc output has to be included below
// it; otherwise its meta-object would be missing when linking.
QUON_TEST(TestBelegabrufCommands)
#include "tst_belegabrufcommands.moc"
