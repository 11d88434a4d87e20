/*
 * Sends the active case to ELSTER as a test, prints it to a temporary file and has the outcome
 * checked. testElsterVersand() sets the options for this process, asks whether the data kind can
 * be sent, loads the test certificate and then goes one of two ways: voranmeldung() for a given
 * VAT record, jahressteuer() for the annual returns. The calls to the transport and the views go
 * through Umgebung, so standard() is where the real ones are bound. Failures are logged, and the
 * guards undo the temporary settings on the way out.
 */
#include <mainapp/harness/elstertestversand.h>

#include <mainapp/harness/elstertest.h>
#include <mainapp/harness/elstertestpruefung.h>
#include <mainapp/views/viewcontroller.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <QUuid>

#include <memory>

namespace ElsterTest {

namespace {

const QString Printer = QStringLiteral("Printer");

// Key and section must match an entry of a scope guard in the calling code, or the test value
// outlives the test in this process.
void set(const char* key, const DatenTyp& value, const QString& section = Printer)
{
    // Test values hold for this process only: the user's option file is
    // never written, whatever way the test ends.
    kxOptionsGlobal::updateOptionDataNotPersistent(value, QLatin1String(key), section);
}

ViewController* viewController()
{
    auto* w = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget());
    return w ? dynamic_cast<ViewController*>(w->viewController()) : nullptr;
}

// Logs the transport's lines, or the step's own message when there are none.
void logFailure(const Umgebung& u, const char* message)
{
    if (kx_logElsterErrorList(u.errors()) == 0)
        kx_logError(QLatin1String(message));
}

// The print information field, set for the test and put back at its end.
class PrintInfoField
{
public:
    // m_saved is read in the initialiser list, before the body writes 9; the other way round the
    // old value would be lost. The EPA_ must outlive this object.
    explicit PrintInfoField(EPA_* epa) : m_epa(epa), m_saved(epa->outputKind) { epa->outputKind = 9; }
    ~PrintInfoField() { m_epa->outputKind = m_saved; }
    // A copy would write the saved value back a second time, at a moment of its own.
    PrintInfoField(const PrintInfoField&) = delete;
    PrintInfoField& operator=(const PrintInfoField&) = delete;

private:
    EPA_* m_epa;
    int m_saved;
};

kltElsterPrintOptions printOptions()
{
    // A test prints into a file of the private temporary folder, never on a printer.
    const QString dir = DocumentContainer::privateTempFolder();
    // The random id keeps runs from overwriting each other's file. The callers remove it after
    // printing.
    return kltElsterPrintOptions{
        (dir.isEmpty() ? QDir::tempPath() : dir)
            + QStringLiteral("/elstertest-%1.pdf").arg(QUuid::createUuid().toString(QUuid::Id128)),
        1};
}

// The certificate is taken by value because send() wants one it may change; the caller's stays as
// it was for the next transmission. mitAbgabe chooses between comparing the filing record and just
// looking for the items' PDFs.
void sendAndCheck(const Umgebung& u, kltElsterJahressteuerData& data, kltElsterCertificate certificate,
                  BesitzerType person, bool mitAbgabe)
{
    // Without a transmission there are no results, so printing and checking are skipped.
    if (!u.send(data, certificate)) {
        logFailure(u, "kltElsterTaxCore::send() verlief fehlerhaft.");
        return;
    }
    const kltElsterPrintOptions options = printOptions();
    // A failed print is logged but does not keep the transmission from being checked.
    if (!u.print(data, options))
        logFailure(u, "kltElsterTaxCore::print() verlief fehlerhaft.");
    // Also runs after a failed print, which may have left part of a file; removing a file that
    // does not exist does no harm.
    QFile::remove(options.pdfDatei);
    u.pruefen(data, person, mitAbgabe);
}

// With the income tax module a person's pass sends four times: twice with a notice request, twice
// without. Otherwise just the last of these is sent. Two separate returns therefore make eight
// transmissions, a joint one four.
void jahressteuer(const Umgebung& u, const kltElsterCertificate& zertifikat)
{
    const ElsterAPI::SteuerbescheidRequest mitAbruf(kx_elsterTestEmail(), 2);
    const bool beide = u.beideErklaerungen();
    // Separate returns loop from BESITZER_STPFL to BESITZER_EHEGATTE; a joint one makes a single
    // pass with BESITZER_BEIDE as both ends. This relies on the order of the enum values and on
    // nothing lying between the first two.
    const int erste = beide ? BESITZER_STPFL : BESITZER_BEIDE;
    const int letzte = beide ? BESITZER_EHEGATTE : BESITZER_BEIDE;
    for (int p = erste; p <= letzte; ++p) {
        const BesitzerType person = BesitzerType(p);
        // The persons' choice comes back at the end of each pass.
        const kxOptionsScopeGuard auswahl({{QStringLiteral("AuswahlStpfl"), Printer}, {QStringLiteral("AuswahlGatte"), Printer}});
        if (beide) {
            set("AuswahlStpfl", DatenTyp(p == BESITZER_STPFL ? 1 : 0));
            set("AuswahlGatte", DatenTyp(p == BESITZER_EHEGATTE ? 1 : 0));
        }
        if (u.isModiActive(EST_MODUL)) {
            set("MITWIRK_ANGEHOERIGER_STEUERBERATENDER_BERUFE", DatenTyp(0), QString());
            // The office takes returns only authenticated: every pass is signed.
            set("Abgabeart", DatenTyp(4u));
            kltElsterJahressteuerData d1(person, true, beide, mitAbruf);
            sendAndCheck(u, d1, zertifikat, person, true);

            // The same return once more, authenticated, with a new request.
            d1.setItemList({kltElsterJahressteuerItem(d1.getDatenart())});
            set("Abgabeart", DatenTyp(4u));
            d1.setAuthentifiziert(true);
            d1.setBescheidrueck(mitAbruf);
            sendAndCheck(u, d1, zertifikat, person, true);

            set("MITWIRK_ANGEHOERIGER_STEUERBERATENDER_BERUFE", DatenTyp(0), QString());
            set("Abgabeart", DatenTyp(4u));
            set("ElsterBescheidrueck", DatenTyp(0));
            kltElsterJahressteuerData d3(person, true, beide, ElsterAPI::SteuerbescheidRequest());
            // No notice is requested here, so the record is not compared: that check expects the
            // test address, a PIN and both keys.
            sendAndCheck(u, d3, zertifikat, person, false);
        }
        set("Abgabeart", DatenTyp(4u));
        set("ElsterBescheidrueck", DatenTyp(0));
        // Outside the module condition, so this plain transmission runs for every annual mode.
        kltElsterJahressteuerData d4(person, true, beide, ElsterAPI::SteuerbescheidRequest());
        sendAndCheck(u, d4, zertifikat, person, false);
    }
}

// Sends a single advance return or statement. It checks that the PDFs exist, but compares neither
// the filing record nor the print packages.
void voranmeldung(const Umgebung& u, Va0000_& va, const kltElsterCertificate& zertifikat)
{
    set("Abgabeart", DatenTyp(4u));
    set("ElsterBescheidrueck", DatenTyp(0));
    declSlist<Identifikator> ids;
    if (!va.initAbgabe(ids)) {
        // The branches avoid an early return so that deleteAll() at the end is reached after a
        // failure too.
        kx_logError(QStringLiteral("Va0000_::initAbgabe() fehlerhaft."));
    } else if (std::unique_ptr<kltElsterTaxData> data{va.buildElsterData(ids, u.formContent(false))}) {
        // send() takes a certificate it may change, while this one is const and belongs to the
        // caller.
        kltElsterCertificate kopie = zertifikat;
        if (!u.send(*data, kopie)) {
            logFailure(u, "kltElsterTaxCore::send() verlief fehlerhaft.");
        } else {
            for (const kltElsterJahressteuerItem& item : data->items())
                checkItemPdfs(item);
            const kltElsterPrintOptions options = printOptions();
            if (!u.print(*data, options))
                logFailure(u, "kltElsterTaxCore::print() verlief fehlerhaft.");
            QFile::remove(options.pdfDatei);
        }
    }
    // The data built from the identifiers is already destroyed here, as its pointer ends with the
    // branch above.
    ids.deleteAll();
}

} // namespace

