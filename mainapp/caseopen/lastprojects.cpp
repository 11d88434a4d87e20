/*
 * Keeps a short list of case file paths in the ini and turns it into numbered menu actions. The
 * list is read afresh through entries() on each use, and both record() and remove() write it back
 * whole through store(), so no copy lives between calls. Numbers count from 1 in the ini keys, the
 * menu and the command ids, while the string list counts from 0.
 */
#include <mainapp/caseopen/lastprojects.h>

#include <platform/core/quonini.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>

namespace {

QString key(int n)
{
    return QStringLiteral("LastProject%1").arg(n);
}

// Compares the absolute, cleaned spelling of both paths; symbolic links are not resolved and
// letter case counts.
bool samePath(const QString& a, const QString& b)
{
    return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
}

void store(const QStringList& list)
{
    QuonIni ini;
    // Slots past the end are removed, or entries() would bring old paths back: with three paths,
    // LastProject4 to LastProject8 go.
    for (int n = 1; n <= LastProjects::MaxEntries; ++n) {
        if (n <= list.size())
            ini.writeString(key(n), list.at(n - 1));
        else if (ini.contains(key(n)))
            ini.remove(key(n));
    }
    if (!list.isEmpty())
        ini.writeString(QStringLiteral("LastProject"), list.first());
}

} // namespace

namespace LastProjects {

QStringList entries()
{
    QuonIni ini;
    QStringList list;
    // Empty slots are skipped, so a path may get a lower number than its key until the next
    // store() closes the gap.
    for (int n = 1; n <= MaxEntries; ++n) {
        const QString path = ini.getString(key(n));
        if (!path.isEmpty())
            list << path;
    }
    return list;
}

QString entry(int n)
{
    const QStringList list = entries();
    return n >= 1 && n <= list.size() ? list.at(n - 1) : QString();
}

void record(const QString& path)
{
    if (path.isEmpty())
        return;
    QStringList list = entries();
    // Runs backwards so that removeAt() does not shift indexes still to be visited.
    for (int i = list.size() - 1; i >= 0; --i)
        if (samePath(list.at(i), path))
            list.removeAt(i);
    list.prepend(QDir::toNativeSeparators(QFileInfo(path).absoluteFilePath()));
    while (list.size() > MaxEntries)
        list.removeLast();
    store(list);
}

void remove(const QString& path)
{
    QStringList list = entries();
    for (int i = list.size() - 1; i >= 0; --i)
        if (samePath(list.at(i), path))
            list.removeAt(i);
    store(list);
    // store() leaves LastProject alone when the list is empty, so it is cleared here, but only if
    // it names the removed file.
    if (list.isEmpty()) {
        QuonIni ini;
        if (samePath(ini.getString(QStringLiteral("LastProject")), path))
            ini.remove(QStringLiteral("LastProject"));
    }
}

quint16 commandFor(int n)
{
    return quint16(FirstCommand + n - 1);
}

int indexFor(quint16 commandId)
{
    // 3240 gives 1, 3247 gives 8, and 3248 already gives 0.
    if (commandId < FirstCommand || commandId >= FirstCommand + MaxEntries)
        return 0;
    return commandId - FirstCommand + 1;
}

bool checkEntry(QWidget* parent, int n)
{
    const QString path = entry(n);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).isFile())
        return true;
    kltMessageHinweis(parent,
                      QStringLiteral("Die Datei \"%1\" ist nicht mehr vorhanden. Sie wird aus der Liste der zuletzt "
                                     "geöffneten Fälle entfernt.")
                          .arg(KltServices::literalText(QDir::toNativeSeparators(path))));
    remove(path);
    return false;
}

void fillMenu(QMenu* menu)
{
    if (!menu)
        return;
    menu->clear();
    const QStringList list = entries();
    for (int n = 1; n <= list.size(); ++n) {
        const QString path = list.at(n - 1);
        QAction* action = menu->addAction(QStringLiteral("&%1 %2").arg(n).arg(QFileInfo(path).fileName()));
        action->setToolTip(QDir::toNativeSeparators(path));
        action->setData(path);
        action->setProperty("commandId", int(commandFor(n)));
    }
    menu->setEnabled(!list.isEmpty());
}

} // namespace LastProjects
