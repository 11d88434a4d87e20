/*
 * Shows the outcome of checking a tax assessment and collects how an objection is to be lodged.
 * The first showStep() builds the widgets; each showStep() then refreshes the result box, the list
 * of objections and the table of corrections from the wizard data. Choices flow back by two paths:
 * advToggled() stores the suspension request at once, while versandartToggled() reads the way of
 * sending from the radio buttons when checkInput() or leaveStep() calls it. Going forward,
 * checkInput() stores that way first, because its last checks depend on it. The wizard data can be
 * absent, so the methods test for null and skip what needs it.
 */
#include "bescheidpruefungstepergebnispruefung.h"

#include "bescheidpruefunginfocenter.h"
#include "bescheidpruefungwizardids.h"

#include <platform/core/eurotype.h>
#include <platform/core/globalinst.h>
#include <platform/elster/abgabe.h>
#include <platform/elster/elstertaxcore.h>
#include <platform/expressions/parserreplace.h>
#include <platform/forms/bescheidtabellen.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/services/message.h>
#include <platform/system/log.h>
#include <platform/widgets/zoomslider.h>
#include <services/bescheidpruefung/objectionletter/kltbescheideinspruchdialog.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>
#include <ztools/kltservices/gui/services/dialog/selectionmessage.h>

#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

// A click on a text beside a button chooses that button.
class ClickChooses : public QObject
{
public:
    ClickChooses(QAbstractButton* button, QObject* parent) : QObject(parent), m_button(button) {}
    // The watched widget still gets the event, since the base filter returns false. The guarded
    // pointer turns null when the button is destroyed, so a late click on the text does nothing,
    // and neither does a click while the button is disabled.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && m_button && m_button->isEnabled())
            m_button->click();
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QAbstractButton> m_button;
};

} // namespace

namespace KLT {

namespace {

// Names the place in the assertion that versandartToggled() logs.
const char* const SourceFile = "services/bescheidpruefung/steps/bescheidpruefungstepergebnispruefung";

// Expands the $NAME(...) macros in the texts below. Text with such macros has to pass through here
// before it reaches a label, a tool tip or a message, otherwise the raw macro would be shown.
QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

// Returns the text with its macros unexpanded, so both users, the tool tip in build() and the
// message in advToggled(), wrap it in macro(). Join it with + and never call arg() on it:
// QString::arg() would take the %01 inside the $DEF format for a place marker and destroy the
// format.
QString advText()
{
    return QStringLiteral(
               "<p>Auch wenn Sie Einspruch gegen den Steuerbescheid einlegen, müssen Sie die Steuernachzahlung fristgerecht "
               "begleichen. Um eine Zahlung des strittigen Betrages bis zur Entscheidung über den Einspruch aufzuschieben, gibt "
               "es den Antrag auf Aussetzung der Vollziehung.</p>") +
           QStringLiteral("<p><b>Wichtig:</b> Damit dem Antrag auf Aussetzung der Vollziehung stattgegeben wird, muss Ihr "
                          "Einspruch zumindest begründet sein. Ein einfacher Einspruch zur Wahrung der Frist reicht nicht "
                          "aus.</p>") +
           QStringLiteral("<p>Wenn diesem Antrag stattgegeben wird, dann müssen Sie bei einer Nachzahlung den strittigen Betrag "
                          "nicht zahlen.</p>") +
           QStringLiteral("<p>In Ausnahmefällen kann ein Antrag auf Aussetzung der Vollziehung auch bei einer Erstattung "
                          "gestellt werden. Wenn durch die Vollziehung Ihre wirtschaftliche oder persönliche Existenz "
                          "unmittelbar und ausschließlich bedroht ist.</p>") +
           QStringLiteral("<p>Bitte bedenken Sie, dass bei erfolglosem Einspruch auf den ausgesetzten Steuerbetrag "
                          "Aussetzungszinsen entstehen in Höhe von $DEF(PROZENTANSATZ;%01.1f) % für jeden vollen Monat. Daher "
                          "sollte ein Antrag auf Aussetzung der Vollziehung gut überlegt sein. </p>");
}

// The answers to the placeholder question in checkInput(). Erzeugen is the one that lets the
// forward step go on.
enum class Platzhalter { Bearbeiten = 0, Erzeugen = 1 };

} // namespace

// The $SEMIBOLD macros are still unexpanded in the returned text; build() and refreshResult() pass
// it through macro() before showing it.
QString BescheidpruefungStepErgebnispruefung::nichtsGeaendertText()
{
    return QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Nichts geändert$SEMIBOLD_OFF()</font></p><p>Sie "
                          "haben weder Abweichungen für einen Einspruch vorgemerkt, noch Daten in der Steuererklärung "
                          "korrigiert.</p>");
}

