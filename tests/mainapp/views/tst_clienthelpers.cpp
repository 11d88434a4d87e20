// The info column's plan by mode, the client text, the sample-letter folders
// and the interview switch's decisions over a small navigation tree.
#include <mainapp/clients/clientdatabase.h>
#include <mainapp/modes/interviewswitch.h>
#include <mainapp/views/infocenterplan.h>
#include <mainapp/views/sampleletterfolders.h>
#include <platform/core/musterbriefdirectory.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/interactiontest.h>
#include <platform/widgets/infocenter.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>

using namespace KltServices::Interaction;

// The helpers are fed plain structs and lambdas in place of a main window, so each decision can be
// checked from its inputs alone. Options such as "Lotse" are global, however, and the tests that
// depend on them set them first.
class TestClientHelpers : public QObject
{
    Q_OBJECT

    static QStringList tabs(const InfocenterPlan::Plan& p)
    {
        // Collects the titles of the entries placed as tabs, in plan order; entries in other areas
        // are passed over.
        QStringList t;
        for (const auto& e : p.entries)
            if (e.area == InfocenterPlan::Area::Tab)
                t << e.title;
        return t;
    }
    // Searches all areas, so it also finds entries that tabs() leaves out.
    static bool has(const InfocenterPlan::Plan& p, int type)
    {
        for (const auto& e : p.entries)
            if (e.type == type)
                return true;
        return false;
    }

private slots:
    void infocenterPlan_data()
    {
        QTest::addColumn<quint32>("modes");
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("member");
        QTest::addColumn<QStringList>("tabs");
        QTest::addColumn<bool>("tacho");
        QTest::addColumn<bool>("slider");
        QTest::addColumn<bool>("autoHide");
        QTest::newRow("income tax") << 0x1u << false << false << QStringList{"Hilfe"} << true << true << true;
        // 0x200 is the 512 of the row's name.
        QTest::newRow("512: chart of accounts and tacho, no slider")
            << 0x200u << false << false << QStringList{"Hilfe", "Kontenplan"} << true << false << true;
        QTest::newRow("2: neither, tab bar shown") << 0x2u << false << false << QStringList{"Hilfe"} << false << false << false;
        QTest::newRow("client mode") << 0x1u << true << false << QStringList{"Hilfe", "Mandant"} << true << true << true;
        // The member flag is set together with client management and only changes the tab's title,
        // from "Mandant" to "Mitglied"; the number of tabs stays at two.
        QTest::newRow("member mode") << 0x1u << true << true << QStringList{"Hilfe", "Mitglied"} << true << true << true;
    }
    void infocenterPlan()
    {
        QFETCH(quint32, modes);
        QFETCH(bool, client);
        QFETCH(bool, member);
        QFETCH(QStringList, tabs);
        QFETCH(bool, tacho);
        QFETCH(bool, slider);
        QFETCH(bool, autoHide);
        InfocenterPlan::Situation s;
        s.modes = modes;
        s.clientManagement = client;
        s.member = member;
        const InfocenterPlan::Plan p = InfocenterPlan::plan(s);
        // The class name is needed because the fetched variable "tabs" hides the function of the
        // same name.
        QCOMPARE(TestClientHelpers::tabs(p), tabs);
        QCOMPARE(has(p, KLT::InfoTacho), tacho);
        QCOMPARE(has(p, KLT::InfoTaxSlider), slider);
        QCOMPARE(p.tabBarAutoHide, autoHide);
        // The booking starter has no column because it is expected in every row, whatever the
        // mode.
        QVERIFY(has(p, KLT::InfoBookingStarter));
    }

    void infocenterReplacesAndClears()
    {
        // Contents are keyed by type. The second InfoMandant replaces the first, so two tabs
        // remain instead of three and the later title is shown. showTab() reports false for a type
        // that was not added, and clear() also empties the lookup by type, not just the titles.
        KLT::Infocenter column;
        column.addTabContent(KLT::InfoTooltipp, new KLT::InfocenterTooltipp, QStringLiteral("Hilfe"));
        column.addTabContent(KLT::InfoMandant, new KLT::MandantInfoWidget, QStringLiteral("Mandant"));
        column.addTabContent(KLT::InfoMandant, new KLT::MandantInfoWidget, QStringLiteral("Mitglied"));
        QCOMPARE(column.tabTitles(), (QStringList{"Hilfe", "Mitglied"}));
        QVERIFY(column.showTab(KLT::InfoMandant));
        QVERIFY(!column.showTab(KLT::InfoAccountView));
        column.clear();
        QVERIFY(column.tabTitles().isEmpty());
        QVERIFY(!column.getWidget(KLT::InfoTooltipp));
    }

