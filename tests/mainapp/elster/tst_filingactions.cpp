// The checks in front of a submission and the filing wizards of the main
// window: the sending service's start by person text and missing
// identification numbers, the reasons it cannot be used, a second filing
// after an assessment on the last day of the objection period and the day
// after (the clock through its seam), the wizard kinds the framework asks
// for, and the small filing slots reached by name.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/datehelper.h>
#include <platform/core/eurotype.h>
#include <platform/core/optionsglobal.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elsterbds.h>
#include <platform/elstergui/abawizard.h>
#include <platform/elstergui/elstereinstellungen.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/gui/abgabechoicedialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxevent.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/system/testflags.h>
#include <platform/widgets/overviewbutton.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <tests/mainapp/postedcommands.h>
#include <tests/mainapp/servicepages.h>
#include <tests/mainapp/window/windowfixture.h>
#include <tests/support/testmain.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>

namespace {

using namespace KltServices::Interaction;

// Data paths of the taxpayer's and the spouse's form. The field names carry the form's own prefix,
// aa1_ or aa6_, so path and field have to be chosen together.
const QString kStpfl = QStringLiteral("Aa_[M]\\Aa0001_");
const QString kGatte = QStringLiteral("Aa_[M]\\Aa0006_");

// The window as the program's main widget with its factory. Dialog paths
// that name no node of the (absent) navigation tree are read from the log.
struct FilingWindow : WindowFixture {
    // Filled by the event filter on the window: one pair for each command, with the id first and
    // its parameter second.
    PostedCommands commands;
    // Main widget, factory, file options and clock are shared by the whole process, so whatever is
    // set here or by a test is taken back in the destructor. The name Erika is set because the
    // questions' texts and buttons address the taxpayer by it.
    FilingWindow()
    {
        kxOptionsGlobal::clearFileProperties(); // the case's own options start empty
        kxCommonApplication::setMainWidget(window.get());
        kxMainWidgetFactory::install(window.get());
        window->installEventFilter(&commands);
        set(kStpfl, "aa1_Vorname", DatenTyp(QStringLiteral("Erika")));
    }
    // Runs before the base class lets go of the window, so the factory and the main widget are
    // cleared while the window still exists. Resetting the clock here lets a test call setToday()
    // without tidying up, even when it ends early on a failed check.
    ~FilingWindow()
    {
        kxOptionsGlobal::clearFileProperties();
        DateHelper::resetClock();
        kxMainWidgetFactory::uninstall();
        kxCommonApplication::setMainWidget(nullptr);
    }
    // Writes straight into the case, past the forms and their checks. Tests call it before the
    // slot they examine, as the slot decides by what the case holds at that moment.
    void set(const QString& path, const char* field, const DatenTyp& value)
    {
        steuer()->getVar(QString::fromLatin1(field), path, true)->setValue(value);
    }
    // Takes the path between the first pair of quotation marks: a log line ending in "NB[B]" gives
    // NB[B]. Order and repeats are kept, so comparing with a list of one path also shows that a
    // dialog was not opened twice.
    QStringList opened() const
    {
        QStringList paths;
        for (const QString& t : KltPlatformApi::LogCapture::texts())
            if (t.startsWith(QLatin1String("openDialogByDlgPath: unbekannter Dialogpfad \"")))
                paths << t.section(QLatin1Char('"'), 1, 1);
        return paths;
    }
    // Delivers the window's waiting events first, since the filter notes a command only when it
    // arrives; without that a command just posted would be missed. The list grows over the life of
    // the window and is not emptied by the call.
    QList<int> postedIds()
    {
        QCoreApplication::sendPostedEvents(window.get());
        QList<int> ids;
        for (const auto& p : commands.posted)
            ids << p.first;
        return ids;
    }
    // A submission of the person and the person's assessment of the date.
    void filedAndAssessed(BesitzerType person, const QDate& bescheiddatum)
    {
        // The submission lies 30 days before the assessment, so an assessment of 2 May 2019
        // belongs to a return sent on 2 April 2019 at 10:00. Both carry the ticket T-1 and the
        // year 2018.
        kltAbgabeDaten record(kltAbgabeDaten::VorgangElster, person);
        record.setZeitpunkt(QDateTime(bescheiddatum.addDays(-30), QTime(10, 0)));
        record.setJahr(2018);
        record.setTicket(QStringLiteral("T-1"));
        // A failed QVERIFY returns from this helper only. The test is counted as failed, but its
        // remaining lines still run.
        QVERIFY(AbgabeContainer().update(record));
        ElsterAPI::SteuerbescheidData data;
        data.steuernummer = QStringLiteral("5133081508159");
        data.jahr = 2018;
        data.bescheiddatum = bescheiddatum;
        data.ticket = QStringLiteral("T-1");
        // The second argument picks the person's list: 0 for the taxpayer, 1 for the spouse.
        ElsterBDSListe_ liste(ProjektIndex::activeIndex(), person == BESITZER_EHEGATTE ? 1 : 0, true);
        QVERIFY(liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(data))));
    }
};

// The wizard a filing road ran: its class and person ("none" without one).
QString describe(QWidget* widget)
{
    // A null pointer passes through the cast as null, so a road that made no wizard gives "none"
    // as well. The class name comes from the meta object and is that of the actual class,
    // namespace included. The number is the person: 1 taxpayer, 2 spouse, 3 both, or -1 when the
    // wizard's data is of another type. An example is "KLT::ABAWizard 3".
    auto* wizard = qobject_cast<KLT::Wizard*>(widget);
    if (!wizard)
        return QStringLiteral("none");
    auto* data = dynamic_cast<KLT::ElsterWizardData*>(wizard->DataPointer());
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(wizard->metaObject()->className()))
        .arg(data ? int(data->getBesitzer()) : -1);
}

// Expects the frame of a filing wizard, notes its wizard and closes it.
void expectWizard(ScriptGuard& script, QString* seen)
{
    // The wizard is looked up inside the frame while the frame is open, because afterwards it may
    // be gone. The string behind seen is written only then, so it has to outlive the script.
    // Rejected closes the frame without sending anything.
    script.expect(Kind::Dialog).onDialog([seen](QDialog* frame) {
        *seen = describe(frame->findChild<KLT::Wizard*>());
        return int(QDialog::Rejected);
    });
}

} // namespace

