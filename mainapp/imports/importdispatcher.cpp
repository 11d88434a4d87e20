// The import dispatcher of the main window, the bank-booking import by
// source and mode, its result steps, and the import tree with its dialog
// "Zuordnung der Buchungen" and XML files.
#include <mainapp/casefiles/casesave.h>
#include <mainapp/caseopen/logbooktakeover.h>
#include <mainapp/cashbook/cashbookactions.h>
#include <mainapp/imports/csvwizzarddlg.h>
#include <mainapp/imports/elsterxmlimport.h>
#include <mainapp/imports/formimport.h>
#include <mainapp/imports/importdecisions.h>
#include <mainapp/imports/kximporttreedialog.h>
#include <mainapp/imports/statementwizzard.h>
#include <mainapp/views/myrosterassi.h>
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/casefile/casefile.h>
#include <platform/cloud/cloudaccessmanager.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/project.h>
#include <platform/core/quonini.h>
#include <platform/expressions/parserexpression.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/categorydialog.h>
#include <platform/gui/cloudlogindialog.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxfensterstack.h>
#include <platform/gui/kxwmcommand.h>
#include <platform/imports/eurlines.h>
#include <platform/imports/sks0001.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <services/finance/core/caseyear.h>
#include <services/finance/core/zorvaneautokategorization.h>
#include <services/finance/core/zorvaneplugin.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace Interaction = KltServices::Interaction;

namespace {

const QString HinweisTitle = QStringLiteral("Hinweis");

// The dispatcher asks this first and refuses every import while form entry is on.
bool formEntryActive()
{
    return kxOptionsGlobal::getBoolOption(QStringLiteral("Formularerfassung"), QString());
}

// The taxpayer's birth date is there and valid.
bool personalDataPresent()
{
    // Each step may come up empty: no open case, no record, no variable. All of these count as
    // "not there", just like a birth date that does not form a valid date.
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    const DatenBase* person = steuer ? steuer->findDB(QStringLiteral("Aa_[M]\\Aa0001_")) : nullptr;
    const Variable* birth = person ? person->getVar(QStringLiteral("aa1_Geburtsdatum")) : nullptr;
    return birth && birth->value().toZDate().isValid();
}

// Texts with $TR(...) parts pass through here before they are shown. Texts without such parts are
// handed to the message functions directly.
QString expanded(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

// Mode and flag of the income-surplus import: the first active of 0x20000,
// 0x80, 0x100, 0x10000, 8 (flag 1) or 0x200 (flag 0); else mode 1, flag 1.
QPair<int, int> eurImportMode()
{
    // The order of the list decides when several modes are active: the first match returns. The
    // test for EUE comes after the loop, so a mode listed here goes before it and brings flag 1
    // instead of 0.
    for (int mode : {0x20000, 0x80, 0x100, 0x10000, 8})
        if (KLT::Project::isModiActive(quint32(mode)))
            return {mode, 1};
    if (KLT::Project::isModiActive(EUE))
        return {0x200, 0};
    return {1, 1};
}

} // namespace

// Result step 3: the bookings are categorised and stored in the case's
// booking table; the user is told how many were read, new, there already,
// categorised and left open, and what failed.
int storeImportedBoxItemsByAccount(QWidget* parent, BoxItemsByAccount& byAccount);
// Takes the reading by reference because it moves the bookings out of it; after a store the
// caller's object is empty, and a caller that still needs the bookings has to copy them before.
int storeImportedBankFile(QWidget* parent, KLT::BankCsvResult& read);

// The income-surplus import: the lines of another case's cash book (the
// exchange file of its CSV export) become bookings of the active case's cash
// book. All or nothing; a booking the cash book holds already is not added
// again. Answers the number added. mode and flag are kept for the callers'
// form. path: a file to read without asking, or the dialog the import was
// started from (the income-surplus page), which shows the new state after.
int kx_eurimport(int, int, const QString& path)
{
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    const QString title = QStringLiteral("Import einer Einnahmen-Überschuss-Rechnung");
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
    // Checked before the file dialog, so that the user is not asked for a file that no book could
    // take.
    if (!book || !book->GetDBConnectKonto_Ptr()) {
        kltMessageError(parent, QStringLiteral("Es ist kein Kassenbuch geöffnet. Es wurde nichts übernommen."), false, title);
        return 0;
    }
    // The one parameter has two uses, told apart by whether a file of that name exists. If so,
    // dlgPath stays empty and no dialog is opened afterwards; if not, the path is kept as a dialog
    // path and the user is asked for the file.
    const bool givenFile = !path.isEmpty() && QFileInfo(path).isFile();
    const QString dlgPath = givenFile ? QString() : path;
    QString file = givenFile ? path : QString();
    if (file.isEmpty()) {
        QuonIni ini;
        file = Interaction::getOpenFileName(parent, QStringLiteral("Buchungen einer Einnahmen-Überschuss-Rechnung auswählen"),
                                            ini.getString(QStringLiteral("LastEurLinesFile")),
                                            QStringLiteral("Buchungen (*.csv);;Alle Dateien (*)"));
        if (file.isEmpty())
            return 0;
        // Written only after a choice, so a cancelled dialog keeps the earlier file.
        // exportBuchungenToCSV() reads the same entry for its proposal, so an export starts out
        // from the file imported last.
        ini.writeString(QStringLiteral("LastEurLinesFile"), file);
    }
    KLT::EurLinesResult read;
    {
        KltServices::WaitCursor wait;
        read = KLT::EurLines::readFile(file);
        // One booking in a closed period refuses the whole file, before anything is stored.
        // Setting read.error is meant to turn read.ok() false: that ends the loop at the first
        // such booking and leads into the error branch below. The lines list runs parallel to the
        // bookings and gives the line number for the text.
        for (int i = 0; read.ok() && i < read.bookings.size(); ++i)
            if (book->isFestgeschrieben(read.bookings.at(i).datum))
                read.error = QStringLiteral("Zeile %1: Der %2 liegt im festgeschriebenen Zeitraum.")
                                 .arg(read.lines.at(i))
                                 .arg(read.bookings.at(i).datum.toString(QStringLiteral("dd.MM.yyyy")));
    }
    // One branch for both kinds of refusal, a file that could not be read and a booking in a
    // closed period. It stands outside the block above, so the wait cursor has ended before the
    // message opens.
    if (!read.ok()) {
        kltMessageError(parent,
                        QStringLiteral("Die Datei \"%1\" konnte nicht eingelesen werden.\n%2\nEs wurde nichts übernommen.")
                            .arg(KltServices::literalText(QFileInfo(file).fileName()), KltServices::literalText(read.error)),
                        false, title);
        return 0;
    }
    // All or nothing, each day in the book's year and open; a booking the
    // book holds already is not added again.
    const int added = book->addBuchungen(read.bookings, read.lines);
    // A negative answer is the failure, with the reason in the book's last error. Zero is a
    // success in which the book held each booking already, and it goes on to the message at the
    // end.
    if (added < 0) {
        kltMessageError(parent,
                        QStringLiteral("Die Datei \"%1\" konnte nicht übernommen werden.\n%2.")
                            .arg(KltServices::literalText(QFileInfo(file).fileName()), KltServices::literalText(book->lastError())),
                        false, title);
        return 0;
    }
    kx_logInfo(QStringLiteral("EÜR-Import: %1 gelesen, %2 neu").arg(read.bookings.size()).arg(added));
    // The status is noted only for a real change; a file that brought nothing new leaves it as it
    // was.
    if (added > 0)
        book->updateStatus(QStringLiteral("Import %1").arg(QFileInfo(file).fileName()));
    // Queued, so the dialog is not opened within this statement but when the event loop next
    // delivers the call. The path is empty when a file was given or the import began without a
    // dialog, and then nothing is opened.
    if (!dlgPath.isEmpty())
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, dlgPath));
    kltMessageHinweis(parent,
                      added == 0 ? QStringLiteral("Alle %1 Buchungen der Datei sind bereits im Kassenbuch. Es wurde "
                                                  "nichts übernommen.").arg(read.bookings.size())
                                 : QStringLiteral("%1 Buchungen wurden in das Kassenbuch übernommen.").arg(added),
                      false, title);
    return added;
}

