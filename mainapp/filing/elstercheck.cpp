/*
 * Runs the ELSTER check on real case data up to the preview, without a send step. The entry
 * function saves the options, runs the preamble and then takes one of two ways: a given advance
 * return, or the annual returns of the active case. Both build their data and pass it to checkData
 * with the preamble's tax core. Failures end up in the log; nothing is returned to the caller.
 */
#include <mainapp/filing/elstercheck.h>

#include <mainapp/harness/elstertest.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/projektindex.h>
#include <platform/system/log.h>

namespace {

const QString Printer = QStringLiteral("Printer");

bool beideErklaerungen()
{
    // Without a person list the answer is false, which leads to a single pass for the annual
    // returns.
    const PersonenList* persons = PN(ProjektIndex::activeIndex());
    return persons && persons->getBeideErklaerungenAbgabe();
}

void checkData(kltElsterTaxCore& core, kltElsterTaxData& data)
{
    // Each step runs only if the one before succeeded, and the core's error list is read right
    // after the call that failed.
    if (!core.validate(data, true)) {
        kx_logElsterFailure(core.getErrorList(), QStringLiteral("kltElsterTaxCore::validate() verlief fehlerhaft."));
        return;
    }
    if (!core.preview(data)) {
        kx_logElsterFailure(core.getErrorList(), QStringLiteral("kltElsterTaxCore::preview() verlief fehlerhaft."));
        return;
    }
    kx_checkElsterPdfs(data.getPreviewPDFItemList(), QStringLiteral("kltElsterTaxCore::preview()"));
}

void voranmeldung(kltElsterTaxCore& core, Va0000_& va)
{
    declSlist<Identifikator> ids;
    if (!va.initAbgabe(ids)) {
        kx_logError(QStringLiteral("Va0000_::initAbgabe() fehlerhaft."));
    } else if (std::unique_ptr<kltElsterTaxData> data{va.buildElsterData(ids, nullptr)}) {
        // Reached only with data; if none could be built, the check is skipped without a log line.
        // The data is released at the end of this branch, before the ids it was built from.
        checkData(core, *data);
    }
    // The ids are held as pointers and have to be deleted here, also when the initialisation
    // failed.
    ids.deleteAll();
}

void jahreserklaerungen(kltElsterTaxCore& core)
{
    const ProjektIndex fall = ProjektIndex::activeIndex();
    kxOptionsGlobal::updateOptionData(DatenTyp(2u), QStringLiteral("Abgabeart"), Printer);
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ElsterBescheidrueck"), Printer);
    // The bound is asked anew before each pass: 2 when both spouses file.
    for (int p = beideErklaerungen() ? 1 : 3; p <= (beideErklaerungen() ? 2 : 3); ++p) {
        // When both spouses file, p runs over 1 and 2. Otherwise start and bound are both 3, which
        // gives exactly one pass.
        const BesitzerType person = BesitzerType(p);
        const bool signiert = kltElsterTaxData::isAuthenticationNecessary(person, fall)
                              || kxOptionsGlobal::isOptionData(DatenTyp(4), QStringLiteral("Abgabeart"), Printer);
        // The option is brought in line with signiert before the data is built: 4 for signed, 2
        // for unsigned.
        kxOptionsGlobal::updateOptionData(DatenTyp(signiert ? 4u : 2u), QStringLiteral("Abgabeart"), Printer);
        kltElsterJahressteuerData data(person, signiert, beideErklaerungen(), ElsterAPI::SteuerbescheidRequest(true), fall);
        data.setEmail(kx_elsterTestEmail());
        checkData(core, data);
    }
}

} // namespace

void testElsterPruefung(Va0000_* va)
{
    // Everything the check switches is put back exactly, an option that was
    // not set included, however the test ends.
    const kxOptionsScopeGuard restore({{QStringLiteral("Abgabeart"), Printer},
                                       {QStringLiteral("ElsterBescheidrueck"), Printer},
                                       {QStringLiteral("ElsterBescheidrueckEmail"), QStringLiteral("FileProperties")},
                                       {QStringLiteral("ElsterBescheidrueckEhepartner"), QStringLiteral("FileProperties")}});
    // Declared after the guard and so destroyed before it: the options are put back last, also on
    // the early return below.
    ElsterTestPreamble preamble(va, false, false);
    if (!preamble.run())
        return;
    // Both address options hold the test address during the run; the guard brings the previous
    // ones back.
    for (const char* key : {"ElsterBescheidrueckEmail", "ElsterBescheidrueckEhepartner"})
        kxOptionsGlobal::updateOptionData(DatenTyp(kx_elsterTestEmail()), QLatin1String(key), QStringLiteral("FileProperties"));
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(1), QStringLiteral("ProcessAllPossibleSteuerarten"), Printer);
    if (va)
        voranmeldung(preamble.taxCore(), *va);
    else
        jahreserklaerungen(preamble.taxCore());
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(0), QStringLiteral("ProcessAllPossibleSteuerarten"), Printer);
}
