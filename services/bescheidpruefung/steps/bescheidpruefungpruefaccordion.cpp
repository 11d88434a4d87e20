/*
 * Builds one collapsible entry for a deviation and keeps it in step with the variable's record.
 * BescheidpruefungPruefAccordion puts a header and a content frame into a single AccordionPart;
 * opening the part or pressing the header's indicator changes the read flag, and the content's
 * buttons lead to the tax office's comments, the input form and the objection dialog. Accordion
 * and content both keep the bare wizard data pointer, so the data must outlive them. An accepted
 * objection travels as einspruchChanged from the content to the accordion; a state change arrives
 * from the part and leaves as stateChanged(bool).
 */
#include "bescheidpruefungpruefaccordion.h"

#include "bescheidpruefungviewerhook.h"

#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/gui/kxmainwidgetfactory.h>
#include <platform/gui/kxnaviview.h>
#include <platform/services/appcontext.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/system/log.h>
#include <platform/system/testflags.h>
#include <platform/widgets/accordionpart.h>
#include <platform/widgets/button.h>
#include <platform/widgets/kltresources.h>
#include <platform/widgets/label.h>
#include <platform/widgets/overviewbutton.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

namespace KLT {

namespace {

const char* const SourceFile = "services/bescheidpruefung/steps/bescheidpruefungpruefaccordion";

// Missing data or a missing table yields null without a report; only a table that lacks the
// variable is logged, and only when report is set. Callers have to check for null even after
// asking for a report.
TBescheidWerte* lookUp(BescheidpruefungWizardData* data, const QString& variable, bool report)
{
    Bds003_* table = data ? data->getBds003() : nullptr;
    if (!table)
        return nullptr;
    TBescheidWerte* w = table->getWerte(variable);
    if (!w && report)
        klt_logAssert(SourceFile, __LINE__, QStringLiteral("Variable nicht gefunden: %1").arg(variable));
    return w;
}

// The single-entry button and the menu entries share this wording, so both show the title with its
// macros replaced.
QString eingabemaskeTitel(const QString& entryTitle)
{
    return QStringLiteral("Zur Eingabemaske \"%1\"").arg(kx_replaceMacroText(entryTitle, nullptr, nullptr));
}

} // namespace

// ---------------------------------------------------------------- header

BescheidpruefungPruefAccordionHeader::BescheidpruefungPruefAccordionHeader(AccordionPart* part, QWidget* parent)
    : AccordionSimpleHeader(part, parent)
{
    // The left text may grow sideways and wraps between words, so a long title does not ask for
    // its full length on one line.
    leftLabel()->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    leftLabel()->setWordWrap(true);
}

// ---------------------------------------------------------------- content

BescheidpruefungPruefAccordionContent::BescheidpruefungPruefAccordionContent(const QString& variable,
                                                                             BescheidpruefungWizardData* data,
                                                                             const QString& title, QWidget* parent)
    : QFrame(parent), m_variable(variable), m_data(data)
{
    // Missing data is only logged and the frame is still built; later uses of m_data check for
    // null or fall back, such as to owner 1 in showFinanzamtKommentare.
    if (!data)
        klt_logAssert(SourceFile, __LINE__, QStringLiteral("m_data"));
    setObjectName(QStringLiteral("bescheidpruefwidgetAccordionContent"));
    setContentsMargins(0, 0, 0, 0);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(2);

    int status = 0;
    if (const TBescheidWerte* w = werte(true)) {
        status = w->status();
        // Only the part before the first bar serves as key: "A|B" gives "A", and a key without a
        // bar is taken whole.
        m_dialogKey = w->dialogSchluessel().section(QLatin1Char('|'), 0, 0);
    }
    QString defaultText;
    QStringList mbids;
    if (data) {
        // The status picks a general reason: 1 and 3 are in the user's favour, 2 and 4 against it,
        // 3 and 4 being the slight ones. Status 0, which also stands when there is no record, has
        // none. Both text calls are handed the same m_schlagwort and mbids, so their order counts:
        // the one for this variable comes last.
        const char* defaultKey = status == 1 ? "Default_ZuGunsten"
                                 : status == 2 ? "Default_ZuUnGunsten"
                                 : status == 3 ? "Default_ZuGunstenGering"
                                 : status == 4 ? "Default_ZuUnGunstenGering"
                                               : nullptr;
        if (defaultKey)
            defaultText = data->getBescheidpruefungstext(QString::fromLatin1(defaultKey), m_schlagwort, mbids, true);
        m_begruendung = data->getBescheidpruefungstext(variable, m_schlagwort, mbids, true);
    }
    // The variable's own reason wins over the general one. With status 2 and no own text the frame
    // shows the Default_ZuUnGunsten text; with status 0 and no own text the reason stays empty.
    if (m_begruendung.isEmpty())
        m_begruendung = defaultText;
    // The line's title stands in for a missing keyword, because doEinspruch uses the keyword as
    // the title of the objection dialog.
    if (m_schlagwort.isEmpty())
        m_schlagwort = title;

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->setContentsMargins(20, 20, 20, 20);
    column->addWidget(new Label(QStringLiteral("<b>Mögliche Gründe für die Abweichung</b>"), this));
    auto* reasons = new Label(this);
    reasons->setObjectName(QStringLiteral("bescheidpruefwidgetAccordionReasons"));
    reasons->setWordWrap(true);
    // The reason is set as rich text, so a link inside it can be clicked and ends in
    // linkActivated.
    reasons->setText(QStringLiteral("<table><tr><td>&bull;</td><td>") + m_begruendung + QStringLiteral("</td></tr></table>"));
    connect(reasons, &QLabel::linkActivated, this, &BescheidpruefungPruefAccordionContent::linkActivated);
    column->addWidget(reasons);
    // A value the user changed after filing: the deviation is that change.
    QString abgabe, jetzt, amt;
    // A missing record was already logged by werte(true) above, so this lookup is a quiet one. The
    // three texts are filled by the call and used only when it returns true.
    if (BescheidpruefungWizardData::isGeaendertSeitAbgabe(werte(false), &abgabe, &jetzt, &amt)) {
        auto* change = new Label(this);
        change->setObjectName(QStringLiteral("bescheidpruefwidgetAccordionAenderung"));
        change->setWordWrap(true);
        // The label reads HTML, so the values are escaped: a less-than sign in one would otherwise
        // start a tag. The arg call with three strings fills all places in one pass, so a "%2"
        // inside the first value stays as it is.
        change->setText(QStringLiteral("<table><tr><td>&bull;</td><td><b>Seit der Abgabe geändert:</b> bei Abgabe %1, jetzt "
                                       "im Programm %2; das Finanzamt hat %3 angesetzt. Was Sie nach der Abgabe ergänzt "
                                       "haben, machen Sie mit einem Einspruch innerhalb der Frist geltend.</td></tr></table>")
                            .arg(abgabe.toHtmlEscaped(), jetzt.toHtmlEscaped(), amt.toHtmlEscaped()));
        column->addWidget(change);
    }
    auto* row = new QHBoxLayout;
    auto* comments = new Label(this);
    comments->setWordWrap(true);
    comments->setText(QStringLiteral("<table><tr><td>&bull;</td><td>Schauen Sie in die Kommentare des Finanzamts. Vielleicht "
                                     "wurde zu diesem Punkt eine Anmerkung verfasst.</td></tr></table>"));
    row->addWidget(comments, 1);
    auto* commentsButton = new Button(QStringLiteral("Erläuterungen anzeigen"), this);
    commentsButton->setObjectName(QStringLiteral("bescheidpruefwidgetAccordionKommentare"));
    connect(commentsButton, &QPushButton::clicked, this, &BescheidpruefungPruefAccordionContent::showFinanzamtKommentare);
    row->addWidget(commentsButton);
    column->addLayout(row);
    column->addWidget(new Label(QStringLiteral("<b>Das können Sie tun</b>"), this));

    // m_dialogKey must be set by now, as it decides whether there is an input form to lead to.
    // Without entries m_eingabeButton stays null, which the loop over both buttons below and
    // callers of eingabemaskeButton have to expect.
    const QVector<DialogEinsprung> entries = data ? data->getDialogEinspruenge(m_dialogKey) : QVector<DialogEinsprung>();
    if (!entries.isEmpty()) {
        m_eingabeButton = new OverviewButton(this);
        m_eingabeButton->setObjectName(QStringLiteral("bescheidpruefwidgetAccordionEingabemaske"));
        m_eingabeButton->setIcon(QStringLiteral("ICON_EINGABEMASKE"), QSize(24, 24));
        // A single entry is named on the button and opened directly by openDialog; with several
        // the title stays general and openDialog offers a menu.
        m_eingabeButton->setTitle(entries.size() == 1 ? eingabemaskeTitel(entries.first().getTitel())
                                                      : QStringLiteral("Zur Eingabemaske"));
        m_eingabeButton->setDescription(QStringLiteral(
            "Sehen Sie sich Ihre Eingaben an, um die Abweichung genau zu analysieren. Wenn nötig korrigieren Sie Ihre "
            "Werte für die Übernahme der Steuererklärung ins nächste Jahr."));
        connect(m_eingabeButton, &QPushButton::clicked, this, &BescheidpruefungPruefAccordionContent::openDialog);
        column->addWidget(m_eingabeButton);
    }
    m_einspruchButton = new OverviewButton(this);
    m_einspruchButton->setObjectName(QStringLiteral("bescheidpruefwidgetAccordionEinspruch"));
    m_einspruchButton->setIcon(QStringLiteral("ICON_EINSPRUCH"), QSize(24, 24));
    connect(m_einspruchButton, &QPushButton::clicked, this, &BescheidpruefungPruefAccordionContent::doEinspruch);
    column->addWidget(m_einspruchButton);
    // The arrow of the big buttons; the sibling edition shows none.
    if (!KltServices::AppContext::instance().isFenkoVersion())
        for (OverviewButton* b : {m_eingabeButton, m_einspruchButton})
            if (b)
                b->setAccessory(QStringLiteral("ICON_BIGBUTTONARROW_RIGHT"), QSize(12, 24));
    // Sets title and description of m_einspruchButton, so it can run only after that button
    // exists.
    updateEinspruchButtonText();
    updateStyle();
}

BescheidpruefungPruefAccordionContent::~BescheidpruefungPruefAccordionContent() = default;

TBescheidWerte* BescheidpruefungPruefAccordionContent::werte(bool report) const
{
    return lookUp(m_data, m_variable, report);
}

// A plain QFrame draws its box in the WindowText colour, so giving that role the Window colour
// hides the two-pixel frame at rest. m_frameColor keeps the resting colour for doAnimation, which
// returns to it after flashing.
void BescheidpruefungPruefAccordionContent::updateStyle()
{
    m_frameColor = palette().color(QPalette::Window);
    QPalette p = palette();
    p.setBrush(QPalette::WindowText, m_frameColor);
    setPalette(p);
}

QColor BescheidpruefungPruefAccordionContent::currentFrameColor() const
{
    return palette().color(QPalette::WindowText);
}

void BescheidpruefungPruefAccordionContent::showFrameAnimation()
{
    m_step = 0;
    doAnimation();
}

// Each call paints one step and books the next one 100 ms later. Steps 0, 2, 4 and 6 use the
// resting colour, 1, 3, 5 and 7 the focus colour; step 8, about 800 ms after the start, restores
// the resting colour and clears m_flashing. That makes four flashes. m_step is 8 in a new object,
// so a call without showFrameAnimation ends at once.
void BescheidpruefungPruefAccordionContent::doAnimation()
{
    QPalette p = palette();
    if (m_step >= 8) {
        p.setBrush(QPalette::WindowText, m_frameColor);
        setPalette(p);
        m_flashing = false;
        return;
    }
    m_flashing = true;
    p.setBrush(QPalette::WindowText,
               (m_step % 2) ? QBrush(Palette::color(QStringLiteral("COLOR_FOCUS"))) : QBrush(m_frameColor));
    setPalette(p);
    ++m_step;
    // With this object as context the pending call is dropped if the frame is destroyed in the
    // meantime.
    QTimer::singleShot(100, this, &BescheidpruefungPruefAccordionContent::doAnimation);
}

void BescheidpruefungPruefAccordionContent::showFinanzamtKommentare()
{
    // The darkening lasts as long as this local object, so it has to stand before the call that
    // shows the form.
    KltServices::DarkenWidgetRAII darken;
    kx_showBescheidForm(this, 2567, m_data ? m_data->getBesitzer() : 1, QStringLiteral("Kommentare des Finanzamts"));
}

// Looks for the navigation node of the path and, if there is none, for that of the path without
// its last part: of three parts the first two are tried next. It goes up just one level; if that
// fails too, nothing opens.
void BescheidpruefungPruefAccordionContent::openPath(const QString& path)
{
    kxNaviTree_* tree = kxNaviTree_::getTree();
    if (!tree)
        return;
    kxPath p(path);
    const kxNaviNode* node = tree->findByPath(p.toString());
    if (!node && p.count() > 1)
        node = tree->findByPath(p.left(p.count() - 1).toString());
    if (!node)
        return;
    // The variable is stored before the dialog opens, so that whatever runs on opening already
    // finds it, and only once a node is found, so a failed search leaves the option untouched.
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(m_variable), QStringLiteral("BescheidpruefungOpenDialogVariable"),
                                                   QStringLiteral("Private"));
    if (kxMainWidgetFactory* factory = kxMainWidgetFactory::getMainWidgetFactory())
        factory->openDialogByDlgPath(node->path);
}

