/*
 * Decides whether a command id can be taken now, from two sources: a static table of id ranges
 * whose function is not built, and a check that the page a help command opens is installed. The
 * availability test, the missing-function name and the tooltip all draw on these two, so they
 * agree with each other. The dispatch answers use the table alone: they log the command, may show
 * a notice, and return 1 so that the command counts as taken.
 */
#include <mainapp/commands/commandavailability.h>

#include <mainapp/commands/commandids.h>
#include <mainapp/commands/commandrouting.h>
#include <mainapp/commands/viewcommandids.h>
#include <platform/core/globalinst.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QStringList>

namespace CommandAvailability {

const QVector<Unbuilt>& unbuiltTable()
{
    // A row goes when its function is built; the dispatch tests check that
    // every row still ends in "noch nicht verfügbar".
    static const QVector<Unbuilt> rows = {
        {viewcmd::EueFormular, viewcmd::EueFormular, "EÜR-Formulare", "EÜR-Formulare", Answer::AtOnce,
         "the official income-surplus form pages are not part of our form set"},
        {1622, 1622, "Urteile zum Thema", "Urteile-Flyout", Answer::AtOnce,
         "no collection of court decisions comes with the program"},
        {viewcmd::FormularerfassungInstalliert, viewcmd::FormularerfassungInstalliert, "Formularerfassung",
         "Formularerfassung", Answer::AtOnce, "the form-entry module is a separate product"},
    };
    return rows;
}

const Unbuilt* unbuilt(quint16 id)
{
    // Both ends of a range belong to it, and the first matching row wins, so an overlapping later
    // row would not be reached for the shared ids.
    for (const Unbuilt& row : unbuiltTable())
        if (id >= row.first && id <= row.last)
            return &row;
    return nullptr;
}

bool isHelpCommand(quint16 id)
{
    return (id >= cmd::ProgramHelp && id <= cmd::ContextHelp) || id == cmd::VersionNotes;
}

QString versionNotesPage(const QString& applicationVersion)
{
    // "3.1.7" gives major 3 and minor 1. For "3" the second part is an empty string, toInt fails,
    // and the page is asked for with false as the first argument.
    const QStringList parts = applicationVersion.split(QLatin1Char('.'));
    bool okMajor = false;
    bool okMinor = false;
    const int major = parts.value(0).toInt(&okMajor);
    const int minor = parts.value(1).toInt(&okMinor);
    return CommandRouting::versionHelpPage(okMajor && okMinor, major, minor);
}

bool helpPageExists(quint16 id)
{
    const GlobalInst& g = GlobalInst::instance();
    switch (id) {
    case cmd::ProgramHelp:
        return KLT::QuonHelp::hasPage(g.Getquon_hlp(), QString());
    case cmd::GeneralHelp:
    case cmd::ContextHelp:  // without a dialog of its own the context help is the general help
        return KLT::QuonHelp::hasPage(g.Getfachhilf_hlp(), QString());
    case cmd::VersionNotes: {
        const QString page = versionNotesPage(QCoreApplication::applicationVersion());
        // The empty name is ruled out first, so an unreadable version counts as a missing page.
        return !page.isEmpty() && KLT::QuonHelp::hasPage(CommandRouting::versionHelpFile(), page);
    }
    default:
        return false;
    }
}

bool isAvailable(quint16 id)
{
    if (unbuilt(id))
        return false;
    // An id in neither the table nor the help commands counts as available, unknown ids included.
    return !isHelpCommand(id) || helpPageExists(id);
}

QString missingFunction(quint16 id)
{
    // The table comes before the help check, the same order as in isAvailable.
    if (const Unbuilt* row = unbuilt(id))
        return QString::fromUtf8(row->function);
    if (isHelpCommand(id) && !helpPageExists(id))
        return id == cmd::VersionNotes ? QStringLiteral("Versionshinweise") : QStringLiteral("Hilfe");
    return QString();
}

QString toolTip(quint16 id)
{
    const QString what = missingFunction(id);
    return what.isEmpty() ? QString() : QStringLiteral("Noch nicht verfügbar: ") + what;
}

bool answersAtOnce(quint16 id)
{
    const Unbuilt* row = unbuilt(id);
    return row && row->answer == Answer::AtOnce;
}

int notYetAvailable(quint16 id)
{
    const Unbuilt* row = unbuilt(id);
    if (!row) {
        // A row that gave up although the table says its function is built.
        KLT_LOG_ASSERT(QStringLiteral("Befehl %1 fehlt in der Tabelle der fehlenden Funktionen").arg(id));
        kx_logInfo(QStringLiteral("%1: noch nicht verfügbar").arg(id));
        return 1;
    }
    kx_logInfo(QStringLiteral("%1 (%2): noch nicht verfügbar").arg(QString::fromUtf8(row->step)).arg(id));
    return 1;
}

int answerAtOnce(QWidget* parent, quint16 id)
{
    // The log entry is written first; the notice needs a row, because its text names the row's
    // function.
    const int answer = notYetAvailable(id);
    if (const Unbuilt* row = unbuilt(id))
        kltMessageHinweis(parent,
                          QStringLiteral("Diese Funktion ist noch nicht verfügbar: %1.").arg(QString::fromUtf8(row->function)));
    return answer;
}

} // namespace CommandAvailability
