/*
 * Shows PDFs and plain-text pages in a window, with the list of documents beside the pages, and
 * prints or saves the chosen one. A document keeps just its bytes or its text; whatever needs PDF
 * pages parses the bytes anew through load. Choosing a row in the list leads to showDocument,
 * which fills the text view or builds a new column of page images fitted to the area, and a filter
 * on the area calls it again when the width changes. Each window enters itself into a list shared
 * by the process and leaves it in its destructor. A separate scanner turns RTF reports into plain
 * text.
 */
#include "dokumentvorschau.h"

#include <platform/pdf/pdfdocument.h>
#include <platform/services/interaction.h>
#include <platform/services/literaltext.h>
#include <platform/services/message.h>

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextCodec>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

// Holds weak pointers, so an entry turns null when its window is destroyed; readers must test each
// one.
QList<QPointer<kxDokumentVorschau>>& previews()
{
    static QList<QPointer<kxDokumentVorschau>> list;
    return list;
}

// A PDF that is still locked is dropped here, so callers have a single null test for both a broken
// and a password-protected document.
std::unique_ptr<PdfDocument> load(const QByteArray& data)
{
    std::unique_ptr<PdfDocument> doc = PdfDocument::fromData(data);
    if (doc && doc->isLocked())
        doc.reset();
    return doc;
}

} // namespace

// The three numbers are ignored. The bytes are parsed once to decide validity and the parsed
// document is discarded; an empty or unreadable file is invalid without parsing.
PdfDokument::PdfDokument(const QString& path, int, int, int)
{
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        m_data = file.readAll();
    m_valid = !m_data.isEmpty() && load(m_data) != nullptr;
}

// Valid without any check, even for an empty text; the number becomes the sub-number of the base
// class.
PdfDokument PdfDokument::fromText(const QString& text, int number)
{
    PdfDokument d;
    d.m_text = text;
    d.m_isText = true;
    d.m_valid = true;
    d.setSubNr(number);
    return d;
}

void PdfDokument::setTitel(int kind, const QString& titel)
{
    // Kinds outside 0 to 2 are ignored. Kind 0 also goes to the base class, so that both hold the
    // same main title.
    if (kind >= 0 && kind < 3)
        m_titles[kind] = titel;
    if (kind == 0)
        Identifikator::setTitel(titel);
}

// With only title 0 set to "Bericht", kinds 1 and 2 and any number out of range give "Bericht"
// too.
QString PdfDokument::getTitel(int kind) const
{
    if (kind > 0 && kind < 3 && !m_titles[kind].isEmpty())
        return m_titles[kind];
    return m_titles[0];
}

// A text counts as one page, so loops over the pages reach it as well; a PDF that cannot be loaded
// has none.
int PdfDokument::pageCount() const
{
    if (m_isText)
        return 1;
    auto doc = load(m_data);
    return doc ? doc->pageCount() : 0;
}

QString PdfDokument::pageText(int page) const
{
    if (m_isText)
        return page == 0 ? m_text : QString();
    auto doc = load(m_data);
    return doc ? doc->pageText(page) : QString();
}

QImage PdfDokument::pageImage(int page, int width) const
{
    if (m_isText || width <= 0)
        return QImage();
    auto doc = load(m_data);
    if (!doc)
        return QImage();
    const double pageWidth = doc->pageSize(page).width(); // in points
    if (pageWidth <= 0)
        return QImage();
    // A point is 1/72 inch: an A4 page is about 595 points wide, so 1190 pixels need 1190 * 72 /
    // 595 = 144 dpi.
    const double dpi = width * 72.0 / pageWidth;
    return doc->pageImage(page, dpi);
}

namespace {
// The area's width the pages were drawn for.
const char* const ShownWidth = "shownWidth";

// A page drawn for another width of the area is drawn anew for its width.
class RedrawOnResize : public QObject
{
public:
    // As a child of the area, the filter is deleted together with it.
    RedrawOnResize(kxDokumentVorschau* preview, QScrollArea* area) : QObject(area), m_preview(preview), m_area(area) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        // The area is hidden while a text is shown, and a change of height alone leaves the width
        // as recorded, so neither draws anything anew. The call is queued because showDocument
        // replaces the area's widget, which should wait until the resize event has been handled.
        if (event->type() == QEvent::Resize && m_area->isVisible() && m_preview->currentDocument() >= 0
            && m_area->viewport()->width() != m_area->property(ShownWidth).toInt())
            QMetaObject::invokeMethod(m_preview, [p = QPointer<kxDokumentVorschau>(m_preview)] {
                if (p)
                    p->showDocument(p->currentDocument());
            }, Qt::QueuedConnection);
        // The event is passed on, since the area still needs it for its own layout.
        return false;
    }

private:
    kxDokumentVorschau* m_preview;
    QScrollArea* m_area;
};
} // namespace

