// The what-if mode on real case files: the temporary copy, keep and discard,
// the unsaved-changes mark, the refused entry and the failed read-back.
#include "casefixture.h"

#include <mainapp/commandids.h>
#include <platform/core/caselock.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace KltServices::Interaction;

namespace {

const QString Record = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Field = QStringLiteral("aa1_Vorname");

bool planspielOption()
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("PlanspielModus"), QString());
}

QString privateText(const char* key)
{
    return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), QStringLiteral("Private")).toQString();
}

} // namespace

class PlanspielTest : public QObject
{
    Q_OBJECT

    // Opens a case file written with the first name into the fixture's window.
    QString openCase(CaseFixture& f, const QString& vorname)
    {
        const QString file = f.writeCaseFile(QStringLiteral("fall.quon"), vorname);
        f.window->setFName(file);
        if (f.window->loadProjectFile(file, ProjektIndex::activeIndex(), CaseFile::AlsFall, nullptr, 0) < 0)
            return QString();
        return file;
    }
    void on(CaseFixture& f) { f.window->switchPlanspielModus(nullptr, cmd::PlanspielEin); }
    void off(CaseFixture& f) { f.window->switchPlanspielModus(nullptr, cmd::PlanspielAus); }

private slots:
    void init() { QFile::remove(kxQvkMainWindow::planspielTempFile()); }

