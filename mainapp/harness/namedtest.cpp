/*
 * Supplies the pieces of the named tests: log lines about the program's environment and flags, a
 * deliberate crash, and text exports of program data. An export starts in exportTestFile, which
 * splits the selection into name and path, collects the text in memory and writes it as UTF-8. In
 * between, exportTestTree picks the content by the start of the name: the protocol, the data tree
 * or the navigation tree. The exports read the active project and the current navigation tree, so
 * both must be set up first. kx_mapDB2DlgPath links the two trees by finding the navigation entry
 * for a data path.
 */
#include <mainapp/harness/namedtest.h>

#include <mainapp/harness/testharness.h>
#include <platform/core/datapath.h>
#include <platform/core/datenbase.h>
#include <platform/core/globalinst.h>
#include <platform/core/projektindex.h>
#include <platform/core/quonini.h>
#include <platform/core/varkelparameter.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/gui/kxmainwindow.h>
#include <platform/gui/kxnaviview.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <platform/system/testflags.h>
#include <platform/widgets/kltresources.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScreen>
#include <QStandardPaths>
#include <QTextStream>
#include <QWidget>

#include <cstdint>

namespace {
const QString Info = QStringLiteral("info       ");
const QString FlagIndent = QString(24, QLatin1Char(' '));
} // namespace

// The value 5 gives the head line "5 (hexadezimal 0x5)" and then the lines for TESTFLAG 1 and
// TESTFLAG 4. From bit 16 on the power is named instead, so 65536 appears as "2^16".
QStringList kx_testFlagLines(quint32 flags)
{
    QStringList lines;
    lines << Info + QStringLiteral("Testflags: %1 (hexadezimal 0x%2)").arg(flags).arg(flags, 0, 16);
    for (int i = 0; i < 32; ++i) {
        if (!(flags & (quint32(1) << i)))
            continue;
        lines << FlagIndent
                     + (i < 16 ? QStringLiteral("TESTFLAG %1 ist aktiv").arg(quint32(1) << i)
                               : QStringLiteral("TESTFLAG 2^%1 ist aktiv").arg(i));
    }
    return lines;
}

QStringList kx_namedTestEnvironmentLines(quint32 flags)
{
    QStringList lines;
    lines << Info + QStringLiteral("Programm: ") + GlobalInst::instance().getProgrammname();
    if (!QCoreApplication::applicationVersion().isEmpty())
        lines << Info + QStringLiteral("Version:  %1 %2").arg(QCoreApplication::applicationVersion(), QStringLiteral("Linux"));
    // The time shown is the last change of the program file, so it moves when the file is touched
    // or copied without its time.
    lines << Info + QStringLiteral("Compiled: ")
                 + QFileInfo(QCoreApplication::applicationFilePath()).lastModified().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
    QRect geometry;
    // Windows and screens exist only with a QApplication. Without one geometry stays the default
    // QRect, which is invalid and leads to the "konnte nicht ermittelt werden" line.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        QWidget* w = QApplication::activeModalWidget();
        if (!w)
            w = QApplication::activeWindow();
        // The screen of the active dialog or window goes first, the primary screen is the
        // fallback; the pointer can still be null when there is no screen.
        QScreen* screen = w && w->screen() ? w->screen() : QGuiApplication::primaryScreen();
        if (screen)
            geometry = screen->geometry();
    }
    if (!geometry.isValid())
        lines << Info + QStringLiteral("Desktop-Aufloesung: konnte nicht ermittelt werden");
    else
        lines << Info
                     + QStringLiteral("Desktop-Auflösung: %1x%2+%3+%4")
                           .arg(geometry.width())
                           .arg(geometry.height())
                           .arg(geometry.x())
                           .arg(geometry.y());
    lines << Info + QStringLiteral("DefaultFont: %1").arg(KLT::Font::normal(3).toString());
    lines << kx_testFlagLines(flags);
    lines << Info + QStringLiteral("Cmd-Line: %1").arg(VarkelParameter::getCommandLine().join(QLatin1Char(' ')));
    if (QuonIni::getDefaultModeRegistry())
        lines << Info + QStringLiteral("Ini-Datei: lokale Windows Registry");
    else
        lines << Info + QStringLiteral("Ini-Datei: %1").arg(QuonIni::getDefaultIniPath(QString()));
    return lines;
}

void kx_crashTest()
{
    // An address in the first page is never mapped for a process; read
    // through a volatile so that the compiler cannot see it and the fault
    // is a real one.
    volatile std::uintptr_t address = 8;
    volatile int value = *reinterpret_cast<volatile int*>(address);
    (void)value;
}

// Finds the navigation node whose data path is the longest beginning of the record's path. With
// nodes for the first element and for the first two elements of a record, the second node wins.
// Without a tree or a match the result is empty and found is false.
QString kx_mapDB2DlgPath(const QString& dataPath, bool* found)
{
    const kxPath record(dataPath);
    const kxNaviNode* best = nullptr;
    int bestLength = 0;
    if (const kxNaviTree_* tree = kxNaviTree_::getTree()) {
        for (const kxNaviNode& node : tree->nodes()) {
            if (node.kind != 0 || node.dataPath.isEmpty() || node.path.isEmpty())
                continue;
            const kxPath nodePath(node.dataPath);
            // Strictly greater: of two nodes with equally long paths the first in the tree's order
            // stays, and a path without elements never matches.
            if (record.startsWith(nodePath) && nodePath.count() > bestLength) {
                best = &node;
                bestLength = nodePath.count();
            }
        }
    }
    if (found)
        *found = best != nullptr;
    return best ? best->path : QString();
}