// Most slots come in pairs: the one ending in _data fills a table, the other runs once for each
// row. Every run builds its own FilingWindow, so no row sees the case, options or commands of
// another. Answers are scripted before the call that raises the dialogs, and script.verify()
// afterwards tells whether the expected ones came.
class TestFilingActions : public QObject
{
    Q_OBJECT
private slots:
    // The person comes from the text's end; the service dialog opens at once
    // when the numbers it needs are there, else the choice says which are
    // missing and offers only the buttons that can help.
    void startABAByPersonAndNumbers_data()
    {
        // The column wizard decides how a row is read. When it is filled, the service wizard has
        // to open at once and buttons and pieces stay empty; when it is empty, the choice has to
        // come and both lists describe it.
        QTest::addColumn<QString>("personText");
        QTest::addColumn<bool>("stpflId");
        QTest::addColumn<bool>("gatteEdited");
        QTest::addColumn<bool>("gatteId");
        QTest::addColumn<QString>("wizard");   // the service wizard opened at once
        QTest::addColumn<QStringList>("buttons");
        QTest::addColumn<QStringList>("pieces"); // of the choice's text
        // Erika is set by FilingWindow, Max by the test itself when gatteEdited is true; the texts
        // here have to use the same names.
        const QString eins = QStringLiteral("Identifikationsnummer in den persönlichen Daten von Erika nachgetragen");
        const QString zwei = QStringLiteral("Identifikationsnummer in den persönlichen Daten von Max nachgetragen");
        const QString elster = QStringLiteral("Die Steuererklärung per ELSTER versenden");
        const QString druck = QStringLiteral("Die Formulare drucken");
        // The spouse's number is missing here, but only the taxpayer is asked about, so it does
        // not matter.
        QTest::newRow("person0, its number there") << "kx.person0" << true << true << false
                                                   << "KLT::ABAWizard 1" << QStringList() << QStringList();
        // The mirrored case: the taxpayer's number is missing and does not matter. The capitals
        // show that the person is recognised in either spelling.
        QTest::newRow("PERSON1 in capitals, its number there") << "kx.PERSON1" << false << true << true
                                                               << "KLT::ABAWizard 2" << QStringList() << QStringList();
        // A text that names no person means both, which the wizard shows as person 3.
        QTest::newRow("empty text, both there") << "" << true << true << true << "KLT::ABAWizard 3" << QStringList()
                                                << QStringList();
        // A missing number of the spouse counts only once the spouse's form has been edited. Here
        // it has not, so the service opens for both although one number is absent.
        QTest::newRow("spouse's form not edited: not missing") << "" << true << false << false << "KLT::ABAWizard 3"
                                                               << QStringList() << QStringList();
        // Only the taxpayer's data button is offered, although the spouse has no number either: a
        // button for someone not being filed for would not help.
        QTest::newRow("person0, taxpayer's missing")
            << "kx.person0" << false << true << false << QString() << QStringList{eins, elster, druck}
            << QStringList{QStringLiteral("<br/>Für Erika ist aber keine Identifikationsnummer erfasst."),
                           QStringLiteral("Wenn Erika keine Identifikationsnummer hat, wählen Sie bitte")};
        QTest::newRow("PERSON1, spouse's missing")
            << "kx.PERSON1" << true << true << false << QString() << QStringList{zwei, elster, druck}
            << QStringList{QStringLiteral("ist aber keine Identifikationsnummer erfasst."),
                           QStringLiteral("Wenn Max keine Identifikationsnummer hat, wählen Sie bitte")};
        // Both are filed for, but only the number that is really missing gets a button and is
        // named in the text.
        QTest::newRow("both, spouse's missing")
            << "" << true << true << false << QString() << QStringList{zwei, elster, druck}
            << QStringList{QStringLiteral("Wenn Max keine Identifikationsnummer hat, ")};
        QTest::newRow("both, taxpayer's missing")
            << "" << false << true << true << QString() << QStringList{eins, elster, druck}
            << QStringList{QStringLiteral("Für Erika ist aber keine Identifikationsnummer erfasst."),
                           QStringLiteral("Wenn Erika keine Identifikationsnummer hat, ")};
        // With two numbers missing the text changes to the plural, and one button for each person
        // stands before the two other ways.
        QTest::newRow("both missing")
            << "" << false << true << false << QString() << QStringList{eins, zwei, elster, druck}
            << QStringList{QStringLiteral("Für Erika und Max sind aber keine Identifikationsnummern erfasst."),
                           QStringLiteral("Wenn Erika oder Max keine Identifikationsnummern haben, ")};
    }
    void startABAByPersonAndNumbers()
    {
        QFETCH(QString, personText);
        QFETCH(bool, stpflId);
        QFETCH(bool, gatteEdited);
        QFETCH(bool, gatteId);
        QFETCH(QString, wizard);
        QFETCH(QStringList, buttons);
        QFETCH(QStringList, pieces);
        FilingWindow w;
        // Only what the row marks as present is written. Everything else stays as the fresh case
        // has it, which is how a missing number and an unedited form come about.
        if (stpflId)
            w.set(kStpfl, "aa1_IdentifikationsnummerString", DatenTyp(QStringLiteral("12345678903")));
        if (gatteEdited)
            w.set(kGatte, "aa6_Vorname", DatenTyp(QStringLiteral("Max")));
        if (gatteId)
            w.set(kGatte, "aa6_IdentifikationsnummerString", DatenTyp(QStringLiteral("98765432106")));
        // Exactly one dialog is expected, either the wizard's frame or the choice. The choice is
        // cancelled so that the checks further down can show that nothing follows from it.
        ScriptGuard script;
        QString seen;
        if (!wizard.isEmpty())
            expectWizard(script, &seen);
        else
            script.expect(Kind::Selection).title(QStringLiteral("Pelmora nicht möglich")).cancel();
        w.window->startABA(personText);
        QVERIFY(script.verify());
        // The rest reads the text and buttons of the choice, which did not come in these rows.
        if (!wizard.isEmpty()) {
            QCOMPARE(seen, wizard);
            return;
        }
        const Question asked = script.asked().first();
        // Comparing the whole list also fails on a button too many or in another order, such as
        // the spouse's data offered when only the taxpayer is concerned.
        QCOMPARE(asked.buttons, buttons);
        QVERIFY2(asked.text.startsWith(QStringLiteral("Der Pelmora ist nur möglich, wenn in den persönlichen Daten die "
                                                      "Identifikationsnummer eingetragen ist.<br/>Für ")),
                 qPrintable(asked.text));
        for (const QString& piece : pieces)
            QVERIFY2(asked.text.contains(piece), qPrintable(asked.text));
        QVERIFY(asked.text.endsWith(QStringLiteral("Was möchten Sie tun?")));
        // No choice opens nothing.
        QVERIFY(w.opened().isEmpty());
        // Reading the ids also delivers a command still waiting, so a print dialog posted by
        // mistake would show up here.
        QVERIFY(w.postedIds().isEmpty());
    }

