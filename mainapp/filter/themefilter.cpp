/*
 * Builds a modal dialog in which the user switches the tax topics of the active case on or off.
 * The constructor turns each valid entry of createThemeFilterEntries into a row, and the row's
 * switch then holds the choice until entries() reads it back. Clicks and the two bulk buttons lead
 * to filterChanged, which recounts the rows and updates the buttons and the count. Accepting needs
 * at least one income topic before the list goes to applyThemeFilterEntries; cancelling applies
 * nothing and at most logs the choice. Rows that are filled or open are treated as fixed
 * throughout.
 */
#include "themefilter.h"

#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxprofilechangeaction.h>
#include <platform/gui/kxquonhelp.h>
#include <platform/services/desktop.h>
#include <platform/services/message.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace KLT {

namespace {

// The constructor reads the stored geometry under this key and the destructor writes it, so both
// must use the same one.
const QString GeometryKey = QStringLiteral("ThemeFilterGeometry");

// Replaces macros such as $COLOR(...) in a text. QLabel does not know them, so markup holding one
// has to pass through here before it is shown.
QString expand(const QString& text) { return kx_replaceMacroText(text, nullptr, nullptr); }

// Zero takes the plural too, but that text is not seen, because filterChanged hides the label when
// nothing is hidden.
QString countText(int hidden)
{
    // Singular for 1, plural otherwise.
    return hidden == 1 ? QStringLiteral("%1 Thema ist ausgeblendet").arg(hidden)
                       : QStringLiteral("%1 Themen sind ausgeblendet").arg(hidden);
}

} // namespace

// ---------------------------------------------------------------- one row

ThemeFilterEntryView::ThemeFilterEntryView(const ThemeFilterEntry& entry, QWidget* parent)
    : QFrame(parent), m_entry(entry)
{
    setObjectName(QStringLiteral("themeRow_") + entry.code());
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* info = new QToolButton(this);
    info->setObjectName(QStringLiteral("infoButton"));
    info->setText(QStringLiteral("i"));
    // Title and tooltip are escaped because the surrounding text is markup; a "<" or "&" in a
    // topic's name would otherwise be read as part of it.
    info->setToolTip(QStringLiteral("<b>%1</b><br>%2").arg(entry.title().toHtmlEscaped(), entry.tooltip().toHtmlEscaped()));
    layout->addWidget(info, 0, Qt::AlignLeft | Qt::AlignTop);
    // A topic with input or one open at the moment may not be hidden. Its switch is set on and
    // disabled, and its title gets the star that the note at the foot of the dialog explains.
    const bool fixed = entry.isFilled() || entry.isOpen();
    // Escaping comes before the star is appended; the other way round the font tag itself would
    // show up as text.
    QString title = entry.title().toHtmlEscaped();
    if (fixed)
        title = expand(title + QStringLiteral("<font color=$COLOR(COLOR_FOCUS)> *</font>"));
    auto* label = new QLabel(title, this);
    label->setObjectName(QStringLiteral("titleLabel"));
    label->setWordWrap(true);
    layout->addWidget(label, 1);
    m_switch = new QCheckBox(this);
    m_switch->setObjectName(QStringLiteral("switchButton"));
    // A fixed topic shows as on even if its entry says it is hidden, and since entry() reads the
    // switch, it then reports the topic as shown.
    m_switch->setChecked(entry.isShown() || fixed);
    m_switch->setEnabled(!fixed);
    layout->addWidget(m_switch, 0, Qt::AlignRight | Qt::AlignBottom);
    // The clicked signal is not sent by setChecked, so setting many rows in selectAll or
    // deselectAll does not cause a recount per row; those methods call filterChanged once at the
    // end.
    connect(m_switch, &QCheckBox::clicked, this, &ThemeFilterEntryView::checkedChanged);
}

// Returns a copy with the switch's state. m_entry keeps the state from construction, and the
// filled and open flags are not looked up again while the dialog is up.
ThemeFilterEntry ThemeFilterEntryView::entry() const
{
    ThemeFilterEntry copy = m_entry;
    copy.setShown(m_switch->isChecked());
    return copy;
}

void ThemeFilterEntryView::setSelected(bool on)
{
    m_switch->setChecked(m_entry.isFilled() || m_entry.isOpen() ? true : on);
}

