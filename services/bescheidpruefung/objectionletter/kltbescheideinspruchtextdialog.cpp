/*
 * Shows one paragraph as rich text in an editor on the left and a list of prepared texts on the
 * right that can be inserted at the cursor. The caller fills the window through setTitle, setText
 * and setTemplates and reads the result with getText; accepting or cancelling just ends the dialog
 * and writes no text anywhere. Placeholder marks are kept as extra selections of the editor, so
 * they lie over the document and do not enter its HTML. Window place and splitter state are
 * restored at the end of the constructor and stored again by the destructor.
 */
#include "kltbescheideinspruchtextdialog.h"

#include "bescheideinspruchplatzhalter.h"

#include <platform/core/optionsglobal.h>
#include <platform/services/appcontext.h>
#include <platform/widgets/accordion.h>
#include <platform/widgets/accordionheader.h>
#include <platform/widgets/button.h>
#include <platform/widgets/kltresources.h>
#include <platform/widgets/label.h>

#include <QApplication>
#include <QClipboard>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QSplitter>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

const char* const GeometrySection = "WindowGeometry";
const char* const SplitterKey = "BESCHEIDPRUEFUNG_EDIT_SPLITTER_SIZE";

// The overridden hints replace those of the layout inside. With a minimum of 281 against a
// preferred 500, this is the pane that gives way when the splitter gets narrow.
class LeftSideWidget : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {500, 564}; }
    QSize minimumSizeHint() const override { return {281, 564}; }
};

// Minimum and preferred width are equal, so once this pane is down to 500 any further narrowing
// has to come from the left pane.
class RightSideWidget : public QWidget
{
public:
    using QWidget::QWidget;
    QSize sizeHint() const override { return {500, 564}; }
    QSize minimumSizeHint() const override { return {500, 564}; }
};

// Caps the height at 650, or at the height the screen leaves free of task bars if that is less:
// 600 free gives 600, 1040 free gives 650. Without a screen it falls back to 650. The parent's
// screen goes first because the dialog itself has not been shown yet.
int dialogHeight(QWidget* parent, QWidget* self)
{
    QScreen* screen = (parent ? parent : self)->screen();
    const int available = screen ? screen->availableGeometry().height() : 650;
    return qMin(650, available);
}

} // namespace

// ---------------------------------------------------------------- template header

kltBescheidEinspruchTextDialogTemplateHeader::kltBescheidEinspruchTextDialogTemplateHeader(const QString& title,
                                                                                           KLT::AccordionPart* part)
    : QWidget(part)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 5, 10, 5);
    row->setSpacing(10);
    row->addWidget(new KLT::AccordionIndicator(part, this));
    m_title = new KLT::Label(title, this);
    m_title->setWordWrap(true);
    m_title->setTextInteractionFlags(Qt::NoTextInteraction);
    m_title->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    row->addWidget(m_title);
    // The fade effect sits on this wrapper and takes the button inside along with it.
    auto* wrapper = new QWidget(this);
    auto* wrapperLayout = new QVBoxLayout(wrapper);
    wrapperLayout->setContentsMargins(0, 0, 0, 0);
    m_insert = new KLT::Button(QStringLiteral("Einfügen"), wrapper);
    m_insert->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    wrapperLayout->addWidget(m_insert);
    row->addWidget(wrapper);
    m_effect = new QGraphicsOpacityEffect(wrapper);
    // Fully transparent is not hidden: the button keeps its place in the row, so the title does
    // not wrap anew when the button fades in.
    m_effect->setOpacity(0);
    wrapper->setGraphicsEffect(m_effect);
    m_animation = new QPropertyAnimation(m_effect, "opacity", this);
    m_animation->setDuration(200);
    connect(m_insert, &QPushButton::clicked, this, &kltBescheidEinspruchTextDialogTemplateHeader::clicked);
}

// Reads the effect itself, so during a fade this is a value in between and not the target.
qreal kltBescheidEinspruchTextDialogTemplateHeader::buttonOpacity() const
{
    return m_effect->opacity();
}

void kltBescheidEinspruchTextDialogTemplateHeader::showButton()
{
    // Both fades share one animation. It is stopped and restarted from the opacity reached so far,
    // so a mouse that leaves and returns quickly causes no jump: interrupted at 0.4, the button
    // goes on from 0.4.
    m_animation->stop();
    m_animation->setStartValue(m_effect->opacity());
    // Staying just below 1 means the button is still painted through the effect after the fade has
    // ended.
    m_animation->setEndValue(0.99);
    m_animation->start();
}

