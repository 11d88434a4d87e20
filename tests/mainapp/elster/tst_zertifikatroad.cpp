// The certificate list and the assessment check's retrieval settings from
// the program's own start-up. A user whose one certificate file (Erika
// Musterfrau's) stood in the options reads it with its PIN and adds a
// second one (Max Mustermann's, made at run time by the same CA) through
// Extras > "ELSTER-Zertifikate",
// chooses it, switches the test sending on in Extras > "ELSTER-
// Einstellungen" and sends the return: the local tax office names Max
// Mustermann as the signer. Then step 1 of the assessment check opens the
// retrieval settings; the changed choice is there again after a restart.
#include <mainapp/commands/commandids.h>
#include <platform/core/optiongroup.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/elstergui/elstereinstellungen.h>
#include <platform/elstergui/elstersignaturedialog.h>
#include <platform/elstergui/elsterwizard.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/services/interactiontest.h>
#include <services/bescheidpruefung/steps/bescheidpruefungstepbescheiddownload.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizard.h>
#include <tests/mainapp/elster/printchoice.h>
#include <tests/mainapp/programrun.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/platform/elster/elstertestpki.h>
#include <tests/support/testmain.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

const QString Printer = QStringLiteral("Printer");
const QString Filter = QStringLiteral("ElsterBescheidabholungsfilter");

