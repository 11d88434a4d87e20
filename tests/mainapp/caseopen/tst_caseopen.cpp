// Opening and saving a case through the main window: the load and save
// wrappers, the lock and the auto-save copy around them, the open road by
// the file's header, the case password, and bad files that change nothing.
#include <mainapp/modes/modedecisions.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casefilewriter.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxautosave.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/gui/overlaywizard.h>
#include <platform/services/interaction.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using KltServices::Interaction::ScriptGuard;
namespace Kind = KltServices::Interaction::Kind;

namespace {

const QString Record = QStringLiteral("Ad_[M]\\Sts0000_");
const QString PasswordTitle = QStringLiteral("Kennwort");

// The window with its reader counted and, where a test asks, answering a
// given result instead of reading; the takeover file choice of another mode
// is recorded.
class CountingWindow : public kxQvkMainWindow
{
    Q_OBJECT
public:
    CountingWindow() : kxQvkMainWindow(nullptr, Qt::WindowFlags()) {}

    // Notes the kind of every read, also when a forced result is returned. A forced result skips
    // the real reader, so neither the file nor the slot is touched. The results are used up one by
    // one; once the list is empty, real reads follow.
    DB_ERROR ladenDB(const QString& path, ProjektIndex index, VORJAHRESDATEN kind,
                     DateiFabrik::VarkelProjectInfoInfoCollection* collection, unsigned long flags) override
    {
        kinds << int(kind);
        if (!forced.isEmpty())
            return forced.takeFirst();
        return kxQvkMainWindow::ladenDB(path, index, kind, collection, flags);
    }
    // Only counts. The base step is not called, so its effects are absent from these tests.
    void slotDoAfterLaden() override { ++afterLoad; }
    // Invokable, so that the window can reach it by name. The mode is stored as a plain number,
    // which lets the tests compare the pair directly.
    Q_INVOKABLE void startDueAuswahl(PROGRAM_MODE mode, QString file) { takeoverChoices << qMakePair(quint32(mode), file); }

    // The kinds in order of the reads: 0 for a read as the case, 1 for a read as previous-year
    // data. The length tells how often the reader ran.
    QList<int> kinds;
    // Results still to be returned instead of reading. A test that needs another forced result has
    // to fill the list again.
    QList<DB_ERROR> forced;
    int afterLoad = 0;
    QList<QPair<quint32, QString>> takeoverChoices;
};

// Flattens a case to one text, with full names, stored values and each child list in braces, so
// that a single comparison covers the whole tree. Order counts, which suits comparing a case with
// its own earlier state.
QString describe(const Varlist& list)
{
    QString out;
    for (const Variable* v : list.variables())
        out += v->getFullName() + QLatin1Char('=') + v->value().toStorageText() + QLatin1Char(';');
    for (Varlist* c : list.getChildlist())
        out += QLatin1Char('{') + describe(*c) + QLatin1Char('}');
    return out;
}

QString activeCase()
{
    const Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    // The marker keeps "no case in the slot" apart from an empty case, whose text holds no values.
    return s ? describe(*s) : QStringLiteral("<kein Fall>");
}

void setValue(Steuer* s, const QString& name, const DatenTyp& value)
{
    // In a new case neither the record nor the variable exists yet, so both lookups pass true to
    // have them created, and the results are used without a null check.
    s->GetDB(Record, true)->getVar(name, QString(), true)->setValue(value);
}

QByteArray contents(const QString& file)
{
    QFile f(file);
    // A file that can't be opened gives the same empty bytes as an empty file, so tests compare
    // with bytes they know are there.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes);
}

QString privateText(const char* key)
{
    // An option that was never set reads as empty text. Several tests rely on that to tell "not
    // written" from a written 0.
    return kxOptionsGlobal::getOptionData(QString::fromLatin1(key), QStringLiteral("Private")).toQString();
}

// Year, modes, case slots, options, lock and auto-save path are shared by the whole process. The
// constructor therefore gives each test a known start, and the destructor clears up what a test
// may leave behind.
struct Fixture : QuonFixture {
    std::unique_ptr<CountingWindow> window;
    Fixture()
    {
        // Turns the simulated write failure off, in case an earlier test ended while it was on.
        CaseFileWriter::setFailAtWrite(0);
        GlobalInst::instance().setSteuerjahr(2019);
        // The modes are bits and are joined with "or". Setting them here decides which modes a
        // file can be opened in; income tax is the one running at the start.
        KLT::Project::setAvailibleModi(EST | FREIBETRAG | PROGNOSE | USTVA);
        KLT::Project::setCurrentModi(EST);
        kx_deleteAllSteuerPtr();
        ProjektIndex::setActiveIndex(0);
        kxOptionsGlobal::clearFileProperties();
        QDir().mkpath(dir.filePath(QStringLiteral("autosave")));
        // Keeps the auto-save copy inside the fixture's own folder, away from a real one.
        AutoSave::setAutoSaveFile(dir.filePath(QStringLiteral("autosave/kopie.quon")));
        // The window comes last, when modes, slots and options already have their start values.
        window = std::make_unique<CountingWindow>();
    }
    ~Fixture()
    {
        // The window goes first, while the case slots and the lock that it works with still exist.
        window.reset();
        CaseFileWriter::setFailAtWrite(0);
        LockFile::cleanUpLockFile();
        // The copy is removed before the next line clears its path; in the other order the path
        // would no longer be known.
        AutoSave::cleanUpAutoSave();
        AutoSave::setAutoSaveFile(QString());
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
    }

    QString path(const QString& name) const { return dir.filePath(name); }

