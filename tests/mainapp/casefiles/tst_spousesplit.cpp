// The spouses' cases: the taxpayer or the spouse saved alone as a new case
// file while the open case stays joint and keeps its file, name and lock;
// the taxpayer of another file taken in as the spouse.
#include <platform/casefile/caselock.h>
#include <platform/casefile/fallinfo.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/casefiles/casefixture.h>
#include <tests/support/testmain.h>

namespace Interaction = KltServices::Interaction;
namespace Kind = Interaction::Kind;

namespace {

const QString Stpfl = QStringLiteral("Aa_[M]\\Aa0001_");
const QString Gatte = QStringLiteral("Aa_[M]\\Aa0006_");
// The wage records differ only in [M] and [F]. An exported spouse becomes the taxpayer, so the 200
// entered under [F] has to be read back under [M], with no [F] record left.
const QString LohnM = QStringLiteral("Ad_[M]\\Sts0003_");
const QString LohnF = QStringLiteral("Ad_[F]\\Sts0003_");

// Fills the active case with two people whose values all differ, Erika with 100 and Max with 200,
// so that a mixed-up person or wage record shows at once.
void fillCouple(CaseFixture& f)
{
    f.steuer()->setPersonen({{QStringLiteral("Erika Muster"), zDate()}, {QStringLiteral("Max Beispiel"), zDate()}});
    f.setValue(Stpfl, QStringLiteral("aa1_Vorname"), QStringLiteral("Erika"));
    f.setValue(Stpfl, QStringLiteral("aa1_Name"), QStringLiteral("Muster"));
    f.setValue(Stpfl, QStringLiteral("aa1_Familienstand"), QStringLiteral("1"));
    // The joint case holds 2 here and the exported file must hold 3, so the export has to change
    // this value and can't merely copy it.
    f.setValue(Stpfl, QStringLiteral("aa1_Veranlagungsart"), QStringLiteral("2"));
    f.setValue(Gatte, QStringLiteral("aa6_Vorname"), QStringLiteral("Max"));
    f.setValue(Gatte, QStringLiteral("aa6_Name"), QStringLiteral("Beispiel"));
    f.setValue(LohnM, QStringLiteral("Bruttoarbeitslohn"), QStringLiteral("100"));
    f.setValue(LohnF, QStringLiteral("Bruttoarbeitslohn"), QStringLiteral("200"));
}

// The case a file holds, read into a slot of its own.
struct ReadBack {
    // Reads into slot 9 so that the open case stays untouched. Only one ReadBack may live at a
    // time: a second one would load into the same slot, and the first to go would delete the case
    // under the other.
    explicit ReadBack(const QString& file)
    {
        error = KLT::global::kx_ladenDB(file, 9, CaseFile::AlsFall, nullptr, 0);
    }
    // Frees the slot again; a case left there could be taken for a leftover of the export by
    // onlyTheOpenCase().
    ~ReadBack() { DeleteSteuerPtr(true, 9); }
    QString value(const QString& record, const QString& name) const
    {
        // A missing case, record or variable gives an empty text just as an empty value does. Use
        // has() to prove that a record is absent.
        const Steuer* s = GetSteuerPtr(9);
        const DatenBase* r = s ? s->findDB(record) : nullptr;
        const Variable* v = r ? r->getVar(name) : nullptr;
        return v ? v->toQString() : QString();
    }
    bool has(const QString& record) const { return GetSteuerPtr(9) && GetSteuerPtr(9)->findDB(record); }
    DB_ERROR error = 0;
};

// Only the open case's slot holds a case.
bool onlyTheOpenCase()
{
    // Starts at 1, so slot 0 with the open case is not looked at. A working copy that an export or
    // import left in a higher slot makes the answer false.
    for (int i = 1; i < ProjektIndex::SlotCount; ++i)
        if (GetSteuerPtr(i))
            return false;
    return true;
}

} // namespace