    // Each button of the choice opens its road.
    void startABAChoicesOpenTheirRoads_data()
    {
        // The column opened holds one of three things, told apart by the test: a text starting
        // with KLT:: is a wizard, 3065 is a posted command, and anything else is a dialog path.
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("opened"); // a dialog path, a wizard or a posted command
        // The path that is opened is written differently from the data path of the same form:
        // AA[M]\AA0001 here, Aa_[M]\Aa0001_ in kStpfl.
        QTest::newRow("taxpayer's data")
            << "Identifikationsnummer in den persönlichen Daten von Erika nachgetragen" << "AA[M]\\AA0001";
        QTest::newRow("spouse's data")
            << "Identifikationsnummer in den persönlichen Daten von Max nachgetragen" << "AA[M]\\AA0006";
        QTest::newRow("ELSTER for both") << "Die Steuererklärung per ELSTER versenden" << "KLT::ElsterabgabeWizard 3";
        QTest::newRow("print") << "Die Formulare drucken" << "3065";
    }
    void startABAChoicesOpenTheirRoads()
    {
        QFETCH(QString, button);
        QFETCH(QString, opened);
        FilingWindow w;
        // No identification number is set for either person and the spouse's form is edited, so
        // all four buttons are offered and each row finds the one it presses.
        w.set(kGatte, "aa6_Vorname", DatenTyp(QStringLiteral("Max")));
        ScriptGuard script;
        QString seen;
        // The choice comes first and the wizard's frame after it, so the expectations are added in
        // that order.
        script.expect(Kind::Selection).title(QStringLiteral("Pelmora nicht möglich")).answer(button);
        if (opened.startsWith(QLatin1String("KLT::")))
            expectWizard(script, &seen);
        // Empty, so the return is for both, which is why the ELSTER row expects person 3.
        QString both;
        w.window->startABA(both);
        QVERIFY(script.verify());
        if (opened.startsWith(QLatin1String("KLT::")))
            QCOMPARE(seen, opened);
        else if (opened == QLatin1String("3065"))
            QCOMPARE(w.postedIds(), QList<int>{3065});
        else
            QCOMPARE(w.opened(), QStringList{opened});
    }

    // When the service cannot carry the return, its reason is shown by flag
    // and the one button opens the ELSTER road of the person.
    void serviceNotPossibleOffersElster_data()
    {
        // The column piece is a part of the text that only the row's own reason brings; what all
        // reasons have in common is checked in the test itself.
        QTest::addColumn<QString>("personText");
        QTest::addColumn<QString>("reason");   // "berater" or "photovoltaik"
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("wizard");
        const QString berater = QStringLiteral("hat ein Angehöriger eines steuerberatenden Berufes mitgewirkt. Der "
                                               "Pelmora steht deshalb nicht zur Verfügung.</p>");
        const QString pv = QStringLiteral("Angaben zu einer Photovoltaik-Anlage oder einem Blockheizkraftwerk enthalten.");
        QTest::newRow("advisor, both") << "" << "berater" << berater << "KLT::ElsterabgabeWizard 3";
        // The prefix differs from the "kx." used further up; only the ending person0 or person1
        // decides.
        QTest::newRow("advisor, taxpayer") << "a.person0" << "berater" << berater << "KLT::ElsterabgabeWizard 1";
        QTest::newRow("advisor, spouse") << "a.person1" << "berater" << berater << "KLT::ElsterabgabeWizard 2";
        QTest::newRow("photovoltaics, taxpayer") << "a.person0" << "photovoltaik" << pv << "KLT::ElsterabgabeWizard 1";
    }
    void serviceNotPossibleOffersElster()
    {
        QFETCH(QString, personText);
        QFETCH(QString, reason);
        QFETCH(QString, piece);
        QFETCH(QString, wizard);
        FilingWindow w;
        // With the number present the question about missing numbers has no cause to come, so the
        // one seen must stem from the reason set below.
        w.set(kStpfl, "aa1_IdentifikationsnummerString", DatenTyp(QStringLiteral("12345678903")));
        // The advisor's part is a field of the taxpayer's form, the photovoltaic plant an entry at
        // the sample generator's own path. Each row sets only one of them, so the text shown can
        // be traced to it.
        if (reason == QLatin1String("berater"))
            w.set(kStpfl, "aa1_MitwirkungBerater", DatenTyp(1));
        else
            w.set(SampleCaseGenerator::PathEnergieStpfl, "Anlagenart", DatenTyp(QStringLiteral("Photovoltaik")));
        ScriptGuard script;
        QString seen;
        // The title is the service's bare name, without the "nicht möglich" of the question about
        // missing numbers. Its answer leads on to the wizard's frame, hence the second
        // expectation.
        script.expect(Kind::Selection).title(QStringLiteral("Pelmora")).answer(QStringLiteral("Steuererklärung per ELSTER versenden"));
        expectWizard(script, &seen);
        w.window->startABA(personText);
        QVERIFY(script.verify());
        const Question asked = script.asked().first();
        QVERIFY2(asked.text.contains(piece), qPrintable(asked.text));
        QVERIFY(asked.text.contains(QStringLiteral("<p>Bitte verwenden Sie Ihr persönliches ELSTER-Zertifikat.</p>")));
        QVERIFY(asked.text.endsWith(QStringLiteral("So beantragen Sie es.</a>")));
        // The person has to survive the detour: "a.person1" ends in the ELSTER wizard for person
        // 2, not in the one for both.
        QCOMPARE(seen, wizard);
    }