void ThemeFilterEntryView::focusSwitch() { m_switch->setFocus(Qt::OtherFocusReason); }

void ThemeFilterEntryView::watchSwitch(QObject* filter) { m_switch->installEventFilter(filter); }

// Enter flips the switch and moves on like Tab, with Shift held like Shift+Tab. The Tab is posted,
// not sent, so the focus moves after this key has been dealt with. Returning without the base call
// keeps Enter from going up to the dialog, where it would press the default button.
void ThemeFilterEntryView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_switch->toggle();
        if (event->modifiers() & Qt::ShiftModifier)
            QApplication::postEvent(m_switch, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::ShiftModifier));
        else
            QApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        return;
    }
    QFrame::keyPressEvent(event);
}

FilterGroupLegend::FilterGroupLegend(QWidget* parent) : QFrame(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Ein | Aus&nbsp;&nbsp;&nbsp;"), this);
    label->setObjectName(QStringLiteral("ein_aus"));
    // The trailing &nbsp; entities, which keep the words off the right edge, are decoded in rich
    // text; as plain text they would be shown literally.
    label->setTextFormat(Qt::RichText);
    layout->addWidget(label, 0, Qt::AlignRight);
}

// Replaces QScrollArea's own hint, which is capped at a multiple of the font height and would make
// the dialog scroll although the screen has room. Example: with heightMargin 80 on a screen 1080
// high, content may take up to 1000 before the hint stops growing.
QSize LargerScrollArea::sizeHint() const
{
    const int h = fontMetrics().height();
    QSize size(2 * frameWidth(), 2 * frameWidth());
    // A resizable content widget is stretched to the viewport, so its current size says nothing
    // about its need and its hint is taken; otherwise its size is the fixed one. Without a widget
    // a small size based on the font stands in.
    if (QWidget* w = widget())
        size += widgetResizable() ? w->sizeHint() : w->size();
    else
        size += QSize(12 * h, 8 * h);
    const QRect screen = KltServices::Desktop::screenGeometry(this);
    const QSize room(screen.width() - widthMargin, screen.height() - heightMargin);
    // A bar that will show takes its room beside the content, which is not
    // cut off by it: always on, or as needed when the content is larger
    // than the screen leaves.
    if (verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
        || (verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded && size.height() > room.height()))
        size.rwidth() += verticalScrollBar()->sizeHint().width();
    // This test comes second, so the width already includes a vertical bar added above: content
    // that just fitted may now need the horizontal bar as well. The height added here is not fed
    // back into the vertical test.
    if (horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn
        || (horizontalScrollBarPolicy() == Qt::ScrollBarAsNeeded && size.width() > room.width()))
        size.rheight() += horizontalScrollBar()->sizeHint().height();
    return size.boundedTo(room);
}

// ---------------------------------------------------------------- the dialog

