/*
 * Lookups and text builders that the import code consults around an import, plus one function at
 * the end that stores bookings itself. An import id leads to a source name and type, the active
 * program mode leads to a destination, and the counters gathered while storing become one message
 * with title, text and error flag. Those functions keep no state between calls, so they need no
 * particular order. The backup function writes a file and answers its path, or an empty string
 * once a step fails. The cash book function needs an open case: it converts the records, stores
 * them, reads the outcome back from the book and shows the message.
 */
#include <mainapp/imports/importdecisions.h>

#include <platform/core/datapath.h>
#include <platform/core/globalinst.h>
#include <platform/core/project.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxnaviview.h>
#include <platform/imports/importhelper.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/privatefiles.h>
#include <platform/system/safefile.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ImportDecisions {

// The name, not the type, tells whether an id is known: 1370 has a name but type -1, the same type
// an unknown id gets. Types are not unique either, since 1359 and 1363 both give 3, so an id
// cannot be derived back from a type.
Source source(int importId)
{
    switch (importId) {
    case 25: return {QStringLiteral("BankX-Import"), 12};
    case 1355: return {QStringLiteral("CSV-Import"), 2};
    case 1356: return {QStringLiteral("Starmoney-Import"), 1};
    case 1359: return {QStringLiteral("Fernwo-Import"), 3};
    case 1360: return {QStringLiteral("Vensora-Import"), 5};
    case 1361: return {QStringLiteral("Tormalin-Import"), 10};
    case 1368: return {QStringLiteral("Quicken-Import"), 7};
    case 1370: return {QStringLiteral("Zelvanto-Import"), -1};
    case 1363: return {QStringLiteral("Bankbuchungen-Import"), 3};
    default: return {};
    }
}

// Built on the table in source(), so a new bank source needs its entry there and nothing here. The
// dispatcher asks this before its switch, which has no case for these ids.
bool isBankImport(int importId)
{
    return !source(importId).name.isEmpty();
}

// This list is kept apart from the table in source(): the bank sources 1360 and 1370 are missing
// here and so start without the birth date, while ids such as 34 or 40 are listed without being
// bank sources.
bool needsPersonalData(int importId)
{
    static const int ids[] = {25, 34, 35, 36, 37, 40, 41, 45, 1344, 1355, 1356, 1359, 1361, 1363, 1368};
    for (int id : ids)
        if (id == importId)
            return true;
    return false;
}

// One active mode of the list is enough. The dispatcher combines this with needsPersonalData(), so
// in other modes even a listed id starts without the check.
bool personalDataModeActive()
{
    for (quint32 mode : {0x4u, 0x20u, 0x10u, 0x1u, 0x2u})
        if (KLT::Project::isModiActive(mode))
            return true;
    return false;
}


