#pragma once
// Printing the return: the print information of a case (EPA_) with its print
// dialog, the page tree a print selects from, the printer choice and the
// rendering of form pages onto a QPrinter (a PDF file or a real printer).
//
// The options the print reads and writes live in section "Printer":
// "Abgabeart" (1 paper, 2 ELSTER, 4 ELSTER authenticated), "AuswahlStpfl",
// "AuswahlGatte", "AusdruckFinanzamt", "AusdruckEigeneUnterlagen",
// "AusdruckMandant", "AusdruckAnzahl"; the printer is "Drucker" (a printer
// name) or "DruckDatei" (a PDF file to print into).
#include <platform/core/datentyp.h>
#include <platform/core/identifikator.h>
#include <platform/gui/viewers.h>

#include <QDialog>
#include <QPointF>
#include <QList>
#include <QString>
#include <QPair>
#include <QStringList>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPrinter;
class QPushButton;
class QSpinBox;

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

// The page tree of the form content, its pages selected by the persons of
// the Printer options; null without content or pages. The caller owns it.
kxFviewTreeNode* kx_buildAndInitFviewTree(FormularTypeBase* content);

// The printer of a print: a printer name or "PDF:" and a file.
namespace kxPrinterList {
QString getCurrentPrinter();
// Whether the printer can print now; when not and showMessage, the user is told.
bool checkPrinter(const QString& printer, bool showMessage);
// Sets the printer up for the current choice; false when it cannot print.
bool configure(QPrinter& printer, const QString& name);
// The printer's name for texts ("$NAME_DRUCKER").
QString displayName(const QString& printer);
// Asks the user for a printer (print dialog); false when cancelled.
bool choosePrinter(QWidget* parent);
} // namespace kxPrinterList

namespace kxPrintJob {
void SetPrintJobAbortStatus(bool aborted);
bool printJobAborted();
} // namespace kxPrintJob

// Renders the pages (their records' fields and values, titled as the form
// viewer titles them, every text escaped) onto the device. The header names
// the taxpayer. False when there is nothing to print.
bool kx_printFormPages(const QList<Identifikator>& pages, QPagedPaintDevice* device, int copies = 1);
// The same pages as HTML, for the preview and tests.
QString kx_formPagesHtml(const QList<Identifikator>& pages);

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

// The print and submission dialog: kind of submission, persons, copies.
// Its result is the answer of EPA_::printDialog (1 print, 2 preview,
// 4 printer choice, 8 update and show again, 16 send by ELSTER, 0
// cancelled).
class kxPrintDialog : public QDialog
{
    Q_OBJECT
public:
    enum Answer { Abbrechen = 0, Drucken = 1, Vorschau = 2, Drucker = 4, Aktualisieren = 8, Senden = 16 };
    kxPrintDialog(QWidget* parent, bool elsterFirst);

    QComboBox* abgabeart() const { return m_abgabeart; }
    QCheckBox* stpfl() const { return m_stpfl; }
    QCheckBox* gatte() const { return m_gatte; }
    QCheckBox* finanzamt() const { return m_finanzamt; }
    QCheckBox* eigene() const { return m_eigene; }
    QCheckBox* mandant() const { return m_mandant; }
    QSpinBox* anzahl() const { return m_anzahl; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* printerButton() const { return m_printer; }
    QPushButton* updateButton() const { return m_update; }
    // Writes the choices into the Printer options.
    void storeOptions() const;

private:
    void updateState();
    void finish(int answer);
    QComboBox* m_abgabeart;
    QCheckBox* m_stpfl;
    QCheckBox* m_gatte;
    QCheckBox* m_finanzamt;
    QCheckBox* m_eigene;
    QCheckBox* m_mandant;
    QSpinBox* m_anzahl;
    QLabel* m_printerLabel;
    QPushButton* m_ok;
    QPushButton* m_preview;
    QPushButton* m_printer;
    QPushButton* m_update;
    QPushButton* m_cancel;
};

// The form alignment of the printer: the print is moved by these offsets
// so that the forms meet the preprinted paper (options "JustierungX" and
// "JustierungY" of section "Printer", tenths of a millimetre, right and
// down positive, each from -100 to 100).
class kxFormularJustierung : public QDialog
{
    Q_OBJECT
public:
    explicit kxFormularJustierung(QWidget* parent);
    QSpinBox* horizontal() const { return m_x; }
    QSpinBox* vertical() const { return m_y; }
    void accept() override;

    // The stored offsets in millimetres.
    static QPointF offsetMm();
    // Moves the printable area of the device by the offsets (its margins).
    static void apply(QPagedPaintDevice* device);

private:
    QSpinBox* m_x;
    QSpinBox* m_y;
};

// The print information of the view controller.
class EPA_
{
public:
    // The ELSTER submission of a person from the print dialog; the program
    // fills it at start-up (its filing wizard). True when sent.
    using ElsterSender = std::function<bool(QWidget* parent, BesitzerType person)>;
    static void setElsterSender(ElsterSender sender);
    static bool hasElsterSender();

    explicit EPA_(std::function<FormularTypeBase*(bool refresh)> contentSource);
    ~EPA_();

    FormularTypeBase* getFInhalt(bool refresh);
    // The stored page tree (null when none was chosen).
    kxFviewTreeNode* getTvData() const { return m_tree.get(); }
    void setTvData(kxFviewTreeNode* tree) { m_tree.reset(tree); }

    // The option bits (kxPrintBits) of the Printer options, masked.
    quint32 getOption(quint32 mask, bool) const;
    // Writes the options the bits stand for back ("Abgabeart" 4 for bit 16,
    // else 2 for bit 13, else 1).
    static void restoreOptions(quint32 bits);

    // Runs the print dialog for the content: -1 when it has no pages,
    // else the dialog's answer; sending by ELSTER answers 3 after the send.
    int printDialog(QWidget* parent, FormularTypeBase* content, bool elsterFirst = false);

    FormularTypeBase* formContent = nullptr;
    int outputKind = 0;
    void* pageSelection = nullptr;

private:
    std::function<FormularTypeBase*(bool)> m_source;
    std::unique_ptr<kxFviewTreeNode> m_tree;
};