QStringList signers(const QString& data)
{
    QStringList out;
    QFile f(data + QStringLiteral("/protokoll.jsonl"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                out << QJsonDocument::fromJson(line).object().value(QStringLiteral("unterzeichner")).toString();
    return out;
}

void triggerMenu(ProgramRun& run, const QString& name)
{
    auto* action = mainWindow()->findChild<QAction*>(name);
    run.check(action && action->isEnabled(), QStringLiteral("Menüpunkt ") + name);
    if (action)
        action->trigger();
}

template <typename T>
T* stepOf(KLT::Wizard* wizard, int id)
{
    for (const KLT::WizardStep& s : wizard->steps())
        if (s.id == id)
            return qobject_cast<T*>(s.widget);
    return nullptr;
}

} // namespace

class TestZertifikatRoad : public QObject
{
    Q_OBJECT
private slots:
    void secondCertificateAndRetrievalSettings()
    {
        if (QuonTest::sourceDir().isEmpty())
            QSKIP("QUON_SOURCE_DIR not set (run through ctest)");
        QStandardPaths::setTestModeEnabled(true);
        QuonFixture fixture;
        const kxOptionsScopeGuard keep({{QStringLiteral("ElsterSigArray"), Printer}, {QStringLiteral("ElsterSigSelection"), Printer},
                                        {QStringLiteral("ElsterSigPath"), Printer}, {QStringLiteral("Abgabeart"), Printer},
                                        {QStringLiteral("ElsterTestversandAnwender"), Printer}, {Filter, Printer}});
        const QString pki = fixture.dir.filePath(QStringLiteral("pki"));
        const QString spool = fixture.dir.filePath(QStringLiteral("spool"));
        const QString amtData = fixture.dir.filePath(QStringLiteral("finanzamt"));
        QVERIFY(QDir().mkpath(pki));
        QVERIFY(QDir().mkpath(amtData));
        QVERIFY(ElsterTestPki::makeHolders(pki, {{"erika.pfx", "Erika Musterfrau", "123456"},
                                                 {"max.pfx", "Max Mustermann", "222222"}}));
        const QString erika = QDir(pki).filePath(QStringLiteral("erika.pfx"));
        const QString max = QDir(pki).filePath(QStringLiteral("max.pfx"));
        // The office counts 300 € more wage (field 0200101): the check opens on its step 1.
        QFile abw(QDir(amtData).filePath(QStringLiteral("abweichungen.json")));
        QVERIFY(abw.open(QIODevice::WriteOnly));
        abw.write(QJsonDocument(QJsonObject{{QStringLiteral("0200101"), -30000}}).toJson());
        abw.close();
        ElsterTestPki::FinanzamtProcess amt;
        QVERIFY(amt.start(spool, QDir(pki).filePath(QStringLiteral("ca.pem")), amtData));
        kxOptionGroup empty(QStringLiteral("ElsterSigArray"), Printer);
        empty.clear();
        QVERIFY(empty.write());
        kxOptionsGlobal::updateOptionData(DatenTyp(erika), QStringLiteral("ElsterSigPath"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("ElsterTestversandAnwender"), Printer);
        kxOptionsGlobal::updateOptionData(DatenTyp(0), Filter, Printer);

        const QString copy = fixture.dir.filePath(QStringLiteral("Erika Musterfrau 2018.quon"));
        QVERIFY(copySampleCase(copy));
        QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QDir shots = screenshotDir(fixture.dir.path());

        Interaction::ScriptGuard script;
        // Extras > ELSTER-Zertifikate: the one file there, the second added and chosen.
        QStringList listed;
        script.expect(Kind::Dialog).title(QStringLiteral("ELSTER-Zertifikate")).onDialog([&](QDialog* d) {
            auto* list = qobject_cast<KLT::ElsterSignatureDialog*>(d);
            if (!list)
                return int(QDialog::Rejected);
            list->addButton()->click();
            // The file of before is read with its PIN: its holder then shows.
            list->table()->selectRow(0);
            list->editButton()->click();
            list->resize(820, 320);
            list->grab().save(shots.filePath(QStringLiteral("zertifikate-liste.png")));
            for (int r = 0; r < list->table()->rowCount(); ++r)
                listed << list->table()->item(r, 1)->text() + QLatin1Char('|') + list->table()->item(r, 0)->text();
            return int(QDialog::Accepted);
        });
        script.expect(Kind::Dialog).title(QStringLiteral("Neues ELSTER-Zertifikat hinzufügen")).onDialog([&](QDialog* d) {
            auto* edit = qobject_cast<KLT::ElsterSignatureEditDialog*>(d);
            if (!edit)
                return int(QDialog::Rejected);
            edit->findChild<QPushButton*>(QStringLiteral("elsterSigDurchsuchen"))->click();
            edit->pinField()->setText(QStringLiteral("222222"));
            edit->grab().save(shots.filePath(QStringLiteral("zertifikat-hinzufuegen.png")));
            edit->accept();
            return edit->result();
        });
        script.expect(Kind::FileOpen).title(QStringLiteral("ELSTER-Zertifikat auswählen")).answerValue(max);
        script.expect(Kind::Dialog).title(QStringLiteral("ELSTER-Zertifikat bearbeiten")).onDialog([&](QDialog* d) {
            auto* edit = qobject_cast<KLT::ElsterSignatureEditDialog*>(d);
            if (!edit || edit->pathField()->text() != erika)
                return int(QDialog::Rejected);
            edit->pinField()->setText(QStringLiteral("123456"));
            edit->accept();
            return edit->result();
        });
        // Extras > ELSTER-Einstellungen: test sending on.
        script.expect(Kind::Dialog).title(QStringLiteral("ELSTER-Einstellungen")).onDialog([&](QDialog* d) {
            auto* box = d->findChild<QCheckBox*>(QStringLiteral("elsterTestversand"));
            if (!box)
                return int(QDialog::Rejected);
            box->setChecked(true);
            d->grab().save(shots.filePath(QStringLiteral("elster-einstellungen.png")));
            d->accept();
            return d->result();
        });
        // The return, sent with the chosen certificate.
        script.expect(Kind::Print).title(QStringLiteral("Drucken und Abgabe")).onDialog(answerPrintDialog());
        QString prefilled;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::ElsterabgabeWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            wizard->forwardButton()->click();
            prefilled = wizard->zertifikatSchritt()->pfad()->text();
            wizard->finishButton()->click();
            return wizard->isRunning() ? int(QDialog::Rejected) : int(QDialog::Accepted);
        });
        script.expect(Kind::Login).title(QStringLiteral("ELSTER-Zertifikat")).answerLogin(QStringLiteral("max.pfx"), QStringLiteral("222222"));
        script.expect(Kind::Message).text(QStringLiteral("erfolgreich an das Finanzamt")).answer(QStringLiteral("OK"));
        // The check's step 1 and its retrieval settings.
        QStringList offered;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            if (!wizard)
                return int(QDialog::Rejected);
            frame->resize(1000, 640);
            auto* step1 = stepOf<KLT::BescheidpruefungStepBescheiddownload>(wizard, 1);
            auto* link = step1 ? step1->findChild<QLabel*>(QStringLiteral("download-einstellungen")) : nullptr;
            if (!link)
                return int(QDialog::Rejected);
            frame->grab().save(shots.filePath(QStringLiteral("bescheidpruefung-schritt1.png")));
            emit link->linkActivated(QStringLiteral("einstellungen"));
            return int(QDialog::Rejected);
        });
        script.expect(Kind::Dialog).title(QStringLiteral("Bescheidabholung")).onDialog([&](QDialog* d) {
            for (QCheckBox* box : d->findChildren<QCheckBox*>()) {
                offered << box->text();
                box->setChecked(box->objectName() == QLatin1String("optionBit1") || box->objectName() == QLatin1String("optionBit64"));
            }
            d->grab().save(shots.filePath(QStringLiteral("bescheidabholung-optionen.png")));
            d->accept();
            return d->result();
        });

        ProgramRun run;
        run.then([&] {
               kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool), QStringLiteral("ElsterSpool"), Printer);
               run.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                         QStringLiteral("Fall geöffnet"));
           })
            .then([&] { triggerMenu(run, QStringLiteral("menu_1596")); })
            .then([&] { triggerMenu(run, QStringLiteral("menu_1597")); })
            .then([&] {
                kxCommandEvt send(mainWindow(), 3066);
                send.setLParam(1);
                mainWindow()->command(&send);
            })
            .then([&] { triggerMenu(run, QStringLiteral("menu_pruefeSteuerbescheid")); })
            .then([&] {
                auto* page = mainWindow()->findChild<kxDlgPathDialog*>();
                QPushButton* button = page ? page->findChild<QPushButton*>(QStringLiteral("action_Bescheidpruefung1")) : nullptr;
                run.check(button != nullptr, QStringLiteral("Knopf der Prüfung"));
                if (button)
                    button->click();
            })
            .then([&] { run.check(mainWindow()->saveProjectByPath(copy), QStringLiteral("gespeichert")); });
        QCOMPARE(run.run(), StillRunning);
        QVERIFY2(run.problems.isEmpty(), qPrintable(run.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(listed, (QStringList{QStringLiteral("Erika Musterfrau|"), QStringLiteral("Max Mustermann|✓")}));
        QCOMPARE(prefilled, max);
        QCOMPARE(signers(amtData), QStringList{QStringLiteral("Max Mustermann")});
        QVERIFY(kxOptionsGlobal::getBoolOption(QStringLiteral("ElsterTestversandAnwender"), Printer));
        QCOMPARE(offered.size(), 7);
        QCOMPARE(kxOptionsGlobal::getOptionData(Filter, Printer).toInt(), 65);

        // A restart reads the options afresh: the choice is there in the box.
        kxOptionsGlobal::reload();
        QMap<QString, bool> shown;
        script.expect(Kind::Dialog).onDialog([&](QDialog* frame) {
            auto* wizard = frame->findChild<KLT::BescheidpruefungWizard*>();
            auto* step1 = wizard ? stepOf<KLT::BescheidpruefungStepBescheiddownload>(wizard, 1) : nullptr;
            auto* link = step1 ? step1->findChild<QLabel*>(QStringLiteral("download-einstellungen")) : nullptr;
            if (link)
                emit link->linkActivated(QStringLiteral("einstellungen"));
            return int(QDialog::Rejected);
        });
        script.expect(Kind::Dialog).title(QStringLiteral("Bescheidabholung")).onDialog([&](QDialog* d) {
            for (QCheckBox* box : d->findChildren<QCheckBox*>())
                shown.insert(box->objectName(), box->isChecked());
            return int(QDialog::Rejected);
        });
        ProgramRun again;
        again.then([&] {
                 kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(spool), QStringLiteral("ElsterSpool"), Printer);
                 again.check(mainWindow()->openCaseFile(copy, 0, false) != 0 || GetSteuerPtr(ProjektIndex::activeIndex()),
                             QStringLiteral("Fall geöffnet"));
             })
            .then([&] { triggerMenu(again, QStringLiteral("menu_pruefeSteuerbescheid")); })
            .then([&] {
                auto* page = mainWindow()->findChild<kxDlgPathDialog*>();
                QPushButton* button = page ? page->findChild<QPushButton*>(QStringLiteral("action_Bescheidpruefung1")) : nullptr;
                again.check(button != nullptr, QStringLiteral("Knopf der Prüfung"));
                if (button)
                    button->click();
            });
        QCOMPARE(again.run(), StillRunning);
        QVERIFY2(again.problems.isEmpty(), qPrintable(again.problems.join('\n')));
        QVERIFY(script.verify());
        QCOMPARE(shown.value(QStringLiteral("optionBit1")), true);
        QCOMPARE(shown.value(QStringLiteral("optionBit64")), true);
        QCOMPARE(shown.value(QStringLiteral("optionBit2")), false);
        QCOMPARE(shown.size(), 7);
    }
};

QUON_TEST(TestZertifikatRoad)
#include "tst_zertifikatroad.moc"
