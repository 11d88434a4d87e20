/*
 * Runs an export of accounting or logbook data into the folder GDP_Export and tells the user how
 * it went. The command maps the export type to a kind, lets the wizard fill the settings and hands
 * them to the writer, whose table drivers share one XML tree that index.xml is then written from.
 * Errors travel through a shared list of run failures rather than the return value, so the writer
 * clears it at the start and the command reads it straight afterwards. Locking the bookings comes
 * last and is offered for accounting data only.
 */
#include "gdpduexport.h"

#include "gdpduexportsettings.h"
#include "gdpduindex.h"
#include "gdpdutabellen.h"
#include "gdpdutablefile.h"
#include "gdpduwizzardDlg.h"

#include <platform/accounting/kontoglobal.h>
#include <platform/core/datehelper.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/quonini.h>
#include <platform/expressions/parserreplace.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/desktop.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QDir>
#include <QFileInfo>

namespace {

const QString ExportFolder = QStringLiteral("GDP_Export");

void failure(const QString& text)
{
    gdpdu_addRunFailure(text);
}

} // namespace

// Tries the remembered folder, then the global option SaveDir, then the writeable home directory.
// The first two count only if they still exist as directories, so a folder deleted since the last
// export falls through to the next choice.
QString gdpdu_startFolder(const QString& remembered)
{
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir())
        return remembered;
    QString folder = kxOptionsGlobal::getOptionData(QStringLiteral("SaveDir")).toQString();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = KLT_ApplicationDirectories::getWriteableHomeDir();
    return folder;
}

// Picks the earlier of today and 31 December of the book's tax year. On 10 March 2024, tax year
// 2023 gives 31.12.2023 and tax year 2024 gives 10.03.2024. Callers must test isValid before they
// use the result.
zDate gdpdu_lockTarget()
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
    // Nothing to lock: no booking after the lock date.
    if (!book || !book->isFestschreibungMoeglich())
        return zDate::badDate();
    const zDate today = DateHelper::today();
    const zDate yearEnd = DateHelper::fromDMYtoDate(31, 12, book->getSteuerjahr());
    const zDate target = yearEnd < today ? yearEnd : today;
    // An equal date counts as done too: if the books are locked up to 31.12.2023 and the target is
    // the same day, the test below yields badDate.
    const zDate current = book->getFestgeschriebenBis(nullptr);
    // A lock date is never moved back: bookings once locked stay locked.
    if (current.isValid() && !(current < target))
        return zDate::badDate();
    return target;
}

// Works out the target itself instead of taking it from the caller. False stands both for no date
// to lock and for a failed setFestgeschriebenBis; gdpdu_askAndLock tests for the first before it
// calls.
bool gdpdu_lockBookings()
{
    const zDate target = gdpdu_lockTarget();
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
    return target.isValid() && book && book->setFestgeschriebenBis(target, nullptr, true);
}

// Each path returns a plain-text status for the closing message, whether or not anything was
// locked. The caller escapes it for HTML, so markup added to a returned sentence would show up as
// text.
QString gdpdu_askAndLock(QWidget* window)
{
    KontoGlobal* book = GetKontoGlobal(ProjektIndex::activeIndex(), false);
    const zDate current = book ? book->getFestgeschriebenBis(nullptr) : zDate::badDate();
    // Worded before anything changes, because it is reused in the question and in each answer that
    // leaves the old lock date in place.
    const QString now = current.isValid()
                            ? QStringLiteral("Die Buchungen sind bis einschließlich %1 festgeschrieben.")
                                  .arg(current.getString(QStringLiteral("dd.mm.yyyy")))
                            : QStringLiteral("Es sind noch keine Buchungen festgeschrieben.");
    const zDate target = gdpdu_lockTarget();
    if (!target.isValid())
        return now;
    kltMessageQuestion ask(window,
                           QStringLiteral("Die Finanzverwaltung erwartet, dass exportierte Buchungen nicht mehr geändert "
                                          "werden. Sollen alle Buchungen bis einschließlich %1 festgeschrieben werden? "
                                          "Festgeschriebene Buchungen lassen sich danach nur noch durch Gegenbuchungen "
                                          "ändern.<br/><br/>%2")
                               .arg(target.getString(QStringLiteral("dd.mm.yyyy")), now),
                           false, QStringLiteral("Buchungen festschreiben"));
    if (!ask.isYes())
        return now + QStringLiteral(" Die Buchungen wurden nicht festgeschrieben.");
    if (!gdpdu_lockBookings())
        return now + QStringLiteral(" Die Buchungen konnten nicht festgeschrieben werden: ")
               + (book ? book->lastError() : QString());
    return QStringLiteral("Die Buchungen sind jetzt bis einschließlich %1 festgeschrieben.")
        .arg(target.getString(QStringLiteral("dd.mm.yyyy")));
}

