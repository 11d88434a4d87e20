// The assessment-check wizard and its steps: where it starts, the overview's
// deadline and difference, the check, the result with its placeholder
// question and reasoning check, and the objection page's actions: its button
// texts, the certificate choice, the preview PDF, the letter on the
// program's PDF printer, the e-mail and the copies for the user's files.
#include "bescheidfall.h"

#include <platform/casefile/samplecasegenerator.h>
#include <platform/core/datehelper.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/optiongroup.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elstersignaturelist.h>
#include <platform/elstergui/elstersignaturedialog.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/kxprogressdialog.h>
#include <platform/services/desktop.h>
#include <platform/services/interactiontest.h>
#include <platform/system/safefile.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <platform/widgets/accordionheader.h>
#include <platform/widgets/label.h>
#include <platform/widgets/overviewbutton.h>
#include <platform/widgets/segmentedcontrol.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog.h>
#include <services/bescheidpruefung/steps/bescheidpruefunginfocenter.h>
#include <services/bescheidpruefung/steps/bescheidpruefungmessages.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefaccordion.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefwidget.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepbescheiddownload.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepbescheidpruefung.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepeinspruch.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepergebnispruefung.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <services/musterbriefe/musterbrieftext.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <memory>

using namespace KLT;
namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// The text of a PDF as pdftotext reads it (layout kept, lines joined).
QString pdfText(const QString& path)
{
    // Line breaks and runs of blanks become single blanks through simplified, so a phrase that
    // wraps in the letter is still found by a plain contains.
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    // False on a timeout of 20 seconds and also when pdftotext cannot be started. The empty text
    // then fails the caller's checks.
    if (!p.waitForFinished(20000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

// The program value the check records for an empty case, in cents.
qint64 programmwert()
{
    // The probe is given no case, so this has to run after the test has set one up, as
    // fallMitBescheid does with BescheidFall::neu.
    BescheidpruefungWizardData probe{QString()};
    probe.calcProgrammwerte();
    const qint64 cents = probe.getProgrammwert().isNull() ? 0 : probe.getProgrammwert().cents();
    // The sign carries the direction: a refund of 300 € gives 30000, a payment of 100 € gives
    // -10000. Assessment results are written in the same form, so a difference can simply be
    // added.
    return probe.isProgrammErstattung() ? cents : -cents;
}

// A case with an assessment whose result differs from the program's by
// differenz cents (0: equal), dated 2.9.2019. With a difference the church
// tax deviates too (50 € assessed), so that it is a point the user can mark.
Steuer* fallMitBescheid(qint64 differenz)
{
    Steuer* fall = BescheidFall::neu();
    const qint64 wert = programmwert() + differenz;
    // The assessment's values are strings holding whole cents: "5000" is 50 €. The result is
    // signed like programmwert, so differenz 20000 means the office decided 200 € more in the
    // user's favour.
    BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("ZahlungErstattungAbschlusszahlung"),
                                                            QString::number(wert)},
                                                           {QStringLiteral("Kirchensteuer"),
                                                            differenz ? QStringLiteral("5000") : QStringLiteral("0")}}));
    return fall;
}

// Finds a step's widget by its number: 1 is the overview, 2 the check, 3 the result and 4 the
// objection page. The answer is null when the number is unknown or when the widget is not a T, so
// a wrong pairing of number and type shows up as null.
template <typename T>
T* step(BescheidpruefungWizard& wizard, int id)
{
    for (const WizardStep& s : wizard.steps())
        if (s.id == id)
            return qobject_cast<T*>(s.widget);
    return nullptr;
}

// Marks a value as objected to directly in the table, without the dialog. A failing QVERIFY here
// returns only from this helper: the test is recorded as failed, but its function runs on.
void markiere(Bds003_* table, const QString& name, const QString& text, int position = 0)
{
    TBescheidWerte* w = table ? table->getWerte(name) : nullptr;
    QVERIFY(w);
    w->setEinspruch(TBescheidWerte::EinspruchJa);
    w->setEinspruchText(text);
    w->setEinspruchPosition(position);
}

// Null when the wizard holds a data object of another class, or none.
BescheidpruefungWizardData* daten(BescheidpruefungWizard& wizard)
{
    return qobject_cast<BescheidpruefungWizardData*>(wizard.DataPointer());
}

// The user has looked at every deviation: leaving the check asks nothing.
void allesGeprueft(BescheidpruefungWizard& wizard)
{
    // Works on the table of the wizard's own data object, so the wizard must exist and have its
    // assessment loaded. Each name listed by the table is expected to have a record.
    Bds003_* table = daten(wizard) ? daten(wizard)->getBds003() : nullptr;
    QVERIFY(table);
    for (const QString& name : table->alleVariablenNamen())
        table->getWerte(name)->setGelesen(true);
}

// Records the title of each progress window shown while it lives.
struct ShownProgress : QObject {
    // Belongs to the test and must outlive this object, which only appends to it.
    QStringList* titles;
    // A filter on the application object sees the events of every widget in the main thread. That
    // catches a window that is created and closed again inside a single call of the wizard.
    explicit ShownProgress(QStringList* into) : titles(into) { qApp->installEventFilter(this); }
    ~ShownProgress() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show)
            if (auto* p = qobject_cast<kxProgressDialog*>(o))
                *titles << p->windowTitle();
        // Returning false lets the event go on to its receiver, so watching changes nothing in the
        // program's behaviour.
        return false;
    }
};

} // namespace

