/*
 * Points undo and redo at the form view that holds the focus. Every focus change reaches follow,
 * which climbs from the focused widget to the enclosing view and hands its stack to watch. That
 * makes it the active stack of one shared undo group, through which undo, redo and both
 * availability signals run.
 */
#include <mainapp/window/coreobserver.h>

#include <platform/core/optionsglobal.h>
#include <platform/gui/kxformview.h>

#include <QApplication>
#include <QUndoStack>

namespace KltServices {

CoreObserver* CoreObserver::instance()
{
    static CoreObserver* observer = new CoreObserver;
    return observer;
}

CoreObserver::CoreObserver()
{
    connect(&m_group, &QUndoGroup::canUndoChanged, this, [this](bool on) { emit undoAvailable(on); });
    connect(&m_group, &QUndoGroup::canRedoChanged, this, [this](bool on) { emit redoAvailable(on); });
    // The first instance() call must come after the QApplication is made; otherwise focus changes
    // are not connected.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance()))
        connect(app, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
}

bool CoreObserver::isUndoRedoPossible() const
{
    return kxOptionsGlobal::getOptionData(QStringLiteral("enableIndoRedo"), QStringLiteral("Private")).toInt() == 1;
}

void CoreObserver::watch(QUndoStack* stack)
{
    if (!stack)
        return;
    if (!m_group.stacks().contains(stack))
        m_group.addStack(stack);
    m_group.setActiveStack(stack);
}

void CoreObserver::follow(QWidget* focused)
{
    for (QWidget* w = focused; w; w = w->parentWidget())
        if (auto* view = qobject_cast<kxFormView*>(w)) {
            watch(view->undoStack());
            return;
        }
}

void CoreObserver::clear()
{
    for (QUndoStack* stack : m_group.stacks())
        m_group.removeStack(stack);
}

void CoreObserver::undo()
{
    m_group.undo();
}

void CoreObserver::redo()
{
    m_group.redo();
}

} // namespace KltServices