void kltBescheidEinspruchTextDialogTemplateHeader::hideButton()
{
    m_animation->stop();
    m_animation->setStartValue(m_effect->opacity());
    m_animation->setEndValue(0.0);
    m_animation->start();
}

// ---------------------------------------------------------------- editor

kltBescheidEinspruchTextDialog::kltBescheidEinspruchTextDialog(QWidget* parent) : KLT::Dialog(parent)
{
    setObjectName(QStringLiteral("kltBescheidEinspruchTextDialog"));
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    setSizeGripEnabled(true);
    // Blocks the windows above this dialog in the parent chain, while unrelated top-level windows
    // of the program stay usable.
    setWindowModality(Qt::WindowModal);
    auto* content = new QWidget(this);

    m_title = new KLT::Label(content);
    m_title->setWordWrap(true);
    m_title->hide();
    m_toolbar = new QToolBar(content);
    m_toolbar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_edit = new QTextEdit(content);
    m_edit->setObjectName(QStringLiteral("kltBescheidEinspruchTextEdit"));
    m_edit->document()->setDocumentMargin(10);
    m_edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // The tool bar must exist by now, since addToolButton appends to it; the order of these calls
    // is the order of the buttons.
    m_undo = addToolButton(QStringLiteral("TABLEICON_RUECKGAENGIG_PAND"), QStringLiteral("Rückgängig"), QKeySequence::Undo);
    m_redo = addToolButton(QStringLiteral("TABLEICON_WIEDERHERSTELLEN_PAND"), QStringLiteral("Wiederherstellen"),
                           QKeySequence::Redo);
    m_toolbar->addSeparator();
    m_cut = addToolButton(QStringLiteral("TABLEICON_AUSSCHNEIDEN_PAND"), QStringLiteral("Ausschneiden"), QKeySequence::Cut);
    m_copy = addToolButton(QStringLiteral("TABLEICON_KOPIEREN_PAND"), QStringLiteral("Kopieren"), QKeySequence::Copy);
    m_paste = addToolButton(QStringLiteral("TABLEICON_EINFUEGEN_PAND"), QStringLiteral("Einfügen"), QKeySequence::Paste);
    m_toolbar->addSeparator();
    m_bold = addToolButton(QStringLiteral("TABLEICON_FETT_PAND"), QStringLiteral("Fett"), QKeySequence(QStringLiteral("Ctrl+F")));
    m_italic = addToolButton(QStringLiteral("TABLEICON_KURSIV_PAND"), QStringLiteral("Kursiv"),
                             QKeySequence(QStringLiteral("Ctrl+K")));
    m_underline = addToolButton(QStringLiteral("TABLEICON_UNTERSTRICHEN_PAND"), QStringLiteral("Unterstrichen"),
                                QKeySequence(QStringLiteral("Ctrl+U")));
    for (KLT::Button* b : {m_bold, m_italic, m_underline})
        b->setCheckable(true);
    // Nothing is selected yet, and selectionChanged reports just later changes, so the starting
    // state is set by hand.
    m_cut->setEnabled(false);
    m_copy->setEnabled(false);
    connect(m_undo, &QPushButton::clicked, m_edit, &QTextEdit::undo);
    connect(m_redo, &QPushButton::clicked, m_edit, &QTextEdit::redo);
    connect(m_cut, &QPushButton::clicked, m_edit, &QTextEdit::cut);
    connect(m_copy, &QPushButton::clicked, m_edit, &QTextEdit::copy);
    connect(m_paste, &QPushButton::clicked, m_edit, &QTextEdit::paste);
    // The three format buttons use toggled and not clicked, as the slots need the new state. Any
    // code that sets the checked state must therefore block signals, as updateFormatButtons does.
    connect(m_bold, &QPushButton::toggled, this, &kltBescheidEinspruchTextDialog::setBold);
    connect(m_italic, &QPushButton::toggled, this, &kltBescheidEinspruchTextDialog::setItalic);
    connect(m_underline, &QPushButton::toggled, this, &kltBescheidEinspruchTextDialog::setUnderline);

    m_templateTitle = new KLT::Label(QStringLiteral("Vorbereitete Begründungen"), content);
    m_templateTitle->setObjectName(QStringLiteral("editRightSideTitle"));
    QFont headingFont = KLT::Font::normal(5);
    headingFont.setBold(true);
    m_templateTitle->setFont(headingFont);
    m_templateTitle->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_accordion = new KLT::Accordion(this);
    m_accordion->setExclusive(true);

    auto* bottom = new QWidget(content);
    bottom->setObjectName(QStringLiteral("botombuttoncontainer"));
    bottom->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    m_accept = new KLT::Button(QStringLiteral("Änderungen übernehmen"), bottom);
    m_accept->setButtonStyle(1);
    m_cancel = new KLT::Button(QStringLiteral("Abbrechen"), bottom);

    auto* left = new LeftSideWidget(content);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(10, 10, 10, 10);
    leftLayout->setSpacing(5);
    leftLayout->addWidget(m_title);
    leftLayout->addWidget(m_toolbar);
    leftLayout->addWidget(m_edit);

    // Created without a parent: the layout of the right pane takes it over below, as the scroll
    // area does with the inner widget.
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(510);
    scroll->setFrameShape(QFrame::NoFrame);
    // This name is not unique. The scroll area, its inner widget, the right pane and the text
    // label of each template share it, so a lookup by name can match several widgets.
    scroll->setObjectName(QStringLiteral("EditRightSide"));
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("EditRightSide"));
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(10, 0, 10, 10);
    innerLayout->setSpacing(0);
    innerLayout->addWidget(m_templateTitle);
    innerLayout->addWidget(m_accordion);
    // Takes up the spare height, so that heading and templates stay together at the top.
    innerLayout->addStretch(2);
    // The inner widget needs its layout before this call; Qt does not show a scroll area's widget
    // properly if the layout is added later.
    scroll->setWidget(inner);
    auto* right = new RightSideWidget(content);
    right->setObjectName(QStringLiteral("EditRightSide"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(scroll);

    m_splitter = new QSplitter(Qt::Horizontal, content);
    // Keeps the user from dragging a pane down to nothing; the minimum hints of the two panes are
    // the limit.
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    m_splitter->setContentsMargins(2, 0, 2, 0);

    auto* bottomRow = new QHBoxLayout(bottom);
    bottomRow->setContentsMargins(0, 10, 0, 10);
    bottomRow->addSpacing(197);
    bottomRow->addWidget(m_accept);
    bottomRow->addWidget(m_cancel);
    bottomRow->addStretch();

    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    contentLayout->addWidget(m_splitter, 1);
    contentLayout->addWidget(bottom);
    auto* dialogLayout = new QVBoxLayout(this);
    dialogLayout->setContentsMargins(0, 0, 0, 0);
    dialogLayout->addWidget(content);

    // The signals connected below report changes and not the present state, so the buttons are
    // brought in line once here.
    m_undo->setEnabled(m_edit->document()->isUndoAvailable());
    m_redo->setEnabled(m_edit->document()->isRedoAvailable());
    updateFormatButtons(m_edit->currentCharFormat());
    m_edit->setFocus();
    updatePasteButton();

    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &kltBescheidEinspruchTextDialog::updatePasteButton);
    connect(m_accept, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_edit, &QTextEdit::currentCharFormatChanged, this, &kltBescheidEinspruchTextDialog::updateFormatButtons);
    // These connections belong to the present document object. Giving the editor another one with
    // setDocument would leave undo and redo without updates.
    connect(m_edit->document(), &QTextDocument::undoAvailable, m_undo, &QWidget::setEnabled);
    connect(m_edit->document(), &QTextDocument::redoAvailable, m_redo, &QWidget::setEnabled);
    connect(m_edit, &QTextEdit::textChanged, this, &kltBescheidEinspruchTextDialog::updatePlaceholders);
    connect(m_edit, &QTextEdit::selectionChanged, this, [this] {
        const bool selected = m_edit->textCursor().hasSelection();
        m_cut->setEnabled(selected);
        m_copy->setEnabled(selected);
    });
    setWindowTitle(QStringLiteral("Begründungen"));

    // The stored place first; the width is always 1000 again.
    const QString stored = kxOptionsGlobal::getOptionData(geometryKey(), QLatin1String(GeometrySection)).toQString();
    if (!stored.isEmpty())
        restoreGeometry(QByteArray::fromBase64(stored.toLatin1()));
    const QString sizes = kxOptionsGlobal::getOptionData(QLatin1String(SplitterKey), QLatin1String(GeometrySection)).toQString();
    // Both panes must already be in the splitter, since the stored sizes are applied to its
    // existing children. With nothing stored, the size hints decide.
    if (!sizes.isEmpty())
        m_splitter->restoreState(QByteArray::fromBase64(sizes.toLatin1()));
    // Has to follow restoreGeometry, which also brings back a size. The height is worked out anew
    // too: a window closed at 900 opens at 650 again, or lower on a small screen.
    resize(1000, dialogHeight(parent, this));
}