BescheidpruefungStepErgebnispruefung::BescheidpruefungStepErgebnispruefung(QWidget* parent, Wizard* wizard,
                                                                           const QString& name)
    : WizardDialogInterface(parent, wizard, name)
{
}

// The cast gives null when the wizard holds no data or data of another type, which is why callers
// test the result before they use it.
BescheidpruefungWizardData* BescheidpruefungStepErgebnispruefung::data() const
{
    return qobject_cast<BescheidpruefungWizardData*>(DataPointer());
}

// Reloads the step's style sheet from the resources when the interface mode changes. If the
// resource can't be opened, an empty sheet is set, which removes the previous one. The mode change
// ends here; other events take the normal widget path.
bool BescheidpruefungStepErgebnispruefung::event(QEvent* event)
{
    if (event->type() == CustomEvent::InterfaceModeChange) {
        QFile css(QStringLiteral(":/bescheidpruefungstepergebnis.css"));
        setStyleSheet(css.open(QIODevice::ReadOnly) ? QString::fromUtf8(css.readAll()) : QString());
        return true;
    }
    return QWidget::event(event);
}

// Creates the widgets with neutral contents; the lists and the visibility of the groups come from
// the refresh methods and showStep(). It runs once, so what it reads from the data here, the date
// in the title and whether the sending service is offered, is settled at the first showing.
void BescheidpruefungStepErgebnispruefung::build()
{
    setObjectName(QStringLiteral("bescheidpruefung-step-ergebnis"));
    BescheidpruefungWizardData* d = data();
    // Has no parent yet; the scroll area takes ownership in setWidget() further down.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setSpacing(10);
    column->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Steuerbescheid vom %1")
                                 .arg(d ? d->getBescheiddatum().getString(QString()) : zDate().getString(QString())),
                             content);
    title->setObjectName(QStringLiteral("bescheidErgebnisTitle"));
    title->setWordWrap(true);
    column->addWidget(title);
    m_result = new QLabel(macro(nichtsGeaendertText()), content);
    m_result->setObjectName(QStringLiteral("bescheidErgebnisBox"));
    m_result->setWordWrap(true);
    column->addWidget(m_result);

    m_einspruchGroup = new QGroupBox(QStringLiteral("Sie wollen folgende Punkte beim Finanzamt beanstanden"), content);
    auto* grid = new QGridLayout(m_einspruchGroup);
    grid->setContentsMargins(10, 10, 10, 10);
    auto* info = new QLabel(QStringLiteral("(i)"), m_einspruchGroup);
    info->setToolTip(QStringLiteral("<b>Antrag auf Aussetzung der Vollziehung</b>") + macro(advText()));
    auto* frage = new QLabel(QStringLiteral("Möchten Sie mit dem Einspruch gleichzeitig die Aussetzung der Vollziehung "
                                            "beantragen?"),
                             m_einspruchGroup);
    frage->setWordWrap(true);
    // The two answers get a parent of their own because radio buttons exclude each other among
    // siblings.
    auto* toggle = new QWidget(m_einspruchGroup);
    auto* toggleRow = new QHBoxLayout(toggle);
    toggleRow->setContentsMargins(0, 0, 0, 0);
    m_advJa = new QRadioButton(QStringLiteral("Ja"), toggle);
    m_advNein = new QRadioButton(QStringLiteral("Nein"), toggle);
    // Set before the signal is connected, so this default neither opens the message nor writes to
    // the data.
    m_advNein->setChecked(true);
    toggleRow->addWidget(m_advJa);
    toggleRow->addWidget(m_advNein);
    // One connection serves both answers: choosing Nein unchecks Ja, which arrives in advToggled()
    // as false.
    connect(m_advJa, &QRadioButton::toggled, this, &BescheidpruefungStepErgebnispruefung::advToggled);
    m_ansehen = new QPushButton(QStringLiteral("Einspruch ansehen"), m_einspruchGroup);
    connect(m_ansehen, &QPushButton::clicked, this, &BescheidpruefungStepErgebnispruefung::showEinspruch);
    // Row 0 of the grid stays free here; refreshEinsprueche() puts the list of objections there,
    // in columns 1 to 3.
    grid->addWidget(info, 1, 0);
    grid->addWidget(frage, 1, 1, 1, 2);
    grid->addWidget(toggle, 1, 3);
    grid->addWidget(m_ansehen, 2, 1);
    grid->setColumnStretch(2, 1);
    column->addWidget(m_einspruchGroup);

    m_versandGroup = new QGroupBox(QStringLiteral("Wie wollen Sie Einspruch einlegen?"), content);
    // The buttons for the ways of sending share m_versandGroup as parent, which makes them
    // exclusive. A button with another parent would drop out of that and could be checked beside
    // them.
    m_elster = new QRadioButton(QStringLiteral("Direkt übers Internet - elektronisch signiert mit Ihrem ELSTER-Zertifikat"),
                                m_versandGroup);
    m_brief = new QRadioButton(QStringLiteral("Ausdrucken und als Brief verschicken"), m_versandGroup);
    m_mail = new QRadioButton(QStringLiteral("Als E-Mail versenden"), m_versandGroup);
    // The fallback way. If the sending service is offered below, checking its button unchecks this
    // one, and a way already stored in the data replaces both in showStep().
    m_elster->setChecked(true);
    QString items;
    if (d) {
        // An owner of 2 looks up the spouse's last filing; any other value looks up the
        // taxpayer's.
        const BesitzerType person = d->getBesitzer() == 2 ? BESITZER_EHEGATTE : BESITZER_STPFL;
        // The sending service is offered when the case's return went through it.
        if (AbgabeContainer().getLastAbgabe(kltAbgabeDaten::VorgangSendedienst, person).isFilled()) {
            // m_sendedienst stays null when the service is not offered, so code that uses the
            // button has to test it first, as showStep() and versandartToggled() do.
            m_sendedienst = new QRadioButton(QStringLiteral("Mit %1").arg(QStringLiteral("pelmora")), m_versandGroup);
            m_sendedienst->setChecked(true);
            items += QStringLiteral("<li><b>Einspruch mit $TR(PELMORA)</b><br>Genauso wie Sie die Steuererklärung "
                                    "elektronisch mit $TR(PELMORA) abgeben können, haben Sie auch die Möglichkeit, einen "
                                    "Einspruch mit $TR(PELMORA) elektronisch beim Finanzamt einzureichen.</li>");
        }
    }
    items += QStringLiteral("<li><b>Einspruch über ELSTER</b><br>Haben Sie ein eigenes ELSTER-Zertifikat, reichen Sie einfach "
                            "damit Ihren Einspruch ein.</li>") +
             QStringLiteral("<li><b>Einspruch als Brief</b><br>Geben Sie den Einspruch ganz klassisch als Brief beim Finanzamt "
                            "ab. Mit $TR(dem_PROGNAMEN) drucken Sie den Brief direkt aus.</li>") +
             QStringLiteral("<li><b>Einspruch als E-Mail</b><br>Sie können den Einspruch auch als E-Mail versenden.</li>");
    auto* wayInfo = new QLabel(QStringLiteral("(i)"), m_versandGroup);
    // The list items contain $TR macros, so the assembled text is expanded as a whole after the
    // items have been joined.
    wayInfo->setToolTip(macro(QStringLiteral("<b>Wie wollen Sie Einspruch einlegen?</b><p>Das Finanzamt akzeptiert einen "
                                             "Einspruch gegen einen Steuerbescheid in unterschiedlicher Form:</p><ol>") +
                              items + QStringLiteral("</ol>")));
    auto* wayRow = new QHBoxLayout(m_versandGroup);
    wayRow->setContentsMargins(10, 10, 10, 10);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(wayInfo);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 2, 0, 0);
    if (m_sendedienst)
        right->addWidget(m_sendedienst);
    // The long way's text wraps beside its button on a small screen (a radio
    // button's own text never wraps and would widen the whole step); a click
    // on the text chooses the way as a click on the button does.
    auto* elsterRow = new QHBoxLayout;
    elsterRow->setContentsMargins(0, 0, 0, 0);
    // The text is kept before the button is emptied, as it is needed twice: for the label beside
    // the button and as the accessible name, without which a screen reader would find a button
    // with no caption.
    const QString elsterText = m_elster->text();
    m_elster->setText(QString());
    m_elster->setAccessibleName(elsterText);
    auto* elsterLabel = new QLabel(elsterText, m_versandGroup);
    elsterLabel->setObjectName(QStringLiteral("BescheidpruefungElsterWeg"));
    elsterLabel->setWordWrap(true);
    // The filter is a child of the label it watches and is destroyed with it.
    elsterLabel->installEventFilter(new ClickChooses(m_elster, elsterLabel));
    elsterRow->addWidget(m_elster, 0, Qt::AlignTop);
    elsterRow->addWidget(elsterLabel, 1);
    right->addLayout(elsterRow);
    right->addWidget(m_brief);
    right->addWidget(m_mail);
    right->addStretch();
    wayRow->addLayout(left);
    wayRow->addLayout(right, 1);
    column->addWidget(m_versandGroup);

    m_korrekturenGroup = new QWidget(content);
    m_korrekturenGroup->setObjectName(QStringLiteral("BescheidpruefungStepErgebnispruefungKorrekturenPara"));
    auto* korr = new QVBoxLayout(m_korrekturenGroup);
    korr->setContentsMargins(0, 0, 0, 0);
    korr->setSpacing(0);
    // %1 becomes 100, the width of an amount column, and %2 becomes 5, the width of a gap.
    // refreshKorrekturen() gives its rows the same widths; change both together, or the headings
    // no longer match the amounts below them.
    auto* header = new QLabel(
        QStringLiteral("<table width=\"100%\"><tr><td><b>Diese Korrekturen haben Sie vorgenommen</b></td><td "
                       "width=\"%2\"></td><td width=\"%1\" align=\"right\"><b>Finanzamt</b></td><td width=\"%2\"></td><td "
                       "width=\"%1\" align=\"right\"><b>Bei Abgabe im Programm</b></td><td width=\"%2\"></td><td "
                       "width=\"%1\" align=\"right\"><b>Jetzt im Programm</b></td><td width=\"%2\"></td></tr></table>")
            .arg(100)
            .arg(5),
        m_korrekturenGroup);
    header->setObjectName(QStringLiteral("BescheidpruefungStepErgebnispruefungKorrekturenTitle"));
    header->setWordWrap(true);
    korr->addWidget(header);
    // This layout stays for the life of the step, while refreshKorrekturen() replaces the one
    // widget inside it.
    m_korrekturenLayout = new QVBoxLayout;
    m_korrekturenLayout->setContentsMargins(10, 10, 10, 10);
    m_korrekturenLayout->setSpacing(0);
    korr->addLayout(m_korrekturenLayout);
    column->addWidget(m_korrekturenGroup);
    column->addStretch(1);

    auto* host = new QWidget;
    auto* hostLayout = new QVBoxLayout(host);
    hostLayout->setContentsMargins(20, 20, 0, 20);
    auto* scroll = new QScrollArea(host);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // The way choices do not wrap: in a narrow frame they scroll instead of being cut off.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidget(content);
    hostLayout->addWidget(scroll, 1);
    // Has to exist before refreshResult() runs, which writes to it without a test, even when there
    // is no wizard data.
    m_info = new BescheidpruefungInfocenter(data(), this);
    // A marked point of the column opens the letter with its paragraph.
    connect(m_info, &BescheidpruefungInfocenter::einspruchClicked, this, [this] { showEinspruch(); });
    auto* splitter = new QSplitter(this);
    splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    splitter->addWidget(host);
    splitter->addWidget(m_info);
    splitter->setCollapsible(0, false);
    splitter->setCollapsible(1, false);
    // The comparison takes the room the info column does not need.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter, 1);
}

