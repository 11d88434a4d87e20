/*
 * Takes a folder of case files through a batch run: run asks for the folder and the consent,
 * collect loads the files one after another, and takeOver validates, stores and saves what each
 * case files. Failures do not stop the run; they are gathered as text in a Result, which report
 * turns into HTML. The work goes through process-wide state, namely the active case index, the
 * program mode, the active file properties and the printer options, so guards put most of it back.
 * Within one file the order is fixed: make the slot active, load, take over, switch back to the
 * open case, then free the slot.
 */
#include <mainapp/developer/devbatchcollect.h>

#include <mainapp/casefiles/filenameproposal.h>
#include <mainapp/developer/debugcommands.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/autosavestore.h>
#include <platform/casefile/casefile.h>
#include <platform/casefile/dateifabrik.h>
#include <platform/casefile/fallinfo.h>
#include <platform/core/datenbase.h>
#include <platform/core/documentcontainer.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/personenlist.h>
#include <platform/core/project.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/elster/elsterstapel.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/elstergui/druckdialog.h>
#include <platform/gui/formulartype.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainprogressbar.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>

#include <QFont>
#include <QFontMetrics>

#include <memory>
#include <optional>

// Appends to what html already holds, so several lists can be chained into one text, as report
// does. A null html counts as nothing to do and gives 0.
int appendHtmlList(const QStringList& items, const QString& heading, QString* html)
{
    if (items.isEmpty() || !html)
        return 0;
    *html += QStringLiteral("<p><b>%1</b></p><ol>").arg(heading);
    for (const QString& item : items)
        *html += QStringLiteral("<li>%1</li>").arg(item.toHtmlEscaped());
    *html += QStringLiteral("</ol><br>");
    return items.size();
}

