// A new user on a fresh home folder, from the program's own start-up with
// nothing started by hand: a new case entered through the form pages with
// the keyboard only (Tab and Enter from field to field, a refused date
// corrected beside its field, the field's help in the info column, amounts
// shown with thousands separators), filed with a test certificate the local
// tax office issued, the office started by the program itself; the receipt
// shown, the certificate kept for the next send, the assessment retrieved.
#include <mainapp/localservices.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/elster/dokumentvorschau.h>
#include <platform/elster/druck.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elsterspool.h>
#include <platform/elster/elsterwizard.h>
#include <platform/gui/kxformpage.h>
#include <platform/gui/viewers.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/infocenter.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

FormularApp* openForm(kxQvkMainWindow* w, int form)
{
    kxCommandEvt event(w, quint16(form));
    w->command(&event);
    QCoreApplication::processEvents();
    auto* host = qobject_cast<QStackedWidget*>(w->centralWidget());
    return host ? qobject_cast<FormularApp*>(host->currentWidget()) : nullptr;
}

// The field of a form page that has the focus (its variable's name).
QString focusedField()
{
    QWidget* w = QApplication::focusWidget();
    if (!w || (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w)))
        return QString();
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* page = qobject_cast<kxFormPage*>(p))
            return page->getControl(w->objectName()) == w ? w->objectName() : QString();
    return QString();
}