// Order matters: the refresh methods use widgets that build() creates, and the stored choices are
// put into the buttons after that. Since the contents are fetched anew on each showing, changes
// made in other steps appear when the user comes back.
void BescheidpruefungStepErgebnispruefung::showStep()
{
    if (!isBuilt()) {
        build();
        setBuilt(true);
    }
    refreshResult();
    refreshEinsprueche();
    refreshKorrekturen();
    // On a small screen the info column keeps a fifth of the step and the
    // comparison the rest, as the main window's side columns do.
    if (auto* splitter = findChild<QSplitter*>(QString(), Qt::FindDirectChildrenOnly); splitter && width() > 0) {
        // The fifth is kept between 200 and 320 pixels. A width of 1400 gives 280 for the info
        // column and 1120 for the comparison; 900 would give 180 and is raised to 200; 2000 would
        // give 400 and is cut to 320.
        const int info = qBound(200, width() / 5, 320);
        splitter->setSizes({width() - info, info});
    }
    // Without data the groups and buttons keep the state they have.
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    m_korrekturenGroup->setVisible(!d->getAbweichungen().isEmpty());
    const bool einsprueche = !d->getEinsprueche().isEmpty();
    m_einspruchGroup->setVisible(einsprueche);
    m_versandGroup->setVisible(einsprueche);
    {
        // Restoring a stored Ja must not open the message of advToggled() as if the user had just
        // clicked. Both calls stay inside the block: a checked exclusive radio button ignores
        // setChecked(false), so going from Ja to Nein really happens when m_advNein is checked,
        // and that is when m_advJa would signal.
        const QSignalBlocker block(m_advJa);
        m_advJa->setChecked(d->isAdV());
        m_advNein->setChecked(!d->isAdV());
    }
    // With no known way stored, the button that is already checked stays so; on the first showing
    // that is the default from build().
    switch (d->getVersandart()) {
    case bescheidpruefung::BRIEF:
        m_brief->setChecked(true);
        break;
    case bescheidpruefung::EMAIL:
        m_mail->setChecked(true);
        break;
    case bescheidpruefung::ELSTER:
        m_elster->setChecked(true);
        break;
    case bescheidpruefung::SENDEDIENST:
        // The stored way can be the sending service although its button was not created; the
        // current choice then stands.
        if (m_sendedienst)
            m_sendedienst->setChecked(true);
        break;
    default:
        break;
    }
    // The present texts are fetched first so that the labels of the other buttons survive; just
    // the forward label depends on whether there are objections.
    WizardNavigationButtonTexts texts = navigationButtonTexts();
    texts.forward = einsprueche ? QStringLiteral("Weiter zu Einspruch einlegen") : QStringLiteral("Fertig");
    setNavigationButtonTexts(texts);
}

