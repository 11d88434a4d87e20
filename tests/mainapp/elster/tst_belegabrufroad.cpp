// A user retrieves the certificates the tax office holds, from the program's
// own start-up: a copy of the sample case opened, "Bescheinigungen abrufen"
// from the Extras menu, the PIN of the test certificate answered, the wage-tax
// certificate taken over and the case saved; then "Abgerufene
// Bescheinigungen" lists it.
#include <mainapp/commands/commandids.h>
#include <platform/elster/belegabruf.h>
#include <platform/elstergui/belegabrufassistent.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/ribbon.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

// The local tax office of a test, holding one wage-tax certificate of 2018
// for the taxpayer (its id given), and a copy of the sample case.
struct OfficeWithCertificate {
    QString pki, spool, amtData, copy;
    ElsterTestPki::FinanzamtProcess amt;
    bool start(const QuonFixture& fixture, const char* id)
    {
        pki = fixture.dir.filePath(QStringLiteral("pki"));
        spool = fixture.dir.filePath(QStringLiteral("spool"));
        amtData = fixture.dir.filePath(QStringLiteral("finanzamt"));
        if (!QDir().mkpath(pki) || !QDir().mkpath(amtData + QStringLiteral("/bescheinigungen")) || !ElsterTestPki::make(pki))
            return false;
        QFile beleg(amtData + QStringLiteral("/bescheinigungen/lstb-2018.json"));
        if (!beleg.open(QIODevice::WriteOnly))
            return false;
        beleg.write(QByteArray(R"({"id": ")") + id + R"(", "art": "Lohnsteuerbescheinigung", "datenuebermittler": "Musterwerk GmbH",
                       "uebermittelt": "2019-02-21", "jahr": 2018, "besitzer": 1, "inhaber": "Erika Musterfrau",
                       "werte": [{"feld": "Bruttoarbeitslohn", "betrag": "43120.00"},
                                 {"feld": "Lohnsteuer", "betrag": "6350.00"}]})");
        beleg.close();
        if (!amt.start(spool, QDir(pki).filePath(QStringLiteral("ca.pem")), amtData))
            return false;
        copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        if (!QFile::copy(QuonTest::sourceDir() + QStringLiteral("/resources/samples/musterfall.quon"), copy))
            return false;
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    }
};

} // namespace

class TestBelegabrufRoad : public QObject
{
    Q_OBJECT
private slots:
    void wageTaxCertificateTakenOver()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        OfficeWithCertificate office;
        QVERIFY(office.start(fixture, "LStB-2018-1"));
        const QString& pki = office.pki;
        const QString& spool = office.spool;
        const QString& copy = office.copy;
        const QString keep = qEnvironmentVariable("QUON_SCREENSHOT_DIR");
        const QString shot = fixture.dir.filePath(QStringLiteral("belegabruf.png"));
        const QString listShot = fixture.dir.filePath(QStringLiteral("bescheinigungen.png"));