class TestSpouseSplit : public QObject
{
    Q_OBJECT
private slots:
    void exportWritesOnePersonAndKeepsTheOpenCase_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("taxpayer");
        QTest::addColumn<QString>("lohn");
        // The slots are given by name because the test calls them through the meta-object.
        QTest::newRow("taxpayer") << "exportStpfl" << "Erika" << "100";
        QTest::newRow("spouse as taxpayer") << "exportEhegatte" << "Max" << "200";
    }
    void exportWritesOnePersonAndKeepsTheOpenCase()
    {
        QFETCH(QString, slot);
        QFETCH(QString, taxpayer);
        QFETCH(QString, lohn);
        CaseFixture fixture;
        fillCouple(fixture);
        const QString own = fixture.path(QStringLiteral("paar.quon"));
        fixture.window->setFName(own);
        // The joint case is saved first so that it has a file and a lock, which the export must
        // then leave as they are.
        QCOMPARE(fixture.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        const QString lock = CaseLock::lockedFile();
        const QString target = fixture.path(QStringLiteral("allein.quon"));
        {
            Interaction::ScriptGuard script;
            script.expect(Kind::FileSave).title(QStringLiteral("Speichern unter")).answerValue(target);
            // invokeMethod answers false when the window has no slot of that name. Window and test
            // share a thread, so the call is direct and the export is finished when it returns.
            QVERIFY(QMetaObject::invokeMethod(fixture.window.get(), slot.toLatin1().constData()));
            // The offer is the copy's own name, in the open case's folder.
            QVERIFY(script.asked().first().proposal.startsWith(fixture.folder));
            QVERIFY2(script.asked().first().proposal.contains(taxpayer), qPrintable(script.asked().first().proposal));
        }
        QVERIFY(onlyTheOpenCase());
        {
            ReadBack back(target);
            QCOMPARE(back.error, DB_ERROR(0));
            QCOMPARE(back.value(Stpfl, QStringLiteral("aa1_Vorname")), taxpayer);
            QCOMPARE(back.value(LohnM, QStringLiteral("Bruttoarbeitslohn")), lohn);
            QVERIFY(!back.has(Gatte));
            QVERIFY(!back.has(LohnF));
            QCOMPARE(back.value(Stpfl, QStringLiteral("aa1_Veranlagungsart")), QStringLiteral("3")); // the form set's single assessment
            // The list of persons shrinks from the two set by fillCouple to the one who was
            // exported.
            QCOMPARE(GetSteuerPtr(9)->personen().size(), 1);
        }
        // The open case is joint as before, under its own name and lock.
        QCOMPARE(fixture.value(Gatte, QStringLiteral("aa6_Vorname")), QStringLiteral("Max"));
        QCOMPARE(fixture.value(LohnF, QStringLiteral("Bruttoarbeitslohn")), QStringLiteral("200"));
        QCOMPARE(fixture.window->getFName(), own);
        QCOMPARE(CaseLock::lockedFile(), lock);
        // Writing the export under another name must not rename the open case: its property still
        // says paar.quon, not allein.quon.
        QCOMPARE(FallInfo::activeProperties().value(QStringLiteral("FallName")).toQString(), QStringLiteral("paar.quon"));
        // The exported file is not opened, so it gets no lock and can be opened elsewhere at once.
        QVERIFY(!QFileInfo::exists(CaseLock::lockPath(target)));
        // The next save writes the joint case to its own file, not over the export.
        QCOMPARE(fixture.window->saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString()), 1);
        ReadBack again(target);
        QVERIFY(!again.has(Gatte));
    }

    void cancelledExportLeavesNothing()
    {
        CaseFixture fixture;
        fillCouple(fixture);
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).cancel();
        fixture.window->exportStpfl();
        QVERIFY(QDir(fixture.folder).entryList(QDir::Files).isEmpty());
        QVERIFY(onlyTheOpenCase());
        // This test never gives the case a file name, so a name found here could only come from
        // the cancelled export.
        QVERIFY(fixture.window->getFName().isEmpty());
    }

    // The open case's own file is not replaced by an export.
    void exportOntoTheOpenCaseIsRefused()
    {
        CaseFixture fixture;
        fillCouple(fixture);
        const QString own = fixture.path(QStringLiteral("paar.quon"));
        fixture.window->setFName(own);
        // Puts the joint case on disk, so that the refusal protects a real file. This call answers
        // 0 for success, where saveCase answers 1.
        QCOMPARE(fixture.window->writeCaseFile(own, ProjektIndex::activeIndex()), 0);
        Interaction::ScriptGuard script;
        script.expect(Kind::FileSave).answerValue(own);
        script.expect(Kind::Message).text(QStringLiteral("geöffnete Fall")).answer(QStringLiteral("OK"));
        fixture.window->exportEhegatte();
        QVERIFY(onlyTheOpenCase());
        // Had the export gone through, the file would hold Max as the taxpayer and no spouse
        // record. Finding him still as the spouse proves that the joint file was kept.
        ReadBack back(own);
        QCOMPARE(back.value(Gatte, QStringLiteral("aa6_Vorname")), QStringLiteral("Max"));
    }

    void importTakesTheOtherTaxpayerAsSpouse_data()
    {
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<QString>("spouse");
        QTest::newRow("a case file") << true << "Jonas";
        QTest::newRow("cancelled: the open case stays") << false << "Max";
    }
    void importTakesTheOtherTaxpayerAsSpouse()
    {
        QFETCH(bool, chosen);
        QFETCH(QString, spouse);
        CaseFixture fixture;
        fillCouple(fixture);
        // The other file is written in both rows, so the cancelled row differs only in the answer
        // to the file choice.
        const QString other = fixture.writeCaseFile(QStringLiteral("jonas.quon"), QStringLiteral("Jonas"));
        QVERIFY(!other.isEmpty());
        Interaction::ScriptGuard script;
        if (chosen)
            script.expect(Kind::FileOpen).answerValue(other);
        else
            script.expect(Kind::FileOpen).cancel();
        fixture.window->importEhegatte();
        // Jonas is the taxpayer in his own file and must arrive in the spouse record here,
        // replacing Max. After a cancel Max stays.
        QCOMPARE(fixture.value(Gatte, QStringLiteral("aa6_Vorname")), spouse);
        QCOMPARE(fixture.value(Stpfl, QStringLiteral("aa1_Vorname")), QStringLiteral("Erika"));
        // The other file's case is needed only while the spouse is taken over; its slot must be
        // free again afterwards.
        QVERIFY(onlyTheOpenCase());
    }
};

QUON_TEST(TestSpouseSplit)
#include "tst_spousesplit.moc"