// Chooses between three states of the result box: no current deviation shows the agreed amount,
// deviations with nothing marked or corrected show the "Nichts geändert" text, and otherwise the
// box is hidden because the groups below have something to show. The info column is filled to
// match.
void BescheidpruefungStepErgebnispruefung::refreshResult()
{
    BescheidpruefungWizardData* d = data();
    if (!d) {
        m_info->setInfo(QString(), QString());
        m_result->setVisible(false);
        return;
    }
    m_info->setEinsprueche(d->getEinsprueche());
    if (!d->hatAktuelleAbweichung()) {
        m_info->setInfo(QStringLiteral("Steuerbescheid prüfen"),
                        QStringLiteral("<p>Die Ergebnisse von Finanzamt und Programm stimmen überein.</p><p>Das Finanzamt hat "
                                       "also alle Punkte in Ihrer Steuererklärung anerkannt.</p>") +
                        QStringLiteral("<p><b>Bitte beachten Sie:</b></p><p>Nur der Papiersteuerbescheid ist rechtlich "
                                       "relevant.</p>"));
        const QString betrag = moneyText(d->getFestsetzungsbetrag());
        const bool business = GlobalInst::instance().isBusinessVersion();
        QString html = QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Alles anerkannt!$SEMIBOLD_OFF()</font></p>"
                                      "<p>Das Finanzamt kommt auf das selbe Ergebnis wie das Programm:</p>");
        // Decides the wording, the caption and the colour together: a refund reads "Erstattung:"
        // in green, anything else "Nachzahlung:" in the colour for important text.
        const bool erstattung = d->isBescheidErstattung();
        if (!business)
            html += (erstattung ? QStringLiteral("<p>Freuen Sie sich, das Finanzamt überweist Ihnen %1 auf Ihr Konto.</p>")
                                : QStringLiteral("<p>Es bleibt bei einer Nachzahlung von %1.</p>"))
                        .arg(betrag);
        // The three values are filled in by a single arg() call, with %1 the amount, %2 the
        // caption and %3 the colour. The colour is itself a macro, so macro() has to run after
        // arg(), as it does when the text is set.
        html += QStringLiteral("<br><font style=\"font-size:16px;\"><table width=\"100%\"><tr><td width=\"70%\">$SEMIBOLD_ON()"
                               "%2$SEMIBOLD_OFF()</td><td width=\"30%\" align=\"right\"><font color=\"%3\">$SEMIBOLD_ON()%1"
                               "$SEMIBOLD_OFF()</font></td></tr></table></font>")
                    .arg(betrag, erstattung ? QStringLiteral("Erstattung:") : QStringLiteral("Nachzahlung:"),
                         erstattung ? QStringLiteral("$COLOR(COLOR_TEXT_GREEN)") : QStringLiteral("$COLOR(COLOR_IMPORTANT_TEXT)"));
        m_result->setText(macro(html));
        m_result->setVisible(true);
        return;
    }
    QString text = QStringLiteral("<p>Sehen Sie hier welche Korrekturen Sie gemacht haben und was "
                                  "Sie beanstanden wollen.</p>");
    if (!d->getEinsprueche().isEmpty())
        text += QStringLiteral("<p><b>Ihr erster Einspruch?</b><br>Wir helfen Ihnen. Lesen Sie unsere Hilfe.</p>") +
                QStringLiteral("<p><a href=\"help:///ao/einspruch.html\">Wie lege ich Einspruch ein?</a></p>");
    m_info->setInfo(QStringLiteral("Ergebnis der Prüfung"), text);
    // Both lists have to be empty. One correction without an objection, or one objection without a
    // correction, is enough to hide the box.
    if (d->getAbweichungen().isEmpty() && d->getEinsprueche().isEmpty()) {
        m_result->setText(macro(nichtsGeaendertText()));
        m_result->setVisible(true);
    } else {
        m_result->setVisible(false);
    }
}

