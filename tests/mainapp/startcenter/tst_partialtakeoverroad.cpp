// A user's road through the partial takeover, from the program's own
// start-up: with a protected case open that fills the wage topic, Datei >
// Importieren > "Teile einer Einkommensteuererklärung", a protected file of
// the same year, its password, every free topic kept, "Jetzt übernehmen",
// saved. The file read back has the free topics joined and the open case's
// wage, personal data and password hint as they were.
// QUON_WIZARD_SHOT names a picture of the topic page, QUON_SCREENSHOT one
// of the Importieren menu.
#include <datenuebernahme/teilduwizzarddata.h>
#include <datenuebernahme/teilduwizzarddialog.h>
#include <mainapp/commands/commandids.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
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
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QStackedWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Data paths used for both writing and reading back. Wage is filled in both cases, Vorsorge and
// Sonder only in the file taken over; Person serves for the first name and for recognising the
// start page.
const QString Person = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Wage = QStringLiteral("Ad_[M]\\Sts0003_");
const QString Vorsorge = QStringLiteral("Vs_[M]\\Vs0001_");
const QString Sonder = QStringLiteral("So_[M]\\So0001_");

using WrittenCase::setValue;
using WrittenCase::valueOf;

// A protected case of 2018 written by the case writer before the start.
QString writeCase(const QString& path, const QString& vorname, int wage, bool more, const QString& password,
                  const QString& hint)
{
    // The case stays registered under its path until saveNamedCase() is called with that same
    // path.
    Steuer* s = WrittenCase::newNamedCase(path, 2018, vorname);
    setValue(s, Wage, QStringLiteral("Bruttoarbeitslohn"), DatenTyp(wage));
    // These two topics make the difference between the cases: the open case leaves them empty, so
    // they are free to be taken over.
    if (more) {
        setValue(s, Vorsorge, QStringLiteral("Rentenversicherung"), DatenTyp(1200));
        setValue(s, Sonder, QStringLiteral("Spenden"), DatenTyp(300));
    }
    // The password has to be in the case's properties before saving, or the file would be written
    // without protection.
    FallInfo::setPasswort(s->fileProperties(), password, hint);
    // Hands back the path of the saved file; the test takes an empty string as failure.
    return WrittenCase::saveNamedCase(path);
}

} // namespace

