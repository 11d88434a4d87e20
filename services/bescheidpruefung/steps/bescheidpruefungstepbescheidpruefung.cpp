#include "bescheidpruefungstepbescheidpruefung.h"

#include "bescheidpruefunginfocenter.h"
#include "bescheidpruefungmessages.h"
#include "bescheidpruefungpruefwidget.h"
#include "bescheidpruefungviewerhook.h"
#include "bescheidpruefungwizardids.h"

#include <platform/core/eurotype.h>
#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/expressions/parserreplace.h>
#include <platform/gui/kxcommonapplication.h>
#include <platform/services/guards.h>
#include <platform/services/interaction.h>
#include <platform/system/log.h>
#include <platform/widgets/button.h>
#include <platform/widgets/infobox.h>
#include <platform/widgets/label.h>
#include <platform/widgets/segmentedcontrol.h>
#include <services/bescheidpruefung/wizards/bescheidpruefungwizarddata.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaObject>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace KLT {

namespace {

const QString OpenDialogOption = QStringLiteral("BescheidpruefungOpenDialogVariable");
const QString PrivateSection = QStringLiteral("Private");

QString macro(const QString& text)
{
    return kx_replaceMacroText(text, nullptr, nullptr);
}

} // namespace

int BescheidpruefungStepBescheidpruefung::getSegmentID(int segment)
{
    if (segment >= SegmentRelevant && segment <= SegmentAlles)
        return segment;
    klt_logAssert("services/bescheidpruefung/steps/bescheidpruefungstepbescheidpruefung", __LINE__,
                  QStringLiteral("BescheidpruefungStepBescheidpruefung::getSegmentID unbekanntes Segment"));
    return -1;
}

BescheidpruefungStepBescheidpruefung::BescheidpruefungStepBescheidpruefung(QWidget* parent, Wizard* wizard,
                                                                           const QString& name)
    : WizardDialogInterface(parent, wizard, name)
{
}

BescheidpruefungWizardData* BescheidpruefungStepBescheidpruefung::data() const
{
    return qobject_cast<BescheidpruefungWizardData*>(DataPointer());
}

BescheidpruefungPruefwidget* BescheidpruefungStepBescheidpruefung::pruefwidget(int segment) const
{
    return m_pages ? qobject_cast<BescheidpruefungPruefwidget*>(m_pages->widget(getSegmentID(segment))) : nullptr;
}

void BescheidpruefungStepBescheidpruefung::showStep()
{
    if (!isBuilt()) {
        if (BescheidpruefungWizardData* d = data())
            d->readBescheiddaten();
        build();
        setBuilt(true);
    }
    if (wizard()) {
        auto* buttons = new QWidget(this);
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        auto* kommentare = new IconButton(2, buttons);
        kommentare->setText(QStringLiteral("Erläuterungen vom Finanzamt"));
        kommentare->setIconKey(QStringLiteral("ICON_ERLAEUTERUNGENVOMFINANZAMT_HELL"));
        connect(kommentare, &QPushButton::clicked, this, &BescheidpruefungStepBescheidpruefung::showFinanzamtKommentare);
        row->addWidget(kommentare);
        if (data() && m_differing) {
            auto* vergleich = new IconButton(2, buttons);
            vergleich->setText(QStringLiteral("Vollständiger Vergleich"));
            vergleich->setIconKey(QStringLiteral("ICON_DRUCKVORSCHAU_HELL"));
            connect(vergleich, &QPushButton::clicked, this, &BescheidpruefungStepBescheidpruefung::showVollstaendigenVergleich);
            row->addWidget(vergleich);
        }
        auto* drucken = new IconButton(2, buttons);
        drucken->setObjectName(QStringLiteral("bescheidpruefungDrucken"));
        drucken->setText(QStringLiteral("Drucken"));
        drucken->setIconKey(QStringLiteral("ICON_DRUCKEN_HELL"));
        connect(drucken, &QPushButton::clicked, this, &BescheidpruefungStepBescheidpruefung::printComparison);
        row->addWidget(drucken);
        delete wizard()->setLeftSideWidget(buttons);
        buttons->setVisible(true);
    }
    checkSteps();
    const kxOption* back = kxOptionsGlobal::getOptionWithoutStatusCheck(OpenDialogOption, PrivateSection);
    if (back && !kxOptionsGlobal::getOptionData(OpenDialogOption, PrivateSection).toQString().isEmpty())
        QTimer::singleShot(1000, this, &BescheidpruefungStepBescheidpruefung::einspruchClickedFromDialog);
}

