/*
 * Reads a tax computation from XML and shows its variables, and writes the active case's
 * computation out as XML. An import fills a temporary TSteuer, viewEntries() lists it together
 * with its partial computations, and showVariables() copies their values into display lists for
 * the window. The export takes the computation of the active project and asks for a file only once
 * the XML exists. A cancelled file dialog ends either way silently, while failures to read,
 * import, create or save are reported.
 */
#include <mainapp/views/steuerxml.h>

#include <mainapp/views/varlisthtmldlg.h>
#include <platform/core/projektindex.h>
#include <platform/resources/resourcemodule.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>
#include <platform/system/safefile.h>
#include <platform/taxcalc/tsteuer.h>
#include <platform/taxcalc/zeigesteuer.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <memory>

namespace QuonSteuerXml {

namespace {

// The computations in the shared variable-list window: each entry shows a
// display list of its computation's variables by name.
int showVariables(QWidget* parent, const QList<QPair<TSteuer*, QString>>& computations)
{
    VarlistHtmlDlg::Entries entries;
    VarlistHtmlDlg::OwnedLists owned;
    for (const auto& c : computations) {
        auto list = std::make_unique<Varlist>(c.second);
        for (const QString& name : c.first->variablenNamen())
            if (const Variable* var = c.first->getVar(name))
                list->addVar(name, DatenTyp())->setValue(var->value());
        // The entry keeps a bare pointer while the unique_ptr moves into owned. Moving it does not
        // change the address, so the entry stays valid as long as the owned lists live.
        entries.append(VarlistTreeWidget::VarlistTreeWidgetRoot(list.get(), c.second, true));
        owned.push_back(std::move(list));
    }
    // The window receives the lists along with the entries that point into them; kept in this
    // function, they would be destroyed at its end.
    auto* dialog = new VarlistHtmlDlg(entries, parent, true, std::move(owned));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    const KltServices::DarkenWidgetRAII darken(parent);
    const int result = KltServices::Interaction::execDialog(dialog);
    // A run through the seam without a real close leaves the window to us.
    if (dialog->isVisible())
        dialog->close();
    else
        dialog->deleteLater();
    return result;
}

void error(QWidget* parent, const QString& text)
{
    kxError(parent, text, false, QStringLiteral("Fehler"), 0x2000);
}

} // namespace

// Only 70 selects the SteuerSchätzer format; other ids are all treated as XmlQuon.
ImportKind importKindOf(int id)
{
    if (id == 70)
        return {TSteuer::XmlSteuerSchaetzer, QStringLiteral("SteuerSchätzer")};
    return {TSteuer::XmlQuon, QStringLiteral("Varkel-Steuer")};
}

QString importStartFolder()
{
    const QString folder = KLT_ApplicationDirectories::getFilenameInWriteableHomeDir(
        QStringLiteral("zusatz%1tamrik").arg(QDir::separator()));
    const QString tester = folder + QDir::separator() + QStringLiteral("SteuerSchaetzerTester");
    // The subfolder is offered only when it exists as a directory; a missing one or a plain file
    // of that name leads to the general folder.
    return QFileInfo(tester).isDir() ? tester : folder;
}

// The pointers are borrowed: the partial computations come from steuer's own slots, so the list
// must not be used after steuer is gone. A null steuer gives an empty list.
QList<QPair<TSteuer*, QString>> viewEntries(TSteuer* steuer, const QString& displayName)
{
    QList<QPair<TSteuer*, QString>> entries;
    if (!steuer)
        return entries;
    entries.append({steuer, displayName});
    // Empty slots are skipped but the numbering stays that of the slots: with 0 and 3 filled, the
    // names are MultiSteuerPtr[0] and MultiSteuerPtr[3].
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
    // Held by pointer so that the cursor can be ended early on both paths, before a message or
    // window waits for the user.
    auto wait = std::make_unique<KltServices::WaitCursor>();
    const QString text = QString::fromUtf8(in.readAll());
    auto steuer = std::make_unique<TSteuer>();
    QString info;
    // info has two meanings: after a failure it is the reason, after a success it can hold the
    // variables found, which are shown for XmlQuon only.
    if (!steuer->importXMLData(kind.kind, text, &info)) {
        wait.reset();
        error(parent, QStringLiteral("%1-XML-Datei %2 konnte nicht importiert werden.\n\nFehler: %3")
                          .arg(kind.displayName, file, info));
        return;
    }
    wait.reset();
    if (kind.kind == TSteuer::XmlQuon && !info.isEmpty())
        Hinweis(parent, info, QStringLiteral("Gefundene Steuervariablen"));
    // steuer is destroyed when this function ends; the window works on copied values in its own
    // lists.
    showVariables(parent, viewEntries(steuer.get(), kind.displayName));
}

void exportXml(QWidget* parent)
{
    ZeigeSteuer* zs = ProjektIndex::activeIndex().getSteuerberechnungPtr();
    // Without a computation for the active project the export ends here without a message.
    TSteuer* steuer = zs ? zs->SteuerBerechnung(true) : nullptr;
    if (!steuer)
        return;
    QString xml;
    {
        const KltServices::WaitCursor wait;
        xml = steuer->writeDOMTree(false, false);
    }
    // An empty text means there is nothing to save, so this is settled before the user is asked
    // for a file name.
    if (xml.isEmpty()) {
        error(parent, QStringLiteral("Steuerberechnung konnte nicht als XML exportiert werden."));
        return;
    }
    const QString target = KltServices::Interaction::getSaveFileName(parent, QStringLiteral("Steuer-XML-Datei speichern"),
                                                                     QString(), QStringLiteral("Steuer-XML-Datei (*.xml)"));
    if (target.isEmpty())
        return;
    // Replaced whole or left as it was; a failure is said, not swallowed.
    QString reason;
    if (!KltSafeFile::write(target, xml.toUtf8(), &reason))
        error(parent, QStringLiteral("Die Steuer-XML-Datei %1 konnte nicht gespeichert werden.\n\nFehler: %2")
                          .arg(KltServices::literalText(QDir::toNativeSeparators(target)), reason));
}

} // namespace QuonSteuerXml
