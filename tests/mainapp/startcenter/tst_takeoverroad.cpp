// A user's roads through the data takeover, from the program's own start-up:
//  - Datei > "Datenübernahme..." with last year's case: the open case is of
//    the program's year, unnamed, its values marked as taken over; "Datei
//    jetzt speichern" leads to save-as and a file of the program's year; the
//    source is unchanged.
//  - Datei > "Stapeldatenübernahme..." over three files of last year, one
//    damaged: two new files and the report naming the damaged one.
//  - the start center's "Datenübernahme" with last year's couple: the
//    wizard, the chosen-topics scope, two topics off, "Jetzt übernehmen",
//    saved under a new name; the file read back lacks just those topics.
// QUON_SCREENSHOT (and QUON_WIZARD_SHOT for the topic page) name pictures.
#include <datenuebernahme/duwizzarddialog.h>
#include <mainapp/commands/commandids.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/kxcontrols.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

using WrittenCase::setValue;
using WrittenCase::valueOf;

// Paths of the data tables, used as keys for setValue(), valueOf() and findDB(), and by the wizard
// test to find a topic. That test switches Vorsorge and Haushalt off and expects Sonder and
// Werbung to survive, so these four must stay distinct topics.
const QString Person = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Spouse = QStringLiteral("Aa_[M]\\Aa0006_");
const QString Vorsorge = QStringLiteral("Vs_[M]\\Vs0001_");
const QString Sonder = QStringLiteral("So_[M]\\So0001_");
const QString Haushalt = QStringLiteral("Hh_[M]\\Hh0001_");
const QString Werbung = QStringLiteral("Wk_[M]\\Wk0001_");

// Last year's case of the income-tax mode, written by the case writer
// before the program starts; a couple with both persons' data.
QString writeCase(const QString& path, const QString& vorname, bool couple)
{
    // The case is for 2017, one year before the 2018 the tests expect after the takeover. The four
    // values below are written for single persons and couples alike, so each source has something
    // to take over.
    Steuer* s = WrittenCase::newNamedCase(path, 2017, vorname);
    setValue(s, Vorsorge, QStringLiteral("Rentenversicherung"), DatenTyp(1200));
    setValue(s, Sonder, QStringLiteral("Spenden"), DatenTyp(300));
    setValue(s, Haushalt, QStringLiteral("Handwerkerleistungen"), DatenTyp(800));
    setValue(s, Werbung, QStringLiteral("Entfernungskm"), DatenTyp(25));
    // A couple needs more than a second name: the list of persons, the marital status with its
    // date, the flag aa1_beideEintragen and the second person's own table are all filled in.
    if (couple) {
        s->setPersonen({{vorname + QStringLiteral(" Muster"), zDate()}, {QStringLiteral("Max Muster"), zDate()}});
        setValue(s, Person, QStringLiteral("aa1_Familienstand"), DatenTyp(1));
        setValue(s, Person, QStringLiteral("aa1_VerheiratetSeit"), DatenTyp(zDate(12, 5, 2010)));
        setValue(s, Person, QStringLiteral("aa1_beideEintragen"), DatenTyp(true));
        setValue(s, Spouse, QStringLiteral("aa6_Vorname"), DatenTyp(QStringLiteral("Max")));
        setValue(s, Spouse, QStringLiteral("aa6_Name"), DatenTyp(QStringLiteral("Muster")));
    }
    return WrittenCase::saveNamedCase(path);
}

