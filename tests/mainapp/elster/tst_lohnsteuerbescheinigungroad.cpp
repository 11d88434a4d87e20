// A single employee in Cologne, from the program's own start-up: the wage
// certificate typed as printed through the form pages with the keyboard
// (social insurance shares, church tax withheld), work expenses and a
// donation; the computation gives the figures docs/taxcalc.md works out by
// hand ("Worked by hand: what the wage certificate and the further pages
// carry"), nothing is listed as left aside, and the return filed to the
// local tax office carries the certificate's insurance shares.
#include <mainapp/window/localservices.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/elster/elsterspool.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/gui/kxformpage.h>
#include <platform/services/interactiontest.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <tests/mainapp/filingsteps.h>
#include <tests/mainapp/formrun.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>

#include <functional>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;
using namespace QuonProgramRun;

namespace {

// Back to a field above, as Shift+Tab goes.
bool tabBackTo(const QString& field)
{
    for (int i = 0; i < 60; ++i) {
        if (focusedField() == field)
            return true;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    }
    return false;
}

using Eingaben = QList<QPair<QString, QString>>;

// "Neu" in the start center, by the keyboard.
void neuerFall(ProgramRun& run)
{
    auto* button = startCenter() ? startCenter()->findChild<QAbstractButton*>(QStringLiteral("Neu")) : nullptr;
    run.check(button != nullptr, QStringLiteral("Startcenter-Knopf Neu"));
    if (button)
        QTest::keyClick(button, Qt::Key_Space);
}

kxQvkMainWindow* aktivesHauptfenster(ProgramRun& run)
{
    kxQvkMainWindow* w = mainWindow();
    w->activateWindow();
    run.check(QTest::qWaitForWindowActive(w), QStringLiteral("Hauptfenster aktiv"));
    return w;
}

// A form page and what is typed there: "2012+" is a repeated record's first
// one, made with the form's button; "field=text" pairs follow, ";" apart.
struct Seite {
    int form = 0;
    bool neu = false;
    Eingaben felder;
};

QList<Seite> seitenAus(const QStringList& zeilen)
{
    QList<Seite> out;
    for (const QString& z : zeilen) {
        Seite s;
        const QString kopf = z.section(QLatin1Char(':'), 0, 0);
        s.neu = kopf.endsWith(QLatin1Char('+'));
        s.form = QString(kopf).remove(QLatin1Char('+')).toInt();
        for (const QString& paar : z.section(QLatin1Char(':'), 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            s.felder << qMakePair(paar.section(QLatin1Char('='), 0, 0), paar.section(QLatin1Char('='), 1));
        out << s;
    }
    return out;
}

// Types each page through its fields with the keyboard, as a user does;
// each entry must be taken without a message. `danach` may go on typing on
// a page before its picture is taken.
void tippe(ProgramRun& run, kxQvkMainWindow* w, const QList<Seite>& seiten, const QString& keep, const QString& name,
           const std::function<void(int form, FormularApp* app)>& danach = {})
{
    for (const Seite& s : seiten) {
        FormularApp* app = openForm(w, s.form);
        run.check(app && !app->formPages().isEmpty(), QStringLiteral("Formularseite %1").arg(s.form));
        if (!app || app->formPages().isEmpty())
            continue;
        if (s.neu)
            QTest::keyClick(app->addButton(), Qt::Key_Space);
        if (focusedField().isEmpty())
            app->focusField();
        for (const auto& [field, text] : s.felder) {
            run.check(tabTo(field), field);
            type(text);
            const QString message = app->formPages().first()->controlMessage(field);
            run.check(message.isEmpty(), field + QStringLiteral(": ") + message);
        }
        if (danach)
            danach(s.form, app);
        if (!keep.isEmpty())
            w->grab().save(QDir(keep).filePath(QStringLiteral("%1-%2.png").arg(name).arg(s.form)));
    }
}

} // namespace

class TestLohnsteuerbescheinigungRoad : public QObject
{
    Q_OBJECT
private slots:
    void singleEmployeeTypedAndFiled()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        const QString pin = QStringLiteral("735104");
        QString checkText;
        Interaction::ScriptGuard script;
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(FilingSteps::elsterForTheTaxpayer);
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->show();
            if (auto* check = frame->findChild<KLT::ElsterPruefSchritt*>())
                checkText = check->text()->toPlainText();
            wizard->forwardButton()->click();
            if (wizard->currentStepId() != KLT::ElsterabgabeWizard::StepZertifikat)
                return int(QDialog::Rejected);
            KLT::ElsterZertifikatSchritt* step = wizard->zertifikatSchritt();
            QTest::keyClick(step->testzertifikatButton(), Qt::Key_Space);
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Input).title(QStringLiteral("Testzertifikat anfordern")).answerValue(QStringLiteral("Jan Becker"));
        script.expect(Kind::Login).title(QStringLiteral("PIN für das Testzertifikat")).answerLogin(QString(), pin);
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QString(), pin);
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // The assessment check shows the office's result and the program's.
        QString bescheidText;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            if (!frame->findChild<KLT::BescheidpruefungWizard*>())
                return int(QDialog::Rejected);
            frame->show();
            for (QLabel* l : frame->findChildren<QLabel*>())
                if (l->isVisible())
                    bescheidText += l->text() + QLatin1Char('\n');
            if (!keep.isEmpty())
                frame->grab().save(QDir(keep).filePath(QStringLiteral("bescheinigung-bescheidpruefung.png")));
            return int(QDialog::Rejected);
        });

        ProgramRun run;
        QMap<QString, qint64> figures;
        QStringList leftAside;
        QString tooLarge;
        run.then([&] { neuerFall(run); })
            .then([&] {
                kxQvkMainWindow* w = aktivesHauptfenster(run);
                const QStringList seiten = {
                    QStringLiteral("2001:aa1_Vorname=Jan;aa1_Name=Becker;aa1_Geburtsdatum=12.04.1985;aa1_Religion=rk;"
                                   "aa1_IdentifikationsnummerString=86095742719;aa1_Strasse=Domstraße;aa1_Hausnummer=3;"
                                   "aa1_PLZ=50667;aa1_Ort=Koeln"),
                    QStringLiteral("2003+:Arbeitgeber=Muster GmbH;Bruttoarbeitslohn=42000;Lohnsteuer=6673;"
                                   "Solidaritaetszuschlag=367,01;Kirchensteuer=600,57;RentenversicherungAN=3906;"
                                   "RentenversicherungAG=3906;KrankenversicherungAN=3486;PflegeversicherungAN=640,50;"
                                   "ArbeitslosenversicherungAN=630"),
                    QStringLiteral("2005:Entfernungskm=25;Arbeitstage=220;Arbeitsmittel=350"),
                    QStringLiteral("2006:Spenden=200"),
                    QStringLiteral("2020:ad31_Steuernummer.Beide=214/8150/8157"),
                    QStringLiteral("2021+:Kontoinhaber=Jan Becker;IBAN=DE89 3704 0044 0532 0130 00"),
                };
                tippe(run, w, seitenAus(seiten), keep, QStringLiteral("bescheinigung"), [&](int form, FormularApp* app) {
                    if (form != 2003)
                        return;
                    // A share above the wage is refused with both figures; the printed one is kept.
                    run.check(tabBackTo(QStringLiteral("KrankenversicherungAN")), QStringLiteral("KrankenversicherungAN"));
                    type(QStringLiteral("43486"));
                    tooLarge = app->formPages().first()->controlMessage(QStringLiteral("KrankenversicherungAN"));
                    if (!keep.isEmpty())
                        w->grab().save(QDir(keep).filePath(QStringLiteral("bescheinigung-zu-hoch.png")));
                    run.check(tabBackTo(QStringLiteral("KrankenversicherungAN")), QStringLiteral("KrankenversicherungAN"));
                    type(QStringLiteral("3486"));
                });
                ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
                TSteuer* t = zeige ? zeige->SteuerBerechnung(true) : nullptr;
                run.check(t != nullptr, QStringLiteral("Steuerberechnung"));
                if (t) {
                    for (const char* name : {"ZuVersteuerndesEinkommen", "FestzusetzendeEinkommensteuer", "Solidaritaetszuschlag",
                                             "Kirchensteuer", "ZahlungErstattungAbschlusszahlung"})
                        figures.insert(QString::fromLatin1(name), t->euro(QString::fromLatin1(name)).cents());
                    leftAside = t->nichtBeruecksichtigt();
                }
                // The office assesses as the law does: no deviation an
                // earlier run of the same office left behind.
                QFile::remove(ElsterSpool::current().root() + QStringLiteral("/finanzamt/abweichungen.json"));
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
            })
            .then([&] { FilingSteps::checkAssessmentFromExtras(run); })
            .then([&] {
                if (QPushButton* button = FilingSteps::assessmentCheckButton(run))
                    button->click();
            })
            .then([&] {
                if (script.asked().size() < 7) {  // the check not shown yet
                    --run.played;
                    return;
                }
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // docs/taxcalc.md: 32,400 / 6,105 / 335.77 / 549.45, a refund of 650.36 €.
        QCOMPARE(figures.value(QStringLiteral("ZuVersteuerndesEinkommen")), qint64(3240000));
        QCOMPARE(figures.value(QStringLiteral("FestzusetzendeEinkommensteuer")), qint64(610500));
        QCOMPARE(figures.value(QStringLiteral("Solidaritaetszuschlag")), qint64(33577));
        QCOMPARE(figures.value(QStringLiteral("Kirchensteuer")), qint64(54945));
        QCOMPARE(figures.value(QStringLiteral("ZahlungErstattungAbschlusszahlung")), qint64(65036));
        // The assessment check compares like with like: the office's refund
        // and the program's are both 650.36 €, church tax included (without
        // it the program's would be 599.24 € and a deviation shown).
        QVERIFY2(bescheidText.contains(QStringLiteral("Das Finanzamt kommt auf dasselbe Ergebnis wie das Programm")),
                 qPrintable(bescheidText));
        QVERIFY2(bescheidText.contains(QStringLiteral("650,36")), qPrintable(bescheidText));
        QVERIFY2(!bescheidText.contains(QStringLiteral("599,24")), qPrintable(bescheidText));
        QCOMPARE(tooLarge, QStringLiteral("43.486,00 € ist mehr als Bruttoarbeitslohn (42.000,00 €); das kann nicht sein. "
                                          "Bitte prüfen Sie die Beträge."));
        // Neither the employer nor the bank account is "left aside".
        QVERIFY2(leftAside.isEmpty(), qPrintable(leftAside.join(QLatin1Char(','))));
        QVERIFY2(checkText.contains(QStringLiteral("keine Fehler")), qPrintable(checkText));

        // The office's record of the transmission holds the insurance shares.
        QFile proto(ElsterSpool::current().root() + QStringLiteral("/finanzamt/protokoll.jsonl"));
        QVERIFY2(proto.open(QIODevice::ReadOnly), qPrintable(proto.fileName()));
        // The last line: this return's transmission.
        QJsonObject seen;
        while (!proto.atEnd()) {
            const QByteArray line = proto.readLine().trimmed();
            if (!line.isEmpty())
                seen = QJsonDocument::fromJson(line).object();
        }
        const QJsonObject werte = seen.value(QStringLiteral("werte")).toObject();
        auto cents = [&werte](const char* kz) {
            bool ok = false;
            const DatenTyp v = DatenTyp::fromStorageText(werte.value(QLatin1String(kz)).toString(), &ok);
            return ok ? v.toEuro().cents() : qint64(-1);
        };
        QCOMPARE(cents("0200101"), qint64(4200000));
        QCOMPARE(cents("0200501"), qint64(390600));
        QCOMPARE(cents("0200601"), qint64(390600));
        QCOMPARE(cents("0200701"), qint64(348600));
        QCOMPARE(cents("0200801"), qint64(64050));
        QCOMPARE(cents("0200901"), qint64(63000));
        QCOMPARE(cents("0200401"), qint64(60057));
    }

    // A let flat, a child in childcare and unemployment benefit, typed
    // through their pages from the program's start-up (Berlin, no church):
    // the computed figures are
    // those docs/taxcalc.md works out by hand ("what the wage certificate
    // and the further pages carry"). The flat with receipts 10,000 and
    // costs 4,000 beside wages of 22,000 gives 1,702 € more tariff tax than
    // the wages alone (4,427 against 2,725).
    void letFlatAndChildcareTyped_data()
    {
        QTest::addColumn<QStringList>("seiten");
        QTest::addColumn<QStringList>("erwartet");  // variable=cents
        const QString person = QStringLiteral("2001:aa1_Vorname=Jan;aa1_Name=Becker;aa1_Geburtsdatum=12.04.1985;"
                                              "aa1_PLZ=10115;aa1_Ort=Berlin");
        const QString flat = QStringLiteral("2012+:Einnahmen=10000;Werbungskosten=4000");
        QTest::newRow("a let flat")
            << QStringList{person, QStringLiteral("2003+:Bruttoarbeitslohn=22000"), flat}
            << QStringList{"VermietungUndVerpachtung[0].Einkuenfte=600000", "SummeDerEinkuenfte=2700000",
                           "ZuVersteuerndesEinkommen=2696400", "TariflicheEinkommensteuer=442700"};
        QTest::newRow("a let flat with depreciation")
            << QStringList{person, QStringLiteral("2003+:Bruttoarbeitslohn=22000"), flat + QStringLiteral(";AfA=2000")}
            << QStringList{"VermietungUndVerpachtung[0].Einkuenfte=400000", "SummeDerEinkuenfte=2500000",
                           "ZuVersteuerndesEinkommen=2496400", "TariflicheEinkommensteuer=384200"};
        // 6,400 € of unemployment benefit on the page of further benefits:
        // 28,964 taxed at the rate of 35,364 (20.0062 %), 5,794 instead of 5,029.
        QTest::newRow("unemployment benefit under progression")
            << QStringList{person, QStringLiteral("2003+:Bruttoarbeitslohn=30000"),
                           QStringLiteral("2025:Einkommensersatzleistungen=6400")}
            << QStringList{"Par32b.Progressionsvorbehalt=640000", "ZuVersteuerndesEinkommen=2896400",
                           "TariflicheEinkommensteuer=579400"};
        QTest::newRow("a child in childcare")
            << QStringList{person, QStringLiteral("2003+:Bruttoarbeitslohn=40000"),
                           QStringLiteral("2004+:ki1_Vorname=Lina;ki1_Geburtsdatum=15.03.2012;ki1_Kinderbetreuungskosten=3000")}
            << QStringList{"Sonderausgaben.Aktuell.KinderbetreuungskostenPar10Nr5_Aufwand=200000",
                           "Sonderausgaben.Summe=200000", "Einkommen=3700000"};
    }
    void letFlatAndChildcareTyped()
    {
        QFETCH(QStringList, seiten);
        QFETCH(QStringList, erwartet);
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        ProgramRun run;
        QStringList figures, leftAside;
        run.then([&] { neuerFall(run); })
            .then([&] {
                kxQvkMainWindow* w = aktivesHauptfenster(run);
                tippe(run, w, seitenAus(seiten), keep, QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'));
                ZeigeSteuer* zeige = ProjektIndex::activeIndex().getSteuerberechnungPtr();
                TSteuer* t = zeige ? zeige->SteuerBerechnung(true) : nullptr;
                run.check(t != nullptr, QStringLiteral("Steuerberechnung"));
                if (t) {
                    for (const QString& e : erwartet)
                        figures << e.section(QLatin1Char('='), 0, 0) + QLatin1Char('=')
                                       + QString::number(t->euro(e.section(QLatin1Char('='), 0, 0)).cents());
                    leftAside = t->nichtBeruecksichtigt();
                }
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QCOMPARE(figures, erwartet);
        QVERIFY2(leftAside.isEmpty(), qPrintable(leftAside.join(QLatin1Char(','))));
    }
};

QUON_TEST(TestLohnsteuerbescheinigungRoad)
#include "tst_lohnsteuerbescheinigungroad.moc"
