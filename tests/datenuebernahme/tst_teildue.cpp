// The partial takeover: the record's file information, the topic classes
// and counts of the topic page, the pruning of the chosen file, the file
// choice with the file's own password, and the start rules of the wizard.
#include <datenuebernahme/duwizzarddialog.h>
#include <datenuebernahme/teilduwizzarddata.h>
#include <datenuebernahme/teilduwizzarddialog.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casepassword.h>
#include <platform/casefile/casetakeover.h>
#include <platform/casefile/fallinfo.h>
#include <platform/cloud/nimbrautils.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/interactiontest.h>
#include <tests/support/testmain.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

namespace Ia = KltServices::Interaction;

namespace {

// The paths name records inside a case. [M] stands for the taxpayer and [F] for the spouse in the
// wage records, but the spouse's own personal record, Aa0006_, also sits under [M].
const QString Personal = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Spouse = QStringLiteral("Aa_[M]\\Aa0006_");
const QString Wage = QStringLiteral("Ad_[M]\\Sts0003_");
const QString SpouseWage = QStringLiteral("Ad_[F]\\Sts0003_");
const QString Rental = QStringLiteral("Vv_[M]\\Vv0001_");
const QString Vehicle = QStringLiteral("Fw_[M]\\Fw0000_");
// The tree has no node for this record. It shows that the one vehicle topic stands for all vehicle
// records of a case.
const QString SecondVehicle = QStringLiteral("Fw_[M]\\Fw0001_");

void fill(Steuer* s, const QString& path, const QString& var, const DatenTyp& v)
{
    s->GetDB(path, true)->getVar(var, QString(), true)->setValue(v);
}

// The navigation of the tests: personal data, work, rental, vehicles.
void buildTree(kxNaviTree_& tree)
{
    // The owner tells whose topic it is: 1 the taxpayer's, 2 the spouse's. Group nodes keep the
    // default 3. The topic page disables the topics of owner 2 for an unmarried taxpayer.
    auto node = [&](const QString& path, const QString& title, int parent, const QString& data, int owner = 3) {
        kxNaviNode n;
        n.path = path;
        n.title = title;
        n.parent = parent;
        n.dataPath = data;
        n.owner = owner;
        return tree.addNode(n);
    };
    // The order of these calls fixes the order of the topics. The toggle lists in topicClasses()
    // rely on it: personal, spouse, wage, spouse wage, rental, vehicle.
    const int aa = node(QStringLiteral("AA[M]"), QStringLiteral("Allgemein"), -1, QString());
    node(QStringLiteral("AA[M]\\AA0001"), QStringLiteral("Person"), aa, Personal, 1);
    node(QStringLiteral("AA[M]\\AA0006"), QStringLiteral("Ehegatte"), aa, Spouse, 2);
    const int an = node(QStringLiteral("AN[M]"), QStringLiteral("Arbeit"), -1, QString());
    node(QStringLiteral("AN[M]\\STS0003"), QStringLiteral("Lohn"), an, Wage, 1);
    node(QStringLiteral("AN[F]\\STS0003"), QStringLiteral("Lohn Ehegatte"), an, SpouseWage, 2);
    const int vv = node(QStringLiteral("VV[M]"), QStringLiteral("Vermietung"), -1, QString());
    node(QStringLiteral("VV[M]\\VV0001"), QStringLiteral("Haus"), vv, Rental, 1);
    const int fw = node(QStringLiteral("FW[M]"), QStringLiteral("Fahrzeuge"), -1, QString());
    node(QStringLiteral("FW[M]\\FW0000"), QStringLiteral("Fahrzeug"), fw, Vehicle, 1);
}

// A case that fills every topic of the tree.
Steuer* fullCase(ProjektIndex slot)
{
    // Puts the case into the given slot, where it stays until the caller deletes it or cleanup()
    // runs. Its values differ from those of openCase(), Max and 700 against Erika and 5, so a
    // check can tell which case a value came from.
    Steuer* s = kx_neuesProjekt(slot);
    s->setModi(1);
    s->setSteuerjahr(GlobalInst::instance().getSteuerjahr());
    fill(s, Personal, QStringLiteral("aa1_Vorname"), QStringLiteral("Max"));
    fill(s, Spouse, QStringLiteral("aa6_Vorname"), QStringLiteral("Eva"));
    fill(s, Wage, QStringLiteral("Bruttoarbeitslohn"), DatenTyp(700));
    fill(s, SpouseWage, QStringLiteral("Bruttoarbeitslohn"), DatenTyp(300));
    fill(s, Rental, QStringLiteral("vv1_Miete"), DatenTyp(900));
    fill(s, Vehicle, QStringLiteral("fw_Kennzeichen"), QStringLiteral("B-X 1"));
    fill(s, SecondVehicle, QStringLiteral("fw_Kennzeichen"), QStringLiteral("B-X 2"));
    return s;
}

// The open case: personal data and the wage topic.
Steuer* openCase(bool married)
{
    // Takes the default slot and fills two records only. Those two are the topics that later count
    // as already present in the open case.
    Steuer* s = kx_neuesProjekt(ProjektIndex());
    s->setModi(1);
    s->setSteuerjahr(GlobalInst::instance().getSteuerjahr());
    fill(s, Personal, QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
    fill(s, Wage, QStringLiteral("Bruttoarbeitslohn"), DatenTyp(5));
    if (married) {
        fill(s, Personal, QStringLiteral("aa1_Familienstand"), DatenTyp(2));
        fill(s, Personal, QStringLiteral("aa1_VerheiratetSeit"), DatenTyp(zDate(1, 6, 2010)));
    }
    return s;
}

// A missing case, record or variable gives an empty string. Tests use this to check for absence by
// comparing with QString().
QString value(Steuer* s, const QString& path, const QString& var)
{
    const DatenBase* r = s ? s->findDB(path) : nullptr;
    const Variable* v = r ? r->getVar(var) : nullptr;
    return v ? v->toQString() : QString();
}

// Stands in for the main widget: records the dialogs it is asked to open.
class DialogCatcher : public QWidget
{
    Q_OBJECT
public:
    QStringList opened;
    // Q_INVOKABLE makes the method callable by name through Qt's meta-object system. Such a call
    // is resolved at run time, so a changed name or parameter type would not show up when
    // compiling.
    Q_INVOKABLE void openDialog(const QString& path) { opened << path; }
    Q_INVOKABLE void setMainCaption() {}
};

} // namespace

// The tests share the project slots, the options, the password hook and the navigation tree, all
// of them process-wide. init() and cleanup() set these up and take them down around each data row.
class TestTeilDue : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        GlobalInst::reset();
        KLT::Project::setCurrentModi(PROGRAM_MODE(1));
        KLT::testrun::set(true);
        kxOptionsGlobal::setStorePath(m_dir.filePath(QStringLiteral("o.ini")));
        DUWizzardDialog::registerAtStartup();
        // The tree is a member that outlives a single test, so it is emptied first; otherwise the
        // nodes would add up from row to row.
        m_tree.clear();
        buildTree(m_tree);
        kxNaviTree_::setTree(&m_tree);
    }
    void cleanup()
    {
        // The global tree pointer refers to a member of this object, so it is withdrawn before the
        // object can go away.
        kxNaviTree_::setTree(nullptr);
        kx_deleteAllSteuerPtr();
        // The hook set in fileChoice() captures local variables by reference and must not outlive
        // that function.
        CasePassword::setAskHook(nullptr);
        KLT::testrun::set(false);
        kxOptionsGlobal::setStorePath(QString());
    }

    void fileInformation_data()
    {
        QTest::addColumn<QString>("file");   // how the chosen file is made
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("info");      // any information shown
        QTest::addColumn<bool>("icons");
        QTest::addColumn<bool>("spouseRow");
        QTest::addColumn<bool>("nameRows");
        QTest::addColumn<QString>("submitted"); // the "Abgegeben" row's value, empty: no row
        QTest::newRow("empty path") << "" << false << false << false << false << false << QString();
        QTest::newRow("missing file") << "missing" << false << false << false << false << false << QString();
        QTest::newRow("unreadable profile: icons only") << "garbage" << false << false << true << false << false << QString();
        // This row and the next separate two questions: a readable profile is shown, but only a
        // file of the right mode and year sets due_dateiIstOK.
        QTest::newRow("other program mode: shown, not ok") << "vat" << false << true << true << true << true << QString();
        QTest::newRow("too old: shown, not ok") << "old" << false << true << true << true << true << QString();
        QTest::newRow("couple") << "couple" << true << true << true << true << true << QString();
        QTest::newRow("single: no spouse row") << "single" << true << true << true << false << true << QString();
        QTest::newRow("cloud folder: no name rows") << "cloud" << true << true << true << true << false << QString();
        // The newest sent return counts; a printed form is no submission.
        QTest::newRow("sent: Abgegeben row") << "sent" << true << true << true << true << true << "03.05.2019 10:15";
        QTest::newRow("form only: no Abgegeben row") << "form" << true << true << true << true << true << QString();
    }
    void fileInformation()
    {
        QFETCH(QString, file);
        QFETCH(bool, ok);
        QFETCH(bool, info);
        QFETCH(bool, icons);
        QFETCH(bool, spouseRow);
        QFETCH(bool, nameRows);
        QFETCH(QString, submitted);
        openCase(false);
        QString path;
        if (file == QLatin1String("missing")) {
            path = m_dir.filePath(QStringLiteral("fehlt.quon"));
        } else if (file == QLatin1String("garbage")) {
            path = m_dir.filePath(QStringLiteral("kaputt.quon"));
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("kein Steuerfall");
        } else if (!file.isEmpty()) {
            // Slot 3 is a workbench: the file is built there, saved and removed again, while the
            // open case stays in the default slot.
            Steuer* s = fullCase(3);
            const int year = GlobalInst::instance().getSteuerjahr();
            // Six years back counts as too old; the previous year is the accepted case.
            s->setSteuerjahr(file == QLatin1String("old") ? year - 6 : year - 1);
            if (file == QLatin1String("vat"))
                s->setModi(128);
            s->fileProperties().insert(QStringLiteral("SteuerpflichtigerVorname"), DatenTyp(QStringLiteral("Max")));
            s->fileProperties().insert(QStringLiteral("SteuerpflichtigerNachname"), DatenTyp(QStringLiteral("Muster")));
            if (file == QLatin1String("sent") || file == QLatin1String("form")) {
                // Builds one submission record as JSON text. The records are joined with line
                // feeds into a single file property.
                const auto record = [](int kind, const QDateTime& when) {
                    kltAbgabeDaten r(kind, BESITZER_KEINER);
                    r.setZeitpunkt(when);
                    return QString::fromUtf8(r.toJson());
                };
                QStringList lines;
                if (file == QLatin1String("sent")) {
                    lines << record(kltAbgabeDaten::VorgangElster, QDateTime(QDate(2019, 2, 1), QTime(9, 0)))
                          << record(kltAbgabeDaten::VorgangElsterAuthentifiziert, QDateTime(QDate(2019, 5, 3), QTime(10, 15)));
                }
                // The printed form is dated 1 June, later than both sent returns. Simply taking
                // the newest record would show 01.06.2019 08:00 instead of the expected 03.05.2019
                // 10:15.
                lines << record(kltAbgabeDaten::VorgangFormular, QDateTime(QDate(2019, 6, 1), QTime(8, 0)));
                s->fileProperties().insert(QLatin1String(AbgabeContainer::Key), DatenTyp(lines.join(QLatin1Char('\n'))));
            }
            // Only the file properties are left out for a single person; the case data still
            // contain the spouse Eva. The spouse row must therefore follow the properties and not
            // the records.
            if (file != QLatin1String("single")) {
                s->fileProperties().insert(QStringLiteral("EhegatteVorname"), DatenTyp(QStringLiteral("Eva")));
                s->fileProperties().insert(QStringLiteral("EhegatteNachname"), DatenTyp(QStringLiteral("Muster")));
            }
            // The cloud file has to lie in the real cloud folder, because the name rows are
            // dropped by location. It is outside the temporary directory and is removed by hand at
            // the end.
            const QString folder = file == QLatin1String("cloud") ? kxNimbraUtils::cloudDueFileDirectory(false) : m_dir.path();
            QVERIFY(QDir().mkpath(folder));
            path = QDir(folder).filePath(QStringLiteral("quelle-%1.quon").arg(file));
            QCOMPARE(KLT::global::kx_sichernDB(path, 3), DB_ERROR(0));
            DeleteSteuerPtr(true, 3);
        }
        TeilDUWizzardData data;
        // Setting the path alone is not the whole edit: postEditDB() with the field's name makes
        // the record read the file and fill the flag, the icons and the information text.
        data.setText("due_fallpath", path);
        data.postEditDB(QStringLiteral("due_fallpath"));
        const QString html = data.text("due_DateiInfo");
        QCOMPARE(data.flag("due_dateiIstOK"), ok);
        QCOMPARE(!html.isEmpty(), info);
        QCOMPARE(!data.text("due_iconStpfl").isEmpty(), icons);
        // The spouse's row has an empty label cell, as it continues the Personen row above it. The
        // names are joined from the first and last name properties.
        QCOMPARE(html.contains(QLatin1String("<tr><td></td><td>Eva Muster</td></tr>")), spouseRow);
        QCOMPARE(html.contains(QLatin1String("Dateiname:")), nameRows);
        QCOMPARE(html.contains(QLatin1String("Verzeichnis:")), nameRows);
        QCOMPARE(html.contains(QLatin1String("Abgegeben:")), !submitted.isEmpty());
        if (!submitted.isEmpty())
            QVERIFY2(html.contains(QStringLiteral("<tr><td>Abgegeben:&nbsp;</td><td>%1</td></tr>").arg(submitted)), qPrintable(html));
        if (info) {
            QVERIFY(html.contains(QLatin1String("<tr><td>Personen:&nbsp;</td><td>Max Muster</td></tr>")));
            QVERIFY(html.contains(QLatin1String("<a href=\"dateiinfo\">Weitere Dateieigenschaften</a>")));
            // The spouse's first name comes from the same properties as the row, so both are
            // present or both are missing.
            QCOMPARE(data.text("due_NameFrau"), spouseRow ? QStringLiteral("Eva") : QString());
        }
        if (cloudCleanup(file))
            QFile::remove(path);
    }

    void countText()
    {
        TeilDUWizzardData data;
        // The kind of file is preset to 1; fileChoice() shows how the path selector follows this
        // number.
        QCOMPARE(data.number("due_Dateiauswahl"), 1);
        data.setNumber("due_NoOfToogles", 12);
        data.setNumber("due_NoOfChoosedToogles", 3);
        data.Rechnung();
        QCOMPARE(data.text("due_AnzahlText"), QStringLiteral("3 von 12 ausgewählt"));
    }

    void topicClasses_data()
    {
        QTest::addColumn<bool>("married");
        QTest::addColumn<bool>("heirat");
        QTest::addColumn<QList<bool>>("toggles");  // personal, spouse, wage, spouse wage, rental, vehicle
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("disabled");
        QTest::addColumn<int>("all");
        QTest::addColumn<int>("chosen");
        // Of six topics the open case fills two, so the page starts with 6 - 2 = 4 in the total.
        // The recount takes in a topic the open case fills and reaches 5; one topic still stays
        // out. In marriage mode nothing is held back and both totals are 6.
        QTest::addColumn<int>("recounted");
        // Personal data and the wage the open case fills are notes; the
        // spouse's topics of an unmarried taxpayer are disabled.
        QTest::newRow("unmarried") << false << false << QList<bool>{false, false, false, false, true, true} << 2 << 2 << 4 << 2 << 5;
        QTest::newRow("married: spouse free") << true << false << QList<bool>{false, true, false, true, true, true} << 2 << 0 << 4 << 4 << 5;
        // Here the person in the file becomes the spouse, so topics filled in the open case do not
        // compete with the file's and no toggle is locked.
        QTest::newRow("marriage mode: all free") << false << true << QList<bool>{true, true, true, true, true, true} << 0 << 0 << 6 << 6 << 6;
    }
    void topicClasses()
    {
        QFETCH(bool, married);
        QFETCH(bool, heirat);
        QFETCH(QList<bool>, toggles);
        QFETCH(int, notes);
        QFETCH(int, disabled);
        QFETCH(int, all);
        QFETCH(int, chosen);
        QFETCH(int, recounted);
        Fixture f(heirat);
        // No open case exists yet, so topics() creates one in the default slot. The chosen case
        // sits in slot 2 to keep the two apart.
        f.topics(married, fullCase(ProjektIndex(2)));
        // The call does more than return text: it also presets the toggles and the two counters,
        // so it must run before they are checked. The markers are spelled with and without blanks,
        // and both have to be replaced.
        const QString xml = f.page->buildPageXml(QStringLiteral("<!-- DYNAMISCHECONTROLS -->\n<!--DYNAMISCHESLAYOUT-->"));
        QCOMPARE(f.toggles(), toggles);
        QCOMPARE(xml.count(QStringLiteral("Wird nicht übernommen.")), notes);
        QCOMPARE(xml.count(QStringLiteral("enable=\"false\"")), disabled);
        // One paragraph for each group of the tree: Allgemein, Arbeit, Vermietung and Fahrzeuge.
        QCOMPARE(xml.count(QStringLiteral("<para name=\"duePara")), 4);
        QVERIFY(!xml.contains(QLatin1String("DYNAMISCHE")));
        QCOMPARE(f.data->number("due_NoOfToogles"), all);
        QCOMPARE(f.data->number("due_NoOfChoosedToogles"), chosen);
        // The recount after an edit also counts the topics the open case fills.
        f.page->recount();
        QCOMPARE(f.data->number("due_NoOfToogles"), recounted);
        // The number of chosen topics does not change with the recount, because the topics it adds
        // to the total are switched off.
        QCOMPARE(f.data->number("due_NoOfChoosedToogles"), chosen);
        // "nichtsuebernehmen" switches off every toggle, "allesuebernehmen"
        // switches on the free topics only.
        f.page->slot_doLink(QStringLiteral("nichtsuebernehmen"));
        QCOMPARE(f.toggles(), (QList<bool>{false, false, false, false, false, false}));
        f.page->slot_doLink(QStringLiteral("allesuebernehmen"));
        // Equal to the preset and not all true: for the unmarried row just rental and vehicle come
        // back on, while the locked topics stay off.
        QCOMPARE(f.toggles(), toggles);
    }

    void emptyFileGivesAnEmptyPage()
    {
        Fixture f(false);
        // A new case without any records gives no topics. The page then answers with an empty
        // text, not with the unfilled template, and both counters are 0.
        f.topics(false, kx_neuesProjekt(ProjektIndex(2)));
        const QString xml = f.page->buildPageXml(QStringLiteral("<!-- DYNAMISCHECONTROLS -->"));
        QVERIFY(xml.isEmpty());
        QCOMPARE(f.data->number("due_NoOfToogles"), 0);
        QCOMPARE(f.data->number("due_NoOfChoosedToogles"), 0);
    }

    void pruning_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("on");
        QTest::addColumn<bool>("heirat");
        QTest::addColumn<bool>("kept");
        QTest::newRow("personal off: never removed") << Personal << false << false << true;
        QTest::newRow("free on: kept") << Rental << true << false << true;
        QTest::newRow("free off: removed") << Rental << false << false << false;
        // Switching the topic on does not help: the open case has its own wage record, so the
        // file's is removed and cannot overwrite it.
        QTest::newRow("existing on: the open case's stays") << Wage << true << false << false;
        QTest::newRow("existing on, marriage mode: kept") << Wage << true << true << true;
        QTest::newRow("vehicle off: all vehicles") << Vehicle << false << false << false;
        QTest::newRow("vehicle on, open case has vehicles") << Vehicle << true << false << false;
    }
    void pruning()
    {
        QFETCH(QString, path);
        QFETCH(bool, on);
        QFETCH(bool, heirat);
        QFETCH(bool, kept);
        Fixture f(heirat);
        Steuer* open = openCase(false);
        // The open case's vehicle has another record number than the two in the file. Comparing
        // exact paths would miss it, so vehicles have to be compared as a group.
        if (path == Vehicle)
            fill(open, QStringLiteral("Fw_[M]\\Fw0005_"), QStringLiteral("fw_Kennzeichen"), QStringLiteral("K-Y 9"));
        // Saves the open case in slot 5 before the next line reuses the default slot for the
        // chosen file. From there on the open case must be read through slot 5, as the old pointer
        // belongs to the replaced case.
        kx_copySteuerPtr(ProjektIndex(), 5, 0);
        f.topics(false, fullCase(ProjektIndex()));
        // topics() has just built the target table from the default slot, which now holds the
        // chosen file. This call replaces it with the topics of the real open case in slot 5.
        f.wizard->setTargetTopics(f.tableOf(GetSteuerPtr(5)));
        // The other topics are switched on, so what is missing afterwards was removed for the
        // tested topic's own reason. The toggles are set directly because no topic page is built
        // here.
        for (const DUWizzardTopic& t : f.wizard->sourceTopics().inDisplayOrder())
            f.data->setNavibutton(t.number(), t.path == path ? on : true);
        // Works on the chosen case in the default slot and removes what is not to be taken over;
        // the argument is the slot of the open case.
        f.wizard->copyChosenParts(5);
        Steuer* chosen = GetSteuerPtr(ProjektIndex());
        QCOMPARE(chosen->findDB(path) != nullptr, kept);
        if (path == Vehicle)
            QCOMPARE(chosen->findDB(SecondVehicle) != nullptr, kept);
        // The open case is not touched.
        QCOMPARE(value(GetSteuerPtr(5), Wage, QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("5"));
    }

    void startRefusesWithoutPersonalData_data()
    {
        QTest::addColumn<int>("status");
        // A negative status is the row's sign for leaving the record out altogether.
        QTest::newRow("no personal record") << -1;
        // The record exists and has a first name, yet the start is still refused because of its
        // editing status.
        QTest::newRow("personal data in editing status 2") << 2;
    }
    void startRefusesWithoutPersonalData()
    {
        QFETCH(int, status);
        Steuer* s = kx_neuesProjekt(ProjektIndex());
        if (status >= 0) {
            fill(s, Personal, QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
            s->GetDB(Personal, false, true, false, false)->setEditingStatus(status);
        }
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).title(QStringLiteral("Achtung"))
            .text(QStringLiteral("Bitte erst die persönlichen Daten des Steuerpflichtigen eingeben.")).answer(QStringLiteral("OK"));
        // Answer 3 is the refusal, distinct from 1 for finished, 2 for cancelled or failed and 0
        // for another wizard running. Only the message is scripted, as the dialog must not open.
        QCOMPARE(TeilDUWizzardDialog::start(nullptr, false), 3);
        QVERIFY(script.verify());
    }

    void startWaitsForAnotherWizard()
    {
        openCase(false);
        // Another wizard marks the option object while it runs.
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), QStringLiteral("MultiProperty"), QStringLiteral("Private"));
        // Makes sure the option object exists, since the guard below needs it to carry the mark.
        QVERIFY(kxOptionsGlobal::getOption(QStringLiteral("MultiProperty"), QStringLiteral("Private")));
        // The guard must stay alive while start() runs, so it is a named local variable and not a
        // temporary.
        kltWizzardRunGuard other;
        // No interaction is scripted: start() has to give way quietly with 0, without a message or
        // a dialog.
        Ia::ScriptGuard script;
        QCOMPARE(TeilDUWizzardDialog::start(nullptr, false), 0);
        QVERIFY(script.verify());
    }

    void cancelRestoresTheOpenCase()
    {
        Steuer* open = openCase(false);
        // The topic filter, the password hint and a property the program does not know are set as
        // markers. They are no part of the records, so a restore that brought back the records
        // alone would lose them.
        open->setThemenfilter(0x41);
        // Clearing the mark here means the check at the end shows whether taking the backup and
        // putting it back marked the case as changed.
        open->ClearSichernNoetig();
        FilePropertiesDict props = FallInfo::activeProperties();
        props.insert(QStringLiteral("FallPasswortHint"), DatenTyp(QStringLiteral("Hund")));
        props.insert(QStringLiteral("Eigenes"), DatenTyp(QStringLiteral("bleibt")));
        FallInfo::setActiveProperties(props);
        // Needs slot 3 for a moment, so it is called before the wizard starts and takes slots of
        // its own.
        const QString file = saveSource(false);
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Dialog).title(QStringLiteral("Teile einer Einkommensteuererklärung")).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<TeilDUWizzardDialog*>();
            auto* page = qobject_cast<TeilDUWizzardPage01*>(wizard->currentPage());
            page->pathEdit()->setText(file);
            // Moving on loads the chosen file into the default slot in place of the open case. The
            // later cancel therefore has something to undo.
            wizard->next();
            // The topic page shows the chosen file; then the user cancels.
            wizard->cancel();
            return host->result();
        });
        QCOMPARE(TeilDUWizzardDialog::start(nullptr, false), 2);
        QVERIFY(script.verify());
        Steuer* now = GetSteuerPtr(ProjektIndex());
        QCOMPARE(value(now, Personal, QStringLiteral("aa1_Vorname")), QStringLiteral("Erika"));
        // Only the chosen file has a rental record, so its absence shows that the file's case has
        // left the slot.
        QVERIFY(!now->findDB(Rental));
        QCOMPARE(now->getThemenfilter(), quint32(0x41));
        QVERIFY(!now->SichernNoetig());
        QCOMPARE(FallInfo::activeProperties().value(QStringLiteral("Eigenes")).toQString(), QStringLiteral("bleibt"));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("FallPasswortHint"), QStringLiteral("FileProperties")).toQString(),
                 QStringLiteral("Hund"));
        // No backup slot is left behind.
        for (int i = 1; i < ProjektIndex::SlotCount; ++i)
            QVERIFY2(!GetSteuerPtr(i), qPrintable(QString::number(i)));
    }

    void finish_data()
    {
        QTest::addColumn<bool>("heirat");
        QTest::addColumn<bool>("slotsFull");   // no slot left for the merge
        QTest::addColumn<int>("answer");
        QTest::newRow("joined") << false << false << 1;
        QTest::newRow("marriage mode: the other taxpayer becomes the spouse") << true << false << 1;
        // A failed merge answers 2, the same number as a cancel; what sets it apart is the
        // message.
        QTest::newRow("merge fails: backup restored, told") << false << true << 2;
    }
    void finish()
    {
        QFETCH(bool, heirat);
        QFETCH(bool, slotsFull);
        QFETCH(int, answer);
        Steuer* open = openCase(false);
        open->ClearSichernNoetig();
        const QString file = saveSource(false);
        Ia::ScriptGuard script;
        QString finishText;
        script.expect(Ia::Kind::Dialog).onDialog([&](QDialog* host) {
            auto* wizard = host->findChild<TeilDUWizzardDialog*>();
            qobject_cast<TeilDUWizzardPage01*>(wizard->currentPage())->pathEdit()->setText(file);
            wizard->next();
            finishText = wizard->finishButton()->text();
            // The slots are filled after next(), when the backup has been made and the file is
            // loaded. That way the earlier steps succeed and only the merge finds no free slot.
            if (slotsFull)
                for (int i = 1; i < ProjektIndex::SlotCount; ++i)
                    if (!GetSteuerPtr(i))
                        kx_neuesProjekt(i);
            wizard->finish();
            return host->result();
        });
        // Registered second because the message appears after the dialog has been finished.
        if (slotsFull)
            script.expect(Ia::Kind::Message).title(QStringLiteral("Fehler"))
                .text(QStringLiteral("Die Teildatenübernahme ist fehlgeschlagen")).answer(QStringLiteral("OK"));
        DialogCatcher main;
        kxCommonApplication::setMainWidget(&main);
        QCOMPARE(TeilDUWizzardDialog::start(nullptr, heirat), answer);
        QVERIFY(script.verify());
        // Afterwards the main widget opens the spouse's page in marriage mode.
        QVERIFY(main.opened.isEmpty());
        // The opening is queued, so nothing has arrived directly after start(); processing the
        // events delivers it. The catcher is a local object and is unregistered right afterwards.
        QCoreApplication::processEvents();
        kxCommonApplication::setMainWidget(nullptr);
        // The default page is also expected after the failed merge, so a page is opened whatever
        // the answer was.
        QCOMPARE(main.opened, QStringList{heirat ? QStringLiteral("AA[M]\\AA0006") : QStringLiteral("DEFAULTDLG")});
        QCOMPARE(finishText, QStringLiteral("Jetzt übernehmen"));
        Steuer* now = GetSteuerPtr(ProjektIndex());
        // Holds for all rows: where both cases have a record, the open case wins, so Erika and 5
        // stay and Max and 700 do not replace them.
        QCOMPARE(value(now, Personal, QStringLiteral("aa1_Vorname")), QStringLiteral("Erika"));
        QCOMPARE(value(now, Wage, QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("5"));
        // In marriage mode the other taxpayer's rental becomes the spouse's.
        QCOMPARE(value(now, heirat ? QStringLiteral("Vv_[F]\\Vv0001_") : Rental, QStringLiteral("vv1_Miete")),
                 answer == 1 ? QStringLiteral("900") : QString());
        // Only a completed takeover marks the case for saving. After the failure the restored case
        // counts as unchanged, as it did before the start.
        QCOMPARE(now->SichernNoetig(), answer == 1);
        // The file's taxpayer moves to the spouse's side with his wage of 700. The file's own
        // spouse, Eva with 300, does not take that place.
        if (heirat) {
            QCOMPARE(value(now, Spouse, QStringLiteral("aa6_Vorname")), QStringLiteral("Max"));
            QCOMPARE(value(now, QStringLiteral("Ad_[F]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("700"));
        } else if (answer == 1) {
            // The unmarried taxpayer's spouse topics stayed off.
            QVERIFY(!now->findDB(SpouseWage));
        }
        // Not checked when the test itself filled the slots; cleanup() empties those.
        if (!slotsFull)
            for (int i = 1; i < ProjektIndex::SlotCount; ++i)
                QVERIFY2(!GetSteuerPtr(i), qPrintable(QString::number(i)));
    }

    void fileChoice_data()
    {
        QTest::addColumn<bool>("protectedFile");
        QTest::addColumn<bool>("accept");    // the password is accepted
        QTest::addColumn<bool>("damaged");   // the file's data cannot be read
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("asked");
        QTest::newRow("unprotected: no prompt") << false << false << false << true << 0;
        QTest::newRow("protected, accepted") << true << true << false << true << 1;
        QTest::newRow("protected, refused: no load") << true << false << false << false << 1;
        // This row cuts offen.quon itself, and saveSource() does not write an existing file again.
        // It has to remain the last user of that file in the run.
        QTest::newRow("damaged data: load error") << false << false << true << false << 0;
    }
    void fileChoice()
    {
        QFETCH(bool, protectedFile);
        QFETCH(bool, accept);
        QFETCH(bool, damaged);
        QFETCH(bool, loaded);
        QFETCH(int, asked);
        openCase(false);
        const QString file = saveSource(protectedFile);
        if (damaged) {
            // The front stays readable, the data behind it are cut off.
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const QByteArray bytes = f.readAll();
            // readAll() leaves the position at the old end. Without going back to 0, the write
            // would start there and leave a gap at the front.
            f.resize(0);
            f.seek(0);
            const int front = bytes.indexOf("</fileproperties>");
            QVERIFY(front > 0);
            // The closing tag has 17 characters, so the properties are kept up to and including
            // it. The file can still be described, but loading its data fails.
            f.write(bytes.left(front + 17) + "\n <daten>kaputt");
        }
        // A key remembered from an earlier row would make the prompt unnecessary and spoil the
        // count of questions.
        CasePassword::forgetKeys();
        int questions = 0;
        // Takes the place of the password prompt. It counts the questions and, if the row accepts,
        // checks the password that saveSource() set against the file's verifier; a refusing row
        // answers no, as a user who gives up would.
        CasePassword::setAskHook([&](const QString&, const QString& verifier, const QString&) {
            ++questions;
            return accept && CasePassword::verify(verifier, QStringLiteral("geheim"));
        });
        Fixture f(false);
        auto* page = new TeilDUWizzardPage01(f.wizard.get(), zResId(TeilDUWizzardDialog::PageDatei, QString()));
        f.wizard->appendPage(page);
        // Stands where the topic page will come. The page count therefore starts at 2 and grows to
        // 3 once a file is loaded.
        f.wizard->appendPage(new TeilDUWizzardPage02(f.wizard.get(), zResId(TeilDUWizzardDialog::PagePlatzhalter, QString())));
        QVERIFY(page->tryToReadXml());
        // The selector follows the kind of file at once.
        page->initBeforeShow();
        QCOMPARE(page->pathEdit()->property("art").toInt(), 4);
        // Setting the number does not inform the page, so updateDateiauswahl() is called by hand.
        // Kind 0 gives the selector 3, kind 1 gives 4.
        f.data->setNumber("due_Dateiauswahl", 0);
        page->updateDateiauswahl();
        QCOMPARE(page->pathEdit()->property("art").toInt(), 3);
        f.data->setNumber("due_Dateiauswahl", 1);
        page->pathEdit()->setText(file);
        // The damaged file is exempt, so the row does not depend on how the record rates it; what
        // counts there is the failed load below.
        QVERIFY(f.data->flag("due_dateiIstOK") || damaged);
        Ia::ScriptGuard script;
        // The load error is expected for the damaged file alone. After a refused password,
        // protectedFile is true and accept false, so the condition fails and no message may
        // follow.
        if (!loaded && !(protectedFile && !accept))
            script.expect(Ia::Kind::Message).title(QStringLiteral("Fehler"))
                .text(QStringLiteral("Die ausgewählte Datei konnte nicht geladen werden.")).answer(QStringLiteral("OK"));
        QCOMPARE(page->eingabeOk(), loaded);
        QVERIFY(script.verify());
        QCOMPARE(questions, asked);
        // The note that a password was asked is meant for one load and must be gone afterwards,
        // whatever the outcome.
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("PasswortAbgefragt"), QStringLiteral("Private")).isEmptyValue());
        Steuer* now = GetSteuerPtr(ProjektIndex());
        QCOMPARE(value(now, Rental, QStringLiteral("vv1_Miete")) == QLatin1String("900"), loaded);
        const int pages = f.wizard->pages().size();
        QCOMPARE(pages, loaded ? 3 : 2);
        if (loaded) {
            // A second pass replaces the topic page.
            QVERIFY(page->eingabeOk());
            // The replaced page is deleted later through an event. No event loop runs in this
            // test, so the deletion is carried out here before the pages are counted.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCOMPARE(f.wizard->pages().size(), 3);
            // The second pass asks again: 1 question becomes 2 for the protected file and 0 stays
            // 0.
            QCOMPARE(questions, asked * 2);
        }
    }

private:
    // A wizard with its record and a topic page, not shown.
    struct Fixture {
        // The fixture owns just the wizard. The record and the page below are plain pointers that
        // it does not delete, and they must not be used once the wizard is gone.
        std::unique_ptr<TeilDUWizzardDialog> wizard;
        TeilDUWizzardData* data = nullptr;
        TeilDUWizzardPage03* page = nullptr;
        explicit Fixture(bool heirat)
            : wizard(std::make_unique<TeilDUWizzardDialog>(nullptr, QStringLiteral("Teile")))
        {
            // The record is requested by its type name for this wizard. The cast gives null if the
            // factory answers with another type.
            data = dynamic_cast<TeilDUWizzardData*>(
                kxDialogFactory::buildDatenBasePtr(wizard.get(), QStringLiteral("TeilDUWizzardData")));
            data->setFlag("due_Heirat", heirat);
            page = new TeilDUWizzardPage03(wizard.get(), zResId(TeilDUWizzardDialog::PageThemen, QString()));
        }
        // Walks the global tree from its roots, so it works only between init() and cleanup(),
        // while the tree is registered.
        DUWizzardTopicTable tableOf(Steuer* s) const
        {
            DUWizzardTopicTable t;
            t.addNaviNode(kxNaviTree_::getTree(), -1, s, QString(), false);
            return t;
        }
        // Sets up what the topic page compares: the topics of the default slot as target and those
        // of the given case as source. An empty default slot gets an unmarried open case. The
        // marital status is passed separately, so a row can set it without changing the open case.
        void topics(bool married, Steuer* source)
        {
            Steuer* open = GetSteuerPtr(ProjektIndex());
            wizard->setTargetTopics(tableOf(open ? open : openCase(false)));
            wizard->setSourceTopics(tableOf(source));
            wizard->setStpflVerheiratet(married);
        }
        // Lists the toggles in display order, not by number. The group titles of this tree differ,
        // so the result follows the order in which buildTree() adds the topics.
        QList<bool> toggles() const
        {
            QList<bool> out;
            for (const DUWizzardTopic& t : wizard->sourceTopics().inDisplayOrder())
                out << data->navibutton(t.number());
            return out;
        }
    };

    static bool cloudCleanup(const QString& file) { return file == QLatin1String("cloud"); }

    // A file of the previous year that fills every topic.
    QString saveSource(bool protectedFile)
    {
        Steuer* s = fullCase(3);
        s->setSteuerjahr(GlobalInst::instance().getSteuerjahr() - 1);
        // The password must match the one the hook in fileChoice() verifies.
        if (protectedFile)
            FallInfo::setPasswort(s->fileProperties(), QStringLiteral("geheim"), QStringLiteral("Katze"));
        const QString path = m_dir.filePath(protectedFile ? QStringLiteral("geschuetzt.quon") : QStringLiteral("offen.quon"));
        // Each of the two files is written once and then reused by later rows and tests. QCOMPARE
        // contains a plain return, which a function returning a string does not allow, hence the
        // small lambda; a failure is recorded and the function goes on.
        if (!QFile::exists(path))
            [&] { QCOMPARE(KLT::global::kx_sichernDB(path, 3), DB_ERROR(0)); }();
        // Frees the slot even if the file already existed, because callers check that no slot is
        // left over.
        DeleteSteuerPtr(true, 3);
        return path;
    }

    QTemporaryDir m_dir;
    // Kept as a member because the program holds a pointer to it from init() until cleanup().
    kxNaviTree_ m_tree;
};

QUON_TEST(TestTeilDue)
#include "tst_teildue.moc"