// Needs the grid from build().
void BescheidpruefungStepErgebnispruefung::refreshEinsprueche()
{
    // Deleting the old container also deletes its labels and takes it out of the grid, so repeated
    // showings don't pile up lists. On the first call the pointer is null and the delete does
    // nothing.
    delete m_einspruchListe;
    m_einspruchListe = new QWidget(m_einspruchGroup);
    m_einspruchListe->setObjectName(QStringLiteral("bescheidpruefung-ergebnis-einsprueche"));
    auto* list = new QVBoxLayout(m_einspruchListe);
    list->setContentsMargins(0, 0, 0, 0);
    // The cast relies on build() having given this group a QGridLayout; it is not checked at run
    // time.
    static_cast<QGridLayout*>(m_einspruchGroup->layout())->addWidget(m_einspruchListe, 0, 1, 1, 3);
    if (BescheidpruefungWizardData* d = data())
        for (const auto& p : d->getEinsprueche()) {
            auto* l = new QLabel(QStringLiteral("- %1").arg(p.second.toHtmlEscaped()), m_einspruchListe);
            l->setWordWrap(true);
            list->addWidget(l);
        }
}

// Rebuilds one row per deviation with the tax office's value, the value as filed and the present
// one. The old rows go first, so without data or without a table the area is left empty rather
// than showing stale values.
void BescheidpruefungStepErgebnispruefung::refreshKorrekturen()
{
    delete m_korrekturen;
    m_korrekturen = new QWidget(m_korrekturenGroup);
    auto* rows = new QVBoxLayout(m_korrekturen);
    rows->setContentsMargins(0, 0, 0, 0);
    m_korrekturenLayout->addWidget(m_korrekturen);
    BescheidpruefungWizardData* d = data();
    Bds003_* table = d ? d->getBds003() : nullptr;
    if (!d || !table)
        return;
    for (const auto& p : d->getAbweichungen()) {
        // A deviation whose key has no values in the table gets no row.
        const TBescheidWerte* w = table->getWerte(p.first);
        if (!w)
            continue;
        QString amt, abgabe, jetzt;
        // The key decides how the values are read. _TXT is tested first, so a key containing both
        // marks counts as text. An _INT value is held as an amount and shown as a plain number:
        // 300 cents appear as 3. Other keys are shown as money.
        if (p.first.contains(QLatin1String("_TXT"))) {
            amt = w->amtText();
            abgabe = w->orgText();
            jetzt = w->programmText();
        } else if (p.first.contains(QLatin1String("_INT"))) {
            amt = QString::number(w->amtBetrag().cents() / 100);
            abgabe = QString::number(w->orgBetrag().cents() / 100);
            jetzt = QString::number(w->programmBetrag().cents() / 100);
        } else {
            amt = moneyText(w->amtBetrag());
            abgabe = moneyText(w->orgBetrag());
            jetzt = moneyText(w->programmBetrag());
        }
        // An amount keeps its euro sign on its line; a text may wrap.
        const bool text = p.first.contains(QLatin1String("_TXT"));
        // Escaping has to come before the replacement: "12 €" becomes "12&nbsp;€", whereas
        // escaping afterwards would turn the & of the entity into &amp; and show it literally.
        const auto cell = [text](const QString& value) {
            return text ? value.toHtmlEscaped() : value.toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
        };
        // One arg() call with six strings fills the markers in a single pass, so a caption or text
        // value that happens to contain "%2" is not replaced again. Chained calls would not have
        // this property.
        auto* row = new QLabel(
            QStringLiteral("<table width=\"100%\"><tr><td>%1</td><td width=\"%6\"></td><td width=\"%5\" align=\"right\">%2</td>"
                           "<td width=\"%6\"></td><td width=\"%5\" align=\"right\">%3</td><td width=\"%6\"></td><td "
                           "width=\"%5\" align=\"right\">%4</td><td width=\"%6\"></td></tr></table>")
                .arg(p.second.toHtmlEscaped(), cell(amt), cell(abgabe), cell(jetzt),
                     QStringLiteral("100"), QStringLiteral("5")),
            m_korrekturen);
        row->setMinimumHeight(40);
        row->setWordWrap(true);
        rows->addWidget(row);
    }
}