// With one entry the form opens directly. With several the menu needs the pressed button for its
// place, so a call that no signal triggered does nothing then.
void BescheidpruefungPruefAccordionContent::openDialog()
{
    const QVector<DialogEinsprung> entries = m_data ? m_data->getDialogEinspruenge(m_dialogKey) : QVector<DialogEinsprung>();
    if (entries.isEmpty() || !kxNaviTree_::getTree())
        return;
    if (entries.size() == 1) {
        openPath(entries.first().getPfad());
        return;
    }
    if (auto* button = qobject_cast<QWidget*>(sender()))
        showContextMenu(button->pos());
}

void BescheidpruefungPruefAccordionContent::showContextMenu(QPoint pos)
{
    const QVector<DialogEinsprung> entries = m_data ? m_data->getDialogEinspruenge(m_dialogKey) : QVector<DialogEinsprung>();
    if (entries.isEmpty())
        return;
    // popup returns at once, so the menu cannot live on the stack; it deletes itself when it
    // closes.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("bescheidpruefwidgetEingabemaskeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (const DialogEinsprung& entry : entries) {
        QAction* action = menu->addAction(kx_getIcon(QStringLiteral("ICON_EINGABEMASKE")), eingabemaskeTitel(entry.getTitel()));
        // The actions share one slot, so each carries its own path, which the slot reads back from
        // sender().
        action->setData(entry.getPfad());
        connect(action, &QAction::triggered, this, &BescheidpruefungPruefAccordionContent::onDialogEinsprungActionClicked);
    }
    // openDialog calls this while the button's clicked signal is being handled, so sender() is
    // still that button and pos its top left corner in this frame. Adding the width puts the menu
    // at the button's right edge: x 20 and width 400 give 420.
    if (auto* button = qobject_cast<QWidget*>(sender()))
        pos.rx() += button->width();
    menu->popup(mapToGlobal(pos));
}

