// The filing functions of the form texts: filing records, the submission
// count, the filing choice and the deadline, each answered from the case.
#include <platform/casefile/casefile.h>
#include <platform/core/datehelper.h>
#include <platform/core/globalinst.h>
#include <platform/core/kxformfield.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/abgabezaehler.h>
#include <platform/elster/elsterbds.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/forms/formschema.h>
#include <platform/resources/resourcemodule.h>
#include <platform/system/log.h>
#include <steuer/assfunc.h>
#include <tests/steuer/assicall.h>
#include <tests/support/testmain.h>

#include <QTemporaryDir>

namespace {

void setze(Steuer* fall, const QString& path, const DatenTyp& value)
{
    // The path is split at the field: Aa_[M]\Aa0001_\aa1_Vorname gives the record Aa_[M]\Aa0001_
    // and the field aa1_Vorname. Both are asked for with true, as a new case may have neither yet.
    QString record, field;
    Varlist::SeparatePath(path, record, field, QLatin1Char('\\'), true);
    fall->GetDB(record, true)->getVar(field, QString(), true)->setValue(value);
}

// Leaves exactly one case open, for 2018, with Max as taxpayer. Married adds status, wedding day
// and Eva as spouse. The second flag chooses separate assessment and has no effect on an unmarried
// case.
Steuer* neuerFall(bool verheiratet, bool einzeln = false)
{
    kx_deleteAllSteuerPtr();
    Steuer* fall = kx_neuesProjekt(ProjektIndex::activeIndex());
    fall->setSteuerjahr(2018);
    setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Vorname"), DatenTyp(QStringLiteral("Max")));
    if (verheiratet) {
        setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Familienstand"), DatenTyp(1));
        setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_VerheiratetSeit"), DatenTyp(QStringLiteral("01.06.2010")));
        setze(fall, QStringLiteral("Aa_[M]\\Aa0006_\\aa6_Vorname"), DatenTyp(QStringLiteral("Eva")));
        if (einzeln)
            setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_Veranlagungsart"), DatenTyp(2));
    }
    return fall;
}

// A filing record of the kind for the owner on a day, with the given documents.
void abgabe(int vorgang, BesitzerType besitzer, const QDate& tag, QList<int> dokumente = {})
{
    // The kinds used below are 1 and 8 for ELSTER, 2 for a print-out, 3 for a retrieved
    // assessment, 5 for the ELSTER stack, and 6 and 7 for an objection, sent or as a letter.
    kltAbgabeDaten r(vorgang, besitzer);
    r.setZeitpunkt(QDateTime(tag, QTime(10, 0)));
    for (int typ : dokumente)
        r.addFile(typ, QStringLiteral("dok-%1").arg(typ));
    QVERIFY(AbgabeContainer(ProjektIndex::activeIndex()).update(r));
}

// The starting text is no valid answer, so a function that reports success without writing a
// result is noticed.
struct Call {
    QString result = QStringLiteral("unverändert");
    int type = 0;
};

Call call(const QString& name, const QString& args = QString())
{
    AssiUserParserfunction f;
    Call c;
    const int handled = f.parse(name, args, c.result, c.type, nullptr);
    // An unhandled call gets a text of its own, so the failed comparison tells it apart from a
    // wrong answer.
    if (handled != 1)
        c.result = QStringLiteral("nicht behandelt");
    return c;
}

// The shipped form set, its form numbers registered as at start-up.
void installFormSet()
{
    QByteArray json;
    QVERIFY(KLT::global::kx_loadDBResource(QStringLiteral("qmisc19"), QStringLiteral("QUON_FORMULARE"),
                                           QStringLiteral("XMLRES"), json));
    FormSchema::Result read = FormSchema::fromJson(json);
    QVERIFY2(read.schema, qPrintable(read.error));
    // The schema has to be installed before the loop, which walks the records of the installed
    // instance and no longer those of the read result.
    FormSchema::install(std::move(read.schema));
    for (const auto& record : FormSchema::instance()->records())
        if (record->formNr && !record->fields.isEmpty())
            kxFormPaths::registerForm(record->formNr, record->path);
    // The hook looks up the instance at each call instead of keeping a pointer, so it follows a
    // later install and gives null when there is no schema.
    kxFormSchemas::setRecordSchemaHook([](const QString& path) -> const kxRecordSchema* {
        return FormSchema::instance() ? FormSchema::instance()->recordFor(path) : nullptr;
    });
}

using AssiTest::asserts;

} // namespace