    void clientText_data()
    {
        QTest::addColumn<QString>("caseTelephone");
        QTest::addColumn<QString>("caseTax");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        // The text "<leer>" counts as no value, just like an empty string, so both labels must be
        // missing. The client looked up has no row, so nothing fills the gaps.
        QTest::newRow("case only, <leer> telephone")
            << "<leer>" << "" << false << "" << QStringList{"Name:", "Mandanten-Nr.:"} << QStringList{"Telefon-Nr.:", "Steuer-Nr.:"};
        // Only empty fields are taken from the row. The case already has the name "Erika
        // Musterfrau", so the row's "Rolf" must not appear, while telephone and tax number are
        // filled in.
        QTest::newRow("row fills the gaps, number always from the row")
            << "" << "" << true << "4711" << QStringList{"Telefon-Nr.:</b><br>030 1", "Steuer-Nr.:</b><br>11/222", "4711"}
            << QStringList{"Rolf"};
        // Telephone and tax number of the case win over the row's "030 1" and "11/222"; the client
        // number is the exception and still becomes "4711".
        QTest::newRow("case values kept") << "089 2" << "99/1" << true << "4711"
                                          << QStringList{"089 2", "99/1", "4711"} << QStringList{"030 1", "11/222"};
    }
    void clientText()
    {
        QFETCH(QString, caseTelephone);
        QFETCH(QString, caseTax);
        QFETCH(bool, row);
        QFETCH(QString, number);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        {
            // The inner block ends the life of the connection and query objects before
            // removeDatabase(), since Qt warns about a connection that is removed while still in
            // use.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("tst_clienttext"));
            db.setDatabaseName(QStringLiteral(":memory:"));
            QVERIFY(db.open());
            QSqlQuery q(db);
            QVERIFY(q.exec(QStringLiteral("CREATE TABLE PersData (MandantNr INTEGER, aa1_Mandantennummer TEXT, NameMG "
                                          "TEXT, VornameMG TEXT, TelefonMG TEXT, SteuernummerMG TEXT)")));
            // The row is found by its MandantNr 7; "4711" is the number shown to the user. The two
            // are different columns.
            QVERIFY(q.exec(QStringLiteral("INSERT INTO PersData VALUES (7, '4711', 'Roth', 'Rolf', '030 1', '11/222')")));
            ClientDatabase::ClientFields fields;
            fields.name = QStringLiteral("Erika Musterfrau");
            // A value that differs from the row's, so the comparison below shows that the number
            // is overwritten even though the field was not empty.
            fields.number = QStringLiteral("alt");
            fields.telephone = caseTelephone;
            fields.taxNumber = caseTax;
            // A number that would break a statement is only a bound value.
            QVERIFY(!ClientDatabase::readClientRow(db, -1).found);
            // 7 is the inserted row and 8 does not exist. Merging a row that was not found must
            // leave the case's own values as they are.
            const ClientDatabase::ClientRow r = ClientDatabase::readClientRow(db, row ? 7 : 8);
            QCOMPARE(r.found, row);
            ClientDatabase::mergeRow(fields, r);
            if (row)
                QCOMPARE(fields.number, number);
            const QString text = ClientDatabase::composeMandantText(fields);
            // The expected pieces include labels with the markup after them, such as
            // "Telefon-Nr.:</b><br>030 1", so a value under the wrong label would also fail.
            for (const QString& s : shown)
                QVERIFY2(text.contains(s), qPrintable(text));
            for (const QString& s : hidden)
                QVERIFY2(!text.contains(s), qPrintable(text));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("tst_clienttext"));
    }

