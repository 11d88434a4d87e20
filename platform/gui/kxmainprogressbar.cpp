/*
 * Keeps the state of one progress run in a single process-wide record and mirrors it in a small
 * tool window. The record is written first and the widgets follow, so the queries answer without a
 * window too, as in a program without QApplication. A run goes from start through step to close;
 * outside it, step and close do nothing and are not counted.
 */
#include "kxmainprogressbar.h"

#include "kxcommonapplication.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace {
struct BarState {
    QPointer<QWidget> window;
    QProgressBar* bar = nullptr;
    QLabel* label = nullptr;
    bool visible = false;
    int minimum = 0;
    int maximum = 0;
    int value = 0;
    QString title;
    int starts = 0;
    int steps = 0;
    int closes = 0;
};
BarState& state()
{
    static BarState s;
    return s;
}
} // namespace

void kxMainProgressBar::start(const QString& title, int minimum, int maximum, bool, bool)
{
    BarState& s = state();
    ++s.starts;
    s.visible = true;
    s.minimum = minimum;
    // A maximum below the minimum is raised to it: 5 and 3 give the range 5 to 5. When both are 0,
    // QProgressBar shows a busy indicator instead of a share.
    s.maximum = qMax(minimum, maximum);
    s.value = minimum;
    s.title = title;
    // Widgets need a QApplication; without one the run exists only as numbers.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!s.window) {
        QWidget* parent = kxCommonApplication::commonMainWidget();
        s.window = new QWidget(parent, Qt::Tool | Qt::FramelessWindowHint);
        s.window->setObjectName(QStringLiteral("kxMainProgressBar"));
        auto* layout = new QVBoxLayout(s.window);
        s.label = new QLabel(s.window);
        s.bar = new QProgressBar(s.window);
        layout->addWidget(s.label);
        layout->addWidget(s.bar);
        s.window->resize(420, 80);
    }
    s.label->setText(title);
    s.bar->setRange(s.minimum, s.maximum);
    s.bar->setValue(s.value);
    s.window->show();
}

void kxMainProgressBar::step(int n)
{
    BarState& s = state();
    if (!s.visible)
        return;
    // Counts calls, not the distance: step(5) adds one here. The value stops at the maximum, so 8
    // plus 5 with a maximum of 10 gives 10.
    ++s.steps;
    s.value = qMin(s.maximum, s.value + n);
    if (s.bar)
        s.bar->setValue(s.value);
}

void kxMainProgressBar::setText(const QString& text)
{
    // Changes the label alone; title() still answers the text given to start.
    if (state().label)
        state().label->setText(text);
}

void kxMainProgressBar::close()
{
    BarState& s = state();
    if (!s.visible)
        return;
    ++s.closes;
    // Only the visible flag is reset; value, maximum and title stay readable until the next start.
    // The window is hidden, not deleted, so that start can use it again.
    s.visible = false;
    if (s.window)
        s.window->hide();
}

bool kxMainProgressBar::isVisible() { return state().visible; }
int kxMainProgressBar::value() { return state().value; }
int kxMainProgressBar::maximum() { return state().maximum; }
QString kxMainProgressBar::title() { return state().title; }
int kxMainProgressBar::startCount() { return state().starts; }
int kxMainProgressBar::stepCount() { return state().steps; }
int kxMainProgressBar::closeCount() { return state().closes; }