    // Filing again after an assessment: on the deadline's last day the
    // objection is offered, the day after the sample letters; the deadline
    // is that of the person's state (Corpus Christi 2019 in North
    // Rhine-Westphalia, not in Berlin).
    void secondFilingAfterAssessment_data()
    {
        // Each row gives the date of the assessment, the person's state, the day on which the
        // return is filed again, and the button offered first. The rows sit right at the edge of
        // the period, where an error of one day would change the offer.
        QTest::addColumn<QDate>("bescheid");
        QTest::addColumn<int>("land");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("offered");
        const QString einspruch = QStringLiteral("Steuerbescheid prüfen und einen Einspruch einlegen");
        const QString muster = QStringLiteral("Musterschreiben anzeigen");
        // Posted Thursday 2 May 2019: given on Monday 6 May (the 5th is a
        // Sunday), the period ends on 6 June.
        QTest::newRow("last day") << QDate(2019, 5, 2) << 3 << QDate(2019, 6, 6) << einspruch;
        // One day later than the row above with everything else alike, so only the end of the
        // period can make the difference.
        QTest::newRow("next day") << QDate(2019, 5, 2) << 3 << QDate(2019, 6, 7) << muster;
        QTest::newRow("before") << QDate(2019, 5, 2) << 3 << QDate(2019, 5, 10) << einspruch;
        // Posted Friday 17 May: the period would end on Thursday 20 June.
        QTest::newRow("holiday in NW moves it") << QDate(2019, 5, 17) << 10 << QDate(2019, 6, 21) << einspruch;
        // The same dates as in the row above. The assessment of 17 May counts as given on 20 May,
        // and the period ends on 20 June. In North Rhine-Westphalia that is a holiday, so 21 June
        // is still in time; in Berlin it is a working day, and 21 June is too late.
        QTest::newRow("no holiday in Berlin") << QDate(2019, 5, 17) << 3 << QDate(2019, 6, 21) << muster;
    }
    void secondFilingAfterAssessment()
    {
        QFETCH(QDate, bescheid);
        QFETCH(int, land);
        QFETCH(QDate, today);
        QFETCH(QString, offered);
        FilingWindow w;
        // The state is set before the wizard is asked for, because the holidays that can move the
        // deadline depend on it.
        w.set(kStpfl, "aa1_Bundesland", DatenTyp(land));
        w.filedAndAssessed(BESITZER_STPFL, bescheid);
        // Replaces today's date for the whole process until the destructor of FilingWindow resets
        // it, so the result does not depend on the day the test runs.
        DateHelper::setToday(today);
        ScriptGuard script;
        script.expect(Kind::Selection).title(QStringLiteral("Steuererklärung erneut abgeben?")).cancel();
        QString name = QStringLiteral("ElsterAbgabe");
        // No choice: no wizard.
        QCOMPARE(describe(w.window->createWizzard(1, name, BESITZER_STPFL)), QStringLiteral("none"));
        QVERIFY(script.verify());
        const Question asked = script.asked().first();
        // The first button changes with the deadline, the second is there in each row: sending
        // again stays possible before and after the period's end.
        QCOMPARE(asked.buttons, (QStringList{offered, QStringLiteral("Steuererklärung dennoch versenden")}));
        // The explanation has to match the button: a request for amendment once the period is
        // over, an objection or letter while it runs.
        QVERIFY(asked.text.contains(offered == QLatin1String("Musterschreiben anzeigen")
                                        ? QStringLiteral("empfehlen wir einen Änderungsantrag beim Finanzamt zu stellen")
                                        : QStringLiteral("als Brief, E-Mail oder als Einspruch zu tun")));
    }

    // The answers: send anyway gives the wizard; the objection opens the
    // assessment check's entry; the letters open the sample-letter browser.
    void secondFilingAnswers_data()
    {
        // The column wizard holds what describe() gives for the returned widget, and opened the
        // dialog path, empty when none is opened.
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("wizard");
        QTest::addColumn<QString>("opened");
        QTest::newRow("send anyway") << QDate(2019, 5, 10) << "Steuererklärung dennoch versenden"
                                     << "KLT::ElsterabgabeWizard 2" << "";
        QTest::newRow("objection") << QDate(2019, 5, 10) << "Steuerbescheid prüfen und einen Einspruch einlegen"
                                   << "none" << "NB[B]";
        // In January 2020 the period for the assessment of 2 May 2019 is long over, so the letters
        // take the place of the objection among the buttons.
        QTest::newRow("letters") << QDate(2020, 1, 10) << "Musterschreiben anzeigen" << "none" << "";
    }
    void secondFilingAnswers()
    {
        QFETCH(QDate, today);
        QFETCH(QString, button);
        QFETCH(QString, wizard);
        QFETCH(QString, opened);
        FilingWindow w;
        w.set(kGatte, "aa6_Vorname", DatenTyp(QStringLiteral("Max")));
        // Submission and assessment are the spouse's, and the wizard below is asked for the same
        // person; otherwise the question would not come.
        w.filedAndAssessed(BESITZER_EHEGATTE, QDate(2019, 5, 2));
        DateHelper::setToday(today);
        ScriptGuard script;
        script.expect(Kind::Selection).title(QStringLiteral("Steuererklärung erneut abgeben?")).answer(button);
        QString browser;
        if (button == QLatin1String("Musterschreiben anzeigen"))
            script.expect(Kind::Dialog).onDialog([&browser](QDialog* d) {
                // Only the class name is noted, as the dialog does not outlast its closing for
                // certain. The browser is expected in the letters row alone; in the others a
                // further dialog is not scripted.
                browser = QString::fromLatin1(d->metaObject()->className());
                return int(QDialog::Rejected);
            });
        QString name = QStringLiteral("ElsterAbgabe");
        // createWizzard hands the widget over without a parent, so the unique_ptr deletes it. For
        // the objection and the letters it holds null, which describe() turns into "none".
        std::unique_ptr<QWidget> made(w.window->createWizzard(1, name, BESITZER_EHEGATTE));
        QVERIFY(script.verify());
        QCOMPARE(describe(made.get()), wizard);
        // For the letters the list must be empty too: their browser is a dialog of its own and not
        // reached by a dialog path.
        QCOMPARE(w.opened(), opened.isEmpty() ? QStringList() : QStringList{opened});
        if (button == QLatin1String("Musterschreiben anzeigen"))
            QCOMPARE(browser, QStringLiteral("KLT::PatternLetterDialog"));
    }

