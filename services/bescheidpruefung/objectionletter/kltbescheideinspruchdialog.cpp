/*
 * Shows the paragraphs of an objection letter as clickable items in a dialog and writes paragraphs
 * to the case. The list holds the widgets in m_items and their data in m_blocks, and index i has
 * to mean the same paragraph in both. An item reports clicks and keys as signals; the list's slots
 * find the item through sender(), change block and widget, and emit itemsChanged. On that signal
 * the dialog works out anew whether Übernehmen can be pressed. writeToCase uses the blocks handed
 * to it and not the widgets.
 */
#include "kltbescheideinspruchdialog.h"

#include "bescheideinspruchplatzhalter.h"
#include "kltbescheideinspruchtextdialog.h"

#include <platform/core/projektindex.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/services/appcontext.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/button.h>
#include <platform/widgets/groupbox.h>
#include <platform/widgets/kltresources.h>
#include <platform/widgets/label.h>
#include <platform/widgets/radiotoggle.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QHash>
#include <QKeyEvent>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QScrollBar>
#include <QSpacerItem>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const char* const SourceFile = "services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog";

bool isCtrl(const QKeyEvent* event, int key)
{
    // The modifier is tested as a bit and not for equality, so Ctrl+Shift+Up and arrow keys that
    // also carry the keypad modifier count too.
    return event->key() == key && (event->modifiers() & Qt::ControlModifier);
}

} // namespace

// ---------------------------------------------------------------- item

kltBescheidEinspruchItem::kltBescheidEinspruchItem(QWidget* parent) : QPushButton(parent)
{
    setObjectName(QStringLiteral("kltBescheidEinspruchItem"));
    setCursor(Qt::PointingHandCursor);
    m_label = new QLabel(this);
    m_label->setWordWrap(true);
    // Without text interaction the label leaves mouse clicks to the item around it, so a click on
    // the text acts like a click on the item.
    m_label->setTextInteractionFlags(Qt::NoTextInteraction);
    m_label->setTextFormat(Qt::RichText);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(30, 10, 10, 10);
    row->setSpacing(5);
    row->addWidget(m_label, 1);
    m_edit = makeButton(QStringLiteral("Absatz bearbeiten"), QStringLiteral("ICON_EDIT"));
    m_contact = makeButton(QStringLiteral("Absender auswählen"), QStringLiteral("ICON_KONTAKTE"));
    m_delete = makeButton(QStringLiteral("Absatz löschen"), QStringLiteral("ICON_LOESCHEN"));
    m_up = makeButton(QStringLiteral("Absatz nach oben verschieben"), QStringLiteral("ICON_hoch2"));
    m_down = makeButton(QStringLiteral("Absatz nach unten verschieben"), QStringLiteral("ICON_runter2"));
    for (QToolButton* b : {m_edit, m_contact, m_delete, m_up, m_down})
        row->addWidget(b, 0, Qt::AlignTop);
    connect(m_edit, &QToolButton::clicked, this, &kltBescheidEinspruchItem::editClicked);
    connect(m_contact, &QToolButton::clicked, this, &kltBescheidEinspruchItem::contactClicked);
    connect(m_delete, &QToolButton::clicked, this, &kltBescheidEinspruchItem::deleteClicked);
    connect(m_up, &QToolButton::clicked, this, &kltBescheidEinspruchItem::upClicked);
    connect(m_down, &QToolButton::clicked, this, &kltBescheidEinspruchItem::downClicked);
    // A click on the item outside its small buttons does what its edit or contact button does.
    // isHidden() reflects the choice made in updateButtons, whereas isVisible() would also depend
    // on the parents.
    connect(this, &QPushButton::clicked, this, [this] {
        if (!m_edit->isHidden())
            emit editClicked();
        else if (!m_contact->isHidden())
            emit contactClicked();
    });
    // setType returns early for an unchanged type, so the initial type has to be applied to the
    // buttons here.
    updateButtons();
}