FormImport formImport(int importId)
{
    // 34 and 45 share this introduction and differ only in the product name put in twice. The
    // $TR(...) parts stay in the text as they are; nothing in this function replaces them.
    const auto office = [](const QString& name) {
        return QStringLiteral("<p>Dieser Assistent ermöglicht Ihnen Daten aus ") + name + QStringLiteral(" ")
            + QStringLiteral("in $TR(den_PROGNAMEN) zu übernehmen.</p><p>Dazu müssen Sie die ") + QStringLiteral("Daten in ")
            + name + QStringLiteral(" zunächst exportieren. Dann wählen Sie mit Hilfe ")
            + QStringLiteral("dieses Assistenten die exportierte Datei und importieren die Daten. ")
            + QStringLiteral("Die Daten werden in die Eingabemasken für Einkünfte aus Gewerbebetrieb, ")
            + QStringLiteral("aus nichtselbständiger Arbeit oder aus Land- und Forstwirtschaft übernommen.</p>")
            + QStringLiteral("<p>Nach Abschluss des Assistenten kontrollieren Sie bitte die Daten in den Eingabemasken. ")
            + QStringLiteral("Ist alles OK, können Sie das Formular zur Einnahmen-Überschuss-Rechnung, ")
            + QStringLiteral("das im Rahmen der Abgabe der Einkommensteuererklärung benötigt wird, ausdrucken ")
            + QStringLiteral("oder über das Internet an das Finanzamt übermitteln.</p>");
    };
    switch (importId) {
    case 34:
        return {8, QStringLiteral("Import aus QUON Dorvak"), office(QStringLiteral("QUON Dorvak"))};
    case 45:
        return {8, QStringLiteral("Import aus orgaMAX Business Software"), office(QStringLiteral("orgaMAX"))};
    case 37:
        return {7, QStringLiteral("Import aus QUON Vermieter"),
                QStringLiteral("<p>Dieser Assistent ermöglicht Ihnen Daten aus dem QUON Vermieter ")
                    + QStringLiteral("in $TR(den_PROGNAMEN) zu übernehmen.</p><p>Dazu müssen Sie die ")
                    + QStringLiteral("Daten im QUON Vermieter zunächst exportieren. Dann wählen Sie mit Hilfe ")
                    + QStringLiteral("dieses Assistenten die exportierte Datei und importieren die Daten. ")
                    + QStringLiteral("Die Daten werden in die Eingabemasken für die Vermietung bzw. für Beteiligungen "
                                     "$TR(des_PROGNAMENS) übernommen.</p>")
                    + QStringLiteral("<p>Nach Abschluss des Assistenten kontrollieren Sie bitte die Daten in den "
                                     "Eingabemasken. ")
                    + QStringLiteral("Ist alles OK, können Sie die Daten in den Steuerformularen ausdrucken ")
                    + QStringLiteral("oder über das Internet an das Finanzamt übermitteln.</p>")};
    // Answers the struct's defaults, kind 0 with empty title and text, so a caller can tell an id
    // without a form import by the kind.
    default:
        return {};
    }
}


// The tests run in order and the first match wins: a mode that met both masks would go to the cash
// book. The import tree is the fallback and needs no mode of its own.
Destination destination()
{
    if (KLT::Project::isModiActive(EUE | EUE_EUR))
        return Destination::CashBook;
    if (KLT::Project::isModiActive(EST | PROGNOSE))
        return Destination::BookingTable;
    return Destination::ImportTree;
}

// The constant for "not relevant" is compared before the length, so such a booking cannot slip
// into categorised whatever the length of that constant. Exactly one counter grows per call, so
// after one call for each new booking the three add up to the number of new bookings.
void ImportCounts::countCategory(const QString& category)
{
    // Only a tax category (seven digits) counts as judged; anything else
    // the engine left is open.
    if (category == KLT::BoxItem::TaxCategory_SteuerlicheNichtRelevant)
        ++notRelevant;
    else if (category.size() == 7)
        ++categorised;
    else
        ++open;
}