kxDokumentVorschau::kxDokumentVorschau(QWidget* parent, const QList<PdfDokument>& documents, int viewerType)
    : QWidget(parent, Qt::Window), m_documents(documents), m_viewerType(viewerType)
{
    // Closing deletes the window, so it must be created with new, and a plain pointer to it must
    // not be used after the close.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(900, 700);
    auto* outer = new QVBoxLayout(this);
    auto* layout = new QHBoxLayout;
    outer->addLayout(layout, 1);
    m_list = new QListWidget(this);
    m_list->setMaximumWidth(240);
    for (const PdfDokument& d : m_documents)
        m_list->addItem(d.getTitel(0));
    layout->addWidget(m_list);
    m_pagesArea = new QScrollArea(this);
    m_pagesArea->setWidgetResizable(true);
    m_pagesArea->setBackgroundRole(QPalette::Dark);
    // The filter sits on the viewport, not the area, because the pages are fitted to the
    // viewport's width.
    m_pagesArea->viewport()->installEventFilter(new RedrawOnResize(this, m_pagesArea));
    layout->addWidget(m_pagesArea, 1);
    m_textView = new QTextBrowser(this);
    layout->addWidget(m_textView, 1);
    // Print, save and close, as any document window has.
    auto* buttons = new QHBoxLayout;
    m_drucken = new QPushButton(QStringLiteral("Drucken..."), this);
    m_drucken->setObjectName(QStringLiteral("vorschauDrucken"));
    m_speichern = new QPushButton(QStringLiteral("Als PDF speichern..."), this);
    m_speichern->setObjectName(QStringLiteral("vorschauSpeichern"));
    m_schliessen = new QPushButton(QStringLiteral("Schließen"), this);
    m_schliessen->setObjectName(QStringLiteral("vorschauSchliessen"));
    buttons->addWidget(m_drucken);
    buttons->addWidget(m_speichern);
    buttons->addStretch(1);
    buttons->addWidget(m_schliessen);
    outer->addLayout(buttons);
    connect(m_drucken, &QPushButton::clicked, this, [this] { drucken(); });
    connect(m_speichern, &QPushButton::clicked, this, [this] { alsPdfSpeichern(); });
    connect(m_schliessen, &QPushButton::clicked, this, &QWidget::close);
    // Connected before the first row is chosen below, so that this choice already draws the first
    // document. An empty list sends no signal, hence the direct call with -1.
    connect(m_list, &QListWidget::currentRowChanged, this, &kxDokumentVorschau::showDocument);
    previews().append(this);
    if (!m_documents.isEmpty())
        m_list->setCurrentRow(0);
    else
        showDocument(-1);
}

kxDokumentVorschau::~kxDokumentVorschau()
{
    // The weak pointer still points here, as QPointer is cleared later by the base destructors.
    // The second call sweeps out entries that are already null.
    previews().removeAll(QPointer<kxDokumentVorschau>(this));
    previews().removeAll(QPointer<kxDokumentVorschau>());
}

QList<kxDokumentVorschau*> kxDokumentVorschau::openPreviews()
{
    QList<kxDokumentVorschau*> out;
    for (const auto& p : previews())
        if (p)
            out.append(p.data());
    return out;
}

// pageCount is asked before every page and parses the PDF just as pageText does: 10 pages take 21
// loads.
QStringList kxDokumentVorschau::pageTexts() const
{
    QStringList out;
    for (const PdfDokument& d : m_documents)
        for (int i = 0; i < d.pageCount(); ++i)
            out << d.pageText(i);
    return out;
}

int kxDokumentVorschau::currentDocument() const
{
    // The row serves as index into m_documents, which holds only while the list keeps the order in
    // which the constructor filled it. It is -1 when nothing is chosen.
    return m_list->currentRow();
}

namespace {

// A text page printed as plain text.
void printText(const QString& text, QPrinter* printer)
{
    QTextDocument doc;
    doc.setPlainText(text);
    doc.print(printer);
}

} // namespace

