// Program-mode and edition set-up.
#include <mainapp/window/help.h>
#include <mainapp/window/modetable.h>
#include <platform/core/datehelper.h>
#include <platform/core/globalinst.h>
#include <platform/core/programinfo.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/gui/kxdialogfactory.h>
#include <platform/gui/kxtestrun.h>
#include <platform/system/log.h>

namespace QuonModes {

// The modes setupMode accepts, one row each. The year in the name and the tax year are separate:
// mode 0x4 is called "Steuer 2019" but computes with tax year 2018. A name year of 0 belongs to a
// name without "%1". Allowance kind 0 is a real value, as in mode 0x2, and differs from
// NoAllowance.
const QVector<ModeRow>& modeTable()
{
    static const QVector<ModeRow> rows = {
        {0x1, QStringLiteral("Einkommensteuererklärung %1"), QString(), 2018, 2018, NoAllowance, true, false},
        {0x2, QStringLiteral("Lohnsteuer-Ermäßigung %1"), QString(), 2019, 2019, 0, false, false},
        {0x4, QStringLiteral("Steuer %1"), QString(), 2019, 2018, NoAllowance, false, false},
        {0x8, QStringLiteral("Feststellungserklärung"), QString(), 0, 2018, 2, false, false},
        {0x80, QStringLiteral("Umsatzsteuererklärung"), QString(), 0, 2018, NoAllowance, false, false},
        {0x100, QStringLiteral("Gewerbesteuererklärung"), QString(), 0, 2018, NoAllowance, false, false},
        // The cash-basis books are those of the program's tax year, the year
        // of the income-tax return whose profit they give.
        {0x200, QStringLiteral("Einnahmen-Überschuss-Rechnung"), QStringLiteral("Gewinnermittlung"), 0, 2018,
         NoAllowance, false, true},
        {0x2000, QStringLiteral("Mandantenverwaltung"), QString(), 0, 2018, NoAllowance, false, false},
        {0x4000, QStringLiteral("Gehaltsrechner"), QStringLiteral("Brutto-Netto Rechner"), 0, 2018, NoAllowance, false,
         false},
        {0x10000, QStringLiteral("Einkommensteuer-Prognose %1"), QStringLiteral("Steuervorschau %1"), 2019, 2019,
         NoAllowance, false, false},
        {0x20000, QStringLiteral("Umsatzsteuer-Voranmeldung und weitere Anmeldungen"), QString(), 0, 2019, NoAllowance,
         false, false},
        {0x4000000, QStringLiteral("Fahrtenbuch"), QString(), 0, 2019, NoAllowance, false, true},
    };
    return rows;
}

// Slots 0 to 25 without a gap; setupDefault writes each row to the slot numbered in it. Slots 0
// and 8 share the same file and connection.
const QVector<DbRow>& databaseTable()
{
    static const QVector<DbRow> rows = {
        {0, "main19.mdb", "Varkel"},        {1, "interv.mdb", "interv"},
        {2, "", ""},                        {3, "tooltips.mdb", "tooltips"},
        {4, "plzortbl.mdb", "Splzortbl"},   {5, "kont19db.mdb", "Kontodb"},
        {6, "", ""},                        {7, "finanamt.mdb", "Finanzamt"},
        {8, "main19.mdb", "Varkel"},        {9, "formular.mdb", "Formular"},
        {10, "anlagen.mdb", "Anlagen"},     {11, "", ""},
        {12, "mand19.mdb", "mandverw"},     {13, "bfh.mdb", "Vark19bfh"},
        {14, "", ""},                       {15, "", ""},
        {16, "kont18db.mdb", "Konto18"},    {17, "", ""},
        {18, "agent.mdb", "agent"},         {19, "beleg19.mdb", "beleg"},
        {20, "bescheid.mdb", "Bescheid"},   {21, "datenuebernahme.mdb", "Datenuebernahme"},
        {22, "kontenplaene.mdb", "Kontenplaene"}, {23, "", ""},
        {24, "", ""},                       {25, "fabu19.mdb", "fahrtenbuch"},
    };
    return rows;
}

// The order here is the order in which setupDefault adds the modes. 0x400 joins only in a test run
// and then stands between 0x200 and 0x4000. 0x80000 and 0x100000 have no row in modeTable;
// setupClientManagement sets them up.
QVector<quint32> availableModesInOrder(bool testRun)
{
    QVector<quint32> modes = {0x1, 0x10000, 0x8, 0x80, 0x4000000, 0x100, 0x20000, 0x200};
    if (testRun)
        modes << 0x400;
    modes << 0x4000 << 0x80000 << 0x100000 << 0x2;
    return modes;
}

namespace {
void setTaxYear(int year)
{
    GlobalInst& g = GlobalInst::instance();
    g.setSteuerjahr(year);
    // The default year for dates is read back from GlobalInst, so it follows the tax year just
    // set.
    DateHelper::setDefaultYear(g.getSteuerjahr_4(0));
}

void setSlot(int slot, const QString& file, const QString& connection)
{
    GlobalInst& g = GlobalInst::instance();
    g.SetDB_Name(slot, file);
    g.SetDB_Odbc_Name(slot, connection);
}
} // namespace

// Puts tax year, allowance and dialog frame back to their starting values, so that those of a mode
// set up earlier do not linger. It has to run before a mode sets its own values, since it would
// overwrite them.
void setupBase()
{
    setTaxYear(2018);
    GlobalInst::instance().SetWelcherFreibetrag(-1);
    kxDialogFactory::setDlgFrameWithStatusbar(true);
}

// Makes a mode of the table the current one. A mode without a row answers false before anything is
// changed; setupProgramMode relies on that answer to fall back to setupDefault.
bool setupMode(quint32 mode)
{
    const ModeRow* row = nullptr;
    for (const ModeRow& r : modeTable())
        if (r.mode == mode)
            row = &r;
    if (!row)
        return false;

    GlobalInst& g = GlobalInst::instance();
    setupBase();
    if (row->unternehmerAndBusiness) {
        g.setUnternehmerVersion(true);
        g.setBusinessVersion(true);
    }
    if (mode == FAHRTENBUCH && ProgramInfo::programIsFahrtenbuch()) {
        g.setFahrtenbuchVersion(true);
        g.setUnternehmerVersion(true);
    }
    const QString& pattern = g.isFENKOVersion() && !row->siblingName.isEmpty() ? row->siblingName : row->name;
    // The year is filled in only where the name has a place for it: mode 0x10000 becomes
    // "Einkommensteuer-Prognose 2019", or "Steuervorschau 2019" under the sibling name.
    g.setProgModeName(row->nameYear ? pattern.arg(row->nameYear) : pattern);
    KLT::Project::setCurrentModi(mode);
    if (row->allowanceKind != NoAllowance)
        g.SetWelcherFreibetrag(row->allowanceKind);
    // setupBase has already set 2018, so only the rows for 2019 need a change. A row with any
    // other year would still run with 2018.
    if (row->taxYear == 2019)
        setTaxYear(2019);
    if (row->dlgFrameWithoutStatusbar)
        kxDialogFactory::setDlgFrameWithStatusbar(false);
    return true;
}

namespace {
constexpr int ClientManagementYear = 2019;
}

// Looks the year up without setting anything up. ZUZAHLUNG and MINIJOB answer the year
// setupClientManagement uses; 0 means the mode is unknown.
int taxYearOf(quint32 mode)
{
    for (const ModeRow& row : modeTable())
        if (row.mode == mode)
            return row.taxYear;
    return mode == ZUZAHLUNG || mode == MINIJOB ? ClientManagementYear : 0;
}

void setupClientManagement(quint32 mode)
{
    setupBase();
    GlobalInst& g = GlobalInst::instance();
    if (mode == ZUZAHLUNG)
        g.setProgModeName(QStringLiteral("Zuzahlungsbefreiung Krankenkasse"));
    else if (mode == MINIJOB)
        g.setProgModeName(QStringLiteral("Minijobs im Privathaushalt"));
    else
        KLT_LOG_ASSERT(QStringLiteral("nicht unterstützes Zusatzmodul"));
    KLT::Project::setCurrentModi(mode);
    // This must follow setupBase, which sets the year to 2018.
    setTaxYear(ClientManagementYear);
}

// Sets up the available modes, the program's names, the database slots and the mode that belongs
// to the running program. Without program parameters it stops after emptying the list of modes.
void setupDefault()
{
    KLT::Project::setAvailibleModi(0);
    if (!ProgramInfo::hasProgramParameters()) {
        KLT_LOG_ASSERT(QStringLiteral("paramptr"));
        return;
    }
    for (quint32 mode : availableModesInOrder(kx_isAnyTest()))
        KLT::Project::addAvailibleModi(mode);

    GlobalInst& g = GlobalInst::instance();
    // Name and main section are filled only where still empty, so values set earlier stay. The
    // section of the previous year is set only together with the current one.
    if (g.getProgrammname().isEmpty() || QuonIni::getDefaultMainSection().isEmpty()) {
        const QString name = ProgramInfo::programNameWithYear();
        if (g.getProgrammname().isEmpty())
            g.setProgrammname(name);
        if (QuonIni::getDefaultMainSection().isEmpty()) {
            QuonIni::setDefaultMainSection(name, false);
            QuonIni::setDefaultMainSection(ProgramInfo::programNameWithPrevYear(), true);
        }
    }

    // Every row of the table is set, the empty ones empty: a gap in the
    // table must not leave the slots after it unset.
    for (const DbRow& row : databaseTable())
        setSlot(row.slot, row.file, row.connection);

    switch (ProgramInfo::programIs()) {
    case 1:
        setSlot(0, QStringLiteral("main19.mdb"), QStringLiteral("Varkel"));
        setupMode(0x4000000);
        break;
    case 2:
        setupMode(0x1);
        break;
    case 3:
        setupMode(0x2);
        break;
    case 4:
        setupMode(0x4);
        break;
    case 6:
    case 18:
        setSlot(0, QStringLiteral("main19.mdb"), QStringLiteral("Varkel"));
        setupMode(0x200);
        break;
    case 17: {
        QuonIni::setApplicationName(ProgramInfo::siblingShortName());
        setupMode(0x1);
        const quint32 taxMode = ProgramInfo::programModeFromTaxMode();
        if (g.isFENKOVersion() && taxMode != 0x80000000u) {
            KLT::Project::setCurrentModi(taxMode);
            // setupProgramMode takes its mode from the restart value and clears that value at its
            // end. The value found here is therefore kept and put back afterwards.
            const quint32 remembered = g.getRestartModi();
            g.setRestartModi(taxMode);
            setupProgramMode();
            g.setRestartModi(remembered);
        }
        break;
    }
    default:
        // Other programs get the base values only; no mode is made current for them here.
        setupBase();
        break;
    }
}

// Sets up the mode asked for by the restart value: 0x10000, for example, leads through setupMode
// to tax year 2019. A value of 0, or one setupMode refuses, leads to setupDefault.
void setupProgramMode()
{
    ProgramInfo::setPreliminarilyModi(0x10000);
    ProgramInfo::setPreliminarilyModiNextYear(0x300);
    GlobalInst& g = GlobalInst::instance();
    const quint32 restart = g.getRestartModi();
    // These two modes must be caught before setupMode, which has no row for them and would send
    // them to the default.
    if (restart == 0x80000 || restart == 0x100000)
        setupClientManagement(restart);
    else if (restart == 0 || !setupMode(restart))
        setupDefault();
    // The restart value counts once; the next call starts from the default unless a new one is
    // set.
    g.setRestartModi(0);
    // The help files follow the mode set up (the plain default is mode 1).
    const PROGRAM_MODE current = KLT::Project::getCurrentModi();
    setupHelpFiles(quint32(current) ? current : EST);
}

} // namespace QuonModes