    void entryWritesTheCopyAndLeavesTheCaseUnnamed()
    {
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        QVERIFY(!file.isEmpty());
        const bool optionBefore = planspielOption();
        on(f);
        QVERIFY(f.window->isPlanspielModus());
        QCOMPARE(f.window->property("isPlanspielModusActive").toInt(), 1);
        QVERIFY(f.window->getFName(0).isEmpty());
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("oldPlanspielFileName"), QString()).toQString(), file);
        QCOMPARE(planspielOption(), !optionBefore);
        // The copy is a case file of its own that reads back.
        const QString temp = kxQvkMainWindow::planspielTempFile();
        QVERIFY(QFileInfo(temp).fileName() == QStringLiteral("TMPPSM.$$$"));
        QVERIFY(CaseFixture::contents(temp).startsWith("<?xml"));
        // No lock and no auto-save follow the copy.
        QCOMPARE(QFileInfo(CaseLock::lockedFile()).fileName() == QStringLiteral("TMPPSM.$$$"), false);
    }

    // Off after on, by whether there were changes before and in the mode and
    // what the user chooses.
    void exit_data()
    {
        QTest::addColumn<bool>("changedBefore");
        QTest::addColumn<bool>("changedInMode");
        QTest::addColumn<int>("choice");  // -2 no dialog, -1 closed, 0 discard, 1 keep
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("stillOn");
        QTest::addColumn<bool>("marked");
        QTest::newRow("no change: no dialog, read back") << false << false << -2 << "Anna" << false << false;
        QTest::newRow("discard") << false << true << 0 << "Anna" << false << false;
        QTest::newRow("discard keeps the former mark") << true << true << 0 << "Berta" << false << true;
        QTest::newRow("keep") << false << true << 1 << "Clara" << false << true;
        QTest::newRow("closed: the mode stays on") << false << true << -1 << "Clara" << true << true;
    }
    void exit()
    {
        QFETCH(bool, changedBefore);
        QFETCH(bool, changedInMode);
        QFETCH(int, choice);
        QFETCH(QString, value);
        QFETCH(bool, stillOn);
        QFETCH(bool, marked);
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        const QByteArray bytes = CaseFixture::contents(file);
        if (changedBefore)
            f.setValue(Record, Field, QStringLiteral("Berta"));
        QCOMPARE(f.steuer()->SichernNoetig(), changedBefore);
        on(f);
        if (changedInMode)
            f.setValue(Record, Field, QStringLiteral("Clara"));
        const bool optionOn = planspielOption();
        {
            ScriptGuard script;
            if (choice == -1)
                script.expect(Kind::Selection).title("Planspielmodus beenden").cancel();
            else if (choice >= 0)
                script.expect(Kind::Selection).title("Planspielmodus beenden").answerIndex(choice);
            QCOMPARE(f.window->switchPlanspielModus(nullptr, cmd::PlanspielAus), 1);
            QVERIFY(script.verify());
            if (choice >= 0) {
                QCOMPARE(script.asked().first().buttons.size(), 2);
                QVERIFY(script.asked().first().buttons.at(0).startsWith(QStringLiteral("Verwerfen der Planspiel-Daten")));
            }
        }
        QCOMPARE(f.window->isPlanspielModus(), stillOn);
        QCOMPARE(f.value(Record, Field), value);
        QCOMPARE(f.steuer()->SichernNoetig(), marked);
        QCOMPARE(QFileInfo::exists(kxQvkMainWindow::planspielTempFile()), stillOn);
        QCOMPARE(f.window->getFName(0), stillOn ? QString() : file);
        QCOMPARE(planspielOption(), stillOn ? optionOn : !optionOn);
        // Nothing in the mode went to the real file.
        QCOMPARE(CaseFixture::contents(file), bytes);
    }

    void keepRemembersTheOpenDialogAndClearsThePath()
    {
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        on(f);
        QCOMPARE(privateText("planspielModusPfad"), QString());
        f.setValue(Record, Field, QStringLiteral("Clara"));
        ScriptGuard script;
        script.expect(Kind::Selection).answerIndex(1);
        off(f);
        QCOMPARE(privateText("planspielModusPfad"), QString());
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("oldPlanspielFileName"), QString()).toQString(), QString());
    }

    void sampleCaseMarksOnlyTheTemporarySave()
    {
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Musterfall"), QStringLiteral("FileProperties"));
        on(f);
        QVERIFY(f.window->isPlanspielModus());
        QCOMPARE(privateText("planspielFromMusterfall").toInt(), 0);
        // The copy was written while the mark was set: it carries it in its properties.
        QVERIFY(CaseFixture::contents(kxQvkMainWindow::planspielTempFile()).contains("Musterfall"));
    }

    void entryIsRefusedWhenTheCopyCannotBeWritten()
    {
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        f.setValue(Record, Field, QStringLiteral("Berta"));
        // A folder in the copy's place: the writer cannot replace it.
        QVERIFY(QDir().mkpath(kxQvkMainWindow::planspielTempFile()));
        const bool optionBefore = planspielOption();
        {
            ScriptGuard script;
            script.expect(Kind::Message).text("kann nicht eingeschaltet werden").answer("OK");
            on(f);
            QVERIFY(script.verify());
        }
        QDir(kxQvkMainWindow::planspielTempFile()).removeRecursively();
        QVERIFY(!f.window->isPlanspielModus());
        QCOMPARE(f.window->getFName(0), file);
        QVERIFY(f.steuer()->SichernNoetig());
        QCOMPARE(planspielOption(), optionBefore);
    }

    void failedReadBackKeepsTheCopyAndTheMode()
    {
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        on(f);
        f.setValue(Record, Field, QStringLiteral("Clara"));
        const QString temp = kxQvkMainWindow::planspielTempFile();
        CaseFixture::writeBytes(temp, QByteArrayLiteral("kein Fall"));
        {
            ScriptGuard script;
            script.expect(Kind::Selection).answerIndex(0);
            script.expect(Kind::Message).text("konnten nicht wiederhergestellt werden").answer("OK");
            off(f);
            QVERIFY(script.verify());
        }
        QVERIFY(f.window->isPlanspielModus());
        QVERIFY(QFileInfo::exists(temp));
        QVERIFY(f.window->getFName(0).isEmpty());
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("oldPlanspielFileName"), QString()).toQString(), file);
        // A later discard from an intact copy still brings the name back.
        QFile::remove(temp);
        ScriptGuard script;
        script.expect(Kind::Selection).answerIndex(0);
        off(f);
        QVERIFY(!f.window->isPlanspielModus());
        QCOMPARE(f.window->getFName(0), file);
    }

    // leavePlanspielModus: the question, then the keep-or-discard choice.
    void leaving_data()
    {
        QTest::addColumn<bool>("withoutQuestion");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("stillOn");
        QTest::newRow("no: stays on") << false << "Nein" << true;
        QTest::newRow("yes: discarded") << false << "Ja" << false;
        QTest::newRow("without question: still the choice") << true << QString() << false;
    }
    void leaving()
    {
        QFETCH(bool, withoutQuestion);
        QFETCH(QString, answer);
        QFETCH(bool, stillOn);
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        QVERIFY(!f.window->leavePlanspielModus(false));
        on(f);
        f.setValue(Record, Field, QStringLiteral("Clara"));
        ScriptGuard script;
        if (!withoutQuestion)
            script.expect(Kind::Message).title("Planspielmodus aktiv").text("zunächst ausgeschaltet").answer(answer);
        if (!stillOn)
            script.expect(Kind::Selection).title("Planspielmodus beenden").answerIndex(0);
        QCOMPARE(f.window->leavePlanspielModus(withoutQuestion), stillOn);
        QVERIFY(script.verify());
        QCOMPARE(f.value(Record, Field), stillOn ? QStringLiteral("Clara") : QStringLiteral("Anna"));
    }

    void leavingWithTheInterviewOnPostsItsSwitchOnce()
    {
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Lotse"), QString());
        on(f);
        off(f);
        QCOMPARE(privateText("PlanspielmodusSchaltenAusFormulareingabe").toInt(), 1);
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Lotse"), QString());
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("PlanspielmodusSchaltenAusFormulareingabe"),
                                                       QStringLiteral("Private"));
    }

    void tachoIdChangesNothing()
    {
        CaseFixture f;
        openCase(f, QStringLiteral("Anna"));
        const bool option = planspielOption();
        // 3022 opens the tax gauge, which tells the user it is not there yet.
        ScriptGuard script;
        script.expect(Kind::Message).text("Steuertacho");
        QCOMPARE(f.window->switchPlanspielModus(nullptr, cmd::PlanspielUmschalten), 1);
        QVERIFY(!f.window->isPlanspielModus());
        QCOMPARE(planspielOption(), option);
    }

    void exitWhileOffKeepsTheFileName()
    {
        CaseFixture f;
        const QString file = openCase(f, QStringLiteral("Anna"));
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(file), QStringLiteral("oldPlanspielFileName"), QString());
        off(f);
        QVERIFY(!f.window->isPlanspielModus());
        QCOMPARE(f.window->getFName(0), file);
        QCOMPARE(f.value(Record, Field), QStringLiteral("Anna"));
    }
};

QUON_TEST(PlanspielTest)
#include "tst_planspiel.moc"
