// The four-part cloud commands that open cases ("openfile", "openlastproject",
// "due"), run in the program started as a user starts it against the running
// stand-in service: each with its main road and the ways it fails (not
// logged in, no entry in the store, another account's file, locked on
// another computer, left open by an ended session, service gone).
#include <mainapp/startcenterwindow/cloudfile.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxformpage.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/cloudclientrun.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>
#include <tests/tools/dienst/dienstfixture.h>

#include <QLineEdit>
#include <QStandardPaths>

#include <memory>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// The option section in which due() presets and reads back the two takeover options.
const QString Private = QStringLiteral("Private");

} // namespace

// startService puts the sample case into the store. The row's situation then changes the store,
// the login or the files on this computer, and only after that a ProgramRun starts the program and
// performs the command as a chain of steps. Checks made inside the steps gather in run.problems;
// once the run is over the tests compare the files and the store's record.
class TestCloudOpenCommands : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QuonFixture> m_fixture;
    SharedCertificates m_certs;
    // Built on the fixture's folder and therefore released before it in cleanup.
    std::unique_ptr<ServiceRoad> m_road;
    const QString m_password = QStringLiteral("Weiß-Grün 7");
    // The bytes of the sample as uploaded, the measure for every copy the program downloads.
    QByteArray m_stored;
    // Given by the store in startService. working() and takeoverCopy() build their paths from it,
    // so they mean something only after that.
    int m_fileId = -1;
    // The store takes its file name from the uploaded file, so a test that wants another name must
    // set this before startService; cleanup puts the default back.
    QString m_uploadName = QStringLiteral("Julia in der Cloud");
    // A file or account name from the store is outside text: told exactly as it stands.
    const QString m_odd = QStringLiteral("k$TR(speichern)k<b>x");

    static kxCloudAccessManager* cloud() { return kxCloudAccessManager::getInstance(); }

    // The service with jana's account holding the sample case (not locked),
    // no working copy of it on this computer.
    void startService()
    {
        m_fixture = std::make_unique<QuonFixture>();
        m_road = std::make_unique<ServiceRoad>(m_fixture->dir.path(), m_password, m_certs.get());
        QVERIFY(m_road->prepare());
        QVERIFY(m_road->start());
        const QString sample = sampleCase();
        m_stored = fileBytes(sample);
        // Empty bytes would make later comparisons with a missing file succeed, so the sample must
        // have content.
        QVERIFY(!m_stored.isEmpty());
        const QString named = m_fixture->dir.filePath(m_uploadName + QStringLiteral(".quon"));
        QVERIFY(QFile::copy(sample, named));
        QVERIFY(cloud()->login(QStringLiteral("jana"), m_password).isOk());
        // The object is reused for all rows, so the id of the previous row is cleared before a new
        // one is asked for.
        m_fileId = -1;
        QVERIFY(cloud()->getFileId(m_fileId, named, QStringLiteral("EST"), true).isOk());
        QVERIFY(cloud()->upload(m_fileId, named).isOk());
        // A copy left under the same id by an earlier row would be opened in place of a download,
        // as the "working" row shows, so both folders are emptied of it first.
        removeWithDescriptor(working());
        removeWithDescriptor(takeoverCopy());
    }

    // Working copies are named by id and not by title: id 7 gives "7.quon". An odd title in the
    // store therefore never reaches the path.
    QString working() const
    {
        return QDir(kxNimbraUtils::cloudFileDirectory(false)).filePath(QStringLiteral("%1.quon").arg(m_fileId));
    }
    // The file name is the same as that of the working copy and only the folder differs, which
    // lets due() prove that a takeover leaves the working folder alone.
    QString takeoverCopy() const
    {
        return QDir(kxNimbraUtils::cloudDueFileDirectory(false)).filePath(QStringLiteral("%1.quon").arg(m_fileId));
    }
    // Removing a file that does not exist merely returns false, so this can be called without
    // checking first.
    static void removeWithDescriptor(const QString& path)
    {
        QFile::remove(path);
        QFile::remove(path + QStringLiteral(".acc"));
    }

    // Goes through the whole list and returns a default record when the id is not in it, as after
    // a deletion or with the service stopped. Callers that need the record compare its fileId or
    // leave before using it.
    kxCloudFileInfo storeRecord()
    {
        QList<kxCloudFileInfo> all;
        cloud()->loadFileList(all, 0, 3);
        for (const kxCloudFileInfo& f : all)
            if (f.fileId == m_fileId)
                return f;
        return kxCloudFileInfo();
    }

    // The case locked by another computer of the same account; with
    // sessionEnds that computer's session is over afterwards (the file stays
    // marked open). This installation is logged in again afterwards.
    bool lockOnAnotherComputer(bool sessionEnds)
    {
        const QString section = QStringLiteral("Cloud");
        // Kept because the option is about to be overwritten, and the program has to run under its
        // own id afterwards.
        const QString mine = cloud()->clientId();
        // The store tells computers apart by their client id. Logging in with a different one is
        // enough to play a second computer of the same account.
        kxOptionsGlobal::updateOptionDataNotPersistent(QStringLiteral("anderer-rechner"), QStringLiteral("ClientId"), section);
        cloud()->reloadOptions();
        kxCloudFileInfo info;
        info.fileId = m_fileId;
        // The chain stops at the first failure, so nothing is locked without a login.
        bool ok = cloud()->login(QStringLiteral("jana"), m_password).isOk() && cloud()->lockFile(info).isOk();
        // Logging out ends the session but leaves the lock behind. openFile later finds lockState
        // 3 in this case and 2 when the session goes on.
        if (sessionEnds)
            ok = ok && cloud()->logout().isOk();
        // Done whether or not the steps above succeeded, so a failure does not leave the manager
        // acting as the other computer.
        kxOptionsGlobal::updateOptionDataNotPersistent(mine, QStringLiteral("ClientId"), section);
        cloud()->reloadOptions();
        return ok && cloud()->login(QStringLiteral("jana"), m_password).isOk();
    }

    // The recent-files entry of the working copy, as the open commands write it.
    QString addRecentEntry(int fileId, const QString& accountName, const QString& accountId)
    {
        // The entry and the returned hash use the same native path string, so the hash given to
        // "openlastproject" matches the entry.
        const QString path = QDir::toNativeSeparators(
            QDir(kxNimbraUtils::cloudFileDirectory(false)).filePath(QStringLiteral("%1.quon").arg(fileId)));
        kltDateiXmlEntry entry(path, 1);
        entry.setCloudFileId(fileId);
        // The account in the entry decides what a missing file means: with the user's own account
        // it is reported as not found, with another one the user is asked to log in as its owner.
        entry.setCloudAccountName(accountName);
        entry.setCloudAccountId(accountId);
        entry.setCloudFileDisplayText(QStringLiteral("Julia in der Cloud"));
        kltDateiXml::instance()->addEntry(entry);
        return kltDateiXmlEntry::hashOf(path);
    }

    // Empty values loosen the expectation step by step. An empty kind expects no question at all,
    // an empty text accepts any wording, and an empty answer closes the question without choosing
    // a button.
    static void expectQuestion(Interaction::ScriptGuard& script, const QString& kind, const QString& text,
                               const QString& answer)
    {
        if (kind.isEmpty())
            return;
        Interaction::Expectation& e = script.expect(kind);
        if (!text.isEmpty())
            e.text(text);
        if (answer.isEmpty())
            e.cancel();
        else
            e.answer(answer);
    }

