// A forgotten receipt claimed with an objection, from the program's own
// start-up: a single employee in Cologne typed through the form pages as a
// new user does and filed to the local tax office, which assesses as filed
// (refund 650.36 €, docs/taxcalc.md); the check agrees. Then training costs
// of 300 € typed in: the check again names the figures it compares, shows
// the change since filing, the taxable income's row is marked for the
// objection, the office's address entered, and the letter kept as a PDF
// and printed on the program's PDF printer; the check's link to the
// deadline objection opens the sample letter filled from the same case,
// kept as PDF; all read back with pdftotext.
// Second road: the shipped sample "Steuerbescheid" (a typed-in assessment)
// shows in step 1 the office's refund and the taxpayer's advantage.
// Screenshots of the steps at 1280 x 800 and 1024 x 768.
#include <mainapp/startcenterwindow/kxlinkaction.h>
#include <platform/elster/elsterspool.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/kxformpage.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog.h>
#include <services/bescheidpruefung/steps/bescheidpruefungpruefaccordion.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepbescheiddownload.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepbescheidpruefung.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepeinspruch.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepergebnispruefung.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <services/musterbriefe/patternletter.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextDocument>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

using Eingaben = QList<QPair<QString, QString>>;

// "Neu" in the start center, by the keyboard.
void neuerFall(ProgramRun& run)
{
    auto* button = startCenter() ? startCenter()->findChild<QAbstractButton*>(QStringLiteral("Neu")) : nullptr;
    run.check(button != nullptr, QStringLiteral("Startcenter-Knopf Neu"));
    if (button)
        QTest::keyClick(button, Qt::Key_Space);
}

