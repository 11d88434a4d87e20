// The case operations of the data takeover: the protocol in the case file,
// the copy that turns previous-year data into a case of the program's year
// (into the default slot only), the split of a couple's case and the
// deletion of the spouse's data.
#include <platform/casefile/casefile.h>
#include <platform/casefile/casetakeover.h>
#include <platform/core/globalinst.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <tests/support/testmain.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Puts a previous-year couple's case into the slot. Erika is the taxpayer, Max the spouse; the
// wage is 100 for [M] and 200 for [F], so a test can tell from the number alone whose record ended
// up where. The returned pointer is not the caller's to delete: the case stays in its slot until
// kx_deleteAllSteuerPtr runs.
Steuer* coupleCase(ProjektIndex slot, int year)
{
    Steuer* s = kx_neuesProjekt(slot);
    s->setModi(1);
    s->setSteuerjahr(year);
    // The mark matters to the copy test, which checks that it stays in an ordinary slot and goes
    // in the default one.
    s->setVorjahresdaten(true);
    s->setPersonen({{QStringLiteral("Erika"), zDate()}, {QStringLiteral("Max"), zDate()}});
    auto set = [s](const QString& path, const QString& name, const DatenTyp& v) {
        // Both create arguments are true here, so a path and a name may be used without preparing
        // the record or the variable first.
        s->GetDB(path, true)->getVar(name, QString(), true)->setValue(v);
    };
    set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
    set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Veranlagungsart"), DatenTyp(2));
    set(QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_beideEintragen"), DatenTyp(true));
    set(QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Vorname"), QStringLiteral("Max"));
    set(QStringLiteral("Ad_[M]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(100));
    set(QStringLiteral("Ad_[F]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn"), DatenTyp(200));
    set(QStringLiteral("Ki_[M]\\Ki0001_"), QStringLiteral("ki1_Vorname"), QStringLiteral("Lina"));
    return s;
}

// Gives an empty string for a null case, a missing record and a missing variable alike, so a
// comparison with an expected text fails instead of crashing. An empty result does not tell which
// of the three it was; where a record has to be gone, the tests ask findDB itself.
QString value(Steuer* s, const QString& path, const QString& name)
{
    const DatenBase* r = s ? s->findDB(path) : nullptr;
    const Variable* v = r ? r->getVar(name) : nullptr;
    return v ? v->toQString() : QString();
}

} // namespace

class TestCaseTakeover : public QObject
{
    Q_OBJECT
private slots:
    // The global instance and the case slots outlive a test function, so both are put back before
    // each one. Tests that need the program's year read it after this reset.
    void init()
    {
        GlobalInst::reset();
        KLT::Project::setCurrentModi(PROGRAM_MODE(1));
        kx_deleteAllSteuerPtr();
    }
    // Qt Test calls this also after a failed check has left the test function early, so no case
    // stays behind in a slot.
    void cleanup() { kx_deleteAllSteuerPtr(); }

    // Saves a case with two protocol entries, one with text and one without, and reads the file
    // into a separate case with readCase. The source in slot 3 stays in place and serves as the
    // expected value for the whole protocol.
    void protocolTravelsInTheCaseFile()
    {
        QTemporaryDir dir;
        const int year = GlobalInst::instance().getSteuerjahr();
        Steuer* s = coupleCase(3, year);
        // coupleCase marks its case as previous-year data; this one is of the program's year, so
        // the mark is taken back before saving.
        s->setVorjahresdaten(false);
        // The text holds <, & and >, so a missing escape would break the XML or change the text
        // that is read back.
        s->protokoll().Add(800, 0, QStringLiteral("due_ESt_2018(1) <&>"));
        s->protokoll().Add(802, 0);
        const QString path = dir.filePath(QStringLiteral("p.quon"));
        QCOMPARE(KLT::global::kx_sichernDB(path, 3), DB_ERROR(0));
        CaseFile::LoadResult back = CaseFile::readCase(path);
        QCOMPARE(back.error, DB_ERROR(0));
        QCOMPARE(back.steuer->protokoll(), s->protokoll());
        QCOMPARE(back.steuer->protokoll().last(800)->text, QStringLiteral("due_ESt_2018(1) <&>"));

        // The entries stand in the data part of the file.
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QByteArray bytes = f.readAll();
        f.close();
        // Looks for the entry without text in the raw bytes, since reading back would also succeed
        // if writer and reader agreed on another element.
        QVERIFY(bytes.contains("<e a=\"802\""));
    }

    // Copies one case of the year before the program's year twice. The copy in slot 4 keeps year
    // and mark; the copy in the default slot gets the program's year, loses the mark and remembers
    // the source's year as the one its data came from.
    void copyConvertsIntoTheDefaultSlotOnly()
    {
        const int year = GlobalInst::instance().getSteuerjahr();
        // The year is taken relative to the program's, so the test does not depend on which year
        // that is.
        coupleCase(3, year - 1);
        QVERIFY(kx_copySteuerPtr(3, 4, 0));
        QCOMPARE(GetSteuerPtr(4)->getSteuerjahr(), year - 1);
        QVERIFY(GetSteuerPtr(4)->isVorjahresdaten());
        QVERIFY(kx_copySteuerPtr(3, ProjektIndex(), 0));
        Steuer* target = GetSteuerPtr(ProjektIndex());
        QCOMPARE(target->getSteuerjahr(), year);
        QVERIFY(!target->isVorjahresdaten());
        QCOMPARE(target->getDatenuebernahmeVeranlagungsjahr(), year - 1);
        QCOMPARE(value(target, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname")), QStringLiteral("Erika"));
        // Nothing to copy: the target stays.
        QVERIFY(!kx_copySteuerPtr(7, 4, 0));
        // Slot 4 still holds the case copied above, so the refused call has not emptied its target
        // first.
        QVERIFY(GetSteuerPtr(4));
    }

    // Turning a couple's case into one person's takes two calls: the first deletes the spouse's
    // records, the second sets the assessment code. The checks after both cover what must go and
    // what must stay, the taxpayer's wage of 100 and the child.
    void spouseDeletedForOnePerson()
    {
        Steuer* s = coupleCase(3, 2017);
        // The result is checked from below only: the case holds spouse data in two places, Aa0006_
        // and the [F] branch.
        QVERIFY(DatendesEheGattenloeschen(s, BESITZER_EHEGATTE, true) >= 2);
        kx_setEinzelveranlagung(s);
        // This record hangs under Aa_[M] though it holds the spouse's data, so the deletion cannot
        // go by the [F] owner alone.
        QVERIFY(!s->findDB(QStringLiteral("Aa_[M]\\Aa0006_")));
        QVERIFY(!s->findDB(QStringLiteral("Ad_[F]\\Sts0003_")));
        QCOMPARE(value(s, QStringLiteral("Ad_[M]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("100"));
        QCOMPARE(value(s, QStringLiteral("Ki_[M]\\Ki0001_"), QStringLiteral("ki1_Vorname")), QStringLiteral("Lina"));
        QCOMPARE(value(s, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Veranlagungsart")), QStringLiteral("3"));
        QCOMPARE(s->personen().size(), 1);
        // A null case gives -1, which cannot be mistaken for a number of deleted records.
        QCOMPARE(DatendesEheGattenloeschen(nullptr, BESITZER_EHEGATTE, true), -1);
    }

    // The single-person conversion writes the form set's code of the single
    // assessment, whichever couple's choice the case held (the codes
    // PersonenList reads: 1 joint, 2 separate assessment of spouses).
    void singleAssessmentUsesTheFormsCodes_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("Zusammenveranlagung") << 1 << QStringLiteral("3");
        QTest::newRow("Einzelveranlagung von Ehegatten") << 2 << QStringLiteral("3");
        // A case that already has the single code keeps it, so the conversion may be run on it
        // again.
        QTest::newRow("Einzelveranlagung") << 3 << QStringLiteral("3");
    }

    void singleAssessmentUsesTheFormsCodes()
    {
        QFETCH(int, before);
        QFETCH(QString, after);
        Steuer* s = coupleCase(3, 2017);
        // coupleCase has already made this variable, with code 2; here it is overwritten with the
        // row's code before the conversion.
        s->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QStringLiteral("aa1_Veranlagungsart"))->setValue(DatenTyp(before));
        kx_setEinzelveranlagung(s);
        QCOMPARE(value(s, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Veranlagungsart")), after);
        // coupleCase set this to true. The conversion must switch it off as well, and false reads
        // back as the text "0".
        QCOMPARE(value(s, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_beideEintragen")), QStringLiteral("0"));
    }

    // A split of kind 1 takes the spouse out of slot 3 and makes a case of its own in slot 5. Max
    // moves from Aa0006_ to Aa0001_, and the wage of 200 moves from the [F] to the [M] branch,
    // where the source had Erika's 100.
    void splitMakesTheSpouseTheCase()
    {
        coupleCase(3, 2017);
        // The arguments are the kind of operation, the source slot, the target slot and a date.
        QVERIFY(kx_trennenZusammenfuehren(1, 3, 5, zDate()));
        Steuer* s = GetSteuerPtr(5);
        QCOMPARE(value(s, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname")), QStringLiteral("Max"));
        QCOMPARE(value(s, QStringLiteral("Ad_[M]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("200"));
        QVERIFY(!s->findDB(QStringLiteral("Ad_[F]\\Sts0003_")));
        QVERIFY(!s->findDB(QStringLiteral("Aa_[M]\\Aa0006_")));
        QCOMPARE(s->personen().size(), 1);
        QCOMPARE(s->personen().first().name, QStringLiteral("Max"));
        // The source is as it was; other kinds and empty sources refuse.
        QCOMPARE(value(GetSteuerPtr(3), QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname")), QStringLiteral("Erika"));
        QVERIFY(!kx_trennenZusammenfuehren(2, 3, 6, zDate()));
        // A refused call must not leave a half-made case in the target slot.
        QVERIFY(!GetSteuerPtr(6));
        QVERIFY(!kx_trennenZusammenfuehren(1, 9, 6, zDate()));
    }

    // A join of kind 3 adds records from slot 4 to the open case in slot 0. Where both have the
    // record, the open case wins: its wage stays 5 and does not become 100. What it lacks comes
    // in, here the rent of 900 and the spouse's wage of 200.
    void joinAddsOnlyWhatTheOpenCaseLacks()
    {
        // The open case fills the wage topic; the other file adds a rental
        // record and a second wage record of the spouse.
        Steuer* open = kx_neuesProjekt(0);
        open->setPersonen({{QStringLiteral("Erika"), zDate()}});
        open->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QStringLiteral("aa1_Vorname"), QString(), true)->setValue(QStringLiteral("Erika"));
        open->GetDB(QStringLiteral("Ad_[M]\\Sts0003_"), true)->getVar(QStringLiteral("Bruttoarbeitslohn"), QString(), true)->setValue(DatenTyp(5));
        // Filling the case has set its save mark. Without clearing it here, the check after the
        // join could not show that the join set it.
        open->ClearSichernNoetig();
        Steuer* other = coupleCase(4, 2018);
        other->GetDB(QStringLiteral("Vv_[M]\\Vv0001_"), true)->getVar(QStringLiteral("vv1_Miete"), QString(), true)->setValue(DatenTyp(900));
        QVERIFY(kx_trennenZusammenfuehren(3, 4, 0, zDate()));
        QCOMPARE(value(open, QStringLiteral("Ad_[M]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("5"));
        QCOMPARE(value(open, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname")), QStringLiteral("Erika"));
        QCOMPARE(value(open, QStringLiteral("Vv_[M]\\Vv0001_"), QStringLiteral("vv1_Miete")), QStringLiteral("900"));
        // Owners kept: the spouse's wage stays the spouse's.
        QCOMPARE(value(open, QStringLiteral("Ad_[F]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("200"));
        QVERIFY(open->SichernNoetig());
        // The join brings in records, not persons: the list keeps its one entry although the other
        // case names two.
        QCOMPARE(open->personen().size(), 1);
        // The other file is left as it was.
        QVERIFY(GetSteuerPtr(4)->findDB(QStringLiteral("Vv_[M]\\Vv0001_")));
        // A case cannot be joined to itself, and an empty source slot is refused too.
        QVERIFY(!kx_trennenZusammenfuehren(3, 4, 4, zDate()));
        QVERIFY(!kx_trennenZusammenfuehren(3, 9, 0, zDate()));
    }

    // A join of kind 2 brings in another taxpayer's case as the spouse's part. Unlike kind 3 it
    // changes the owner: the [M] wage of 700 arrives under [F], beside the 5 of the open case.
    void marriageJoinMakesTheOtherTaxpayerTheSpouse()
    {
        Steuer* open = kx_neuesProjekt(0);
        open->setPersonen({{QStringLiteral("Erika"), zDate()}});
        open->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QStringLiteral("aa1_Vorname"), QString(), true)->setValue(QStringLiteral("Erika"));
        open->GetDB(QStringLiteral("Ad_[M]\\Sts0003_"), true)->getVar(QStringLiteral("Bruttoarbeitslohn"), QString(), true)->setValue(DatenTyp(5));
        Steuer* other = kx_neuesProjekt(4);
        other->setPersonen({{QStringLiteral("Max"), zDate()}});
        other->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QStringLiteral("aa1_Vorname"), QString(), true)->setValue(QStringLiteral("Max"));
        // This variable arrives as aa6_Beruf, so moving the personal data from Aa0001_ to Aa0006_
        // takes more than changing the prefix of the names.
        other->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QStringLiteral("aa1_AusgeuebterBeruf"), QString(), true)->setValue(QStringLiteral("Koch"));
        other->GetDB(QStringLiteral("Ad_[M]\\Sts0003_"), true)->getVar(QStringLiteral("Bruttoarbeitslohn"), QString(), true)->setValue(DatenTyp(700));
        QVERIFY(kx_trennenZusammenfuehren(2, 4, 0, zDate(12, 5, 2018)));
        QCOMPARE(value(open, QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("aa1_Vorname")), QStringLiteral("Erika"));
        QCOMPARE(value(open, QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Vorname")), QStringLiteral("Max"));
        QCOMPARE(value(open, QStringLiteral("Aa_[M]\\Aa0006_"), QStringLiteral("aa6_Beruf")), QStringLiteral("Koch"));
        QCOMPARE(value(open, QStringLiteral("Ad_[M]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("5"));
        QCOMPARE(value(open, QStringLiteral("Ad_[F]\\Sts0003_"), QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("700"));
        // The date given to the join becomes the wedding date of the person in slot 0.
        QCOMPARE(PN(0)->getVerheiratetSeit(), zDate(12, 5, 2018));
        // This kind of join does extend the person list, with the spouse behind the taxpayer.
        QCOMPARE(open->personen().size(), 2);
        QCOMPARE(open->personen().at(1).name, QStringLiteral("Max"));
    }
};

QUON_TEST(TestCaseTakeover)
#include "tst_casetakeover.moc"