// Makes a button that starts transparent instead of hidden: it keeps its place in the row, so the
// text does not wrap anew when the button fades in. Its animation goes into m_animations, through
// which fade reaches the buttons together.
QToolButton* kltBescheidEinspruchItem::makeButton(const QString& tip, const QString& icon)
{
    auto* button = new QToolButton(this);
    // The focus stays on the item, whose key handlers cover deleting and moving, so Tab goes from
    // paragraph to paragraph.
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(kx_getIcon(icon));
    // Without its image the button says in full what it does.
    if (button->icon().isNull())
        button->setText(tip);
    button->setToolTip(tip);
    auto* effect = new QGraphicsOpacityEffect(button);
    effect->setOpacity(0);
    button->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", this);
    animation->setDuration(200);
    m_animations.append(animation);
    return button;
}

QSize kltBescheidEinspruchItem::sizeHint() const
{
    // QPushButton would work out a size from its own text, which is not set here. The QWidget
    // version asks the layout and so takes in the label and the buttons.
    return QWidget::sizeHint();
}

QSize kltBescheidEinspruchItem::minimumSizeHint() const
{
    return QWidget::minimumSizeHint();
}

void kltBescheidEinspruchItem::setTitle(const QString& title)
{
    m_title = title;
    updateLabel();
}

void kltBescheidEinspruchItem::setText(const QString& text)
{
    m_text = text;
    updateLabel();
}

void kltBescheidEinspruchItem::setType(int type)
{
    if (type == m_type)
        return;
    m_type = type;
    updateButtons();
    updateLabel();
}

// Type 0 is a disabled item without edit or contact button, type 1 offers the contact button, and
// other types offer the edit button. Disabling the item disables its child buttons as well.
void kltBescheidEinspruchItem::updateButtons()
{
    m_contact->setVisible(m_type == 1);
    m_edit->setVisible(m_type != 0 && m_type != 1);
    const bool move = showsMoveButtons();
    m_delete->setVisible(move);
    m_up->setVisible(move);
    m_down->setVisible(move);
    setEnabled(m_type != 0);
}

void kltBescheidEinspruchItem::setUpEnabled(bool on)
{
    m_up->setEnabled(on);
}

void kltBescheidEinspruchItem::setDownEnabled(bool on)
{
    m_down->setEnabled(on);
}

// Type 4 shows its title and a prompt to enter a text. Other types show the text without the
// title, with its placeholders coloured.
void kltBescheidEinspruchItem::updateLabel()
{
    if (m_type == 4) {
        QString html;
        if (!m_title.isEmpty())
            html = QStringLiteral("<b>%1</b>").arg(m_title);
        html += QStringLiteral("<br><br><font color=\"$COLOR(COLOR_IMPORTANT_TEXT)\">Noch keine Begründung erfasst.<br>Zum "
                               "Bearbeiten hier klicken.</font>");
        // QLabel does not know the $COLOR notation, so it has to be replaced before the text is
        // set.
        m_label->setText(KltServices::Parser::instance().replaceMacro(html));
        return;
    }
    // The colour goes into a scratch document, so m_text stays without it. Merging a format moves
    // no characters, so the positions of the remaining marks stay right.
    QTextDocument document;
    document.setHtml(m_text);
    const int end = document.characterCount();
    for (const QTextEdit::ExtraSelection& mark : KLT::markPlaceholders(&document, 0, end, {})) {
        QTextCursor cursor = mark.cursor;
        cursor.mergeCharFormat(mark.format);
    }
    m_label->setText(document.toHtml());
}

// No start value is set, so an animation begins at the present opacity: leaving the item while a
// button is at 0.4 fades from 0.4 to 0 without a jump.
void kltBescheidEinspruchItem::fade(qreal to)
{
    for (QPropertyAnimation* animation : m_animations) {
        animation->stop();
        animation->setEndValue(to);
        animation->start();
    }
}