// The tests set up a case first, then a script guard for the expected questions, and then the
// wizard, which takes no case as an argument and works on the current one. Tests that need the
// objection page get there through objectionWizard, which walks the first three steps for them.
class TestBescheidpruefungWizard : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Qt's standard paths point to test locations from here on, so the setup and the tests
        // after it do not get the user's own folders.
        QStandardPaths::setTestModeEnabled(true);
        ZeigeSteuer::install();
        BescheidFall::texte({});
    }
    void cleanup()
    {
        // Undoes the fixed date of deadline(). QtTest also runs cleanup after a failed test and
        // after each data row, so nothing set by one row reaches the next.
        DateHelper::resetClock();
        DeleteSteuerPtr(true, 0);
        kxOptionsGlobal::clearFileProperties();
        // startRules leaves a variable name here in its last row. Left standing, it would make the
        // next wizard start at the check instead of the overview.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("BescheidpruefungOpenDialogVariable"),
                                                       QStringLiteral("Private"));
        // objectionPageTexts switches test sending on in its last row, and the send button's text
        // depends on it.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(false), QStringLiteral("ElsterTestversandAnwender"),
                                                       QStringLiteral("Printer"));
    }

    void startRules_data()
    {
        QTest::addColumn<qint64>("differenz");
        QTest::addColumn<QString>("offeneVariable");
        QTest::addColumn<int>("startSchritt");
        QTest::addColumn<bool>("schrittliste");
        QTest::addColumn<bool>("uebersichtSichtbar");
        // An equal result needs neither the overview nor the result step: both are hidden, and
        // with them the list of steps.
        QTest::newRow("no deviation: the check alone") << qint64(0) << QString() << 2 << false << false;
        QTest::newRow("deviation: the overview first") << qint64(20000) << QString() << 1 << true << true;
        // The same difference as in the row before. Only the remembered variable moves the start
        // from step 1 to step 2, while list and overview stay available.
        QTest::newRow("back from a form dialog: the check with the list")
            << qint64(20000) << QStringLiteral("Kirchensteuer") << 2 << true << true;
    }
    void startRules()
    {
        QFETCH(qint64, differenz);
        QFETCH(QString, offeneVariable);
        QFETCH(int, startSchritt);
        QFETCH(bool, schrittliste);
        QFETCH(bool, uebersichtSichtbar);
        fallMitBescheid(differenz);
        // Has to be set before the wizard is built and started, since it decides the starting
        // step.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(offeneVariable), QStringLiteral("BescheidpruefungOpenDialogVariable"),
                                                       QStringLiteral("Private"));
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QCOMPARE(wizard.currentStepId(), startSchritt);
        // The wizard is not shown in this test, so isVisible would be false for all its children.
        // isHidden tells whether the list itself was hidden.
        QCOMPARE(!wizard.stepList()->isHidden(), schrittliste);
        QCOMPARE(wizard.isStepVisible(BescheidpruefungWizard::StepBescheiddownload), uebersichtSichtbar);
        QCOMPARE(wizard.isStepVisible(BescheidpruefungWizard::StepErgebnispruefung), uebersichtSichtbar);
        // The objection step stays hidden in all three rows because no point has been marked yet;
        // the check opens it later.
        QVERIFY(!wizard.isStepVisible(BescheidpruefungWizard::StepEinspruch));
        QCOMPARE(wizard.getHelpPath(), QStringLiteral("tech/elster_herunterladensteuerbescheid.html"));
    }

    void deadline_data()
    {
        // How the deadline comes about under German tax procedure: posted on 2.9.2019, the
        // assessment counts as received three days later, on 5.9.; one month on is 5.10., a
        // Saturday, so the period runs to the next working day, Monday 7.10.
        QTest::addColumn<QDate>("heute");
        QTest::addColumn<QString>("text");
        // 2.9.2019 in Berlin: the deadline is Monday 7.10.2019.
        QTest::newRow("three days") << QDate(2019, 10, 4) << "Einspruchsfrist endet in 3 Tagen";
        // The count is the plain difference in days: from 6.10. to 7.10. is one, which has its own
        // singular wording. Zero days reads "heute", and after the deadline the text names the
        // date instead of a negative count.
        QTest::newRow("one day") << QDate(2019, 10, 6) << "Einspruchsfrist endet in einem Tag";
        QTest::newRow("today") << QDate(2019, 10, 7) << "Einspruchsfrist endet heute";
        QTest::newRow("past") << QDate(2019, 10, 9) << "Einspruchsfrist endete am 07.10.2019";
    }
    void deadline()
    {
        QFETCH(QDate, heute);
        QFETCH(QString, text);
        fallMitBescheid(20000);
        // The clock is fixed before the wizard is built, so that the overview works out its text
        // from this day. cleanup puts the real clock back.
        DateHelper::setToday(heute);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        auto* overview = step<BescheidpruefungStepBescheiddownload>(wizard, 1);
        QVERIFY(overview);
        auto* frist = overview->findChild<QLabel*>(QStringLiteral("download-frist"));
        QVERIFY(frist);
        QVERIFY(!frist->isHidden());
        // The label holds HTML. Passing it through a text document compares only the words the
        // user reads, whatever markup surrounds them.
        QTextDocument plain;
        plain.setHtml(frist->text());
        QCOMPARE(plain.toPlainText(), text);
    }

    void unknownDeadlineHidesTheLine()
    {
        Steuer* fall = BescheidFall::neu();
        ElsterAPI::SteuerbescheidData d = BescheidFall::bescheid({{QStringLiteral("ZahlungErstattungAbschlusszahlung"),
                                                                   QStringLiteral("123400")}});
        // Without a date of the assessment there is no deadline to work out. The line must then
        // disappear rather than show an invalid date.
        d.bescheiddatum = QDate();
        BescheidFall::mitBescheid(fall, d);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        auto* overview = step<BescheidpruefungStepBescheiddownload>(wizard, 1);
        // The assessed 1.234,00 € differ from the program's value, so the wizard starts at the
        // overview, where the line would otherwise stand.
        QVERIFY(overview && wizard.currentStepId() == 1);
        auto* frist = overview->findChild<QLabel*>(QStringLiteral("download-frist"));
        QVERIFY(frist && frist->isHidden());
    }

    void difference_data()
    {
        QTest::addColumn<qint64>("differenz");
        QTest::addColumn<QString>("art");
        QTest::addColumn<qint64>("gezeigt");
        // Refunds count positive and payments negative: 50000 - 30000 = 20000 cents, in the user's
        // favour.
        QTest::newRow("refund 500 against 300") << qint64(20000) << "Zu Ihrem Vorteil:  " << qint64(20000);
        // A payment of 100 € against a refund of 50 € is -10000 - 5000 = -15000. The words carry
        // the direction, so the amount shown is the positive 15000.
        QTest::newRow("payment 100 against refund 50") << qint64(-15000) << "Zu Ihrem Nachteil:  " << qint64(15000);
        QTest::newRow("equal") << qint64(0) << "Alles anerkannt:  " << qint64(0);
    }
    void difference()
    {
        QFETCH(qint64, differenz);
        QFETCH(QString, art);
        QFETCH(qint64, gezeigt);
        EuroType betrag;
        // The function returns the wording and writes the amount without its sign through the
        // pointer. It is static, so this part needs no case or wizard.
        QCOMPARE(BescheidpruefungStepBescheiddownload::differenzText(EuroType::fromCents(differenz), &betrag), art);
        QCOMPARE(betrag.cents(), gezeigt);
        // The overview shows the data's difference the same way.
        if (differenz == 0)
            return;
        // The equal row has returned before this point, because a wizard without a deviation
        // starts at the check and leaves the overview hidden.
        fallMitBescheid(differenz);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        auto* overview = step<BescheidpruefungStepBescheiddownload>(wizard, 1);
        QVERIFY(overview);
        QCOMPARE(overview->findChild<QLabel*>(QStringLiteral("download-differenz-art"))->text(), art);
        QVERIFY(overview->findChild<QLabel*>(QStringLiteral("download-differenz-wert"))->text().contains(
            EuroType::fromCents(gezeigt).getText(2, 12)));
    }

    void noForwardWithoutAssessment()
    {
        // A case without an assessment: mitBescheid is deliberately not called.
        BescheidFall::neu();
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        // Makes the overview visible and sets it as the start explicitly, so that the test does
        // not depend on what the start rules choose for a case without an assessment.
        wizard.setStepVisible(BescheidpruefungWizard::StepBescheiddownload, true);
        wizard.setStartStep(BescheidpruefungWizard::StepBescheiddownload);
        wizard.start();
        QCOMPARE(wizard.currentStepId(), 1);
        // The refusal must leave the wizard where it is. Going back is still allowed, as the check
        // below shows, so the user is not trapped on the page.
        QVERIFY(!wizard.showNextStep());
        QCOMPARE(wizard.currentStepId(), 1);
        QVERIFY(step<BescheidpruefungStepBescheiddownload>(wizard, 1)->checkInput(WizardStepBack));
        // Without data the forward answer is no.
        BescheidpruefungStepBescheiddownload alone(nullptr, nullptr, QString());
        QVERIFY(!alone.checkInput(WizardStepForward));
    }

    void agreeingCheck()
    {
        fallMitBescheid(0);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QCOMPARE(wizard.currentStepId(), 2);
        // With both the overview and the result step hidden the check is the only step, so its
        // forward button already finishes.
        QCOMPARE(wizard.navigationButtonTexts().forward, QStringLiteral("Fertig"));
        auto* check = step<BescheidpruefungStepBescheidpruefung>(wizard, 2);
        QVERIFY(check->findChild<QLabel*>(QStringLiteral("bescheidErgebnisBox"))->text().contains(QStringLiteral("Alles anerkannt!")));
        // "Details anzeigen" shows the full comparison in the wizard, not behind it.
        QPushButton* details = nullptr;
        // The button is looked up by its text once and then kept as a pointer. The click changes
        // the text to "Details ausblenden", so a second search for the old words would find
        // nothing.
        for (QPushButton* b : check->findChildren<QPushButton*>())
            if (b->text() == QLatin1String("Details anzeigen"))
                details = b;
        QVERIFY(details);
        QVERIFY(check->plainComparison()->isHidden());
        details->click();
        QVERIFY(!check->plainComparison()->isHidden());
        QCOMPARE(details->text(), QStringLiteral("Details ausblenden"));
        // The second click must take the comparison away again, so the button is a toggle and not
        // a one-way switch.
        details->click();
        QVERIFY(check->plainComparison()->isHidden());
        // Finishing leaves for the form dialog and keeps the wizard.
        QVERIFY(!check->checkInput(WizardStepFinish));
        QVERIFY(check->checkInput(WizardStepBack));
    }

    // Step 2's headline and its table say the same for every kind of case:
    // a retrieved or typed-in assessment, a refund or a back payment, a
    // single or a joint case, the case unchanged or changed since filing.
    // "Alles anerkannt!" only where no row differs, with the table's
    // amount; otherwise the headline's three figures are the table's
    // (office, program now) and the value recorded at filing, and step 1
    // compares the office with the recorded value as the headline's first two.
    void headlineAgreesWithTheTable_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("backPayment");
        QTest::addColumn<bool>("joint");
        QTest::addColumn<qint64>("differenz");  // office less program at filing, cents
        QTest::addColumn<bool>("changed");      // training costs added after the first check
        QTest::addColumn<bool>("mirrored");     // the office's result is the program's with the other sign
        // Payment or refund times single or joint gives four kinds with four rows each, 16 in all;
        // the three typed-in rows below make 19.
        for (bool back : {false, true})
            for (bool joint : {false, true}) {
                const QString kind = QStringLiteral("abgerufen, %1, %2").arg(back ? "Nachzahlung" : "Erstattung", joint ? "zusammen" : "einzeln");
                QTest::newRow(qPrintable(kind + QStringLiteral(", wie erklärt"))) << false << back << joint << qint64(0) << false << false;
                // The sign is chosen so that the result keeps its direction: a payment becomes 50
                // € higher (-5000) and a refund 123,45 € higher (+12345). The check on the sign of
                // the office's amount further down relies on this.
                QTest::newRow(qPrintable(kind + QStringLiteral(", abweichend"))) << false << back << joint << qint64(back ? -5000 : 12345) << false << false;
                QTest::newRow(qPrintable(kind + QStringLiteral(", seit Abgabe geändert"))) << false << back << joint << qint64(0) << true << false;
                // The same amount with the other sign is no agreement.
                QTest::newRow(qPrintable(kind + QStringLiteral(", Betrag mit anderem Vorzeichen"))) << false << back << joint << qint64(0) << false << true;
            }
        QTest::newRow("eingetragen, Erstattung") << true << false << false << qint64(0) << false << false;
        QTest::newRow("eingetragen, Nachzahlung") << true << true << false << qint64(0) << false << false;
        QTest::newRow("eingetragen, seit Abgabe geändert") << true << false << false << qint64(0) << true << false;
    }
    // Builds one case per row, records the value at filing with a first data object, changes the
    // case if asked, and then runs the wizard to step 2. There the three signed amounts (office,
    // at filing, now) decide which headline and which figures must appear.
    void headlineAgreesWithTheTable()
    {
        QFETCH(bool, typed);
        QFETCH(bool, backPayment);
        QFETCH(bool, joint);
        QFETCH(qint64, differenz);
        QFETCH(bool, changed);
        QFETCH(bool, mirrored);
        Steuer* fall = nullptr;
        QTemporaryDir dir;
        // The typed-in cases come from the sample generator and bring their assessment along; the
        // others are built by hand and get an assessment relative to the program's value.
        if (typed) {
            // The shipped typed-in sample; for a back payment its figures raised.
            GlobalInst::instance().setSteuerjahr(2018);
            // Year, modes and active project are set up here by the test itself, before the
            // generator fills project 0.
            KLT::Project::setAvailibleModi(0x1);
            KLT::Project::setCurrentModi(0x1);
            ProjektIndex::setActiveIndex(0);
            kxOptionsGlobal::clearFileProperties();
            QFile source(QuonTest::sourceDir() + QStringLiteral("/resources/samples/konfigurator_bescheid.conf2018"));
            QVERIFY(source.open(QIODevice::ReadOnly));
            QString config = QString::fromUtf8(source.readAll());
            // The replaced figures fit together: 5,5 % of 13000 is 715 and 8 % is 1040, just as
            // 565.56 and 822.64 belong to 10283. QString::replace changes nothing when the text is
            // not found, so if the sample's figures change, these strings must follow or the case
            // stays a refund.
            if (backPayment)
                config.replace(QStringLiteral("\"incomeTax\": \"10283.00\""), QStringLiteral("\"incomeTax\": \"13000.00\""))
                    .replace(QStringLiteral("\"solidaritySurcharge\": \"565.56\""), QStringLiteral("\"solidaritySurcharge\": \"715.00\""))
                    .replace(QStringLiteral("\"churchTax\": \"822.64\""), QStringLiteral("\"churchTax\": \"1040.00\""));
            // The changed configuration goes into a temporary copy, which leaves the shipped
            // sample as it is. It is closed before the generator opens it by name, so that
            // everything is written out.
            QFile copy(dir.filePath(QStringLiteral("bescheid.conf2018")));
            QVERIFY(copy.open(QIODevice::WriteOnly));
            copy.write(config.toUtf8());
            copy.close();
            const SampleCaseGenerator::Result r = SampleCaseGenerator::generate(copy.fileName(), ProjektIndex(0));
            QVERIFY2(r.ok(), qPrintable(r.text));
            fall = GetSteuerPtr(ProjektIndex(0));
        } else {
            fall = BescheidFall::koelnerFall();
            // Marital status and spouse are entered before programmwert is called, because they
            // change the tax the assessment is measured against.
            if (joint) {
                BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), DatenTyp(1));
                BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), QStringLiteral("Max"));
                BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Name"), QStringLiteral("Musterfrau"));
            }
            // Sets the wage tax withheld to only 500 €, which leaves tax to pay and turns the
            // refund of this case into a payment.
            if (backPayment)
                BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Lohnsteuer"), EuroType::fromCents(50000));
            // A mirrored row takes the program's value with its sign turned: a refund of 650,36
            // (65036) becomes an assessed payment of 650,36 (-65036). Comparing bare amounts would
            // call that agreement. The row's differenz plays no part here.
            const qint64 wert = mirrored ? -programmwert() : programmwert() + differenz;
            BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("ZahlungErstattungAbschlusszahlung"), QString::number(wert)}}));
        }
        QVERIFY(fall);
        qint64 beiAbgabe = 0;
        {
            // The first check, right after filing, records the program's value.
            BescheidpruefungWizardData first{QString()};
            first.calcProgrammwerte();
            first.loadElsterBescheid();
            first.readBescheiddaten();
            // Signed as in programmwert. The data object goes out of scope right after this, while
            // the value it recorded stays with the case for the wizard's own data object to find.
            beiAbgabe = first.isProgrammErstattung() ? first.getProgrammwert().cents() : -first.getProgrammwert().cents();
        }
        // Must come after the first check and before the wizard: earlier, the new costs would
        // already be part of the value recorded at filing; later, the wizard would have calculated
        // without them.
        if (changed)
            BescheidFall::setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Fortbildungskosten"), EuroType::fromCents(30000));
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        BescheidpruefungWizardData* d = daten(wizard);
        QVERIFY(d);
        wizard.start();
        auto* overview = step<BescheidpruefungStepBescheiddownload>(wizard, 1);
        // Read before the wizard moves on, so it is the text step 1 worked out on its own. It
        // stays empty when there is no such label, and the comparison at the end is then skipped.
        const QString art = overview && overview->findChild<QLabel*>(QStringLiteral("download-differenz-art"))
                                ? overview->findChild<QLabel*>(QStringLiteral("download-differenz-art"))->text()
                                : QString();
        // A case in full agreement starts at step 2 already; the others start at the overview and
        // need one step forward.
        if (wizard.currentStepId() == 1)
            QVERIFY(wizard.showNextStep());
        QCOMPARE(wizard.currentStepId(), 2);
        auto* check = step<BescheidpruefungStepBescheidpruefung>(wizard, 2);
        QVERIFY(check);
        TBescheidWerte* ergebnis = d->getBds003() ? d->getBds003()->getWerte(QStringLiteral("ZahlungErstattungAbschlusszahlung")) : nullptr;
        QVERIFY(ergebnis);
        const qint64 amt = ergebnis->amtBetrag().cents();
        const qint64 jetzt = ergebnis->programmBetrag().cents();
        // The data object holds the assessed amount without a sign and the direction separately,
        // the table holds one signed number. Both must describe the same result.
        QCOMPARE(amt, (d->isBescheidErstattung() ? 1 : -1) * d->getFestsetzungsbetrag().cents());
        // The inequality of two bools works as an exclusive or: a refund is expected for a refund
        // case that is not mirrored, or for a payment case that is. Zero counts as a refund.
        QCOMPARE(amt >= 0, !backPayment != mirrored);
        // Writes a signed amount the way the headline does: 65036 becomes "Erstattung 650,36",
        // -5000 becomes "Nachzahlung 50,00", and zero stands without a word.
        const auto zahl = [](qint64 cents) {
            return cents == 0 ? QStringLiteral("0,00")
                              : (cents > 0 ? QStringLiteral("Erstattung ") : QStringLiteral("Nachzahlung "))
                                    + EuroType::fromCents(qAbs(cents)).getText(2, 12);
        };
        // All three figures must match. Office and filing alone are not enough: with 650,36
        // assessed, 650,36 at filing and 760,28 now, the table has differing rows and the headline
        // may not claim agreement.
        const bool gleich = amt == jetzt && amt == beiAbgabe;
        auto* box = check->findChild<QLabel*>(QStringLiteral("bescheidErgebnisBox"));
        auto* summary = check->findChild<QLabel*>(QStringLiteral("bescheidVergleichBox"));
        QTextDocument doc;
        doc.setHtml(box ? box->text() : summary ? summary->text() : QString());
        const QString text = doc.toPlainText().simplified();
        // Exactly one of the two boxes may exist, the agreeing one or the one with the three
        // figures, so the page cannot show both messages.
        QCOMPARE(box != nullptr, gleich);
        QCOMPARE(summary != nullptr, !gleich);
        QCOMPARE(text.contains(QStringLiteral("Alles anerkannt")), gleich);
        if (gleich) {
            const QString zeile = QStringLiteral("%1: %2").arg(amt >= 0 ? "Erstattung" : "Nachzahlung", EuroType::fromCents(qAbs(amt)).getText(2, 12));
            QVERIFY2(text.contains(zeile), qPrintable(zeile + QStringLiteral(" | ") + text));
        } else {
            for (const QString& zeile : {QStringLiteral("Finanzamt (Bescheid): ") + zahl(amt),
                                         QStringLiteral("Bei Abgabe im Programm: ") + zahl(beiAbgabe),
                                         QStringLiteral("Jetzt im Programm: ") + zahl(jetzt)})
                QVERIFY2(text.contains(zeile), qPrintable(zeile + QStringLiteral(" | ") + text));
            // The sentence about changed data belongs only where the change explains the whole
            // difference, that is where the office accepted what was filed. Where the office
            // itself deviated it must be missing.
            QCOMPARE(text.contains(QStringLiteral("Seit der Abgabe haben Sie Ihre Daten geändert")), changed && amt == beiAbgabe);
        }
        // Step 1 sets the office against the program now, as the headline's
        // first and last figure: the office's advantage or disadvantage.
        if (!art.isEmpty()) {
            // The signed amounts are compared, so this also holds for payments: -10000 from the
            // office against -15000 in the program is an advantage of 50 €, although the bare
            // amount is smaller.
            const QString soll = amt == jetzt ? QStringLiteral("Alles anerkannt:  ")
                                 : amt > jetzt ? QStringLiteral("Zu Ihrem Vorteil:  ")
                                               : QStringLiteral("Zu Ihrem Nachteil:  ");
            QCOMPARE(art, soll);
            const QString wert = overview->findChild<QLabel*>(QStringLiteral("download-differenz-wert"))->text();
            QVERIFY2(wert.contains(EuroType::fromCents(qAbs(amt - jetzt)).getText(2, 12)), qPrintable(wert));
        }
        // Guards the test data: in the changed rows the added costs must really move the program's
        // result, and in the others nothing may move it. Otherwise the rows would prove nothing
        // about a change.
        QCOMPARE(jetzt == beiAbgabe, !changed);
    }

    // Filed and assessed as filed, then a forgotten receipt added: training
    // costs of 300 €. Taxable income 32,100: z = 1.8104, tariff 6,009,
    // surcharge 330.49, church tax 540.81; 7,640.58 withheld less 6,880.30
    // is a refund of 760.28, 109.92 more than the 650.36 assessed. The
    // headline says what it compares; the rows show the change and a
    // point of it reaches the letter.
    void caseChangedSinceFilingCanBeClaimed()
    {
        Steuer* fall = BescheidFall::koelnerFall();
        BescheidFall::mitBescheid(fall, BescheidFall::koelnerBescheid());
        {
            // The first check, right after filing, records the program's value.
            BescheidpruefungWizardData first{QString()};
            first.calcProgrammwerte();
            first.loadElsterBescheid();
            first.readBescheiddaten();
            // The starting point: the program's value equals the 650,36 € assessed, so at this
            // moment nothing deviates.
            QCOMPARE(first.getProgrammwert().cents(), qint64(65036));
            QVERIFY(!first.hatAktuelleAbweichung());
        }
        BescheidFall::setze(fall, QStringLiteral("Wk_[M]\\Wk0001_\\Fortbildungskosten"), EuroType::fromCents(30000));
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        BescheidpruefungWizardData* d = daten(wizard);
        QVERIFY(d);
        // The values are there as soon as the wizard has been built, before start is called.
        QCOMPARE(d->getProgrammwert().cents(), qint64(76028));
        QCOMPARE(d->getGemerkterProgrammwert().cents(), qint64(65036));
        // This question compares the office with the value recorded at filing, 65036 against
        // 65036, and therefore stays false. The later change is reported separately: 76028 - 65036
        // = 10992.
        QVERIFY(!d->hatAbweichung());
        QCOMPARE(d->getAenderungSeitAbgabe().cents(), qint64(10992));
        wizard.start();
        // One step forward leads to the check, so the wizard started at the overview even though
        // the office accepted everything that was filed.
        QVERIFY(wizard.showNextStep());
        QCOMPARE(wizard.currentStepId(), 2);
        auto* check = step<BescheidpruefungStepBescheidpruefung>(wizard, 2);
        QVERIFY(check);
        // No "all accepted" beside rows that differ: the headline names its figures.
        QVERIFY(!check->findChild<QLabel*>(QStringLiteral("bescheidErgebnisBox")));
        auto* summary = check->findChild<QLabel*>(QStringLiteral("bescheidVergleichBox"));
        QVERIFY(summary);
        QTextDocument doc;
        doc.setHtml(summary->text());
        const QString text = doc.toPlainText().simplified();
        QVERIFY2(text.contains(QStringLiteral("Finanzamt (Bescheid): Erstattung 650,36")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Bei Abgabe im Programm: Erstattung 650,36")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Jetzt im Programm: Erstattung 760,28")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("109,92 € mehr zu Ihren Gunsten")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("mit einem Einspruch geltend machen")), qPrintable(text));
        QVERIFY2(!text.contains(QStringLiteral("Alles anerkannt")), qPrintable(text));
        // Not "Fertig": rows differ, so the steps for result and objection still lie ahead.
        QCOMPARE(wizard.navigationButtonTexts().forward, QStringLiteral("Weiter: Prüfung abschließen"));
        // The taxable income's row shows the change as such.
        TBescheidWerte* zve = d->getBds003()->getWerte(QStringLiteral("ZuVersteuerndesEinkommen"));
        QVERIFY(zve);
        // Office and filed value agree at 32.400,00 and only the program's present value is lower,
        // by the 300 € of training costs. This pattern is what marks a row as changed since
        // filing.
        QCOMPARE(zve->amtBetrag().cents(), qint64(3240000));
        QCOMPARE(zve->orgBetrag().cents(), qint64(3240000));
        QCOMPARE(zve->programmBetrag().cents(), qint64(3210000));
        QVERIFY(BescheidpruefungWizardData::isGeaendertSeitAbgabe(zve));
        bool change = false;
        // && binds more tightly than ||, so one label has to hold both amounts. The old value in
        // one label and the new one in another would not count.
        for (QLabel* l : check->findChildren<QLabel*>(QStringLiteral("bescheidpruefwidgetAccordionAenderung")))
            change = change || l->text().contains(QStringLiteral("32.400,00")) && l->text().contains(QStringLiteral("32.100,00"));
        QVERIFY(change);
        // Marked like any deviation: the proposed reason names the figures
        // and reaches the letter's facts.
        TBescheidWerte* record = nullptr;
        // Besides the text blocks the call hands back the table's record through the pointer. It
        // must be the very object looked up above, because the mark written further down is read
        // from there.
        const QVector<EinspruchTextblock> blocks =
            d->getEinspruchTextblocks(QStringLiteral("ZuVersteuerndesEinkommen"), QStringLiteral("zvE"), &record);
        QCOMPARE(record, zve);
        QVERIFY(!blocks.isEmpty());
        // The proposed reason is expected second from last among the blocks; its type is checked
        // before its text is read.
        const EinspruchTextblock& grund = blocks.at(blocks.size() - 2);
        QCOMPARE(grund.type, EinspruchTextblock::Grund);
        QVERIFY2(grund.text.contains(QStringLiteral("32.100,00")), qPrintable(grund.text));
        // Does what accepting the objection dialog would do: it writes the blocks into the table's
        // record and sets the objection mark, without opening a dialog.
        kltBescheidEinspruchDialog::writeToCase(d, blocks);
        QCOMPARE(zve->einspruch(), int(TBescheidWerte::EinspruchJa));
        // Marks written straight into the table do not show the objection step by themselves here;
        // checkSteps looks at the marks again and makes step 4 visible.
        check->checkSteps();
        QVERIFY(wizard.isStepVisible(4));
        const Musterbriefe::BriefAngaben facts = d->getBriefAngaben();
        // Only the one marked row may reach the letter, not each row that the added costs changed.
        // value(0) gives an empty string for an empty list, so a missing reason fails the check
        // instead of stopping the program.
        QCOMPARE(facts.punkte.size(), 1);
        QVERIFY2(facts.gruende.value(0).contains(QStringLiteral("anzusetzen sind 32.100,00 € statt der im Bescheid "
                                                               "angesetzten 32.400,00 €")),
                 qPrintable(facts.gruende.value(0)));
    }

    void checkListsMarkedPointsAndShowsTheObjectionStep()
    {
        // Besides the result this case deviates only in the church tax (50 € assessed), which
        // makes the Soli marked below a value without deviation.
        fallMitBescheid(20000);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QVERIFY(wizard.showNextStep());
        QCOMPARE(wizard.currentStepId(), 2);
        QCOMPARE(wizard.navigationButtonTexts().forward, QStringLiteral("Weiter: Prüfung abschließen"));
        QVERIFY(!wizard.isStepVisible(4));
        BescheidpruefungWizardData* d = daten(wizard);
        // A mark on a value that does not deviate has no part: it is not listed.
        markiere(d->getBds003(), QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("<p>Soli</p>"));
        auto* check = step<BescheidpruefungStepBescheidpruefung>(wizard, 2);
        // The mark on the Soli is in the table, yet the step must stay hidden: it depends on the
        // points that are listed, not on marks alone.
        check->checkSteps();
        QVERIFY(!wizard.isStepVisible(4));
        markiere(d->getBds003(), QStringLiteral("Kirchensteuer"), QStringLiteral("<p>Ich bin kein Kirchenmitglied.</p>"));
        check->checkSteps();
        QVERIFY(wizard.isStepVisible(4));
        QCOMPARE(d->getEinsprueche().size(), 1);
        // Each entry is a pair whose first part is the variable's name. The earlier mark on the
        // Soli must not have slipped in beside the church tax.
        QCOMPARE(d->getEinsprueche().first().first, QStringLiteral("Kirchensteuer"));
        QCOMPARE(check->segmentControl()->count(), 4);
        // The list drawn in the relevant segment and the list kept by the data must be the same,
        // so the view cannot offer a point that the letter leaves out.
        QCOMPARE(check->pruefwidget(BescheidpruefungStepBescheidpruefung::SegmentRelevant)->getEinspruchItems(),
                 d->getEinsprueche());
        // Without this the step forward would ask about unread deviations, a question this test
        // has not scripted.
        allesGeprueft(wizard);
        QVERIFY(wizard.showNextStep());
        QCOMPARE(wizard.currentStepId(), 3);
        QCOMPARE(wizard.navigationButtonTexts().forward, QStringLiteral("Weiter zu Einspruch einlegen"));
        auto* result = step<BescheidpruefungStepErgebnispruefung>(wizard, 3);
        QVERIFY(!result->einspruchGroup()->isHidden());
        QVERIFY(!result->einspruchAnsehen()->isHidden());
    }

    // Differing results: while the step builds, the progress window
    // "Prüfung vorbereiten" stands over it; the information column explains
    // the signs of favourable and unfavourable deviations, what the other
    // values mean, and links to the help.
    void differingResultsExplainedInTheInfoColumn()
    {
        fallMitBescheid(20000);
        Interaction::ScriptGuard script;
        QStringList progress;
        // Installed before the wizard is built, so that a progress window shown at any time from
        // construction to step 2 is recorded.
        ShownProgress shown(&progress);
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QVERIFY(wizard.showNextStep());
        auto* check = step<BescheidpruefungStepBescheidpruefung>(wizard, 2);
        QVERIFY(progress.contains(QStringLiteral("Prüfung vorbereiten")));
        // The titles above prove that the window appeared; the count, the top-level windows and
        // the children of the step below prove that it is gone again and that none is left waiting
        // in a hidden state.
        QCOMPARE(kxProgressDialog::openCount(), 0);
        // Closed once the step stands: no progress window is left on screen.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<kxProgressDialog*>(w))
                QVERIFY2(!p->isVisible(), qPrintable(QStringLiteral("offen: ") + p->windowTitle()));
        QVERIFY(check->findChildren<kxProgressDialog*>().isEmpty());
        const QString text = check->infocenter()->infoPanel()->textLabel()->text();
        // The parts are UTF-8 literals with umlauts, so they go through fromUtf8 before the
        // comparison. The list takes one phrase for each thing the column must explain, together
        // with the target and the words of the help link.
        for (const char* part : {"Relevante Abweichung zu Ihren Gunsten", "Relevante Abweichung zu Ihren Ungunsten",
                                 "Die anderen Werte stimmen entweder überein",
                                 "Einige Werte werden von einzelnen Bundesländern gar nicht übermittelt",
                                 "help:///tech/elster_herunterladensteuerbescheid.html", "mehr ..."})
            QVERIFY2(text.contains(QString::fromUtf8(part)), part);
        // The text for agreeing results is asked from the static function directly, since this
        // case deviates and would not show it.
        QVERIFY(BescheidpruefungStepBescheidpruefung::infoText(false).contains(
            QStringLiteral("Die Ergebnisse von Finanzamt und Programm stimmen überein.")));
        QVERIFY(BescheidpruefungStepBescheidpruefung::infoText(false).contains(
            QStringLiteral("Nur der Papiersteuerbescheid ist rechtlich relevant.")));
    }

    // Leaving the check forward with an unchecked relevant deviation asks
    // first: going on checking stays, the result anyway goes on.
    void reminderOnUncheckedDeviations_data()
    {
        QTest::addColumn<int>("antwort");
        QTest::addColumn<int>("schritt");
        QTest::newRow("go on checking") << 0 << 2;
        QTest::newRow("to the result anyway") << 1 << 3;
    }
    void reminderOnUncheckedDeviations()
    {
        QFETCH(int, antwort);
        QFETCH(int, schritt);
        fallMitBescheid(20000);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QVERIFY(wizard.showNextStep());
        auto* check = step<BescheidpruefungStepBescheidpruefung>(wizard, 2);
        // Secures the precondition: without an unchecked deviation the reminder would not appear
        // and both rows would lose their meaning.
        QVERIFY(check->pruefwidget(BescheidpruefungStepBescheidpruefung::SegmentAlles)->getUngepruefteItems().size() > 0);
        // The handler presses the dialog's own button instead of returning a fixed code, so the
        // link between each button and its result is tested as well. A dialog of another class is
        // rejected.
        script.expect(Kind::Dialog).title(QStringLiteral("Steuerbescheid prüfen")).onDialog([&](QDialog* d) {
            auto* reminder = qobject_cast<BescheidpruefungPruefMessage*>(d);
            if (!reminder)
                return int(QDialog::Rejected);
            (antwort == 0 ? reminder->weiterPruefenButton() : reminder->zumErgebnisButton())->click();
            return reminder->result();
        });
        // Only the answer "to the result anyway" may let the step succeed; the wizard's own return
        // value and its current step must agree on that.
        QCOMPARE(wizard.showNextStep(), antwort == 1);
        QVERIFY(script.verify());
        QCOMPARE(wizard.currentStepId(), schritt);
        // Everything checked: no question any more.
        if (antwort == 0) {
            // Nothing further is scripted here, so with all deviations read the wizard has to go
            // on without asking.
            allesGeprueft(wizard);
            QVERIFY(wizard.showNextStep());
            QCOMPARE(wizard.currentStepId(), 3);
        }
    }

    // The reminder speaks of the relevant deviations, and only they hold the
    // user back: a church tax 5 € apart (slight, up to 10 €) left unread lets
    // the check be left without the question once the relevant result is
    // read; 50 € apart it is relevant and the reminder comes.
    void reminderCountsTheRelevantDeviationsOnly_data()
    {
        // The assessed church tax in cents: "500" is 5 € and below the limit of 10 €, "5000" is 50
        // € and above it.
        QTest::addColumn<QString>("kirchensteuer");
        QTest::addColumn<bool>("erinnert");
        QTest::newRow("slight, unread") << "500" << false;
        QTest::newRow("relevant, unread") << "5000" << true;
    }
    void reminderCountsTheRelevantDeviationsOnly()
    {
        QFETCH(QString, kirchensteuer);
        QFETCH(bool, erinnert);
        Steuer* fall = BescheidFall::neu();
        // The result itself differs by 200 € in both rows. It is always a relevant deviation and
        // has to be read first, so that only the church tax decides whether the reminder comes.
        BescheidFall::mitBescheid(fall, BescheidFall::bescheid({{QStringLiteral("ZahlungErstattungAbschlusszahlung"),
                                                                QString::number(programmwert() + 20000)},
                                                               {QStringLiteral("Kirchensteuer"), kirchensteuer}}));
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QVERIFY(wizard.showNextStep());
        auto* check = step<BescheidpruefungStepBescheidpruefung>(wizard, 2);
        QVERIFY(check);
        // The user opens the result's deviation and reads it; the church tax stays unread.
        BescheidpruefungPruefwidget* alles = check->pruefwidget(BescheidpruefungStepBescheidpruefung::SegmentAlles);
        BescheidpruefungPruefAccordion* ergebnis = nullptr;
        bool kirchensteuerGezeigt = false;
        // Looks through all accordions of the "Alles" segment once and takes two things from them:
        // the part of the result, to be opened, and whether the church tax is shown at all.
        for (auto* part : alles->findChildren<BescheidpruefungPruefAccordion*>()) {
            if (part->getVariable() == QLatin1String("ZahlungErstattungAbschlusszahlung"))
                ergebnis = part;
            kirchensteuerGezeigt = kirchensteuerGezeigt || part->getVariable() == QLatin1String("Kirchensteuer");
        }
        QVERIFY(ergebnis);
        // Every deviation, the slight one too, is shown under "Alles" to be read and marked.
        QVERIFY(kirchensteuerGezeigt);
        ergebnis->setStateAnimated(AccordionOpen);
        // Opening is animated and the read mark need not be set when the call returns, so the
        // check repeats for a while instead of looking only once.
        QTRY_VERIFY(!ergebnis->isUngelesen());
        QStringList frage;
        if (erinnert)
            script.expect(Kind::Dialog).title(QStringLiteral("Steuerbescheid prüfen")).onDialog([&](QDialog* d) {
                for (QLabel* l : d->findChildren<QLabel*>())
                    frage << l->text();
                // Rejecting counts as staying, which is why the wizard is expected at step 2
                // afterwards. The texts are gathered here because the dialog may be gone once the
                // handler has returned.
                return int(QDialog::Rejected);
            });
        // In the slight row no dialog has been scripted; the step has to succeed without any
        // question although the church tax is still unread.
        QCOMPARE(wizard.showNextStep(), !erinnert);
        QVERIFY(script.verify());
        QCOMPARE(wizard.currentStepId(), erinnert ? 2 : 3);
        if (erinnert)
            QVERIFY2(frage.contains(QStringLiteral("Sie haben noch nicht alle relevanten Abweichungen geprüft.")),
                     qPrintable(frage.join('\n')));
    }

    // The reminder's legend shows the marks of the check as the check draws
    // them: the colour of an unchecked deviation's bar and, once checked,
    // that of a checked one are pixels of the legend the reminder shows.
    void reminderShowsTheMarksOfTheCheck()
    {
        fallMitBescheid(20000);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QVERIFY(wizard.showNextStep());
        auto* check = step<BescheidpruefungStepBescheidpruefung>(wizard, 2);
        BescheidpruefungPruefAccordion* unchecked = nullptr;
        // Takes the first unread part that is found; which variable it belongs to does not matter,
        // only the colours of its bar.
        for (auto* part : check->findChildren<BescheidpruefungPruefAccordion*>())
            if (!unchecked && part->isUngelesen())
                unchecked = part;
        QVERIFY(unchecked);
        auto* bar = unchecked->header()->findChild<KLT::AccordionColoredIndicator*>();
        QVERIFY(bar);
        // The bar has not been laid out, because the wizard is not shown. It is given its
        // preferred size so that grab paints it as the user would see it.
        bar->resize(bar->sizeHint());
        // Takes the colour five pixels from the left at half height. The bar is painted anew at
        // each call, so the same lambda gives the colour before and after the part is marked as
        // read.
        const auto barColour = [bar] { return bar->grab().toImage().pixelColor(5, bar->height() / 2); };
        const QColor uncheckedColour = barColour();
        unchecked->toggleMarkAsRead();
        QVERIFY(!unchecked->isUngelesen());
        const QColor checkedColour = barColour();
        // If both states had the same colour, the two searches in the legend below would say
        // nothing about telling them apart.
        QVERIFY(uncheckedColour != checkedColour);

        // The reminder is only built, not run, so nothing has to be scripted for it.
        BescheidpruefungPruefMessage reminder;
        QLabel* legend = nullptr;
        for (QLabel* l : reminder.findChildren<QLabel*>())
            if (l->text().contains(QStringLiteral("Ungeprüfte Abweichungen")))
                legend = l;
        QVERIFY(legend);
        legend->resize(legend->sizeHint());
        const QImage shown = legend->grab().toImage();
        // Searches the legend's picture for one pixel of exactly this colour. Blended edge pixels
        // do not match, so the mark must be drawn with an area of the plain colour.
        const auto holds = [&shown](const QColor& c) {
            for (int y = 0; y < shown.height(); ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixelColor(x, y) == c)
                        return true;
            return false;
        };
        QVERIFY2(holds(uncheckedColour), qPrintable(uncheckedColour.name()));
        QVERIFY2(holds(checkedColour), qPrintable(checkedColour.name()));
    }

    void nothingChanged()
    {
        fallMitBescheid(20000);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QVERIFY(wizard.showNextStep());
        allesGeprueft(wizard);
        QVERIFY(wizard.showNextStep());
        QCOMPARE(wizard.currentStepId(), 3);
        auto* result = step<BescheidpruefungStepErgebnispruefung>(wizard, 3);
        BescheidpruefungWizardData* d = daten(wizard);
        // A wizard that finds no deviation hides the result step, so the state is made by hand:
        // step 3 is reached with a difference, then the deviations are emptied and the page is
        // built again by showStep.
        d->setAbweichungen({});
        result->showStep();
        QVERIFY(!result->resultBox()->isHidden());
        QVERIFY(result->resultBox()->text().contains(QStringLiteral("Nichts geändert")));
        QVERIFY(result->einspruchGroup()->isHidden());
        // Without a change there is nothing to object to, so the choice of how to send it has to
        // go as well, and the button now finishes instead of leading on.
        QVERIFY(result->versandGroup()->isHidden());
        QCOMPARE(wizard.navigationButtonTexts().forward, QStringLiteral("Fertig"));
    }

    void placeholdersAsked_data()
    {
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<bool>("weiter");
        QTest::newRow("edit") << "Einspruch bearbeiten" << false;
        QTest::newRow("make it anyway") << "Einspruch dennoch erzeugen" << true;
    }
    void placeholdersAsked()
    {
        QFETCH(QString, antwort);
        QFETCH(bool, weiter);
        fallMitBescheid(20000);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QVERIFY(wizard.showNextStep());
        BescheidpruefungWizardData* d = daten(wizard);
        // Five placeholders in square brackets, two more than the question is meant to show.
        markiere(d->getBds003(), QStringLiteral("Kirchensteuer"),
                 QStringLiteral("<p>[Eins] [Zwei] [Drei] [Vier] [Fuenf]</p>"));
        allesGeprueft(wizard);
        QVERIFY(wizard.showNextStep());
        auto* result = step<BescheidpruefungStepErgebnispruefung>(wizard, 3);
        // The letter is chosen because it is a way that does not require a reasoning, which keeps
        // that other check out of this test.
        result->briefButton()->setChecked(true);
        script.expect(Kind::Selection)
            .title(QStringLiteral("Platzhalter gefunden"))
            .text(QStringLiteral("Platzhalter in eckigen Klammern enthalten"))
            .answer(antwort);
        // The step itself is asked, not the wizard, so the page does not change and the stored
        // data can be looked at afterwards.
        QCOMPARE(result->checkInput(WizardStepForward), weiter);
        QVERIFY(script.verify());
        const QList<Interaction::Question> asked = script.asked();
        QCOMPARE(asked.size(), 1);
        // The first three of the five, each shown with its surroundings.
        const QString text = asked.first().text;
        // The colour before the name tells a placeholder shown as such from one that only stands
        // in another's surroundings. [Vier] and [Fuenf] may therefore occur as plain text but not
        // with the colour.
        for (const char* p : {"[Eins]", "[Zwei]", "[Drei]"})
            QVERIFY2(text.contains(QStringLiteral("#1f4e79\">") + QLatin1String(p)), p);
        QVERIFY(!text.contains(QStringLiteral("#1f4e79\">[Vier]")));
        QVERIFY(!text.contains(QStringLiteral("#1f4e79\">[Fuenf]")));
        // The chosen way is stored in both rows, also when the user goes back to edit.
        QCOMPARE(d->getVersandart(), 2);
    }

    void reasoningNeededForElectronicWays_data()
    {
        // The way is 1 for ELSTER, 2 for the letter and 3 for the e-mail, the same numbers that
        // getVersandart returns. Despite the test's name only ELSTER is refused without a
        // reasoning; the e-mail passes.
        QTest::addColumn<int>("weg");
        QTest::addColumn<bool>("meldung");
        QTest::newRow("ELSTER") << 1 << true;
        QTest::newRow("letter") << 2 << false;
        QTest::newRow("e-mail") << 3 << false;
    }
    void reasoningNeededForElectronicWays()
    {
        QFETCH(int, weg);
        QFETCH(bool, meldung);
        fallMitBescheid(20000);
        Interaction::ScriptGuard script;
        BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard.start();
        QVERIFY(wizard.showNextStep());
        BescheidpruefungWizardData* d = daten(wizard);
        // Marked as an objection but with an empty text: the point is listed, so the result page
        // offers the ways of sending, while the reasoning is missing.
        markiere(d->getBds003(), QStringLiteral("Kirchensteuer"), QString());
        allesGeprueft(wizard);
        QVERIFY(wizard.showNextStep());
        auto* result = step<BescheidpruefungStepErgebnispruefung>(wizard, 3);
        (weg == 1 ? result->elsterButton() : weg == 2 ? result->briefButton() : result->mailButton())->setChecked(true);
        // The message is scripted only for ELSTER. For the other ways the check has to pass
        // without any message.
        if (meldung)
            script.expect(Kind::Message)
                .title(QStringLiteral("Fehler"))
                .text(QStringLiteral("Sie haben Ihren Einspruch bislang nicht begründet. Bitte ergänzen Sie die Begründung."))
                .answer(QStringLiteral("OK"));
        QCOMPARE(result->checkInput(WizardStepForward), !meldung);
        QVERIFY(script.verify());
        // The way is stored before the check refuses, so the user's choice is not lost while the
        // reasoning is added.
        QCOMPARE(d->getVersandart(), weg);
    }

    void objectionPageTexts_data()
    {
        QTest::addColumn<int>("weg");
        QTest::addColumn<bool>("testversand");
        QTest::addColumn<QString>("text");
        QTest::newRow("letter") << 2 << false << "Jetzt drucken";
        QTest::newRow("e-mail") << 3 << false << "Jetzt E-Mail erzeugen";
        QTest::newRow("ELSTER") << 1 << false << "Jetzt senden";
        // Test sending changes the text only here; the rows for letter and e-mail run with the
        // option off.
        QTest::newRow("ELSTER, test sending") << 1 << true << "Testweise senden";
    }
    void objectionPageTexts()
    {
        QFETCH(int, weg);
        QFETCH(bool, testversand);
        QFETCH(QString, text);
        // Set before the wizard is built, because the page's texts depend on it.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(testversand), QStringLiteral("ElsterTestversandAnwender"),
                                                       QStringLiteral("Printer"));
        BescheidpruefungWizard* wizard = objectionWizard(weg);
        QVERIFY(wizard);
        QCOMPARE(wizard->currentStepId(), 4);
        QCOMPARE(wizard->navigationButtonTexts().forward, text);
        QCOMPARE(wizard->navigationButtonTexts().finish, text);
        // One button of the action, the one that does it.
        QList<QPushButton*> named;
        // Gathers each button of the wizard that shows the action's text and is not hidden. A
        // second one on the page itself would make the list longer than the one entry expected
        // below.
        for (QPushButton* b : wizard->findChildren<QPushButton*>())
            if (b->text() == text && !b->isHidden())
                named << b;
        QCOMPARE(named, QList<QPushButton*>{wizard->finishButton()});
        QVERIFY(wizard->finishButton()->isEnabled());
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        auto* title = page->findChild<QLabel*>(QStringLiteral("einspruch-testversand-title"));
        // Looked at only for ELSTER; for the letter and the e-mail the test makes no demand on
        // this title. The label may be missing altogether when test sending is off, hence the null
        // check.
        if (weg == 1)
            QCOMPARE(title && !title->isHidden(), testversand);
        // Going back must restore the text of step 3. The action's text belongs to the objection
        // page and may not stick to the shared button.
        QVERIFY(wizard->showPreviousStep());
        QCOMPARE(wizard->navigationButtonTexts().forward, QStringLiteral("Weiter zu Einspruch einlegen"));
        // objectionWizard hands over a wizard without a parent, so the test that asked for it
        // deletes it.
        delete wizard;
    }

    void objectionPageFitsTheScreen_data()
    {
        QTest::addColumn<int>("weg");
        QTest::newRow("ELSTER") << 1;
        QTest::newRow("letter") << 2;
        QTest::newRow("e-mail") << 3;
    }
    void objectionPageFitsTheScreen()
    {
        QFETCH(int, weg);
        // A 1280x800 screen: the frame must not be forced beyond it, long
        // texts wrap instead.
        KltServices::Desktop::Recorder desktop;
        // The recorder replaces the real screen, so the result does not depend on the machine. It
        // is set before the wizard is built, so that sizes taken from the screen already follow
        // it.
        desktop.setScreenGeometry(QRect(0, 0, 1280, 800));
        BescheidpruefungWizard* wizard = objectionWizard(weg);
        QVERIFY(wizard);
        QCOMPARE(wizard->currentStepId(), 4);
        const QRect screen = KltServices::Desktop::screenGeometry(wizard);
        // In a frame as the program shows it.
        QDialog frame;
        auto* layout = new QVBoxLayout(&frame);
        layout->setContentsMargins(0, 0, 0, 0);
        // Adding the wizard to the layout makes the frame its parent. The frame deletes it when it
        // goes out of scope, which is why this test has no delete of its own.
        layout->addWidget(wizard);
        // Much smaller than the screen. If the wizard's minimum size is larger, the layout forces
        // the frame to grow, and the checks below measure how far.
        frame.resize(760, 520);
        frame.show();
        // Sizes are final only once the window has been shown and laid out; before that the widths
        // below would be default values.
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // The options column is as wide as its view: nothing cut off at the side.
        auto* options = wizard->findChild<QWidget*>(QStringLiteral("einspruch-optionscontainer"));
        QVERIFY(options && options->parentWidget());
        // The parent is the visible part of the scroll area. A wider container would be cut off at
        // the right or need sideways scrolling.
        QVERIFY2(options->width() <= options->parentWidget()->width(),
                 qPrintable(QStringLiteral("%1 > %2").arg(options->width()).arg(options->parentWidget()->width())));
        QVERIFY2(frame.width() <= screen.width(), qPrintable(QString::number(frame.width())));
        QVERIFY2(frame.height() <= screen.height(), qPrintable(QString::number(frame.height())));
        // The frame could fit by chance at its present size; the wizard's own minimum tells
        // whether its content would ever force it past the screen.
        QVERIFY2(wizard->minimumSizeHint().width() <= screen.width(),
                 qPrintable(QString::number(wizard->minimumSizeHint().width())));
        // Saves pictures of steps 4 and 3 only when this variable names a folder. In a normal run
        // it is empty and the block does nothing.
        if (const QByteArray shots = qgetenv("QUON_SCREENSHOT_DIR"); !shots.isEmpty()) {
            frame.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("bescheidpruefung-schritt4-%1.png").arg(weg)));
            QVERIFY(wizard->showPreviousStep());
            frame.grab().save(QDir(QString::fromLocal8Bit(shots)).filePath(QStringLiteral("bescheidpruefung-schritt3-%1.png").arg(weg)));
        }
    }

    void noCertificateStoresPaperSubmission()
    {
        // One certificate path is stored before the page is built, so the box has three entries:
        // none, this certificate, and the one for adding or editing.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QStringLiteral("/tmp/zertifikat.pfx")), QStringLiteral("ElsterSigPath"),
                                                       QStringLiteral("Printer"));
        BescheidpruefungWizard* wizard = objectionWizard(1);
        QVERIFY(wizard);
        QComboBox* box = step<BescheidpruefungStepEinspruch>(*wizard, 4)->certificateBox();
        QVERIFY(box);
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->itemText(0), QStringLiteral("Kein ELSTER-Zertifikat ausgewählt"));
        QCOMPARE(box->itemText(2), QStringLiteral("Zertifikat hinzufügen oder bearbeiten"));
        // Choosing the certificate stores two things: its number as the selection, and 4 as the
        // kind of submission.
        box->setCurrentIndex(1);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), QStringLiteral("Printer")).toInt(), 4);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigSelection"), QStringLiteral("Printer")).toInt(), 1);
        // Choosing "none" changes only the kind of submission, from 4 to 2. The selection keeps
        // the value 1, so code that wants to know whether a certificate is in use must look at
        // Abgabeart and not at the selection alone.
        box->setCurrentIndex(0);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), QStringLiteral("Printer")).toInt(), 2);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigSelection"), QStringLiteral("Printer")).toInt(), 1);
        // Sending without a certificate is refused before anything goes out.
        Interaction::ScriptGuard script;
        // objectionWizard ran under a script guard of its own that ended with the call, so
        // messages from here on need this new one.
        script.expect(Kind::Message).text(QStringLiteral("Bitte wählen Sie ein Zertifikat aus.")).answer(QStringLiteral("OK"));
        QVERIFY(!step<BescheidpruefungStepEinspruch>(*wizard, 4)->checkInput(WizardStepForward));
        QVERIFY(script.verify());
        delete wizard;
    }

    // Without any certificate "Zertifikat hinzufügen oder bearbeiten" adds
    // the first one; it is then the chosen one, in the box and in the
    // settings the sending reads, so the objection goes out with it.
    void addedCertificateIsTheSavedChoice()
    {
        const QString Printer = QStringLiteral("Printer");
        // These options are written to the store and not only held in memory. The guard puts the
        // former values back at the end of the test, also when a check fails half-way.
        kxOptionsScopeGuard keep({{KLT::ElsterSignatureList::GroupName, Printer},
                                  {QStringLiteral("ElsterSigSelection"), Printer},
                                  {QStringLiteral("ElsterSigPath"), Printer},
                                  {QStringLiteral("Abgabeart"), Printer}});
        kxOptionGroup group(KLT::ElsterSignatureList::GroupName, Printer);
        group.clear();
        // The emptied group is written at once, so the wizard built later finds no stored
        // certificate.
        QVERIFY(group.write());
        kxOptionsGlobal::updateOptionData(DatenTyp(), QStringLiteral("ElsterSigPath"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(), QStringLiteral("ElsterSigSelection"), Printer);
        // Starts at 2, the value for no certificate, so that the 4 checked at the end can only
        // come from adding one.
        kxOptionsGlobal::updateOptionData(DatenTyp(2), QStringLiteral("Abgabeart"), Printer);
        QTemporaryDir pki;
        // Creates certificates for the test in the temporary folder, among them the user.pfx used
        // below. The folder has to exist until the dialog has read the file.
        QVERIFY(ElsterTestPki::make(pki.path()));
        const QString file = QDir(pki.path()).filePath(QStringLiteral("user.pfx"));
        BescheidpruefungWizard* wizard = objectionWizard(1);
        QVERIFY(wizard);
        QComboBox* box = step<BescheidpruefungStepEinspruch>(*wizard, 4)->certificateBox();
        QVERIFY(box);
        // Only "none" and "add or edit" are there, so the last entry is the one that opens the
        // dialog.
        QCOMPARE(box->count(), 2);
        Interaction::ScriptGuard script;
        // Scripted before the entry is chosen, because the change of index opens the dialog from
        // within setCurrentIndex.
        script.expect(Kind::Dialog).title(QStringLiteral("Neues ELSTER-Zertifikat hinzufügen")).onDialog([&](QDialog* d) {
            auto* edit = qobject_cast<KLT::ElsterSignatureEditDialog*>(d);
            if (!edit)
                return int(QDialog::Rejected);
            edit->pathField()->setText(file);
            edit->pinField()->setText(QStringLiteral("123456"));
            // accept runs the dialog's own handling of the input, and result reports what came of
            // it. A dialog that stayed open over a wrong PIN would not be taken for accepted.
            edit->accept();
            return edit->result();
        });
        box->setCurrentIndex(box->count() - 1);
        QVERIFY(script.verify());
        // The new certificate takes its place between the two fixed entries and is selected, so
        // the box no longer stands on the entry that opened the dialog.
        QCOMPARE(box->count(), 3);
        QCOMPARE(box->currentData().toInt(), 1);
        // The name comes out of the certificate file; it was not typed in anywhere in the dialog.
        QVERIFY2(box->currentText().contains(QStringLiteral("Erika Musterfrau")), qPrintable(box->currentText()));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigSelection"), Printer).toInt(), 1);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), Printer).toInt(), 4);
        delete wizard;
    }

    // Without a data object the step makes nothing, and says so: it never
    // reports an objection made.
    void objectionStepWithoutDataFails()
    {
        // A plain wizard without a data object, so the page finds no assessment data behind it.
        Wizard plain(nullptr);
        BescheidpruefungStepEinspruch page(nullptr, &plain, QStringLiteral("Einspruch"));
        Interaction::ScriptGuard script;
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("Daten der Bescheidprüfung fehlen"))
            .answer(QStringLiteral("OK"));
        // The message alone is not enough: the answer must be false too, otherwise the wizard
        // would go on as if the objection had been made.
        QVERIFY(!page.checkInput(WizardStepForward));
        QVERIFY(script.verify());
    }

    void letterOnTheProgramsPdfPrinter()
    {
        BescheidpruefungWizard* wizard = objectionWizard(2);
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        // The preview file in the writable home folder.
        const QString preview = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("Einspruch.pdf"));
        // The page has made its preview by the time it is shown, and lists that file as its one
        // item to print.
        QCOMPARE(page->printItems().size(), 1);
        // Both sides are turned into absolute paths, so a different spelling of the same file does
        // not count as a difference.
        QCOMPARE(QFileInfo(page->printItems().first().first).absoluteFilePath(), QFileInfo(preview).absoluteFilePath());
        const QString vorschau = pdfText(preview);
        // The case is of 2018 while the program runs on for 2019: the assessed year counts.
        QVERIFY2(vorschau.contains(QStringLiteral("für 2018 vom 02.09.2019 lege ich Einspruch ein.")), qPrintable(vorschau));
        QVERIFY2(vorschau.contains(QStringLiteral("Kirchensteuer")), qPrintable(vorschau));
        QVERIFY2(vorschau.contains(QStringLiteral("Ich bin kein Kirchenmitglied.")), qPrintable(vorschau));
        QVERIFY(page->printerBox()->itemText(0) == BescheidpruefungStepEinspruch::pdfDruckerName());
        // The program's own PDF printer is the first entry in the box, whatever printers the
        // machine has. With it the letter goes through the file dialog that is scripted below.
        page->printerBox()->setCurrentIndex(0);

        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("brief.pdf"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(QString());  // cancelled: nothing written
        QVERIFY(!page->checkInput(WizardStepForward));
        QVERIFY(!QFile::exists(target));
        // Over an earlier file, failing just before the letter takes its
        // name: the user is told, the earlier file is whole, nothing is recorded.
        QFile earlier(target);
        // Any content would do for the earlier file; it only has to be recognisable byte for byte
        // afterwards.
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("%PDF-1.4 frueher\n");
        earlier.close();
        script.expect(Kind::FileSave).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("unverändert")).answer(QStringLiteral("OK"));
        // Makes the saving fail at the last moment, when the new letter is complete but has not
        // yet taken the target's name.
        KltSafeFile::setFailBeforeRename(1);
        const bool stepped = page->checkInput(WizardStepForward);
        // Switched off before the result is checked. A failing QVERIFY leaves the function at
        // once, and the forced failure would then hit later tests as well.
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY(!stepped);
        QVERIFY(script.verify());
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("%PDF-1.4 frueher\n"));
        earlier.close();
        // Hidden files are listed too, so a temporary file left beside the letter would be noticed
        // whatever it is called.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("brief.pdf")});
        // A letter that was not written must not appear in the case as an objection made.
        QVERIFY(AbgabeContainer().getSortedAbgabeList({7}, BESITZER_STPFL).isEmpty());
        // The same target again, now without the forced failure: the letter replaces the earlier
        // file, and only then does the closing dialog follow.
        script.expect(Kind::FileSave).answerValue(target);
        script.expect(Kind::Dialog).title(QStringLiteral("Einspruch erstellt")).answerIndex(QDialog::Accepted);
        QVERIFY(page->checkInput(WizardStepForward));
        QVERIFY(script.verify());
        const QString brief = pdfText(target);
        QVERIFY2(brief.contains(QStringLiteral("Einspruch ein.")), qPrintable(brief));
        QVERIFY2(brief.contains(QStringLiteral("Ich bin kein Kirchenmitglied.")), qPrintable(brief));
        // The objection is recorded in the case with its PDF.
        const QList<kltAbgabeDaten> records = AbgabeContainer().getSortedAbgabeList({7}, BESITZER_STPFL);
        // Three attempts, one record: neither the cancelled nor the failed one left a trace.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().getStatus(), 2);
        QCOMPARE(records.first().getDescription(), QStringLiteral("Einspruch"));
        QCOMPARE(records.first().fileCount(kltAbgabeDaten::DokEinspruch), 1);
        // The record refers to its PDF by an identifier in the document container, so the case
        // keeps the letter even if the user's own file is moved or deleted.
        QVERIFY(DocumentContainer().contains(records.first().getDocumentContainerUUID(kltAbgabeDaten::DokEinspruch, 0)));
        delete wizard;
    }

    // The office's address, entered once on the letter way, stands in its
    // block, in both letters and is the route's destination; its name
    // appears once however the case writes it.
    void officeAddressReachesBlockLettersAndRoute()
    {
        // The office's name already begins with "Finanzamt". The checks for "Finanzamt Finanzamt"
        // below make sure that the texts do not put the word in front a second time.
        BescheidpruefungWizard* wizard = objectionWizard(2, QStringLiteral("Finanzamt Mitte"));
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        auto* block = page->findChild<QLabel*>(QStringLiteral("einspruch-finanzamt"));
        QVERIFY(block);
        QVERIFY2(block->text().contains(QStringLiteral("href=\"anschrift\"")), qPrintable(block->text()));
        // While it lives, the recorder collects the addresses that would be opened, so no browser
        // starts and the list can be counted.
        KltServices::Desktop::Recorder desktop;
        // Before the address is known the route leads to the office by name.
        QVERIFY(QMetaObject::invokeMethod(page->finanzamt(), "processLinks", Q_ARG(QString, QStringLiteral("route"))));
        QCOMPARE(desktop.openedUrls().size(), 1);
        QCOMPARE(QUrlQuery(desktop.openedUrls().at(0)).queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded),
                 QStringLiteral("Finanzamt Mitte"));
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).title(QStringLiteral("Anschrift des Finanzamts")).onDialog([](QDialog* d) {
            // The first of each pair is the object name of an input field. If one is missing the
            // handler rejects the dialog, and the block's text checked below stays without the
            // address.
            const QList<QPair<const char*, const char*>> felder = {
                {"strasse", "Musterweg 7"}, {"plz", "10115"}, {"ort", "Berlin"}, {"telefon", "030 1234"},
                {"email", "poststelle@fa-mitte.example"}};
            for (const auto& f : felder) {
                auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(f.first));
                if (!edit)
                    return int(QDialog::Rejected);
                edit->setText(QString::fromUtf8(f.second));
            }
            return int(QDialog::Accepted);
        });
        // The slot is called by name, as a click on the link would reach it. invokeMethod returns
        // false when no slot with this name and argument exists, so a renamed slot is noticed
        // here.
        QVERIFY(QMetaObject::invokeMethod(page->finanzamt(), "processLinks", Q_ARG(QString, QStringLiteral("anschrift"))));
        QVERIFY(script.verify());
        QVERIFY2(block->text().contains(QStringLiteral("Musterweg 7<br>10115 Berlin")), qPrintable(block->text()));
        QVERIFY(!block->text().contains(QStringLiteral("Finanzamt Finanzamt")));
        QVERIFY(QMetaObject::invokeMethod(page->finanzamt(), "processLinks", Q_ARG(QString, QStringLiteral("route"))));
        // The recorder still holds the first address, so the second entry belongs to this call.
        QCOMPARE(desktop.openedUrls().size(), 2);
        const QUrlQuery route(desktop.openedUrls().at(1));
        // The office's name is now followed by street, postcode and town, while the first call had
        // only the name to go by.
        QCOMPARE(route.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded),
                 QStringLiteral("Finanzamt Mitte, Musterweg 7, 10115 Berlin"));
        // The letter filled from the case and the printed one.
        QTextDocument filled;
        // toPlainText turns the breaks of the HTML into line ends, so the address can be checked
        // as whole lines in their order.
        filled.setHtml(page->letterHtml());
        const QString brief = filled.toPlainText();
        QVERIFY2(brief.contains(QStringLiteral("An das Finanzamt Mitte\nMusterweg 7\n10115 Berlin")), qPrintable(brief));
        bool forMail = false;
        // The caller owns the returned document; the unique_ptr deletes it, also when a check
        // below ends the test early.
        std::unique_ptr<QTextDocument> printed(page->createEinspruchDocument(forMail));
        const QString gedruckt = printed->toPlainText();
        QVERIFY2(gedruckt.contains(QStringLiteral("Finanzamt Mitte\nMusterweg 7\n10115 Berlin")), qPrintable(gedruckt));
        // The letter on screen and the printed one are made by different functions, so both go
        // through the same checks. Each has to close with the taxpayer's name as its signature.
        for (const QString& text : {brief, gedruckt}) {
            QVERIFY2(!text.contains(QStringLiteral("Finanzamt Finanzamt")), qPrintable(text));
            QVERIFY2(text.trimmed().endsWith(QStringLiteral("Erika Musterfrau")), qPrintable(text));
        }
        delete wizard;
    }

    // A case that names no office: the block says so and offers the entry;
    // name, address, opening hours, fax and post-office box entered there
    // stand in the block and address the letter, and a second entry corrects
    // what the first one gave.
    void officeEnteredWhereTheCaseNamesNoneAndCorrected()
    {
        // An empty QString picks the overload that enters an office name, and so leaves the case
        // with an empty one.
        BescheidpruefungWizard* wizard = objectionWizard(2, QString());
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        auto* block = page->findChild<QLabel*>(QStringLiteral("einspruch-finanzamt"));
        QVERIFY(block);
        QVERIFY2(block->text().contains(QStringLiteral("noch nicht angegeben")), qPrintable(block->text()));
        QVERIFY(block->text().contains(QStringLiteral("href=\"anschrift\"")));
        const auto fill = [](const QList<QPair<const char*, const char*>>& felder) {
            // The inner lambda copies the list of fields, because it runs later, when the dialog
            // opens and the argument of fill is gone.
            return [felder](QDialog* d) {
                for (const auto& f : felder) {
                    auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(f.first));
                    // A field that cannot be edited counts as missing. This covers the name above
                    // all: since the case names no office, the dialog must let the user enter it.
                    if (!edit || edit->isReadOnly())
                        return int(QDialog::Rejected);
                    edit->setText(QString::fromUtf8(f.second));
                }
                return int(QDialog::Accepted);
            };
        };
        {
            // The guard is confined to this block, so that the second dialog below gets a fresh
            // one with its own handler.
            Interaction::ScriptGuard script;
            script.expect(Kind::Dialog).title(QStringLiteral("Anschrift des Finanzamts")).onDialog(fill(
                {{"name", "Finanzamt Köln-Mitte"}, {"strasse", "Am Weidenbach 2"}, {"plz", "50676"}, {"ort", "Köln"},
                 {"oeffnungszeiten", "Mo-Fr 8-12 Uhr"}, {"fax", "0221 9999"}, {"postfach", "Postfach 10 20 30"},
                 {"postfachplz", "50442"}}));
            QVERIFY(QMetaObject::invokeMethod(page->finanzamt(), "processLinks", Q_ARG(QString, QStringLiteral("anschrift"))));
            QVERIFY(script.verify());
        }
        const QString text = block->text();
        // The town was entered only once, as "ort". The post-office box has a postcode of its own
        // (50442) but takes "Köln" from the main address.
        for (const QString& part : {QStringLiteral("Finanzamt Köln-Mitte<br>Am Weidenbach 2<br>50676 Köln"),
                                    QStringLiteral("<b>Öffnungszeiten</b><br>Mo-Fr 8-12 Uhr"),
                                    QStringLiteral("<b>Fax</b><br>0221 9999"),
                                    QStringLiteral("<b>Postfach</b><br>Postfach 10 20 30<br>50442 Köln"),
                                    QStringLiteral("Angaben zum Finanzamt ändern")})
            QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" fehlt in ") + text));
        QTextDocument letter;
        letter.setHtml(page->letterHtml());
        // The letter is built when it is asked for and already holds the address entered a moment
        // ago; the page did not have to be left and opened again.
        QVERIFY2(letter.toPlainText().contains(QStringLiteral("An das Finanzamt Köln-Mitte\nAm Weidenbach 2\n50676 Köln")),
                 qPrintable(letter.toPlainText()));
        {
            Interaction::ScriptGuard script;
            // The handler checks first that the dialog opens with the earlier values and rejects
            // it otherwise; the block would then keep the old street and the last check would
            // fail.
            script.expect(Kind::Dialog).title(QStringLiteral("Anschrift des Finanzamts")).onDialog([](QDialog* d) {
                auto* strasse = d->findChild<QLineEdit*>(QStringLiteral("strasse"));
                auto* fax = d->findChild<QLineEdit*>(QStringLiteral("fax"));
                // The first entry stands in the fields, to be corrected.
                if (!strasse || strasse->text() != QLatin1String("Am Weidenbach 2") || !fax
                    || fax->text() != QLatin1String("0221 9999"))
                    return int(QDialog::Rejected);
                // Only the street is changed. The other fields are accepted with the values the
                // dialog was opened with.
                strasse->setText(QStringLiteral("Am Weidenbach 2-4"));
                return int(QDialog::Accepted);
            });
            QVERIFY(QMetaObject::invokeMethod(page->finanzamt(), "processLinks", Q_ARG(QString, QStringLiteral("anschrift"))));
            QVERIFY(script.verify());
        }
        QVERIFY2(block->text().contains(QStringLiteral("Am Weidenbach 2-4<br>")), qPrintable(block->text()));
        delete wizard;
    }

    // The check's letter, on screen and as printed, for a single and a
    // joint case: the office named once, every fact of the case filled in
    // (no brace or date placeholder left), one voice ("ich" alone, "wir"
    // for a couple), no sample spouse sentence, signed by the taxpayer(s).
    void checksLetterSpeaksForTheCase_data()
    {
        QTest::addColumn<bool>("joint");
        QTest::newRow("single") << false;
        QTest::newRow("joint") << true;
    }
    void checksLetterSpeaksForTheCase()
    {
        QFETCH(bool, joint);
        // The lambda is run by objectionWizard on the new case before the wizard exists, so the
        // page and both letters are built from the finished data.
        BescheidpruefungWizard* wizard = objectionWizard(2, [joint](Steuer* fall) {
            BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Ad0031_\\ad31_Finanzamt.Beide"), QStringLiteral("Finanzamt Mitte"));
            if (joint) {
                BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), DatenTyp(1));
                BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), QStringLiteral("Max"));
                BescheidFall::setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Name"), QStringLiteral("Musterfrau"));
            }
        });
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        QVERIFY(page);
        QTextDocument filled;
        filled.setHtml(page->letterHtml());
        bool forMail = false;
        std::unique_ptr<QTextDocument> printed(page->createEinspruchDocument(forMail));
        QVERIFY(printed);
        // For a couple both names are expected, joined by "und", with the taxpayer first.
        const QString signature = joint ? QStringLiteral("Erika Musterfrau und Max Musterfrau") : QStringLiteral("Erika Musterfrau");
        // Each voice is recognised by two fixed phrases, and the word boundaries keep them from
        // matching inside longer words. Being static, the expressions are compiled only once for
        // both data rows.
        static const QRegularExpression ich(QStringLiteral("\\b(lege ich|beantrage ich)\\b"));
        static const QRegularExpression wir(QStringLiteral("\\b(legen wir|beantragen wir)\\b"));
        for (const QString& text : {filled.toPlainText(), printed->toPlainText()}) {
            // Exactly one occurrence: the name must be there, but not once from the template and
            // again from the case.
            QCOMPARE(text.count(QStringLiteral("Finanzamt Mitte")), 1);
            QVERIFY2(!text.contains(QStringLiteral("Finanzamt Finanzamt")), qPrintable(text));
            QVERIFY2(text.contains(QStringLiteral("für 2018 vom 02.09.2019")), qPrintable(text));
            QVERIFY2(!text.contains(QLatin1Char('{')) && !text.contains(QStringLiteral("[DATUM]")), qPrintable(text));
            // Both directions are needed: a letter that mixes "lege ich" with "beantragen wir"
            // contains the right voice and would pass the first half alone.
            QVERIFY2(text.contains(joint ? wir : ich) && !text.contains(joint ? ich : wir), qPrintable(text));
            // The letter template's sample signature must have been replaced, and not just
            // followed, by the taxpayer's name.
            QVERIFY2(!text.contains(QStringLiteral("Ehefrau")) && !text.contains(Musterbriefe::signatureName()), qPrintable(text));
            QVERIFY2(text.trimmed().endsWith(signature), qPrintable(text));
        }
        delete wizard;
    }

    // "Einspruchsschreiben als PDF speichern": the letter names the point
    // and below it each reason the user wrote for it.
    void savedLetterHoldsTheTypedReasons()
    {
        BescheidpruefungWizard* wizard = objectionWizard(2);
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        TBescheidWerte* w = daten(*wizard)->getBds003()->getWerte(QStringLiteral("Kirchensteuer"));
        QVERIFY(w);
        // Several reasons for one point are kept in a single string, divided by this marker. Its
        // spelling is part of the data format and has to stay as it is.
        w->setEinspruchText(QStringLiteral("<p>Ich bin kein Kirchenmitglied.</p><EINSPRUCHSEPERATOR>"
                                           "<p>Der Austritt gilt seit dem 1. März 2015.</p>"));
        auto* button = page->findChild<QPushButton*>(QStringLiteral("einspruch-brief-pdf"));
        QVERIFY(button);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("schreiben.pdf"));
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).title(QStringLiteral("Einspruchsschreiben als PDF speichern")).answerValue(target);
        script.expect(Kind::Message).title(QStringLiteral("Einspruchsschreiben gespeichert")).answer(QStringLiteral("OK"));
        // The text was changed after the page had been built, so the button has to make the letter
        // from the present data and cannot reuse the preview made earlier.
        button->click();
        QVERIFY(script.verify());
        const QString brief = pdfText(target);
        // Point and reasons follow one another in their order, and the marker between the reasons
        // is gone. pdfText has joined the lines, hence the single blanks.
        QVERIFY2(brief.contains(QStringLiteral("- Kirchensteuer Ich bin kein Kirchenmitglied. Der Austritt gilt seit dem 1. März 2015.")),
                 qPrintable(brief));
        delete wizard;
    }

    void mailThroughTheDesktop()
    {
        BescheidpruefungWizard* wizard = objectionWizard(3);
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        // Takes the mailto address instead of the desktop, so no mail program opens during the
        // test.
        KltServices::Desktop::Recorder desktop;
        Interaction::ScriptGuard script;
        // The user could not send it: nothing is recorded.
        script.expect(Kind::Message).title(QStringLiteral("E-Mail wurde erstellt")).answer(QStringLiteral("Nein"));
        // The mail has been handed to the desktop, but only the user knows whether it was sent.
        // With "Nein" the step stays where it is.
        QVERIFY(!page->checkInput(WizardStepForward));
        QVERIFY(AbgabeContainer().getSortedAbgabeList({7}, BESITZER_STPFL).isEmpty());
        script.expect(Kind::Message).title(QStringLiteral("E-Mail wurde erstellt")).answer(QStringLiteral("Ja"));
        script.expect(Kind::Dialog).title(QStringLiteral("Einspruch versendet")).answerIndex(QDialog::Accepted);
        QVERIFY(page->checkInput(WizardStepForward));
        QVERIFY(script.verify());
        // One address for each attempt: the refused one was opened as well, and the second attempt
        // makes the mail anew.
        QCOMPARE(desktop.openedUrls().size(), 2);
        const QUrl mail = desktop.openedUrls().last();
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        // Subject and text travel as percent-encoded query values; FullyDecoded gives back what
        // the mail program would show.
        const QUrlQuery query(mail);
        QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Einspruch"));
        QVERIFY(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded).contains(QStringLiteral("Ich bin kein Kirchenmitglied.")));
        // Only the attempt that the user confirmed is recorded.
        QCOMPARE(AbgabeContainer().getSortedAbgabeList({7}, BESITZER_STPFL).size(), 1);
        delete wizard;
    }

    void copiesForTheUsersFiles()
    {
        BescheidpruefungWizard* wizard = objectionWizard(2);
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        QTemporaryDir dir;
        QStringList quellen;
        for (int i = 0; i < 3; ++i) {
            quellen << dir.filePath(QStringLiteral("quelle%1.pdf").arg(i));
            QFile f(quellen.last());
            QVERIFY(f.open(QIODevice::WriteOnly));
            // Each source holds its own number, so the content of a copy tells which source it
            // came from. The file is closed when f goes out of scope at the end of the round.
            f.write(QByteArray("%PDF-") + QByteArray::number(i));
        }
        // Replaces the page's own items by three files whose content is known, so the copying can
        // be tested apart from the making of the letter.
        page->setPrintItems({{quellen.at(0), QStringLiteral("a")}, {quellen.at(1), QStringLiteral("b")},
                             {quellen.at(2), QStringLiteral("c")}});
        // The proposed names are numbered from 1, while the list of items starts at index 0.
        const QString name1 = daten(*wizard)->getEinspruchPdfDateiname(false, 1);
        const QString name2 = daten(*wizard)->getEinspruchPdfDateiname(false, 2);
        Interaction::ScriptGuard script;
        // The first copy lands, the second is cancelled: the third is not offered.
        script.expect(Kind::FileSave).answerValue(dir.filePath(QStringLiteral("kopie1.pdf")));
        script.expect(Kind::FileSave).answerValue(QString());
        // Called by its name in the way the page's button would trigger it; false would mean that
        // the slot no longer exists.
        QVERIFY(QMetaObject::invokeMethod(page->versand(), "savePDFFile"));
        QVERIFY(script.verify());
        const QList<Interaction::Question> asked = script.asked();
        // Two questions for three items: cancelling ends the whole round and does not merely skip
        // one file.
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).proposal, name1);
        QCOMPARE(asked.at(1).proposal, name2);
        QFile kopie(dir.filePath(QStringLiteral("kopie1.pdf")));
        QVERIFY(kopie.open(QIODevice::ReadOnly));
        QCOMPARE(kopie.readAll(), QByteArray("%PDF-0"));
        // A target that is the source keeps the file as it is.
        page->setPrintItems({{quellen.at(1), QStringLiteral("b")}});
        // Copying a file over itself must not empty or remove it on the way; the content is
        // checked below.
        script.expect(Kind::FileSave).answerValue(quellen.at(1));
        QVERIFY(QMetaObject::invokeMethod(page->versand(), "savePDFFile"));
        QVERIFY(script.verify());
        QFile same(quellen.at(1));
        QVERIFY(same.open(QIODevice::ReadOnly));
        QCOMPARE(same.readAll(), QByteArray("%PDF-1"));
        // A copy that fails over an existing file leaves that file as it
        // was, says so, and leaves no part behind.
        page->setPrintItems({{dir.filePath(QStringLiteral("verschwunden.pdf")), QStringLiteral("d")}});
        // The source of this item does not exist, so the copy fails while the target already holds
        // the first copy.
        script.expect(Kind::FileSave).answerValue(dir.filePath(QStringLiteral("kopie1.pdf")));
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("konnte nicht")).answer(QStringLiteral("OK"));
        QVERIFY(QMetaObject::invokeMethod(page->versand(), "savePDFFile"));
        QVERIFY(script.verify());
        QFile kept(dir.filePath(QStringLiteral("kopie1.pdf")));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("%PDF-0"));
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("kopie1.pdf.part"))));
        // Failed just before the new copy takes the name: the earlier copy is
        // whole and nothing lies beside it; then the new one replaces it.
        const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        page->setPrintItems({{quellen.at(2), QStringLiteral("c")}});
        KltSafeFile::setFailBeforeRename(1);
        script.expect(Kind::FileSave).answerValue(dir.filePath(QStringLiteral("kopie1.pdf")));
        script.expect(Kind::Message).title(QStringLiteral("Fehler")).text(QStringLiteral("konnte nicht")).answer(QStringLiteral("OK"));
        QVERIFY(QMetaObject::invokeMethod(page->versand(), "savePDFFile"));
        // Reset before the next check, because a failing check would return from the test with the
        // forced failure still set.
        KltSafeFile::setFailBeforeRename(0);
        QVERIFY(script.verify());
        QFile whole(dir.filePath(QStringLiteral("kopie1.pdf")));
        QVERIFY(whole.open(QIODevice::ReadOnly));
        QCOMPARE(whole.readAll(), QByteArray("%PDF-0"));
        // Closed so that the same object can open the file again after it has been replaced.
        whole.close();
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
        script.expect(Kind::FileSave).answerValue(dir.filePath(QStringLiteral("kopie1.pdf")));
        QVERIFY(QMetaObject::invokeMethod(page->versand(), "savePDFFile"));
        QVERIFY(script.verify());
        QVERIFY(whole.open(QIODevice::ReadOnly));
        // Now the content of the third source: the copy was replaced as a whole, and the folder
        // still has the same names as before.
        QCOMPARE(whole.readAll(), QByteArray("%PDF-2"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
        delete wizard;
    }

    void officeBlockAndLinks_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("erlaubt");
        // Only web and mail addresses are to be opened from the office block. The other rows stand
        // for local files, scripts and the program's own slot links, all of which must be refused.
        QTest::newRow("https") << "https://www.finanzamt.example/" << true;
        QTest::newRow("mailto") << "mailto:poststelle@fa.example" << true;
        QTest::newRow("file") << "file:///etc/passwd" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("slot") << "slot:///main/logoutCloudStep1()" << false;
    }
    void officeBlockAndLinks()
    {
        QFETCH(QString, link);
        QFETCH(bool, erlaubt);
        QCOMPARE(BescheidpruefungEinspruchFinanzamt::isAllowedLink(link), erlaubt);
        // The texts are built to disturb the HTML: a tag in the name, and a quote followed by a
        // tag in the mail address, which would end the attribute if it were put in unchanged.
        const QString block = BescheidpruefungEinspruchFinanzamt::block(
            QStringLiteral("Finanzamt <b>Mitte</b>"), QStringLiteral("Weg 1"), QStringLiteral("10115"), QStringLiteral("Berlin"),
            QStringLiteral("030"), QStringLiteral("031"), QStringLiteral("a@b.example\"><script>"), link);
        // The name appears as the characters the user typed and does not turn bold.
        QVERIFY(block.contains(QStringLiteral("Finanzamt &lt;b&gt;Mitte&lt;/b&gt;")));
        QVERIFY(!block.contains(QStringLiteral("<script>")));
        // The link of the row is passed as the office's web address. For the file and javascript
        // rows this shows that a refused address is left out of the block and not just ignored
        // when clicked.
        QCOMPARE(block.contains(QStringLiteral("href=\"javascript")) || block.contains(QStringLiteral("href=\"file")), false);
    }

    // The office block's "Route berechnen": from the person's address to
    // the office's, the addresses as query values of the map service;
    // without an own address the office's address alone.
    void routeToTheOffice()
    {
        // The last four texts are empty here, so the route link follows the town directly, and the
        // markup between them can be compared word for word.
        const QString block = BescheidpruefungEinspruchFinanzamt::block(
            QStringLiteral("Finanzamt Mitte"), QStringLiteral("Weg 1"), QStringLiteral("10115"), QStringLiteral("Berlin"),
            QString(), QString(), QString(), QString());
        QVERIFY(block.contains(QStringLiteral("10115 Berlin<br><br><a href=\"route\">Route berechnen</a><br><br>")));
        const QString ziel = BescheidpruefungEinspruchFinanzamt::adresseForBrowser(QStringLiteral("Weg 1"), QStringLiteral("10115"),
                                                                             QStringLiteral("Berlin"));
        QCOMPARE(ziel, QStringLiteral("Weg 1, 10115 Berlin"));
        // With no parts at all the result is empty, without a lone comma or blank. The caller can
        // use that to tell that no address is known.
        QCOMPARE(BescheidpruefungEinspruchFinanzamt::adresseForBrowser(QString(), QString(), QString()), QString());
        // The own address contains "&" and "=", which separate values in a query. Left unencoded
        // it would end after "Gasse 2" and add an item of its own named x.
        const QUrl route = BescheidpruefungEinspruchFinanzamt::routeUrl(QStringLiteral("Gasse 2&x=1, 20095 Hamburg"), ziel);
        QCOMPARE(route.host(), QStringLiteral("www.openstreetmap.org"));
        const QUrlQuery q(route);
        QCOMPARE(q.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded), QStringLiteral("Gasse 2&x=1, 20095 Hamburg"));
        QCOMPARE(q.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded), ziel);
        QVERIFY(!q.hasQueryItem(QStringLiteral("x")));
        // Without a starting point the address goes into "query" instead of "to", and "from" is
        // left out entirely rather than sent empty.
        const QUrl alone = BescheidpruefungEinspruchFinanzamt::routeUrl(QString(), ziel);
        QCOMPARE(QUrlQuery(alone).queryItemValue(QStringLiteral("query"), QUrl::FullyDecoded), ziel);
        QVERIFY(!QUrlQuery(alone).hasQueryItem(QStringLiteral("from")));
    }

    // "Route berechnen" in the office block of the objection step: the link
    // handler opens the map service from the taxpayer's address to the
    // office; the addresses are query values, never part of the address.
    void routeLinkOpensTheWayToTheOffice()
    {
        // Street, number, postcode and town are four separate values of the case. The number
        // "5&b=1" carries the characters that would break the query if it were not encoded.
        BescheidpruefungWizard* wizard = objectionWizard(2, [](Steuer* fall) {
            DatenBase* person = fall->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true);
            person->getVar(QStringLiteral("aa1_Strasse"), QString(), true)->setValue(DatenTyp(QStringLiteral("Lindenweg")));
            person->getVar(QStringLiteral("aa1_Hausnummer"), QString(), true)->setValue(DatenTyp(QStringLiteral("5&b=1")));
            person->getVar(QStringLiteral("aa1_PLZ"), QString(), true)->setValue(DatenTyp(QStringLiteral("41061")));
            person->getVar(QStringLiteral("aa1_Ort"), QString(), true)->setValue(DatenTyp(QStringLiteral("Mönchengladbach")));
            fall->GetDB(QStringLiteral("Ad_[M]\\Ad0031_"), true)
                ->getVar(QStringLiteral("ad31_Finanzamt.Beide"), QString(), true)
                ->setValue(DatenTyp(QStringLiteral("Finanzamt Mönchengladbach")));
        });
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        QVERIFY(page);
        auto* block = page->findChild<QLabel*>(QStringLiteral("einspruch-finanzamt"));
        QVERIFY(block);
        QVERIFY2(block->text().contains(QStringLiteral("<a href=\"route\">Route berechnen</a>")), qPrintable(block->text()));
        KltServices::Desktop::Recorder desktop;
        // Emits the signal the label sends on a click, so the connection to the link handler is
        // tested together with the handler.
        emit block->linkActivated(QStringLiteral("route"));
        QCOMPARE(desktop.openedUrls().size(), 1);
        const QUrl route = desktop.openedUrls().first();
        QCOMPARE(route.host(), QStringLiteral("www.openstreetmap.org"));
        const QUrlQuery q(route);
        // Street and number are joined by a blank, postcode and town likewise, with a comma
        // between the two pairs.
        QCOMPARE(q.queryItemValue(QStringLiteral("from"), QUrl::FullyDecoded), QStringLiteral("Lindenweg 5&b=1, 41061 Mönchengladbach"));
        // The case names the office but no address for it, so the name alone serves as the
        // destination.
        QCOMPARE(q.queryItemValue(QStringLiteral("to"), QUrl::FullyDecoded), QStringLiteral("Finanzamt Mönchengladbach"));
        QVERIFY(!q.hasQueryItem(QStringLiteral("b")));
        delete wizard;
    }

    void identificationStatus_data()
    {
        QTest::addColumn<int>("dienst");
        QTest::addColumn<int>("status");
        QTest::newRow("none") << 0 << 0;
        // The service's number is mapped, not passed on: 1 becomes 2 and 2 becomes 3, while 0 and
        // 5 keep their value.
        QTest::newRow("requested: pending") << 1 << 2;
        QTest::newRow("identified: completed") << 2 << 3;
        QTest::newRow("failed") << 5 << 5;
    }
    void identificationStatus()
    {
        QFETCH(int, dienst);
        QFETCH(int, status);
        QCOMPARE(BescheidpruefungEinspruchVersand::postidentStatus(dienst), status);
    }

    // Step 1's retrieval settings: the option box of
    // "ElsterBescheidabholungsfilter", one switch per kind of assessment;
    // OK keeps the choice for later runs, Abbrechen changes nothing.
    void retrievalSettingsFromStepOne_data()
    {
        QTest::addColumn<QList<int>>("bits");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("stored");
        // The options are bits that are added up: 1 and 4 give 5. The option starts at 64, so a
        // cancelled dialog leaves 64 although the box for 2 was ticked before.
        QTest::newRow("income tax and trade tax") << QList<int>{1, 4} << true << 5;
        QTest::newRow("all off") << QList<int>{} << true << 0;
        QTest::newRow("cancelled") << QList<int>{2} << false << 64;
    }
    void retrievalSettingsFromStepOne()
    {
        QFETCH(QList<int>, bits);
        QFETCH(bool, ok);
        QFETCH(int, stored);
        // The test writes to the stored option; the guard brings the former value back when the
        // test ends.
        const kxOptionsScopeGuard keep({{QStringLiteral("ElsterBescheidabholungsfilter"), QStringLiteral("Printer")}});
        kxOptionsGlobal::updateOptionData(DatenTyp(64), QStringLiteral("ElsterBescheidabholungsfilter"), QStringLiteral("Printer"));
        fallMitBescheid(20000);
        Interaction::ScriptGuard script;
        QStringList offered;
        script.expect(Kind::Dialog).title(QStringLiteral("Bescheidabholung")).onDialog([&](QDialog* d) {
            for (QCheckBox* box : d->findChildren<QCheckBox*>()) {
                offered << box->text();
                // The box's object name carries its bit as a number after nine leading characters.
                // Every box is set, on or off, so the box for the initial 64 is switched off in
                // the rows that confirm.
                box->setChecked(bits.contains(box->objectName().mid(9).toInt()));
            }
            if (!ok)
                return int(QDialog::Rejected);
            // accept is called on the dialog itself, so that its own saving of the boxes runs
            // before the result is returned.
            d->accept();
            return d->result();
        });
        {
            // The wizard lives only in this block. The option is read after it is gone, so the
            // choice must not depend on the wizard being open.
            BescheidpruefungWizard wizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
            wizard.start();
            auto* link = step<BescheidpruefungStepBescheiddownload>(wizard, 1)->findChild<QLabel*>(QStringLiteral("download-einstellungen"));
            QVERIFY(link);
            emit link->linkActivated(QStringLiteral("einstellungen"));
        }
        QVERIFY(script.verify());
        // One switch for each kind of assessment; the first stands for the income tax.
        QCOMPARE(offered.size(), 7);
        QCOMPARE(offered.first(), QStringLiteral("Einkommensteuerbescheide"));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterBescheidabholungsfilter"), QStringLiteral("Printer")).toInt(), stored);
        // Read again from the store: the choice was written, not only held.
        kxOptionsGlobal::reload();
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterBescheidabholungsfilter"), QStringLiteral("Printer")).toInt(), stored);
    }

    // "Druckereigenschaften": the print dialog over the chosen printer,
    // whose settings the letter is then printed with.
    void printerProperties()
    {
        BescheidpruefungWizard* wizard = objectionWizard(2);
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        // The program's PDF printer is there on any machine, so the test does not depend on an
        // installed printer.
        page->printerBox()->setCurrentText(BescheidpruefungStepEinspruch::pdfDruckerName());
        auto* props = page->findChild<QPushButton*>(QStringLiteral("druck-druckereigenschaften"));
        QVERIFY(props);
        Interaction::ScriptGuard script;
        bool pdf = false;
        // Starts with the opposite of what is expected, so the landscape checked at the end can
        // only come from the second dialog.
        QPageLayout::Orientation kept = QPageLayout::Portrait;
        // Two expectations with the same title are met in this order: the first dialog changes the
        // page to landscape and accepts, the second only reads what was kept and is rejected.
        script.expect(Kind::Dialog).title(QStringLiteral("Druckereigenschaften")).onDialog([&](QDialog* d) {
            auto* print = qobject_cast<QPrintDialog*>(d);
            if (!print)
                return int(QDialog::Rejected);
            pdf = print->printer()->outputFormat() == QPrinter::PdfFormat;
            print->printer()->setPageOrientation(QPageLayout::Landscape);
            return int(QDialog::Accepted);
        });
        script.expect(Kind::Dialog).title(QStringLiteral("Druckereigenschaften")).onDialog([&](QDialog* d) {
            if (auto* print = qobject_cast<QPrintDialog*>(d))
                kept = print->printer()->pageLayout().orientation();
            return int(QDialog::Rejected);
        });
        props->click();
        // The second click opens a new dialog. It can show landscape only if the page has kept the
        // settings accepted in the first one.
        props->click();
        QVERIFY(script.verify());
        QVERIFY(pdf);
        QCOMPARE(kept, QPageLayout::Landscape);
        delete wizard;
    }

    // "Einstellungen zum Testversand ändern": the ELSTER settings; switching
    // the test sending off there hides the page's test-sending block.
    void testSendingSettings()
    {
        const kxOptionsScopeGuard keep({{QStringLiteral("ElsterTestversandAnwender"), QStringLiteral("Printer")}});
        // Written before the wizard is built, so the page starts with its test-sending block
        // shown.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ElsterTestversandAnwender"), QStringLiteral("Printer"));
        BescheidpruefungWizard* wizard = objectionWizard(1);
        QVERIFY(wizard);
        auto* page = step<BescheidpruefungStepEinspruch>(*wizard, 4);
        auto* title = page->findChild<QLabel*>(QStringLiteral("einspruch-testversand-title"));
        // Secures the starting state: if the title were hidden from the beginning, the last check
        // would prove nothing.
        QVERIFY(title && !title->isHidden());
        QPushButton* change = nullptr;
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Einstellungen zum Testversand ändern"))
                change = b;
        QVERIFY(change);
        Interaction::ScriptGuard script;
        bool wasOn = false;
        script.expect(Kind::Dialog).title(QStringLiteral("ELSTER-Einstellungen")).onDialog([&](QDialog* d) {
            auto* box = d->findChild<QCheckBox*>(QStringLiteral("elsterTestversand"));
            if (!box)
                return int(QDialog::Rejected);
            // Remembers that the dialog showed the stored state when it opened, before the box is
            // switched off.
            wasOn = box->isChecked();
            box->setChecked(false);
            d->accept();
            return d->result();
        });
        change->click();
        QVERIFY(script.verify());
        QVERIFY(wasOn);
        QVERIFY(!kxOptionsGlobal::getBoolOption(QStringLiteral("ElsterTestversandAnwender"), QStringLiteral("Printer")));
        // The page follows the changed option at once, without being left and entered again.
        QVERIFY(title->isHidden());
        delete wizard;
    }