void BescheidpruefungPruefAccordionContent::onDialogEinsprungActionClicked()
{
    auto* action = qobject_cast<QAction*>(sender());
    if (!action)
        return;
    const QString path = action->data().toString();
    if (!path.isEmpty() && kxNaviTree_::getTree())
        openPath(path);
}

void BescheidpruefungPruefAccordionContent::linkActivated(const QString& link)
{
    if (link.isEmpty())
        return;
    QString target = link;
    if (!target.contains(QLatin1String("://")) && target.contains(QLatin1Char(':')))
        target.replace(QLatin1Char(':'), QLatin1String("://"));
    // The link hook runs "slot:///" links only for the allowed slots.
    KltServices::SelectionMessageDetails::openLink(target);
}

// The dialog starts from the text blocks for this variable and is ticked beforehand if the record
// is already marked; record may still be null after the call. Cancelling writes nothing to the
// case.
void BescheidpruefungPruefAccordionContent::doEinspruch()
{
    if (!m_data)
        return;
    TBescheidWerte* record = nullptr;
    const QVector<EinspruchTextblock> blocks = m_data->getEinspruchTextblocks(m_variable, m_schlagwort, &record);
    {
        KltServices::DarkenWidgetRAII darken;
        kltBescheidEinspruchDialog dialog(this);
        dialog.setDialogMode(1);
        dialog.setTitle(m_schlagwort, m_begruendung);
        dialog.setTextblocks(blocks);
        if (record && record->einspruch() == TBescheidWerte::EinspruchJa)
            dialog.setChecked(true);
        if (KltServices::Interaction::execDialog(&dialog) == QDialog::Accepted) {
            // The reset has to come first; after writeToCase it would run over what the dialog has
            // just written. The signal follows both, so its listeners read the new marks.
            m_data->resetEinsprueche();
            kltBescheidEinspruchDialog::writeToCase(m_data, dialog.getTextblocks());
            emit einspruchChanged();
        }
    }
    updateEinspruchButtonText();
}