void kltBescheidEinspruchItem::enterEvent(QEvent* event)
{
    QPushButton::enterEvent(event);
    fade(1);
}

void kltBescheidEinspruchItem::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    fade(0);
}

// Swallows the presses whose action follows in keyReleaseEvent. Passed on, Ctrl+Up and Ctrl+Down
// would reach the button base class, which uses arrow keys to move the focus.
void kltBescheidEinspruchItem::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete || isCtrl(event, Qt::Key_Up) || isCtrl(event, Qt::Key_Down)) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// The keys obey the same limits as the mouse: deleting needs a delete button that is not hidden,
// moving needs the matching button enabled by updateItems. A key recognised here goes no further
// even when its action is not allowed.
void kltBescheidEinspruchItem::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Delete) {
        if (!m_delete->isHidden())
            emit deleteClicked();
        return;
    }
    if (isCtrl(event, Qt::Key_Up)) {
        if (showsMoveButtons() && m_up->isEnabled())
            emit upClicked();
        return;
    }
    if (isCtrl(event, Qt::Key_Down)) {
        if (showsMoveButtons() && m_down->isEnabled())
            emit downClicked();
        return;
    }
    QPushButton::keyReleaseEvent(event);
}

// ---------------------------------------------------------------- list

kltBescheidEinspruch::kltBescheidEinspruch(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("kltBescheidEinspruch"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

kltBescheidEinspruchItem* kltBescheidEinspruch::createItem(const EinspruchTextblock& block)
{
    auto* item = new kltBescheidEinspruchItem(this);
    item->setKey(block.key);
    item->setTitle(block.title);
    item->setText(block.text);
    item->setType(block.type);
    // The connected slots identify their item by sender(), so they have to be reached through
    // these signals; a direct call would find no item.
    connect(item, &kltBescheidEinspruchItem::deleteClicked, this, &kltBescheidEinspruch::deleteItem);
    connect(item, &kltBescheidEinspruchItem::editClicked, this, &kltBescheidEinspruch::editItem);
    connect(item, &kltBescheidEinspruchItem::contactClicked, this, &kltBescheidEinspruch::selectAbsender);
    connect(item, &kltBescheidEinspruchItem::upClicked, this, &kltBescheidEinspruch::moveItemUp);
    connect(item, &kltBescheidEinspruchItem::downClicked, this, &kltBescheidEinspruch::moveItemDown);
    return item;
}

// Replaces the whole list. The old items are deleted at once, so this must not run from a signal
// of one of them. itemsChanged is not emitted; the caller has to refresh what depends on the list.
void kltBescheidEinspruch::setTextblocks(const QVector<EinspruchTextblock>& blocks)
{
    for (kltBescheidEinspruchItem* item : m_items) {
        m_layout->removeWidget(item);
        delete item;
    }
    m_items.clear();
    for (const EinspruchTextblock& block : blocks) {
        kltBescheidEinspruchItem* item = createItem(block);
        m_items.append(item);
        m_layout->addWidget(item);
    }
    m_blocks = blocks;
    updateItems();
}

// Gives -1 when the slot was not reached from an item in the list, because the cast then gives
// null or a widget that m_items does not hold. The slots check this before they use the index.
int kltBescheidEinspruch::senderIndex() const
{
    return m_items.indexOf(qobject_cast<kltBescheidEinspruchItem*>(sender()));
}

// Moving is enabled just where the neighbour shows move buttons too, so paragraphs without them
// keep their place. In the order fixed, A, B, fixed, A can go down and B can go up, but not the
// other way. It has to run after a change of order or number, since the result depends on the
// neighbours.
void kltBescheidEinspruch::updateItems()
{
    const int n = m_items.size();
    for (int k = 0; k < n; ++k) {
        m_items[k]->setUpEnabled(k > 0 && m_items[k - 1]->showsMoveButtons());
        m_items[k]->setDownEnabled(k + 1 < n && m_items[k + 1]->showsMoveButtons());
    }
    if (n > 0) {
        m_items.first()->setObjectName(QStringLiteral("top"));
        m_items.last()->setObjectName(QStringLiteral("bottom"));
    }
}

// The tab chain does not follow the layout, so after a swap it is linked again pair by pair in the
// order shown.
void kltBescheidEinspruch::updateTabOrder()
{
    for (int k = 1; k < m_items.size(); ++k)
        QWidget::setTabOrder(m_items[k - 1], m_items[k]);
}

kltBescheidEinspruchItem* kltBescheidEinspruch::firstOpenItem() const
{
    for (kltBescheidEinspruchItem* item : m_items)
        if (item->type() == 4)
            return item;
    return nullptr;
}

// Meant for neighbours, so i and j have to differ by one. Taking the widget out first makes j its
// final place in both directions: moving B down in A, B, C leaves A, C, and inserting at 2 gives
// A, C, B. The two std::swap calls bring m_items and m_blocks into that same order.
void kltBescheidEinspruch::swap(int i, int j)
{
    kltBescheidEinspruchItem* moved = m_items[i];
    m_layout->removeWidget(moved);
    m_layout->insertWidget(j, moved);
    std::swap(m_items[i], m_items[j]);
    std::swap(m_blocks[i], m_blocks[j]);
    updateItems();
    updateTabOrder();
    emit itemsChanged();
}

void kltBescheidEinspruch::moveItemUp()
{
    const int i = senderIndex();
    // Covers the first item as well as the -1 of an unknown sender.
    if (i <= 0)
        return;
    swap(i, i - 1);
}

void kltBescheidEinspruch::moveItemDown()
{
    const int i = senderIndex();
    if (i < 0 || i + 1 >= m_items.size())
        return;
    swap(i, i + 1);
}

void kltBescheidEinspruch::deleteItem()
{
    const int i = senderIndex();
    if (i < 0)
        return;
    // Only a clear "Ja" deletes: closing the question keeps the paragraph.
    const int answer = KltServices::Message::yesNoQuestion(this, QStringLiteral("Absatz löschen?"),
                                                           QStringLiteral("Wollen Sie den Absatz wirklich löschen?"),
                                                           KLT::DialogButton::No);
    if (answer != KLT::DialogButton::Yes)
        return;
    kltBescheidEinspruchItem* item = m_items.takeAt(i);
    m_layout->removeWidget(item);
    // The item's own signal is still being handled, so it is hidden now and destroyed later from
    // the event loop. Deleting it here would pull the object away from under its running code.
    item->hide();
    item->deleteLater();
    m_blocks.removeAt(i);
    updateItems();
    // The focus goes to the paragraph that moved into the gap. If the last one was deleted, the
    // one before it gets the focus, so keyboard work can go on from there.
    if (i < m_items.size())
        m_items[i]->setFocus();
    else if (i >= 1 && !m_items.isEmpty())
        m_items[i - 1]->setFocus();
    emit itemsChanged();
}

// Puts the new paragraph before the last one, so what stood last stays last: with 4 items it gets
// index 3 and the old last one moves to 4. An empty list takes it at 0. Its type NeuerGrund marks
// it as open for the dialog's updateButtons.
void kltBescheidEinspruch::addItem()
{
    EinspruchTextblock block;
    block.type = EinspruchTextblock::NeuerGrund;
    const int at = m_items.isEmpty() ? 0 : m_items.size() - 1;
    kltBescheidEinspruchItem* item = createItem(block);
    m_items.insert(at, item);
    m_blocks.insert(at, block);
    m_layout->insertWidget(at, item);
    updateItems();
    emit itemsChanged();
}

void kltBescheidEinspruch::editItem()
{
    const int i = senderIndex();
    if (i < 0)
        return;
    // The reference is used while the editor runs and after it, so m_blocks must not gain or lose
    // elements until then.
    EinspruchTextblock& block = m_blocks[i];
    {
        kltBescheidEinspruchTextDialog editor(this);
        editor.setTemplates(block.templates);
        editor.setTitle(block.title);
        editor.setText(block.text);
        editor.setWindowTitle(block.editorTitle.isEmpty() ? QStringLiteral("Begründungen") : block.editorTitle);
        editor.setTemplateTitle(block.templateTitle.isEmpty() ? QStringLiteral("Vorbereitete Begründungen")
                                                              : block.templateTitle);
        // The block changes just on acceptance. A NeuerGrund then becomes a Grund in both the
        // block and the item, so it no longer holds back Übernehmen.
        if (KltServices::Interaction::execDialog(&editor) == QDialog::Accepted) {
            block.text = editor.getText();
            if (block.type == EinspruchTextblock::NeuerGrund) {
                block.type = EinspruchTextblock::Grund;
                m_items[i]->setType(EinspruchTextblock::Grund);
            }
            m_items[i]->setText(block.text);
        }
    }
    // Sent after a cancelled edit too, so a receiver cannot take it as proof of a change. The
    // editor is already destroyed at this point, as its scope has ended.
    emit itemsChanged();
}

void kltBescheidEinspruch::selectAbsender()
{
    const int i = senderIndex();
    if (i < 0)
        return;
    EinspruchTextblock& block = m_blocks[i];
    // With fewer than two senders there is nothing to choose, and the block stays as it is.
    if (block.absender.size() < 2)
        return;
    QList<int> keys = block.absender.keys();
    // Sorting lists the senders by ascending key, whatever order the container returns them in.
    std::sort(keys.begin(), keys.end());
    using Choice = KltServices::SelectionMessage<int>;
    QVector<Choice::Button> buttons;
    for (int key : keys) {
        const EinspruchAbsender& a = block.absender.value(key);
        buttons.append(Choice::Button(key, a.icon, QSize(24, 24), a.name, a.anschrift, QString()));
    }
    Choice choice(this, QStringLiteral("Absender auswählen"), QStringLiteral("Bitte wählen Sie den Absender."), QString(),
                  buttons, KLT::DialogButton::Cancel, QString());
    choice.exec();
    const int chosen = choice.answer();
    // The answer counts if it is one of the keys offered; another value leaves the block
    // untouched.
    if (keys.contains(chosen)) {
        block.absenderId = chosen;
        // The sender's letterhead replaces the whole text of the paragraph, while the id is kept
        // for writeToCase.
        block.text = block.absender.value(chosen).briefkopf;
        m_items[i]->setText(block.text);
    }
    emit itemsChanged();
}

// ---------------------------------------------------------------- scroll area

kltBescheidEinspruchScrollArea::kltBescheidEinspruchScrollArea(QWidget* parent) : QScrollArea(parent) {}

// Keeps a plain pointer: the spacer belongs to the layout it was added to and has to exist as long
// as it is set here. Its width determines how wide the content becomes. With a viewport of 1000, a
// scroll bar of 16 and a margin of 20 it gets 964.
void kltBescheidEinspruchScrollArea::setSpacer(QSpacerItem* spacer, int margin)
{
    m_spacer = spacer;
    m_margin = margin;
    if (m_spacer)
        m_spacer->changeSize(maximumViewportSize().width() - (verticalScrollBar()->width() + margin), 0);
}

void kltBescheidEinspruchScrollArea::resizeEvent(QResizeEvent* event)
{
    if (m_spacer) {
        // maximumViewportSize() is the viewport without scroll bars, so the width does not depend
        // on whether the vertical bar is showing at the moment.
        m_spacer->changeSize(maximumViewportSize().width() - m_rightMargin - m_margin, 0);
        // A layout does not notice changeSize() by itself; invalidating it makes it calculate with
        // the new width.
        if (widget() && widget()->layout())
            widget()->layout()->invalidate();
    }
    QScrollArea::resizeEvent(event);
}

// ---------------------------------------------------------------- dialog

kltBescheidEinspruchDialog::kltBescheidEinspruchDialog(QWidget* parent) : KLT::Dialog(parent)
{
    setObjectName(QStringLiteral("kltBescheidEinspruchDialog"));
    setWindowFlag(Qt::WindowCloseButtonHint, true);
    setSizeGripEnabled(true);
    setWindowModality(Qt::WindowModal);

    auto* contentLayout = new QVBoxLayout(this);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_scroll = new kltBescheidEinspruchScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setSpacing(20);
    innerLayout->setContentsMargins(20, 20, 0, 20);
    // Holds the content widget at the size its layout asks for. The scroll area therefore does not
    // stretch it, and the spacer added next supplies the width.
    innerLayout->setSizeConstraint(QLayout::SetFixedSize);
    auto* spacer = new QSpacerItem(0, 0);
    innerLayout->addSpacerItem(spacer);

    m_questionBox = new KLT::GroupBox(0, inner);
    auto* questionLayout = new QVBoxLayout(m_questionBox);
    questionLayout->setContentsMargins(15, 5, 10, 5);
    questionLayout->setSpacing(5);
    m_questionTitle = new KLT::Label(m_questionBox);
    m_questionTitle->setWordWrap(true);
    questionLayout->addWidget(m_questionTitle);
    auto* questionRow = new QWidget(m_questionBox);
    questionRow->setMinimumHeight(40);
    auto* questionRowLayout = new QHBoxLayout(questionRow);
    questionRowLayout->setContentsMargins(0, 0, 0, 0);
    questionRowLayout->setSpacing(5);
    questionRowLayout->addWidget(
        new KLT::Label(QStringLiteral("Möchten Sie diesen Punkt für einen Einspruch vormerken?"), questionRow));
    m_toggle = new KLT::RadioToggle(questionRow);
    questionRowLayout->addWidget(m_toggle);
    questionLayout->addWidget(questionRow);
    innerLayout->addWidget(m_questionBox);

    m_paragraphBox = new KLT::GroupBox(1, inner);
    auto* paragraphLayout = new QVBoxLayout(m_paragraphBox);
    paragraphLayout->setContentsMargins(0, 0, 0, 0);
    paragraphLayout->setSpacing(0);
    m_list = new kltBescheidEinspruch(m_paragraphBox);
    paragraphLayout->addWidget(m_list);
    innerLayout->addWidget(m_paragraphBox);
    // The content has its layout before it is handed over, as QScrollArea requires, and belongs to
    // the scroll area from here on.
    m_scroll->setWidget(inner);
    // The 20 matches the left margin of innerLayout. Spacer and margin together then fill the
    // viewport up to the scroll bar: 964 and 20 make 984, which leaves 16 of 1000.
    m_scroll->setSpacer(spacer, 20);
    contentLayout->addWidget(m_scroll, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("botombuttoncontainer"));
    auto* bottomRow = new QHBoxLayout(bottom);
    m_help = new KLT::IconButton(2, bottom);
    m_help->setIconKey(QStringLiteral("ICON_HILFE_HELL"));
    m_help->setText(QStringLiteral("Wie lege ich Einspruch ein?"));
    m_add = new KLT::IconButton(2, bottom);
    m_add->setIconKey(QStringLiteral("ICON_HINZUFUEGEN_HELL"));
    m_add->setText(QStringLiteral("Weiteren Textblock einfügen"));
    m_uebernehmen = new KLT::Button(QStringLiteral("Übernehmen"), bottom);
    m_uebernehmen->setButtonStyle(1);
    m_abbrechen = new KLT::Button(QStringLiteral("Abbrechen"), bottom);
    m_schliessen = new KLT::Button(QStringLiteral("Schließen"), bottom);
    bottomRow->addWidget(m_help);
    bottomRow->addWidget(m_add);
    bottomRow->addStretch(2);
    bottomRow->addWidget(m_uebernehmen);
    bottomRow->addWidget(m_abbrechen);
    bottomRow->addWidget(m_schliessen);
    contentLayout->addWidget(bottom);

    QScreen* screen = (parent ? parent : this)->screen();
    // The usable screen height limits the dialog: with 600 available it opens at 1000 by 600, with
    // 1080 at 1000 by 650.
    resize(1000, qMin(650, screen ? screen->availableGeometry().height() : 650));
    m_uebernehmen->setFocus();

    // toggled is emitted on a real change, so setting the state the toggle already has updates
    // neither the box nor the buttons.
    connect(m_toggle, &QAbstractButton::toggled, m_paragraphBox, &QWidget::setVisible);
    connect(m_toggle, &QAbstractButton::toggled, this, &kltBescheidEinspruchDialog::updateButtons);
    connect(m_uebernehmen, &QPushButton::clicked, this, &QDialog::accept);
    // Schließen ends in accept just like Übernehmen, so the result code does not tell the two
    // apart.
    connect(m_schliessen, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, &kltBescheidEinspruchDialog::showHelp);
    connect(m_list, &kltBescheidEinspruch::itemsChanged, this, &kltBescheidEinspruchDialog::updateButtons);
    connect(m_add, &QPushButton::clicked, m_list, &kltBescheidEinspruch::addItem);
    // Comes after the widgets are made, because it shows, hides and titles them.
    setDialogMode(0);
}

// Mode 0 offers Schließen; another value offers Übernehmen and Abbrechen instead. The paragraph
// box is shown whatever the toggle says, and a later change of the toggle decides on it again.
void kltBescheidEinspruchDialog::setDialogMode(int mode)
{
    m_help->show();
    m_add->hide();
    const bool view = mode == 0;
    m_uebernehmen->setVisible(!view);
    m_abbrechen->setVisible(!view);
    m_schliessen->setVisible(view);
    const QString title = view ? QStringLiteral("Ihr Einspruch") : QStringLiteral("Einspruch");
    setWindowTitle(title);
    m_paragraphBox->setTitle(title);
    // The question stays out of reach; only setChecked moves the toggle.
    m_questionBox->hide();
    m_paragraphBox->show();
}

void kltBescheidEinspruchDialog::setTitle(const QString& title, const QString& text)
{
    m_questionBox->setTitle(title);
    m_questionTitle->setText(text);
}

void kltBescheidEinspruchDialog::setChecked(const bool& checked)
{
    m_toggle->setChecked(checked);
}

void kltBescheidEinspruchDialog::setTextblocks(const QVector<EinspruchTextblock>& blocks)
{
    m_list->setTextblocks(blocks);
    // The list does not emit itemsChanged when it is replaced as a whole, so the button state is
    // updated here.
    updateButtons();
}

QVector<EinspruchTextblock> kltBescheidEinspruchDialog::getTextblocks() const
{
    return m_list->getTextblocks();
}

// Übernehmen is locked while the toggle is on and at least one NeuerGrund is left, a new paragraph
// whose text has not been accepted. With the toggle off, open paragraphs do not matter.
void kltBescheidEinspruchDialog::updateButtons()
{
    bool open = false;
    for (const EinspruchTextblock& block : m_list->getTextblocks())
        open = open || block.type == EinspruchTextblock::NeuerGrund;
    m_uebernehmen->setEnabled(!(m_toggle->isChecked() && open));
}

void kltBescheidEinspruchDialog::showEvent(QShowEvent* event)
{
    KLT::Dialog::showEvent(event);
    // The delay gives the layout time to settle, as scrolling needs the final positions. With the
    // dialog as context, the call is dropped if the dialog is destroyed before then.
    QTimer::singleShot(500, this, &kltBescheidEinspruchDialog::doAfterShow);
}

void kltBescheidEinspruchDialog::doAfterShow()
{
    // The margin of 50 pixels keeps some of the surroundings in view. Without an open paragraph
    // the scroll position stays.
    if (kltBescheidEinspruchItem* item = m_list->firstOpenItem())
        m_scroll->ensureWidgetVisible(item, 50, 50);
}

void kltBescheidEinspruchDialog::showHelp()
{
    KltServices::SelectionMessageDetails::openHelp(QStringLiteral("ao/einspruch.html"));
}

// Works in two passes: the reasons are gathered by key, then each key is written once. If X with
// text, Y blank and X with text follow each other, they count as positions 0, 1 and 2. X is stored
// with both texts and position 0, Y as EinspruchNein with position -1.
void kltBescheidEinspruchDialog::writeToCase(KLT::BescheidpruefungWizardData* data, const QVector<EinspruchTextblock>& blocks)
{
    if (!data)
        return;
    Bds003_* table = data->getBds003();
    // Several points for one value are all kept: their texts are joined
    // with the separator the letter and the objection split them by.
    struct Points {
        QStringList texts;
        // Stays -1 until a reason with visible text is found, and then keeps the place of that
        // first one.
        int position = -1;
    };
    QHash<QString, Points> points;
    // QHash has no order of its own, so the keys are also noted in the order they first appear.
    QStringList order;
    int position = 0;
    for (const EinspruchTextblock& block : blocks) {
        // Without a table nothing is gathered, so order stays empty and the second loop does not
        // touch the null pointer.
        if (!table)
            continue;
        if (block.type == EinspruchTextblock::Grund && !block.key.isEmpty()) {
            // Has to come before points[block.key], which inserts the key and would make it look
            // known.
            if (!points.contains(block.key))
                order << block.key;
            Points& p = points[block.key];
            QTextDocument plain;
            plain.setHtml(block.text);
            // The check is made on plain text, so markup around mere blanks counts as empty. What
            // is stored is the HTML.
            if (!plain.toPlainText().simplified().isEmpty()) {
                p.texts << block.text;
                if (p.position < 0)
                    p.position = position;
            }
            // Blank reasons are counted as well, so the stored positions can have gaps.
            ++position;
        } else if (block.type == EinspruchTextblock::Standard && block.key == QLatin1String("Begin")) {
            table->setEinleitung(block.text);
        } else if (block.type == EinspruchTextblock::Standard && block.key == QLatin1String("End")) {
            table->setGrussformel(block.text);
        } else if (block.type == EinspruchTextblock::Absenderwahl) {
            // The sender is stored in two places, the wizard data and the table, and both get the
            // same id.
            data->setAbsender(block.absenderId);
            table->setAbsender(block.absenderId);
        }
    }
    for (const QString& key : order) {
        TBescheidWerte* w = table->getWerte(key);
        if (!w) {
            // A key without a value is logged and passed over, so the remaining keys are still
            // written.
            klt_logAssert(SourceFile, __LINE__, QStringLiteral("Variable nicht gefunden: %1").arg(key));
            continue;
        }
        const Points& p = points.value(key);
        // Text, position and flag are reset together, so nothing of an objection stored earlier
        // for this value is left behind.
        if (p.texts.isEmpty()) {
            w->setEinspruchText(QString());
            w->setEinspruchPosition(-1);
            w->setEinspruch(TBescheidWerte::EinspruchNein);
        } else {
            w->setEinspruchText(p.texts.join(QStringLiteral("<EINSPRUCHSEPERATOR>")));
            w->setEinspruchPosition(p.position);
            w->setEinspruch(TBescheidWerte::EinspruchJa);
        }
    }
    // Reached whenever data is not null, even if no value was written above.
    if (Steuer* steuer = GetSteuerPtr(ProjektIndex::activeIndex()))
        steuer->SetSichernNoetig();
}