bool kxDokumentVorschau::drucken()
{
    const int index = currentDocument();
    if (index < 0 || index >= m_documents.size())
        return false;
    const PdfDokument& d = m_documents.at(index);
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(d.getTitel(2));
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("%1 drucken").arg(d.getTitel(2)));
    if (KltServices::Interaction::execDialog(&dialog, KltServices::Interaction::Kind::Print) != QDialog::Accepted)
        return false;
    if (d.isText()) {
        printText(d.text(), &printer);
        return true;
    }
    auto doc = load(d.data());
    QPainter painter;
    // The PDF is tested first, so no print job is begun for one that cannot be loaded.
    if (!doc || !painter.begin(&printer)) {
        kltMessageError(this, QStringLiteral("Das Dokument „%1“ konnte nicht gedruckt werden.").arg(KltServices::literalText(d.getTitel(2))), false,
                        QStringLiteral("Drucken"));
        return false;
    }
    // Each page fills the printable area, its proportions kept.
    const int dpi = qMin(printer.resolution(), 300);
    for (int i = 0; i < doc->pageCount(); ++i) {
        if (!doc->hasPage(i))
            continue;
        // Beginning the painter has already opened the first sheet; three pages need just two
        // calls.
        if (i > 0)
            printer.newPage();
        // The limit of 300 dpi keeps the image small: A4 has about 2480 by 3508 pixels, where 1200
        // dpi would take sixteen times as many.
        const QImage image = doc->pageImage(i, dpi);
        const QRect area = painter.viewport();
        QSize size = image.size();
        // An image of 2480 by 3508 in an area of 2000 by 3000 becomes 2000 by 2829; the rest stays
        // blank at the bottom.
        size.scale(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft(), size), image);
    }
    painter.end();
    return true;
}