// checkInput() stores the way of sending for the forward direction alone; storing it here as well
// keeps a choice when the step is left otherwise.
void BescheidpruefungStepErgebnispruefung::leaveStep()
{
    versandartToggled(false);
}

// Runs when the user changes the answer, not when showStep() restores it. The explanation appears
// for Ja only, while both answers are stored.
void BescheidpruefungStepErgebnispruefung::advToggled(bool on)
{
    if (on)
        Hinweis(this, macro(advText()), QStringLiteral("Antrag auf Aussetzung der Vollziehung"));
    if (BescheidpruefungWizardData* d = data())
        d->setAdV(on);
}

// Copies the checked way into the wizard data. The argument is ignored because the state is read
// from the buttons themselves, which lets checkInput() and leaveStep() call it directly.
void BescheidpruefungStepErgebnispruefung::versandartToggled(bool)
{
    BescheidpruefungWizardData* d = data();
    // m_brief is null until build() has run. A step that was never shown therefore leaves the
    // stored way untouched.
    if (!d || !m_brief)
        return;
    int way = bescheidpruefung::UNKNOWN;
    if (m_brief->isChecked())
        way = bescheidpruefung::BRIEF;
    else if (m_mail->isChecked())
        way = bescheidpruefung::EMAIL;
    else if (m_sendedienst && m_sendedienst->isChecked())
        way = bescheidpruefung::SENDEDIENST;
    else if (m_elster->isChecked())
        way = bescheidpruefung::ELSTER;
    else
        klt_logAssert(SourceFile, __LINE__,
                      QStringLiteral("l_vs != EinspruchVersandart::UNKNOWN") + QLatin1Char(' ') +
                          QStringLiteral("nicht unterstützte Versandart."));
    d->setVersandart(way);
}