    // Without a submission, or with a submission of the other person, the
    // question does not come.
    void noQuestionWithoutTheOwnAssessment()
    {
        FilingWindow w;
        w.filedAndAssessed(BESITZER_EHEGATTE, QDate(2019, 5, 2));
        // The day lies well within the period, so the question would come if the spouse's
        // assessment were taken for the taxpayer's.
        DateHelper::setToday(QDate(2019, 5, 10));
        QString name = QStringLiteral("ElsterAbgabe");
        // No answer is scripted, as the wizard has to come straight away.
        std::unique_ptr<QWidget> made(w.window->createWizzard(1, name, BESITZER_STPFL));
        QCOMPARE(describe(made.get()), QStringLiteral("KLT::ElsterabgabeWizard 1"));
    }

    // The wizard kinds the framework asks for; any other is an internal
    // failure without a wizard.
    void wizardKinds_data()
    {
        // The person changes between the rows so that the number at the end of the expected text
        // shows it was handed on and not fixed by the kind.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("person");
        QTest::addColumn<QString>("wizard");
        QTest::addColumn<bool>("asserted");
        QTest::newRow("1 ELSTER") << 1 << 2 << "KLT::ElsterabgabeWizard 2" << false;
        QTest::newRow("3 batch") << 3 << 1 << "KLT::ElsterstapelWizard 1" << false;
        QTest::newRow("4 service") << 4 << 3 << "KLT::ABAWizard 3" << false;
        // A gap between known kinds: 2 must be refused just like 5, which lies beyond the last of
        // them.
        QTest::newRow("2 is none") << 2 << 1 << "none" << true;
        QTest::newRow("5 is none") << 5 << 1 << "none" << true;
    }
    void wizardKinds()
    {
        QFETCH(int, kind);
        QFETCH(int, person);
        QFETCH(QString, wizard);
        QFETCH(bool, asserted);
        FilingWindow w;
        QString name = QStringLiteral("Abgabe");
        // For an unknown kind this is null, so the parent is looked at only if a wizard was made.
        std::unique_ptr<QWidget> made(w.window->createWizzard(kind, name, BesitzerType(person)));
        QCOMPARE(describe(made.get()), wizard);
        // Without a parent nobody else deletes the wizard, which is what the unique_ptr here
        // relies on. A parent would have to be considered by each caller.
        if (made)
            QVERIFY(!made->parent());
        bool logged = false;
        // All recorded failures are searched for this exact text, so another one in the log does
        // not count. For the known kinds the text must be absent.
        for (const auto& a : KltPlatformApi::LogCapture::asserts())
            logged = logged || a.text == QLatin1String("kxQvkMainWindow::createWizzard unbekannter wizzard");
        QCOMPARE(logged, asserted);
    }

    // The batch wizard's success leads to the batch's message, queued; its
    // button opens the batch.
    void batchSuccessOffersTheBatch()
    {
        FilingWindow w;
        QString name = QStringLiteral("Stapel");
        // Kind 3 is the batch wizard. It is kept alive to the end of the test, as its signal is
        // raised by hand below.
        std::unique_ptr<QWidget> made(w.window->createWizzard(3, name, BESITZER_STPFL));
        auto* wizard = qobject_cast<KLT::ElsterstapelWizard*>(made.get());
        QVERIFY(wizard);
        ScriptGuard script;
        script.expect(Kind::Selection).title(QStringLiteral("Daten erfolgreich abgelegt")).answer(QStringLiteral("ELSTER-Stapel öffnen"));
        // Stands in for a finished batch filing, so nothing has to be filed to reach the message.
        emit wizard->wizardClosingSuccessfully();
        // The message must not appear inside the emit, while the wizard is still at work closing.
        // Counting the questions before any event is delivered proves that.
        QCOMPARE(script.asked().size(), 0); // queued
        // Queued slot calls travel as MetaCall events. The window's are delivered first, then
        // those of all other receivers, since a null receiver means every object. Events of other
        // types are left waiting.
        QCoreApplication::sendPostedEvents(w.window.get(), QEvent::MetaCall);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        QVERIFY(script.verify());
        // The batch is opened by a posted command, which postedIds() delivers and reads.
        QCOMPARE(w.postedIds(), QList<int>{1418});
    }

    // Kind 0: nothing sent and no assessment leads to the hint and the
    // check's entry page; a sent return without assessment is fetched first
    // (here nothing new arrives: the entry page opens, nothing changed);
    // developers reach the check itself.
    void assessmentCheckKind_data()
    {
        // The column expected is the text of the hint, empty when no message may come; opened is
        // the dialog path, empty when none is opened.
        QTest::addColumn<bool>("filed");
        QTest::addColumn<bool>("developer");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<bool>("wizard");
        QTest::newRow("nothing sent") << false << false << "Sie können leider keinen Steuerbescheid" << "NB[B]" << false;
        // Differs from the first row only in the submission: the hint stays away, but the same
        // entry page opens.
        QTest::newRow("sent, nothing new to fetch") << true << false << "" << "NB[B]" << false;
        // The developer's flag alone leads past hint and entry page to the wizard, although
        // nothing has been sent.
        QTest::newRow("developer, nothing sent") << false << true << "" << "" << true;
    }
    void assessmentCheckKind()
    {
        QFETCH(bool, filed);
        QFETCH(bool, developer);
        QFETCH(QString, expected);
        QFETCH(QString, opened);
        QFETCH(bool, wizard);
        FilingWindow w;
        // The other rows set the flags to 0 expressly, so a flag left over from elsewhere cannot
        // open the developers' way for them.
        KltPlatformApi::TestFlagsGuard flags(developer ? TESTFLAG_DEVELOPER | TESTFLAG_NO_ASSERT_MSG : 0u);
        // A submission without an assessment to go with it; that is the state in which the program
        // tries to fetch one.
        if (filed) {
            kltAbgabeDaten record(kltAbgabeDaten::VorgangElster, BESITZER_STPFL);
            record.setZeitpunkt(QDateTime(QDate(2019, 4, 1), QTime(9, 0)));
            record.setTicket(QStringLiteral("T-2"));
            QVERIFY(AbgabeContainer().update(record));
        }
        ScriptGuard script;
        if (!expected.isEmpty())
            script.expect(Kind::Message).text(expected);
        QString name = QStringLiteral("Bescheid");
        std::unique_ptr<QWidget> made(w.window->createWizzard(0, name, BESITZER_STPFL));
        // The cast gives null both when no widget came and when it is of another class, so one
        // comparison serves all rows.
        QCOMPARE(qobject_cast<KLT::BescheidpruefungWizard*>(made.get()) != nullptr, wizard);
        QVERIFY(script.verify());
        // Only the first row brings the hint. The others ask nothing, so there is no first
        // question to read.
        if (!filed && !developer)
            QCOMPARE(script.asked().first().title, QStringLiteral("Steuerbescheid herunterladen"));
        QCOMPARE(w.opened(), opened.isEmpty() ? QStringList() : QStringList{opened});
        // Looking for an assessment must not leave an entry behind when nothing arrived.
        QCOMPARE(ElsterBDSListe_(ProjektIndex::activeIndex(), 0).count(), 0);
    }

