/*
 * Drives the main window's slotHandleModiSelection with a case file already chosen in the options,
 * and checks what follows when its password is refused, accepted or not needed. Each test builds a
 * ModesFixture, which leaves mode 2 current, writes a case file into the fixture's folder, stores
 * its path as the chosen file and then creates the window with a CommandRecorder on it. The
 * ScriptGuard has to know the expected dialogs before the slot is called, since the slot asks them
 * while it runs. Commands arrive as posted events, so recorder.flush() comes before the recorded
 * list is compared.
 */
#include "modesfixture.h"

#include <platform/casefile/casefile.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

namespace {
// A case file of mode 2 whose password is "geheim".
QString writeProtectedCase(const QString& folder)
{
    const QString path = QDir(folder).filePath(QStringLiteral("geschuetzt.quon"));
    Steuer steuer;
    steuer.setModi(2);
    steuer.setSteuerjahr(GlobalInst::instance().getSteuerjahr());
    FilePropertiesDict props;
    // The last argument is the password hint; the login question shows it, and the
    // refused-password test matches the dialog by this text.
    FallInfo::setPasswort(props, QStringLiteral("geheim"), QStringLiteral("Name der Katze"));
    QString error;
    if (CaseFile::writeCase(path, steuer, props, &error) != 0)
        qWarning("case not written: %s", qPrintable(error));
    return path;
}

// Puts the path into the option from which the mode selection takes its file. Opening the file
// empties the option again, so a test that asks a second time has to call this a second time.
void chooseFile(const QString& path)
{
    kxOptionsGlobal::updateOptionData(DatenTyp(path), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                      QStringLiteral("Private"));
}

// Reads the raw bytes of the fixture's options.ini, so a password would be found under whatever
// key it was written. The result is empty when the file cannot be opened.
QByteArray storedOptions(const ModesFixture& fixture)
{
    QFile f(fixture.base.dir.filePath(QStringLiteral("options.ini")));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

class TestCasePasswordRequest : public QObject
{
    Q_OBJECT
private slots:
    void refusedPasswordUnlocksTheCloudCaseAndOpensNothing_data()
    {
        QTest::addColumn<QStringList>("tries"); // entered passwords; the last try is cancelled
        QTest::newRow("cancelled") << QStringList{};
        QTest::newRow("wrong, then cancelled") << QStringList{QStringLiteral("falsch")};
        QTest::newRow("wrong three times")
            << QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    }
    void refusedPasswordUnlocksTheCloudCaseAndOpensNothing()
    {
        QFETCH(QStringList, tries);
        ModesFixture fixture;
        const QString path = writeProtectedCase(fixture.base.dir.path());
        chooseFile(path);
        QStringList closedWhileNamed;
        // The first hook declares just this path a cloud case. The second notes the window's file
        // name at the moment it is called, which shows that the name is still set when the cloud
        // case is released; after the slot it must be empty.
        kxCloudCases::setHooks([path](const QString& p) { return p == path; },
                               [&closedWhileNamed](QWidget* w) {
                                   closedWhileNamed << static_cast<kxQvkMainWindow*>(w)->getFName();
                               });
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);
        QSignalSpy switched(&window, &kxQvkMainWindow::modeAboutToChanged);

        using namespace KltServices::Interaction;
        ScriptGuard script;
        // Each wrong password costs a login and a message. With "falsch" the script is login,
        // message, login cancelled; with "a", "b", "c" it is three such pairs and no fourth login,
        // because the third failure ends the questions.
        for (const QString& pw : tries) {
            script.expect(Kind::Login).text(QStringLiteral("Name der Katze")).answerLogin(QString(), pw);
            script.expect(Kind::Message).text(QStringLiteral("nicht richtig")).answer(QStringLiteral("OK"));
        }
        if (tries.size() < 3)
            script.expect(Kind::Login).cancel();

        // Mode 1 is requested while mode 2 is current, so an accepted file would lead to a mode
        // switch. The refusal has to stop this before modeAboutToChanged is emitted.
        window.slotHandleModiSelection(PROGRAM_MODE(1), 1316, QStringLiteral("NOTAVAILABLE"));
        // Without the flush a posted command would still wait in the queue and the empty list
        // below would prove nothing.
        recorder.flush();
        QVERIFY(script.verify());
        QCOMPARE(closedWhileNamed, QStringList{path});
        QVERIFY(window.getFName().isEmpty());
        QVERIFY(recorder.commands.isEmpty());
        QCOMPARE(switched.count(), 0);
        QCOMPARE(ModesFixture::privateInt("PasswortAbgefragt"), 0);
        QVERIFY(!kxTempCasePassword::isSet());
    }

    void acceptedPasswordIsKeptInMemoryForTheLoadOnly()
    {
        ModesFixture fixture;
        const QString path = writeProtectedCase(fixture.base.dir.path());
        chooseFile(path);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);

        using namespace KltServices::Interaction;
        ScriptGuard script;
        script.expect(Kind::Login).answerLogin(QString(), QStringLiteral("geheim"));
        window.slotHandleModiSelection(PROGRAM_MODE(2), 1338);
        recorder.flush();
        QVERIFY(script.verify());
        QCOMPARE(recorder.commands, QList<int>{1338}); // same mode: posted, no switch
        QCOMPARE(ModesFixture::privateInt("PasswortAbgefragt"), 1);
        QCOMPARE(ModesFixture::privateInt("DatenuebernahmeAusProgrammAuswahl"), 1);

        const QByteArray stored = storedOptions(fixture);
        QVERIFY(!stored.contains("geheim"));
        QVERIFY(!stored.contains("TempPasswort"));
        // Either outcome is accepted: the option does not exist, or it exists with an empty value.
        QVERIFY(!kxOptionsGlobal::getOption(QStringLiteral("TempPasswort"), QStringLiteral("Private"))
                     || kxOptionsGlobal::getOptionData(QStringLiteral("TempPasswort"), QStringLiteral("Private"))
                            .toQString()
                            .isEmpty());

        // A path other than the one the password belongs to gets an empty string. The password is
        // then set anew, so the checks that follow do not depend on what this call or the load
        // left behind.
        QCOMPARE(kxTempCasePassword::take(QStringLiteral("/anderer/fall.quon")), QString());
        kxTempCasePassword::set(path, QStringLiteral("geheim"));
        QCOMPARE(kxTempCasePassword::take(path), QStringLiteral("geheim"));
        QCOMPARE(kxTempCasePassword::take(path), QString()); // once only
    }

