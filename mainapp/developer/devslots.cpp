// Developer slots of the main window: dumps of the navigation trees, the
// ribbon's index keys and the case's variables; dialogs opened by a name or
// resource id from the clipboard; the check of the dialog resources. All are
// reached by name (and from the developer menu); none changes the case.
#include <mainapp/window/kxqvkmainwindow.h>
#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/gui/kxdialogidtable.h>
#include <platform/gui/kxnaviview.h>
#include <platform/gui/kxtestrun.h>
#include <platform/gui/kxtexteditor.h>
#include <platform/gui/zwindialog.h>
#include <platform/resources/resourcemodule.h>
#include <platform/search/indexer.h>
#include <platform/services/desktop.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>
#include <platform/widgets/kltflyout.h>
#include <platform/widgets/ribbon.h>

#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextStream>
#include <QToolButton>

#include <climits>
#include <memory>

namespace {

// One line per node, indented by its level. withPaths adds the dialog and
// data paths, withState the visible, relevance and takeover marks,
// withHidden lists the nodes the case hides as well.
QString printTree(const kxNaviTree_& tree, const QList<int>& shown, bool withPaths, bool withState, bool withHidden)
{
    QString text;
    QTextStream out(&text);
    for (int i = 0; i < tree.nodes().size(); ++i) {
        const kxNaviNode& node = tree.nodes().at(i);
        const bool listed = shown.isEmpty() ? (withHidden || node.visible) : shown.contains(node.id);
        if (!listed)
            continue;
        out << QString(tree.level(i) * 2, QLatin1Char(' ')) << node.id << ' ' << node.title;
        if (withPaths)
            out << " [" << node.path << "] {" << node.dataPath << '}';
        if (withState)
            out << " sichtbar=" << int(node.visible) << " relevant=" << int(kx_isNaviNodeRelevant(node.filterId()))
                << " due=" << node.dueStatus;
        out << '\n';
    }
    return text;
}

void showInEditor(const QString& text)
{
    KLT::global::kx_openInEditor(text, QString());
}

// Our dialog names: letters, digits and underscores.
bool looksLikeDialogName(const QString& name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,63}$"));
    return pattern.match(name).hasMatch();
}

bool askOpen(QWidget* parent, const QString& text)
{
    const kxError question(parent,
                           QStringLiteral("Soll der Dialog ") + QLatin1Char('"') + text + QLatin1Char('"')
                               + QStringLiteral(" geöffnet werden?"),
                           false, QStringLiteral("Frage"), 0x2004);
    return question.isYes();
}

// A page of our dialog table as a non-modal dialog that deletes itself.
void openTablePage(QWidget* parent, int id)
{
    auto* dialog = new zWinDialog(parent, zResId(id, QString()), 0);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->readXml(QString::fromUtf8(kxResourceDll(dialog->resId().moduleName()).loadResource(id, QStringLiteral("XMLRES"))),
                    true);
    if (dialog->windowTitle().isEmpty())
        dialog->setWindowTitle(dialog->getOrgCaption().isEmpty() ? QStringLiteral("Dialog %1").arg(id)
                                                                 : dialog->getOrgCaption());
    if (!KltServices::Interaction::showWindow(dialog))
        dialog->deleteLater();
}

} // namespace

void kxQvkMainWindow::printBaseNaviTree()
{
    if (const kxNaviTree_* tree = kxNaviTree_::getTree())
        showInEditor(printTree(*tree, {}, false, false, false));
}

void kxQvkMainWindow::printBaseModusNaviTree()
{
    if (const kxNaviTree_* tree = kxNaviTree_::getTree())
        showInEditor(printTree(*tree, {}, true, true, true));
}

namespace {

// One line per entry of a flyout list: its text, then what it runs.
QString printFlyoutEntries(const QList<kltFlyoutEntry>& entries)
{
    QString text;
    QTextStream out(&text);
    static const char* const kinds[] = {"Befehl", "Verweis", "Slot", "Import"};
    for (const kltFlyoutEntry& e : entries) {
        out << "  " << e.text << " [" << kinds[e.kind] << ' ';
        if (e.kind == kltFlyoutEntry::Command || e.kind == kltFlyoutEntry::Import)
            out << e.commandId;
        else
            out << e.target;
        out << "]\n";
    }
    return text;
}

const QString ToolsList = QStringLiteral("WERKZEUGE");

} // namespace

