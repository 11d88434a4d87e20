// The main window's cloud moves and the transfer question against the
// running stand-in service: the open case to this computer and into the
// store, each with the ways it fails, and cloudTimeout with a transfer the
// service stalls.
#include <mainapp/startcenterwindow/cloudfile.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/casefileformat.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/services/appcontext.h>
#include <platform/services/interactiontest.h>
#include <platform/services/literaltext.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using ErrorType = kxCloudAccessManager::Error::ErrorType;

namespace {

// A file that cannot be opened gives an empty array, just as an empty file does. Tests that care
// whether the file is there ask QFile::exists or isFile separately.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString samplePath()
{
    return QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon");
}

// The program's macro replacement over messages, as its start-up installs it.
struct MacroTexts {
    // Both replacers are set for the whole process, not for one window. A test declares this
    // object right before the move, so the message texts pass through macro replacement and a file
    // name holding $TR(...) would show up altered if it were treated as a macro.
    MacroTexts()
    {
        KltServices::setMacroReplacer([](const QString& t) { return kx_replaceMacroText(t, nullptr, nullptr); });
        KltServices::setMacroLiteral([](const QString& t) { return kx_macroLiteral(t); });
    }
    // Taking the replacers out in the destructor also covers a test that returns early from a
    // failed QVERIFY, so the next row does not inherit them.
    ~MacroTexts()
    {
        KltServices::setMacroReplacer(nullptr);
        KltServices::setMacroLiteral(nullptr);
    }
};

} // namespace

// Each test starts its own service and folder through startService, opens a case, scripts the one
// message it expects and then calls the move on the window directly. Afterwards it compares three
// places: the window's file name, the files on disk and the record in the store. The cloud manager
// is a single instance shared by all tests, which is why logins and options are set anew for each.
class TestCloudMoves : public QObject
{
    Q_OBJECT

private:
    // Owns the temporary folder in which the service and the test files live, so it is created
    // before m_road and released after it.
    std::unique_ptr<QuonFixture> m_fixture;
    // Held by value, so one set of certificates serves all rows of the class while the service
    // itself is started afresh for each.
    SharedCertificates m_certs;
    std::unique_ptr<ServiceRoad> m_road;
    // The same string goes to the service set-up and to each login. With its umlaut, sharp s and
    // space it also takes characters beyond plain ASCII through the login.
    const QString m_password = QStringLiteral("Weiß-Grün 7");

    kxCloudAccessManager* cloud() const { return kxCloudAccessManager::getInstance(); }

    // The extra arguments go to the service's start unchanged; cloudTimeout uses them to make
    // transfers stall. The order is fixed: the folder comes first, the service is prepared and
    // started in it, and the login needs the running service.
    void startService(const QStringList& extra = {})
    {
        m_fixture = std::make_unique<QuonFixture>();
        GlobalInst::instance().setSteuerjahr(2018);
        m_road = std::make_unique<ServiceRoad>(m_fixture->dir.path(), m_password, m_certs.get());
        QVERIFY(m_road->prepare());
        QVERIFY(m_road->start(extra));
        QVERIFY(cloud()->login(QStringLiteral("jana"), m_password).isOk());
    }

    // The sample case as a store file locked for this installation, its
    // working copy with descriptor in the cloud folder, loaded and named in
    // the window: a cloud case as the open command leaves it.
    cloudFile openCloudCase(kxQvkMainWindow& window)
    {
        const QString named = m_fixture->dir.filePath(QStringLiteral("Julia Umzug.quon"));
        // QFile::copy does not overwrite, so a leftover of the same name would make the copy fail.
        QFile::remove(named);
        if (!QFile::copy(samplePath(), named))
            return cloudFile();
        int id = -1;
        // getFileId fills in the id that upload then stores the content under, so the two calls
        // cannot change places. Any failing step in this helper returns a default cloudFile, which
        // the test recognises by isValid().
        if (!cloud()->getFileId(id, named, QStringLiteral("EST"), true).isOk() || !cloud()->upload(id, named).isOk())
            return cloudFile();
        kxCloudFileInfo info;
        // The record is read twice on purpose: first to have something to lock, then again so that
        // the descriptor written below is made from the record as it stands after the lock.
        if (!cloud()->fileInfo(id, info).isOk() || !cloud()->lockFile(info).isOk() || !cloud()->fileInfo(id, info).isOk())
            return cloudFile();
        const cloudFile file = cloudFile::fromInfo(info);
        const QString folder = kxNimbraUtils::cloudFileDirectory(true);
        const QString working = QDir(folder).filePath(file.workingFileName());
        if (!cloud()->download(info, working).isOk() || !file.saveAsAccFile(folder))
            return cloudFile();
        if (KLT::global::kx_ladenDB(working, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0) != 0)
            return cloudFile();
        // Loading fills the active project but is not told about the window, so the window gets
        // the path separately. The moves work on what the window holds as its open file.
        window.setFName(working);
        return file;
    }