int gdpdu_writeExport(GDPDUExportSettings* settings)
{
    // Without this, failures left from an earlier run would make this one return 0.
    gdpdu_clearRunFailures();
    if (!settings)
        return 0;
    // The arg call with several values fills them in one pass, so a folder name that itself
    // contains %2 is not expanded again.
    const QString indexPath = QStringLiteral("%1/%2/%3").arg(settings->folder, ExportFolder, QStringLiteral("index.xml"));
    const QString exportDir = QStringLiteral("%1/%2").arg(settings->folder, ExportFolder);
    kxDomDocumentExportTree tree(QString::fromLatin1(kxDomDocumentExportTree::DocType));
    // Who supplies the data: the business of the books and its address.
    QString supplier, location;
    gdpdu_dataSupplier(supplier, location);
    tree.createDataSet(supplier, location,
                       settings->kind == GDPDUExportSettings::KindFabu ? QStringLiteral("Fahrtenbuch")
                                                                        : QStringLiteral("Einnahmen-Überschuss-Rechnung"));
    int count = 0;
    // The size is tested first because at() must not be called past the end; a missing slot counts
    // as not selected.
    const auto selected = [settings](int slot) {
        return settings->years.size() > slot && settings->years.at(slot)->selected;
    };
    if (settings->kind == GDPDUExportSettings::KindEur) {
        if (selected(0))
            count = gdpdu_exportEurTabellen(*settings, 0, nullptr, &tree);
        if (selected(1))
            count += gdpdu_exportEurTabellen(*settings, 1, nullptr, &tree);
    } else if (settings->kind == GDPDUExportSettings::KindFabu) {
        if (selected(1))
            count += gdpdu_exportFabuTabellen(*settings, 1, nullptr, &tree);
    }
    // The index is written only for a complete set: with six tables written and one failure
    // recorded, the answer is 0 and the function stops here.
    if (!gdpdu_runFailures().isEmpty() || count <= 0)
        return gdpdu_runFailures().isEmpty() ? count : 0;
    if (!tree.writeTreeFile(indexPath, 1)) {
        failure(QStringLiteral("Die Beschreibung %1 lässt sich nicht schreiben: %2")
                    .arg(QDir::toNativeSeparators(indexPath), tree.errorString()));
        return 0;
    }
    QString why;
    if (!gdpdu_copyResourceFile(exportDir, 0, &why)) {
        failure(QStringLiteral("Die Datei %1 lässt sich nicht schreiben: %2").arg(gdpdu_resourceFileName(0), why));
        return 0;
    }
    if (settings->kind == GDPDUExportSettings::KindFabu && !gdpdu_copyResourceFile(exportDir, 1, &why)) {
        failure(QStringLiteral("Die Datei %1 lässt sich nicht schreiben: %2").arg(gdpdu_resourceFileName(1), why));
        return 0;
    }
    return count;
}

void gdpdu_exportToOtherPrograms(QWidget* window, int exportType, QuonIni& ini)
{
    // Each kind has its own ini key, so the accounting and the logbook export remember separate
    // folders.
    int kind = 0;
    QString key;
    if (exportType == 30) {
        kind = GDPDUExportSettings::KindEur;
        key = QStringLiteral("LastGDPDir");
    } else if (exportType == 46) {
        kind = GDPDUExportSettings::KindFabu;
        key = QStringLiteral("LastFABUGDPDir");
    } else {
        klt_logAssert("mainapp/quonexpo", 218, QStringLiteral("false") + QLatin1Char(' ')
                                                   + QStringLiteral("Unbekannter ExportType"));
        return;
    }
    QString folder = gdpdu_startFolder(ini.getString(key, QString()));
    GDPDUExportSettings settings;
    if (GDPDUWizzardDialog::start(window, &settings, &kind, &folder) != GDPDUWizzardDialog::Finished)
        return;
    const int count = gdpdu_writeExport(&settings);
    // The list is looked at before count, because count is 0 both after a failure and when no
    // table was produced; only the list tells the two apart.
    const QStringList failures = gdpdu_runFailures();
    if (!failures.isEmpty()) {
        KltServices::Message::message(nullptr, QStringLiteral("Datenexport"),
                                      QStringLiteral("Der Export ist fehlgeschlagen; es wurde keine Beschreibung "
                                                     "(index.xml) geschrieben und nichts festgeschrieben.\n\n")
                                          + failures.join(QLatin1Char('\n')));
        return;
    }
    if (count <= 0) {
        KltServices::Message::message(nullptr, QStringLiteral("Datenexport"),
                                      QStringLiteral("Sie haben keine Dateien erzeugt."));
        return;
    }
    // Stored only after a successful run, so a cancelled or failed one keeps the earlier start
    // folder.
    ini.writeString(key, folder);
    // Locking the exported bookings is the user's choice, with the date shown.
    const QString lock = kind == GDPDUExportSettings::KindEur ? gdpdu_askAndLock(window) : QString();
    const QString shown = KLT::global::kx_toNativeSeparators(folder + QStringLiteral("/") + ExportFolder);
    // The message is HTML and contains a $TR macro, so the path is both escaped and passed through
    // kx_macroLiteral. Each arg call binds only to the literal directly before it, so a percent
    // sign in the path cannot disturb the other parts.
    const QString text = QStringLiteral("<p>Ihre Daten wurden erfolgreich exportiert.</p>")
                         + QStringLiteral("<p><b>Verzeichnis: </b>%1</p>")
                               .arg(kx_macroLiteral(shown.toHtmlEscaped()))
                         + (lock.isEmpty() ? QString() : QStringLiteral("<p>%1</p>").arg(lock.toHtmlEscaped()))
                         + QStringLiteral("<p><b>Hinweis:</b><br>")
                         + QStringLiteral("Die Daten sind für die Verarbeitung durch die Programme der Finanzverwaltung "
                                          "aufgearbeitet und gespeichert worden. $TR(Der_PROGNAME) kann die exportierten "
                                          "Dateien nicht wieder einlesen.</p>");
    using Base = KLT::SelectionMessageBoxBase::ButtonBase;
    const QVector<KltServices::SelectionMessage<void>::Button> choices = {
        Base(QStringLiteral("ICON_ORDNER"), QSize(24, 24), QStringLiteral("Verzeichnis öffnen"), QString(), QString())};
    const int chosen = KltServices::SelectionMessage<void>::select(window, QStringLiteral("Daten exportiert"), text,
                                                                   choices, KLT::DialogButton::ButtonType(1), QString());
    // 0 is the position of the only entry in choices, the button that opens the folder.
    if (chosen == 0)
        KltServices::Desktop::openFile(shown);
}
