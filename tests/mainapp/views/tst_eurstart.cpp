/*
 * Tests the start assistant of the cash-basis mode, from the name of its temporary file to the
 * clean-up after the mode switch. The dialog is worked inside a ScriptGuard callback that runs
 * while the assistant is being called, so each expectation has to be set up before that call. The
 * answers are then read back from the active case, in the master record and on the taxpayer's
 * page. The later tests go through the main window and also look at the mode, the options and the
 * case file. Case, mode and options are shared by the process, so the tests set the state they
 * depend on themselves.
 */
#include <mainapp/modes/eurstartassi.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/kltdateixml.h>
#include <platform/core/datenbase.h>
#include <platform/core/projektindex.h>
#include <platform/core/varlist.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/interactiontest.h>
#include <tests/mainapp/quonfixture.h>
#include <tests/support/testmain.h>

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QSpinBox>

using namespace KltServices::Interaction;

namespace {

// Works the wizard as a user does: each step's field, then Weiter; Fertigstellen at the end.
int fillWizard(QDialog* dialog, const QString& name, const QString& business, int year, int chart, int vat)
{
    // The wizard and its steps are found by object name, so renaming one of them in the dialog
    // breaks this helper. Without the wizard it returns 0, which is QDialog::Rejected.
    auto* wizard = dialog->findChild<KLT::Wizard*>(QStringLiteral("EurStartWizard"));
    if (!wizard)
        return 0;
    // The name belongs to the step's widget, and the input inside it is found by its type.
    dialog->findChild<QWidget*>(QStringLiteral("name"))->findChild<QLineEdit*>()->setText(name);
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("betrieb"))->findChild<QLineEdit*>()->setText(business);
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("jahr"))->findChild<QSpinBox*>()->setValue(year);
    wizard->showNextStep();
    // The index selects the chart of accounts: 0 is stored as SKR03 and 1 as SKR04.
    dialog->findChild<QWidget*>(QStringLiteral("kontenrahmen"))->findChild<QComboBox*>()->setCurrentIndex(chart);
    wizard->showNextStep();
    dialog->findChild<QWidget*>(QStringLiteral("umsatzsteuer"))->findChild<QComboBox*>()->setCurrentIndex(vat);
    // The last step is left by finish() and not by showNextStep(). If the wizard refuses to
    // finish, the dialog counts as rejected and the assistant's return value shows it.
    return wizard->finish() ? QDialog::Accepted : QDialog::Rejected;
}

// Reads a field of the assistant's master record in the active case. A missing case, record or
// field gives an empty string, so a test that expects an empty value cannot tell these apart.
QString master(const char* variable)
{
    Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* r = s ? s->findDB(EurStart::masterRecordPath()) : nullptr;
    const Variable* v = r ? r->getVar(QString::fromLatin1(variable)) : nullptr;
    return v ? v->value().toQString() : QString();
}

// A field of the taxpayer's page of the active case.
QString taxpayer(const char* variable)
{
    // Looks the record up without creating it, so reading leaves the case as it is.
    Steuer* s = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* r = s ? s->findDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    const Variable* v = r ? r->getVar(QString::fromLatin1(variable)) : nullptr;
    return v ? v->value().toQString() : QString();
}
// A value the taxpayer's page holds before the assistant runs (none when empty).
void hold(Steuer* steuer, const char* variable, const QString& value)
{
    // For an empty value nothing is touched, not even the record, so such a row starts from a page
    // that holds nothing.
    if (!value.isEmpty())
        steuer->GetDB(QStringLiteral("Aa_[M]\\Aa0001_"), true)->getVar(QString::fromLatin1(variable), QString(), true)
            ->setValue(DatenTyp(value));
}

} // namespace

