#pragma once
// Printing the return, its data part: the page tree a print selects from,
// the printer choice and the print job's state (the print dialog, the form
// pages' rendering and the print information EPA_ are in druckdialog.h).
//
// The options the print reads and writes live in section "Printer":
// "Abgabeart" (1 paper, 2 ELSTER, 4 ELSTER authenticated), "AuswahlStpfl",
// "AuswahlGatte", "AusdruckFinanzamt", "AusdruckEigeneUnterlagen",
// "AusdruckMandant", "AusdruckAnzahl"; the printer is "Drucker" (a printer
// name) or "DruckDatei" (a PDF file to print into).
#include <platform/core/datentyp.h>
#include <platform/core/formpaths.h>
#include <platform/core/identifikator.h>

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class QPrinter;
class QWidget;

// The option bits of the print information (EPA_::getOption).
namespace kxPrintBits {
constexpr quint32 Mandant = 1u << 10;
constexpr quint32 EigeneUnterlagen = 1u << 11;
constexpr quint32 Finanzamt = 1u << 12;
constexpr quint32 Abgabeart2 = 1u << 13;
constexpr quint32 Abgabeart4 = 1u << 16;
constexpr quint32 Stpfl = 1u << 17;
constexpr quint32 Gatte = 1u << 18;
} // namespace kxPrintBits

// The page tree of a print: one node per page of the form content, each
// with its person and whether it is selected.
class kxFviewTreeNode
{
public:
    kxFviewTreeNode(const Identifikator* id, kxFviewTreeNode* parent, int kind);
    ~kxFviewTreeNode();
    kxFviewTreeNode(const kxFviewTreeNode&) = delete;
    kxFviewTreeNode& operator=(const kxFviewTreeNode&) = delete;

    const Identifikator& id() const { return m_id; }
    bool hasId() const { return m_hasId; }
    int kind() const { return m_kind; }
    // 1 taxpayer, 2 spouse, 3 both: a spouse's record ("[F]") is the spouse's.
    int besitzer() const;
    const QList<kxFviewTreeNode*>& children() const { return m_children; }
    kxFviewTreeNode* addChild(const Identifikator& id);

    bool isSelected() const { return m_selected; }
    void setSelected(bool on) { m_selected = on; }
    // Selects the pages of the persons (AuswahlStpfl / AuswahlGatte).
    void selectPersons(bool stpfl, bool gatte);
    // Keeps only the pages of the person (and the common ones).
    void cleanupOtherBesitzer(int besitzer);

    // Appends the selected pages of the person (3 any) as new elements the
    // caller frees; with elementState 1 only pages whose record holds data.
    // Answers how many were appended.
    int getSelected(declSlist<DruckSeite>* pages, int idKind, int besitzer, int elementState, bool, bool,
                    int purpose) const;

private:
    Identifikator m_id;
    bool m_hasId;
    int m_kind;
    bool m_selected = false;
    kxFviewTreeNode* m_parent;
    QList<kxFviewTreeNode*> m_children;
};

// The printer of a print: a printer name or "PDF:" and a file.
namespace kxPrinterList {
QString getCurrentPrinter();
// Whether the printer can print now; when not and showMessage, the user is told.
bool checkPrinter(const QString& printer, bool showMessage);
// Sets the printer up for the current choice; false when it cannot print.
bool configure(QPrinter& printer, const QString& name);
// Sets the printer up as configure does and prints through print. A "PDF:"
// choice prints into a temporary beside the file, which replaces an earlier
// file of that name only once complete; why gets the German reason when the
// file cannot be written.
bool printWith(QPrinter& printer, const QString& name, const std::function<bool(QPrinter&)>& print,
               QString* why = nullptr);
// The printer's name for texts ("$NAME_DRUCKER").
QString displayName(const QString& printer);
// Asks the user for a printer (print dialog); false when cancelled.
bool choosePrinter(QWidget* parent);
// Reads the system's printers anew (after the system's printers changed);
// a chosen printer that is gone is forgotten, so that the default prints.
// Answers the number of printers.
int updateInstance();
// The printers as the last updateInstance read them.
QStringList available();
} // namespace kxPrinterList

namespace kxPrintJob {
void SetPrintJobAbortStatus(bool aborted);
bool printJobAborted();
} // namespace kxPrintJob

// Restores options of a section when the scope ends, however it ends.
class kxOptionRestoreGuard
{
public:
    kxOptionRestoreGuard(const QString& section, const QStringList& keys);
    ~kxOptionRestoreGuard();
    kxOptionRestoreGuard(const kxOptionRestoreGuard&) = delete;
    kxOptionRestoreGuard& operator=(const kxOptionRestoreGuard&) = delete;

private:
    QString m_section;
    QList<QPair<QString, DatenTyp>> m_saved;
};
