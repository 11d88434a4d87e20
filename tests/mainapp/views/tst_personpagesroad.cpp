// The persons of a case in the navigation and the page titles, from the
// program's own start-up: a married couple's case written by the case
// writer opens; the form view's title speaks of the husband and the
// spouse's pages are in the navigation; once the marital status is set to
// "ledig" in the form view, the spouse's pages leave the navigation.
#include <platform/casefile/casefile.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/elster/abgabe.h>
#include <platform/expressions/parserfunction.h>
#include <platform/gui/formularapp.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/mainapp/writtencase.h>
#include <tests/support/testmain.h>

#include <QLabel>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Returns what WrittenCase::write hands back, and the caller gives that to the scripted file
// dialog, so it has to name the file that was written.
QString writeCouple(const QString& path)
{
    // Each entry is record, field and value. The taxpayer's values go to Aa0001_ with fields in
    // aa1_, the spouse's to Aa0006_ with fields in aa6_. Marital status 1 with a wedding date is
    // the state the test's first step must find as married, before it sets "ledig".
    return WrittenCase::write(path,
                              {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                               {"Aa_[M]\\Aa0001_", "aa1_Name", QStringLiteral("Muster")},
                               {"Aa_[M]\\Aa0001_", "aa1_Anrede", 1},
                               {"Aa_[M]\\Aa0001_", "aa1_Familienstand", 1},
                               {"Aa_[M]\\Aa0001_", "aa1_VerheiratetSeit", QStringLiteral("12.06.2008")},
                               {"Aa_[M]\\Aa0006_", "aa6_Vorname", QStringLiteral("Eva")},
                               {"Aa_[M]\\Aa0006_", "aa6_Anrede", 2}},
                              0x1); // the return has the employment topic
}

// The couple with the husband's wages (employer's share of pension
// insurance paid) and a joint return handed to the sending service, which
// said it is still pending.
QString writeCoupleWithWagesAndSending(const QString& path)
{
    // Stored for both spouses (BESITZER_BEIDE), yet checksOfTheOpenCase() fetches it with
    // BESITZER_KEINER under the same VorgangSendedienst. A change to either owner or to the kind
    // of submission has to keep that lookup working.
    kltAbgabeDaten sending(kltAbgabeDaten::VorgangSendedienst, BESITZER_BEIDE);
    sending.setZeitpunkt(QDateTime(QDate(2019, 4, 2), QTime(9, 0)));
    sending.setTicket(QStringLiteral("versand-1"));
    // This status is why the first abaIsPending call must answer "1"; the test later moves it to
    // SendedienstUebermittelt and expects "0".
    sending.setSendedienstStatus(kltAbgabeDaten::SendedienstAusstehend);
    FilePropertiesDict properties;
    // The submission travels as a file property and not as a field of a record: its JSON bytes are
    // read as UTF-8 into one string value.
    properties.insert(QStringLiteral("AbgabeAbgabeliste"), DatenTyp(QString::fromUtf8(sending.toJson())));
    // Amounts are in cents: 4235000 is 42,350.00 and 393855 is 3,938.55, which is 9.3 % of the
    // wage. The wage is high enough for the isHBausgen check, since 16 % of it is 6,776.00 and so
    // more than 1,200.00.
    return WrittenCase::write(path,
                              {{"Aa_[M]\\Aa0001_", "aa1_Vorname", QStringLiteral("Max")},
                               {"Aa_[M]\\Aa0001_", "aa1_Familienstand", 1},
                               {"Aa_[M]\\Aa0001_", "aa1_VerheiratetSeit", QStringLiteral("12.06.2008")},
                               {"Aa_[M]\\Aa0006_", "aa6_Vorname", QStringLiteral("Eva")},
                               {"Ad_[M]\\Sts0000_\\Sts0003_", "Bruttoarbeitslohn", EuroType::fromCents(4235000)},
                               {"Ad_[M]\\Sts0000_\\Sts0003_", "RentenversicherungAG", EuroType::fromCents(393855)}},
                              Steuer::KeinThemenfilter, properties);
}