kltBescheidEinspruchTextDialog::~kltBescheidEinspruchTextDialog()
{
    // Runs however the dialog ended, so place and splitter are kept after a cancel too. The
    // splitter is still alive here because child widgets are deleted later, in the base class
    // destructor. Base64 turns the binary state into plain characters that survive being stored as
    // a string.
    kxOptionsGlobal::updateOptionData(DatenTyp(QString::fromLatin1(saveGeometry().toBase64())), geometryKey(),
                                      QLatin1String(GeometrySection));
    kxOptionsGlobal::updateOptionData(DatenTyp(QString::fromLatin1(m_splitter->saveState().toBase64())),
                                      QLatin1String(SplitterKey), QLatin1String(GeometrySection));
}

KLT::Button* kltBescheidEinspruchTextDialog::addToolButton(const QString& icon, const QString& tip, const QKeySequence& key)
{
    auto* button = new KLT::Button(m_toolbar);
    button->setButtonStyle(5);
    button->setIcon(kx_getIcon(icon));
    // Without its image the button says in full what it does.
    if (button->icon().isNull())
        button->setText(tip);
    button->setToolTip(tip);
    // A click must not take the focus from the editor, so that the user can go on typing right
    // after using a button.
    button->setFocusPolicy(Qt::NoFocus);
    m_toolbar->addWidget(button);
    // On the dialog, so that a button the tool bar folds away still answers.
    auto* shortcut = new QShortcut(key, this);
    shortcut->setContext(Qt::WindowShortcut);
    // Goes through click() and not straight to the editor, so that a checkable button flips its
    // state and its toggled signal reaches the format slot, just as with the mouse.
    connect(shortcut, &QShortcut::activated, button, [button] {
        if (button->isEnabled())
            button->click();
    });
    return button;
}