    // A case of the given mode and year written to name; the active slot
    // keeps what it had.
    QString writeCase(const QString& name, quint32 mode, int year, const QString& value,
                      const QString& password = QString())
    {
        // Builds the case in slot 9, which is why the active slot keeps its case.
        Steuer* s = kx_neuesProjekt(9);
        s->setModi(mode);
        s->setSteuerjahr(year);
        setValue(s, QStringLiteral("wert"), DatenTyp(value));
        // "Haustier" is the hint stored with the password; the login question is expected to show
        // it.
        if (!password.isEmpty())
            FallInfo::setPasswort(s->fileProperties(), password, QStringLiteral("Haustier"));
        const QString file = path(name);
        const DB_ERROR r = KLT::global::kx_sichernDB(file, 9);
        // The slot is freed whether or not the save worked. A failed save is told by an empty
        // path, so a caller that needs the file can check for that.
        DeleteSteuerPtr(true, 9);
        return r == 0 ? file : QString();
    }

    // A new active case holding value.
    static void fillActive(const QString& value)
    {
        // The new case replaces whatever was in the active slot and counts as unsaved until a real
        // save.
        setValue(kx_neuesProjekt(ProjektIndex::activeIndex()), QStringLiteral("wert"), DatenTyp(value));
    }
};

} // namespace

class CaseOpenTest : public QObject
{
    Q_OBJECT

private slots:
    // Saved, closed and opened again, the case reads back the same; the lock
    // follows each real save and moves with save-as.
    void saveCloseOpenAndTheLock()
    {
        Fixture f;
        f.fillActive(QStringLiteral("eins"));
        const QString before = activeCase();
        const QString a = f.path(QStringLiteral("fall-a.quon"));
        const QString b = f.path(QStringLiteral("fall-b.quon"));
        // Both flags are set beforehand so that the later check for 0 shows that the save cleared
        // them, not that they were never set.
        f.window->setFlag(1 | 2, 0);
        QVERIFY(f.window->saveProjectByPath(a));
        QVERIFY(QFileInfo::exists(a + QStringLiteral(".lck")));
        QCOMPARE(f.window->flags() & 3u, 0u);
        QVERIFY(QFileInfo::exists(AutoSave::getAutoSaveName())); // one copy at once
        QVERIFY(!GetSteuerPtr(0)->SichernNoetig());

        // The first file's lock must go and the second file's must come. If both stayed, the first
        // file would remain blocked although nobody has it open.
        QCOMPARE(f.window->saveProjectFile(b, 0), DB_ERROR(0)); // save-as
        QVERIFY(!QFileInfo::exists(a + QStringLiteral(".lck")));
        QVERIFY(QFileInfo::exists(b + QStringLiteral(".lck")));
        QCOMPARE(LockFile::lockedFile(), b);

        // The slot is emptied and the name dropped, so that the comparison below can only succeed
        // with data read from the first file.
        kx_neuesProjekt(0);
        f.window->setFName(QString());
        QCOMPARE(f.window->openCaseFile(a, 0, false), 1);
        QCOMPARE(activeCase(), before);
        QCOMPARE(f.window->getFName(0), a);
        // Exactly one read, and that as the case; a takeover attempt before it would show as a
        // leading 1.
        QCOMPARE(f.window->kinds, QList<int>{0});
        QCOMPARE(privateText("KeinFallAngelegt"), QStringLiteral("0"));
        // The after-load step runs later through the event loop, so the test has to wait for it
        // and can't check at once.
        QTRY_COMPARE(f.window->afterLoad, 1);
        // Another case is open now: the former case's lock is released.
        QVERIFY(LockFile::lockedFile().isEmpty());
        QVERIFY(!QFileInfo::exists(b + QStringLiteral(".lck")));
    }

