#pragma once
// Print pages made from a print string (Anlage) and their print preview: a
// window without a modal loop that shows the pages and prints them (to a
// printer or a PDF file). The preview owns the page it shows and releases it
// when it closes.
#include <platform/core/identifikator.h>
#include <platform/gui/zprintstring.h>

#include <QDialog>
#include <QString>

#include <memory>

class QPrinter;
class QPrintPreviewWidget;
class QPushButton;

// A print page of a report: its print string, person and titles.
class Anlage : public Identifikator
{
public:
    // Print data, form page and flags are those of the form pages; a
    // report's page has none of them.
    Anlage(void* druckDaten, int formNr, void* seite, int flags);
    ~Anlage();

    using Identifikator::setTitel;
    using Identifikator::getTitel;
    // kind 1 the window title, 0 the page list's title.
    void setTitel(const QString& titel, int kind);
    QString getTitel(int kind) const;

    void setString(const zPrintString& text);
    const zPrintString& getString() const { return m_text; }
    // Lays the pages out again; answers their number.
    int rebuildAnlagen();
    int pageCount() const { return m_pages; }

private:
    zPrintString m_text;
    QString m_windowTitle;
    int m_pages = 0;
};

class kxFormularPreview : public QDialog
{
    Q_OBJECT
public:
    // Takes the page over; viewerType as the form viewer's kinds (18 the
    // document preview).
    kxFormularPreview(QWidget* parent, Anlage* page, int viewerType);
    ~kxFormularPreview() override;

    Anlage* page() const { return m_page.get(); }
    int viewerType() const { return m_viewerType; }
    QPrintPreviewWidget* previewWidget() const { return m_preview; }
    QPushButton* printButton() const { return m_print; }
    // Prints the page on the printer as it is set up (a PDF file when it
    // names one); false when nothing could be drawn.
    bool printTo(QPrinter* printer) const;

public slots:
    // Asks for the printer (print dialog, through the interaction seam) and prints.
    void print();

private:
    std::unique_ptr<Anlage> m_page;
    int m_viewerType;
    QPrintPreviewWidget* m_preview;
    QPushButton* m_print;
};

namespace KLT {
namespace FormViewer {
// Shows the page in a new preview over parent (the main window when null),
// titled title; the preview takes the page over. Answers the preview.
kxFormularPreview* showGenericPreview(QWidget* parent, const QString& title, Anlage* page);
} // namespace FormViewer
} // namespace KLT