// Whatever is not EinspruchJa, a missing record included, counts as not marked. Both branches set
// title and description, so no text of the other state is left behind.
void BescheidpruefungPruefAccordionContent::updateEinspruchButtonText()
{
    const TBescheidWerte* w = werte(true);
    if (w && w->einspruch() == TBescheidWerte::EinspruchJa) {
        m_einspruchButton->setTitle(QStringLiteral("Einspruch bearbeiten"));
        m_einspruchButton->setDescription(QString());
    } else {
        m_einspruchButton->setTitle(QStringLiteral("Für Einspruch vormerken"));
        m_einspruchButton->setDescription(QStringLiteral(
            "Ihre Eingaben sind korrekt? Dann teilen Sie es dem Finanzamt mit. Stellen Sie Ihren Brief einfach aus "
            "passenden Vorlagen zusammen."));
    }
}

// ---------------------------------------------------------------- accordion

QString BescheidpruefungPruefAccordion::valueTable(const QString& finanzamt, const QString& programm,
                                                   const QString& differenz, const QString& statusCell)
{
    // One arg call fills all six places at once, so a percent sign in a value is not taken for a
    // place. %4 is the value column (100), %6 the gap (5) and %5 the status cell; the fixed widths
    // come to 3 x 100 + 3 x 5 + 36 = 351. The page's plain rows take their widths from the same
    // two functions, which keeps the columns aligned.
    return QStringLiteral("<table width=\"100%\"><tr><td></td><td width=\"%4\" align=\"right\">%1</td><td width=\"%6\"></td>"
                          "<td width=\"%4\" align=\"right\">%2</td><td width=\"%6\"></td><td width=\"%4\" "
                          "align=\"right\">%3</td><td width=\"%6\"></td><td width=\"36\" align=\"center\">%5</td></tr></table>")
        .arg(finanzamt, programm, differenz, QString::number(valueColumnWidth()), statusCell,
             QString::number(spacerColumnWidth()));
}

