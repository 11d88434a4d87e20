/*
 * Builds a narrow side column from a scrolling part and panels fixed below it. The constructor
 * asks the wizard data for the days left, lets fristTexte turn them into title and text, and hides
 * the deadline panel if there is nothing to say or it was hidden before. setInfo and
 * setEinsprueche change the scrolling part later. A click on a listed point travels as a variable
 * name from the button through the list widget to the column's einspruchClicked signal. The hide
 * button leads to setEinspruchEingelegt, which stores the choice in the data and in an option.
 */
#include "bescheidpruefunginfocenter.h"

#include <platform/core/datentyp.h>
#include <platform/core/optionsglobal.h>
#include <platform/services/appcontext.h>
#include <platform/widgets/button.h>
#include <platform/widgets/label.h>
#include <platform/widgets/zoomslider.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace KLT {

namespace {

// The constructor reads the option under this pair of names and setEinspruchEingelegt writes it
// under the same pair. If the two drift apart, a hidden panel comes back the next time the column
// is built.
const QString HideOption = QStringLiteral("FallEinspruchsfristanzeigeVerstecken");
const QString FileProperties = QStringLiteral("FileProperties");

bool isFenko()
{
    return KltServices::AppContext::instance().isFenkoVersion();
}

QFrame* separatorLine(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("BescheidpruefungInfocenterInfoWidgetSeparator"));
    line->setFrameShape(QFrame::HLine);
    // A plain shadow makes the frame one flat line of the width set below, without the raised or
    // sunken look.
    line->setFrameShadow(QFrame::Plain);
    line->setLineWidth(1);
    return line;
}

// The kit's font sizes 6 (semibold) and 8 (normal) as the title fonts.
void setTitleFont(QWidget* label, bool semibold)
{
    // Works from the label's present font, so it is meant to run once per label. With semibold
    // false a 10 point font becomes 12.5 points at normal weight; a second call would enlarge it
    // again. With semibold true the size stays as it is.
    QFont f = label->font();
    if (semibold) {
        f.setWeight(QFont::DemiBold);
    } else {
        f.setWeight(QFont::Normal);
        f.setPointSizeF(f.pointSizeF() * 1.25);
    }
    label->setFont(f);
}

} // namespace

// ---------------------------------------------------------------- info widget

