#pragma once
// Printing the return, its dialog part: the print information of a case
// (EPA_) with its print and submission dialog, the form alignment, the page
// tree built from the form content, and the rendering of form pages onto a
// QPrinter (a PDF file or a real printer) as the form viewer shows them.
#include <platform/elster/druck.h>
#include <platform/gui/formulartype.h>

#include <QDialog>
#include <QPointF>

#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPagedPaintDevice;
class QPushButton;
class QSpinBox;

// The page tree of the form content, its pages selected by the persons of
// the Printer options; null without content or pages. The caller owns it.
kxFviewTreeNode* kx_buildAndInitFviewTree(FormularTypeBase* content);

// Renders the pages (their records' fields and values, titled as the form
// viewer titles them, every text escaped) onto the device. The header names
// the taxpayer. False when there is nothing to print.
bool kx_printFormPages(const QList<Identifikator>& pages, QPagedPaintDevice* device, int copies = 1);
// The same pages as HTML, for the preview and tests.
QString kx_formPagesHtml(const QList<Identifikator>& pages);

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