QLabel* kltBescheidEinspruchTextDialog::titleLabel() const
{
    return m_title;
}

QLabel* kltBescheidEinspruchTextDialog::templateTitleLabel() const
{
    return m_templateTitle;
}

// The first string of a pair is the heading, the second the text. Entries are appended to those
// already there, so a second call adds to the list and does not replace it.
void kltBescheidEinspruchTextDialog::setTemplates(const QVector<QPair<QString, QString>>& templates)
{
    for (const auto& entry : templates) {
        auto* part = new kltBescheidEinspruchTextDialogAccordionpart(m_accordion);
        part->setObjectName(entry.first);
        auto* header = new kltBescheidEinspruchTextDialogTemplateHeader(entry.first, part);
        part->setHeader(header);
        // A copy for the lambda: the click comes long after this call, when the caller's vector
        // may be gone.
        const QString text = entry.second;
        // Inserts the text as it was passed in, with its macros unreplaced; the label below shows
        // a preview with the macros replaced.
        connect(header, &kltBescheidEinspruchTextDialogTemplateHeader::clicked, this, [this, text] { insertTemplate(text); });
        connect(part, &KLT::AccordionPart::entered, header, &kltBescheidEinspruchTextDialogTemplateHeader::showButton);
        connect(part, &KLT::AccordionPart::left, header, &kltBescheidEinspruchTextDialogTemplateHeader::hideButton);
        auto* label = new KLT::Label(part);
        label->setTextFormat(Qt::RichText);
        // Rich text treats a line feed as a mere space, so line breaks become tags first: "A",
        // line feed, "B" turns into "A<br>B". The colouring gets the text before the macros are
        // replaced.
        label->setText(KltServices::Parser::instance().replaceMacro(
            KLT::colorPlaceholders(text).replace(QLatin1Char('\n'), QStringLiteral("<br>")),
            KltServices::Parser::getPlainConfig()));
        label->setWordWrap(true);
        label->setObjectName(QStringLiteral("EditRightSide"));
        label->setMargin(20);
        part->setContent(label);
        m_accordion->addAccordionPart(part);
    }
}

void kltBescheidEinspruchTextDialog::setTitle(const QString& title)
{
    const QString expanded = KltServices::Parser::instance().replaceMacro(title);
    m_title->setText(QStringLiteral("<b>%1</b>").arg(expanded));
    // Tests the expanded title, not the label's text, which is never empty because of the bold
    // tags. A title made of macros that expand to nothing hides the label.
    m_title->setVisible(!expanded.isEmpty());
}

void kltBescheidEinspruchTextDialog::setText(const QString& html)
{
    // Replaces the whole content and clears the undo history, so the user cannot undo back to the
    // state before the text was loaded.
    m_edit->setHtml(html);
    QTextCursor cursor = m_edit->textCursor();
    // Puts the cursor behind the existing text, so that typing or a template continues the
    // paragraph instead of landing in front of it.
    cursor.movePosition(QTextCursor::End);
    m_edit->setTextCursor(cursor);
    // Starts from an empty list, dropping marks of the earlier text. The range covers everything:
    // characterCount() includes the closing paragraph separator, so "abc" gives 4 although the
    // last cursor position is 3.
    m_edit->setExtraSelections(
        KLT::markPlaceholders(m_edit->document(), 0, m_edit->document()->characterCount(), {}));
}