namespace DevBatchCollect {

namespace {

const QString Printer = QStringLiteral("Printer");
const QString Title = QStringLiteral("Ergebnis der Stapeldatenübernahme");
// These two options hold which persons the user has selected. takeOver reads, overwrites and
// restores them under the same names and section, so all of these uses must stay in step.
const QString AuswahlStpfl = QStringLiteral("AuswahlStpfl");
const QString AuswahlGatte = QStringLiteral("AuswahlGatte");

// The program modes whose case files the run takes: 1, 8, 128 and 256.
constexpr quint32 RunModes = EST | GEF_ONLY | UST | GEWST;

// The content's flags: pages of the taxpayer, pages of the spouse. A case
// files per person only when its content has pages of someone (mask 0x35).
constexpr quint32 PagesOfTaxpayer = 0x1;
constexpr quint32 PagesOfSpouse = 0x4;
// 0x35 is 0x1 + 0x4 + 0x10 + 0x20; formContent sets only the first two of these bits.
constexpr quint32 PersonPagesMask = 0x35;

// The open case, its properties, the program mode and the auto-save mark,
// as before the run, however the run ends. Loading into the active slot
// makes the loaded file's properties the active ones; they must not stay.
class OpenCaseGuard
{
public:
    // Takes its snapshot on construction, so it has to be created before the first change of mode
    // or active slot.
    OpenCaseGuard()
        : m_active(ProjektIndex::activeIndex()), m_mode(KLT::Project::getCurrentModi()),
          m_properties(FallInfo::activeProperties()), m_recover(AutoSaveStore::isInRecoverAutoSave())
    {
    }
    // Runs on early exits and exceptions too. The active index goes back first, so the open case
    // is the active one again when its properties are set.
    ~OpenCaseGuard()
    {
        ProjektIndex::setActiveIndex(m_active);
        KLT::Project::setCurrentModi(m_mode);
        FallInfo::setActiveProperties(m_properties);
        AutoSaveStore::setInRecoverAutoSave(m_recover);
    }
    // Not copyable: each copy would restore the same state again at the end of its own life.
    OpenCaseGuard(const OpenCaseGuard&) = delete;
    OpenCaseGuard& operator=(const OpenCaseGuard&) = delete;
    // Lets collect return to the open case after each file, while the full restore waits for the
    // destructor.
    ProjektIndex active() const { return m_active; }

private:
    ProjektIndex m_active;
    quint32 m_mode;
    FilePropertiesDict m_properties;
    bool m_recover;
};

// The form content of the slot's case: one page per record of its top
// level, flagged by whose pages it has.
std::unique_ptr<FormularType> formContent(ProjektIndex slot)
{
    // The result is never null: without a case in the slot the caller gets a content with no pages
    // and no flags.
    auto content = std::make_unique<FormularType>();
    Steuer* steuer = GetSteuerPtr(slot);
    if (!steuer)
        return content;
    quint32 flags = 0;
    // Only the path decides whose page a record is. [F] is tested first, so a path holding both
    // marks counts for the spouse, and one holding neither adds a page but no flag. A case with
    // both kinds of page ends with 0x1 | 0x4 = 0x5.
    for (DatenBase* record : steuer->GetChildlist()) {
        const QString path = record->GetPath();
        Identifikator page;
        page.setName(path);
        content->pages().append(page);
        if (path.contains(QLatin1String("[F]")))
            flags |= PagesOfSpouse;
        else if (path.contains(QLatin1String("[M]")))
            flags |= PagesOfTaxpayer;
    }
    content->setFlag(flags, 0);
    return content;
}

QString entry(const QString& file, const QString& why)
{
    // The two-argument arg fills both places in one pass, so a "%2" inside a file name stays as it
    // is. The prefix is the same for load, validation and save failures.
    return QStringLiteral("Fehler1: %1 [%2]").arg(file, why);
}

QString failureText(DB_ERROR code)
{
    // Falls back to the bare number when the code has no text, so code 7 would read "Fehler 7" and
    // the brackets in the report are not left empty.
    const QString text = CaseFile::errorText(code);
    return text.isEmpty() ? QStringLiteral("Fehler %1").arg(code) : text;
}

QString validationText(const kltElsterTaxCore& core)
{
    QString text = QStringLiteral("Elster-Daten nicht valide.");
    // Only the first error is quoted, to keep the entry to one line. The check for an empty list
    // is needed because first() must not be called on one. With field "A" and text "fehlt" the
    // result ends in "A: fehlt"; without a field only the text follows.
    if (!core.getErrorList().isEmpty()) {
        const ElsterErrorZeile& first = core.getErrorList().first();
        text += QLatin1Char(' ') + (first.getFeld().isEmpty() ? first.getFehlertext()
                                                               : first.getFeld() + QStringLiteral(": ") + first.getFehlertext());
    }
    return text;
}

// The return of each person who files, put aside and the case saved. The
// case is loaded into slot, the active one.
void takeOver(const QString& file, ProjektIndex slot, Result& result)
{
    const PersonenList* persons = PN(slot);
    // Without a persons' list the case is treated as a joint return.
    const bool separate = persons && persons->getBeideErklaerungenAbgabe();
    const std::unique_ptr<FormularType> content = formContent(slot);
    // One pass for both persons together is the default; two passes, taxpayer then spouse, need
    // separate returns and person pages in the content.
    QList<BesitzerType> filing{BESITZER_BEIDE};
    if (separate && content->testFlag(PersonPagesMask))
        filing = {BESITZER_STPFL, BESITZER_EHEGATTE};

    // The persons' selection is the user's: changed for each person only
    // for this process, and back exactly as it was afterwards.
    std::optional<kxOptionsScopeGuard> selection;
    bool stpfl = false, gatte = false;
    if (separate) {
        // Built before the options are read or changed, and destroyed when the function returns,
        // so the selection also comes back after a failed pass. A joint return leaves it empty and
        // the options untouched.
        selection.emplace(QList<QPair<QString, QString>>{{AuswahlStpfl, Printer}, {AuswahlGatte, Printer}});
        // Read once before the loop, because each pass overwrites these same options. Read inside
        // the loop, the spouse's choice would already be the 0 written for the taxpayer.
        stpfl = kxOptionsGlobal::getBoolOption(AuswahlStpfl, Printer);
        gatte = kxOptionsGlobal::getBoolOption(AuswahlGatte, Printer);
    }
    kltElsterStapelData stapel;
    for (const BesitzerType p : filing) {
        if (separate) {
            // A person the user has not selected is passed over without an entry in the result.
            if ((p == BESITZER_STPFL && !stpfl) || (p == BESITZER_EHEGATTE && !gatte))
                continue;
            // Exactly the current person is selected during a pass: 1 and 0 for the taxpayer, 0
            // and 1 for the spouse.
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(p == BESITZER_STPFL ? 1 : 0), AuswahlStpfl, Printer);
            kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(p == BESITZER_EHEGATTE ? 1 : 0), AuswahlGatte, Printer);
        }
        ElsterAPI::SteuerbescheidRequest request;
        if (kxOptionsGlobal::getBoolOption(QStringLiteral("ElsterBescheidrueck"), Printer)) {
            // Only the spouse's own return uses the spouse's key; the taxpayer's and the joint
            // return share the other one.
            const QString key = p == BESITZER_EHEGATTE ? QStringLiteral("ElsterBescheidrueckEhepartner")
                                                       : QStringLiteral("ElsterBescheidrueckEmail");
            request = ElsterAPI::SteuerbescheidRequest(
                kxOptionsGlobal::getOptionData(key, QLatin1String(FallInfo::Section)).toQString(), 2);
        }
        // Built anew for each person, since cleanupOtherBesitzer works on the tree for one person
        // only. Without a tree the person is skipped with no entry in the result.
        const std::unique_ptr<kxFviewTreeNode> tree(kx_buildAndInitFviewTree(content.get()));
        if (!tree)
            continue;
        if (separate)
            tree->cleanupOtherBesitzer(p);
        const bool auth = kltElsterTaxData::isAuthenticationNecessary(p, slot);
        kltElsterJahressteuerData data(p, auth, separate, request, slot);
        // A new core for each person, so that validationText quotes this person's errors and not
        // those of the pass before.
        kltElsterTaxCore core;
        // Validation comes before the table and the save: an invalid return gets no row and does
        // not cause the file to be written.
        if (!core.validate(data, false)) {
            result.loadErrors << entry(file, validationText(core));
            continue;
        }
        kltElsterStapelTabelle* table = stapel.getTableDataPtr();
        // The count before appending is the index of the new row: with 3 rows there, the new one
        // has index 3.
        const int row = table->rowCount();
        table->appendZeilen(1);
        kltElsterStapelZeile zeile;
        if (stapel.storeProjekt(data, row, zeile, file) != 0) {
            result.loadErrors << entry(file, stapel.getLastErrorStr());
            continue;
        }
        FallInfo::StoreIntoDict(file, 1, nullptr, slot);
        // Saving comes last, so the file is written for this person only after the return went
        // into the table. With separate returns the case may be saved once per person.
        const DB_ERROR saved = KLT::global::kx_sichernDB(file, slot);
        if (saved == 0)
            result.done << file;
        else
            result.saveErrors << entry(file, failureText(saved));
    }
}

} // namespace