        int kind = -1;
        QStringList listed;
        QStringList rows;
        Interaction::ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<kltBelegabrufAssistent*>();
            if (!wizard)
                return int(QDialog::Rejected);
            kind = wizard->kind();
            frame->show();
            wizard->zertifikatSchritt()->pfad()->setText(QDir(pki).filePath(QStringLiteral("user.pfx")));
            wizard->forwardButton()->click(); // asks the PIN and retrieves
            if (wizard->currentStepId() != kltBelegabrufAssistent::StepAuswahl)
                return int(QDialog::Rejected);
            QListWidget* list = wizard->auswahlSchritt()->liste();
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            QCoreApplication::processEvents();
            frame->grab().save(shot);
            if (!keep.isEmpty())
                frame->grab().save(QDir(keep).filePath(QStringLiteral("belegabruf.png")));
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("1 Bescheinigung(en) wurden")).answer(QStringLiteral("OK"));
        script.expect(Kind::Dialog).onDialog([&](QDialog* dialog) {
            auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("belege"));
            if (!table)
                return int(QDialog::Rejected);
            dialog->show();
            for (int r = 0; r < table->rowCount(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columnCount(); ++c)
                    cells << table->item(r, c)->text();
                rows << cells.join(QLatin1Char('|'));
            }
            QCoreApplication::processEvents();
            dialog->grab().save(listShot);
            if (!keep.isEmpty())
                dialog->grab().save(QDir(keep).filePath(QStringLiteral("bescheinigungen.png")));
            return int(QDialog::Rejected);
        });

        ProgramRun run;
        int automatik = -1;
        QVariant property;
        run.then([&] {
               kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool), QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                         QStringLiteral("Fall geöffnet"));
           })
            .then([&] {
                // The three entries are in the Extras menu and on the ribbon.
                for (const char* name : {"menu_1430", "menu_1586", "menu_3196"}) {
                    auto* a = mainWindow()->findChild<QAction*>(QLatin1String(name));
                    run.check(a && a->isEnabled(), QStringLiteral("Extras: %1").arg(QLatin1String(name)));
                }
                if (kxRibbon* ribbon = mainWindow()->ribbon()) {
                    QStringList texts;
                    for (QToolButton* b : ribbon->findChildren<QToolButton*>())
                        texts << b->text();
                    for (const char* text : {"Bescheinigungen abrufen", "Nach Updates suchen", "Buchungen aktualisieren"})
                        run.check(texts.contains(QString::fromUtf8(text)), QStringLiteral("Ribbon: %1").arg(QString::fromUtf8(text)));
                    if (auto* tabs = ribbon->findChild<QTabWidget*>())
                        for (int i = 0; i < tabs->count(); ++i)
                            if (tabs->tabText(i) == QLatin1String("Extras"))
                                tabs->setCurrentIndex(i);
                }
                if (auto* extras = mainWindow()->findChild<QMenu*>(QStringLiteral("menuExtras"))) {
                    extras->popup(mainWindow()->mapToGlobal(QPoint(0, 0)));
                    QCoreApplication::processEvents();
                    if (!keep.isEmpty())
                        extras->grab().save(QDir(keep).filePath(QStringLiteral("menu-extras.png")));
                    extras->hide();
                }
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_1430"));
                run.check(action && action->isEnabled() && action->text().contains(QStringLiteral("Bescheinigungen")),
                          QStringLiteral("Extras > Bescheinigungen abrufen"));
                if (action)
                    action->trigger();
            })
            .then([&] {
                // The command runs its assistant in a loop of its own: this
                // step comes again until the command has ended.
                if (script.asked().size() < 3 || !mainWindow()->property("glimora-newbelege").isValid()) {
                    --run.played;
                    return;
                }
                automatik = kxOptionsGlobal::getOptionData(QStringLiteral("IDM_ELSTER_VAST_BELEGEABRUFASSISTENT_AUTOMATIK"),
                                                           QStringLiteral("Private"))
                                .toInt();
                property = mainWindow()->property("glimora-newbelege");
                auto* save = mainWindow()->findChild<QAction*>(QStringLiteral("menu_3063"));
                run.check(save && save->isEnabled(), QStringLiteral("Datei > Speichern"));
                if (save)
                    save->trigger();
            })
            .then([&] {
                auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_1431"));
                run.check(action && action->isEnabled(), QStringLiteral("Extras > Abgerufene Bescheinigungen"));
                if (action)
                    action->trigger();
            });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());

        // Without the automatic service the retrieval is the ordinary one.
        QCOMPARE(kind, 1);
        QCOMPARE(listed.size(), 1);
        QVERIFY2(listed.first().contains(QStringLiteral("Musterwerk GmbH")), qPrintable(listed.first()));
        // Option and property are reset after the run.
        QCOMPARE(automatik, 0);
        QVERIFY(property.isValid() && !property.toBool());
        // The saved case: the employer's record holds the certificate's values.
        QFile saved(copy);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(saved.readAll());
        const int record = xml.indexOf(QStringLiteral("<r n=\"Sts0003_\""));
        QVERIFY(record > 0);
        const QString employer = xml.mid(record, xml.indexOf(QStringLiteral("</r>"), record) - record);
        QVERIFY2(employer.contains(QStringLiteral("w=\"E:4312000\"")), qPrintable(employer));
        QVERIFY2(employer.contains(QStringLiteral("w=\"E:635000\"")), qPrintable(employer));
        QVERIFY2(employer.contains(QStringLiteral("Musterwerk GmbH")), qPrintable(employer));
        QVERIFY(xml.contains(QStringLiteral("LStB-2018-1")));
        // 1431 listed it as taken over.
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().startsWith(QStringLiteral("Lohnsteuerbescheinigung|Musterwerk GmbH|21.02.2019|")), qPrintable(rows.first()));
        QVERIFY2(rows.first().endsWith(QStringLiteral("|ja")), qPrintable(rows.first()));
        QVERIFY(QFileInfo(shot).size() > 0);
        QVERIFY(QFileInfo(listShot).size() > 0);
    }

    // Extras > "Neue Bescheinigungen beim Finanzamt prüfen" (1307): the
    // office's certificate the case lacks is kept in the case as retrieved
    // and offered for the takeover; asked again, there is nothing new.
    void newCertificatesAskedFor()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QuonFixture fixture;
        const kxOptionsScopeGuard keepCert({{QStringLiteral("ElsterSigPath"), QStringLiteral("Printer")},
                                            {QStringLiteral("ElsterSigArray"), QStringLiteral("Printer")},
                                            {QStringLiteral("ElsterSigSelection"), QStringLiteral("Printer")}});
        OfficeWithCertificate office;
        QVERIFY(office.start(fixture, "LStB-2018-7"));
        const QString& spool = office.spool;
        const QString& copy = office.copy;
        kxOptionsGlobal::updateOptionData(DatenTyp(QDir(office.pki).filePath(QStringLiteral("user.pfx"))),
                                          QStringLiteral("ElsterSigPath"), QStringLiteral("Printer"));

        Interaction::ScriptGuard script;
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).title(QStringLiteral("Neue Bescheinigungen")).text(QStringLiteral("1 neue Bescheinigung(en)")).answer(QStringLiteral("Ja"));
        QStringList rows;
        script.expect(Kind::Dialog).onDialog([&](QDialog* dialog) {
            auto* table = dialog->findChild<QTableWidget*>(QStringLiteral("belege"));
            if (!table)
                return int(QDialog::Rejected);
            for (int r = 0; r < table->rowCount(); ++r)
                rows << table->item(r, 0)->text() + QLatin1Char('|') + table->item(r, table->columnCount() - 1)->text();
            return int(QDialog::Rejected);
        });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("user.pfx"), QStringLiteral("123456"));
        script.expect(Kind::Message).text(QStringLiteral("keine neuen Bescheinigungen")).answer(QStringLiteral("OK"));
        QList<bool> kept;
        ProgramRun run;
        const auto trigger = [&] {
            auto* action = mainWindow()->findChild<QAction*>(QStringLiteral("menu_1307"));
            run.check(action && action->isEnabled(), QStringLiteral("Extras > Neue Bescheinigungen"));
            if (action)
                action->trigger();
        };
        run.then([&] {
               kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool), QStringLiteral("ElsterSpool"), QStringLiteral("Printer"));
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                         QStringLiteral("Fall geöffnet"));
           })
            .then(trigger)
            .then([&] {
                // The posted list of all certificates runs after the question.
                if (script.asked().size() < 3) {
                    --run.played;
                    return;
                }
                // Kept in the case as retrieved, not taken over.
                for (const kltVaStDaten& b : Prt_().getVaStDaten())
                    if (b.id == QLatin1String("LStB-2018-7"))
                        kept << b.uebernommen;
            })
            .then(trigger);
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(rows.size(), 1);
        QVERIFY2(rows.first().startsWith(QStringLiteral("Lohnsteuerbescheinigung|")), qPrintable(rows.first()));
        QCOMPARE(kept, QList<bool>{false});
    }
};

QUON_TEST(TestBelegabrufRoad)
#include "tst_belegabrufroad.moc"
