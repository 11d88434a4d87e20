/*
 * Leads the user through a sequence of step widgets and keeps the step list, the stacked page and
 * the button row in agreement. Buttons and callers use the same methods, which ask the current
 * step for leave, move the current flag in m_steps and hand over to enter. That flag, read through
 * currentIndex, and m_running are the state from which updateNavigation derives the buttons. Steps
 * have to be set before start can enter one; showing the widget calls start when no run is on.
 */
#include "wizard.h"

#include <platform/gui/kxquonhelp.h>

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace KLT {

WizardStepsDataInterface::WizardStepsDataInterface(const QString& name)
{
    setObjectName(name);
}

WizardDialogInterface::WizardDialogInterface(QWidget* parent, Wizard* wizard, const QString& name)
    : QWidget(parent)
    , m_wizard(wizard)
{
    setObjectName(name);
}

// The QPointer turns null when the wizard is destroyed, so a step without a wizard gets nullptr
// here.
WizardStepsDataInterface* WizardDialogInterface::DataPointer() const
{
    return m_wizard ? m_wizard->DataPointer() : nullptr;
}

WizardNavigationButtonTexts WizardDialogInterface::navigationButtonTexts() const
{
    return m_wizard ? m_wizard->navigationButtonTexts() : Wizard::defaultNavigationButtonTexts();
}

void WizardDialogInterface::setNavigationButtonTexts(const WizardNavigationButtonTexts& texts)
{
    if (m_wizard)
        m_wizard->setNavigationButtonTexts(texts);
}

ZoomSlider* WizardDialogInterface::createZoomSlider(DocumentViewer* viewer)
{
    return new ZoomSlider(viewer, this);
}

namespace {
// The button row's width that still fits a 1024-pixel screen with the
// window's frame and margins.
constexpr int MaxRowWidth = 960;
} // namespace

Wizard::Wizard(QWidget* parent)
    : QWidget(parent)
    , m_texts(defaultNavigationButtonTexts())
{
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("wizardSteps"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMaximumWidth(220);
    m_stack = new QStackedWidget(this);
    m_back = new QPushButton(this);
    m_forward = new QPushButton(this);
    m_finish = new QPushButton(this);
    m_cancel = new QPushButton(this);
    m_help = new QPushButton(this);
    m_forward->setDefault(true);

    auto* body = new QHBoxLayout;
    body->addWidget(m_list);
    body->addWidget(m_stack, 1);
    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch(1);
    for (QPushButton* b : {m_help, m_back, m_forward, m_finish, m_cancel})
        m_buttonRow->addWidget(b);
    m_leftRow = new QHBoxLayout;
    m_leftRow->addStretch(1);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(body, 1);
    outer->addLayout(m_leftRow);
    outer->addLayout(m_buttonRow);

    connect(m_forward, &QPushButton::clicked, this, [this] { showNextStep(); });
    connect(m_back, &QPushButton::clicked, this, [this] { showPreviousStep(); });
    connect(m_finish, &QPushButton::clicked, this, [this] { finish(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (!getHelpPath().isEmpty())
            QuonHelp::call(QString(), 0, getHelpPath());
    });
    setNavigationButtonTexts(m_texts);
    // Inside the constructor the virtual getHelpPath is this class's own, which is empty, so the
    // help button starts hidden. An override counts from the next updateNavigation on.
    updateNavigation();
}

Wizard::~Wizard()
{
    delete m_data;
}

WizardNavigationButtonTexts Wizard::defaultNavigationButtonTexts()
{
    return {QStringLiteral("Weiter"), QStringLiteral("Zurück"), QStringLiteral("Fertigstellen"),
            QStringLiteral("Abbrechen"), QStringLiteral("Hilfe")};
}

// Clearing m_hasRun keeps start from resetting an object that no run has used yet. Without the
// early return, passing the same object again would delete it.
void Wizard::setDataPointer(WizardStepsDataInterface* data)
{
    if (data == m_data)
        return;
    delete m_data;
    m_data = data;
    m_hasRun = false;
}

void Wizard::prepareWizardStep(WizardDialogInterface* widget, int id, const QString& title, WizardStep& step)
{
    step.widget = widget;
    step.id = id;
    step.title = title;
    if (step.name.isEmpty() && widget)
        step.name = widget->objectName();
    if (widget)
        widget->m_wizard = this;
}

// Replaces the steps and ends a run without leaveStep or a signal. Row i of m_list and entry i of
// m_steps must stand for the same step, hidden ones included, since setStepVisible and enter use
// one index for both.
void Wizard::setSteps(const QList<WizardStep>& steps)
{
    for (const WizardStep& s : qAsConst(m_steps))
        if (s.widget)
            m_stack->removeWidget(s.widget);
    m_steps = steps;
    m_list->clear();
    for (WizardStep& s : m_steps) {
        s.current = false;
        auto* item = new QListWidgetItem(s.title, m_list);
        item->setHidden(!s.visible);
        if (s.widget) {
            s.widget->m_wizard = this;
            m_stack->addWidget(s.widget);
        }
    }
    // The step names wrap between their words: the list is as wide as the
    // longest word in the current step's bold face, so that the steps leave
    // their room to the page.
    m_list->ensurePolished();
    QFont bold = m_list->font();
    bold.setBold(true);
    int widest = 0;
    for (const WizardStep& s : qAsConst(m_steps))
        for (const QString& word : s.title.split(QLatin1Char(' ')))
            widest = qMax(widest, QFontMetrics(bold).horizontalAdvance(word));
    m_list->setWordWrap(true);
    m_list->setTextElideMode(Qt::ElideNone);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With a frame of 1 and an average character of 7 pixels, a longest word of 180 gives 180 + 2
    // + 14 + 8 = 204. A word of 100 gives 124 and is raised to 150; one of 230 gives 254 and is
    // held at 220.
    m_list->setFixedWidth(qBound(150, widest + 2 * m_list->frameWidth() + 2 * m_list->fontMetrics().averageCharWidth() + 8, 220));
    m_running = false;
    updateNavigation();
}

void Wizard::setSpacerWidths(int width)
{
    m_buttonRow->setSpacing(width);
}

void Wizard::setStepVisible(int id, bool visible)
{
    for (int i = 0; i < m_steps.size(); ++i)
        if (m_steps[i].id == id) {
            m_steps[i].visible = visible;
            m_list->item(i)->setHidden(!visible);
        }
    updateNavigation();
}

bool Wizard::isStepVisible(int id) const
{
    for (const WizardStep& s : m_steps)
        if (s.id == id)
            return s.visible;
    return false;
}

void Wizard::setStepWidgetVisible(bool visible)
{
    m_list->setVisible(visible);
}

// m_hasRun is tested before it is set, so the first run keeps what the caller filled into the data
// object. When no step can be entered, m_running stays false and a later show tries again.
void Wizard::start()
{
    if (m_running)
        return;
    if (m_hasRun && m_data)
        m_data->reset();
    for (WizardStep& s : m_steps)
        s.current = s.done = false;
    int first = visibleNeighbour(-1, 1);
    for (int i = 0; i < m_steps.size(); ++i)
        if (m_startStep >= 0 && m_steps.at(i).id == m_startStep && m_steps.at(i).visible)
            first = i;
    if (first < 0)
        return;
    m_running = true;
    m_hasRun = true;
    enter(first);
}

int Wizard::currentIndex() const
{
    for (int i = 0; i < m_steps.size(); ++i)
        if (m_steps[i].current)
            return i;
    return -1;
}

int Wizard::currentStepId() const
{
    const int i = currentIndex();
    return i < 0 ? -1 : m_steps[i].id;
}

// Hidden and disabled steps are passed over. With step 1 of 0 to 2 hidden, going from 0 by 1 gives
// 2, and from 2 by 1 gives -1, which moveTo takes as no move.
int Wizard::visibleNeighbour(int from, int delta) const
{
    for (int i = from + delta; i >= 0 && i < m_steps.size(); i += delta)
        if (m_steps[i].visible && m_steps[i].enabled)
            return i;
    return -1;
}

// checkInput comes before any change, so a refusal leaves flags, page and buttons as they were.
// The old current flag is cleared before enter sets the new one, because currentIndex returns the
// first step that has it.
bool Wizard::moveTo(int index, WizardStepDirections direction)
{
    const int cur = currentIndex();
    if (cur < 0 || index < 0)
        return false;
    WizardStep& leaving = m_steps[cur];
    if (leaving.widget) {
        if (!leaving.widget->checkInput(direction))
            return false;
        leaving.widget->leaveStep();
    }
    if (direction == WizardStepForward)
        leaving.done = true;
    leaving.current = false;
    enter(index);
    return true;
}

// The current flag is set first because updateNavigation looks it up. showStep runs before the
// buttons are updated, so a help path it changes is taken in; afterShow and the signal follow once
// page and buttons agree.
void Wizard::enter(int index)
{
    WizardStep& s = m_steps[index];
    s.current = true;
    m_list->setCurrentRow(index);
    for (int i = 0; i < m_list->count(); ++i) {
        QFont f = m_list->item(i)->font();
        f.setBold(i == index);
        m_list->item(i)->setFont(f);
    }
    if (s.widget) {
        m_stack->setCurrentWidget(s.widget);
        s.widget->showStep();
    }
    updateNavigation();
    if (s.widget)
        s.widget->afterShow();
    emit currentStepChanged(s.id);
}

bool Wizard::showNextStep()
{
    if (!m_running)
        return false;
    return moveTo(visibleNeighbour(currentIndex(), 1), WizardStepForward);
}

bool Wizard::showPreviousStep()
{
    if (!m_running)
        return false;
    return moveTo(visibleNeighbour(currentIndex(), -1), WizardStepBack);
}

// Works on any current step, though its button is enabled only when no further step follows. The
// run is closed before the signal goes out, so a slot connected to finished can call start at
// once.
bool Wizard::finish()
{
    const int cur = currentIndex();
    if (!m_running || cur < 0)
        return false;
    WizardStep& s = m_steps[cur];
    if (s.widget) {
        if (!s.widget->checkInput(WizardStepFinish))
            return false;
        s.widget->leaveStep();
    }
    s.done = true;
    s.current = false;
    m_running = false;
    updateNavigation();
    emit finished();
    return true;
}

// Skips checkInput, so a step cannot hold the user back. The signal is emitted even when no run is
// on.
void Wizard::cancel()
{
    const int cur = currentIndex();
    if (cur >= 0) {
        if (m_steps[cur].widget)
            m_steps[cur].widget->leaveStep();
        m_steps[cur].current = false;
    }
    m_running = false;
    updateNavigation();
    emit cancelled();
}

// Answers nullptr when the widget is already in place, since the caller may delete what it gets
// back. The widget before may stand in either row, so it is taken out of both.
QWidget* Wizard::setLeftSideWidget(QWidget* widget)
{
    QWidget* before = m_leftSide;
    if (before == widget)
        return nullptr;
    if (before) {
        m_buttonRow->removeWidget(before);
        m_leftRow->removeWidget(before);
    }
    m_leftSide = widget;
    if (!widget)
        return before;
    // Beside the buttons while both fit a 1024-pixel screen; else above them.
    int buttons = 0;
    // Five buttons of 100 with a spacing of 6 take 530: a widget of 430 makes 960 and stays beside
    // them, one of 431 goes above.
    for (QPushButton* b : {m_help, m_back, m_forward, m_finish, m_cancel})
        buttons += b->sizeHint().width() + m_buttonRow->spacing();
    if (widget->sizeHint().width() + buttons > MaxRowWidth) {
        m_leftRow->insertWidget(0, widget);
    } else {
        m_buttonRow->insertWidget(0, widget);
    }
    return before;
}

void Wizard::setNavigationButtonTexts(const WizardNavigationButtonTexts& texts)
{
    m_texts = texts;
    m_forward->setText(texts.forward);
    m_back->setText(texts.back);
    m_finish->setText(texts.finish);
    m_cancel->setText(texts.cancel);
    m_help->setText(texts.help);
}

// Has to run after a change to the current flag, m_running or a step's visibility. Without a run
// Forward stays visible but disabled. The default moves with hasNext, so that in a dialog the
// Enter key goes to Forward or, on the last step, to Finish.
void Wizard::updateNavigation()
{
    const int cur = currentIndex();
    const bool running = m_running && cur >= 0;
    m_back->setEnabled(running && visibleNeighbour(cur, -1) >= 0);
    const bool hasNext = running && visibleNeighbour(cur, 1) >= 0;
    m_forward->setEnabled(hasNext);
    // On the last step the finish button does what comes next: no second,
    // disabled button of the same name beside it.
    m_forward->setVisible(!running || hasNext);
    m_finish->setEnabled(running && !hasNext);
    m_forward->setDefault(!running || hasNext);
    m_finish->setDefault(running && !hasNext);
    m_help->setVisible(!getHelpPath().isEmpty());
}

void Wizard::restyle()
{
    for (QWidget* w : findChildren<QWidget*>()) {
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    update();
}

bool Wizard::event(QEvent* event)
{
    if (event->type() == CustomEvent::InterfaceModeChange) {
        restyle();
        return true;
    }
    return QWidget::event(event);
}

// Showing the widget again during a run keeps the step. After finish or cancel no step is current,
// so the next show begins a new run.
void Wizard::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_running && currentIndex() < 0)
        start();
}

} // namespace KLT