// Closes the open windows first, then runs the import with an empty path, which makes it ask for
// the file. The status and the navigation tree are renewed whatever the import answered, so a
// cancelled file dialog also ends with both steps.
void kxQvkMainWindow::importEurTeil()
{
    if (kxFensterStack* stack = GetFensterStack(1))
        stack->KillAll(nullptr);
    kx_eurimport(0x200, 0, QString());
    if (KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false))
        book->updateStatus(QString());
    updateNaviTree();
}

// Answers 0 when the run went through, 1 when no path was given, and otherwise an error code of
// CaseFile. The checks are ordered so that the active case is touched only after the other file
// was read and found to be of the right kind.
DB_ERROR importEST2Investitionsplanung(const QString& path)
{
    // No file chosen: nothing to do and nothing to tell.
    if (path.isEmpty())
        return 1;
    if (!QFileInfo(path).isFile())
        return CaseFile::ErrNotAFile;
    Steuer* active = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!active)
        return CaseFile::ErrNoCase;
    // An error code of the reader is passed on as it is. A reading without an error that holds no
    // case either is answered as a damaged file, so that the code below can rely on the case being
    // there.
    const CaseFile::LoadResult read = CaseFile::readCase(path);
    if (read.error < 0 || !read.steuer)
        return read.error < 0 ? read.error : DB_ERROR(CaseFile::ErrDamaged);
    // Only borrowed: read still owns the case, so source may be used no longer than read lives.
    auto* source = static_cast<Steuer*>(read.steuer.get());
    // Only an income-tax return has what the planning takes.
    if (!(source->getModi() & EST_MODUL))
        return CaseFile::ErrWrongKind;
    int taken = 0;
    for (const QString& record : {QStringLiteral("Aa_[M]\\Aa0001_"), QStringLiteral("Aa_[M]\\Aa0006_")}) {
        // A record that is missing or empty in the source is passed over, so it cannot wipe what
        // the active case already has there.
        DatenBase* from = source->GetDB(record, false, true, false, false);
        if (!from || from->isAllEmpty())
            continue;
        DatenBase* to = active->GetDB(record, true, true, true, false);
        if (!to)
            continue;
        // Copies the record as a whole over the one in the active case; nothing is merged field by
        // field.
        to->KopiereDatenBase(*from);
        ++taken;
    }
    // The number of records taken goes into the log only. The answer stays 0 even if both records
    // were passed over.
    kx_logInfo(QStringLiteral("Einkommensteuer in die Investitionsplanung: %1 Datensätze aus %2").arg(taken).arg(path));
    return 0;
}

// Serves id 42 alone; another id is logged as an assertion and ignored. After a good run the tree
// is renewed before the planning page opens.
void kxQvkMainWindow::slotImportFromEst(int id)
{
    if (id != 42) {
        klt_logAssert("mainapp/quonimport", __LINE__, QStringLiteral("unbekannter EST-Import(id) "));
        return;
    }
    const QString suffix = QString::fromLatin1(CaseFile::FileExtension);
    const QString filter = QStringLiteral("Alle verfügbaren Einkommensteuererklärungen (*%1);;Alle Dateien (*)").arg(suffix);
    const QString file = Interaction::getOpenFileName(this, QStringLiteral("Bitte wählen Sie eine Datei für den Import aus"),
                                                      kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir"), QString()).toQString(),
                                                      filter);
    DB_ERROR r = 0;
    {
        // The inner block ends the wait cursor before the result is handled, so it does not stand
        // over a page or an error message opened below.
        KltServices::WaitCursor wait;
        r = importEST2Investitionsplanung(file);
    }
    if (r == 0) {
        updateNaviTree();
        openDialog(QStringLiteral("KONT_PL[M]\\AA0001"));
    } else {
        showIoError(r);
    }
}

// Writes the cash book's bookings through KLT::EurLines, the same class kx_eurimport() reads with,
// so that another case can take the file. Without an open cash book it returns silently, and so it
// does after a cancelled dialog.
void kxQvkMainWindow::exportBuchungenToCSV(int)
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
    if (!book || !book->GetDBConnectKonto_Ptr())
        return;
    const QString title = QStringLiteral("Buchungen exportieren");
    QString file = Interaction::getSaveFileName(this, title, QuonIni().getString(QStringLiteral("LastEurLinesFile")),
                                                QStringLiteral("Buchungen (*.csv)"));
    if (file.isEmpty())
        return;
    // The test ignores case, so "LISTE.CSV" stays as it is while "liste" becomes "liste.csv".
    if (!file.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        file += QStringLiteral(".csv");
    const QList<KontoBuchung> bookings = book->buchungen();
    QSaveFile out(file);
    // The three steps run in order and the first failure stops the chain. QSaveFile writes beside
    // the target and replaces it only with commit(), so an export that fails halfway leaves an
    // existing file of that name as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(KLT::EurLines::write(bookings)) < 0 || !out.commit()) {
        kltMessageError(this, QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(KltServices::literalText(file)), false, title);
        return;
    }
    kltMessageHinweis(this, QStringLiteral("%1 Buchungen wurden in die Datei \"%2\" geschrieben.")
                                .arg(bookings.size()).arg(KltServices::literalText(QFileInfo(file).fileName())),
                      false, title);
}

// Every import by id comes through here in a fixed order: form entry must be off, the personal
// data must be there where they are needed, then form imports and bank sources are taken by group,
// and the switch handles the rest. An id that no branch knows ends in the default and does nothing
// but leave its log line.
void kxQvkMainWindow::importFromOtherPrograms(int id)
{
    kx_logInfo(QStringLiteral("importFromOtherPrograms: %1").arg(id));
    if (formEntryActive()) {
        kltMessageHinweis(this, QStringLiteral("Für den Import müssen Sie die Formularerfassung beenden."), false,
                          HinweisTitle);
        return;
    }
    // All three must hold to refuse: a mode that asks for the data, an id that needs them, and
    // data that are missing. The case is looked into last, so the other ids do not depend on its
    // state.
    if (ImportDecisions::personalDataModeActive() && ImportDecisions::needsPersonalData(id) && !personalDataPresent()) {
        kltMessageHinweis(this,
                          QStringLiteral("Für eine Zuordnung der Daten sind die persönlichen Angaben erforderlich. "
                                         "Bitte tragen Sie diese zuerst ein und wiederholen dann den entsprechenden "
                                         "Import."),
                          false, HinweisTitle);
        // Takes the user to the page where the birth date is entered. Being queued, it runs
        // through the event loop and not inside this function, and the import itself has to be
        // started again by hand.
        QMetaObject::invokeMethod(this, "openDialog", Qt::QueuedConnection,
                                  Q_ARG(QString, QStringLiteral("AA[M]\\AA0001")));
        return;
    }
    // Exactly the ids for which formImport() knows a kind other than 0. Adding an id here without
    // an entry there would start the form import with kind 0 and no texts.
    if (id == 34 || id == 45 || id == 37) {
        const ImportDecisions::FormImport form = ImportDecisions::formImport(id);
        kx_xmlFormularImport(form.kind, QString(), form.title, form.text);
        return;
    }
    // Has to come before the switch, which has no case for the bank ids and would drop them in its
    // default.
    if (ImportDecisions::isBankImport(id)) {
        runImportWizzard(id);
        return;
    }
    switch (id) {
    case 29:
    case 40:
    case 41:
        importFromAdditionalModule(id);
        break;
    case 35:
    case 62:
        // The mode is looked up afresh for each argument. kx_eurimport() ignores both values, and
        // the empty path makes it ask for a file.
        kx_eurimport(eurImportMode().first, eurImportMode().second, QString());
        break;
    case 44:
        // Only from the income-surplus dialog that offers it, with its file.
        if (QWidget* top = GetFensterStack(1) ? GetFensterStack(1)->GetTop() : nullptr)
            if (top->property("childId").toInt() == 17000)
                kx_eurimport(eurImportMode().first, eurImportMode().second, top->property("dlgPath").toString());
        // Reached without an import when no window is open or the top one is not the
        // income-surplus page, recognised by 17000, the value of EurDialogChildId. When it is, its
        // dialog path goes along, so that kx_eurimport() can show that page again afterwards.
        break;
    case 42:
        slotImportFromEst(42);
        break;
    case 1344:
        importXmlFiles(1344);
        break;
    case 1367:
        if (auto* dialog = qobject_cast<kxImportTreeDialog*>(m_importTreeDialog))
            dialog->syncronizeTreeData(m_importTree);
        // An open assignment dialog is synchronised with the tree just before, so the order of
        // these two steps matters for what gets written. Without a dialog the tree is written as
        // it stands.
        saveImportTreeAsXml(1367);
        break;
    case 1369:
        showImportTreeDialog(1369);
        break;
    case 39:
        startFabuXmlImportAssi(kxCommonApplication::commonMainWidget());
        break;
    case 36:
        kx_importFabu(GlobalInst::instance().isFENKO());
        updateNaviTree();
        break;
    case 63:
        // Same import as for 36, but with a fixed flag, where 36 lets the edition decide.
        kx_importFabu(false);
        updateNaviTree();
        break;
    case 50:
    case 51:
        // Only the answer 16 rebuilds the navigation view and the window; with another answer both
        // stay as they are.
        if (kx_ElsterXmlImport(id) == 16) {
            rebuildNaviView();
            updateGui(0);
        }
        break;
    case 64:
        startMyRosterAssi(kxCommonApplication::commonMainWidget());
        break;
    default:
        break;
    }
}