bool kxDokumentVorschau::alsPdfSpeichern()
{
    const int index = currentDocument();
    if (index < 0 || index >= m_documents.size())
        return false;
    const PdfDokument& d = m_documents.at(index);
    QString name = d.getTitel(2);
    // These characters are not allowed in Windows file names, and a slash would name a folder.
    // "Bericht: Teil 1/2" becomes "Bericht Teil 1 2.pdf" once simplified has merged the blanks.
    name.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|]+")), QStringLiteral(" "));
    const QString path = KltServices::Interaction::getSaveFileName(
        this, QStringLiteral("Als PDF speichern"), QDir::home().filePath(name.simplified() + QStringLiteral(".pdf")),
        QStringLiteral("PDF-Dateien (*.pdf)"));
    if (path.isEmpty())
        return false;
    QByteArray bytes = d.data();
    if (d.isText()) {
        // The text page as a PDF, written to a temporary file first.
        QTemporaryDir dir;
        const QString temp = dir.filePath(QStringLiteral("text.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(temp);
        printText(d.text(), &printer);
        QFile f(temp);
        // Read inside this block, because the temporary folder is deleted at its end. A failure
        // leaves the bytes empty, which the test below reports.
        bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // An existing file is replaced only by a complete new one.
    QSaveFile out(path);
    // The order matters: empty bytes stop before the target is opened, and commit comes last,
    // after the full length was written. Without commit, QSaveFile discards what it wrote.
    if (bytes.isEmpty() || !out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        kltMessageError(this, QStringLiteral("Das Dokument konnte nicht als PDF gespeichert werden. [Datei:%1]").arg(KltServices::literalText(path)),
                        false, QStringLiteral("Fehler"));
        return false;
    }
    return true;
}

// Run by the list, the resize filter and the constructor. Every path shows one of the two views
// and hides the other.
void kxDokumentVorschau::showDocument(int index)
{
    if (index < 0 || index >= m_documents.size()) {
        m_pagesArea->hide();
        m_textView->show();
        m_textView->setPlainText(QStringLiteral("Keine Dokumente vorhanden."));
        return;
    }
    const PdfDokument& d = m_documents.at(index);
    if (d.isText()) {
        m_pagesArea->hide();
        m_textView->show();
        m_textView->setPlainText(d.text());
        return;
    }
    m_textView->hide();
    m_pagesArea->show();
    auto* pages = new QWidget;
    auto* column = new QVBoxLayout(pages);
    // Each page as wide as the area shows it (no wider than at 96 dpi):
    // its right-hand column, the values, is never cut off.
    const int margins = column->contentsMargins().left() + column->contentsMargins().right()
                        + m_pagesArea->verticalScrollBar()->sizeHint().width();
    // Room for the scroll bar is taken off even before it appears. The minimum of 200 keeps the
    // pages legible in a very narrow area.
    const int areaWidth = qMax(200, m_pagesArea->viewport()->width() - margins);
    // The full viewport width is recorded, not the reduced one, since the filter compares it with
    // the viewport.
    m_pagesArea->setProperty(ShownWidth, m_pagesArea->viewport()->width());
    if (auto doc = load(d.data())) {
        for (int i = 0; i < doc->pageCount(); ++i) {
            auto* label = new QLabel(pages);
            label->setObjectName(QStringLiteral("vorschauSeite"));
            const double pageWidth = doc->pageSize(i).width(); // in points
            // For A4 (595 points) and 500 pixels this gives 500 * 72 / 595, about 60.5 dpi; from
            // about 794 pixels on, the limit of 96 applies.
            const double dpi = pageWidth > 0 ? qMin(96.0, areaWidth * 72.0 / pageWidth) : 96.0;
            label->setPixmap(QPixmap::fromImage(doc->pageImage(i, dpi)));
            label->setAlignment(Qt::AlignHCenter);
            column->addWidget(label);
        }
    } else {
        column->addWidget(new QLabel(QStringLiteral("Das Dokument kann nicht angezeigt werden."), pages));
    }
    // The area takes ownership of the new column and deletes the previous one with its labels.
    m_pagesArea->setWidget(pages);
}

// One pass with two states: depth counts the open braces, and skipDepth is the depth of the group
// being dropped, or -1 while text is kept. "{\rtf1{\*\gen x}Hi\par}" sets skipDepth to 2 at the
// inner brace, clears it at that group's end and yields "Hi".
QString kx_rtfToPlainText(const QString& rtf)
{
    QString out;
    QTextCodec* codec = QTextCodec::codecForName("Windows-1252");
    int depth = 0;
    int skipDepth = -1; // inside a destination group like {\fonttbl ...}
    for (int i = 0; i < rtf.size(); ++i) {
        const QChar c = rtf.at(i);
        if (c == QLatin1Char('{')) {
            ++depth;
            // A group already being dropped keeps its outer depth, so a nested one cannot end the
            // skipping early.
            if (i + 2 < rtf.size() && rtf.at(i + 1) == QLatin1Char('\\') && rtf.at(i + 2) == QLatin1Char('*') && skipDepth < 0)
                skipDepth = depth;
            continue;
        }
        if (c == QLatin1Char('}')) {
            // Compared before depth is lowered, because the closing brace still belongs to its
            // group.
            if (depth == skipDepth)
                skipDepth = -1;
            --depth;
            continue;
        }
        if (c == QLatin1Char('\\') && i + 1 < rtf.size()) {
            const QChar n = rtf.at(i + 1);
            if (n == QLatin1Char('\\') || n == QLatin1Char('{') || n == QLatin1Char('}')) {
                if (skipDepth < 0)
                    out += n;
                ++i;
                continue;
            }
            if (n == QLatin1Char('\'') && i + 3 < rtf.size()) {
                bool ok = false;
                // Two hex digits give one byte: \'e4 is 0xE4, "ä" in Windows-1252. The escape is
                // consumed even when it is not hexadecimal.
                const char byte = char(rtf.mid(i + 2, 2).toInt(&ok, 16));
                if (ok && skipDepth < 0)
                    out += codec ? codec->toUnicode(&byte, 1) : QString(QChar::fromLatin1(byte));
                i += 3;
                continue;
            }
            int j = i + 1;
            while (j < rtf.size() && rtf.at(j).isLetter())
                ++j;
            const QString word = rtf.mid(i + 1, j - i - 1);
            // The number after a control word and one following blank belong to it: "\fs20 Text"
            // leaves "Text". Further blanks are text.
            while (j < rtf.size() && (rtf.at(j).isDigit() || rtf.at(j) == QLatin1Char('-')))
                ++j;
            if (j < rtf.size() && rtf.at(j) == QLatin1Char(' '))
                ++j;
            // These groups come without the \* mark, so the enclosing group is dropped from here
            // to its closing brace, nested font entries included.
            if (word == QLatin1String("fonttbl") || word == QLatin1String("colortbl") || word == QLatin1String("stylesheet") ||
                word == QLatin1String("info")) {
                if (skipDepth < 0)
                    skipDepth = depth;
            } else if (skipDepth < 0 && (word == QLatin1String("line") || word == QLatin1String("par"))) {
                out += QLatin1Char('\n');
            } else if (skipDepth < 0 && word == QLatin1String("tab")) {
                out += QLatin1Char('\t');
            }
            // Steps back by one because the loop adds one.
            i = j - 1;
            continue;
        }
        // Line breaks in the RTF source are mere layout; those of the text come from the control
        // words.
        if (skipDepth < 0 && c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            out += c;
    }
    return out.trimmed();
}