void exportDbTreeNode(DatenBase* node, QTextStream& stream, int mode)
{
    const QList<DatenBase*> children = node->GetChildlist();
    if (mode != 1) {
        klt_logAssert("mainapp/quontest", __LINE__, QStringLiteral("Modus %1 nicht impl.").arg(mode));
        return;
    }
    // Counts the ancestors, so the root has level 0. Nodes of level 0 and 1 get no line of their
    // own, but their children are still visited.
    int level = 0;
    for (const DatenBase* p = node->GetParentPtr(); p; p = p->GetParentPtr())
        ++level;
    if (level >= 2 && !node->isAllEmpty()) {
        const QString path = node->GetPath(2);
        bool found = true;
        const QString dlg = kx_mapDB2DlgPath(path, &found);
        // A node without a dialog still gets its line, which then begins with '#'.
        if (found)
            stream << dlg;
        stream << '#' << path << '\n';
    }
    for (DatenBase* child : children) {
        // A null entry ends the child list; entries after it aren't visited.
        if (!child)
            break;
        exportDbTreeNode(child, stream, 1);
    }
}

void exportDbTree(DatenBase* root, QTextStream& stream, const QString& name)
{
    // The test is case-sensitive. A name without "_useddlg" gets mode 0, which exportDbTreeNode
    // answers with an assert line and no output.
    if (root)
        exportDbTreeNode(root, stream, name.contains(QLatin1String("_useddlg")) ? 1 : 0);
}

namespace {
void exportDlgTree(QTextStream& stream, const QString&)
{
    const kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree)
        return;
    const QList<kxNaviNode>& nodes = tree->nodes();
    for (const kxNaviNode& node : nodes) {
        int depth = 0;
        // Follows the parent indexes up to one outside the list. The bound on depth ends the walk
        // even if the links formed a circle.
        for (int p = node.parent; p >= 0 && p < nodes.size() && depth < nodes.size(); p = nodes.at(p).parent)
            ++depth;
        stream << QString(depth * 2, QLatin1Char(' ')) << node.path << '#' << node.title << '#' << node.dataPath << '\n';
    }
}

bool unsafeName(const QString& text)
{
    // ".." is refused anywhere in the text, so a name such as "a..b" is rejected too.
    return text.contains(QLatin1Char('/')) || text.contains(QLatin1Char('\\')) || text.contains(QLatin1String(".."));
}
} // namespace

void exportTestTree(QTextStream& stream, const QString& name)
{
    // Only the start counts, in any case: "Protokoll" and "PROTOKOL_x" both select the protocol. A
    // name with no known start writes nothing, and the exported file is then empty.
    const QString lower = name.toLower();
    if (lower.startsWith(QLatin1String("protokol"))) {
        const ProjektIndex active = ProjektIndex::activeIndex();
        QString caseName;
        // With a main widget of another type, or none, the protocol is made with an empty case
        // name.
        if (auto* w = qobject_cast<kxProjectMainWindow*>(kxCommonApplication::commonMainWidget()))
            caseName = QFileInfo(w->getFName(0)).fileName();
        stream << QString::fromUtf8(kx_protokollDocument(active.GetProtokoll(), caseName));
    } else if (lower.startsWith(QLatin1String("db"))) {
        exportDbTree(GetSteuerPtr(ProjektIndex::activeIndex()), stream, name);
    } else if (lower.startsWith(QLatin1String("navi"))) {
        exportDlgTree(stream, name);
    }
}

void exportTestFile(const QString& prefix, const QString& selection)
{
    // "navi#/tmp/n.txt" writes the navigation tree to "/tmp/n.txt". "navi" and "navi#" both use
    // the default path, the data folder with "<prefix>.navi".
    const int hash = selection.indexOf(QLatin1Char('#'));
    const QString name = hash < 0 ? selection : selection.left(hash);
    QString path = hash < 0 ? QString() : selection.mid(hash + 1);
    if (path.isEmpty()) {
        // The name and the prefix become part of a path in the home folder:
        // neither may lead out of it.
        if (unsafeName(name) || unsafeName(prefix)) {
            kx_logError(QStringLiteral("EXPORT: der Name \"%1\" ist als Dateiname nicht zulässig").arg(prefix + QLatin1Char('.') + name));
            return;
        }
        const QString home = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        // The data folder may not exist yet on a first run.
        QDir().mkpath(home);
        path = home + QLatin1Char('/') + prefix + QLatin1Char('.') + name;
    }
    QString text;
    QTextStream stream(&text);
    exportTestTree(stream, name);
    stream.flush();
    QString why;
    if (!KltSafeFile::write(path, text.toUtf8(), &why))
        kx_logError(why);
}