namespace {

// These four share the statement wizard and its list of transactions; the other bank sources fill
// records, a bank file or a map by account.
bool isStatementSource(int importId)
{
    return importId == 1359 || importId == 1360 || importId == 1361 || importId == 1363;
}

// The kind code of the statement wizard per finance-product source.
int statementKind(int importId)
{
    // Meant for the ids isStatementSource() accepts: 1363 takes any statement, 1359 gives 3, 1360
    // gives 6. The last value, 2, is for 1361, but an id from outside that group would get it too.
    if (importId == 1363)
        return Fdx4WizzardDlg::AnyStatement;
    return importId == 1359 ? 3 : importId == 1360 ? 6 : 2;
}

} // namespace

namespace {

// What the stores of one import told, for its one message.
struct StoreResult {
    // Sums over the stores that succeeded; a store that failed adds nothing here.
    ImportDecisions::ImportCounts counts;
    // Holds the error of the latest store that failed and is not reset by a later success, so one
    // failed account is enough to turn the final message into an error.
    KLT::ImportBoxItemError worst = KLT::ImportBoxItemNoError;
    // Bookings kept out for their year, summed over the accounts. They appear in the message as a
    // notice and are missing from the read count.
    int otherYears = 0;
    // Takes one store's answer: `read` bookings handed in, of which the
    // plug-in kept those of another year out.
    bool take(KLT::ImportBoxItemError error, int read, int added, int completed)
    {
        // "Nothing changed" counts as success, in line with boxItemResult(). After a real error
        // the counters stay untouched, and the false answer tells the caller not to count
        // categories either.
        if (error != KLT::ImportBoxItemNoError && error != KLT::ImportBoxItemNothingChanged) {
            worst = error;
            return false;
        }
        // Bookings of another year than the case's were kept out: told beside, not counted as read.
        const int otherYear = KLT::CaseYear::lastKeptOut();
        // The number kept out belongs to the store that ran last, so take() has to be called after
        // each store and before the next one.
        otherYears += otherYear;
        // With 10 bookings handed in, 2 of another year and 5 added, this counts 8 as read and the
        // remaining 3 as known. Without taking off the 2 they would pass for bookings the case
        // already holds.
        counts.read += read - otherYear;
        counts.added += added;
        counts.known += read - otherYear - added;
        counts.completed += completed;
        return true;
    }
};

// Answers how many bookings the stores took (new or completed), so that an
// import that stored nothing keeps no copy of the case.
int reportStored(QWidget* parent, StoreResult& r)
{
    // Taken from the counters before the messages, and returned on each path. After several
    // accounts it can be above 0 although the message reports an error, because the accounts that
    // worked were stored.
    const int stored = r.counts.added + r.counts.completed;
    ImportDecisions::ImportCounts& counts = r.counts;
    const QString otherYearText = KLT::CaseYear::keptOutText(r.otherYears, KLT::CaseYear::ofOpenCase());
    // The notice of the CSV wizard is fetched here once for the whole import. If bookings of other
    // years were kept out, their text goes in front of it, parted by a blank; if only one of the
    // two exists it stands alone.
    counts.notice = CSVWizzardDlg::takeNotice();
    if (!otherYearText.isEmpty())
        counts.notice = counts.notice.isEmpty() ? otherYearText : otherYearText + QLatin1Char(' ') + counts.notice;
    // Without this branch a file holding only other years' bookings would be reported as holding
    // none, since read is 0. The test on worst leaves a failed store to the error message below.
    if (counts.read == 0 && r.otherYears > 0 && r.worst == KLT::ImportBoxItemNoError) {
        KltServices::Message::message(parent, QStringLiteral("Keine Buchungen des Steuerjahres"),
                                      otherYearText.toHtmlEscaped() + QStringLiteral(" Es wurde nichts übernommen."),
                                      KLT::DialogButton::Ok, KLT::DialogButton::Ok);
        return stored;
    }
    // The info column counts the new bookings before the user reads the result.
    if (auto* window = qobject_cast<kxQvkMainWindow*>(kxCommonApplication::commonMainWidget()))
        window->updateNumberOfUnassigendBookings();
    // Built from the sum of all stores, so the user sees one message however many accounts the
    // import had.
    const ImportDecisions::Message m = ImportDecisions::boxItemResult(counts, r.worst);
    if (m.isError)
        kltMessageError(parent, m.text, false, m.title);
    else
        KltServices::Message::message(parent, expanded(m.title), expanded(m.text), KLT::DialogButton::Ok,
                                      KLT::DialogButton::Ok);
    return stored;
}

// One log line per store, written before the answer is judged, so a failed store leaves its counts
// in the log as well. The parameter first is logged as the number read.
void logStore(const QString& account, int first, int added, int completed, KLT::ImportBoxItemError error)
{
    kx_logInfo(QStringLiteral("setBookingsFromCSV %1: %2 gelesen, %3 neu, %4 ergänzt, Ergebnis %5")
                   .arg(account).arg(first).arg(added).arg(completed).arg(int(error)));
}

} // namespace

// Result step 3 over several accounts: one message for all of them.
int storeImportedBoxItemsByAccount(QWidget* parent, BoxItemsByAccount& byAccount)
{
    KLT::ZorvanePlugin* plugin = KLT::ZorvanePlugin::instance();
    // Nothing to store or no plug-in: answers 0 without a message, and the caller then makes no
    // save and no copy of the case.
    if (byAccount.isEmpty() || !plugin)
        return 0;
    StoreResult result;
    for (auto it = byAccount.begin(); it != byAccount.end(); ++it) {
        // A reference into the caller's map: the categorised list replaces the one handed in, so
        // byAccount holds the filed bookings afterwards.
        QList<KLT::BoxItem>& bookings = it.value();
        {
            KltServices::WaitCursor wait;
            // Must come before the store, so that the bookings go into the table with their
            // categories and the count below sees the same categories.
            bookings = ZorvaneAutokategorization::doAutokategorization(bookings);
        }
        int first = 0, added = 0, completed = 0;
        // Filled by the store in step with bookings: entry i tells whether booking i was new. It
        // is created anew for each account, so no marks carry over from the one before.
        std::vector<bool> isNew;
        const KLT::ImportBoxItemError error =
            plugin->storeBookingsFromCSV(it.key(), bookings, first, added, completed, &isNew);
        logStore(it.key().getID(), first, added, completed, error);
        // A failed account is passed over and the next one is still tried; what other accounts
        // stored remains. Its error is kept in result and decides the message at the end.
        if (!result.take(error, bookings.size(), added, completed))
            continue;
        // Only new bookings are sorted by category, as the message speaks of the new ones. The
        // second limit guards against a list of marks shorter than the bookings, for example one
        // the store left empty.
        for (int i = 0; i < bookings.size() && size_t(i) < isNew.size(); ++i)
            if (isNew[size_t(i)])
                result.counts.countCategory(bookings.at(i).getCategory());
    }
    return reportStored(parent, result);
}

