#pragma once
// Sending commands to a widget as kxCommandEvt.
#include <QString>

class QWidget;

namespace KLT {
namespace global {
// Queues a command; it reaches the widget's command handling from the event loop.
void PostQtWmCommand(QWidget& target, unsigned commandId, unsigned param);
// Queues a command with a text parameter (parameter kind 6).
void PostQtWmCommand(QWidget& target, unsigned commandId, const QString& param);
// Hands the command to the widget's command handling before it returns;
// answers the handler's result (0: not handled).
int SendQtWmCommand(QWidget& target, unsigned commandId, unsigned param);
int SendQtWmCommand(QWidget& target, unsigned commandId, const QString& param);
} // namespace global
} // namespace KLT
