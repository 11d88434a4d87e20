// The open command (3061 asks to save first, 1315 does not) and the save question.
#include "casefixture.h"

#include <mainapp/caseopen/lastprojects.h>
#include <platform/casefile/casepassword.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/postedcommands.h>
#include <tests/support/testmain.h>

using namespace KltServices::Interaction;

namespace {
// Takes the command events posted to the window and keeps their ids.
const QString Record = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Vorname = QStringLiteral("aa1_Vorname");

// Hands the event straight to the window's handler instead of posting it, so the dialogs and the
// loading are over when this returns. The tests below expect 1 for an opened file as well as for a
// cancelled choice or question, and 0 when the chosen file could not be loaded.
int openCommand(kxQvkMainWindow& window, quint16 id)
{
    kxCommandEvt event(&window, id);
    return window.doAfterOpenFile(&event);
}

// The open case: saved as a.quon and changed since.
QString openChangedCase(CaseFixture& f)
{
    const QString a = f.writeCaseFile(QStringLiteral("a.quon"), QStringLiteral("Anna"));
    // The order matters: loading brings in "Anna" from the file, and the change comes after it, or
    // the load would overwrite it. The file name is set by hand because this call goes past the
    // window.
    KLT::global::kx_ladenDB(a, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0);
    f.window->setFName(a);
    f.setValue(Record, Vorname, QStringLiteral("Anna geändert"));
    return a;
}
} // namespace

class TestOpenCommand : public QObject
{
    Q_OBJECT
private slots:
    void cancelOnTheSaveQuestionKeepsTheCase()
    {
        CaseFixture f;
        const QString a = openChangedCase(f);
        const QString b = f.writeCaseFile(QStringLiteral("b.quon"), QStringLiteral("Bernd"));
        // The pointer is kept to show that the very same case object is still active afterwards,
        // not an equal one loaded again.
        Steuer* before = f.steuer();
        ScriptGuard script;
        // The file is chosen first and the save question follows, so a cancel there comes when
        // b.quon is already picked and must still leave a.quon open.
        script.expect(Kind::FileOpen).answerValue(b);
        script.expect(Kind::Message).title("Achtung").text("Änderungen jetzt").answer("Abbrechen");
        QCOMPARE(openCommand(*f.window, 3061), 1);
        QCOMPARE(f.window->getFName(), a);
        QCOMPARE(f.steuer(), before);
        QVERIFY(f.steuer()->SichernNoetig());
        QCOMPARE(f.value(Record, Vorname), QStringLiteral("Anna geändert"));
    }

