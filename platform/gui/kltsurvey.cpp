/*
 * Keeps two amounts and an answer flag for the tax year, and drives a widget that asks its
 * question while both amounts are known and the flag is unset. The amounts stay in memory; the
 * flag goes into the global options. Changes to either emit changed(), on which the widget
 * recomputes its text and visibility, so callers never touch the widget directly.
 */
#include "kltsurvey.h"

#include <platform/core/globalinst.h>
#include <platform/core/optionsglobal.h>
#include <platform/gui/webpages.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString Section = QStringLiteral("Umfrage");

// The year is read at every call, so 2023 gives "Erledigt2023" and an answer for one year does not
// silence the question in another.
QString doneKey()
{
    return QStringLiteral("Erledigt%1").arg(GlobalInst::instance().getSteuerjahr());
}

// Returns a reference to a static created on first use, so an opener can be set at any point of
// the start-up without depending on initialisation order.
KltTriggerSurvey::PageOpener& opener()
{
    static KltTriggerSurvey::PageOpener o;
    return o;
}

} // namespace

// Created on first use and held by pointer, so it is not destroyed with the other statics at
// program exit.
KltTriggerSurvey* KltTriggerSurvey::instance()
{
    static KltTriggerSurvey* survey = new KltTriggerSurvey;
    return survey;
}

bool KltTriggerSurvey::surveyWanted() const
{
    return !kxOptionsGlobal::getBoolOption(doneKey(), Section);
}

void KltTriggerSurvey::setErstattungFromProgramm(const EuroType& amount)
{
    m_programm = amount;
    emit changed();
}

void KltTriggerSurvey::setErstattungFromBescheid(const EuroType& amount)
{
    m_bescheid = amount;
    emit changed();
}

void KltTriggerSurvey::setDone()
{
    kxOptionsGlobal::updateOptionData(DatenTyp(1), doneKey(), Section);
    emit changed();
}

// Without alsoDone the year's answer survives, so the next case of that year does not bring an
// answered question back.
void KltTriggerSurvey::clear(bool alsoDone)
{
    m_programm = EuroType::null();
    m_bescheid = EuroType::null();
    if (alsoDone)
        kxOptionsGlobal::updateOptionData(DatenTyp(0), doneKey(), Section);
    emit changed();
}

// An empty function restores the default page, since openPage checks whether one is set.
void KltTriggerSurvey::setPageOpener(PageOpener o)
{
    opener() = std::move(o);
}

bool KltTriggerSurvey::openPage(QWidget* parent)
{
    if (opener())
        return opener()(parent);
    // The online service's survey page (the local service's or the cloud's).
    return WebPages::open(parent, QStringLiteral("dienst:///umfrage"));
}

namespace KLT {

SurveyInfoCenter::SurveyInfoCenter(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SurveyInfoCenter"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* title = new QLabel(QStringLiteral("<b>Ihre Meinung ist gefragt</b>"), this);
    layout->addWidget(title);
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("surveyText"));
    m_text->setWordWrap(true);
    m_text->setTextFormat(Qt::PlainText);
    // The whole text shows: the column gives the widget the height it needs.
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    layout->addWidget(m_text);
    auto* row = new QHBoxLayout;
    m_takePart = new QPushButton(QStringLiteral("Zur Umfrage"), this);
    m_takePart->setObjectName(QStringLiteral("surveyTakePart"));
    m_decline = new QPushButton(QStringLiteral("Nicht mehr fragen"), this);
    m_decline->setObjectName(QStringLiteral("surveyDecline"));
    m_decline->setFlat(true);
    row->addWidget(m_takePart);
    row->addWidget(m_decline);
    row->addStretch(1);
    layout->addLayout(row);
    connect(m_takePart, &QPushButton::clicked, this, [this] {
        // Asked once: the page takes the answer.
        if (KltTriggerSurvey::openPage(window()))
            KltTriggerSurvey::instance()->setDone();
    });
    connect(m_decline, &QPushButton::clicked, this, [] { KltTriggerSurvey::instance()->setDone(); });
    // The widget is the connection's context, so its destruction ends the connection; the survey
    // object outlives it.
    connect(KltTriggerSurvey::instance(), &KltTriggerSurvey::changed, this, [this] { update(); });
    // Amounts may have been set before this widget existed, and their signal is not repeated, so
    // the first state is fetched here.
    update();
}

// Hides QWidget::update(), so a call without arguments in this class runs this and does not
// request a repaint. The text is rebuilt only when it will be shown; a hidden widget keeps its
// former text.
void SurveyInfoCenter::update()
{
    KltTriggerSurvey* survey = KltTriggerSurvey::instance();
    const bool show = survey->ready() && survey->surveyWanted();
    if (show)
        m_text->setText(QStringLiteral("Das Programm hat %1 errechnet, Ihr Bescheid setzt %2 fest. "
                                       "Wie gut passte das?")
                            .arg(moneyText(survey->programm()), moneyText(survey->bescheid())));
    setVisible(show);
}

} // namespace KLT