// The text typed into the focused field over what it held, then Return;
// a letter beyond the keyboard's plain keys ("ö") comes as its text, as a
// German keyboard sends it.
void tippeFeld(const QString& text)
{
    QWidget* w = QApplication::focusWidget();
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->selectAll();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClicks(w, QString(c));
            continue;
        }
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QApplication::sendEvent(w, &release);
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// A form page ("2003+" a repeated record's first one) and its "field=text" pairs, ";" apart.
void tippe(ProgramRun& run, const QStringList& seiten)
{
    kxQvkMainWindow* w = mainWindow();
    w->activateWindow();
    run.check(QTest::qWaitForWindowActive(w), QStringLiteral("Hauptfenster aktiv"));
    for (const QString& seite : seiten) {
        const QString kopf = seite.section(QLatin1Char(':'), 0, 0);
        FormularApp* app = openForm(w, QString(kopf).remove(QLatin1Char('+')).toInt());
        run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite ") + kopf);
        if (!app || app->formPages().isEmpty())
            continue;
        if (kopf.endsWith(QLatin1Char('+')))
            QTest::keyClick(app->addButton(), Qt::Key_Space);
        if (focusedField().isEmpty())
            app->focusField();
        for (const QString& paar : seite.section(QLatin1Char(':'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString field = paar.section(QLatin1Char('='), 0, 0);
            run.check(tabTo(field), field);
            tippeFeld(paar.section(QLatin1Char('='), 1));
            const QString message = app->formPages().first()->controlMessage(field);
            run.check(message.isEmpty(), field + QStringLiteral(": ") + message);
        }
    }
}

// The visible labels' text of a widget, as plain text, one a line.
QString shownText(QWidget* widget)
{
    QString out;
    if (!widget)
        return out;
    for (QLabel* l : widget->findChildren<QLabel*>()) {
        if (!l->isVisible())
            continue;
        QTextDocument doc;
        doc.setHtml(l->text());
        out += doc.toPlainText().simplified() + QLatin1Char('\n');
    }
    return out;
}

// The frame at both screen sizes, saved as name-<width>.png.
void bilder(QDialog* frame, const QDir& shots, const QString& name)
{
    for (const QSize& screen : {QSize(1280, 800), QSize(1024, 768)}) {
        frame->resize(screen);
        QCoreApplication::processEvents();
        frame->grab().save(shots.filePath(QStringLiteral("%1-%2.png").arg(name).arg(screen.width())));
    }
}

qint64 cents(const char* name)
{
    ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    const TSteuer* t = zeige ? zeige->SteuerBerechnung(true) : nullptr;
    return t ? t->euro(QString::fromLatin1(name)).cents() : -1;
}

} // namespace

class TestNachgereichterBelegRoad : public QObject
{
    Q_OBJECT
private slots:
    void forgottenReceiptClaimedByObjection()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QDir shots = screenshotDir(fixture.dir.path());
        const QString pin = QStringLiteral("735104");
        const QString schreiben = fixture.dir.filePath(QStringLiteral("Einspruchsschreiben.pdf"));
        const QString gedruckt = fixture.dir.filePath(QStringLiteral("Einspruch gedruckt.pdf"));
        Interaction::ScriptGuard script;
        // Filed with a test certificate, as a newcomer does.
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(FilingSteps::elsterForTheTaxpayer);
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            wizard->forwardButton()->click();
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            QTest::keyClick(wizard->zertifikatSchritt()->testzertifikatButton(), Qt::Key_Space);
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Input).title(QStringLiteral("Testzertifikat anfordern")).answerValue(QStringLiteral("Jan Becker"));
        script.expect(Kind::Login).title(QStringLiteral("PIN für das Testzertifikat")).answerLogin(QString(), pin);
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QString(), pin);
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // The first check, right after the assessment came: all accepted.
        QString ersteKontrolle;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            ersteKontrolle = shownText(frame);
            return int(QDialog::Rejected);
        });
        // The second check, after the forgotten receipt.
        QString schritt1, vergleich, aenderung, block;
        QStringList schritte;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            schritte << QString::number(wizard->currentStepId());
            bilder(frame, shots, QStringLiteral("beleg-schritt1"));
            schritt1 = shownText(FilingSteps::stepOf<KLT::BescheidpruefungStepBescheiddownload>(wizard, 1));
            wizard->forwardButton()->click();
            schritte << QString::number(wizard->currentStepId());
            auto* check = FilingSteps::stepOf<KLT::BescheidpruefungStepBescheidpruefung>(wizard, 2);
            if (!check)
                return int(QDialog::Rejected);
            bilder(frame, shots, QStringLiteral("beleg-schritt2"));
            if (auto* box = check->findChild<QLabel*>(QStringLiteral("bescheidVergleichBox")))
                vergleich = shownText(box->parentWidget()).section(QLatin1Char('\n'), 0, -1);
            // The taxable income's deviation marked as the user does: its
            // button, the proposed reason taken.
            KLT::BescheidpruefungPruefAccordion* zve = nullptr;
            for (auto* a : check->findChildren<KLT::BescheidpruefungPruefAccordion*>())
                if (a->getVariable() == QLatin1String("ZuVersteuerndesEinkommen") && a->content())
                    zve = a;
            if (!zve)
                return int(QDialog::Rejected);
            if (auto* note = zve->content()->findChild<QLabel*>(QStringLiteral("bescheidpruefwidgetAccordionAenderung")))
                aenderung = shownText(note->parentWidget()) + note->text();
            auto* mark = zve->content()->findChild<QPushButton*>(QStringLiteral("bescheidpruefwidgetAccordionEinspruch"));
            if (!mark)
                return int(QDialog::Rejected);
            mark->click();
            // Every deviation looked at: leaving the check asks nothing.
            auto* data = qobject_cast<KLT::BescheidpruefungWizardData*>(wizard->DataPointer());
            for (const QString& name : data->getBds003()->alleVariablenNamen())
                data->getBds003()->getWerte(name)->setGelesen(true);
            wizard->forwardButton()->click();
            schritte << QString::number(wizard->currentStepId());
            auto* result = FilingSteps::stepOf<KLT::BescheidpruefungStepErgebnispruefung>(wizard, 3);
            if (!result)
                return int(QDialog::Rejected);
            result->briefButton()->setChecked(true);
            bilder(frame, shots, QStringLiteral("beleg-schritt3"));
            wizard->forwardButton()->click();
            schritte << QString::number(wizard->currentStepId());
            auto* page = FilingSteps::stepOf<KLT::BescheidpruefungStepEinspruch>(wizard, 4);
            if (!page || !page->letterPdfButton())
                return int(QDialog::Rejected);
            // The office's address from the assessment's letterhead, entered once.
            QMetaObject::invokeMethod(page->finanzamt(), "processLinks", Q_ARG(QString, QStringLiteral("anschrift")));
            if (auto* office = page->findChild<QLabel*>(QStringLiteral("einspruch-finanzamt")))
                block = shownText(office->parentWidget()) + office->text();
            page->printerBox()->setCurrentText(KLT::BescheidpruefungStepEinspruch::pdfDruckerName());
            bilder(frame, shots, QStringLiteral("beleg-einspruch"));
            page->letterPdfButton()->click();
            frame->resize(1024, 768);
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Dialog).title(QStringLiteral("Einspruch")).onDialog([](QDialog* d) {
            auto* dialog = qobject_cast<kltBescheidEinspruchDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            dialog->accept();
            return dialog->result();
        });
        script.expect(Kind::Dialog).title(QStringLiteral("Anschrift des Finanzamts")).onDialog([](QDialog* d) {
            const QList<QPair<const char*, const char*>> felder = {
                {"strasse", "Am Weidenbach 2-4"}, {"plz", "50676"}, {"ort", "Köln"}};
            for (const auto& f : felder) {
                auto* edit = d->findChild<QLineEdit*>(QString::fromLatin1(f.first));
                if (!edit)
                    return int(QDialog::Rejected);
                edit->setText(QString::fromUtf8(f.second));
            }
            return int(QDialog::Accepted);
        });
        script.expect(Kind::FileSave).title(QStringLiteral("Einspruchsschreiben als PDF speichern")).answerValue(schreiben);
        script.expect(Kind::Message).text(QStringLiteral("als PDF gespeichert")).answer(QStringLiteral("OK"));
        script.expect(Kind::FileSave).answerValue(gedruckt);
        script.expect(Kind::Dialog).title(QStringLiteral("Einspruch erstellt")).answerIndex(QDialog::Accepted);
        // The check's link "Einspruch zum Einhalten der Frist einlegen (ohne
        // Begründung)": the sample letter filled from the same case, as PDF.
        const QString fristPdf = fixture.dir.filePath(QStringLiteral("Fristwahrung.pdf"));
        QString fristVorschau;
        bool alsPdf = false;
        script.expect(Kind::Dialog).title(QStringLiteral("Musterschreiben")).onDialog([&](QDialog* d) {
            auto* dialog = qobject_cast<KLT::PatternLetterDialog*>(d);
            if (!dialog)
                return int(QDialog::Rejected);
            d->show();
            d->resize(1024, 640);
            QCoreApplication::processEvents();
            d->grab().save(shots.filePath(QStringLiteral("beleg-musterschreiben.png")));
            fristVorschau = dialog->view()->toPlainText();
            if (auto* pdf = d->findChild<QPushButton*>(QStringLiteral("savePdf")))
                alsPdf = pdf->isVisible() && pdf->isEnabled() && (pdf->click(), true);
            return int(QDialog::Rejected);
        });
        script.expect(Kind::FileSave).title(QStringLiteral("Musterschreiben als PDF speichern")).answerValue(fristPdf);

        ProgramRun run;
        qint64 zvEVorher = 0, zvENachher = 0, ergebnisVorher = 0, ergebnisNachher = 0;
        int gefragt = 0;
        run.then([&] { neuerFall(run); })
            .then([&] {
                tippe(run, {QStringLiteral("2001:aa1_Vorname=Jan;aa1_Name=Becker;aa1_Geburtsdatum=12.04.1985;aa1_Religion=rk;"
                                           "aa1_IdentifikationsnummerString=86095742719;aa1_Strasse=Domstraße;"
                                           "aa1_Hausnummer=3;aa1_PLZ=50667;aa1_Ort=Köln"),
                            QStringLiteral("2003+:Arbeitgeber=Muster GmbH;Bruttoarbeitslohn=42000;Lohnsteuer=6673;"
                                           "Solidaritaetszuschlag=367,01;Kirchensteuer=600,57;RentenversicherungAN=3906;"
                                           "RentenversicherungAG=3906;KrankenversicherungAN=3486;PflegeversicherungAN=640,50;"
                                           "ArbeitslosenversicherungAN=630"),
                            QStringLiteral("2005:Entfernungskm=25;Arbeitstage=220;Arbeitsmittel=350"),
                            QStringLiteral("2006:Spenden=200"),
                            QStringLiteral("2020:ad31_Finanzamt.Beide=Köln-Altstadt;ad31_Steuernummer.Beide=214/8150/8157"),
                            QStringLiteral("2021+:Kontoinhaber=Jan Becker;IBAN=DE89 3704 0044 0532 0130 00")});
                zvEVorher = cents("ZuVersteuerndesEinkommen");
                ergebnisVorher = cents("ZahlungErstattungAbschlusszahlung");
                // The office assesses as the law does.
                QFile::remove(ElsterSpool::current().root() + QStringLiteral("/finanzamt/abweichungen.json"));
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_3066"));
                run.check(action && action->isEnabled(), QStringLiteral("Datei > Elektronisch übermitteln"));
                if (action)
                    action->trigger();
            })
            .thenWhen([&] { return script.asked().size() >= 6; }, QStringLiteral("Eingangsbestätigung"), [] {})
            .then([&] { FilingSteps::checkAssessmentFromExtras(run); })
            .then([&] {
                if (QPushButton* button = FilingSteps::assessmentCheckButton(run))
                    button->click();
            })
            .thenWhen([&] { return script.asked().size() >= 7; }, QStringLiteral("erste Prüfung"), [&] {
                // The forgotten receipt.
                tippe(run, {QStringLiteral("2005:Fortbildungskosten=300")});
                zvENachher = cents("ZuVersteuerndesEinkommen");
                ergebnisNachher = cents("ZahlungErstattungAbschlusszahlung");
                gefragt = script.asked().size();
                FilingSteps::checkAssessmentFromExtras(run);
            })
            .then([&] {
                if (QPushButton* button = FilingSteps::assessmentCheckButton(run))
                    button->click();
            })
            .thenWhen([&] { return script.asked().size() >= 14; }, QStringLiteral("Einspruch erstellt"), [] {
                kxLinkAction::getSingleInstanz()->doLinkAction(QStringLiteral("mbrbrowser:///20001"));
            })
            .thenWhen([&] { return script.asked().size() >= 16; }, QStringLiteral("Musterschreiben"), [] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(gefragt, 7);

        // docs/taxcalc.md: taxable income 32,400, refund 650.36; with 300 € of
        // training costs 32,100: tariff 6,009, surcharge 330.49, church tax
        // 540.81, 7,640.58 − 6,880.30 = a refund of 760.28, 109.92 more.
        QCOMPARE(zvEVorher, qint64(3240000));
        QCOMPARE(ergebnisVorher, qint64(65036));
        QCOMPARE(zvENachher, qint64(3210000));
        QCOMPARE(ergebnisNachher, qint64(76028));
        QVERIFY2(ersteKontrolle.contains(QStringLiteral("Alles anerkannt!")), qPrintable(ersteKontrolle));
        QCOMPARE(schritte, (QStringList{"1", "2", "3", "4"}));
        // Step 1: the office's 650.36 against the program's 760.28 now.
        QVERIFY2(schritt1.contains(QStringLiteral("650,36")), qPrintable(schritt1));
        QVERIFY2(schritt1.contains(QStringLiteral("760,28")), qPrintable(schritt1));
        QVERIFY2(schritt1.contains(QStringLiteral("Zu Ihrem Nachteil:")), qPrintable(schritt1));
        QVERIFY2(schritt1.contains(QStringLiteral("109,92")), qPrintable(schritt1));
        // Step 2: the figures compared, the change as such, no "all accepted".
        for (const char* part : {"Finanzamt (Bescheid): Erstattung 650,36", "Bei Abgabe im Programm: Erstattung 650,36",
                                 "Jetzt im Programm: Erstattung 760,28", "109,92 € mehr zu Ihren Gunsten",
                                 "mit einem Einspruch geltend machen"})
            QVERIFY2(vergleich.contains(QString::fromUtf8(part)), qPrintable(QString::fromUtf8(part) + " in: " + vergleich));
        QVERIFY2(!vergleich.contains(QStringLiteral("Alles anerkannt")), qPrintable(vergleich));
        QVERIFY2(aenderung.contains(QStringLiteral("Seit der Abgabe geändert")) && aenderung.contains(QStringLiteral("32.400,00"))
                     && aenderung.contains(QStringLiteral("32.100,00")),
                 qPrintable(aenderung));
        // The office's block: named once, its address, the route.
        QVERIFY2(block.contains(QStringLiteral("Finanzamt Köln-Altstadt")) && block.contains(QStringLiteral("Am Weidenbach 2-4"))
                     && block.contains(QStringLiteral("50676 Köln")) && block.contains(QStringLiteral("Route berechnen")),
                 qPrintable(block));

        // The letter filled from the case, read back.
        const QString brief = FilingSteps::pdfText(schreiben);
        for (const char* part : {"Jan Becker Domstraße 3 50667 Köln", "An das Finanzamt Köln-Altstadt Am Weidenbach 2-4 50676 Köln",
                                 "Steuernummer: 214/8150/8157", "Bescheid über den Solidaritätszuschlag für 2018 vom",
                                 "lege ich Einspruch ein", "- Zu versteuerndes Einkommen",
                                 "anzusetzen sind 32.100,00 € statt der im Bescheid angesetzten 32.400,00 € (erklärt waren "
                                 "32.400,00 €)",
                                 "Mit freundlichen Grüßen Jan Becker"})
            QVERIFY2(brief.contains(QString::fromUtf8(part)), qPrintable(QString::fromUtf8(part) + " in: " + brief));
        for (const char* gone : {"[", "]", "Finanzamt Finanzamt", "Ehefrau", "Erika Beispiel", "im Namen"})
            QVERIFY2(!brief.contains(QString::fromUtf8(gone)), qPrintable(QString::fromUtf8(gone) + " in: " + brief));
        QVERIFY2(brief.endsWith(QStringLiteral("Jan Becker")), qPrintable(brief));
        // The letter printed on the program's PDF printer: the same point and reason, signed.
        const QString druck = FilingSteps::pdfText(gedruckt);
        for (const char* part : {"Finanzamt Köln-Altstadt Am Weidenbach 2-4 50676 Köln", "Zu versteuerndes Einkommen",
                                 "anzusetzen sind 32.100,00 € statt der im Bescheid angesetzten 32.400,00 €",
                                 "Mit freundlichen Grüßen Jan Becker"})
            QVERIFY2(druck.contains(QString::fromUtf8(part)), qPrintable(QString::fromUtf8(part) + " in: " + druck));
        QVERIFY2(!druck.contains(QStringLiteral("Finanzamt Finanzamt")), qPrintable(druck));
        // The deadline objection of the template road: the same case's facts, no sample's.
        QVERIFY(alsPdf);
        const QString frist = FilingSteps::pdfText(fristPdf);
        for (const QString& text : {QString(fristVorschau).simplified(), frist}) {
            for (const char* part : {"Jan Becker Domstraße 3 50667 Köln", "An das Finanzamt Köln-Altstadt Am Weidenbach 2-4 50676 Köln",
                                     "Steuernummer: 214/8150/8157", "Einspruch gegen den Einkommensteuerbescheid für 2018 vom",
                                     "hiermit lege ich", "Mit freundlichen Grüßen Jan Becker"})
                QVERIFY2(text.contains(QString::fromUtf8(part)), qPrintable(QString::fromUtf8(part) + " in: " + text));
            for (const char* gone : {"[", "]", "Finanzamt Finanzamt", "Ehefrau", "Erika Beispiel", "im Namen"})
                QVERIFY2(!text.contains(QString::fromUtf8(gone)), qPrintable(QString::fromUtf8(gone) + " in: " + text));
        }
        QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("70"),
                                                       QStringLiteral("-singlefile"), schreiben,
                                                       shots.filePath(QStringLiteral("beleg-einspruchsschreiben"))});
    }

    // The shipped sample "Steuerbescheid": its typed figures (income tax
    // 10,283, surcharge 565.56, church tax 822.64 = 11,671.20) against the
    // 12,513.37 withheld by the wage certificate (11,025 + 606.37 + 882)
    // are a refund of 842.17 €; against the program's back payment of
    // 778.61 € that is 1,620.78 € in the taxpayer's favour.
    void typedSampleAssessmentSettles()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QDir shots = screenshotDir(fixture.dir.path());
        Interaction::ScriptGuard script;
        QString schritt1;
        qint64 programm = 0;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            bilder(frame, shots, QStringLiteral("muster-schritt1"));
            schritt1 = shownText(FilingSteps::stepOf<KLT::BescheidpruefungStepBescheiddownload>(wizard, 1));
            auto* data = qobject_cast<KLT::BescheidpruefungWizardData*>(wizard->DataPointer());
            programm = data && !data->isProgrammErstattung() ? data->getProgrammwert().cents() : -1;
            return int(QDialog::Rejected);
        });
        ProgramRun run;
        run.thenOpenSample(4)
            .thenWhen([] { return GetSteuerPtr(ProjektIndex::activeIndex()) != nullptr; }, QStringLiteral("Musterfall"),
                         [&] { FilingSteps::checkAssessmentFromExtras(run); })
            .then([&] {
                if (QPushButton* button = FilingSteps::assessmentCheckButton(run))
                    button->click();
            })
            .thenWhen([&] { return !schritt1.isEmpty(); }, QStringLiteral("Schritt 1"), [] {});
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QVERIFY2(schritt1.contains(QStringLiteral("Erstattung:")), qPrintable(schritt1));
        QVERIFY2(schritt1.contains(QStringLiteral("842,17")), qPrintable(schritt1));
        QVERIFY2(schritt1.contains(QStringLiteral("Zu Ihrem Vorteil:")), qPrintable(schritt1));
        QVERIFY2(schritt1.contains(QStringLiteral("1.620,78")), qPrintable(schritt1));
        QCOMPARE(programm, qint64(77861));
    }
};

QUON_TEST(TestNachgereichterBelegRoad)
#include "tst_nachgereichterbelegroad.moc"
