/*
 * Reads a tax computation from an XML file to look at its variables, and writes the active index's
 * computation to an XML file. The import chooses the format by command id, fills a TSteuer of its
 * own, lists its variables in a dialog and then drops it, so the active computation is not
 * replaced. The export gets its text from the computation first and asks for a target only when
 * there is something to write. Wait cursors are ended before a message or file dialog opens.
 */
#include "steuerxml.h"

#include <platform/core/projektindex.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace QuonSteuerXml {

namespace {

// The variables of the computations, one branch per entry, as plain text.
// (The shared variable-list window of the developer views takes its place
// once it is there.)
int showVariables(QWidget* parent, const QList<QPair<TSteuer*, QString>>& entries)
{
    // The dialog lives on the stack and blocks in execDialog, so the entries' pointers need to
    // stay valid only until this function returns.
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("steuerXmlVariablen"));
    dialog.setWindowTitle(QStringLiteral("Variablen der Steuerberechnung"));
    dialog.setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(&dialog);
    auto* tree = new QTreeWidget(&dialog);
    tree->setObjectName(QStringLiteral("steuerXmlVariablenListe"));
    tree->setHeaderLabels({QStringLiteral("Variable"), QStringLiteral("Wert")});
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    for (const auto& entry : entries) {
        auto* top = new QTreeWidgetItem(tree, {entry.second});
        // A name without a variable is left out instead of giving an empty row.
        for (const QString& name : entry.first->variablenNamen())
            if (const Variable* var = entry.first->getVar(name))
                new QTreeWidgetItem(top, {name, var->toQString()});
        // A single computation is shown opened; with several, the branches start closed so that
        // their captions can be seen together.
        top->setExpanded(entries.size() == 1);
    }
    layout->addWidget(tree);
    dialog.resize(800, 600);
    const KltServices::DarkenWidgetRAII darken(parent);
    return KltServices::Interaction::execDialog(&dialog);
}

void error(QWidget* parent, const QString& text)
{
    kxError(parent, text, false, QStringLiteral("Fehler"), 0x2000);
}

} // namespace

ImportKind importKindOf(int id)
{
    // Only 70 selects the SteuerSchätzer format; any other id falls back to the Quon format.
    if (id == 70)
        return {TSteuer::XmlSteuerSchaetzer, QStringLiteral("SteuerSchätzer")};
    return {TSteuer::XmlQuon, QStringLiteral("Varkel-Steuer")};
}

QString importStartFolder()
{
    const QString folder = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(
        QStringLiteral("zusatz%1tamrik").arg(QDir::separator()));
    // The tester subfolder is preferred when it exists; otherwise the dialog starts in its parent
    // folder, whose existence is not checked here.
    const QString tester = folder + QDir::separator() + QStringLiteral("SteuerSchaetzerTester");
    return QFileInfo(tester).isDir() ? tester : folder;
}

QList<QPair<TSteuer*, QString>> viewEntries(TSteuer* steuer, const QString& displayName)
{
    QList<QPair<TSteuer*, QString>> entries;
    if (!steuer)
        return entries;
    // The list only borrows its pointers, so it must not outlive steuer. The main computation
    // comes first, and empty slots are skipped without renumbering: if only slot 2 is set, the
    // second entry is "MultiSteuerPtr[2]".
    entries.append({steuer, displayName});
    for (int i = 0; i < 5; ++i)
        if (TSteuer* multi = steuer->MultiSteuerPtr[size_t(i)])
            entries.append({multi, QStringLiteral("MultiSteuerPtr[%1]").arg(i)});
    return entries;
}

void importXml(QWidget* parent, int id)
{
    const ImportKind kind = importKindOf(id);
    const QString file = KltServices::Interaction::getOpenFileName(
        parent, QStringLiteral("%1-XML-Datei auswählen").arg(kind.displayName), importStartFolder(),
        QStringLiteral("%1-XML-Datei (*.xml)").arg(kind.displayName));
    if (file.isEmpty())
        return;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        error(parent, QStringLiteral("%1-XML-Datei %2 konnte nicht geladen werden.").arg(kind.displayName, file));
        return;
    }
    // Held by pointer so that reset() can end the wait cursor before a message box opens, on the
    // failure path as well as after success.
    auto wait = std::make_unique<KltServices::WaitCursor>();
    const QString text = QString::fromUtf8(in.readAll());
    auto steuer = std::make_unique<TSteuer>();
    QString info;
    // info has two uses: on failure it is the error text, on success it may hold the variables
    // found, which are shown for the Quon format only.
    if (!steuer->importXMLData(kind.kind, text, &info)) {
        wait.reset();
        error(parent, QStringLiteral("%1-XML-Datei %2 konnte nicht importiert werden.\n\nFehler: %3")
                          .arg(kind.displayName, file, info));
        return;
    }
    wait.reset();
    if (kind.kind == TSteuer::XmlQuon && !info.isEmpty())
        Hinweis(parent, info, QStringLiteral("Gefundene Steuervariablen"));
    showVariables(parent, viewEntries(steuer.get(), kind.displayName));
}

void exportXml(QWidget* parent)
{
    ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    // Without a display object or a computation the export ends silently, before any dialog.
    TSteuer* steuer = zs ? zs->SteuerBerechnung(true) : nullptr;
    if (!steuer)
        return;
    QString xml;
    {
        // The block limits the wait cursor to the writing of the tree.
        const KltServices::WaitCursor wait;
        xml = steuer->writeDOMTree(false, false);
    }
    if (xml.isEmpty()) {
        error(parent, QStringLiteral("Steuerberechnung konnte nicht als XML exportiert werden."));
        return;
    }
    const QString target = KltServices::Interaction::getSaveFileName(parent, QStringLiteral("Steuer-XML-Datei speichern"),
                                                                     QString(), QStringLiteral("Steuer-XML-Datei (*.xml)"));
    if (target.isEmpty())
        return;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return;
    QTextStream stream(&out);
    // Must come before the first output. Without it the stream would use the system's codec, while
    // importXml decodes files as UTF-8.
    stream.setCodec("UTF-8");
    stream << xml;
}

} // namespace QuonSteuerXml