// Result step 3 of a bank file: its bookings categorised and stored one at
// a time as the table takes them, so that a file of many rows is never held
// as items beside the rows it becomes; the reading is taken by the store.
int storeImportedBankFile(QWidget* parent, KLT::BankCsvResult& read)
{
    KLT::ZorvanePlugin* plugin = KLT::ZorvanePlugin::instance();
    if (read.bookings.isEmpty() || !plugin)
        return 0;
    StoreResult result;
    // Number and account are noted now because the reading is moved into the store below and can
    // no longer be asked afterwards.
    const int count = read.bookings.size();
    const QString account = read.account.getID();
    int first = 0, added = 0, completed = 0;
    KLT::ImportBoxItemError error;
    {
        KltServices::WaitCursor wait;
        // One filing object serves the whole file. The callback holds it by reference, so it has
        // to outlive the store call, which the block ensures.
        ZorvaneAutokategorization::Filing filing;
        // The two callbacks work on one booking at a time: the first gives the item its category,
        // the second learns whether the item was new and counts that category. This replaces the
        // list of marks that the store by account uses.
        error = plugin->storeBankFile(
            std::move(read), first, added, completed, [&filing](KLT::BoxItem& item) { filing.file(item); },
            [&result](const KLT::BoxItem& item, bool isNew) {
                if (isNew)
                    result.counts.countCategory(item.getCategory());
            });
    }
    // After the move the old object's content is unspecified; assigning a fresh one gives the
    // caller a defined, empty reading.
    read = KLT::BankCsvResult();
    logStore(account, first, added, completed, error);
    // The answer can be ignored here: there is only this one store, and reportStored() reads the
    // error from result.
    result.take(error, count, added, completed);
    return reportStored(parent, result);
}

// Result step 2: the statement bookings become turnovers of the cash book
// under keys from startKey on; each bank connection that brought new ones
// notes the day of its last booking and the sum brought.
int storeTransactionsInCashBook(QList<kxDravikCommon::Transaction>* transactions, unsigned long startKey)
{
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    kx_logInfo(QStringLiteral("START: KontoGlobal::updateUmsatz"));
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
    // Tested before the rows are built, since both the book and the list are used below without
    // further checks.
    if (!book || !transactions) {
        kltMessageError(parent, QStringLiteral("Es ist kein Kassenbuch geöffnet. Es wurde nichts übernommen."), false,
                        QStringLiteral("Import fehlgeschlagen"));
        return 1;
    }
    QList<STBStruct> rows;
    // What is gathered per account while the rows are built: the latest booking day and the sum of
    // the amounts.
    struct Info {
        QDate date;
        EuroType amount;
    };
    QMap<QString, Info> info;
    for (const kxDravikCommon::Transaction& t : *transactions) {
        STBStruct row;
        row.konto = t.account;
        row.datum = t.date;
        row.valuta = t.valuta;
        row.betrag = EuroType::fromCents(t.cents);
        row.gegenpartei = t.person;
        row.iban = t.iban;
        row.verwendungszweck = t.purpose.join(QLatin1Char('\n'));
        row.kategorie = t.category;
        row.importart = 3;
        rows << row;
        // The first booking of an account creates its entry with an invalid date, which is why the
        // test below accepts an invalid date as well as an earlier one. Later bookings may come in
        // any order, as the latest day wins.
        Info& i = info[t.account];
        if (!i.date.isValid() || t.date > i.date)
            i.date = t.date;
        // Summed in whole cents, so nothing is lost to rounding: a receipt of 50.00 and a payment
        // of 20.00 give 5000 - 2000 = 3000 cents.
        i.amount = EuroType::fromCents(i.amount.cents() + t.cents);
    }
    // Answers the next free key. If it equals startKey, no row took a key, nothing new was stored,
    // and the bank connections below are left alone.
    const unsigned long next = book->updateUmsatz(startKey, &rows);
    // The counts come from the book and not from the list, since only the book knows which
    // turnovers it held before.
    const KontoGlobal::UpdateResult result = book->lastUpdate();
    if (next != startKey)
        for (auto it = info.constBegin(); it != info.constEnd(); ++it)
            book->updateImportBankverbindung(it.key(), zDate(it.value().date), it.value().amount);
    kx_logInfo(QStringLiteral("END: KontoGlobal::updateUmsatz"));
    const ImportDecisions::Message m =
        ImportDecisions::cashBookResult(result.read, result.added, result.failed ? book->lastError() : QString());
    if (m.isError)
        kltMessageError(parent, m.text, false, m.title);
    else
        kltMessageHinweis(parent, m.text, false, m.title);
    return 1;
}

// The online banking product: the bookings of the account's online accounts
// from the service, per account and as records. 4 bookings fetched, 1 no
// online accounts, 3 no bookings, 0 no login.
int kx_importZelvanto(QWidget* parent, BoxItemsByAccount& byAccount, QList<HbsQifBuchung>* records)
{
    // Gives the user the chance to log in first; the state is tested afterwards, and still not
    // being logged in ends the import with 0. That path shows no message of its own here.
    kxCloudLoginDialog::showIfNeed(parent);
    kxCloudAccessManager* cloud = kxCloudAccessManager::getInstance();
    if (!cloud || !cloud->isLoggedIn())
        return 0;
    // Used for both answers of the service. The accounts are parsed before the second call fills
    // it again, so the two steps cannot be swapped or merged.
    QByteArray json;
    KLT::BookingAccounts accounts;
    {
        KltServices::WaitCursor wait;
        const kxCloudAccessManager::Error error = cloud->getAccounts(0, json);
        // The reason is shown here, so the answer 0 needs no further message from the caller.
        if (!error.isOk()) {
            kltMessageError(parent, QStringLiteral("Die Onlinekonten konnten nicht abgerufen werden.\n%1")
                                        .arg(KltServices::literalText(error.text())), false, QStringLiteral("Import aus zelvanto"));
            return 0;
        }
    }
    // An answer that cannot be parsed and an empty list of accounts are treated alike: the caller
    // tells the user that there are no online accounts.
    if (!KLT::BookingAccounts::fromJSON(QString::fromUtf8(json), accounts, QString()) || accounts.isEmpty())
        return 1;
    QList<KLT::BoxItem> items;
    {
        KltServices::WaitCursor wait;
        const kxCloudAccessManager::Error error = cloud->getDokaloItems(1, int(KLT::BookingSource::Zelvanto), json);
        if (!error.isOk()) {
            kltMessageError(parent, QStringLiteral("Die Buchungen konnten nicht abgerufen werden.\n%1")
                                        .arg(KltServices::literalText(error.text())), false, QStringLiteral("Import aus zelvanto"));
            return 0;
        }
        KLT::ImportBoxItemError why{};
        // A failed parse may leave some items behind; they are dropped, so that half an answer is
        // not imported. The count then stays 0 and the result is 3, "no bookings".
        if (!KLT::BoxItem::fromJSON(QString::fromUtf8(json), items, why))
            items.clear();
    }
    // Bookings the service has not filed go through the categorisation engine
    // as a bank file's do; a category already given stays.
    {
        // The two lists run in step: open holds the bookings without a category, and at their
        // places in items. If items 1 and 4 are open, at is {1, 4}, and the second booking the
        // engine returns goes back to place 4.
        QList<KLT::BoxItem> open;
        QList<int> at;
        for (int i = 0; i < items.size(); ++i)
            if (items.at(i).getType() == KLT::BoxItem::TypeBooking
                && (!items.at(i).hasValidCategory()
                    || items.at(i).getCategory() == KLT::BoxItem::TaxCategory_Unkategorisiert)) {
                open << items.at(i);
                at << i;
            }
        // With nothing open neither the engine nor the category tree is asked.
        if (!open.isEmpty()) {
            KltServices::WaitCursor wait;
            const QList<KLT::BoxItem> filed = ZorvaneAutokategorization::doAutokategorization(open);
            const QVector<KLT::BookingTaxCategory> tree =
                KLT::ZorvanePlugin::instance() ? KLT::ZorvanePlugin::instance()->getCategories(true)
                                               : QVector<KLT::BookingTaxCategory>();
            // Relies on the engine keeping the order of the list. The double limit guards both
            // lists, should the numbers differ.
            for (int k = 0; k < filed.size() && k < at.size(); ++k) {
                KLT::BoxItem item = filed.at(k);
                const KLT::BookingTaxCategory category = KLT::CategoryWidget::getCategoryById(item.getCategory(), tree, true);
                // A name is set only when the category was found; otherwise the booking keeps the
                // one it came with. The names are needed further down, where the records carry the
                // category by name.
                if (!category.name.isEmpty())
                    item.setCategoryName(category.name);
                items[at.at(k)] = item;
            }
        }
    }
    // Counts only bookings that were assigned to an account, so items of other types or of foreign
    // accounts cannot turn the result into 4.
    int count = 0;
    for (const KLT::BoxItem& item : items) {
        if (item.getType() != KLT::BoxItem::TypeBooking)
            continue;
        KLT::BookingAccount account = accounts.accountByAccountId(item.getAccountID());
        if (!account.isValid())
            continue;   // a booking of an account that is not an online account of this product
        byAccount[account] << item;
        // The records are a second form of the same bookings, needed for the import tree; a caller
        // that passes no list gets only the map by account. The purpose lines become one line,
        // joined by blanks.
        if (records) {
            HbsQifBuchung r(1, 0);
            r.setData(item.getCategoryName(), item.getDate(), item.getAmount(), item.getPurpose().join(QLatin1Char(' ')),
                      QString(), item.getPerson(), QString(), 0);
            r.setAccount(item.getAccountID());
            r.setIBAN(item.getIBAN());
            records->append(r);
        }
        ++count;
    }
    kx_logInfo(QStringLiteral("Import aus zelvanto: %1 Konten, %2 Buchungen").arg(accounts.size()).arg(count));
    // 3 covers several cases: the service sent nothing, its answer could not be parsed, or no
    // booking belonged to one of the accounts.
    return count > 0 ? 4 : 3;
}