int BescheidpruefungStepBescheidpruefung::collectLists()
{
    BescheidpruefungWizardData* d = data();
    if (!d || !m_pages)
        return 0;
    BescheidpruefungPruefwidget* alles = pruefwidget(SegmentAlles);
    d->setEinsprueche(alles ? alles->getEinspruchItems() : QVector<QPair<QString, QString>>());
    d->setAbweichungen(alles ? alles->getAbweichungItems() : QVector<QPair<QString, QString>>());
    // The reminder asks about the relevant deviations only: a slight one
    // left unread is no reason to hold the user back.
    BescheidpruefungPruefwidget* relevant = pruefwidget(SegmentRelevant);
    return relevant ? relevant->getUngepruefteItems().size() : 0;
}

bool BescheidpruefungStepBescheidpruefung::checkInput(WizardStepDirections direction)
{
    BescheidpruefungWizardData* d = data();
    if (direction == WizardStepForward) {
        const int ungeprueft = collectLists();
        checkSteps();
        if (ungeprueft > 0) {
            // Unchecked relevant deviations: the user chooses to go on checking.
            const KltServices::DarkenWidgetRAII darken(wizard());
            const KltServices::NoWaitCursor noWait;
            BescheidpruefungPruefMessage reminder(this);
            if (KltServices::Interaction::execDialog(&reminder) != QDialog::Accepted)
                return false;
        }
        return true;
    }
    if (direction == WizardStepFinish && d && !m_differing) {
        if (QWidget* main = kxCommonApplication::commonMainWidget())
            QMetaObject::invokeMethod(main, "openDialog", Qt::QueuedConnection, Q_ARG(QString, QStringLiteral("NB[M]")));
        return false;
    }
    return true;
}

void BescheidpruefungStepBescheidpruefung::leaveStep()
{
    if (!wizard())
        return;
    delete wizard()->setLeftSideWidget(nullptr);
    setNavigationButtonTexts(m_saved);
}

void BescheidpruefungStepBescheidpruefung::afterShow()
{
    if (!wizard())
        return;
    m_saved = navigationButtonTexts();
    WizardNavigationButtonTexts texts = m_saved;
    texts.forward = (!data() || m_differing) ? QStringLiteral("Weiter: Prüfung abschließen") : QStringLiteral("Fertig");
    setNavigationButtonTexts(texts);
}

void BescheidpruefungStepBescheidpruefung::build()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    setObjectName(QStringLiteral("bescheidpruefung-step-pruefung"));
    // The headline compares the assessment with the program's value at
    // filing; the rows compare it with the case as it stands now. A case
    // changed since filing shows its rows, and they can be marked.
    m_differing = d->hatAbweichung() || d->hatAktuelleAbweichung();
    // Six steps: the separator, the four segments and the information column.
    m_progress.start(this, QStringLiteral("Prüfung vorbereiten"), 0, 6);
    auto* content = new QWidget(this);
    auto* above = new QVBoxLayout;
    if (m_differing)
        buildDiffering(content, above);
    else
        buildAgreeing(content);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(content);
    m_infocenter = new BescheidpruefungInfocenter(d, this);
    m_infocenter->setInfo(QStringLiteral("Steuerbescheid prüfen"), infoText(m_differing));
    connect(m_infocenter, &BescheidpruefungInfocenter::einspruchClicked, this,
            &BescheidpruefungStepBescheidpruefung::einspruchClicked);
    m_progress.step();
    m_splitter->addWidget(m_infocenter);
    m_splitter->setStretchFactor(0, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(above);
    layout->addWidget(m_splitter, 1);
    m_progress.stop();
}