void kxQvkMainWindow::printToolsBaseNaviTree()
{
    // The tools beside the navigation: every entry of the tools list as it
    // is defined, whatever the mode offers.
    const QList<kltFlyoutEntry> entries = kltCommandLinkFlyout::definitions(ToolsList);
    if (entries.isEmpty())
        return;
    showInEditor(ToolsList + QLatin1Char('\n') + printFlyoutEntries(entries));
}

void kxQvkMainWindow::printNaviTree()
{
    // The tree as the main window's navigation shows it.
    auto* view = qobject_cast<kxNaviView*>(mainNaviView());
    if (!view || !view->tree())
        return;
    const QList<int> shown = view->shownNodeIds();
    if (shown.isEmpty())
        return;
    showInEditor(printTree(*view->tree(), shown, true, false, false));
}

void kxQvkMainWindow::printToolsTree()
{
    // The tools as the window offers them now (the entries of its tools
    // flyout for the current mode, each with the reason it cannot run).
    auto* flyout = new kltCommandLinkFlyout(this, 0, ToolsList, QStringLiteral("Extras"));
    const QList<kltFlyoutEntry> entries = flyout->entries();
    delete flyout;
    if (entries.isEmpty())
        return;
    QString text = ToolsList + QLatin1Char('\n') + printFlyoutEntries(entries);
    showInEditor(text);
}

void kxQvkMainWindow::printRibbonIndexkeys()
{
    if (!kxOptionsGlobal::isComponent(QStringLiteral("COMPONENTSDB_OPTION_FEAT_RIBBON")) || !m_ribbon)
        return;
    // One key per element: tab, group and element name, then its text.
    QString text;
    QTextStream out(&text);
    QTabWidget* tabs = m_ribbon->tabs();
    for (int t = 0; t < tabs->count(); ++t)
        for (QGroupBox* group : tabs->widget(t)->findChildren<QGroupBox*>())
            for (QToolButton* button : group->findChildren<QToolButton*>())
                out << tabs->tabText(t) << '/' << group->title() << '/' << button->objectName() << " = "
                    << button->text() << '\n';
    showInEditor(text);
}

void kxQvkMainWindow::printSteuerPtrListe()
{
    const Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
    if (!steuer)
        return;
    QStringList lines;
    steuer->dump(&lines, 1, 0);
    const QString path = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("steuerptr_list.txt"));
    QString text;
    for (const QString& line : lines)
        text += line + QLatin1Char('\n');
    // Only a list written whole is opened; an earlier one stays otherwise.
    QString why;
    if (!KltSafeFile::write(path, text.toUtf8(), &why)) {
        kx_logWarning(why);
        return;
    }
    KltServices::Desktop::openUrl(KLT::global::kx_getNativeUrl(path));
}

void kxQvkMainWindow::openDialogFromClipboardByPath()
{
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    if (text.isEmpty())
        return;
    if (!askOpen(this, text))
        return;
    openDialogs(text);
}

void kxQvkMainWindow::openDialogFromClipboardByResourceId()
{
    const QString text = QGuiApplication::clipboard()->text(QClipboard::Clipboard);
    bool ok = false;
    const ulong number = text.toULong(&ok, 10);
    const ulong id = ok ? number : 0;
    if (id == 0) {
        klt_logAssert(__FILE__, __LINE__, QStringLiteral("%1(%2) ist keine gültige Resource-Id.").arg(text).arg(id));
        return;
    }
    if (!askOpen(this, text))
        return;
    // Only the pages of our dialog table are opened.
    if (id > ulong(INT_MAX) || !KLT::global::isDlgIdInTab(int(id))) {
        kxError(this, QStringLiteral("Die Resource-Id %1 gehört zu keinem Dialog des Programms.").arg(id), false,
                QStringLiteral("Fehler"), 0x2000);
        return;
    }
    openTablePage(this, int(id));
}