private:
    // A wizard on its objection page for the way, the church tax objected to.
    // The office named, where given.
    BescheidpruefungWizard* objectionWizard(int weg, const QString& finanzamt)
    {
        // Turns the name into a preparing function for the general form below, capturing it by
        // value.
        return objectionWizard(weg, [finanzamt](Steuer* fall) {
            BescheidFall::setze(fall, QStringLiteral("Ad_[M]\\Ad0031_\\ad31_Finanzamt.Beide"), finanzamt);
        });
    }
    // Walks a new case from the overview to the objection page: the church tax marked with one
    // reason, everything read, the way chosen. Returns null if a step refuses, which callers check
    // with QVERIFY. The wizard has no parent, so the caller owns it. Ways are 1 for ELSTER, 2 for
    // the letter and 3 for the e-mail.
    BescheidpruefungWizard* objectionWizard(int weg, const std::function<void(Steuer*)>& prepare = {})
    {
        // The difference of 200 € makes the wizard start at the overview, so it takes three steps
        // forward to reach the objection page.
        Steuer* fall = fallMitBescheid(20000);
        if (prepare)
            prepare(fall);
        // Covers the questions of this walk only; it ends when the function returns, and the
        // caller sets up its own guard for what follows.
        Interaction::ScriptGuard script;
        auto* wizard = new BescheidpruefungWizard(QStringLiteral("Bescheidpruefung"), 1, nullptr);
        wizard->start();
        if (!wizard->showNextStep())
            return nullptr;
        BescheidpruefungWizardData* d = daten(*wizard);
        TBescheidWerte* w = d->getBds003() ? d->getBds003()->getWerte(QStringLiteral("Kirchensteuer")) : nullptr;
        if (!w)
            return nullptr;
        // The same three values that markiere sets. They are set here directly because this
        // function returns a value, and QVERIFY contains a plain return that would not compile in
        // it.
        w->setEinspruch(TBescheidWerte::EinspruchJa);
        w->setEinspruchText(QStringLiteral("<p>Ich bin kein Kirchenmitglied.</p>"));
        w->setEinspruchPosition(0);
        // An unread relevant deviation would bring up the reminder when the check is left, and
        // nothing is scripted to answer it here.
        for (const QString& name : d->getBds003()->alleVariablenNamen())
            d->getBds003()->getWerte(name)->setGelesen(true);
        if (!wizard->showNextStep())
            return nullptr;
        // The way has to be chosen before the next step, because the objection page's button,
        // texts and fields depend on it.
        auto* result = step<BescheidpruefungStepErgebnispruefung>(*wizard, 3);
        (weg == 1 ? result->elsterButton() : weg == 2 ? result->briefButton() : result->mailButton())->setChecked(true);
        if (!wizard->showNextStep())
            return nullptr;
        return wizard;
    }
};

QUON_TEST(TestBescheidpruefungWizard)
#include "tst_bescheidpruefungwizard.moc"
