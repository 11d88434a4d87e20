/*
 * Lets a user edit one rich text in a dialog and add prepared texts to it. A caller hands over the
 * headings, the title and text pairs and the HTML through the setters, and fetches the edited text
 * with getText. The template header is a small widget of its own with a title, an insert button
 * and a clicked signal. The public accessors give out the live child widgets, so a change made
 * through them acts on the open dialog.
 */
#pragma once
// The editor of one paragraph of an objection letter: a small rich-text
// editor on the left (undo, redo, cut, copy, paste, bold, italic,
// underline) and the paragraph's prepared texts on the right as an
// accordion, each with an "Einfügen" button that puts its text at the
// caret. Bracket placeholders show in blue. Window geometry and splitter
// position are kept between runs.
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/kltdialog.h>

#include <QPair>
#include <QString>
#include <QTextCharFormat>
#include <QVector>
#include <QWidget>

class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class QSplitter;
class QTextEdit;
class QToolBar;

namespace KLT {
class Accordion;
class Button;
class Label;
} // namespace KLT

// Adds no behaviour to the base part. It inherits the base constructors, so it is created with the
// same arguments, and has a meta object and class name of its own.
class kltBescheidEinspruchTextDialogAccordionpart : public KLT::AccordionPart
{
    Q_OBJECT
public:
    using KLT::AccordionPart::AccordionPart;
};

class kltBescheidEinspruchTextDialogTemplateHeader : public QWidget
{
    Q_OBJECT
public:
    kltBescheidEinspruchTextDialogTemplateHeader(const QString& title, KLT::AccordionPart* part);
    KLT::Button* insertButton() const { return m_insert; }
    // Defined out of line because QGraphicsOpacityEffect is just forward declared here and its
    // members can't be called from this header.
    qreal buttonOpacity() const;

signals:
    void clicked();

public slots:
    void showButton();
    void hideButton();

private:
    // These four pointers have no default value, unlike those of the dialog below, so the
    // constructor has to set each one before it is read.
    KLT::Label* m_title;
    KLT::Button* m_insert;
    QGraphicsOpacityEffect* m_effect;
    QPropertyAnimation* m_animation;
};

class kltBescheidEinspruchTextDialog : public KLT::Dialog
{
    Q_OBJECT
public:
    static QString geometryKey() { return QStringLiteral("kltBescheidEinspruchTextDialog"); }

    explicit kltBescheidEinspruchTextDialog(QWidget* parent = nullptr);
    ~kltBescheidEinspruchTextDialog() override;

    void setTemplates(const QVector<QPair<QString, QString>>& templates);
    void setTitle(const QString& title);
    void setText(const QString& html);
    QString getText() const;
    void setTemplateTitle(const QString& text);

    QTextEdit* editor() const { return m_edit; }
    // Both label accessors return the Qt base type. KLT::Label is incomplete in this header, so
    // the conversion to QLabel has to happen where the full class is known; an inline body
    // wouldn't compile.
    QLabel* titleLabel() const;
    QLabel* templateTitleLabel() const;
    KLT::Accordion* templates() const { return m_accordion; }
    KLT::Button* undoButton() const { return m_undo; }
    KLT::Button* redoButton() const { return m_redo; }
    KLT::Button* cutButton() const { return m_cut; }
    KLT::Button* copyButton() const { return m_copy; }
    KLT::Button* pasteButton() const { return m_paste; }
    KLT::Button* boldButton() const { return m_bold; }
    KLT::Button* italicButton() const { return m_italic; }
    KLT::Button* underlineButton() const { return m_underline; }
    KLT::Button* acceptButton() const { return m_accept; }
    KLT::Button* cancelButton() const { return m_cancel; }

public slots:
    void insertTemplate(const QString& text);
    void updatePlaceholders();
    void updatePasteButton();
    // Takes the same argument as QTextEdit::currentCharFormatChanged, so it fits that signal
    // directly.
    void updateFormatButtons(const QTextCharFormat& format);

private:
    KLT::Button* addToolButton(const QString& icon, const QString& tip, const QKeySequence& key);
    void setBold(bool on);
    void setItalic(bool on);
    void setUnderline(bool on);
    void mergeFormat(const QTextCharFormat& format);

    KLT::Label* m_title = nullptr;
    KLT::Label* m_templateTitle = nullptr;
    QToolBar* m_toolbar = nullptr;
    QTextEdit* m_edit = nullptr;
    QSplitter* m_splitter = nullptr;
    KLT::Accordion* m_accordion = nullptr;
    KLT::Button* m_undo = nullptr;
    KLT::Button* m_redo = nullptr;
    KLT::Button* m_cut = nullptr;
    KLT::Button* m_copy = nullptr;
    KLT::Button* m_paste = nullptr;
    KLT::Button* m_bold = nullptr;
    KLT::Button* m_italic = nullptr;
    KLT::Button* m_underline = nullptr;
    KLT::Button* m_accept = nullptr;
    KLT::Button* m_cancel = nullptr;
};