ThemeFilter::ThemeFilter(QWidget* parent, bool protocolOnCancel) : KLT::Dialog(parent), m_protocolOnCancel(protocolOnCancel)
{
    setObjectName(QStringLiteral("ThemeFilter"));
    const bool fenko = GlobalInst::instance().isFENKOVersion();
    // Screens less than 900 high get tighter margins: 768 counts as low, 900 does not.
    m_lowRes = KltServices::Desktop::screenGeometry(parent).height() < 900;
    setProperty("lowresolution", m_lowRes);
    setProperty("lowresolutionApple", false);
    setWindowTitle(QStringLiteral("Themen auswählen"));
    // The window's file path serves as the carrier of the help page, which the help button passes
    // along with helpClicked. callHelp takes no argument and names the page itself, so a new page
    // has to be entered in both places.
    setWindowFilePath(QStringLiteral("tech/vorauswahl.html"));
    connect(this, &KLT::Dialog::helpClicked, this, &ThemeFilter::callHelp);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("frameContent"));
    content->setProperty("lowresolution", m_lowRes);
    auto* layout = new QVBoxLayout(content);
    if (m_lowRes)
        layout->setContentsMargins(20, 3, 20, 9);
    else
        layout->setContentsMargins(20, 17, 20, 16);
    layout->setSpacing(10);
    auto* scroll = new LargerScrollArea(this);
    scroll->setObjectName(QStringLiteral("themeScrollArea"));
    scroll->widthMargin = 0;
    scroll->heightMargin = 10 + 40 + 30;
    scroll->setFrameShape(QFrame::NoFrame);
    // The two columns need about 980 pixels; a narrower screen scrolls
    // sideways rather than cutting the right column off.
    const QRect screenForColumns = KltServices::Desktop::screenGeometry(parent);
    scroll->setHorizontalScrollBarPolicy(screenForColumns.width() < 1000 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->verticalScrollBar()->setProperty("DRAWHINT_NOPAINT_DISABLED", true);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* headline = new QLabel(GlobalInst::instance().isBusinessVersion() ? QStringLiteral("Welche Themen gehören in die Steuererklärung?")
                                                           : QStringLiteral("Welche Themen gehören in Ihre Steuererklärung?"),
                                content);
    headline->setObjectName(QStringLiteral("headline"));
    layout->addWidget(headline);

    auto* buttonRow = new QHBoxLayout;
    m_selectAllButton = new QPushButton(fenko ? QStringLiteral("Alles auswählen") : QStringLiteral("Alles einblenden"), content);
    m_selectAllButton->setObjectName(QStringLiteral("anButton"));
    connect(m_selectAllButton, &QPushButton::clicked, this, &ThemeFilter::selectAll);
    m_deselectAllButton = new QPushButton(fenko ? QStringLiteral("Alles abwählen") : QStringLiteral("Alles ausblenden"), content);
    m_deselectAllButton->setObjectName(QStringLiteral("ausButton"));
    m_deselectAllButton->setContentsMargins(10, 0, 10, 0);
    connect(m_deselectAllButton, &QPushButton::clicked, this, &ThemeFilter::deselectAll);
    buttonRow->addWidget(m_selectAllButton, 0, Qt::AlignLeft);
    buttonRow->addWidget(m_deselectAllButton, 0, Qt::AlignLeft);
    buttonRow->addStretch(10);
    layout->addLayout(buttonRow);

    auto* themes = new QFrame(content);
    themes->setObjectName(QStringLiteral("frameThemen"));
    auto* columns = new QHBoxLayout(themes);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(fenko ? 10 : 20);
    QVBoxLayout* column[2];
    const QString order = themeFilterOrderMode();
    const int columnSpacing = !m_lowRes ? 15 : (order == QLatin1String("vk") || order == QLatin1String("zn")) ? 10 : 25;
    for (int c = 0; c < 2; ++c) {
        auto* frame = new QFrame(themes);
        frame->setObjectName(c == 0 ? QStringLiteral("columnLeft") : QStringLiteral("columnRight"));
        // Two columns of 460, the gap of 20 and the side margins of 20 each make 980, the width
        // the horizontal scroll bar policy above is built on. Changing one of these means
        // adjusting the limit of 1000 there.
        frame->setFixedWidth(460);
        frame->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::MinimumExpanding);
        column[c] = new QVBoxLayout(frame);
        column[c]->setContentsMargins(0, 0, 0, 0);
        column[c]->setSpacing(columnSpacing);
        columns->addWidget(frame, 1);
    }
    layout->addWidget(themes);

    bool anyFilled = false;
    bool anyOpen = false;
    int lastGroup = -1;
    QVBoxLayout* box = nullptr;
    // A new box starts whenever the group number differs from the previous entry's, so the entries
    // have to arrive grouped: a group that came back later would get a second box with the same
    // object name. Starting lastGroup at -1 makes the first entry open a box, before which box is
    // null.
    for (const ThemeFilterEntry& entry : createThemeFilterEntries(ProjektIndex::activeIndex())) {
        if (!entry.isValid())
            continue;
        if (entry.group() != lastGroup) {
            lastGroup = entry.group();
            auto* group = new QGroupBox(themeFilterGroupTitle(entry.group(), false));
            group->setObjectName(QStringLiteral("group%1").arg(entry.group()));
            group->setAlignment(Qt::AlignLeft);
            group->setMinimumHeight(10);
            box = new QVBoxLayout(group);
            box->setSpacing(5);
            if (m_lowRes)
                box->setContentsMargins(15, 5, 15, 5);
            else
                box->setContentsMargins(15, 10, 15, 10);
            box->addWidget(new FilterGroupLegend(group));
            // Group 7 holds the income kinds and goes left, everything else right. The list a row
            // is added to and the check in accept use the same number, so the three must stay in
            // step.
            column[entry.group() == 7 ? 0 : 1]->addWidget(group);
        }
        auto* row = new ThemeFilterEntryView(entry, box->parentWidget());
        box->addWidget(row);
        (entry.group() == 7 ? m_incomeViews : m_otherViews).append(row);
        connect(row, &ThemeFilterEntryView::checkedChanged, this, &ThemeFilter::filterChanged);
        // Makes the dialog an event filter on the switch; without it the arrow keys would not
        // reach eventFilter.
        row->watchSwitch(this);
        anyFilled = anyFilled || entry.isFilled();
        anyOpen = anyOpen || entry.isOpen();
    }
    column[0]->addStretch(1);
    column[1]->addStretch(1);

    // The sentence is put together from what occurs: with both kinds present it reads "enthalten
    // Eingaben oder sind gerade geöffnet", with one kind just that part.
    if (anyFilled || anyOpen) {
        QString note = QStringLiteral("Die mit <font color=\"$COLOR(COLOR_FOCUS)\">*</font> markierten Themen");
        if (anyFilled)
            note += QStringLiteral(" enthalten Eingaben");
        if (anyFilled && anyOpen)
            note += QStringLiteral(" oder");
        if (anyOpen)
            note += QStringLiteral(" sind gerade geöffnet");
        note += QStringLiteral(". Diese können Sie daher nicht abwählen.");
        auto* hint = new QLabel(expand(note), content);
        hint->setObjectName(QStringLiteral("noteLabel"));
        hint->setWordWrap(true);
        layout->addWidget(hint);
    }

    // The action bar: the count of hidden topics, help, OK and cancel.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(20, 6, 20, 10);
    auto* help = new QPushButton(QStringLiteral("Hilfe"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    connect(help, &QPushButton::clicked, this, [this] { emit helpClicked(windowFilePath()); });
    bar->addWidget(help);
    bar->addStretch(1);
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("countLabel"));
    bar->addWidget(m_countLabel);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Abbrechen"));
    connect(buttons, &QDialogButtonBox::accepted, this, &ThemeFilter::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ThemeFilter::reject);
    bar->addWidget(buttons);
    outer->addLayout(bar);

    setWindowModality(Qt::WindowModal);
    // Has to run after the buttons, the count label and the rows exist, and before sizeHint is
    // asked below, because it decides whether the count label is visible and takes up room.
    filterChanged();
    content->adjustSize();
    // Size and place: the size it asks for within the screen; a stored
    // geometry of exactly that size is taken back, else it is centred.
    const QRect screen = KltServices::Desktop::screenGeometry(parent);
    resize(sizeHint().boundedTo(screen.size()));
    kxPlacement placement;
    placement.size = size();
    placement.centre = 2;
    // Example: a geometry stored at 1000 x 700 is dropped when the dialog now asks for 1000 x 740,
    // as may happen with other topics. One not wholly on the parent's screen is dropped too.
    const QRect stored = kxProfileChangeAction::getStoredWidgetGeometry(GeometryKey);
    if (stored.isValid() && stored.size() == placement.size && screen.contains(stored))
        kxProfileChangeAction::restoreWidgetGeometry(this, GeometryKey, placement);
    else
        kxProfileChangeAction::restoreWidgetGeometry(this, QString(), placement);
}