class TestEurStart : public QObject
{
    Q_OBJECT
private slots:
    // The rule is the first free name in the order eurtmp, eurtmp1, eurtmp2. With eurtmp and
    // eurtmp2 taken the answer is eurtmp1, so the number does not simply follow the highest one in
    // use.
    void temporaryNameSkipsTakenOnes_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("free") << QStringList() << "eurtmp.quon";
        QTest::newRow("eurtmp taken") << QStringList{"eurtmp.quon"} << "eurtmp1.quon";
        QTest::newRow("eurtmp and eurtmp1 taken") << QStringList{"eurtmp.quon", "eurtmp1.quon"} << "eurtmp2.quon";
        QTest::newRow("a gap is used") << QStringList{"eurtmp.quon", "eurtmp2.quon"} << "eurtmp1.quon";
    }
    void temporaryNameSkipsTakenOnes()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString& name : taken) {
            QFile f(dir.filePath(name));
            // Opening for writing creates an empty file, and its existence is all that counts; the
            // QFile closes it at the end of the loop body.
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // The result is a full path in the directory that was passed in.
        QCOMPARE(EurStart::temporaryFileName(dir.path(), QStringLiteral(".quon")), dir.filePath(expected));
    }

    // Both choices are changed together, so the two rows cover each index of chart and vat once.
    void answersReachTheMasterRecord_data()
    {
        QTest::addColumn<int>("chart");
        QTest::addColumn<int>("vat");
        QTest::addColumn<QString>("chartValue");
        QTest::newRow("SKR 03, small business") << 0 << 0 << "SKR03";
        QTest::newRow("SKR 04, VAT payer") << 1 << 1 << "SKR04";
    }
    void answersReachTheMasterRecord()
    {
        QFETCH(int, chart);
        QFETCH(int, vat);
        QFETCH(QString, chartValue);
        QuonFixture fixture;
        // The assistant writes into the active case, so one has to exist before it is called.
        kx_neuesProjekt(ProjektIndex::activeIndex());
        ScriptGuard script;
        // The value returned by the callback is the dialog's result. The lambda captures the row's
        // values by reference, which works because it is called before this function ends.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            return fillWizard(d, QStringLiteral("Erika Beispiel"), QStringLiteral("Fotostudio"), 2019, chart, vat);
        });
        // 1 stands for a completed assistant, 0 for a cancelled one, as the test of the cancelled
        // start shows.
        QCOMPARE(kx_eurStartAssi(1, QString(), nullptr), 1);
        QCOMPARE(master("Name"), QStringLiteral("Erika Beispiel"));
        QCOMPARE(master("Betrieb"), QStringLiteral("Fotostudio"));
        // The books are kept for the year of the cash-basis mode.
        QCOMPARE(master("Jahr").toInt(), 2019);
        QCOMPARE(master("Kontenrahmen"), chartValue);
        // The index of the VAT choice is stored unchanged, 0 or 1.
        QCOMPARE(master("UStPflicht").toInt(), vat);
    }

    // The name typed reaches the taxpayer's page; a name the page holds stays.
    void nameReachesTheTaxpayersPage_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("heldSurname");
        QTest::addColumn<QString>("firstNames");
        QTest::addColumn<QString>("surname");
        QTest::newRow("first and last") << "Erika Beispiel" << "" << "Erika" << "Beispiel";
        // Outer spaces are dropped and inner runs reduced to one: "  Anna   Lena Kraus " gives
        // "Anna Lena" and "Kraus".
        QTest::newRow("two first names, spaces") << "  Anna   Lena Kraus " << "" << "Anna Lena" << "Kraus";
        // A particle belongs to the surname, so the split comes before "von" and not before the
        // last word.
        QTest::newRow("with particle") << "Karl Theodor von Berg" << "" << "Karl Theodor" << "von Berg";
        // A single word is taken as the surname, and the first name stays empty.
        QTest::newRow("one word") << "Fotostudio" << "" << "" << "Fotostudio";
        // The two fields are decided separately: the surname held stays "Muster", while the empty
        // first name is still filled with "Erika".
        QTest::newRow("surname held") << "Erika Beispiel" << "Muster" << "Erika" << "Muster";
    }
    void nameReachesTheTaxpayersPage()
    {
        QFETCH(QString, typed);
        QFETCH(QString, heldSurname);
        QFETCH(QString, firstNames);
        QFETCH(QString, surname);
        QuonFixture fixture;
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        QVERIFY(steuer);
        // Must come before the assistant runs, since the test is about what it finds on the page.
        hold(steuer, "aa1_Name", heldSurname);
        ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            return fillWizard(d, typed, QStringLiteral("Fotostudio"), 2019, 0, 0);
        });
        QCOMPARE(kx_eurStartAssi(1, QString(), nullptr), 1);
        // Without this check a missing record would read as empty strings, and the empty first
        // name expected for a single word would pass for the wrong reason.
        QVERIFY(steuer->findDB(QStringLiteral("Aa_[M]\\Aa0001_")));
        QCOMPARE(taxpayer("aa1_Vorname"), firstNames);
        QCOMPARE(taxpayer("aa1_Name"), surname);
    }

    // The address typed in the assistant is where the person lives: it reaches
    // the taxpayer's address fields, the house number split off the street; an
    // address the page holds stays.
    void addressReachesThePerson_data()
    {
        QTest::addColumn<QString>("street");
        QTest::addColumn<QString>("heldStreet");
        QTest::addColumn<QString>("wantStreet");
        QTest::addColumn<QString>("wantNumber");
        QTest::newRow("street and number") << "Lindenweg 5" << "" << "Lindenweg" << "5";
        // The letter is joined to the number, so "12 a" becomes "12a", while the spaces within the
        // street's name stay.
        QTest::newRow("number with letter") << "Am Alten Markt 12 a" << "" << "Am Alten Markt" << "12a";
        QTest::newRow("number range") << "Hauptstr. 3-5" << "" << "Hauptstr." << "3-5";
        // Without a number at the end the whole text is the street and the number stays empty.
        QTest::newRow("no number") << "Gut Birkenhof" << "" << "Gut Birkenhof" << "";
        // An address is kept or replaced as a whole, unlike the name: with a street held, even the
        // empty house number is not filled in.
        QTest::newRow("address held") << "Lindenweg 5" << "Ringstraße" << "Ringstraße" << "";
    }
    void addressReachesThePerson()
    {
        QFETCH(QString, street);
        QFETCH(QString, heldStreet);
        QFETCH(QString, wantStreet);
        QFETCH(QString, wantNumber);
        QuonFixture fixture;
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        QVERIFY(steuer);
        hold(steuer, "aa1_Strasse", heldStreet);
        ScriptGuard script;
        // The wizard is worked by hand here because fillWizard does not fill the address fields.
        script.expect(Kind::Dialog).onDialog([&](QDialog* d) {
            auto* wizard = d->findChild<KLT::Wizard*>(QStringLiteral("EurStartWizard"));
            d->findChild<QWidget*>(QStringLiteral("name"))->findChild<QLineEdit*>()->setText(QStringLiteral("Erika Beispiel"));
            wizard->showNextStep();
            QWidget* step = d->findChild<QWidget*>(QStringLiteral("betrieb"));
            // The business name is the first line edit of this step; the address fields beside it
            // are found by their object names.
            step->findChildren<QLineEdit*>().first()->setText(QStringLiteral("Fotostudio"));
            step->findChild<QLineEdit*>(QStringLiteral("strasse"))->setText(street);
            step->findChild<QLineEdit*>(QStringLiteral("plz"))->setText(QStringLiteral("50667"));
            step->findChild<QLineEdit*>(QStringLiteral("ort"))->setText(QStringLiteral("Köln"));
            // Three steps forward, past business, year and chart of accounts, lead to the VAT
            // step. Year, chart and VAT keep the values the wizard offers.
            wizard->showNextStep();
            wizard->showNextStep();
            wizard->showNextStep();
            return wizard->finish() ? QDialog::Accepted : QDialog::Rejected;
        });
        QCOMPARE(kx_eurStartAssi(1, QString(), nullptr), 1);
        QVERIFY(steuer->findDB(QStringLiteral("Aa_[M]\\Aa0001_")));
        QCOMPARE(taxpayer("aa1_Strasse"), wantStreet);
        QCOMPARE(taxpayer("aa1_Hausnummer"), wantNumber);
        // Postcode and town follow the same rule as the street: with "Ringstraße" held both stay
        // empty, so no address is mixed from two sources.
        QCOMPARE(taxpayer("aa1_PLZ"), heldStreet.isEmpty() ? QStringLiteral("50667") : QString());
        QCOMPARE(taxpayer("aa1_Ort"), heldStreet.isEmpty() ? QStringLiteral("Köln") : QString());
        // The business's own data keeps its copy.
        QCOMPARE(master("Strasse"), street);
    }

    // Leaving the first step without a name is refused: showNextStep() returns false and the
    // wizard stays at step 1.
    void aMissingNameKeepsTheStep()
    {
        QuonFixture fixture;
        KLT::Wizard* wizard = EurStart::createWizard(nullptr, 2018);
        wizard->start();
        QVERIFY(!wizard->showNextStep());
        QCOMPARE(wizard->currentStepId(), 1);
        // Created without a parent, so no other object deletes the wizard.
        delete wizard;
    }

    void cancelledStartWritesNothing()
    {
        QuonFixture fixture;
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        // The mode is remembered here because it is both passed to the window as the one to return
        // to and compared after the cancelled start.
        const PROGRAM_MODE before = KLT::Project::getCurrentModi();
        ScriptGuard script;
        script.expect(Kind::Dialog).onDialog([](QDialog*) { return int(QDialog::Rejected); });
        QCOMPARE(window.doEurStartAssi(1, PROGRAM_MODE(0x200), before, QString()), 0);
        QCOMPARE(KLT::Project::getCurrentModi(), before);
        // The options must not exist at all; a stored zero or empty text would also be a trace of
        // the cancelled start.
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("IsAfterDUE"), QStringLiteral("Private")).isNull());
        QVERIFY(kxOptionsGlobal::getOptionData(QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                               QStringLiteral("Private")).isNull());
        QVERIFY(master("Name").isEmpty());
    }

    void completedStartRecordsTheTemporaryCase()
    {
        QuonFixture fixture;
        // The start begins in mode 1 and ends in 0x200, so both are made available before the
        // window is created.
        KLT::Project::setCurrentModi(PROGRAM_MODE(1));
        KLT::Project::addAvailibleModi(0x1);
        KLT::Project::addAvailibleModi(0x200);
        // Temporary cases an earlier run left behind would move the name on.
        const QDir home(KLT_ApplicationDirectories::getWriteableHomeDir());
        // The names follow the rule tested above: with a leftover eurtmp.quon in this directory
        // the assistant would take eurtmp1.quon.
        for (const QString& f : home.entryList({QStringLiteral("eurtmp*")}))
            QFile::remove(home.filePath(f));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        ScriptGuard script([](const QString&) {});  // the mode switch may ask what the user does with the case
        script.expect(Kind::Dialog).onDialog([](QDialog* d) {
            return fillWizard(d, QStringLiteral("Erika Beispiel"), QStringLiteral("Fotostudio"), 2018, 0, 0);
        });
        QCOMPARE(window.doEurStartAssi(1, PROGRAM_MODE(0x200), PROGRAM_MODE(1), QString()), 1);
        // The assistant's working file is never kept as the last case.
        const QString temp = QuonIni().getString(QStringLiteral("LastProject"));
        QVERIFY2(!temp.contains(QStringLiteral("eurtmp")), qPrintable(temp));
        // Nor offered among the recent files.
        for (const kltDateiXmlEntry& e : kltDateiXml::instance()->getEntries(0))
            QVERIFY2(!QFileInfo(e.getFilePath()).fileName().startsWith(QLatin1String("eurtmp")), qPrintable(e.getFilePath()));
        // The same option is null after a cancelled start, so the value 1 shows that the start was
        // completed.
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("IsAfterDUE"), QStringLiteral("Private")).toInt(), 1);
        QCOMPARE(kxOptionsGlobal::getOptionData(QStringLiteral("doEueDueNotCallRegelmaessigBuchen"),
                                                QStringLiteral("Private")).toInt(), 0);
        QCOMPARE(KLT::Project::getCurrentModi(), PROGRAM_MODE(0x200));
        QFile::remove(temp);
    }

    // After the switch the temporary case file goes and the case waits for a
    // name of the user's; outside the cash-basis mode nothing is deleted.
    void temporaryFileIsDeletedAfterTheSwitch_data()
    {
        // The second column gives the expected outcome for the file, the window's file name and
        // the case's name alike.
        QTest::addColumn<quint32>("mode");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("cash-basis mode") << 0x200u << true;
        QTest::newRow("income tax") << 0x1u << false;
    }
    void temporaryFileIsDeletedAfterTheSwitch()
    {
        QFETCH(quint32, mode);
        QFETCH(bool, deleted);
        QuonFixture fixture;
        KLT::Project::setCurrentModi(PROGRAM_MODE(mode));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        Steuer* steuer = kx_neuesProjekt(ProjektIndex::activeIndex());
        // The case carries the temporary name as well, so the test can see whether it is cleared
        // along with the file.
        steuer->fileProperties().insert(QStringLiteral("FallName"), DatenTyp(QStringLiteral("eurtmp")));
        const QString temp = fixture.dir.filePath(QStringLiteral("eurtmp.quon"));
        QFile f(temp);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Closed before the window acts on it, because Windows does not delete a file that is
        // still open.
        f.close();
        window.setFName(temp);
        // Marks the window as coming from the assistant; together with the file name set above
        // this is the state that the start leaves behind.
        window.setEurStartFlag(true);
        KltServices::Interaction::ScriptGuard script;
        // In the cash-basis mode the save question follows (its title's macro
        // expanded or not, as the run has its texts loaded).
        if (deleted)
            script.expect(KltServices::Interaction::Kind::Selection)
                .title(QStringLiteral("Jetzt "))
                .text(QStringLiteral("Die Datenübernahme war erfolgreich."))
                .cancel();
        // In mode 0x1 no question is scripted and none is needed; in mode 0x200 verify() below
        // requires that it was asked.
        window.deleteFileAfterDue();
        QVERIFY(script.verify());
        // Each line compares "gone" with the expected flag. For the cash-basis mode the file, the
        // window's file name and the FallName property must all have disappeared, and for income
        // tax all three must still be there.
        QCOMPARE(!QFile::exists(temp), deleted);
        QCOMPARE(window.getFName(0).isEmpty(), deleted);
        QCOMPARE(!steuer->fileProperties().contains(QStringLiteral("FallName")), deleted);
        kx_deleteAllSteuerPtr();
    }

    // A file the user chose is never deleted, whatever the window names.
    void onlyTheAssistantsOwnFileIsDeleted()
    {
        QuonFixture fixture;
        // The mode is the one in which the test above expects a deletion, so the mode cannot be
        // what spares the file here.
        KLT::Project::setCurrentModi(PROGRAM_MODE(0x200));
        kxQvkMainWindow window(nullptr, Qt::WindowFlags());
        kx_neuesProjekt(ProjektIndex::activeIndex());
        // The name does not begin with eurtmp, unlike the names the assistant gives its own files.
        const QString own = fixture.dir.filePath(QStringLiteral("meinfall.quon"));
        QFile f(own);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.close();
        window.setFName(own);
        KltServices::Interaction::ScriptGuard script;
        // The save question comes even though the file stays, and cancelling it must leave the
        // file name as it was.
        script.expect(KltServices::Interaction::Kind::Selection).cancel();
        window.deleteFileAfterDue();
        QVERIFY(script.verify());
        QVERIFY(QFile::exists(own));
        // The window goes on naming the user's file, whereas after the deletion of a temporary one
        // the name is empty.
        QCOMPARE(window.getFName(0), own);
        kx_deleteAllSteuerPtr();
    }
};

QUON_TEST(TestEurStart)
#include "tst_eurstart.moc"
