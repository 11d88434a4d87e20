#pragma once
// The command events posted to a window, caught by an event filter on it:
// their ids and parameters in order. They go no further unless passOn.
#include <platform/gui/kxevent.h>

#include <QEvent>
#include <QList>
#include <QObject>
#include <QPair>

class PostedCommands : public QObject
{
public:
    explicit PostedCommands(bool passOn = false) : m_passOn(passOn) {}

    QList<int> ids;
    QList<qint64> params;
    QList<QPair<int, qintptr>> posted; // id and parameter together

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != kxCommandEvt::EventType)
            return false;
        auto* command = static_cast<kxCommandEvt*>(event);
        ids << command->getCommandId();
        params << qint64(command->getLParam());
        posted << qMakePair(int(command->getCommandId()), command->getLParam());
        return !m_passOn;
    }

private:
    bool m_passOn;
};