// Stands in for the record comparison, which makes the same two file checks itself. A missing PDF
// does not hide a missing send report, as both are looked for.
void checkItemPdfs(const kltElsterJahressteuerItem& item)
{
    const ElsterAPI::PDFFile pdf = item.getPDF();
    if (!QFileInfo::exists(pdf.getPath()))
        kx_logError(QStringLiteral("kltElsterTaxCore::send() PDF für %2 nicht gefunden [%1].").arg(pdf.getPath(), pdf.getDisplayName()));
    const QString bericht = item.getSendResult().sendebericht.getPath();
    if (!QFileInfo::exists(bericht))
        kx_logError(QStringLiteral("kltElsterTaxCore::send() PDF für Sendebericht - %2 nicht gefunden [%1].")
                        .arg(bericht, pdf.getDisplayName()));
}

Umgebung Umgebung::standard()
{
    // send, print and errors capture the same core, so errors() reports on the call just made. The
    // core lives as long as one of these functions or a copy of them does.
    auto core = std::make_shared<kltElsterTaxCore>();
    Umgebung u;
    u.printInfo = [] {
        ViewController* vc = viewController();
        return vc ? vc->printInfo() : nullptr;
    };
    u.formContent = [](bool refresh) {
        ViewController* vc = viewController();
        return vc ? vc->getFInhalt(refresh) : nullptr;
    };
    u.isModiActive = [](quint32 mask) { return KLT::Project::isModiActive(mask); };
    u.beideErklaerungen = [] {
        const PersonenList* persons = PN(ProjektIndex::activeIndex());
        return persons && persons->getBeideErklaerungenAbgabe();
    };
    u.isDataTypeSupported = [](int art, int jahr) { return ElsterAPI::Service::isDataTypeSupported(art, jahr); };
    u.isElsterBlocked = [](const kxElsterCheckOptions& o) { return kltElsterVersion::isElsterBlocked(o); };
    u.checkElster = [](const kxElsterCheckOptions& o, QString* why) { return kltElsterVersion::checkElster(o, why); };
    u.send = [core](kltElsterTaxData& d, kltElsterCertificate& c) { return core->send(d, c); };
    u.print = [core](kltElsterTaxData& d, const kltElsterPrintOptions& o) { return core->print(d, o); };
    u.errors = [core] { return core->getErrorList(); };
    // Expects the transmission to be finished: it reads the person's last ELSTER record, signed or
    // not, and takes it for the one just sent.
    u.pruefen = [](kltElsterJahressteuerData& data, BesitzerType person, bool mitAbgabe) {
        if (mitAbgabe) {
            kltAbgabeDaten record = AbgabeContainer().getLastAbgabe(
                QList<int>{kltAbgabeDaten::VorgangElster, kltAbgabeDaten::VorgangElsterAuthentifiziert}, person);
            checkAbgabeDatenNachVersand(record, data.items());
        } else {
            for (const kltElsterJahressteuerItem& item : data.items())
                checkItemPdfs(item);
        }
        ViewController* vc = viewController();
        // Built anew for each check from the current view, and kept alive here while
        // checkDruckpakete() uses the raw pointer.
        const std::unique_ptr<kxFviewTreeNode> tree(kx_buildAndInitFviewTree(vc ? vc->getFInhalt(false) : nullptr));
        checkDruckpakete(tree.get(), person, data.items());
    };
    return u;
}

} // namespace ElsterTest

