// The takeover wizard's record and the direct takeover run: the declared
// variables, the array bounds, the person switches of a separated couple,
// the direct run's copy modes, protocol and file properties, and the
// refusal without a loaded source.
#include <datenuebernahme/dudirect.h>
#include <datenuebernahme/duwizzarddata.h>
#include <datenuebernahme/duwizzardtopics.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/services/interactiontest.h>
#include <platform/system/log.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

namespace Ia = KltServices::Interaction;

namespace {

// A source case of last year in the default slot: a couple (married, both
// records filled) or the taxpayer alone; `died` names the person (0, 1) who
// died in last year; `marriedIn` the year of the marriage (last year when 0).
Steuer* source(bool couple, int died = -1, int marriedIn = 0)
{
    // Dates are built relative to the program's year, so the source stays a case of the year
    // before whichever year the program is set to.
    const int year = GlobalInst::instance().getSteuerjahr();
    // The case lives in the default slot, where the run and the wizard record look for it. The
    // slot table keeps it: callers use the returned pointer but do not delete it, and cleanup()
    // empties the slots.
    Steuer* s = kx_neuesProjekt(ProjektIndex());
    s->setSteuerjahr(year - 1);
    s->setVorjahresdaten(true);
    s->setDatenuebernahmeVeranlagungsjahr(year - 1);
    // List positions are the person numbers used by `died`: 0 is the taxpayer Erika, 1 the spouse
    // Max. An empty date means the person is alive.
    QList<CasePerson> persons{{QStringLiteral("Erika"), zDate()}};
    if (couple)
        persons << CasePerson{QStringLiteral("Max"), zDate()};
    // Position 1 exists for a couple only, so died = 1 must come with couple = true.
    if (died >= 0)
        persons[died].verstorben = zDate(1, 6, year - 1);
    s->setPersonen(persons);
    auto set = [s](const QString& path, const QString& name, const DatenTyp& v) {
        s->GetDB(path, true)->getVar(name, QString(), true)->setValue(v);
    };
    set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
    set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_beideEintragen"), DatenTyp(couple));
    if (couple)
        set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Familienstand"), DatenTyp(int(PersonenList::VERHEIRATET)));
    // The marriage date is written just when a row depends on it. With died = 1 and marriedIn = 0
    // it falls in last year, the same year as the death; marriedIn = year - 5 makes the marriage
    // older than the source year.
    if (died >= 0 || marriedIn != 0)
        set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_VerheiratetSeit"),
            zDate(1, 3, marriedIn != 0 ? marriedIn : year - 1));
    // The spouse's record and wage let a test tell a copy that keeps the couple from one reduced
    // to a single person; copyModes() looks for the Aa0006_ record.
    if (couple) {
        set(QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Vorname"), QStringLiteral("Max"));
        set(QStringLiteral("Ad_[F]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(200));
    }
    // Filling the case may have marked it as changed. Clearing the mark here means that
    // SichernNoetig() in copyModes() reports the run's work and not this setup.
    s->ClearSichernNoetig();
    return s;
}

// Gives an empty string when the case, its personal record or the variable is missing, so callers
// can compare without checking for null first.
QString firstName(Steuer* s)
{
    const DatenBase* r = s ? s->findDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    return r && r->getVar(QStringLiteral("aa1_Vorname")) ? r->getVar(QStringLiteral("aa1_Vorname"))->toQString() : QString();
}

} // namespace

// The tests work on process-wide state: the project slots, the options, the file properties and
// the captured log. They stay independent of each other because init() and cleanup() reset that
// state around each test function and each data row.
class TestDueDirect : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        GlobalInst::reset();
        KLT::Project::setCurrentModi(PROGRAM_MODE(1));
        kx_deleteAllSteuerPtr();
        KLT::testrun::set(true);
        // Options go to a file in the test's temporary directory, which keeps the run away from
        // the options of a real installation.
        kxOptionsGlobal::setStorePath(m_dir.filePath(QStringLiteral("o.ini")));
        FallInfo::Clear();
    }
    // Qt Test calls this even when a check has ended the test function early, so slots filled by a
    // failing test do not reach the next one.
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        KLT::testrun::set(false);
        kxOptionsGlobal::setStorePath(QString());
    }

    void recordDeclaresItsVariablesOnce()
    {
        DUWizzardData d;
        // The constructor has already declared the variables. Calling initVars() again must still
        // answer 438, so a repeated call does not declare them a second time.
        QCOMPARE(d.varCount(), 438);
        QCOMPARE(d.initVars(), 438);
        QCOMPARE(d.umfang(), 1);
        QVERIFY(d.flag("due_UebernehmeStpfl") && d.flag("due_UebernehmeFrau"));
        // The toggle array has 300 elements, 0 to 299. This is the last valid index, and 300
        // further down is the first one outside.
        d.setNavibutton(299, true);
        QVERIFY(d.navibutton(299));
        // Beyond the array: the assertion, and element 0.
        KltPlatformApi::LogCapture::clear();
        d.setNavibutton(300, true);
        QVERIFY(d.navibutton(0));
        // The log was cleared right before the write to index 300, so an assertion found here does
        // not come from earlier calls.
        QVERIFY(!KltPlatformApi::LogCapture::asserts().isEmpty());
        d.setNumber("due_NoOfToogles", 5);
        d.setNumber("due_NoOfChoosedToogles", 2);
        // The text is derived: Rechnung() builds it from the two counters set above, chosen first
        // and total second.
        d.Rechnung();
        QCOMPARE(d.text("due_AnzahlText"), QStringLiteral("2 von 5 ausgewählt"));
    }

    void separatedSwitchesAreExclusive()
    {
        DUWizzardData d;
        // The flag turns on the exclusive behaviour. postEditDB() receives the name of the switch
        // just edited; that one wins and the other is cleared, here the taxpayer's, which was on
        // from the start.
        d.setFlag("due_Geschieden", true);
        d.setFlag("due_UebernehmeFrau", true);
        d.postEditDB(QStringLiteral("due_UebernehmeFrau"));
        QVERIFY(!d.flag("due_UebernehmeStpfl"));
        // With the flag off the same kind of edit leaves the other switch alone. The spouse's
        // switch is still on from the first half, so both end up set.
        d.setFlag("due_Geschieden", false);
        d.setFlag("due_UebernehmeStpfl", true);
        d.postEditDB(QStringLiteral("due_UebernehmeStpfl"));
        QVERIFY(d.flag("due_UebernehmeFrau"));
    }

    void personSwitches_data()
    {
        const int year = GlobalInst::instance().getSteuerjahr();
        QTest::addColumn<bool>("couple");
        QTest::addColumn<int>("died");
        QTest::addColumn<int>("marriedIn");
        QTest::addColumn<QString>("familienstand");  // of the file properties, empty for none
        QTest::addColumn<int>("umfang");
        QTest::addColumn<bool>("stpfl");
        QTest::addColumn<bool>("frau");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("geschieden");
        QTest::addColumn<bool>("verstorben");
        QTest::newRow("Paar") << true << -1 << 0 << QString() << 1 << true << true << false << false << false;
        // Without a spouse there is nothing to choose between, so the switches are hidden and the
        // spouse's is off.
        QTest::newRow("allein") << false << -1 << 0 << QString() << 1 << true << false << true << false << false;
        // A separated couple counts as such here because the marriage year is also the source
        // year, year - 1. The scope then becomes 0, one person is preselected and the switches
        // exclude each other.
        QTest::newRow("dauernd getrennt, im Quelljahr geheiratet")
            << true << -1 << year - 1 << QStringLiteral("dauernd getrennte Ehepartner") << 0 << true << false << false << true
            << false;
        QTest::newRow("geschieden, im Quelljahr geheiratet")
            << true << -1 << year - 1 << QStringLiteral("geschiedene Ehe") << 0 << true << false << false << true << false;
        // The same status with a marriage in year - 5 is treated as an ordinary couple: scope 1,
        // both persons taken, no exclusive switches.
        QTest::newRow("dauernd getrennt, früher geheiratet")
            << true << -1 << year - 5 << QStringLiteral("dauernd getrennte Ehepartner") << 1 << true << true << false << false
            << false;
        // The counterpart: a marriage in the source year alone is not enough, the family status in
        // the file properties has to say separated or divorced.
        QTest::newRow("ledig in den Dateieigenschaften")
            << true << -1 << year - 1 << QStringLiteral("ledig") << 1 << true << true << false << false << false;
        // Here marriedIn is 0, so source() puts the marriage in last year as well. The survivor
        // alone is taken and the switches are hidden.
        QTest::newRow("Steuerpflichtiger verstorben") << true << 0 << 0 << QString() << 1 << false << true << true << false << true;
        QTest::newRow("Ehegatte verstorben") << true << 1 << 0 << QString() << 1 << true << false << true << false << true;
        // With an older marriage the death in the source year does not split the couple, so both
        // persons stay selected and visible.
        QTest::newRow("verstorben, früher geheiratet") << true << 1 << year - 5 << QString() << 1 << true << true << false
                                                       << false << false;
    }
    // The wizard's person switches from the source's persons and its file
    // properties; a separated couple's switches stay exclusive.
    void personSwitches()
    {
        QFETCH(bool, couple);
        QFETCH(int, died);
        QFETCH(int, marriedIn);
        QFETCH(QString, familienstand);
        source(couple, died, marriedIn);
        QMap<QString, DatenTyp> props;
        if (!familienstand.isEmpty()) {
            props.insert(QStringLiteral("SteuerpflichtigerFamilienstand"), DatenTyp(familienstand));
            props.insert(QStringLiteral("EhegatteExistiert"), DatenTyp(1));
        }
        // Must come before initPersonen(), which reads the family status from the imported
        // properties.
        kxOptionsGlobal::importFileProperties(props);
        DUWizzardData d;
        d.initPersonen();
        QTEST(d.umfang(), "umfang");
        QTEST(d.flag("due_UebernehmeStpfl"), "stpfl");
        QTEST(d.flag("due_UebernehmeFrau"), "frau");
        // One column serves both switches, since they are hidden or shown together.
        QTEST(d.flag("due_HideUebernehmeStpfl"), "hidden");
        QTEST(d.flag("due_HideUebernehmeFrau"), "hidden");
        QTEST(d.flag("due_Geschieden"), "geschieden");
        QTEST(d.flag("due_Verstorben"), "verstorben");
        // The widowhood year is set back to the program's year.
        QCOMPARE(PN(ProjektIndex())->getVerwitwetImSteuerjahr(died == 0 ? 1 : 0), false);
        // Rows with the divorced flag start with the taxpayer chosen. Editing the spouse's switch
        // must move the choice over, which shows that initPersonen() left the record in its
        // exclusive state.
        if (d.flag("due_Geschieden")) {
            d.setFlag("due_UebernehmeFrau", true);
            d.postEditDB(QStringLiteral("due_UebernehmeFrau"));
            QVERIFY(!d.flag("due_UebernehmeStpfl"));
        }
    }

    // The number passed in appears in brackets behind the program's year; for the year 2020 the
    // text would be due_ESt_2020(1).
    void protocolText() { QCOMPARE(dueProtocolText(1), QStringLiteral("due_ESt_%1(1)").arg(GlobalInst::instance().getSteuerjahr())); }

    void copyModes_data()
    {
        QTest::addColumn<bool>("couple");
        QTest::addColumn<int>("died");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::newRow("Paar: wie es ist") << true << -1 << int(DueCopyMode::Plain) << QStringLiteral("Erika");
        QTest::newRow("allein: eine Person") << false << -1 << int(DueCopyMode::OnePerson) << QStringLiteral("Erika");
        // When the taxpayer died, the surviving spouse moves into the taxpayer's record, so the
        // first name read there changes from Erika to Max.
        QTest::newRow("Stpfl verstorben: Trennung") << true << 0 << int(DueCopyMode::Split) << QStringLiteral("Max");
        QTest::newRow("Ehegatte verstorben: eine Person") << true << 1 << int(DueCopyMode::OnePerson) << QStringLiteral("Erika");
        QTest::newRow("Ehegatte verstorben, früher geheiratet: wie es ist")
            << true << -2 << int(DueCopyMode::Plain) << QStringLiteral("Erika");
    }
    void copyModes()
    {
        QFETCH(bool, couple);
        QFETCH(int, died);
        QFETCH(int, mode);
        QFETCH(QString, name);
        // -2: the spouse died last year, the marriage is older.
        if (died == -2)
            source(couple, 1, GlobalInst::instance().getSteuerjahr() - 5);
        else
            source(couple, died);
        // The mode is derived from the source, so it has to be read before the run replaces the
        // source in the default slot.
        QCOMPARE(int(dueCopyMode(ProjektIndex())), mode);
        QVERIFY(doDatenuebernahme(1));
        // Fetched again after the run, because the slot now holds the new case and a pointer taken
        // earlier may no longer be valid.
        Steuer* s = GetSteuerPtr(ProjektIndex());
        QCOMPARE(firstName(s), name);
        QCOMPARE(s->getSteuerjahr(), GlobalInst::instance().getSteuerjahr());
        QVERIFY(!s->isVorjahresdaten());
        QVERIFY(s->SichernNoetig());
        QVERIFY(s->protokoll().contains(800) && s->protokoll().contains(900) && s->protokoll().contains(802));
        QVERIFY(s->protokoll().last(800)->text.endsWith(QLatin1String("(1)")));
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("FallDatenuebernahmeArt"), QStringLiteral("FileProperties")).toInt(), 1);
        // Compares two yes/no answers, so it checks both directions: the spouse's record must
        // exist after a plain copy and must be gone after the other two modes.
        QCOMPARE(mode == int(DueCopyMode::Plain), s->findDB(QStringLiteral("Aa_[M]\\Aa0006_")) != nullptr);
        // Only the default slot is left.
        for (int i = 1; i < ProjektIndex::SlotCount; ++i)
            QVERIFY(!GetSteuerPtr(i));
    }

    void noSourceNoRun()
    {
        // The slot is not empty, but the case in it lacks the prior-year mark that source() sets.
        // The run must refuse it and leave its data and its empty protocol alone.
        Steuer* s = kx_neuesProjekt(ProjektIndex());
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QStringLiteral("aa1_Vorname"), QString(), true)->setValue(DatenTyp(QStringLiteral("Offen")));
        // The expected message is registered before the run, because the answer has to be ready
        // when the message appears. verify() then confirms that it was shown.
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).text(QStringLiteral("keine Datei für die Datenübernahme")).answer(QStringLiteral("OK"));
        QVERIFY(!doDatenuebernahme(1));
        QVERIFY(script.verify());
        QVERIFY(GetSteuerPtr(ProjektIndex())->protokoll().isEmpty());
        QCOMPARE(firstName(GetSteuerPtr(ProjektIndex())), QStringLiteral("Offen"));
    }

    // With every slot taken the source cannot be kept: the run refuses,
    // says so and the source stays as it was.
    void noFreeSlotKeepsTheSource()
    {
        source(true);
        // Slot 0 holds the source; this takes the slots from 1 to SlotCount - 1, so not one is
        // left.
        for (int i = 1; i < ProjektIndex::SlotCount; ++i)
            kx_neuesProjekt(i);
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).text(QStringLiteral("Die Datenübernahme ist fehlgeschlagen.")).answer(QStringLiteral("OK"));
        QVERIFY(!doDatenuebernahme(1));
        QVERIFY(script.verify());
        QVERIFY(GetSteuerPtr(ProjektIndex())->isVorjahresdaten());
        QCOMPARE(firstName(GetSteuerPtr(ProjektIndex())), QStringLiteral("Erika"));
    }

    // A copy that fails after the source was cleared out of its slot: the
    // source goes back into the slot as it was and the spare slot is freed.
    void failedCopyRestoresTheSource()
    {
        source(true, 0);  // the taxpayer died: the split needs a second free slot
        QCOMPARE(int(dueCopyMode(ProjektIndex())), int(DueCopyMode::Split));
        // Stops one slot earlier than the test above. With six slots, 1 to 4 would be taken and 5
        // free: enough to keep the source aside, but not for the second slot of the split, so the
        // failure comes in the middle of the run.
        for (int i = 1; i < ProjektIndex::SlotCount - 1; ++i)
            kx_neuesProjekt(i);
        Ia::ScriptGuard script;
        script.expect(Ia::Kind::Message).text(QStringLiteral("Die Datenübernahme ist fehlgeschlagen.")).answer(QStringLiteral("OK"));
        QVERIFY(!doDatenuebernahme(1));
        QVERIFY(script.verify());
        Steuer* s = GetSteuerPtr(ProjektIndex());
        QVERIFY(s);
        QVERIFY(s->isVorjahresdaten());
        QCOMPARE(s->getSteuerjahr(), GlobalInst::instance().getSteuerjahr() - 1);
        QCOMPARE(firstName(s), QStringLiteral("Erika"));
        // The spouse's record must be back too, which shows that the whole couple was restored and
        // not a half-split case.
        QVERIFY(s->findDB(QStringLiteral("Aa_[M]\\Aa0006_")));
        QVERIFY(!GetSteuerPtr(ProjektIndex::SlotCount - 1));
    }

    // Topic numbers come from the toggles' names, also when group titles repeat.
    void topicsKeepTheirNumbers()
    {
        Steuer* s = source(true);
        kxNaviTree_ tree;
        // Adds one node and returns its index, which the later calls pass as parent. Group nodes
        // have parent -1 and no data path; their children name the record that decides whether the
        // topic counts.
        auto node = [&](const QString& path, const QString& title, int parent, const QString& data) {
            kxNaviNode n;
            n.path = path;
            n.title = title;
            n.parent = parent;
            n.dataPath = data;
            return tree.addNode(n);
        };
        const int aa = node(QStringLiteral("AA[M]"), QStringLiteral("Allgemein"), -1, QString());
        node(QStringLiteral("AA[M]\\AA0001"), QStringLiteral("Person"), aa, QStringLiteral("Aa_[M]\\Aa0001_"));
        const int an = node(QStringLiteral("AN[M]"), QStringLiteral("Arbeit"), -1, QString());
        node(QStringLiteral("AN[F]\\STS0003"), QStringLiteral("Lohn <Max>"), an, QStringLiteral("Ad_[F]\\Sts0003_"));
        // The source has no wage record for [M], so this topic is left out.
        node(QStringLiteral("AN[M]\\STS0003"), QStringLiteral("leer"), an, QStringLiteral("Ad_[M]\\Sts0003_"));
        const int again = node(QStringLiteral("AB[M]"), QStringLiteral("Allgemein"), -1, QString());
        // This record is filled below and the topic still does not appear in the table. Having
        // data is therefore not sufficient for this path.
        node(QStringLiteral("AB[M]\\AB0140"), QStringLiteral("nie"), again, QStringLiteral("Ab_[M]\\Ab0140_"));
        node(QStringLiteral("AB[M]\\AA0006"), QStringLiteral("Ehegatte"), again, QStringLiteral("Aa_[M]\\Aa0006_"));
        s->GetDB(QStringLiteral("Ab_[M]\\Ab0140_"), true)->getVar(QStringLiteral("x"), QString(), true)->setValue(DatenTyp(1));
        // Three of the five child nodes remain: Person, the spouse's wage and Ehegatte. They get
        // the numbers 0, 1 and 2 in tree order, while groups() lists the repeated title Allgemein
        // once.
        DUWizzardTopicTable table;
        table.addNaviNode(&tree, -1, s, QString(), false);
        QCOMPARE(table.count(), 3);
        QCOMPARE(table.groups(), (QStringList{QStringLiteral("Allgemein"), QStringLiteral("Arbeit")}));
        QList<int> numbers;
        for (const DUWizzardTopic& t : table.inDisplayOrder())
            numbers << t.number();
        // The repeated title puts topic 2 before topic 1 in display order.
        QCOMPARE(numbers, (QList<int>{0, 2, 1}));
        // The index in the toggle's name is the topic number, so element 0 leads to the Person
        // topic.
        QVERIFY(table.topic(QStringLiteral("due_Navibutton[0]")).personal);
        QCOMPARE(table.topicByPath(QStringLiteral("Ad_[F]\\Sts0003_")).title, QStringLiteral("Lohn <Max>"));
    }

private:
    // Lives as long as the test object and is deleted with it, so the tests of this class share
    // the options file.
    QTemporaryDir m_dir;
};

QUON_TEST(TestDueDirect)
#include "tst_dudirect.moc"