    void sampleLetterFolders_data()
    {
        QTest::addColumn<bool>("client");
        QTest::addColumn<bool>("ownOn");
        QTest::addColumn<QString>("templateDir");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("association");
        QTest::addColumn<QString>("clientFolder");
        QTest::addColumn<QString>("own");
        // Without client management, own templates or kind 30 both folders stay empty, even though
        // an association name is given.
        QTest::newRow("plain") << false << false << "" << 0 << "LHV-Musterschreiben" << "" << "";
        // In client mode the own letters belong to the clients' root "/m" and not to the single
        // client's folder "/m/K1".
        QTest::newRow("client mode") << true << false << "" << 0 << "" << "/m/K1" << "/m/Eigene Musterschreiben";
        QTest::newRow("own option") << true << true << "/vorlagen" << 0 << "" << "/m/K1" << "/vorlagen";
        // The option is on but its path is empty, so the result falls back to the folder under the
        // clients' root.
        QTest::newRow("empty own option in client mode") << true << true << "" << 0 << "" << "/m/K1" << "/m/Eigene Musterschreiben";
        // Here the own folder is the home directory joined with the association name, and the
        // template option is not consulted. The client folder is resolved as before.
        QTest::newRow("kind 30 ignores options") << true << true << "/vorlagen" << 30 << "LHV-Musterschreiben" << "/m/K1"
                                                 << "/home/LHV-Musterschreiben";
        // This row passes kind 31. A name that climbs out of the home directory must not turn into
        // a folder, so the result is empty.
        QTest::newRow("kind 30 with a path in the name") << false << false << "" << 31 << "../../etc" << "" << "";
        // A single separator is enough to reject the name: "a/b" would otherwise lead into a
        // subfolder.
        QTest::newRow("kind 30 with a separator") << false << false << "" << 30 << "a/b" << "" << "";
    }
    void sampleLetterFolders()
    {
        QFETCH(bool, client);
        QFETCH(bool, ownOn);
        QFETCH(QString, templateDir);
        QFETCH(int, kind);
        QFETCH(QString, association);
        QFETCH(QString, clientFolder);
        QFETCH(QString, own);
        SampleLetterFolders::Inputs in;
        in.clientManagement = client;
        in.clientsRoot = QStringLiteral("/m");
        in.clientFolder = QStringLiteral("K1");
        // One column drives both the option and the existence of its directory, so the option is
        // never on with a missing directory in these rows.
        in.ownTemplatesOn = ownOn;
        in.templateDirExists = ownOn;
        in.templateDir = templateDir;
        in.kind = kind;
        in.homeDir = QStringLiteral("/home");
        in.associationName = association;
        const SampleLetterFolders::Folders f = SampleLetterFolders::resolve(in);
        QCOMPARE(f.client, clientFolder);
        QCOMPARE(f.own, own);
    }

    // The folders of one letter go through the program's letter-folder hook,
    // asked for a letter, with the resolved client and own folders.
    void sampleLetterTemplateFoldersUseTheHook()
    {
        SampleLetterFolders::Inputs in;
        in.clientManagement = true;
        in.clientsRoot = QStringLiteral("/m");
        in.clientFolder = QStringLiteral("K1");
        in.kind = 30;
        in.homeDir = QStringLiteral("/home");
        in.associationName = QStringLiteral("LHV-Musterschreiben");
        // Records what the hook is asked for. One call adds three entries, so the comparison below
        // also proves that the hook ran exactly once.
        QStringList seen;
        KLT::HelpMBriefe::setResolver([&](QString& letters, QString& customised, bool forLetter, const QString& client,
                                          const QString& own) {
            seen << (forLetter ? QStringLiteral("Brief") : QStringLiteral("Makro")) << client << own;
            letters = QStringLiteral("B:") + client;
            customised = QStringLiteral("V:") + own;
        });
        QString first, second;
        SampleLetterFolders::templateFolders(in, first, second);
        // The hook refers to the local list by reference and has to be removed before that list
        // goes out of scope.
        KLT::HelpMBriefe::setResolver(nullptr);
        QCOMPARE(seen, (QStringList{QStringLiteral("Brief"), QDir("/m").filePath(QStringLiteral("K1")),
                                    QDir("/home").filePath(QStringLiteral("LHV-Musterschreiben"))}));
        // The two results must come back in the hook's order: letters into the first, customised
        // ones into the second.
        QCOMPARE(first, QStringLiteral("B:") + seen.at(1));
        QCOMPARE(second, QStringLiteral("V:") + seen.at(2));
        // The program's own resolver: the folders joined with the platform's separator.
        KLT::HelpMBriefe::setResolver([](QString& letters, QString& customised, bool, const QString& client,
                                         const QString& own) {
            SampleLetterFolders::directories(letters, customised, client, own, QStringLiteral("/briefe"));
        });
        // These are the inputs of the "plain" row above, so client and own folder are empty and
        // only the base directory counts. The customised letters then lie in a subfolder of the
        // first result.
        in.clientManagement = false;
        in.kind = 0;
        SampleLetterFolders::templateFolders(in, first, second);
        KLT::HelpMBriefe::setResolver(nullptr);
        QCOMPARE(first, QDir::toNativeSeparators(QStringLiteral("/briefe/Musterschreiben")));
        QCOMPARE(second, first + QDir::separator() + QStringLiteral("Eigene Musterschreiben"));
    }