QString BescheidpruefungStepBescheidpruefung::infoText(bool differing)
{
    if (!differing)
        return QStringLiteral("<p>Die Ergebnisse von Finanzamt und Programm stimmen überein.</p><p>Das Finanzamt hat "
                              "also alle Punkte in Ihrer Steuererklärung anerkannt.</p>"
                              "<p><b>Bitte beachten Sie:</b></p><p>Nur der Papiersteuerbescheid ist rechtlich "
                              "relevant.</p>");
    return QStringLiteral("<p>Prüfen Sie wie es zu relevanten Abweichungen kommt. Sind sie unberechtigt, erheben Sie "
                          "Einspruch, oder Sie korrigieren Ihre Daten, damit im nächsten Jahr alles stimmt.<br></p>")
           + QStringLiteral("<table width=\"100%\"><tr><td width=\"25\"><img src=\"%1\" width=\"16\"></td><td>- "
                            "Relevante Abweichung zu Ihren Gunsten</td></tr>")
                 .arg(bescheidpruefungImageUrl(QStringLiteral("ICON_BESCHEIDPRUEFEN_GUT")))
           + QStringLiteral("<tr><td width=\"25\"><img src=\"%1\" width=\"16\"></td><td>- Relevante Abweichung zu "
                            "Ihren Ungunsten</td></tr></table>")
                 .arg(bescheidpruefungImageUrl(QStringLiteral("ICON_BESCHEIDPRUEFEN_SCHLECHT")))
           + QStringLiteral("<p>Die anderen Werte stimmen entweder überein oder ergeben sich als Folge von anderen "
                            "Abweichungen.</p>"
                            "<p>Einige Werte werden von einzelnen Bundesländern gar nicht übermittelt. Es stimmen aber "
                            "die Summen.</p>"
                            "<p><a href=\"help:///tech/elster_herunterladensteuerbescheid.html\">mehr ...</a></p>");
}

QString BescheidpruefungStepBescheidpruefung::vergleichText(const BescheidpruefungWizardData& d)
{
    const auto ergebnis = [](const EuroType& betrag, bool erstattung) {
        if (betrag.isNull() || betrag.cents() == 0)
            return QStringLiteral("0,00&nbsp;€");
        return (erstattung ? QStringLiteral("Erstattung ") : QStringLiteral("Nachzahlung "))
               + moneyText(betrag).toHtmlEscaped().replace(QLatin1Char(' '), QStringLiteral("&nbsp;"));
    };
    const bool abgabeErstattung = d.isGemerkterProgrammwertErstattung();
    QString html = QStringLiteral("<table><tr><td>Finanzamt (Bescheid):</td><td align=\"right\">&nbsp;&nbsp;%1</td></tr>"
                                  "<tr><td>Bei Abgabe im Programm:</td><td align=\"right\">&nbsp;&nbsp;%2</td></tr>"
                                  "<tr><td>Jetzt im Programm:</td><td align=\"right\">&nbsp;&nbsp;%3</td></tr></table>")
                       .arg(ergebnis(d.getFestsetzungsbetrag(), d.isBescheidErstattung()),
                            ergebnis(d.getGemerkterProgrammwert(), abgabeErstattung),
                            ergebnis(d.getProgrammwert(), d.isProgrammErstattung()));
    if (!d.hatAbweichung() && d.hatAktuelleAbweichung()) {
        const EuroType diff = d.getAenderungSeitAbgabe();
        const QString betrag = moneyText(EuroType::fromCents(qAbs(diff.cents()))).toHtmlEscaped();
        html += QStringLiteral("<p>$SEMIBOLD_ON()Das Finanzamt hat Ihre Steuererklärung so anerkannt, wie Sie sie "
                               "abgegeben haben.$SEMIBOLD_OFF()</p>")
                + QStringLiteral("<p>Seit der Abgabe haben Sie Ihre Daten geändert: das Programm kommt jetzt auf %1 %2 "
                                 "zu Ihren %3. Die Abweichungen unten vergleichen den Bescheid mit dem jetzigen Stand.")
                      .arg(betrag, diff.cents() > 0 ? QStringLiteral("mehr") : QStringLiteral("weniger"),
                           diff.cents() > 0 ? QStringLiteral("Gunsten") : QStringLiteral("Ungunsten"));
        if (diff.cents() > 0) {
            const zDate frist = d.getFristablauf();
            html += frist.isValid()
                        ? QStringLiteral(" Was Sie nach der Abgabe ergänzt haben, können Sie bis zum %1 mit einem Einspruch "
                                         "geltend machen: merken Sie die Abweichungen dafür vor.")
                              .arg(frist.getString(QString()))
                        : QStringLiteral(" Was Sie nach der Abgabe ergänzt haben, können Sie innerhalb der Einspruchsfrist "
                                         "mit einem Einspruch geltend machen: merken Sie die Abweichungen dafür vor.");
        }
        html += QStringLiteral("</p>");
    }
    return macro(html);
}