QString kltBescheidEinspruchTextDialog::getText() const
{
    // Returns a complete HTML document even when the editor is empty, so an empty string is no
    // test for an empty paragraph.
    return m_edit->toHtml();
}

void kltBescheidEinspruchTextDialog::setTemplateTitle(const QString& text)
{
    m_templateTitle->setText(text);
}

void kltBescheidEinspruchTextDialog::insertTemplate(const QString& text)
{
    QTextCursor cursor = m_edit->textCursor();
    // Must be read before inserting, which replaces a selection and collapses it. The smaller end
    // is the start whichever way the user dragged: selected from 20 back to 12, a template of 30
    // characters ends up at 12 to 42, and that range is searched for placeholders.
    const int from = qMin(cursor.anchor(), cursor.position());
    cursor.insertText(text);
    m_edit->setTextCursor(cursor);
    // The insertion has already triggered updatePlaceholders, so the list read here is the pruned
    // one, and the new marks are added to it.
    m_edit->setExtraSelections(
        KLT::markPlaceholders(m_edit->document(), from, cursor.position(), m_edit->extraSelections()));
}

// Runs on each text change and drops marks that keptPlaceholders no longer returns. It does not
// look for new ones; that happens in setText and insertTemplate.
void kltBescheidEinspruchTextDialog::updatePlaceholders()
{
    const QList<QTextEdit::ExtraSelection> current = m_edit->extraSelections();
    const QList<QTextEdit::ExtraSelection> kept = KLT::keptPlaceholders(current);
    // Ordinary typing leaves the list as long as it was, and the editor is then left alone.
    // Setting extra selections does not emit textChanged, so this does not call itself.
    if (kept.size() < current.size())
        m_edit->setExtraSelections(kept);
}

void kltBescheidEinspruchTextDialog::updatePasteButton()
{
    // The clipboard may hand out no data at all, hence the null test. Content without text, such
    // as a bare image, leaves the button disabled.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    m_paste->setEnabled(mime && mime->hasText());
}

void kltBescheidEinspruchTextDialog::updateFormatButtons(const QTextCharFormat& format)
{
    const QFont font = format.font();
    for (auto pair : {qMakePair(m_bold, font.bold()), qMakePair(m_italic, font.italic()),
                      qMakePair(m_underline, font.underline())}) {
        // Without the blocker, setChecked would emit toggled and run mergeFormat, so merely moving
        // the cursor from a bold word into a normal one could change the text.
        const QSignalBlocker block(pair.first);
        pair.first->setChecked(pair.second);
    }
}

void kltBescheidEinspruchTextDialog::setBold(bool on)
{
    QTextCharFormat format;
    // 75 is bold and 50 normal on QFont's weight scale of 0 to 99. The format carries this one
    // property, so merging it leaves italics, underline and font size as they are.
    format.setFontWeight(on ? 75 : 50);
    mergeFormat(format);
}

void kltBescheidEinspruchTextDialog::setItalic(bool on)
{
    QTextCharFormat format;
    format.setFontItalic(on);
    mergeFormat(format);
}

void kltBescheidEinspruchTextDialog::setUnderline(bool on)
{
    QTextCharFormat format;
    format.setFontUnderline(on);
    mergeFormat(format);
}

// Formats the selection, or without one the word the cursor stands in, and sets the format for
// what is typed next.
void kltBescheidEinspruchTextDialog::mergeFormat(const QTextCharFormat& format)
{
    QTextCursor cursor = m_edit->textCursor();
    // Groups the changes below, so that one undo takes them back together.
    cursor.beginEditBlock();
    if (!cursor.hasSelection()) {
        QTextCursor start = cursor;
        start.movePosition(QTextCursor::StartOfWord);
        QTextCursor end = cursor;
        end.movePosition(QTextCursor::EndOfWord);
        // The cursor must be strictly inside the word. For a word from 10 to 18, position 14
        // formats the whole word, while at 10 or 18 it stays unchanged and the format applies to
        // new typing.
        if (start.position() < cursor.position() && cursor.position() < end.position())
            cursor.select(QTextCursor::WordUnderCursor);
    }
    // Works on a copy of the editor's cursor, so the word picked above does not show up as
    // selected.
    cursor.mergeCharFormat(format);
    m_edit->mergeCurrentCharFormat(format);
    cursor.endEditBlock();
}
