// The ELSTER print export and the assessment files, the spouse split and
// merge, the sample case of the income-surplus mode, opening a chosen case
// and the IBAN calculator: main-window slots invoked by name from the menus.
#include <mainapp/casefiles/casesave.h>
#include <mainapp/casefiles/filenameproposal.h>
#include <mainapp/commands/commandids.h>
#include <mainapp/filing/assessmentfiles.h>
#include <mainapp/imports/ibandialog.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/casetakeover.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personcopy.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/elster/elsterbds.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <platform/system/testflags.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>

namespace {

// Option group of the print and filing choices. The filing code reads and writes the same group
// under this spelling, so the two must stay equal for a choice made there to reach the export
// here.
const QString kPrinter = QStringLiteral("Printer");
// Serves both as a bit mask on the mode in musterfallFileName and as the argument that yields the
// file extension of the sample.
constexpr quint32 IncomeSurplusMode = EUE;
constexpr quint32 SiblingIncomeSurplusName = 0x100; // the sibling product names its sample after trade tax
// The modes a chosen case may need while its header is checked.
constexpr quint32 LoadableModes = EST | FREIBETRAG | GEF_ONLY | UST | GEWST | EUE | STEUERPLANUNG | STEUER_2048
                                   | ERKLAERUNG_4096 | GEHALT | PROGNOSE | USTVA | ZUZAHLUNG | MINIJOB | FAHRTENBUCH;
// The modes of the sibling product: the list above without STEUERPLANUNG, ERKLAERUNG_4096,
// ZUZAHLUNG and MINIJOB. loadFall picks one of the two lists by isFENKOVersion().
constexpr quint32 LoadableModesSibling =
    EST | FREIBETRAG | GEF_ONLY | UST | GEWST | EUE | STEUER_2048 | GEHALT | PROGNOSE | USTVA | FAHRTENBUCH;

// Looked up again for each message, so no pointer to a main widget is kept that could outlive it.
QWidget* messageParent()
{
    return kxCommonApplication::commonMainWidget();
}

void hinweis(const QString& text)
{
    kltMessageHinweis(messageParent(), text, false, QStringLiteral("Hinweis"));
}

void fehler(const QString& text)
{
    kltMessageError(messageParent(), text, false, QStringLiteral("Fehler"));
}

// Reads a whole file for an import; a missing or unreadable file is told.
bool readImportFile(const QString& path, QByteArray& bytes)
{
    // Tested apart from the open below so that the user learns whether the file is missing or
    // merely cannot be read.
    if (!QFileInfo::exists(path)) {
        fehler(QStringLiteral("Datei ist nicht vorhanden. [Datei:%1]").arg(path));
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        fehler(QStringLiteral("Datei konnte leider nicht lesend geladen werden. [Datei:%1]").arg(path));
        return false;
    }
    // An empty file gives empty bytes and still counts as read. Judging the content is left to the
    // parser each caller runs next. On a false return the caller's bytes are untouched.
    bytes = f.readAll();
    return true;
}

// The second case slot of a split or merge; its case is freed when the
// scope ends, however it ends.
class WorkSlot
{
public:
    // Having no free slot shows up as an invalid index, not as an error here, so a user of the
    // class tests isValid() before copying or reading a case into index().
    WorkSlot() : m_slot(kx_getNextFreeSteuerPtrIndex()) {}
    ~WorkSlot()
    {
        // With no slot taken there is nothing to free, and the invalid index is not handed on.
        if (m_slot.isValid())
            DeleteSteuerPtr(true, m_slot);
    }
    // A copy would free the same slot a second time when it goes out of scope.
    WorkSlot(const WorkSlot&) = delete;
    WorkSlot& operator=(const WorkSlot&) = delete;
    ProjektIndex index() const { return m_slot; }
    bool isValid() const { return m_slot.isValid(); }

private:
    ProjektIndex m_slot;
};

} // namespace

// ---- ELSTER print and assessment files