BescheidpruefungPruefAccordion::BescheidpruefungPruefAccordion(const QString& variable, BescheidpruefungWizardData* data,
                                                               const QString& title, const QString& finanzamt,
                                                               const QString& programm, const QString& differenz,
                                                               const QString& statusCell, int einspruch, bool gelesen,
                                                               QWidget* parent)
    : Accordion(parent), m_variable(variable), m_title(title), m_data(data)
{
    Q_UNUSED(einspruch);
    setObjectName(QStringLiteral("bescheidpruefwidgetAccordion"));
    setAccordionStyle(0);
    m_part = new AccordionPart(this);
    m_part->setObjectName(QStringLiteral("bescheidpruefwidgetAccordionPart"));
    m_header = new BescheidpruefungPruefAccordionHeader(m_part);
    m_header->setObjectName(QStringLiteral("bescheidpruefwidgetAccordionSimpleHeader"));
    m_header->setLeftText(title);
    m_header->setRightText(valueTable(finanzamt, programm, differenz, statusCell));
    m_header->setColoredIndicatorVisible(true);
    // The marks the reminder's legend shows and names: an unchecked deviation
    // orange (blue in the editions whose legend says so), a checked one grey.
    m_header->setColoredIndicatorColors(QColor(0x9e, 0x9e, 0x9e),
                                        kxOptionsGlobal::isProg(QStringLiteral("FK*"))
                                            ? Palette::color(QStringLiteral("COLOR_TEXT_HIGHLIGHT"))
                                            : QColor(0xef, 0x8a, 0x17));
    m_header->setIndicatorVisible(true);
    // Lit while unread; updateReadIndicator, markAsRead and toggleMarkAsRead keep the indicator
    // the inverse of the flag later on.
    m_header->setColoredIndicatorHighlight(!gelesen);
    m_header->setLeftTextHighlight(false);
    m_part->setHeader(m_header);
    m_content = new BescheidpruefungPruefAccordionContent(variable, data, title, m_part);
    m_part->setContent(m_content);
    connect(m_content, &BescheidpruefungPruefAccordionContent::einspruchChanged, this,
            &BescheidpruefungPruefAccordion::einspruchChanged);
    // The part reports to markAsRead first, which then emits this object's own stateChanged, so a
    // listener to that signal finds the read flag already set.
    connect(m_part, &AccordionPart::stateChanged, this, &BescheidpruefungPruefAccordion::markAsRead);
    connect(m_header, &AccordionSimpleHeader::coloredIndicatorPressed, this, &BescheidpruefungPruefAccordion::toggleMarkAsRead);
    addAccordionPart(m_part);
    if (KLT::global::kx_getTestFlags() & 4)
        setToolTip(variable);
    // Appended to the existing style sheet, so rules already there survive. In a selector Qt
    // writes the "::" of a namespace as "--", hence KLT--Accordion.
    setStyleSheet(styleSheet() + QStringLiteral("KLT--Accordion[style=\"Normal\"] { border-top:none; }"));
}