// Runs in two halves. The first picks the wizard by source and mode and sets step, the second
// carries out that step: 1 records into the cash book, 2 transactions into the cash book, 3 the
// booking table, 5 the import tree, 0 nothing. The answer returned is that of the wizard and does
// not tell whether anything was stored; for 1370 it stays 0.
int kxQvkMainWindow::runImportWizzard(int importId)
{
    const ImportDecisions::Source source = ImportDecisions::source(importId);
    if (source.name.isEmpty())
        return 0;
    const QString label = ImportDecisions::backupLabel(source.name);
    // At most one of the two flags is true, as destination() gives a single value. Both false
    // means the import tree, which the last branch of each source handles.
    const bool cashBook = ImportDecisions::destination() == ImportDecisions::Destination::CashBook;
    const bool bookingTable = ImportDecisions::destination() == ImportDecisions::Destination::BookingTable;

    int answer = 0;
    int step = 0;
    // A source fills only some of these containers, and the second half recognises by the empty
    // ones which form the bookings came in. A wizard that fills another one must therefore leave
    // the rest empty.
    KLT::BankCsvResult bankFile;
    BoxItemsByAccount byAccount;
    QList<HbsQifBuchung> records;
    QList<kxDravikCommon::Transaction> transactions;
    unsigned long nextKey = 0;

    if (importId == 1370) {
        // In these modes and with this component nothing is fetched here: the user is pointed to
        // the set-up and the function ends with 0, before any step or save.
        if (KLT::Project::isModiActive(EST | STEUER | PROGNOSE) && kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_MIRAVEL"))) {
            // With the automatic filing the banking set-up takes the bookings.
            const QString title = expanded(kx_execute(QStringLiteral("isEdit(Ad_[M]\\Sks0001_)"), nullptr) == 1
                                               ? QStringLiteral("$TR(ZORVANE) starten")
                                               : QStringLiteral("$TR(ZORVANE) einrichten"));
            using Choice = KltServices::SelectionMessage<int>;
            const QVector<Choice::Button> buttons = {
                Choice::Button(1, QStringLiteral("ICON_ZORVANE"), QSize(24, 24), title, QString())};
            const auto pick = Choice::select(
                this, QStringLiteral("Import aus zelvanto"),
                expanded(QStringLiteral("Bitte nutzen Sie $TR(ZORVANE), um Buchungen aus zelvanto zu übernehmen.")),
                QString(), buttons, KLT::DialogButton::ButtonType(2), QString());
            if (pick == 1)
                startBankingEinrichtung(false);
            return 0;
        }
        // The answers 1 and 3 get their message below. 0 gets none here and leaves step at 0, so
        // nothing is stored and nothing saved.
        const int result = kx_importZelvanto(this, byAccount, &records);
        if (result == 4) {
            if (KLT::Project::isModiActive(EUE)) {
                // Into the cash book, noting the import state per online account.
                for (auto it = byAccount.constBegin(); it != byAccount.constEnd(); ++it)
                    for (const KLT::BoxItem& item : it.value()) {
                        // The cash book takes transactions, so the items are turned into them. The
                        // account id comes from the key of the map, under which the import state
                        // is noted later.
                        kxDravikCommon::Transaction t;
                        t.account = it.key().getID();
                        t.date = item.getDate();
                        t.cents = item.getAmount().cents();
                        t.person = item.getPerson();
                        t.iban = item.getIBAN();
                        t.purpose = item.getPurpose();
                        transactions << t;
                    }
                KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
                QSqlDatabase* db = book ? book->GetDBConnectKonto_Ptr() : nullptr;
                // One above the highest key in use. Without an open book the value 1 is only a
                // filler, as storeTransactionsInCashBook() finds no book to write to and says so.
                nextKey = db ? book->getMaxKey(db, KontoGlobal::UmsatzTable) + 1 : 1;
                step = 2;
            } else {
                // transactions stays empty on this path, so the tree is later filled from the
                // records that kx_importZelvanto() gathered.
                step = 5;
            }
        } else if (result == 1) {
            kltMessageHinweis(this, QStringLiteral("Es sind keine Onlinekonten vorhanden die mit zelvanto abgeglichen "
                                                   "werden können.\nBitte überprüfen Sie ihre Kontoinformationen."),
                              false, QStringLiteral("Importergebnis"));
        } else if (result == 3) {
            kltMessageHinweis(this, QStringLiteral("Es konnten keine Buchungen für den angegebenen Zeitraum oder die "
                                                   "angegebenen Konten abgerufen werden.\nBitte überprüfen Sie ihre "
                                                   "Kontoinformationen."),
                              false, QStringLiteral("Importergebnis"));
        }
    } else if (isStatementSource(importId)) {
        QString connection;
        // The same kind goes to the wizard in all three modes; only what happens to its
        // transactions differs.
        const int kind = statementKind(importId);
        if (cashBook) {
            KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
            QSqlDatabase* db = book ? book->GetDBConnectKonto_Ptr() : nullptr;
            nextKey = db ? book->getMaxKey(db, KontoGlobal::UmsatzTable) + 1 : 1;
            answer = Fdx4WizzardDlg::start(this, kind, nextKey, &transactions, connection);
            // The list decides here, not the wizard's answer: without a transaction there is
            // nothing for the cash book to take, whatever the wizard returned.
            if (!transactions.isEmpty())
                step = 2;
        } else if (bookingTable) {
            answer = Fdx4WizzardDlg::start(this, kind, nextKey, &transactions, connection);
            // lastAccounts() belongs to the wizard run just finished, so this must follow start()
            // directly. An empty map, for instance after a cancelled wizard, leaves step at 0.
            byAccount = KLT::convertTransaction2BoxItem(transactions, Fdx4WizzardDlg::lastAccounts(), 3, connection);
            if (!byAccount.isEmpty())
                step = 3;
        } else {
            answer = Fdx4WizzardDlg::start(this, kind, nextKey, &transactions, connection);
            if (!transactions.isEmpty())
                step = 5;
        }
        // Set back after each statement import, in all modes and also after a cancelled one.
        setProperty("BankverbindungID4FernwoImport", QStringLiteral("0"));
    } else if (importId == 1368) {
        if (cashBook) {
            answer = kxHBQWizzardDialog::start(this, 7, &records);
            if (!records.isEmpty())
                step = 1;
        } else if (bookingTable) {
            answer = kxHBQWizzardDialog::start(this, 7, byAccount);
            // Here the answer decides, because the wizard fills the map by account itself. With an
            // answer above 0 and an empty map, step 3 would turn to the bank file, which is empty
            // too and stores nothing.
            if (answer > 0)
                step = 3;
        } else {
            answer = kxHBQWizzardDialog::start(this, 7, &records);
            if (!records.isEmpty())
                step = 5;
        }
    } else if (cashBook) {
        answer = kxCSVWizzardDialog::start(this, source.importType, &records);
        // Source 1356 is judged by the wizard's answer, the others by whether they brought
        // records. With a positive answer and no records, the cash book step still runs and tells
        // the user that the file holds no turnovers.
        if (importId == 1356 ? answer > 0 : !records.isEmpty())
            step = 1;
    } else if (bookingTable) {
        // Only 1355 has the newer reading wizard here, the others keep the common one. Both fill
        // bankFile and leave byAccount empty, which is how step 3 knows which store to call.
        if (importId == 1355) {
            answer = CSVWizzardDlg::start(this, 2, bankFile);
        } else {
            int extra = 0;
            answer = kxCSVWizzardDialog::start(this, source.importType, bankFile, extra);
        }
        if (answer > 0)
            step = 3;
    } else {
        answer = kxCSVWizzardDialog::start(this, source.importType, &records);
        if (importId == 1356 || importId == 25 ? answer > 0 : !records.isEmpty())
            step = 5;
    }

    // Income-surplus accounting: the cash book is part of the case; no save
    // and no backup here, the turnover is handed on instead.
    bool handOn = false;
    // Whether the import stored anything in the case: only then its save
    // keeps a copy of the case among the backups.
    bool stored = step == 1 || step == 2;
    // The store's answer 1 permits the review list further down; after 0 nothing is offered to the
    // user.
    if (step == 1) {
        QList<STBStruct> rows;
        handOn = storeQifBookingsInCashBook(&records, &rows, source.importType) == 1;
    } else if (step == 2) {
        handOn = storeTransactionsInCashBook(&transactions, nextKey) == 1;
    } else if (step == 3) {
        // A filled map comes from the sources that deliver several accounts; otherwise the
        // bookings are in the single bank file. Both stores show their own message and answer how
        // many bookings they took.
        if (!byAccount.isEmpty())
            stored = storeImportedBoxItemsByAccount(this, byAccount) > 0;
        else
            stored = storeImportedBankFile(this, bankFile) > 0;
    } else if (step == 5) {
        // Statement sources deliver transactions, the others records; the tree knows only records,
        // so the former are converted.
        const QList<HbsQifBuchung> read =
            !transactions.isEmpty() ? KLT::transactionRecords(transactions) : records;
        // A booking the tree holds from an earlier import of this session is listed
        // once; equal bookings of one import (two like payments of a day) all stay.
        kxImportTree* tree = getImportTree(true);
        // A working copy, from which each match is taken out once. If the tree holds one payment
        // and the new file holds it twice, the first uses up the held one and the second counts as
        // new. Comparing with contains() alone would drop both.
        QList<HbsQifBuchung> held = tree->records(source.name);
        QList<HbsQifBuchung> fresh;
        for (const HbsQifBuchung& r : read) {
            const int at = held.indexOf(r);
            if (at >= 0)
                held.removeAt(at);
            else
                fresh << r;
        }
        stored = !fresh.isEmpty();
        // Runs even when fresh is empty; stored is then false, so no save follows.
        tree->create(source.name, &fresh);
    }
    // Comes before the dialogs below, so the case is saved before the user starts to work on the
    // new bookings. For steps 1 and 2 the flag is false and the call returns at once.
    saveAndBackupAfterImport(label, (step == 3 || step == 5) && stored);
    // The imported turnovers wait in the review list until the user books them.
    if (handOn)
        if (KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex()); book && book->countOffeneUmsaetze() > 0)
            CashBookActions::umsatzUebernahme(this, book);
    // Shown after nothing new as well, so the user sees the bookings the tree already holds.
    if (step == 5)
        showImportTreeDialog(importId);
    return answer;
}

