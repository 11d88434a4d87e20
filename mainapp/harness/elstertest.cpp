/*
 * Brings the program into the state an ELSTER test needs and reports failures as log lines.
 * ElsterTestPreamble::run saves what it is about to change, overwrites it and only then checks
 * data kind and version; the destructor writes the saved state back, so the object has to live as
 * long as the test. The other functions keep no state between calls, and the configuration is read
 * afresh each time.
 */
#include <mainapp/harness/elstertest.h>

#include <mainapp/views/viewcontroller.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/system/log.h>

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString Printer = QStringLiteral("Printer");
const QString Anwender = QStringLiteral("ElsterTestversandAnwender");

} // namespace

QString kx_elsterTestEmail()
{
    return QStringLiteral("elster-test@example.invalid");
}

// The first active mode in this order decides.
int kx_elsterDatenartDesModus()
{
    if (KLT::Project::isModiActive(PROGRAM_MODE::EST_MODUL))
        return ElsterAPI::DatenartESt;
    if (KLT::Project::isModiActive(PROGRAM_MODE::UST))
        return ElsterAPI::DatenartUSt;
    if (KLT::Project::isModiActive(PROGRAM_MODE::GEWST))
        return ElsterAPI::DatenartGewSt;
    if (KLT::Project::isModiActive(PROGRAM_MODE::USTVA))
        return ElsterAPI::DatenartUStVA;
    return ElsterAPI::DatenartKeine;
}

ElsterTestPreamble::ElsterTestPreamble(Va0000_* va, bool versand, bool blockCheck)
    : m_va(va), m_versand(versand), m_blockCheck(blockCheck)
{
}

// Both conditions tell how far run() got: when it stopped at the missing view controller, neither
// holds and nothing is written.
ElsterTestPreamble::~ElsterTestPreamble()
{
    if (m_anwenderSet)
        kxOptionsGlobal::updateOptionData(DatenTyp(m_anwenderHadValue ? 1 : 0), Anwender, Printer);
    if (m_epa)
        m_epa->outputKind = m_outputKind;
}

// Call it once per object: a second call would save the 9 set by the first as the original output
// kind.
bool ElsterTestPreamble::run()
{
    auto* window = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget());
    auto* controller = window ? dynamic_cast<ViewController*>(window->viewController()) : nullptr;
    if (!controller || !controller->printInfo()) {
        kx_logWarning(QStringLiteral("ViewControllerBase nicht vorhanden."));
        return false;
    }
    m_epa = controller->printInfo();
    m_outputKind = m_epa->outputKind;
    m_epa->outputKind = 9;

    const int jahr = GlobalInst::instance().getSteuerjahr_4(0);
    const int datenart = m_va ? m_va->getElsterDatenart() : kx_elsterDatenartDesModus();
    // From here on options() may be used; before, it would dereference an empty optional.
    m_options.emplace(m_versand, datenart, jahr, nullptr);

    // Read before the mark is set below, otherwise it would be true every time.
    m_anwenderHadValue = kxOptionsGlobal::getOptionData(Anwender, Printer).isNotEmptyValue();
    m_anwenderSet = true;
    kxOptionsGlobal::updateOptionData(DatenTyp(1), Anwender, Printer);
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("ElsterShowSupportInfo"), Printer);

    if (!ElsterAPI::Service::isDataTypeSupported(datenart, jahr)) {
        kx_logWarning(QStringLiteral("Datenart %1 für %2 wird noch nicht unterstützt.")
                          .arg(ElsterAPI::datenartName(datenart))
                          .arg(jahr));
        return false;
    }
    // A block is only reported and the run goes on, unlike the checks before and after it.
    if (m_blockCheck && kltElsterVersion::isElsterBlocked(*m_options))
        kx_logError(QStringLiteral("Elster-Verarbeitung ist serverseitig blockiert (isElsterBlocked()==true)"));
    QString why;
    // Here 0 means failure, and why then carries the reason for the log.
    if (kltElsterVersion::checkElster(*m_options, &why) == 0) {
        kx_logError(QStringLiteral("zElster::checkElster liefert Fehler: %1").arg(why));
        return false;
    }
    return true;
}

void kx_logElsterFailure(const ElsterErrorList& errors, const QString& generic)
{
    if (kx_logElsterErrorList(errors) == 0)
        kx_logError(generic);
}

// Tests existence, not content, and goes through the whole list: 3 entries with 1 absent give one
// line and the result 1.
int kx_checkElsterPdfs(const kltElsterPDFItemList& pdfs, const QString& what)
{
    int missing = 0;
    for (const auto& pdf : pdfs) {
        if (QFileInfo::exists(pdf.first))
            continue;
        kx_logError(QStringLiteral("%1 PDF für %2 nicht gefunden [%3].").arg(what, pdf.second, pdf.first));
        ++missing;
    }
    return missing;
}

QString ElsterTestKonfiguration::pfad()
{
    // An unset and an empty variable both read as empty and lead to the default file.
    const QString env = qEnvironmentVariable("QUON_ELSTER_TESTKONFIG");
    return env.isEmpty() ? QDir::current().filePath(QStringLiteral("elstertest.ini")) : env;
}

ElsterTestKonfiguration ElsterTestKonfiguration::lesen()
{
    ElsterTestKonfiguration k;
    // With no such file the reads below yield empty strings; only the certificate path then gets a
    // default.
    const QSettings ini(pfad(), QSettings::IniFormat);
    k.zertifikat = ini.value(QStringLiteral("Zertifikat/Pfad")).toString();
    if (k.zertifikat.isEmpty())
        k.zertifikat = QDir::currentPath() + QDir::separator() + QStringLiteral("elstertest") + QDir::separator()
                       + QStringLiteral("test-vast-soft-pse2.pfx");
    k.zertifikat = QDir::toNativeSeparators(k.zertifikat);
    k.pin = ini.value(QStringLiteral("Zertifikat/PIN")).toString();
    k.fingerabdruck = ini.value(QStringLiteral("Bescheid/Fingerabdruck")).toString();
    return k;
}