    void chosenFileOfAnotherModeIsOpenedAfterTheSwitch()
    {
        ModesFixture fixture;
        const QString path = fixture.base.dir.filePath(QStringLiteral("est.quon"));
        Steuer steuer;
        steuer.setModi(1);
        steuer.setSteuerjahr(2018); // the tax year of the income-tax return mode
        QCOMPARE(CaseFile::writeCase(path, steuer, FilePropertiesDict()), 0);
        chooseFile(path);
        // The same path is also entered as the last project, so both places name the file when the
        // switch to mode 1 happens.
        QuonIni().writeString(QStringLiteral("LastProject"), path);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);
        KltServices::Interaction::ScriptGuard script; // an unprotected file asks nothing

        window.slotHandleModiSelection(PROGRAM_MODE(1), 1316, QStringLiteral("NOTAVAILABLE"));
        recorder.flush();
        // The fixture started in mode 2, so the value 1 shows that the switch took place before
        // the file name is compared.
        QCOMPARE(quint32(KLT::Project::getCurrentModi()), 1u);
        QCOMPARE(window.getFName(), path);
        QCOMPARE(ModesFixture::privateInt("KeinFallAngelegt"), 0);
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                               QStringLiteral("Private"))
                    .toQString()
                    .isEmpty());
        QCOMPARE(window.property("fromBackstage").toString(), QStringLiteral("1"));

        // Asked again for the file that is open now, it is shown, not read anew.
        chooseFile(path);
        // The unsaved flag serves as a marker on the open case: it is set here, the same request
        // is repeated, and the flag must still be there afterwards.
        kx_neuesProjekt(ProjektIndex::activeIndex())->SetSichernNoetig();
        window.slotHandleModiSelection(PROGRAM_MODE(1), 1316, QStringLiteral("NOTAVAILABLE"));
        recorder.flush();
        // The list has not been cleared since the window was created, so this covers the first
        // request as well as the second.
        QVERIFY(recorder.commands.isEmpty());
        QVERIFY(GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig()); // no reload, no save question
    }

    void unprotectedFileAsksNothing()
    {
        ModesFixture fixture;
        const QString path = fixture.base.dir.filePath(QStringLiteral("offen.quon"));
        Steuer steuer;
        steuer.setModi(2);
        // Empty properties mean that the file carries no password. Its mode 2 equals the current
        // one, so command 1311 is posted directly and PasswortAbgefragt stays 0, where the
        // accepted password above leaves 1.
        QCOMPARE(CaseFile::writeCase(path, steuer, FilePropertiesDict()), 0);
        chooseFile(path);
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        CommandRecorder recorder(&window);
        KltServices::Interaction::ScriptGuard script; // no question expected
        window.slotHandleModiSelection(PROGRAM_MODE(2), 1311);
        recorder.flush();
        QCOMPARE(recorder.commands, QList<int>{1311});
        QCOMPARE(ModesFixture::privateInt("PasswortAbgefragt"), 0);
    }
};

QUON_TEST(TestCasePasswordRequest)
#include "tst_casepasswordrequest.moc"
