/*
 * Holds a tree of form pages from which a print picks its pages, and turns the options of section
 * "Printer" into a configured QPrinter. selectPersons marks nodes, cleanupOtherBesitzer may prune
 * them, and getSelected then walks the tree and hands out the marked pages. On the printer side a
 * choice travels as one string, either a printer name or "PDF:" and a file: choosePrinter stores
 * it, getCurrentPrinter reads it back, and printWith configures the printer and runs the caller's
 * drawing function. The list of printer names and the abort flag are shared by the whole process.
 */
#include "druck.h"

#include <platform/core/datenbase.h>
#include <platform/core/optionsglobal.h>
#include <platform/core/projektindex.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/system/safefile.h>

#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace {

// The options section, not a printer's name; the functions here read and write their options under
// it.
const QString kPrinter = QStringLiteral("Printer");
const QString kPdfPrefix = QStringLiteral("PDF:");

// Keeps its last value until somebody sets it again, so a new job has to reset it itself.
bool g_printJobAborted = false;
} // namespace

// ---------------------------------------------------------------- page tree

kxFviewTreeNode::kxFviewTreeNode(const Identifikator* id, kxFviewTreeNode* parent, int kind)
    : m_id(id ? *id : Identifikator()), m_hasId(id != nullptr), m_kind(kind), m_parent(parent)
{
}

kxFviewTreeNode::~kxFviewTreeNode()
{
    // Each child deletes its own children in turn, so deleting the root frees the whole tree.
    qDeleteAll(m_children);
}

// The new node belongs to this one. The returned pointer ends with the parent, or earlier when
// cleanupOtherBesitzer removes the node.
kxFviewTreeNode* kxFviewTreeNode::addChild(const Identifikator& id)
{
    auto* child = new kxFviewTreeNode(&id, this, 1);
    m_children.append(child);
    return child;
}

int kxFviewTreeNode::besitzer() const
{
    // The form path outranks the identifier: a path with "[F]" gives the spouse even if the
    // identifier names the taxpayer. The identifier counts next, and "[M]" decides only when it
    // names neither single person. With none of the three the page is common.
    const QString path = kxFormPaths::pathFor(m_id);
    if (path.contains(QLatin1String("[F]")))
        return BESITZER_EHEGATTE;
    if (m_id.getBesitzer() == BESITZER_STPFL || m_id.getBesitzer() == BESITZER_EHEGATTE)
        return m_id.getBesitzer();
    // Records of the taxpayer and the common records.
    return path.contains(QLatin1String("[M]")) ? BESITZER_STPFL : BESITZER_BEIDE;
}

void kxFviewTreeNode::selectPersons(bool stpfl, bool gatte)
{
    // Nodes without an identifier keep their mark, but their children are still visited. For the
    // others the mark is overwritten, so a second call replaces the first selection: (false,
    // false) clears them, and (true, false) leaves taxpayer and common pages selected.
    if (m_hasId) {
        const int b = besitzer();
        m_selected = (b == BESITZER_STPFL && stpfl) || (b == BESITZER_EHEGATTE && gatte) ||
                     (b == BESITZER_BEIDE && (stpfl || gatte));
    }
    for (kxFviewTreeNode* child : m_children)
        child->selectPersons(stpfl, gatte);
}

void kxFviewTreeNode::cleanupOtherBesitzer(int keep)
{
    // Runs from the back because takeAt shifts the later indexes down: with children 0, 1, 2,
    // removing 1 moves the former 2, already handled, to 1. A removed page takes its subtree with
    // it, whoever the pages below belong to. The node the call starts on is not tested itself.
    for (int i = m_children.size() - 1; i >= 0; --i) {
        const int b = m_children[i]->besitzer();
        if (keep != BESITZER_BEIDE && b != BESITZER_BEIDE && b != keep)
            delete m_children.takeAt(i);
        else
            m_children[i]->cleanupOtherBesitzer(keep);
    }
}

// The unnamed parameters have no effect. With a null list the pages are just counted, so the same
// walk can answer how many would print.
int kxFviewTreeNode::getSelected(declSlist<DruckSeite>* pages, int, int person, int elementState, bool, bool,
                                 int) const
{
    int n = 0;
    if (m_hasId && m_selected) {
        const int b = besitzer();
        const bool personFits = person == BESITZER_BEIDE || b == BESITZER_BEIDE || b == person;
        bool hasData = true;
        // The data test looks into the active case, not into the tree, so the tree must have been
        // built for that case. A page passes when at least one of its records is not all empty;
        // without an active case no page passes.
        if (elementState == 1) {
            Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex());
            const QList<DatenBase*> records = steuer ? kxFormPaths::recordsOf(steuer, kxFormPaths::pathFor(m_id))
                                                     : QList<DatenBase*>();
            hasData = std::any_of(records.begin(), records.end(), [](DatenBase* r) { return r && !r->isAllEmpty(); });
        }
        if (personFits && hasData) {
            if (pages)
                pages->append(new DruckSeite(m_id));
            ++n;
        }
    }
    // Children are visited even if this node is unselected or fails a test, and a node comes
    // before its children, which fixes the page order.
    for (const kxFviewTreeNode* child : m_children)
        n += child->getSelected(pages, 0, person, elementState, false, false, 0);
    return n;
}

// ---------------------------------------------------------------- printer