void BescheidpruefungStepBescheidpruefung::buildAgreeing(QWidget* content)
{
    BescheidpruefungWizardData* d = data();
    auto* top = new QVBoxLayout;
    top->setContentsMargins(20, 10, 20, 0);
    top->setSpacing(10);
    auto* title = new Label(QStringLiteral("Steuerbescheid vom %1").arg(d->getBescheiddatum().getString(QString())), content);
    title->setObjectName(QStringLiteral("bescheidErgebnisTitle"));
    title->setWordWrap(true);
    QFont f = title->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    title->setFont(f);
    top->addWidget(title);
    const QString betrag = moneyText(d->getFestsetzungsbetrag());
    const bool business = GlobalInst::instance().isBusinessVersion();
    QString html = QStringLiteral("<p><font style=\"font-size:16px;\">$SEMIBOLD_ON()Alles anerkannt!$SEMIBOLD_OFF()</font></p>"
                                  "<p>Das Finanzamt kommt auf dasselbe Ergebnis wie das Programm:</p>");
    if (d->isBescheidErstattung()) {
        if (!business)
            html += QStringLiteral("<p>Freuen Sie sich, das Finanzamt überweist Ihnen %1 auf Ihr Konto.</p>").arg(betrag);
        html += QStringLiteral("<br><font style=\"font-size:16px;\"><table width=\"100%\"><tr><td width=\"70%\">"
                               "$SEMIBOLD_ON()Erstattung:$SEMIBOLD_OFF()</td><td width=\"30%\" align=\"right\"><font "
                               "color=\"$COLOR(COLOR_TEXT_GREEN)\">$SEMIBOLD_ON()%1$SEMIBOLD_OFF()</font></td></tr>"
                               "</table></font>")
                    .arg(betrag);
    } else {
        if (!business)
            html += QStringLiteral("<p>Es bleibt bei einer Nachzahlung von %1.</p>").arg(betrag);
        html += QStringLiteral("<br><font style=\"font-size:16px;\"><table width=\"100%\"><tr><td width=\"70%\">"
                               "$SEMIBOLD_ON()Nachzahlung:$SEMIBOLD_OFF()</td><td width=\"30%\" align=\"right\"><font "
                               "color=\"$COLOR(COLOR_IMPORTANT_TEXT)\">$SEMIBOLD_ON()%1$SEMIBOLD_OFF()</font></td></tr>"
                               "</table></font>")
                    .arg(betrag);
    }
    auto* box = new InfoBox(4, content);
    box->setText(macro(html));
    box->textLabel()->setObjectName(QStringLiteral("bescheidErgebnisBox"));
    top->addWidget(box);
    auto* details = new Button(QStringLiteral("Details anzeigen"), content);
    connect(details, &QPushButton::clicked, this, &BescheidpruefungStepBescheidpruefung::showVollstaendigenVergleich);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(details);
    row->addStretch();
    top->addLayout(row);
    m_plain = new BescheidpruefungPruefwidget(SegmentAlles, d, true, content);
    m_plain->hide();
    m_progress.step();
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    layout->addLayout(top);
    layout->addWidget(m_plain, 9999);
    layout->addStretch(1);
}

