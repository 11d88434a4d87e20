// The sample case of the income-surplus mode, its working copy in the save
// folder and its master beside the program; a chosen case checked in its own
// mode before the mode switch takes it; the IBAN calculator.
#include <mainapp/commands/commandids.h>
#include <mainapp/imports/ibandialog.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxevent.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/casefiles/casefixture.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// Records the commands it is given instead of running them.
class RecordingWindow : public kxQvkMainWindow
{
public:
    RecordingWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}
    // Keeps the id and string parameter by value, since the event need not outlive the call, and
    // answers 1 for whatever command arrives. A test can thus check what would be opened without
    // loading a case.
    int command(kxCommandEvt* event) override
    {
        commands << qMakePair(int(event->getCommandId()), event->getStringParam());
        return 1;
    }
    QList<QPair<int, QString>> commands;
};

// Reads the owner's permission bit instead of trying to open the file, so the result does not
// depend on the rights of the account running the tests.
bool writable(const QString& path)
{
    return QFileInfo(path).permissions() & QFileDevice::WriteOwner;
}

} // namespace

// The sample tests point SaveDir at the fixture's folder, so working copies are written there
// while the master is read from the installed resources. The loadFall tests cover the check of a
// chosen file and what is stored for the mode switch; the IBAN tests run the functions first and
// then the dialog on top of them.
class TestMusterfall : public QObject
{
    Q_OBJECT
private slots:
    void sampleFileOfTheMode_data()
    {
        QTest::addColumn<quint32>("mode");
        // An empty name means that the mode has no sample; both lookups must then return an empty
        // path.
        QTest::addColumn<QString>("name");
        QTest::newRow("income surplus") << 0x200u << "muster.quoneur";
        QTest::newRow("income tax: none") << 0x1u << "";
        QTest::newRow("VAT advance return: none") << 0x20000u << "";
    }
    void sampleFileOfTheMode()
    {
        QFETCH(quint32, mode);
        QFETCH(QString, name);
        CaseFixture fixture;
        // Has to come before the lookup below, which places the working copy in the save folder.
        // The option is set without being persisted.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(fixture.folder), QStringLiteral("SaveDir"), QString());
        // The second argument chooses the place: true for the save folder, false for the master in
        // the resource folder.
        const QString inSave = kxQvkMainWindow::musterfallFileName(PROGRAM_MODE(mode), true);
        const QString master = kxQvkMainWindow::musterfallFileName(PROGRAM_MODE(mode), false);
        if (name.isEmpty()) {
            QVERIFY(inSave.isEmpty() && master.isEmpty());
            QVERIFY(!kxQvkMainWindow::musterfallExists(PROGRAM_MODE(mode), false));
            return;
        }
        QCOMPARE(inSave, QDir::toNativeSeparators(QDir(fixture.folder).filePath(name)));
        QCOMPARE(master, QDir::toNativeSeparators(
                             QDir(KLT_ApplicationDirectories::getInstalledResourceDir()).filePath(name)));
        QVERIFY2(kxQvkMainWindow::musterfallExists(PROGRAM_MODE(mode), false), qPrintable(master));
        // The master is a case of ours, of its mode.
        QCOMPARE(DateiFabrik::VarkelProjectInfo(master).getModiToLoadWith(), quint32(0x200));
    }