// The functions answer from the open case, the options store, today's date and the program mode.
// Each test sets up its case and filing records through the helpers above, then compares the
// answer as text, exactly as a form text would get it.
class TstAssFuncAbgabe : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private slots:
    void init()
    {
        // Options are written to a file in this object's temporary directory, away from the user's
        // own settings.
        kxOptionsGlobal::setStorePath(m_dir.filePath(QStringLiteral("quon.ini")));
        KLT::Project::setCurrentModi(0);
        // The program's year is set to the same 2018 that neuerFall() gives the case.
        GlobalInst::instance().setSteuerjahr(2018);
        KltPlatformApi::LogCapture::clear();
    }
    void cleanup()
    {
        kx_deleteAllSteuerPtr();
        kxOptionsGlobal::clearFileProperties();
        // A null day takes back the fixed day that deadline() sets, so that lastWork() can compare
        // with the real date.
        DateHelper::setToday(QDate());
        kxOptionsGlobal::setStorePath(QString());
        // The directory lives as long as the test object, so the file is removed to keep one
        // test's options from the next.
        QFile::remove(m_dir.filePath(QStringLiteral("quon.ini")));
    }

    // Without an open case every filing function answers its default.
    void withoutCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<int>("typ");
        for (const char* n : {"allePersonenAbgegeben", "hasLastElsterAbgabeAkteFinanzamt", "hasLastyearElsterAbgabeSig",
                              "alreadyOnElsterStack", "hasLastAbgabeEinspruch", "elsterVergeich",
                              "getAllowedAbgabeTypesCount", "isAbgabeToChoose", "isAbgabeFormular",
                              "isAbgabeFristPflichtveranlagung", "isAbgabeFristAbgelaufenePflichtveranlagung",
                              "isPlanspielmodusAktiv", "isNewsAvailable", "isNewsLoading", "isABAPossible",
                              "isBelegeNotwendig", "isFormularAnlagenNotwendig", "getAbgabeDialogFlags"})
            QTest::newRow(n) << n << "" << "0" << 1;
        // The functions that give a day answer an empty text but keep type 3, so a form text can
        // still treat the answer as a date.
        QTest::newRow("getLastPrint") << "getLastPrint" << "" << "" << 3;
        QTest::newRow("getBescheidabholungsDatum") << "getBescheidabholungsDatum" << "" << "" << 3;
        QTest::newRow("getLastWork") << "getLastWork" << "" << "" << 3;
        QTest::newRow("showAbgabeFristText") << "showAbgabeFristText" << "ABGEBEN" << "0" << 1;
        QTest::newRow("istFormularElsterMoeglich") << "istFormularElsterMoeglich" << "2001,3" << "0" << 1;
    }
    void withoutCase()
    {
        QFETCH(QString, name);
        QFETCH(QString, args);
        kx_deleteAllSteuerPtr();
        const Call c = call(name, args);
        QTEST(c.result, "antwort");
        QTEST(c.type, "typ");
    }

    void allePersonenAbgegeben_data()
    {
        QTest::addColumn<bool>("einzeln");
        QTest::addColumn<int>("vorgang");
        QTest::addColumn<int>("besitzer");
        QTest::addColumn<bool>("akte");
        QTest::addColumn<QString>("antwort");
        // A return counts as filed once it was printed, or sent by ELSTER with the main form's
        // document in the record. An ELSTER record alone is not enough.
        QTest::newRow("joint, ELSTER without the office's file") << false << 1 << 3 << false << "0";
        QTest::newRow("joint, ELSTER with the office's file") << false << 8 << 3 << true << "1";
        QTest::newRow("joint, printed") << false << 2 << 3 << false << "1";
        // Owner 1 covers only the taxpayer. In separate assessment the spouse's own return is then
        // still open.
        QTest::newRow("separate, only the taxpayer filed") << true << 2 << 1 << false << "0";
    }
    void allePersonenAbgegeben()
    {
        QFETCH(bool, einzeln);
        QFETCH(int, vorgang);
        QFETCH(int, besitzer);
        QFETCH(bool, akte);
        neuerFall(true, einzeln);
        abgabe(vorgang, BesitzerType(besitzer), QDate(2019, 3, 1),
               akte ? QList<int>{kltAbgabeDaten::DokElsterHauptvordruck} : QList<int>{});
        QTEST(call(QStringLiteral("allePersonenAbgegeben")).result, "antwort");
    }

    void separateFilingNeedsBoth()
    {
        neuerFall(true, true);
        // The two persons file in different ways and on different days. Each record counts for its
        // own owner, and together they complete the case.
        abgabe(2, BESITZER_STPFL, QDate(2019, 3, 1));
        abgabe(1, BESITZER_EHEGATTE, QDate(2019, 3, 2), {kltAbgabeDaten::DokElsterHauptvordruck});
        QCOMPARE(call(QStringLiteral("allePersonenAbgegeben")).result, QStringLiteral("1"));
    }

    void getLastPrint_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("antwort");
        // The first argument chooses the kind and the second the owner, by default both. With no
        // argument the latest record for both wins, which is the ELSTER filing of 5 March.
        QTest::newRow("default: every kind, both") << "" << "05.03.2019";
        // The spouse's print-out of 2 March is newer but not for both persons, so 1 March is the
        // answer.
        QTest::newRow("1: print-outs") << "1" << "01.03.2019";
        QTest::newRow("1,2: the spouse's print-out") << "1,2" << "02.03.2019";
        QTest::newRow("4: authenticated ELSTER") << "4" << "";
        // The kinds are not added up: were 5 read as 1 and 4 together, the print-out of 1 March
        // would be found.
        QTest::newRow("5 chooses nothing") << "5" << "";
    }
    void getLastPrint()
    {
        QFETCH(QString, args);
        neuerFall(true);
        // Three records that differ in kind, owner and day, so each expected date can come from
        // one record only.
        abgabe(2, BESITZER_BEIDE, QDate(2019, 3, 1));
        abgabe(2, BESITZER_EHEGATTE, QDate(2019, 3, 2));
        abgabe(1, BESITZER_BEIDE, QDate(2019, 3, 5));
        const Call c = call(QStringLiteral("getLastPrint"), args);
        QTEST(c.result, "antwort");
        QCOMPARE(c.type, 3);
        // An argument that chooses nothing is no error, unlike the 0 in the test that follows.
        QVERIFY(asserts().isEmpty());
    }

    void getLastPrintWithZeroReports()
    {
        neuerFall(false);
        abgabe(2, BESITZER_STPFL, QDate(2019, 3, 1));
        // 0 also gives an empty date, but in addition it is logged as a mistake in the calling
        // form text.
        QCOMPARE(call(QStringLiteral("getLastPrint"), QStringLiteral("0")).result, QString());
        QCOMPARE(asserts().size(), 1);
    }

    void objectionFallsBackToTheLetter()
    {
        neuerFall(false);
        abgabe(6, BESITZER_STPFL, QDate(2019, 9, 1));  // sent, but no document yet
        QCOMPARE(call(QStringLiteral("hasLastAbgabeEinspruch"), QStringLiteral("1")).result, QStringLiteral("0"));
        // The letter carries the document that the electronic objection lacks, so the answer turns
        // to 1.
        abgabe(7, BESITZER_STPFL, QDate(2019, 9, 2), {kltAbgabeDaten::DokEinspruch});
        QCOMPARE(call(QStringLiteral("hasLastAbgabeEinspruch"), QStringLiteral("1")).result, QStringLiteral("1"));
    }

    void stackAndOfficeFile()
    {
        neuerFall(false);
        QCOMPARE(call(QStringLiteral("alreadyOnElsterStack")).result, QStringLiteral("0"));
        // The same question is asked before and after the record is added, so the 1 can only come
        // from it.
        abgabe(5, BESITZER_STPFL, QDate(2019, 3, 1));
        QCOMPARE(call(QStringLiteral("alreadyOnElsterStack")).result, QStringLiteral("1"));
        abgabe(1, BESITZER_STPFL, QDate(2019, 3, 2), {kltAbgabeDaten::DokElsterHauptvordruck});
        QCOMPARE(call(QStringLiteral("hasLastElsterAbgabeAkteFinanzamt")).result, QStringLiteral("1"));
        // Asked for person 2 the answer is 0, as the only record belongs to the taxpayer.
        QCOMPARE(call(QStringLiteral("hasLastElsterAbgabeAkteFinanzamt"), QStringLiteral("2")).result,
                 QStringLiteral("0"));
    }

    // A retrieval's day is a date, so that a comparison of dates works on it.
    void retrievalDateIsADate()
    {
        neuerFall(false);
        abgabe(3, BESITZER_STPFL, QDate(2019, 7, 4));
        const Call c = call(QStringLiteral("getBescheidabholungsDatum"));
        QCOMPARE(c.result, QStringLiteral("04.07.2019"));
        // The text alone would look the same as a string, so the type is checked as well.
        QCOMPARE(c.type, 3);
    }

    void submissionCount()
    {
        neuerFall(false);
        // The counter is shared and may already hold filings from earlier tests. Only the increase
        // is compared: two records are added and one counts.
        const int vorher = kxAbgabeZaehler::instance().countAbgaben();
        abgabe(1, BESITZER_STPFL, QDate(2019, 3, 2));
        abgabe(2, BESITZER_STPFL, QDate(2019, 3, 3));  // a print-out does not count
        QCOMPARE(call(QStringLiteral("countAbgaben")).result, QString::number(vorher + 1));
        // 0 means no limit of one's own, so the standard maximum applies again. Any limit set,
        // such as the 7 below, replaces it.
        kxAbgabeZaehler::instance().setOverrideMaxAbgaben(0);
        QCOMPARE(call(QStringLiteral("getMaxAbgaben")).result, QString::number(kxAbgabeZaehler::StandardMaximum));
        kxAbgabeZaehler::instance().setOverrideMaxAbgaben(7);
        QCOMPARE(call(QStringLiteral("getMaxAbgaben")).result, QStringLiteral("7"));
    }

    void assessmentDataPerPerson()
    {
        Steuer* fall = neuerFall(false);
        ElsterAPI::SteuerbescheidData d;
        d.steuernummer = QStringLiteral("11/000/12345");
        // The second argument picks the person, 0 for the taxpayer and 1 for the spouse, just as
        // the argument of the function does.
        ElsterBDSListe_ frau(*fall, 1, true);
        QVERIFY(frau.append(ElsterBDS(ElsterAPI::Steuerbescheid(d))));
        // Only one person files: the spouse's list does not count.
        QCOMPARE(call(QStringLiteral("elsterVergeich"), QStringLiteral("1")).result, QStringLiteral("0"));
        // The taxpayer's list is still empty here, so the entry in the spouse's list must not be
        // found for him either.
        QCOMPARE(call(QStringLiteral("elsterVergeich"), QStringLiteral("0")).result, QStringLiteral("0"));
        ElsterBDSListe_ mann(*fall, 0, true);
        QVERIFY(mann.append(ElsterBDS(ElsterAPI::Steuerbescheid(d))));
        QCOMPARE(call(QStringLiteral("elsterVergeich"), QStringLiteral("0")).result, QStringLiteral("1"));
    }

    void filingChoice()
    {
        Steuer* fall = neuerFall(false);
        QCOMPARE(call(QStringLiteral("getAllowedAbgabeTypesCount")).result, QStringLiteral("3")); // paper, the service, ELSTER with certificate
        // An argument of one space counts as none.
        QCOMPARE(call(QStringLiteral("isAbgabeToChoose"), QStringLiteral(" ")).result, QStringLiteral("1"));
        QCOMPARE(call(QStringLiteral("isAbgabeFormular")).result, QStringLiteral("0"));
        QCOMPARE(call(QStringLiteral("isABAPossible")).result, QStringLiteral("1"));
        // One entry for a photovoltaic plant turns the choice of three ways into a single one.
        setze(fall, QStringLiteral("G_[M]\\Pv0001_\\Anlagenart"), DatenTyp(QStringLiteral("PV")));
        QCOMPARE(call(QStringLiteral("hasABAUSt")).result, QStringLiteral("1"));
        // A plant is business income: certificate only.
        QCOMPARE(call(QStringLiteral("getAllowedAbgabeTypesCount")).result, QStringLiteral("1"));
        // With one way left there is nothing to choose, so the filing dialog need not ask.
        QCOMPARE(call(QStringLiteral("isAbgabeToChoose")).result, QStringLiteral("0"));
    }

    void deadline_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QDate>("heute");
        QTest::addColumn<QString>("pflicht");
        QTest::addColumn<QString>("abgelaufen");
        QTest::addColumn<QString>("zeigen");
        // The return for 2018 is due on 31 July 2019. The day itself is still in time, and only
        // the next day counts as expired.
        QTest::newRow("deadline day") << "ABGEBEN" << QDate(2019, 7, 31) << "1" << "0" << "1";
        // The word is accepted with spaces around it and in any case. The duty to file remains
        // after the deadline has passed.
        QTest::newRow("day after") << " abgeben " << QDate(2019, 8, 1) << "1" << "1" << "1";
        QTest::newRow("preparing") << "Vorbereiten" << QDate(2019, 1, 10) << "1" << "0" << "1";
    }
    void deadline()
    {
        QFETCH(QString, args);
        QFETCH(QDate, heute);
        Steuer* fall = neuerFall(false);
        setze(fall, QStringLiteral("Ad_[M]\\Sts0000_\\Sts0003_\\Bruttoarbeitslohn"), DatenTyp(EuroType(30000.0)));
        // Wages taxed under class VI, the class for a second job, make a return compulsory under
        // §46(2) EStG. The deadline questions need that duty to answer 1.
        setze(fall, QStringLiteral("Lst_[M]\\Lst0001_\\lst1_Steuerklasse"), DatenTyp(6));
        // The fixed day must be set before the calls, or the answers would change with the date on
        // which the tests run.
        DateHelper::setToday(heute);
        QTEST(call(QStringLiteral("isAbgabeFristPflichtveranlagung")).result, "pflicht");
        QTEST(call(QStringLiteral("isAbgabeFristAbgelaufenePflichtveranlagung")).result, "abgelaufen");
        QTEST(call(QStringLiteral("showAbgabeFristText"), args).result, "zeigen");
        QVERIFY(asserts().isEmpty());
    }

    // §25(4) EStG: profit income is filed electronically and authenticated.
    void compulsoryElectronicFiling()
    {
        Steuer* fall = neuerFall(false);
        // All four are asked first on a case without any such entry, which shows that the later 1
        // is not simply their constant answer.
        for (const char* n : {"istELSTERAbgabeZwingend", "istAuthentifizierteELSTERAbgabeZwingend",
                              "isELSTERAuthenticationNecessary", "isAngehoerigerSteuerberatenderBerufe"})
            QCOMPARE(call(QString::fromLatin1(n), QStringLiteral("1")).result, QStringLiteral("0"));
        // Two entries are made before asking again: a profit of 12,000 € and the mark that an
        // adviser took part.
        setze(fall, QStringLiteral("Fb_[M]\\Fb0001_\\Gewinn"), DatenTyp(EuroType(12000.0)));
        setze(fall, QStringLiteral("Aa_[M]\\Aa0001_\\aa1_MitwirkungBerater"), DatenTyp(true));
        for (const char* n : {"istELSTERAbgabeZwingend", "istAuthentifizierteELSTERAbgabeZwingend",
                              "isELSTERAuthenticationNecessary", "isAngehoerigerSteuerberatenderBerufe"})
            QCOMPARE(call(QString::fromLatin1(n), QStringLiteral("1")).result, QStringLiteral("1"));
    }

    void multiRowLimit_data()
    {
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<int>("meldungen");
        // Six employers fit the wage field of the return.
        QTest::newRow("seven rows") << "0200101,Mann,7" << "1" << 0;
        QTest::newRow("six rows") << "0200101,Frau,6" << "0" << 0;
        // A missing count is taken as one row and an unreadable one as none, and neither is
        // logged.
        QTest::newRow("count missing: one row") << "0200101" << "0" << 0;
        QTest::newRow("count unreadable: none") << "0200101,Mann,x" << "0" << 0;
        // A field that is not known has no limit, so even 99 rows are not too many.
        QTest::newRow("unknown field") << "9999999,Mann,99" << "0" << 0;
        QTest::newRow("no field") << "" << "0" << 1;
    }
    void multiRowLimit()
    {
        QFETCH(QString, args);
        QFETCH(int, meldungen);
        neuerFall(false);
        QTEST(call(QStringLiteral("getMaxMZIUeberschritten"), args).result, "antwort");
        // Only the call without a field is a mistake worth logging, and the other rows must stay
        // silent.
        QCOMPARE(asserts().size(), meldungen);
    }

    // Receipts the office asks for: donations above the simplified proof of
    // §50(4) EStDV, a degree of disability, extraordinary burdens.
    void receipts_data()
    {
        QTest::addColumn<int>("jahr");
        QTest::addColumn<QString>("feld");
        // The type inside the variant decides how the value is stored: a double as money, a whole
        // number as a degree of disability.
        QTest::addColumn<QVariant>("wert");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("antwort");
        const QString spenden = QStringLiteral("So_[M]\\So0001_\\Spenden");
        QTest::newRow("nothing entered") << 2018 << QString() << QVariant() << "" << "0";
        // The limit itself is still covered by the simplified proof, so 200 € needs no receipt and
        // one cent more does. From 2020 the limit is 300 €.
        QTest::newRow("2018: donations of 200 €") << 2018 << spenden << QVariant(200.0) << "" << "0";
        QTest::newRow("2018: donations of 200.01 €") << 2018 << spenden << QVariant(200.01) << "" << "1";
        QTest::newRow("2020: donations of 300 €") << 2020 << spenden << QVariant(300.0) << "" << "0";
        QTest::newRow("2020: donations of 301 €") << 2020 << spenden << QVariant(301.0) << "" << "1";
        QTest::newRow("party donations count too")
            << 2018 << QStringLiteral("So_[M]\\So0001_\\Parteispenden") << QVariant(250.0) << "1" << "1";
        QTest::newRow("extraordinary burdens")
            << 2018 << QStringLiteral("Ab_[M]\\Ab0001_\\Aufwendungen") << QVariant(80.0) << "" << "1";
        // The argument is the person, with 1 for the taxpayer, 2 for the spouse and 3 for both. A
        // disability counts only if its owner is among those asked for.
        QTest::newRow("taxpayer's disability, asked for him")
            << 2018 << QStringLiteral("Aa_[M]\\Aa0001_\\aa1_GradBehinderung") << QVariant(50) << "1" << "1";
        QTest::newRow("taxpayer's disability, asked for the spouse")
            << 2018 << QStringLiteral("Aa_[M]\\Aa0001_\\aa1_GradBehinderung") << QVariant(50) << "2" << "0";
        // Whatever follows the first item is ignored, so 3,x is read as 3.
        QTest::newRow("spouse's disability, asked for both")
            << 2018 << QStringLiteral("Aa_[M]\\Aa0006_\\aa6_GradBehinderung") << QVariant(30) << "3,x" << "1";
        QTest::newRow("spouse's disability, asked for the taxpayer")
            << 2018 << QStringLiteral("Aa_[M]\\Aa0006_\\aa6_GradBehinderung") << QVariant(30) << "1" << "0";
        // A child belongs to neither parent alone, so its disability counts even when only the
        // spouse is asked about.
        QTest::newRow("a child's disability, any person")
            << 2018 << QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_GradBehinderung") << QVariant(60) << "2"
            << "1";
    }
    void receipts()
    {
        QFETCH(int, jahr);
        QFETCH(QString, feld);
        QFETCH(QVariant, wert);
        QFETCH(QString, args);
        Steuer* fall = neuerFall(true);
        // neuerFall() sets 2018, so the row's year has to be set after it.
        fall->setSteuerjahr(jahr);
        // The child is given a first name as well, like the two adults in neuerFall().
        if (feld.contains(QLatin1String("Ki0001_")))
            setze(fall, QStringLiteral("Ki_[M]\\Ki0000_\\Ki0001_{1}\\ki1_Vorname"), DatenTyp(QStringLiteral("Paul")));
        // The first row has an invalid variant and stores nothing, so it tests the case as
        // neuerFall() leaves it.
        if (wert.type() == QVariant::Double)
            setze(fall, feld, DatenTyp(EuroType(wert.toDouble())));
        else if (wert.isValid())
            setze(fall, feld, DatenTyp(wert.toInt()));
        const Call c = call(QStringLiteral("isBelegeNotwendig"), args);
        QTEST(c.result, "antwort");
        QCOMPARE(c.type, 1);
    }

    // The power of attorney to receive goes on paper, signed by whoever gave it.
    void formAnnexes_data()
    {
        QTest::addColumn<QString>("feld");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("antwort");
        QTest::newRow("none given") << QString() << "" << "0";
        // An empty argument asks for both persons, so a power of attorney from either of them is
        // enough.
        QTest::newRow("taxpayer's, asked for both") << "ad60_MitwirkungStpfl" << "" << "1";
        QTest::newRow("taxpayer's, asked for him") << "ad60_MitwirkungStpfl" << "1" << "1";
        QTest::newRow("taxpayer's, asked for the spouse") << "ad60_MitwirkungStpfl" << "2" << "0";
        QTest::newRow("spouse's, asked for the spouse") << "ad60_MitwirkungEhegatte" << "2" << "1";
    }
    void formAnnexes()
    {
        QFETCH(QString, feld);
        QFETCH(QString, args);
        Steuer* fall = neuerFall(true);
        // The row without a field leaves the case untouched, as its path would end without naming
        // one.
        if (!feld.isEmpty())
            setze(fall, QStringLiteral("Ad_[M]\\Ad0060_\\") + feld, DatenTyp(true));
        QTEST(call(QStringLiteral("isFormularAnlagenNotwendig"), args).result, "antwort");
    }

    void formByElster_data()
    {
        QTest::addColumn<bool>("verheiratet");
        QTest::addColumn<QString>("args");
        QTest::addColumn<QString>("antwort");
        QTest::addColumn<QStringList>("meldungen");
        const QStringList keine;
        // The arguments are form number and person. The answer is 1 when the form can go by ELSTER
        // and belongs to the person asked for.
        QTest::newRow("main form, both") << true << "2001,3" << "1" << keine;
        QTest::newRow("taxpayer's capital income, taxpayer") << true << "2018,1" << "1" << keine;
        QTest::newRow("taxpayer's capital income, spouse") << true << "2018,2" << "0" << keine;
        QTest::newRow("spouse's capital income, spouse") << true << "2019,2" << "1" << keine;
        QTest::newRow("spouse's capital income, taxpayer") << true << "2019,1" << "0" << keine;
        // Form 2019 belongs to the spouse, so an unmarried case has no one to file it, even when
        // both persons are asked for.
        QTest::newRow("spouse's form, nobody married") << false << "2019,3" << "0" << keine;
        // The spaces around the person are ignored, and a form shared by the couple also answers
        // for the spouse alone.
        QTest::newRow("couple's provident form, spouse") << true << "2016, 2 " << "1" << keine;
        QTest::newRow("assessment received") << true << "2009,3" << "0" << keine;
        QTest::newRow("checklist without a record") << true << "29999,3" << "0" << keine;
        // A well-formed call for an unknown number is answered with 0 and no message. Only
        // malformed arguments are logged.
        QTest::newRow("unknown form") << true << "1234,3" << "0" << keine;
        // Exactly two items are required. The message repeats the arguments as given, so that the
        // faulty call can be found in the form text.
        QTest::newRow("one item") << true << "2001"
                                  << "0" << QStringList{QStringLiteral("Für istFormularElsterMoeglich keine 2 Parameter "
                                                                       "angegeben: 2001.")};
        QTest::newRow("three items") << true << "2001,1,2" << "0"
                                     << QStringList{QStringLiteral("Für istFormularElsterMoeglich keine 2 Parameter "
                                                                   "angegeben: 2001,1,2.")};
        QTest::newRow("form not a number") << true << "Anlage,1" << "0"
                                           << QStringList{QStringLiteral("Für istFormularElsterMoeglich 1. Parameter "
                                                                         "kein Zahl: Anlage.")};
    }
    void formByElster()
    {
        QFETCH(bool, verheiratet);
        QFETCH(QString, args);
        // The function looks a form up by its number, so the numbers have to be registered before
        // the call.
        installFormSet();
        neuerFall(verheiratet);
        const Call c = call(QStringLiteral("istFormularElsterMoeglich"), args);
        QTEST(c.result, "antwort");
        QCOMPARE(c.type, 1);
        // The whole list is compared, so rows that expect no message also fail if one appears.
        QTEST(asserts(), "meldungen");
    }

    // The day the case was last saved: none before its first save, the
    // save's day after writing and after reading the file again.
    void lastWork()
    {
        Steuer* fall = neuerFall(false);
        Call c = call(QStringLiteral("getLastWork"));
        // A case never saved has no day, but the empty answer still has the type of a date.
        QCOMPARE(c.result, QString());
        QCOMPARE(c.type, 3);

        const QString path = m_dir.filePath(QStringLiteral("fall.quon"));
        // Writing stamps the open case itself as well as the file. That is why the next call
        // answers today without the file being read again. The 0 stands for success.
        QCOMPARE(int(CaseFile::writeCase(path, *fall, fall->fileProperties())), 0);
        const QString heute = DateHelper::getString(zDate(QDate::currentDate()));
        QCOMPARE(call(QStringLiteral("getLastWork")).result, heute);

        // The case read is a separate object outside the slots, so its stamp is compared directly
        // and not through the function.
        CaseFile::LoadResult read = CaseFile::readCase(path);
        QVERIFY(read.steuer);
        QCOMPARE(read.steuer->getLetzteBearbeitung().date(), QDate::currentDate());
        kx_deleteAllSteuerPtr();
        Steuer* wieder = kx_neuesProjekt(ProjektIndex::activeIndex());
        // A day that is not today proves that the answer is taken from the case and not from the
        // clock.
        wieder->setLetzteBearbeitung(QDateTime(QDate(2019, 2, 14), QTime(9, 30)));
        QCOMPARE(call(QStringLiteral("getLastWork")).result, QStringLiteral("14.02.2019"));
    }

    // The filing dialog's option bits as an unsigned number; none in
    // client-management mode.
    void dialogFlags_data()
    {
        QTest::addColumn<uint>("bits");
        QTest::addColumn<int>("modi");
        QTest::addColumn<QString>("antwort");
        const uint stpflElster = kxPrintBits::Abgabeart4 | kxPrintBits::Stpfl;
        // The bits are joined into one number and answered as its decimal text.
        QTest::newRow("by ELSTER for the taxpayer") << stpflElster << 0 << QString::number(stpflElster);
        QTest::newRow("print for both")
            << (kxPrintBits::Stpfl | kxPrintBits::Gatte) << 0 << QString::number(kxPrintBits::Stpfl | kxPrintBits::Gatte);
        // The same bits as in the first row, so the 0 can only come from the mode.
        QTest::newRow("client management") << stpflElster << int(MANDVERW) << "0";
    }
    void dialogFlags()
    {
        QFETCH(uint, bits);
        QFETCH(int, modi);
        neuerFall(true);
        EPA_::restoreOptions(bits);
        // The mode is changed only after the case and the bits are in place, and init() sets it
        // back to 0 before the next row.
        KLT::Project::setCurrentModi(modi);
        QTEST(call(QStringLiteral("getAbgabeDialogFlags")).result, "antwort");
    }

    void deadlineTextWithAnUnknownWord()
    {
        neuerFall(false);
        QCOMPARE(call(QStringLiteral("showAbgabeFristText"), QStringLiteral(" Abgabe ")).result, QStringLiteral("0"));
        // The word is compared without its spaces but logged as it was passed, hence the two
        // spaces before it in the message.
        QCOMPARE(asserts(), QStringList({QStringLiteral("showAbgabeFristText - Unbekannter Parameter  Abgabe ")}));
    }
};

QUON_TEST(TstAssFuncAbgabe)
#include "tst_assfuncabgabe.moc"