QStringList caseSuffixes()
{
    QStringList suffixes;
    // Walks the single bits up to the highest one in RunModes: with 1, 8, 128 and 256 the sum is
    // 393, so 256 is still tried and 512 ends the loop. The test for 0 ends it as well if the
    // shift ever runs out of the top bit.
    for (quint32 bit = 1; bit != 0 && bit <= RunModes; bit <<= 1) {
        if (!(RunModes & bit))
            continue;
        // mid(1) drops the leading point. Modes may share a suffix, so an empty or repeated one is
        // left out.
        const QString suffix = CaseFileNames::extensionWithPoint(bit).mid(1);
        if (!suffix.isEmpty() && !suffixes.contains(suffix))
            suffixes << suffix;
    }
    return suffixes;
}

Result collect(const QStringList& files, const QFont& font)
{
    Result result;
    const KltServices::WaitCursor wait;
    // The steps count from 0, so 5 files give a range of 0 to 4; qMax keeps the end at 0 for an
    // empty list.
    kxMainProgressBar::start(QStringLiteral("Stapeldatenübernahme der Dateien ..."), 0, qMax(0, files.size() - 1), true,
                             true);
    const QFontMetrics metrics(font);
    {
        // The inner block ends the guard's life before the progress bar closes, so the open case
        // is back by then.
        const OpenCaseGuard open;
        kxOptionsGlobal::updateOptionData(DatenTyp(4u), QStringLiteral("Abgabeart"), Printer);
        for (const QString& file : files) {
            kxMainProgressBar::setText(QStringLiteral("Übernehme: ") + metrics.elidedText(file, Qt::ElideMiddle, 550));
            const DateiFabrik::VarkelProjectInfo header(file, false);
            // The mode has to fit the file before it is loaded. A header that gives 0 leaves the
            // mode as it is, which may be that of the file before.
            if (header.getModiToLoadWith() != 0)
                KLT::Project::setCurrentModi(header.getModiToLoadWith());
            const ProjektIndex slot = kx_getNextFreeSteuerPtrIndex();
            if (!slot.isValid()) {
                // Only this file fails; the loop goes on with the next one.
                result.loadErrors << entry(file, QStringLiteral("Es ist kein freier Platz für einen weiteren Fall da."));
            } else {
                // takeOver expects the loaded case to be the active one, so the switch comes
                // before the load.
                ProjektIndex::setActiveIndex(slot);
                const DB_ERROR loaded = KLT::global::kx_ladenDB(file, slot, CaseFile::AlsFall, nullptr, 0x52);
                // Only a whole load is saved again: a file read with parts
                // left out would lose them.
                if (loaded != 0)
                    result.loadErrors << entry(file, failureText(loaded));
                else
                    takeOver(file, slot, result);
                // The open case becomes active again before the slot is freed; otherwise the
                // active index would point to a deleted case. This also runs after a failed load,
                // so no slot stays taken.
                ProjektIndex::setActiveIndex(open.active());
                DocumentContainer::cleanup(slot);
                DeleteSteuerPtr(true, slot);
            }
            // Counts failed files too, so that the bar reaches its end.
            kxMainProgressBar::step(1);
        }
    }
    kxMainProgressBar::close();
    return result;
}