// Finds the label by its object name. A missing form or label gives a placeholder that equals no
// expected title, so the later comparison fails with a readable text instead of a null access.
QString formTitle(FormularApp* app)
{
    auto* label = app ? app->findChild<QLabel*>(QStringLiteral("formTitle")) : nullptr;
    return label ? label->text() : QStringLiteral("<kein Titel>");
}


} // namespace

// The steps only collect values and run.check() results; the Qt Test macros stand after run.run().
// Such a macro leaves just the function it stands in, so inside a step's lambda a failure would
// not end the test function.
class TestPersonPagesRoad : public QObject
{
    Q_OBJECT
private slots:
    void init() { QuonTest::skipWithoutSourceTree(); }

    void marriedCoupleThenSingle()
    {
        // Declared before the script and the run, so it is destroyed after them and its directory
        // outlives the program that works in it.
        QuonFixture fixture;
        const QString file = writeCouple(fixture.dir.filePath(QStringLiteral("Max Muster 2018.quon")));
        // The steps fill these by reference, and they are compared once the run is over, so they
        // must live outside the lambdas.
        QString titleMarried, titleSingle;
        QStringList entriesMarried, entriesSingle;
        // The answers have to be in place before the program runs, since the command below leads
        // to a file dialog that no user is there to answer.
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        ProgramRun run;
        run.thenCommand(3061)
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                // A failed check does not leave the step. Code after it that needs the checked
                // thing has to guard itself, as the null tests below do.
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("Fall geöffnet"));
                PersonenList* pn = PN(ProjektIndex::activeIndex(), 0);
                run.check(pn && pn->DarfDatenDesEhegattenEintragen(), QStringLiteral("Ehegatte eintragbar"));
                FormularApp* app = openForm(w, 2001);
                // Title and navigation entries are read before the marital status is changed
                // further down in this same step; read later, they would no longer show the
                // married state.
                titleMarried = formTitle(app);
                entriesMarried = shownNaviEntries(w);
                w->window()->resize(1000, 640);
                // Saving the picture is itself a check here: save() returns false if the grabbed
                // window is empty or the file can't be written.
                run.check(w->window()->grab().save(fixture.dir.filePath(QStringLiteral("verheiratet.png"))),
                          QStringLiteral("Bild verheiratet"));
                // An optional prefix for pictures to keep: with the value /tmp/p this step writes
                // /tmp/p-verheiratet.png and the next one /tmp/p-ledig.png. Unset, nothing more is
                // written.
                const QString shot = qEnvironmentVariable("QUON_PERSON_SCREENSHOT");
                if (!shot.isEmpty())
                    w->window()->grab().save(shot + QStringLiteral("-verheiratet.png"));
                kxFormView* view = app ? app->getFormView() : nullptr;
                int row = -1;
                // Stops at the first row with the field. Without a view the loop does not run at
                // all, row stays -1, and the check below reports the missing field.
                for (int r = 0; view && r < view->rowCount() && row < 0; ++r)
                    if (view->fieldAt(r) == QLatin1String("aa1_Familienstand"))
                        row = r;
                run.check(row >= 0, QStringLiteral("Feld Familienstand"));
                // A row of 0 or more also proves that view is not null, since only the loop over
                // the view sets it.
                if (row >= 0)
                    run.check(view->setFieldText(row, QStringLiteral("ledig")),
                              QStringLiteral("ledig eingegeben: ") + view->message());
            })
            .then([&] {
                // Reads the same form and the same navigation in the same order as the step
                // before, so that the two results differ only by the marital status.
                kxQvkMainWindow* w = mainWindow();
                titleSingle = formTitle(openForm(w, 2001));
                entriesSingle = shownNaviEntries(w);
                const QString shot = qEnvironmentVariable("QUON_PERSON_SCREENSHOT");
                if (!shot.isEmpty())
                    w->window()->grab().save(shot + QStringLiteral("-ledig.png"));
            });
        // The queued steps do their work inside run(). Its result, the collected problems and the
        // script are checked before the values, because a step that broke off would otherwise show
        // up only as an empty title.
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        QCOMPARE(titleMarried, QStringLiteral("Persönliche Daten - Ehemann"));
        QVERIFY2(entriesMarried.contains(QStringLiteral("Ehegatte / Lebenspartner")), qPrintable(entriesMarried.join('|')));
        QVERIFY2(entriesMarried.contains(QStringLiteral("Arbeitnehmer (Ehegatte)")), qPrintable(entriesMarried.join('|')));

        // The same form number as before, now without the word for husband: the title has to
        // follow the marital status.
        QCOMPARE(titleSingle, QStringLiteral("Persönliche Daten - Steuerpflichtiger"));
        // contains() on a string list compares whole entries, so "Arbeitnehmer (Ehegatte)" and
        // "Arbeitnehmer" are told apart here and below.
        QVERIFY2(!entriesSingle.contains(QStringLiteral("Ehegatte / Lebenspartner")), qPrintable(entriesSingle.join('|')));
        QVERIFY2(!entriesSingle.contains(QStringLiteral("Arbeitnehmer (Ehegatte)")), qPrintable(entriesSingle.join('|')));
        // The two entries that must remain also keep the checks above from passing on an empty
        // list.
        QVERIFY2(entriesSingle.contains(QStringLiteral("Arbeitnehmer")), qPrintable(entriesSingle.join('|')));
        QVERIFY2(entriesSingle.contains(QStringLiteral("Steuerpflichtige Person")), qPrintable(entriesSingle.join('|')));
    }

    // The checks among the form texts' functions, through the function the
    // program registers at start-up, on the case as the file brought it.
    void checksOfTheOpenCase()
    {
        QuonFixture fixture;
        const QString file =
            writeCoupleWithWagesAndSending(fixture.dir.filePath(QStringLiteral("Max Muster Lohn 2018.quon")));
        // Keyed by function name; the second abaIsPending answer gets a key of its own so that it
        // does not replace the first. A name never inserted reads as an empty string and fails its
        // comparison.
        QMap<QString, QString> answers;
        Interaction::ScriptGuard script;
        script.expect(Kind::FileOpen).answerValue(file);
        ProgramRun run;
        run.thenCommand(3061)
            .then([&] {
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("Fall geöffnet"));
                kxParserfunction* assi =
                    kxParserfunctionFactory::getParserfunctionFactory()->getFunction(QStringLiteral("AssiUserFunc"), 3);
                run.check(assi != nullptr, QStringLiteral("AssiUserFunc registriert"));
                // Needed because the check above only notes the failure; without the return a null
                // pointer would be called below.
                if (!assi)
                    return;
                const QList<QPair<QString, QString>> calls{{"abaIsPending", "2"},
                                                           {"isHBausgen", ""},
                                                           {"istEST1Vmoeglich", ""},
                                                           {"isGlobalMitwirkenderActiveValid", ""}};
                // Result and type are made anew for each call, so a function that sets nothing
                // cannot seem to repeat the answer of the one before.
                for (const auto& c : calls) {
                    QString result;
                    int type = 0;
                    assi->parse(c.first, c.second, result, type, nullptr);
                    answers.insert(c.first, result);
                }
                // The service answers later that the return went on: the case keeps it.
                kltAbgabeDaten sending =
                    AbgabeContainer().getLastAbgabe(kltAbgabeDaten::VorgangSendedienst, BESITZER_KEINER);
                sending.setSendedienstStatus(kltAbgabeDaten::SendedienstUebermittelt);
                // The new status goes back to the case through update(). The abaIsPending call
                // after it has to see it without the case being opened again.
                run.check(AbgabeContainer().update(sending), QStringLiteral("Stand vermerkt"));
                QString result;
                int type = 0;
                assi->parse(QStringLiteral("abaIsPending"), QStringLiteral("2"), result, type, nullptr);
                answers.insert(QStringLiteral("abaIsPending danach"), result);
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(answers.value(QStringLiteral("abaIsPending")), QStringLiteral("1"));
        QCOMPARE(answers.value(QStringLiteral("abaIsPending danach")), QStringLiteral("0"));
        // 1,200 € less 16 % of 42,350 €: nothing left.
        QCOMPARE(answers.value(QStringLiteral("isHBausgen")), QStringLiteral("1"));
        QCOMPARE(answers.value(QStringLiteral("istEST1Vmoeglich")), QStringLiteral("1"));
        QCOMPARE(answers.value(QStringLiteral("isGlobalMitwirkenderActiveValid")), QStringLiteral("1"));
    }
};

QUON_TEST(TestPersonPagesRoad)
#include "tst_personpagesroad.moc"