// Reached from the button and from a click on a point in the info column. The text blocks are
// composed afresh from the data each time, edited in the dialog and written back after it is
// accepted; on any other result the edits are dropped.
void BescheidpruefungStepErgebnispruefung::showEinspruch()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    const QVector<EinspruchTextblock> blocks = d->getEinspruchTextblocks(QString(), QString(), nullptr);
    // Declared before the dialog and so destroyed after it, when the method returns.
    KltServices::DarkenWidgetRAII darken(wizard());
    kltBescheidEinspruchDialog dialog(this);
    dialog.setDialogMode(1);
    dialog.setTextblocks(blocks);
    if (KltServices::Interaction::execDialog(&dialog) != QDialog::Accepted)
        return;
    kltBescheidEinspruchDialog::writeToCase(d, dialog.getTextblocks());
}

// Returning false keeps the user in this step. Going back is never held up by the checks. The
// order is deliberate: store the way, ask about placeholders, then run the electronic checks,
// which need the stored way.
bool BescheidpruefungStepErgebnispruefung::checkInput(WizardStepDirections direction)
{
    if (direction != WizardStepForward)
        return true;
    versandartToggled(false);
    BescheidpruefungWizardData* d = data();
    if (!d)
        return true;
    QStringList platzhalter = d->getPlatzhalterInBegruendung(80);
    if (!platzhalter.isEmpty()) {
        // The question lists at most three: with five found, the first three are shown.
        platzhalter = platzhalter.mid(0, 3);
        using Choice = KltServices::SelectionMessage<Platzhalter>;
        const QSize icon(24, 24);
        Choice ask(this, QStringLiteral("Platzhalter gefunden"),
                   QStringLiteral("In Ihrer Begründung sind noch Platzhalter in eckigen Klammern enthalten.<br><br>%1<br><br>Sie "
                                  "sollten die Platzhalter entfernen, bevor Sie den Einspruch erzeugen.")
                       .arg(platzhalter.join(QStringLiteral("<br>"))),
                   {{Platzhalter::Bearbeiten, QStringLiteral("ICON_EDIT"), icon, QStringLiteral("Einspruch bearbeiten")},
                    {Platzhalter::Erzeugen, QStringLiteral("ICON_SEITEVOR"), icon,
                     QStringLiteral("Einspruch dennoch erzeugen")}},
                   KLT::DialogButton::Cancel, QString());
        ask.exec();
        const std::optional<Platzhalter> answer = ask.answer();
        // Closing the question without an answer counts like choosing to edit: the step stays open
        // and nothing is generated.
        if (!answer || *answer == Platzhalter::Bearbeiten)
            return false;
    }
    // Reads back what versandartToggled() has just stored. Letter and e-mail skip the checks
    // below, as does a case without objections.
    const int way = d->getVersandart();
    if (!d->getEinsprueche().isEmpty() && (way == bescheidpruefung::ELSTER || way == bescheidpruefung::SENDEDIENST)) {
        // Filled by the call below through the pointer. Zero means there is no reasoning to send,
        // and that is reported before the ELSTER check is run.
        int anzahl = 0;
        kltElsterEinspruchData elster = d->getElsterEinspruchData(&anzahl);
        if (anzahl == 0) {
            kltMessageError(this,
                            QStringLiteral("Sie haben Ihren Einspruch bislang nicht begründet. Bitte ergänzen Sie die "
                                           "Begründung."),
                            false, QStringLiteral("Fehler"));
            return false;
        }
        kltElsterTaxCore core;
        // A failed preview shows the error list gathered by the core and stops the forward step,
        // so the user can correct the objection or choose another way.
        if (!core.preview(elster)) {
            kltMessageError(this,
                            QStringLiteral("Bei der ELSTER-Verarbeitung sind Fehler aufgetreten:") +
                                kx_elsterErrorListHtml(core.getErrorList()),
                            false, QStringLiteral("ELSTER-Fehler"));
            return false;
        }
    }
    return true;
}

} // namespace KLT