// Presses Tab until the field has the focus (at most 60 times); the fields
// passed on the way are noted.
bool tabTo(const QString& field, QStringList* passed)
{
    for (int i = 0; i < 60; ++i) {
        if (focusedField() == field)
            return true;
        if (passed)
            *passed << focusedField();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return false;
}

// Types the text into the focused field and leaves it with Enter.
void type(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->selectAll();
    QTest::keyClicks(w, text);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

QString shownText(FormularApp* app, const QString& field)
{
    for (kxFormPage* page : app->formPages())
        if (auto* line = qobject_cast<QLineEdit*>(page->getControl(field)))
            return line->text();
        else if (auto* box = qobject_cast<QComboBox*>(page->getControl(field)))
            return box->currentText();
    return QStringLiteral("(kein Feld %1)").arg(field);
}

} // namespace

class TestFormPagesFilingRoad : public QObject
{
    Q_OBJECT
private slots:
    void newCaseEnteredByKeyboardFiledWithTestCertificate()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        const QString target = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        const QString pin = QStringLiteral("482916");

        auto printDialog = [](QDialog* d) {
            auto* dialog = qobject_cast<kxPrintDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->abgabeart()->setCurrentIndex(dialog->abgabeart()->findData(2));
            dialog->stpfl()->setChecked(true);
            dialog->gatte()->setChecked(false);
            dialog->okButton()->click();
            return dialog->result();
        };
        bool unsignedOffered = true, testButtonShown = false;
        QString chosenCertificate;
        Interaction::ScriptGuard script;
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(printDialog);
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            wizard->forwardButton()->click();
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            KLT::ElsterZertifikatSchritt* step = wizard->zertifikatSchritt();
            unsignedOffered = false;
            for (QAbstractButton* b : step->findChildren<QAbstractButton*>())
                unsignedOffered = unsignedOffered || b->text().contains(QStringLiteral("Ohne Zertifikat"));
            testButtonShown = step->testzertifikatButton()->isVisible();
            QTest::keyClick(step->testzertifikatButton(), Qt::Key_Space);
            chosenCertificate = step->pfad()->text();
            if (!keep.isEmpty())
                frame->grab().save(QDir(keep).filePath(QStringLiteral("zertifikatschritt.png")));
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Input).title(QStringLiteral("Testzertifikat anfordern")).answerValue(QStringLiteral("Erika Musterfrau"));
        script.expect(Kind::Login).title(QStringLiteral("PIN für das Testzertifikat")).answerLogin(QString(), pin);
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QString(), pin);
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));

        // The window as a user sees it on a small and a common screen.
        auto shoot = [&keep](QWidget* w, const QString& name) {
            if (keep.isEmpty())
                return;
            for (const QSize& size : {QSize(1024, 768), QSize(1280, 800)}) {
                w->resize(size);
                QCoreApplication::processEvents();
                w->grab().save(QDir(keep).filePath(QStringLiteral("%1-%2x%3.png").arg(name).arg(size.width()).arg(size.height())));
            }
        };
        ProgramRun run;
        QStringList wkOrder, refusedShown;
        QString refused, help, amount, wageHelp;
        bool officeAtStart = true, officeWhileFiling = false, first = false;
        int assessments = 0;
        QStringList reportTexts;
        run.then([&] {
               officeAtStart = QuonLocalServices::officeRunning();
               auto* button = startCenter() ? startCenter()->findChild<QAbstractButton*>(QStringLiteral("Neu")) : nullptr;
               run.check(button != nullptr, QStringLiteral("Startcenter-Knopf Neu"));
               if (button)
                   QTest::keyClick(button, Qt::Key_Space);
           })
            .then([&] {
                kxQvkMainWindow* w = mainWindow();
                run.check(GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr, QStringLiteral("neuer Fall"));
                w->activateWindow();
                run.check(QTest::qWaitForWindowActive(w), QStringLiteral("Hauptfenster aktiv"));
                // Personal data: the first field has the focus when the form opens.
                FormularApp* app = openForm(w, 2001);
                run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite Persönliche Daten"));
                if (!app || app->formPages().isEmpty())
                    return;
                if (focusedField().isEmpty())
                    app->focusField();
                for (const auto& [field, text] : QList<QPair<QString, QString>>{
                         {QStringLiteral("aa1_Vorname"), QStringLiteral("Erika")},
                         {QStringLiteral("aa1_Name"), QStringLiteral("Musterfrau")}}) {
                    run.check(tabTo(field, nullptr), field);
                    type(text);
                }
                run.check(tabTo(QStringLiteral("aa1_Geburtsdatum"), nullptr), QStringLiteral("Geburtsdatum"));
                help = app->window()->findChild<KLT::InfocenterTooltipp*>()
                           ? app->window()->findChild<KLT::InfocenterTooltipp*>()->text()
                           : QStringLiteral("(keine Eingabehilfe)");
                // A date that does not exist: refused beside the field, the text kept.
                type(QStringLiteral("31.02.1980"));
                refused = app->formPages().first()->controlMessage(QStringLiteral("aa1_Geburtsdatum"));
                refusedShown << shownText(app, QStringLiteral("aa1_Geburtsdatum"));
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                run.check(focusedField() == QLatin1String("aa1_Geburtsdatum"), QStringLiteral("Umschalt+Tab zurück"));
                type(QStringLiteral("17.05.1980"));
                refusedShown << app->formPages().first()->controlMessage(QStringLiteral("aa1_Geburtsdatum"));
                for (const auto& [field, text] : QList<QPair<QString, QString>>{
                         {QStringLiteral("aa1_Religion"), QStringLiteral("ev")},
                         {QStringLiteral("aa1_IdentifikationsnummerString"), QStringLiteral("86095742719")},
                         {QStringLiteral("aa1_Strasse"), QStringLiteral("Lindenstraße")},
                         {QStringLiteral("aa1_Hausnummer"), QStringLiteral("12")},
                         {QStringLiteral("aa1_PLZ"), QStringLiteral("10115")},
                         {QStringLiteral("aa1_Ort"), QStringLiteral("Berlin")}}) {
                    run.check(tabTo(field, nullptr), field);
                    type(text);
                }
                shoot(w, QStringLiteral("persoenliche-daten"));
            })
            .then([&] {
                // The wage certificate: a new employer by keyboard, its first field takes the input.
                kxQvkMainWindow* w = mainWindow();
                FormularApp* app = openForm(w, 2003);
                run.check(app && app->addButton()->isVisible(), QStringLiteral("Knopf Arbeitgeber hinzufügen"));
                if (!app)
                    return;
                QTest::keyClick(app->addButton(), Qt::Key_Space);
                run.check(focusedField() == QLatin1String("Arbeitgeber"), QStringLiteral("Fokus im neuen Arbeitgeber: ") + focusedField());
                type(QStringLiteral("Muster GmbH"));
                for (const auto& [field, text] : QList<QPair<QString, QString>>{
                         {QStringLiteral("Bruttoarbeitslohn"), QStringLiteral("42350")},
                         {QStringLiteral("Lohnsteuer"), QStringLiteral("6123,44")},
                         {QStringLiteral("Solidaritaetszuschlag"), QStringLiteral("336,78")}}) {
                    run.check(tabTo(field, nullptr), field);
                    if (field == QLatin1String("Bruttoarbeitslohn"))
                        wageHelp = app->window()->findChild<KLT::InfocenterTooltipp*>()
                                       ? app->window()->findChild<KLT::InfocenterTooltipp*>()->text()
                                       : QString();
                    type(text);
                }
                amount = shownText(app, QStringLiteral("Bruttoarbeitslohn"));
                shoot(w, QStringLiteral("lohnsteuerbescheinigung"));
            })
            .then([&] {
                // What the return needs before it is sent: the tax number
                // (the Berlin format) and the account for the refund.
                kxQvkMainWindow* w = mainWindow();
                for (const auto& [form, field, text] : QList<std::tuple<int, QString, QString>>{
                         {2020, QStringLiteral("ad31_Steuernummer.Beide"), QStringLiteral("21/815/08150")},
                         {2021, QStringLiteral("Kontoinhaber"), QStringLiteral("Erika Musterfrau")},
                         {2021, QStringLiteral("IBAN"), QStringLiteral("DE89 3704 0044 0532 0130 00")}}) {
                    FormularApp* app = openForm(w, form);
                    run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite %1").arg(form));
                    if (!app || app->formPages().isEmpty())
                        continue;
                    // The account is a repeated record: its first one by the form's button.
                    if (form == 2021 && field == QLatin1String("Kontoinhaber"))
                        QTest::keyClick(app->addButton(), Qt::Key_Space);
                    if (focusedField().isEmpty())
                        app->focusField();
                    run.check(tabTo(field, nullptr), field);
                    type(text);
                }
            })
            .then([&] {
                // Work expenses: Tab goes through the form in its order.
                kxQvkMainWindow* w = mainWindow();
                FormularApp* app = openForm(w, 2005);
                run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite Werbungskosten"));
                if (!app)
                    return;
                if (focusedField().isEmpty())
                    app->focusField();
                wkOrder << focusedField();
                type(QStringLiteral("24"));
                wkOrder << focusedField();
                type(QStringLiteral("220"));
                wkOrder << focusedField();
                type(QStringLiteral("110"));
                wkOrder << focusedField();
                shoot(w, QStringLiteral("werbungskosten"));
                auto* action = w->findChild<QAction*>(QStringLiteral("menu_3066"));
                run.check(action && action->isEnabled(), QStringLiteral("Datei > Elektronisch übermitteln"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                if (script.asked().size() < 6) {  // the receipt not shown yet
                    --run.played;
                    return;
                }
                officeWhileFiling = QuonLocalServices::officeRunning();
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_8984"));
                run.check(action && action->isEnabled(), QStringLiteral("Datei > Sendebericht"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                const QList<kxDokumentVorschau*> previews = kxDokumentVorschau::openPreviews();
                run.check(previews.size() == 1, QStringLiteral("ein Sendebericht-Fenster"));
                if (!previews.isEmpty()) {
                    reportTexts = previews.first()->pageTexts();
                    previews.first()->close();
                }
                kltElsterTaxGui gui(mainWindow());
                kltElsterSteuerbescheidData abruf(BESITZER_STPFL, AbgabeContainer().getSortedAbgabeList({1, 8}, BESITZER_STPFL));
                first = gui.download(abruf);
                assessments = ElsterBDSListe_(ProjektIndex::activeIndex(), 0).count();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // The form pages.
        QVERIFY2(help.contains(QStringLiteral("Tag, Monat und Jahr der Geburt")), qPrintable(help));
        QVERIFY2(wageHelp.contains(QStringLiteral("Zeile 3")), qPrintable(wageHelp));
        QVERIFY2(refused.contains(QStringLiteral("gültiges Datum")), qPrintable(refused));
        QCOMPARE(refusedShown, (QStringList{QStringLiteral("31.02.1980"), QString()}));
        QCOMPARE(amount, QStringLiteral("42.350,00"));
        QCOMPARE(wkOrder, (QStringList{QStringLiteral("Entfernungskm"), QStringLiteral("Arbeitstage"),
                                       QStringLiteral("Arbeitsmittel"), QStringLiteral("Fortbildungskosten")}));
        // The certificate road: no unsigned sending, a test certificate issued and kept.
        QVERIFY(!unsignedOffered);
        QVERIFY(testButtonShown);
        QVERIFY2(chosenCertificate.endsWith(QStringLiteral("Testzertifikat-Erika_Musterfrau.pfx")), qPrintable(chosenCertificate));
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigSelection"), QStringLiteral("Printer")).toInt() > 0);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigPath"), QStringLiteral("Printer")).toQString(),
                 chosenCertificate);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("ElsterSigZuletzt"), QStringLiteral("Printer")).toQString(),
                 chosenCertificate);
        QFile options(fixture.dir.filePath(QStringLiteral("options.ini")));
        QVERIFY(options.open(QIODevice::ReadOnly));
        QVERIFY(!options.readAll().contains(pin.toUtf8()));
        // The office the program started on its own spool verified the signature.
        QVERIFY(!officeAtStart);
        QVERIFY(officeWhileFiling);
        QFile proto(ElsterSpool::current().root() + QStringLiteral("/finanzamt/protokoll.jsonl"));
        QVERIFY2(proto.open(QIODevice::ReadOnly), qPrintable(proto.fileName()));
        const QJsonObject seen = QJsonDocument::fromJson(proto.readLine()).object();
        QVERIFY(seen.value(QStringLiteral("signiert")).toBool());
        QCOMPARE(seen.value(QStringLiteral("unterzeichner")).toString(), QStringLiteral("Erika Musterfrau"));
        // Receipt and assessment.
        QVERIFY2(script.asked().value(5).text.contains(QStringLiteral("Transferticket")), qPrintable(script.asked().value(5).text));
        QVERIFY(reportTexts.join(QLatin1Char('\n')).contains(seen.value(QStringLiteral("ticket")).toString()));
        QVERIFY(first);
        QCOMPARE(assessments, 1);
    }
};

QUON_TEST(TestFormPagesFilingRoad)
#include "tst_formpagesfilingroad.moc"