// The tests go from the worst outcome to the best: a failed store, an empty file, nothing new, and
// last the table. The later texts rely on the earlier returns, so the table is reached only when
// something was added or completed.
Message boxItemResult(const ImportCounts& c, KLT::ImportBoxItemError error)
{
    // "Nothing changed" is an answer of a store that worked, so it passes on to the counts, which
    // then choose the "already there" text.
    if (error != KLT::ImportBoxItemNoError && error != KLT::ImportBoxItemNothingChanged)
        return {QStringLiteral("Import fehlgeschlagen"),
                QStringLiteral("Die Buchungen konnten nicht in den Fall übernommen werden. Es wurde nichts "
                               "übernommen."),
                true};
    if (c.read == 0)
        return {QStringLiteral("Keine neuen Buchungen"),
                QStringLiteral("Die Datei enthält keine Buchungen. Es wurde nichts übernommen.")};
    // Completed bookings count as a change: with 5 read, 0 added and 2 completed the user still
    // gets the table, showing 0 new, 5 known and 2 of them completed.
    if (c.added == 0 && c.completed == 0)
        return {QStringLiteral("Keine neuen Buchungen"),
                c.read == 1 ? QStringLiteral("Die Buchung der Datei ist bereits im Fall gespeichert. Es wurde nichts "
                                             "übernommen.")
                            : QStringLiteral("Alle %1 Buchungen der Datei sind bereits im Fall gespeichert. Es wurde "
                                             "nichts übernommen.")
                                  .arg(c.read)};
    QString text = QStringLiteral("<table>"
                                  "<tr><td>Gelesen:</td><td align=\"right\">%1</td></tr>"
                                  "<tr><td>Neu übernommen:</td><td align=\"right\">%2</td></tr>"
                                  "<tr><td>Bereits vorhanden:</td><td align=\"right\">%3</td></tr>")
                       .arg(c.read)
                       .arg(c.added)
                       .arg(c.known);
    // The completed bookings are a share of the known ones in the row above, not an addition to
    // them, and the row is left out when there are none.
    if (c.completed > 0)
        text += QStringLiteral("<tr><td>&nbsp;&nbsp;davon ergänzt:</td><td align=\"right\">%1</td></tr>").arg(c.completed);
    // These three rows divide the new bookings only; a known booking whose category was filled in
    // shows up in the completed row instead.
    text += QStringLiteral("<tr><td colspan=\"2\"><br>Von den neuen Buchungen:</td></tr>"
                           "<tr><td>einer Steuerkategorie zugeordnet:</td><td align=\"right\">%1</td></tr>"
                           "<tr><td>steuerlich nicht relevant:</td><td align=\"right\">%2</td></tr>"
                           "<tr><td>noch offen (nicht kategorisiert):</td><td align=\"right\">%3</td></tr>"
                           "</table>")
                .arg(c.categorised)
                .arg(c.notRelevant)
                .arg(c.open);
    if (c.categorised > 0)
        text += QStringLiteral("<br>Die zugeordneten Buchungen übernehmen Sie in den passenden Formularen mit "
                               "\"Passende Buchungen übernehmen\" in Ihre Steuererklärung.");
    if (c.open > 0)
        text += QStringLiteral("<br>Die offenen Buchungen ordnen Sie in der Übersicht der Buchungen einer Kategorie "
                               "zu.");
    // The notice is plain text while the message is HTML, so it is escaped here; without that a
    // "<" or "&" in it would be read as markup.
    if (!c.notice.isEmpty())
        text += QStringLiteral("<br><br>") + c.notice.toHtmlEscaped();
    return {QStringLiteral("Buchungen übernommen"), text};
}

Message cashBookResult(int read, int added, const QString& error)
{
    // A non-empty error text is the only sign of failure here and goes before the counts. The
    // sentence adds its own full stop after the text, so the error is expected without one.
    if (!error.isEmpty())
        return {QStringLiteral("Import fehlgeschlagen"),
                QStringLiteral("Die Umsätze konnten nicht in das Kassenbuch übernommen werden. Es wurde nichts "
                               "übernommen.\n%1.")
                    .arg(error),
                true};
    if (added == 0)
        return {QStringLiteral("Keine neuen Umsätze"),
                read == 0 ? QStringLiteral("Die Datei enthält keine Umsätze. Es wurde nichts übernommen.")
                          : QStringLiteral("Alle %1 Umsätze der Datei sind bereits im Kassenbuch. Es wurde nichts "
                                           "übernommen.")
                                .arg(read)};
    QString text = added == 1 ? QStringLiteral("Ein Umsatz wurde in das Kassenbuch übernommen.")
                              : QStringLiteral("%1 Umsätze wurden in das Kassenbuch übernommen.").arg(added);
    // The difference is what the book held before: read 10 and added 7 gives " 3 Umsätze", read 8
    // and added 7 the singular sentence, and read 7 and added 7 adds nothing.
    if (read - added == 1)
        text += QStringLiteral(" Ein Umsatz der Datei war bereits im Kassenbuch.");
    else if (read > added)
        text += QStringLiteral(" %1 Umsätze der Datei waren bereits im Kassenbuch.").arg(read - added);
    return {QStringLiteral("Umsätze übernommen"), text};
}

// Only puts the path together and does not create the folder; backupCaseFile() does that before it
// copies.
QString backupFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("Sicherungen"));
}