// Saving here covers every way of closing, OK as well as cancel.
ThemeFilter::~ThemeFilter()
{
    kxProfileChangeAction::saveWidgetGeometry(this, GeometryKey);
}

// Income rows come first, then the others, each in the order they were created; this can differ
// from the order createThemeFilterEntries gave.
QList<ThemeFilterEntry> ThemeFilter::entries() const
{
    QList<ThemeFilterEntry> out;
    for (ThemeFilterEntryView* v : m_incomeViews)
        out.append(v->entry());
    for (ThemeFilterEntryView* v : m_otherViews)
        out.append(v->entry());
    return out;
}

// Fixed rows are left out of both counts, since the bulk buttons cannot change them. Example: of
// five rows one is filled, three are on and one is off; that gives hidden 1 and switchable 3, so
// both buttons are enabled and the label reads "1 Thema ist ausgeblendet".
void ThemeFilter::filterChanged()
{
    int hidden = 0;
    int switchable = 0;
    for (const ThemeFilterEntry& e : entries()) {
        if (e.isFilled() || e.isOpen())
            continue;
        if (e.isShown())
            ++switchable;
        else
            ++hidden;
    }
    m_selectAllButton->setEnabled(hidden > 0);
    m_deselectAllButton->setEnabled(switchable > 0);
    m_countLabel->setText(countText(hidden));
    m_countLabel->setVisible(hidden > 0);
}