// Answers 0 only when the save itself failed or was given up; nothing to do and a copy that could
// not be made both give 1. The label is valid for one save and has to be cleared afterwards, or a
// later ordinary save would keep a copy under the import's name.
int kxQvkMainWindow::saveAndBackupAfterImport(const QString& label, bool doIt)
{
    if (!doIt)
        return 1;
    // The save keeps one copy of the case, named for the import, among the
    // case's bounded backups.
    CaseSave::Backup::labelNextSave(label);
    const int saved = saveCase(nullptr, ProjektIndex::activeIndex(), 0, QString());
    // The copy that save kept, read before the label is cleared (which
    // forgets it).
    QString copy = CaseSave::Backup::lastKept();
    CaseSave::Backup::labelNextSave(QString());
    if (saved == 0)
        return 0;
    // Asked after the save, so it is the name the case has by then.
    const QString file = getFName();
    // Three conditions: the save kept no copy, the case has a name, and its file exists. The label
    // was cleared above and is therefore set again for this copy.
    if (copy.isEmpty() && !file.isEmpty() && QFileInfo::exists(file)) {
        // Nothing was written (the case was saved already): the copy of the file as it stands.
        CaseSave::Backup::labelNextSave(label);
        copy = CaseSave::Backup::keepSaved(file);
    }
    // A missing copy is only noted in the log; the import and the save have succeeded by then, and
    // the answer stays 1.
    kx_logInfo(copy.isEmpty() ? QStringLiteral("Sicherung %1 nicht angelegt").arg(label)
                              : QStringLiteral("Sicherung angelegt: %1 (die letzten %2 Sicherungen des Falls bleiben im Ordner %3)")
                                    .arg(QDir::toNativeSeparators(copy))
                                    .arg(CaseSave::Backup::keepCount())
                                    .arg(QDir::toNativeSeparators(ImportDecisions::backupFolder())));
    return 1;
}

void kxQvkMainWindow::importFromAdditionalModule(int id)
{
    // Both modules end with the same renewal of the navigation tree, which is why they share this
    // branch and return before the receipt collector's part.
    if (id == 40 || id == 41) {
        // The wait cursor stands while the file is read and written, not
        // over the import's questions.
        if (id == 40)
            importZMM2EST();
        else
            importZMZ2EST();
        updateNaviTree();
        return;
    }
    // What is left must be 29. Another id is a mistake of the caller, logged and ignored.
    if (id != 29) {
        klt_logAssert("mainapp/quonimport", __LINE__, QStringLiteral("unbekanntes Zusatzmodul(id) "));
        return;
    }
    // The receipt collector's dump into the import tree.
    KltServices::WaitCursor wait;
    QList<HbsQifBuchung> records;
    readReceiptCollectorDump(&records);
    // An empty dump neither creates the tree nor opens the dialog.
    if (!records.isEmpty()) {
        getImportTree(true)->create(QStringLiteral("Belegsammler-Import"), &records);
        showImportTreeDialog(0);
    }
}

// Creates the tree on first use and then hands out the same one, so the imports of a session
// gather in one tree.
kxImportTree* kxQvkMainWindow::createImportTree()
{
    if (!m_importTree)
        m_importTree = new kxImportTree(ImportDecisions::importTreeName());
    return m_importTree;
}

// Without create the answer may be null, so such a caller has to check it. With create it is a
// tree, made now if need be.
kxImportTree* kxQvkMainWindow::getImportTree(const bool& create)
{
    if (m_importTree || !create)
        return m_importTree;
    return createImportTree();
}

// No tree and an empty tree are the same to the callers; this does not create one.
bool kxQvkMainWindow::existImportBuchungen()
{
    return m_importTree && !m_importTree->isEmpty();
}

// The argument is not used, and the answer is 1 whether or not there was a tree to show. The
// dialog is made once and then reused.
int kxQvkMainWindow::showImportTreeDialog(int)
{
    if (!m_importTree)
        return 1;
    auto* dialog = qobject_cast<kxImportTreeDialog*>(m_importTreeDialog);
    if (!dialog) {
        QuonIni ini;
        // The hint on the help is shown only while this entry is 0. It is set to 1 after the
        // message, so the user sees it once and not at every start.
        const int shown = ini.getInt(QStringLiteral("Times.ZuordnungsDialog"), 0);
        dialog = new kxImportTreeDialog(this, new kxImportTreeModel(*m_importTree));
        m_importTreeDialog = dialog;
        dialog->show();
        dialog->raise();
        if (shown == 0) {
            KltServices::Message::message(
                dialog, HinweisTitle,
                QStringLiteral("Es wurde festgestellt, dass Sie den Dialog 'Zuordnung der Buchungen' zum ersten Mal "
                               "benutzen. Sie sollten sich die Hilfe zu diesem Dialog ansehen, um seine Bedienung "
                               "kennen zu lernen. Drücken Sie bitte dazu im Dialog auf den Hilfe-Button."));
            ini.writeInt(QStringLiteral("Times.ZuordnungsDialog"), 1);
        }
    } else {
        // The dialog is synchronised with the tree first, and only then is the view rebuilt from
        // it; the new import shows up through the rebuild.
        dialog->syncronizeTreeData(m_importTree);
        dialog->rebuildTree(m_importTree);
        dialog->show();
        dialog->raise();
    }
    return 1;
}