void testElsterVersand(Va0000_* va)
{
    testElsterVersand(ElsterTest::Umgebung::standard(), va);
}

// The options are changed inside an inner block. The three values written after it must stay
// outside, because the guard would undo them otherwise.
void testElsterVersand(const ElsterTest::Umgebung& u, Va0000_* va)
{
    using namespace ElsterTest;
    // Asked for first, so that without a view the test ends before an option has been touched.
    EPA_* epa = u.printInfo();
    if (!epa) {
        kx_logWarning(QStringLiteral("ViewControllerBase nicht vorhanden."));
        return;
    }
    const int jahr = GlobalInst::instance().getSteuerjahr_4(0);
    const int datenart = va ? va->getElsterDatenart() : kx_elsterDatenartDesModus();
    kxElsterCheckOptions options(true, datenart, jahr, nullptr);
    // Read before the test sets this option to 1, because the last lines write it back as 0 or 1.
    const bool anwender = kxOptionsGlobal::getOptionData(QStringLiteral("ElsterTestversandAnwender"), Printer).isNotEmptyValue();
    {
        // Every option below comes back exactly (an absent one absent) on
        // every way out; then the three the test leaves set are written for
        // this process.
        const kxOptionsScopeGuard restore({{QStringLiteral("ElsterTestversandAnwender"), Printer},
                                           {QStringLiteral("ElsterShowSupportInfo"), Printer},
                                           {QStringLiteral("Abgabeart"), Printer},
                                           {QStringLiteral("MITWIRK_ANGEHOERIGER_STEUERBERATENDER_BERUFE"), QString()},
                                           {QStringLiteral("ElsterBescheidrueck"), Printer},
                                           {QStringLiteral("ElsterSigArt"), Printer},
                                           {QStringLiteral("HerstellerID"), Printer},
                                           {QStringLiteral("ElsterSigSelectionPIN"), Printer},
                                           {QStringLiteral("ElsterSigPath"), Printer},
                                           {QStringLiteral("ProcessAllPossibleSteuerarten"), Printer},
                                           // Test transmissions are no submissions of the user's.
                                           {QStringLiteral("AbgabeZaehlerListe"), QStringLiteral("Private")}});
        // Created after the option guard and so destroyed before it: the print field is back
        // first, then the options.
        const PrintInfoField printInfo(epa);
        set("ElsterTestversandAnwender", DatenTyp(1));
        set("ElsterShowSupportInfo", DatenTyp(1));
        // An unsupported kind or year is a warning and no error, as there is nothing to test.
        if (!u.isDataTypeSupported(datenart, jahr)) {
            kx_logWarning(QStringLiteral("Datenart %1 für %2 wird noch nicht unterstützt.")
                              .arg(ElsterAPI::datenartName(datenart))
                              .arg(jahr));
        } else {
            // A block is logged but does not end the test; just a result of 0 from checkElster()
            // below does.
            if (u.isElsterBlocked(options))
                kx_logError(QStringLiteral("Elster-Verarbeitung ist serverseitig blockiert (isElsterBlocked()==true)"));
            QString why;
            if (u.checkElster(options, &why) == 0) {
                kx_logError(QStringLiteral("zElster::checkElster liefert Fehler: %1").arg(why));
            } else {
                const ElsterTestKonfiguration z = ElsterTestKonfiguration::lesen();
                set("ElsterSigArt", DatenTyp(2u));
                set("ElsterSigPath", DatenTyp(z.zertifikat));
                // The PIN lives in the certificate and in this process's
                // options only; the manufacturer id stays as configured.
                set("ElsterSigSelectionPIN", DatenTyp(z.pin));
                set("ProcessAllPossibleSteuerarten", DatenTyp(1));
                // Neither this finding nor the one on the PIN stops the run, so both can show up
                // in the log together with the transport's own errors.
                if (!QFileInfo::exists(z.zertifikat))
                    kx_logError(QStringLiteral("Zertifikat nicht gefunden: %1.").arg(z.zertifikat));
                // Static, so the pattern is compiled once per process.
                static const QRegularExpression sechs(QStringLiteral("^[0-9]{6}$"));
                if (!sechs.match(z.pin).hasMatch())
                    kx_logError(QStringLiteral("Die Testkonfiguration %1 nennt keine sechsstellige Test-PIN.")
                                    .arg(ElsterTestKonfiguration::pfad()));
                kltElsterCertificate zertifikat;
                zertifikat.setConfiguration(
                    ElsterAPI::CertificateConfiguration(ElsterAPI::CertificateMedium(z.zertifikat), z.pin));
                if (va)
                    voranmeldung(u, *va, zertifikat);
                else
                    jahressteuer(u, zertifikat);
                // Comes after the last transmission, because the passes copy their certificate,
                // PIN included, from this one.
                zertifikat.configuration().wipePin();
            }
        }
    }
    set("ElsterTestversandAnwender", DatenTyp(anwender ? 1 : 0));
    set("ElsterShowSupportInfo", DatenTyp(1));
    set("ProcessAllPossibleSteuerarten", DatenTyp(0));
}