void ThemeFilter::callHelp()
{
    KLT::QuonHelp::call(GlobalInst::instance().Getquon_hlp(), 2, QStringLiteral("tech/vorauswahl.html"));
}

void ThemeFilter::selectAll()
{
    for (ThemeFilterEntryView* v : m_incomeViews + m_otherViews)
        v->setSelected(true);
    filterChanged();
}

void ThemeFilter::deselectAll()
{
    for (ThemeFilterEntryView* v : m_incomeViews + m_otherViews)
        v->setSelected(false);
    filterChanged();
}

// The list is read once, so what is checked is also what is stored. A fixed income topic satisfies
// the check by itself. If none is chosen, the message appears and the dialog stays open with its
// switches unchanged, as QDialog::accept is not reached.
void ThemeFilter::accept()
{
    const QList<ThemeFilterEntry> list = entries();
    bool income = false;
    for (const ThemeFilterEntry& e : list)
        if (e.group() == 7 && (e.isShown() || e.isFilled() || e.isOpen()))
            income = true;
    if (!income) {
        KltServices::Message::message(this, QStringLiteral("Hinweis"),
                                      QStringLiteral("Wählen Sie bitte mindestens eine Einkunftsart aus."));
        return;
    }
    applyThemeFilterEntries(ProjektIndex::activeIndex(), list);
    kxOptionsGlobal::updateOptionData(DatenTyp(1), QStringLiteral("FallThemenfilterAufgerufen"),
                                      QStringLiteral("FileProperties"));
    QDialog::accept();
}

// Escape also ends up here through QDialog. The log gets the switches as they stand at that
// moment, not the state the dialog opened with.
void ThemeFilter::reject()
{
    if (m_protocolOnCancel)
        logThemeFilterEntries(ProjektIndex::activeIndex(), entries());
    QDialog::reject();
}

// Compares global heights, because the rows sit in different group boxes and their local positions
// have no common origin. Example: from a row at 300, candidates at 260, 330 and 340 are 40, 30 and
// 40 away, so 330 wins; on a tie the earlier row is kept. Fixed rows are skipped, as a disabled
// switch cannot take the focus. False means the list had no suitable row and the focus has not
// moved.
bool ThemeFilter::focusNearestEntry(ThemeFilterEntryView* row, const QList<ThemeFilterEntryView*>& list)
{
    const int y = row->mapToGlobal(QPoint(0, 0)).y();
    ThemeFilterEntryView* best = nullptr;
    int distance = 9999;
    for (ThemeFilterEntryView* v : list) {
        const ThemeFilterEntry e = v->entry();
        if (e.isFilled() || e.isOpen())
            continue;
        const int d = qAbs(v->mapToGlobal(QPoint(0, 0)).y() - y);
        if (d < distance) {
            distance = d;
            best = v;
        }
    }
    if (!best)
        return false;
    best->focusSwitch();
    return true;
}

// The key is swallowed only when the focus really moved to the other column. Left in the left
// column, Right in the right one, or a column without a switchable row falls through to the normal
// handling.
bool ThemeFilter::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        auto rowOf = [watched](const QList<ThemeFilterEntryView*>& list) -> ThemeFilterEntryView* {
            for (ThemeFilterEntryView* v : list)
                if (v->switchButton() == watched)
                    return v;
            return nullptr;
        };
        if (key == Qt::Key_Left)
            if (ThemeFilterEntryView* row = rowOf(m_otherViews))
                if (focusNearestEntry(row, m_incomeViews))
                    return true;
        if (key == Qt::Key_Right)
            if (ThemeFilterEntryView* row = rowOf(m_incomeViews))
                if (focusNearestEntry(row, m_otherViews))
                    return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace KLT