BescheidpruefungInfocenterInfoWidget::BescheidpruefungInfocenterInfoWidget(const bool& emphasised, int separators,
                                                                           QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("BescheidpruefungInfocenterInfoWidget"));
    m_title = new Label(this);
    m_title->setWordWrap(true);
    // The larger, normal weight title appears just for an emphasised panel outside the Fenko
    // version. Every other combination gets the semibold one.
    setTitleFont(m_title, !emphasised || isFenko());
    m_hide = new Button(this);
    m_hide->setObjectName(QStringLiteral("BescheidpruefungInfocenterInfoWidgetHideButton"));
    m_hide->setButtonStyle(6);
    m_hide->setText(QStringLiteral("×"));
    m_hide->setToolTip(QStringLiteral("Ausblenden"));
    m_hide->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_hide->setFixedSize(24, 24);
    // Signal to signal: the panel doesn't hide itself. The owner reacts to hideWidget and can
    // store the choice as well.
    connect(m_hide, &QPushButton::clicked, this, &BescheidpruefungInfocenterInfoWidget::hideWidget);
    m_text = new Label(this);
    m_text->setObjectName(QStringLiteral("BescheidpruefungInfocenterInfoWidgetText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::RichText);
    // Links open by scheme (model letters, the program's own slots).
    connect(m_text, &QLabel::linkActivated, this, [](const QString& link) { KltServices::SelectionMessageDetails::openLink(link); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 5);
    layout->setSpacing(5);
    // Value 0 draws no line, 1 one above, 2 one below and 3 both. Where the upper line is missing,
    // 10 pixels of space take its place; the lower end gets no such substitute.
    if (separators == 1 || separators == 3)
        layout->addWidget(separatorLine(this));
    else
        layout->addSpacing(10);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(15, 0, 10, 0);
    titleRow->addWidget(m_title, 1);
    titleRow->addWidget(m_hide);
    layout->addLayout(titleRow);
    auto* textRow = new QHBoxLayout;
    textRow->setContentsMargins(15, 0, 10, 0);
    textRow->addWidget(m_text, 1);
    // The stretch gives spare height to the text, so the title row stays at the top of the panel.
    layout->addLayout(textRow, 1);
    if (separators == 2 || separators == 3)
        layout->addWidget(separatorLine(this));
}

void BescheidpruefungInfocenterInfoWidget::setTitle(const QString& title) { m_title->setText(title); }
void BescheidpruefungInfocenterInfoWidget::setText(const QString& text) { m_text->setText(text); }
void BescheidpruefungInfocenterInfoWidget::setHideButtonVisible(bool visible) { m_hide->setVisible(visible); }
void BescheidpruefungInfocenterInfoWidget::setTitleHidden(bool hidden) { m_title->setHidden(hidden); }

// ---------------------------------------------------------------- objection list

BescheidpruefungInfocenterEinspruecheButton::BescheidpruefungInfocenterEinspruecheButton(const QString& variable,
                                                                                         const QString& title,
                                                                                         QWidget* parent)
    : OverviewButton(parent)
{
    setObjectName(QStringLiteral("BescheidpruefungInfocenterEinspruecheWidgetButton"));
    setProperty("style", isFenko() ? 0 : 2);
    setTitle(title);
    if (!isFenko())
        setAccessory(QStringLiteral("ICON_BIGBUTTONARROW_RIGHT_HELL"), QSize(12, 24));
    // The button carries its variable as a dynamic property. The list's buttonclicked reads it
    // under this same name, so both places must change together.
    setProperty("varname", variable);
    // As wide as the narrow column, as high as its wrapped title needs (the
    // kit's button would insist on its own width and one line).
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

BescheidpruefungInfocenterEinspruecheWidget::BescheidpruefungInfocenterEinspruecheWidget(
    const QVector<QPair<QString, QString>>& entries, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("BescheidpruefungInfocenterEinspruecheWidget"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("BescheidpruefungInfocenterEinspruecheWidgetContent"));
    outer->addWidget(content);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(15, 10, 15, 10);
    auto* title = new Label(QStringLiteral("Ihre vorgemerkten Punkte"), content);
    title->setObjectName(QStringLiteral("BescheidpruefungInfocenterEinspruecheWidgetTitle"));
    title->setWordWrap(true);
    setTitleFont(title, isFenko());
    titleRow->addWidget(title);
    column->addLayout(titleRow);
    // One button per entry in the order given. Nothing is filtered, so a variable that occurs
    // twice gets two buttons.
    for (const QPair<QString, QString>& entry : entries) {
        auto* button = new BescheidpruefungInfocenterEinspruecheButton(entry.first, entry.second, content);
        connect(button, &QPushButton::clicked, this, &BescheidpruefungInfocenterEinspruecheWidget::buttonclicked);
        column->addWidget(button);
    }
}

void BescheidpruefungInfocenterEinspruecheWidget::buttonclicked()
{
    // All buttons share this slot, and the sender tells which one was clicked. Called directly and
    // not through a signal, there is no sender and nothing is emitted.
    if (QObject* s = sender())
        emit einspruchClicked(s->property("varname").toString());
}

// ---------------------------------------------------------------- column

void BescheidpruefungInfocenter::fristTexte(int tage, bool hatFrist, const QString& datum, QString& title, QString& text)
{
    // Cleared first, so that strings a caller passes in again don't keep old texts when the
    // deadline is missing.
    title.clear();
    text.clear();
    // Without a valid deadline nothing is said about it (no "today").
    if (!hatFrist)
        return;
    // For example, -3 gives the expired text, 0 the text for today and 5 "Einspruchsfrist noch 5
    // Tage". The link to lodge an objection is part of the last case alone.
    if (tage < 0) {
        title = QStringLiteral("Einspruchsfrist abgelaufen");
        text = QStringLiteral("<p>Die Einspruchsfrist endete am %1</p>").arg(datum);
    } else if (tage == 0) {
        title = QStringLiteral("Einspruchsfrist läuft heute ab");
        text = QStringLiteral("<p>Die Einspruchsfrist endet heute am %1</p>").arg(datum);
    } else {
        title = QStringLiteral("Einspruchsfrist noch %1 Tage").arg(tage);
        text = QStringLiteral("<p>Die Einspruchsfrist endet am %1</p><p><a href=\"mbrbrowser:///20001\">Einspruch zum "
                              "Einhalten der Frist einlegen (ohne Begründung)</a></p>")
                   .arg(datum);
    }
}

BescheidpruefungInfocenter::BescheidpruefungInfocenter(BescheidpruefungWizardData* data, QWidget* parent)
    : QWidget(parent), m_data(data)
{
    setObjectName(QStringLiteral("BescheidpruefungInfocenter"));
    setMinimumWidth(200);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the width of the scroll area. As the horizontal bar is switched off,
    // long texts have to wrap, because nobody could scroll sideways to them.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_scroll, 1);

    // Created without a parent; setWidget below hands it to the scroll area, which then owns it.
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("BescheidpruefungInfocenterContent"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_info = new BescheidpruefungInfocenterInfoWidget(true, 0, m_content);
    m_info->setHideButtonVisible(false);
    column->addWidget(m_info);
    // The stretch takes the free height, so the panels above it stay together at the top.
    column->addStretch(1);
    m_scroll->setWidget(m_content);

    // The deadline stays at the bottom while the content scrolls.
    m_frist = new BescheidpruefungInfocenterInfoWidget(false, 1, this);
    m_frist->setObjectName(QStringLiteral("BescheidpruefungInfocenterFrist"));
    m_frist->setHideButtonVisible(true);
    layout->addWidget(m_frist);
    connect(m_frist, &BescheidpruefungInfocenterInfoWidget::hideWidget, this, &BescheidpruefungInfocenter::setEinspruchEingelegt);

    bool hatFrist = false;
    // Fills hatFrist, so it has to run before fristTexte gets the flag. Without data the 0 doesn't
    // mean "today": the flag stays false and both texts stay empty.
    const int tage = data ? data->getTageBisFristablauf(&hatFrist) : 0;
    QString title, text;
    fristTexte(tage, hatFrist, data ? data->getFristablauf().getString(QString()) : QString(), title, text);
    m_frist->setTitle(title);
    m_frist->setText(text);
    // One reason is enough: no text, the stored option, or the mark in the wizard data. A child
    // hidden explicitly stays hidden when its parent is shown.
    if (title.isEmpty() || kxOptionsGlobal::getBoolOption(HideOption, FileProperties)
        || (data && data->isFristanzeigeVersteckt()))
        m_frist->hide();

    // This panel sits below the deadline and doesn't depend on it, so its link remains when the
    // deadline panel is hidden.
    if (isFenko()) {
        auto* letters = new BescheidpruefungInfocenterInfoWidget(true, 1, this);
        letters->setObjectName(QStringLiteral("BescheidpruefungInfocenterMusterbriefe"));
        letters->setHideButtonVisible(false);
        letters->setTitleHidden(true);
        letters->setText(QStringLiteral("<a href=\"slot:///main/specialAction(QString=openpatternletter)\">Einspruch einlegen</a>"));
        layout->addWidget(letters);
    }
}

BescheidpruefungInfocenter::~BescheidpruefungInfocenter() = default;

void BescheidpruefungInfocenter::setInfo(const QString& title, const QString& text)
{
    m_info->setTitle(title);
    m_info->setText(text);
}

void BescheidpruefungInfocenter::setEinspruchEingelegt()
{
    // The column keeps a plain pointer to the data and doesn't delete it, so the data must outlive
    // the column. A null pointer is allowed; then just the option is written.
    if (m_data)
        m_data->setFristanzeigeVersteckt(true);
    m_frist->hide();
    // Despite the name of the slot, no objection is recorded here: it stores that the deadline
    // panel is to stay away.
    kxOptionsGlobal::updateOptionData(DatenTyp(1), HideOption, FileProperties);
}

void BescheidpruefungInfocenter::setEinsprueche(const QVector<QPair<QString, QString>>& entries)
{
    // Each call replaces the whole list. The pointer is reset because an empty list returns early
    // below, and einspruchList would otherwise give out a deleted widget.
    if (m_einsprueche) {
        m_content->layout()->removeWidget(m_einsprueche);
        delete m_einsprueche;
        m_einsprueche = nullptr;
    }
    // QLayout itself can't insert at a position, so the box layout is needed here.
    auto* box = qobject_cast<QBoxLayout*>(m_content->layout());
    if (entries.isEmpty() || !box)
        return;
    m_einsprueche = new BescheidpruefungInfocenterEinspruecheWidget(entries, this);
    connect(m_einsprueche, &BescheidpruefungInfocenterEinspruecheWidget::einspruchClicked, this,
            &BescheidpruefungInfocenter::einspruchClicked);
    // Position 0 puts the list above the info panel. Inserting also moves the widget from this
    // column to the content widget, so it scrolls along.
    box->insertWidget(0, m_einsprueche);
}

bool BescheidpruefungInfocenter::event(QEvent* event)
{
    if (event->type() == CustomEvent::InterfaceModeChange)
        return true; // the column has no style of its own to apply again
    // Everything else must reach the base class, which passes on painting, resizing and the other
    // events.
    return QWidget::event(event);
}

} // namespace KLT
