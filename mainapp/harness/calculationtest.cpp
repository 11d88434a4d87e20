/*
 * Runs test steps that recompute parts of the open case and write the results or compare them with
 * stored ones. The sub-mode string steers several steps: calculation() reads it into Switches,
 * while others search it for a word. The case itself is taken from the active project index and
 * not passed in, so the right case has to be active first; the path argument serves to locate
 * files and to name them in messages. The step functions return nothing, and their findings go to
 * the log.
 */
#include <mainapp/harness/calculationtest.h>

#include <mainapp/harness/bescheidabholtest.h>
#include <mainapp/harness/einspruchtest.h>
#include <mainapp/harness/elstertestschritt.h>
#include <platform/accounting/kontjournal.h>
#include <platform/accounting/kontoglobal.h>
#include <platform/accounting/kontverify.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/elster/belegabruf.h>
#include <platform/elster/elsterbds.h>
#include <platform/forms/comparetest.h>
#include <platform/forms/csvimporttest.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <platform/system/testflags.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QVariant>

#include <memory>

namespace QuonCalcTest {

namespace {

constexpr quint32 BaumModi = EST_MODUL | FREIBETRAG;

void logStep(const QString& step)
{
    kx_logInfo(QStringLiteral("try %1").arg(step));
}

Steuer* activeCase()
{
    return GetSteuerPtr(ProjektIndex::activeIndex());
}

ZeigeSteuer* berechnung()
{
    return ProjektIndex::activeIndex().getSteuerberechnungPtr();
}

QString quoted(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

// Only logs; the calling step goes on when the mode is not active.
void assertEue()
{
    if (!KLT::Project::isModiActive(EUE))
        klt_logAssert("mainapp/quontest", __LINE__, QStringLiteral("KLT::Project::isModiActive( PROGRAM_MODE::EUE )"));
}

void runChecker(CompareTestBase& checker, const QString& caseFile, QHash<QString, QVariant>& params)
{
    checker.run(caseFile, CompareTestBase::Compare, params);
}

// Outside the tree modes the step ends silently, while a missing list or year is logged as an
// error, because the sub-mode asked for exactly that data.
void vorjahr(const Switches& sw, const QString& caseFile, const QFileInfo& info)
{
    if (!KLT::Project::isModiActive(BaumModi))
        return;
    logStep(QStringLiteral("Vorjahresdaten vorhanden"));
    ZeigeSteuer* zs = berechnung();
    TSteuerListe_* liste = zs ? zs->TSteuerListe() : nullptr;
    if (!liste) {
        kx_logError(QStringLiteral("(Vor-)Vorjahresberechnung: ") + quoted(caseFile)
                    + QStringLiteral(" hat keine (Vor-)Vorjahresdatenliste!"));
        return;
    }
    // Counts back from the current tax year: with 2023 the previous year is 2022, and with
    // vorVorjahr set it is 2021.
    const int year = GlobalInst::instance().getSteuerjahr_4(0) - 1 - (sw.vorVorjahr ? 1 : 0);
    TSteuer* t = liste->getJahr(year);
    if (!t) {
        kx_logError(QStringLiteral("(Vor-)Vorjahresberechnung: ") + quoted(caseFile)
                    + QStringLiteral(" hat keine (Vor-)Vorjahresdaten!"));
        return;
    }
    // With both switches set, writing comes before comparing. Each branch computes for itself, so
    // either also works alone.
    if (sw.prepare) {
        logStep(QStringLiteral("(Vor-)Vorjahresberechnung"));
        t->SteuerberechnungAlleVeranlagungsarten(true);
        logStep(QStringLiteral("writeDOMTree"));
        t->writeDOMTree(info, true, false, false, false, false);
    }
    if (sw.compare) {
        logStep(QStringLiteral("(Vor-)Vorjahresberechnung"));
        t->SteuerberechnungAlleVeranlagungsarten(true);
        logStep(QStringLiteral("compareDOMTree"));
        t->compareDOMTree(info, sw.details, sw.fenko, false, false, false);
    }
}

} // namespace

// The flags have two sources. The first seven come from words in the string, matched
// case-sensitively at any position; the others come from the sub-tests switched on for the run,
// whatever the string says.
Switches Switches::read(const QString& s)
{
    auto has = [&s](const char* t) { return s.contains(QLatin1String(t)); };
    Switches sw;
    sw.compare = has("Compare");
    sw.prepare = has("Prepare");
    sw.details = has("Details");
    sw.vorVorjahr = has("VorVorjahr");
    // "VorVorjahr" also contains "Vorjahr", so vorVorjahr has to be read first and excluded here;
    // otherwise one word would set both.
    sw.vorjahr = has("Vorjahr") && !sw.vorVorjahr;
    sw.fenko = has("Fenko");
    sw.rueck = has("Rueck");
    sw.elsterCheck = kx_isSubTest(QStringLiteral("ElsterCheckOhne"));
    sw.elsterSend = kx_isSubTest(QStringLiteral("ElsterCheckVersand"));
    sw.bescheidabholung = kx_isSubTest(QStringLiteral("ElsterBescheidabholung"));
    sw.einspruch = kx_isSubTest(QStringLiteral("ElsterEinspruch"));
    sw.createRef = kx_isSubTest(QStringLiteral("CreateRefIfNotExists"));
    return sw;
}

void calculation(const QString& subMode, const QString& caseFile)
{
    kx_logInfo(subMode);
    const QFileInfo info(caseFile);
    const Switches sw = Switches::read(subMode);
    // A prior-year switch takes over the whole call: the ELSTER steps and the current year's tree
    // are then not reached.
    if (sw.vorjahr || sw.vorVorjahr) {
        vorjahr(sw, caseFile, info);
        return;
    }
    // The ELSTER steps of the calculation test come with the ELSTER tests.
    if (sw.bescheidabholung)
        testElsterBescheidabholung(caseFile);
    if (sw.einspruch)
        testElsterEinspruch(info.filePath());
    // Expects a case without assessments or receipts; each find is logged as an error but does not
    // stop the step. The check follows the retrieval above, so it sees the case as that step left
    // it.
    if (sw.rueck) {
        for (int person = 0; person < 2; ++person) {
            if (ElsterBDSListe_(ProjektIndex::activeIndex(), person).count() > 0)
                kx_logError(QStringLiteral("ELSTER-Bescheid (%1) vorhanden. Datei: ")
                                .arg(person == 0 ? QStringLiteral("Mann") : QStringLiteral("Frau"))
                            + quoted(info.filePath()));
            // The receipts are asked for without a person, so looking once, in the first round, is
            // enough and avoids a double message.
            if (person == 0) {
                const int belege = Prt_(ProjektIndex::activeIndex()).getVaStDaten().size();
                if (belege > 0)
                    kx_logError(QStringLiteral("%1 ELSTER-VaSt-Bescheinigungen vorhanden. Datei: ").arg(belege)
                                + quoted(info.filePath()));
            }
        }
    }
    // There is one call even when both switches are set; the argument is then true, as for the
    // check alone.
    if (sw.elsterCheck || sw.elsterSend)
        ElsterTest::runElsterSchritt(sw.elsterCheck);
    const bool baum = KLT::Project::isModiActive(BaumModi);
    ZeigeSteuer* zs = berechnung();
    // A missing computation is passed over without a message here, unlike in the prior-year step.
    if (sw.prepare && baum && zs) {
        logStep(QStringLiteral("writeDOMTree"));
        if (TSteuer* t = zs->SteuerBerechnung(true))
            t->writeDOMTree(info, true, false, false, false, false);
    }
    if (sw.compare && baum && zs) {
        logStep(QStringLiteral("compareDOMTree"));
        if (TSteuer* t = zs->SteuerBerechnung(true))
            t->compareDOMTree(info, sw.details, sw.fenko, true, false, sw.createRef);
    }
}

void plausi(const QString& subMode, const QString& caseFile)
{
    // Without a main window of this type the cast gives null; the tree update is then skipped and
    // the comparison still runs.
    if (auto* w = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget()))
        w->updateNaviTree();
    kx_logInfo(subMode);
    logStep(QStringLiteral("compareDOMTreePlausi"));
    PlausiTest::compareDOMTree(caseFile, 0x3ff801, true, true);
}

// Compares two ways of filling the tax data of one case: the tree computed with UseEDC 0 is
// written first, then the one computed with UseEDC 1 is compared. Both go by the name of a copy in
// a folder of its own, which keeps the results apart from those of the case file.
void elsterKennziffern(const QString& subMode, const QString& caseFile)
{
    kx_logInfo(subMode);
    KLT::global::kx_setTestFlags(0);
    const QFileInfo info(caseFile);
    const QString work = info.absolutePath() + QStringLiteral("/ELSTERKennziffern");
    QDir().mkpath(work);
    const QString name = info.fileName();
    const QString copy = work + QLatin1Char('/') + name;
    // Four result files of an earlier run, two kinds in two folders, are removed so that the
    // comparison cannot pick up stale ones. A file that does not exist is no problem, as the
    // result of remove() is ignored.
    for (const QString& folder : {QStringLiteral("Referenz"), KLT_DevDirectories::getTestGenerationSubDir()})
        for (const char* kind : {".compact.xml", ".detail.xml"})
            QFile::remove(work + QLatin1Char('/') + folder + QLatin1Char('/') + name + QLatin1String(kind));
    const bool copied = KltSafeFile::copy(info.absoluteFilePath(), copy);
    // Windows refuses to delete a write-protected file, and the copy has to be deleted at the end.
    // The owner's write bit is added to the permissions already there.
    if (copied && !(QFile(copy).permissions() & QFileDevice::WriteUser))
        QFile(copy).setPermissions(QFile(copy).permissions() | QFileDevice::WriteUser);
    if (!copied) {
        kx_logFatalError(QStringLiteral("Fehler beim Testen der ELSTERKennziffern-Befuellung fuer %1").arg(info.absoluteFilePath()));
        return;
    }
    // The option comes back exactly as it was, also when it was not set.
    const kxOptionsScopeGuard restore({{QStringLiteral("UseEDC"), QStringLiteral("Private")}});
    // Done once before both fills, so that they start from the same records. These calls work on
    // the open case, not on the copy.
    if (Steuer* steuer = activeCase()) {
        steuer->killAllEmpty();
        steuer->UpdateAll();
        steuer->killAllEmpty();
        steuer->sortLBAll();
    }
    const QFileInfo copyInfo(copy);
    // Sets the option without persisting it, forces a new computation and returns it, or null if
    // there is none. Without the forced computation the second fill could get back the result of
    // the first.
    auto fill = [](int useEdc, const QString& label) {
        kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(useEdc), QStringLiteral("UseEDC"), QStringLiteral("Private"));
        ZeigeSteuer* zs = berechnung();
        // The cast is needed because a lambda without a declared return type has to return the
        // same type everywhere, and plain nullptr has a type of its own.
        if (!zs)
            return static_cast<TSteuer*>(nullptr);
        logStep(QStringLiteral("Steuerdaten ") + label);
        zs->setBerechnungNoetig(true);
        TSteuer* t = zs->SteuerBerechnung(true);
        if (t)
            zs->SteuerDatenAufsammeln(*t);
        logStep(QStringLiteral("Steuerberechnung ") + label);
        if (t)
            t->SteuerberechnungAlleVeranlagungsarten(true);
        return t;
    };
    if (TSteuer* t = fill(0, QStringLiteral("Altes Fuellen"))) {
        logStep(QStringLiteral("writeDOMTree"));
        t->writeDOMTree(copyInfo, true, false, false, true, true);
    }
    if (TSteuer* t = fill(1, QStringLiteral("ELSTERKennziffern-Befuellung"))) {
        logStep(QStringLiteral("compareDOMTree"));
        t->compareDOMTree(copyInfo, false, false, true, false, false);
    }
    // The computation is made again from the records once the option is back.
    if (ZeigeSteuer* zs = berechnung())
        zs->setBerechnungNoetig(true);
    QFile::remove(copy);
}