    // Outside the income-surplus mode nothing is opened, and the reset says
    // it could not restore a sample.
    void noSampleOutsideIncomeSurplus()
    {
        // Handed to the fixture in place of its usual window; the test does not delete it.
        RecordingWindow* window = new RecordingWindow;
        CaseFixture fixture(window);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(fixture.folder), QStringLiteral("SaveDir"), QString());
        Interaction::ScriptGuard script;
        window->loadMusterfall();
        // Delivers what is queued for the window. Without this an open command that was merely
        // posted would go unnoticed and the check for no commands would prove nothing.
        QCoreApplication::sendPostedEvents(window);
        QVERIFY(window->commands.isEmpty());
        // Loading without a sample is silent, whereas resetting tells the user, so the message is
        // expected from here on.
        script.expect(Kind::Message).title(QStringLiteral("Fehler"))
            .text(QStringLiteral("Der Musterfall konnte nicht wiederhergestellt werden.")).answer(QStringLiteral("OK"));
        window->resetMusterfall();
        QVERIFY(QDir(fixture.folder).entryList(QDir::Files).isEmpty());
    }

    // A deleted working copy comes back from the program folder, writable,
    // and is opened by command 1320; a reset one is write-protected.
    void workingCopyRestoredAndReset()
    {
        RecordingWindow* window = new RecordingWindow;
        CaseFixture fixture(window);
        // Set after the fixture is built and before loading, because the current mode decides
        // whether there is a sample.
        KLT::Project::setCurrentModi(0x200);
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(fixture.folder), QStringLiteral("SaveDir"), QString());
        const QString copy = kxQvkMainWindow::musterfallFileName(PROGRAM_MODE(0x200), true);
        // Makes sure that the file found after loading was created by loadMusterfall.
        QVERIFY(!QFileInfo::exists(copy));
        Interaction::ScriptGuard script;
        window->loadMusterfall();
        QCoreApplication::sendPostedEvents(window);
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(writable(copy));
        QCOMPARE(window->commands, (QList<QPair<int, QString>>{{cmd::OpenCasePath, copy}}));

        // Changed content makes the reset visible: afterwards the copy must equal the master
        // again, byte for byte.
        CaseFixture::writeBytes(copy, "verändert");
        script.expect(Kind::Message).title(QStringLiteral("Hinweis"))
            .text(QStringLiteral("Der Musterfall wurde wiederhergestellt.")).answer(QStringLiteral("OK"));
        window->resetMusterfall();
        QVERIFY(!writable(copy));
        QCOMPARE(CaseFixture::contents(copy),
                 CaseFixture::contents(kxQvkMainWindow::musterfallFileName(PROGRAM_MODE(0x200), false)));
        // A present copy is opened as it is.
        window->commands.clear();
        // The copy is still write-protected from the reset. Had it been restored again, it would
        // be writable as after the first load, so the missing write bit shows that it was left
        // alone.
        window->loadMusterfall();
        QCoreApplication::sendPostedEvents(window);
        QCOMPARE(window->commands.size(), 1);
        QVERIFY(!writable(copy));
        // Write access is given back so that the temporary folder can be cleared; Windows refuses
        // to delete read-only files.
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void loadFallAcceptsHeaderResults_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<quint32>("testFlags");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("fits") << 0 << 0u << true;
        QTest::newRow("-11: loaded with a remark") << -11 << 0u << true;
        QTest::newRow("-16 in an ordinary run") << -16 << 0u << false;
        QTest::newRow("-16 under test flag 4") << -16 << 4u << true;
        QTest::newRow("-6 previous-year file") << -6 << 4u << false;
        QTest::newRow("-7 other mode") << -7 << 0u << false;
    }
    // Judges a header result without any file. Results 0 and -11 pass in an ordinary run, -16
    // passes with test flag 4, and -6 is refused even with that flag.
    void loadFallAcceptsHeaderResults()
    {
        QFETCH(int, error);
        QFETCH(quint32, testFlags);
        QFETCH(bool, accepted);
        QCOMPARE(kxQvkMainWindow::loadFallAccepts(DB_ERROR(error), testFlags), accepted);
    }

    // A relative path is stored as the absolute, native one.
    void loadFallStoresTheAbsolutePath()
    {
        CaseFixture fixture;
        const QString file = fixture.writeCaseFile(QStringLiteral("fall.quon"), QStringLiteral("Erika"));
        QVERIFY(!file.isEmpty());
        // The current directory belongs to the whole process. It is put back before the first
        // check, because a failing QVERIFY leaves the function at once; the result of loadFall is
        // kept in a variable for the same reason.
        const QString before = QDir::currentPath();
        QDir::setCurrent(fixture.folder);
        const bool handed = fixture.window->loadFall(QStringLiteral("fall.quon"));
        QDir::setCurrent(before);
        QVERIFY(handed);
        const QString absolute = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
        // An accepted path is stored in two places, the LastProject setting and the private
        // option, and both must hold the same absolute form.
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), absolute);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                                QStringLiteral("Private")).toQString(),
                 absolute);
    }

    void loadFallRefusals()
    {
        CaseFixture fixture;
        // A marker value: if it is still there at the end, none of the three refused calls has
        // stored its path.
        QuonIni().writeString(QStringLiteral("LastProject"), QStringLiteral("vorher"));
        // An empty path and a missing file are refused with no message scripted; the damaged file
        // below does bring one.
        QVERIFY(!fixture.window->loadFall(QString()));
        QVERIFY(!fixture.window->loadFall(fixture.path(QStringLiteral("fehlt.quon"))));
        // A damaged file is told with the reader's message and changes nothing.
        const QString damaged = fixture.path(QStringLiteral("kaputt.quon"));
        CaseFixture::writeBytes(damaged, "kein Fall");
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).answer(QStringLiteral("OK"));
        QVERIFY(!fixture.window->loadFall(damaged));
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), QStringLiteral("vorher"));
    }

    void iban_data()
    {
        QTest::addColumn<QString>("blz");
        QTest::addColumn<QString>("konto");
        QTest::addColumn<QString>("iban");
        // The check digits are 98 minus the remainder by 97 of bank code, account, 1314 for DE and
        // 00. Here the remainder is 9, which gives 89. For account 6 below it is 95, which gives
        // 3, written as 03.
        QTest::newRow("the standard example") << "37040044" << "0532013000" << "DE89370400440532013000";
        // Nine digits are filled up on the left to ten, so the result equals that of the row
        // above.
        QTest::newRow("short account filled with zeros") << "37040044" << "532013000" << "DE89370400440532013000";
        // The check digits 03 keep their leading zero.
        QTest::newRow("check digits below ten") << "37040044" << "6" << "DE03370400440000000006";
        // The bank code needs exactly eight digits and the account one to ten; the rows from here
        // on break one of these rules and must yield no IBAN.
        QTest::newRow("bank code too short") << "3704004" << "0532013000" << "";
        QTest::newRow("account too long") << "37040044" << "05320130001" << "";
        QTest::newRow("letters") << "3704004A" << "0532013000" << "";
        QTest::newRow("no account") << "37040044" << "" << "";
    }
    void iban()
    {
        QFETCH(QString, blz);
        QFETCH(QString, konto);
        QFETCH(QString, iban);
        QString why;
        const QString made = Iban::germanIban(blz, konto, &why);
        QCOMPARE(made, iban);
        // A reason is given exactly when no IBAN could be made, so callers may test either one.
        QCOMPARE(why.isEmpty(), !iban.isEmpty());
        // Whatever the calculator makes must also pass the separate check.
        if (!made.isEmpty())
            QVERIFY(Iban::check(made));
    }

    void ibanCheck_data()
    {
        QTest::addColumn<QString>("iban");
        QTest::addColumn<bool>("valid");
        QTest::newRow("German, grouped") << "DE89 3704 0044 0532 0130 00" << true;
        QTest::newRow("lower case") << "de89370400440532013000" << true;
        QTest::newRow("one digit changed") << "DE89370400440532013001" << false;
        QTest::newRow("two digits swapped") << "DE89370400440532010300" << false;
        // This has 21 places where a German IBAN has 22.
        QTest::newRow("German, too short") << "DE8937040044053201300" << false;
        // Letters are allowed after the check digits as well; in the remainder they count as
        // numbers from A = 10 to Z = 35.
        QTest::newRow("British") << "GB82 WEST 1234 5698 7654 32" << true;
        QTest::newRow("no country") << "8937040044053201300012" << false;
        // Check digits that hold, but an Austrian IBAN has 20 places.
        QTest::newRow("Austrian with 21 places") << "AT0619043002345732012" << false;
        QTest::newRow("Austrian") << "AT61 1904 3002 3457 3201" << true;
        // The digits 46 do hold: with XX counted as 3333 the remainder is 52, and 98 - 52 = 46.
        // The country alone is the reason for refusal.
        QTest::newRow("unknown country") << "XX46370400440532013000" << false;
    }
    void ibanCheck()
    {
        QFETCH(QString, iban);
        QFETCH(bool, valid);
        QString why;
        QCOMPARE(Iban::check(iban, &why), valid);
        QCOMPARE(why.isEmpty(), valid);
    }

    // Extras > IBAN-Rechner: a modal dialog of the main widget that makes
    // and checks the IBAN.
    void ibanDialogWorks()
    {
        CaseFixture fixture;
        QString shown;
        bool modal = false;
        Interaction::ScriptGuard script;
        // The handler runs while openIbanRechner is executing, so it must be scripted beforehand
        // and may write to the local variables by reference.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            // With any other dialog the handler returns early, modal stays false and the check
            // after the call fails.
            auto* dialog = qobject_cast<kxIbanDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            modal = dialog->isModal();
            dialog->bankleitzahl()->setText(QStringLiteral("37040044"));
            dialog->kontonummer()->setText(QStringLiteral("0532013000"));
            dialog->berechnenButton()->click();
            shown = dialog->iban()->text();
            // Checks the number just calculated, so the order of the two clicks matters. Both
            // outputs are joined by a bar and compared at once.
            dialog->pruefenButton()->click();
            shown += QLatin1Char('|') + dialog->ergebnis()->text();
            return int(QDialog::Rejected);
        });
        fixture.window->openIbanRechner();
        QVERIFY(modal);
        // The dialog shows the IBAN in groups of four, while germanIban returns it without spaces.
        QCOMPARE(shown, QStringLiteral("DE89 3704 0044 0532 0130 00|Die IBAN ist gültig."));
    }
};

QUON_TEST(TestMusterfall)
#include "tst_musterfall.moc"