QString report(const Result& result)
{
    QString html;
    appendHtmlList(result.loadErrors, QStringLiteral("Bei folgenden Dateien sind Fehler beim Einladen aufgetreten"), &html);
    appendHtmlList(result.saveErrors, QStringLiteral("Bei folgenden Dateien sind Fehler beim Speichern aufgetreten"), &html);
    appendHtmlList(result.done, QStringLiteral("Folgende Dateien wurden erfolgreich übernommen"), &html);
    return html;
}

void run(kxQvkMainWindow& window)
{
    QString start;
    const QuonIni ini;
    // Last year's folder is only a suggestion for the dialog; start stays empty without it.
    if (ini.existsLastYear() && kxOptionsGlobal::getOption(QStringLiteral("SaveDir"), QStringLiteral("Vorjahr")))
        start = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir"), QStringLiteral("Vorjahr")).toQString();
    const QString folder = KltServices::Interaction::getExistingDirectory(
        &window,
        QStringLiteral("Bitte wählen Sie das Startverzeichnis der rekursiven Suche der Dateien für ihre Datenübernahme aus."),
        start);
    QStringList files;
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    if (kxQvkMainWindow::findFilesRecursive(folder, caseSuffixes(), &files) == 0) {
        KltServices::Message::message(parent, Title,
                                      QStringLiteral("In dem angegeben Verzeichnis [%1] sowie den Unterverzeichnissen "
                                                     "konnte keine übernahmefähige Datei gefunden werden.\n")
                                          .arg(folder));
    } else {
        // Every file found is rewritten: the developer agrees first.
        const kxError ask(&window,
                          QStringLiteral("In dem Verzeichnis [%1] sowie den Unterverzeichnissen wurden %2 Dateien "
                                         "gefunden. Jede Datei wird geladen, ihre ELSTER-Daten werden in die "
                                         "Stapeltabelle übernommen und die Datei wird danach gespeichert.\n"
                                         "Dieser Vorgang kann je nach Anzahl der Fälle und abhängig von der "
                                         "Computerleistung einige Minuten dauern.\n"
                                         "Möchten Sie Stapeldatenübernahme trotzdem jetzt starten?")
                              .arg(folder)
                              .arg(files.size()),
                          false, QStringLiteral("Frage"), 0x2000 | kxMessageFlags::YesNo);
        // Declining ends the command before any file is loaded or any option is changed.
        if (!ask.isYes())
            return;
    }
    const Result result = collect(files, window.font());
    const QString html = report(result);
    // A run can end with nothing listed, for example when no person is selected in any case; then
    // no message appears.
    if (result.count() > 0)
        KltServices::Message::message(parent, Title, html);
}

void registerCommand()
{
    // The number the table passes is not needed, as this action serves one command. Registering
    // again replaces the earlier action.
    DebugCommands::add(135, [](kxQvkMainWindow& w, int) { run(w); });
}

} // namespace DevBatchCollect