    // Without a path the user chooses the file; a cancelled choice changes nothing.
    void emptyPathAsksForTheFile()
    {
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("gewaehlt.quon"), EST, 2019, QStringLiteral("gewählt"));
        f.fillActive(QStringLiteral("bisher"));
        const QString before = activeCase();
        {
            ScriptGuard script;
            script.expect(Kind::FileOpen).cancel();
            // The choice is cancelled before the reader is reached, which the empty list of kinds
            // confirms below.
            QCOMPARE(f.window->openCaseFile(QString(), 0, false), 0);
            QVERIFY(script.verify());
        }
        QCOMPARE(activeCase(), before);
        QVERIFY(f.window->getFName(0).isEmpty());
        QVERIFY(f.window->kinds.isEmpty());
        {
            ScriptGuard script;
            script.expect(Kind::FileOpen).answerValue(file);
            // The open command with an empty path must reach the same file choice as openCaseFile
            // does, and answers 1 once the file is open.
            QCOMPARE(f.window->fOpenNormal(nullptr, FOF_OPEN, 0, 0, QString()), 1);
            QVERIFY(script.verify());
        }
        QVERIFY(activeCase().contains(QStringLiteral("gewählt")));
        QCOMPARE(f.window->getFName(0), file);
    }

    // The what-if mode kept on: the open command does nothing.
    void openCommandInWhatIfModeKeptOn()
    {
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("spiel.quon"), EST, 2019, QStringLiteral("spiel"));
        kx_neuesProjekt(ProjektIndex::activeIndex());
        kxCommandEvt on(f.window.get(), 3020);
        // The event with id 3020 switches the what-if mode on; the mode is then checked through
        // isPlanspielModus().
        f.window->switchPlanspielModus(&on, 0);
        ScriptGuard script;
        script.expect(Kind::Message).answer(QStringLiteral("Nein"));
        // The answer is 1 even though no file was opened: "Nein" keeps the mode, and the reader is
        // not called.
        QCOMPARE(f.window->fOpenNormal(nullptr, FOF_OPEN, 0, 0, file), 1);
        QVERIFY(script.verify());
        QVERIFY(f.window->kinds.isEmpty());
        QVERIFY(f.window->isPlanspielModus());
        QVERIFY(f.window->getFName(0).isEmpty());
    }

    void autoSaveCopyIsNoRealSave_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::newRow("mit Änderungen") << true;
        QTest::newRow("ohne Änderungen") << false;
    }

    void autoSaveCopyIsNoRealSave()
    {
        QFETCH(bool, unsaved);
        Fixture f;
        f.fillActive(QStringLiteral("zwei"));
        const QString file = f.path(QStringLiteral("real.quon"));
        QVERIFY(f.window->saveProjectByPath(file));
        // Right after the real save nothing is unsaved. The extra value makes the first row
        // unsaved again, so the copy is tried in both states.
        if (unsaved)
            setValue(GetSteuerPtr(0), QStringLiteral("neu"), DatenTyp(1));
        QCOMPARE(GetSteuerPtr(0)->SichernNoetig(), unsaved);
        f.window->setFlag(1 | 2, 0);
        // The copy is written with the same call as a real save; only the path tells them apart. A
        // real save would clear the flags, move the lock and mark the case as saved, and here all
        // three must stay.
        QCOMPARE(f.window->saveProjectFile(AutoSave::getAutoSaveName(), 0), DB_ERROR(0));
        QCOMPARE(LockFile::lockedFile(), file);
        QCOMPARE(f.window->flags() & 3u, 3u);
        // In the first row this stays true. If the copy cleared it, the user could close the case
        // without being asked and lose the change.
        QCOMPARE(GetSteuerPtr(0)->SichernNoetig(), unsaved);
    }

    // The periodic tick without a registered writer writes the copy through
    // the window, and that copy is no real save either.
    void autoSaveTickWritesThroughTheWindow()
    {
        Fixture f;
        f.fillActive(QStringLiteral("takt"));
        const QString file = f.path(QStringLiteral("takt.quon"));
        QVERIFY(f.window->saveProjectByPath(file));
        // The real save has already written a copy. It is removed so that the file found later
        // must come from the tick.
        QVERIFY(QFile::remove(AutoSave::getAutoSaveName()));
        setValue(GetSteuerPtr(0), QStringLiteral("neu"), DatenTyp(3));
        // With an interval of 0 the tick is due at once. The interval is shared and the fixture
        // doesn't set it, so it is put to five minutes, 300,000 ms, right after the call.
        AutoSave::setInterval(0);
        QCOMPARE(AutoSave::autoSave(f.window.get(), 0), 1);
        AutoSave::setInterval(5 * 60 * 1000);
        QVERIFY(QFileInfo::exists(AutoSave::getAutoSaveName()));
        QVERIFY(GetSteuerPtr(0)->SichernNoetig());
        QCOMPARE(LockFile::lockedFile(), file);
    }

    void saveInWhatIfModeMovesNothing()
    {
        Fixture f;
        f.fillActive(QStringLiteral("drei"));
        const QString file = f.path(QStringLiteral("vorher.quon"));
        // Saved before the mode is switched on, so there is a lock that the later save could
        // wrongly move.
        QVERIFY(f.window->saveProjectByPath(file));
        kxCommandEvt on(f.window.get(), 3020);
        f.window->switchPlanspielModus(&on, 0);
        QVERIFY(f.window->isPlanspielModus());
        const QString other = f.path(QStringLiteral("planspiel.quon"));
        // In the what-if mode the file is written, but the case still belongs to its former file:
        // the lock stays there and the new file gets none.
        QVERIFY(f.window->saveProjectByPath(other));
        QVERIFY(QFileInfo::exists(other));
        QCOMPARE(LockFile::lockedFile(), file);
        QVERIFY(!QFileInfo::exists(other + QStringLiteral(".lck")));
    }

    // The second read of a takeover load between wage-tax reduction and tax preview.
    void takeoverRetryAsCase_data()
    {
        QTest::addColumn<quint32>("current");
        QTest::addColumn<QList<int>>("forced");
        QTest::addColumn<QList<int>>("kinds");
        QTest::addColumn<int>("result");

        // The first read, as previous-year data, gives -7 for the preview file. In the wage-tax
        // reduction mode it is read again as a case, which works: kinds 1 then 0, result 0.
        QTest::newRow("freibetrag: zweiter Versuch") << quint32(FREIBETRAG) << QList<int>() << QList<int>{1, 0} << 0;
        QTest::newRow("est: kein zweiter Versuch") << quint32(EST) << QList<int>() << QList<int>{1} << -7;
        // Both reads are forced to fail. The kinds must end after 1 and 0: a third read would add
        // an entry and, with the forced results used up, would really read the file.
        QTest::newRow("höchstens einmal") << quint32(FREIBETRAG) << QList<int>{-7, -7} << QList<int>{1, 0} << -7;
    }

    void takeoverRetryAsCase()
    {
        QFETCH(quint32, current);
        QFETCH(QList<int>, forced);
        QFETCH(QList<int>, kinds);
        QFETCH(int, result);
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("prognose.quon"), PROGNOSE, 2019, QStringLiteral("vorschau"));
        QVERIFY(!file.isEmpty());
        f.fillActive(QStringLiteral("offen"));
        // The open case is saved to give it a lock, whose release or survival shows whether the
        // takeover's reset ran.
        QVERIFY(f.window->saveProjectByPath(f.path(QStringLiteral("offen.quon"))));
        // The mode is changed only now, so both files above are written in the mode of the
        // fixture.
        KLT::Project::setCurrentModi(current);
        f.window->forced = forced;
        QCOMPARE(f.window->loadProjectFile(file, 0, CaseFile::AlsVorjahr, nullptr, 0), DB_ERROR(result));
        QCOMPARE(f.window->kinds, kinds);
        // After a successful second read the takeover's reset still runs: the
        // lock of the old file is released.
        QCOMPARE(LockFile::lockedFile().isEmpty(), result == 0);
        if (result == 0)
            QVERIFY(activeCase().contains(QStringLiteral("vorschau")));
    }

    void loadWithRemarkRunsThePostLoadSteps()
    {
        Fixture f;
        f.fillActive(QStringLiteral("vier"));
        QVERIFY(f.window->saveProjectByPath(f.path(QStringLiteral("vier.quon"))));
        f.window->setFlag(1, 0);
        // The reader is skipped, so the file named in the next line need not exist. The result is
        // not 0, yet it counts as loaded and has to reach the caller unchanged.
        f.window->forced = {CaseFile::LoadedWithRemark};
        QCOMPARE(f.window->loadProjectFile(f.path(QStringLiteral("egal.quon")), 0, CaseFile::AlsVorjahr, nullptr, 0),
                 DB_ERROR(CaseFile::LoadedWithRemark));
        // The steps that follow a good load are checked one by one: the old lock released, a first
        // copy written, the auto-save armed and flag 1 cleared.
        QVERIFY(LockFile::lockedFile().isEmpty());
        QVERIFY(QFileInfo::exists(AutoSave::getAutoSaveName()));
        QVERIFY(AutoSave::isArmed());
        QVERIFY(!f.window->testFlag(1));

        // A flag that forbids it: no copy.
        AutoSave::cleanUpAutoSave();
        f.window->setFlag(1, 0);
        // The first load used up the forced result, so it has to be given again.
        f.window->forced = {CaseFile::LoadedWithRemark};
        f.window->loadProjectFile(f.path(QStringLiteral("egal.quon")), 0, CaseFile::AlsVorjahr, nullptr, 0x4);
        QVERIFY(!QFileInfo::exists(AutoSave::getAutoSaveName()));
        // With 0x4 no copy is written, and flag 1 stays set as well, in contrast to the first
        // load.
        QVERIFY(f.window->testFlag(1));
    }

    // A previous-year file is loaded as takeover source and goes to the
    // takeover wizard; it never becomes the case.
    void previousYearFileIsNeverMadeTheCase_data()
    {
        QTest::addColumn<bool>("forced");
        QTest::addColumn<int>("year");
        QTest::addColumn<QString>("password");
        // The running year is 2019, so a file of 2018 counts as previous-year data. The second row
        // has the running year and becomes a takeover only through the option.
        QTest::newRow("Vorjahresdatei") << false << 2018 << QString();
        QTest::newRow("Übernahme erzwungen") << true << 2019 << QString();
        QTest::newRow("geschützte Vorjahresdatei") << false << 2018 << QStringLiteral("Sesam");
    }

    void previousYearFileIsNeverMadeTheCase()
    {
        QFETCH(bool, forced);
        QFETCH(int, year);
        QFETCH(QString, password);
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("vorjahr.quon"), EST, year, QStringLiteral("alt"), password);
        f.fillActive(QStringLiteral("jetzt"));
        const QString own = f.path(QStringLiteral("jetzt.quon"));
        // A name is set so that the empty name at the end shows that the open dropped it.
        f.window->setFName(own);
        const QString before = activeCase();
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(forced), QStringLiteral("DUE_ERZWINGEN"),
                                                       QStringLiteral("Private"));
        int r = -1;
        {
            ScriptGuard script;
            // In a protected file the password comes before the wizard. Once the login is
            // cancelled no wizard may open, so only one of the two is expected.
            if (!password.isEmpty())
                script.expect(Kind::Login).cancel();
            else
                script.expect(Kind::Dialog).title(QStringLiteral("Datenübernahme")).onDialog([](QDialog* host) {
                    // Runs while the dialog is open and cancels the wizard inside it, as a user
                    // would; otherwise the dialog would wait for input.
                    if (auto* wizard = host->findChild<kltOverlayWizzardDialog*>())
                        wizard->cancel();
                    return host->result();
                });
            r = f.window->openCaseFile(file, 0, false);
            QVERIFY(script.verify());
        }
        // The option is turned off again so that later tests don't take over files by force.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(false), QStringLiteral("DUE_ERZWINGEN"),
                                                       QStringLiteral("Private"));
        // Loaded as previous-year data for the takeover; the cancelled
        // wizard (or the refused password) leaves an empty case without a
        // file name, never the previous year's data as the case.
        QCOMPARE(r, password.isEmpty() ? 1 : 0);
        QVERIFY(f.window->kinds.contains(int(CaseFile::AlsVorjahr)));
        // The former case must be gone as well: after the takeover was started the slot holds
        // neither the old content nor the file's.
        QVERIFY(activeCase() != before);
        QVERIFY(f.window->getFName(0).isEmpty());
        // Both outcomes are allowed, no case at all or an empty one; only a case marked as
        // previous-year data would be wrong.
        QVERIFY(!GetSteuerPtr(0) || !GetSteuerPtr(0)->isVorjahresdaten());
        QVERIFY(!GetSteuerPtr(0) || GetSteuerPtr(0)->isAllEmpty());
    }

    void previousYearFileOfAModeWithItsOwnTakeover()
    {
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("ustva.quon"), USTVA, 2018, QStringLiteral("va"));
        f.fillActive(QStringLiteral("bleibt"));
        const QString own = f.path(QStringLiteral("eigen.quon"));
        f.window->setFName(own);
        const QString before = activeCase();
        // The answer is 1 although nothing is read: the file is handed on to the other mode's
        // takeover, so the open case and its name stay.
        QCOMPARE(f.window->openCaseFile(file, 0, false), 1);
        QVERIFY(f.window->kinds.isEmpty()); // nothing loaded here
        QCOMPARE(activeCase(), before);
        QCOMPARE(f.window->getFName(0), own);
        // The file is passed on in two ways, as the stored choice and as the argument of
        // startDueAuswahl, and both must name the same file.
        QCOMPARE(privateText("DatenuebernahmeDateiAusProgrammAuswahl"), file);
        QCOMPARE(f.window->takeoverChoices.size(), 1);
        QCOMPARE(f.window->takeoverChoices.first(), qMakePair(quint32(USTVA), file));
    }

    // Opened without the GUI, the case is computed: the computation sheet
    // holds the tax of its wages. Single, 2018, wages 30,000 €: incomes
    // 30,000 − 1,000 = 29,000, less the special-expense lump sum 36 = taxable
    // income 28,964; tariff(28,964) = 5,029 (docs/taxcalc.md), surcharge
    // 5.5 % = 276.59.
    void withoutGuiRecomputesTheCase()
    {
        Fixture f;
        // Replaces the fixture's 2019. With the running year still there, the 2018 case would be
        // treated as previous-year data and not be opened.
        GlobalInst::instance().setSteuerjahr(2018);
        // Installed before the open, because the computation has to be in place when the case is
        // loaded.
        ZeigeSteuer::install();
        Steuer* s = kx_neuesProjekt(9);
        s->setModi(EST);
        s->setSteuerjahr(2018);
        s->GetDB(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), true)
            ->getVar(QStringLiteral("Bruttoarbeitslohn"), QString(), true)
            ->setValue(EuroType::fromCents(3000000));
        const QString file = f.path(QStringLiteral("ohne-gui.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(file, 9), DB_ERROR(0));
        DeleteSteuerPtr(true, 9);

        // The last argument asks for an open without the GUI; the other tests pass false.
        QCOMPARE(f.window->openCaseFile(file, 0, true), 1);
        Steuer* opened = GetSteuerPtr(ProjektIndex::activeIndex());
        QVERIFY(opened);
        // Asks for the sheet without having it created, so a null result means that nothing was
        // computed.
        DatenBase* sheet = opened->GetDB(kx_steuerberechnungBlattPfad());
        QVERIFY2(sheet, "opened without the GUI, the case was not computed");
        QCOMPARE(sheet->getVar(QStringLiteral("ZuVersteuerndesEinkommen"))->toEuro().cents(), qint64(2896400));
        QCOMPARE(sheet->getVar(QStringLiteral("TariflicheEinkommensteuer"))->toEuro().cents(), qint64(502900));
        // 5.5 % of 5,029 is 276.595. The expected 27,659 cents show that the half cent is dropped
        // and not rounded up to 276.60.
        QCOMPARE(sheet->getVar(QStringLiteral("Solidaritaetszuschlag"))->toEuro().cents(), qint64(27659));
        // No GUI step: the start state of "no case" stays as it was.
        QVERIFY(privateText("KeinFallAngelegt").isEmpty());
    }

    void protectedCaseAsksItsPassword()
    {
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("geheim.quon"), EST, 2019, QStringLiteral("geheim"),
                                         QStringLiteral("Sesam"));
        {
            ScriptGuard script;
            // The question must show the hint stored with the file. The login's first value stays
            // empty because only a password is asked.
            script.expect(Kind::Login).title(PasswordTitle).text(QStringLiteral("Haustier"))
                .answerLogin(QString(), QStringLiteral("Sesam"));
            QCOMPARE(f.window->openCaseFile(file, 0, false), 1);
            QVERIFY(script.verify());
        }
        QVERIFY(activeCase().contains(QStringLiteral("geheim")));
        QCOMPARE(f.window->getFName(0), file);
        // The password is held temporarily during the open. If it stayed, the next protected file
        // could be tried with it.
        QVERIFY(!kxTempCasePassword::isSet());
    }

    // A refused password stops the open: nothing of the file stays, nothing
    // is recorded and the answer is 0.
    void refusedPasswordStopsTheOpen_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<int>("year");
        QTest::newRow("abgebrochen, Fall") << true << 2019;
        QTest::newRow("dreimal falsch, Fall") << false << 2019;
    }

    void refusedPasswordStopsTheOpen()
    {
        QFETCH(bool, cancel);
        QFETCH(int, year);
        Fixture f;
        const QString file =
            f.writeCase(QStringLiteral("geheim.quon"), EST, year, QStringLiteral("vertraulich"), QStringLiteral("Sesam"));
        // Starts from 1 because a successful open writes 0; a value that is still 1 shows that the
        // refused open recorded nothing.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));
        ScriptGuard script;
        if (cancel) {
            script.expect(Kind::Login).title(PasswordTitle).cancel();
        } else {
            // Each wrong password brings a login and a message, so three rounds make six expected
            // steps. A fourth login would be unexpected and fail the test.
            for (int i = 0; i < 3; ++i) {
                script.expect(Kind::Login).title(PasswordTitle).answerLogin(QString(), QStringLiteral("falsch"));
                script.expect(Kind::Message).text(QStringLiteral("nicht richtig")).answer(QStringLiteral("OK"));
            }
        }
        QCOMPARE(f.window->openCaseFile(file, 0, false), 0);
        QVERIFY(script.verify());
        QVERIFY(!activeCase().contains(QStringLiteral("vertraulich")));
        QVERIFY(f.window->getFName(0).isEmpty());
        // The file's properties are dropped together with its data; a password left behind would
        // end up protecting the next case.
        QVERIFY(FallInfo::activeProperties().value(QLatin1String(FallInfo::KeyPasswort)).isEmptyValue());
        QCOMPARE(privateText("KeinFallAngelegt"), QStringLiteral("1"));
        // Lets a posted after-load step run first, otherwise the count of 0 could simply come too
        // early.
        QCoreApplication::processEvents();
        QCOMPARE(f.window->afterLoad, 0);
    }

    void passwordAskedBeforeIsNotAskedAgain()
    {
        Fixture f;
        const QString file =
            f.writeCase(QStringLiteral("vorab.quon"), EST, 2019, QStringLiteral("x"), QStringLiteral("Sesam"));
        // The direct load asks no question even for a protected file; asking is the window's task.
        QCOMPARE(KLT::global::kx_ladenDB(file, 0, CaseFile::AlsFall, nullptr, 0), DB_ERROR(0));
        f.window->setFName(file);
        // The option says that a password was asked and the mark says for which file. The test
        // sets both, as a road that has already asked would.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("PasswortAbgefragt"), QStringLiteral("Private"));
        kxCasePasswordMark::set(file);
        {
            ScriptGuard script; // a question would fail here
            QVERIFY(f.window->checkFilePassword(2));
            QVERIFY(script.verify());
        }
        // The note is used up by one check, so it can't silence the question for a later open.
        QVERIFY(privateText("PasswortAbgefragt").isEmpty());
        QCoreApplication::processEvents();
        QCOMPARE(f.window->afterLoad, 0); // mode 2: no after-load step
        // Emptied: the next check asks again.
        ScriptGuard script;
        script.expect(Kind::Login).title(PasswordTitle).answerLogin(QString(), QStringLiteral("Sesam"));
        // Mode 1 runs the after-load step, mode 2 above does not.
        QVERIFY(f.window->checkFilePassword(1));
        QVERIFY(script.verify());
        QTRY_COMPARE(f.window->afterLoad, 1);
    }

    // The open-case step: the file given or "LastProject"; a failed open
    // leaves no case and "LastProject" as it was.
    void openCaseStep_data()
    {
        QTest::addColumn<QString>("given");   // "gut", "fehlt" or empty
        QTest::addColumn<QString>("last");    // "anderer" or empty
        QTest::addColumn<int>("result");
        QTest::newRow("leerer Pfad ohne LastProject") << QString() << QString() << -1;
        QTest::newRow("fehlende Datei, LastProject zurück") << QStringLiteral("fehlt") << QStringLiteral("anderer") << -1;
        QTest::newRow("Datei im laufenden Modus") << QStringLiteral("gut") << QString() << 0;
        QTest::newRow("leerer Pfad öffnet LastProject") << QString() << QStringLiteral("anderer") << 0;
    }

    void openCaseStep()
    {
        QFETCH(QString, given);
        QFETCH(QString, last);
        QFETCH(int, result);
        Fixture f;
        const QString good = f.writeCase(QStringLiteral("gut.quon"), EST, 2019, QStringLiteral("gutwert"));
        const QString other = f.writeCase(QStringLiteral("anderer.quon"), EST, 2019, QStringLiteral("andererwert"));
        // Turns the row's word into a path: "gut" is the written file, "fehlt" a path without a
        // file, and an empty word stays empty so that the step turns to "LastProject".
        const QString path = given == QLatin1String("gut") ? good
                             : given == QLatin1String("fehlt") ? f.path(QStringLiteral("fehlt.quon"))
                                                               : QString();
        // Written in every row, also when empty, so that an entry from an earlier test can't
        // decide the result.
        QuonIni().writeString(QStringLiteral("LastProject"), last.isEmpty() ? QString() : other);
        // Set to 0, because only a failed step writes 1.
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("KeinFallAngelegt"), QStringLiteral("Private"));

        {
            ScriptGuard script;
            // Nothing to open: the open wrapper lets the user choose; cancelled here.
            if (path.isEmpty() && last.isEmpty())
                script.expect(Kind::FileOpen).cancel();
            // This step answers 0 for success and -1 for failure, unlike openCaseFile with 1 and
            // 0.
            QCOMPARE(f.window->openCase(path), result);
            QVERIFY(script.verify());
        }
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("DUE_ERZWINGEN"), QStringLiteral("Private")).toInt(), 0);
        if (result < 0) {
            QVERIFY(f.window->getFName(0).isEmpty());
            QCOMPARE(privateText("KeinFallAngelegt"), QStringLiteral("1"));
            // In the row with the missing file the step fails and "LastProject" still names the
            // other file. That file is not opened in its place, since a path was given.
            QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), last.isEmpty() ? QString() : other);
        } else {
            const QString opened = path.isEmpty() ? other : path;
            QCOMPARE(f.window->getFName(0), opened);
            QVERIFY(activeCase().contains(path.isEmpty() ? QStringLiteral("andererwert") : QStringLiteral("gutwert")));
            QCOMPARE(privateText("KeinFallAngelegt"), QStringLiteral("0")); // untouched by the step
        }
    }

    // Unsaved changes: Cancel keeps everything; a save that fails ends the
    // step too, so the changes the user wanted kept are not replaced.
    void openCaseStepSettlesTheOpenCase_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::newRow("Abbrechen") << QStringLiteral("Abbrechen");
        QTest::newRow("Ja, Speichern scheitert") << QStringLiteral("Ja");
    }

    void openCaseStepSettlesTheOpenCase()
    {
        QFETCH(QString, answer);
        Fixture f;
        const QString good = f.writeCase(QStringLiteral("gut.quon"), EST, 2019, QStringLiteral("gutwert"));
        f.fillActive(QStringLiteral("ungespeichert"));
        const QString own = f.path(QStringLiteral("fehlt/eigen.quon")); // its folder is missing
        // The save behind "Ja" goes to this path and must fail, as its folder doesn't exist. For
        // "Abbrechen" the path plays no part.
        f.window->setFName(own);
        const QString before = activeCase();
        QVERIFY(GetSteuerPtr(0)->SichernNoetig());
        ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Achtung")).answer(answer);
        // A failed save tells the error and then offers another file. Cancelling that offer means
        // the changes are still unsaved, so the step has to stop.
        if (answer == QLatin1String("Ja")) {
            script.expect(Kind::Message).text(QStringLiteral("Verzeichnis existiert nicht")).answer(QStringLiteral("OK"));
            script.expect(Kind::FileSave).cancel();
        }
        QCOMPARE(f.window->openCase(good), -1);
        QVERIFY(script.verify());
        QCOMPARE(activeCase(), before);
        QCOMPARE(f.window->getFName(0), own);
        // The case must still count as unsaved, so that the user is asked again at the next
        // attempt.
        QVERIFY(GetSteuerPtr(0)->SichernNoetig());
    }

    // 1316 posted to the window opens the chosen file (the stay-in-mode road
    // of the mode switch) and clears the choice.
    void chosenFileCommandOpensTheFile()
    {
        Fixture f;
        const QString file = f.writeCase(QStringLiteral("gewaehlt.quon"), EST, 2019, QStringLiteral("gewählt"));
        // The posted command carries no path, so the choice has to be stored before it is sent.
        kxOptionsGlobal::updateOptionData(DatenTyp(file), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                          QStringLiteral("Private"));
        KLT::global::PostQtWmCommand(*f.window, 1316, 0u);
        // The command is only queued, so the open happens once the event loop runs.
        QTRY_COMPARE(f.window->getFName(0), file);
        QVERIFY(activeCase().contains(QStringLiteral("gewählt")));
        // A choice left behind would be opened again by the next such command.
        QVERIFY(privateText("DatenuebernahmeDateiAusProgrammAuswahl").isEmpty());
    }

    // The "asked already" mark names one file: a second protected file with
    // another password is asked for its own, also after a damaged protected
    // file whose open failed once its password was accepted.
    void passwordMarkBelongsToOneFile()
    {
        Fixture f;
        const QString first =
            f.writeCase(QStringLiteral("erster.quon"), EST, 2019, QStringLiteral("eins"), QStringLiteral("Sesam"));
        const QString second =
            f.writeCase(QStringLiteral("zweiter.quon"), EST, 2019, QStringLiteral("zwei"), QStringLiteral("Tulpe"));
        const QString damaged = f.path(QStringLiteral("kaputt.quon"));
        {
            QByteArray bytes = contents(first);
            // Cutting 200 bytes off the end damages the data but leaves the header readable. The
            // check after this block makes sure of it, because only then is the password asked
            // before the damage is noticed.
            writeBytes(damaged, bytes.left(bytes.size() - 200));
        }
        QCOMPARE(DateiFabrik::VarkelProjectInfo(damaged).getErrorValue(CaseFile::AlsFall), DB_ERROR(0));

        // A road asked and accepted the first file's password ...
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("PasswortAbgefragt"), QStringLiteral("Private"));
        kxCasePasswordMark::set(first);
        // ... but the second file is opened: its own password is asked.
        {
            ScriptGuard script;
            // If the option alone decided, no password would be asked here and this expected login
            // would stay open, which verify() reports.
            script.expect(Kind::Login).title(PasswordTitle).answerLogin(QString(), QStringLiteral("Tulpe"));
            QCOMPARE(f.window->openCaseFile(second, 0, false), 1);
            QVERIFY(script.verify());
        }
        QVERIFY(activeCase().contains(QStringLiteral("zwei")));

        // The damaged protected file: password accepted, the open fails.
        {
            ScriptGuard script;
            // The order shows the road: the header is read, the password accepted, and only then
            // does the load fail.
            script.expect(Kind::Login).title(PasswordTitle).answerLogin(QString(), QStringLiteral("Sesam"));
            script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("beschädigt"))
                .answer(QStringLiteral("OK"));
            QCOMPARE(f.window->openCase(damaged), -1);
            QVERIFY(script.verify());
        }
        // The accepted password must not leave its mark behind when the open fails, or the next
        // open would rely on a question that belonged to another attempt.
        QVERIFY(!kxCasePasswordMark::isFor(damaged));
        // The next protected file is asked for again.
        {
            ScriptGuard script;
            script.expect(Kind::Login).title(PasswordTitle).answerLogin(QString(), QStringLiteral("Tulpe"));
            QVERIFY(f.window->openCase(second) >= 0);
            QVERIFY(script.verify());
        }
        QVERIFY(activeCase().contains(QStringLiteral("zwei")));
        QCOMPARE(f.window->getFName(0), second);
        QVERIFY(!kxTempCasePassword::isSet());
    }

    // Bad files: a clear error, and the open case, its file and its lock stay.
    void badFilesChangeNothing_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("message");
        QTest::newRow("abgeschnitten") << QStringLiteral("truncate") << QStringLiteral("beschädigt");
        QTest::newRow("kopf beschädigt") << QStringLiteral("header") << QStringLiteral("beschädigt");
        QTest::newRow("anderes programm") << QStringLiteral("foreign") << QStringLiteral("keine Falldatei");
        QTest::newRow("leer") << QStringLiteral("empty") << QStringLiteral("leer");
    }

    void badFilesChangeNothing()
    {
        QFETCH(QString, damage);
        QFETCH(QString, message);
        Fixture f;
        const QString good = f.writeCase(QStringLiteral("gut.quon"), EST, 2019, QStringLiteral("gut"));
        QByteArray bytes = contents(good);
        // Makes sure that the text to be replaced is really there. Without it the "header" row
        // would change nothing and test a good file.
        QVERIFY(bytes.contains("<modus>1</modus>"));
        // The four damages differ in kind: half a file, a readable file whose mode is no number,
        // well-formed XML of another program, and no bytes at all.
        if (damage == QLatin1String("truncate"))
            bytes = bytes.left(bytes.size() / 2);
        else if (damage == QLatin1String("header"))
            bytes.replace("<modus>1</modus>", "<modus>eins</modus>");
        else if (damage == QLatin1String("foreign"))
            bytes = "<?xml version=\"1.0\"?><tabelle><zeile/></tabelle>";
        else
            bytes.clear();
        const QString bad = f.path(QStringLiteral("schlecht.quon"));
        writeBytes(bad, bytes);

        f.fillActive(QStringLiteral("offen"));
        const QString own = f.path(QStringLiteral("offen.quon"));
        // The save takes the lock that must still be held after the failed open.
        QVERIFY(f.window->saveProjectByPath(own));
        f.window->setFName(own);
        const QString before = activeCase();
        {
            ScriptGuard script;
            script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(message).answer(QStringLiteral("OK"));
            QCOMPARE(f.window->openCaseFile(bad, 0, false), 0);
            QVERIFY(script.verify());
        }
        QCOMPARE(activeCase(), before);
        QCOMPARE(f.window->getFName(0), own);
        QCOMPARE(LockFile::lockedFile(), own);
        QVERIFY(!QFileInfo::exists(bad + QStringLiteral(".lck")));
        // The open must not write to a file that it can't read; its bytes stay for a later rescue.
        QCOMPARE(contents(bad), bytes);
    }

    void folderOrMissingFileIsRefusedSilently()
    {
        Fixture f;
        f.fillActive(QStringLiteral("offen"));
        const QString before = activeCase();
        const QString folder = f.path(QStringLiteral("ordner.quon"));
        // The folder has the ending of a case file, so the name alone must not be enough to accept
        // it.
        QVERIFY(QDir().mkpath(folder));
        ScriptGuard script; // any question would fail here
        // Both roads are tried with both paths: one answers 0 and the other false, without a
        // message or a lock file.
        for (const QString& p : {folder, f.path(QStringLiteral("fehlt.quon"))}) {
            QCOMPARE(f.window->openCaseFile(p, 0, false), 0);
            QVERIFY(!f.window->openProjectByPath(p));
            QVERIFY(!QFileInfo::exists(p + QStringLiteral(".lck")));
        }
        // Trying to open a missing file must not create it.
        QVERIFY(!QFileInfo::exists(f.path(QStringLiteral("fehlt.quon"))));
        QCOMPARE(activeCase(), before);
        QVERIFY(script.verify());
        QVERIFY(QuonIni().getString(QStringLiteral("LastProject")).isEmpty());
        QVERIFY(privateText("DatenuebernahmeDateiAusProgrammAuswahl").isEmpty());
    }

    void openProjectByPathRecordsOnlyAGoodFile()
    {
        Fixture f;
        const QString bad = f.path(QStringLiteral("fremd.quon"));
        writeBytes(bad, "kein Fall");
        {
            ScriptGuard script;
            script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("keine Falldatei"))
                .answer(QStringLiteral("OK"));
            QVERIFY(!f.window->openProjectByPath(bad));
            QVERIFY(script.verify());
        }
        QVERIFY(QuonIni().getString(QStringLiteral("LastProject")).isEmpty());
        QVERIFY(privateText("DatenuebernahmeDateiAusProgrammAuswahl").isEmpty());

        // A good file of an available mode: recorded, and the switch to its
        // mode opens it there.
        const QString good = f.writeCase(QStringLiteral("von-aussen.quon"), PROGNOSE, 2019, QStringLiteral("aussen"));
        QVERIFY(f.window->openProjectByPath(good));
        QCOMPARE(QuonIni().getString(QStringLiteral("LastProject")), good);
        // The call returns before the case is there: the mode switch opens it later, so the test
        // waits for the content before it checks name and mode.
        QTRY_VERIFY(activeCase().contains(QStringLiteral("aussen")));
        QCOMPARE(f.window->getFName(0), good);
        QCOMPARE(KLT::Project::getCurrentModi(), quint32(PROGNOSE));
    }

    // A save that fails midway leaves the previous file and says so.
    void failedSaveKeepsThePreviousFile()
    {
        Fixture f;
        f.fillActive(QStringLiteral("alt"));
        const QString file = f.path(QStringLiteral("bleibt.quon"));
        QVERIFY(f.window->saveProjectByPath(file));
        // The bytes are kept so that the comparison covers the whole file, not only whether it
        // still exists.
        const QByteArray old = contents(file);
        setValue(GetSteuerPtr(0), QStringLiteral("neu"), DatenTyp(2));
        CaseFileWriter::setFailAtWrite(1);
        f.window->setFlag(2, 0);
        const DB_ERROR r = f.window->saveProjectFile(file, 0);
        // The failure is turned off before the checks, because a failing check leaves the test at
        // once and would carry it into later saves.
        CaseFileWriter::setFailAtWrite(0);
        QCOMPARE(r, DB_ERROR(CaseFile::ErrWrite));
        QCOMPARE(contents(file), old);
        // After a failed save everything still says unsaved: the case itself, flag 2, and the lock
        // on the old file.
        QVERIFY(GetSteuerPtr(0)->SichernNoetig());
        QVERIFY(f.window->testFlag(2));
        QCOMPARE(LockFile::lockedFile(), file);
        {
            ScriptGuard script;
            script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("bisherige Datei ist unverändert"))
                .answer(QStringLiteral("OK"));
            // saveProjectFile only returns the code; the message to the user comes from this
            // separate call.
            f.window->showIoError(r);
            QVERIFY(script.verify());
        }
        // A missing folder is not created, and an empty path is refused; both answer false.
        QVERIFY(!f.window->saveProjectByPath(f.path(QStringLiteral("gibt/es/nicht.quon"))));
        QVERIFY(!f.window->saveProjectByPath(QString()));
    }
};

QUON_TEST(CaseOpenTest)
#include "tst_caseopen.moc"