    // The switch on over a tree: AA[M] > AA0001, EA[M] > WK0000 > WK0042 (empty data).
    void interviewSwitch_data()
    {
        // "current" is the page on top when the switch is used, "remembered" the page stored in
        // the case from the last time.
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<int>("choice");  // -2 no dialog, -1 closed, otherwise the choice's value
        QTest::addColumn<bool>("areaQuestion");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<bool>("on");
        // Nothing is remembered, so there is nothing to choose between and no dialog is expected.
        QTest::newRow("start set: first question") << "AA[M]\\AA0001" << "" << -2 << false
                                                   << QStringList{"AA[M]\\AA0001"} << true;
        // Current and remembered page are equal, so no choice is offered. The branch has no data,
        // which is why its top "EA[M]" is opened and not WK0000 itself.
        QTest::newRow("C = L: continue there") << "EA[M]\\WK0000" << "EA[M]\\WK0000" << -2 << false
                                               << QStringList{"EA[M]"} << true;
        // WK0042, WK0000 and EA[M] are all without data, so the climb passes through both parents
        // and ends at the root of the branch.
        QTest::newRow("choice 2: climb to the empty branch's top")
            << "AA[M]\\AA0001" << "EA[M]\\WK0000\\WK0042" << 2 << false << QStringList{"EA[M]"} << true;
        QTest::newRow("choice 3: current topic") << "AA[M]\\AA0001" << "EA[M]\\WK0000" << 3 << false
                                                 << QStringList{"AA[M]\\AA0001"} << true;
        QTest::newRow("closed: abandoned") << "AA[M]\\AA0001" << "EA[M]\\WK0000" << -1 << false << QStringList{} << false;
        // The page on top belongs to an area that is not in the tree. After the question is
        // answered with "Ja", the interview starts at the first question.
        QTest::newRow("area without topic: question") << "TIPPS[B]\\T1" << "" << -2 << true
                                                      << QStringList{"AA[M]\\AA0001"} << true;
    }
    void interviewSwitch()
    {
        QFETCH(QString, current);
        QFETCH(QString, remembered);
        QFETCH(int, choice);
        QFETCH(bool, areaQuestion);
        QFETCH(QStringList, opened);
        QFETCH(bool, on);
        QuonFixture fixture;
        kxNaviTree_ tree;
        // addNode() returns the handle that children pass as their parent; -1 marks a root. Each
        // node has two spellings of its path, "AA[M]\\AA0001" for the page and "Aa_[M]\\Aa0001_"
        // for the data.
        const int aa = tree.addNode({1, "AA[M]", "Allgemein", true, -1, 0, "Aa_[M]"});
        tree.addNode({2, "AA[M]\\AA0001", "Person", true, aa, 0, "Aa_[M]\\Aa0001_"});
        const int ea = tree.addNode({3, "EA[M]", "Einkünfte", true, -1, 0, "Ea_[M]"});
        const int wk = tree.addNode({4, "EA[M]\\WK0000", "Werbungskosten", true, ea, 0, "Ea_[M]\\Wk0000_"});
        tree.addNode({5, "EA[M]\\WK0000\\WK0042", "Eintrag", true, wk, 0, "Ea_[M]\\Wk0000_\\Wk0042_"});
        // Holds data paths, because the emptiness hook is asked with those. Only the person page
        // has data, so the whole EA branch counts as empty.
        const QSet<QString> filled{QStringLiteral("Aa_[M]\\Aa0001_")};
        // The switch toggles this option, so it must be off for the run below to turn the
        // interview on.
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Lotse"), QString());
        kxOptionsGlobal::updateOptionData(DatenTyp(remembered), QStringLiteral("FallPilotData"), QStringLiteral("FileProperties"));
        QStringList openedPaths;
        // openDialog() moves this along, so that a later question for the top page gets the one
        // just opened.
        QString top = current;
        InterviewSwitch::Hooks h;
        h.topDialogPath = [&] { return top; };
        h.openDialog = [&](const QString& p) {
            openedPaths << p;
            top = p;
        };
        h.dataEmpty = [&](const QString& p) { return !filled.contains(p); };
        h.currentQuestion = [](const QString& p) { return p; };
        ScriptGuard script;
        if (areaQuestion)
            script.expect(Kind::Message).text("jetzt starten").answer("Ja");
        if (choice == -1)
            script.expect(Kind::Selection).text("Wo möchten Sie den Lotsen starten?").cancel();
        else if (choice >= 0)
            script.expect(Kind::Selection).text("Wo möchten Sie den Lotsen starten?").answerIndex(choice == 3 ? 1 : 0);
        InterviewSwitch sw(std::move(h), &tree);
        const bool result = sw.run(false, false);
        // Checks that the scripted dialogs really appeared, which the opened pages alone would not
        // show.
        QVERIFY(script.verify());
        QCOMPARE(openedPaths, opened);
        QCOMPARE(kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"), QString()), on);
        // The state is kept twice, as the global option and as a property of the case, and both
        // must agree.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("FallPilotAktiv"), QStringLiteral("FileProperties")).toInt(),
                 on ? 1 : 0);
        // True in the abandoned row as well: the return value does not tell whether the interview
        // is now on.
        QVERIFY(result);
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Lotse"), QString());
    }

