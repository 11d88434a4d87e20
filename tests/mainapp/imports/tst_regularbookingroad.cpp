// A user's road through the program's own start-up: a cash-basis case whose
// monthly regular booking (the rent, from 1 January) is due twice on
// 15 February is opened; both bookings stand once in the case's SQLite cash
// book, and opening the saved case again adds none. Then the user opens
// Extras > Terminkalender, enters a deadline and saves the case: the
// deadline is in the case file.
#include <mainapp/startcenterwindow/klt_startcenter.h>
#include <mainapp/window/kxcalendar.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/casefile/casefile.h>
#include <platform/core/datehelper.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// A cash-basis case of 2018 with one regular booking: the rent, monthly from 1 January.
bool writeRentCase(const QString& path)
{
    // The case is built in the active project's slot, because the account book fetched below is
    // looked up by project index and not by the pointer.
    Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
    steuer->setModi(0x200);
    steuer->setSteuerjahr(2018);
    // The name entered here comes back much later: the calendar's heading is expected to read
    // "Termine von Erika Beispiel".
    if (DatenBase* master = steuer->GetDB(QStringLiteral("KONT[M]\\STAMM001"), true)) {
        master->getVar(QStringLiteral("Jahr"), QString(), true)->setValue(DatenTyp(2018));
        master->getVar(QStringLiteral("Kontenrahmen"), QString(), true)->setValue(DatenTyp(QStringLiteral("SKR03")));
        master->getVar(QStringLiteral("Name"), QString(), true)->setValue(DatenTyp(QStringLiteral("Erika Beispiel")));
    }
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
    KontoVorlage rent;
    rent.bezeichnung = QStringLiteral("Miete Atelier");
    rent.konto = QStringLiteral("4210");
    rent.gegenkonto = QStringLiteral("1200");
    // Amounts are in cents and an expense is negative: -65000 is a rent of 650.00 euros paid out.
    rent.betrag = EuroType::fromCents(-65000);
    rent.intervall = 1;
    // With the clock at 15 February 2018, a monthly step from this date gives 1 January and 1
    // February as due; 1 March still lies ahead. The two expected bookings rest on this start, the
    // interval and the test's day together.
    rent.beginn = QDate(2018, 1, 1);
    // A missing book or a result of 0 or less counts as not stored, and then the file is not
    // written at all.
    const bool stored = book && book->addVorlage(rent) > 0;
    const bool written = stored && CaseFile::writeCase(path, *steuer, FilePropertiesDict()) == 0;
    // Both releases also run when storing or writing failed, so no half-built case is left for the
    // program run. They must stay below writeCase, which still reads the case through steuer.
    kx_releaseKontoGlobals();
    kx_deleteAllSteuerPtr();
    return written;
}

// The runs of the regular bookings after loading so far.
int afterLoadRuns()
{
    // The log only tells how many runs there have been, so a caller notes the count before loading
    // and waits for a higher one.
    return KltPlatformApi::LogCapture::texts().filter(QStringLiteral("Regelmäßige Buchungen nach dem Laden")).size();
}

// Reads the bookings from the file itself, independent of what the program holds in memory. A
// failed load gives an empty list, which the caller's comparison with 2 reports as a failure.
QList<KontoBuchung> bookingsOf(const QString& path)
{
    CaseFile::LoadResult loaded = CaseFile::readCase(path);
    if (loaded.error != 0 || !loaded.steuer)
        return {};
    // The slot takes over ownership, so loaded.steuer must not be used afterwards. Slot 5 keeps
    // this look at the file apart from the active project.
    kx_setSteuerPtr(ProjektIndex(5), std::move(loaded.steuer));
    KontoGlobal* book = GetKontoGlobal(ProjektIndex(5));
    const QList<KontoBuchung> out = book ? book->buchungen() : QList<KontoBuchung>();
    // The bookings are already held by value in out, so the slot can be emptied before returning.
    kx_setSteuerPtr(ProjektIndex(5), nullptr);
    return out;
}

} // namespace

class TestRegularBookingRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }
    // Runs after a failed check as well, so the fixed day does not leak into whatever runs next in
    // this process.
    void cleanup() { DateHelper::resetClock(); }

    void dueTwiceBookedOnceAndDeadlineSaved()
    {
        QuonFixture fixture;
        // The day is fixed before the case is written and the program runs, since the number of
        // due bookings depends on it.
        DateHelper::setToday(QDate(2018, 2, 15));
        const QString file = fixture.dir.filePath(QStringLiteral("Atelier 2018.quoneur"));
        QVERIFY(writeRentCase(file));
        const QString shot = QDir(QuonTest::executableDir()).filePath(QStringLiteral("terminkalender.png"));

        QStringList unexpected;
        // Messages are gathered here and checked after the run: a QVERIFY inside a callback would
        // only leave the callback, not the test.
        Interaction::ScriptGuard script([&unexpected](const QString& m) { unexpected << m; });
        // "Neu" in the cash-basis mode opens the start assistant; the road closes it.
        script.expect(Kind::Dialog).title(QStringLiteral("Neue Einnahmenüberschussrechnung")).cancel();
        // The new appointment: the user fills the editor and saves it.
        script.expect(Kind::Dialog).onDialog([&](QDialog* editor) {
            // Any other dialog arriving at this point is rejected, so no deadline is entered and
            // the later comparison of the list fails.
            if (!qobject_cast<Terminkalender2*>(editor))
                return int(QDialog::Rejected);
            editor->findChild<QDateEdit*>(QStringLiteral("datum"))->setDate(QDate(2018, 5, 31));
            editor->findChild<QLineEdit*>(QStringLiteral("text"))->setText(QStringLiteral("Steuerberater anrufen"));
            editor->findChild<QPushButton*>(QStringLiteral("speichern"))->click();
            return editor->result();
        });

        ProgramRun run;
        int runsBefore = 0;
        // -1 means the step never got as far as a book, which 0 bookings would not tell.
        int afterOpen = -1;
        int afterReopen = -1;
        QStringList days;
        bool calendarShown = false;
        QString person;
        QStringList listed;
        run.thenNewCaseOfMode(QStringLiteral("Einnahmen"))
            .then([&] {
                // The case file opened as Datei > Öffnen opens a chosen file.
                runsBefore = afterLoadRuns();
                // The count is taken before opening, so a run logged during the call itself still
                // counts as new.
                run.check(mainWindow()->openCaseFile(file, 0, false) != 0, QStringLiteral("Fall geöffnet"));
            })
            .thenWhen([&] { return afterLoadRuns() > runsBefore; }, QStringLiteral("Lauf nach dem Laden"), [&] {
                run.check(KLT::Project::isModiActive(0x200), QStringLiteral("Einnahmen-Überschuss-Rechnung"));
                KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
                const QList<KontoBuchung> all = book ? book->buchungen() : QList<KontoBuchung>();
                afterOpen = all.size();
                for (const KontoBuchung& b : all)
                    days << b.datum.toString(Qt::ISODate);
                runCommand(3063);
            })
            .then([&] {
                // Datei > Schließen, then the same file again.
                runCommand(3079);
            })
            .then([] {})
            .then([&] {
                // Closed means either no book at all or an empty one. Without this check, bookings
                // left over from the first opening could pass for the reloaded ones.
                run.check(GetKontoGlobal(ProjektIndex::activeIndex()) == nullptr
                              || GetKontoGlobal(ProjektIndex::activeIndex())->buchungen().isEmpty(),
                          QStringLiteral("Fall geschlossen"));
                // The count is renewed because the first opening already raised it: going from 0
                // to 1, the old mark would make the next wait true at once, before the file is
                // loaded again.
                runsBefore = afterLoadRuns();
                run.check(mainWindow()->openCaseFile(file, 0, false) != 0, QStringLiteral("Fall erneut geöffnet"));
            })
            .thenWhen([&] { return afterLoadRuns() > runsBefore; }, QStringLiteral("Lauf nach dem erneuten Laden"), [&] {
                KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex());
                afterReopen = book ? book->buchungen().size() : -1;
                auto* calendar = mainWindow()->findChild<QAction*>(QStringLiteral("menu_3032"));
                run.check(calendar && calendar->isEnabled(), QStringLiteral("Extras > Terminkalender"));
                if (calendar)
                    calendar->trigger();
            })
            .then([] {})
            .then([&] {
                // The calendar stays open while further steps run, so each step looks it up anew
                // and copes with it being absent.
                auto* dialog = mainWindow()->findChild<kxCalendarDialog*>(QStringLiteral("kxCalendarDialog"));
                calendarShown = dialog && dialog->isVisible();
                if (auto* label = dialog ? dialog->findChild<QLabel*>(QStringLiteral("person")) : nullptr)
                    person = label->text();
                run.check(calendarShown, QStringLiteral("Terminkalender offen"));
                // This click brings up the appointment editor, which the script's second
                // expectation fills in and saves.
                if (auto* neu = dialog ? dialog->findChild<QPushButton*>(QStringLiteral("neuerTermin")) : nullptr)
                    neu->click();
            })
            .then([&] {
                auto* dialog = mainWindow()->findChild<kxCalendarDialog*>(QStringLiteral("kxCalendarDialog"));
                if (auto* list = dialog ? dialog->findChild<QListWidget*>(QStringLiteral("termine")) : nullptr)
                    for (int i = 0; i < list->count(); ++i)
                        listed << list->item(i)->text();
                if (dialog) {
                    dialog->adjustSize();
                    dialog->grab().save(shot);
                }
                // replace() changes the string in place, hence the copy: terminkalender.png stays
                // as it is and the window goes to terminkalender-fenster.png.
                mainWindow()->grab().save(QString(shot).replace(QStringLiteral(".png"), QStringLiteral("-fenster.png")));
                runCommand(3063);
            })
            .then([&] { mainWindow()->close(); });
        const int ended = run.run();
        // The noted problems come first, since they name the step that failed; the bare values
        // below would only show its consequences.
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY2(unexpected.isEmpty(), qPrintable(unexpected.join('\n')));
        QVERIFY(script.verify());
        QVERIFY(ended == 0 || ended == StillRunning);

        QCOMPARE(afterOpen, 2);
        // The order counts too: the dates are compared as the book returned them.
        QCOMPARE(days, (QStringList{"2018-01-01", "2018-02-01"}));
        QCOMPARE(afterReopen, 2);
        QVERIFY(calendarShown);
        QCOMPARE(person, QStringLiteral("Termine von Erika Beispiel"));
        QCOMPARE(listed, QStringList{"31.05.2018  Steuerberater anrufen"});

        // The saved file: the two bookings once, the deadline with the case.
        QCOMPARE(bookingsOf(file).size(), 2);
        CaseFile::LoadResult saved = CaseFile::readCase(file);
        QCOMPARE(saved.error, DB_ERROR(0));
        // saved keeps ownership of the case and must live until the appointments are read.
        const kxTerminList termine = kxTermine::read(saved.steuer.get());
        QCOMPARE(termine.size(), 1);
        QCOMPARE(termine.first().datum, QDate(2018, 5, 31));
        QCOMPARE(termine.first().text, QStringLiteral("Steuerberater anrufen"));
        QCOMPARE(termine.first().person, 1);
    }
};

// The moc include below is needed because the Q_OBJECT class is defined in this source file and
// not in a header.
QUON_TEST(TestRegularBookingRoad)
#include "tst_regularbookingroad.moc"