// Works on the file on disk, so changes of the open case that are not saved yet are not in the
// copy. A missing case file gives an empty answer without a log entry, the later failures also
// write a warning.
QString backupCaseFile(const QString& caseFile, const QString& label)
{
    const QFileInfo info(caseFile);
    if (!info.isFile())
        return QString();
    const QString folder = backupFolder();
    if (!KltPrivateFiles::makeFolder(folder)) {
        kx_logWarning(QStringLiteral("Sicherungsordner %1 nicht anlegbar").arg(folder));
        return QString();
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = QDir(folder).filePath(
        QStringLiteral("%1_%2_%3.%4").arg(info.completeBaseName(), label, stamp, info.suffix()));
    // The stamp is exact to the second, so two copies within one second would meet under one name.
    // The second then gets "-2" after the stamp, the next "-3", until a name is free, and an
    // earlier copy is not overwritten.
    for (int n = 2; QFileInfo::exists(target); ++n)
        target = QDir(folder).filePath(
            QStringLiteral("%1_%2_%3-%4.%5").arg(info.completeBaseName(), label, stamp).arg(n).arg(info.suffix()));
    // A backup appears only whole (a kill during the copy leaves none under
    // its name) and is the user's alone.
    QString why;
    // The rights are narrowed only once the copy has succeeded, because the second call is skipped
    // when the first one fails. Either failure leads to an empty answer, so a path is returned
    // only when both steps worked.
    if (!KltSafeFile::copy(caseFile, target, &why) || !KltPrivateFiles::narrowFile(target)) {
        kx_logWarning(QStringLiteral("Sicherung %1 nicht geschrieben: %2").arg(target, why));
        return QString();
    }
    return target;
}

// "liste" becomes "liste.xml" and "liste.xml.alt" stays as it is, while "LISTE.XML" becomes
// "LISTE.XML.xml" because the search minds the case.
QString withXmlSuffix(const QString& name)
{
    return name.contains(QLatin1String(".xml")) ? name : name + QStringLiteral(".xml");
}

int childIdOfPage(const QString& dlgPath)
{
    if (dlgPath.isEmpty())
        return 0;
    // Tested before the navigation tree is asked, so these pages get their fixed id even when
    // there is no tree. The path is upper-cased for this comparison only; the search in the tree
    // below uses the spelling passed in.
    if (kxPath(dlgPath.toUpper()).startsWith(kxPath(QStringLiteral("KONT_EUER[M]"))))
        return EurDialogChildId;
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    const kxNaviNode* node = tree ? tree->findByPath(dlgPath) : nullptr;
    return node ? node->formNr : 0;
}

QString importTreeName()
{
    return GlobalInst::instance().isFENKO() ? QStringLiteral("Fenko") : QStringLiteral("QUON-Varkel-Import");
}

} // namespace ImportDecisions

int storeQifBookingsInCashBook(QList<HbsQifBuchung>* records, QList<STBStruct>* rows, int importType)
{
    QWidget* parent = kxCommonApplication::appMainWidget(false);
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
    QSqlDatabase* db = book ? book->GetDBConnectKonto_Ptr() : nullptr;
    // Covers both no book and a book without a connection. Only an existing book can give its own
    // error text, so the other case gets a fixed one.
    if (!db) {
        const ImportDecisions::Message m = ImportDecisions::cashBookResult(
            0, 0, book ? book->lastError() : QStringLiteral("Es ist kein Fall geöffnet"));
        kltMessageError(parent, m.text, false, m.title);
        return 0;
    }
    // Has to be read before the update, as the rows to be stored take their keys from here on:
    // with 41 as the highest key the first new turnover gets 42.
    const unsigned long start = book->getMaxKey(db, KontoGlobal::UmsatzTable) + 1;
    // Fills rows from the records; the update below works on rows alone, so this step cannot move
    // behind it.
    KLT::Importhelper::convertHbsQif2STB(records, rows, importType);
    book->updateUmsatz(start, rows);
    // The book keeps only the outcome of its last update, so it is fetched before anything else
    // can use the book.
    const KontoGlobal::UpdateResult result = book->lastUpdate();
    kx_logInfo(QStringLiteral("Kassenbuch: %1 Umsätze gelesen, %2 neu%3")
                   .arg(result.read)
                   .arg(result.added)
                   .arg(result.failed ? QStringLiteral(", fehlgeschlagen: ") + book->lastError() : QString()));
    // The error text is passed only after a failure, because cashBookResult() takes a non-empty
    // text as a failure whatever the counts say.
    const ImportDecisions::Message m =
        ImportDecisions::cashBookResult(result.read, result.added, result.failed ? book->lastError() : QString());
    if (m.isError) {
        kltMessageError(parent, m.text, false, m.title);
        return 0;
    }
    kltMessageHinweis(parent, m.text, false, m.title);
    // Also reached when no turnover was new. The caller takes 1 as leave to offer the turnovers
    // still waiting in the book.
    return 1;
}