void kxQvkMainWindow::openDialogs(const QString& names)
{
    // One name per line or separated by ";", each a name of our dialog
    // table; anything else (a path, a file) is refused and named.
    QStringList unknown;
    for (const QString& part : names.split(QRegularExpression(QStringLiteral("[;\\r\\n]+")), Qt::SkipEmptyParts)) {
        const QString name = part.trimmed();
        if (name.isEmpty())
            continue;
        const int id = looksLikeDialogName(name) ? KLT::global::dlgIdOfName(name) : 0;
        if (id == 0) {
            unknown << name;
            continue;
        }
        openTablePage(this, id);
    }
    if (!unknown.isEmpty())
        kxError(this,
                QStringLiteral("Diese Dialoge kennt das Programm nicht:\n%1").arg(unknown.join(QLatin1Char('\n'))),
                false, QStringLiteral("Fehler"), 0x2000);
}

void kxQvkMainWindow::testRenewSearchIndex()
{
    // The help index and the index of the page definitions built anew, now.
    if (KLT::HelpIndexer::isGenerating()) {
        kx_logInfo(QStringLiteral("Suchindex: eine Erneuerung läuft bereits."));
        return;
    }
    KltServices::WaitCursor wait;
    KLT::SearchXmlIndexer xml(KLT::HelpIndexer::indexPath());
    KLT::HelpIndexer help;
    const bool xmlDone = xml.startGeneration(true);
    const bool helpDone = help.callIndexGeneration(true);
    kx_logInfo(QStringLiteral("Suchindex erneuert: Hilfe %1, Seiten %2")
                   .arg(helpDone ? QStringLiteral("ja") : QStringLiteral("nein"),
                        xmlDone ? QStringLiteral("ja") : QStringLiteral("nein")));
}

void kxQvkMainWindow::testSomething()
{
    // A free place for a developer's trial; it does nothing.
}

void kxQvkMainWindow::checkResourcen()
{
    const QString logPath = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(QStringLiteral("checkResourcen.txt"));
    const bool testRun = kx_isAnyTest();
    std::unique_ptr<KltServices::WaitCursor> wait;
    bool ownLog = false;
    // A log file the developer opened before gets the following lines again afterwards.
    const QString formerLog = kx_getLogFile() ? kx_getLogFile()->path() : QString();
    if (!testRun) {
        // A fresh report for each check.
        ownLog = kx_openLogFile(logPath, true);
        wait = std::make_unique<KltServices::WaitCursor>();
    }
    kx_logInfo(QStringLiteral("CheckResourcen"));
    for (int index = 0;; ++index) {
        const int id = KLT::global::getIdFromDlgIdTabByIndex(index);
        const QString name = KLT::global::getStrFromDlgIdTabByIndex(index);
        if (id == 0 && name.isEmpty())
            break;
        const zResId resId(id, QString());
        KltPlatformApi::WinApi::HMODULE module = KltPlatformApi::WinApi::SI::getModuleHandle(resId.moduleName());
        if (!module)
            module = KltPlatformApi::WinApi::SI::loadLibrary(resId.moduleName());
        if (!KltPlatformApi::WinApi::SI::findResource(module, resId.number(), KltPlatformApi::WinApi::RT_DIALOG))
            kx_logError(QStringLiteral("Resource nicht gefunden: %1 %2").arg(id, 5, 10, QLatin1Char('0')).arg(name));
    }
    if (testRun)
        return;
    wait.reset();
    if (ownLog)
        kx_deleteLogFile();
    if (!formerLog.isEmpty() && formerLog != logPath)
        kx_openLogFile(formerLog, false);
    if (logPath.isEmpty())
        return;
    auto* browser = new QTextBrowser(nullptr);
    browser->setObjectName(QStringLiteral("CheckSpelling"));
    browser->setGeometry(20, 20, 1024, 600);
    browser->setWindowTitle(QStringLiteral("CheckSpelling: ") + logPath);
    browser->setSource(QUrl::fromLocalFile(logPath));
    browser->show();
}