BescheidpruefungPruefAccordion::~BescheidpruefungPruefAccordion() = default;

AccordionState BescheidpruefungPruefAccordion::state() const
{
    return m_part->state();
}

void BescheidpruefungPruefAccordion::setStateAnimated(KLT::AccordionState state)
{
    m_part->setStateAnimated(state);
}

void BescheidpruefungPruefAccordion::showFrameAnimation()
{
    m_content->showFrameAnimation();
}

bool BescheidpruefungPruefAccordion::isEinspruchVorgemerkt() const
{
    const TBescheidWerte* w = lookUp(m_data, m_variable, false);
    return w && w->einspruch() == TBescheidWerte::EinspruchJa;
}

bool BescheidpruefungPruefAccordion::isAbweichend() const
{
    return m_data && m_data->isAbweichend(m_variable, nullptr);
}

// An entry without a record is not unread here and not read in updateReadIndicator either; both
// return false.
bool BescheidpruefungPruefAccordion::isUngelesen() const
{
    const TBescheidWerte* w = lookUp(m_data, m_variable, false);
    return w && !w->isGelesen();
}

bool BescheidpruefungPruefAccordion::updateReadIndicator()
{
    const TBescheidWerte* w = lookUp(m_data, m_variable, false);
    if (!w)
        return false;
    m_header->setColoredIndicatorHighlight(!w->isGelesen());
    return w->isGelesen();
}

// Opening counts as reading; closing leaves the flag alone. The signal goes out even if the record
// is missing, because the page closes its other accordions on it.
void BescheidpruefungPruefAccordion::markAsRead(KLT::AccordionState state)
{
    if (state == AccordionOpen) {
        TBescheidWerte* w = lookUp(m_data, m_variable, true);
        if (w && !w->isGelesen()) {
            w->setGelesen(true);
            m_header->setColoredIndicatorHighlight(false);
        }
    }
    emit stateChanged(state == AccordionOpen);
}

// Works both ways, so an entry marked by opening can be made unread again. It emits nothing: a
// page limited to read or unread entries applies its filter again in updateAccordions.
void BescheidpruefungPruefAccordion::toggleMarkAsRead()
{
    TBescheidWerte* w = lookUp(m_data, m_variable, true);
    if (!w)
        return;
    w->setGelesen(!w->isGelesen());
    m_header->setColoredIndicatorHighlight(!w->isGelesen());
}

} // namespace KLT
