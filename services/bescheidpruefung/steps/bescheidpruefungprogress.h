#pragma once
// The progress window of a step of the assessment check while it builds
// (progressBarStart/Step/Stop of the steps): a titled bar over the step,
// closed when the step is done.
#include <QPointer>
#include <QString>

class QWidget;
class kxProgressDialog;

class BescheidpruefungProgress
{
public:
    ~BescheidpruefungProgress();
    void start(QWidget* parent, const QString& title, int min, int max);
    void step();
    void stop();
    bool isRunning() const { return !m_dialog.isNull(); }

private:
    QPointer<kxProgressDialog> m_dialog;
};
