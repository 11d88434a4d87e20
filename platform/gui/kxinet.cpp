/*
 * Keeps two lists of named callbacks, one for the end of a case and one for the end of the
 * program, and runs them on request. The lists live as long as the process and are reached through
 * actions(), so registering, removing and running work on the same data. The update check stands
 * apart from them: it asks kxUpdate, hands the outcome to the main window, and then either stores
 * the newer version or, if the user asked, shows a message.
 */
#include "kxinet.h"

#include "kxcommonapplication.h"
#include "kxmainwindow.h"
#include "kxupdate.h"

#include <platform/core/optionsglobal.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/log.h>

#include <QCoreApplication>
#include <QList>
#include <QPair>
#include <QStringList>

namespace {

QList<QPair<QString, kxInet::Action>>& actions(kxInet::When when)
{
    static QList<QPair<QString, kxInet::Action>> lists[2];
    return lists[when == kxInet::ProjectEnd ? 0 : 1];
}

void run(kxInet::When when, const char* what)
{
    // A copy: an action may register or remove actions.
    const auto list = actions(when);
    // The number logged includes entries with an empty function, which the loop skips. As the copy
    // is what runs, an action removed by an earlier one is still called this time, and one added
    // waits for the next run.
    kx_logInfo(QStringLiteral("%1: %2 Aktionen").arg(QLatin1String(what)).arg(list.size()));
    for (const auto& a : list)
        if (a.second)
            a.second();
}

} // namespace

void kxInet::addAction(When when, const QString& name, Action action)
{
    // Replacing also moves the name to the end: after A and B, registering A again gives the order
    // B, A.
    removeAction(when, name);
    actions(when).append({name, std::move(action)});
}

void kxInet::removeAction(When when, const QString& name)
{
    auto& list = actions(when);
    // Runs backwards, so that a removal does not shift the entries still to be looked at.
    for (int i = list.size() - 1; i >= 0; --i)
        if (list.at(i).first == name)
            list.removeAt(i);
}

QStringList kxInet::actionNames(When when)
{
    QStringList names;
    for (const auto& a : actions(when))
        names << a.first;
    return names;
}

void kxInet::callActionsOnProjectEnd() { run(ProjectEnd, "kxInet::callActionsOnProjectEnd"); }

void kxInet::callActionsOnEnd() { run(End, "kxInet::callActionsOnEnd"); }

int kxInet::checkUpdateProcess(unsigned flags)
{
    kxUpdateInfo update;
    QString why;
    const bool found = kxUpdate::newestProgramUpdate(update, &why);
    // The main window records what the check found (the ELSTER component's age).
    if (auto* window = qobject_cast<kxCommonMainWindow*>(kxCommonApplication::commonMainWidget())) {
        kxUpdateInfo record = update;
        record.kind = kxUpdateInfo::Programm;
        // "gelesen" is 1 when an update folder is set and the check either found something or gave
        // no reason against it. No find and no reason gives gelesen 1, neuer 0; no find with a
        // reason gives 0 and 0.
        record.gelesen = (found || why.isEmpty()) && !kxUpdate::folder().isEmpty() ? 1 : 0;
        record.neuer = found ? 1 : 0;
        window->afterUpdateCheck(&record);
    }
    if (found) {
        kxOptionsGlobal::updateOptionData(DatenTyp(update.version), QStringLiteral("UpdateServerVersionProgramm"),
                                          QStringLiteral("Private"));
        return 1;
    }
    if (flags & 0x8000u)
        kltMessageHinweis(kxCommonApplication::appMainWidget(false),
                          why.isEmpty() ? QStringLiteral("Ihr Programm ist auf dem neuesten Stand (Version %1).")
                                              .arg(QCoreApplication::applicationVersion().toHtmlEscaped())
                                        : KltServices::literalText(why),
                          false, QStringLiteral("Programm-Aktualisierung"));
    return 0;
}