    void formEntryRoadPostsTheSwitchAgainWithoutEvents()
    {
        QuonFixture fixture;
        kxOptionsGlobal::updateOptionData(DatenTyp(0), QStringLiteral("Lotse"), QString());
        QList<QPair<unsigned, int>> posted;
        int events = 0;
        // Handed over as a copy each time, because three separate switches are built from the same
        // hooks below.
        InterviewSwitch::Hooks h;
        h.formApplicationOpen = [] { return true; };
        h.postCommand = [&](unsigned id, int p) { posted << qMakePair(id, p); };
        h.processEvents = [&] { ++events; };
        {
            // The script covers the first run only; the two later runs must get by without a
            // dialog.
            ScriptGuard script;
            script.expect(Kind::Message).text("Formularerfassung beendet").answer("Ja");
            QVERIFY(InterviewSwitch(h, nullptr).run(false, false));
        }
        // The order matters: 3206 has to arrive before 1412, which starts the switch again.
        QCOMPARE(posted, (QList<QPair<unsigned, int>>{{3206u, -1}, {1412u, 0}}));
        // The second run (1412 arrived, direct start) finds the marker: no events first.
        QVERIFY(!InterviewSwitch(h, nullptr).run(true, false));
        QCOMPARE(events, 0);
        // The marker outlives the switch objects but is used up by the run before, so this third
        // run with the same arguments handles the events once.
        QVERIFY(InterviewSwitch(h, nullptr).run(true, false) == false);
        QCOMPARE(events, 1);
    }

    // Both rows turn the interview off; they differ only in whether the page on top is the pilot's
    // own.
    void switchingOffOnThePilotPageShowsNoHint_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("hints");
        QTest::newRow("pilot page") << "PILOT[M]" << 0;
        QTest::newRow("other page") << "AA[M]\\AA0001" << 1;
    }
    void switchingOffOnThePilotPageShowsNoHint()
    {
        QFETCH(QString, current);
        QFETCH(int, hints);
        QuonFixture fixture;
        // Starting with the option on makes run() take the way out. No tree is passed, as
        // switching off does not need to look up a page.
        kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("Lotse"), QString());
        int shown = 0;
        InterviewSwitch::Hooks h;
        h.topDialogPath = [&] { return current; };
        h.showCloseHint = [&] { ++shown; };
        // False here means switched off, and the option must be off in both rows, with or without
        // the hint.
        QVERIFY(!InterviewSwitch(h, nullptr).run(false, false));
        QCOMPARE(shown, hints);
        QVERIFY(!kxOptionsGlobal::getBoolOption(QStringLiteral("Lotse"), QString()));
    }
};

QUON_TEST(TestClientHelpers)
#include "tst_clienthelpers.moc"
