/*
 * Turns a print string into pages on screen or on paper. An Anlage holds the string and its
 * titles; a kxFormularPreview owns one Anlage and draws it through printTo, both when the preview
 * widget asks for its pages and when the user accepts the print dialog. showGenericPreview builds
 * such a window, titles it and shows it, then returns at once with the new window.
 */
#include "kxformularpreview.h"

#include <platform/gui/kxcommonapplication.h>
#include <platform/services/dialogowner.h>
#include <platform/services/interaction.h>

#include <QDialogButtonBox>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

Anlage::Anlage(void*, int formNr, void*, int) : Identifikator(formNr, 0, BESITZER_BEIDE, 0, 0) {}

Anlage::~Anlage() = default;

void Anlage::setTitel(const QString& titel, int kind)
{
    // Kind 1 alone is kept here; any other number, not just 0, ends at the base class title.
    if (kind == 1)
        m_windowTitle = titel;
    else
        Identifikator::setTitel(titel);
}

QString Anlage::getTitel(int kind) const
{
    return kind == 1 ? m_windowTitle : Identifikator::getTitel();
}

void Anlage::setString(const zPrintString& text)
{
    m_text = text;
    // The old count no longer fits the new text, so pageCount() answers 0 until rebuildAnlagen()
    // has run.
    m_pages = 0;
}

int Anlage::rebuildAnlagen()
{
    m_pages = m_text.pageCount();
    return m_pages;
}

kxFormularPreview::kxFormularPreview(QWidget* parent, Anlage* page, int viewerType)
    : QDialog(parent), m_page(page), m_viewerType(viewerType), m_preview(new QPrintPreviewWidget(this)),
      m_print(new QPushButton(QStringLiteral("Drucken..."), this))
{
    setObjectName(QStringLiteral("kxFormularPreview"));
    // Closing deletes the dialog and, through m_page, the Anlage too. Pointers got from
    // showGenericPreview() or page() must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    if (m_page && !m_page->getTitel(1).isEmpty())
        setWindowTitle(m_page->getTitel(1));
    resize(900, 700);
    m_preview->setObjectName(QStringLiteral("kxFormularPreviewPages"));
    m_print->setObjectName(QStringLiteral("kxFormularPreviewPrint"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_print, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("Schließen"), QDialogButtonBox::RejectRole);
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    connect(m_print, &QPushButton::clicked, this, &kxFormularPreview::print);
    // The preview is drawn by the same printTo as a print job, so a change there shows in both.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) { printTo(printer); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_preview, 1);
    layout->addWidget(buttons);
}

kxFormularPreview::~kxFormularPreview() = default;

bool kxFormularPreview::printTo(QPrinter* printer) const
{
    if (!printer || !m_page)
        return false;
    if (!m_page->getString().docTitle().isEmpty())
        printer->setDocName(m_page->getString().docTitle());
    return m_page->getString().render(printer) > 0;
}

void kxFormularPreview::print()
{
    QPrinter printer(QPrinter::HighResolution);
    // Set before the dialog opens, so A4 is a preset that the user can still change there.
    printer.setPageSize(QPageSize(QPageSize::A4));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Drucken"));
    if (KltServices::Interaction::execDialog(&dialog, KltServices::Interaction::Kind::Print) != QDialog::Accepted)
        return;
    printTo(&printer);
}

namespace KLT {
namespace FormViewer {

kxFormularPreview* showGenericPreview(QWidget* parent, const QString& title, Anlage* page)
{
    // In front of a dialog that runs modally, where it can be used.
    if (!parent)
        parent = KltServices::Interaction::ownerForNewWindow(kxCommonApplication::appMainWidget(false));
    auto* preview = new kxFormularPreview(parent, page, 18);
    // Comes after the constructor, so this title replaces one taken from the page itself.
    preview->setWindowTitle(title);
    KltServices::Interaction::showWindow(preview);
    return preview;
}

} // namespace FormViewer
} // namespace KLT