void BescheidpruefungStepBescheidpruefung::buildDiffering(QWidget* content, QVBoxLayout* above)
{
    BescheidpruefungWizardData* d = data();
    m_segments = new SegmentedControl(this);
    for (const char* text : {"Relevante Abweichungen", "Ungeprüfte Abweichungen", "Geprüfte Abweichungen", "Alles"})
        m_segments->addSegment(QString::fromUtf8(text));
    auto* segmentRow = new QHBoxLayout;
    segmentRow->setContentsMargins(20, 0, 20, 0);
    segmentRow->addWidget(m_segments);
    segmentRow->addStretch();
    m_pages = new QStackedWidget(content);
    connect(m_segments, &SegmentedControl::currentChanged, this, &BescheidpruefungStepBescheidpruefung::showSegment);
    auto* separator = new QFrame(this);
    separator->setObjectName(QStringLiteral("bescheidpruefung-separator"));
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Plain);
    m_progress.step();
    for (int id = SegmentRelevant; id <= SegmentAlles; ++id) {
        auto* widget = new BescheidpruefungPruefwidget(id, d, false, content);
        connect(widget, &BescheidpruefungPruefwidget::einspruchChanged, this, &BescheidpruefungStepBescheidpruefung::checkSteps);
        m_pages->insertWidget(getSegmentID(id), widget);
        m_progress.step();
    }
    // The segments span the step: beside the information column they would
    // not fit a 1024-pixel screen.
    above->setContentsMargins(0, 10, 0, 10);
    above->setSpacing(10);
    auto* summary = new Label(vergleichText(*d), this);
    summary->setObjectName(QStringLiteral("bescheidVergleichBox"));
    summary->setWordWrap(true);
    summary->setContentsMargins(20, 0, 20, 0);
    above->addWidget(summary);
    above->addLayout(segmentRow);
    above->addWidget(separator);
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages, 1);
}

void BescheidpruefungStepBescheidpruefung::showSegment(int segment)
{
    if (!m_pages)
        return;
    m_pages->setCurrentIndex(segment);
    if (BescheidpruefungPruefwidget* widget = pruefwidget(segment))
        widget->updateAccordions();
}

void BescheidpruefungStepBescheidpruefung::checkSteps()
{
    BescheidpruefungWizardData* d = data();
    if (!d || !m_pages)
        return;
    BescheidpruefungPruefwidget* alles = pruefwidget(SegmentAlles);
    d->setEinsprueche(alles ? alles->getEinspruchItems() : QVector<QPair<QString, QString>>());
    if (m_infocenter)
        m_infocenter->setEinsprueche(d->getEinsprueche());
    if (wizard())
        wizard()->setStepVisible(bescheidpruefung::StepEinspruch, !d->getEinsprueche().isEmpty());
}

void BescheidpruefungStepBescheidpruefung::printComparison()
{
    // The segment shown, or the plain comparison of agreeing results.
    BescheidpruefungPruefwidget* widget = m_pages ? qobject_cast<BescheidpruefungPruefwidget*>(m_pages->currentWidget()) : m_plain;
    if (widget)
        widget->print();
}

void BescheidpruefungStepBescheidpruefung::einspruchClicked(const QString& variable)
{
    if (!m_pages)
        return;
    auto* current = qobject_cast<BescheidpruefungPruefwidget*>(m_pages->currentWidget());
    if (current && current->getSegment() == SegmentUngeprueft)
        m_segments->setCurrentIndex(getSegmentID(SegmentRelevant));
    if (auto* shown = qobject_cast<BescheidpruefungPruefwidget*>(m_pages->currentWidget()))
        shown->showAccordion(variable);
}

void BescheidpruefungStepBescheidpruefung::einspruchClickedFromDialog()
{
    const QString variable = kxOptionsGlobal::getOptionData(OpenDialogOption, PrivateSection).toQString();
    if (variable.isEmpty())
        return;
    kxOptionsGlobal::updateOptionDataNotPersistent(DatenTyp(QString()), OpenDialogOption, PrivateSection);
    einspruchClicked(variable);
}

void BescheidpruefungStepBescheidpruefung::showFinanzamtKommentare()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    KltServices::DarkenWidgetRAII darken(wizard());
    kx_showBescheidForm(this, 2567, d->getBesitzer(), QStringLiteral("Kommentare des Finanzamts"));
}

void BescheidpruefungStepBescheidpruefung::showVollstaendigenVergleich()
{
    BescheidpruefungWizardData* d = data();
    if (!d)
        return;
    // The full comparison shows in the wizard itself: a view behind the
    // modal wizard could not be seen.
    if (m_plain) {
        const bool show = m_plain->isHidden();
        m_plain->setVisible(show);
        if (auto* details = qobject_cast<QPushButton*>(sender()))
            details->setText(show ? QStringLiteral("Details ausblenden") : QStringLiteral("Details anzeigen"));
        return;
    }
    if (m_segments) {
        m_segments->setCurrentIndex(getSegmentID(SegmentAlles));
        return;
    }
    KltServices::DarkenWidgetRAII darken(wizard());
    kx_showBescheidForm(this, 2566, d->getBesitzer(), QStringLiteral("Vollständiger Vergleich"));
}

} // namespace KLT