    // The error of the query is not handed on. A caller therefore compares the record's fileId
    // with the id it asked for before relying on the other fields.
    kxCloudFileInfo storeRecord(int id)
    {
        kxCloudFileInfo info;
        cloud()->fileInfo(id, info);
        return info;
    }

private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        // Test mode points the standard writable locations at separate test folders, so working
        // copies written during a run do not mix with the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_certs.ready());
    }
    // Qt Test calls this after each row, failed ones included. The service goes before the folder
    // it was built in, and the loaded cases are dropped in between.
    void cleanup()
    {
        m_road.reset();
        kx_deleteAllSteuerPtr();
        m_fixture.reset();
    }

    // To this computer: the local file first, then the store's copy goes;
    // whatever fails, the case stays whole in the store or here.
    void moveToThisComputer_data()
    {
        // An empty value means nothing is disturbed. "target", "logout" and "service" pick the
        // branch that spoils one condition after the case is open and before the move starts.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("name"); // the target, below the test's folder
        QTest::newRow("moved") << "" << true << "Julia lokal.quon";
        // File and folder names are outside text: told exactly as they stand.
        QTest::newRow("moved, names with macro and markup") << "" << true << "k$TR(speichern)k<b>x/k$TR(speichern)k<b>x.quon";
        QTest::newRow("target folder missing: the store keeps it, locked again") << "target" << false << "Julia lokal.quon";
        QTest::newRow("logged out: nothing changes") << "logout" << false << "Julia lokal.quon";
        QTest::newRow("service gone: nothing changes") << "service" << false << "Julia lokal.quon";
    }
    void moveToThisComputer()
    {
        QFETCH(QString, failure);
        QFETCH(bool, moved);
        QFETCH(QString, name);
        startService();
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        KLT::Project::setCurrentModi(PROGRAM_MODE(1));
        const cloudFile file = openCloudCase(window);
        QVERIFY(file.isValid());
        const QString working = window.getFName(0);
        // Read from the copy just downloaded, so these bytes stand for the store's content. After
        // a failed move both the working copy and the size in the store's record are held against
        // them.
        const QByteArray storeBytes = readAll(working);
        QString target = m_fixture->dir.filePath(name);
        // The row with macro and markup puts its file into a subfolder of the same odd name, which
        // has to exist for the move to succeed. For the plain name this is the test folder itself
        // and mkpath simply returns true.
        QVERIFY(QDir().mkpath(QFileInfo(target).path()));
        // The folder "fehlt" is never created, because mkpath above ran for the path from the row.
        // Writing the local file therefore fails while service and login are in order.
        if (failure == QLatin1String("target"))
            target = m_fixture->dir.filePath(QStringLiteral("fehlt/Julia lokal.quon"));
        else if (failure == QLatin1String("logout"))
            QVERIFY(cloud()->logout().isOk());
        else if (failure == QLatin1String("service"))
            m_road->service().stop();

        Interaction::ScriptGuard script;
        // The message is markup, so names must arrive escaped: "k<b>x" is expected as
        // "k&lt;b&gt;x". The $TR(speichern) part has no character that escaping touches and must
        // come through unchanged.
        const auto shown = [](const QString& text) { return text.toHtmlEscaped(); };
        if (moved)
            script.expect(Kind::Message).title(QStringLiteral("Datei verschoben")).text(shown(QFileInfo(target).fileName())).answer(QStringLiteral("OK"));
        else
            script.expect(Kind::Message).text(QStringLiteral("Beim Verschieben der Datei ist ein Fehler aufgetreten")).answer(QStringLiteral("OK"));
        MacroTexts macros;
        window.moveOpenFileToLocalRechner(QDir::toNativeSeparators(target));
        QVERIFY(script.verify());
        if (moved) {
            const QString text = script.asked().value(0).text;
            QVERIFY2(text.contains(shown(QFileInfo(target).fileName())), qPrintable(text));
            // The folder is checked as well as the file name, since both are outside text and both
            // carry the macro and the tag in the odd row.
            QVERIFY2(text.contains(shown(QDir::toNativeSeparators(QFileInfo(target).absolutePath()))), qPrintable(text));
        }

        if (moved) {
            // The window keeps native separators, while target uses forward slashes, hence the
            // conversion before comparing.
            QCOMPARE(QDir::fromNativeSeparators(window.getFName(0)), target);
            QVERIFY(QFileInfo(target).isFile());
            QVERIFY(!QFile::exists(working));
            QVERIFY(!QFile::exists(working + QStringLiteral(".acc")));
            kxCloudFileInfo gone;
            // NotFound shows that the store's record itself is gone, not merely unlocked.
            QCOMPARE(cloud()->fileInfo(file.fileId, gone).type(), ErrorType::NotFound);
            return;
        }
        // Nothing lost: the case stays open from its working copy.
        QCOMPARE(window.getFName(0), working);
        QCOMPARE(readAll(working), storeBytes);
        QVERIFY(!QFile::exists(target));
        // With the service stopped the store cannot be asked any more, so this row ends with the
        // checks on the window and the disk.
        if (failure == QLatin1String("service"))
            return;
        // The logout row has to log in again before it can read the record.
        if (!cloud()->isLoggedIn())
            QVERIFY(cloud()->login(QStringLiteral("jana"), m_password).isOk());
        const kxCloudFileInfo record = storeRecord(file.fileId);
        QCOMPARE(record.fileId, file.fileId);
        QCOMPARE(record.size, qint64(storeBytes.size()));
        if (failure == QLatin1String("target")) {
            // openCloudCase had locked the file for this installation. After the failed move it
            // must be in that state again, or another computer could open the case while it is
            // still open here.
            QCOMPARE(record.lockState, 2);
            QVERIFY(record.lockedFromMe);
        }
    }

    // Into the store: the local file goes only once the upload is confirmed.
    void moveIntoTheStore_data()
    {
        // The mode decides which tax type the store is given. The expected type is computed below
        // with cloudFile::modiToTaxType from the same value.
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<bool>("serviceGone");
        QTest::addColumn<bool>("moved");
        QTest::addColumn<QString>("name");
        QTest::newRow("income tax case") << 0x1u << false << true << "Julia hier";
        QTest::newRow("a name with macro and markup") << 0x1u << false << true << "k$TR(speichern)k<b>x";
        QTest::newRow("VAT case stored as UST") << 0x80u << false << true << "Julia hier";
        QTest::newRow("mode without a tax type: nothing moves") << 0x200u << false << false << "Julia hier";
        QTest::newRow("service gone: the local file stays") << 0x1u << true << false << "Julia hier";
    }
    void moveIntoTheStore()
    {
        QFETCH(quint32, mode);
        QFETCH(bool, serviceGone);
        QFETCH(bool, moved);
        QFETCH(QString, name);
        startService();
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // Every row loads the sample in mode 1; the row's own mode is set only after loading, so
        // it affects the move and not the load.
        KLT::Project::setCurrentModi(PROGRAM_MODE(1));
        const QString local = m_fixture->dir.filePath(name + QStringLiteral(".quon"));
        QVERIFY(QFile::copy(samplePath(), local));
        QCOMPARE(KLT::global::kx_ladenDB(local, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        window.setFName(local);
        // The tax type follows the mode the case is open in.
        KLT::Project::setCurrentModi(PROGRAM_MODE(mode));
        // Stopped after login and loading, so the move is the first step to meet the missing
        // service.
        if (serviceGone)
            m_road->service().stop();

        Interaction::ScriptGuard script;
        if (moved)
            script.expect(Kind::Message).title(QStringLiteral("Datei verschoben")).answer(QStringLiteral("OK"));
        else
            script.expect(Kind::Message).text(QStringLiteral("Beim Verschieben der Datei ist ein Fehler aufgetreten")).answer(QStringLiteral("OK"));
        MacroTexts macros;
        window.moveOpenFileToCloud(QDir::toNativeSeparators(local));
        QVERIFY(script.verify());
        if (moved)
            QVERIFY2(script.asked().value(0).text.contains(QDir::toNativeSeparators(local).toHtmlEscaped()),
                     qPrintable(script.asked().value(0).text));

        if (!moved) {
            QVERIFY(QFileInfo(local).isFile());
            QCOMPARE(window.getFName(0), local);
            // The empty list shows that the refused move left no half-made entry in the store.
            // Without the service the list cannot be read, so that row only checks the local file.
            if (!serviceGone) {
                QList<kxCloudFileInfo> all;
                QVERIFY(cloud()->loadFileList(all, 0, 3).isOk());
                QVERIFY(all.isEmpty());
            }
            return;
        }
        QVERIFY(!QFile::exists(local));
        const QString working = window.getFName(0);
        QVERIFY(kxNimbraUtils::isNimbraFall(working));
        QList<kxCloudFileInfo> all;
        QVERIFY(cloud()->loadFileList(all, 0, 3).isOk());
        // Nothing was uploaded before the move, so exactly one record proves that the move created
        // a single entry.
        QCOMPARE(all.size(), 1);
        const kxCloudFileInfo record = all.first();
        // The store's name carries no suffix: "Julia hier.quon" on disk becomes "Julia hier" in
        // the record.
        QCOMPARE(record.fileName, name);
        QCOMPARE(record.taxType, cloudFile::modiToTaxType(mode));
        QVERIFY(record.lockedFromMe);
        QCOMPARE(record.size, QFileInfo(working).size());
        // The size alone would not notice altered content, so the file is fetched back and
        // compared with the working copy byte by byte.
        const QString check = m_fixture->dir.filePath(QStringLiteral("aus dem Speicher.quon"));
        QVERIFY(cloud()->download(record, check).isOk());
        QCOMPARE(readAll(check), readAll(working));
        // The descriptor next to the working copy has to carry the id of the new record, since it
        // is what ties the copy to its entry.
        QCOMPARE(cloudFile::fromAccFile(working + QStringLiteral(".acc")).fileId, record.fileId);
    }

    // A move into the store shows its progress over the window while it
    // runs, with the store's name in its text, and closes it at the end.
    void moveIntoTheStoreShowsItsProgress()
    {
        startService();
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        window.resize(1000, 700);
        window.show();
        KLT::Project::setCurrentModi(PROGRAM_MODE(1));
        const QString local = m_fixture->dir.filePath(QStringLiteral("Julia Fortschritt.quon"));
        QVERIFY(QFile::copy(samplePath(), local));
        QCOMPARE(KLT::global::kx_ladenDB(local, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        window.setFName(local);
        const QDir shots = screenshotDir(m_fixture->dir.path());
        // QPixmap::save does not create folders, so the target folder must exist before the
        // picture is taken.
        QVERIFY(QDir().mkpath(shots.path()));

        // What the user sees while the move runs, looked at from the event
        // loop the progress lets run.
        QStringList texts;
        int highest = 0;
        bool pictured = false;
        QTimer watch;
        // An interval of 0 fires on each turn of the event loop. The move blocks this function, so
        // the timer runs only if the progress processes events; if it did not, highest would stay
        // 0 and the test would fail.
        watch.setInterval(0);
        connect(&watch, &QTimer::timeout, this, [&] {
            if (!kxMainProgressBar::isVisible())
                return;
            highest = qMax(highest, kxMainProgressBar::value());
            // All top-level widgets are searched, so the check does not depend on which window
            // holds the bar. Each label text is kept once, even though the timer sees it many
            // times.
            for (QWidget* top : QApplication::topLevelWidgets()) {
                auto* bar = top->findChild<QProgressBar*>();
                if (!top->isVisible() || !bar)
                    continue;
                for (QLabel* label : top->findChildren<QLabel*>())
                    if (!label->text().isEmpty() && !texts.contains(label->text()))
                        texts << label->text();
                // Waiting for a value above 0 keeps an empty bar out of the picture.
                if (!pictured && bar->value() > 0) {
                    // The screen where there is one (Xvfb), else the window and the bar.
                    QScreen* screen = QGuiApplication::primaryScreen();
                    QPixmap picture = screen ? screen->grabWindow(0) : QPixmap();
                    if (picture.isNull() || QGuiApplication::platformName() == QLatin1String("offscreen"))
                        picture = top->grab();
                    // The flag takes the result of save, so a failed attempt is repeated at the
                    // next tick.
                    pictured = picture.save(shots.filePath(QStringLiteral("cloud-fortschritt.png")));
                }
            }
        });
        watch.start();
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Datei verschoben")).answer(QStringLiteral("OK"));
        MacroTexts macros;
        // The counter may already stand above zero from earlier moves in the same process, so only
        // the difference counts: exactly one more start means one progress for the whole move.
        const int startsBefore = kxMainProgressBar::startCount();
        window.moveOpenFileToCloud(QDir::toNativeSeparators(local));
        watch.stop();
        QVERIFY(script.verify());
        QVERIFY(!QFile::exists(local));
        QCOMPARE(kxMainProgressBar::startCount(), startsBefore + 1);
        QVERIFY(!kxMainProgressBar::isVisible());
        QVERIFY2(highest > 0, qPrintable(QString::number(highest)));
        QVERIFY2(texts.contains(QStringLiteral("Die Datei wird nach Tavirel verschoben...")), qPrintable(texts.join('|')));
        QVERIFY(pictured);
    }

    // The question of a stalled transfer: No aborts it, Yes and Escape wait
    // another period (and are asked again).
    void cloudTimeout_data()
    {
        // The answer to the first question; an empty value stands for Escape and is scripted as
        // cancel().
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("questions");
        QTest::newRow("No aborts at once") << "Nein" << 1;
        QTest::newRow("Yes waits another period") << "Ja" << 2;
        QTest::newRow("Escape waits another period") << "" << 2;
    }
    void cloudTimeout()
    {
        QFETCH(QString, first);
        QFETCH(int, questions);
        startService({QStringLiteral("--stall-after"), QStringLiteral("4096")});
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        int id = -1;
        const QString named = m_fixture->dir.filePath(QStringLiteral("gross.quon"));
        QFile f(named);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 200000 bytes are far more than the 4096 given to --stall-after, so the download cannot
        // be complete before it stalls.
        f.write(QByteArray(200000, 'x'));
        f.close();
        QVERIFY(cloud()->getFileId(id, named, QStringLiteral("EST"), true).isOk());
        QVERIFY(cloud()->upload(id, named).isOk());
        // The short value is set only after the upload, so that it governs the download alone. The
        // manager takes changed options over with reloadOptions.
        setCloudOptions(m_road->service().baseUrl(), m_road->caFile(), 300, cloud()->clientId());
        cloud()->reloadOptions();

        Interaction::ScriptGuard script;
        const QString question = QStringLiteral("Möchten Sie die Übertragung fortsetzen?");
        if (first.isEmpty())
            script.expect(Kind::Message).text(question).cancel();
        else
            script.expect(Kind::Message).text(question).answer(first);
        // Each row has to end with "Nein", because that is the only answer that lets the stalled
        // download return. For "Ja" and Escape this second question also proves that the first
        // answer kept the transfer waiting.
        if (questions == 2)
            script.expect(Kind::Message).text(question).answer(QStringLiteral("Nein"));
        // The link is made by hand for this one download and cut right after it, so no later
        // timeout of the shared manager reaches the test's window.
        const QMetaObject::Connection link =
            connect(cloud(), &kxCloudAccessManager::timeout, &window, &kxQvkMainWindow::cloudTimeout);
        QElapsedTimer clock;
        clock.start();
        kxCloudFileInfo info;
        info.fileId = id;
        const QString target = m_fixture->dir.filePath(QStringLiteral("ziel.quon"));
        const kxCloudAccessManager::Error error = cloud()->download(info, target);
        disconnect(link);
        QVERIFY(script.verify());
        // Aborted sets the user's decision apart from a network failure, and no partly written
        // target may remain.
        QCOMPARE(error.type(), ErrorType::Aborted);
        QVERIFY(!QFile::exists(target));
        QVERIFY(clock.elapsed() < 20000);
        // The manager outlives this test, so the longer value is put back for whatever uses it
        // next.
        setCloudOptions(m_road->service().baseUrl(), m_road->caFile(), 30000, cloud()->clientId());
        cloud()->reloadOptions();
    }
};

QUON_TEST(TestCloudMoves)
#include "tst_cloudmoves.moc"