// A written case read back into a slot of its own.
struct ReadBack {
    // Stays null when the file can't be loaded, so callers test it before use. It points into slot
    // 8 and is valid only while this object lives.
    Steuer* steuer = nullptr;
    FilePropertiesDict props;
    int year = 0;
    explicit ReadBack(const QString& path)
    {
        // Year and file properties come from the header, which is read separately from the case
        // data. They are filled in even if the load below fails.
        const DateiFabrik::VarkelProjectInfo header(path, false);
        year = header.header().steuerjahr;
        props = header.fileProperties();
        DateiFabrik::VarkelProjectInfoInfoCollection collection;
        // Slot 8 keeps the file read back apart from the case the running program has open. Two
        // ReadBack objects alive at once would share the slot.
        if (CaseFile::isSuccess(KLT::global::kx_ladenDB(path, 8, CaseFile::AlsFall, &collection, 0)))
            steuer = GetSteuerPtr(8);
    }
    // Frees the slot again, whether or not the load succeeded.
    ~ReadBack() { DeleteSteuerPtr(true, 8); }
};

} // namespace

// Each test writes its source files, lists the expected questions with their answers in a
// ScriptGuard, and queues steps on a ProgramRun. Nothing queued happens until run.run(), which
// starts the program and works through the steps; the script must exist by then, because dialogs
// are answered from it. Steps report through run.check(), which gathers messages in run.problems,
// since a QVERIFY inside a lambda would leave just that lambda. The test function looks at the
// gathered problems afterwards.
class TestTakeoverRoad : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls init() before each test function, so a skip here skips the test about to run.
    void init() { QuonTest::skipWithoutSourceTree(); }

    // Datei > "Datenübernahme...", then "Datei jetzt speichern".
    void takeoverSavedAsNewFile()
    {
        QuonFixture fixture;
        const QString source = writeCase(fixture.dir.filePath(QStringLiteral("Fälle 2017/Erika 2017.quon")),
                                         QStringLiteral("Erika"), false);
        QVERIFY(!source.isEmpty());
        // The bytes are taken before the program starts and compared at the end, which catches any
        // write to the source, even one that leaves it readable.
        const QByteArray before = fileBytes(source);
        const QString saved = fixture.dir.filePath(QStringLiteral("Fälle 2018/Erika 2018.quon"));
        // The scripted save answer names a file in this folder, so the folder is made beforehand.
        QDir().mkpath(QFileInfo(saved).absolutePath());

        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).title(QStringLiteral("Datenübernahme")).answerValue(source);
        // The first choice, index 0, saves the new case at once. That is why a file-save question
        // comes next in the script.
        script.expect(Kind::Selection).title(QStringLiteral("Jetzt")).text(QStringLiteral("Die Datenübernahme war erfolgreich"))
            .answerIndex(0);
        script.expect(Kind::FileSave).answerValue(saved);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));

        ProgramRun run;
        // The lambdas capture locals by reference; this works because they run inside run.run(),
        // before the function returns. The two empty steps put further rounds between the menu
        // command and the checks.
        run.then([&] {
               run.check(triggerMenu(mainWindow(), cmd::TakeoverStartOther), QStringLiteral("Datei > Datenübernahme..."));
           })
            .then([] {})
            .then([] {})
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
                // The case may be missing, so each check guards the pointer and the message then
                // shows year 0. The year must have moved from 2017 to 2018, and the case must no
                // longer count as last year's data.
                run.check(s && s->getSteuerjahr() == 2018 && !s->isVorjahresdaten(),
                          QStringLiteral("offener Fall von 2018: ") + QString::number(s ? s->getSteuerjahr() : 0));
                run.check(valueOf(s, Person, QStringLiteral("aa1_Vorname")) == QStringLiteral("Erika"),
                          QStringLiteral("Vorname übernommen"));
                // Status 5 is the mark expected on values that were taken over. In the message, -1
                // stands for a table that wasn't found.
                const DatenBase* r = s ? s->findDB(Vorsorge) : nullptr;
                run.check(r && r->getEditingStatus() == 5,
                          QStringLiteral("Werte als übernommen markiert: ") + QString::number(r ? r->getEditingStatus() : -1));
                run.check(s && s->protokoll().contains(802), QStringLiteral("Protokoll 802"));
                // The save-as was asked: the case had no name of its own.
                bool saveAs = false;
                // Stays false if no file-save question came, so a silent save fails the check too.
                // Both paths are made absolute first, so two spellings of one file can't pass as
                // different files.
                for (const Interaction::Question& q : script.asked())
                    if (q.kind == Kind::FileSave)
                        saveAs = QFileInfo(q.proposal).absoluteFilePath() != QFileInfo(source).absoluteFilePath();
                run.check(saveAs, QStringLiteral("Speichern unter gefragt, nicht über die Quelle"));
                run.check(QDir::fromNativeSeparators(w->getFName()) == saved, QStringLiteral("Fall heißt jetzt ") + w->getFName());
                // Reads the header from disk, so the year is checked in the saved file as well as
                // in the open case.
                const DateiFabrik::VarkelProjectInfo header(saved, false);
                run.check(QFileInfo::exists(saved) && header.header().steuerjahr == 2018,
                          QStringLiteral("gespeicherte Datei von 2018: ") + QString::number(header.header().steuerjahr));
                run.check(fileBytes(source) == before, QStringLiteral("Quelldatei unverändert"));
                const QString shot = qEnvironmentVariable("QUON_SCREENSHOT");
                if (!shot.isEmpty())
                    w->grab().save(shot);
            });
        // StillRunning is the expected result: the program must not have ended by itself during
        // the steps.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
    }

    // Datei > "Stapeldatenübernahme..." over a folder of three files, one damaged.
    void batchOverAFolder()
    {
        QuonFixture fixture;
        const QString folder = fixture.dir.filePath(QStringLiteral("Fälle 2017"));
        const QString a = writeCase(folder + QStringLiteral("/Anna.quon"), QStringLiteral("Anna"), false);
        // One single person and one couple, so the batch handles both shapes of case.
        const QString b = writeCase(folder + QStringLiteral("/Bernd.quon"), QStringLiteral("Bernd"), true);
        const QString damaged = folder + QStringLiteral("/Kaputt.quon");
        {
            // The damaged file is the first 40 bytes of Anna's, so it starts like a real case and
            // then breaks off. The block closes the file, which flushes it to disk before the
            // program reads it.
            QFile f(damaged);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(fileBytes(a).left(40));
        }
        const QString target = fixture.dir.filePath(QStringLiteral("Fälle 2018"));
        QDir().mkpath(target);

        Interaction::ScriptGuard script;
        // The damaged file stands between the two good ones. Bernd's new file therefore shows that
        // the batch goes on after a failure.
        script.expect(Kind::FileOpenMany).answerValues({a, damaged, b});
        script.expect(Kind::Folder).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Ergebnis der Stapeldatenübernahme")).answer(QStringLiteral("OK"));

        ProgramRun run;
        run.then([&] {
               run.check(triggerMenu(mainWindow(), cmd::BatchTakeover), QStringLiteral("Datei > Stapeldatenübernahme..."));
           })
            .then([] {})
            .then([&] {
                // The filter leaves out the HTML report, which lies in the same folder. Sorting by
                // name gives a fixed order for the comparison.
                const QStringList made = QDir(target).entryList({QStringLiteral("*.quon")}, QDir::Files, QDir::Name);
                run.check(made == (QStringList{QStringLiteral("Anna.quon"), QStringLiteral("Bernd.quon")}),
                          QStringLiteral("zwei neue Dateien: ") + made.join(QLatin1String(", ")));
                for (const QString& name : made) {
                    const DateiFabrik::VarkelProjectInfo header(QDir(target).filePath(name), false);
                    run.check(header.header().steuerjahr == 2018, name + QStringLiteral(" von 2018"));
                }
                // If the report is missing or can't be opened, the text is empty, the searches
                // below return -1 and the check fails.
                QFile report(QDir(target).filePath(QStringLiteral("StapeldatenübernahmeErgebnis.html")));
                const QString html = report.open(QIODevice::ReadOnly) ? QString::fromUtf8(report.readAll()) : QString();
                // The name has to lie between the load-error heading and the end of the first list
                // after it. With the heading at 100 and the list end at 200, a name at 150 passes
                // and one at 250, in a later list, does not. A missing heading or list end gives
                // -1 and fails as well.
                const int loadErrors = html.indexOf(QStringLiteral("Fehler beim Einladen"));
                const int next = html.indexOf(QStringLiteral("</ol>"), loadErrors);
                const int at = html.indexOf(QStringLiteral("Kaputt.quon"));
                run.check(loadErrors >= 0 && at > loadErrors && at < next,
                          QStringLiteral("Bericht nennt die beschädigte Datei unter den Ladefehlern"));
                // The position check looks at the first mention only; this one rules out a second
                // mention elsewhere in the report.
                run.check(html.count(QStringLiteral("Kaputt.quon")) == 1, QStringLiteral("beschädigte Datei nur einmal"));
                // Either no case is open or the open one has nothing to save. Otherwise the batch
                // would have left its working data behind as an unsaved case.
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) == nullptr
                              || !GetSteuerPtr(ProjektIndex::activeIndex())->SichernNoetig(),
                          QStringLiteral("kein geänderter Fall nach dem Stapel"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
    }

    // The start center's "Datenübernahme" with last year's couple: chosen
    // topics, two of them off, saved under a new name.
    void wizardTakesChosenTopics()
    {
        QuonFixture fixture;
        const QString source = writeCase(fixture.dir.filePath(QStringLiteral("Fälle 2017/Muster 2017.quon")),
                                         QStringLiteral("Erika"), true);
        QVERIFY(!source.isEmpty());
        const QByteArray before = fileBytes(source);
        const QString saved = fixture.dir.filePath(QStringLiteral("Fälle 2018/Muster neu.quon"));
        QDir().mkpath(QFileInfo(saved).absolutePath());

        // Filled by the dialog callback and judged later, since the callback must return an int
        // and QVERIFY would try to leave it with a bare return.
        QStringList problems;
        QStringList countShown;
        QString pageTitle;
        QString takenFrom;
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(source);
        // The callback plays the user while the dialog is open. The wizard is a child of the
        // dialog it receives, and the number returned is the dialog's result; the early exits
        // return 0, the value of QDialog::Rejected.
        script.expect(Kind::Dialog).title(QStringLiteral("Datenübernahme")).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<DUWizzardDialog*>();
            auto* first = wizard ? qobject_cast<DUWizzardPage01*>(wizard->currentPage()) : nullptr;
            // The lines below use the page and its buttons directly, so a missing one ends the
            // callback with a note instead of a crash.
            if (!first || !first->scopeButtons()) {
                problems << QStringLiteral("keine Umfangsseite");
                return 0;
            }
            first->scopeButtons()->button(0)->click(); // "Nur ausgewählte Themen übernehmen"
            // The scope has to be chosen before this click, because it is the choice of single
            // topics that leads to the topic page. The page is fetched again afterwards, as
            // currentPage() has changed.
            wizard->nextButton()->click();
            auto* topics = qobject_cast<DUWizzardPage02*>(wizard->currentPage());
            if (!topics) {
                problems << QStringLiteral("keine Themenseite");
                return 0;
            }
            pageTitle = topics->getOrgCaption();
            // No raw macro text reaches the page.
            for (QLabel* label : topics->findChildren<QLabel*>())
                if (label->text().contains(QStringLiteral("SUMTEXT(")))
                    problems << QStringLiteral("Makrotext auf der Themenseite: ") + label->text();
            for (QAbstractButton* b : topics->findChildren<QAbstractButton*>())
                if (b->text().contains(QStringLiteral("SUMTEXT(")))
                    problems << QStringLiteral("Makrotext auf der Themenseite: ") + b->text();
            // The count line says how many of the topics shown are switched on.
            const auto countLine = [&] {
                // isVisibleTo() asks whether the label would show if the page does, so hidden
                // labels are passed over. The line stays empty when no label matches, and then the
                // comparison with switchedOn() fails.
                QString line;
                for (QLabel* label : topics->findChildren<QLabel*>())
                    if (label->isVisibleTo(topics) && label->text().contains(QStringLiteral(" ausgewählt")))
                        line = label->text();
                return line;
            };
            const auto switchedOn = [&] {
                // Counts the switches themselves, independently of the label. With 9 of 12 visible
                // switches on, the result is "9 von 12 ausgewählt".
                int on = 0, all = 0;
                for (kxOnOffToggle* toggle : topics->findChildren<kxOnOffToggle*>())
                    if (toggle->isVisibleTo(topics)) {
                        ++all;
                        on += toggle->isChecked() ? 1 : 0;
                    }
                return QStringLiteral("%1 von %2 ausgewählt").arg(on).arg(all);
            };
            // Entries 0 and 1 hold the label and the real count before the switching, entries 2
            // and 3 the same pair after it.
            countShown << countLine() << switchedOn();
            for (const QString& path : {Vorsorge, Haushalt}) {
                // The table path leads to the topic, and the topic's name to its switch on the
                // page.
                const DUWizzardTopic t = wizard->getTopics().topicByPath(path);
                auto* toggle = qobject_cast<kxOnOffToggle*>(topics->getControl(t.name));
                // A switch that is already off is reported and left alone, because a click would
                // turn it on and reverse the test.
                if (!toggle || !toggle->isChecked())
                    problems << QStringLiteral("Schalter für ") + path;
                else
                    toggle->click();
            }
            countShown << countLine() << switchedOn();
            for (const QSize size : {QSize(1280, 800), QSize(1024, 768)}) {
                // Leaves room around the dialog: a 1280 x 800 screen gives 1200 x 680, a 1024 x
                // 768 one gives 944 x 648. The picture's name carries the screen width, so the two
                // don't overwrite each other.
                host->resize(size.width() - 80, size.height() - 120);
                host->grab().save(screenshotDir(fixture.dir.path()).filePath(QStringLiteral("datenuebernahme-themen-%1.png").arg(size.width())));
            }
            host->resize(760, 640);
            const QString shot = qEnvironmentVariable("QUON_WIZARD_SHOT");
            if (!shot.isEmpty())
                host->grab().save(shot);
            if (wizard->finishButton()->text() != QStringLiteral("Jetzt übernehmen"))
                problems << QStringLiteral("Knopf heißt ") + wizard->finishButton()->text();
            // The takeover runs within this click, so the option read next already describes the
            // new case.
            wizard->finishButton()->click();
            // Right after the run, before any save: where the data came from.
            takenFrom = kxOptionsGlobal::getOptionData(QStringLiteral("FallSpeicherort"), QStringLiteral("FileProperties")).toQString();
            return host->result();
        });
        // From here the questions match those of the menu road: save now, choose a name, decline
        // the password.
        script.expect(Kind::Selection).title(QStringLiteral("Jetzt")).answerIndex(0);
        script.expect(Kind::FileSave).answerValue(saved);
        script.expect(Kind::Message).title(QStringLiteral("Kennwortschutz")).answer(QStringLiteral("Nein"));

        ProgramRun run;
        run.then([&] { run.check(clickChild(startCenter(), QStringLiteral("Datenübernahme")), QStringLiteral("Knopf Datenübernahme")); })
            .then([&] {
                // The start center's button opens the program's own open dialog in its takeover
                // form. Its browse button then raises the file question that the script answers
                // with the source. The && keeps a missing dialog from being dereferenced.
                run.check(openDialog() && openDialog()->type() == OpenDialog::Takeover, QStringLiteral("Datenübernahme-Dialog"));
                run.check(clickChild(openDialog(), QStringLiteral("Computer durchsuchen")), QStringLiteral("Computer durchsuchen"));
            })
            .then([] {})
            .then([] {})
            .then([] {})
            .then([&] {
                // Brings the callback's notes into the run's own list, so they appear with the
                // other failures.
                run.check(problems.isEmpty(), problems.join(QLatin1String("; ")));
                run.check(!pageTitle.isEmpty(),
                          QStringLiteral("Themenseite gezeigt"));
                run.check(QDir::fromNativeSeparators(mainWindow()->getFName()) == saved,
                          QStringLiteral("gespeichert unter ") + mainWindow()->getFName());
                // The checks on back look at what was written to disk, not at the case still open
                // in the program.
                const ReadBack back(saved);
                run.check(back.steuer != nullptr, QStringLiteral("neue Datei lesbar"));
                run.check(back.year == 2018, QStringLiteral("neue Datei von 2018"));
                // A topic that was switched off must have no table at all in the new file; an
                // empty one would fail here.
                run.check(back.steuer && !back.steuer->findDB(Vorsorge) && !back.steuer->findDB(Haushalt),
                          QStringLiteral("abgewählte Themen fehlen"));
                // The topics left on are the counterpart: without this check, a takeover that
                // dropped everything would pass the one above. Spenden went in as the number 300
                // and is compared as text.
                run.check(valueOf(back.steuer, Sonder, QStringLiteral("Spenden")) == QStringLiteral("300")
                              && !valueOf(back.steuer, Werbung, QStringLiteral("Entfernungskm")).isEmpty(),
                          QStringLiteral("die anderen Themen sind da"));
                // Personal data of both persons must arrive although single topics were chosen.
                run.check(valueOf(back.steuer, Person, QStringLiteral("aa1_Vorname")) == QStringLiteral("Erika")
                              && valueOf(back.steuer, Spouse, QStringLiteral("aa6_Vorname")) == QStringLiteral("Max"),
                          QStringLiteral("persönliche Daten beider da"));
                // toInt() also gives 0 for a missing key, so contains() is needed to tell a stored
                // 0 from no entry.
                run.check(back.props.value(QStringLiteral("FallDatenuebernahmeArt")).toInt() == 0
                              && back.props.contains(QStringLiteral("FallDatenuebernahmeArt")),
                          QStringLiteral("FallDatenuebernahmeArt 0"));
                // The taken-over case names its source until it is saved;
                // the save names the folder it was stored in.
                run.check(QDir::fromNativeSeparators(takenFrom) == source,
                          QStringLiteral("FallSpeicherort nach der Übernahme: ") + takenFrom);
                // Both sides are compared as QDir objects, so a difference in separators or a
                // trailing slash doesn't matter.
                run.check(QDir(back.props.value(QStringLiteral("FallSpeicherort")).toQString()) == QDir(QFileInfo(saved).absolutePath()),
                          QStringLiteral("FallSpeicherort der Datei: ") + back.props.value(QStringLiteral("FallSpeicherort")).toQString());
                run.check(back.steuer && back.steuer->protokoll().contains(802), QStringLiteral("Protokoll 802"));
                run.check(fileBytes(source) == before, QStringLiteral("Quelldatei unverändert"));
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
        // Shown, then two topics switched off: the line counts the switches as they stand.
        QCOMPARE(countShown.size(), 4);
        // With no switch on at the start, the comparisons of the counts would prove little, so a
        // count beginning with 0 is refused.
        QVERIFY2(!countShown.at(1).startsWith(QStringLiteral("0 von ")), qPrintable(countShown.at(1)));
        // The label may hold more than the count, so it has to contain the text and need not equal
        // it.
        QVERIFY2(countShown.at(0).contains(countShown.at(1)), qPrintable(countShown.at(0) + " / " + countShown.at(1)));
        QVERIFY2(countShown.at(2).contains(countShown.at(3)), qPrintable(countShown.at(2) + " / " + countShown.at(3)));
        // Guards against a count that never moves: after two topics are switched off, 9 of 12 has
        // to become 7 of 12, for instance.
        QVERIFY(countShown.at(3) != countShown.at(1));
    }
};

QUON_TEST(TestTakeoverRoad)
#include "tst_takeoverroad.moc"