    // The print dialog for a person: the person's forms selected, 3065 posted.
    void printDialogByPerson_data()
    {
        // The owner is a text: a number for the person, as in BesitzerType, or the word Ehegatte.
        // The other two columns are the marks expected for the taxpayer's and the spouse's forms.
        QTest::addColumn<QString>("owner");
        QTest::addColumn<int>("stpfl");
        QTest::addColumn<int>("gatte");
        QTest::newRow("taxpayer") << "1" << 1 << 0;
        QTest::newRow("spouse") << "2" << 0 << 1;
        QTest::newRow("spouse by name") << "Ehegatte" << 0 << 1;
        QTest::newRow("both") << "3" << 1 << 1;
        // An unknown text selects both persons rather than none, so the print dialog does not
        // start with an empty selection.
        QTest::newRow("neither named: both") << "irgendwer" << 1 << 1;
        QTest::newRow("empty: both") << "" << 1 << 1;
    }
    void printDialogByPerson()
    {
        QFETCH(QString, owner);
        QFETCH(int, stpfl);
        QFETCH(int, gatte);
        FilingWindow w;
        // 7 is neither of the two expected values. A mark left untouched would stay 7 and fail the
        // comparison, so the 0 of the person not selected is proved to have been written as well.
        kxOptionsGlobal::updateOptionData(DatenTyp(7), QStringLiteral("AuswahlStpfl"), QStringLiteral("Printer"));
        kxOptionsGlobal::updateOptionData(DatenTyp(7), QStringLiteral("AuswahlGatte"), QStringLiteral("Printer"));
        w.window->showPrintDialog(owner);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("AuswahlStpfl"), QStringLiteral("Printer")).toInt(), stpfl);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("AuswahlGatte"), QStringLiteral("Printer")).toInt(), gatte);
        // Exactly one command, with the parameter 0; the person travels in the two options and not
        // in the command.
        QCOMPARE(w.postedIds(), QList<int>{3065});
        QCOMPARE(w.commands.posted.first().second, qintptr(0));
    }

    // The tax administration's messages: shown framed, the stored text
    // escaped (markup and macros of the tax office never run); none without.
    void elsterInfo_data()
    {
        // Stored is the raw text as it lies in the options, shown the same text as it has to stand
        // in the message.
        QTest::addColumn<bool>("spouse");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown"); // empty: no message
        QTest::newRow("taxpayer") << false << "Bitte Belege nachreichen." << "Bitte Belege nachreichen.";
        QTest::newRow("spouse") << true << "Frist beachten" << "Frist beachten";
        // The angle brackets become &lt; and &gt;, and the dollar sign becomes &#36;, so $GET is
        // no longer seen as a macro. The path inside names the first name that FilingWindow sets
        // to Erika.
        QTest::newRow("markup escaped") << false << "<b>fett</b> $GET(Aa_[M]\\Aa0001_\\aa1_Vorname)"
                                        << "&lt;b&gt;fett&lt;/b&gt; &#36;GET(Aa_[M]\\Aa0001_\\aa1_Vorname)";
        QTest::newRow("none") << false << "" << "";
    }
    void elsterInfo()
    {
        QFETCH(bool, spouse);
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        FilingWindow w;
        // Each person has a key of their own. The value lies among the file options, which
        // FilingWindow clears at its start and end, so it does not reach the next row.
        kxOptionsGlobal::updateOptionDataNotPersistent(
            DatenTyp(stored), spouse ? QStringLiteral("AbgabeAbgabeElsterInfoGatte") : QStringLiteral("AbgabeAbgabeElsterInfo"),
            QStringLiteral("FileProperties"));
        ScriptGuard script;
        // For an empty text no answer is scripted, and the check below makes sure that nothing was
        // asked.
        if (!shown.isEmpty())
            script.expect(Kind::Message).title(QStringLiteral("Wichtige Nachricht(en) der Finanzverwaltung")).answer(QStringLiteral("OK"));
        if (spouse)
            w.window->showElsterInfoGatte();
        else
            w.window->showElsterInfo();
        QVERIFY(script.verify());
        if (shown.isEmpty()) {
            QVERIFY(script.asked().isEmpty());
            return;
        }
        const QString text = script.asked().first().text;
        // Beginning and end of the table are compared, while the cell between them stays open. As
        // the end includes the whole shown text, unescaped markup in it would be noticed.
        QVERIFY2(text.startsWith(QStringLiteral("<table><tr ><td valign=\"middle\" width=\"50px\">")), qPrintable(text));
        QVERIFY2(text.endsWith(QStringLiteral("<td valign=\"top\">") + shown + QStringLiteral("</td></tr></table>")),
                 qPrintable(text));
    }

    // The profile pages by their command ids: which page opens, and what
    // its OK writes into the options.
    void profilePagesByCommand_data()
    {
        // The columns section and key name the option that is read after the page has closed;
        // written is both what the test enters and what it then expects there.
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("written");  // empty: the page is only looked at
        QTest::newRow("1591 Mitwirkung") << 1591 << "Mitwirkung bei der Steuererklärung" << "ElsterMitwirkender" << "Name"
                                         << "Steuerbüro Beispiel";
        // Nothing is entered here: the page is turned away after its title has matched, and the
        // option must stay empty.
        QTest::newRow("1596 ELSTER-Zertifikat") << 1596 << "ELSTER-Zertifikate" << "Printer" << "ElsterSigSelection" << "";
        QTest::newRow("1597 Datenübertragung") << 1597 << "ELSTER-Einstellungen" << "Printer" << "ElsterTestversandAnwender"
                                               << "1";
    }
    void profilePagesByCommand()
    {
        QFETCH(int, id);
        QFETCH(QString, title);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QString, written);
        FilingWindow w;
        // Lists every option filled in below: the row's own and the three parts of the address,
        // which only page 1591 has.
        const kxOptionsScopeGuard keep({{key, section}, {QStringLiteral("Strasse"), QStringLiteral("ElsterMitwirkender")},
                                        {QStringLiteral("PLZ"), QStringLiteral("ElsterMitwirkender")},
                                        {QStringLiteral("Ort"), QStringLiteral("ElsterMitwirkender")}});
        // Emptied first, so that a value found afterwards can only come from the page's OK.
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), key, section);
        ScriptGuard script;
        script.expect(Kind::Dialog).title(title).onDialog([&](QDialog* d) {
            auto* page = qobject_cast<kxProfilesPropertiesDlg*>(d);
            // The fields are tested before use. If the page is of another class or lacks its
            // field, the code falls through to Rejected, and the option that stays empty fails the
            // last comparison instead of the test crashing.
            if (id == 1591 && page && page->mitwirkungField(QStringLiteral("Name"))) {
                page->mitwirkungField(QStringLiteral("Name"))->setText(written);
                page->mitwirkungField(QStringLiteral("Strasse"))->setText(QStringLiteral("Hauptstraße"));
                page->mitwirkungField(QStringLiteral("PLZ"))->setText(QStringLiteral("12345"));
                page->mitwirkungField(QStringLiteral("Ort"))->setText(QStringLiteral("Musterstadt"));
            } else if (id == 1597 && page && page->testversandBox()) {
                page->testversandBox()->setChecked(true);
            } else {
                return int(QDialog::Rejected);
            }
            // accept() is the page's OK, which writes the options. The result goes back as the
            // dialog's answer.
            d->accept();
            return d->result();
        });
        // The command is handed to the window directly and not posted, so the page has opened and
        // closed by the time command() returns. 1 is the answer expected for a command it has
        // dealt with.
        kxCommandEvt event(w.window.get(), quint16(id));
        QCOMPARE(w.window->command(&event), 1);
        QVERIFY(script.verify());
        QCOMPARE(kxOptionsGlobal::getOptionData(key, section).toQString(), written);
    }

    // The legal reasons of the duty to file: shown with their title when
    // the case has one (two employers, §46(2) Nr. 2 EStG), nothing without.
    void mandatoryFilingReasons_data()
    {
        QTest::addColumn<bool>("twoEmployers");
        QTest::newRow("two employers") << true;
        QTest::newRow("no reason") << false;
    }
    void mandatoryFilingReasons()
    {
        QFETCH(bool, twoEmployers);
        FilingWindow w;
        // The year is set before the wages, so that the reasons are worked out for a definite year
        // and not for whatever the fresh case holds.
        w.steuer()->setSteuerjahr(2018);
        w.set(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_"), "Bruttoarbeitslohn", DatenTyp(EuroType(30000.0)));
        // The suffix [1] addresses a second entry of the same form, here the second employer with
        // 3000 euros beside the 30000 of the first. Without it the case has one wage only and no
        // reason to show.
        if (twoEmployers)
            w.set(QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_[1]"), "Bruttoarbeitslohn", DatenTyp(EuroType(3000.0)));
        ScriptGuard script;
        if (twoEmployers)
            script.expect(Kind::Message).title(QStringLiteral("Abgabepflicht - Rechtliche Grundlagen")).text(QStringLiteral("Nr. 2 EStG")).answer(QStringLiteral("Schließen"));
        w.window->showPflichtveranlagungGruende();
        QVERIFY(script.verify());
        // Without a reason not even an empty window may come up.
        if (!twoEmployers)
            QVERIFY(script.asked().isEmpty());
    }

    // Why ELSTER filing is not possible: the reason for a year the transport
    // does not take; for a year it takes, nothing is shown or started.
    void elsterNotPossibleSaysWhy_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<bool>("told");
        QTest::newRow("2014 is not taken") << 2014 << true;
        QTest::newRow("2018 is taken") << 2018 << false;
    }
    void elsterNotPossibleSaysWhy()
    {
        QFETCH(int, year);
        QFETCH(bool, told);
        FilingWindow w;
        // This year belongs to the process and not to the FilingWindow, whose destructor does not
        // touch it, so the old value is remembered here.
        const int before = GlobalInst::instance().getSteuerjahr();
        GlobalInst::instance().setSteuerjahr(year);
        ScriptGuard script;
        if (told)
            script.expect(Kind::Message).title(QStringLiteral("ELSTER")).text(QStringLiteral("kann nicht per ELSTER übermittelt werden")).answer(QStringLiteral("OK"));
        w.window->showElsterNichtMoeglich();
        // Put back before the first check: a failed QVERIFY or QCOMPARE leaves the function at
        // once and would otherwise carry the year into the following tests.
        GlobalInst::instance().setSteuerjahr(before);
        QVERIFY(script.verify());
        QCOMPARE(script.asked().size(), told ? 1 : 0);
        // Saying why is all the slot does; no command may follow in either row.
        QVERIFY(w.postedIds().isEmpty());
    }

    // The service's introduction page: its one button opens the service's
    // page in the browser, no choice opens nothing.
    void serviceIntroduction_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::newRow("activate") << true;
        QTest::newRow("closed") << false;
    }
    void serviceIntroduction()
    {
        QFETCH(bool, chosen);
        FilingWindow w;
        ServicePages pages;
        // The pages have to be up before the slot runs, since the address compared below comes
        // from them and is fetched in the end.
        QVERIFY(pages.start());
        // Notes the addresses the program wants to open, so that the test can compare them.
        KltServices::Desktop::Recorder desktop;
        ScriptGuard script;
        // The expectation is kept by reference because its answer is added afterwards, depending
        // on the row: the first button or closing the page.
        Expectation& e = script.expect(Kind::Selection).title(QStringLiteral("Pelmora - Bald verfügbar!"));
        if (chosen)
            e.answerIndex(0);
        else
            e.cancel();
        w.window->showABAWerbung();
        QVERIFY(script.verify());
        // Either of the two years in the text is accepted.
        QVERIFY(script.asked().first().text.contains(QStringLiteral("Ende Januar 2018 für Sie bereit")) ||
                script.asked().first().text.contains(QStringLiteral("Ende Januar 2019 für Sie bereit")));
        QCOMPARE(script.asked().first().buttons.size(), 1);
        // The whole list is compared, so a second page opened, or one opened after closing without
        // a choice, fails as well.
        QCOMPARE(desktop.openedUrls(),
                 chosen ? QList<QUrl>{pages.page(QStringLiteral("pelmora"))} : QList<QUrl>());
        // The page the browser gets is the service's own.
        if (chosen) {
            QByteArray body;
            QCOMPARE(ServicePages::fetch(desktop.openedUrls().value(0), &body), 200);
            QVERIFY(body.contains("Sendedienst einrichten"));
        }
    }

    // The choice of the filing way: the dialog offers the allowed ways; an
    // allowed way is stored as the case's choice, one not allowed is not,
    // and the chosen way's link runs either way.
    void filingWayChoice_data()
    {
        // The ways are numbers that also end the buttons' object names: 5 belongs to abgabeweg_5.
        // In stored, 0 means that no choice was kept.
        QTest::addColumn<bool>("advisor");
        QTest::addColumn<int>("chosen"); // 0: closed without a choice
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<int>("stored");
        QTest::addColumn<QString>("then"); // what the link did
        // Sending without a certificate is not offered: the office refuses it.
        const QStringList all{QStringLiteral("abgabeweg_1"), QStringLiteral("abgabeweg_4"), QStringLiteral("abgabeweg_5")};
        const QStringList noService{QStringLiteral("abgabeweg_4"), QStringLiteral("abgabeweg_5")};
        QTest::newRow("paper") << false << 5 << all << 5 << "3065";
        QTest::newRow("ELSTER with certificate") << false << 4 << all << 4 << "3065";
        // The advisor takes way 1 off the offer. Choosing it all the same must not store it, yet
        // its link runs and ends in the question that says why the service cannot be used.
        QTest::newRow("service not allowed: not stored, its link runs") << true << 1 << noService << 0 << "Pelmora";
        // Closing the dialog leaves neither a stored choice nor a command.
        QTest::newRow("closed") << false << 0 << all << 0 << "";
    }
    void filingWayChoice()
    {
        QFETCH(bool, advisor);
        QFETCH(int, chosen);
        QFETCH(QStringList, offered);
        QFETCH(int, stored);
        QFETCH(QString, then);
        FilingWindow w;
        if (advisor)
            w.set(kStpfl, "aa1_MitwirkungBerater", DatenTyp(1));
        ScriptGuard script;
        QStringList shown;
        QString title;
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<KLT::AbgabeChoiceDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            // Title and buttons are noted before anything is chosen, so the row that closes the
            // dialog checks them too.
            title = dialog->windowTitle();
            for (KLT::OverviewButton* b : dialog->wayButtons())
                shown << b->objectName();
            if (chosen == 0)
                return int(QDialog::Rejected);
            // A way on offer is chosen by its button, as a user does. Way 1 has no button once an
            // advisor is entered, so choose() is called directly to reach the case that is not
            // allowed.
            if (auto* b = dialog->findChild<KLT::OverviewButton*>(QStringLiteral("abgabeweg_%1").arg(chosen)))
                b->click();
            else
                dialog->choose(KLT::AbgabeChoiceCore::AbgabeValueType(chosen));
            return dialog->result();
        });
        // This question follows the choice dialog and is therefore expected after it. Cancelling
        // it keeps the ELSTER wizard from opening.
        if (then == QLatin1String("Pelmora"))
            script.expect(Kind::Selection).title(QStringLiteral("Pelmora")).cancel();
        w.window->showAbgabeChoiceDialog(QStringLiteral("1"));
        QVERIFY(script.verify());
        QCOMPARE(title, QStringLiteral("Wie möchten Sie die Steuererklärung abgeben?"));
        QCOMPARE(shown, offered);
        QCOMPARE(int(KLT::AbgabeChoiceCore::instance().getManualChoice(BESITZER_STPFL)), stored);
        // Ways 4 and 5 both post 3065, while the refused service and the closed dialog post
        // nothing.
        QCOMPARE(w.postedIds(), then == QLatin1String("3065") ? QList<int>{3065} : QList<int>());
    }

    // The retrieval set-up and the pending check are reached by name; without
    // a login (the offer declined) they stop silently.
    void serviceSlotsStopWithoutLogin_data()
    {
        // Only the beginning of the text is evaluated, to tell the two slots apart; the rest shows
        // the signature.
        QTest::addColumn<QString>("slot");
        QTest::newRow("retrieval set-up") << "startAbrufEinrichtung()";
        QTest::newRow("pending return") << "checkABAPending(QString&)";
    }
    void serviceSlotsStopWithoutLogin()
    {
        QFETCH(QString, slot);
        FilingWindow w;
        ScriptGuard script;
        // A single dialog is scripted, and it is declined. Anything the slot did after that would
        // bring a further question.
        script.expect(Kind::Dialog).cancel(); // the login dialog
        QString person;
        // invokeMethod() returns false when no slot of that name and argument list exists, so
        // renaming one or changing its parameter is noticed here and not only by its callers. The
        // argument's type has to be given as QString&, just as the slot declares it.
        if (slot.startsWith(QLatin1String("checkABAPending")))
            QVERIFY(QMetaObject::invokeMethod(w.window.get(), "checkABAPending", Q_ARG(QString&, person)));
        else
            QVERIFY(QMetaObject::invokeMethod(w.window.get(), "startAbrufEinrichtung"));
        QVERIFY(script.verify());
        // The login is the only thing asked: no error message follows when it is declined.
        QCOMPARE(script.asked().size(), 1);
    }
};

QUON_TEST(TestFilingActions)
#include "tst_filingactions.moc"