void gehalt(const QString& subMode, const QString& caseFile)
{
    kx_logInfo(subMode);
    QHash<QString, QVariant> params;
    // The dot counts: only ".Details" selects the detailed comparison, and any other sub-mode
    // gives the compact one.
    params.insert(QStringLiteral("modus"),
                  subMode.contains(QLatin1String(".Details")) ? QStringLiteral("detail") : QStringLiteral("compact"));
    GehaltTest checker(kx_checkerData(activeCase(), "Pl"));
    logStep(QStringLiteral("compareDOMTreeGehalt"));
    runChecker(checker, caseFile, params);
}

void eue(const QString& caseFile)
{
    KLT::global::kx_setTestFlags(0);
    assertEue();
    KontTest checker(kx_checkerData(activeCase(), "Kont"));
    QHash<QString, QVariant> params;
    logStep(QStringLiteral("compareDOMTreeEue"));
    runChecker(checker, caseFile, params);
    // The accounts module's own checks: the statement's profit against the
    // bookings, then the bookings' accounts and the booked turnovers.
    logStep(QStringLiteral("testCompGewinn"));
    // This check and the next do not depend on each other: a null pointer logs an error, and the
    // step goes on.
    if (Kont_* kont = GetKont_Ptr(ProjektIndex::activeIndex()))
        kont->testCompGewinn();
    else
        kx_logError(QStringLiteral("testCompGewinn: kein Fall geöffnet"));
    logStep(QStringLiteral("verifyBuchungen"));
    if (KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex()))
        book->verifyBuchungen(QString(), QString::fromLatin1(EurGewinn::Journal));
    else
        kx_logError(QStringLiteral("verifyBuchungen: kein Fall geöffnet"));
}