void kxQvkMainWindow::exportElsterPDF(BesitzerType& owner)
{
    // The open page is saved before the data set is built, so that its latest entries are in the
    // print. If the page refuses to be saved, the export ends; with no page open it simply goes
    // on.
    if (kxFensterStack* stack = GetFensterStack(1))
        if (stack->GetTop() && !stack->saveTop(true, false, true, false))
            return;
    PersonenList* persons = PN(ProjektIndex::activeIndex(), 0);
    // Without a list of persons the case counts as one with a single return.
    const bool beide = persons && persons->getBeideErklaerungenAbgabe();
    // With two returns the print holds the owner's fields only; the data
    // set of the owner is built that way.
    const bool auth = kltElsterTaxData::isAuthenticationNecessary(owner, ProjektIndex::activeIndex())
                      || kxOptionsGlobal::getOptionData(QStringLiteral("Abgabeart"), kPrinter).toUInt() == 4u;
    const bool bescheidRueck = kxOptionsGlobal::getBoolOption(QStringLiteral("ElsterBescheidrueck"), kPrinter);
    // Built from the same four values as in showElsterPreview. auth is true when the ELSTER core
    // demands it for this owner or when the stored Abgabeart is 4.
    kltElsterJahressteuerData data(owner, auth, beide, ElsterAPI::SteuerbescheidRequest(bescheidRueck));
    kltElsterTaxGui gui(kxCommonApplication::appMainWidget(false));
    gui.exportElsterPDF(data);
}

// The taxpayer stands alone only when two returns are filed. With one return, or with no list of
// persons, the owner is BESITZER_BEIDE and the print covers the couple.
void kxQvkMainWindow::exportElsterPDFStpfl()
{
    PersonenList* persons = PN(ProjektIndex::activeIndex(), 0);
    BesitzerType owner = persons && persons->getBeideErklaerungenAbgabe() ? BESITZER_STPFL : BESITZER_BEIDE;
    exportElsterPDF(owner);
}

void kxQvkMainWindow::exportElsterPDFGatte()
{
    // A named variable is needed because exportElsterPDF takes its owner by non-const reference.
    BesitzerType owner = BESITZER_EHEGATTE;
    exportElsterPDF(owner);
}

void kxQvkMainWindow::exportElsterDataToJSON()
{
}

void kxQvkMainWindow::exportSteuerbescheidJSONFromFile()
{
    // The target is chosen first and the assessment looked up afterwards. Nothing is written
    // before writeJson, so a case without an assessment leaves an existing file of that name
    // alone.
    const QString path = KltServices::Interaction::getSaveFileName(
        messageParent(), QStringLiteral("Steuerbescheid-JSON exportieren ..."), QString(), QStringLiteral("*.json"));
    if (path.isEmpty())
        return;
    // Passes false where the list is merely read; the two imports, which append to the list, pass
    // true.
    const ElsterBDSListe_ liste = AssessmentFiles::taxpayerList(ProjektIndex::activeIndex(), false);
    const ElsterBDS bescheid = liste.GetAktuellerBescheid();
    // Covers three ways of having nothing to export: no list, a negative number for the current
    // assessment, and an entry without content.
    if (!liste.isValid() || liste.GetAktuellerBescheidNr() < 0 || bescheid.isEmpty()) {
        hinweis(QStringLiteral("Kein Steuerbescheid verfügbar."));
        return;
    }
    // Tells the two failures apart. It starts as false, so a failure before the file was opened
    // gives the message about opening and a later one the message about creating the file.
    bool opened = false;
    if (AssessmentFiles::writeJson(path, bescheid.getSteuerbescheid(), &opened))
        hinweis(QStringLiteral("Steuerbescheid-JSON wurde erfolgreich exportiert."));
    else if (!opened)
        fehler(QStringLiteral("Datei konnte leider nicht zum Schreiben geöffnet werden. [Datei:%1]").arg(path));
    else
        fehler(QStringLiteral("Datei wurde leider nicht erzeugt. [Datei:%1]").arg(path));
}