// A single road in steps. The two files are written first, then the dialogs are scripted, and
// after that the steps run in the started program. The wizard is worked from inside its dialog
// callback, which notes its findings in problems and freeToggles; a later step reports them. The
// last step reads the saved file back into a slot of its own.
class TestPartialTakeoverRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void chosenTopicsJoinTheOpenCase()
    {
        QuonFixture fixture;
        // Wage, first name and hint differ from those of the other file, so any value taken by
        // mistake can be told by its content.
        const QString open = writeCase(fixture.dir.filePath(QStringLiteral("Fälle 2018/Erika 2018.quon")),
                                       QStringLiteral("Erika"), 5000, false, QStringLiteral("offen-1"),
                                       QStringLiteral("Hund"));
        // This file fills the wage as well, with 9999. The takeover must leave that out and bring
        // only the two further topics.
        const QString other = writeCase(fixture.dir.filePath(QStringLiteral("Fälle 2018/Zweitfall.quon")),
                                        QStringLiteral("Fremd"), 9999, true, QStringLiteral("geheim-2"),
                                        QStringLiteral("Katze"));
        QVERIFY(!open.isEmpty() && !other.isEmpty());

        QStringList problems;
        // -1 means the topic page was never reached, which differs from a page with no free topic
        // (0).
        int freeToggles = -1;
        Interaction::ScriptGuard script;
        // The expectations follow the road: the open case asks for its password first, and the
        // wizard comes with the menu entry.
        script.expect(Kind::Login).title(QStringLiteral("Kennwortgeschützter Fall")).answerLogin(QString(), QStringLiteral("offen-1"));
        script.expect(Kind::Dialog).title(QStringLiteral("Teile einer Einkommensteuererklärung")).onDialog([&](QDialog* host) {
            // The wizard sits inside the host dialog. The cast also proves that it starts on the
            // file page; if not, the callback gives up with 0 and the reason in problems.
            auto* wizard = host->findChild<TeilDUWizzardDialog*>();
            auto* first = wizard ? qobject_cast<TeilDUWizzardPage01*>(wizard->currentPage()) : nullptr;
            if (!first) {
                problems << QStringLiteral("keine Dateiauswahl");
                return 0;
            }
            wizard->data()->setNumber("due_Dateiauswahl", 0); // a file of this year
            first->findChild<QAbstractButton*>(QStringLiteral("radio101"))->click();
            // Typed relative to the working folder, as a user may type it:
            // the password asked once still opens this one file.
            first->pathEdit()->setText(QDir::current().relativeFilePath(other));
            // Setting the path must already have led to the file being accepted. If the button is
            // still locked, the wizard's own message about the file is noted.
            if (!wizard->nextButton()->isEnabled())
                problems << QStringLiteral("Weiter gesperrt: ") + wizard->data()->text("due_DateiInfo");
            // The file's own password, asked while the wizard runs.
            Interaction::ScriptGuard inner;
            inner.expect(Kind::Login).title(QStringLiteral("Kennwortgeschützter Fall")).answerLogin(QString(), QStringLiteral("geheim-2"));
            // The password is asked within next(), so the inner script has to be in place before
            // this call. On a refusal the file is read once more, only to say in the report
            // whether it was readable and protected and which page is shown.
            if (!wizard->next()) {
                FilePropertiesDict props;
                const int read = FallInfo::StoreIntoDictExt(other, &props);
                problems << QStringLiteral("Weiter abgelehnt (gelesen %1, geschützt %2, Seite %3)")
                                .arg(read).arg(FallInfo::isPasswortgeschuetzt(props))
                                .arg(wizard->currentPage() ? wizard->currentPage()->getOrgCaption() : QString());
            }
            auto* topics = qobject_cast<TeilDUWizzardPage03*>(wizard->currentPage());
            // Checked before the page is, so that a password never asked for is reported even when
            // the callback leaves early below.
            if (!inner.verify())
                problems << QStringLiteral("Kennwort der Datei nicht gefragt");
            if (!topics) {
                problems << QStringLiteral("keine Themenseite; Datei in Ordnung: %1; %2")
                                .arg(wizard->data()->flag("due_dateiIstOK"))
                                .arg(wizard->data()->text("due_DateiInfo"));
                return 0;
            }
            freeToggles = 0;
            // Nothing is clicked on this page: a topic counts if its switch can be used and is
            // already on. Only Vorsorge and Sonder should, which makes 2; the wage is filled in
            // the open case and must not be among them.
            for (kxOnOffToggle* t : topics->findChildren<kxOnOffToggle*>())
                if (t->isEnabled() && t->isChecked())
                    ++freeToggles;
            host->resize(760, 640);
            const QString shot = qEnvironmentVariable("QUON_WIZARD_SHOT");
            if (!shot.isEmpty())
                host->grab().save(shot);
            if (wizard->finishButton()->text() != QStringLiteral("Jetzt übernehmen"))
                problems << QStringLiteral("Knopf heißt ") + wizard->finishButton()->text();
            // The click ends the wizard, and the result it set on the host is passed on, so the
            // program sees the same outcome as after a user's click.
            wizard->finishButton()->click();
            return host->result();
        });

        ProgramRun run;
        // The steps run one after another in the started program. The password question is
        // answered by the first expectation while openCaseFile() is at work.
        run.then([&] { run.check(mainWindow()->openCaseFile(open, 0, false) == 1, QStringLiteral("Fall geöffnet")); })
            .then([&] {
                // The entry is looked up by its command number, and its text is compared
                // separately, so a wrong caption and a missing entry both show up.
                QAction* entry = importMenuAction(mainWindow(), 1312);
                run.check(entry && entry->text() == QStringLiteral("Teile einer Einkommensteuererklärung"),
                          QStringLiteral("Eintrag unter Importieren"));
                const QString shot = qEnvironmentVariable("QUON_SCREENSHOT");
                // With no picture asked for, the menu is not even looked up.
                if (QMenu* imports = shot.isEmpty() ? nullptr : mainWindow()->findChild<QMenu*>(QStringLiteral("menuImportieren"))) {
                    imports->adjustSize();
                    imports->grab().save(shot);
                }
                // A missing entry has been noted just above; the road then goes on without the
                // wizard, and the later checks fail as well.
                if (entry)
                    entry->trigger();
            })
            .then([] {})
            .then([] {})
            .then([&] {
                // The findings from the dialog callback become problems of the run only here.
                run.check(problems.isEmpty(), problems.join(QLatin1String("; ")));
                run.check(freeToggles == 2, QStringLiteral("zwei freie Themen: ") + QString::number(freeToggles));
                // Must come before the save below, after which the case would no longer count as
                // changed.
                Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
                run.check(s && s->SichernNoetig(), QStringLiteral("Fall geändert"));
                // The takeover ends on the default page: the mode's start page is open,
                // in a window of its own or in the place of the page shown
                // before, read from the case as it is now.
                QWidget* top = GetFensterStack(1) ? GetFensterStack(1)->GetTop() : nullptr;
                // The page name is only taken from a visible form that has exactly one page and
                // shows the active case. In all other cases it stays empty, and the comparison
                // below fails.
                auto* host = qobject_cast<QStackedWidget*>(mainWindow()->centralWidget());
                auto* form = host ? qobject_cast<FormularApp*>(host->currentWidget()) : nullptr;
                const QString central = form && form->isVisible() && form->getLastPages().size() == 1
                                                && form->getFormView()->showsActiveCase()
                                            ? form->getLastPages().first().getName()
                                            : QString();
                // If there is a window on the stack, its path alone decides; the page in the main
                // window counts only without one. Both sides go through kxPath there, so
                // differences in notation do not matter.
                run.check((top && top->property("dlgPath").toString().compare(QLatin1String("AA[M]\\AA0001"), Qt::CaseInsensitive) == 0)
                              || (!top && kxPath(central) == kxPath(Person)),
                          QStringLiteral("Standardseite offen: ") + (top ? top->property("dlgPath").toString() : central));
                // The command is posted, not carried out at once. The file must therefore not be
                // read in this step; an empty step lies between.
                KLT::global::PostQtWmCommand(*mainWindow(), cmd::Save, 0u);
            })
            .then([] {})
            .then([&] {
                // The case must have kept its own file and not taken the name of the one it was
                // filled from. Separators are made alike before comparing.
                run.check(QDir::fromNativeSeparators(mainWindow()->getFName()) == open,
                          QStringLiteral("Fall heißt ") + mainWindow()->getFName());
                // Read from the saved file's header. "Katze" here would mean that the other file's
                // properties had come along.
                const DateiFabrik::VarkelProjectInfo header(open, false);
                run.check(header.fileProperties().value(QStringLiteral("FallPasswortHint")).toQString() == QStringLiteral("Hund"),
                          QStringLiteral("Kennworthinweis des offenen Falls"));
                DateiFabrik::VarkelProjectInfoInfoCollection collection;
                // Loaded from disk into slot 8, beside the active case, so the values below prove
                // what was saved and not what is still in memory.
                const DB_ERROR r = KLT::global::kx_ladenDB(open, 8, CaseFile::AlsFall, &collection, 0);
                Steuer* back = CaseFile::isSuccess(r) ? GetSteuerPtr(8) : nullptr;
                run.check(back != nullptr, QStringLiteral("Datei lesbar: ") + QString::number(r));
                // Only the other file held 1200 and 300, so they can only have come through the
                // takeover.
                run.check(valueOf(back, Vorsorge, QStringLiteral("Rentenversicherung")) == QStringLiteral("1200")
                              && valueOf(back, Sonder, QStringLiteral("Spenden")) == QStringLiteral("300"),
                          QStringLiteral("freie Themen übernommen"));
                // 9999 here would mean that the filled topic had been overwritten.
                run.check(valueOf(back, Wage, QStringLiteral("Bruttoarbeitslohn")) == QStringLiteral("5000"),
                          QStringLiteral("Lohn des offenen Falls: ") + valueOf(back, Wage, QStringLiteral("Bruttoarbeitslohn")));
                // The other file has "Fremd" in this field.
                run.check(valueOf(back, Person, QStringLiteral("aa1_Vorname")) == QStringLiteral("Erika"),
                          QStringLiteral("persönliche Daten des offenen Falls"));
                // Releases the slot used for reading back; the active case is left as it is.
                DeleteSteuerPtr(true, 8);
            });
        // The program must still be running after the last step. The problems and the script are
        // looked at separately, since a run can reach its end with failed checks or with a dialog
        // that never came.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join(QLatin1Char('\n'))));
        QVERIFY(script.verify());
    }
};

QUON_TEST(TestPartialTakeoverRoad)
#include "tst_partialtakeoverroad.moc"