    void command1315NeverAsks()
    {
        CaseFixture f;
        openChangedCase(f);
        const QString b = f.writeCaseFile(QStringLiteral("b.quon"), QStringLiteral("Bernd"));
        // The case has unsaved changes, yet the file dialog is the only one scripted: 1315 drops
        // "Anna geändert" without a question and loads "Bernd".
        ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(b);
        QCOMPARE(openCommand(*f.window, 1315), 1);
        QCOMPARE(f.window->getFName(), b);
        QCOMPARE(f.value(Record, Vorname), QStringLiteral("Bernd"));
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), QDir::toNativeSeparators(b));
    }

    void savingInTheQuestionThenOpening_data()
    {
        QTest::addColumn<bool>("saveSucceeds");
        QTest::newRow("save written") << true;
        QTest::newRow("save failed") << false;
    }
    void savingInTheQuestionThenOpening()
    {
        QFETCH(bool, saveSucceeds);
        CaseFixture f;
        const QString b = f.writeCaseFile(QStringLiteral("b.quon"), QStringLiteral("Bernd"));
        // The case has a change but no file name, so "Speichern" in the question leads on to a
        // file dialog. In the first row that dialog gets a target and the password offer is
        // declined; in the second it is cancelled, which counts as a failed save.
        f.setValue(Record, Vorname, QStringLiteral("Neu"));
        const QString target = f.path(QStringLiteral("neu.quon"));
        ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(b);
        script.expect(Kind::Message).title("Achtung").answer("Speichern");
        if (saveSucceeds) {
            script.expect(Kind::FileSave).answerValue(target);
            script.expect(Kind::Message).title("Kennwortschutz").answer("Nein");
        } else
            script.expect(Kind::FileSave).cancel();
        // Both rows return 1, so the return value does not tell whether the file was opened. The
        // file name and the first name do: b.quon with "Bernd" after a written save, no name and
        // still "Neu" after a failed one.
        QCOMPARE(openCommand(*f.window, 3061), 1);
        QCOMPARE(QFileInfo::exists(target), saveSucceeds);
        QCOMPARE(f.window->getFName(), saveSucceeds ? b : QString());
        QCOMPARE(f.value(Record, Vorname), saveSucceeds ? QStringLiteral("Bernd") : QStringLiteral("Neu"));
    }

    void cancelledChoice_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("followUp");
        QTest::newRow("1315 posts the follow-up") << 1315 << true;
        QTest::newRow("3061 does not") << 3061 << false;
    }
    void cancelledChoice()
    {
        QFETCH(int, id);
        QFETCH(bool, followUp);
        CaseFixture f;
        // The name is merely set and no such file is written; a cancelled choice has to leave it
        // as it is.
        f.window->setFName(QStringLiteral("/offen.quon"));
        PostedCommands posted;
        f.window->installEventFilter(&posted);
        {
            ScriptGuard script;
            script.expect(Kind::FileOpen).cancel();
            QCOMPARE(openCommand(*f.window, quint16(id)), 1);
        }
        // The filter sees a posted command when it is delivered, so the events are processed
        // before the filter is taken off. Without this the list would lack 1314 in the first row
        // too.
        QCoreApplication::processEvents();
        f.window->removeEventFilter(&posted);
        QCOMPARE(posted.ids.contains(1314), followUp);
        QCOMPARE(f.window->getFName(), QStringLiteral("/offen.quon"));
    }

    void noQuestion_data()
    {
        QTest::addColumn<bool>("changed");
        QTest::addColumn<int>("keinFall");
        QTest::newRow("no changes") << false << 0;
        QTest::newRow("no case yet") << true << 1;
    }
    void noQuestion()
    {
        QFETCH(bool, changed);
        QFETCH(int, keinFall);
        CaseFixture f;
        if (changed)
            f.setValue(Record, Vorname, QStringLiteral("x"));
        kxOptionsGlobal::updateOptionData(DatenTyp(keinFall), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        ScriptGuard script;
        // True means the caller may go on. The second row has a change and still gets no question,
        // because KeinFallAngelegt is 1.
        QVERIFY(f.window->askToSaveChanges());
        QCOMPARE(script.asked().size(), 0);
    }

    void damagedFileChangesNothing()
    {
        CaseFixture f;
        const QString a = openChangedCase(f);
        const QString bad = f.path(QStringLiteral("kaputt.quon"));
        CaseFixture::writeBytes(bad, "<quoncase><abgebrochen");
        Steuer* before = f.steuer();
        ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(bad);
        // The save question comes before the file turns out to be unreadable, so the user has
        // already declined saving when the error appears. The changed case must survive that: same
        // name, same object, and no entry for the broken file in the list of last projects.
        script.expect(Kind::Message).title("Achtung").answer("Nicht speichern");
        script.expect(Kind::Message).title("Fehler");
        QCOMPARE(openCommand(*f.window, 3061), 0);
        QCOMPARE(f.window->getFName(), a);
        QCOMPARE(f.steuer(), before);
        QVERIFY(!LastProjects::entries().contains(QDir::toNativeSeparators(bad)));
    }

    void refusedPasswordLeavesNoCaseOpen()
    {
        CaseFixture f;
        const QString b = f.path(QStringLiteral("geschuetzt.quon"));
        f.setValue(Record, Vorname, QStringLiteral("Geheim"));
        // The password is put into a local set of properties and takes effect when the set is made
        // active again; this has to happen before the save below, which writes the protected file.
        FilePropertiesDict props = FallInfo::activeProperties();
        FallInfo::setPasswort(props, QStringLiteral("richtig"));
        FallInfo::setActiveProperties(props);
        QCOMPARE(KLT::global::kx_sichernDB(b, ProjektIndex::activeIndex()), 0);
        // Starts an empty case and clears the file properties, so that neither "Geheim" nor the
        // password is left in memory. The empty first name checked at the end then shows that
        // nothing came from the protected file.
        kx_neuesProjekt(ProjektIndex::activeIndex());
        kxOptionsGlobal::clearFileProperties();

        ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(b);
        script.expect(Kind::Login).title("Kennwortgeschützter Fall").cancel();
        // A refused password returns 0 like an unreadable file, unlike a cancelled file dialog,
        // which returns 1.
        QCOMPARE(openCommand(*f.window, 1315), 0);
        QVERIFY(f.window->getFName().isEmpty());
        QVERIFY(f.value(Record, Vorname).isEmpty());
        QVERIFY(LastProjects::entries().isEmpty());
    }

    void interviewModeFollowsTheFile()
    {
        CaseFixture f;
        const QString b = f.writeCaseFile(QStringLiteral("b.quon"), QStringLiteral("Bernd"));
        // The interview option goes on after b.quon was written, and opening the file switches it
        // off again. switchLotseFromFile is then 1, which marks the file as the cause of the
        // switch.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Lotse"));
        ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(b);
        QCOMPARE(openCommand(*f.window, 1315), 1);
        QVERIFY(!kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse")));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("switchLotseOhneFrage"), QStringLiteral("Private")).toInt(), 0);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("switchLotseFromFile"), QStringLiteral("Private")).toInt(), 1);
    }
};

QUON_TEST(TestOpenCommand)
#include "tst_opencommand.moc"