// A data set with errors is still imported: the error is shown, then stored together with the
// entry, and the closing message says which of the two outcomes it was. Only a file that cannot be
// read or a missing list ends the import without an entry.
void kxQvkMainWindow::importSteuerbescheidFromFile()
{
    const QString path = KltServices::Interaction::getOpenFileName(
        messageParent(), QStringLiteral("ElsterBescheidDatensatz importieren ..."), QString(), QStringLiteral("*.00n;*.*"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (!readImportFile(path, bytes))
        return;
    AssessmentFiles::DatensatzResult read = AssessmentFiles::readDatensatz(bytes);
    if (!read.error.isEmpty()) {
        fehler(ElsterAPI::ErrorHelper::getInfo(read.error).getText());
        // Keeps the text that was read with the faulty entry, so that it is not lost when the
        // record could not be interpreted.
        read.data.setNativeDataString(read.text);
    }
    ElsterBDSListe_ liste = AssessmentFiles::taxpayerList(ProjektIndex::activeIndex(), true);
    // Without a list there is nowhere to store the assessment. The log gets the internal cause,
    // the user the plain failure.
    if (!liste.isValid()) {
        klt_logAssert("mainapp/quonio", __LINE__, QStringLiteral("bdsliste ElsterBDSListe_ sollte vorhanden sein"));
        fehler(QStringLiteral("Der Import des ELSTER-Bescheiddatensatzes war fehlerhaft."));
        return;
    }
    // The error goes into the assessment and into the entry around it. Info and metadata stay at
    // their defaults because the file is the only source here.
    liste.append(ElsterBDS(ElsterAPI::Steuerbescheid(read.data, read.error), ElsterAPI::SteuerbescheidInfo(),
                           ElsterAPI::MetaData(), read.error));
    hinweis(read.error.isEmpty() ? QStringLiteral("ELSTER-Bescheiddatensatz wurde importiert.")
                                 : QStringLiteral("ELSTER-Bescheiddatensatz wurde mit Fehlern importiert."));
}

// Stricter than the import of a data set: text that is not well-formed JSON ends it before the
// list is fetched. An error inside well-formed content is carried along through getError().
void kxQvkMainWindow::importSteuerbescheidJSONFromFile()
{
    const QString path = KltServices::Interaction::getOpenFileName(
        messageParent(), QStringLiteral("Steuerbescheid-JSON importieren ..."), QString(), QStringLiteral("*.json;*.*"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    if (!readImportFile(path, bytes))
        return;
    const AssessmentFiles::JsonResult read = AssessmentFiles::readJson(bytes);
    // This is the syntax result of the Qt JSON parser and says nothing about the content of the
    // assessment.
    if (read.error.error != QJsonParseError::NoError) {
        fehler(read.error.errorString());
        return;
    }
    ElsterBDSListe_ liste = AssessmentFiles::taxpayerList(ProjektIndex::activeIndex(), true);
    if (!liste.isValid()) {
        klt_logAssert("mainapp/quonio", __LINE__, QStringLiteral("bdsliste ElsterBDSListe_ sollte vorhanden sein"));
        fehler(QStringLiteral("Der Import des Steuerbescheid-JSON hat Fehler verursacht."));
        return;
    }
    liste.append(ElsterBDS(read.bescheid, ElsterAPI::SteuerbescheidInfo(), ElsterAPI::MetaData(), read.bescheid.getError()));
    hinweis(QStringLiteral("Steuerbescheid-JSON wurde erfolgreich importiert."));
}

// ---- spouse split and merge

void kxQvkMainWindow::exportStpfl()
{
    WorkSlot work;
    // The split works on a copy in the second slot, so the deletions below do not touch the open
    // case.
    if (!work.isValid() || !KopiereSteuerPtr(ProjektIndex::defaultIndex(), work.index(), true))
        return;
    Steuer* copy = GetSteuerPtr(work.index());
    DatendesEheGattenloeschen(copy, BESITZER_EHEGATTE, false);
    kx_setEinzelveranlagung(copy);
    // Has to be the last step and inside this scope: when work goes out of scope the copy is
    // freed, and what was not saved by then is gone.
    saveCaseFirstTime(nullptr, work.index(), 0, QString());
}

// Turns the spouse into the taxpayer of a case of their own. With taxpayer A and spouse B the copy
// passes through these states: A and B, nobody and B, B and B, then B alone. The order matters,
// since deleting the spouse before copying would lose B.
void kxQvkMainWindow::exportEhegatte()
{
    WorkSlot work;
    if (!work.isValid() || !KopiereSteuerPtr(ProjektIndex::defaultIndex(), work.index(), true))
        return;
    Steuer* copy = GetSteuerPtr(work.index());
    DatendesEheGattenloeschen(copy, BESITZER_STPFL, false);
    DatendesEheGattenkopieren(copy, copy, BESITZER_EHEGATTE, BESITZER_STPFL, zDate());
    // The former spouse is the copy's only person.
    DatendesEheGattenloeschen(copy, BESITZER_EHEGATTE, false);
    kx_setEinzelveranlagung(copy);
    saveCaseFirstTime(nullptr, work.index(), 0, QString());
}

void kxQvkMainWindow::importEhegatte()
{
    // The slot is taken before the file dialog, so the user is not asked for a file that could not
    // be loaded anyway.
    WorkSlot work;
    if (!work.isValid())
        return;
    const QString path = KltServices::Interaction::getOpenFileName(
        this, QStringLiteral("Ehegatten importieren ..."), QString(),
        QStringLiteral("Steuerfälle (*%1);;Alle Dateien (*)").arg(CaseFileNames::currentExtensionWithPoint()));
    if (path.isEmpty())
        return;
    // Reads into the second slot; the open case is changed only by the copy further down.
    const DB_ERROR r = readCaseFile(path, work.index());
    showIoError(r);
    // Only a case that was read is taken; otherwise the open case stays as it is.
    Steuer* source = GetSteuerPtr(work.index());
    if (!CaseFile::isSuccess(r) || !source)
        return;
    // The taxpayer of the chosen file becomes the spouse of the open case. A spouse in that file
    // is not copied.
    DatendesEheGattenkopieren(source, GetSteuerPtr(ProjektIndex::activeIndex()), BESITZER_STPFL, BESITZER_EHEGATTE,
                              zDate());
    refreshAfterCaseChange(true);
}

// This slot and the next start the same wizard with the same arguments; they differ only in the
// name they are called by.
void kxQvkMainWindow::TrennenZusammenfuehrenHeirat()
{
    startTeilDueWizard(nullptr, true, false);
}

void kxQvkMainWindow::TrennenZusammenfuehrenHeirat_Akt()
{
    startTeilDueWizard(nullptr, true, false);
}

// ---- sample case and a chosen case

QString kxQvkMainWindow::musterfallFileName(PROGRAM_MODE mode, const bool& inSaveDir)
{
    // An empty name means that the mode has no sample case; musterfallExists and loadMusterfall
    // test for it.
    if (!(quint32(mode) & IncomeSurplusMode))
        return QString();
    const QString name = QStringLiteral("muster") + CaseFileNames::extensionWithPoint(
                             GlobalInst::instance().isFENKOVersion() ? SiblingIncomeSurplusName : IncomeSurplusMode);
    QString folder;
    if (inSaveDir) {
        // The working copy belongs in the user's save folder, or in the writable home folder when
        // none is set.
        folder = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir")).toQString();
        if (folder.isEmpty())
            folder = KLT_ApplicationDirectories::getWriteableHomeDir();
    } else {
        folder = KLT_ApplicationDirectories::getInstalledResourceDir();
    }
    return KLT::global::kx_toNativeSeparators(QDir(folder).filePath(name));
}

// Asks for a regular file, so a folder that happens to have this name does not count as a sample
// case.
bool kxQvkMainWindow::musterfallExists(PROGRAM_MODE mode, const bool& inSaveDir)
{
    const QString path = musterfallFileName(mode, inSaveDir);
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Opens the working copy in the save folder and not the installed sample. The installed file is
// copied there when no working copy exists; a copy that exists is left as it is, and
// resetMusterfall is the way to replace it.
void kxQvkMainWindow::loadMusterfall()
{
    const PROGRAM_MODE mode = PROGRAM_MODE(KLT::Project::getCurrentModi());
    QString path = musterfallFileName(mode, true);
    if (!path.isEmpty() && !QFileInfo::exists(path) && musterfallExists(mode, false)) {
        // The save folder may not exist yet, and copying into a missing folder would fail.
        QDir().mkpath(QFileInfo(path).absolutePath());
        // A half copy would be taken for the sample case next time.
        if (KltSafeFile::copy(musterfallFileName(mode, false), path))
            QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteUser | QFileDevice::WriteOwner);
        path = musterfallFileName(mode, true);
    }
    // Checked once more because the copy may have failed or there may be no installed sample. In
    // that case nothing is opened.
    if (!path.isEmpty() && QFileInfo::exists(path))
        KLT::global::PostQtWmCommand(*this, cmd::OpenCasePath, path);
}

void kxQvkMainWindow::resetMusterfall()
{
    const PROGRAM_MODE mode = PROGRAM_MODE(KLT::Project::getCurrentModi());
    // Stays false both when no installed sample exists and when copying fails, so the two cases
    // share one error message.
    bool copied = false;
    if (musterfallExists(mode, false)) {
        const QString copy = musterfallFileName(mode, true);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        // The working copy is replaced only by a complete new copy; it stays read-only.
        copied = KltSafeFile::copy(musterfallFileName(mode, false), copy);
        if (copied)
            QFile::setPermissions(copy, QFile::permissions(copy) & ~(QFileDevice::WriteUser | QFileDevice::WriteOwner
                                                                    | QFileDevice::WriteGroup | QFileDevice::WriteOther));
    }
    if (copied)
        kltMessageHinweis(nullptr, QStringLiteral("Der Musterfall wurde wiederhergestellt."), false, QStringLiteral("Hinweis"));
    else
        kltMessageError(nullptr, QStringLiteral("Der Musterfall konnte nicht wiederhergestellt werden."), false,
                        QStringLiteral("Fehler"));
}

// Decides which read results let loadFall go on. The result -16 passes only with test flag 0x4
// set: flags 0x6 accept it, since 0x6 & 0x4 is 4, while flags 0x3 reject it.
bool kxQvkMainWindow::loadFallAccepts(DB_ERROR error, quint32 testFlags)
{
    return error == 0 || error == CaseFile::LoadedWithRemark || (error == -16 && (testFlags & 0x4));
}

// Checks the file and records it as the chosen case, then hands over to the mode selection. A true
// result means that the file was accepted and passed on.
bool kxQvkMainWindow::loadFall(QString path)
{
    if (path.isEmpty() || !QFileInfo::exists(path))
        return false;
    // Made absolute because the path is stored below and may be read when the working folder is a
    // different one.
    path = KLT::global::kx_toNativeSeparators(QFileInfo(path).absoluteFilePath());

    // The file is checked in its own mode, whatever modes this run offers.
    DateiFabrik::VarkelProjectInfo header(path, false);
    const quint32 mode = header.getModiToLoadWith();
    // Both mode settings are global to the program. They are saved here and put back right after
    // the check, so no return may be added between the switch and the restoring.
    const quint32 available = KLT::Project::getAvailibleModi();
    const quint32 current = KLT::Project::getCurrentModi();
    KLT::Project::setAvailibleModi(GlobalInst::instance().isFENKOVersion() ? LoadableModesSibling : LoadableModes);
    KLT::Project::setCurrentModi(PROGRAM_MODE(mode));
    header.reset(false);
    // Fetched while the file's own modes are still set; the message about it can wait until the
    // program's modes are back.
    const DB_ERROR error = header.getErrorValue(CaseFile::AlsFall);
    KLT::Project::setAvailibleModi(available);
    KLT::Project::setCurrentModi(PROGRAM_MODE(current));
    if (!loadFallAccepts(error, KLT::global::kx_getTestFlags())) {
        showIoError(error);
        return false;
    }
    kxOptionsGlobal::updateOptionData(DatenTyp(path), QStringLiteral("DatenuebernahmeDateiAusProgrammAuswahl"),
                                      QStringLiteral("Private"));
    // The path is stored before the mode selection runs, so that it is in place when the mode
    // starts.
    QuonIni().writeString(QStringLiteral("LastProject"), path);
    slotHandleModiSelection(PROGRAM_MODE(mode), cmd::ModeSelection, QStringLiteral("NOTAVAILABLE"));
    return true;
}

// Returns 1 on both ways out, so the result does not tell whether a case was opened.
int kxQvkMainWindow::openCaseFromCommand(const QString& path)
{
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        fehler(QStringLiteral("Die Datei %1 ist nicht vorhanden.").arg(path));
        return 1;
    }
    openCase(path);
    return 1;
}

// ---- IBAN calculator

void kxQvkMainWindow::openIbanRechner()
{
    QWidget* main = kxCommonApplication::appMainWidget(false);
    // A child of the main widget while it runs; gone once it is closed, so
    // opening it again does not pile up dialogs.
    std::unique_ptr<kxIbanDialog> dialog(new kxIbanDialog(main, false));
    // Declared after the dialog and therefore destroyed before it: the main window is bright again
    // by the time the dialog is deleted.
    KltServices::DarkenWidgetRAII darken(main);
    KltServices::Interaction::execDialog(dialog.get());
}