private slots:
    void init()
    {
        QuonTest::skipWithoutSourceTree();
        QStandardPaths::setTestModeEnabled(true);
        QVERIFY(m_certs.ready());
    }
    // Also runs after a failed row, so a row never meets the service or folder of the one before
    // it.
    void cleanup()
    {
        m_road.reset();
        m_fixture.reset();
        m_uploadName = QStringLiteral("Julia in der Cloud");
    }

    // A case of this computer is open, its taxpayer's page in view with a
    // first name typed and saved; the cloud case opened from the open
    // dialog's cloud page replaces it. The page in view shows the cloud
    // case, what is typed there goes into the cloud case's working copy, and
    // the file of this computer keeps what was typed into it.
    void anEditAfterTheCloudOpenReachesTheCloudCase()
    {
        startService();
        const QString taxpayer = QStringLiteral("Aa_[M]\\Aa0001_");
        const QString field = QStringLiteral("aa1_Vorname");
        const QString local = m_fixture->dir.filePath(QStringLiteral("Anton Muster 2018.quon"));
        WrittenCase::newNamedCase(local, 2018, QStringLiteral("Anton"));
        QVERIFY(!WrittenCase::saveNamedCase(local).isEmpty());
        // Reads the case in memory and asks for the active pointer on each call, because opening
        // the cloud case puts another case in its place.
        const auto active = [taxpayer, field] {
            return WrittenCase::valueOf(GetSteuerPtr(ProjektIndex::activeIndex()), taxpayer, field);
        };
        // The first name on the page in view, typed at its end; null when the page has none.
        const auto firstName = [taxpayer, field]() -> QLineEdit* {
            // The field is looked up afresh at each use instead of being kept, since the page may
            // be rebuilt when the case changes. The page must be visible and belong to the
            // taxpayer's record, otherwise a field of the same name elsewhere could be taken.
            FormularApp* app = shownForm(mainWindow());
            for (kxFormPage* page : app && app->isVisible() ? app->formPages() : QList<kxFormPage*>())
                if (page->isVisible() && kxPath(page->recordPath()) == kxPath(taxpayer))
                    if (auto* line = qobject_cast<QLineEdit*>(page->getControl(field)); line && line->isVisible())
                        return line;
            return nullptr;
        };
        const auto typeAtEnd = [firstName](const QString& text) {
            QLineEdit* line = firstName();
            mainWindow()->activateWindow();
            // Key events need the active window, so a missing field or a window that does not
            // become active returns false, which run.check records as a problem.
            if (!line || !QTest::qWaitForWindowActive(mainWindow()))
                return false;
            QTest::mouseClick(line, Qt::LeftButton);
            line->setFocus(Qt::MouseFocusReason);
            // The click may put the cursor anywhere in the text; End moves it behind the last
            // character, so "Bravo" turns "Anton" into "AntonBravo".
            QTest::keyClick(line, Qt::Key_End);
            QTest::keyClicks(line, text);
            QTest::keyClick(line, Qt::Key_Return);
            return true;
        };
        // The expected name comes from the sample file itself, so the test does not depend on what
        // the sample contains. It must not be empty, or the last comparison could not tell the
        // cloud case's name from an empty field.
        const QString sampleName = WrittenCase::valueOf(CaseFile::readCase(sampleCase()).steuer.get(), taxpayer, field);
        QVERIFY(!sampleName.isEmpty());
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(local);
        ProgramRun run;
        // The marker is neither empty nor the sample's name, so the check after the run fails if
        // the step that replaces it was never reached.
        QString shownAfter = QStringLiteral("<keine Seite>");
        run.thenCommand(3061)
            .thenWhen([active] { return active() == QLatin1String("Anton") && !startCenterShown(); },
                      QStringLiteral("Fall dieses Rechners geöffnet"), [] {})
            .then([&run] { run.check(openForm(mainWindow(), 2001) != nullptr, QStringLiteral("Persönliche Daten")); })
            .then([&run, typeAtEnd] { run.check(typeAtEnd(QStringLiteral("Bravo")), QStringLiteral("Vorname")); })
            .then([&run] { run.check(triggerMenu(mainWindow(), 3063), QStringLiteral("Datei > Speichern")); })
            .thenWhen([] { return !GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(); },
                      QStringLiteral("gespeichert"), [&] {
                          // The program reads the dialog's choice from this property, so setting
                          // it stands in for the click on the cloud page. The step waits until the
                          // case needs no saving, so that the local file already holds
                          // "AntonBravo" when it is replaced.
                          mainWindow()->setProperty("CloudFileFromOpenDialog", QVariant::fromValue(cloudFile::fromInfo(storeRecord())));
                          mainWindow()->nimbraAction(QStringLiteral("Backstage.Nimbra.Modi(1).OpenFile"));
                      })
            .thenWhen([&] { return QDir::fromNativeSeparators(mainWindow()->getFName()) == working() && !startCenterShown(); },
                      QStringLiteral("Cloud-Fall geöffnet"), [] {})
            .then([] {})
            .then([&] {
                // Two outcomes are accepted: the page is still in view and shows the cloud case's
                // name, or no page is in view and it is opened here for the next step. What must
                // not appear is the name of the local case.
                QLineEdit* line = firstName();
                shownAfter = line ? line->text() : QString();
                if (!line)
                    run.check(openForm(mainWindow(), 2001) != nullptr, QStringLiteral("Persönliche Daten des Cloud-Falls"));
            })
            .then([&run, typeAtEnd] { run.check(typeAtEnd(QStringLiteral("X")), QStringLiteral("Vorname im Cloud-Fall")); })
            .then([&run] { run.check(triggerMenu(mainWindow(), 3063), QStringLiteral("Datei > Speichern")); })
            .thenWhen([] { return !GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(); },
                      QStringLiteral("Cloud-Fall gespeichert"), [] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(shownAfter.isEmpty() || shownAfter == sampleName, qPrintable(shownAfter));
        // The two files are read back from disk. The local one ends as "AntonBravo" without the
        // later "X", the cloud copy as the sample's name plus "X" without "Bravo".
        QCOMPARE(WrittenCase::valueOf(CaseFile::readCase(local).steuer.get(), taxpayer, field), QStringLiteral("AntonBravo"));
        QCOMPARE(WrittenCase::valueOf(CaseFile::readCase(working()).steuer.get(), taxpayer, field), sampleName + QStringLiteral("X"));
    }

    // "openfile": the case chosen on the open dialog's cloud page.
    void openFile_data()
    {
        // Names the change made before the command runs. The ending "-odd" adds the file or owner
        // name with macro and markup to the same situation.
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("opened");
        const QString message = Kind::Message;
        QTest::newRow("downloaded and locked for the user") << "" << "" << "" << "" << true;
        QTest::newRow("a working copy from before opened, no download, no new lock")
            << "working" << "" << "" << "" << true;
        QTest::newRow("a working copy from before that does not load is kept")
            << "brokenworking" << message << "" << "OK" << false;
        // The empty answer makes the scripted login dialog close without a login.
        QTest::newRow("not logged in: the login dialog closed") << "logout" << QString(Kind::Dialog) << "" << "" << false;
        QTest::newRow("no choice in the open dialog: not found")
            << "nochoice" << message << "Die Datei konnte nicht gefunden werden." << "OK" << false;
        QTest::newRow("gone from the store, same account: not found")
            << "gone" << message << "Die Datei konnte nicht gefunden werden." << "OK" << false;
        QTest::newRow("another account's file: log in as its owner")
            << "other" << message << "<p>Bitte melden Sie sich als \"tom\" an.</p>" << "OK" << false;
        QTest::newRow("another account's file without owner name")
            << "otherunnamed" << message << "gehört zu einem anderen" << "OK" << false;
        QTest::newRow("another account's file, names with macro and markup")
            << "other-odd" << message << "<p>Bitte melden Sie sich als \"k$TR(speichern)k&lt;b&gt;x\" an.</p>" << "OK" << false;
        QTest::newRow("another account's file without owner, its name with macro and markup")
            << "otherunnamed-odd" << message << "<p>Die Datei <i>k$TR(speichern)k&lt;b&gt;x</i> gehört zu einem anderen"
            << "OK" << false;
        QTest::newRow("locked on another computer: nothing opened, nothing unlocked")
            << "elsewhere" << message << "Diese Datei ist auf einem anderen Computer geöffnet." << "OK" << false;
        QTest::newRow("left open by an ended session, No: nothing opened")
            << "leftopen" << message << "noch als geöffnet markiert" << "Nein" << false;
        QTest::newRow("left open by an ended session, Yes: opened and locked")
            << "leftopen" << message << "noch als geöffnet markiert" << "Ja" << true;
        QTest::newRow("left open by an ended session, its name with macro and markup")
            << "leftopen-odd" << message << "<p>Die Datei <i>k$TR(speichern)k&lt;b&gt;x</i> ist noch als geöffnet markiert"
            << "Nein" << false;
        QTest::newRow("service gone: no connection")
            << "service" << message << "Zurzeit kann keine Verbindung zu" << "OK" << false;
    }
    void openFile()
    {
        QFETCH(QString, situation);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, answer);
        QFETCH(bool, opened);
        // The ending is cut off after being noted: "other-odd" becomes "other" with odd set, so
        // the branches below compare plain situations only.
        const bool odd = situation.endsWith(QLatin1String("-odd"));
        if (odd)
            situation.chop(4);
        m_uploadName = odd ? m_odd : QStringLiteral("Julia in der Cloud");
        startService();
        QByteArray before;
        // The broken copy holds text that is no case file. A non-empty before also marks, in the
        // checks further down, that a working copy existed and has to survive unchanged.
        if (situation == QLatin1String("working") || situation == QLatin1String("brokenworking")) {
            // Changes of an earlier session, not uploaded yet.
            before = situation == QLatin1String("working") ? m_stored : QByteArray("keine Falldatei");
            // The file is closed at the end of this block, so its content is on disk before the
            // program opens it.
            QFile f(working());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        // Read before the situation is applied, so that chosen looks like a pick from a list that
        // was still current, even if the file is deleted right after.
        kxCloudFileInfo record = storeRecord();
        QCOMPARE(record.fileId, m_fileId);
        cloudFile chosen = cloudFile::fromInfo(record);
        if (situation == QLatin1String("nochoice"))
            chosen = cloudFile();
        else if (situation == QLatin1String("gone"))
            QVERIFY(cloud()->deleteFile(m_fileId).isOk());
        else if (situation == QLatin1String("other") || situation == QLatin1String("otherunnamed")) {
            // An id the store does not hold together with a foreign account number. Unlike "gone",
            // where the account is the user's own, this must lead to the advice to log in as the
            // owner.
            chosen.fileId = m_fileId + 100;
            chosen.accountId = QStringLiteral("2002");
            // Without an owner name the message cannot say whom to log in as and names the file
            // instead, so the odd text then has to come through the file name.
            chosen.accountName = situation == QLatin1String("other") ? (odd ? m_odd : QStringLiteral("tom")) : QString();
            if (odd)
                chosen.fileName = m_odd;
        } else if (situation == QLatin1String("elsewhere") || situation == QLatin1String("leftopen"))
            QVERIFY(lockOnAnotherComputer(situation == QLatin1String("leftopen")));
        else if (situation == QLatin1String("logout"))
            QVERIFY(cloud()->logout().isOk());
        else if (situation == QLatin1String("service"))
            m_road->service().stop();

        Interaction::ScriptGuard script;
        ProgramRun run;
        bool startCenterAgain = false;
        run.then([&] {
               // The expectation is added inside the step, when the program is already up,
               // directly before the command that should raise the question.
               expectQuestion(script, kind, text, answer);
               mainWindow()->setProperty("CloudFileFromOpenDialog", QVariant::fromValue(chosen));
               mainWindow()->nimbraAction(QStringLiteral("Backstage.Nimbra.Modi(1).OpenFile"));
               // Taken once the store's list is there.
               if (situation != QLatin1String("logout") && situation != QLatin1String("service"))
                   run.check(!mainWindow()->property("CloudFileFromOpenDialog").isValid(),
                             QStringLiteral("Auswahl des Öffnen-Dialogs verbraucht"));
           })
            .thenWhen([&] { return opened ? QDir::fromNativeSeparators(mainWindow()->getFName()) == working() : startCenterShown(); },
                      opened ? QStringLiteral("Fall geöffnet") : QStringLiteral("Startcenter wieder gezeigt"), [] {})
            .then([&] { startCenterAgain = startCenterShown(); });
        // StillRunning means that the steps came to their end with the program alive. What went
        // wrong inside them is in run.problems, and script.verify() reports questions that did not
        // come as expected.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The store cannot be asked with the service stopped; the run itself has already checked
        // the message and the return to the start centre.
        if (situation == QLatin1String("service"))
            return;
        if (!cloud()->isLoggedIn())
            QVERIFY(cloud()->login(QStringLiteral("jana"), m_password).isOk());
        const kxCloudFileInfo after = storeRecord();
        if (opened) {
            // The copy from before must open as it is. The lock state of 1 shows that the command
            // took no lock for it.
            if (situation == QLatin1String("working")) {
                QCOMPARE(fileBytes(working()), before);
                QCOMPARE(after.lockState, 1);
            } else {
                // A fresh download has to equal the stored bytes, and the record must show the
                // lock as this installation's own.
                QCOMPARE(fileBytes(working()), m_stored);
                QCOMPARE(after.lockState, 2);
                QVERIFY(after.lockedFromMe);
            }
            QVERIFY(QFile::exists(working() + QStringLiteral(".acc")));
            return;
        }
        QVERIFY(startCenterAgain);
        // Only "brokenworking" gets here with a non-empty before: its file may hold work not yet
        // uploaded, so it stays untouched. In the other rows a refused opening leaves neither a
        // copy nor a descriptor.
        if (!before.isEmpty()) {
            QCOMPARE(fileBytes(working()), before);
        } else {
            QVERIFY(!QFile::exists(working()));
            QVERIFY(!QFile::exists(working() + QStringLiteral(".acc")));
        }
        // The record was deleted, so there is no lock to look at.
        if (situation == QLatin1String("gone"))
            return;
        // The lock stays where it was: another computer's, or none.
        QCOMPARE(after.lockedFromMe, false);
        // Expected values by situation: 2 while the other computer's session goes on, 3 after that
        // session has ended, 1 where nobody has locked the file.
        if (situation == QLatin1String("elsewhere"))
            QCOMPARE(after.lockState, 2);
        else if (situation == QLatin1String("leftopen"))
            QCOMPARE(after.lockState, 3);
        else
            QCOMPARE(after.lockState, 1);
    }

    // "openlastproject": a recent cloud case, by its place in the recent
    // list or by its path's hash; without the service its working copy.
    void openLastProject_data()
    {
        QTest::addColumn<QString>("situation");
        // "hash" and "HASH" are placeholders replaced once the entry exists; other values go to
        // the command as they stand. The single entry is reached as "xmlnodeindex:0" or as plain
        // "1", so the first form counts from 0 and the second from 1.
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("opened");
        QTest::newRow("by hash: downloaded and locked") << "" << "hash" << "" << true;
        QTest::newRow("by hash in capitals") << "" << "HASH" << "" << true;
        QTest::newRow("by recent index 0") << "" << "xmlnodeindex:0" << "" << true;
        QTest::newRow("recent index beyond the list: nothing") << "" << "xmlnodeindex:1" << "" << false;
        QTest::newRow("gone from the store, same account: not found")
            << "gone" << "hash" << "Die Datei konnte nicht gefunden werden." << false;
        QTest::newRow("another account's file: log in as its owner")
            << "other" << "hash" << "<p>Bitte melden Sie sich als \"tom\" an.</p>" << false;
        QTest::newRow("locked on another computer: nothing opened")
            << "elsewhere" << "hash" << "Diese Datei ist auf einem anderen Computer geöffnet." << false;
        QTest::newRow("service gone: the working copy of recent element 1, logged out")
            << "offline" << "1" << "" << true;
        QTest::newRow("service gone, no working copy: no connection, logged out")
            << "offlinenocopy" << "1" << "Zurzeit kann keine Verbindung zu" << false;
    }
    void openLastProject()
    {
        QFETCH(QString, situation);
        QFETCH(QString, argument);
        QFETCH(QString, text);
        QFETCH(bool, opened);
        startService();
        // The foreign entry points to an id 100 above the real one, so the store has no such file
        // for the user and the account in the entry has to explain why.
        QString hash = situation == QLatin1String("other") ? addRecentEntry(m_fileId + 100, QStringLiteral("tom"), QStringLiteral("2002"))
                                                           : addRecentEntry(m_fileId, QStringLiteral("jana"), QStringLiteral("1001"));
        if (situation == QLatin1String("gone"))
            QVERIFY(cloud()->deleteFile(m_fileId).isOk());
        else if (situation == QLatin1String("elsewhere"))
            QVERIFY(lockOnAnotherComputer(false));
        else if (situation.startsWith(QLatin1String("offline"))) {
            // Both offline rows stop the service, but only this one gets a working copy, which is
            // then the only source the case can be opened from.
            if (situation == QLatin1String("offline"))
                QVERIFY(copySampleCase(working()));
            m_road->service().stop();
        }
        if (argument == QLatin1String("hash"))
            argument = hash;
        else if (argument == QLatin1String("HASH"))
            argument = hash.toUpper();

        Interaction::ScriptGuard script;
        ProgramRun run;
        bool startCenterAgain = false;
        // Starts as true so that the offline rows, which require false, cannot pass if the step
        // never ran.
        bool loggedInAfter = true;
        run.then([&] {
               expectQuestion(script, text.isEmpty() ? QString() : Kind::Message, text, QStringLiteral("OK"));
               mainWindow()->nimbraAction(QStringLiteral("Backstage.Nimbra.Modi(1).openlastproject(%1)").arg(argument));
               // Taken directly after the command, before later steps or a new login could change
               // it.
               loggedInAfter = cloud()->isLoggedIn();
           })
            .thenWhen([&] { return !opened || QDir::fromNativeSeparators(mainWindow()->getFName()) == working(); },
                      QStringLiteral("Fall geöffnet"), [] {})
            .then([&] { startCenterAgain = startCenterShown(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // Without the service there is no record to compare; being logged out is what these rows
        // have left to prove.
        if (situation.startsWith(QLatin1String("offline"))) {
            QVERIFY(!loggedInAfter);
            return;
        }
        QVERIFY(loggedInAfter);
        if (!opened) {
            QVERIFY(startCenterAgain);
            QVERIFY(!QFile::exists(working()));
        }
        if (situation == QLatin1String("gone"))
            return;
        const kxCloudFileInfo after = storeRecord();
        if (opened) {
            QCOMPARE(fileBytes(working()), m_stored);
            QVERIFY(after.lockedFromMe);
        } else {
            // After a refused opening the lock is the other computer's (2) or there is none (1),
            // but it is never this installation's.
            QVERIFY(!after.lockedFromMe);
            QCOMPARE(after.lockState, situation == QLatin1String("elsewhere") ? 2 : 1);
        }
    }

    // "due": the case chosen on the open dialog's cloud page as the source
    // of a takeover, downloaded into the takeover folder.
    void due_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<bool>("takenOver");
        QTest::newRow("downloaded into the takeover folder") << "" << true;
        QTest::newRow("no choice in the open dialog: nothing") << "nochoice" << false;
        QTest::newRow("not in the store: nothing") << "gone" << false;
        QTest::newRow("service gone: nothing") << "service" << false;
    }
    void due()
    {
        QFETCH(QString, situation);
        QFETCH(bool, takenOver);
        startService();
        kxCloudFileInfo record = storeRecord();
        cloudFile chosen = cloudFile::fromInfo(record);
        if (situation == QLatin1String("nochoice"))
            chosen = cloudFile();
        else if (situation == QLatin1String("gone"))
            QVERIFY(cloud()->deleteFile(m_fileId).isOk());
        else if (situation == QLatin1String("service"))
            m_road->service().stop();
        // Both options are cleared first. Whatever is found after the command was then written by
        // it, and in the rows that fail the cleared values must still be there.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("DUE_FROM_NIMBRA"), Private);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("NIMBRA_DUE_PATH"), Private);

        Interaction::ScriptGuard script;
        ProgramRun run;
        QString duePath;
        bool dueFlag = false;
        // The copy and its descriptor are gone by the end of the run, so their state is noted
        // while the takeover's dialog is open and checked afterwards.
        bool downloaded = false;
        bool descriptor = false;
        run.then([&] {
            // The takeover's own dialog, closed here: the source was there when it asked.
            if (takenOver)
                script.expect(Kind::Dialog).title(QStringLiteral("Datenübernahme")).onDialog([&](QDialog*) {
                    downloaded = fileBytes(takeoverCopy()) == m_stored;
                    descriptor = QFile::exists(takeoverCopy() + QStringLiteral(".acc"));
                    // Rejecting the dialog ends the takeover without taking any data, so the test
                    // covers only how the source is provided and cleared away.
                    return int(QDialog::Rejected);
                });
            mainWindow()->setProperty("CloudFileFromOpenDialog", QVariant::fromValue(chosen));
            mainWindow()->nimbraAction(QStringLiteral("Backstage.Nimbra.Modi(1).Due"));
            // Read right after the command, since dueFromCloudFolder in the last step resets the
            // flag.
            duePath = kxOptionsGlobal::getOptionData(QStringLiteral("NIMBRA_DUE_PATH"), Private).toQString();
            dueFlag = kxOptionsGlobal::getBoolOption(QStringLiteral("DUE_FROM_NIMBRA"), Private);
        })
            // The takeover starts a few turns of the loop later.
            .thenWhen([&] { return script.pending() == 0; }, QStringLiteral("Datenübernahme gestartet"), [] {})
            // The end of a takeover clears the downloaded source away.
            .then([&] { mainWindow()->dueFromCloudFolder(); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        // Never into the working folder.
        QVERIFY(!QFile::exists(working()));
        if (!takenOver) {
            QVERIFY(duePath.isEmpty());
            QVERIFY(!dueFlag);
            QVERIFY(!QFile::exists(takeoverCopy()));
            return;
        }
        // Compared as folders and not as strings, so the way the path is written, such as a
        // closing separator, does not matter.
        QCOMPARE(QDir(duePath), QDir(kxNimbraUtils::cloudDueFileDirectory(false)));
        QVERIFY(dueFlag);
        QVERIFY(downloaded);
        QVERIFY(descriptor);
        // The downloaded source has to vanish together with its descriptor even though the dialog
        // was rejected, and the flag has to be reset, so that a later takeover does not start from
        // the old cloud file.
        QVERIFY(!QFile::exists(takeoverCopy()));
        QVERIFY(!QFile::exists(takeoverCopy() + QStringLiteral(".acc")));
        QVERIFY(!kxOptionsGlobal::getBoolOption(QStringLiteral("DUE_FROM_NIMBRA"), Private));
        // The takeover neither locks nor unlocks the store's copy.
        const kxCloudFileInfo after = storeRecord();
        // 1 is the state the upload left, so the download for a takeover has not locked the file
        // against other computers.
        QCOMPARE(after.lockState, 1);
    }
};

QUON_TEST(TestCloudOpenCommands)
#include "tst_cloudopencommands.moc"
