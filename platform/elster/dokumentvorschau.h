#pragma once
// The preview window of documents (viewer kind 18): sent returns,
// transmission reports and stored report texts. A document is a PDF, read
// into memory when it is made (so its file may go at once), or a text page.
// PDF pages are drawn with Poppler; every text is shown as plain text.
#include <platform/core/identifikator.h>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QListWidget;
class QPushButton;
class QScrollArea;
class QTextBrowser;

// A document of the preview: a PDF read from a file, or a text.
class PdfDokument : public Identifikator
{
public:
    // Reads the file at once; isValid is false when it cannot be read or is no PDF.
    PdfDokument(const QString& path, int, int, int);
    // A text page (a stored report).
    static PdfDokument fromText(const QString& text, int number);

    bool isValid() const { return m_valid; }
    bool isText() const { return m_isText; }
    const QByteArray& data() const { return m_data; }
    const QString& text() const { return m_text; }
    // The title of a kind (0 list, 1 window, 2 print); kind 0 when unset.
    void setTitel(int kind, const QString& titel);
    QString getTitel(int kind) const;
    using Identifikator::getTitel;
    using Identifikator::setTitel;
    int pageCount() const;
    // The text of a page (PDF text layer, or the text page).
    QString pageText(int page) const;
    // A page drawn the given number of pixels wide; null for a text page.
    QImage pageImage(int page, int width) const;

private:
    PdfDokument() = default;
    QByteArray m_data;
    QString m_text;
    QString m_titles[3];
    bool m_valid = false;
    bool m_isText = false;
};

class kxDokumentVorschau : public QWidget
{
    Q_OBJECT
public:
    // A top-level window over parent; the documents are the window's.
    kxDokumentVorschau(QWidget* parent, const QList<PdfDokument>& documents, int viewerType = 18);
    ~kxDokumentVorschau() override;

    int viewerType() const { return m_viewerType; }
    const QList<PdfDokument>& documents() const { return m_documents; }
    // Every page's text, document after document.
    QStringList pageTexts() const;
    int currentDocument() const;
    void showDocument(int index);
    // The open previews, for tests and the program's windows menu.
    static QList<kxDokumentVorschau*> openPreviews();

    // The current document: printed on a printer the user chooses, or saved
    // as a PDF under a name the user chooses (a text page as a PDF of its
    // text). False when cancelled or failed (the failure is told in German).
    bool drucken();
    bool alsPdfSpeichern();
    QPushButton* druckenButton() const { return m_drucken; }
    QPushButton* speichernButton() const { return m_speichern; }
    QPushButton* schliessenButton() const { return m_schliessen; }

private:
    QList<PdfDokument> m_documents;
    int m_viewerType;
    QListWidget* m_list;
    QScrollArea* m_pagesArea;
    QTextBrowser* m_textView;
    QPushButton* m_drucken;
    QPushButton* m_speichern;
    QPushButton* m_schliessen;
};

// Plain text of an RTF report (control words and groups dropped, \line and
// \par as line breaks, \'xx as Windows-1252).
QString kx_rtfToPlainText(const QString& rtf);