namespace {

// The case's stored bookings as records of a booking XML file.
QList<HbsQifBuchung> caseBookingRecords(DatenBase* caseRoot)
{
    QList<HbsQifBuchung> records;
    // No open case gives an empty list, which the caller treats like a case without bookings.
    if (!caseRoot)
        return records;
    for (const KLT::BoxItem& item : Sks0001_(caseRoot).bookings()) {
        HbsQifBuchung r(1, 0);
        // The same fields in the same order as in kx_importZelvanto(), so records look alike
        // whichever way they came; a change in one place belongs in the other.
        r.setData(item.getCategoryName(), item.getDate(), item.getAmount(), item.getPurpose().join(QLatin1Char(' ')),
                  QString(), item.getPerson(), QString(), 0);
        r.setAccount(item.getAccountID());
        r.setIBAN(item.getIBAN());
        records.append(r);
    }
    return records;
}

// The longest name a file may have in folder (bytes), 255 where the system
// does not say.
int longestName(const QString& folder)
{
    // pathconf() answers -1 both on an error, such as a missing folder, and when there is no fixed
    // limit; 255 then stands in.
    const long n = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    return n > 0 ? int(n) : 255;
}

// A name the file system takes: the base cut (between characters) so that
// base and suffix fit into the folder's longest name.
QString fittingName(const QString& folder, const QString& base, const QString& suffix)
{
    // Counted in encoded bytes, not in characters. With a limit of 255 and the 14 bytes of
    // "_Buchungen.xml" the base may take 241 bytes; in UTF-8 an umlaut uses two of them.
    const int room = longestName(folder) - int(QFile::encodeName(suffix).size());
    QString cut = base;
    // Shortens from the end and measures again each time, since characters differ in their byte
    // length. A character made of two surrogates is removed as a pair; half of one could not be
    // encoded.
    while (!cut.isEmpty() && QFile::encodeName(cut).size() > room)
        cut.chop(cut.size() >= 2 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
    // A cut can end at a blank, which is removed so that none stands before the suffix. Trimming
    // only shortens, so the name still fits.
    return cut.trimmed() + suffix;
}

// The name the save dialog proposes: the folder of the last booking XML
// file (else the case's, else the documents), the case's name with
// "_Buchungen.xml", always a name the folder takes.
QString xmlSaveProposal(const QString& lastXmlFile, const QString& caseFile)
{
    // Three folders are tried in turn, and each must still exist: the one of the last XML file may
    // have been on a drive that is gone.
    QString folder = lastXmlFile.isEmpty() ? QString() : QFileInfo(lastXmlFile).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = caseFile.isEmpty() ? QString() : QFileInfo(caseFile).absolutePath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a case file there is no name to build on, so the fixed name is used, without the
    // underscore.
    if (caseFile.isEmpty())
        return QDir(folder).filePath(QStringLiteral("Buchungen.xml"));
    // A long case name is cut, the ending stays.
    return QDir(folder).filePath(fittingName(folder, QFileInfo(caseFile).completeBaseName(), QStringLiteral("_Buchungen.xml")));
}

// The save name of a booking XML file; 0 when the user cancelled. A name
// the file system cannot take is told and asked again.
int askXmlSaveFileName(int, QString& path, const QString& start)
{
    // Starts as the caller's proposal and is replaced only when a name was too long, so the dialog
    // then opens with the shortened one.
    QString proposal = start;
    for (;;) {
        QString name = Interaction::getSaveFileName(kxCommonApplication::appMainWidget(false),
                                                    expanded(QStringLiteral("$TR(Speichern unter)")), proposal,
                                                    QStringLiteral("*.xml"));
        // The only way out with 0; path is left untouched.
        if (name.isEmpty())
            return 0;
        // The suffix is added before the checks, so length and existence are tested for the name
        // that is really written.
        name = ImportDecisions::withXmlSuffix(name);
        const QFileInfo chosen(name);
        // Compares bytes with bytes: a name of 200 umlauts has 200 characters, but 400 bytes in
        // UTF-8, and would be refused under a limit of 255.
        if (QFile::encodeName(chosen.fileName()).size() > longestName(chosen.absolutePath())) {
            proposal = QDir(chosen.absolutePath())
                           .filePath(fittingName(chosen.absolutePath(), chosen.completeBaseName(), QStringLiteral(".xml")));
            kltMessageHinweis(kxCommonApplication::appMainWidget(false),
                              QStringLiteral("Der Dateiname ist zu lang: an diesem Speicherort sind höchstens %1 Zeichen "
                                             "(Bytes) erlaubt. Bitte wählen Sie einen kürzeren Namen.")
                                  .arg(longestName(chosen.absolutePath())),
                              false, QStringLiteral("Speichern unter"));
            continue;
        }
        if (!QFileInfo::exists(name)) {
            path = name;
            return 1;
        }
        const kxError ask(kxCommonApplication::appMainWidget(false),
                          QStringLiteral("Datei [%1] existiert schon.\nWollen Sie diese wirklich überschreiben?").arg(name),
                          false, QStringLiteral("Achtung"), 0x2004);
        // Anything but yes goes round the loop again and asks for another name instead of giving
        // up the save.
        if (ask.isYes()) {
            path = name;
            return 1;
        }
    }
}

} // namespace

int kxQvkMainWindow::saveImportTreeAsXml(int kind)
{
    // The bookings of this session's imports; where the imports went into
    // the case's booking table, the bookings the case holds.
    kxImportTree caseBookings(ImportDecisions::importTreeName());
    // Points either to the session's tree or to the local caseBookings, and owns neither. The
    // local one lives until the function returns, so the pointer must not be kept beyond it.
    kxImportTree* tree = m_importTree;
    if (!existImportBuchungen()) {
        const QList<HbsQifBuchung> records = caseBookingRecords(GetSteuerPtr(ProjektIndex::activeIndex()));
        if (!records.isEmpty()) {
            caseBookings.create(QStringLiteral("Buchungen des Falls"), &records);
            tree = &caseBookings;
        }
    }
    // Reached with an empty tree only when the case holds no bookings either. The null test
    // matters, as the session's tree may not have been created yet.
    if (!tree || tree->isEmpty()) {
        kltMessageHinweis(this,
                          QStringLiteral("Sie haben noch keinen Import durchgeführt und können somit noch keine "
                                         "Buchungen abspeichern."),
                          false, HinweisTitle);
        return 0;
    }
    QString file;
    if (!askXmlSaveFileName(kind, file, xmlSaveProposal(QuonIni().getString(QStringLiteral("LastXMLFile")), getFName())))
        return 0;
    // 0 is the failure and is told here; other answers go back to the caller as they are. A
    // cancelled dialog also returns 0, but before this point and without a message.
    const int written = writeImportFileXML(kind, this, tree, file);
    if (written == 0)
        kltMessageError(this, QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden.").arg(KltServices::literalText(file)));
    return written;
}

int kxQvkMainWindow::importXmlFiles(int kind)
{
    QString name;
    int state = 0;
    // Fills name, under which the bookings are put into the tree later, and state, which each
    // file's reading needs. Kinds other than 1344 end here.
    if (testImportDescription(kind, name, state) == 0 || kind != 1344)
        return 0;
    QuonIni ini;
    // The entry is shared with the save dialog, so opening starts in the folder a booking file was
    // last saved to or read from.
    const QString last = ini.getString(QStringLiteral("LastXMLFile"));
    const QString dir = last.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                       : QFileInfo(last).absolutePath();
    const QStringList files = Interaction::getOpenFileNames(
        kxCommonApplication::appMainWidget(false),
        QStringLiteral("Bitte wählen Sie eine oder mehrere Dateien für den Import aus"), dir,
        QStringLiteral("Buchungsdateien (*.xml);;Alle Dateien (*)"));
    kxImportTree temporary(ImportDecisions::importTreeName());
    if (files.isEmpty())
        return 1;
    int flag = 1;
    int result = 0;
    for (const QString& file : files) {
        // Each file adds to the one temporary tree, while result is overwritten and after the loop
        // holds the last file's answer. The file name is remembered only if the file brought
        // something.
        result = readImportFileXML(kind, state, this, file, HbsQifBuchung::Euro, flag, &temporary);
        if (result > 0)
            ini.writeString(QStringLiteral("LastXMLFile"), file);
    }
    // Distinguishes two outcomes of the last file: 0 for nothing read, below 0 for nothing new.
    // Neither ends the function, because earlier files may have filled the temporary tree.
    if (result == 0) {
        kltMessageHinweis(this,
                          QStringLiteral("Es konnten keine Daten eingelesen werden.\nBitte überprüfen Sie den "
                                         "Dateinamen/die Programmversion."),
                          false, HinweisTitle);
    } else if (result < 0) {
        kltMessageHinweis(this,
                          QStringLiteral("Es konnten keine neuen Daten eingelesen werden.\nBitte überprüfen Sie den "
                                         "Dateinamen/die Programmversion.\nEs können aber eventuell vorher "
                                         "eingelesene Daten angezeigt werden."),
                          false, HinweisTitle);
    }
    // What earlier files read is kept even when the last one read nothing.
    if (!temporary.isEmpty()) {
        // The session's tree is created only now, so a run that read nothing leaves no empty tree
        // behind.
        getImportTree(true)->create(name, &temporary);
        showImportTreeDialog(kind);
    }
    return 1;
}

// Builds the menu for the active program mode. False means that nothing was added, so the caller
// can leave the menu out. The entries only carry an id or an action name; the work is done by
// importFromOtherPrograms() or specialAction().
bool kxQvkMainWindow::fillImportMenu(QMenu* menu)
{
    // Client management holds no case.
    if (KLT::Project::isModiActive(MANDANTEN))
        return false;
    struct ImportEntry {
        // Serves twice: as the argument of importFromOtherPrograms() and in the object name, such
        // as "import_1363", by which the entry can be found.
        int id;
        const char* text;
        // The named special action that runs the import, where there is one.
        const char* action = nullptr;
    };
    // The order here is the order in the menu. These entries appear in every mode that gets a
    // menu; those bound to a mode are added below.
    static const ImportEntry entries[] = {
        {1363, "Bankbuchungen (Kontoauszug camt.053/MT940 oder QIF)"},
        {1355, "CSV-Import"},
        {1356, "Starmoney-Import"},
        {25, "BankX-Import"},
        {1368, "Quicken-Import (QIF)"},
        {1359, "Fernwo-Import (Kontoauszug camt.053/MT940)", "importfernwoumsaetze"},
        {1360, "Vensora-Import (Kontoauszug camt.053/MT940)"},
        {1361, "Tormalin-Import (Kontoauszug camt.053/MT940)"},
        {1370, "Zelvanto-Import (Onlinebanking)", "importdravikumsaetze"},
        {1344, "Buchungen aus XML-Dateien importieren"},
        {1367, "Buchungen als XML-Datei speichern"},
        {1369, "Zuordnung der Buchungen"},
    };
    for (const ImportEntry& e : entries) {
        QAction* action = menu->addAction(QString::fromUtf8(e.text));
        action->setObjectName(QStringLiteral("import_%1").arg(e.id));
        // Copied into local values that the handler captures by value, because it runs when the
        // entry is chosen, long after this function has returned.
        const int id = e.id;
        // For entries without an action the pointer is null, and fromLatin1() turns that into an
        // empty string. That is what the tests below rely on to choose the way by id.
        const QString named = QString::fromLatin1(e.action);
        if (!named.isEmpty())
            action->setProperty("quonNamedAction", named);
        // The call is queued, so the handler returns and the menu can close before an import opens
        // its dialogs. With the window as context the connection ends when the window is
        // destroyed.
        connect(action, &QAction::triggered, this, [this, id, named] {
            if (!named.isEmpty())
                QMetaObject::invokeMethod(this, "specialAction", Qt::QueuedConnection, Q_ARG(QString, named));
            else
                QMetaObject::invokeMethod(this, "importFromOtherPrograms", Qt::QueuedConnection, Q_ARG(int, id));
        });
    }
    // Topics of another income-tax return of the same or the previous year.
    if (KLT::Project::isModiActive(EST_MODUL)) {
        QAction* partial = menu->addAction(QStringLiteral("Teile einer Einkommensteuererklärung"));
        partial->setObjectName(QStringLiteral("import_1312"));
        // Goes out as a posted window command, since importFromOtherPrograms() has no case for
        // 1312 and would ignore it.
        connect(partial, &QAction::triggered, this, [this] { KLT::global::PostQtWmCommand(*this, 1312, 0u); });
    }
    // The logbook's mobile import (39), the roster assistant (64).
    const auto importEntry = [this, menu](int id, const QString& text) {
        // Same pattern as in the loop above, for entries that run by id only. The inner handler
        // captures the id but not menu, so it does not depend on the menu pointer later.
        QAction* action = menu->addAction(text);
        action->setObjectName(QStringLiteral("import_%1").arg(id));
        connect(action, &QAction::triggered, this, [this, id] {
            QMetaObject::invokeMethod(this, "importFromOtherPrograms", Qt::QueuedConnection, Q_ARG(int, id));
        });
        return action;
    };
    if (KLT::Project::isModiActive(FAHRTENBUCH)) {
        // Offered only for the logbook mode; the dispatcher leads 39 to the assistant and 63 to
        // the same import that 36 uses.
        importEntry(39, QStringLiteral("Import aus einem mobilen Fahrtenbuch"));
        importEntry(63, QStringLiteral("Fahrten aus einer Fahrtenbuch-Datei importieren"));
    }
    // The income-tax return as an ELSTER program exported it.
    if (KLT::Project::isModiActive(EST_MODUL)) {
        importEntry(50, QStringLiteral("ELSTER-Daten aus einer XML-Datei importieren"));
        importEntry(51, QStringLiteral("ELSTER-Daten aus der Zwischenablage importieren"));
    }
    // Income-surplus accounting: the bookings of another case's cash book, and
    // this cash book's bookings for another case.
    if (KLT::Project::isModiActive(EUE)) {
        // Asks for the file, as 35 passes no path, and takes what the export entry below writes.
        importEntry(35, QStringLiteral("Buchungen einer Einnahmen-Überschuss-Rechnung importieren"));
        // The invoice book's customers and articles from an invoicing program's CSV files.
        for (const auto& [name, text] : {std::pair<const char*, const char*>{"importrebcsv", "Kunden in das Rechnungsbuch importieren (CSV)..."},
                                         {"importrebcsvart", "Artikel in das Rechnungsbuch importieren (CSV)..."}}) {
            QAction* action = menu->addAction(QString::fromUtf8(text));
            const QString named = QString::fromLatin1(name);
            // Drops the leading "import" of six letters, so "importrebcsv" becomes "import_rebcsv"
            // and not "import_importrebcsv". The property keeps the full name, which
            // specialAction() is called with.
            action->setObjectName(QStringLiteral("import_") + named.mid(6));
            action->setProperty("quonNamedAction", named);
            connect(action, &QAction::triggered, this, [this, named] {
                QMetaObject::invokeMethod(this, "specialAction", Qt::QueuedConnection, Q_ARG(QString, named));
            });
        }
        QAction* exportAction = menu->addAction(QStringLiteral("Buchungen des Kassenbuchs als CSV-Datei exportieren"));
        exportAction->setObjectName(QStringLiteral("export_buchungen_csv"));
        connect(exportAction, &QAction::triggered, this, [this] {
            QMetaObject::invokeMethod(this, "exportBuchungenToCSV", Qt::QueuedConnection, Q_ARG(int, 0));
        });
    }
    if (KLT::Project::isModiActive(EST_MODUL)) {
        // A second block for the same mode, kept apart so that these entries come after the ones
        // above. 37, 34 and 45 lead to the form import, 40 and 41 to importFromAdditionalModule().
        importEntry(64, QStringLiteral("Dienstplan"));
        // Exports of the landlord and office products and of the add-on modules.
        importEntry(37, QStringLiteral("Import aus QUON Vermieter"));
        importEntry(34, QStringLiteral("Import aus QUON Dorvak"));
        importEntry(45, QStringLiteral("Import aus orgaMAX Business Software"));
        importEntry(40, QStringLiteral("Minijobs im Privathaushalt übernehmen"));
        importEntry(41, QStringLiteral("Zuzahlungen zur Krankenkasse übernehmen"));
    }
    menu->setToolTipsVisible(true);
    return true;
}