// A sub-mode has to contain ".EUR" and begin with a row's name, as in "EUR_Uebernahme_GST.EUR";
// otherwise nothing runs.
void uebernahmen(const QString& subMode, const QString& caseFile)
{
    if (!subMode.contains(QLatin1String(".EUR")))
        return;
    // Describes one transfer test: data names the record for the checker, sub the test name put
    // into its parameters, flag an extra parameter set to true (null for none), and checker the
    // class chosen in the switch below.
    struct Row {
        const char* name;
        const char* data;
        const char* sub;
        const char* flag;
        int checker;
    };
    // MOSS and ZM share the record and the checker class; only flag and sub-test name tell them
    // apart.
    static const Row rows[] = {
        {"EUR_Uebernahme_EUR", "Kont", "EUR_UEB", nullptr, 0},
        {"EUR_Uebernahme_MOSS", "Va", "MOSS_UEB", "MOSS_Test", 1},
        {"EUR_Uebernahme_ZM", "Va", "ZM_UEB", "ZM_Test", 1},
        {"EUR_Uebernahme_USTVA", "Va", "USTVA_UEB", nullptr, 2},
        {"EUR_Uebernahme_UST", "Ust", "UST_UEB", nullptr, 3},
        {"EUR_Uebernahme_GST", "Gst", "GST_UEB", nullptr, 4},
    };
    for (const Row& row : rows) {
        if (!subMode.startsWith(QLatin1String(row.name)))
            continue;
        KLT::global::kx_setTestFlags(0);
        assertEue();
        DatenBase* data = kx_checkerData(activeCase(), row.data);
        std::unique_ptr<CompareTestBase> checker;
        // Numbers 0 to 3 have their own case and any other gives GstTest, so a further checker
        // class needs a case here as well as a row.
        switch (row.checker) {
        case 0: checker = std::make_unique<EurTest>(data); break;
        case 1: checker = std::make_unique<VaTest>(data); break;
        case 2: checker = std::make_unique<UstVaTest>(data); break;
        case 3: checker = std::make_unique<UstTest>(data); break;
        default: checker = std::make_unique<GstTest>(data); break;
        }
        QHash<QString, QVariant> params;
        if (row.flag)
            params.insert(QLatin1String(row.flag), true);
        params.insert(QStringLiteral("Sub_Test_Name"), QLatin1String(row.sub));
        logStep(QLatin1String(row.name));
        runChecker(*checker, caseFile, params);
    }
}

void gef(const QString& caseFile)
{
    if (!KLT::Project::isModiActive(GEF_ONLY))
        return;
    KLT::global::kx_setTestFlags(0);
    GefTest checker(kx_checkerData(activeCase(), "Gef"));
    QHash<QString, QVariant> params;
    logStep(QStringLiteral("compare_Gef_XML_Data"));
    runChecker(checker, caseFile, params);
}

void csvImport()
{
    KLT::global::kx_setTestFlags(0);
    // The braces matter, since csvReader reader(QString()) would declare a function. The reader is
    // declared before the checker, which is given its address, so it is destroyed after it.
    csvReader reader{QString()};
    csvImportTest checker(&reader);
    QHash<QString, QVariant> params;
    logStep(QStringLiteral("compare_CSV_Data"));
    checker.run(QString(), CompareTestBase::Compare, params);
}

} // namespace QuonCalcTest