QString kxPrinterList::getCurrentPrinter()
{
    // A PDF file wins over a printer name. With "DruckDatei" = "a.pdf" and "Drucker" = "Laser" the
    // answer is "PDF:a.pdf"; with both empty it is the system's default printer.
    const QString file = kxOptionsGlobal::getOptionData(QStringLiteral("DruckDatei"), kPrinter).toQString();
    if (!file.isEmpty())
        return kPdfPrefix + file;
    const QString chosen = kxOptionsGlobal::getOptionData(QStringLiteral("Drucker"), kPrinter).toQString();
    return chosen.isEmpty() ? QPrinterInfo::defaultPrinterName() : chosen;
}

namespace {
QStringList& printerNames()
{
    // Filled on the first call and then kept; updateInstance assigns the list anew through the
    // returned reference.
    static QStringList names = QPrinterInfo::availablePrinterNames();
    return names;
}
} // namespace

int kxPrinterList::updateInstance()
{
    printerNames() = QPrinterInfo::availablePrinterNames();
    const QString chosen = kxOptionsGlobal::getOptionData(QStringLiteral("Drucker"), kPrinter).toQString();
    // Compared against the list just read, so the refresh above must come first. Emptying the
    // option lets getCurrentPrinter fall through to the default printer.
    if (!chosen.isEmpty() && !printerNames().contains(chosen)) {
        kx_logInfo(QStringLiteral("Drucker %1 ist nicht mehr vorhanden; es druckt der Standarddrucker.").arg(chosen));
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QStringLiteral("Drucker"), kPrinter);
    }
    return printerNames().size();
}

QStringList kxPrinterList::available()
{
    return printerNames();
}

QString kxPrinterList::displayName(const QString& printer)
{
    if (printer.startsWith(kPdfPrefix))
        return QStringLiteral("PDF-Datei %1").arg(printer.mid(kPdfPrefix.size()));
    return printer.isEmpty() ? QStringLiteral("(kein Drucker)") : printer;
}

bool kxPrinterList::checkPrinter(const QString& printer, bool showMessage)
{
    bool ready = false;
    // The bare prefix is not a choice: "PDF:" has 4 characters and fails, "PDF:a.pdf" passes.
    // Whether the file can be written is not tested here. For a name the system is asked directly
    // instead of the kept list, which may be older.
    if (printer.startsWith(kPdfPrefix))
        ready = printer.size() > kPdfPrefix.size();
    else
        ready = !printer.isEmpty() && QPrinterInfo::availablePrinterNames().contains(printer);
    if (!ready && showMessage)
        kltMessageWarnung(nullptr,
                          QStringLiteral("Es ist kein Drucker bereit. Bitte richten Sie einen Drucker ein oder wählen "
                                         "Sie ihn im Druckdialog unter „Drucker...“ aus."),
                          false, QStringLiteral("Drucken"));
    return ready;
}

bool kxPrinterList::configure(QPrinter& printer, const QString& name)
{
    if (name.startsWith(kPdfPrefix)) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(name.mid(kPdfPrefix.size()));
        return true;
    }
    // The format and name are set only after this test, so a refused printer object stays as it
    // was.
    if (!checkPrinter(name, false))
        return false;
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
    return true;
}

bool kxPrinterList::printWith(QPrinter& printer, const QString& name, const std::function<bool(QPrinter&)>& print,
                              QString* why)
{
    // Returns without setting why, so a caller must be ready for false with an empty reason.
    if (!configure(printer, name))
        return false;
    if (!name.startsWith(kPdfPrefix))
        return print(printer);
    return KltSafeFile::replace(
        name.mid(kPdfPrefix.size()),
        [&](const QString& temporary) {
            // Overrides the final file name that configure set; otherwise the drawing would go
            // straight to the target. The printer's state is checked as well because a write error
            // can show there although print returned true.
            printer.setOutputFileName(temporary);
            return print(printer) && printer.printerState() != QPrinter::Error;
        },
        why);
}

bool kxPrinterList::choosePrinter(QWidget* parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // The result is not needed: if the stored printer is gone, the dialog still opens with the
    // printer object's own preset.
    configure(printer, getCurrentPrinter());
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("Drucker auswählen"));
    if (KltServices::Interaction::execDialog(&dialog, KltServices::Interaction::Kind::Print) != QDialog::Accepted)
        return false;
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        kxOptionsGlobal::updateOptionData(DatenTyp(printer.outputFileName()), QStringLiteral("DruckDatei"), kPrinter);
    } else {
        // The file has to be cleared, as getCurrentPrinter would prefer it to the printer just
        // chosen. The PDF branch can leave "Drucker" alone for the same reason.
        kxOptionsGlobal::updateOptionData(DatenTyp(QString()), QStringLiteral("DruckDatei"), kPrinter);
        kxOptionsGlobal::updateOptionData(DatenTyp(printer.printerName()), QStringLiteral("Drucker"), kPrinter);
    }
    return true;
}

void kxPrintJob::SetPrintJobAbortStatus(bool aborted)
{
    g_printJobAborted = aborted;
}

bool kxPrintJob::printJobAborted()
{
    return g_printJobAborted;
}

// ---------------------------------------------------------------- option guard

kxOptionRestoreGuard::kxOptionRestoreGuard(const QString& section, const QStringList& keys) : m_section(section)
{
    // The values are read here, so the guard must be created before the first change to the
    // options it protects.
    for (const QString& key : keys)
        m_saved.append({key, kxOptionsGlobal::getOptionData(key, section)});
}

kxOptionRestoreGuard::~kxOptionRestoreGuard()
{
    for (const auto& saved : m_saved)
        kxOptionsGlobal::updateOptionData(saved.second, saved.first, m_section);
}

