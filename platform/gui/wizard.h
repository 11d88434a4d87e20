#pragma once
// The step wizard: a list of steps on the left, the current step's widget,
// and a button row (an area of the caller's, Back, Forward, Finish, Cancel,
// Help). The caller gives a data object, which the wizard owns, and steps
// derived from WizardDialogInterface.
//
// Navigation: Forward asks the current step checkInput(WizardStepForward),
// Back checkInput(WizardStepBack), Finish checkInput(WizardStepFinish); an
// answer false keeps the step. Otherwise the step gets leaveStep, and the
// next (previous) visible step showStep and then afterShow. Hidden steps are
// skipped both ways. When a wizard starts again (start) after a run on the
// same data object, the data object is reset first; never during a run.
#include <platform/widgets/zoomslider.h>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace KLT {

class Wizard;

enum WizardStepDirection { WizardStepForward = 1, WizardStepBack = 2, WizardStepFinish = 4 };
typedef int WizardStepDirections;

// Forward, back, finish, cancel and help button texts.
struct WizardNavigationButtonTexts {
    QString forward;
    QString back;
    QString finish;
    QString cancel;
    QString help;
    bool operator==(const WizardNavigationButtonTexts& o) const
    {
        return forward == o.forward && back == o.back && finish == o.finish && cancel == o.cancel && help == o.help;
    }
};

class WizardDialogInterface;

// One step of a wizard.
class WizardStep
{
public:
    WizardStep(const QString& name = QString(), int id = -1, int number = 0, const QString& title = QString(),
               WizardDialogInterface* widget = nullptr, bool visible = true, bool enabled = true,
               bool done = false, bool current = false)
        : name(name), id(id), number(number), title(title), widget(widget), visible(visible), enabled(enabled),
          done(done), current(current)
    {
    }
    QString name;
    int id;
    int number;   // position given by the caller
    QString title;
    WizardDialogInterface* widget;
    bool visible;
    bool enabled;
    bool done;    // left forward at least once
    bool current;
};

// The data object of a wizard (no meta-object of its own).
class WizardStepsDataInterface : public QObject
{
public:
    explicit WizardStepsDataInterface(const QString& name);
    // Back to the state of a new run; called by the wizard when it starts
    // again on the same data.
    virtual void reset() {}
};

// Base of a step.
class WizardDialogInterface : public QWidget
{
    Q_OBJECT
public:
    WizardDialogInterface(QWidget* parent, Wizard* wizard, const QString& name);

    // Null until the step is attached to a wizard (prepareWizardStep).
    Wizard* wizard() const { return m_wizard; }
    WizardStepsDataInterface* DataPointer() const;

    // A step builds its widgets when first shown, then marks itself built.
    bool isBuilt() const { return m_built; }
    void setBuilt(bool built) { m_built = built; }

    // The wizard's button texts (defaults when not attached).
    WizardNavigationButtonTexts navigationButtonTexts() const;
    void setNavigationButtonTexts(const WizardNavigationButtonTexts& texts);

    // A slider that zooms the viewer, owned by this step.
    ZoomSlider* createZoomSlider(DocumentViewer* viewer);

    // The step became current.
    virtual void showStep() {}
    // Whether the step may be left in this direction; false keeps it.
    virtual bool checkInput(WizardStepDirections direction) { return true; }
    virtual void leaveStep() {}

public slots:
    // After the step is shown.
    virtual void afterShow() {}

private:
    friend class Wizard;
    QPointer<Wizard> m_wizard;
    bool m_built = false;
};

class Wizard : public QWidget
{
    Q_OBJECT
public:
    explicit Wizard(QWidget* parent);
    ~Wizard() override;

    // The wizard owns the data object; a new one deletes the one before.
    void setDataPointer(WizardStepsDataInterface* data);
    WizardStepsDataInterface* DataPointer() const { return m_data; }

    // Completes `step` with widget, id, title and attaches the widget.
    void prepareWizardStep(WizardDialogInterface* widget, int id, const QString& title, WizardStep& step);
    // The display order.
    void setSteps(const QList<WizardStep>& steps);
    QList<WizardStep> steps() const { return m_steps; }
    void setSpacerWidths(int width);
    void setStepVisible(int id, bool visible);
    bool isStepVisible(int id) const;
    void setStepWidgetVisible(bool visible);

    // Makes the first visible step current; after an earlier run the data
    // object is reset first.
    void start();
    // The step start opens on when it is visible (else the first visible
    // one); -1, the default, for the first visible step.
    void setStartStep(int id) { m_startStep = id; }
    // Navigation as the buttons do it; each answers whether the step changed
    // (finish: whether the wizard finished).
    bool showNextStep();
    bool showPreviousStep();
    bool finish();
    void cancel();

    // The id of the current step, -1 when none.
    int currentStepId() const;
    bool isRunning() const { return m_running; }

    // Places a widget beside the buttons; answers the one placed before
    // (null if none), which the caller deletes or hides.
    QWidget* setLeftSideWidget(QWidget* widget);

    WizardNavigationButtonTexts navigationButtonTexts() const { return m_texts; }
    void setNavigationButtonTexts(const WizardNavigationButtonTexts& texts);
    static WizardNavigationButtonTexts defaultNavigationButtonTexts();

    QPushButton* forwardButton() const { return m_forward; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* finishButton() const { return m_finish; }
    QPushButton* cancelButton() const { return m_cancel; }
    QListWidget* stepList() const { return m_list; }

    virtual QString getHelpPath() const { return QString(); }

signals:
    void currentStepChanged(int id);
    void finished();
    void cancelled();

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    int currentIndex() const;
    int visibleNeighbour(int from, int delta) const;
    bool moveTo(int index, WizardStepDirections direction);
    void enter(int index);
    void updateNavigation();
    void restyle();

    QList<WizardStep> m_steps;
    WizardStepsDataInterface* m_data = nullptr;
    WizardNavigationButtonTexts m_texts;
    bool m_running = false;
    bool m_hasRun = false;
    int m_startStep = -1;
    QListWidget* m_list;
    QStackedWidget* m_stack;
    QHBoxLayout* m_buttonRow;
    // A wide widget beside the buttons stands in a row of its own above them.
    QHBoxLayout* m_leftRow;
    QWidget* m_leftSide = nullptr;
    QPushButton* m_back;
    QPushButton* m_forward;
    QPushButton* m_finish;
    QPushButton* m_cancel;
    QPushButton* m_help;
};

} // namespace KLT
